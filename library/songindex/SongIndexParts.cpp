#include "library/songindex/SongIndexParts.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <thread>

#include "lists/SongListParts.h"
#include "shell/Algorithms.h"
#include "shell/Paths.h"

namespace songindex {

void PutU32(QByteArray& buf, int nOffset, DWORD v)
{
    for (int i = 0; i < 4; ++i)
        buf[nOffset + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

void PutDword(char* p, DWORD v)
{
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "record files are little-endian");
    std::memcpy(p, &v, 4);
}

// A fixed text field of a zero-filled record: at most width - 1 UTF-16 units, so it stays NUL-terminated.
void PutView(char* p, int nUnits, QStringView s)
{
    const qsizetype n = std::min<qsizetype>(s.size(), nUnits - 1);
    if (n > 0)
        std::memcpy(p, s.utf16(), static_cast<size_t>(n) * 2);
}

// The decimal text of v at out[n]; the position after it.
qsizetype PutNumber(char16_t* out, qsizetype n, int v)
{
    char digits[16];
    const int k = std::snprintf(digits, sizeof digits, "%d", v);
    for (int i = 0; i < k; ++i)
        out[n++] = static_cast<char16_t>(digits[i]);
    return n;
}

QStringView StripPrefixView(QStringView s)
{
    if (s.startsWith(u'<')) {
        const qsizetype n = s.indexOf(u'>');
        if (n >= 0)
            return s.mid(n + 1).trimmed();
    }
    return s;
}

// Files only this build reads back or copies: written in place, without the wait for the disk that an
// atomic write makes.
bool WriteScratchFile(const QString& strPath, const QByteArray& bytes)
{
    QFile f(NativePath(strPath));
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size() && f.flush();
}

// A songbook field: "|" and line breaks become blanks.
void AppendClean(QString& s, QStringView v)
{
    for (const QChar c : v)
        s += c == u'|' || c == u'\r' || c == u'\n' ? QChar(u' ') : c;
}

// The lines as a list file in UTF-16LE: the byte order mark, then each line and CR LF, copied side by
// side into one buffer.
QByteArray Utf16Lines(const QStringList& lines)
{
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "list files are UTF-16LE");
    std::vector<qsizetype> at(static_cast<size_t>(lines.size()) + 1);
    at[0] = 2;
    for (qsizetype i = 0; i < lines.size(); ++i)
        at[static_cast<size_t>(i) + 1] = at[static_cast<size_t>(i)] + (lines[i].size() + 2) * 2;
    QByteArray out(at.back(), Qt::Uninitialized);
    char* const p = out.data();
    p[0] = '\xFF';
    p[1] = '\xFE';
    songlist::ForEachPart(static_cast<size_t>(lines.size()), 8192, [&](size_t b, size_t e, int) {
        for (size_t i = b; i < e; ++i) {
            const QString& l = lines[static_cast<qsizetype>(i)];
            char* q = p + at[i];
            std::memcpy(q, l.utf16(), static_cast<size_t>(l.size()) * 2);
            std::memcpy(q + l.size() * 2, "\r\0\n\0", 4);
        }
    });
    return out;
}

std::vector<char> WriteTogether(const std::vector<FileWrite>& files)
{
    std::vector<char> ok(files.size(), 0);
    std::vector<std::thread> threads;
    for (size_t i = 1; i < files.size(); ++i)
        threads.emplace_back([&, i] { ok[i] = files[i].fnWrite(files[i].strPath, *files[i].pBytes); });
    if (!files.empty())
        ok[0] = files[0].fnWrite(files[0].strPath, *files[0].pBytes);
    for (std::thread& t : threads)
        t.join();
    return ok;
}

QByteArray QtrakHeader()
{
    const QDateTime now = QDateTime::currentDateTime();
    CDateTimeStamp stamp;
    stamp.Set(now.time().second(), now.time().minute(), now.time().hour(), now.date().day(), now.date().month(),
              now.date().year());
    QByteArray h(8, '\0');
    PutU32(h, 0, CSongIndexBuilder::kQtrakMagic);
    PutU32(h, 4, stamp.m_dwStamp + static_cast<DWORD>(now.time().msec() / 10));
    return h;
}

// The record files' language code: empty is "eng", "zho" is "chi", "fre" is "fra".
QStringView RecordLanguageView(const Row& row)
{
    const QStringView s = (row.dwFlags & ITEM_CLOUD) ? QStringView() : TextOf(row, CSongIndexRows::LANGUAGE).trimmed();
    if (s.isEmpty())
        return u"eng";
    if (s == u"zho")
        return u"chi";
    if (s == u"fre")
        return u"fra";
    return s;
}

// The file in the folder whose name matches without regard to case (program files have one spelling,
// but a folder copied from elsewhere may not).
QString FindNoCase(const QString& strFolder, const QString& strName)
{
    const QString exact = strFolder + u'/' + strName;
    if (QFileInfo::exists(exact))
        return exact;
    const QStringList names = QDir(strFolder).entryList(QDir::Files);
    for (const QString& n : names)
        if (n.compare(strName, Qt::CaseInsensitive) == 0)
            return strFolder + u'/' + n;
    return QString();
}

void RemoveNoCase(const QString& strFolder, const QString& strName)
{
    for (;;) {
        const QString p = FindNoCase(strFolder, strName);
        if (p.isEmpty() || !QFile::remove(p))
            return;
    }
}

// Empties a folder, keeping the folder.
void ClearFolder(const QString& strFolder)
{
    if (QFileInfo(strFolder).isDir())
        DeleteFolderTree(strFolder, FALSE);
}

// One number for what the written files take from the records: every field the lines and record
// files are made of, the flags that pick and mark the records, and each record's place in the list.
// Records are hashed one by one and summed by position, so the parts agree however many there are.
std::uint64_t Mix(std::uint64_t h)
{
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    h ^= h >> 33;
    return h;
}

std::uint64_t HashRecord(const Row& row)
{
    RecordHash r;
    // The texts in the order the stamps of earlier builds hashed them.
    for (const CSongIndexRows::Text t : {CSongIndexRows::INDEX, CSongIndexRows::TITLE, CSongIndexRows::ARTIST,
                                         CSongIndexRows::FILE, CSongIndexRows::ALBUM, CSongIndexRows::MEMO,
                                         CSongIndexRows::CUSTOMER, CSongIndexRows::GENRE, CSongIndexRows::LANGUAGE})
        r.Add(TextOf(row, t));
    for (int k = 0; k < SET_COUNT; ++k)
        r.Add(static_cast<std::uint64_t>(static_cast<std::uint16_t>(row.settings[k])));
    r.Add(static_cast<std::uint64_t>(static_cast<std::uint32_t>(row.nDuration)));
    r.Add(static_cast<std::uint64_t>(static_cast<std::uint32_t>(row.nTrack)));
    r.Add(static_cast<std::uint64_t>(static_cast<std::uint32_t>(row.nYear)));
    r.Add(row.dwFlags & (ITEM_MARKED | ITEM_CLOUD | ITEM_SHOWN | ITEM_FILTERED_OUT));
    return r.h;
}

// Size and modification time of each file, so that a file changed or removed since it was written
// is noticed.
QString FilesSignature(const QStringList& paths)
{
    QStringList parts;
    for (const QString& p : paths) {
        const QFileInfo fi(p);
        parts << (fi.exists() ? QStringLiteral("%1:%2").arg(fi.size()).arg(fi.lastModified().toMSecsSinceEpoch())
                              : QStringLiteral("-"));
    }
    return parts.join(u'|');
}

}  // namespace songindex
