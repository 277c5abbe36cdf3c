// A singer's request on the assembled player: from the song library (typed numbers, the reservation
// server) into the Queue, played with its singer, key and tempo, into the history; the Queue kept
// across a stop mid-song; the play modes choosing the next song.
#include "assembled/AssembledPlayer.h"

#include <fcntl.h>
#include <unistd.h>

#include <QAccessible>
#include <QAccessibleTableInterface>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>
#include <QtEndian>

#include "browser/tree/DirTreeView.h"
#include "library/history/HistoryFile.h"
#include "library/history/SqlListView.h"
#include "library/hosts/ServerView.h"
#include "lists/PlaylistView.h"
#include "lists/QueueIteminfo.h"
#include "lists/RevListView.h"
#include "lists/SongList.h"
#include "shell/controls/AdvCheckBox.h"
#include "shell/controls/ColorComboBox.h"

#include <set>
#include "mainframe/playback/MediaSource.h"
#include "mainframe/server/ServerPacket.h"
#include "peers/ReservationServerPeer.h"
#include "shell/IniFile.h"
#include "shell/Log.h"
#include "shell/Paths.h"
#include "shell/SongListTextFile.h"

using namespace assembled;

namespace {

// Runs ffmpeg's built-in sine source and waits up to 60 seconds for it. A missing ffmpeg, a
// timeout, a non-zero exit code or an absent output file all give false. ffmpeg picks the format
// from the extension of strPath, so the same helper makes the .wav songs and the .mp3 of the last
// test.
bool MakeTone(const QString& strPath, double fSeconds, int nFrequency)
{
    QProcess p;
    p.start(QStringLiteral("ffmpeg"), {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                       QString("sine=frequency=%1:duration=%2").arg(nFrequency).arg(fSeconds), "-ac",
                                       "2", "-ar", "44100", strPath});
    return p.waitForFinished(60000) && p.exitCode() == 0 && QFile::exists(strPath);
}

// Builds one library line, fields parted by '|'. The number is padded to six digits: 101 with
// "Title101" begins "000101|Title101|Artist|". File name and folder are separate fields, and the
// tests compare album, artist and title with the fixed words used here.
QString Record(int nNumber, const QString& strTitle, const QString& strFile, const QString& strFolder)
{
    // The UTF-8 buffers behind qUtf8Printable live until the end of this full expression, which is
    // long enough for asprintf to copy them.
    return QString::asprintf("%06d|%s|Artist|%s|%s|Album|[0,0,0,0,0,-9,0,0,0]()|0--0|lang=eng", nNumber,
                             qUtf8Printable(strTitle), qUtf8Printable(strFile), qUtf8Printable(strFolder));
}

// Reads the history from the disk anew on every call. A file that does not exist yet gives an
// empty list rather than a failure, so tests can poll this until the first song has been written.
QStringList HistoryLines(const QString& strRoot)
{
    QFile f(strRoot + "/History/History.txt");
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return historyfile::ReadHistoryLines(f.readAll());
}

// Four bytes, most significant first. A negative value cast to uint32_t keeps its two's complement
// form: -2 becomes FF FF FF FE.
QByteArray Be32(uint32_t n)
{
    QByteArray b(4, '\0');
    qToBigEndian(n, reinterpret_cast<uchar*>(b.data()));
    return b;
}

// A 0x140 reservation as the server sends it: number, key, tempo, singer in UTF-16BE.
QByteArray ReservePacket(uint32_t nNumber, int nKey, int nTempo, const QString& strSinger)
{
    // Three numbers of four bytes and a name field of 40 bytes make a payload of 52 bytes.
    QByteArray payload = Be32(nNumber) + Be32(static_cast<uint32_t>(nKey)) + Be32(static_cast<uint32_t>(nTempo));
    // The name field has a fixed size of 20 UTF-16 units. Shorter names are padded with zeros and
    // longer ones are cut by the loop below.
    QByteArray singer(40, '\0');
    for (int i = 0; i < std::min<int>(20, strSinger.size()); ++i) {
        // High byte first: 'A' (0x0041) is written as 00 41.
        singer[2 * i] = static_cast<char>(strSinger[i].unicode() >> 8);
        singer[2 * i + 1] = static_cast<char>(strSinger[i].unicode() & 0xFF);
    }
    payload += singer;
    // The header is given the payload's real size, so it has to be built after the payload is
    // complete.
    return peers::ReservationServerPeer::Header("ZEMO", 0x140, static_cast<uint32_t>(payload.size()), 0) + payload;
}

// The cells a screen reader reads on the visible rows of a table, each row keyed by its column header
// (columns scrolled off to the side are read too, as a reader does).
QList<QMap<QString, QString>> VisibleCellsByHeader(QAbstractItemView* pView)
{
    // One map per visible row, from column header to cell text. Two columns with the same header
    // would share one entry, and the later column would win.
    QList<QMap<QString, QString>> rows;
    // Qt caches the accessible interface of a widget. Dropping the cached one makes the next query
    // build a fresh table interface, so rows and columns that changed since the last poll are not
    // read from old state.
    if (QAccessibleInterface* pOld = QAccessible::queryAccessibleInterface(pView))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(pOld));
    QAccessibleInterface* pIface = QAccessible::queryAccessibleInterface(pView);
    QAccessibleTableInterface* pTable = pIface ? pIface->tableInterface() : nullptr;
    // A hidden view counts as showing nothing. The empty result lets a caller poll until the view
    // has come up and been filled.
    if (!pTable || !pView->isVisible())
        return rows;
    // Accessible cell rectangles are in screen coordinates, so the viewport is mapped to the
    // screen before they are compared.
    const QRect area(pView->viewport()->mapToGlobal(QPoint(0, 0)), pView->viewport()->size());
    for (int r = 0; r < pTable->rowCount(); ++r) {
        QMap<QString, QString> cells;
        // The test against the viewport is vertical: a cell counts when its rectangle is not empty
        // and overlaps the area between top and bottom. Left and right are not compared.
        for (int c = 0; c < pTable->columnCount(); ++c)
            if (QAccessibleInterface* pCell = pTable->cellAt(r, c); pCell && !pCell->rect().isEmpty() &&
                                                                    pCell->rect().bottom() >= area.top() &&
                                                                    pCell->rect().top() <= area.bottom())
                cells[pTable->columnDescription(c)] = pCell->text(QAccessible::Name);
        // A row outside the viewport leaves its map empty and is dropped, so an index into the
        // result is not the row number of the table when the view is scrolled.
        if (!cells.isEmpty())
            rows << cells;
    }
    return rows;
}

