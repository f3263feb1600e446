// Undo and redo on whole-diagram snapshots: five parallel histories (pins, blocks, text boxes,
// wires, page count) that always move together, so their indices stay equal. Each snapshot shares
// with the one before it whatever the step left unchanged.
#include "view/QuillPCView.h"

#include "app/ProjectFile.h"
#include "app/QuillPCDoc.h"
#include "model/Blocks.h"
#include "platform/Archive.h"

#include <QByteArray>

#include <algorithm>
#include <functional>
#include <optional>
#include <tuple>
#include <typeinfo>
#include <vector>

// Every field counts but the run-time ones, which a snapshot holds at rest; held is compared as
// moved by the offset, as MoveUndoElement moves it.
bool SameUndoElement(const CPinInfo &live, const CPinInfo &held, CUndoOffset offset)
{
    const auto fields = [](const CPinInfo &p) {
        return std::tie(p.m_nId, p.m_nDirection, p.m_strOwner, p.m_nPeerPin, p.m_strPeer, p.m_nLinkCount, p.m_strPin,
                        p.m_nPeerIndex);
    };
    return live.m_nX == held.m_nX + offset.dx && live.m_nY == held.m_nY + offset.dy && fields(live) == fields(held);
}

bool SameUndoElement(const CWire &live, const CWire &held, CUndoOffset offset)
{
    const auto fields = [](const CWire &w) {
        return std::tie(w.m_strFrom, w.m_strTo, w.m_bSelected, w.m_rcEnds, w.m_nFromPin, w.m_nToPin, w.m_rcBends,
                        w.m_nDrawPage, w.m_nFromPage, w.m_nToPage, w.m_bPageMode);
    };
    if (live.m_points.size() != held.m_points.size() || fields(live) != fields(held))
        return false;
    for (std::size_t k = 0; k < live.m_points.size(); ++k) {
        if (live.m_points[k].x != held.m_points[k].x + offset.dx || live.m_points[k].y != held.m_points[k].y + offset.dy)
            return false;
    }
    return true;
}

bool SameUndoElement(const CTextBox &live, const CTextBox &held, CUndoOffset offset)
{
    const auto fields = [](const CTextBox &t) {
        return std::tie(t.m_bSelected, t.m_strText, t.m_rect, t.m_nFontSize, t.m_nExtra1, t.m_nExtra2, t.m_nPage,
                        t.m_fZoom, t.m_ptScreen, t.m_bPageMode);
    };
    return live.m_nX == held.m_nX + offset.dx && live.m_nY == held.m_nY + offset.dy && fields(live) == fields(held);
}

CUndoOffset UndoDisplacement(const CPinInfo &live, const CPinInfo &held)
{
    return {live.m_nX - held.m_nX, live.m_nY - held.m_nY};
}

CUndoOffset UndoDisplacement(const CWire &live, const CWire &held)
{
    if (live.m_points.empty() || held.m_points.empty())
        return {};
    return {live.m_points[0].x - held.m_points[0].x, live.m_points[0].y - held.m_points[0].y};
}

CUndoOffset UndoDisplacement(const CTextBox &live, const CTextBox &held)
{
    return {live.m_nX - held.m_nX, live.m_nY - held.m_nY};
}

void MoveUndoElement(CPinInfo &pin, CUndoOffset offset)
{
    pin.m_nX += offset.dx;
    pin.m_nY += offset.dy;
}

void MoveUndoElement(CWire &wire, CUndoOffset offset)
{
    for (CPoint &p : wire.m_points) {
        p.x += offset.dx;
        p.y += offset.dy;
    }
}

void MoveUndoElement(CTextBox &box, CUndoOffset offset)
{
    box.m_nX += offset.dx;
    box.m_nY += offset.dy;
}

void MoveUndoElement(CItemBase &item, CUndoOffset offset)
{
    item.m_nX += offset.dx;
    item.m_nY += offset.dy;
}

CPinInfo AtRest(const CPinInfo &pin)
{
    CPinInfo rest = pin;
    rest.m_nLevel = 0;
    rest.m_nPrevLevel = 0;
    return rest;
}

CWire AtRest(const CWire &wire)
{
    CWire rest = wire;
    rest.m_bHighlight = 0;
    rest.m_bSimulation = 0;
    rest.m_bOnline = 0;
    return rest;
}

CTextBox AtRest(const CTextBox &box)
{
    return box;
}

