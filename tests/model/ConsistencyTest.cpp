/*
 * Builds small diagrams in memory and checks that their blocks, pins, wires and operand table
 * agree after a repair or an edit. Each test owns a CWiredDiagram; the tests often write pin or
 * block fields directly to leave the diagram half updated, then call one CDiagram method and look
 * at the result. The input pin is the side that counts: ResolveWireEnds brings wires and link
 * counts in line with the peer stored there, so edits that touch only pins need it afterwards. Two
 * parameterized suites cover the completeness check and the scaling of linked timer presets.
 */
#include "support/WiredDiagram.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace {

// Every wire has both of its pins, the input pin names the wire's source, and every output pin
// counts exactly the wires that leave it.
void ExpectConsistent(CDiagram &diagram)
{
    // An ASSERT that fails here leaves this helper, not the calling test. That is enough to keep
    // the null pin from being dereferenced below, but the caller carries on with its next line.
    for (const CWire &wire : diagram.m_wires) {
        const CPinInfo *pFrom = diagram.m_pins.FindById(wire.m_nFromPin);
        const CPinInfo *pTo = diagram.m_pins.FindById(wire.m_nToPin);
        ASSERT_NE(pFrom, nullptr) << wire.m_strFrom << " -> " << wire.m_strTo;
        ASSERT_NE(pTo, nullptr) << wire.m_strFrom << " -> " << wire.m_strTo;
        EXPECT_EQ(pTo->m_strPeer, wire.m_strFrom);
        EXPECT_EQ(pTo->m_nPeerPin, 1);
    }
    // Recounting from the wire list catches a link count that went stale when a wire was dropped
    // or added without updating its source pin.
    for (const CPinInfo &pin : diagram.m_pins) {
        if (!pin.IsOutput())
            continue;
        int nWires = 0;
        for (const CWire &wire : diagram.m_wires)
            nWires += wire.m_nFromPin == pin.m_nId ? 1 : 0;
        EXPECT_EQ(pin.m_nLinkCount, nWires) << pin.m_strOwner << "/" << pin.m_strPin;
    }
}

std::set<std::string> BlockNames(CDiagram &diagram)
{
    // The set makes comparisons independent of block order, but it also merges equal names, so a
    // duplicated block would not show up here.
    std::set<std::string> names;
    for (const auto &pItem : diagram.m_items)
        names.insert(pItem->m_strName);
    return names;
}

// A controller with 12 inputs, 8 of most kinds, 2 high-speed inputs, 16 timers and counters.
void SetTypicalModel(CWiredDiagram &d)
{
    // Free counts expected further down derive from these numbers: 12 for KIND_I, 8 for KIND_Q, 8
    // for KIND_AI and 16 timers. Changing one means recomputing those results.
    d.SetModelCounts(12, 8, 8, 12, 12, 15, 2, 8, 15, 15, 2, 1, 16, 16, 8, 8);
}

TEST(OperandUsage, RebuiltFromTheBlocksAfterUndo)
{
    CWiredDiagram d{CWiredDiagram::Host::Diagram};
    SetTypicalModel(d);
    d.Add(ITEM_OUTPUT, "Q01");
    d.Add(ITEM_OUTPUT, "Q03");
    // The cast to a reference throws if the block has another type, so a wrong type fails the test
    // instead of writing into the wrong object.
    auto &timer = dynamic_cast<CTimer &>(d.Add(ITEM_TIMER, "T02"));
    // In mode 6 a timer takes up two numbers. Numbers start at 1 and entries at 0, so 2 and 5 mark
    // entries 1 and 4 and leave 16 - 2 = 14 free.
    timer.m_nMode = 6;
    timer.m_nNumber = 2;
    timer.m_nNumber2 = 5;
    // Stale flags from before the undo.
    COperandTable &table = *d.Project().m_pOperandTable;
    // No block stands behind entry 5 here or timer entry 9 below, so both must be back at 0 after
    // the rebuild. A rebuild that only added marks would keep them.
    table.Group(KIND_Q).m_used[5] = 1;
    table.m_timers.m_used[9] = 1;

    d.Diagram().RebuildOperandUsage();

    const COperandGroup &q = table.Group(KIND_Q);
    EXPECT_EQ(q.m_used, (std::vector<std::uint8_t>{1, 0, 1, 0, 0, 0, 0, 0}));
    // Q01 and Q03 are taken out of 8. The stale mark must not lower the count to 5.
    EXPECT_EQ(q.m_nFree, 6);
    EXPECT_EQ(table.m_timers.m_used[1], 1);
    EXPECT_EQ(table.m_timers.m_used[4], 1);
    EXPECT_EQ(table.m_timers.m_used[9], 0);
    EXPECT_EQ(table.m_timers.m_nFree, 14);
    // The diagram has no input block, so all 12 entries stay free.
    EXPECT_EQ(table.Group(KIND_I).m_nFree, 12);
}

