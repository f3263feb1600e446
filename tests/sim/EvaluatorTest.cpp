/*
 * Runs small diagrams through the simulator and compares block states, wires and the I/O image
 * after each step. A test adds blocks and wires to a SimTestDiagram, calls Enter() to start the
 * run, sets inputs, calls Step() and reads the result with State() or from the image arrays.
 * Simple logic blocks share one table-driven test; evaluation order, loops, broken links, shift,
 * junctions and the end of a run have their own. A few tests call a single stage such as
 * BuildEvalList() or UpdateShiftOutputs() directly, without a step.
 */
#include "sim/SimTestDiagram.h"

#include "model/ItemType.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace {

// ---- logic, edge, pulse and trigger blocks: input sequences over steps -> output sequence ----

struct GateCase
{
    // Also becomes the test's name, so it must be unique and made of letters, digits and
    // underscores.
    const char *label;
    int nType;
    int nWired;                           // inputs I01.. wired to inputs 1.. of the block
    std::vector<std::vector<int>> inputs; // per step, the values of I01..
    std::vector<int> expected;            // per step, the block's output as Q01 holds it
};

// Google Test prints the parameter of a failing test with this operator; without it the struct
// would show as raw bytes.
std::ostream &operator<<(std::ostream &os, const GateCase &c)
{
    return os << c.label;
}

class GateTable : public ::testing::TestWithParam<GateCase>
{
};

TEST_P(GateTable, OutputFollowsTheInputsStepByStep)
{
    const GateCase &c = GetParam();
    SimTestDiagram d;
    // XOR and RS get two inputs, NOT one, other types from ITEM_AND upwards three, and types below
    // ITEM_AND one. This rests on the numeric order of the item types. Inputs beyond nWired exist
    // but stay open.
    const int nInputs = c.nType == ITEM_XOR || c.nType == ITEM_RS ? 2
                        : c.nType >= ITEM_AND                     ? (c.nType == ITEM_NOT ? 1 : 3)
                                                                  : 1;
    d.Add(c.nType, "B01", nInputs);
    d.Add(ITEM_OUTPUT, "Q01");
    d.Wire("B01", "0", "Q01", "1");
    for (int k = 1; k <= c.nWired; ++k) {
        const std::string name = "I0" + std::to_string(k);
        d.Add(ITEM_INPUT, name);
        d.Wire(name, "0", "B01", std::to_string(k));
    }
    d.m_sim.Enter();
    std::vector<int> outputs;
    // An empty step sets no input but still runs, which the NOT without a wire relies on.
    for (const auto &step : c.inputs) {
        for (std::size_t k = 0; k < step.size(); ++k)
            d.Set("I0" + std::to_string(k + 1), step[k]);
        d.m_sim.Step();
        outputs.push_back(d.State("Q01"));
    }
    EXPECT_EQ(outputs, c.expected);
}

