#pragma once
// Completions that free or replace project objects wait for the nested event loops.
//
// A modal dialog, a message box, a file or print dialog and a popup menu each run an event loop of
// their own inside the code that opened them, and that code goes on with the blocks, windows and
// views it holds once its loop ends. A reply, a timer or a queued call that arrives meanwhile
// must not pull those objects from under it: a read's diagram put in place, a project closed, the
// windows of a mode that ends, a project the controller's model replaces. Such a completion runs
// through AfterNestedLoops. The rule holds for the whole program, not per project: modal dialogs
// block every project window anyway, and many loops (message boxes, file dialogs) belong to no
// project one could name.
#include <functional>

class QObject;

namespace platform {

// A nested event loop runs while one of these lives: every exec() the program calls has one
// around it (RunModal has it for every dialog and message box).
class CNestedLoop
{
public:
    CNestedLoop();
    ~CNestedLoop();
    CNestedLoop(const CNestedLoop &) = delete;
    CNestedLoop &operator=(const CNestedLoop &) = delete;
};

bool NestedLoopOpen();

// Runs completion at once when no nested loop is open and none waits before it. Otherwise it
// waits, in order behind the others, and runs from the event loop once the last nested loop has
// ended; it is looked at again when it is due, since the code after an exec may open the next
// dialog before it returns. A completion whose owner is gone by then is dropped unrun.
// Only the part of a completion that frees or replaces objects belongs here: flags, the port's
// state and messages of failure stay timely, since a dialog may wait for them.
void AfterNestedLoops(QObject *owner, std::function<void()> completion);

// The context menus Qt's own widgets run with exec() (a scroll bar's, a spin box's, a project
// window's title bar) count as nested loops from now on, for as long as the application lives.
void CountWidgetContextMenus();

} // namespace platform
