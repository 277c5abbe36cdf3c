// Song lists to and from the song-list text files.
#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

#include <QFile>
#include <QVarLengthArray>

#include "lists/ItemLine.h"
#include "lists/SongListParts.h"
#include "lists/SongList.h"
#include "shell/Log.h"
#include "shell/Paths.h"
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
bool RecordFromListLine(QStringView line, int nListId, bool bCheckBoxes, _ITEMINFO& item, const _ITEMINFO* pBefore)
{
    // The fields are views of the line: a row costs no texts besides those its record keeps.
    QVarLengthArray<QStringView, 16> f;
    for (QStringView part : line.tokenize(u'|'))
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
    if (!BuildItemFromFields(fields.data(), fields.size(), nListId, bCheckBoxes, item, language, pBefore))
        return false;
    // A loaded list looks for its files when a row is first needed.
    item.dwFlags = (item.dwFlags & ~ITEM_FILE_FOUND) | ITEM_FILE_UNCHECKED;
    return true;
}

}  // namespace itemlist

namespace {

// What the lines of one part of a list file hold.
struct LinesRead {
    std::vector<QStringView> records;
    std::vector<QStringView> skipped;  // lines without song fields (left-trimmed)
    bool bPlain = true;                // nothing the line reader alone judges
};

QStringView LeftTrimmed(QStringView line)
{
    qsizetype i = 0;
    while (i < line.size() && line[i].isSpace())
        ++i;
    return line.sliced(i);
}

// The line that starts at nAt (its line feed and one carriage return before it taken off) and its "|"
// count; nAt moves past its line feed. False when it holds a NUL.
bool NextLine(const char16_t* d, qsizetype n, qsizetype& nAt, QStringView& line, int& nBars)
{
    const qsizetype nStart = nAt;
    nBars = 0;
    for (; nAt < n && d[nAt] != u'\n'; ++nAt) {
        if (d[nAt] == u'|')
            ++nBars;
        else if (d[nAt] == 0)
            return false;
    }
    qsizetype nEnd = nAt;
    if (nAt < n)
        ++nAt;
    if (nEnd > nStart && d[nEnd - 1] == u'\r')
        --nEnd;
    line = QStringView(d + nStart, nEnd - nStart);
    return true;
}

// The record lines among those that start in [nFrom, nTo) (a line starts after a line feed, or at
// nFirst).
void ReadRecordLinesIn(const char16_t* d, qsizetype n, qsizetype nFirst, qsizetype nFrom, qsizetype nTo,
                       int nSeparators, LinesRead& out)
{
    qsizetype nAt = nFrom;
    while (nAt > nFirst && nAt < n && d[nAt - 1] != u'\n')
        ++nAt;
    QStringView line;
    int nBars = 0;
    while (nAt < nTo && nAt < n) {
        if (!NextLine(d, n, nAt, line, nBars)) {
            out.bPlain = false;
            return;
        }
        const QStringView t = LeftTrimmed(line);
        if (t.startsWith(u';') || t.size() < 4)
            continue;
        // A language line, or a record whose memo goes on to the next line.
        if (t.startsWith(u'#') || (nBars > 0 && nBars < nSeparators)) {
            out.bPlain = false;
            return;
        }
        if (nBars > 0)
            out.records.push_back(line);
        else
            out.skipped.push_back(t);
    }
}

// Reads the whole file into text (its units after the mark) on a few threads; false when it is not
// whole UTF-16 after the mark FF FE.
bool ReadUtf16Text(const QString& path, QString& text)
{
    QFile file(NativePath(path));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const qint64 nBytes = file.size();
    char mark[2] = {};
    if (nBytes < 2 || nBytes % 2 != 0 || file.read(mark, 2) != 2 || mark[0] != '\xFF' || mark[1] != '\xFE')
        return false;
    const auto nUnits = static_cast<size_t>((nBytes - 2) / 2);
    text = QString(static_cast<qsizetype>(nUnits), Qt::Uninitialized);
    songlist::PreferLargePages(text.data(), nUnits * sizeof(char16_t));
    const int fd = file.handle();
    char* const pOut = reinterpret_cast<char*>(text.data());
    std::atomic<bool> bWhole{true};
    songlist::ForEachPart(nUnits, size_t{1} << 20, [&](size_t b, size_t e, int) {
        size_t nDone = b * 2;
        while (nDone < e * 2) {
            const ssize_t nRead = ::pread(fd, pOut + nDone, e * 2 - nDone, static_cast<off_t>(2 + nDone));
            if (nRead <= 0) {
                bWhole = false;
                return;
            }
            nDone += static_cast<size_t>(nRead);
        }
    });
    return bWhole;
}

// A list file as this program writes it, read whole: UTF-16 after its mark, comments, the header
// line, then one record a line. The record lines are views of text. False for any other file, and
// for one holding what the line reader alone judges (a language line, a record continued on the next
// line, NUL characters, half a character, ...): that reader then reads it from the start.
bool ReadWholeListFile(const QString& path, QString& text, std::vector<QStringView>& records)
{
    if (!ReadUtf16Text(path, text))
        return false;
    const char16_t* const d = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype n = text.size();

    // The comments before the first record hold the header, which tells how many "|" a record has.
    qsizetype nAt = 0;
    QStringView line;
    int nBars = 0;
    int nSeparators = -1;
    while (nSeparators < 0) {
        if (nAt >= n || !NextLine(d, n, nAt, line, nBars))
            return false;
        const QStringView t = LeftTrimmed(line);
        if (!t.startsWith(u';'))
            return false;
        const QString lower = t.toString().toLower();
        if (!lower.contains(QStringLiteral("header")))
            continue;
        if (lower.contains(QStringLiteral("naming")) ||
            !(lower.contains(QStringLiteral("record")) || lower.contains(QStringLiteral("playlist"))))
            return false;
        const QStringView fields = t.sliced(t.lastIndexOf(u':') + 1);
        nSeparators = static_cast<int>(fields.count(u',') + fields.count(u'.'));
    }
    const qsizetype nFirst = nAt;
    std::array<LinesRead, songlist::kMaxParts> parts;
    const int nParts =
        songlist::ForEachPart(static_cast<size_t>(n - nFirst), size_t{1} << 18, [&](size_t b, size_t e, int p) {
            ReadRecordLinesIn(d, n, nFirst, nFirst + static_cast<qsizetype>(b), nFirst + static_cast<qsizetype>(e),
                              nSeparators, parts[static_cast<size_t>(p)]);
        });
    size_t nRecords = 0;
    for (int p = 0; p < nParts; ++p) {
        if (!parts[static_cast<size_t>(p)].bPlain)
            return false;
        nRecords += parts[static_cast<size_t>(p)].records.size();
    }
    records.clear();
    records.reserve(nRecords);
    for (int p = 0; p < nParts; ++p) {
        const LinesRead& part = parts[static_cast<size_t>(p)];
        records.insert(records.end(), part.records.begin(), part.records.end());
        for (QStringView t : part.skipped)
            PrintMessage("ReadListFile %s: a line without song fields is skipped: %s\n", qUtf8Printable(path),
                         qUtf8Printable(t.left(120).toString()));
    }
    return true;
}

}  // namespace

