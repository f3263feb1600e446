// The view's timer table and its dispatcher.
#include "sim/ViewTimers.h"

#include "view/QuillPCView.h"

#include <algorithm>
#include <array>
#include <vector>

namespace viewtimers {

namespace {

constexpr std::array<CTimerEntry, 14> kTable{{
    {kSimulationStep, 400, 0, &CQuillPCView::OnSimulationStep},
    {kTiming, 400, 0, &CQuillPCView::OnTimingTick},
    {kFixedTime, 500, 0, &CQuillPCView::OnFixedTimeTick},
    {kConnection, 400, 0, nullptr},
    {kHmiKey, 2500, 2000, &CQuillPCView::OnHmiKeyTick},
    {kLongPress, 1000, 0, &CQuillPCView::OnLongPressTick},
    {kLcdBlink, 400, 700, &CQuillPCView::OnLcdBlinkTick},
    {kUpload, 200, 0, nullptr},
    {kDownload, 400, 0, nullptr},
    {kRunRequest, 400, 0, nullptr},
    {kGoOnline, 1000, 0, nullptr},
    // Started with the desktop's double-click time, which the table cannot know.
    {kPlaceRefusal, 0, 0, &CQuillPCView::OnPlaceRefusalTick},
    {kBlockPoll, 800, 0, nullptr},
    {kStatusPoll, 4000, 2000, nullptr},
}};

} // namespace

std::span<const CTimerEntry> Table()
{
    return kTable;
}

const CTimerEntry *Find(int nId)
{
    const auto it =
        std::find_if(kTable.begin(), kTable.end(), [nId](const CTimerEntry &entry) { return entry.nId == nId; });
    return it == kTable.end() ? nullptr : &*it;
}

int PeriodOf(int nId, bool bAlternate)
{
    const CTimerEntry *pEntry = Find(nId);
    if (pEntry == nullptr)
        return 0;
    return bAlternate && pEntry->nAltPeriod > 0 ? pEntry->nAltPeriod : pEntry->nPeriod;
}

} // namespace viewtimers

void CQuillPCView::OnTimer(int nIDEvent)
{
    if (Controller().OnTimer(nIDEvent))
        return;
    const viewtimers::CTimerEntry *pEntry = viewtimers::Find(nIDEvent);
    if (pEntry != nullptr && pEntry->pOnTick != nullptr)
        (this->*pEntry->pOnTick)();
}

void CQuillPCView::StartViewTimer(int nIDEvent, bool bAlternatePeriod)
{
    if (const int nPeriod = viewtimers::PeriodOf(nIDEvent, bAlternatePeriod); nPeriod > 0)
        SetTimer(nIDEvent, nPeriod);
}

void CQuillPCView::InitSimulation()
{
    SetTickOrder(std::vector<int>(std::begin(viewtimers::kTickOrder), std::end(viewtimers::kTickOrder)));
    // Every mode-7 counter shares the one window timer: enabling one restarts the window of all,
    // disabling one stops it for all (the controller behaves the same way).
    m_sim.m_runFixedTimeTimer = [this](bool bRun) {
        if (bRun)
            StartViewTimer(viewtimers::kFixedTime);
        else
            KillTimer(viewtimers::kFixedTime);
    };
    m_panelModeChanged = [this](bool bPanelMode) { FollowPanelMode(bPanelMode); };
}
