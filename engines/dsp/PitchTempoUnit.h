#pragma once
// Key and tempo: the rate changer shifts the pitch (changing the length), the time-stretch then
// restores the length and applies the tempo.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engines/dsp/RateChanger.h"
#include "engines/dsp/TempoChanger.h"

class CPitchTempoUnit {
public:
    CPitchTempoUnit();

    void UpdateRates();
    void SetChannels(int nChannels);
    void SetPitchFactor(float fPitch) { m_fPitch = fPitch; }
    void SetTempoFactor(float fTempo) { m_fTempo = fTempo; }
    float GetPitchFactor() const { return m_fPitch; }
    float GetTempoFactor() const { return m_fTempo; }
    std::uint32_t GetRate() const { return m_nRate; }
    std::uint32_t GetStretchTempo() const { return m_nStretchTempo; }
    void Clear();

    ratechanger& RateChanger() { return m_rateChanger; }
    tempochanger& TempoChanger() { return m_tempoChanger; }
    // The rate changer's output, grown to hold nSamples.
    std::int16_t* WorkBuffer(size_t nSamples);
    size_t WorkCapacity() const { return m_work.size(); }

private:
    ratechanger m_rateChanger;
    tempochanger m_tempoChanger;
    std::vector<std::int16_t> m_work;
    int m_nChannels = 2;
    float m_fRate = 1.0f;
    float m_fTempo = 1.0f;
    float m_fPitch = 1.0f;
    std::uint32_t m_nRate = 10000;
    std::uint32_t m_nStretchTempo = 10000;
};
