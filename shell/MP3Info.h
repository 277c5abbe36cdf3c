#pragma once
// The MP3 reader: MPEG audio frame walk (version, layer, sample rate, average bit rate, duration),
// the ID3v1 tag read and written back, the ID3v2 frame-header readers, the ID3 genre names and a quick
// duration estimate from one frame header.
//
// 8-bit tag text is in the "ANSI" code page (a setting, default 1252), as Windows taggers write it.
#include <QByteArray>
#include <QString>

#include <functional>

#include "platform/WinTypes.h"

class CMP3Info {
public:
    CMP3Info() { Reset(); }
    explicit CMP3Info(const QString& strPath);
    virtual ~CMP3Info() = default;

    void Reset();
    // Walks the frames and reads the ID3v1 tag. TRUE when the file opened.
    BOOL Parse(const QString& strPath);
    // Writes the ID3v1 tag (over the old one, or appended). 1 when written, else 0. An empty path
    // means the parsed file.
    int WriteTag(const QString& strPath = QString());

    enum Flags : DWORD { kFlagId3v1 = 0x01, kFlagFrames = 0x02 };

    QString m_strPath;
    QString m_strArtist;
    QString m_strTitle;
    QString m_strAlbum;
    QString m_strComment;
    QString m_strYear;
    int m_nTrack = 0;    // 0: none
    int m_nGenre = 255;  // 255: none
    DWORD m_dwFrames = 0;
    DWORD m_dwDurationSeconds = 0;
    int m_nVersion = 0;  // 3 MPEG-1, 2 MPEG-2, 1 MPEG-2.5, 0 reserved
    int m_nLayer = 0;    // 1..3, 0 reserved
    int m_nProtection = 0;
    int m_nBitRateKbps = 0;  // average
    int m_nSampleRate = 0;
    int m_nChannelMode = 0;
    int m_nEmphasis = 0;
    int m_nCopyright = 0;
    int m_nOriginal = 0;
    DWORD m_dwFlags = 0;
};

// One MPEG audio frame header (a big-endian word with the eleven sync bits set) taken apart.
struct Mp3FrameHeader {
    int nVersion = 0;
    int nLayer = 0;
    int nBitRateKbps = 0;  // 0 free format, -1 the invalid index 15
    int nSampleRate = 0;   // 0 reserved
    int nPadding = 0;
    // The frame's length in bytes, or 0 when it cannot be known (free format, reserved values).
    int FrameLength() const;
};
bool IsMp3FrameSync(DWORD dwWord);
Mp3FrameHeader DecodeMp3FrameHeader(DWORD dwWord);

// The duration in seconds ("%d") estimated from the first frame header in the first 1020 bytes of
// bytes and the audio length (as if every frame were like that one), or empty.
QString EstimateMp3Duration(const QByteArray& bytes, qint64 nAudioLength);

// The ID3v1 genre name of 0..147 ("Blues" ...), else empty.
QString GetId3GenreName(int nGenre);

// ---- ID3v2 ----

// A read position in an ID3v2 tag body. Reads past the end give 0 and leave the position.
struct Id3TagCursor {
    const BYTE* pData = nullptr;
    DWORD nSize = 0;
    DWORD nPos = 0;
    WORD wVersion = 0;                                   // major x 256 + revision
    void Set(const QByteArray& body, WORD wTagVersion);  // body must outlive the cursor
    DWORD Left() const { return nPos < nSize ? nSize - nPos : 0; }
};

WORD ReadBigEndian16(Id3TagCursor& cursor);
DWORD ReadBigEndian32(Id3TagCursor& cursor);
DWORD ReadId3SyncsafeInt(Id3TagCursor& cursor);

// Reads the next frame header: 10 (ID3v2.3 and later), 6 (ID3v2.2; the ids of the text frames the
// program uses are given in their four-letter form), or 0 at padding, at the end of the body, or when
// the frame claims more bytes than the body has left.
int ReadId3FrameHeader(Id3TagCursor& cursor, QByteArray& id, DWORD& nSize);

// The header of a tag at the start of bytes: version word and body size (syncsafe). False when there is
// no "ID3" there.
bool ReadId3v2Header(const QByteArray& head, WORD& wVersion, DWORD& nBodySize, BYTE* pFlags = nullptr);

// Walks the frames of a tag body, handing each frame's id and data on; stops at padding or at a frame
// that does not fit. fnFrame returns false to stop early.
void WalkId3v2Frames(const QByteArray& body, WORD wVersion, BYTE nTagFlags,
                     const std::function<bool(const QByteArray& id, const QByteArray& data)>& fnFrame);

// ID3v2 text in the encoding given by the byte before it: 0 the ANSI page, 1 UTF-16 with a mark,
// 2 UTF-16 big-endian, 3 UTF-8; the text ends at its terminator.
QString DecodeId3Text(BYTE nEncoding, const QByteArray& text);
