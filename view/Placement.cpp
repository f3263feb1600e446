// The diagram's left-button press: mapping, branching by mode and tool, and block and text box
// placement with the lowest free operand or block number; the free places of blocks.
#include "view/QuillPCView.h"

#include "app/MessageDlg.h"
#include "app/QuillPCDoc.h"
#include "dialogs/FunctionDlgs.h"
#include "dialogs/TextEntryDlg.h"
#include "model/DiagramSupport.h"
#include "model/DrawHelpers.h"
#include "model/OperandTable.h"
#include "model/ZoomSteps.h"
#include "platform/DialogRunner.h"
#include "res/resource.h"
#include "sim/ViewTimers.h"
#include "view/ViewGeometry.h"

#include <QCursor>
#include <QGuiApplication>
#include <QStyleHints>

#include <algorithm>
#include <iterator>
#include <map>
#include <optional>
#include <tuple>
#include <vector>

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
    // The ground below the last page is no page of the diagram.
    if (const auto pageNo = view::PageUnderPoint(logical.x, logical.y, off, m_fZoom); pageNo && *pageNo <= m_nPages) {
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
    pItem->m_nX = page.x;
    pItem->m_nY = page.y;
    if (!IsPlaceFree({page.x, page.y, page.x + pItem->Width(), page.y + pItem->Height()}) || !PutOnPage(*pItem)) {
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
            // The mode chosen decides how tall the value caption under the block runs: a block
            // it takes off its page moves back as a dialog's change moves a placed block.
            const CPoint shift = PageFitShift(*pItem, true);
            pItem->m_nX += shift.x;
            pItem->m_nY += shift.y;
            if (!IsPlaceFree({pItem->m_nX, pItem->m_nY, pItem->m_nX + pItem->Width(), pItem->m_nY + pItem->Height()},
                             pItem.get())) {
                ::ShowMessage(IDS_PLACE_ON_BLOCK, this);
                return false;
            }
            if (!TakePoolNumbers(type, *pItem))
                return false;
            if (type == 21 && static_cast<CCounter &>(*pItem).m_nMode >= 6)
                ChangeHighModeCounters(+1);
        }
        m_nFunctionBlocks += 1;
        pItem->m_strName = MakeUniqueName("B");
    }

    int mode = 0;
    if (type == 20)
        mode = static_cast<CTimer &>(*pItem).m_nMode;
    else if (type == 21)
        mode = static_cast<CCounter &>(*pItem).m_nMode;
    const int base = m_pins.GetMaxId();
    int id = base;
    for (const view::NewPin &np :
         view::PlacementPins(type, mode, pItem->m_nInputCount, pItem->m_nX, pItem->m_nY)) {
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

bool CQuillPCView::IsPlaceFree(const CRect &square, const CItemBase *pSelf) const
{
    return std::none_of(m_items.begin(), m_items.end(), [&square, pSelf](const auto &pItem) {
        return pItem && pItem.get() != pSelf && pItem->HitTestRect(square);
    });
}

namespace {

// The block's picture and each text it draws, as wide and tall as zoom 1 or any zoom a user reads
// texts at draws it: what another block and its texts keep off.
std::vector<CRect> TextsAndBody(const CItemBase &item)
{
    std::vector<CRect> boxes = modeldraw::TextBoxes(item);
    for (const float zoom : modeldraw::ReadableZoomSteps()) {
        const std::vector<CRect> drawn = modeldraw::TextBoxesAtZoom(item, zoom);
        for (std::size_t k = 0; k < boxes.size() && k < drawn.size(); ++k) {
            boxes[k].left = std::min(boxes[k].left, drawn[k].left);
            boxes[k].top = std::min(boxes[k].top, drawn[k].top);
            boxes[k].right = std::max(boxes[k].right, drawn[k].right);
            boxes[k].bottom = std::max(boxes[k].bottom, drawn[k].bottom);
        }
    }
    boxes.push_back({item.m_nX, item.m_nY, item.m_nX + item.Width(), item.m_nY + item.Height()});
    return boxes;
}

} // namespace

CPoint CQuillPCView::PageFitShift(const CItemBase &item, bool bSeekFree) const
{
    // Its name above it and its value caption below it belong to it: all of it goes onto one
    // page, as near to where it stands as that allows, and inside the page's side edges.
    CRect footprint = modeldraw::Footprint(item);
    const int dx = diagram::ShiftWithinPageSides({footprint});
    footprint.OffsetRect(dx, 0);
    const int dy = diagram::ShiftOntoPages({footprint}, 0, m_nPages);
    // Where it stands on its page already, it stays, whatever it stands on.
    if (!bSeekFree || (dx == 0 && dy == 0))
        return {dx, dy};
    const auto freeAt = [&](int d) {
        const int x = item.m_nX + dx;
        const int y = item.m_nY + d;
        return IsPlaceFree({x, y, x + item.Width(), y + item.Height()}, &item);
    };
    // Best off every other block and its texts too, as each zoom draws them, on the page it comes
    // onto: a caption over a neighbour's name reads as neither. Where that page has no such room,
    // off the other blocks' bodies will do.
    std::vector<CRect> mine = TextsAndBody(item);
    for (CRect &box : mine)
        box.OffsetRect(dx, 0);
    // Only what stands on that page can meet it there.
    const int page = (footprint.top + dy) / g_nPageHeight;
    const int pageTop = page * g_nPageHeight;
    std::vector<CRect> others;
    for (const auto &pOther : m_items) {
        if (!pOther || pOther.get() == &item)
            continue;
        for (const CRect &box : TextsAndBody(*pOther)) {
            if (box.bottom > pageTop && box.top < pageTop + g_nPageHeight)
                others.push_back(box);
        }
    }
    const auto clearAt = [&](int d) {
        if ((footprint.top + d) / g_nPageHeight != page)
            return false;
        return std::none_of(mine.begin(), mine.end(), [&](CRect box) {
            box.OffsetRect(0, d);
            return std::any_of(others.begin(), others.end(), [&](const CRect &other) { return other.Intersects(box); });
        });
    };
    if (const std::optional<int> clear = diagram::FitOntoPages({footprint}, 0, m_nPages, clearAt))
        return {dx, *clear};
    return {dx, diagram::FitOntoPages({footprint}, 0, m_nPages, freeAt).value_or(dy)};
}

bool CQuillPCView::PutOnPage(CItemBase &item) const
{
    const CPoint shift = PageFitShift(item, false);
    item.m_nX += shift.x;
    item.m_nY += shift.y;
    return IsPlaceFree({item.m_nX, item.m_nY, item.m_nX + item.Width(), item.m_nY + item.Height()}, &item);
}

bool CQuillPCView::FitItemOnPage(int nItem)
{
    CItemBase *pItem = m_items.GetAt(nItem);
    if (pItem == nullptr)
        return false;
    const CPoint shift = PageFitShift(*pItem, true);
    if (shift.x == 0 && shift.y == 0)
        return false;
    pItem->m_nX += shift.x;
    pItem->m_nY += shift.y;
    MoveItemWithWires(shift.x, shift.y, nItem, 0);
    return true;
}

std::vector<CPoint> CQuillPCView::FreePlaces(const CItemBase &block, const std::vector<PlaceNeighbour> &wired,
                                             const std::vector<int> &wiresAside, std::size_t nMost) const
{
    // Room around the block for the stubs and first runs of its wires beside it; it keeps the
    // page frame clear too.
    constexpr int kRoom = 20;
    // A wire nearer than this to the block's edge reads as touching its pins.
    constexpr int kWireGap = 8;
    // Places off the cells this near one another are one place to the wires: one is enough.
    constexpr int kSpot = 40;
    const int w = block.Width();
    const int pages = std::clamp(m_nPages, 1, 8);
    // The block with its texts, as it would stand at (0, 0).
    CRect footprint = modeldraw::Footprint(block);
    footprint.OffsetRect(-block.m_nX, -block.m_nY);
    std::vector<CRect> taken;
    for (const auto &pItem : m_items) {
        if (pItem.get() != &block)
            taken.push_back(modeldraw::Footprint(*pItem));
    }
    // The runs of the wires that keep their bends: a block put on one would look wired to it.
    std::vector<CRect> runs;
    for (int n = 0; n < m_wires.GetCount(); ++n) {
        if (std::find(wiresAside.begin(), wiresAside.end(), n) == wiresAside.end()) {
            const std::vector<CRect> boxes = diagram::WireRunBoxes(m_wires[n], m_pins);
            runs.insert(runs.end(), boxes.begin(), boxes.end());
        }
    }
    // What a row of places might meet, so that each place is tested against the few things
    // beside its row only.
    std::vector<CRect> rowTaken;
    std::vector<CRect> rowRuns;
    const auto startRow = [&](int y) {
        const auto near = [&](const std::vector<CRect> &all, int nMargin, std::vector<CRect> &row) {
            row.clear();
            std::copy_if(all.begin(), all.end(), std::back_inserter(row), [&](const CRect &r) {
                return r.bottom >= y + footprint.top - nMargin && r.top <= y + footprint.bottom + nMargin;
            });
        };
        near(taken, kRoom, rowTaken);
        near(runs, kWireGap, rowRuns);
    };
    const auto free = [&](int x, int y) {
        CRect room = footprint;
        room.OffsetRect(x, y);
        room.InflateRect(kRoom, kRoom);
        return std::none_of(rowTaken.begin(), rowTaken.end(), [&](const CRect &r) { return r.Intersects(room); });
    };
    const auto onWires = [&](int x, int y) {
        CRect area = footprint;
        area.OffsetRect(x, y);
        area.InflateRect(kWireGap, kWireGap);
        return std::any_of(rowRuns.begin(), rowRuns.end(), [&](const CRect &run) { return run.Intersects(area); });
    };
    // The page of the blocks it is wired to first: a wire to another page is printed as two ends
    // that join nothing. Then off the wires, then between its sources and what it feeds: right of
    // every block that feeds it and left of every block it feeds, so that its wires need not run
    // back past it; nearest to them.
    struct Place
    {
        CPoint at;
        int nOtherPage = 0;
        bool bOnWires = false;
        int nWrongSide = 0;
        bool bOffGrid = false;
        long long nDistance = 0;
        std::size_t nOrder = 0;

        auto Key() const { return std::tuple{nOtherPage, bOnWires, nWrongSide, bOffGrid, nDistance, nOrder}; }
    };
    const auto placeAt = [&](int x, int y, bool bOffGrid, std::size_t nOrder) {
        Place p{{x, y}, 0, onWires(x, y), 0, bOffGrid, 0, nOrder};
        for (const PlaceNeighbour &n : wired) {
            p.nOtherPage += y / g_nPageHeight != n.at.y / g_nPageHeight ? 1 : 0;
            p.nWrongSide += (n.bFeedsIt ? x < n.at.x + w + kRoom : x + w + kRoom > n.at.x) ? 1 : 0;
            const long long dx = x - n.at.x;
            const long long dy = y - n.at.y;
            p.nDistance += dx * dx + dy * dy;
        }
        return p;
    };
    std::vector<Place> places;
    // The best place off the cells of each spot so far, by the spot.
    std::map<std::pair<int, int>, std::size_t> spots;
    const auto scanPage = [&](int page, int firstX, int firstY, int stepX, int stepY, bool bOffGrid) {
        const int top = page * g_nPageHeight;
        // Its texts stay off the strip the printed title block covers as well as off the frame.
        const CRect area = diagram::PageBlockArea(page);
        const int bottom = std::min(top + g_nPageHeight - kRoom, area.bottom);
        for (int y = top + firstY; y + footprint.bottom <= bottom; y += stepY) {
            if (y + footprint.top < top + kRoom / 2)
                continue; // its name on the page above
            startRow(y);
            for (int x = firstX; x + footprint.right + kRoom <= g_nPageWidth; x += stepX) {
                if (x + footprint.left < kRoom / 2 || !free(x, y))
                    continue;
                const Place p = placeAt(x, y, bOffGrid, places.size());
                if (!bOffGrid) {
                    places.push_back(p);
                    continue;
                }
                const auto [it, bNew] = spots.try_emplace({x / kSpot, y / kSpot}, places.size());
                if (bNew)
                    places.push_back(p);
                else if (p.Key() < places[it->second].Key())
                    places[it->second] = p;
            }
        }
    };
    // The cells of the automatic layout (its first cell is at (65, 40)), so that the block lines
    // up with laid-out ones; then any place with room, which serves when no free cell lies
    // between the blocks it is wired to and a place off the cells does.
    const auto scan = [&](int page) {
        scanPage(page, 65, 40, diagram::LayoutColumnStep(), diagram::LayoutRowStep(), false);
        scanPage(page, kRoom, kRoom, 10, 10, true);
    };
    // The other pages are looked at only when those of its neighbours have too little room.
    std::vector<bool> scanned(static_cast<std::size_t>(pages), false);
    for (const PlaceNeighbour &n : wired) {
        const int page = n.at.y / g_nPageHeight;
        if (page >= 0 && page < pages && !scanned[static_cast<std::size_t>(page)]) {
            scanned[static_cast<std::size_t>(page)] = true;
            scan(page);
        }
    }
    if (places.size() < nMost) {
        for (int page = 0; page < pages; ++page) {
            if (!scanned[static_cast<std::size_t>(page)])
                scan(page);
        }
    }
    std::sort(places.begin(), places.end(), [](const Place &a, const Place &b) { return a.Key() < b.Key(); });
    std::vector<CPoint> best;
    for (const Place &p : places) {
        if (best.size() >= nMost)
            break;
        const bool near = p.bOffGrid && std::any_of(best.begin(), best.end(), [&](const CPoint &q) {
                              return std::abs(q.x - p.at.x) < kSpot && std::abs(q.y - p.at.y) < kSpot;
                          });
        if (!near)
            best.push_back(p.at);
    }
    return best;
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
