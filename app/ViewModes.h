#pragma once

class CQuillPCView;

namespace app {

// How the closer of a project window treats a view that simulates or is online while it asks.
struct LeaveModeQuestion
{
    // The child frame holds the simulation steps still during the question.
    bool bPauseSimulation = false;
    // The frames let a poll already on the line finish; it does so from the event loop while the
    // question is up, whoever asks.
    bool bLetPollFinish = false;
};

// Asks before a simulating or online view goes away and leaves that mode when the user agrees;
// a view in neither mode needs no question. False when the user keeps the mode: the view then
// runs on as before.
bool ConfirmLeavingActiveMode(CQuillPCView &view, LeaveModeQuestion how);

} // namespace app
