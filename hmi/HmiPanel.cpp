// The front panel's HMI message screens: which screen stands on the home screen, stepping through
// them with the keys, and editing the values they show. While a parameter line is edited its LCD
// cells are the edit buffer: the keys change the cells, the confirm reads them back into the block.
#include "hmi/HmiCells.h"
#include "hmi/HmiRender.h"
#include "model/Blocks.h"
#include "model/Diagram.h"
#include "panel/Calendar.h"
#include "panel/FrontPanel.h"
#include "sim/Simulator.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Letters on the LCD are coded as their ASCII value plus 247, so 'A' (65) is 312 and 'C' is 314.
// The confirm and the editing keys compare the cell in column 4 with these codes to tell a
// reference from a constant.
constexpr LcdCode kCodeA = 'A' + 247;
constexpr LcdCode kCodeT = 'T' + 247;
constexpr LcdCode kCodeC = 'C' + 247;
constexpr LcdCode kCodeV = 'V' + 247;
constexpr LcdCode kCodeS = 'S' + 247;
constexpr LcdCode kCodeX = 'x' + 247; // marks a reference to a block that does not exist

// The digit a cell shows; anything that is not a digit counts as 0.
int CellDigit(LcdCode code)
{
    // The fallback to 0 lets a number be put together from fixed columns even when one of them
    // holds a blank.
    const int d = code - hmi::kCodeZero;
    return d >= 0 && d <= 9 ? d : 0;
}

// The block number a reference cell shows ("1".."9", "A".."F"); -1 for anything else.
int CellHexDigit(LcdCode code)
{
    // A '0' cell yields 0 and not -1, so callers that need a block number test for values below 1
    // themselves.
    if (code >= hmi::kCodeZero && code <= hmi::kCodeZero + 9)
        return code - hmi::kCodeZero;
    // This relies on the codes of A to F following each other: a 'C' cell is two above 'A' and
    // gives 12.
    if (code >= kCodeA && code <= kCodeA + 5)
        return code - kCodeA + 10;
    return -1;
}

// Made for steps of one: a value past one end lands on the other end, however far past it is. With
// 0 to 9, both 10 and 12 give 0, and -1 gives 9.
int Wrap(int v, int lo, int hi)
{
    if (v > hi)
        return lo;
    if (v < lo)
        return hi;
    return v;
}

} // namespace

// Gathers what the renderer needs to show live values, built anew for each drawing. Without a host
// the analog settings and the clock keep the defaults of the value source, and the clock does so
// too when the panel is neither online nor simulating. When both apply, the controller's clock
// wins over the computer's.
hmi::DiagramValueSource CFrontPanel::HmiValueSource() const
{
    hmi::DiagramValueSource src(m_diagram);
    src.m_bRunning = Running();
    src.m_bSimulate = Simulating();
    src.m_bOnline = Online();
    src.m_fAnalogIn = m_sim.m_fAnalogIn;
    src.m_nLanguage = Language();
    if (m_pHost) {
        src.m_analogSettings = m_pHost->Settings().analog;
        if (src.m_bOnline) {
            const panel::ClockValues c = m_pHost->ControllerClock();
            src.m_clock = {c.nYear, c.nMonth, c.nDay, c.nWeekday, c.nHour, c.nMinute};
        } else if (src.m_bSimulate) {
            const QDateTime now = m_pHost->CurrentTime();
            // Qt counts weekdays from Monday = 1 to Sunday = 7, and the remainder turns Sunday
            // into 0. That gives the 0 to 6 range the weekday edit also uses. The year is cut to
            // two digits, so 2031 becomes 31.
            src.m_clock = {now.date().year() % 100,    now.date().month(), now.date().day(),
                           now.date().dayOfWeek() % 7, now.time().hour(),  now.time().minute()};
        }
    }
    return src;
}

// Draws screen n through a copy of the panel's state: cells, edit cells, cursor and clock edit
// values go in, and what the renderer leaves in them comes back. A value added to that state needs
// both halves, or a change made while drawing is lost.
void CFrontPanel::ShowHMIScreen(int n)
{
    hmi::LcdState state;
    std::copy_n(m_lcd.begin(), hmi::kCells, state.cells.begin());
    state.editCells = m_anEditCells;
    state.bFieldEdit = m_bHmiFieldEdit != 0;
    state.nCursor = m_nLcdCursor;
    // These values go in by position, with the month and day pairs after both times, so the order
    // must match RtcEdit's members.
    state.rtc = {m_nEditWeekday,   m_nEditWeekdayTo, m_nEditHour, m_nEditMinute,   m_nEditOffHour,
                 m_nEditOffMinute, m_nEditMonth,     m_nEditDay,  m_nEditOffMonth, m_nEditOffDay};
    hmi::RenderScreen(hmi::FindHmiBlock(m_diagram.m_items, n), HmiValueSource(), state);
    std::copy_n(state.cells.begin(), hmi::kCells, m_lcd.begin());
    // The flags of the cells where a field starts come from this drawing; StepHMIFieldLine uses
    // them to find its target, so they belong to the screen drawn last.
    m_hmiFieldCells = state.fieldCells;
    m_anEditCells = state.editCells;
    const hmi::RtcEdit &r = state.rtc;
    m_nEditWeekday = r.nWeekday;
    m_nEditWeekdayTo = r.nWeekdayTo;
    m_nEditHour = r.nHour;
    m_nEditMinute = r.nMinute;
    m_nEditOffHour = r.nOffHour;
    m_nEditOffMinute = r.nOffMinute;
    m_nEditMonth = r.nMonth;
    m_nEditDay = r.nDay;
    m_nEditOffMonth = r.nOffMonth;
    m_nEditOffDay = r.nOffDay;
    // The drawing may have replaced the cell under the cursor. The remembered glyph is taken again
    // here because the key handlers put it back into the cell before they read the line.
    StoreCursorGlyph();
}

