// The diagram's left-button press: mapping, branching by mode and tool, and block and text box
// placement with the lowest free operand or block number; the free places of blocks.
#include "view/QuillPCView.h"

#include "app/MessageDlg.h"
#include "app/QuillPCDoc.h"
#include "dialogs/FunctionDlgs.h"
#include "dialogs/TextEntryDlg.h"
#include "model/DiagramSupport.h"
#include "model/OperandTable.h"
#include "platform/DialogRunner.h"
#include "res/resource.h"
#include "sim/ViewTimers.h"
#include "view/ViewGeometry.h"

#include <QCursor>
#include <QGuiApplication>
#include <QStyleHints>

#include <algorithm>
#include <optional>

std::string CQuillPCView::GetTypePrefix(int nType)
{
    return view::TypePrefix(nType);
}

int CQuillPCView::CountFunctionBlocks() const
{
    int n = 0;
    for (const auto &pItem : m_items) {
        if (pItem->m_nType >= 16 && pItem->m_nType <= 31)
            ++n;
    }
    return n;
}

void CQuillPCView::OnDiagramLButtonDown(unsigned int /*nFlags*/, CPoint point)
{
    const view::ViewMapping map = Mapping();
    const view::Centring off = map.Offsets();
    const view::Pt logical = map.ClientToLogical(point.x, point.y);
    const view::Pt page = view::LogicalToPage(logical.x, logical.y, off, m_fZoom);
    m_ptDownPage = {page.x, page.y};
    if (const auto pageNo = view::PageUnderPoint(logical.x, logical.y, off, m_fZoom)) {
        ShowStatusPage(*pageNo);
    }

    // Clicks while simulating toggle inputs; the simulator handles them.
    if (m_bSimulate) {
        OnSimulationLButtonDown(m_ptDownPage, point);
        return;
    }
    m_bRubberBand = 0;
    // Offsets of an earlier press must not steer a drag this press did not prepare.
    m_dragItemOffsets.clear();
    m_dragTextOffsets.clear();
    if (m_bToolArmed) {
        if (m_bCanPlaceBlock && !PlaceBlock(m_ptDownPage))
            return;
        if (m_nTool == 1 && m_bCanPlaceText && !PlaceTextBox(m_ptDownPage))
            return;
        if (m_nTool == 35)
            WireToolPress({logical.x, logical.y});
    } else if (m_nTool == 36) {
        SplitToolPress(m_ptDownPage);
    } else {
        PointerPress(m_ptDownPage, {logical.x, logical.y}, point);
    }
    m_rcRubber = {point.x, point.y, point.x, point.y};
}

bool CQuillPCView::TakeOperandName(int nType, CItemBase &item)
{
    COperandTable *pTable = OperandTable();
    COperandGroup *pGroup = pTable ? pTable->GroupOfType(nType) : nullptr;
    if (!pGroup || pGroup->m_nFree < 1)
        return false;
    for (int i = 0; i < pGroup->GetCount(); ++i) {
        if (pGroup->IsUsed(i))
            continue;
        pGroup->SetUsed(i, true);
        item.m_strName = pGroup->m_names[static_cast<std::size_t>(i)];
        if (nType == 3 && i < static_cast<int>(m_sim.m_fAnalogIn.size()))
            static_cast<CAinput &>(item).m_fValue = m_sim.m_fAnalogIn[static_cast<std::size_t>(i)];
        if (nType == 4 && i < static_cast<int>(m_sim.m_nHSInputSetting.size()))
            static_cast<CHSInput &>(item).m_nValue = m_sim.m_nHSInputSetting[static_cast<std::size_t>(i)];
        return true;
    }
    // The free count claimed a number the flags do not have.
    return false;
}

bool CQuillPCView::TakePoolNumbers(int nType, CItemBase &item)
{
    COperandTable *pTable = OperandTable();
    COperandPool *pPool = pTable ? pTable->PoolOfType(nType) : nullptr;
    if (!pPool)
        return false;
    const int needed = (nType == 20 && static_cast<CTimer &>(item).m_nMode == 6) ? 2 : 1;
    if (pPool->m_nFree < needed)
        return false;
    std::vector<int> numbers;
    for (int n = 1; n <= pPool->GetCount() && static_cast<int>(numbers.size()) < needed; ++n) {
        if (!pPool->IsUsed(n))
            numbers.push_back(n);
    }
    if (static_cast<int>(numbers.size()) < needed)
        return false;
    for (int n : numbers)
        pPool->SetUsed(n, true);
    switch (nType) {
    case 20:
        static_cast<CTimer &>(item).m_nNumber = numbers[0];
        if (needed == 2)
            static_cast<CTimer &>(item).m_nNumber2 = numbers[1];
        break;
    case 21:
        static_cast<CCounter &>(item).m_nNumber = numbers[0];
        break;
    case 22:
        static_cast<CRTC &>(item).m_nNumber = numbers[0];
        break;
    case 23:
        static_cast<CAnalogCompare &>(item).m_nNumber = numbers[0];
        break;
    default:
        break;
    }
    return true;
}

