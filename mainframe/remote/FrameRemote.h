#pragma once
// The frame's remote side: the websocket link to the web back end with the frame's web state, commands,
// song media and web queue; the companion programs (touch lists, remote control, camera streamer,
// staff call) with their window messages, the shared screen block and the back end's watchdog.
// Each adapter holds the frame and is the only place that reaches into it for its subsystem.
#include <QByteArray>
#include <QObject>
#include <QThread>
#include <QSize>
#include <QString>
#include <QTimer>

#include <atomic>
#include <memory>

#include "remote/companions/CompanionMessages.h"
#include "engines/audio/LiveAudioSink.h"
#include "remote/cloud/CloudLogin.h"
#include "remote/cloud/CloudResults.h"
#include "remote/cloud/CloudWorker.h"
#include "remote/companions/ChildProcessMessages.h"
#include "remote/companions/CompanionPrograms.h"
#include "remote/companions/SharedScreenMemory.h"
#include "remote/links/LocalLinks.h"
#include "remote/update/DriveUpgrade.h"
#include "remote/web/WebMedia.h"
#include "remote/web/WebQueue.h"
#include "remote/websocket/WebFrameHandler.h"
#include "remote/websocket/WebSocketThread.h"
#include "remote/websocket/WebStateMessages.h"
#include "shell/TunedeckAppCompanions.h"

class CMainFrame;
class CSongList;
class CVolumeWatcher;

// The frame as the web link sees it.
class CFrameWebServices : public IWebFrameState, public IWebFrameActions, public IWebMediaFrame, public IWebQueueFrame {
public:
    explicit CFrameWebServices(CMainFrame& frame) : m_frame(frame) {}

    // IWebFrameState
    WebConnectState GetWebConnectState() const override;
    WebPlayState GetWebPlayState() const override;
    WebMixerState GetWebMixerState() const override;

    // IWebFrameActions
    QString GetBackEndConfigPath() const override;
    bool HasServerOrCloudListFile() const override;
    QString GetServerListTitle() const override;
    void SelectList(int nList) override;
    void RemoveQueueItemById(int64_t llId) override;
    void RebuildQueueNumbers() override;
    void InsertWebQueueEntry(const std::string& strJson, bool bRefresh) override;
    void UpdateWebQueueEntry(const std::string& strJson, bool bCopyClientId) override;
    void ReorderWebQueue(const std::string& strJson) override;
    void LoadWebQueue() override;
    void CloseMainWindow() override;
    void RunSystemPower(bool bReboot) override;
    void OnRestartTrellis() override;
    // The back end's "restart" and "viewcast" requests run the Help menu's commands (FrameHelp.cpp).
    void OnRestartProgram() override;
    void OnRestartViewcast() override;
    int GetMemoryLoad() const override;
    void SetRemoteEdit(bool bOn) override { m_bRemoteEdit = bOn; }
    void OnHotKey(int nCode) override;
    void SetRemoteNotice(const QString& strText, int nValue) override;
    void SetVocalMode(int nMode) override;
    void NotifyClientCommand(const QString& strNotice, int nValue) override;
    int GetMixerLinkType() const override;
    void SendMixerParameter(int nKey, int nValue) override;
    void SendMixerClientCommand(int nKey, int nValue) override;
    WebSettings GetWebSettings() const override;
    void SetWebSettings(const WebSettings& s) override;
    bool IsTrellisEnabled() const override;
    void StartCameraStreamer() override;
    void StopCameraStreamer() override;
    void StartCustomerBrowser() override;
    void CloseCustomerBrowser() override;
    _ITEMINFO* FindServerItemByNumber(int nNumber) override;
    QString ResolveMediaFileName(const _ITEMINFO& item) override;
    bool PrepareWebMedia(const QString& strNumber, QStringList& arrLines) override;
    void ClearCloudLoadedBits() override;
    void RequestMissingCloudCatalogs() override;
    void PostCloudSongRequest(const _ITEMINFO& item, const QString& strRequester) override;
    void PostCloudRequest(const QString& strRequest, const QString& strCompany, const std::string& strJson) override;
    void ReportCloudLogin(const QString& strCompany) override;
    void SetCloudLoadedBit(int nBit) override;
    void SetCloudRefreshFlag() override;
    void PostCloudResultCode(int nCode) override;
    QString GetCloudViewListFile(const QString& strCompany) const override;
    void LoadCloudCatalog(const QString& strCompany, const QString& strFile) override;
    void ClearCloudViewPassword(const QString& strCompany) override;

