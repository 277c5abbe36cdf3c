#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/PeriodicTimer.h"

namespace {

TEST(PeriodicTimer, TicksAndStops)
{
    platform::PeriodicTimer timer;
    std::atomic<int> nTicks{0};
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_TRUE(timer.Start(10, [&] { ++nTicks; }));
    EXPECT_FALSE(timer.Start(10, [] {}));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    timer.Stop();
    const auto msElapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
    const int nAtStop = nTicks.load();
    // Never more ticks than periods elapsed (a loaded machine may oversleep, so the bound follows the clock),
    // and some ticks at all.
    EXPECT_GE(nAtStop, 3);
    EXPECT_LE(nAtStop, msElapsed / 10 + 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(nTicks.load(), nAtStop);
    EXPECT_FALSE(timer.IsRunning());
}

TEST(PeriodicTimer, LateTickIsNotMadeUp)
{
    using Clock = std::chrono::steady_clock;
    platform::PeriodicTimer timer;
    std::mutex mutex;
    std::vector<Clock::time_point> ticks;
    ASSERT_TRUE(timer.Start(5, [&] {
        bool bFirst = false;
        {
            std::lock_guard lock(mutex);
            ticks.push_back(Clock::now());
            bFirst = ticks.size() == 1;
        }
        if (bFirst)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }));
    std::this_thread::sleep_for(std::chrono::milliseconds(160));
    timer.Stop();
    std::lock_guard lock(mutex);
    ASSERT_GE(ticks.size(), 2u);
    // After a 100 ms stall at 5 ms a period, a catching-up timer fires about 20 times at once; this one
    // goes on at its period.
    const auto stallEnd = ticks[0] + std::chrono::milliseconds(100);
    int nBurst = 0;
    for (const auto& t : ticks)
        nBurst += t >= stallEnd && t < stallEnd + std::chrono::milliseconds(4);
    EXPECT_LE(nBurst, 2);
}

TEST(PeriodicTimer, RejectsZeroPeriodAndRestarts)
{
    platform::PeriodicTimer timer;
    EXPECT_FALSE(timer.Start(0, [] {}));
    std::atomic<int> n{0};
    ASSERT_TRUE(timer.Start(2, [&] { ++n; }));
    timer.Stop();
    ASSERT_TRUE(timer.Start(2, [&] { ++n; }));
    timer.Stop();
}

}  // namespace

namespace {

bool WaitUntil(const std::function<bool()>& fnDone, int msLimit = 20000)
{
    const auto t0 = std::chrono::steady_clock::now();
    while (!fnDone()) {
        if (std::chrono::steady_clock::now() - t0 > std::chrono::milliseconds(msLimit))
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

TEST(PeriodicTimer, ARestingTimerTicksNoMoreUntilWokenOrStopped)
{
    platform::PeriodicTimer timer;
    std::atomic<int> nTicks{0};
    std::atomic<bool> bIdle{true};
    ASSERT_TRUE(timer.Start(5, [&] {
        ++nTicks;
        if (bIdle.load())
            timer.Rest(60000);
    }));
    ASSERT_TRUE(WaitUntil([&] { return timer.IsResting(); }));
    const int nResting = nTicks.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(nTicks.load(), nResting);  // twenty periods passed without a tick
    // Work comes: a wake from another thread ends the rest at once and the period runs again.
    bIdle = false;
    timer.Wake();
    ASSERT_TRUE(WaitUntil([&] { return nTicks.load() >= nResting + 5; }));
    // Idle again: each rest lasts until the next wake.
    bIdle = true;
    ASSERT_TRUE(WaitUntil([&] { return timer.IsResting(); }));
    timer.Wake();
    const int nWoken = nTicks.load();
    ASSERT_TRUE(WaitUntil([&] { return nTicks.load() > nWoken; }));
    // Stop ends a rest too.
    ASSERT_TRUE(WaitUntil([&] { return timer.IsResting(); }));
    const auto t0 = std::chrono::steady_clock::now();
    timer.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(30));
    EXPECT_FALSE(timer.IsRunning());
}

}  // namespace
