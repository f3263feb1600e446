// A clock switch's parameter screen: the on and off weekdays and times, or in date mode the on and
// off dates; the controller's clock (online) or the PC's (simulating) on line 1.
#include "panel/ParamPage.h"

#include "model/Blocks.h"
#include "model/ItemType.h"
#include "panel/Calendar.h"
#include "panel/FrontPanel.h"

#include <algorithm>
#include <cstdlib>

namespace panel {
namespace {

// Modes from 2 up work with dates, lower ones with weekdays and times. The same cells change
// meaning with this, so the methods below ask it before they read or write a line.
bool DateMode(const CRTC &r)
{
    return r.m_nMode >= 2;
}

// Pads a one-digit year so that it fills its two cells, 7 becoming 07.
std::string YearText(const std::string &year)
{
    return year.size() < 2 ? "0" + year : year;
}

// The weekday of a two-letter name: SU 0, MO 1, TU 2, WE 3, TH 4, FR 5, SA 6, anything else 0.
int WeekdayOfPair(LcdCode first, LcdCode second)
{
    // The cells hold LCD codes and not characters, so each letter is converted before it is
    // compared.
    auto is = [](LcdCode code, char ch) { return code == lcd::CharToLcdCode(ch); };
    if (is(first, 'S'))
        return is(second, 'U') ? 0 : 6;
    if (is(first, 'M'))
        return 1;
    if (is(first, 'T'))
        return is(second, 'U') ? 2 : 4;
    if (is(first, 'W'))
        return 3;
    if (is(first, 'F'))
        return 5;
    return 0;
}

// A date (year, month, day) or a time (weekday, hour, minute) in the three two-cell fields from
// cell at on, three cells apart.
void WriteStamp(CFrontPanel &fp, int at, const std::string &first, int nSecond, int nThird)
{
    // Each part is cut to two cells so that it cannot run into the next. From 28 the parts fill 28
    // to 29, 31 to 32 and 34 to 35, which leaves cell 33 for the colon set by Build.
    fp.WriteCells(at, first.substr(0, 2));
    fp.WriteCells(at + 3, TwoDigits(nSecond).substr(0, 2));
    fp.WriteCells(at + 6, TwoDigits(nThird).substr(0, 2));
}

class CClockParams final : public CParamKind
{
public:
    void Build(CFrontPanel &fp, CItemBase &item, int, int) const override
    {
        auto &r = static_cast<CRTC &>(item);
        fp.WriteCells(4, "R");
        fp.WriteCells(24, "ON");
        fp.WriteCells(36, "OFF");
        fp.m_lcd[33] = lcd::kColon;
        fp.m_lcd[45] = lcd::kColon;
        const bool date = DateMode(r);
        if (date) {
            WriteStamp(fp, 28, YearText(r.m_strOnYear), r.m_nOnMonth, r.m_nOnDay);
            WriteStamp(fp, 40, YearText(r.m_strOffYear), r.m_nOffMonth, r.m_nOffDay);
        } else {
            WriteStamp(fp, 28, WeekdayName(r.m_nDayFrom), r.m_nOnHour, r.m_nOnMinute);
            WriteStamp(fp, 40, WeekdayName(r.m_nDayTo), r.m_nOffHour, r.m_nOffMinute);
        }
        CPanelHost *host = fp.Host();
        if (!fp.ShowsLiveValues() || !host)
            return;
        ClockValues now;
        if (host->IsOnline()) {
            now = host->ControllerClock();
        } else {
            const QDateTime t = host->CurrentTime();
            // Qt counts weekdays from Monday 1 to Sunday 7; the remainder turns Sunday into 0 and
            // leaves the others, which matches the numbering of WeekdayOfPair. The year is cut to
            // two digits, 2031 becoming 31.
            now = {t.date().year() % 100,    t.date().month(), t.date().day(),
                   t.date().dayOfWeek() % 7, t.time().hour(),  t.time().minute()};
        }
        if (date)
            WriteStamp(fp, 16, TwoDigits(now.nYear), now.nMonth, now.nDay);
        else
            WriteStamp(fp, 16, WeekdayName(now.nWeekday), now.nHour, now.nMinute);
        fp.m_lcd[21] = lcd::kColon;
    }

    // Reads a part back from the screen, with nCell as its last cell: 1 in cell 31 and 8 in cell
    // 32 give 18 for cell 32. A year digit is read alone, and a weekday is recognised by its two
    // letters.
    int CellValue(const CFrontPanel &fp, const CItemBase &item, int nCell) const override
    {
        const auto &r = static_cast<const CRTC &>(item);
        auto d = [&fp](int c) { return CellDigit(fp.CellCode(c)); };
        if (DateMode(r)) {
            if (nCell == 28 || nCell == 29 || nCell == 40 || nCell == 41)
                return d(nCell);
        } else if (nCell == 29 || nCell == 41) {
            return WeekdayOfPair(fp.CellCode(nCell - 1), fp.CellCode(nCell));
        }
        return 10 * d(nCell - 1) + d(nCell);
    }

    std::vector<int> Fields(const CItemBase &item, bool bFromProgram) const override
    {
        // The year is edited digit by digit, so in date mode the cursor starts on its tens digit,
        // at 28 or 40, one cell before the weekday stop at 29 or 41.
        const int shift = DateMode(static_cast<const CRTC &>(item)) ? 1 : 0;
        if (bFromProgram)
            return {29 - shift, 41 - shift};
        return {0, 29 - shift, 41 - shift};
    }

