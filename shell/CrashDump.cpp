/*
 * Prepares everything a crash report needs while the program is healthy, so that the signal
 * handler can work from fixed buffers and direct system calls. SetCrashDumpNames puts the folder,
 * the name suffix and the UTC offset into static memory; InstallCrashDumpFilter registers
 * OnFatalSignal, which reads them without a lock, so the names have to be settled first. In a
 * crash the handler builds the path, writes the report, notifies the viewer and raises the signal
 * again. CrashReportPathFor shares BuildPath with the handler and so gives its first choice of
 * name.
 */
#include "shell/CrashDump.h"

#include "platform/CivilDate.h"

#include <QDir>
#include <QFile>

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <ctime>

#include "shell/Log.h"
#include "shell/Paths.h"

namespace {

// Everything the handler touches is prepared here: it may only use async-signal-safe calls.
char g_szFolder[1024];
char g_szSuffix[512];   // "_<app>_<version>.crash"
// Added to the clock by hand in BuildPath, because localtime_r is not async-signal-safe.
long g_nUtcOffset = 0;  // seconds east of UTC at installation
// After a stack overflow the thread's normal stack has no room left for the handler, so it runs on
// this one.
char g_altStack[64 * 1024];
bool g_bInstalled = false;

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

void CopyField(char* dst, size_t size, const QByteArray& src)
{
    const size_t n = std::min(size - 1, static_cast<size_t>(src.size()));
    std::memcpy(dst, src.constData(), n);
    dst[n] = '\0';
}

// Fills from the right with leading zeros: 7 at width 2 gives "07". There is no bounds check here;
// the caller makes sure of the room.
void PutDigits(char*& p, unsigned v, int width)
{
    char tmp[16];
    for (int i = width - 1; i >= 0; --i) {
        tmp[i] = static_cast<char>('0' + v % 10);
        v /= 10;
    }
    std::memcpy(p, tmp, static_cast<size_t>(width));
    p += width;
}

void PutText(char*& p, const char* end, const char* s)
{
    while (*s && p < end)
        *p++ = *s++;
}

// "<folder>/yyyymmddhhmmss<suffix>" into buf.
void BuildPath(char* buf, size_t size, long long nUnix)
{
    const long long local = nUnix + g_nUtcOffset;
    long long days = local / 86400;
    long long secs = local % 86400;
    // Division rounds toward zero, so a moment before 1970 needs a borrow: -3600 gives day 0 and
    // -3600 seconds, corrected to day -1 and 82800, which is 23:00.
    if (secs < 0) {
        secs += 86400;
        --days;
    }
    int y, m, d;
    platform::CivilFromDays(days, y, m, d);
    char* p = buf;
    const char* end = buf + size - 1;
    PutText(p, end, g_szFolder);
    // The time stamp is 14 digits, written whole or not at all.
    if (end - p > 14) {
        PutDigits(p, static_cast<unsigned>(y), 4);
        PutDigits(p, m, 2);
        PutDigits(p, d, 2);
        PutDigits(p, static_cast<unsigned>(secs / 3600), 2);
        PutDigits(p, static_cast<unsigned>(secs / 60 % 60), 2);
        PutDigits(p, static_cast<unsigned>(secs % 60), 2);
    }
    PutText(p, end, g_szSuffix);
    *p = '\0';
}

void WriteText(int fd, const char* s)
{
    (void)!::write(fd, s, std::strlen(s));
}

void WriteNumber(int fd, long long v)
{
    char buf[24];
    char* p = buf + sizeof buf;
    const bool neg = v < 0;
    unsigned long long u = neg ? static_cast<unsigned long long>(-v) : static_cast<unsigned long long>(v);
    // Digits come out lowest first, so the buffer is filled from its end; the do-while writes "0"
    // for zero.
    do {
        *--p = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u);
    if (neg)
        *--p = '-';
    (void)!::write(fd, p, static_cast<size_t>(buf + sizeof buf - p));
}

const char* SignalName(int sig)
{
    switch (sig) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGILL: return "SIGILL";
    case SIGFPE: return "SIGFPE";
    case SIGABRT: return "SIGABRT";
    default: return "signal";
    }
}

// The viewer's notice in the socket's own format: UTF-16LE text with its NUL.
void NotifyViewer(const char* path)
{
    const int fd = LogSocketDescriptor();
    if (fd < 0)
        return;
    char line[1400];
    char* p = line;
    PutText(p, line + sizeof line - 1, "UPM_WHDUMP_HANDLE_MSG 1 42330 ");
    PutText(p, line + sizeof line - 1, path);
    *p = '\0';
    // Two bytes for each character of line, so the widened text and its two-byte NUL fit at full
    // length.
    char wide[2 * sizeof line + 2];
    size_t n = 0;
    for (const char* s = line; *s; ++s) {
        wide[n++] = *s;
        wide[n++] = 0;
    }
    wide[n++] = 0;
    wide[n++] = 0;
    (void)::send(fd, wide, n, MSG_NOSIGNAL | MSG_DONTWAIT);
}

