#include "shell/Redirector.h"

#include "platform/LogSink.h"

#include <QFile>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/MessageQueue.h"

extern char** environ;

namespace {

void CloseFd(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

int OpenPidFd(pid_t pid)
{
#ifdef SYS_pidfd_open
    const long fd = ::syscall(SYS_pidfd_open, pid, 0);
    if (fd >= 0) {
        ::fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC);
        return static_cast<int>(fd);
    }
#endif
    return -1;
}

// True once the child has ended; it is not reaped, so its id (and its group's) stays taken until
// Close reaps it.
bool HasEnded(pid_t pid)
{
    siginfo_t info{};
    if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0)
        return errno == ECHILD;
    return info.si_pid == pid;
}

bool WaitEnded(pid_t pid, DWORD msTimeout)
{
    const auto tEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(msTimeout);
    while (!HasEnded(pid)) {
        if (std::chrono::steady_clock::now() >= tEnd)
            return false;
        ::usleep(10000);
    }
    return true;
}

}  // namespace

CRedirector::CRedirector()
{
    // A write to a child that has gone must fail with EPIPE, not end this program.
    static const bool bIgnored = [] {
        ::signal(SIGPIPE, SIG_IGN);
        return true;
    }();
    (void)bIgnored;
}

CRedirector::~CRedirector()
{
    // Subclasses that override Close call it in their own destructors.
    CRedirector::Close();
}

BOOL CRedirector::Open(const QString& strProgram, const QStringList& args, const QString& strFolder)
{
    Close();
    auto fail = [this](int err, std::initializer_list<int*> fds) {
        char szError[64];
        std::snprintf(szError, sizeof szError, "Redirect console error: %x\r\n", static_cast<unsigned>(err));
        WriteStdError(szError);
        for (int* p : fds)
            CloseFd(*p);
        Close();
        errno = err;
        return FALSE;
    };

    int out[2] = {-1, -1};
    int in[2] = {-1, -1};
    if (::pipe2(out, O_CLOEXEC) != 0)
        return fail(errno, {});
    if (::pipe2(in, O_CLOEXEC) != 0)
        return fail(errno, {&out[0], &out[1]});
    int fdStop = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (fdStop < 0)
        return fail(errno, {&out[0], &out[1], &in[0], &in[1]});

    // The child: standard input from our pipe, output and error interleaved on the other, its own
    // process group, default signal handling (an ignored SIGPIPE would be inherited).
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, out[1], 2);
    const QByteArray folder = QFile::encodeName(strFolder);
    if (!strFolder.isEmpty())
        posix_spawn_file_actions_addchdir_np(&actions, folder.constData());
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGQUIT);
    sigaddset(&defaults, SIGTERM);
    sigset_t noMask;
    sigemptyset(&noMask);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setsigmask(&attr, &noMask);
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    const QByteArray program = QFile::encodeName(strProgram);
    std::vector<QByteArray> argBytes;
    argBytes.reserve(static_cast<size_t>(args.size()) + 1);
    argBytes.push_back(program);
    for (const QString& a : args)
        argBytes.push_back(a.toUtf8());
    std::vector<char*> argv;
    for (auto& a : argBytes)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    pid_t pid = 0;
    const int rc = ::posix_spawnp(&pid, program.constData(), &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    CloseFd(in[0]);
    CloseFd(out[1]);
    if (rc != 0)
        return fail(rc, {&out[0], &in[1], &fdStop});

    {
        std::lock_guard lock(m_mutex);
        m_fdStdIn = in[1];
        m_fdStdOut = out[0];
        m_fdStop = fdStop;
        m_fdPid = OpenPidFd(pid);
        m_pidChild = pid;
        m_nThreadResult = 0;
        m_bReaderRunning = true;
        m_thread = std::thread([this] { OutputThread(); });
        m_idReader = m_thread.get_id();
    }
    return TRUE;
}

void CRedirector::OutputThread()
{
    int nResult = ReadChildOutput();
    while (nResult > 0) {
        int fdOut, fdStop, fdPid;
        pid_t pid;
        {
            std::lock_guard lock(m_mutex);
            fdOut = m_fdStdOut;
            fdStop = m_fdStop;
            fdPid = m_fdPid;
            pid = m_pidChild;
        }
        pollfd fds[3] = {{fdStop, POLLIN, 0}, {fdOut, POLLIN, 0}, {fdPid, POLLIN, 0}};
        const int n = ::poll(fds, fdPid >= 0 ? 3 : 2, static_cast<int>(m_dwWaitTime));
        if (n > 0 && (fds[0].revents & POLLIN)) {
            nResult = 1;
            break;
        }
        const bool bEnded = fdPid >= 0 ? (n > 0 && (fds[2].revents & POLLIN)) : HasEnded(pid);
        if (bEnded) {
            const int r = ReadChildOutput();
            nResult = r <= 0 ? r : 0;
            break;
        }
        nResult = ReadChildOutput();
    }
    m_nThreadResult = nResult;
    Close();
    m_bReaderRunning = false;
}

