// The file browser host view: button enabling, the type filter, searches and saving the list.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>

#include "browser/list/DirListView.h"
#include "browser/views/DirectoryView.h"
#include "common/TestUtil.h"
#include "shell/SongListTextFile.h"
#include "shell/controls/BarLayout.h"
#include "shell/controls/ColorComboBox.h"

namespace {
// Builds one subfolder and three files, which with ".." makes five rows. The single .avi gives the
// video filter and the "clip" search something to find. Each QFile closes at the end of its loop
// pass, so the data is on disk before a test lists the folder.
QString MakeFolder(const QString& name)
{
    const QString dir = QDir::cleanPath(kttest::MakeTempFolder(name));
    QDir(dir).mkdir("sub");
    for (const char* f : {"Artist - One.mp3", "Other - Two.mp3", "clip.avi"}) {
        QFile file(dir + "/" + f);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("data");
    }
    return dir;
}

// The wait comes before UpdateButtons() so that the button states are worked out from the finished
// listing and not from one still being read.
void List(CDirectoryView& v, const QString& dir)
{
    v.List().ListSelectDirectory("My Computer\\" + dir);
    v.List().Listing().WaitMediaInfo();
    v.UpdateButtons();
}

// Counts by ITEM_SHOWN. Callers compare the result with a count taken before filtering, so the
// tests don't depend on how many folder rows the listing adds.
int ShownRows(CDirListing& l)
{
    int n = 0;
    for (int i = 0; i < l.RowCount(); ++i)
        n += (l.Row(i)->item.dwFlags & ITEM_SHOWN) ? 1 : 0;
    return n;
}
}  // namespace

TEST(DirectoryView, EncodeOnlyForCdFoldersWithRowsAndListButtonsWithAListFile)
{
    const QString dir = MakeFolder("host");
    CDirectoryView v;
    v.resize(900, 400);
    v.OnInitialUpdate();
    EXPECT_EQ(v.FilterCombo()->count(), 5);
    EXPECT_FALSE(v.Control(CDirectoryView::IDC_LOADTAG)->isEnabled()) << "no rows yet";
    // The lambda captures bCd by reference, so changing the variable later changes the answer
    // without installing a new callback. The view is not told of the change, which is why
    // UpdateButtons() is called again after it.
    bool bCd = false;
    v.List().Listing().m_fnIsOpticalPath = [&](const QString&) { return bCd; };
    List(v, dir);
    EXPECT_TRUE(v.Control(CDirectoryView::IDC_LOADTAG)->isEnabled());
    EXPECT_FALSE(v.Control(CDirectoryView::IDC_ENCODE)->isEnabled()) << "a hard-disk folder";
    EXPECT_FALSE(v.Control(CDirectoryView::IDC_SAVE)->isEnabled());
    EXPECT_FALSE(v.Control(CDirectoryView::IDC_PLAYLIST)->isEnabled());
    bCd = true;
    v.UpdateButtons();
    EXPECT_TRUE(v.Control(CDirectoryView::IDC_ENCODE)->isEnabled());
    // Save needs a list file and Playlist needs a selected row. Both are supplied before the one
    // UpdateButtons() call that turns the two buttons on.
    v.List().Listing().SetJukeListPath(dir + "/list.txt");
    v.List().selectRow(1);
    v.UpdateButtons();
    EXPECT_TRUE(v.Control(CDirectoryView::IDC_SAVE)->isEnabled());
    EXPECT_TRUE(v.Control(CDirectoryView::IDC_PLAYLIST)->isEnabled());
    // The bar: the list above it, the right-hand buttons from the edge leftwards.
    EXPECT_EQ(v.List().geometry(), QRect(0, 0, 900, 372));
    // Each button as wide as its caption needs, 58 at least, 2 apart.
    auto w = [&v](int nId) { return ctl::BarWidth(v.Control(nId), 58); };
    // The bar takes the bottom 28 of the 400 high view, so its buttons start at 372, right below
    // the list. Append ends 2 short of the right edge at 900.
    EXPECT_EQ(v.Control(CDirectoryView::IDC_APPEND)->geometry(),
              QRect(900 - 2 - w(CDirectoryView::IDC_APPEND), 372, w(CDirectoryView::IDC_APPEND), 28));
    // Walks leftwards from the right edge, taking off each button's own width and a gap of 2.
    // After the sixth button x is the left side of File Naming, so a wrong width or order anywhere
    // along the row shows up here.
    int x = 900;
    for (int nId : {CDirectoryView::IDC_APPEND, CDirectoryView::IDC_SAVE_AS, CDirectoryView::IDC_SAVE,
                    CDirectoryView::IDC_LOADTAG, CDirectoryView::IDC_LOADTEXT, CDirectoryView::IDC_FILENAMING})
        x -= w(nId) + 2;
    EXPECT_EQ(v.Control(CDirectoryView::IDC_FILENAMING)->geometry(),
              QRect(x, 372, w(CDirectoryView::IDC_FILENAMING), 28));
    // The type filter takes the room left between the left-hand buttons and the search box, 104 at
    // least; Encode and Playlist follow it.
    const QRect rcFilter = v.Control(CDirectoryView::IDC_FILTER)->geometry();
    EXPECT_EQ(rcFilter.left(), 38);
    EXPECT_GT(rcFilter.width(), 104) << "a 900 wide bar leaves the filter more room";
    // QRect::right() is left + width - 1, so the + 1 puts Encode directly against the filter with
    // no gap.
    EXPECT_EQ(v.Control(CDirectoryView::IDC_ENCODE)->geometry(),
              QRect(rcFilter.right() + 1, 372, w(CDirectoryView::IDC_ENCODE), 28));
    EXPECT_LE(v.Control(CDirectoryView::IDC_PLAYLIST)->geometry().right(),
              v.Control(CDirectoryView::IDC_SEARCH_TEXT)->geometry().left());
}

