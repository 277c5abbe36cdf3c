/*
 * Gives the frame services their default behaviour: finding songs in disc folders and zip
 * archives, gathering media files, reading and writing profile strings, and asking the user
 * through Qt dialogs. Stored paths pass through LocalPath before the disc, zip and folder code
 * uses them. The file dialogs get their Windows filter strings in Qt's form from QtFilters. The
 * class keeps no data between calls, and a frame replaces single services by overriding them.
 */
#include "lists/ListFrameServices.h"

#include <QDir>
#include <QDirIterator>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

#include "lists/ItemLine.h"

#include "shell/Algorithms.h"
#include "shell/IniFile.h"
#include "shell/Paths.h"

namespace itemlist {
// Changes separators only: "C:\Songs\a.mp3" becomes "C:/Songs/a.mp3" and the drive letter stays.
QString LocalPath(const QString& stored)
{
    QString path = stored;
    path.replace(u'\\', u'/');
    return path;
}
}  // namespace itemlist

QString CListFrameServices::ResolveDiscSong(const QString& folder, const QString& name, int)
{
    // The song opening extracts the entry; here only the disc's presence is checked.
    const QDir disc(itemlist::LocalPath(folder));
    if (!FileExistsInFolder(disc.path(), QStringLiteral("zmmd0001.dat")))
        return QString();
    return disc.filePath(name);
}

QString CListFrameServices::ResolveZipSong(const QString& path)
{
    const QString archive = itemlist::LocalPath(path);
    DWORD dwAudio = 0, dwGraphics = 0, dwFlags = 0;
    // dwFlags goes through the listing and then into the extraction, so the two calls must keep
    // this order. On failure the stored path is returned, not its converted form.
    if (ListZipArchive(archive, dwAudio, dwGraphics, dwFlags) <= 0)
        return path;
    QString media;
    QByteArray graphics;
    if (!ExtractZipArchive(archive, media, graphics, dwFlags) || media.isEmpty())
        return path;
    // Handed over before the path is returned, so the frame has the graphics by the time the
    // caller opens the song.
    if (!graphics.isEmpty())
        SetPendingGraphics(graphics);
    return media;
}

// The leading "::" picks the shell's function; without it this method would call itself without
// end.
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
    // A file, or a path that does not exist, passes on in the form it was given.
    if (!info.isDir()) {
        out << path;
        return;
    }
    static const QStringList kMedia{QStringLiteral("*.mp3"),  QStringLiteral("*.wav"), QStringLiteral("*.ogg"),
                                    QStringLiteral("*.flac"), QStringLiteral("*.m4a"), QStringLiteral("*.wma"),
                                    QStringLiteral("*.mid"),  QStringLiteral("*.kar"), QStringLiteral("*.wrk"),
                                    QStringLiteral("*.mp4"),  QStringLiteral("*.avi"), QStringLiteral("*.mpg"),
                                    QStringLiteral("*.mkv"),  QStringLiteral("*.wmv"), QStringLiteral("*.zip"),
                                    QStringLiteral("*.cdg")};
    QStringList found;
    QDirIterator it(info.absoluteFilePath(), kMedia, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next();
    // The iterator's order is not fixed. Sorting found by itself leaves the entries out already
    // held in their places.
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

namespace {

// "Name|*.a;*.b|Other|*.c||" -> Qt's "Name (*.a *.b);;Other (*.c)"; the Windows form names each pattern.
QStringList QtFilters(const QString& strFilter)
{
    const QStringList parts = strFilter.split(u'|');
    QStringList out;
    // "Songs (*.mp3)|*.mp3;*.wav||" gives "Songs (*.mp3 *.wav)"; the empty name after that pair
    // ends the loop.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty())
            break;
        QString patterns = parts[i + 1];
        patterns.replace(u';', u' ');
        QString name = parts[i];
        const qsizetype paren = name.indexOf(u'(');
        if (paren > 0)
            name = name.left(paren).trimmed();
        out << QStringLiteral("%1 (%2)").arg(name, patterns);
    }
    return out;
}

}  // namespace

void CListFrameServices::ShowMessage(const QString& text, int nIcon)
{
    QMessageBox box(nIcon == MSG_ERROR     ? QMessageBox::Critical
                    : nIcon == MSG_WARNING ? QMessageBox::Warning
                    : nIcon == MSG_INFO    ? QMessageBox::Information
                                           : QMessageBox::NoIcon,
                    QStringLiteral("KT420Mini"), text, QMessageBox::Ok);
    box.exec();
}

bool CListFrameServices::AskYesNo(const QString& text)
{
    return QMessageBox::question(nullptr, QStringLiteral("KT420Mini"), text, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}

QStringList CListFrameServices::AskOpenFileNames(const QString& strFilter, const QString& strStartFolder,
                                                 bool bMultiple)
{
    const QString filters = QtFilters(strFilter).join(QStringLiteral(";;"));
    if (bMultiple)
        return QFileDialog::getOpenFileNames(nullptr, QString(), strStartFolder, filters);
    const QString one = QFileDialog::getOpenFileName(nullptr, QString(), strStartFolder, filters);
    // A cancelled dialog gives an empty string, which must become an empty list and not a list
    // holding one empty name.
    return one.isEmpty() ? QStringList() : QStringList{one};
}

QString CListFrameServices::AskSaveFileName(const QString& strFilter, const QString& strDefaultExt,
                                            const QString& strStartFolder, int* pnFilter)
{
    const QStringList filters = QtFilters(strFilter);
    QFileDialog dialog(nullptr, QString(), strStartFolder, filters.join(QStringLiteral(";;")));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    QString ext = strDefaultExt;
    ext.remove(QStringLiteral("*."));
    // "*.m3u;*.txt" has become "m3u;txt" here, and its first part, "m3u", is added to a name typed
    // without a suffix.
    dialog.setDefaultSuffix(ext.section(u';', 0, 0));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    // The chosen filter is looked up in the same list the dialog was given. One not found gives 0,
    // as indexOf returns -1, and a cancelled dialog leaves *pnFilter unwritten.
    if (pnFilter)
        *pnFilter = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
    return dialog.selectedFiles().first();
}

CListFrameServices& NullListFrameServices()
{
    // Built on the first call and shared by all callers until the program ends, so none of them
    // may delete it.
    static CListFrameServices services;
    return services;
}