TEST(OperandUsage, HexNumberedOperandMarksItsEntry)
{
    CWiredDiagram d{CWiredDiagram::Host::Diagram};
    SetTypicalModel(d);
    d.Add(ITEM_INPUT, "I0A");
    d.Diagram().RebuildOperandUsage();
    // The digits after the letter are hexadecimal: 0A is 10, which is entry 9.
    EXPECT_EQ(d.Project().m_pOperandTable->Group(KIND_I).m_used[9], 1);
}

TEST(OperandUsage, EightInputModelFindsI09AndI0AByName)
{
    CWiredDiagram d{CWiredDiagram::Host::Diagram};
    d.SetModelCounts(8, 4, 4, 0, 0, 0, 0, 0, 8, 0, 0, 0, 4, 4, 0, 0);
    // I09 and I0A would be entries 8 and 9 if the number gave the position, which is past the end
    // of an 8-entry table. They have to be found by name and land in the last two entries, 6 and
    // 7.
    for (const char *name : {"I09", "I0A", "I07"})
        d.Add(ITEM_INPUT, name);
    d.Diagram().RebuildOperandUsage();
    const COperandGroup &inputs = d.Project().m_pOperandTable->Group(KIND_I);
    // Must stop the test on a wrong size, since the comparison below assumes eight entries.
    ASSERT_EQ(inputs.m_used.size(), 8u);
    EXPECT_EQ(inputs.m_used, (std::vector<std::uint8_t>{0, 0, 0, 0, 0, 0, 1, 1}));
    // I07 is no operand of this model: it marks nothing, but it is still a block of the kind.
    EXPECT_EQ(inputs.m_nFree, 5);
}

TEST(OperandUsage, PoolsCountModesAndIgnoreNumbersOutsideThem)
{
    CWiredDiagram d{CWiredDiagram::Host::Diagram};
    // Leaves two counters and one clock in the model, so that three counter blocks overrun their
    // pool.
    d.SetModelCounts(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 1, 1);
    auto &c1 = dynamic_cast<CCounter &>(d.Add(ITEM_COUNTER, "C1"));
    c1.m_nNumber = 1;
    c1.m_nMode = 7;
    auto &c2 = dynamic_cast<CCounter &>(d.Add(ITEM_COUNTER, "C2"));
    // Number 9 lies outside the pool of two and marks nothing, yet the block still counts towards
    // the free count and, through mode 6, towards the high mode counters.
    c2.m_nNumber = 9;
    c2.m_nMode = 6;
    auto &c3 = dynamic_cast<CCounter &>(d.Add(ITEM_COUNTER, "C3"));
    // Zero is outside the range too, because numbers start at 1. Taken as an index it would give
    // entry -1.
    c3.m_nNumber = 0;
    dynamic_cast<CRTC &>(d.Add(ITEM_RTC, "R1")).m_nNumber = 1;
    d.Diagram().RebuildOperandUsage();
    const COperandTable &table = *d.Project().m_pOperandTable;
    EXPECT_EQ(table.m_counters.m_used, (std::vector<std::uint8_t>{1, 0}));
    // Two counters less three blocks gives -1. The value is not clamped at zero, so code that
    // reads it must allow for negative numbers.
    EXPECT_EQ(table.m_counters.m_nFree, -1) << "more counters than the model has stay visible";
    // C1 in mode 7 and C2 in mode 6 are counted; C3 keeps its initial mode and is not.
    EXPECT_EQ(d.Project().m_nHighModeCounters, 2);
    EXPECT_EQ(table.m_rtcs.m_used, (std::vector<std::uint8_t>{1}));
    EXPECT_EQ(table.m_rtcs.m_nFree, 0);
}

TEST(ResolveWireEnds, DropsAWireWhoseInputNamesAnotherSource)
{
    CWiredDiagram d{CWiredDiagram::Host::Diagram};
    d.Add(ITEM_INPUT, "I01");
    d.Add(ITEM_INPUT, "I02");
    d.Add(ITEM_OUTPUT, "Q01");
    d.Wire("I01", "0", "Q01", "1");
    // Name and id are changed together so that the pin refers to a real output pin, while the wire
    // still starts at I01. The pin wins over the wire.
    d.In("Q01", "1").m_strPeer = "I02";
    // Despite its name, m_nPeerIndex holds the id of the source pin, not its position in the list.
    d.In("Q01", "1").m_nPeerIndex = d.Out("I02").m_nId;

    d.Diagram().ResolveWireEnds();

    ASSERT_EQ(d.Diagram().m_wires.GetCount(), 1);
    EXPECT_EQ(d.Diagram().m_wires[0].m_strFrom, "I02");
    // The old source must lose its link as well, or I01 would still seem to drive something.
    EXPECT_EQ(d.Out("I01").m_nLinkCount, 0);
    EXPECT_EQ(d.Out("I02").m_nLinkCount, 1);
    ExpectConsistent(d.Diagram());
}

