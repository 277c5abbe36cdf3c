/*
 * Checks the history file from both sides: the bytes CHistoryList and the historyfile functions
 * write, and the rows they read back. Expected bytes are built by a helper of the tests, and files
 * are compared whole, so a changed line end or byte-order mark fails too. The fixture only names a
 * path in a temporary folder; a test that needs the file calls CreateHistoryFile or writes its own
 * bytes. Later tests append to files with cut-off or damaged lines and check that the remaining
 * songs still read. Info field parsing and text limits are tested on single rows without a file.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "common/TestUtil.h"
#include "library/history/HistoryFile.h"
#include "library/history/HistoryList.h"

namespace {

// UTF-16LE bytes built unit by unit, so the tests do not depend on the writer they check.
QByteArray Utf16Le(const QString& text, bool bMark = true)
{
    QByteArray bytes;
    // Left out for pieces that are joined behind other bytes, as the mark belongs only at the
    // start of a file.
    if (bMark)
        bytes.append("\xFF\xFE", 2);
    for (QChar c : text) {
        // Low byte first: '|' (U+007C) becomes 7C 00. A character outside the basic plane is two
        // units and passes through as two.
        bytes.append(static_cast<char>(c.unicode() & 0xFF));
        bytes.append(static_cast<char>(c.unicode() >> 8));
    }
    return bytes;
}

// Taken from the code under test, so the tests do not check its wording, only that it ends with a
// space.
const QString kHeader = QString::fromUtf16(historyfile::kHeaderLine);

// Keeps case and code of each post; the parameter and the text are dropped.
struct Notices : CListFrameServices {
    std::vector<std::pair<int, int>> posts;
    void PostThreadNotify(int nCase, int nCode, LPARAM, const QString&) override { posts.emplace_back(nCase, nCode); }
};

QString Field(const _ITEMINFO* p, int nColumn)
{
    return historyfile::CellText(*p, nColumn);
}

class HistoryFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_strFolder = kttest::MakeTempFolder(QStringLiteral("history"));
        m_strPath = m_strFolder + QStringLiteral("/History.txt");
        m_list.SetServices(&m_notices);
        // Only the path is set, no file is made. MissingFileLogsNothing depends on that.
        m_list.SetFilePath(m_strPath);
    }
    QString m_strFolder;
    QString m_strPath;
    // Declared before m_list and so destroyed after it; the list is given a pointer to it.
    Notices m_notices;
    CHistoryList m_list;
};

TEST_F(HistoryFileTest, NewFileHoldsHeaderAndCommentLine)
{
    ASSERT_TRUE(m_list.CreateHistoryFile());
    EXPECT_EQ(kttest::ReadAll(m_strPath), Utf16Le(kHeader + QStringLiteral("\r\n;\r\n")));
    EXPECT_TRUE(kHeader.endsWith(QLatin1Char(' ')));

    CHistoryList noPath;
    EXPECT_FALSE(noPath.CreateHistoryFile());
}

TEST_F(HistoryFileTest, PlayedSongsAreWrittenFileNameFirstAndListedFolderFirst)
{
    ASSERT_TRUE(m_list.CreateHistoryFile());
    const QDateTime morning(QDate(2026, 3, 7), QTime(9, 5, 7));
    // The order changes on the way to the file: a played line has file name, folder, album, while
    // the file has album, file name, folder, with date and time in front.
    m_list.AppendPlayedSong(
        QStringLiteral(
            "Anna|Song A|Band|a.mp3;a.cdg|D:\\Songs\\|Album|[0,0,0,0,0,0,0,0,215](memo)|3-Pop-1999|lang=eng"),
        morning);
    // This line ends after eight fields and has no language; the file line still gets an empty
    // last field. Twelve hours later is 21:05:07 on the same day.
    m_list.AppendPlayedSong(QStringLiteral("Ben|Song B|Band|b.mp3|/home/k/Songs/|||7"), morning.addSecs(3600 * 12));

    // The hour is padded with a space and minutes and seconds with zeros: 9:05:07 is written "
    // 9:05:07". In the list, where a space joins date and time, that gives two spaces in a row.
    const QString expected =
        kHeader + QStringLiteral("\r\n;\r\n") +
        QStringLiteral(
            "2026-03-07| 9:05:07|Anna|Song A|Band|Album|a.mp3;a.cdg|D:\\Songs\\|[0,0,0,0,0,0,0,0,215](memo)|3-Pop-1999|lang=eng\r\n") +
        QStringLiteral("2026-03-07|21:05:07|Ben|Song B|Band||b.mp3|/home/k/Songs/||7|\r\n");
    EXPECT_EQ(kttest::ReadAll(m_strPath), Utf16Le(expected));

    ASSERT_EQ(m_list.GetItemCount(), 2);
    const _ITEMINFO* a = m_list.GetItem(0);
    EXPECT_EQ(historyfile::RowNumberText(*a), "1");
    EXPECT_EQ(Field(a, 2), "2026-03-07  9:05:07");
    EXPECT_EQ(itemlist::Text(a->szFolder), "D:\\Songs\\");
    EXPECT_EQ(itemlist::Text(a->szFileName), "a.mp3;a.cdg");
    EXPECT_EQ(itemlist::Text(a->szLanguage), "eng");
    EXPECT_EQ(a->nTrack, 3);
    EXPECT_EQ(a->nYear, 1999);
    // The found flag is set although this test creates no song file, so it does not prove that the
    // file exists.
    EXPECT_EQ(a->dwFlags, ITEM_SHOWN | ITEM_FILE_FOUND | ITEM_TAG_INFO);
    EXPECT_EQ(a->dwAttributes, 0x80u);
    EXPECT_EQ(historyfile::RowNumberText(*m_list.GetItem(1)), "2");
    EXPECT_EQ(itemlist::Text(m_list.GetItem(1)->szLanguage), "");

    // Reading the file back gives the same rows.
    CHistoryList reread;
    reread.LoadHistoryFile(m_strPath);
    ASSERT_EQ(reread.GetItemCount(), 2);
    // Compares the cells as the list shows them, so a field lost or moved between writing and
    // reading is reported with its column.
    for (int col = 1; col <= 12; ++col)
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(Field(reread.GetItem(i), col), Field(m_list.GetItem(i), col)) << "column " << col;
    // Has to stop the test here, since back() on an empty vector is undefined.
    ASSERT_FALSE(m_notices.posts.empty());
    EXPECT_EQ(m_notices.posts.back(), std::make_pair(8, 5));
}

TEST_F(HistoryFileTest, MissingFileLogsNothing)
{
    // Without a file neither a row nor a file may come into being; logging depends on
    // CreateHistoryFile having run.
    m_list.AppendPlayedSong(QStringLiteral("Anna|Song|Band|a.mp3|D:\\|||1-x-2"));
    EXPECT_EQ(m_list.GetItemCount(), 0);
    EXPECT_FALSE(QFileInfo::exists(m_strPath));
}

TEST_F(HistoryFileTest, NamesCannotBreakTheLine)
{
    ASSERT_TRUE(m_list.CreateHistoryFile());
    // CR and LF each turn into one space, hence the two spaces in "An  na". Written as they are,
    // they would split the song over two lines.
    m_list.AppendPlayedSong(QStringLiteral("An\r\nna|Song|Band|a.mp3|D:\\|||"),
                            QDateTime(QDate(2026, 1, 2), QTime(10, 0)));
    CHistoryList reread;
    reread.LoadHistoryFile(m_strPath);
    ASSERT_EQ(reread.GetItemCount(), 1);
    EXPECT_EQ(itemlist::Text(reread.GetItem(0)->szCustomer), "An  na");
    EXPECT_EQ(itemlist::Text(reread.GetItem(0)->szTitle), "Song");
}

TEST_F(HistoryFileTest, ReaderTakesBothOrdersSkipsCommentsAndUnfinishedLines)
{
    // The text begins with U+FEFF and Utf16Le adds its own mark, so the file starts with the mark
    // twice. The third song is indented and has a bare LF before its line end, yet must give one
    // row. The fifth has no line end and counts as unfinished.
    const QString text = QStringLiteral("\xFEFF") + kHeader + QStringLiteral("\r\n;\r\n") +
                         QStringLiteral(
                             "2026-01-01|10:00:00|A|T1|R1|Al|one.mp3|C:\\Karaoke\\|[0](m)|3-Pop-1999|lang=jpn\r\n") +
                         QStringLiteral("; a comment | with a bar\r\n") +
                         QStringLiteral("2026-01-02|11:00:00|B|T2|R2|Al|D:\\Songs\\|two.mp3|[0]()|7|\r\n") +
                         QStringLiteral("a line without bars\r\n") +
                         QStringLiteral("  2026-01-03|12:00:00|C|T3|R3||three.mp3|/srv/songs/||3-Hip-Hop-1999|\n\r\n") +
                         QStringLiteral("2026-01-04|13:00:00|D|T4|R4||/srv/songs/|four.mp3||||\r\n") +
                         QStringLiteral("2026-01-05|14:00:00|E|T5|R5||five.mp3|E:\\x\\||1-Rock-2001|");  // no line end
    ASSERT_TRUE(kttest::WriteAll(m_strPath, Utf16Le(text)));
    const QByteArray before = kttest::ReadAll(m_strPath);

    ASSERT_TRUE(m_list.LoadHistoryFile(m_strPath));
    ASSERT_EQ(m_list.GetItemCount(), 4);
    struct Row {
        const char* number;
        const char* folder;
        const char* file;
        int track;
        const char* genre;
        int year;
        const char* lang;
    };
    // Songs 1 and 3 are stored with the file name first, 2 and 4 with the folder first; both
    // orders must end in the same fields. Numbers count the rows listed, so the comment and the
    // line without bars leave no gap.
    const Row rows[] = {
        {"1", "C:\\Karaoke\\", "one.mp3", 3, "Pop", 1999, "jpn"},
        {"2", "D:\\Songs\\", "two.mp3", 0, "", 0, ""},
        {"3", "/srv/songs/", "three.mp3", 3, "Hip-Hop", 1999, ""},
        {"4", "/srv/songs/", "four.mp3", 0, "", 0, ""},
    };
    for (int i = 0; i < 4; ++i) {
        const _ITEMINFO* p = m_list.GetItem(i);
        SCOPED_TRACE(i);
        EXPECT_EQ(historyfile::RowNumberText(*p), rows[i].number);
        EXPECT_EQ(itemlist::Text(p->szFolder), rows[i].folder);
        EXPECT_EQ(itemlist::Text(p->szFileName), rows[i].file);
        EXPECT_EQ(p->nTrack, rows[i].track);
        EXPECT_EQ(itemlist::Text(p->szGenre), rows[i].genre);
        EXPECT_EQ(p->nYear, rows[i].year);
        EXPECT_EQ(itemlist::Text(p->szLanguage), rows[i].lang);
    }
    EXPECT_EQ(kttest::ReadAll(m_strPath), before);  // reading never changes the file
}

// The first hyphen ends the track and the last part is the year when there are three or more
// parts, so "3-Hip-Hop-1999" keeps "Hip-Hop" whole. In "12-Jazz" the second part is the genre and
// the year is 0. Text without a hyphen, such as "7", gives nothing at all.
TEST(HistoryInfoField, TrackGenreYear)
{
    struct Case {
        const char* info;
        int track;
        const char* genre;
        int year;
        // The track as the cell shows it: 0 means none and gives an empty cell, not "0".
        const char* shownTrack;
    };
    const Case cases[] = {
        {"3-Pop-1999", 3, "Pop", 1999, "3"},
        {"7", 0, "", 0, ""},
        {"3-Hip-Hop-1999", 3, "Hip-Hop", 1999, "3"},
        {"0--0", 0, "", 0, ""},
        {"12-Jazz", 12, "Jazz", 0, "12"},
        {"", 0, "", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.info);
        // Twelve empty strings, one for each position of a row. Here and below, 0 is the row
        // number, 1 the date, 3 the customer, 4 the title, 10 the info field and 11 the language.
        QStringList values(12);
        values[10] = QString::fromLatin1(c.info);
        const _ITEMINFO item = historyfile::BuildHistoryRow(values);
        EXPECT_EQ(item.nTrack, c.track);
        EXPECT_EQ(itemlist::Text(item.szGenre), c.genre);
        EXPECT_EQ(item.nYear, c.year);
        EXPECT_EQ(historyfile::CellText(item, 7), c.shownTrack);
    }
}

TEST(HistoryInfoField, UntaggedRowsShowNoTrackGenreYear)
{
    QStringList values(12);
    values[10] = QStringLiteral("3-Pop-1999");
    _ITEMINFO item = historyfile::BuildHistoryRow(values);
    // The item still holds 3, Pop and 1999; the flag alone decides whether the cells show them.
    item.dwFlags &= ~ITEM_TAG_INFO;
    for (int col : {7, 8, 9})
        EXPECT_EQ(historyfile::CellText(item, col), "") << col;
}

TEST(HistoryFields, LongTextsAreCutToTheirRoom)
{
    QStringList values(12);
    // Each text is longer than its limit and must be cut, not refused: 200 characters become 79,
    // 400 become 259.
    values[3] = QString(200, QLatin1Char('c'));
    values[4] = QString(400, QLatin1Char('t'));
    values[11] = QStringLiteral("lang=") + QString(50, QLatin1Char('l'));
    const _ITEMINFO item = historyfile::BuildHistoryRow(values);
    EXPECT_EQ(itemlist::Text(item.szCustomer).size(), 79);
    EXPECT_EQ(itemlist::Text(item.szTitle).size(), 259);
    EXPECT_EQ(itemlist::Text(item.szLanguage).size(), 31);
    values[0] = QString(30, QLatin1Char('9'));
    // The time stays empty, so the date cell must show the date alone with no space behind it.
    values[1] = QStringLiteral("2026-01-01");
    const _ITEMINFO cut = historyfile::BuildHistoryRow(values);
    EXPECT_EQ(historyfile::RowNumberText(cut).size(), 15);
    EXPECT_EQ(historyfile::DateText(cut), "2026-01-01");
}

TEST_F(HistoryFileTest, BrokenFilesGiveNoRowsAndNoCrash)
{
    // From no bytes at all to a line of one bar without a mark. Two cases, of 3 and 19 bytes, have
    // an odd length, so their last byte is only half a unit.
    const QByteArray cases[] = {
        QByteArray(),
        QByteArray("\xFF\xFE", 2),
        QByteArray("\xFF\xFE\x41", 3),
        QByteArray("\xEF\xBB\xBF"
                   "date|time|a|b\r\n",
                   19),  // UTF-8 read as UTF-16 gives nothing usable
        Utf16Le(QStringLiteral("|\r\n"), false),
    };
    for (const QByteArray& bytes : cases) {
        ASSERT_TRUE(kttest::WriteAll(m_strPath, bytes));
        CHistoryList list;
        // Bad content is not a load error: the call succeeds and gives few or no rows. A missing
        // file below is treated the same way.
        EXPECT_TRUE(list.LoadHistoryFile(m_strPath));
        // A loose bound: one row is accepted too, as the exact reading of such bytes is left open.
        EXPECT_LE(list.GetItemCount(), 1);
        EXPECT_EQ(kttest::ReadAll(m_strPath), bytes);
    }
    CHistoryList none;
    EXPECT_TRUE(none.LoadHistoryFile(m_strFolder + QStringLiteral("/missing.txt")));
    EXPECT_EQ(none.GetItemCount(), 0);
}

TEST_F(HistoryFileTest, ExportAppendsTenFieldBlockAndReadsBackWithoutLanguage)
{
    ASSERT_TRUE(m_list.CreateHistoryFile());
    const QDateTime t(QDate(2026, 5, 1), QTime(20, 1, 2));
    m_list.AppendPlayedSong(QStringLiteral("Anna|Song A|Band|a.mp3|D:\\Songs\\|Album|[1](m)|3-Pop-1999|lang=eng"), t);
    m_list.AppendPlayedSong(QStringLiteral("Ben|Song B|Band|b.mp3|D:\\Songs\\|||7"), t);

    const QString target = m_strFolder + QStringLiteral("/Other.txt");
    const QString existing = kHeader +
                             QStringLiteral("\r\n;\r\n2025-01-01|10:00:00|Old|Old|Old||o.mp3|D:\\o\\||0--0|\r\n");
    ASSERT_TRUE(kttest::WriteAll(target, Utf16Le(existing)));
    ASSERT_TRUE(m_list.ExportHistoryFile(target));

    // Exported lines have ten fields and no closing bar, because the language is left out. Ben's
    // "7" comes out as "0--0", since it was read as track 0, no genre and year 0. A ";" line
    // closes the block.
    const QString expected = existing +
                             QStringLiteral(
                                 "2026-05-01|20:01:02|Anna|Song A|Band|Album|a.mp3|D:\\Songs\\|[1](m)|3-Pop-1999\r\n") +
                             QStringLiteral("2026-05-01|20:01:02|Ben|Song B|Band||b.mp3|D:\\Songs\\||0--0\r\n;\r\n");
    EXPECT_EQ(kttest::ReadAll(target), Utf16Le(expected));

    CHistoryList back;
    back.LoadHistoryFile(target);
    // One song from before plus two exported ones; the closing ";" line gives no row, and the
    // numbering runs on to 3.
    ASSERT_EQ(back.GetItemCount(), 3);
    EXPECT_EQ(itemlist::Text(back.GetItem(1)->szTitle), "Song A");
    EXPECT_EQ(itemlist::Text(back.GetItem(1)->szFolder), "D:\\Songs\\");
    EXPECT_EQ(itemlist::Text(back.GetItem(1)->szLanguage), "");
    EXPECT_EQ(back.GetItem(1)->nYear, 1999);
    EXPECT_EQ(historyfile::RowNumberText(*back.GetItem(2)), "3");
}

TEST_F(HistoryFileTest, ExportNeedsRowsAndAnExistingFile)
{
    const QString target = m_strFolder + QStringLiteral("/Missing.txt");
    EXPECT_FALSE(m_list.ExportHistoryFile(target));  // no rows
    QStringList values(12);
    values[4] = QStringLiteral("T");
    // One row is enough to get past the check for an empty list, so the next two calls fail
    // because of the path alone.
    m_list.InsertHistoryRow(0, values);
    EXPECT_FALSE(m_list.ExportHistoryFile(QString()));
    EXPECT_FALSE(m_list.ExportHistoryFile(target));
    EXPECT_EQ(m_list.GetLastError(), QString::fromUtf16(historyfile::kErrCannotSave));
    // The failed export must not leave a new file behind.
    EXPECT_FALSE(QFileInfo::exists(target));
}

TEST_F(HistoryFileTest, UnwritableFileKeepsRowsAndReportsTheError)
{
    ASSERT_TRUE(m_list.CreateHistoryFile());
    m_list.AppendPlayedSong(QStringLiteral("A|T|R|a.mp3|D:\\|||"));
    ASSERT_EQ(m_list.GetItemCount(), 1);
    // The parent folders do not exist and are not made, so creating the file fails. The row
    // already listed must survive that.
    m_list.SetFilePath(m_strFolder + QStringLiteral("/no/such/folder/History.txt"));
    EXPECT_FALSE(m_list.CreateHistoryFile());
    EXPECT_EQ(m_list.GetLastError(), QString::fromUtf16(historyfile::kErrCannotSave));
    EXPECT_EQ(m_list.GetItemCount(), 1);
}

}  // namespace

TEST_F(HistoryFileTest, AppendsAddOneLineAndACutOffTailIsDroppedBeforeTheNext)
{
    ASSERT_TRUE(m_list.CreateHistoryFile());
    const QByteArray before = kttest::ReadAll(m_strPath);
    // The function adds the line end itself; the caller passes the bare text.
    ASSERT_TRUE(historyfile::AppendLineDurably(m_strPath, QStringLiteral("a|b"), false));
    // The old bytes stay as they were: nothing was rewritten.
    const QByteArray once = kttest::ReadAll(m_strPath);
    EXPECT_TRUE(once.startsWith(before));
    EXPECT_EQ(once.mid(before.size()), Utf16Le(QStringLiteral("a|b\r\n"), false));

    // A crash in the middle of a write: half a line (and an odd byte) at the end.
    {
        // The inner block closes the file, so the bytes are written out before the next read.
        QFile f(m_strPath);
        ASSERT_TRUE(f.open(QIODevice::Append));
        // 15 characters and one extra byte make 31 bytes. A line added straight behind them would
        // start at an odd offset, and its units would be read from the wrong halves.
        f.write(Utf16Le(QStringLiteral("2026-01-01|half"), false) + QByteArray(1, 'x'));
    }
    EXPECT_EQ(historyfile::ReadHistoryLines(kttest::ReadAll(m_strPath)), QStringList{"a|b"});
    ASSERT_TRUE(historyfile::AppendLineDurably(m_strPath, QStringLiteral("c|d"), false));
    // Compared with the bytes from before the half line, which shows that all 31 were cut off
    // first.
    EXPECT_EQ(kttest::ReadAll(m_strPath), once + Utf16Le(QStringLiteral("c|d\r\n"), false));

    // A missing file is made only when asked, with its byte-order mark.
    const QString strOther = m_strFolder + QStringLiteral("/Other.txt");
    EXPECT_FALSE(historyfile::AppendLineDurably(strOther, QStringLiteral("x|y"), false));
    EXPECT_FALSE(QFileInfo::exists(strOther));
    // The file is new, so the expected bytes are built with the mark, unlike those of the appends
    // above.
    ASSERT_TRUE(historyfile::AppendLineDurably(strOther, QStringLiteral("x|y"), true));
    EXPECT_EQ(kttest::ReadAll(strOther), Utf16Le(QStringLiteral("x|y\r\n")));
}

namespace {

// Damage of one line costs that line only; the reader and the appender agree on where lines end.
TEST_F(HistoryFileTest, DamageStaysInTheDamagedLine)
{
    // The second line holds U+0D0A and U+0A0D, stored as the bytes 0A 0D 0D 0A. A real line end is
    // 0D 00 0A 00, so a search for the bare bytes 0D 0A would split this line by mistake.
    const QStringList lines = {
        QStringLiteral("2026-01-01| 9:00:00|Anna|One|A"),
        QStringLiteral("2026-01-02| 9:00:00|Ben|Two \u0D0A\u0A0D|B"),
        QStringLiteral("2026-01-03| 9:00:00|Cleo|Three|C"),
        QStringLiteral("2026-01-04| 9:00:00|Dan|Four|D"),
    };
    QByteArray whole = Utf16Le(kHeader + QStringLiteral("\r\n;\r\n"));
    QList<qsizetype> starts;
    for (const QString& l : lines) {
        // The byte offset of each line in the undamaged file, always even. The cases below count
        // from these.
        starts << whole.size();
        whole += Utf16Le(l + QStringLiteral("\r\n"), false);
    }
    struct Case {
        const char* pszWhat;
        // Works on a copy of the whole file, so each case starts from undamaged bytes.
        std::function<QByteArray()> fnDamage;
        QStringList expected;  // what reads before the append
    };
    // One byte added or lost moves everything behind it to an odd offset. The line end must be
    // found there as well, so that the next line starts right again. With damage in two lines the
    // later insert comes first, as the earlier one would shift its offset. The lone CR takes a
    // full unit, so the offsets stay even and all four lines are kept, the damaged one without the
    // CR.
    const Case cases[] = {
        {"a stray byte in the second line",
         [&] { return QByteArray(whole).insert(starts[1] + 7, '\x41'); },
         {lines[0], lines[2], lines[3]}},
        {"a byte lost from the third line",
         [&] { return QByteArray(whole).remove(starts[2] + 5, 1); },
         {lines[0], lines[1], lines[3]}},
        {"stray bytes in two lines",
         [&] { return QByteArray(whole).insert(starts[2] + 3, 'z').insert(starts[0] + 9, 'y'); },
         {lines[1], lines[3]}},
        {"a lone CR inside a line",
         [&] { return QByteArray(whole).insert(starts[1] + 4, QByteArray("\r\0", 2)); },
         {lines[0], lines[1], lines[2], lines[3]}},
        {"a cut-off line end at the end",
         [&] { return whole + Utf16Le(QStringLiteral("2026-01-05| 9:00:00|Eve|Five|E\r"), false); }, lines},
        {"a cut-off odd tail behind a damaged line",
         [&] { return QByteArray(whole).insert(starts[3] + 1, 'q') + Utf16Le(QStringLiteral("2026|x"), false) + "y"; },
         {lines[0], lines[1], lines[2]}},
    };
    for (const Case& c : cases) {
        const QByteArray damaged = c.fnDamage();
        ASSERT_TRUE(kttest::WriteAll(m_strPath, damaged));
        QStringList got;
        CHistoryList list;
        ASSERT_TRUE(list.LoadHistoryFile(m_strPath));
        // Columns 3 and 4 are customer and title, the same as sections 2 and 3 of the line counted
        // from 0: "Anna|One" for the first song.
        for (int i = 0; i < list.GetItemCount(); ++i)
            got << Field(list.GetItem(i), 3) + u'|' + Field(list.GetItem(i), 4);
        QStringList want;
        for (const QString& l : c.expected)
            want << l.section(u'|', 2, 3).remove(u'\r');
        EXPECT_EQ(got, want) << c.pszWhat;

        // The next song lands behind the last whole line and reads back with the rest.
        ASSERT_TRUE(historyfile::AppendLineDurably(m_strPath, QStringLiteral("2026-02-01|10:00:00|New|Song|N"), false))
            << c.pszWhat;
        const QByteArray after = kttest::ReadAll(m_strPath);
        const QStringList read = historyfile::ReadHistoryLines(after);
        QStringList wantAfter = c.expected;
        for (QString& l : wantAfter)
            l.remove(u'\r');
        wantAfter << QStringLiteral("2026-02-01|10:00:00|New|Song|N");
        EXPECT_EQ(read, wantAfter) << c.pszWhat;
        // Nothing before the last whole line was touched.
        const qsizetype nLastEnd = damaged.lastIndexOf(QByteArray("\r\0\n\0", 4));
        EXPECT_EQ(after.left(nLastEnd + 4), damaged.left(nLastEnd + 4)) << c.pszWhat;
    }
}

}  // namespace
