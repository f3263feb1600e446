#include "platform/TimerHost.h"

#include <QObject>
#include <QTimerEvent>

#include <algorithm>

namespace {
constexpr int kMinimumPeriod = 10;
}

// Receives Qt's timer events and maps Qt's timer ids back to ours.
class CTimerHost::Dispatcher : public QObject
{
public:
    explicit Dispatcher(CTimerHost &host) : m_host(host) {}

protected:
    void timerEvent(QTimerEvent *event) override
    {
        for (const auto &[id, entry] : m_host.m_timers) {
            if (entry.qtId == event->timerId()) {
                const int ourId = id; // OnTimer may change the map
                m_host.OnTimer(ourId);
                return;
            }
        }
    }

private:
    CTimerHost &m_host;
};

CTimerHost::CTimerHost() : m_dispatcher(std::make_unique<Dispatcher>(*this)) {}

CTimerHost::~CTimerHost()
{
    KillAllTimers();
}

bool CTimerHost::SetTimer(int nIDEvent, int nElapse)
{
    if (nElapse < 0)
        return false;
    KillTimer(nIDEvent);
    const int period = std::max(nElapse, kMinimumPeriod);
    const int qtId = m_dispatcher->startTimer(period);
    if (qtId == 0)
        return false;
    m_timers[nIDEvent] = Entry{qtId, period};
    return true;
}

bool CTimerHost::KillTimer(int nIDEvent)
{
    const auto it = m_timers.find(nIDEvent);
    if (it == m_timers.end())
        return false;
    m_dispatcher->killTimer(it->second.qtId);
    m_timers.erase(it);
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
    for (const auto &[id, entry] : m_timers)
        m_dispatcher->killTimer(entry.qtId);
    m_timers.clear();
}

void CTimerHost::OnTimer(int) {}
