/*
 * Computes the integer inner loops of the sound code: dot products, FIR filters, shifted
 * correlations with a best-offset search, and channel splitting. The public functions pick a
 * kernel by the level in g_nLevel (0 plain loops, 1 SSE2, 2 AVX2, 3 AVX-512) and by what the
 * processor supports, with the plain loops in scalar as the fallback. The variants of an operation
 * agree bit for bit: sums wrap modulo 2^32, shifts come at the same point and ties go to the first
 * offset. A change to shifting, clamping or tie-breaking in one variant therefore has to be made
 * in the others too.
 */
#include "engines/dsp/SimdKernels.h"

#include <atomic>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define KT_DSP_X86 1
#endif

namespace dsp {

namespace {
// The highest instruction set allowed, not the one in use: at 3, a processor without AVX-512 still
// gets AVX2 or SSE2. Relaxed loads are enough, since the level guards no other data and a switch
// only selects another kernel with equal results.
std::atomic<int> g_nLevel{3};

#ifdef KT_DSP_X86
bool HasAvx2()
{
    // The processor is asked once, on first use, while the level is read on each call and so can
    // be changed at run time.
    static const bool bAvx2 = __builtin_cpu_supports("avx2");
    return bAvx2 && g_nLevel.load(std::memory_order_relaxed) >= 2;
}

std::int32_t HorizontalSum(__m128i v)
{
    // Adds the swapped 64-bit halves, then the swapped neighbours: 1, 2, 3, 4 becomes 4, 6, 4, 6
    // and then 10 in each lane.
    v = _mm_add_epi32(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 3, 2)));
    v = _mm_add_epi32(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 3, 0, 1)));
    return _mm_cvtsi128_si32(v);
}

// The target attribute lets this one function use AVX2 without requiring it for the whole unit. On
// a processor without AVX2 it would stop on an illegal instruction, so paths to it have to pass
// HasAvx2 first.
__attribute__((target("avx2"))) std::int32_t HorizontalSum256(__m256i v)
{
    return HorizontalSum(_mm_add_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1)));
}

bool HasAvx512()
{
    // Both subsets are needed: the 16-bit multiply-add belongs to BW, the 32-bit adds and shifts
    // to F.
    static const bool bAvx512 = __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512f");
    return bAvx512 && g_nLevel.load(std::memory_order_relaxed) >= 3;
}

__attribute__((target("avx512f,avx512bw"))) std::uint32_t HorizontalSum512(__m512i v)
{
    alignas(64) std::int32_t lanes[16];
    _mm512_store_si512(lanes, v);
    // Unsigned, so that overflow wraps as it does in the vector lanes; signed overflow would be
    // undefined.
    std::uint32_t sum = 0;
    for (std::int32_t x : lanes)
        sum += static_cast<std::uint32_t>(x);
    return sum;
}

// madd multiplies 16-bit samples and adds neighbouring products into 32-bit lanes. Two
// accumulators take 64 samples a round, one then takes 32, and the plain loop has the rest: n =
// 100 splits into 64 + 32 + 4.
__attribute__((target("avx512f,avx512bw"))) std::int32_t DotAvx512(const std::int16_t* a, const std::int16_t* b, int n)
{
    __m512i acc0 = _mm512_setzero_si512();
    __m512i acc1 = _mm512_setzero_si512();
    int i = 0;
    for (; i + 64 <= n; i += 64) {
        acc0 = _mm512_add_epi32(acc0, _mm512_madd_epi16(_mm512_loadu_si512(a + i), _mm512_loadu_si512(b + i)));
        acc1 = _mm512_add_epi32(acc1,
                                _mm512_madd_epi16(_mm512_loadu_si512(a + i + 32), _mm512_loadu_si512(b + i + 32)));
    }
    for (; i + 32 <= n; i += 32)
        acc0 = _mm512_add_epi32(acc0, _mm512_madd_epi16(_mm512_loadu_si512(a + i), _mm512_loadu_si512(b + i)));
    std::uint32_t sum = HorizontalSum512(_mm512_add_epi32(acc0, acc1));
    // A single product is at most 2^30 in size and fits an int; only the running sum can wrap.
    for (; i < n; ++i)
        sum += static_cast<std::uint32_t>(a[i] * b[i]);
    return static_cast<std::int32_t>(sum);
}

