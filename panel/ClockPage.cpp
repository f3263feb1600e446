// The emulated controller's clock page (version, date, weekday, time; edited online) and its
// password page, which also stands on the run screen as the prompt before the menu.
#include "panel/FrontPanel.h"

#include "panel/Calendar.h"
#include "res/resource.h"

#include <algorithm>

namespace {

constexpr LcdCode kDot = 293;
constexpr LcdCode kDash = 367;
constexpr LcdCode kMasked = 289;
constexpr LcdCode kMark = 482;
constexpr LcdCode kVersionMark = 333;

LcdCode Digit(int d)
{
    return static_cast<LcdCode>(295 + d);
}

// The clock page's title: one glyph sequence for every language.
constexpr char kClockTitle[] = "RTC VER";

} // namespace

// Redraws the whole page from one set of clock values. Online these are the edit cells while an
// edit is open (state 10), otherwise the controller's clock; offline they are the host's or the
// computer's current time.
void CFrontPanel::BuildClockPage()
{
    m_lcd.fill(lcd::kBlank);
    for (int k = 0; k < 7; ++k)
        m_lcd[static_cast<std::size_t>(k)] = k == 3 ? lcd::kBlank : lcd::CharToLcdCode(kClockTitle[k]);
    m_lcd[8] = kVersionMark;
    const std::string version = m_pHost && m_pHost->IsPortOpen() ? m_pHost->DeviceVersion() : std::string();
    if (version.size() >= 3) {
        // Adding 247 turns a digit character into the code Digit gives: '3' is 51, and 51 + 247 =
        // 298 = 295 + 3. Only the first and third characters are shown, so a version shorter than
        // three gets dashes.
        m_lcd[9] = static_cast<LcdCode>(static_cast<unsigned char>(version[0]) + 247);
        m_lcd[11] = static_cast<LcdCode>(static_cast<unsigned char>(version[2]) + 247);
    } else {
        m_lcd[9] = kDash;
        m_lcd[11] = kDash;
    }
    m_lcd[10] = kDot;

    panel::ClockValues c;
    if (Online()) {
        if (m_nPanelEditState == 10)
            c = {m_anEditCells[13] * 10 + m_anEditCells[14], m_nEditMonth, m_nEditDay, m_nEditWeekday,
                 m_nEditHour, m_nEditMinute};
        else if (m_pHost)
            c = m_pHost->ControllerClock();
    } else {
        const QDateTime now = m_pHost ? m_pHost->CurrentTime() : QDateTime::currentDateTime();
        // Qt numbers the weekdays from Monday 1 to Sunday 7; the remainder by 7 makes Sunday 0, as
        // DayOfWeek counts.
        c = {now.date().year() % 100, now.date().month(), now.date().day(), now.date().dayOfWeek() % 7,
             now.time().hour(), now.time().minute()};
    }
    WriteTwoDigits(13, c.nYear);
    m_lcd[15] = kDot;
    WriteTwoDigits(16, c.nMonth);
    m_lcd[18] = kDot;
    WriteTwoDigits(19, c.nDay);
    WriteWeekdayLabel(c.nWeekday, 25, 26);
    WriteTwoDigits(28, c.nHour);
    WriteTwoDigits(31, c.nMinute);
}

// Changes the field whose last digit the cursor stands on, then refits day and weekday to the new
// date. Each field wraps by itself without a carry: year 29 stepped up on cell 14 becomes 20.
// Other cells change no field. The page is not redrawn here; the weekday is returned.
int CFrontPanel::StepClockField(int up)
{
    const int d = up ? 1 : -1;
    auto wrap = [](int v, int lo, int hi) { return v > hi ? lo : (v < lo ? hi : v); };
    // A controller reply may hold a month or day out of range: start editing from a valid date.
    m_nEditMonth = std::clamp(m_nEditMonth, 1, 12);
    m_nEditDay = std::clamp(m_nEditDay, 1, 31);
    switch (m_nLcdCursor) {
    case 13: m_anEditCells[13] = wrap(m_anEditCells[13] + d, 0, 9); break;
    case 14: m_anEditCells[14] = wrap(m_anEditCells[14] + d, 0, 9); break;
    case 17: m_nEditMonth = wrap(m_nEditMonth + d, 1, 12); break;
    case 20: {
        const int length = panel::MonthLength(m_anEditCells[13] * 10 + m_anEditCells[14], m_nEditMonth);
        m_nEditDay = wrap(m_nEditDay + d, 1, length);
        break;
    }
    case 29: m_nEditHour = wrap(m_nEditHour + d, 0, 23); break;
    case 32: m_nEditMinute = wrap(m_nEditMinute + d, 0, 59); break;
    default: break;
    }
    const int year = m_anEditCells[13] * 10 + m_anEditCells[14];
    // A step of month or year can leave the day too large: January 31 of year 23 stepped up to
    // February becomes 28. The day is limited first because the weekday is computed from it.
    m_nEditDay = panel::ClampDayOfMonth(year, m_nEditMonth, m_nEditDay);
    m_nEditWeekday = panel::DayOfWeek(year, m_nEditMonth, m_nEditDay);
    return m_nEditWeekday;
}