    int CursorTarget(CFrontPanel &fp, CItemBase &item, bool bRight) const override
    {
        const bool date = DateMode(static_cast<const CRTC &>(item));
        const int cell = fp.m_nLcdCursor;
        const int column = cell % lcd::kColumns;
        const int line = cell / lcd::kColumns;
        if (line < 2)
            return -1;
        const int base = line * lcd::kColumns;
        if (bRight) {
            switch (column) {
            case 4:
                return base + 5;
            case 5:
                return base + 8;
            case 8:
                return base + 11;
            default:
                return -1;
            }
        }
        switch (column) {
        case 11:
            return base + 8;
        case 8:
            return base + 5;
        case 5:
            // Column 4 is a stop of its own for a year digit, while a weekday is one field that
            // ends here.
            return date ? base + 4 : -1;
        default:
            return -1;
        }
    }

    // Changes the working value and the cells on the screen but not the block; the block gets the
    // new value when Apply reads the cells.
    bool StepValue(CFrontPanel &fp, CItemBase &item, bool bUp) const override
    {
        const auto &r = static_cast<const CRTC &>(item);
        const bool date = DateMode(r);
        const int cell = fp.m_nLcdCursor;
        const int column = cell % lcd::kColumns;
        const bool on = cell / lcd::kColumns == 2;
        if (cell / lcd::kColumns < 2)
            return false;
        // A reference into the panel, so each step goes on from the value the last one left there.
        int &v = fp.m_nParamCellValue;
        auto at = [&fp](int c) -> LcdCode & { return fp.m_lcd[static_cast<std::size_t>(c)]; };
        if (column == 4 || (column == 5 && date)) {
            v = StepRing(v, 0, 9, bUp);
            // The codes of the ten digits follow one another from 295, so 7 is written as 302.
            at(cell) = static_cast<LcdCode>(295 + v);
            return true;
        }
        if (column == 5) {
            v = StepRing(v, 0, 6, bUp);
            // The cursor is on the second letter, so the name starts one cell before it.
            fp.WriteCells(cell - 1, WeekdayName(v));
            return true;
        }
        // The month rolls over 1 to 12 and the hour over 0 to 23. The highest day depends on the
        // year and month stored in the block for this line, so a month changed on the screen
        // counts once Apply has stored it.
        if (column == 8)
            v = date ? StepRing(v, 1, 12, bUp) : StepRing(v, 0, 23, bUp);
        else if (column == 11 && date)
            v = StepRing(v, 1,
                         MonthLength(std::atoi((on ? r.m_strOnYear : r.m_strOffYear).c_str()),
                                     on ? r.m_nOnMonth : r.m_nOffMonth),
                         bUp);
        else if (column == 11)
            v = StepRing(v, 0, 59, bUp);
        else
            return false;
        fp.WriteCells(cell - 1, TwoDigits(v).substr(0, 2));
        return true;
    }

    // Stores the whole line the cursor is on, not just the part under it. The other cells of the
    // line still show the stored values, so reading them again does no harm.
    bool Apply(CFrontPanel &fp, CItemBase &item) const override
    {
        auto &r = static_cast<CRTC &>(item);
        const int cell = fp.m_nLcdCursor;
        if (cell < 25 || cell > 47 || cell == 36)
            return true;
        // Choosing the base once lets the same column numbers serve both lines: column 8 is cell
        // 32 for on and cell 44 for off.
        const bool on = cell <= 35;
        const int base = on ? 24 : 36;
        auto d = [&](int column) { return CellValue(fp, item, base + column); };
        if (!DateMode(r)) {
            (on ? r.m_nDayFrom : r.m_nDayTo) = d(5);
            (on ? r.m_nOnHour : r.m_nOffHour) = std::clamp(d(8), 0, 23);
            (on ? r.m_nOnMinute : r.m_nOffMinute) = std::clamp(d(11), 0, 59);
            fp.MarkParamEdited();
            return true;
        }
        const int year = 10 * d(4) + d(5);
        // A month the controller cannot hold (a 00 from a file) is not stored as such.
        const int month = std::clamp(d(8), 1, 12);
        // The day is cut to what the month can hold, since the month or year may have changed
        // beneath it: April 31 becomes 30, and February 29 becomes 28 when the year is 23.
        int day = std::max(d(11), 1);
        if (month == 2)
            day = std::min(day, year % 4 == 0 ? 29 : 28);
        else if (month == 4 || month == 6 || month == 9 || month == 11)
            day = std::min(day, 30);
        else
            day = std::min(day, 31);
        (on ? r.m_strOnYear : r.m_strOffYear) = TwoDigits(year);
        (on ? r.m_nOnMonth : r.m_nOffMonth) = month;
        (on ? r.m_nOnDay : r.m_nOffDay) = day;
        fp.MarkParamEdited();
        // The stored date can differ from the digits entered after this cutting, so the screen is
        // built again from the block.
        fp.BuildParamScreen(&item, -1, -1);
        return true;
    }
};

} // namespace

const CParamKind &ClockParams()
{
    static const CClockParams kind;
    return kind;
}

} // namespace panel
