// The request road and the time between songs on the assembled player: the paid credit kept across
// a restart, the touch list told which of several numbered files is picked, a Queue row without its
// file passed over, the karaoke folders' list commands, the requester told its song comes next, and
// a video from the list heard through the sound device.
#include "assembled/AssembledPlayer.h"
#include "assembled/ScreenExtras.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QProcess>
#include <QStatusBar>
#include <QtEndian>

#include <atomic>
#include <cmath>

#include "lists/PlaylistView.h"
#include "lists/RevListView.h"
#include "lists/SongList.h"
#include "announce/AdvertiseView.h"
#include "engines/audio/SoundManager.h"
#include "mainframe/playback/MediaSource.h"
#include "mainframe/server/ServerPacket.h"
#include "peers/ReservationServerPeer.h"
#include "platform/NullAudioDevice.h"
#include "remote/companions/TapboardWindow.h"
#include "shell/IniFile.h"
#include "shell/SongListTextFile.h"

using namespace assembled;

namespace {

bool RunFfmpeg(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral("ffmpeg"), QStringList{"-hide_banner", "-loglevel", "error", "-y"} + args);
    return p.waitForFinished(60000) && p.exitCode() == 0;
}

bool MakeTone(const QString& strPath, double fSeconds, int nFrequency)
{
    return RunFfmpeg({"-f", "lavfi", "-i", QString("sine=frequency=%1:duration=%2").arg(nFrequency).arg(fSeconds),
                      "-ac", "2", "-ar", "44100", strPath}) &&
           QFile::exists(strPath);
}

class RoadGaps : public PlayerFixture {
protected:
    struct Song {
        int nNumber;
        QString strFile;  // in the Songs folder
        double fSeconds;
    };
    // The library file the settings name, with a tone file for each song.
    void MakeLibrary(const std::vector<Song>& songs)
    {
        const QString strFolder = Root() + "/Songs";
        QDir().mkpath(strFolder);
        QStringList lines;
        int i = 0;
        for (const Song& s : songs) {
            ASSERT_TRUE(MakeTone(strFolder + "/" + s.strFile, s.fSeconds, 300 + 100 * i++));
            lines << QString::asprintf("%06d|Title%d|Artist|%s|%s|Album|[0,0,0,0,0,-9,0,0,0]()|0--0|lang=eng",
                                       s.nNumber, s.nNumber, qUtf8Printable(s.strFile), qUtf8Printable(strFolder));
        }
        ASSERT_TRUE(SaveListFileLines(Root() + "/Library.txt", TRUE, 0, lines));
        SetIni("ListLoadFile", "CServerView", Root() + "/Library.txt");
    }
    QString PlayingTitle() const
    {
        std::lock_guard lock(Frame()->MediaSourceLock());
        const CMediaSource* p = Frame()->GetHead();
        return Frame()->GetPlayState() == 1 && p ? itemlist::Text(p->m_Item.szTitle) : QString();
    }
    // A clip of one colour with a tone, or without sound.
    static bool MakeClip(const QString& strPath, const char* szColour, bool bSound)
    {
        QStringList args{"-f", "lavfi", "-i", QString("color=c=%1:s=160x120:r=25:d=3").arg(szColour)};
        if (bSound)
            args << "-f"
                 << "lavfi"
                 << "-i"
                 << "sine=frequency=440:sample_rate=44100:duration=3"
                 << "-shortest";
        args << "-pix_fmt"
             << "yuv420p" << strPath;
        return RunFfmpeg(args) && QFile::exists(strPath);
    }
    QString PlayingFile() const
    {
        std::lock_guard lock(Frame()->MediaSourceLock());
        const CMediaSource* p = Frame()->GetHead();
        return Frame()->GetPlayState() == 1 && p ? p->m_strAudioFile : QString();
    }
};

// The text of an answer packet: UTF-16BE after the request id, up to a zero character.
QString AnswerText(const peers::PeerPacket& answer)
{
    QString strText;
    for (int i = 4; i + 1 < answer.payload.size(); i += 2) {
        const char16_t c = static_cast<char16_t>((static_cast<uchar>(answer.payload[i]) << 8) |
                                                 static_cast<uchar>(answer.payload[i + 1]));
        if (c == 0)
            break;
        strText += QChar(c);
    }
    return strText;
}

}  // namespace

