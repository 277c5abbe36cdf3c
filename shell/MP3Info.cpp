/*
 * Reads play time, stream details and tags from MP3 files and writes the 128-byte ID3v1 tag back.
 * Parse first fences off the tags at both ends of the file, then steps from frame header to frame
 * header, summing as it goes, and last fills the text members that WriteTag later puts into a new
 * tag. EstimateMp3Duration needs just one header and extrapolates from it. The ID3v2 functions
 * stand apart from the class: ReadId3v2Header gives version, size and flags, which WalkId3v2Frames
 * needs to hand out frames through a shared cursor, and DecodeId3Text turns text bytes into a
 * string.
 */
#include "shell/MP3Info.h"

#include <QFile>

#include <algorithm>

#include "platform/CodePage.h"
#include "shell/Log.h"
#include "shell/Paths.h"

namespace {

// kbit/s by the header's four bit-rate bits; -1 for the invalid index 15.
constexpr int kBitRates[5][16] = {
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, -1},  // MPEG-1 Layer I
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, -1},     // MPEG-1 Layer II
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, -1},      // MPEG-1 Layer III
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, -1},     // MPEG-2/2.5 Layer I
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, -1},          // MPEG-2/2.5 Layers II, III
};

// Hz, with the row chosen by the remapped nVersion of DecodeMp3FrameHeader, not by the raw version
// bits. Rate index 3 has no column, so it must be caught before the lookup.
constexpr int kSampleRates[4][3] = {
    {0, 0, 0},              // reserved version
    {11025, 12000, 8000},   // MPEG-2.5
    {22050, 24000, 16000},  // MPEG-2
    {44100, 48000, 32000},  // MPEG-1
};

// Start positions tried in one search. When none of them holds a sync, the search fails and the
// walk in Parse ends there.
constexpr int kTriesPerSync = 10000;

// The caller guarantees four readable bytes. The casts come before the shifts because a uchar
// promotes to signed int, where a top byte of 0x80 or more would not fit after the shift by 24.
DWORD BigEndian32(const uchar* p)
{
    return (DWORD(p[0]) << 24) | (DWORD(p[1]) << 16) | (DWORD(p[2]) << 8) | DWORD(p[3]);
}

// Fields have a fixed width: a short text ends at its first zero, while one that fills the field
// has no terminator, so the length has to bound it.
QString Field8Bit(const QByteArray& tag, int nFrom, int nLength)
{
    QByteArray f = tag.mid(nFrom, nLength);
    const qsizetype nZero = f.indexOf('\0');
    if (nZero >= 0)
        f.truncate(nZero);
    return platform::DecodeCodePage(f, CP_ACP);
}

// Text in the ANSI page, at most nMax bytes, cut between characters.
QByteArray Encode8Bit(const QString& s, int nMax)
{
    QByteArray out;
    for (qsizetype i = 0; i < s.size(); ++i) {
        // A surrogate pair is encoded as one unit, since neither half is a character by itself.
        const qsizetype n = (s[i].isHighSurrogate() && i + 1 < s.size()) ? 2 : 1;
        const QByteArray one = platform::EncodeCodePage(s.mid(i, n), CP_ACP);
        // Stops at the first character that does not fit instead of trying later, shorter ones.
        // With 29 of 30 bytes used, a two-byte character ends the text at 29.
        if (out.size() + one.size() > nMax)
            break;
        out += one;
        i += n - 1;
    }
    return out;
}

}  // namespace

// ---- frame headers ----

bool IsMp3FrameSync(DWORD dwWord)
{
    // True when the top eleven bits are all set: 0xFFE00000 is the smallest word that passes.
    // Audio data can match by chance, so callers also check the decoded frame length.
    return dwWord > 0xFFDFFFFFu;
}

