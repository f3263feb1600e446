// The parameter page (menu page 2): the timers, counters, clocks and analog comparators of the
// diagram in the order of their numbers, stepped with the keys at cell 0, or the HMI, PWM, shift or
// link block opened from programming. This unit dispatches the keys to the block's kind and holds
// the cell rules the kinds share.
#include "panel/FrontPanel.h"

#include "app/ProjectFile.h"
#include "model/Blocks.h"
#include "model/Diagram.h"
#include "model/Item.h"
#include "panel/ParamFormat.h"
#include "panel/ParamPage.h"
#include "platform/Numbers.h"

#include <QScopedValueRollback>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

namespace panel {

// Draws the page into the LCD cells and turns key presses into cursor moves, value steps and
// stored parameters. CollectFunctionBlocks sets the page up, BuildParamScreen has the block's kind
// draw it, and StepParamPage and StepParamCursor then work from m_nLcdCursor. While
// m_nPanelEditState is 0 the keys walk the fields; at 2 they change m_nParamCellValue and the cell
// that shows it. Typed digits live in the cells alone until ApplyParamEdit has the kind read them
// back into the block, so a redraw before that drops them.
std::string FormatFixed(float value, int nIntWidth, int nDecimals)
{
    // The added thousandth keeps values such as 0.29, stored as 0.28999..., from losing a digit:
    // the fraction is cut, not rounded.
    const std::string t = platform::FixedText(static_cast<double>(value) + 0.001, 6);
    const std::size_t dot = t.find('.');
    std::string whole = t.substr(0, dot);
    std::string fraction = dot == std::string::npos ? std::string() : t.substr(dot + 1);
    // Pads only: a whole part wider than nIntWidth is kept, so a caller with a fixed field has to
    // cut the result itself.
    while (static_cast<int>(whole.size()) < nIntWidth)
        whole.insert(whole.begin(), '0');
    if (nDecimals <= 0)
        return whole;
    // Cuts surplus digits and pads missing ones in one step: 0.29 with width 2 and two decimals
    // ends as 00.29.
    fraction.resize(static_cast<std::size_t>(nDecimals), '0');
    return whole + "." + fraction;
}

namespace {

// Decimals shown per time base: hundredths, tenths, seconds, minutes.
int Decimals(int nBase)
{
    return nBase == 0 ? 2 : (nBase == 1 ? 1 : 0);
}

// The digits 0 to 9 take ten consecutive codes from here, 295 to 304; the range tests and the
// subtraction rely on it.
constexpr LcdCode kFirstDigit = 295;

LcdCode Letter(char ch)
{
    return lcd::CharToLcdCode(ch);
}

} // namespace

// Scales by the difference in decimals, so the digits keep their order and only the dot moves:
// 1.25 from base 0 to base 1 gives 012.5, and to base 2 gives 0125. Equal bases leave the value as
// it is.
std::string FormatTimerValue(float value, int nFromBase, int nToBase)
{
    const int e = Decimals(nFromBase) - Decimals(nToBase);
    const float v = value * std::pow(10.0f, static_cast<float>(e));
    if (nToBase == 0)
        return FormatFixed(v, 2, 2);
    if (nToBase == 1)
        return FormatFixed(v, 3, 1);
    return FormatFixed(v, 4, 0);
}

int CellDigit(LcdCode code)
{
    return code >= kFirstDigit && code <= kFirstDigit + 9 ? code - kFirstDigit : 0;
}

int LcdCodeToDigit(LcdCode code)
{
    if (code >= kFirstDigit && code <= kFirstDigit + 9)
        return code - kFirstDigit;
    if (code >= Letter('A') && code <= Letter('F'))
        return code - Letter('A') + 10;
    return 0;
}

// A and C are also the hexadecimal digits 10 and 12, so the test means something only for the cell
// where a source letter can stand, not for the number to its right.
bool IsParamLetterCell(LcdCode code)
{
    return code == Letter('T') || code == Letter('C') || code == Letter('A');
}

int LcdLetterToType(LcdCode code)
{
    if (code == Letter('T'))
        return ITEM_TIMER;
    if (code == Letter('C'))
        return ITEM_COUNTER;
    if (code == Letter('A'))
        return ITEM_AINPUT;
    return -1;
}

std::string WeekdayName(int nDay)
{
    static const char *const kNames[] = {"SU", "MO", "TU", "WE", "TH", "FR", "SA"};
    return nDay >= 0 && nDay <= 6 ? kNames[nDay] : "";
}

std::string TwoDigits(int nValue)
{
    std::string text = std::to_string(nValue);
    if (text.size() < 2)
        text.insert(text.begin(), '0');
    return text;
}

// A value outside the range enters it at one end: with 1..8, a 0 goes to 1 on plus and to 8 on
// minus.
int StepRing(int nValue, int nLo, int nHi, bool bUp)
{
    if (bUp)
        return nValue >= nHi || nValue < nLo ? nLo : nValue + 1;
    return nValue <= nLo || nValue > nHi ? nHi : nValue - 1;
}

int CParamKind::CellValue(const CFrontPanel &fp, const CItemBase &, int nCell) const
{
    return LcdCodeToDigit(fp.CellCode(nCell));
}

// The kinds cast the item to their block class without checking, so each type must map to the kind
// written for its class.
const CParamKind *ParamKindOf(int nType)
{
    switch (nType) {
    case ITEM_HMI: return &HmiParams();
    case ITEM_PWM: return &PwmParams();
    case ITEM_SHIFT: return &ShiftParams();
    case ITEM_LINK: return &LinkParams();
    case ITEM_TIMER: return &TimerParams();
    case ITEM_COUNTER: return &CounterParams();
    case ITEM_RTC: return &ClockParams();
    case ITEM_ANALOG_COMPARE: return &AnalogParams();
    default: return nullptr;
    }
}

bool ShowParamSource(CFrontPanel &fp, const CItemBase &item, int nPin, int nFirst, int nBlank)
{
    if (fp.ShowsLiveValues())
        return false;
    const std::string source = fp.Diagram().GetPinSourceName(&item, nPin);
    if (source.empty() || source == " ")
        return false;
    // The keys step a reference number as one hexadecimal digit (1..15), so a source numbered 10
    // or more is shown the same way: the two cells always hold the letter and the number.
    std::string shown(1, source[0]);
    int number = 0;
    // The cap at 99 keeps a long run of digits from overflowing and still lies above 15, so such a
    // number shows as #. A source T12 gives 12 and shows as TC.
    for (std::size_t i = 1; i < source.size() && std::isdigit(static_cast<unsigned char>(source[i])); ++i)
        number = std::min(number * 10 + (source[i] - '0'), 99);
    shown += number <= 15 ? "0123456789ABCDEF"[number] : '#';
    fp.WriteCells(nFirst, shown);
    for (int k = 0; k < nBlank; ++k)
        if (nFirst + 2 + k < lcd::kWindowCells)
            fp.m_lcd[static_cast<std::size_t>(nFirst + 2 + k)] = lcd::kBlank;
    return true;
}

// The cell on the left decides the range and is looked at first, because a reference number may
// itself show as a letter. The step starts from m_nParamCellValue, not from the cell, so the two
// must agree beforehand; StepParamCursor reloads the value after a move for this reason.
bool StepValueDigit(CFrontPanel &fp, bool bUp)
{
    const int cell = fp.m_nLcdCursor;
    const LcdCode left = fp.CellCode(cell - 1);
    int &v = fp.m_nParamCellValue;
    if (left == Letter('T') || left == Letter('C'))
        v = StepRing(v, 1, 15, bUp);
    else if (left == Letter('A'))
        v = StepRing(v, 1, 8, bUp);
    else if (fp.CellCode(cell) >= kFirstDigit && fp.CellCode(cell) <= kFirstDigit + 9)
        v = StepRing(v, 0, 9, bUp);
    else
        return false;
    fp.m_lcd[static_cast<std::size_t>(cell)] = lcd::HexCharToLcdCode(static_cast<unsigned char>("0123456789ABCDEF"[v & 15]));
    return true;
}

// bKeepOpen is written only when the result is true, so the caller gives it a value first.
bool ApplyParamReference(CFrontPanel &fp, CItemBase &item, int nPin, bool &bKeepOpen)
{
    const int cell = fp.m_nLcdCursor;
    const LcdCode letter = fp.CellCode(cell - 1);
    if (!IsParamLetterCell(letter))
        return false;
    const int number = LcdCodeToDigit(fp.CellCode(cell));
    const int type = LcdLetterToType(letter);
    // The cell just right of the reference number: with 12 cells in a row, cursor 29 gives 29 / 12
    // * 12 + 6 = 30.
    const int mark = cell / lcd::kColumns * lcd::kColumns + 6;
    if (number < 1 || !fp.Diagram().IsBlockNumberUsed(type, number)) {
        fp.m_lcd[static_cast<std::size_t>(mark)] = Letter('x');
        bKeepOpen = true;
        return true;
    }
    fp.m_lcd[static_cast<std::size_t>(mark)] = lcd::kBlank;
    // Pin 0 stands for no pin: the reference is accepted, but nothing is connected and no edit is
    // noted.
    if (nPin > 0) {
        fp.Diagram().ConnectValueSource(&item, nPin, type, number);
        fp.MarkParamEdited();
    }
    bKeepOpen = false;
    return true;
}

// Call it before the screen is rebuilt: while the pin still has a source, ShowParamSource would
// print that instead of the new constant.
void ParamConstantStored(CFrontPanel &fp, CItemBase &item, int nPin)
{
    if (nPin > 0) {
        // A source chosen on the panel is only a peer until the wires are reconciled: both go.
        fp.Diagram().DisconnectPin(&item, nPin, 0);
        fp.Diagram().ClearInputPinPeer(item.m_strName, nPin);
    }
    fp.MarkParamEdited();
}

} // namespace panel

