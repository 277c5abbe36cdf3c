#include "lists/ListFrameServices.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include "lists/ItemLine.h"

#include "shell/Algorithms.h"
#include "shell/IniFile.h"
#include "shell/Paths.h"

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
    const QString archive = itemlist::LocalPath(path);
    DWORD dwAudio = 0, dwGraphics = 0, dwFlags = 0;
    if (ListZipArchive(archive, dwAudio, dwGraphics, dwFlags) <= 0)
        return path;
    QString media;
    QByteArray graphics;
    if (!ExtractZipArchive(archive, media, graphics, dwFlags) || media.isEmpty())
        return path;
    if (!graphics.isEmpty())
        SetPendingGraphics(graphics);
    return media;
}

bool CListFrameServices::FileExistsInFolder(const QString& folder, const QString& name) const
{
    // Song folders copied from Windows differ in case; the shell's lookup ignores it.
    return ::FileExistsInFolder(folder, name) != FALSE;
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
    return ReadIniString(section, key);
}

void CListFrameServices::WriteProfileString(const QString& section, const QString& key, const QString& value)
{
    if (CIniFile* pIni = GetAppIniFile())
        pIni->WriteString(section, key, value);
    else
        WritePrivateProfileString(section, key, value, GetDocumentsAppPath(QStringLiteral("KT420Mini.ini")));
}

CListFrameServices& NullListFrameServices()
{
    static CListFrameServices services;
    return services;
}
