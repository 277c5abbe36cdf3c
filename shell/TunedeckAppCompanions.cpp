// The companion-program steps of the application object: the server mode, starting, restarting and
// closing the server companion, the customer browser, the touch lists and the node web back end.
#include "shell/TunedeckAppCompanions.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <cstdio>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/LocalBridge.h"
#include "platform/Messages.h"
#include "platform/RegistryStore.h"
#include "shell/CommandRunner.h"
#include "shell/IniFile.h"
#include "shell/Log.h"
#include "shell/Paths.h"
#include "shell/ProcessHelpers.h"
#include "shell/TunedeckApp.h"
#include "shell/WebRedirector.h"

namespace {
int g_msWaitStep = 1000;

QString L(const char* psz)
{
    return QString::fromLatin1(psz);
}

QString Quoted(const QString& s)
{
    return s;  // argument vectors need no quoting
}
}  // namespace

void SetCompanionWaitStep(int msStep)
{
    g_msWaitStep = std::max(1, msStep);
}

int CompanionWaitStep()
{
    return g_msWaitStep;
}

void WaitServingMessages(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(std::min<qint64>(10, std::max<qint64>(1, ms - t.elapsed())));
    }
}

int ServerModeFromDescription(const QString& strDescription)
{
    for (const char* psz : {"(RQMS80VX Only)", "(KT420III Only)", "(KT-420III Only)"})
        if (strDescription.contains(L(psz)))
            return 1;
    for (const char* psz : {"(Socket Only) for KT420IV", "(Socket Only) for KT-420IV", "(Socket Only) for KT420 Mini"})
        if (strDescription.contains(L(psz)))
            return 2;
    return 0;
}

bool ReadCompanionDescription(const QString& strProgram, QString& strDescription)
{
    QFile f(strProgram + QStringLiteral(".description"));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    strDescription = QString::fromUtf8(f.readLine(4096)).trimmed();
    return true;
}

QString ServerWindowClass(int nMode)
{
    return nMode == 2 ? QStringLiteral("KT420MiniServerClassName") : QStringLiteral("ZemoRsvSysClass2");
}

QString ServerProgramPath(int nMode)
{
    return nMode == 2 ? GetSystemDriveAppPath(QStringLiteral("Lyriva\\Trellis"))
                      : GetDocumentsAppPath(QStringLiteral("Utility\\Qtrak2"));
}

bool ReadPhysicalMemoryMiB(qint64& nTotalMiB, qint64& nAvailableMiB)
{
    QFile f(QStringLiteral("/proc/meminfo"));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    qint64 total = -1, avail = -1;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.size() < 2)
            continue;
        if (parts[0] == "MemTotal:")
            total = parts[1].toLongLong();
        else if (parts[0] == "MemAvailable:")
            avail = parts[1].toLongLong();
    }
    if (total <= 0 || avail < 0)
        return false;
    nTotalMiB = total / 1024;
    nAvailableMiB = avail / 1024;
    return nTotalMiB > 0;
}

int PhysicalMemoryLoad()
{
    qint64 total = 0, avail = 0;
    if (!ReadPhysicalMemoryMiB(total, avail))
        return 0;
    return static_cast<int>((total - avail) * 100 / total);
}

