// The browser list's cells, colours, sorting by column click, the column menu and the saved layout.
#include <gtest/gtest.h>

#include <QDir>
#include <QHeaderView>

#include <algorithm>
#include <cstring>
#include <QMenu>

#include "browser/list/ColumnState.h"
#include "browser/list/DirListView.h"
#include "common/TestUtil.h"
#include "shell/IniFile.h"
#include "shell/controls/ColorHeaderCtrl.h"

namespace {

// Builds a row that belongs to no listing, for the functions that take a DirRow directly.
// InitItem() comes first so that the flags, attributes and name are set on an initialised record.
DirRow MakeRow(const QString& name, bool bFolder = false)
{
    DirRow r;
    itemlist::InitItem(r.item);
    r.item.dwFlags = ITEM_SHOWN;
    r.item.dwAttributes = bFolder ? DIR_ATTR_FOLDER : 0;
    itemlist::SetText(r.item.szFileName, name);
    return r;
}

// The column layout is kept in the browser's ini file, which outlives a view. Without this a
// layout saved by an earlier test would decide the widths and order that the next one sees.
void ClearColumnState()
{
    BrowserIniFile()->DeleteKey("CDirListView", "ColumnHeaderCtrl");
}

}  // namespace

TEST(DirListDisplay, CellTexts)
{
    // A row can stand for a pair of files joined by ";". The name cell shows the first of them,
    // and the type is cut from that name at its first dot, hence "b.mp3 File". A name without a
    // dot gives plain "File".
    DirRow r = MakeRow("a.b.mp3;a.b.cdg");
    EXPECT_EQ(CDirListModel::CellText(r, DIRCOL_FILENAME), "a.b.mp3");
    EXPECT_EQ(CDirListModel::CellText(r, DIRCOL_TYPE), "b.mp3 File");
    EXPECT_EQ(CDirListModel::CellText(MakeRow("README"), DIRCOL_TYPE), "File");
    EXPECT_EQ(CDirListModel::CellText(MakeRow("Songs", true), DIRCOL_TYPE), "File Folder");
    EXPECT_EQ(CDirListModel::CellText(MakeRow("Songs", true), DIRCOL_SIZE), "");
    // A type text stored in the row wins over the one made up from the extension.
    r.strType = "MP3 audio";
    EXPECT_EQ(CDirListModel::CellText(r, DIRCOL_TYPE), "MP3 audio");
    r.item.llTotalSize = 1234567;
    // A KB here is 1000 bytes and the remainder is dropped: 1234567 gives 1,234, where dividing by
    // 1024 would give 1,205.
    EXPECT_EQ(CDirListModel::CellText(r, DIRCOL_SIZE), "1,234 KB");
    // Tags show only once known; the duration always.
    itemlist::SetText(r.item.szTitle, "T");
    r.item.nTrack = 3;
    // A year of 0 means no year, so its cell stays blank even after the tags are known.
    r.item.nYear = 0;
    r.item.nDuration = 125;
    EXPECT_EQ(CDirListModel::CellText(r, DIRCOL_TITLE), "");
    EXPECT_EQ(CDirListModel::CellText(r, DIRCOL_DURATION), "2:05");
    r.item.dwFlags |= DIR_TAGS_KNOWN;
    EXPECT_EQ(CDirListModel::CellText(r, DIRCOL_TITLE), "T");
    EXPECT_EQ(CDirListModel::CellText(r, DIRCOL_TRACK), "3");
    EXPECT_EQ(CDirListModel::CellText(r, DIRCOL_YEAR), "");
}

TEST(DirListDisplay, RowColoursAndResultBar)
{
    CDirListing l;
    CDirListModel m(&l);
    DirRow r = MakeRow("x.mp3");
    // The second argument is the row number, and the colours alternate between even and odd rows.
    // Filter mode swaps in another pair.
    EXPECT_EQ(m.RowBackground(r, 0), ColorOf(0x302D2D));
    EXPECT_EQ(m.RowBackground(r, 1), ColorOf(0x262525));
    m.SetFilterMode(true);
    EXPECT_EQ(m.RowBackground(r, 0), ColorOf(0xE2B493));
    EXPECT_EQ(m.RowBackground(r, 1), ColorOf(0xF1D9C0));
    // The mark is tested while filter mode is still on, so it has to win over the filter colours.
    r.item.dwFlags |= DIR_ROW_MARKED;
    EXPECT_EQ(m.RowBackground(r, 1), ColorOf(0xFFE09F));
    // The result is the pixel where the bar ends, or -1 when the text is no percentage and no bar
    // is drawn. 50% of 51 is 25.5 and rounds up to 26; 250% is held at the full width of 80.
    EXPECT_EQ(CDirResultDelegate::ProgressSplit("OK", 100), -1);
    EXPECT_EQ(CDirResultDelegate::ProgressSplit("45%", 100), 45);
    EXPECT_EQ(CDirResultDelegate::ProgressSplit("50%", 51), 26);  // rounded
    EXPECT_EQ(CDirResultDelegate::ProgressSplit("250%", 80), 80);
}

