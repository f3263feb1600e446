// Undo snapshots share what a step left unchanged, and undo and redo across them still bring back
// every step exactly.
#include "support/BenchView.h"

#include "app/ProjectFile.h"
#include "model/Blocks.h"
#include "model/ItemFactory.h"
#include "platform/Archive.h"
#include "view/QuillPCView.h"
#include "view/ViewGeometry.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Opened with no history, as after opening a file: the first undo step is the test's own.
std::unique_ptr<CQuillPCView> OpenBenchView(const BenchProject &project)
{
    auto view = OpenBenchProjectView(project);
    if (view)
        view->ResetUndoHistory();
    return view;
}

// The whole diagram as a step leaves it: the blocks as their clones carry them, every field of
// every pin, wire and text box, and the page count.
struct DiagramState
{
    QByteArray blocks;
    CPinList pins;
    CWireList wires;
    CTextBoxList texts;
    int nPages = 0;

    explicit DiagramState(const CQuillPCView &view)
        : pins(view.m_pins), wires(view.m_wires), texts(view.m_texts), nPages(view.m_nPages)
    {
        CArchiveWriter ar;
        const CItemList clones = view.m_items.DeepCopy();
        projectfile::WriteBlocks(ar, clones);
        // And what a clone copies beyond the file.
        for (const auto &pItem : clones) {
            ar.WriteString(pItem->m_strExtra);
            if (const auto *p = dynamic_cast<const CTimer *>(pItem.get())) {
                for (float v : {p->m_fCurrent1, p->m_fCurrent2, p->m_fRunPreset1, p->m_fRunPreset2})
                    ar.WriteFloat(v);
                for (int v : {p->m_bRunning, p->m_bRunning2, p->m_nElapsed, p->m_nElapsed2})
                    ar.WriteInt32(v);
            } else if (const auto *p = dynamic_cast<const CCounter *>(pItem.get())) {
                ar.WriteInt32(p->m_nCurrent);
                ar.WriteInt32(p->m_nRunState);
            } else if (const auto *p = dynamic_cast<const CRTC *>(pItem.get())) {
                ar.WriteInt32(p->m_nRunState);
            } else if (const auto *p = dynamic_cast<const CAnalogCompare *>(pItem.get())) {
                ar.WriteFloat(p->m_fValue1);
                ar.WriteFloat(p->m_fValue2);
            }
        }
        blocks = ar.Data();
    }
};

void ExpectState(const CQuillPCView &view, const DiagramState &expected, int nStep)
{
    SCOPED_TRACE("step " + std::to_string(nStep));
    EXPECT_EQ(DiagramState(view).blocks, expected.blocks);
    ASSERT_EQ(view.m_pins.GetCount(), expected.pins.GetCount());
    for (int i = 0; i < expected.pins.GetCount(); ++i)
        EXPECT_TRUE(SameUndoElement(view.m_pins[i], expected.pins[i])) << "pin " << i;
    ASSERT_EQ(view.m_wires.GetCount(), expected.wires.GetCount());
    for (int i = 0; i < expected.wires.GetCount(); ++i)
        EXPECT_TRUE(SameUndoElement(view.m_wires[i], expected.wires[i])) << "wire " << i;
    ASSERT_EQ(view.m_texts.GetCount(), expected.texts.GetCount());
    for (int i = 0; i < expected.texts.GetCount(); ++i)
        EXPECT_TRUE(SameUndoElement(view.m_texts[i], expected.texts[i])) << "text box " << i;
    EXPECT_EQ(view.m_nPages, expected.nPages);
}

// A drag of one block by the mouse, as the user moves it.
void DragBlock(CQuillPCView &view, int nItem, int dx, int dy)
{
    const CItemBase *pItem = view.m_items[nItem];
    const view::Pt at = view.Mapping().PageToClient(pItem->m_nX + 30, pItem->m_nY + 30);
    view.OnDiagramLButtonDown(CQuillPCView::MK_LBUTTON, {at.x, at.y});
    view.OnDiagramMouseMove(CQuillPCView::MK_LBUTTON, {at.x + dx, at.y + dy});
    view.OnDiagramLButtonUp(0, {at.x + dx, at.y + dy});
    view.ClearSelection();
}

