/*
 * Drives the running application through its main window, documents and dialogs, and checks what a
 * user would meet: start-up, language choice, opening and saving, frames, the model dialog, recent
 * files and proposed folders. Modal dialogs would block a test, so their answers are queued with
 * Script() before the command that shows them, and file dialogs take theirs from a
 * ScopedFileDialogAnswers that must be alive during the call. The fixture's helpers make projects
 * by the same commands a user would give. Settings that start-up reads have to be stored before
 * Start(). Much of the state is global, such as the install folder, the document template and the
 * settings, so tests that bend it by hand put it back.
 */
#include "AppFixture.h"

#include "app/AppGlobals.h"
#include "app/AppResources.h"
#include "app/ChildFrame.h"
#include "app/DocTemplate.h"
#include "app/MainFrame.h"
#include "app/MessageDlg.h"
#include "app/ModelCatalogue.h"
#include "app/ModelSelectDlg.h"
#include "app/QuillPCDoc.h"
#include "model/Blocks.h"
#include "model/ItemFactory.h"
#include "model/ItemType.h"
#include "platform/InstallDir.h"
#include "platform/ResourceLibrary.h"
#include "platform/Settings.h"
#include "res/resource.h"
#include "view/PrintJob.h"
#include "view/QuillPCView.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <QUrl>
#include <QWindow>

#include <functional>
#include <optional>

namespace {

// The assertion leaves only this helper, so after a failed open the calling test runs on, already
// marked as failed. The file is closed when the helper returns, so the bytes can be read from then
// on.
void WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

// The cast is unchecked: the script step calling this must be the one that meets a message box,
// not another kind of dialog.
QString MessageText(QDialog &d)
{
    return static_cast<CMessageBoxWindow &>(d).Text();
}

class ShellTest : public AppTest
{
protected:
    // A new project through the model dialog, choosing list position nPos.
    CQuillPCDoc *NewProject(int nPos = 0)
    {
        // The answers are queued first because OnFileNewModel does not return until the model
        // dialog has closed. Script() also starts a new record of dialogs, which is why later
        // counts in a test do not include this one.
        Script()
            .Then([nPos](QDialog &d) { static_cast<CModelSelectDlg &>(d).ModelCombo()->setCurrentIndex(nPos); })
            .Accept();
        const int before = g_pDocTemplate->GetCount();
        m_app->OnFileNewModel();
        // An unchanged document count means that no project was made, and the caller gets null.
        // Otherwise the new project stands last in the list.
        if (g_pDocTemplate->GetCount() == before)
            return nullptr;
        return g_pDocTemplate->GetDocuments().back();
    }

    // A saved project of model 0 with one input block; the project is closed again.
    QString SavedProject(const QString &name)
    {
        CQuillPCDoc *doc = NewProject();
        EXPECT_TRUE(doc);
        if (!doc)
            return {};
        // The block goes straight into the view's item list, without any drawing or mouse action.
        auto input = NewBlockOfType(ITEM_INPUT);
        input->m_strName = "I01";
        doc->GetFirstView()->m_items.Add(std::move(input));
        const QString path = TempPath(name);
        // Save As asks for a path, and this object supplies it, so it has to live until the call
        // has returned.
        app::ScopedFileDialogAnswers answers({path});
        EXPECT_TRUE(doc->OnFileSaveAs());
        doc->OnFileClose();
        return path;
    }

    // An install folder of this test's own: links to the staged data files, so single files can
    // be replaced. Becomes the settings' install path.
    QString OwnInstallFolder()
    {
        const QString install = TempPath("install");
        EXPECT_TRUE(QDir().mkpath(install));
        // Links leave the staged files themselves alone: removing one here takes away just the
        // link. Writing to a linked name would go through to the shared file, so a test must
        // remove the link before it writes its own version.
        for (const QString &name : QDir(platform::DefaultInstallDir()).entryList(QDir::Files))
            EXPECT_TRUE(QFile::link(platform::DefaultInstallDir() + "/" + name, install + "/" + name));
        // Start-up takes the install folder from the settings, so the tests call this helper
        // before Start().
        platform::CSettings().SetInstallPath(install);
        return install;
    }
};

} // namespace

// Start-up -------------------------------------------------------------------------------------

TEST_F(ShellTest, EmptyInstallPathCountsAsMissing)
{
    // The value is present but empty, which is not the same as never stored; start-up must still
    // fall back to the default folder, and without a message.
    platform::CSettings().SetInstallPath(QString());
    ASSERT_TRUE(Start());
    EXPECT_EQ(g_strInstallDir, platform::DefaultInstallDir());
    EXPECT_EQ(g_strLanguageDll, "FBDsrc.dll");
    EXPECT_TRUE(m_script->Dialogs().isEmpty()) << m_script->Dialogs().join(", ").toStdString();
}

TEST_F(ShellTest, HandOverFileInTheUserDataFolderOpensItsProject)
{
    OwnInstallFolder();
    ASSERT_TRUE(Start());
    // Saving a project needs a running application, so the first start is there just to produce
    // the file that the second start is to open.
    const QString project = SavedProject("from the data folder.kfb");
    const QStringList places = CQuillPCApp::HandOverFilePaths();
    ASSERT_EQ(places.size(), 2);
    const QString ini = places[1];
    ASSERT_TRUE(QDir().mkpath(QFileInfo(ini).path()));
    // The format is a line with 1 followed by a line with the project's path.
    WriteFile(ini, "1\n" + project.toUtf8() + "\n");
    // The first application has to be gone before the hand-over file can be tried, since it is
    // start-up that reads it. The second start also removes the file, so that a later start does
    // not open the project again.
    m_app.reset();

    ASSERT_TRUE(Start());
    ASSERT_EQ(g_pDocTemplate->GetCount(), 1);
    EXPECT_EQ(g_pDocTemplate->GetDocuments().front()->GetPathName(), project);
    EXPECT_FALSE(QFileInfo::exists(ini));
}

