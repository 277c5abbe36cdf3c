#include "platform/PeriodicTimer.h"

#include <pthread.h>
#include <chrono>
#include <sched.h>
#include <time.h>

namespace platform {
namespace {

constexpr long kNsPerSec = 1000000000L;

void AddNs(timespec& t, long ns)
{
    t.tv_nsec += ns;
    while (t.tv_nsec >= kNsPerSec) {
        t.tv_nsec -= kNsPerSec;
        ++t.tv_sec;
    }
}

bool Before(const timespec& a, const timespec& b)
{
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

}  // namespace

PeriodicTimer::~PeriodicTimer()
{
    Stop();
}

bool PeriodicTimer::Start(UINT msPeriod, std::function<void()> fnTick)
{
    if (msPeriod == 0 || !fnTick || m_bRunning.exchange(true))
        return false;
    if (m_thread.joinable())
        m_thread.join();
    m_fnTick = std::move(fnTick);
    m_bStop = false;
    m_nTicks = 0;
    {
        std::lock_guard guard(m_restLock);
        m_msRest = 0;
        m_bWoken = false;
    }
    m_thread = std::thread([this, msPeriod] { Run(msPeriod); });
    return true;
}

void PeriodicTimer::Rest(UINT msLongest)
{
    std::lock_guard guard(m_restLock);
    if (m_bWoken)
        m_bWoken = false;  // woken between the tick's look and its rest: no rest
    else
        m_msRest = msLongest;
}

void PeriodicTimer::Wake()
{
    {
        std::lock_guard guard(m_restLock);
        m_bWoken = true;
    }
    m_restWake.notify_all();
}

void PeriodicTimer::Stop()
{
    m_bStop = true;
    Wake();
    if (m_thread.joinable()) {
        if (m_thread.get_id() == std::this_thread::get_id())
            return;
        m_thread.join();
    }
    m_bRunning = false;
}

void PeriodicTimer::Run(UINT msPeriod)
{
    // A raised priority where the system grants it; an ordinary thread otherwise.
    sched_param sp{};
    sp.sched_priority = sched_get_priority_min(SCHED_FIFO) + 1;
    pthread_setschedparam(pthread_self(), SCHED_FIFO, &sp);

    const long nPeriodNs = static_cast<long>(msPeriod) * 1000000L;
    timespec next{};
    clock_gettime(CLOCK_MONOTONIC, &next);
    AddNs(next, nPeriodNs);
    while (!m_bStop.load()) {
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr) != 0) {
            if (m_bStop.load())
                return;
        }
        if (m_bStop.load())
            break;
        m_fnTick();
        ++m_nTicks;
        {
            std::unique_lock guard(m_restLock);
            if (m_msRest > 0 && !m_bWoken && !m_bStop.load()) {
                m_bResting = true;
                m_restWake.wait_for(guard, std::chrono::milliseconds(m_msRest),
                                    [this] { return m_bWoken || m_bStop.load(); });
                m_bResting = false;
                clock_gettime(CLOCK_MONOTONIC, &next);
            }
            m_msRest = 0;
            m_bWoken = false;
        }
        AddNs(next, nPeriodNs);
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        while (Before(next, now))
            AddNs(next, nPeriodNs);
    }
}

}  // namespace platform
