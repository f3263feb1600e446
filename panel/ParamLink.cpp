// A link block's parameter screen: send or receive, how many points of which kind from which
// number, and the address in the link table (which follows the ID number when sending).
#include "panel/ParamPage.h"

#include "model/Blocks.h"
#include "model/ItemType.h"
#include "panel/FrontPanel.h"

#include <algorithm>
#include <string>

namespace panel {
namespace {

constexpr char kKindLetters[] = "IXQYMN";
constexpr int kKinds = 6;
constexpr int kMaxPoints = 8;
// The start address of the highest station: stations 0 to 7 begin at 1, 9 and so on up to 7 * 8 +
// 1 = 57.
constexpr int kLastAddress = 57;

// Takes the kind counted from 1, one more than the block stores, so 3 gives Q. Outside 1 to 6 it
// gives a blank.
std::string KindLetter(int nKind)
{
    return nKind >= 1 && nKind <= kKinds ? std::string(1, kKindLetters[nKind - 1]) : " ";
}

std::string Two(int nValue)
{
    return TwoDigits(nValue).substr(0, 2);
}

// An edit lives in the panel's working value, Build previews it and Apply stores it. On the screen
// mode and kind count from 1, in the block from 0, so the code converts at each crossing.
class CLinkParams final : public CParamKind
{
public:
    // Without a host the limits of the biggest model apply.
    static int Limit(const CFrontPanel &fp, int nKind)
    {
        CPanelHost *host = fp.Host();
        return host ? host->OperandLimit(nKind) : CPanelHost::OperandLimitOf(BiggestModel(), nKind);
    }
    // The point kind 0..5 the screen shows in its kind cell; the block's own when the cell shows
    // none.
    static int ShownKind(const CFrontPanel &fp, const CLink &link)
    {
        for (int k = 0; k < kKinds; ++k)
            if (fp.CellCode(26) == lcd::CharToLcdCode(kKindLetters[k]))
                return k;
        return link.m_nParam1;
    }

    // Shows the block's values, except that the cell nEditCell shows nValue while it is being
    // edited. Passing -1 for both shows the stored state.
    void Build(CFrontPanel &fp, CItemBase &item, int nEditCell, int nValue) const override
    {
        auto &link = static_cast<CLink &>(item);
        // Editable values start at 1, so zero or less counts as no edit and the stored value is
        // used.
        auto edited = [&](int nCell, int nOwn) { return nEditCell == nCell && nValue > 0 ? nValue : nOwn; };
        const int m = edited(17, link.m_nAddressMode + 1);
        const int n = edited(23, link.m_nParam3);
        const int k = edited(26, link.m_nParam1 + 1);
        // Another kind starts again at its first point.
        const int a = nEditCell == 26 && k != link.m_nParam1 + 1 ? 1 : edited(28, link.m_nParam2);
        int address = link.m_nAddress;
        if (m == 1) {
            // Sending, the address follows the ID number; a mode only previewed changes nothing.
            const int station = fp.Host() ? fp.Host()->Settings().nStationNo : 0;
            // The double remainder keeps the station within 0 to 7 for negative numbers too: -3
            // gives 5.
            const int nStation = ((station % 8) + 8) % 8;
            address = nStation * 8 + 1;
            // Drawing the screen writes to the block here, so a changed ID number reaches a
            // sending block when its screen is next built.
            if (link.m_nAddressMode == 0) {
                link.m_nStation = nStation;
                link.m_nAddress = address;
            }
        }
        const int w = edited(32, address);
        const LcdCode direction = m == 1 ? kReceiveMark : kSendMark;
        fp.WriteCells(0, "I");
        fp.m_lcd[1] = kSlash;
        fp.WriteCells(2, "O");
        const std::string &name = item.m_strName;
        // Two characters of the name are kept from its end, so B012 is shown as Link12.
        fp.WriteCells(4, "Link" + (name.size() > 2 ? name.substr(name.size() - 2) : name));
        fp.WriteCells(12, "Mode");
        fp.m_lcd[16] = lcd::kColon;
        fp.WriteCells(17, m == 1 ? "1" : "2");
        fp.WriteCells(19, "Num");
        fp.m_lcd[22] = lcd::kColon;
        fp.WriteCells(23, std::to_string(n).substr(0, 1));
        fp.WriteCells(26, KindLetter(k) + Two(a));
        fp.m_lcd[29] = direction;
        fp.WriteCells(30, "W" + Two(w));
        // The last point of the range, counting the first one: 4 points from 3 end at 3 + 4 - 1 =
        // 6. The addresses on this line are worked out the same way.
        fp.WriteCells(38, KindLetter(k) + Two(a + n - 1));
        fp.m_lcd[41] = direction;
        fp.WriteCells(42, "W" + Two(w + n - 1));
    }