TEST_F(ShellTest, LanguageChoiceThatCannotBeStoredIsReported)
{
    ASSERT_TRUE(Start());
    // Settings whose folder cannot be made: a file stands where the folder would be.
    WriteFile(TempPath("not a folder"), "x");
    const QString before = platform::RedirectedSettingsFile();
    // From here on the store cannot be written. The former location is put back right after the
    // command, before the expectations, so nothing later in the test uses the broken one.
    platform::RedirectSettings(TempPath("not a folder/settings.ini"));
    // Two dialogs are expected: the question, confirmed with button 1, and then the report of the
    // failure, whose text is read before button 2 closes it.
    Script().Click("1").Then([](QDialog &d) {
        EXPECT_EQ(MessageText(d), app::LoadString(IDS_LANGUAGE_NOT_STORED));
    }).Click("2");
    m_app->OnLanguage(ID_LANGUAGE_SIMPLIFIED);
    platform::RedirectSettings(before);
    EXPECT_EQ(m_script->Dialogs().size(), 2) << m_script->Dialogs().join(", ").toStdString();
    // The library in use stays the one chosen at start-up, whatever becomes of the stored choice.
    EXPECT_EQ(g_strLanguageDll, "FBDsrc.dll");
}

TEST_F(ShellTest, LanguageCommandsCheckTheLibraryInUse)
{
    ASSERT_TRUE(Start());
    CMainFrame &frame = *m_app->MainFrame();
    frame.Commands().UpdateAll();
    EXPECT_TRUE(frame.Commands().Action(ID_LANGUAGE_ENGLISH).isChecked());
    EXPECT_FALSE(frame.Commands().Action(ID_LANGUAGE_SIMPLIFIED).isChecked());
    EXPECT_FALSE(frame.Commands().Action(ID_LANGUAGE_TRADITIONAL).isChecked());
    // A command that is not one of the languages must not count as the current one.
    EXPECT_FALSE(m_app->OnUpdateLanguage(ID_FILE_OPEN));

    // Each command stores its own library once confirmed.
    const std::vector<std::pair<int, QString>> commands{{ID_LANGUAGE_SIMPLIFIED, "FBDsrc_Simplified.dll"},
                                                        {ID_LANGUAGE_TRADITIONAL, "FBDsrc_Traditional.dll"},
                                                        {ID_LANGUAGE_ENGLISH, "FBDsrc.dll"}};
    // The order makes every step a real change: English, the default, comes last, after
    // Traditional has been stored. A command that stored nothing would leave the previous name and
    // fail the comparison.
    for (const auto &[nID, library] : commands) {
        Script().Click("1");
        frame.Commands().Action(nID).trigger();
        EXPECT_EQ(platform::CSettings().LanguageName().value_or(""), library);
    }
}

// Model files ----------------------------------------------------------------------------------

TEST_F(ShellTest, MalformedModelFileGivesTheMissingFileMessageAndNoProject)
{
    const QString install = OwnInstallFolder();
    ASSERT_TRUE(Start());
    // The project has to be saved while the model file can still be read, because opening it later
    // depends on that same file.
    const QString project = SavedProject("made before.kfb");
    const QString expected = app::LoadString(IDS_CANNOT_OPEN_FILE);

    // The link is removed first, so the malformed text lands in a new file of this folder and not
    // in the staged one.
    QFile::remove(install + "/Tarvik.typ");
    WriteFile(install + "/Tarvik.typ", "Mode=ANameOfTwentyChars\nInput=12\n");
    QStringList shown;
    Script().Then([&](QDialog &d) { shown << MessageText(d); }).Click("2");
    m_app->OnFileNewModel();
    EXPECT_EQ(g_pDocTemplate->GetCount(), 0);
    EXPECT_EQ(shown, QStringList{expected});

    shown.clear();
    Script().Then([&](QDialog &d) { shown << MessageText(d); }).Click("2");
    // Opening takes another route to the model file than the New command does, yet must end with
    // the same message and no document.
    EXPECT_FALSE(m_app->OpenProject(project));
    EXPECT_EQ(g_pDocTemplate->GetCount(), 0);
    EXPECT_EQ(shown, QStringList{expected});
}

// Opening files --------------------------------------------------------------------------------

TEST_F(ShellTest, RefusedFileChangesNothingElse)
{
    ASSERT_TRUE(Start());
    const QString good = SavedProject("good.kfb");
    CQuillPCDoc *open = m_app->OpenProject(good);
    ASSERT_TRUE(open);
    // The recent list and the first status pane are noted while the good project is open, since a
    // refused file could disturb them on its way to failing.
    const QStringList recent = platform::CSettings().RecentFiles();
    const QString pane0 = m_app->MainFrame()->PaneText(0);

    QFile source(good);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray bytes = source.readAll();
    // Cutting three bytes off the end leaves a file that starts like a real project and then stops
    // too early, so the refusal comes during reading.
    const QString damaged = WriteProject("damaged.kfb", bytes.left(bytes.size() - 3));
    Script().Click("2");
    EXPECT_FALSE(m_app->OpenProject(damaged));
    EXPECT_EQ(m_script->Dialogs().size(), 1);
    EXPECT_EQ(g_pDocTemplate->GetCount(), 1);
    // The active view has to be the one from before, so no half-opened document may have taken the
    // front.
    EXPECT_EQ(g_pDocTemplate->ActiveView(), open->GetFirstView());
    EXPECT_EQ(m_app->MainFrame()->PaneText(0), pane0);
    EXPECT_EQ(platform::CSettings().RecentFiles(), recent);
    EXPECT_FALSE(open->IsModified());
}