TEST_F(RoadGaps, PaidCreditIsKeptInTheSettingsAndShownAfterARestart)
{
    // Long enough to count as played (ten seconds), when a song is charged.
    MakeLibrary({{101, "song101.wav", 13}});
    SetIni("Settings", "bRxMode", "1");
    SetIni("Comm-Settings", "BillAccepter", "Enable,credit=1,karaoke=2,music=2,disc=1");
    ASSERT_TRUE(StartPlayer());
    EXPECT_EQ(Frame()->NumberEntry().GetCredit(), 0);
    // Five coins from the bill acceptor.
    Frame()->UpdateCoinCredit(1, 5);
    EXPECT_EQ(Frame()->NumberEntry().GetCredit(), 5);
    EXPECT_EQ(CIniFile(IniPath()).ReadString("Settings", "CoinCount"), QString("5"));
    ASSERT_EQ(StopPlayer(), 0);
    EXPECT_EQ(CIniFile(IniPath()).ReadString("Settings", "CoinCount"), QString("5")) << "the exit keeps the balance";

    ASSERT_TRUE(StartPlayer());
    EXPECT_EQ(Frame()->NumberEntry().GetCredit(), 5);
    // The karaoke screen shows the credit the guest paid for.
    Frame()->SetRenderEvent();
    EXPECT_TRUE(RunUntil([&] { return Frame()->ScreenState().m_nCredits == 5; }, 10000));
    // A song charged after the restart comes off the kept balance.
    Type("101");
    Press(Qt::Key_Return);
    ASSERT_TRUE(RunUntil([&] { return PlayingTitle() == "Title101"; }, 20000));
    ASSERT_TRUE(RunUntil([&] { return Frame()->NumberEntry().GetCredit() == 3; }, 30000))
        << Frame()->NumberEntry().GetCredit();
    EXPECT_EQ(CIniFile(IniPath()).ReadString("Settings", "CoinCount"), QString("3"));
}

TEST_F(RoadGaps, TheTouchListHearsWhichOfSeveralNumberedFilesIsPickedAndThatOnePlays)
{
    // Two files carry the number 5: numbered files become an entry source beside the song numbers.
    MakeLibrary({{101, "5 first.wav", 2}, {102, "5 second.wav", 2}, {103, "7 other.wav", 2}});
    ASSERT_TRUE(StartPlayer());
    ASSERT_EQ(Frame()->NumberEntry().GetEntrySources().value(0), QString("[Filename]"));
    CTapboardWindow tapboard;
    tapboard.show();
    tapboard.Announce();
    // The key panel's Juke key changes to the numbered files.
    Frame()->OnHotKey(97, 0);
    ASSERT_EQ(Frame()->GetEntryKindCode(), 1);
    EXPECT_TRUE(RunUntil([&] { return tapboard.State().strSelect.startsWith("Select(0-1,"); }, 10000))
        << qUtf8Printable(tapboard.State().strSelect);
    Type("5");
    EXPECT_TRUE(RunUntil([&] { return tapboard.State().strSelect.endsWith(";Juke(0,2)"); }, 10000))
        << qUtf8Printable(tapboard.State().strSelect);
    EXPECT_TRUE(tapboard.State().strSelect.startsWith("Select(5-1,Title101|Title102)"))
        << qUtf8Printable(tapboard.State().strSelect);
    // The next-match key steps to the second file.
    Frame()->OnHotKey(103, 0);
    EXPECT_TRUE(RunUntil([&] { return tapboard.State().strSelect == ";Juke(1,2)"; }, 10000))
        << qUtf8Printable(tapboard.State().strSelect);
    Press(Qt::Key_Return);
    EXPECT_TRUE(RunUntil([&] { return PlayingTitle() == "Title102"; }, 20000)) << qUtf8Printable(PlayingTitle());
    // Taking the number cleared the entry and its matches.
    EXPECT_TRUE(RunUntil([&] { return tapboard.State().strSelect.endsWith(";Juke(0,0)"); }, 10000))
        << qUtf8Printable(tapboard.State().strSelect);
    tapboard.close();
}

