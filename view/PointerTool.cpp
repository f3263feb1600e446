// The pointer tool: a press selects or prepares a move (of the selection, of a wire's first
// segment or of a wire end) or starts a rubber band; the release ends what the press started.
#include "view/QuillPCView.h"

#include "app/MessageDlg.h"
#include "view/ViewGeometry.h"

#include <algorithm>
#include <climits>

namespace {

// The logical coordinate of a page value: trunc(u x zoom) + centring offset.
int PageToLogical(int u, float zoom, int offset)
{
    return view::PageToDevice(u, zoom, 0, offset);
}

} // namespace

bool CQuillPCView::EnsureWireRoute(CWire &wire)
{
    if (wire.m_points.size() >= 2)
        return true;
    const CPinInfo *pStart = m_pins.FindById(wire.m_nFromPin);
    const CPinInfo *pEnd = m_pins.FindById(wire.m_nToPin);
    if (!pStart || !pEnd)
        return false;
    wire.m_points.clear();
    wire.ApplyDefaultRoute(*pStart, *pEnd);
    return wire.m_points.size() >= 2;
}

bool CQuillPCView::PrepareSegmentMove(int nWire, CPoint page)
{
    CWire &wire = m_wires[nWire];
    if (!EnsureWireRoute(wire))
        return false;
    const CPoint p0 = wire.m_points[0];
    const CPoint p1 = wire.m_points[1];
    if (!view::IsPointOnSegment(page.x, page.y, p0.x, p0.y, p1.x, p1.y))
        return false;
    const CPinInfo *pStart = m_pins.FindById(wire.m_nFromPin);
    const CPinInfo *pEnd = m_pins.FindById(wire.m_nToPin);
    if (!pStart || !pEnd)
        return false;
    m_nDragWire = nWire;
    // The pin points double as the limits of a vertical segment move.
    wire.m_rcEnds = {pStart->m_nX, pStart->m_nY, pEnd->m_nX, pEnd->m_nY};
    m_ptDragWireOffset = {p0.x - page.x, p0.y - page.y, p1.x - page.x, p1.y - page.y};
    m_bDragWire = 1;
    return true;
}

void CQuillPCView::PointerPress(CPoint page, CPoint logical, CPoint /*client*/)
{
    m_dragItemOffsets.clear();
    m_dragTextOffsets.clear();
    m_dragItemFar.clear();
    m_dragTextFar.clear();
    m_bDragWire = 0;
    m_bDraggingWireEnd = 0;
    m_bMovingSelection = 0;
    m_dragStep.reset();
    // The band start belongs to this press, whatever it hits.
    m_ptRubberPage = page;

    bool onSelection = false;
    const int topItem = m_items.HitTest(page.x, page.y);
    if (m_bHasSelection) {
        // Of blocks lying on each other the press acts on the one drawn on top, selected or not.
        onSelection = topItem >= 0 && std::find(m_selItems.begin(), m_selItems.end(), topItem) != m_selItems.end();
        for (int i : m_selTexts) {
            if (m_texts.IsValidIndex(i) && m_texts[i].HitTest(page.x, page.y))
                onSelection = true;
        }
        for (int i : m_selWires) {
            if (m_wires.IsValidIndex(i) && m_wires[i].HitTest(page.x, page.y, m_pins))
                onSelection = true;
        }
    }

    if (onSelection) {
        PrepareSelectionMove(page, logical);
        return;
    }

    if (m_bHasSelection)
        ClearSelection();
    const float zoom = m_fZoom;
    const view::Centring off = Mapping().Offsets();
    if (const int item = topItem; item >= 0) {
        SelectItem(item);
        const CItemBase *pItem = m_items[item];
        m_rcDragBounds = {pItem->m_nX - page.x, pItem->m_nY - page.y,
                          PageToLogical(pItem->m_nX + pItem->Width(), zoom, off.x) - logical.x,
                          PageToLogical(pItem->m_nY + pItem->Height(), zoom, off.y) - logical.y};
        m_dragItemOffsets.push_back({pItem->m_nX - page.x, pItem->m_nY - page.y});
        InvalidateView();
    } else if (const int text = m_texts.HitTest(page.x, page.y); text >= 0) {
        SelectText(text);
        const CTextBox &box = m_texts[text];
        m_rcDragBounds = {box.m_nX - page.x, box.m_nY - page.y,
                          box.m_rect.Width() + PageToLogical(box.m_nX, zoom, off.x) - logical.x,
                          box.m_rect.Height() + PageToLogical(box.m_nY, zoom, off.y) - logical.y};
        m_dragTextOffsets.push_back({box.m_nX - page.x, box.m_nY - page.y});
        InvalidateView();
    } else if (const int wire = m_wires.HitTest(page.x, page.y, m_pins); wire >= 0) {
        SelectWire(wire);
        PrepareSegmentMove(wire, page);
        InvalidateView();
    } else {
        m_bRubberBand = 1;
        InvalidateView();
    }
}

