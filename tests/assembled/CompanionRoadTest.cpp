// Programs beside the player: another program (here the test, over the local bridge as any program
// would) sends every companion message and the player acts on it; the touch list mirrors the player's
// lists and screen and its Next button moves the player on; the player starts the touch-list program
// when the settings say so and closes it at the end.
#include <QFile>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>

#include "assembled/RemoteRoad.h"
#include "lists/PlaylistView.h"
#include "lists/RevListView.h"
#include "lists/SongList.h"
#include "mainframe/playback/MediaSource.h"
#include "mainframe/remote/FrameRemote.h"
#include "platform/LocalBridge.h"
#include "platform/Messages.h"
#include "remote/companions/TapboardWindow.h"

using namespace assembled;

namespace {

const std::vector<RoadSong> kSongs = {
    {101, "Blue Harbour", "The Testers", 40.0},
    {102, "Green Valley", "The Testers", 40.0},
    {103, "Red Lantern", "Night Owls", 40.0},
};

class CompanionRoad : public PlayerFixture {
protected:
    void Start()
    {
        ASSERT_TRUE(WriteSongbook(Root(), kSongs));
        ASSERT_TRUE(StartPlayer());
        m_hPlayer = platform::FindWindow(QString::fromLatin1(CMainFrame::kszWindowClass));
        ASSERT_NE(m_hPlayer, nullptr);
    }

    // What another program does: WM_COPYDATA to the player's window, found by its class.
    bool Send(UINT_PTR nCode, const QByteArray& bytes)
    {
        platform::COPYDATASTRUCT cds;
        cds.dwData = nCode;
        cds.cbData = static_cast<DWORD>(bytes.size());
        cds.lpData = bytes.constData();
        LRESULT r = -1;
        const bool bSent = platform::SendMessageTimeout(m_hPlayer, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds),
                                                        10000, &r) != FALSE;
        Pump(30);
        return bSent && r == 0;
    }
    bool Send(UINT_PTR nCode, const QString& s) { return Send(nCode, Utf16z(s)); }

    QStringList QueueTitles() const
    {
        QStringList out;
        for (const _ITEMINFO& item : QueueOf(Frame()).Items())
            out << itemlist::Text(item.szTitle);
        return out;
    }

    QString PlayingTitle() const { return assembled::PlayingTitle(Frame()); }

    HWND m_hPlayer = nullptr;
};

}  // namespace

TEST_F(CompanionRoad, EveryCompanionMessageActsOnThePlayer)
{
    Start();
    CFrameRemote* pRemote = Frame()->GetRemote();
    ASSERT_NE(pRemote, nullptr);

    // 1004 with a number: the typed song plays at once.
    ASSERT_TRUE(Send(1004, QStringLiteral("Play(103)")));
    ASSERT_TRUE(RunUntil([&] { return PlayingTitle().contains("Red Lantern"); }, 20000));

    // The remote control answers that it is on (2001); its keys (2003) type 102 and reserve it.
    ASSERT_TRUE(Send(2001, QStringLiteral("Response:Padlink,1")));
    ASSERT_TRUE(RunUntil([&] { return pRemote->CompanionMessages().m_bRemoteEnable == 1; }, 5000));
    for (const char* psz : {"1:51", "1:50", "1:52", "1:44"})
        ASSERT_TRUE(Send(2003, QString::fromLatin1(psz)));
    ASSERT_TRUE(RunUntil([&] { return QueueTitles().contains("Green Valley"); }, 5000))
        << QueueTitles().join(", ").toStdString();
    for (const char* psz : {"1:51", "1:50", "1:51", "1:44"})
        ASSERT_TRUE(Send(2003, QString::fromLatin1(psz)));
    ASSERT_TRUE(RunUntil([&] { return QueueTitles().contains("Blue Harbour"); }, 5000))
        << QueueTitles().join(", ").toStdString();

    // 1002: queue moves by song number (3 to the top, 0 removes).
    const QStringList before = QueueTitles();
    ASSERT_TRUE(Send(1002, QStringLiteral("101|Blue Harbour;3")));
    ASSERT_TRUE(RunUntil([&] { return QueueTitles().value(0) == "Blue Harbour"; }, 5000))
        << QueueTitles().join(", ").toStdString();
    ASSERT_TRUE(Send(1002, QStringLiteral("102|Green Valley;0")));
    ASSERT_TRUE(RunUntil([&] { return !QueueTitles().contains("Green Valley"); }, 5000))
        << QueueTitles().join(", ").toStdString();
    EXPECT_EQ(QueueTitles().size(), before.size() - 1);

    // 1004 words with a number: the key of the song.
    ASSERT_TRUE(Send(1004, QStringLiteral("Pitch(3)")));
    EXPECT_TRUE(RunUntil([&] { return Frame()->GetPitchSteps() == 3; }, 5000)) << Frame()->GetPitchSteps();

    // 1007 and 1009: the touch list says it is there and asks for its state.
    ASSERT_TRUE(Send(1007, QStringLiteral("Setting_0_1")));
    EXPECT_TRUE(RunUntil([&] { return pRemote->CompanionMessages().m_nTouchActive[0] == 1; }, 5000));
    ASSERT_TRUE(Send(1009, QStringLiteral("State_0")));

    // Oversized and cut-short messages are dropped; the next good one still works.
    ASSERT_TRUE(Send(1004, QByteArray(2 * 1024 * 1024, 'x')));
    ASSERT_TRUE(Send(1004, QByteArray("S\0t\0o", 5)));  // "St" and half a character, no end
    ASSERT_TRUE(Send(1002, QByteArray()));
    Pump(300);
    EXPECT_EQ(Frame()->GetPlayState(), 1);
    ASSERT_TRUE(Send(1004, QStringLiteral("Stop")));
    EXPECT_TRUE(RunUntil([&] { return Frame()->GetPlayState() == 0; }, 10000));

    // 1002 with -1 empties the Queue.
    ASSERT_TRUE(Send(1002, QStringLiteral(";-1")));
    EXPECT_TRUE(RunUntil([&] { return QueueTitles().isEmpty(); }, 5000)) << QueueTitles().join(", ").toStdString();
    EXPECT_EQ(StopPlayer(), 0);
}

