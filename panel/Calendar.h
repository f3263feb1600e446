#pragma once
// Calendar arithmetic of the controller clock. Years are two-digit (0..99) and stand for 2000..2099.
// Every function is total: a month outside 1..12 counts as January and a day below 1 as the 1st, so a
// garbled clock reply can never index past the month table.

namespace panel {

bool IsLeapYear(int y);
// Leap days in the years before y (counted from year 0, which is one itself).
int LeapDayCount(int y);
// Weekday 0 (Sunday)..6 of the date y-m-d.
int DayOfWeek(int y, int m, int d);
// The day limited to the month: February 29 (leap) or 28, the other months their length.
int ClampDayOfMonth(int y, int m, int d);
// Days of month m of two-digit year y (29 for February when y is divisible by 4).
int MonthLength(int y, int m);
// The day limited to the month as the controller does (February by y divisible by 4).
int DaysInMonth(int y, int m, int d);

} // namespace panel
