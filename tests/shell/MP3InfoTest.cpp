/*
 * Tests MP3 parsing mostly on bytes made in the test: small helpers build frame headers, ID3v1
 * blocks and ID3v2 tags, which CMP3Info reads from a file in a temporary folder and the ID3v2
 * functions read straight from memory. Expected counts and durations follow from the frame length
 * and bit rate put in. Malformed input is given as well, where a walk has to end and count nothing
 * it should not. Two tests have ffmpeg make the files, so that the readers also meet frames and
 * tags these helpers did not write; without ffmpeg they are skipped.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include "common/TestUtil.h"
#include "shell/MP3Info.h"
#include "shell/MediaFileFixtures.h"

namespace {

// Big-endian, the order of a frame header in the file: 0xFFFB9064 gives FF FB 90 64.
QByteArray Word(DWORD w)
{
    QByteArray b(4, '\0');
    b[0] = char(w >> 24);
    b[1] = char(w >> 16);
    b[2] = char(w >> 8);
    b[3] = char(w);
    return b;
}

// nCount frames with header dwHeader and a zero payload of the frame's length.
QByteArray Frames(DWORD dwHeader, int nCount, int nLength)
{
    QByteArray out;
    // nLength includes the four header bytes, so it must be at least 4; with 4 the headers follow
    // each other without payload.
    for (int i = 0; i < nCount; ++i)
        out += Word(dwHeader) + QByteArray(nLength - 4, '\0');
    return out;
}

QByteArray Id3v1(const QByteArray& title, int nTrack, int nGenre, const QByteArray& comment)
{
    QByteArray t(128, '\0');
    // Each replace puts in as many bytes as it takes out, or the later fields would shift in the
    // 128-byte block. The comment may have at most 30 bytes.
    t.replace(0, 3, "TAG");
    t.replace(3, std::min<int>(30, title.size()), title.left(30));
    t.replace(33, 6, "Artist");
    t.replace(63, 5, "Album");
    t.replace(93, 4, "1999");
    t.replace(97, comment.size(), comment);
    if (nTrack >= 0) {
        // ID3v1.1 takes the last two of the 30 comment bytes: a zero at 125 says that 126 is the
        // track. A negative nTrack leaves the whole comment, as in ID3v1.0.
        t[125] = 0;
        t[126] = char(nTrack);
    }
    t[127] = char(nGenre);
    return t;
}

// Seven bits per byte with the top bit clear: 300 = 2 x 128 + 44 gives 00 00 02 2C. Values need to
// be below 2^28.
QByteArray Syncsafe(DWORD n)
{
    QByteArray b(4, '\0');
    b[0] = char((n >> 21) & 0x7F);
    b[1] = char((n >> 14) & 0x7F);
    b[2] = char((n >> 7) & 0x7F);
    b[3] = char(n & 0x7F);
    return b;
}

QByteArray Frame23(const char* id, const QByteArray& data)
{
    // The size is a plain big-endian number and counts the data only, not the ten header bytes;
    // the two zeros are the flags. Below 128 it equals a syncsafe size, so the ID3v2.4 test can
    // use this for a short frame.
    return QByteArray(id, 4) + Word(DWORD(data.size())) + QByteArray(2, '\0') + data;
}

QByteArray Tag(int nMajor, const QByteArray& body)
{
    return QByteArray("ID3") + char(nMajor) + '\0' + '\0' + Syncsafe(DWORD(body.size())) + body;
}

class MP3InfoTest : public ::testing::Test {
protected:
    void SetUp() override { m_strDir = kttest::MakeTempFolder(QStringLiteral("mp3info")); }
    QString Path(const char* name) const { return m_strDir + QLatin1Char('/') + QLatin1String(name); }
    QString m_strDir;
};

constexpr DWORD kMpeg1L3_128k = 0xFFFB9064;  // MPEG-1 Layer III, 128 kbit/s, 44.1 kHz, no padding
// 144 x 128000 / 44100 = 417.96, cut to 417 as there is no padding byte.
constexpr int kMpeg1L3_128kLength = 417;

TEST_F(MP3InfoTest, WalksFramesBuiltInCode)
{
    const QString p = Path("frames.mp3");
    ASSERT_TRUE(kttest::WriteAll(p, Frames(kMpeg1L3_128k, 50, kMpeg1L3_128kLength)));
    CMP3Info info(p);
    EXPECT_EQ(info.m_dwFlags, DWORD(CMP3Info::kFlagFrames));
    EXPECT_EQ(info.m_dwFrames, 50u);
    // The version is counted upwards: 3 is MPEG-1, 2 is MPEG-2 and 1 is MPEG-2.5.
    EXPECT_EQ(info.m_nVersion, 3);
    EXPECT_EQ(info.m_nLayer, 3);
    EXPECT_EQ(info.m_nProtection, 1);
    EXPECT_EQ(info.m_nBitRateKbps, 128);
    EXPECT_EQ(info.m_nSampleRate, 44100);
    // From the last header byte, 0x64: mode bits 01 are joint stereo, and the bit with value 4
    // marks an original.
    EXPECT_EQ(info.m_nChannelMode, 1);
    EXPECT_EQ(info.m_nOriginal, 1);
    EXPECT_EQ(info.m_dwDurationSeconds, 1u);  // 50 x 417 x 8 / 128000 = 1.3 s
    EXPECT_EQ(info.m_strPath, p);

    // A large ID3v2 tag in front (cover art) is passed over, and junk between frames is skipped.
    QByteArray withTag = Tag(3, QByteArray(20000, '\0')) + QByteArray("junk") +
                         Frames(kMpeg1L3_128k, 10, kMpeg1L3_128kLength) + QByteArray(7, '\x11') +
                         Frames(kMpeg1L3_128k, 10, kMpeg1L3_128kLength);
    ASSERT_TRUE(kttest::WriteAll(p, withTag));
    // The same object is used again, so Parse has to start its counts anew: 10 + 10 frames, not
    // 70.
    ASSERT_TRUE(info.Parse(p));
    EXPECT_EQ(info.m_dwFrames, 20u);
}

TEST_F(MP3InfoTest, BadHeadersEndTheWalk)
{
    // Free format (bit-rate index 0), index 15, reserved layer, all 0xFF bytes, a reserved sample rate
    // before any good one, and random bytes: each walk ends and counts no phantom frames.
    QByteArray random;
    quint32 x = 12345;
    for (int i = 0; i < 200000; ++i) {
        // A constant seed gives the same bytes in each run; the unsigned product wraps at 2^32.
        // The top byte is taken because the low bits of such a generator repeat quickly.
        x = x * 1103515245u + 12345u;
        random.append(char(x >> 24));
    }
    // Each bad header differs from the good one in one field: 00 or F0 as third byte is bit-rate
    // index 0 or 15, F9 as second has layer bits 00, and 9C as third has sample-rate bits 11. None
    // of them yields a frame length, so a walk that stepped by one could stand still.
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"free format", Frames(0xFFFB0064, 200, 4)},
        {"bit-rate index 15", Frames(0xFFFBF064, 200, 4)},
        {"reserved layer", Frames(0xFFF99064, 200, 4)},
        {"all ones", QByteArray(300000, '\xFF')},
        {"reserved sample rate first", Frames(0xFFFB9C64, 10, 417)},
        {"empty", QByteArray()},
        {"three bytes", QByteArray("\xFF\xFB\x90", 3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString p = Path("bad.mp3");
        ASSERT_TRUE(kttest::WriteAll(p, c.bytes));
        CMP3Info info;
        // Parse returns true even for an empty file: true says that the file could be read, not
        // that it holds audio. The missing file below gives false.
        ASSERT_TRUE(info.Parse(p));
        EXPECT_EQ(info.m_dwFrames, 0u);
        EXPECT_EQ(info.m_dwFlags & CMP3Info::kFlagFrames, 0u);
        EXPECT_EQ(info.m_dwDurationSeconds, 0u);
    }
    const QString p = Path("random.mp3");
    ASSERT_TRUE(kttest::WriteAll(p, random));
    CMP3Info info;
    EXPECT_TRUE(info.Parse(p));  // ends; whatever chance headers it finds, it does not hang
    EXPECT_FALSE(info.Parse(Path("missing.mp3")));
}

TEST_F(MP3InfoTest, FilesMadeWithFfmpeg)
{
    if (!mediafixture::HaveFfmpeg())
        GTEST_SKIP() << "ffmpeg is not installed";
    struct Case {
        const char* name;
        int nRate;
        QStringList codec;
        int nVersion, nLayer, nBitRate;
        DWORD nMinFrames, nMaxFrames;
    };
    // The frame limits come from two seconds of samples: 44100 x 2 / 1152 = 76.6, 22050 x 2 / 576
    // = 76.6, 11025 x 2 / 576 = 38.3 and 48000 x 2 / 1152 = 83.3. The upper ones leave room for
    // frames the encoder adds.
    const QList<Case> cases = {
        {"MPEG-1 Layer III", 44100, {"-ac", "1", "-c:a", "libmp3lame", "-b:a", "128k"}, 3, 3, 128, 76, 82},
        {"MPEG-2 Layer III", 22050, {"-ac", "1", "-c:a", "libmp3lame", "-b:a", "64k"}, 2, 3, 64, 76, 82},
        {"MPEG-2.5 Layer III", 11025, {"-ac", "1", "-c:a", "libmp3lame", "-b:a", "32k"}, 1, 3, 32, 38, 44},
        {"MPEG-1 Layer II", 48000, {"-ac", "1", "-c:a", "mp2", "-b:a", "192k", "-f", "mp2"}, 3, 2, 192, 83, 87},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString p = Path("tone.mp3");
        const QStringList format = c.codec.contains("mp2") ? QStringList{} : QStringList{"-f", "mp3"};
        ASSERT_TRUE(mediafixture::MakeTone(p, 2.0, c.nRate, c.codec + format, {"title=Tone"}));
        CMP3Info info(p);
        EXPECT_EQ(info.m_nVersion, c.nVersion);
        EXPECT_EQ(info.m_nLayer, c.nLayer);
        EXPECT_EQ(info.m_nSampleRate, c.nRate);
        EXPECT_EQ(info.m_nBitRateKbps, c.nBitRate);
        EXPECT_GE(info.m_dwFrames, c.nMinFrames);
        EXPECT_LE(info.m_dwFrames, c.nMaxFrames);
        EXPECT_EQ(info.m_dwDurationSeconds, 2u);
        EXPECT_EQ(info.m_dwFlags, DWORD(CMP3Info::kFlagFrames));

        // The estimate from one header agrees.
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray head = f.read(10);
        WORD wVersion = 0;
        DWORD nBody = 0;
        // The body size leaves out the ten-byte header; without a tag the audio starts at 0. The
        // tag is taken off the file size below, or its bytes would count as playing time.
        const qint64 nTag = ReadId3v2Header(head, wVersion, nBody) ? 10 + nBody : 0;
        f.seek(nTag);
        const QByteArray first = f.read(1024);
        EXPECT_EQ(EstimateMp3Duration(first, f.size() - nTag), QStringLiteral("2"));
    }
}

TEST_F(MP3InfoTest, Id3v1ReadAndWritten)
{
    const QByteArray audio = Frames(kMpeg1L3_128k, 5, kMpeg1L3_128kLength);
    const QString p = Path("tagged.mp3");
    // ID3v1.1: track 7, genre 17, 28-byte comment.
    ASSERT_TRUE(kttest::WriteAll(p, audio + Id3v1("Caf\xE9 Song", 7, 17, QByteArray(28, 'c'))));
    CMP3Info info(p);
    EXPECT_EQ(info.m_dwFlags, DWORD(CMP3Info::kFlagFrames | CMP3Info::kFlagId3v1));
    EXPECT_EQ(info.m_dwFrames, 5u);  // the tag is not taken for audio
    EXPECT_EQ(info.m_strTitle, QStringLiteral(u"Caf\u00e9 Song"));
    EXPECT_EQ(info.m_strArtist, QStringLiteral("Artist"));
    EXPECT_EQ(info.m_strAlbum, QStringLiteral("Album"));
    EXPECT_EQ(info.m_strYear, QStringLiteral("1999"));
    EXPECT_EQ(info.m_nTrack, 7);
    EXPECT_EQ(info.m_nGenre, 17);
    EXPECT_EQ(info.m_strComment, QString(28, QLatin1Char('c')));
    // ID3v1.0: a 30-byte comment and no track.
    ASSERT_TRUE(kttest::WriteAll(p, audio + Id3v1(QByteArray(30, 't'), -1, 80, QByteArray(30, 'd'))));
    ASSERT_TRUE(info.Parse(p));
    EXPECT_EQ(info.m_strTitle, QString(30, QLatin1Char('t')));
    // Byte 125 is a 'd' here, not zero, so 126 belongs to the comment; the track 7 of the earlier
    // parse must not stay.
    EXPECT_EQ(info.m_nTrack, 0);
    EXPECT_EQ(info.m_nGenre, 80);
    EXPECT_EQ(info.m_strComment, QString(30, QLatin1Char('d')));

    // Writing: a file without a tag grows by 128 bytes; with one it keeps its length.
    const QString w = Path("write.mp3");
    ASSERT_TRUE(kttest::WriteAll(w, audio));
    CMP3Info out;
    out.m_strTitle = QStringLiteral(u"\u00c0 title longer than thirty bytes in all");
    out.m_strArtist = QStringLiteral("Singer");
    out.m_strComment = QString(40, QLatin1Char('x'));
    // Does not fit the one byte; it is written as 255, not as 300 mod 256 = 44.
    out.m_nTrack = 300;
    out.m_nGenre = 13;
    EXPECT_EQ(out.WriteTag(w), 1);
    EXPECT_EQ(QFileInfo(w).size(), audio.size() + 128);
    CMP3Info back(w);
    EXPECT_EQ(back.m_strTitle, out.m_strTitle.left(30));
    EXPECT_EQ(back.m_strArtist, QStringLiteral("Singer"));
    // The track takes two bytes of the field, so 28 of the 40 characters remain.
    EXPECT_EQ(back.m_strComment, QString(28, QLatin1Char('x')));
    EXPECT_EQ(back.m_nTrack, 255);
    EXPECT_EQ(back.m_nGenre, 13);
    EXPECT_EQ(back.m_dwFrames, 5u);
    back.m_strTitle = QStringLiteral("New");
    back.m_nTrack = 0;
    // Without an argument the tag goes to the file that was parsed, here w, and replaces the old
    // one.
    EXPECT_EQ(back.WriteTag(), 1);
    EXPECT_EQ(QFileInfo(w).size(), audio.size() + 128);
    CMP3Info again(w);
    EXPECT_EQ(again.m_strTitle, QStringLiteral("New"));
    EXPECT_EQ(again.m_nTrack, 0);
    EXPECT_EQ(again.m_strComment, QString(28, QLatin1Char('x')));
    EXPECT_EQ(kttest::ReadAll(w).left(audio.size()), audio);

    EXPECT_EQ(out.WriteTag(Path("no/such/folder/x.mp3")), 0);
    CMP3Info empty;
    EXPECT_EQ(empty.WriteTag(), 0);
}

TEST_F(MP3InfoTest, DurationEstimate)
{
    QByteArray head = QByteArray(5, '\0') + Frames(kMpeg1L3_128k, 3, kMpeg1L3_128kLength);
    head.truncate(1024);
    // The search passes the five zero bytes. The second argument is the length of the whole audio,
    // not of head: 417000 x 8 / 128000 = 26.06, cut to 26.
    EXPECT_EQ(EstimateMp3Duration(head, kMpeg1L3_128kLength * 1000), QStringLiteral("26"));
    // With no usable header the answer is an empty string. Free format has no bit rate to divide
    // by; then follow zeros, a reserved sample rate, a reserved layer and no bytes at all.
    EXPECT_EQ(EstimateMp3Duration(QByteArray(5, '\0') + Word(0xFFFB0064) + QByteArray(1000, '\0'), 100000), QString());
    EXPECT_EQ(EstimateMp3Duration(QByteArray(1024, '\0'), 100000), QString());
    EXPECT_EQ(EstimateMp3Duration(Word(0xFFFB9C64) + QByteArray(1020, '\0'), 100000), QString());
    EXPECT_EQ(EstimateMp3Duration(Word(0xFFF99064), 100000), QString());
    EXPECT_EQ(EstimateMp3Duration(QByteArray(), 100000), QString());
    // A header past byte 1019 is not looked at.
    EXPECT_EQ(EstimateMp3Duration(QByteArray(1020, '\0') + Word(kMpeg1L3_128k), 100000), QString());
}

TEST_F(MP3InfoTest, Id3v2FrameHeaders)
{
    // ID3v2.3 body: TBPM before TALB, a COMM frame, then padding.
    const QByteArray body23 = Frame23("TBPM", QByteArray("\x00"
                                                         "120",
                                                         4)) +
                              Frame23("TALB", QByteArray("\x00"
                                                         "Hits",
                                                         5)) +
                              Frame23("COMM", QByteArray("\x00"
                                                         "eng"
                                                         "\x00"
                                                         "note",
                                                         9)) +
                              QByteArray(20, '\0');
    QStringList ids;
    QByteArray album;
    // Returning true lets the walk go on; the padding of zeros ends it. The version has the major
    // number in its high byte.
    WalkId3v2Frames(body23, 0x0300, 0, [&](const QByteArray& id, const QByteArray& data) {
        ids << QString::fromLatin1(id);
        if (id == "TALB")
            album = data;
        return true;
    });
    EXPECT_EQ(ids, (QStringList{"TBPM", "TALB", "COMM"}));
    EXPECT_EQ(DecodeId3Text(album[0], album.mid(1)), QStringLiteral("Hits"));

    // A frame that claims more than the tag holds stops the walk there.
    const QByteArray oversize = Frame23("TIT2", QByteArray("\x00"
                                                           "ok",
                                                           3)) +
                                QByteArray("TPE1") + Word(5000) + QByteArray(2, '\0') + "short";
    ids.clear();
    WalkId3v2Frames(oversize, 0x0300, 0, [&](const QByteArray& id, const QByteArray&) {
        ids << QString::fromLatin1(id);
        return true;
    });
    EXPECT_EQ(ids, QStringList{"TIT2"});
    Id3TagCursor c;
    QByteArray id;
    DWORD nSize = 99;
    c.Set(oversize, 0x0300);
    EXPECT_EQ(ReadId3FrameHeader(c, id, nSize), 10);
    // Reading a header moves the cursor past the header only; the caller steps over the data.
    c.nPos += nSize;
    const DWORD nBefore = c.nPos;
    EXPECT_EQ(ReadId3FrameHeader(c, id, nSize), 0);
    // A refused header leaves the cursor where it was.
    EXPECT_EQ(c.nPos, nBefore);

    // ID3v2.2: "TT2" is given as "TIT2" with a 6-byte header.
    const QByteArray body22 = QByteArray("TT2\x00\x00\x04", 6) +
                              QByteArray(
                                  "\x00"
                                  "abc",
                                  4) +
                              QByteArray("XYZ\x00\x00\x01", 6) + "z";
    c.Set(body22, 0x0200);
    // ID3v2.2 headers have a three-letter id and a three-byte size, no flags.
    EXPECT_EQ(ReadId3FrameHeader(c, id, nSize), 6);
    EXPECT_EQ(id, QByteArray("TIT2"));
    EXPECT_EQ(nSize, 4u);
    c.nPos += nSize;
    EXPECT_EQ(ReadId3FrameHeader(c, id, nSize), 6);
    EXPECT_EQ(id, QByteArray("XYZ"));

    // ID3v2.4 sizes are syncsafe: a 300-byte frame.
    const QByteArray big(300, 'b');
    // Read as a plain number, 00 00 02 2C would be 556, more than the 312 bytes left, and the walk
    // would find no frame.
    const QByteArray body24 = QByteArray("COMM") + Syncsafe(300) + QByteArray(2, '\0') + big +
                              Frame23("TIT2", QByteArray("\x03"
                                                         "t",
                                                         2));
    ids.clear();
    WalkId3v2Frames(body24, 0x0400, 0, [&](const QByteArray& fid, const QByteArray& data) {
        ids << QString::fromLatin1(fid) + QString::number(data.size());
        return true;
    });
    // Id and size are joined: "TIT22" is TIT2 with 2 bytes.
    EXPECT_EQ(ids, (QStringList{"COMM300", "TIT22"}));

    // Cursor reads past the end give 0 and stay put.
    // The cursor points into the bytes it is given: they are kept for as long as it reads.
    const QByteArray three("\x01\x02\x03", 3);
    c.Set(three, 0x0300);
    EXPECT_EQ(ReadBigEndian16(c), 0x0102);
    EXPECT_EQ(ReadBigEndian16(c), 0);
    EXPECT_EQ(c.nPos, 2u);
    const QByteArray syncsafe("\x7F\x7F\x7F\x7F\x00", 5);
    c.Set(syncsafe, 0x0300);
    EXPECT_EQ(ReadId3SyncsafeInt(c), 0x0FFFFFFFu);
    EXPECT_EQ(ReadBigEndian32(c), 0u);
    const QByteArray zeros(10, '\0');
    c.Set(zeros, 0x0300);
    EXPECT_EQ(ReadId3FrameHeader(c, id, nSize), 0);  // padding
}

TEST_F(MP3InfoTest, Id3v2TextOfFfmpegTags)
{
    if (!mediafixture::HaveFfmpeg())
        GTEST_SKIP() << "ffmpeg is not installed";
    // A title long enough that its frame size needs more than seven bits.
    const QString title = QStringLiteral(u"Caf\u00e9 \uac00\uc218 ") + QString(200, QLatin1Char('n'));
    for (const char* version : {"3", "4"}) {
        SCOPED_TRACE(version);
        const QString p = Path("v2.mp3");
        ASSERT_TRUE(mediafixture::MakeTone(p, 0.5, 44100,
                                           {"-c:a", "libmp3lame", "-id3v2_version", version, "-write_id3v1", "1"},
                                           {"title=" + title, "artist=Band", "album=Hits"}));
        const QByteArray file = kttest::ReadAll(p);
        WORD wVersion = 0;
        DWORD nBody = 0;
        BYTE nFlags = 0;
        ASSERT_TRUE(ReadId3v2Header(file, wVersion, nBody, &nFlags));
        EXPECT_EQ(wVersion >> 8, QByteArray(version).toInt());
        QMap<QString, QString> texts;
        WalkId3v2Frames(file.mid(10, nBody), wVersion, nFlags, [&](const QByteArray& id, const QByteArray& data) {
            // Text frames begin with the encoding byte; the check for empty data guards data[0].
            if (id.startsWith('T') && !data.isEmpty())
                texts[QString::fromLatin1(id)] = DecodeId3Text(data[0], data.mid(1));
            return true;
        });
        EXPECT_EQ(texts["TIT2"], title);
        EXPECT_EQ(texts["TPE1"], QStringLiteral("Band"));
        EXPECT_EQ(texts["TALB"], QStringLiteral("Hits"));
        // The frame walk passes over the tag and stops before the ID3v1 tag.
        CMP3Info info(p);
        EXPECT_EQ(info.m_nSampleRate, 44100);
        EXPECT_GT(info.m_dwFrames, 15u);
        EXPECT_TRUE(info.m_dwFlags & CMP3Info::kFlagId3v1);
    }
}

TEST(Id3TextTest, Encodings)
{
    // Encoding 0 is Latin-1; the text ends at the NUL, so "junk" is not read.
    EXPECT_EQ(DecodeId3Text(0, QByteArray("Caf\xE9\0junk", 9)), QStringLiteral(u"Caf\u00e9"));
    // Encoding 1 is UTF-16 with a byte order mark: FF FE is little-endian, FE FF in the next case
    // big-endian.
    EXPECT_EQ(DecodeId3Text(1, QByteArray("\xFF\xFE"
                                          "A\0\xE9\0\0\0",
                                          8)),
              QStringLiteral(u"A\u00e9"));
    EXPECT_EQ(DecodeId3Text(1, QByteArray("\xFE\xFF\0A\0\xE9", 6)), QStringLiteral(u"A\u00e9"));
    // Encoding 2 is big-endian UTF-16 without a mark, 3 is UTF-8.
    EXPECT_EQ(DecodeId3Text(2, QByteArray("\xAC\x00\0B", 4)), QStringLiteral(u"\uac00B"));
    EXPECT_EQ(DecodeId3Text(3, QByteArray("\xEA\xB0\x80!", 4)), QStringLiteral(u"\uac00!"));
    // Half a code unit and an unknown encoding both give an empty string.
    EXPECT_EQ(DecodeId3Text(1, QByteArray("\xFF", 1)), QString());
    EXPECT_EQ(DecodeId3Text(9, QByteArray("x")), QString());
}

TEST(Id3GenreTest, Names)
{
    EXPECT_EQ(GetId3GenreName(0), QStringLiteral("Blues"));
    EXPECT_EQ(GetId3GenreName(17), QStringLiteral("Rock"));
    EXPECT_EQ(GetId3GenreName(80), QStringLiteral("Folk"));
    // 147 is the last number with a name; those beyond either end give an empty string.
    EXPECT_EQ(GetId3GenreName(147), QStringLiteral("Synthpop"));
    EXPECT_EQ(GetId3GenreName(148), QString());
    EXPECT_EQ(GetId3GenreName(-1), QString());
}

}  // namespace
