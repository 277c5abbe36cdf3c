#pragma once
// The playback clock's settings and counters: the sound timer's period and refill interval, whether
// it runs and whether a tick is running now, the ticks and score changes counted, whether the render
// step draws, the clock the ticks and fades read and the wait a stop makes.
#include <atomic>
#include <functional>

#include "platform/WinTypes.h"

class CFramePlaybackClock {
public:
    UINT GetVedoradavaPeriod() const { return m_msVedoradavaPeriod; }
    UINT GetTimerDelay() const { return m_nTimerDelay; }
    UINT GetServiceInterval() const { return m_nServiceInterval; }
    int GetTimerActive() const { return m_bTimerActive; }
    void SetTimerActive(int bTimerActive) { m_bTimerActive = bTimerActive; }
    int GetTimerBusy() const { return m_lTimerBusy; }
    unsigned GetTickCount() const { return m_nTickCount; }
    int GetRenderEnabled() const { return m_bRenderEnabled; }
    void SetRenderEnabled(int bRenderEnabled) { m_bRenderEnabled = bRenderEnabled; }
    int GetScoreUpdates() const { return m_nScoreUpdates; }
    void SetStopSettle(DWORD msStopSettle) { m_msStopSettle = msStopSettle; }

    // The clock of the timer tick and the fades, in ms (the system's steady clock; tests drive it).
    DWORD Now() const { return m_fnNow(); }
    void SetNow(std::function<DWORD()> fnNow) { m_fnNow = std::move(fnNow); }
    // Lets the timer run while the stop waits for its fade (tests step the clock here).
    void Yield() const
    {
        if (m_fnYield)
            m_fnYield();
    }
    void SetYield(std::function<void()> fnYield) { m_fnYield = std::move(fnYield); }
    // One tick at a time: false while another runs.
    bool EnterTick()
    {
        int nIdle = 0;
        return m_lTimerBusy.compare_exchange_strong(nIdle, 1);
    }
    void LeaveTick() { m_lTimerBusy.store(0); }
    unsigned CountTick() { return ++m_nTickCount; }
    void CountScoreUpdate() { ++m_nScoreUpdates; }
    // A slow processor gets a 20 ms tick and 50 ms between refills; the timer runs at the tick's period.
    void ChoosePeriods(bool bSlowProcessor);
    // Waits (at most one tick's period) until a tick that runs now has ended.
    void WaitForTick() const;
    // The pause after a stop that lets the device drain.
    void SettleAfterStop() const;

private:
    // The period of the sound timer: 20 ms on a slow processor, else 10 (m_nTimerDelay).
    UINT m_msVedoradavaPeriod = 10;
    UINT m_nTimerDelay = 10;
    UINT m_nServiceInterval = 20;
    std::atomic<int> m_bTimerActive{0};
    std::atomic<int> m_lTimerBusy{0};
    std::atomic<unsigned> m_nTickCount{0};
    std::atomic<int> m_bRenderEnabled{1};
    std::atomic<int> m_nScoreUpdates{0};  // times the score picture changed
    // The pause after a stop that lets the device drain (ms).
    DWORD m_msStopSettle = 250;
    std::function<DWORD()> m_fnNow;
    std::function<void()> m_fnYield;
};