// Example: 0xFFFB9064 has version bits 3 (MPEG-1), layer bits 1 (Layer III), rate index 9 (128
// kbit/s), sample rate bits 0 (44100 Hz) and no padding.
Mp3FrameHeader DecodeMp3FrameHeader(DWORD h)
{
    static constexpr int kVersions[4] = {1, 0, 2, 3};
    static constexpr int kLayers[4] = {0, 3, 2, 1};
    Mp3FrameHeader f;
    f.nVersion = kVersions[(h >> 19) & 3];
    f.nLayer = kLayers[(h >> 17) & 3];
    const int nRateIndex = (h >> 12) & 0x0F;
    // Layer 0 is the reserved value and has no bit-rate row; for MPEG-1 it would index row -1.
    if (f.nLayer != 0) {
        const int nTable = f.nVersion == 3 ? f.nLayer - 1 : (f.nLayer == 1 ? 3 : 4);
        f.nBitRateKbps = kBitRates[nTable][nRateIndex];
    }
    const int nRateBits = (h >> 10) & 3;
    f.nSampleRate = nRateBits == 3 ? 0 : kSampleRates[f.nVersion][nRateBits];
    f.nPadding = (h >> 9) & 1;
    return f;
}

// Length in bytes, header included, or 0 when a field makes it unknown. 128 kbit/s at 44100 Hz in
// MPEG-1 Layer III gives 128 * 144000 / 44100 = 417, or 418 with padding.
int Mp3FrameHeader::FrameLength() const
{
    if (nLayer == 0 || nBitRateKbps <= 0 || nSampleRate <= 0)
        return 0;
    if (nLayer == 1)
        return (nBitRateKbps * 12000 / nSampleRate + nPadding) * 4;
    // MPEG-2 and 2.5 Layer III frames carry 576 samples, half of MPEG-1's 1152.
    const int nFactor = (nLayer == 3 && nVersion != 3) ? 72000 : 144000;
    return nBitRateKbps * nFactor / nSampleRate + nPadding;
}

// Whole seconds as text, taking every frame to be like the first one found; empty when there is no
// usable header. With 417-byte frames, 4170000 bytes of audio are 10000 frames and give "261".
QString EstimateMp3Duration(const QByteArray& bytes, qint64 nAudioLength)
{
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData());
    // The last start that leaves four bytes to read. It must stay signed: for fewer than four
    // bytes it is negative and the loop does not run.
    const qsizetype nLast = std::min<qsizetype>(1019, bytes.size() - 4);
    for (qsizetype i = 0; i <= nLast; ++i) {
        const DWORD w = BigEndian32(p + i);
        if (!IsMp3FrameSync(w))
            continue;
        const Mp3FrameHeader f = DecodeMp3FrameHeader(w);
        const int nLength = f.FrameLength();
        // A length below 4 (free format, reserved fields) cannot be a frame.
        if (nLength < 4)
            return QString();
        // Frames times their play time: 1152 samples a frame (384 for Layer I, 576 for MPEG-2/2.5
        // Layer III), which is the 26 ms of a 44.1 kHz MPEG-1 frame.
        const qint64 nSamples = f.nLayer == 1 ? 384 : ((f.nLayer == 3 && f.nVersion != 3) ? 576 : 1152);
        // Multiplying by the samples before dividing by the rate keeps the fractions of a second
        // that each frame adds. The rate cannot be 0 here, as FrameLength would have returned 0.
        return QString::number(nAudioLength / nLength * nSamples / f.nSampleRate);
    }
    return QString();
}

// ---- CMP3Info ----

CMP3Info::CMP3Info(const QString& strPath)
{
    Reset();
    if (!strPath.isEmpty())
        Parse(strPath);
}

void CMP3Info::Reset()
{
    m_strArtist.clear();
    m_strTitle.clear();
    m_strAlbum.clear();
    m_strComment.clear();
    m_strYear.clear();
    m_dwFlags = 0;
    m_nTrack = 0;
    // 255 stands for no genre; GetId3GenreName returns an empty name for it.
    m_nGenre = 255;
    m_dwFrames = 0;
    m_dwDurationSeconds = 0;
    m_nVersion = m_nLayer = m_nProtection = 0;
    m_nBitRateKbps = m_nSampleRate = 0;
    m_nChannelMode = m_nEmphasis = m_nCopyright = m_nOriginal = 0;
}