namespace {

// Everything a clone of a block carries: its project file record, and the values a clone copies
// that the file does not hold.
QByteArray CloneKey(std::unique_ptr<CItemBase> &clone)
{
    CArchiveWriter ar;
    {
        CItemList one;
        one.Add(std::move(clone));
        projectfile::WriteBlocks(ar, one);
        clone = one.Detach(0);
    }
    const CItemBase &item = *clone;
    ar.WriteString(typeid(item).name());
    ar.WriteString(item.m_strExtra);
    if (const auto *p = dynamic_cast<const CTimer *>(&item)) {
        for (float v : {p->m_fCurrent1, p->m_fCurrent2, p->m_fRunPreset1, p->m_fRunPreset2})
            ar.WriteFloat(v);
        for (int v : {p->m_bRunning, p->m_bRunning2, p->m_nElapsed, p->m_nElapsed2})
            ar.WriteInt32(v);
    } else if (const auto *p = dynamic_cast<const CCounter *>(&item)) {
        ar.WriteInt32(p->m_nCurrent);
        ar.WriteInt32(p->m_nRunState);
    } else if (const auto *p = dynamic_cast<const CRTC *>(&item)) {
        ar.WriteInt32(p->m_nRunState);
    } else if (const auto *p = dynamic_cast<const CAnalogCompare *>(&item)) {
        ar.WriteFloat(p->m_fValue1);
        ar.WriteFloat(p->m_fValue2);
    }
    return ar.Data();
}

} // namespace

CItemSnapshot::CItemSnapshot(CItemList &&list)
{
    std::vector<std::shared_ptr<const CItemBase>> blocks;
    for (auto &pItem : list)
        if (pItem)
            blocks.emplace_back(std::move(pItem));
    m_elements = CSharedElements<CItemBase>::Build(
        static_cast<int>(blocks.size()), nullptr,
        [](int, const CSharedElements<CItemBase>::Ref &) { return std::optional<CUndoOffset>(); },
        [&](int i) { return blocks[static_cast<std::size_t>(i)]; });
}

CItemSnapshot::CItemSnapshot(const CItemList &live, const CItemSnapshot *pPrevious,
                             const std::function<void(CItemBase &)> &atRest)
{
    // Clones as every snapshot has held them: blocks without a clone are left out.
    std::vector<std::unique_ptr<CItemBase>> clones;
    clones.reserve(static_cast<std::size_t>(live.GetCount()));
    for (const auto &pItem : live)
        if (auto clone = pItem ? pItem->Clone() : nullptr) {
            if (atRest)
                atRest(*clone);
            clones.push_back(std::move(clone));
        }
    using Ref = CSharedElements<CItemBase>::Ref;
    m_elements = CSharedElements<CItemBase>::Build(
        static_cast<int>(clones.size()), pPrevious ? &pPrevious->m_elements : nullptr,
        [&](int i, const Ref &old) -> std::optional<CUndoOffset> {
            std::unique_ptr<CItemBase> &clone = clones[static_cast<std::size_t>(i)];
            const CItemBase &held = *old.pElement;
            if (clone->m_nType != held.m_nType || clone->m_strName != held.m_strName)
                return std::nullopt;
            const CUndoOffset moved{clone->m_nX - held.m_nX, clone->m_nY - held.m_nY};
            std::unique_ptr<CItemBase> heldClone = held.Clone();
            if (!heldClone)
                return std::nullopt;
            MoveUndoElement(*heldClone, moved);
            if (CloneKey(clone) != CloneKey(heldClone))
                return std::nullopt;
            return CUndoOffset{moved.dx - old.offset.dx, moved.dy - old.offset.dy};
        },
        [&](int i) { return std::shared_ptr<const CItemBase>(std::move(clones[static_cast<std::size_t>(i)])); });
}

CItemList CItemSnapshot::DeepCopy() const
{
    CItemList list;
    for (int i = 0; i < GetCount(); ++i) {
        const auto ref = m_elements.RefAt(i);
        std::unique_ptr<CItemBase> clone = ref.pElement->Clone();
        if (!ref.offset.IsZero())
            MoveUndoElement(*clone, ref.offset);
        list.Add(std::move(clone));
    }
    return list;
}

CItemSnapshot::operator const CItemList &() const
{
    if (!m_pList)
        m_pList = std::make_shared<const CItemList>(DeepCopy());
    return *m_pList;
}

