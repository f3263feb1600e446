// Undo and redo over the six snapshot histories of the view.
#include "view/QuillPCView.h"

#include "ViewFixture.h"
#include "support/EditProject.h"
#include "model/Blocks.h"
#include "res/resource.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Every history must hold the same number of snapshots and agree on both indices.
void ExpectHistoriesInStep(const CQuillPCView &view, int nLast, int nCurrent)
{
    // A generic lambda serves here because the histories hold different types: lists of texts,
    // wires, blocks and pins, but a plain number for the pages. The trace names the history that
    // fell out of step, which the bare indices in a failure message would not show.
    const auto check = [&](const auto &history, const char *name) {
        SCOPED_TRACE(name);
        EXPECT_EQ(history.m_nLast, nLast);
        EXPECT_EQ(history.m_nCurrent, nCurrent);
        // m_nLast is an index, not a count: with nLast at 2 there must be three snapshots, 0 to 2.
        // This catches a redo tail that was left in the list although the indices had moved.
        EXPECT_EQ(static_cast<int>(history.m_snapshots.size()), nLast + 1);
    };
    check(view.m_undoTexts, "texts");
    check(view.m_undoWires, "wires");
    check(view.m_undoItems, "items");
    check(view.m_undoPins, "pins");
    check(view.m_undoPages, "pages");
    check(view.m_undoGlyphs, "user glyphs");
}

// Puts a block and its one pin straight into the live lists. No undo step is taken here, so the
// caller decides when to push and can gather several changes into one snapshot.
void AddInput(CQuillPCView &view, const std::string &name, int x, int y)
{
    auto pItem = std::make_unique<CInput>();
    pItem->m_strName = name;
    pItem->m_nX = x;
    pItem->m_nY = y;
    // The list takes ownership and pItem is empty from here on, so the pin below takes its owner
    // from the name parameter and not from the block.
    view.m_items.Add(std::move(pItem));
    CPinInfo pin;
    // The highest id is read before the pin is added, which keeps ids distinct when a test adds
    // several inputs.
    pin.m_nId = view.m_pins.GetMaxId() + 1;
    pin.m_nDirection = 1;
    pin.m_strOwner = name;
    pin.m_strPin = "0";
    view.m_pins.Add(pin);
}

} // namespace

TEST(UndoHistory, NewViewHasOnlyTheBaseSnapshot)
{
    CQuillPCView view;
    ExpectHistoriesInStep(view, 0, 0);
    EXPECT_FALSE(view.CanUndo());
    EXPECT_FALSE(view.CanRedo());
}

// Flags are set on the live block, text box and wire before the push, because the three are
// treated differently: the block's selection is dropped, the text box's is kept, and the wire's
// highlight is cleared.
TEST(UndoHistory, PushAppendsACopyOfEveryCollection)
{
    CQuillPCView view;
    AddInput(view, "I01", 100, 200);
    CTextBox box;
    box.m_strText = "note";
    box.m_bSelected = 1;
    view.m_texts.Add(box);
    CWire wire;
    wire.m_strFrom = "I01";
    wire.m_bHighlight = 1;
    view.m_wires.Add(wire);
    view.m_nPages = 3;
    view.m_items[0]->m_bSelected = 1;

    view.PushUndoState();

    ExpectHistoriesInStep(view, 1, 1);
    EXPECT_TRUE(view.CanUndo());
    const CItemList &items = view.m_undoItems.m_snapshots.back();
    ASSERT_EQ(items.GetCount(), 1);
    EXPECT_NE(items[0], view.m_items[0]) << "the snapshot holds clones, not the live blocks";
    EXPECT_EQ(items[0]->m_strName, "I01");
    EXPECT_EQ(items[0]->m_nX, 100);
    EXPECT_EQ(items[0]->m_bSelected, 0) << "clones start unselected";
    EXPECT_EQ(view.m_undoPins.m_snapshots.back().GetCount(), 1);
    ASSERT_EQ(view.m_undoTexts.m_snapshots.back().GetCount(), 1);
    EXPECT_EQ(view.m_undoTexts.m_snapshots.back()[0].m_bSelected, 1) << "text boxes are copied whole";
    EXPECT_EQ(view.m_undoWires.m_snapshots.back()[0].m_bHighlight, 0) << "run-time colours are not kept";
    EXPECT_EQ(view.m_undoPages.m_snapshots.back(), 3);

    // The live diagram is left as it was.
    EXPECT_EQ(view.m_items[0]->m_bSelected, 1);
    EXPECT_EQ(view.m_wires[0].m_bHighlight, 1);
}