QStringList BuildServerArguments(const CTunedeckApp& app, int nMode, qint64 nPhysicalMiB)
{
    QStringList a{QStringLiteral("--pcieasy"), QStringLiteral("-minimize"), QStringLiteral("-KT420MINI")};
    if (nMode == 2) {
        a << QStringLiteral("-ipaddr:") + app.m_strLocalHost;
        a << QStringLiteral("-path:") +
                 Quoted(QDir::toNativeSeparators(GetSystemDriveAppPath(QStringLiteral("Lyriva"))));
        a << QStringLiteral("-file:backend/bundle.js") << QStringLiteral("-mode:production");
        if (nPhysicalMiB > 4096)
            a << QStringLiteral("-size:1280");
        a << QStringLiteral("-type:") << QStringLiteral("-type:Cloud");
        a << QStringLiteral("-home:../") << QStringLiteral("-webix:7.4.2") << QStringLiteral("-basic:KT420Mini");
        a << QStringLiteral("-user:") + app.m_strMailUser;
        // The password never goes on a command line (every user can read those): the server reads
        // it from its standard input, which is the private password file.
        a << QStringLiteral("-pass:-");
        a << QStringLiteral("-pop3:") + app.m_strPop3Host;
        a << QStringLiteral("-smtp:") + app.m_strSmtpHost + QStringLiteral(":465");
        a << QStringLiteral("-port:") + app.m_strLocalPort;
        a << QStringLiteral("-autostart");
    } else if (nMode == 1) {
        a << QStringLiteral("-ipaddr:") + app.m_strLocalHost;
    }
    return a;
}

QString MailPasswordFile(const CIniFile& ini)
{
    return QFileInfo(ini.GetPath()).absoluteDir().filePath(QStringLiteral("MailPassword"));
}

QString ReadMailPassword(CIniFile& ini)
{
    const QString strFile = MailPasswordFile(ini);
    if (QString strLine; ReadPrivateFileLine(strFile, strLine))
        return strLine.trimmed();
    // An older release kept it in the settings file: moved into the private file, out of the settings.
    const QString s = QStringLiteral("Settings");
    const QString strOld = ini.ReadString(s, QStringLiteral("strMailPassword"));
    if (strOld.isEmpty())
        return QStringLiteral("tebrilo");
    if (WritePrivateFile(strFile, strOld.toUtf8() + "\n"))
        ini.DeleteKey(s, QStringLiteral("strMailPassword"));
    return strOld;
}

QString MaskedArgumentText(const QStringList& arrArgs)
{
    QString s;
    for (const QString& arg : arrArgs) {
        s += u' ';
        if (arg.startsWith(QLatin1String("-pass:")))
            s += QStringLiteral("-pass:") + QString(arg.size() - 6, u'*');
        else
            s += arg;
    }
    return s;
}

// ---- the application object's steps ---------------------------------------------------------------

void CTunedeckApp::LoadServerSettings(int nFlag)
{
    if (nFlag && m_pIniFile) {
        const QString s = QStringLiteral("Settings");
        m_bServerStart = m_pIniFile->GetInt(s, QStringLiteral("bServerStart"), 0);
        m_bTrellis = m_pIniFile->GetInt(s, QStringLiteral("bTrellis"), 0);
        m_bAudioStreaming = m_pIniFile->GetInt(s, QStringLiteral("bAudioStreaming"), 0);
        m_bAudioNetcast = m_pIniFile->GetInt(s, QStringLiteral("bAudioNetcast"), 0);
        m_bCameraStreaming = m_pIniFile->GetInt(s, QStringLiteral("bCameraStreaming"), 0);
        m_nStreamVolume = m_pIniFile->GetInt(s, QStringLiteral("nStreamVolume"), 100);
        m_strLocalHost = m_pIniFile->ReadString(s, QStringLiteral("strLocalHost"), QStringLiteral("127.0.0.1"));
        m_strLocalPort = m_pIniFile->ReadString(s, QStringLiteral("strLocalPort"), QStringLiteral("5000"));
        // The mail account of the web back-end server: settings, the password with its old default.
        m_strMailUser = m_pIniFile->ReadString(s, QStringLiteral("strMailUser"));
        m_strMailPassword = ReadMailPassword(*m_pIniFile);
        m_strPop3Host = m_pIniFile->ReadString(s, QStringLiteral("strPop3Host"));
        m_strSmtpHost = m_pIniFile->ReadString(s, QStringLiteral("strSmtpHost"));
    }

    m_nServerMode = 0;
    QString strProgram = ServerProgramPath(1);
    if (m_bTrellis && QFileInfo(ServerProgramPath(2)).isFile())
        strProgram = ServerProgramPath(2);
    QString strDescription;
    if (ReadCompanionDescription(strProgram, strDescription)) {
        const int nMode = ServerModeFromDescription(strDescription);
        if (nMode == 1) {
            m_nServerMode = 1;
            return;
        }
        if (nMode == 2) {
            m_nServerMode = (m_bTrellis ? 1 : 0) + 1;
            return;
        }
    }
    QString strCode;
    platform::RegReadString(platform::RegistryRoot::CurrentUser,
                            QStringLiteral("Software\\ZEMO Vedoradava Inc.\\Qtrak II Server\\Settings"),
                            QStringLiteral("ProductCode"), strCode);
    if (strCode.size() == 38 &&
        platform::RegKeyExists(platform::RegistryRoot::CurrentUser,
                               QStringLiteral("Software\\Classes\\Wow6432Node\\CLSID\\") + strCode))
        m_nServerMode = 1;
}

