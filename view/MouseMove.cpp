// Mouse moves over the diagram: what lies under the pointer (hover caption, pin marker), the
// cursor that tells what a click would do, and the drags a press started.
#include "view/QuillPCView.h"

#include "model/DiagramSupport.h"
#include "model/DrawHelpers.h"
#include "res/resource.h"
#include "view/SelectionStep.h"
#include "view/ViewGeometry.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

// Four cases are tried in turn, and each of the first three returns: simulation, an armed tool, a
// drag with the left button alone, and a plain hover. Blocks, pins and wires are tested in page
// coordinates (px, py), which are free of zoom and centring. The area tests and the loose end of a
// wire use logical ones (lx, ly), which still contain both.
void CQuillPCView::OnDiagramMouseMove(unsigned int nFlags, CPoint point)
{
    const view::ViewMapping map = Mapping();
    const view::Centring off = map.Offsets();
    const view::Pt l = map.ClientToLogical(point.x, point.y);
    const view::Pt p = view::LogicalToPage(l.x, l.y, off, m_fZoom);
    const int lx = l.x;
    const int ly = l.y;
    const int px = p.x;
    const int py = p.y;
    // Like the desktop, a move shows the default cursor unless a rule below sets another.
    int cursor = 0;

    if (m_bSimulate) {
        // While the left button alone is held the hovered block is kept, so the cursor still
        // belongs to the block the press began on even if the pointer slides off it.
        if (nFlags != MK_LBUTTON)
            m_nHoverItem = m_items.HitTest(px, py);
        if (const CItemBase *pItem = m_items.GetAt(m_nHoverItem)) {
            const int type = pItem->m_nType;
            if (type == 2 || type == 6 || type == 8 || type == 9)
                cursor = IDCUR_HAND;
            else if (type == 4)
                cursor = IDCUR_HSINPUT;
        }
        SetViewCursor(cursor);
        return;
    }

    if (m_bToolArmed) {
        m_nHoverItem = m_items.HitTest(px, py);
        if (m_nTool == 35) {
            // Zero means no pin: RenderDiagram draws the marker for ids above 0. Over a pin the
            // cursor stays at the default and the marker shows the target instead.
            m_nHoverPinId = 0;
            const int id = m_pins.FindPinAt(px, py);
            if (id > 0)
                m_nHoverPinId = id;
            else if (view::InTextArea(lx, ly, off, m_fZoom, m_nPages))
                cursor = IDCUR_WIRE;
            // Stored in logical coordinates because RenderDiagram subtracts just the scroll
            // position from this point, without applying zoom or centring again.
            m_ptWireEnd = {lx, ly};
        } else if (m_nTool >= 2 && m_nTool <= 31) {
            m_bCanPlaceBlock = view::InBlockArea(lx, ly, off, m_fZoom, m_nPages) ? 1 : 0;
            if (m_bCanPlaceBlock)
                cursor = IDCUR_PLACE;
        } else if (m_nTool == 1) {
            m_bCanPlaceText = view::InTextArea(lx, ly, off, m_fZoom, m_nPages) ? 1 : 0;
            if (m_bCanPlaceText)
                cursor = IDCUR_TEXT;
        }
        SetViewCursor(cursor);
        InvalidateView();
        return;
    }

    // The flags must equal MK_LBUTTON exactly: with Shift, Ctrl or a second button held as well,
    // the move is handled as a plain hover below.
    if (nFlags == MK_LBUTTON) {
        // No caption is drawn during a drag, since RenderDiagram asks for a valid hover index
        // first.
        m_nHoverItem = -1;
        if (m_nSelItems > 0 || m_nSelTexts > 0) {
            MoveSelection({px, py}, {lx, ly});
        } else if (m_bDragWire) {
            cursor = DragWireSegment({px, py});
        } else if (m_bDraggingWireEnd) {
            m_ptWireEnd = {lx, ly};
            m_nHoverPinId = -1;
            const int id = m_pins.FindPinAt(px, py);
            if (id > 0)
                m_nHoverPinId = id;
            InvalidateView();
        } else if (m_bRubberBand) {
            // The band is an overlay on the last picture: no repaint of the diagram.
            MoveRubberBand(point);
        }
        SetViewCursor(cursor);
        return;
    }

    m_nHoverItem = m_items.HitTest(px, py);
    if (m_nTool == 36) {
        if (view::InTextArea(lx, ly, off, m_fZoom, m_nPages))
            cursor = IDCUR_SPLIT;
    } else if (m_nSelWires > 0 && m_nSelItems == 0 && m_nSelTexts == 0) {
        // Looks for a selected wire whose segment between points 0 and 1 lies under the pointer,
        // the same segment DragWireSegment moves. The first upright or level one found decides the
        // cursor, and a slanted one is passed over.
        for (int w : m_selWires) {
            if (!m_wires.IsValidIndex(w) || m_wires[w].m_points.size() < 2)
                continue;
            const CPoint p0 = m_wires[w].m_points[0];
            const CPoint p1 = m_wires[w].m_points[1];
            if (!view::IsPointOnSegment(px, py, p0.x, p0.y, p1.x, p1.y))
                continue;
            const bool inArea = view::InTextArea(lx, ly, off, m_fZoom, m_nPages);
            if (p0.x == p1.x) {
                if (inArea)
                    cursor = IDCUR_VERTICAL;
                break;
            }
            if (p0.y == p1.y) {
                if (inArea)
                    cursor = IDCUR_HORIZONTAL;
                break;
            }
        }
    }
    SetViewCursor(cursor);
    InvalidateView();
}