TEST(ResolveWireEnds, GivesALinkedInputItsWire)
{
    CWiredDiagram d{CWiredDiagram::Host::Diagram};
    d.Add(ITEM_INPUT, "I01");
    d.Add(ITEM_OUTPUT, "Q01");
    d.Add(ITEM_OUTPUT, "Q02");
    d.In("Q01", "1").m_strPeer = "I01";
    d.In("Q01", "1").m_nPeerIndex = d.Out("I01").m_nId;
    // A peer name without a matching output pin gets no wire.
    d.In("Q02", "1").m_strPeer = "I01";
    // No pin has this id. The peer name alone is valid, which shows that a wire is made from the
    // id and not from the name.
    d.In("Q02", "1").m_nPeerIndex = 4242;

    d.Diagram().ResolveWireEnds();

    ASSERT_EQ(d.Diagram().m_wires.GetCount(), 1);
    EXPECT_EQ(d.Diagram().m_wires[0].m_strTo, "Q01");
    // The test never sets this field; ResolveWireEnds fills it in together with the new wire.
    EXPECT_EQ(d.In("Q01", "1").m_nPeerPin, 1);
    EXPECT_EQ(d.Out("I01").m_nLinkCount, 1);
    d.Diagram().ResolveWireEnds();
    EXPECT_EQ(d.Diagram().m_wires.GetCount(), 1) << "a second run changes nothing";
}

TEST(Consistency, RemovingABlockAndItsPinsLeavesNoWireWithoutPins)
{
    CWiredDiagram d{CWiredDiagram::Host::Diagram};
    d.Add(ITEM_INPUT, "I01");
    d.Add(ITEM_INPUT, "I02");
    d.Add(ITEM_AND, "B01");
    d.Add(ITEM_OUTPUT, "Q01");
    d.Wire("I01", "0", "B01", "1");
    d.Wire("I02", "0", "B01", "2");
    d.Wire("B01", "0", "Q01", "1");
    CDiagram &diagram = d.Diagram();
    // Confirms that the diagram is complete before the deletion, so the failed check at the end
    // can be put down to the missing gate.
    ASSERT_TRUE(diagram.CheckDiagram());

    // Delete B01 the way the editor does: the block and its pins.
    diagram.m_items.RemoveAt(diagram.m_items.FindByName("B01"));
    // Runs backwards because RemoveAt moves later pins down by one; a forward loop would skip the
    // pin after each removed one.
    for (int n = diagram.m_pins.GetCount() - 1; n >= 0; --n) {
        if (diagram.m_pins[n].m_strOwner == "B01")
            diagram.m_pins.RemoveAt(n);
    }
    // Removing block and pins leaves the three wires in place with ends that no longer exist. This
    // call drops them and resets the link counts of I01 and I02.
    diagram.ResolveWireEnds();

    EXPECT_EQ(diagram.m_wires.GetCount(), 0);
    EXPECT_EQ(d.Out("I01").m_nLinkCount, 0);
    EXPECT_EQ(d.Out("I02").m_nLinkCount, 0);
    EXPECT_FALSE(diagram.CheckDiagram()) << "I01 now drives nothing";
    ExpectConsistent(diagram);
}

