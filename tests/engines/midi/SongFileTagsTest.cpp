// Song-file tags and cover art from MP3 files, ZIP song archives and MIDI songs, all made in the test.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <zip.h>

#include "MidiTestUtil.h"
#include "MidiWriter.h"
#include "common/TestUtil.h"
#include "engines/midi/MidiSongTagReader.h"
#include "shell/Paths.h"
#include "shell/SongFileTags.h"

#include <QStandardPaths>

using namespace miditest;

namespace {

// 383 MPEG-1 Layer III frames of 128 kb/s at 44.1 kHz: 10 s.
QByteArray Audio()
{
    // One such frame is 144 * 128000 / 44100 = 417 whole bytes and 1152 samples, so 383 of them
    // make 441216 samples, or 10.005 s. By size they are 159711 bytes, or 9.98 s at 16000 bytes a
    // second.
    QByteArray frame(417, '\0');
    frame[0] = static_cast<char>(0xFF);
    frame[1] = static_cast<char>(0xFB);
    // Bit rate index 9, 44.1 kHz and a clear padding bit. With padding set a frame would be 418
    // bytes long, and the next header would not lie where the frame length puts it.
    frame[2] = static_cast<char>(0x90);
    frame[3] = static_cast<char>(0x64);
    QByteArray out;
    for (int i = 0; i < 383; ++i)
        out.append(frame);
    return out;
}

// Packs n into four bytes of seven bits each, most significant first: 200 = 1 * 128 + 72 becomes
// 00 00 01 48. Bits above the 28th are lost.
QByteArray Syncsafe(int n)
{
    QByteArray b(4, '\0');
    for (int i = 3; i >= 0; --i, n >>= 7)
        b[i] = static_cast<char>(n & 0x7F);
    return b;
}

// Builds an ID3v2.3 frame. Its size is a plain big-endian number, not syncsafe like the one in the
// tag header, and leaves out the frame's own ten header bytes. The id must have at least four
// characters.
QByteArray Frame(const char* id, const QByteArray& data)
{
    QByteArray f(id, 4);
    f.append(static_cast<char>((data.size() >> 24) & 0xFF));
    f.append(static_cast<char>((data.size() >> 16) & 0xFF));
    f.append(static_cast<char>((data.size() >> 8) & 0xFF));
    f.append(static_cast<char>(data.size() & 0xFF));
    f.append(QByteArray(2, '\0'));
    f.append(data);
    return f;
}

// The leading zero byte marks the text as ISO-8859-1.
QByteArray Latin(const char* text)
{
    return QByteArray(1, '\0') + QByteArray(text);
}

// Encoding byte 1 means UTF-16 with a byte order mark. FF FE makes it little-endian, so the low
// byte goes first: "ä" becomes E4 00. No terminator is added.
QByteArray Utf16(const QString& text)
{
    QByteArray b("\x01\xFF\xFE", 3);
    for (QChar c : text) {
        b.append(static_cast<char>(c.unicode() & 0xFF));
        b.append(static_cast<char>(c.unicode() >> 8));
    }
    return b;
}

QByteArray Id3v2(const QByteArray& frames)
{
    // The length is given because the literal ends in zero bytes, which would otherwise be cut
    // off. The size that follows counts the frames only, not this ten-byte header.
    QByteArray t("ID3\x03\x00\x00", 6);
    t.append(Syncsafe(frames.size()));
    t.append(frames);
    return t;
}

// Each replace swaps equal lengths, so the tag stays at 128 bytes with its fields at fixed
// offsets. A title longer than 30 bytes would run into the artist field at 33.
QByteArray Id3v1(const char* title, int trackByte125, int track, int genre)
{
    QByteArray t(128, '\0');
    t.replace(0, 3, "TAG");
    const QByteArray ti(title);
    t.replace(3, ti.size(), ti);
    t.replace(33, 6, "Artist");
    t.replace(63, 5, "Album");
    t.replace(93, 4, "1999");
    // A zero here makes byte 126 the track number, as in ID3v1.1. With another value both bytes
    // belong to the comment.
    t[125] = static_cast<char>(trackByte125);
    t[126] = static_cast<char>(track);
    t[127] = static_cast<char>(genre);
    return t;
}

QByteArray TaggedMp3()
{
    // The comment frame holds an encoding byte, a language, a description ended by a zero byte and
    // then the text. With its header the whole tag is 159 bytes.
    QByteArray frames = Frame("TIT2", Latin("Song Title")) + Frame("TPE1", Utf16(QStringLiteral("Sänger"))) +
                        Frame("TBPM", Latin("120")) + Frame("TALB", Latin("Album")) + Frame("TYER", Latin("2001")) +
                        Frame("TRCK", Latin("3/12")) + Frame("TCON", Latin("(17)")) +
                        Frame("COMM", QByteArray("\0eng", 4) + QByteArray("desc\0", 5) + "A comment");
    return Id3v2(frames) + Audio();
}

QString Write(const char* name, const QByteArray& bytes)
{
    return FixturePath(QString::fromLatin1(name), bytes);
}

QString MakeZip(const char* name, const std::vector<std::pair<const char*, QByteArray>>& entries)
{
    // The empty fixture serves only to get a path. It is removed so that the archive is created
    // from nothing, and the entries are stored in the order given.
    const QString path = FixturePath(QString::fromLatin1(name), QByteArray());
    QFile::remove(path);
    zipFile z = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    for (const auto& [entry, bytes] : entries) {
        zip_fileinfo info{};
        zipOpenNewFileInZip64(z, entry, &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6, 0);
        zipWriteInFileInZip(z, bytes.constData(), static_cast<unsigned>(bytes.size()));
        zipCloseFileInZip(z);
    }
    zipClose(z, nullptr);
    return path;
}

QByteArray MidiSong()
{
    SmfTrack info;
    info.Text(0, 3, "INFO-ENG(01|Midi Title|Midi Author)").End(0);
    SmfTrack t;
    // The note lasts 14 quarters, and at 500000 microseconds each that is the 7 s the tests
    // expect.
    t.Text(0, 3, "Melody").NoteOn(0, 0, 60, 100).NoteOff(480 * 14, 0, 60).End(480 * 14);
    return Smf(1, 480, {SmfTrack().Tempo(0, 500000).End(0), t, info});
}

class SongFileTags : public ::testing::Test {
protected:
    // Runs before each test, so the installation is repeated many times in one process.
    void SetUp() override { InstallMidiSongTagReader(); }
};

}  // namespace

