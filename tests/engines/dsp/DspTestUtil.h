#pragma once
// Signal generators and measurements shared by the DSP tests.
#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "engines/dsp/SoundProcessor.h"

namespace dsptest {

inline std::vector<std::int16_t> Sine(double fHz, int nRate, int nFrames, int nChannels, double fAmp = 12000.0)
{
    std::vector<std::int16_t> v(static_cast<size_t>(nFrames) * nChannels);
    for (int i = 0; i < nFrames; ++i) {
        const auto s = static_cast<std::int16_t>(std::lround(fAmp * std::sin(2.0 * M_PI * fHz * i / nRate)));
        for (int c = 0; c < nChannels; ++c)
            v[static_cast<size_t>(i) * nChannels + c] = s;
    }
    return v;
}

// Runs a whole signal through the chain in 2048-frame blocks, as the sound source does.
inline std::vector<std::int16_t> RunChain(CSoundProcessor& proc, const std::vector<std::int16_t>& in, int nChannels,
                                          int nRate, int nBlock = 2048)
{
    std::vector<std::int16_t> out;
    std::vector<std::int16_t> buf(16384);
    const int nFrames = static_cast<int>(in.size()) / nChannels;
    for (int pos = 0; pos < nFrames; pos += nBlock) {
        const int n = std::min(nBlock, nFrames - pos);
        std::copy(in.begin() + static_cast<long>(pos) * nChannels, in.begin() + static_cast<long>(pos + n) * nChannels,
                  buf.begin());
        const int m = proc.Process(buf.data(), n, 2, nChannels, nRate);
        EXPECT_LE(m * nChannels, static_cast<int>(buf.size()));
        out.insert(out.end(), buf.begin(), buf.begin() + static_cast<long>(m) * nChannels);
    }
    return out;
}

// Mean frequency from rising zero crossings (linearly interpolated) of one channel. A crossing
// counts only after the signal went below a tenth of its peak, so coding noise near zero does not
// add crossings.
inline double MeasureFrequency(const std::vector<std::int16_t>& v, int nChannels, int nRate, int nSkipFrames)
{
    const int nFrames = static_cast<int>(v.size()) / nChannels;
    int nPeak = 0;
    for (int i = nSkipFrames; i < nFrames; ++i)
        nPeak = std::max(nPeak, std::abs(static_cast<int>(v[static_cast<size_t>(i) * nChannels])));
    const double fLow = -0.1 * nPeak;
    double first = -1, last = -1;
    int count = 0;
    bool bArmed = false;
    for (int i = nSkipFrames + 1; i < nFrames; ++i) {
        const double a = v[static_cast<size_t>(i - 1) * nChannels];
        const double b = v[static_cast<size_t>(i) * nChannels];
        if (b < fLow)
            bArmed = true;
        if (bArmed && a < 0 && b >= 0) {
            const double t = (i - 1) + (-a) / (b - a);
            if (first < 0)
                first = t;
            last = t;
            ++count;
            bArmed = false;
        }
    }
    if (count < 2)
        return 0;
    return (count - 1) * static_cast<double>(nRate) / (last - first);
}

}  // namespace dsptest
