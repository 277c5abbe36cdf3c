// The frame's periodic steps that act on what others see: the cloud service hears of a played
// catalogue song, the touch lists see an overlay end, the web clients' notice runs out, the pointer
// is parked off a screen that covers the desktop, and a monitor that came or went has the windows
// placed again.
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

#include "lists/ItemLine.h"
#include "lists/SongList.h"
#include "mainframe/MainFrame.h"
#include "mainframe/playback/MediaSource.h"
#include "mainframe/remote/FrameRemote.h"
#include "remote/companions/SharedScreenMemory.h"
#include "disc/tools/FileDialogs.h"
#include "remote/websocket/WebMessage.h"
#include "screen/d3d/DrawScreen.h"
#include "screen/d3d/Monitors.h"
#include "screen/d3d/ScreenDevice.h"
#include "shell/Log.h"
#include "shell/ProcessHelpers.h"
#include "announce/MessageView.h"

namespace {
constexpr DWORD kCursorRestMs = 5000;
constexpr DWORD kDeviceSettleMs = 750;

// A rectangle shrunk by a fifth of its width and a tenth of its height on each side.
QRect Inset(const QRect& rc)
{
    const int dx = rc.width() / 5, dy = rc.height() / 10;
    return rc.adjusted(dx, dy, -dx, -dy);
}

bool IsPtkCloudRow(const _ITEMINFO& row)
{
    return (row.dwFlags & ITEM_CLOUD) && itemlist::Text(row.szLanguage) == QLatin1String("ptk");
}
}  // namespace

// ---- timer 3000 ----------------------------------------------------------------------------------------

void CMainFrame::OnHistoryDue()
{
    if (m_nPlayState == 0 || m_song.GetPlayKind() != 0)
        return;
    _ITEMINFO playing{};
    bool bHavePlaying = false;
    {
        std::lock_guard lock(m_mediaQueue.Lock());
        if (const CMediaSource* pHead = GetHead()) {
            playing = pHead->m_Item;
            bHavePlaying = true;
        }
    }
    // The streaming service counts its plays: a song of its catalogue that joined "My Server" is
    // reported once it counted as played.
    if (bHavePlaying && IsPtkCloudRow(playing) && m_pServerList && m_pRemote) {
        const QString strIndex = itemlist::Text(playing.szIndex);
        for (int i = 0; i < m_pServerList->GetItemCount(); ++i) {
            const _ITEMINFO* pRow = m_pServerList->ItemAt(i);
            if (!pRow || !IsPtkCloudRow(*pRow))
                continue;
            const bool bSame = playing.nCloudNumber != 0 ? pRow->nCloudNumber == playing.nCloudNumber
                                                         : itemlist::Text(pRow->szIndex) == strIndex;
            if (!bSame)
                continue;
            const int nTrack = pRow->nCloudNumber != 0 ? pRow->nCloudNumber
                                                       : LeadingNumber(itemlist::Text(pRow->szIndex));
            Json::Value args(Json::objectValue);
            args["track"] = nTrack;
            std::string json = webmsg::WriteJson(args);
            while (!json.empty() && json.back() == '\n')
                json.pop_back();
            m_pRemote->PostCloudRequest(QStringLiteral("logset"), QStringLiteral("ptk"), json);
            break;
        }
    }
    WritePlayedSong();
    ChargePlayedSong();
}

void CMainFrame::EndTextSlot(int nSlot)
{
    if (nSlot < 0 || nSlot >= static_cast<int>(m_screenState.m_arrTextBands.size()))
        return;
    CTextBand& band = m_screenState.m_arrTextBands[static_cast<size_t>(nSlot)];
    band.m_nCountdown = 0;
    band.m_bActive = FALSE;
    // The touch lists take the overlay away when its slot says so.
    if (m_pRemote)
        if (SharedScreenMemory* pShared = m_pRemote->SharedMemory())
            pShared->MarkSlot(nSlot + 1, 3);
    // The banner slot has no button of its own in the message view.
    if ((nSlot == 0 || nSlot == 2) && m_pMessageView)
        m_pMessageView->UpdateButtons();
}

void CMainFrame::OnWebNoticeTick()
{
    if (m_numberEntry.TickRemoteNoticeCountdown()) {
        m_numberEntry.SetRemoteNotice(QString());
        if (m_pRemote)
            m_pRemote->WebSender().SendWebPlayState();
        SetRenderEvent();
    }
}

// ---- timer 3004 ----------------------------------------------------------------------------------------

bool CMainFrame::IsScreenCoveringDesktop() const
{
    if (!m_panel.GetShowScreen() || !m_pDrawScreen || !m_pDrawScreen->isVisible() || !m_pDrawScreen->IsFullScreen())
        return false;
    const QScreen* pScreen = m_pDrawScreen->screen();
    return pScreen && m_pDrawScreen->frameGeometry().contains(pScreen->geometry());
}

