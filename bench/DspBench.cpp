// Throughput and worst block time of the DSP chain at the key and tempo corners, beside SoundTouch at
// the same settings on the same 60 s of stereo 44.1 kHz input. The "ratio" counter is SoundTouch's
// time over ours (above 1: the chain is faster).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include "BenchSupport.h"
#include "engines/dsp/SimdKernels.h"
#include "engines/dsp/SoundProcessor.h"

#ifdef KT_HAVE_SOUNDTOUCH
#include <soundtouch/SoundTouch.h>
#endif

namespace {

// Feeds one shared stereo signal block by block through the chain and, where built in, through
// SoundTouch, each engine on a fresh object per run. Both runners clock each block separately and
// hand back a Timing, which BM_DspChain sums over the iterations and turns into counters. Settings
// supplies the pitch, tempo and scalar triples that BM_DspChain reads by position.
constexpr int kRate = 44100;
constexpr int kBlock = 2048;
constexpr int kSeconds = 60;

// Built on the first call and then shared by reference, so both engines get identical samples and
// neither runner may change them.
const std::vector<std::int16_t>& Input()
{
    static const std::vector<std::int16_t> v = bench::MusicLikeStereo(kRate, kSeconds);
    return v;
}

// The worst block is kept beside the sum because an average hides a spike: 2048 frames at 44100 Hz
// last about 46.4 ms, the time a live player has for one block.
struct Timing {
    double fSeconds = 0;
    double fWorstBlock = 0;
    long nOutFrames = 0;
};

Timing RunChain(float fPitch, float fTempo)
{
    const auto& in = Input();
    CSoundProcessor proc;
    proc.SetPitch(fPitch);
    proc.SetTempo(fTempo);
    std::vector<std::int16_t> buf(16384);
    Timing t;
    const int nFrames = static_cast<int>(in.size() / 2);
    // Only whole blocks are fed: of 2,646,000 frames, 1291 blocks take 2,643,968 and the last 2032
    // are left out.
    for (int pos = 0; pos + kBlock <= nFrames; pos += kBlock) {
        const auto t0 = std::chrono::steady_clock::now();
        // Process gets a writable buffer, so it works on a copy; the copy is inside the timed
        // span.
        std::copy(in.begin() + pos * 2L, in.begin() + (pos + kBlock) * 2L, buf.begin());
        const int n = proc.Process(buf.data(), kBlock, 2, 2, kRate);
        benchmark::DoNotOptimize(buf.data());
        const double dt = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        t.fSeconds += dt;
        t.fWorstBlock = std::max(t.fWorstBlock, dt);
        t.nOutFrames += n;
    }
    return t;
}

#ifdef KT_HAVE_SOUNDTOUCH
Timing RunSoundTouch(float fPitch, float fTempo)
{
    const auto& in = Input();
    // Converted before any clock starts, so the sample format change does not count against
    // SoundTouch.
    std::vector<soundtouch::SAMPLETYPE> fin(in.size());
    for (size_t i = 0; i < in.size(); ++i)
        fin[i] = static_cast<soundtouch::SAMPLETYPE>(in[i] / 32768.0);
    soundtouch::SoundTouch st;
    st.setSampleRate(kRate);
    st.setChannels(2);
    st.setPitchSemiTones(fPitch);
    // A change in percent: -25 plays at 0.75 of the speed, 50 at 1.5.
    st.setTempoChange(fTempo);
    std::vector<soundtouch::SAMPLETYPE> out(16384);
    Timing t;
    const int nFrames = static_cast<int>(in.size() / 2);
    for (int pos = 0; pos + kBlock <= nFrames; pos += kBlock) {
        const auto t0 = std::chrono::steady_clock::now();
        st.putSamples(fin.data() + pos * 2L, kBlock);
        int n;
        // One block put in may yield no output or several portions, so it is drained until nothing
        // is ready.
        while ((n = static_cast<int>(st.receiveSamples(out.data(), 8192))) > 0)
            t.nOutFrames += n;
        benchmark::DoNotOptimize(out.data());
        const double dt = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        t.fSeconds += dt;
        t.fWorstBlock = std::max(t.fWorstBlock, dt);
    }
    return t;
}
#endif

void BM_DspChain(benchmark::State& state)
{
    const float fPitch = static_cast<float>(state.range(0));
    const float fTempo = static_cast<float>(state.range(1));
    const bool bScalar = state.range(2) != 0;
    // The switch outlives this call; the former value is put back after the loop, or later cases
    // would inherit it.
    const bool bOld = dsp::SetScalarOnly(bScalar);
    Input();
    double fWorst = 0, fTotal = 0;
    long nRuns = 0;
#ifdef KT_HAVE_SOUNDTOUCH
    double fStTotal = 0, fStWorst = 0;
#endif
    for (auto _ : state) {
        const Timing t = RunChain(fPitch, fTempo);
        // Only the chain's time is reported, so the SoundTouch run in the same iteration does not
        // lengthen it.
        state.SetIterationTime(t.fSeconds);
        fTotal += t.fSeconds;
        fWorst = std::max(fWorst, t.fWorstBlock);
        ++nRuns;
#ifdef KT_HAVE_SOUNDTOUCH
        const Timing s = RunSoundTouch(fPitch, fTempo);
        fStTotal += s.fSeconds;
        fStWorst = std::max(fStWorst, s.fWorstBlock);
#endif
    }
    dsp::SetScalarOnly(bOld);
    // Rates count input frames, so tempo does not skew them: three runs in 1.5 s give 7,938,000 /
    // 1.5 = 5,292,000 per second.
    const double nFrames = static_cast<double>(kRate) * kSeconds;
    state.counters["frames_per_s"] = nFrames * nRuns / fTotal;
    state.counters["worst_block_us"] = fWorst * 1e6;
#ifdef KT_HAVE_SOUNDTOUCH
    state.counters["st_frames_per_s"] = nFrames * nRuns / fStTotal;
    state.counters["st_worst_block_us"] = fStWorst * 1e6;
    state.counters["ratio"] = fStTotal / fTotal;
#endif
}

void Settings(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"pitch", "tempo", "scalar"});
    for (int p : {-6, 3, 6})
        for (int t : {-25, 0, 50})
            b->Args({p, t, 0});
    // The plain loops at one corner, to show what the vector kernels buy.
    b->Args({3, 0, 1});
}

BENCHMARK(BM_DspChain)->Apply(Settings)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
