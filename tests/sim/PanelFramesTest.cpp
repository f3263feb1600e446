// The simulation panels of a project in the started application: they hide while another
// project window is active and come back with their own.
#include "app/AppGlobals.h"
#include "app/ChildFrame.h"
#include "app/DocTemplate.h"
#include "app/ModelSelectDlg.h"
#include "app/QuillPCApp.h"
#include "app/QuillPCDoc.h"
#include "platform/DialogRunner.h"
#include "platform/Settings.h"
#include "res/resource.h"
#include "sim/SimPanels.h"
#include "view/QuillPCView.h"

#include <QComboBox>
#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>

namespace {

class PanelFrames : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The hand-over file lives in a folder named after the program: a name of this process's
        // own keeps other test runs from sharing it.
        m_strApplicationName = QCoreApplication::applicationName();
        QCoreApplication::setApplicationName(
            QStringLiteral("%1-panels-%2").arg(m_strApplicationName).arg(QCoreApplication::applicationPid()));
        m_settings = std::make_unique<platform::ScopedTestSettings>();
        m_script = std::make_unique<platform::ScopedDialogScript>();
        m_app = std::make_unique<CQuillPCApp>();
        ASSERT_TRUE(m_app->InitInstance({}, false));
    }
    void TearDown() override
    {
        m_app.reset();
        m_script.reset();
        m_settings.reset();
        QCoreApplication::setApplicationName(m_strApplicationName);
    }

    CQuillPCDoc *NewProject(int nPos)
    {
        // One script at a time: the old one ends before the new one starts.
        m_script.reset();
        m_script = std::make_unique<platform::ScopedDialogScript>();
        m_script->Then([nPos](QDialog &d) { static_cast<CModelSelectDlg &>(d).ModelCombo()->setCurrentIndex(nPos); })
            .Accept();
        m_app->OnFileNewModel();
        const auto docs = g_pDocTemplate->GetDocuments();
        return docs.empty() ? nullptr : docs.back();
    }

    std::unique_ptr<platform::ScopedTestSettings> m_settings;
    std::unique_ptr<platform::ScopedDialogScript> m_script;
    std::unique_ptr<CQuillPCApp> m_app;
    QString m_strApplicationName;
};

TEST_F(PanelFrames, PanelsHideWhileAnotherProjectIsActive)
{
    CQuillPCDoc *first = NewProject(1);
    ASSERT_TRUE(first);
    CQuillPCView *view = first->GetFirstView();
    ASSERT_TRUE(view);
    first->GetFrame()->ActivateFrame();
    view->OnSimulation();
    ASSERT_TRUE(view->m_pIOSimDlg);
    EXPECT_TRUE(view->m_pIOSimDlg->isVisible());
    const bool bAnalog = view->m_pAnalogInputDlg != nullptr;

    CQuillPCDoc *second = NewProject(1);
    ASSERT_TRUE(second);
    ASSERT_NE(second, first);
    second->GetFrame()->ActivateFrame();
    EXPECT_FALSE(view->m_pIOSimDlg->isVisible());
    EXPECT_EQ(view->m_bIOSimDlgHidden, 1);
    if (bAnalog) {
        EXPECT_FALSE(view->m_pAnalogInputDlg->isVisible());
    }

    first->GetFrame()->ActivateFrame();
    EXPECT_TRUE(view->m_pIOSimDlg->isVisible());
    if (bAnalog) {
        EXPECT_TRUE(view->m_pAnalogInputDlg->isVisible());
    }

    // Minimising the project window hides its panels too.
    first->GetFrame()->OnSysCommand(CChildFrame::SysCommand::Minimize);
    EXPECT_FALSE(view->m_pIOSimDlg->isVisible());
    first->GetFrame()->OnSysCommand(CChildFrame::SysCommand::Restore);
    EXPECT_TRUE(view->m_pIOSimDlg->isVisible());
    view->OnSimulation();
    EXPECT_FALSE(view->m_pIOSimDlg);
}

} // namespace
