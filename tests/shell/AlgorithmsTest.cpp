/*
 * Checks the shell's helper functions: checksums, day and time arithmetic, naming patterns,
 * version comparison, ZIP listing and extraction, and a message box that times out. Expected
 * values come from zlib, from hand-worked tables or from archives that MakeZip builds with
 * minizip. The ZIP tests build an archive, then either list it to get its kind, sizes and flags,
 * or extract it to a media file on disk and graphics bytes in memory. The extraction tests share
 * the work folder _unzip below the temp work path, so none of them expects that folder to be
 * empty.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <unzip.h>
#include <zip.h>
#include <zlib.h>

#include "common/TestUtil.h"
#include "shell/Algorithms.h"
#include "shell/Paths.h"

namespace {

TEST(Crc32, EqualsZlibAndReportsFailures)
{
    CCrc32Dynamic crc;
    DWORD value = 123;
    // Before Init the call fails with ERROR_CRC and still overwrites the value: the 123 has to
    // become 0, so a caller that ignores the result does not keep an old checksum.
    EXPECT_EQ(crc.BufferCrc32("abc", 3, value), ERROR_CRC);
    EXPECT_EQ(value, 0u);
    EXPECT_EQ(crc.FileCrc32(QStringLiteral("/etc/hostname"), value), ERROR_CRC);
    crc.Init();
    EXPECT_EQ(crc.BufferCrc32("", 0, value), 0u);
    EXPECT_EQ(value, 0u);
    // The explicit length 2 keeps the leading zero byte; read as a C string, that array would be
    // empty.
    for (const QByteArray& data : {QByteArray("123456789"), QByteArray(100000, '\xA5'), QByteArray("\x00\xFF", 2)}) {
        ASSERT_EQ(crc.BufferCrc32(data.constData(), static_cast<size_t>(data.size()), value), 0u);
        EXPECT_EQ(value, ::crc32(0L, reinterpret_cast<const Bytef*>(data.constData()), static_cast<uInt>(data.size())));
    }
    crc.BufferCrc32("123456789", 9, value);
    // The well-known check value of CRC-32 for these nine digits, which ties the result to the
    // standard without going through zlib.
    EXPECT_EQ(value, 0xCBF43926u);

    const QString dir = kttest::MakeTempFolder(QStringLiteral("crc"));
    const QByteArray file(10000, 'z');  // more than two 4096-byte blocks
    kttest::WriteAll(dir + "/f.bin", file);
    // 10000 bytes are read as 4096, 4096 and 1808, so the checksum has to be carried from block to
    // block and the last block counted at its real length.
    ASSERT_EQ(crc.FileCrc32(dir + "/f.bin", value), 0u);
    EXPECT_EQ(value, ::crc32(0L, reinterpret_cast<const Bytef*>(file.constData()), static_cast<uInt>(file.size())));
    EXPECT_EQ(crc.FileCrc32(dir + "/missing.bin", value), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(value, 0u);
    // A folder opens but cannot be read.
    EXPECT_EQ(crc.FileCrc32(dir, value), ERROR_READ_FAULT);
    EXPECT_EQ(value, 0u);
}

TEST(DayNumbers, JulianDayNumbers)
{
    EXPECT_EQ(JulianDayNumber(1, 1, 2000), 2451545);
    // 2000 divides by 400 and is a leap year, so 29 February lies between the two dates. 2100
    // divides by 100 but not by 400, so the same step is one day.
    EXPECT_EQ(JulianDayNumber(1, 3, 2000) - JulianDayNumber(28, 2, 2000), 2);
    EXPECT_EQ(JulianDayNumber(1, 3, 2100) - JulianDayNumber(28, 2, 2100), 1);
    EXPECT_EQ(JulianDayNumber(1, 1, 2025) - JulianDayNumber(31, 12, 2024), 1);
    EXPECT_EQ(JulianDayNumber(31, 12, 2024) - JulianDayNumber(1, 1, 2024), 365);
}

TEST(DateTimeStamp, ValidAndInvalidDates)
{
    CDateTimeStamp s;
    // Set takes second, minute, hour, day, month, year. The stamp counts from the start of the
    // year, so midnight on 1 January gives 0 and the year is kept apart in m_dwYear.
    s.Set(0, 0, 0, 1, 1, 2025);
    EXPECT_EQ(s.m_dwStamp, 0u);
    EXPECT_EQ(s.m_bValid, 1);
    EXPECT_EQ(s.m_dwYear, 2025u);
    s.Set(5, 4, 3, 2, 3, 2024);  // 2 March 2024 03:04:05, leap year
    // The unit is a hundredth of a second, 8640000 to a day. January and February give 31 + 29
    // days, the second day of March adds 24 hours, and 03:04:05 adds 1104500, which makes
    // 528144500.
    EXPECT_EQ(s.m_dwStamp, ((24u * 1 + 3) * 60 + 4) * 60 * 100 + 500 + 8640000u * (31 + 29));
    struct Case {
        int d, m, y, h, min, sec;
        bool ok;
    } cases[] = {
        {29, 2, 2000, 0, 0, 0, true},  {29, 2, 2024, 0, 0, 0, true},     {29, 2, 2100, 0, 0, 0, false},
        {1, 1, 2024, 24, 0, 0, false}, {1, 1, 2024, 0, 0, 60, false},    {1, 13, 2024, 0, 0, 0, false},
        {0, 1, 2024, 0, 0, 0, false},  {31, 12, 2024, 23, 59, 59, true},
    };
    for (const Case& c : cases) {
        CDateTimeStamp t;
        // A marker value: a refused date must clear m_bValid and leave the stamp as it was.
        t.m_dwStamp = 777;
        t.Set(c.sec, c.min, c.h, c.d, c.m, c.y);
        EXPECT_EQ(t.m_bValid, c.ok ? 1 : 0) << c.d << "/" << c.m << "/" << c.y;
        if (!c.ok) {
            EXPECT_EQ(t.m_dwStamp, 777u);
        }
    }
    CDateTimeStamp last;
    last.Set(59, 59, 23, 31, 12, 2024);
    // 3162239900 fits an unsigned 32-bit value but not a signed one, so the stamp has to stay
    // unsigned for dates late in the year.
    EXPECT_EQ(last.m_dwStamp, 366u * 8640000u - 100u);
}

TEST(NamingPattern, Codes)
{
    NamingFields f;
    // The stray blanks show that %1 and %3 insert trimmed text; untrimmed, "%1 - %3" would have
    // two blanks on each side of the dash.
    f.strArtist = QStringLiteral("Abba ");
    f.strTitle = QStringLiteral(" Waterloo");
    f.strFileName = QStringLiteral("01 Waterloo.mp3");
    f.nTrack = 0;
    // Track 0 counts as track 1: "%2" writes it with two digits, while a pattern without codes
    // gets it appended unpadded. %4 drops the file extension, %5 and %6 put one blank on each side
    // of the trimmed text, an unknown code such as %9 stays as typed, and a lone % at the end acts
    // like %0.
    struct Case {
        const char* pattern;
        const char* result;
    } cases[] = {
        {"%1 - %3", "Abba - Waterloo"},
        {"%0", "ALBUM"},
        {"%2 %3", "01 Waterloo"},
        {"%4", "01 Waterloo"},
        {"[%5][%6]", "[ Abba ][ Waterloo ]"},
        {"Song", "Song 1"},
        {"", "Track 01"},
        {"%9 and %1", "%9 and Abba"},
        {"100%", "100ALBUM"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExpandNamingPattern(QString::fromUtf8(c.pattern), f), QString::fromUtf8(c.result)) << c.pattern;
    f.nTrack = 7;
    EXPECT_EQ(ExpandNamingPattern(QStringLiteral("Song"), f), QStringLiteral("Song 7"));
    EXPECT_EQ(ExpandNamingPattern(QStringLiteral("%2"), f), QStringLiteral("07"));
}

TEST(NamingPattern, TagsCannotAddFolders)
{
    NamingFields f;
    f.strArtist = QStringLiteral("../../etc");
    f.strTitle = QStringLiteral("a/b\\c");
    const QString name = ExpandNamingPattern(QStringLiteral("%1 - %3"), f);
    EXPECT_FALSE(name.contains(u'/'));
    EXPECT_FALSE(name.contains(u'\\'));
    // Each slash and backslash turns into a blank. The dots may stay, because without a separator
    // ".." is only part of a file name.
    EXPECT_EQ(name, QStringLiteral(".. .. etc - a b c"));
}

TEST(VersionCompare, Table)
{
    // Parts compare as numbers, so 2.10 is above 2.9; commas count as dots, empty parts are
    // skipped and absent ones count as 0. The result is -21 when the left string is not a version
    // and -22 when the right one is not. The left is judged first, so "x" against "y" gives -21.
    // Five parts are too many.
    struct Case {
        const char* a;
        const char* b;
        int r;
    } cases[] = {
        {"2.10", "2.9", 1},      {"2.9", "2.10", -1}, {"1,2,3", "1.2.3", 0},
        {"1.2.3.4.5", "1", -21}, {"1.2", "1.x", -22}, {"", "1", -21},
        {"4.2", "4.2.0.0", 0},   {"1..2", "1.2", 0},  {"3.0.1.564", "3.0.1.565", -1},
        {"x", "y", -21},         {"1", "", -22},      {"10", "9.9.9.9", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompareVersionStrings(QString::fromUtf8(c.a), QString::fromUtf8(c.b)), c.r) << c.a << " vs " << c.b;
}

// Writes a ZIP archive with the entries (name, content) through minizip's writer.
QString MakeZip(const QString& name, const QList<QPair<QByteArray, QByteArray>>& entries)
{
    const QString path = kttest::MakeTempFolder(QStringLiteral("zip-") + name) + "/" + name;
    zipFile z = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    // EXPECT rather than ASSERT, since googletest's ASSERT macros return without a value and so
    // cannot be used in a function that returns a string.
    EXPECT_NE(z, nullptr);
    for (const auto& e : entries) {
        zip_fileinfo zi{};
        EXPECT_EQ(zipOpenNewFileInZip64(z, e.first.constData(), &zi, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                        Z_DEFAULT_COMPRESSION, 0),
                  ZIP_OK);
        zipWriteInFileInZip(z, e.second.constData(), static_cast<unsigned>(e.second.size()));
        zipCloseFileInZip(z);
    }
    // The central directory is written here, so the archive cannot be listed before this call.
    zipClose(z, nullptr);
    return path;
}

TEST(ZipListing, ClassifiesSongArchives)
{
    // The nines make an output that the call forgets to set show up in the checks below.
    DWORD audio = 9, graphics = 9, flags = 9;
    const QString song = MakeZip("song.zip", {{"Song.CDG", QByteArray(2400, 'g')},
                                              {"Song.mp3", QByteArray(5000, 'a')},
                                              {"extra.cdg", QByteArray(10, 'x')},
                                              {"Song2.mp3", QByteArray(7, 'b')}});
    EXPECT_EQ(ListZipArchive(song, audio, graphics, flags), 1);
    EXPECT_EQ(graphics, 2400u);  // the first .cdg
    EXPECT_EQ(audio, 7u);        // the last .mp3
    EXPECT_EQ(flags, ZIP_HAS_CDG | ZIP_HAS_MP3);

    // A .kar file needs no partner and gives kind 2. An .mp3 alone gives kind 0, though its flag
    // is still set, so kind and flags have to be read separately.
    EXPECT_EQ(ListZipArchive(MakeZip("kar.zip", {{"tune.kar", "MThd"}}), audio, graphics, flags), 2);
    EXPECT_EQ(flags, ZIP_HAS_KAR);
    EXPECT_EQ(ListZipArchive(MakeZip("mp3.zip", {{"only.mp3", "x"}}), audio, graphics, flags), 0);
    EXPECT_EQ(flags, ZIP_HAS_MP3);

    // Eleven .mp3 files and one .cdg would make a graphics song by their types, but twelve entries
    // are too many: the kind is 0 and the flags are cleared too.
    QList<QPair<QByteArray, QByteArray>> many;
    for (int i = 0; i < 11; ++i)
        many.append(qMakePair(QByteArray("f") + QByteArray::number(i) + ".mp3", QByteArray("x")));
    many.append(qMakePair(QByteArray("a.cdg"), QByteArray("g")));
    EXPECT_EQ(ListZipArchive(MakeZip("many.zip", many), audio, graphics, flags), 0);
    EXPECT_EQ(flags, 0u);
}

TEST(ZipListing, TextListingOfTheOutsideProgram)
{
    // The size comes from the first column and the type from the end of the name, where upper case
    // and trailing blanks must not matter. The total line has a number as well but must not count
    // as an entry.
    const QStringList listing = {
        "Archive:  /songs/x.zip",
        "  Length      Date    Time    Name",
        "---------  ---------- -----   ----",
        "   123456  2020-01-01 10:00   X.cdg",
        "  4000000  2020-01-01 10:00   X.MP3   ",
        "---------                     -------",
        "  4123456                     2 files",
    };
    DWORD audio = 0, graphics = 0, flags = 0;
    EXPECT_EQ(ParseZipListing(listing, audio, graphics, flags), 1);
    EXPECT_EQ(graphics, 123456u);
    EXPECT_EQ(audio, 4000000u);
    QStringList longer = listing;
    // Nine lines are added to the seven, right after the dashed rule, so the headings and the
    // total keep their places and only the length of the listing can cause the refusal.
    while (longer.size() < 16)
        longer.insert(3, "        1  2020-01-01 10:00   pad.txt");
    EXPECT_EQ(ParseZipListing(longer, audio, graphics, flags), 0);
    EXPECT_EQ(flags, 0u);
    EXPECT_EQ(ParseZipListing({}, audio, graphics, flags), 0);
}

TEST(ZipListing, DamagedArchiveGivesNothing)
{
    const QString dir = kttest::MakeTempFolder(QStringLiteral("zip-bad"));
    const QString path = dir + "/bad.zip";
    QByteArray bytes = kttest::ReadAll(MakeZip("tobreak.zip", {{"a.cdg", "g"}, {"a.mp3", "m"}}));
    // The closing record of a ZIP file without a comment is 22 bytes, so cutting 30 removes it and
    // the last 8 bytes of the directory before it.
    kttest::WriteAll(path, bytes.left(bytes.size() - 30));  // central directory cut
    DWORD audio = 1, graphics = 1, flags = 1;
    EXPECT_EQ(ListZipArchive(path, audio, graphics, flags), 0);
    EXPECT_EQ(flags, 0u);
    // Old text in the output shows that a failed extraction empties the path, so a caller cannot
    // go on to play the previous song.
    QString media = QStringLiteral("old");
    QByteArray gfx;
    EXPECT_FALSE(ExtractZipArchive(path, media, gfx, ZIP_HAS_CDG | ZIP_HAS_MP3));
    EXPECT_TRUE(media.isEmpty());
}

TEST(ZipExtract, GraphicsSongGivesMp3OnDiskAndGraphicsInMemory)
{
    const QByteArray cdg(2400, '\x09');
    const QString song = MakeZip("x.zip", {{"Song.cdg", cdg}, {"Song.mp3", "ID3mp3data"}, {"readme.txt", "t"}});
    QString media;
    QByteArray gfx;
    ASSERT_TRUE(ExtractZipArchive(song, media, gfx, ZIP_HAS_CDG | ZIP_HAS_MP3));
    EXPECT_EQ(gfx, cdg);
    EXPECT_TRUE(media.endsWith(QStringLiteral("/Song.mp3")));
    EXPECT_EQ(kttest::ReadAll(media), QByteArray("ID3mp3data"));
    const QString folder = QFileInfo(media).absolutePath();
    // Asked only after the extraction, when _unzip exists, because canonicalFilePath returns an
    // empty string for a missing path.
    EXPECT_TRUE(folder.startsWith(QFileInfo(GetTempWorkPath(QStringLiteral("_unzip"))).canonicalFilePath()));
    EXPECT_TRUE(QFileInfo(folder).fileName().startsWith(QStringLiteral("dec")));
    // The graphics are handed over in memory and readme.txt is not wanted, so neither may be left
    // beside the song.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"Song.mp3"});
}

TEST(ZipExtract, MidiSongGivesTheMidiFile)
{
    // The upper-case extension is still recognised, and the file keeps its name exactly as the
    // archive spells it.
    const QString song = MakeZip("m.zip", {{"tune.KAR", "MThd-kar"}, {"cover.jpg", "jpg"}});
    QString media;
    QByteArray gfx;
    ASSERT_TRUE(ExtractZipArchive(song, media, gfx, ZIP_HAS_KAR));
    EXPECT_TRUE(media.endsWith(QStringLiteral("tune.KAR")));
    EXPECT_TRUE(gfx.isEmpty());
    EXPECT_EQ(QDir(QFileInfo(media).absolutePath()).entryList(QDir::Files), QStringList{"tune.KAR"});
}

TEST(ZipExtract, EntryNamesCannotLeaveTheWorkFolder)
{
    const QString outside = QFileInfo(GetTempWorkPath()).canonicalFilePath();
    const QString song = MakeZip("evil.zip", {{"../evil.mp3", "bad"},
                                              {"/abs/evil2.mp3", "bad"},
                                              {"..\\..\\evil3.mp3", "bad"},
                                              {"sub/../../evil4.mid", "bad"},
                                              {"a.cdg", "g"}});
    QString media;
    QByteArray gfx;
    // The .cdg entry is acceptable, but no media entry has a usable name, so the whole extraction
    // fails.
    EXPECT_FALSE(ExtractZipArchive(song, media, gfx, ZIP_HAS_CDG | ZIP_HAS_MP3));
    EXPECT_TRUE(media.isEmpty());
    // Seen from a dec folder, "../evil.mp3" would land in _unzip and a name with two steps up in
    // the work folder above it, so both places are searched.
    for (const char* n : {"evil.mp3", "evil2.mp3", "evil3.mp3", "evil4.mid"}) {
        EXPECT_FALSE(QFileInfo::exists(outside + "/" + n)) << n;
        EXPECT_FALSE(QFileInfo::exists(outside + "/_unzip/" + n)) << n;
    }
    // A name inside a folder is written under its own file name in the fresh folder.
    const QString nested = MakeZip("nested.zip", {{"dir/Song.mp3", "m"}, {"dir/Song.cdg", "g"}});
    ASSERT_TRUE(ExtractZipArchive(nested, media, gfx, ZIP_HAS_CDG | ZIP_HAS_MP3));
    EXPECT_EQ(QFileInfo(media).fileName(), QStringLiteral("Song.mp3"));
    EXPECT_TRUE(QFileInfo(media).absolutePath().contains(QStringLiteral("/_unzip/dec")));
}

TEST(ZipExtract, OutsideProgramRouteKeepsTheSameRules)
{
    if (QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty())
        GTEST_SKIP() << "unzip is not installed";
    const QByteArray cdg(300, '\x01');
    // The blank in "My Song" checks that names with spaces survive the trip through the outside
    // program.
    const QString song =
        MakeZip("tool.zip", {{"My Song.cdg", cdg}, {"My Song.mp3", "mp3"}, {"notes.txt", "n"}, {"../evil.txt", "bad"}});
    QString media;
    QByteArray gfx;
    ASSERT_TRUE(ExtractZipArchiveWithTool(song, media, gfx, ZIP_HAS_CDG | ZIP_HAS_MP3));
    EXPECT_EQ(gfx, cdg);
    EXPECT_EQ(kttest::ReadAll(media), QByteArray("mp3"));
    EXPECT_EQ(QFileInfo(media).fileName(), QStringLiteral("My Song.mp3"));
    const QString folder = QFileInfo(media).absolutePath();
    // "../evil.txt" would end up one level above the dec folder, which is where this looks.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(folder).absolutePath() + "/evil.txt"));
    // Only the media file stays; the graphics and other files are gone from the disk.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"My Song.mp3"});
}

TEST(ZipExtract, EarlierRunsUnpackedSongsAreCleared)
{
    const QString song = MakeZip("clear.zip", {{"a.cdg", "g"}, {"a.mp3", "m"}});
    QString media;
    QByteArray gfx;
    ASSERT_TRUE(ExtractZipArchive(song, media, gfx, ZIP_HAS_CDG | ZIP_HAS_MP3));
    // This file lies directly in _unzip and not in a dec folder, so clearing has to leave it alone
    // while the unpacked song and its folder go.
    const QString keep = GetTempWorkPath(QStringLiteral("_unzip/keep.txt"));
    kttest::WriteAll(keep, "k");
    ClearZipWorkFolder();
    EXPECT_FALSE(QFileInfo::exists(media));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(media).absolutePath()));
    EXPECT_TRUE(QFileInfo::exists(keep));
}

TEST(ConfirmBox, ClosesItselfAfterTheSeconds)
{
    // Nobody presses a button here, so the 1 returned is the answer given when the one second runs
    // out.
    EXPECT_EQ(MessageBoxWithTimeout(QStringLiteral("Cloud event: continue?"), 1), 1);
}

}  // namespace

namespace {

// Sets the uncompressed size of every central-directory entry to nSize: an archive whose listing lies.
QByteArray WithListedSize(QByteArray zip, quint32 nSize)
{
    // "PK\x01\x02" starts each central-directory entry. The uncompressed size sits 24 bytes in,
    // lowest byte first: 1000 is stored as E8 03 00 00. The local headers and the packed data keep
    // their true contents.
    for (qsizetype i = zip.indexOf("PK\x01\x02"); i >= 0; i = zip.indexOf("PK\x01\x02", i + 4)) {
        for (int b = 0; b < 4; ++b)
            zip[i + 24 + b] = static_cast<char>((nSize >> (8 * b)) & 0xFF);
    }
    return zip;
}

TEST(ZipBounds, BombsAreRefusedBeforeTheyAreInflated)
{
    const QByteArray zeros(24 * 1024 * 1024, '\0');  // deflates about a thousand to one
    const QString bomb = MakeZip("bomb.zip", {{"Song.cdg", QByteArray(2400, '\x09')}, {"Song.mp3", zeros}});
    // Makes sure the archive really is small, so its size on disk gives no hint of the 24 MiB
    // inside.
    ASSERT_LT(QFileInfo(bomb).size(), 200 * 1024);
    const QString liar = kttest::MakeTempFolder("liar") + "/liar.zip";
    // With 1000 bytes listed for each entry, a check of the listed size alone would let this
    // archive through.
    ASSERT_TRUE(kttest::WriteAll(liar, WithListedSize(kttest::ReadAll(bomb), 1000)));
    for (const QString& archive : {bomb, liar}) {
        QString media;
        QByteArray gfx;
        EXPECT_FALSE(ExtractZipArchive(archive, media, gfx, ZIP_HAS_CDG | ZIP_HAS_MP3)) << qPrintable(archive);
        EXPECT_TRUE(media.isEmpty());
    }
    // The outside program's route: the listing's total decides before anything is unpacked.
    const QString unpacked = QFileInfo(GetTempWorkPath(QStringLiteral("_unzip"))).canonicalFilePath();
    // Taken before the call, since earlier tests may have left folders here; only a new one would
    // count against the refusal.
    const QStringList before = QDir(unpacked).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QString media;
    QByteArray gfx;
    EXPECT_FALSE(ExtractZipArchiveWithTool(bomb, media, gfx, ZIP_HAS_CDG | ZIP_HAS_MP3));
    EXPECT_TRUE(media.isEmpty());
    EXPECT_EQ(QDir(unpacked).entryList(QDir::Dirs | QDir::NoDotAndDotDot), before) << "nothing left on disk";
    // Straight through the helper: each limit, and what stays inside them.
    struct Case {
        const char* pszWhat;
        QByteArray data;
        ZipEntryLimits limits;
        bool bOk;
    };
    // Bytes that change from place to place compress far less than the zeros and stay within the
    // default ratio. The "size" row therefore fails on its 3 MiB against a limit of 1 MiB.
    QByteArray noise(3 * 1024 * 1024, '\0');
    for (qsizetype i = 0; i < noise.size(); ++i)
        noise[i] = static_cast<char>((i * 2654435761u) >> 13);
    const Case cases[] = {
        {"ratio", zeros, {}, false},
        {"size", noise, {1024 * 1024, 200}, false},
        {"inside both", noise, {}, true},
        {"tiny and very compressible", QByteArray(4000, 'a'), {}, true},
    };
    for (const Case& c : cases) {
        // Each row writes the same archive name again, so the handle is closed at the end of the
        // row before the file is replaced.
        const QString path = MakeZip("one.zip", {{"entry.bin", c.data}});
        unzFile zip = unzOpen64(QFile::encodeName(path).constData());
        ASSERT_NE(zip, nullptr);
        ASSERT_EQ(unzGoToFirstFile(zip), UNZ_OK);
        QByteArray out;
        QString why;
        EXPECT_EQ(ReadZipEntryBounded(zip, out, c.limits, &why), c.bOk) << c.pszWhat << ": " << qPrintable(why);
        // A refused entry must leave the buffer empty, with no partly inflated data for the caller
        // to pick up.
        EXPECT_EQ(out.size(), c.bOk ? c.data.size() : 0) << c.pszWhat;
        unzClose(zip);
    }
}

}  // namespace