void CFrontPanel::ApplyClock()
{
    if (!m_pHost || !m_pHost->IsPortOpen() || m_nPanelEditState != 10)
        return;
    const int year = m_anEditCells[13] * 10 + m_anEditCells[14];
    m_nEditDay = panel::DaysInMonth(year, m_nEditMonth, m_nEditDay);
    const panel::ClockValues clock{year, m_nEditMonth, m_nEditDay, m_nEditWeekday, m_nEditHour, m_nEditMinute};
    // The page shows the controller's clock once it has taken the new one; a failure is said and
    // leaves the edit open.
    BeginPageWait();
    // On success the edit state is cleared before EndPageWait, which rebuilds the page; in state
    // 10 BuildClockPage would still draw the edit cells instead of the controller's clock.
    m_pHost->WriteClock(clock, WhilePageWaits([this](const panel::LinkResult &r, const panel::Nothing &) {
        if (r)
            m_nPanelEditState = 0;
        EndPageWait();
        if (!r)
            m_pHost->ShowFailure(IDS_CLOCK_NOT_WRITTEN, r.strWhy);
    }));
}

void CFrontPanel::BuildPasswordPage()
{
    m_lcd.fill(lcd::kBlank);
    WriteLabel(lcd::Label::Password, 0);
    const int password = StoredPassword();
    m_lcd[11] = password > 0 ? kMark : kDash;
    for (int k = 0; k < 4; ++k) {
        LcdCode code = password != 0 ? kMasked : Digit(0);
        // An open edit shows its own digits, edit cells 4 to 7, whatever is stored; otherwise a
        // stored password shows as masks and none as zeros.
        if (m_nPanelEditState == 10)
            code = Digit(std::clamp(m_anEditCells[static_cast<std::size_t>(4 + k)], 0, 9));
        m_lcd[static_cast<std::size_t>(28 + k)] = code;
    }
}

void CFrontPanel::StepPasswordDigit(int up)
{
    if (m_nLcdCursor < 28 || m_nLcdCursor > 31)
        return;
    // Screen cells 28 to 31 belong to edit cells 4 to 7: cursor 30 changes cell 6, the tens digit.
    // The digit wraps between 0 and 9 without touching its neighbours.
    int &digit = m_anEditCells[static_cast<std::size_t>(m_nLcdCursor - 24)];
    digit = up ? (digit >= 9 ? 0 : digit + 1) : (digit <= 0 ? 9 : digit - 1);
    BuildPasswordPage();
    StoreCursorGlyph();
}

// Closes the edit and acts on the four digits. With a password stored, only an equal entry passes
// 0 to TakePassword; with none stored, the entry itself is passed on.
void CFrontPanel::CheckPassword()
{
    if (m_nPanelEditState != 10)
        return;
    // The cells hold one number, thousands first: 0, 0, 4, 2 gives 42, so leading zeros do not
    // count.
    const int n = m_anEditCells[4] * 1000 + m_anEditCells[5] * 100 + m_anEditCells[6] * 10 + m_anEditCells[7];
    const int stored = StoredPassword();
    if (stored != 0) {
        if (n == stored) {
            if (m_pHost)
                TakePassword(0);
            m_nCursorGlyph = Digit(0);
        } else {
            m_nCursorGlyph = kMasked;
        }
    } else {
        if (m_pHost)
            TakePassword(n);
        m_nCursorGlyph = n == 0 ? Digit(0) : kMasked;
    }
    std::fill_n(m_anEditCells.begin() + 4, 4, 0);
    // The state must be 0 before the rebuild, or the page would draw the emptied edit cells rather
    // than masks.
    m_nPanelEditState = 0;
    BuildPasswordPage();
}