TEST(DirListDisplay, ColumnStateTextAndParse)
{
    std::vector<DirColumnRecord> recs(11);
    std::vector<int> order, widths, defaults;
    for (int i = 0; i < 11; ++i) {
        order.push_back(i);
        widths.push_back(DirColumnDefinition(i).nWidth);
        defaults.push_back(DirColumnDefinition(i).nWidth);
    }
    // A hidden column has a running width of 0. Its default is saved in place of the 0, so column
    // 3 is written as "0,3,120" and can come back at a usable width. A record reads visible,
    // column, width.
    recs[3].bVisible = false;
    widths[3] = 0;
    const QString s = FormatColumnState(recs, order, widths, defaults, true);
    EXPECT_TRUE(s.startsWith("(11,1) : 1,0,160 1,1,60 1,2,200 0,3,120 ")) << qPrintable(s);
    DirColumnLayout layout;
    ASSERT_TRUE(ParseColumnState(s, 11, layout));
    EXPECT_TRUE(layout.bAutoWidth);
    EXPECT_EQ(layout.aVisible[3], 0);
    EXPECT_EQ(layout.aWidth[3], 120);
    // These fail in turn for an empty text, a count of 10 where 11 is expected, no header at all,
    // column 0 named twice, one record too few and a header value that is no number. The column
    // count passed is 2 for the texts that begin "(2", and the bad[0] test keeps the empty string
    // from being read past its end.
    for (const char* bad :
         {"", "(10,1) : 1,0,160", "garbage", "(2,1) : 1,0,10 1,0,10", "(2,1) : 1,0,10", "(2,x) : 1,0,10 1,1,10"})
        EXPECT_FALSE(ParseColumnState(bad, bad[0] && bad[1] == '2' ? 2 : 11, layout)) << bad;
    // Square brackets mark the older form, which is still accepted. The records may come in any
    // column order, here 1 before 0.
    ASSERT_TRUE(ParseColumnState("[2,0] : 1,1,10 1,0,20", 2, layout));
    EXPECT_TRUE(layout.bOlderForm);
    EXPECT_FALSE(layout.bAutoWidth);
}

TEST(DirListDisplay, HiddenColumnSurvivesReopenAndComesBackAtDefaultWidth)
{
    ClearColumnState();
    {
        CDirListView v;
        v.setColumnWidth(DIRCOL_ARTIST, 77);
        // The same command hides a shown column and shows a hidden one, so the three runs on
        // Artist end with it hidden.
        v.RunCommand(ID_DIRCOL_FIRST + DIRCOL_ARTIST);
        EXPECT_FALSE(v.IsColumnShown(DIRCOL_ARTIST));
        EXPECT_TRUE(v.isColumnHidden(DIRCOL_ARTIST));
        // While running, showing again restores the width it had.
        v.RunCommand(ID_DIRCOL_FIRST + DIRCOL_ARTIST);
        EXPECT_EQ(v.columnWidth(DIRCOL_ARTIST), 77);
        v.RunCommand(ID_DIRCOL_FIRST + DIRCOL_ARTIST);
        v.RunCommand(ID_DIRCOL_FIRST + 0);   // Filename can never be hidden
        v.RunCommand(ID_DIRCOL_FIRST + 15);  // past the columns: nothing
        EXPECT_TRUE(v.IsColumnShown(0));
        // moveSection() takes positions on screen, not column numbers, so the column has to be
        // turned into its visual index first.
        v.horizontalHeader()->moveSection(v.horizontalHeader()->visualIndex(DIRCOL_TYPE), 1);
    }
    // The text is read only after the block above has closed: the view saves its layout by the
    // time it is destroyed.
    const QString saved = BrowserIniFile()->ReadString("CDirListView", "ColumnHeaderCtrl");
    // Filename at its table width, then Type, moved to the front, at least at its table width.
    ASSERT_TRUE(saved.startsWith("(11,1) : 1,0,160 1,9,")) << qPrintable(saved);
    // Split at blanks, parts 0 and 1 are the header and the colon and part 2 is Filename, so part
    // 3 is the Type record. Its third value is the width.
    EXPECT_GE(saved.section(u' ', 3, 3).section(u',', 2, 2).toInt(), 60) << qPrintable(saved);
    CDirListView v;
    EXPECT_FALSE(v.IsColumnShown(DIRCOL_ARTIST));
    EXPECT_EQ(v.horizontalHeader()->visualIndex(DIRCOL_TYPE), 1);
    v.ShowColumn(DIRCOL_ARTIST, true);
    // The 77 set by the first view is gone: a hidden column is saved with its table width, so a
    // new view shows it at 120.
    EXPECT_EQ(v.columnWidth(DIRCOL_ARTIST), 120);
}