TEST(DirectoryView, TypeFilterAndSearches)
{
    const QString dir = MakeFolder("host2");
    CDirectoryView v;
    v.OnInitialUpdate();
    List(v, dir);
    CDirListing& l = v.List().Listing();
    // The count before any filter is the yardstick for the rest of the test: a filter must give
    // fewer rows, and clearing it must give exactly this number again.
    const int all = ShownRows(l);
    v.OnTypeFilter("Video Files (*.avi;*.wmv;*.mp4)");
    EXPECT_LT(ShownRows(l), all);
    EXPECT_TRUE(v.Control(CDirectoryView::IDC_ALL)->isEnabled());
    // "*.*" does not act as a filter that happens to match everything. It ends filter mode, which
    // also turns the All button off again.
    v.OnTypeFilter("All Files (*.*)");
    EXPECT_EQ(ShownRows(l), all);
    EXPECT_FALSE(l.FilterMode());
    EXPECT_FALSE(v.Control(CDirectoryView::IDC_ALL)->isEnabled());

    QStringList boxes;
    // The callback collects the message texts, so the empty search can be checked without a
    // message box waiting for an answer.
    v.m_fnMessage = [&](const QString& s) { boxes << s; };
    // An empty search is refused before it changes anything: the rows stay as they were and the
    // search field remains 3, although 4 was asked for.
    v.OnViewSearch(4, QString());
    EXPECT_EQ(boxes, QStringList{"Empty Search Text !!!"});
    EXPECT_EQ(ShownRows(l), all);
    EXPECT_EQ(v.SearchField(), 3);
    v.OnViewSearch(4, "clip");
    EXPECT_EQ(v.SearchField(), 4);
    // Control() hands back a plain widget pointer, so the cast is needed to read the caption,
    // which follows the field last searched.
    EXPECT_EQ(static_cast<QPushButton*>(v.Control(CDirectoryView::IDC_SEARCH))->text(), "Filename");
    EXPECT_LT(ShownRows(l), all);
    v.OnSearchKey(Qt::Key_Delete);
    EXPECT_EQ(ShownRows(l), all);
    v.OnSearchField(CDirectoryView::ID_FIELD_ALBUM);
    EXPECT_EQ(v.SearchField(), 5);
}

