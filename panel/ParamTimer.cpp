// A timer's parameter screen: preset 1 (and preset 2 in mode 6) with its time base, edited digit by
// digit or made another block's value, and the current value while simulating or online.
#include "panel/ParamPage.h"

#include "model/Blocks.h"
#include "model/ItemType.h"
#include "panel/FrontPanel.h"
#include "panel/ParamFormat.h"

#include <algorithm>

namespace panel {
namespace {

// Lays a timer out on fixed cells and reads it back from them: preset 1 at 28 to 32 with its unit
// at 33, preset 2 at 40 to 44 with its unit at 45, and the running value at 16. PresetPin ties a
// row to the input pin that can supply it, and FieldStart ties a cursor cell to its field; the
// other methods build on these two. StepValue changes only the cells, and Apply turns them into a
// number or a wire. Where the digits and the dot stand depends on the time base.
bool IsGap(LcdCode code)
{
    return code == kDot || code == lcd::kBlank;
}

class CTimerParams final : public CParamKind
{
public:
    // Modes 0, 4 and 6 take preset 1 from pin 2, the others from pin 3. In mode 6 pin 3 supplies
    // preset 2. 0 means the row has no preset.
    static int PresetPin(const CTimer &t, int nLine)
    {
        if (nLine == 2)
            return t.m_nMode == 0 || t.m_nMode == 4 || t.m_nMode == 6 ? 2 : 3;
        return nLine == 3 && t.m_nMode == 6 ? 3 : 0;
    }
    // First cell of the preset field of the cursor's line, -1 off the fields.
    static int FieldStart(const CTimer &t, int nCell)
    {
        if (nCell >= 24 && nCell < 36)
            return 28;
        return nCell >= 36 && nCell < 48 && t.m_nMode == 6 ? 40 : -1;
    }

    void Build(CFrontPanel &fp, CItemBase &item, int nEditCell, int nValue) const override
    {
        auto &t = static_cast<CTimer &>(item);
        auto unit = [&](int nCell, int nBase) { fp.WriteCells(nCell, nBase == 3 ? "min" : "s"); };
        // A time base being tried is used for display only; the stored preset is converted for it
        // and not changed.
        const int base1 = nEditCell == 33 && nValue >= 0 ? nValue : t.m_nTimeBase1;
        const int base2 = nEditCell == 45 && nValue >= 0 ? nValue : t.m_nTimeBase2;
        const bool twoTimes = t.m_nMode == 6;
        fp.WriteCells(4, "T");
        fp.WriteCells(25, "T");
        if (twoTimes)
            fp.WriteCells(26, "1");
        fp.m_lcd[27] = kEquals;
        // The cut to five characters keeps a large value out of the unit at cell 33. A preset
        // without decimals takes four, which leaves cell 32 blank.
        if (!ShowParamSource(fp, t, PresetPin(t, 2), 28, 3))
            fp.WriteCells(28, FormatTimerValue(t.m_fPreset1, t.m_nTimeBase1, base1).substr(0, 5));
        unit(33, base1);
        if (twoTimes) {
            fp.WriteCells(37, "T2");
            fp.m_lcd[39] = kEquals;
            if (!ShowParamSource(fp, t, 3, 40, 3))
                fp.WriteCells(40, FormatTimerValue(t.m_fPreset2, t.m_nTimeBase2, base2).substr(0, 5));
            unit(45, base2);
        }
        if (fp.ShowsLiveValues()) {
            // In mode 6 the running value belongs to the second time while the state is 0, and it
            // is shown in that time's base.
            const bool second = twoTimes && t.m_nState == 0;
            const int base = second ? t.m_nTimeBase2 : t.m_nTimeBase1;
            fp.WriteCells(16,
                          FormatTimerValue(second ? t.ShownCurrent2() : t.ShownCurrent1(), base, base).substr(0, 5));
            unit(21, base);
        }
    }

    // The unit cells show letters, so their value comes from the block's stored time base.
    int CellValue(const CFrontPanel &fp, const CItemBase &item, int nCell) const override
    {
        const auto &t = static_cast<const CTimer &>(item);
        if (nCell == 33)
            return t.m_nTimeBase1;
        if (nCell == 45)
            return t.m_nTimeBase2;
        return LcdCodeToDigit(fp.CellCode(nCell));
    }

    std::vector<int> Fields(const CItemBase &item, bool bFromProgram) const override
    {
        const bool twoTimes = static_cast<const CTimer &>(item).m_nMode == 6;
        // Cell 0, where the keys change the block, is left out when the page was opened from
        // programming.
        if (bFromProgram)
            return twoTimes ? std::vector<int>{28, 40} : std::vector<int>{28};
        return twoTimes ? std::vector<int>{0, 28, 40} : std::vector<int>{0, 28};
    }