// Select All, then a drag of the whole selection by one of its blocks: one undo step.
void SelectAllDrag(CQuillPCView &view, int nGrip, int dx, int dy)
{
    view.OnEditSelectAll();
    const CItemBase *pItem = view.m_items[nGrip];
    const view::Pt at = view.Mapping().PageToClient(pItem->m_nX + 30, pItem->m_nY + 30);
    view.OnDiagramLButtonDown(CQuillPCView::MK_LBUTTON, {at.x, at.y});
    view.OnDiagramMouseMove(CQuillPCView::MK_LBUTTON, {at.x + dx, at.y + dy});
    view.OnDiagramLButtonUp(0, {at.x + dx, at.y + dy});
    view.ClearSelection();
}

int FirstOfType(const CQuillPCView &view, int nType)
{
    for (int i = 0; i < view.m_items.GetCount(); ++i)
        if (view.m_items[i]->m_nType == nType)
            return i;
    return -1;
}

TEST(UndoSharing, UndoAndRedoAcrossSharedSnapshotsRestoreEveryStep)
{
    const BenchProject project = BuildBenchProject();
    ASSERT_FALSE(project.bytes.isEmpty()) << "the staged model catalogue was not found";
    auto pView = OpenBenchView(project);
    ASSERT_TRUE(pView);
    CQuillPCView &view = *pView;
    const int nTimer = FirstOfType(view, ITEM_TIMER);
    const int nFunction = FirstOfType(view, ITEM_AND);
    ASSERT_GE(nTimer, 0);
    ASSERT_GE(nFunction, 0);

    // Edits of every kind, each its own step.
    const std::vector<std::function<void()>> edits = {
        [&] { DragBlock(view, nFunction, 16, 8); },
        [&] { DragBlock(view, nTimer, -12, 20); },
        [&] { view.m_items[nTimer]->SetComment("preset changed"); },
        [&] { static_cast<CTimer &>(*view.m_items[nTimer]).m_fPreset1 = 2.5f; },
        [&] { view.m_items[nFunction]->m_strExtra = "caption"; },
        [&] {
            view.m_wires[3].m_points[0].y += 20;
            view.m_wires[3].m_points[1].y += 20;
        },
        [&] {
            CTextBox box;
            box.m_nX = 300;
            box.m_nY = 300;
            box.m_strText = "added";
            view.m_texts.Add(box);
        },
        [&] {
            view.m_texts[0].m_strText = "edited";
            view.m_texts[0].m_nExtra1 = 3;
        },
        [&] {
            // A block and its pins go; its wires go with them.
            const std::string name = view.m_items[5]->m_strName;
            view.m_items.RemoveAt(5);
            for (int i = view.m_pins.GetCount() - 1; i >= 0; --i)
                if (view.m_pins[i].m_strOwner == name)
                    view.m_pins.RemoveAt(i);
            for (int w = view.m_wires.GetCount() - 1; w >= 0; --w)
                if (view.m_wires[w].m_strFrom == name || view.m_wires[w].m_strTo == name)
                    view.m_wires.RemoveAt(w);
        },
        [&] { view.m_nPages = 7; },
        [&] { DragBlock(view, nFunction, -16, -8); },
        [&] { SelectAllDrag(view, nFunction, 24, 16); },
    };

    std::vector<DiagramState> states{DiagramState(view)};
    for (const auto &edit : edits) {
        edit();
        if (view.m_undoTexts.m_nCurrent == static_cast<int>(states.size()) - 1)
            view.PushUndoState(); // the drags push their own step
        states.emplace_back(view);
        ASSERT_EQ(view.m_undoTexts.m_nCurrent, static_cast<int>(states.size()) - 1);
    }

    for (int step = static_cast<int>(states.size()) - 2; step >= 0; --step) {
        view.OnEditUndo();
        ExpectState(view, states[static_cast<std::size_t>(step)], step);
    }
    EXPECT_FALSE(view.CanUndo());
    for (std::size_t step = 1; step < states.size(); ++step) {
        view.OnEditRedo();
        ExpectState(view, states[step], static_cast<int>(step));
    }
    EXPECT_FALSE(view.CanRedo());

    // Back three steps and a new edit: the redo tail goes, and the new step shares with the one
    // it was made from.
    view.OnEditUndo();
    view.OnEditUndo();
    view.OnEditUndo();
    ExpectState(view, states[states.size() - 4], static_cast<int>(states.size()) - 4);
    DragBlock(view, nTimer, 24, 0);
    const DiagramState branched(view);
    view.OnEditUndo();
    ExpectState(view, states[states.size() - 4], static_cast<int>(states.size()) - 4);
    view.OnEditRedo();
    ExpectState(view, branched, -1);
}

