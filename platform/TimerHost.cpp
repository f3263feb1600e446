/*
 * Runs many timers, kept in a map by id, on a single Qt timer. Starting or stopping one changes
 * the map and then calls Arm, which sets the Qt timer for the earliest expiry. When that fires,
 * DispatchDue hands the due ids to the virtual OnTimer and Arm is called again. On the manual
 * clock Arm does nothing, and AdvanceClock drives DispatchDue itself.
 */
#include "platform/TimerHost.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimerEvent>

#include <algorithm>
#include <tuple>

namespace {
constexpr int kMinimumPeriod = 10;
}

// One Qt timer, armed for the earliest expiry of all the host's timers, so that expiries that
// fall due together can be run in the host's fixed order.
class CTimerHost::Dispatcher : public QObject
{
public:
    explicit Dispatcher(CTimerHost &host) : m_host(host) { m_clock.start(); }
    ~Dispatcher() override { Disarm(); }

    std::int64_t Now() const { return m_clock.elapsed(); }

    void ArmIn(std::int64_t ms)
    {
        Disarm();
        // An expiry already past gives a negative wait, which becomes 0; the upper bound keeps the
        // value within an int.
        m_qtId = startTimer(static_cast<int>(std::clamp<std::int64_t>(ms, 0, 1 << 30)), Qt::PreciseTimer);
    }
    void Disarm()
    {
        if (m_qtId != 0)
            killTimer(m_qtId);
        m_qtId = 0;
    }

protected:
    void timerEvent(QTimerEvent *event) override
    {
        if (event->timerId() != m_qtId)
            return;
        // Qt timers repeat, so this one is stopped before the handlers run. A handler that sets or
        // kills a timer arms it anew, and the final Arm settles on the earliest expiry left.
        Disarm();
        m_host.DispatchDue(Now());
        m_host.Arm();
    }

private:
    CTimerHost &m_host;
    QElapsedTimer m_clock;
    int m_qtId = 0;
};

CTimerHost::CTimerHost() : m_dispatcher(std::make_unique<Dispatcher>(*this)) {}

CTimerHost::~CTimerHost()
{
    KillAllTimers();
}

std::int64_t CTimerHost::ClockNow() const
{
    return m_bManualClock ? m_manualNow : m_dispatcher->Now();
}

bool CTimerHost::SetTimer(int nIDEvent, int nElapse)
{
    if (nElapse < 0)
        return false;
    const int period = std::max(nElapse, kMinimumPeriod);
    // The fresh generation lets a batch already collected in DispatchDue tell a restarted timer
    // from the one it saw, even if both are due at the same time.
    m_timers[nIDEvent] = Entry{period, ClockNow() + period, m_nextGeneration++};
    Arm();
    return true;
}

bool CTimerHost::KillTimer(int nIDEvent)
{
    if (m_timers.erase(nIDEvent) == 0)
        return false;
    Arm();
    return true;
}

bool CTimerHost::IsTimerSet(int nIDEvent) const
{
    return m_timers.contains(nIDEvent);
}

int CTimerHost::TimerPeriod(int nIDEvent) const
{
    const auto it = m_timers.find(nIDEvent);
    return it == m_timers.end() ? 0 : it->second.period;
}

std::vector<int> CTimerHost::ActiveTimers() const
{
    std::vector<int> ids;
    ids.reserve(m_timers.size());
    for (const auto &[id, entry] : m_timers)
        ids.push_back(id);
    return ids;
}

void CTimerHost::KillAllTimers()
{
    m_timers.clear();
    m_dispatcher->Disarm();
}

void CTimerHost::SetTickOrder(std::vector<int> order)
{
    m_tickOrder = std::move(order);
}

void CTimerHost::UseManualClock()
{
    if (m_bManualClock)
        return;
    // Running timers keep the time left to their next expiry.
    const std::int64_t now = m_dispatcher->Now();
    // A timer due at 5000 when the real clock shows 4970 becomes due at 30 on the manual clock.
    for (auto &[id, entry] : m_timers)
        entry.due = std::max<std::int64_t>(entry.due - now, 0);
    m_bManualClock = true;
    m_manualNow = 0;
    m_dispatcher->Disarm();
}

void CTimerHost::AdvanceClock(int nMilliseconds)
{
    if (!m_bManualClock || nMilliseconds < 0)
        return;
    const std::int64_t target = m_manualNow + nMilliseconds;
    for (;;) {
        // One past the target means nothing is due.
        std::int64_t earliest = target + 1;
        for (const auto &[id, entry] : m_timers)
            earliest = std::min(earliest, entry.due);
        if (earliest > target)
            break;
        m_manualNow = std::max(m_manualNow, earliest);
        DispatchDue(m_manualNow);
    }
    m_manualNow = target;
}

int CTimerHost::Rank(int nIDEvent) const
{
    const auto it = std::find(m_tickOrder.begin(), m_tickOrder.end(), nIDEvent);
    // Unlisted ids all get the list's size as rank, so they follow the listed ones and the sort
    // falls back to the id.
    return static_cast<int>(it - m_tickOrder.begin());
}

void CTimerHost::DispatchDue(std::int64_t now)
{
    struct Due
    {
        int id;
        std::uint64_t generation;
        std::int64_t due;
    };
    std::vector<Due> batch;
    for (const auto &[id, entry] : m_timers) {
        // At 100, a timer due at 108 joins the batch early and one due at 111 waits.
        if (entry.due <= now + kTogetherMs)
            batch.push_back({id, entry.generation, entry.due});
    }
    if (batch.empty())
        return;
    std::sort(batch.begin(), batch.end(), [this](const Due &a, const Due &b) {
        return std::make_tuple(Rank(a.id), a.id) < std::make_tuple(Rank(b.id), b.id);
    });
    for (const Due &due : batch) {
        // An earlier handler may have stopped or restarted it, or a nested event loop run it.
        const auto it = m_timers.find(due.id);
        if (it == m_timers.end() || it->second.generation != due.generation || it->second.due != due.due)
            continue;
        Entry &entry = it->second;
        // Moved on before the handler runs, so a nested event loop does not find it still due.
        // With period 100, due 1000 and now 1350, it goes to 1100 and then to 1400, keeping its
        // phase.
        entry.due += entry.period;
        // Expiries missed while the thread was blocked collapse into this one.
        if (!m_bManualClock && entry.due <= now)
            entry.due += (now - entry.due) / entry.period * entry.period + entry.period;
        // The handler may erase the entry, so the reference must not be used after this call.
        OnTimer(due.id);
    }
}

void CTimerHost::Arm()
{
    if (m_bManualClock)
        return;
    if (m_timers.empty()) {
        m_dispatcher->Disarm();
        return;
    }
    std::int64_t earliest = m_timers.begin()->second.due;
    for (const auto &[id, entry] : m_timers)
        earliest = std::min(earliest, entry.due);
    m_dispatcher->ArmIn(earliest - m_dispatcher->Now());
}

void CTimerHost::OnTimer(int) {}
