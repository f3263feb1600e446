// The view's timer table and its dispatcher.
#include "sim/ViewTimers.h"

#include "view/QuillPCView.h"

#include <algorithm>
#include <array>
#include <vector>

namespace viewtimers {

namespace {

constexpr std::array<CTimerEntry, 13> kTable{{
    {kSimulationStep, 400, &CQuillPCView::OnSimulationStep},
    {kTiming, 400, &CQuillPCView::OnTimingTick},
    {kFixedTime, 500, &CQuillPCView::OnFixedTimeTick},
    {kConnection, 400, nullptr},
    {kHmiKey, 2500, nullptr},
    {kLongPress, 1000, nullptr},
    {kLcdBlink, 400, nullptr},
    {kUpload, 200, nullptr},
    {kDownload, 400, nullptr},
    {kRunRequest, 400, nullptr},
    {kGoOnline, 1000, nullptr},
    {kBlockPoll, 800, nullptr},
    {kStatusPoll, 4000, nullptr},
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

} // namespace viewtimers

void CQuillPCView::OnTimer(int nIDEvent)
{
    if (Controller().OnTimer(nIDEvent))
        return;
    const viewtimers::CTimerEntry *pEntry = viewtimers::Find(nIDEvent);
    if (pEntry != nullptr && pEntry->pOnTick != nullptr)
        (this->*pEntry->pOnTick)();
}

void CQuillPCView::StartViewTimer(int nIDEvent)
{
    if (const viewtimers::CTimerEntry *pEntry = viewtimers::Find(nIDEvent))
        SetTimer(nIDEvent, pEntry->nPeriod);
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
}
