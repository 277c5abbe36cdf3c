/*
 * Turns the pitch and tempo factors into the rate, cut-off and stretch of its two stages; the
 * factor setters only store, so UpdateRates must follow them.
 */
#include "engines/dsp/PitchTempoUnit.h"

CPitchTempoUnit::CPitchTempoUnit() = default;

void CPitchTempoUnit::UpdateRates()
{
    // Pitch 1.25 at tempo 1 gives rate 12500, cut-off 5000 / 12500 = 0.4 and stretch 8000. The
    // pitch divides, so it must not be zero.
    const std::uint32_t nStretch = static_cast<std::uint32_t>(m_fTempo * 10000.0f / m_fPitch);
    const std::uint32_t nRate = static_cast<std::uint32_t>(m_fPitch * 10000.0f * m_fRate);
    if (nRate != m_nRate) {
        m_nRate = nRate;
        m_rateChanger.SetRate(nRate);
        const double fCutoff = (nRate <= 10000) ? nRate * 0.5 / 10000.0 : 5000.0 / nRate;
        m_rateChanger.Filter().SetCutoff(fCutoff);
    }
    if (nStretch != m_nStretchTempo) {
        m_nStretchTempo = nStretch;
        m_tempoChanger.SetTempo(nStretch);
    }
}

void CPitchTempoUnit::SetChannels(int nChannels)
{
    if (nChannels < 1 || nChannels > 2)
        return;
    m_rateChanger.SetChannels(nChannels);
    m_tempoChanger.SetChannels(nChannels);
    m_nChannels = nChannels;
}

void CPitchTempoUnit::Clear()
{
    m_rateChanger.Clear();
    m_tempoChanger.Clear();
}

std::int16_t* CPitchTempoUnit::WorkBuffer(size_t nSamples)
{
    // Growing may move the buffer, which leaves pointers from earlier calls stale.
    if (m_work.size() < nSamples)
        m_work.resize(nSamples);
    return m_work.data();
}