// FALSE means the file could not be opened. A file without frames or tag still gives TRUE, so
// m_dwFlags has to be asked which of the values were found.
BOOL CMP3Info::Parse(const QString& strPath)
{
    Reset();
    QFile file(NativePath(strPath));
    if (!file.open(QIODevice::ReadOnly)) {
        PrintMessage("CMP3Info: cannot open %s: %s\n", qUtf8Printable(strPath), qUtf8Printable(file.errorString()));
        return FALSE;
    }
    const qint64 nSize = file.size();
    QByteArray copy;
    const uchar* p = nSize > 0 ? file.map(0, nSize) : nullptr;
    // Falls back to reading the file when it cannot be mapped. The buffer is declared outside this
    // block because p points into it until the end of the function.
    if (!p && nSize > 0) {
        copy = file.readAll();
        p = reinterpret_cast<const uchar*>(copy.constData());
    }
    // An empty file leaves p null; the size 0 then keeps every later step from touching it.
    const qint64 nFileSize = p ? nSize : 0;

    // Where the audio ends: before an ID3v1 tag.
    const bool bHasTag = nFileSize >= 128 && std::equal(p + nFileSize - 128, p + nFileSize - 125, "TAG");
    const qint64 nAudioEnd = bHasTag ? nFileSize - 128 : nFileSize;

    // ID3v2 tags in front (cover art can be far larger than a sync search reaches) are passed over.
    qint64 nPos = 0;
    while (nPos + 10 <= nAudioEnd && std::equal(p + nPos, p + nPos + 3, "ID3")) {
        WORD wVersion = 0;
        DWORD nBody = 0;
        BYTE nFlags = 0;
        if (!ReadId3v2Header(QByteArray::fromRawData(reinterpret_cast<const char*>(p + nPos), 10), wVersion, nBody,
                             &nFlags))
            break;
        // The stored size counts neither the ten-byte header nor the ten-byte footer that flag
        // 0x10 announces: a body of 2000 bytes with a footer moves on by 2020. A size past the end
        // of the audio makes the next search fail at once.
        nPos += 10 + qint64(nBody) + ((nFlags & 0x10) ? 10 : 0);
    }

    // Moves nAt to the next sync, beginning with nAt itself, so a frame directly behind the last
    // one is found on the first try. The count of tries starts anew with each call.
    const auto findHeader = [&](qint64& nAt, DWORD& dwHeader) {
        for (int nTry = 0; nTry < kTriesPerSync; ++nTry, ++nAt) {
            if (nAt + 4 > nAudioEnd)
                return false;
            const DWORD w = BigEndian32(p + nAt);
            if (IsMp3FrameSync(w)) {
                dwHeader = w;
                return true;
            }
        }
        return false;
    };

    qint64 nBitRateSum = 0;
    double dSeconds = 0.0;
    DWORD dwHeader = 0;
    bool bFirst = true;
    int nSampleRate = 0;
    // Every step moves on by at least one byte and the search stops at the end of the audio, so the
    // walk ends on any input.
    while (findHeader(nPos, dwHeader)) {
        const Mp3FrameHeader f = DecodeMp3FrameHeader(dwHeader);
        // The last valid sample rate is kept for later headers whose rate bits are reserved.
        // Without an earlier rate no length can be worked out, and the walk ends.
        if (f.nSampleRate > 0)
            nSampleRate = f.nSampleRate;
        else if (nSampleRate == 0)
            break;
        Mp3FrameHeader g = f;
        g.nSampleRate = nSampleRate;
        const int nLength = g.FrameLength();
        if (nLength < 4) {
            // Free format or a broken header: not a frame we can step over, look one byte further.
            ++nPos;
            continue;
        }
        // Version, layer and protection bit come from the first counted frame; the values set
        // below it end up as those of the last one.
        if (bFirst) {
            m_nVersion = f.nVersion;
            m_nLayer = f.nLayer;
            m_nProtection = (dwHeader >> 16) & 1;
            bFirst = false;
        }
        m_nSampleRate = nSampleRate;
        m_nChannelMode = (dwHeader >> 6) & 3;
        m_nCopyright = (dwHeader >> 3) & 1;
        m_nOriginal = (dwHeader >> 2) & 1;
        m_nEmphasis = dwHeader & 3;
        nBitRateSum += f.nBitRateKbps;
        ++m_dwFrames;
        // Bits in the frame over bits per second: 417 bytes at 128 kbit/s add about 0.026 s.
        // Summing frame by frame also suits variable bit rates. The bit rate is above 0 here,
        // because the length was at least 4.
        dSeconds += nLength * 8.0 / (f.nBitRateKbps * 1000.0);
        nPos += nLength;
    }
    if (m_dwFrames > 0) {
        m_dwFlags |= kFlagFrames;
        // The plain mean over the frames: one of 128 and one of 320 give 224.
        m_nBitRateKbps = static_cast<int>(nBitRateSum / m_dwFrames);
        m_dwDurationSeconds = static_cast<DWORD>(dSeconds);
    }

    if (bHasTag) {
        const QByteArray tag(reinterpret_cast<const char*>(p + nFileSize - 128), 128);
        m_strTitle = Field8Bit(tag, 3, 30);
        m_strArtist = Field8Bit(tag, 33, 30);
        m_strAlbum = Field8Bit(tag, 63, 30);
        m_strYear = Field8Bit(tag, 93, 4);
        // A zero at offset 125 marks the ID3v1.1 layout, where the next byte is the track number
        // and the comment has 28 bytes instead of 30.
        if (tag[125] == '\0') {
            m_strComment = Field8Bit(tag, 97, 28);
            m_nTrack = static_cast<uchar>(tag[126]);
        } else {
            m_strComment = Field8Bit(tag, 97, 30);
        }
        m_nGenre = static_cast<uchar>(tag[127]);
        m_dwFlags |= kFlagId3v1;
    }
    // Kept so that WriteTag can be called with an empty path.
    m_strPath = strPath;
    return TRUE;
}

