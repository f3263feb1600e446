// Commands that rearrange the diagram (automatic layout, alignment) and the two routines that keep
// pins and wires with a moved or renamed block.
#include "view/QuillPCView.h"

#include "model/DiagramSupport.h"
#include "model/DrawHelpers.h"
#include "view/ViewGeometry.h"

#include <algorithm>

int CQuillPCView::LastIndexNamed(const std::string &name) const
{
    for (int i = m_items.GetCount() - 1; i >= 0; --i) {
        if (m_items[i]->m_strName == name)
            return i;
    }
    return -1;
}

bool CQuillPCView::BothEndsSelected(const CWire &wire) const
{
    const CItemBase *pFrom = m_items.GetAt(LastIndexNamed(wire.m_strFrom));
    const CItemBase *pTo = m_items.GetAt(LastIndexNamed(wire.m_strTo));
    return pFrom && pTo && pFrom->m_bSelected && pTo->m_bSelected;
}

void CQuillPCView::MoveItemWithWires(int dx, int dy, int nItem, int bKeepSelectedWires)
{
    const CItemBase *pItem = m_items.GetAt(nItem);
    if (!pItem)
        return;
    const std::string &name = pItem->m_strName;
    for (CPinInfo &pin : m_pins) {
        if (pin.m_strOwner != name)
            continue;
        const view::Pt O{pin.m_nX, pin.m_nY};
        pin.m_nX += dx;
        pin.m_nY += dy;
        const view::Pt P{pin.m_nX, pin.m_nY};
        for (CWire &wire : m_wires) {
            if (bKeepSelectedWires && wire.m_bSelected && BothEndsSelected(wire))
                continue; // the drag moves it as a whole
            const bool starts = wire.m_nFromPin == pin.m_nId;
            const bool ends = !starts && wire.m_nToPin == pin.m_nId;
            if (!starts && !ends)
                continue;
            const CPinInfo *pOther = m_pins.FindById(starts ? wire.m_nToPin : wire.m_nFromPin);
            if (!pOther)
                continue; // a wire without both pins is left to the consistency pass
            FollowMovedPin(wire, starts, pin, O, P, dx, dy, *pOther);
        }
    }
}

void CQuillPCView::RenameItemReferences(const std::string &strOld, const std::string &strNew)
{
    for (CPinInfo &pin : m_pins) {
        // Owner and peer are renamed independently: a block wired to itself is both.
        if (pin.m_strOwner == strOld) {
            for (CWire &wire : m_wires) {
                if (wire.m_nFromPin == pin.m_nId)
                    wire.m_strFrom = strNew;
                else if (wire.m_nToPin == pin.m_nId)
                    wire.m_strTo = strNew;
            }
            pin.m_strOwner = strNew;
        }
        if (pin.m_strPeer == strOld)
            pin.m_strPeer = strNew;
    }
}

bool CQuillPCView::CanAutoLayout() const
{
    return !m_items.IsEmpty() && !m_bOnline && !m_bPanelMode && !m_bSimulate;
}

void CQuillPCView::OnAutoLayout()
{
    AutoLayout();
    // Routed before the snapshot, so that undo and redo bring the wires back as they are shown.
    RouteLaidOutWires();
    ClearSelection();
    // A diagram already laid out so is left as it was: no step, no modified mark.
    if (PushUndoStateIfChanged())
        MarkModified();
    InvalidateView();
}

bool CQuillPCView::CanAlign() const
{
    return m_nSelItems + m_nSelTexts > 1 && !m_bPanelMode && !m_bSimulate;
}

void CQuillPCView::Align(AlignEdge edge)
{
    const bool vertical = edge == AlignEdge::Top || edge == AlignEdge::Bottom;
    const bool largest = edge == AlignEdge::Bottom || edge == AlignEdge::Right;
    const auto itemCoord = [vertical](const CItemBase &item) { return vertical ? item.m_nY : item.m_nX; };
    const auto textCoord = [vertical](const CTextBox &box) { return vertical ? box.m_nY : box.m_nX; };

    int r = 0;
    if (!largest) {
        if (!m_selItems.empty() && m_items.GetAt(m_selItems.front()))
            r = itemCoord(*m_items[m_selItems.front()]);
        else if (!m_selTexts.empty() && m_texts.IsValidIndex(m_selTexts.front()))
            r = textCoord(m_texts[m_selTexts.front()]);
    }
    const auto better = [largest](int v, int current) { return largest ? v > current : v < current; };
    for (int i : m_selItems) {
        if (const CItemBase *pItem = m_items.GetAt(i); pItem && better(itemCoord(*pItem), r))
            r = itemCoord(*pItem);
    }
    for (int i : m_selTexts) {
        if (m_texts.IsValidIndex(i) && better(textCoord(m_texts[i]), r))
            r = textCoord(m_texts[i]);
    }

    const int base = vertical ? m_nPages * view::kPageHeight : view::kPageWidth;
    bool changed = false;
    for (int i : m_selTexts) {
        if (!m_texts.IsValidIndex(i))
            continue;
        CTextBox &box = m_texts[i];
        const CRect area = box.Area(); // diagram units, not the device extent of the last drawing
        const int extent = vertical ? area.Height() : area.Width();
        int target = r;
        if (largest && r + extent > base)
            target = base - extent;
        int &coord = vertical ? box.m_nY : box.m_nX;
        if (coord != target) {
            coord = target;
            changed = true;
        }
    }
    int target = r;
    if (largest && r + 52 > base)
        target = base - 52;
    // The line the blocks share moves as little as it must for each of them, with its name,
    // comment and caption, to stand wholly on one page.
    std::vector<CRect> boxes;
    for (int i : m_selItems) {
        if (const CItemBase *pItem = m_items.GetAt(i)) {
            CRect box = modeldraw::Footprint(*pItem);
            box.OffsetRect(vertical ? 0 : target - pItem->m_nX, vertical ? target - pItem->m_nY : 0);
            boxes.push_back(box);
        }
    }
    target += vertical ? diagram::FitOntoPages(boxes, 0, m_nPages).value_or(0) : diagram::ShiftWithinPageSides(boxes);
    for (int i : m_selItems) {
        CItemBase *pItem = m_items.GetAt(i);
        if (!pItem)
            continue;
        int &coord = vertical ? pItem->m_nY : pItem->m_nX;
        if (coord == target)
            continue;
        changed = true;
        const int old = coord;
        coord = target;
        if (vertical)
            MoveItemWithWires(0, target - old, i, 0);
        else
            MoveItemWithWires(target - old, 0, i, 0);
    }
    if (!changed)
        return;
    InvalidateView();
    PushUndoState();
    MarkModified();
}

void CQuillPCView::OnAlignTop()
{
    Align(AlignEdge::Top);
}

void CQuillPCView::OnAlignBottom()
{
    Align(AlignEdge::Bottom);
}

void CQuillPCView::OnAlignLeft()
{
    Align(AlignEdge::Left);
}

void CQuillPCView::OnAlignRight()
{
    Align(AlignEdge::Right);
}