// Adds a generated song library to the player fixture. MakeLibrary has to come before StartPlayer,
// because the tests expect the library to be loaded as soon as the start has returned.
class RequestRoadTest : public PlayerFixture {
protected:
    // Songs 101..10n of the given lengths in the library file the settings name.
    void MakeLibrary(const std::vector<double>& seconds, const QStringList& extraLines = {})
    {
        // The songs lie under the fixture's root, and every record names this folder, so the
        // player finds the files through the library line alone.
        const QString strFolder = Root() + "/Songs";
        QDir().mkpath(strFolder);
        QStringList lines;
        for (size_t i = 0; i < seconds.size(); ++i) {
            const QString strName = QString("song%1.wav").arg(101 + i);
            // The pitch rises with the index: the first song is song101.wav at 300 Hz, the second
            // song102.wav at 400 Hz. The ASSERT macros return from the function they stand in,
            // which is why this helper returns void.
            ASSERT_TRUE(MakeTone(strFolder + "/" + strName, seconds[i], 300 + 100 * static_cast<int>(i)));
            lines << Record(101 + static_cast<int>(i), QString("Title%1").arg(101 + i), strName, strFolder);
        }
        // Extra lines go in unchanged after the songs, which lets a test plant a record that
        // cannot be parsed.
        lines << extraLines;
        m_strLibrary = Root() + "/Library.txt";
        ASSERT_TRUE(SaveListFileLines(m_strLibrary, TRUE, 0, lines));
        SetIni("ListLoadFile", "CServerView", m_strLibrary);
    }
    // The title of the current media source, or an empty string when there is no source or its
    // title is empty. It does not look at the play state, so tests wait for state 1 first when
    // they need a song that is really playing.
    QString PlayingTitle() const
    {
        // The source is looked up and read under the same lock, so it cannot be exchanged by
        // another holder of the lock between the two steps.
        std::lock_guard lock(Frame()->MediaSourceLock());
        const CMediaSource* p = Frame()->GetHead();
        return p ? p->m_Item.szTitle[0] ? itemlist::Text(p->m_Item.szTitle) : QString() : QString();
    }
    QString m_strLibrary;
};

}  // namespace

TEST_F(RequestRoadTest, TypedNumberIsShownQueuedPlayedAndWrittenToTheHistory)
{
    // 11.5 seconds carry the first song past the ten seconds after which it enters the history.
    // The second is there to be counted in the library and the index, so two seconds are enough.
    MakeLibrary({11.5, 2});
    ASSERT_TRUE(StartPlayer());
    CMainFrame* pFrame = Frame();
    ASSERT_EQ(pFrame->LibraryItemCount(), 2);
    // The song index and the songbook were built from the library (beside the window); the index
    // names both songs.
    const QString strIndex = GetSystemDriveAppPath("index/qtrakplaylist.txt");
    // The files appear some time after the start, so this one is polled. The index is then checked
    // without a wait of its own, which relies on it being there once the songbook is.
    ASSERT_TRUE(RunUntil([&] { return QFile::exists(GetSystemDriveAppPath("index/songbook.dat")); }));
    ASSERT_TRUE(QFile::exists(strIndex));
    QStringList indexLines;
    ASSERT_TRUE(ReadListFile(strIndex, indexLines, nullptr));
    EXPECT_EQ(indexLines.size(), 2);

    Type("101");
    // The prompt resolves the number to a title while typing, before Return is pressed.
    EXPECT_EQ(pFrame->GetPromptNumber(), 101);
    EXPECT_EQ(pFrame->GetPromptText(), QString("Title101"));
    // The karaoke screen's number prompt shows it at the next render.
    ASSERT_NE(pFrame->GetDrawScreen(), nullptr);
    pFrame->SetRenderEvent();
    // The screen state changes with a render and not with the key press, hence the wait after
    // asking for one.
    EXPECT_TRUE(RunUntil([&] { return pFrame->ScreenState().m_nSelectedNumber == 101; }, 10000));
    Press(Qt::Key_Return);
    ASSERT_TRUE(RunUntil([&] { return pFrame->GetPlayState() == 1; }, 20000));
    // Starting the song uses up the typed number; a number left standing here would mix with the
    // next digits.
    EXPECT_EQ(pFrame->GetPromptNumber(), 0);
    EXPECT_EQ(PlayingTitle(), QString("Title101"));
    // Ten seconds make it a played song.
    ASSERT_TRUE(RunUntil([&] { return !HistoryLines(Root()).isEmpty(); }, 40000));
    const QStringList lines = HistoryLines(Root());
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].contains("|Title101|Artist|")) << qUtf8Printable(lines[0]);
    EXPECT_TRUE(lines[0].contains("song101.wav")) << qUtf8Printable(lines[0]);
    // The history's own field order: album, file name and folder after the artist.
    EXPECT_TRUE(lines[0].contains("|Title101|Artist|Album|song101.wav|")) << qUtf8Printable(lines[0]);
}

