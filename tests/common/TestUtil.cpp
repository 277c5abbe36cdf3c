#include "common/TestUtil.h"

#include <QDir>
#include <QFile>

#include "platform/DataRoot.h"

namespace kttest {

QString DataRoot() { return platform::DataRoot(); }

QString MakeTempFolder(const QString& strName)
{
    QDir root(platform::DataRoot());
    const QString path = root.filePath(QStringLiteral("tmp/") + strName);
    QDir(path).removeRecursively();
    QDir().mkpath(path);
    return path;
}

QByteArray ReadAll(const QString& strPath)
{
    QFile f(strPath);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

bool WriteAll(const QString& strPath, const QByteArray& bytes)
{
    QFile f(strPath);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(bytes) == bytes.size();
}

}  // namespace kttest
