/*
 * Resamples 16-bit blocks by linear interpolation, with the low-pass before it when the rate
 * yields fewer samples and after it when it yields more. m_store carries the frames the filter
 * still needs from call to call, while m_nSlope and the previous frame carry the interpolation
 * position across blocks. At rate 10000 data is copied and its last 16 frames are remembered; the
 * first call at another rate seeds store and position from them. Stored counts are in frames,
 * whereas buffer offsets are in samples.
 */
#include "engines/dsp/RateChanger.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr std::int32_t kScale = 10000;
}

ratechanger::ratechanger()
{
    // Enough for 2048-frame blocks at any key, so the first block does not have to allocate.
    m_store.resize(2 * 8192);
    m_filtered.resize(2 * 8192);
}

// Rate, channel count, pass-through limit and filter taps survive; only the sound carried between
// blocks is dropped.
void ratechanger::Clear()
{
    m_nStored = 0;
    m_nSlope = 0;
    m_nPrevL = m_nPrevR = 0;
    m_nHistory = 0;
    m_bPassed = false;
}

void ratechanger::KeepHistory(const std::int16_t* p, int nFrames)
{
    const int c = m_nChannels;
    if (nFrames >= kHistory) {
        std::memcpy(m_history, p + static_cast<size_t>(nFrames - kHistory) * c, sizeof(std::int16_t) * kHistory * c);
        m_nHistory = kHistory;
    } else if (nFrames > 0) {
        // Short blocks slide the history: with 16 kept and 10 new frames, the last 6 move to the
        // front and the 10 follow. The ranges can overlap, hence memmove.
        const int nKeep = std::min(m_nHistory, kHistory - nFrames);
        std::memmove(m_history, m_history + static_cast<size_t>(m_nHistory - nKeep) * c,
                     sizeof(std::int16_t) * nKeep * c);
        std::memcpy(m_history + static_cast<size_t>(nKeep) * c, p, sizeof(std::int16_t) * nFrames * c);
        m_nHistory = nKeep + nFrames;
    }
}

void ratechanger::NotePassed(const std::int16_t* p, int nFrames)
{
    KeepHistory(p, nFrames);
    m_bPassed = true;
}

void ratechanger::ResumeFromPassed()
{
    m_bPassed = false;
    if (m_nHistory == 0)
        return;
    const int c = m_nChannels;
    // The filter's output frame j stands for its input frame j + 16: the history puts the first
    // output on the first new frame.
    EnsureStore(m_nStored + kHistory);
    // Frames already waiting are newer than the history, so they move up 16 frames before it is
    // written in front of them, padded with leading zeros when it is shorter than 16.
    std::memmove(m_store.data() + static_cast<size_t>(kHistory) * c, m_store.data(),
                 sizeof(std::int16_t) * static_cast<size_t>(m_nStored) * c);
    std::memset(m_store.data(), 0, sizeof(std::int16_t) * static_cast<size_t>(kHistory - m_nHistory) * c);
    std::memcpy(m_store.data() + static_cast<size_t>(kHistory - m_nHistory) * c, m_history,
                sizeof(std::int16_t) * m_nHistory * c);
    m_nStored += kHistory;
    m_nPrevL = m_history[(m_nHistory - 1) * c];
    // For mono c - 1 is 0, so both sides take the same sample.
    m_nPrevR = m_history[(m_nHistory - 1) * c + c - 1];
    // One output step past the last passed frame.
    m_nSlope = static_cast<std::int32_t>(m_nRate);
}

void ratechanger::SetChannels(int nChannels)
{
    if (nChannels == m_nChannels || nChannels < 1 || nChannels > 2)
        return;
    // The stored samples stay; only their frame count is read anew.
    m_nStored = (nChannels == 1) ? m_nStored * 2 : m_nStored / 2;
    // So 10 stereo frames are read as 20 mono ones, and 5 mono frames as 2 stereo ones. History
    // and position are reset because they were laid out for the old channel count.
    m_nChannels = nChannels;
    m_nSlope = 0;
    m_nPrevL = m_nPrevR = 0;
    m_nHistory = 0;
    m_bPassed = false;
}

void ratechanger::EnsureStore(int nFrames)
{
    const size_t need = static_cast<size_t>(nFrames) * m_nChannels;
    if (m_store.size() < need)
        m_store.resize(need);
}

void ratechanger::DropStored(int nFrames)
{
    nFrames = std::min(nFrames, m_nStored);
    const int c = m_nChannels;
    std::memmove(m_store.data(), m_store.data() + nFrames * c,
                 sizeof(std::int16_t) * static_cast<size_t>(m_nStored - nFrames) * c);
    m_nStored -= nFrames;
}