// Replaces the whole tag with the current members, so fields to be kept must have been loaded by
// Parse first. Returns 1 on success and 0 on failure.
int CMP3Info::WriteTag(const QString& strPath)
{
    const QString path = strPath.isEmpty() ? m_strPath : strPath;
    if (path.isEmpty())
        return 0;
    QByteArray tag(128, '\0');
    tag.replace(0, 3, "TAG");
    // Overwrites just as many bytes as the text has, so the tag stays at 128 bytes and the rest of
    // the field stays zero.
    const auto put = [&](int nAt, const QString& s, int nMax) {
        const QByteArray b = Encode8Bit(s, nMax);
        tag.replace(nAt, b.size(), b);
    };
    put(3, m_strTitle, 30);
    put(33, m_strArtist, 30);
    put(63, m_strAlbum, 30);
    put(93, m_strYear, 4);
    // A track number costs the comment its last two bytes; the zero at 125 is what lets Parse
    // recognise it.
    if (m_nTrack != 0) {
        put(97, m_strComment, 28);
        tag[125] = '\0';
        tag[126] = static_cast<char>(std::clamp(m_nTrack, 0, 255));
    } else {
        put(97, m_strComment, 30);
    }
    tag[127] = static_cast<char>(m_nGenre >= 0 && m_nGenre <= 255 ? m_nGenre : 255);

    QFile file(NativePath(path));
    // ReadWrite keeps the audio in place; WriteOnly alone would truncate the file.
    if (!file.open(QIODevice::ReadWrite)) {
        PrintMessage("CMP3Info: cannot write the tag of %s: %s\n", qUtf8Printable(path),
                     qUtf8Printable(file.errorString()));
        return 0;
    }
    qint64 nAt = file.size();
    if (nAt >= 128) {
        file.seek(nAt - 128);
        // An existing tag is overwritten where it stands; otherwise the new one is appended. The
        // read has moved the file position, hence the seek below.
        if (file.read(3) == "TAG")
            nAt -= 128;
    }
    // The flush pushes out QFile's buffer, so that a write error shows up here and not unnoticed
    // at closing.
    if (!file.seek(nAt) || file.write(tag) != tag.size() || !file.flush()) {
        PrintMessage("CMP3Info: writing the tag of %s failed: %s\n", qUtf8Printable(path),
                     qUtf8Printable(file.errorString()));
        return 0;
    }
    return 1;
}