TEST_F(RequestRoadTest, APlayedSongShowsInTheHistoryViewUnderItsOwnColumns)
{
    MakeLibrary({11.5});
    ASSERT_TRUE(StartPlayer());
    CMainFrame* pFrame = Frame();
    Type("101");
    Press(Qt::Key_Return);
    ASSERT_TRUE(RunUntil([&] { return !HistoryLines(Root()).isEmpty(); }, 40000));

    // The History node of the karaoke tree brings the view up.
    QTreeWidget* pTree = nullptr;
    // The node is found by its text, in whichever directory tree has the top-level item, since a
    // frame can hold several such trees.
    QTreeWidgetItem* pNode = nullptr;
    for (CDirTreeView* p : pFrame->findChildren<CDirTreeView*>())
        if (QTreeWidgetItem* pRoot = p->FindTopLevel("ZEMO Karaoke"))
            for (int i = 0; i < pRoot->childCount(); ++i)
                if (pRoot->child(i)->text(0).trimmed() == "History") {
                    pTree = p;
                    pNode = pRoot->child(i);
                }
    ASSERT_NE(pNode, nullptr);
    // The click below needs a rectangle inside the viewport, so the node is scrolled into view
    // before its position is asked for.
    pTree->scrollToItem(pNode);
    QTest::mouseClick(pTree->viewport(), Qt::LeftButton, {}, pTree->visualItemRect(pNode).center());
    CSqlListView* pList = pFrame->findChild<CSqlListView*>();
    ASSERT_NE(pList, nullptr);
    QList<QMap<QString, QString>> rows;
    // The view is filled after the click has been handled. Each poll stores what it read in rows,
    // so the checks below use the very reading that ended the wait.
    ASSERT_TRUE(RunUntil(
        [&] {
            rows = VisibleCellsByHeader(pList);
            return !rows.isEmpty();
        },
        20000));
    ASSERT_EQ(rows.size(), 1);
    // Looking cells up by header ties each value to its column: file name and album swapped would
    // fail even though both texts are on the screen. A missing header gives an empty string and
    // fails too.
    const QMap<QString, QString>& row = rows[0];
    EXPECT_EQ(row.value("Title"), QString("Title101"));
    EXPECT_EQ(row.value("Artist"), QString("Artist"));
    EXPECT_EQ(row.value("Album"), QString("Album"));
    EXPECT_EQ(row.value("Filename"), QString("song101.wav"));
}

TEST_F(RequestRoadTest, AReserveKeyQueuesTheTypedSongForTheSingerInTheCustomerField)
{
    MakeLibrary({2, 2});
    ASSERT_TRUE(StartPlayer());
    CMainFrame* pFrame = Frame();
    CPlaylistView* pHost = pFrame->GetPlaylistView();
    ASSERT_NE(pHost, nullptr);
    // Customer names on, "Anna" typed into the field.
    pHost->CustomerCheck()->SetState(1);
    // The handler is called by hand because the state was set from code and no click took place.
    pHost->OnCheckCustom();
    pHost->CustomerField()->setEditText("Anna");
    Type("102");
    Press(Qt::Key_PageUp);  // Reserve
    // Reserve puts the song in the Queue during the key press, so the count is checked without a
    // wait, and nothing has to be playing.
    ASSERT_EQ(Queue().GetItemCount(), 1);
    EXPECT_EQ(itemlist::Text(Queue().ItemAt(0)->szCustomer), QString("Anna"));
    EXPECT_EQ(itemlist::Text(Queue().ItemAt(0)->szTitle), QString("Title102"));
    // Without a name the reservation is the remote's.
    pHost->CustomerField()->setEditText(QString());
    Type("101");
    Press(Qt::Key_PageUp);
    ASSERT_EQ(Queue().GetItemCount(), 2);
    EXPECT_EQ(itemlist::Text(Queue().ItemAt(1)->szCustomer), QString("Remote"));
    // The Queue file follows every change once the restore has run.
    ASSERT_TRUE(RunUntil(
        [&] {
            // The file is opened anew at each poll, so a version the player has just rewritten is
            // the one that gets read.
            QFile f(Root() + "/History/Queue.txt");
            if (!f.open(QIODevice::ReadOnly))
                return false;
            const QByteArray b = f.readAll();
            return FileText(b).contains("(0,0,Remote)");
        },
        20000));
}