// Open inputs do not take part, so AND and OR with one wire pass it on, yet NOT with no wire gives
// 0, not 1. XOR compares numbers: 1 and 2 differ, 2 and 2 do not. AND_EDGE needs an earlier step
// in which not all inputs were on, so inputs on from the start give no pulse, while PULSE does
// take a 1 in the first step as an edge. From there it holds 1 through the 0, drops at the next
// rise and comes back at the third. RS with both inputs on gives 0.
INSTANTIATE_TEST_SUITE_P(
    Evaluator, GateTable,
    ::testing::Values(
        GateCase{"AndOfThree", ITEM_AND, 3, {{1, 1, 1}, {1, 0, 1}, {0, 0, 0}, {1, 1, 1}}, {1, 0, 0, 1}},
        GateCase{"AndWithOneInputIsABuffer", ITEM_AND, 1, {{1}, {0}, {1}}, {1, 0, 1}},
        GateCase{"OrWithOneInputIsABuffer", ITEM_OR, 1, {{1}, {0}, {1}}, {1, 0, 1}},
        GateCase{"Or", ITEM_OR, 3, {{0, 0, 0}, {0, 1, 0}, {1, 1, 1}}, {0, 1, 1}},
        GateCase{"Nand", ITEM_NAND, 3, {{1, 1, 1}, {1, 0, 1}}, {0, 1}},
        GateCase{"Nor", ITEM_NOR, 3, {{0, 0, 0}, {0, 0, 1}}, {1, 0}},
        GateCase{"XorComparesValuesNotTruth", ITEM_XOR, 2, {{1, 2}, {2, 2}, {0, 1}, {0, 0}}, {1, 0, 1, 0}},
        GateCase{"NotWithoutInputIsOff", ITEM_NOT, 0, {{}, {}}, {0, 0}},
        GateCase{"Not", ITEM_NOT, 1, {{0}, {1}, {0}}, {1, 0, 1}},
        GateCase{"AndEdgeOneStepWhenAllBecomeOn",
                 ITEM_AND_EDGE,
                 2,
                 {{1, 0}, {1, 1}, {1, 1}, {0, 1}, {1, 1}},
                 {0, 1, 0, 0, 1}},
        GateCase{"AndEdgeInputsOnAtStartMakeNoPulse", ITEM_AND_EDGE, 3, {{1, 1, 1}, {1, 1, 1}}, {0, 0}},
        GateCase{"NandEdgeOneStepWhenAllStopBeingOn",
                 ITEM_NAND_EDGE,
                 1,
                 {{1}, {1}, {0}, {0}, {1}, {0}},
                 {0, 0, 1, 0, 0, 1}},
        GateCase{"DifRisingEdge", ITEM_DIF, 1, {{0}, {1}, {1}, {0}, {1}}, {0, 1, 0, 0, 1}},
        GateCase{"DdifFallingEdge", ITEM_DDIF, 1, {{1}, {0}, {0}, {1}, {0}}, {0, 1, 0, 0, 1}},
        GateCase{"PulseTogglesOnEveryRisingEdge",
                 ITEM_PULSE,
                 1,
                 {{1}, {0}, {1}, {1}, {0}, {1}},
                 {1, 1, 0, 0, 0, 1}},
        GateCase{"RsResetWins", ITEM_RS, 2, {{1, 0}, {0, 0}, {1, 1}, {0, 0}, {1, 0}}, {1, 1, 0, 0, 1}}),
    [](const auto &info) { return std::string(info.param.label); });

// ---- evaluation list, feedback, forced and dangling blocks ----

TEST(Evaluator, RootsAreMarkersAndOutputsInNumberOrderThenUndrivenBlocks)
{
    // The blocks are added out of order on purpose. I01 drives Q03 and is therefore no root, while
    // B01 and L01 drive nothing and come after the markers and outputs.
    SimTestDiagram d;
    d.Add(ITEM_OUTPUT, "Q03");
    d.Add(ITEM_AND, "B01", 3);
    d.Add(ITEM_Y, "Y0C");
    d.Add(ITEM_OUTPUT, "Q01");
    d.Add(ITEM_NMARKER, "N02");
    d.Add(ITEM_MARKER, "M0F");
    d.Add(ITEM_MARKER, "M02");
    d.Add(ITEM_LINK, "L01");
    d.Add(ITEM_INPUT, "I01");
    d.Wire("I01", "0", "Q03", "1");
    d.m_sim.BuildEvalList();
    std::vector<std::string> order;
    // The list holds indexes into m_items, not names.
    for (const int n : d.m_sim.m_evalList)
        order.push_back(d.m_items[n]->m_strName);
    EXPECT_EQ(order, (std::vector<std::string>{"M02", "M0F", "N02", "Q01", "Q03", "Y0C", "B01", "L01"}));
}

TEST(Evaluator, EmptyEvaluationListStillWritesTheImage)
{
    SimTestDiagram d;
    d.Add(ITEM_INPUT, "I01");
    d.Add(ITEM_AND, "B01", 3);
    d.Wire("I01", "0", "B01", "1");
    d.Add(ITEM_NOT, "B02", 1);
    d.Wire("B01", "0", "B02", "1");
    d.Wire("B02", "0", "B01", "2"); // every output drives something: no root at all
    // B01 and B02 feed each other and I01 feeds B01, so no block qualifies as a root and the list
    // stays empty. The 1 put into the image by hand must survive the step.
    d.m_sim.Enter();
    ASSERT_TRUE(d.m_sim.m_evalList.empty());
    d.m_sim.m_ioQ[0] = 1;
    d.m_sim.Step();
    EXPECT_EQ(d.m_sim.m_ioQ[0], 1) << "no output block, nothing overwrites the image";
}

