// The controller clock's calendar arithmetic on two-digit years (2000..2099).
#include "panel/Calendar.h"

#include <QDate>

#include <gtest/gtest.h>

namespace {

// Pins down the panel's date functions, which take a year as an offset from 2000 and keep no state
// between calls. A short table covers the leap-day seams, and a sweep over the century compares
// each day with QDate. Separate cases fix the leap rule, the month lengths and the bounds that
// hold for garbled input. DateCase carries both tables; weekday counts from 0 for Sunday, so
// 23-12-31 expects 0, and the garbled table leaves it unread.
struct DateCase
{
    int y, m, d, weekday;
};

// Qt numbers Monday 1 to Sunday 7, so the sweep's % 7 changes Sunday alone, from 7 to 0.
TEST(Calendar, DayOfWeekMatchesTheCalendar)
{
    const DateCase cases[] = {
        {0, 1, 1, 6},   {24, 3, 15, 5}, {0, 2, 29, 2}, {0, 3, 1, 3},  {23, 12, 31, 0},
        {24, 2, 29, 4}, {99, 12, 31, 4}, {1, 1, 1, 1}, {4, 3, 1, 1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(panel::DayOfWeek(c.y, c.m, c.d), c.weekday) << c.y << "-" << c.m << "-" << c.d;
    // Every day of the century agrees with Qt's calendar.
    for (QDate date(2000, 1, 1); date.year() < 2100; date = date.addDays(1))
        ASSERT_EQ(panel::DayOfWeek(date.year() - 2000, date.month(), date.day()), date.dayOfWeek() % 7)
            << date.toString(Qt::ISODate).toStdString();
}

TEST(Calendar, LeapYearsAndLeapDays)
{
    EXPECT_TRUE(panel::IsLeapYear(0));
    EXPECT_TRUE(panel::IsLeapYear(24));
    EXPECT_FALSE(panel::IsLeapYear(23));
    EXPECT_FALSE(panel::IsLeapYear(100));
    EXPECT_TRUE(panel::IsLeapYear(400));
    // Counts the leap years before the given year, not including it: 5 gives 2 (2000 and 2004),
    // and 24 gives 6 because 2024 itself is left out.
    EXPECT_EQ(panel::LeapDayCount(0), 0);
    EXPECT_EQ(panel::LeapDayCount(1), 1);
    EXPECT_EQ(panel::LeapDayCount(5), 2);
    EXPECT_EQ(panel::LeapDayCount(24), 6);
}

TEST(Calendar, DaysAreClampedToTheMonth)
{
    EXPECT_EQ(panel::ClampDayOfMonth(23, 2, 31), 28);
    EXPECT_EQ(panel::ClampDayOfMonth(24, 2, 31), 29);
    EXPECT_EQ(panel::ClampDayOfMonth(24, 2, 29), 29);
    EXPECT_EQ(panel::ClampDayOfMonth(24, 4, 31), 30);
    EXPECT_EQ(panel::ClampDayOfMonth(24, 1, 31), 31);
    EXPECT_EQ(panel::DaysInMonth(23, 2, 30), 28);
    EXPECT_EQ(panel::DaysInMonth(24, 2, 30), 29);
    EXPECT_EQ(panel::DaysInMonth(24, 9, 31), 30);
    EXPECT_EQ(panel::DaysInMonth(24, 7, 31), 31);
}

TEST(Calendar, GarbledDatesGiveValidResults)
{
    // A clock reply can hold month or day 0 or values beyond the table.
    const DateCase garbled[] = {{24, 0, 0, 0}, {24, 13, 40, 0}, {-5, -1, -9, 0}, {99, 99, 99, 0}};
    // Only ranges are checked here, since such input has no right answer; a caller can still index
    // a seven-entry weekday table with the result.
    for (const auto &c : garbled) {
        const int weekday = panel::DayOfWeek(c.y, c.m, c.d);
        EXPECT_GE(weekday, 0);
        EXPECT_LE(weekday, 6);
        const int day = panel::ClampDayOfMonth(c.y, c.m, c.d);
        EXPECT_GE(day, 1);
        EXPECT_LE(day, 31);
        EXPECT_GE(panel::DaysInMonth(c.y, c.m, c.d), 1);
    }
    EXPECT_EQ(panel::ClampDayOfMonth(24, 0, 40), 31) << "an unknown month counts as January";
}

} // namespace
