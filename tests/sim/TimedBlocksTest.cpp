/*
 * Checks how the simulator times, counts, switches by clock and compares, on small diagrams that
 * need no view. Tables of cases feed one test body per kind of block, and single tests cover what
 * does not fit a table. Blocks and wires come first; Enter() then starts the run from the blocks'
 * own values, Set() changes inputs, Tick() or Step() advances the run, and the block is read
 * afterwards. Time is simulated as well: a tick stands for 0.4 s, and clock switches read a local
 * time the test sets.
 */
#include "sim/SimTestDiagram.h"

#include "model/ItemType.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace {

// ---- timers: every mode, the clock advanced by hand (one timing tick, then the step) ----

struct TimerCase
{
    // Becomes the last part of the test's name, so labels must be unique within a table and keep
    // to letters, digits and underscores.
    const char *label;
    int nMode;
    int nBase;
    float fPreset1;
    float fPreset2;
    std::vector<std::vector<int>> inputs; // per step: input 1 [, input 2]
    // The output after each step, compared as a whole list, so it needs exactly as many entries as
    // inputs has.
    std::vector<int> expected;
};

// Lets GoogleTest print the label of a case; without it the structure would be shown as raw bytes.
std::ostream &operator<<(std::ostream &os, const TimerCase &c)
{
    return os << c.label;
}

class TimerTable : public ::testing::TestWithParam<TimerCase>
{
};

// Each round sets the inputs, ticks and reads. Timing runs before the step, so a timer started in
// one round gains its first 0.4 s in the next: OnDelay04 is off in round 1 and on in round 2.
TEST_P(TimerTable, OutputOverSteps)
{
    const TimerCase &c = GetParam();
    SimTestDiagram d;
    auto &timer = d.Add<CTimer>(ITEM_TIMER, "B01", 3);
    timer.m_nMode = c.nMode;
    timer.m_nTimeBase1 = timer.m_nTimeBase2 = c.nBase;
    timer.m_fPreset1 = c.fPreset1;
    timer.m_fPreset2 = c.fPreset2;
    d.Add(ITEM_INPUT, "I01");
    d.Add(ITEM_INPUT, "I02");
    d.Wire("I01", "0", "B01", "1");
    // These modes take a second signal at pin 2. For the others I02 stays unwired, since pin 2 can
    // also be the preset input, as the wired preset test below uses it, and a source there would
    // overwrite the preset.
    const bool bResetInput = c.nMode == 1 || c.nMode == 2 || c.nMode == 3 || c.nMode == 5;
    if (bResetInput)
        d.Wire("I02", "0", "B01", "2");
    d.m_sim.Enter();
    std::vector<int> outputs;
    for (const auto &step : c.inputs) {
        d.Set("I01", step[0]);
        if (step.size() > 1)
            d.Set("I02", step[1]);
        d.Tick();
        outputs.push_back(d.State("B01"));
        // The running time must stop at the preset instead of passing it; the margin only absorbs
        // float rounding.
        EXPECT_LE(timer.m_fCurrent1, timer.m_fRunPreset1 + 1e-6f) << "step " << outputs.size();
    }
    EXPECT_EQ(outputs, c.expected);
}

