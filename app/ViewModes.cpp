// The mode toggles of the view that the frames and the document call before closing a project.
// Simulation is the simulator's (sim/); online mode needs a connected controller, which nothing
// here sets up, so only its leaving half has effects.
#include "app/ViewModes.h"

#include "app/AppResources.h"
#include "app/MessageDlg.h"
#include "app/ModelCatalogue.h"
#include "comm/Controller.h"
#include "res/resource.h"
#include "sim/ViewTimers.h"
#include "view/QuillPCView.h"


void CQuillPCView::OnOnline()
{
    // Switching on needs the controller's answers; both directions belong to the connection.
    if (m_bOnline)
        Controller().SwitchOffline(true);
    else
        Controller().SwitchOnline();
}

int CQuillPCView::GetModelFlags(int nIndex)
{
    return ModelFlagsOf(nIndex);
}

app::LeaveMode app::ConfirmLeavingActiveMode(CQuillPCView &view, LeaveModeQuestion how)
{
    if (view.m_bSimulate) {
        // The question pauses the whole simulation, the windows of the mode-7 counters with it.
        const bool bFixedTime = how.bPauseSimulation && view.KillTimer(viewtimers::kFixedTime);
        if (how.bPauseSimulation) {
            view.KillTimer(viewtimers::kSimulationStep);
            view.KillTimer(viewtimers::kTiming);
        }
        CConfirmDlg confirm;
        confirm.m_strText = app::LoadString(IDS_STOP_SIMULATION);
        if (confirm.DoModal() != 1) {
            if (how.bPauseSimulation && view.m_bSimulate) {
                view.StartViewTimer(viewtimers::kSimulationStep);
                view.StartViewTimer(viewtimers::kTiming);
                if (bFixedTime)
                    view.StartViewTimer(viewtimers::kFixedTime);
            }
            return LeaveMode::Kept;
        }
        view.OnSimulation();
    } else if (view.m_bOnline) {
        // No poll starts while the question is up; one on the line finishes from the event loop,
        // and the stop request waits for it.
        const int polls[] = {viewtimers::kConnection, viewtimers::kBlockPoll, viewtimers::kStatusPoll};
        for (const int id : polls)
            view.KillTimer(id);
        CConfirmDlg confirm;
        confirm.m_strText = app::LoadString(IDS_LEAVE_ONLINE);
        if (confirm.DoModal() != 1) {
            if (view.m_bOnline) {
                for (const int id : polls)
                    view.StartViewTimer(id);
            }
            return LeaveMode::Kept;
        }
        return view.Controller().StopForClosing(how.stopped) ? LeaveMode::Left : LeaveMode::Stopping;
    }
    return LeaveMode::Left;
}