TEST_F(RequestRoadTest, RepeatAllRandomAndRotationSetOnThePanelDecideTheNextSong)
{
    MakeLibrary({1, 1, 1});
    ASSERT_TRUE(StartPlayer());
    CMainFrame* pFrame = Frame();
    for (const char* sz : {"101", "102", "103"}) {
        Type(sz);
        Press(Qt::Key_PageUp);
    }
    ASSERT_EQ(Queue().GetItemCount(), 3);
    // Nothing set: after the last row there is no next song.
    EXPECT_EQ(Queue().ChooseNextIndex(2, 3), 3);
    // Repeat (Shift+F8) twice: off, one, all.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_F8, Qt::ShiftModifier);
    // sendEvent delivers at once, so the mode can be read right after it, and the same event
    // object can be sent again. The mode steps 0, 1, 2 and back to 0.
    QCoreApplication::sendEvent(pFrame, &repeat);
    QCoreApplication::sendEvent(pFrame, &repeat);
    ASSERT_EQ(pFrame->Panel().GetRepeatMode(), 2);
    // With repeat all, the row after the last is the first: 2 of 3 gives 0.
    EXPECT_EQ(Queue().ChooseNextIndex(2, 3), 0);
    // The third press turns repeat off again, so that it does not influence the random choice
    // tested next.
    QCoreApplication::sendEvent(pFrame, &repeat);
    ASSERT_EQ(pFrame->Panel().GetRepeatMode(), 0);
    // Random (Shift+F9): after row 1 sometimes row 0, never row 1 itself.
    QKeyEvent random(QEvent::KeyPress, Qt::Key_F9, Qt::ShiftModifier);
    QCoreApplication::sendEvent(pFrame, &random);
    ASSERT_EQ(pFrame->Panel().GetRandom(), 1);
    std::set<int> seen;
    // The choice is random, so it is sampled. Were the two other rows equally likely, 60 draws
    // would miss one of them with a chance of about 2 in 2^60.
    for (int i = 0; i < 60; ++i)
        seen.insert(Queue().ChooseNextIndex(1, 3));
    // Comparing the whole set proves both halves: rows 0 and 2 do come up, and the current row 1
    // does not.
    EXPECT_EQ(seen, (std::set<int>{0, 2}));
    QCoreApplication::sendEvent(pFrame, &random);
    // With random off again, row 1 is followed by row 2. This is the baseline for the rotation
    // check below, where the same arguments give 0.
    EXPECT_EQ(Queue().ChooseNextIndex(1, 3), 2);
    // Rotation with no next singer picked starts again at the top.
    pFrame->ListServices().SetRotation(true);
    EXPECT_EQ(App()->m_bRotation, 1);
    EXPECT_EQ(Queue().ChooseNextIndex(1, 3), 0);
}

TEST_F(RequestRoadTest, AServerReservationIsQueuedWithItsSingerKeyAndTempoAndPlaysAtThatKey)
{
    // The reserved song is number 102, so the second length is the one that must exceed ten
    // seconds.
    MakeLibrary({4, 11.5});
    peers::ReservationServerPeer peer;
    // The peer has to listen before the player starts to connect, because its port is handed to
    // the link below.
    ASSERT_TRUE(peer.Listen());
    ASSERT_TRUE(StartPlayer());
    CMainFrame* pFrame = Frame();
    pFrame->ServerLink().SetServerPort(peer.Port());
    pFrame->ConnectServerSocket();
    ASSERT_TRUE(RunUntil([&] { return peer.HasPlayer() && pFrame->IsServerConnected(); }, 10000));
    // Waiting for this packet lets the opening exchange finish before the list of received packets
    // is cleared.
    ASSERT_TRUE(RunUntil([&] { return !peer.ReceivedOf(0x400).empty(); }, 10000));

    // An unknown number reserves nothing; the server gets the unchanged queue back.
    peer.ClearReceived();
    peer.Send(ReservePacket(999, 0, 0, "Nobody"));
    ASSERT_TRUE(RunUntil([&] { return !peer.ReceivedOf(0x142).empty(); }, 10000));
    // The low 16 bits of the argument hold the number of queue records in the answer: 0 after the
    // unknown number, 1 after the accepted one.
    EXPECT_EQ(peer.ReceivedOf(0x142).back().nArgument & 0xFFFF, 0u);

    peer.ClearReceived();
    peer.Send(ReservePacket(102, 3, -2, "Anna"));
    ASSERT_TRUE(RunUntil([&] { return !peer.ReceivedOf(0x142).empty(); }, 10000));
    const peers::PeerPacket answer = peer.ReceivedOf(0x142).back();
    ASSERT_EQ(answer.nArgument & 0xFFFF, 1u);
    // Guards the reads from the payload below, which would otherwise run past the end of a short
    // answer.
    ASSERT_GE(answer.payload.size(), 52);
    EXPECT_EQ(qFromBigEndian<uint32_t>(answer.payload.constData()), 102u);
    // Key and tempo come back as one signed byte each, at offsets 4 and 5, while the request
    // carried four bytes for each. The cast is needed for negative values: the byte FE reads as
    // -2.
    EXPECT_EQ(static_cast<int8_t>(answer.payload[4]), 3);
    EXPECT_EQ(static_cast<int8_t>(answer.payload[5]), -2);

    // Play: the reserved song opens at its key.
    Press(Qt::Key_Return);
    ASSERT_TRUE(RunUntil([&] { return pFrame->GetPlayState() == 1; }, 20000));
    EXPECT_EQ(PlayingTitle(), QString("Title102"));
    EXPECT_EQ(pFrame->GetPitchSteps(), 3);
    EXPECT_EQ(pFrame->GetTempoSteps(), -2);
    {
        // The block ends the lock before the long wait below. Holding it there could stall the
        // playback that the wait depends on.
        std::lock_guard lock(pFrame->MediaSourceLock());
        ASSERT_NE(pFrame->GetHead(), nullptr);
        // A singer from the server is stored with the prefix "Book:", so "Anna" becomes
        // "Book:Anna". Names typed into the customer field stay as they are.
        EXPECT_EQ(itemlist::Text(pFrame->GetHead()->m_Item.szCustomer), QString("Book:Anna"));
    }
    // Played ten seconds: in the history with its singer, and as a request in the favourites.
    ASSERT_TRUE(RunUntil([&] { return !HistoryLines(Root()).isEmpty(); }, 30000));
    // In a history line the singer stands directly before the title.
    EXPECT_TRUE(HistoryLines(Root())[0].contains("|Book:Anna|Title102|"));
    QFile favourites(GetSystemDriveAppPath("index/favorite.txt"));
    ASSERT_TRUE(favourites.open(QIODevice::ReadOnly));
    const QByteArray bytes = favourites.readAll();
    const QString text = FileText(bytes);
    EXPECT_TRUE(text.startsWith("eng|1|Title102|Artist|")) << qUtf8Printable(text);
    EXPECT_TRUE(QFile::exists(GetSystemDriveAppPath("index/favorite/[History] Library.txt")));
}

