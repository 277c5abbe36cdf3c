#include "mainframe/MainFrame.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QMenuBar>
#include <QTcpSocket>
#include <QStatusBar>

#include <algorithm>
#include <chrono>

#include "disc/dvd/Dvd.h"
#include "disc/scsi/DiscAudio.h"
#include "disc/scsi/DiscWriter.h"
#include "engines/audio/DiscDrive.h"
#include "engines/audio/SoundCapture.h"
#include "engines/capture/FrameGrabber.h"
#include "engines/audio/SoundManager.h"
#include "engines/midi/AudioManager.h"
#include "engines/midi/MidiSongTagReader.h"
#include "disc/dvd/Dvd.h"
#include "disc/scsi/DiscAudio.h"
#include "disc/scsi/DiscWriter.h"
#include "mainframe/FrameDrawScreen.h"
#include "mainframe/FrameGlobalKeys.h"
#include "screen/d3d/DrawSecondary.h"
#include "screen/overlays/ScoreOverlay.h"
#include "mainframe/adapters/FrameAnnounceViews.h"
#include "mainframe/adapters/FrameBrowserServices.h"
#include "mainframe/adapters/FrameLibraryServices.h"
#include "mainframe/adapters/FrameSettingsServices.h"
#include "mainframe/playback/MediaSource.h"
#include "mainframe/remote/FrameRemote.h"
#include "screen/cdg/SuperCdg.h"
#include "screen/d3d/DrawScreen.h"
#include "screen/d3d/DrawSecondary.h"
#include "screen/overlays/ScoreOverlay.h"
#include "platform/KeptFile.h"
#include "platform/LocalBridge.h"
#include "engines/audio/PcmRing.h"
#include "shell/RecRedirector.h"
#include "shell/IniFile.h"
#include "lists/PlaylistFile.h"
#include "shell/Log.h"
#include "shell/Paths.h"
#include "shell/RegisteredMessages.h"
#include "shell/SystemLoadMonitor.h"

#include <QFileInfo>
#include <fstream>

// ---- list services ---------------------------------------------------------------------------------

CMainFrameListServices::CMainFrameListServices(CMainFrame* pFrame) : m_pFrame(pFrame) {}

void CMainFrameListServices::SetPendingGraphics(const QByteArray& graphics)
{
    m_pFrame->SetPendingGraphics(reinterpret_cast<const BYTE*>(graphics.constData()),
                                 static_cast<DWORD>(graphics.size()));
}

// ---- the frame ---------------------------------------------------------------------------------------

CMainFrame::CMainFrame(QWidget* pParent) : QMainWindow(pParent), m_listServices(this)
{
    setWindowTitle(QStringLiteral("KT420 Mini"));
    resize(1024, 640);
    auto* pCentre = new QLabel(QStringLiteral("KT420 Mini"), this);
    pCentre->setAlignment(Qt::AlignCenter);
    setCentralWidget(pCentre);

    CreateFrameMenus();
    CreateStatusPanes();
    ReadToolsSettings();
    m_pSystemLoad = std::make_unique<CSystemLoadMonitor>();
    m_pSystemLoad->Initialize();

    m_clock.SetNow([] {
        using namespace std::chrono;
        return static_cast<DWORD>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    });
    m_clock.SetYield([] {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });

    const CTunedeckApp* pApp = TheApp();
    m_clock.ChoosePeriods(pApp && pApp->m_bSlowProcessor);

    CreateMessageWindow(this, {QString::fromLatin1(kszWindowClass), windowTitle(), true});
    m_listServices.SetFrame(GetSafeHwnd());
    // Other programs (the upgrader, the touch-screen list) reach the player through its class.
    if (!platform::ListenForOtherPrograms(GetSafeHwnd()))
        PrintMessage("CMainFrame : not reachable by other programs\n");

    // The window timers: countdowns, load display, the reservation-server link, redraw after a move.
    SetTimer(TIMER_QUARTER, 250);
    SetTimer(TIMER_LOAD, 1000);
    SetTimer(TIMER_DRIVES, 3000);
    SetTimer(TIMER_SERVER_LINK, 5000);
    SetTimer(TIMER_REDRAW, 50);
    WatchDisplays();
    SetScreenFrame(this);
    InstallMidiSongTagReader();
    // The tick and the decode thread run from here on; with no song queued they find nothing to do.
    if (m_vedoradavaTimer.Start(m_clock.GetTimerDelay(), [this] { VedoradavaTimerProc(this); }))
        m_clock.SetTimerActive(1);
    else
        PrintMessage("CMainFrame : the sound timer did not start\n");
    m_mediaQueue.StartDecodeThread([this] { DecodeAndRender(); });
    // The keys reach the player while another program is in front, where the desktop allows it.
    m_pGlobalKeys = std::make_unique<CGlobalHotKeys>(*this);
    m_pGlobalKeys->Register();
    m_bCreated = true;
}

