// The automatic layout as the layout command runs it, judged by the picture it leaves: sources
// left of the blocks they feed, and no wire that looks like a connection it is not.
#include "model/ItemType.h"
#include "support/EditProject.h"
#include "view/QuillPCView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// One straight piece of a drawn wire, from a to b. Runs cuts the wires into these so that the
// crossing test can hold a piece against blocks, pin tips and other pieces.
struct WireRun
{
    CPoint a;
    CPoint b;
    // Id of the pin the wire starts from, so wires leaving one output share a net. The wires from
    // I01 to B01, B03 and M01 in DrawProgram all carry one number and may lie on each other.
    int nNet;
    std::string wire;
};

// A program as one keys in on the front panel: I01 feeds gates of two depths, a timer feeds an
// output and a gate beside it, a latch feeds back into the first gate, and a counter.
void DrawProgram(CQuillPCView &view)
{
    // Stacks the blocks in one column at x 100, with y at 40, 130, 220 and so on.
    int n = 0;
    const auto add = [&](int nType, const char *name, int nNumber = 0) {
        AddTestBlock(view, nType, name, 100, 40 + 90 * n++, nNumber);
    };
    add(ITEM_INPUT, "I01");
    add(ITEM_INPUT, "I02");
    add(ITEM_INPUT, "I03");
    add(ITEM_INPUT, "I04");
    add(ITEM_AND, "B01");
    add(ITEM_TIMER, "B02", 1);
    add(ITEM_OR, "B03");
    add(ITEM_COUNTER, "B04", 1);
    add(ITEM_OUTPUT, "Q01");
    add(ITEM_OUTPUT, "Q02");
    add(ITEM_OUTPUT, "Q03");
    add(ITEM_MARKER, "M01");
    add(ITEM_NOT, "B05");
    add(ITEM_RS, "B06");
    AddTestWire(view, "I01", "0", "B01", "1");
    AddTestWire(view, "I02", "0", "B01", "2");
    AddTestWire(view, "B01", "0", "B02", "1");
    AddTestWire(view, "B02", "0", "Q01", "1");
    AddTestWire(view, "I01", "0", "B03", "1");
    AddTestWire(view, "B02", "0", "B03", "2");
    AddTestWire(view, "B03", "0", "Q02", "1");
    AddTestWire(view, "I03", "0", "B04", "1");
    AddTestWire(view, "I04", "0", "B04", "2");
    AddTestWire(view, "B04", "0", "Q03", "1");
    AddTestWire(view, "I01", "0", "M01", "1");
    AddTestWire(view, "M01", "0", "B05", "1");
    AddTestWire(view, "B05", "0", "B06", "1");
    AddTestWire(view, "I04", "0", "B06", "2");
    // This closes no loop: B06 gets its inputs from B05 and I04, and neither depends on B01. An
    // order with every source on the left therefore exists, the longest chain being I01, M01, B05,
    // B06, B01, B02, B03, Q02.
    AddTestWire(view, "B06", "0", "B01", "3");
    view.RebuildOperandUsage();
}

// Searches by name and returns a reference into the view's own list, so it must not outlive the
// block. An unknown name throws, which ends the test as a failure.
const CItemBase &Block(const CQuillPCView &view, const std::string &name)
{
    for (int i = 0; i < view.m_items.GetCount(); ++i) {
        if (view.m_items[i]->m_strName == name)
            return *view.m_items[i];
    }
    throw std::runtime_error("no block " + name);
}

std::vector<WireRun> Runs(const CQuillPCView &view)
{
    std::vector<WireRun> runs;
    for (const CWire &wire : view.m_wires) {
        const CPinInfo *from = view.m_pins.FindById(wire.m_nFromPin);
        const CPinInfo *to = view.m_pins.FindById(wire.m_nToPin);
        if (!from || !to)
            continue;
        // The wire's stored points lie between its pins, so the pin positions are added at both
        // ends. Two stored points give three runs, none gives a single run from pin to pin.
        std::vector<CPoint> points{{from->m_nX, from->m_nY}};
        points.insert(points.end(), wire.m_points.begin(), wire.m_points.end());
        points.push_back({to->m_nX, to->m_nY});
        for (std::size_t k = 0; k + 1 < points.size(); ++k) {
            // Equal neighbours draw nothing. Kept, such a piece would pass for a vertical run in
            // the crossing test, where equal x values decide.
            if (points[k].x != points[k + 1].x || points[k].y != points[k + 1].y)
                runs.push_back({points[k], points[k + 1], from->m_nId, wire.m_strFrom + ">" + wire.m_strTo});
        }
    }
    return runs;
}

