#pragma once
// A periodic callback on its own thread, on an absolute schedule: the high-resolution timer that
// drives sound refills (10 ms, or 20 ms on a slow processor) and the MIDI sequencer (1 ms).
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/WinTypes.h"

namespace platform {

class PeriodicTimer {
public:
    PeriodicTimer() = default;
    ~PeriodicTimer();
    PeriodicTimer(const PeriodicTimer&) = delete;
    PeriodicTimer& operator=(const PeriodicTimer&) = delete;

    // Starts calling fnTick every msPeriod on the timer's thread. A tick that runs late is not made
    // up: the schedule skips to the next period still ahead. Returns false when already running or
    // msPeriod is 0.
    bool Start(UINT msPeriod, std::function<void()> fnTick);
    // Stops and joins; safe to call twice, and from the tick itself (then it does not join).
    void Stop();
    bool IsRunning() const { return m_bRunning.load(); }
    // Ticks delivered since Start.
    std::uint64_t TickCount() const { return m_nTicks.load(); }
    // Asked from a tick that found nothing to do: the thread waits for Wake (or msLongest at the most)
    // before the next tick instead of waking every period, then keeps its period from the wake.
    void Rest(UINT msLongest);
    // Ends a rest at once (any thread); a Wake that comes before the rest begins cancels it.
    void Wake();
    bool IsResting() const { return m_bResting.load(); }

private:
    void Run(UINT msPeriod);

    std::function<void()> m_fnTick;
    std::thread m_thread;
    std::atomic<bool> m_bRunning{false};
    std::atomic<bool> m_bStop{false};
    std::atomic<std::uint64_t> m_nTicks{0};
    std::mutex m_restLock;
    std::condition_variable m_restWake;
    UINT m_msRest = 0;      // asked by the tick; guarded by m_restLock
    bool m_bWoken = false;  // guarded by m_restLock
    std::atomic<bool> m_bResting{false};
};

}  // namespace platform