namespace {

// Relies on the order of the item types: a type numbered between these two joins the list that
// CollectFunctionBlocks steps through.
bool IsParamBlockType(int type)
{
    return type >= ITEM_TIMER && type <= ITEM_ANALOG_COMPARE;
}

// Each type in this range needs an entry in ParamKindOf, because BuildSpecialParamScreen uses the
// result without a null test.
bool IsSpecialBlockType(int type)
{
    return type >= ITEM_HMI && type <= ITEM_LINK;
}

// The number in a block name after its first character; 0 without digits there.
int NameNumber(const CItemBase *pItem)
{
    const std::string &name = pItem->m_strName;
    int n = 0;
    // The cap keeps n * 10 + 9 well within an int, however many digits the name has.
    for (std::size_t i = 1; i < name.size() && std::isdigit(static_cast<unsigned char>(name[i])); ++i)
        n = std::min(n * 10 + (name[i] - '0'), 1000000);
    return n;
}

} // namespace

// Cells outside the window are skipped but still counted, so clipped text keeps its alignment.
// Cells beyond the text keep their old content.
void CFrontPanel::WriteCells(int nCell, const std::string &text)
{
    for (const char ch : text) {
        if (nCell >= 0 && nCell < lcd::kWindowCells)
            m_lcd[static_cast<std::size_t>(nCell)] = lcd::CharToLcdCode(ch);
        ++nCell;
    }
}