    int CursorTarget(CFrontPanel &fp, CItemBase &item, bool bRight) const override
    {
        const auto &t = static_cast<const CTimer &>(item);
        const int cell = fp.m_nLcdCursor;
        const int first = FieldStart(t, cell);
        if (first < 0)
            return -1;
        const bool editing = fp.m_nPanelEditState != 0;
        const bool reference = IsParamLetterCell(fp.CellCode(first));
        const bool afterLetter = IsParamLetterCell(fp.CellCode(cell - 1));
        int next = cell;
        if (!bRight) {
            // On a reference the cursor knows two places, the number and the unit, so left goes
            // from 33 to 29 and stops there.
            if (!editing && reference)
                return cell == first + 5 ? first + 1 : -1;
            if (editing && (afterLetter || cell == first + 5))
                return -1;
            if (cell <= first)
                return -1;
            --next;
            // Steps over the dot: in 00.00 left goes from 31 past 30 to 29.
            if (IsGap(fp.CellCode(next)) && next > first)
                --next;
            return next;
        }
        if (!editing) {
            // Jumps from the reference number to the unit, from 29 to 33, over the blanked cells.
            if (afterLetter)
                return cell + 4;
            if (cell > first + 4)
                return -1;
            ++next;
            if (IsGap(fp.CellCode(next)) && next < first + 5)
                ++next;
            return next;
        }
        const int base = first == 28 ? t.m_nTimeBase1 : t.m_nTimeBase2;
        // While a digit is being changed the unit is out of reach. Bases 2 and 3 have four digits,
        // ending at first + 3; the others have a dot and end at first + 4.
        const int end = first + (base >= 2 ? 3 : 4);
        if (afterLetter || cell >= end)
            return -1;
        ++next;
        if (IsGap(fp.CellCode(next)) && next < end)
            ++next;
        return next;
    }

    bool StepValue(CFrontPanel &fp, CItemBase &item, bool bUp) const override
    {
        auto &t = static_cast<CTimer &>(item);
        const int cell = fp.m_nLcdCursor;
        if (cell == 33 || (cell == 45 && t.m_nMode == 6)) {
            fp.m_nParamCellValue = StepRing(fp.m_nParamCellValue, 0, 3, bUp);
            // Redraws the preset for the tried base: 01.25 turns into 012.5 when the base goes
            // from 0 to 1.
            fp.BuildParamScreen(&item, cell, fp.m_nParamCellValue);
            return true;
        }
        const int first = FieldStart(t, cell);
        if (first < 0 || cell > first + 4)
            return false;
        return StepValueDigit(fp, bUp);
    }

    bool CanCycleSource(const CItemBase &item, int nCell) const override
    {
        // Columns up to 8 are the value cells; the unit in column 9 has no source to choose.
        return FieldStart(static_cast<const CTimer &>(item), nCell) >= 0 && nCell % lcd::kColumns <= 8;
    }

    bool Apply(CFrontPanel &fp, CItemBase &item) const override
    {
        auto &t = static_cast<CTimer &>(item);
        const int cell = fp.m_nLcdCursor;
        const int first = FieldStart(t, cell);
        if (first < 0)
            return true;
        const int pin = PresetPin(t, first / lcd::kColumns);
        bool keepOpen = false;
        // References come first, because their cells hold a letter and a number that must not be
        // read as a preset.
        if (ApplyParamReference(fp, item, pin, keepOpen))
            return !keepOpen;
        // The base is stored before the digits are read, since the screen already shows them in
        // the new base and the switch below needs the same one.
        int &base = first == 28 ? t.m_nTimeBase1 : t.m_nTimeBase2;
        if (cell == first + 5)
            base = std::clamp(fp.m_nParamCellValue, 0, 3);
        if (IsParamLetterCell(fp.CellCode(first))) {
            // Only the time base changed on a preset that another block supplies: its wire stays.
            fp.MarkParamEdited();
            fp.BuildParamScreen(&item, -1, -1);
            return true;
        }
        // The offsets left out are the dots: 01.25 in base 0 gives 10 * 0 + 1 + 2 / 10 + 5 / 100 =
        // 1.25, skipping offset 2, and base 1 skips offset 3.
        auto d = [&fp, first](int k) { return static_cast<float>(CellDigit(fp.CellCode(first + k))); };
        float preset = 0.0f;
        switch (base) {
        case 0:
            preset = 10 * d(0) + d(1) + d(3) / 10 + d(4) / 100;
            break;
        case 1:
            preset = 100 * d(0) + 10 * d(1) + d(2) + d(4) / 10;
            break;
        default:
            preset = 1000 * d(0) + 100 * d(1) + 10 * d(2) + d(3);
            break;
        }
        (first == 28 ? t.m_fPreset1 : t.m_fPreset2) = preset;
        ParamConstantStored(fp, item, pin);
        // Redrawn last, once the preset is stored and its wire is gone, so that the constant is
        // shown.
        fp.BuildParamScreen(&item, -1, -1);
        return true;
    }
};

} // namespace

const CParamKind &TimerParams()
{
    static const CTimerParams kind;
    return kind;
}

} // namespace panel
