#include "shell/TunedeckApp.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMouseEvent>
#include <QProcess>
#include <QThread>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <chrono>
#include <cstdio>
#include <random>

#include "platform/KeptFile.h"
#include "platform/LocalBridge.h"
#include "platform/Messages.h"
#include "platform/RegistryStore.h"
#include "platform/ThreadNotify.h"
#include "shell/AboutDlg.h"
#include "shell/CommandLine.h"
#include "shell/CommandRunner.h"
#include "shell/CrashDump.h"
#include "shell/EventLog.h"
#include "shell/IniFile.h"
#include "shell/Log.h"
#include "shell/PasswordDigest.h"
#include "shell/Paths.h"
#include "shell/SystemInfo.h"
#include "shell/TunedeckDoc.h"
#include "shell/TunedeckView.h"
#include "shell/Version.h"
#include "shell/WebRedirector.h"

namespace {

CTunedeckApp* g_pApp = nullptr;

DWORD SteadyMs()
{
    using namespace std::chrono;
    return static_cast<DWORD>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

QString L(const char* psz)
{
    return QString::fromLatin1(psz);
}

// "1,8" -> 1 and 8; "3" -> 3 and 3; "" -> 0 and 0.
void ParsePair(const QString& strText, int* pnFirst, int* pnSecond)
{
    const qsizetype n = strText.indexOf(u',');
    auto leadingInt = [](const QString& s) {
        const QString t = s.trimmed();
        qsizetype i = 0;
        if (i < t.size() && (t[i] == u'-' || t[i] == u'+'))
            ++i;
        while (i < t.size() && t[i].isDigit())
            ++i;
        return t.left(i).toInt();
    };
    *pnFirst = leadingInt(n >= 0 ? strText.left(n) : strText);
    *pnSecond = leadingInt(n >= 0 ? strText.mid(n + 1) : strText);
}

}  // namespace

CTunedeckApp* TheApp()
{
    return g_pApp;
}

CTunedeckApp::CTunedeckApp(QObject* pParent) : QObject(pParent)
{
    g_pApp = this;
    m_strProcessorName = GetProcessorBrandString();
    m_bSlowProcessor = m_strProcessorName.contains(QLatin1String("CPU N450")) ? 1 : 0;
    m_fnTimeGetTime = SteadyMs;
    bool bPort = false;
    const int nPort = qEnvironmentVariableIntValue("KT420_LOG_SOCKET_PORT", &bPort);
    if (bPort && nPort >= 0 && nPort <= 65535)
        m_nLogSocketPort = static_cast<unsigned short>(nPort);
    m_fnPowerOff = [] {
        // The user asked to power the computer off; the desktop's login manager decides whether we may.
        QProcess::startDetached(QStringLiteral("systemctl"), {QStringLiteral("poweroff")});
    };
    m_fnReboot = [] { QProcess::startDetached(QStringLiteral("systemctl"), {QStringLiteral("reboot")}); };
    m_idleTimer.setSingleShot(true);
    m_idleTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_idleTimer, &QTimer::timeout, this, [this] {
        const DWORD before = m_dwNextRender;
        OnIdle(0);
        const DWORD now = m_fnTimeGetTime();
        // Wake again when the next frame is due (at once after a step that overran).
        int msDelay = static_cast<int>(m_dwNextRender - now);
        if (m_dwNextRender == before && msDelay <= 0)
            msDelay = 0;
        ScheduleIdle(std::clamp(msDelay, 0, 40));
    });
}

CTunedeckApp::~CTunedeckApp()
{
    m_idleTimer.stop();
    if (m_pIniFile) {
        if (GetAppIniFile() == m_pIniFile)
            SetAppIniFile(nullptr);
        delete m_pIniFile;
        m_pIniFile = nullptr;
    }
    m_pDoc.reset();

    // The settings pages may have prepared a new settings file: it replaces ours now.
    const QString strChange = GetProfileString(QStringLiteral("Settings"), QStringLiteral("Change"));
    if (!strChange.isEmpty() && QFileInfo(NativePath(strChange)).isFile()) {
        const QString target = GetDocumentsAppPath(L(kszIniName));
        const QByteArray bytes = ReadFileToBuffer(NativePath(strChange));
        if (WriteBufferToFile(target, bytes))
            WriteProfileString(QStringLiteral("Settings"), QStringLiteral("Change"), QString());
        else
            PrintMessage("Settings change : cannot replace %s\n", qUtf8Printable(target));
    }
    const QString strSetting = GetSystemDriveAppPath(QStringLiteral("%1_setting.ini").arg(L(kszIniName)));
    if (QFileInfo::exists(strSetting)) {
        PrintMessage("restart_whdump : delete %s\n", qUtf8Printable(strSetting));
        QFile::remove(strSetting);
    }
    if (g_pApp == this)
        g_pApp = nullptr;
}