void CTunedeckApp::StartReservationServer()
{
    if (HWND hOld = platform::FindWindow(QStringLiteral("ZemoRsvSysClass")))
        platform::PostMessage(hOld, WM_CLOSE, 0, 0);
    const QString strClass = ServerWindowClass(m_nServerMode);
    const QString strProgram = ServerProgramPath(m_nServerMode);
    PrintMessage("m_bQtrak2State %d, strServerPath %s\n", m_nServerMode, qUtf8Printable(strProgram));
    if (!QFileInfo(strProgram).isFile() || platform::FindWindow(strClass))
        return;
    qint64 nTotal = 0, nAvail = 0;
    ReadPhysicalMemoryMiB(nTotal, nAvail);
    const QStringList args = BuildServerArguments(*this, m_nServerMode, nTotal);
    QProcess server;
    server.setProgram(QFileInfo(strProgram).absoluteFilePath());
    server.setArguments(args);
    server.setWorkingDirectory(QFileInfo(strProgram).absolutePath());
    if (m_nServerMode == 2 && m_pIniFile) {
        const QString strPasswordFile = MailPasswordFile(*m_pIniFile);
        if (!QFileInfo::exists(strPasswordFile))
            WritePrivateFile(strPasswordFile, m_strMailPassword.toUtf8() + "\n");
        server.setStandardInputFile(strPasswordFile);
    }
    qint64 pid = 0;
    if (!server.startDetached(&pid))
        pid = 0;
    PrintMessage("START Trellis %llxh, strParam = %s\n", static_cast<long long>(pid),
                 qUtf8Printable(MaskedArgumentText(args)));
}

void CTunedeckApp::CloseReservationServer()
{
    HWND h = platform::FindWindow(ServerWindowClass(m_nServerMode));
    if (!h)
        return;
    platform::PostMessage(h, WM_CLOSE, 0, 0);
    for (int i = 0; i < 5 && platform::IsWindow(h); ++i)
        WaitServingMessages(g_msWaitStep);
}

void CTunedeckApp::RestartReservationServer()
{
    CloseReservationServer();
    // A window that will not go is left running after ten more waits, so the user-interface thread is
    // never held without end; the start then finds it and starts nothing.
    const QString strClass = ServerWindowClass(m_nServerMode);
    for (int i = 0; i < 10 && platform::FindWindow(strClass); ++i)
        WaitServingMessages(g_msWaitStep);
    StartReservationServer();
}