TEST_F(ShellTest, RefusalsAndSaveFailuresSpeakTheLanguageOfTheLibrary)
{
    // The library is chosen at start-up, so the name is stored before Start().
    platform::CSettings().SetLanguageName("FBDsrc_Simplified.dll");
    ASSERT_TRUE(Start());
    const QString good = SavedProject("good.kfb");
    QFile source(good);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray bytes = source.readAll();
    const QString damaged = WriteProject("damaged.kfb", bytes.left(bytes.size() - 3));
    QString shown;
    Script().Then([&](QDialog &d) { shown = MessageText(d); }).Click("2");
    EXPECT_FALSE(m_app->OpenProject(damaged));
    EXPECT_TRUE(shown.contains(QString::fromUtf8("文件提前结束"))) << shown.toStdString();

    CQuillPCDoc *doc = m_app->OpenProject(good);
    ASSERT_TRUE(doc);
    doc->SetModifiedFlag();
    // A folder already bears the chosen name, so no file can be written there and Save As has to
    // fail, even for the superuser.
    ASSERT_TRUE(QDir().mkpath(TempPath("folder.kfb")));
    app::ScopedFileDialogAnswers answers({TempPath("folder.kfb")});
    Script().Then([&](QDialog &d) { shown = MessageText(d); }).Click("2");
    EXPECT_FALSE(doc->OnFileSaveAs());
    EXPECT_TRUE(shown.startsWith(QString::fromUtf8("无法将工程保存为\n"))) << shown.toStdString();
    // The message shows the path in the platform's own form, so the expected text is converted in
    // the same way.
    EXPECT_TRUE(shown.contains(QDir::toNativeSeparators(TempPath("folder.kfb")))) << shown.toStdString();
}

TEST_F(ShellTest, FilesDroppedOnTheWindowOpen)
{
    ASSERT_TRUE(Start());
    const QString first = SavedProject("dropped one.kfb");
    const QString second = SavedProject("dropped two.kfb");
    CMainFrame &frame = *m_app->MainFrame();

    // Both events keep a pointer to this object and do not own it, so it must outlive them.
    QMimeData mime;
    // The remote address stands between the two local files. It must be passed over without ending
    // the run, so two projects open from three addresses, in the order given.
    mime.setUrls({QUrl::fromLocalFile(first), QUrl(QStringLiteral("https://example.invalid/remote.kfb")),
                  QUrl::fromLocalFile(second)});
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&frame, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&frame, &drop);
    ASSERT_EQ(g_pDocTemplate->GetCount(), 2);
    EXPECT_EQ(g_pDocTemplate->GetDocuments()[0]->GetPathName(), first);
    EXPECT_EQ(g_pDocTemplate->GetDocuments()[1]->GetPathName(), second);

    // Dropped again: the open projects come to the top, no second copy.
    QCoreApplication::sendEvent(&frame, &drop);
    EXPECT_EQ(g_pDocTemplate->GetCount(), 2);
}

TEST_F(ShellTest, RecentFilesAreOfferedAndOpen)
{
    ASSERT_TRUE(Start());
    const QString older = SavedProject("older.kfb");
    const QString newer = SavedProject("newer.kfb");
    // The list is newest first, and each save puts its path at the front. Just the first two
    // entries are compared.
    EXPECT_EQ(platform::CSettings().RecentFiles().mid(0, 2), (QStringList{newer, older}));
    ASSERT_EQ(g_pDocTemplate->GetCount(), 0);

    // The start menu lists them under File, most recent first.
    CMainFrame &frame = *m_app->MainFrame();
    QStringList fileItems;
    const QList<QAction *> top = frame.menuBar()->actions();
    ASSERT_FALSE(top.isEmpty());
    ASSERT_TRUE(top.front()->menu());
    for (QAction *a : top.front()->menu()->actions())
        fileItems << a->text();
    EXPECT_TRUE(fileItems.contains("&1 newer.kfb")) << fileItems.join(" | ").toStdString();
    EXPECT_TRUE(fileItems.contains("&2 older.kfb")) << fileItems.join(" | ").toStdString();

    // Menu commands count up from the first identifier, so adding 1 picks the second entry, the
    // older project. That makes the reordering visible: had the first entry been opened, the list
    // would have stayed as it was.
    frame.Commands().Action(ID_FILE_MRU_FIRST + 1).trigger();
    ASSERT_EQ(g_pDocTemplate->GetCount(), 1);
    EXPECT_EQ(g_pDocTemplate->GetDocuments().front()->GetPathName(), older);
    // Opening moves it to the front of the list.
    EXPECT_EQ(platform::CSettings().RecentFiles().value(0), older);
    // The list reaches the store itself, as the next start reads it.
    platform::FlushSettings();
    QSettings store(platform::RedirectedSettingsFile(), QSettings::IniFormat);
    EXPECT_EQ(store.value("Recent File List/File1").toString(), older);
    EXPECT_EQ(store.value("Recent File List/File2").toString(), newer);
}

TEST_F(ShellTest, OpenedProjectKnowsItsHighSpeedCounters)
{
    ASSERT_TRUE(Start());
    CQuillPCDoc *doc = NewProject();
    ASSERT_TRUE(doc);
    ASSERT_GE(doc->m_pModel->m_nCounters, 2);
    // Makes B07 with mode 7 on counter 1 and B02 with mode 2 on counter 2. One of the two is a
    // high-speed mode, so the expected count is 1, which neither counting all counters nor
    // counting none would give.
    for (int nMode : {7, 2}) {
        auto counter = NewBlockOfType(ITEM_COUNTER);
        counter->m_strName = "B0" + std::to_string(nMode);
        // The cast to a reference throws if the factory returns another type, so a wrong block
        // cannot slip through.
        dynamic_cast<CCounter &>(*counter).m_nMode = nMode;
        dynamic_cast<CCounter &>(*counter).m_nNumber = nMode == 7 ? 1 : 2;
        doc->GetFirstView()->m_items.Add(std::move(counter));
    }
    const QString path = TempPath("counters.kfb");
    app::ScopedFileDialogAnswers answers({path});
    ASSERT_TRUE(doc->OnFileSaveAs());
    doc->OnFileClose();

    // The project was closed and is read back from disk, so the count must be worked out while
    // opening and cannot be left over from editing.
    CQuillPCDoc *opened = m_app->OpenProject(path);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->m_nHighModeCounters, 1);
}