    // IWebMediaFrame
    bool IsWebKaraokeMode() const override;
    QString ExtractDiscSong(const QString& strFolder, int nSongNumber) override;
    QString ExtractZipSong(const QString& strPath) override;
    QString DecodeCloudFile(const QString& strPath) override;

    // IWebQueueFrame
    CSongList* GetQueueList() override;
    void SelectQueueList() override;
    void RefreshQueueList() override;
    void AutoSizeQueueColumns() override;
    // The companions' restarts wait while the frame goes on serving its messages.
    void Wait(int ms) override;
    void PostCloudResult(const QString& strEvent, _ITEMINFO* pItem) override;

    // Once a second: a web back end that should run and does not (it ended by itself, or could not
    // be started) is named with its reason in the status bar and the log, once for each start.
    void WatchWebBackend();

    bool m_bRemoteEdit = false;

private:
    CMainFrame& m_frame;
    QByteArray m_backendReported;
    int m_nBackendMissingTicks = 0;
};

// The playing song's PCM for the phones' live listening: through the link while it runs.
class CWebLiveAudio : public ILiveAudioSink {
public:
    void SendLiveAudio(const BYTE* pData, DWORD nBytes) override
    {
        if (CWebSocketThread* p = m_pThread.load())
            p->SendAudio(pData, nBytes);
    }
    std::atomic<CWebSocketThread*> m_pThread{nullptr};
};

// A result of the cloud worker for the frame (WM_CLOUD_RESULT).
struct CCloudEventPayload {
    QString strEvent;
    int nValue = 0;
    QByteArray errorJson;
};

// What the streaming service's keep-alive does when its timer runs out: nothing (offline, no
// session or no login), try again in five minutes (a song plays or a login dialog is open), or
// renew the session.
enum class CloudKeepAlive { Nothing, Later, Logget };
CloudKeepAlive CloudKeepAliveStep(bool bOnline, bool bToken, bool bCanLogin, bool bBusy);

// The frame as the cloud worker and its results see it.
class CFrameCloudServices : public ICloudFrame, public ICloudResultsFrame, public ICloudLoginHost {
public:
    explicit CFrameCloudServices(CMainFrame& frame) : m_frame(frame) {}

    // ICloudFrame
    // The update server answered at start.
    bool IsOnline() const override;
    bool CanLogin(const QString& strCompany) const override;
    CloudCredentials GetCredentials(const QString& strCompany) const override;
    void OnCatalogSkipped(const QString& strCompany) override;
    void PostCloudResult(const QString& strEvent, int nValue, const QByteArray& errorJson = QByteArray()) override;
    void SendWebCommandJson(const std::string& strOperation, const std::string& strJson) override;
    void PostCloudCommand(const std::string& strJson) override;
    void SetCloudReconnectTimer(int nMinutes) override;

    // ICloudResultsFrame
    void ShowTimedMessage(const QString& strText, int nSeconds) override;
    _ITEMINFO* FindCloudRecord(int nListId, const QString& strTag, int nCloudNumber) override;
    QString ResolveMediaFileName(int nListId, const _ITEMINFO& item) override;
    void RedrawCloudRecord(int nListId, const QString& strTag, int nCloudNumber) override;
    void PlayCloudRecord(int nListId, const _ITEMINFO& item) override;
    void QueueCloudRecord(const _ITEMINFO& item) override;
    void ReserveSong(int nNumber, int nKey, int nTempo, const QString& strSinger) override;
    void SendQueueDelete(const _ITEMINFO& item) override;
    void RemoveReservation(int nNumber) override;
    void PostCloudRequest(const QString& strRequest, const QString& strTag, const std::string& strJson) override;
    void SetProgressText(const QString& strText) override;
    void ShowProgress(bool bShow) override;
    bool IsScreenCoveringDesktop() const override;
    void PrepareProgress(bool bDestroy) override;
    void SetProgressPos(int nPos) override;

    // ICloudLoginHost (the catalogue views' login dialogs)
    bool IsCloudOnline() const override { return IsOnline(); }
    bool TestCloudLogin(const QString& strCompany, const CloudCredentials& cred, QString& strError) override;
    void CloudLogout() override;
    bool IsCloudLoggedIn() const override;
    void SetCloudDialogOpen(bool bOpen) override { m_bCloudDialogOpen = bOpen; }
    void ForgetCloudCatalogLoaded(const QString& strCompany) override;
    void RequestMissingCloudCatalogs() override;
    bool m_bCloudDialogOpen = false;

private:
    CSongList* CloudList(int nListId, const QString& strTag) const;
    CMainFrame& m_frame;
};

