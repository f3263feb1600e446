#pragma once
// A real view set up the same way for every panel-mode test: the panel drawn at one size on a
// screen wide enough to hold it, so key polygons and pages fall at the same places in every test,
// and a manual clock, so the panel's timers move only when a test moves them.
#include "view/ViewFixture.h"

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
};
