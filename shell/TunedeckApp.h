#pragma once
// The player's application object: the start-up road (InitInstance), the render pace (OnIdle), the
// write-back of the settings at exit (ExitInstance) and the settings-file swap when it is destroyed.
// Its settings members are public: the other subsystems read and change them directly.
//
// One instance lives for the whole run (TheApp()). The main frame is made through the document
// template's factory, so this folder needs nothing of the frame's own.
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>

#include "platform/InstanceLock.h"
#include "platform/WinTypes.h"
#include "shell/ScoreSettings.h"

class CIniFile;
class CTunedeckDoc;
class CTunedeckView;
class CWebRedirector;

// What the application object needs of its main frame.
class IMainFrameLink {
public:
    virtual ~IMainFrameLink() = default;
    virtual QWidget* FrameWidget() = 0;
    virtual HWND FrameHwnd() const = 0;
    // Draws one frame of the screen output; the milliseconds the step took.
    virtual DWORD RenderFrame(int nFlags) = 0;
};

// The single-document template: the resource number and the three makers.
struct CSingleDocTemplate {
    int nResource = 128;
    std::function<IMainFrameLink*()> fnMakeFrame;
};

class CTunedeckApp : public QObject {
public:
    // Profile (registry) key of the program: the maker's key and the profile name.
    static constexpr const char* kszRegistryKey = "ZEMO Vedoradava Inc.";
    static constexpr const char* kszProfileName = "KT420Mini";
    static constexpr const char* kszMutexName = "_KT420MINI_APP_123456789ABCDEF_";
    static constexpr const char* kszAppName = "KT420Mini";
    static constexpr const char* kszIniName = "KT420Mini.ini";
    static constexpr const char* kszSecondInstance = "The program already is in the process of executing.";

    // Start-up marker values.
    static constexpr const char* kszMarkerInit = "App::Init";
    static constexpr const char* kszMarkerComm = "App::Comm";
    static constexpr const char* kszMarkerStart = "App::Start";
    static constexpr const char* kszMarkerEndOk = "App::End OK";

    explicit CTunedeckApp(QObject* pParent = nullptr);
    ~CTunedeckApp() override;

    // The raw arguments of the process (argv as given); set before InitInstance.
    void SetArguments(const QStringList& arrArgs) { m_arrArgs = arrArgs; }
    const QStringList& Arguments() const { return m_arrArgs; }
    void SetDocTemplate(CSingleDocTemplate tmpl) { m_docTemplate = std::move(tmpl); }

    // TRUE when the main window is up; FALSE makes the program quit at once.
    virtual BOOL InitInstance();
    // Paces the frame's render step to one per 40 ms; always TRUE.
    virtual BOOL OnIdle(LONG lCount);
    // Records the cursor of a left-button press.
    bool PreTranslateMessage(QObject* pTarget, QEvent* pEvent);
    // The exit code.
    virtual int ExitInstance();

    // The start-up helpers, each a step of InitInstance.
    HRESULT CheckDirectShowFilters();
    void CreateFolderTree();
    void ReadExternalConfig();
    void CopyHistoryToDesktop();
    void LoadServerSettings(int nFlag);
    void StartReservationServer();
    void CloseReservationServer();
    void RestartReservationServer();
    void StartCustomerBrowser();
    void CloseCustomerBrowser();
    void CloseTapboards();
    void StopWebBackend();
    void OnAppAbout();

    // The start-up marker of the profile key.
    QString GetStartupMarker() const;
    void SetStartupMarker(const QString& strValue);
    // Profile values under the program's key ("Software\ZEMO Vedoradava Inc.\KT420Mini\<section>").
    QString GetProfileString(const QString& strSection, const QString& strEntry, const QString& strDefault = {}) const;
    bool WriteProfileString(const QString& strSection, const QString& strEntry, const QString& strValue);
    UINT GetProfileInt(const QString& strSection, const QString& strEntry, UINT nDefault) const;
    bool WriteProfileInt(const QString& strSection, const QString& strEntry, UINT nValue);
    static QString ProfileKey(const QString& strSection = QString());

    // Reads and writes the settings members of the table (both at start and exit).
    void ReadSettings();
    void WriteSettings();

    IMainFrameLink* GetMainFrame() const { return m_pMainWnd; }

    // ---- not settings ----
    CIniFile* m_pIniFile = nullptr;
    QString m_strCommandLine;
    QString m_strDeviceInfo;
    QString m_strProcessorName;
    int m_bSlowProcessor = 0;
    int m_nUpdateType = 0;
    QString m_strUpdateType;
    BYTE m_bUpdateServerReachable = 0;
    int m_nCloudCatalogEnable = 3;
    int m_nServerMode = 0;
    int m_bSystemShutdown = 0;
    DWORD m_dwBaseRandom = 0;
    QPoint m_ptLastClick;
    std::array<char16_t, MAX_PATH> m_szPassword{};
    int m_bEnableDirectShow = 0;
    int m_nFilterBits = 0;
    bool m_bStartedByPatchwell = false;
    IMainFrameLink* m_pMainWnd = nullptr;
    CScoreSettings m_score;
    CWebRedirector* m_pWebRedirector = nullptr;

