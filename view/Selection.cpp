// Selection as a whole: clearing, selecting, select all, deleting with what hangs on the deleted
// elements, erasing text boxes, and the double click that edits what it hits.
#include "view/QuillPCView.h"

#include "app/QuillPCDoc.h"
#include "dialogs/TextEntryDlg.h"
#include "model/OperandTable.h"
#include "platform/DialogRunner.h"
#include "sim/ViewTimers.h"

#include <QCursor>
#include <algorithm>

// Keeps the diagram's selection in three index lists with matching counts, one overall flag, and a
// mark on the elements themselves, and carries out deletion and double-click editing on it. The
// select methods append to the lists, deletion sorts them from high to low and removes elements
// along with the wires, pins and operand reservations that depend on them, and clearing resets
// every copy of the state together. The indexes hold only while the element lists keep their
// order, so removing elements must end with stale indexes dropped.
void CQuillPCView::ClearSelection()
{
    m_bHasSelection = 0;
    m_selItems.clear();
    m_selTexts.clear();
    m_selWires.clear();
    m_nSelItems = 0;
    m_nSelTexts = 0;
    m_nSelWires = 0;
    for (const auto &pItem : m_items)
        pItem->m_bSelected = 0;
    for (CTextBox &box : m_texts)
        box.m_bSelected = 0;
    for (CWire &wire : m_wires)
        wire.m_bSelected = 0;
}

// Appends without looking for the index in the list, so callers clear the selection first or
// otherwise avoid a repeat: deletion would act twice on a repeated index. An index without an item
// changes nothing.
void CQuillPCView::SelectItem(int nIndex)
{
    CItemBase *pItem = m_items.GetAt(nIndex);
    if (!pItem)
        return;
    pItem->m_bSelected = 1;
    m_selItems.push_back(nIndex);
    m_nSelItems = static_cast<int>(m_selItems.size());
    m_bHasSelection = 1;
}

void CQuillPCView::SelectText(int nIndex)
{
    if (!m_texts.IsValidIndex(nIndex))
        return;
    m_texts[nIndex].m_bSelected = 1;
    m_selTexts.push_back(nIndex);
    m_nSelTexts = static_cast<int>(m_selTexts.size());
    m_bHasSelection = 1;
}

void CQuillPCView::SelectWire(int nIndex)
{
    if (!m_wires.IsValidIndex(nIndex))
        return;
    m_wires[nIndex].m_bSelected = 1;
    m_selWires.push_back(nIndex);
    m_nSelWires = static_cast<int>(m_selWires.size());
    m_bHasSelection = 1;
}

// Removing from the highest index down keeps the remaining ones valid. With 1, 4, 2 selected the
// order becomes 4, 2, 1, and removing 4 leaves 2 and 1 where they were.
void CQuillPCView::SortSelectionDescending()
{
    const auto sortDown = [](std::deque<int> &list) { std::sort(list.begin(), list.end(), std::greater<int>()); };
    sortDown(m_selItems);
    sortDown(m_selTexts);
    sortDown(m_selWires);
}

// Marks the operand of a block as unused again. It reads the name, number and mode from the item,
// so it must run before the item is removed.
void CQuillPCView::ReleaseOperand(const CItemBase &item)
{
    COperandTable *pTable = OperandTable();
    if (!pTable)
        return;
    const int type = item.m_nType;
    if (type >= 2 && type <= 13) {
        // Found by name: an operand's number does not map to its entry one to one.
        if (COperandGroup *pGroup = pTable->GroupOfType(type)) {
            const int index = pGroup->FindIndex(item.m_strName);
            if (index >= 0)
                pGroup->SetUsed(index, false);
        }
        return;
    }
    switch (type) {
    case 20: {
        const auto &timer = static_cast<const CTimer &>(item);
        pTable->m_timers.SetUsed(timer.m_nNumber, false);
        // A timer in mode 6 holds a second number, which is released along with the first.
        if (timer.m_nMode == 6)
            pTable->m_timers.SetUsed(timer.m_nNumber2, false);
        break;
    }
    case 21: {
        const auto &counter = static_cast<const CCounter &>(item);
        pTable->m_counters.SetUsed(counter.m_nNumber, false);
        if (counter.m_nMode >= 6)
            ChangeHighModeCounters(-1);
        break;
    }
    case 22:
        pTable->m_rtcs.SetUsed(static_cast<const CRTC &>(item).m_nNumber, false);
        break;
    case 23:
        pTable->m_comparators.SetUsed(static_cast<const CAnalogCompare &>(item).m_nNumber, false);
        break;
    default:
        break;
    }
}

// Undoes what the wire left on its pins: the start pin counts its links, while the end pin records
// a single peer. The two tests are independent, so a wire with both ends on one pin is handled
// too.
void CQuillPCView::UnhookWire(const CWire &wire)
{
    for (CPinInfo &pin : m_pins) {
        if (pin.m_nId == wire.m_nFromPin)
            pin.m_nLinkCount -= 1;
        if (pin.m_nId == wire.m_nToPin) {
            pin.m_nPeerPin = 0;
            pin.m_strPeer.clear();
        }
    }
}

