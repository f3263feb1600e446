// Undo and redo on whole-diagram snapshots: five parallel histories (pins, blocks, text boxes,
// wires, page count) that always move together, so their indices stay equal.
#include "view/QuillPCView.h"

#include "app/QuillPCDoc.h"

#include <algorithm>

namespace {

// Drops the redo tail, appends the snapshot and makes it the current one. The indices follow the
// queue itself, so a history whose indices went astray comes back in line.
template <class Snapshot>
void PushSnapshot(CUndoHistory<Snapshot> &history, Snapshot snapshot)
{
    const auto keep = static_cast<std::size_t>(std::max(history.m_nCurrent, 0)) + 1;
    while (history.m_snapshots.size() > keep)
        history.m_snapshots.pop_back();
    history.m_snapshots.push_back(std::move(snapshot));
    history.m_nCurrent = static_cast<int>(history.m_snapshots.size()) - 1;
    history.m_nLast = history.m_nCurrent;
}

template <class Snapshot>
void ResetHistory(CUndoHistory<Snapshot> &history, Snapshot snapshot)
{
    history.m_snapshots.clear();
    history.m_snapshots.push_back(std::move(snapshot));
    history.m_nLast = 0;
    history.m_nCurrent = 0;
}

template <class Snapshot>
bool HasSnapshot(const CUndoHistory<Snapshot> &history, int nIndex)
{
    return nIndex >= 0 && nIndex <= history.m_nLast && nIndex < static_cast<int>(history.m_snapshots.size());
}

template <class Snapshot>
const Snapshot &SnapshotAt(const CUndoHistory<Snapshot> &history, int nIndex)
{
    return history.m_snapshots[static_cast<std::size_t>(nIndex)];
}

} // namespace

void CQuillPCView::PushUndoState()
{
    PushSnapshot(m_undoPins, CPinList(m_pins));
    PushSnapshot(m_undoItems, m_items.DeepCopy());
    PushSnapshot(m_undoTexts, CTextBoxList(m_texts));
    PushSnapshot(m_undoWires, CWireList(m_wires));
    PushSnapshot(m_undoPages, int(m_nPages));
}

void CQuillPCView::ResetUndoHistory()
{
    ResetHistory(m_undoPins, CPinList(m_pins));
    ResetHistory(m_undoItems, m_items.DeepCopy());
    ResetHistory(m_undoTexts, CTextBoxList(m_texts));
    ResetHistory(m_undoWires, CWireList(m_wires));
    ResetHistory(m_undoPages, int(m_nPages));
}

void CQuillPCView::ClearNewestWireHighlights()
{
    if (m_undoWires.m_snapshots.empty())
        return;
    for (CWire &wire : m_undoWires.m_snapshots.back())
        wire.m_bHighlight = 0;
}

// The text box history's indices stand for all five.
bool CQuillPCView::CanUndo() const
{
    return m_undoTexts.m_nCurrent > 0;
}

bool CQuillPCView::CanRedo() const
{
    return m_undoTexts.m_nCurrent < m_undoTexts.m_nLast;
}

bool CQuillPCView::OnUpdateEditUndo() const
{
    return CanUndo() && !m_bPanelMode && !m_bSimulate && !m_bOnline;
}

bool CQuillPCView::OnUpdateEditRedo() const
{
    return CanRedo() && !m_bPanelMode && !m_bSimulate && !m_bOnline;
}

void CQuillPCView::OnEditUndo()
{
    if (CanUndo())
        RestoreUndoStep(m_undoTexts.m_nCurrent - 1);
}

void CQuillPCView::OnEditRedo()
{
    if (CanRedo())
        RestoreUndoStep(m_undoTexts.m_nCurrent + 1);
}

bool CQuillPCView::RestoreUndoStep(int nTarget)
{
    // All five must hold the target: a history out of step would restore a mixed diagram.
    if (!HasSnapshot(m_undoItems, nTarget) || !HasSnapshot(m_undoTexts, nTarget) ||
        !HasSnapshot(m_undoWires, nTarget) || !HasSnapshot(m_undoPins, nTarget) ||
        !HasSnapshot(m_undoPages, nTarget))
        return false;

    // Fresh clones: the snapshot keeps its own, so it can be restored again.
    m_undoItems.m_nCurrent = nTarget;
    m_items = SnapshotAt(m_undoItems, nTarget).DeepCopy();
    RebuildOperandUsage();

    m_undoTexts.m_nCurrent = nTarget;
    m_texts = SnapshotAt(m_undoTexts, nTarget);
    m_undoWires.m_nCurrent = nTarget;
    m_wires = SnapshotAt(m_undoWires, nTarget);
    m_undoPins.m_nCurrent = nTarget;
    m_pins = SnapshotAt(m_undoPins, nTarget);
    m_undoPages.m_nCurrent = nTarget;
    m_nPages = SnapshotAt(m_undoPages, nTarget);

    ClearSelection();
    MarkModified();
    m_nHoverItem = -1;
    InvalidateView();
    return true;
}
