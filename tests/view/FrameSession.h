#pragma once
// The whole program as a user starts it: the application, its main frame on the offscreen
// platform, and one new project whose window is active; commands go through the frame's actions
// and clicks to the project view's viewport.
#include "app/AppGlobals.h"
#include "app/DocTemplate.h"
#include "app/MainFrame.h"
#include "app/ModelSelectDlg.h"
#include "app/QuillPCApp.h"
#include "app/QuillPCDoc.h"
#include "platform/DialogRunner.h"
#include "platform/Settings.h"
#include "support/ViewClicks.h"
#include "view/QuillPCView.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <gtest/gtest.h>

// The program started with one new project of the catalogue's first model, its window active.
class FrameSession : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_app.InitInstance({}, false));
        m_frame = m_app.MainFrame();
        ASSERT_NE(m_frame, nullptr);
        m_frame->resize(1400, 1000);
        m_frame->show();
        platform::ScopedDialogScript script;
        script.Then([](QDialog &d) { static_cast<CModelSelectDlg &>(d).ModelCombo()->setCurrentIndex(0); })
            .Accept();
        m_app.OnFileNewModel();
        QApplication::processEvents();
        m_view = g_pDocTemplate->ActiveView();
        ASSERT_NE(m_view, nullptr);
        ASSERT_EQ(CQuillPCView::ActiveDiagramView(), m_view);
        m_doc = m_view->GetDocument();
        ASSERT_NE(m_doc, nullptr);
    }

    bool Enabled(int nId)
    {
        m_frame->Commands().UpdateAll();
        return m_frame->Commands().Action(nId).isEnabled();
    }

    // A click of the left button at a page point of the project's diagram, as a user's.
    void ClickPage(int px, int py) { ::ClickPage(*m_view, px, py); }

    // Start-up moves into the install directory; the tests after these expect to stay put.
    struct RestoreDirectory
    {
        QString path = QDir::currentPath();
        ~RestoreDirectory() { QDir::setCurrent(path); }
    } m_restore;
    platform::ScopedTestSettings m_settings;
    CQuillPCApp m_app;
    CMainFrame *m_frame = nullptr;
    CQuillPCView *m_view = nullptr;
    CQuillPCDoc *m_doc = nullptr;
};
