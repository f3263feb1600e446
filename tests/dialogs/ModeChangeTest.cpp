#include "dialogs/ModeChanges.h"

#include "model/OperandTable.h"
#include "model/DiagramSupport.h"
#include "platform/DialogRunner.h"
#include "support/TextRoom.h"
#include "support/WiredDiagram.h"
#include "view/ViewFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace {

// A function block "B01" wired from the inputs I01..I04 (and to Q01 from a timer's second
// output), and what a mode change leaves of its pins and wires.
class ModeChangeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // I, Ai, Q, X, Y, H, HS-I, L, M, N, P, S, timers, counters, RTC, comparators.
        m_d.SetModelCounts(8, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 4, 2, 2);
        for (const char *name : {"I01", "I02", "I03", "I04"})
            m_d.Add(2, name, 0, 0);
        m_d.Add(5, "Q01", 400, 0);
    }

    // Pins of B01 with the source wired to each input ("-" when open), and its outputs with
    // "+" for a wired one: "in 1<I01 2- | out 0 1 2+".
    std::string Describe()
    {
        CQuillPCView &v = m_d.View();
        std::vector<std::pair<std::string, std::string>> inputs;
        std::vector<std::string> outputs;
        for (const CPinInfo &pin : v.m_pins) {
            if (pin.m_strOwner != "B01")
                continue;
            std::string source = "-";
            bool wired = false;
            for (const CWire &wire : v.m_wires) {
                if (wire.m_nToPin == pin.m_nId)
                    source = "<" + wire.m_strFrom;
                wired = wired || wire.m_nFromPin == pin.m_nId;
            }
            if (pin.m_nDirection == 0)
                inputs.emplace_back(pin.m_strPin, source);
            else
                outputs.push_back(pin.m_strPin + (wired ? "+" : ""));
        }
        std::sort(inputs.begin(), inputs.end());
        std::sort(outputs.begin(), outputs.end());
        std::ostringstream out;
        out << "in";
        for (const auto &[number, source] : inputs)
            out << " " << number << source;
        out << " | out";
        for (const std::string &o : outputs)
            out << " " << o;
        return out.str();
    }

    // Every wire still has both its pins.
    bool WiresIntact()
    {
        CQuillPCView &v = m_d.View();
        return std::all_of(v.m_wires.begin(), v.m_wires.end(), [&](const CWire &w) {
            return v.m_pins.FindById(w.m_nFromPin) && v.m_pins.FindById(w.m_nToPin);
        });
    }

    CTimer &AddTimer(int mode)
    {
        const bool two = mode == 0 || mode == 4;
        auto &timer = static_cast<CTimer &>(
            mode == 6 ? m_d.AddWithPins(20, "B01", {"0", "1", "2"}, {"1", "2", "3"}, 200, 0)
            : two     ? m_d.AddWithPins(20, "B01", {"0", "1"}, {"1", "2"}, 200, 0)
                      : m_d.AddWithPins(20, "B01", {"0", "1"}, {"1", "2", "3"}, 200, 0));
        timer.m_nMode = mode;
        timer.m_nInputCount = two ? 4 : mode == 6 ? 6 : 5;
        COperandPool &pool = m_d.Doc().m_pOperandTable->m_timers;
        timer.m_nNumber = 1;
        pool.SetUsed(1, true);
        if (mode == 6) {
            timer.m_nNumber2 = 3;
            pool.SetUsed(3, true);
            m_d.Wire("B01", "2", "Q01", "1");
        }
        m_d.Wire("I01", "0", "B01", "1");
        m_d.Wire("I02", "0", "B01", "2");
        if (!two)
            m_d.Wire("I03", "0", "B01", "3");
        return timer;
    }

    CWiredDiagram m_d;
};

struct TimerCase
{
    int from;
    int to;
    const char *pins;
    int number2;
    int freeTimers;
};

class TimerModeChange : public ModeChangeTest, public ::testing::WithParamInterface<TimerCase>
{
};

TEST_P(TimerModeChange, ReworksPinsWiresAndTheSecondNumber)
{
    const TimerCase &c = GetParam();
    CTimer &timer = AddTimer(c.from);
    const int number2Before = timer.m_nNumber2;
    ASSERT_TRUE(dialogs::ChangeTimerMode(m_d.View(), timer, c.to));
    EXPECT_EQ(timer.m_nMode, c.to);
    EXPECT_EQ(Describe(), c.pins) << c.from << " -> " << c.to;
    EXPECT_TRUE(WiresIntact());
    EXPECT_EQ(timer.m_nNumber2, c.number2 == 0 ? number2Before : c.number2);
    const COperandPool &pool = m_d.Doc().m_pOperandTable->m_timers;
    EXPECT_EQ(pool.m_nFree, c.freeTimers);
    EXPECT_EQ(std::count(pool.m_used.begin(), pool.m_used.end(), 0), c.freeTimers);
}

