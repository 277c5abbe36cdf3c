/*
 * Changes the speed of 16-bit sound by joining sequences of input with crossfades. Input gathers
 * in m_in until m_nRequired frames wait there; a sequence is then taken where it best continues
 * m_overlap, its body goes to m_out and its last frames become the new m_overlap. The distance the
 * input advances per sequence sets the tempo. Regulate decides how much of m_out a call hands back
 * and tries to keep a reserve. At tempo 10000 the held sound drains and input passes straight on;
 * on leaving it, fresh input seeds the overlap.
 */
#include "engines/dsp/TempoChanger.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "engines/dsp/SimdKernels.h"

tempochanger::tempochanger()
{
    // Until the real rate is set, 41000 gives a 3362-frame sequence and a 512-frame overlap. The
    // call also sizes m_overlap and m_ref, which would otherwise be empty.
    SetParameters(41000);
    // Room for 2048-frame blocks at 48 kHz and any tempo, made here rather than in the first block.
    m_in.resize(2 * 32768);
}

// m_nInStart counts frames of the current layout, so SetChannels has to call this before it
// changes m_nChannels.
void tempochanger::CompactInput()
{
    if (m_nInStart == 0)
        return;
    std::memmove(m_in.data(), InFrames(), sizeof(std::int16_t) * static_cast<size_t>(m_nInFrames) * m_nChannels);
    m_nInStart = 0;
}

void tempochanger::DropInput(int nFrames)
{
    m_nInStart += nFrames;
    m_nInFrames -= nFrames;
    if (m_nInFrames == 0)
        m_nInStart = 0;
}

// Tempo, channels and lengths survive. m_bPassThrough is cleared too, so at tempo 10000 IsIdle
// stays false until Process has run once more.
void tempochanger::Clear()
{
    m_nOutFrames = m_nOutRead = 0;
    m_nInStart = 0;
    m_nInFrames = 0;
    m_nNextIn = 0;
    m_bOverlapValid = false;
    m_bSeedOverlap = false;
    m_bPassThrough = false;
    std::fill(m_overlap.begin(), m_overlap.end(), 0);
}

// Uses the same truncated skip as Process, so frame counts built on it don't drift. At 48 kHz and
// tempo 15000 the step is 3936 - 512 = 3424, the skip 5136 and the ratio 0.667.
double tempochanger::GetRatio() const
{
    if (m_nTempo == 10000)
        return 1.0;
    const int nStep = m_nSequence - m_nOverlap;
    const int nSkip = static_cast<int>(static_cast<std::int64_t>(nStep) * m_nTempo / 10000);
    return nSkip > 0 ? static_cast<double>(nStep) / nSkip : 1.0;
}

// p must not point into m_out: the move shifts its contents and the resize may reallocate it.
void tempochanger::AppendOutput(const std::int16_t* p, int nFrames)
{
    if (nFrames <= 0)
        return;
    const int c = m_nChannels;
    if (m_nOutRead > 0) {
        std::memmove(m_out.data(), m_out.data() + static_cast<size_t>(m_nOutRead) * c,
                     sizeof(std::int16_t) * static_cast<size_t>(m_nOutFrames - m_nOutRead) * c);
        m_nOutFrames -= m_nOutRead;
        m_nOutRead = 0;
    }
    const size_t need = static_cast<size_t>(m_nOutFrames + nFrames) * c;
    if (m_out.size() < need)
        m_out.resize(need);
    std::memmove(m_out.data() + static_cast<size_t>(m_nOutFrames) * c, p,
                 sizeof(std::int16_t) * static_cast<size_t>(nFrames) * c);
    m_nOutFrames += nFrames;
}

