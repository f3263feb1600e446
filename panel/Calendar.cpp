/*
 * Works out leap years, weekdays and month lengths from one table of days before each month. Month
 * and day are brought into range before the table is read. February has two rules: ClampDayOfMonth
 * asks IsLeapYear, MonthLength and DaysInMonth test only division by 4; they agree for years 0..99
 * and part at 100.
 */
#include "panel/Calendar.h"

#include <array>

namespace panel {
namespace {

// Days before month m (1..12) of a common year; element 13 is the year's length.
constexpr std::array<int, 14> kDaysBefore{0, 0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};

int ValidMonth(int m)
{
    return m >= 1 && m <= 12 ? m : 1;
}

int NonNegative(int v)
{
    return v < 0 ? 0 : v;
}

} // namespace

bool IsLeapYear(int y)
{
    return y % 400 == 0 || (y % 4 == 0 && y % 100 != 0);
}

int LeapDayCount(int y)
{
    if (y <= 0)
        return 0;
    const int b = y - 1;
    return 1 + b / 400 + b / 4 - b / 100;
}

int DayOfWeek(int y, int m, int d)
{
    y = NonNegative(y);
    m = ValidMonth(m);
    if (d < 1)
        d = 1;
    // Year 0, January 1 gives 0 + 0 + 0 + 20, and 20 % 7 = 6, a Saturday; the 20 lines the count
    // up with Sunday as 0.
    int s = LeapDayCount(y) % 7 + kDaysBefore[static_cast<std::size_t>(m)] + y % 7 + 20;
    if (m >= 3 && IsLeapYear(y))
        ++s;
    return (s + (d - 1) % 7) % 7;
}

int MonthLength(int y, int m)
{
    m = ValidMonth(m);
    if (m == 2)
        return y % 4 == 0 ? 29 : 28;
    return kDaysBefore[static_cast<std::size_t>(m) + 1] - kDaysBefore[static_cast<std::size_t>(m)];
}

int ClampDayOfMonth(int y, int m, int d)
{
    if (d < 1)
        return 1;
    m = ValidMonth(m);
    if (m == 2) {
        const int limit = IsLeapYear(y) ? 29 : 28;
        return d > limit ? limit : d;
    }
    const int length = kDaysBefore[static_cast<std::size_t>(m) + 1] - kDaysBefore[static_cast<std::size_t>(m)];
    return d > length ? length : d;
}

int DaysInMonth(int y, int m, int d)
{
    if (d < 1)
        return 1;
    const int limit = MonthLength(y, m);
    return d > limit ? limit : d;
}

} // namespace panel