CMainFrame::~CMainFrame()
{
    platform::SetKeptFileNotice(nullptr);
    m_pGlobalKeys.reset();
    DestroyLibraryViews();
    StopRemote();
    DestroyViews();
    if (GetScreenFrame() == this)
        SetScreenFrame(nullptr);
    m_pScreen = nullptr;
    m_clock.SetTimerActive(0);
    m_vedoradavaTimer.Stop();
    m_mediaQueue.StopDecodeThread();
    while (PopMediaSource() > 0) {}
    m_mediaQueue.JoinFreeWorkers();
    DropServerSocket();
    m_pAudioManager.reset();
    // The bell's buffer belongs to the device that goes here.
    m_pEffectSound.reset();
    m_pSoundManager.reset();
    FreeDiscObjects();
    m_pScoreOverlay.reset();
    m_pDrawSecondary.reset();
    m_pScreenLayers.reset();
    m_pDrawScreen.reset();
    DestroyMessageWindow();
}

HRESULT CMainFrame::InitDirectSound(const QString& strDevice)
{
    // A song may not play on the device that goes away.
    if (m_pSoundManager && m_nPlayState != 0)
        StopSoundFile(100, 0);
    m_pEffectSound.reset();
    if (m_pAudioManager)
        m_pAudioManager->AttachAudioDevice(nullptr);
    m_pSoundManager.reset();
    QString strOutput = strDevice, strCapture;
    if (strOutput.isEmpty()) {
        ListSoundDevices();
        const CIniFile* pIni = GetAppIniFile();
        auto index = [pIni](const char* szKey) {
            return pIni ? ReadCheckedInt(*pIni, QStringLiteral("Settings"), QString::fromLatin1(szKey), 0) : 0;
        };
        m_devices.ChooseDrivers(index("nSoundDriverIndex"), index("nCaptureDriverIndex"), index("nWebcamDriverIndex"));
        if (m_devices.SoundDriverIndex() > 0)
            strOutput = m_devices.ChosenOutput();
        // The chosen microphone, else the default one: performances are recorded from it.
        strCapture = m_devices.ChosenCapture();
    }
    auto p = std::make_unique<CSoundManager>();
    const HRESULT hr = p->Initialize(strOutput, strCapture);
    if (FAILED(hr)) {
        PrintMessage("InitDirectSound : %x\n", static_cast<unsigned>(hr));
        return hr;
    }
    PrintMessage("StrreamingSound()\n");
    m_devices.SetCaptureReady(p->GetDevice() && p->GetDevice()->HasCapture());
    if (m_devices.IsCaptureReady())
        PrintMessage("CaptureSound()\n");
    m_pSoundManager = std::move(p);
    if (m_pAudioManager)
        m_pAudioManager->AttachAudioDevice(m_pSoundManager->GetDevice());
    return S_OK;
}

void CMainFrame::ListSoundDevices()
{
    m_devices.SetSoundDevices(CSoundManager::ListOutputDevices(), CSoundManager::ListCaptureDevices());
}

HRESULT CMainFrame::InitDirectSound(std::unique_ptr<platform::AudioDevice> pDevice)
{
    auto p = std::make_unique<CSoundManager>();
    const HRESULT hr = p->Initialize(std::move(pDevice));
    if (FAILED(hr)) {
        PrintMessage("InitDirectSound : %x\n", static_cast<unsigned>(hr));
        return hr;
    }
    if (m_pAudioManager)
        m_pAudioManager->AttachAudioDevice(nullptr);
    m_pSoundManager = std::move(p);
    if (m_pAudioManager)
        m_pAudioManager->AttachAudioDevice(m_pSoundManager->GetDevice());
    return S_OK;
}

