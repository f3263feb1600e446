/*
 * Checks which pins may be joined, how feedback loops are found and what a block learns about the
 * source wired to its input. Tests build a small diagram with CWiredDiagram, naming pins by block,
 * pin and direction, and then question CDiagram. Wire() makes a connection, while CanWire() asks
 * whether one would be allowed. Wire() also builds rings that the rules refuse, which is how the
 * tests obtain diagrams with a loop already in them. The last test paints captions into an image
 * and counts pixels.
 */
#include "support/WiredDiagram.h"

#include "platform/Dc.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace {

// One block of every kind the rules single out, with the pins of the modes used.
void AddRuleBlocks(CWiredDiagram &d)
{
    d.Add(ITEM_INPUT, "I01");
    d.Add(ITEM_INPUT, "I02");
    d.Add(ITEM_AINPUT, "Ai01");
    d.Add(ITEM_HSINPUT, "HS-I01");
    d.Add(ITEM_AND, "B01");
    d.Add(ITEM_AND, "B02");
    // The first list names the output pins, the second the input pins. The mode is set only
    // afterwards, so the lists have to suit it already: the mode 7 counter gets a fifth input, and
    // the mode 6 timer a second value output.
    d.AddWithPins(ITEM_COUNTER, "C5", {"0", "1"}, {"1", "2", "3", "4"});
    d.Block<CCounter>("C5").m_nMode = 5;
    d.AddWithPins(ITEM_COUNTER, "C6", {"0", "1"}, {"1", "2", "3", "4"});
    d.Block<CCounter>("C6").m_nMode = 6;
    d.AddWithPins(ITEM_COUNTER, "C7", {"0", "1"}, {"1", "2", "3", "4", "5"});
    d.Block<CCounter>("C7").m_nMode = 7;
    d.AddWithPins(ITEM_TIMER, "T0", {"0", "1"}, {"1", "2"});
    d.AddWithPins(ITEM_TIMER, "T1", {"0", "1"}, {"1", "2", "3"});
    d.Block<CTimer>("T1").m_nMode = 1;
    d.AddWithPins(ITEM_TIMER, "T6", {"0", "1", "2"}, {"1", "2", "3"});
    d.Block<CTimer>("T6").m_nMode = 6;
    d.AddWithPins(ITEM_ANALOG_COMPARE, "G0", {"0"}, {"1", "2", "3", "4"});
    d.AddWithPins(ITEM_ANALOG_COMPARE, "G3", {"0"}, {"1", "2", "3", "4"});
    d.Block<CAnalogCompare>("G3").m_nMode = 3;
    // The two halves of a junction: 101 has only an input and 102 only an output, and both pins
    // have an empty name.
    d.AddWithPins(ITEM_SPLIT, "101", {}, {""});
    d.AddWithPins(ITEM_SPLIT, "102", {""}, {});
}

// The direction is part of the reference because a block may use one pin name on both sides: T0
// has an output 1 and an input 1.
struct PinRef
{
    const char *owner;
    const char *pin;
    int dir;
};
// The same values as CPinInfo::m_nDirection.
constexpr int kOut = 1;
constexpr int kIn = 0;

// The wire is drawn from a to b. Several rules appear twice with the ends exchanged, because the
// answer must not depend on the end the user starts from.
struct RuleCase
{
    const char *label;
    PinRef a;
    PinRef b;
    bool allowed;
    // Wires that exist before the question, each as source block, source pin, target block and
    // target pin.
    std::vector<std::tuple<const char *, const char *, const char *, const char *>> before = {};
};

class ConnectionRule : public ::testing::TestWithParam<RuleCase>
{
};

// Each case builds its own diagram, so wires made for one case cannot occupy pins in another.
TEST_P(ConnectionRule, DecidesAsTheRulesTableSays)
{
    CWiredDiagram d{CWiredDiagram::Host::Diagram};
    AddRuleBlocks(d);
    for (const auto &[from, fromPin, to, toPin] : GetParam().before)
        d.Wire(from, fromPin, to, toPin);
    const RuleCase &c = GetParam();
    EXPECT_EQ(d.CanWire(c.a.owner, c.a.pin, c.a.dir, c.b.owner, c.b.pin, c.b.dir), c.allowed);
}

