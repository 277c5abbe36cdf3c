#include "engines/dsp/SoundProcessor.h"

#include <algorithm>
#include <cmath>

CSoundProcessor::CSoundProcessor() = default;

void CSoundProcessor::SetPitch(float fSemitones)
{
    fSemitones = std::clamp(fSemitones, -6.0f, 6.0f);
    m_fSemitones = fSemitones;
    m_pitchTempo.SetPitchFactor(static_cast<float>(std::exp(fSemitones / 12.0f * 0.6931472f)));
    m_pitchTempo.UpdateRates();
}

void CSoundProcessor::SetTempo(float fPercent)
{
    fPercent = std::clamp(fPercent, -25.0f, 50.0f);
    m_fPercent = fPercent;
    m_pitchTempo.SetTempoFactor(1.0f + fPercent * 0.01f);
    m_pitchTempo.UpdateRates();
}

void CSoundProcessor::SetChannelCopy(int nMode)
{
    m_nChannelCopy = std::clamp(nMode, 0, 2);
}

void CSoundProcessor::ResetBuffers()
{
    m_pitchTempo.Clear();
    m_equalizer.ClearPending();
    m_nChannelCopy = 0;
}

int CSoundProcessor::Process(std::int16_t* pBuffer, int nFrames, int nBytesPerSample, int nChannels, int nSampleRate)
{
    if (nFrames <= 0 || nChannels < 1 || nChannels > 2)
        return std::max(nFrames, 0);
    if (nSampleRate != m_nSampleRate) {
        m_nSampleRate = nSampleRate;
        m_pitchTempo.TempoChanger().SetParameters(nSampleRate);
    }
    if (nChannels != m_nChannels) {
        m_nChannels = nChannels;
        m_pitchTempo.SetChannels(nChannels);
    }
    if (nBytesPerSample != 2)
        return nFrames;

    int n = nFrames;
    if (m_bPitchTempo) {
        ratechanger& rc = m_pitchTempo.RateChanger();
        if (rc.GetRate() != 10000 || rc.GetStoredFrames() > 0) {
            const size_t nSamples = static_cast<size_t>(nFrames) * nChannels * 10000 / std::max<std::uint32_t>(rc.GetRate(), 1) + 32 +
                                    static_cast<size_t>(rc.GetStoredFrames()) * nChannels;
            std::int16_t* pWork = m_pitchTempo.WorkBuffer(nSamples);
            rc.SetPassThroughLimit(static_cast<int>(m_pitchTempo.WorkCapacity() / nChannels));
            const int nRated = rc.Process(pWork, pBuffer, nFrames);
            n = m_pitchTempo.TempoChanger().Process(pBuffer, pWork, nRated);
        } else {
            n = m_pitchTempo.TempoChanger().Process(pBuffer, pBuffer, nFrames);
        }
    }

    n = m_equalizer.Process(pBuffer, n, nChannels, nSampleRate);

    if (nChannels == 2 && m_nChannelCopy == 1) {
        for (int i = 0; i < n; ++i)
            pBuffer[2 * i + 1] = pBuffer[2 * i];
    } else if (nChannels == 2 && m_nChannelCopy == 2) {
        for (int i = 0; i < n; ++i)
            pBuffer[2 * i] = pBuffer[2 * i + 1];
    }
    return n;
}
