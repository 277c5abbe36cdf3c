/*
 * Saves files so that the old content stays until the new content is complete. ReplaceKeptFile
 * writes a temporary beside the target, syncs it and renames it over the target, while
 * CommitKeptFile gives a QSaveFile the same strictness. Both report failures to the log and to an
 * optional notice function. Temporaries left by a process that ended midway are recognised by name
 * and removed by RemoveStaleKeptTemporaries.
 */
#include "platform/KeptFile.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/LogSink.h"

namespace platform {
namespace {

// Guards the two function objects below, which are copied under it and called after it is
// released, so that a callback may itself set a new one without a deadlock.
std::mutex g_mutex;
std::function<void(const QString&)> g_fnNotice;
std::function<void(const char*)> g_fnStepHook;

QString ErrnoText(int nErr)
{
    return QString::fromLocal8Bit(std::strerror(nErr));
}

int RemoveStaleIn(const QString& strFolder, int nDepth, uid_t uid)
{
    int nRemoved = 0;
    const QDir dir(strFolder);
    const QStringList names = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        const QString path = dir.filePath(name);
        const QByteArray native = QFile::encodeName(path);
        struct stat st {};
        // lstat looks at a link itself, so a link to a folder is not entered and a link to a file
        // is not taken for a regular file.
        if (::lstat(native.constData(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode)) {
            if (nDepth > 0)
                nRemoved += RemoveStaleIn(path, nDepth - 1, uid);
            continue;
        }
        if (!S_ISREG(st.st_mode) || st.st_uid != uid || !IsKeptTemporaryName(name))
            continue;
        if (::unlink(native.constData()) == 0)
            ++nRemoved;
        else
            LogLine("cannot remove the stale temporary %s (%s)\n", native.constData(), std::strerror(errno));
    }
    return nRemoved;
}

}  // namespace

QByteArray KeptTemporaryTemplate(const QString& strPath)
{
    return QFile::encodeName(strPath) + ".ktsave-XXXXXX";
}

bool IsKeptTemporaryName(const QString& strName)
{
    // Matches "list.txt.ktsave-a1B2c3" and "registry.ini.Ab12Cd", each also with ".lock" after it.
    // The six characters are those that mkostemp puts in place of the X's, so this pattern and
    // KeptTemporaryTemplate must change together.
    static const QRegularExpression re(
        QStringLiteral("^(?:.+\\.ktsave-|(?:KT420Mini\\.ini|registry\\.ini)\\.)[A-Za-z0-9]{6}(?:\\.lock)?$"));
    return re.match(strName).hasMatch();
}

// Depth 0 looks at the files directly in the folder, 1 also at those in its subfolders, and so on.
// Only files owned by the effective user are removed.
int RemoveStaleKeptTemporaries(const QString& strFolder, int nDepth)
{
    if (strFolder.isEmpty())
        return 0;
    return RemoveStaleIn(strFolder, nDepth, ::geteuid());
}

void SetKeptFileStepHook(std::function<void(const char*)> fnHook)
{
    std::lock_guard lock(g_mutex);
    g_fnStepHook = std::move(fnHook);
}

void KeptFileStep(const char* pszStep)
{
    std::function<void(const char*)> fn;
    {
        std::lock_guard lock(g_mutex);
        fn = g_fnStepHook;
    }
    if (fn)
        fn(pszStep);
}

// pwrite may take only part of the data, so the loop goes on from there: 10 bytes at offset 100
// with 4 written continue with 6 bytes at 104.
bool WriteWholeAt(int fd, const QByteArray& bytes, qint64 nAt, int& nErr)
{
    qsizetype nDone = 0;
    while (nDone < bytes.size()) {
        const ssize_t n = ::pwrite(fd, bytes.constData() + nDone, static_cast<size_t>(bytes.size() - nDone),
                                   static_cast<off_t>(nAt + nDone));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A result of 0 sets no errno, so a full disk is reported instead.
            nErr = n < 0 ? errno : ENOSPC;
            return false;
        }
        nDone += n;
    }
    return true;
}

void SetKeptFileNotice(std::function<void(const QString&)> fnNotice)
{
    std::lock_guard lock(g_mutex);
    g_fnNotice = std::move(fnNotice);
}

void ReportKeptFileFailure(const QString& strPath, const QString& strReason)
{
    LogLine("cannot save %s (%s); the old file is kept\n", qUtf8Printable(strPath), qUtf8Printable(strReason));
    std::function<void(const QString&)> fn;
    {
        std::lock_guard lock(g_mutex);
        fn = g_fnNotice;
    }
    if (fn)
        fn(QStringLiteral("Cannot save %1: %2. The old file is kept.").arg(strPath, strReason));
}

bool ReplaceKeptFile(const QString& strPath, const QByteArray& bytes, bool bPrivate)
{
    const QByteArray path = QFile::encodeName(strPath);
    struct stat old {};
    // An existing file passes its permission bits on to the replacement. A new file or a private
    // one keeps the 0600 of the temporary.
    const bool bKeepMode = !bPrivate && ::stat(path.constData(), &old) == 0;
    QByteArray tmpl = KeptTemporaryTemplate(strPath);
    // mkostemp writes the chosen name into tmpl, which the rename and the unlink below rely on.
    // The temporary lies in the target's folder because rename cannot cross file systems.
    const int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);  // made with mode 0600
    if (fd < 0) {
        ReportKeptFileFailure(strPath, ErrnoText(errno));
        return false;
    }
    KeptFileStep("made");
    // Holds the first failure. Later steps are skipped once bOk is false, except close, which must
    // always run and then leaves the earlier error in place.
    int nErr = 0;
    bool bOk = WriteWholeAt(fd, bytes, 0, nErr);
    if (bOk && bKeepMode && ::fchmod(fd, old.st_mode & 07777) != 0)
        nErr = errno, bOk = false;
    KeptFileStep("written");
    // Without the sync, a power loss after the rename could leave the new name on incomplete data.
    if (bOk && ::fsync(fd) != 0)
        nErr = errno, bOk = false;
    KeptFileStep("synced");
    // close reports what a network file system kept back until now.
    if (::close(fd) != 0 && bOk)
        nErr = errno, bOk = false;
    KeptFileStep("closed");
    if (bOk && ::rename(tmpl.constData(), path.constData()) != 0)
        nErr = errno, bOk = false;
    // The earlier steps are announced even after a failure; this one only when the new file is in
    // place.
    if (bOk)
        KeptFileStep("replaced");
    if (!bOk) {
        ::unlink(tmpl.constData());
        ReportKeptFileFailure(strPath, ErrnoText(nErr));
    }
    return bOk;
}

bool CommitKeptFile(QSaveFile& file)
{
    // QSaveFile alone renames a short temporary over the file when only its last flush failed.
    QString strWhy;
    // The first failing check supplies the reason, and commit is tried only when all have passed.
    if (file.error() != QFileDevice::NoError)
        strWhy = file.errorString();
    else if (!file.flush())
        strWhy = file.errorString();
    else if (file.handle() >= 0 && ::fsync(file.handle()) != 0)
        strWhy = ErrnoText(errno);
    if (strWhy.isEmpty() && file.commit())
        return true;
    if (strWhy.isEmpty()) {
        strWhy = file.errorString();
    } else {
        // After cancelWriting, commit discards the temporary instead of renaming it, so the target
        // is not touched.
        file.cancelWriting();
        file.commit();
    }
    ReportKeptFileFailure(file.fileName(), strWhy);
    return false;
}

}  // namespace platform