// Cases that differ in one point show which rule decides. HS-I01 may feed input 1 of C7, but not
// once it already feeds C6. An analog input may feed input 2 of the mode 0 timer, but in mode 1 it
// has to be input 3. Labels become test names, so they must be unique and consist of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Rules, ConnectionRule,
    ::testing::Values(
        // Directions, same block, occupied inputs.
        RuleCase{"TwoOutputs", {"I01", "0", kOut}, {"I02", "0", kOut}, false},
        RuleCase{"TwoInputs", {"B01", "1", kIn}, {"B02", "1", kIn}, false},
        RuleCase{"PlainWire", {"I01", "0", kOut}, {"B01", "1", kIn}, true},
        RuleCase{"OwnOutputZeroIntoOwnInput", {"B01", "0", kOut}, {"B01", "1", kIn}, false},
        RuleCase{"TimerValueOutputIntoOwnValueInput", {"T0", "1", kOut}, {"T0", "2", kIn}, true},
        RuleCase{"OccupiedInput", {"I02", "0", kOut}, {"B01", "1", kIn}, false, {{"I01", "0", "B01", "1"}}},
        RuleCase{"OccupiedInputDrawnFromIt", {"B01", "1", kIn}, {"I02", "0", kOut}, false, {{"I01", "0", "B01", "1"}}},
        // Junction pins belong to the junction operations.
        RuleCase{"IntoEntryHalf", {"I01", "0", kOut}, {"101", "", kIn}, false},
        RuleCase{"FromExitHalf", {"102", "", kOut}, {"B01", "1", kIn}, false},
        // High-speed inputs feed input 1 of a counter in mode 6 or 7, one counter each.
        RuleCase{"HighSpeedIntoMode6Counter", {"HS-I01", "0", kOut}, {"C6", "1", kIn}, true},
        RuleCase{"HighSpeedIntoMode7Counter", {"HS-I01", "0", kOut}, {"C7", "1", kIn}, true},
        RuleCase{"HighSpeedFeedingASecondCounter", {"HS-I01", "0", kOut}, {"C7", "1", kIn}, false,
                 {{"HS-I01", "0", "C6", "1"}}},
        RuleCase{"HighSpeedIntoMode5Counter", {"HS-I01", "0", kOut}, {"C5", "1", kIn}, false},
        RuleCase{"HighSpeedIntoCounterInput2", {"HS-I01", "0", kOut}, {"C6", "2", kIn}, false},
        RuleCase{"HighSpeedIntoAnd", {"HS-I01", "0", kOut}, {"B01", "1", kIn}, false},
        RuleCase{"HighSpeedDrawnFromCounterInput", {"C6", "1", kIn}, {"HS-I01", "0", kOut}, true},
        RuleCase{"HighSpeedInUseDrawnFromCounterInput", {"C7", "1", kIn}, {"HS-I01", "0", kOut}, false,
                 {{"HS-I01", "0", "C6", "1"}}},
        RuleCase{"HighSpeedDrawnFromAnd", {"B01", "1", kIn}, {"HS-I01", "0", kOut}, false},
        RuleCase{"AndIntoMode7CounterInput1", {"B01", "0", kOut}, {"C7", "1", kIn}, false},
        RuleCase{"InputIntoMode6CounterInput1", {"I01", "0", kOut}, {"C6", "1", kIn}, false},
        RuleCase{"InputIntoMode5CounterInput1", {"I01", "0", kOut}, {"C5", "1", kIn}, true},
        // Analog inputs reach only the pins their table accepts.
        RuleCase{"AnalogIntoMode0TimerInput2", {"Ai01", "0", kOut}, {"T0", "2", kIn}, true},
        RuleCase{"AnalogIntoMode0TimerInput1", {"Ai01", "0", kOut}, {"T0", "1", kIn}, false},
        RuleCase{"AnalogIntoMode1TimerInput3", {"Ai01", "0", kOut}, {"T1", "3", kIn}, true},
        RuleCase{"AnalogIntoMode1TimerInput2", {"Ai01", "0", kOut}, {"T1", "2", kIn}, false},
        RuleCase{"AnalogIntoMode6TimerInput3", {"Ai01", "0", kOut}, {"T6", "3", kIn}, true},
        RuleCase{"AnalogIntoAnd", {"Ai01", "0", kOut}, {"B01", "1", kIn}, true},
        RuleCase{"AnalogIntoComparatorInput1", {"Ai01", "0", kOut}, {"G0", "1", kIn}, false},
        RuleCase{"AnalogIntoComparatorInput3", {"Ai01", "0", kOut}, {"G0", "3", kIn}, true},
        RuleCase{"AnalogIntoMode7CounterInput2", {"Ai01", "0", kOut}, {"C7", "2", kIn}, false},
        RuleCase{"AnalogIntoMode7CounterInput4", {"Ai01", "0", kOut}, {"C7", "4", kIn}, true},
        RuleCase{"AnalogIntoMode5CounterInput3", {"Ai01", "0", kOut}, {"C5", "3", kIn}, false},
        RuleCase{"AnalogIntoMode5CounterInput4", {"Ai01", "0", kOut}, {"C5", "4", kIn}, true},
        RuleCase{"AnalogDrawnFromTimerInput1", {"T0", "1", kIn}, {"Ai01", "0", kOut}, false},
        RuleCase{"AnalogDrawnFromTimerInput2", {"T0", "2", kIn}, {"Ai01", "0", kOut}, true},
        RuleCase{"AnalogDrawnFromCounterInput2", {"C5", "2", kIn}, {"Ai01", "0", kOut}, false},
        // Values go only between value pins of timers, counters and comparators.
        RuleCase{"TimerValueIntoFreeComparatorInput2", {"T0", "1", kOut}, {"G0", "2", kIn}, true},
        RuleCase{"TimerValueIntoAnd", {"T0", "1", kOut}, {"B01", "1", kIn}, false},
        RuleCase{"AndIntoComparatorInput2", {"B01", "0", kOut}, {"G0", "2", kIn}, false},
        RuleCase{"AndIntoComparatorInput1", {"B01", "0", kOut}, {"G0", "1", kIn}, true},
        RuleCase{"AndIntoMode3ComparatorInput4", {"B01", "0", kOut}, {"G3", "4", kIn}, true},
        RuleCase{"CounterValueIntoMode0TimerInput2", {"C5", "1", kOut}, {"T0", "2", kIn}, true},
        RuleCase{"CounterValueIntoMode0TimerInput1", {"C5", "1", kOut}, {"T0", "1", kIn}, false},
        RuleCase{"Mode6TimerSecondValueIntoCounterPreset", {"T6", "2", kOut}, {"C5", "4", kIn}, true},
        RuleCase{"TimerOutputZeroIntoCounterPreset", {"T0", "0", kOut}, {"C5", "4", kIn}, false},
        RuleCase{"TimerOutputZeroIntoCounterCount", {"T0", "0", kOut}, {"C5", "2", kIn}, true},
        RuleCase{"DrawnFromComparatorValueInput", {"G0", "2", kIn}, {"T1", "1", kOut}, true}),
    [](const auto &info) { return std::string(info.param.label); });

