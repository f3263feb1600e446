// A counter's parameter screen: the preset, or in mode 7 the fixed time and the upper and lower
// limits; each a constant or another block's value; the count while simulating or online.
#include "panel/ParamPage.h"

#include "model/Blocks.h"
#include "model/ItemType.h"
#include "panel/FrontPanel.h"
#include "panel/ParamFormat.h"

#include <cstdio>

namespace panel {
namespace {

// Pads with zeros to the six cells of a field, so 42 gives 000042. The width is a minimum, and a
// longer number is not cut.
std::string SixDigits(int nValue)
{
    char text[32];
    std::snprintf(text, sizeof text, "%06d", nValue);
    return text;
}

// Keeps no data between calls; the digits on the screen are the edited value until Apply turns
// them into numbers. A line without a parameter pin can be neither stepped nor stored.
class CCounterParams final : public CParamKind
{
public:
    static bool Limits(const CCounter &c) { return c.m_nMode == 7; }
    // The parameter pin of a line: fixed time, preset or upper limit, lower limit.
    static int LinePin(const CCounter &c, int nLine)
    {
        if (Limits(c))
            return nLine >= 1 && nLine <= 3 ? nLine + 2 : 0;
        return nLine == 2 ? 4 : 0;
    }

    void Build(CFrontPanel &fp, CItemBase &item, int, int) const override
    {
        auto &c = static_cast<CCounter &>(item);
        fp.WriteCells(4, "C");
        fp.WriteCells(25, "C");
        fp.m_lcd[27] = kEquals;
        if (Limits(c)) {
            fp.WriteCells(13, "T");
            fp.m_lcd[15] = kEquals;
            // The constant takes cells 16 to 20, as in 05.25, with its unit in 21. A source takes
            // the place of both, so the unit is written along with the constant.
            if (!ShowParamSource(fp, c, 3, 16, 4)) {
                fp.WriteCells(16, FormatFixed(c.m_fFixedTime, 2, 2).substr(0, 5));
                fp.WriteCells(21, "s");
            }
            fp.m_lcd[26] = kUpperMark;
            if (!ShowParamSource(fp, c, 4, 28, 4))
                fp.WriteCells(28, SixDigits(c.m_nUpper));
            fp.WriteCells(37, "C");
            fp.m_lcd[38] = kLowerMark;
            fp.m_lcd[39] = kEquals;
            if (!ShowParamSource(fp, c, 5, 40, 4))
                fp.WriteCells(40, SixDigits(c.m_nLower));
            return;
        }
        if (!ShowParamSource(fp, c, 4, 28, 4))
            fp.WriteCells(28, SixDigits(c.m_nPreset));
        if (fp.ShowsLiveValues())
            fp.WriteCells(16, SixDigits(c.ShownCurrent()));
    }

    // Each field starts at its highest digit, and cell 0 is offered unless the screen was opened
    // from the program.
    std::vector<int> Fields(const CItemBase &item, bool bFromProgram) const override
    {
        if (Limits(static_cast<const CCounter &>(item)))
            return bFromProgram ? std::vector<int>{16, 28, 40} : std::vector<int>{0, 16, 28, 40};
        return bFromProgram ? std::vector<int>{28} : std::vector<int>{0, 28};
    }

    int CursorTarget(CFrontPanel &fp, CItemBase &item, bool bRight) const override
    {
        const auto &c = static_cast<const CCounter &>(item);
        const int cell = fp.m_nLcdCursor;
        // A parameter letter before the cursor means that the field names another block, which has
        // no single digits to move through.
        if (IsParamLetterCell(fp.CellCode(cell - 1)))
            return -1;
        auto in = [cell](int lo, int hi) { return cell >= lo && cell <= hi; };
        const bool limits = Limits(c);
        // The six-digit fields are edited digit by digit, down to the units.
        if (!bRight) {
            // The ranges leave out the first digit going left and the last going right, so the
            // result stays inside its field. Cell 18 is the point of the fixed time and is jumped
            // over: left from 19 gives 17, right from 17 gives 19.
            if ((limits && in(17, 20)) || in(29, 33) || (limits && in(41, 45)))
                return cell - 1 == 18 ? 17 : cell - 1;
            return -1;
        }
        if ((limits && in(16, 19)) || in(28, 32) || (limits && in(40, 44)))
            return cell + 1 == 18 ? 19 : cell + 1;
        return -1;
    }

    // The digit is changed on the screen alone; the block keeps its old number until Apply.
    bool StepValue(CFrontPanel &fp, CItemBase &item, bool bUp) const override
    {
        if (LinePin(static_cast<const CCounter &>(item), fp.m_nLcdCursor / lcd::kColumns) == 0)
            return false;
        return StepValueDigit(fp, bUp);
    }

    bool CanCycleSource(const CItemBase &item, int nCell) const override
    {
        return LinePin(static_cast<const CCounter &>(item), nCell / lcd::kColumns) != 0;
    }

    // Handles the line the cursor is on. A reference to another block has priority, and the digits
    // are read as a constant when ApplyParamReference declines; if it sets keepOpen, the result is
    // false.
    bool Apply(CFrontPanel &fp, CItemBase &item) const override
    {
        auto &c = static_cast<CCounter &>(item);
        const int line = fp.m_nLcdCursor / lcd::kColumns;
        const int pin = LinePin(c, line);
        if (pin == 0)
            return true;
        bool keepOpen = false;
        if (ApplyParamReference(fp, item, pin, keepOpen))
            return !keepOpen;
        auto d = [&fp](int nCell) { return CellDigit(fp.CellCode(nCell)); };
        // Builds the number from left to right, each digit moving the earlier ones up one place:
        // 001250 gives 1250.
        auto six = [&](int first) {
            int v = 0;
            for (int k = 0; k < 6; ++k)
                v = v * 10 + d(first + k);
            return v;
        };
        // The fixed time is put together around its point in cell 18, so 05.25 is 5 + 0.2 + 0.05.
        if (Limits(c) && line == 1)
            c.m_fFixedTime = static_cast<float>(10 * d(16) + d(17)) + static_cast<float>(d(19)) / 10 +
                             static_cast<float>(d(20)) / 100;
        else if (Limits(c))
            (line == 2 ? c.m_nUpper : c.m_nLower) = six(line == 2 ? 28 : 40);
        else
            c.m_nPreset = six(28);
        // The number is stored before this call and the rebuild, so the screen shows what the
        // block now holds.
        ParamConstantStored(fp, item, pin);
        fp.BuildParamScreen(&item, -1, -1);
        return true;
    }
};

} // namespace

const CParamKind &CounterParams()
{
    static const CCounterParams kind;
    return kind;
}

} // namespace panel
