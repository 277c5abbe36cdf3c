#pragma once
// Integer inner loops of the DSP chain. Each has a plain loop and vector forms chosen at run time; all
// of them give bit-identical results because sums are taken modulo 2^32 exactly as the plain loop does.
#include <cstdint>

namespace dsp {

// Sum of a[i] * b[i] for i < n, 32-bit wrapping sum.
std::int32_t DotProduct16(const std::int16_t* a, const std::int16_t* b, int n);

// Sum over frames i < nFrames of (refL*inL + refR*inR) >> nShift on interleaved stereo, 32-bit
// wrapping sums (the pair sum is itself a 32-bit value).
std::int32_t CorrelateStereo(const std::int16_t* ref, const std::int16_t* in, int nFrames, int nShift);

// Sum over i < n of (ref[i] * in[i]) >> nShift, 32-bit wrapping sum.
std::int32_t CorrelateMono(const std::int16_t* ref, const std::int16_t* in, int n, int nShift);

// The first offset off < nOffsets with the largest CorrelateStereo(ref, in + 2 * off, nFrames, nShift)
// (0 when nOffsets < 1), and the same for CorrelateMono(ref, in + off, n, nShift).
int BestOffsetStereo(const std::int16_t* ref, const std::int16_t* in, int nOffsets, int nFrames, int nShift);
int BestOffsetMono(const std::int16_t* ref, const std::int16_t* in, int nOffsets, int n, int nShift);

// nOut outputs of an FIR of nTaps coefficients: dst[j * nStride] = clamp16(sum over k of
// c[k] * x[j + k], a 32-bit wrapping sum, shifted right by nShift).
void FirEvaluate(const std::int16_t* c, int nTaps, const std::int16_t* x, int nOut, int nShift, std::int16_t* dst,
                 int nStride);

// Splits interleaved stereo into two channel arrays.
void Deinterleave(const std::int16_t* in, int nFrames, std::int16_t* left, std::int16_t* right);

// FirEvaluate on both channels at once, the results interleaved: dst[2j] from left, dst[2j + 1]
// from right.
void FirEvaluateStereo(const std::int16_t* c, int nTaps, const std::int16_t* left, const std::int16_t* right, int nOut,
                       int nShift, std::int16_t* dst);

// Plain-loop forms, kept for the tests that compare them with the vector forms.
namespace scalar {
std::int32_t DotProduct16(const std::int16_t* a, const std::int16_t* b, int n);
std::int32_t CorrelateStereo(const std::int16_t* ref, const std::int16_t* in, int nFrames, int nShift);
std::int32_t CorrelateMono(const std::int16_t* ref, const std::int16_t* in, int n, int nShift);
int BestOffsetStereo(const std::int16_t* ref, const std::int16_t* in, int nOffsets, int nFrames, int nShift);
int BestOffsetMono(const std::int16_t* ref, const std::int16_t* in, int nOffsets, int n, int nShift);
void FirEvaluate(const std::int16_t* c, int nTaps, const std::int16_t* x, int nOut, int nShift, std::int16_t* dst,
                 int nStride);
void Deinterleave(const std::int16_t* in, int nFrames, std::int16_t* left, std::int16_t* right);
}  // namespace scalar

// Forces the plain loops (for tests and the benchmark); returns the previous setting.
bool SetScalarOnly(bool bScalarOnly);
// Caps the vector width used: 0 plain loops, 1 up to SSE2, 2 up to AVX2, 3 up to AVX-512 (the
// default, where the processor has it). Returns the previous cap.
int SetKernelLevel(int nLevel);

}  // namespace dsp