TEST_F(RoadGaps, QueueRowsWithoutTheirFilesArePassedOverAndTheNextSongPlays)
{
    MakeLibrary({{101, "song101.wav", 1}, {102, "song102.wav", 1}, {103, "song103.wav", 1}, {104, "song104.wav", 2}});
    ASSERT_TRUE(StartPlayer());
    for (const char* sz : {"101", "102", "103", "104"}) {
        Type(sz);
        Press(Qt::Key_PageUp);
    }
    ASSERT_EQ(Queue().GetItemCount(), 4);
    // One song's file was deleted, another row lost its file name.
    ASSERT_TRUE(QFile::remove(Root() + "/Songs/song102.wav"));
    itemlist::SetText(Queue().MutableItemAt(2)->szFileName, QString());
    Press(Qt::Key_Return);
    ASSERT_TRUE(RunUntil([&] { return PlayingTitle() == "Title101"; }, 20000));
    EXPECT_TRUE(RunUntil([&] { return PlayingTitle() == "Title104"; }, 30000)) << qUtf8Printable(PlayingTitle());
    EXPECT_EQ(Queue().GetPlayCursor(), 3);
    const QString strStatus = Frame()->statusBar()->currentMessage();
    EXPECT_TRUE(strStatus.startsWith("Skipped")) << qUtf8Printable(strStatus);
    // The rows stay in the Queue: nothing the operator queued is lost.
    EXPECT_EQ(Queue().GetItemCount(), 4);
}

TEST_F(RoadGaps, TheKaraokeFolderCommandsOpenSaveAndEmptyTheListOfTheirKind)
{
    MakeLibrary({{101, "song101.wav", 1}, {102, "song102.wav", 1}});
    const QString strList = Root() + "/Party.txt";
    ASSERT_TRUE(SaveListFileLines(
        strList, TRUE, 0,
        {QString("000101|Title101|Artist|song101.wav|%1/Songs|Album|[0,0,0,0,0,-9,0,0,0]()|0--0").arg(Root()),
         QString("000102|Title102|Artist|song102.wav|%1/Songs|Album|[0,0,0,0,0,-9,0,0,0]()|0--0").arg(Root())}));
    ASSERT_TRUE(StartPlayer());
    CMainFrame* pFrame = Frame();
    pFrame->ShowUpperView(0);
    pFrame->GetPlaylistView()->SelectList(0);
    CSongList& list = pFrame->GetPlaylistView()->GetList(0)->List();
    // A play list file dropped on an announcement list comes as command 24 with its kind.
    pFrame->DispatchPanelCommand(24, 0, strList);
    ASSERT_TRUE(RunUntil([&] { return list.GetItemCount() == 2; }, 10000)) << list.GetItemCount();
    EXPECT_EQ(pFrame->GetPanelMode(), 0);
    // Command 23 saves the list of the panel shown.
    const QString strSaved = Root() + "/Saved.txt";
    pFrame->DispatchPanelCommand(23, 0, strSaved);
    ASSERT_TRUE(QFile::exists(strSaved));
    QStringList saved;
    ASSERT_TRUE(ReadListFile(strSaved, saved, nullptr));
    EXPECT_EQ(saved.size(), 2);
    // A view's New ("C:\dummy") empties the list of the panel shown.
    pFrame->DispatchPanelCommand(22, 0, QStringLiteral("C:\\dummy"));
    EXPECT_EQ(list.GetItemCount(), 0);
    EXPECT_TRUE(list.GetListFileName().isEmpty());
}

TEST_F(RoadGaps, TheFolderKeysBringUpThePlaylistPictureAndMessageViews)
{
    ASSERT_TRUE(StartPlayer());
    const struct {
        int nKey;
        int nPanel;
    } cases[] = {{Qt::Key_F10, 1}, {Qt::Key_F11, 2}, {Qt::Key_F9, 0}, {Qt::Key_F11, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nKey);
        Press(c.nKey);
        EXPECT_TRUE(RunUntil([&] { return Frame()->GetPanelMode() == c.nPanel; }, 5000)) << Frame()->GetPanelMode();
    }
    // Ctrl+1 goes back to the play lists with the Queue shown.
    QKeyEvent ctrl1(QEvent::KeyPress, Qt::Key_1, Qt::ControlModifier);
    QCoreApplication::sendEvent(Frame(), &ctrl1);
    EXPECT_TRUE(RunUntil([&] { return Frame()->GetPanelMode() == 0; }, 5000)) << Frame()->GetPanelMode();
    EXPECT_EQ(Frame()->GetPlaylistView()->CurrentList(), Frame()->GetPlaylistView()->GetList(CPlaylistView::kQueueTab));
}