TEST(Consistency, CreateMissingItemsCompletesPanelProgramming)
{
    CWiredDiagram d{CWiredDiagram::Host::Diagram};
    SetTypicalModel(d);
    d.Add(ITEM_INPUT, "I02");
    d.Add(ITEM_AND, "B01", 300, 300);
    d.Add(ITEM_OUTPUT, "Q01");
    d.Wire("I02", "0", "B01", "1");
    d.Wire("B01", "0", "Q01", "1");
    // The panel writes I03 into input 1 of the gate; no block I03 exists.
    d.In("B01", "1").m_strPeer = "I03";
    // Taken before the call, because the new pin gets the next id after the highest one in use,
    // even though the pin of I02 goes away in the same call.
    const int nMaxId = d.Diagram().m_pins.GetMaxId();

    d.Diagram().CreateMissingItems();

    // I02 is gone as well as I03 added: once the gate reads I03, nothing uses I02.
    EXPECT_EQ(BlockNames(d.Diagram()), (std::set<std::string>{"B01", "Q01", "I03"}));
    const CItemBase &i03 = d.Block<CInput>("I03");
    EXPECT_EQ(i03.m_nType, ITEM_INPUT);
    const CPinInfo &out = d.Out("I03");
    EXPECT_EQ(out.m_nId, nMaxId + 1);
    // The output pin sits at a fixed offset of 60 and 30 from the block position, so the two must
    // be placed together.
    EXPECT_EQ(out.m_nX, i03.m_nX + 60);
    EXPECT_EQ(out.m_nY, i03.m_nY + 30);
    EXPECT_EQ(d.PinIndex("I02", "0", 1), -1);
    const COperandGroup &inputs = d.Project().m_pOperandTable->Group(KIND_I);
    // The operand table follows the swap: entry 2 for I03 is set and entry 1 for I02 is clear.
    EXPECT_EQ(inputs.m_used[2], 1);
    EXPECT_EQ(inputs.m_used[1], 0);
}

TEST(Consistency, CreateMissingItemsGivesSpecialInputsTheirDefaultSources)
{
    CWiredDiagram d{CWiredDiagram::Host::Diagram};
    SetTypicalModel(d);
    // Entry 0 belongs to channel Ai01 and is the value the created block must pick up.
    d.Project().m_fAnalogIn[0] = 3.25f;
    auto &counter = dynamic_cast<CCounter &>(d.AddWithPins(ITEM_COUNTER, "C1", {"0", "1"}, {"1", "2", "3"}));
    counter.m_nMode = 7;
    d.AddWithPins(ITEM_ANALOG_COMPARE, "G1", {"0"}, {"1", "2", "3"});
    d.Add(ITEM_OUTPUT, "Q01");
    d.Add(ITEM_OUTPUT, "Q02");
    d.Wire("C1", "0", "Q01", "1");
    d.Wire("G1", "0", "Q02", "1");
    EXPECT_FALSE(d.Diagram().CheckDiagram());

    d.Diagram().CreateMissingItems();

    EXPECT_EQ(d.In("C1", "1").m_strPeer, "HS-I01");
    EXPECT_EQ(d.In("C1", "1").m_nPeerPin, 1);
    // Only inputs that the block's mode requires get a default source. Input 2 of the counter and
    // input 1 of the comparator stay open.
    EXPECT_EQ(d.In("C1", "2").m_strPeer, "");
    EXPECT_EQ(d.In("G1", "2").m_strPeer, "Ai01");
    EXPECT_EQ(d.In("G1", "3").m_strPeer, "Ai01");
    EXPECT_EQ(d.In("G1", "1").m_strPeer, "");
    EXPECT_EQ(d.Block<CHSInput>("HS-I01").m_nType, ITEM_HSINPUT);
    EXPECT_FLOAT_EQ(d.Block<CAinput>("Ai01").m_fValue, 3.25f);
    EXPECT_EQ(d.Project().m_pOperandTable->Group(KIND_HSI).m_used[0], 1);
}

TEST(Consistency, SecondHighSpeedInputWhenTheFirstIsInUse)
{
    CWiredDiagram d{CWiredDiagram::Host::Diagram};
    SetTypicalModel(d);
    // The flag alone makes HS-I01 count as taken; no such block exists in the diagram. The choice
    // therefore depends on the operand table as it stands when the call starts.
    d.Project().m_pOperandTable->Group(KIND_HSI).m_used[0] = 1;
    auto &counter = dynamic_cast<CCounter &>(d.AddWithPins(ITEM_COUNTER, "C1", {"0"}, {"1"}));
    counter.m_nMode = 6;
    d.Add(ITEM_OUTPUT, "Q01");
    d.Wire("C1", "0", "Q01", "1");
    d.Diagram().CreateMissingItems();
    EXPECT_EQ(d.In("C1", "1").m_strPeer, "HS-I02");
}

TEST(Consistency, CreateMissingItemsLeavesAnalogValueOfAChannelOutsideTheImageAlone)
{
    CWiredDiagram d{CWiredDiagram::Host::Diagram};
    SetTypicalModel(d);
    d.Add(ITEM_OUTPUT, "Q01");
    d.In("Q01", "1").m_strPeer = "Ai0C";
    d.Diagram().CreateMissingItems();
    // 0C is channel 12. The block is still created, but it finds no input value and stays at 0.
    EXPECT_FLOAT_EQ(d.Block<CAinput>("Ai0C").m_fValue, 0.0f);
}