// While ApplyParamEdit holds the marks they are only counted, and the project is not reported as
// modified until it has compared the contents.
void CFrontPanel::MarkParamEdited()
{
    if (m_pHeldParamMarks != nullptr) {
        ++*m_pHeldParamMarks;
        return;
    }
    m_bParamEdited = 1;
    if (m_pHost)
        m_pHost->MarkModified();
}

// The list holds plain pointers to items the diagram owns, so it has to be collected again once
// items are removed. The exchange sort is not stable: T2, C2, T1 becomes T1, C2, T2, where a
// stable sort would keep T2 before C2.
int CFrontPanel::CollectFunctionBlocks()
{
    m_paramBlocks.clear();
    for (const auto &item : m_diagram.m_items)
        if (item && IsParamBlockType(item->m_nType))
            m_paramBlocks.push_back(item.get());
    // The controller's exchange order: blocks with equal numbers keep the order it gives.
    for (std::size_t i = m_paramBlocks.size(); i-- > 1;)
        for (std::size_t j = 0; j < i; ++j)
            if (NameNumber(m_paramBlocks[i]) < NameNumber(m_paramBlocks[j]))
                std::swap(m_paramBlocks[i], m_paramBlocks[j]);
    m_nLcdScreen = 2;
    m_nLcdMenuPage = 2;
    m_bParamFromProgram = 0;
    m_nParamBlockPos = 0;
    // An empty list leaves a null item, which gives a blank page on which the keys do nothing.
    m_nPanelItem = m_paramBlocks.empty() ? nullptr : m_paramBlocks.front();
    BuildParamScreen(m_nPanelItem, -1, -1);
    m_nLcdCursor = 0;
    StoreCursorGlyph();
    return 1;
}