INSTANTIATE_TEST_SUITE_P(Modes, TimerModeChange,
                         ::testing::Values(TimerCase{0, 6, "in 1<I01 2<I02 3- | out 0 1 2", 2, 2},
                                           TimerCase{1, 0, "in 1<I01 2<I03 | out 0 1", 0, 3},
                                           TimerCase{0, 1, "in 1<I01 2- 3<I02 | out 0 1", 0, 3},
                                           TimerCase{6, 0, "in 1<I01 2<I02 | out 0 1", -1, 3},
                                           TimerCase{6, 3, "in 1<I01 2- 3<I03 | out 0 1", -1, 3},
                                           TimerCase{3, 6, "in 1<I01 2- 3<I03 | out 0 1 2", 2, 2},
                                           TimerCase{2, 5, "in 1<I01 2<I02 3<I03 | out 0 1", 0, 3},
                                           TimerCase{6, 6, "in 1<I01 2<I02 3<I03 | out 0 1 2+", 0, 2}));

TEST_F(ModeChangeTest, TimerModeSixWithoutAFreeNumberChangesNothing)
{
    CTimer &timer = AddTimer(0);
    COperandPool &pool = m_d.Doc().m_pOperandTable->m_timers;
    for (int n = 2; n <= 4; ++n)
        pool.SetUsed(n, true);
    const std::string before = Describe();
    EXPECT_FALSE(dialogs::ChangeTimerMode(m_d.View(), timer, 6));
    EXPECT_EQ(timer.m_nMode, 0);
    EXPECT_EQ(Describe(), before);
    EXPECT_EQ(pool.m_nFree, 0);
}

TEST_F(ModeChangeTest, ReleasingASecondNumberTheTimerDoesNotHoldKeepsThePool)
{
    CTimer &timer = AddTimer(6);
    timer.m_nNumber2 = 0; // a damaged or never reserved number
    COperandPool &pool = m_d.Doc().m_pOperandTable->m_timers;
    const int freeBefore = pool.m_nFree;
    ASSERT_TRUE(dialogs::ChangeTimerMode(m_d.View(), timer, 0));
    EXPECT_EQ(pool.m_nFree, freeBefore);
    EXPECT_TRUE(pool.IsUsed(3));
    EXPECT_EQ(timer.m_nNumber2, -1);
}

struct CounterCase
{
    int from;
    int to;
    const char *pins;
    int highModeChange;
};

class CounterModeChange : public ModeChangeTest, public ::testing::WithParamInterface<CounterCase>
{
};

TEST_P(CounterModeChange, ReworksPinsWiresAndTheHighModeCount)
{
    const CounterCase &c = GetParam();
    auto &counter = static_cast<CCounter &>(
        c.from == 7 ? m_d.AddWithPins(21, "B01", {"0", "1"}, {"1", "2", "3", "4", "5"}, 200, 0)
                    : m_d.AddWithPins(21, "B01", {"0", "1"}, {"1", "2", "3", "4"}, 200, 0));
    counter.m_nMode = c.from;
    counter.m_nInputCount = c.from == 7 ? 7 : 6;
    m_d.Wire("I01", "0", "B01", "1");
    m_d.Wire("I02", "0", "B01", "3");
    m_d.Wire("I03", "0", "B01", "4");
    if (c.from == 7)
        m_d.Wire("I04", "0", "B01", "5");
    m_d.Doc().m_nHighModeCounters = 1;
    dialogs::ChangeCounterMode(m_d.View(), counter, c.to);
    EXPECT_EQ(counter.m_nMode, c.to);
    EXPECT_EQ(Describe(), c.pins) << c.from << " -> " << c.to;
    EXPECT_TRUE(WiresIntact());
    EXPECT_EQ(m_d.Doc().m_nHighModeCounters, 1 + c.highModeChange);
}

INSTANTIATE_TEST_SUITE_P(Modes, CounterModeChange,
                         ::testing::Values(CounterCase{5, 6, "in 1- 2- 3<I02 4<I03 | out 0 1", +1},
                                           CounterCase{6, 7, "in 1<I01 2- 3- 4<I03 5- | out 0 1", 0},
                                           CounterCase{7, 0, "in 1- 2- 3- 4<I03 | out 0 1", -1},
                                           CounterCase{0, 2, "in 1<I01 2- 3<I02 4<I03 | out 0 1", 0}));

