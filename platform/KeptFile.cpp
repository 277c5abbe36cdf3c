#include "platform/KeptFile.h"

#include <QFile>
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

std::mutex g_mutex;
std::function<void(const QString&)> g_fnNotice;

QString ErrnoText(int nErr)
{
    return QString::fromLocal8Bit(std::strerror(nErr));
}

}  // namespace

bool WriteWholeAt(int fd, const QByteArray& bytes, qint64 nAt, int& nErr)
{
    qsizetype nDone = 0;
    while (nDone < bytes.size()) {
        const ssize_t n = ::pwrite(fd, bytes.constData() + nDone, static_cast<size_t>(bytes.size() - nDone),
                                   static_cast<off_t>(nAt + nDone));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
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
    const bool bKeepMode = !bPrivate && ::stat(path.constData(), &old) == 0;
    QByteArray tmpl = path + ".XXXXXX";
    const int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);  // made with mode 0600
    if (fd < 0) {
        ReportKeptFileFailure(strPath, ErrnoText(errno));
        return false;
    }
    int nErr = 0;
    bool bOk = WriteWholeAt(fd, bytes, 0, nErr);
    if (bOk && bKeepMode && ::fchmod(fd, old.st_mode & 07777) != 0)
        nErr = errno, bOk = false;
    if (bOk && ::fsync(fd) != 0)
        nErr = errno, bOk = false;
    // close reports what a network file system kept back until now.
    if (::close(fd) != 0 && bOk)
        nErr = errno, bOk = false;
    if (bOk && ::rename(tmpl.constData(), path.constData()) != 0)
        nErr = errno, bOk = false;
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
        file.cancelWriting();
        file.commit();
    }
    ReportKeptFileFailure(file.fileName(), strWhy);
    return false;
}

}  // namespace platform
