// The parameter screens of the HMI, PWM and shift blocks, opened from programming: whether an HMI
// screen is shown, a PWM step's two times (at most 32767), the shift block's outputs.
#include "panel/ParamPage.h"

#include "model/Blocks.h"
#include "model/ItemType.h"
#include "panel/FrontPanel.h"

#include <algorithm>
#include <string>

namespace panel {
namespace {

// Draws, steps and stores the settings of blocks that use the whole screen, headed by a label and
// the last two characters of the block's name. Each kind works on the front panel's cells, cursor
// and m_nParamCellValue: StepValue tries a new value on the screen, and only Apply writes it to
// the block and marks the edit. Choices are shown counting from 1 but stored from 0, so Build adds
// one and Apply takes it off. Apply stores just the field under the cursor, which is why every
// field is confirmed separately.
std::string NameTail(const CItemBase &item)
{
    const std::string &name = item.m_strName;
    return name.size() > 2 ? name.substr(name.size() - 2) : name;
}

class CHmiParams final : public CParamKind
{
public:
    void Build(CFrontPanel &fp, CItemBase &item, int, int nValue) const override
    {
        const auto &h = static_cast<const CHMI &>(item);
        // A stored 0 shows as mode 1 with Display; any other setting shows as mode 2 with No
        // Display.
        const int s = nValue >= 0 ? nValue : h.m_nSetting + 1;
        fp.WriteCells(0, "HMI" + NameTail(item));
        fp.WriteCells(13, "Mode");
        fp.m_lcd[17] = lcd::kColon;
        fp.WriteCells(18, s == 1 ? "1" : "2");
        fp.WriteCells(27, "Display");
        if (s != 1)
            fp.WriteCells(24, "No");
    }
    std::vector<int> Fields(const CItemBase &, bool) const override { return {18}; }
    // The single field is one cell wide, so left and right have nowhere to go.
    int CursorTarget(CFrontPanel &, CItemBase &, bool) const override { return -1; }
    // With two choices plus and minus do the same. The redraw is needed because the word No comes
    // and goes with the digit.
    bool StepValue(CFrontPanel &fp, CItemBase &item, bool) const override
    {
        fp.m_nParamCellValue = fp.m_nParamCellValue == 1 ? 2 : 1;
        fp.BuildSpecialParamScreen(&item, fp.m_nLcdCursor, fp.m_nParamCellValue);
        return true;
    }
    bool Apply(CFrontPanel &fp, CItemBase &item) const override
    {
        // The clamp keeps the setting at 0 or 1 even if the value is off: 2 gives 1, and 0 gives
        // -1 and then 0.
        static_cast<CHMI &>(item).m_nSetting = std::clamp(fp.m_nParamCellValue - 1, 0, 1);
        fp.MarkParamEdited();
        return true;
    }
};

// The highest time a PWM step holds.
constexpr int kPwmLimit = 32767;

// Row 1 chooses one of eight steps at cell 17; cells 29 to 33 and 41 to 45 hold that step's high
// and low time as five digits each.
class CPwmParams final : public CParamKind
{
public:
    static int FieldStart(int nCell)
    {
        if (nCell >= 29 && nCell <= 33)
            return 29;
        return nCell >= 41 && nCell <= 45 ? 41 : -1;
    }