void tempochanger::EnterPassThrough()
{
    if (m_bPassThrough)
        return;
    m_bPassThrough = true;
    const int c = m_nChannels;
    // The overlap follows the last output frame and has not been emitted yet, so it goes first.
    // While a seed is still pending, its content is stale and is left out.
    if (m_bOverlapValid && !m_bSeedOverlap)
        AppendOutput(m_overlap.data(), m_nOverlap);
    // Frames before m_nNextIn are already in the output or the overlap. At a fast tempo the index
    // can be negative, because the input has advanced past that point; the clamp then starts at
    // the first frame left.
    const int nFrom = std::clamp(m_bSeedOverlap ? 0 : m_nNextIn, 0, m_nInFrames);
    AppendOutput(InFrames() + static_cast<size_t>(nFrom) * c, m_nInFrames - nFrom);
    m_nInStart = 0;
    m_nInFrames = 0;
    m_nNextIn = 0;
    m_bOverlapValid = false;
    m_bSeedOverlap = false;
}

void tempochanger::SetParameters(int nSampleRate)
{
    if (nSampleRate <= 0)
        return;
    m_nSeek = nSampleRate * 28 / 1000;
    m_nSequence = nSampleRate * 82 / 1000;
    m_nMaxOffset = nSampleRate * 28 / 1000;
    const int nOverlapMs = nSampleRate * 12 / 1000;
    int nShift = static_cast<int>(std::lround(std::log2(static_cast<double>(std::max(1, nOverlapMs)))));
    // The limit of 9 keeps PrepareReference within 32 bits: its weight peaks at 256 * 256 = 65536,
    // and -32768 * 65536 just fits. At 48 kHz, 576 frames round to shift 9, an overlap of 512.
    nShift = std::clamp(nShift, 4, 9);
    m_nOverlapShift = nShift;
    m_nOverlap = 1 << nShift;
    m_nSlopeShift = 2 * nShift - 2;
    // Sized for two channels whatever the layout, so SetChannels needs no resize.
    m_overlap.assign(static_cast<size_t>(m_nOverlap) * 2, 0);
    m_ref.assign(static_cast<size_t>(m_nOverlap) * 2, 0);
    m_bOverlapValid = false;
    UpdateRequired();
}

void tempochanger::SetTempo(std::uint32_t nTempo)
{
    // Regulate divides by the tempo, so it must not be 0.
    m_nTempo = std::max<std::uint32_t>(nTempo, 1);
    UpdateRequired();
}

// Enough input for a sequence at the largest offset and for the skip after it. At 48 kHz, tempo
// 15000 needs 512 + 5136 + 1344 = 6992 frames; at 7500 the sequence is the longer part, giving
// 3936 + 1344 = 5280.
void tempochanger::UpdateRequired()
{
    const int nStretch = m_nOverlap +
                         static_cast<int>(static_cast<std::int64_t>(m_nSequence - m_nOverlap) * m_nTempo / 10000);
    m_nRequired = std::max(nStretch, m_nSequence) + m_nMaxOffset;
}

void tempochanger::SetChannels(int nChannels)
{
    if (nChannels == m_nChannels || nChannels < 1 || nChannels > 2)
        return;
    // Buffered samples stay; their frame counts are read anew for the new layout.
    CompactInput();
    // The same samples make twice as many mono frames or half as many stereo ones: 600 stereo
    // frames become 1200 mono.
    m_nNextIn = (nChannels == 1) ? m_nNextIn * 2 : m_nNextIn / 2;
    if (nChannels == 1) {
        m_nInFrames *= 2;
        m_nOutFrames *= 2;
        m_nOutRead *= 2;
        m_nChunk = m_nChunkBase / 2;
    } else {
        m_nInFrames /= 2;
        m_nOutFrames /= 2;
        m_nOutRead /= 2;
        m_nChunk = m_nChunkBase / 4;
    }
    m_nChannels = nChannels;
}

// Weights the overlap with a parabola, 0 at its start and 1 in the middle, so the middle counts
// most in the search. With L = 512, i = 128 gives 128 * 384 >> 16, a weight of 0.75.
void tempochanger::PrepareReference()
{
    const int L = m_nOverlap;
    const int c = m_nChannels;
    for (int i = 0; i < L; ++i) {
        const std::int32_t w = i * (L - i);
        for (int ch = 0; ch < c; ++ch) {
            std::int32_t v = (m_overlap[c * i + ch] * w) >> m_nSlopeShift;
            m_ref[c * i + ch] = static_cast<std::int16_t>(std::clamp<std::int32_t>(v, -32768, 32767));
        }
    }
}