void CTunedeckApp::StartCustomerBrowser()
{
    if (m_nServerMode != 2)
        return;
    const QString strUrl = QStringLiteral("http://%1:%2").arg(m_strLocalHost, m_strLocalPort);
    m_nBrowserPid = 0;
    QString strChrome;
    for (const char* psz : {"google-chrome", "google-chrome-stable", "chromium", "chromium-browser"})
        if (strChrome.isEmpty())
            strChrome = QStandardPaths::findExecutable(L(psz));
    if (!strChrome.isEmpty()) {
        m_nBrowserPid = ShellExecuteProgram(strChrome,
                                            {QStringLiteral("--autoplay-policy=no-user-gesture-required"), strUrl});
        PrintMessage("ShellExecuteEx : pid %llx, %x\n", static_cast<long long>(m_nBrowserPid), m_nBrowserPid ? 1 : 0);
        return;
    }
    const QString strOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (!strOpen.isEmpty())
        ShellExecuteProgram(strOpen, {strUrl});
}

void CTunedeckApp::CloseCustomerBrowser()
{
    if (m_nServerMode != 2 || !m_nBrowserPid)
        return;
    // The browser's own argument tells it from a program that took over a reused process id.
    CloseFirstTitledWindow(m_nBrowserPid, QStringLiteral("--autoplay-policy=no-user-gesture-required"));
    m_nBrowserPid = 0;
}

void CTunedeckApp::CloseTapboards()
{
    for (const char* psz : {"ZemoTapboardClass", "ZemoTapboard1Class"})
        if (HWND h = platform::FindWindow(L(psz)))
            platform::PostMessage(h, WM_CLOSE, 0, 0);
}

void CTunedeckApp::StopWebBackend()
{
    if (!m_pWebRedirector)
        return;
    // An empty recordings folder of the back end goes with it (a folder with files stays).
    const QString strResources = GetSystemDriveAppPath(QStringLiteral("Resources"));
    if (QFileInfo(strResources + QStringLiteral("/Record")).isDir())
        QDir(strResources).rmdir(QStringLiteral("Record"));
    m_pWebRedirector->Printf(".exit\n");
    m_pWebRedirector->Printf("q\n");
    m_pWebRedirector->Close();
    delete m_pWebRedirector;
    m_pWebRedirector = nullptr;
}

// ---- touch lists ----------------------------------------------------------------------------------

QStringList TapboardArguments(const CTunedeckApp& app)
{
    QStringList a;
    if (app.m_bStartMaximize)
        a << QStringLiteral("-maximize");
    a << QStringLiteral("-KT420_III");
    return a;
}

namespace {
qint64 StartTapboardWindow(const CTunedeckApp& app, const QString& strClass)
{
    const QString strProgram = GetDocumentsAppPath(QStringLiteral("Utility\\Tapboard"));
    if (!QFileInfo(strProgram).isFile() || platform::FindWindow(strClass))
        return 0;
    return ShellExecuteProgram(strProgram, TapboardArguments(app), QFileInfo(strProgram).absolutePath());
}
}  // namespace

qint64 StartTapboard(const CTunedeckApp& app)
{
    return StartTapboardWindow(app, QStringLiteral("ZemoTapboardClass"));
}

qint64 StartSecondTapboard(const CTunedeckApp& app, BOOL bSecondaryOn)
{
    if (!bSecondaryOn)
        return 0;
    return StartTapboardWindow(app, QStringLiteral("ZemoTapboard1Class"));
}

void CloseSecondTapboard()
{
    if (HWND h = platform::FindWindow(QStringLiteral("ZemoTapboard1Class")))
        platform::PostMessage(h, WM_CLOSE, 0, 0);
}

BOOL CloseFirstTitledWindow(qint64 nPid, const QString& strMark)
{
    if (nPid <= 0)
        return FALSE;
    const QString strProc = QStringLiteral("/proc/%1").arg(nPid);
    struct stat st {};
    if (::stat(QFile::encodeName(strProc).constData(), &st) != 0 || st.st_uid != ::getuid())
        return FALSE;
    if (!strMark.isEmpty()) {
        QFile f(strProc + QStringLiteral("/cmdline"));
        if (!f.open(QIODevice::ReadOnly))
            return FALSE;
        const QList<QByteArray> argv = f.readAll().split('\0');
        bool bOurs = !argv.isEmpty() && QFileInfo(QFile::decodeName(argv[0])).fileName() == strMark;
        for (qsizetype i = 1; i < argv.size() && !bOurs; ++i)
            bOurs = QString::fromLocal8Bit(argv[i]) == strMark;
        if (!bOurs)
            return FALSE;
    }
    // A desktop program closes its windows on this request as it does for the window manager's close.
    return ::kill(static_cast<pid_t>(nPid), SIGTERM) == 0 ? TRUE : FALSE;
}