void CQuillPCView::PrepareSelectionMove(CPoint page, CPoint logical)
{
    const float zoom = m_fZoom;
    const view::Centring off = Mapping().Offsets();
    if (m_nSelItems > 0 || m_nSelTexts > 0 || m_nSelWires == 0) {
        int left = INT_MAX;
        int top = INT_MAX;
        int right = INT_MIN;
        int bottom = INT_MIN;
        for (int i : m_selItems) {
            const CItemBase *pItem = m_items.GetAt(i);
            if (!pItem)
                continue;
            const CPoint offset{pItem->m_nX - page.x, pItem->m_nY - page.y};
            // Far corners in logical units, from the block's own extent at the current zoom.
            const CPoint far{PageToLogical(pItem->m_nX + pItem->Width(), zoom, off.x) - logical.x,
                             PageToLogical(pItem->m_nY + pItem->Height(), zoom, off.y) - logical.y};
            m_dragItemOffsets.push_back(offset);
            m_dragItemFar.push_back(far);
            left = std::min(left, offset.x);
            top = std::min(top, offset.y);
            right = std::max(right, far.x);
            bottom = std::max(bottom, far.y);
        }
        for (int i : m_selTexts) {
            if (!m_texts.IsValidIndex(i))
                continue;
            const CTextBox &box = m_texts[i];
            const CPoint offset{box.m_nX - page.x, box.m_nY - page.y};
            const CPoint far{box.m_rect.Width() + PageToLogical(box.m_nX, zoom, off.x) - logical.x,
                             box.m_rect.Height() + PageToLogical(box.m_nY, zoom, off.y) - logical.y};
            m_dragTextOffsets.push_back(offset);
            m_dragTextFar.push_back(far);
            left = std::min(left, offset.x);
            top = std::min(top, offset.y);
            right = std::max(right, far.x);
            bottom = std::max(bottom, far.y);
        }
        if (left == INT_MAX)
            left = top = right = bottom = 0;
        m_rcDragBounds = {left, top, right, bottom};
        return;
    }

    // Only wires are selected: a press on a first segment moves it, one on an end drags that end.
    for (int w : m_selWires) {
        if (!m_wires.IsValidIndex(w))
            continue;
        if (PrepareSegmentMove(w, page))
            return;
        const CWire &wire = m_wires[w];
        const CPinInfo *pStart = m_pins.FindById(wire.m_nFromPin);
        const CPinInfo *pEnd = m_pins.FindById(wire.m_nToPin);
        if (pStart && view::IsPointNearPoint(page.x, page.y, pStart->m_nX, pStart->m_nY) &&
            !IsJunctionName(pStart->m_strOwner)) {
            m_nDragWire = w;
            m_nDragWireEnd = 0;
            m_bDraggingWireEnd = 1;
            m_ptWireStart = {pStart->m_nX, pStart->m_nY};
            m_ptWireEnd = logical;
        } else if (pEnd && view::IsPointNearPoint(page.x, page.y, pEnd->m_nX, pEnd->m_nY) &&
                   !IsJunctionName(pEnd->m_strOwner)) {
            m_nDragWire = w;
            m_nDragWireEnd = 1;
            m_bDraggingWireEnd = 1;
            m_ptWireStart = {pEnd->m_nX, pEnd->m_nY};
            m_ptWireEnd = logical;
        }
    }
}

