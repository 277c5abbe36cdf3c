// A venue's own MP3+G songs, added the way the README says, on the assembled player under an X
// server of the test's own: the mouse and keys are real X events (xdotool), so the drags are the
// desktop's own drags. The browser's songs go to a play list, another tab and the Queue, the list is
// saved and loaded into My Server, and its songs play by number and by double-click; a folder of
// pairs dropped on My Server is searchable and still there after a restart.
//
// The road runs in a child run of this program on an Xvfb that the test "UnderItsOwnXServer" starts;
// in the suite's own (offscreen) run the X cases say they are skipped.
#include "assembled/AssembledPlayer.h"
#include "assembled/CellsOnScreen.h"
#include "assembled/ScreenExtras.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QStandardPaths>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTableView>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <array>
#include <functional>

#include "browser/views/DirectoryView.h"
#include "common/TestUtil.h"
#include "library/hosts/ServerView.h"
#include "lists/PlaylistView.h"
#include "lists/RevListView.h"
#include "screen/CdgStreamBuilder.h"
#include "screen/d3d/D3DHelper9.h"
#include "screen/d3d/DrawScreen.h"
#include "screen/d3d/ScreenDevice.h"
#include "shell/IniFile.h"
#include "shell/SongListTextFile.h"
#include "shell/controls/ColorButton.h"
#include "shell/controls/ColorTabCtrl.h"

using namespace assembled;