namespace {

// The snapshot the live diagram matches, which a new one shares what it can with; null for an
// empty history.
template <class Snapshot>
const Snapshot *CurrentSnapshot(const std::deque<Snapshot> &snapshots, int nCurrent)
{
    if (snapshots.empty())
        return nullptr;
    const auto index = std::min(static_cast<std::size_t>(std::max(nCurrent, 0)), snapshots.size() - 1);
    return &snapshots[index];
}

// Drops the redo tail, appends the snapshot and makes it the current one. The indices follow the
// queue itself, so a history whose indices went astray comes back in line.
template <class Collection>
void PushSnapshot(CUndoHistory<Collection> &history, typename CUndoHistory<Collection>::Snapshot snapshot)
{
    const auto keep = static_cast<std::size_t>(std::max(history.m_nCurrent, 0)) + 1;
    while (history.m_snapshots.size() > keep)
        history.m_snapshots.pop_back();
    history.m_snapshots.push_back(std::move(snapshot));
    history.m_nCurrent = static_cast<int>(history.m_snapshots.size()) - 1;
    history.m_nLast = history.m_nCurrent;
}

// A snapshot of the live collection sharing what it can with the history's current one.
template <class Collection>
typename CUndoHistory<Collection>::Snapshot SharedSnapshot(const CUndoHistory<Collection> &history,
                                                           const Collection &live)
{
    return {live, CurrentSnapshot(history.m_snapshots, history.m_nCurrent)};
}

template <class Collection>
void ResetHistory(CUndoHistory<Collection> &history, typename CUndoHistory<Collection>::Snapshot snapshot)
{
    history.m_snapshots.clear();
    history.m_snapshots.push_back(std::move(snapshot));
    history.m_nLast = 0;
    history.m_nCurrent = 0;
}

template <class Collection>
bool HasSnapshot(const CUndoHistory<Collection> &history, int nIndex)
{
    return nIndex >= 0 && nIndex <= history.m_nLast && nIndex < static_cast<int>(history.m_snapshots.size());
}

template <class Collection>
const typename CUndoHistory<Collection>::Snapshot &SnapshotAt(const CUndoHistory<Collection> &history, int nIndex)
{
    return history.m_snapshots[static_cast<std::size_t>(nIndex)];
}

} // namespace

namespace {

// A block as leaving the simulation leaves it: the values of the run are not the diagram's.
void RestAfterSimulation(CItemBase &item, bool bKeepCounts)
{
    item.m_strExtra.clear(); // the caption the run drew; the next drawing makes it again
    if (auto *pTimer = dynamic_cast<CTimer *>(&item)) {
        pTimer->m_fCurrent1 = pTimer->m_fCurrent2 = 0.0f;
        pTimer->m_nElapsed = pTimer->m_nElapsed2 = 0;
        pTimer->m_bRunning = pTimer->m_bRunning2 = 0;
    } else if (auto *pCounter = dynamic_cast<CCounter *>(&item)) {
        const int nMode = pCounter->m_nMode;
        if (!(bKeepCounts && (nMode == 2 || nMode == 3 || nMode == 5)))
            pCounter->m_nCurrent = 0;
    }
}

} // namespace

namespace {

// One snapshot of each of the six histories, taken together.
struct CUndoStep
{
    CUndoHistory<CPinList>::Snapshot pins;
    CItemSnapshot items;
    CUndoHistory<CTextBoxList>::Snapshot texts;
    CUndoHistory<CWireList>::Snapshot wires;
    int nPages = 0;
    CUserGlyphSnapshot glyphs;
};

CUndoStep TakeUndoStep(const CQuillPCView &view)
{
    // A snapshot holds the diagram at rest, whichever command takes it while the simulation runs:
    // undo and redo after leaving must not bring back the run's values and colours.
    std::function<void(CItemBase &)> atRest;
    if (view.m_bSimulate) {
        const bool bKeepCounts = view.m_deviceSettings[3] == 1;
        atRest = [bKeepCounts](CItemBase &item) { RestAfterSimulation(item, bKeepCounts); };
    }
    return {SharedSnapshot(view.m_undoPins, view.m_pins),
            CItemSnapshot(view.m_items, CurrentSnapshot(view.m_undoItems.m_snapshots, view.m_undoItems.m_nCurrent),
                          atRest),
            SharedSnapshot(view.m_undoTexts, view.m_texts),
            SharedSnapshot(view.m_undoWires, view.m_wires),
            int(view.m_nPages),
            view.UserGlyphSnapshot()};
}

void PushUndoStep(CQuillPCView &view, CUndoStep step)
{
    PushSnapshot(view.m_undoPins, std::move(step.pins));
    PushSnapshot(view.m_undoItems, std::move(step.items));
    PushSnapshot(view.m_undoTexts, std::move(step.texts));
    PushSnapshot(view.m_undoWires, std::move(step.wires));
    PushSnapshot(view.m_undoPages, step.nPages);
    PushSnapshot(view.m_undoGlyphs, std::move(step.glyphs));
}

} // namespace

