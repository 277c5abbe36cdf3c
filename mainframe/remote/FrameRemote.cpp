// The frame's remote side: creation at start-up stage 3, the companions at stage 5, and the stop at
// the frame's close; the frame's WM_COPYDATA and UPM_WEBSOCKET_FRAME come here.
#include "mainframe/remote/FrameRemote.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSaveFile>

#include <cstring>

#include "library/hosts/ServerView.h"
#include "lists/SongList.h"
#include "mainframe/MainFrame.h"
#include "engines/audio/SoundFile.h"
#include "engines/audio/StreamingSound.h"
#include "mainframe/playback/MediaSource.h"
#include "mainframe/remote/SongbookJson.h"
#include "mainframe/views/CloudView.h"
#include "platform/KeptFile.h"
#include "remote/update/StartupUpdate.h"
#include "remote/update/VolumeWatch.h"
#include "screen/d3d/DrawScreen.h"
#include "shell/Log.h"
#include "shell/Paths.h"
#include "shell/ProcessHelpers.h"
#include "shell/TunedeckApp.h"

namespace {
// How often the touch lists' copy of the karaoke screen is refreshed, and the play state looked at.
constexpr int kScreenPublishMs = 200;
constexpr int kPlayStateMs = 500;
// The biggest songbook the phones are given in one file.
constexpr int kSongbookLimit = 200000;
}  // namespace

int CFrameRemote::QueueCount(const CMainFrame& frame)
{
    return frame.GetQueueList() ? frame.GetQueueList()->GetItemCount() : 0;
}

CFrameRemote::CFrameRemote(CMainFrame& frame)
    : m_frame(frame),
      m_web(frame),
      m_companions(frame),
      m_cloud(frame),
      m_webSender(&m_web, nullptr),
      m_webHandler(&m_webSender, &m_web),
      m_webQueue(&m_web),
      m_webMedia(&m_web),
      m_companionMessages(m_companions),
      m_links(&m_companions),
      m_cloudResults(&m_cloud)
{
    // The touch lists' block: made with the frame, so that a touch list started before the player's
    // first picture finds it empty rather than missing.
    auto pShared = std::make_unique<SharedScreenMemory>();
    pShared->m_strSuffix = QString::fromLatin1(SharedScreenMemory::kszSuffix);
    if (pShared->Open(SharedScreenMemory::RunPrefix())) {
        pShared->InitSlots();
        m_pSharedMemory = std::move(pShared);
    } else {
        PrintMessage("CMainFrame : no shared screen memory for the touch lists\n");
    }
    connect(&m_secondTimer, &QTimer::timeout, this, [this] { OnSecondTick(); });
    connect(&m_playStateTimer, &QTimer::timeout, this, [this] {
        SendPlayStateWhenChanged();
        FollowLiveAudio();
        if (CDrawScreen* pScreen = m_frame.GetDrawScreen())
            if (CD3DHelper9* pHelper = pScreen->GetD3DHelper())
                if (CScreenDevice* pDevice = pHelper->GetD3Device();
                    pDevice && pDevice->PresentCount() != m_nPublishedPresent) {
                    m_nPublishedPresent = pDevice->PresentCount();
                    PublishScreen(pDevice->FrontBuffer());
                }
    });
    m_streamerTimer.setSingleShot(true);
    connect(&m_streamerTimer, &QTimer::timeout, this, [this] { m_links.ConnectStreamerSocket(); });
}

CFrameRemote::~CFrameRemote()
{
    Stop();
    if (m_pSharedMemory) {
        m_pSharedMemory->Close();
        SharedScreenMemory::Unlink(SharedScreenMemory::RunPrefix(), QString::fromLatin1(SharedScreenMemory::kszSuffix));
    }
}

