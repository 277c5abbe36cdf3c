#pragma once
// The song reader of Standard MIDI Files (".mid") and Soft Karaoke files (".kar"): each note-on is
// paired with its end and stored once with its duration; tempo, meter, key, marker and text events
// fill the clock.
#include <QByteArray>

#include "engines/midi/AudioFile.h"
#include "engines/midi/SmfTrack.h"

class CSrcMidiFile : public CAudioFile {
public:
    CSrcMidiFile() = default;
    ~CSrcMidiFile() override = default;

    int Open(const QString& strPath) override;
    int Load() override;

    int m_nFormat = -1;
    int m_nTrackCount = 0;
    int m_nDivision = 0;

private:
    enum Mode { MODE_KAR, MODE_PLAIN, MODE_SPLIT };
    void ReadChunk(const SmfTrackResult& track, int nChunk, Mode mode);

    QByteArray m_data;
    int m_nChunkStart = 0;
};