void OnFatalSignal(int sig, siginfo_t* info, void*)
{
    char path[1600];
    BuildPath(path, sizeof path, static_cast<long long>(::time(nullptr)));
    // O_EXCL makes the open fail on an existing report instead of overwriting it; mode 0600 keeps
    // the report to its owner.
    int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        // Another run crashed in the same second: keep its report and add the process id to ours.
        char* p = path + std::strlen(path);
        const size_t nSuffix = std::strlen(".crash");
        if (static_cast<size_t>(p - path) > nSuffix && p + 24 < path + sizeof path) {
            // Steps back over ".crash" to put the process id before it: with id 4711 the name ends
            // in "-4711.crash". The digits are collected lowest first and copied in reverse.
            p -= nSuffix;
            *p++ = '-';
            char digits[16];
            int n = 0;
            for (unsigned v = static_cast<unsigned>(::getpid()); v && n < 15; v /= 10)
                digits[n++] = static_cast<char>('0' + v % 10);
            while (n > 0)
                *p++ = digits[--n];
            std::memcpy(p, ".crash", nSuffix + 1);
        }
        fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    }
    if (fd >= 0) {
        WriteText(fd, "crash report\nsignal: ");
        WriteNumber(fd, sig);
        WriteText(fd, " (");
        WriteText(fd, SignalName(sig));
        WriteText(fd, ")\npid: ");
        WriteNumber(fd, ::getpid());
        WriteText(fd, "\naddress: ");
        WriteNumber(fd, static_cast<long long>(reinterpret_cast<uintptr_t>(info ? info->si_addr : nullptr)));
        WriteText(fd, "\nbacktrace:\n");
        void* frames[128];
        // The frames go into a stack array and backtrace_symbols_fd writes straight to the
        // descriptor; backtrace_symbols would call malloc, whose lock or heap may be broken at
        // this point.
        const int n = ::backtrace(frames, 128);
        ::backtrace_symbols_fd(frames, n, fd);
        ::close(fd);
    }
    NotifyViewer(path);
    // End the process with the same signal.
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

}  // namespace

void SetCrashDumpNames(const QString& strAppName, const QString& strDumpFolder, const QString& strVersion)
{
    QString folder = NativePath(strDumpFolder);
    if (folder.isEmpty())
        folder = GetTempWorkPath();
    QDir().mkpath(folder);
    if (!folder.endsWith(u'/'))
        folder += u'/';
    // Both texts are filled in by one arg call, so a "%2" inside the application name is not taken
    // for a placeholder.
    const QString suffix = QStringLiteral("_%1_%2.crash")
                               .arg(strAppName.isEmpty() ? QStringLiteral("KT420Mini") : strAppName,
                                    strVersion.isEmpty() ? QStringLiteral("Version") : strVersion);
    CopyField(g_szFolder, sizeof g_szFolder, QFile::encodeName(folder));
    // Only the name part is made valid as a file name; the folder has to keep its slashes.
    QString name = suffix;
    MakeValidFileName(name);
    CopyField(g_szSuffix, sizeof g_szSuffix, QFile::encodeName(name));
    const std::time_t now = std::time(nullptr);
    std::tm tmLocal{};
    ::localtime_r(&now, &tmLocal);
    g_nUtcOffset = tmLocal.tm_gmtoff;
}

bool InstallCrashDumpFilter()
{
    if (g_szFolder[0] == '\0')
        SetCrashDumpNames(QString(), QString(), QString());
    // The first backtrace loads the unwinder, which must not happen inside the handler.
    void* warm[4];
    ::backtrace(warm, 4);
    stack_t ss{};
    ss.ss_sp = g_altStack;
    ss.ss_size = sizeof g_altStack;
    ::sigaltstack(&ss, nullptr);
    struct sigaction sa {};
    sa.sa_sigaction = OnFatalSignal;
    // SA_ONSTACK selects the alternate stack and SA_RESETHAND restores the default action on
    // entry, so another fault of the same kind ends the process instead of looping. Without
    // SA_NODEFER the signal stays blocked in the handler, and the raised one takes effect when the
    // handler returns.
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&sa.sa_mask);
    bool ok = true;
    // One refused signal makes the result false, but the remaining ones are still installed.
    for (int sig : kSignals)
        ok &= ::sigaction(sig, &sa, nullptr) == 0;
    g_bInstalled = ok;
    PrintMessage("crash report folder %s\n", g_szFolder);
    return ok;
}

QString CrashReportPathFor(long long nUnixSeconds)
{
    char path[1600];
    BuildPath(path, sizeof path, nUnixSeconds);
    return QFile::decodeName(path);
}
