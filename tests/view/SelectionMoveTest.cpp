// A drag step of a selection on the largest project moves blocks, pins and wires exactly as moving
// each selected block with its wires, one after the other, does.
#include "support/BenchView.h"

#include "view/QuillPCView.h"
#include "view/ViewGeometry.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <unordered_map>

namespace {

enum class Pick
{
    OneBlock,
    EveryThirdBlockAndItsWires, // wires between two selected blocks move whole
    EveryThirdBlockOnly,        // no wire selected: every wire end follows its pin
    Everything,
};

struct MoveCase
{
    const char *name;
    Pick pick;
    CPoint drag; // client pixels from the press
};

std::ostream &operator<<(std::ostream &os, const MoveCase &c)
{
    return os << c.name;
}

void Select(CQuillPCView &view, Pick pick)
{
    if (pick == Pick::Everything) {
        view.OnEditSelectAll();
        return;
    }
    for (int i = 0; i < view.m_items.GetCount(); i += pick == Pick::OneBlock ? view.m_items.GetCount() : 3)
        view.SelectItem(pick == Pick::OneBlock ? view.m_items.GetCount() / 2 : i);
    if (pick != Pick::EveryThirdBlockAndItsWires)
        return;
    for (int w = 0; w < view.m_wires.GetCount(); ++w) {
        const int from = view.m_items.FindByName(view.m_wires[w].m_strFrom);
        const int to = view.m_items.FindByName(view.m_wires[w].m_strTo);
        if (from >= 0 && to >= 0 && view.m_items[from]->m_bSelected && view.m_items[to]->m_bSelected)
            view.SelectWire(w);
    }
}

bool LastNamedSelected(const CQuillPCView &view, const std::string &name)
{
    for (int i = view.m_items.GetCount() - 1; i >= 0; --i)
        if (view.m_items[i]->m_strName == name)
            return view.m_items[i]->m_bSelected != 0;
    return false;
}

class SelectionMoveStep : public ::testing::TestWithParam<MoveCase>
{
};

TEST_P(SelectionMoveStep, MatchesMovingEachBlockWithItsWires)
{
    const MoveCase &c = GetParam();
    const BenchProject project = BuildBenchProject();
    ASSERT_FALSE(project.bytes.isEmpty()) << "the staged model catalogue was not found";
    auto dragged = OpenBenchProjectView(project);
    auto expected = OpenBenchProjectView(project);
    ASSERT_TRUE(dragged && expected);
    Select(*dragged, c.pick);
    Select(*expected, c.pick);
    ASSERT_GT(dragged->m_nSelItems, 0);

    // The press grips a selected block in sight.
    const CItemBase *pGrip = dragged->m_items[dragged->m_selItems.front()];
    const view::Pt grip = dragged->Mapping().PageToClient(pGrip->m_nX + 30, pGrip->m_nY + 30);
    const int gripX = grip.x;
    const int gripY = grip.y;
    dragged->OnDiagramLButtonDown(CQuillPCView::MK_LBUTTON, {gripX, gripY});
    ASSERT_EQ(dragged->m_items[dragged->m_selItems.front()], pGrip);
    dragged->OnDiagramMouseMove(CQuillPCView::MK_LBUTTON, {gripX + c.drag.x, gripY + c.drag.y});
    ASSERT_TRUE(dragged->m_bMovingSelection);

    // The same step taken block by block on the other copy: each block to where the drag put it,
    // its pins and wires after it, then the wires between selected blocks as a whole.
    int lastDx = 0;
    int lastDy = 0;
    for (int n : expected->m_selItems) {
        CItemBase *pItem = expected->m_items[n];
        lastDx = dragged->m_items[n]->m_nX - pItem->m_nX;
        lastDy = dragged->m_items[n]->m_nY - pItem->m_nY;
        pItem->m_nX += lastDx;
        pItem->m_nY += lastDy;
        expected->MoveItemWithWires(lastDx, lastDy, n, 1);
    }
    for (int w : expected->m_selWires) {
        CWire &wire = expected->m_wires[w];
        if (!LastNamedSelected(*expected, wire.m_strFrom) || !LastNamedSelected(*expected, wire.m_strTo))
            continue;
        ASSERT_GE(wire.m_points.size(), 2u);
        for (std::size_t k = 0; k < 2; ++k) {
            wire.m_points[k].x += lastDx;
            wire.m_points[k].y += lastDy;
        }
    }

    EXPECT_NE(lastDx, 0);
    for (int i = 0; i < expected->m_items.GetCount(); ++i) {
        EXPECT_EQ(dragged->m_items[i]->m_nX, expected->m_items[i]->m_nX) << i;
        EXPECT_EQ(dragged->m_items[i]->m_nY, expected->m_items[i]->m_nY) << i;
    }
    for (int i = 0; i < expected->m_pins.GetCount(); ++i) {
        EXPECT_EQ(dragged->m_pins[i].m_nX, expected->m_pins[i].m_nX) << "pin " << i;
        EXPECT_EQ(dragged->m_pins[i].m_nY, expected->m_pins[i].m_nY) << "pin " << i;
    }
    for (int w = 0; w < expected->m_wires.GetCount(); ++w)
        EXPECT_EQ(dragged->m_wires[w].m_points, expected->m_wires[w].m_points) << "wire " << w;
}

const MoveCase kMoveCases[] = {
    {"one_block", Pick::OneBlock, {13, 9}},
    {"blocks_and_their_wires", Pick::EveryThirdBlockAndItsWires, {-21, 17}},
    {"blocks_only", Pick::EveryThirdBlockOnly, {9, -11}},
    {"select_all", Pick::Everything, {7, 5}},
};

INSTANTIATE_TEST_SUITE_P(View, SelectionMoveStep, ::testing::ValuesIn(kMoveCases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