// Takes the bounds in either order and leaves both out: 5 is inside 9 and 2, but 9 is not. A run
// may thus end on a pin without counting as passing over it.
bool Inside(int v, int a, int b)
{
    return v > std::min(a, b) && v < std::max(a, b);
}

} // namespace

TEST(LayoutRouting, SourcesEndLeftOfEveryBlockTheyFeed)
{
    EditProject p = MakeEditProject(MakeTestModel(8, 16));
    CQuillPCView &view = *p.view;
    DrawProgram(view);
    view.OnAutoLayout();
    // DrawProgram puts all blocks at the same x, so this strict comparison holds only once the
    // layout has moved them apart.
    for (const CWire &wire : view.m_wires)
        EXPECT_LT(Block(view, wire.m_strFrom).m_nX, Block(view, wire.m_strTo).m_nX) << wire.m_strFrom << " > " << wire.m_strTo;
    // No two blocks on one cell.
    for (int i = 0; i < view.m_items.GetCount(); ++i) {
        for (int j = i + 1; j < view.m_items.GetCount(); ++j)
            EXPECT_FALSE(view.m_items[i]->m_nX == view.m_items[j]->m_nX && view.m_items[i]->m_nY == view.m_items[j]->m_nY)
                << view.m_items[i]->m_strName << " on " << view.m_items[j]->m_strName;
    }
}

TEST(LayoutRouting, ALoopKeepsItsColumns)
{
    // Q01 holds itself through the OR: no order puts both left of each other.
    EditProject p = MakeEditProject(MakeTestModel(8, 16));
    CQuillPCView &view = *p.view;
    AddTestBlock(view, ITEM_INPUT, "I01", 100, 40);
    AddTestBlock(view, ITEM_OR, "B01", 200, 40);
    AddTestBlock(view, ITEM_OUTPUT, "Q01", 300, 40);
    AddTestBlock(view, ITEM_OUTPUT, "Q02", 400, 40);
    AddTestWire(view, "I01", "0", "B01", "1");
    // Closes the loop with the wire from B01 to Q01 below. I01 only feeds into it and Q02 only
    // hangs off it.
    AddTestWire(view, "Q01", "0", "B01", "2");
    AddTestWire(view, "B01", "0", "Q01", "1");
    AddTestWire(view, "Q01", "0", "Q02", "1");
    view.RebuildOperandUsage();
    view.OnAutoLayout();
    // The columns stand 128 apart, in the left to right order the blocks were placed in. Only the
    // wire from Q01 back to B01 runs leftwards.
    EXPECT_EQ(Block(view, "Q02").m_nX, 961);
    EXPECT_EQ(Block(view, "Q01").m_nX, 833);
    EXPECT_EQ(Block(view, "B01").m_nX, 705);
    EXPECT_EQ(Block(view, "I01").m_nX, 577);
}