// ---- profile values ----------------------------------------------------------------------------

QString CTunedeckApp::ProfileKey(const QString& strSection)
{
    QString key = QStringLiteral("Software\\%1\\%2").arg(L(kszRegistryKey), L(kszProfileName));
    if (!strSection.isEmpty())
        key += u'\\' + strSection;
    return key;
}

QString CTunedeckApp::GetProfileString(const QString& strSection, const QString& strEntry,
                                       const QString& strDefault) const
{
    QString out;
    if (platform::RegReadString(platform::RegistryRoot::CurrentUser, ProfileKey(strSection), strEntry, out))
        return out;
    return strDefault;
}

bool CTunedeckApp::WriteProfileString(const QString& strSection, const QString& strEntry, const QString& strValue)
{
    return platform::RegWriteString(platform::RegistryRoot::CurrentUser, ProfileKey(strSection), strEntry, strValue);
}

UINT CTunedeckApp::GetProfileInt(const QString& strSection, const QString& strEntry, UINT nDefault) const
{
    DWORD dw = 0;
    if (platform::RegReadDword(platform::RegistryRoot::CurrentUser, ProfileKey(strSection), strEntry, dw))
        return dw;
    return nDefault;
}

bool CTunedeckApp::WriteProfileInt(const QString& strSection, const QString& strEntry, UINT nValue)
{
    return platform::RegWriteDword(platform::RegistryRoot::CurrentUser, ProfileKey(strSection), strEntry, nValue);
}

QString CTunedeckApp::GetStartupMarker() const
{
    return GetProfileString(QString(), QStringLiteral("InitInstance"));
}

void CTunedeckApp::SetStartupMarker(const QString& strValue)
{
    WriteProfileString(QString(), QStringLiteral("InitInstance"), strValue);
}

// ---- messages to the user ----------------------------------------------------------------------

void CTunedeckApp::ShowMessage(const QString& strText)
{
    PrintMessage("MessageBox : %s\n", qUtf8Printable(strText));
    if (m_fnMessageBox) {
        m_fnMessageBox(strText);
        return;
    }
    // Without a screen nobody could answer a box: the text goes to the terminal.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) &&
        QGuiApplication::platformName() != QLatin1String("offscreen") &&
        QGuiApplication::platformName() != QLatin1String("minimal")) {
        QMessageBox::warning(nullptr, QStringLiteral("KT420 Mini"), strText);
        return;
    }
    std::fprintf(stderr, "%s\n", strText.toUtf8().constData());
}

// ---- start-up ----------------------------------------------------------------------------------