struct CheckCase
{
    // Becomes part of the test name, so it must be unique within the suite and hold nothing but
    // letters, digits and underscores.
    const char *label;
    bool expected;
    std::function<void(CWiredDiagram &)> build;
};

class CheckDiagram : public ::testing::TestWithParam<CheckCase>
{
};

TEST_P(CheckDiagram, PassesOnlyCompleteDiagrams)
{
    CWiredDiagram d{CWiredDiagram::Host::Diagram};
    GetParam().build(d);
    EXPECT_EQ(d.Diagram().CheckDiagram(), GetParam().expected);
}

// The cases vary one thing at a time: a source or gate that drives nothing fails, and so does an
// output or a required input left open. Blocks that need no outgoing wire, such as the HMI, pass.
INSTANTIATE_TEST_SUITE_P(
    Consistency, CheckDiagram,
    ::testing::Values(
        CheckCase{"Empty", true, [](CWiredDiagram &) {}},
        CheckCase{"InputDrivingNothing", false, [](CWiredDiagram &d) { d.Add(ITEM_INPUT, "I01"); }},
        CheckCase{"InputToOutput", true,
                  [](CWiredDiagram &d) {
                      d.Add(ITEM_INPUT, "I01");
                      d.Add(ITEM_OUTPUT, "Q01");
                      d.Wire("I01", "0", "Q01", "1");
                  }},
        CheckCase{"OutputWithoutInput", false, [](CWiredDiagram &d) { d.Add(ITEM_OUTPUT, "Q01"); }},
        CheckCase{"GateDrivingNothing", false,
                  [](CWiredDiagram &d) {
                      // I01 and the gate input are wired, so the open gate output is the one thing
                      // left to fail.
                      d.Add(ITEM_INPUT, "I01");
                      d.Add(ITEM_AND, "B01");
                      d.Wire("I01", "0", "B01", "1");
                  }},
        CheckCase{"Mode7CounterWithOpenCountInput", false,
                  [](CWiredDiagram &d) {
                      auto &c = dynamic_cast<CCounter &>(d.AddWithPins(ITEM_COUNTER, "C1", {"0"}, {"1", "2"}));
                      // The output of C1 is wired below, so the failure comes from the inputs.
                      c.m_nMode = 7;
                      d.Add(ITEM_OUTPUT, "Q01");
                      d.Wire("C1", "0", "Q01", "1");
                  }},
        CheckCase{"Mode3ComparatorNeedsOnlyInput2", true,
                  [](CWiredDiagram &d) {
                      auto &g = dynamic_cast<CAnalogCompare &>(
                          d.AddWithPins(ITEM_ANALOG_COMPARE, "G1", {"0"}, {"1", "2", "3"}));
                      // In this mode inputs 1 and 3 may stay open. The next case has the same
                      // wiring without setting the mode, and there the open input 3 fails.
                      g.m_nMode = 3;
                      d.Add(ITEM_AINPUT, "Ai01");
                      d.Add(ITEM_OUTPUT, "Q01");
                      d.Wire("Ai01", "0", "G1", "2");
                      d.Wire("G1", "0", "Q01", "1");
                  }},
        CheckCase{"Mode0ComparatorWithOpenInput3", false,
                  [](CWiredDiagram &d) {
                      d.AddWithPins(ITEM_ANALOG_COMPARE, "G1", {"0"}, {"1", "2", "3"});
                      d.Add(ITEM_AINPUT, "Ai01");
                      d.Add(ITEM_OUTPUT, "Q01");
                      d.Wire("Ai01", "0", "G1", "2");
                      d.Wire("G1", "0", "Q01", "1");
                  }},
        CheckCase{"JunctionHalvesPass", true,
                  [](CWiredDiagram &d) {
                      // Outputs come first in AddWithPins, then inputs: 101 has just an input and
                      // 102 just an output, both with an empty pin name. Neither is wired, yet the
                      // check accepts them.
                      d.AddWithPins(ITEM_SPLIT, "101", {}, {""});
                      d.AddWithPins(ITEM_SPLIT, "102", {""}, {});
                  }},
        CheckCase{"HmiWithWiredInput", true,
                  [](CWiredDiagram &d) {
                      d.Add(ITEM_INPUT, "I01");
                      d.Add(ITEM_HMI, "H01");
                      d.Wire("I01", "0", "H01", "1");
                  }},
        CheckCase{"XInputDrivingNothing", false, [](CWiredDiagram &d) { d.Add(ITEM_X, "X01"); }}),
    [](const auto &info) { return std::string(info.param.label); });

