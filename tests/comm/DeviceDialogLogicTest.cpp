// The edit rules of the password, clock, channel and setup dialogs, without widgets.
#include "comm/DeviceDialogLogic.h"

#include <gtest/gtest.h>

using namespace devdlg;

TEST(PasswordRules, EveryFourDigitPasswordCanBeTypedAndNothingElse)
{
    // The empty text and short prefixes must pass too, because a password of fewer than four
    // digits counts as acceptable text.
    for (const char *ok : {"", "0", "05", "1034", "0000", "9999"})
        EXPECT_TRUE(IsPasswordText(QString::fromLatin1(ok))) << ok;
    for (const char *bad : {"+1", "-12", "12345", "1a", " 1"})
        EXPECT_FALSE(IsPasswordText(QString::fromLatin1(bad))) << bad;
    EXPECT_EQ(PasswordValue(QStringLiteral("1034")), 1034);
    EXPECT_EQ(PasswordValue(QStringLiteral("0007")), 7);
    // Empty text passes IsPasswordText but yields no password here, so a caller has to check the
    // result before using it.
    EXPECT_FALSE(PasswordValue(QString()));
    EXPECT_FALSE(PasswordValue(QStringLiteral("-1")));
}

TEST(PasswordRules, APastedLongNumberKeepsItsFirstFourDigits)
{
    EXPECT_EQ(ClampNewPassword(123456), 1234);
    EXPECT_EQ(ClampNewPassword(9999), 9999);
    // Surplus digits are cut from the right, not limited to the maximum: 10000 becomes 1000, not
    // 9999.
    EXPECT_EQ(ClampNewPassword(10000), 1000);
}

TEST(ClockRules, EditsKeepOnlyTimesAndDatesTheClockHas)
{
    // An hour past the end falls to the lowest valid value, not the nearest one: 24 gives 0, not
    // 23. Minutes and months follow the same rule, with months starting at 1.
    EXPECT_EQ(ClampHour(24), 0);
    EXPECT_EQ(ClampHour(23), 23);
    EXPECT_EQ(ClampMinute(60), 0);
    EXPECT_EQ(ClampMonth(0), 1);
    EXPECT_EQ(ClampMonth(13), 1);
    EXPECT_EQ(ClampMonth(12), 12);
    // February of year 3 has 28 days, of year 4 29.
    EXPECT_EQ(ClampDayTyped(3, 2, 29), 1);
    EXPECT_EQ(ClampDayTyped(4, 2, 29), 29);
    // A typed day that the month lacks restarts at 1, whereas FixDay below falls back to the
    // month's last day.
    EXPECT_EQ(ClampDayTyped(4, 4, 31), 1);
    EXPECT_EQ(ClampDayTyped(4, 1, 31), 31);
    EXPECT_EQ(ClampDayTyped(4, 1, 0), 1);
}

TEST(ClockRules, ChangingTheMonthFixesTheDayAndTheWeekday)
{
    // January 31st, then April: the day becomes the 30th.
    EXPECT_EQ(FixDay(24, 4, 31), 30);
    EXPECT_EQ(FixDay(23, 2, 29), 28);
    EXPECT_EQ(FixDay(24, 2, 30), 29);
    EXPECT_EQ(FixDay(24, 2, 29), 29);
    EXPECT_EQ(FixDay(24, 1, 31), 31);
    // 1 January 2000 was a Saturday, 30 April 2024 a Tuesday, 1 March 2100's eve not reached.
    EXPECT_EQ(DayOfWeek(0, 1, 1), 6);
    // Years count from 2000, and the weekday numbers run Tuesday 2, Thursday 4, Saturday 6.
    EXPECT_EQ(DayOfWeek(24, 4, 30), 2);
    EXPECT_EQ(DayOfWeek(24, 2, 29), 4);
    // Out-of-calendar input is clamped, never read past a table.
    EXPECT_EQ(DayOfWeek(24, 0, 0), DayOfWeek(24, 1, 1));
    EXPECT_EQ(DayOfWeek(24, 13, 40), DayOfWeek(24, 12, 31));
}

TEST(ChannelRules, OffsetTextsAsTheEditTakesThem)
{
    struct Case
    {
        int nChannel;
        const char *text;
        bool bOk;
    };
    // Channel 1 takes offsets up to 50 either way and refuses a padding zero, so "+0" passes but
    // "+05" and a bare "0" do not. Channel 0 accepts "012". The empty text and a lone "-" pass as
    // the beginnings of an offset.
    const Case cases[] = {{1, "+50", true}, {1, "-50", true}, {1, "+51", false}, {1, "0", false},
                          {1, "+0", true},  {1, "", true},    {1, "-", true},    {1, "7", true},
                          {1, "45", true},  {1, "-5", true},  {1, "012", false}, {0, "012", true},
                          {1, "123", false}, {1, "+060", false}, {1, "+05", false}, {1, "a", false}};
    for (const Case &c : cases)
        EXPECT_EQ(IsOffsetText(c.nChannel, QString::fromLatin1(c.text)), c.bOk)
            << "channel " << c.nChannel << " \"" << c.text << "\"";
    EXPECT_TRUE(IsGainValue(0));
    EXPECT_TRUE(IsGainValue(999));
    EXPECT_FALSE(IsGainValue(1000));
    EXPECT_FALSE(IsGainValue(-1));
}

TEST(ChannelRules, OffsetValueAndSignMark)
{
    EXPECT_EQ(ParseOffset(QStringLiteral("-5")).nOffset, -5);
    // Sign mark 0 means minus and 1 means plus; text without a sign, even empty text, counts as
    // plus.
    EXPECT_EQ(ParseOffset(QStringLiteral("-5")).nSign, 0);
    EXPECT_EQ(ParseOffset(QStringLiteral("+12")).nOffset, 12);
    EXPECT_EQ(ParseOffset(QStringLiteral("12")).nSign, 1);
    EXPECT_EQ(ParseOffset(QString()).nOffset, 0);
    EXPECT_EQ(ParseOffset(QString()).nSign, 1);
    EXPECT_EQ(OffsetText(-7, 0), QStringLiteral("-7"));
    EXPECT_EQ(OffsetText(3, 1), QStringLiteral("+3"));
    // The mark travels apart from the number because an integer zero cannot carry a minus.
    EXPECT_EQ(OffsetText(0, 0), QStringLiteral("-0"));
}

TEST(SetupRules, IdAndSettingsBothWays)
{
    // Unlike the clock fields, the id stops at the nearest limit, 0 or 99.
    EXPECT_EQ(ClampStationId(150), 99);
    EXPECT_EQ(ClampStationId(-3), 0);
    EXPECT_EQ(ClampStationId(42), 42);
    const std::array<int, 6> initial{1, 0, 1, 1, 1, 0};
    const CSetupControls c = ControlsFromSettings(initial);
    EXPECT_EQ(c.nModeIndex, 0);
    EXPECT_FALSE(c.bOption1314);
    EXPECT_FALSE(c.bOption1328);
    EXPECT_TRUE(c.bOption1329);
    EXPECT_FALSE(c.bOption1330);
    EXPECT_EQ(SettingsFromControls(c), initial);
    // Every entry differs from the first set, so a setting that the round trip dropped or fixed to
    // a constant would show.
    const std::array<int, 6> other{3, 1, 0, 0, 0, 2};
    EXPECT_EQ(SettingsFromControls(ControlsFromSettings(other)), other);
    // Expansion units beyond the list, from a damaged reply or file, show as the last entry.
    EXPECT_EQ(ControlsFromSettings({1, 0, 1, 1, 1, 207}).nComboIndex, 3);
}
