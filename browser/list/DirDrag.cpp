/*
 * Gathers the selected rows of a listing into drag data, packs that into mime data, and decides
 * whether a drop copies or moves. CollectDragData fills the path list, MakeDragMimeData turns the
 * same paths into URLs and a binary block, and ParseDragBlock reads such a block back.
 * BuildDragBlock and ParseDragBlock must agree on the 20-byte header and the 16-bit text after it.
 * The rows in DirDragData are borrowed from the listing, so the data must not outlive them.
 */
#include "browser/list/DirDrag.h"

#include <QFileInfo>
#include <QMimeData>
#include <QStorageInfo>
#include <QUrl>

#include "shell/Paths.h"
#include "shell/StaticTables.h"

const char* const kDragBlockMimeType = "application/x-kt420mini-dropfiles";

namespace {
// Writes the lowest byte first whatever the machine's byte order: 20 becomes 14 00 00 00 in hex.
// The array must already reach at + 3.
void PutLE32(QByteArray& b, int at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
uint32_t GetLE32(const QByteArray& b, int at)
{
    uint32_t v = 0;
    // The cast to uint8_t comes first because char may be signed; a byte of 0xFF would otherwise
    // widen to a negative number and set all the higher bits.
    for (int i = 0; i < 4; ++i)
        v |= static_cast<uint32_t>(static_cast<uint8_t>(b[at + i])) << (8 * i);
    return v;
}
// Separators inside a text field would split the record.
QString Field(QString s)
{
    s.replace(u'|', u' ').replace(u';', u' ').remove(u'\r').remove(u'\n');
    return s;
}
}  // namespace

DirDragData CollectDragData(const CDirListing& listing, const std::vector<int>& arrSelected)
{
    DirDragData d;
    d.strSourceText = QStringLiteral("CDirListView").leftJustified(16, u' ');
    for (int i : arrSelected) {
        if (i < 0 || i >= listing.RowCount())
            continue;
        const DirRow& r = *listing.Row(i);
        // The parent entry is skipped, so a drag can't carry the folder above the one listed.
        if (r.Name() == QStringLiteral(".."))
            continue;
        d.arrRows.push_back(&r);
        if (r.IsFolder()) {
            d.arrPaths << (r.strPath.endsWith(u'/') ? r.strPath : r.strPath + u'/');
            continue;
        }
        QString folder;
        GetFolderOfPath(r.strPath, folder);
        // One row can stand for several files joined by semicolons. "a.mp3;a.cdg" in /m/ yields
        // /m/a.cdg and then /m/a.mp3. The folder text is joined directly to each name, so it has
        // to end in a separator.
        const QStringList parts = r.Name().split(u';', Qt::SkipEmptyParts);
        for (qsizetype k = 1; k < parts.size(); ++k)
            d.arrPaths << folder + parts[k];
        if (!parts.isEmpty())
            d.arrPaths << folder + parts[0];
        // A row text reads like "/m/a.mp3|Blue|Ann|Hits||3-Pop-1999", with a semicolon in front.
        // Folders add a path and a row but no text.
        d.strSourceText += u';' + QStringLiteral("%1%2|%3|%4|%5||%6-%7-%8")
                                      .arg(folder, parts.value(0), Field(itemlist::Text(r.item.szTitle)),
                                           Field(itemlist::Text(r.item.szArtist)),
                                           Field(itemlist::Text(r.item.szAlbum)))
                                      .arg(r.item.nTrack)
                                      .arg(Field(itemlist::Text(r.item.szGenre)))
                                      .arg(r.item.nYear);
    }
    return d;
}

QByteArray BuildDragBlock(const QStringList& arrPaths, QPoint ptOrigin)
{
    qsizetype n = 0;
    for (const QString& p : arrPaths)
        n += p.size() + 1;
    // Each path takes its length plus one NUL, two bytes per unit; 22 covers the header and the
    // closing NUL. For "/a" and "/bc", n is 3 + 4 = 7 and the block has 36 bytes. The zero fill
    // supplies the NULs, which the loop below merely steps over.
    QByteArray b(static_cast<qsizetype>(2 * n + 22), '\0');
    PutLE32(b, 0, 20);
    PutLE32(b, 4, static_cast<uint32_t>(ptOrigin.x()));
    PutLE32(b, 8, static_cast<uint32_t>(ptOrigin.y()));
    PutLE32(b, 12, 0);
    PutLE32(b, 16, 1);
    int at = 20;
    for (const QString& p : arrPaths) {
        for (QChar c : p) {
            b[at] = static_cast<char>(c.unicode() & 0xFF);
            b[at + 1] = static_cast<char>(c.unicode() >> 8);
            at += 2;
        }
        at += 2;
    }
    return b;
}

QStringList ParseDragBlock(const QByteArray& block, QPoint* pOrigin)
{
    QStringList out;
    // 22 bytes is the size of a block with no paths. The origin is written only for a block that
    // passes this test, so the caller's point otherwise keeps its value.
    if (block.size() < 22 || GetLE32(block, 0) != 20 || GetLE32(block, 16) != 1)
        return out;
    if (pOrigin)
        *pOrigin = QPoint(static_cast<int>(GetLE32(block, 4)), static_cast<int>(GetLE32(block, 8)));
    QString cur;
    for (qsizetype at = 20; at + 1 < block.size(); at += 2) {
        const char16_t c = static_cast<char16_t>(static_cast<uint8_t>(block[at]) |
                                                 (static_cast<uint8_t>(block[at + 1]) << 8));
        if (c == 0) {
            // An empty string marks the end of the list, so an empty path in a block would hide
            // those after it. Text that runs out without a NUL is not returned.
            if (cur.isEmpty())
                break;
            out << cur.left(1023);
            cur.clear();
        } else {
            cur += QChar(c);
        }
    }
    return out;
}

QMimeData* MakeDragMimeData(const DirDragData& data, QPoint ptOrigin)
{
    // The caller gets ownership and must pass the object to something that takes it over, such as
    // a QDrag, or delete it.
    auto* m = new QMimeData;
    QList<QUrl> urls;
    for (const QString& p : data.arrPaths)
        urls << QUrl::fromLocalFile(p);
    m->setUrls(urls);
    m->setData(QString::fromLatin1(kDragBlockMimeType), BuildDragBlock(data.arrPaths, ptOrigin));
    m->setData(tables::MultiFilerMimeType(), QByteArray(1, '\0'));
    return m;
}

Qt::DropAction DirDropEffect(Qt::KeyboardModifiers mods, const QString& strCurrentFolder, const QString& strFirstPath)
{
    // Ctrl is tested first, so Ctrl and Shift together copy.
    if (mods & Qt::ControlModifier)
        return Qt::CopyAction;
    if (mods & Qt::ShiftModifier)
        return Qt::MoveAction;
    // "Same drive" is the same mounted volume here.
    // A path being dropped may be gone or not yet exist: its nearest existing folder tells the volume.
    auto existing = [](QString p) {
        // Each turn drops the last path part: /media/x/new.mp3 becomes /media/x, then /media if x
        // is missing too. An empty result ends the loop and stands for the root.
        while (!p.isEmpty() && !QFileInfo::exists(p))
            p = p.section(u'/', 0, -2);
        return p.isEmpty() ? QStringLiteral("/") : p;
    };
    // A move needs both volumes to be known and equal; if either can't be determined, the files
    // are copied and the originals stay.
    const QStorageInfo a(existing(strCurrentFolder)), b(existing(strFirstPath));
    if (a.isValid() && b.isValid() && a.rootPath() == b.rootPath())
        return Qt::MoveAction;
    return Qt::CopyAction;
}
