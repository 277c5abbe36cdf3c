#pragma once
// Key, tempo, channel copy, equaliser and automatic gain as the user interface sets them, handed to
// the sound timer thread, which applies them to the playing song's chain between two refills. The
// user-interface side never waits for the timer; the timer skips a tick's update when it meets the
// interface side storing (the next tick takes it).
#include <mutex>

#include "engines/dsp/SoundProcessor.h"

class CPendingDspSettings {
public:
    // User-interface thread.
    void SetChannelCopy(int nMode);
    void SetPitch(float fSemitones);
    void SetTempo(float fPercent);
    void SetAutoGain(bool bOn);
    void SetEqualizer(bool bOn);
    void SetBandGains(const float* pGainsDb);  // copied at once

    // Timer thread, before a refill: applies what changed since the last call; true when anything was.
    bool ApplyTo(CSoundProcessor& proc);
    bool HasPending() const;

private:
    enum : unsigned { kCopy = 1, kPitch = 2, kTempo = 4, kAutoGain = 8, kEqualizer = 16, kBands = 32 };
    mutable std::mutex m_lock;
    unsigned m_nPending = 0;
    int m_nChannelCopy = 0;
    float m_fPitch = 0;
    float m_fTempo = 0;
    bool m_bAutoGain = false;
    bool m_bEqualizer = false;
    float m_afBands[EquFilter::kBands] = {};
};