TEST_F(SongFileTags, Mp3WithId3v2)
{
    QStringList tags;
    ASSERT_TRUE(ReadSongFileTags(Write("a.mp3", TaggedMp3()), tags));
    // Index 0 is the duration in seconds, 3 the title, 4 the artist, 5 the album, 6 the year, 7
    // the track, 8 the genre and 9 the comment.
    ASSERT_EQ(tags.size(), 10);
    EXPECT_EQ(tags[0], QStringLiteral("10"));
    EXPECT_TRUE(tags[1].isEmpty());
    EXPECT_EQ(tags[3], QStringLiteral("Song Title"));
    EXPECT_EQ(tags[4], QStringLiteral("Sänger"));
    EXPECT_EQ(tags[5], QStringLiteral("Album"));  // read although TBPM came before it
    EXPECT_EQ(tags[6], QStringLiteral("2001"));
    EXPECT_EQ(tags[7], QStringLiteral("3/12"));
    // A genre from ID3v2 stays as written, while the ID3v1 test expects number 17 to be turned
    // into "Rock".
    EXPECT_EQ(tags[8], QStringLiteral("(17)"));
    EXPECT_EQ(tags[9], QStringLiteral("A comment"));
}

TEST_F(SongFileTags, TwoLeadingTagsReadTheFirstAndCountNeither)
{
    // The zero bytes are padding counted in the second tag's size, so both tags must be stepped
    // over by their sizes to reach the audio.
    const QByteArray second = Id3v2(Frame("TIT2", Latin("Second")) + QByteArray(3000, '\0'));
    QStringList tags;
    ASSERT_TRUE(ReadSongFileTags(Write("two.mp3", Id3v2(Frame("TIT2", Latin("First"))) + second + Audio()), tags));
    EXPECT_EQ(tags[3], QStringLiteral("First"));
    EXPECT_EQ(tags[0], QStringLiteral("10"));
}