    // Reads the value of a field back in the form the stepping uses: the kind as 1 to 6, or 0 if
    // no letter matches, the two-digit numbers from the cursor cell and the one before it, and the
    // rest as a single digit.
    int CellValue(const CFrontPanel &fp, const CItemBase &, int nCell) const override
    {
        if (nCell == 26) {
            for (int k = 0; k < kKinds; ++k)
                if (fp.CellCode(26) == lcd::CharToLcdCode(kKindLetters[k]))
                    return k + 1;
            return 0;
        }
        if (nCell == 28 || nCell == 32)
            return 10 * CellDigit(fp.CellCode(nCell - 1)) + CellDigit(fp.CellCode(nCell));
        return CellDigit(fp.CellCode(nCell));
    }

    std::vector<int> Fields(const CItemBase &, bool) const override { return {17, 26}; }

    int CursorTarget(CFrontPanel &fp, CItemBase &item, bool bRight) const override
    {
        auto &link = static_cast<CLink &>(item);
        const int cell = fp.m_nLcdCursor;
        if (fp.m_nPanelEditState == 2) {
            // The first number is chosen within the kind just picked; both reach the block on
            // confirm.
            if (!bRight)
                return cell == 28 ? 26 : -1;
            return cell == 26 ? 28 : -1;
        }
        if (!bRight)
            return cell == 23 ? 17 : cell == 28 ? 26 : cell == 32 ? 28 : -1;
        if (cell == 17)
            return 23;
        if (cell == 26)
            return 28;
        // The address can be reached when the stored mode is 1; in mode 0 it is worked out from
        // the station and not entered.
        return cell == 28 && link.m_nAddressMode == 1 ? 32 : -1;
    }

    bool StepValue(CFrontPanel &fp, CItemBase &item, bool bUp) const override
    {
        const auto &link = static_cast<const CLink &>(item);
        const int cell = fp.m_nLcdCursor;
        int &v = fp.m_nParamCellValue;
        // The first number is edited within the kind the screen shows, which may be one picked
        // but not confirmed yet.
        const int kind = cell == 28 ? ShownKind(fp, link) : link.m_nParam1;
        const int limit = Limit(fp, kind);
        switch (cell) {
        case 17:
            v = v == 1 ? 2 : 1;
            break;
        case 23:
            // The range must end within the operand limit: with a limit of 8 and a first number of
            // 5, at most 8 - 5 + 1 = 4 points remain. The inner minimum holds the count to 8, and
            // the outer maximum keeps at least one choice when the first number is past the limit.
            v = StepRing(v, 1, std::max(1, std::min(kMaxPoints, limit - link.m_nParam2 + 1)), bUp);
            break;
        case 26:
            v = StepRing(v, 1, kKinds, bUp);
            break;
        case 28:
            // The same rule seen from the other side: 3 points within a limit of 8 can start at 6
            // at the latest.
            v = StepRing(v, 1, std::max(1, limit - link.m_nParam3 + 1), bUp);
            break;
        case 32:
            // Steps of 8 go from one station's start to the next and wrap between 57 and 1. The
            // clamp below catches addresses between the starts, so 50 going up becomes 57 and not
            // 58.
            if (bUp)
                v = v >= kLastAddress ? 1 : v + 8;
            else
                v = v <= 1 ? kLastAddress : v - 8;
            v = std::clamp(v, 1, kLastAddress);
            break;
        default:
            return false;
        }
        fp.BuildSpecialParamScreen(&item, cell, v);
        // The rebuild takes the kind from the block, so a kind picked but not yet confirmed would
        // vanish from the screen; its letter is put back at both ends of the range.
        if (kind != link.m_nParam1) {
            fp.WriteCells(26, KindLetter(kind + 1));
            fp.WriteCells(38, KindLetter(kind + 1));
        }
        return true;
    }

    // Stores the field under the cursor from the working value, not from the digits on the screen.
    // Other cells change nothing and still return true.
    bool Apply(CFrontPanel &fp, CItemBase &item) const override
    {
        auto &link = static_cast<CLink &>(item);
        const int v = fp.m_nParamCellValue;
        switch (fp.m_nLcdCursor) {
        case 17:
            link.m_nAddressMode = std::clamp(v, 1, 2) - 1;
            break;
        case 23:
            link.m_nParam3 = std::clamp(v, 1, kMaxPoints);
            break;
        case 26: {
            const int kind = std::clamp(v, 1, kKinds) - 1;
            // A first number chosen for one kind may not exist in another, so a new kind starts at
            // 1, just as the preview shows it.
            if (kind != link.m_nParam1)
                link.m_nParam2 = 1;
            link.m_nParam1 = kind;
            break;
        }
        case 28:
            // The kind is read from the screen before the rebuild below overwrites it, so
            // confirming the first number also stores a kind that was just picked.
            link.m_nParam1 = ShownKind(fp, link);
            link.m_nParam2 = std::max(v, 1);
            break;
        case 32:
            link.m_nAddress = std::clamp(v, 1, kLastAddress);
            break;
        default:
            return true;
        }
        fp.MarkParamEdited();
        fp.BuildSpecialParamScreen(&item, -1, -1);
        return true;
    }
};

} // namespace

const CParamKind &LinkParams()
{
    static const CLinkParams kind;
    return kind;
}

} // namespace panel
