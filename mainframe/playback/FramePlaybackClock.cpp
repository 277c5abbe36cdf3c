#include "mainframe/playback/FramePlaybackClock.h"

#include <chrono>
#include <thread>

void CFramePlaybackClock::ChoosePeriods(bool bSlowProcessor)
{
    if (bSlowProcessor) {
        m_nTimerDelay = 20;
        m_nServiceInterval = 50;
    }
    m_msVedoradavaPeriod = m_nTimerDelay;
}

void CFramePlaybackClock::WaitForTick() const
{
    const auto t0 = std::chrono::steady_clock::now();
    while (m_lTimerBusy && std::chrono::steady_clock::now() - t0 <= std::chrono::milliseconds(m_nTimerDelay))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void CFramePlaybackClock::SettleAfterStop() const
{
    if (m_msStopSettle)
        std::this_thread::sleep_for(std::chrono::milliseconds(m_msStopSettle));
}
