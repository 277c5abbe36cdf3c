#pragma once
// Title, artist, album, year, track, genre and duration read from a song file itself (MP3 tags, the
// MP3 or MIDI song inside a ZIP archive, MIDI songs, other media through the media-information
// reader), and the cover picture of an MP3.
//
// The tag array by position: 0 duration in seconds, 1 bit rate (media-information files), 2 empty,
// 3 title, 4 artist (author of a MIDI song), 5 album, 6 year, 7 track, 8 genre, 9 comment (ID3v2),
// 10 duration in milliseconds (media files read through their container).
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

#include "platform/WinTypes.h"

// What the MIDI song-information reader gives for a song file (or its bytes, for an archive entry).
struct MidiSongTagInfo {
    int nLengthSeconds = 0;
    QString strTitle;
    QString strAuthor;
};
using MidiSongTagReader = std::function<bool(const QString& strName, const QByteArray* pBytes, MidiSongTagInfo& info)>;
// The MIDI reader lives with the playback engines, above this layer; they install it at start.
void SetMidiSongTagReader(MidiSongTagReader fnReader);

BOOL GetMediaFileTags(const QString& strPath, QStringList& arrTags);
BOOL ReadSongFileTags(const QString& strPath, QStringList& arrTags);
// The path of the cover picture extracted into the "Temp" folder, or empty.
QString ReadId3CoverArt(const QString& strPath);
BOOL IsWecFileName(const QString& strName);
BOOL IsVideoFileName(const QString& strName);

// The MP3 reading on bytes in memory (an archive entry): nAudioLength < 0 means "the size less the
// tags".
BOOL ReadMp3TagsFromBytes(const QByteArray& bytes, QStringList& arrTags, qint64 nAudioLength = -1);
