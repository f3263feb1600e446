// In a real view: clicks on the painted panel's keys reach the menus, and the pages edit the
// view's and document's own settings and blocks.
#include "PanelViewFixture.h"

#include "app/MessageDlg.h"
#include "model/Blocks.h"
#include "support/EditProject.h"

#include <QScrollBar>
#include <gtest/gtest.h>

#include <map>

namespace {

class PanelMenuView : public PanelViewFixture
{
protected:
    void EnterPanel()
    {
        m_view->OnCommand(ID_VIEW_PANEL);
        ASSERT_TRUE(m_view->m_bPanelMode);
    }
    void Key(int key) { ClickKey(key); }
    void Keys(std::initializer_list<int> keys) { ClickKeys(keys); }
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
    EXPECT_EQ(m_view->m_panel.m_bParamEdited, 1);
}

// I01 into timer B01 at (400, 300), the timer into Q01: a diagram the panel accepts, with its
// first undo step taken as the editor would have.
class PanelLeaveView : public PanelMenuView
{
protected:
    void SetUp() override
    {
        PanelMenuView::SetUp();
        AddTestBlock(*m_view, ITEM_INPUT, "I01", 100, 300);
        AddTestBlock(*m_view, ITEM_TIMER, "B01", 400, 300, 1);
        AddTestBlock(*m_view, ITEM_OUTPUT, "Q01", 700, 300);
        Wire(PinOf("I01", "0", 1), PinOf("B01", "1", 0));
        Wire(PinOf("B01", "0", 1), PinOf("Q01", "1", 0));
        Timer().m_fPreset1 = 1.0f;
        m_view->PushUndoState();
    }
    CTimer &Timer() { return static_cast<CTimer &>(*m_view->m_items.GetAt(m_view->m_items.FindByName("B01"))); }
    std::map<std::string, CPoint> Places() const
    {
        std::map<std::string, CPoint> places;
        for (const auto &pItem : m_view->m_items)
            places[pItem->m_strName] = {pItem->m_nX, pItem->m_nY};
        return places;
    }
    // Leaves the panel with the layout question answered by the step; the string ids of the
    // boxes shown.
    std::vector<int> Leave(const platform::DialogStep &answer)
    {
        std::vector<int> asked;
        platform::ScopedDialogScript script;
        script.Then([&](QDialog &box) {
            asked.push_back(static_cast<CMessageBoxWindow &>(box).StringId());
            answer(box);
        });
        m_view->OnCommand(ID_VIEW_DIAGRAM);
        EXPECT_FALSE(m_view->m_bPanelMode);
        return asked;
    }
};

TEST_F(PanelLeaveView, AParameterEditKeepsTheLayoutAndIsOneUndoStep)
{
    const auto before = Places();
    EnterPanel();
    // The timer's parameter page: its preset's tens digit up.
    for (const int key : {Back, Minus, Ok, Minus, Select, Plus, Ok})
        m_view->m_panel.RunKey(key, 0, {});
    ASSERT_FLOAT_EQ(Timer().m_fPreset1, 11.0f);
    EXPECT_TRUE(Leave([](QDialog &box) { box.reject(); }).empty()) << "nothing to lay out, nothing to ask";
    EXPECT_EQ(Places(), before);
    m_view->OnEditUndo();
    EXPECT_FLOAT_EQ(Timer().m_fPreset1, 1.0f) << "the edit is one undo step";
    EXPECT_EQ(Places(), before);
}

TEST_F(PanelLeaveView, BlocksBuiltFromTheKeysAreLaidOutOnlyWhenTheUserAgrees)
{
    for (const bool agree : {false, true}) {
        SCOPED_TRACE(agree ? "OK" : "Cancel");
        EnterPanel();
        // Programming from the keys: a new gate on Q01's input.
        for (const int key : {Back, Ok, Left, Select, Plus, Ok})
            m_view->m_panel.RunKey(key, 0, {});
        ASSERT_EQ(m_view->m_panel.m_bPanelEdited, 1);
        const auto before = Places();
        const std::vector<int> asked =
            Leave([agree](QDialog &box) { agree ? box.accept() : box.reject(); });
        EXPECT_EQ(asked, std::vector<int>{IDS_PANEL_LAYOUT});
        if (agree)
            EXPECT_NE(Places(), before);
        else
            EXPECT_EQ(Places(), before);
    }
}

} // namespace
