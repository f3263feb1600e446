/*
 * These tests start the program through the fixture and then check the main frame, the global
 * state and the stored settings against what the start should have produced. Settings are written
 * before Start, because a running program keeps the library it started with. A second start in the
 * same test comes after m_app.reset(). Dialogs are answered by steps queued in the fixture's
 * script before the call that opens them. Tests that choose another library put FBDsrc.dll back at
 * the end, so that later tests find the base language.
 */
#include "AppFixture.h"

#include "app/AppGlobals.h"
#include "app/DocTemplate.h"
#include "app/MainFrame.h"
#include "app/MessageDlg.h"
#include "platform/CodePage.h"
#include "platform/InstallDir.h"
#include "platform/ResourceLibrary.h"
#include "res/resource.h"

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QCoreApplication>
#include <QFile>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTextBrowser>
#include <QToolBar>
#include <QUrl>

namespace {

// Compares the texts as stored, so callers must include the mnemonic ampersand and the dots, as in
// "&Open...". Looks one level deep without descending into submenus, and gives nullptr when
// nothing matches.
QAction *FindAction(QMenuBar &bar, const QString &menu, const QString &item)
{
    for (QAction *top : bar.actions()) {
        if (top->text() != menu || !top->menu())
            continue;
        for (QAction *a : top->menu()->actions())
            if (a->text() == item)
                return a;
    }
    return nullptr;
}

} // namespace

TEST_F(AppTest, StartsFromTheStagedDataWithoutADocument)
{
    ASSERT_TRUE(Start());
    CMainFrame *frame = m_app->MainFrame();
    ASSERT_TRUE(frame);
    EXPECT_EQ(AfxGetMainWnd(), frame);
    EXPECT_EQ(g_strInstallDir, platform::DefaultInstallDir());
    EXPECT_EQ(g_strLanguageDll, "FBDsrc.dll");
    EXPECT_EQ(frame->windowTitle(), platform::LoadResString(IDR_MAINFRAME));
    EXPECT_EQ(frame->centralWidget(), frame->MdiArea());
    // No document is open yet, which is the state the bar visibility below depends on.
    EXPECT_EQ(g_pDocTemplate->GetCount(), 0);
    EXPECT_NE(g_pFontFile, nullptr);
    EXPECT_TRUE(m_script->Dialogs().isEmpty()) << m_script->Dialogs().join(", ").toStdString();

    // Only the start bar without a project; the palettes are hidden.
    frame->show();
    EXPECT_TRUE(frame->m_wndStartBar->isVisible());
    EXPECT_FALSE(frame->m_wndToolBar->isVisible());
    EXPECT_FALSE(frame->m_wndIoPalette->isVisible());
    EXPECT_FALSE(frame->m_wndStatusBar->isVisible());

    // Runs the command updates first, since the enabled state of Open is read a few lines further
    // down.
    frame->Commands().UpdateAll();
    QAction *exit = FindAction(*frame->menuBar(), "&File", "E&xit");
    // ASSERT rather than EXPECT, because the pointer is dereferenced later and a null one would
    // crash the test run.
    ASSERT_NE(exit, nullptr);
    QAction *open = FindAction(*frame->menuBar(), "&File", "&Open...");
    ASSERT_NE(open, nullptr);
    EXPECT_TRUE(open->isEnabled());
    EXPECT_EQ(open->shortcut(), QKeySequence("Ctrl+O"));
    // The frame was shown above, so being invisible afterwards can only come from the exit
    // command.
    exit->trigger();
    EXPECT_FALSE(frame->isVisible());
}

TEST_F(AppTest, InstallPathAndLanguageComeFromTheSettings)
{
    // The slash is added on purpose: the start has to strip it, or paths built as directory + "/"
    // + name would get two.
    platform::CSettings().SetInstallPath(platform::DefaultInstallDir() + "/");
    platform::CSettings().SetLanguageName("FBDsrc_Simplified.dll");
    ASSERT_TRUE(Start());
    EXPECT_EQ(g_strInstallDir, platform::DefaultInstallDir()) << "stored without the trailing separator";
    EXPECT_EQ(g_strLanguageDll, "FBDsrc_Simplified.dll");
    // The project code page follows the library: the Simplified one gives Gbk, the base one
    // Windows1252 further down.
    EXPECT_EQ(platform::ProjectCodePage(), platform::CodePage::Gbk);
    // The update handler answers true just for the language in use, which puts the mark on one
    // menu entry.
    EXPECT_FALSE(m_app->OnUpdateLanguage(ID_LANGUAGE_ENGLISH));
    EXPECT_TRUE(m_app->OnUpdateLanguage(ID_LANGUAGE_SIMPLIFIED));
    EXPECT_FALSE(m_app->OnUpdateLanguage(ID_LANGUAGE_TRADITIONAL));
    // Qt's own dialogs and buttons speak the library's language too.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString::fromUtf8("取消"));
    m_app.reset();
    // Back to the base library for the other tests.
    platform::CSettings().SetLanguageName("FBDsrc.dll");
    ASSERT_TRUE(Start());
    EXPECT_EQ(platform::ProjectCodePage(), platform::CodePage::Windows1252);
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Cancel");
    EXPECT_TRUE(m_app->OnUpdateLanguage(ID_LANGUAGE_ENGLISH));
    EXPECT_FALSE(m_app->OnUpdateLanguage(ID_LANGUAGE_SIMPLIFIED));
}

