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
    using namespace std::chrono;
    const auto t0 = steady_clock::now();
    while (m_lTimerBusy && duration_cast<milliseconds>(steady_clock::now() - t0).count() <= m_nTimerDelay)
        std::this_thread::sleep_for(milliseconds(1));
}

void CFramePlaybackClock::SettleAfterStop() const
{
    if (m_msStopSettle)
        std::this_thread::sleep_for(std::chrono::milliseconds(m_msStopSettle));
}
