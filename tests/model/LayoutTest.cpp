#include "support/DiagramPicture.h"
#include "support/ProgramGenerator.h"
#include "support/WiredDiagram.h"

#include "model/DiagramSupport.h"

#include "platform/DialogRunner.h"

#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <utility>

namespace {

constexpr int kColumnX[8] = {65, 193, 321, 449, 577, 705, 833, 961};

int RowY(int nRow)
{
    return 40 + 124 * nRow;
}

void ExpectAt(CWiredDiagram &d, const std::string &name, int nColumn, int nRow)
{
    const CItemBase &item = *d.Diagram().m_items.GetAt(d.Diagram().m_items.FindByName(name));
    EXPECT_EQ(item.m_nX, kColumnX[nColumn]) << name;
    EXPECT_EQ(item.m_nY, RowY(nRow)) << name;
}

void ExpectColumn(CWiredDiagram &d, const std::string &name, int nColumn)
{
    EXPECT_EQ(d.Diagram().m_items.GetAt(d.Diagram().m_items.FindByName(name))->m_nX, kColumnX[nColumn]) << name;
}

TEST(Layout, EmptyDiagramHasOnePageAndNoWires)
{
    CWiredDiagram d{CWiredDiagram::Host::Diagram};
    d.Diagram().m_nPages = 4;
    d.Diagram().AutoLayout();
    EXPECT_EQ(d.Diagram().m_nPages, 1);
    EXPECT_EQ(d.Diagram().m_wires.GetCount(), 0);
}

TEST(Layout, InputWiredToOutput)
{
    CWiredDiagram d{CWiredDiagram::Host::Diagram};
    d.Add(ITEM_INPUT, "I01", 500, 900);
    d.Add(ITEM_OUTPUT, "Q01", 10, 10);
    d.Wire("I01", "0", "Q01", "1");
    d.Diagram().m_wires[0].m_points = {CPoint{1, 2}, CPoint{3, 4}};

    d.Diagram().AutoLayout();

    ExpectAt(d, "Q01", 7, 0);
    ExpectAt(d, "I01", 6, 0);
    EXPECT_EQ(d.In("Q01", "1").m_nX, 961);
    EXPECT_EQ(d.In("Q01", "1").m_nY, 70);
    EXPECT_EQ(d.Out("I01").m_nX, 893);
    EXPECT_EQ(d.Out("I01").m_nY, 70);
    ASSERT_EQ(d.Diagram().m_wires.GetCount(), 1);
    const CWire &wire = d.Diagram().m_wires[0];
    EXPECT_EQ(wire.m_strFrom, "I01");
    EXPECT_EQ(wire.m_nFromPin, d.Out("I01").m_nId);
    EXPECT_EQ(wire.m_strTo, "Q01");
    EXPECT_EQ(wire.m_nToPin, d.In("Q01", "1").m_nId);
    EXPECT_TRUE(wire.m_points.empty());
    EXPECT_EQ(d.Out("I01").m_nLinkCount, 1);
    EXPECT_EQ(d.Diagram().m_nPages, 1);
}

TEST(Layout, SourceFeedingTwoInputsIsQueuedOnce)
{
    CWiredDiagram d{CWiredDiagram::Host::Diagram};
    d.Add(ITEM_INPUT, "I01");
    d.Add(ITEM_AND, "B01");
    d.Add(ITEM_OUTPUT, "Q02");
    d.Wire("I01", "0", "B01", "1");
    d.Wire("I01", "0", "B01", "2");
    d.Diagram().AutoLayout();
    // Q02 is a part of its own: it shares the shelf, at the right of I01 and B01.
    ExpectAt(d, "B01", 6, 0);
    ExpectAt(d, "Q02", 7, 0);
    ExpectAt(d, "I01", 5, 0);
    EXPECT_EQ(d.Diagram().m_wires.GetCount(), 2);
    EXPECT_EQ(d.Out("I01").m_nLinkCount, 2);
}

TEST(Layout, BlockWithThreeSourcesTakesThreeRows)
{
    CWiredDiagram d{CWiredDiagram::Host::Diagram};
    d.Add(ITEM_AND, "B01");
    d.Add(ITEM_OUTPUT, "Q05");
    for (const char *name : {"I01", "I02", "I03"})
        d.Add(ITEM_INPUT, name);
    d.Wire("I01", "0", "B01", "1");
    d.Wire("I02", "0", "B01", "2");
    d.Wire("I03", "0", "B01", "3");
    d.Wire("I03", "0", "Q05", "1");
    d.Diagram().AutoLayout();
    ExpectAt(d, "B01", 7, 0);
    ExpectAt(d, "Q05", 7, 3);
    ExpectAt(d, "I01", 6, 0);
    ExpectAt(d, "I02", 6, 1);
    ExpectAt(d, "I03", 6, 2);
    // Inputs of a three-input gate at y + 15, 30 and 45.
    EXPECT_EQ(d.In("B01", "1").m_nY, 55);
    EXPECT_EQ(d.In("B01", "2").m_nY, 70);
    EXPECT_EQ(d.In("B01", "3").m_nY, 85);
}

// Levels beyond the grid's eight columns go on in a band of rows above: the last band keeps
// column 0 for the junction halves of the wires that come in, every band above it column 7 for
// those of the wires that go on. The one wire between the bands runs through a pair whose halves
// stand level with the pins they join.
TEST(Layout, LevelsBeyondTheColumnsGoOnInABandAbove)
{
    CWiredDiagram d{CWiredDiagram::Host::Diagram};
    for (int k = 1; k <= 10; ++k)
        d.Add(ITEM_NOT, "N" + std::to_string(k));
    for (int k = 1; k < 10; ++k)
        d.Wire("N" + std::to_string(k), "0", "N" + std::to_string(k + 1), "1");
    d.Diagram().AutoLayout();
    for (int k = 10; k >= 4; --k)
        ExpectAt(d, "N" + std::to_string(k), k - 3, 1);
    ExpectAt(d, "N3", 6, 0);
    ExpectAt(d, "N2", 5, 0);
    ExpectAt(d, "N1", 4, 0);
    // N3 > 101, 102 > N4.
    ASSERT_EQ(d.Diagram().m_items.GetCount(), 12);
    EXPECT_EQ(d.In("101", "").m_strPeer, "N3");
    EXPECT_EQ(d.In("N4", "1").m_strPeer, "102");
    EXPECT_EQ(d.In("101", "").m_nX, kColumnX[7]);
    EXPECT_EQ(d.In("101", "").m_nY, d.Out("N3").m_nY);
    EXPECT_EQ(d.Out("102", "").m_nX, kColumnX[0] + 60);
    EXPECT_EQ(d.Out("102", "").m_nY, d.In("N4", "1").m_nY);
    EXPECT_EQ(d.Diagram().m_wires.GetCount(), 10);
    EXPECT_EQ(d.Diagram().m_nPages, 1);
}

TEST(Layout, MessageBlocksStayInTheLastColumnEvenWhenWired)
{
    CWiredDiagram d{CWiredDiagram::Host::Diagram};
    d.Add(ITEM_INPUT, "I01");
    d.Add(ITEM_HMI, "H01");
    d.Wire("I01", "0", "H01", "1");
    d.Diagram().AutoLayout();
    ExpectAt(d, "H01", 7, 0);
    ExpectAt(d, "I01", 6, 0);
    // One input with the count itself as input count: pitch 60 / 2.
    EXPECT_EQ(d.In("H01", "1").m_nY, 70);
}

// More blocks that drive nothing than a column has rows, as a read of 51 NOT gates each into a
// coil gives: every block has a cell of its own, shelves of the parts across the page width, with
// no message and no more pages than they need.
TEST(Layout, MoreThanFiftyBlocksThatDriveNothingAreAllLaidOut)
{
    CWiredDiagram d{CWiredDiagram::Host::View};
    for (int k = 1; k <= 51; ++k) {
        d.Add(ITEM_NOT, "N" + std::to_string(k), 3 * k, 5 * k);
        d.Add(ITEM_OUTPUT, "O" + std::to_string(k), 3 * k, 5 * k);
        d.Wire("N" + std::to_string(k), "0", "O" + std::to_string(k), "1");
    }
    d.Diagram().m_wires[0].m_points = {CPoint{1, 2}, CPoint{3, 4}};

    platform::ScopedDialogScript script;
    d.Diagram().AutoLayout();

    EXPECT_TRUE(script.Dialogs().isEmpty());
    std::set<std::pair<int, int>> spots;
    for (const auto &pItem : d.Diagram().m_items)
        EXPECT_TRUE(spots.insert({pItem->m_nX, pItem->m_nY}).second) << pItem->m_strName << " on another block";
    for (int k = 1; k <= 51; ++k) {
        const CItemBase &gate = d.Block<CNOT>("N" + std::to_string(k));
        const CItemBase &coil = d.Block<COutput>("O" + std::to_string(k));
        EXPECT_EQ(coil.m_nX, gate.m_nX + 128) << k;
        EXPECT_EQ(coil.m_nY, gate.m_nY) << k;
    }
    // Four parts to a shelf: 13 shelves, three pages.
    EXPECT_EQ(d.Diagram().m_nPages, 3);
    EXPECT_EQ(picture::Overlaps(d.Diagram()), std::vector<std::string>{});
    ASSERT_EQ(d.Diagram().m_wires.GetCount(), 51);
    EXPECT_TRUE(d.Diagram().m_wires[0].m_points.empty());
}

// 18 gates with three sources each are 18 parts: they stand four to a shelf, each gate's sources
// from its row down in the column on its left, on as few pages as hold the shelves whole.
TEST(Layout, PartsStandSideBySideInShelves)
{
    CWiredDiagram d{CWiredDiagram::Host::View};
    for (int g = 0; g < 18; ++g)
        d.Add(ITEM_AND, "G" + std::to_string(g));
    for (int g = 0; g < 18; ++g) {
        for (int k = 1; k <= 3; ++k) {
            const std::string source = "S" + std::to_string(g) + "_" + std::to_string(k);
            d.Add(ITEM_NOT, source);
            d.Wire(source, "0", "G" + std::to_string(g), std::to_string(k));
        }
    }
    platform::ScopedDialogScript script;
    d.Diagram().AutoLayout();
    EXPECT_TRUE(script.Dialogs().isEmpty());
    ExpectAt(d, "G0", 1, 0);
    ExpectAt(d, "G3", 7, 0);
    for (int g = 0; g < 18; ++g) {
        const CItemBase &gate = d.Block<CAnd>("G" + std::to_string(g));
        int nAbove = gate.m_nY - 1;
        for (int k = 1; k <= 3; ++k) {
            const CItemBase &source = d.Block<CNOT>("S" + std::to_string(g) + "_" + std::to_string(k));
            EXPECT_EQ(source.m_nX, gate.m_nX - 128);
            EXPECT_GT(source.m_nY, nAbove) << g << "/" << k;
            nAbove = source.m_nY;
        }
        EXPECT_EQ(d.Block<CNOT>("S" + std::to_string(g) + "_1").m_nY, gate.m_nY);
    }
    EXPECT_EQ(d.Diagram().m_nPages, 3);
    EXPECT_EQ(picture::Overlaps(d.Diagram()), std::vector<std::string>{});
    EXPECT_EQ(picture::OnPageBoundaries(d.Diagram()), std::vector<std::string>{});
}

// Markers fed by one input: six rows fit the first page when they close up, and do; eight cannot,
// and their last rows stand beside the first ones, through a pair, on the same page.
TEST(Layout, PageCountFollowsTheLowestBlock)
{
    for (const int nOutputs : {6, 8}) {
        CWiredDiagram d{CWiredDiagram::Host::Diagram};
        d.Add(ITEM_INPUT, "I01");
        for (int k = 1; k <= nOutputs; ++k) {
            d.Add(ITEM_MARKER, "M0" + std::to_string(k));
            d.Wire("I01", "0", "M0" + std::to_string(k), "1");
        }
        d.Diagram().AutoLayout();
        const std::string last = "M0" + std::to_string(nOutputs);
        const CItemBase &item = *d.Diagram().m_items.GetAt(d.Diagram().m_items.FindByName(last));
        EXPECT_EQ(item.m_nX, kColumnX[7]);
        EXPECT_EQ(d.Diagram().m_nPages, 1);
        EXPECT_EQ(picture::CrossPageWires(d.Diagram()), std::vector<std::string>{});
        if (nOutputs == 6) {
            EXPECT_EQ(item.m_nY, 40 + 5 * 108);
        }
        EXPECT_EQ(picture::OnPageBoundaries(d.Diagram()), std::vector<std::string>{});
        EXPECT_EQ(picture::Overlaps(d.Diagram()), std::vector<std::string>{});
    }
}

TEST(Layout, WiresAreRebuiltFromTheInputPinsAlone)
{
    CWiredDiagram d{CWiredDiagram::Host::Diagram};
    d.Add(ITEM_INPUT, "I01");
    d.Add(ITEM_INPUT, "I02");
    d.Add(ITEM_OUTPUT, "Q01");
    d.Add(ITEM_OUTPUT, "Q02");
    d.Wire("I01", "0", "Q01", "1");
    // Q01 lost its peer data; Q02 was linked without a wire.
    d.In("Q01", "1").m_strPeer.clear();
    d.In("Q02", "1").m_strPeer = "I02";
    d.In("Q02", "1").m_nPeerIndex = d.Out("I02").m_nId;

    d.Diagram().AutoLayout();

    ASSERT_EQ(d.Diagram().m_wires.GetCount(), 1);
    EXPECT_EQ(d.Diagram().m_wires[0].m_strFrom, "I02");
    EXPECT_EQ(d.Diagram().m_wires[0].m_strTo, "Q02");
    EXPECT_EQ(d.In("Q02", "1").m_nPeerPin, 1);
    EXPECT_EQ(d.Out("I01").m_nLinkCount, 0);
    EXPECT_EQ(d.Out("I02").m_nLinkCount, 1);
}

// A junction half stands beside the block it joins: an entry half in the column right of its
// source, an exit half in the column left of the block it feeds, level with the pin their wire
// joins, so that the wire runs straight.
void ExpectLevelBeside(CWiredDiagram &d, const std::string &half, const std::string &block)
{
    if (diagram::LeadingNumber(half) % 2 == 0) {
        const CPinInfo &out = d.Out(half, "");
        const CPinInfo *pFed = nullptr;
        for (const CPinInfo &pin : d.Diagram().m_pins) {
            if (pin.m_strOwner == block && pin.m_strPeer == half)
                pFed = &pin;
        }
        ASSERT_NE(pFed, nullptr) << half << " feeds " << block;
        EXPECT_EQ(out.m_nX, pFed->m_nX - 128 + 60) << half << " left of " << block;
        EXPECT_EQ(out.m_nY, pFed->m_nY) << half << " level with " << block;
    } else {
        const CPinInfo &in = d.In(half, "");
        ASSERT_EQ(in.m_strPeer, block);
        const CPinInfo &source = *d.Diagram().m_pins.FindById(in.m_nPeerIndex);
        EXPECT_EQ(in.m_nX, source.m_nX - 60 + 128) << half << " right of " << block;
        EXPECT_EQ(in.m_nY, source.m_nY) << half << " level with " << block;
    }
}

TEST(Layout, JunctionPairIsLaidOutWithItsBlocks)
{
    CWiredDiagram d{CWiredDiagram::Host::Diagram};
    d.Add(ITEM_INPUT, "I01");
    d.Add(ITEM_AND, "B01");
    d.Wire("I01", "0", "B01", "1");
    ASSERT_TRUE(d.Diagram().InsertSplitPoint(0));
    d.Diagram().AutoLayout();
    ExpectAt(d, "B01", 7, 0);
    ExpectAt(d, "I01", 6, 1);
    ExpectLevelBeside(d, "102", "B01");
    ExpectLevelBeside(d, "101", "I01");
    EXPECT_EQ(d.Diagram().m_wires.GetCount(), 2);
    EXPECT_EQ(picture::Overlaps(d.Diagram()), std::vector<std::string>{});
}

namespace {

// Gates B1..Bn, each fed by I01 through a junction pair of its own.
void GatesThroughJunctions(CWiredDiagram &d, int n)
{
    d.Add(ITEM_INPUT, "I01");
    for (int g = 1; g <= n; ++g) {
        const std::string gate = "B" + std::to_string(g);
        d.Add(ITEM_NOT, gate);
        d.Wire("I01", "0", gate, "1");
        ASSERT_TRUE(d.Diagram().InsertSplitPoint(d.WireIndex("I01", gate)));
    }
}

} // namespace

// Each pair's exit half stands level beside its gate and its entry half beside I01. Both halves
// used to start in the right-most column among the blocks that drive nothing, the entry halves
// staying there below every gate, far from I01 and the pages down; seventeen pairs filled that
// column past its 50 rows and had the layout refused.
TEST(Layout, EveryHalfOfPairsFromOneSourceStandsBesideTheBlockItJoins)
{
    for (const int nPairs : {16, 17}) {
        SCOPED_TRACE(testing::Message() << nPairs << " pairs");
        CWiredDiagram d{CWiredDiagram::Host::View};
        GatesThroughJunctions(d, nPairs);
        platform::ScopedDialogScript script;
        d.Diagram().AutoLayout();
        EXPECT_TRUE(script.Dialogs().isEmpty());
        // The gates stand in the column right of I01, or in that column of a chunk of rows beside
        // it, on either side; each entry half in the column right of I01.
        const int nSource = d.Block<CInput>("I01").m_nX;
        for (int g = 1; g <= nPairs; ++g) {
            const int nGate = d.Block<CNOT>("B" + std::to_string(g)).m_nX;
            EXPECT_EQ(((nGate - nSource) % 256 + 256) % 256, 128) << g;
            ExpectLevelBeside(d, std::to_string(100 + 2 * g), "B" + std::to_string(g));
            ExpectColumn(d, std::to_string(100 + 2 * g - 1), (nSource - kColumnX[0]) / 128 + 1);
        }
        ExpectLevelBeside(d, "101", "I01");
        EXPECT_EQ(d.Diagram().m_wires.GetCount(), 2 * nPairs);
        EXPECT_EQ(picture::Overlaps(d.Diagram()), std::vector<std::string>{});
    }
}

// An exit half whose gate no longer reads it drives nothing: it stands at the right end of its
// part, right of what feeds its entry half, which stands beside that; the gate is a part of its own.
TEST(Layout, ExitHalfDrivingNothingStandsRightOfItsEntrysSource)
{
    CWiredDiagram d{CWiredDiagram::Host::Diagram};
    d.Add(ITEM_INPUT, "I01");
    d.Add(ITEM_NOT, "B01");
    d.Wire("I01", "0", "B01", "1");
    ASSERT_TRUE(d.Diagram().InsertSplitPoint(0));
    d.In("B01", "1").m_strPeer.clear(); // the gate no longer reads the pair
    d.In("B01", "1").m_nPeerPin = 0;
    d.Diagram().AutoLayout();
    const CItemBase &input = d.Block<CInput>("I01");
    const CItemBase &exit = *d.Diagram().m_items.GetAt(d.Diagram().m_items.FindByName("102"));
    EXPECT_EQ(exit.m_nX, input.m_nX + 128);
    EXPECT_EQ(exit.m_nY, input.m_nY);
    EXPECT_EQ(d.In("101", "").m_nX, input.m_nX + 128) << "the entry half beside I01";
    EXPECT_EQ(d.Block<CNOT>("B01").m_nX, kColumnX[7]);
    EXPECT_EQ(picture::Overlaps(d.Diagram()), std::vector<std::string>{});
}

struct PinPlaceCase
{
    const char *label;
    int nType;
    int nMode;
    int nInputCount;
    std::vector<const char *> outputs;
    std::vector<const char *> inputs;
    std::vector<int> outputY; // offsets from the block's top
    std::vector<int> inputY;
};

class LayoutItemPins : public ::testing::TestWithParam<PinPlaceCase>
{
};

TEST_P(LayoutItemPins, PlacesThePinsAroundTheBlock)
{
    const PinPlaceCase &c = GetParam();
    CWiredDiagram d{CWiredDiagram::Host::Diagram};
    CItemBase &item = d.AddWithPins(c.nType, "X", {}, {}, 100, 200);
    item.m_nInputCount = c.nInputCount;
    if (auto *p = dynamic_cast<CTimer *>(&item))
        p->m_nMode = c.nMode;
    if (auto *p = dynamic_cast<CCounter *>(&item))
        p->m_nMode = c.nMode;
    if (auto *p = dynamic_cast<CAnalogCompare *>(&item))
        p->m_nMode = c.nMode;
    for (const char *n : c.outputs)
        d.AddPin("X", n, 1, -5, -5);
    for (const char *n : c.inputs)
        d.AddPin("X", n, 0, -5, -5);
    d.Diagram().LayoutItemPins(&item);
    for (std::size_t k = 0; k < c.outputs.size(); ++k) {
        EXPECT_EQ(d.Out("X", c.outputs[k]).m_nX, c.nType == ITEM_SPLIT ? 148 : 160);
        EXPECT_EQ(d.Out("X", c.outputs[k]).m_nY, 200 + c.outputY[k]) << "output " << c.outputs[k];
    }
    for (std::size_t k = 0; k < c.inputs.size(); ++k) {
        EXPECT_EQ(d.In("X", c.inputs[k]).m_nX, 100);
        EXPECT_EQ(d.In("X", c.inputs[k]).m_nY, 200 + c.inputY[k]) << "input " << c.inputs[k];
    }
}

INSTANTIATE_TEST_SUITE_P(
    Layout, LayoutItemPins,
    ::testing::Values(
        PinPlaceCase{"TimerMode6", ITEM_TIMER, 6, 2, {"0", "1", "2"}, {"1", "2", "3"}, {15, 30, 45}, {15, 30, 45}},
        PinPlaceCase{"TimerMode0", ITEM_TIMER, 0, 2, {"0", "1"}, {"1", "2"}, {20, 40}, {20, 40}},
        PinPlaceCase{"CounterMode7", ITEM_COUNTER, 7, 7, {"0", "1"}, {"1", "2", "3", "4", "5"}, {20, 40},
                     {3, 15, 27, 40, 52}},
        PinPlaceCase{"CounterMode2", ITEM_COUNTER, 2, 6, {"0", "1"}, {"1", "2", "3", "4"}, {20, 40}, {12, 24, 36, 48}},
        PinPlaceCase{"ComparatorMode1", ITEM_ANALOG_COMPARE, 1, 4, {"0"}, {"1", "2", "3", "4"}, {30},
                     {12, 24, 36, 48}},
        PinPlaceCase{"ComparatorMode3", ITEM_ANALOG_COMPARE, 3, 4, {"0"}, {"1", "2", "3"}, {30}, {15, 30, 45}},
        PinPlaceCase{"FourInputGate", ITEM_OR, 0, 5, {"0"}, {"1", "2", "3", "4"}, {30}, {12, 24, 36, 48}},
        PinPlaceCase{"PwmCountsItsInputsItself", ITEM_PWM, 0, 4, {}, {"1", "2", "3", "4"}, {}, {12, 24, 36, 48}},
        PinPlaceCase{"Junction", ITEM_SPLIT, 0, 1, {""}, {""}, {12}, {12}},
        PinPlaceCase{"DamagedInputCount", ITEM_AND, 0, 0, {"0"}, {"1", "2"}, {30}, {60, 120}}),
    [](const auto &info) { return std::string(info.param.label); });

TEST(Layout, CounterMode7PinsTruncateTowardZeroAboveThePageTop)
{
    CWiredDiagram d{CWiredDiagram::Host::Diagram};
    CItemBase &item = d.AddWithPins(ITEM_COUNTER, "C1", {}, {"1", "3"}, 0, -10);
    dynamic_cast<CCounter &>(item).m_nMode = 7;
    d.Diagram().LayoutItemPins(&item);
    EXPECT_EQ(d.In("C1", "1").m_nY, -6);
    EXPECT_EQ(d.In("C1", "3").m_nY, 17);
}

} // namespace