BOOL CTunedeckApp::InitInstance()
{
    // A run's own start lines are written whole, whatever an earlier run in this process logged.
    FlushLog();
    // 2-3: the crash report.
    QString strDump = GetSystemDriveAppPath(QStringLiteral("whdump\\"));
    QDir().mkpath(strDump);
    SetCrashDumpNames(L(kszAppName), strDump, GetBuildVersionString());
    InstallCrashDumpFilter();

    // 4: the per-installation random base, from a real random default.
    {
        std::random_device rd;
        const UINT nStored = GetProfileInt(QStringLiteral("KT420IVApp"), QStringLiteral("dwBaseRandom"), rd());
        m_dwBaseRandom = static_cast<DWORD>((static_cast<std::uint64_t>(nStored) * 109 + 1130) % 0xFFFFFF);
        WriteProfileInt(QStringLiteral("KT420IVApp"), QStringLiteral("dwBaseRandom"), m_dwBaseRandom);
    }

    // 6: the local log viewer, when one listens (KT420_LOG_SOCKET_PORT moves it; 0 turns it off).
    if (m_nLogSocketPort != 0)
        OpenLogSocket(m_nLogSocketPort);

    // 8-9: the settings file.
    const QString strIniPath = GetDocumentsAppPath(L(kszIniName));
    if (m_arrArgs.isEmpty())
        m_arrArgs = QCoreApplication::arguments();
    m_strCommandLine = JoinCommandLine(m_arrArgs);
    PrintMessage("m_strCommandLine %s\n", qUtf8Printable(m_strCommandLine));
    delete m_pIniFile;
    m_pIniFile = new CIniFile(strIniPath, 1024);
    SetAppIniFile(m_pIniFile);

    // 12-13: one player at a time. A restarting player may still be letting its lock go, so a held lock
    // is asked again for up to m_msStartPause before the start is refused; a free one is taken at once.
    const bool bRestart = m_strCommandLine.contains(QLatin1String("-restart_whdump"));
    auto lock = m_instanceLock.Acquire(L(kszMutexName));
    if (lock == platform::CInstanceLock::Result::HeldElsewhere && m_msStartPause > 0) {
        QElapsedTimer waited;
        waited.start();
        while (lock == platform::CInstanceLock::Result::HeldElsewhere && waited.elapsed() < m_msStartPause) {
            QThread::msleep(50);
            lock = m_instanceLock.Acquire(L(kszMutexName));
        }
    }
    if (lock == platform::CInstanceLock::Result::HeldElsewhere) {
        if (!bRestart)
            ShowMessage(L(kszSecondInstance));
        return FALSE;
    }
    if (lock == platform::CInstanceLock::Result::Failed)
        PrintMessage("InitInstance : the single-instance lock could not be made; going on\n");
    // A player killed in the middle of a save left its temporary copy beside the kept file. Only the
    // holder of the lock may clear them: no other player of this data root can be saving now.
    if (lock == platform::CInstanceLock::Result::Acquired) {
        const int nStale = platform::RemoveStaleKeptTemporaries(GetDocumentsAppPath());
        PrintMessage("InitInstance : %d stale temporary files of interrupted saves removed\n", nStale);
    }

    // 14: the device identity.
    m_strDeviceInfo = GetDeviceClassNames(QStringLiteral("Processor")).section(u';', 0, 0) + u';' +
                      GetDeviceClassNames(QStringLiteral("DiskDrive")).section(u';', 0, 0);

    // 15: started by the auto-update program?
    CmdLineParser parser;
    parser.Parse(m_strCommandLine);
    for (int i = 1; i < parser.GetCount(); ++i)
        if (parser.GetArgument(i).compare(QLatin1String("-iPatchwell"), Qt::CaseInsensitive) == 0)
            m_bStartedByPatchwell = true;

    // 16: version information.
    {
        const QString strModule = QCoreApplication::applicationFilePath();
        CFileVersionInfo info;
        const BOOL bInfo = info.Create(strModule);
        PrintMessage("GetModuleFileName : %s\n", qUtf8Printable(strModule));
        if (bInfo) {
            PrintMessage("Company : %s\n", qUtf8Printable(info.GetCompanyName()));
            PrintMessage("FileDescription : %s\n", qUtf8Printable(info.GetFileDescription()));
            PrintMessage("FileVersion : %s\n", qUtf8Printable(info.GetFileVersion()));
        }
        PrintMessage("\n");
    }

    // 17: a start that did not complete last time: the lists it was reloading are not reloaded again,
    // so a list that made it crash cannot do so at every start. The playlist host keeps them in the
    // settings file's [ListLoadFile] section.
    QString strMarker = GetStartupMarker();
    PrintMessage("InitInstance : %s\n", qUtf8Printable(strMarker));
    if (bRestart)
        strMarker.clear();
    if (!strMarker.isEmpty() && strMarker != L(kszMarkerEndOk)) {
        m_pIniFile->DeleteSection(QStringLiteral("ListLoadFile"));
        PrintMessage("InitInstance : previous start did not complete, list reload cleared\n");
    }

    // 18-19.
    CheckDirectShowFilters();
    CreateFolderTree();
    SetStartupMarker(L(kszMarkerInit));
    m_nUpdateType = 1;
    m_strUpdateType = QStringLiteral("Update");
    SetStartupMarker(L(kszMarkerComm));

    // 20: the system check of the original has no meaning here; the system is logged.
    if (!m_bStartedByPatchwell) {
        const QString osRelease = sysinfo::ReadSystemFile(QStringLiteral("etc/os-release"));
        QString pretty;
        for (const QString& line : osRelease.split(u'\n'))
            if (line.startsWith(QLatin1String("PRETTY_NAME=")))
                pretty = line.mid(12).remove(u'"');
        PrintMessage("System : %s\n", qUtf8Printable(pretty.isEmpty() ? QStringLiteral("Linux") : pretty));
    }

    // 21-22.
    PrintMessage("strUpdateType = %d, %s\n", m_nUpdateType, qUtf8Printable(m_strUpdateType));
    m_bUpdateServerReachable = 0;
    if (!m_bStartedByPatchwell && !RunUpdateStep())
        return FALSE;

    // 23.
    CEventLog::Instance().Register(L(kszAppName));
    CEventLog::Instance().Report(EVENTLOG_INFORMATION_TYPE, 0, 0x20000001,
                                 QStringLiteral("%1 - %2").arg(L(kszAppName), CurrentUserName()));

    // 24.
    m_score.LoadScoreSettings(*m_pIniFile);
    SetStartupMarker(L(kszMarkerStart));
    PrintMessage("App::KT-420IV Start OK\n");
    ReadSettings();

    // 25.
    ReadExternalConfig();
    CopyHistoryToDesktop();
    LoadServerSettings(1);
    PrintMessage("App::ServerInit(%d)\n", m_nServerMode);
    if (m_bServerStart)
        StartReservationServer();

    // 26.
    QCoreApplication::processEvents();

    // 28: document, frame and view.
    if (!m_docTemplate.fnMakeFrame)
        return FALSE;
    m_pDoc = std::make_unique<CTunedeckDoc>();
    if (!m_pDoc->OnNewDocument())
        return FALSE;
    m_pMainWnd = m_docTemplate.fnMakeFrame();
    if (!m_pMainWnd || !m_pMainWnd->FrameWidget())
        return FALSE;
    m_pView = new CTunedeckView(m_pMainWnd->FrameWidget());
    m_pView->hide();
    m_pView->OnInitialUpdate();

    // 29: first run.
    if (m_pIniFile->GetInt(QStringLiteral("Settings"), QStringLiteral("SavePosition"), 0) == 0) {
        CIniWriteBatch batch(m_pIniFile->GetPath());
        m_pIniFile->WriteInt(QStringLiteral("PanelControl"), QStringLiteral("bShowFileBrowser"), 1);
        m_pIniFile->WriteInt(QStringLiteral("PanelControl"), QStringLiteral("bShowScreen"), 1);
        m_pIniFile->WriteInt(QStringLiteral("PanelControl"), QStringLiteral("bToggleBackG"), 1);
        m_pIniFile->WriteInt(QStringLiteral("PanelControl"), QStringLiteral("bToggleForeG"), 1);
        m_pIniFile->WriteInt(QStringLiteral("PanelControl"), QStringLiteral("nVolumePos"), 50);
        m_pIniFile->WriteInt(QStringLiteral("Settings"), QStringLiteral("SavePosition"), 1);
    }

    // 30: the two start notices to the frame, around showing it.
    const HWND hFrame = m_pMainWnd->FrameHwnd();
    PrintMessage("App::KT-420IV init\n");
    platform::PostMessage(hFrame, WM_USER_THREAD_NOTIFY, NOTIFY_STARTUP_STAGE3, 0);
    QWidget* pFrame = m_pMainWnd->FrameWidget();
    pFrame->show();
    pFrame->update();
    PrintMessage("App::KT-420IV start\n");
    platform::PostMessage(hFrame, WM_USER_THREAD_NOTIFY, NOTIFY_STARTUP_STAGE4, 1);
    SetStartupMarker(L(kszMarkerEndOk));
    m_bStartCompleted = true;
    PrintMessage("App::KT-420IV end OK\n");

    if (QCoreApplication* pApp = QCoreApplication::instance())
        pApp->installEventFilter(this);
    ScheduleIdle(0);
    return TRUE;
}

