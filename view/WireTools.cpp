// The wire tool (two presses join two pins) and the split-point tool (insert or remove a junction
// pair). Pins are remembered by id between presses and resolved again at use, since an edit in
// between may have moved them in the pin list.
#include "view/QuillPCView.h"

#include "app/MessageDlg.h"
#include "model/OperandTable.h"
#include "platform/DialogRunner.h"
#include "res/resource.h"

#include <QMessageBox>

void CQuillPCView::WireToolPress(CPoint logical)
{
    if (m_bWireIdle && m_nHoverPinId > 0) {
        const CPinInfo *pPin = m_pins.FindById(m_nHoverPinId);
        if (!pPin)
            return;
        if (pPin->m_nDirection == 0 && pPin->m_nPeerPin != 0) {
            ::ShowMessage(IDS_WIRE_INPUT_TAKEN, this); // an input takes one wire only
            return;
        }
        m_nWireStartPinId = pPin->m_nId;
        m_bWireStarted = 1;
        m_bWireIdle = 0;
        m_ptWireStart = logical;
        m_ptWireEnd = logical;
        return;
    }
    if (m_bWireStarted && m_nHoverPinId > 0)
        FinishWire(m_nHoverPinId);
}

void CQuillPCView::WireToolRelease()
{
    // A drag from the start pin that ends on another pin makes the wire as a second press there
    // would; a release on the start pin itself leaves the wire started for a click on the end.
    if (m_bWireStarted && m_nHoverPinId > 0 && m_nHoverPinId != m_nWireStartPinId)
        FinishWire(m_nHoverPinId);
}

void CQuillPCView::FinishWire(int nEndPinId)
{
    const CPinInfo *pStart = m_pins.FindById(m_nWireStartPinId);
    const CPinInfo *pEnd = m_pins.FindById(nEndPinId);
    m_bWireStarted = 0;
    m_bWireIdle = 1;
    if (!pStart || !pEnd) {
        // The start pin went away since the first press: nothing to join.
        InvalidateView();
        return;
    }
    const CPinInfo start = *pStart;
    const CPinInfo end = *pEnd;
    const int nRefusal = ConnectionRefusal(start, end, 0, 0);
    // A refused connection changes nothing: no undo step, no modified mark, only the reason.
    if (CreateWire(start, end, 0)) {
        RouteDrawnWire(m_wires.GetCount() - 1);
        PushUndoState();
        MarkModified();
    }
    InvalidateView();
    if (nRefusal != 0)
        ::ShowMessage(nRefusal, this); // a wire that vanishes unexplained looks like a lost click
}

namespace {

void SplitError(const char *text)
{
    QMessageBox box(QMessageBox::NoIcon, QString(), QString::fromLatin1(text), QMessageBox::Ok);
    platform::RunModal(box);
}

int JunctionNumber(const std::string &name)
{
    try {
        return std::stoi(name);
    } catch (...) {
        return 0;
    }
}

} // namespace

int CQuillPCView::FirstWireEndingAt(const std::string &name) const
{
    for (int i = 0; i < m_wires.GetCount(); ++i) {
        if (m_wires[i].m_strTo == name)
            return i;
    }
    return -1;
}

int CQuillPCView::FirstWireStartingAt(const std::string &name) const
{
    for (int i = 0; i < m_wires.GetCount(); ++i) {
        if (m_wires[i].m_strFrom == name)
            return i;
    }
    return -1;
}

void CQuillPCView::SplitToolPress(CPoint page)
{
    SetViewCursor(IDCUR_SPLIT);
    ClearSelection();

    int sourceId = 0;
    int targetId = 0;
    const int hit = m_items.HitTest(page.x, page.y);
    if (hit < 0) {
        const int w = m_wires.HitTest(page.x, page.y, m_pins);
        if (w < 0)
            return;
        const CWire wire = m_wires[w];
        const int from = m_items.FindByName(wire.m_strFrom);
        const int to = m_items.FindByName(wire.m_strTo);
        if (m_items.IsEmpty() || from < 0 || to < 0) {
            SplitError("error on onlbuttondown split line");
            return;
        }
        if (m_items[from]->m_nType == 36) {
            SelectItem(from);
            const int n = JunctionNumber(wire.m_strFrom);
            const int into = FirstWireEndingAt(std::to_string(n - 1));
            const CPinInfo *pTarget = m_pins.FindById(wire.m_nToPin);
            const CPinInfo *pSource = into >= 0 ? m_pins.FindById(m_wires[into].m_nFromPin) : nullptr;
            if (!pTarget || !pSource) {
                SplitError("line 1392:error on onlbuttondown split line");
                return;
            }
            sourceId = pSource->m_nId;
            targetId = pTarget->m_nId;
        } else if (m_items[to]->m_nType == 36) {
            SelectItem(to);
            const int n = JunctionNumber(wire.m_strTo);
            const int out = FirstWireStartingAt(std::to_string(n + 1));
            const CPinInfo *pSource = m_pins.FindById(wire.m_nFromPin);
            const CPinInfo *pTarget = out >= 0 ? m_pins.FindById(m_wires[out].m_nToPin) : nullptr;
            if (!pTarget || !pSource) {
                SplitError("line 1425:error on onlbuttondown split line");
                return;
            }
            sourceId = pSource->m_nId;
            targetId = pTarget->m_nId;
        } else {
            if (!InsertSplitPoint(w))
                return; // refused: nothing changed
            // The cut wire now ends at the junction's entry half and a new one leaves its exit
            // half: both run anew, clear of what the cut wire kept clear of.
            RouteWires({w, m_wires.GetCount() - 1});
            PushUndoState();
            InvalidateView();
            MarkModified();
            return;
        }
    } else {
        const std::string name = m_items[hit]->m_strName;
        if (!IsJunctionName(name))
            return;
        SelectItem(hit);
        const int n = JunctionNumber(name);
        int into = -1;
        int out = -1;
        if (n % 2 != 0) {
            into = FirstWireEndingAt(name);
            out = FirstWireStartingAt(std::to_string(n + 1));
        } else {
            out = FirstWireStartingAt(name);
            into = FirstWireEndingAt(std::to_string(n - 1));
        }
        const CPinInfo *pSource = into >= 0 ? m_pins.FindById(m_wires[into].m_nFromPin) : nullptr;
        const CPinInfo *pTarget = out >= 0 ? m_pins.FindById(m_wires[out].m_nToPin) : nullptr;
        if (!pSource || !pTarget) {
            SplitError("error in onlbuttondown split!");
            return;
        }
        sourceId = pSource->m_nId;
        targetId = pTarget->m_nId;
    }

    // Join: the pair goes with the wires on it, then source and target are wired directly.
    DeleteSelection();
    const int source = m_pins.FindIndexById(sourceId);
    const int target = m_pins.FindIndexById(targetId);
    if (source >= 0 && target >= 0) {
        AddWireBetweenPins(source, target);
        // The user took the pair out: the wire keeps two bends, whatever they touch.
        RouteWires({m_wires.GetCount() - 1});
    }
    PushUndoState();
    InvalidateView();
    MarkModified();
}