TEST(UndoSharing, AOneBlockMoveSharesEverythingItLeftUnchanged)
{
    const BenchProject project = BuildBenchProject();
    ASSERT_FALSE(project.bytes.isEmpty()) << "the staged model catalogue was not found";
    auto pView = OpenBenchView(project);
    ASSERT_TRUE(pView);
    CQuillPCView &view = *pView;
    const int nFunction = FirstOfType(view, ITEM_AND);
    const std::string name = view.m_items[nFunction]->m_strName;
    DragBlock(view, nFunction, 16, 8);
    ASSERT_EQ(view.m_undoTexts.m_nCurrent, 1);

    const auto &items = view.m_undoItems.m_snapshots;
    for (int i = 0; i < items[1].GetCount(); ++i) {
        if (i == nFunction) {
            EXPECT_NE(items[1][i], items[0][i]) << "the moved block stands elsewhere";
        } else {
            EXPECT_EQ(items[1][i], items[0][i]) << "block " << i;
        }
    }
    const auto &pins = view.m_undoPins.m_snapshots;
    for (int i = 0; i < pins[1].GetCount(); ++i)
        EXPECT_EQ(&pins[1][i] == &pins[0][i], pins[1][i].m_strOwner != name) << "pin " << i;
    const auto &wires = view.m_undoWires.m_snapshots;
    int nShared = 0;
    for (int i = 0; i < wires[1].GetCount(); ++i) {
        const bool attached = wires[1][i].m_strFrom == name || wires[1][i].m_strTo == name;
        if (!attached) {
            EXPECT_EQ(&wires[1][i], &wires[0][i]) << "wire " << i;
        }
        nShared += &wires[1][i] == &wires[0][i];
    }
    EXPECT_LT(nShared, wires[1].GetCount());
    const auto &texts = view.m_undoTexts.m_snapshots;
    for (int i = 0; i < texts[1].GetCount(); ++i)
        EXPECT_EQ(&texts[1][i], &texts[0][i]);
}

// A block whose only change is a value that a clone copies but the project file does not hold
// is still a change of its own.
struct CopiedValueCase
{
    const char *name;
    int nType;
    std::function<void(CItemBase &)> change;
};

std::ostream &operator<<(std::ostream &os, const CopiedValueCase &c)
{
    return os << c.name;
}

class UndoSharingOfCopiedValues : public ::testing::TestWithParam<CopiedValueCase>
{
};

TEST_P(UndoSharingOfCopiedValues, AreUndoneAndRedone)
{
    const CopiedValueCase &c = GetParam();
    CQuillPCView view;
    auto pItem = NewBlockOfType(c.nType);
    ASSERT_TRUE(pItem);
    pItem->m_strName = "B01";
    view.m_items.Add(std::move(pItem));
    view.ResetUndoHistory();
    const DiagramState before(view);
    c.change(*view.m_items[0]);
    view.PushUndoState();
    const DiagramState after(view);
    ASSERT_NE(before.blocks, after.blocks) << "the change must show in the clone";

    view.OnEditUndo();
    ExpectState(view, before, 0);
    view.OnEditRedo();
    ExpectState(view, after, 1);
}

const CopiedValueCase kCopiedValueCases[] = {
    {"value_caption", ITEM_AND, [](CItemBase &b) { b.m_strExtra = "12"; }},
    {"comment", ITEM_OR, [](CItemBase &b) { b.m_strComment = "pump"; }},
    {"timer_current", ITEM_TIMER, [](CItemBase &b) { static_cast<CTimer &>(b).m_fCurrent2 = 1.5f; }},
    {"timer_elapsed", ITEM_TIMER, [](CItemBase &b) { static_cast<CTimer &>(b).m_nElapsed2 = 3; }},
    {"timer_running", ITEM_TIMER, [](CItemBase &b) { static_cast<CTimer &>(b).m_bRunning = 1; }},
    {"counter_current", ITEM_COUNTER, [](CItemBase &b) { static_cast<CCounter &>(b).m_nCurrent = 7; }},
    {"counter_state", ITEM_COUNTER, [](CItemBase &b) { static_cast<CCounter &>(b).m_nRunState = 1; }},
    {"clock_state", ITEM_RTC, [](CItemBase &b) { static_cast<CRTC &>(b).m_nRunState = 1; }},
    {"comparator_values", ITEM_ANALOG_COMPARE,
     [](CItemBase &b) { static_cast<CAnalogCompare &>(b).m_fValue2 = 4.0f; }},
};