// Picks the HMI block to show among those whose state is on: the one with the highest number in
// its name wins, so with 2 and 5 on, screen 5 is shown. The count is renewed on each call, and
// RefreshHMIScreen depends on it.
void CFrontPanel::UpdateActiveHMI()
{
    m_nHmiCount = 0;
    int best = 0;
    for (const auto &pItem : m_diagram.m_items) {
        if (!pItem || pItem->m_nType != ITEM_HMI || pItem->m_nState == 0)
            continue;
        ++m_nHmiCount;
        best = std::max(best, hmi::GetNameNumber(pItem->m_strName));
    }
    // With no block on, the screen number stays as it was, so a screen chosen with the keys
    // remains in place during key mode.
    if (m_nHmiCount == 0)
        return;
    if (best != m_nHmiScreen) {
        // The cells of an open edit belong to a line of the old screen: confirming them on the
        // new screen would write them into another block, so the edit ends unwritten.
        m_bHmiFieldCursor = 0;
        m_bHmiFieldEdit = 0;
    }
    m_nHmiScreen = best;
    m_bPanelPick = 0;
}

// Shows the first screen from n on that may be stepped to, going up for direction 1 and down for
// 0. The caller passes the first candidate, not the current screen; 16 going up becomes 1, and 0
// going down becomes 15. Sixteen passes are enough to try all fifteen numbers.
void CFrontPanel::StepHMIMessage(int n, int direction)
{
    for (int pass = 0; pass < 16; ++pass) {
        if (direction == 1 && n > 15)
            n = 1;
        if (direction == 0 && n < 1)
            n = 15;
        const CHMI *pHmi = hmi::FindHmiBlock(m_diagram.m_items, n);
        // A block with a nonzero m_nSetting is passed over here, though UpdateActiveHMI can still
        // bring it up when its state is on.
        if (pHmi && pHmi->m_nSetting == 0) {
            // ShowHMIScreen hands the present cells to the renderer, so the old screen is wiped
            // first to keep its remains out of the new one.
            std::fill_n(m_lcd.begin(), hmi::kCells, lcd::kBlank);
            m_nHmiScreen = n;
            ShowHMIScreen(n);
            return;
        }
        n += direction == 1 ? 1 : -1;
    }
    // No screen can be stepped to, so key mode ends; the next refresh then falls back to the run
    // screen unless a block is on.
    m_bHmiKeyMode = 0;
}

void CFrontPanel::RefreshHMIScreen()
{
    if (m_nLcdScreen != 1 || m_bPasswordPage)
        return;
    // This has to come before the test below, which uses the count and the screen number it sets.
    UpdateActiveHMI();
    if (m_nHmiCount > 0 || m_bHmiKeyMode)
        ShowHMIScreen(m_nHmiScreen);
    else
        BuildRunScreen();
}

// Moves the cursor to the first field of the nearest line above or below that has one, passing
// over lines without fields. It does not wrap: with no field in that direction the cursor stays
// where it is.
void CFrontPanel::StepHMIFieldLine(int up)
{
    const int line = std::clamp(m_nLcdCursor / lcd::kColumns, 0, hmi::kLines - 1);
    for (int l = up ? line - 1 : line + 1; l >= 0 && l < hmi::kLines; l += up ? -1 : 1) {
        for (int k = 0; k < lcd::kColumns; ++k) {
            const int cell = l * lcd::kColumns + k;
            if (m_hmiFieldCells[static_cast<std::size_t>(cell)]) {
                MoveLcdCursor(cell);
                return;
            }
        }
    }
}