int CRedirector::ReadChildOutput()
{
    int fd;
    {
        std::lock_guard lock(m_mutex);
        fd = m_fdStdOut;
    }
    if (fd < 0)
        return 0;
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        const int n = ::poll(&p, 1, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0)
            return 1;
        if (n < 0) {
            WriteStdError("Read stdout pipe error\r\n");
            return -1;
        }
        char buf[256];
        const ssize_t got = ::read(fd, buf, 255);
        if (got > 0) {
            buf[got] = '\0';
            WriteStdOut(buf);
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && errno == EAGAIN)
            return 1;
        if (got == 0 || errno == EPIPE) {
            const DWORD idNotify = m_dwNotifyThreadId.load();
            if (idNotify)
                platform::PostThreadMessage(idNotify, WM_REDIRECTOR_PIPE_BROKEN, 0, 0);
            return 0;
        }
        WriteStdError("Read stdout pipe error\r\n");
        return -1;
    }
}

BOOL CRedirector::Printf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const QString text = platform::FormatV(format, args);
    va_end(args);
    return WriteText(text);
}

BOOL CRedirector::WriteText(const QString& strText)
{
    // One byte per character: what the console programs read as key presses.
    const QByteArray bytes = strText.toLatin1();
    std::lock_guard lock(m_mutex);
    if (m_fdStdIn < 0)
        return FALSE;
    qsizetype nDone = 0;
    while (nDone < bytes.size()) {
        const ssize_t w = ::write(m_fdStdIn, bytes.constData() + nDone, static_cast<size_t>(bytes.size() - nDone));
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return FALSE;
        nDone += w;
    }
    return TRUE;
}

void CRedirector::Close()
{
    std::thread reader;
    bool bOnReader = false;
    {
        std::lock_guard lock(m_mutex);
        bOnReader = std::this_thread::get_id() == m_idReader;
        if (!bOnReader && m_thread.joinable())
            reader = std::move(m_thread);
    }
    if (m_pidChild.load() > 0 || reader.joinable())
        WriteText(QStringLiteral("q"));
    if (reader.joinable()) {
        {
            std::lock_guard lock(m_mutex);
            if (m_fdStop >= 0) {
                const uint64_t one = 1;
                (void)!::write(m_fdStop, &one, sizeof one);
            }
        }
        const auto tEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(5000);
        while (m_bReaderRunning.load() && std::chrono::steady_clock::now() < tEnd)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (m_bReaderRunning.load())
            WriteStdError("The redir thread is dead\r\n");
        // A thread cannot be killed safely: wait for it, it wakes at least every polling period.
        reader.join();
    }

    int fdIn, fdOut, fdStop, fdPid;
    pid_t pid;
    {
        std::lock_guard lock(m_mutex);
        fdIn = std::exchange(m_fdStdIn, -1);
        fdOut = std::exchange(m_fdStdOut, -1);
        fdStop = std::exchange(m_fdStop, -1);
        fdPid = std::exchange(m_fdPid, -1);
        pid = m_pidChild.exchange(0);
        if (!bOnReader)
            m_idReader = std::thread::id();
    }
    CloseFd(fdIn);
    CloseFd(fdOut);
    CloseFd(fdStop);
    CloseFd(fdPid);
    if (pid > 0)
        EndChild(pid);
    if (bOnReader) {
        // The owner's next Close or Open joins the thread that is ending now.
    }
}

void CRedirector::EndChild(pid_t pid)
{
    // "q" and the closed pipes ask the child to end; what is left of its group after the grace
    // period is ended by signal. The child is not reaped before this, so its group id cannot have
    // been given to anyone else.
    WaitEnded(pid, m_dwCloseGraceMs);
    ::kill(-pid, SIGTERM);
    if (!WaitEnded(pid, 1000))
        ::kill(-pid, SIGKILL);
    // Members of the group other than the child get a moment, then the same end.
    ::usleep(20000);
    ::kill(-pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
}