void CFrameRemote::Create()
{
    CTunedeckApp* pApp = TheApp();
    EnsureSongbook();
    if (pApp && pApp->m_bEnableWebServer) {
        if (!StartWebBackend(*pApp))
            PrintMessage("CMainFrame : the web back end is not running (no usable node)\n");
    }
    const QString strHost = pApp ? pApp->m_strLocalHost : QStringLiteral("127.0.0.1");
    const QString strPort = pApp ? pApp->m_strLocalPort : QStringLiteral("5000");
    m_webQueue.m_strLocalHost = strHost;
    m_webQueue.m_strLocalPort = strPort;
    // The link tries its back end every few seconds for as long as the player runs; with no back end
    // it only waits.
    m_pWebSocketThread = std::make_unique<CWebSocketThread>();
    m_pWebSocketThread->InitInstance(strHost, strPort);
    m_pWebSocketThread->SetNotifyWindow(m_frame.GetSafeHwnd());
    m_webSender.SetThread(m_pWebSocketThread.get());
    m_liveAudio.m_pThread = m_pWebSocketThread.get();
    m_pWebSocketThread->start();
    PrintMessage("CMainFrame : web link to %s\n", m_pWebSocketThread->GetServerUrl().c_str());

    m_watchdog.m_fnIsBackendAlive = [] { return TheApp() ? IsWebBackendAlive(*TheApp()) : true; };
    m_watchdog.m_fnRestart = [] {
        CTunedeckApp* p = TheApp();
        if (!p)
            return;
        if (p->m_pWebRedirector || p->m_bEnableWebServer)
            StartWebBackend(*p);
        else
            p->RestartReservationServer();
    };
    CreateCloud();
    m_childProgress.m_fnPostStatus = [this](const QString& strText) {
        m_frame.PostMessage(WM_USER_THREAD_NOTIFY, NotifyWParam(NOTIFY_PROGRESS, 1), 0,
                            platform::MakePayload<QString>(strText));
    };
    m_childProgress.m_fnRedrawRow = [this] {
        m_frame.PostMessage(WM_USER_THREAD_NOTIFY, NotifyWParam(NOTIFY_SWITCH_VIEW, 0), 0);
    };
    m_secondTimer.start(1000);
    m_playStateTimer.start(kPlayStateMs < kScreenPublishMs ? kPlayStateMs : kScreenPublishMs);
}

void CFrameRemote::StartCompanions()
{
    CTunedeckApp* pApp = TheApp();
    if (!pApp || m_bStopped)
        return;
    m_companionMessages.ControlEnable(QStringLiteral("detect"));
    PrintMessage("USER_NOTIFY_START : 5.1 cam2web, Viewcast\n");
    StartCompanionsAtStage5(*pApp, m_companions, m_streamer);
    if (pApp->m_bTapboard && !m_bTapboardWarned &&
        !QFileInfo(GetDocumentsAppPath(QStringLiteral("Utility/Tapboard"))).isFile()) {
        m_bTapboardWarned = true;
        PrintMessage("CMainFrame : the touch list is on but %s is missing\n",
                     qUtf8Printable(GetDocumentsAppPath(QStringLiteral("Utility/Tapboard"))));
    }
    // The staff call: a room socket when [CToolsSetting] CallClient names a host.
    m_links.ConnectRoomSocket(QString());
    // A drive or share that arrives while the player runs may bring an upgrade.
    if (!m_pVolumeWatcher) {
        m_pVolumeWatcher = std::make_unique<CVolumeWatcher>();
        m_pVolumeWatcher->m_fnArrived = [this](const QStringList& arrRoots) { OnVolumesArrived(arrRoots); };
        m_pVolumeWatcher->m_fnRemoved = [](const QStringList& arrRoots) {
            PrintMessage("CMainFrame : volumes gone: %s\n", qUtf8Printable(arrRoots.join(u' ')));
        };
        m_pVolumeWatcher->Start();
    }
}