int tempochanger::SeekBestOffsetStereo(const std::int16_t* pRef)
{
    // Frame 0 of the reference is always 0 (its weight is 0), so the sum may start there.
    return dsp::BestOffsetStereo(pRef, InFrames(), m_nSeek, m_nOverlap, m_nOverlapShift);
}

int tempochanger::SeekBestOffsetMono(const std::int16_t* pRef)
{
    return dsp::BestOffsetMono(pRef, InFrames(), m_nSeek, m_nOverlap, m_nOverlapShift);
}

// The two weights add up to L, so the shift brings the sum back into 16 bits without a clamp.
// Frame 0 is pure overlap, which makes the join with the earlier output seamless.
void tempochanger::OverlapStereo(std::int16_t* pOut, const std::int16_t* pIn) const
{
    const int L = m_nOverlap;
    for (int i = 0; i < L; ++i) {
        pOut[2 * i] = static_cast<std::int16_t>((m_overlap[2 * i] * (L - i) + pIn[2 * i] * i) >> m_nOverlapShift);
        pOut[2 * i + 1] = static_cast<std::int16_t>((m_overlap[2 * i + 1] * (L - i) + pIn[2 * i + 1] * i) >>
                                                    m_nOverlapShift);
    }
}

void tempochanger::OverlapMono(std::int16_t* pOut, const std::int16_t* pIn) const
{
    const int L = m_nOverlap;
    for (int i = 0; i < L; ++i)
        pOut[i] = static_cast<std::int16_t>((m_overlap[i] * (L - i) + pIn[i] * i) >> m_nOverlapShift);
}

// With 2048 frames given at tempo 12500, the target is 1638. If 5000 are held, 1638 go out; if
// 3000 are held, only 952 do, so that 2048 remain. The minimum of 32 can exceed a small stock,
// which the final clamp catches.
int tempochanger::Regulate(int nGiven) const
{
    const int A = m_nOutFrames - m_nOutRead;
    int nOut;
    if (A < nGiven) {
        nOut = (A < 32) ? (A & ~1) : 32;
    } else if (A > 3 * m_nChunk) {
        nOut = std::min(m_nChunk, A - nGiven);
    } else {
        int want = static_cast<int>(static_cast<std::int64_t>(nGiven) * 10000 / m_nTempo) & ~1;
        want = std::min(want, A);
        if (A - want < nGiven)
            want = std::max(A - nGiven, 32) & ~1;
        nOut = want;
    }
    // Never more than is there.
    return std::clamp(nOut, 0, A);
}