TEST_F(RequestRoadTest, InWebBackEndModeTheReservationLinkIsNotOpened)
{
    MakeLibrary({2});
    peers::ReservationServerPeer peer;
    ASSERT_TRUE(peer.Listen());
    ASSERT_TRUE(StartPlayer());
    // The mode is changed after the start and before the connection is asked for, so it is the
    // call below that has to refuse.
    App()->m_nServerMode = 2;
    Frame()->ServerLink().SetServerPort(peer.Port());
    EXPECT_EQ(Frame()->ConnectServerSocket(), 0);
    // The peer is listening, so an attempt to connect would succeed. Half a second of running
    // events gives such an attempt time to show before its absence is checked.
    Pump(500);
    EXPECT_FALSE(peer.HasPlayer());
}

TEST_F(RequestRoadTest, AQueueStoppedMidSongComesBackAtTheNextStartAndPlays)
{
    // The first song lasts 20 seconds so that it is still playing when the player is stopped.
    MakeLibrary({20, 3, 3});
    {
        // The inner block keeps this frame pointer from being used after the stop. The second
        // start makes a new frame, which is fetched again below.
        ASSERT_TRUE(StartPlayer());
        CMainFrame* pFrame = Frame();
        // The restore of start-up stage 5 has run (nothing saved yet), so changes are saved.
        ASSERT_TRUE(RunUntil([&] { return pFrame->GetQueueRestore() == 2; }, 15000));
        for (const char* sz : {"101", "102", "103"}) {
            Type(sz);
            Press(Qt::Key_PageUp);
        }
        Press(Qt::Key_Return);
        ASSERT_TRUE(RunUntil([&] { return pFrame->GetPlayState() == 1; }, 20000));
        EXPECT_EQ(PlayingTitle(), QString("Title101"));
        ASSERT_EQ(StopPlayer(), 0);
    }
    QFile saved(Root() + "/History/Queue.txt");
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    const QString text = FileText(bytes);
    // Song numbers are saved with six digits, as in the library records.
    EXPECT_TRUE(text.contains("000102|Title102")) << qUtf8Printable(text);
    EXPECT_TRUE(text.contains("000103|Title103")) << qUtf8Printable(text);

    ASSERT_TRUE(StartPlayer());
    CMainFrame* pFrame = Frame();
    // Queue restore state 2 means the restore has run. Pressing Play before that could meet a
    // Queue that is still empty.
    ASSERT_TRUE(RunUntil([&] { return pFrame->GetQueueRestore() == 2; }, 15000));
    ASSERT_NE(pFrame->GetPlaylistView(), nullptr);
    Press(Qt::Key_Return);
    ASSERT_TRUE(RunUntil([&] { return pFrame->GetPlayState() == 1; }, 20000));
    const QString first = PlayingTitle();
    // Both outcomes are accepted: the interrupted song may come back first, or the Queue may go on
    // with the one after it.
    EXPECT_TRUE(first == "Title101" || first == "Title102") << qUtf8Printable(first);
}