// On entry m_nSlope is the next output's distance from the previous block's last frame: 0 is that
// frame, 10000 is pIn[0]. Returns the number of frames written; pOut is not bounded here, so the
// caller must supply the room.
int ratechanger::Interpolate(std::int16_t* pOut, const std::int16_t* pIn, int nFrames)
{
    if (nFrames <= 0)
        return 0;
    const std::int32_t rate = static_cast<std::int32_t>(m_nRate);
    int i = 0;
    if (m_nChannels == 2) {
        // Outputs between the previous block and this one. The two weights add up to 10000, so the
        // sum of products stays far below 2^31.
        while (m_nSlope <= kScale) {
            const std::int32_t vol1 = kScale - m_nSlope;
            pOut[2 * i] = static_cast<std::int16_t>((vol1 * m_nPrevL + m_nSlope * pIn[0]) / kScale);
            pOut[2 * i + 1] = static_cast<std::int16_t>((vol1 * m_nPrevR + m_nSlope * pIn[1]) / kScale);
            ++i;
            m_nSlope += rate;
        }
        // From here on the position counts from pIn[used].
        m_nSlope -= kScale;
        int used = 0;
        // Rate 12500 from position 0 over four frames: after the previous frame itself, outputs
        // fall at 0.25, 1.5 and 2.75. The position ends 10000 past the last frame, which is the
        // next block's first.
        for (;;) {
            while (m_nSlope > kScale) {
                m_nSlope -= kScale;
                ++used;
                if (used >= nFrames - 1)
                    goto done;
            }
            // A one-frame block has no next frame to interpolate towards.
            if (used + 1 >= nFrames)
                goto done;
            const int p = 2 * used;
            const std::int32_t vol1 = kScale - m_nSlope;
            pOut[2 * i] = static_cast<std::int16_t>((pIn[p] * vol1 + m_nSlope * pIn[p + 2]) / kScale);
            pOut[2 * i + 1] = static_cast<std::int16_t>((pIn[p + 1] * vol1 + m_nSlope * pIn[p + 3]) / kScale);
            ++i;
            m_nSlope += rate;
        }
    done:
        // The last frame becomes the left neighbour for the next block's first outputs.
        m_nPrevL = pIn[2 * nFrames - 2];
        m_nPrevR = pIn[2 * nFrames - 1];
    } else {
        // The same walk with one sample per frame; m_nPrevR is left alone.
        while (m_nSlope <= kScale) {
            const std::int32_t vol1 = kScale - m_nSlope;
            pOut[i] = static_cast<std::int16_t>((vol1 * m_nPrevL + m_nSlope * pIn[0]) / kScale);
            ++i;
            m_nSlope += rate;
        }
        m_nSlope -= kScale;
        int used = 0;
        for (;;) {
            while (m_nSlope > kScale) {
                m_nSlope -= kScale;
                ++used;
                if (used >= nFrames - 1)
                    goto done_mono;
            }
            if (used + 1 >= nFrames)
                goto done_mono;
            const std::int32_t vol1 = kScale - m_nSlope;
            pOut[i] = static_cast<std::int16_t>((pIn[used] * vol1 + m_nSlope * pIn[used + 1]) / kScale);
            ++i;
            m_nSlope += rate;
        }
    done_mono:
        m_nPrevL = pIn[nFrames - 1];
    }
    return i;
}

int ratechanger::Process(std::int16_t* pOut, const std::int16_t* pIn, int nFrames)
{
    const int c = m_nChannels;
    if (m_nRate == static_cast<std::uint32_t>(kScale)) {
        if (m_nStored == 0) {
            if (nFrames <= m_nPassLimit) {
                std::memcpy(pOut, pIn, sizeof(std::int16_t) * static_cast<size_t>(nFrames) * c);
                NotePassed(pOut, nFrames);
                return nFrames;
            }
        }
        // Waiting frames are older than pIn and must go out first. With a limit of 2048, a
        // 3000-frame block yields 2048 and keeps 952; a following block of 1000 yields all 1952.
        int nOut = std::min(m_nStored, m_nPassLimit);
        std::memcpy(pOut, m_store.data(), sizeof(std::int16_t) * static_cast<size_t>(nOut) * c);
        DropStored(nOut);
        const int nNew = std::min(nFrames, m_nPassLimit - nOut);
        std::memcpy(pOut + nOut * c, pIn, sizeof(std::int16_t) * static_cast<size_t>(nNew) * c);
        nOut += nNew;
        NotePassed(pOut, nOut);
        const int nRest = nFrames - nNew;
        if (nRest > 0) {
            EnsureStore(m_nStored + nRest);
            std::memcpy(m_store.data() + m_nStored * c, pIn + nNew * c,
                        sizeof(std::int16_t) * static_cast<size_t>(nRest) * c);
            m_nStored += nRest;
        }
        return nOut;
    }

    // Has to come before Interpolate, since it sets the position and the left neighbour that
    // Interpolate starts from.
    if (m_bPassed)
        ResumeFromPassed();
    if (m_nRate < static_cast<std::uint32_t>(kScale)) {
        // More samples: interpolate into the store, then low-pass the store into the output.
        const int nMax = static_cast<int>(static_cast<std::int64_t>(nFrames) * kScale / m_nRate) + 4;
        // For 1000 frames at rate 8000 the bound is 1250 + 4, the four being room for the fraction
        // and the carried position. The rate divides, so it must not be zero.
        EnsureStore(m_nStored + nMax);
        m_nStored += Interpolate(m_store.data() + m_nStored * c, pIn, nFrames);
        const int nOut = (c == 2) ? m_filter.EvaluateStereo(pOut, m_store.data(), m_nStored)
                                  : m_filter.EvaluateMono(pOut, m_store.data(), m_nStored);
        // The filter yields m_nStored - 32 frames, and the 32 left are its look-ahead for the next
        // call. With 32 or fewer stored it yields none and nothing is dropped.
        DropStored(nOut);
        return nOut;
    }

    // Fewer samples: low-pass first, then interpolate the filtered frames.
    EnsureStore(m_nStored + nFrames);
    std::memcpy(m_store.data() + m_nStored * c, pIn, sizeof(std::int16_t) * static_cast<size_t>(nFrames) * c);
    m_nStored += nFrames;
    if (m_filtered.size() < static_cast<size_t>(m_nStored) * c)
        m_filtered.resize(static_cast<size_t>(m_nStored) * c);
    const int nFiltered = (c == 2) ? m_filter.EvaluateStereo(m_filtered.data(), m_store.data(), m_nStored)
                                   : m_filter.EvaluateMono(m_filtered.data(), m_store.data(), m_nStored);
    DropStored(nFiltered);
    // While the filter has yielded nothing, this returns 0 and leaves the position unchanged.
    return Interpolate(pOut, m_filtered.data(), nFiltered);
}
