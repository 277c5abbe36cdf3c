#pragma once
// The eight-band equaliser as one 128-tap linear-phase FIR designed from the band gains through a
// 128-point FFT; the automatic gain re-quantises the same taps with its level.
#include <complex>
#include <cstdint>
#include <vector>

#include "engines/dsp/FirFilter.h"

class EquFft {
public:
    explicit EquFft(int nSize = 128);
    // In-place radix-2 decimation-in-time transform with twiddles exp(-2 pi i j / n).
    void Transform(std::complex<double>* pData);
    int GetSize() const { return m_nSize; }

private:
    void Recurse(std::complex<double>* pData, int n, int nStride);

    int m_nSize;
    std::vector<std::complex<double>> m_work;
    std::vector<std::complex<double>> m_twiddle;  // m_nSize + 1 entries
};

class EquFilter : public fir_filter {
public:
    static constexpr int kBands = 8;
    static constexpr int kBins = 64;
    static constexpr int kTaps = 128;

    EquFilter();

    // Band gains in dB, low to high (bands of 1, 1, 2, 3, 6, 9, 16 and 26 bins).
    void SetBandGains(const float* pGainsDb);
    // New taps from the bin gains (FFT), then quantised.
    void Redesign();
    // Quantises the float taps with the automatic gain's level; no new FFT.
    void CalcCoeffs() override;
    void SetGainLevelDb(float fLevelDb);
    float GetGainLevelDb() const { return m_fLevelDb; }

    // Appends a block to the pending frames and writes pending - 128 filtered frames back into
    // pBuffer (which must hold nFrames); the last 128 frames stay pending. Returns the frames written.
    int Process(std::int16_t* pBuffer, int nFrames, int nChannels);
    void ClearPending() { m_nPending = 0; }
    int GetPending() const { return m_nPending; }
    bool IsDesigned() const { return m_nResultShift >= 0; }
    const double* GetTaps() const { return m_afTaps; }

private:
    float m_fLevelDb = 0;
    float m_fLevelGain = 1.0f;
    double m_fTapSum = 0;
    double m_fTapMax = 1.0;
    EquFft m_fft;
    std::vector<std::int16_t> m_pending;
    int m_nPending = 0;  // frames
    int m_nPendingChannels = 0;
    float m_afBinGains[kBins] = {};
    std::complex<double> m_spectrum[kTaps];
    std::complex<double> m_response[kTaps];
    double m_afTaps[kTaps] = {};
};