TEST(UndoHistory, PushDropsTheRedoTail)
{
    CQuillPCView view;
    AddInput(view, "I01", 0, 0);
    view.PushUndoState(); // base, A
    // Only the indices are moved by hand below, so this tests the push without relying on
    // OnEditUndo. The live diagram still holds both inputs, which is why the step pushed
    // afterwards has two blocks.
    AddInput(view, "I02", 0, 100);
    view.PushUndoState(); // base, A, A+B
    for (auto *history : {&view.m_undoTexts.m_nCurrent, &view.m_undoWires.m_nCurrent,
                          &view.m_undoItems.m_nCurrent, &view.m_undoPins.m_nCurrent,
                          &view.m_undoPages.m_nCurrent, &view.m_undoGlyphs.m_nCurrent})
        *history = 1; // as after one undo
    EXPECT_TRUE(view.CanRedo());

    view.PushUndoState(); // base, A, newest

    // A tail that was kept would give a last index of 3. The block counts below could not show
    // that alone, as the dropped snapshot also held two blocks.
    ExpectHistoriesInStep(view, 2, 2);
    EXPECT_FALSE(view.CanRedo());
    EXPECT_EQ(view.m_undoItems.m_snapshots[1].GetCount(), 1);
    EXPECT_EQ(view.m_undoItems.m_snapshots[2].GetCount(), 2);
}

TEST(UndoHistory, ResetKeepsOnlyTheLiveDiagram)
{
    CQuillPCView view;
    AddInput(view, "I01", 0, 0);
    view.PushUndoState();
    AddInput(view, "I02", 0, 100);
    view.PushUndoState();
    // Changed after the last push, so no earlier snapshot holds a page count of 2. Finding it in
    // the base afterwards shows that the reset copies the live diagram and does not merely keep
    // the newest snapshot.
    view.m_nPages = 2;

    view.ResetUndoHistory();

    ExpectHistoriesInStep(view, 0, 0);
    EXPECT_FALSE(view.CanUndo());
    EXPECT_FALSE(view.CanRedo());
    EXPECT_EQ(view.m_undoItems.m_snapshots[0].GetCount(), 2);
    EXPECT_EQ(view.m_undoPins.m_snapshots[0].GetCount(), 2);
    EXPECT_EQ(view.m_undoPages.m_snapshots[0], 2);
}

// Run-time state of wires and pins never enters a snapshot, whichever call takes it.
TEST(UndoHistory, SnapshotsHoldWiresAndPinsAtRest)
{
    CQuillPCView view;
    AddInput(view, "I01", 100, 200);
    view.m_pins[0].m_nLevel = 1;
    view.m_pins[0].m_nPrevLevel = 1;
    CWire wire;
    wire.m_bHighlight = 1;
    wire.m_bSimulation = 1;
    wire.m_bOnline = 1;
    view.m_wires.Add(wire);
    // The reset takes snapshot 0 and the push takes snapshot 1, so the loop below checks both ways
    // a snapshot comes about.
    view.ResetUndoHistory();
    view.PushUndoState();
    view.ClearNewestWireHighlights();

    for (int step = 0; step <= 1; ++step) {
        SCOPED_TRACE(step);
        const CWire &held = view.m_undoWires.m_snapshots[static_cast<std::size_t>(step)][0];
        EXPECT_EQ(held.m_bHighlight, 0);
        EXPECT_EQ(held.m_bSimulation, 0);
        EXPECT_EQ(held.m_bOnline, 0);
        const CPinInfo &pin = view.m_undoPins.m_snapshots[static_cast<std::size_t>(step)][0];
        EXPECT_EQ(pin.m_nLevel, 0);
        EXPECT_EQ(pin.m_nPrevLevel, 0);
    }
    EXPECT_EQ(view.m_wires[0].m_bHighlight, 1) << "the live wire keeps its highlight";
    EXPECT_EQ(view.m_pins[0].m_nLevel, 1);
}