// Frames ---------------------------------------------------------------------------------------

TEST_F(ShellTest, ProjectWindowBarsAndTheLastCloseGiveBackTheStartBar)
{
    ASSERT_TRUE(Start());
    CMainFrame &frame = *m_app->MainFrame();
    frame.show();
    CQuillPCDoc *doc = NewProject(3);
    ASSERT_TRUE(doc);
    // The flag alone moves nothing; OnPaint turns the flags into shown and hidden bars. It is
    // called directly, so the test need not wait for a paint event.
    frame.m_bIoPaletteVisible = 1;
    frame.OnPaint();
    EXPECT_FALSE(frame.m_wndStartBar->isVisible());
    EXPECT_TRUE(frame.m_wndToolBar->isVisible());
    EXPECT_TRUE(frame.m_wndToolBar2->isVisible());
    EXPECT_TRUE(frame.m_wndDiagramBar->isVisible());
    EXPECT_TRUE(frame.m_wndIoPalette->isVisible());
    EXPECT_FALSE(frame.m_wndLogicPalette->isVisible());
    EXPECT_TRUE(frame.m_wndStatusBar->isVisible());
    EXPECT_EQ(frame.createPopupMenu(), nullptr) << "no tool-bar menu can hide a bar behind its flag";

    // Any system command rewrites the model pane and empties pane 6.
    frame.SetPaneText(4, "x");
    frame.SetPaneText(6, "y");
    doc->GetFrame()->OnSysCommand(CChildFrame::SysCommand::Other);
    EXPECT_TRUE(frame.PaneText(4).endsWith(QString::fromStdString(doc->m_pModel->m_strName)))
        << frame.PaneText(4).toStdString();
    EXPECT_EQ(frame.PaneText(6), "");

    doc->OnFileClose();
    ASSERT_EQ(g_pDocTemplate->GetCount(), 0);
    EXPECT_TRUE(frame.m_wndStartBar->isVisible());
    for (QToolBar *bar : {frame.m_wndToolBar, frame.m_wndToolBar2, frame.m_wndDiagramBar, frame.m_wndIoPalette,
                          frame.m_wndLogicPalette, frame.m_wndFunctionPalette})
        EXPECT_FALSE(bar->isVisible()) << bar->objectName().toStdString();
    EXPECT_FALSE(frame.m_wndStatusBar->isVisible());
    // Closing the last project hides the palette but keeps its flag, so the bar's visibility and
    // the flag differ on purpose while no project is open.
    EXPECT_EQ(frame.m_bIoPaletteVisible, 1) << "the palette flags stay as they were";
}

// Exit with several changed projects asks about each in turn, its window in front: the windows
// behind the first one closed stay maximised, their diagrams in view, instead of falling back to
// small empty windows.
TEST_F(ShellTest, ExitWithSeveralChangedProjectsKeepsTheOthersMaximised)
{
    ASSERT_TRUE(Start());
    CMainFrame &frame = *m_app->MainFrame();
    // The width is fixed so that the later limit of 1000 pixels means something: a maximised
    // window's diagram exceeds it, a small restored window's does not.
    frame.resize(1400, 1000);
    frame.show();
    std::vector<CQuillPCDoc *> docs;
    for (int i = 0; i < 3; ++i) {
        CQuillPCDoc *doc = NewProject();
        ASSERT_TRUE(doc);
        doc->SetModifiedFlag(true);
        docs.push_back(doc);
    }
    // Resizing and maximising are finished through posted events, so the state is read after they
    // have run.
    QApplication::processEvents();
    ASSERT_TRUE(docs.back()->GetFrame()->isMaximized());

    bool askedMaximised = false;
    int viewportWidth = 0;
    // Button 1323 discards the first project's changes and lets the exit go on. The second
    // question is answered by rejecting it, which stops the exit: of three projects, two remain.
    // The window is measured inside the step, while the question is up, because that is the moment
    // under test.
    Script().Click("1323").Then([&](QDialog &box) {
        // With no active frame the values stay false and 0, and both expectations below fail.
        if (CChildFrame *asked = g_pDocTemplate->ActiveFrame()) {
            askedMaximised = asked->isMaximized();
            viewportWidth = asked->GetActiveView()->viewport()->width();
        }
        box.reject();
    });
    frame.Commands().Action(ID_APP_EXIT).trigger();
    QApplication::processEvents();
    ASSERT_EQ(g_pDocTemplate->GetCount(), 2) << "the first discarded, the second question cancelled";
    EXPECT_TRUE(askedMaximised) << "the project asked about next";
    EXPECT_GT(viewportWidth, 1000) << "the project asked about shows its diagram";
    // Whichever the user brings forward next is maximised as well.
    for (CQuillPCDoc *doc : g_pDocTemplate->GetDocuments()) {
        frame.MdiArea()->setActiveSubWindow(doc->GetFrame());
        QApplication::processEvents();
        EXPECT_TRUE(doc->GetFrame()->isMaximized()) << doc->GetTitle().toStdString();
    }

    // File > Close of the project in front leaves the last one maximised as well.
    CQuillPCDoc *front = g_pDocTemplate->ActiveFrame()->GetActiveView()->GetDocument();
    Script().Click("1323");
    front->OnFileClose();
    ASSERT_EQ(g_pDocTemplate->GetCount(), 1);
    EXPECT_TRUE(g_pDocTemplate->GetDocuments().front()->GetFrame()->isMaximized());
    // With the flag cleared there are no unsaved changes to ask about when the project is closed
    // later.
    g_pDocTemplate->GetDocuments().front()->SetModifiedFlag(false);
}

