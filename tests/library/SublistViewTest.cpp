/*
 * Drives a CSublistView through its public handlers and checks the outcome in its tabs, rows,
 * buttons and source tree, in the stored profile and in files on disk. The fixture builds a fresh
 * view on a fake frame for each test, and the tests put the answers to file dialogs into that
 * frame before calling a handler. Results come back through the same frame as profile values and
 * message texts, or are read from the playlist files again. The tree and the frame are shared with
 * the view by pointer, so both must exist before it and outlive it.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTabBar>
#include <QTreeWidget>

#include <map>

#include "common/TestUtil.h"
#include "library/hosts/SublistView.h"
#include "shell/Paths.h"
#include "shell/SongListTextFile.h"
#include "shell/controls/BarLayout.h"
#include "shell/controls/ColorButton.h"
#include "shell/controls/ColorTabCtrl.h"

namespace {

// Stands in for the main window: dialog answers are plain fields set by the test, and what the
// view writes or says is kept for checking. Profile values live in one map under "section/key",
// for example "ListLoadFile/CSubListView3".
struct FakeFrame : CListFrameServices {
    std::map<QString, QString> profile;
    QStringList openFiles;
    QString savePath;
    int nSaveFilter = 1;
    QStringList messages;
    QString GetProfileString(const QString& s, const QString& k) const override
    {
        // find() is used because the method is const and must not create the key. An absent key
        // reads as a null QString, which compares equal to "".
        auto it = profile.find(s + QLatin1Char('/') + k);
        return it == profile.end() ? QString() : it->second;
    }
    void WriteProfileString(const QString& s, const QString& k, const QString& v) override
    {
        profile[s + QLatin1Char('/') + k] = v;
    }
    // Questions are answered with yes, so a handler that asks before going on does not stop here.
    bool AskYesNo(const QString&) override { return true; }
    QStringList AskOpenFileNames(const QString&, const QString&, bool) override { return openFiles; }
    QString AskSaveFileName(const QString&, const QString&, const QString&, int* pnFilter) override
    {
        // The filter pointer is optional; it is written only when the caller passed one.
        if (pnFilter)
            *pnFilter = nSaveFilter;
        return savePath;
    }
    void ShowMessage(const QString& text, int) override { messages << text; }
};

// Writes the records as a playlist and hands back the path so the call can be used inline.
// EXPECT_TRUE is needed here because the ASSERT macros return without a value and would not
// compile in a function returning QString.
QString MakePlaylist(const QString& path, const QStringList& records)
{
    EXPECT_TRUE(SaveListFileLines(path, TRUE, 0, records));
    return path;
}

class SublistViewTest : public ::testing::Test {
protected:
    // The view gets its tree before OnInitialUpdate, with "My Computer" ahead of "My Playlist", so
    // the playlist root is the second top-level item. The tree owns both items; m_pRoot only
    // borrows one.
    void SetUp() override
    {
        m_strFolder = kttest::MakeTempFolder(QStringLiteral("sublists"));
        m_pView = std::make_unique<CSublistView>(&m_frame);
        m_pView->resize(900, 400);
        m_tree.addTopLevelItem(new QTreeWidgetItem(QStringList{QStringLiteral("My Computer")}));
        m_pRoot = new QTreeWidgetItem(QStringList{QStringLiteral("My Playlist")});
        m_tree.addTopLevelItem(m_pRoot);
        m_pView->SetSourceTree(&m_tree);
        m_pView->OnInitialUpdate();
    }
    // Lists the texts directly under "My Playlist" from top to bottom, so comparisons check the
    // order as well as the names.
    QStringList Entries() const
    {
        QStringList out;
        for (int i = 0; i < m_pRoot->childCount(); ++i)
            out << m_pRoot->child(i)->text(0);
        return out;
    }
    QString m_strFolder;
    // Members are destroyed in reverse order, so the view goes first, while the frame and the tree
    // it points to are still alive. Keep m_pView last.
    FakeFrame m_frame;
    QTreeWidget m_tree;
    QTreeWidgetItem* m_pRoot = nullptr;
    std::unique_ptr<CSublistView> m_pView;
};

// Index 000041 matters to the tests that add a file after it: the next number has to be 000042.
const QString kSong = QStringLiteral("000041|Song|Band|a.mp3|D:\\Songs|Album|[0,0,0,0,0,0,0,0,200]()|1-Pop-2000");

TEST_F(SublistViewTest, TabsAreNumberedAndLoadNamesTabAndTreeEntry)
{
    ASSERT_EQ(m_pView->GetTabCtrl()->count(), 10);
    EXPECT_EQ(m_pView->GetTabCtrl()->tabText(0), "11");
    EXPECT_EQ(m_pView->GetTabCtrl()->tabText(9), "20");
    EXPECT_EQ(m_pView->GetCurrentList(), m_pView->GetList(0));
    EXPECT_EQ(m_pView->GetSearchButtonText(), "Title+Artist");

    // A leftover entry for the fourth list. Captions start at 11, so tab 3 is number 14, and
    // loading Party.txt there must replace this entry instead of adding a second "(14)".
    m_pRoot->addChild(new QTreeWidgetItem(QStringList{QStringLiteral("(14) Old.txt")}));
    const QString party = MakePlaylist(m_strFolder + QStringLiteral("/Party.txt"), {kSong});
    m_pView->SelectList(3);
    m_frame.openFiles = {party};
    m_pView->OnLoad();
    EXPECT_EQ(m_pView->GetTabCtrl()->tabText(3), "Party.txt");
    EXPECT_EQ(Entries(), QStringList{"(14) Party.txt"});
    EXPECT_EQ(m_pView->GetList(3)->List().GetItemCount(), 1);
    // The profile key carries the zero-based tab, 3, while the tree entry for the same list shows
    // 14.
    EXPECT_EQ(m_frame.profile["ListLoadFile/CSubListView3"], party);
    // operator[] adds an empty value when the key is absent, so this holds for a key never written
    // as well as for a cleared one.
    EXPECT_EQ(m_frame.profile["ListLoadFile/CSubListView0"], "");
    EXPECT_TRUE(m_pView->GetControl(1200)->isEnabled());  // Save: the list has a file

    m_pView->SelectList(0);
    m_frame.openFiles = {MakePlaylist(m_strFolder + QStringLiteral("/A.txt"), {kSong})};
    m_pView->OnLoad();
    // A.txt was loaded second but stands first: entries are ordered by list number, not by time of
    // loading.
    EXPECT_EQ(Entries(), (QStringList{"(11) A.txt", "(14) Party.txt"}));
    // OnNew undoes the load in five places: the caption returns to its number, the tree entry
    // goes, the rows go, the buttons are disabled and the profile value is emptied. The list on
    // tab 3 keeps its entry.
    m_pView->OnNew();
    EXPECT_EQ(m_pView->GetTabCtrl()->tabText(0), "11");
    EXPECT_EQ(Entries(), QStringList{"(14) Party.txt"});
    EXPECT_EQ(m_pView->GetList(0)->List().GetItemCount(), 0);
    EXPECT_FALSE(m_pView->GetControl(1198)->isEnabled());  // New: no rows
    EXPECT_FALSE(m_pView->GetControl(1200)->isEnabled());  // Save: no file name
    EXPECT_EQ(m_frame.profile["ListLoadFile/CSubListView0"], "");
}

TEST_F(SublistViewTest, SavedListsComeBackAndMissingFilesClearTheirKeys)
{
    const QString kept = MakePlaylist(m_strFolder + QStringLiteral("/Kept.txt"), {kSong});
    m_frame.profile["ListLoadFile/CSubListView2"] = kept;
    // The test does not create this file, so the key points at nothing and loading must empty it
    // and leave caption 16 (11 + 5) in place.
    m_frame.profile["ListLoadFile/CSubListView5"] = m_strFolder + QStringLiteral("/Deleted.txt");
    m_pView->LoadSavedLists();
    EXPECT_EQ(m_frame.profile["ListLoadFile/CSubListView5"], "");
    EXPECT_EQ(m_pView->GetTabCtrl()->tabText(5), "16");
    EXPECT_EQ(m_pView->GetTabCtrl()->tabText(2), "Kept.txt");
    // Tab 2 is selected after loading although the view starts on tab 0; it is the one whose file
    // could be read.
    EXPECT_EQ(m_pView->GetSelectedTab(), 2);
    EXPECT_EQ(m_pView->GetList(2)->List().GetItemCount(), 1);
    EXPECT_EQ(Entries(), QStringList{"(13) Kept.txt"});
    m_pView->SaveListSettings();
    EXPECT_EQ(m_frame.profile["ListLoadFile/CSubListView2"], kept);
}

TEST_F(SublistViewTest, SaveAsSaveAndAppend)
{
    m_frame.openFiles = {MakePlaylist(m_strFolder + QStringLiteral("/Src.txt"), {kSong})};
    m_pView->OnLoad();
    const QString juke = m_strFolder + QStringLiteral("/juke.txt");
    m_frame.savePath = juke;
    // With filter 2 the file must be written without the FF FE mark at its start, and the list
    // remembers that choice for later saves.
    m_frame.nSaveFilter = 2;
    m_pView->OnSaveAs();
    EXPECT_EQ(m_pView->GetCurrentList()->GetListFileName(), juke);
    const QByteArray eightBit = kttest::ReadAll(juke);
    ASSERT_FALSE(eightBit.isEmpty());
    EXPECT_FALSE(eightBit.startsWith("\xFF\xFE"));
    // The file is removed first, so equal bytes afterwards can only come from OnSave writing it
    // again in the same encoding.
    QFile::remove(juke);
    m_pView->OnSave();  // stays 8-bit
    EXPECT_EQ(kttest::ReadAll(juke), eightBit);

    const QString target = MakePlaylist(m_strFolder + QStringLiteral("/Target.txt"), {kSong});
    m_frame.savePath = target;
    // Three appends with different outcomes: filter 3 is refused by its format, juke.txt is
    // refused because it was saved as 8-bit text, and Target.txt is accepted.
    m_frame.nSaveFilter = 3;
    m_pView->OnAppend();
    EXPECT_EQ(m_frame.messages.back(), "Format is not supported.");
    m_frame.nSaveFilter = 1;
    m_frame.savePath = juke;
    m_pView->OnAppend();
    EXPECT_EQ(m_frame.messages.back(), "Playlist : Invalid ZEMO Unicode *.txt file");
    m_frame.savePath = target;
    m_pView->OnAppend();
    QStringList lines;
    ASSERT_TRUE(ReadListFile(target, lines));
    // One record was in the target and one row is in the current list, which makes two lines.
    // Appending must not turn the target into the current list's file or change its rows.
    EXPECT_EQ(lines.size(), 2);
    EXPECT_EQ(m_pView->GetCurrentList()->GetListFileName(), juke);
    EXPECT_EQ(m_pView->GetCurrentList()->List().GetItemCount(), 1);
}

TEST_F(SublistViewTest, AddedMediaFilesTakeTheNextIndex)
{
    // The file is not created here, yet it still gives a row, with an empty title. In an empty
    // list numbering begins at 000001.
    m_frame.openFiles = {m_strFolder + QStringLiteral("/none.mp3")};
    m_pView->OnAddMediaFiles();
    ASSERT_EQ(m_pView->GetCurrentList()->List().GetItemCount(), 1);
    EXPECT_EQ(itemlist::Text(m_pView->GetCurrentList()->List().ItemAt(0)->szIndex), "000001");
    EXPECT_EQ(itemlist::Text(m_pView->GetCurrentList()->List().ItemAt(0)->szTitle), "");

    m_pView->SelectList(1);
    m_frame.openFiles = {MakePlaylist(m_strFolder + QStringLiteral("/B.txt"), {kSong})};
    m_pView->OnLoad();
    m_frame.openFiles = {m_strFolder + QStringLiteral("/next.mp3")};
    m_pView->OnAddMediaFiles();
    ASSERT_EQ(m_pView->GetCurrentList()->List().GetItemCount(), 2);
    // The new number follows the loaded song: 41 + 1 = 42, padded to six digits.
    EXPECT_EQ(itemlist::Text(m_pView->GetCurrentList()->List().ItemAt(1)->szIndex), "000042");
    EXPECT_EQ(m_pView->m_strLastAddedFile, m_frame.openFiles[0]);
}

TEST_F(SublistViewTest, SearchBoxMenuAndDialogAnswer)
{
    m_frame.openFiles = {MakePlaylist(m_strFolder + QStringLiteral("/S.txt"),
                                      {kSong, QStringLiteral("000042|Other|Singer|b.mp3|D:\\Songs|||")})};
    m_pView->OnLoad();
    CRevListView* pList = m_pView->GetCurrentList();
    m_pView->OnSearchMenu(CListHostView::ID_SEARCH_ARTIST);
    EXPECT_EQ(m_pView->GetSearchField(), 2);
    EXPECT_EQ(m_pView->GetSearchButtonText(), "Artist");
    // The cast is unchecked, so control 1216 has to stay a QComboBox.
    auto* pBox = static_cast<QComboBox*>(m_pView->GetControl(1216));
    // Changing the edit text is enough to start the search; no further call is made. Of the two
    // rows, the one by "Singer" stays shown.
    pBox->setEditText(QStringLiteral("Singer"));
    EXPECT_TRUE(pList->List().IsSearchOn());
    EXPECT_EQ(pList->List().GetShownCount(), 1);
    EXPECT_TRUE(m_pView->GetControl(1276)->isEnabled());  // All
    // This key call must end the search and empty the box together, or the box would show a text
    // that no longer filters the list.
    m_pView->OnKeyTyped(46, 1);
    EXPECT_FALSE(pList->List().IsSearchOn());
    EXPECT_EQ(pBox->currentText(), "");

    // An empty text brings a message instead of a search. The next call, with field 1 and "Song",
    // both filters the list and moves the button caption from "Artist" to "Title".
    m_pView->OnViewSearch(1, QString());
    EXPECT_EQ(m_frame.messages.back(), "Empty Search Text !!!");
    m_pView->OnViewSearch(1, QStringLiteral("Song"));
    EXPECT_EQ(pList->List().GetShownCount(), 1);
    EXPECT_EQ(m_pView->GetSearchButtonText(), "Title");
    m_pView->OnAll();
    EXPECT_FALSE(pList->List().IsSearchOn());
}

TEST_F(SublistViewTest, BarSitsAtTheBottomRight)
{
    m_pView->show();
    // From the edge leftwards, each as wide as its caption needs and 52 at least.
    auto w = [this](int nId) { return ctl::BarWidth(m_pView->GetControl(nId), 52); };
    // The view is 900 by 400, so a 28 high bar starts at 372. If the four buttons needed just 52
    // each, the rightmost would begin at 900 - 2 - 52 = 846 and control 1198 at 900 - 2 - 208 =
    // 690.
    EXPECT_EQ(m_pView->GetControl(1219)->geometry(), QRect(900 - 2 - w(1219), 372, w(1219), 28));
    EXPECT_EQ(m_pView->GetControl(1198)->geometry(),
              QRect(900 - 2 - w(1219) - w(1200) - w(1199) - w(1198), 372, w(1198), 28));
    EXPECT_EQ(m_pView->GetControl(1217)->geometry().width(), ctl::BarWidth(m_pView->GetControl(1217), 78));
    EXPECT_EQ(m_pView->GetControl(1216)->geometry().width(), 104);
    // The list starts under the tab row, which is as high as its tabs need.
    const QTabBar* pTabs = m_pView->findChild<QTabBar*>();
    ASSERT_NE(pTabs, nullptr);
    // The row is 22 high at least and grows when the style or font needs more, so the list's top
    // is compared with the real height and not with a constant.
    EXPECT_EQ(pTabs->height(), std::max(22, pTabs->minimumSizeHint().height()));
    EXPECT_EQ(m_pView->GetCurrentList()->geometry().top(), pTabs->height());
}

}  // namespace
