// Moving a project to another controller model: only the models that can hold the diagram are
// offered, and the chosen one takes over the operand usage of the blocks already placed.
#include "view/ModelChange.h"

#include "view/QuillPCView.h"

#include "app/AppGlobals.h"
#include "app/AppResources.h"
#include "app/MainFrame.h"
#include "app/ModelCatalogue.h"
#include "app/ModelInfo.h"
#include "app/ModelSelectDlg.h"
#include "app/QuillPCDoc.h"
#include "model/Blocks.h"
#include "model/OperandTable.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {

// What the diagram asks of a model's numbered pool: how many numbers, and the highest one.
struct PoolDemand
{
    int nNumbers = 0;
    int nHighest = 0;

    void Use(int nNumber)
    {
        ++nNumbers;
        nHighest = std::max(nHighest, nNumber);
    }
    bool FitsIn(const COperandPool &pool) const { return nNumbers <= pool.GetCount() && nHighest <= pool.GetCount(); }
};

struct DiagramDemand
{
    std::array<std::vector<std::string>, KIND_COUNT> names; // operand names in use, by kind
    PoolDemand timers, counters, rtcs, comparators;
    bool bHighModeCounter = false;
};

COperandTable TableFor(const CModelInfo &m)
{
    return COperandTable(m.m_nInputs, m.m_nAnalogInputs, m.m_nOutputs, m.m_nX, m.m_nY, m.m_nH, m.m_nFastInputs,
                         m.m_nL, m.m_nMarkers, m.m_nNMarkers, m.m_nPwm, m.m_nShift, m.m_nTimers, m.m_nCounters,
                         m.m_nRtc, m.m_nAnalogComparators);
}

// A model can hold the diagram when it names every operand in use and has every pool number in
// use, so that carrying the usage over never reaches past a kind's operands.
bool ModelHolds(const CModelInfo &model, int nFlags, const DiagramDemand &demand)
{
    const COperandTable table = TableFor(model);
    for (int kind = 0; kind < KIND_COUNT; ++kind) {
        const COperandGroup &group = table.Group(kind);
        const auto &names = demand.names[static_cast<std::size_t>(kind)];
        if (static_cast<int>(names.size()) > group.GetCount())
            return false;
        for (const std::string &name : names)
            if (group.FindIndex(name) < 0)
                return false;
    }
    if (!demand.timers.FitsIn(table.m_timers) || !demand.counters.FitsIn(table.m_counters) ||
        !demand.rtcs.FitsIn(table.m_rtcs) || !demand.comparators.FitsIn(table.m_comparators))
        return false;
    // A counter in a high mode counts a high-speed input, which only some models have.
    return !demand.bHighModeCounter || HasHighSpeedCounterModes(nFlags);
}

void AddDemand(DiagramDemand &demand, const CItemBase &item)
{
    if (const int kind = OperandKindOfType(item.m_nType); kind >= 0) {
        demand.names[static_cast<std::size_t>(kind)].push_back(item.m_strName);
        return;
    }
    switch (item.m_nType) {
    case ITEM_TIMER: {
        const auto &timer = dynamic_cast<const CTimer &>(item);
        demand.timers.Use(timer.m_nNumber);
        if (timer.m_nMode == 6)
            demand.timers.Use(timer.m_nNumber2);
        break;
    }
    case ITEM_COUNTER: {
        const auto &counter = dynamic_cast<const CCounter &>(item);
        demand.counters.Use(counter.m_nNumber);
        if (counter.m_nMode >= 6)
            demand.bHighModeCounter = true;
        break;
    }
    case ITEM_RTC:
        demand.rtcs.Use(dynamic_cast<const CRTC &>(item).m_nNumber);
        break;
    case ITEM_ANALOG_COMPARE:
        demand.comparators.Use(dynamic_cast<const CAnalogCompare &>(item).m_nNumber);
        break;
    default:
        break;
    }
}

