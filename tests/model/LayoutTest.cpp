#include "support/WiredDiagram.h"

#include "platform/DialogRunner.h"

#include <gtest/gtest.h>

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

// The blocks stand in the order of their grid rows, those of one row level with each other.
void ExpectRowOrder(CWiredDiagram &d, const std::vector<std::pair<std::string, int>> &rows)
{
    const auto y = [&d](const std::string &name) {
        return d.Diagram().m_items.GetAt(d.Diagram().m_items.FindByName(name))->m_nY;
    };
    for (const auto &[a, rowA] : rows) {
        for (const auto &[b, rowB] : rows) {
            EXPECT_EQ(rowA < rowB, y(a) < y(b)) << a << " and " << b;
            EXPECT_EQ(rowA == rowB, y(a) == y(b)) << a << " and " << b;
        }
    }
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
    ExpectAt(d, "B01", 7, 0);
    ExpectAt(d, "Q02", 7, 1);
    ExpectAt(d, "I01", 6, 0);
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

TEST(Layout, LevelsBeyondTheEighthShareColumnZero)
{
    CWiredDiagram d{CWiredDiagram::Host::Diagram};
    for (int k = 1; k <= 10; ++k)
        d.Add(ITEM_NOT, "N" + std::to_string(k));
    for (int k = 1; k < 10; ++k)
        d.Wire("N" + std::to_string(k), "0", "N" + std::to_string(k + 1), "1");
    d.Diagram().AutoLayout();
    for (int k = 10; k >= 4; --k)
        ExpectAt(d, "N" + std::to_string(k), k - 3, 0);
    ExpectAt(d, "N3", 0, 0);
    ExpectAt(d, "N2", 0, 0);
    ExpectAt(d, "N1", 0, 0);
    EXPECT_EQ(d.Diagram().m_wires.GetCount(), 9);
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

TEST(Layout, ColumnOfMoreThanFiftyBlocksIsRefusedButWiresAreRebuilt)
{
    CWiredDiagram d{CWiredDiagram::Host::View};
    d.Add(ITEM_INPUT, "I01", 7, 9);
    for (int k = 1; k <= 51; ++k)
        d.Add(ITEM_OUTPUT, "O" + std::to_string(k), 3 * k, 5 * k);
    d.Wire("I01", "0", "O1", "1");
    d.Diagram().m_wires[0].m_points = {CPoint{1, 2}, CPoint{3, 4}};

    platform::ScopedDialogScript script;
    d.Diagram().AutoLayout();

    EXPECT_EQ(script.Dialogs().size(), 1);
    for (int k = 1; k <= 51; ++k) {
        const CItemBase &item = d.Block<COutput>("O" + std::to_string(k));
        EXPECT_EQ(item.m_nX, 3 * k);
        EXPECT_EQ(item.m_nY, 5 * k);
    }
    EXPECT_EQ(d.Block<CInput>("I01").m_nX, 7);
    ASSERT_EQ(d.Diagram().m_wires.GetCount(), 1);
    EXPECT_TRUE(d.Diagram().m_wires[0].m_points.empty());
    EXPECT_EQ(d.Out("I01").m_nLinkCount, 1);
}

TEST(Layout, RowsPastTheGridContinueDownwards)
{
    // 18 gates with three sources each: the last gates of the right-most column count past row 49.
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
    // The 54 sources do not fit one column.
    EXPECT_EQ(script.Dialogs().size(), 1);
    ExpectAt(d, "G16", 7, 48);
    ExpectAt(d, "G17", 7, 51);
    EXPECT_EQ(d.Diagram().m_nPages, (RowY(51) + 64) / 680 + 1);
}

// The grid's sixth row would stand across the boundary of pages 1 and 2: the rows close up just so
// far that six fit the first page; eight, which cannot, keep the grid's pitch and the sixth row
// starts the second page on its own first row.
TEST(Layout, PageCountFollowsTheLowestBlock)
{
    for (const int nOutputs : {6, 8}) {
        CWiredDiagram d{CWiredDiagram::Host::Diagram};
        for (int k = 1; k <= nOutputs; ++k)
            d.Add(ITEM_MARKER, "M0" + std::to_string(k));
        d.Diagram().AutoLayout();
        const std::string last = "M0" + std::to_string(nOutputs);
        const CItemBase &item = *d.Diagram().m_items.GetAt(d.Diagram().m_items.FindByName(last));
        EXPECT_EQ(item.m_nX, kColumnX[7]);
        EXPECT_EQ(d.Diagram().m_nPages, nOutputs == 6 ? 1 : 2);
        EXPECT_EQ(item.m_nY, nOutputs == 6 ? 40 + 5 * 112 : 680 + 40 + 2 * 124);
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

TEST(Layout, JunctionPairIsLaidOutWithItsBlocks)
{
    CWiredDiagram d{CWiredDiagram::Host::Diagram};
    d.Add(ITEM_INPUT, "I01");
    d.Add(ITEM_AND, "B01");
    d.Wire("I01", "0", "B01", "1");
    ASSERT_TRUE(d.Diagram().InsertSplitPoint(0));
    d.Diagram().AutoLayout();
    ExpectAt(d, "B01", 7, 0);
    ExpectAt(d, "101", 7, 1);
    ExpectAt(d, "102", 6, 0);
    ExpectAt(d, "I01", 6, 1);
    EXPECT_EQ(d.Out("102", "").m_nX, kColumnX[6] + 48);
    EXPECT_EQ(d.Out("102", "").m_nY, RowY(0) + 12);
    EXPECT_EQ(d.In("101", "").m_nX, kColumnX[7]);
    EXPECT_EQ(d.Diagram().m_wires.GetCount(), 2);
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

TEST(Layout, ExitHalvesStartInTheRightColumnAndEndLeftOfTheBlockTheyFeed)
{
    // An exit half's output has no number, so it never counts as driving: each pair takes two
    // rows of the right-most column besides its gate. The gate queues the exit half again, and
    // that second placement, one column to the left, is the one that stays.
    CWiredDiagram d{CWiredDiagram::Host::View};
    GatesThroughJunctions(d, 16);
    platform::ScopedDialogScript script;
    d.Diagram().AutoLayout();
    EXPECT_TRUE(script.Dialogs().isEmpty());
    // Past the first page the rows are spaced for the pages: each block keeps its column and its
    // grid row's place in the order of the rows.
    std::vector<std::pair<std::string, int>> rows;
    for (int g = 1; g <= 16; ++g) {
        ExpectColumn(d, "B" + std::to_string(g), 7);
        ExpectColumn(d, std::to_string(100 + 2 * g - 1), 7);
        ExpectColumn(d, std::to_string(100 + 2 * g), 6);
        rows.emplace_back("B" + std::to_string(g), 3 * (g - 1));
        rows.emplace_back(std::to_string(100 + 2 * g - 1), 3 * (g - 1) + 1);
        rows.emplace_back(std::to_string(100 + 2 * g), g == 1 ? 0 : g);
    }
    ExpectColumn(d, "I01", 6);
    rows.emplace_back("I01", 1);
    ExpectRowOrder(d, rows);
    EXPECT_EQ(d.Diagram().m_wires.GetCount(), 32);
}

TEST(Layout, SeventeenPairsOverflowTheRightColumn)
{
    // 17 gates, 17 entry halves and 17 exit halves make 51 blocks for the right-most column.
    CWiredDiagram d{CWiredDiagram::Host::View};
    GatesThroughJunctions(d, 17);
    std::vector<std::pair<int, int>> before;
    for (const auto &pItem : d.Diagram().m_items)
        before.emplace_back(pItem->m_nX, pItem->m_nY);
    platform::ScopedDialogScript script;
    script.Accept();
    d.Diagram().AutoLayout();
    ASSERT_EQ(script.Dialogs().size(), 1);
    for (int i = 0; i < d.Diagram().m_items.GetCount(); ++i) {
        EXPECT_EQ(d.Diagram().m_items[i]->m_nX, before[static_cast<std::size_t>(i)].first) << i;
        EXPECT_EQ(d.Diagram().m_items[i]->m_nY, before[static_cast<std::size_t>(i)].second) << i;
    }
    EXPECT_EQ(d.Diagram().m_wires.GetCount(), 34) << "every wire is rebuilt";
}

TEST(Layout, ExitHalfDrivingNothingStaysInTheRightColumn)
{
    CWiredDiagram d{CWiredDiagram::Host::Diagram};
    d.Add(ITEM_INPUT, "I01");
    d.Add(ITEM_NOT, "B01");
    d.Wire("I01", "0", "B01", "1");
    ASSERT_TRUE(d.Diagram().InsertSplitPoint(0));
    d.In("B01", "1").m_strPeer.clear(); // the gate no longer reads the pair
    d.In("B01", "1").m_nPeerPin = 0;
    d.Diagram().AutoLayout();
    ExpectAt(d, "B01", 7, 0);
    ExpectAt(d, "101", 7, 1);
    ExpectAt(d, "102", 7, 2);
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