// AccumulatesPausesAndResets in numbers: rounds 2 and 3 bring 0.4 and 0.8 s, because the tick of
// round 3 still runs before its step sees input 1 off. Round 4 only starts the timer again, round
// 5 reaches 1.2 s and switches on, and input 2 clears it in round 6. In OffDelay input 1 falls in
// round 2, so 0.8 s are over in round 4. A preset of 0.2 s counts as 0.5 s, which takes two ticks,
// just as 0.8 s does.
INSTANTIATE_TEST_SUITE_P(
    TimedBlocks, TimerTable,
    ::testing::Values(
        // Five timing ticks after input 1 went on, 2 s have passed.
        TimerCase{"OnDelaySeconds",
                  0,
                  2,
                  2.0f,
                  0,
                  {{1}, {1}, {1}, {1}, {1}, {1}, {1}, {0}},
                  {0, 0, 0, 0, 0, 1, 1, 0}},
        // Presets a float stores slightly above k x 0.4 s still switch at their own step.
        TimerCase{"OnDelay04", 0, 1, 0.4f, 0, {{1}, {1}}, {0, 1}},
        TimerCase{"OnDelay08", 0, 1, 0.8f, 0, {{1}, {1}, {1}}, {0, 0, 1}},
        TimerCase{"OnDelay12", 0, 1, 1.2f, 0, {{1}, {1}, {1}, {1}}, {0, 0, 0, 1}},
        TimerCase{"OnDelay16", 0, 1, 1.6f, 0, {{1}, {1}, {1}, {1}, {1}}, {0, 0, 0, 0, 1}},
        TimerCase{"OnDelayHundredths", 0, 0, 0.8f, 0, {{1}, {1}, {1}}, {0, 0, 1}},
        // Hundredths are never cut short: 1.23 s is due at 1.6 s, the first step not below it,
        // and 0.04 s needs one timing tick.
        TimerCase{"OnDelayHundredthsNotEarly", 0, 0, 1.23f, 0, {{1}, {1}, {1}, {1}, {1}}, {0, 0, 0, 0, 1}},
        TimerCase{"OnDelayBelowATenth", 0, 0, 0.04f, 0, {{1}, {1}}, {0, 1}},
        TimerCase{"AccumulatesPausesAndResets",
                  1,
                  1,
                  1.2f,
                  0,
                  {{1, 0}, {1, 0}, {0, 0}, {1, 0}, {1, 0}, {1, 1}, {1, 0}},
                  {0, 0, 0, 0, 1, 0, 0}},
        TimerCase{"OffDelay", 2, 1, 0.8f, 0, {{1, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}, {1, 1, 1, 0, 0}},
        TimerCase{"OffDelayHeldOffByReset", 2, 1, 0.8f, 0, {{1, 1}, {0, 1}}, {0, 0}},
        TimerCase{"PulseAfterFallingEdge", 3, 1, 0.4f, 0, {{1, 0}, {0, 0}, {0, 0}, {0, 0}}, {0, 1, 0, 0}},
        TimerCase{
            "FlasherWhileOnStartsOn", 4, 1, 0.8f, 0, {{1}, {1}, {1}, {1}, {1}, {0}}, {1, 1, 0, 0, 1, 0}},
        TimerCase{"FlasherStoppedByInput2",
                  5,
                  1,
                  0.4f,
                  0,
                  {{1, 0}, {0, 0}, {0, 0}, {0, 1}, {0, 0}},
                  {1, 0, 1, 0, 0}},
        // Both phases: the off phase ends too, so the output keeps cycling.
        TimerCase{"OnTimeOffTime",
                  6,
                  1,
                  0.8f,
                  0.8f,
                  {{1}, {1}, {1}, {1}, {1}, {1}, {1}, {1}, {0}},
                  {1, 1, 1, 0, 0, 1, 1, 0, 0}},
        TimerCase{"ShortPresetsCountAsHalfASecond",
                  6,
                  1,
                  0.2f,
                  0.2f,
                  {{1}, {1}, {1}, {1}, {1}, {1}},
                  {1, 1, 1, 0, 0, 1}},
        TimerCase{"NoOnTimeStaysOff", 6, 1, 0.0f, 0.4f, {{1}, {1}, {1}, {1}, {1}}, {0, 0, 0, 0, 0}}),
    [](const auto &info) { return std::string(info.param.label); });

TEST(TimedBlocks, ScaleTimerValueCountsWholeMinutesInBase3)
{
    // The first argument is in tenths of a second: 600 tenths make one minute, and 599 are cut
    // down to 0, not rounded. Negative values give 0. In base 1 the tenths become seconds, so 25
    // is 2.5.
    EXPECT_EQ(CSimulator::ScaleTimerValue(599, 3), 0);
    EXPECT_EQ(CSimulator::ScaleTimerValue(600, 3), 1);
    EXPECT_EQ(CSimulator::ScaleTimerValue(-700, 3), 0);
    EXPECT_DOUBLE_EQ(static_cast<double>(CSimulator::ScaleTimerValue(25, 1)), 2.5);
}

TEST(TimedBlocks, TenMinuteTimerSwitchesAfterTenMinutesOfTicks)
{
    SimTestDiagram d;
    auto &timer = d.Add<CTimer>(ITEM_TIMER, "B01", 2);
    timer.m_nTimeBase1 = 3;
    timer.m_fPreset1 = 10.0f;
    d.Add(ITEM_INPUT, "I01");
    d.Wire("I01", "0", "B01", "1");
    d.m_sim.Enter();
    d.Set("I01", 1);
    d.Tick(); // the timer starts: 10 minutes are 1500 more periods of 0.4 s
    for (int i = 0; i < 1499; ++i)
        d.Tick();
    EXPECT_EQ(d.State("B01"), 0);
    // 1499 ticks are 599.6 s, or 9 full minutes and 59.6 s; the value shows 9 until the last tick
    // completes the tenth minute.
    EXPECT_EQ(timer.m_fCurrent1, 9.0f) << "whole minutes";
    d.Tick();
    EXPECT_EQ(d.State("B01"), 1);
    EXPECT_EQ(timer.m_fCurrent1, 10.0f);
}

TEST(TimedBlocks, WiredPresetIsWrittenIntoTheBlockAndComparedInWholeTenths)
{
    SimTestDiagram d;
    auto &timer = d.Add<CTimer>(ITEM_TIMER, "B01", 2);
    timer.m_nTimeBase1 = 1;
    timer.m_fPreset1 = 9.0f;
    d.Add(ITEM_INPUT, "I01");
    // Set before Enter(), because the run takes the analog channels from the blocks at that point.
    // The value times 100 gives the tenths: 0.04 becomes 4 tenths, or 0.4 s.
    d.Add<CAinput>(ITEM_AINPUT, "Ai01").m_fValue = 0.04f; // 4 tenths, where the run starts
    d.Wire("I01", "0", "B01", "1");
    d.Wire("Ai01", "0", "B01", "2");
    d.m_sim.Enter();
    d.Set("I01", 1);
    d.Tick();
    EXPECT_FLOAT_EQ(timer.m_fPreset1, 0.4f);
    d.Tick();
    EXPECT_EQ(d.State("B01"), 1);
}

TEST(TimedBlocks, CounterWiredToATimerPresetReadsAtMostFourDigits)
{
    SimTestDiagram d;
    auto &timer = d.Add<CTimer>(ITEM_TIMER, "B01", 2);
    timer.m_nTimeBase1 = 2;
    auto &counter = d.Add<CCounter>(ITEM_COUNTER, "B02", 4);
    // Five digits, so the preset shows whether the count is limited to 9999, passed on whole or
    // cut to its last four digits, 2345.
    counter.m_nCurrent = 12345;
    counter.m_nMode = 2;
    // Pin 1 of the counter gives its value, where pin 0 gives its switching output; pin 2 of the
    // timer takes the preset.
    d.Wire("B02", "1", "B01", "2");
    d.m_sim.PrepareStep();
    EXPECT_EQ(timer.m_fPreset1, 9999.0f);
}

TEST(TimedBlocks, TimerValueOutputThroughAJunctionReachesAParameterInput)
{
    SimTestDiagram d;
    auto &source = d.Add<CTimer>(ITEM_TIMER, "B01", 2);
    source.m_nTimeBase1 = 1;
    // 1.5 s leave the timer as 15 tenths, and the comparator reads that number as hundredths,
    // which makes 0.15.
    source.m_fCurrent1 = 1.5f;
    auto &compare = d.Add<CAnalogCompare>(ITEM_ANALOG_COMPARE, "B02", 4);
    compare.m_nMode = 3;
    // A junction has two point numbers: one wire ends at 101 and the next begins at 102, both
    // without a pin name. The value has to pass through unchanged.
    d.AddJunction(101);
    d.Wire("B01", "1", "101", "");
    d.Wire("102", "", "B02", "3");
    d.m_sim.PrepareStep();
    EXPECT_FLOAT_EQ(compare.m_fRef, 0.15f) << "15 tenths, as a direct wire gives";
}

// ---- counters ----

struct CounterCase
{
    const char *label;
    int nMode;
    int nPreset;
    std::vector<std::vector<int>> inputs; // per step: pulses, direction, reset
    std::vector<int> expectedCount;
    std::vector<int> expectedOutput;
};

std::ostream &operator<<(std::ostream &os, const CounterCase &c)
{
    return os << c.label;
}

class CounterTable : public ::testing::TestWithParam<CounterCase>
{
};

TEST_P(CounterTable, CountAndOutputOverSteps)
{
    const CounterCase &c = GetParam();
    SimTestDiagram d;
    auto &counter = d.Add<CCounter>(ITEM_COUNTER, "B01", 4);
    counter.m_nMode = c.nMode;
    counter.m_nPreset = c.nPreset;
    for (const char *name : {"I01", "I02", "I03"})
        d.Add(ITEM_INPUT, name);
    // Pin 1 takes the pulses, pin 2 the direction, where 1 counts down, and pin 3 the reset, in
    // the order of the values in a row.
    d.Wire("I01", "0", "B01", "1");
    d.Wire("I02", "0", "B01", "2");
    d.Wire("I03", "0", "B01", "3");
    d.m_sim.Enter();
    std::vector<int> counts, outputs;
    for (const auto &step : c.inputs) {
        for (std::size_t k = 0; k < step.size(); ++k)
            d.Set("I0" + std::to_string(k + 1), step[k]);
        d.Tick();
        counts.push_back(counter.m_nCurrent);
        outputs.push_back(counter.m_nState);
    }
    EXPECT_EQ(counts, c.expectedCount);
    EXPECT_EQ(outputs, c.expectedOutput);
}

// The first round only records the level of the pulse input, so an input that is on from the start
// counts nothing. With the direction on, that round also loads the preset:
// DownStopsAtZeroThenShowsOutput starts at 2, falls to 1 in round 2 and to 0 in round 4, and its
// output follows in round 5. A reset gives 0 when counting up but the preset when counting down,
// so in mode 2 the count goes from 3 back to 4.
INSTANTIATE_TEST_SUITE_P(
    TimedBlocks, CounterTable,
    ::testing::Values(
        // The output follows the count one step later; at the preset no edge counts further.
        CounterCase{"UpToPreset",
                    0,
                    3,
                    {{0, 0, 0},
                     {1, 0, 0},
                     {0, 0, 0},
                     {1, 0, 0},
                     {0, 0, 0},
                     {1, 0, 0},
                     {0, 0, 0},
                     {1, 0, 0},
                     {0, 0, 0}},
                    {0, 1, 1, 2, 2, 3, 3, 3, 3},
                    {0, 0, 0, 0, 0, 0, 1, 1, 1}},
        CounterCase{"InputOnAtStartIsNoEdge", 0, 3, {{1, 0, 0}, {1, 0, 0}}, {0, 0}, {0, 0}},
        CounterCase{"DownStopsAtZeroThenShowsOutput",
                    0,
                    2,
                    {{0, 1, 0}, {1, 1, 0}, {0, 1, 0}, {1, 1, 0}, {0, 1, 0}, {1, 1, 0}},
                    {2, 1, 1, 0, 0, 0},
                    {0, 0, 0, 0, 1, 1}},
        CounterCase{"ResetClears",
                    1,
                    5,
                    {{0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {1, 0, 1}, {0, 0, 0}},
                    {0, 1, 1, 0, 0},
                    {0, 0, 0, 0, 0}},
        CounterCase{"ResetWhileCountingDownLoadsThePreset",
                    2,
                    4,
                    {{0, 1, 0}, {1, 1, 0}, {0, 1, 1}},
                    {4, 3, 4},
                    {0, 0, 0}},
        CounterCase{"Mode4WithDirectionOnComparesWithThePreset",
                    4,
                    2,
                    {{0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
                    {0, 1, 1, 2, 2},
                    {0, 0, 0, 0, 1}}),
    [](const auto &info) { return std::string(info.param.label); });

TEST(TimedBlocks, CounterStopsAt9999)
{
    SimTestDiagram d;
    auto &counter = d.Add<CCounter>(ITEM_COUNTER, "B01", 4);
    counter.m_nMode = 1;
    d.Add(ITEM_INPUT, "I01");
    d.Wire("I01", "0", "B01", "1");
    d.m_sim.Enter();
    d.Tick();
    // Written after the first tick has seen the input off, so the pulses that follow are real
    // edges. The first takes the count to 9999, and the other two have to leave it there.
    counter.m_nCurrent = 9998;
    for (int i = 0; i < 3; ++i) {
        d.Set("I01", 1);
        d.Tick();
        d.Set("I01", 0);
        d.Tick();
    }
    EXPECT_EQ(counter.m_nCurrent, 9999);
}

TEST(TimedBlocks, HighSpeedCounterCountsTheRateEveryStep)
{
    SimTestDiagram d;
    auto &counter = d.Add<CCounter>(ITEM_COUNTER, "B01", 4);
    // Mode 6 adds the rate times 0.4 s per step while pin 2 is on, but at least 1, and stops at
    // the preset. Its output comes on in the same step as the fifth count, not one step later as
    // in mode 0.
    counter.m_nMode = 6;
    counter.m_nPreset = 5;
    auto &hs = d.Add<CHSInput>(ITEM_HSINPUT, "HS-I01");
    hs.m_nValue = 0;
    d.Add(ITEM_INPUT, "I02");
    d.Wire("HS-I01", "0", "B01", "1");
    d.Wire("I02", "0", "B01", "2");
    d.m_sim.Enter();
    d.Set("I02", 1);
    std::vector<int> counts, outputs;
    for (int i = 0; i < 6; ++i) {
        d.Tick();
        counts.push_back(counter.m_nCurrent);
        outputs.push_back(counter.m_nState);
    }
    EXPECT_EQ(counts, (std::vector<int>{1, 2, 3, 4, 5, 5})) << "a rate of 0 still counts one per step";
    EXPECT_EQ(outputs, (std::vector<int>{0, 0, 0, 0, 1, 1}));
    // Inputs are numbered from 0 here, so this is HS-I01. Switching pin 2 off for one tick clears
    // the count, and the next tick with it on shows the share of a single step.
    d.m_sim.SetHSInput(0, 10);
    d.Set("I02", 0);
    d.Tick();
    EXPECT_EQ(counter.m_nCurrent, 0);
    d.Set("I02", 1);
    d.Tick();
    EXPECT_EQ(counter.m_nCurrent, 4) << "10 per second over 0.4 s";
}

TEST(TimedBlocks, RateCounterComparesEveryWindowWithHysteresis)
{
    SimTestDiagram d;
    auto &counter = d.Add<CCounter>(ITEM_COUNTER, "B01", 5);
    counter.m_nMode = 7;
    counter.m_fFixedTime = 1.0f;
    // A rate of 60 lies above the upper limit and switches on, 20 lies below the lower one and
    // switches off. 40 lies between them and keeps the state, so it reads 1 after 60 but 0 after
    // 20.
    counter.m_nUpper = 50;
    counter.m_nLower = 30;
    d.Add<CHSInput>(ITEM_HSINPUT, "HS-I01");
    d.Add(ITEM_INPUT, "I02");
    d.Wire("HS-I01", "0", "B01", "1");
    d.Wire("I02", "0", "B01", "2");
    d.m_sim.Enter();
    d.Set("I02", 1);
    // The window of 1 s is two ticks of 0.5 s; the step after them lets the block take over the
    // result and compare it.
    const auto window = [&](int rate) {
        d.m_sim.SetHSInput(0, rate);
        d.m_sim.OnFixedTimeTick();
        d.m_sim.OnFixedTimeTick();
        d.m_sim.Step();
        return counter.m_nState;
    };
    // Opens the first window before ticks are sent. The diagram records the request to start the
    // window timer as true and the later stop as false.
    d.m_sim.Step();
    EXPECT_EQ(d.m_fixedTimeTimer, std::vector<bool>{true});
    EXPECT_EQ(window(60), 1);
    EXPECT_EQ(counter.m_nCurrent, 60);
    EXPECT_EQ(window(40), 1) << "between the limits it keeps its state";
    EXPECT_EQ(window(20), 0);
    EXPECT_EQ(window(40), 0);
    d.Set("I02", 0);
    d.m_sim.Step();
    EXPECT_EQ(d.m_fixedTimeTimer, (std::vector<bool>{true, false}));
    EXPECT_EQ(counter.m_nCurrent, 0);
}

// ---- clock switches at chosen local times ----

struct ClockCase
{
    const char *label;
    int nMode;
    int nFrom, nTo;
    int nOnHour, nOffHour;
    CLocalTime now;
    int expected;
};

std::ostream &operator<<(std::ostream &os, const ClockCase &c)
{
    return os << c.label;
}

class ClockTable : public ::testing::TestWithParam<ClockCase>
{
};

TEST_P(ClockTable, SwitchesAtTheLocalTime)
{
    const ClockCase &c = GetParam();
    SimTestDiagram d;
    auto &rtc = d.Add<CRTC>(ITEM_RTC, "B01", 1);
    rtc.m_nMode = c.nMode;
    rtc.m_nDayFrom = c.nFrom;
    rtc.m_nDayTo = c.nTo;
    rtc.m_nOnHour = c.nOnHour;
    rtc.m_nOffHour = c.nOffHour;
    // Holds the enabling input on, so the result depends on the clock alone.
    d.Add(ITEM_HIGH, "High1");
    d.Wire("High1", "0", "B01", "1");
    d.m_clock.m_now = c.now;
    d.m_sim.Enter();
    d.m_sim.Step();
    EXPECT_EQ(rtc.m_nState, c.expected);
}

constexpr int kSun = 0, kMon = 1, kTue = 2, kWed = 3, kFri = 5, kSat = 6;

// The date stays the same whatever weekday is given. That suits modes 0 and 1, which go by weekday
// and hour; the dated test for mode 2 builds its own times.
CLocalTime At(int nWeekday, int nHour, int nMinute)
{
    return CLocalTime{24, 3, 4, nWeekday, nHour, nMinute};
}

// In mode 0 the hours apply to each day of the range, and a night belongs to the day it began:
// Saturday 05:00 is on as the end of Friday's night, Monday 03:00 is off because Sunday is not in
// the range. Equal days mean the whole week. Mode 1 is one span from the first day's on hour to
// the last day's off hour, so Wednesday 03:00 is on. From Wednesday 22 to Wednesday 6 it runs
// around the week and is off on Wednesday at noon.
INSTANTIATE_TEST_SUITE_P(
    TimedBlocks, ClockTable,
    ::testing::Values(ClockCase{"NightMondayBefore", 0, kMon, kFri, 22, 6, At(kMon, 21, 59), 0},
                      ClockCase{"NightMondayFrom22", 0, kMon, kFri, 22, 6, At(kMon, 22, 0), 1},
                      ClockCase{"NightMondayMorning", 0, kMon, kFri, 22, 6, At(kMon, 3, 0), 0},
                      ClockCase{"NightTuesdayMorning", 0, kMon, kFri, 22, 6, At(kTue, 5, 59), 1},
                      ClockCase{"NightTuesdayAt6", 0, kMon, kFri, 22, 6, At(kTue, 6, 0), 0},
                      ClockCase{"NightFridayEvening", 0, kMon, kFri, 22, 6, At(kFri, 23, 0), 1},
                      ClockCase{"NightSaturdayMorning", 0, kMon, kFri, 22, 6, At(kSat, 5, 0), 1},
                      ClockCase{"NightSaturdayEvening", 0, kMon, kFri, 22, 6, At(kSat, 22, 0), 0},
                      ClockCase{"NightNeverSunday", 0, kMon, kFri, 22, 6, At(kSun, 23, 0), 0},
                      ClockCase{"NightsAllWeekSundayMorning", 0, kSun, kSat, 22, 6, At(kSun, 3, 0), 1},
                      ClockCase{"NightsAllWeekSundayDay", 0, kSun, kSat, 22, 6, At(kSun, 12, 0), 0},
                      ClockCase{"DayWeekday", 0, kMon, kFri, 8, 17, At(kWed, 12, 0), 1},
                      ClockCase{"DayWeekend", 0, kMon, kFri, 8, 17, At(kSat, 12, 0), 0},
                      ClockCase{"DayRangeOverTheWeekend", 0, kFri, kMon, 8, 17, At(kSun, 12, 0), 1},
                      ClockCase{"DayEveryDay", 0, kWed, kWed, 8, 17, At(kSun, 12, 0), 1},
                      ClockCase{"WeekInside", 1, kMon, kFri, 8, 17, At(kWed, 3, 0), 1},
                      ClockCase{"WeekEnd", 1, kMon, kFri, 8, 17, At(kFri, 17, 0), 0},
                      ClockCase{"WeekBeforeStart", 1, kMon, kFri, 8, 17, At(kMon, 7, 59), 0},
                      ClockCase{"WeekAcrossSunday", 1, kFri, kMon, 8, 17, At(kSun, 12, 0), 1},
                      ClockCase{"WeekSameDayOutside", 1, kWed, kWed, 22, 6, At(kWed, 12, 0), 0},
                      ClockCase{"WeekSameDayOtherDay", 1, kWed, kWed, 22, 6, At(kTue, 12, 0), 1}),
    [](const auto &info) { return std::string(info.param.label); });

TEST(TimedBlocks, DatedClockSwitch)
{
    SimTestDiagram d;
    auto &rtc = d.Add<CRTC>(ITEM_RTC, "B01", 1);
    rtc.m_nMode = 2;
    rtc.m_strOnYear = "24";
    rtc.m_nOnMonth = 3;
    rtc.m_nOnDay = 1;
    rtc.m_strOffYear = "24";
    rtc.m_nOffMonth = 3;
    rtc.m_nOffDay = 10;
    d.Add(ITEM_HIGH, "High1");
    d.Wire("High1", "0", "B01", "1");
    d.m_sim.Enter();
    const auto on = [&](int nYear, int nMonth, int nDay) {
        d.m_clock.m_now = CLocalTime{nYear, nMonth, nDay, 0, 12, 0};
        d.m_sim.Step();
        return rtc.m_nState;
    };
    // The on date belongs to the range and the off date does not: 24-3-1 is on, 24-3-10 is already
    // off.
    EXPECT_EQ(on(24, 2, 29), 0);
    EXPECT_EQ(on(24, 3, 1), 1);
    EXPECT_EQ(on(24, 3, 9), 1);
    EXPECT_EQ(on(24, 3, 10), 0);
    // The controller's clock counts while a connection is open.
    d.m_sim.m_controllerClock = CLocalTime{24, 3, 5, 2, 12, 0};
    // The local clock says 25-1-1, past the off date, yet the block is on because 24-3-5 from the
    // controller counts. The reset() below hands the decision back to the local clock.
    EXPECT_EQ(on(25, 1, 1), 1);
    d.m_sim.m_controllerClock.reset();
    rtc.m_nOffDay = 1;
    EXPECT_EQ(on(24, 3, 1), 0) << "equal dates are never on";
}

TEST(TimedBlocks, ClockSwitchWithoutEnableIsOff)
{
    SimTestDiagram d;
    auto &rtc = d.Add<CRTC>(ITEM_RTC, "B01", 1);
    rtc.m_nOnHour = 0;
    rtc.m_nOffHour = 23;
    // Noon lies between the two switching hours; what keeps the block off is pin 1, which is left
    // unwired.
    d.m_clock.m_now = At(kWed, 12, 0);
    d.m_sim.Enter();
    d.m_sim.Step();
    EXPECT_EQ(rtc.m_nState, 0);
}

// ---- comparators ----

struct CompareCase
{
    const char *label;
    int nMode;
    // Modes 0 to 2 compare x with y, and mode 0 uses fRef as the distance allowed between them.
    // Modes 3 and 4 compare x with fRef and ignore y.
    float x, y, fRef;
    int expected;
};

std::ostream &operator<<(std::ostream &os, const CompareCase &c)
{
    return os << c.label;
}

class CompareTable : public ::testing::TestWithParam<CompareCase>
{
};

TEST_P(CompareTable, ComparesTheAnalogValues)
{
    const CompareCase &c = GetParam();
    SimTestDiagram d;
    auto &compare = d.Add<CAnalogCompare>(ITEM_ANALOG_COMPARE, "B01", 4);
    compare.m_nMode = c.nMode;
    compare.m_fRef = c.fRef;
    d.Add(ITEM_HIGH, "High1");
    d.Add<CAinput>(ITEM_AINPUT, "Ai01").m_fValue = c.x;
    d.Add<CAinput>(ITEM_AINPUT, "Ai02").m_fValue = c.y;
    d.Wire("High1", "0", "B01", "1");
    d.Wire("Ai01", "0", "B01", "2");
    // In the other modes a source at pin 3 would replace m_fRef with y, as the junction test at
    // the end shows for mode 4.
    if (c.nMode <= 2)
        d.Wire("Ai02", "0", "B01", "3");
    d.m_sim.Enter();
    d.m_sim.Step();
    EXPECT_EQ(compare.m_nState, c.expected);
    EXPECT_FLOAT_EQ(compare.m_fRunValue1, c.x);
    EXPECT_FLOAT_EQ(compare.m_fValue1, 0.0f) << "the run's value is not the block's own";
}

// The limit itself counts as on in all five modes, and a neighbour case lies just beyond it: in
// mode 0, 5.00 - 4.50 = 0.50 is on, while 5.02 gives 0.52 and is off. In modes 1 to 4 a difference
// of 0.01 decides.
INSTANTIATE_TEST_SUITE_P(TimedBlocks, CompareTable,
                         ::testing::Values(CompareCase{"WithinAtTheEdge", 0, 5.00f, 4.50f, 0.50f, 1},
                                           CompareCase{"WithinBelow", 0, 4.00f, 4.50f, 0.50f, 1},
                                           CompareCase{"Outside", 0, 5.02f, 4.50f, 0.50f, 0},
                                           CompareCase{"AtMostEqual", 1, 2.50f, 2.50f, 0, 1},
                                           CompareCase{"AtMostAbove", 1, 2.51f, 2.50f, 0, 0},
                                           CompareCase{"AtLeastEqual", 2, 2.50f, 2.50f, 0, 1},
                                           CompareCase{"AtLeastBelow", 2, 2.49f, 2.50f, 0, 0},
                                           CompareCase{"BelowReference", 3, 1.00f, 0, 1.00f, 1},
                                           CompareCase{"NotBelowReference", 3, 1.01f, 0, 1.00f, 0},
                                           CompareCase{"AboveReference", 4, 1.00f, 0, 1.00f, 1},
                                           CompareCase{"NotAboveReference", 4, 0.99f, 0, 1.00f, 0}),
                         [](const auto &info) { return std::string(info.param.label); });

TEST(TimedBlocks, ComparatorIsOffWithoutEnableAndReadsOtherSourcesAsMinusOneHundredth)
{
    SimTestDiagram d;
    auto &compare = d.Add<CAnalogCompare>(ITEM_ANALOG_COMPARE, "B01", 4);
    compare.m_nMode = 4;
    // A digital input at an analog pin reads as -0.01, which mode 4 finds large enough against
    // -0.02. The block being off in the first step therefore comes from pin 1 alone.
    compare.m_fRef = -0.02f;
    d.Add(ITEM_INPUT, "I01");
    d.Add(ITEM_INPUT, "I02");
    d.Wire("I01", "0", "B01", "1");
    d.Wire("I02", "0", "B01", "2");
    d.m_sim.Enter();
    d.m_sim.Step();
    EXPECT_EQ(compare.m_nState, 0);
    EXPECT_FLOAT_EQ(compare.m_fRunValue1, -0.01f);
    d.Set("I01", 1);
    d.m_sim.Step();
    EXPECT_EQ(compare.m_nState, 1);
}

TEST(TimedBlocks, AnalogInputThroughAJunctionReachesTheComparator)
{
    SimTestDiagram d;
    auto &compare = d.Add<CAnalogCompare>(ITEM_ANALOG_COMPARE, "B01", 4);
    compare.m_nMode = 4;
    // To be replaced by the 2.5 from Ai02. Both lie below 3.5, so the state would be 1 either way,
    // and m_fRef is checked as well.
    compare.m_fRef = 3.0f;
    d.Add(ITEM_HIGH, "High1");
    d.Add<CAinput>(ITEM_AINPUT, "Ai01").m_fValue = 3.5f;
    d.Add<CAinput>(ITEM_AINPUT, "Ai02").m_fValue = 2.5f;
    // 101 leads to 102 and carries the measured value, 103 leads to 104 and carries the reference;
    // mixing them up would swap 3.5 and 2.5.
    d.AddJunction(101);
    d.AddJunction(103);
    d.Wire("High1", "0", "B01", "1");
    d.Wire("Ai01", "0", "101", "");
    d.Wire("102", "", "B01", "2");
    d.Wire("Ai02", "0", "103", "");
    d.Wire("104", "", "B01", "3");
    d.m_sim.Enter();
    EXPECT_FLOAT_EQ(d.m_sim.m_fAnalogIn[1], 2.5f) << "the run starts from the blocks' own values";
    d.m_sim.Step();
    EXPECT_FLOAT_EQ(compare.m_fRunValue1, 3.5f);
    EXPECT_FLOAT_EQ(compare.m_fRef, 2.5f) << "the reference input takes the channel's value";
    EXPECT_EQ(compare.m_nState, 1);
}

} // namespace
