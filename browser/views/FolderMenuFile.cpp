/*
 * Reads and writes a list of folder paths kept as a text file, one path a line. Load and Save
 * share no state; the list passes between them and the caller as a QStringList whose order is the
 * line order.
 */
#include "browser/views/FolderMenuFile.h"

#include <QDir>
#include <QFileInfo>

#include "shell/Log.h"
#include "shell/Paths.h"
#include "shell/StdioFileEx.h"

QString CFolderMenuFile::DefaultPath()
{
    return GetDocumentsAppPath(QStringLiteral("History")) + QStringLiteral("/FolderMenu.txt");
}

QStringList CFolderMenuFile::Load(const QString& strPath)
{
    QStringList out;
    if (!QFileInfo::exists(strPath))
        return out;
    CStdioFileEx file;
    if (!file.Open(strPath, CStdioFileEx::modeRead)) {
        PrintMessage("FolderMenu: cannot read %s\n", qUtf8Printable(strPath));
        return out;
    }
    QString line;
    while (file.ReadString(line)) {
        // Only the end is trimmed, so leading blanks in a path survive; a line of nothing but
        // blanks shrinks to empty and is dropped below.
        while (!line.isEmpty() && line.back().isSpace())
            line.chop(1);
        if (!line.isEmpty())
            out.append(line);
    }
    file.Close();
    return out;
}

bool CFolderMenuFile::Save(const QString& strPath, const QStringList& arrFolders)
{
    // Opening with modeCreate makes the file but not its folders, so these must exist first.
    QDir().mkpath(QFileInfo(strPath).absolutePath());
    CStdioFileEx file;
    if (!file.Open(strPath, CStdioFileEx::modeCreate | CStdioFileEx::modeWrite | CStdioFileEx::modeWriteUnicode)) {
        PrintMessage("FolderMenu: cannot write %s\n", qUtf8Printable(strPath));
        return false;
    }
    for (const QString& f : arrFolders) {
        // One folder a line: line breaks inside a name would split it.
        QString s = f;
        s.remove(u'\r').remove(u'\n');
        if (!s.trimmed().isEmpty())
            file.WriteString(s + QStringLiteral("\r\n"));
    }
    return file.Close() != FALSE;
}
