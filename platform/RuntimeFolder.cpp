#include "platform/RuntimeFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/DataRoot.h"
#include "platform/LogSink.h"

namespace platform {
namespace {

// Makes the folder when missing and accepts it only when it is a real folder of ours that nobody
// else may enter.
bool MakePrivateFolder(const QByteArray& path)
{
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) {
        LogLine("RuntimeFolder: cannot create %s (%s)\n", path.constData(), std::strerror(errno));
        return false;
    }
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        LogLine("RuntimeFolder: %s is not a folder\n", path.constData());
        return false;
    }
    if (st.st_uid != ::getuid()) {
        LogLine("RuntimeFolder: %s belongs to another user\n", path.constData());
        return false;
    }
    if ((st.st_mode & 077) != 0 && ::chmod(path.constData(), 0700) != 0) {
        LogLine("RuntimeFolder: %s is open to others and cannot be closed\n", path.constData());
        return false;
    }
    return true;
}

// The desktop's runtime folder is used only as it should be: a real folder of ours closed to others.
// It is never changed; anything else sends us to a private folder of our own.
bool IsPrivateBase(const QByteArray& path)
{
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
           (st.st_mode & 077) == 0;
}

// A folder of a data root moved by KT420_HOME (a test run, a second installation) is removed when
// the last process that used it ends. Each user holds a shared lock on its "users" file for its whole
// life; the one that ends and can take the lock exclusively is the last, and empties and removes the
// folder while it holds it. A process that opens the file meanwhile finds after locking that it is
// no longer the folder's file, and makes the folder again.
constexpr const char* kszUsersFile = ".users";

class CFolderUsers {
public:
    ~CFolderUsers()
    {
        std::lock_guard lock(m_mutex);
        for (const auto& [folder, fd] : m_held)
            LeaveAndRemoveWhenLast(folder, fd);
        m_held.clear();
    }

    // True when this process is a user of the folder (made before); false when it cannot be.
    bool Join(const QByteArray& folder)
    {
        std::lock_guard lock(m_mutex);
        if (m_held.count(folder))
            return true;
        const QByteArray users = folder + '/' + kszUsersFile;
        for (int nTry = 0; nTry < 20; ++nTry) {
            const int fd = ::open(users.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
            if (fd < 0) {
                if (errno != ENOENT || !MakePrivateFolder(folder))
                    return false;
                continue;  // the last user removed it just now
            }
            struct stat held {
            }, now{};
            if (::flock(fd, LOCK_SH) == 0 && ::fstat(fd, &held) == 0 && ::lstat(users.constData(), &now) == 0 &&
                held.st_ino == now.st_ino && held.st_dev == now.st_dev) {
                m_held[folder] = fd;
                return true;
            }
            ::close(fd);
            if (!MakePrivateFolder(folder))
                return false;
        }
        LogLine("RuntimeFolder: %s keeps disappearing\n", folder.constData());
        return false;
    }

private:
    static void LeaveAndRemoveWhenLast(const QByteArray& folder, int fd)
    {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            // Only our own lock files and sockets live there; nothing below is a folder.
            if (DIR* pDir = ::opendir(folder.constData())) {
                while (const dirent* pEntry = ::readdir(pDir)) {
                    const QByteArray name(pEntry->d_name);
                    if (name != "." && name != ".." && name != kszUsersFile)
                        ::unlink((folder + '/' + name).constData());
                }
                ::closedir(pDir);
            }
            ::unlink((folder + '/' + kszUsersFile).constData());
            ::rmdir(folder.constData());
        }
        ::close(fd);
    }

    std::mutex m_mutex;
    std::map<QByteArray, int> m_held;
};

CFolderUsers g_users;

}  // namespace

QString RuntimeFolder()
{
    QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (base.isEmpty() || !IsPrivateBase(QFile::encodeName(base))) {
        base = QStringLiteral("/tmp/kt420mini-%1").arg(::getuid());
        if (!MakePrivateFolder(QFile::encodeName(base)))
            return QString();
    }
    QString name = QStringLiteral("KT420Mini");
    const bool bMovedRoot = !qEnvironmentVariableIsEmpty("KT420_HOME");
    if (bMovedRoot) {
        const QByteArray hash = QCryptographicHash::hash(DataRoot().toUtf8(), QCryptographicHash::Sha1);
        name += QLatin1Char('-') + QString::fromLatin1(hash.toHex().left(16));
    }
    const QString folder = base + QLatin1Char('/') + name;
    if (!MakePrivateFolder(QFile::encodeName(folder)))
        return QString();
    if (bMovedRoot && !g_users.Join(QFile::encodeName(folder)))
        return QString();
    return folder;
}

QString RuntimeFileName(const QString& strName, const QString& strSuffix)
{
    QString out;
    out.reserve(strName.size() + strSuffix.size());
    for (QChar c : strName) {
        const bool bKeep = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
                           c == u'_' || c == u'-' || c == u'.';
        out += bKeep ? c : QChar(u'_');
    }
    if (out.isEmpty() || out.startsWith(u'.'))
        out.prepend(u'_');
    // Unix socket paths are short (108 bytes): long names are cut.
    return out.left(64) + strSuffix;
}

}  // namespace platform