// Blocks for the loop search: NOT N1, AND A1, OR O1, marker M01, D block D1 and output Q01.
struct LoopFixture : ::testing::Test
{
    // Must be declared before the reference below, which is initialized from it.
    CWiredDiagram d{CWiredDiagram::Host::Diagram};
    CDiagram &diagram = d.Diagram();
    void SetUp() override
    {
        d.Add(ITEM_NOT, "N1");
        d.Add(ITEM_AND, "A1");
        d.Add(ITEM_OR, "O1");
        d.Add(ITEM_XOR, "X1");
        d.Add(ITEM_MARKER, "M01");
        d.Add(ITEM_DIF, "D1");
        d.Add(ITEM_OUTPUT, "Q01");
        d.Add(ITEM_INPUT, "I01");
    }
};

// N1 already drives A1, so A1 into N1 would close a ring of two. The last check wires I01 to the
// same free input, which shows that the refusals come from the loop and not from the pin.
TEST_F(LoopFixture, DirectFeedbackIsRefusedFromEitherEnd)
{
    d.Wire("N1", "0", "A1", "1");
    EXPECT_FALSE(d.CanWire("A1", "0", kOut, "N1", "1", kIn));
    EXPECT_FALSE(d.CanWire("N1", "1", kIn, "A1", "0", kOut));
    EXPECT_TRUE(d.CanWire("I01", "0", kOut, "N1", "1", kIn));
}