void CFrameRemote::OnVolumesArrived(const QStringList& arrRoots)
{
    PrintMessage("CMainFrame : volumes arrived: %s\n", qUtf8Printable(arrRoots.join(u' ')));
    auto fnAsk = [](const QString& strQuestion) {
        return AskUpgradeQuestion(QStringLiteral("KT420Mini"), strQuestion);
    };
    auto fnStart = [](const QString& strProgram) { return ShellExecuteProgram(strProgram, {}) > 0; };
    // The offer passes the release signature check first; a started upgrader takes over the run.
    m_drives.m_fnShowMessage = [](const QString& strText) { ShowUpgradeMessage(QStringLiteral("KT420Mini"), strText); };
    if (m_drives.OnVolumeArrival(arrRoots, fnAsk, fnStart))
        m_frame.close();
}

void CFrameRemote::Stop()
{
    if (m_bStopped)
        return;
    m_bStopped = true;
    m_secondTimer.stop();
    m_playStateTimer.stop();
    if (m_pVolumeWatcher)
        m_pVolumeWatcher->Stop();
    m_streamerTimer.stop();
    if (CTunedeckApp* pApp = TheApp())
        CloseCompanionsOfFrame(*pApp, m_companions, m_streamer);
    m_links.CloseRoomSocket();
    m_links.CloseStreamerSocket();
    m_cloudRetryTimer.stop();
    for (CCloudView* pView : {m_frame.GetCloudViewKca(), m_frame.GetCloudViewPtk()})
        if (pView) {
            pView->m_fnCloudRequest = nullptr;
            pView->m_pLoginHost = nullptr;
        }
    StopCloud();
    m_webSender.SetThread(nullptr);
    m_liveAudio.m_pThread = nullptr;
    if (m_pWebSocketThread) {
        m_pWebSocketThread->Stop();
        m_pWebSocketThread.reset();
    }
}

LRESULT CFrameRemote::OnCopyData(HWND hSender, const platform::COPYDATASTRUCT* pCds)
{
    if (!pCds || m_bStopped)
        return 0;
    // The sender waits for the answer, and what the message starts often sends back to it (the touch
    // list's state request gets its lists): the message is acted on once the sender has its answer.
    const UINT_PTR nCode = pCds->dwData;
    const QByteArray bytes(static_cast<const char*>(pCds->lpData),
                           static_cast<qsizetype>(pCds->lpData ? pCds->cbData : 0));
    QMetaObject::invokeMethod(
        this,
        [this, hSender, nCode, bytes] {
            if (m_bStopped)
                return;
            platform::COPYDATASTRUCT cds;
            cds.dwData = nCode;
            cds.cbData = static_cast<DWORD>(bytes.size());
            cds.lpData = bytes.constData();
            m_companionMessages.OnCopyData(hSender, &cds);
        },
        Qt::QueuedConnection);
    return 0;
}

LRESULT CFrameRemote::OnWebSocketFrame(WPARAM wParam, LPARAM lParam)
{
    if (wParam == CWebSocketThread::kFrameConnected || wParam == CWebSocketThread::kFrameClosed) {
        const bool bUp = wParam == CWebSocketThread::kFrameConnected;
        // Attempts while no back end listens end closed every few seconds: only changes are logged.
        if (bUp != m_frame.ListServices().IsWebSocketConnected())
            PrintMessage("CMainFrame : web link %s\n", bUp ? "up" : "closed");
        m_frame.SetWebSocketConnected(bUp);
        if (bUp) {
            m_lastPlayState.clear();
            PublishSongbook();
            // A link that comes up after the start's restore brings the two queues together; one that
            // comes before it waits for it.
            if (m_frame.GetQueueRestore() == 2)
                MergeWebQueue();
        }
    }
    const int nQueueBefore = QueueCount(m_frame);
    const LRESULT r = m_webHandler.OnWebSocketFrame(wParam, lParam);
    if (QueueCount(m_frame) > nQueueBefore)
        AutoPlayAfterRequest();
    return r;
}

