#pragma once
// The running programs of the installation, found through /proc: only processes of this user whose
// program file lies inside one of the installation folders, with exactly the given file name (letter
// case counts). Ending one asks it to close, then sends SIGTERM, waits, and only then SIGKILL.
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

#include "platform/WinTypes.h"

struct CInstalledProcess {
    qint64 nPid = 0;
    quint64 nStartTicks = 0;  // tells a reused process id from the process we saw
    QString strExe;
};

// Every such process, this process itself excluded.
QList<CInstalledProcess> FindInstalledProcesses(const QString& strExeName, const QStringList& arrFolders);

// TRUE when the process runs a program file of that exact name inside the folders (and is this user's).
BOOL ProcessHasModuleExact(qint64 nPid, const QString& strExeName, const QStringList& arrFolders);
BOOL IsProcessRunningExact(const QString& strExeName, const QStringList& arrFolders);

// True once the process has ended (gone, a zombie, or its id reused by another program).
bool HasProcessEnded(const CInstalledProcess& process);

// Ends every such process: SIGTERM, up to msTimeout for them to end, then SIGKILL and up to msTimeout
// again. TRUE when one was found; bAllEnded says whether none is left.
BOOL KillProcessByNameExact(const QString& strExeName, const QStringList& arrFolders, int msTimeout,
                            bool* pbAllEnded = nullptr);

// Reaching program windows by class: posting WM_CLOSE and asking whether one still answers.
struct CWindowCloser {
    std::function<bool(const QString& strClass)> fnPostClose;  // true when a window got it
    std::function<bool(const QString& strClass)> fnExists;
};
// Over the platform's bridge to other programs' windows (their class sockets in the runtime folder).
CWindowCloser DefaultWindowCloser();
