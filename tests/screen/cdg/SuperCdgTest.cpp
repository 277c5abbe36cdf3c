// The song-disc reader on container files written from their byte layout: mounting, the three
// catalogue sources, locations, extraction and its confinement to the work folder, broken discs.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <functional>

#include "common/TestUtil.h"
#include "screen/SongDiscFixture.h"
#include "screen/cdg/SuperCdg.h"

using namespace disctest;

namespace {

// MakeDisc fills this and the tests read it. The four byte arrays are the exact song parts put on
// the disc, so an extracted file can be compared byte for byte instead of by size. The work folder
// is kept apart from the disc folder so that what the reader writes never mixes with the container
// files.
struct Fixture {
    QString strDisc;
    QString strWork;
    QByteArray graphics1, audio1, graphics2, audio2;
};

// 40 entries: 1 a small song in file 1, 2 a song in file 2 whose graphics length needs bit 8,
// 3 an audio part of 1024 units, 4..38 plain, 39 in a missing container, 40 past its file's end.
Fixture MakeDisc(const QString& strName)
{
    Fixture f;
    f.strDisc = kttest::MakeTempFolder(strName);
    f.strWork = kttest::MakeTempFolder(strName + QStringLiteral("-work"));
    Disc disc(1);
    f.graphics1 = Pattern(4096, 1);
    f.audio1 = Pattern(2 * 4096, 2);
    // Graphics come first and audio follows directly, so the audio's start depends on the graphics
    // length in the entry. PutData counts container files from 1 while an entry counts them from
    // 0: data put in file 1 belongs to entries whose first field is 0. The lengths are in units of
    // 4096 bytes, so {0, 4, 1, 2} means 4096 bytes of graphics and 8192 of audio.
    disc.PutData(1, 4, f.graphics1 + f.audio1);
    disc.AddEntry({0, 4, 1, 2, "FIRST SONG", "FIRST BAND"});
    // 257 is 0x101, one more than a byte can hold plus one, so a reader that dropped bit 8 would
    // take the length as 1 unit and start the audio 256 units too early.
    f.graphics2 = Pattern(257 * 4096, 3);
    f.audio2 = Pattern(4096, 4);
    disc.PutData(2, 3, f.graphics2 + f.audio2);
    disc.AddEntry({1, 3, 257, 1, "SECOND SONG", "SECOND BAND"});
    disc.AddEntry({0, 4, 1, 1024, "LONG SONG", "LONG BAND"});
    // These 35 entries point at the data of song 1 and differ only in their titles. They bring the
    // table to 38 entries, enough to run past one sector, and the two broken ones after them make
    // 40.
    for (int n = 4; n <= 38; ++n)
        disc.AddEntry({0, 4, 1, 1, QByteArray("SONG ") + QByteArray::number(n), "BAND"});
    disc.AddEntry({4, 4, 1, 1, "MISSING", "NOBODY"});
    disc.AddEntry({0, 0xFFFFF0, 1, 1, "BROKEN", "NOBODY"});
    EXPECT_TRUE(disc.Write(f.strDisc));
    return f;
}

QByteArray Read(const QString& strPath)
{
    return kttest::ReadAll(strPath);
}

}  // namespace