void CFrameRemote::AutoPlayAfterRequest()
{
    // A request made while nothing plays starts at once when the jukebox plays on by itself.
    CTunedeckApp* pApp = TheApp();
    if (pApp && pApp->m_bAutoContinuous && !m_frame.IsSinglePlay() &&
        (m_frame.GetPlayState() == 0 || m_frame.GetPlayKind() == 2))
        m_frame.OnHotKey(3, 0);
}

void CFrameRemote::SendQueueInsert(const _ITEMINFO& item)
{
    if (m_webSender.IsWebSocketConnected())
        m_pWebSocketThread->SendQueueInsert(&item);
}

void CFrameRemote::SendQueueDelete(const _ITEMINFO& item)
{
    if (m_webSender.IsWebSocketConnected())
        m_pWebSocketThread->SendQueueDelete(&item);
}

void CFrameRemote::SendQueueOrder(const std::vector<LONGLONG>& ids)
{
    if (m_webSender.IsWebSocketConnected())
        m_pWebSocketThread->SendQueueOrder(ids);
}

bool CFrameRemote::MergeWebQueue()
{
    if (!m_webSender.IsWebSocketConnected())
        return false;
    std::vector<int64_t> stale;
    if (!m_webQueue.MergeWebQueue(stale))
        return false;
    // The back end forgets what the player took out while it did not hear, and learns what it lacks.
    for (const int64_t llId : stale) {
        _ITEMINFO gone = itemlist::MakeItem();
        gone.llUniqueId = llId;
        m_pWebSocketThread->SendQueueDelete(&gone);
    }
    m_frame.ListServices().ResendQueueToWeb();
    m_frame.RebuildQueueNumbers();
    return true;
}

void CFrameRemote::OnSecondTick()
{
    m_companionMessages.OnSecondTimer();
    m_web.WatchWebBackend();
    CTunedeckApp* pApp = TheApp();
    // The back end's watchdog runs only while the player runs it or a server companion is watched.
    if (pApp && (pApp->m_pWebRedirector || (pApp->m_nServerMode != 0 && pApp->m_bServerStart)))
        m_watchdog.Tick(PhysicalMemoryLoad(), m_frame.GetPlayState() == 1, m_frame.GetPlayState() != 0);
}

void CFrameRemote::SendPlayStateWhenChanged()
{
    if (!m_webSender.IsWebSocketConnected())
        return;
    // Whole seconds are enough for the phones; the text changes at most twice a second.
    WebPlayState s = m_web.GetWebPlayState();
    s.nPosition100ths -= s.nPosition100ths % 100;
    s.nRam = s.nCpu = s.nFps = 0;
    const Json::Value data = webmsg::PlayStateData(s);
    Json::StreamWriterBuilder b;
    b["indentation"] = "";
    const QByteArray text = QByteArray::fromStdString(Json::writeString(b, data));
    if (text == m_lastPlayState)
        return;
    m_lastPlayState = text;
    m_webSender.SendWebPlayState();
}

void CFrameRemote::FollowLiveAudio()
{
    CTunedeckApp* pApp = TheApp();
    const bool bWanted = pApp && pApp->m_bAudioStreaming && (pApp->m_bEnableWebServer || pApp->m_nServerMode == 2) &&
                         m_webSender.IsWebSocketConnected() && m_frame.GetPlayState() != 0;
    std::lock_guard lock(m_frame.MediaSourceLock());
    CMediaSource* pHead = bWanted ? m_frame.GetHead() : nullptr;
    CSoundFile* pSource = pHead && pHead->m_pSound ? pHead->m_pSound->GetSource() : nullptr;
    if (pSource == m_pLiveHead)
        return;
    m_pLiveHead = pSource;
    const WAVEFORMATEX* pFormat = pSource ? pSource->GetFormat() : nullptr;
    if (pSource && pFormat) {
        pSource->SetLiveSink(&m_liveAudio);
        WebAudioSource src;
        const QStringList f = m_frame.GetCurrentSong().split(u'|');
        src.strNumber = f.value(0);
        src.strMusicFile = pHead->m_strTitle;
        m_webSender.SendWebAudioSource(m_pWebSocketThread->GetClientId(), pFormat->nChannels,
                                       static_cast<int>(pFormat->nSamplesPerSec), src);
        m_bLiveOn = true;
    } else if (m_bLiveOn) {
        m_webSender.SendWebAudioSource(std::string(), 0, 0, WebAudioSource{});
        m_bLiveOn = false;
    }
}

