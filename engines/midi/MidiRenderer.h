#pragma once
// Plays a MIDI song through the built-in synthesiser into memory or a WAV file, faster than real
// time: the song is stepped 1 ms at a time and the synthesiser renders that millisecond.
#include <QString>

#include <cstdint>
#include <vector>

struct MidiRenderOptions {
    QString strSoundFont;  // empty: the default General MIDI font
    int nSampleRate = 44100;
    float fKeyShift = 0.0f;     // semitones
    float fTempoOffset = 0.0f;  // BPM
    bool bMuteMelody = false;
    int nTailMs = 1500;      // rendered after the end so that notes ring out
    int nMaxSeconds = 1200;  // a song longer than this is cut
};

// Interleaved 16-bit stereo; false (with strError) when the song or the synthesiser fails.
bool RenderMidiToPcm(const QString& strMidiPath, const MidiRenderOptions& options, std::vector<std::int16_t>& pcm,
                     QString& strError);
bool WriteWavFile(const QString& strPath, const std::vector<std::int16_t>& pcm, int nSampleRate);
