#pragma once
// The tags and the exact length of a media file as its container stores them: ID3 of MP3, Vorbis
// comments of Ogg and FLAC, RIFF INFO of WAV and AVI, the metadata atoms of MP4 and M4A.
#include <QString>

#include <cstdint>

namespace platform {

struct MediaFileTags {
    std::int64_t nDurationMs = -1;  // -1 when the container does not tell
    int nBitRateKbps = 0;
    QString strTitle, strArtist, strAlbum, strDate, strTrack, strGenre, strComment;
};

// False when the file cannot be opened as media.
bool ReadMediaFileTags(const QString& strPath, MediaFileTags& tags);

}  // namespace platform
