/*
 * Runs CServerView with a fake frame and checks typed song numbers, cloud catalogues, loading and
 * saving, the search box and dialog, the button bar and the adding of song folders. The fake frame
 * supplies settings, clock and file dialogs from plain fields and logs what the view sends out.
 * The fixture points the data root at a folder of its own before it creates the view. The song
 * index is finished while events are served, so cases that look at its announcements wait for them
 * with WaitFor. A separate table tests how a title and an artist are taken from a file name.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QDir>
#include <QLineEdit>
#include <QRadioButton>
#include <QFileInfo>

#include <functional>
#include <map>

#include "common/TestUtil.h"
#include "library/hosts/FolderSongs.h"
#include "library/hosts/ServerView.h"
#include "SongFolderFiles.h"
#include "platform/DataRoot.h"
#include "shell/Paths.h"
#include "shell/SongListTextFile.h"
#include "shell/controls/BarLayout.h"
#include "shell/controls/ColorButton.h"
#include "shell/controls/ColorStatic.h"
#include "settings/panel/SerachInfo.h"

namespace {

// Replaces the frame by plain fields and logs. The clock stands still at dwNow until a case moves
// it, so time limits are tested exactly and without waiting. File dialogs return openFiles,
// savePath and nSaveFilter at once.
struct FakeFrame : CServerFrameServices {
    std::map<QString, QString> profile;
    int nMode = NUMBER_SONG;
    int nBrowserRows = 0;
    bool bActive = false;
    bool bLinked = false;
    DWORD dwNow = 1000;
    QStringList notices, tapboard, web, server;
    COLORREF crIndicator = 0;
    int nCloudSet = 0;
    std::map<QString, CloudCatalogue> clouds;
    QStringList refreshed;
    QStringList openFiles;
    QString savePath;
    int nSaveFilter = 1;

    QString GetProfileString(const QString& s, const QString& k) const override
    {
        auto it = profile.find(s + u'/' + k);
        return it == profile.end() ? QString() : it->second;
    }
    void WriteProfileString(const QString& s, const QString& k, const QString& v) override
    {
        profile[s + u'/' + k] = v;
    }
    bool IsServerLinked() const override { return bLinked; }
    int GetNumberEntryMode() const override { return nMode; }
    int GetBrowserRowCount() const override { return nBrowserRows; }
    bool IsMainWindowActive() const override { return bActive; }
    DWORD GetTime() const override { return dwNow; }
    // Logged as name and value with a blank between them, such as "select 1239".
    void NotifyClientCommand(const QString& n, int v) override { notices << QStringLiteral("%1 %2").arg(n).arg(v); }
    void SendToTapboard(int nCode, const QString& t, int nWindows) override
    {
        // The log puts the window value before the text: "1005:3:;Juke(1,3)" is code 1005, windows
        // 3, text ";Juke(1,3)". The text is filled in last, so a percent sign and digit in it are
        // not taken for a placeholder.
        tapboard << QStringLiteral("%1:%2:%3").arg(nCode).arg(nWindows).arg(t);
    }
    void SendWebCommand(const QString& op, const QString& json) override { web << op + u' ' + json; }
    void SendServerText(const QString& t) override { server << t; }
    void SetLinkIndicatorColor(COLORREF cr) override { crIndicator = cr; }
    int GetEnabledCloudSet() const override { return nCloudSet; }
    // An unknown code returns false and leaves out untouched.
    bool GetCloudCatalogue(const QString& code, CloudCatalogue& out) const override
    {
        auto it = clouds.find(code);
        if (it == clouds.end())
            return false;
        out = it->second;
        return true;
    }
    void RefreshCloudView(const QString& code) override { refreshed << code; }
    bool AskYesNo(const QString&) override { return true; }
    QStringList messages;
    void ShowMessage(const QString& t, int) override { messages << t; }
    QStringList AskOpenFileNames(const QString&, const QString&, bool) override { return openFiles; }
    QString AskSaveFileName(const QString&, const QString&, const QString&, int* pnFilter) override
    {
        // The caller may pass null when it does not need the chosen filter.
        if (pnFilter)
            *pnFilter = nSaveFilter;
        return savePath;
    }
};

// Builds one line of a list file with the number padded to six digits: Record(42, "B", "b.mp3")
// starts with "000042|B|Artist|b.mp3|/songs|". The artist is the same word in each record, which
// the exchange of title and artist below relies on.
QString Record(int n, const char* title, const char* file, const char* lang = "eng")
{
    return QString::asprintf("%06d|%s|Artist|%s|/songs|Album|[0,0,0,0,0,-9,0,0,0]()|0--0|lang=%s", n, title, file,
                             lang);
}

// An item as a cloud catalogue delivers it. It carries its number within the catalogue in
// nCloudNumber and no szIndex is set here; the view gives the index when it appends the item to
// the list.
_ITEMINFO CloudItem(int nNumber, const char* title)
{
    _ITEMINFO item = itemlist::MakeItem();
    // Added to the flags that MakeItem sets, not put in their place.
    item.dwFlags |= ITEM_CLOUD;
    item.nCloudNumber = nNumber;
    itemlist::SetText(item.szTitle, QString::fromUtf8(title));
    itemlist::SetText(item.szFileName, QStringLiteral("c.mp3"));
    itemlist::SetText(item.szLanguage, QStringLiteral("kca"));
    return item;
}

class ServerViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Kept so that TearDown can hand the variable back to the cases that run later in the same
        // process.
        m_strOldHome = qEnvironmentVariable("KT420_HOME");
        m_strHome = kttest::MakeTempFolder(QStringLiteral("serverview"));
        qputenv("KT420_HOME", m_strHome.toUtf8());
        // The variable is changed first, then the data root is reset, and the view is created
        // last, so that nothing the view looks up comes from the former home.
        platform::ResetDataRoot();
        m_pView = std::make_unique<CServerView>(&m_frame);
        m_pView->resize(900, 400);
        m_pView->OnInitialUpdate();
    }
    void TearDown() override
    {
        // The view goes first, while the home folder of this case is still in force; after that
        // the former value is put back.
        m_pView.reset();
        qputenv("KT420_HOME", m_strOldHome.toUtf8());
        platform::ResetDataRoot();
    }
    QString List(const QString& name, const QStringList& records)
    {
        const QString path = m_strHome + u'/' + name;
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and so cannot
        // stand in a function that returns a QString.
        EXPECT_TRUE(SaveListFileLines(path, TRUE, 0, records));
        return path;
    }
    // Goes the way of the Load button: OnLoad asks the frame for a file name and gets this path.
    void Load(const QString& path)
    {
        m_frame.openFiles = {path};
        m_pView->OnLoad();
    }
    // The index is written beside the window: its announcements come while events are served.
    static bool WaitFor(const std::function<bool()>& fnDone)
    {
        QElapsedTimer t;
        t.start();
        while (!fnDone()) {
            // The limit turns an announcement that does not come into a failed check instead of an
            // endless loop. The condition is tested first, so one already fulfilled returns
            // without serving events.
            if (t.elapsed() > kttest::WaitLimitMs(20000))
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return true;
    }
    QString Songbook() const { return NativePath(GetSystemDriveAppPath(QStringLiteral("index/songbook.dat"))); }

    QString m_strOldHome, m_strHome;
    FakeFrame m_frame;
    std::unique_ptr<CServerView> m_pView;
};

// In the plain song mode the bound is 99999 even with an empty list, and a digit is added as
// number * 10 + digit: 1, 12, 123, 1239. The digit -1 ends the entry, hands the old number out
// through the pointer, and sets the key time to 0, which means that no entry is running.
TEST_F(ServerViewTest, SongNumbersGrowUntilTheBound)
{
    EXPECT_EQ(m_pView->GetIndexBound(), 99999);
    QList<int> typed;
    for (int d : {1, 2, 3, 9}) {
        m_pView->TypeSongNumber(d);
        typed << m_pView->GetTypedNumber();
    }
    EXPECT_EQ(typed, (QList<int>{1, 12, 123, 1239}));
    EXPECT_EQ(m_frame.notices.last(), QStringLiteral("select 1239"));
    EXPECT_EQ(m_pView->GetLastKeyTime(), 1000u);
    int nPrevious = -1;
    m_pView->TypeSongNumber(-1, &nPrevious);
    EXPECT_EQ(nPrevious, 1239);
    EXPECT_EQ(m_pView->GetTypedNumber(), 0);
    EXPECT_EQ(m_pView->GetLastKeyTime(), 0u);
    EXPECT_EQ(m_frame.notices.last(), QStringLiteral("delete 0"));
}

TEST_F(ServerViewTest, FileNumbersRestartPastTheBoundAndCountMatches)
{
    // The number of a file is made of the leading digits of its name, whether a blank or a hyphen
    // follows; the record numbers 1 to 5 play no part. That gives 150 and three times 16, so four
    // files are numbered and the bound is the highest, 150. "x.mp3" has no number.
    Load(List("files.txt", {Record(1, "A", "150 a.mp3"), Record(2, "B", "16 b.mp3"), Record(3, "C", "16 c.mp3"),
                            Record(4, "D", "16-d.mp3"), Record(5, "E", "x.mp3")}));
    EXPECT_EQ(m_pView->GetFileNumberBound(), 150);
    EXPECT_EQ(m_pView->GetNumberedFileCount(), 4);
    m_frame.nMode = CServerFrameServices::NUMBER_FILE;
    QList<int> typed;
    // 1 and 6 give 16. With 9 it would be 169, past the bound of 150, so the entry starts again
    // with 9.
    for (int d : {1, 6, 9}) {
        m_pView->TypeSongNumber(d);
        typed << m_pView->GetTypedNumber();
    }
    EXPECT_EQ(typed, (QList<int>{1, 16, 9}));
    // Ends the entry at 9; otherwise the next digits would be added to it. Typing 16 then finds
    // three files, with the cursor on the first.
    m_pView->TypeSongNumber(-1);
    m_pView->TypeSongNumber(1);
    m_pView->TypeSongNumber(6);
    EXPECT_EQ(m_pView->GetMatchCount(), 3);
    EXPECT_EQ(m_pView->GetMatchCursor(), 0);

    // Next steps and wraps, always telling the touch lists; previous stops at 0 silently.
    m_frame.tapboard.clear();
    // The return value tells that there are matches; it is not the cursor. The cursor and the
    // count are in the text sent: 1, 2 and then back to 0, out of 3.
    EXPECT_EQ(m_pView->NextNumberMatch(), 1);
    EXPECT_EQ(m_pView->NextNumberMatch(), 1);
    EXPECT_EQ(m_pView->NextNumberMatch(), 1);
    EXPECT_EQ(m_frame.tapboard, (QStringList{"1005:3:;Juke(1,3)", "1005:3:;Juke(2,3)", "1005:3:;Juke(0,3)"}));
    // The cursor is at 0 after the wrap, so there is nothing to step back to. The call still
    // returns 1, but the log stays at three messages.
    EXPECT_EQ(m_pView->PrevNumberMatch(), 1);
    EXPECT_EQ(m_frame.tapboard.size(), 3);

    // After 3 s without keys the matches are dropped; after 15 s the entry ends.
    m_frame.dwNow += 3001;
    m_pView->OnTimer(1);
    EXPECT_EQ(m_pView->GetMatchCount(), 0);
    EXPECT_EQ(m_frame.tapboard.last(), QStringLiteral("1005:3:;Juke(0,0)"));
    // Without matches both steps return 0, although the typed number is still there.
    EXPECT_EQ(m_pView->PrevNumberMatch(), 0);
    EXPECT_EQ(m_pView->NextNumberMatch(), 0);
    // 3001 + 11999 is exactly 15000 ms after the last key, and the entry still holds 16. The next
    // millisecond ends it, so the limit must be passed and not just reached.
    m_frame.dwNow += 11999;
    m_pView->OnTimer(1);
    EXPECT_EQ(m_pView->GetTypedNumber(), 16);
    m_frame.dwNow += 1;
    m_pView->OnTimer(1);
    EXPECT_EQ(m_pView->GetTypedNumber(), 0);
    EXPECT_EQ(m_pView->GetLastKeyTime(), 0u);
    EXPECT_EQ(m_frame.notices.last(), QStringLiteral("delete 0"));
}

TEST_F(ServerViewTest, NumberEditOfTheListSetsTheTypedNumber)
{
    m_pView->BeginNumberEntry(u'4');
    EXPECT_EQ(m_pView->GetLastKeyTime(), 0u);  // an empty list takes no number
    Load(List("lib.txt", {Record(1, "A", "a.mp3"), Record(42, "B", "b.mp3")}));
    m_frame.dwNow = 5000;
    // The first digit opens the number edit of the list and is already in it, so the typed number
    // is 4 at once.
    m_pView->BeginNumberEntry(u'4');
    EXPECT_EQ(m_pView->GetLastKeyTime(), 5000u);
    ASSERT_NE(m_pView->GetList()->JumpEdit(), nullptr);
    EXPECT_EQ(m_pView->GetTypedNumber(), 4);
    // The view follows the text of the edit, which replaces the number and does not add to it: 42,
    // not 442.
    m_pView->GetList()->JumpEdit()->setText(QStringLiteral("42"));
    EXPECT_EQ(m_pView->GetTypedNumber(), 42);
    // With the main window active, typed digits go into the same edit.
    m_frame.bActive = true;
    // Clears the 42 first, so that the digit below starts a new number: the edit must show "7" and
    // not "427".
    m_pView->TypeSongNumber(-1);
    m_pView->TypeSongNumber(7);
    ASSERT_NE(m_pView->GetList()->JumpEdit(), nullptr);
    EXPECT_EQ(m_pView->GetList()->JumpEdit()->text(), QStringLiteral("7"));
    EXPECT_EQ(m_pView->GetTypedNumber(), 7);
}

// Disc numbers are bounded by the rows of the browser. With none, a digit is dropped without a
// notice. With 12 rows, 1 and then 3 would make 13, past the bound, so the entry starts again with
// 3.
TEST_F(ServerViewTest, DiscNumbersNeedBrowserRows)
{
    m_frame.nMode = CServerFrameServices::NUMBER_DISC;
    m_pView->TypeSongNumber(4);
    EXPECT_EQ(m_pView->GetTypedNumber(), 0);
    EXPECT_TRUE(m_frame.notices.isEmpty());
    m_frame.nBrowserRows = 12;
    m_pView->TypeSongNumber(1);
    m_pView->TypeSongNumber(3);
    EXPECT_EQ(m_pView->GetTypedNumber(), 3);
}

TEST_F(ServerViewTest, ListTitles)
{
    EXPECT_EQ(m_pView->GetListTitle(), QString());
    m_frame.nCloudSet = 3;
    CServerFrameServices::CloudCatalogue cat;
    // A catalogue needs both of these to be taken; the cloud case further down clears the
    // credentials and its rows are gone.
    cat.bHasListFile = cat.bHasCredentials = true;
    cat.items = {CloudItem(5, "Cloud")};
    m_frame.clouds["kca"] = cat;
    m_frame.clouds["ptk"] = cat;
    // The catalogues are taken up when a list is made or loaded, so the codes are in the title
    // after this call and not before. The title joins them without a separator and then gives the
    // list's file name without its folder.
    m_pView->OnNew();
    EXPECT_EQ(m_pView->GetCloudCodes(), QStringLiteral("kcaptk"));
    EXPECT_EQ(m_pView->GetListTitle(), QStringLiteral("[cloud kcaptk] Librarys.txt"));
    Load(List("Master list.txt", {Record(1, "A", "a.mp3")}));
    EXPECT_EQ(m_pView->GetListTitle(), QStringLiteral("[cloud kcaptk] Master list.txt"));
    EXPECT_EQ(CServerView::MakeLoadCommand(QStringLiteral("Master list.txt")),
              QStringLiteral("{ \"file\":\"Master list.txt\"}"));
    // Quotes and backslashes get a backslash in front, as JSON demands; a name that holds them
    // would otherwise end the string too early.
    EXPECT_EQ(CServerView::MakeLoadCommand(QStringLiteral("a\"b\\c")), QStringLiteral("{ \"file\":\"a\\\"b\\\\c\"}"));
}

TEST_F(ServerViewTest, CloudCataloguesAppendAtTheNextHundredThousand)
{
    CServerFrameServices::CloudCatalogue cat;
    cat.bHasListFile = cat.bHasCredentials = true;
    cat.items = {CloudItem(7, "Cloud")};
    m_frame.clouds["kca"] = cat;
    m_frame.nCloudSet = 1;
    Load(List("one.txt", {Record(1, "A", "a.mp3")}));
    ASSERT_EQ(m_pView->GetList()->List().GetItemCount(), 2);
    // The highest number in the file is 1, so the catalogue starts at the next hundred thousand:
    // 100000 + 7. After OnNew the list is empty, the start is 0 and the same item becomes 000007.
    EXPECT_EQ(itemlist::Text(m_pView->GetList()->List().ItemAt(1)->szIndex), QStringLiteral("100007"));
    EXPECT_EQ(m_frame.refreshed, QStringList{"kca"});
    m_pView->OnNew();
    ASSERT_EQ(m_pView->GetList()->List().GetItemCount(), 1);
    EXPECT_EQ(itemlist::Text(m_pView->GetList()->List().ItemAt(0)->szIndex), QStringLiteral("000007"));
    // A catalogue without credentials, or not to be appended, is left out.
    m_frame.clouds["kca"].bHasCredentials = false;
    m_pView->OnNew();
    EXPECT_EQ(m_pView->GetList()->List().GetItemCount(), 0);
    EXPECT_EQ(m_pView->GetCloudCodes(), QString());
}

TEST_F(ServerViewTest, LoadMasterListFallsBackToTheMasterPlaylist)
{
    // The remembered file does not exist, which sends LoadMasterList on to the Master Playlist.
    m_frame.profile["ListLoadFile/CServerView"] = m_strHome + "/gone.txt";
    const QString master = GetDocumentsAppPath(QStringLiteral("Playlist/Master Playlist.txt"));
    QDir().mkpath(QFileInfo(master).absolutePath());
    ASSERT_TRUE(SaveListFileLines(master, TRUE, 0, {Record(3, "Three", "3.mp3"), Record(9, "Nine", "9.mp3")}));
    m_pView->LoadMasterList();
    EXPECT_EQ(m_pView->GetList()->List().GetItemCount(), 2);
    // Waits for at least two messages and then demands exactly two. The first is sent for the
    // loading itself, the second names the index once it is written.
    ASSERT_TRUE(WaitFor([&] { return m_frame.tapboard.size() >= 2; }));
    ASSERT_EQ(m_frame.tapboard.size(), 2);
    EXPECT_EQ(m_frame.tapboard[0], QStringLiteral("1007:3:Server;Setting(Stop)"));
    EXPECT_EQ(m_frame.tapboard[1], QStringLiteral("1009:3:") + Songbook());
    EXPECT_EQ(m_frame.web, QStringList{"load { \"file\":\"Master Playlist.txt\"}"});
    // LoadMasterList sends nothing to the server, whereas OnLoad does, as the next case shows.
    EXPECT_TRUE(m_frame.server.isEmpty());
    EXPECT_EQ(m_pView->GetPlaylistIndexPath(),
              NativePath(GetSystemDriveAppPath(QStringLiteral("index/qtrakplaylist.txt"))));
    EXPECT_EQ(m_pView->GetFileNameStatic()->GetText(), master);

    // Nothing at all: an empty list and an empty index.
    QFile::remove(master);
    // The messages of the first load must go, or the wait below would be over before the second
    // load has announced anything.
    m_frame.tapboard.clear();
    m_pView->LoadMasterList();
    EXPECT_EQ(m_pView->GetList()->List().GetItemCount(), 0);
    ASSERT_TRUE(WaitFor([&] { return m_frame.tapboard.size() >= 2; }));
    // An announcement with an empty path says that there is no index, and the old songbook.dat
    // must be gone as well. The playlist path then falls back to the list's own file name.
    EXPECT_EQ(m_frame.tapboard.last(), QStringLiteral("1009:3:"));
    EXPECT_FALSE(QFileInfo::exists(Songbook()));
    EXPECT_EQ(m_pView->GetPlaylistIndexPath(), m_pView->GetList()->GetListFileName());
}

TEST_F(ServerViewTest, NewAndLoadPublishAndRememberTheFile)
{
    const QString path = List("lib.txt", {Record(1, "A", "a.mp3"), Record(2, "B", "b.mp3")});
    Load(path);
    EXPECT_EQ(m_frame.profile["ListLoadFile/CServerView"], path);
    ASSERT_TRUE(WaitFor([&] { return !m_frame.tapboard.isEmpty(); }));
    EXPECT_EQ(m_frame.tapboard, QStringList{QStringLiteral("1009:3:") + Songbook()});
    // The server is told the path of its own info file, not that of the index, and the file must
    // exist by the time its path is announced.
    EXPECT_EQ(m_frame.server, QStringList{NativePath(GetDocumentsAppPath(QStringLiteral("History/qtrakinfo.dat")))});
    EXPECT_TRUE(QFileInfo::exists(m_frame.server.first()));
    EXPECT_EQ(m_frame.web, QStringList{"load { \"file\":\"lib.txt\"}"});

    m_pView->OnNew();
    // An empty path is stored on purpose: the list made by OnNew has no file, and the former one
    // must not come back as the remembered file.
    EXPECT_EQ(m_frame.profile["ListLoadFile/CServerView"], QString());
    // The first text came from Load; this waits for the one that belongs to OnNew.
    ASSERT_TRUE(WaitFor([&] { return m_frame.server.size() == 2; }));
    EXPECT_EQ(m_frame.server.last(), QString());
    EXPECT_EQ(m_frame.tapboard.last(), QStringLiteral("1009:3:"));
    EXPECT_FALSE(QFileInfo::exists(Songbook()));
}

TEST_F(ServerViewTest, SaveLeavesOutCloudRowsAndArchivesPublishNothing)
{
    CServerFrameServices::CloudCatalogue cat;
    cat.bHasListFile = cat.bHasCredentials = true;
    cat.items = {CloudItem(1, "Cloud")};
    m_frame.clouds["kca"] = cat;
    m_frame.nCloudSet = 1;
    const QString path = List("lib.txt", {Record(1, "A", "a.mp3")});
    Load(path);
    ASSERT_EQ(m_pView->GetList()->List().GetItemCount(), 2);
    // The announcement of the load has to arrive before the log is cleared, or it could come late
    // and pass for that of the save.
    ASSERT_TRUE(WaitFor([&] { return m_frame.tapboard.size() == 1; }));
    m_frame.tapboard.clear();
    m_pView->OnSave();
    QStringList lines;
    ASSERT_TRUE(ReadListFile(path, lines));
    // The list shows two rows, but the file gets one line: cloud rows belong to their catalogue
    // and are added again at the next load.
    EXPECT_EQ(lines.size(), 1);
    ASSERT_TRUE(WaitFor([&] { return m_frame.tapboard.size() == 1; }));

    m_frame.tapboard.clear();
    // Filter 3 goes with the .mpl archive. After saving under that name a plain OnSave must
    // publish nothing either.
    m_frame.nSaveFilter = 3;
    m_frame.savePath = m_strHome + "/lib.mpl";
    m_pView->OnSaveAs();
    EXPECT_TRUE(m_frame.tapboard.isEmpty());
    m_pView->OnSave();
    EXPECT_TRUE(m_frame.tapboard.isEmpty());
}

TEST_F(ServerViewTest, FindItemByNumberAndButtons)
{
    Load(List("lib.txt", {Record(1, "A", "a.mp3"), Record(42, "B", "b.mp3"), Record(42, "C", "c.mp3")}));
    // Two records have the number 42; the first in list order is returned. The item handed out
    // does not carry ITEM_FILE_UNCHECKED, and an unknown number gives null.
    const _ITEMINFO* p = m_pView->FindItemByNumber(42);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(itemlist::Text(p->szTitle), QStringLiteral("B"));
    EXPECT_EQ(p->dwFlags & ITEM_FILE_UNCHECKED, 0u);
    EXPECT_EQ(m_pView->FindItemByNumber(7), nullptr);

    EXPECT_EQ(m_frame.crIndicator, CServerView::kGrayText);
    m_frame.bLinked = true;
    // Setting the field alone tells the view nothing; UpdateButtons asks the frame for the link
    // and passes on the colour.
    m_pView->UpdateButtons();
    EXPECT_EQ(m_frame.crIndicator, CServerView::kLinkColor);
    EXPECT_TRUE(m_pView->GetControl(CServerView::IDC_NEW)->isEnabled());
    EXPECT_TRUE(m_pView->GetControl(CServerView::IDC_SAVE)->isEnabled());
    m_pView->OnNew();
    // Grey again although the link still stands: the link colour needs rows in the list too. New
    // and Save are switched off for the same reason.
    EXPECT_EQ(m_frame.crIndicator, CServerView::kGrayText);
    EXPECT_FALSE(m_pView->GetControl(CServerView::IDC_NEW)->isEnabled());
    EXPECT_FALSE(m_pView->GetControl(CServerView::IDC_SAVE)->isEnabled());
}

// Counts the rows of the table model, so it sees what the window shows and not how many items the
// list holds.
int ShownRows(CServerView& view)
{
    return view.GetList()->model()->rowCount();
}

// The titles of the rows shown, top to bottom.
QStringList ShownTitles(CServerView& view)
{
    QStringList titles;
    const CSongList& list = view.GetList()->List();
    // A search hides items without removing them, so a row must be turned into an item index
    // before the item is read.
    for (int r = 0; r < list.GetShownCount(); ++r)
        titles << itemlist::Text(list.ItemAt(list.MapRowToItem(r))->szTitle);
    return titles;
}

// Typing in the search box narrows the rows keystroke by keystroke, and keeps to the list as it is
// after a title edited in its cell, after the exchange of title and artist, and after another list is
// loaded.
TEST_F(ServerViewTest, TypingInTheSearchBoxFollowsEditsAndReloads)
{
    Load(List("lib.txt", {Record(1, "Apple pie", "a.mp3"), Record(2, "Banana", "b.mp3"), Record(3, "Cherry", "c.mp3"),
                          Record(4, "Pineapple", "d.mp3")}));
    auto* pBox = qobject_cast<QComboBox*>(m_pView->GetControl(CServerView::IDC_SEARCH_BOX));
    ASSERT_NE(pBox, nullptr);
    CRevListView& rows = *m_pView->GetList();
    // Letter case is ignored and the text may stand inside a word: "pi" is in "Apple pie" and in
    // "Pineapple", while "pie" is just in the first.
    const struct {
        const char* typed;
        QStringList titles;
    } steps[] = {{"p", {"Apple pie", "Pineapple"}}, {"pi", {"Apple pie", "Pineapple"}}, {"pie", {"Apple pie"}}};
    for (const auto& step : steps) {
        // Changing the text starts the search by itself, without the Enter key.
        pBox->setEditText(QString::fromLatin1(step.typed));
        EXPECT_EQ(ShownTitles(*m_pView), step.titles) << step.typed;
    }
    // The only row shown becomes "Grape pie": the next keystroke finds it by its new title.
    rows.CommitEdit(0, itemlist::FIELD_TITLE, QStringLiteral("Grape pie"));
    // Going back from "pie" to "pi" must widen the result: "Pineapple" returns although the last
    // search had hidden it. A search that looked through the shown rows alone would miss it.
    pBox->setEditText(QStringLiteral("pi"));
    EXPECT_EQ(ShownTitles(*m_pView), (QStringList{"Grape pie", "Pineapple"}));
    pBox->setEditText(QStringLiteral("pie"));
    EXPECT_EQ(ShownTitles(*m_pView), QStringList{"Grape pie"});
    pBox->setEditText(QStringLiteral("grape"));
    EXPECT_EQ(ShownTitles(*m_pView), QStringList{"Grape pie"});
    // "Grape pie" no longer contains "apple", so a hit on that row would mean that its old title
    // was still being searched.
    pBox->setEditText(QStringLiteral("apple"));
    EXPECT_EQ(ShownTitles(*m_pView), QStringList{"Pineapple"});
    // Its title goes to the artist's place: "Artist" is now its title and the search finds it there.
    rows.SelectRows({0});
    // Row 0 is the one row shown, "Pineapple". After the exchange its title is "Artist" and its
    // artist "Pineapple", so the search must look at both fields to find it.
    ASSERT_TRUE(rows.OnCommand(ID_LIST_EXCHANGE));
    pBox->setEditText(QStringLiteral("pinea"));
    EXPECT_EQ(ShownTitles(*m_pView), QStringList{"Artist"});
    pBox->setEditText(QStringLiteral("pineap"));
    EXPECT_EQ(ShownTitles(*m_pView), QStringList{"Artist"});
    // Another list loaded: the same keystrokes read its records.
    pBox->setEditText(QString());
    Load(List("other.txt", {Record(7, "Pie in the sky", "p.mp3"), Record(8, "Apples", "q.mp3")}));
    pBox->setEditText(QStringLiteral("p"));
    // These titles were not in the first list, so finding them shows that no search text of the
    // old records is left over.
    EXPECT_EQ(ShownTitles(*m_pView), (QStringList{"Pie in the sky", "Apples"}));
    pBox->setEditText(QStringLiteral("pie"));
    EXPECT_EQ(ShownTitles(*m_pView), QStringList{"Pie in the sky"});
}

TEST_F(ServerViewTest, SearchBoxKeysAndTheSearchDialogReachTheView)
{
    Load(List("lib.txt", {Record(1, "Apple", "a.mp3"), Record(2, "Banana", "b.mp3"), Record(3, "Cherry", "c.mp3")}));
    ASSERT_EQ(ShownRows(*m_pView), 3);
    auto* pBox = qobject_cast<QComboBox*>(m_pView->GetControl(CServerView::IDC_SEARCH_BOX));
    ASSERT_NE(pBox, nullptr);
    {
        // Keeps the new text from starting a search by itself, so the change in the row count
        // comes from the key message alone. The block ends with the braces.
        QSignalBlocker block(pBox);
        pBox->setEditText(QStringLiteral("an"));
    }
    // Enter (13) from the search box (notice value 1) searches; other notice values do nothing.
    platform::SendMessage(m_pView->GetSafeHwnd(), WM_VIEW_KEY_TYPED, 13, 2);
    EXPECT_EQ(ShownRows(*m_pView), 3);
    platform::SendMessage(m_pView->GetSafeHwnd(), WM_VIEW_KEY_TYPED, 13, 1);
    // "an" is found in "Banana" alone. With a search in force the All button becomes available.
    EXPECT_EQ(ShownRows(*m_pView), 1);
    EXPECT_TRUE(m_pView->GetControl(CServerView::IDC_ALL)->isEnabled());
    // Delete (46) empties the box and shows every row again.
    platform::SendMessage(m_pView->GetSafeHwnd(), WM_VIEW_KEY_TYPED, 46, 1);
    EXPECT_EQ(ShownRows(*m_pView), 3);
    EXPECT_EQ(pBox->currentText(), QString());

    // The dialog answers the view through its handle.
    m_pView->OnSearchDialog();
    // OnSearchDialog returns while the dialog is open, so the case can fill its edit and accept
    // it.
    CSerachInfo* pDialog = m_pView->GetSearchDialog();
    ASSERT_NE(pDialog, nullptr);
    EXPECT_EQ(pDialog->windowTitle(), QStringLiteral("Search - My Server"));
    pDialog->GetEdit()->setText(QStringLiteral("err"));
    // Accepting sends the text to the view, and "err" is found in "Cherry" alone.
    pDialog->accept();
    EXPECT_EQ(ShownRows(*m_pView), 1);
    m_pView->OnAll();
    EXPECT_EQ(ShownRows(*m_pView), 3);
    m_pView->OnSearchDialog();
    // The dialog is fetched again after it was reopened, as the earlier pointer need not be the
    // one now open. Empty text brings a message and leaves the rows as they are.
    m_pView->GetSearchDialog()->GetEdit()->clear();
    m_pView->GetSearchDialog()->accept();
    EXPECT_EQ(m_frame.messages, QStringList{"Empty Search Text !!!"});
    EXPECT_EQ(ShownRows(*m_pView), 3);
}

TEST_F(ServerViewTest, BarLayout)
{
    m_pView->resize(800, 300);
    m_pView->show();
    QWidget* pSaveAs = m_pView->GetControl(CServerView::IDC_SAVE_AS);
    QWidget* pBox = m_pView->GetControl(CServerView::IDC_SEARCH_BOX);
    // From the edge leftwards, each as wide as its caption needs and the template's width at least.
    int x = 800 - 2;
    for (int nId : {CServerView::IDC_SAVE_AS, CServerView::IDC_SAVE, CServerView::IDC_LOAD, CServerView::IDC_NEW})
        x -= ctl::BarWidth(m_pView->GetControl(nId), 52);
    x -= ctl::BarWidth(m_pView->GetControl(CServerView::IDC_SEARCH), 78) +
         ctl::BarWidth(m_pView->GetControl(CServerView::IDC_ALL), 26);
    EXPECT_EQ(pSaveAs->geometry(),
              QRect(800 - 2 - ctl::BarWidth(pSaveAs, 52), 300 - 28, ctl::BarWidth(pSaveAs, 52), 28));
    EXPECT_EQ(pBox->geometry(), QRect(x - 104, 272, 104, 28));
    // The file name gets what is left, from the window's edge to 5 pixels before the search box.
    EXPECT_EQ(m_pView->GetFileNameStatic()->geometry(), QRect(0, 272, pBox->x() - 5, 28));
    EXPECT_EQ(m_pView->GetList()->geometry(), QRect(0, 0, 800, 272));
}

}  // namespace

TEST(FolderSongs, TitleAndArtistFromTheFileName)
{
    struct Case {
        const char* name;
        const char* title;
        const char* artist;
    };
    // The name is split at the first " - " alone, so "AC" is the artist and the rest, hyphens
    // included, the title. A hyphen without blanks does not split, and then the artist stays
    // empty. The extension is taken off; a name without one is kept whole.
    const Case cases[] = {
        {"Artist 1 - Title 1.mp3", "Title 1", "Artist 1"},
        {"AC - DC - Back - Again.cdg", "DC - Back - Again", "AC"},
        {"Plain Song.mp3", "Plain Song", ""},
        {"Hyphen-Name.mp3", "Hyphen-Name", ""},
        {"NoExtension", "NoExtension", ""},
    };
    for (const Case& c : cases) {
        QString title, artist;
        foldersongs::TitleFromFileName(QString::fromUtf8(c.name), title, artist);
        EXPECT_EQ(title, QString::fromUtf8(c.title)) << c.name;
        EXPECT_EQ(artist, QString::fromUtf8(c.artist)) << c.name;
    }
}

TEST_F(ServerViewTest, AFolderOfPairsJoinsTheLibrarySearchableAndKeptForTheNextStart)
{
    // The library the venue has, then a folder of its own songs in two subfolders.
    const QString path = List("lib.txt", {Record(41, "Old One", "o1.mp3"), Record(42, "Old Two", "o2.mp3")});
    Load(path);
    const QString songs = m_strHome + "/Venue Songs";
    // A pair is an .mp3 and a .cdg with the same base name. The second call also gives a title and
    // an artist, which must win over the file name "zz track".
    ASSERT_TRUE(songfolder::WritePair(songs + "/Rock", "Artist 1 - Title 1"));
    ASSERT_TRUE(songfolder::WritePair(songs + "/Rock", "zz track", "Tagged Title", "Tagged Artist"));
    ASSERT_TRUE(songfolder::WritePair(songs + "/Pop/Deep", "Plain Song"));
    ASSERT_TRUE(kttest::WriteAll(songs + "/Pop/Lonely.cdg", QByteArray(300, '\0')));  // graphics alone: no song
    ASSERT_TRUE(kttest::WriteAll(songs + "/Pop/notes.txt", "x"));
    m_frame.server.clear();

    // The folder is searched down through its subfolders, and the return value counts songs and
    // not files: three pairs, six files.
    EXPECT_EQ(m_pView->AddSongFiles({songs}), 3);
    CSongList& list = m_pView->GetList()->List();
    ASSERT_EQ(list.GetItemCount(), 5);
    struct Row {
        const char* index;
        const char* title;
        const char* artist;
        QString folder;
        QString files;
    };
    // The new numbers go on from the highest one in the library, 42, and follow the order of the
    // paths, Pop before Rock. Both files of a pair share one row, sound first and graphics second.
    const Row rows[] = {
        {"000043", "Plain Song", "", songs + "/Pop/Deep/", "Plain Song.mp3;Plain Song.cdg"},
        {"000044", "Title 1", "Artist 1", songs + "/Rock/", "Artist 1 - Title 1.mp3;Artist 1 - Title 1.cdg"},
        {"000045", "Tagged Title", "Tagged Artist", songs + "/Rock/", "zz track.mp3;zz track.cdg"},
    };
    for (int i = 0; i < 3; ++i) {
        // The first two items are the old library, which must stay in front.
        const _ITEMINFO& item = *list.ItemAt(i + 2);
        SCOPED_TRACE(rows[i].title);
        EXPECT_EQ(itemlist::Text(item.szIndex), QString::fromUtf8(rows[i].index));
        EXPECT_EQ(itemlist::Text(item.szTitle), QString::fromUtf8(rows[i].title));
        EXPECT_EQ(itemlist::Text(item.szArtist), QString::fromUtf8(rows[i].artist));
        EXPECT_EQ(itemlist::Text(item.szFolder), rows[i].folder);
        EXPECT_EQ(itemlist::Text(item.szFileName), rows[i].files);
        // The resolved path separates the files of a pair with a bar; the first of them must exist
        // on disk.
        EXPECT_TRUE(QFileInfo(list.ResolveItemPath(i + 2).section(u'|', 0, 0)).isFile());
    }
    // Searchable by title and artist.
    list.SearchItems(SEARCH_TITLE_ARTIST, QStringLiteral("tagged artist"));
    ASSERT_EQ(list.GetShownCount(), 1);
    EXPECT_EQ(list.GetCellText(0, itemlist::FIELD_TITLE), QStringLiteral("Tagged Title"));
    // Ends the search, so that its one shown row does not carry over into the steps below.
    list.ClearSearch();
    // Kept in the library's own list file, which the next start reads.
    EXPECT_EQ(m_frame.profile["ListLoadFile/CServerView"], path);
    QStringList lines;
    // OnSave is not called in this case: AddSongFiles itself writes the list file, old and new
    // records together.
    ASSERT_TRUE(ReadListFile(path, lines));
    ASSERT_EQ(lines.size(), 5);
    EXPECT_TRUE(lines[3].startsWith("000044|Title 1|Artist 1|Artist 1 - Title 1.mp3;Artist 1 - Title 1.cdg|" + songs +
                                    "/Rock/|"))
        << qPrintable(lines[3]);
    ASSERT_TRUE(WaitFor([&] { return !m_frame.server.isEmpty(); })) << "the song index is built and announced";
    FakeFrame again;
    // The copied profile is all that the second view gets from the first, as at a new start. The
    // remembered path must be enough to bring back the five rows, tags included.
    again.profile = m_frame.profile;
    CServerView next(&again);
    next.OnInitialUpdate();
    next.LoadMasterList();
    EXPECT_EQ(next.GetList()->List().GetItemCount(), 5);
    EXPECT_EQ(itemlist::Text(next.GetList()->List().ItemAt(4)->szArtist), QStringLiteral("Tagged Artist"));
}

TEST_F(ServerViewTest, ALibraryWithoutAListFileGetsTheMasterPlaylist)
{
    const QString songs = m_strHome + "/songs";
    ASSERT_TRUE(songfolder::WritePair(songs, "Band - Song"));
    const QString master = GetDocumentsAppPath(QStringLiteral("Playlist/Master Playlist.txt"));
    // No list has been loaded, and the master file must not exist beforehand, so finding it below
    // proves that AddSongFiles created it.
    QFile::remove(master);
    // Both halves of one pair are named one by one and still make one song. Numbering in the empty
    // library starts at 000001.
    EXPECT_EQ(m_pView->AddSongFiles({songs + "/Band - Song.mp3", songs + "/Band - Song.cdg"}), 1);
    EXPECT_EQ(m_pView->GetList()->GetListFileName(), master);
    EXPECT_EQ(m_frame.profile["ListLoadFile/CServerView"], master);
    QStringList lines;
    ASSERT_TRUE(ReadListFile(master, lines));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith("000001|Song|Band|Band - Song.mp3;Band - Song.cdg|")) << qPrintable(lines[0]);
    // Nothing playable: nothing added, nothing written.
    const QDateTime written = QFileInfo(master).lastModified();
    // Graphics without sound are no song. The unchanged time of the file shows that a call which
    // adds nothing does not write the list again.
    EXPECT_EQ(m_pView->AddSongFiles({songs + "/Band - Song.cdg"}), 0);
    EXPECT_EQ(QFileInfo(master).lastModified(), written);
    EXPECT_EQ(m_pView->GetList()->List().GetItemCount(), 1);
}
