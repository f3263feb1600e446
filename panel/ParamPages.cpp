// The parameter page (menu page 2): the timers, counters, clocks and analog comparators of the
// diagram in the order of their numbers, stepped with the keys at cell 0, and the timer's presets
// and time bases edited from the keys and applied into the block.
#include "panel/FrontPanel.h"

#include "model/Blocks.h"
#include "model/Diagram.h"
#include "model/Item.h"
#include "panel/ParamFormat.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>

namespace panel {

std::string FormatFixed(float value, int nIntWidth, int nDecimals)
{
    // The added thousandth keeps values such as 0.29, stored as 0.28999..., from losing a digit:
    // the fraction is cut, not rounded.
    char text[64];
    std::snprintf(text, sizeof text, "%f", static_cast<double>(value) + 0.001);
    std::string t(text);
    const std::size_t dot = t.find('.');
    std::string whole = t.substr(0, dot);
    std::string fraction = dot == std::string::npos ? std::string() : t.substr(dot + 1);
    while (static_cast<int>(whole.size()) < nIntWidth)
        whole.insert(whole.begin(), '0');
    if (nDecimals <= 0)
        return whole;
    fraction.resize(static_cast<std::size_t>(nDecimals), '0');
    return whole + "." + fraction;
}

namespace {

// Decimals shown per time base: hundredths, tenths, seconds, minutes.
int Decimals(int nBase)
{
    return nBase == 0 ? 2 : (nBase == 1 ? 1 : 0);
}

} // namespace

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

} // namespace panel

namespace {

constexpr LcdCode kDot = 293;
constexpr LcdCode kEquals = 308;

bool IsParamBlockType(int type)
{
    return type >= ITEM_TIMER && type <= ITEM_ANALOG_COMPARE;
}

// The number in a block name after its first character; 0 without digits there.
int NameNumber(const CItemBase *pItem)
{
    const std::string &name = pItem->m_strName;
    int n = 0;
    for (std::size_t i = 1; i < name.size() && std::isdigit(static_cast<unsigned char>(name[i])); ++i)
        n = std::min(n * 10 + (name[i] - '0'), 1000000);
    return n;
}

int CellDigit(LcdCode code)
{
    return code >= 295 && code <= 304 ? code - 295 : 0;
}

// A preset field of a timer: its first cell, the time base member and the preset member.
struct TimerField
{
    int nFirst;
    int CTimer::*pBase;
    float CTimer::*pPreset;
};

const TimerField *TimerFieldAt(int nCell)
{
    static const TimerField kFields[] = {{28, &CTimer::m_nTimeBase1, &CTimer::m_fPreset1},
                                         {40, &CTimer::m_nTimeBase2, &CTimer::m_fPreset2}};
    for (const auto &f : kFields)
        if (nCell >= f.nFirst && nCell <= f.nFirst + 5)
            return &f;
    return nullptr;
}

} // namespace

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
    m_nPanelItem = m_paramBlocks.empty() ? nullptr : m_paramBlocks.front();
    BuildParamScreen(m_nPanelItem, -1, -1);
    m_nLcdCursor = 0;
    StoreCursorGlyph();
    return 1;
}

void CFrontPanel::BuildParamScreen(CItemBase *pItem, int nEditCell, int nValue)
{
    std::fill_n(m_lcd.begin(), lcd::kWindowCells, lcd::kBlank);
    if (!pItem)
        return;
    auto write = [this](int nCell, const std::string &text) {
        for (const char ch : text)
            if (nCell < lcd::kWindowCells)
                m_lcd[static_cast<std::size_t>(nCell++)] = lcd::CharToLcdCode(ch);
    };
    write(0, pItem->m_strName.substr(0, 3));
    m_lcd[3] = lcd::kColon;
    auto *pTimer = pItem->m_nType == ITEM_TIMER ? static_cast<CTimer *>(pItem) : nullptr;
    if (!pTimer)
        return; // the counter, clock and comparator screens plug in here
    auto unit = [&](int nCell, int nBase) { write(nCell, nBase == 3 ? "min" : "s"); };
    const int base1 = nEditCell == 33 && nValue >= 0 ? nValue : pTimer->m_nTimeBase1;
    const int base2 = nEditCell == 45 && nValue >= 0 ? nValue : pTimer->m_nTimeBase2;
    const bool twoTimes = pTimer->m_nMode == 6;
    write(4, "T");
    write(25, "T");
    if (twoTimes)
        write(26, "1");
    m_lcd[27] = kEquals;
    write(28, panel::FormatTimerValue(pTimer->m_fPreset1, pTimer->m_nTimeBase1, base1).substr(0, 5));
    unit(33, base1);
    if (twoTimes) {
        write(37, "T2");
        m_lcd[39] = kEquals;
        write(40, panel::FormatTimerValue(pTimer->m_fPreset2, pTimer->m_nTimeBase2, base2).substr(0, 5));
        unit(45, base2);
    }
    if (Simulating() || Online()) {
        const bool second = twoTimes && pTimer->m_nState == 0;
        const int base = second ? pTimer->m_nTimeBase2 : pTimer->m_nTimeBase1;
        write(16, panel::FormatTimerValue(second ? pTimer->m_fCurrent2 : pTimer->m_fCurrent1, base, base).substr(0, 5));
        unit(21, base);
    }
}

int CFrontPanel::GetCellValue(CItemBase *pItem, int nCell) const
{
    if (!pItem || nCell < 0 || nCell >= lcd::kWindowCells)
        return 0;
    if (pItem->m_nType == ITEM_TIMER) {
        const auto *pTimer = static_cast<const CTimer *>(pItem);
        if (nCell == 33)
            return pTimer->m_nTimeBase1;
        if (nCell == 45)
            return pTimer->m_nTimeBase2;
    }
    return CellDigit(CellCode(nCell));
}