TEST_F(ModeChangeTest, CounterCurrentValueFollowsSettingWordThree)
{
    struct Case
    {
        int setting;
        int from;
        int to;
        int current;
    };
    // Current 12 with preset 10 before each change.
    const Case cases[] = {{1, 3, 2, 10}, {1, 3, 0, 0}, {1, 3, 5, 12}, {1, 0, 2, 12}, {0, 3, 0, 12}};
    auto &counter = static_cast<CCounter &>(m_d.AddWithPins(21, "B01", {"0", "1"}, {"1", "2", "3", "4"}));
    for (const Case &c : cases) {
        m_d.View().m_deviceSettings[3] = c.setting;
        counter.m_nMode = c.from;
        counter.m_nCurrent = 12;
        counter.m_nPreset = 10;
        dialogs::ChangeCounterMode(m_d.View(), counter, c.to);
        EXPECT_EQ(counter.m_nCurrent, c.current) << c.setting << ": " << c.from << " -> " << c.to;
    }
}

struct ComparatorCase
{
    int from;
    int to;
    const char *pins;
};

class ComparatorModeChange : public ModeChangeTest, public ::testing::WithParamInterface<ComparatorCase>
{
};

TEST_P(ComparatorModeChange, GainsOrLosesItsThirdInput)
{
    const ComparatorCase &c = GetParam();
    const bool four = c.from <= 2;
    auto &cmp =
        static_cast<CAnalogCompare &>(four ? m_d.AddWithPins(23, "B01", {"0"}, {"1", "2", "3", "4"}, 200, 0)
                                           : m_d.AddWithPins(23, "B01", {"0"}, {"1", "2", "3"}, 200, 0));
    cmp.m_nMode = c.from;
    cmp.m_nInputCount = four ? 5 : 4;
    m_d.Wire("I01", "0", "B01", "1");
    m_d.Wire("I02", "0", "B01", "2");
    m_d.Wire("I03", "0", "B01", "3");
    if (four)
        m_d.Wire("I04", "0", "B01", "4");
    dialogs::ChangeComparatorMode(m_d.View(), cmp, c.to);
    EXPECT_EQ(cmp.m_nMode, c.to);
    EXPECT_EQ(Describe(), c.pins) << c.from << " -> " << c.to;
    EXPECT_TRUE(WiresIntact());
}

INSTANTIATE_TEST_SUITE_P(Modes, ComparatorModeChange,
                         ::testing::Values(ComparatorCase{4, 1, "in 1<I01 2<I02 3- 4<I03 | out 0"},
                                           ComparatorCase{1, 4, "in 1<I01 2<I02 3<I04 | out 0"},
                                           ComparatorCase{0, 2, "in 1<I01 2<I02 3<I03 4<I04 | out 0"}));

// A timer low on page 1 with a gate beside it, changed to mode 7 in its dialog: its longer caption
// takes it past the page's foot. Moved up just enough, the caption would cover
// the gate's picture; there is room above, so it goes up until the gate stands clear, with its
// pins and wires.
using ModeChangeFitTest = ViewFixture;

TEST_F(ModeChangeFitTest, ATimerInModeSevenKeepsOffTheNeighboursTexts)
{
    const int gate = Place(24, 270, 500); // its picture beside the timer's, down to its caption
    const int timer = Place(20, 200, 500);
    const int input = Place(2, 60, 500);
    ASSERT_EQ(m_view->m_items.GetCount(), 3);
    Wire(PinOf(Item(input)->m_strName, "0", 1), PinOf(Item(timer)->m_strName, "1", 0));
    ASSERT_FALSE(RoomsMeet(*Item(timer), *Item(gate)));
    platform::ScopedDialogScript script;
    script.SetText("1002", "7").Accept();
    m_view->EditItemProperties(timer);
    const CItemBase &moved = *Item(timer);
    ASSERT_EQ(static_cast<const CTimer &>(moved).m_nMode, 6);
    EXPECT_LE(modeldraw::Footprint(moved).bottom, diagram::PageBlockArea(0).bottom) << "wholly on page 1";
    EXPECT_FALSE(RoomsMeet(moved, *Item(gate))) << "the timer at y " << moved.m_nY << " meets the gate's texts";
    EXPECT_LT(moved.m_nY, 500);
    EXPECT_EQ(moved.m_nX, 200);
    // Its input's pin went with it, and the wire still ends there.
    const CPinInfo *pIn = m_view->m_pins.FindById(PinOf(moved.m_strName, "1", 0));
    ASSERT_NE(pIn, nullptr);
    EXPECT_EQ(pIn->m_nY, moved.m_nY + 15);
    ASSERT_EQ(m_view->m_wires.GetCount(), 1);
    EXPECT_EQ(m_view->m_wires[0].m_nToPin, pIn->m_nId);
}

} // namespace