TEST_F(ShellTest, CloseRequestWhilePreviewShowsAsksNothing)
{
    ASSERT_TRUE(Start());
    CQuillPCDoc *doc = NewProject();
    ASSERT_TRUE(doc);
    doc->GetFirstView()->OnSimulation();
    // The preview is simulated by its flag alone. The simulation started above gives the close
    // request something it could wrongly stop.
    m_app->MainFrame()->m_bPrintPreview = 1;
    // An empty script starts a new record, so the model dialog from NewProject is not in the list
    // checked below.
    Script();
    EXPECT_FALSE(m_app->MainFrame()->OnClose());
    EXPECT_TRUE(m_script->Dialogs().isEmpty());
    EXPECT_EQ(g_pDocTemplate->GetCount(), 1);
    EXPECT_TRUE(doc->GetFirstView()->m_bSimulate);
    // The order undoes the set-up: the preview flag goes first, then the second call of
    // OnSimulation switches the run off.
    m_app->MainFrame()->m_bPrintPreview = 0;
    doc->GetFirstView()->OnSimulation();
}

// Model selection dialog -----------------------------------------------------------------------

TEST_F(ShellTest, ModelDialogListsTheCatalogueAndShowsTheChosenDescription)
{
    ASSERT_TRUE(Start());
    CModelSelectDlg dlg;
    QString shownDescription;
    int shownCount = 0;
    Script()
        .Then([&](QDialog &d) {
            auto &m = static_cast<CModelSelectDlg &>(d);
            shownCount = m.ModelCombo()->count();
            // Changing the list position must refresh the description at once, since it is read in
            // the same step, before the dialog is accepted.
            m.ModelCombo()->setCurrentIndex(4);
            shownDescription = m.m_strDesc;
        })
        .Accept();
    ASSERT_EQ(dlg.DoModal(), QDialog::Accepted);
    EXPECT_EQ(shownCount, 18);
    EXPECT_EQ(dlg.m_nModelCount, 18);
    EXPECT_EQ(dlg.m_nModel, 4);
    ASSERT_TRUE(dlg.m_pModel);
    // The result points into the dialog's own model array, so it is valid no longer than the
    // dialog is.
    EXPECT_EQ(dlg.m_pModel, &dlg.m_pModels[4]);
    EXPECT_FALSE(shownDescription.isEmpty());
    EXPECT_EQ(shownDescription, app::ToDisplayText(dlg.m_astrDesc[4]));
    EXPECT_TRUE(dlg.PictureId() == 870 || dlg.PictureId() == 871);
}

TEST_F(ShellTest, FilteredModelDialogOffersOnlyTheAllowedModels)
{
    ASSERT_TRUE(Start());
    const auto catalogue = ReadModelCatalogue(g_strInstallDir, g_strLanguageDll);
    ASSERT_TRUE(catalogue);
    struct Case
    {
        int nCurrent;
        int nInitialPos;
    };
    // The list holds models 3 and 5 at positions 0 and 1. Current model 7 is not among them and
    // falls back to position 0, model 5 is found at position 1, and model 3 at position 0.
    for (const Case c : {Case{7, 0}, Case{5, 1}, Case{3, 0}}) {
        SCOPED_TRACE(c.nCurrent);
        CModelSelectDlg dlg;
        dlg.m_bFiltered = 1;
        dlg.m_allowedModels = {3, 5};
        dlg.m_pModels = catalogue->models;
        // The pointer leads into the catalogue, which therefore has to outlive the dialog.
        dlg.m_pModel = &catalogue->models[static_cast<std::size_t>(c.nCurrent)];
        dlg.m_nModel = c.nCurrent;
        QStringList names;
        int initial = -1;
        Script()
            .Then([&](QDialog &d) {
                auto &m = static_cast<CModelSelectDlg &>(d);
                initial = m.ModelCombo()->currentIndex();
                for (int i = 0; i < m.ModelCombo()->count(); ++i)
                    names << m.ModelCombo()->itemText(i);
                // Position 1 stands for model 5. The result must be the model's number in the
                // catalogue, so m_nModel has to come out as 5 and not as 1.
                m.ModelCombo()->setCurrentIndex(1);
            })
            .Accept();
        ASSERT_EQ(dlg.DoModal(), QDialog::Accepted);
        EXPECT_EQ(initial, c.nInitialPos);
        EXPECT_EQ(names, (QStringList{QString::fromStdString(catalogue->models[3].m_strName),
                                      QString::fromStdString(catalogue->models[5].m_strName)}));
        EXPECT_EQ(dlg.m_nModel, 5);
        EXPECT_EQ(dlg.m_pModel->m_strName, catalogue->models[5].m_strName);
    }
}

TEST_F(ShellTest, FilteredModelDialogWithoutTheDescriptionFileSaysSoAndListsNothing)
{
    ASSERT_TRUE(Start());
    const auto catalogue = ReadModelCatalogue(g_strInstallDir, g_strLanguageDll);
    ASSERT_TRUE(catalogue);
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    const QString installDir = g_strInstallDir;
    // The catalogue was read beforehand, so the models are known and just the description file is
    // missing when the dialog looks for it. The real folder is put back as soon as the dialog has
    // closed, ahead of the assertion that could leave the test early.
    g_strInstallDir = empty.path(); // no description file there
    CModelSelectDlg dlg;
    dlg.m_bFiltered = 1;
    dlg.m_allowedModels = {3, 5};
    dlg.m_pModels = catalogue->models;
    dlg.m_pModel = &catalogue->models[3];
    dlg.m_nModel = 3;
    // Both values start out wrong on purpose, so a step that never ran cannot pass for an empty
    // list with OK switched off.
    int listed = -1;
    bool bOkEnabled = true;
    auto &script = Script();
    // The first Accept answers the message; the model dialog comes after it, is examined, and is
    // cancelled.
    script.Accept()
        .Then([&](QDialog &d) {
            auto &m = static_cast<CModelSelectDlg &>(d);
            listed = m.ModelCombo()->count();
            bOkEnabled = m.OkButton()->isEnabled();
        })
        .Reject();
    EXPECT_EQ(dlg.DoModal(), QDialog::Rejected);
    g_strInstallDir = installDir;
    ASSERT_EQ(script.Dialogs().size(), 2);
    EXPECT_FALSE(script.Dialogs()[0].startsWith("CModelSelectDlg")) << "message 62104 first";
    EXPECT_EQ(listed, 0);
    EXPECT_FALSE(bOkEnabled);
}

