// The window's longest stall: the widest gap between ticks of a 1 ms timer while it runs.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>

namespace bench {

// Widest gap between ticks of a 1 ms timer while it runs.
class CStallMeter
{
public:
    CStallMeter()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_nWidest = std::max(m_nWidest, now - m_nLast);
            m_nLast = now;
        });
    }
    void Start()
    {
        m_nWidest = 0;
        m_clock.start();
        m_nLast = 0;
        m_timer.start();
    }
    double StopMs()
    {
        m_timer.stop();
        m_nWidest = std::max(m_nWidest, m_clock.nsecsElapsed() - m_nLast);
        return static_cast<double>(m_nWidest) / 1e6;
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_nLast = 0;
    qint64 m_nWidest = 0;
};

} // namespace bench