BOOL CTunedeckApp::RunUpdateStep()
{
    if (m_fnUpdateStep)
        return m_fnUpdateStep(*this);
    // The update client (companion programs and self-update) decides; until it is there the run only
    // learns whether the update server answers.
    m_bUpdateServerReachable = IsInternetReachable(FALSE) ? 1 : 0;
    return TRUE;
}

void CTunedeckApp::CreateFolderTree()
{
    // Every folder the program writes to, before the main window is built.
    for (const char* psz :
         {"whdump", "Utility", "Temp", "Image", "History", "Record", "Lesson", "Lyriva", "Update", "Playlist"})
        QDir().mkpath(GetDocumentsAppPath(L(psz)));
}

// ---- render pace -------------------------------------------------------------------------------

void CTunedeckApp::ScheduleIdle(int msDelay)
{
    if (m_pMainWnd)
        m_idleTimer.start(msDelay);
}

BOOL CTunedeckApp::OnIdle(LONG)
{
    if (!m_pMainWnd)
        return TRUE;
    const DWORD now = m_fnTimeGetTime();
    if (!m_bIdleStarted) {
        m_bIdleStarted = true;
        m_dwNextRender = now;
    }
    if (static_cast<LONG>(now - m_dwNextRender) < 0)
        return TRUE;
    const DWORD msStep = m_pMainWnd->RenderFrame(0);
    if (msStep > 39)
        QThread::yieldCurrentThread();
    else
        m_dwNextRender = now - msStep + 40;
    return TRUE;
}