namespace {

// Shapes whose bands the spacing could not keep on one page: the pairs' halves took rows of their
// own at a band's foot, or a band's rows needed more room than its pieces were cut for.
class LayoutAcrossPages : public testing::TestWithParam<const char *>
{
};

TEST_P(LayoutAcrossPages, EveryWireFromPageToPageGoesThroughAJunctionPair)
{
    CWiredDiagram d{CWiredDiagram::Host::Diagram};
    for (const generated::Program &p : generated::LayoutBattery()) {
        if (p.name == GetParam())
            p.build(d.Diagram());
    }
    ASSERT_GT(d.Diagram().m_items.GetCount(), 0);
    d.Diagram().AutoLayout();
    // The wires into an entry half and out of an exit half count: each half on its block's page.
    EXPECT_EQ(picture::CrossPageWires(d.Diagram()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Layout, LayoutAcrossPages,
                         testing::Values("FanOut16", "Random20Seed1", "Random30Seed2", "Random40Seed4"),
                         [](const auto &info) { return std::string(info.param); });

} // namespace

namespace {

// A junction half whose cell beside its block is taken stands in the row above, as low as that
// row allows, before the row below: the rows below a block's are often spaced further apart for
// the texts between them, which took a half there out of a row's reach of its block's pin. Each
// shape's count is what the layout leaves apart today (where the column beside a block is full on
// both sides, or one pair feeds blocks in several rows); going below the row first gave 6 and 12.
using generated::HalvesCase;

class LayoutHalvesBeside : public testing::TestWithParam<HalvesCase>
{
};

TEST_P(LayoutHalvesBeside, AHalfWithoutRoomLevelWithItsBlockStandsInTheRowAbove)
{
    CWiredDiagram d{CWiredDiagram::Host::Diagram};
    for (const generated::Program &p : generated::LayoutBattery()) {
        if (p.name == GetParam().program)
            p.build(d.Diagram());
    }
    ASSERT_GT(d.Diagram().m_items.GetCount(), 0);
    d.Diagram().AutoLayout();
    EXPECT_LE(picture::HalvesApart(d.Diagram()).size(), GetParam().nMostApart)
        << testing::PrintToString(picture::HalvesApart(d.Diagram()));
}

INSTANTIATE_TEST_SUITE_P(Layout, LayoutHalvesBeside,
                         testing::Values(HalvesCase{"FanIn40", 2}, HalvesCase{"Random30Seed6", 7}),
                         [](const auto &info) { return std::string(info.param.program); });

} // namespace