// ---- node web back end ----------------------------------------------------------------------------

bool IsNodeVersionUsable(const QString& strOutput)
{
    const QString s = strOutput.trimmed();
    return !s.isEmpty() && s.startsWith(u'v') && s.contains(u'.');
}

namespace {
QString g_strWebBackendProgramFolder;

// Copies one file through a temporary name in the target folder, so a crash never leaves half a
// script behind; the copy keeps the source's time so that "newer" compares like with like.
bool CopyBackendFile(const QString& strFrom, const QString& strTo)
{
    const QString strTemp = strTo + QStringLiteral(".new");
    QFile::remove(strTemp);
    if (!QFile::copy(strFrom, strTemp)) {
        PrintMessage("StartWebBackend : cannot copy %s\n", qUtf8Printable(strFrom));
        return false;
    }
    QFile temp(strTemp);
    if (temp.open(QIODevice::ReadWrite)) {
        temp.setFileTime(QFileInfo(strFrom).lastModified(), QFileDevice::FileModificationTime);
        temp.close();
    }
    if (::rename(QFile::encodeName(strTemp).constData(), QFile::encodeName(strTo).constData()) != 0) {
        PrintMessage("StartWebBackend : cannot replace %s\n", qUtf8Printable(strTo));
        QFile::remove(strTemp);
        return false;
    }
    return true;
}
}  // namespace

void SetWebBackendProgramFolder(const QString& strFolder)
{
    g_strWebBackendProgramFolder = strFolder;
}

QString WebBackendProgramFolder()
{
    if (!g_strWebBackendProgramFolder.isEmpty())
        return g_strWebBackendProgramFolder;
    return QCoreApplication::applicationDirPath() + QStringLiteral("/backend");
}

bool RefreshWebBackend(const QString& strFrom, const QString& strTo)
{
    if (!QFileInfo(strFrom + QStringLiteral("/index.js")).isFile())
        return false;
    bool bOk = true;
    QDirIterator it(strFrom, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString strSource = it.next();
        const QFileInfo source(strSource);
        const QString strTarget = strTo + u'/' + QDir(strFrom).relativeFilePath(strSource);
        const QFileInfo target(strTarget);
        // A copy in the songbook folder that is as new as the program's (or newer) stays as it is.
        if (target.isFile() && target.lastModified() >= source.lastModified())
            continue;
        if (!QDir().mkpath(target.absolutePath())) {
            PrintMessage("StartWebBackend : cannot make %s\n", qUtf8Printable(target.absolutePath()));
            bOk = false;
            continue;
        }
        bOk = CopyBackendFile(strSource, strTarget) && bOk;
    }
    return bOk;
}

QStringList WebBackendArguments(const CTunedeckApp& app)
{
    const QString strHost = app.m_strLocalHost.trimmed().isEmpty() ? QStringLiteral("127.0.0.1")
                                                                   : app.m_strLocalHost.trimmed();
    const QString strPort = app.m_strLocalPort.trimmed().isEmpty() ? QStringLiteral("5000")
                                                                   : app.m_strLocalPort.trimmed();
    // The "name=value" form keeps a value that starts with "--" from being read as another option.
    // The player key follows on the back end's input, where no other user can read it.
    QStringList args{QStringLiteral("./backend/index.js"), QStringLiteral("--host=") + strHost,
                     QStringLiteral("--port=") + strPort, QStringLiteral("--key-stdin")};
    // [Settings] nPhoneSongs: how many songs one phone may have waiting; unset, the back end's own.
    const int nPhoneSongs = app.m_pIniFile
                                ? app.m_pIniFile->GetInt(QStringLiteral("Settings"), QStringLiteral("nPhoneSongs"), 0)
                                : 0;
    if (nPhoneSongs > 0)
        args.insert(3, QStringLiteral("--phone-songs=%1").arg(nPhoneSongs));
    return args;
}