// ---- ID3v2 ----

void Id3TagCursor::Set(const QByteArray& body, WORD wTagVersion)
{
    // The cursor borrows the bytes: body must outlive it and stay unchanged.
    pData = reinterpret_cast<const BYTE*>(body.constData());
    nSize = static_cast<DWORD>(body.size());
    nPos = 0;
    wVersion = wTagVersion;
}

// With fewer than two bytes left it returns 0 and does not move, which looks the same as a stored
// 0.
WORD ReadBigEndian16(Id3TagCursor& c)
{
    if (c.Left() < 2)
        return 0;
    const BYTE* p = c.pData + c.nPos;
    c.nPos += 2;
    return static_cast<WORD>((p[0] << 8) | p[1]);
}

DWORD ReadBigEndian32(Id3TagCursor& c)
{
    if (c.Left() < 4)
        return 0;
    const DWORD v = BigEndian32(c.pData + c.nPos);
    c.nPos += 4;
    return v;
}

// Seven bits count in each byte, the top bit is dropped: 00 00 02 01 is 2 * 128 + 1 = 257.
DWORD ReadId3SyncsafeInt(Id3TagCursor& c)
{
    if (c.Left() < 4)
        return 0;
    const BYTE* p = c.pData + c.nPos;
    c.nPos += 4;
    return (DWORD(p[0] & 0x7F) << 21) | (DWORD(p[1] & 0x7F) << 14) | (DWORD(p[2] & 0x7F) << 7) | DWORD(p[3] & 0x7F);
}

// On success returns the header's length and leaves the cursor on the frame data, which the caller
// must step over. 0 means stop: too few bytes, padding or a size beyond the tag.
int ReadId3FrameHeader(Id3TagCursor& c, QByteArray& id, DWORD& nSize)
{
    id.clear();
    nSize = 0;
    const bool bV23 = c.wVersion >= 0x300;
    const DWORD nHeader = bV23 ? 10 : 6;
    // A zero where an id should begin is the padding behind the last frame.
    if (c.Left() < nHeader || c.pData[c.nPos] == 0)
        return 0;
    const BYTE* p = c.pData + c.nPos;
    DWORD n = 0;
    if (bV23) {
        id = QByteArray(reinterpret_cast<const char*>(p), 4);
        // ID3v2.4 frame sizes are syncsafe; ID3v2.3 sizes are plain.
        if ((c.wVersion >> 8) >= 4)
            n = (DWORD(p[4] & 0x7F) << 21) | (DWORD(p[5] & 0x7F) << 14) | (DWORD(p[6] & 0x7F) << 7) |
                DWORD(p[7] & 0x7F);
        else
            n = BigEndian32(p + 4);
    } else {
        id = QByteArray(reinterpret_cast<const char*>(p), 3);
        n = (DWORD(p[3]) << 16) | (DWORD(p[4]) << 8) | DWORD(p[5]);
        // Three-letter ids are turned into their four-letter successors, so that callers can test
        // for one name. Ids not listed stay as they are.
        static const char* const kMap[][2] = {{"TT2", "TIT2"}, {"TP1", "TPE1"}, {"TAL", "TALB"}, {"TYE", "TYER"},
                                              {"TRK", "TRCK"}, {"TCO", "TCON"}, {"COM", "COMM"}};
        for (const auto& m : kMap)
            if (id == m[0]) {
                id = m[1];
                break;
            }
    }
    // Subtracting from what is left cannot wrap, as the header was checked to fit; adding the
    // header to a huge n could.
    if (n > c.Left() - nHeader) {
        PrintMessage("ID3: frame %s claims %u bytes, the tag has %u left\n", id.toHex().constData(), n,
                     c.Left() - nHeader);
        id.clear();
        return 0;
    }
    c.nPos += nHeader;
    nSize = n;
    return static_cast<int>(nHeader);
}

