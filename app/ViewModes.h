#pragma once

#include <functional>

class CQuillPCView;

namespace app {

// How the close of a project treats a view that simulates or is online while it asks.
struct LeaveModeQuestion
{
    // The project window holds the simulation still during the question.
    bool bPauseSimulation = false;
    // Runs from the event loop once an online view's controller has been stopped, or the stop
    // has failed and been said.
    std::function<void()> stopped;
};

enum class LeaveMode
{
    Left,     // neither mode, or the mode left
    Kept,     // the user keeps the mode: the view runs on as before
    Stopping, // online left; the controller's stop is on its way (how.stopped follows)
};

// Asks before a simulating or online view goes away and leaves that mode when the user agrees;
// a view in neither mode needs no question. An online view leaves with the controller stopped:
// the port must not close under the stop, so the close waits for how.stopped. A poll already on
// the line finishes from the event loop while the question is up.
LeaveMode ConfirmLeavingActiveMode(CQuillPCView &view, LeaveModeQuestion how);

} // namespace app