TEST(LayoutRouting, NoWireCrossesABlockOrRunsOnAnotherOrItsCorners)
{
    EditProject p = MakeEditProject(MakeTestModel(8, 16));
    CQuillPCView &view = *p.view;
    DrawProgram(view);
    view.OnAutoLayout();
    const std::vector<WireRun> runs = Runs(view);
    // With no runs the loops below would check nothing and the test would pass.
    ASSERT_FALSE(runs.empty());
    for (const WireRun &r : runs) {
        // A run that is not vertical is judged as horizontal, at the y of its first end.
        const bool vertical = r.a.x == r.b.x;
        for (int i = 0; i < view.m_items.GetCount(); ++i) {
            const CItemBase &item = *view.m_items[i];
            const int left = item.m_nX;
            const int right = item.m_nX + item.Width();
            const int top = item.m_nY;
            const int bottom = item.m_nY + item.Height();
            if (vertical) {
                // Two spans overlap if the later start comes before the earlier end. A run from y
                // 100 to 200 and a block from 150 to 210 give 150 < 200. The strict comparisons
                // let a run touch a block's border, as it must to reach a pin there.
                const bool overlaps = std::max(std::min(r.a.y, r.b.y), top) < std::min(std::max(r.a.y, r.b.y), bottom);
                EXPECT_FALSE(overlaps && r.a.x > left && r.a.x < right) << r.wire << " through " << item.m_strName;
            } else {
                const bool overlaps = std::max(std::min(r.a.x, r.b.x), left) < std::min(std::max(r.a.x, r.b.x), right);
                EXPECT_FALSE(overlaps && r.a.y > top && r.a.y < bottom) << r.wire << " through " << item.m_strName;
            }
        }
        // A run over the tip of a pin it does not end at looks wired to that pin.
        if (vertical) {
            for (const CPinInfo &pin : view.m_pins)
                EXPECT_FALSE(std::abs(pin.m_nX - r.a.x) <= 2 && Inside(pin.m_nY, r.a.y, r.b.y))
                    << r.wire << " over pin " << pin.m_strPin << " of " << pin.m_strOwner;
        }
        for (const WireRun &o : runs) {
            // Runs of one net may share a line or a corner. This also keeps a run from being
            // compared with itself.
            if (o.nNet == r.nNet)
                continue;
            const bool otherVertical = o.a.x == o.b.x;
            if (vertical == otherVertical) {
                const bool sameLine = vertical ? r.a.x == o.a.x : r.a.y == o.a.y;
                // Length the two runs share along their direction: 100 to 200 and 150 to 300 give
                // 200 - 150 = 50. Runs that only meet end to end give 0 and are left to the corner
                // check, and a gap gives a negative number.
                const int overlap = vertical ? std::min(std::max(r.a.y, r.b.y), std::max(o.a.y, o.b.y)) -
                                                   std::max(std::min(r.a.y, r.b.y), std::min(o.a.y, o.b.y))
                                             : std::min(std::max(r.a.x, r.b.x), std::max(o.a.x, o.b.x)) -
                                                   std::max(std::min(r.a.x, r.b.x), std::min(o.a.x, o.b.x));
                EXPECT_FALSE(sameLine && overlap > 0) << r.wire << " along " << o.wire;
            }
            // A corner of one wire on another wire reads as a join.
            for (const CPoint &end : {r.a, r.b}) {
                // Only the ends of r are tested, so two wires that simply cross in mid-run pass.
                const bool onOther = otherVertical ? end.x == o.a.x && Inside(end.y, o.a.y, o.b.y)
                                                   : end.y == o.a.y && Inside(end.x, o.a.x, o.b.x);
                // Inside leaves out the other run's ends, so coinciding ends need their own test.
                const bool sharedCorner = (end.x == o.a.x && end.y == o.a.y) || (end.x == o.b.x && end.y == o.b.y);
                EXPECT_FALSE(onOther || sharedCorner) << r.wire << " has a corner on " << o.wire;
            }
        }
    }
}

TEST(LayoutRouting, UndoAndRedoBringTheRoutedWiresBack)
{
    EditProject p = MakeEditProject(MakeTestModel(8, 16));
    CQuillPCView &view = *p.view;
    DrawProgram(view);
    // Starts the history at the drawn program, so that the layout is the step undone and redone
    // below.
    view.ResetUndoHistory();
    view.OnAutoLayout();
    std::vector<std::vector<CPoint>> routed;
    for (const CWire &wire : view.m_wires)
        routed.push_back(wire.m_points);
    view.OnEditUndo();
    view.OnEditRedo();
    // Asserted, as are the sizes below, because the loops use the view's counts to index the saved
    // points.
    ASSERT_EQ(view.m_wires.GetCount(), static_cast<int>(routed.size()));
    for (int i = 0; i < view.m_wires.GetCount(); ++i) {
        const std::vector<CPoint> &points = view.m_wires[i].m_points;
        ASSERT_EQ(points.size(), routed[static_cast<std::size_t>(i)].size());
        for (std::size_t k = 0; k < points.size(); ++k) {
            EXPECT_EQ(points[k].x, routed[static_cast<std::size_t>(i)][k].x);
            EXPECT_EQ(points[k].y, routed[static_cast<std::size_t>(i)][k].y);
        }
    }
}
