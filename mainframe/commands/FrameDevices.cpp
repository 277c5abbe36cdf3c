// The frame's windows made at device start-up: the karaoke screen and the playlist host whose Queue
// the songs play from, and the songs given on the command line, queued and started.
#include <algorithm>

#include <QFileInfo>
#include <QScreen>

#include "library/recording/RecordingView.h"
#include "lists/PlaylistView.h"
#include "lists/RevListView.h"
#include "lists/SongList.h"
#include "mainframe/FrameDrawScreen.h"
#include "mainframe/MainFrame.h"
#include "mainframe/playback/MediaSource.h"
#include "score/ScoreCtrl.h"
#include "screen/d3d/DrawScreen.h"
#include "shell/IniFile.h"
#include "shell/Log.h"
#include "shell/SystemInfo.h"

namespace {

// A karaoke screen that opens over the window on the window's own monitor goes beside the window,
// into the widest free band, as large as fits up to its own size. Without such a band it goes to the
// monitor's lower right corner at no more than half the monitor's width and height, so that the
// window's menus, tree and pane stay in sight; false then.
bool PlaceScreenBesideWindow(CDrawScreen& screen, const QRect& rcWindow)
{
    QScreen* pMonitor = screen.screen();
    if (!pMonitor || screen.IsFullScreen() || !screen.geometry().intersects(rcWindow))
        return true;
    const QRect area = pMonitor->availableGeometry();
    if (!area.intersects(rcWindow))
        return true;
    constexpr int kGap = 8, kLeast = 240;
    const QRect bands[] = {
        QRect(QPoint(rcWindow.right() + 1 + kGap, area.top()), area.bottomRight()),
        QRect(area.topLeft(), QPoint(rcWindow.left() - 1 - kGap, area.bottom())),
        QRect(QPoint(area.left(), rcWindow.bottom() + 1 + kGap), area.bottomRight()),
        QRect(area.topLeft(), QPoint(area.right(), rcWindow.top() - 1 - kGap)),
    };
    QRect best;
    for (size_t i = 0; i < std::size(bands); ++i) {
        const QRect& band = bands[i];
        if (band.width() <= 0 || band.height() <= 0)
            continue;
        QSize size = screen.size();
        if (size.width() > band.width() || size.height() > band.height())
            size = size.scaled(band.size(), Qt::KeepAspectRatio);
        if (size.width() < kLeast || size.width() * size.height() <= best.width() * best.height())
            continue;
        // Level with the window's top beside it, with its left edge above or below it.
        QPoint at = i < 2 ? QPoint(i == 0 ? band.left() : band.right() + 1 - size.width(), rcWindow.top())
                          : QPoint(rcWindow.left(), i == 2 ? band.top() : band.bottom() + 1 - size.height());
        at.setX(std::clamp(at.x(), band.left(), band.right() + 1 - size.width()));
        at.setY(std::clamp(at.y(), band.top(), band.bottom() + 1 - size.height()));
        best = QRect(at, size);
    }
    if (best.isValid()) {
        screen.setGeometry(best);
        return true;
    }
    QSize size = screen.size();
    const QSize half(area.width() / 2, area.height() / 2);
    if (size.width() > half.width() || size.height() > half.height())
        size = size.scaled(half, Qt::KeepAspectRatio);
    screen.setGeometry(QRect(QPoint(area.right() + 1 - size.width(), area.bottom() + 1 - size.height()), size));
    return false;
}

}  // namespace

void CMainFrame::PlaceScreenClearOfWindow()
{
    if (!m_pDrawScreen || PlaceScreenBesideWindow(*m_pDrawScreen, frameGeometry()))
        return;
    const QRect g = m_pDrawScreen->geometry();
    PrintMessage("PlaceScreen : no room beside the window on this monitor, the screen is at %d,%d %dx%d\n", g.x(),
                 g.y(), g.width(), g.height());
    ShowStatusMessage(
        QStringLiteral("The karaoke screen covers the window's lower right corner: this monitor has no "
                       "room beside the window (Ctrl+N brings the window to the front)"));
}

HRESULT CMainFrame::InitDirectDraw()
{
    if (m_pDrawScreen)
        return S_OK;
    auto pScreen = std::make_unique<CDrawScreen>();
    if (!pScreen->CreateScreen()) {
        PrintMessage("InitDirectDraw : the screen window was not made\n");
        return S_OK;  // the player runs on without a karaoke screen
    }
    m_pDrawScreen = std::move(pScreen);
    // What a screen reader hears of the screen while a song with words plays.
    m_pDrawScreen->m_fnLyricLine = [this] {
        const CMediaSource* pHead = m_nPlayState != 0 ? GetHead() : nullptr;
        return pHead && pHead->m_pScore ? pHead->m_pScore->CurrentLyricLine() : QString();
    };
    m_pScreenLayers = std::make_unique<CDrawScreenLayers>(m_pDrawScreen.get());
    // The jukebox keys work in the karaoke screen as in the frame.
    m_pDrawScreen->installEventFilter(this);
    SetScreen(m_pScreenLayers.get());
    return S_OK;
}

void CMainFrame::CreateListHost()
{
    if (!OnCreateClient())
        PrintMessage("CMainFrame : the window's views could not be made\n");
    CreateControlPane();
    RestoreWindowPlacement();
    if (const CIniFile* pIni = GetAppIniFile();
        m_pDrawScreen && pIni &&
        ReadCheckedInt(*pIni, QStringLiteral("CDrawScreen"), QStringLiteral("WndLeft"), -1) == -1)
        PlaceScreenClearOfWindow();
    OnUpdateFrameTitle();
}

QStringList CMainFrame::CommandLineSongs(const QStringList& arrArgs)
{
    QStringList songs;
    for (int i = 1; i < arrArgs.size(); ++i) {
        const QString& a = arrArgs[i];
        if (a.startsWith(u'-'))
            continue;
        const QFileInfo fi(a);
        if (fi.isFile())
            songs << fi.absoluteFilePath();
        else
            PrintMessage("Command line : no song file %s\n", qUtf8Printable(a));
    }
    return songs;
}

int CMainFrame::QueueSongFiles(const QStringList& songs)
{
    if (!m_pQueueList)
        return 0;
    int n = 0;
    for (const QString& s : songs) {
        const QFileInfo fi(s);
        if (m_pQueueList->AddMediaFile(fi.fileName(), fi.absolutePath()) >= 0)
            ++n;
    }
    if (n > 0)
        WriteQueueFile();
    return n;
}

int g_nEnableButtons = 0;

int CMainFrame::InitControlPort()
{
    CTunedeckApp* pApp = TheApp();
    if (const CIniFile* pIni = GetAppIniFile(); pApp && pIni) {
        pApp->m_bProgramMode = pIni->GetInt(QStringLiteral("Settings"), QStringLiteral("bProgramMode"), 1);
        m_nCoinCount = pIni->GetInt(QStringLiteral("Settings"), QStringLiteral("CoinCount"), 0);
        // The stored count is the credit balance the guests paid for: it survives a restart.
        m_numberEntry.SetCredit(std::max(0, m_nCoinCount));
    }
    m_strComPorts = GetDeviceClassNames(QStringLiteral("Ports"));
    ReadCommSettings();
    if (m_pRecordingView)
        m_pRecordingView->UpdateRecordState();
    // The mixer link from its settings; the disc button follows the control port while none runs.
    if (m_pMixerView) {
        ReopenMixer();
    } else if (m_comm.bControlPort) {
        g_nEnableButtons |= 1;
    } else {
        g_nEnableButtons &= ~1;
    }
    return 0;
}