// Turns the pointer into an anchor position kept within the drag bounds, then hands it to
// PlaceSelectionAt. When ClampSelectionMove gives no position, the selection stays where it is.
void CQuillPCView::MoveSelection(CPoint page, CPoint logical)
{
    const view::Centring off = Mapping().Offsets();
    const view::DragBounds bounds{m_rcDragBounds.left, m_rcDragBounds.top, m_rcDragBounds.right,
                                  m_rcDragBounds.bottom};
    const auto effective =
        view::ClampSelectionMove(bounds, {page.x, page.y}, {logical.x, logical.y}, off, m_fZoom, m_nPages);
    if (!effective)
        return;
    m_bMovingSelection = 1;
    // PlaceSelectionAt indexes the offsets by selected block without a check of its own, so a list
    // of another length must stop here. A selection of texts alone passes with 0 and 0.
    if (static_cast<int>(m_dragItemOffsets.size()) != m_nSelItems)
        return;
    PlaceSelectionAt(effective->x, effective->y);
}

// Places everything at the anchor plus its stored offset, not by adding up steps, so repeated
// moves build up no drift. With an offset of -12, anchor 100 puts a block at 88 and anchor 107 at
// 95, a step of 7.
void CQuillPCView::PlaceSelectionAt(int X, int Y)
{
    // Remembered so that FitSelectionOnPages can shift the selection from where it was last
    // placed.
    m_ptDragAt = {X, Y};
    // The step is kept from one move to the next and built again once it no longer fits the
    // blocks, pins and wires.
    if (!m_dragStep || !m_dragStep->Fits(m_items, m_pins, m_wires))
        m_dragStep.emplace(m_items, m_pins, m_wires);
    CSelectionStep &step = *m_dragStep;
    // Blocks that kept their offsets from the anchor all move by the same step, so the last
    // block's step also serves the wires below. With no block moved it stays zero.
    int lastDx = 0;
    int lastDy = 0;
    for (std::size_t i = 0; i < m_selItems.size(); ++i) {
        const int n = m_selItems[i];
        CItemBase *pItem = m_items.GetAt(n);
        if (!pItem)
            continue;
        const int oldX = pItem->m_nX;
        const int oldY = pItem->m_nY;
        pItem->m_nX = X + m_dragItemOffsets[i].x;
        pItem->m_nY = Y + m_dragItemOffsets[i].y;
        lastDx = pItem->m_nX - oldX;
        lastDy = pItem->m_nY - oldY;
        step.MoveItemWithWires(lastDx, lastDy, *pItem);
    }
    // A wire between two moved blocks moves as a whole with them.
    for (int w : m_selWires) {
        if (!m_wires.IsValidIndex(w))
            continue;
        CWire &wire = m_wires[w];
        if (!step.BothEndsSelected(w) || !EnsureWireRoute(wire))
            continue;
        for (std::size_t k = 0; k < 2; ++k) {
            wire.m_points[k].x += lastDx;
            wire.m_points[k].y += lastDy;
        }
    }
    for (std::size_t j = 0; j < m_selTexts.size() && j < m_dragTextOffsets.size(); ++j) {
        if (!m_texts.IsValidIndex(m_selTexts[j]))
            continue;
        CTextBox &box = m_texts[m_selTexts[j]];
        box.m_nX = X + m_dragTextOffsets[j].x;
        box.m_nY = Y + m_dragTextOffsets[j].y;
    }
    InvalidatePages();
}