TEST(Evaluator, FeedbackThroughAMarkerReadsThePreviousStep)
{
    SimTestDiagram d;
    d.Add(ITEM_MARKER, "M01");
    d.Add(ITEM_NOT, "B01", 1);
    d.Wire("M01", "0", "B01", "1");
    d.Wire("B01", "0", "M01", "1");
    d.m_sim.Enter();
    std::vector<int> states;
    // M01 takes the inverse of its own value from the step before: starting at 0 it becomes 1, 0,
    // 1, 0. A marker that passed on its new value within the step could not alternate like this.
    for (int i = 0; i < 4; ++i) {
        d.m_sim.Step();
        states.push_back(d.State("M01"));
    }
    EXPECT_EQ(states, (std::vector<int>{1, 0, 1, 0}));
    EXPECT_EQ(d.m_sim.m_ioM[0], 0);
}

// A loop made only of function blocks (which only a file or an upload can bring) ends at the block
// reached again: it gives the value it held in the previous step, and the step finishes.
TEST(Evaluator, LoopOfFunctionBlocksIsCutWhereItCloses)
{
    SimTestDiagram d;
    d.Add(ITEM_INPUT, "I01");
    d.Add(ITEM_OR, "B01", 3);
    d.Add(ITEM_AND, "B02", 3);
    d.Add(ITEM_OUTPUT, "Q01");
    d.Wire("I01", "0", "B01", "1");
    d.Wire("B01", "0", "B02", "1");
    d.Wire("B02", "0", "B01", "2");
    d.Wire("B02", "0", "Q01", "1");
    d.m_sim.Enter();
    // B01 is I01 or B02, and B02 repeats B01. The first step turns both on; in the second I01 is
    // 0, but B02 still offers the 1 it held before, so the loop stays on.
    d.Set("I01", 1);
    d.m_sim.Step();
    EXPECT_EQ(d.State("Q01"), 1);
    d.Set("I01", 0);
    d.m_sim.Step();
    EXPECT_EQ(d.State("Q01"), 1) << "the loop holds itself on, as a latch";
    // No block may keep its m_bEvaluating mark after the step, including those inside the loop.
    for (const auto &pItem : d.m_items)
        EXPECT_EQ(pItem->m_bEvaluating, 0) << pItem->m_strName;
}

TEST(Evaluator, NameWithoutBlockReadsZero)
{
    SimTestDiagram d;
    d.Add(ITEM_OUTPUT, "Q01");
    d.Add(ITEM_OUTPUT, "Q02");
    d.Add(ITEM_INPUT, "I01");
    d.Wire("I01", "0", "Q01", "1");
    d.Item("I01").m_nState = 1;
    // A peer that names no block, as a damaged file leaves it.
    CPinInfo &in = d.Pin("Q02", "1", 0);
    // Set by hand, because Wire() is given real blocks elsewhere and this link must lead nowhere.
    // Q02 has to read 0 without disturbing Q01, which is evaluated in the same step.
    in.m_nPeerPin = 1;
    in.m_strPeer = "B77";
    d.m_sim.Enter();
    d.m_sim.Step();
    EXPECT_EQ(d.State("Q02"), 0);
    EXPECT_EQ(d.State("Q01"), 1);
    EXPECT_EQ(d.m_sim.EvaluateBlock("nothing"), 0);
    // An exit half whose entry half is missing gives 0 too.
    d.AddJunction(103);
    d.m_items.RemoveAt(d.m_items.FindByName("103"));
    d.Wire("104", "", "Q02", "1");
    d.m_sim.Step();
    EXPECT_EQ(d.State("Q02"), 0);
    EXPECT_EQ(d.m_wires[d.m_wires.GetCount() - 1].m_bHighlight, 0);
    EXPECT_EQ(d.m_sim.GetBlockValueByName(""), 0);
}