TEST(SuperCdgMount, EntriesServeAsCatalogue)
{
    const Fixture f = MakeDisc(QStringLiteral("disc-a"));
    CSuperCdg reader;
    reader.SetWorkFolder(f.strWork);
    // OpenDisc answers 1 when it has mounted a folder and 0 when the folder is the one already
    // open, so a 0 further down does not mean that the disc was lost.
    EXPECT_EQ(reader.OpenDisc(f.strDisc), 1);
    ASSERT_EQ(reader.m_nEntryCount, 40u);
    EXPECT_EQ(reader.m_nTableSector, 2u);
    EXPECT_EQ(reader.GetTitle(1), QStringLiteral("FIRST SONG"));
    EXPECT_EQ(reader.GetArtist(2), QStringLiteral("SECOND BAND"));
    // Entries 32 and 33 lie in consecutive sectors of the table.
    EXPECT_EQ(reader.GetTitle(32), QStringLiteral("SONG 32"));
    EXPECT_EQ(reader.GetTitle(33), QStringLiteral("SONG 33"));
    // Songs count from 1, so 0 and 41 are the nearest numbers outside a table of 40. Both must
    // give an empty string.
    EXPECT_EQ(reader.GetTitle(0), QString());
    EXPECT_EQ(reader.GetTitle(41), QString());
    uint32_t nAudio = 0, nGraphics = 0;
    EXPECT_EQ(reader.GetItemLocation(3, &nAudio, &nGraphics), 260u);
    EXPECT_EQ(nAudio, 4194304u);
    EXPECT_EQ(nGraphics, 4096u);
    // The return value is 0 here although entry 2 is valid, and 0 again for entry 41, so it cannot
    // tell a good number from a bad one. The lengths can: entry 2 gives 257 * 4096 = 1052672 bytes
    // of graphics, while for 41 the audio length is set to 0 over the old value. Either pointer
    // may be null.
    EXPECT_EQ(reader.GetItemLocation(2, &nAudio, &nGraphics), 0u);
    EXPECT_EQ(nGraphics, 257u * 4096);
    EXPECT_EQ(reader.GetItemLocation(2, nullptr, nullptr), 0u);
    EXPECT_EQ(reader.GetItemLocation(41, &nAudio, &nGraphics), 0u);
    EXPECT_EQ(nAudio, 0u);

    // The same folder again keeps everything; with a trailing separator it mounts again.
    EXPECT_EQ(reader.OpenDisc(f.strDisc), 0);
    EXPECT_EQ(reader.m_nEntryCount, 40u);
    // The extra separator makes the name differ from the stored one, which forces a real second
    // mount. The count must still be 40 afterwards; entries added to the old ones would make it
    // 80.
    EXPECT_EQ(reader.OpenDisc(f.strDisc + QStringLiteral("/")), 1);
    EXPECT_EQ(reader.m_nEntryCount, 40u);
}

TEST(SuperCdgMount, ListTextWins)
{
    const Fixture f = MakeDisc(QStringLiteral("disc-list"));
    QDir(f.strDisc).mkpath(QStringLiteral("DiskCdg"));
    // The byte order mark stands in a literal of its own because a hex escape takes in every hex
    // digit that follows, and the 1 of the first line would become part of \xBF. The text mixes
    // CRLF and LF, has an empty line and ends without a line break.
    const QByteArray list =
        "\xEF\xBB\xBF"
        "1#My Song#The Band\r\n\r\n2#Only Title\r\nno hash line\r\n4#a#b#last\n5#caf\xC3\xA9#\xC3\xA9t\xC3\xA9";
    ASSERT_TRUE(kttest::WriteAll(f.strDisc + QStringLiteral("/DiskCdg/List.txt"), list));
    CSuperCdg reader;
    reader.SetWorkFolder(f.strWork);
    ASSERT_EQ(reader.OpenDisc(f.strDisc), 1);
    // The artist is the text after the last hash, so "4#a#b#last" gives A and LAST and drops b. A
    // line without a hash becomes an artist with no title, and it lands on song 3 because the
    // empty line before it takes no number. Upper case must work beyond ASCII, as in CAFÉ. Song 6
    // has no line and stays empty instead of falling back to the name in the container.
    const struct {
        int n;
        const char* title;
        const char* artist;
    } cases[] = {{1, "MY SONG", "THE BAND"}, {2, "ONLY TITLE", ""}, {3, "", "NO HASH LINE"},
                 {4, "A", "LAST"},           {5, "CAFÉ", "ÉTÉ"},    {6, "", ""}};
    for (const auto& c : cases) {
        EXPECT_EQ(reader.GetTitle(c.n), QString::fromUtf8(c.title)) << c.n;
        EXPECT_EQ(reader.GetArtist(c.n), QString::fromUtf8(c.artist)) << c.n;
    }
    // The list replaces names only. Locations still come from the container, so songs without a
    // line in the list keep theirs.
    EXPECT_EQ(reader.m_arrLocation.size(), 40);
}