TEST_F(ShellTest, ModelDialogWithNothingToChooseCannotBeConfirmed)
{
    ASSERT_TRUE(Start());
    const auto catalogue = ReadModelCatalogue(g_strInstallDir, g_strLanguageDll);
    ASSERT_TRUE(catalogue);
    CModelSelectDlg dlg;
    dlg.m_bFiltered = 1;
    // Neither number is a position in the catalogue of 18 models, 0 to 17: one is too high and one
    // is negative. Both must be dropped without reading outside the array.
    dlg.m_allowedModels = {40, -1};
    dlg.m_pModels = catalogue->models;
    bool bOkEnabled = true;
    // The Accept must have no effect while nothing can be chosen. The dialog is still there for
    // the Reject, which is why DoModal returns Rejected.
    Script()
        .Then([&](QDialog &d) { bOkEnabled = static_cast<CModelSelectDlg &>(d).OkButton()->isEnabled(); })
        .Accept()
        .Reject();
    EXPECT_EQ(dlg.DoModal(), QDialog::Rejected);
    EXPECT_FALSE(bOkEnabled);
    EXPECT_EQ(dlg.m_pModel, nullptr);
    EXPECT_EQ(dlg.m_nModel, 0);
}

TEST_F(ShellTest, ModelDialogCancelRestartsTheRequestersTimersByMode)
{
    ASSERT_TRUE(Start());
    CQuillPCDoc *doc = NewProject();
    ASSERT_TRUE(doc);
    CQuillPCView *view = doc->GetFirstView();
    struct Case
    {
        int bOnline;
        int bSimulate;
        std::vector<int> running;
    };
    // Going by the flags, an online view gets timer 6 back, a simulating one timers 1 and 2, and
    // an idle one none. Timers 100 and 101 are watched as well and must stay off in all three
    // cases.
    for (const Case &c : {Case{1, 0, {6}}, Case{0, 1, {1, 2}}, Case{0, 0, {}}}) {
        // Timers left from the previous case would hide a missing restart, so they are stopped
        // before each dialog.
        for (int id : {1, 2, 6, 100, 101})
            view->KillTimer(id);
        view->m_bOnline = c.bOnline;
        view->m_bSimulate = c.bSimulate;
        // This global tells the dialog which view asked for it, and so whose timers to restart on
        // cancel. It has to be set before DoModal and cleared at the end, so that it does not keep
        // pointing at the view.
        g_pNewDocView = view;
        CModelSelectDlg dlg;
        Script().Reject();
        EXPECT_EQ(dlg.DoModal(), QDialog::Rejected);
        for (int id : {1, 2, 6, 100, 101}) {
            const bool bExpected = std::find(c.running.begin(), c.running.end(), id) != c.running.end();
            EXPECT_EQ(view->IsTimerSet(id), bExpected) << "timer " << id << " online " << c.bOnline;
            if (bExpected) {
                EXPECT_EQ(view->TimerPeriod(id), 400);
            }
        }
    }
    for (int id : {1, 2, 6})
        view->KillTimer(id);
    view->m_bOnline = 0;
    view->m_bSimulate = 0;
    g_pNewDocView = nullptr;
}

TEST_F(ShellTest, WindowTitleNamesTheProjectAndMarksUnsavedChanges)
{
    ASSERT_TRUE(Start());
    CMainFrame &frame = *m_app->MainFrame();
    // The native window handle that the title is read from exists once the frame has been shown.
    frame.show();
    CQuillPCDoc *doc = NewProject();
    ASSERT_TRUE(doc);
    const QString app = platform::LoadResString(IDR_MAINFRAME);
    // What the window system shows, with the mark of unsaved changes put in.
    const auto shown = [&] { return frame.windowHandle()->title(); };
    EXPECT_EQ(shown(), app + " - [Project1]");

    doc->SetModifiedFlag();
    EXPECT_EQ(shown(), app + " - [Project1*]");
    app::ScopedFileDialogAnswers answers({TempPath("renamed.kfb")});
    // Saving has to change two things at once: the name becomes that of the new file and the star
    // goes. The later plain save keeps the name and just removes the star.
    ASSERT_TRUE(doc->OnFileSaveAs());
    EXPECT_EQ(shown(), app + " - [renamed.kfb]");
    doc->SetModifiedFlag();
    EXPECT_EQ(shown(), app + " - [renamed.kfb*]");
    ASSERT_TRUE(doc->OnFileSave());
    EXPECT_EQ(shown(), app + " - [renamed.kfb]");
}

