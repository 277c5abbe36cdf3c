#include "platform/ProcessRunner.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

extern char** environ;

namespace platform {
namespace {

qint64 NowMs()
{
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<qint64>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

struct Fd {
    int fd = -1;
    ~Fd() { reset(); }
    void reset()
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
};

// Reaps the child; true when it has ended (status filled in).
bool Reap(pid_t pid, bool bBlock, ProcessResult& r)
{
    int status = 0;
    pid_t got;
    do {
        got = ::waitpid(pid, &status, bBlock ? 0 : WNOHANG);
    } while (got < 0 && errno == EINTR);
    if (got != pid)
        return got < 0;  // an error means nothing is left to wait for
    if (WIFEXITED(status)) {
        r.bExited = true;
        r.nExitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        r.nSignal = WTERMSIG(status);
    }
    return true;
}

}  // namespace

QString FindProgram(const QString& strProgram)
{
    if (strProgram.contains(u'/')) {
        const QFileInfo fi(strProgram);
        return fi.isFile() && fi.isExecutable() ? fi.absoluteFilePath() : QString();
    }
    return QStandardPaths::findExecutable(strProgram);
}

QString DescribeCommand(const QString& strProgram, const QStringList& arrArgs)
{
    QStringList parts{strProgram};
    for (const QString& a : arrArgs)
        parts.append(a.isEmpty() || a.contains(u' ') || a.contains(u'"') ? u'"' + a + u'"' : a);
    return parts.join(u' ');
}

bool SignalProcessGroup(qint64 nPid, int nSignal)
{
    if (nPid <= 1)
        return false;
    return ::kill(-static_cast<pid_t>(nPid), nSignal) == 0;
}

ProcessResult RunProcess(const QString& strProgram, const QStringList& arrArgs, const ProcessOptions& options)
{
    ProcessResult r;
    const QString path = FindProgram(strProgram);
    if (path.isEmpty()) {
        r.nStartError = ENOENT;
        return r;
    }
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        r.nStartError = errno;
        return r;
    }
    Fd readEnd{fds[0]};
    Fd writeEnd{fds[1]};

    std::vector<QByteArray> argBytes;
    argBytes.push_back(QFile::encodeName(path));
    for (const QString& a : arrArgs)
        argBytes.push_back(QFile::encodeName(a));
    std::vector<char*> argv;
    for (QByteArray& b : argBytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, writeEnd.fd, 1);
    if (options.bMergeStdErr)
        posix_spawn_file_actions_adddup2(&actions, writeEnd.fd, 2);
    else
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const QByteArray folder = QFile::encodeName(options.strWorkingFolder);
    if (!folder.isEmpty())
        posix_spawn_file_actions_addchdir_np(&actions, folder.constData());

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (int sig : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGCHLD, SIGUSR1, SIGUSR2, SIGALRM})
        sigaddset(&defaults, sig);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = 0;
    const int rc = ::posix_spawn(&pid, argv[0], &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    writeEnd.reset();
    if (rc != 0) {
        r.nStartError = rc;
        return r;
    }
    r.bStarted = true;
    r.nPid = pid;
    if (options.fnStarted)
        options.fnStarted(pid);

    const qint64 start = NowMs();
    const qint64 deadline = options.msTimeout >= 0 ? start + options.msTimeout : -1;
    std::vector<char> block(static_cast<size_t>(std::max<qsizetype>(1, options.nReadBlock)));
    bool bEof = false;
    bool bReaped = false;
    qint64 exitSeenAt = -1;
    qint64 lastDataAt = -1;
    for (;;) {
        if (options.pbStop && options.pbStop->load()) {
            r.bStopped = true;
            break;
        }
        const qint64 now = NowMs();
        if (deadline >= 0 && now >= deadline) {
            r.bTimedOut = true;
            break;
        }
        if (!bReaped && Reap(pid, false, r)) {
            bReaped = true;
            exitSeenAt = now;
        }
        if (bEof && bReaped)
            break;
        // The program ended but something it started still holds the pipe: read what is there, then
        // stop waiting.
        if (bReaped && !bEof && now - std::max(exitSeenAt, lastDataAt) > 200)
            break;
        int wait = 100;
        if (deadline >= 0)
            wait = static_cast<int>(std::min<qint64>(wait, deadline - now));
        if (bEof) {
            ::poll(nullptr, 0, std::min(wait, 10));
            continue;
        }
        pollfd pfd{readEnd.fd, POLLIN, 0};
        const int pr = ::poll(&pfd, 1, wait);
        if (pr < 0 && errno != EINTR)
            break;
        if (pr <= 0)
            continue;
        const ssize_t n = ::read(readEnd.fd, block.data(), block.size());
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0) {
            bEof = true;
            continue;
        }
        lastDataAt = NowMs();
        const QByteArray chunk(block.data(), n);
        if (options.bCapture)
            r.output += chunk;
        if (options.fnOutput)
            options.fnOutput(chunk);
    }

    if (!bReaped && (r.bTimedOut || r.bStopped)) {
        SignalProcessGroup(pid, SIGTERM);
        const qint64 hard = NowMs() + std::max(0, options.msKillGrace);
        while (!(bReaped = Reap(pid, false, r)) && NowMs() < hard)
            ::poll(nullptr, 0, 10);
        if (!bReaped) {
            SignalProcessGroup(pid, SIGKILL);
            Reap(pid, true, r);
        }
    } else if (!bReaped) {
        Reap(pid, true, r);
    }
    // Whatever the group left running after a time-out or stop goes as well.
    if (r.bTimedOut || r.bStopped)
        SignalProcessGroup(pid, SIGKILL);
    return r;
}

}  // namespace platform
