// The window timers' steps as the others meet them: a touch list sees a screen text end in the shared
// screen memory, the pointer left on the full-screen karaoke screen is parked at the edge, a cloud
// download shows the "CLOUD Buffering..." box whose bar moves on, a played song of the streaming
// catalogue is reported to the cloud client, and a monitor notice is looked at once it settled.
#include <algorithm>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCursor>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QScreen>
#include <QWebSocket>
#include <QWebSocketServer>

#include "assembled/AssembledPlayer.h"
#include "assembled/RemoteRoad.h"
#include "remote/BackEndPeer.h"
#include "disc/tools/FileDialogs.h"
#include "library/hosts/ServerView.h"
#include "lists/RevListView.h"
#include "lists/SongList.h"
#include "mainframe/remote/FrameRemote.h"
#include "peers/ReservationServerPeer.h"
#include "platform/Messages.h"
#include "remote/websocket/WebSocketThread.h"
#include "remote/cloud/CloudWorker.h"
#include "remote/companions/SharedScreenMemory.h"
#include "screen/d3d/DrawScreen.h"
#include "screen/d3d/Monitors.h"
#include "shell/Log.h"

using namespace assembled;

namespace {

// A window of another program as the player finds it by its class.
class FakeCompanionWindow : public QObject, public platform::IWindowProc {
public:
    explicit FakeCompanionWindow(const QString& strClass)
    {
        m_h = platform::RegisterWindow(this, this, {strClass, {}, true});
    }
    ~FakeCompanionWindow() override { platform::UnregisterWindow(m_h); }
    LRESULT WindowProc(UINT, WPARAM, LPARAM) override { return 0; }
    HWND m_h = nullptr;
};

class FrameTimerSteps : public PlayerFixture {
protected:
    // The update server answers at start, so the player is online for its cloud client.
    FrameTimerSteps()
    {
        m_fnPrepare = [](CTunedeckApp& app) {
            app.m_fnUpdateStep = [](CTunedeckApp& a) {
                a.m_bUpdateServerReachable = 1;
                return TRUE;
            };
        };
    }
    // A catalogue song of the streaming service as "My Server" lists it.
    static _ITEMINFO PtkRow(int nCloudNumber, const QString& strFile)
    {
        _ITEMINFO row = itemlist::MakeItem();
        row.dwFlags |= ITEM_CLOUD;
        row.nCloudNumber = nCloudNumber;
        itemlist::SetText(row.szLanguage, QStringLiteral("ptk"));
        itemlist::SetText(row.szIndex, QStringLiteral("9001"));
        itemlist::SetText(row.szTitle, QStringLiteral("Cloud Song"));
        itemlist::SetText(row.szFileName, strFile);
        return row;
    }
    static QString LogText()
    {
        QFile f(GetLogFilePath());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
};

TEST_F(FrameTimerSteps, ATouchListSeesTheScreenTextSlotEnd)
{
    ASSERT_TRUE(StartPlayer());
    SharedScreenMemory reader;
    reader.m_strSuffix = QString::fromLatin1(SharedScreenMemory::kszSuffix);
    ASSERT_TRUE(reader.Open(SharedScreenMemory::RunPrefix(), true));
    // The first text slot is overlay slot 1 of the block.
    const uint32_t nCounterBefore = reader.ReadU32(1, SharedScreenMemory::kOffCounter);
    Frame()->ShowScreenText(0, 1, {QStringLiteral("Welcome|Arial,24,ffffff,ffffff,1,0|0,000000,0")}, 0, 0.1f);
    QElapsedTimer shown;
    shown.start();
    ASSERT_TRUE(RunUntil([&] { return reader.ReadI32(1, SharedScreenMemory::kOffState) == 3; }, 10000));
    // Four ticks of a quarter second: the first may come at once.
    EXPECT_GE(shown.elapsed(), 700);
    EXPECT_NE(reader.ReadU32(1, SharedScreenMemory::kOffCounter), nCounterBefore);
    // The other overlay slots were not touched.
    EXPECT_NE(reader.ReadI32(2, SharedScreenMemory::kOffState), 3);
    EXPECT_NE(reader.ReadI32(3, SharedScreenMemory::kOffState), 3);
}

TEST_F(FrameTimerSteps, APointerRestingOnTheFullScreenIsParkedAtTheEdge)
{
    ASSERT_TRUE(StartPlayer());
    CDrawScreen* pScreen = Frame()->GetDrawScreen();
    ASSERT_NE(pScreen, nullptr);
    ASSERT_EQ(QGuiApplication::screens().size(), 1);
    if (!pScreen->isVisible())
        pScreen->show();
    if (!pScreen->IsFullScreen())
        pScreen->ToggleTopmost();
    ASSERT_TRUE(RunUntil([&] { return Frame()->IsScreenCoveringDesktop(); }, 10000));

    const QRect rcDesktop = QGuiApplication::primaryScreen()->virtualGeometry();
    const QPoint ptParked(rcDesktop.left(), rcDesktop.top() + rcDesktop.height() / 2);
    const QPoint ptOver = rcDesktop.center() + QPoint(17, 11);
    QCursor::setPos(ptOver);
    QMouseEvent move(QEvent::MouseMove, pScreen->mapFromGlobal(ptOver).toPointF(), QPointF(ptOver), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(pScreen, &move);
    ASSERT_TRUE(pScreen->MouseMoved());
    QElapsedTimer rest;
    rest.start();
    ASSERT_TRUE(RunUntil([&] { return QCursor::pos() == ptParked; }, 20000))
        << QCursor::pos().x() << "," << QCursor::pos().y();
    EXPECT_GE(rest.elapsed(), 5000);
    // The move the parking itself makes over the screen does not count as the user's.
    Pump(1500);
    EXPECT_FALSE(pScreen->MouseMoved());
    EXPECT_EQ(QCursor::pos(), ptParked);

    // The user moves it again: it is noted, and left alone while it has not rested.
    QCursor::setPos(ptOver);
    QApplication::sendEvent(pScreen, &move);
    Pump(1500);
    EXPECT_TRUE(pScreen->MouseMoved());
    EXPECT_EQ(QCursor::pos(), ptOver);
}

TEST_F(FrameTimerSteps, ACloudDownloadShowsTheBufferingBoxAndItsBarMovesOn)
{
    ASSERT_TRUE(StartPlayer());
    CDrawScreen* pScreen = Frame()->GetDrawScreen();
    // The box is not made over a screen that covers the desktop.
    if (pScreen && pScreen->IsFullScreen())
        pScreen->ToggleTopmost();
    ASSERT_FALSE(Frame()->IsScreenCoveringDesktop());
    // What a catalogue list posts when the user queues a song that is not downloaded yet.
    _ITEMINFO row = PtkRow(4711, QString());
    row.dwFlags = (row.dwFlags & ~ITEM_LIST_ID) | (static_cast<DWORD>(LIST_ID_LIBRARY & 0x3F) << 8);
    Frame()->PostMessage(WM_CLOUD_RESULT, 0, 0,
                         platform::MakePayload<CListCloudRequest>(CListCloudRequest{QStringLiteral("queue"), row}));
    ASSERT_TRUE(RunUntil([&] { return Frame()->CloudProgress() && Frame()->CloudProgress()->isVisible(); }, 10000));
    CFileProgress* pBox = Frame()->CloudProgress();
    EXPECT_EQ(pBox->windowTitle(), QStringLiteral("CLOUD Buffering..."));
    EXPECT_TRUE(pBox->Text().contains(QStringLiteral("ptk '4711' buffering, Please wait")))
        << pBox->Text().toStdString();
    const int nStart = pBox->Pos();
    EXPECT_TRUE(RunUntil([&] { return pBox->Pos() >= nStart + 2; }, 10000)) << pBox->Pos();
    EXPECT_LT(pBox->Pos(), CMainFrame::kCloudProgressMax);
}

TEST_F(FrameTimerSteps, APlayedStreamingSongIsReportedToTheCloudClient)
{
    SetIni("CCloudView\\ptk", "bServerAppend", "1");
    SetIni("CCloudView\\ptk", "strMail", "singer");
    SetIni("CCloudView\\ptk", "strPassword", "sing-along");
    ASSERT_TRUE(StartPlayer());
    const QString strFolder = Root() + "/demo";
    QDir().mkpath(strFolder);
    const QStringList songs = DemoSongs(strFolder);
    ASSERT_FALSE(songs.isEmpty());
    ASSERT_NE(Frame()->GetServerView(), nullptr);
    const _ITEMINFO row = PtkRow(4711, QFileInfo(songs.front()).fileName());
    CRevListView* pServer = Frame()->GetServerView()->GetCurrentList();
    ASSERT_NE(pServer, nullptr);
    pServer->List().AppendItem(row);
    if (CRevListView* pOther = Frame()->GetServerView()->GetList(); pOther && pOther != pServer)
        pOther->List().AppendItem(row);
    CCloudWorker* pWorker = Frame()->GetRemote() ? Frame()->GetRemote()->CloudWorker() : nullptr;
    ASSERT_NE(pWorker, nullptr);

    Frame()->SetPendingPlayItem(row);
    ASSERT_TRUE(SUCCEEDED(Frame()->OpenSoundFile(0, songs.front(), 0)));
    Frame()->PlaySoundFile(0);
    ASSERT_TRUE(RunUntil([&] { return Frame()->GetPlayState() == 1 && Frame()->IsHistoryArmed(); }, 20000));
    // The song counts as played once its ten seconds ran; the request is queued at that tick.
    bool bQueued = false;
    QElapsedTimer played;
    played.start();
    ASSERT_TRUE(RunUntil(
        [&] {
            bQueued = bQueued || pWorker->GetQueuedLines().contains(QStringLiteral("ptk|logset|4711|"));
            return !Frame()->IsHistoryArmed();
        },
        30000));
    if (!bQueued)
        bQueued = LogText().contains(QStringLiteral("Cloud request ptk logset 4711")) ||
                  pWorker->GetQueuedLines().contains(QStringLiteral("ptk|logset|4711|"));
    EXPECT_GE(played.elapsed(), 8000);
    EXPECT_TRUE(bQueued) << pWorker->GetQueuedLines().join(u';').toStdString();
}

TEST_F(FrameTimerSteps, AMonitorNoticeIsLookedAtOnceAfterItSettled)
{
    ASSERT_TRUE(StartPlayer());
    App()->m_bDisplayFixed = 1;
    CDrawScreen* pScreen = Frame()->GetDrawScreen();
    ASSERT_NE(pScreen, nullptr);
    ASSERT_EQ(pScreen->MonitorCount(), 1);
    const QRect rcDesk = QGuiApplication::primaryScreen()->geometry();
    MonitorDesc panel;
    panel.strDevice = QGuiApplication::primaryScreen()->name();
    panel.rcMonitor = {rcDesk.left(), rcDesk.top(), rcDesk.right() + 1, rcDesk.bottom() + 1};
    panel.bPrimary = true;
    MonitorDesc hdmi;
    hdmi.strDevice = QStringLiteral("HDMI-1");
    hdmi.rcMonitor = {rcDesk.right() + 1, 0, rcDesk.right() + 1 + 1920, 1080};
    struct ProviderReset {
        ~ProviderReset() { SetMonitorProvider({}); }
    } reset;

    struct Case {
        const char* pszWhat;
        QList<MonitorDesc> monitors;
        bool bPlacedAgain;
    };
    const Case cases[] = {
        {"the same monitor", {panel}, false},
        {"a second monitor", {panel, hdmi}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        SetMonitorProvider([&c] { return c.monitors; });
        // Somewhere the check would not put it.
        Frame()->setGeometry(rcDesk.left() + 3, rcDesk.top() + 5, 400, 300);
        const QRect rcBefore = Frame()->geometry();
        const qsizetype nLogBefore = LogText().size();
        emit qGuiApp->screenAdded(QGuiApplication::primaryScreen());
        EXPECT_TRUE(Frame()->Devices().IsDisplayCheckPending());
        ASSERT_TRUE(RunUntil([&] { return !Frame()->Devices().IsDisplayCheckPending(); }, 10000));
        EXPECT_FALSE(Frame()->Devices().IsDisplayCheckSkipped());
        const QString strNewLog = LogText().mid(nLogBefore);
        if (c.bPlacedAgain) {
            EXPECT_TRUE(strNewLog.contains(QStringLiteral("**** CHNAGE - MONINTOR (2) *****")))
                << strNewLog.toStdString();
            // The window comes back onto its own monitor, a fifth of the width and a tenth of the
            // height in from each side.
            const QRect rcOwn = Frame()->screen()->geometry();
            const int dx = rcOwn.width() / 5, dy = rcOwn.height() / 10;
            EXPECT_EQ(Frame()->geometry(), rcOwn.adjusted(dx, dy, -dx, -dy));
        } else {
            EXPECT_FALSE(strNewLog.contains(QStringLiteral("CHNAGE - MONINTOR"))) << strNewLog.toStdString();
            EXPECT_EQ(Frame()->geometry(), rcBefore);
        }
    }
}

TEST_F(FrameTimerSteps, TheWebBackEndHearsThePlayStateEveryThreeSecondsWhileNothingChanges)
{
    // A stand-in back end on loopback that the player's web link connects to.
    QWebSocketServer server(QStringLiteral("back end"), QWebSocketServer::NonSecureMode);
    server.setSupportedSubprotocols({QStringLiteral("ws-connect")});
    const quint16 nPort = FreeLoopbackPort();
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, nPort));
    std::vector<std::unique_ptr<QWebSocket>> links;
    QElapsedTimer clock;
    clock.start();
    std::vector<qint64> playStates;  // when each play state came
    QObject::connect(&server, &QWebSocketServer::newConnection, [&] {
        while (QWebSocket* p = server.nextPendingConnection()) {
            links.emplace_back(p);
            p->sendTextMessage(remotetest::PlayerWelcome(*p));
            QObject::connect(p, &QWebSocket::textMessageReceived, [&](const QString& s) {
                if (s.contains(QStringLiteral("\"type\":\"play\"")) && s.contains(QStringLiteral("\"ram\""))) {
                    playStates.push_back(clock.elapsed());
                }
            });
        }
    });
    SetIni("Settings", "strLocalHost", "127.0.0.1");
    SetIni("Settings", "strLocalPort", QString::number(nPort));
    // The stand-in is the back end the player gave its key.
    remotetest::EnsurePlayerKey();
    ASSERT_TRUE(StartPlayer());
    ASSERT_TRUE(RunUntil([&] { return Frame()->ListServices().IsWebSocketConnected(); }, 30000));
    // The queue restore asks the stand-in for the queue and waits for its answer; count after it.
    ASSERT_TRUE(RunUntil([&] { return LogText().contains(QStringLiteral("Queue restore :")); }, 30000));
    Pump(1500);
    const size_t nBefore = playStates.size();
    // The one-second timer's every third tick, not every tick: a late tick on a loaded machine only
    // makes the gaps longer, so the gaps are checked from below.
    ASSERT_TRUE(RunUntil([&] { return playStates.size() >= nBefore + 3; }, 30000)) << playStates.size() - nBefore;
    for (size_t i = nBefore + 1; i < playStates.size(); ++i)
        EXPECT_GE(playStates[i] - playStates[i - 1], 2000) << "between play states " << i - 1 << " and " << i;

    // A notice for the web clients is taken back after two seconds, and they are told at once.
    Frame()->SetRemoteNotice(QStringLiteral("Reserve"));
    QElapsedTimer notice;
    notice.start();
    ASSERT_TRUE(RunUntil([&] { return Frame()->NumberEntry().GetRemoteNotice().isEmpty(); }, 10000));
    const qint64 msCleared = clock.elapsed();
    EXPECT_GE(notice.elapsed(), 1700);
    auto toldNearClear = [&] {
        return std::any_of(playStates.begin(), playStates.end(),
                           [&](qint64 t) { return t >= msCleared - 250 && t <= msCleared + 1500; });
    };
    EXPECT_TRUE(RunUntil(toldNearClear, 10000));
}

TEST_F(FrameTimerSteps, TheReservationServerLinkIsMadeOnlyInItsModeOnceItsWindowIsUp)
{
    peers::ReservationServerPeer peer;
    ASSERT_TRUE(peer.Listen());
    ASSERT_TRUE(StartPlayer());
    Frame()->ServerLink().SetServerPort(peer.Port());
    CWebSocketThread* pLink = Frame()->GetRemote() ? Frame()->GetRemote()->WebSocketThread() : nullptr;
    ASSERT_NE(pLink, nullptr);

    // Without a server the five-second timer looks at nothing.
    App()->m_nServerMode = 0;
    Pump(6000);
    EXPECT_FALSE(peer.HasPlayer());
    EXPECT_FALSE(pLink->IsSuspended());

    // The reservation server's mode: the web link waits, and nothing is tried before the server runs.
    App()->m_nServerMode = 1;
    ASSERT_TRUE(RunUntil([&] { return pLink->IsSuspended(); }, 8000));
    Pump(500);
    EXPECT_FALSE(peer.HasPlayer());
    EXPECT_FALSE(Frame()->IsServerConnected());

    // Its window comes up: the next tick makes the link.
    FakeCompanionWindow server(QStringLiteral("ZemoRsvSysClass2"));
    EXPECT_TRUE(RunUntil([&] { return peer.HasPlayer() && Frame()->IsServerConnected(); }, 10000));
}

TEST_F(FrameTimerSteps, StartUpStageFiveAsksTheRemoteControlToLookForItsPortAndStartsTheCompanionsBeforeTheQueue)
{
    ASSERT_TRUE(StartPlayer());
    ASSERT_TRUE(RunUntil([&] { return Frame()->GetQueueRestore() != 0; }, 20000));
    const QString strLog = LogText();
    // No remote-control program runs here: the request is logged and counted as pending.
    const qsizetype nDetect = strLog.indexOf(QStringLiteral("ControlEnable : detect"));
    const qsizetype nCameras = strLog.indexOf(QStringLiteral("USER_NOTIFY_START : 5.1 cam2web, Viewcast"));
    const qsizetype nTouch = strLog.indexOf(QStringLiteral("USER_NOTIFY_START : 5.2 Touch"));
    const qsizetype nQueue = strLog.indexOf(QStringLiteral("USER_NOTIFY_START : 5 queue restore"));
    ASSERT_GE(nDetect, 0) << strLog.toStdString();
    EXPECT_LT(nDetect, nCameras);
    EXPECT_LT(nCameras, nTouch);
    EXPECT_LT(nTouch, nQueue);
    EXPECT_GE(Frame()->GetRemote()->CompanionMessages().m_nPendingRequests, 1);
}

}  // namespace