// The ring is N1, O1, A1, so looking only at the direct neighbours of the new wire would not find
// it.
TEST_F(LoopFixture, FeedbackThroughFunctionBlocksIsRefused)
{
    d.Wire("N1", "0", "O1", "2");
    d.Wire("O1", "0", "A1", "3");
    EXPECT_FALSE(d.CanWire("A1", "0", kOut, "N1", "1", kIn));
}

TEST_F(LoopFixture, FeedbackThroughAJunctionPairIsRefused)
{
    d.Wire("N1", "0", "A1", "2");
    // Splits the only wire, index 0, with a junction pair. Without the split the test would merely
    // repeat the direct case, hence the assertion. The search has to get from one half to the
    // other although no single wire joins N1 and A1 any more.
    ASSERT_TRUE(diagram.InsertSplitPoint(0));
    EXPECT_FALSE(d.CanWire("A1", "0", kOut, "N1", "1", kIn));
}

// The same kind of ring as above, but it passes through M01, and the search does not go on through
// a marker.
TEST_F(LoopFixture, FeedbackThroughAMarkerIsAllowed)
{
    d.Wire("N1", "0", "M01", "1");
    d.Wire("M01", "0", "A1", "1");
    EXPECT_TRUE(d.CanWire("A1", "0", kOut, "N1", "1", kIn));
}

TEST_F(LoopFixture, DBlockOutputMayFeedABlockUpstreamOfIt)
{
    // The D block's input is not followed by the search.
    d.Wire("A1", "0", "D1", "1");
    EXPECT_TRUE(d.CanWire("D1", "0", kOut, "A1", "1", kIn));
}

// The same two blocks as in the test above, wired in the other order. Here the existing wire
// leaves the D block's output and is followed to A1, so the ring is found. Which wire is drawn
// last therefore decides the answer.
TEST_F(LoopFixture, ClosingTheSameLoopAtTheDBlockInputIsRefused)
{
    d.Wire("D1", "0", "A1", "1");
    EXPECT_FALSE(d.CanWire("A1", "0", kOut, "D1", "1", kIn));
}

// Calls FindPath directly, so the rules on pin kinds have no part in the answer. From the value
// output 1 no path is reported, although T0 drives A1. From A1 to T0 the wire at output 0
// completes the ring and is found.
TEST_F(LoopFixture, TimerValueOutputGetsNoLoopSearch)
{
    d.AddWithPins(ITEM_TIMER, "T0", {"0", "1"}, {"1", "2"});
    d.Wire("T0", "0", "A1", "1");
    EXPECT_FALSE(diagram.FindPath(d.Out("T0", "1"), d.In("A1", "1"), "T0"));
    EXPECT_TRUE(diagram.FindPath(d.Out("A1"), d.In("T0", "1"), "T0"));
}

