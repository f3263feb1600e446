// Undo and redo on whole-diagram snapshots: five parallel histories (pins, blocks, text boxes,
// wires, page count) that always move together, so their indices stay equal.
#include "view/QuillPCView.h"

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