    // ---- settings ([Settings] and [Settings\Tapboard]) ----
    int m_bTapboard = 0;
    int m_bStartMaximize = 0;
    int m_bDisplayLyric = 0;
    int m_bControlPanel = 0;
    int m_bCancelButton = 0;
    int m_bEnableKeyboard = 0;
    int m_bOSK = 0;
    int m_bQuitPassword = 0;
    int m_bSecondaryScreen = 0;
    int m_nIndexPosition = 0;
    int m_bControlButton = 0;
    int m_bNewControlPanel = 0;
    int m_bLaunchOnStartup = 0;
    int m_bPopupWindow = 0;
    int m_bRotation = 0;
    int m_bTopWindow = 0;
    int m_bAutoContinuous = 0;
    int m_bAdvertisement = 0;
    int m_nTreeItemHeight = 1;
    int m_nTreeItemHeight2 = 8;
    int m_nListItemHeight = 1;
    int m_nListItemHeight2 = 8;
    int m_bEnableUxTheme = 0;
    int m_bEnableRecord = 0;
    int m_bEnableLightAuto = 1;
    int m_bEnableSecondary = 0;
    int m_bFullScreen = 0;
    int m_bDisplayFixed = 0;
    // Rows added here are kept off the screen's reserve list; only the remote clients' rows are shown.
    int m_bPrivateCollection = 1;
    QString m_strSettingPassword;
    int m_bEnableWebServer = 0;
    int m_bEnableStreaming = 0;
    // The "960x540" choice: the screen recorder captures the screen window, not the desktop (not stored).
    int m_bSmallWindow = 0;
    QString m_strLocalHost = QStringLiteral("127.0.0.1");
    QString m_strLocalPort = QStringLiteral("5000");
    int m_bEnableMaximum = 0;
    int m_nUserMaximum = 8;
    int m_bCreateFolder = 0;
    int m_bWebBrowser = 0;
    int m_bMediaControls = 0;
    int m_bHiddenReserve = 0;
    int m_bHiddenMixer = 0;
    int m_bPreviewUnlimited = 0;
    int m_bJoinCode = 0;
    QString m_strJoinCodes;
    int m_bServerStart = 0;
    int m_bProgramMode = 0;
    // Server settings of the companion programs ([Settings], read by LoadServerSettings).
    int m_bTrellis = 0;
    int m_bAudioStreaming = 0;
    int m_bAudioNetcast = 0;
    int m_bCameraStreaming = 0;
    int m_nStreamVolume = 100;
    QString m_strMailUser;
    QString m_strMailPassword = QStringLiteral("tebrilo");
    QString m_strPop3Host;
    QString m_strSmtpHost;
    // The customer browser started in web-server mode (0: none).
    qint64 m_nBrowserPid = 0;

    // ---- what a run can change (tests, headless runs) ----
    // The local log viewer's port on 127.0.0.1; 0: no log socket.
    unsigned short m_nLogSocketPort = 2000;
    // How long a lock held by another player is asked again before the start is refused (a restart lets go).
    int m_msStartPause = 1000;
    // Shows a message box; without a display the text goes to the log and stderr.
    std::function<void(const QString&)> m_fnMessageBox;
    // The update step; TRUE to go on, FALSE when it handed over to an upgrader (the start then ends).
    std::function<BOOL(CTunedeckApp&)> m_fnUpdateStep;
    // Powers the computer off at exit when the user asked for it.
    std::function<void()> m_fnPowerOff;
    // Restarts the computer when a remote user asked for it.
    std::function<void()> m_fnReboot;
    // The clock of the render pace, in ms.
    std::function<DWORD()> m_fnTimeGetTime;
    // Where the desktop copies go; empty: the user's desktop folder.
    QString m_strDesktopFolder;

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    void ShowMessage(const QString& strText);
    BOOL RunUpdateStep();
    void ScheduleIdle(int msDelay);

    QStringList m_arrArgs;
    CSingleDocTemplate m_docTemplate;
    platform::CInstanceLock m_instanceLock;
    std::unique_ptr<CTunedeckDoc> m_pDoc;
    CTunedeckView* m_pView = nullptr;
    QTimer m_idleTimer;
    bool m_bIdleStarted = false;
    bool m_bStartCompleted = false;
    DWORD m_dwNextRender = 0;
};

// The application object of this run (null before it is made and after it is gone).
CTunedeckApp* TheApp();

// The FFmpeg capability check: bit 1 the container splitter, 2 the video decoders, 4 the audio
// decoders, each set when every format of its group is there.
int ProbeFilterBits(const std::function<bool(const char*)>& fnHasDemuxer,
                    const std::function<bool(const char*)>& fnHasDecoder);

// TRUE when the folder exists and holds "mplayer" or "ffmpeg" (the outside screen recorder's tools).
BOOL FindScreenCapturerTools();
BOOL HasScreenCapturerTools(const QString& strFolder);

// The value of "smartscreensetting" in the lines of "External.cfg": 1 on, 0 off, -1 when no line sets
// it (later lines win).
int ParseExternalConfigLines(const QStringList& arrLines);
