/*
 * Writes song list files to temporary folders and checks what a CSongList makes of them. Some
 * tests save a list and load it into a fresh one; others build the bytes by hand, so that broken,
 * headerless or oddly ended files can be tried. The helpers in the middle feed the table test:
 * WrittenList wraps a body in the mark and header, and Dumps turns the loaded records into
 * comparable text. Records are dumped before any column is read, because showing a row looks for
 * its file and may change its flags. The last tests cover a list of 60000 rows and the lifetime of
 * texts that rows share.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "lists/ItemLine.h"
#include "lists/SongList.h"
#include "ListTestUtil.h"
#include "common/TestUtil.h"
#include "shell/SongListTextFile.h"

using namespace itemlist;
using listtest::Column;
using listtest::Song;

TEST(ListFile, SaveAndLoadKeepEveryField)
{
    // Each test takes its own folder name, so files written by one test are not picked up by
    // another.
    const QString folder = kttest::MakeTempFolder(QStringLiteral("listfile"));
    const QString path = folder + QStringLiteral("/party.txt");
    CSongList list(LIST_ID_INTERLUDE);
    _ITEMINFO a = Song("000001", "<2>Tagged", "Band", "jpn");
    SetText(a.szFolder, QStringLiteral("D:\\Karaoke\\Pop"));
    SetText(a.szFileName, QStringLiteral("a.mp3;a.cdg"));
    SetText(a.szAlbum, QStringLiteral("Album"));
    SetText(a.szMemo, QStringLiteral("intro"));
    SetText(a.szCustomer, QStringLiteral("Anna"));
    // The genre holds a hyphen on purpose. The file joins fields with hyphens too, as in
    // "2-Hip-Hop-2001-1", so a reader that splits at the first one would return "Hip".
    SetText(a.szGenre, QStringLiteral("Hip-Hop"));
    // A negative value and a four-digit one show that sign and size survive the trip through text.
    SetSetting(a, SET_PITCH, -3);
    SetSetting(a, SET_ON_TIME, 1200);
    a.nDuration = 215;
    a.nTrack = 7;
    a.nYear = 1999;
    a.dwFlags |= ITEM_MARKED;
    list.AppendItem(a);
    // A Korean title in the second row checks that text outside Latin letters is kept.
    list.AppendItem(Song("000002", QString::fromUtf8("노래"), "B"));
    ASSERT_TRUE(list.SaveListFile(path));
    const QByteArray bytes = kttest::ReadAll(path);
    ASSERT_GE(bytes.size(), 2);
    // The bytes 0xFF 0xFE are the UTF-16 little-endian mark. The size is asserted first, because
    // indexing an empty array would be out of bounds. The casts are needed where char is signed:
    // 0xFF would otherwise compare as -1.
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0xFF);
    EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 0xFE);

    CSongList loaded(LIST_ID_INTERLUDE);
    ASSERT_TRUE(loaded.LoadListFile(path));
    ASSERT_EQ(loaded.GetItemCount(), 2);
    const _ITEMINFO& b = *loaded.ItemAt(0);
    // Both records pass through the same formatter, so one comparison covers every field it
    // writes. The language and the flags are checked on their own below.
    EXPECT_EQ(FormatItemLine(b), FormatItemLine(a));
    EXPECT_EQ(Text(b.szLanguage), QStringLiteral("jpn"));
    EXPECT_TRUE(b.dwFlags & ITEM_MARKED);
    EXPECT_TRUE(b.dwFlags & ITEM_FILE_UNCHECKED);  // looked for when first needed
    EXPECT_EQ(Text(loaded.ItemAt(1)->szTitle), QString::fromUtf8("노래"));
    EXPECT_EQ(loaded.GetListFileName(), path);
}

// Rows of one folder hold its texts once; a row that differs holds its own and reads back whole.
TEST(ListFile, LoadedRowsOfOneFolderShareItsTexts)
{
    const QString folder = kttest::MakeTempFolder(QStringLiteral("sharedlist"));
    const QString path = folder + QStringLiteral("/shared.txt");
    CSongList list(LIST_ID_INTERLUDE);
    // Rows 0 to 2 agree in folder, album and language and differ in number and file name, so the
    // texts they have in common are candidates for sharing.
    for (const char* szNumber : {"000001", "000002", "000003"}) {
        _ITEMINFO item = Song(szNumber, "Song", "Band", "eng");
        SetText(item.szFolder, QStringLiteral("D:\\Karaoke\\Pop"));
        SetText(item.szAlbum, QStringLiteral("Album"));
        list.AppendItem(item);
    }
    // The fourth row has another folder and language and no album. It must not pick up the texts
    // of the rows before it.
    _ITEMINFO other = Song("000004", "Other", "Band", "jpn");
    SetText(other.szFolder, QStringLiteral("D:\\Karaoke\\Rock"));
    list.AppendItem(other);
    ASSERT_TRUE(list.SaveListFile(path));

    CSongList loaded(LIST_ID_INTERLUDE);
    ASSERT_TRUE(loaded.LoadListFile(path));
    ASSERT_EQ(loaded.GetItemCount(), 4);
    // Rows 1 and 2 are each compared with row 0. SharesWith asks for common storage, which equal
    // contents alone would not prove.
    for (int i = 1; i < 3; ++i) {
        EXPECT_TRUE(loaded.ItemAt(i)->szFolder.SharesWith(loaded.ItemAt(0)->szFolder)) << i;
        EXPECT_TRUE(loaded.ItemAt(i)->szAlbum.SharesWith(loaded.ItemAt(0)->szAlbum)) << i;
        EXPECT_TRUE(loaded.ItemAt(i)->szLanguage.SharesWith(loaded.ItemAt(0)->szLanguage)) << i;
    }
    // Sharing must not change what a row says, so each loaded row is also compared with the row it
    // was saved from.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(FormatItemLine(*loaded.ItemAt(i)), FormatItemLine(*list.ItemAt(i))) << i;
    EXPECT_EQ(Text(loaded.ItemAt(3)->szFolder), QStringLiteral("D:\\Karaoke\\Rock"));
    EXPECT_EQ(Text(loaded.ItemAt(3)->szLanguage), QStringLiteral("jpn"));
    // Row 2 sits right before the row that differs; its folder must still be the old one after row
    // 3 was read.
    EXPECT_EQ(Text(loaded.ItemAt(2)->szFolder), QStringLiteral("D:\\Karaoke\\Pop"));
}

TEST(ListFile, UnreadableFileKeepsTheRecords)
{
    const QString folder = kttest::MakeTempFolder(QStringLiteral("badlist"));
    const QString path = folder + QStringLiteral("/bad.txt");
    // The content has a field separator but no mark, no header and no usable record, so a "|" by
    // itself must not make it pass as a list.
    kttest::WriteAll(path, QByteArray("\t|\x01\x02 not a list\r\n"));
    CSongList list(0);
    // This row is the witness: a failed load must leave the list as it was, not empty it first.
    list.AppendItem(Song("1", "kept"));
    QString error;
    EXPECT_FALSE(list.LoadListFile(path, &error));
    EXPECT_FALSE(error.isEmpty());
    // The same error string is passed again, so the exact comparison below also shows that the
    // second failure replaced the first message.
    EXPECT_FALSE(list.LoadListFile(folder + QStringLiteral("/missing.txt"), &error));
    EXPECT_EQ(error, QString::fromUtf16(kErrCannotLoadPlayList));
    EXPECT_EQ(Column(list, FIELD_TITLE), QStringList{"kept"});
}

TEST(ListFile, HeaderlessCatalogueWithLanguageLine)
{
    const QString folder = kttest::MakeTempFolder(QStringLiteral("juke"));
    const QString path = folder + QStringLiteral("/juke.txt");
    // These lines put the file name first, then number, title and singer, unlike the lines written
    // under a header, which start with the number. "#kor" sets the language for the lines after
    // it.
    QString text = QStringLiteral("#kor\r\n00012.cdg|00012|First Song|Singer\r\n00013.cdg|00013|Second|Other\r\n");
    QByteArray bytes("\xFF\xFE", 2);
    // size() counts UTF-16 units, not bytes, hence the factor of two. The units are copied in the
    // machine's byte order, which agrees with the mark on little-endian machines.
    bytes += QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    kttest::WriteAll(path, bytes);
    CSongList list(0);
    // The result is the number of rows added: 2 from three lines, since the language line is not a
    // song. On failure the file content is printed.
    ASSERT_EQ(list.AppendListFile(path), 2) << qPrintable(QString::fromUtf8(kttest::ReadAll(path)));
    EXPECT_EQ(Column(list, FIELD_TITLE), (QStringList{"First Song", "Second"}));
    EXPECT_EQ(Column(list, FIELD_LANGUAGE), (QStringList{"kor", "kor"}));
    // The language belongs in its own field; no "lang=" text may be left behind in the folder.
    EXPECT_FALSE(Text(list.ItemAt(0)->szFolder).contains(QStringLiteral("lang=")));
}

namespace {

// Reads the records through ItemAt in list order, not through the shown cells, so a dump neither
// depends on a filter nor sets off a search for files.
QStringList Dumps(const CSongList& list)
{
    QStringList out;
    for (int i = 0; i < list.GetItemCount(); ++i)
        out << listtest::WholeRecord(*list.ItemAt(i));
    return out;
}

// Adds no mark of its own, so pieces can be joined after a single one. A character beyond the
// basic plane, such as the microphone in the table, is two units and so four bytes.
QByteArray Utf16(const QString& text)
{
    return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

// A list file as this program writes it: the mark, the header, a comment line, then the body.
QByteArray WrittenList(const QString& body)
{
    return QByteArray("\xFF\xFE", 2) +
           Utf16(QString::fromUtf16(kPlaylistHeaderLine) + QStringLiteral("\r\n;\r\n") + body);
}

// One row of the table below. The body is what follows the header, and the list id decides how
// rows are read, including whether a trailing mark counts.
struct ReadCase {
    const char* name;
    QString body;
    QStringList titles;  // as the Title column shows them
    int nListId = LIST_ID_SUBLIST;
};

// gtest finds this by the type's namespace and prints the case name instead of the raw bytes of
// the struct.
void PrintTo(const ReadCase& c, std::ostream* os)
{
    *os << c.name;
}

// The tail of a record, from the folder on. It starts with "|" so that it can follow a file name
// directly. The text in parentheses is read as the memo "intro" and what follows them as the
// customer "Anna".
const QString kRow = QStringLiteral("|D:\\Karaoke\\Pop|Album|[0,0,0,0,0,-9,0,0,200](intro)Anna|3-Pop-1999|lang=eng");

}  // namespace

// Holds no state; it ties the table's type to the test below.
class ListFileReaders : public ::testing::TestWithParam<ReadCase> {};

// A list read whole at once and the same list read line by line (one byte more, half a character at
// its end, makes the reader take it line by line) give the same records.
TEST_P(ListFileReaders, GiveTheSameRecords)
{
    const ReadCase& c = GetParam();
    const QString folder = kttest::MakeTempFolder(QStringLiteral("readers"));
    const QString whole = folder + QStringLiteral("/whole.txt");
    const QString byLine = folder + QStringLiteral("/byline.txt");
    ASSERT_TRUE(kttest::WriteAll(whole, WrittenList(c.body)));
    // Whole UTF-16 text has an even number of bytes, so the added byte makes the size odd. It is
    // half a character and must not show up in any record.
    ASSERT_TRUE(kttest::WriteAll(byLine, WrittenList(c.body) + QByteArray("x")));
    // Both lists need the same id: it is part of how a line is read, and a difference would show
    // in the dumps.
    CSongList a(c.nListId);
    CSongList b(c.nListId);
    ASSERT_TRUE(a.LoadListFile(whole));
    ASSERT_TRUE(b.LoadListFile(byLine));
    // Compared before any row is shown: showing a row looks for its file.
    const QStringList loaded = Dumps(a);
    EXPECT_EQ(loaded, Dumps(b));
    // The reader of one line at a time, record line by record line.
    QStringList lines;
    // The third way skips the list altogether: the lines are fetched as text and turned into
    // records here, one by one.
    ASSERT_TRUE(ReadListFile(whole, lines, nullptr));
    QStringList plain;
    for (const QString& line : lines) {
        _ITEMINFO item;
        // A false result means the line is no song, such as a comment or stray words. It is passed
        // over, as the list does when loading.
        if (RecordFromListLine(line, c.nListId, a.HasCheckBoxes(), item)) {
            // No list takes these records in, so the id is stamped by hand before the dump.
            StampListId(item, c.nListId);
            plain << listtest::WholeRecord(item);
        }
    }
    EXPECT_EQ(loaded, plain);
    // This comes last because reading the column shows the rows. It also pins the result to known
    // titles, since three readers could agree on the same wrong answer.
    EXPECT_EQ(Column(a, FIELD_TITLE), c.titles);
}

// The cases cover line ends, empty and surplus fields, check marks, overlong texts, stray lines
// and wide characters. A line of bare separators is still a record, with an empty title. A title
// of 300 characters is cut to 259. A memo broken by a line end continues on the next line, so
// three lines give two records there. The case names hold no spaces because gtest accepts letters,
// digits and underscores in test names.
INSTANTIATE_TEST_SUITE_P(
    Table, ListFileReaders,
    ::testing::Values(
        ReadCase{"CarriageReturnsAndLineFeeds",
                 "000001|One|Band|1.mp3;1.cdg" + kRow + "\r\n000002|Two|Band|2.mp3" + kRow + "\r\n;\r\n",
                 {"One", "Two"}},
        ReadCase{"LineFeedsOnly",
                 "000001|One|Band|1.mp3" + kRow + "\n000002|Two|Band|2.mp3" + kRow + "\n",
                 {"One", "Two"}},
        ReadCase{"LastLineWithoutItsEnd",
                 "000001|One|Band|1.mp3" + kRow + "\r\n000002|Two|Band|2.mp3" + kRow,
                 {"One", "Two"}},
        ReadCase{"EmptyFields", "000001|||||||\r\n|Only a title|||||||\r\n||||||||||\r\n", {"", "Only a title", ""}},
        ReadCase{"FieldsPastTheHeader",
                 "000001|One|Band|1.mp3|D:\\K|Al|[1,2,3,1,4,5,6,7,8]()|2-Hip-Hop-2001-1|lang=kor|more|5,1,9\r\n",
                 {"One"}},
        ReadCase{"MarkedRowsOfAListWithCheckBoxes",
                 "000001|One|Band|1.mp3|D:\\K|Al|[0,0,0,0,0,-9,0,0,0]()|1-Pop-1990-1\r\n"
                 "000002|Two|Band|2.mp3|D:\\K|Al|[0,0,0,0,0,-9,0,0,0]()|1-Pop-1990-0\r\n",
                 {"One", "Two"},
                 LIST_ID_INTERLUDE},
        ReadCase{"LongFieldsAreCut",
                 QString(60, u'9') + u'|' + QString(300, u't') + u'|' + QString(270, u'a') + u'|' + QString(600, u'f') +
                     u'|' + QString(280, u'd') + QStringLiteral("|x|[0,0,0,0,0,-9,0,0,0](") + QString(200, u'm') +
                     u')' + QString(90, u'c') + QStringLiteral("|1-") + QString(70, u'g') + QStringLiteral("-1990\r\n"),
                 {QString(259, u't')}},
        ReadCase{"LinesWithoutSongFieldsAreSkipped",
                 "000001|One|Band|1.mp3" + kRow + "\r\njust words here\r\nab\r\n   ; a comment\r\n\r\n" +
                     "  000002|Two|Band|2.mp3" + kRow + "\r\n",
                 {"One", "Two"}},
        ReadCase{"RecordGoesOnToTheNextLine",
                 "000001|One|Band|1.mp3|D:\\K|Al|[0,0,0,0,0,-9,0,0,0](first\r\nsecond)|1-Pop-1990\r\n"
                 "000002|Two|Band|2.mp3" +
                     kRow + "\r\n",
                 {"One", "Two"}},
        ReadCase{"LanguageLine",
                 "#kor\r\n000001|One|Band|1.mp3|D:\\K|Al|[0,0,0,0,0,-9,0,0,0]()|1-Pop-1990\r\n",
                 {"One"}},
        ReadCase{"WideCharacters",
                 QString::fromUtf8("000001|노래 \xF0\x9F\x8E\xA4|가수|1.mp3") + kRow + "\r\n",
                 {QString::fromUtf8("노래 \xF0\x9F\x8E\xA4")}}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

// A large list is read in parts at once: every row is read, in order, the same way as line by line,
// and the rows of one folder share its texts across the parts.
TEST(ListFile, LargeListReadsAsLineByLine)
{
    const QString folder = kttest::MakeTempFolder(QStringLiteral("largelist"));
    QString body;
    for (int i = 0; i < 60000; ++i) {
        body += QString::asprintf(
            "%06d|Song %d|Band %d|%06d.mp3|D:\\Karaoke\\Folder %d|Album|[0,0,0,0,0,-9,0,0,%d]()|"
            "1-Pop-1990|lang=eng",
            i + 1, i, i % 7, i + 1, i / 1000, i % 300);
        // Every third row ends in a bare line feed, so both kinds of line end are mixed throughout
        // the file.
        body += i % 3 == 0 ? QStringLiteral("\n") : QStringLiteral("\r\n");
        // True for i = 0, 9999 and so on up to 59994, which puts seven stray lines in the body.
        // They must be skipped without shifting or losing a row, so the count stays at 60000.
        if (i % 9999 == 0)
            body += QStringLiteral("not a record\r\n");
    }
    const QString whole = folder + QStringLiteral("/whole.txt");
    const QString byLine = folder + QStringLiteral("/byline.txt");
    ASSERT_TRUE(kttest::WriteAll(whole, WrittenList(body)));
    ASSERT_TRUE(kttest::WriteAll(byLine, WrittenList(body) + QByteArray("x")));
    CSongList a(LIST_ID_LIBRARY);
    CSongList b(LIST_ID_LIBRARY);
    ASSERT_TRUE(a.LoadListFile(whole));
    ASSERT_TRUE(b.LoadListFile(byLine));
    ASSERT_EQ(a.GetItemCount(), 60000);
    EXPECT_EQ(Dumps(a), Dumps(b));
    // Counts the pairs compared, so that the loop can't pass by finding no equal neighbours.
    int nShared = 0;
    for (int i = 1; i < a.GetItemCount(); ++i) {
        const _ITEMINFO& row = *a.ItemAt(i);
        const _ITEMINFO& before = *a.ItemAt(i - 1);
        // The folders are compared by content first; equal neighbours must then also share
        // storage, wherever the file was divided for reading.
        if (row.szFolder == before.szFolder) {
            EXPECT_TRUE(row.szFolder.SharesWith(before.szFolder)) << i;
            EXPECT_TRUE(row.szLanguage.SharesWith(before.szLanguage)) << i;
            ++nShared;
        }
    }
    // With i / 1000 in the folder name there are 60 folders of 1000 rows. Each gives 999
    // neighbouring pairs, so 60 * 999 = 59940.
    EXPECT_EQ(nShared, 60000 - 60);
}

// The texts of a loaded row live as long as any copy of them: the list emptied, a copy still reads
// each of them, changed or not.
TEST(ListFile, CopiedRowOutlivesItsList)
{
    const QString folder = kttest::MakeTempFolder(QStringLiteral("outlive"));
    const QString path = folder + QStringLiteral("/list.txt");
    ASSERT_TRUE(
        kttest::WriteAll(path, WrittenList("000001|One|Band|1.mp3" + kRow + "\r\n000002|Two|Band|2.mp3" + kRow)));
    CSongList list(0);
    ASSERT_TRUE(list.LoadListFile(path));
    ASSERT_EQ(list.GetItemCount(), 2);
    // One row is copied to a plain variable and the other into a second list, so both ways of
    // keeping a row are tried.
    _ITEMINFO copy = *list.ItemAt(1);
    CSongList other(0);
    other.AppendItem(*list.ItemAt(0));
    // From here the copies alone hold the texts; if they merely pointed into the list's storage,
    // the reads below would touch freed memory.
    list.DeleteAllItems();
    // One text is replaced while its neighbours stay as loaded. The change must not disturb the
    // others in the same record.
    SetText(copy.szTitle, QStringLiteral("Changed"));
    EXPECT_EQ(Text(copy.szTitle), QStringLiteral("Changed"));
    EXPECT_EQ(Text(copy.szArtist), QStringLiteral("Band"));
    EXPECT_EQ(Text(copy.szFolder), QStringLiteral("D:\\Karaoke\\Pop"));
    EXPECT_EQ(Text(copy.szCustomer), QStringLiteral("Anna"));
    EXPECT_EQ(Text(copy.szMemo), QStringLiteral("intro"));
    EXPECT_EQ(Column(other, FIELD_TITLE), QStringList{"One"});
    EXPECT_EQ(Column(other, FIELD_FILENAME), QStringList{"1.mp3"});
    EXPECT_EQ(Column(other, FIELD_LANGUAGE), QStringList{"eng"});
}