TEST_F(CompanionRoad, TheTouchListShowsThePlayersListsAndScreenAndItsNextButtonPlaysTheNextSong)
{
    Start();
    // The touch list's own window, as its program makes it (in this process, so its buttons can be
    // pressed).
    CTapboardWindow tapboard;
    ASSERT_EQ(tapboard.WindowNumber(), 0);
    tapboard.show();
    tapboard.Announce();
    ASSERT_TRUE(RunUntil([&] { return tapboard.SongList()->count() == 3; }, 10000)) << tapboard.SongList()->count();

    // The touch list's Reserve plays its song at once; a second song is reserved into the Queue.
    tapboard.SongList()->setCurrentRow(0);
    QPushButton* pReserve = nullptr;
    QPushButton* pNext = nullptr;
    for (QPushButton* p : tapboard.findChildren<QPushButton*>()) {
        if (p->text() == "Reserve")
            pReserve = p;
        else if (p->text() == "Next")
            pNext = p;
    }
    ASSERT_NE(pReserve, nullptr);
    ASSERT_NE(pNext, nullptr);
    pReserve->click();
    ASSERT_TRUE(RunUntil([&] { return PlayingTitle().contains("Blue Harbour"); }, 20000));
    ASSERT_TRUE(Frame()->ReserveSong(102, 0, 0, QStringLiteral("Dora")));
    Frame()->PostMessage(WM_USER_THREAD_NOTIFY, NotifyWParam(10, 1), 0);
    // The touch list's Queue shows what the player's has: the song it played came from the library at
    // once, the reserved one waits.
    ASSERT_TRUE(RunUntil([&] { return tapboard.QueueList()->count() == 1; }, 10000)) << tapboard.QueueList()->count();
    EXPECT_TRUE(tapboard.QueueList()->item(0)->text().contains("Green Valley"));

    // The karaoke screen reaches the touch list through the shared block.
    ASSERT_TRUE(RunUntil([&] { return !tapboard.ScreenPicture().isNull(); }, 10000));
    EXPECT_GT(tapboard.ScreenPicture().width(), 0);

    pNext->click();
    EXPECT_TRUE(RunUntil([&] { return PlayingTitle().contains("Green Valley"); }, 20000))
        << PlayingTitle().toStdString();
    EXPECT_TRUE(RunUntil([&] { return tapboard.State().strPlayState.contains("Play"); }, 10000));
    tapboard.close();
    EXPECT_EQ(StopPlayer(), 0);
}

TEST_F(CompanionRoad, ThePlayerStartsTheTouchListProgramAndClosesItAtTheEnd)
{
    QDir().mkpath(Root() + "/Utility");
    ASSERT_TRUE(QFile::copy(QStringLiteral(KT_TAPBOARD_PROGRAM), Root() + "/Utility/Tapboard"));
    SetIni("Settings", "bTapboard", "1");
    Start();
    // Stage 5 starts it; it says hello with its setting message.
    ASSERT_TRUE(RunUntil([&] { return platform::FindWindow("ZemoTapboardClass") != nullptr; }, 30000));
    ASSERT_TRUE(RunUntil([&] { return Frame()->GetRemote()->CompanionMessages().m_nTouchActive[0] == 1; }, 20000));
    EXPECT_EQ(StopPlayer(), 0);
    // The player's end closes the touch list.
    EXPECT_TRUE(RunUntil([] { return platform::FindWindow("ZemoTapboardClass") == nullptr; }, 20000));
}

TEST_F(CompanionRoad, TheTouchListsCallReachesTheStaffOverTheStaffCallLink)
{
    // The staff's desk listens on the staff-call port of this machine.
    QTcpServer desk;
    ASSERT_TRUE(desk.listen(QHostAddress::LocalHost, 3839)) << "the staff-call port is taken";
    SetIni("CToolsSetting", "CallClient", "1,127.0.0.1,Room 7");
    Start();
    ASSERT_TRUE(RunUntil([&] { return desk.hasPendingConnections(); }, 20000));
    QTcpSocket* pCall = desk.nextPendingConnection();
    ASSERT_NE(pCall, nullptr);
    // The link counts as up once the player has seen its connect.
    Pump(300);
    ASSERT_TRUE(Send(1004, QStringLiteral("Call")));
    const QString strExpected = QStringLiteral("Room 7: Call me");
    const QByteArray expected(reinterpret_cast<const char*>(strExpected.utf16()), strExpected.size() * 2);
    QByteArray got;
    EXPECT_TRUE(RunUntil(
        [&] {
            got += pCall->readAll();
            return got.size() >= expected.size();
        },
        10000));
    EXPECT_EQ(got, expected);
    EXPECT_EQ(StopPlayer(), 0);
}
