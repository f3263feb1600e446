/*
 * Edits small diagrams through single calls on CDiagram and checks that blocks, pins and wires
 * still agree afterwards. Pins, wires and link counts describe the same connections, so an edit to
 * one has to reach the others in the same call. Two fixtures supply a diagram with one junction
 * pair and one with a running shift block. Further tests cover link addresses, the clamping of
 * counters, the bends of wires into blocks with several inputs, and lookups by name and type.
 */
#include "support/WiredDiagram.h"

#include <gtest/gtest.h>

#include <set>

namespace {

std::set<std::string> BlockNames(CDiagram &diagram)
{
    // A set, so that tests compare which blocks remain and not their order in the list; two blocks
    // of one name would count as one.
    std::set<std::string> names;
    for (const auto &pItem : diagram.m_items)
        names.insert(pItem->m_strName);
    return names;
}

// No wire refers to a pin that is gone.
void ExpectNoDanglingWires(CDiagram &diagram)
{
    for (const CWire &wire : diagram.m_wires) {
        EXPECT_NE(diagram.m_pins.FindById(wire.m_nFromPin), nullptr) << wire.m_strFrom << " -> " << wire.m_strTo;
        EXPECT_NE(diagram.m_pins.FindById(wire.m_nToPin), nullptr) << wire.m_strFrom << " -> " << wire.m_strTo;
    }
}

TEST(PinEdits, TimerModeChangeAddsAThirdInput)
{
    CWiredDiagram d{CWiredDiagram::Host::Diagram};
    auto &timer = dynamic_cast<CTimer &>(d.AddWithPins(ITEM_TIMER, "T1", {"0", "1"}, {"1", "2"}, 100, 200));
    // The mode goes in before the pin edit, because the call places the block's pins as well as
    // adding one. The count 5 matches the pins after the edit: two outputs and three inputs.
    timer.m_nMode = 1;
    timer.m_nInputCount = 5;
    // The arguments after the block are the pin's number, 1 to add or 0 to remove, and the
    // direction, 1 for an output and 0 for an input.
    d.Diagram().AddOrRemovePin(&timer, 3, 1, 0);
    const CPinInfo &added = d.In("T1", "3");
    // Four pins exist already, so the new one gets the next id.
    EXPECT_EQ(added.m_nId, 5);
    EXPECT_EQ(added.m_strPeer, "");
    EXPECT_EQ(d.In("T1", "1").m_nY, 215);
    EXPECT_EQ(d.In("T1", "2").m_nY, 230);
    EXPECT_EQ(added.m_nY, 245);
    EXPECT_EQ(added.m_nX, 100);
}

TEST(PinEdits, Mode7CounterInputsSitAtTheirFixedHeights)
{
    CWiredDiagram d{CWiredDiagram::Host::Diagram};
    auto &counter =
        dynamic_cast<CCounter &>(d.AddWithPins(ITEM_COUNTER, "C1", {"0", "1"}, {"1", "2", "3", "4"}, 0, 300));
    counter.m_nMode = 7;
    counter.m_nInputCount = 7;
    d.Diagram().AddOrRemovePin(&counter, 5, 1, 0);
    // Offsets of 3, 15, 27, 40 and 52 from the top at 300. The steps are 12, 12, 13 and 12, so a
    // fixed whole-number pitch would not reproduce them.
    const int expected[] = {303, 315, 327, 340, 352};
    for (int k = 1; k <= 5; ++k)
        EXPECT_EQ(d.In("C1", std::to_string(k)).m_nY, expected[k - 1]) << k;
}

TEST(PinEdits, Mode6TimerGetsItsSecondValueOutput)
{
    CWiredDiagram d{CWiredDiagram::Host::Diagram};
    auto &timer = dynamic_cast<CTimer &>(d.AddWithPins(ITEM_TIMER, "T1", {"0", "1"}, {"1"}, 0, 0));
    timer.m_nMode = 6;
    d.Diagram().AddOrRemovePin(&timer, 2, 1, 1);
    // The third output shares out the height anew, so the two that were there are placed again
    // with it, at steps of 15.
    EXPECT_EQ(d.Out("T1", "0").m_nY, 15);
    EXPECT_EQ(d.Out("T1", "1").m_nY, 30);
    EXPECT_EQ(d.Out("T1", "2").m_nY, 45);
    EXPECT_EQ(d.Out("T1", "2").m_nX, 60);
}

TEST(PinEdits, RemovingAPinTakesTheFirstOfThatNumberAndDirection)
{
    CWiredDiagram d{CWiredDiagram::Host::Diagram};
    auto &timer = dynamic_cast<CTimer &>(d.AddWithPins(ITEM_TIMER, "T1", {"0", "1", "2"}, {"1", "2", "3"}));
    // Input 2 and output 2 carry the same number, so the direction has to decide which of them
    // goes.
    d.Diagram().AddOrRemovePin(&timer, 2, 0, 0);
    EXPECT_EQ(d.PinIndex("T1", "2", 0), -1);
    EXPECT_GE(d.PinIndex("T1", "2", 1), 0);
    // There is no input 7, so nothing happens: the six pins less the one removed above leave five.
    d.Diagram().AddOrRemovePin(&timer, 7, 0, 0);
    EXPECT_EQ(d.Diagram().m_pins.GetCount(), 5);
}

struct JunctionFixture : ::testing::Test
{
    CWiredDiagram d{CWiredDiagram::Host::Diagram};
    // Must be declared after d, since members are initialised in the order of their declaration
    // and this reference is taken from d.
    CDiagram &diagram = d.Diagram();
    void SetUp() override
    {
        d.Add(ITEM_INPUT, "I01");
        d.Add(ITEM_AND, "B01");
        d.Add(ITEM_OUTPUT, "Q01");
        d.Wire("I01", "0", "B01", "2");
        d.Wire("I01", "0", "Q01", "1");
        // Wire 0 is the one from I01 to B01. It is replaced by I01 to 101, the entry half, and
        // 102, the exit half, to B01, which with the untouched wire to Q01 makes five blocks and
        // three wires.
        ASSERT_TRUE(diagram.InsertSplitPoint(0));
    }
};

TEST_F(JunctionFixture, DeletingAPairRemovesBothHalvesTheirPinsAndTheirWires)
{
    diagram.DeleteJunctionPair("101");
    EXPECT_EQ(BlockNames(diagram), (std::set<std::string>{"I01", "B01", "Q01"}));
    EXPECT_EQ(d.PinIndex("101", "", 0), -1);
    EXPECT_EQ(d.PinIndex("102", "", 1), -1);
    // The input the pair fed is left open and not joined to I01 again, so I01 keeps just its link
    // to Q01.
    EXPECT_EQ(d.In("B01", "2").m_nPeerPin, 0);
    EXPECT_EQ(d.In("B01", "2").m_strPeer, "");
    // The wire from the source into the entry half goes at once, not at a later reconciliation.
    ASSERT_EQ(diagram.m_wires.GetCount(), 1);
    EXPECT_EQ(diagram.m_wires[0].m_strTo, "Q01");
    EXPECT_EQ(d.Out("I01").m_nLinkCount, 1);
    ExpectNoDanglingWires(diagram);
}

TEST_F(JunctionFixture, DeletingByTheExitNameRemovesThePairToo)
{
    // Either half's name stands for the pair: the even number 102 leads to its entry half 101.
    diagram.DeleteJunctionPair("102");
    EXPECT_EQ(BlockNames(diagram), (std::set<std::string>{"I01", "B01", "Q01"}));
    EXPECT_EQ(diagram.m_wires.GetCount(), 1);
    EXPECT_EQ(d.Out("I01").m_nLinkCount, 1);
    ExpectNoDanglingWires(diagram);
}

TEST_F(JunctionFixture, OtherNamesAreIgnored)
{
    diagram.DeleteJunctionPair("I01");
    diagram.DeleteJunctionPair("");
    // I01, B01, Q01 and the two halves are five blocks, so neither call took anything away.
    EXPECT_EQ(diagram.m_items.GetCount(), 5);
    EXPECT_EQ(diagram.m_wires.GetCount(), 3);
}

TEST_F(JunctionFixture, DisconnectFirstInputRemovesThePairThatFedIt)
{
    d.Add(ITEM_AND, "B02");
    d.Wire("I01", "0", "B02", "1");
    const int nWire = d.WireIndex("I01", "B02");
    // Splitting the fourth wire brings the count to five and adds a second pair, 103 and 104.
    ASSERT_TRUE(diagram.InsertSplitPoint(nWire));

    diagram.DisconnectFirstInput("B02");

    EXPECT_EQ(d.In("B02", "1").m_strPeer, "");
    EXPECT_EQ(d.In("B02", "1").m_nPeerPin, 0);
    // Just the pair that fed B02 goes, and the one in front of B01 stays. Its two wires leave with
    // it, five less two, and I01 still feeds 101 and Q01.
    EXPECT_EQ(BlockNames(diagram), (std::set<std::string>{"I01", "B01", "B02", "Q01", "101", "102"}));
    EXPECT_EQ(diagram.m_wires.GetCount(), 3);
    EXPECT_EQ(d.Out("I01").m_nLinkCount, 2);
    ExpectNoDanglingWires(diagram);
}

TEST(PinEdits, DisconnectFirstInputKeepsAPlainSource)
{
    CWiredDiagram d{CWiredDiagram::Host::Diagram};
    d.Add(ITEM_INPUT, "I01");
    d.Add(ITEM_OUTPUT, "Q01");
    d.Wire("I01", "0", "Q01", "1");
    d.Diagram().DisconnectFirstInput("Q01");
    EXPECT_EQ(d.Diagram().m_wires.GetCount(), 0);
    EXPECT_EQ(d.Out("I01").m_nLinkCount, 0);
    // A source that is no junction half may have other uses, so the wire goes and the block stays.
    EXPECT_EQ(d.Diagram().m_items.GetCount(), 2);
    // An unknown name must be harmless.
    d.Diagram().DisconnectFirstInput("Nobody");
}

TEST(PinEdits, UnusedPairsAreAllRemovedWhateverTheirOrder)
{
    CWiredDiagram d{CWiredDiagram::Host::Diagram};
    // Two unused pairs whose exit halves stand before their entry halves, and one pair in use.
    for (const char *exitName : {"102", "104", "106"})
        d.AddWithPins(ITEM_SPLIT, exitName, {""}, {});
    // Removing a pair shifts the blocks behind it, so a scan that went on from its old index could
    // pass over the next pair.
    for (const char *entryName : {"101", "103", "105"})
        d.AddWithPins(ITEM_SPLIT, entryName, {}, {""});
    for (const char *exitName : {"102", "104", "106"})
        d.Block<CSplitBlock>(exitName).m_nValue = 1;
    d.Add(ITEM_OUTPUT, "Q01");
    d.Wire("106", "", "Q01", "1");

    d.Diagram().RemoveUnusedSplitBlocks();

    // 106 feeds Q01, which keeps the pair, and 105 stays with it although no wire leads into it.
    EXPECT_EQ(BlockNames(d.Diagram()), (std::set<std::string>{"105", "106", "Q01"}));
}

TEST(PinEdits, LoneExitHalfOutsideTheJunctionSeriesDoesNotStallTheScan)
{
    CWiredDiagram d{CWiredDiagram::Host::Diagram};
    d.AddWithPins(ITEM_SPLIT, "200", {""}, {});
    d.Block<CSplitBlock>("200").m_nValue = 1;
    d.Diagram().RemoveUnusedSplitBlocks();
    // Nothing reads 200, but it has no entry half to be removed with, so it stays. A scan that
    // began again after every unused exit half would find it each time and not end.
    EXPECT_EQ(d.Diagram().m_items.GetCount(), 1);
}

struct ShiftFixture : ::testing::Test
{
    CWiredDiagram d{CWiredDiagram::Host::Diagram};
    CDiagram &diagram = d.Diagram();
    // Points at a block the diagram owns. One test adds another block before writing through it,
    // so a block's address must survive growth of the list.
    CShift *pShift = nullptr;
    void SetUp() override
    {
        pShift = &dynamic_cast<CShift &>(d.Add(ITEM_SHIFT, "S01"));
        pShift->m_nState = 1;
        for (const char *name : {"Q01", "Q03", "Q08"})
            d.Add(ITEM_OUTPUT, name);
        d.Project().m_nShiftStep = 3;
    }
};

TEST_F(ShiftFixture, StepDrivesOneOutput)
{
    d.Block<COutput>("Q01").m_nState = 1;
    diagram.UpdateShiftOutputs();
    // Steps count from 1 and the image from 0, so step 3 sets index 2.
    EXPECT_EQ(d.Project().m_ioQ, (std::array<int, 8>{0, 0, 1, 0, 0, 0, 0, 0}));
    const CItemBase &q03 = d.Block<COutput>("Q03");
    EXPECT_EQ(q03.m_nState, 1);
    EXPECT_EQ(q03.m_bForced, 1);
    EXPECT_EQ(q03.m_nPrevState, 0);
    // Q01 was on and is not the current step: it is switched off, its old state goes to
    // m_nPrevState, and it is marked as forced like the output that is on.
    const CItemBase &q01 = d.Block<COutput>("Q01");
    EXPECT_EQ(q01.m_nState, 0);
    EXPECT_EQ(q01.m_nPrevState, 1);
    EXPECT_EQ(q01.m_bForced, 1);
}

TEST_F(ShiftFixture, StoppedShiftAndSecondShiftDriveNothing)
{
    auto &second = dynamic_cast<CShift &>(d.Add(ITEM_SHIFT, "S02"));
    second.m_nState = 1;
    // S02 runs and would drive the Y outputs, but the stopped S01 comes first. Both images stay
    // zero, so S02 does not step in for it.
    second.m_nOutputKind = 1;
    pShift->m_nState = 0;
    diagram.UpdateShiftOutputs();
    EXPECT_EQ(d.Project().m_ioQ, (std::array<int, 8>{}));
    EXPECT_EQ(d.Project().m_ioY, (std::array<int, 12>{}));
    EXPECT_EQ(d.Block<COutput>("Q03").m_bForced, 0);
}

TEST_F(ShiftFixture, OutputCountFromAFileIsClippedToTheImage)
{
    pShift->m_nOutputKind = 1;
    // The Y image has twelve entries, so a count of 40 has to be cut to 12 before it serves as a
    // bound. Step 12 then sets the last entry, index 11.
    pShift->m_nOutputCount = 40;
    d.Project().m_nShiftStep = 12;
    diagram.UpdateShiftOutputs();
    EXPECT_EQ(d.Project().m_ioY[11], 1);
    EXPECT_EQ(d.Project().m_ioY[2], 0);
    EXPECT_EQ(d.Project().m_ioQ, (std::array<int, 8>{}));
}

TEST(PinEdits, SendingLinksFollowTheStationNumber)
{
    CWiredDiagram d{CWiredDiagram::Host::Diagram};
    d.Project().m_nStationNo = 13;
    auto &send = dynamic_cast<CLink &>(d.Add(ITEM_LINK, "L01"));
    auto &receive = dynamic_cast<CLink &>(d.Add(ITEM_LINK, "L02"));
    // With this address mode the link keeps the address it was given, 3, whatever the station
    // number is.
    receive.m_nAddressMode = 1;
    receive.m_nAddress = 3;
    d.Diagram().UpdateLinkAddresses();
    EXPECT_EQ(send.m_nStation, 5);
    // The results fit the remainder of the station number by 8, with the address at 8 times that
    // plus 1: 13 leaves 5 and gives 41, and 99 below leaves 3 and gives 25.
    EXPECT_EQ(send.m_nAddress, 41);
    EXPECT_EQ(receive.m_nAddress, 3);
    d.Project().m_nStationNo = 99;
    d.Diagram().UpdateLinkAddresses();
    EXPECT_EQ(send.m_nAddress, 25);
}

TEST(PinEdits, CounterClampedOnlyWhileSimulatingAndOnlyInModes0And2)
{
    CWiredDiagram d{CWiredDiagram::Host::Diagram};
    auto &c0 = dynamic_cast<CCounter &>(d.Add(ITEM_COUNTER, "C1"));
    c0.m_nPreset = 5;
    c0.m_nCurrent = 9;
    // Another block bearing the same name is no counter and is left alone.
    d.Add(ITEM_AND, "C1");
    auto &c1 = dynamic_cast<CCounter &>(d.Add(ITEM_COUNTER, "C2"));
    c1.m_nMode = 1;
    c1.m_nPreset = 5;
    c1.m_nCurrent = 9;
    CDiagram &diagram = d.Diagram();
    // Simulation is still off, so the value 9 stays above the preset of 5; the same call brings it
    // down once the flag is set.
    diagram.ClampCounterValue("C1");
    EXPECT_EQ(c0.m_nCurrent, 9);
    d.Project().m_bSimulate = 1;
    diagram.ClampCounterValue("C1");
    diagram.ClampCounterValue("C2");
    EXPECT_EQ(c0.m_nCurrent, 5);
    // C2 has the same numbers but runs in mode 1, where the value may exceed the preset.
    EXPECT_EQ(c1.m_nCurrent, 9);
}

struct RouteCase
{
    const char *label;
    CPoint source;
    CPoint input;
    bool selfWire;
    std::vector<CPoint> bends;
};

class RouteInputWires : public ::testing::TestWithParam<RouteCase>
{
};

TEST_P(RouteInputWires, StaggersTheWiresIntoMultiInputBlocks)
{
    const RouteCase &c = GetParam();
    CWiredDiagram d{CWiredDiagram::Host::Diagram};
    d.Add(ITEM_AND, "B01");
    d.Add(ITEM_INPUT, "I01");
    // Pin positions are written directly instead of coming from a layout, so that each case
    // controls the exact coordinates.
    d.In("B01", "2").m_nX = c.input.x;
    d.In("B01", "2").m_nY = c.input.y;
    const std::string source = c.selfWire ? "B01" : "I01";
    d.Out(source).m_nX = c.source.x;
    d.Out(source).m_nY = c.source.y;
    d.Wire(source, "0", "B01", "2");
    d.Diagram().RouteInputWires();
    EXPECT_EQ(d.Diagram().m_wires[0].m_points, c.bends);
}

// From the left the turn is at x 927, halfway between 893 and 961. From the right it is at a
// height between the pins: half of 29 is cut to 14, and 100 less 14 gives 86, while 71 plus 14
// would give 85. A block wired to itself has its wire led 60 below both pins.
INSTANTIATE_TEST_SUITE_P(
    PinEdits, RouteInputWires,
    ::testing::Values(RouteCase{"FromTheLeft", {893, 100}, {961, 70}, false, {{927, 100}, {927, 70}}},
                      RouteCase{"FromTheRight", {1000, 100}, {961, 71}, false, {{1000, 86}, {961, 86}}},
                      RouteCase{"FromItself", {1021, 70}, {961, 70}, true, {{1021, 130}, {961, 130}}}),
    [](const auto &info) { return std::string(info.param.label); });

TEST(PinEdits, RouteInputWiresLeavesTwoInputBlocksAndUnknownSourcesAlone)
{
    CWiredDiagram d{CWiredDiagram::Host::Diagram};
    d.Add(ITEM_INPUT, "I01");
    d.Add(ITEM_OUTPUT, "Q01");
    d.Add(ITEM_AND, "B01");
    d.Wire("I01", "0", "Q01", "1");
    d.Wire("I01", "0", "B01", "1");
    CDiagram &diagram = d.Diagram();
    // Bends that no routing would produce, so that any change to either wire shows.
    diagram.m_wires[0].m_points = {CPoint{1, 1}, CPoint{1, 2}};
    diagram.m_wires[1].m_points = {CPoint{3, 3}, CPoint{3, 4}};
    // B01 has several inputs and would be routed, but no pin has this id, so there is no start to
    // measure from and the old bends stay.
    diagram.m_wires[1].m_nFromPin = 999;
    diagram.RouteInputWires();
    EXPECT_EQ(diagram.m_wires[0].m_points, (std::vector<CPoint>{{1, 1}, {1, 2}}));
    EXPECT_EQ(diagram.m_wires[1].m_points, (std::vector<CPoint>{{3, 3}, {3, 4}}));
}

TEST(PinEdits, RouteInputWiresSurvivesAShiftInputCountFromADamagedFile)
{
    CWiredDiagram d{CWiredDiagram::Host::Diagram};
    d.Add(ITEM_INPUT, "I01", 0, 40);
    d.Add(ITEM_SHIFT, "S01", 300, 40);
    d.Wire("I01", "0", "S01", "1");
    d.Block<CShift>("S01").m_nInputCount = -1;
    CDiagram &diagram = d.Diagram();
    diagram.RouteInputWires();
    // The stagger falls back to a divisor of one, which puts the bends at the input pin's own x,
    // on the tip of the block's next input: the wire keeps that shape, its turn between the two.
    const CPinInfo &in = d.In("S01", "1");
    const CPinInfo &out = d.Out("I01");
    const std::vector<CPoint> &bends = diagram.m_wires[0].m_points;
    // Stops the test here if the count is wrong, because the lines below index both bends.
    ASSERT_EQ(bends.size(), 2u);
    // The x of the turn is left open: both bends must share it, the first at the height of the
    // output and the second at that of the input, and it must lie strictly between the two pins.
    EXPECT_EQ(bends[0], (CPoint{bends[1].x, out.m_nY}));
    EXPECT_EQ(bends[1], (CPoint{bends[0].x, in.m_nY}));
    EXPECT_GT(bends[0].x, out.m_nX);
    EXPECT_LT(bends[0].x, in.m_nX);
}

TEST(PinEdits, Lookups)
{
    CWiredDiagram d{CWiredDiagram::Host::Diagram};
    d.Add(ITEM_AND, "B01");
    EXPECT_FALSE(d.Diagram().HasAnalogCompareBlock());
    d.Add(ITEM_ANALOG_COMPARE, "G01");
    EXPECT_TRUE(d.Diagram().HasAnalogCompareBlock());
    EXPECT_TRUE(d.Diagram().HasItemNamed("B01", ITEM_AND));
    // Name and type must both match: B01 exists, but as an AND.
    EXPECT_FALSE(d.Diagram().HasItemNamed("B01", ITEM_OR));
    EXPECT_FALSE(d.Diagram().HasItemNamed("B02", ITEM_AND));
}

} // namespace
