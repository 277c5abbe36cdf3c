/*
 * Holds the latest value of each sound setting, with a bit that marks it as changed, until ApplyTo
 * passes it to the processor. Setters store value and bit under one lock, so a setting changed
 * twice between two applies is applied once, with the later value.
 */
#include "engines/dsp/PendingDspSettings.h"

#include <algorithm>

void CPendingDspSettings::SetChannelCopy(int nMode)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Modes out of range are clamped: 5 is stored as 2 and -1 as 0.
    m_nChannelCopy = std::clamp(nMode, 0, 2);
    m_nPending |= kCopy;
}

void CPendingDspSettings::SetPitch(float fSemitones)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_fPitch = fSemitones;
    m_nPending |= kPitch;
}

void CPendingDspSettings::SetTempo(float fPercent)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_fTempo = fPercent;
    m_nPending |= kTempo;
}

void CPendingDspSettings::SetAutoGain(bool bOn)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_bAutoGain = bOn;
    m_nPending |= kAutoGain;
}

void CPendingDspSettings::SetEqualizer(bool bOn)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_bEqualizer = bOn;
    m_nPending |= kEqualizer;
}

void CPendingDspSettings::SetBandGains(const float* pGainsDb)
{
    std::lock_guard<std::mutex> guard(m_lock);
    std::copy(pGainsDb, pGainsDb + EquFilter::kBands, m_afBands);
    m_nPending |= kBands;
}

bool CPendingDspSettings::HasPending() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_nPending != 0;
}

bool CPendingDspSettings::ApplyTo(CSoundProcessor& proc)
{
    // try_to_lock keeps the caller from blocking behind a setter; the bits stay set, so a later
    // call applies them. Once taken, the lock is held through the calls into proc, so no value
    // changes half way.
    std::unique_lock<std::mutex> lock(m_lock, std::try_to_lock);
    if (!lock.owns_lock() || m_nPending == 0)
        return false;
    const unsigned n = m_nPending;
    m_nPending = 0;
    if (n & kCopy)
        proc.SetChannelCopy(m_nChannelCopy);
    if (n & kPitch)
        proc.SetPitch(m_fPitch);
    if (n & kTempo)
        proc.SetTempo(m_fTempo);
    if (n & kAutoGain)
        proc.SetAutoGainEnabled(m_bAutoGain);
    if (n & kEqualizer)
        proc.SetEqualizerEnabled(m_bEqualizer);
    if (n & kBands)
        proc.SetBandGains(m_afBands);
    return true;
}