namespace {

// The line of an HMI operation: the screen's block and the line under the cursor.
struct HmiLine
{
    // Null when the cursor is outside the screen or the screen has no block. The other members
    // then hold their defaults, so callers test this pointer before using them.
    CHMI *pHmi = nullptr;
    // Index of the line's first cell. It is valid both for the block's stored characters and for
    // the LCD buffer, which is how the two are matched column by column.
    int x0 = 0;
    int column = 0;
    std::uint8_t marker = 0;
    std::uint8_t letter = 0;
    std::uint8_t numberChar = 0;
    int number = -1;
    int param = 0;
};

// Reads the line from the characters stored in the block, not from the LCD, whose cells change
// during an edit. Column 0 holds the marker, 1 the block letter, 2 its number as one hex digit and
// 4 the parameter digit.
HmiLine LineAtCursor(CDiagram &diagram, int nScreen, int nCursor)
{
    HmiLine line;
    if (nCursor < 0 || nCursor >= hmi::kCells)
        return line;
    line.pHmi = const_cast<CHMI *>(hmi::FindHmiBlock(diagram.m_items, nScreen));
    if (!line.pHmi)
        return line;
    line.x0 = nCursor / hmi::kColumns * hmi::kColumns;
    line.column = nCursor % hmi::kColumns;
    const auto &chars = line.pHmi->m_cellChar;
    const auto at = [&](int i) { return chars[static_cast<std::size_t>(line.x0 + i)]; };
    line.marker = at(0);
    line.letter = at(1);
    line.numberChar = at(2);
    line.number = hmi::HexValue(at(2));
    // A character '1' to '3' becomes 1 to 3; anything else gives 0, meaning the line names no
    // particular parameter.
    line.param = at(4) >= '1' && at(4) <= '3' ? at(4) - '0' : 0;
    return line;
}

// The point an on/off field at the cursor names ("M03"), or empty.
std::string PointAtCursor(const HmiLine &line, int nCursor)
{
    if (!line.pHmi)
        return {};
    // On a current-value line the point belongs to the whole line, so the cursor's column does not
    // matter. A short field, tested below, counts only when the cursor stands on its first cell.
    if (line.marker == hmi::HMI_LINE_CURRENT && (line.letter == 'M' || line.letter == 'N'))
        return {static_cast<char>(line.letter), '0', static_cast<char>(line.numberChar)};
    const auto &chars = line.pHmi->m_cellChar;
    // The field's letter and digit must lie on the cursor's own line.
    if (line.column > hmi::kColumns - 3)
        return {};
    const auto c = static_cast<std::size_t>(nCursor);
    if (chars[c] == hmi::HMI_FIELD && (chars[c + 1] == 'M' || chars[c + 1] == 'N'))
        return {static_cast<char>(chars[c + 1]), '0', static_cast<char>(chars[c + 2])};
    return {};
}

// Returns the first block in item order that has the item type, the class T and the number, or
// null. A negative number, as in a line that was not read, finds nothing.
template <class T> T *FindNumbered(CDiagram &diagram, int type, int number)
{
    if (number < 0)
        return nullptr;
    for (const auto &pItem : diagram.m_items) {
        if (pItem && pItem->m_nType == type) {
            auto *pBlock = dynamic_cast<T *>(pItem.get());
            if (pBlock && pBlock->m_nNumber == number)
                return pBlock;
        }
    }
    return nullptr;
}

// The parameter of a T, C or G line: its block and the input pin that can feed it.
struct LineParam
{
    CItemBase *pBlock = nullptr;
    int pin = 0;
    bool bSecondTimer = false;
    bool bCompareInput = false;
};

// Finds the block and pin a line edits; both the start of the edit and its confirm use it, so they
// agree on the target. pBlock stays null when the line names no existing block or no valid
// parameter, and callers must check it.
LineParam FindLineParam(CDiagram &diagram, const HmiLine &line)
{
    LineParam p;
    switch (line.letter) {
    case 'T': {
        auto *pTimer = FindNumbered<CTimer>(diagram, ITEM_TIMER, line.number);
        // A mode 6 timer carries a second number with its own preset and time base. A line may
        // name it by that number, which is tried after no timer has the number as its first one.
        if (!pTimer && line.number >= 0) {
            for (const auto &pItem : diagram.m_items) {
                auto *t =
                    pItem && pItem->m_nType == ITEM_TIMER ? dynamic_cast<CTimer *>(pItem.get()) : nullptr;
                if (t && t->m_nMode == 6 && t->m_nNumber2 == line.number) {
                    pTimer = t;
                    p.bSecondTimer = true;
                    break;
                }
            }
        }
        if (!pTimer)
            return p;
        p.pBlock = pTimer;
        const int mode = pTimer->m_nMode;
        // A mode 6 timer has both presets on pins: its first number leads to pin 2, its second to
        // pin 3. Modes 0 and 4 also use pin 2, and the remaining modes pin 3.
        p.pin = p.bSecondTimer ? 3 : (mode == 0 || mode == 4 || mode == 6) ? 2 : 3;
        return p;
    }
    case 'C': {
        auto *pCounter = FindNumbered<CCounter>(diagram, ITEM_COUNTER, line.number);
        if (!pCounter)
            return p;
        if (pCounter->m_nMode == 7 && (line.param < 1 || line.param > 3))
            return p;
        p.pBlock = pCounter;
        // In mode 7 the parameters 1, 2 and 3 sit on pins 3, 4 and 5, which is why other parameter
        // values were refused above. Other modes have one preset, on pin 4.
        p.pin = pCounter->m_nMode == 7 ? line.param + 2 : 4;
        return p;
    }
    case 'G': {
        auto *pCompare = FindNumbered<CAnalogCompare>(diagram, ITEM_ANALOG_COMPARE, line.number);
        if (!pCompare)
            return p;
        const int param = hmi::CompareLineParam(pCompare->m_nMode, line.param);
        if (param == 0)
            return p;
        p.pBlock = pCompare;
        p.pin = param + 1;
        // The reference value is parameter 3 in modes up to 2 and parameter 2 in the others; the
        // rest are compared inputs. In mode 1, parameter 1 gives pin 2 and is an input, while
        // parameter 3 gives pin 4 and can hold a constant.
        p.bCompareInput = param != (pCompare->m_nMode <= 2 ? 3 : 2);
        return p;
    }
    default:
        return p;
    }
}

} // namespace

// Loads the edit bit from the state of the point under the cursor. If several items carry the
// point's name, the last one decides; if none does, the bit keeps its old value.
void CFrontPanel::HandleHMIFieldKey()
{
    const HmiLine line = LineAtCursor(m_diagram, m_nHmiScreen, m_nLcdCursor);
    const std::string point = PointAtCursor(line, m_nLcdCursor);
    if (point.empty())
        return;
    const CItemBase *pLast = nullptr;
    for (const auto &pItem : m_diagram.m_items)
        if (pItem && pItem->m_strName == point)
            pLast = pItem.get();
    if (pLast)
        m_nHmiEditBit = pLast->m_nState != 0 ? 1 : 0;
}

