/*
 * Tests the advert list against files in a temporary folder, a fixed clock and fake services that
 * supply video lengths, cameras and a tick counter and collect errors and notices. The fixture
 * adds rows whose files exist; the tests then save and reload lists as UTF-16 or UTF-8 text or as
 * binary image lists, ask for the next advert, and edit, paste, move or show rows. Reloading goes
 * through a second list on the same services, so the state it ends up with comes from the file and
 * not from the first list.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "AnnounceTestUtil.h"
#include "announce/AdvList.h"
#include "announce/ImageListFile.h"
#include "common/TestUtil.h"
#include "controls/DateTimeEx.h"

using namespace announcetest;
using itemlist::Text;

namespace {

// Written out this is 1,(3,0,23),(0,0~0,[],[]): priority 1, every hour, no date limits. The
// round-trip test compares against that literal text.
const QString kDef = QString::fromUtf16(kDefaultAdvertSchedule);

struct AdvListFixture : ::testing::Test {
    FakeServices services;
    CAdvList list{&services};
    QString dir;

    void SetUp() override
    {
        // The clock stands at noon on 4 March 2026, so a schedule's hour rule gives the same
        // answer on every run. Noon counts as outside the morning mode, which the test of an
        // advert that is never due relies on.
        dir = kttest::MakeTempFolder(QStringLiteral("adv"));
        COleDateTime::SetNowForTesting(COleDateTime(2026, 3, 4, 12, 0, 0));
    }
    // The override belongs to COleDateTime and not to the fixture, so it has to be lifted or it
    // would stay in force for tests that run later in the same process.
    void TearDown() override { COleDateTime::SetNowForTesting(std::nullopt); }

    QString Path(const QString& name) const { return dir + QLatin1Char('/') + name; }
    // A row whose file exists: a picture (".png") or a video that lasts 10 s.
    int AddVideo(const QString& name, const QString& schedule, bool bChecked = true)
    {
        if (name.endsWith(QStringLiteral(".png"))) {
            WritePng(Path(name));
        } else {
            Touch(Path(name));
            // Lengths are in hundredths of a second, so 1000 is the 10 s clip. The entry must
            // exist before InsertAdvert below, which takes a video's interval from its length.
            services.videoLengths.insert(name, 1000);
        }
        const int nRow = list.GetItemCount();
        list.InsertAdvert(nRow, QString::asprintf("%03d", nRow + 1), dir, name, QStringLiteral("10"), schedule,
                          bChecked);
        return nRow;
    }
};

// The text "15" is passed as the interval of each row, but only the picture and the missing file
// keep it. Videos use their own length: 1234 hundredths become 12, 9500 (95 s) are held at 60, and
// a video with no known length gets 99. A camera gets 9999 and counts as found although no file
// was made for it.
TEST_F(AdvListFixture, InsertGivesKindsAndIntervals)
{
    Touch(Path("long.mp4"));
    Touch(Path("short.mp4"));
    Touch(Path("broken.avi"));
    WritePng(Path("pic.png"));
    services.videoLengths.insert(QStringLiteral("long.mp4"), 9500);
    services.videoLengths.insert(QStringLiteral("short.mp4"), 1234);
    struct Row {
        const char* name;
        int kind;
        const char* interval;
        bool checked;
        bool found;
    } rows[] = {
        {"long.mp4", ANNOUNCE_KIND_VIDEO, "60", true, true},
        {"short.mp4", ANNOUNCE_KIND_VIDEO, "12", true, true},
        {"broken.avi", ANNOUNCE_KIND_VIDEO, "99", true, true},
        {"pic.png", ANNOUNCE_KIND_PICTURE, "15", true, true},
        {"missing.jpg", ANNOUNCE_KIND_MISSING, "15", false, false},
        {"Cam One.wec", ANNOUNCE_KIND_CAMERA, "9999", true, true},
    };
    for (const Row& r : rows)
        ASSERT_EQ(list.InsertAdvert(list.GetItemCount(), "001", dir, QString::fromUtf8(r.name), "15", kDef, true), 1);
    for (int i = 0; i < 6; ++i) {
        const _ITEMINFO& item = *list.GetRow(i);
        EXPECT_EQ(item.nIcon, rows[i].kind) << rows[i].name;
        EXPECT_EQ(Text(item.szArtist), QString::fromUtf8(rows[i].interval)) << rows[i].name;
        EXPECT_EQ(list.IsChecked(i), rows[i].checked) << rows[i].name;
        EXPECT_EQ((item.dwFlags & ITEM_FILE_FOUND) != 0, rows[i].found) << rows[i].name;
        // Both flags are set on every row, the missing file included; only ITEM_FILE_FOUND tells
        // that row apart.
        EXPECT_EQ(item.dwFlags & (ITEM_SHOWN | ITEM_FROM_TEXT), ITEM_SHOWN | ITEM_FROM_TEXT);
    }
    EXPECT_EQ(Text(list.GetRow(3)->szTitle), Path("pic.png"));
    EXPECT_EQ(list.Thumbnails().size(), 4u);
    // A missing file cannot be checked again.
    list.SetChecked(4, true);
    EXPECT_FALSE(list.IsChecked(4));
    // Cameras and missing files are not counted.
    EXPECT_EQ(list.CountCheckedItems(), 4);
}

// Saves two pictures as text and reads them into a fresh list. The second row's index is spoiled
// to 077 first, yet it comes back as 002, because indexes follow the row's position.
TEST_F(AdvListFixture, TextListRoundTripRenumbers)
{
    AddVideo("a.png", QStringLiteral("2,(0,9,18),(1,2461400~2461410,[2461401],[])"));
    AddVideo("b.png", kDef, false);
    list.SetIntervalText(0, QStringLiteral("15"));
    itemlist::SetText(list.GetRow(1)->szIndex, QStringLiteral("077"));
    const QString file = Path("adverts.txt");
    ASSERT_TRUE(list.SaveListFile(file));
    // Encoding 1 stands for UTF-16 text. The tests further down show 65001 for UTF-8 text and 0
    // after saving an image list.
    EXPECT_EQ(list.m_nListEncoding, 1);
    EXPECT_EQ(list.GetCurrentListFile(), file);

    const QString text = ReadUtf16(file);
    EXPECT_TRUE(text.startsWith(QString::fromUtf16(kAdvertHeaderLine) + QStringLiteral(";\r\n")));
    EXPECT_TRUE(text.contains(
        QStringLiteral("001|%1|15|1|2,(0,9,18),(1,2461400~2461410,[2461401],[])\r\n").arg(Path("a.png"))));
    // The second row ends in its unchecked state 0 and the default schedule; a line with a lone
    // semicolon closes the list.
    EXPECT_TRUE(text.endsWith(QStringLiteral("|0|1,(3,0,23),(0,0~0,[],[])\r\n;\r\n")));

    CAdvList back(&services);
    back.OpenListFile(file);
    ASSERT_EQ(back.GetItemCount(), 2);
    EXPECT_EQ(Text(back.GetRow(1)->szIndex), QStringLiteral("002"));
    EXPECT_EQ(CAdvList::RowFullPath(*back.GetRow(0)), Path("a.png"));
    EXPECT_EQ(CAdvList::RowSeconds(*back.GetRow(0)), QStringLiteral("15"));
    EXPECT_EQ(CAdvList::RowSchedule(*back.GetRow(0)), QStringLiteral("2,(0,9,18),(1,2461400~2461410,[2461401],[])"));
    EXPECT_TRUE(back.IsChecked(0));
    EXPECT_FALSE(back.IsChecked(1));
    EXPECT_EQ(back.m_nListEncoding, 1);
    EXPECT_EQ(back.m_strListFolder, dir + QLatin1Char('/'));
}

// Lines that start with a semicolon after blanks, and lines without bars, give no row, which
// leaves three. The first stops after the interval and the second has empty fields; both are read
// as checked with the default schedule. The third has fields after the schedule, and these are
// ignored. None of this counts as an error.
TEST_F(AdvListFixture, TextReaderRules)
{
    WritePng(Path("b.png"));
    const QString file = Path("in.txt");
    WriteUtf16(file, QString::fromUtf16(kAdvertHeaderLine) + QStringLiteral(";\r\n") +
                         QStringLiteral("  ;comment|with|bars\r\n") + QStringLiteral("no bars here\r\n") +
                         QStringLiteral("   999|%1|15\r\n").arg(Path("b.png")) +
                         QStringLiteral("5|%1|7||\r\n").arg(Path("b.png")) +
                         QStringLiteral("6|%1|8|0|3,(1,0,0),(0,0~0,[],[])|extra|fields\r\n;\r\n").arg(Path("b.png")));
    ASSERT_TRUE(list.ReadListFile(file));
    ASSERT_EQ(list.GetItemCount(), 3);
    // The file says 999 here; the reader numbers rows by position instead.
    EXPECT_EQ(Text(list.GetRow(0)->szIndex), QStringLiteral("001"));
    EXPECT_EQ(CAdvList::RowSeconds(*list.GetRow(0)), QStringLiteral("15"));
    EXPECT_TRUE(list.IsChecked(0));
    EXPECT_EQ(CAdvList::RowSchedule(*list.GetRow(0)), kDef);
    EXPECT_TRUE(list.IsChecked(1));
    EXPECT_EQ(CAdvList::RowSchedule(*list.GetRow(1)), kDef);
    EXPECT_FALSE(list.IsChecked(2));
    EXPECT_EQ(CAdvList::RowSchedule(*list.GetRow(2)), QStringLiteral("3,(1,0,0),(0,0~0,[],[])"));
    EXPECT_TRUE(services.errors.isEmpty());
}

// Three texts that must not load: one with the header of a picture list, one with no header, and
// one with the right header in single-byte text without a byte-order mark. Each gives one error
// and leaves the list empty with no current file.
TEST_F(AdvListFixture, WrongHeadersAreRefused)
{
    const QString pictures = Path("picture.txt");
    WriteUtf16(pictures,
               QStringLiteral(
                   ";header : Picture, format(|) : index,filefullname,interval,check \r\n;\r\n001|/x.jpg|30|1\r\n"));
    const QString bare = Path("bare.txt");
    WriteUtf16(bare, QStringLiteral("001|/x.jpg|30|1|1,(3,0,23),(0,0~0,[],[])\r\n"));
    const QString plain = Path("plain.txt");
    Touch(plain, QString::fromUtf16(kAdvertHeaderLine).toLatin1() + "001|/x.jpg|30|1\r\n");
    for (const QString& f : {pictures, bare, plain}) {
        // Cleared on each pass so that the count of one below belongs to this file alone.
        services.errors.clear();
        EXPECT_FALSE(list.ReadListFile(f)) << qPrintable(f);
        ASSERT_EQ(services.errors.size(), 1);
        EXPECT_TRUE(services.errors[0].endsWith(QStringLiteral("Advertisement : Invalid ZEMO Unicode *.txt file")));
        EXPECT_EQ(list.GetItemCount(), 0);
        EXPECT_TRUE(list.GetCurrentListFile().isEmpty());
    }
}

// With no rows, saving fails for both kinds of file and must not leave an empty one behind. An
// empty path fails as well.
TEST_F(AdvListFixture, EmptyListWritesNoFile)
{
    for (const char* name : {"empty.txt", "empty.zml"}) {
        EXPECT_FALSE(list.SaveListFile(Path(name)));
        EXPECT_FALSE(QFile::exists(Path(name)));
    }
    EXPECT_FALSE(list.SaveListFile(QString()));
}

TEST_F(AdvListFixture, AppendKeepsTheFileEncoding)
{
    AddVideo("a.mp4", kDef);
    // An advert list in UTF-8 with a byte-order mark.
    const QString file = Path("utf8.txt");
    // The bytes c3 a9 are an e with an acute accent in UTF-8, so a reader or writer using another
    // encoding would show up in the path. The text ends in a line break, since appended rows start
    // right after it.
    const QByteArray head = QByteArray("\xef\xbb\xbf") + QString::fromUtf16(kAdvertHeaderLine).toUtf8() +
                            QByteArray(";\r\n001|/old/\xc3\xa9t\xc3\xa9.jpg|10|1|") + kDef.toUtf8() + ";\r\n";
    Touch(file, head);
    ASSERT_TRUE(list.WriteTextList(file, TRUE));
    const QByteArray bytes = kttest::ReadAll(file);
    ASSERT_TRUE(bytes.startsWith(head));
    // The old bytes stay untouched and no second header is written. The appended row is numbered
    // from 001 again; only reading the file gives continuous indexes.
    EXPECT_EQ(bytes.mid(head.size()), (QStringLiteral("001|%1|10|1|%2\r\n;\r\n").arg(Path("a.mp4"), kDef)).toUtf8());

    CAdvList back(&services);
    ASSERT_TRUE(back.ReadListFile(file));
    ASSERT_EQ(back.GetItemCount(), 2);
    EXPECT_EQ(CAdvList::RowFullPath(*back.GetRow(0)), QStringLiteral("/old/été.jpg"));
    EXPECT_EQ(back.m_nListEncoding, 65001);

    // UTF-16 files get UTF-16 text; a missing file cannot be appended to.
    const QString u16 = Path("u16.txt");
    ASSERT_TRUE(list.WriteTextList(u16, FALSE));
    ASSERT_TRUE(list.WriteTextList(u16, TRUE));
    EXPECT_EQ(ReadUtf16(u16).count(QStringLiteral("|10|1|")), 2);
    EXPECT_FALSE(list.WriteTextList(Path("none.txt"), TRUE));
    EXPECT_TRUE(services.errors.last().endsWith(QStringLiteral("Cannot save Text Advertisement")));
}

// An image list stores a path and a size text per entry, but no check state, interval or schedule.
// The first row is saved unchecked with an afternoon schedule and comes back checked with the
// default one.
TEST_F(AdvListFixture, ImageListSavesPathsOnly)
{
    AddVideo("a.mp4", QStringLiteral("3,(1,0,0),(0,0~0,[],[])"), false);
    AddVideo("b.mp4", kDef);
    Touch(Path("c.mp4"), QByteArray(12345, 'x'));
    services.videoLengths.insert(QStringLiteral("c.mp4"), 500);
    list.InsertAdvert(2, "003", dir, "c.mp4", "5", kDef, true);
    const QString file = Path("ads.zml");
    ASSERT_TRUE(list.SaveListFile(file));
    EXPECT_EQ(list.m_nListEncoding, 0);
    const QByteArray bytes = kttest::ReadAll(file);
    qsizetype nEntries = 0;
    for (const char* name : {"a.mp4", "b.mp4", "c.mp4"})
        nEntries += 2 + Path(name).toUtf8().size() + QByteArray(std::strcmp(name, "c.mp4") ? "0 KB" : "12 KB").size();
    // Six letters of signature, one byte for the number of entries, the entries and the three
    // closing letters.
    EXPECT_EQ(bytes.size(), 6 + 1 + nEntries + 3);
    EXPECT_TRUE(bytes.startsWith("ZEMOIL\x03"));
    EXPECT_TRUE(bytes.endsWith("#PE"));

    CAdvList back(&services);
    back.OpenListFile(file);
    ASSERT_EQ(back.GetItemCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(back.IsChecked(i));
        EXPECT_EQ(CAdvList::RowSeconds(*back.GetRow(i)), i == 2 ? QStringLiteral("5") : QStringLiteral("10"))
            << "video lengths come from the file, the stored interval is not kept";
        EXPECT_EQ(CAdvList::RowSchedule(*back.GetRow(i)), kDef);
    }
    EXPECT_EQ(back.GetCurrentListFile(), file);
}

// Reads a whole image list with one entry, then one that ends too early. The second load returns
// false, reports one error and sets no current file, but the row read before the fault stays in
// the list.
TEST_F(AdvListFixture, ImageListFaultsKeepRowsReadBefore)
{
    // fromHex skips the blank among the digits, so it adds no byte.
    Touch(Path("one.zml"), QByteArray::fromHex("5a454d4f494c01084b32546926627 86f053437254e47235045"));
    ASSERT_TRUE(list.ReadListFile(Path("one.zml")));
    ASSERT_EQ(list.GetItemCount(), 1);
    EXPECT_EQ(Text(list.GetRow(0)->szFolder), QStringLiteral("C:\\"));
    EXPECT_EQ(Text(list.GetRow(0)->szFileName), QStringLiteral("a.jpg"));
    EXPECT_EQ(CAdvList::RowSeconds(*list.GetRow(0)), QStringLiteral("10"));

    QByteArray two = QByteArray::fromHex("5a454d4f494c02084b32546926627 86f053437254e4723");
    Touch(Path("cut.zml"), two);
    CAdvList cut(&services);
    services.errors.clear();
    EXPECT_FALSE(cut.ReadListFile(Path("cut.zml")));
    EXPECT_EQ(cut.GetItemCount(), 1);
    ASSERT_EQ(services.errors.size(), 1);
    EXPECT_EQ(services.errors[0], QStringLiteral("Image List: Bad image list file !"));
    EXPECT_TRUE(cut.GetCurrentListFile().isEmpty());
}

// ---- next advert ----

TEST_F(AdvListFixture, PrioritiesTakeTurns)
{
    AddVideo("0.mp4", QStringLiteral("1,(3,0,23),(0,0~0,[],[])"));
    AddVideo("1.mp4", QStringLiteral("2,(3,0,23),(0,0~0,[],[])"));
    AddVideo("2.mp4", QStringLiteral("1,(3,0,23),(0,0~0,[],[])"));
    list.SetCurrentRow(0);
    const int expected[] = {2, 0, 1, 2};
    for (int want : expected) {
        QString path;
        int seconds = 0;
        ASSERT_TRUE(list.GetNextAdvert(path, seconds));
        EXPECT_EQ(path, Path(QString::number(want) + QStringLiteral(".mp4")));
        EXPECT_EQ(seconds, 10);
        EXPECT_EQ(list.GetCurrentItem(), want);
    }
    EXPECT_EQ(list.m_nRound, 1);
    EXPECT_GE(services.CountNotices(NOTIFY_SWITCH_VIEW, 8), 4);
}

// The search ends after all rounds instead of looping on. It empties the path, hands back 10
// seconds all the same, puts the round at 0 and selects no row.
TEST_F(AdvListFixture, NeverDueGivesNothingAndWrapsTheRound)
{
    AddVideo("v.mp4", QStringLiteral("1,(1,0,0),(0,0~0,[],[])"));  // mornings only; now is noon
    QString path = QStringLiteral("x");
    int seconds = 0;
    EXPECT_FALSE(list.GetNextAdvert(path, seconds));
    EXPECT_TRUE(path.isEmpty());
    EXPECT_EQ(seconds, 10);
    EXPECT_EQ(list.m_nRound, 0);
    EXPECT_EQ(list.GetCurrentItem(), -1);
}

// With nothing of a lower priority in the list, the search moves through the rounds within a
// single call: priority 10 first plays in round 9, counted from 0.
TEST_F(AdvListFixture, HighPrioritiesPlayOnlyInLateRounds)
{
    AddVideo("p10.mp4", QStringLiteral("10,(3,0,23),(0,0~0,[],[])"));
    AddVideo("p15.mp4", QStringLiteral("15,(3,0,23),(0,0~0,[],[])"));
    QString path;
    int seconds = 0;
    ASSERT_TRUE(list.GetNextAdvert(path, seconds));
    EXPECT_EQ(list.GetCurrentItem(), 0);
    EXPECT_EQ(list.m_nRound, 9);
    // An old list's priority above 10 still plays, in the last round.
    ASSERT_TRUE(list.GetNextAdvert(path, seconds));
    EXPECT_EQ(list.GetCurrentItem(), 1);
}

// The camera row is checked, but cameras are not counted, and the only video is unchecked, so
// there is no candidate.
TEST_F(AdvListFixture, NoCheckedRowsGivesNothing)
{
    AddVideo("v.mp4", kDef, false);
    list.InsertAdvert(1, "002", QString::fromUtf16(kCameraFolder), "cam.wec", "10", kDef, true);
    QString path;
    int seconds = 0;
    EXPECT_EQ(list.CountCheckedItems(), 0);
    EXPECT_FALSE(list.GetNextAdvert(path, seconds));
}

// Row 0 is unchecked, so the candidates are rows 1 to 3. A step back from 3 gives 2 and uses up
// the request. From 1 there is no candidate before it, and the call fails and stays on row 1
// instead of wrapping round to 3.
TEST_F(AdvListFixture, PrevStepsBackAmongCandidates)
{
    for (int i = 0; i < 4; ++i)
        AddVideo(QString::number(i) + QStringLiteral(".mp4"), kDef, i != 0);
    list.SetCurrentRow(3);
    list.m_bStepBack = 1;
    QString path;
    int seconds = 0;
    ASSERT_TRUE(list.GetNextAdvert(path, seconds));
    EXPECT_EQ(list.GetCurrentItem(), 2);
    EXPECT_EQ(list.m_bStepBack, 0);
    list.SetCurrentRow(1);
    list.m_bStepBack = 1;
    EXPECT_FALSE(list.GetNextAdvert(path, seconds));
    EXPECT_EQ(list.GetCurrentItem(), 1);
}

TEST_F(AdvListFixture, RepeatAdvertWaitsItsPeriod)
{
    AddVideo("r.mp4", QStringLiteral("1,(4,0,0),(0,0~0,[],[])"));
    services.nTickMs = 7'000'000;
    QString path;
    int seconds = 0;
    ASSERT_TRUE(list.GetNextAdvert(path, seconds));
    // Time mode 4 repeats after 900 s, and the 10 s the advert itself runs are added: 910,000 ms
    // from the tick at which it was picked. One millisecond earlier it is not due; at exactly that
    // tick it is.
    EXPECT_EQ(CAdvList::RowData(*list.GetRow(0))->nDueTickMs, 7'000'000u + 910'000u);
    services.nTickMs += 909'999;
    EXPECT_FALSE(list.GetNextAdvert(path, seconds));
    services.nTickMs += 1;
    EXPECT_TRUE(list.GetNextAdvert(path, seconds));
}

// Mode 7 repeats after 7200 s, so with the 10 s of the clip the due tick is 4,294,966,295 +
// 7,210,000 = 4,302,176,295. Cut to 32 bits that would be 7,208,999, far below the clock, and the
// advert would play again at once.
TEST_F(AdvListFixture, RepeatTicksAreSixtyFourBit)
{
    AddVideo("r.mp4", QStringLiteral("1,(7,0,0),(0,0~0,[],[])"));
    services.nTickMs = 0xFFFF'FFFFull - 1000;  // where a 32-bit millisecond clock would wrap
    QString path;
    int seconds = 0;
    ASSERT_TRUE(list.GetNextAdvert(path, seconds));
    services.nTickMs += 5000;
    EXPECT_FALSE(list.GetNextAdvert(path, seconds));
}

// ---- row operations ----

TEST_F(AdvListFixture, CellEdits)
{
    AddVideo("v.png", kDef);
    list.SetIntervalText(0, QStringLiteral("10"));
    EXPECT_FALSE(list.SetIntervalText(0, QStringLiteral("0")));
    EXPECT_FALSE(list.SetIntervalText(0, QStringLiteral("abc")));
    EXPECT_EQ(CAdvList::RowSeconds(*list.GetRow(0)), QStringLiteral("10"));
    EXPECT_TRUE(list.SetIntervalText(0, QStringLiteral("15")));
    EXPECT_EQ(CAdvList::RowSeconds(*list.GetRow(0)), QStringLiteral("15"));
    EXPECT_TRUE(list.SetPriorityText(0, QStringLiteral("7")));
    EXPECT_EQ(CAdvList::RowSchedule(*list.GetRow(0)), QStringLiteral("7,(3,0,23),(0,0~0,[],[])"));
    EXPECT_TRUE(list.SetPriorityText(0, QStringLiteral("40")));
    EXPECT_EQ(AdvertSchedulePriority(CAdvList::RowSchedule(*list.GetRow(0))), 10);
    // The exchange text puts the interval in front of the schedule, so its first number is seconds
    // and its second the priority. Applying one replaces both parts of the row.
    EXPECT_EQ(list.GetScheduleExchange(0), QStringLiteral("15,10,(3,0,23),(0,0~0,[],[])"));
    EXPECT_TRUE(list.ApplyScheduleExchange(0, QStringLiteral("30,2,(5,0,0),(0,0~0,[],[])")));
    EXPECT_EQ(CAdvList::RowSeconds(*list.GetRow(0)), QStringLiteral("30"));
    EXPECT_EQ(CAdvList::RowSchedule(*list.GetRow(0)), QStringLiteral("2,(5,0,0),(0,0~0,[],[])"));
}

// An unchecked row posts nothing. A checked one becomes the current row and posts its path and
// seconds joined by a bar.
TEST_F(AdvListFixture, ShowRowPostsItsOwnCopy)
{
    AddVideo("v.mp4", kDef);
    AddVideo("w.mp4", kDef, false);
    list.ShowRow(1);
    EXPECT_EQ(services.CountNotices(NOTIFY_PLAY_FILE), 0);
    list.ShowRow(0);
    ASSERT_EQ(services.CountNotices(NOTIFY_PLAY_FILE, 1), 1);
    EXPECT_EQ(list.GetCurrentItem(), 0);
    // One more notice follows the play request, so the request is the last but one.
    const QString posted = services.notices[services.notices.size() - 2].text;
    EXPECT_EQ(posted, Path("v.mp4") + QStringLiteral("|10"));
    list.m_strShowRequest = QStringLiteral("changed");
    EXPECT_EQ(posted, Path("v.mp4") + QStringLiteral("|10"));
}

// With false the strings are file paths. They are added in name order, not in the order given; the
// text file is dropped, and so is the name containing a bar, the character that separates fields
// in a list. Pictures added this way get 20 seconds.
TEST_F(AdvListFixture, AddFilesFromTheShell)
{
    WritePng(Path("b.jpg"));
    WritePng(Path("a.jpg"));
    Touch(Path("notes.txt"));
    Touch(Path("x|y.png"));
    list.AddFiles(false, {Path("b.jpg"), Path("notes.txt"), Path("a.jpg"), Path("x|y.png")});
    ASSERT_EQ(list.GetItemCount(), 2);
    EXPECT_EQ(Text(list.GetRow(0)->szFileName), QStringLiteral("a.jpg"));
    EXPECT_EQ(Text(list.GetRow(1)->szIndex), QStringLiteral("002"));
    EXPECT_EQ(CAdvList::RowSeconds(*list.GetRow(1)), QStringLiteral("20"));
    EXPECT_TRUE(list.IsChecked(1));
}

// With true the strings are row texts as BuildRowTexts makes them. The copies keep their schedule
// and check state but take the next free indexes.
TEST_F(AdvListFixture, CopyPasteAppendsWithNewIndexes)
{
    AddVideo("a.mp4", QStringLiteral("4,(2,0,0),(0,0~0,[],[])"));
    AddVideo("b.mp4", kDef, false);
    const QStringList texts = list.BuildRowTexts({0, 1});
    list.AddFiles(true, texts);
    ASSERT_EQ(list.GetItemCount(), 4);
    EXPECT_EQ(Text(list.GetRow(2)->szIndex), QStringLiteral("003"));
    EXPECT_EQ(Text(list.GetRow(3)->szIndex), QStringLiteral("004"));
    EXPECT_EQ(CAdvList::RowSchedule(*list.GetRow(2)), QStringLiteral("4,(2,0,0),(0,0~0,[],[])"));
    EXPECT_FALSE(list.IsChecked(3));
}

// Row 0 is dropped in front of row 3. The copy goes in there and the selected original goes away,
// which gives 1, 2, 0, 3 and still four rows. Both the selection and the drop row have to be set
// before AddFiles.
TEST_F(AdvListFixture, DropInsideMovesRows)
{
    for (int i = 0; i < 4; ++i)
        AddVideo(QString::number(i) + QStringLiteral(".mp4"), kDef);
    list.m_arrSelection = {0};
    list.m_nDropRow = 3;
    list.AddFiles(true, list.BuildRowTexts({0}));
    ASSERT_EQ(list.GetItemCount(), 4);
    QStringList order;
    for (int i = 0; i < 4; ++i)
        order << Text(list.GetRow(i)->szFileName);
    EXPECT_EQ(order, QStringList({"1.mp4", "2.mp4", "0.mp4", "3.mp4"}));
}

// The second call fails because the camera is already listed, the third because there is no camera
// with number 1. The count at the end matches the name whatever its case.
TEST_F(AdvListFixture, CamerasAddOnce)
{
    services.cameras = {QStringLiteral("USB Cam")};
    EXPECT_TRUE(list.OnAddCamera(0));
    EXPECT_FALSE(list.OnAddCamera(0));
    EXPECT_FALSE(list.OnAddCamera(1));
    ASSERT_EQ(list.GetItemCount(), 1);
    EXPECT_EQ(Text(list.GetRow(0)->szFolder), QStringLiteral("\\\\Device\\Extneral Video"));
    EXPECT_EQ(CAdvList::RowSeconds(*list.GetRow(0)), QStringLiteral("9999"));
    EXPECT_EQ(list.CountCheckedCameras(QStringLiteral("usb cam.WEC")), 1);
}

TEST_F(AdvListFixture, DummyPathGivesAnEmptyList)
{
    AddVideo("a.mp4", kDef);
    // Set beforehand so that the test can see the current file being cleared along with the rows.
    list.m_strListFile = QStringLiteral("/somewhere/list.txt");
    list.OpenListFile(QStringLiteral("C:\\dummy"));
    EXPECT_EQ(list.GetItemCount(), 0);
    EXPECT_TRUE(list.GetCurrentListFile().isEmpty());
}

}  // namespace
