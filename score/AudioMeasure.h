#pragma once
// The state of a song at the start of one measure, recorded once at load so that a seek restores the
// devices without replaying the song. The song fills it and owns it; this only keeps the data.
#include <cstddef>

#include "score/MidiChannel.h"

// The event readers' positions of the song's tracks, in track order: the first 256 are kept.
class CTrackPositions {
public:
    enum { MAX = 256 };
    void push_back(int nPos)
    {
        if (m_nCount < MAX)
            m_nPos[m_nCount++] = nPos;
    }
    std::size_t size() const { return std::size_t(m_nCount); }
    bool empty() const { return m_nCount == 0; }
    int operator[](std::size_t i) const { return i < size() ? m_nPos[i] : -1; }
    void clear() { m_nCount = 0; }

private:
    int m_nPos[MAX] = {};
    int m_nCount = 0;
};

class CAudioMeasure {
public:
    CAudioMeasure() = default;
    virtual ~CAudioMeasure() = default;

    int m_nTrackCount = 0;        // at most 256
    CTrackPositions m_nTrackPos;  // each track's stream position at the measure start
    CMidiChannel m_channels[32];  // the two ports' channel states, owned by the snapshot
    int m_nStartTick = 0;
    int m_nStartMs = 0;  // through the song's tempo map
    int m_nMeasure = 0;  // 1-based
};