bool CTunedeckApp::PreTranslateMessage(QObject*, QEvent* pEvent)
{
    if (pEvent->type() == QEvent::MouseButtonPress) {
        auto* pMouse = static_cast<QMouseEvent*>(pEvent);
        if (pMouse->button() == Qt::LeftButton)
            m_ptLastClick = pMouse->globalPosition().toPoint();
    }
    return false;
}

bool CTunedeckApp::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    PreTranslateMessage(pWatched, pEvent);
    return QObject::eventFilter(pWatched, pEvent);
}

// ---- exit --------------------------------------------------------------------------------------

int CTunedeckApp::ExitInstance()
{
    m_idleTimer.stop();
    if (QCoreApplication* pApp = QCoreApplication::instance())
        pApp->removeEventFilter(this);

    // Only a start that completed writes its settings back: a run that died half-way must not
    // store what it had not finished reading. The marker is shared with a player that may already
    // run, so this run must also have set it itself (a refused second start writes nothing).
    if (m_bStartCompleted && GetStartupMarker() == L(kszMarkerEndOk) && m_pIniFile) {
        CIniWriteBatch batch(m_pIniFile->GetPath());
        WriteSettings();
        m_score.SaveScoreSettings(*m_pIniFile, CScoreSettings::kSaveNumbers);
    }

    CloseTapboards();
    StopWebBackend();

    PrintMessage("m_bSystemShutdown %d\n", m_bSystemShutdown);
    if (m_bSystemShutdown) {
        CloseReservationServer();
        if (HWND h = platform::FindWindow(QStringLiteral("PadlinkClass")))
            platform::PostMessage(h, WM_CLOSE, 0, 0);
        if (m_fnPowerOff)
            m_fnPowerOff();
        m_bSystemShutdown = 0;
    }
    CloseLogSocket();
    FlushLog();
    return 0;
}

// ---- settings members --------------------------------------------------------------------------