// On interleaved stereo one madd lane is the left product plus the right product of one frame, so
// the shift applies per frame. Shifting the total instead would give other results: with shift 4,
// frames of 15 and 1 add 0 + 0, while (15 + 1) >> 4 is 1.
__attribute__((target("avx512f,avx512bw"))) std::int32_t CorrStereoAvx512(const std::int16_t* ref,
                                                                          const std::int16_t* in, int nFrames,
                                                                          int nShift)
{
    const __m128i shift = _mm_cvtsi32_si128(nShift);
    __m512i acc0 = _mm512_setzero_si512();
    __m512i acc1 = _mm512_setzero_si512();
    const int n = nFrames * 2;
    int i = 0;
    for (; i + 64 <= n; i += 64) {
        const __m512i p0 = _mm512_madd_epi16(_mm512_loadu_si512(ref + i), _mm512_loadu_si512(in + i));
        const __m512i p1 = _mm512_madd_epi16(_mm512_loadu_si512(ref + i + 32), _mm512_loadu_si512(in + i + 32));
        // All 16 mask bits are set, so each lane is shifted and kept.
        acc0 = _mm512_add_epi32(acc0, _mm512_maskz_sra_epi32(static_cast<__mmask16>(0xFFFF), p0, shift));
        acc1 = _mm512_add_epi32(acc1, _mm512_maskz_sra_epi32(static_cast<__mmask16>(0xFFFF), p1, shift));
    }
    for (; i + 32 <= n; i += 32)
        acc0 = _mm512_add_epi32(acc0, _mm512_maskz_sra_epi32(static_cast<__mmask16>(0xFFFF),
                                                             _mm512_madd_epi16(_mm512_loadu_si512(ref + i),
                                                                               _mm512_loadu_si512(in + i)),
                                                             shift));
    std::uint32_t sum = HorizontalSum512(_mm512_add_epi32(acc0, acc1));
    // n is even, so the remainder consists of whole frames and ref[i + 1] stays in range.
    for (; i < n; i += 2) {
        // Two products of -32768 * -32768 make 2^31, which wraps to the lowest 32-bit value just
        // as madd does. Hence the unsigned pair, and the signed cast before the shift.
        std::uint32_t pair = static_cast<std::uint32_t>(ref[i] * in[i]) +
                             static_cast<std::uint32_t>(ref[i + 1] * in[i + 1]);
        sum += static_cast<std::uint32_t>(static_cast<std::int32_t>(pair) >> nShift);
    }
    return static_cast<std::int32_t>(sum);
}

// The same scheme at half the width: n = 56 is taken as 32 + 16 + 8. The samples are added in
// another order than in the plain loop, but addition modulo 2^32 gives the same sum in any order.
__attribute__((target("avx2"))) std::int32_t DotAvx2(const std::int16_t* a, const std::int16_t* b, int n)
{
    __m256i acc0 = _mm256_setzero_si256();
    __m256i acc1 = _mm256_setzero_si256();
    int i = 0;
    for (; i + 32 <= n; i += 32) {
        __m256i a0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i));
        __m256i b0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i));
        __m256i a1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i + 16));
        __m256i b1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i + 16));
        acc0 = _mm256_add_epi32(acc0, _mm256_madd_epi16(a0, b0));
        acc1 = _mm256_add_epi32(acc1, _mm256_madd_epi16(a1, b1));
    }
    for (; i + 16 <= n; i += 16) {
        __m256i a0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i));
        __m256i b0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i));
        acc0 = _mm256_add_epi32(acc0, _mm256_madd_epi16(a0, b0));
    }
    std::uint32_t sum = static_cast<std::uint32_t>(HorizontalSum256(_mm256_add_epi32(acc0, acc1)));
    for (; i < n; ++i)
        sum += static_cast<std::uint32_t>(a[i] * b[i]);
    return static_cast<std::int32_t>(sum);
}

// Eight outputs of an FIR at once: one multiply-add per 16 taps and output, then the eight sums
// folded together, where one output at a time would fold its own sum alone.
__attribute__((target("avx2"))) void FirAvx2(const std::int16_t* c, int nTaps, const std::int16_t* x, int nOut,
                                             int nShift, std::int16_t* dst, int nStride)
{
    const __m128i shift = _mm_cvtsi32_si128(nShift);
    int j = 0;
    for (; j + 8 <= nOut; j += 8) {
        __m256i a[8];
        // Window o starts at sample j + o. The taps are loaded 16 at a time with no remainder
        // loop, so nTaps has to be a multiple of 16; FirEvaluate checks that before coming here.
        for (int o = 0; o < 8; ++o) {
            __m256i acc = _mm256_setzero_si256();
            for (int k = 0; k < nTaps; k += 16)
                acc = _mm256_add_epi32(
                    acc, _mm256_madd_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(c + k)),
                                           _mm256_loadu_si256(reinterpret_cast<const __m256i*>(x + j + o + k))));
            a[o] = acc;
        }
        // Two levels of hadd leave four partial sums in each 128-bit half. Adding the low halves
        // (0x20) to the high halves (0x31) completes outputs 0 to 7 in order.
        const __m256i h0123 = _mm256_hadd_epi32(_mm256_hadd_epi32(a[0], a[1]), _mm256_hadd_epi32(a[2], a[3]));
        const __m256i h4567 = _mm256_hadd_epi32(_mm256_hadd_epi32(a[4], a[5]), _mm256_hadd_epi32(a[6], a[7]));
        const __m256i sums = _mm256_add_epi32(_mm256_permute2x128_si256(h0123, h4567, 0x20),
                                              _mm256_permute2x128_si256(h0123, h4567, 0x31));
        const __m256i v = _mm256_sra_epi32(sums, shift);
        // Saturating packs clamp to 16 bits as the plain loop does.
        const __m128i packed = _mm_packs_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
        alignas(16) std::int16_t out[8];
        _mm_store_si128(reinterpret_cast<__m128i*>(out), packed);
        // Written one by one because of the stride: with 2, the samples in between are left
        // untouched for the other channel.
        for (int o = 0; o < 8; ++o)
            dst[static_cast<size_t>(j + o) * nStride] = out[o];
    }
    // Up to seven outputs remain; they take the same shift and clamp, one dot product each.
    for (; j < nOut; ++j) {
        const std::int32_t v = DotAvx2(c, x + j, nTaps) >> nShift;
        dst[static_cast<size_t>(j) * nStride] = static_cast<std::int16_t>(v < -32768 ? -32768
                                                                                     : (v > 32767 ? 32767 : v));
    }
}

