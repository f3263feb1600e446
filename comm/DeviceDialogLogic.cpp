/*
 * Holds the rules behind the controller dialogs as free functions without state, so an edit
 * handler and the OK path can apply the same one. The text checks only answer yes or no and leave
 * it to the caller to bring the old text back, while the clamps return the value to keep.
 * ParseOffset and OffsetText carry an offset between its text and a number with a separate sign
 * mark. The two setup functions turn the settings array into control states and back.
 */
#include "comm/DeviceDialogLogic.h"

#include <algorithm>

namespace devdlg {

namespace {

bool IsDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool IsSign(QChar c)
{
    return c == QLatin1Char('+') || c == QLatin1Char('-');
}

bool InRange(QChar c, char from, char to)
{
    return c >= QLatin1Char(from) && c <= QLatin1Char(to);
}

} // namespace

// ---- passwords ------------------------------------------------------------------------------------

bool IsPasswordText(const QString &text)
{
    if (text.size() > 4)
        return false;
    return std::all_of(text.begin(), text.end(), IsDigit);
}

std::optional<int> PasswordValue(const QString &text)
{
    // IsPasswordText lets an empty text pass so that an edit can be cleared; as a value it is
    // refused here. Leading zeros are dropped: "0042" gives 42.
    if (text.isEmpty() || !IsPasswordText(text))
        return std::nullopt;
    return text.toInt();
}

bool PasswordTaken(const std::string &reply)
{
    // A reply too short to hold byte 7 counts as not taken.
    return reply.size() > 7 && reply[7] == '0';
}

long long ClampNewPassword(long long value)
{
    if (value <= 9999)
        return value;
    // Cuts digits off the end instead of limiting to 9999: 12345 becomes 1234.
    return QString::number(value).left(4).toLongLong();
}

// ---- the clock ---------------------------------------------------------------------------------------

bool IsLeapYear(int nYear)
{
    const int y = 2000 + nYear;
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int DaysInMonth(int nYear, int nMonth)
{
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (nMonth < 1 || nMonth > 12)
        return 31;
    return nMonth == 2 && IsLeapYear(nYear) ? 29 : kDays[nMonth - 1];
}

int DayOfWeek(int nYear, int nMonth, int nDay)
{
    // Sakamoto's rule on the full year, Sunday 0.
    static constexpr int kOffsets[12] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    const int m = std::clamp(nMonth, 1, 12);
    const int d = std::clamp(nDay, 1, DaysInMonth(nYear, m));
    int y = 2000 + std::clamp(nYear, 0, 99);
    // January and February count with the year before, so a leap day tells only from March on. For
    // 29 February 2024 y is 2023, and 2023 + 505 - 20 + 5 + 3 + 29 = 2545 leaves 4, a Thursday.
    if (m < 3)
        y -= 1;
    return (y + y / 4 - y / 100 + y / 400 + kOffsets[m - 1] + d) % 7;
}

int ClampHour(int nHour)
{
    return nHour > 23 || nHour < 0 ? 0 : nHour;
}

int ClampMinute(int nMinute)
{
    return nMinute > 59 || nMinute < 0 ? 0 : nMinute;
}

int ClampMonth(int nMonth)
{
    return nMonth > 12 || nMonth < 1 ? 1 : nMonth;
}

// Starts again at 1 where FixDay would pull back to the month's end: 31 typed for April gives 1.
// The plain division by 4 is enough for 2000..2099. A month outside 1..12, such as the 0 of an
// empty edit, gets the limit of 30.
int ClampDayTyped(int nYear, int nMonth, int nDay)
{
    int nMax = 30;
    switch (nMonth) {
    case 1:
    case 3:
    case 5:
    case 7:
    case 8:
    case 10:
    case 12:
        nMax = 31;
        break;
    case 2:
        nMax = nYear % 4 == 0 ? 29 : 28;
        break;
    default:
        break;
    }
    if (nDay > nMax || nDay < 1)
        return 1;
    return nDay;
}

// Days below 1 come back unchanged, so callers raise them to 1 first.
int FixDay(int nYear, int nMonth, int nDay)
{
    if (nMonth != 2 && nDay > DaysInMonth(nYear, nMonth))
        return 30;
    if (nMonth == 2 && nDay >= 29 && !IsLeapYear(nYear))
        return 28;
    if (nMonth == 2 && nDay > 29)
        return 29;
    return nDay;
}

// ---- analog channels ---------------------------------------------------------------------------------

bool IsGainValue(long long value)
{
    return value >= 0 && value <= 999;
}

bool IsOffsetText(int nChannel, const QString &t)
{
    if (t.isEmpty())
        return true;
    bool shape = false;
    switch (t.size()) {
    case 1:
        shape = InRange(t[0], '1', '9') || IsSign(t[0]);
        break;
    case 2:
        shape = (InRange(t[0], '1', '9') || IsSign(t[0])) && IsDigit(t[1]);
        break;
    case 3:
        shape = (IsSign(t[0]) || InRange(t[0], nChannel == 0 ? '0' : '1', '9')) && InRange(t[1], '1', '5') &&
                IsDigit(t[2]);
        break;
    default:
        return false;
    }
    if (!shape)
        return false;
    // The shape alone lets "+59" through; the range check on the value refuses it.
    const int value = ParseOffset(t).nOffset;
    return value >= -50 && value <= 50;
}

COffset ParseOffset(const QString &text)
{
    COffset o;
    QString digits = text;
    if (!digits.isEmpty() && IsSign(digits[0])) {
        o.nSign = digits[0] == QLatin1Char('-') ? 0 : 1;
        digits.remove(0, 1);
    }
    const int magnitude = digits.isEmpty() ? 0 : digits.toInt();
    // The sign mark is kept apart because a number cannot hold "-0": that text gives offset 0 with
    // mark 0, and OffsetText can show it again.
    o.nOffset = o.nSign == 0 ? -magnitude : magnitude;
    return o;
}

QString OffsetText(int nOffset, int nSign)
{
    return (nSign != 0 ? QStringLiteral("+") : QStringLiteral("-")) + QString::number(nOffset < 0 ? -nOffset : nOffset);
}

// ---- device setup --------------------------------------------------------------------------------------

int ClampStationId(long long value)
{
    return static_cast<int>(std::clamp<long long>(value, 0, 99));
}

// Entries 2 and 4 are stored inverted, 0 meaning a ticked box, and entry 0 counts the modes from
// 1. SettingsFromControls must mirror each of these.
CSetupControls ControlsFromSettings(const std::array<int, 6> &s)
{
    CSetupControls c;
    c.bOption1328 = s[1] != 0;
    c.bOption1314 = s[2] == 0;
    c.nModeIndex = std::clamp(s[0] - 1, 0, 2);
    c.bOption1329 = s[3] != 0;
    c.bOption1330 = s[4] == 0;
    // Expansion units 0..3: a stored value beyond the list shows its last entry.
    c.nComboIndex = std::clamp(s[5], 0, 3);
    return c;
}

std::array<int, 6> SettingsFromControls(const CSetupControls &c)
{
    std::array<int, 6> s{};
    s[2] = c.bOption1314 ? 0 : 1;
    s[0] = std::clamp(c.nModeIndex, 0, 2) + 1;
    s[3] = c.bOption1329 ? 1 : 0;
    s[5] = std::clamp(c.nComboIndex, 0, 3);
    s[1] = c.bOption1328 ? 1 : 0;
    s[4] = c.bOption1330 ? 0 : 1;
    return s;
}

} // namespace devdlg
