/*
 * Walks the process list to find running copies of a program inside the given folders, and ends
 * them. Matches makes the decision for a single process id, and the searches and yes-or-no
 * questions all go through it. A search gives a snapshot of id, start time and path;
 * HasProcessEnded later checks that snapshot against the live system, so waiting and signalling
 * refer to the processes first seen and not to whoever holds the id now. The window closer at the
 * end is separate and goes by window class.
 */
#include "upgrader/UpgradeProcesses.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/LocalBridge.h"
#include "shell/Log.h"

namespace {

constexpr int kPollMs = 50;

struct ProcStat {
    char cState = '?';
    quint64 nStartTicks = 0;
};

// Fills st only when the whole line could be used. False usually means that the process is gone,
// and HasProcessEnded reads it that way.
bool ReadProcStat(qint64 nPid, ProcStat& st)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(nPid));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = f.readAll();
    // The command name is in parentheses and may hold blanks or parentheses itself.
    const qsizetype close = text.lastIndexOf(')');
    if (close < 0)
        return false;
    // Skipping ") " puts the state, field 3 of the line, at index 0, so the start time, field 22,
    // is at index 19. For "12 (a b) S 1 ..." the split begins at "S", whatever the name holds.
    const QList<QByteArray> fields = text.mid(close + 2).split(' ');
    if (fields.size() < 20 || fields[0].isEmpty())
        return false;
    st.cState = fields[0][0];
    st.nStartTicks = fields[19].toULongLong();
    return true;
}

// The folders as their real paths, so links to an installation are matched too.
QStringList RealFolders(const QStringList& arrFolders)
{
    QStringList out;
    for (const QString& f : arrFolders) {
        const QString real = QFileInfo(f).canonicalFilePath();
        // A missing folder resolves to an empty path and is dropped; kept, it would become the
        // prefix "/" in Matches and fit every program.
        if (!real.isEmpty() && real != u"/")
            out.append(real);
    }
    return out;
}

// Empty when the link cannot be read, which Matches takes as no match. The ending cut off is ten
// characters, counting its leading blank.
QString ProcessExe(qint64 nPid)
{
    QString exe = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(nPid));
    // A program file replaced while it runs still names the process, marked as deleted.
    if (exe.endsWith(QLatin1String(" (deleted)")))
        exe.chop(10);
    return exe;
}

bool Matches(qint64 nPid, const QString& strExeName, const QStringList& arrRealFolders, CInstalledProcess* pOut)
{
    struct stat st {};
    if (::stat(QFile::encodeName(QStringLiteral("/proc/%1").arg(nPid)).constData(), &st) != 0 ||
        st.st_uid != ::getuid())
        return false;
    const QString exe = ProcessExe(nPid);
    if (exe.isEmpty() || QFileInfo(exe).fileName() != strExeName)
        return false;
    bool bInside = false;
    // The added slash keeps "/opt/app" from matching a program in "/opt/app2".
    for (const QString& folder : arrRealFolders)
        bInside = bInside || exe.startsWith(folder + u'/');
    if (!bInside)
        return false;
    // A process that has already ended but is still listed does not count as running. pOut is
    // written only after every test has passed.
    ProcStat ps;
    if (!ReadProcStat(nPid, ps) || ps.cState == 'Z' || ps.cState == 'X')
        return false;
    if (pOut) {
        pOut->nPid = nPid;
        pOut->nStartTicks = ps.nStartTicks;
        pOut->strExe = exe;
    }
    return true;
}

// Looks before it sleeps, so a timeout of 0 still gives one check and an empty list succeeds at
// once. The time is rounded up to whole polls: with 120 ms the checks come at 0, 50, 100 and 150.
bool WaitForEnd(const QList<CInstalledProcess>& arrProcesses, int msTimeout)
{
    for (int waited = 0;; waited += kPollMs) {
        bool bAll = true;
        for (const CInstalledProcess& p : arrProcesses)
            bAll = bAll && HasProcessEnded(p);
        if (bAll)
            return true;
        if (waited >= msTimeout)
            return false;
        QThread::msleep(kPollMs);
    }
}

}  // namespace

QList<CInstalledProcess> FindInstalledProcesses(const QString& strExeName, const QStringList& arrFolders)
{
    QList<CInstalledProcess> out;
    const QStringList folders = RealFolders(arrFolders);
    if (strExeName.isEmpty() || folders.isEmpty())
        return out;
    const qint64 nSelf = ::getpid();
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& e : entries) {
        bool bNumber = false;
        // Entries of /proc that are not plain numbers are no processes.
        const qint64 nPid = e.toLongLong(&bNumber);
        if (!bNumber || nPid == nSelf)
            continue;
        CInstalledProcess p;
        if (Matches(nPid, strExeName, folders, &p))
            out.append(p);
    }
    return out;
}

// Unlike the search, this does not leave out the calling process.
BOOL ProcessHasModuleExact(qint64 nPid, const QString& strExeName, const QStringList& arrFolders)
{
    return Matches(nPid, strExeName, RealFolders(arrFolders), nullptr) ? TRUE : FALSE;
}

BOOL IsProcessRunningExact(const QString& strExeName, const QStringList& arrFolders)
{
    return FindInstalledProcesses(strExeName, arrFolders).isEmpty() ? FALSE : TRUE;
}

bool HasProcessEnded(const CInstalledProcess& process)
{
    ProcStat ps;
    if (!ReadProcStat(process.nPid, ps))
        return true;
    // The start time settles who owns the id: seen with 9000 ticks and now showing 9500, the id
    // belongs to a later process and ours has ended.
    return ps.cState == 'Z' || ps.cState == 'X' || ps.nStartTicks != process.nStartTicks;
}

// The result tells whether something was found, not whether it ended; for that the caller needs
// pbAllEnded, which is also true when nothing ran. With two waits the call can take about twice
// msTimeout.
BOOL KillProcessByNameExact(const QString& strExeName, const QStringList& arrFolders, int msTimeout, bool* pbAllEnded)
{
    const QList<CInstalledProcess> found = FindInstalledProcesses(strExeName, arrFolders);
    if (pbAllEnded)
        *pbAllEnded = true;
    if (found.isEmpty())
        return FALSE;
    for (const CInstalledProcess& p : found) {
        PrintMessage("KT420MiniUpgrade : ending %s (process %lld)\n", qUtf8Printable(p.strExe), p.nPid);
        // Checked again right before the signal, so that an id reused since the search is not hit.
        if (!HasProcessEnded(p))
            ::kill(static_cast<pid_t>(p.nPid), SIGTERM);
    }
    if (!WaitForEnd(found, msTimeout)) {
        for (const CInstalledProcess& p : found) {
            if (!HasProcessEnded(p)) {
                PrintMessage("KT420MiniUpgrade : process %lld did not end, killing it\n", p.nPid);
                ::kill(static_cast<pid_t>(p.nPid), SIGKILL);
            }
        }
        if (!WaitForEnd(found, msTimeout)) {
            PrintMessage("KT420MiniUpgrade : %s is still running\n", qUtf8Printable(strExeName));
            if (pbAllEnded)
                *pbAllEnded = false;
        }
    }
    return TRUE;
}

CWindowCloser DefaultWindowCloser()
{
    CWindowCloser closer;
    // The window is looked up anew at each call, so no handle is kept that could outlive its
    // window.
    closer.fnPostClose = [](const QString& strClass) {
        HWND h = platform::FindWindow(strClass);
        return h && platform::PostMessage(h, WM_CLOSE, 0, 0);
    };
    closer.fnExists = [](const QString& strClass) { return platform::FindWindow(strClass) != nullptr; };
    return closer;
}
