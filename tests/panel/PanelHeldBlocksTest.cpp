// The front panel over a diagram that is replaced while it shows one of its blocks: an undo, a redo
// or a whole new diagram leaves the panel on a page it can still draw and key, never on a block
// that is gone.
#include "PanelViewFixture.h"

#include "model/Blocks.h"
#include "support/EditProject.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace {

enum : int { Select = 1, Back = 2, Ok = 3, Plus = 4, Minus = 5, Left = 6, Right = 7 };

enum class Page { Program, Params };
enum class Replacement { Undo, Redo, NewDiagram };

struct HeldCase
{
    Page page;
    Replacement replacement;
    const char *name;
};

class PanelHeldBlocks : public PanelViewFixture, public ::testing::WithParamInterface<HeldCase>
{
protected:
    void Paint()
    {
        QImage image(Viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        CDC dc(painter);
        m_view->OnDraw(&dc);
    }
    // I01 into a timer into Q01, and a second timer into Q02: blocks both pages show.
    void BuildDiagram()
    {
        AddTestBlock(*m_view, ITEM_INPUT, "I01", 100, 100);
        AddTestBlock(*m_view, ITEM_TIMER, "B01", 300, 100, 1);
        AddTestBlock(*m_view, ITEM_TIMER, "B02", 300, 250, 2);
        AddTestBlock(*m_view, ITEM_OUTPUT, "Q01", 500, 100);
        AddTestBlock(*m_view, ITEM_OUTPUT, "Q02", 500, 250);
        AddTestWire(*m_view, "I01", "0", "B01", "1");
        AddTestWire(*m_view, "B01", "0", "Q01", "1");
        AddTestWire(*m_view, "I01", "0", "B02", "1");
        AddTestWire(*m_view, "B02", "0", "Q02", "1");
        m_view->RebuildOperandUsage();
        m_view->ResetUndoHistory();
    }
};

TEST_P(PanelHeldBlocks, AReplacedDiagramLeavesThePanelOnTheMainMenu)
{
    const HeldCase &c = GetParam();
    BuildDiagram();
    if (c.replacement == Replacement::Redo) {
        // A step to redo: the timer's preset changed, then undone.
        dynamic_cast<CTimer &>(*m_view->m_items[m_view->m_items.FindByName("B01")]).m_fPreset1 = 4.0f;
        m_view->PushUndoState();
        m_view->OnEditUndo();
    } else if (c.replacement == Replacement::Undo) {
        dynamic_cast<CTimer &>(*m_view->m_items[m_view->m_items.FindByName("B01")]).m_fPreset1 = 4.0f;
        m_view->PushUndoState();
    }
    m_view->OnCommand(ID_VIEW_PANEL);
    ASSERT_TRUE(m_view->m_bPanelMode);
    CFrontPanel &panel = m_view->m_panel;
    if (c.page == Page::Program) {
        Keys({Back, Ok}); // programming, on Q01
        ASSERT_EQ(panel.m_nLcdMenuPage, 1);
    } else {
        Keys({Back, Minus, Ok, Right}); // the parameter page, on the second timer
        ASSERT_EQ(panel.m_nLcdMenuPage, 2);
        ASSERT_EQ(panel.m_paramBlocks.size(), 2u);
    }
    ASSERT_NE(panel.m_nPanelItem, nullptr);
    Paint();

    switch (c.replacement) {
    case Replacement::Undo: m_view->OnEditUndo(); break;
    case Replacement::Redo: m_view->OnEditRedo(); break;
    case Replacement::NewDiagram: {
        CDiagram other(*m_view);
        m_view->Swap(other);
        break;
    }
    }

    // The next paint and the next key find the panel on the main menu, holding nothing.
    Paint();
    EXPECT_EQ(panel.m_nLcdScreen, 2);
    EXPECT_EQ(panel.m_nLcdMenuPage, 0);
    EXPECT_EQ(panel.m_nLcdCursor, 0);
    EXPECT_EQ(panel.m_nPanelItem, nullptr);
    EXPECT_TRUE(panel.m_paramBlocks.empty());
    Keys({Minus, Ok});
    EXPECT_EQ(panel.m_nLcdMenuPage, 2) << "the parameter page opens again on the diagram as it is";
    ASSERT_NE(panel.m_nPanelItem, nullptr);
    EXPECT_GE(m_view->m_items.IndexOf(panel.m_nPanelItem), 0);
    Keys({Right, Back});
    Paint();
}

INSTANTIATE_TEST_SUITE_P(Paths, PanelHeldBlocks,
                         ::testing::Values(HeldCase{Page::Program, Replacement::Undo, "ProgramUndo"},
                                           HeldCase{Page::Params, Replacement::Undo, "ParamsUndo"},
                                           HeldCase{Page::Program, Replacement::Redo, "ProgramRedo"},
                                           HeldCase{Page::Params, Replacement::Redo, "ParamsRedo"},
                                           HeldCase{Page::Program, Replacement::NewDiagram, "ProgramNewDiagram"},
                                           HeldCase{Page::Params, Replacement::NewDiagram, "ParamsNewDiagram"}),
                         [](const ::testing::TestParamInfo<HeldCase> &info) { return std::string(info.param.name); });

// The parameter page stays where it is while the diagram under it is only edited.
TEST_F(PanelHeldBlocks, AnEditedDiagramKeepsThePage)
{
    BuildDiagram();
    m_view->OnCommand(ID_VIEW_PANEL);
    CFrontPanel &panel = m_view->m_panel;
    Keys({Back, Minus, Ok, Right});
    const CItemBase *pShown = panel.m_nPanelItem;
    ASSERT_NE(pShown, nullptr);
    AddTestBlock(*m_view, ITEM_INPUT, "I02", 100, 300);
    Paint();
    Keys({Right});
    EXPECT_EQ(panel.m_nLcdMenuPage, 2);
    EXPECT_NE(panel.m_nPanelItem, nullptr);
}

} // namespace
