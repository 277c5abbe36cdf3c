#include "platform/RuntimeFolder.h"

#include <QCryptographicHash>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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
    if (!qEnvironmentVariableIsEmpty("KT420_HOME")) {
        const QByteArray hash = QCryptographicHash::hash(DataRoot().toUtf8(), QCryptographicHash::Sha1);
        name += QLatin1Char('-') + QString::fromLatin1(hash.toHex().left(16));
    }
    const QString folder = base + QLatin1Char('/') + name;
    if (!MakePrivateFolder(QFile::encodeName(folder)))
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
