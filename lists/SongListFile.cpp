// Song lists to and from the song-list text files.
#include "lists/ItemLine.h"
#include "lists/SongList.h"
#include "shell/Log.h"
#include "shell/SongListTextFile.h"

using namespace itemlist;

namespace itemlist {

SongListRecord ToSongListRecord(const _ITEMINFO& item)
{
    SongListRecord r;
    r.strIndex = Text(item.szIndex);
    r.strTitle = Text(item.szTitle);
    r.strArtist = Text(item.szArtist);
    r.strFileName = Text(item.szFileName);
    r.strFolder = Text(item.szFolder);
    r.strAlbum = Text(item.szAlbum);
    for (int k = 0; k < SET_COUNT; ++k)
        r.nSettings[static_cast<size_t>(k)] = static_cast<qint16>(GetSetting(item, k));
    r.nDuration = item.nDuration;
    r.strMemo = Text(item.szMemo);
    r.strCustomer = Text(item.szCustomer);
    r.nTrack = item.nTrack;
    r.strGenre = Text(item.szGenre);
    r.nYear = item.nYear;
    r.bChecked = (item.dwFlags & ITEM_MARKED) != 0;
    if (!(item.dwFlags & ITEM_CLOUD))
        r.strLanguage = Text(item.szLanguage);
    return r;
}

// A record line of a list file ("index|title|artist|file|path|album|ctrl|info|lang=", or the
// headerless "index|title|artist|file|path[,lang=code]") as a record.
bool RecordFromListLine(const QString& line, int nListId, bool bCheckBoxes, _ITEMINFO& item)
{
    QStringList f = line.split(u'|');
    if (f.size() < 4)
        return false;
    while (f.size() < 8)
        f << QString();
    QString folder = f[4];
    QString language;
    const qsizetype tag = folder.indexOf(QStringLiteral(",lang="));
    if (tag >= 0) {
        language = folder.mid(tag + 6, 3).trimmed();
        folder = folder.left(tag);
    }
    QStringList fields{JoinFolderFile(folder, f[3]), f[1], f[2], f[0], f[3], folder, f[5], f[6], f[7], QString()};
    for (qsizetype i = 8; i < f.size(); ++i)
        fields << f[i];
    if (!BuildItemFromFields(fields, nListId, bCheckBoxes, item))
        return false;
    if (!language.isEmpty())
        SetText(item.szLanguage, language);
    // A loaded list looks for its files when a row is first needed.
    item.dwFlags = (item.dwFlags & ~ITEM_FILE_FOUND) | ITEM_FILE_UNCHECKED;
    return true;
}

}  // namespace itemlist

int CSongList::AppendListFile(const QString& path, QString* pError)
{
    QStringList lines;
    QString error;
    if (!ReadListFile(path, lines, &error)) {
        PrintMessage("LoadListFile %s: %s\n", qUtf8Printable(path), qUtf8Printable(error));
        if (pError)
            *pError = error;
        return -1;
    }
    std::vector<_ITEMINFO> items;
    items.reserve(static_cast<size_t>(lines.size()));
    int nSkipped = 0;
    int nRecord = 0;
    for (const QString& line : lines) {
        ++nRecord;
        _ITEMINFO item;
        if (RecordFromListLine(line, m_nListId, HasCheckBoxes(), item)) {
            items.push_back(item);
        } else {
            ++nSkipped;
            PrintMessage("LoadListFile %s: record %d has no song fields: %s\n", qUtf8Printable(path), nRecord,
                         qUtf8Printable(line.left(120)));
        }
    }
    if (nSkipped)
        PrintMessage("LoadListFile %s: %d lines without song fields skipped\n", qUtf8Printable(path), nSkipped);
    const int nAdded = static_cast<int>(items.size());
    AppendItems(std::move(items));
    m_strListFile = path;
    return nAdded;
}

bool CSongList::LoadListFile(const QString& path, QString* pError)
{
    QStringList probe;
    QString error;
    // Read first: a file that cannot be read leaves the list as it was.
    if (!ReadListFile(path, probe, &error)) {
        PrintMessage("LoadListFile %s: %s\n", qUtf8Printable(path), qUtf8Printable(error));
        if (pError)
            *pError = error;
        return false;
    }
    DeleteAllItems();
    return AppendListFile(path, pError) >= 0;
}

bool CSongList::SaveListFile(const QString& path) const
{
    QStringList lines;
    lines.reserve(static_cast<qsizetype>(m_items.size()));
    for (const _ITEMINFO& item : m_items)
        lines << FormatItemInfoLine(ToSongListRecord(item), 0);
    if (!SaveListFileLines(path, TRUE, 0, lines)) {
        PrintMessage("SaveListFile %s: the file could not be written\n", qUtf8Printable(path));
        return false;
    }
    return true;
}