TEST_F(LoopFixture, ExistingLoopInTheDiagramEndsTheSearch)
{
    // A loop read from a file: N1 -> O1 -> N1, and O1 also drives A1.
    d.Wire("N1", "0", "O1", "1");
    d.Wire("O1", "0", "N1", "1");
    d.Wire("O1", "0", "A1", "1");
    // The search comes upon the ring of N1 and O1 and has to end instead of circling in it. X1
    // lies outside the ring and drives nothing, so the wire is allowed.
    EXPECT_TRUE(d.CanWire("A1", "0", kOut, "X1", "1", kIn));
    // Refused because O1 already drives A1.
    EXPECT_FALSE(d.CanWire("A1", "0", kOut, "O1", "2", kIn));
    EXPECT_FALSE(diagram.FindPath(d.Out("O1"), d.In("A1", "2"), "X1"));
}

// Returns the name of a block in the loop, or an empty string. The chain N1, O1, A1 is no loop
// until its last wire is made.
TEST_F(LoopFixture, FeedbackLoopFromAFileIsFoundAfterLoading)
{
    EXPECT_EQ(diagram.FindFeedbackLoop(), "");
    d.Wire("N1", "0", "O1", "2");
    d.Wire("O1", "0", "A1", "3");
    EXPECT_EQ(diagram.FindFeedbackLoop(), "");
    d.Wire("A1", "0", "N1", "1");
    EXPECT_EQ(diagram.FindFeedbackLoop(), "N1");
}

TEST_F(LoopFixture, FeedbackLoopSearchFollowsJunctionsButNotMarkersOrDBlockInputs)
{
    d.Wire("N1", "0", "A1", "2");
    ASSERT_TRUE(diagram.InsertSplitPoint(0));
    d.Wire("A1", "0", "M01", "1");
    d.Wire("M01", "0", "N1", "1");
    // The ring N1, junction, A1, M01 is closed on the diagram but broken for the search at the
    // marker.
    EXPECT_EQ(diagram.FindFeedbackLoop(), "") << "a marker ends every loop";
    d.Wire("A1", "0", "D1", "1");
    d.Wire("D1", "0", "X1", "1");
    d.Wire("X1", "0", "A1", "1");
    // A1, D1, X1 form a second ring, which the search does not complete because it would have to
    // enter D1.
    EXPECT_EQ(diagram.FindFeedbackLoop(), "") << "the D block's input is not followed";
    // X1 already drives A1, so this route passes the D block by: A1, O1, X1 and back to A1.
    d.Wire("A1", "0", "O1", "1");
    d.Wire("O1", "0", "X1", "2");
    // N1 leads into this ring through the junction without being part of it, and is not the block
    // named.
    EXPECT_EQ(diagram.FindFeedbackLoop(), "A1");
}

// The shortest ring, a single block. The rules refuse such a wire, as OwnOutputZeroIntoOwnInput
// shows, but the search must cope with one that is already there.
TEST_F(LoopFixture, BlockWiredToItsOwnInputIsALoop)
{
    d.Wire("O1", "0", "O1", "2");
    EXPECT_EQ(diagram.FindFeedbackLoop(), "O1");
}

// The pin belongs to Q09, for which no block was added. The free input and the matching directions
// are not enough; without the owner the connection is refused.
TEST(ConnectionRules, BlockMissingFromTheListRefusesTheConnection)
{
    CWiredDiagram d{CWiredDiagram::Host::Diagram};
    d.Add(ITEM_INPUT, "I01");
    const int n = d.AddPin("Q09", "1", 0);
    EXPECT_FALSE(d.Diagram().CanConnect(d.Out("I01"), d.Diagram().m_pins[n], 0, 0));
}

