// Edits on the front panel run through the main frame's commands as a user chooses them: which of
// them are undo steps when the panel is left, and an edit open on an HMI screen when the run stops.
#include "PanelViewFixture.h"

#include "hmi/HmiCells.h"
#include "hmi/HmiEditDlg.h"
#include "hmi/HmiEditModel.h"
#include "model/Blocks.h"
#include "support/EditProject.h"

#include <gtest/gtest.h>

namespace {

enum : int { Select = 1, Back = 2, Ok = 3, Plus = 4, Minus = 5, Left = 6, Right = 7 };

// I01 into timer B01 (number 1, preset 1 s) into Q01, I01 into marker M03 and into HMI H01, with the
// first undo step taken as the editor would have.
class PanelFrameEdits : public FramedPanelViewFixture
{
protected:
    void SetUp() override
    {
        FramedPanelViewFixture::SetUp();
        AddTestBlock(*m_view, ITEM_INPUT, "I01", 100, 300);
        AddTestBlock(*m_view, ITEM_TIMER, "B01", 400, 300, 1);
        AddTestBlock(*m_view, ITEM_OUTPUT, "Q01", 700, 300);
        AddTestBlock(*m_view, ITEM_MARKER, "M03", 700, 500);
        AddTestBlock(*m_view, ITEM_HMI, "H01", 400, 500);
        ASSERT_GE(AddTestWire(*m_view, "I01", "0", "B01", "1"), 0);
        ASSERT_GE(AddTestWire(*m_view, "B01", "0", "Q01", "1"), 0);
        ASSERT_GE(AddTestWire(*m_view, "I01", "0", "M03", "1"), 0);
        ASSERT_GE(AddTestWire(*m_view, "I01", "0", "H01", "1"), 0);
        Timer().m_fPreset1 = 1.0f;
        Hmi().m_cellChar.fill(hmi::kBlankByte);
        m_view->PushUndoState();
        m_doc.SetModifiedFlag(false);
    }
    void TearDown() override
    {
        if (m_view && m_view->m_bSimulate)
            m_view->OnCommand(ID_SIMULATION);
        FramedPanelViewFixture::TearDown();
    }
    CTimer &Timer() { return static_cast<CTimer &>(Block("B01")); }
    CHMI &Hmi() { return static_cast<CHMI &>(Block("H01")); }
    CItemBase &Block(const std::string &name) { return *m_view->m_items.GetAt(m_view->m_items.FindByName(name)); }
    void PutCells(int cell, std::initializer_list<int> bytes)
    {
        for (const int b : bytes)
            Hmi().m_cellChar[static_cast<std::size_t>(cell++)] = static_cast<std::uint8_t>(b);
    }
    // The run started from the frame, with H01 switched on and shown.
    void RunWithTheScreenOn()
    {
        Trigger(ID_SIMULATION);
        ASSERT_TRUE(m_view->m_bSimulate);
        Hmi().m_nState = 1;
        m_view->m_panel.RefreshHMIScreen();
        ASSERT_EQ(m_view->m_panel.m_nHmiScreen, 1);
    }
    // Back to the diagram; a question the panel asks is answered No.
    void LeaveThePanel()
    {
        platform::ScopedDialogScript script;
        script.Reject();
        Trigger(ID_VIEW_DIAGRAM);
        ASSERT_FALSE(m_view->m_bPanelMode);
    }
    std::size_t Steps() const { return m_view->m_undoItems.m_snapshots.size(); }
};

// The state of a marker is a value of the run: switching it from an HMI field is no edit of the
// project and no undo step.
TEST_F(PanelFrameEdits, AMarkerSwitchedFromAnHmiFieldIsNoProjectEdit)
{
    PutCells(24, {'x', hmi::HMI_FIELD, 'M', '3', 'y'});
    const std::size_t steps = Steps();
    Trigger(ID_VIEW_PANEL);
    RunWithTheScreenOn();
    ClickKeys({Select, Select, Plus, Ok});
    ASSERT_EQ(Block("M03").m_nState, 1) << "the marker was switched";
    EXPECT_EQ(m_view->m_panel.m_bParamEdited, 0);
    EXPECT_FALSE(m_doc.IsModified());
    Trigger(ID_SIMULATION);
    LeaveThePanel();
    EXPECT_EQ(Steps(), steps) << "no empty undo step";
}

// A preset confirmed on the panel as it was changes nothing: leaving pushes no step.
TEST_F(PanelFrameEdits, APresetConfirmedAsItWasIsNoUndoStep)
{
    const std::size_t steps = Steps();
    Trigger(ID_VIEW_PANEL);
    Keys({Back, Minus, Ok, Minus, Select, Ok});
    ASSERT_FLOAT_EQ(Timer().m_fPreset1, 1.0f);
    LeaveThePanel();
    EXPECT_EQ(Steps(), steps);
}

// A preset edited on the panel, then a screen edited in the HMI editor opened from the frame: after
// leaving the panel each is one undo step, the editor's the later one.
TEST_F(PanelFrameEdits, AnHmiEditorOkOnThePanelIsAStepOfItsOwn)
{
    Trigger(ID_VIEW_PANEL);
    Keys({Back, Minus, Ok, Minus, Select, Plus, Ok});
    ASSERT_FLOAT_EQ(Timer().m_fPreset1, 11.0f);
    {
        platform::ScopedDialogScript script;
        script.Then([](QDialog &dialog) {
            auto &dlg = dynamic_cast<CHMIEditDlg &>(dialog);
            dlg.OnLButtonDown(dlg.Model()->CharCellRect('Q' - 0x20).center());
        });
        script.Click("1");
        Trigger(ID_HMI_EDITOR);
        EXPECT_EQ(script.Unfinished(), 0);
    }
    ASSERT_EQ(Hmi().m_cellChar[0], 'Q');
    LeaveThePanel();

    Trigger(ID_EDIT_UNDO);
    EXPECT_EQ(Hmi().m_cellChar[0], hmi::kBlankByte) << "the first undo takes the screen edit back";
    EXPECT_FLOAT_EQ(Timer().m_fPreset1, 11.0f) << "and only that";
    Trigger(ID_EDIT_UNDO);
    EXPECT_FLOAT_EQ(Timer().m_fPreset1, 1.0f) << "the second takes the panel's preset edit back";
    Trigger(ID_EDIT_REDO);
    Trigger(ID_EDIT_REDO);
    EXPECT_EQ(Hmi().m_cellChar[0], 'Q');
    EXPECT_FLOAT_EQ(Timer().m_fPreset1, 11.0f);
}

// An HMI field edit open when the run stops ends with it: the stopped panel shows the run screen,
// and a confirm there must not write the run screen's digits into the timer. (The line is the last
// one, where the run screen keeps its cursor.)
TEST_F(PanelFrameEdits, AnHmiFieldEditOpenWhenTheRunStopsEndsUnwritten)
{
    PutCells(36, {hmi::HMI_LINE_SETTING, 'T', '1', ' ', '1'});
    Trigger(ID_VIEW_PANEL);
    RunWithTheScreenOn();
    ClickKeys({Select, Select, Plus});
    ASSERT_EQ(m_view->m_panel.m_bHmiFieldEdit, 1);
    Trigger(ID_SIMULATION);
    ASSERT_FALSE(m_view->m_bSimulate);
    EXPECT_EQ(m_view->m_panel.m_bHmiFieldEdit, 0);
    ASSERT_EQ(m_view->m_panel.m_nLcdCursor / lcd::kColumns, 3);
    ClickKeys({Ok});
    EXPECT_FLOAT_EQ(Timer().m_fPreset1, 1.0f);
    EXPECT_EQ(m_view->m_panel.m_bParamEdited, 0);
    EXPECT_FALSE(m_doc.IsModified());
}

} // namespace
