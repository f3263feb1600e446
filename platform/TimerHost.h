#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

// Window timers by id: SetTimer(id, ms) starts or restarts the timer with that id, KillTimer(id)
// stops it, and every expiry calls OnTimer(id) on the GUI thread. The view inherits it; tests call
// OnTimer directly instead of waiting, or run the host on a manual clock and advance it by hand.
//
// Timers falling due together (within kTogetherMs of each other) run in one fixed order: first the
// ids of the tick order, in that order, then the others by id. A timer that falls behind (the
// thread was blocked) runs once and then keeps its own rhythm, as desktop timers do.
class CTimerHost
{
public:
    static constexpr int kTogetherMs = 10;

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

    // The ids that run first, in this order, when several fall due together.
    void SetTickOrder(std::vector<int> order);

    // From now on time stands still until AdvanceClock moves it: no timer fires by itself.
    void UseManualClock();
    // Moves the manual clock forward, running every expiry on the way in time order; does
    // nothing on the real clock.
    void AdvanceClock(int nMilliseconds);
    // Milliseconds on the host's clock (the manual clock starts at 0).
    std::int64_t ClockNow() const;

    virtual void OnTimer(int nIDEvent);

private:
    class Dispatcher;
    friend class Dispatcher;
    struct Entry
    {
        int period = 0;
        std::int64_t due = 0;
        std::uint64_t generation = 0;
    };

    void DispatchDue(std::int64_t now);
    void Arm();
    int Rank(int nIDEvent) const;

    std::unique_ptr<Dispatcher> m_dispatcher;
    std::map<int, Entry> m_timers; // by our id
    std::vector<int> m_tickOrder;
    std::uint64_t m_nextGeneration = 1;
    bool m_bManualClock = false;
    std::int64_t m_manualNow = 0;
};
