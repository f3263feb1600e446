#pragma once
// The rules of the controller's password, clock and settings dialogs, apart from their widgets:
// what an edit keeps, what OK sends, all testable without a window or a port.
#include <QString>

#include <array>
#include <optional>
#include <string>

namespace devdlg {

// ---- passwords ------------------------------------------------------------------------------------

// Old-password edit: an empty text or one to four decimal digits. Every password 0..9999 can be
// typed, signs cannot.
bool IsPasswordText(const QString &text);
// A password typed as text: its value 0..9999, nothing for anything else.
std::optional<int> PasswordValue(const QString &text);
// Set-password edit: a value above 9999 becomes the number of its first four digits.
long long ClampNewPassword(long long value);
// A "PA" reply that says the controller took the password (byte 7 "0").
bool PasswordTaken(const std::string &reply);

// ---- the clock ---------------------------------------------------------------------------------------

// Two-digit years stand for 2000..2099.
bool IsLeapYear(int nYear);
// Days of month 1..12 of that year; 31 for a month outside 1..12 (the edits never hold one).
int DaysInMonth(int nYear, int nMonth);
// Weekday of a date, Sunday 0; month and day are clamped into the calendar first.
int DayOfWeek(int nYear, int nMonth, int nDay);

struct CClockFields
{
    int nYear = 0;
    int nMonth = 1;
    int nDay = 1;
    int nHour = 0;
    int nMinute = 0;
};
// What each edit keeps when it changes: hour above 23 and minute above 59 become 0, a month
// outside 1..12 becomes 1, a day beyond its month (or 0) becomes 1.
int ClampHour(int nHour);
int ClampMinute(int nMinute);
int ClampMonth(int nMonth);
int ClampDayTyped(int nYear, int nMonth, int nDay);
// After a change of year, month or day: a day beyond a month of 30 days becomes 30, a February
// day beyond the year's length 28 or 29.
int FixDay(int nYear, int nMonth, int nDay);

// ---- analog channels ---------------------------------------------------------------------------------

// A gain edit keeps 0..999; anything else brings the previous value back.
bool IsGainValue(long long value);
// An offset edit keeps an empty text or a signed whole number -50..50 written as "+n", "-n" or
// "n" (channel 0 also takes a leading zero, as "012"); a lone "0" is refused, "+0" taken.
bool IsOffsetText(int nChannel, const QString &text);
// Offset and sign mark of a text: value with its sign, mark 0 when the text begins with "-".
struct COffset
{
    int nOffset = 0;
    int nSign = 1;
};
COffset ParseOffset(const QString &text);
// The offset as the edit shows it: "+" or "-" by the sign mark, then the magnitude.
QString OffsetText(int nOffset, int nSign);

// ---- device setup --------------------------------------------------------------------------------------

// ID edit: 100 or more becomes 99, below 0 becomes 0.
int ClampStationId(long long value);

// The project's controller settings from the setup dialog's controls.
struct CSetupControls
{
    int nModeIndex = 0; // radio 0..2
    bool bOption1314 = true;
    bool bOption1328 = false;
    bool bOption1329 = false;
    bool bOption1330 = false;
    int nComboIndex = 0;
};
CSetupControls ControlsFromSettings(const std::array<int, 6> &settings);
std::array<int, 6> SettingsFromControls(const CSetupControls &controls);

} // namespace devdlg
