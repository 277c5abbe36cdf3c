#pragma once
// The equaliser with its automatic gain: the gain watches the equaliser's output and moves its own
// level in 1 dB steps (quick cuts on loud blocks, slow recovery), folded into the equaliser's taps.
#include <cstdint>

#include "engines/dsp/EquFilter.h"

class CEqualizerUnit {
public:
    CEqualizerUnit();

    // Filters the block in place (when enabled) and returns the frames now in it.
    int Process(std::int16_t* pBuffer, int nFrames, int nChannels, int nSampleRate);

    void SetEqualizerEnabled(bool bEnabled);
    bool IsEqualizerEnabled() const { return m_bEqualizer; }
    void SetAutoGainEnabled(bool bEnabled);
    bool IsAutoGainEnabled() const { return m_bAutoGain; }
    // New band gains in dB; restarts the gain's timing so the held peak decays at once.
    void SetBandGains(const float* pGainsDb);
    const float* GetBandGains() const { return m_afBandGains; }
    float GetGainLevelDb() const { return m_fLevelDb; }
    std::int32_t GetHeldPeak() const { return m_nHeldPeak; }
    void ClearPending() { m_filter.ClearPending(); }
    EquFilter& Filter() { return m_filter; }

    // One block of the automatic gain (s samples over all channels).
    void RunAutoGain(const std::int16_t* pSamples, int nSamples, int nSampleRate);

private:
    float m_fLevelDb = 0;
    std::int32_t m_nSinceStart = 0;  // ms (a stereo block counts twice its duration)
    std::int32_t m_nSinceChange = 0;
    std::int32_t m_nSincePeak = 0;
    bool m_bAutoGain = false;
    bool m_bEqualizer = false;
    std::int32_t m_nHeldPeak = 0;
    EquFilter m_filter;
    float m_afBandGains[EquFilter::kBands] = {};
};
