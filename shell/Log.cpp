#include "shell/Log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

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

#include "platform/DataRoot.h"
#include "platform/LogSink.h"
#include "shell/Paths.h"

namespace {

constexpr int kFileLineMax = 1023;
constexpr int kSocketLineMax = 4095;
// A run's log is its file and at most kOldParts earlier parts, each of kPartBytes at most: a
// player that runs for days, or meets bad input over and over, never fills the disk with it.
constexpr qint64 kPartBytes = 4 * 1024 * 1024;
constexpr int kOldParts = 2;
// The folder keeps the logs of the last runs only.
constexpr int kRunLogsKept = 30;
// Lines of one kind (the same text but for its numbers) that follow each other closer than kBurstMs
// are written kFirstLines times; the rest are counted and told as "... N more like it".
constexpr int kFirstLines = 5;
constexpr qint64 kBurstMs = 2000;
constexpr int kKindsKept = 512;

struct LineKind {
    int nWritten = 0;
    int nFolded = 0;
    qint64 msLast = 0;
    QString strSample;
};

std::mutex g_fileMutex;
std::FILE* g_pLogFile = nullptr;
QString g_strLogPath;
// The data root the open log belongs to: a player started on another root gets a log of its own.
QString g_strLogRoot;
qint64 g_nPartBytes = 0;
QHash<QString, LineKind> g_kinds;
QStringList g_folding;  // kinds with folded lines not told yet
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

// The kind of a line: its text with every word that holds a digit (numbers, addresses, times,
// counters) made one "#".
QString KindOf(const QString& line)
{
    QString kind;
    kind.reserve(qMin<qsizetype>(line.size(), 160));
    qsizetype i = 0;
    while (i < line.size() && kind.size() < 160) {
        if (!line[i].isLetterOrNumber()) {
            if (line[i] != u'\n')
                kind += line[i];
            ++i;
            continue;
        }
        qsizetype j = i;
        bool bDigit = false;
        while (j < line.size() && line[j].isLetterOrNumber())
            bDigit = bDigit || line[j].isDigit(), ++j;
        kind += bDigit ? QStringView(u"#") : QStringView(line).mid(i, j - i);
        i = j;
    }
    return kind;
}

// Drops the run logs of this folder beyond the last kRunLogsKept runs (their parts with them).
void PruneOldRunLogs(const QString& folder)
{
    QDir dir(folder);
    const QFileInfoList logs = dir.entryInfoList({QStringLiteral("*_discreacode.log")}, QDir::Files,
                                                 QDir::Time | QDir::Reversed);
    for (qsizetype i = 0; i + kRunLogsKept - 1 < logs.size(); ++i) {
        const QString base = logs[i].absoluteFilePath();
        QFile::remove(base);
        for (int n = 1; n <= kOldParts; ++n)
            QFile::remove(base + QStringLiteral(".%1").arg(n));
    }
}

// Called with g_fileMutex held.
void OpenLogFileLocked(const QDateTime& now, const QString& root)
{
    if (g_pLogFile)
        return;
    const QString folder = root + QStringLiteral("/whdump");
    QDir().mkpath(folder);
    if (g_strLogPath.isEmpty()) {
        PruneOldRunLogs(folder);
        g_strLogPath = QStringLiteral("%1/%2_%3_discreacode.log")
                           .arg(folder, now.toString(QStringLiteral("yyyyMMddHHmmss")))
                           .arg(::getpid());
        g_strLogRoot = root;
    }
    // Append: a file of the same name is never emptied.
    g_pLogFile = std::fopen(QFile::encodeName(g_strLogPath).constData(), "ae");
    if (g_pLogFile) {
        std::fseek(g_pLogFile, 0, SEEK_END);
        g_nPartBytes = std::ftell(g_pLogFile);
    }
}

bool PutLocked(const QDateTime& now, const QByteArray& text);

// The full part becomes "<log>.1" (the older ones move up, the oldest goes) and the log goes on in
// a new file of the same name. Called with g_fileMutex held.
void RotateLocked(const QDateTime& now)
{
    std::fclose(g_pLogFile);
    g_pLogFile = nullptr;
    const QString base = g_strLogPath;
    QFile::remove(base + QStringLiteral(".%1").arg(kOldParts));
    for (int n = kOldParts - 1; n >= 1; --n)
        QFile::rename(base + QStringLiteral(".%1").arg(n), base + QStringLiteral(".%1").arg(n + 1));
    QFile::rename(base, base + QStringLiteral(".1"));
    OpenLogFileLocked(now, g_strLogRoot);
    if (g_pLogFile)
        PutLocked(now, QByteArrayLiteral("log continued; its earlier lines are in ") +
                           QFile::encodeName(QFileInfo(base).fileName()) + QByteArrayLiteral(".1\n"));
}

// Writes one line to the open file; false when it could not be written. Called with g_fileMutex held.
bool PutLocked(const QDateTime& now, const QByteArray& text)
{
    if (!g_pLogFile)
        return false;
    if (g_nPartBytes > 0 && g_nPartBytes + text.size() + 24 > kPartBytes) {
        RotateLocked(now);
        if (!g_pLogFile)
            return false;
    }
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
    const bool bWritten = std::fflush(g_pLogFile) == 0 && nOut >= 0;
    std::clearerr(g_pLogFile);  // a full disk may have room again for the next line
    if (bWritten)
        g_nPartBytes += nOut > 0 ? nOut : text.size();
    return bWritten;
}

// Tells the folded lines of the kinds that have been quiet for a burst's time (all of them with
// bAll). Called with g_fileMutex held.
void TellFoldedLocked(const QDateTime& now, qint64 msNow, bool bAll)
{
    for (qsizetype i = 0; i < g_folding.size();) {
        auto it = g_kinds.find(g_folding[i]);
        if (it == g_kinds.end()) {
            g_folding.removeAt(i);
            continue;
        }
        if (!bAll && msNow - it->msLast < kBurstMs) {
            ++i;
            continue;
        }
        PutLocked(now, QStringLiteral("... %1 more like it (%2)\n").arg(it->nFolded).arg(it->strSample).toUtf8());
        it->nFolded = 0;
        it->nWritten = 0;
        g_folding.removeAt(i);
    }
}

// Closes the log of the run; its folded lines are told first. Called with g_fileMutex held.
void CloseLogLocked(const QDateTime& now)
{
    TellFoldedLocked(now, 0, true);
    if (g_pLogFile)
        std::fclose(g_pLogFile);
    g_pLogFile = nullptr;
    g_strLogPath.clear();
    g_strLogRoot.clear();
    g_nPartBytes = 0;
    g_kinds.clear();
    g_folding.clear();
}

void WriteFileLine(const QString& line)
{
    const QDateTime now = QDateTime::currentDateTime();
    const qint64 msNow = now.toMSecsSinceEpoch();
    const QByteArray text = line.toUtf8();
    const QString root = platform::DataRoot();
    bool bWritten = false;
    bool bFolded = false;
    {
        std::lock_guard lock(g_fileMutex);
        if (!g_strLogRoot.isEmpty() && g_strLogRoot != root)
            CloseLogLocked(now);
        OpenLogFileLocked(now, root);
        TellFoldedLocked(now, msNow, false);
        const QString kind = KindOf(line);
        if (g_kinds.size() >= kKindsKept && !g_kinds.contains(kind)) {
            // Forget the kinds that are quiet; the ones still folding are told first.
            TellFoldedLocked(now, msNow, true);
            g_kinds.clear();
        }
        LineKind& k = g_kinds[kind];
        if (msNow - k.msLast >= kBurstMs)
            k.nWritten = 0;
        k.msLast = msNow;
        if (k.nWritten >= kFirstLines) {
            if (k.nFolded++ == 0)
                g_folding << kind;
            bFolded = true;
        } else {
            if (++k.nWritten == kFirstLines)
                k.strSample = CutUnits(line.trimmed(), 120);
            bWritten = PutLocked(now, text);
        }
    }
    // The terminal gets the log only when asked (KT420_LOG_TO_TERMINAL=1) or when the line could not
    // be written to the log file (none opened, a full disk), so a line is never lost.
    static const bool bTerminal = qEnvironmentVariableIntValue("KT420_LOG_TO_TERMINAL") != 0;
    if (bTerminal || (!bWritten && !bFolded))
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

void FlushLog()
{
    std::lock_guard lock(g_fileMutex);
    TellFoldedLocked(QDateTime::currentDateTime(), 0, true);
    // A run that follows in the same process writes its own first lines of every kind.
    g_kinds.clear();
}

QString GetLogFilePath()
{
    const QString root = platform::DataRoot();
    std::lock_guard lock(g_fileMutex);
    // The open log is of another data root: this root's log begins with its first line.
    if (!g_strLogRoot.isEmpty() && g_strLogRoot != root)
        return QString();
    return g_pLogFile ? g_strLogPath : QString();
}