bool ReadId3v2Header(const QByteArray& head, WORD& wVersion, DWORD& nBodySize, BYTE* pFlags)
{
    if (head.size() < 10 || !head.startsWith("ID3"))
        return false;
    const auto* p = reinterpret_cast<const uchar*>(head.constData());
    // Major version in the high byte, revision in the low one: ID3v2.3.0 becomes 0x300, the form
    // the comparisons in the frame reader expect.
    wVersion = static_cast<WORD>((p[3] << 8) | p[4]);
    nBodySize = (DWORD(p[6] & 0x7F) << 21) | (DWORD(p[7] & 0x7F) << 14) | (DWORD(p[8] & 0x7F) << 7) |
                DWORD(p[9] & 0x7F);
    if (pFlags)
        *pFlags = p[5];
    return true;
}

// Calls fnFrame for the frames in order until it returns false or the frame reader stops. The body
// starts behind the ten-byte tag header.
void WalkId3v2Frames(const QByteArray& body, WORD wVersion, BYTE nTagFlags,
                     const std::function<bool(const QByteArray&, const QByteArray&)>& fnFrame)
{
    if ((wVersion >> 8) == 0)
        return;
    Id3TagCursor c;
    c.Set(body, wVersion);
    if (nTagFlags & 0x40) {
        // An extended header comes first: its size excludes itself in ID3v2.3, includes it in 2.4.
        if ((wVersion >> 8) >= 4) {
            const DWORD n = ReadId3SyncsafeInt(c);
            // The size counts from the start of the body, so it is the new position itself. A
            // value below 4 could not even cover its own field; the cursor then goes to the end
            // and no frame is reported.
            c.nPos = n >= 4 ? std::min<DWORD>(n, c.nSize) : c.nSize;
        } else {
            const DWORD n = ReadBigEndian32(c);
            // Here the size is added to the position behind the size field: 6 leads to offset 10.
            c.nPos = n <= c.Left() ? c.nPos + n : c.nSize;
        }
    }
    QByteArray id;
    DWORD nSize = 0;
    while (c.nPos + 10 <= c.nSize || (wVersion < 0x300 && c.nPos + 6 <= c.nSize)) {
        if (ReadId3FrameHeader(c, id, nSize) == 0)
            return;
        // A deep copy, so the callback may keep the data after the tag body is gone. The frame
        // reader has already checked nSize against the bytes left.
        const QByteArray data(reinterpret_cast<const char*>(c.pData + c.nPos), nSize);
        c.nPos += nSize;
        if (!fnFrame(id, data))
            return;
    }
}

// The text ends at the first zero character in each encoding, so of several zero-separated values
// just the first is returned. An unknown encoding gives an empty string.
QString DecodeId3Text(BYTE nEncoding, const QByteArray& text)
{
    switch (nEncoding) {
    case 0: {
        const qsizetype nZero = text.indexOf('\0');
        return platform::DecodeCodePage(nZero >= 0 ? text.left(nZero) : text, CP_ACP);
    }
    case 1:
    case 2: {
        // The default order when there is no byte order mark: little-endian for encoding 1,
        // big-endian for 2. A mark overrides it and is skipped: FF FE 41 00 gives "A".
        bool bBigEndian = nEncoding == 2;
        qsizetype i = 0;
        if (text.size() >= 2) {
            const auto a = static_cast<uchar>(text[0]), b = static_cast<uchar>(text[1]);
            if (a == 0xFF && b == 0xFE) {
                bBigEndian = false;
                i = 2;
            } else if (a == 0xFE && b == 0xFF) {
                bBigEndian = true;
                i = 2;
            }
        }
        QString out;
        // An odd byte at the end is ignored.
        for (; i + 1 < text.size(); i += 2) {
            const auto lo = static_cast<uchar>(text[bBigEndian ? i + 1 : i]);
            const auto hi = static_cast<uchar>(text[bBigEndian ? i : i + 1]);
            const char16_t u = static_cast<char16_t>((hi << 8) | lo);
            if (u == 0)
                break;
            out += QChar(u);
        }
        return out;
    }
    case 3: {
        const qsizetype nZero = text.indexOf('\0');
        return QString::fromUtf8(nZero >= 0 ? text.left(nZero) : text);
    }
    default: return QString();
    }
}