namespace {

const char kChildVariable[] = "KT420_X_ROAD";

// ---- songs ----

// The demo MP3's sound under a tag of its own (none when the title is empty), so each song has its name.
QByteArray RetaggedMp3(const QByteArray& mp3, const QByteArray& title, const QByteArray& artist)
{
    qsizetype nAudio = 0;
    if (mp3.startsWith("ID3") && mp3.size() > 10) {
        int n = 0;
        for (int i = 6; i < 10; ++i)
            n = (n << 7) | (static_cast<uchar>(mp3[i]) & 0x7F);
        nAudio = 10 + n;
    }
    const QByteArray audio = mp3.mid(nAudio);
    if (title.isEmpty())
        return audio;
    auto frame = [](const char* id, const QByteArray& text) {
        const QByteArray data = QByteArray(1, '\0') + text;
        QByteArray size(4, '\0');
        size[3] = static_cast<char>(data.size());
        return QByteArray(id, 4) + size + QByteArray(2, '\0') + data;
    };
    const QByteArray body = frame("TIT2", title) + frame("TPE1", artist);
    QByteArray head("ID3\x03\x00\x00", 6);
    for (int shift : {21, 14, 7, 0})
        head += static_cast<char>((body.size() >> shift) & 0x7F);
    return head + body + audio;
}

// CD+G graphics that paint the screen in one palette colour for the song's length.
QByteArray SolidCdg(int nColour, int nSeconds)
{
    cdgtest::Stream s;
    s.Add(cdgtest::LoadColours(false, {0x000, 0xF00, 0x0F0, 0x00F, 0xFF0, 0x0FF, 0xF0F, 0xFFF}));
    // Drawn over the cleared screen, as lyrics are: every tile in the song's colour.
    for (int r = 0; r < 16; ++r)
        s.Add(cdgtest::MemoryPreset(0, r));
    for (int row = 0; row < 18; ++row)
        for (int column = 0; column < 50; ++column)
            s.Add(cdgtest::Tile(false, nColour, nColour, row, column, cdgtest::SolidRows()));
    s.PadToBlock(static_cast<size_t>(nSeconds) * 75);
    const std::vector<uint8_t> bytes = s.Bytes();
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

// Palette colours of the songs' pictures, as the screen shows them.
const std::array<QRgb, 7> kColours = {qRgb(0, 0, 0),     qRgb(255, 0, 0),   qRgb(0, 255, 0),  qRgb(0, 0, 255),
                                      qRgb(255, 255, 0), qRgb(0, 255, 255), qRgb(255, 0, 255)};

// The karaoke screen's back buffer, as the screen device drew it last.
QImage BackBuffer(CMainFrame* pFrame)
{
    CDrawScreen* pScreen = pFrame->GetDrawScreen();
    CD3DHelper9* pHelper = pScreen ? pScreen->GetD3DHelper() : nullptr;
    CScreenDevice* pDevice = pHelper ? pHelper->GetD3Device() : nullptr;
    return pDevice ? pDevice->BackBuffer().copy() : QImage();
}

// ---- real X input ----

void Serve(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
}

bool ServeUntil(const std::function<bool()>& fnDone, int msLimit)
{
    QElapsedTimer t;
    t.start();
    while (!fnDone()) {
        if (t.elapsed() > kttest::WaitLimitMs(msLimit))
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

bool RunX(const QStringList& args)
{
    return QProcess::execute(QStringLiteral("xdotool"), args) == 0;
}

QStringList Modifiers(Qt::KeyboardModifiers mods)
{
    QStringList keys;
    if (mods & Qt::ShiftModifier)
        keys << QStringLiteral("shift");
    if (mods & Qt::ControlModifier)
        keys << QStringLiteral("ctrl");
    return keys;
}

// Moves the pointer to the global point and clicks (twice for a double click), with keys held.
void XClick(QPoint at, Qt::KeyboardModifiers mods = {}, int nClicks = 1)
{
    QStringList args{QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())};
    for (const QString& k : Modifiers(mods))
        args << QStringLiteral("keydown") << k;
    args << QStringLiteral("click");
    if (nClicks > 1)
        args << QStringLiteral("--repeat") << QString::number(nClicks) << QStringLiteral("--delay")
             << QStringLiteral("90");
    args << QStringLiteral("1");
    for (const QString& k : Modifiers(mods))
        args << QStringLiteral("keyup") << k;
    ASSERT_TRUE(RunX(args));
    Serve(400);
}

void XClickWidget(QWidget* pWidget, Qt::KeyboardModifiers mods = {})
{
    ASSERT_NE(pWidget, nullptr);
    XClick(pWidget->mapToGlobal(pWidget->rect().center()), mods);
}

void XKeys(const QStringList& keys)
{
    QStringList args{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("80")};
    ASSERT_TRUE(RunX(args + keys));
    Serve(400);
}

// Presses at one global point, moves there in steps with the button held, and lets go: the desktop's
// drag and drop, served while it runs.
void XDrag(QPoint from, QPoint to)
{
    QStringList args{QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y()),
                     QStringLiteral("mousedown"), QStringLiteral("1"),       QStringLiteral("sleep"),
                     QStringLiteral("0.3")};
    for (int i = 1; i <= 12; ++i)
        args << QStringLiteral("mousemove") << QString::number(from.x() + (to.x() - from.x()) * i / 12)
             << QString::number(from.y() + (to.y() - from.y()) * i / 12) << QStringLiteral("sleep")
             << QStringLiteral("0.08");
    args << QStringLiteral("sleep") << QStringLiteral("0.4") << QStringLiteral("mouseup") << QStringLiteral("1");
    QProcess x;
    x.start(QStringLiteral("xdotool"), args);
    ASSERT_TRUE(x.waitForStarted(5000));
    ASSERT_TRUE(ServeUntil([&] { return x.state() == QProcess::NotRunning; }, 20000));
    EXPECT_EQ(x.exitCode(), 0);
    Serve(600);
}

// ---- what is on screen ----

// The global rectangle of the first cell on screen whose text is the text (or starts with it).
QRect CellOnScreen(QAbstractItemView* pView, const QString& strText, bool bPrefix = false)
{
    QRect found;
    ForEachCellOnScreen(pView, [&](int, const QString& s, const QRect& rc) {
        if (found.isNull() && (s == strText || (bPrefix && s.startsWith(strText))))
            found = rc.intersected(QRect(pView->viewport()->mapToGlobal(QPoint()), pView->viewport()->size()));
    });
    return found;
}

int RowsShown(QAbstractItemView* pView)
{
    return static_cast<int>(RowsOnScreen(pView).size());
}

// Turns the mouse wheel over the list until a cell with the text is on screen.
QRect ScrollToCell(QAbstractItemView* pView, const QString& strText, int nNotches = 400)
{
    const QPoint centre = pView->viewport()->mapToGlobal(pView->viewport()->rect().center());
    for (int i = 0; i < nNotches; ++i) {
        // A row half out of sight is no row to click: it must be there whole.
        const auto* pTable = qobject_cast<QTableView*>(pView);
        const int nRowHeight = pTable ? pTable->verticalHeader()->defaultSectionSize() - 2 : 4;
        const QRect rc = CellOnScreen(pView, strText);
        if (!rc.isNull() && rc.height() >= nRowHeight)
            return rc;
        RunX({QStringLiteral("mousemove"), QString::number(centre.x()), QString::number(centre.y()),
              QStringLiteral("click"), QStringLiteral("5")});
        Serve(30);
    }
    return QRect();
}

QPushButton* ButtonWithText(QWidget* pView, const QString& strText)
{
    for (QPushButton* p : pView->findChildren<QPushButton*>())
        if (p->text() == strText && p->isVisible())
            return p;
    return nullptr;
}

QTreeWidgetItem* Child(QTreeWidgetItem* pParent, const QString& strText)
{
    for (int i = 0; pParent && i < pParent->childCount(); ++i)
        if (pParent->child(i)->text(0).trimmed() == strText)
            return pParent->child(i);
    return nullptr;
}

// ---- the road ----

class BrowserRoadOnX : public PlayerFixture {
protected:
    void SetUp() override
    {
        PlayerFixture::SetUp();
        if (qgetenv(kChildVariable) != "1")
            GTEST_SKIP() << "runs on the X server of BrowserRoad.UnderItsOwnXServer";
        m_savedUserHome = qgetenv("HOME");
    }
    void TearDown() override
    {
        PlayerFixture::TearDown();
        if (!m_savedUserHome.isNull())
            qputenv("HOME", m_savedUserHome);
    }
    // The venue's folder in the home folder My Computer lists: MP3+G pairs, some tagged, some named
    // "Artist - Title" only; song n's picture is palette colour n.
    QString WriteVenueSongs(const QString& strSub, const QStringList& names, int nFirstColour, bool bTagOdd = true)
    {
        const QString demo = Folder("Demo");
        const QStringList made = DemoSongs(demo);
        QString mp3;
        for (const QString& p : made)
            if (p.endsWith(QStringLiteral(".mp3")))
                mp3 = p;
        QFile in(mp3);
        EXPECT_TRUE(in.open(QIODevice::ReadOnly)) << qPrintable(mp3);
        const QByteArray sound = in.readAll();
        const QString folder = Home() + "/Karaoke/" + strSub;
        QDir().mkpath(folder);
        for (qsizetype i = 0; i < names.size(); ++i) {
            const QString& name = names[i];
            const bool bTag = bTagOdd && i % 2 == 0;
            const QString title = name.section(QStringLiteral(" - "), 1);
            const QString artist = name.section(QStringLiteral(" - "), 0, 0);
            EXPECT_TRUE(WriteBytes(folder + "/" + name + ".mp3",
                                   RetaggedMp3(sound, bTag ? title.toUtf8() : QByteArray(), artist.toUtf8())));
            EXPECT_TRUE(WriteBytes(folder + "/" + name + ".cdg", SolidCdg(nFirstColour + static_cast<int>(i), 40)));
        }
        return folder;
    }
    static bool WriteBytes(const QString& strPath, const QByteArray& bytes)
    {
        QFile f(strPath);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    }
    QString Home() const { return Root() + "/home"; }
    void Start()
    {
        QDir().mkpath(Home());
        qputenv("HOME", Home().toUtf8());
        ASSERT_TRUE(StartPlayer());
        ASSERT_TRUE(RunUntil([&] { return Frame()->isVisible() && Frame()->windowHandle(); }, 10000));
        // Room for the panes, as a person makes it by resizing the window, beside the karaoke screen.
        ASSERT_TRUE(RunX({QStringLiteral("windowsize"), QString::number(Frame()->winId()), QStringLiteral("1120"),
                          QStringLiteral("1040")}));
        ASSERT_TRUE(RunX({QStringLiteral("windowmove"), QString::number(Frame()->winId()), QStringLiteral("0"),
                          QStringLiteral("0")}));
        ASSERT_TRUE(RunUntil([&] { return Frame()->width() >= 1100; }, 10000));
        Pump(800);
    }
    CDirTreeView* Sources() const
    {
        for (CDirTreeView* p : Frame()->findChildren<CDirTreeView*>())
            if (p->FindTopLevel(QStringLiteral("My Computer")))
                return p;
        return nullptr;
    }
    CDirTreeView* KaraokeTree() const
    {
        for (CDirTreeView* p : Frame()->findChildren<CDirTreeView*>())
            if (p->FindTopLevel(QStringLiteral("ZEMO Karaoke")))
                return p;
        return nullptr;
    }
    // A node out of sight is brought in with the mouse wheel, as a person does.
    static void BringIntoView(QTreeWidget* pTree, QTreeWidgetItem* pItem)
    {
        const QPoint centre = pTree->viewport()->mapToGlobal(pTree->viewport()->rect().center());
        for (int i = 0; i < 200 && !pTree->viewport()->rect().contains(pTree->visualItemRect(pItem).center()); ++i) {
            const bool bUp = pTree->visualItemRect(pItem).center().y() < 0;
            RunX({QStringLiteral("mousemove"), QString::number(centre.x()), QString::number(centre.y()),
                  QStringLiteral("click"), bUp ? QStringLiteral("4") : QStringLiteral("5")});
            Serve(30);
        }
    }
    void XClickNode(QTreeWidget* pTree, QTreeWidgetItem* pItem, int nClicks = 1)
    {
        ASSERT_NE(pTree, nullptr);
        ASSERT_NE(pItem, nullptr);
        BringIntoView(pTree, pItem);
        const QRect rc = pTree->visualItemRect(pItem);
        ASSERT_TRUE(pTree->viewport()->rect().contains(rc.center())) << qPrintable(pItem->text(0));
        XClick(pTree->viewport()->mapToGlobal(rc.center()), {}, nClicks);
    }
    QTableView* BrowserList() const
    {
        CDirectoryView* p = Frame()->GetDirectoryView();
        return p ? p->findChild<QTableView*>() : nullptr;
    }
    // Double-clicks the browser row of the name (scrolling the list with the wheel to it) and waits
    // until the folder it opens lists strShown.
    void OpenInBrowser(const QString& strName, const QString& strShown)
    {
        QTableView* pList = BrowserList();
        const QRect rc = ScrollToCell(pList, strName);
        ASSERT_FALSE(rc.isNull()) << "no row " << qPrintable(strName);
        XClick(rc.center(), {}, 2);
        // A double-click the desktop took for two clicks is made again, as a person would.
        // The row looked for may lie further down the folder: the wheel brings it.
        auto shown = [&] { return !ScrollToCell(pList, strShown, 3).isNull(); };
        if (!RunUntil(shown, 5000) && !CellOnScreen(pList, strName).isNull())
            XClick(CellOnScreen(pList, strName).center(), {}, 2);
        ASSERT_TRUE(RunUntil(shown, 30000)) << "after " << qPrintable(strName) << " no row " << qPrintable(strShown);
    }
    CPlaylistView* Host() const { return Frame()->GetPlaylistView(); }
    void XClickTab(int nTab)
    {
        CColorTabCtrl* pTabs = Host()->Tabs();
        ASSERT_NE(pTabs, nullptr);
        XClick(pTabs->mapToGlobal(pTabs->tabRect(nTab).center()));
        ASSERT_TRUE(RunUntil([&] { return Host()->CurrentTab() == nTab; }, 5000)) << nTab;
    }
    QPoint ListCentre(QAbstractItemView* pView) const
    {
        return pView->viewport()->mapToGlobal(pView->viewport()->rect().center());
    }
    // Counts what the null sound device plays from now on, and waits until a song sounds with its
    // picture (palette colour) filling the karaoke screen.
    bool PlaysWithPicture(int nColour)
    {
        const int nBefore = m_nLoudBlocks.load();
        const bool bPlays = RunUntil(
            [&] {
                return m_nLoudBlocks.load() > nBefore + 5 &&
                       ShareOfColour(BackBuffer(Frame()), kColours[static_cast<size_t>(nColour)], 40) > 0.4;
            },
            20000);
        if (!bPlays)
            ADD_FAILURE() << "sound blocks " << m_nLoudBlocks.load() - nBefore << ", share of the picture's colour "
                          << ShareOfColour(BackBuffer(Frame()), kColours[static_cast<size_t>(nColour)], 40);
        return bPlays;
    }
    QByteArray m_savedUserHome;
};

TEST_F(BrowserRoadOnX, TheBrowsersSongsGoToTheListsSavedWithTheirFolderAndPlayFromMyServer)
{
    const QString songs = WriteVenueSongs("Disc 1", {"Artist 1 - Title 1", "Artist 2 - Title 2", "Artist 3 - Title 3"},
                                          1);
    const QString lists = Folder("Lists");
    ASSERT_TRUE(WriteBytes(lists + "/readme.txt", "lists"));
    Start();
    CountLoudBlocks();

    // 1. "My Computer" lists the home folder; into it, then down to the songs.
    XClickNode(Sources(), Sources()->FindTopLevel("My Computer"));
    QTableView* pBrowser = BrowserList();
    ASSERT_NE(pBrowser, nullptr);
    ASSERT_TRUE(RunUntil([&] { return !CellOnScreen(pBrowser, Home()).isNull(); }, 10000));
    OpenInBrowser(Home(), "Karaoke");
    OpenInBrowser("Karaoke", "Disc 1");
    OpenInBrowser("Disc 1", "Artist 1 - Title 1.cdg");
    // One row a pair, typed by its sound, not "unknown".
    EXPECT_EQ(RowsShown(pBrowser), 4) << "'..' and the three pairs";
    const QStringList pair = RowOnScreenWith(pBrowser, "Artist 2 - Title 2.cdg");
    ASSERT_FALSE(pair.isEmpty());
    EXPECT_TRUE(std::any_of(pair.begin(), pair.end(), [](const QString& c) { return c.endsWith(" + CD+G"); }))
        << qPrintable(pair.join(u'|'));

    // 2. Play list tab 1, then the songs selected with a click and a Shift-click, and "Playlist".
    XClickNode(KaraokeTree(), Child(KaraokeTree()->FindTopLevel("ZEMO Karaoke"), "Playlist"));
    XClickTab(0);
    auto* pPlaylistButton = Frame()->GetDirectoryView()->Control(CDirectoryView::IDC_PLAYLIST);
    XClick(CellOnScreen(pBrowser, "Artist 1 - Title 1.cdg").center());
    EXPECT_TRUE(pPlaylistButton->isEnabled()) << "a click selects a song";
    XClick(CellOnScreen(pBrowser, "Artist 3 - Title 3.cdg").center(), Qt::ShiftModifier);
    ASSERT_TRUE(pPlaylistButton->isEnabled());
    XClickWidget(pPlaylistButton);
    CRevListView* pTab1 = Host()->GetList(0);
    ASSERT_TRUE(RunUntil([&] { return RowsShown(pTab1) == 3; }, 10000)) << RowsShown(pTab1);
    EXPECT_FALSE(RowOnScreenWith(pTab1, "Title 1").isEmpty()) << "the tag's title";

    // Ctrl+A selects the songs too.
    XClick(CellOnScreen(pBrowser, "Artist 2 - Title 2.cdg").center());
    XKeys({"ctrl+a"});
    EXPECT_EQ(pBrowser->selectionModel()->selectedRows().size(), 3);
    EXPECT_TRUE(pPlaylistButton->isEnabled()) << "Ctrl+A";

    // 3. A song dragged onto tab 2's list, another onto the Queue.
    XClickTab(1);
    XClick(CellOnScreen(pBrowser, "Artist 2 - Title 2.cdg").center());
    XDrag(CellOnScreen(pBrowser, "Artist 2 - Title 2.cdg").center(), ListCentre(Host()->GetList(1)));
    EXPECT_TRUE(RunUntil([&] { return RowsShown(Host()->GetList(1)) == 1; }, 10000));
    XClickTab(CPlaylistView::kQueueTab);
    XClick(CellOnScreen(pBrowser, "Artist 3 - Title 3.cdg").center());
    XDrag(CellOnScreen(pBrowser, "Artist 3 - Title 3.cdg").center(), ListCentre(Host()->GetList(10)));
    EXPECT_TRUE(RunUntil([&] { return RowsShown(Host()->GetList(10)) == 1; }, 10000));

    // 4. Tab 1 saved as a list: it holds the songs' folder.
    XClickTab(0);
    const QString saved = lists + "/Venue.txt";
    ASSERT_NE(Host()->Button(CPlaylistView::IDC_SAVE_AS), nullptr);
    DriveModal([&] { XClickWidget(Host()->Button(CPlaylistView::IDC_SAVE_AS)); },
               [&](QWidget* pDialog) { TypeIntoFileDialog(pDialog, lists, "readme.txt", "Venue.txt"); });
    ASSERT_TRUE(RunUntil([&] { return QFileInfo::exists(saved); }, 10000));
    QStringList lines;
    ASSERT_TRUE(ReadListFile(saved, lines));
    ASSERT_EQ(lines.size(), 3);
    for (const QString& line : lines) {
        EXPECT_EQ(line.section(u'|', 4, 4), songs + "/") << qPrintable(line);
        EXPECT_TRUE(line.section(u'|', 3, 3).contains(".cdg;")) << qPrintable(line);
    }

    // 5. The list loaded into My Server.
    XClickNode(Sources(), Sources()->FindTopLevel("My Server"));
    CServerView* pServer = Frame()->GetServerView();
    ASSERT_TRUE(RunUntil([&] { return pServer->isVisible(); }, 10000)) << "My Server is shown";
    ASSERT_NE(ButtonWithText(pServer, "Load"), nullptr);
    DriveModal([&] { XClickWidget(ButtonWithText(pServer, "Load")); },
               [&](QWidget* pDialog) { TypeIntoFileDialog(pDialog, lists, "Venue.txt", "Venue.txt"); });
    CRevListView* pLibrary = pServer->GetList();
    ASSERT_TRUE(RunUntil([&] { return RowsShown(pLibrary) == 3; }, 10000));
    Pump(1000);

    // 6. A double-click on an Index cell of the play list plays that song.
    XClickNode(KaraokeTree(), Child(KaraokeTree()->FindTopLevel("ZEMO Karaoke"), "Playlist"));
    XClickTab(0);
    const QRect index3 = CellOnScreen(pTab1, "000003");
    ASSERT_FALSE(index3.isNull());
    XClick(index3.center(), {}, 2);
    EXPECT_TRUE(PlaysWithPicture(3)) << "song 3 by a double-click";
    XKeys({"F7"});
    ASSERT_TRUE(RunUntil([&] { return Frame()->GetPlayState() == 0; }, 10000));

    // 7. A number typed with Enter plays that library song.
    XClickNode(Sources(), Sources()->FindTopLevel("My Server"));
    // Typed on the karaoke screen, where the singers' numbers are shown.
    XClickWidget(Frame()->GetDrawScreen());
    XKeys({"2", "Return"});
    EXPECT_TRUE(PlaysWithPicture(2)) << "song 2 by its number";
}

TEST_F(BrowserRoadOnX, AFolderOfPairsDroppedOnMyServerIsSearchableAndStaysAfterARestart)
{
    WriteVenueSongs("Venue/Disc A", {"Singer 1 - Song 1", "Singer 2 - Song 2", "Singer 3 - Song 3"}, 4);
    WriteVenueSongs("Venue/Disc B", {"Singer 4 - Song 4", "Singer 5 - Song 5"}, 1);
    Start();

    // Through "/": the root folder opens by a double-click, then the way down to the songs' folder.
    XClickNode(Sources(), Sources()->FindTopLevel("My Computer"));
    QTableView* pBrowser = BrowserList();
    ASSERT_TRUE(RunUntil([&] { return !CellOnScreen(pBrowser, "/").isNull(); }, 10000));
    XClick(CellOnScreen(pBrowser, "/").center(), {}, 2);
    ASSERT_TRUE(RunUntil([&] { return !CellOnScreen(pBrowser, "..").isNull() || RowsShown(pBrowser) > 5; }, 10000));
    const QStringList parts = QDir::cleanPath(Home() + "/Karaoke").split(u'/', Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < parts.size(); ++i)
        OpenInBrowser(parts[i], i + 1 < parts.size() ? parts[i + 1] : QStringLiteral("Venue"));

    // The folder dragged onto "My Server".
    CDirTreeView* pSources = Sources();
    QTreeWidgetItem* pServerNode = pSources->FindTopLevel("My Server");
    BringIntoView(pSources, pServerNode);
    XClick(CellOnScreen(pBrowser, "Venue").center());
    XDrag(CellOnScreen(pBrowser, "Venue").center(),
          pSources->viewport()->mapToGlobal(pSources->visualItemRect(pServerNode).center()));
    CServerView* pServer = Frame()->GetServerView();
    CRevListView* pLibrary = pServer->GetList();
    ASSERT_TRUE(RunUntil([&] { return pLibrary->isVisible() && RowsShown(pLibrary) == 5; }, 20000))
        << RowsShown(pLibrary);
    EXPECT_FALSE(RowOnScreenWith(pLibrary, "Song 2").isEmpty()) << "a title from the file name";
    EXPECT_FALSE(RowOnScreenWith(pLibrary, "Singer 2").isEmpty()) << "an artist from the file name";

    // Searchable: typed into the library's search box.
    QWidget* pSearch = nullptr;
    for (QComboBox* p : pServer->findChildren<QComboBox*>())
        if (p->isEditable() && p->isVisible())
            pSearch = p;
    ASSERT_NE(pSearch, nullptr);
    XClickWidget(pSearch);
    ASSERT_TRUE(
        RunX({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("60"), QStringLiteral("Song 4")}));
    ASSERT_TRUE(RunUntil([&] { return RowsShown(pLibrary) == 1; }, 10000)) << RowsShown(pLibrary);
    EXPECT_FALSE(RowOnScreenWith(pLibrary, "Singer 4").isEmpty());

    // Kept: the next start lists them again.
    StopPlayer();
    const QString master = Root() + "/Playlist/Master Playlist.txt";
    EXPECT_EQ(CIniFile(IniPath()).ReadString("ListLoadFile", "CServerView"), master);
    QStringList lines;
    ASSERT_TRUE(ReadListFile(master, lines));
    EXPECT_EQ(lines.size(), 5);
    Start();
    XClickNode(Sources(), Sources()->FindTopLevel("My Server"));
    pLibrary = Frame()->GetServerView()->GetList();
    EXPECT_TRUE(RunUntil([&] { return RowsShown(pLibrary) == 5; }, 20000)) << RowsShown(pLibrary);
    EXPECT_FALSE(RowOnScreenWith(pLibrary, "Song 5").isEmpty());
}

// The X cases above on an X server of this test's own, in a child run of this program.
TEST(BrowserRoad, UnderItsOwnXServer)
{
    if (qgetenv(kChildVariable) == "1")
        GTEST_SKIP() << "this is the child run";
    for (const char* tool : {"Xvfb", "xdotool"})
        ASSERT_FALSE(QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            << tool << " is missing: scripts/install-deps.sh installs it";
    QProcess xvfb;
    xvfb.setProcessChannelMode(QProcess::SeparateChannels);
    // The server writes the display it took to its standard output.
    xvfb.start(QStringLiteral("Xvfb"),
               {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                QStringLiteral("1920x1080x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    ASSERT_TRUE(xvfb.waitForStarted(10000));
    QByteArray display;
    QElapsedTimer t;
    t.start();
    while (!display.contains('\n') && t.elapsed() < 20000) {
        xvfb.waitForReadyRead(200);
        display += xvfb.readAllStandardOutput();
    }
    ASSERT_FALSE(display.trimmed().isEmpty()) << "Xvfb gave no display";
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), u':' + QString::fromLatin1(display.trimmed()));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QString::fromLatin1(kChildVariable), QStringLiteral("1"));
    // The X keyboard library reads past the end of a string the X server gives it, which a
    // sanitized build's strict string check would stop at, and the X and D-Bus libraries keep caches
    // to the end of the process; the offscreen runs check our own code's leaks.
    if (env.contains(QStringLiteral("ASAN_OPTIONS")))
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                   env.value(QStringLiteral("ASAN_OPTIONS")) + ":strict_string_checks=0:detect_leaks=0");
    // The child runs both X cases whatever share of the tests this run was given.
    for (const char* name : {"GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX", "GTEST_SHARD_STATUS_FILE"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("TMPDIR"), tmp.path());
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=BrowserRoadOnX.*")});
    ASSERT_TRUE(child.waitForStarted(10000));
    const bool bDone = child.waitForFinished(kttest::WaitLimitMs(280000));
    const QString out = QString::fromLocal8Bit(child.readAll());
    if (!bDone)
        child.kill();
    xvfb.terminate();
    xvfb.waitForFinished(5000);
    ASSERT_TRUE(bDone) << "the road did not end in time";
    // The child's own failures, with their lines, for whoever reads this test's output.
    QString failures;
    const QStringList lines = out.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines[i].contains(QStringLiteral(": Failure")))
            failures += lines.mid(i, 6).join(u'\n') + u'\n';
    EXPECT_EQ(child.exitCode(), 0) << qPrintable(failures.right(12000));
    EXPECT_TRUE(out.contains(QStringLiteral("[  PASSED  ] 2 tests"))) << qPrintable(out.right(4000));
}

}  // namespace