TEST(Evaluator, OpenOutputKeepsTheValueGivenFromOutside)
{
    SimTestDiagram d;
    d.Add(ITEM_OUTPUT, "Q02");
    d.Add(ITEM_MARKER, "M01");
    d.Add(ITEM_HIGH, "High1");
    d.Wire("High1", "0", "M01", "1");
    d.m_sim.Enter();
    // Q02 has no wire, so the step must leave its state alone and still copy it to the image. Q02
    // is element 1, as the image counts from 0.
    d.Item("Q02").m_nState = 1;
    d.m_sim.Step();
    EXPECT_EQ(d.State("Q02"), 1);
    EXPECT_EQ(d.m_sim.m_ioQ[1], 1);
    EXPECT_EQ(d.State("M01"), 1);
}

TEST(Evaluator, ValuesFlowAsIntegersAndAnalogOnlyAsAFraction)
{
    SimTestDiagram d;
    d.Add(ITEM_AINPUT, "Ai01");
    d.Add(ITEM_OUTPUT, "Q01");
    d.Wire("Ai01", "0", "Q01", "1");
    d.Block<CAinput>("Ai01").m_fValue = 4.99f;
    d.m_sim.Enter();
    d.m_sim.Step();
    // The fraction is cut off, not rounded: 4.99 gives 4. GetBlockValueByName still returns the
    // full value.
    EXPECT_EQ(d.State("Q01"), 4);
    EXPECT_FLOAT_EQ(static_cast<float>(d.m_sim.GetBlockValueByName("Ai01")), 4.99f);
    EXPECT_EQ(d.m_wires[0].m_bHighlight, 0) << "analog wires carry no logic value";
}

TEST(Evaluator, PwmTakesItsModeFromInputsTwoToFour)
{
    SimTestDiagram d;
    auto &pwm = d.Add<CPWM>(ITEM_PWM, "P01");
    for (const char *name : {"I01", "I02", "I03", "I04"})
        d.Add(ITEM_INPUT, name);
    for (int k = 1; k <= 4; ++k)
        d.Wire("I0" + std::to_string(k), "0", "P01", std::to_string(k));
    d.m_sim.Enter();
    d.Set("I01", 1);
    d.Set("I02", 1);
    d.Set("I04", 1);
    d.m_sim.Step();
    EXPECT_EQ(pwm.m_nState, 1);
    // Inputs 2, 3 and 4 weigh 1, 2 and 4. With I02 and I04 on, the mode is 1 + 4 = 5; I01 on input
    // 1 switches the block on and is no part of the mode.
    EXPECT_EQ(pwm.m_nMode, 5);
    d.Set("I01", 0);
    d.m_sim.Step();
    EXPECT_EQ(pwm.m_nState, 0);
    EXPECT_EQ(pwm.m_nPrevMode, 5);
}

// ---- shift ----

TEST(Evaluator, ShiftStepsThroughItsOutputsAndRestartsWhenDisabled)
{
    SimTestDiagram d;
    auto &shift = d.Add<CShift>(ITEM_SHIFT, "S01");
    shift.m_nOutputCount = 3;
    d.Add(ITEM_INPUT, "I01");
    d.Add(ITEM_INPUT, "I02");
    d.Add(ITEM_OUTPUT, "Q01");
    d.Add(ITEM_OUTPUT, "Q02");
    d.Add(ITEM_OUTPUT, "Q03");
    d.Wire("I01", "0", "S01", "1");
    d.Wire("I02", "0", "S01", "2");
    d.m_sim.Enter();
    d.Set("I01", 1);
    // Input 1 enables the block and this step runs before any edge on input 2, so the count starts
    // from step 1.
    d.m_sim.Step();
    std::vector<int> steps;
    for (int edge = 0; edge < 4; ++edge) {
        d.Set("I02", 1);
        d.m_sim.Step();
        steps.push_back(d.m_sim.m_nShiftStep);
        // Input 2 has to be seen off for a step, or the next 1 would not be a new edge.
        d.Set("I02", 0);
        d.m_sim.Step();
    }
    // Four edges from step 1 with three outputs: 2, 3, back to 1, then 2.
    EXPECT_EQ(steps, (std::vector<int>{2, 3, 1, 2}));
    // The outputs follow the step of the previous step, forced.
    d.m_sim.Step();
    EXPECT_EQ(d.m_sim.m_ioQ[1], 1);
    EXPECT_EQ(d.State("Q02"), 1);
    EXPECT_EQ(d.State("Q01"), 0);
    d.Set("I01", 0);
    d.m_sim.Step();
    // Switching off input 1 brings the position back from 2 to 1.
    EXPECT_EQ(d.m_sim.m_nShiftStep, 1);
}