int tempochanger::Process(std::int16_t* pOut, const std::int16_t* pIn, int nFrames, int nMaxOut)
{
    const int c = m_nChannels;
    const int L = m_nOverlap;
    if (m_nTempo == 10000) {
        EnterPassThrough();
        if (m_nOutRead == m_nOutFrames) {
            m_nOutRead = m_nOutFrames = 0;
            if (nFrames > 0 && pOut != pIn)
                std::memmove(pOut, pIn, sizeof(std::int16_t) * static_cast<size_t>(nFrames) * c);
            return std::max(nFrames, 0);
        }
        // Held frames first; the reserve drains by up to one block per call.
        AppendOutput(pIn, nFrames);
        // The input was queued first because pOut may be the same buffer. With 5000 frames held
        // and blocks of 2048, calls return 4096, 4096 and then the last 2952.
        const int nOut = std::min(m_nOutFrames - m_nOutRead, nMaxOut > 0 ? nMaxOut : 2 * std::max(nFrames, 32));
        std::memcpy(pOut, m_out.data() + static_cast<size_t>(m_nOutRead) * c,
                    sizeof(std::int16_t) * static_cast<size_t>(nOut) * c);
        m_nOutRead += nOut;
        if (m_nOutRead == m_nOutFrames)
            m_nOutRead = m_nOutFrames = 0;
        return nOut;
    }
    // The first L new frames will become the overlap. Passed sound still in m_out stays ahead of
    // them, so the order is kept.
    if (m_bPassThrough) {
        m_bPassThrough = false;
        m_bSeedOverlap = true;
    }
    if (nFrames > 0) {
        if (static_cast<size_t>(m_nInStart + m_nInFrames + nFrames) * c > m_in.size())
            CompactInput();
        const size_t need = static_cast<size_t>(m_nInFrames + nFrames) * c;
        // Room for several blocks beyond the stretch's need, so the move to the front is rare.
        if (m_in.size() < need)
            m_in.resize(need + static_cast<size_t>(4 * (m_nRequired + nFrames)) * c);
        std::memmove(InFrames() + static_cast<size_t>(m_nInFrames) * c, pIn,
                     sizeof(std::int16_t) * static_cast<size_t>(nFrames) * c);
        m_nInFrames += nFrames;
    }

    if (m_bSeedOverlap && m_nInFrames >= L) {
        std::memcpy(m_overlap.data(), InFrames(), sizeof(std::int16_t) * static_cast<size_t>(L) * c);
        DropInput(L);
        m_bSeedOverlap = false;
        m_bOverlapValid = true;
        m_nNextIn = 0;
    }
    while (!m_bSeedOverlap && m_nInFrames >= m_nRequired) {
        // Make room at the end of the output buffer, compacting what was handed out.
        const size_t need = static_cast<size_t>(m_nOutFrames + m_nSequence) * c;
        if (m_nOutRead > 0 && need > m_out.size()) {
            std::memmove(m_out.data(), m_out.data() + static_cast<size_t>(m_nOutRead) * c,
                         sizeof(std::int16_t) * static_cast<size_t>(m_nOutFrames - m_nOutRead) * c);
            m_nOutFrames -= m_nOutRead;
            m_nOutRead = 0;
        }
        if (m_out.size() < static_cast<size_t>(m_nOutFrames + m_nSequence) * c)
            m_out.resize(static_cast<size_t>(m_nOutFrames + m_nSequence) * c);

        PrepareReference();
        const int off = (c == 2) ? SeekBestOffsetStereo(m_ref.data()) : SeekBestOffsetMono(m_ref.data());
        // Taken after the resize, which may have moved the buffer.
        std::int16_t* pDst = m_out.data() + static_cast<size_t>(m_nOutFrames) * c;
        const std::int16_t* pSrc = InFrames() + static_cast<size_t>(off) * c;
        if (c == 2)
            OverlapStereo(pDst, pSrc);
        else
            OverlapMono(pDst, pSrc);
        // A sequence yields L mixed frames and this plain middle; its last L frames wait in
        // m_overlap for the next crossfade. At 48 kHz that is 512 + 2912 = 3424 frames out.
        const int nPlain = m_nSequence - 2 * L;
        std::memcpy(pDst + static_cast<size_t>(L) * c, pSrc + static_cast<size_t>(L) * c,
                    sizeof(std::int16_t) * static_cast<size_t>(nPlain) * c);
        m_nOutFrames += m_nSequence - L;
        std::memcpy(m_overlap.data(), pSrc + static_cast<size_t>(m_nSequence - L) * c,
                    sizeof(std::int16_t) * static_cast<size_t>(L) * c);

        // The skip leaves out the chosen offset, so offsets don't add up and the average tempo
        // holds.
        const int nSkip = static_cast<int>(static_cast<std::int64_t>(m_nSequence - L) * m_nTempo / 10000);
        const int nDrop = std::min(nSkip, m_nInFrames);
        DropInput(nDrop);
        // Counted from the new input start: offset 100 at 48 kHz and tempo 7500 gives 100 + 3936 -
        // 2568 = 1468.
        m_nNextIn = off + m_nSequence - nDrop;
        m_bOverlapValid = true;
    }

    const int nOut = Regulate(nFrames);
    if (nOut > 0)  // the output buffer is not made until there is output
        std::memcpy(pOut, m_out.data() + static_cast<size_t>(m_nOutRead) * c,
                    sizeof(std::int16_t) * static_cast<size_t>(nOut) * c);
    m_nOutRead += nOut;
    if (m_nOutRead == m_nOutFrames)
        m_nOutRead = m_nOutFrames = 0;
    return nOut;
}