void CQuillPCView::DeleteSelection()
{
    m_nHoverItem = -1;
    SelectWireSplitPoints();
    SortSelectionDescending();
    if (!m_bHasSelection)
        return;

    // Selected wires go before the items, because deleting an item also removes its attached wires
    // and would shift the indexes stored here.
    for (int index : m_selWires) {
        if (!m_wires.IsValidIndex(index))
            continue;
        UnhookWire(m_wires[index]);
        m_wires.RemoveAt(index);
    }

    for (int index : m_selItems) {
        CItemBase *pItem = m_items.GetAt(index);
        if (!pItem)
            continue;
        // Wires and pins refer to their block by name, so this one key finds both.
        const std::string name = pItem->m_strName;
        ReleaseOperand(*pItem);
        // The position advances only when a wire is kept, since a removal moves the next wire into
        // the same place.
        for (int w = 0; w < m_wires.GetCount();) {
            if (m_wires[w].m_strFrom == name || m_wires[w].m_strTo == name) {
                // Runs while the wire still exists, so the pin at the far end, on a block that may
                // stay, loses its link as well.
                UnhookWire(m_wires[w]);
                m_wires.RemoveAt(w);
            } else {
                ++w;
            }
        }
        for (int p = 0; p < m_pins.GetCount();) {
            if (m_pins[p].m_strOwner == name)
                m_pins.RemoveAt(p);
            else
                ++p;
        }
        m_items.RemoveAt(index);
    }

    for (int index : m_selTexts) {
        if (m_texts.IsValidIndex(index))
            m_texts.RemoveAt(index);
    }

    ClearSelection();
    m_bHasSelection = 0;
}

void CQuillPCView::OnEditDelete()
{
    // Nothing selected, or an empty diagram emptied again, deletes nothing: no step, no mark.
    DeleteSelection();
    if (PushUndoStateIfChanged())
        MarkModified();
    InvalidateView();
}

bool CQuillPCView::CanDeleteFromMenu() const
{
    return m_bHasSelection && !m_bPanelMode && !m_bSimulate && !m_bOnline;
}

// Unlike the menu command, this one stays available in panel mode.
bool CQuillPCView::CanDeleteFromTool() const
{
    return m_bHasSelection && !m_bOnline && !m_bSimulate;
}

void CQuillPCView::OnEditSelectAll()
{
    ClearSelection();
    for (int i = 0; i < m_items.GetCount(); ++i)
        SelectItem(i);
    for (int i = 0; i < m_texts.GetCount(); ++i)
        SelectText(i);
    for (int i = 0; i < m_wires.GetCount(); ++i)
        SelectWire(i);
    m_bHasSelection = (m_nSelItems > 0 || m_nSelTexts > 0 || m_nSelWires > 0) ? 1 : 0;
    InvalidateView();
}

bool CQuillPCView::CanEraseTextBoxes() const
{
    return !m_texts.IsEmpty() && !m_bPanelMode && !m_bSimulate && !m_bOnline;
}

void CQuillPCView::OnEraseTextBoxes()
{
    // Every text box is about to go, so their stored indexes are dropped, while selected items and
    // wires stay selected.
    m_selTexts.clear();
    m_nSelTexts = 0;
    for (int i = m_texts.GetCount() - 1; i >= 0; --i)
        m_texts.RemoveAt(i);
    if (m_nSelItems == 0 && m_nSelWires == 0)
        m_bHasSelection = 0;
    PushUndoState();
    MarkModified();
    InvalidateView();
}

// Selects the item and the text box under the point, then opens one editor. Text wins when both
// are hit, and wires are not tested. The early return leaves the existing selection untouched.
void CQuillPCView::OnLButtonDblClk(unsigned int /*nFlags*/, CPoint point)
{
    if (m_bPanelMode || m_bOnline || m_nTool == 36)
        return;
    // The same mapping as the painter and the press, so the element edited is the one drawn here.
    const CPoint page = ClientToPage(point);

    ClearSelection();
    m_nHoverItem = -1;
    const int item = m_items.HitTest(page.x, page.y);
    if (item >= 0) {
        SelectItem(item);
        m_nSelItems = 1;
    }
    const int text = m_texts.HitTest(page.x, page.y);
    if (text >= 0) {
        SelectText(text);
        m_nSelTexts = 1;
    }
    InvalidateView();
    // With a block tool chosen, the first press of this double click was refused for the block
    // under it; the double click opens that block, which says more than the refusal would.
    if (m_bHasSelection)
        KillTimer(viewtimers::kPlaceRefusal);

    if (!m_bHasSelection)
        return;
    if (m_nSelTexts > 0) {
        EditTextBox();
        return;
    }
    if (m_nSelItems > 0) {
        const int type = m_items.GetAt(item)->m_nType;
        // During simulation, blocks of these types are selected but their properties do not open.
        if (m_bSimulate && (type == 2 || type == 3 || type == 4 || type == 6))
            return;
        EditItemProperties(item);
    }
}

// Edits only the first selected text box. Cancelling or accepting unchanged text leaves no undo
// step and no modified mark.
void CQuillPCView::EditTextBox()
{
    if (m_selTexts.empty() || !m_texts.IsValidIndex(m_selTexts.front()))
        return;
    const int index = m_selTexts.front();
    CTextEntryDlg dlg(nullptr);
    dlg.SetPosition(QCursor::pos());
    dlg.m_strText = m_texts[index].m_strText;
    if (platform::RunModal(dlg) != QDialog::Accepted)
        return;
    if (dlg.m_strText == m_texts[index].m_strText)
        return;
    m_texts[index].m_strText = dlg.m_strText;
    // The undo state is pushed after the new text is stored, the same order as in the deleting
    // handlers.
    PushUndoState();
    InvalidateView();
    MarkModified();
}
