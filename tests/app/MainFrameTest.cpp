#include "app/MainFrame.h"
#include "app/AppGlobals.h"
#include "app/StartUp.h"
#include "platform/InstallDir.h"
#include "platform/ResourceLibrary.h"
#include "platform/Settings.h"
#include "res/resource.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

namespace {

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

TEST(MainFrame, StartsFromTheStagedDataAndExitsFromTheFileMenu)
{
    platform::ScopedTestSettings settings;
    QString error;
    std::unique_ptr<CMainFrame> frame = app::StartApplication(&error);
    ASSERT_TRUE(frame) << error.toStdString();
    EXPECT_EQ(g_strInstallDir, platform::DefaultInstallDir());
    EXPECT_EQ(g_strLanguageDll, "FBDsrc.dll");
    EXPECT_EQ(frame->windowTitle(), platform::LoadResString(IDR_MAINFRAME));
    ASSERT_NE(frame->MdiArea(), nullptr);
    EXPECT_EQ(frame->centralWidget(), frame->MdiArea());

    frame->show();
    ASSERT_TRUE(frame->isVisible());
    frame->Commands().UpdateAll();
    QAction *exit = FindAction(*frame->menuBar(), "&File", "E&xit");
    ASSERT_NE(exit, nullptr);
    EXPECT_TRUE(exit->isEnabled());
    // Commands whose subsystem is not connected yet show greyed.
    QAction *open = FindAction(*frame->menuBar(), "&File", "&Open...");
    ASSERT_NE(open, nullptr);
    EXPECT_FALSE(open->isEnabled());
    EXPECT_EQ(open->shortcut(), QKeySequence("Ctrl+O"));

    exit->trigger();
    EXPECT_FALSE(frame->isVisible());
}

TEST(MainFrame, LanguageLibraryFromTheSettings)
{
    platform::ScopedTestSettings settings;
    platform::CSettings().SetLanguageName("FBDsrc_Simplified.dll");
    QString error;
    std::unique_ptr<CMainFrame> frame = app::StartApplication(&error);
    ASSERT_TRUE(frame) << error.toStdString();
    EXPECT_EQ(g_strLanguageDll, "FBDsrc_Simplified.dll");
    EXPECT_EQ(platform::ProjectCodePage(), platform::CodePage::Gbk);
    // Back to the base library for the other tests.
    platform::CSettings().SetLanguageName("FBDsrc.dll");
    ASSERT_TRUE(app::StartApplication(&error));
    EXPECT_EQ(platform::ProjectCodePage(), platform::CodePage::Windows1252);
}

TEST(MainFrame, MissingLanguageLibraryStopsTheStartWithAMessage)
{
    platform::ScopedTestSettings settings;
    platform::CSettings().SetLanguageName("NoSuchLibrary.dll");
    QString error;
    EXPECT_FALSE(app::StartApplication(&error));
    EXPECT_EQ(error, platform::BuiltInLibraryMissingText());
    EXPECT_TRUE(g_strLanguageDll.isEmpty());
    platform::CSettings().SetLanguageName("FBDsrc.dll");
    EXPECT_TRUE(app::StartApplication(&error));
}

} // namespace