// The level 1 kernel: eight samples a round in one accumulator, the remainder in the plain loop.
std::int32_t DotSse2(const std::int16_t* a, const std::int16_t* b, int n)
{
    __m128i acc = _mm_setzero_si128();
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
        __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
        acc = _mm_add_epi32(acc, _mm_madd_epi16(va, vb));
    }
    std::uint32_t sum = static_cast<std::uint32_t>(HorizontalSum(acc));
    for (; i < n; ++i)
        sum += static_cast<std::uint32_t>(a[i] * b[i]);
    return static_cast<std::int32_t>(sum);
}

// Each vector holds eight frames, and each frame's pair sum is shifted before it is added. 37
// frames are 74 samples, taken as two rounds of 32, none of 16 and five single frames.
__attribute__((target("avx2"))) std::int32_t CorrStereoAvx2(const std::int16_t* ref, const std::int16_t* in,
                                                            int nFrames, int nShift)
{
    const __m128i shift = _mm_cvtsi32_si128(nShift);
    __m256i acc0 = _mm256_setzero_si256();
    __m256i acc1 = _mm256_setzero_si256();
    const int n = nFrames * 2;
    int i = 0;
    for (; i + 32 <= n; i += 32) {
        __m256i r0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ref + i));
        __m256i x0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i));
        __m256i r1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ref + i + 16));
        __m256i x1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i + 16));
        // The arithmetic shift keeps the sign, matching >> on a signed value in the remainder
        // loop.
        acc0 = _mm256_add_epi32(acc0, _mm256_sra_epi32(_mm256_madd_epi16(r0, x0), shift));
        acc1 = _mm256_add_epi32(acc1, _mm256_sra_epi32(_mm256_madd_epi16(r1, x1), shift));
    }
    for (; i + 16 <= n; i += 16) {
        __m256i r0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ref + i));
        __m256i x0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i));
        acc0 = _mm256_add_epi32(acc0, _mm256_sra_epi32(_mm256_madd_epi16(r0, x0), shift));
    }
    std::uint32_t sum = static_cast<std::uint32_t>(HorizontalSum256(_mm256_add_epi32(acc0, acc1)));
    for (; i < n; i += 2) {
        std::uint32_t pair = static_cast<std::uint32_t>(ref[i] * in[i]) +
                             static_cast<std::uint32_t>(ref[i + 1] * in[i + 1]);
        sum += static_cast<std::uint32_t>(static_cast<std::int32_t>(pair) >> nShift);
    }
    return static_cast<std::int32_t>(sum);
}

// Sums of eight lanes vectors: lane o of the result is the sum of the lanes of a[o].
__attribute__((target("avx2"))) __m256i FoldEight(const __m256i* a)
{
    // hadd works inside each 128-bit half, so a vector's two halves end up in separate partial
    // sums; the final add joins them.
    const __m256i h0123 = _mm256_hadd_epi32(_mm256_hadd_epi32(a[0], a[1]), _mm256_hadd_epi32(a[2], a[3]));
    const __m256i h4567 = _mm256_hadd_epi32(_mm256_hadd_epi32(a[4], a[5]), _mm256_hadd_epi32(a[6], a[7]));
    return _mm256_add_epi32(_mm256_permute2x128_si256(h0123, h4567, 0x20),
                            _mm256_permute2x128_si256(h0123, h4567, 0x31));
}

// kShift < 0: the shift count comes at run time in dyn.
template <int kShift>
__attribute__((target("avx2"))) inline __m256i ShiftRight(__m256i v, __m128i dyn)
{
    // The choice is settled at compile time, so the immediate form is never built with a negative
    // count.
    if constexpr (kShift >= 0)
        return _mm256_srai_epi32(v, kShift);
    else
        return _mm256_sra_epi32(v, dyn);
}

// The correlations of eight neighbouring offsets at once (in, in + 2, ... in + 14 on interleaved
// stereo): each reference vector is loaded once for all eight windows.
template <int kShift>
__attribute__((target("avx2"))) void CorrStereoEightAvx2(const std::int16_t* ref, const std::int16_t* in, int nFrames,
                                                         int nShift, std::uint32_t* pSums)
{
    // The vector part shifts by kShift and the remainder by nShift, so for kShift >= 0 the two
    // have to be equal; the switch in BestStereoAvx2Any sees to that.
    const __m128i dyn = _mm_cvtsi32_si128(nShift);
    __m256i a[8];
    for (auto& v : a)
        v = _mm256_setzero_si256();
    const int n = nFrames * 2;
    int i = 0;
    // One round matches eight reference frames against eight windows, each starting one frame
    // later than the one before. The last window ends seven frames further on, so in must hold
    // nFrames + 7 frames.
    for (; i + 16 <= n; i += 16) {
        const __m256i r = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ref + i));
