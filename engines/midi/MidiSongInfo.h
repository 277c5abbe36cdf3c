#pragma once
// Song information of a MIDI file: title, author, length, code page and the song kind that the
// makers mark in track names; also the track roles of a loaded song.
#include <QByteArray>
#include <QString>

#include <vector>

#include "engines/midi/AudioFile.h"

// Song kinds.
enum { SONGKIND_NONE = 0, SONGKIND_INFO = 1, SONGKIND_SETUP = 2, SONGKIND_VC1 = 3, SONGKIND_WORDS = 4 };

struct tagTrackInfoEx {
    tagTrackInfo info;
    int nEndTick = 0;
};

struct tagTempoInfo {
    int nTick = 0;
    std::int64_t nStartMs = 0;
    int nLengthTicks = 0;
    int nBpm100 = 12000;
    std::int64_t nUsPerQuarter = 500000;
};

class CMidiSongInfo {
public:
    CMidiSongInfo() = default;

    // Reads the information of a file, or of its bytes when given (then the name only chooses the
    // reader by its last four characters). 1 when read.
    int Load(const QString& strName, const BYTE* pBytes = nullptr, int nLength = 0);
    QString GetTitle() const;
    QString GetAuthor() const;
    // The kind of a song from its track names; sets the code page and, for "INFO" names with
    // "(...|title|author)", title and author.
    int DetectKind(const std::vector<QByteArray>& names);
    // Sets the role flags (and not-playable flags) of a loaded song's tracks.
    static void ClassifyTracks(CAudioFile& file, int nKind);
    static bool AnsiStringEquals(const QByteArray& narrow, const QString& wide);
    // The page texts of this song convert with (0 stands for the system page).
    UINT TextCodePage() const;

    int m_nFormat = 0;  // 2 marks a ".kar" file
    int m_nTrackCount = 0;
    int m_nPPQ = 0;
    int m_nEndTick = 0;
    int m_nLengthMs = 0;
    int m_nCodePage = 0;
    QByteArray m_szTitle, m_szSubtitle, m_szCopyright, m_szInstructions, m_szAuthor;
    QString m_strTitle;
    QString m_strAuthor;
    int m_nLengthSeconds = 0;
    int m_nKind = 0;
    std::vector<tagTrackInfoEx> m_tracks;
    std::vector<tagTempoInfo> m_tempos;

private:
    int ReadSmf(const QByteArray& data, bool bKar);
    int ReadWrk(const QByteArray& data);
    void Finish(const QString& strName);
    std::int64_t TickToMs(int nTick) const;
};
