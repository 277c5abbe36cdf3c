/*
 * Runs 16-bit audio through the equaliser in place, then measures the result and sets the level
 * for the blocks that follow. Process does nothing while the equaliser is off, so the automatic
 * gain has no effect on its own there. The level is held here and in the filter's taps, and
 * changes go through SetGainLevelDb so that the two stay equal.
 */
#include "engines/dsp/EqualizerUnit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

CEqualizerUnit::CEqualizerUnit()
{
    // A flat design, so switching the equaliser on before any gains arrive is a plain delay.
    m_filter.SetBandGains(m_afBandGains);
    m_filter.Redesign();
}

void CEqualizerUnit::SetEqualizerEnabled(bool bEnabled)
{
    m_bEqualizer = bEnabled;
    // Frames left waiting would otherwise come out as stale sound when the equaliser is switched
    // on again.
    if (!bEnabled)
        m_filter.ClearPending();
}

void CEqualizerUnit::SetAutoGainEnabled(bool bEnabled)
{
    m_bAutoGain = bEnabled;
    if (!bEnabled) {
        m_fLevelDb = 0;
        m_filter.SetGainLevelDb(0);
    }
}

void CEqualizerUnit::SetBandGains(const float* pGainsDb)
{
    std::copy(pGainsDb, pGainsDb + EquFilter::kBands, m_afBandGains);
    m_filter.SetBandGains(m_afBandGains);
    m_filter.Redesign();
    m_nSinceStart = 0;
    m_nSincePeak = 15000;
}

int CEqualizerUnit::Process(std::int16_t* pBuffer, int nFrames, int nChannels, int nSampleRate)
{
    if (!m_bEqualizer)
        return nFrames;
    const int nOut = m_filter.Process(pBuffer, nFrames, nChannels);
    if (m_bAutoGain && nOut > 0)
        RunAutoGain(pBuffer, nOut * nChannels, nSampleRate);
    return nOut;
}

void CEqualizerUnit::RunAutoGain(const std::int16_t* pSamples, int nSamples, int nSampleRate)
{
    if (nSampleRate <= 0)
        return;
    std::int32_t peak = 0;
    for (int i = 0; i < nSamples; ++i)
        peak = std::max<std::int32_t>(peak, std::abs(static_cast<std::int32_t>(pSamples[i])));
    // 4096 samples (2048 stereo frames) at 44100 Hz give 92.
    const std::int32_t t = static_cast<std::int32_t>(static_cast<std::int64_t>(nSamples) * 1000 / nSampleRate);
    // Saturating, so a venue that plays for weeks does not wrap the counters.
    constexpr std::int32_t kMax = 1 << 30;
    m_nSinceStart = std::min(m_nSinceStart + t, kMax);
    m_nSinceChange = std::min(m_nSinceChange + t, kMax);
    m_nSincePeak = std::min(m_nSincePeak + t, kMax);
    // The hold falls by full scale per 10000 counted ms, so t = 92 takes off 301.
    if (m_nSincePeak > 15000)
        m_nHeldPeak -= static_cast<std::int32_t>(static_cast<std::int64_t>(t) * 32768 / 10000);
    // A block above 90% of the hold restarts its timer, but only an equal or louder one replaces
    // it. This also lifts a hold that decayed below zero back to the block's peak.
    if (static_cast<std::int64_t>(peak) * 100 > static_cast<std::int64_t>(m_nHeldPeak) * 90) {
        if (peak >= m_nHeldPeak)
            m_nHeldPeak = peak;
        m_nSincePeak = 0;
    }
    // Cuts from a peak of 31458 (96% of 32768), one step per block, down to -3 dB.
    if (static_cast<std::int64_t>(peak) * 100 > 3145728 && m_fLevelDb > -3.0f) {
        m_fLevelDb = std::max(m_fLevelDb - 1.0f, -20.0f);
        m_nSinceChange = 0;
        m_filter.SetGainLevelDb(m_fLevelDb);
    } else if (static_cast<std::int64_t>(m_nHeldPeak) * 100 < 3080192 && m_fLevelDb < 0.0f &&
               (m_nSinceChange > 2500 || (m_nSinceStart < 5000 && m_nSinceChange > 250))) {
        // Needs a hold of 30801 or less, so between that and 31458 the level rests. Recovery ends
        // at 0 dB.
        m_fLevelDb = std::min(m_fLevelDb + 1.0f, 20.0f);
        m_nSinceChange = 0;
        m_filter.SetGainLevelDb(m_fLevelDb);
    }
}