TEST(DirListDisplay, MismatchedColumnStateLeavesDefaultsAndDefaultCommandResets)
{
    // The record describes nine columns, so it is refused as a whole. Had any of it been used,
    // column 1 would be hidden, the widths would be 10 and the 0 in the header would turn
    // automatic widths off.
    BrowserIniFile()->WriteString("CDirListView", "ColumnHeaderCtrl",
                                  "(9,0) : 1,0,10 0,1,10 1,2,10 1,3,10 1,4,10 "
                                  "1,5,10 1,6,10 1,7,10 1,8,10");
    {
        CDirListView v;
        for (int c = 0; c < DIRCOL_COUNT; ++c) {
            EXPECT_TRUE(v.IsColumnShown(c)) << c;
            // The table's width, or the caption's where that needs more.
            const auto* pHeader = qobject_cast<const CColorHeaderCtrl*>(v.horizontalHeader());
            ASSERT_NE(pHeader, nullptr);
            EXPECT_EQ(v.columnWidth(c), std::max(DirColumnDefinition(c).nWidth, pHeader->CaptionWidth(c))) << c;
        }
        EXPECT_TRUE(v.AutoWidths());
        v.RunCommand(ID_DIRCOL_WIDTH);
        EXPECT_FALSE(v.AutoWidths());
        // Automatic widths are already off. With a column hidden and another moved, all three
        // settings differ from their defaults, and the one reset command has to restore them
        // together.
        v.RunCommand(ID_DIRCOL_FIRST + DIRCOL_GENRE);
        v.horizontalHeader()->moveSection(5, 0);
        v.RunCommand(ID_DIRCOL_DEFAULT);
        EXPECT_TRUE(v.AutoWidths());
        EXPECT_TRUE(v.IsColumnShown(DIRCOL_GENRE));
        for (int c = 0; c < DIRCOL_COUNT; ++c)
            EXPECT_EQ(v.horizontalHeader()->visualIndex(c), c);
        std::unique_ptr<QMenu> menu(v.BuildColumnMenu(nullptr));
        const auto actions = menu->actions();
        ASSERT_EQ(actions.size(), DIRCOL_COUNT + 3);
        // Filename is listed like the other columns but greyed out, since it cannot be hidden.
        EXPECT_FALSE(actions[0]->isEnabled());
        EXPECT_EQ(actions[DIRCOL_COUNT + 1]->text(), "Column Width");
        EXPECT_EQ(actions[DIRCOL_COUNT + 2]->data().toInt(), ID_DIRCOL_DEFAULT);
    }
    ClearColumnState();
}

TEST(DirListDisplay, ColumnClickSortsTogglesAndKeepsSelection)
{
    ClearColumnState();
    const QString dir = kttest::MakeTempFolder("click");
    // a.txt gets 3000 bytes and the others 10, so sorting by size puts last the file that sorting
    // by name puts first.
    for (const char* n : {"b.txt", "a.txt", "c.txt"})
        kttest::WriteAll(dir + "/" + n, QByteArray(std::strlen(n) == 5 && n[0] == 'a' ? 3000 : 10, 'x'));
    CDirListView v;
    v.ListSelectDirectory("My Computer\\" + dir);
    v.Listing().WaitMediaInfo();
    ASSERT_EQ(v.model()->rowCount(), 4);
    EXPECT_EQ(v.model()->index(1, 0).data().toString(), "a.txt");
    v.selectRow(1);
    v.OnColumnClick(DIRCOL_FILENAME);  // same column: descending
    EXPECT_EQ(v.model()->index(0, 0).data().toString(), "..");
    EXPECT_EQ(v.model()->index(1, 0).data().toString(), "c.txt");
    // a.txt was selected in row 1. In descending order the rows are "..", c, b, a, so the
    // selection must have moved with the file to row 3. The ".." row stays on top in either
    // direction.
    ASSERT_EQ(v.SelectedRows(), std::vector<int>{3});
    v.OnColumnClick(DIRCOL_SIZE);  // another column: ascending
    EXPECT_EQ(v.model()->index(3, 0).data().toString(), "a.txt");
    v.OnColumnClick(DIRCOL_RESULT);  // never sorts
    EXPECT_EQ(v.Listing().SortColumn(), DIRCOL_SIZE);
}
