/*
 * Tests the picture list without a view: which row plays next, list files written and read back,
 * drops, moves, pasting, number entry, checking and sorting. Build turns a string of kind letters
 * into rows, with files in a temporary folder where the kind needs them. The fake services supply
 * the background mode, video lengths and cameras, and collect errors, opened folders and notices.
 * Fetching the next picture moves the current row, so the order of calls within a test decides the
 * results.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "AnnounceTestUtil.h"
#include "announce/PicList.h"
#include "common/TestUtil.h"

using namespace announcetest;
using itemlist::Text;

namespace {

struct PicListFixture : ::testing::Test {
    FakeServices services;
    // Declared after services, whose address it takes, so it is built later and destroyed earlier.
    CPicList list{&services};
    QString dir;

    void SetUp() override { dir = kttest::MakeTempFolder(QStringLiteral("pic")); }
    QString Path(const QString& name) const { return dir + QLatin1Char('/') + name; }

    // Rows by kind: "p" picture, "v" video (12.5 s), "c" camera, "m" missing file; upper case unchecked.
    void Build(const char* kinds)
    {
        for (const char* k = kinds; *k; ++k) {
            // The zero-based row number goes into the file name: "pvcp" gives p0.png, v1.avi,
            // cam2.wec and p3.png. Expected names in the tests rely on this.
            const int n = list.GetItemCount();
            const char lower = static_cast<char>(std::tolower(*k));
            QString name;
            switch (lower) {
            case 'p':
                name = QStringLiteral("p%1.png").arg(n);
                WritePng(Path(name));
                break;
            case 'v':
                name = QStringLiteral("v%1.avi").arg(n);
                Touch(Path(name));
                // Lengths are in hundredths of a second and keyed by the bare file name, so 1250
                // is 12.5 seconds.
                services.videoLengths.insert(name, 1250);
                break;
            case 'c': name = QStringLiteral("cam%1.wec").arg(n); break;
            default: name = QStringLiteral("gone%1.jpg").arg(n); break;
            }
            // Camera rows have no file on disk; the special folder marks them.
            const QString folder = lower == 'c' ? QString::fromUtf16(kCameraFolder) : dir;
            // Passes "30" seconds for every kind, though videos and cameras end up with their own
            // value. A failed ASSERT leaves Build but not the calling test, which goes on with
            // fewer rows.
            ASSERT_TRUE(list.InsertPicture(n, QString::asprintf("%03d", n + 1), folder, name, QStringLiteral("30"),
                                           *k == lower));
        }
    }
    QString NextName()
    {
        // Returns the bare name and leaves the list on the fetched row. When a separator is absent
        // lastIndexOf gives -1, so mid(0) keeps the whole string and that cut does nothing.
        QString path;
        int seconds = 0;
        if (!list.GetNextPicture(path, seconds))
            return QStringLiteral("none");
        return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1).mid(path.lastIndexOf(QLatin1Char('\\')) + 1);
    }
};

TEST_F(PicListFixture, RowsByKind)
{
    Build("pvcm");
    EXPECT_EQ(list.GetRow(0)->nIcon, 3);
    EXPECT_EQ(list.GetRow(1)->nIcon, ANNOUNCE_KIND_VIDEO);
    // 12.5 seconds is cut down to whole seconds, not rounded up.
    EXPECT_EQ(CPicList::RowSeconds(*list.GetRow(1)), QStringLiteral("12"));
    EXPECT_EQ(list.GetRow(2)->nIcon, ANNOUNCE_KIND_CAMERA);
    // A camera row takes this fixed value whatever seconds were passed in.
    EXPECT_EQ(CPicList::RowSeconds(*list.GetRow(2)), QStringLiteral("9999"));
    EXPECT_EQ(list.GetRow(3)->nIcon, ANNOUNCE_KIND_MISSING);
    // Build asked for a checked row, but a missing file is never inserted as checked.
    EXPECT_FALSE(list.IsChecked(3));
    EXPECT_FALSE(list.GetRow(3)->dwFlags & ITEM_FILE_FOUND);
    EXPECT_EQ(list.CountCheckedPictures(), 1);
    EXPECT_EQ(list.CountCheckedVideos(), 1);
    // An empty name counts all checked cameras; a given name is compared without regard to case,
    // so "CAM2.WEC" finds cam2.wec.
    EXPECT_EQ(list.CountCheckedCameras(QString()), 1);
    EXPECT_EQ(list.CountCheckedCameras(QStringLiteral("CAM2.WEC")), 1);
    EXPECT_EQ(list.CountCheckedCameras(QStringLiteral("other.wec")), 0);
}

TEST_F(PicListFixture, PlayableByBackgroundMode)
{
    // Three fetches show both the order and the wrap: with p0.png and p3.png playable, the third
    // call is back at p0.png. A row alone in its mode repeats, and unchecked rows or rows of
    // another kind are passed over.
    struct Case {
        const char* rows;
        int mode;
        int playable;
        const char* sequence;  // names of three calls in a row
    } cases[] = {
        {"pvcp", BACKGROUND_PICTURES, 2, "p0.png p3.png p0.png"},
        {"pvcp", BACKGROUND_VIDEOS, 1, "v1.avi v1.avi v1.avi"},
        {"pVcp", BACKGROUND_VIDEOS, 1, "cam2.wec cam2.wec cam2.wec"},  // no checked video: cameras
        {"pvcp", BACKGROUND_CAMERAS, 1, "cam2.wec cam2.wec cam2.wec"},
        {"pvcp", 0, 0, "none none none"},
        {"P", BACKGROUND_PICTURES, 0, "none none none"},
        {"v", BACKGROUND_PICTURES, 0, "none none none"},
        {"", BACKGROUND_PICTURES, 0, "none none none"},
    };
    for (const Case& c : cases) {
        // The list is reused, so it is emptied to make the row numbers in the file names start at
        // 0 again.
        list.DeleteAllRows();
        Build(c.rows);
        services.nBackgroundMode = c.mode;
        EXPECT_EQ(list.CountPlayable(), c.playable) << c.rows << " mode " << c.mode;
        QStringList got;
        for (int i = 0; i < 3; ++i)
            got << NextName();
        EXPECT_EQ(got.join(QLatin1Char(' ')), QString::fromUtf8(c.sequence)) << c.rows << " mode " << c.mode;
    }
}

TEST_F(PicListFixture, StepBackAndWrap)
{
    Build("pppp");
    // From row 2 a step back gives row 1. The request holds for one fetch: the call resets
    // m_bStepBack to 0.
    list.SetCurrentRow(2);
    list.m_bStepBack = 1;
    EXPECT_EQ(NextName(), QStringLiteral("p1.png"));
    EXPECT_EQ(list.m_bStepBack, 0);
    list.SetCurrentRow(0);
    list.m_bStepBack = 1;
    // Nothing above the first row: the search starts again from the top.
    EXPECT_EQ(NextName(), QStringLiteral("p0.png"));
    // From the last row the search wraps to row 0, and the next fetch therefore lands on row 1.
    list.SetCurrentRow(3);
    EXPECT_EQ(NextName(), QStringLiteral("p0.png"));
    QString path;
    int seconds = 0;
    ASSERT_TRUE(list.GetNextPicture(path, seconds));
    EXPECT_EQ(seconds, 30);
    EXPECT_EQ(list.GetCurrentItem(), 1);
}

TEST_F(PicListFixture, TextListRoundTrip)
{
    Build("pvPcm");
    list.SetIntervalText(0, QStringLiteral("45"));
    const QString file = Path("slides.txt");
    ASSERT_TRUE(list.SaveListFile(file));
    const QString text = ReadUtf16(file);
    // A row is written as index, full path, seconds and check mark, separated by bars:
    // "001|...p0.png|45|1". The 45 shows that an edited interval is saved.
    EXPECT_TRUE(text.startsWith(QString::fromUtf16(kPictureHeaderLine) + QStringLiteral(";\r\n001|") + Path("p0.png") +
                                QStringLiteral("|45|1\r\n")));
    // The last row is the missing file, stored with 0 because it was unchecked on insertion. A
    // lone semicolon ends the list.
    EXPECT_TRUE(text.endsWith(QStringLiteral("|30|0\r\n;\r\n")));

    CPicList back(&services);
    back.OpenListFile(file);
    ASSERT_EQ(back.GetItemCount(), 5);
    EXPECT_EQ(CPicList::RowSeconds(*back.GetRow(0)), QStringLiteral("45"));
    EXPECT_EQ(CPicList::RowSeconds(*back.GetRow(1)), QStringLiteral("12"));
    EXPECT_FALSE(back.IsChecked(2));
    EXPECT_EQ(back.GetRow(3)->nIcon, ANNOUNCE_KIND_CAMERA);
    // Read back, the folder is split from the path as any other: doubled separators made single.
    EXPECT_EQ(Text(back.GetRow(3)->szFolder), QStringLiteral("\\Device\\Extneral Video\\"));
    EXPECT_EQ(back.GetCurrentListFile(), file);
}

TEST_F(PicListFixture, TextReaderRules)
{
    WritePng(Path("a.png"));
    const QString file = Path("in.txt");
    // The line without bars and the indented one starting with a semicolon are skipped. Of the two
    // real rows, the first has an empty check field, which counts as checked, and the second is
    // read despite its leading spaces. Their numbers 77 and 5 are dropped for 001 and 002.
    WriteUtf16(file, QString::fromUtf16(kPictureHeaderLine) + QStringLiteral(";\r\nno bars\r\n  ;x|y\r\n") +
                         QStringLiteral("77|%1|12|\r\n  5|%1|8|0\r\n;\r\n").arg(Path("a.png")));
    list.OpenListFile(file);
    ASSERT_EQ(list.GetItemCount(), 2);
    EXPECT_EQ(Text(list.GetRow(0)->szIndex), QStringLiteral("001"));
    EXPECT_TRUE(list.IsChecked(0));
    EXPECT_EQ(Text(list.GetRow(1)->szIndex), QStringLiteral("002"));
    EXPECT_FALSE(list.IsChecked(1));

    const QString adverts = Path("adverts.txt");
    WriteUtf16(adverts, QStringLiteral(";header : Advertisement, format(|) : index\r\n001|/a.png|10|1|1\r\n"));
    list.OpenListFile(adverts);
    // The refused file still costs the old rows: the list is emptied even though its file name
    // stays.
    EXPECT_EQ(list.GetItemCount(), 0);
    ASSERT_EQ(services.errors.size(), 1);
    EXPECT_TRUE(services.errors[0].endsWith(QStringLiteral("Picture : Invalid ZEMO Unicode *.txt file")));
    EXPECT_EQ(list.GetCurrentListFile(), file) << "a failed read keeps the current list file";
}

TEST_F(PicListFixture, ImageListRoundTrip)
{
    Build("pvp");
    list.SetIntervalText(0, QStringLiteral("5"));
    // The ending picks the format: .lst gives the image list with its own signature, .txt the text
    // list.
    const QString file = Path("slides.lst");
    ASSERT_TRUE(list.SaveListFile(file));
    EXPECT_TRUE(kttest::ReadAll(file).startsWith("ZEMOIL\x03"));
    CPicList back(&services);
    back.OpenListFile(file);
    ASSERT_EQ(back.GetItemCount(), 3);
    // The image list doesn't keep intervals: the 5 set above comes back as 30, while the video has
    // its 12 seconds again.
    EXPECT_EQ(CPicList::RowSeconds(*back.GetRow(0)), QStringLiteral("30"));
    EXPECT_EQ(CPicList::RowSeconds(*back.GetRow(1)), QStringLiteral("12"));
    EXPECT_TRUE(back.IsChecked(2));
}

TEST_F(PicListFixture, AddFilesFromTheShell)
{
    for (const char* n : {"b.JPG", "a.png", "c.tga", "d.jpeg", "e.gif", "f.mp4"})
        Touch(Path(n));
    list.AddFiles(false, {Path("b.JPG"), Path("a.png"), Path("c.tga"), Path("d.jpeg"), Path("e.gif"), Path("f.mp4")});
    QStringList names;
    for (int i = 0; i < list.GetItemCount(); ++i)
        names << Text(list.GetRow(i)->szFileName);
    // The files are sorted by name, endings match in either case, and the gif is left out.
    EXPECT_EQ(names, QStringList({"a.png", "b.JPG", "c.tga", "d.jpeg", "f.mp4"}));
    EXPECT_EQ(Text(list.GetRow(4)->szIndex), QStringLiteral("005"));
    EXPECT_EQ(CPicList::RowSeconds(*list.GetRow(0)), QStringLiteral("30"));
    // No length was entered for f.mp4 in the services, and its row then shows 99 seconds.
    EXPECT_EQ(CPicList::RowSeconds(*list.GetRow(4)), QStringLiteral("99"));
}

TEST_F(PicListFixture, DroppedListFilesGoToTheSourceTree)
{
    WritePng(Path("a.png"));
    Touch(Path("z.zml"));
    // One list file among the dropped files decides the whole drop: it goes to the source tree and
    // the picture beside it is not added.
    list.HandleDroppedFiles({Path("a.png"), Path("z.zml")});
    EXPECT_EQ(list.GetItemCount(), 0);
    ASSERT_EQ(services.folders.size(), 1u);
    EXPECT_EQ(services.folders[0].first, VIRTUAL_FOLDER_PICTURE);

    WriteUtf16(Path("calls.txt"), QStringLiteral(";ZEMO Call message list\r\n"));
    Touch(Path("other.txt"), "hello\r\n");
    // A text file is judged by its first line. other.txt is passed over, and calls.txt opens in
    // the message folder although it was dropped on the picture list.
    list.HandleDroppedFiles({Path("other.txt"), Path("calls.txt"), Path("a.png")});
    EXPECT_EQ(list.GetItemCount(), 0);
    ASSERT_EQ(services.folders.size(), 2u);
    EXPECT_EQ(services.folders[1], std::make_pair(VIRTUAL_FOLDER_MESSAGE, Path("calls.txt")));

    // With no recognised list file left in the drop, the picture is added and the text file
    // ignored.
    list.HandleDroppedFiles({Path("other.txt"), Path("a.png")});
    EXPECT_EQ(list.GetItemCount(), 1);
}

TEST_F(PicListFixture, MoveInsideKeepsTheCount)
{
    Build("pppp");
    list.m_arrSelection = {0, 1};
    list.m_nDropRow = 3;
    // Works like inserting copies before row 3 and then removing the selected originals: p0 p1 p2
    // p0 p1 p3 becomes p2 p0 p1 p3.
    list.AddFiles(true, list.BuildRowTexts({0, 1}));
    ASSERT_EQ(list.GetItemCount(), 4);
    QStringList names;
    for (int i = 0; i < 4; ++i)
        names << Text(list.GetRow(i)->szFileName);
    EXPECT_EQ(names, QStringList({"p2.png", "p0.png", "p1.png", "p3.png"}));
    // Reset after the move, so a later paste doesn't find an old drop row.
    EXPECT_EQ(list.m_nDropRow, -1);
}

TEST_F(PicListFixture, PasteGoesToTheLastFocusedRow)
{
    Build("pp");
    list.m_nLastFocused = 1;
    // With no drop row set, the copy goes in before the last focused row and nothing is removed.
    list.AddFiles(true, list.BuildRowTexts({0}));
    ASSERT_EQ(list.GetItemCount(), 3);
    EXPECT_EQ(Text(list.GetRow(1)->szFileName), QStringLiteral("p0.png"));
    // The new row is numbered by the count, third of three, and not by its place in the list.
    EXPECT_EQ(Text(list.GetRow(1)->szIndex), QStringLiteral("003"));
}

TEST_F(PicListFixture, ShowAndNumberEntry)
{
    Build("pvcP");
    services.nBackgroundMode = BACKGROUND_PICTURES;
    list.ShowRowIfSuits(1);  // a video in picture mode
    EXPECT_EQ(services.CountNotices(NOTIFY_PLAY_FILE), 0);
    list.ShowRowIfSuits(0);
    ASSERT_EQ(services.CountNotices(NOTIFY_PLAY_FILE, 1), 1);
    EXPECT_EQ(list.GetCurrentItem(), 0);

    // Numbers typed by the user count from one, so 3 selects row 2, and 0 matches nothing.
    EXPECT_EQ(list.JumpToNumber(3), 2);
    EXPECT_TRUE(list.GetRow(2)->dwFlags & ITEM_HIGHLIGHTED);
    EXPECT_EQ(list.JumpToNumber(0), -1);
    // An unchecked row can still be jumped to; the check mark matters when the entry is finished.
    EXPECT_EQ(list.JumpToNumber(4), 3);
    list.FinishNumberEntry(true);  // row 4 is unchecked: nothing shown
    EXPECT_EQ(services.CountNotices(NOTIFY_PLAY_FILE), 1);
    EXPECT_FALSE(list.GetRow(3)->dwFlags & ITEM_HIGHLIGHTED);
    list.JumpToNumber(3);
    list.FinishNumberEntry(true);
    // Row 2 is a camera and the mode is pictures, yet it is played: number entry doesn't apply the
    // mode test that stopped ShowRowIfSuits(1).
    EXPECT_EQ(services.CountNotices(NOTIFY_PLAY_FILE), 2);
    EXPECT_EQ(list.GetCurrentItem(), 2);
    EXPECT_GE(services.CountNotices(NOTIFY_SWITCH_VIEW, 3), 4);
}

TEST_F(PicListFixture, CheckAllAndSort)
{
    Build("pmP");
    // Returns the new state. One row was unchecked, so the first call checks all it can, leaving
    // out the missing file, and the second clears them.
    EXPECT_TRUE(list.ToggleCheckAll());
    EXPECT_TRUE(list.IsChecked(0));
    EXPECT_FALSE(list.IsChecked(1));
    EXPECT_TRUE(list.IsChecked(2));
    EXPECT_FALSE(list.ToggleCheckAll());
    EXPECT_FALSE(list.IsChecked(0));

    list.SortByColumn(1);
    EXPECT_EQ(Text(list.GetRow(0)->szIndex), QStringLiteral("001"));
    // Sorting by the same column again reverses the order; moving to another column starts
    // ascending.
    list.SortByColumn(1);
    EXPECT_EQ(Text(list.GetRow(0)->szIndex), QStringLiteral("003"));
    EXPECT_FALSE(list.IsSortAscending());
    list.SortByColumn(2);
    EXPECT_TRUE(list.IsSortAscending());
    EXPECT_EQ(Text(list.GetRow(0)->szFileName), QStringLiteral("gone1.jpg"));
}

TEST_F(PicListFixture, CamerasAndDummyList)
{
    services.cameras = {QStringLiteral("Front"), QStringLiteral("Back")};
    // The argument is a zero-based place in the camera list, so 1 is "Back". Adding the same
    // camera twice is refused.
    EXPECT_TRUE(list.OnAddCamera(1));
    EXPECT_FALSE(list.OnAddCamera(1));
    EXPECT_EQ(CPicList::RowSeconds(*list.GetRow(0)), QStringLiteral("9999"));
    EXPECT_EQ(Text(list.GetRow(0)->szFileName), QStringLiteral("Back.wec"));
    list.m_strListFile = QStringLiteral("/x/y.txt");
    // A path named dummy empties the list and also forgets the list file planted above.
    list.OpenListFile(QStringLiteral("/x/dummy"));
    EXPECT_EQ(list.GetItemCount(), 0);
    EXPECT_TRUE(list.GetCurrentListFile().isEmpty());
}

}  // namespace
