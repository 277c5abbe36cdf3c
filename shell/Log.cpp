#include "shell/Log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <vector>

#include "platform/LogSink.h"
#include "shell/Paths.h"

namespace {

constexpr int kFileLineMax = 1023;
constexpr int kSocketLineMax = 4095;

std::mutex g_fileMutex;
std::FILE* g_pLogFile = nullptr;
QString g_strLogPath;
std::atomic<int> g_nTimeStamp{1};

std::mutex g_socketMutex;
std::atomic<int> g_nSocket{-1};

std::once_flag g_sinkOnce;

QString CutUnits(const QString& s, int nMax)
{
    if (s.size() <= nMax)
        return s;
    qsizetype n = nMax;
    if (s[n - 1].isHighSurrogate())
        --n;
    return s.left(n);
}

// Called with g_fileMutex held.
void OpenLogFileLocked(const QDateTime& now)
{
    if (g_pLogFile)
        return;
    const QString folder = GetSystemDriveAppPath(QStringLiteral("whdump"));
    QDir().mkpath(folder);
    if (g_strLogPath.isEmpty()) {
        g_strLogPath = QStringLiteral("%1/%2_%3_discreacode.log")
                           .arg(folder, now.toString(QStringLiteral("yyyyMMddHHmmss")))
                           .arg(::getpid());
    }
    // Append: a file of the same name is never emptied.
    g_pLogFile = std::fopen(QFile::encodeName(g_strLogPath).constData(), "ae");
}

void WriteFileLine(const QString& line)
{
    const QDateTime now = QDateTime::currentDateTime();
    const QByteArray text = line.toUtf8();
    bool bWritten = false;
    {
        std::lock_guard lock(g_fileMutex);
        OpenLogFileLocked(now);
        if (g_pLogFile) {
            int nOut = 0;
            if (g_nTimeStamp.load()) {
                const QDate d = now.date();
                const QTime t = now.time();
                nOut = std::fprintf(g_pLogFile, "%04u/%02u/%02u %02u:%02u:%02u-%03u\t%s", unsigned(d.year()),
                                    unsigned(d.month()), unsigned(d.day()), unsigned(t.hour()), unsigned(t.minute()),
                                    unsigned(t.second()), unsigned(t.msec()), text.constData());
            } else {
                nOut = std::fputs(text.constData(), g_pLogFile);
            }
            bWritten = std::fflush(g_pLogFile) == 0 && nOut >= 0;
            std::clearerr(g_pLogFile);  // a full disk may have room again for the next line
        }
    }
    // The terminal gets the log only when asked (KT420_LOG_TO_TERMINAL=1) or when the line could not
    // be written to the log file (none opened, a full disk), so a line is never lost.
    static const bool bTerminal = qEnvironmentVariableIntValue("KT420_LOG_TO_TERMINAL") != 0;
    if (bTerminal || !bWritten)
        std::fputs(text.constData(), stderr);
}

void DebugLogText(const QString& line)
{
    WriteFileLine(CutUnits(line, kFileLineMax));
}

void SendSocketLine(const QString& line)
{
    if (g_nSocket.load() < 0)
        return;
    QString text = line;
    text.remove(u'\r');
    text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    text = CutUnits(text, kSocketLineMax);
    QByteArray bytes;
    bytes.reserve(text.size() * 2 + 2);
    for (QChar c : text) {
        bytes.append(static_cast<char>(c.unicode() & 0xFF));
        bytes.append(static_cast<char>(c.unicode() >> 8));
    }
    bytes.append('\0');
    bytes.append('\0');
    std::lock_guard lock(g_socketMutex);
    const int fd = g_nSocket.load();
    if (fd < 0)
        return;
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::send(fd, p, static_cast<size_t>(left), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A viewer that went away or stopped reading: stop sending rather than stall every
            // logging thread on it again.
            ::close(fd);
            g_nSocket.store(-1);
            break;
        }
        p += n;
        left -= n;
    }
}

}  // namespace

void InstallPlatformLogSink()
{
    std::call_once(g_sinkOnce, [] { platform::SetLogSink([](const QString& line) { PrintMessageText(line); }); });
}

void PrintMessageText(const QString& line)
{
    InstallPlatformLogSink();
    DebugLogText(line);
    SendSocketLine(line);
}

void PrintMessage(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const QString line = platform::FormatV(format, args);
    va_end(args);
    PrintMessageText(line);
}

void DebugLog(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const QString line = platform::FormatV(format, args);
    va_end(args);
    InstallPlatformLogSink();
    DebugLogText(line);
}

void SetLogTimeStamp(int nTimeStamp)
{
    g_nTimeStamp.store(nTimeStamp ? 1 : 0);
}

int GetLogTimeStamp()
{
    return g_nTimeStamp.load();
}

bool OpenLogSocket(unsigned short nPort)
{
    CloseLogSocket();
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(nPort);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int rc = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    if (rc != 0 && errno == EINPROGRESS) {
        pollfd pfd{fd, POLLOUT, 0};
        int err = 0;
        socklen_t len = sizeof err;
        if (::poll(&pfd, 1, 1000) == 1 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0)
            rc = 0;
    }
    if (rc != 0) {
        ::close(fd);
        return false;
    }
    // Blocking sends, but a viewer that stops reading must not stall the program for long.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    timeval tv{0, 200 * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    std::lock_guard lock(g_socketMutex);
    g_nSocket.store(fd);
    return true;
}

void CloseLogSocket()
{
    std::lock_guard lock(g_socketMutex);
    const int fd = g_nSocket.exchange(-1);
    if (fd >= 0)
        ::close(fd);
}

bool IsLogSocketOpen()
{
    return g_nSocket.load() >= 0;
}

int LogSocketDescriptor()
{
    return g_nSocket.load();
}

QString GetLogFilePath()
{
    std::lock_guard lock(g_fileMutex);
    return g_pLogFile ? g_strLogPath : QString();
}