TEST_F(SongFileTags, Id3v1Only)
{
    // Byte 125 decides whether the 7 after it is a track number: zero gives "7", while 'x' leaves
    // the track empty.
    const struct {
        int byte125, track;
        const char* expect;
    } cases[] = {{0, 7, "7"}, {'x', 7, ""}};
    for (const auto& c : cases) {
        QStringList tags;
        ASSERT_TRUE(ReadSongFileTags(Write("v1.mp3", Audio() + Id3v1("Old Title", c.byte125, c.track, 17)), tags));
        ASSERT_EQ(tags.size(), 9);
        EXPECT_EQ(tags[0], QStringLiteral("10"));  // the 128 tag bytes are not audio
        EXPECT_EQ(tags[3], QStringLiteral("Old Title"));
        EXPECT_EQ(tags[4], QStringLiteral("Artist"));
        EXPECT_EQ(tags[6], QStringLiteral("1999"));
        EXPECT_EQ(tags[7], QString::fromLatin1(c.expect));
        EXPECT_EQ(tags[8], QStringLiteral("Rock"));
    }
}

TEST_F(SongFileTags, Mp3WithoutTagsGivesTheDurationAndFalse)
{
    QStringList tags;
    // False means that no tag was found, yet the list still carries the duration.
    EXPECT_FALSE(ReadSongFileTags(Write("plain.mp3", Audio()), tags));
    ASSERT_EQ(tags.size(), 3);
    EXPECT_EQ(tags[0], QStringLiteral("10"));
}

TEST_F(SongFileTags, MidiSongs)
{
    QStringList tags;
    ASSERT_TRUE(ReadSongFileTags(Write("s.mid", MidiSong()), tags));
    ASSERT_EQ(tags.size(), 9);
    EXPECT_EQ(tags[0], QStringLiteral("7"));
    EXPECT_EQ(tags[3], QStringLiteral("Midi Title"));
    EXPECT_EQ(tags[4], QStringLiteral("Midi Author"));
    EXPECT_FALSE(ReadSongFileTags(Write("bad.kar", "not a song"), tags));
}

TEST_F(SongFileTags, ZipArchives)
{
    QStringList tags;
    ASSERT_TRUE(
        ReadSongFileTags(MakeZip("k.zip", {{"song.cdg", QByteArray(2400, 'g')}, {"song.mp3", TaggedMp3()}}), tags));
    EXPECT_EQ(tags[3], QStringLiteral("Song Title"));
    // The unpacked file has 159870 bytes. Less 128 and 159 that leaves 159583, or 9.97 s at 16000
    // bytes a second, which is cut to 9 and not rounded.
    EXPECT_EQ(tags[0], QStringLiteral("9"));  // the unpacked size less 128 and the tag
    ASSERT_TRUE(ReadSongFileTags(MakeZip("m.zip", {{"readme.txt", "x"}, {"dir/s.kar", MidiSong()}}), tags));
    EXPECT_EQ(tags[3], QStringLiteral("Midi Title"));
    std::vector<std::pair<const char*, QByteArray>> many;
    static const char* const names[16] = {"0.mp3", "1.cdg", "2", "3", "4", "5", "6", "7",
                                          "8",     "9",     "a", "b", "c", "d", "e", "f"};
    for (const char* n : names)
        many.emplace_back(n, QByteArray("x"));
    // The first entry is a fully tagged song, so the refusal of the 16 entries cannot come from a
    // lack of tags.
    many[0].second = TaggedMp3();
    EXPECT_FALSE(ReadSongFileTags(MakeZip("many.zip", many), tags));
    EXPECT_FALSE(ReadSongFileTags(Write("broken.zip", "PK\x03\x04 broken"), tags));
}

