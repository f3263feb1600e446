#pragma once
// The desktop session's end (a logout or a shutdown) as the session manager asks the program
// about it. The desktop's request comes through this, and so does a test's.

namespace app {

class CSessionEnd
{
public:
    CSessionEnd() = default;
    virtual ~CSessionEnd() = default;
    CSessionEnd(const CSessionEnd &) = delete;
    CSessionEnd &operator=(const CSessionEnd &) = delete;

    // Whether the program may ask the user now; waits for the session manager's leave.
    virtual bool AllowsInteraction() = 0;
    // The session does not end: the user cancelled a question, or a close could not end in time.
    virtual void Cancel() = 0;
    // The program has done asking: other programs may ask theirs.
    virtual void Release() = 0;
};

} // namespace app