TEST_F(AppTest, MissingLanguageLibraryStopsTheStartWithAMessage)
{
    platform::CSettings().SetLanguageName("NoSuchLibrary.dll");
    // Without its library the program has only its built-in text to say what is wrong.
    QString shown;
    // Queued before Start because the box opens and closes inside that call. The text is copied
    // out while the window still exists; a dialog of another type would leave it empty.
    Script().Then([&shown](QDialog &box) {
        if (const auto *window = qobject_cast<CMessageBoxWindow *>(&box))
            shown = window->Text();
    });
    EXPECT_FALSE(Start());
    EXPECT_TRUE(g_strLanguageDll.isEmpty());
    ASSERT_EQ(m_script->Dialogs().size(), 1);
    EXPECT_EQ(shown, platform::BuiltInLibraryMissingText());
    // Without this check, an empty built-in text would match an empty capture and the comparison
    // above would pass for nothing.
    EXPECT_FALSE(shown.isEmpty());
    platform::CSettings().SetLanguageName("FBDsrc.dll");
    m_app.reset();
    // A failed start must not keep a later one from succeeding once the setting names an existing
    // library.
    EXPECT_TRUE(Start());
}

TEST_F(AppTest, LanguageChoiceTakesEffectAtTheNextStart)
{
    ASSERT_TRUE(Start());
    // Button 2 declines the question, so nothing is stored; value_or makes an absent entry read as
    // an empty name.
    Script().Click("2");
    m_app->OnLanguage(ID_LANGUAGE_TRADITIONAL);
    EXPECT_EQ(platform::CSettings().LanguageName().value_or(""), "");
    // Button 1 confirms, and the name goes to the settings while the loaded library stays until
    // the restart.
    Script().Click("1");
    m_app->OnLanguage(ID_LANGUAGE_TRADITIONAL);
    EXPECT_EQ(platform::CSettings().LanguageName().value_or(""), "FBDsrc_Traditional.dll");
    EXPECT_EQ(g_strLanguageDll, "FBDsrc.dll") << "the running program keeps its library";
    m_app.reset();
    ASSERT_TRUE(Start());
    EXPECT_EQ(g_strLanguageDll, "FBDsrc_Traditional.dll");
    EXPECT_TRUE(m_app->OnUpdateLanguage(ID_LANGUAGE_TRADITIONAL));
    platform::CSettings().SetLanguageName("FBDsrc.dll");
}

TEST_F(AppTest, StatusTextUsesTheLabelsOfThePaneStrings)
{
    ASSERT_TRUE(Start());
    CMainFrame &frame = *m_app->MainFrame();
    // The "x" is planted so that the clearing of pane 6 by SetStatusText can be seen.
    frame.SetPaneText(6, "x");
    frame.SetStatusText(1, "01.02.03");
    // Pane 1 is composed of a blank, the label cut from its resource string, and the value.
    EXPECT_EQ(frame.PaneText(1), " " + CMainFrame::Label(platform::LoadResString(IDS_FIRMWARE_VERSION)) + "01.02.03");
    EXPECT_EQ(frame.PaneText(6), "");
    frame.SetStatusText(3, "Connected");
    EXPECT_EQ(frame.PaneText(3), " Connected");
    // The page number stands as in the pane's first text ("Page: 1 "), with no leading blank.
    EXPECT_EQ(frame.PaneText(5).trimmed(), "Page: 1");
    frame.SetStatusText(5, "3");
    EXPECT_EQ(frame.PaneText(5), "Page: 3");
    const QString before0 = frame.PaneText(0);
    // None of these numbers takes a status text, yet the call still clears pane 6, so the "x" is
    // planted anew in each round.
    for (int pane : {0, 6, 7, -1}) {
        frame.SetPaneText(6, "x");
        frame.SetStatusText(pane, "ignored");
        EXPECT_EQ(frame.PaneText(6), "");
    }
    EXPECT_EQ(frame.PaneText(0), before0);
    // The label runs up to the last colon, not the first, and drops what follows it; a text
    // without a colon has no label.
    EXPECT_EQ(CMainFrame::Label("Model: abc: "), "Model: abc:");
    EXPECT_EQ(CMainFrame::Label("no colon"), "");
}

