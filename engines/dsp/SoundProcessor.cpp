/*
 * Runs 16-bit PCM blocks in place through rate change, tempo change, equalizer and an optional
 * channel copy. The count returned can differ from the count passed in, because the rate and tempo
 * stages stretch, shrink and hold back frames. Process adds up how many frames the input should
 * yield and how many came out; Flush uses the difference to decide how much of the tail to
 * deliver.
 */
#include "engines/dsp/SoundProcessor.h"

#include <algorithm>
#include <cmath>

CSoundProcessor::CSoundProcessor() = default;

void CSoundProcessor::SetPitch(float fSemitones)
{
    fSemitones = std::clamp(fSemitones, -6.0f, 6.0f);
    m_fSemitones = fSemitones;
    // 0.6931472 is ln 2, so the factor is 2^(semitones/12): +6 gives about 1.414, -6 about 0.707.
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

// Both frame counters restart together, so nothing counts as held afterwards. The channel copy
// mode also returns to 0 and must be set again.
void CSoundProcessor::ResetBuffers()
{
    m_pitchTempo.Clear();
    m_equalizer.ClearPending();
    m_nChannelCopy = 0;
    m_fExpectedFrames = 0;
    m_nProducedFrames = 0;
}

long long CSoundProcessor::GetHeldFrames() const
{
    return std::max<long long>(0, static_cast<long long>(std::floor(m_fExpectedFrames)) - m_nProducedFrames);
}

// Call repeatedly until it returns 0. It goes through ProcessBlock, not Process, so the silence
// fed in does not raise the expected count.
int CSoundProcessor::Flush(std::int16_t* pBuffer, int nCapacityFrames)
{
    const long long nLeft = GetHeldFrames();
    if (nLeft <= 0 || m_nChannels == 0 || m_nSampleRate == 0)
        return 0;
    // Silence pushes the held frames out; what the silence itself makes is cut off.
    const int nIn = std::clamp(nCapacityFrames / 4, 1, 2048);
    for (int nTry = 0; nTry < 256; ++nTry) {
        std::fill(pBuffer, pBuffer + static_cast<size_t>(nIn) * m_nChannels, std::int16_t{0});
        const int n = ProcessBlock(pBuffer, nIn, m_nChannels, m_nSampleRate);
        if (n > 0) {
            const int nGive = static_cast<int>(std::min<long long>(n, nLeft));
            m_nProducedFrames += nGive;
            return nGive;
        }
    }
    // No output after 256 blocks: the remainder is written off, so the held count drops to 0 and a
    // caller's loop ends.
    m_nProducedFrames += nLeft;
    return 0;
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
    const ratechanger& rc = m_pitchTempo.RateChanger();
    // With 1000 frames, rate 12500 and ratio 1, this adds 1000 * 10000 / 12500 = 800. A rate of 0
    // is raised to 1 to avoid dividing by zero.
    m_fExpectedFrames += m_bPitchTempo ? nFrames * (10000.0 / std::max<std::uint32_t>(rc.GetRate(), 1)) *
                                             m_pitchTempo.TempoChanger().GetRatio()
                                       : nFrames;
    const int n = ProcessBlock(pBuffer, nFrames, nChannels, nSampleRate);
    m_nProducedFrames += n;
    return n;
}

int CSoundProcessor::ProcessBlock(std::int16_t* pBuffer, int nFrames, int nChannels, int nSampleRate)
{
    int n = nFrames;
    if (m_bPitchTempo) {
        ratechanger& rc = m_pitchTempo.RateChanger();
        tempochanger& tc = m_pitchTempo.TempoChanger();
        // Rate 10000 alone is not enough: frames still stored from an earlier setting must come
        // out first.
        if (rc.GetRate() == 10000 && rc.GetStoredFrames() == 0 && tc.IsIdle()) {
            // Key 0 and tempo 0: the sound goes by untouched.
            rc.NotePassed(pBuffer, nFrames);
        } else if (rc.GetRate() != 10000 || rc.GetStoredFrames() > 0) {
            // Counted in samples, not frames: 1000 stereo frames at rate 12500 need 1600, plus 32
            // spare and the stored frames.
            const size_t nSamples = static_cast<size_t>(nFrames) * nChannels * 10000 /
                                        std::max<std::uint32_t>(rc.GetRate(), 1) +
                                    32 + static_cast<size_t>(rc.GetStoredFrames()) * nChannels;
            std::int16_t* pWork = m_pitchTempo.WorkBuffer(nSamples);
            rc.SetPassThroughLimit(static_cast<int>(m_pitchTempo.WorkCapacity() / nChannels));
            const int nRated = rc.Process(pWork, pBuffer, nFrames);
            n = tc.Process(pBuffer, pWork, nRated, 2 * std::max(nFrames, 32));
        } else {
            rc.NotePassed(pBuffer, nFrames);
            n = tc.Process(pBuffer, pBuffer, nFrames);
        }
    }

    n = m_equalizer.Process(pBuffer, n, nChannels, nSampleRate);

    // Mode 1 copies left over right, mode 2 right over left; mono is left alone.
    if (nChannels == 2 && m_nChannelCopy == 1) {
        for (int i = 0; i < n; ++i)
            pBuffer[2 * i + 1] = pBuffer[2 * i];
    } else if (nChannels == 2 && m_nChannelCopy == 2) {
        for (int i = 0; i < n; ++i)
            pBuffer[2 * i] = pBuffer[2 * i + 1];
    }
    return n;
}