TEST(SuperCdgMount, EnglishIndexWithBoundsChecked)
{
    const Fixture f = MakeDisc(QStringLiteral("disc-inx"));
    // Records: 0 "ARTIST A", 1 "ARTIST B", songs from R = 2: three good, one with number 0, one
    // with a number beyond the count, one whose link is outside the file; the count says 9 but
    // only 8 records exist.
    const struct {
        const char* text;
        uint32_t link;
        uint32_t number;
    } recs[] = {{"ARTIST A", 0, 0}, {"ARTIST B", 0, 0},    {"TITLE ONE", 0, 1},    {"TITLE TWO", 1, 2},
                {"TITLE 3", 0, 0},  {"TITLE NINE", 1, 99}, {"TITLE BAD", 5000, 4}, {"TITLE SIX", 1, 6}};
    // A header of 16 bytes is followed by records of 32: text in bytes 0 to 23, the link at 24 and
    // the song number at 28. The zero fill ends the shorter texts.
    QByteArray inx(16 + 32 * 8, '\0');
    PutBE32(inx, 4, 9);
    PutBE32(inx, 8, 2);
    for (int i = 0; i < 8; ++i) {
        QByteArray text(recs[i].text);
        // Replacing exactly as many bytes as the text has keeps the array's length, so later
        // offsets stay right. For i = 3 the text goes to 112, the link to 136 and the number to
        // 140.
        inx.replace(16 + 32 * i, text.size(), text);
        PutBE32(inx, 16 + 32 * i + 24, recs[i].link);
        PutBE32(inx, 16 + 32 * i + 28, recs[i].number);
    }
    // A full 24-byte text without a terminator.
    inx.replace(16, 24, QByteArray("ARTIST A WITH 24 LETTERS"));
    ASSERT_TRUE(kttest::WriteAll(f.strDisc + QStringLiteral("/ENGLISH.inx"), inx));
    CSuperCdg reader;
    reader.SetWorkFolder(f.strWork);
    ASSERT_EQ(reader.OpenDisc(f.strDisc), 1);
    EXPECT_EQ(reader.m_arrTitle.size(), 8);  // the count cut to the records present
    EXPECT_EQ(reader.GetTitle(1), QStringLiteral("TITLE ONE"));
    EXPECT_EQ(reader.GetArtist(1), QStringLiteral("ARTIST A WITH 24 LETTERS"));
    EXPECT_EQ(reader.GetTitle(2), QStringLiteral("TITLE TWO"));
    EXPECT_EQ(reader.GetArtist(2), QStringLiteral("ARTIST B"));
    EXPECT_EQ(reader.GetTitle(4), QString());  // its link is outside the file
    // A song is found by the number stored in its record, not by the record's place: TITLE SIX is
    // in record 7 but belongs to song 6. Its link 1 names the record that holds the artist.
    EXPECT_EQ(reader.GetTitle(6), QStringLiteral("TITLE SIX"));
    EXPECT_EQ(reader.m_arrLocation.size(), 40);
}

TEST(SuperCdgExtract, ModesWriteTheParts)
{
    const Fixture f = MakeDisc(QStringLiteral("disc-x"));
    CSuperCdg reader;
    reader.SetWorkFolder(f.strWork);
    ASSERT_EQ(reader.OpenDisc(f.strDisc), 1);

    QString strPath;
    ASSERT_EQ(reader.GetTempFile(strPath), 1);
    EXPECT_TRUE(QFileInfo(strPath).fileName().contains(QRegularExpression(QStringLiteral("^~[a-z]{7}\\.[0-9]{3}$"))))
        << qPrintable(strPath);
    // The returned name has symbolic links resolved, so the expected folder is made canonical too.
    // Without that the comparison would break where the temp folder is reached through a link.
    EXPECT_EQ(QFileInfo(strPath).absolutePath(), QFileInfo(f.strWork).canonicalFilePath());
    // ExtractSong overwrites its path argument with the names it wrote, so the bare name must be
    // saved first. Mode 1 appends .mp3 and .cdg to it and returns both, joined by a semicolon.
    const QString strBase = strPath;
    ASSERT_EQ(reader.ExtractSong(1, strPath, 1), 1);
    EXPECT_EQ(strPath, strBase + QStringLiteral(".mp3;") + strBase + QStringLiteral(".cdg"));
    EXPECT_EQ(Read(strBase + QStringLiteral(".mp3")), f.audio1);
    EXPECT_EQ(Read(strBase + QStringLiteral(".cdg")), f.graphics1);
    // This has to be an ASSERT, because the next line reads 4096 bytes from the buffer and would
    // run past its end if the length were smaller.
    ASSERT_EQ(reader.m_nGraphicsLength, 4096u);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(reader.m_pGraphics.get()), 4096), f.graphics1);

    // Mode 0 writes the audio to the name itself; the high bits of the graphics length still
    // leave the container number in the low six bits.
    strPath = QStringLiteral("plain");
    ASSERT_EQ(reader.ExtractSong(2, strPath, 0), 1);
    EXPECT_EQ(Read(f.strWork + QStringLiteral("/plain")), f.audio2);
    EXPECT_EQ(reader.m_nGraphicsLength, 257u * 4096);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(reader.m_pGraphics.get()), 257 * 4096), f.graphics2);

    strPath = QStringLiteral("other");
    // Mode 2 adds .mp3 to the name and writes the audio alone, so no .cdg file may appear beside
    // it.
    ASSERT_EQ(reader.ExtractSong(1, strPath, 2), 1);
    EXPECT_TRUE(strPath.endsWith(QStringLiteral("/other.mp3")));
    EXPECT_FALSE(QFile::exists(f.strWork + QStringLiteral("/other.cdg")));
}