QString GetId3GenreName(int nGenre)
{
    // The position in the table is the genre number stored in the tag, so entries must not be
    // sorted or removed.
    static const char* const kNames[148] = {
        "Blues",
        "Classic Rock",
        "Country",
        "Dance",
        "Disco",
        "Funk",
        "Grunge",
        "Hip-Hop",
        "Jazz",
        "Metal",
        "New Age",
        "Oldies",
        "Other",
        "Pop",
        "R&B",
        "Rap",
        "Reggae",
        "Rock",
        "Techno",
        "Industrial",
        "Alternative",
        "Ska",
        "Death Metal",
        "Pranks",
        "Soundtrack",
        "Euro-Techno",
        "Ambient",
        "Trip-Hop",
        "Vocal",
        "Jazz+Funk",
        "Fusion",
        "Trance",
        "Classical",
        "Instrumental",
        "Acid",
        "House",
        "Game",
        "Sound Clip",
        "Gospel",
        "Noise",
        "AlternRock",
        "Bass",
        "Soul",
        "Punk",
        "Space",
        "Meditative",
        "Instrumental Pop",
        "Instrumental Rock",
        "Ethnic",
        "Gothic",
        "Darkwave",
        "Techno-Industrial",
        "Electronic",
        "Pop-Folk",
        "Eurodance",
        "Dream",
        "Southern Rock",
        "Comedy",
        "Cult",
        "Gangsta",
        "Top 40",
        "Christian Rap",
        "Pop/Funk",
        "Jungle",
        "Native American",
        "Cabaret",
        "New Wave",
        "Psychadelic",
        "Rave",
        "Showtunes",
        "Trailer",
        "Lo-Fi",
        "Tribal",
        "Acid Punk",
        "Acid Jazz",
        "Polka",
        "Retro",
        "Musical",
        "Rock & Roll",
        "Hard Rock",
        "Folk",
        "Folk-Rock",
        "National Folk",
        "Swing",
        "Fast Fusion",
        "Bebob",
        "Latin",
        "Revival",
        "Celtic",
        "Bluegrass",
        "Avantgarde",
        "Gothic Rock",
        "Progressive Rock",
        "Psychedelic Rock",
        "Symphonic Rock",
        "Slow Rock",
        "Big Band",
        "Chorus",
        "Easy Listening",
        "Acoustic",
        "Humour",
        "Speech",
        "Chanson",
        "Opera",
        "Chamber Music",
        "Sonata",
        "Symphony",
        "Booty Bass",
        "Primus",
        "Porn Groove",
        "Satire",
        "Slow Jam",
        "Club",
        "Tango",
        "Samba",
        "Folklore",
        "Ballad",
        "Power Ballad",
        "Rhythmic Soul",
        "Freestyle",
        "Duet",
        "Punk Rock",
        "Drum Solo",
        "A capella",
        "Euro-House",
        "Dance Hall",
        "Goa",
        "Drum & Bass",
        "Club-House",
        "Hardcore",
        "Terror",
        "Indie",
        "BritPop",
        "Afro-Punk",
        "Polsk Punk",
        "Beat",
        "Christian Gangsta Rap",
        "Heavy Metal",
        "Black Metal",
        "Crossover",
        "Contemporary Christian",
        "Christian Rock",
        "Merengue",
        "Salsa",
        "Thrash Metal",
        "Anime",
        "JPop",
        "Synthpop",
    };
    if (nGenre < 0 || nGenre > 147)
        return QString();
    return platform::DecodeCodePage(QByteArray(kNames[nGenre]), CP_ACP);
}
