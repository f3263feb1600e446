#pragma once
// A real view set up the same way for every panel-mode test: the panel drawn at one size on a
// screen wide enough to hold it, so key polygons and pages fall at the same places in every test,
// and a manual clock, so the panel's timers move only when a test moves them.
#include "view/ViewFixture.h"

#include <QAction>
#include <QScrollBar>
#include <gtest/gtest.h>

#include <initializer_list>

class PanelViewFixture : public ViewFixture
{
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        m_view->UseManualClock();
        m_view->m_panel.m_sizePanel = QSize(1020, 612);
        m_view->m_nScreenWidth = 1024;
        m_doc.m_nModelFlags = 0;
    }
    // Keys straight into the panel's key handler, past the painted key polygons.
    void Keys(std::initializer_list<int> keys)
    {
        for (const int key : keys)
            m_view->m_panel.RunKey(key, 0, {});
    }
    // A click on the middle of a painted key, as a user's: the select key acts on its press.
    void ClickKey(int key)
    {
        const QPolygon &p = m_view->m_panel.m_layout.keyPolygons[static_cast<std::size_t>(key)];
        int x = 0;
        int y = 0;
        for (const QPoint &q : p) {
            x += q.x();
            y += q.y();
        }
        const int n = static_cast<int>(p.size());
        ASSERT_GT(n, 0);
        Click({x / n - m_view->horizontalScrollBar()->value(), y / n - m_view->verticalScrollBar()->value()});
    }
    void ClickKeys(std::initializer_list<int> keys)
    {
        for (const int key : keys)
            ClickKey(key);
    }
};

// The same view under a real main frame: its commands run through the frame's actions, as a user
// chooses them from the menus.
class FramedPanelViewFixture : public PanelViewFixture
{
protected:
    void SetUp() override
    {
        PanelViewFixture::SetUp();
        m_frame = std::make_unique<CMainFrame>();
        ASSERT_TRUE(m_frame->LoadFrame(IDR_PROJECTTYPE));
        SetMainWnd(m_frame.get());
        m_view->OnActivateView(true, m_view.get(), nullptr);
    }
    void TearDown() override
    {
        m_view.reset();
        SetMainWnd(nullptr);
        m_frame.reset();
    }
    // The frame's action of a command, refused when the frame has it greyed.
    void Trigger(int id)
    {
        m_frame->Commands().UpdateAll();
        QAction &action = m_frame->Commands().Action(id);
        ASSERT_TRUE(action.isEnabled()) << "command " << id << " is greyed";
        action.trigger();
    }

    std::unique_ptr<CMainFrame> m_frame;
};