DiagramDemand DemandOf(const CItemList &items)
{
    DiagramDemand demand;
    for (const auto &pItem : items)
        AddDemand(demand, *pItem);
    return demand;
}

} // namespace

void CQuillPCView::CollectAllowedModels()
{
    const CQuillPCDoc *pDoc = GetDocument();
    if (!pDoc || pDoc->m_nModelCount < 1)
        return;

    const DiagramDemand demand = DemandOf(m_items);
    const int nModels = std::min(pDoc->m_nModelCount, static_cast<int>(pDoc->m_pModels.size()));
    for (int i = 0; i < nModels; ++i)
        if (ModelHolds(pDoc->m_pModels[static_cast<std::size_t>(i)], GetModelFlags(i), demand))
            m_allowedModels.push_back(i);
}

bool ModelHoldsProject(const CQuillPCView &view, int nModel)
{
    const CQuillPCDoc *pDoc = view.GetDocument();
    if (!pDoc || nModel < 0 || nModel >= static_cast<int>(pDoc->m_pModels.size()))
        return false;
    const CModelInfo &model = pDoc->m_pModels[static_cast<std::size_t>(nModel)];
    const int nFlags = CQuillPCView::GetModelFlags(nModel);
    if (!ModelHolds(model, nFlags, DemandOf(view.m_items)))
        return false;
    // Undo must never bring back a diagram the model cannot hold.
    for (const auto &snapshot : view.m_undoItems.m_snapshots) {
        DiagramDemand demand;
        for (int i = 0; i < snapshot.GetCount(); ++i)
            AddDemand(demand, *snapshot[i]);
        if (!ModelHolds(model, nFlags, demand))
            return false;
    }
    return true;
}

bool CQuillPCView::OnUpdateSelectModel() const
{
    return !m_bSimulate && !m_bOnline && (!m_bPanelMode || m_panel.m_nLcdScreen == 1);
}

void CQuillPCView::OnSelectModel()
{
    CQuillPCDoc *pDoc = GetDocument();
    if (!pDoc || !OnUpdateSelectModel())
        return;
    m_allowedModels.clear();
    CollectAllowedModels();

    CModelSelectDlg dlg;
    g_pNewDocView = this;
    dlg.m_bFiltered = 1;
    dlg.m_allowedModels = m_allowedModels;
    dlg.m_nModel = pDoc->m_nModel;
    dlg.m_pModel = pDoc->m_pModel.get();
    const int nModels = std::min(pDoc->m_nModelCount, static_cast<int>(pDoc->m_pModels.size()));
    dlg.m_pModels.assign(pDoc->m_pModels.begin(), pDoc->m_pModels.begin() + std::max(nModels, 0));
    for (int i = 0; i < nModels; ++i)
        dlg.m_pModels[static_cast<std::size_t>(i)].m_nIndex = i;
    dlg.m_astrDesc = pDoc->m_astrModelDesc;
    dlg.m_astrDesc.resize(static_cast<std::size_t>(std::max(nModels, 0)));

    if (dlg.DoModal() != QDialog::Accepted || !dlg.m_pModel || dlg.m_nModel == pDoc->m_nModel)
        return;

    const int nChosen = dlg.m_nModel;
    pDoc->m_nModel = nChosen;
    pDoc->m_nModelFlags = GetModelFlags(nChosen) & 0xFF;
    auto pNew = dlg.m_pModel->Clone();
    pNew->m_nIndex = nChosen;
    const std::unique_ptr<CModelInfo> pOld = pDoc->ReplaceModelRecord(std::move(pNew));
    pDoc->ChangeModelKeepUsage(*pOld);
    if (pDoc->m_pModel->m_nX == 0)
        m_deviceSettings[5] = 0;
    if (CMainFrame *pFrame = AfxGetMainWnd())
        pFrame->SetStatusText(4, app::ToDisplayText(pDoc->m_pModel->m_strName));
    // Nothing before the change can be undone: the old snapshots belong to another model.
    ResetUndoHistory();
    viewport()->update();
    pDoc->SetModifiedFlag(true);
}
