// Song lists to and from the song-list text files.
#include <vector>

#include <QVarLengthArray>

#include "lists/ItemLine.h"
#include "lists/SongListParts.h"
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
    // The fields are views of the line: a row costs no texts besides those its record keeps.
    QVarLengthArray<QStringView, 16> f;
    for (QStringView part : QStringView(line).tokenize(u'|'))
        f.append(part);
    if (f.size() < 4)
        return false;
    while (f.size() < 8)
        f.append(QStringView());
    QStringView folder = f[4];
    QStringView language;
    const qsizetype tag = folder.indexOf(u",lang=");
    if (tag >= 0) {
        language = folder.mid(tag + 6, 3).trimmed();
        folder = folder.left(tag);
    }
    // The full path (the first field) is only for icons, which a loaded row does not take from here.
    QVarLengthArray<QStringView, 16> fields{QStringView(), f[1], f[2], f[0], f[3],
                                            folder,        f[5], f[6], f[7], QStringView()};
    for (qsizetype i = 8; i < f.size(); ++i)
        fields.append(f[i]);
    if (!BuildItemFromFields(fields.data(), fields.size(), nListId, bCheckBoxes, item))
        return false;
    if (!language.isEmpty())
        item.szLanguage.Set(language);
    // A loaded list looks for its files when a row is first needed.
    item.dwFlags = (item.dwFlags & ~ITEM_FILE_FOUND) | ITEM_FILE_UNCHECKED;
    return true;
}

}  // namespace itemlist

void songlist::ReserveLarge(std::vector<_ITEMINFO>& items, size_t n)
{
    items.reserve(n);
    const size_t nBytes = n * sizeof(_ITEMINFO);
    constexpr size_t kLarge = 64u << 20;
    if (nBytes < kLarge)
        return;
    auto* p = reinterpret_cast<unsigned char*>(items.data());
    const size_t nPages = (nBytes + 4095) / 4096;
    ForEachPart(nPages, 8192, [&](size_t pb, size_t pe, int) {
        for (size_t k = pb; k < pe; ++k)
            p[k * 4096] = 0;
    });
}

void songlist::CloseGaps(std::vector<_ITEMINFO>& items, const std::vector<char>& ok)
{
    size_t w = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        if (!ok[i])
            continue;
        if (w != i)
            items[w] = std::move(items[i]);
        if (w > 0) {
            const _ITEMINFO& before = items[w - 1];
            _ITEMINFO& item = items[w];
            ShareRepeated(item.szFolder, before.szFolder);
            ShareRepeated(item.szAlbum, before.szAlbum);
            ShareRepeated(item.szGenre, before.szGenre);
            ShareRepeated(item.szLanguage, before.szLanguage);
        }
        ++w;
    }
    items.resize(w);
}

int CSongList::AppendRecordLines(const QString& path, const QStringList& lines)
{
    // The records are built side by side; a line without song fields leaves a gap closed afterwards.
    std::vector<_ITEMINFO> items;
    songlist::ReserveLarge(items, static_cast<size_t>(lines.size()));
    items.resize(static_cast<size_t>(lines.size()));
    std::vector<char> ok(items.size(), 0);
    const bool bCheckBoxes = HasCheckBoxes();
    const int nListId = m_nListId;
    songlist::ForEachPart(items.size(), 8192, [&](size_t b, size_t e, int) {
        for (size_t i = b; i < e; ++i)
            ok[i] = RecordFromListLine(lines[static_cast<qsizetype>(i)], nListId, bCheckBoxes, items[i]) ? 1 : 0;
    });
    const size_t nLines = items.size();
    for (size_t i = 0; i < nLines; ++i)
        if (!ok[i])
            PrintMessage("LoadListFile %s: record %d has no song fields: %s\n", qUtf8Printable(path),
                         static_cast<int>(i + 1), qUtf8Printable(lines[static_cast<qsizetype>(i)].left(120)));
    songlist::CloseGaps(items, ok);
    const int nSkipped = static_cast<int>(nLines - items.size());
    if (nSkipped)
        PrintMessage("LoadListFile %s: %d lines without song fields skipped\n", qUtf8Printable(path), nSkipped);
    const int nAdded = static_cast<int>(items.size());
    AppendItems(std::move(items));
    m_strListFile = path;
    return nAdded;
}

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
    return AppendRecordLines(path, lines);
}

bool CSongList::LoadListFile(const QString& path, QString* pError)
{
    QStringList lines;
    QString error;
    // Read first: a file that cannot be read leaves the list as it was.
    if (!ReadListFile(path, lines, &error)) {
        PrintMessage("LoadListFile %s: %s\n", qUtf8Printable(path), qUtf8Printable(error));
        if (pError)
            *pError = error;
        return false;
    }
    DeleteAllItems();
    AppendRecordLines(path, lines);
    return true;
}

bool CSongList::SaveListFile(const QString& path) const
{
    std::vector<QString> formatted(m_items.size());
    songlist::ForEachPart(m_items.size(), 8192, [&](size_t b, size_t e, int) {
        for (size_t i = b; i < e; ++i)
            formatted[i] = FormatItemInfoLine(ToSongListRecord(m_items[i]), 0);
    });
    QStringList lines(formatted.begin(), formatted.end());
    if (!SaveListFileLines(path, TRUE, 0, lines)) {
        PrintMessage("SaveListFile %s: the file could not be written\n", qUtf8Printable(path));
        return false;
    }
    return true;
}
