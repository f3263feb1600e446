// The model dialog in every language library: whatever size the window is given, its rows fill it
// down to the buttons, and no empty band is left under them.
#include "app/AppGlobals.h"
#include "app/ModelSelectDlg.h"
#include "platform/DialogRunner.h"
#include "platform/InstallDir.h"
#include "platform/ResourceLibrary.h"

#include <QApplication>
#include <QLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>

namespace {

const char *const kLibraries[] = {"FBDsrc.dll", "FBDsrc_Simplified.dll", "FBDsrc_Traditional.dll"};

class ModelDialogLook : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_savedInstallDir = g_strInstallDir;
        m_savedLanguage = g_strLanguageDll;
        g_strInstallDir = platform::DefaultInstallDir();
    }

    void TearDown() override
    {
        EXPECT_TRUE(platform::LoadCurrentLibrary(platform::DefaultInstallDir(), "FBDsrc.dll"));
        g_strInstallDir = m_savedInstallDir;
        g_strLanguageDll = m_savedLanguage;
    }

    QString m_savedInstallDir;
    QString m_savedLanguage;
};

// The distance from the lowest shown child to the client's bottom edge.
int BandBelowRows(const QWidget &dialog)
{
    int bottom = 0;
    for (const QWidget *child : dialog.findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (child->isVisible())
            bottom = std::max(bottom, child->geometry().bottom() + 1);
    return dialog.height() - bottom;
}

TEST_F(ModelDialogLook, RowsReachTheBottomAtAnySize)
{
    for (const char *library : kLibraries) {
        ASSERT_TRUE(platform::LoadCurrentLibrary(platform::DefaultInstallDir(), library));
        g_strLanguageDll = QString::fromLatin1(library);
        int runs = 0;
        platform::ScopedDialogScript script;
        script.Then([&](QDialog &dialog) {
            ++runs;
            dialog.show();
            QApplication::processEvents();
            const int margin = dialog.layout()->contentsMargins().bottom();
            for (const QSize size : {dialog.size(), dialog.minimumSizeHint(), dialog.size() + QSize(0, 160),
                                     dialog.size() + QSize(300, 300)}) {
                dialog.resize(size);
                QApplication::processEvents();
                EXPECT_LE(BandBelowRows(dialog), margin)
                    << library << " at " << dialog.width() << " x " << dialog.height();
            }
            dialog.reject();
        });
        CModelSelectDlg dlg;
        dlg.DoModal();
        EXPECT_EQ(runs, 1) << library;
    }
}

} // namespace