// One row of the table: the three mode flags to set and whether undo and redo must then be
// offered. The name becomes part of the test's name, so it must be unique and made of letters,
// digits and underscores.
struct UndoEnablingCase
{
    const char *name;
    int bPanel, bSimulate, bOnline;
    bool bUndo, bRedo;
};

class UndoEnabling : public ::testing::TestWithParam<UndoEnablingCase>
{
};

TEST_P(UndoEnabling, FollowsTheModes)
{
    const UndoEnablingCase &c = GetParam();
    CQuillPCView view;
    // Two pushes on top of the base give indices 0 to 2. With the current one set to 1 there is a
    // step on either side, so a refusal can only come from the mode.
    view.PushUndoState();
    view.PushUndoState();
    for (auto *current : {&view.m_undoTexts.m_nCurrent, &view.m_undoWires.m_nCurrent,
                          &view.m_undoItems.m_nCurrent, &view.m_undoPins.m_nCurrent,
                          &view.m_undoPages.m_nCurrent, &view.m_undoGlyphs.m_nCurrent})
        *current = 1; // both directions possible
    view.m_bPanelMode = c.bPanel;
    view.m_bSimulate = c.bSimulate;
    view.m_bOnline = c.bOnline;
    EXPECT_EQ(view.OnUpdateEditUndo(), c.bUndo);
    EXPECT_EQ(view.OnUpdateEditRedo(), c.bRedo);
}

INSTANTIATE_TEST_SUITE_P(Modes, UndoEnabling,
                         ::testing::Values(UndoEnablingCase{"editing", 0, 0, 0, true, true},
                                           UndoEnablingCase{"panel", 1, 0, 0, false, false},
                                           UndoEnablingCase{"simulation", 0, 1, 0, false, false},
                                           UndoEnablingCase{"online", 0, 0, 1, false, false}),
                         [](const auto &info) { return std::string(info.param.name); });

// ----- undo and redo of real edits -----

namespace {

std::vector<std::string> ItemNames(const CQuillPCView &view)
{
    std::vector<std::string> names;
    for (const auto &pItem : view.m_items)
        names.push_back(pItem->m_strName);
    return names;
}

// The editor's placement: a block with its pins, one snapshot, the project marked modified.
void Place(EditProject &project, int nType, const std::string &name, int y)
{
    // The push comes after the block is in place, so a snapshot holds the diagram as its edit left
    // it, and the base at index 0 holds the one before the first edit.
    AddTestBlock(*project.view, nType, name, 100, y);
    project.view->PushUndoState();
    project.doc->SetModifiedFlag(true);
}

} // namespace

// The snapshots run: 0 empty, 1 with I01, 2 with Q01 added, 3 with the wire, note and page count,
// 4 with Q02. One undo goes from 4 back to 3, the state that pinsWired records.
TEST(UndoRedo, UndoOfAPlacementRestoresTheDiagramAndFreesTheName)
{
    EditProject p = MakeEditProject(MakeTestModel(4, 4));
    CQuillPCView &v = *p.view;
    Place(p, ITEM_INPUT, "I01", 100);
    Place(p, ITEM_OUTPUT, "Q01", 300);
    AddTestWire(v, "I01", "0", "Q01", "1");
    CTextBox box;
    box.m_strText = "a note";
    v.m_texts.Add(box);
    v.m_nPages = 2;
    v.PushUndoState();
    const CPinList pinsWired = v.m_pins;

    Place(p, ITEM_OUTPUT, "Q02", 500);
    // Cleared, and a selection and hover item set, so that the checks at the end can only pass if
    // the undo itself changes all three.
    p.doc->SetModifiedFlag(false);
    v.SelectItem(0);
    v.m_nHoverItem = 1;

    v.OnEditUndo();

    EXPECT_EQ(ItemNames(v), (std::vector<std::string>{"I01", "Q01"}));
    ASSERT_EQ(v.m_pins.GetCount(), pinsWired.GetCount());
    for (int i = 0; i < v.m_pins.GetCount(); ++i) {
        EXPECT_EQ(v.m_pins[i].m_nId, pinsWired[i].m_nId);
        EXPECT_EQ(v.m_pins[i].m_strPeer, pinsWired[i].m_strPeer);
        EXPECT_EQ(v.m_pins[i].m_nLinkCount, pinsWired[i].m_nLinkCount);
    }
    ASSERT_EQ(v.m_wires.GetCount(), 1);
    EXPECT_EQ(v.m_wires[0].m_strTo, "Q01");
    ASSERT_EQ(v.m_texts.GetCount(), 1);
    EXPECT_EQ(v.m_texts[0].m_strText, "a note");
    EXPECT_EQ(v.m_nPages, 2);
    // Q02's name is free again; I01 and Q01 stay used.
    const COperandTable &table = *p.doc->m_pOperandTable;
    // Four outputs less Q01 leaves three free. The used marks count from zero, so Q02 is entry 1.
    EXPECT_EQ(table.Group(KIND_Q).m_nFree, 3);
    EXPECT_EQ(table.Group(KIND_Q).m_used[1], 0);
    EXPECT_EQ(table.Group(KIND_I).m_nFree, 3);
    // Nothing selected, no hover caption, the project is modified.
    EXPECT_FALSE(v.m_bHasSelection);
    EXPECT_EQ(v.m_nSelItems, 0);
    EXPECT_EQ(v.m_items[0]->m_bSelected, 0);
    EXPECT_EQ(v.m_nHoverItem, -1);
    EXPECT_TRUE(p.doc->IsModified());
    EXPECT_NE(v.m_items[0], v.m_undoItems.m_snapshots[3][0]) << "the snapshot keeps its own blocks";
}

