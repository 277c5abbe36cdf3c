/*
 * Takes an flock on a named file in the runtime folder and keeps the descriptor open for as long
 * as the lock is held; the lock, not the existence of the file, marks a running instance.
 */
#include "platform/InstanceLock.h"

#include <QByteArray>
#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/LogSink.h"
#include "platform/RuntimeFolder.h"

namespace platform {

CInstanceLock::~CInstanceLock()
{
    Release();
}

CInstanceLock::Result CInstanceLock::Acquire(const QString& strName)
{
    // An object that already holds a lock answers at once, without looking at strName.
    if (m_fd >= 0)
        return Result::Acquired;
    const QString folder = RuntimeFolder();
    if (folder.isEmpty() || strName.isEmpty())
        return Result::Failed;
    m_strPath = folder + QLatin1Char('/') + RuntimeFileName(strName, QStringLiteral(".lock"));
    const QByteArray path = QFile::encodeName(m_strPath);
    // A child program that inherited the descriptor would keep the lock alive after this process
    // ends, hence O_CLOEXEC. O_NOFOLLOW makes the open fail if the name is a symbolic link.
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        LogLine("CInstanceLock: cannot open %s (%s)\n", path.constData(), std::strerror(errno));
        return Result::Failed;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved first because close may change errno.
        const int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK)
            return Result::HeldElsewhere;
        LogLine("CInstanceLock: cannot lock %s (%s)\n", path.constData(), std::strerror(err));
        return Result::Failed;
    }
    // The holder's process id, for a person who looks at the folder.
    const QByteArray pid = QByteArray::number(static_cast<qlonglong>(::getpid())) + '\n';
    // Written only once the lock is held, so a process that loses does not wipe the holder's
    // number. Truncating keeps digits of a longer old number from remaining.
    if (::ftruncate(fd, 0) == 0)
        (void)!::pwrite(fd, pid.constData(), static_cast<size_t>(pid.size()), 0);
    m_fd = fd;
    return Result::Acquired;
}

// The file stays in the folder. Deleting it could let two processes lock different files under the
// same name.
void CInstanceLock::Release()
{
    if (m_fd < 0)
        return;
    ::flock(m_fd, LOCK_UN);
    ::close(m_fd);
    m_fd = -1;
}

}  // namespace platform
