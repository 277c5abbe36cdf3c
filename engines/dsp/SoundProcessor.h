#pragma once
// The DSP chain every sound source reads through: key (+-6 semitones), tempo (-25 .. +50 %), the
// eight-band equaliser with automatic gain, and the stereo channel copy. Integer samples throughout;
// rates and tempo are integers x 10000.
#include <cstdint>

#include "engines/dsp/EqualizerUnit.h"
#include "engines/dsp/PitchTempoUnit.h"

class CSoundProcessor {
public:
    CSoundProcessor();

    // Processes nFrames in place and returns the frames now in pBuffer. The buffer must hold the
    // output (a 32 KB staging buffer does for 2048-frame blocks). At key 0 and tempo 0 the sound
    // passes through unchanged once the stretch has given out what it held.
    int Process(std::int16_t* pBuffer, int nFrames, int nBytesPerSample, int nChannels, int nSampleRate);

    // After the last block: writes up to the rest of what the chain still holds into pBuffer (room
    // for nCapacityFrames, at least 8192) and returns the frames written, 0 once all is out. Every
    // input frame is then accounted for: the whole output is as long as the input at the key and
    // tempo each block had.
    int Flush(std::int16_t* pBuffer, int nCapacityFrames);
    // Frames still to come out for the input given so far.
    long long GetHeldFrames() const;

    void SetPitch(float fSemitones);
    void SetTempo(float fPercent);
    void SetChannelCopy(int nMode);
    int GetChannelCopy() const { return m_nChannelCopy; }
    void SetEqualizerEnabled(bool bOn) { m_equalizer.SetEqualizerEnabled(bOn); }
    void SetAutoGainEnabled(bool bOn) { m_equalizer.SetAutoGainEnabled(bOn); }
    void SetBandGains(const float* pGainsDb) { m_equalizer.SetBandGains(pGainsDb); }
    // Empties the stretch, rate-changer and equaliser buffers and the channel-copy mode (restart).
    void ResetBuffers();

    float GetPitchSemitones() const { return m_fSemitones; }
    float GetTempoPercent() const { return m_fPercent; }
    CPitchTempoUnit& PitchTempo() { return m_pitchTempo; }
    CEqualizerUnit& Equalizer() { return m_equalizer; }

private:
    int m_bPitchTempo = 1;
    int m_nSampleRate = 0;
    int m_nChannels = 0;
    float m_fSemitones = 0;
    float m_fPercent = 0;
    CPitchTempoUnit m_pitchTempo;
    CEqualizerUnit m_equalizer;
    int m_nChannelCopy = 0;
    double m_fExpectedFrames = 0;  // output due for the input so far
    long long m_nProducedFrames = 0;

    int ProcessBlock(std::int16_t* pBuffer, int nFrames, int nChannels, int nSampleRate);
};