void CFrameRemote::PublishScreen(const QImage& image)
{
    if (!m_pSharedMemory || image.isNull())
        return;
    const QImage frame = image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32
                             ? image
                             : image.convertToFormat(QImage::Format_RGB32);
    // A picture header as the touch list reads it: size 40, width, height (negative: top row first),
    // one plane, 32 bits.
    uint8_t header[40] = {};
    const int32_t nSize = 40, nWidth = frame.width(), nHeight = -frame.height();
    const uint16_t nPlanes = 1, nBits = 32;
    const uint32_t nImageBytes = static_cast<uint32_t>(frame.width()) * static_cast<uint32_t>(frame.height()) * 4u;
    std::memcpy(header, &nSize, 4);
    std::memcpy(header + 4, &nWidth, 4);
    std::memcpy(header + 8, &nHeight, 4);
    std::memcpy(header + 12, &nPlanes, 2);
    std::memcpy(header + 14, &nBits, 2);
    std::memcpy(header + 20, &nImageBytes, 4);
    if (nImageBytes > m_pSharedMemory->PayloadCapacity(0)) {
        if (m_nScreenLogged++ == 0)
            PrintMessage("CMainFrame : the screen of %dx%d does not fit the touch lists' block\n", frame.width(),
                         frame.height());
        return;
    }
    m_pSharedMemory->SetVideoFormat(header, 1);
    // Rows without padding are the block's layout already: they are copied once, straight in.
    if (frame.bytesPerLine() == frame.width() * 4) {
        m_pSharedMemory->WriteSlot(0, frame.constBits(), nImageBytes, 0, 1);
        return;
    }
    QByteArray pixels;
    pixels.reserve(static_cast<qsizetype>(nImageBytes));
    for (int y = 0; y < frame.height(); ++y)
        pixels.append(reinterpret_cast<const char*>(frame.constScanLine(y)), frame.width() * 4);
    m_pSharedMemory->WriteSlot(0, pixels.constData(), static_cast<std::size_t>(pixels.size()), 0, 1);
}

void CFrameRemote::OnLibraryWebCommand(const QString& strOperation, const QString& strJson)
{
    if (strOperation.compare(QLatin1String("load"), Qt::CaseInsensitive) == 0)
        PublishSongbook();
    m_webSender.SendWebCommand(strOperation, strJson);
}

QString CFrameRemote::SongbookPath()
{
    return GetSystemDriveAppPath(QStringLiteral("Lyriva/media/songbook/songbook.json"));
}

bool CFrameRemote::PublishSongbook()
{
    CSongList* pList = m_frame.GetServerList();
    if (!pList)
        return false;
    const QByteArray json = MakeSongbookJson(pList->Items(), QFileInfo(pList->GetListFileName()).completeBaseName(),
                                             kSongbookLimit);
    const QString strPath = SongbookPath();
    QDir().mkpath(QFileInfo(strPath).absolutePath());
    QSaveFile f(strPath);
    if (!f.open(QIODevice::WriteOnly) || f.write(json) < 0 || !platform::CommitKeptFile(f)) {
        PrintMessage("CMainFrame : the songbook %s cannot be written\n", qUtf8Printable(strPath));
        return false;
    }
    return true;
}

