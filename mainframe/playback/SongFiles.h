#pragma once
// Turns a requested song path into the file that gives the sound and the file that gives the picture
// (an MP3 and the CD+G graphics of the same base name, an archive's unpacked song, ...), and replaces
// an MP3 that starts with ID3v2 tags by a tag-free copy that the decoders and the CD+G timing agree on.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

#include "platform/WinTypes.h"

// A ".bin" at least this large is a raw disc image that carries its own sound.
constexpr qint64 kRawDiscImageBytes = 2624000;
// Tag-free copies kept; the oldest is deleted when a new one would make more.
constexpr int kMaxStrippedMp3 = 16;

// 0 for a sound-file song (audio opened with a sound engine, picture beside it); E_FAIL for a MIDI
// song (audio set), a DVD-Video or VCD item (picture set), or an archive that could not be unpacked.
// Graphics taken from an archive go to *pGraphics. Tag stripping is not done here. A cloud song
// (".enc") is deciphered by fnDecipher, which gives the deciphered file or empty; it then resolves as
// its archive, or as a video that is sound and picture both.
using SongDecipher = std::function<QString(const QString&)>;
HRESULT ResolveSongFileSet(const QString& strPath, QString& strAudio, QString& strPicture, QByteArray* pGraphics,
                           const SongDecipher& fnDecipher = {});

// Whether the media file holds a sound stream (false when it does not open).
bool MediaHasAudioStream(const QString& strPath);

// The bytes of the ID3v2 tags at the start of the file (several in a row are summed); 0 without tags,
// -1 when the file cannot be read.
qint64 MeasureId3Tags(const QString& strPath);

// The path to play for an MP3: the file itself without tags, else a tag-free copy in the work folder
// "_id3tag" named by the CRC-32 of the remaining bytes; arrStripped lists the copies made (oldest
// first). When the copy cannot be made the original file is played.
QString StripId3Tags(const QString& strMp3, QStringList& arrStripped);