TEST(UndoRedo, APushAfterUndoDropsTheRedoTail)
{
    EditProject p = MakeEditProject(MakeTestModel(4, 4));
    CQuillPCView &v = *p.view;
    Place(p, ITEM_INPUT, "I01", 100);
    Place(p, ITEM_INPUT, "I02", 200);
    v.OnEditUndo();
    EXPECT_TRUE(v.CanRedo());
    Place(p, ITEM_OUTPUT, "Q01", 300);

    EXPECT_FALSE(v.CanRedo());
    ExpectHistoriesInStep(v, 2, 2);
    EXPECT_EQ(v.m_undoItems.m_snapshots[0].GetCount(), 0);
    EXPECT_EQ(v.m_undoItems.m_snapshots[1].GetCount(), 1);
    EXPECT_EQ(v.m_undoItems.m_snapshots[2].GetCount(), 2);
    // The count of two would also fit the dropped I01 and I02 step; the name tells the new branch
    // from the old one.
    EXPECT_EQ(v.m_undoItems.m_snapshots[2][1]->m_strName, "Q01");
}

TEST(UndoRedo, UndoTwiceThenRedoTwiceReturnsToTheNewestState)
{
    EditProject p = MakeEditProject(MakeTestModel(4, 4));
    CQuillPCView &v = *p.view;
    Place(p, ITEM_INPUT, "I01", 100);
    Place(p, ITEM_TIMER, "B01", 200);
    const auto newest = ItemNames(v);
    const int pins = v.m_pins.GetCount();

    v.OnEditUndo();
    v.OnEditUndo();
    EXPECT_TRUE(v.m_items.IsEmpty());
    EXPECT_TRUE(v.m_pins.IsEmpty());
    EXPECT_FALSE(v.CanUndo());
    v.OnEditUndo(); // not offered: changes nothing
    // Undo moves the current index and leaves the last one at 2, so the redo steps are still there
    // after the refused call.
    ExpectHistoriesInStep(v, 2, 0);

    v.OnEditRedo();
    v.OnEditRedo();
    EXPECT_EQ(ItemNames(v), newest);
    EXPECT_EQ(v.m_pins.GetCount(), pins);
    EXPECT_FALSE(v.CanRedo());
    v.OnEditRedo();
    ExpectHistoriesInStep(v, 2, 2);
}

// The two steps differ in nothing but the page count, 3 and then 1, so a step has to carry that
// number even when no element changed.
TEST(UndoRedo, UndoRestoresTheSnapshotsPageCount)
{
    EditProject p = MakeEditProject(MakeTestModel(4, 4));
    CQuillPCView &v = *p.view;
    v.m_nPages = 3;
    Place(p, ITEM_INPUT, "I01", 1500);
    v.m_nPages = 1;
    v.PushUndoState();
    v.OnEditUndo();
    EXPECT_EQ(v.m_nPages, 3);
    v.OnEditRedo();
    EXPECT_EQ(v.m_nPages, 1);
}