namespace {
struct IntSetting {
    const char* pszSection;
    const char* pszKey;
    int CTunedeckApp::*pMember;
    int nDefault;
};

const IntSetting kIntSettings[] = {
    {"Settings", "bTapboard", &CTunedeckApp::m_bTapboard, 0},
    {"Settings\\Tapboard", "bStartMaximize", &CTunedeckApp::m_bStartMaximize, 0},
    {"Settings\\Tapboard", "bDisplayLyric", &CTunedeckApp::m_bDisplayLyric, 0},
    {"Settings\\Tapboard", "bControlPanel", &CTunedeckApp::m_bControlPanel, 0},
    {"Settings\\Tapboard", "bCancelButton", &CTunedeckApp::m_bCancelButton, 0},
    {"Settings\\Tapboard", "bEnableKeyboard", &CTunedeckApp::m_bEnableKeyboard, 0},
    {"Settings\\Tapboard", "bOSK", &CTunedeckApp::m_bOSK, 0},
    {"Settings\\Tapboard", "bQuitPassword", &CTunedeckApp::m_bQuitPassword, 0},
    {"Settings\\Tapboard", "bSecondaryScreen", &CTunedeckApp::m_bSecondaryScreen, 0},
    {"Settings\\Tapboard", "nIndexPosition", &CTunedeckApp::m_nIndexPosition, 0},
    {"Settings\\Tapboard", "bControlButton", &CTunedeckApp::m_bControlButton, 0},
    {"Settings\\Tapboard", "bNewControlPanel", &CTunedeckApp::m_bNewControlPanel, 0},
    {"Settings", "bLaunchOnStartup", &CTunedeckApp::m_bLaunchOnStartup, 0},
    {"Settings", "bPopupWindow", &CTunedeckApp::m_bPopupWindow, 0},
    {"Settings", "bRotation", &CTunedeckApp::m_bRotation, 0},
    {"Settings", "bTopWindow", &CTunedeckApp::m_bTopWindow, 0},
    {"Settings", "bAutoContinuous", &CTunedeckApp::m_bAutoContinuous, 0},
    {"Settings", "bAdvertisement", &CTunedeckApp::m_bAdvertisement, 0},
    {"Settings", "bEnableUxTheme", &CTunedeckApp::m_bEnableUxTheme, 0},
    {"Settings", "bEnableRecord", &CTunedeckApp::m_bEnableRecord, 0},
    {"Settings", "bEnableLightAuto", &CTunedeckApp::m_bEnableLightAuto, 1},
    {"Settings", "bEnableSecondary", &CTunedeckApp::m_bEnableSecondary, 0},
    {"Settings", "bFullScreen", &CTunedeckApp::m_bFullScreen, 0},
    {"Settings", "bDisplayFixed", &CTunedeckApp::m_bDisplayFixed, 0},
    {"Settings", "bPrivateCollection", &CTunedeckApp::m_bPrivateCollection, 1},
    {"Settings", "bEnableWebServer", &CTunedeckApp::m_bEnableWebServer, 0},
    {"Settings", "bEnableStreaming", &CTunedeckApp::m_bEnableStreaming, 0},
    {"Settings", "bEnableMaximum", &CTunedeckApp::m_bEnableMaximum, 0},
    {"Settings", "nUserMaximum", &CTunedeckApp::m_nUserMaximum, 8},
    {"Settings", "bCreateFolder", &CTunedeckApp::m_bCreateFolder, 0},
    {"Settings", "bWebBrowser", &CTunedeckApp::m_bWebBrowser, 0},
    {"Settings", "bMediaControls", &CTunedeckApp::m_bMediaControls, 0},
    {"Settings", "bHiddenReserve", &CTunedeckApp::m_bHiddenReserve, 0},
    {"Settings", "bHiddenMixer", &CTunedeckApp::m_bHiddenMixer, 0},
    {"Settings", "bPreviewUnlimited", &CTunedeckApp::m_bPreviewUnlimited, 0},
    {"Settings", "bJoinCode", &CTunedeckApp::m_bJoinCode, 0},
};

struct TextSetting {
    const char* pszSection;
    const char* pszKey;
    QString CTunedeckApp::*pMember;
    const char* pszDefault;
};

const TextSetting kTextSettings[] = {
    {"Settings", "strLocalHost", &CTunedeckApp::m_strLocalHost, "127.0.0.1"},
    {"Settings", "strLocalPort", &CTunedeckApp::m_strLocalPort, "5000"},
    {"Settings", "strJoinCodes", &CTunedeckApp::m_strJoinCodes, ""},
};
}  // namespace

