/*
 * Pins down the text, choices and refusals that the dialog logic produces, calling its functions
 * directly with plain values instead of opening a dialog. Tables of cases pair inputs with an
 * expected result, and a failed row prints its inputs so that it can be found. Time and reference
 * texts are also passed through the edit mask, because what the user sees is the masked text. For
 * PWM steps and link ranges, the yes/no check must agree with the check that returns a refusal
 * message. No state is shared between the tests.
 */
#include "dialogs/DialogLogic.h"
#include "dialogs/MaskedEdit.h"
#include "model/OperandTable.h"
#include "res/resource.h"

#include <gtest/gtest.h>

#include <vector>

using namespace dialogs;

namespace {

TEST(TimerPresetTest, ConvertsBetweenTimeBasesByMovingThePoint)
{
    struct Case
    {
        float value;
        // Bases 0, 1 and 2 put two, one and no digits after the point; base 3 also has none.
        int from;
        int to;
        const char *text;
    };
    // The four digits stay and the point moves: 12.34 in base 0 reads 123.4 in base 1 and 1234 in
    // base 2 or 3. Leading zeros fill the mask, so 7 in base 2 is 0007.
    const Case cases[] = {
        {5.5f, 0, 0, "05.50"},   {12.5f, 1, 1, "012.5"}, {7.0f, 2, 2, "0007"},     {12.34f, 0, 1, "123.4"},
        {12.34f, 0, 2, "1234"},  {12.34f, 0, 3, "1234"}, {1234.0f, 3, 0, "12.34"}, {1234.0f, 2, 3, "1234"},
        {1234.0f, 3, 2, "1234"}, {123.4f, 1, 3, "1234"}, {1234.0f, 3, 1, "123.4"}, {0.0f, 0, 0, "00.00"},
    };
    for (const Case &c : cases) {
        const std::string text = ConvertTime(c.value, c.from, c.to);
        EXPECT_EQ(text, c.text) << c.value << " from " << c.from << " to " << c.to;
        // What the dialog shows is the text as the new base's mask keeps it: all of it.
        EXPECT_EQ(CMaskBehavior(TimeBaseMask(c.to)).GetValidText(QString::fromStdString(text)).toStdString(),
                  text);
    }
}

TEST(FieldFormatTest, PresetFixedTimeAndReferenceAsTheirEditsShowThem)
{
    EXPECT_EQ(FormatPreset(42), "000042");
    EXPECT_EQ(FormatPreset(0), "000000");
    EXPECT_EQ(FormatFixedTime(5.0f), "05.00");
    EXPECT_EQ(FormatFixedTime(12.5f), "12.50");
    struct Case
    {
        float value;
        const char *shown;
    };
    // Cut, not rounded, to hundredths; values beyond the mask lose what does not fit.
    const Case references[] = {{12.349f, "12.34"}, {9.999f, "09.99"}, {0.07f, "00.07"},
                               {2.5f, "02.50"},    {123.45f, "12.3"}, {-1.0f, ""}};
    const CMaskBehavior mask("##.##");
    // 9.999 tells cutting from rounding, since rounding would carry it to 10.00. A negative value
    // leaves an empty text.
    for (const Case &c : references)
        EXPECT_EQ(mask.GetValidText(QString::fromStdString(FormatReference(c.value))).toStdString(), c.shown)
            << c.value;
}

TEST(CounterModesTest, HighModesOnlyWhereModelAndDiagramAllowThem)
{
    struct Case
    {
        // Tested as a bit, not as a whole number: 24 contains 8 and offers all eight modes, while
        // 16 alone offers six.
        int flags;
        // With flag 8 set, counts 0 and 1 still offer the high modes. From 2 on they are withheld,
        // unless the block itself already has mode 6 or 7, in which case both stay on offer.
        int fastCount;
        int mode;
        std::vector<int> offered;
    };
    const std::vector<int> six = {0, 1, 2, 3, 4, 5};
    const std::vector<int> eight = {0, 1, 2, 3, 4, 5, 6, 7};
    // The high modes count a high-speed input: only models with them (flag 8) offer the modes.
    const Case cases[] = {
        {8, 0, 0, eight},
        {8, 1, 3, eight},
        {8, 2, 0, six},
        {8, 2, 6, eight},
        {8, 3, 7, eight},
        {24, 0, 0, eight},
        {0, 0, 0, six},
        {0, 0, 5, six},
        {16, 0, 0, six},
        // A loaded project may hold a high mode on a model without them: that mode is still
        // shown, and no other high mode is offered.
        {0, 0, 6, {0, 1, 2, 3, 4, 5, 6}},
        {0, 0, 7, {0, 1, 2, 3, 4, 5, 7}},
        {0, 2, 7, {0, 1, 2, 3, 4, 5, 7}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(OfferedCounterModes(c.flags, c.fastCount, c.mode), c.offered)
            << c.flags << " " << c.fastCount << " " << c.mode;
}

TEST(RtcChecksTest, DatesWithLeapYearsAndTimes)
{
    struct Case
    {
        int year;
        int month;
        int day;
        bool valid;
    };
    // Year 0 counts as a leap year like year 4, so 29 February is valid in both but not in year 3.
    const Case dates[] = {
        {4, 2, 29, true},
        {3, 2, 29, false},
        {0, 2, 29, true},
        {3, 2, 28, true},
        {3, 4, 31, false},
        {3, 4, 30, true},
        {3, 12, 31, true},
        {3, 13, 1, false},
        // Day 0 and month 0 name no date the controller can switch on.
        {3, 1, 0, false},
        {3, 0, 1, false},
    };
    for (const Case &c : dates)
        EXPECT_EQ(IsValidDate(c.year, c.month, c.day), c.valid) << c.year << "." << c.month << "." << c.day;
    EXPECT_TRUE(IsValidTime(23, 59));
    EXPECT_TRUE(IsValidTime(0, 0));
    EXPECT_FALSE(IsValidTime(24, 0));
    EXPECT_FALSE(IsValidTime(12, 60));
}

TEST(PwmLinkBoundsTest, PeriodsPulsesAndLinkRangesEachWithTheirOwnRefusal)
{
    std::array<int, 8> periods;
    std::array<int, 8> pulses;
    periods.fill(1);
    pulses.fill(1);
    EXPECT_TRUE(ArePwmValuesValid(periods, pulses));
    struct Case
    {
        int period;
        int pulse;
        int message; // 0: accepted
        bool pulseField;
    };
    // A pulse may be 0 or as long as its period, but not longer, whereas a period must be at least
    // 1. With 32767/40000 the pulse is both out of range and longer than its period, and the range
    // message must win; 5/6 breaks only the comparison.
    const Case steps[] = {
        {10, 0, 0, false},
        {32767, 32767, 0, false},
        {0, 0, IDS_PWM_PERIOD_RANGE, false},
        {40000, 1, IDS_PWM_PERIOD_RANGE, false},
        {32767, 40000, IDS_PWM_PULSE_RANGE, true},
        {10, -1, IDS_PWM_PULSE_RANGE, true},
        {5, 6, IDS_PWM_INVALID, true},
    };
    for (const Case &c : steps) {
        // Fresh copies keep the other seven steps at the valid 1/1, so a refusal can come only
        // from index 5.
        auto t = periods;
        auto p = pulses;
        t[5] = c.period;
        p[5] = c.pulse;
        const Refusal refusal = CheckPwmValues(t, p);
        EXPECT_EQ(refusal.nMessage, c.message) << c.period << "/" << c.pulse;
        EXPECT_EQ(ArePwmValuesValid(t, p), c.message == 0) << c.period << "/" << c.pulse;
        // Step and field are compared only for refusals; an accepted row makes no demand on them.
        if (c.message != 0) {
            EXPECT_EQ(refusal.nStep, 5) << c.period << "/" << c.pulse;
            EXPECT_EQ(refusal.bPulse, c.pulseField) << c.period << "/" << c.pulse;
        }
    }

    struct Link
    {
        int address;
        int count;
        int first;
        int kindCount;
        int message; // 0: accepted
    };
    // The last address and last point are start + count - 1. From 57, eight addresses end at 64
    // and pass, while nine end at 65 and fail. Four points from 3 end at 6 of 6, but from 4 they
    // end at 7.
    const Link links[] = {
        {57, 8, 1, 8, 0},
        {1, 4, 3, 6, 0},
        {57, 9, 1, 12, IDS_LINK_ADDRESS_RANGE},
        {1, 4, 4, 6, IDS_LINK_RANGE},
        // A run must start at point 1 or later and hold at least one point.
        {1, 0, 1, 8, IDS_LINK_COUNT_RANGE},
        {1, -1, 2, 8, IDS_LINK_COUNT_RANGE},
        {1, 4, 0, 8, IDS_LINK_FIRST_RANGE},
    };
    for (const Link &c : links) {
        EXPECT_EQ(CheckLinkRange(c.address, c.count, c.first, c.kindCount).nMessage, c.message)
            << c.address << " " << c.count << " " << c.first << " " << c.kindCount;
        EXPECT_EQ(IsLinkRangeValid(c.address, c.count, c.first, c.kindCount), c.message == 0)
            << c.address << " " << c.count << " " << c.first << " " << c.kindCount;
    }

    EXPECT_TRUE(IsHsValueValid(1));
    EXPECT_TRUE(IsHsValueValid(1000));
    EXPECT_FALSE(IsHsValueValid(0));
    EXPECT_FALSE(IsHsValueValid(1001));
}

TEST(OfferedNamesTest, FreeNamesAndTheOwnOneInNumberOrder)
{
    COperandTable table(12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    COperandGroup &inputs = table.Group(KIND_I);
    for (const char *used : {"I01", "I03", "I05"})
        inputs.SetUsed(inputs.FindIndex(used), true);
    // Names count in hexadecimal, so the twelfth input is I0C. Of the three used names only I03,
    // the block's own, comes back, in its numeric place, which leaves ten.
    EXPECT_EQ(OfferedNames(inputs, "I03"), (std::vector<std::string>{"I02", "I03", "I04", "I06", "I07", "I08",
                                                                     "I09", "I0A", "I0B", "I0C"}));

    // A block from a larger model keeps its name on offer even when no other is free.
    COperandTable small(1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    small.Group(KIND_I).SetUsed(0, true);
    EXPECT_EQ(OfferedNames(small.Group(KIND_I), "I05"), (std::vector<std::string>{"I05"}));
}

} // namespace