void CQuillPCView::PushUndoState()
{
    PushUndoStep(*this, TakeUndoStep(*this));
}

bool CQuillPCView::PushUndoStateIfChanged()
{
    CUndoStep step = TakeUndoStep(*this);
    const auto *pPins = CurrentSnapshot(m_undoPins.m_snapshots, m_undoPins.m_nCurrent);
    const auto *pItems = CurrentSnapshot(m_undoItems.m_snapshots, m_undoItems.m_nCurrent);
    const auto *pTexts = CurrentSnapshot(m_undoTexts.m_snapshots, m_undoTexts.m_nCurrent);
    const auto *pWires = CurrentSnapshot(m_undoWires.m_snapshots, m_undoWires.m_nCurrent);
    const auto *pPages = CurrentSnapshot(m_undoPages.m_snapshots, m_undoPages.m_nCurrent);
    const auto *pGlyphs = CurrentSnapshot(m_undoGlyphs.m_snapshots, m_undoGlyphs.m_nCurrent);
    if (pPins && pItems && pTexts && pWires && pPages && pGlyphs) {
        // The snapshots share every element the diagram left alone, so an untouched diagram gives
        // the current snapshots back.
        if (step.pins.SameAs(*pPins) && step.items.SameAs(*pItems) && step.texts.SameAs(*pTexts) &&
            step.wires.SameAs(*pWires) && step.nPages == *pPages && step.glyphs == *pGlyphs)
            return false;
        // Elements differ too where a drawing rewrote what it derives (captions, pages, routes,
        // measured text frames) or a selection changed: only what the project holds makes a step.
        if (projectfile::StoredContent(*this) ==
            projectfile::StoredContent(pTexts->ToList(), pItems->DeepCopy(), pWires->ToList(), pPins->ToList(),
                                       *pPages, pGlyphs->glyphs))
            return false;
    }
    PushUndoStep(*this, std::move(step));
    return true;
}

CUserGlyphSnapshot CQuillPCView::UserGlyphSnapshot() const
{
    return {m_userGlyphs, m_nUserGlyphs};
}

void CQuillPCView::ResetUndoHistory()
{
    ResetHistory(m_undoPins, {m_pins});
    ResetHistory(m_undoItems, {m_items.DeepCopy()});
    ResetHistory(m_undoTexts, {m_texts});
    ResetHistory(m_undoWires, {m_wires});
    ResetHistory(m_undoPages, int(m_nPages));
    ResetHistory(m_undoGlyphs, UserGlyphSnapshot());
}

void CQuillPCView::ClearNewestWireHighlights()
{
    if (m_undoWires.m_snapshots.empty())
        return;
    // The newest snapshot shares its wires with older ones, which keep their highlights.
    auto &newest = m_undoWires.m_snapshots.back();
    newest = newest.With([](const CWire &wire) { return wire.m_bHighlight != 0; },
                         [](CWire &wire) { wire.m_bHighlight = 0; });
}

// The text box history's indices stand for all six.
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
    // All six must hold the target: a history out of step would restore a mixed diagram.
    if (!HasSnapshot(m_undoItems, nTarget) || !HasSnapshot(m_undoTexts, nTarget) ||
        !HasSnapshot(m_undoWires, nTarget) || !HasSnapshot(m_undoPins, nTarget) ||
        !HasSnapshot(m_undoPages, nTarget) || !HasSnapshot(m_undoGlyphs, nTarget))
        return false;

    // Fresh copies: the snapshot keeps its own, so it can be restored again.
    m_undoItems.m_nCurrent = nTarget;
    m_items = SnapshotAt(m_undoItems, nTarget).DeepCopy();
    RebuildOperandUsage();
    m_sim.TakeHSInputSettings();

    m_undoTexts.m_nCurrent = nTarget;
    m_texts = SnapshotAt(m_undoTexts, nTarget).ToList();
    m_undoWires.m_nCurrent = nTarget;
    m_wires = SnapshotAt(m_undoWires, nTarget).ToList();
    m_undoPins.m_nCurrent = nTarget;
    m_pins = SnapshotAt(m_undoPins, nTarget).ToList();
    m_undoPages.m_nCurrent = nTarget;
    m_nPages = SnapshotAt(m_undoPages, nTarget);
    m_undoGlyphs.m_nCurrent = nTarget;
    m_userGlyphs = SnapshotAt(m_undoGlyphs, nTarget).glyphs;
    m_nUserGlyphs = SnapshotAt(m_undoGlyphs, nTarget).nCount;

    ClearSelection();
    MarkModified();
    m_nHoverItem = -1;
    InvalidateView();
    return true;
}
