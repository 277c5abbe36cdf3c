#pragma once
// The state of a song at the start of one measure, recorded once at load so that a seek restores the
// devices without replaying the song.
#include <vector>

#include "engines/midi/MidiChannel.h"

class CAudioMeasure {
public:
    CAudioMeasure() = default;
    virtual ~CAudioMeasure() = default;

    int m_nTrackCount = 0;             // at most 256
    std::vector<int> m_nTrackPos;      // each track's stream position at the measure start
    CMidiChannel m_channels[32];
    int m_nStartTick = 0;
    int m_nStartMs = 0;
    int m_nMeasure = 0;
};
