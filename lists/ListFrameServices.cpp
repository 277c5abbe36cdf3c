#include "lists/ListFrameServices.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include "lists/ItemLine.h"

#include <QHash>

namespace {
// Until the settings file is at hand, profile strings live for the run.
QHash<QString, QString>& ProfileStore()
{
    static QHash<QString, QString> store;
    return store;
}
}  // namespace

namespace itemlist {
QString LocalPath(const QString& stored)
{
    QString path = stored;
    path.replace(u'\\', u'/');
    return path;
}
}  // namespace itemlist

QString CListFrameServices::ResolveDiscSong(const QString& folder, const QString& name, int nSongNumber)
{
    return QString();
}

QString CListFrameServices::ResolveZipSong(const QString& path)
{
    return path;
}

bool CListFrameServices::FileExistsInFolder(const QString& folder, const QString& name) const
{
    const QString path = itemlist::LocalPath(itemlist::JoinFolderFile(folder, name));
    const QFileInfo info(path);
    if (info.exists())
        return true;
    // Song folders copied from Windows differ in case ("Song.MP3" against "song.mp3").
    const QDir dir(info.absolutePath());
    if (!dir.exists())
        return false;
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden);
    for (const QString& entry : entries)
        if (entry.compare(info.fileName(), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void CListFrameServices::CollectMediaFiles(const QString& path, QStringList& out) const
{
    if (path.contains(u'|')) {
        out << path;
        return;
    }
    const QFileInfo info(itemlist::LocalPath(path));
    if (!info.isDir()) {
        out << path;
        return;
    }
    static const QStringList kMedia{
        QStringLiteral("*.mp3"), QStringLiteral("*.wav"), QStringLiteral("*.ogg"), QStringLiteral("*.flac"),
        QStringLiteral("*.m4a"), QStringLiteral("*.wma"), QStringLiteral("*.mid"), QStringLiteral("*.kar"),
        QStringLiteral("*.wrk"), QStringLiteral("*.mp4"), QStringLiteral("*.avi"), QStringLiteral("*.mpg"),
        QStringLiteral("*.mkv"), QStringLiteral("*.wmv"), QStringLiteral("*.zip"), QStringLiteral("*.cdg")};
    QStringList found;
    QDirIterator it(info.absoluteFilePath(), kMedia, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next();
    found.sort();
    out << found;
}

QString CListFrameServices::GetProfileString(const QString& section, const QString& key) const
{
    return ProfileStore().value(section + u'\x01' + key);
}

void CListFrameServices::WriteProfileString(const QString& section, const QString& key, const QString& value)
{
    ProfileStore().insert(section + u'\x01' + key, value);
}

CListFrameServices& NullListFrameServices()
{
    static CListFrameServices services;
    return services;
}