namespace {

// Everything a snapshot restores, selection flags aside, as one comparable text.
std::string Fingerprint(const CQuillPCView &v)
{
    std::ostringstream out;
    out << "pages " << v.m_nPages << "\n";
    for (const auto &pItem : v.m_items)
        out << "item " << pItem->m_nType << ' ' << pItem->m_strName << ' ' << pItem->m_nX << ',' << pItem->m_nY
            << ' ' << pItem->m_strComment << "\n";
    for (const CPinInfo &pin : v.m_pins)
        out << "pin " << pin.m_nId << ' ' << pin.m_strOwner << ':' << pin.m_strPin << '/' << pin.m_nDirection << ' '
            << pin.m_nX << ',' << pin.m_nY << " peer " << pin.m_strPeer << ' ' << pin.m_nPeerPin << " links "
            << pin.m_nLinkCount << "\n";
    for (const CWire &wire : v.m_wires) {
        out << "wire " << wire.m_strFrom << '#' << wire.m_nFromPin << " -> " << wire.m_strTo << '#' << wire.m_nToPin;
        for (const CPoint &p : wire.m_points)
            out << ' ' << p.x << ',' << p.y;
        out << "\n";
    }
    for (const CTextBox &box : v.m_texts)
        out << "text " << box.m_strText << ' ' << box.m_nX << ',' << box.m_nY << "\n";
    return out.str();
}

} // namespace

using UndoThroughTheEditor = ViewFixture;

// states[i] must match snapshot i, so step() is called once after each edit that makes one undo
// step. Six edits after the starting state make the newest index 6.
TEST_F(UndoThroughTheEditor, UndoAndRedoWalkBackAndForthThroughEveryEdit)
{
    std::vector<std::string> states{Fingerprint(*m_view)};
    const auto step = [&] { states.push_back(Fingerprint(*m_view)); };

    Place(2, 100, 100);  // I01
    step();
    Place(5, 500, 100);  // Q01
    step();
    m_view->OnToolWire();
    ClickPage(160, 130);
    ClickPage(500, 130);
    m_view->OnToolPointer();
    ASSERT_EQ(m_view->m_wires.GetCount(), 1);
    step();
    DragPage(530, 130, 560, 230); // Q01 down and right, its wire end with it
    step();
    ASSERT_GE(m_view->m_wires[0].m_points.size(), 2u);
    m_view->OnToolSplit();
    // The x is read from the wire because its route is the editor's choice. The y of 200 lies
    // between the wire's two ends, near 130 at I01 and 230 at the lowered Q01.
    ClickPage(m_view->m_wires[0].m_points[0].x, 200);
    m_view->OnToolPointer();
    ASSERT_EQ(m_view->m_items.GetCount(), 4) << "a junction pair on the wire";
    step();
    ClickPage(130, 130);
    m_view->OnEditDelete(); // I01 with its wire and the junction pair
    // Of the four blocks, I01 and the two junctions go and Q01 stays.
    ASSERT_EQ(m_view->m_items.GetCount(), 1);
    step();

    const int newest = static_cast<int>(states.size()) - 1;
    // If an edit had pushed no step, or two, the comparisons below would be shifted against the
    // snapshots, so the test stops here instead.
    ASSERT_EQ(m_view->m_undoTexts.m_nCurrent, newest);
    for (int i = newest - 1; i >= 0; --i) {
        m_view->OnEditUndo();
        EXPECT_EQ(Fingerprint(*m_view), states[static_cast<std::size_t>(i)]) << "undo to step " << i;
    }
    EXPECT_FALSE(m_view->CommandStateOf(ID_EDIT_UNDO)->enabled);
    for (int i = 1; i <= newest; ++i) {
        m_view->OnEditRedo();
        EXPECT_EQ(Fingerprint(*m_view), states[static_cast<std::size_t>(i)]) << "redo to step " << i;
    }
    EXPECT_FALSE(m_view->CommandStateOf(ID_EDIT_REDO)->enabled);
    // The names in use follow the restored blocks.
    EXPECT_EQ(m_doc.m_pOperandTable->Group(KIND_I).m_used[0], 0);
    // The last redo repeats the deletion, so I01's entry is free while Q01, the block that is
    // left, still holds its own.
    EXPECT_EQ(m_doc.m_pOperandTable->Group(KIND_Q).m_used[0], 1);
}