void songlist::ReserveLarge(std::vector<_ITEMINFO>& items, size_t n)
{
    items.reserve(n);
    const size_t nBytes = n * sizeof(_ITEMINFO);
    constexpr size_t kLarge = 64u << 20;
    if (nBytes < kLarge)
        return;
    PreferLargePages(items.data(), nBytes);
    auto* p = reinterpret_cast<unsigned char*>(items.data());
    const size_t nPages = (nBytes + 4095) / 4096;
    ForEachPart(nPages, 8192, [&](size_t pb, size_t pe, int) {
        for (size_t k = pb; k < pe; ++k)
            p[k * 4096] = 0;
    });
}

void songlist::PreferLargePages(void* p, size_t nBytes)
{
    constexpr uintptr_t kLargePage = uintptr_t{2} << 20;
    if (nBytes < 4 * kLargePage)
        return;
    const uintptr_t b = (reinterpret_cast<uintptr_t>(p) + kLargePage - 1) & ~(kLargePage - 1);
    const uintptr_t e = (reinterpret_cast<uintptr_t>(p) + nBytes) & ~(kLargePage - 1);
    // Only a hint: without large pages the block is filled page by page as before.
    if (e > b)
        ::madvise(reinterpret_cast<void*>(b), e - b, MADV_HUGEPAGE);
}

namespace {

// One text of the rows of a list as they are joined to share it: a row that takes the text of the row
// before it lets go of its own, and the rows after it that were built sharing that one follow it.
template <size_t N>
class CSharedRun {
public:
    void Share(CFieldText<N>& field, const CFieldText<N>& before)
    {
        m_bActive = false;
        if (field.SharesWith(before) || !(field == before))
            return;
        m_old = field;
        m_bActive = true;
        field = before;
    }
    void Follow(CFieldText<N>& field, const CFieldText<N>& before)
    {
        if (!m_bActive)
            return;
        if (field.SharesWith(m_old)) {
            field = before;
            return;
        }
        m_bActive = false;
        m_old.Clear();
    }
    bool IsActive() const { return m_bActive; }

private:
    CFieldText<N> m_old;
    bool m_bActive = false;
};

}  // namespace