bool CQuillPCView::PlaceBlock(CPoint page)
{
    SetViewCursor(IDCUR_PLACE);
    std::unique_ptr<CItemBase> pItem = CreateItem(m_nTool);
    if (!pItem)
        return true; // not a block tool: the press goes on
    const int type = pItem->m_nType;
    const std::string prefix = GetTypePrefix(type);
    // A block dropped over another, even partly, would hide it from the eye but not from the
    // clicks. The refusal waits for the double-click time: this press may be the first of a
    // double click that opens the dialog of the block under the pointer, and a box shown at once
    // would take the second click.
    if (!IsPlaceFree({page.x, page.y, page.x + pItem->Width(), page.y + pItem->Height()})) {
        SetTimer(viewtimers::kPlaceRefusal, QGuiApplication::styleHints()->mouseDoubleClickInterval());
        return false;
    }

    if (type >= 2 && type <= 13) {
        if (!TakeOperandName(type, *pItem))
            return false;
    } else if (type == 14 || type == 15) {
        pItem->m_strName = MakeUniqueName(prefix);
    } else {
        m_nFunctionBlocks = CountFunctionBlocks();
        if (m_nFunctionBlocks >= 99)
            return false;
        if (type >= 20 && type <= 23) {
            COperandTable *pTable = OperandTable();
            const COperandPool *pPool = pTable ? pTable->PoolOfType(type) : nullptr;
            if (!pPool || pPool->m_nFree < 1)
                return false;
            if (!RunPlacementDialog(*pItem))
                return false;
            if (!TakePoolNumbers(type, *pItem))
                return false;
            if (type == 21 && static_cast<CCounter &>(*pItem).m_nMode >= 6)
                ChangeHighModeCounters(+1);
        }
        m_nFunctionBlocks += 1;
        pItem->m_strName = MakeUniqueName("B");
    }

    pItem->m_nX = page.x;
    pItem->m_nY = page.y;
    int mode = 0;
    if (type == 20)
        mode = static_cast<CTimer &>(*pItem).m_nMode;
    else if (type == 21)
        mode = static_cast<CCounter &>(*pItem).m_nMode;
    const int base = m_pins.GetMaxId();
    int id = base;
    for (const view::NewPin &np : view::PlacementPins(type, mode, pItem->m_nInputCount, page.x, page.y)) {
        CPinInfo pin;
        pin.m_nId = ++id;
        pin.m_nX = np.x;
        pin.m_nY = np.y;
        pin.m_nDirection = np.direction;
        pin.m_strOwner = pItem->m_strName;
        pin.m_strPin = np.number;
        m_pins.Add(pin);
    }
    m_pNewItem = pItem.get();
    m_items.Add(std::move(pItem));
    PushUndoState();
    InvalidateView();
    MarkModified();
    return true;
}

void CQuillPCView::OnPlaceRefusalTick()
{
    KillTimer(viewtimers::kPlaceRefusal);
    if (m_bPanelMode || m_bSimulate || m_bOnline)
        return;
    ::ShowMessage(IDS_PLACE_ON_BLOCK, this);
}

bool CQuillPCView::IsPlaceFree(const CRect &square) const
{
    return std::none_of(m_items.begin(), m_items.end(),
                        [&square](const auto &pItem) { return pItem && pItem->HitTestRect(square); });
}

std::optional<CPoint> CQuillPCView::FindFreePlace(const CItemBase &block, std::optional<CPoint> near) const
{
    // Room around the block for its name above it and the stubs and first runs of its wires
    // beside it; it keeps the page frame clear too.
    constexpr int kRoom = 20;
    const int w = block.Width();
    const int h = block.Height();
    const int pages = std::clamp(m_nPages, 1, 8);
    const auto scan = [&](int firstX, int firstY, int stepX, int stepY) -> std::optional<CPoint> {
        std::optional<CPoint> best;
        long long nBest = 0;
        for (int page = 0; page < pages; ++page) {
            const int top = page * g_nPageHeight;
            for (int y = top + firstY; y + h + kRoom <= top + g_nPageHeight; y += stepY) {
                for (int x = firstX; x + w + kRoom <= g_nPageWidth; x += stepX) {
                    if (!IsPlaceFree({x - kRoom, y - kRoom, x + w + kRoom, y + h + kRoom}))
                        continue;
                    if (!near)
                        return CPoint{x, y};
                    const long long dx = x - near->x;
                    const long long dy = y - near->y;
                    if (!best || dx * dx + dy * dy < nBest) {
                        best = CPoint{x, y};
                        nBest = dx * dx + dy * dy;
                    }
                }
            }
        }
        return best;
    };
    // The cells of the automatic layout first (its first cell is at (65, 40)), so that the block
    // lines up with laid-out ones; then any place with room on the pages.
    if (const auto cell = scan(65, 40, diagram::LayoutColumnStep(), diagram::LayoutRowStep()))
        return cell;
    return scan(kRoom, kRoom, 10, 10);
}

