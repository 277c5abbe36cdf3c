// The application object's start-up services around the settings: the external configuration file,
// the copies of the history and lesson files on the desktop, and the outside screen recorder's tools.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "shell/Log.h"
#include "shell/Paths.h"
#include "shell/StdioFileEx.h"
#include "shell/TunedeckApp.h"

int ParseExternalConfigLines(const QStringList& arrLines)
{
    int nValue = -1;
    for (QString line : arrLines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        line = line.toLower();
        if (!line.contains(QLatin1String("smartscreensetting =")) &&
            !line.contains(QLatin1String("smartscreensetting=")))
            continue;
        const QString value = line.mid(line.indexOf(u'=') + 1).trimmed();
        if (value == QLatin1String("off"))
            nValue = 0;
        else if (value == QLatin1String("on"))
            nValue = 1;
    }
    return nValue;
}

void CTunedeckApp::ReadExternalConfig()
{
    m_bDisplayFixed = 0;
    const QString path = GetDocumentsAppPath() + QStringLiteral("/External.cfg");
    if (!QFileInfo::exists(path))
        return;
    PrintMessage("ExternalConfig()\n");
    CStdioFileEx file;
    if (file.Open(path, CStdioFileEx::modeRead)) {
        QStringList lines;
        QString line;
        while (file.ReadString(line))
            lines << line;
        file.Close();
        const int n = ParseExternalConfigLines(lines);
        if (n >= 0)
            m_bDisplayFixed = n;
    }
    PrintMessage("m_bDisplayFixed = %d\n", m_bDisplayFixed);
}

namespace {

// Removes the named files of a folder, and the folder when nothing else is left in it.
void RemoveOwnFiles(const QString& strFolder, const QStringList& names)
{
    if (!QFileInfo(strFolder).isDir())
        return;
    QDir dir(strFolder);
    for (const QString& name : names)
        dir.remove(name);
    if (dir.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
        QDir().rmdir(strFolder);
    else
        PrintMessage("CopyHistoryToDesktop: %s holds other files and stays\n", qUtf8Printable(strFolder));
}

}  // namespace

void CTunedeckApp::CopyHistoryToDesktop()
{
    QString desktop = m_strDesktopFolder;
    if (desktop.isEmpty())
        desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (desktop.isEmpty())
        return;
    QDir().mkpath(desktop);
    const QDir d(desktop);
    // Old releases left a "Lesson" folder on the desktop; a folder of that name may be the user's own, so
    // only the program's two files go, and the folder only when that empties it.
    RemoveOwnFiles(d.filePath(QStringLiteral("Lesson")),
                   {QStringLiteral("Favorite.txt"), QStringLiteral("location.txt")});
    if (QFileInfo::exists(d.filePath(QStringLiteral("420Mini_History.txt"))))
        QFile::remove(d.filePath(QStringLiteral("420Mini_History.txt")));
    const QString folder = d.filePath(QStringLiteral("420Mini"));
    if (m_bCreateFolder) {
        QDir().mkpath(folder);
        const std::pair<const char*, const char*> copies[] = {
            {"History\\History.txt", "History.txt"},
            {"Lesson\\Favorite.txt", "Favorite.txt"},
            {"Lesson\\location.txt", "location.txt"},
        };
        for (const auto& [from, to] : copies) {
            const QString src = GetDocumentsAppPath(QString::fromLatin1(from));
            if (!QFileInfo(src).isFile())
                continue;
            const QString dst = folder + u'/' + QString::fromLatin1(to);
            QFile::remove(dst);
            QFile::copy(src, dst);
        }
    } else if (QFileInfo(folder).isDir()) {
        RemoveOwnFiles(folder,
                       {QStringLiteral("History.txt"), QStringLiteral("Favorite.txt"), QStringLiteral("location.txt")});
    }
}

BOOL HasScreenCapturerTools(const QString& strFolder)
{
    if (strFolder.isEmpty() || !QFileInfo(strFolder).isDir())
        return FALSE;
    for (const char* psz : {"mplayer", "ffmpeg"})
        if (QFileInfo(strFolder + u'/' + QString::fromLatin1(psz)).isFile())
            return TRUE;
    return FALSE;
}

BOOL FindScreenCapturerTools()
{
    // Looked up once a run, as the tools do not move while the player runs.
    static const QString s_strFolder = GetScreenRecorderFfmpegPath();
    return HasScreenCapturerTools(s_strFolder);
}