#define KT_CORR_STEP(o) \
    a[o] = _mm256_add_epi32( \
        a[o], ShiftRight<kShift>( \
                  _mm256_madd_epi16(r, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 2 * (o) + i))), dyn))
        KT_CORR_STEP(0);
        KT_CORR_STEP(1);
        KT_CORR_STEP(2);
        KT_CORR_STEP(3);
        KT_CORR_STEP(4);
        KT_CORR_STEP(5);
        KT_CORR_STEP(6);
        KT_CORR_STEP(7);
#undef KT_CORR_STEP
    }
    alignas(32) std::uint32_t sums[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(sums), FoldEight(a));
    // Frames beyond the last full vector are added per window; when nFrames is a multiple of 8 the
    // inner loop has nothing to do.
    for (int o = 0; o < 8; ++o) {
        const std::int16_t* x = in + 2 * o;
        for (int j = i; j < n; j += 2) {
            const std::uint32_t pair = static_cast<std::uint32_t>(ref[j] * x[j]) +
                                       static_cast<std::uint32_t>(ref[j + 1] * x[j + 1]);
            sums[o] += static_cast<std::uint32_t>(static_cast<std::int32_t>(pair) >> nShift);
        }
        pSums[o] = sums[o];
    }
}

// The same for mono (in, in + 1, ... in + 7). Each product is shifted alone, so the reference is
// split into its even and odd samples (the others zeroed) and each multiply-add yields one product.
template <int kShift>
__attribute__((target("avx2"))) void CorrMonoEightAvx2(const std::int16_t* ref, const std::int16_t* in, int n,
                                                       int nShift, std::uint32_t* pSums)
{
    const __m128i dyn = _mm_cvtsi32_si128(nShift);
    // The low half of each 32-bit lane is the sample with the even index, so this mask keeps
    // samples 0, 2, 4 and so on, and its complement keeps 1, 3, 5.
    const __m256i evenMask = _mm256_set1_epi32(0x0000FFFF);
    __m256i a[8];
    for (auto& v : a)
        v = _mm256_setzero_si256();
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m256i r = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ref + i));
        // With one sample of each pair zeroed, madd gives r[0] * x[0] + 0, a single product ready
        // for its own shift. With shift 4, products of 15 and 1 must add 0, where their joint sum
        // would add 1.
        const __m256i rEven = _mm256_and_si256(r, evenMask);
        const __m256i rOdd = _mm256_andnot_si256(evenMask, r);
#define KT_CORR_STEP(o) \
    do { \
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + (o) + i)); \
        a[o] = _mm256_add_epi32(a[o], ShiftRight<kShift>(_mm256_madd_epi16(rEven, x), dyn)); \
        a[o] = _mm256_add_epi32(a[o], ShiftRight<kShift>(_mm256_madd_epi16(rOdd, x), dyn)); \
    } while (0)
        KT_CORR_STEP(0);
        KT_CORR_STEP(1);
        KT_CORR_STEP(2);
        KT_CORR_STEP(3);
        KT_CORR_STEP(4);
        KT_CORR_STEP(5);
        KT_CORR_STEP(6);
        KT_CORR_STEP(7);
#undef KT_CORR_STEP
    }
    alignas(32) std::uint32_t sums[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(sums), FoldEight(a));
    for (int o = 0; o < 8; ++o) {
        // Remaining samples, window by window, again with the shift on each single product. The
        // last window reads up to in[n + 6].
        for (int j = i; j < n; ++j)
            sums[o] += static_cast<std::uint32_t>((ref[j] * in[o + j]) >> nShift);
        pSums[o] = sums[o];
    }
}

// Declared early because BestMonoAvx2 needs it for its leftover offsets, ahead of the definition
// further down.
std::int32_t CorrMonoSse2(const std::int16_t* ref, const std::int16_t* in, int n, int nShift);

template <int kShift>
__attribute__((target("avx2"))) int BestStereoAvx2(const std::int16_t* ref, const std::int16_t* in, int nOffsets,
                                                   int nFrames, int nShift)
{
    // Only a strictly greater value replaces the best, and o runs upwards, so the first of equal
    // maxima wins as in BestOffsetOf. With no offsets the result is 0.
    std::int32_t nBest = INT32_MIN;
    int nBestOffset = 0;
    int off = 0;
    alignas(32) std::uint32_t sums[8];
    // Eight offsets share one pass over the reference: 20 offsets take two such passes and four
    // single correlations.
    for (; off + 8 <= nOffsets; off += 8) {
        CorrStereoEightAvx2<kShift>(ref, in + 2 * off, nFrames, nShift, sums);
        for (int o = 0; o < 8; ++o) {
            // The wrapped sum has to be compared as signed; as unsigned, a slightly negative
            // correlation would look like a huge one.
            const auto corr = static_cast<std::int32_t>(sums[o]);
            if (corr > nBest) {
                nBest = corr;
                nBestOffset = off + o;
            }
        }
    }
    for (; off < nOffsets; ++off) {
        const std::int32_t corr = CorrStereoAvx2(ref, in + 2 * off, nFrames, nShift);
        if (corr > nBest) {
            nBest = corr;
            nBestOffset = off;
        }
    }
    return nBestOffset;
}