namespace {

// Cell 9 keeps the unit letter of a comparator value ("V") or a timer's seconds word.
void ClearReferenceTail(std::array<LcdCode, lcd::kBufferCells> &lcd, int x0)
{
    // A reference fills columns 4 and 5, while a constant may reach column 9. Writing "C2" over
    // "000123" would leave "0123" behind it, so the remaining columns are cleared, column 9
    // included when it holds a digit.
    for (int i = 6; i <= 8; ++i)
        lcd[static_cast<std::size_t>(x0 + i)] = lcd::kBlank;
    LcdCode &c9 = lcd[static_cast<std::size_t>(x0 + 9)];
    if (c9 != kCodeV && c9 != kCodeS)
        c9 = lcd::kBlank;
}

// The text must fit on the line from the given cell. The longest constant template, six digits
// from column 4, ends in column 9.
void WriteText(std::array<LcdCode, lcd::kBufferCells> &lcd, int cell, const std::string &text)
{
    for (const char ch : text)
        lcd[static_cast<std::size_t>(cell++)] = lcd::CharToLcdCode(ch);
}

// The edit copies of one clock line from its clock switch: the weekdays, the on or off time, the
// on or off date, or the two years' digits (kept by the line's cells).
void LoadRtcEdit(CFrontPanel &fp, const CRTC &rtc, int param, int x0)
{
    if (rtc.m_nMode == 0 || rtc.m_nMode == 1) {
        if (param == 1) {
            fp.m_nEditWeekday = rtc.m_nDayFrom;
            fp.m_nEditWeekdayTo = rtc.m_nDayTo;
        } else if (param == 2) {
            fp.m_nEditHour = rtc.m_nOnHour;
            fp.m_nEditMinute = rtc.m_nOnMinute;
        } else if (param == 3) {
            fp.m_nEditOffHour = rtc.m_nOffHour;
            fp.m_nEditOffMinute = rtc.m_nOffMinute;
        }
    } else if (rtc.m_nMode == 2) {
        if (param == 1) {
            // Only the last two digits of the year are edited. A stored "2031" gives 31, so 3 and
            // 1 go to columns 4 and 5; the off year goes to 7 and 8, with column 6 left for the
            // separator.
            const int on = std::atoi(rtc.m_strOnYear.c_str()) % 100;
            const int off = std::atoi(rtc.m_strOffYear.c_str()) % 100;
            auto &e = fp.m_anEditCells;
            e[static_cast<std::size_t>(x0 + 4)] = on / 10;
            e[static_cast<std::size_t>(x0 + 5)] = on % 10;
            e[static_cast<std::size_t>(x0 + 7)] = off / 10;
            e[static_cast<std::size_t>(x0 + 8)] = off % 10;
        } else if (param == 2) {
            fp.m_nEditMonth = rtc.m_nOnMonth;
            fp.m_nEditDay = rtc.m_nOnDay;
        } else if (param == 3) {
            fp.m_nEditOffMonth = rtc.m_nOffMonth;
            fp.m_nEditOffDay = rtc.m_nOffDay;
        }
    }
}

} // namespace

// Opens the edit of the field under the cursor. A clock line gets its edit copies loaded, a fed
// parameter shows its source as a reference, and a constant stays as drawn. The block itself is
// not changed until ShowHMIMessage confirms.
void CFrontPanel::EditHMICellParam()
{
    // Puts the real character back under the cursor mark, so that the mark is not taken for part
    // of the field.
    SetCursorCell(m_nCursorGlyph);
    // The edit starts from what the field shows: the point's state as the cursor reaches it, not
    // as it was when the select key first moved the cursor.
    HandleHMIFieldKey();
    const HmiLine line = LineAtCursor(m_diagram, m_nHmiScreen, m_nLcdCursor);
    if (line.pHmi && line.letter == 'R' && line.marker == hmi::HMI_LINE_SETTING) {
        // The edit copies are shared by every clock line and the clock page; they start from
        // this line's own clock switch.
        if (const CRTC *pRtc = FindNumbered<CRTC>(m_diagram, ITEM_RTC, line.number))
            LoadRtcEdit(*this, *pRtc, line.param, line.x0);
        return;
    }
    if (!line.pHmi || line.letter == 'R' || line.marker != hmi::HMI_LINE_SETTING)
        return;
    if (line.letter != 'T' && line.letter != 'C' && line.letter != 'G')
        return;
    const LineParam p = FindLineParam(m_diagram, line);
    if (!p.pBlock)
        return;
    // A pin without a source yields a single blank as its name, which is what the tests below look
    // for.
    std::string source = m_diagram.GetPinSourceName(p.pBlock, p.pin);
    if (p.bCompareInput && source == " ")
        source = "A1";
    if (source == " ")
        return; // a constant: its digits are edited where they stand
    // Column 4 holds the kind letter and column 5 the number; the cursor goes to the number
    // because that is what the up and down keys step.
    m_nLcdCursor = line.x0 + 5;
    WriteText(m_lcd, line.x0 + 4, hmi::ReferenceCells(source));
    StoreCursorGlyph();
    ClearReferenceTail(m_lcd, line.x0);
}