TEST(Evaluator, ShiftCountFromAFileIsClampedToTheImage)
{
    SimTestDiagram d;
    auto &shift = d.Add<CShift>(ITEM_SHIFT, "S01");
    // 40 is more than the eight elements of m_ioQ. The state and the position are set by hand,
    // since UpdateShiftOutputs() is called here without a step.
    shift.m_nOutputCount = 40;
    shift.m_nState = 1;
    d.m_sim.m_nShiftStep = 8;
    d.m_sim.UpdateShiftOutputs();
    EXPECT_EQ(d.m_sim.m_ioQ[7], 1);
    // Kind 1 sends the outputs to m_ioY instead, where step 12 is element 11.
    shift.m_nOutputKind = 1;
    d.m_sim.m_nShiftStep = 12;
    d.m_sim.UpdateShiftOutputs();
    EXPECT_EQ(d.m_sim.m_ioY[11], 1);
}

// ---- junction pairs ----

TEST(Evaluator, ChainedJunctionShowsTheValueOfItsEntry)
{
    SimTestDiagram d;
    d.Add(ITEM_INPUT, "I01");
    // A junction is two blocks with consecutive numbers, here the entry "11" and the exit "12".
    // Its pins have no number, hence the empty pin names.
    d.AddJunction(11);
    d.Add(ITEM_OUTPUT, "Q01");
    d.Wire("I01", "0", "11", "");
    d.Wire("12", "", "Q01", "1");
    d.m_sim.Enter();
    d.Set("I01", 1);
    d.m_sim.Step();
    EXPECT_EQ(d.State("12"), 1);
    EXPECT_EQ(d.State("Q01"), 1);
}

// The wire leaving the exit half carries the pair's value; its start pin has no number.
TEST(Evaluator, WireLeavingAJunctionShowsTheValueItCarries)
{
    SimTestDiagram d;
    d.Add(ITEM_INPUT, "I01");
    d.AddJunction(101);
    d.Add(ITEM_OUTPUT, "Q01");
    d.Wire("I01", "0", "101", "");
    d.Wire("102", "", "Q01", "1");
    d.m_sim.Enter();
    d.Set("I01", 1);
    d.m_sim.Step();
    ASSERT_EQ(d.m_wires.GetCount(), 2);
    // Wire 0 leads into the junction and wire 1 out of it; both must follow I01 on and off.
    EXPECT_EQ(d.m_wires[0].m_bHighlight, 1);
    EXPECT_EQ(d.m_wires[1].m_bHighlight, 1);
    d.Set("I01", 0);
    d.m_sim.Step();
    EXPECT_EQ(d.m_wires[1].m_bHighlight, 0);
}

TEST(Evaluator, ValueSourceThroughAJunctionCarriesNoLogicValue)
{
    SimTestDiagram d;
    d.Add(ITEM_AINPUT, "Ai01");
    // The value is not zero, so the wire behind the junction would light up if it were treated as
    // a logic signal.
    d.Block<CAinput>("Ai01").m_fValue = 3.0f;
    d.AddJunction(101);
    d.Add(ITEM_ANALOG_COMPARE, "B01", 4);
    d.Wire("Ai01", "0", "101", "");
    d.Wire("102", "", "B01", "2");
    d.m_sim.Enter();
    d.m_sim.Step();
    d.m_sim.UpdateWireValues();
    EXPECT_EQ(d.m_wires[1].m_bHighlight, 0);
}