TEST_F(ShellTest, RecentFilesShowFromTheStartAndMissingOnesLeaveTheList)
{
    // A single letter is not a project, but that is enough here: start-up checks that the files
    // exist and does not open them.
    const QString first = WriteProject("first.kfb", "x");
    const QString gone = TempPath("deleted since.kfb");
    const QString second = WriteProject("second.kfb", "x");
    platform::CSettings().SetRecentFiles({first, gone, second});
    ASSERT_TRUE(Start());

    // The menu is read afresh on every call, because its entries change when the list does.
    const auto fileMenu = [&] {
        QStringList items;
        const QList<QAction *> top = m_app->MainFrame()->menuBar()->actions();
        if (!top.isEmpty() && top.front()->menu())
            for (QAction *a : top.front()->menu()->actions())
                items << a->text();
        return items.join(" | ");
    };
    // The numbers close up over the missing file: second.kfb was stored third but is offered as
    // entry 2.
    EXPECT_TRUE(fileMenu().contains("&1 first.kfb | &2 second.kfb")) << fileMenu().toStdString();
    EXPECT_FALSE(fileMenu().contains("deleted since")) << fileMenu().toStdString();
    EXPECT_EQ(platform::CSettings().RecentFiles(), (QStringList{first, second}));

    // A file that goes while the menu offers it is reported once, then no longer offered.
    ASSERT_TRUE(QFile::remove(first));
    Script().Click("2");
    // The entry is still in the menu although its file has gone. Choosing it gives one message and
    // drops the path, so second.kfb moves up from 2 to 1.
    m_app->MainFrame()->Commands().Action(ID_FILE_MRU_FIRST).trigger();
    EXPECT_EQ(m_script->Dialogs().size(), 1);
    EXPECT_EQ(platform::CSettings().RecentFiles(), QStringList{second});
    EXPECT_TRUE(fileMenu().contains("&1 second.kfb")) << fileMenu().toStdString();
    EXPECT_FALSE(fileMenu().contains("first.kfb")) << fileMenu().toStdString();
}

TEST_F(ShellTest, OpeningAndClosingProjectsLeavesNoWidgetsBehind)
{
    ASSERT_TRUE(Start());
    const QString path = SavedProject("cycled.kfb");
    // Widgets released with deleteLater live until their deferred-delete event is delivered. No
    // event loop runs between the cycles, so the events are sent here, or closed windows would be
    // counted as left behind.
    const auto settledWidgetCount = [] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return QApplication::allWidgets().size();
    };
    // One cycle first: widgets made once per run (the first message box, cached icons) are not
    // a leak.
    for (int round = 0; round < 2; ++round) {
        CQuillPCDoc *doc = m_app->OpenProject(path);
        ASSERT_TRUE(doc);
        doc->OnFileClose();
    }
    const qsizetype before = settledWidgetCount();
    // Twenty rounds add up: a single widget left per cycle would raise the count by 20.
    for (int cycle = 0; cycle < 20; ++cycle) {
        CQuillPCDoc *doc = m_app->OpenProject(path);
        ASSERT_TRUE(doc);
        doc->OnFileClose();
        ASSERT_EQ(g_pDocTemplate->GetCount(), 0);
    }
    EXPECT_EQ(settledWidgetCount(), before);
}

TEST_F(ShellTest, FileDialogsStartInTheProjectsFolderElseTheLastUsedElseTheDocuments)
{
    ASSERT_TRUE(Start());
    ASSERT_TRUE(QDir().mkpath(TempPath("one")));
    ASSERT_TRUE(QDir().mkpath(TempPath("two")));
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The same fallback the program is expected to make: without a documents folder, the home
    // folder is proposed.
    if (!QFileInfo(documents).isDir())
        documents = QDir::homePath();
    // The folder each file dialog of the command opened in.
    const auto folderOf = [&](const std::function<void()> &command, std::optional<QString> answer = std::nullopt) {
        // An empty answer cancels the dialog, so a command can be run just to learn its starting
        // folder, without opening or saving anything.
        app::ScopedFileDialogAnswers answers({answer});
        command();
        return answers.Requests().empty() ? QString("(no dialog)") : answers.Requests().front().directory;
    };
    const auto open = [&] { m_app->OnFileOpen(); };

    EXPECT_EQ(folderOf(open), documents);
    EXPECT_NE(documents, g_strInstallDir);

    // A new project is saved into "one": the next dialogs start there, with or without a project.
    CQuillPCDoc *doc = NewProject();
    ASSERT_TRUE(doc);
    // The dialog opens in the documents folder, because nothing has been saved yet, and is
    // answered with a file in "one". That choice is what the next two requests start from.
    EXPECT_EQ(folderOf([&] { doc->OnFileSaveAs(); }, TempPath("one/first.kfb")), documents);
    EXPECT_EQ(folderOf(open), TempPath("one"));
    doc->OnFileClose();
    EXPECT_EQ(folderOf(open), TempPath("one"));

    // A project of folder "two" is active: its folder comes first, even after a file was chosen
    // elsewhere.
    const QString second = TempPath("two/second.kfb");
    ASSERT_TRUE(QFile::copy(TempPath("one/first.kfb"), second));
    // No project is open at this point, so the dialog still starts in "one"; the file chosen from
    // "two" takes effect for later dialogs.
    EXPECT_EQ(folderOf(open, second), TempPath("one"));
    ASSERT_EQ(g_pDocTemplate->GetCount(), 1);
    // Opening the file may itself have changed the last folder. Setting it to "one" makes the two
    // sources disagree, so the result shows that the active project's folder wins.
    platform::CSettings().SetLastFolder(TempPath("one"));
    EXPECT_EQ(folderOf(open), TempPath("two"));
    EXPECT_EQ(folderOf([&] { g_pDocTemplate->GetDocuments().front()->OnFileSaveAs(); }), TempPath("two"));

    // A last folder that has gone counts as none.
    g_pDocTemplate->GetDocuments().front()->OnFileClose();
    platform::CSettings().SetLastFolder(TempPath("removed since"));
    EXPECT_EQ(folderOf(open), documents);
}