template <int kShift>
__attribute__((target("avx2"))) int BestMonoAvx2(const std::int16_t* ref, const std::int16_t* in, int nOffsets, int n,
                                                 int nShift)
{
    // Mirrors the stereo search, but an offset is one sample here instead of two. The rule for
    // ties has to stay the same.
    std::int32_t nBest = INT32_MIN;
    int nBestOffset = 0;
    int off = 0;
    alignas(32) std::uint32_t sums[8];
    for (; off + 8 <= nOffsets; off += 8) {
        CorrMonoEightAvx2<kShift>(ref, in + off, n, nShift, sums);
        for (int o = 0; o < 8; ++o) {
            const auto corr = static_cast<std::int32_t>(sums[o]);
            if (corr > nBest) {
                nBest = corr;
                nBestOffset = off + o;
            }
        }
    }
    // The SSE2 kernel also shifts each product alone, so its values can be compared with those of
    // the groups of eight.
    for (; off < nOffsets; ++off) {
        const std::int32_t corr = CorrMonoSse2(ref, in + off, n, nShift);
        if (corr > nBest) {
            nBest = corr;
            nBestOffset = off;
        }
    }
    return nBestOffset;
}

// The overlap's shift is a small constant per sample rate; as an immediate it is one instruction.
int BestStereoAvx2Any(const std::int16_t* ref, const std::int16_t* in, int nOffsets, int nFrames, int nShift)
{
    // The template argument repeats nShift. The default passes -1 and takes the count at run time,
    // so other shifts give correct results too, only without the immediate form.
    switch (nShift) {
    case 4: return BestStereoAvx2<4>(ref, in, nOffsets, nFrames, nShift);
    case 5: return BestStereoAvx2<5>(ref, in, nOffsets, nFrames, nShift);
    case 6: return BestStereoAvx2<6>(ref, in, nOffsets, nFrames, nShift);
    case 7: return BestStereoAvx2<7>(ref, in, nOffsets, nFrames, nShift);
    case 8: return BestStereoAvx2<8>(ref, in, nOffsets, nFrames, nShift);
    case 9: return BestStereoAvx2<9>(ref, in, nOffsets, nFrames, nShift);
    default: return BestStereoAvx2<-1>(ref, in, nOffsets, nFrames, nShift);
    }
}

int BestMonoAvx2Any(const std::int16_t* ref, const std::int16_t* in, int nOffsets, int n, int nShift)
{
    // A case added here needs the matching template argument, or the vector part and the remainder
    // would shift by different amounts.
    switch (nShift) {
    case 4: return BestMonoAvx2<4>(ref, in, nOffsets, n, nShift);
    case 5: return BestMonoAvx2<5>(ref, in, nOffsets, n, nShift);
    case 6: return BestMonoAvx2<6>(ref, in, nOffsets, n, nShift);
    case 7: return BestMonoAvx2<7>(ref, in, nOffsets, n, nShift);
    case 8: return BestMonoAvx2<8>(ref, in, nOffsets, n, nShift);
    case 9: return BestMonoAvx2<9>(ref, in, nOffsets, n, nShift);
    default: return BestMonoAvx2<-1>(ref, in, nOffsets, n, nShift);
    }
}

