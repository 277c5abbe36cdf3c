// The cloud song catalogue (JSON text, UTF-8) as list records: "kca" is an array of song objects,
// "ptk" an object whose "items" member is an array of rows.
#include <json/json.h>

#include <algorithm>
#include <memory>
#include <string>

#include "lists/SongList.h"
#include "shell/Log.h"
#include "shell/Paths.h"

using namespace itemlist;

namespace {

// Reads by pointer and length, so the buffer needs no terminating zero. The parser's error text is
// dropped: a caller learns only whether it worked and logs the size itself.
bool ParseJson(const QByteArray& utf8, Json::Value& root)
{
    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    return reader->parse(utf8.constData(), utf8.constData() + utf8.size(), &root, &errors);
}

// Members read without exceptions: a missing or unfitting value is empty text or 0.
QString TextOf(const Json::Value& v)
{
    if (v.isString())
        return QString::fromUtf8(v.asCString());
    // Whole numbers go before the double case, because JsonCpp calls them doubles too and
    // QString::number would then keep six significant digits: 1234567 would become "1.23457e+06".
    if (v.isIntegral())
        return QString::number(v.asLargestInt());
    if (v.isDouble())
        return QString::number(v.asDouble());
    return QString();
}
int IntOf(const Json::Value& v)
{
    if (v.isInt())
        return v.asInt();
    if (v.isUInt() && v.asUInt() <= 0x7fffffffu)
        return static_cast<int>(v.asUInt());
    if (v.isString())
        return LeadingNumber(QString::fromUtf8(v.asCString()));
    // The bounds keep the cast defined, which it is not for a double outside the range of int.
    // 12.7 becomes 12, while 3000000000 falls through to 0.
    if (v.isDouble() && v.asDouble() > -2147483648.0 && v.asDouble() < 2147483648.0)
        return static_cast<int>(v.asDouble());
    return 0;
}
// The object test comes first because JsonCpp does not accept a lookup by name on text or an
// array. The result refers into the document or to the shared null value, so it must not be used
// after the parsed root is gone.
const Json::Value& Member(const Json::Value& object, const char* name)
{
    static const Json::Value kNull;
    return object.isObject() && object.isMember(name) ? object[name] : kNull;
}
const Json::Value& Element(const Json::Value& array, Json::ArrayIndex i)
{
    static const Json::Value kNull;
    return array.isArray() && i < array.size() ? array[i] : kNull;
}

// "m:ss" or "h:mm:ss" as seconds: every ":" part shifts the sum by 60. Absurd catalogue values are
// held at what a duration field can take.
int DurationOf(const QString& text)
{
    constexpr qint64 kMax = 0x7fffffff;
    qint64 nSeconds = 0;
    // "3:45" gives 3, then 3 * 60 + 45 = 225; "1:02:03" gives 1, 62, 3723. Clamping at each part,
    // not once at the end, keeps a text of many parts from overflowing the sum.
    for (const QString& part : text.split(u':'))
        nSeconds = std::clamp<qint64>(nSeconds * 60 + LeadingNumber(part), -kMax, kMax);
    return static_cast<int>(nSeconds);
}

// The trailing slash matters: CopySongs drops a last folder component that has none when it builds
// a source path.
QString CloudFolder()
{
    return GetSystemDriveAppPath(QStringLiteral("Lyriva/cloud")) + QStringLiteral("/database/");
}

}  // namespace

_ITEMINFO CSongList::MakeCloudItem(const QString& code, int nNumber, const QString& fileName,
                                   const QString& folder) const
{
    _ITEMINFO item = MakeItem();
    item.dwFlags = ListIdBits(m_nListId) | ITEM_SHOWN | ITEM_CLOUD;
    SetText(item.szLanguage, code);
    item.nCloudNumber = nNumber;
    // Number 42 gives "000042"; a longer number than six digits stays whole. nCloudNumber keeps
    // the plain value, from which AppendNumberedItems builds its own index.
    SetText(item.szIndex, QString::asprintf("%06d", nNumber));
    SetText(item.szFolder, folder);
    SetText(item.szFileName, fileName);
    if (m_pServices->FileExistsInFolder(folder, fileName))
        item.dwFlags |= ITEM_FILE_FOUND;
    return item;
}