TEST_F(RequestRoadTest, ABrokenLibraryFileLoadsTheRestAndLogsEachBadRecord)
{
    // The extra line has no '|' at all, so no song fields can be taken from it.
    MakeLibrary({1, 1}, {"this is not a song"});
    // The log's lines go to stderr as well: taken into a file while the player starts.
    const QString strCapture = Root() + "/stderr.txt";
    // stderr is flushed before each switch, so that buffered text lands in the destination it was
    // written for.
    fflush(stderr);
    // A duplicate of the descriptor is kept because dup2 below replaces the original, and the
    // duplicate is the way back to it.
    const int nSaved = dup(STDERR_FILENO);
    const int fd = ::open(QFile::encodeName(strCapture).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    dup2(fd, STDERR_FILENO);
    // The result is stored and asserted later. An assertion failing here would return with stderr
    // still pointing into the capture file.
    const bool bUp = StartPlayer();
    fflush(stderr);
    dup2(nSaved, STDERR_FILENO);
    ::close(fd);
    ::close(nSaved);
    ASSERT_TRUE(bUp);
    // The bad record is left out of the count instead of becoming an empty song, and the two good
    // ones before it are kept.
    EXPECT_EQ(Frame()->LibraryItemCount(), 2);
    QFile log(strCapture);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(text.contains("without song fields is skipped: this is not a song")) << qUtf8Printable(text.left(2000));
}

TEST_F(RequestRoadTest, WithoutALibraryTheQueueComesBackFromTheSongPaths)
{
    const QString strSong = Root() + "/Loose/loose.wav";
    const QString strNext = Root() + "/Loose/later.wav";
    QDir().mkpath(Root() + "/Loose");
    ASSERT_TRUE(MakeTone(strSong, 20, 500));
    ASSERT_TRUE(MakeTone(strNext, 20, 600));
    // The songs are given as start arguments and no library is set, so the Queue is filled from
    // paths alone.
    ASSERT_TRUE(StartPlayer({strSong, strNext}));
    ASSERT_TRUE(RunUntil([&] { return Frame()->GetPlayState() == 1; }, 20000));
    // Stage 5 has run and saved the Queue with the songs' paths.
    ASSERT_TRUE(
        RunUntil([&] { return Frame()->GetQueueRestore() == 2 && QFile(Root() + "/History/Queue.txt").size() > 2; },
                 15000));
    ASSERT_EQ(StopPlayer(), 0);

    ASSERT_TRUE(StartPlayer());
    // With an empty library a saved song cannot be looked up by number, so the two rows below must
    // come from the saved paths.
    ASSERT_EQ(Frame()->LibraryItemCount(), 0);
    ASSERT_TRUE(RunUntil([&] { return Frame()->GetQueueRestore() == 2; }, 15000));
    ASSERT_EQ(Queue().GetItemCount(), 2);
    // The song that was sung before the stop stays sung: Play takes the one after it.
    Press(Qt::Key_Return);
    ASSERT_TRUE(RunUntil([&] { return Frame()->GetPlayState() == 1; }, 20000));
    std::lock_guard lock(Frame()->MediaSourceLock());
    ASSERT_NE(Frame()->GetHead(), nullptr);
    EXPECT_TRUE(Frame()->GetHead()->m_strAudioFile.endsWith("later.wav"))
        << qUtf8Printable(Frame()->GetHead()->m_strAudioFile);
}

TEST_F(RequestRoadTest, RotationPlaysTheNextSingerRatherThanTheNextRow)
{
    MakeLibrary({2, 2, 2});
    ASSERT_TRUE(StartPlayer());
    CMainFrame* pFrame = Frame();
    CPlaylistView* pHost = pFrame->GetPlaylistView();
    pHost->CustomerCheck()->SetState(1);
    pHost->OnCheckCustom();
    // Anna sings 101 and 103, Bob 102: rows Anna, Anna, Bob.
    for (const auto& [szNumber, szSinger] :
         {std::pair{"101", "Anna"}, std::pair{"103", "Anna"}, std::pair{"102", "Bob"}}) {
        pHost->CustomerField()->setEditText(szSinger);
        Type(szNumber);
        Press(Qt::Key_PageUp);
    }
    ASSERT_EQ(Queue().GetItemCount(), 3);
    pFrame->ListServices().SetRotation(true);
    Pump(200);  // the rotation tree follows the Queue's singers (case 12)

    Press(Qt::Key_Return);
    ASSERT_TRUE(RunUntil([&] { return pFrame->GetPlayState() == 1; }, 20000));
    EXPECT_EQ(PlayingTitle(), QString("Title101"));
    // Anna sang: Bob is next, though Anna's second song is the next row.
    EXPECT_EQ(pFrame->ListServices().GetNextSinger(), QString("Bob"));
    // The first song ends by itself after two seconds. Going on row by row would bring Title103;
    // the title awaited here is in the third row.
    ASSERT_TRUE(RunUntil([&] { return PlayingTitle() == "Title102"; }, 30000)) << qUtf8Printable(PlayingTitle());
}

TEST_F(RequestRoadTest, QueueAndWriteOfTheLibraryListPasteTheSongsWithTheSinger)
{
    MakeLibrary({1, 1, 1});
    ASSERT_TRUE(StartPlayer());
    CMainFrame* pFrame = Frame();
    ASSERT_NE(pFrame->GetServerView(), nullptr);
    CRevListView* pLibrary = pFrame->GetServerView()->GetList();
    CPlaylistView* pHost = pFrame->GetPlaylistView();
    pHost->CustomerCheck()->SetState(1);
    pHost->OnCheckCustom();
    pHost->CustomerField()->setEditText("Zoe");

    // Rows 0 and 2 are songs 101 and 103. The gap shows that the selected rows are taken and not
    // the range between them.
    pLibrary->SelectRows({0, 2});
    ASSERT_TRUE(pLibrary->OnCommand(ID_LIST_TO_QUEUE));
    ASSERT_EQ(Queue().GetItemCount(), 2);
    EXPECT_EQ(itemlist::Text(Queue().ItemAt(0)->szTitle), QString("Title101"));
    EXPECT_EQ(itemlist::Text(Queue().ItemAt(1)->szTitle), QString("Title103"));
    EXPECT_EQ(itemlist::Text(Queue().ItemAt(1)->szCustomer), QString("Zoe"));

    pLibrary->SelectRows({1});
    ASSERT_TRUE(pLibrary->OnCommand(ID_LIST_TO_WRITE));
    const CSongList& write = pHost->GetList(CPlaylistView::kWriteTab)->List();
    ASSERT_EQ(write.GetItemCount(), 1);
    EXPECT_EQ(itemlist::Text(write.ItemAt(0)->szTitle), QString("Title102"));
    // The name in the customer field goes with songs sent to the Queue; those sent to the Write
    // list stay without a singer.
    EXPECT_TRUE(itemlist::Text(write.ItemAt(0)->szCustomer).isEmpty());
}

TEST_F(RequestRoadTest, RememberedPlaylistsComeBackAtStartAndKeepTheirPaths)
{
    MakeLibrary({1, 1});
    // The library file serves as the content of the first playlist too, so both settings name the
    // same two songs.
    SetIni("ListLoadFile", "CRevListView0", m_strLibrary);
    ASSERT_TRUE(StartPlayer());
    CPlaylistView* pHost = Frame()->GetPlaylistView();
    ASSERT_EQ(pHost->GetList(0)->List().GetItemCount(), 2);
    EXPECT_EQ(pHost->GetList(0)->GetListFileName(), m_strLibrary);
    ASSERT_EQ(StopPlayer(), 0);
    // The settings are read after the stop, so this sees what the player left behind on exit: the
    // entry must survive, neither emptied nor changed.
    CIniFile ini(IniPath());
    EXPECT_EQ(ini.ReadString("ListLoadFile", "CRevListView0"), m_strLibrary);
}

TEST_F(RequestRoadTest, InRotationAQueuedSongAsksForItsSingerInTheQueueEntryDialog)
{
    MakeLibrary({1, 1});
    ASSERT_TRUE(StartPlayer());
    CMainFrame* pFrame = Frame();
    pFrame->ListServices().SetRotation(true);
    CRevListView* pLibrary = pFrame->GetServerView()->GetList();
    pLibrary->SelectRows({1});
    ASSERT_TRUE(pLibrary->OnCommand(ID_LIST_TO_QUEUE));
    // The command returns while the dialog is still open, and nothing is queued until it is
    // confirmed.
    EXPECT_EQ(Queue().GetItemCount(), 0);
    CQueueIteminfo* pDialog = pFrame->findChild<CQueueIteminfo*>();
    ASSERT_NE(pDialog, nullptr);
    // Rotation needs a name.
    pDialog->CustomerEdit()->setText(QString());
    // An empty name is refused and the same dialog goes on being used, so the name can be filled
    // in and confirmed again.
    EXPECT_FALSE(pDialog->OnOK());
    pDialog->CustomerEdit()->setText("Kim");
    pDialog->PitchBar()->setValue(2);
    ASSERT_TRUE(pDialog->OnOK());
    // The row arrives through the event loop after the dialog was accepted, so the count is
    // awaited.
    ASSERT_TRUE(RunUntil([&] { return Queue().GetItemCount() == 1; }, 5000));
    EXPECT_EQ(itemlist::Text(Queue().ItemAt(0)->szTitle), QString("Title102"));
    EXPECT_EQ(itemlist::Text(Queue().ItemAt(0)->szCustomer), QString("Kim"));
    EXPECT_EQ(itemlist::GetSetting(*Queue().ItemAt(0), SET_PITCH), 2);
    // The rotation tree names the new singer.
    RunUntil([&] { return pFrame->ListServices().GetNextSinger() == QString("Kim"); }, 10000);
    // Checked again after the wait, whose result is not used, so that a failure reports the name
    // actually found.
    EXPECT_EQ(pFrame->ListServices().GetNextSinger(), QString("Kim"));
}

TEST_F(RequestRoadTest, InCoinModeATypedSongWaitsForCreditAndIsChargedWhenPlayed)
{
    // A single long song: it has to keep playing while the test waits for the charge.
    MakeLibrary({11.5});
    SetIni("Settings", "bRxMode", "1");
    // Here a karaoke song and a music song both cost two credits, so the kind the song is charged
    // as does not change the result.
    SetIni("Comm-Settings", "BillAccepter", "Enable,credit=1,karaoke=2,music=2,disc=1");
    ASSERT_TRUE(StartPlayer());
    CMainFrame* pFrame = Frame();
    ASSERT_EQ(pFrame->NumberEntry().GetRxMode(), 1);
    ASSERT_TRUE(pFrame->GetCommSettings().bBillAcceptor);
    ASSERT_EQ(pFrame->GetCommSettings().nKaraoke, 2);
    Type("101");
    Press(Qt::Key_Return);
    EXPECT_TRUE(RunUntil([&] { return pFrame->NumberEntry().GetInsertMoney(); }, 10000));
    // One more second of events after the prompt for money shows that the song does not start late
    // without credit.
    Pump(1000);
    EXPECT_EQ(pFrame->GetPlayState(), 0);
    // Two coins pay a song (a song without lyrics is charged as music, here at the same price).
    pFrame->UpdateCoinCredit(1, 2);
    EXPECT_FALSE(pFrame->NumberEntry().GetInsertMoney());
    EXPECT_EQ(Queue().GetItemCount(), 0) << "a refused song is not queued";
    // The refused request was not kept, so the number has to be typed again once the credit is
    // there.
    Type("101");
    Press(Qt::Key_Return);
    ASSERT_TRUE(RunUntil([&] { return pFrame->GetPlayState() == 1; }, 20000));
    // The charge can come later than the start of playback, so it has its own wait. Two credits
    // less the price of two leave 0.
    ASSERT_TRUE(RunUntil([&] { return pFrame->NumberEntry().GetCredit() == 0; }, 30000));
    EXPECT_TRUE(pFrame->NumberEntry().GetSongPaid());
    EXPECT_EQ(pFrame->NumberEntry().GetUsedCredit(), 2);
}

TEST_F(RequestRoadTest, TheServersQueueRebuildsTheQueueFromTheLibrary)
{
    MakeLibrary({1, 1, 1});
    peers::ReservationServerPeer peer;
    ASSERT_TRUE(peer.Listen());
    ASSERT_TRUE(StartPlayer());
    CMainFrame* pFrame = Frame();
    pFrame->SetPrivateCollection(false);
    pFrame->ServerLink().SetServerPort(peer.Port());
    pFrame->ConnectServerSocket();
    ASSERT_TRUE(RunUntil([&] { return peer.HasPlayer() && pFrame->IsServerConnected(); }, 10000));
    QByteArray records;
    // Number 777 is not in the library and shares position 1 with 101. It must yield no row, so
    // that 103 and 101 end up next to each other.
    for (const auto& [nNumber, nPosition] : {std::pair{103u, 0}, std::pair{777u, 1}, std::pair{101u, 1}}) {
        server::QueueRecord r;
        r.nSongNumber = nNumber;
        r.nPosition = static_cast<uint8_t>(nPosition);
        r.nKey = 1;
        r.strSinger = "Lee";
        records += server::EncodeQueueRecord(r);
    }
    // The low 16 bits of the argument give the number of records sent, 3, the same place from
    // which the player's own answers are counted.
    peer.Send(
        peers::ReservationServerPeer::Header("ZEM2", 0x8142, static_cast<uint32_t>(records.size()), (1u << 16) | 3u) +
        records);
    ASSERT_TRUE(RunUntil([&] { return Queue().GetItemCount() == 2; }, 10000));
    EXPECT_EQ(itemlist::Text(Queue().ItemAt(0)->szTitle), QString("Title103"));
    EXPECT_EQ(itemlist::Text(Queue().ItemAt(1)->szTitle), QString("Title101"));
    EXPECT_EQ(itemlist::Text(Queue().ItemAt(1)->szCustomer), QString("Book:Lee"));

    // A typed number is reserved through the server, and the reserve mark's countdown runs out.
    peer.ClearReceived();
    Type("102");
    Press(Qt::Key_PageUp);
    ASSERT_TRUE(RunUntil([&] { return !peer.ReceivedOf(0x140).empty(); }, 10000));
    // The number is in the first four bytes of the payload, most significant first, as
    // ReservePacket writes it.
    EXPECT_EQ(qFromBigEndian<uint32_t>(peer.ReceivedOf(0x140)[0].payload.constData()), 102u);
    // The Queue still has two rows: with the server linked, the typed song is sent as a request
    // and not added locally.
    EXPECT_EQ(Queue().GetItemCount(), 2);
    EXPECT_GT(pFrame->Utilities().GetReserveCountdown(), 0);
    EXPECT_EQ(pFrame->Utilities().GetReserveMode(), 1);
    EXPECT_EQ(pFrame->NumberEntry().GetReserveMark(), 3);
    // The mark and the mode are cleared when the countdown reaches 0, so both are checked after
    // this wait.
    ASSERT_TRUE(RunUntil([&] { return pFrame->Utilities().GetReserveCountdown() == 0; }, 30000));
    EXPECT_EQ(pFrame->NumberEntry().GetReserveMark(), 0);
    EXPECT_EQ(pFrame->Utilities().GetReserveMode(), 0);
}

TEST_F(RequestRoadTest, TheTagFreeCopyOfAnMp3IsRemovedAfterItPlayed)
{
    const QString strFolder = Root() + "/Songs";
    QDir().mkpath(strFolder);
    ASSERT_TRUE(MakeTone(strFolder + "/tagged.mp3", 2, 440));
    m_strLibrary = Root() + "/Library.txt";
    // The library is written by hand here because MakeLibrary names its songs .wav, and this test
    // needs an MP3.
    ASSERT_TRUE(SaveListFileLines(m_strLibrary, TRUE, 0, {Record(101, "Tagged", "tagged.mp3", strFolder)}));
    SetIni("ListLoadFile", "CServerView", m_strLibrary);
    ASSERT_TRUE(StartPlayer());
    CMainFrame* pFrame = Frame();
    Type("101");
    Press(Qt::Key_Return);
    ASSERT_TRUE(RunUntil([&] { return pFrame->GetPlayState() == 1; }, 20000));
    // The list is kept in a local variable, because the player's own list is empty at the end
    // while the path is still needed to look for the file.
    const QStringList copies = pFrame->GetTemporarySongs();
    ASSERT_EQ(copies.size(), 1) << "ffmpeg's MP3 carries an ID3 tag";
    EXPECT_TRUE(QFile::exists(copies[0]));
    ASSERT_TRUE(RunUntil([&] { return pFrame->GetPlayState() == 0; }, 30000));
    // The file may go a little after the play state has returned to 0, so its removal is awaited
    // separately.
    ASSERT_TRUE(RunUntil([&] { return !QFile::exists(copies[0]); }, 10000));
    EXPECT_TRUE(pFrame->GetTemporarySongs().isEmpty());
}