// Switches a T, C or G parameter to its next kind of source: analog input, timer, counter,
// constant, then analog input again. Just the cells and the cursor change here. A clock line has
// no source to choose and is left alone.
void CFrontPanel::GetHMICellParam()
{
    const HmiLine line = LineAtCursor(m_diagram, m_nHmiScreen, m_nLcdCursor);
    if (!line.pHmi)
        return;
    const int x0 = line.x0;
    const auto cell = [this](int i) -> LcdCode & { return m_lcd[static_cast<std::size_t>(i)]; };
    if (line.letter != 'R') {
        const LcdCode c = cell(x0 + 4);
        const auto reference = [&](const char *text) {
            WriteText(m_lcd, x0 + 4, text);
            ClearReferenceTail(m_lcd, x0);
        };
        if (c == kCodeA) {
            reference("T1");
        } else if (c == kCodeT) {
            reference("C1");
        } else if (c == kCodeC) {
            // Back to a constant, written as the parameter's template; a comparator input has none.
            const LineParam p = FindLineParam(m_diagram, line);
            std::string templ;
            if (p.pBlock && !p.bCompareInput) {
                if (auto *pTimer = dynamic_cast<CTimer *>(p.pBlock)) {
                    const int tb = p.bSecondTimer ? pTimer->m_nTimeBase2 : pTimer->m_nTimeBase1;
                    // The template fixes where the decimal point stands, and the confirm reads the
                    // digits by the same time base: "00.00" for 0, "000.0" for 1 and "0000" for
                    // the others.
                    templ = tb == 0 ? "00.00" : tb == 1 ? "000.0" : "0000";
                } else if (auto *pCounter = dynamic_cast<CCounter *>(p.pBlock)) {
                    templ = pCounter->m_nMode == 7 && line.param == 1 ? "00.00" : "000000";
                } else {
                    templ = "00.00";
                }
            }
            // Without a template there is no constant to offer, so the cycle goes from the counter
            // straight back to an analog input.
            if (templ.empty()) {
                reference("A1");
            } else {
                WriteText(m_lcd, x0 + 4, templ);
                // A constant is edited digit by digit, so the cursor starts on its first digit
                // instead of on the number column of a reference.
                m_nLcdCursor = x0 + 4;
            }
        } else {
            m_nLcdCursor = x0 + 5;
            reference("A1");
        }
    }
    StoreCursorGlyph();
}

// Moves the cursor left or right between the editable cells of a setting line. Which columns those
// are is worked out from the characters now shown, because a switch of source or time base changes
// the layout. The cursor stops at either end.
void CFrontPanel::WriteCursorOperand(int right)
{
    SetCursorCell(m_nCursorGlyph);
    const HmiLine line = LineAtCursor(m_diagram, m_nHmiScreen, m_nLcdCursor);
    if (!line.pHmi || line.marker != hmi::HMI_LINE_SETTING)
        return;
    const int x0 = line.x0;
    const auto code = [this, x0](int i) { return m_lcd[static_cast<std::size_t>(x0 + i)]; };
    const LcdCode c4 = code(4);
    if (line.letter != 'R' && (c4 == kCodeA || c4 == kCodeT || c4 == kCodeC))
        return; // a reference: its number is the only field
    int c = line.column;
    int hi = 8;
    bool bSkipDot = false, bSkipColumn6 = false;
    switch (line.letter) {
    case 'T':
        // The last digit is in column 8 for "00.00" and "000.0", whose points are in columns 6 and
        // 7, and in column 7 for "0000".
        hi = code(6) == hmi::kCodeDot || code(7) == hmi::kCodeDot ? 8 : 7;
        bSkipDot = true;
        break;
    case 'C':
        hi = code(6) == hmi::kCodeDot ? 8 : 9;
        bSkipDot = true;
        break;
    case 'G':
        bSkipColumn6 = true;
        break;
    case 'R':
        // A code below 'A' in column 4 means a digit stands there. Together with the '-' in column
        // 6 this separates the year range from the other clock fields.
        if (c4 < kCodeA && code(6) == hmi::kCodeMinus) {
            bSkipColumn6 = true; // a year range: four digits around the '-'
            break;
        }
        // Two-digit fields: the cursor sits on the units of the first or the second.
        if (right && c == 5)
            c = 8;
        else if (!right && c == 8)
            c = 5;
        // The jump between the two fields is already done, so this switches off the single-column
        // stepping below.
        hi = -1;
        break;
    default:
        return;
    }
    constexpr int lo = 4;
    if (hi >= 0 && ((right && c < hi) || (!right && c > lo))) {
        const int step = right ? 1 : -1;
        c += step;
        // From column 5 of "12.34" a step right lands on the point in column 6 and goes on to 7.
        // Separators lie between digits, so the extra step stays within the field.
        const bool bOnSeparator = (bSkipDot && code(c) == hmi::kCodeDot) || (bSkipColumn6 && c == 6);
        if (bOnSeparator)
            c += step;
    }
    m_nLcdCursor = x0 + c;
    StoreCursorGlyph();
    // The solid mark is drawn after the glyph is stored; the other way round the mark itself would
    // be remembered as the character.
    if (!m_bHmiFieldEdit)
        SetCursorCell(lcd::kSolid);
    Repaint();
}

