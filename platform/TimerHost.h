#pragma once
#include <map>
#include <memory>
#include <vector>

class QObject;

// Window timers by id: SetTimer(id, ms) starts or restarts the timer with that id, KillTimer(id)
// stops it, and every expiry calls OnTimer(id) on the GUI thread. The view inherits it; tests call
// OnTimer directly instead of waiting.
class CTimerHost
{
public:
    CTimerHost();
    virtual ~CTimerHost();
    CTimerHost(const CTimerHost &) = delete;
    CTimerHost &operator=(const CTimerHost &) = delete;

    // Setting an id that runs already restarts it with the new period. Periods below 10 ms are
    // raised to 10 ms, as the desktop timers do. Returns false for a negative period.
    bool SetTimer(int nIDEvent, int nElapse);
    // Returns whether the timer ran. Safe to call from OnTimer, for its own id too.
    bool KillTimer(int nIDEvent);
    bool IsTimerSet(int nIDEvent) const;
    // Period in ms of a running timer, 0 when it does not run.
    int TimerPeriod(int nIDEvent) const;
    std::vector<int> ActiveTimers() const;
    void KillAllTimers();

    virtual void OnTimer(int nIDEvent);

private:
    class Dispatcher;
    friend class Dispatcher;
    struct Entry
    {
        int qtId = 0;
        int period = 0;
    };

    std::unique_ptr<Dispatcher> m_dispatcher;
    std::map<int, Entry> m_timers; // by our id
};
