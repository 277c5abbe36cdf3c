/*
 * Finds the data folder from the environment once and keeps the answer under a mutex until
 * ResetDataRoot clears it, so a later change of the environment has no effect before that; the
 * program's own folder is looked up afresh on each call.
 */
#include "platform/DataRoot.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <mutex>

namespace platform {
namespace {
std::mutex g_mutex;
QString g_strRoot;
}  // namespace

QString DataRoot()
{
    std::lock_guard lock(g_mutex);
    if (g_strRoot.isEmpty()) {
        QString root = qEnvironmentVariable("KT420_HOME");
        if (root.isEmpty()) {
            QString base = qEnvironmentVariable("XDG_DATA_HOME");
            if (base.isEmpty())
                base = QDir::homePath() + "/.local/share";
            root = base + "/KT420Mini";
        }
        // Settings, passwords and lists live below it: the user's own, nobody else's.
        const bool bNew = !QFileInfo::exists(root);
        QDir().mkpath(root);
        // Only a folder that was missing before mkpath gets owner-only rights; the mode of an
        // existing one is left as it is.
        if (bNew)
            QFile::setPermissions(root, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        g_strRoot = QDir::cleanPath(QFileInfo(root).absoluteFilePath());
    }
    return g_strRoot;
}

QString ProgramFolder()
{
    QFileInfo exe(QStringLiteral("/proc/self/exe"));
    // The link names the running executable itself; Qt's answer is the fallback when it cannot be
    // read.
    const QString target = exe.symLinkTarget();
    if (!target.isEmpty())
        return QFileInfo(target).absolutePath();
    return QCoreApplication::applicationDirPath();
}

void ResetDataRoot()
{
    std::lock_guard lock(g_mutex);
    g_strRoot.clear();
}

}  // namespace platform