// An archive the ZIP library calls damaged (its entry counts disagree) is read with unzip instead.
TEST_F(SongFileTags, DamagedZipFallsBackToUnzip)
{
    const QString path = MakeZip("damaged.zip", {{"readme.txt", "x"}, {"SONG.KAR", MidiSong()}});
    QByteArray bytes = kttest::ReadAll(path);
    // The end-of-directory record closes the archive, so its signature is searched from the back.
    const int eocd = bytes.lastIndexOf(QByteArray("PK\x05\x06", 4));
    ASSERT_GT(eocd, 0);
    // Offset 8 holds the low byte of the count for this disk and offset 10 the total. The archive
    // has two entries, so the counts become 3 and 2.
    bytes[eocd + 8] = 3;  // entries on this disk no longer equal the total
    kttest::WriteAll(path, bytes);
    QStringList tags;
    if (QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty())
        GTEST_SKIP() << "no unzip";
    ASSERT_TRUE(ReadSongFileTags(path, tags));
    EXPECT_EQ(tags[3], QStringLiteral("Midi Title"));
    EXPECT_EQ(tags[0], QStringLiteral("7"));
    // Nothing is left behind in the work folder.
    EXPECT_TRUE(
        QDir(GetTempWorkPath(QStringLiteral("_unzip"))).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

TEST_F(SongFileTags, CoverArtFromApic)
{
    const QByteArray picture = QByteArray("\xFF\xD8\xFF\xE0 jpeg bytes \x00\x01\x02", 20);
    QByteArray apic("\x01", 1);
    apic.append("image/jpeg");
    apic.append('\0');
    apic.append('\x03');  // front cover
    // The encoding byte that Utf16 puts in front is dropped, as the frame already starts with one.
    // The byte order mark stays, and the two zero bytes that follow end the description.
    apic.append(Utf16(QStringLiteral("Cover")).mid(1));
    apic.append(QByteArray(2, '\0'));
    apic.append(picture);
    // This frame comes first but has an unknown image type, so the expected picture has to come
    // from the second frame.
    QByteArray tiff("\x00image/x-unknown\x00\x03\x00", 18);
    const QString path = Write("Cover Song.mp3", Id3v2(Frame("APIC", tiff + "zz") + Frame("APIC", apic)) + Audio());
    const QString out = ReadId3CoverArt(path);
    ASSERT_FALSE(out.isEmpty());
    EXPECT_EQ(QFileInfo(out).fileName(), QStringLiteral("Cover Song.jpg"));
    EXPECT_EQ(QFileInfo(out).dir().dirName(), QStringLiteral("Temp"));
    EXPECT_EQ(kttest::ReadAll(out), picture);
    EXPECT_TRUE(ReadId3CoverArt(Write("none.mp3", Audio())).isEmpty());
    EXPECT_TRUE(ReadId3CoverArt(QStringLiteral("/nonexistent.mp3")).isEmpty());
}

TEST_F(SongFileTags, LimitsAndNames)
{
    const QString big = QDir(kttest::MakeTempFolder(QStringLiteral("big"))).filePath(QStringLiteral("big.mp3"));
    {
        // The inner block closes the file before it is read. Its tag is intact at the start, so
        // only the size can be the reason for the refusal.
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(TaggedMp3());
        ASSERT_TRUE(f.resize(0x4000000));  // exactly 64 MiB
    }
    QStringList tags;
    EXPECT_FALSE(ReadSongFileTags(big, tags));
    EXPECT_FALSE(GetMediaFileTags(QStringLiteral("/nonexistent/x.mp3"), tags));
    EXPECT_TRUE(tags.isEmpty());
    EXPECT_FALSE(ReadSongFileTags(Write("x.ogg", "OggS"), tags));
    EXPECT_TRUE(GetMediaFileTags(Write("g.mid", MidiSong()), tags));
    EXPECT_TRUE(IsWecFileName(QStringLiteral("a.WEC")));
    EXPECT_FALSE(IsWecFileName(QStringLiteral("a.wav")));
    EXPECT_TRUE(IsVideoFileName(QStringLiteral("clip.MP4")));
    EXPECT_TRUE(IsVideoFileName(QStringLiteral("clip.avi")));
    EXPECT_FALSE(IsVideoFileName(QStringLiteral("clip.mkv")));
}