int CQuillPCView::EndMoveRefusal(int nWire, int nEnd, int nPin) const
{
    // The pins ReconnectWire checks, in the order it checks them.
    const CWire &wire = m_wires[nWire];
    const CPinInfo *pFrom = m_pins.FindById(wire.m_nFromPin);
    const CPinInfo *pTo = m_pins.FindById(wire.m_nToPin);
    const CPinInfo &pin = m_pins[nPin];
    // Dropped back where it was: nothing changes and nothing needs saying.
    if (pin.m_nId == (nEnd == 0 ? wire.m_nFromPin : wire.m_nToPin))
        return 0;
    if (nEnd == 0)
        return pTo ? ConnectionRefusal(pin, *pTo, 1, 0) : 0;
    return pFrom ? ConnectionRefusal(*pFrom, pin, 1, 1) : 0;
}

void CQuillPCView::OnDiagramLButtonUp(unsigned int /*nFlags*/, CPoint point)
{
    const view::ViewMapping map = Mapping();
    const view::Pt logical = map.ClientToLogical(point.x, point.y);
    const view::Pt r = view::LogicalToPage(logical.x, logical.y, map.Offsets(), m_fZoom);
    const CPoint release{r.x, r.y};

    if (m_bSimulate) {
        OnSimulationLButtonUp(release);
        return;
    }

    const bool startedBand = m_bRubberBand != 0;
    m_bRubberBand = 0;
    if (m_bToolArmed && m_nTool == 35)
        WireToolRelease();
    if (!m_bToolArmed && m_nTool != 36) {
        if (m_bMovingSelection) {
            // A drag that ends where it started, or that the page edges held in place, moved
            // nothing.
            if (!(release == m_ptDownPage)) {
                FitSelectionOnPages();
                if (PushUndoStateIfChanged())
                    MarkModified();
            }
            m_bMovingSelection = 0;
            m_dragStep.reset();
        } else if (m_bDragWire) {
            // The press that selects a wire readies a move of its run: a click moves nothing.
            m_bDragWire = 0;
            if (PushUndoStateIfChanged())
                MarkModified();
        } else if (m_bDraggingWireEnd) {
            m_bDraggingWireEnd = 0;
            const int pin = m_nHoverPinId > 0 ? m_pins.FindIndexById(m_nHoverPinId) : -1;
            if (pin >= 0 && m_wires.IsValidIndex(m_nDragWire)) {
                const int nRefusal = EndMoveRefusal(m_nDragWire, m_nDragWireEnd, pin);
                ReconnectWire(m_nDragWire, m_nDragWireEnd, pin, 0);
                // An end taken to another pin drops the wire's bends: it is drawn anew.
                if (m_wires[m_nDragWire].m_points.empty())
                    RouteDrawnWire(m_nDragWire);
                // An end the rules refuse, or dropped back on its own pin, changes nothing.
                if (PushUndoStateIfChanged())
                    MarkModified();
                if (nRefusal != 0)
                    ::ShowMessage(nRefusal, this);
            }
        } else if (startedBand && !(release == m_ptRubberPage)) {
            const CRect band{std::min(m_ptRubberPage.x, release.x), std::min(m_ptRubberPage.y, release.y),
                             std::max(m_ptRubberPage.x, release.x), std::max(m_ptRubberPage.y, release.y)};
            for (int i = 0; i < m_items.GetCount(); ++i) {
                if (!m_items[i]->m_bSelected && m_items[i]->HitTestRect(band))
                    SelectItem(i);
            }
            for (int i = 0; i < m_texts.GetCount(); ++i) {
                if (!m_texts[i].m_bSelected && m_texts[i].HitTestRect(band))
                    SelectText(i);
            }
            for (int i = 0; i < m_wires.GetCount(); ++i) {
                if (!m_wires[i].m_bSelected && m_wires[i].HitTestRect(band, m_pins))
                    SelectWire(i);
            }
        }
    }
    InvalidateView();
    m_rcRubber = {logical.x, logical.y, logical.x, logical.y};
}
