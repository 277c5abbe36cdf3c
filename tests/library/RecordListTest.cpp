/*
 * Drives CRecordList through its public calls and checks the result in the cells of the list, in
 * the files on disk and in the calls that reach a recording frame. The fixture gives a case a
 * folder, a path for Record.txt and a list already tied to that frame. Cases that read a record
 * file first write its raw bytes themselves, so encoding, header and broken content are set
 * exactly. A row holds one folder and a semicolon-separated list of file names; saving, deleting
 * and previewing work from that pair.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "common/TestUtil.h"
#include "library/recording/RecordList.h"

namespace {

// Puts the mark FF FE first and then the low byte of each unit before the high one, whatever the
// byte order of the machine: "A" (0x0041) becomes 41 00. Surrogate pairs need no special care, as
// QString already holds UTF-16 units.
QByteArray Utf16Le(const QString& text)
{
    QByteArray bytes("\xFF\xFE", 2);
    for (QChar c : text) {
        bytes.append(static_cast<char>(c.unicode() & 0xFF));
        bytes.append(static_cast<char>(c.unicode() >> 8));
    }
    return bytes;
}

const QString kHeader = QString::fromUtf16(recordfile::kHeaderLine);

// Stands in for the frame and keeps the arguments of its calls in order. The LPARAM and the text
// of a notification are dropped, so cases can compare just nCase and nCode.
struct Frame : CListFrameServices {
    std::vector<std::pair<int, QString>> opened;
    std::vector<std::pair<int, int>> posts;
    void SelectVirtualFolder(int nKind, const QString& path) override { opened.emplace_back(nKind, path); }
    void PostThreadNotify(int nCase, int nCode, LPARAM, const QString&) override { posts.emplace_back(nCase, nCode); }
};

class RecordListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_strFolder = kttest::MakeTempFolder(QStringLiteral("record"));
        m_strPath = m_strFolder + QStringLiteral("/Record.txt");
        m_list.SetServices(&m_frame);
    }
    QString m_strFolder;
    QString m_strPath;
    // Declared before m_list, so it is destroyed after it: the list holds the address of this
    // frame.
    Frame m_frame;
    CRecordList m_list;
};

// The same record file in the three encodings the reader takes, with blanks and blank lines.
TEST_F(RecordListTest, LoadsEveryEncodingAndNumbersRowsInFileOrder)
{
    // Two of these lines are records. The blank line, the line without bars and the ";" lines give
    // no row, and the stored numbers 007 and 003 give way to 001 and 002 by position.
    const QString body = kHeader + QStringLiteral("\r\n;\r\n") +
                         QStringLiteral("  007|D:\\Rec\\song.mp3|Song|Band|nice|Anna\r\n") + QStringLiteral("\r\n") +
                         QStringLiteral("no bars here\r\n") +
                         QStringLiteral("003|/home/k/Rec/take 2.mp4;take 2.wav|Take|Band2\r\n;\r\n");
    struct Case {
        const char* name;
        QByteArray bytes;
        int encoding;
    };
    // The last member is the value GetFileEncoding must report: 1 for the UTF-16 mark, 65001 (the
    // Windows code page of UTF-8) for the UTF-8 mark, 0 when the file starts with no mark.
    const Case cases[] = {
        {"utf16", Utf16Le(body), 1},
        {"utf8", QByteArray("\xEF\xBB\xBF") + body.toUtf8(), 65001},
        {"ansi", body.toLatin1(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(kttest::WriteAll(m_strPath, c.bytes));
        // A new list for each encoding, so the count of 2 cannot come from the pass before. It has
        // no frame services set; loading must work without them.
        CRecordList list;
        ASSERT_TRUE(list.LoadRecordFile(m_strPath)) << qPrintable(list.GetLastError());
        ASSERT_EQ(list.GetItemCount(), 2);
        EXPECT_EQ(list.GetRowText(0, 1), "001");
        EXPECT_EQ(list.GetRowText(1, 1), "002");
        // The path is cut after its last separator, which may be a backslash or a slash, and the
        // folder keeps that separator. In the second record the folder before "take 2.mp4" holds
        // for both names of the list.
        EXPECT_EQ(itemlist::Text(list.GetItem(0)->szFolder), "D:\\Rec\\");
        EXPECT_EQ(itemlist::Text(list.GetItem(0)->szFileName), "song.mp3");
        EXPECT_EQ(list.GetRowText(0, 4), "nice");
        EXPECT_EQ(list.GetRowText(0, 5), "Anna");
        EXPECT_EQ(itemlist::Text(list.GetItem(1)->szFolder), "/home/k/Rec/");
        EXPECT_EQ(itemlist::Text(list.GetItem(1)->szFileName), "take 2.mp4;take 2.wav");
        // The second record ends after the artist; fields that are not there read as empty text.
        EXPECT_EQ(list.GetRowText(1, 5), "");
        EXPECT_EQ(list.GetFileEncoding(), c.encoding);
    }
}

TEST_F(RecordListTest, SaveWritesHeaderRowsAndEndLineAndReadsBack)
{
    // The bar in "m|emo" is the field separator of the file. It must be saved as a blank, or
    // reading back would split the memo into two fields and push "Anna" one column on.
    m_list.InsertRecordingRow(0, QStringLiteral("D:\\Rec"), QStringLiteral("song.mp3"), QStringLiteral("001"),
                              QStringLiteral("Song"), QStringLiteral("Band"), QStringLiteral("m|emo"),
                              QStringLiteral("Anna"));
    m_list.InsertRecordingRow(1, QStringLiteral("/home/k/Rec"), QStringLiteral("b.mp4"), QStringLiteral("002"),
                              QStringLiteral("B"), QString(), QString(), QString());
    ASSERT_TRUE(m_list.SaveRecordFile(m_strPath));
    const QString expected = kHeader + QStringLiteral("\r\n;\r\n") +
                             QStringLiteral("001|D:\\Rec\\song.mp3|Song|Band|m emo|Anna\r\n") +
                             QStringLiteral("002|/home/k/Rec/b.mp4|B|||\r\n;\r\n");
    // Compares the whole file, byte for byte, with text built here. Reading it back alone would
    // not show a mistake that reader and writer share.
    EXPECT_EQ(kttest::ReadAll(m_strPath), Utf16Le(expected));
    EXPECT_FALSE(kHeader.endsWith(QLatin1Char(' ')));

    CRecordList back;
    ASSERT_TRUE(back.LoadRecordFile(m_strPath));
    ASSERT_EQ(back.GetItemCount(), 2);
    EXPECT_EQ(back.GetRowText(0, 4), "m emo");
    EXPECT_EQ(back.RowFiles(0), QStringList{"D:\\Rec\\song.mp3"});
}

TEST_F(RecordListTest, EmptyListOrPathWritesNothing)
{
    // The old content shows that saving an empty list gives up before the file is opened for
    // writing, which would cut it to nothing.
    ASSERT_TRUE(kttest::WriteAll(m_strPath, QByteArray("keep")));
    EXPECT_FALSE(m_list.SaveRecordFile(m_strPath));
    EXPECT_EQ(kttest::ReadAll(m_strPath), QByteArray("keep"));
    // With one row in the list, the two refusals below come from the path and not from an empty
    // list.
    m_list.InsertRecordingRow(0, m_strFolder, QStringLiteral("a.mp3"), QStringLiteral("001"), {}, {}, {}, {});
    EXPECT_FALSE(m_list.SaveRecordFile(QString()));
    // Saving does not create the folders of the path; it fails and leaves its error text for the
    // caller.
    EXPECT_FALSE(m_list.SaveRecordFile(m_strFolder + QStringLiteral("/missing/dir/Record.txt")));
    EXPECT_EQ(m_list.GetLastError(), QString::fromUtf16(recordfile::kErrCannotSave));
}

TEST_F(RecordListTest, WrongHeaderIsRefusedAndListUnchanged)
{
    // This row is the witness: a load that emptied the list before checking the header would leave
    // 0 rows instead of 1.
    m_list.InsertRecordingRow(0, m_strFolder, QStringLiteral("a.mp3"), QStringLiteral("001"), {}, {}, {}, {});
    // In turn: the header of another kind of list, a record without a header, an empty file, and a
    // mark followed by half a UTF-16 unit. The last needs its length given, because the zero byte
    // would otherwise end the string after two bytes.
    const QByteArray files[] = {
        Utf16Le(QStringLiteral(";header : History, format(|) : date\r\n;\r\n1|a|b\r\n")),
        Utf16Le(QStringLiteral("001|D:\\a.mp3|t|a|m|c\r\n")),
        QByteArray(),
        QByteArray("\xFF\xFE\x00", 3),
    };
    for (const QByteArray& bytes : files) {
        ASSERT_TRUE(kttest::WriteAll(m_strPath, bytes));
        EXPECT_FALSE(m_list.LoadRecordFile(m_strPath));
        EXPECT_EQ(m_list.GetLastError(), QString::fromUtf16(recordfile::kErrInvalidRecord));
        EXPECT_EQ(m_list.GetItemCount(), 1);
    }
    EXPECT_FALSE(m_list.LoadRecordFile(m_strFolder + QStringLiteral("/none.txt")));
}

TEST_F(RecordListTest, MemoIsCutTo79AndEditsKeepUpTo127)
{
    // The two ways in have different limits: inserting cuts the memo of 100 characters to 79,
    // while SetRowText cuts 200 to 127 and still returns true.
    m_list.InsertRecordingRow(0, m_strFolder, QStringLiteral("a.mp3"), QStringLiteral("001"), QStringLiteral("T"), {},
                              QString(100, QLatin1Char('m')), {});
    EXPECT_EQ(m_list.GetRowText(0, 4).size(), 79);
    EXPECT_TRUE(m_list.SetRowText(0, 4, QString(200, QLatin1Char('n'))));
    EXPECT_EQ(m_list.GetRowText(0, 4).size(), 127);
    EXPECT_TRUE(m_list.SetRowText(0, 2, QStringLiteral("New title")));
    EXPECT_EQ(m_list.GetRowText(0, 2), "New title");
    // Column 5 takes no edit, and row 3 does not exist; both are refused with false.
    EXPECT_FALSE(m_list.SetRowText(0, 5, QStringLiteral("x")));
    EXPECT_FALSE(m_list.SetRowText(3, 2, QStringLiteral("x")));
}

TEST_F(RecordListTest, SortRenumberAndRemove)
{
    // The second title starts with a byte-order mark; the parentheses keep it one element.
    const char* titles[] = {"b",
                            ("\xEF\xBB\xBF"
                             "C"),
                            "a"};
    for (int i = 0; i < 3; ++i)
        m_list.InsertRecordingRow(i, m_strFolder, QStringLiteral("%1.mp3").arg(i), QString::asprintf("%03d", i + 1),
                                  QString::fromUtf8(titles[i]), {}, {}, {});
    EXPECT_FALSE(m_list.OnColumnClick(4));
    // The first click sorts upwards, to "a", "b" and the "C" title; a second click on the same
    // column turns the order round, which puts "a" in row 2.
    ASSERT_TRUE(m_list.OnColumnClick(2));
    EXPECT_EQ(m_list.GetRowText(0, 2), "a");
    EXPECT_EQ(m_list.GetRowText(1, 2), "b");
    ASSERT_TRUE(m_list.OnColumnClick(2));
    EXPECT_EQ(m_list.GetRowText(2, 2), "a");
    // Numbers are given again by present position, so after the sort row 0 is 001 and row 2 is
    // 003.
    m_list.RenumberRows();
    EXPECT_EQ(m_list.GetRowText(0, 1), "001");
    EXPECT_EQ(m_list.GetRowText(2, 1), "003");
    // The indexes mean rows as they stand before the call, in no special order, and 9 is passed
    // over. From C, b, a this leaves "b".
    m_list.RemoveRows({2, 0, 9});
    ASSERT_EQ(m_list.GetItemCount(), 1);
    EXPECT_EQ(m_list.GetRowText(0, 2), "b");
    EXPECT_EQ(m_frame.posts.back(), std::make_pair(8, 7));
}

TEST_F(RecordListTest, DeleteRemovesOnlyListedFiles)
{
    const QString other = m_strFolder + QStringLiteral("/unlisted.mp3");
    ASSERT_TRUE(kttest::WriteAll(other, "x"));
    ASSERT_TRUE(kttest::WriteAll(m_strFolder + QStringLiteral("/a.mp4"), "x"));
    ASSERT_TRUE(kttest::WriteAll(m_strFolder + QStringLiteral("/a.wav"), "x"));
    ASSERT_TRUE(kttest::WriteAll(m_strFolder + QStringLiteral("/b.mp3"), "x"));
    // One row may own several files; deleting the row must remove both of them from disk.
    m_list.InsertRecordingRow(0, m_strFolder, QStringLiteral("a.mp4;a.wav"), QStringLiteral("001"), {}, {}, {}, {});
    m_list.InsertRecordingRow(1, m_strFolder, QStringLiteral("b.mp3"), QStringLiteral("002"), {}, {}, {}, {});
    // No such file is written. DeleteAllRecordings must still return true and drop the row.
    m_list.InsertRecordingRow(2, m_strFolder, QStringLiteral("gone.mp3"), QStringLiteral("003"), {}, {}, {}, {});

    EXPECT_TRUE(m_list.DeleteRecordings({0}));
    EXPECT_FALSE(QFileInfo::exists(m_strFolder + QStringLiteral("/a.mp4")));
    EXPECT_FALSE(QFileInfo::exists(m_strFolder + QStringLiteral("/a.wav")));
    ASSERT_EQ(m_list.GetItemCount(), 2);
    // The remaining row keeps its number 002: DeleteRecordings does not renumber, so a caller who
    // wants numbers without gaps calls RenumberRows.
    EXPECT_EQ(m_list.GetRowText(0, 1), "002");

    EXPECT_TRUE(m_list.DeleteAllRecordings());
    EXPECT_EQ(m_list.GetItemCount(), 0);
    EXPECT_FALSE(QFileInfo::exists(m_strFolder + QStringLiteral("/b.mp3")));
    EXPECT_TRUE(QFileInfo::exists(other));  // a file of the folder that no row lists stays
}

TEST_F(RecordListTest, DropsOpenListsOrAddPicturesAndVideos)
{
    // Both files end in .txt, so the header inside must tell a call list from plain text.
    const QString call = m_strFolder + QStringLiteral("/calls.txt");
    ASSERT_TRUE(kttest::WriteAll(call, Utf16Le(QStringLiteral(";header : ZEMO Call list\r\n"))));
    const QString plain = m_strFolder + QStringLiteral("/notes.txt");
    ASSERT_TRUE(kttest::WriteAll(plain, "just text\r\n"));

    // One list file among the dropped paths decides the whole drop: it is opened, the video and
    // picture beside it add no row, and the count returned is 0. The extension matches in either
    // case.
    EXPECT_EQ(m_list.DropFiles({QStringLiteral("/x/z.mp4"), QStringLiteral("/x/a.MPL"), QStringLiteral("/x/b.png")}),
              0);
    ASSERT_EQ(m_frame.opened.size(), 1u);
    EXPECT_EQ(m_frame.opened[0], std::make_pair(0, QStringLiteral("/x/a.MPL")));
    EXPECT_EQ(m_list.GetItemCount(), 0);

    EXPECT_EQ(m_list.DropFiles({call}), 0);
    EXPECT_EQ(m_frame.opened.back(), std::make_pair(2, call));
    EXPECT_EQ(m_list.DropFiles({QStringLiteral("/p/pics.zml")}), 0);
    EXPECT_EQ(m_frame.opened.back().first, 1);

    // Of five paths the .mp3 and the plain text file are passed over. The other three are sorted
    // before they are numbered, so /x/z.mp4, dropped first, ends as 003.
    EXPECT_EQ(m_list.DropFiles({QStringLiteral("/x/z.mp4"), QStringLiteral("/x/song.mp3"), plain,
                                QStringLiteral("/x/a.JPG"), QStringLiteral("/x/c.tga")}),
              3);
    ASSERT_EQ(m_list.GetItemCount(), 3);
    EXPECT_EQ(itemlist::Text(m_list.GetItem(0)->szFileName), "a.JPG");  // sorted by path
    EXPECT_EQ(itemlist::Text(m_list.GetItem(2)->szFileName), "z.mp4");
    EXPECT_EQ(m_list.GetRowText(2, 1), "003");
    EXPECT_EQ(m_list.GetRowText(2, 2), "");
    EXPECT_EQ(itemlist::Text(m_list.GetItem(2)->szFolder), "/x/");
}

TEST_F(RecordListTest, PreviewTakesTheFirstFileAsOneArgument)
{
    // The name list is cut at its first semicolon, which leaves the file a "b". Blank and quotes
    // stay as they are inside a single argument, with no quoting added.
    m_list.InsertRecordingRow(0, QStringLiteral("/r/ec"), QStringLiteral("a \"b\"; rm x.mp4;a.wav"),
                              QStringLiteral("001"), {}, {}, {}, {});
    EXPECT_EQ(m_list.PreviewArguments(0), QStringList{"/r/ec/a \"b\""});
    EXPECT_TRUE(m_list.PreviewArguments(4).isEmpty());
}

}  // namespace
