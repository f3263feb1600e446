#pragma once
// The one way projects close, whoever asks: the project window's close box, File > Close,
// File > Close All, the main window's close box and File > Exit.
#include <functional>
#include <utility>
#include <vector>

class CQuillPCDoc;
class CQuillPCView;

namespace app {

enum class CloseKind
{
    Project,     // one project: its window's close box, File > Close
    EachProject, // File > Close All: a project whose question was cancelled stays open, the next is asked
    Application, // the main window: a Cancel at any question ends the whole close
};

enum class CloseOutcome
{
    Closed,  // every project of the request is closed
    Kept,    // a question was cancelled (or another close runs): some project stays open
    Waiting, // the close waits for a controller and goes on from the event loop
};

struct CloseRequest
{
    std::vector<CQuillPCDoc *> docs;
    CloseKind kind;
    // The project window holds a simulation still while it asks.
    bool bPauseSimulation = false;
    // The view a project window's close asks about; otherwise each document's first view.
    CQuillPCView *pView = nullptr;
    // The save question (the document's own close checks leave it out).
    bool bAskSave = true;
    // Runs once a close that waited has ended, with whether every project closed.
    std::function<void(bool bClosed)> done;

    CloseRequest(std::vector<CQuillPCDoc *> projects, CloseKind how) : docs(std::move(projects)), kind(how) {}
};

// For each project in turn: a transfer or station search that runs on it is cancelled or waited
// for, as the user chooses; simulation or online mode is left once the user agrees (an online
// project's controller is stopped, and the close waits for the stop's answer); the changes are
// saved or dropped; then the project closes. A project the close waits for stays open meanwhile,
// and no question comes up over another program's message. Goes as far as it can at once.
CloseOutcome CloseProjects(CloseRequest request);

// True while a close asks or waits: no other close is taken meanwhile.
bool IsCloseRunning();

// A close asked for while another runs is not taken: the user is told what the running close
// waits for (nothing is said once it has ended).
void SayCloseUnderWay();

// The projects go without questions (the application ends): a close that waits is dropped.
void DropClose();

} // namespace app