// Works out one shift for the whole selection, first sideways (dx), then up or down (dy), and
// applies it through PlaceSelectionAt. The shifts are tried on copies, so the blocks themselves
// have not moved if no common shift is found. A selection without blocks is left alone.
void CQuillPCView::FitSelectionOnPages()
{
    if (static_cast<int>(m_dragItemOffsets.size()) != m_nSelItems)
        return;
    std::vector<CRect> boxes;
    for (const int n : m_selItems) {
        if (const CItemBase *pItem = m_items.GetAt(n))
            boxes.push_back(modeldraw::Footprint(*pItem));
    }
    if (boxes.empty())
        return;
    // The selection moves on together, as little as it must for each of its blocks to stand
    // wholly on one page, and where it can onto no block that stays.
    const int dx = diagram::ShiftWithinPageSides(boxes);
    for (CRect &box : boxes)
        box.OffsetRect(dx, 0);
    // The bodies of the moved blocks, shifted by dx, and the blocks that stay.
    std::vector<CRect> bodies;
    // Starts inside out, so the first body replaces all four sides and later ones widen it.
    CRect all{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (const int n : m_selItems) {
        if (const CItemBase *pItem = m_items.GetAt(n)) {
            const CRect body{pItem->m_nX + dx, pItem->m_nY, pItem->m_nX + dx + pItem->Width(),
                             pItem->m_nY + pItem->Height()};
            bodies.push_back(body);
            all = {std::min(all.left, body.left), std::min(all.top, body.top), std::max(all.right, body.right),
                   std::max(all.bottom, body.bottom)};
        }
    }
    std::vector<const CItemBase *> staying;
    for (const auto &pItem : m_items) {
        if (pItem && !pItem->m_bSelected)
            staying.push_back(pItem.get());
    }
    // True when the bodies moved by dy touch no staying block. The rectangle around all bodies is
    // tested first, and each body is tried just for those blocks that rectangle hits, as it also
    // spans the gaps between bodies.
    const auto clear = [&](int dy) {
        for (const CItemBase *pOther : staying) {
            CRect moved = all;
            moved.OffsetRect(0, dy);
            if (!pOther->HitTestRect(moved))
                continue;
            for (CRect body : bodies) {
                body.OffsetRect(0, dy);
                if (pOther->HitTestRect(body))
                    return false;
            }
        }
        return true;
    };
    // The first search ignores other blocks and tells whether any common shift exists at all.
    std::optional<int> dy = diagram::FitOntoPages(boxes, 0, m_nPages);
    if (dy && dx == 0 && *dy == 0)
        return; // dropped where each stands on its page, whatever it stands on
    if (dy) {
        // The second search also asks for a clear place. If it finds none, the first result
        // stands: with a first dy of 12 the selection moves by 12 and may overlap a block.
        dy = diagram::FitOntoPages(boxes, 0, m_nPages, clear).value_or(*dy);
        PlaceSelectionAt(m_ptDragAt.x + dx, m_ptDragAt.y + *dy);
        return;
    }
    // Blocks that no one shift brings onto the pages together each find their own place.
    for (const int n : m_selItems)
        FitItemOnPage(n);
}

// Moves the segment between points 0 and 1 across its own direction: an upright one sideways, a
// level one up or down. The cursor for that direction is returned even when the limits refuse the
// move, and a slanted segment gives the default cursor.
int CQuillPCView::DragWireSegment(CPoint page)
{
    int cursor = 0;
    if (!m_wires.IsValidIndex(m_nDragWire))
        return cursor;
    CWire &wire = m_wires[m_nDragWire];
    if (wire.m_points.size() < 2)
        return cursor;
    CPoint &p0 = wire.m_points[0];
    CPoint &p1 = wire.m_points[1];
    // Entries 0 and 1 are added to the pointer for the x and y of the first point, 2 and 3 for
    // those of the second.
    const auto &o = m_ptDragWireOffset;
    if (p0.x == p1.x) {
        cursor = IDCUR_VERTICAL;
        const int nx = o[0] + page.x;
        // Between the two pins only: a wire whose start lies right of its end cannot move so.
        if (wire.m_rcEnds.left <= nx && nx <= wire.m_rcEnds.right) {
            p0.x = nx;
            p1.x = o[2] + page.x;
        }
    } else if (p0.y == p1.y) {
        cursor = IDCUR_HORIZONTAL;
        const int ny = o[1] + page.y;
        // The segment stays more than 2 units inside the top of the first page and the foot of the
        // last: a y of 2 is refused, 3 is taken.
        if (ny > 2 && ny < m_nPages * view::kPageHeight - 2) {
            p0.y = ny;
            p1.y = o[3] + page.y;
        }
    }
    InvalidateView();
    return cursor;
}