void songlist::CloseGaps(std::vector<_ITEMINFO>& items, const std::vector<char>& ok)
{
    CSharedRun<260> folder;
    CSharedRun<128> album;
    CSharedRun<64> genre;
    CSharedRun<32> language;
    size_t w = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        if (!ok[i])
            continue;
        // Built beside the row before it, which is still there: its texts are shared already.
        if (ok[i] == 2 && w == i && !folder.IsActive() && !album.IsActive() && !genre.IsActive() &&
            !language.IsActive()) {
            ++w;
            continue;
        }
        if (w != i)
            items[w] = std::move(items[i]);
        if (w > 0) {
            const _ITEMINFO& before = items[w - 1];
            _ITEMINFO& item = items[w];
            if (ok[i] == 2) {
                folder.Follow(item.szFolder, before.szFolder);
                album.Follow(item.szAlbum, before.szAlbum);
                genre.Follow(item.szGenre, before.szGenre);
                language.Follow(item.szLanguage, before.szLanguage);
            } else {
                folder.Share(item.szFolder, before.szFolder);
                album.Share(item.szAlbum, before.szAlbum);
                genre.Share(item.szGenre, before.szGenre);
                language.Share(item.szLanguage, before.szLanguage);
            }
        }
        ++w;
    }
    items.resize(w);
}

int CSongList::AppendRecordLines(const QString& path, const std::vector<QStringView>& lines)
{
    // The records are built side by side; a line without song fields leaves a gap closed afterwards.
    std::vector<_ITEMINFO> items;
    songlist::ReserveLarge(items, lines.size());
    items.resize(lines.size());
    std::vector<char> ok(items.size(), 0);
    const bool bCheckBoxes = HasCheckBoxes();
    const int nListId = m_nListId;
    songlist::ForEachPart(items.size(), 8192, [&](size_t b, size_t e, int) {
        for (size_t i = b; i < e; ++i) {
            const _ITEMINFO* pBefore = i > b && ok[i - 1] ? &items[i - 1] : nullptr;
            if (RecordFromListLine(lines[i], nListId, bCheckBoxes, items[i], pBefore))
                ok[i] = pBefore ? 2 : 1;
        }
    });
    const size_t nLines = items.size();
    for (size_t i = 0; i < nLines; ++i)
        if (!ok[i])
            PrintMessage("LoadListFile %s: record %d has no song fields: %s\n", qUtf8Printable(path),
                         static_cast<int>(i + 1), qUtf8Printable(lines[i].left(120).toString()));
    songlist::CloseGaps(items, ok);
    const int nSkipped = static_cast<int>(nLines - items.size());
    if (nSkipped)
        PrintMessage("LoadListFile %s: %d lines without song fields skipped\n", qUtf8Printable(path), nSkipped);
    const int nAdded = static_cast<int>(items.size());
    AppendItems(std::move(items));
    m_strListFile = path;
    return nAdded;
}

bool CSongList::ReadRecordLines(const QString& path, QString& text, std::vector<QStringView>& lines, QString* pError)
{
    if (ReadWholeListFile(path, text, lines))
        return true;
    text.clear();
    lines.clear();
    QStringList read;
    QString error;
    if (!ReadListFile(path, read, &error)) {
        PrintMessage("LoadListFile %s: %s\n", qUtf8Printable(path), qUtf8Printable(error));
        if (pError)
            *pError = error;
        return false;
    }
    // The lines are joined into one text so that the views of both readers point into one.
    qsizetype nUnits = 0;
    for (const QString& l : read)
        nUnits += l.size();
    text.reserve(nUnits);
    std::vector<qsizetype> ends;
    ends.reserve(static_cast<size_t>(read.size()));
    for (const QString& l : read) {
        text += l;
        ends.push_back(text.size());
    }
    lines.reserve(ends.size());
    qsizetype nStart = 0;
    for (qsizetype nEnd : ends) {
        lines.push_back(QStringView(text).sliced(nStart, nEnd - nStart));
        nStart = nEnd;
    }
    return true;
}

int CSongList::AppendListFile(const QString& path, QString* pError)
{
    QString text;
    std::vector<QStringView> lines;
    if (!ReadRecordLines(path, text, lines, pError))
        return -1;
    return AppendRecordLines(path, lines);
}

bool CSongList::LoadListFile(const QString& path, QString* pError)
{
    QString text;
    std::vector<QStringView> lines;
    // Read first: a file that cannot be read leaves the list as it was.
    if (!ReadRecordLines(path, text, lines, pError))
        return false;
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