TEST(SuperCdgExtract, NeverWritesOutsideTheWorkFolder)
{
    const Fixture f = MakeDisc(QStringLiteral("disc-safe"));
    const QString strOutside = kttest::MakeTempFolder(QStringLiteral("outside"));
    QDir(f.strWork).mkpath(QStringLiteral("sub"));
    // The link lies inside the work folder but leads out of it, so checking the text of the path
    // is not enough. If it could not be made, "escape/song" would be refused merely as a missing
    // folder and prove nothing.
    ASSERT_TRUE(QFile::link(strOutside, f.strWork + QStringLiteral("/escape")));
    CSuperCdg reader;
    reader.SetWorkFolder(f.strWork);
    ASSERT_EQ(reader.OpenDisc(f.strDisc), 1);
    const QString refused[] = {strOutside + QStringLiteral("/song"),
                               QStringLiteral("../song"),
                               QStringLiteral("sub/../../song"),
                               f.strWork + QStringLiteral("/../song"),
                               QStringLiteral("escape/song"),
                               QStringLiteral("..\\song"),
                               QString(),
                               QStringLiteral("missing/song")};
    for (const QString& strName : refused) {
        QString strPath = strName;
        EXPECT_EQ(reader.ExtractSong(1, strPath, 1), 0) << qPrintable(strName);
        // A refused call must hand the name back untouched, so a caller cannot take it for the
        // path of a written file.
        EXPECT_EQ(strPath, strName);
    }
    EXPECT_TRUE(QDir(strOutside).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(QDir(f.strWork + QStringLiteral("/..")).entryList({QStringLiteral("song*")}, QDir::Files).isEmpty());
    QString strPath = QStringLiteral("sub/inside");
    // The counterpart to the refusals: an existing subfolder is accepted, which shows that a
    // separator in the name is not what gets a path refused.
    EXPECT_EQ(reader.ExtractSong(1, strPath, 1), 1);
    EXPECT_EQ(Read(f.strWork + QStringLiteral("/sub/inside.cdg")), f.graphics1);
}

TEST(SuperCdgExtract, BrokenEntriesFail)
{
    const Fixture f = MakeDisc(QStringLiteral("disc-broken"));
    CSuperCdg reader;
    reader.SetWorkFolder(f.strWork);
    ASSERT_EQ(reader.OpenDisc(f.strDisc), 1);
    // 0, 41 and -1 are outside the table, 39 names a container file that does not exist and 40
    // starts past the end of its file. After each of them the graphics length must read 0, so no
    // earlier picture is taken for this song's.
    for (int n : {0, 39, 40, 41, -1}) {
        QString strPath = QStringLiteral("x");
        EXPECT_EQ(reader.ExtractSong(n, strPath, 1), 0) << n;
        EXPECT_EQ(strPath, QStringLiteral("x"));
        EXPECT_EQ(reader.m_nGraphicsLength, 0u);
    }
    EXPECT_FALSE(QFile::exists(f.strWork + QStringLiteral("/x.mp3")));
}

TEST(SuperCdgMount, BadContainersLeaveNoDisc)
{
    const QString strWork = kttest::MakeTempFolder(QStringLiteral("bad-work"));
    struct Case {
        const char* name;
        std::function<void(const QString&)> make;
        uint32_t nExpect;
    };
    const Case cases[] = {
        {"no container", [](const QString&) {}, 0},
        {"ten bytes", [](const QString& d) { kttest::WriteAll(d + "/zmmd0001.dat", QByteArray(10, '\0')); }, 0},
        {"first bytes not zero",
         [](const QString& d) {
             Disc disc;
             disc.AddEntry({0, 4, 1, 1, "X", "Y"});
             disc.Write(d);
             QByteArray b = kttest::ReadAll(d + "/zmmd0001.dat");
             b[2] = 1;
             kttest::WriteAll(d + "/zmmd0001.dat", b);
         },
         0},
        {"count zero",
         [](const QString& d) {
             Disc disc;
             disc.Write(d);
         },
         0},
        {"table beyond the end",
         [](const QString& d) {
             Disc disc(1000);
             disc.AddEntry({0, 4, 1, 1, "X", "Y"});
             disc.Write(d);
             QByteArray b = kttest::ReadAll(d + "/zmmd0001.dat");
             // The table is set far into the file and the file is then cut to 8192 bytes, so the
             // header stays readable while the table it points to is gone.
             kttest::WriteAll(d + "/zmmd0001.dat", b.left(8192));
         },
         0},
        {"count beyond the table",
         [](const QString& d) {
             Disc disc;
             disc.AddEntry({0, 4, 1, 1, "X", "Y"});
             disc.AddEntry({0, 4, 1, 1, "X2", "Y2"});
             // The count claims about four thousand million entries where two were written. The
             // reader has to cut it to what the table holds, hence the 2 expected below.
             disc.SetCount(0xFFFFFFFFu);
             disc.Write(d);
         },
         2},
    };
    for (const Case& c : cases) {
        const QString strDisc = kttest::MakeTempFolder(QStringLiteral("bad-") +
                                                       QString::fromLatin1(c.name).replace(' ', '-'));
        c.make(strDisc);
        CSuperCdg reader;
        reader.SetWorkFolder(strWork);
        reader.OpenDisc(strDisc);
        EXPECT_EQ(reader.m_nEntryCount, c.nExpect) << c.name;
        QString strPath = QStringLiteral("y");
        // Song 3 is above the largest count expected here, which is 2, so extraction must fail in
        // the last case as well, where the disc does mount.
        EXPECT_EQ(reader.ExtractSong(3, strPath, 1), 0) << c.name;
    }
}

TEST(SuperCdgTemp, SecondNameServesWhenFirstIsTaken)
{
    const QString strWork = kttest::MakeTempFolder(QStringLiteral("temp-names"));
    CSuperCdg reader;
    reader.SetWorkFolder(strWork);
    QString strFirst;
    ASSERT_EQ(reader.GetTempFile(strFirst), 1);
    EXPECT_EQ(strFirst, reader.m_strTempName1);
    EXPECT_NE(reader.m_strTempName1, reader.m_strTempName2);
    // A folder in the first name's place cannot be opened as a file.
    QFile::remove(strFirst);
    // The remove before it clears any file that GetTempFile left under the name, since mkpath
    // cannot make a folder where a file stands.
    ASSERT_TRUE(QDir().mkpath(strFirst));
    QString strSecond;
    ASSERT_EQ(reader.GetTempFile(strSecond), 1);
    EXPECT_EQ(strSecond, reader.m_strTempName2);
    QFile::remove(strSecond);
    ASSERT_TRUE(QDir().mkpath(strSecond));
    QString strNone = QStringLiteral("unchanged");
    // With both names blocked there is no third choice: the call returns 0 and leaves the caller's
    // string as it was.
    EXPECT_EQ(reader.GetTempFile(strNone), 0);
    EXPECT_EQ(strNone, QStringLiteral("unchanged"));
}

TEST(SuperCdgTemp, DefaultWorkFolderIsTheProgramsTempFolder)
{
    const QString strWork = CSuperCdg::DefaultWorkFolder();
    // The folder must lie below the tests' own data root and already exist when the call returns,
    // so a caller can write to it at once.
    EXPECT_TRUE(strWork.startsWith(kttest::DataRoot()));
    EXPECT_TRUE(QFileInfo(strWork).isDir());
    EXPECT_TRUE(strWork.endsWith(QStringLiteral("/temp")));
}