void CTunedeckApp::ReadSettings()
{
    if (!m_pIniFile)
        return;
    CIniFile& ini = *m_pIniFile;
    for (const IntSetting& s : kIntSettings)
        this->*s.pMember = ini.GetInt(L(s.pszSection), L(s.pszKey), s.nDefault);
    for (const TextSetting& s : kTextSettings)
        this->*s.pMember = ReadIniString(L(s.pszSection), L(s.pszKey), L(s.pszDefault));

    // Passwords are kept as digests; an older plain one is accepted and replaced by its digest at once.
    const QString strStoredPassword = ReadIniString(QStringLiteral("Settings\\Tapboard"), QStringLiteral("szPassword"));
    const QString strPassword = PasswordDigestOf(strStoredPassword);
    if (strPassword != strStoredPassword)
        ini.WriteString(QStringLiteral("Settings\\Tapboard"), QStringLiteral("szPassword"), strPassword);
    m_szPassword.fill(0);
    const qsizetype nCopy = std::min<qsizetype>(strPassword.size(), MAX_PATH - 1);
    for (qsizetype i = 0; i < nCopy; ++i)
        m_szPassword[static_cast<size_t>(i)] = strPassword[i].unicode();

    ParsePair(ReadIniString(QStringLiteral("Settings"), QStringLiteral("TreeItemHeight"), QStringLiteral("1,8")),
              &m_nTreeItemHeight, &m_nTreeItemHeight2);
    ParsePair(ReadIniString(QStringLiteral("Settings"), QStringLiteral("ListItemHeight"), QStringLiteral("1,8")),
              &m_nListItemHeight, &m_nListItemHeight2);

    const QString strStoredSetting = ReadIniString(QStringLiteral("Settings"), QStringLiteral("strSettingPassword"));
    m_strSettingPassword = IsStoredFourCharacterCode(strStoredSetting) ? PasswordDigestOf(strStoredSetting) : QString();
    if (IsStoredFourCharacterCode(strStoredSetting) && m_strSettingPassword != strStoredSetting)
        ini.WriteString(QStringLiteral("Settings"), QStringLiteral("strSettingPassword"), m_strSettingPassword);
    m_bServerStart = ini.GetInt(QStringLiteral("Settings"), QStringLiteral("bServerStart"), 0);
    m_bProgramMode = ini.GetInt(QStringLiteral("Settings"), QStringLiteral("bProgramMode"), 0);
}

void CTunedeckApp::WriteSettings()
{
    if (!m_pIniFile)
        return;
    CIniFile& ini = *m_pIniFile;
    for (const IntSetting& s : kIntSettings)
        ini.WriteInt(L(s.pszSection), L(s.pszKey), this->*s.pMember);
    for (const TextSetting& s : kTextSettings)
        ini.WriteString(L(s.pszSection), L(s.pszKey), this->*s.pMember);
    ini.WriteString(QStringLiteral("Settings\\Tapboard"), QStringLiteral("szPassword"),
                    PasswordDigestOf(QString::fromUtf16(m_szPassword.data())));
    ini.WriteString(QStringLiteral("Settings"), QStringLiteral("TreeItemHeight"),
                    QStringLiteral("%1,%2").arg(m_nTreeItemHeight).arg(m_nTreeItemHeight2));
    ini.WriteString(QStringLiteral("Settings"), QStringLiteral("ListItemHeight"),
                    QStringLiteral("%1,%2").arg(m_nListItemHeight).arg(m_nListItemHeight2));
    ini.WriteInt(QStringLiteral("Settings"), QStringLiteral("bServerStart"), m_bServerStart);
    ini.WriteInt(QStringLiteral("Settings"), QStringLiteral("bProgramMode"), m_bProgramMode);
}

// ---- filter check ------------------------------------------------------------------------------

int ProbeFilterBits(const std::function<bool(const char*)>& fnHasDemuxer,
                    const std::function<bool(const char*)>& fnHasDecoder)
{
    // What the three filters of the original gave the program: the container splitter, and the
    // video and audio decoders of the songs and videos it plays.
    static const char* const kDemuxers[] = {"matroska", "mov", "avi", "mpegts"};
    static const char* const kVideo[] = {"h264", "mpeg4", "mpeg2video", "hevc"};
    static const char* const kAudio[] = {"aac", "ac3", "mp3", "vorbis"};
    auto all = [](const auto& names, const std::function<bool(const char*)>& fnHas) {
        for (const char* n : names)
            if (!fnHas(n))
                return false;
        return true;
    };
    int nBits = 0;
    if (all(kDemuxers, fnHasDemuxer))
        nBits |= 1;
    if (all(kVideo, fnHasDecoder))
        nBits |= 2;
    if (all(kAudio, fnHasDecoder))
        nBits |= 4;
    return nBits;
}

HRESULT CTunedeckApp::CheckDirectShowFilters()
{
    m_nFilterBits = ProbeFilterBits([](const char* n) { return av_find_input_format(n) != nullptr; },
                                    [](const char* n) { return avcodec_find_decoder_by_name(n) != nullptr; });
    if (m_nFilterBits == 7)
        m_bEnableDirectShow = 1;
    PrintMessage("m_bEnableDirectShow : %d, %x\n", m_bEnableDirectShow, static_cast<unsigned>(m_nFilterBits));
    return S_OK;
}

void CTunedeckApp::OnAppAbout()
{
    CAboutDlg dlg;
    dlg.exec();
}