TEST_F(AppTest, CommandPromptsShowInTheMessagePaneAndGiveItBack)
{
    ASSERT_TRUE(Start());
    CMainFrame &frame = *m_app->MainFrame();
    frame.SetPaneText(0, "pump.kfb");
    frame.SetStatusText(4, "TKR12-H");
    const QString model = frame.PaneText(4);

    QStatusTipEvent prompt("Open a project");
    QCoreApplication::sendEvent(&frame, &prompt);
    EXPECT_EQ(frame.PaneText(0), "Open a project");
    EXPECT_EQ(frame.PaneText(4), model) << "the other panes keep their state";
    // A second prompt follows without an empty one between. The text to restore must still be
    // "pump.kfb", not the first prompt.
    QStatusTipEvent next("Save the project");
    QCoreApplication::sendEvent(&frame, &next);
    // The braces matter: with QString() in parentheses this line would declare a function instead
    // of an event. An empty tip ends the prompt.
    QStatusTipEvent none(QString{});
    QCoreApplication::sendEvent(&frame, &none);
    EXPECT_EQ(frame.PaneText(0), "pump.kfb");

    // A file name written while a prompt shows is what comes back.
    QCoreApplication::sendEvent(&frame, &prompt);
    frame.SetPaneText(0, "other.kfb");
    QCoreApplication::sendEvent(&frame, &none);
    EXPECT_EQ(frame.PaneText(0), "other.kfb");
}

TEST_F(AppTest, HelpShowsTheGuideInAWindowOfTheProgram)
{
    ASSERT_TRUE(Start());
    CMainFrame &frame = *m_app->MainFrame();
    Script();
    frame.Commands().Execute(ID_HELP_FILE);
    EXPECT_TRUE(m_script->Dialogs().isEmpty()) << m_script->Dialogs().join(", ").toStdString();
    QTextBrowser *help = frame.HelpWindow();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    EXPECT_TRUE(help->isWindow());
    EXPECT_EQ(help->windowTitle(), platform::LoadResString(IDS_HELP_CAPTION));
    EXPECT_EQ(help->source(), QUrl::fromLocalFile(g_strInstallDir + "/ZVRFBD.html"));
    EXPECT_TRUE(help->toPlainText().contains("Drawing the diagram"));

    // Asked again, the same window comes back.
    help->close();
    // Closing must only hide the window. If it were deleted on close, the pointer held here would
    // dangle.
    frame.OnHelpFile();
    EXPECT_EQ(frame.HelpWindow(), help);
    EXPECT_TRUE(help->isVisible());
}

// The guide is the one of the library in use.
TEST_F(AppTest, HelpShowsTheGuideInTheLanguageOfTheLibrary)
{
    ASSERT_TRUE(Start());
    // The library is swapped after the start, so the guide has to be chosen when the command runs.
    ASSERT_TRUE(platform::LoadCurrentLibrary(g_strInstallDir, "FBDsrc_Traditional.dll"));
    CMainFrame &frame = *m_app->MainFrame();
    Script();
    frame.Commands().Execute(ID_HELP_FILE);
    EXPECT_TRUE(m_script->Dialogs().isEmpty()) << m_script->Dialogs().join(", ").toStdString();
    QTextBrowser *help = frame.HelpWindow();
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->source(), QUrl::fromLocalFile(g_strInstallDir + "/ZVRFBD_Traditional.html"));
    EXPECT_TRUE(help->toPlainText().contains(QStringLiteral("HMI 編輯器")));
    ASSERT_TRUE(platform::LoadCurrentLibrary(g_strInstallDir, "FBDsrc.dll"));
}

TEST_F(AppTest, WindowsCarryTheProgramsOwnIcon)
{
    const QIcon icon = ProgramIcon();
    ASSERT_FALSE(icon.isNull());
    const QImage picture = icon.pixmap(64, 64).toImage();
    // A pixmap may come out smaller than requested, and the pixel read below needs the full size.
    ASSERT_EQ(picture.size(), QSize(64, 64));
    // Not Qt's logo (green): the blue ground of our own icon fills the middle of its top edge.
    const QColor ground = picture.pixelColor(32, 8);
    EXPECT_GT(ground.blue(), ground.green()) << ground.name().toStdString();
    EXPECT_GT(ground.blue(), ground.red()) << ground.name().toStdString();
    // The project files' icon is installed for the desktop, which draws it.
    QFile projectIcon(":/icons/quillpc-project.svg");
    ASSERT_TRUE(projectIcon.open(QIODevice::ReadOnly));
    EXPECT_TRUE(projectIcon.readAll().contains("<svg"));

    ASSERT_TRUE(Start());
    // QIcon has no equality operator, so the icons are compared as images rendered at the same
    // size.
    EXPECT_EQ(QApplication::windowIcon().pixmap(64, 64).toImage(), picture);
    EXPECT_EQ(m_app->MainFrame()->windowIcon().pixmap(64, 64).toImage(), picture);
}
