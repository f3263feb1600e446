#pragma once

#include <functional>

class CQuillPCView;

namespace app {

// How the closer of a project window treats a view that simulates or is online while it asks.
struct LeaveModeQuestion
{
    // The child frame holds the simulation steps still during the question.
    bool bPauseSimulation = false;
    // Repeats the close that asked, once an online view's controller has been stopped.
    std::function<void()> closeAgain;
};

// Asks before a simulating or online view goes away and leaves that mode when the user agrees;
// a view in neither mode needs no question. False when the user keeps the mode: the view then
// runs on as before. An online view leaves with the controller stopped: the port must not close
// under the stop, so this returns false while the stop goes out, and how.closeAgain runs once it
// has been answered or has failed (and been said). A poll already on the line finishes from the
// event loop while the question is up, whoever asks.
bool ConfirmLeavingActiveMode(CQuillPCView &view, LeaveModeQuestion how);

// True while a closing project waits for its controller to stop: the frames take no other close
// request meanwhile.
bool IsWaitingForStop();

} // namespace app
