/*
 * Equalises 16-bit audio with an FIR filter designed from eight band gains. SetBandGains only
 * stores the gains; Redesign turns them into taps through the FFT, and CalcCoeffs scales the taps
 * to 16-bit coefficients with a matching shift. SetGainLevelDb repeats just that last step.
 * Process works in place and carries unused frames over to its next call.
 */
#include "engines/dsp/EquFilter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// The table covers the full size; shorter stages pick entries from it at wider steps.
EquFft::EquFft(int nSize) : m_nSize(nSize), m_work(nSize), m_twiddle(nSize + 1)
{
    for (int j = 0; j <= nSize; ++j)
        m_twiddle[j] = std::polar(1.0, -2.0 * M_PI * j / nSize);
}

void EquFft::Transform(std::complex<double>* pData)
{
    Recurse(pData, m_nSize, 1);
}

// n must be a power of two, since it is halved down to 1.
void EquFft::Recurse(std::complex<double>* pData, int n, int nStride)
{
    // pData holds n entries spaced nStride apart; result written back to the same places.
    if (n == 1)
        return;
    const int half = n / 2;
    std::complex<double> even[64], odd[64];
    std::complex<double>* pEven = even;
    std::complex<double>* pOdd = odd;
    std::vector<std::complex<double>> big;
    // Halves of up to 64 entries fit the arrays on the stack; a larger stage puts both halves into
    // one vector.
    if (half > 64) {
        big.resize(static_cast<size_t>(n));
        pEven = big.data();
        pOdd = big.data() + half;
    }
    for (int i = 0; i < half; ++i) {
        pEven[i] = pData[(2 * i) * nStride];
        pOdd[i] = pData[(2 * i + 1) * nStride];
    }
    Recurse(pEven, half, 1);
    Recurse(pOdd, half, 1);
    // Stage n needs the angle k/n, found at entry k * step. With a size of 128 and n = 32 the step
    // is 4, so k = 3 reads entry 12.
    const int step = m_nSize / n;
    for (int k = 0; k < half; ++k) {
        const std::complex<double> t = m_twiddle[k * step] * pOdd[k];
        pData[k * nStride] = pEven[k] + t;
        pData[(k + half) * nStride] = pEven[k] - t;
    }
}

EquFilter::EquFilter() : fir_filter(kTaps), m_fft(kTaps), m_pending(4096)
{
    m_nResultShift = -1;
}

void EquFilter::SetBandGains(const float* pGainsDb)
{
    // The widths add up to 64 bins and grow with frequency; the fourth band, for example, covers
    // bins 4 to 6. A gain of 20 dB becomes a factor of 10.
    static const int kBandBins[kBands] = {1, 1, 2, 3, 6, 9, 16, 26};
    int bin = 0;
    for (int band = 0; band < kBands; ++band) {
        const float g = std::pow(10.0f, pGainsDb[band] / 20.0f);
        for (int i = 0; i < kBandBins[band]; ++i)
            m_afBinGains[bin++] = g;
    }
}

void EquFilter::Redesign()
{
    for (int k = 0; k < kBins; ++k) {
        m_spectrum[k] = {m_afBinGains[k], 0.0};
        m_spectrum[kTaps - 1 - k] = {m_afBinGains[k], 0.0};
    }
    // Transform overwrites its input, so it works on a copy and m_spectrum survives.
    std::copy(std::begin(m_spectrum), std::end(m_spectrum), std::begin(m_response));
    m_fft.Transform(m_response);
    m_fTapSum = 0;
    m_fTapMax = 1.0;
    for (int k = 0; k < kTaps; ++k) {
        // The response is rotated to begin at entry 64, and divided by kTaps because Transform
        // does no scaling.
        m_afTaps[k] = m_response[(64 + k) % kTaps].real() / kTaps;
        m_fTapSum += m_afTaps[k];
        m_fTapMax = std::max(m_fTapMax, std::fabs(m_afTaps[k]));
    }
    CalcCoeffs();
}

void EquFilter::SetGainLevelDb(float fLevelDb)
{
    m_fLevelDb = fLevelDb;
    m_fLevelGain = std::pow(10.0f, fLevelDb / 20.0f);
    if (IsDesigned())
        CalcCoeffs();
}

void EquFilter::CalcCoeffs()
{
    const double g = m_fLevelGain;
    double b = (m_fTapSum > 0) ? 65536.0 / (g * m_fTapSum) : 32768.0 / (g * m_fTapMax);
    // The largest tap, once scaled, has to fit 16 bits.
    if (b * g * m_fTapMax >= 32768.0)
        b = 32768.0 / (g * m_fTapMax);
    const int nShift = std::clamp(static_cast<int>(std::trunc(std::log2(b))), 0, 30);
    // The small deduction keeps a full-scale tap in range. With gain, tap sum and largest tap all
    // 1, b drops from 65536 to 32768, the shift is 15 and the scale 32767.499; adding 0.5 and
    // truncating gives 32767.
    const double scale = g * std::ldexp(1.0, nShift) - 0.501;
    for (int k = 0; k < kTaps; ++k) {
        double v = scale * m_afTaps[k];
        // Half a unit away from zero makes the truncating cast round to the nearest value.
        v += (v >= 0) ? 0.5 : -0.5;
        m_anCoeffs[k] = static_cast<std::int16_t>(std::clamp(v, -32768.0, 32767.0));
    }
    m_nResultShift = nShift;
}

// Returns the number of frames now in pBuffer, which is 0 while fewer than kTaps are held.
int EquFilter::Process(std::int16_t* pBuffer, int nFrames, int nChannels)
{
    if (!IsDesigned() || nChannels < 1 || nChannels > 2)
        return nFrames;
    if (nChannels != m_nPendingChannels) {
        // Held samples are interleaved for the old channel count and cannot be continued with
        // another.
        m_nPending = 0;
        m_nPendingChannels = nChannels;
    }
    // Frames times channels: 100 held and 400 new stereo frames need 1000 samples.
    const size_t need = static_cast<size_t>(m_nPending + nFrames) * nChannels;
    if (m_pending.size() < need)
        m_pending.resize(need);
    std::memcpy(m_pending.data() + static_cast<size_t>(m_nPending) * nChannels, pBuffer,
                sizeof(std::int16_t) * static_cast<size_t>(nFrames) * nChannels);
    m_nPending += nFrames;
    if (m_nPending < kTaps)
        return 0;
    const int nOut = (nChannels == 2) ? EvaluateStereo(pBuffer, m_pending.data(), m_nPending)
                                      : EvaluateMono(pBuffer, m_pending.data(), m_nPending);
    // The unused frames move to the front as the start of the next call; memmove because the two
    // ranges may overlap.
    std::memmove(m_pending.data(), m_pending.data() + static_cast<size_t>(nOut) * nChannels,
                 sizeof(std::int16_t) * static_cast<size_t>(m_nPending - nOut) * nChannels);
    m_nPending -= nOut;
    return nOut;
}