// For an output the pin name alone decides; for an input the block type and mode decide as well.
// Input 2 of a timer carries a value in mode 6 but not in mode 1.
TEST(ConnectionRules, ValuePinQueries)
{
    CPinInfo pin;
    pin.m_nDirection = 1;
    pin.m_strPin = "2";
    EXPECT_TRUE(CDiagram::IsValuePin(pin, ITEM_AND, 0)) << "any output 1 or 2";
    pin.m_nDirection = 0;
    EXPECT_TRUE(CDiagram::IsValuePin(pin, ITEM_TIMER, 6));
    EXPECT_FALSE(CDiagram::IsValuePin(pin, ITEM_TIMER, 1));
    pin.m_strPin = "4";
    // In mode 3 input 4 of the comparator is no value pin, which fits the case above that lets an
    // AND drive it.
    EXPECT_FALSE(CDiagram::IsValuePin(pin, ITEM_ANALOG_COMPARE, 3));
    EXPECT_TRUE(CDiagram::IsFreeValuePin(pin, ITEM_ANALOG_COMPARE, 2));
    // A peer pin makes the input occupied. It remains a value pin, so only the query for a free
    // one changes its answer.
    pin.m_nPeerPin = 1;
    EXPECT_FALSE(CDiagram::IsFreeValuePin(pin, ITEM_ANALOG_COMPARE, 2));
    EXPECT_TRUE(CDiagram::IsValuePin(pin, ITEM_ANALOG_COMPARE, 2));
}

TEST(ConnectionRules, OutputConnectedIgnoresAValueOutputFeedingItsOwnBlock)
{
    CWiredDiagram d{CWiredDiagram::Host::Diagram};
    d.AddWithPins(ITEM_TIMER, "T0", {"0", "1"}, {"1", "2"});
    d.AddWithPins(ITEM_ANALOG_COMPARE, "G0", {"0"}, {"1", "2", "3", "4"});
    CDiagram &diagram = d.Diagram();
    d.Wire("T0", "1", "G0", "2");
    EXPECT_TRUE(diagram.IsOutputPinConnected("T0", 1));
    // A second link from the same output, this time back to T0. It turns the answer to false,
    // while input 2 of G0 still counts as connected.
    d.Wire("T0", "1", "T0", "2");
    EXPECT_FALSE(diagram.IsOutputPinConnected("T0", 1));
    EXPECT_FALSE(diagram.IsOutputPinConnected("T0", 0));
    EXPECT_TRUE(diagram.IsInputPinConnected("G0", 2));
    // A value link without a wire counts as connected: only the peer name is asked.
    d.In("G0", "3").m_strPeer = "T0";
    EXPECT_TRUE(diagram.IsInputPinConnected("G0", 3));
    EXPECT_FALSE(diagram.IsInputPinConnected("G0", 4));
}

struct SourceValueCase
{
    const char *label;
    int nSourceType;
    const char *sourceName;
    const char *sourcePin;
    // The number of digits the caller can show, which limits a counter's value.
    int nWidth;
    int expected;
};

class InputSourceValue : public ::testing::TestWithParam<SourceValueCase>
{
};

// The result is a whole number with the decimal point dropped, so the same digits can mean tenths,
// hundredths or a count depending on the source. -1 stands for no value.
TEST_P(InputSourceValue, InUnitsOfTheSource)
{
    const SourceValueCase &c = GetParam();
    CWiredDiagram d{CWiredDiagram::Host::Diagram};
    d.AddWithPins(ITEM_ANALOG_COMPARE, "G0", {"0"}, {"1", "2", "3", "4"});
    // Every source gets outputs 0, 1 and 2 whatever its type, so a case can name any of them.
    d.AddWithPins(c.nSourceType, c.sourceName, {"0", "1", "2"}, {});
    d.Wire(c.sourceName, c.sourcePin, "G0", "2");
    CDiagram &diagram = d.Diagram();
    // Eight channels scaled by 100: 2.5 gives 250 and 0.07 gives 7. The last must give 999
    // although 9.99 has no exact binary form.
    d.Project().m_fAnalogIn = {2.5f, 0.07f, 0, 0, 0, 0, 0, 9.99f};
    if (c.nSourceType == ITEM_TIMER) {
        auto &timer = d.Block<CTimer>(c.sourceName);
        // Base 1 counts in tenths, so 12.34 gives 123. The second time uses base 0, hundredths,
        // and 1.5 gives 150.
        timer.m_nTimeBase1 = 1;
        timer.m_fCurrent1 = 12.34f;
        timer.m_nTimeBase2 = 0;
        timer.m_fCurrent2 = 1.5f;
    } else if (c.nSourceType == ITEM_COUNTER) {
        // Too long for four digits, where 9999 is returned instead; with six digits it comes back
        // whole.
        d.Block<CCounter>(c.sourceName).m_nCurrent = 123456;
    }
    EXPECT_EQ(diagram.GetInputSourceValue("G0", 2, c.nWidth), c.expected);
}