// Text that does not parse returns 0 and leaves the list as it was, but valid JSON that is not an
// array empties it. The records are all built before the old ones are deleted.
int CSongList::ImportCloudCatalogObjects(const QByteArray& utf8)
{
    Json::Value root;
    if (!ParseJson(utf8, root)) {
        PrintMessage("ImportCloudCatalogObjects: the catalogue does not parse (%d bytes)\n",
                     static_cast<int>(utf8.size()));
        return 0;
    }
    const QString folder = CloudFolder();
    std::vector<_ITEMINFO> items;
    const Json::ArrayIndex n = root.isArray() ? root.size() : 0;
    items.reserve(n);
    for (Json::ArrayIndex i = 0; i < n; ++i) {
        const Json::Value& song = root[i];
        const int nId = IntOf(Member(song, "ID"));
        // The zip is preferred when it is on disk; otherwise the mp4 name is stored even if that
        // file is missing too, and MakeCloudItem then leaves ITEM_FILE_FOUND unset. A song without
        // an "ID" is still added, as number 0.
        const QString zip = QStringLiteral("kca_%1.zip.enc").arg(nId);
        const QString name = m_pServices->FileExistsInFolder(folder, zip) ? zip
                                                                          : QStringLiteral("kca_%1.mp4.enc").arg(nId);
        _ITEMINFO item = MakeCloudItem(QStringLiteral("kca"), nId, name, folder);
        SetText(item.szTitle, TextOf(Member(song, "Title")));
        SetText(item.szArtist, TextOf(Member(song, "ArtistName")));
        SetText(item.szGenre, TextOf(Member(song, "GenreName")));
        item.nDuration = DurationOf(TextOf(Member(song, "Duration")));
        items.push_back(item);
    }
    ClearSearch();
    DeleteAllItems();
    AppendItems(std::move(items));
    return GetItemCount();
}

// Replaces the list under the same rules as the object import, but the fields are found by
// position: 0 number, 2 title, 3 artist, 4 duration, 7 year. A short row leaves the absent fields
// empty or 0.
int CSongList::ImportCloudCatalogRows(const QByteArray& utf8)
{
    Json::Value root;
    if (!ParseJson(utf8, root)) {
        PrintMessage("ImportCloudCatalogRows: the catalogue does not parse (%d bytes)\n",
                     static_cast<int>(utf8.size()));
        return 0;
    }
    const QString folder = CloudFolder();
    const Json::Value& rows = Member(root, "items");
    std::vector<_ITEMINFO> items;
    const Json::ArrayIndex n = rows.isArray() ? rows.size() : 0;
    items.reserve(n);
    for (Json::ArrayIndex i = 0; i < n; ++i) {
        const Json::Value& row = rows[i];
        const int nNumber = IntOf(Element(row, 0));
        _ITEMINFO item = MakeCloudItem(QStringLiteral("ptk"), nNumber, QStringLiteral("ptk_%1.mp4.enc").arg(nNumber),
                                       folder);
        SetText(item.szTitle, TextOf(Element(row, 2)));
        SetText(item.szArtist, TextOf(Element(row, 3)));
        item.nDuration = DurationOf(TextOf(Element(row, 4)));
        item.nYear = IntOf(Element(row, 7));
        items.push_back(item);
    }
    ClearSearch();
    DeleteAllItems();
    AppendItems(std::move(items));
    return GetItemCount();
}

// Returns the item count from before the append, so a caller can tell the former items from the
// new ones.
int CSongList::AppendNumberedItems(int nBase, const std::vector<_ITEMINFO>& items)
{
    const int nFormer = GetItemCount();
    std::vector<_ITEMINFO> copies;
    copies.reserve(items.size());
    for (const _ITEMINFO& source : items) {
        _ITEMINFO item = source;
        // The copies must not share the attachments of the source records, so both pointers are
        // cleared.
        item.pObject = nullptr;
        item.pBlock = nullptr;
        // With a base of 500000, cloud number 42 gets the index "500042"; the copy's nCloudNumber
        // stays 42.
        SetText(item.szIndex, QString::asprintf("%06d", nBase + source.nCloudNumber));
        copies.push_back(item);
    }
    AppendItems(std::move(copies));
    return nFormer;
}