HRESULT CMainFrame::InitDirectAudio(std::unique_ptr<platform::IMidiOutProvider> pProvider, bool bStartTimer)
{
    m_pAudioManager.reset();
    m_pAudioManager = std::make_unique<CAudioManager>(std::move(pProvider));
    m_pAudioManager->Initialize(bStartTimer);
    // The built-in synthesiser plays through the player's own sound device.
    if (m_pSoundManager)
        m_pAudioManager->AttachAudioDevice(m_pSoundManager->GetDevice());
    // The chosen MIDI output row; one beyond the list is the default row.
    const CIniFile* pIni = GetAppIniFile();
    const int n = pIni ? ReadCheckedInt(*pIni, QStringLiteral("Settings"), QStringLiteral("nMidiDriverIndex"), 0) : 0;
    SelectMidiDriver(n);
    return S_OK;
}

LRESULT CMainFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_USER_THREAD_NOTIFY)
        return OnUserThreadNotify(wParam, lParam);
    if (message == WM_COPYDATA)
        return OnCopyData(reinterpret_cast<const platform::COPYDATASTRUCT*>(lParam));
    if (message == regmsg::UPM_MAILDIALOG_HANDLE_MSG)
        return 0;
    if (message == regmsg::UPM_CMD_PROCESS_HANDLE)
        return OnCmdProcessHandle(wParam, lParam);
    if (message == regmsg::UPM_CMD_LINE)
        return OnCmdLine(wParam, lParam);
    if (message == regmsg::UPM_CMD_FINISHED)
        return OnCmdFinished(wParam, lParam);
    if (message == regmsg::UPM_WEBSOCKET_FRAME)
        return OnWebSocketFrame(wParam, lParam);
    if (message == WM_CLOUD_RESULT)
        return OnCloudResult(wParam, lParam);
    if (message == kWmBackgroundLayer) {
        if (m_bBackgroundLayer)
            UpdateBackgroundLayer();
        return 0;
    }
    if (message == regmsg::UWM_KEYBOARD_USER_MSG)
        return OnKeyboardUserMsg(lParam);
    return CMessageWindow::WindowProc(message, wParam, lParam);
}

LRESULT CMainFrame::OnUserThreadNotify(WPARAM wParam, LPARAM lParam)
{
    const int nCase = LOWORD(wParam);
    const int nCode = HIWORD(wParam);
    std::lock_guard frameLock(m_hFrameMutex);
    switch (nCase) {
    case NOTIFY_STARTUP_STAGE3:
    case NOTIFY_STARTUP_STAGE4: {
        if (nCase == NOTIFY_STARTUP_STAGE4 && m_bInStage3) {
            // The frame mutex lets its own thread in again: stage 4 waits until stage 3 is through.
            PrintMessage("CMainFrame::OnUserThreadNotify : start-up stage 11 waits for stage 1\n");
            m_bStage4Deferred = true;
            return 0;
        }
        {
            std::lock_guard lock(m_mutex);
            m_stages.push_back(nCase);
        }
        PrintMessage("CMainFrame::OnUserThreadNotify : start-up stage %d (%ld)\n", nCase, static_cast<long>(lParam));
        if (nCase == NOTIFY_STARTUP_STAGE3) {
            m_bInStage3 = true;
            OnStartupStage3();
            m_bInStage3 = false;
            if (std::exchange(m_bStage4Deferred, false))
                PostMessage(WM_USER_THREAD_NOTIFY, NOTIFY_STARTUP_STAGE4, 1);
        } else {
            OnStartupStage4();
        }
        return 0;
    }
    case NOTIFY_PLAY_STATE: UpdatePlayState(nCode, lParam); return 0;
    case NOTIFY_PANEL_COMMAND: {
        QString strText;
        if (const CListNoticeText* p = platform::CurrentPayloadAs<CListNoticeText>())
            strText = p->strText;
        DispatchPanelCommand(nCode, lParam, strText);
        return 0;
    }
    case NOTIFY_CDG_PACKETS: OnCdgPackets(); return 0;
    case NOTIFY_PLAY_FILE: OnBackgroundFile(nCode); return 0;
    case NOTIFY_PROGRESS: UpdateProgress(nCode, lParam); return 0;
    case NOTIFY_SWITCH_VIEW: RefreshPanelViews(); return 0;
    case NOTIFY_QUEUE:
        // The Queue the last run left comes back from its file; the web back end's queue joins it.
        if (m_song.GetQueueRestore() == 1) {
            RestoreQueue();
            MergeWebQueue();
        }
        WriteQueueFile();
        return 0;
    case NOTIFY_ROTATION_TREE: OnRotationNotice(nCode); return 0;
    case NOTIFY_MIXER_UPDATE: OnMixerUpdate(static_cast<int>(lParam)); return 0;
    default:
        // 2, 9, 13 and anything beyond 14 have no poster.
        return 0;
    }
}

