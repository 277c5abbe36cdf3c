#include "engines/dsp/SimdKernels.h"

#include <atomic>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define KT_DSP_X86 1
#endif

namespace dsp {

namespace {
std::atomic<int> g_nLevel{2};

#ifdef KT_DSP_X86
bool HasAvx2()
{
    static const bool bAvx2 = __builtin_cpu_supports("avx2");
    return bAvx2 && g_nLevel.load(std::memory_order_relaxed) >= 2;
}

std::int32_t HorizontalSum(__m128i v)
{
    v = _mm_add_epi32(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 3, 2)));
    v = _mm_add_epi32(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 3, 0, 1)));
    return _mm_cvtsi128_si32(v);
}

__attribute__((target("avx2"))) std::int32_t HorizontalSum256(__m256i v)
{
    return HorizontalSum(_mm_add_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1)));
}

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
        std::uint32_t pair = static_cast<std::uint32_t>(ref[i] * in[i]) + static_cast<std::uint32_t>(ref[i + 1] * in[i + 1]);
        sum += static_cast<std::uint32_t>(static_cast<std::int32_t>(pair) >> nShift);
    }
    return static_cast<std::int32_t>(sum);
}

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
        std::uint32_t pair = static_cast<std::uint32_t>(ref[i] * in[i]) + static_cast<std::uint32_t>(ref[i + 1] * in[i + 1]);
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

namespace scalar {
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
        std::uint32_t pair = static_cast<std::uint32_t>(ref[i] * in[i]) + static_cast<std::uint32_t>(ref[i + 1] * in[i + 1]);
        sum += static_cast<std::uint32_t>(static_cast<std::int32_t>(pair) >> nShift);
    }
    return static_cast<std::int32_t>(sum);
}

std::int32_t CorrelateMono(const std::int16_t* ref, const std::int16_t* in, int n, int nShift)
{
    std::uint32_t sum = 0;
    for (int i = 0; i < n; ++i)
        sum += static_cast<std::uint32_t>((ref[i] * in[i]) >> nShift);
    return static_cast<std::int32_t>(sum);
}
}  // namespace scalar

bool SetScalarOnly(bool bScalarOnly)
{
    return g_nLevel.exchange(bScalarOnly ? 0 : 2) == 0;
}

int SetKernelLevel(int nLevel)
{
    return g_nLevel.exchange(nLevel);
}

std::int32_t DotProduct16(const std::int16_t* a, const std::int16_t* b, int n)
{
#ifdef KT_DSP_X86
    if (g_nLevel.load(std::memory_order_relaxed) > 0)
        return HasAvx2() ? DotAvx2(a, b, n) : DotSse2(a, b, n);
#endif
    return scalar::DotProduct16(a, b, n);
}

std::int32_t CorrelateStereo(const std::int16_t* ref, const std::int16_t* in, int nFrames, int nShift)
{
#ifdef KT_DSP_X86
    if (g_nLevel.load(std::memory_order_relaxed) > 0)
        return HasAvx2() ? CorrStereoAvx2(ref, in, nFrames, nShift) : CorrStereoSse2(ref, in, nFrames, nShift);
#endif
    return scalar::CorrelateStereo(ref, in, nFrames, nShift);
}

std::int32_t CorrelateMono(const std::int16_t* ref, const std::int16_t* in, int n, int nShift)
{
#ifdef KT_DSP_X86
    if (g_nLevel.load(std::memory_order_relaxed) > 0)
        return CorrMonoSse2(ref, in, n, nShift);
#endif
    return scalar::CorrelateMono(ref, in, n, nShift);
}

void Deinterleave(const std::int16_t* in, int nFrames, std::int16_t* left, std::int16_t* right)
{
    for (int i = 0; i < nFrames; ++i) {
        left[i] = in[2 * i];
        right[i] = in[2 * i + 1];
    }
}

}  // namespace dsp