// nValue is a value being tried out in the field at nEditCell and is shown in place of the stored
// one; -1 for both shows what the block holds.
void CFrontPanel::BuildParamScreen(CItemBase *pItem, int nEditCell, int nValue)
{
    // The special blocks have a screen of their own; every caller that rebuilds the page of the
    // current block reaches theirs through here.
    if (pItem && IsSpecialBlockType(pItem->m_nType))
        return BuildSpecialParamScreen(pItem, nEditCell, nValue);
    std::fill_n(m_lcd.begin(), lcd::kWindowCells, lcd::kBlank);
    if (!pItem)
        return;
    // Three characters at most, so that the name ends before the colon in cell 3.
    WriteCells(0, pItem->m_strName.substr(0, 3));
    m_lcd[3] = lcd::kColon;
    if (const panel::CParamKind *kind = IsParamBlockType(pItem->m_nType) ? panel::ParamKindOf(pItem->m_nType) : nullptr)
        kind->Build(*this, *pItem, nEditCell, nValue);
}

void CFrontPanel::BuildSpecialParamScreen(CItemBase *pItem, int nEditCell, int nValue)
{
    std::fill_n(m_lcd.begin(), lcd::kWindowCells, lcd::kBlank);
    if (!pItem || !IsSpecialBlockType(pItem->m_nType))
        return;
    panel::ParamKindOf(pItem->m_nType)->Build(*this, *pItem, nEditCell, nValue);
}

// The kind decides what a cell means: a timer's cell 33 shows a unit and yields the time base, not
// a digit.
int CFrontPanel::GetCellValue(CItemBase *pItem, int nCell) const
{
    if (!pItem || nCell < 0 || nCell >= lcd::kWindowCells)
        return 0;
    const panel::CParamKind *kind = panel::ParamKindOf(pItem->m_nType);
    return kind ? kind->CellValue(*this, *pItem, nCell) : 0;
}

// The select key on an open value field: constant, analog input, timer, counter, and round again.
void CFrontPanel::CycleParamSource()
{
    CItemBase *pItem = m_nPanelItem;
    const panel::CParamKind *kind = pItem ? panel::ParamKindOf(pItem->m_nType) : nullptr;
    if (!kind || !kind->CanCycleSource(*pItem, m_nLcdCursor))
        return;
    const int line = m_nLcdCursor / lcd::kColumns;
    // Value fields start at the fifth cell of their row, so the cursor's row is enough to find the
    // field.
    const int f = line * lcd::kColumns + 4;
    auto at = [this](int nCell) -> LcdCode & { return m_lcd[static_cast<std::size_t>(nCell)]; };
    // Puts the cursor on the number and sets the value to the 1 just written, so the next plus or
    // minus steps from there.
    auto reference = [&](char letter) {
        WriteCells(f, std::string(1, letter) + "1");
        at(f + 2) = at(f + 3) = at(f + 4) = lcd::kBlank;
        // The sixth cell holds either a unit, which stays, or the last digit of a six-digit
        // counter value, which has to go.
        const LcdCode unit = at(f + 5);
        if (unit != lcd::CharToLcdCode('V') && unit != lcd::CharToLcdCode('s') && unit != lcd::CharToLcdCode('m'))
            at(f + 5) = lcd::kBlank;
        m_nParamCellValue = 1;
        m_nLcdCursor = f + 1;
    };
    auto constant = [&](const std::string &text) {
        WriteCells(f, text);
        m_nParamCellValue = 0;
        m_nLcdCursor = f;
    };
    const LcdCode first = at(f);
    if (first == lcd::CharToLcdCode('A')) {
        reference('T');
    } else if (first == lcd::CharToLcdCode('T')) {
        reference('C');
    } else if (first == lcd::CharToLcdCode('C')) {
        if (pItem->m_nType == ITEM_TIMER) {
            // The zeros follow the time base, since Apply reads the digits by their position.
            const auto *pTimer = static_cast<const CTimer *>(pItem);
            const int base = line == 3 ? pTimer->m_nTimeBase2 : pTimer->m_nTimeBase1;
            constant(base == 0 ? "00.00" : (base == 1 ? "000.0" : "0000"));
        } else if (pItem->m_nType == ITEM_COUNTER) {
            constant(line == 1 ? "00.00" : "000000");
        } else if (line == 3) {
            constant("00.00");
        } else {
            // The remaining fields have no constant, so C leads straight back to A.
            reference('A');
        }
    } else {
        reference('A');
    }
    StoreCursorGlyph();
}