// Sixteen frames of both channels per step: the even and the odd outputs of a channel each take one
// multiply-add per coefficient pair (broadcast), so no sum has to be folded across lanes; then the
// four result vectors are put in frame order and interleaved.
__attribute__((target("avx2"))) void FirStereoAvx2(const std::int16_t* c, int nTaps, const std::int16_t* left,
                                                   const std::int16_t* right, int nOut, int nShift, std::int16_t* dst)
{
    const __m128i shift = _mm_cvtsi32_si128(nShift);
    // Within each 128-bit half, turns L0 L1 L2 L3 R0 R1 R2 R3 into L0 R0 L1 R1 L2 R2 L3 R3.
    const __m256i order = _mm256_setr_epi8(0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15, 0, 1, 8, 9, 2, 3, 10,
                                           11, 4, 5, 12, 13, 6, 7, 14, 15);
    int j = 0;
    for (; j + 16 <= nOut; j += 16) {
        // Lane m of el and er gathers frame j + 2m, lane m of ol and orr frame j + 2m + 1.
        __m256i el = _mm256_setzero_si256(), ol = el, er = el, orr = el;
        for (int k = 0; k < nTaps; k += 2) {
            std::int32_t pair;
            // Two neighbouring taps are copied into each lane; memcpy avoids alignment and
            // aliasing trouble. Lane 0 of the madd is then c[k] * x[j + k] + c[k + 1] * x[j + k +
            // 1], and lane 1 is the same two samples further on. An odd nTaps would read one tap
            // too many, so FirEvaluateStereo admits even counts only.
            std::memcpy(&pair, c + k, sizeof pair);
            const __m256i cp = _mm256_set1_epi32(pair);
            el = _mm256_add_epi32(el,
                                  _mm256_madd_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(left + j + k)),
                                                    cp));
            ol = _mm256_add_epi32(
                ol, _mm256_madd_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(left + j + 1 + k)), cp));
            er = _mm256_add_epi32(er,
                                  _mm256_madd_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(right + j + k)),
                                                    cp));
            orr = _mm256_add_epi32(
                orr, _mm256_madd_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(right + j + 1 + k)), cp));
        }
        el = _mm256_sra_epi32(el, shift);
        ol = _mm256_sra_epi32(ol, shift);
        er = _mm256_sra_epi32(er, shift);
        orr = _mm256_sra_epi32(orr, shift);
        // Frames 0-3 | 8-11 and 4-7 | 12-15 of each channel.
        const __m256i l0 = _mm256_unpacklo_epi32(el, ol), l1 = _mm256_unpackhi_epi32(el, ol);
        const __m256i r0 = _mm256_unpacklo_epi32(er, orr), r1 = _mm256_unpackhi_epi32(er, orr);
        // Saturating packs clamp to 16 bits as the plain loop does.
        const __m256i p = _mm256_shuffle_epi8(_mm256_packs_epi32(l0, r0), order);
        const __m256i q = _mm256_shuffle_epi8(_mm256_packs_epi32(l1, r1), order);
        // p holds frames 0-3 and 8-11, q holds 4-7 and 12-15. The two low halves give frames 0-7,
        // the two high halves 8-15.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + 2 * j), _mm256_permute2x128_si256(p, q, 0x20));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + 2 * j + 16), _mm256_permute2x128_si256(p, q, 0x31));
    }
    // Up to 15 frames remain. The plain version fills alternate samples, the left channel from dst
    // + 2 * j and the right one sample later.
    if (j < nOut) {
        scalar::FirEvaluate(c, nTaps, left + j, nOut - j, nShift, dst + 2 * j, 2);
        scalar::FirEvaluate(c, nTaps, right + j, nOut - j, nShift, dst + 2 * j + 1, 2);
    }
}

__attribute__((target("avx2"))) void DeinterleaveAvx2(const std::int16_t* in, int nFrames, std::int16_t* left,
                                                      std::int16_t* right)
{
    // Within each 128-bit lane: four left samples, then four right.
    const __m256i split = _mm256_setr_epi8(0, 1, 4, 5, 8, 9, 12, 13, 2, 3, 6, 7, 10, 11, 14, 15, 0, 1, 4, 5, 8, 9, 12,
                                           13, 2, 3, 6, 7, 10, 11, 14, 15);
    int i = 0;
    for (; i + 16 <= nFrames; i += 16) {
        // 0xD8 swaps the two middle 64-bit quarters, so the left samples fill the low half and the
        // right samples the high half.
        const __m256i a = _mm256_permute4x64_epi64(
            _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 2 * i)), split), 0xD8);
        const __m256i b = _mm256_permute4x64_epi64(
            _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 2 * i + 16)), split), 0xD8);
        // The low halves of a and b join into 16 left samples, the high halves into 16 right ones.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(left + i), _mm256_permute2x128_si256(a, b, 0x20));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(right + i), _mm256_permute2x128_si256(a, b, 0x31));
    }
    // Also does the whole job for inputs under 16 frames, where i is still 0.
    scalar::Deinterleave(in + 2 * i, nFrames - i, left + i, right + i);
}

// Takes four frames a round and shifts each frame's pair sum, as the wider kernels do, so that the
// sums match theirs.
std::int32_t CorrStereoSse2(const std::int16_t* ref, const std::int16_t* in, int nFrames, int nShift)
{
    const __m128i shift = _mm_cvtsi32_si128(nShift);
    __m128i acc = _mm_setzero_si128();
    const int n = nFrames * 2;
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        __m128i r = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ref + i));
        __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        acc = _mm_add_epi32(acc, _mm_sra_epi32(_mm_madd_epi16(r, x), shift));
    }
    std::uint32_t sum = static_cast<std::uint32_t>(HorizontalSum(acc));
    for (; i < n; i += 2) {
        std::uint32_t pair = static_cast<std::uint32_t>(ref[i] * in[i]) +
                             static_cast<std::uint32_t>(ref[i + 1] * in[i + 1]);
        sum += static_cast<std::uint32_t>(static_cast<std::int32_t>(pair) >> nShift);
    }
    return static_cast<std::int32_t>(sum);
}

// Mono products are shifted one by one, so the pair sums of madd cannot be used: widen instead.
std::int32_t CorrMonoSse2(const std::int16_t* ref, const std::int16_t* in, int n, int nShift)
{
    const __m128i shift = _mm_cvtsi32_si128(nShift);
    __m128i acc = _mm_setzero_si128();
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        __m128i r = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ref + i));
        __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        // The low and high halves of the products, interleaved, form full 32-bit products: samples
        // 0-3 in p0 and 4-7 in p1.
        __m128i lo = _mm_mullo_epi16(r, x);
        __m128i hi = _mm_mulhi_epi16(r, x);
        __m128i p0 = _mm_unpacklo_epi16(lo, hi);
        __m128i p1 = _mm_unpackhi_epi16(lo, hi);
        acc = _mm_add_epi32(acc, _mm_sra_epi32(p0, shift));
        acc = _mm_add_epi32(acc, _mm_sra_epi32(p1, shift));
    }
    std::uint32_t sum = static_cast<std::uint32_t>(HorizontalSum(acc));
    for (; i < n; ++i)
        sum += static_cast<std::uint32_t>((ref[i] * in[i]) >> nShift);
    return static_cast<std::int32_t>(sum);
}
#endif
}  // namespace