bool CQuillPCView::RunPlacementDialog(CItemBase &item)
{
    // The mode decides the pins, so the block's dialog runs before it exists on the diagram;
    // Cancel places nothing.
    const CQuillPCDoc *pDoc = GetDocument();
    if (auto *pTimer = dynamic_cast<CTimer *>(&item)) {
        CTimerDlg dlg;
        diagram::LoadTimerSettings(dlg, *pTimer);
        if (platform::RunModal(dlg) != QDialog::Accepted)
            return false;
        // Only mode 6 takes two numbers: the other modes are placed with the last free one.
        COperandTable *pTable = OperandTable();
        if (dlg.m_nMode == 6 && pTable && pTable->m_timers.m_nFree == 1) {
            ::ShowMessage(IDS_TIMER_ONE_FREE, this);
            return false;
        }
        pTimer->m_strComment = dlg.m_strComment;
        pTimer->m_nMode = dlg.m_nMode;
        pTimer->m_nTimeBase1 = dlg.m_nTimeBase1;
        pTimer->m_fCurrent1 = dlg.m_fValue1;
        pTimer->m_fPreset1 = dlg.m_fTime1;
        if (dlg.m_nMode == 6) {
            pTimer->m_nTimeBase2 = dlg.m_nTimeBase2;
            pTimer->m_fCurrent2 = dlg.m_fValue2;
            pTimer->m_fPreset2 = dlg.m_fTime2;
        }
        const int mode = pTimer->m_nMode;
        item.m_nInputCount = (mode == 0 || mode == 4) ? 4 : (mode == 6 ? 6 : 5);
    } else if (auto *pCounter = dynamic_cast<CCounter *>(&item)) {
        CCounterDlg dlg;
        diagram::LoadCounterSettings(dlg, *pCounter);
        dlg.m_nFastCount = pDoc ? pDoc->m_nHighModeCounters : 0;
        dlg.m_nModelFlags = pDoc ? pDoc->m_nModelFlags : 0;
        if (platform::RunModal(dlg) != QDialog::Accepted)
            return false;
        pCounter->m_strComment = dlg.m_strComment;
        pCounter->m_nCurrent = dlg.m_nCurValue;
        pCounter->m_nPreset = dlg.m_nPreset;
        pCounter->m_nMode = dlg.m_nMode;
        pCounter->m_fFixedTime = dlg.m_fFixedTime;
        pCounter->m_nUpper = dlg.m_nUpper;
        pCounter->m_nLower = dlg.m_nLower;
        item.m_nInputCount = pCounter->m_nMode == 7 ? 7 : 6;
    } else if (auto *pRtc = dynamic_cast<CRTC *>(&item)) {
        CRTCDlg dlg;
        diagram::LoadClockSettings(dlg, *pRtc);
        if (platform::RunModal(dlg) != QDialog::Accepted)
            return false;
        diagram::StoreClockSettings(*pRtc, dlg);
    } else if (auto *pCompare = dynamic_cast<CAnalogCompare *>(&item)) {
        CAnalogCompareDlg dlg;
        diagram::LoadComparatorSettings(dlg, *pCompare);
        if (platform::RunModal(dlg) != QDialog::Accepted)
            return false;
        pCompare->m_strComment = dlg.m_strComment;
        pCompare->m_fValue1 = dlg.m_fValue1;
        pCompare->m_fValue2 = dlg.m_fValue2;
        pCompare->m_fRef = dlg.m_fRefValue;
        pCompare->m_nMode = dlg.m_nMode;
        pCompare->m_nParam = dlg.m_nParam;
        item.m_nInputCount = pCompare->m_nMode <= 2 ? 5 : 4;
    }
    return true;
}

bool CQuillPCView::PlaceTextBox(CPoint page)
{
    SetViewCursor(IDCUR_TEXT);
    CTextEntryDlg dlg(nullptr);
    dlg.SetPosition(QCursor::pos());
    if (platform::RunModal(dlg) != QDialog::Accepted || dlg.m_strText.empty())
        return false;
    m_newTextBox.m_strText = dlg.m_strText;
    m_newTextBox.m_nX = page.x;
    m_newTextBox.m_nY = page.y;
    m_texts.Add(m_newTextBox);
    PushUndoState();
    InvalidateView();
    MarkModified();
    return true;
}
