/*
 * Checks how a song list file is converted into a cache of plain records and when that cache is
 * used again. ConvertListFileToJukeCache names the cache after the CRC of the source, writes it as
 * UTF-16 into a LoadJuke folder, puts a ".src" proof beside it and records the number of records
 * in the "Juke" section of the application's settings file. The tests feed it lists in several
 * encodings and layouts, lists it must refuse, and caches that were damaged, edited or lost. File
 * times set far back show whether a cache was rewritten or left alone. The fixture gives each test
 * its own folder and settings file.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "common/TestUtil.h"
#include "shell/IniFile.h"
#include "shell/JukeCache.h"
#include "shell/Paths.h"
#include "shell/SongListTextFile.h"
#include "shell/TextFileFixtures.h"

using namespace textfixture;

namespace {

const QString kHeader = QString::fromUtf16(kPlaylistHeaderLine);

class JukeCacheTest : public ::testing::Test {
protected:
    // The converter records its counts through the application-wide settings file, so a file of
    // this test's own is put in its place. The former pointer is kept and put back in TearDown,
    // before m_pIni is destroyed.
    void SetUp() override
    {
        m_strDir = kttest::MakeTempFolder(QStringLiteral("juke"));
        m_strWork = m_strDir + QStringLiteral("/work");
        m_pIni = std::make_unique<CIniFile>(m_strDir + QStringLiteral("/KT420Mini.ini"));
        m_pOldIni = GetAppIniFile();
        SetAppIniFile(m_pIni.get());
    }
    void TearDown() override { SetAppIniFile(m_pOldIni); }
    // The counts recorded in section "Juke".
    QList<QPair<QString, int>> Counts() const
    {
        QList<QPair<QString, int>> out;
        // Each key is the name of a cache file and its value the number of records; -1 would show
        // a key that has no number.
        for (const QString& k : m_pIni->GetKeyNames(QStringLiteral("Juke")))
            out.append({k, m_pIni->GetInt(QStringLiteral("Juke"), k, -1)});
        return out;
    }
    QString Path(const char* name) const { return m_strDir + QLatin1Char('/') + QLatin1String(name); }
    QString m_strDir, m_strWork;
    std::unique_ptr<CIniFile> m_pIni;
    CIniFile* m_pOldIni = nullptr;
};

// Builds one record of eight fields separated by "|". It serves both as an input line and as the
// expected cache line, because records under a playlist header pass through unchanged unless a
// language line applies.
QString Rec(const char* index, const QString& title)
{
    return QString::fromUtf8(index) + QLatin1Char('|') + title + QStringLiteral("|A|f.mp3|D:\\Karaoke\\Pop|al|c|i");
}

TEST_F(JukeCacheTest, CrcNamesTheCache)
{
    const QString p = Path("check.txt");
    ASSERT_TRUE(kttest::WriteAll(p, QByteArray("123456789")));
    // This is the standard check value of CRC-32 for the digits 1 to 9.
    EXPECT_EQ(JukeFileCrc32(p), 0xCBF43926u);
    // A file that cannot be read gives 0, which is why the cache of a missing list is named
    // 00000000.txt in a later test.
    EXPECT_EQ(JukeFileCrc32(Path("missing.txt")), 0u);
    // 10000 bytes make two full blocks of 4096 and a rest of 1808, so the CRC has to be carried
    // from block to block.
    QByteArray big(10000, 'a');
    ASSERT_TRUE(kttest::WriteAll(p, big));
    EXPECT_EQ(JukeFileCrc32(p), 0x467ED497u);  // reads across 4096-byte blocks

    const QString src = Path("list.txt");
    ASSERT_TRUE(kttest::WriteAll(src, Utf16File({kHeader, ";", Rec("000001", "T"), ";"})));
    const JukeCacheResult a = ConvertListFileToJukeCache(src, m_strWork);
    const QByteArray first = kttest::ReadAll(a.strCachePath);
    const JukeCacheResult b = ConvertListFileToJukeCache(src, m_strWork);
    ASSERT_TRUE(a.bOk);
    EXPECT_EQ(a.strCachePath, b.strCachePath);
    // The CRC is padded with zeros to 8 lower-case hex digits, so names have one length even when
    // the leading digits are 0.
    EXPECT_EQ(QFileInfo(a.strCachePath).fileName(),
              QStringLiteral("%1.txt").arg(JukeFileCrc32(src), 8, 16, QLatin1Char('0')));
    EXPECT_EQ(QFileInfo(a.strCachePath).absolutePath(), QFileInfo(m_strWork + "/LoadJuke").absoluteFilePath());
    EXPECT_EQ(kttest::ReadAll(b.strCachePath), first);
    // The header and the ";" lines do not reach the cache; the one record does.
    EXPECT_EQ(first, Utf16File({Rec("000001", "T")}));
    ASSERT_EQ(Counts().size(), 1);
    EXPECT_EQ(Counts()[0], qMakePair(QFileInfo(a.strCachePath).fileName(), 1));
}

TEST_F(JukeCacheTest, ConversionTable)
{
    const QString folder = QFileInfo(Path("x")).absolutePath();
    // A line in fixed columns: 5 characters of number, a title padded to 39, then the artist from
    // column 44, counted from 0. The title holds "UTF8" to show that the word marks the encoding
    // in a comment line but not in a record.
    const QString fixed = QStringLiteral("00012") + QStringLiteral(u"Caf\u00e9 UTF8 mix").leftJustified(39) +
                          QStringLiteral("Artist");
    struct Case {
        const char* name;
        QByteArray bytes;
        QStringList expected;
    };
    // In header mode a line such as "#jpn" adds a "|lang=jpn" field to the records after it.
    // Without a header the record is rebuilt as index, title, artist, file name and folder of the
    // source list, and the language is joined to the folder as ",lang=eng". Fixed-column lines
    // carry no file name, so it is made from the number: 00012 gives 00012.cdg.
    const QList<Case> cases = {
        {"UTF-8 with a mark and a playlist header: header mode",
         Utf8File({kHeader, ";", Rec("000001", QStringLiteral(u"\u6b4c")), "#jpn", Rec("000002", "B"), ";"}),
         {Rec("000001", QStringLiteral(u"\u6b4c")), Rec("000002", "B") + "|lang=jpn"}},
        {"unmarked UTF-8 announced by a // line",
         Utf8File({"// juke list utf8", QStringLiteral(u"0001.cdg|000001|\uac00\uc218|Zo\u00e9")}, false),
         {QStringLiteral(u"000001|\uac00\uc218|Zo\u00e9|0001.cdg|") + folder}},
        {"a first record holding UTF8 in its title is kept",
         CodePageFile({fixed, QStringLiteral("00013") + QStringLiteral("Next").leftJustified(39) + "B"}, 1252),
         {QStringLiteral(u"00012|Caf\u00e9 UTF8 mix|Artist|00012.cdg|") + folder, "00013|Next|B|00013.cdg|" + folder}},
        {"// comments are skipped and a language line tags the path",
         CodePageFile({"// made by hand", "0002.cdg|000002|T|A", "#eng", "0003.cdg|000003|U|B"}, 1252),
         {"000002|T|A|0002.cdg|" + folder, "000003|U|B|0003.cdg|" + folder + ",lang=eng"}},
    };
    // The cases share one source path; their bytes differ, so each gets a cache of its own and
    // none can be answered from the one before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString src = Path("src.txt");
        ASSERT_TRUE(kttest::WriteAll(src, c.bytes));
        const JukeCacheResult r = ConvertListFileToJukeCache(src, m_strWork);
        ASSERT_TRUE(r.bOk) << qPrintable(r.strError);
        EXPECT_EQ(r.nRecords, c.expected.size());
        EXPECT_EQ(kttest::ReadAll(r.strCachePath), Utf16File(c.expected));
    }
}

TEST_F(JukeCacheTest, NamingListIsSuccessWithNoRecords)
{
    const QString src = Path("naming.txt");
    // This header announces a naming list, whose rows are not songs. That is no error: the cache
    // exists with 0 bytes, not even a byte order mark, and no count is recorded.
    ASSERT_TRUE(kttest::WriteAll(src, Utf8File({";header : naming, format(|) : a,b,c", "1|2|3|4"})));
    const JukeCacheResult r = ConvertListFileToJukeCache(src, m_strWork);
    EXPECT_TRUE(r.bOk);
    EXPECT_EQ(r.nRecords, 0);
    EXPECT_TRUE(QFileInfo::exists(r.strCachePath));
    EXPECT_EQ(QFileInfo(r.strCachePath).size(), 0);
    EXPECT_TRUE(Counts().isEmpty());
}

TEST_F(JukeCacheTest, FailuresKeepTheOldCacheAndSayWhy)
{
    const QString src = Path("list.txt");
    ASSERT_TRUE(kttest::WriteAll(src, Utf16File({kHeader, Rec("000001", "T")})));
    // A good conversion comes first, so that the end of the test can prove the failures left its
    // cache, its proof and its count alone.
    const JukeCacheResult good = ConvertListFileToJukeCache(src, m_strWork);
    ASSERT_TRUE(good.bOk);
    const QByteArray cached = kttest::ReadAll(good.strCachePath);

    struct Case {
        const char* name;
        QByteArray bytes;
        const char* error;
    };
    // Line after line with a NUL character after a header: binary, not a list.
    QByteArray binary = Utf16File({kHeader});
    // The bytes include zeros, so the length 10 is given; without it the string would stop at the
    // first one.
    for (int i = 0; i < 6; ++i)
        binary += QByteArray("\x30\x00\x7C\x00\x00\x00\x41\x00\x0A\x00", 10);
    const QList<Case> cases = {
        {"tab in the sample", CodePageFile({"00001\tT\tA padded to more than forty-four characters"}, 1252),
         "Invalid ZEMO *.txt file"},
        {"empty", QByteArray(), "Invalid ZEMO *.txt file"},
        {"binary after a header", binary, "Invalid ZEMO Unicode *.txt file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString bad = Path("bad.txt");
        ASSERT_TRUE(kttest::WriteAll(bad, c.bytes));
        const JukeCacheResult r = ConvertListFileToJukeCache(bad, m_strWork);
        EXPECT_FALSE(r.bOk);
        EXPECT_EQ(r.nRecords, 0);
        EXPECT_EQ(r.strError, QString::fromUtf8(c.error));
        // A failure still names the path the cache would have had, so callers must look at bOk and
        // not at the path.
        EXPECT_FALSE(r.strCachePath.isEmpty());
    }
    const JukeCacheResult missing = ConvertListFileToJukeCache(Path("missing.txt"), m_strWork);
    EXPECT_FALSE(missing.bOk);
    EXPECT_EQ(missing.strError, QStringLiteral("Cannot load PlayList !!!"));
    EXPECT_TRUE(missing.strCachePath.endsWith(QStringLiteral("/LoadJuke/00000000.txt")));

    // The good cache was not touched, and no stray temporary files are left.
    EXPECT_EQ(kttest::ReadAll(good.strCachePath), cached);
    // What remains is the good cache and its ".src" proof; none of the failed runs added a file.
    EXPECT_EQ(QDir(m_strWork + "/LoadJuke").entryList(QDir::Files),
              (QStringList{QFileInfo(good.strCachePath).fileName(), QFileInfo(good.strCachePath).fileName() + ".src"}));
    // The one count is that of the good list; failures record none.
    EXPECT_EQ(Counts().size(), 1);
}

// When the cache file was last written.
QDateTime WrittenAt(const QString& strPath)
{
    return QFileInfo(strPath).fileTime(QFileDevice::FileModificationTime);
}

void SetWrittenAt(const QString& strPath, const QDateTime& at)
{
    // Opening for reading is enough to set the time and leaves the content as it is. A failed
    // ASSERT here ends this helper, not the test that called it.
    QFile file(strPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    ASSERT_TRUE(file.setFileTime(at, QFileDevice::FileModificationTime));
}

TEST_F(JukeCacheTest, WholeCacheIsReusedAndAnyOtherRebuilt)
{
    const QString src = Path("library.txt");
    const QStringList records{Rec("000001", "One"), Rec("000002", QStringLiteral(u"\u6b4c")), Rec("000003", "Three")};
    ASSERT_TRUE(kttest::WriteAll(src, Utf16File(QStringList{kHeader, ";"} + records + QStringList{";"})));
    const JukeCacheResult first = ConvertListFileToJukeCache(src, m_strWork);
    ASSERT_TRUE(first.bOk);
    const QByteArray whole = kttest::ReadAll(first.strCachePath);
    ASSERT_EQ(whole, Utf16File(records));
    // A rewrite would stamp the file with the present, so a time 30 days back that survives proves
    // that the file was not written.
    const QDateTime old = QDateTime::currentDateTimeUtc().addDays(-30);

    // Unchanged source, whole cache: the file is left as it is and its records come back.
    SetWrittenAt(first.strCachePath, old);
    const JukeCacheResult again = ConvertListFileToJukeCache(src, m_strWork);
    ASSERT_TRUE(again.bOk);
    EXPECT_EQ(again.strCachePath, first.strCachePath);
    EXPECT_EQ(again.nRecords, 3);
    // The text must be the same whether it was converted or read back from the cache, so callers
    // cannot tell the two apart.
    EXPECT_EQ(again.strText, first.strText);
    EXPECT_EQ(WrittenAt(again.strCachePath), old);
    EXPECT_EQ(kttest::ReadAll(again.strCachePath), whole);

    struct Torn {
        const char* name;
        QByteArray bytes;
    };
    // Each entry spoils the cache in a way a check could miss: 6 bytes are three UTF-16 units, the
    // second case ends neatly but has 2 records instead of 3, and mid(2) removes just the byte
    // order mark.
    const QList<Torn> torn = {
        {"cut inside a line", whole.left(whole.size() - 6)},
        {"cut after a line", Utf16File(records.mid(0, 2))},
        {"a line too many", Utf16File(records + QStringList{Rec("000004", "Four")})},
        {"empty", QByteArray()},
        {"without its mark", whole.mid(2)},
    };
    for (const Torn& t : torn) {
        SCOPED_TRACE(t.name);
        ASSERT_TRUE(kttest::WriteAll(first.strCachePath, t.bytes));
        // Writing the damaged bytes renewed the file's time, so it has to be set back after the
        // write; otherwise the EXPECT_NE below would prove nothing.
        SetWrittenAt(first.strCachePath, old);
        const JukeCacheResult r = ConvertListFileToJukeCache(src, m_strWork);
        ASSERT_TRUE(r.bOk);
        EXPECT_EQ(r.nRecords, 3);
        EXPECT_EQ(r.strText, first.strText);
        EXPECT_EQ(kttest::ReadAll(r.strCachePath), whole);
        EXPECT_NE(WrittenAt(r.strCachePath), old);
    }
    // Just the cache is removed and its proof stays, so the proof alone must not pass for a hit.
    QFile::remove(first.strCachePath);
    const JukeCacheResult gone = ConvertListFileToJukeCache(src, m_strWork);
    ASSERT_TRUE(gone.bOk);
    EXPECT_EQ(kttest::ReadAll(gone.strCachePath), whole);

    // A changed source has a cache of its own; the old one stays beside it.
    ASSERT_TRUE(kttest::WriteAll(src, Utf16File({kHeader, ";", Rec("000009", "Nine"), ";"})));
    const JukeCacheResult changed = ConvertListFileToJukeCache(src, m_strWork);
    ASSERT_TRUE(changed.bOk);
    // New bytes give a new CRC and so a new name; the old cache is not overwritten, and both
    // counts stay recorded.
    EXPECT_NE(changed.strCachePath, first.strCachePath);
    EXPECT_EQ(changed.nRecords, 1);
    EXPECT_EQ(kttest::ReadAll(changed.strCachePath), Utf16File({Rec("000009", "Nine")}));
    EXPECT_EQ(kttest::ReadAll(first.strCachePath), whole);
    EXPECT_EQ(Counts().size(), 2);
}

TEST_F(JukeCacheTest, ACacheIsReusedOnlyForTheProvablySameSource)
{
    const QString src = Path("songs.txt");
    const QStringList records{Rec("000001", "One"), Rec("000002", "Two")};
    ASSERT_TRUE(kttest::WriteAll(src, Utf16File(QStringList{kHeader, ";"} + records + QStringList{";"})));
    const JukeCacheResult first = ConvertListFileToJukeCache(src, m_strWork);
    ASSERT_TRUE(first.bOk);
    const QByteArray whole = kttest::ReadAll(first.strCachePath);

    // The cache edited to rows of the same count and length: rewritten from the source.
    const QStringList forged{Rec("000001", "Owe"), Rec("000002", "Twa")};
    ASSERT_TRUE(kttest::WriteAll(first.strCachePath, Utf16File(forged)));
    ASSERT_EQ(kttest::ReadAll(first.strCachePath).size(), whole.size());
    const JukeCacheResult edited = ConvertListFileToJukeCache(src, m_strWork);
    ASSERT_TRUE(edited.bOk);
    EXPECT_EQ(edited.strText, first.strText);
    EXPECT_EQ(kttest::ReadAll(first.strCachePath), whole);

    // The same bytes written again later: not provably the same file, so converted anew.
    const QDateTime old = QDateTime::currentDateTimeUtc().addDays(-30);
    SetWrittenAt(first.strCachePath, old);
    // The source's bytes, and so its CRC and the cache path, stay the same while its time moves. A
    // matching name is therefore not enough for reuse.
    SetWrittenAt(src, QDateTime::currentDateTimeUtc().addSecs(-5));
    const JukeCacheResult touched = ConvertListFileToJukeCache(src, m_strWork);
    ASSERT_TRUE(touched.bOk);
    EXPECT_EQ(touched.strText, first.strText);
    EXPECT_NE(WrittenAt(touched.strCachePath), old);

    // And now left alone: the same source, the same whole cache.
    SetWrittenAt(first.strCachePath, old);
    const JukeCacheResult same = ConvertListFileToJukeCache(src, m_strWork);
    ASSERT_TRUE(same.bOk);
    EXPECT_EQ(WrittenAt(same.strCachePath), old);
    EXPECT_EQ(same.strText, first.strText);

    // Without its proof a cache is not trusted.
    QFile::remove(first.strCachePath + ".src");
    ASSERT_TRUE(kttest::WriteAll(first.strCachePath, Utf16File(forged)));
    const JukeCacheResult unproved = ConvertListFileToJukeCache(src, m_strWork);
    ASSERT_TRUE(unproved.bOk);
    EXPECT_EQ(unproved.strText, first.strText);
    EXPECT_TRUE(QFileInfo::exists(first.strCachePath + ".src"));
}

TEST_F(JukeCacheTest, DefaultWorkFolderIsThePrivateTempWorkFolder)
{
    const QString src = Path("list.txt");
    ASSERT_TRUE(kttest::WriteAll(src, Utf16File({kHeader, Rec("000001", "T")})));
    // With no work folder given, the cache goes to the LoadJuke folder under the program's
    // temporary work path.
    const JukeCacheResult r = ConvertListFileToJukeCache(src);
    ASSERT_TRUE(r.bOk);
    EXPECT_EQ(QFileInfo(r.strCachePath).absolutePath(), QFileInfo(GetTempWorkPath("LoadJuke")).absoluteFilePath());
    EXPECT_EQ(kttest::ReadAll(r.strCachePath), Utf16File({Rec("000001", "T")}));
    // That folder lies outside this test's own temporary one, so the cache is removed by hand.
    QFile::remove(r.strCachePath);
}

}  // namespace