// The analog channel is taken from the block's name: Ai08 reads the eighth entry, while Ai00 and
// Ai0A match none of the eight and give -1.
INSTANTIATE_TEST_SUITE_P(
    ConnectionRules, InputSourceValue,
    ::testing::Values(SourceValueCase{"TimerBase1", ITEM_TIMER, "T0", "1", 4, 123},
                      SourceValueCase{"TimerSecondTimeBase0", ITEM_TIMER, "T0", "2", 4, 150},
                      SourceValueCase{"TimerOutputZero", ITEM_TIMER, "T0", "0", 4, -1},
                      SourceValueCase{"CounterWidth4", ITEM_COUNTER, "C0", "1", 4, 9999},
                      SourceValueCase{"CounterWidth6", ITEM_COUNTER, "C0", "1", 6, 123456},
                      SourceValueCase{"Analog1", ITEM_AINPUT, "Ai01", "0", 4, 250},
                      SourceValueCase{"Analog2", ITEM_AINPUT, "Ai02", "0", 4, 7},
                      SourceValueCase{"Analog8", ITEM_AINPUT, "Ai08", "0", 4, 999},
                      SourceValueCase{"AnalogChannelOutsideTheImage", ITEM_AINPUT, "Ai0A", "0", 4, -1},
                      SourceValueCase{"AnalogChannelZero", ITEM_AINPUT, "Ai00", "0", 4, -1},
                      SourceValueCase{"PlainBlock", ITEM_AND, "B01", "0", 4, -1}),
    [](const auto &info) { return std::string(info.param.label); });

// Three ways to have no source: an input without a wire, an input number the block does not have,
// and a peer name that belongs to no block.
TEST(ConnectionRules, InputSourceValueOfAnOpenOrMissingInputIsMinusOne)
{
    CWiredDiagram d{CWiredDiagram::Host::Diagram};
    d.AddWithPins(ITEM_ANALOG_COMPARE, "G0", {"0"}, {"1", "2"});
    EXPECT_EQ(d.Diagram().GetInputSourceValue("G0", 2, 4), -1);
    EXPECT_EQ(d.Diagram().GetInputSourceValue("G0", 9, 4), -1);
    d.In("G0", "2").m_strPeer = "Gone";
    EXPECT_EQ(d.Diagram().GetInputSourceValue("G0", 2, 4), -1);
}