TEST(Consistency, BlockNumberUsed)
{
    CWiredDiagram d{CWiredDiagram::Host::Diagram};
    auto &timer = dynamic_cast<CTimer &>(d.Add(ITEM_TIMER, "T1"));
    timer.m_nNumber = 1;
    timer.m_nNumber2 = 2;
    dynamic_cast<CRTC &>(d.Add(ITEM_RTC, "R1")).m_nNumber = 1;
    dynamic_cast<CCounter &>(d.Add(ITEM_COUNTER, "C3")).m_nNumber = 3;
    CDiagram &diagram = d.Diagram();
    // For an analog input the answer is true although no such block exists, and for the clock
    // below it is false although R1 has number 1. Neither result tells whether a block is there.
    EXPECT_TRUE(diagram.IsBlockNumberUsed(ITEM_AINPUT, 7));
    EXPECT_FALSE(diagram.IsBlockNumberUsed(ITEM_RTC, 1));
    EXPECT_TRUE(diagram.IsBlockNumberUsed(ITEM_TIMER, 1));
    EXPECT_FALSE(diagram.IsBlockNumberUsed(ITEM_TIMER, 2)) << "second number counts only in mode 6";
    timer.m_nMode = 6;
    EXPECT_TRUE(diagram.IsBlockNumberUsed(ITEM_TIMER, 2));
    EXPECT_TRUE(diagram.IsBlockNumberUsed(ITEM_COUNTER, 3));
    EXPECT_FALSE(diagram.IsBlockNumberUsed(ITEM_COUNTER, 1));
}

TEST(Consistency, CreateAnalogInput)
{
    // The new block goes where the window shows the page: only the view knows that.
    CWiredDiagram d{CWiredDiagram::Host::View};
    SetTypicalModel(d);
    CQuillPCView &view = d.View();
    CDiagram &diagram = view;
    // The viewport may come out smaller than this, so the expected position is computed from its
    // real size and not from 2000 by 1500.
    view.resize(2000, 1500);
    diagram.CreateAnalogInput(3);
    const CItemBase &ai = d.Block<CAinput>("Ai03");
    const int w = view.viewport()->width();
    const int h = view.viewport()->height();
    // The page is 1090 by 680 at a zoom of 0.8, that is 872 by 544, and the block goes to its top
    // left corner when the page is centred. A viewport 2000 wide gives (2000 - 872) / 2 = 564.
    // When the page does not fit, the position is 10.
    EXPECT_EQ(ai.m_nX, w > 872 ? static_cast<int>((w - 1090 * 0.8f) * 0.5) : 10);
    EXPECT_EQ(ai.m_nY, h > 544 ? static_cast<int>((h - 680 * 0.8f) * 0.5) : 10);
    EXPECT_EQ(d.Out("Ai03").m_nX, ai.m_nX + 60);
    EXPECT_EQ(d.Out("Ai03").m_nY, ai.m_nY + 30);
    EXPECT_EQ(diagram.m_pNewItem, &ai);
    const COperandGroup &group = d.Doc().m_pOperandTable->Group(KIND_AI);
    EXPECT_EQ(group.m_used[2], 1);
    EXPECT_EQ(group.m_nFree, 7);

    const int nItems = diagram.m_items.GetCount();
    // Ai03 already exists, and 0 and 9 lie outside channels 1 to 8. All three calls must leave the
    // block list and the free count alone.
    diagram.CreateAnalogInput(3);
    diagram.CreateAnalogInput(0);
    diagram.CreateAnalogInput(9);
    EXPECT_EQ(diagram.m_items.GetCount(), nItems);
    EXPECT_EQ(group.m_nFree, 7);
}

struct RefreshCase
{
    const char *label;
    // Sets the unit of the preset: 0 for hundredths, 1 for tenths, 2 for whole units. A source
    // value of 235 thus becomes 2.35, 23.5 or 235.
    int nTimeBase;
    int nSourceValue;
    // Presets stop at four digits: with base 0 the source value 123456 ends at 99.99 instead of
    // 1234.56.
    float expected;
};

class RefreshTimerPreset : public ::testing::TestWithParam<RefreshCase>
{
};

