/*
 * Checks how a timer host delivers expiries to OnTimer by id, both in real time under a Qt event
 * loop and on a manual clock moved by AdvanceClock. RecordingHost logs the ids in firing order and
 * then runs an optional handler, so a test can stop or restart timers from inside a tick.
 * Real-time tests pump events through SpinUntil or SpinFor, while manual-clock tests step time
 * themselves and can compare exact firing sequences.
 */
#include "platform/TimerHost.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

class RecordingHost : public CTimerHost
{
public:
    std::vector<int> fired;
    std::function<void(int)> onTimer;

    void OnTimer(int nIDEvent) override
    {
        // The id is logged before the handler runs, so a handler finds its own tick already
        // counted: during the first one fired.size() is 1.
        fired.push_back(nIDEvent);
        if (onTimer)
            onTimer(nIDEvent);
    }
};

// Runs the event loop until the condition holds or a second has passed.
bool SpinUntil(const std::function<bool()> &done)
{
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    while (!done() && clock.elapsed() < 1000)
        loop.processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    // Asks once more, so a condition met by the last round of events still counts when the second
    // is over.
    return done();
}

void SpinFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

TEST(TimerHost, DispatchesEachIdToOnTimer)
{
    RecordingHost host;
    ASSERT_TRUE(host.SetTimer(1, 10));
    ASSERT_TRUE(host.SetTimer(101, 15));
    EXPECT_TRUE(SpinUntil([&] {
        return std::count(host.fired.begin(), host.fired.end(), 1) >= 2 &&
               std::count(host.fired.begin(), host.fired.end(), 101) >= 1;
    }));
    EXPECT_EQ(host.ActiveTimers(), (std::vector<int>{1, 101}));
}

TEST(TimerHost, KillStopsAndReportsWhetherItRan)
{
    RecordingHost host;
    host.SetTimer(6, 10);
    EXPECT_TRUE(host.IsTimerSet(6));
    EXPECT_TRUE(host.KillTimer(6));
    EXPECT_FALSE(host.KillTimer(6));
    EXPECT_FALSE(host.IsTimerSet(6));
    SpinFor(40);
    EXPECT_TRUE(host.fired.empty());
}

TEST(TimerHost, OneShotKillsItselfInsideOnTimer)
{
    RecordingHost host;
    host.onTimer = [&](int id) { host.KillTimer(id); };
    host.SetTimer(3, 10);
    ASSERT_TRUE(SpinUntil([&] { return !host.fired.empty(); }));
    // Spans about four more periods of 10 ms, enough for a timer that survived its own KillTimer
    // to show up as a second entry.
    SpinFor(40);
    EXPECT_EQ(host.fired, std::vector<int>{3});
    EXPECT_FALSE(host.IsTimerSet(3));
}

TEST(TimerHost, SettingAgainRestartsWithTheNewPeriod)
{
    RecordingHost host;
    host.SetTimer(2, 400);
    host.SetTimer(2, 10);
    EXPECT_EQ(host.TimerPeriod(2), 10);
    EXPECT_EQ(host.ActiveTimers().size(), 1u);
    EXPECT_TRUE(SpinUntil([&] { return host.fired.size() >= 2; }));
}

TEST(TimerHost, PeriodLimitsAndTeardown)
{
    auto host = std::make_unique<RecordingHost>();
    // A negative period is refused, 0 is accepted but raised to 10 ms, and an id that is not set
    // reports 0.
    EXPECT_FALSE(host->SetTimer(9, -1));
    EXPECT_TRUE(host->SetTimer(9, 0));
    EXPECT_EQ(host->TimerPeriod(9), 10);
    EXPECT_EQ(host->TimerPeriod(8), 0);
    // Destroying a host with running timers leaves nothing to fire into freed memory.
    host.reset();
    SpinFor(30);
}

TEST(TimerHost, ExpiriesFallingDueTogetherRunInTheTickOrder)
{
    RecordingHost host;
    host.UseManualClock();
    host.SetTickOrder({2, 5, 1});
    host.SetTimer(1, 400);
    host.SetTimer(2, 400);
    host.SetTimer(5, 500);
    host.AdvanceClock(2000);
    // Both 400 ms timers fall due at 400, 800, 1200, 1600 and 2000, timer 5 at 500, 1000, 1500 and
    // 2000. Only at 2000 do all three meet, which gives the closing 2, 5, 1.
    EXPECT_EQ(host.fired, (std::vector<int>{2, 1, 5, 2, 1, 5, 2, 1, 5, 2, 1, 2, 5, 1}));
    EXPECT_EQ(host.ClockNow(), 2000);
}

TEST(TimerHost, ManualClockRunsEveryExpiryWithoutWaiting)
{
    RecordingHost host;
    host.SetTimer(7, 30);
    host.UseManualClock();
    SpinFor(60);
    EXPECT_TRUE(host.fired.empty()) << "time stands still";
    host.AdvanceClock(10 * 60 * 1000);
    // 600000 ms at a period of 30 ms make 20000 expiries.
    EXPECT_EQ(host.fired.size(), 20000u);
}

TEST(TimerHost, HandlerThatStopsOrRestartsAnotherTimerOfItsBatchPreventsItsTick)
{
    RecordingHost host;
    host.UseManualClock();
    host.SetTickOrder({1, 2, 3});
    host.onTimer = [&](int id) {
        // Acts on the first tick only. Timers 2 and 3 are due at the same 100 ms, but 2 is now
        // gone and 3 counts anew, so it is next due at 200.
        if (id == 1 && host.fired.size() == 1) {
            host.KillTimer(2);
            host.SetTimer(3, 100);
        }
    };
    for (int id : {1, 2, 3})
        host.SetTimer(id, 100);
    host.AdvanceClock(100);
    EXPECT_EQ(host.fired, std::vector<int>{1});
    host.AdvanceClock(100);
    EXPECT_EQ(host.fired, (std::vector<int>{1, 1, 3}));
}

TEST(TimerHost, RealClockKeepsTheTickOrderForTimersStartedOneAfterTheOther)
{
    RecordingHost host;
    host.SetTickOrder({2, 1});
    host.SetTimer(1, 20);
    host.SetTimer(2, 20);
    ASSERT_TRUE(SpinUntil([&] { return host.fired.size() >= 4; }));
    EXPECT_EQ(host.fired[0], 2);
    EXPECT_EQ(host.fired[1], 1);
}

} // namespace
