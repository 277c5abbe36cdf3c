/*
 * Applies integer FIR taps to mono or interleaved stereo blocks and designs a windowed-sinc
 * low-pass. Evaluation hands the taps and the result shift to the dsp kernels, so both must be set
 * before it. The last m_nLength input frames of a call yield no output of their own, and the
 * caller has to present them again in front of new ones.
 */
#include "engines/dsp/FirFilter.h"

#include <algorithm>
#include <cmath>

#include "engines/dsp/SimdKernels.h"

fir_filter::fir_filter(int nLength) : m_nLength(nLength), m_nLength8(nLength / 8), m_left(8192), m_right(8192) {}

int fir_filter::EvaluateStereo(std::int16_t* pDst, const std::int16_t* pSrc, int nFrames)
{
    const int nOut = nFrames - m_nLength;
    if (nOut <= 0)
        return 0;
    if (static_cast<int>(m_left.size()) < nFrames) {
        m_left.resize(nFrames);
        m_right.resize(nFrames);
    }
    // The split copies the whole input before any output is written, so here pDst may be the same
    // buffer as pSrc.
    dsp::Deinterleave(pSrc, nFrames, m_left.data(), m_right.data());
    dsp::FirEvaluateStereo(m_anCoeffs, m_nLength, m_left.data(), m_right.data(), nOut, m_nResultShift, pDst);
    return nOut;
}

int fir_filter::EvaluateMono(std::int16_t* pDst, const std::int16_t* pSrc, int nFrames)
{
    const int nOut = nFrames - m_nLength;
    if (nOut <= 0)
        return 0;
    dsp::FirEvaluate(m_anCoeffs, m_nLength, pSrc, nOut, m_nResultShift, pDst, 1);
    return nOut;
}

anti_alias_filter::anti_alias_filter() : fir_filter(32)
{
    m_nResultShift = 13;
    CalcCoeffs();
}

void anti_alias_filter::SetCutoff(double fCutoff)
{
    m_fCutoff = fCutoff;
    CalcCoeffs();
}

void anti_alias_filter::CalcCoeffs()
{
    // The constant is the design's own value of pi; the coefficients depend on it to the last bit.
    const double pi = 3.141592655357989;
    const int n = m_nLength;
    const double w = 2.0 * m_fCutoff;
    double work[256];
    double sum = 0;
    for (int i = 0; i < n; ++i) {
        const double cntTemp = static_cast<double>(i - n / 2);
        const double t = cntTemp * w * pi;
        const double h = (t != 0) ? w * std::sin(t) / t : 1.0;
        const double window = 0.54 + 0.46 * std::cos(2.0 * pi * cntTemp / n);
        work[i] = h * window;
        sum += work[i];
    }
    // Scaling the sum to 8192 = 1 << 13 gives unity gain after the shift by 13. At cut-off 0.5 the
    // taps quantise to 8192 at index 16 and zeros elsewhere, a plain look-ahead of 16 frames.
    const double scale = 8192.0 / sum;
    for (int i = 0; i < n; ++i) {
        double v = work[i] * scale;
        // The cast truncates, so half is added away from zero: 2.6 becomes 3 and -2.6 becomes -3.
        v += (v >= 0) ? 0.5 : -0.5;
        m_anCoeffs[i] = static_cast<std::int16_t>(std::clamp(v, -32768.0, 32767.0));
    }
    m_nResultShift = 13;
}