TEST_P(RefreshTimerPreset, TakesTheSourceInUnitsOfTheTimeBase)
{
    CWiredDiagram d{CWiredDiagram::Host::Diagram};
    auto &timer = dynamic_cast<CTimer &>(d.AddWithPins(ITEM_TIMER, "T1", {"0", "1"}, {"1", "2"}));
    timer.m_nTimeBase1 = GetParam().nTimeBase;
    // Differs from every expected value, so a preset that was never refreshed is noticed.
    timer.m_fPreset1 = 7.0f;
    d.AddWithPins(ITEM_COUNTER, "C1", {"0", "1"}, {});
    d.Block<CCounter>("C1").m_nCurrent = GetParam().nSourceValue;
    // The value comes from output pin 1 of the counter, which carries its current count, not from
    // pin 0.
    d.Wire("C1", "1", "T1", "2");
    d.Diagram().RefreshLinkedParameters();
    EXPECT_FLOAT_EQ(timer.m_fPreset1, GetParam().expected);
    // The run copy must follow in the same call, or the timer would go on with the old preset.
    EXPECT_FLOAT_EQ(timer.m_fRunPreset1, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Consistency, RefreshTimerPreset,
                         ::testing::Values(RefreshCase{"Base1", 1, 235, 23.5f}, RefreshCase{"Base0", 0, 235, 2.35f},
                                           RefreshCase{"Base2", 2, 235, 235.0f},
                                           RefreshCase{"WideCountCapped", 0, 123456, 99.99f}),
                         [](const auto &info) { return std::string(info.param.label); });

TEST(Consistency, RefreshLinkedParametersOfCountersComparatorsAndClocks)
{
    CWiredDiagram d{CWiredDiagram::Host::Diagram};
    auto &counter = dynamic_cast<CCounter &>(d.AddWithPins(ITEM_COUNTER, "C1", {"0", "1"}, {"1", "2", "3", "4", "5"}));
    counter.m_nMode = 7;
    // Input 5 is left unwired, so this limit must survive the refresh and still reach the run
    // copy.
    counter.m_nLower = 3;
    auto &compare = dynamic_cast<CAnalogCompare &>(d.AddWithPins(ITEM_ANALOG_COMPARE, "G1", {"0"}, {"1", "2", "3", "4"}));
    compare.m_fRef = 1.0f;
    auto &rtc = dynamic_cast<CRTC &>(d.Add(ITEM_RTC, "R1"));
    rtc.m_nMode = 2;
    rtc.m_strOnYear = "25";
    rtc.m_nOnMonth = 12;
    rtc.m_nDayFrom = 3;
    d.AddWithPins(ITEM_COUNTER, "C9", {"0", "1"}, {});
    d.Block<CCounter>("C9").m_nCurrent = 4321;
    d.Add(ITEM_AINPUT, "Ai02");
    // Entry 1 is the value of Ai02, which feeds both the counter's fixed time and the comparator's
    // reference.
    d.Project().m_fAnalogIn[1] = 1.5f;
    d.Wire("Ai02", "0", "C1", "3");
    // A count goes to input 4 and sets the upper limit, while the analog value on input 3 sets the
    // fixed time.
    d.Wire("C9", "1", "C1", "4");
    d.Wire("Ai02", "0", "G1", "4");

    d.Diagram().RefreshLinkedParameters();

    EXPECT_FLOAT_EQ(counter.m_fFixedTime, 1.5f);
    EXPECT_EQ(counter.m_nUpper, 4321);
    EXPECT_EQ(counter.m_nLower, 3) << "an open source changes nothing";
    EXPECT_FLOAT_EQ(counter.m_fRunFixedTime, 1.5f);
    EXPECT_EQ(counter.m_nRunUpper, 4321);
    EXPECT_EQ(counter.m_nRunLower, 3);
    EXPECT_FLOAT_EQ(compare.m_fRef, 1.5f);
    EXPECT_FLOAT_EQ(compare.m_fRunRef, 1.5f);
    EXPECT_EQ(rtc.m_strRunOnYear, "25");
    EXPECT_EQ(rtc.m_nRunOnMonth, 12);
    // The day was set to 3 above; the run copy keeps its 0 because this mode leaves that field
    // out.
    EXPECT_EQ(rtc.m_nRunDayFrom, 0) << "mode 2 copies only the dates";
}

TEST(Consistency, ValueSourceLinkBecomesAWireAtTheNextReconciliation)
{
    CWiredDiagram d{CWiredDiagram::Host::Diagram};
    auto &target = dynamic_cast<CTimer &>(d.AddWithPins(ITEM_TIMER, "T1", {"0", "1"}, {"1", "2"}));
    auto &source = dynamic_cast<CTimer &>(d.AddWithPins(ITEM_TIMER, "T5", {"0", "1", "2"}, {"1"}));
    source.m_nMode = 6;
    source.m_nNumber = 4;
    // Number 5 is the second number of this mode 6 timer, so a link to timer 5 must lead to its
    // output pin 2, not pin 1.
    source.m_nNumber2 = 5;
    d.Add(ITEM_INPUT, "I01");
    d.Wire("I01", "0", "T1", "2");
    CDiagram &diagram = d.Diagram();

    // Takes effect on the pins at once and removes the old wire from I01, but the wire from T5
    // does not exist until ResolveWireEnds has run.
    diagram.ConnectValueSource(&target, 2, ITEM_TIMER, 5);

    EXPECT_EQ(d.In("T1", "2").m_strPeer, "T5");
    EXPECT_EQ(d.In("T1", "2").m_nPeerIndex, d.Out("T5", "2").m_nId);
    EXPECT_EQ(d.Out("I01").m_nLinkCount, 0);
    EXPECT_EQ(d.WireIndex("I01", "T1"), -1);
    EXPECT_EQ(diagram.GetPinSourceName(&target, 2), "T5");
    diagram.ResolveWireEnds();
    EXPECT_GE(d.WireIndex("T5", "T1"), 0);
    ExpectConsistent(diagram);

    // No Ai04 block exists yet, so linking to it has to create one.
    diagram.ConnectValueSource(&target, 2, ITEM_AINPUT, 4);
    EXPECT_EQ(d.In("T1", "2").m_strPeer, "Ai04");
    EXPECT_EQ(d.Block<CAinput>("Ai04").m_nType, ITEM_AINPUT);
}

TEST(Consistency, ClearedPeerLosesItsWireAtTheNextReconciliation)
{
    CWiredDiagram d{CWiredDiagram::Host::Diagram};
    d.Add(ITEM_INPUT, "I01");
    d.Add(ITEM_OUTPUT, "Q01");
    d.Wire("I01", "0", "Q01", "1");
    d.Diagram().ClearInputPinPeer("Q01", 1);
    EXPECT_EQ(d.In("Q01", "1").m_nPeerIndex, -1);
    // Clearing the peer touches just the pin. Until ResolveWireEnds runs, the wire and the link
    // count of I01 are out of step with it.
    EXPECT_EQ(d.Diagram().m_wires.GetCount(), 1);
    d.Diagram().ResolveWireEnds();
    EXPECT_EQ(d.Diagram().m_wires.GetCount(), 0);
    EXPECT_EQ(d.Out("I01").m_nLinkCount, 0);
}

TEST(Consistency, DisconnectPinFedThroughAJunctionRemovesThePair)
{
    CWiredDiagram d{CWiredDiagram::Host::Diagram};
    d.Add(ITEM_INPUT, "I01");
    d.Add(ITEM_AND, "B01");
    d.Add(ITEM_OUTPUT, "Q01");
    d.Wire("I01", "0", "B01", "2");
    d.Wire("I01", "0", "Q01", "1");
    CDiagram &diagram = d.Diagram();
    // Wire 0 is the first one added, from I01 to B01. It is split by a pair of junction blocks, so
    // B01 is now fed by a junction and no longer directly by I01.
    ASSERT_TRUE(diagram.InsertSplitPoint(0));

    // The last argument is 0 for an input pin and 1 for an output pin. Disconnecting must also
    // remove both junction blocks and the wire on the far side, or I01 would keep feeding a dead
    // end.
    diagram.DisconnectPin(&d.Block<CAnd>("B01"), 2, 0);

    EXPECT_EQ(BlockNames(diagram), (std::set<std::string>{"I01", "B01", "Q01"}));
    EXPECT_EQ(d.In("B01", "2").m_strPeer, "");
    EXPECT_EQ(d.In("B01", "2").m_nPeerPin, 0);
    // The second wire from I01 does not pass through the junction and has to survive.
    ASSERT_EQ(diagram.m_wires.GetCount(), 1);
    EXPECT_EQ(diagram.m_wires[0].m_strTo, "Q01");
    ExpectConsistent(diagram);
}

TEST(Consistency, DisconnectOutputPinOpensTheInputItFed)
{
    CWiredDiagram d{CWiredDiagram::Host::Diagram};
    d.Add(ITEM_INPUT, "I01");
    d.Add(ITEM_OUTPUT, "Q01");
    d.Wire("I01", "0", "Q01", "1");
    // Called from the source side, it must clear the peer on the input of Q01 as well; no
    // ResolveWireEnds call follows here to do it.
    d.Diagram().DisconnectPin(&d.Block<CInput>("I01"), 0, 1);
    EXPECT_EQ(d.Diagram().m_wires.GetCount(), 0);
    EXPECT_EQ(d.In("Q01", "1").m_strPeer, "");
    EXPECT_EQ(d.Out("I01").m_nLinkCount, 0);
}

} // namespace