// Steps the value under the cursor up or down. References are tried first, then on/off points,
// digits of constants and finally clock fields. The result stays in the LCD cells and the edit
// members until ShowHMIMessage writes it.
void CFrontPanel::WriteEditOperand(int up)
{
    SetCursorCell(m_nCursorGlyph);
    const HmiLine line = LineAtCursor(m_diagram, m_nHmiScreen, m_nLcdCursor);
    if (!line.pHmi)
        return;
    const int x0 = line.x0;
    const bool bRtc = line.letter == 'R';
    const auto cell = [this](int i) -> LcdCode & { return m_lcd[static_cast<std::size_t>(i)]; };
    const int cursor = m_nLcdCursor;
    const LcdCode c4 = cell(x0 + 4);
    const auto stepRef = [&](int count) {
        const int v = CellHexDigit(cell(cursor));
        int next = up ? v + 1 : v - 1;
        // A cell that holds no valid number restarts at 1. With four inputs, 4 steps up to 1, 1
        // steps down to 4, and a 7 becomes 1 in either direction.
        if (v < 1 || v > count)
            next = 1;
        next = Wrap(next, 1, count);
        cell(cursor) = lcd::CharToLcdCode(static_cast<char>(hmi::HexChar(next)));
        m_nParamCellValue = next;
    };
    if (!bRtc && c4 == kCodeA && cursor == x0 + 5) {
        const int inputs = m_pHost ? m_pHost->ModelAnalogInputs() : 4;
        // Without a host four inputs are assumed. The lower bound of 1 keeps the range from being
        // empty when a model reports no analog inputs.
        stepRef(std::clamp(inputs, 1, 8));
    } else if (!bRtc && (c4 == kCodeT || c4 == kCodeC) && cursor == x0 + 5) {
        // Block numbers fill one cell, so they run from 1 to 15, shown as 1 to F.
        stepRef(15);
    } else if (!bRtc && !PointAtCursor(line, cursor).empty() &&
               (line.marker != hmi::HMI_LINE_CURRENT || cursor == x0 + 4)) {
        // The on word and a blank, or the off word, whatever language the words are in: the
        // step turns what the field shows.
        const std::vector<int> onWord = lcd::LabelCodes(lcd::Label::On, Language());
        // An empty word would match whatever is shown, so it counts as not on.
        bool bShownOn = !onWord.empty();
        for (std::size_t k = 0; k < onWord.size() && bShownOn; ++k)
            bShownOn = cursor + static_cast<int>(k) < x0 + lcd::kColumns &&
                       cell(cursor + static_cast<int>(k)) == onWord[k];
        m_nHmiEditBit = bShownOn ? 0 : 1;
        const std::vector<int> word =
            lcd::LabelCodes(m_nHmiEditBit ? lcd::Label::On : lcd::Label::Off, Language());
        // The field is three cells wide at most and never runs into the next line. A shorter word
        // is filled up with blanks so that nothing of the longer one remains.
        const int end = std::min(cursor + 3, x0 + lcd::kColumns);
        for (int i = cursor; i < end; ++i) {
            const auto k = static_cast<std::size_t>(i - cursor);
            cell(i) = k < word.size() ? word[k] : lcd::kBlank;
        }
    } else if (!bRtc && (line.letter == 'T' || line.letter == 'C' || line.letter == 'G')) {
        if (line.marker != hmi::HMI_LINE_SETTING)
            return;
        const LcdCode code = cell(cursor);
        if (code < hmi::kCodeZero || code > hmi::kCodeZero + 9)
            return; // the '.' or a unit: nothing to step
        // Each digit turns on its own without a carry: stepping the 9 of "09.00" up gives "00.00".
        const int d = Wrap(CellDigit(code) + (up ? 1 : -1), 0, 9);
        cell(cursor) = hmi::kCodeZero + d;
        m_nParamCellValue = d;
    } else if (bRtc && line.marker == hmi::HMI_LINE_SETTING) {
        const CRTC *pRtc = FindNumbered<CRTC>(m_diagram, ITEM_RTC, line.number);
        if (!pRtc)
            return;
        const int col = line.column;
        // Two-digit fields are stepped with the cursor on their units, columns 5 and 8. The years
        // of mode 2 are edited digit by digit, so their tens in columns 4 and 7 are allowed as
        // well.
        if (col != 5 && col != 8 && !(pRtc->m_nMode == 2 && line.param == 1 && (col == 4 || col == 7)))
            return;
        const int d = up ? 1 : -1;
        // Writes a value as two digits ending at the cursor, so 7 becomes "07". The cursor must
        // therefore be on the units column.
        const auto two = [&](int value) {
            cell(cursor - 1) = hmi::kCodeZero + std::abs(value) / 10 % 10;
            cell(cursor) = hmi::kCodeZero + std::abs(value) % 10;
        };
        const auto yearOf = [](const std::string &text) { return std::atoi(text.c_str()) % 100; };
        if (pRtc->m_nMode == 0 || pRtc->m_nMode == 1) {
            switch (line.param) {
            case 1: {
                // The two weekdays of the range wrap separately from 0 to 6, and the start may lie
                // after the end. The label covers the cell before the cursor and the cursor's own.
                int &v = col == 5 ? m_nEditWeekday : m_nEditWeekdayTo;
                v = Wrap(v + d, 0, 6);
                WriteWeekdayLabel(v, cursor - 1, cursor);
                break;
            }
            case 2:
                if (col == 5)
                    two(m_nEditHour = Wrap(m_nEditHour + d, 0, 23));
                else
                    two(m_nEditMinute = Wrap(m_nEditMinute + d, 0, 59));
                break;
            case 3:
                if (col == 5)
                    two(m_nEditOffHour = Wrap(m_nEditOffHour + d, 0, 23));
                else
                    two(m_nEditOffMinute = Wrap(m_nEditOffMinute + d, 0, 59));
                break;
            default:
                return;
            }
        } else if (pRtc->m_nMode == 2) {
            switch (line.param) {
            case 1: {
                // The year digits live in m_anEditCells under the same index as their LCD cell;
                // the confirm reads them from there, not from the LCD.
                int &digit = m_anEditCells[static_cast<std::size_t>(cursor)];
                digit = Wrap(digit + d, 0, 9);
                cell(cursor) = hmi::kCodeZero + digit;
                break;
            }
            case 2:
                if (col == 5) {
                    // The day is left as it is when the month changes; the confirm fits it to the
                    // new month.
                    two(m_nEditMonth = Wrap(m_nEditMonth + d, 1, 12));
                } else {
                    m_nEditDay = panel::ClampDayOfMonth(yearOf(pRtc->m_strOnYear), m_nEditMonth,
                                                        Wrap(m_nEditDay + d, 1, 31));
                    two(m_nEditDay);
                }
                break;
            case 3:
                if (col == 5) {
                    two(m_nEditOffMonth = Wrap(m_nEditOffMonth + d, 1, 12));
                } else {
                    m_nEditOffDay = panel::ClampDayOfMonth(yearOf(pRtc->m_strOffYear), m_nEditOffMonth,
                                                           Wrap(m_nEditOffDay + d, 1, 31));
                    two(m_nEditOffDay);
                }
                break;
            default:
                return;
            }
        }
    }
    StoreCursorGlyph();
}