    void Build(CFrontPanel &fp, CItemBase &item, int, int nValue) const override
    {
        const auto &p = static_cast<const CPWM &>(item);
        // The step the times are stored into on confirm is the block's selected step, so the page
        // shows that one (not step 1) whenever no other step is being chosen.
        const int s = nValue >= 0 ? nValue : p.m_nMode + 1;
        const std::string step = std::to_string(s).substr(0, 1);
        // Takes the last five characters after padding: 120 becomes 00000120 and then 00120. A
        // step outside 1..8 shows zeros instead of reading past the array.
        auto five = [s](const std::array<int, 8> &times) {
            const std::string text =
                "00000" + std::to_string(s >= 1 && s <= 8 ? times[static_cast<std::size_t>(s - 1)] : 0);
            return text.substr(text.size() - 5);
        };
        fp.WriteCells(0, "PWM" + NameTail(item));
        fp.WriteCells(13, "SET");
        fp.WriteCells(17, step);
        fp.WriteCells(25, "TP" + step);
        fp.m_lcd[28] = kEquals;
        fp.WriteCells(29, five(p.m_nHigh));
        fp.WriteCells(37, "TT" + step);
        fp.m_lcd[40] = kEquals;
        fp.WriteCells(41, five(p.m_nLow));
    }
    std::vector<int> Fields(const CItemBase &, bool) const override { return {17, 29, 41}; }
    // Left and right stay within the five digits of one time; changing fields is left to plus and
    // minus.
    int CursorTarget(CFrontPanel &fp, CItemBase &, bool bRight) const override
    {
        const int cell = fp.m_nLcdCursor;
        const int first = FieldStart(cell);
        if (first < 0)
            return -1;
        if (bRight)
            return cell < first + 4 ? cell + 1 : -1;
        return cell > first ? cell - 1 : -1;
    }
    bool StepValue(CFrontPanel &fp, CItemBase &item, bool bUp) const override
    {
        const int cell = fp.m_nLcdCursor;
        int &v = fp.m_nParamCellValue;
        if (cell == 17) {
            v = StepRing(v, 1, 8, bUp);
            // Shows the times of the step being tried while m_nMode still holds the old one.
            fp.BuildSpecialParamScreen(&item, 17, v);
            return true;
        }
        const int first = FieldStart(cell);
        if (first < 0)
            return false;
        // The digit is written first because the limit concerns the whole number. In 29999 a first
        // digit raised to 3 would give 39999, so the old code returns and the value stays. Plus
        // therefore stops at the limit instead of wrapping to 0.
        const int stepped = StepRing(v, 0, 9, bUp);
        auto &code = fp.m_lcd[static_cast<std::size_t>(cell)];
        const LcdCode before = code;
        code = static_cast<LcdCode>(295 + stepped);
        if (FieldValue(fp, first) > kPwmLimit) {
            code = before;
            return false;
        }
        v = stepped;
        return true;
    }
    // Cells that are not digits count as 0, and five digits reach at most 99999, which fits an
    // int.
    static int FieldValue(const CFrontPanel &fp, int nFirst)
    {
        int v = 0;
        for (int k = 0; k < 5; ++k)
            v = v * 10 + CellDigit(fp.CellCode(nFirst + k));
        return v;
    }
    bool Apply(CFrontPanel &fp, CItemBase &item) const override
    {
        auto &p = static_cast<CPWM &>(item);
        const int cell = fp.m_nLcdCursor;
        if (cell == 17) {
            // The shown step 1..8 becomes the array index 0..7. Times confirmed afterwards go into
            // this step.
            p.m_nMode = std::clamp(fp.m_nParamCellValue, 1, 8) - 1;
        } else if (cell >= 25 && cell <= 46 && cell != 35 && cell != 36) {
            // The index comes from the block, so it is checked before the arrays are used; a bad
            // one closes the field and stores nothing.
            if (p.m_nMode < 0 || p.m_nMode > 7)
                return true;
            auto &times = cell <= 34 ? p.m_nHigh : p.m_nLow;
            // Only the time in the cursor's row is stored, from all five of its digits, whichever
            // one the cursor is on.
            times[static_cast<std::size_t>(p.m_nMode)] =
                std::min(FieldValue(fp, cell <= 34 ? 29 : 41), kPwmLimit);
        } else {
            return true;
        }
        fp.MarkParamEdited();
        return true;
    }
};

class CShiftParams final : public CParamKind
{
public:
    void Build(CFrontPanel &fp, CItemBase &item, int nEditCell, int nValue) const override
    {
        const auto &sh = static_cast<const CShift &>(item);
        fp.WriteCells(0, "Shift" + NameTail(item));
        fp.WriteCells(13, "Type");
        fp.m_lcd[17] = lcd::kColon;
        fp.WriteCells(26, "Num");
        fp.m_lcd[29] = lcd::kColon;
        // Only the field named by nEditCell takes the tried value; the other keeps showing the
        // stored one. Both count from 1, so 0 and -1 mean that nothing is being tried.
        const int kind = nEditCell == 18 && nValue > 0 ? nValue : sh.m_nOutputKind + 1;
        const int count = nEditCell == 30 && nValue > 0 ? nValue : sh.m_nOutputCount;
        fp.WriteCells(18, kind == 1 ? "Q" : "Y");
        fp.WriteCells(30, std::to_string(count).substr(0, 1));
    }
    // The base version would read Q and Y as 0. Here they give 1 and 2, the values StepValue and
    // Apply work with.
    int CellValue(const CFrontPanel &fp, const CItemBase &, int nCell) const override
    {
        if (nCell == 18) {
            const LcdCode code = fp.CellCode(18);
            return code == lcd::CharToLcdCode('Q') ? 1 : (code == lcd::CharToLcdCode('Y') ? 2 : 0);
        }
        return nCell == 30 ? CellDigit(fp.CellCode(30)) : 0;
    }
    std::vector<int> Fields(const CItemBase &, bool) const override { return {18, 30}; }
    int CursorTarget(CFrontPanel &, CItemBase &, bool) const override { return -1; }
    bool StepValue(CFrontPanel &fp, CItemBase &item, bool bUp) const override
    {
        int &v = fp.m_nParamCellValue;
        // The kind has two choices, so the direction does not matter.
        if (fp.m_nLcdCursor == 18) {
            v = v == 1 ? 2 : 1;
            fp.BuildSpecialParamScreen(&item, 18, v);
            return true;
        }
        if (fp.m_nLcdCursor != 30)
            return false;
        v = StepRing(v, 1, 8, bUp);
        // 295 is the code of the digit 0, so a count of 3 is written as 298.
        fp.m_lcd[30] = static_cast<LcdCode>(295 + v);
        return true;
    }
    bool Apply(CFrontPanel &fp, CItemBase &item) const override
    {
        auto &sh = static_cast<CShift &>(item);
        // Q is stored as 0 and Y as 1, while the count is stored as shown.
        if (fp.m_nLcdCursor == 18)
            sh.m_nOutputKind = std::clamp(fp.m_nParamCellValue, 1, 2) - 1;
        else if (fp.m_nLcdCursor == 30)
            sh.m_nOutputCount = std::clamp(fp.m_nParamCellValue, 1, 8);
        else
            return true;
        fp.MarkParamEdited();
        return true;
    }
};

} // namespace

// The kinds have no state, so one constant object made on first use serves all blocks; callers
// must not delete it.
const CParamKind &HmiParams()
{
    static const CHmiParams kind;
    return kind;
}

const CParamKind &PwmParams()
{
    static const CPwmParams kind;
    return kind;
}

const CParamKind &ShiftParams()
{
    static const CShiftParams kind;
    return kind;
}

} // namespace panel
