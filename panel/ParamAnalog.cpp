// An analog comparator's parameter screen: the compared inputs Ax and Ay (which analog input,
// timer or counter supplies them) and the reference, a constant or another block's value.
#include "panel/ParamPage.h"

#include "model/Blocks.h"
#include "model/ItemType.h"
#include "panel/FrontPanel.h"
#include "panel/ParamFormat.h"

namespace panel {
namespace {

// Holds no state of its own: stored values live in the block and edited ones in the LCD cells,
// from which Apply reads them back. Build, StepValue and Apply must therefore agree on the cell
// positions, with the reference in cells 40 to 44 and its point in 42.
class CAnalogParams final : public CParamKind
{
public:
    static bool TwoInputs(const CAnalogCompare &g) { return g.m_nMode >= 0 && g.m_nMode <= 2; }
    static int LinePin(const CAnalogCompare &g, int nLine)
    {
        switch (nLine) {
        case 1:
            return 2;
        case 2:
            return TwoInputs(g) ? 3 : 0;
        case 3:
            return TwoInputs(g) ? 4 : 3;
        default:
            return 0;
        }
    }

    void Build(CFrontPanel &fp, CItemBase &item, int, int) const override
    {
        auto &g = static_cast<CAnalogCompare &>(item);
        const bool live = fp.ShowsLiveValues();
        fp.WriteCells(4, "G");
        fp.WriteCells(13, "Ax");
        fp.m_lcd[15] = kEquals;
        fp.WriteCells(21, "V");
        ShowParamSource(fp, g, 2, 16, 3);
        if (TwoInputs(g)) {
            fp.WriteCells(25, "Ay");
            fp.m_lcd[27] = kEquals;
            fp.WriteCells(33, "V");
            ShowParamSource(fp, g, 3, 28, 3);
        }
        fp.WriteCells(37, "G");
        fp.m_lcd[39] = kEquals;
        fp.WriteCells(45, "V");
        // The constant is written when the pin shows no source; 2.5 becomes 02.50 and fills cells
        // 40 to 44.
        if (!ShowParamSource(fp, g, LinePin(g, 3), 40, 3))
            fp.WriteCells(40, FormatFixed(g.m_fRef, 2, 2).substr(0, 5));
        // Live values go in last because they overwrite the source names just written at 16 and
        // 28.
        if (live) {
            fp.WriteCells(16, FormatFixed(g.ShownValue1(), 2, 2).substr(0, 5));
            if (TwoInputs(g))
                fp.WriteCells(28, FormatFixed(g.ShownValue2(), 2, 2).substr(0, 5));
        }
    }

    // The cells where the cursor can start a field; cell 0 is left out when the screen was opened
    // from the program.
    std::vector<int> Fields(const CItemBase &item, bool bFromProgram) const override
    {
        const bool two = TwoInputs(static_cast<const CAnalogCompare &>(item));
        std::vector<int> fields = two ? std::vector<int>{0, 16, 28, 40} : std::vector<int>{0, 16, 40};
        if (bFromProgram)
            fields.erase(fields.begin());
        return fields;
    }

    // Moves between the digits of the reference and jumps over the point: right from 41 gives 43,
    // left from 43 gives 41. The result is -1 at the ends, outside the reference, and where the
    // cell before the cursor holds a parameter letter, since there are no digits to walk through
    // then.
    int CursorTarget(CFrontPanel &fp, CItemBase &, bool bRight) const override
    {
        const int cell = fp.m_nLcdCursor;
        if (IsParamLetterCell(fp.CellCode(cell - 1)) || cell < 40 || cell > 44)
            return -1;
        if (!bRight)
            return cell > 40 ? (cell - 1 == 42 ? 41 : cell - 1) : -1;
        return cell < 44 ? (cell + 1 == 42 ? 43 : cell + 1) : -1;
    }

    bool StepValue(CFrontPanel &fp, CItemBase &item, bool bUp) const override
    {
        if (LinePin(static_cast<const CAnalogCompare &>(item), fp.m_nLcdCursor / lcd::kColumns) == 0)
            return false;
        return StepValueDigit(fp, bUp);
    }

    bool CanCycleSource(const CItemBase &item, int nCell) const override
    {
        return LinePin(static_cast<const CAnalogCompare &>(item), nCell / lcd::kColumns) != 0;
    }

    // A reference to another block is tried first, and the digits are read when that does not
    // apply. The result is false when the reference handling asks for the screen to stay open.
    bool Apply(CFrontPanel &fp, CItemBase &item) const override
    {
        auto &g = static_cast<CAnalogCompare &>(item);
        const int cell = fp.m_nLcdCursor;
        const int pin = LinePin(g, cell / lcd::kColumns);
        if (pin == 0)
            return true;
        bool keepOpen = false;
        if (ApplyParamReference(fp, item, pin, keepOpen))
            return !keepOpen;
        if (cell < 40 || cell > 44)
            return true;
        auto d = [&fp](int c) { return static_cast<float>(CellDigit(fp.CellCode(c))); };
        // The digits are floats so that the divisions keep their fractions: 12.34 is 10 + 2 + 0.3
        // + 0.04. Cell 42 is the point and is left out.
        g.m_fRef = 10 * d(40) + d(41) + d(43) / 10 + d(44) / 100;
        ParamConstantStored(fp, item, pin);
        // Rebuilding without an edited cell shows the value as the block now holds it.
        fp.BuildParamScreen(&item, -1, -1);
        return true;
    }
};

} // namespace

const CParamKind &AnalogParams()
{
    static const CAnalogParams kind;
    return kind;
}

} // namespace panel
