// In a real view: clicks on the painted panel's keys reach the menus, and the pages edit the
// view's and document's own settings and blocks.
#include "view/ViewFixture.h"

#include "model/Blocks.h"
#include "support/EditProject.h"

#include <QScrollBar>
#include <gtest/gtest.h>

namespace {

class PanelMenuView : public ViewFixture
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
    void EnterPanel()
    {
        m_view->OnCommand(ID_VIEW_PANEL);
        ASSERT_TRUE(m_view->m_bPanelMode);
    }
    void Key(int key)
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
    void Keys(std::initializer_list<int> keys)
    {
        for (const int key : keys)
            Key(key);
    }
};

enum : int { Select = 1, Back = 2, Ok = 3, Plus = 4, Minus = 5, Left = 6, Right = 7 };

TEST_F(PanelMenuView, TheLanguageAndPasswordPagesEditTheProject)
{
    // I01 and I02 into an AND, the AND into Q01: a diagram the panel accepts.
    AddTestBlock(*m_view, ITEM_INPUT, "I01", 100, 100);
    AddTestBlock(*m_view, ITEM_INPUT, "I02", 100, 220);
    AddTestBlock(*m_view, ITEM_AND, "B01", 300, 160);
    AddTestBlock(*m_view, ITEM_OUTPUT, "Q01", 500, 160);
    Wire(PinOf("I01", "0", 1), PinOf("B01", "1", 0));
    Wire(PinOf("I02", "0", 1), PinOf("B01", "2", 0));
    Wire(PinOf("B01", "0", 1), PinOf("Q01", "1", 0));
    EnterPanel();
    Key(Back);
    ASSERT_EQ(m_view->m_panel.m_nLcdScreen, 2);
    for (int k = 0; k < 10; ++k)
        Key(Minus);
    Keys({Ok, Minus, Ok});
    EXPECT_EQ(m_view->m_nLcdLanguage, 2);
    EXPECT_TRUE(m_doc.IsModified());
    Keys({Back, Plus, Ok, Select, Plus, Ok});
    EXPECT_EQ(m_view->m_panel.m_nLcdMenuPage, 10);
    EXPECT_EQ(m_view->m_nPassword, 1);
}

TEST_F(PanelMenuView, ATimerPresetEditedOnThePanelReachesTheDiagramAndMarksTheProject)
{
    AddTestBlock(*m_view, ITEM_TIMER, "B01", 300, 160);
    auto &timer = static_cast<CTimer &>(*m_view->m_items.GetAt(m_view->m_items.FindByName("B01")));
    timer.m_fPreset1 = 1.0f;
    // The view's own panel state and host, driven by its key handlers.
    for (const int key : {Back, Minus, Ok})
        m_view->m_panel.RunKey(key, 0, {});
    ASSERT_EQ(m_view->m_panel.m_nLcdMenuPage, 2);
    for (const int key : {Minus, Select, Plus, Ok})
        m_view->m_panel.RunKey(key, 0, {});
    EXPECT_FLOAT_EQ(timer.m_fPreset1, 11.0f);
    EXPECT_TRUE(m_doc.IsModified());
    EXPECT_EQ(m_view->m_panel.m_bPanelEdited, 1);
}

} // namespace
