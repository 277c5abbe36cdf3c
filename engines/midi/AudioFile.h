#pragma once
// The song reader base and the tracks it fills: each track is one compact event stream in memory in
// the layout both readers write (tick 3 bytes, status, data; notes carry their duration).
#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

#include "engines/midi/AudioChannel.h"
#include "engines/midi/AudioClock.h"
#include "engines/midi/MidiNote.h"
#include "score/AudioMeasure.h"

// Track information record.
struct tagTrackInfo {
    short nBank = -1;  // bank MSB x 128 + bank LSB
    short nProgram = -1;
    short nVolume = -1;
    short nPan = -1;
    signed char cTranspose = 0;
    signed char cVelocityOffset = 0;
    int nWord1 = 0;  // note-length offset
    int nWord2 = 0;
    int nBankLsb = -1;
    BYTE byPort = 255;
    BYTE byChannel = 255;
    BYTE byNotPlayable = 1;
    BYTE byBankMsb = 255;
    char szName[MAX_PATH] = {};
    char szName2[MAX_PATH] = {};

    void SetName(const QByteArray& name);
    void SetName2(const QByteArray& name);
    bool IsPlayable() const { return (byPort != 255 || byChannel != 255) && byNotPlayable == 0; }
    // Folds the bank MSB and LSB seen into the bank word.
    void FinishBank();
};

// Role flags of a track.
constexpr int TRACK_MELODY = 0x8;
constexpr int TRACK_SCORE0 = 0x80;
constexpr int TRACK_SCORE1 = 0x90;
constexpr int TRACK_LYRIC0 = 0x800;
constexpr int TRACK_LYRIC1 = 0x900;
constexpr int TRACK_LYRIC2 = 0xA00;
constexpr int TRACK_CHORD = 0x8000;
constexpr int TRACK_EXPRESSION = 0x80000;

// One track's event stream.
class CTrackStream {
public:
    bool m_bExists = false;
    bool m_bOldLayout = false;
    QByteArray m_data;
    int m_nPos = 0;

    void Rewind() { m_nPos = 0; }
    bool AtEnd() const { return m_nPos >= m_data.size(); }
    // The tick of the next event, or -1 at the end.
    int PeekTick() const;
    // Reads one event into the record; false at the end or when the rest is cut short.
    bool ReadEvent(CMidiNote& ev);

    void WriteTick(int nTick);
    void WriteByte(int b) { m_data.append(static_cast<char>(b & 0xFF)); }
    void WriteWord(int w)
    {
        WriteByte(w);
        WriteByte(w >> 8);
    }
    void WriteNote(int nTick, BYTE byStatus, BYTE byNote, BYTE byVelocity, int nDuration);
    void WriteShort(int nTick, BYTE byStatus, BYTE byData1, BYTE byData2);  // 3 bytes
    void WriteShort2(int nTick, BYTE byStatus, BYTE byData1);               // 2 bytes
    // Special text event 1 (text), 2 (lyric) or 3 (other text).
    void WriteText(int nTick, int nType, const QByteArray& text);
};

class CAudioTrack {
public:
    CAudioTrack() = default;
    virtual ~CAudioTrack() = default;

    // Sets the event record's port, channel, transpose and offsets from the information record.
    void InitEventRecord();

    int m_nFirstNoteTick = -1;
    int m_nEndTick = 0;
    int m_nRoleFlags = 0;
    int m_nOne = 1;
    int m_nTrackNumber = 0;
    tagTrackInfo m_info;
    CMidiNote m_event;
    CTrackStream m_stream;
};

class CAudioFile {
public:
    CAudioFile();
    virtual ~CAudioFile() = default;
    virtual int Open(const QString& strPath) = 0;
    virtual int Load() = 0;

    // Notes whether markers of the section-repeat mode exist ("P" then part digits 1-8 and E, F, I).
    void NotePartMarkers();
    // After Load: whether the song has a length; false with a log line (a file that declares tracks
    // it does not hold, or holds only junk, would play nothing for 0 s). A silent song of some
    // length is a song.
    bool HoldsMusic() const;

    std::unique_ptr<CAudioClock> m_pClock;
    std::unique_ptr<CAudioChannel> m_pChannel;
    std::vector<std::unique_ptr<CAudioTrack>> m_tracks;
    std::vector<std::unique_ptr<CAudioMeasure>> m_measures;
    int m_bPartMarkers = 0;
    int m_nEndTick = 0;
    int m_nPPQ = 120;
    QString m_strPath;
};

// Reads a whole file that a reader may parse (64 MiB at most); false with a log line otherwise.
bool ReadMidiFileBytes(const QString& strPath, QByteArray& bytes);