TEST(DirectoryView, SaveWritesOnlySongRowsAndAsksFirst)
{
    const QString dir = MakeFolder("host3");
    CDirectoryView v;
    v.OnInitialUpdate();
    List(v, dir);
    const QString file = dir + "/saved.txt";
    bool bYes = false;
    // Answers from bYes, captured by reference, so one callback serves for both No and Yes. It
    // also checks the wording of the question each time it is asked.
    v.m_fnAskYesNo = [&](const QString& s) {
        EXPECT_EQ(s, "Are you sure you want to save file?");
        return bYes;
    };
    v.OnSave();
    EXPECT_FALSE(QFile::exists(file)) << "no list file: nothing";
    v.List().Listing().SetJukeListPath(file);
    v.OnSave();
    EXPECT_FALSE(QFile::exists(file)) << "answered No";
    bYes = true;
    // Of the five rows, ".." and "sub" are left out and the three files remain. The size is
    // asserted before expected[0] is read, so a short list ends the test instead of indexing past
    // its end.
    const QStringList expected = CDirectoryView::BuildSaveLines(v.List().Listing());
    ASSERT_EQ(expected.size(), 3) << "folder rows are skipped";
    EXPECT_TRUE(expected[0].endsWith("|[0,0,0,0,0,-9,0,0,0]()|0--0")) << qPrintable(expected[0]);
    v.OnSave();
    QStringList lines;
    ASSERT_TRUE(ReadListFile(file, lines));
    EXPECT_EQ(lines.size(), 3);

    const QString other = dir + "/other.txt";
    // Stands in for the file dialog: the return value is the chosen path and the choice of
    // encoding goes back through pbUnicode.
    v.m_fnSaveDialog = [&](const QString&, bool* pbUnicode) {
        *pbUnicode = true;
        return other;
    };
    v.OnSaveAs();
    // Save As also makes the new file the current list file, so a later plain Save would write
    // there.
    EXPECT_EQ(v.List().Listing().GetJukeListPath(), other);
    // lines still holds three entries from the first read. A count of 3 and not 6 shows that
    // ReadListFile() replaces what it is given.
    ASSERT_TRUE(ReadListFile(other, lines));
    EXPECT_EQ(lines.size(), 3);
}

TEST(DirectoryView, PlaylistFollowsTheSelectionHoweverItIsMade)
{
    // Records what the view hands to its frame: the number of rows in the drag record and the
    // folder numbers of the play lists it asks for.
    struct Frame : CBrowserFrameServices {
        std::vector<int> sent;
        size_t nItems = 0;
        void SetDragSource(const QString&, const std::vector<_ITEMINFO>& items) override { nItems = items.size(); }
        void OpenPlaylistFolder(int n, const QString&) override { sent.push_back(n); }
    } frame;
    const QString dir = MakeFolder("host4");
    CDirectoryView v(&frame);
    v.resize(900, 400);
    v.OnInitialUpdate();
    // The clicks below are aimed at row centres taken from visualRect(), so the view is sized and
    // shown before any position is worked out.
    v.show();
    List(v, dir);
    CDirListView& list = v.List();
    QWidget* pPlaylist = v.Control(CDirectoryView::IDC_PLAYLIST);
    auto rowCentre = [&](int r) { return list.visualRect(list.Model().index(r, DIRCOL_FILENAME)).center(); };
    auto selected = [&] { return list.SelectedRows().size(); };
    // Rows 0 and 1 are ".." and the folder, and rows 2 to 4 are the files. The clicks below rely
    // on that order, so a shorter listing stops the test here.
    ASSERT_GE(list.Listing().RowCount(), 5) << "'..', a folder and three files";
    EXPECT_FALSE(pPlaylist->isEnabled());

    // UpdateButtons() is not called from here on: the button has to follow the selection by
    // itself, whether a mouse click, a key or a call in code changes it.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, rowCentre(2));
    EXPECT_EQ(selected(), 1u);
    EXPECT_TRUE(pPlaylist->isEnabled()) << "a click";
    QTest::mouseClick(v.Control(CDirectoryView::IDC_SELECT_NONE), Qt::LeftButton);
    EXPECT_FALSE(pPlaylist->isEnabled()) << "nothing selected";

    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, rowCentre(2));
    // The earlier click on row 2 is the anchor, so Shift takes rows 2 to 4, which makes 3. The
    // Ctrl-click then takes row 3 out again and leaves 2.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::ShiftModifier, rowCentre(4));
    EXPECT_EQ(selected(), 3u);
    EXPECT_TRUE(pPlaylist->isEnabled()) << "a Shift-click";
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::ControlModifier, rowCentre(3));
    EXPECT_EQ(selected(), 2u);
    EXPECT_TRUE(pPlaylist->isEnabled()) << "a Ctrl-click";
    list.clearSelection();
    EXPECT_FALSE(pPlaylist->isEnabled());

    // The key goes to the list itself, so the list takes the focus before Ctrl+A is sent.
    list.setFocus();
    QTest::keyClick(&list, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(selected(), 3u) << "Ctrl+A takes the files, not the folders";
    ASSERT_TRUE(pPlaylist->isEnabled()) << "Ctrl+A";
    QTest::mouseClick(pPlaylist, Qt::LeftButton);
    ASSERT_EQ(frame.sent, std::vector<int>{-1}) << "the current play list";
    EXPECT_EQ(frame.nItems, 3u);
}
