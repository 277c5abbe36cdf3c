/*
 * Builds song indexes in a temporary data root from small hand-made libraries and checks the files
 * on disk byte by byte or field by field. The fixture writes two reading tables, loads them and
 * hands them to the builder with a fake host, which supplies the settings and records what the
 * builder calls back. Most tests go through BuildSongIndex, which leads from item records to index
 * lines, songbook, record files and, with the touch interface on, the sorted language files in a
 * zip; others call a single step with lines made by hand. The data root has to be set before a
 * path is asked for, and the host's stored profile carries the version from one build to the next.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <functional>
#include <map>

#include <unzip.h>
#include <zlib.h>

#include "common/TestUtil.h"
#include "library/songindex/SongIndex.h"
#include "lists/ItemLine.h"
#include "shell/SongListTextFile.h"
#include "platform/DataRoot.h"
#include "shell/Paths.h"

namespace {

// Reading tables made to the loader's line rules: five ideographs, one with two readings, one with ü.
const char kDict[] =
    "\xEF\xBB\xBF"
    "dict[0x4e2d]=\"zh\xC5\x8Dng,zh\xC3\xB2ng\";\n"  // 中 zhōng, zhòng
    "dict[0x56fd]=\"gu\xC3\xB3\";\n"                 // 国 guó
    "dict[0x7eff]=\"l\xC7\x9C\";\n"                  // 绿 lǜ
    "dict[0x884c]=\"x\xC3\xADng,h\xC3\xA1ng\";\n"    // 行 xíng, háng
    "dict[0x597d]=\"h\xC7\x8Eo\";\n";                // 好 hǎo
// The tones table turns an accented vowel into its plain letter and a tone digit, which is how
// "zhōng" comes out as ZHONG1 in the sorted files. The literal is broken after \xBC because a hex
// escape takes in every hex digit that follows, so an adjoining 4 would become part of it. Only
// zhong, guo and hao have an entry in the first table, yet the tests also expect LV4, XING2 and
// HANG2.
const char kCjst[] =
    "var pinyin2zhuyin = {\n"
    "zhong:'\xE3\x84\x93\xE3\x84\xA8\xE3\x84\xA5',\n"
    "guo:'\xE3\x84\x8D\xE3\x84\xA8\xE3\x84\x9B',\n"
    "hao:'\xE3\x84\x8F\xE3\x84\xA0',\n"
    "};\n"
    "var tones = {\n"
    "'\xC5\x8D':\"o1\",\n"
    "'\xC3\xB2':\"o4\",\n"
    "'\xC3\xB3':\"o2\",\n"
    "'\xC3\xAD':\"i2\",\n"
    "'\xC3\xA1':\"a2\",\n"
    "'\xC7\x8E':\"a3\",\n"
    "'\xC7\x9C':\"\xC3\xBC"
    "4\",\n"
    "};\n"
    "var __zhuyinTones = '\xCB\x99 \xCB\x8A\xCB\x87\xCB\x8B';\n";

QString U(const char* s)
{
    return QString::fromUtf8(s);
}

// Stands in for the application. Settings are plain fields a test can change between builds, and
// calls from the builder are counted or collected. The recorder list functions used by the tests
// are inherited from the base class. The struct can be copied, which one test uses to repeat a
// build with the same settings.
struct FakeHost : CSongIndexHost {
    // Keys are section and name joined by a slash, as in "ServerView/QtrakPlaylist", where the
    // builder keeps the version of its last build.
    std::map<QString, QString> profile;
    // Turns on the step that writes the sorted files and sortable.zip; off by default, so a plain
    // build stops before it.
    bool bTouch = false;
    // Suppresses the sorted files even when bTouch is set.
    bool bTrellis = false;
    // Stays 0 throughout these tests; the key modes are tried through SetIndexKeyMode instead.
    int nExchange = 0;
    // Compared with the version in the profile: a difference makes the builder reset the web data.
    QString strVersion = QStringLiteral("3.0.1.564");
    QString strTitle = QStringLiteral("Master list.txt");
    int nOpen = 0, nClose = 0, nCleared = 0;
    QStringList favourites;
    // One text for each progress report. An empty list after a build is how the tests tell that no
    // file was made.
    QStringList progress;

    QString GetVersionText() const override { return strVersion; }
    QString GetProfileString(const QString& s, const QString& k) const override
    {
        // Looks the key up without adding it, so a missing entry gives a null string and the map
        // stays as it was.
        auto it = profile.find(s + u'/' + k);
        return it == profile.end() ? QString() : it->second;
    }
    void WriteProfileString(const QString& s, const QString& k, const QString& v) override
    {
        profile[s + u'/' + k] = v;
    }
    bool IsTouchInterfaceEnabled() const override { return bTouch; }
    bool IsStartTrellis() const override { return bTrellis; }
    int GetExchangeIndexSetting() const override { return nExchange; }
    void LoadFavoriteIndex(const QString& f) override { favourites << f; }
    void ClearUploadedMedia() override { ++nCleared; }
    QString GetListTitle() const override { return strTitle; }
    void OpenSortProgress() override { ++nOpen; }
    void ShowSortProgress(int n, const QString& t) override { progress << QStringLiteral("%1 %2").arg(n).arg(t); }
    void CloseSortProgress() override { ++nClose; }
};

// Makes a record from UTF-8 literals on top of the defaults of MakeItem. The folder is the same
// for every item; the index lines are expected to leave it out. Callers change flags, numbers and
// the remaining texts afterwards.
_ITEMINFO Item(const char* index, const char* title, const char* artist, const char* file, const char* lang,
               const char* album = "")
{
    _ITEMINFO item = itemlist::MakeItem();
    itemlist::SetText(item.szIndex, U(index));
    itemlist::SetText(item.szTitle, U(title));
    itemlist::SetText(item.szArtist, U(artist));
    itemlist::SetText(item.szFileName, U(file));
    itemlist::SetText(item.szFolder, U("/songs"));
    itemlist::SetText(item.szAlbum, U(album));
    itemlist::SetText(item.szLanguage, U(lang));
    return item;
}

// Sixty characters, longer than the title fields: the songbook keeps 48 of them, a record field 47
// and a closing NUL.
const char kLong60[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz01234567";

// Fourteen rows, each there for a certain rule. Tests address them by position, not by index
// number: number 000011 is skipped, so position 10 is 000012, 12 is the cloud row and 13 the
// hidden one. A row put in the middle would shift those expectations, and any new row changes the
// counts.
std::vector<_ITEMINFO> Library()
{
    std::vector<_ITEMINFO> v;
    v.push_back(Item("000001", "Hello", "Adele", "0001 Hello.mp3;0001 Hello.cdg", "eng", "25"));
    // No language: the index line then has no lang field, while the songbook and the record files
    // say eng.
    v.push_back(Item("000002", "Yesterday", "Beatles", "1002 Yesterday.mp3", "", "Help"));
    v.push_back(Item("000003", "<12>Song", "<3>Hikaru", "abc.mp3", "jpn"));
    // This row and the next three carry the four Chinese tags chi, zhs, zht and zho, which the
    // language split treats differently.
    v.push_back(Item("000004", "\"中 国\"", "好", "x.mp3", "chi"));
    v.push_back(Item("000005", "绿 行", "好", "y.mp3", "zhs"));
    v.push_back(Item("000006", "中国好", "国", "z.mp3", "zht"));
    v.push_back(Item("000007", "国", "中", "w.mp3", "zho"));
    v.push_back(Item("000008", "Chanson", "Piaf", "v.mp3", "fre"));
    // Overlong title and artist, and a file name whose leading number is 0, which must not count
    // as a numbered file.
    v.push_back(Item("000009", kLong60, "Long Artist Name That Runs Past Twenty Four", "0 start.mp3", "eng"));
    v.push_back(Item("000010", "1 Love", "Adele", "u.mp3", "eng", "25"));
    // Lower-case twin of the artist in the first row, for the test that artist blocks ignore case.
    v.push_back(Item("000012", "apple", "adele", "t.mp3", "eng"));
    v.push_back(Item("000013", "Pipe|Title", "Band", "s.mp3", "eng"));
    _ITEMINFO cloud = Item("100001", "Cloud Song", "Cloud Band", "c.mp3", "kca");
    cloud.dwFlags |= ITEM_CLOUD;
    v.push_back(cloud);
    _ITEMINFO hidden = Item("000014", "Hidden", "Nobody", "r.mp3", "eng");
    // Both flags have to go: a row with either of them still gets a record. Without them the row
    // is left out of the record files but stays in the index list and the songbook.
    hidden.dwFlags &= ~(ITEM_SHOWN | ITEM_FILTERED_OUT);
    v.push_back(hidden);
    return v;
}

// Reads a UTF-16 little-endian file and splits it at CR LF. The last line must end with CR LF too,
// and a CR or LF standing alone inside a line fails the test. The checks do not stop the caller,
// so the lines are returned in any case.
QStringList ReadUtf16Lines(const QString& path, bool* pBom = nullptr)
{
    const QByteArray b = kttest::ReadAll(path);
    if (pBom)
        *pBom = b.startsWith("\xFF\xFE");
    // Too short to hold even the byte order mark: no lines. A file with just the mark and one CR
    // LF gives one empty line instead.
    if (b.size() < 2)
        return {};
    // The first two bytes are skipped whether or not they are the mark; a caller that cares passes
    // pBom. The cast reads the units in the byte order of the machine, so it expects a
    // little-endian one.
    QString s = QString::fromUtf16(reinterpret_cast<const char16_t*>(b.constData() + 2), (b.size() - 2) / 2);
    EXPECT_TRUE(s.endsWith(QStringLiteral("\r\n"))) << qPrintable(path);
    s.chop(2);
    const QStringList lines = s.split(QStringLiteral("\r\n"));
    for (const QString& l : lines)
        EXPECT_FALSE(l.contains(u'\n') || l.contains(u'\r'));
    return lines;
}

// Reads a fixed-width text out of a record. The offset counts bytes but the width counts UTF-16
// units, so a field of 24 units takes 48 bytes and holds at most 23 characters before its NUL.
QString Utf16Field(const QByteArray& rec, int offset, int units)
{
    QString s;
    for (int i = 0; i < units; ++i) {
        // Low byte first. The casts to unsigned char stop a byte of 0x80 or more from being
        // sign-extended and filling the upper bits.
        const char16_t u = static_cast<char16_t>(static_cast<unsigned char>(rec[offset + 2 * i]) |
                                                 (static_cast<unsigned char>(rec[offset + 2 * i + 1]) << 8));
        if (!u) {
            // Zero-filled to the end of the field.
            for (int k = 2 * i; k < 2 * units; ++k)
                EXPECT_EQ(rec[offset + k], '\0');
            return s;
        }
        s += QChar(u);
    }
    // A text that fills the field with no room for the NUL is an error, since a reader would run
    // on into the next field.
    ADD_FAILURE() << "field without NUL at " << offset;
    return s;
}

// Reads a little-endian 32-bit number by starting at the highest byte and shifting: bytes 2A 00 00
// 00 give 42.
quint32 U32(const QByteArray& b, int off)
{
    quint32 v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(b[off + i]);
    return v;
}

// Lists the entry names of an archive in sorted order. One that can't be opened gives an empty
// list, so it shows up when the caller compares the names.
QStringList ZipEntries(const QString& path)
{
    QStringList names;
    unzFile z = unzOpen64(QFile::encodeName(path).constData());
    if (!z)
        return names;
    for (int r = unzGoToFirstFile(z); r == UNZ_OK; r = unzGoToNextFile(z)) {
        // Names have to be shorter than the buffer, because minizip adds the closing NUL only when
        // there is room for it.
        char name[512];
        unz_file_info64 info;
        unzGetCurrentFileInfo64(z, &info, name, sizeof name, nullptr, 0, nullptr, 0);
        names << QString::fromUtf8(name);
    }
    unzClose(z);
    names.sort();
    return names;
}

// Gives each test its own data root, the loaded reading tables, a fake host and a builder
// connected to both.
class SongIndexTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Kept so that TearDown can put it back for later tests in the same process.
        m_strOldHome = qEnvironmentVariable("KT420_HOME");
        m_strHome = kttest::MakeTempFolder(QStringLiteral("songindex"));
        qputenv("KT420_HOME", m_strHome.toUtf8());
        // The reset comes after the variable is changed and before the first path is asked for, so
        // that the paths below lie in the temporary folder.
        platform::ResetDataRoot();
        const QString utility = GetDocumentsAppPath(QStringLiteral("Utility"));
        QDir().mkpath(utility);
        ASSERT_TRUE(kttest::WriteAll(utility + "/dict-zi.js", QByteArray(kDict)));
        ASSERT_TRUE(kttest::WriteAll(utility + "/cjst.js", QByteArray(kCjst)));
        m_tables.LoadReadingTables(utility);
        m_pBuilder = std::make_unique<CSongIndexBuilder>(&m_tables, &m_host);
        // Points at a script that isn't there, so by default no outside converter runs and
        // Japanese songs get no readings. Tests that want one assign the path returned by
        // Converter.
        m_pBuilder->m_strConverterScript = m_strHome + QStringLiteral("/no-such/cli-apps.js");
    }
    void TearDown() override
    {
        qputenv("KT420_HOME", m_strOldHome.toUtf8());
        platform::ResetDataRoot();
    }
    QString Work(const QString& name) const { return NativePath(GetSystemDriveAppPath(name)); }
    QString Temp(const QString& name) const { return Work(QStringLiteral("index/temp/")) + name; }
    // Writes a script body into the test's own folder and returns its path, ready for
    // m_strConverterScript.
    QString Converter(const char* body)
    {
        const QString dir = m_strHome + QStringLiteral("/install/nodejs");
        QDir().mkpath(dir);
        EXPECT_TRUE(kttest::WriteAll(dir + "/cli-apps.js", QByteArray(body)));
        return dir + "/cli-apps.js";
    }

    QString m_strOldHome, m_strHome;
    CReadingTables m_tables;
    FakeHost m_host;
    // Declared after the tables and the host whose addresses it is given, so it is destroyed
    // before them.
    std::unique_ptr<CSongIndexBuilder> m_pBuilder;
};

// An empty library removes the old index list and songbook and returns an empty path, but does not
// touch the record files or the stored version.
TEST_F(SongIndexTest, EmptyListDeletesIndexFilesAndLeavesTheRestAlone)
{
    QDir().mkpath(Work("index"));
    QDir().mkpath(Work("Temp"));
    ASSERT_TRUE(kttest::WriteAll(Work("index/qtrakplaylist.txt"), "old"));
    ASSERT_TRUE(kttest::WriteAll(Work("index/songbook.dat"), "old"));
    ASSERT_TRUE(kttest::WriteAll(Work("Temp/qtrakinfo.dat"), "keep"));
    // An older version than the host's. It must still be there afterwards: a build with no songs
    // does not record itself as done.
    m_host.profile["ServerView/QtrakPlaylist"] = "1.0";

    EXPECT_EQ(m_pBuilder->BuildSongIndex({}, QString(), FALSE), QString());
    EXPECT_FALSE(QFileInfo::exists(Work("index/qtrakplaylist.txt")));
    EXPECT_FALSE(QFileInfo::exists(Work("index/songbook.dat")));
    EXPECT_EQ(kttest::ReadAll(Work("Temp/qtrakinfo.dat")), QByteArray("keep"));
    EXPECT_EQ(m_host.profile["ServerView/QtrakPlaylist"], "1.0");
    // The submit page is there even with no songs, and the progress window is opened and closed
    // once as in a normal build.
    EXPECT_TRUE(QFileInfo::exists(Work("index/submit.html")));
    EXPECT_EQ(m_host.nOpen, 1);
    EXPECT_EQ(m_host.nClose, 1);
    // The bound for an empty list. With Library() it is 100001, the number of the cloud row.
    EXPECT_EQ(m_pBuilder->State().nIndexBound, 99999);
}

// Follows one library through the index list, the songbook, the web copy and the view state, and
// shows where the same song is written differently in each.
TEST_F(SongIndexTest, IndexListAndSongbookFromTheLibrary)
{
    const auto items = Library();
    const QString path = m_pBuilder->BuildSongIndex(items, QStringLiteral("/lists/Master list.txt"), FALSE);
    EXPECT_EQ(path, Work("index/songbook.dat"));
    EXPECT_EQ(m_host.profile["ServerView/QtrakPlaylist"], "3.0.1.564");
    EXPECT_EQ(m_host.favourites, QStringList{"/lists/Master list.txt"});

    bool bBom = false;
    const QStringList lines = ReadUtf16Lines(Work("index/qtrakplaylist.txt"), &bBom);
    EXPECT_TRUE(bBom);
    // One line for each record, the hidden one included.
    ASSERT_EQ(lines.size(), static_cast<qsizetype>(items.size()));
    // File-name-only form: the first ";" part of the file, empty path.
    EXPECT_EQ(lines[0].section(u'|', 0, 5), U("000001|Hello|Adele|0001 Hello.mp3||25"));
    EXPECT_TRUE(lines[0].endsWith(U("|lang=eng")));
    // The untagged song keeps no language here, although the songbook below lists it as eng.
    EXPECT_FALSE(lines[1].contains(U("lang=")));
    // Japanese lines lose the reading prefix; Chinese titles lose quotes and blanks between ideographs.
    EXPECT_EQ(lines[2].section(u'|', 1, 2), U("Song|Hikaru"));
    EXPECT_EQ(lines[3].section(u'|', 1, 2), U("中国|好"));
    EXPECT_EQ(lines[4].section(u'|', 1, 1), U("绿行"));
    // "zho" is not one of the normalised tags and stays as given.
    EXPECT_TRUE(lines[6].endsWith(U("|lang=zho")));
    // A "|" inside a title does not add a field.
    EXPECT_EQ(lines[11].section(u'|', 1, 1), U("Pipe Title"));
    // Same number of separators as a normal line, so the blank put in place of "|" keeps the later
    // fields in their columns.
    EXPECT_EQ(lines[11].count(u'|'), lines[0].count(u'|'));
    // The cloud row's catalogue code is not a language.
    EXPECT_FALSE(lines[12].contains(U("lang=")));

    const QByteArray book = kttest::ReadAll(Work("index/songbook.dat"));
    EXPECT_FALSE(book.startsWith("\xEF\xBB\xBF"));
    EXPECT_FALSE(book.contains('\r'));
    const QStringList b = QString::fromUtf8(book).split(u'\n');
    // Every line ends with a newline, so splitting gives one empty string more than there are
    // songs.
    ASSERT_EQ(b.size(), static_cast<qsizetype>(items.size()) + 1);
    EXPECT_EQ(b.last(), QString());
    // Language, number without leading zeros, title and artist, each followed by a separator.
    EXPECT_EQ(b[0], U("eng|1|Hello|Adele|"));
    EXPECT_EQ(b[1], U("eng|2|Yesterday|Beatles|"));
    EXPECT_EQ(b[2], U("jpn|3|Song|Hikaru|"));
    // The songbook keeps zho and fre as they were given; the record files turn them into chi and
    // fra.
    EXPECT_EQ(b[6], U("zho|7|国|中|"));
    EXPECT_EQ(b[7], U("fre|8|Chanson|Piaf|"));
    // Cut to 48 and 24 characters in full, because a text line needs no place for a NUL. The
    // record files fit one character less into fields of those widths.
    EXPECT_EQ(b[8], U("eng|9|") + U(kLong60).left(48) + U("|Long Artist Name That Ru|"));
    EXPECT_EQ(b[12], U("eng|100001|Cloud Song|Cloud Band|"));

    // The web songbook's copy of the index lines.
    const QByteArray web = kttest::ReadAll(Work("Lyriva/data/Master list.txt"));
    EXPECT_TRUE(web.startsWith("\xEF\xBB\xBF"));
    EXPECT_EQ(QString::fromUtf8(web.mid(3)), lines.join(U("\r\n")) + U("\r\n"));

    // View state: song numbers, numbered file names (the "0 start" file does not count).
    EXPECT_EQ(m_pBuilder->State().nIndexBound, 100001);
    // Two files start with a number above zero, 0001 and 1002; the larger is the bound and the
    // count is 2.
    EXPECT_EQ(m_pBuilder->State().nFileNumberBound, 1002);
    EXPECT_EQ(m_pBuilder->State().nNumberedFiles, 2);
    // The list was empty before the build, and the numbered files brought the entry in.
    EXPECT_EQ(m_host.GetRecorderList(), QStringList{"[Filename]"});
    // Without the touch interface no sorted files are made.
    EXPECT_FALSE(QFileInfo::exists(Work("index/sortable.zip")));
}

// Checks the byte layout of the three record files. Each starts with 8 bytes of header followed by
// records of fixed size, so record i is found by multiplication alone.
TEST_F(SongIndexTest, RecordFilesHaveTheirLayouts)
{
    const auto items = Library();
    m_pBuilder->BuildSongIndex(items, QString(), FALSE);
    const int n = static_cast<int>(items.size()) - 1;  // the row with neither shown flag is left out
    const QByteArray dat = kttest::ReadAll(Work("Temp/qtrakinfo.dat"));
    const QByteArray idx = kttest::ReadAll(Work("Temp/qtrakinfo.idx"));
    const QByteArray dat2 = kttest::ReadAll(Work("Temp/qtrakinfo2.dat"));
    // 196 bytes are a 4-byte number, a title of 48 units and an artist and album of 24 units each:
    // 4 + 96 + 48 + 48.
    ASSERT_EQ(dat.size(), 8 + 196 * n);
    // A record here is only the language, 4 units or 8 bytes.
    ASSERT_EQ(idx.size(), 8 + 8 * n);
    // 396 bytes are the same 196, then 24 units at 196, 24 at 244, 48 at 292 and the 4 units of
    // the language at 388.
    ASSERT_EQ(dat2.size(), 8 + 396 * n);
    for (const QByteArray* p : {&dat, &idx, &dat2}) {
        EXPECT_EQ(p->left(4), QByteArray("Wa1G"));
        // The unsigned suffix matters: the product is 3162240000, which fits 32 unsigned bits but
        // not a signed int.
        EXPECT_LT(U32(*p, 4), 366u * 24 * 360000);
    }
    const auto rec = [&](int i) { return dat.mid(8 + 196 * i, 196); };
    const auto rec2 = [&](int i) { return dat2.mid(8 + 396 * i, 396); };
    const auto lang = [&](int i) { return Utf16Field(idx.mid(8 + 8 * i, 8), 0, 4); };
    EXPECT_EQ(U32(rec(0), 0), 1u);
    EXPECT_EQ(Utf16Field(rec(0), 4, 48), U("Hello"));
    EXPECT_EQ(Utf16Field(rec(0), 100, 24), U("Adele"));
    EXPECT_EQ(Utf16Field(rec(0), 148, 24), U("25"));
    EXPECT_EQ(Utf16Field(rec(2), 4, 48), U("Song"));
    EXPECT_EQ(Utf16Field(rec(2), 100, 24), U("Hikaru"));
    // The second file keeps the reading prefix that the first one strips.
    EXPECT_EQ(Utf16Field(rec2(2), 4, 48), U("<12>Song"));
    // 47 characters, since the last of the 48 units is the NUL.
    EXPECT_EQ(Utf16Field(rec(8), 4, 48), U(kLong60).left(47));
    // The hidden row comes after the cloud row, so leaving it out doesn't shift this position.
    EXPECT_EQ(U32(rec(12), 0), 100001u);
    // Languages: untagged is eng, zho is chi, fre is fra, a cloud row eng.
    EXPECT_EQ(lang(0), U("eng"));
    EXPECT_EQ(lang(1), U("eng"));
    EXPECT_EQ(lang(6), U("chi"));
    EXPECT_EQ(lang(7), U("fra"));
    EXPECT_EQ(lang(12), U("eng"));
    EXPECT_EQ(Utf16Field(rec2(6), 388, 4), U("chi"));
    EXPECT_EQ(Utf16Field(rec2(1), 388, 4), U("eng"));
    // The album is stored twice in the second file, at 148 and again at 196.
    EXPECT_EQ(Utf16Field(rec2(0), 196, 24), U("25"));
    // Track, genre and year joined by dashes; here both numbers are 0 and the genre is empty.
    EXPECT_EQ(Utf16Field(rec2(0), 292, 48), U("0--0"));
    // Copies in the History folder.
    const QString history = NativePath(GetDocumentsAppPath(QStringLiteral("History")));
    EXPECT_EQ(kttest::ReadAll(history + "/qtrakinfo.dat"), dat);
    EXPECT_EQ(kttest::ReadAll(history + "/qtrakinfo.idx"), idx);
    EXPECT_EQ(kttest::ReadAll(history + "/qtrakinfo2.dat"), dat2);
}

// Writes a single record with every field of the second file filled, apart from BuildSongIndex.
// The names of the other two files come from the path given: q.dat leads to q.idx and q2.dat.
TEST_F(SongIndexTest, RecordFieldsOfTheSecondFile)
{
    _ITEMINFO item = Item("42", "Title", "Artist", "a.mp3", "", "Album");
    item.nTrack = 7;
    item.nYear = 1999;
    itemlist::SetText(item.szGenre, U("Pop"));
    itemlist::SetText(item.szMemo, U("a memo that is longer than twenty-four"));
    const QString path = Work("Temp") + "/q.dat";
    ASSERT_TRUE(m_pBuilder->WriteQtrakInfoFiles({item}, path));
    const QByteArray r = kttest::ReadAll(Work("Temp") + "/q2.dat").mid(8);
    ASSERT_EQ(r.size(), 396);
    EXPECT_EQ(U32(r, 0), 42u);
    EXPECT_EQ(Utf16Field(r, 148, 24), U("Album"));
    EXPECT_EQ(Utf16Field(r, 196, 24), U("Album"));
    // The memo is cut at 23 characters, the field of 24 units less its NUL.
    EXPECT_EQ(Utf16Field(r, 244, 24), U("a memo that is longer t"));
    EXPECT_EQ(Utf16Field(r, 292, 48), U("7-Pop-1999"));
    EXPECT_TRUE(QFileInfo::exists(Work("Temp") + "/q.idx"));
    // With no items the function reports failure.
    EXPECT_FALSE(m_pBuilder->WriteQtrakInfoFiles({}, path));
}

// The record of one item made the plain way, field by field from its texts, as a reference for the
// records the builder writes from the fields directly.
QByteArray ReferenceRecord(const _ITEMINFO& item, bool bSecond)
{
    // Starting from zeros supplies the closing NUL and the padding of each field, so put writes
    // just the characters.
    QByteArray r(bSecond ? 396 : 196, '\0');
    // Writes at most one character less than the field has units, low byte first. A cut to 48 made
    // before the call therefore still ends up as 47.
    const auto put = [&](int at, int units, const QString& s) {
        for (int i = 0; i < std::min<int>(static_cast<int>(s.size()), units - 1); ++i) {
            r[at + 2 * i] = static_cast<char>(s.at(i).unicode() & 0xFF);
            r[at + 2 * i + 1] = static_cast<char>(s.at(i).unicode() >> 8);
        }
    };
    const DWORD n = static_cast<DWORD>(itemlist::IndexNumber(item));
    for (int i = 0; i < 4; ++i)
        r[i] = static_cast<char>((n >> (8 * i)) & 0xFF);
    const QString title = itemlist::Text(item.szTitle), artist = itemlist::Text(item.szArtist);
    // The album is cut but not trimmed, unlike title and artist, so its outer blanks stay in the
    // record.
    const QString album = itemlist::Text(item.szAlbum).left(24);
    // A cloud row's code is dropped before the mapping below, which makes its language eng.
    // Trimming comes first as well, so " zho " is recognised and becomes chi.
    QString lang = (item.dwFlags & ITEM_CLOUD) ? QString() : itemlist::Text(item.szLanguage).trimmed();
    lang = lang.isEmpty() ? U("eng") : lang == U("zho") ? U("chi") : lang == U("fre") ? U("fra") : lang;
    if (!bSecond) {
        // The order counts: the prefix goes first, then the cut, and the blanks last. Leading
        // blanks thus use up part of the 48 characters before they are trimmed away.
        put(4, 48, CSongIndexBuilder::StripPrefix(title).left(48).trimmed());
        put(100, 24, CSongIndexBuilder::StripPrefix(artist).left(24).trimmed());
        put(148, 24, album);
        return r;
    }
    put(4, 48, title.left(48).trimmed());
    put(100, 24, artist.left(24).trimmed());
    put(148, 24, album);
    put(196, 24, album);
    put(244, 24, itemlist::Text(item.szMemo).left(24));
    put(292, 48, QStringLiteral("%1-%2-%3").arg(item.nTrack).arg(itemlist::Text(item.szGenre)).arg(item.nYear));
    // A longer tag is shortened to three characters: "zhtx" is stored as "zht".
    put(388, 4, lang.left(3));
    return r;
}

TEST_F(SongIndexTest, RecordFilesEqualFieldByFieldRecordsOfALargeList)
{
    // Enough rows for the records to be made in several parts; spaces, prefixes, full-width fields,
    // hidden and cloud rows and odd numbers in every mix.
    const char* const texts[] = {
        "  Spaced  ", "<7> Prefixed ", "<open",     "", "\xE4\xB8\xAD\xE5\x9B\xBD \xE5\xA5\xBD",
        kLong60,      " <2>x",         "Tab\tEnd\t"};
    // Covers the empty tag, blanks around a tag, a tag that is mapped, one that is too long and a
    // catalogue code.
    const char* const langs[] = {"", "eng", " zho ", "fre", "jpn", "zhtx", "kca"};
    std::vector<_ITEMINFO> items;
    // The divisors and remainders differ from field to field, so the texts, tags, numbers and
    // flags meet in changing combinations instead of repeating every eight rows.
    for (int i = 0; i < 20000; ++i) {
        _ITEMINFO item = Item(QByteArray::number(i + 1).constData(), texts[i % 8], texts[(i / 8) % 8], "a.mp3",
                              langs[i % 7], texts[(i / 3) % 8]);
        itemlist::SetText(item.szMemo, U(texts[(i / 5) % 8]));
        itemlist::SetText(item.szGenre, U(texts[(i / 7) % 8]));
        item.nTrack = i % 11 - 3;
        // Every third row has the smallest int, written as a subtraction because 2147483648 is no
        // int literal. Together with the 60-character genre it drives the joined info text past
        // its field.
        item.nYear = i % 3 ? 1990 + i % 30 : -2147483647 - 1;
        if (i % 13 == 0)
            item.dwFlags |= ITEM_CLOUD;
        // Hidden rows are spread through the list, so record positions drift away from item
        // positions. Row 221, being 13 times 17, is both cloud and hidden.
        if (i % 17 == 0)
            item.dwFlags &= ~(ITEM_SHOWN | ITEM_FILTERED_OUT);
        items.push_back(item);
    }
    const QString path = Work("Temp") + "/big.dat";
    ASSERT_TRUE(m_pBuilder->WriteQtrakInfoFiles(items, path));
    const QByteArray dat = kttest::ReadAll(path), idx = kttest::ReadAll(Work("Temp") + "/big.idx"),
                     dat2 = kttest::ReadAll(Work("Temp") + "/big2.dat");
    ASSERT_GE(dat.size(), 8);
    // The three files of one build carry the same 8-byte header, mark and number alike.
    EXPECT_EQ(idx.left(8), dat.left(8));
    EXPECT_EQ(dat2.left(8), dat.left(8));
    // Counts the records written, not the items passed. It moves on only for rows with a shown
    // flag, the rule by which the files skip the others.
    int nRecord = 0;
    for (const _ITEMINFO& item : items) {
        if (!(item.dwFlags & (ITEM_SHOWN | ITEM_FILTERED_OUT)))
            continue;
        const QByteArray r2 = ReferenceRecord(item, true);
        ASSERT_EQ(dat.mid(8 + 196 * nRecord, 196), ReferenceRecord(item, false)) << nRecord;
        ASSERT_EQ(dat2.mid(8 + 396 * nRecord, 396), r2) << nRecord;
        // The index file repeats the last 8 bytes of the matching record in the second file.
        ASSERT_EQ(idx.mid(8 + 8 * nRecord, 8), r2.mid(388, 8)) << nRecord;
        ++nRecord;
    }
    // The exact sizes show that nothing follows the last expected record, which the loop alone
    // would not notice.
    EXPECT_EQ(dat.size(), 8 + 196 * nRecord);
    EXPECT_EQ(dat2.size(), 8 + 396 * nRecord);
    EXPECT_EQ(idx.size(), 8 + 8 * nRecord);
}

TEST_F(SongIndexTest, IndexLinesEqualTheListFileLinesOfTheRecords)
{
    // The index line is the list file's record line in its file-name-only form with the separated
    // texts cleaned of "|" and line breaks.
    const char* const texts[] = {"Plain", "a|b", "line\r\nbreak", "", "<3> Tag", "\xC3\xA9t\xC3\xA9", "x\ny|"};
    const char* const langs[] = {"", "eng", "kca", "fre", " de"};
    // Replaces character by character, so CR LF becomes two blanks and the text keeps its length.
    const auto clean = [](QString v) {
        v.replace(u'|', u' ').replace(u'\r', u' ').replace(u'\n', u' ');
        return v;
    };
    for (int i = 0; i < 700; ++i) {
        _ITEMINFO item = Item(i % 9 ? QByteArray::number(i).constData() : "", texts[i % 7], texts[(i / 7) % 7],
                              i % 3 ? "0012 a.mp3;0012 a.cdg" : "b.mp3", langs[i % 5], texts[(i / 2) % 7]);
        itemlist::SetText(item.szMemo, U(texts[(i / 3) % 7]));
        itemlist::SetText(item.szCustomer, U(texts[(i / 4) % 7]));
        itemlist::SetText(item.szGenre, U(texts[(i / 5) % 7]));
        // Gives each setting a value from -150 to 149, so negative numbers are formatted as well.
        for (int k = 0; k < SET_COUNT; ++k)
            itemlist::SetSetting(item, k, (i * (k + 3)) % 300 - 150);
        // Every fourth row has a duration of -1, and the tracks below run from -2 to 3.
        item.nDuration = i % 4 ? i * 7 : -1;
        item.nTrack = i % 6 - 2;
        item.nYear = i % 2 ? 1970 + i : 0;
        if (i % 4 == 1)
            item.dwFlags |= ITEM_MARKED;
        if (i % 10 == 3)
            item.dwFlags |= ITEM_CLOUD;
        SongListRecord r = itemlist::ToSongListRecord(item);
        // These six texts are cleaned before formatting; the formatter's own output is left as it
        // is. File name and language are not cleaned.
        for (QString* f : {&r.strTitle, &r.strArtist, &r.strAlbum, &r.strMemo, &r.strCustomer, &r.strGenre})
            *f = clean(*f);
        ASSERT_EQ(m_pBuilder->MakeIndexLine(item), FormatItemInfoLine(r, -1)) << i;
    }
}

TEST_F(SongIndexTest, WebSongbookFileNameIsOnlyTheLastPart)
{
    // A title that is a whole path must not reach outside the data folder or the list file itself.
    const QString list = m_strHome + "/Master.txt";
    ASSERT_TRUE(kttest::WriteAll(list, "mine"));
    // The list lies in the home folder and its whole path is passed as the title. Its "mine" must
    // survive while the copy goes to Lyriva/data under the bare file name.
    EXPECT_TRUE(m_pBuilder->WriteWebSongbookList({"a|b"}, list));
    EXPECT_EQ(kttest::ReadAll(list), QByteArray("mine"));
    EXPECT_EQ(kttest::ReadAll(Work("Lyriva/data/Master.txt")), QByteArray("\xEF\xBB\xBF"
                                                                          "a|b\r\n"));
    // A backslash separates folders too, on whatever platform the test runs.
    EXPECT_TRUE(m_pBuilder->WriteWebSongbookList({"x"}, "C:\\Lists\\Win.txt"));
    EXPECT_TRUE(QFileInfo::exists(Work("Lyriva/data/Win.txt")));
    // Nothing usable as a file name is left of an empty title or of "..", so the call refuses
    // both.
    EXPECT_FALSE(m_pBuilder->WriteWebSongbookList({"x"}, QString()));
    EXPECT_FALSE(m_pBuilder->WriteWebSongbookList({"x"}, "/songs/.."));
}

// Takes the touch step from the language table through the sorted lists to the archive, then
// checks when the result is reused, rebuilt or removed.
TEST_F(SongIndexTest, WebSongbookStepWritesSortedFilesAndReusesThem)
{
    m_host.bTouch = true;
    const auto items = Library();
    m_pBuilder->BuildSongIndex(items, QString(), FALSE);

    const QByteArray playlist = kttest::ReadAll(Work("index/qtrakplaylist.txt"));
    // The checksum covers the whole file with its byte order mark. With the number of songs it
    // forms the name of the language table, so a changed list looks for another table.
    const quint32 crc = static_cast<quint32>(
        crc32(0, reinterpret_cast<const Bytef*>(playlist.constData()), static_cast<uInt>(playlist.size())));
    const QString table = QString::asprintf("lang_%x_%d.txt", crc, static_cast<int>(items.size()));
    const QStringList langs = ReadUtf16Lines(Temp(table));
    // Order of first appearance; zho counts as chi, fre as fra; chi already present, so none added.
    EXPECT_EQ(langs, (QStringList{"eng|8", "jpn|1", "chi|2", "zhs|1", "zht|1", "fra|1"}));

    // Every file of the temp folder is in the archive under its plain name.
    QStringList files = QDir(Work("index/temp")).entryList(QDir::Files);
    // Both lists are sorted in the same way before they are compared, because the order inside the
    // archive is of no interest.
    files.sort();
    EXPECT_EQ(ZipEntries(Work("index/sortable.zip")), files);
    for (const char* f : {"eng_index.txt", "eng_title_idx.txt", "chi_artist_tit.txt", "jpn_album.txt", "all_index.txt",
                          "all_artist_tit.txt", "all_album_tit_idx.txt", "languageCount.txt"})
        EXPECT_TRUE(files.contains(QString::fromLatin1(f))) << f;

    // The chi set holds the chi, zho and zhs songs tagged "chi", and the zht song tagged "zhs".
    const QStringList chi = ReadUtf16Lines(Temp("chi_index.txt"));
    ASSERT_EQ(chi.size(), 4);
    for (int i : {0, 1, 3})
        EXPECT_EQ(chi[i].section(u'|', 8, 8), U("lang=chi")) << qPrintable(chi[i]);
    // The zht song 000006 comes third, in library order, and is the one line of this set tagged
    // zhs.
    EXPECT_EQ(chi[2].section(u'|', 0, 0), U("000006"));
    EXPECT_EQ(chi[2].section(u'|', 8, 8), U("lang=zhs"));
    // The same song is also kept in the set of its own tag.
    EXPECT_EQ(ReadUtf16Lines(Temp("zht_index.txt")).size(), 1);
    // Chinese lines of the finished files carry every reading of each ideograph.
    EXPECT_EQ(chi[0].section(u'|', 9), U("ZHONG1,ZHONG4 GUO2|HAO3"));
    EXPECT_EQ(chi[1].section(u'|', 9), U("LV4 XING2,HANG2|HAO3"));
    // Artist blocks of a Chinese file: upper-case name, position, all readings, the tag.
    const QStringList chiBlocks = ReadUtf16Lines(Temp("chi_artist_tit.txt"));
    // Count, name, position of the block's first song, readings and tag. The blocks follow the
    // readings GUO2, HAO3, ZHONG1; as the second holds two songs from position 1, the third starts
    // at 3.
    EXPECT_EQ(chiBlocks, (QStringList{U("(1)|国|0|GUO2|lang=zhs"), U("(2)|好|1|HAO3|lang=chi"),
                                      U("(1)|中|3|ZHONG1,ZHONG4|lang=chi")}));

    // Without the converter the Japanese lines keep their titles; the block has no reading.
    EXPECT_EQ(m_pBuilder->GetReadingFlags(), CSongIndexBuilder::kReadingChinese);
    EXPECT_EQ(ReadUtf16Lines(Temp("jpn_artist_tit.txt")), QStringList{"(1)|Hikaru|0||lang=jpn"});

    // English title list and its first-letter jump table.
    const QStringList engTitles = ReadUtf16Lines(Temp("eng_title.txt"));
    QStringList t;
    for (const QString& l : engTitles)
        t << l.section(u'|', 1, 1);
    EXPECT_EQ(t,
              (QStringList{"1 Love", U(kLong60), "apple", "Cloud Song", "Hello", "Hidden", "Pipe Title", "Yesterday"}));
    // Each entry is the position of the first title with a new initial. A stands for positions 1
    // and 2, so C begins at 3; H covers Hello and Hidden, so P begins at 6.
    EXPECT_EQ(ReadUtf16Lines(Temp("eng_title_idx.txt")), (QStringList{"0|0", "1|A", "3|C", "4|H", "6|P", "7|Y"}));
    // Artist blocks compare in upper case: "Adele" and "adele" are one block, by title inside it.
    const QStringList engBlocks = ReadUtf16Lines(Temp("eng_artist_tit.txt"));
    ASSERT_FALSE(engBlocks.isEmpty());
    // The three songs of "Adele" and "adele" are counted together, under the spelling with a
    // capital.
    EXPECT_EQ(engBlocks[0], U("(3)|Adele|0||lang=eng"));
    const QStringList engArtists = ReadUtf16Lines(Temp("eng_artist.txt"));
    EXPECT_EQ(engArtists[0].section(u'|', 1, 1), U("1 Love"));
    EXPECT_EQ(engArtists[1].section(u'|', 1, 1), U("apple"));
    EXPECT_EQ(engArtists[2].section(u'|', 1, 1), U("Hello"));
    // Album blocks: key, position, key again, the file's language.
    EXPECT_TRUE(ReadUtf16Lines(Temp("eng_album_tit.txt")).contains(U("(2)|25|5|25|lang=eng")));

    // The all lists are the language lists one after another.
    EXPECT_EQ(ReadUtf16Lines(Temp("all_title.txt")).size(), 8 + 1 + 4 + 1 + 1 + 1);
    // The all line starts with the 14 songs of the library, while the 16 in it agrees with the sum
    // above: the zho, zhs and zht songs also stand in the chi set or have a set of their own.
    const QByteArray counts = kttest::ReadAll(Temp("languageCount.txt"));
    EXPECT_TRUE(counts.startsWith("eng : 8,1,8,6,6,8,5,3,8,2\r\n"));
    EXPECT_TRUE(counts.endsWith("\r\nall : 14,2,16,13,13,16,12,4,16,3\r\n"));

    // build.txt: one line with the CRC of the index list.
    const QByteArray build = kttest::ReadAll(Work("index/build.txt"));
    EXPECT_EQ(build.count('\n'), 1);
    EXPECT_TRUE(build.contains(QString::asprintf("\tlanguage_%x_%d.txt\tbuild ", crc, 14).toLatin1()));
    EXPECT_TRUE(build.contains("Secounds\tsortable.zip "));

    // An unforced build of the same list reuses the files; a forced one rebuilds them.
    m_pBuilder->BuildSongIndex(items, QString(), FALSE);
    // Each run that really makes the files adds a line to build.txt, so the number of lines tells
    // reuse from a rebuild.
    EXPECT_EQ(kttest::ReadAll(Work("index/build.txt")).count('\n'), 1);
    m_pBuilder->BuildSongIndex(items, QString(), TRUE);
    EXPECT_EQ(kttest::ReadAll(Work("index/build.txt")).count('\n'), 2);
    EXPECT_TRUE(QFileInfo::exists(Temp(table)));
    // With "Start Trellis" on, the step does not run.
    m_host.bTrellis = true;
    // The archive from the previous build is removed, not merely left unrefreshed.
    m_pBuilder->BuildSongIndex(items, QString(), TRUE);
    EXPECT_FALSE(QFileInfo::exists(Work("index/sortable.zip")));
}

// The first build has the stored version and must leave the web data alone; the second finds a new
// version and clears it. Of the cache folder only config.json survives, with its content
// unchanged.
TEST_F(SongIndexTest, VersionChangeResetsWebDataKeepingTheCacheConfig)
{
    const QString cache = Work("Lyriva/data/cache");
    QDir().mkpath(cache + "/sub");
    ASSERT_TRUE(kttest::WriteAll(cache + "/config.json", "{\"a\":1}"));
    ASSERT_TRUE(kttest::WriteAll(cache + "/page.bin", "x"));
    ASSERT_TRUE(kttest::WriteAll(cache + "/sub/f", "x"));
    ASSERT_TRUE(kttest::WriteAll(Work("Lyriva/data/queue.json"), "[]"));
    QDir().mkpath(Work("index/temp"));
    ASSERT_TRUE(kttest::WriteAll(Work("index/temp/stale.txt"), "x"));
    // Odd letter case on purpose: the removal has to find the archive name regardless of case.
    ASSERT_TRUE(kttest::WriteAll(Work("index/Sortable.ZIP"), "x"));
    m_host.profile["ServerView/QtrakPlaylist"] = "3.0.1.564";

    // Same version, not forced: nothing reset.
    m_pBuilder->BuildSongIndex(Library(), QString(), FALSE);
    EXPECT_TRUE(QFileInfo::exists(Work("Lyriva/data/queue.json")));
    EXPECT_EQ(m_host.nCleared, 0);

    m_host.strVersion = "3.0.2.1";
    m_pBuilder->BuildSongIndex(Library(), QString(), FALSE);
    EXPECT_EQ(m_host.nCleared, 1);
    EXPECT_FALSE(QFileInfo::exists(Work("Lyriva/data/queue.json")));
    EXPECT_FALSE(QFileInfo::exists(cache + "/page.bin"));
    EXPECT_FALSE(QFileInfo::exists(cache + "/sub"));
    EXPECT_EQ(kttest::ReadAll(cache + "/config.json"), QByteArray("{\"a\":1}"));
    EXPECT_FALSE(QFileInfo::exists(Work("index/temp/stale.txt")));
    // The old content is gone, but the folder itself has to be there for later steps.
    EXPECT_TRUE(QFileInfo(Work("index/temp")).isDir());
    EXPECT_FALSE(QFileInfo::exists(Work("index/Sortable.ZIP")));
    EXPECT_EQ(m_host.profile["ServerView/QtrakPlaylist"], "3.0.2.1");
}

// The "[Filename]" entry depends on the songs of each build. It goes when no file is numbered and
// returns at the front when some are, while the other entries stay.
TEST_F(SongIndexTest, RecorderListEntryFollowsNumberedFiles)
{
    m_host.SetRecorderList({"[Filename]", "Drive A"});
    m_pBuilder->BuildSongIndex({Item("1", "a", "b", "x.mp3", "eng")}, QString(), FALSE);
    EXPECT_EQ(m_host.GetRecorderList(), QStringList{"Drive A"});
    m_pBuilder->BuildSongIndex({Item("1", "a", "b", "12 x.mp3", "eng"), Item("2", "a", "b", "13 y.mp3", "eng")},
                               QString(), FALSE);
    EXPECT_EQ(m_host.GetRecorderList(), (QStringList{"[Filename]", "Drive A"}));
    // The same build again must not add the entry a second time.
    m_pBuilder->BuildSongIndex({Item("1", "a", "b", "12 x.mp3", "eng"), Item("2", "a", "b", "13 y.mp3", "eng")},
                               QString(), FALSE);
    EXPECT_EQ(m_host.GetRecorderList(), (QStringList{"[Filename]", "Drive A"}));
}

// ---- language split -------------------------------------------------------------------------------

QStringList Lines(std::initializer_list<const char*> langs)
{
    QStringList out;
    int n = 1;
    for (const char* l : langs) {
        // Eight fields in the form of an index line, so a language added below becomes field 8,
        // where the tests look for it.
        QString line = QString::asprintf("%06d|T%d|A%d|f.mp3||Al|[0,0,0,0,0,-9,0,0,0]()|0--0", n, n, n);
        // An empty string leaves the field out altogether, which is how an untagged song looks.
        if (*l)
            line += U("|lang=") + U(l);
        out << line;
        ++n;
    }
    return out;
}

// Untagged songs count as eng, so this list has one language. A separate eng set would only repeat
// the all files and is not written.
TEST_F(SongIndexTest, OneLanguageGivesOnlyTheAllFiles)
{
    m_pBuilder->SplitLanguages(Lines({"eng", "", "eng"}), 0xabc);
    EXPECT_EQ(ReadUtf16Lines(Temp("lang_abc_3.txt")), QStringList{"eng|3"});
    EXPECT_TRUE(QFileInfo::exists(Temp("all_index.txt")));
    EXPECT_FALSE(QFileInfo::exists(Temp("eng_index.txt")));
    EXPECT_EQ(ReadUtf16Lines(Temp("all_index.txt")).size(), 3);
}

TEST_F(SongIndexTest, SimplifiedAndTraditionalWithoutChiGetAChiEntry)
{
    m_pBuilder->SplitLanguages(Lines({"eng", "zht", "zhs", "eng", "zhs"}), 0x1);
    // The added chi entry counts the zht and zhs songs together, 1 + 2, and stands before the
    // first of them. The zht and zhs entries keep their own counts.
    EXPECT_EQ(ReadUtf16Lines(Temp("lang_1_5.txt")), (QStringList{"eng|2", "chi|3", "zht|1", "zhs|2"}));
    const QStringList chi = ReadUtf16Lines(Temp("chi_index.txt"));
    ASSERT_EQ(chi.size(), 3);
    // The traditional song enters the chi set tagged "zhs".
    EXPECT_EQ(chi[0].section(u'|', 0, 0), U("000002"));
    EXPECT_EQ(chi[0].section(u'|', 8, 8), U("lang=zhs"));
    // The zhs songs, in turn, are tagged chi inside this set.
    EXPECT_EQ(chi[1].section(u'|', 8, 8), U("lang=chi"));
}

// Mode 0 takes an entry every so many lines, with a step that grows with the list.
TEST_F(SongIndexTest, JumpTableSteps)
{
    struct Case {
        int nLines, nStep;
    };
    // Pairs on either side of a limit fix where the step changes: 100 lines still use 10 and 101
    // use 20, 500 still use 20 and 501 use 50.
    for (const Case c : {Case{10, 10}, Case{100, 10}, Case{101, 20}, Case{150, 20}, Case{500, 20}, Case{501, 50},
                         Case{1000, 50}, Case{1001, 100}, Case{5000, 100}, Case{5001, 500}, Case{10001, 1000}}) {
        QStringList lines;
        for (int i = 0; i < c.nLines; ++i)
            lines << QString::asprintf("%06d|t|a|f||al|ctrl|info", i + 1);
        QStringList out;
        const int n = m_pBuilder->BuildJumpTable(0, lines, out, static_cast<int>(lines.size()));
        // The number of entries is rounded up: 101 lines in steps of 20 give 6, the last for the
        // single line left over.
        ASSERT_EQ(n, (c.nLines + c.nStep - 1) / c.nStep) << c.nLines;
        if (n > 1) {
            // Position and key of that line. The lines are numbered from 1 here, so position 20
            // holds 000021.
            EXPECT_EQ(out[1], QString::asprintf("%d|%06d", c.nStep, c.nStep + 1)) << c.nLines;
        }
    }
    QStringList lines;
    for (int i = 0; i < 150; ++i)
        lines << QString::asprintf("%06d|t|a|f||al|ctrl|info", i);
    QStringList out;
    m_pBuilder->BuildJumpTable(0, lines, out, 150);
    // 150 lines in steps of 20 give entries at 0, 20 and so on up to 140. These lines are numbered
    // from 0, so position and key agree.
    ASSERT_EQ(out.size(), 8);
    EXPECT_EQ(out.first(), U("0|000000"));
    EXPECT_EQ(out.last(), U("140|000140"));
}

// One line is read under each setting, to show which part of it becomes the key.
TEST_F(SongIndexTest, IndexKeyModes)
{
    const QString line = U("000007|t|a|123 Song.v1.mp3;x.cdg||al|[0,0,0,0,0,-9,0,0,0](Memo text)C|3-Hip Pop-1999");
    struct Case {
        int nSetting, nMode, nAlbum;
        const char* key;
    };
    // The file name is cut at its first dot, which gives "123 Song". Track, genre and year come
    // from the parts of the last field, the memo from the parentheses. 0x51 and 0x30 fall back to
    // mode 0 and the index number. The album mode is 5 except for genre and year, where it equals
    // the index mode.
    for (const Case c : {Case{0x00, 0, 5, "000007"}, Case{0x01, 3, 5, "123 Song"}, Case{0x11, 7, 5, "3"},
                         Case{0x21, 23, 23, "Hip Pop"}, Case{0x31, 39, 39, "1999"}, Case{0x41, 6, 5, "Memo text"},
                         Case{0x51, 0, 5, "000007"}, Case{0x30, 0, 5, "000007"}}) {
        // The same builder is used for all cases, so each call has to replace both modes
        // completely: 0x51 comes right after 0x41 and must not keep its memo key.
        m_pBuilder->SetIndexKeyMode(c.nSetting);
        EXPECT_EQ(m_pBuilder->GetIndexKeyMode(), c.nMode) << c.nSetting;
        EXPECT_EQ(m_pBuilder->GetAlbumKeyMode(), c.nAlbum) << c.nSetting;
        EXPECT_EQ(m_pBuilder->GetIndexKey(line), U(c.key)) << c.nSetting;
    }
}

// ---- outside converter ----------------------------------------------------------------------------

const char kGoodConverter[] =
    "const fs = require('fs');\n"
    "let t = fs.readFileSync(process.argv[2], 'utf8').replace(/^\\uFEFF/, '');\n"
    "const out = t.split('\\r\\n').filter(l => l.length).map(l => l.includes('lang=jpn') ? l + '|SONGU|HIKARUR' : l);\n"
    "fs.writeFileSync(process.argv[3], out.join('\\r\\n') + '\\r\\n');\n"
    "console.log('file successfully converted');\n";
// Ends with an error code and writes no output. The script above, by contrast, reads the file
// named by its first argument, writes the second and adds two reading fields to each Japanese
// line.
const char kFailingConverter[] = "process.exit(3);\n";
// Ends normally, but writes one line whatever it was given and prints a shorter message than the
// working script.
const char kShortConverter[] =
    "const fs = require('fs');\n"
    "fs.writeFileSync(process.argv[3], '000003|X|Y|||||lang=jpn|A|B\\r\\n');\n"
    "console.log('file successfully');\n";

// Needs Node on the machine and is skipped without it. The readings from the script must reach the
// artist blocks but not the song lines.
TEST_F(SongIndexTest, ConverterGivesJapaneseReadings)
{
    if (QStandardPaths::findExecutable("node").isEmpty() && QStandardPaths::findExecutable("nodejs").isEmpty())
        GTEST_SKIP() << "node is not installed";
    m_pBuilder->m_strConverterScript = Converter(kGoodConverter);
    // The check of the artist block needs the sorted files, so the touch step is turned on.
    m_host.bTouch = true;
    m_pBuilder->BuildSongIndex(Library(), QString(), FALSE);
    EXPECT_EQ(m_pBuilder->GetReadingFlags(), CSongIndexBuilder::kReadingChinese | CSongIndexBuilder::kReadingJapanese);
    // The converter's input is UTF-8 with a mark.
    EXPECT_TRUE(kttest::ReadAll(Work("index/convert_utf8.txt"))
                    .startsWith("\xEF\xBB\xBF"
                                "000001|Hello"));
    // The fourth field now holds the script's second added field; without a converter the same
    // block has it empty.
    EXPECT_EQ(ReadUtf16Lines(Temp("jpn_artist_tit.txt")), QStringList{"(1)|Hikaru|0|HIKARUR|lang=jpn"});
    // Reading fields are not part of the written song lines.
    EXPECT_TRUE(ReadUtf16Lines(Temp("jpn_index.txt")).first().endsWith(U("|lang=jpn")));
}

TEST_F(SongIndexTest, FailedOrShortConverterOutputIsNotUsed)
{
    if (QStandardPaths::findExecutable("node").isEmpty() && QStandardPaths::findExecutable("nodejs").isEmpty())
        GTEST_SKIP() << "node is not installed";
    for (const char* body : {kFailingConverter, kShortConverter}) {
        m_pBuilder->m_strConverterScript = Converter(body);
        // Three lines go in, so the single line of the short script cannot be matched to them.
        QStringList lines = Lines({"eng", "jpn", "jpn"});
        const QStringList before = lines;
        m_pBuilder->AddSongReadings(lines);
        EXPECT_EQ(m_pBuilder->GetReadingFlags(), CSongIndexBuilder::kReadingChinese);
        // AddSongReadings changes the list in place, so a rejected result has to leave each line
        // as it was.
        EXPECT_EQ(lines, before);
    }
}

}  // namespace

namespace {

// Lines with missing fields, extra separators, an empty tag or nothing at all must pass through
// the split without a crash or a lost line.
TEST_F(SongIndexTest, MalformedLinesDoNotBreakTheSplit)
{
    const QStringList lines = {QString(),
                               "x",
                               "lang=zht",
                               "|||||||||lang=",
                               "000001|only|lang=zhs",
                               "||||||||lang=jpn|",
                               U("000002|中|国|f||al|c|i|lang=zht")};
    // The memo key is looked up in a field that several of these lines don't have.
    m_pBuilder->SetIndexKeyMode(0x41);
    m_pBuilder->SplitLanguages(lines, 0x2);
    const QStringList table = ReadUtf16Lines(Temp("lang_2_7.txt"));
    ASSERT_FALSE(table.isEmpty());
    // The chi entry is left out of the sum because it counts the zhs and zht songs a second time.
    // The other entries must add up to the seven lines, with those lacking a tag counted too.
    int nSum = 0;
    for (const QString& e : table)
        if (e.section(u'|', 0, 0) != QLatin1String("chi"))
            nSum += e.section(u'|', 1, 1).toInt();
    EXPECT_EQ(nSum, 7);
    EXPECT_EQ(ReadUtf16Lines(Temp("all_index.txt")).size(), 7);
    QStringList read;
    // A file that isn't there gives 0 lines and an empty list.
    EXPECT_EQ(m_pBuilder->ReadTempList(QStringLiteral("missing.txt"), read), 0);
    EXPECT_TRUE(read.isEmpty());
}

}  // namespace

// A second start with the library as the first left it writes nothing again; any change of the records,
// of what else the files are made of, or of the files themselves makes the next build write them all.
TEST_F(SongIndexTest, UnchangedLibraryIsNotWrittenAgainAndEveryChangeIsRebuilt)
{
    // One change made between two builds. The function gets the items, the list path, the host and
    // the force flag by reference and normally alters one of them; two cases change a file on disk
    // instead.
    struct Change {
        const char* name;
        std::function<void(std::vector<_ITEMINFO>&, QString&, FakeHost&, BOOL&)> apply;
    };
    const QString list = QStringLiteral("/lists/Master list.txt");
    const std::vector<Change> changes{
        {"a title", [](auto& v, auto&, auto&, auto&) { itemlist::SetText(v[1].szTitle, U("Tomorrow")); }},
        {"a marked record", [](auto& v, auto&, auto&, auto&) { v[0].dwFlags |= ITEM_MARKED; }},
        {"a record no longer shown",
         [](auto& v, auto&, auto&, auto&) { v[2].dwFlags &= ~(ITEM_SHOWN | ITEM_FILTERED_OUT); }},
        {"two records swapped", [](auto& v, auto&, auto&, auto&) { std::swap(v[0], v[1]); }},
        {"a record removed", [](auto& v, auto&, auto&, auto&) { v.pop_back(); }},
        {"a record added",
         [](auto& v, auto&, auto&, auto&) { v.push_back(Item("000099", "New", "Band", "n.mp3", "eng")); }},
        {"a setting", [](auto& v, auto&, auto&, auto&) { v[3].nSettings[0] = 3; }},
        {"the list file", [](auto&, auto& path, auto&, auto&) { path = QStringLiteral("/lists/Other.txt"); }},
        {"the list title", [](auto&, auto&, auto& host, auto&) { host.strTitle = QStringLiteral("Other.txt"); }},
        {"the version", [](auto&, auto&, auto& host, auto&) { host.strVersion = QStringLiteral("3.0.2"); }},
        {"a forced build", [](auto&, auto&, auto&, auto& force) { force = TRUE; }},
        {"the web songbook step", [](auto&, auto&, auto& host, auto&) { host.bTouch = true; }},
        {"songbook.dat removed", [this](auto&, auto&, auto&, auto&) { QFile::remove(Work("index/songbook.dat")); }},
        {"a History copy rewritten",
         [](auto&, auto&, auto&, auto&) {
             // ASSERT_TRUE returns from the function it stands in, here the lambda, so a failed
             // write is recorded but the test goes on.
             ASSERT_TRUE(
                 kttest::WriteAll(NativePath(GetDocumentsAppPath(QStringLiteral("History/qtrakinfo.idx"))), "x"));
         }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        // A new host with an empty profile for each case, so no stored version or progress text
        // carries over.
        FakeHost host;
        CSongIndexBuilder builder(&m_tables, &host);
        builder.m_strConverterScript = m_pBuilder->m_strConverterScript;
        auto items = Library();
        QString path = list;
        ASSERT_EQ(builder.BuildSongIndex(items, path, FALSE), Work("index/songbook.dat"));
        const QByteArray book = kttest::ReadAll(Work("index/songbook.dat"));
        const QByteArray info2 = kttest::ReadAll(Work("Temp/qtrakinfo2.dat"));

        // The same library again: nothing is made, the files stay, the view state and favourites follow.
        host.progress.clear();
        ASSERT_EQ(builder.BuildSongIndex(items, path, FALSE), Work("index/songbook.dat"));
        // The progress window is still opened and closed, as the counts below show, but nothing is
        // reported in it.
        EXPECT_TRUE(host.progress.isEmpty()) << qPrintable(host.progress.join(u'\n'));
        EXPECT_EQ(kttest::ReadAll(Work("index/songbook.dat")), book);
        EXPECT_EQ(kttest::ReadAll(Work("Temp/qtrakinfo2.dat")), info2);
        // The view state has to be right even when no file is written, since it belongs to the
        // builder and not to the files.
        EXPECT_EQ(builder.State().nIndexBound, 100001);
        EXPECT_EQ(builder.State().nNumberedFiles, 2);
        EXPECT_EQ(host.favourites, (QStringList{list, list}));
        EXPECT_EQ(host.nOpen, 2);
        EXPECT_EQ(host.nClose, 2);

        BOOL bForce = FALSE;
        c.apply(items, path, host, bForce);
        // Cleared after the change, so any text found below comes from the build that follows.
        host.progress.clear();
        builder.BuildSongIndex(items, path, bForce);
        EXPECT_FALSE(host.progress.isEmpty());
        // What was written is what a build from nothing writes.
        const QByteArray rebuilt = kttest::ReadAll(Work("index/songbook.dat"));
        const QByteArray playlist = kttest::ReadAll(Work("index/qtrakplaylist.txt"));
        // Clears every folder in the data root, so the comparison build finds nothing to reuse.
        // The reading tables were loaded in SetUp and are passed on in memory.
        for (const QString& f : QDir(m_strHome).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            QDir(m_strHome + u'/' + f).removeRecursively();
        // Copies the host after the change, so the new title, version or touch setting applies
        // here too. Clearing the profile takes away the stored trace of earlier builds.
        FakeHost fresh = host;
        fresh.profile.clear();
        CSongIndexBuilder other(&m_tables, &fresh);
        other.m_strConverterScript = m_pBuilder->m_strConverterScript;
        other.BuildSongIndex(items, path, FALSE);
        EXPECT_EQ(rebuilt, kttest::ReadAll(Work("index/songbook.dat")));
        EXPECT_EQ(playlist, kttest::ReadAll(Work("index/qtrakplaylist.txt")));
        // Emptied again, so the next change starts from a clean data root.
        for (const QString& f : QDir(m_strHome).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            QDir(m_strHome + u'/' + f).removeRecursively();
    }
}

// The record files are written to both Temp and History. If Temp is emptied, intact copies are
// enough to bring them back without a build; a changed copy forces a full one.
TEST_F(SongIndexTest, EmptiedWorkFolderGetsTheRecordFilesBackFromTheHistoryCopies)
{
    const QString list = QStringLiteral("/lists/Master list.txt");
    const QStringList work{Work("Temp/qtrakinfo.dat"), Work("Temp/qtrakinfo.idx"), Work("Temp/qtrakinfo2.dat")};
    for (const bool bHistoryChanged : {false, true}) {
        SCOPED_TRACE(bHistoryChanged ? "a History copy rewritten" : "History copies untouched");
        FakeHost host;
        CSongIndexBuilder builder(&m_tables, &host);
        builder.m_strConverterScript = m_pBuilder->m_strConverterScript;
        const auto items = Library();
        ASSERT_EQ(builder.BuildSongIndex(items, list, FALSE), Work("index/songbook.dat"));
        std::vector<QByteArray> before;
        // Kept byte for byte, header included, so a restored file can be told from one written
        // anew.
        for (const QString& f : work)
            before.push_back(kttest::ReadAll(f));
        const QByteArray book = kttest::ReadAll(Work("index/songbook.dat"));
        ASSERT_FALSE(before[0].isEmpty());

        // The work folder as a start leaves it: empty.
        ASSERT_TRUE(QDir(QFileInfo(work[0]).absolutePath()).removeRecursively());
        if (bHistoryChanged) {
            // One byte in a single copy is enough to rule out restoring from History.
            ASSERT_TRUE(
                kttest::WriteAll(NativePath(GetDocumentsAppPath(QStringLiteral("History/qtrakinfo.idx"))), "x"));
        }
        host.progress.clear();
        ASSERT_EQ(builder.BuildSongIndex(items, list, FALSE), Work("index/songbook.dat"));
        if (bHistoryChanged) {
            // Rebuilt from the records: the History copy is whole again.
            EXPECT_FALSE(host.progress.isEmpty());
            EXPECT_EQ(kttest::ReadAll(NativePath(GetDocumentsAppPath(QStringLiteral("History/qtrakinfo.idx")))).size(),
                      before[1].size());
        } else {
            // No progress text and the same bytes: the files came from the copies, not from the
            // records.
            EXPECT_TRUE(host.progress.isEmpty()) << qPrintable(host.progress.join(u'\n'));
            for (qsizetype k = 0; k < work.size(); ++k)
                EXPECT_EQ(kttest::ReadAll(work[k]), before[static_cast<size_t>(k)]) << qPrintable(work[k]);
            EXPECT_EQ(kttest::ReadAll(Work("index/songbook.dat")), book);
        }
        // The start after that finds every file as it is now and writes nothing.
        host.progress.clear();
        // Run after both outcomes: restored or rebuilt, the files must be accepted as current by
        // the next build.
        builder.BuildSongIndex(items, list, FALSE);
        EXPECT_TRUE(host.progress.isEmpty()) << qPrintable(host.progress.join(u'\n'));
        for (const QString& f : QDir(m_strHome).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            QDir(m_strHome + u'/' + f).removeRecursively();
    }
}