// Wired presets (a constant, or another block's value) belong to the preset references, which
// plug in here; a constant stays a constant.
void CFrontPanel::CycleParamSource() {}

void CFrontPanel::ApplyParamEdit()
{
    auto *pTimer = m_nPanelItem && m_nPanelItem->m_nType == ITEM_TIMER ? static_cast<CTimer *>(m_nPanelItem) : nullptr;
    if (const TimerField *f = pTimer ? TimerFieldAt(m_nLcdCursor) : nullptr) {
        if (m_nLcdCursor == f->nFirst + 5)
            pTimer->*(f->pBase) = std::clamp(m_nParamCellValue, 0, 3);
        auto d = [this, f](int k) { return static_cast<float>(CellDigit(CellCode(f->nFirst + k))); };
        float preset = 0.0f;
        switch (pTimer->*(f->pBase)) {
        case 0: preset = 10 * d(0) + d(1) + d(3) / 10 + d(4) / 100; break;
        case 1: preset = 100 * d(0) + 10 * d(1) + d(2) + d(4) / 10; break;
        default: preset = 1000 * d(0) + 100 * d(1) + 10 * d(2) + d(3); break;
        }
        pTimer->*(f->pPreset) = preset;
        // The project changed: it must be saved, and leaving panel mode makes it one undo step.
        m_bPanelEdited = 1;
        if (m_pHost)
            m_pHost->MarkModified();
        BuildParamScreen(pTimer, -1, -1);
    }
    m_nPanelEditState = 0;
    StoreCursorGlyph();
}

void CFrontPanel::ShowParamBlock(int nPos)
{
    const int count = static_cast<int>(m_paramBlocks.size());
    if (count == 0)
        return;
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
    if ((Simulating() || Online()) && !m_bPanelPick)
        return;
    if (m_bPanelPick) {
        if (m_nPanelEditState != 0 || m_nLcdCursor != 0)
            return;
        ShowParamBlock(m_nParamBlockPos + (up ? 1 : -1));
        Repaint();
        return;
    }
    auto *pTimer = m_nPanelItem->m_nType == ITEM_TIMER ? static_cast<CTimer *>(m_nPanelItem) : nullptr;
    if (!pTimer)
        return; // the other blocks' fields plug in here
    const int cell = m_nLcdCursor;
    if (m_nPanelEditState == 0) {
        int next = cell;
        if (pTimer->m_nMode == 6) {
            if (m_bParamFromProgram)
                next = cell < 36 ? 40 : 28;
            else if (up)
                next = cell == 0 ? 40 : (cell >= 24 && cell <= 35 ? 0 : 28);
            else
                next = cell == 0 ? 28 : (cell >= 36 ? 0 : 40);
        } else if (!m_bParamFromProgram) {
            next = cell == 0 ? 28 : 0;
        }
        SetCursorCell(m_nCursorGlyph);
        m_nLcdCursor = next;
        StoreCursorGlyph();
    } else if (m_nPanelEditState == 2) {
        if (cell == 33 || cell == 45) {
            m_nParamCellValue = up ? (m_nParamCellValue >= 3 ? 0 : m_nParamCellValue + 1)
                                   : (m_nParamCellValue <= 0 ? 3 : m_nParamCellValue - 1);
            BuildParamScreen(pTimer, cell, m_nParamCellValue);
        } else if (TimerFieldAt(cell) && CellCode(cell) != kDot && CellCode(cell) != lcd::kBlank) {
            m_nParamCellValue = up ? (m_nParamCellValue >= 9 ? 0 : m_nParamCellValue + 1)
                                   : (m_nParamCellValue <= 0 ? 9 : m_nParamCellValue - 1);
            m_lcd[static_cast<std::size_t>(cell)] = static_cast<LcdCode>(295 + m_nParamCellValue);
        }
        StoreCursorGlyph();
    }
    Repaint();
}

bool CFrontPanel::StepParamCursor(int right)
{
    if (!m_nPanelItem)
        return false;
    if (m_nLcdCursor == 0) {
        ShowParamBlock(m_nParamBlockPos + (right ? 1 : -1));
        return true;
    }
    auto *pTimer = m_nPanelItem->m_nType == ITEM_TIMER ? static_cast<CTimer *>(m_nPanelItem) : nullptr;
    const TimerField *f = pTimer ? TimerFieldAt(m_nLcdCursor) : nullptr;
    if (!f)
        return true; // the other blocks' cursor rules plug in here
    const int first = f->nFirst;
    const int base = pTimer->*(f->pBase);
    const int end = first + (base >= 2 ? 3 : 4); // the last digit cell of the field
    const bool editing = m_nPanelEditState != 0;
    int cell = m_nLcdCursor;
    if (right) {
        const int last = editing ? end : first + 5; // idle, the cursor reaches the time base
        if (cell >= last)
            return !editing;
        ++cell;
        if ((CellCode(cell) == kDot || CellCode(cell) == lcd::kBlank) && cell < last)
            ++cell;
    } else {
        if (editing && cell == first + 5)
            return false;
        if (cell <= first)
            return true;
        --cell;
        if ((CellCode(cell) == kDot || CellCode(cell) == lcd::kBlank) && cell > first)
            --cell;
    }
    SetCursorCell(m_nCursorGlyph);
    m_nLcdCursor = cell;
    StoreCursorGlyph();
    if (editing)
        m_nParamCellValue = GetCellValue(m_nPanelItem, cell);
    return true;
}