void CMainFrame::OnStartupStage3()
{
    PrintMessage("CMainFrame : sound timer %u ms\n", m_clock.GetVedoradavaPeriod());
    // The player's own frame gets its devices and windows; a frame made by a test or a tool has its
    // own, and only the playback devices a caller did not give.
    if (CTunedeckApp* pApp = TheApp(); pApp && pApp->GetMainFrame() == this) {
        // The library's rows are read while the devices and windows are made.
        if (const CIniFile* pIni = GetAppIniFile())
            PrefetchTextPlaylist(pIni->ReadString(QStringLiteral("ListLoadFile"), QStringLiteral("CServerView")));
        if (!StartDevices()) {
            PostMessage(WM_CLOSE, 0, 0);
            return;
        }
        CreateListHost();
        EnsureMediaViews();
        EnsureLibraryViews();
    } else {
        if (!m_pSoundManager && FAILED(InitDirectSound(QString())))
            PrintMessage("ERROR: InitDirectSound\n");
        if (!m_pAudioManager)
            InitDirectAudio();
        // The player's own frame made these with its screen.
        InitScreenExtras();
    }
    PrintMessage("CMainFrame::OnUserThreadNotify() 3.1 Screen OK\n");
    ReadPanelSettings();
    // The karaoke screen as the last run left it.
    if (const CIniFile* pIni = GetAppIniFile();
        pIni && (pIni->GetInt(QStringLiteral("PanelControl"), QStringLiteral("bShowScreen"), 1) != 0) !=
                    (m_panel.GetShowScreen() != 0))
        PostMessage(WM_USER_THREAD_NOTIFY, NotifyWParam(NOTIFY_PANEL_COMMAND, panelcmd::SCREEN), 0);
    PostPanelPositions();
    ShowPanelSettings();
    RefreshListFonts();
    PrintMessage("CMainFrame::OnUserThreadNotify() 3.2 Control OK\n");
    PrintMessage("CMainFrame::OnUserThreadNotify() 3.4 ListLoad \n");
    LoadAnnounceLists();
    // A camera background needs a camera that opens.
    if (m_panel.GetBackgroundMode() == 3 && !m_devices.HasWebcam())
        m_panel.SetBackgroundMode(1);
    SetBackgroundMode(m_panel.GetBackgroundMode());
    SetForegroundLayer(m_panel.GetForeground());
    SetVocalMode(m_panel.GetVocalPos());
    ShowPanelStates();
    CreateRemote();
    InstallEffectSounds();
    PrintMessage("CMainFrame::OnUserThreadNotify() 3.START OK\n");
}