namespace {
// The first offset of the highest correlation; the scalar and the dispatching kernels differ only in
// the correlation they use.
template <typename Correlate>
int BestOffsetOf(int nOffsets, Correlate&& fnCorrelate)
{
    // Starting from the lowest value lets a negative correlation win: of -5 and -3, the offset of
    // -3 is returned. With nOffsets at 0 the result is 0.
    std::int32_t nBest = INT32_MIN;
    int nBestOffset = 0;
    for (int off = 0; off < nOffsets; ++off) {
        const std::int32_t corr = fnCorrelate(off);
        if (corr > nBest) {
            nBest = corr;
            nBestOffset = off;
        }
    }
    return nBestOffset;
}

template <typename Dot>
void FirEvaluateWith(Dot&& fnDot, const std::int16_t* c, int nTaps, const std::int16_t* x, int nOut, int nShift,
                     std::int16_t* dst, int nStride)
{
    for (int j = 0; j < nOut; ++j) {
        // The shift undoes the scaling of the taps: taps that sum to 8192 on a constant 1000 give
        // 8192000 >> 13 = 1000. A result outside 16 bits, such as 40000, becomes 32767 instead of
        // wrapping to a negative sample.
        const std::int32_t v = fnDot(c, x + j, nTaps) >> nShift;
        dst[static_cast<size_t>(j) * nStride] = static_cast<std::int16_t>(v < -32768 ? -32768
                                                                                     : (v > 32767 ? 32767 : v));
    }
}
}  // namespace

namespace scalar {
// Sets the result that the vector kernels have to match. The unsigned sum makes overflow wrap
// instead of being undefined.
std::int32_t DotProduct16(const std::int16_t* a, const std::int16_t* b, int n)
{
    std::uint32_t sum = 0;
    for (int i = 0; i < n; ++i)
        sum += static_cast<std::uint32_t>(a[i] * b[i]);
    return static_cast<std::int32_t>(sum);
}

std::int32_t CorrelateStereo(const std::int16_t* ref, const std::int16_t* in, int nFrames, int nShift)
{
    std::uint32_t sum = 0;
    for (int i = 0; i < 2 * nFrames; i += 2) {
        // The pair is summed unsigned and turned back to signed for the shift, so a negative pair
        // keeps its sign and is rounded downwards.
        std::uint32_t pair = static_cast<std::uint32_t>(ref[i] * in[i]) +
                             static_cast<std::uint32_t>(ref[i + 1] * in[i + 1]);
        sum += static_cast<std::uint32_t>(static_cast<std::int32_t>(pair) >> nShift);
    }
    return static_cast<std::int32_t>(sum);
}

// Shifts each product rather than a pair, so the rounding differs from the stereo version even on
// the same samples.
std::int32_t CorrelateMono(const std::int16_t* ref, const std::int16_t* in, int n, int nShift)
{
    std::uint32_t sum = 0;
    for (int i = 0; i < n; ++i)
        sum += static_cast<std::uint32_t>((ref[i] * in[i]) >> nShift);
    return static_cast<std::int32_t>(sum);
}

int BestOffsetStereo(const std::int16_t* ref, const std::int16_t* in, int nOffsets, int nFrames, int nShift)
{
    // Offsets count frames, hence two samples per step.
    return BestOffsetOf(nOffsets, [&](int off) { return CorrelateStereo(ref, in + 2 * off, nFrames, nShift); });
}

int BestOffsetMono(const std::int16_t* ref, const std::int16_t* in, int nOffsets, int n, int nShift)
{
    return BestOffsetOf(nOffsets, [&](int off) { return CorrelateMono(ref, in + off, n, nShift); });
}

void FirEvaluate(const std::int16_t* c, int nTaps, const std::int16_t* x, int nOut, int nShift, std::int16_t* dst,
                 int nStride)
{
    // Inside scalar the name DotProduct16 finds the plain version, so no vector code is reached
    // from here.
    FirEvaluateWith([](const std::int16_t* a, const std::int16_t* b, int k) { return DotProduct16(a, b, k); }, c, nTaps,
                    x, nOut, nShift, dst, nStride);
}

void Deinterleave(const std::int16_t* in, int nFrames, std::int16_t* left, std::int16_t* right)
{
    for (int i = 0; i < nFrames; ++i) {
        left[i] = in[2 * i];
        right[i] = in[2 * i + 1];
    }
}
}  // namespace scalar

// Returns whether level 0 was in force before. Passing false goes to level 3, not back to an
// earlier level; to restore one, pass the value returned by SetKernelLevel back to it.
bool SetScalarOnly(bool bScalarOnly)
{
    return g_nLevel.exchange(bScalarOnly ? 0 : 3) == 0;
}