TEST(Evaluator, SplitValuesPropagateOnline)
{
    SimTestDiagram d;
    d.Add(ITEM_INPUT, "I01");
    d.AddJunction(101);
    d.Wire("I01", "0", "101", "");
    d.Item("I01").m_nState = 1;
    // Neither Enter() nor Step() is called: the state of I01 is given from outside and just has to
    // reach both halves of the junction.
    d.m_sim.PropagateSplitValues();
    EXPECT_EQ(d.State("101"), 1);
    EXPECT_EQ(d.State("102"), 1);
}

// ---- the run ----

TEST(Evaluator, LeavingReturnsEveryRunTimeFieldToRest)
{
    SimTestDiagram d;
    d.Add(ITEM_INPUT, "I01");
    d.Add(ITEM_OUTPUT, "Q01");
    auto &counter3 = d.Add<CCounter>(ITEM_COUNTER, "B01", 4);
    auto &counter1 = d.Add<CCounter>(ITEM_COUNTER, "B02", 4);
    auto &timer = d.Add<CTimer>(ITEM_TIMER, "B03", 2);
    d.Wire("I01", "0", "Q01", "1");
    // The two counters differ in mode alone, which shows that it is mode 3 that keeps the count.
    counter3.m_nMode = 3;
    counter1.m_nMode = 1;
    d.m_sim.Enter();
    EXPECT_EQ(d.m_wires[0].m_bSimulation, 1);
    EXPECT_EQ(d.Item("Q01").m_bStateAlt, 1);
    d.Set("I01", 1);
    d.m_sim.Step();
    // These blocks have no wires, so the run would not move them; the values are written by hand
    // to give Leave() something to clear.
    counter3.m_nCurrent = 7;
    counter1.m_nCurrent = 7;
    timer.m_bRunning = 1;
    timer.m_nElapsed = 12;
    timer.m_fCurrent1 = 1.2f;
    d.m_sim.m_fAnalogIn[2] = 5.0f;
    d.m_sim.m_pToggleTable->SetValue(64, 1);
    d.m_sim.m_bKeepCounts = 1;
    d.m_sim.Leave();
    EXPECT_EQ(counter3.m_nCurrent, 7) << "retained by setting word 3";
    EXPECT_EQ(counter1.m_nCurrent, 0);
    // The first-scan flag is set again even on the counter that keeps its count.
    EXPECT_EQ(counter3.m_bFirstScan, 1);
    EXPECT_EQ(timer.m_nElapsed, 0);
    EXPECT_EQ(timer.m_bRunning, 0);
    EXPECT_EQ(timer.m_fCurrent1, 0.0f);
    EXPECT_EQ(d.State("Q01"), 0);
    EXPECT_EQ(d.Item("Q01").m_bStateAlt, 0);
    EXPECT_EQ(d.m_wires[0].m_bHighlight, 0);
    EXPECT_EQ(d.m_wires[0].m_bSimulation, 0);
    EXPECT_EQ(d.m_sim.m_ioQ, (std::array<int, 8>{}));
    EXPECT_EQ(d.m_sim.m_fAnalogIn, (std::array<float, 8>{}));
    EXPECT_EQ(d.m_sim.m_pToggleTable->Value(64), 0);
    for (const CPinInfo &pin : d.m_pins)
        EXPECT_EQ(pin.m_nLevel, 0);
    // Exactly one entry, false: the timer was asked to stop once and not started.
    EXPECT_EQ(d.m_fixedTimeTimer, std::vector<bool>{false}) << "the window timer stops";

    d.m_sim.Enter();
    counter3.m_nCurrent = 7;
    // Same counter, same value, but without m_bKeepCounts: now mode 3 is cleared as well, so
    // keeping a count takes both the mode and the flag.
    d.m_sim.m_bKeepCounts = 0;
    d.m_sim.Leave();
    EXPECT_EQ(counter3.m_nCurrent, 0);
}

} // namespace