// Confirms the edit: the LCD cells or the clock's edit members are written into the block or
// point, sent on, and the screen is drawn again. Paths that find nothing to change return before
// the edit flag is cleared, so the edit stays open.
void CFrontPanel::ShowHMIMessage()
{
    const HmiLine line = LineAtCursor(m_diagram, m_nHmiScreen, m_nLcdCursor);
    if (!line.pHmi) {
        Repaint();
        return;
    }
    const int x0 = line.x0;
    const auto cell = [this](int i) { return m_lcd[static_cast<std::size_t>(i)]; };
    const auto digit = [&](int i) { return CellDigit(cell(x0 + i)); };
    const auto fdigit = [&](int i) { return static_cast<float>(digit(i)); };

    bool bChanged = false;
    bool bParamChanged = false;
    const std::string point = PointAtCursor(line, m_nLcdCursor);
    if (!point.empty()) {
        // A point's state is a value of the run, not of the project: nothing to save or undo.
        for (const auto &pItem : m_diagram.m_items)
            if (pItem && pItem->m_strName == point)
                pItem->m_nState = m_nHmiEditBit;
        // Sent to the controller only while online, and only if a write function has been set.
        if (Online() && m_fnWriteBitToDevice)
            m_fnWriteBitToDevice(point, m_nHmiEditBit);
        bChanged = true;
    } else {
        if (line.marker != hmi::HMI_LINE_SETTING)
            return;
        const LcdCode c4 = cell(x0 + 4);
        // The letter in column 4 decides the kind of source, and -1 stands for a constant. On a
        // clock line that column belongs to a weekday, time, date or year, so the result has no
        // meaning there and bRtc is tested as well.
        const int k = c4 == kCodeT   ? ITEM_TIMER
                      : c4 == kCodeC ? ITEM_COUNTER
                      : c4 == kCodeA ? ITEM_AINPUT
                                     : -1;
        const int n = k == -1 ? 0 : CellHexDigit(cell(x0 + 5));
        const bool bRtc = line.letter == 'R';
        if (k != -1 && !bRtc &&
            (n < 1 || ((k == ITEM_TIMER || k == ITEM_COUNTER) && !m_diagram.IsBlockNumberUsed(k, n)))) {
            // The edit stays open until the reference names a block that exists.
            m_lcd[static_cast<std::size_t>(x0 + 6)] = kCodeX;
            return;
        }
        const bool bConstant = k == -1;
        // Makes the pin match the edited cells. For a constant the link is removed at the pin and
        // at its peer; a source left there would make the next edit show a reference instead of
        // the digits.
        const auto applySource = [&](CItemBase *pBlock, int pin) {
            if (bConstant) {
                m_diagram.DisconnectPin(pBlock, pin, 0);
                m_diagram.ClearInputPinPeer(pBlock->m_strName, pin);
            } else {
                m_diagram.ConnectValueSource(pBlock, pin, k, n);
            }
        };
        CItemBase *pChanged = nullptr;
        int pin = 0;
        if (bRtc) {
            auto *pRtc = FindNumbered<CRTC>(m_diagram, ITEM_RTC, line.number);
            if (pRtc && (pRtc->m_nMode == 0 || pRtc->m_nMode == 1)) {
                if (line.param == 1) {
                    pRtc->m_nDayFrom = m_nEditWeekday;
                    pRtc->m_nDayTo = m_nEditWeekdayTo;
                } else if (line.param == 2) {
                    pRtc->m_nOnHour = m_nEditHour;
                    pRtc->m_nOnMinute = m_nEditMinute;
                } else if (line.param == 3) {
                    pRtc->m_nOffHour = m_nEditOffHour;
                    pRtc->m_nOffMinute = m_nEditOffMinute;
                }
                pChanged = pRtc;
            } else if (pRtc && pRtc->m_nMode == 2) {
                const auto &e = m_anEditCells;
                const auto at = [&](int i) { return e[static_cast<std::size_t>(x0 + i)]; };
                if (line.param == 1) {
                    // Digits 3 and 1 make 31. The year is stored without a leading zero, so 0 and
                    // 5 become "5", which reads back as 5.
                    m_nEditYear = 10 * at(4) + at(5);
                    m_nEditOffYear = 10 * at(7) + at(8);
                    pRtc->m_strOnYear = std::to_string(m_nEditYear);
                    pRtc->m_strOffYear = std::to_string(m_nEditOffYear);
                    m_nEditDay = panel::ClampDayOfMonth(m_nEditYear, m_nEditMonth, m_nEditDay);
                    m_nEditOffDay = panel::ClampDayOfMonth(m_nEditOffYear, m_nEditOffMonth, m_nEditOffDay);
                    pRtc->m_nOnDay = m_nEditDay;
                    pRtc->m_nOffDay = m_nEditOffDay;
                } else if (line.param == 2) {
                    // A date line does not show the year, so it is taken from the block; the
                    // length of February depends on it. A day of 31 left over from stepping the
                    // month to April is reduced here before it is stored.
                    m_nEditYear = std::atoi(pRtc->m_strOnYear.c_str());
                    pRtc->m_nOnMonth = m_nEditMonth;
                    m_nEditDay = panel::ClampDayOfMonth(m_nEditYear % 100, m_nEditMonth, m_nEditDay);
                    pRtc->m_nOnDay = m_nEditDay;
                } else if (line.param == 3) {
                    m_nEditOffYear = std::atoi(pRtc->m_strOffYear.c_str());
                    pRtc->m_nOffMonth = m_nEditOffMonth;
                    m_nEditOffDay =
                        panel::ClampDayOfMonth(m_nEditOffYear % 100, m_nEditOffMonth, m_nEditOffDay);
                    pRtc->m_nOffDay = m_nEditOffDay;
                }
                pChanged = pRtc;
            }
        } else {
            const LineParam p = FindLineParam(m_diagram, line);
            pin = p.pin;
            if (auto *pTimer = dynamic_cast<CTimer *>(p.pBlock)) {
                applySource(pTimer, pin);
                if (bConstant) {
                    const int tb = p.bSecondTimer ? pTimer->m_nTimeBase2 : pTimer->m_nTimeBase1;
                    // The digits are weighted by column and the point's column is skipped. With
                    // time base 0, "12.34" gives 10 + 2 + 0.3 + 0.04; with 1, "123.4" gives 123.4;
                    // otherwise four whole digits are read.
                    const float preset =
                        tb == 0   ? 10 * fdigit(4) + fdigit(5) + fdigit(7) / 10 + fdigit(8) / 100
                        : tb == 1 ? 100 * fdigit(4) + 10 * fdigit(5) + fdigit(6) + fdigit(8) / 10
                                  : 1000 * fdigit(4) + 100 * fdigit(5) + 10 * fdigit(6) + fdigit(7);
                    (p.bSecondTimer ? pTimer->m_fPreset2 : pTimer->m_fPreset1) = preset;
                }
                pChanged = pTimer;
            } else if (auto *pCounter = dynamic_cast<CCounter *>(p.pBlock)) {
                applySource(pCounter, pin);
                if (bConstant) {
                    const bool bMode7 = pCounter->m_nMode == 7;
                    // Parameter 1 of a mode 7 counter is a time with two decimals. The other
                    // counter values are whole numbers of six digits.
                    if (bMode7 && line.param == 1) {
                        pCounter->m_fFixedTime =
                            10 * fdigit(4) + fdigit(5) + fdigit(7) / 10 + fdigit(8) / 100;
                    } else {
                        int v = 0;
                        // Columns 4 to 9 are read from the left, so "000250" gives 250. In mode 7,
                        // parameter 2 sets the upper limit and 3 the lower one; FindLineParam has
                        // already ruled out other values.
                        for (int i = 4; i <= 9; ++i)
                            v = v * 10 + digit(i);
                        (!bMode7           ? pCounter->m_nPreset
                         : line.param == 2 ? pCounter->m_nUpper
                                           : pCounter->m_nLower) = v;
                    }
                }
                // This comes after the new values are stored, because the call gets just the
                // counter's name and has to work from what the diagram now holds.
                m_diagram.ClampCounterValue(pCounter->m_strName);
                pChanged = pCounter;
            } else if (auto *pCompare = dynamic_cast<CAnalogCompare *>(p.pBlock)) {
                // An input has no constant of its own: only a reference changes it.
                if (!(bConstant && p.bCompareInput)) {
                    applySource(pCompare, pin);
                    if (bConstant)
                        pCompare->m_fRef = 10 * fdigit(4) + fdigit(5) + fdigit(7) / 10 + fdigit(8) / 100;
                    pChanged = pCompare;
                }
            }
        }
        if (!pChanged) {
            Repaint();
            return;
        }
        // A reference is sent as a reference: the controller would otherwise keep running on the
        // old constant.
        const bool bReference = !bConstant && !bRtc;
        // For a constant or a clock line the source arguments are -1, 0 and 0. A reference to
        // counter 2 is passed as ITEM_COUNTER, 2 and 1. The pin is 0 for clock lines, which have
        // no input pin to feed.
        if (m_fnWriteParamToDevice)
            m_fnWriteParamToDevice(*pChanged, pin, bReference ? k : -1, bReference ? n : 0,
                                   bReference ? 1 : 0);
        bChanged = true;
        bParamChanged = true;
    }
    if (bChanged) {
        // The flag is cleared before the drawing because ShowHMIScreen passes it to the renderer,
        // which would otherwise still be told that a field is being edited. Linked parameters are
        // refreshed first too, so the screen is drawn from the new values.
        m_bHmiFieldEdit = 0;
        m_diagram.RefreshLinkedParameters();
        ShowHMIScreen(m_nHmiScreen);
        StoreCursorGlyph();
        if (bParamChanged)
            MarkParamEdited();
    }
    Repaint();
}