INSTANTIATE_TEST_SUITE_P(View, UndoSharingOfCopiedValues, ::testing::ValuesIn(kCopiedValueCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Changing the newest snapshot in place gives it wires of its own: the older ones that shared
// them keep theirs.
TEST(UndoSharing, ChangingTheNewestSnapshotLeavesTheSharedOlderOnesAlone)
{
    CQuillPCView view;
    CWire wire;
    wire.m_bSelected = 1;
    view.m_wires.Add(wire);
    view.m_wires.Add(wire);
    view.ResetUndoHistory();
    view.PushUndoState();
    ASSERT_EQ(&view.m_undoWires.m_snapshots[1][0], &view.m_undoWires.m_snapshots[0][0]);

    for (CWire &newest : view.m_undoWires.m_snapshots.back())
        newest.m_bSelected = 0;
    EXPECT_EQ(view.m_undoWires.m_snapshots[0][0].m_bSelected, 1);
    EXPECT_EQ(view.m_undoWires.m_snapshots[0][1].m_bSelected, 1);
    EXPECT_EQ(view.m_undoWires.m_snapshots[1][1].m_bSelected, 0);
    EXPECT_EQ(view.m_wires[1].m_bSelected, 1) << "the live wire keeps its selection";
}

// A drag of the whole diagram moves every block, pin, wire and text box: its step shares every
// one of them with the step before, moved, and stores none of them again.
TEST(UndoSharing, ASelectAllDragSharesEveryElementMoved)
{
    const BenchProject project = BuildBenchProject();
    ASSERT_FALSE(project.bytes.isEmpty()) << "the staged model catalogue was not found";
    auto pView = OpenBenchView(project);
    ASSERT_TRUE(pView);
    CQuillPCView &view = *pView;
    // The diagram fills its pages and is wider than one: the page fitting holds a short drag of
    // all of it where the first drag left it. A page more gives the second drag room to move it
    // down by a page.
    ++view.m_nPages;
    view.ResetUndoHistory();
    const DiagramState before(view);
    const int nX = view.m_items[0]->m_nX;
    const int nFunction = FirstOfType(view, ITEM_AND);
    SelectAllDrag(view, nFunction, 16, 8);
    const int nY = view.m_items[0]->m_nY;
    SelectAllDrag(view, nFunction, -8, static_cast<int>(g_nPageHeight * view.m_fZoom));
    ASSERT_EQ(view.m_undoTexts.m_nCurrent, 2);
    ASSERT_NE(view.m_items[0]->m_nX, nX) << "the drag moved the diagram";
    ASSERT_GT(view.m_items[0]->m_nY, nY) << "and the second moved it down";

    // Select All itself selects the wires and text boxes, which the first drag's step records;
    // the second drag changes nothing but where they all stand.
    const auto expectShared = [](const auto &snapshots, const char *what) {
        ASSERT_EQ(snapshots.size(), 3u);
        for (int i = 0; i < snapshots[2].GetCount(); ++i)
            EXPECT_EQ(snapshots[2].SharedElement(i), snapshots[1].SharedElement(i)) << what << " " << i;
    };
    expectShared(view.m_undoItems.m_snapshots, "block");
    expectShared(view.m_undoPins.m_snapshots, "pin");
    expectShared(view.m_undoWires.m_snapshots, "wire");
    expectShared(view.m_undoTexts.m_snapshots, "text box");

    const DiagramState moved(view);
    view.OnEditUndo();
    view.OnEditUndo();
    ExpectState(view, before, 0);
    view.OnEditRedo();
    view.OnEditRedo();
    ExpectState(view, moved, 2);
}

} // namespace
