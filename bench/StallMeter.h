// The window's longest stall: the widest gap between ticks of a 1 ms timer while it runs.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <ctime>

namespace bench {

// Widest gap between ticks of a 1 ms timer while it runs, on the wall and in the processor time
// of the window's thread. On a loaded machine the wall figure also holds the time the thread
// waited for a processor; the thread's own time in the same gaps is the work that kept the loop
// away, and tells the program's stalls from the machine's.
class CStallMeter
{
public:
    CStallMeter()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Tick(); });
    }
    void Start()
    {
        m_nWidest = 0;
        m_nWidestWork = 0;
        m_clock.start();
        m_nLast = 0;
        m_nLastWork = ThreadNs();
        m_timer.start();
    }
    // The widest gap on the wall, in milliseconds; WorkMs() then gives the widest in the thread's
    // own time.
    double StopMs()
    {
        m_timer.stop();
        Tick();
        return static_cast<double>(m_nWidest) / 1e6;
    }
    double WorkMs() const { return static_cast<double>(m_nWidestWork) / 1e6; }

private:
    static qint64 ThreadNs()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<qint64>(t.tv_sec) * 1000000000 + t.tv_nsec;
    }
    void Tick()
    {
        const qint64 now = m_clock.nsecsElapsed();
        const qint64 work = ThreadNs();
        m_nWidest = std::max(m_nWidest, now - m_nLast);
        m_nWidestWork = std::max(m_nWidestWork, work - m_nLastWork);
        m_nLast = now;
        m_nLastWork = work;
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_nLast = 0;
    qint64 m_nLastWork = 0;
    qint64 m_nWidest = 0;
    qint64 m_nWidestWork = 0;
};

} // namespace bench