// The short name is a letter for the kind of source and its number. A source output that carries
// no value has a blank for the number, and an input without a source gives a single space, not an
// empty string.
TEST(ConnectionRules, PinSourceNames)
{
    CWiredDiagram d{CWiredDiagram::Host::Diagram};
    d.AddWithPins(ITEM_COUNTER, "C9", {"0", "1"}, {"1", "2", "3", "4", "5"});
    d.AddWithPins(ITEM_TIMER, "T34", {"0", "1", "2"}, {"1"});
    auto &timer = d.Block<CTimer>("T34");
    // In mode 6 one block holds two timers with numbers of their own: output 1 stands for timer 3
    // and output 2 for timer 4.
    timer.m_nMode = 6;
    timer.m_nNumber = 3;
    timer.m_nNumber2 = 4;
    d.AddWithPins(ITEM_COUNTER, "C2", {"0", "1"}, {});
    d.Block<CCounter>("C2").m_nNumber = 2;
    d.Add(ITEM_AINPUT, "Ai03");
    d.Wire("T34", "2", "C9", "3");
    d.Wire("T34", "1", "C9", "4");
    d.Wire("C2", "1", "C9", "5");
    d.Wire("Ai03", "0", "C9", "1");
    d.Wire("T34", "0", "C9", "2");
    CDiagram &diagram = d.Diagram();
    const CItemBase *pCounter = &d.Block<CCounter>("C9");
    EXPECT_EQ(diagram.GetPinSourceName(pCounter, 3), "T4");
    EXPECT_EQ(diagram.GetPinSourceName(pCounter, 4), "T3");
    EXPECT_EQ(diagram.GetPinSourceName(pCounter, 5), "C2");
    EXPECT_EQ(diagram.GetPinSourceName(pCounter, 1), "A3");
    EXPECT_EQ(diagram.GetPinSourceName(pCounter, 2), "T ");
    EXPECT_EQ(diagram.GetPinSourceName(pCounter, 7), " ");
    EXPECT_EQ(diagram.GetPinSourceName(nullptr, 1), " ");
}

// Only the pin's name changes from 2 to 5. The id has to stay because wires refer to pins by id,
// and a new one would cut the wire from I01.
TEST(ConnectionRules, RenumberInputPinKeepsPointAndPeer)
{
    CWiredDiagram d{CWiredDiagram::Host::Diagram};
    d.Add(ITEM_INPUT, "I01");
    d.Add(ITEM_AND, "B01");
    d.Wire("I01", "0", "B01", "2");
    // A copy, not a reference, since the pin itself is changed by the next call.
    const CPinInfo before = d.In("B01", "2");
    d.Diagram().RenumberInputPin(&d.Block<CAnd>("B01"), 2, 5);
    const CPinInfo &after = d.In("B01", "5");
    EXPECT_EQ(after.m_nId, before.m_nId);
    EXPECT_EQ(after.m_strPeer, "I01");
    EXPECT_EQ(d.PinIndex("B01", "2", 0), -1);
}

} // namespace

namespace {

// Pixels of the caption box's green in a picture of the caption of one pin.
int GreenPixelsOfCaption(CWiredDiagram &d, const std::string &pin)
{
    QImage image(300, 120, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The inner block ends the painting before the pixels are read; the CDC, declared last,
        // goes before the painter it uses.
        QPainter painter(&image);
        CDC dc(painter);
        // The owner is fixed, so a caller's timer must be named T1.
        const int n = d.PinIndex("T1", pin, 1);
        d.Diagram().DrawTimerPinCaption(&dc, n, 10, 10, 0, 0, 0, 0, 1.0f);
    }
    int nGreen = 0;
    // Only pixels of exactly this green count, so text and blended edges are left out.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            nGreen += image.pixelColor(x, y) == QColor(0, 200, 0) ? 1 : 0;
    }
    return nGreen;
}

// More than 100 pixels means that a filled box was drawn and not just a trace of colour. Output 0
// in mode 6 and output 1 in mode 5 must leave no green at all.
TEST(ConnectionRules, TimerPinCaptionOnlyOnTheValueOutputsOfMode6)
{
    CWiredDiagram d{CWiredDiagram::Host::Diagram};
    auto &timer = dynamic_cast<CTimer &>(d.AddWithPins(ITEM_TIMER, "T1", {"0", "1", "2"}, {"1"}));
    timer.m_nMode = 6;
    EXPECT_GT(GreenPixelsOfCaption(d, "1"), 100);
    EXPECT_GT(GreenPixelsOfCaption(d, "2"), 100);
    EXPECT_EQ(GreenPixelsOfCaption(d, "0"), 0);
    timer.m_nMode = 5;
    EXPECT_EQ(GreenPixelsOfCaption(d, "1"), 0);
    // A null device must be accepted without painting.
    d.Diagram().DrawTimerPinCaption(nullptr, 0, 0, 0, 0, 0, 0, 0, 1.0f);
}

} // namespace