TEST_F(ShellTest, FirstSaveAndPdfProposeTheHomeFolderWhenThereIsNoDocumentsFolder)
{
    ASSERT_TRUE(Start());
    // A home of the test's own, with no documents folder and no folder names of the desktop.
    const QString home = TempPath("home of a user");
    ASSERT_TRUE(QDir().mkpath(home));
    // Both variables are noted before they are changed, as they belong to the whole process and
    // would otherwise affect the tests that follow.
    const QByteArray oldHome = qgetenv("HOME");
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", home.toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", TempPath("no desktop config").toLocal8Bit());
    // Without a default printer, printing writes a PDF file, whose place can be checked.
    printing::SetDefaultPrinterOverride(false);
    // The guard also runs when an assertion leaves the test early, so the changed environment and
    // printer setting cannot outlast it.
    const auto restore = qScopeGuard([&] {
        printing::SetDefaultPrinterOverride(std::nullopt);
        qputenv("HOME", oldHome);
        // A null value means that the variable was not set at all, so it is removed again; setting
        // it to an empty text would not be the same.
        if (oldConfig.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", oldConfig);
    });
    ASSERT_NE(home, g_strInstallDir);

    CQuillPCDoc *doc = NewProject();
    ASSERT_TRUE(doc);
    auto input = NewBlockOfType(ITEM_INPUT);
    input->m_strName = "I01";
    doc->GetFirstView()->m_items.Add(std::move(input));
    // The folder Save As proposes, and the folder the PDF of printing without a printer lands in.
    const auto saveAsFolder = [&] {
        app::ScopedFileDialogAnswers answers({std::nullopt});
        doc->OnFileSaveAs();
        return answers.Requests().empty() ? QString("(no dialog)") : answers.Requests().front().directory;
    };
    const auto pdfFolder = [&] {
        // The name follows the project's title without its last extension: pump.kfb gives
        // pump.pdf.
        const QString name = QFileInfo(doc->GetTitle()).completeBaseName() + ".pdf";
        // Copies from earlier calls are removed first, so a PDF found afterwards comes from this
        // printing. The same three folders are then searched, and the one that holds the file is
        // returned.
        for (const QString &folder : {home, home + "/Documents", TempPath("one")})
            QFile::remove(folder + "/" + name);
        platform::ScopedDialogScript script;
        script.Accept();
        doc->GetFirstView()->OnFilePrint();
        for (const QString &folder : {home, home + "/Documents", TempPath("one")})
            if (QFileInfo(folder + "/" + name).isFile())
                return folder;
        return QString("(no PDF)");
    };

    EXPECT_EQ(saveAsFolder(), home);
    EXPECT_EQ(pdfFolder(), home);

    // The project is unchanged; just the folder now exists. Both proposals must therefore look at
    // the disk anew and not keep the earlier answer.
    ASSERT_TRUE(QDir().mkpath(home + "/Documents"));
    EXPECT_EQ(saveAsFolder(), home + "/Documents");
    EXPECT_EQ(pdfFolder(), home + "/Documents");

    // Once the project has a folder, both go there.
    ASSERT_TRUE(QDir().mkpath(TempPath("one")));
    {
        // The inner scope ends this answer before saveAsFolder sets up its own, which cancels the
        // dialog.
        app::ScopedFileDialogAnswers answers({TempPath("one/pump.kfb")});
        ASSERT_TRUE(doc->OnFileSaveAs());
    }
    EXPECT_EQ(saveAsFolder(), TempPath("one"));
    EXPECT_EQ(pdfFolder(), TempPath("one"));
}

TEST_F(ShellTest, HelpWithoutTheGuideSaysAFileIsMissing)
{
    const QString install = OwnInstallFolder();
    // Just the link in the test's own folder goes; the staged guide stays for other tests.
    ASSERT_TRUE(QFile::remove(install + "/ZVRFBD.html"));
    ASSERT_TRUE(Start());
    QString shown;
    Script().Then([&](QDialog &d) { shown = MessageText(d); }).Click("2");
    m_app->MainFrame()->OnHelpFile();
    EXPECT_EQ(shown, app::LoadString(IDS_CANNOT_OPEN_FILE));
    // The failure must leave no empty help window behind.
    EXPECT_EQ(m_app->MainFrame()->HelpWindow(), nullptr);
}

TEST_F(ShellTest, NewAndOpenAreOffWhileTheActiveProjectIsOnline)
{
    ASSERT_TRUE(Start());
    CQuillPCDoc *doc = NewProject();
    ASSERT_NE(doc, nullptr);
    CQuillPCView *view = doc->GetFirstView();
    CMainFrame &frame = *m_app->MainFrame();
    // Going online must switch both commands off, and leaving must bring them back, so the order
    // matters: the second pass starts from the disabled state.
    for (const int online : {1, 0}) {
        // What going online and leaving it leave for the frame to show.
        view->m_bOnline = online;
        view->UpdateFrameCommands();
        frame.Commands().UpdateAll();
        EXPECT_EQ(frame.Commands().Action(ID_FILE_NEW).isEnabled(), online == 0);
        EXPECT_EQ(frame.Commands().Action(ID_FILE_OPEN).isEnabled(), online == 0);
    }
}

// Open and Save As name the project file type one way, after the program, from the library.
TEST_F(ShellTest, OpenAndSaveAsNameTheFileTypeOneWay)
{
    ASSERT_TRUE(Start());
    // Two cancelled dialogs are prepared, one for Open and one for Save As. The New command
    // between them shows the model dialog, which uses the script and takes none of these answers.
    app::ScopedFileDialogAnswers answers({std::nullopt, std::nullopt});
    m_app->OnFileOpen();
    CQuillPCDoc *doc = NewProject();
    ASSERT_TRUE(doc);
    doc->OnFileSaveAs();
    ASSERT_EQ(answers.Requests().size(), 2u);
    EXPECT_EQ(answers.Requests()[0].filter, answers.Requests()[1].filter);
    // Agreement between the two is not enough, as both could carry the same fixed text; the filter
    // must also equal the one in the resource library.
    EXPECT_EQ(answers.Requests()[0].filter, platform::LoadResString(IDS_FILE_FILTER));
    EXPECT_TRUE(answers.Requests()[0].filter.startsWith(QStringLiteral("QuillPC")));
}