int SetKernelLevel(int nLevel)
{
    // The level is stored as given: 0 and below mean plain loops, and above 3 acts like 3.
    return g_nLevel.exchange(nLevel);
}

std::int32_t DotProduct16(const std::int16_t* a, const std::int16_t* b, int n)
{
#ifdef KT_DSP_X86
    // The widest set comes first. Above level 0, SSE2 is taken without asking the processor.
    if (g_nLevel.load(std::memory_order_relaxed) > 0)
        return HasAvx512() ? DotAvx512(a, b, n) : HasAvx2() ? DotAvx2(a, b, n) : DotSse2(a, b, n);
#endif
    return scalar::DotProduct16(a, b, n);
}

std::int32_t CorrelateStereo(const std::int16_t* ref, const std::int16_t* in, int nFrames, int nShift)
{
#ifdef KT_DSP_X86
    if (g_nLevel.load(std::memory_order_relaxed) > 0)
        return HasAvx512() ? CorrStereoAvx512(ref, in, nFrames, nShift)
               : HasAvx2() ? CorrStereoAvx2(ref, in, nFrames, nShift)
                           : CorrStereoSse2(ref, in, nFrames, nShift);
#endif
    return scalar::CorrelateStereo(ref, in, nFrames, nShift);
}

std::int32_t CorrelateMono(const std::int16_t* ref, const std::int16_t* in, int n, int nShift)
{
#ifdef KT_DSP_X86
    // A single mono offset has no wider kernel than SSE2; the AVX2 mono code works on eight
    // offsets at once and is reached through BestOffsetMono.
    if (g_nLevel.load(std::memory_order_relaxed) > 0)
        return CorrMonoSse2(ref, in, n, nShift);
#endif
    return scalar::CorrelateMono(ref, in, n, nShift);
}

int BestOffsetStereo(const std::int16_t* ref, const std::int16_t* in, int nOffsets, int nFrames, int nShift)
{
#ifdef KT_DSP_X86
    // With AVX-512 in use, the search below runs one offset at a time through CorrStereoAvx512.
    // The eight-window search serves level 2 and processors that have AVX2 but not AVX-512.
    if (g_nLevel.load(std::memory_order_relaxed) > 0 && !HasAvx512() && HasAvx2())
        return BestStereoAvx2Any(ref, in, nOffsets, nFrames, nShift);
#endif
    return BestOffsetOf(nOffsets, [&](int off) { return CorrelateStereo(ref, in + 2 * off, nFrames, nShift); });
}

int BestOffsetMono(const std::int16_t* ref, const std::int16_t* in, int nOffsets, int n, int nShift)
{
#ifdef KT_DSP_X86
    // There is no AVX-512 kernel for mono, so unlike the stereo search this one takes the eight
    // windows whenever AVX2 is available.
    if (g_nLevel.load(std::memory_order_relaxed) > 0 && HasAvx2())
        return BestMonoAvx2Any(ref, in, nOffsets, n, nShift);
#endif
    return BestOffsetOf(nOffsets, [&](int off) { return CorrelateMono(ref, in + off, n, nShift); });
}

void FirEvaluate(const std::int16_t* c, int nTaps, const std::int16_t* x, int nOut, int nShift, std::int16_t* dst,
                 int nStride)
{
#ifdef KT_DSP_X86
    // 32 and 128 taps take this path, while 24 would go to one dot product per output. HasAvx2
    // already demands level 2, so the level needs no test of its own.
    if (nTaps % 16 == 0 && HasAvx2()) {
        FirAvx2(c, nTaps, x, nOut, nShift, dst, nStride);
        return;
    }
#endif
    // Here the name finds the dispatching DotProduct16, so the best kernel allowed still computes
    // each sum.
    FirEvaluateWith([](const std::int16_t* a, const std::int16_t* b, int k) { return DotProduct16(a, b, k); }, c, nTaps,
                    x, nOut, nShift, dst, nStride);
}

void Deinterleave(const std::int16_t* in, int nFrames, std::int16_t* left, std::int16_t* right)
{
#ifdef KT_DSP_X86
    // Level 1 has no kernel of its own for this and uses the plain loop.
    if (HasAvx2()) {
        DeinterleaveAvx2(in, nFrames, left, right);
        return;
    }
#endif
    scalar::Deinterleave(in, nFrames, left, right);
}

void FirEvaluateStereo(const std::int16_t* c, int nTaps, const std::int16_t* left, const std::int16_t* right, int nOut,
                       int nShift, std::int16_t* dst)
{
#ifdef KT_DSP_X86
    // An even count is enough here, against a multiple of 16 in FirEvaluate, because the taps are
    // taken two at a time.
    if (nTaps % 2 == 0 && HasAvx2()) {
        FirStereoAvx2(c, nTaps, left, right, nOut, nShift, dst);
        return;
    }
#endif
    // Two passes with stride 2, each filling one channel's places in dst.
    FirEvaluate(c, nTaps, left, nOut, nShift, dst, 2);
    FirEvaluate(c, nTaps, right, nOut, nShift, dst + 1, 2);
}

}  // namespace dsp