void CFrameRemote::EnsureSongbook()
{
    // The library view's list is the songbook. Start-up reads its master list here until the list
    // load of stage 3 does; a frame without the view reads the same files into a list of its own.
    if (m_frame.GetServerView() && m_frame.GetServerList() && m_frame.GetServerList()->GetItemCount() == 0)
        m_frame.GetServerView()->LoadMasterList();
    if (m_frame.GetServerList()) {
        PrintMessage("CMainFrame : songbook of %d songs\n", m_frame.GetServerList()->GetItemCount());
        return;
    }
    QString strPath;
    for (const char* psz : {"Playlist/Master Playlist.txt", "Playlist/Master list.txt"}) {
        const QString s = GetDocumentsAppPath(QString::fromLatin1(psz));
        if (QFileInfo(s).isFile()) {
            strPath = s;
            break;
        }
    }
    m_pSongbook = std::make_unique<CSongList>(LIST_ID_LIBRARY);
    m_pSongbook->SetServices(&m_frame.ListServices());
    QString strError;
    if (!strPath.isEmpty() && !m_pSongbook->LoadListFile(strPath, &strError))
        PrintMessage("CMainFrame : the songbook %s cannot be read (%s)\n", qUtf8Printable(strPath),
                     qUtf8Printable(strError));
    m_frame.SetServerList(m_pSongbook.get());
    PrintMessage("CMainFrame : songbook of %d songs\n", m_pSongbook->GetItemCount());
}

// ---- the frame's members of its remote side -------------------------------------------------------------

void CMainFrame::CreateRemote()
{
    // Frames of tools and unit tests have no back end, links or companions of their own.
    CTunedeckApp* pApp = TheApp();
    if (m_pRemote || !pApp || pApp->GetMainFrame() != this)
        return;
    m_pRemote = std::make_unique<CFrameRemote>(*this);
    m_pRemote->Create();
}

void CMainFrame::OnRemoteStage5()
{
    if (m_pRemote)
        m_pRemote->StartCompanions();
}

void CMainFrame::StopRemote()
{
    if (m_pRemote)
        m_pRemote->Stop();
}

CCompanionMessages* CMainFrame::EnabledRemoteControl() const
{
    if (!m_pRemote || !m_pRemote->CompanionMessages().m_bRemoteEnable)
        return nullptr;
    return &m_pRemote->CompanionMessages();
}

bool CMainFrame::MergeWebQueue()
{
    return m_pRemote && m_pRemote->MergeWebQueue();
}

LRESULT CMainFrame::OnCopyData(const platform::COPYDATASTRUCT* pCds)
{
    if (!pCds)
        return 0;
    PrintMessage("CMainFrame::OnCopyData : code %lu, %u bytes\n", static_cast<unsigned long>(pCds->dwData),
                 static_cast<unsigned>(pCds->cbData));
    // A text of a companion is a few hundred characters; anything far beyond is not one of theirs.
    constexpr DWORD kMaxCopyDataBytes = 1u << 20;
    if (pCds->cbData > kMaxCopyDataBytes || (pCds->cbData > 0 && !pCds->lpData)) {
        PrintMessage("CMainFrame::OnCopyData : code %lu dropped (%u bytes)\n", static_cast<unsigned long>(pCds->dwData),
                     static_cast<unsigned>(pCds->cbData));
        return 0;
    }
    if (!m_pRemote)
        return 0;
    return m_pRemote->OnCopyData(nullptr, pCds);
}

LRESULT CMainFrame::OnWebSocketFrame(WPARAM wParam, LPARAM lParam)
{
    if (!m_pRemote)
        return 0;
    return m_pRemote->OnWebSocketFrame(wParam, lParam);
}

void CMainFrameListServices::SendQueueInsert(const _ITEMINFO& item)
{
    if (CFrameRemote* p = m_pFrame->GetRemote())
        p->SendQueueInsert(item);
}

void CMainFrameListServices::SendQueueDelete(const _ITEMINFO& item)
{
    if (CFrameRemote* p = m_pFrame->GetRemote())
        p->SendQueueDelete(item);
}

void CMainFrameListServices::SendQueueOrder(const std::vector<LONGLONG>& ids)
{
    if (CFrameRemote* p = m_pFrame->GetRemote())
        p->SendQueueOrder(ids);
}