QString WebBackendNodePath()
{
    const QString strLocal = GetSystemDriveAppPath(QStringLiteral("Lyriva/node"));
    if (QFileInfo(strLocal).isFile() && QFileInfo(strLocal).isExecutable())
        return strLocal;
    for (const char* pszName : {"node", "nodejs"}) {
        const QString strPath = QStandardPaths::findExecutable(QString::fromLatin1(pszName));
        if (!strPath.isEmpty())
            return strPath;
    }
    return QString();
}

bool StartWebBackend(CTunedeckApp& app)
{
    const QString strNode = WebBackendNodePath();
    const bool bUsable = !strNode.isEmpty() &&
                         IsNodeVersionUsable(
                             RunCommandCapture(strNode, {QStringLiteral("--version")}, QString(), 10000));
    if (!bUsable) {
        PrintMessage("StartWebBackend : node was not found or does not run\n");
        return false;
    }
    const QString strFolder = GetSystemDriveAppPath(QStringLiteral("Lyriva"));
    const QString strProgramCopy = WebBackendProgramFolder();
    if (QFileInfo(strProgramCopy + QStringLiteral("/index.js")).isFile() &&
        !RefreshWebBackend(strProgramCopy, strFolder + QStringLiteral("/backend")))
        PrintMessage("StartWebBackend : the back end in %s could not be brought up to date\n",
                     qUtf8Printable(strFolder));
    if (QFileInfo(strFolder + QStringLiteral("/backend/index.js")).isFile()) {
        app.StopWebBackend();
        app.m_pWebRedirector = new CWebRedirector();
        const QStringList arrArgs = WebBackendArguments(app);
        PrintMessage("StartWebBackend : %s %s\n", qUtf8Printable(strNode), qUtf8Printable(arrArgs.join(u' ')));
        // The key is known to the link before the back end runs, so the first connection presents it.
        const QByteArray key = CWebRedirector::NewPlayerKey();
        CWebRedirector::SetPlayerKey(key);
        if (!app.m_pWebRedirector->Open(strNode, arrArgs, strFolder) ||
            !app.m_pWebRedirector->WriteText(QString::fromLatin1(key + '\n'))) {
            PrintMessage("StartWebBackend : %s could not be started\n", qUtf8Printable(strNode));
            app.StopWebBackend();
        }
    } else {
        PrintMessage("StartWebBackend : no back end in %s\n", qUtf8Printable(strFolder));
    }
    return bUsable;
}

// ---- watchdog -------------------------------------------------------------------------------------

void CServerWatchdog::Tick(int nLoad, bool bPlaying, bool bPlayingOrPaused)
{
    if (nLoad < 76) {
        m_nHighLoadCount = 0;
        m_bRestarted = false;
    } else {
        ++m_nHighLoadCount;
    }
    if (m_nHighLoadCount > 180 && (!bPlaying || nLoad > 79) && !m_bRestarted) {
        m_bRestarted = true;
        if (m_fnRestart)
            m_fnRestart();
        PrintMessage("AUTO RESTARTSERVER %d, RAM %d\n", m_nHighLoadCount, nLoad);
    }
    if (bPlayingOrPaused) {
        m_nIdleCount = 0;
        return;
    }
    if (++m_nIdleCount > 30) {
        if (m_fnIsBackendAlive && !m_fnIsBackendAlive()) {
            if (m_fnRestart)
                m_fnRestart();
            PrintMessage("STATE RESTARTSERVER %d\n", m_nIdleCount);
        }
        m_nIdleCount = 0;
    }
}