// The kind may report an edit even when the confirmed value equals the old one. The stored content
// is therefore taken before and after, and the project counts as modified only if the two differ.
void CFrontPanel::ApplyParamEdit()
{
    CItemBase *pItem = m_nPanelItem;
    const panel::CParamKind *kind = pItem ? panel::ParamKindOf(pItem->m_nType) : nullptr;
    const QByteArray stored = projectfile::StoredContent(m_diagram);
    int nMarks = 0;
    bool keepOpen = false;
    {
        // The block ends the hold before MarkParamEdited is called below; inside it that call
        // would only raise nMarks.
        const QScopedValueRollback<int *> hold(m_pHeldParamMarks, &nMarks);
        keepOpen = kind && !kind->Apply(*this, *pItem);
    }
    if (nMarks > 0 && projectfile::StoredContent(m_diagram) != stored)
        MarkParamEdited();
    // State 2 leaves the field open, for example after a reference to a block that does not exist.
    m_nPanelEditState = keepOpen ? 2 : 0;
    StoreCursorGlyph();
}

void CFrontPanel::ShowParamBlock(int nPos)
{
    const int count = static_cast<int>(m_paramBlocks.size());
    if (count == 0)
        return;
    // The second modulo brings negative positions back into range: with 5 blocks, -1 gives (-1 +
    // 5) % 5 = 4.
    m_nParamBlockPos = (nPos % count + count) % count;
    m_nPanelItem = m_paramBlocks[static_cast<std::size_t>(m_nParamBlockPos)];
    BuildParamScreen(m_nPanelItem, -1, -1);
    StoreCursorGlyph();
}

void CFrontPanel::StepParamPage(int up)
{
    // Without a block every key on this page is inert.
    if (!m_nPanelItem)
        return;
    // During simulation or online the values cannot be changed here; only picking a block gets
    // past this point.
    if ((Simulating() || Online()) && !m_bPanelPick)
        return;
    if (m_bPanelPick) {
        if (m_nPanelEditState != 0 || m_nLcdCursor != 0 || m_bParamFromProgram)
            return;
        ShowParamBlock(m_nParamBlockPos + (up ? 1 : -1));
        Repaint();
        return;
    }
    const panel::CParamKind *kind = panel::ParamKindOf(m_nPanelItem->m_nType);
    if (!kind)
        return;
    if (m_nPanelEditState == 0) {
        const std::vector<int> fields = kind->Fields(*m_nPanelItem, m_bParamFromProgram != 0);
        if (fields.empty())
            return;
        // Fields are matched by row, so a cursor on any digit or on the unit counts as being in
        // that row's field. A row without a field leads to the first one.
        const int line = m_nLcdCursor / lcd::kColumns;
        const auto here = std::find_if(fields.begin(), fields.end(), [line](int f) { return f / lcd::kColumns == line; });
        const int count = static_cast<int>(fields.size());
        int next = fields.front();
        if (here != fields.end()) {
            const int k = static_cast<int>(here - fields.begin());
            // Plus walks the list backwards: with 0, 28, 40 it goes from 0 to 40, and minus goes
            // from 40 to 0.
            next = fields[static_cast<std::size_t>(((up ? k - 1 : k + 1) % count + count) % count)];
        }
        // A field that names another block: the cursor goes onto the reference number.
        if (next != 0 && panel::IsParamLetterCell(CellCode(next)))
            ++next;
        // Cell 0 is left out of the shift above because it holds the block's name, whose first
        // letter could pass the letter test.
        MoveLcdCursor(next);
    } else if (m_nPanelEditState == 2) {
        if (!kind->StepValue(*this, *m_nPanelItem, up != 0))
            return;
        StoreCursorGlyph();
    }
    Repaint();
}

bool CFrontPanel::StepParamCursor(int right)
{
    if (!m_nPanelItem)
        return false;
    // At cell 0 the keys change the block. A block opened from programming stays, yet the key
    // still counts as handled.
    if (m_nLcdCursor == 0) {
        if (!m_bParamFromProgram)
            ShowParamBlock(m_nParamBlockPos + (right ? 1 : -1));
        return true;
    }
    const panel::CParamKind *kind = panel::ParamKindOf(m_nPanelItem->m_nType);
    const int next = kind ? kind->CursorTarget(*this, *m_nPanelItem, right != 0) : -1;
    if (next < 0 || next >= lcd::kWindowCells)
        return false;
    MoveLcdCursor(next);
    // Without this the next plus or minus would step from the digit the cursor has just left.
    if (m_nPanelEditState == 2)
        m_nParamCellValue = GetCellValue(m_nPanelItem, next);
    return true;
}