void CMainFrame::OnStartupStage4()
{
    PrintMessage("USER_NOTIFY_START : 4.1 SerialPort\n");
    if (InitControlPort() != 0)
        PrintMessage("ERROR, InitControlPort\n");
    CTunedeckApp* pApp = TheApp();
    PrintMessage("USER_NOTIFY_START : 4.2 m_bFullScreen %d\n", pApp ? static_cast<int>(pApp->m_bFullScreen) : 0);
    if (m_pDrawScreen) {
        m_pDrawScreen->raise();
        m_pDrawScreen->activateWindow();
    }
    SetRenderEvent();
    // The background layer's first item.
    PostMessage(kWmBackgroundLayer, 110, 0);
    m_dwStartTime = Now();
    // What stage 3 posted (the panel's slider positions, the views' own requests) is served now,
    // before anything of this stage acts on it.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // After the window is shown: stage 5, the queue restore, follows in three seconds.
    SetTimer(TIMER_STARTUP_STAGE5, 3000);
    SetTimer(TIMER_AUTO_START, 10000);
    if (pApp && pApp->m_bServerStart)
        SetTimer(TIMER_SERVER_LINK, 1000);
    // Songs named on the command line are queued and the first starts.
    if (pApp && pApp->GetMainFrame() == this) {
        const QStringList songs = CommandLineSongs(pApp->Arguments());
        // Posted: the first song plays after the slider positions stage 3 posted are applied.
        if (QueueSongFiles(songs) > 0 && m_nPlayState == 0)
            PostMessage(WM_USER_THREAD_NOTIFY, NotifyWParam(NOTIFY_PANEL_COMMAND, panelcmd::PLAY), 0);
    }
    PrintMessage("USER_NOTIFY_START : 4. START OK\n");
}

LRESULT CMainFrame::OnCmdProcessHandle(WPARAM wParam, LPARAM)
{
    m_dwCmdProcessId = static_cast<DWORD>(wParam);
    if (m_pRemote)
        m_pRemote->ChildProgress().OnCmdProcessHandle(wParam);
    return 0;
}

LRESULT CMainFrame::OnCmdLine(WPARAM, LPARAM)
{
    if (const QString* pLine = platform::CurrentPayloadAs<QString>()) {
        m_strLastCmdLine = *pLine;
        if (m_pRemote)
            m_pRemote->ChildProgress().OnCmdLine(*pLine);
    }
    return 0;
}

LRESULT CMainFrame::OnCmdFinished(WPARAM, LPARAM)
{
    m_dwCmdProcessId = 0;
    if (m_pRemote)
        m_pRemote->ChildProgress().OnCmdFinished();
    return 0;
}

void CMainFrame::ReadToolsSettings()
{
    // The CD+G Screen page writes these two to the settings file.
    if (const CIniFile* pIni = GetAppIniFile()) {
        m_nToolsDuration = pIni->GetInt(QStringLiteral("CToolsSetting"), QStringLiteral("Duration"), 1);
        m_nToolsSchedule = pIni->GetInt(QStringLiteral("CToolsSetting"), QStringLiteral("Schedule"), 1);
    }
    if (CTunedeckApp* pApp = TheApp()) {
        m_screenExtras.SetSponsorAddress(
            pApp->GetProfileString(QStringLiteral("CToolsSetting"), QStringLiteral("SponsorAddress")));
    }
    // A file in the documents folder switches the sponsor banner off whatever the settings say.
    if (QFileInfo::exists(GetDocumentsAppPath(QStringLiteral("Duration-none.txt"))) ||
        QFileInfo::exists(GetDocumentsAppPath(QStringLiteral("Duration-none.txt.txt"))))
        m_nToolsDuration = 0;
}

QString CMainFrame::LoadPaneText() const
{
    // A counter that failed reads as a negative or huge value: the pane shows only 0..100.
    return QString::asprintf("CPU%3d%% RAM%3d%% FPS %d", std::clamp(m_nCpuLoad, 0, 100), std::clamp(m_nRamLoad, 0, 100),
                             std::max(m_nFps, 0));
}

void CMainFrame::OnLoadTimer()
{
    m_nCpuLoad = m_pSystemLoad ? std::clamp(static_cast<int>(m_pSystemLoad->GetTotalProcessorLoad()), 0, 100) : 0;
    // Memory load from the kernel's totals, in whole per cent.
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    long long nValue = 0, nTotal = 0, nAvailable = 0;
    std::string unit;
    while (meminfo >> key >> nValue >> unit) {
        if (key == "MemTotal:")
            nTotal = nValue >> 10;
        else if (key == "MemAvailable:")
            nAvailable = nValue >> 10;
    }
    m_nRamLoad = nTotal > 0
                     ? static_cast<int>(static_cast<double>(nTotal - nAvailable) / static_cast<double>(nTotal) * 100)
                     : 0;
    if (m_pLoadPane)
        m_pLoadPane->setText(LoadPaneText());
    ++m_nLoadTicks;
}

std::vector<int> CMainFrame::StartupStages() const
{
    std::lock_guard lock(m_mutex);
    return m_stages;
}