TEST_F(RoadGaps, TheAdvertViewsSaveAndNewWorkOnTheAdvertListShown)
{
    QDir().mkpath(Root() + "/Adverts");
    const QString strPicture = Root() + "/Adverts/Sale.png";
    ASSERT_TRUE(RunFfmpeg({"-f", "lavfi", "-i", "color=c=red:s=32x24:d=1", "-frames:v", "1", strPicture}));
    const QString strList = Root() + "/Adverts/Adverts.txt";
    ASSERT_TRUE(WriteAdvertList(strList, {"001|" + strPicture + "|5|1|1,(3,0,23),(0,0~0,[],[])"}));
    SetIni("Settings", "bAdvertisement", "1");
    SetIni("ListLoadFile", "CAdvListView", strList);
    ASSERT_TRUE(StartPlayer());
    CMainFrame* pFrame = Frame();
    ASSERT_NE(pFrame->GetAdvertiseView(), nullptr);
    CAdvList& adverts = pFrame->GetAdvertiseView()->Adverts();
    ASSERT_TRUE(RunUntil([&] { return adverts.GetItemCount() == 1; }, 10000)) << adverts.GetItemCount();
    pFrame->ShowUpperView(7);
    // Saving goes to the list of the panel shown, not to the play list.
    const QString strSaved = Root() + "/Adverts/Saved.txt";
    pFrame->DispatchPanelCommand(23, 0, strSaved);
    ASSERT_TRUE(QFile::exists(strSaved));
    QFile saved(strSaved);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    const QString strText = FileText(bytes);
    EXPECT_TRUE(strText.contains("Sale.png")) << qUtf8Printable(strText);
    // The view's New asks the frame for an empty list of its own kind.
    pFrame->GetAdvertiseView()->OnNew();
    EXPECT_TRUE(RunUntil([&] { return adverts.GetItemCount() == 0; }, 10000)) << adverts.GetItemCount();
    EXPECT_TRUE(adverts.GetCurrentListFile().isEmpty()) << qUtf8Printable(adverts.GetCurrentListFile());
    EXPECT_EQ(pFrame->GetPanelMode(), 7);
}

TEST_F(RoadGaps, TheRequesterHearsThatItsSongComesNext)
{
    MakeLibrary({{101, "song101.wav", 1}, {102, "song102.wav", 1}});
    peers::ReservationServerPeer peer;
    ASSERT_TRUE(peer.Listen());
    ASSERT_TRUE(StartPlayer());
    CMainFrame* pFrame = Frame();
    pFrame->SetPrivateCollection(true);
    pFrame->ServerLink().SetServerPort(peer.Port());
    pFrame->ConnectServerSocket();
    ASSERT_TRUE(RunUntil([&] { return peer.HasPlayer() && pFrame->IsServerConnected(); }, 10000));
    // A terminal's reservation of song 102 with its request id 0x0700 (the low byte, the insert-first
    // flag, is 0).
    QByteArray payload(52, '\0');
    qToBigEndian<uint32_t>(102, reinterpret_cast<uchar*>(payload.data()));
    const uint32_t nArgument = 0x0700;
    peer.Send(peers::ReservationServerPeer::Header("ZEMO", 0x140, 52, nArgument) + payload);
    ASSERT_TRUE(RunUntil([&] { return Queue().GetItemCount() == 1; }, 10000));
    peer.ClearReceived();
    // The singer message with the upcoming song, shown for five seconds.
    pFrame->DispatchPanelCommand(25, 0, QStringLiteral("5|Next Song: {Title}|Arial"));
    ASSERT_TRUE(RunUntil([&] { return !peer.ReceivedOf(server::CMD_ANSWER).empty(); }, 10000));
    const peers::PeerPacket answer = peer.ReceivedOf(server::CMD_ANSWER).front();
    ASSERT_GE(answer.payload.size(), 8);
    EXPECT_EQ(qFromBigEndian<uint32_t>(reinterpret_cast<const uchar*>(answer.payload.constData())), nArgument);
    EXPECT_EQ(AnswerText(answer), QString("Next Song: Title102"));
    // Another message is not about the next song: nobody is told.
    peer.ClearReceived();
    pFrame->DispatchPanelCommand(25, 0, QStringLiteral("5|Please welcome {Title}|Arial"));
    pFrame->SendServerState();  // a packet after it, so that the answer would have come before
    ASSERT_TRUE(RunUntil([&] { return !peer.ReceivedOf(server::CMD_STATE).empty(); }, 10000));
    EXPECT_TRUE(peer.ReceivedOf(server::CMD_ANSWER).empty());
    // The next-song banner forces it: the requester is told whatever the message says.
    pFrame->ShowUpcomingSongs(QStringLiteral("0|Please welcome {Title}|Arial"), true);
    ASSERT_TRUE(RunUntil([&] { return !peer.ReceivedOf(server::CMD_ANSWER).empty(); }, 10000));
    EXPECT_EQ(AnswerText(peer.ReceivedOf(server::CMD_ANSWER).front()), QString("Please welcome Title102"));
}

