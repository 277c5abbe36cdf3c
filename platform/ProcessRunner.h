#pragma once
// Runs an outside program from an argument vector (never through a shell), with its standard output
// and standard error on one pipe and no standard input. The child leads a process group of its own,
// so a time-out or a stop ends it together with everything it started.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

namespace platform {

struct ProcessOptions {
    QString strWorkingFolder;                               // empty: the caller's
    int msTimeout = -1;                                     // whole run; -1 for none
    int msKillGrace = 500;                                  // between the polite and the hard stop
    bool bMergeStdErr = true;                               // standard error on the output pipe, else discarded
    bool bCapture = true;                                   // keep the whole output in the result
    qsizetype nReadBlock = 4096;                            // bytes per read
    std::function<void(qint64 pid)> fnStarted;              // right after the start, on the caller's thread
    std::function<void(const QByteArray& block)> fnOutput;  // each block as it is read
    const std::atomic<bool>* pbStop = nullptr;              // set by another thread to end the run
};

struct ProcessResult {
    bool bStarted = false;
    int nStartError = 0;  // errno of a failed start
    bool bTimedOut = false;
    bool bStopped = false;  // ended through pbStop
    bool bExited = false;   // ended normally, with nExitCode
    int nExitCode = -1;
    int nSignal = 0;  // the signal that ended it
    qint64 nPid = 0;
    QByteArray output;
};

// Runs the program to its end, or until the time-out or the stop request. A program name without
// "/" is looked up on PATH. The run ends when the program has ended and its output is read; output
// still written afterwards by programs it left running is not waited for.
ProcessResult RunProcess(const QString& strProgram, const QStringList& arrArgs, const ProcessOptions& options = {});

// Sends the signal to the process group that RunProcess started for the pid.
bool SignalProcessGroup(qint64 nPid, int nSignal);

// The full path of a program: the path itself when it holds a "/" and is executable, else the first
// match on PATH; empty when there is none.
QString FindProgram(const QString& strProgram);

// The argument vector as one line for the log, arguments with blanks or quotes in double quotes.
QString DescribeCommand(const QString& strProgram, const QStringList& arrArgs);

}  // namespace platform
