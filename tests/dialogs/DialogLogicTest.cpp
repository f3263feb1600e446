#include "dialogs/DialogLogic.h"
#include "dialogs/MaskedEdit.h"
#include "model/OperandTable.h"

#include <gtest/gtest.h>

using namespace dialogs;

namespace {

TEST(TimerPresetTest, ConvertsBetweenTimeBasesByMovingThePoint)
{
    struct Case
    {
        float value;
        int from;
        int to;
        const char *text;
    };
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
    for (const Case &c : references)
        EXPECT_EQ(mask.GetValidText(QString::fromStdString(FormatReference(c.value))).toStdString(), c.shown)
            << c.value;
}

TEST(CounterModesTest, HighModesOnlyWhereModelAndDiagramAllowThem)
{
    struct Case
    {
        int flags;
        int fastCount;
        int mode;
        int offered;
    };
    const Case cases[] = {
        {0, 0, 0, 8},
        {0, 1, 3, 8},
        {0, 2, 0, 6},
        {0, 2, 6, 8},
        {0, 3, 7, 8},
        {8, 0, 0, 6},
        // A loaded project may hold a high mode on a model without them: it is still shown.
        {8, 0, 7, 8},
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

TEST(PwmLinkBoundsTest, PeriodsPulsesAndLinkRanges)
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
        bool valid;
    };
    const Case steps[] = {
        {10, 0, true}, {0, 0, false}, {40000, 1, false}, {32767, 32767, true}, {5, 6, false}};
    for (const Case &c : steps) {
        auto t = periods;
        auto p = pulses;
        t[5] = c.period;
        p[5] = c.pulse;
        EXPECT_EQ(ArePwmValuesValid(t, p), c.valid) << c.period << "/" << c.pulse;
    }

    struct Link
    {
        int address;
        int count;
        int first;
        int kindCount;
        bool valid;
    };
    const Link links[] = {
        {57, 8, 1, 8, true},
        {57, 9, 1, 12, false},
        {1, 4, 3, 6, true},
        {1, 4, 4, 6, false},
        // A run must start at point 1 or later and hold at least one point.
        {1, 0, 1, 8, false},
        {1, 4, 0, 8, false},
        {1, -1, 2, 8, false},
    };
    for (const Link &c : links)
        EXPECT_EQ(IsLinkRangeValid(c.address, c.count, c.first, c.kindCount), c.valid)
            << c.address << " " << c.count << " " << c.first << " " << c.kindCount;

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
    EXPECT_EQ(OfferedNames(inputs, "I03"), (std::vector<std::string>{"I02", "I03", "I04", "I06", "I07", "I08",
                                                                     "I09", "I0A", "I0B", "I0C"}));

    // A block from a larger model keeps its name on offer even when no other is free.
    COperandTable small(1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    small.Group(KIND_I).SetUsed(0, true);
    EXPECT_EQ(OfferedNames(small.Group(KIND_I), "I05"), (std::vector<std::string>{"I05"}));
}

} // namespace