TEST_F(RoadGaps, AnMp4VideoFromTheListIsHeardThroughTheSoundDevice)
{
    const QString strVideo = Root() + "/clip.mp4";
    ASSERT_TRUE(MakeClip(strVideo, "blue", true));
    ASSERT_TRUE(StartPlayer());
    CountLoudBlocks();
    ASSERT_EQ(Frame()->QueueSongFiles({strVideo}), 1);
    Frame()->DispatchPanelCommand(3, 0);
    ASSERT_TRUE(RunUntil([&] { return PlayingFile().endsWith("clip.mp4"); }, 20000)) << qUtf8Printable(PlayingFile());
    {
        std::lock_guard lock(Frame()->MediaSourceLock());
        ASSERT_NE(Frame()->GetHead(), nullptr);
        EXPECT_NE(Frame()->GetHead()->m_pVideo, nullptr) << "the picture plays too";
    }
    EXPECT_TRUE(RunUntil([&] { return m_nLoudBlocks.load() > 10; }, 10000)) << m_nLoudBlocks.load();
}

TEST_F(RoadGaps, AnAdvertVideoWithSoundIsHeardBetweenSongsAndGivesWayToTheSinger)
{
    QDir().mkpath(Root() + "/Adverts");
    const QString strVideo = Root() + "/Adverts/Loud.mp4";
    ASSERT_TRUE(MakeClip(strVideo, "green", true));
    const QString strList = Root() + "/Adverts/Adverts.txt";
    ASSERT_TRUE(WriteAdvertList(strList, {"001|" + strVideo + "|5|1|1,(3,0,23),(0,0~0,[],[])"}));
    SetIni("Settings", "bAdvertisement", "1");
    SetIni("ListLoadFile", "CAdvListView", strList);
    MakeLibrary({{101, "song101.wav", 2}});
    ASSERT_TRUE(StartPlayer());
    CMainFrame* pFrame = Frame();
    CountLoudBlocks();
    ASSERT_NE(pFrame->GetAdvertiseView(), nullptr);
    pFrame->GetAdvertiseView()->OnPlay();
    ASSERT_TRUE(RunUntil([&] { return PlayingFile().endsWith("Loud.mp4"); }, 20000)) << qUtf8Printable(PlayingFile());
    EXPECT_EQ(pFrame->GetPlayKind(), 4);
    EXPECT_TRUE(RunUntil([&] { return m_nLoudBlocks.load() > 10; }, 10000)) << m_nLoudBlocks.load();
    // A singer's song stops the advert and plays.
    Type("101");
    Press(Qt::Key_Return);
    EXPECT_TRUE(RunUntil([&] { return PlayingTitle() == "Title101" && pFrame->GetPlayKind() == 0; }, 20000))
        << qUtf8Printable(PlayingTitle());
}
