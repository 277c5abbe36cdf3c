/*
 * Drives CSoundProcessor and its parts with sines, noise and integer-made music, and checks the
 * length, pitch, level and exact samples that come out. Sound goes in block by block and is
 * replaced in place; the chain keeps a reserve, so lengths match within a tolerance until a flush
 * drains it. The vector kernels are compared with the plain loops in dsp::scalar, first singly and
 * then through the whole chain. The kernel level is shared by the whole process, so code that
 * changes it puts the old value back. Stored fingerprints pin the output samples at levels 0 to 3.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "engines/dsp/SimdKernels.h"
#include "engines/dsp/SoundProcessor.h"
#include "tests/engines/dsp/DspTestUtil.h"

using dsptest::MeasureFrequency;
using dsptest::RunChain;
using dsptest::Sine;

namespace {

constexpr int kRate = 44100;

// Rates are whole numbers in units of 1/10000, so 10000 means unchanged speed.
TEST(SoundProcessorRates, NeutralIsUnity)
{
    CSoundProcessor p;
    p.SetPitch(0);
    p.SetTempo(0);
    EXPECT_EQ(p.PitchTempo().GetRate(), 10000u);
    EXPECT_EQ(p.PitchTempo().GetStretchTempo(), 10000u);
}

// Settings as a caller gives them, possibly out of range, with the two rates expected after
// clamping.
struct ClampCase {
    float fSemitones;
    float fPercent;
    std::uint32_t nRate;
    std::uint32_t nStretch;
};

class SoundProcessorClamp : public ::testing::TestWithParam<ClampCase> {};

// Key is limited to -6 .. 6 semitones and tempo to -25 .. 50 percent before the rates are worked
// out. For {100, -100} the chain uses 6 and -25: the rate is 1.41421 x 10000 = 14142, and the
// stretch is 0.75 / 1.41421 x 10000 = 5303. Rate times stretch gives back the tempo, which is how
// the key can move without changing the length.
TEST_P(SoundProcessorClamp, RatesFollowClampedSettings)
{
    const ClampCase& c = GetParam();
    CSoundProcessor p;
    p.SetPitch(c.fSemitones);
    p.SetTempo(c.fPercent);
    EXPECT_EQ(p.PitchTempo().GetRate(), c.nRate);
    EXPECT_EQ(p.PitchTempo().GetStretchTempo(), c.nStretch);
    EXPECT_LE(std::fabs(p.GetPitchSemitones()), 6.0f);
    EXPECT_GE(p.GetTempoPercent(), -25.0f);
    EXPECT_LE(p.GetTempoPercent(), 50.0f);
}

// Expected values: trunc(2^(s/12) x 10000) and trunc((1 + t/100) x 10000 / 2^(s/12)) in float.
INSTANTIATE_TEST_SUITE_P(Table, SoundProcessorClamp,
                         ::testing::Values(ClampCase{7, 0, 14142, 7071}, ClampCase{6, 0, 14142, 7071},
                                           ClampCase{-7, 0, 7071, 14142}, ClampCase{-6, 0, 7071, 14142},
                                           ClampCase{0, -30, 10000, 7500}, ClampCase{0, -25, 10000, 7500},
                                           ClampCase{0, 60, 10000, 15000}, ClampCase{0, 50, 10000, 15000},
                                           ClampCase{3, 0, 11892, 8408}, ClampCase{100, -100, 14142, 5303}));

// At neutral settings the chain may lag behind its input but must not run ahead of it at any
// block, nor let the lag grow over 20 seconds.
TEST(SoundProcessorPassThrough, OutputLengthTracksInput)
{
    CSoundProcessor p;
    p.SetPitch(0);
    p.SetTempo(0);
    const auto in = Sine(440, kRate, kRate * 20, 2);
    std::vector<std::int16_t> buf(16384);
    long nIn = 0, nOut = 0;
    long nMaxLag = 0;
    for (int pos = 0; pos + 2048 <= kRate * 20; pos += 2048) {
        std::copy(in.begin() + pos * 2L, in.begin() + (pos + 2048) * 2L, buf.begin());
        // Process takes frames, bytes per sample, channels and rate, and returns the frames it
        // left in the same buffer. The buffer holds 8192 stereo frames, four times the block,
        // because a block can come out longer than it went in.
        nOut += p.Process(buf.data(), 2048, 2, 2, kRate);
        nIn += 2048;
        nMaxLag = std::max(nMaxLag, nIn - nOut);
        ASSERT_LE(nOut, nIn);
    }
    // The stretch holds at most its required input plus about a block in reserve.
    const long nBound = p.PitchTempo().TempoChanger().GetRequiredInput() + 2 * 2048;
    EXPECT_LE(nMaxLag, nBound);
    EXPECT_LE(nIn - nOut, nBound);
    EXPECT_GT(nOut, nIn - nBound);
}

// A key change and the channel count it is tried with; mono and stereo are both covered.
struct PitchCase {
    float fSemitones;
    int nChannels;
};

class SoundProcessorPitch : public ::testing::TestWithParam<PitchCase> {};

// Checks the key change by ear's measure: the error is in cents, 100 to a semitone, so the limit
// of 5 is a twentieth of a semitone.
TEST_P(SoundProcessorPitch, SineMovesByTheInterval)
{
    const PitchCase& c = GetParam();
    CSoundProcessor p;
    p.SetPitch(c.fSemitones);
    p.SetTempo(0);
    const auto in = Sine(440, kRate, kRate * 4, c.nChannels);
    const auto out = RunChain(p, in, c.nChannels, kRate);
    const double fExpected = 440.0 * std::pow(2.0, c.fSemitones / 12.0);
    // The first quarter second is skipped so that the start of the chain does not disturb the
    // measurement.
    const double fMeasured = MeasureFrequency(out, c.nChannels, kRate, kRate / 4);
    const double fCents = 1200.0 * std::log2(fMeasured / fExpected);
    EXPECT_LT(std::fabs(fCents), 5.0) << "measured " << fMeasured << " Hz, expected " << fExpected;
    // The key change keeps the length: the output is within the chain's reserve of the input.
    const long nIn = static_cast<long>(in.size()) / c.nChannels;
    const long nOut = static_cast<long>(out.size()) / c.nChannels;
    // The chain was not flushed, so up to a quarter second may still be inside it.
    EXPECT_NEAR(static_cast<double>(nOut), static_cast<double>(nIn), 0.25 * kRate);
}

INSTANTIATE_TEST_SUITE_P(Table, SoundProcessorPitch,
                         ::testing::Values(PitchCase{3, 2}, PitchCase{-6, 2}, PitchCase{6, 2}, PitchCase{-2, 2},
                                           PitchCase{3, 1}, PitchCase{-4, 1}));

// Compares with the known frequency of C5 instead of the formula, so a mistake shared by the
// formula and the chain would still show.
TEST(SoundProcessorPitch, ThreeSemitonesUpIsC5)
{
    CSoundProcessor p;
    p.SetPitch(3);
    const auto out = RunChain(p, Sine(440, kRate, kRate * 4, 2), 2, kRate);
    const double f = MeasureFrequency(out, 2, kRate, kRate / 4);
    EXPECT_LT(std::fabs(1200.0 * std::log2(f / 523.251)), 5.0) << f;
}

// Key and tempo together, since both act through the same pair of rates.
struct TempoCase {
    float fSemitones;
    float fPercent;
};

class SoundProcessorTempo : public ::testing::TestWithParam<TempoCase> {};

// Length must follow tempo alone and frequency must follow key alone. At 50 percent faster the
// output is 1 / 1.5 = 0.667 of the input; at -25 percent it is 1 / 0.75 = 1.333.
TEST_P(SoundProcessorTempo, LengthScalesWithTempoAndKeyStays)
{
    const TempoCase& c = GetParam();
    CSoundProcessor p;
    p.SetPitch(c.fSemitones);
    p.SetTempo(c.fPercent);
    const int nFrames = kRate * 30;
    const auto in = Sine(440, kRate, nFrames, 2);
    const auto out = RunChain(p, in, 2, kRate);
    // Both sizes count interleaved samples, so the channel count cancels out.
    const double fRatio = static_cast<double>(out.size()) / in.size();
    const double fExpected = 1.0 / (1.0 + c.fPercent / 100.0);
    // Within the chain's reserve (well under half a second over 30 s).
    EXPECT_NEAR(fRatio, fExpected, 0.5 * kRate / nFrames) << "ratio " << fRatio;
    const double fHz = MeasureFrequency(out, 2, kRate, kRate / 4);
    const double fExpectedHz = 440.0 * std::pow(2.0, c.fSemitones / 12.0);
    EXPECT_LT(std::fabs(1200.0 * std::log2(fHz / fExpectedHz)), 5.0) << fHz;
}

INSTANTIATE_TEST_SUITE_P(Table, SoundProcessorTempo,
                         ::testing::Values(TempoCase{0, -25}, TempoCase{0, 50}, TempoCase{0, 20}, TempoCase{3, -25},
                                           TempoCase{-6, 50}, TempoCase{6, -25}));

// A minute of input makes the unflushed reserve small against the whole: the tolerance of 0.005 is
// 0.3 seconds of sound.
TEST(SoundProcessorTempo, MinusTwentyFivePercentIsFourThirds)
{
    CSoundProcessor p;
    p.SetTempo(-25);
    const auto in = Sine(300, kRate, kRate * 60, 2);
    const auto out = RunChain(p, in, 2, kRate);
    EXPECT_NEAR(static_cast<double>(out.size()) / in.size(), 4.0 / 3.0, 0.005);
}

// Process may return 0 frames without that being an error. The input is not lost: after two calls
// the stretch holds 100 + 100 = 200 frames.
TEST(SoundProcessorTempo, ShortBlocksWaitForTheRequiredInput)
{
    CSoundProcessor p;
    p.SetTempo(-10);
    std::vector<std::int16_t> buf(16384, 1000);
    // Far less than the stretch needs: only the reserve-regulated output, which is nothing yet.
    EXPECT_EQ(p.Process(buf.data(), 100, 2, 2, kRate), 0);
    EXPECT_EQ(p.Process(buf.data(), 100, 2, 2, kRate), 0);
    EXPECT_EQ(p.PitchTempo().TempoChanger().GetBufferedInput(), 200);
}

// With equal bands at 0 dB the filter shrinks to a single coefficient at position 64 of 128, so it
// delays the sound and changes nothing else.
TEST(SoundProcessorEqualizer, FlatBandsAreA64FrameDelayAtUnityGain)
{
    CSoundProcessor p;
    float gains[8] = {};
    p.SetBandGains(gains);
    p.SetEqualizerEnabled(true);
    // Rate changer and stretch are neutral but still run, so test the equaliser on its own too.
    CEqualizerUnit& eq = p.Equalizer();
    const EquFilter& f = eq.Filter();
    for (int k = 0; k < 128; ++k)
        EXPECT_EQ(f.GetCoeffs()[k], k == 64 ? 32767 : 0) << k;
    EXPECT_EQ(f.GetResultShift(), 15);

    std::mt19937 rng(7);
    std::uniform_int_distribution<int> dist(-32768, 32767);
    std::vector<std::int16_t> in(2 * 5000);
    for (auto& s : in)
        s = static_cast<std::int16_t>(dist(rng));
    std::vector<std::int16_t> out;
    std::vector<std::int16_t> buf(16384);
    for (int pos = 0; pos < 5000; pos += 1000) {
        std::copy(in.begin() + pos * 2, in.begin() + (pos + 1000) * 2, buf.begin());
        // The filter gives out fewer frames than it takes on the first block, so the returned
        // count decides how much is appended.
        const int n = eq.Process(buf.data(), 1000, 2, kRate);
        out.insert(out.end(), buf.begin(), buf.begin() + n * 2);
    }
    // The filter keeps 128 frames back, two samples each, so 5000 frames in give 4872 out.
    ASSERT_EQ(out.size(), in.size() - 2 * 128);
    for (size_t i = 0; i < out.size(); ++i) {
        // Output frame 0 is centred on input frame 64, hence the offset of 2 x 64 samples.
        const std::int32_t x = in[i + 2 * 64];
        // The shift rounds down, so a sample of 10000 becomes 9999 and 1 becomes 0. The check
        // after it states the consequence: no sample moves by more than 1.
        ASSERT_EQ(out[i], static_cast<std::int16_t>((x * 32767) >> 15)) << i;
        ASSERT_LE(std::abs(out[i] - x), 1);
    }
}

// The filter needs 128 frames in hand. The first 100 give nothing, the next 100 make 200 and
// release 72, and from then on each block comes out at its own length. Switching the equaliser off
// must drop the held frames, or old sound would play when it is switched on again.
TEST(SoundProcessorEqualizer, FirstFramesComeOutOnlyWhenMoreArrive)
{
    CEqualizerUnit eq;
    eq.SetEqualizerEnabled(true);
    std::vector<std::int16_t> buf(1024, 500);
    EXPECT_EQ(eq.Process(buf.data(), 100, 2, kRate), 0);
    EXPECT_EQ(eq.Process(buf.data(), 100, 2, kRate), 72);
    EXPECT_EQ(eq.Process(buf.data(), 100, 2, kRate), 100);
    eq.SetEqualizerEnabled(false);
    EXPECT_EQ(eq.Filter().GetPending(), 0);
}

// Root mean square of the samples from nSkip on. The vector must be longer than nSkip, since the
// count left over is the divisor.
double Rms(const std::vector<std::int16_t>& v, size_t nSkip)
{
    double s = 0;
    for (size_t i = nSkip; i < v.size(); ++i)
        s += static_cast<double>(v[i]) * v[i];
    return std::sqrt(s / static_cast<double>(v.size() - nSkip));
}

// A bin is 44100 / 128 = 344.5 Hz wide. The 5900 Hz tone falls at bin 17, the middle of the open
// band, and the 150 Hz tone lies far below it among the cut ones.
TEST(SoundProcessorEqualizer, BandGainsShapeTheSpectrum)
{
    // Band 5 spans bins 13-21 (4.5-7.2 kHz at 44.1 kHz); all others cut by 20 dB.
    CEqualizerUnit eq;
    float gains[8] = {-20, -20, -20, -20, -20, 0, -20, -20};
    eq.SetBandGains(gains);
    eq.SetEqualizerEnabled(true);
    auto pass = Sine(5900, kRate, 8192, 1, 10000);
    auto stop = Sine(150, kRate, 8192, 1, 10000);
    const int n1 = eq.Process(pass.data(), 8192, 1, kRate);
    // The filter still holds the end of the first tone. Without this it would lead into the second
    // and spoil its level.
    eq.ClearPending();
    const int n2 = eq.Process(stop.data(), 8192, 1, kRate);
    pass.resize(n1);
    stop.resize(n2);
    // A sine with peak 10000 has an RMS of 10000 / sqrt(2), about 7071, so the quotient is the
    // gain of the filter at that frequency. The first 256 samples are left out as the filter's
    // start.
    const double fPass = Rms(pass, 256) / (10000 / std::sqrt(2.0));
    const double fStop = Rms(stop, 256) / (10000 / std::sqrt(2.0));
    EXPECT_NEAR(20 * std::log10(fPass), 0.0, 1.5);
    // The band is set to -20 dB, but -15 is enough here, which leaves room for the limited
    // steepness of a 128-tap filter.
    EXPECT_LT(20 * std::log10(fStop), -15.0);
}

struct AutoGainCase {
    float fBandDb;     // all eight bands
    float fSettledDb;  // where the level stops on a full-scale square wave
};

class SoundProcessorAutoGain : public ::testing::TestWithParam<AutoGainCase> {};

// Feeds one loud block over and over until the level settles, then a quiet one until it has
// recovered. With flat bands the first cut of 1 dB brings the output to 0.89 of full scale, below
// the 96 % limit, so it stays at -1. With 6 dB of boost even -3 leaves the output too loud, so the
// level ends at its floor.
TEST_P(SoundProcessorAutoGain, CutsLoudBlocksInStepsAndRecovers)
{
    const AutoGainCase& c = GetParam();
    CEqualizerUnit eq;
    float gains[8];
    std::fill(std::begin(gains), std::end(gains), c.fBandDb);
    eq.SetBandGains(gains);
    eq.SetEqualizerEnabled(true);
    eq.SetAutoGainEnabled(true);
    std::vector<std::int16_t> square(2 * 2048);
    // Fifty frames up and fifty down make a square wave of 441 Hz, the same on both sides, at full
    // scale.
    for (int i = 0; i < 2048; ++i)
        square[2 * i] = square[2 * i + 1] = ((i / 50) % 2) ? 32767 : -32767;
    std::vector<float> levels;
    for (int b = 0; b < 20; ++b) {
        // Process writes into its buffer, so each round needs a fresh copy; otherwise the gain
        // would act on sound it had already cut.
        std::vector<std::int16_t> buf = square;
        eq.Process(buf.data(), 2048, 2, kRate);
        levels.push_back(eq.GetGainLevelDb());
    }
    // The gain watches its own output: a cut stops once the output is below 96 % of full scale,
    // and never goes below -3 dB however loud the output stays.
    EXPECT_FLOAT_EQ(levels.back(), c.fSettledDb);
    EXPECT_FLOAT_EQ(levels.front(), -1.0f);
    // While the sound stays loud the level must not rise, and it may fall by no more than 1 dB per
    // block.
    for (size_t i = 1; i < levels.size(); ++i) {
        EXPECT_LE(levels[i], levels[i - 1]);
        EXPECT_GE(levels[i], levels[i - 1] - 1.0f);
    }
    // A quiet passage: the held peak decays after 15 s, then the level climbs back to 0 dB.
    std::vector<std::int16_t> quiet(2 * 2048, 1000);
    int nBlocks = 0;
    // The limit of 1000 blocks ends the loop if the level never recovers; the check after it then
    // fails.
    for (; nBlocks < 1000 && eq.GetGainLevelDb() < 0; ++nBlocks) {
        std::vector<std::int16_t> buf = quiet;
        eq.Process(buf.data(), 2048, 2, kRate);
    }
    EXPECT_FLOAT_EQ(eq.GetGainLevelDb(), 0.0f);
    // A held peak above 94 % blocks the recovery until the 15 s hold ends (a stereo block counts
    // 92 units); below it the level climbs at the slow rate at once.
    if (c.fBandDb > 0) {
        // 15000 / 92 is 163 in whole numbers, so a boosted case needs at least 164 quiet blocks
        // and the flat case at most 162.
        EXPECT_GT(nBlocks, 15000 / 92);
    } else {
        EXPECT_LT(nBlocks, 15000 / 92);
    }
    eq.SetAutoGainEnabled(false);
    EXPECT_FLOAT_EQ(eq.GetGainLevelDb(), 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Table, SoundProcessorAutoGain,
                         ::testing::Values(AutoGainCase{0, -1}, AutoGainCase{6, -3}, AutoGainCase{12, -3}));

// Mode 0 leaves the sides alone, 1 copies left to right and 2 copies right to left. Values outside
// are clamped: 5 acts as 2 and -1 as 0.
TEST(SoundProcessorChannelCopy, CopiesOneSideOntoTheOther)
{
    for (int mode : {0, 1, 2, 5, -1}) {
        CSoundProcessor p;
        p.SetChannelCopy(mode);
        std::vector<std::int16_t> buf(16384);
        const auto in = Sine(440, kRate, kRate, 2);
        std::vector<std::int16_t> stereo(in.size());
        for (size_t i = 0; i < in.size(); i += 2) {
            stereo[i] = in[i];
            // The right side is inverted and half as loud, so the sides differ in both sign and
            // size and a copy in the wrong direction can be told apart.
            stereo[i + 1] = static_cast<std::int16_t>(-in[i] / 2);
        }
        const auto out = RunChain(p, stereo, 2, kRate);
        ASSERT_FALSE(out.empty());
        const int m = std::clamp(mode, 0, 2);
        bool bAllLeft = true, bAllRight = true;
        for (size_t i = 0; i < out.size(); i += 2) {
            bAllLeft &= out[i + 1] == out[i];
            bAllRight &= out[i] == out[i + 1];
        }
        if (m == 0) {
            EXPECT_FALSE(bAllLeft);
        } else {
            EXPECT_TRUE(bAllLeft && bAllRight);
        }
        // Left carries the full sine, right half of it: the copied side shows in the peak.
        int nPeak = 0;
        for (size_t i = 0; i < out.size(); i += 2)
            nPeak = std::max(nPeak, std::abs(static_cast<int>(out[i])));
        // The left peak is 12000 and the right 6000. The limits of 10000 and 7000 lie between
        // them, with room for small changes on the way through the chain.
        if (m == 1) {
            EXPECT_GT(nPeak, 10000);
        }
        if (m == 2) {
            EXPECT_LT(nPeak, 7000);
        }
    }
}

// Each vector kernel must equal its plain form bit for bit, not just closely, because the chain's
// output is compared sample for sample further down.
TEST(SoundProcessorVector, KernelsMatchThePlainLoops)
{
    for (int nLevel : {1, 2, 3}) {
        const int nOld = dsp::SetKernelLevel(nLevel);
        std::mt19937 rng(11);
        std::uniform_int_distribution<int> dist(-32768, 32767);
        // Lengths on, just below and just above 8, 16 and 32 exercise the leftover samples after
        // the last full vector; 1031 is 1024 plus 7.
        for (int n : {1, 7, 8, 15, 16, 31, 32, 33, 128, 1024, 1031}) {
            std::vector<std::int16_t> a(n + 8), b(n + 8);
            for (auto& x : a)
                x = static_cast<std::int16_t>(dist(rng));
            for (auto& x : b)
                x = static_cast<std::int16_t>(dist(rng));
            // Extremes, where the 32-bit pair sums wrap.
            a[0] = b[0] = -32768;
            if (n > 1)
                a[1] = b[1] = -32768;
            for (int shift : {0, 4, 9}) {
                EXPECT_EQ(dsp::DotProduct16(a.data(), b.data(), n), dsp::scalar::DotProduct16(a.data(), b.data(), n));
                EXPECT_EQ(dsp::CorrelateMono(a.data(), b.data(), n, shift),
                          dsp::scalar::CorrelateMono(a.data(), b.data(), n, shift));
                // The count is in frames here, so it is half of n. For n = 1 it is 0, which also
                // covers the empty input.
                EXPECT_EQ(dsp::CorrelateStereo(a.data(), b.data(), n / 2, shift),
                          dsp::scalar::CorrelateStereo(a.data(), b.data(), n / 2, shift));
            }
        }
        dsp::SetKernelLevel(nOld);
    }
}

// The seek over many offsets at once picks the same offset as one correlation after the other,
// ties (the first wins) and wrapped sums included.
TEST(SoundProcessorVector, BestOffsetMatchesThePlainLoop)
{
    std::mt19937 rng(17);
    std::uniform_int_distribution<int> dist(-32768, 32767);
    for (int nLevel : {1, 2, 3}) {
        const int nOld = dsp::SetKernelLevel(nLevel);
        for (int nFrames : {1, 7, 8, 9, 16, 33, 512}) {
            for (int nOffsets : {0, 1, 7, 8, 9, 23, 100}) {
                // Sizes are in samples. The last offset tried reads up to nRef + 2 x (nOffsets -
                // 1), so the input is long enough for every offset, with a little to spare.
                const size_t nRef = static_cast<size_t>(nFrames) * 2,
                             nIn = nRef + 2 * static_cast<size_t>(nOffsets) + 2;
                // Kind 0 leaves both arrays random; the other kinds overwrite them with the cases
                // where two kernels would most easily disagree.
                for (int nKind = 0; nKind < 4; ++nKind) {
                    std::vector<std::int16_t> ref(nRef), in(nIn);
                    for (auto& x : ref)
                        x = static_cast<std::int16_t>(dist(rng));
                    for (auto& x : in)
                        x = static_cast<std::int16_t>(dist(rng));
                    if (nKind == 1) {
                        // Equal windows everywhere: every offset ties, the first must win.
                        std::fill(in.begin(), in.end(), 1234);
                    } else if (nKind == 2) {
                        // Full-scale samples, where the pair sums and the totals wrap.
                        std::fill(ref.begin(), ref.end(), -32768);
                        for (auto& x : in)
                            x = (dist(rng) & 1) ? -32768 : 32767;
                    } else if (nKind == 3 && nOffsets > 12) {
                        // The same window twice, the better match at a later offset.
                        std::copy(ref.begin(), ref.end(), in.begin() + 2 * 3);
                        std::copy(ref.begin(), ref.end(), in.begin() + 2 * 11);
                    }
                    for (int nShift : {0, 3, 4, 9, 12}) {
                        ASSERT_EQ(dsp::BestOffsetStereo(ref.data(), in.data(), nOffsets, nFrames, nShift),
                                  dsp::scalar::BestOffsetStereo(ref.data(), in.data(), nOffsets, nFrames, nShift))
                            << "level " << nLevel << " frames " << nFrames << " offsets " << nOffsets << " kind "
                            << nKind << " shift " << nShift;
                        // Mono reads the same arrays as 2 x nFrames samples.
                        ASSERT_EQ(dsp::BestOffsetMono(ref.data(), in.data(), nOffsets, 2 * nFrames, nShift),
                                  dsp::scalar::BestOffsetMono(ref.data(), in.data(), nOffsets, 2 * nFrames, nShift))
                            << "mono, level " << nLevel << " frames " << nFrames << " offsets " << nOffsets << " kind "
                            << nKind << " shift " << nShift;
                    }
                }
            }
        }
        dsp::SetKernelLevel(nOld);
    }
    // The plain loop itself: the later, exact copy of the reference beats the earlier noisy one.
    std::vector<std::int16_t> ref(64), in(2 * 80, 0);
    // Dividing by 64 keeps the samples within -512 .. 512, so these sums stay far from the 32-bit
    // limits and the larger one really is the better match.
    for (auto& x : ref)
        x = static_cast<std::int16_t>(dist(rng) / 64);
    // Offsets count frames, so the half-strength copy starts at sample 4 and the exact copy at
    // sample 72.
    for (size_t i = 0; i < ref.size(); ++i) {
        in[2 * 2 + i] = static_cast<std::int16_t>(ref[i] / 2);
        in[2 * 36 + i] = ref[i];
    }
    EXPECT_EQ(dsp::scalar::BestOffsetStereo(ref.data(), in.data(), 40, 32, 4), 36);
    // With no offsets to try the answer is 0, so a caller cannot tell this from a match at the
    // first position.
    EXPECT_EQ(dsp::scalar::BestOffsetStereo(ref.data(), in.data(), 0, 32, 4), 0);
}

// Both channels' FIR at once, interleaved, gives what the plain loop gives channel by channel,
// saturation and wrapped sums included; so does the vector channel split.
TEST(SoundProcessorVector, StereoFirAndSplitMatchThePlainLoops)
{
    std::mt19937 rng(23);
    std::uniform_int_distribution<int> dist(-32768, 32767);
    for (int nLevel : {1, 2, 3}) {
        const int nOld = dsp::SetKernelLevel(nLevel);
        // The tap counts include 2 and 30, which are not multiples of 16, and the output counts
        // run from nothing to several vectors plus a remainder.
        for (int nTaps : {2, 16, 30, 32, 128}) {
            for (int nOut : {0, 1, 15, 16, 17, 47, 300}) {
                for (int nKind = 0; nKind < 3; ++nKind) {
                    std::vector<std::int16_t> c(nTaps);
                    // Kind 0 uses coefficients a sixteenth as large. Kinds 1 and 2 use the full
                    // range, and kind 2 adds samples at the two extremes to force wrapping and
                    // saturation.
                    for (auto& x : c)
                        x = static_cast<std::int16_t>(nKind == 0 ? dist(rng) / 16 : dist(rng));
                    // Output i reads nTaps samples from i on, so nOut outputs need this many input
                    // frames.
                    const int nFrames = nOut + nTaps;
                    std::vector<std::int16_t> inter(2 * static_cast<size_t>(nFrames));
                    for (auto& x : inter)
                        x = static_cast<std::int16_t>(nKind == 2 ? ((dist(rng) & 1) ? -32768 : 32767) : dist(rng));
                    std::vector<std::int16_t> l(nFrames), r(nFrames), l0(nFrames), r0(nFrames);
                    dsp::Deinterleave(inter.data(), nFrames, l.data(), r.data());
                    dsp::scalar::Deinterleave(inter.data(), nFrames, l0.data(), r0.data());
                    ASSERT_EQ(l, l0);
                    ASSERT_EQ(r, r0);
                    for (int nShift : {0, 7, 13, 15}) {
                        // Both arrays start filled with 77 and are one frame longer than the
                        // output. Comparing them whole also catches a kernel that writes past the
                        // end, or writes anything when nOut is 0.
                        std::vector<std::int16_t> got(2 * static_cast<size_t>(nOut) + 2, 77), want(got);
                        dsp::FirEvaluateStereo(c.data(), nTaps, l.data(), r.data(), nOut, nShift, got.data());
                        // The plain filter handles one channel and writes every second sample;
                        // starting the right channel at +1 interleaves the two.
                        dsp::scalar::FirEvaluate(c.data(), nTaps, l0.data(), nOut, nShift, want.data(), 2);
                        dsp::scalar::FirEvaluate(c.data(), nTaps, r0.data(), nOut, nShift, want.data() + 1, 2);
                        ASSERT_EQ(got, want) << "level " << nLevel << " taps " << nTaps << " out " << nOut << " kind "
                                             << nKind << " shift " << nShift;
                    }
                }
            }
        }
        dsp::SetKernelLevel(nOld);
    }
}

// Key, tempo, equaliser and automatic gain are all on, so differences in one kernel carry through
// the later stages. Level 0 is the reference for levels 1 to 3.
TEST(SoundProcessorVector, ChainOutputIsIdenticalWithPlainLoops)
{
    std::mt19937 rng(3);
    std::normal_distribution<double> noise(0, 3000);
    auto in = Sine(330, kRate, kRate * 3, 2);
    for (auto& s : in)
        s = static_cast<std::int16_t>(std::clamp(s + noise(rng), -32768.0, 32767.0));
    float gains[8] = {3, -2, 5, 0, -6, 2, 8, -4};
    auto run = [&](int nLevel) {
        const int nOld = dsp::SetKernelLevel(nLevel);
        CSoundProcessor p;
        p.SetPitch(-2);
        p.SetTempo(15);
        p.SetBandGains(gains);
        p.SetEqualizerEnabled(true);
        p.SetAutoGainEnabled(true);
        auto out = RunChain(p, in, 2, kRate);
        dsp::SetKernelLevel(nOld);
        return out;
    };
    const auto a = run(2);
    const auto b = run(0);
    const auto c = run(1);
    const auto d = run(3);
    ASSERT_EQ(a.size(), b.size());
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(c == b);
    EXPECT_TRUE(d == b);
}

// With one byte per sample the chain hands the frames back as they are, even though a key change
// is set.
TEST(SoundProcessorFormat, EightBitPassesUnprocessed)
{
    CSoundProcessor p;
    p.SetPitch(4);
    std::vector<std::int16_t> buf(16384, 77);
    EXPECT_EQ(p.Process(buf.data(), 1024, 1, 2, kRate), 1024);
    EXPECT_EQ(buf[100], 77);
}

}  // namespace

#include "engines/dsp/PendingDspSettings.h"

namespace {

// Settings collect in the pending object until ApplyTo hands them to the chain. It passes on just
// what was set since the last call, clears the marks and reports whether there was anything to do.
TEST(PendingDspSettings, AppliesOnlyWhatChangedOnce)
{
    CPendingDspSettings pending;
    CSoundProcessor p;
    EXPECT_FALSE(pending.ApplyTo(p));
    pending.SetPitch(9);  // clamped by the chain
    pending.SetTempo(-10);
    pending.SetChannelCopy(7);
    pending.SetAutoGain(true);
    EXPECT_TRUE(pending.HasPending());
    EXPECT_TRUE(pending.ApplyTo(p));
    EXPECT_FALSE(pending.HasPending());
    // A key of 9 arrives as 6, whose rate is 14142, and channel mode 7 arrives as 2.
    EXPECT_EQ(p.PitchTempo().GetRate(), 14142u);
    EXPECT_FLOAT_EQ(p.GetTempoPercent(), -10.0f);
    EXPECT_EQ(p.GetChannelCopy(), 2);
    EXPECT_TRUE(p.Equalizer().IsAutoGainEnabled());
    // The equaliser switch was never set, so it must still be off although the automatic gain
    // beside it was turned on.
    EXPECT_FALSE(p.Equalizer().IsEqualizerEnabled());
    // A later change of one setting leaves the others as the chain has them.
    p.SetTempo(20);
    const float gains[8] = {6, 0, 0, 0, 0, 0, 0, -6};
    pending.SetBandGains(gains);
    pending.SetEqualizer(true);
    EXPECT_TRUE(pending.ApplyTo(p));
    EXPECT_FLOAT_EQ(p.GetTempoPercent(), 20.0f);
    EXPECT_TRUE(p.Equalizer().IsEqualizerEnabled());
    EXPECT_FLOAT_EQ(p.Equalizer().GetBandGains()[0], 6.0f);
    EXPECT_FALSE(pending.ApplyTo(p));
}

}  // namespace

namespace {

// Changes the key twice while sound is stored in the chain, then the channel count, without a
// reset in between.
TEST(SoundProcessorChanges, KeyAndLayoutChangesMidStreamKeepTheFlowGoing)
{
    CSoundProcessor p;
    p.SetPitch(3);
    std::vector<std::int16_t> buf(16384);
    const auto stereo = Sine(440, kRate, kRate * 6, 2);
    long nIn = 0, nOut = 0;
    for (int pos = 0; pos + 2048 <= kRate * 6; pos += 2048) {
        if (pos == 2048 * 40)
            p.SetPitch(0);  // back to the pass-through rate with frames still stored
        if (pos == 2048 * 80)
            p.SetPitch(-5);
        std::copy(stereo.begin() + pos * 2L, stereo.begin() + (pos + 2048) * 2L, buf.begin());
        const int n = p.Process(buf.data(), 2048, 2, 2, kRate);
        ASSERT_GE(n, 0);
        // The output of a block stays within twice its input, far inside the 8192 frames the
        // buffer holds.
        ASSERT_LE(n, 4096);
        nIn += 2048;
        nOut += n;
    }
    // Tempo stays at 0 through both key changes, so the total length may differ by the reserve
    // alone.
    EXPECT_NEAR(static_cast<double>(nOut), static_cast<double>(nIn), 0.25 * kRate);
    // A mono song after a stereo one: the buffered samples are read as mono frames and it goes on.
    const auto mono = Sine(440, kRate, kRate * 4, 1);
    const auto out = RunChain(p, mono, 1, kRate);
    EXPECT_NEAR(static_cast<double>(out.size()), static_cast<double>(mono.size()), 0.5 * kRate);
    // The first second is skipped because it can still hold stereo samples read as mono. The key
    // is still -5, so the tone should be near 329.6 Hz.
    const double f = MeasureFrequency(out, 1, kRate, kRate);
    EXPECT_LT(std::fabs(1200.0 * std::log2(f / (440.0 * std::pow(2.0, -5 / 12.0)))), 5.0) << f;
}

// A reset drops the stored sound and the channel copy but keeps the tempo.
TEST(SoundProcessorChanges, ResetEmptiesTheChain)
{
    CSoundProcessor p;
    p.SetTempo(-20);
    p.SetEqualizerEnabled(true);
    p.SetChannelCopy(1);
    RunChain(p, Sine(440, kRate, kRate, 2), 2, kRate);
    // Makes sure something was stored before the reset; with an empty chain the checks below would
    // prove nothing.
    EXPECT_GT(p.PitchTempo().TempoChanger().GetBufferedInput() + p.PitchTempo().TempoChanger().GetBufferedOutput(), 0);
    p.ResetBuffers();
    EXPECT_EQ(p.PitchTempo().TempoChanger().GetBufferedInput(), 0);
    EXPECT_EQ(p.PitchTempo().TempoChanger().GetBufferedOutput(), 0);
    EXPECT_EQ(p.Equalizer().Filter().GetPending(), 0);
    EXPECT_EQ(p.GetChannelCopy(), 0);
    EXPECT_FLOAT_EQ(p.GetTempoPercent(), -20.0f);
}

}  // namespace

namespace {

// Runs a stereo signal and then drains what the chain still holds. Flush gives at most 8192 frames
// a call, as much as the buffer takes, so it is repeated until it returns 0.
std::vector<std::int16_t> RunAndFlush(CSoundProcessor& p, const std::vector<std::int16_t>& in)
{
    auto out = RunChain(p, in, 2, kRate);
    std::vector<std::int16_t> buf(16384);
    for (int n; (n = p.Flush(buf.data(), 8192)) > 0;)
        out.insert(out.end(), buf.begin(), buf.begin() + 2L * n);
    return out;
}

// At neutral settings the chain must not touch a single sample. The extra 777 frames make the last
// block a short one of 2005 frames, which has to pass unchanged too.
TEST(SoundProcessorNeutral, KeyZeroTempoZeroPassBitForBit)
{
    CSoundProcessor p;
    p.SetPitch(0);
    p.SetTempo(0);
    const auto in = Sine(440, kRate, kRate * 3 + 777, 2);
    EXPECT_EQ(RunAndFlush(p, in), in);
}

// After a return to neutral the sound held from the shifted part must leave the chain first, in
// order, and the rest must follow untouched.
TEST(SoundProcessorNeutral, BackAtNeutralTheHeldSoundComesOutThenTheInputUnchanged)
{
    CSoundProcessor p;
    p.SetPitch(3);
    const auto in = Sine(440, kRate, kRate * 6, 2);
    std::vector<std::int16_t> out;
    std::vector<std::int16_t> buf(16384);
    for (int pos = 0; pos + 2048 <= kRate * 6; pos += 2048) {
        if (pos == 2048 * 40)
            p.SetPitch(0);
        std::copy(in.begin() + pos * 2L, in.begin() + (pos + 2048) * 2L, buf.begin());
        const int n = p.Process(buf.data(), 2048, 2, 2, kRate);
        out.insert(out.end(), buf.begin(), buf.begin() + 2L * n);
    }
    // The last second of input is in the output unchanged, and the reserve is gone.
    const auto tail = std::vector<std::int16_t>(in.end() - 2L * kRate - 2L * (kRate * 6 % 2048),
                                                in.end() - 2L * (kRate * 6 % 2048));
    // The position in the output depends on how the shifted part came out, so the test searches
    // for the exact run of samples instead of comparing at a fixed place.
    EXPECT_NE(std::search(out.begin(), out.end(), tail.begin(), tail.end()), out.end());
    EXPECT_EQ(p.PitchTempo().TempoChanger().GetBufferedOutput(), 0);
    EXPECT_EQ(p.PitchTempo().RateChanger().GetStoredFrames(), 0);
}

// Settings and the expected output length as a fraction of the input, 1 / (1 + tempo / 100); the
// key does not enter into it.
struct FlushCase {
    float fKey;
    float fTempo;
    double fRatio;
};

class SoundProcessorFlush : public ::testing::TestWithParam<FlushCase> {};

TEST_P(SoundProcessorFlush, TheWholeOutputIsAsLongAsTheInputAtItsTempo)
{
    CSoundProcessor p;
    p.SetPitch(GetParam().fKey);
    p.SetTempo(GetParam().fTempo);
    // The equaliser runs in the cases with a lowered key, so draining its held frames is tested as
    // well.
    p.SetEqualizerEnabled(GetParam().fKey < 0);
    const auto in = Sine(300, kRate, kRate * 4 + 333, 2);
    const auto out = RunAndFlush(p, in);
    // Within the rounding of the rates to whole 1/10000 (well under 0.2 %).
    EXPECT_NEAR(static_cast<double>(out.size()) / 2, in.size() / 2 * GetParam().fRatio, 0.002 * in.size() / 2);
    EXPECT_EQ(p.GetHeldFrames(), 0);
}

INSTANTIATE_TEST_SUITE_P(Table, SoundProcessorFlush,
                         ::testing::Values(FlushCase{0, 0, 1.0}, FlushCase{3, 0, 1.0}, FlushCase{-6, 0, 1.0},
                                           FlushCase{0, -25, 4.0 / 3.0}, FlushCase{6, 50, 1.0 / 1.5},
                                           FlushCase{-6, -25, 4.0 / 3.0}));

}  // namespace

namespace {

// Output fingerprints of the chain as it was before its inner loops were reworked: every faster
// form must give these same samples, at every kernel level. The input is made with integers only,
// so it is the same on any libm.
std::vector<std::int16_t> IntegerMusic(int nFrames, int nChannels, std::uint32_t nSeed)
{
    std::vector<std::int16_t> v(static_cast<size_t>(nFrames) * nChannels);
    std::uint32_t lcg = nSeed;
    // A phase uses the full 32 bits for one period and wraps by itself. At 44100 frames a second
    // the step 21424000 is 220 Hz, 53560000 is 550 Hz and 14990000 is 154 Hz.
    std::uint32_t ph[3] = {0, 0x40000000u, 0x12345678u};
    std::uint32_t inc[3] = {21424000u, 53560000u, 14990000u};
    auto parabola = [](std::uint32_t p) {
        // One period of a sine-like parabola, -8192 .. 8192.
        const std::int32_t x = static_cast<std::int32_t>(p >> 16) - 32768;
        const std::int32_t ax = x < 0 ? -x : x;
        // The peak is at half of either side: 16384 x 16384 >> 15 = 8192.
        return static_cast<std::int32_t>((static_cast<std::int64_t>(x) * (32768 - ax)) >> 15);
    };
    for (int i = 0; i < nFrames; ++i) {
        if (i % 512 == 0) {
            // Slow wander of the pitches, so the best overlap offsets move about.
            inc[0] += ((i / 512) % 40 < 20) ? 9000u : -9000u;
            inc[1] -= ((i / 512) % 26 < 13) ? 15000u : -15000u;
        }
        for (int k = 0; k < 3; ++k)
            ph[k] += inc[k];
        lcg = lcg * 1664525u + 1013904223u;
        // The top ten bits of the generator give 0 .. 1023, shifted here to -512 .. 511.
        const std::int32_t noise = static_cast<std::int32_t>(lcg >> 22) - 512;
        const std::int32_t l = parabola(ph[0]) * 2 + parabola(ph[1]) + noise;
        const std::int32_t r = parabola(ph[2]) * 2 - parabola(ph[1]) / 2 + noise / 2;
        // Loud passages reach the 16-bit limits.
        const std::int32_t gain = ((i / 44100) % 3 == 2) ? 3 : 1;
        v[static_cast<size_t>(i) * nChannels] = static_cast<std::int16_t>(std::clamp(l * gain, -32768, 32767));
        if (nChannels == 2)
            v[static_cast<size_t>(i) * nChannels + 1] = static_cast<std::int16_t>(std::clamp(r * gain, -32768, 32767));
    }
    return v;
}

// Reduces a whole output to one number that depends on each sample, their order and their count.
// The arithmetic wraps at 64 bits by design.
std::uint64_t Fingerprint(const std::vector<std::int16_t>& v)
{
    std::uint64_t h = 1469598103934665603ull;
    for (std::int16_t s : v) {
        // The cast to unsigned keeps a negative sample to its 16 bits; sign extension would flip
        // the upper 48 bits as well and change the stored results.
        h ^= static_cast<std::uint16_t>(s);
        h *= 1099511628211ull;
    }
    return h ^ v.size();
}

// The expected value belongs to the exact input, gains and block pattern of RunGolden. A change to
// any of those makes every stored number wrong without the chain having changed.
struct GoldenCase {
    float fKey;
    float fTempo;
    int nChannels;
    bool bEqualizer;
    int nBlock;
    std::uint64_t nExpected;
};

class SoundProcessorGolden : public ::testing::TestWithParam<GoldenCase> {};

// Produces the complete output for one case, flushed tail included, so the fingerprint also covers
// what the chain holds at the end.
std::vector<std::int16_t> RunGolden(const GoldenCase& c)
{
    CSoundProcessor p;
    p.SetPitch(c.fKey);
    p.SetTempo(c.fTempo);
    if (c.bEqualizer) {
        const float gains[8] = {4, -3, 6, 0, -8, 2, 9, -5};
        p.SetBandGains(gains);
        p.SetEqualizerEnabled(true);
        p.SetAutoGainEnabled(true);
    }
    const int nFrames = kRate * 5 + 321;
    const auto in = IntegerMusic(nFrames, c.nChannels, 99);
    std::vector<std::int16_t> out;
    std::vector<std::int16_t> buf(65536);
    // Uneven blocks now and then, as a song's last block or a seek gives them.
    for (int pos = 0, nBlock = 0; pos < nFrames; pos += nBlock) {
        // The choice depends on the position, not on a block count. With 2048 frames the position
        // 6144 gives 6144 / 2048 = 3 and a block of 683; the next two positions, 6827 and 7510,
        // also give 3, so three short blocks follow each other. The outer minimum makes the last
        // block end exactly at the end of the input.
        nBlock = std::min(((pos / c.nBlock) % 7 == 3) ? c.nBlock / 3 + 1 : c.nBlock, nFrames - pos);
        std::copy(in.begin() + static_cast<long>(pos) * c.nChannels,
                  in.begin() + static_cast<long>(pos + nBlock) * c.nChannels, buf.begin());
        const int m = p.Process(buf.data(), nBlock, 2, c.nChannels, kRate);
        out.insert(out.end(), buf.begin(), buf.begin() + static_cast<long>(m) * c.nChannels);
    }
    for (int n; (n = p.Flush(buf.data(), 8192)) > 0;)
        out.insert(out.end(), buf.begin(), buf.begin() + static_cast<long>(n) * c.nChannels);
    return out;
}

TEST_P(SoundProcessorGolden, OutputIsTheSameSampleForSample)
{
    const GoldenCase& c = GetParam();
    // One expected value serves all four levels, so this checks the levels against each other as
    // well as against the stored result.
    for (int nLevel : {0, 1, 2, 3}) {
        const int nOld = dsp::SetKernelLevel(nLevel);
        const auto out = RunGolden(c);
        dsp::SetKernelLevel(nOld);
        EXPECT_EQ(Fingerprint(out), c.nExpected) << "level " << nLevel << ", " << out.size() << " samples";
    }
}

// The lowest and highest key and tempo are combined, then the equaliser, mono and other block
// sizes are added. Block size matters because it decides how much the chain has in hand at each
// call.
INSTANTIATE_TEST_SUITE_P(Corners, SoundProcessorGolden,
                         ::testing::Values(GoldenCase{-6, -25, 2, false, 2048, 1254479045970047289ull},
                                           GoldenCase{-6, 0, 2, false, 2048, 17214426900358628348ull},
                                           GoldenCase{-6, 50, 2, false, 2048, 7984181066456475058ull},
                                           GoldenCase{3, -25, 2, false, 2048, 1723033107384969373ull},
                                           GoldenCase{3, 0, 2, false, 2048, 11440064580202501588ull},
                                           GoldenCase{3, 50, 2, false, 2048, 9959822438167434312ull},
                                           GoldenCase{6, -25, 2, false, 2048, 2574082046046571764ull},
                                           GoldenCase{6, 0, 2, false, 2048, 4743218938306026183ull},
                                           GoldenCase{6, 50, 2, false, 2048, 7514093078647077092ull},
                                           GoldenCase{0, -25, 2, false, 2048, 16695497325309659652ull},
                                           GoldenCase{0, 50, 2, false, 2048, 6974916533352232458ull},
                                           GoldenCase{-2, 15, 2, true, 2048, 10226287965707234345ull},
                                           GoldenCase{5, -10, 2, true, 1000, 10507999076901822654ull},
                                           GoldenCase{-6, -25, 1, false, 2048, 8686167401010335678ull},
                                           GoldenCase{3, 50, 1, false, 2048, 59631399054123989ull},
                                           GoldenCase{-1, 7, 1, true, 777, 4766028373974593906ull},
                                           GoldenCase{4, 20, 2, false, 100, 14443089217565834080ull},
                                           GoldenCase{-3, -20, 2, false, 4096, 11291271287247702588ull}));

// Key and tempo changed while the song plays, through the neutral settings and back.
TEST(SoundProcessorGolden, ChangesMidStreamGiveTheSameSamples)
{
    auto run = [](int nLevel) {
        const int nOld = dsp::SetKernelLevel(nLevel);
        CSoundProcessor p;
        const auto in = IntegerMusic(kRate * 8, 2, 5);
        std::vector<std::int16_t> out;
        std::vector<std::int16_t> buf(65536);
        const float keys[] = {3, 0, -6, -6, 0, 6, 2};
        const float tempos[] = {0, 0, 30, -25, 0, 50, -5};
        // The settings change every 25 blocks, about 1.16 seconds. Eight seconds hold 172 full
        // blocks, so each of the seven pairs is used once; the second and fifth are neutral, where
        // the chain has to leave and enter its pass-through state.
        for (int pos = 0, b = 0; pos + 2048 <= kRate * 8; pos += 2048, ++b) {
            if (b % 25 == 0) {
                p.SetPitch(keys[(b / 25) % 7]);
                p.SetTempo(tempos[(b / 25) % 7]);
            }
            std::copy(in.begin() + pos * 2L, in.begin() + (pos + 2048) * 2L, buf.begin());
            const int m = p.Process(buf.data(), 2048, 2, 2, kRate);
            out.insert(out.end(), buf.begin(), buf.begin() + 2L * m);
        }
        dsp::SetKernelLevel(nOld);
        return out;
    };
    // The chain is not flushed here, so the fingerprint covers what came out during play and not
    // the held remainder.
    for (int nLevel : {0, 1, 2, 3})
        EXPECT_EQ(Fingerprint(run(nLevel)), 2863972770088668073ull) << "level " << nLevel;
}

}  // namespace
