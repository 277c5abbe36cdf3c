/*
 * Turns Queue rows into record text, writes them to a file and reads them back as entries,
 * comparing each stage with known values. Rows come from one helper; they are joined by
 * semicolons, stored as UTF-16 lines and parsed into fields. Reading gives back less than was
 * written: disc entries and lines without a usable song number are dropped. A longer line form
 * also keeps folder, files, state and id, with a phone id on a line of its own, and the same
 * reader takes both forms.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "common/TestUtil.h"
#include "mainframe/commands/QueueFile.h"
#include "platform/CodePage.h"

namespace {

// Builds a row with just the fields a record is made from; folder, file name and id are left as
// MakeItem sets them, for a test to fill in.
_ITEMINFO Row(const QString& index, const QString& title, const QString& artist, const QString& singer, int nKey = 0,
              int nTempo = 0, bool bRemote = false)
{
    _ITEMINFO item = itemlist::MakeItem();
    itemlist::SetText(item.szIndex, index);
    itemlist::SetText(item.szTitle, title);
    itemlist::SetText(item.szArtist, artist);
    itemlist::SetText(item.szCustomer, singer);
    itemlist::SetSetting(item, SET_PITCH, nKey);
    itemlist::SetSetting(item, SET_TEMPO, nTempo);
    // The flag is added to those already set, and shows up as the 1 that ends a record.
    if (bRemote)
        item.dwFlags |= ITEM_EXTRA;
    return item;
}

}  // namespace

TEST(QueueFile, RecordsCarryNumberTitleArtistSettingsAndTheRemoteMark)
{
    // A bracketed index gives only its number, while "D1-001" and "FN 000007" are kept whole. In
    // the last case the leading "<2>" is dropped and the characters that divide records and fields
    // become spaces: in "Jo, (Jr)" the comma, the space and the bracket leave three spaces, and
    // the one from the closing bracket is trimmed.
    const struct {
        _ITEMINFO item;
        const char* szRecord;
    } cases[] = {
        {Row("1 (000123)", "Song", "Band", "Ann", 2, -3), "000123|Song|Band|(2,-3,Ann)|0"},
        {Row("2 (000045)", "Other", "Act", "", 0, 0, true), "000045|Other|Act|(0,0,)|1"},
        {Row("D1-001", "Disc", "Trk", "Bo"), "D1-001|Disc|Trk|(0,0,Bo)|0"},
        {Row("FN 000007", "File", "A", "C"), "FN 000007|File|A|(0,0,C)|0"},
        {Row("3 (000009)", "<2>Tagged", "x;y|z", "Jo, (Jr)"), "000009|Tagged|x y z|(0,0,Jo   Jr)|0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatQueueRecord(c.item), QString::fromUtf8(c.szRecord));
    // The semicolon stands between records only, so one row gives no semicolon and no rows give an
    // empty text.
    EXPECT_EQ(BuildQueueText({cases[0].item, cases[1].item}),
              "000123|Song|Band|(2,-3,Ann)|0;000045|Other|Act|(0,0,)|1");
    EXPECT_EQ(BuildQueueText({}), "");
}

TEST(QueueFile, WrittenAsUnicodeLinesAndReadBackToTheNumberedSongs)
{
    const QString path = kttest::MakeTempFolder("queue") + "/Queue.txt";
    // The semicolon in the first title must be gone before the records are joined, or the writer
    // would break that record into two lines.
    const QString text = BuildQueueText({Row("1 (000123)", "Song; with", "Band", "Ann", -2, 4),
                                         Row("D1-001", "Disc", "T", "B"),
                                         Row("2 (000045)", "Ünïcode", "Ärtist", "Zoë", 1, 0)});
    ASSERT_TRUE(WriteQueueFileText(path, text));
    const QByteArray bytes = kttest::ReadAll(path);
    ASSERT_TRUE(bytes.startsWith("\xff\xfe"));
    // The two bytes of the mark are skipped and the rest is halved, as each UTF-16 unit takes two
    // bytes.
    const QString written = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2),
                                               (bytes.size() - 2) / 2);
    // Three records give two line breaks, so the last line is left open.
    EXPECT_EQ(written.count("\r\n"), 2);
    EXPECT_FALSE(written.endsWith("\r\n"));

    std::vector<QueueFileEntry> entries;
    ASSERT_TRUE(ReadQueueFile(path, entries));
    ASSERT_EQ(entries.size(), 2u) << "the disc entry does not come back";
    EXPECT_EQ(entries[0].nSongNumber, 123);
    EXPECT_EQ(entries[0].nKey, -2);
    EXPECT_EQ(entries[0].nTempo, 4);
    EXPECT_EQ(entries[0].strSinger, "Ann");
    EXPECT_EQ(entries[1].nSongNumber, 45);
    EXPECT_EQ(entries[1].strSinger, QString::fromUtf8("Zoë"));

    // An empty queue: only the mark.
    ASSERT_TRUE(WriteQueueFileText(path, QString()));
    EXPECT_EQ(kttest::ReadAll(path), QByteArray("\xff\xfe"));
    // The vector still holds the two entries of the previous read; the reader has to empty it, not
    // add to it.
    ASSERT_TRUE(ReadQueueFile(path, entries));
    EXPECT_TRUE(entries.empty());
    // A missing file gives false, which tells it apart from an empty Queue, where the read
    // succeeds with no entries.
    EXPECT_FALSE(ReadQueueFile(path + ".none", entries));
}

TEST(QueueFile, ALineThatIsNotARecordIsSkipped)
{
    const QString path = kttest::MakeTempFolder("queuebad") + "/Queue.txt";
    QByteArray bytes("\xff\xfe", 2);
    // Line by line: no bar at all, number 0, a full record, an empty number, and a record cut off
    // after the artist. Only 77 and 88 count; 88 has no settings field and gets key 0.
    const QString body = "garbage without bar\r\n0|zero|x|(1,1,a)|0\r\n77|t|a|(3,2,Sue)|0\r\n|||\r\n88|t|a\r\n";
    bytes.append(reinterpret_cast<const char*>(body.utf16()), body.size() * 2);
    ASSERT_TRUE(kttest::WriteAll(path, bytes));
    std::vector<QueueFileEntry> entries;
    ASSERT_TRUE(ReadQueueFile(path, entries));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].nSongNumber, 77);
    EXPECT_EQ(entries[0].nKey, 3);
    EXPECT_EQ(entries[0].strSinger, "Sue");
    EXPECT_EQ(entries[1].nSongNumber, 88);
    EXPECT_EQ(entries[1].nKey, 0);
}

TEST(QueueFile, ARowKeepsItsFileStateAndIdAndAFileOfTheRecordFieldsAloneIsRead)
{
    const QString path = kttest::MakeTempFolder("queue") + "/Queue.txt";
    _ITEMINFO sung = Row("1 (000001)", "Out", "", "Ann", 2, -1);
    itemlist::SetText(sung.szFolder, "/songs/out");
    // A song of two files keeps both names in one field, divided by a semicolon.
    itemlist::SetText(sung.szFileName, "Out Song.mp3;Out Song.cdg");
    sung.dwFlags |= kItemSung;
    _ITEMINFO waiting = Row("2 (000007)", "Web", "Band", "Bo", 0, 3, true);
    // The id is far above the 32-bit range, so a narrower type anywhere on the way would change
    // it.
    waiting.llUniqueId = 1735000000000123;
    // The rows go in as separate lines because WriteQueueFileText splits at semicolons and would
    // cut the file name field in two. The argument true marks the first row as the cursor's.
    ASSERT_TRUE(WriteQueueFileLines(path, {FormatQueueFileLine(sung, true), FormatQueueFileLine(waiting),
                                           FormatQueuePhoneIdLine(1735000000000999)}));
    std::vector<QueueFileEntry> entries;
    int64_t llPhoneId = 0;
    ASSERT_TRUE(ReadQueueFile(path, entries, &llPhoneId));
    // Three lines give two entries: the phone id line is returned through the pointer and is not
    // counted as a row.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(llPhoneId, 1735000000000999);
    EXPECT_EQ(entries[0].strFolder, "/songs/out");
    EXPECT_EQ(entries[0].strFileName, "Out Song.mp3;Out Song.cdg");
    EXPECT_EQ(entries[0].strNumber, "000001");
    // Played comes from kItemSung on the row and the cursor from the argument of the line
    // formatter; both are kept in one value.
    EXPECT_EQ(entries[0].nState, kQueueRowPlayed | kQueueRowCursor);
    EXPECT_EQ(entries[0].llId, 0);
    EXPECT_FALSE(entries[0].bRemote);
    EXPECT_EQ(entries[1].nState, 0);
    EXPECT_EQ(entries[1].llId, 1735000000000123);
    EXPECT_TRUE(entries[1].bRemote);
    EXPECT_EQ(entries[1].nTempo, 3);

    // The five record fields alone: the songs by their numbers, nothing sung, no id.
    ASSERT_TRUE(WriteQueueFileText(path, "000123|Song|Band|(-2,4,Ann)|1;000045|Other|Act|(0,0,)|0"));
    ASSERT_TRUE(ReadQueueFile(path, entries, &llPhoneId));
    ASSERT_EQ(entries.size(), 2u);
    // The variable still held the id of the previous read, so the reader sets it to 0 when the
    // file has no such line.
    EXPECT_EQ(llPhoneId, 0);
    EXPECT_EQ(entries[0].nSongNumber, 123);
    EXPECT_TRUE(entries[0].strFileName.isEmpty());
    EXPECT_EQ(entries[0].nKey, -2);
    EXPECT_EQ(entries[0].nTempo, 4);
    EXPECT_TRUE(entries[0].bRemote);
    EXPECT_EQ(entries[1].nSongNumber, 45);
    EXPECT_EQ(entries[1].nState, 0);
}