void CMainFrame::OnLoadTimerSteps()
{
    if (m_nLoadTicks % 3 == 0 && m_pRemote)
        m_pRemote->WebSender().SendWebPlayState();

    // A pointer left resting on the karaoke screen is moved to the edge, out of the singers' view.
    if (m_pDrawScreen && m_pDrawScreen->MouseMoved() && QGuiApplication::screens().size() == 1 &&
        IsScreenCoveringDesktop() && ScreenTimeMs() - m_pDrawScreen->LastMouseMoveTime() > kCursorRestMs) {
        const QRect rcDesktop = QGuiApplication::primaryScreen()->virtualGeometry();
        const QPoint ptEdge(rcDesktop.left(), rcDesktop.top() + rcDesktop.height() / 2);
        m_pDrawScreen->PointerParkedAt(ptEdge);
        QCursor::setPos(ptEdge);
    }

    if (CFileProgress* pProgress = m_pCloudProgress.data(); pProgress && pProgress->isVisible()) {
        if (pProgress->Pos() < kCloudProgressMax - 1)
            pProgress->SetPos(pProgress->Pos() + 1);
        pProgress->repaint();
    }

    if (m_devices.TakeSettledCheck(Now(), kDeviceSettleMs)) {
        CTunedeckApp* pApp = TheApp();
        if (!m_devices.IsDisplayCheckSkipped() && pApp && pApp->m_bDisplayFixed && m_pDrawScreen) {
            const QStringList lines = ProbeDisplays();
            const QRect rcDesktop = QGuiApplication::primaryScreen()
                                        ? QGuiApplication::primaryScreen()->virtualGeometry()
                                        : QRect();
            if (lines.size() != m_pDrawScreen->MonitorCount() && !rcDesktop.isEmpty()) {
                PrintMessage("**** CHNAGE - MONINTOR (%d) *****\n", static_cast<int>(lines.size()));
                if (const QScreen* pOwn = screen()) {
                    setGeometry(Inset(pOwn->geometry()));
                    if (pApp->m_bTapboard)
                        SendToTapboard(1010,
                                       QString::asprintf("%d,%d", pOwn->geometry().width(), pOwn->geometry().height()),
                                       3);
                }
                const bool bTopmost = m_pDrawScreen->IsFullScreen();
                if (bTopmost)
                    m_pDrawScreen->ToggleTopmost();
                if (const QScreen* pScreenMonitor = m_pDrawScreen->screen())
                    m_pDrawScreen->setGeometry(Inset(pScreenMonitor->geometry()));
                if (m_pDrawScreen->IsFrameBlack())
                    m_pDrawScreen->ScheduleDeviceReset();
                if (bTopmost)
                    m_pDrawScreen->ToggleTopmost();
                if (!m_pDrawScreen->IsPrimaryMonitor(
                        m_pDrawScreen->GetMonitorDeviceName(m_pDrawScreen->TargetMonitor())))
                    CDrawScreen::RunPortprobe();
            }
        }
        m_devices.EndDisplayCheck();
    }

    // The power prompt blinks once a frame.
    if (m_numberEntry.GetPowerEntry())
        SetRenderEvent();
}

QStringList CMainFrame::ProbeDisplays()
{
    // The same list the screen window counted its monitors from.
    QStringList lines;
    for (const MonitorDesc& d : EnumDisplayMonitors())
        lines << QStringLiteral("%1 %2x%3").arg(d.strDevice).arg(d.rcMonitor.Width()).arg(d.rcMonitor.Height());
    return lines;
}

void CMainFrame::ArmDeviceCheck(bool bSkip)
{
    m_devices.ArmDisplayCheck(Now(), bSkip);
}

void CMainFrame::WatchDisplays()
{
    if (!qGuiApp || !m_devices.StartWatchingDisplays())
        return;
    connect(qGuiApp, &QGuiApplication::screenAdded, this, [this](QScreen*) { ArmDeviceCheck(); });
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, [this](QScreen*) { ArmDeviceCheck(); });
}

// ---- timer 8000 ----------------------------------------------------------------------------------------

void CMainFrame::OnStartupStage5()
{
    KillTimer(TIMER_STARTUP_STAGE5);
    // The companions first (the remote control is asked to look for its port), then the saved queue.
    OnRemoteStage5();
    if (m_pDrawScreen && m_pDrawScreen->isVisible())
        ForceForegroundWindow(m_pDrawScreen.get());
    PrintMessage("USER_NOTIFY_START : 5 queue restore\n");
    m_song.SetQueueRestore(1);
    PostMessage(WM_USER_THREAD_NOTIFY, NotifyWParam(NOTIFY_QUEUE, 0), 0);
    if (m_pRemote)
        m_pRemote->WebSender().SendWebConnectState();
}
