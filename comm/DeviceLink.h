#pragma once
// How the device dialogs reach the controller: one exchange at a time, reported later from the
// event loop, so no dialog ever waits on the window's thread.
#include <functional>
#include <string>

namespace devdlg {

// What became of one exchange, as a dialog needs it.
struct CLinkResult
{
    bool bOk = false;      // accepted (the reply is valid)
    bool bRefused = false; // the controller refused (its code in cCode)
    char cCode = 0;
    std::string reply;
};
using LinkDone = std::function<void(const CLinkResult &)>;
// Sends the request built by build (with the ID number in force when it goes out) of command
// index nIndex; done is called later from the event loop. False when the line is busy: done is
// then not called. A request still waiting for the line when wanted no longer holds (its dialog
// was closed) is not sent.
using LinkSend = std::function<bool(int nIndex, std::function<std::string()> build, LinkDone done,
                                    std::function<bool()> wanted)>;

} // namespace devdlg
