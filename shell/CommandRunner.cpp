#include "shell/CommandRunner.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTcpSocket>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <mutex>

#include "platform/Messages.h"
#include "platform/ProcessRunner.h"
#include "platform/RegistryStore.h"
#include "shell/Log.h"

namespace {

std::mutex g_reachMutex;
int g_nReachable = -1;  // -1 none cached, else 0 or 1
std::function<QString()> g_fnHost;
std::function<QString()> g_fnScheme;
std::function<bool()> g_fnConnected;
unsigned short g_nPort = 0;

const QString kServerKey = QStringLiteral("Software\\ZEMO Vedoradava Inc.\\Vantorg");

bool ProgramFileExists(const QString& strProgram)
{
    return !platform::FindProgram(strProgram).isEmpty();
}

void PumpPending()
{
    // Keeps this thread's windows answering while it is blocked in a run.
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

QString TrimPosted(const QString& s)
{
    qsizetype b = 0, e = s.size();
    auto junk = [](QChar c) { return c == u' ' || c == u'\b'; };
    while (b < e && junk(s[b]))
        ++b;
    while (e > b && junk(s[e - 1]))
        --e;
    return s.mid(b, e - b);
}

bool DefaultConnected()
{
    for (const QNetworkInterface& ni : QNetworkInterface::allInterfaces()) {
        const auto f = ni.flags();
        if ((f & QNetworkInterface::IsUp) && (f & QNetworkInterface::IsRunning) &&
            !(f & QNetworkInterface::IsLoopBack) && !ni.addressEntries().isEmpty())
            return true;
    }
    return false;
}

QString DefaultHost()
{
    QString host;
    platform::RegReadString(platform::RegistryRoot::CurrentUser, kServerKey, QStringLiteral("ServerName"), host);
    return host.trimmed();
}

QString DefaultScheme()
{
    QString scheme;
    if (!platform::RegReadString(platform::RegistryRoot::CurrentUser, kServerKey, QStringLiteral("ServerPort"),
                                 scheme) ||
        scheme.trimmed().isEmpty())
        return QStringLiteral("https");
    return scheme.trimmed();
}

}  // namespace

CCommandRunner::CCommandRunner(const QString& strProgram, HWND hWnd) : m_strProgram(strProgram), m_hWnd(hWnd) {}

UINT CCommandRunner::MsgHandle()
{
    static const UINT n = platform::RegisterWindowMessage(
        QStringLiteral("UPM_HANDLE-{D741F7E2-9F58-11d5-A043-006067718D04}"));
    return n;
}

UINT CCommandRunner::MsgLine()
{
    static const UINT n = platform::RegisterWindowMessage(
        QStringLiteral("UPM_LINE-{D741F7E1-9F58-11d5-A043-006067718D04}"));
    return n;
}

UINT CCommandRunner::MsgFinished()
{
    static const UINT n = platform::RegisterWindowMessage(
        QStringLiteral("UPM_FINISHED-{D741F7E0-9F58-11d5-A043-006067718D04}"));
    return n;
}

QStringList CCommandRunner::SplitOutputLines(const QString& strText)
{
    QStringList lines;
    qsizetype pos = 0;
    for (;;) {
        qsizetype brk = strText.indexOf(u'\n', pos);
        if (brk < 0)
            brk = strText.indexOf(u'\r', pos);
        if (brk < 0)
            break;
        lines.append(strText.mid(pos, brk - pos));
        pos = brk + 1;
    }
    return lines;
}

BOOL CCommandRunner::Run(const QStringList& arrArgs, const QString& strFolder)
{
    m_nLastError = 0;
    if (!ProgramFileExists(m_strProgram))
        return FALSE;
    m_strOutput.clear();
    clear();
    if (m_hWnd) {
        RunPosting(arrArgs, strFolder, kRunBlock);
        return FALSE;
    }
    m_strCommandLine = platform::DescribeCommand(m_strProgram, arrArgs);
    PrintMessage("command : %s\n", qUtf8Printable(m_strCommandLine));
    QStringDecoder utf8(QStringDecoder::Utf8);  // keeps a character split between reads whole
    platform::ProcessOptions o;
    o.strWorkingFolder = strFolder;
    o.msTimeout = m_msTimeout;
    o.nReadBlock = kRunBlock;
    o.bCapture = false;
    o.pbStop = &m_bStop;
    o.fnOutput = [&](const QByteArray& block) { m_strOutput += utf8.decode(block); };
    const platform::ProcessResult r = platform::RunProcess(m_strProgram, arrArgs, o);
    m_bStop = false;
    if (!r.bStarted) {
        m_nLastError = r.nStartError;
        PrintMessage("command : cannot start %s (%s)\n", qUtf8Printable(m_strProgram), std::strerror(r.nStartError));
        return FALSE;
    }
    if (r.bTimedOut)
        PrintMessage("command : %s ended after the time-out of %d ms\n", qUtf8Printable(m_strProgram), m_msTimeout);
    append(SplitOutputLines(m_strOutput));
    return isEmpty() ? FALSE : TRUE;
}

BOOL CCommandRunner::RunAndPost(const QStringList& arrArgs)
{
    m_nLastError = 0;
    if (!ProgramFileExists(m_strProgram))
        return FALSE;
    return RunPosting(arrArgs, QString(), kPostBlock);
}

BOOL CCommandRunner::RunPosting(const QStringList& arrArgs, const QString& strFolder, int nBlock)
{
    m_strCommandLine = platform::DescribeCommand(m_strProgram, arrArgs);
    PrintMessage("msg command : %s\n", qUtf8Printable(m_strCommandLine));
    auto post = [this](UINT msg, WPARAM w, std::unique_ptr<platform::MessagePayload> p = nullptr) {
        if (m_hWnd)
            platform::PostMessage(m_hWnd, msg, w, static_cast<LPARAM>(m_nParam), std::move(p));
    };
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString current;
    platform::ProcessOptions o;
    o.strWorkingFolder = strFolder;
    o.msTimeout = m_msTimeout;
    o.nReadBlock = nBlock;
    o.bCapture = false;
    o.pbStop = &m_bStop;
    o.fnStarted = [&](qint64 pid) {
        post(MsgHandle(), static_cast<WPARAM>(pid));
        PumpPending();
    };
    o.fnOutput = [&](const QByteArray& block) {
        QString rest = current + utf8.decode(block);
        current.clear();
        for (;;) {
            qsizetype brk = rest.indexOf(u'\n');
            if (brk < 0)
                brk = rest.indexOf(u'\r');
            if (brk < 0)
                break;
            post(MsgLine(), 0, platform::MakePayload<QString>(TrimPosted(rest.left(brk))));
            PumpPending();
            rest = rest.mid(brk + 1);
        }
        current = rest;  // completes in a later block, or is dropped at the end
    };
    const platform::ProcessResult r = platform::RunProcess(m_strProgram, arrArgs, o);
    m_bStop = false;
    if (!r.bStarted) {
        m_nLastError = r.nStartError;
        PrintMessage("msg command : cannot start %s (%s)\n", qUtf8Printable(m_strProgram),
                     std::strerror(r.nStartError));
        post(MsgFinished(), static_cast<WPARAM>(r.nStartError));
        PumpPending();
        return FALSE;
    }
    const int nEnd = r.bTimedOut ? ETIMEDOUT : (r.bStopped ? ECANCELED : 0);
    post(MsgFinished(), static_cast<WPARAM>(nEnd));
    PumpPending();
    return TRUE;
}

QString RunCommandCapture(const QString& strProgram, const QStringList& arrArgs, const QString& strFolder,
                          int msTimeout)
{
    platform::ProcessOptions o;
    o.strWorkingFolder = strFolder;
    o.msTimeout = msTimeout;
    o.nReadBlock = 100;
    const platform::ProcessResult r = platform::RunProcess(strProgram, arrArgs, o);
    if (!r.bStarted)
        return QString();
    return QString::fromUtf8(r.output);
}

bool IsValidHostName(const QString& strHost)
{
    if (strHost.isEmpty() || strHost.size() > 253)
        return false;
    QHostAddress addr;
    if (addr.setAddress(strHost))
        return true;
    static const QRegularExpression label(QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?$"));
    for (const QString& part : strHost.split(u'.')) {
        if (!label.match(part).hasMatch())
            return false;
    }
    return true;
}

int ProbeServerReachable(const QString& strHost, unsigned short nPort, int msTimeout)
{
    if (!IsValidHostName(strHost) || nPort == 0) {
        PrintMessage("reachability : refused host name \"%s\"\n", qUtf8Printable(strHost.left(80)));
        return 0;
    }
    QTcpSocket socket;
    socket.connectToHost(strHost, nPort);
    const bool ok = socket.waitForConnected(msTimeout);
    socket.abort();
    return ok ? 1 : 0;
}

void SetReachabilityServer(std::function<QString()> fnHost, std::function<QString()> fnScheme, unsigned short nPort)
{
    std::lock_guard lock(g_reachMutex);
    g_nPort = nPort;
    g_fnHost = std::move(fnHost);
    g_fnScheme = std::move(fnScheme);
}

void SetConnectedStateCheck(std::function<bool()> fnConnected)
{
    std::lock_guard lock(g_reachMutex);
    g_fnConnected = std::move(fnConnected);
}

int IsInternetReachable(BOOL bForce)
{
    std::function<QString()> fnHost, fnScheme;
    std::function<bool()> fnConnected;
    unsigned short nPort = 0;
    {
        std::lock_guard lock(g_reachMutex);
        nPort = g_nPort;
        fnHost = g_fnHost ? g_fnHost : DefaultHost;
        fnScheme = g_fnScheme ? g_fnScheme : DefaultScheme;
        fnConnected = g_fnConnected ? g_fnConnected : DefaultConnected;
    }
    if (!fnConnected())
        return 0;
    {
        std::lock_guard lock(g_reachMutex);
        if (bForce)
            g_nReachable = -1;
        else if (g_nReachable >= 0)
            return g_nReachable;
    }
    const QString host = fnHost();
    const unsigned short port = nPort                                                                   ? nPort
                                : fnScheme().compare(QStringLiteral("https"), Qt::CaseInsensitive) == 0 ? 443
                                                                                                        : 80;
    const int nAnswer = host.isEmpty() ? 0 : ProbeServerReachable(host, port, 3000);
    PrintMessage("reachability %x, (%s:%u)\n", nAnswer, qUtf8Printable(host.left(80)), unsigned(port));
    std::lock_guard lock(g_reachMutex);
    g_nReachable = nAnswer;
    return nAnswer;
}
