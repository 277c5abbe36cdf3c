#pragma once
// Sample-rate change by linear interpolation with an anti-alias low-pass; positions are kept in
// 1/10000 of a sample so the per-sample work is integer only.
#include <cstdint>
#include <vector>

#include "engines/dsp/FirFilter.h"

class ratechanger {
public:
    ratechanger();

    // Writes the changed frames to pOut and returns their count. Rate 10000 passes through (at most
    // the pass-through limit per call, the rest kept for the next call).
    int Process(std::int16_t* pOut, const std::int16_t* pIn, int nFrames);

    void SetRate(std::uint32_t nRate) { m_nRate = nRate; }
    std::uint32_t GetRate() const { return m_nRate; }
    void SetChannels(int nChannels);
    int GetChannels() const { return m_nChannels; }
    int GetStoredFrames() const { return m_nStored; }
    void SetPassThroughLimit(int nFrames) { m_nPassLimit = nFrames; }
    void Clear();
    anti_alias_filter& Filter() { return m_filter; }
    // Notes frames that went by at rate 10000 without a call (the chain's bypass), so that a later
    // rate change continues from them.
    void NotePassed(const std::int16_t* p, int nFrames);

private:
    int Interpolate(std::int16_t* pOut, const std::int16_t* pIn, int nFrames);
    void EnsureStore(int nFrames);
    void DropStored(int nFrames);
    // Seeds the filter and interpolation from the frames passed last, so the changed rate starts
    // where the passed sound ended instead of fading in from silence.
    void ResumeFromPassed();
    void KeepHistory(const std::int16_t* p, int nFrames);

    anti_alias_filter m_filter;
    std::vector<std::int16_t> m_store;  // frames waiting for the filter (or for pass-through)
    int m_nStored = 0;                  // in frames
    std::vector<std::int16_t> m_filtered;
    std::int32_t m_nSlope = 0;  // 1/10000 sample
    std::int16_t m_nPrevL = 0;
    std::int16_t m_nPrevR = 0;
    std::uint32_t m_nRate = 10000;
    int m_nChannels = 2;
    int m_nPassLimit = 0x7fffffff;
    static constexpr int kHistory = 16;  // half the filter: its output is centred there
    std::int16_t m_history[2 * kHistory] = {};
    int m_nHistory = 0;
    bool m_bPassed = false;
};