// The frame as the companion programs and the local links see it.
class CFrameCompanionServices : public ICompanionFrame, public ICompanionProgramFrame, public ILocalLinksHost {
public:
    explicit CFrameCompanionServices(CMainFrame& frame) : m_frame(frame) {}

    // ICompanionFrame
    HWND FrameHwnd() const override;
    int FindServerSongIndex(int nNumber) override;
    bool IsCloudSong(int nIndex) override;
    QString LocalMediaFile(int nIndex) override;
    void SetRecordFileName(int nIndex, const QString& strFile) override;
    void SetRecordFileFound(int nIndex, bool bFound) override;
    void SetRecordRequest(int nIndex, const QByteArray& text) override;
    void ReserveSong(int nNumber, int nPitch, int nTempo, const QString& strSinger) override;
    void PostCloudQueue(int nIndex) override;
    void SelectList(int nList) override;
    void DeleteAllQueueItems() override;
    void MoveQueueItemByNumber(int nNumber, int nOperation) override;
    int QueueCount() override;
    void DpfServerUpdateKey(int a, int b, int nCount) override;
    void OnHotKey(int nKey) override;
    bool HasEnteredSongNumber() override;
    void SetEnteredSongNumber(int nNumber) override;
    bool SendStaffCall(const QByteArray& bytes) override;
    QString RoomName() override;
    bool ProgramMode() override;
    bool CoinMode() override;
    void UpdateCoinCredit(int nKind, int nValue) override;
    void SetRemoteNotice(const QString& strText, int n) override;
    void SetVocalPosition(int n) override;
    void SetVocalMode(int n) override;
    void NotifyClientCommand(const QString& strCommand, int n) override;
    void PostThreadNotify(WPARAM wParam, LPARAM lParam) override;
    void SetSlowFade(int n) override;
    bool IsPlaying() override;
    bool IsPlayingOrPaused() override;
    int PlayKind() override;
    void SeekSoundFile(int nSeconds) override;
    bool RemoconButton() override;
    bool RemoconBasicButton() override;
    int ControlLight() override;
    QString FormatSongNumber(int nNumber) override;
    QString FormatDeviceState(const QString& strReason) override;
    void SendToTapboard(UINT_PTR nCode, const QString& strText, int nMask) override;
    bool SecondaryCustomerInterface() override;
    void StartSecondTapboard() override;
    void CloseSecondTapboard() override;
    QString PlaylistIndexPath() override;
    QString StandbyTitle() override;
    QString SelectTitle() override;
    int FilterLockedKey(int nKey) override;
    void SetRecordMode(int n) override;
    bool IsMixerLinkOn() override;
    void ChangeMixerParameter(int nParameter, int nDelta) override;
    void SetPositionSlider(int nSeconds) override;
    void SetEditFocus(bool bFocus) override;
    bool SmartScreenSetting() override;
    // Pending when the screen window's monitor is not the size the touch lists were last told.
    bool TakeScreenSizeNotice(int& nWidth, int& nHeight) override;

    // ICompanionProgramFrame
    void UpdateCaptureRegion() override;
    void ConnectStreamerSocket() override;
    void CloseStreamerSocket() override;

    // ILocalLinksHost
    bool IsFrameVisible() const override;
    bool IsWebServerMode() const override;
    CWebSocketThread* GetWebSocketThread() const override;
    void StartFrameTimer(UINT nIDEvent, UINT msElapse) override;
    void ShowMessageBox(const QString& strText) override;

private:
    _ITEMINFO* SongRecord(int nIndex);
    CMainFrame& m_frame;
    QSize m_toldScreenSize;
};

// Everything the frame's remote side owns, in creation order (destroyed in reverse).
class CFrameRemote : public QObject {
public:
    explicit CFrameRemote(CMainFrame& frame);
    ~CFrameRemote() override;

    // Start-up stage 3: the songbook, the web back end, the link thread and the shared screen block.
    void Create();
    // Start-up stage 5: the companion programs and the local links.
    void StartCompanions();
    // The frame's close: inputs first (links, companions), then the link thread.
    void Stop();

