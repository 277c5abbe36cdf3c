#pragma once
// One console program run as a hidden child whose standard input and output are pipes of ours. What
// the child writes (standard output and error on one pipe) is handed to WriteStdOut on a reader thread
// of this object; the owner talks to the child by writing to its standard input.
//
// The child runs in a process group of its own. Close ends the link (and the child: it is sent "q",
// its pipes are closed, and after a grace period its whole group is ended), so anything the child
// started goes with it; no process id read from the child's output is ever used.
#include <QString>
#include <QStringList>

#include <sys/types.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "platform/WinTypes.h"

// Posted to the notify thread when the child's output pipe breaks (the child ended or closed it).
constexpr UINT WM_REDIRECTOR_PIPE_BROKEN = WM_APP + 2;

// A subclass that overrides WriteStdOut calls Close in its own destructor, so the reader thread is
// gone before the subclass's part of the object is.
class CRedirector {
public:
    CRedirector();
    virtual ~CRedirector();
    CRedirector(const CRedirector&) = delete;
    CRedirector& operator=(const CRedirector&) = delete;

    // Closes any child this object still runs, starts strProgram (looked up on PATH when it has no
    // "/") with its arguments as given (no shell) in strFolder (empty: the current folder), and starts
    // the reader thread. TRUE when the reader thread runs.
    BOOL Open(const QString& strProgram, const QStringList& args, const QString& strFolder = QString());
    // Ends the link to the child; safe to call when nothing runs, and from the reader thread.
    virtual void Close();

    // Writes the text to the child's standard input, one byte per character, the whole text, nothing
    // added. FALSE when no input pipe is open or the write fails.
    BOOL Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    BOOL WriteText(const QString& strText);

    bool IsRunning() const { return m_bReaderRunning.load(); }
    pid_t ChildProcessId() const { return m_pidChild.load(); }
    // The reader thread's result: 0 the output ended, 1 stopped by Close, -1 a read error.
    int ThreadResult() const { return m_nThreadResult.load(); }

    // The thread told with WM_REDIRECTOR_PIPE_BROKEN when the output pipe breaks (0 = none).
    std::atomic<DWORD> m_dwNotifyThreadId{0};
    // The reader thread's polling period.
    DWORD m_dwWaitTime = 100;
    // How long Close lets the child end by itself before it ends the child's process group.
    DWORD m_dwCloseGraceMs = 2000;

protected:
    // Each chunk of output, NUL-terminated, at most 255 bytes; on the reader thread.
    virtual void WriteStdOut(const char* pszOutput) {}
    // The class's own error texts.
    virtual void WriteStdError(const char* pszError) {}

    // One pass of reading: 1 the pipe is empty for now, 0 it has ended, -1 another read error.
    int ReadChildOutput();

private:
    void OutputThread();
    void EndChild(pid_t pid);

    std::mutex m_mutex;  // the fields below, taken and cleared exactly once
    std::thread m_thread;
    std::thread::id m_idReader;
    int m_fdStdIn = -1;   // write end of the child's standard input
    int m_fdStdOut = -1;  // read end of the child's standard output and error
    int m_fdStop = -1;    // eventfd: Close asks the reader to stop
    int m_fdPid = -1;     // pidfd of the child, readable when it ends (-1 where the system has none)
    std::atomic<pid_t> m_pidChild{0};
    std::atomic<bool> m_bReaderRunning{false};
    std::atomic<int> m_nThreadResult{0};
};