    // The frame's WM_COPYDATA.
    LRESULT OnCopyData(HWND hSender, const platform::COPYDATASTRUCT* pCds);
    // UPM_WEBSOCKET_FRAME.
    LRESULT OnWebSocketFrame(WPARAM wParam, LPARAM lParam);
    // Queue changes of the Queue list for the back end (only while the link is up).
    void SendQueueInsert(const _ITEMINFO& item);
    void SendQueueDelete(const _ITEMINFO& item);
    void SendQueueOrder(const std::vector<LONGLONG>& ids);
    // The back end's queue merged into the Queue (CWebQueue::MergeWebQueue), the back end told of
    // the difference; false when the link is down or the back end did not answer.
    bool MergeWebQueue();
    // The karaoke screen's finished frame into the shared block (the touch lists mirror it).
    void PublishScreen(const QImage& image);
    // The songbook the phones search: written into the back end's media folder as JSON.
    bool PublishSongbook();
    // The library view's web commands: a new songbook ("load") is published before the back end hears of it.
    void OnLibraryWebCommand(const QString& strOperation, const QString& strJson);
    static QString SongbookPath();
    static int QueueCount(const CMainFrame& frame);
    // The cloud worker and its results.
    void PostCloudRequest(const QString& strRequest, const QString& strTag, const std::string& strJson);
    void RequestMissingCloudCatalogs();
    void StartCloudRetry(int ms) { m_cloudRetryTimer.start(ms); }
    // The keep-alive timer ran out.
    void OnCloudKeepAlive();
    LRESULT OnCloudResult();
    CCloudWorker* CloudWorker() const { return m_pCloudWorker.get(); }
    int m_nCloudLoaded = 0;  // bit 1 "kca", bit 2 "ptk"
    // A catalogue came in new: "My Server" is built again once every enabled one is in.
    bool m_bCloudChanged = false;
    // The local links' reconnection of the camera streamer.
    void StartStreamerRetry(int ms) { m_streamerTimer.start(ms); }

    CWebSocketThread* WebSocketThread() const { return m_pWebSocketThread.get(); }
    CWebStateSender& WebSender() { return m_webSender; }
    CCompanionMessages& CompanionMessages() { return m_companionMessages; }
    SharedScreenMemory* SharedMemory() const { return m_pSharedMemory.get(); }
    CLocalLinks& LocalLinks() { return m_links; }
    CServerWatchdog& Watchdog() { return m_watchdog; }
    CWebQueue& WebQueue() { return m_webQueue; }
    CWebMedia& WebMedia() { return m_webMedia; }
    CFrameCompanionServices& Companions() { return m_companions; }
    // The songbook list this side loaded when the frame had none (null when the frame has its own).
    CSongList* OwnSongbook() const { return m_pSongbook.get(); }
    // The console tools' progress of the media jobs (UPM_CMD_*).
    CChildProcessProgress& ChildProgress() { return m_childProgress; }
    CCameraStreamerState m_streamer;

private:
    void CreateCloud();
    // The worker's thread ends after the worker let go of its child run; then the worker is deleted.
    void StopCloud();
    void OnVolumesArrived(const QStringList& arrRoots);
    void EnsureSongbook();
    void OnSecondTick();
    void SendPlayStateWhenChanged();
    void AutoPlayAfterRequest();
    // A song that starts while live listening is on sends its PCM to the phones; its end stops it.
    void FollowLiveAudio();

    CMainFrame& m_frame;
    CFrameWebServices m_web;
    CFrameCompanionServices m_companions;
    CFrameCloudServices m_cloud;
    std::unique_ptr<CSongList> m_pSongbook;
    std::unique_ptr<CWebSocketThread> m_pWebSocketThread;
    CWebStateSender m_webSender;
    CWebFrameHandler m_webHandler;
    CWebQueue m_webQueue;
    CWebMedia m_webMedia;
    CCompanionMessages m_companionMessages;
    std::unique_ptr<SharedScreenMemory> m_pSharedMemory;
    CLocalLinks m_links;
    CServerWatchdog m_watchdog;
    CChildProcessProgress m_childProgress;
    CDriveUpgrade m_drives;
    std::unique_ptr<CVolumeWatcher> m_pVolumeWatcher;
    std::unique_ptr<CCloudWorker> m_pCloudWorker;
    QThread m_cloudThread;  // where the worker's runs and replies are served
    CCloudResults m_cloudResults;
    QTimer m_cloudRetryTimer;
    QTimer m_secondTimer;
    QTimer m_playStateTimer;
    QTimer m_streamerTimer;
    QByteArray m_lastPlayState;
    bool m_bStopped = false;
    bool m_bTapboardWarned = false;
    int m_nScreenLogged = 0;
    int m_nPublishedPresent = -1;
    CWebLiveAudio m_liveAudio;
    const void* m_pLiveHead = nullptr;
    bool m_bLiveOn = false;
};
