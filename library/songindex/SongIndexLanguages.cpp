/*
 * Sorts the song lines and writes them as list files in index/temp: per language, lists by index,
 * title, artist and album, each with a jump table, plus block lists that group artists and albums.
 * SplitLanguages is the way in. It sets the key modes first, since the key helpers read them, then
 * divides the lines by language and has each share written. The combined "all" lists come last
 * because they are mostly joined from the language files already on disk. The reading flags decide
 * whether Chinese lines gain phonetic fields as they are written, and the host and the conversion
 * tables may both be null.
 */
#include "library/songindex/SongIndex.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <zip.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>
#include <utility>
#include <vector>

#include "lists/ItemLine.h"
#include "library/songindex/SongIndexParts.h"
#include "lists/SongListParts.h"
#include "shell/Algorithms.h"
#include "shell/CommandRunner.h"
#include "shell/IniFile.h"
#include "shell/Log.h"
#include "shell/Paths.h"
#include "shell/SongListTextFile.h"
#include "shell/StdioFileEx.h"

using songindex::Field;
using songindex::IsChinese;

namespace {

bool WriteUnicodeLines(const QString& strPath, const QStringList& lines)
{
    CStdioFileEx file;
    if (!file.Open(strPath, CStdioFileEx::modeCreate | CStdioFileEx::modeWrite | CStdioFileEx::modeWriteUnicode))
        return false;
    // Callers pass bare lines; the line end is added here, and ReadTempList drops a carriage
    // return that is left over on the way back.
    for (const QString& l : lines)
        file.WriteString(l + QStringLiteral("\r\n"));
    return file.Close() != FALSE;
}

bool ReadUnicodeLines(const QString& strPath, QStringList& lines)
{
    CStdioFileEx file;
    if (!file.Open(strPath, CStdioFileEx::modeRead))
        return false;
    QString s;
    // Lines are added behind what the list already holds, which lets several files be gathered
    // into one list.
    while (file.ReadString(s))
        lines.append(s);
    file.Close();
    return true;
}

// "(%d)|%s|%s|%s|%s" block lines.
QString BlockLine(int nCount, const QString& a, int nPos, const QString& b, const QString& lang)
{
    // Count, name, position of the block's first song in the matching song list, reading, language
    // tag. Three songs by "Abc" starting at position 12 give "(3)|Abc|12||lang=eng" when there is
    // no reading.
    return QStringLiteral("(%1)|%2|%3|%4|%5").arg(nCount).arg(a).arg(nPos).arg(b, lang);
}

// Takes the line's own tag from field 8 if there is one. Otherwise the tag is built from the
// fallback, so "eng" becomes "lang=eng".
QString LangTag(const QStringList& fields, const QString& fallback)
{
    const QString f = Field(fields, 8);
    return f.startsWith(QLatin1String("lang=")) ? f : QStringLiteral("lang=") + fallback;
}

}  // namespace

// ---- language files ------------------------------------------------------------------------------

void CSongIndexBuilder::SetIndexKeyMode(int nSetting)
{
    // These defaults stand when the low four bits of the setting are zero: the index key is then
    // field 0 and the album key field 5. Otherwise bits 4 to 7 pick the key, so 0x21 selects case
    // 2.
    m_nIndexKeyMode = 0;
    m_nAlbumKeyMode = 5;
    if (!(nSetting & 0x0F))
        return;
    switch ((nSetting >> 4) & 0x0F) {
    case 0: m_nIndexKeyMode = 3; break;  // Filename
    case 1: m_nIndexKeyMode = 7; break;  // Track
    case 2:
        // A mode packs two numbers: the low four bits name the field, and the mode divided by 16
        // names the part between dashes. 23 is 16 + 7, the second part of field 7; 39 is 2 * 16 +
        // 7, the third part; plain 7 is the first.
        m_nIndexKeyMode = 23;
        m_nAlbumKeyMode = 23;
        break;  // Genre
    case 3:
        m_nIndexKeyMode = 39;
        m_nAlbumKeyMode = 39;
        break;                           // Year
    case 4: m_nIndexKeyMode = 6; break;  // Memo
    default: break;                      // Album
    }
}

// Draws the text shown in the index jump table from one line. Mode 3 cuts field 3 at the first ";"
// and then the first ".", so "a.b;c" gives "a". A field the line doesn't have gives an empty key.
QString CSongIndexBuilder::GetIndexKey(const QString& strLine) const
{
    const QStringList f = strLine.split(u'|');
    switch (m_nIndexKeyMode & 0x0F) {
    case 3: return Field(f, 3).section(u';', 0, 0).section(u'.', 0, 0);
    case 7: return Field(f, 7).section(u'-', m_nIndexKeyMode / 16, m_nIndexKeyMode / 16);
    case 6: {
        const QString s = Field(f, 6);
        // Mode 6 takes the text in the first pair of parentheses: "x (12) y" gives "12". Without
        // "(" the key is empty; without ")" it runs to the end of the field.
        const qsizetype a = s.indexOf(u'(');
        if (a < 0)
            return QString();
        const qsizetype b = s.indexOf(u')', a + 1);
        return b < 0 ? s.mid(a + 1) : s.mid(a + 1, b - a - 1);
    }
    default: return Field(f, 0);
    }
}

// Fills arrOut with "position|key" entries and returns how many there are. Mode 0 marks positions
// at even steps; any other mode marks the places where the first letter of field 1 changes, which
// works for song lines and block lines alike because both keep their name there.
int CSongIndexBuilder::BuildJumpTable(int nMode, const QStringList& arrLines, QStringList& arrOut, int nCount) const
{
    arrOut.clear();
    nCount = std::min<int>(nCount, static_cast<int>(arrLines.size()));
    if (nMode == 0) {
        // The step grows with the list to keep the table short. 100 lines use steps of 10, 101
        // lines steps of 20, and 250 lines give 13 entries, at 0, 20 and so on up to 240.
        const int nStep = nCount >= 10001  ? 1000
                          : nCount >= 5001 ? 500
                          : nCount > 1000  ? 100
                          : nCount > 500   ? 50
                          : nCount <= 100  ? 10
                                           : 20;
        for (int i = 0; i < nCount; i += nStep)
            arrOut.append(QStringLiteral("%1|%2").arg(i).arg(GetIndexKey(arrLines[i])));
        return static_cast<int>(arrOut.size());
    }
    QString last;
    bool bFirst = true;
    for (int i = 0; i < nCount; ++i) {
        const QString t = StripPrefix(arrLines[i].section(u'|', 1, 1));
        QString letter = t.isEmpty() ? QStringLiteral("0") : t.left(1).toUpper();
        // Whatever sorts before "A", such as digits, shares the group "0" with empty names. "12
        // Days", "Alpha", "Apple", "Beta" yield "0|0", "1|A" and "3|B".
        if (letter < QLatin1String("A"))
            letter = QStringLiteral("0");
        // Only neighbours are compared, so a letter that comes back later gets a new entry. The
        // joined lists of several languages depend on this, as the alphabet starts over with each
        // language.
        if (bFirst || letter != last)
            arrOut.append(QStringLiteral("%1|%2").arg(i).arg(letter));
        bFirst = false;
        last = letter;
    }
    return static_cast<int>(arrOut.size());
}

// Writes the lines to a temp file, adding readings to Chinese ones if reading flags are set. The
// readings go into copies, so the caller's array keeps its fields for the sorts that follow.
bool CSongIndexBuilder::WriteTempList(const QString& strName, const QStringList& arrLines) const
{
    QStringList out;
    out.reserve(arrLines.size());
    // Skips a three-letter code and its underscore, as in "chi_artist_tit.txt". Block lines hold
    // their reading in the middle, song lines at the end, so the two need different handling
    // below.
    const bool bBlocks = strName.mid(4) == QLatin1String("artist_tit.txt");
    for (QString line : arrLines) {
        const qsizetype p = line.indexOf(QLatin1String("|lang="));
        if (m_nReadingFlags && p >= 0 && m_pTables) {
            // "|lang=" is six characters and the code three, so the cut falls right behind the
            // code. Older readings go, and the new ones can't pile up after them.
            line = line.left(p + 9);
            const QString code = line.mid(p + 6, 3);
            QStringList f = line.split(u'|');
            const bool bSimplified = code == QLatin1String("chi") || code == QLatin1String("zhs");
            const bool bTraditional = code == QLatin1String("zht");
            if (bBlocks && (bSimplified || bTraditional)) {
                // Field 3 is assigned next, so a short line is first padded to the five fields of
                // a block line.
                while (f.size() < 5)
                    f.append(QString());
                f[3] = bSimplified ? m_pTables->ToPinyinAllReadings(Field(f, 1)).toUpper()
                                   : m_pTables->ToZhuyinSpaced(Field(f, 1));
                line = f.mid(0, 5).join(u'|');
            } else if (!bBlocks && bSimplified) {
                // With the tag in field 8, the title's reading lands in field 9 and the artist's
                // in field 10, where ArtistBlockKey and the block builders look for it.
                line += u'|' + m_pTables->ToPinyinAllReadings(Field(f, 1)) + u'|' +
                        m_pTables->ToPinyinAllReadings(Field(f, 2));
            } else if (!bBlocks && bTraditional) {
                line += u'|' + m_pTables->ToZhuyinSpaced(Field(f, 1)) + u'|' + m_pTables->ToZhuyinSpaced(Field(f, 2));
            }
        }
        out.append(line);
    }
    QDir().mkpath(WorkPath(QStringLiteral("index/temp")));
    const bool b = WriteUnicodeLines(TempListPath(strName), out);
    if (!b)
        PrintMessage("WriteTempList: cannot write %s\n", qUtf8Printable(strName));
    return b;
}

// Appends the file's lines to arrLines and returns the largest leading number among them. A file
// that can't be opened adds nothing and gives 0.
int CSongIndexBuilder::ReadTempList(const QString& strName, QStringList& arrLines) const
{
    QStringList read;
    ReadUnicodeLines(TempListPath(strName), read);
    int nMax = 0;
    for (QString l : read) {
        if (l.endsWith(u'\r'))
            l.chop(1);
        nMax = std::max(nMax, LeadingNumber(l));
        arrLines.append(l);
    }
    return nMax;
}

// Adds one line to the end of a file and keeps what is there, so the counts of all languages
// collect in one place. The text is stored as Latin-1, unlike the Unicode lists, which is enough
// for codes and digits.
void CSongIndexBuilder::AppendTempLine(const QString& strName, const QString& strText) const
{
    QDir().mkpath(WorkPath(QStringLiteral("index/temp")));
    QFile f(TempListPath(strName));
    if (f.open(QIODevice::WriteOnly | QIODevice::Append))
        f.write((strText + QStringLiteral("\r\n")).toLatin1());
}

// Each array carries its own sort tables and reading option, so even a small block that is sorted
// by itself has to be built through here.
CSortedStringArray CSongIndexBuilder::MakeSortArray(const QStringList& arrLines) const
{
    CSortedStringArray arr;
    if (m_pTables)
        m_pTables->FillSortTables(arr);
    arr.m_nOption = m_nReadingFlags;
    for (const QString& l : arrLines)
        arr.append(l);
    return arr;
}

// Songs belong to one artist block when this key is equal. It is upper-cased, so spelling that
// differs only in case doesn't split a block. Chinese names are compared by their reading, stored
// or converted, so different names with the same reading share a block; without tables the name
// itself is used.
QString CSongIndexBuilder::ArtistBlockKey(const QString& strCode, const QStringList& f) const
{
    const QString artist = Field(f, 2);
    if (strCode == QLatin1String("jpn"))
        return ((m_nReadingFlags & kReadingJapanese) ? Field(f, 10) : StripPrefix(artist)).toUpper();
    if (strCode == QLatin1String("chi") || strCode == QLatin1String("zhs")) {
        if (m_nReadingFlags & kReadingChinese)
            return Field(f, 10).toUpper();
        return m_pTables ? m_pTables->ToPinyin(artist, QString()).toUpper() : artist.toUpper();
    }
    if (strCode == QLatin1String("zht")) {
        if (m_nReadingFlags & kReadingChinese)
            return Field(f, 10).toUpper();
        return m_pTables ? m_pTables->ToZhuyin(artist, QString()).toUpper() : artist.toUpper();
    }
    return artist.toUpper();
}

// Uses the same packed mode as GetIndexKey: mode 39 groups by the third dash part of field 7,
// while the default 5 groups by field 5.
QString CSongIndexBuilder::AlbumKey(const QStringList& f) const
{
    if ((m_nAlbumKeyMode & 0x0F) == 7)
        return Field(f, 7).section(u'-', m_nAlbumKeyMode / 16, m_nAlbumKeyMode / 16);
    return Field(f, 5);
}

// Writes the whole set of files for one code. A single array is sorted anew for each list, so a
// list and its jump table must be written before the next sort changes the order.
void CSongIndexBuilder::WriteLanguageFiles(const QString& L, QStringList arrLines)
{
    const auto progress = [this](const QString& text) {
        if (m_pHost)
            m_pHost->ShowSortProgress(-1, text);
    };
    const int n = static_cast<int>(arrLines.size());
    QStringList jump;
    QList<int> counts;

    progress(QStringLiteral("'%1', Sorting... Please wait.").arg(L + QStringLiteral("_index.txt")));
    CSortedStringArray arr = MakeSortArray(arrLines);
    arr.SortWithKey(0, L);
    WriteTempList(L + QStringLiteral("_index.txt"), arr);
    counts << n << BuildJumpTable(0, arr, jump, n);
    WriteTempList(L + QStringLiteral("_index_idx.txt"), jump);

    progress(QStringLiteral("'%1', Sorting... Please wait.").arg(L + QStringLiteral("_title.txt")));
    arr.SortWithKey(1, L);
    WriteTempList(L + QStringLiteral("_title.txt"), arr);
    counts << n << BuildJumpTable(1, arr, jump, n);
    WriteTempList(L + QStringLiteral("_title_idx.txt"), jump);

    // Artist blocks, the songs of each block by title.
    progress(QStringLiteral("'%1'+'%2', Sorting... Please wait.")
                 .arg(L + QStringLiteral("_artist.txt"), L + QStringLiteral("_artist_tit.txt")));
    arr.SortWithKey(2, L);
    const bool bChinese = IsChinese(L);
    const bool bJapanese = L == QLatin1String("jpn");
    QStringList blocks;
    // Each pass takes the run of neighbours with the same key, from i up to but not including j.
    // Equal keys form one block only because the sort above has brought them together.
    for (int i = 0; i < n;) {
        const QStringList f0 = arr[i].split(u'|');
        const QString key = ArtistBlockKey(L, f0);
        int j = i + 1;
        while (j < n && ArtistBlockKey(L, arr[j].split(u'|')) == key)
            ++j;
        if (j - i >= 2) {
            // Only this run is sorted again and then copied back into the same slots, so block
            // positions still match the artist list, which is written after the loop.
            CSortedStringArray block = MakeSortArray(arr.mid(i, j - i));
            if (bChinese)
                block.SortWithKey(2, QString());
            else
                block.SortWithKey(1, L);
            for (int k = i; k < j; ++k)
                arr[k] = block[k - i];
        }
        // Split again because the sort of the block may have put another song first, and the block
        // takes its name and tag from the first one.
        const QStringList f = arr[i].split(u'|');
        if (bChinese) {
            const QString name = Field(f, 2).toUpper();
            QString reading;
            if (m_nReadingFlags & kReadingChinese)
                reading = Field(f, 10);
            else if (m_pTables)
                reading = L == QLatin1String("zht") ? m_pTables->ToZhuyin(name, QString())
                                                    : m_pTables->ToPinyin(name, QString());
            blocks.append(BlockLine(j - i, name, i, reading, LangTag(f, L)));
        } else if (bJapanese) {
            blocks.append(BlockLine(j - i, StripPrefix(Field(f, 2)), i, Field(f, 10), LangTag(f, L)));
        } else {
            blocks.append(BlockLine(j - i, Field(f, 2), i, QString(), LangTag(f, L)));
        }
        i = j;
    }
    WriteTempList(L + QStringLiteral("_artist_tit.txt"), blocks);
    WriteTempList(L + QStringLiteral("_artist.txt"), arr);
    counts << static_cast<int>(blocks.size()) << n;
    // Positions in this table count blocks, not songs: "4|B" points to the fifth artist block.
    counts << BuildJumpTable(1, blocks, jump, static_cast<int>(blocks.size()));
    WriteTempList(L + QStringLiteral("_artist_tit_idx.txt"), jump);

    progress(QStringLiteral("'%1+%2', Sorting... Please wait.")
                 .arg(L + QStringLiteral("_album.txt"), L + QStringLiteral("_album_tit.txt")));
    arr.SortWithKey(m_nAlbumKeyMode, L);
    blocks.clear();
    for (int i = 0; i < n;) {
        // Case is ignored when albums are compared, but the block shows the spelling of its first
        // song.
        const QString key = AlbumKey(arr[i].split(u'|'));
        int j = i + 1;
        while (j < n && AlbumKey(arr[j].split(u'|')).toUpper() == key.toUpper())
            ++j;
        blocks.append(BlockLine(j - i, key, i, key, QStringLiteral("lang=") + L));
        i = j;
    }
    WriteTempList(L + QStringLiteral("_album_tit.txt"), blocks);
    WriteTempList(L + QStringLiteral("_album.txt"), arr);
    counts << static_cast<int>(blocks.size()) << n;
    counts << BuildJumpTable(1, blocks, jump, static_cast<int>(blocks.size()));
    WriteTempList(L + QStringLiteral("_album_tit_idx.txt"), jump);

    QStringList parts;
    for (int c : counts)
        parts << QString::number(c);
    // Ten numbers per line: lines and jump entries for index and for title, then blocks, lines and
    // jump entries for artist and for album.
    AppendTempLine(QStringLiteral("languageCount.txt"), L + QStringLiteral(" : ") + parts.join(u','));
}

// Builds the combined lists. Just the index list is sorted afresh from the master lines; the
// others join the language files in table order, so those files must already be written.
void CSongIndexBuilder::WriteAllLanguageFiles(const QStringList& arrTable, const QStringList& arrLines)
{
    const int n = static_cast<int>(arrLines.size());
    QStringList jump;
    QList<int> counts;
    CSortedStringArray arr = MakeSortArray(arrLines);
    arr.SortWithKey(0, QStringLiteral("all"));
    // Written while the reading flags are still set, since these lines come straight from the
    // caller and have no fresh readings yet.
    WriteTempList(QStringLiteral("all_index.txt"), arr);
    counts << n << BuildJumpTable(0, arr, jump, n);
    WriteTempList(QStringLiteral("all_index_idx.txt"), jump);

    QStringList codes;
    for (const QString& e : arrTable)
        codes << e.section(u'|', 0, 0);
    const auto concat = [&](const QString& suffix) {
        QStringList out;
        for (const QString& c : codes)
            ReadTempList(c + suffix, out);
        return out;
    };
    // The lines read back were already given their reading fields; write them as they are.
    const int nFlags = m_nReadingFlags;
    m_nReadingFlags = 0;

    QStringList titles = concat(QStringLiteral("_title.txt"));
    WriteTempList(QStringLiteral("all_title.txt"), titles);
    // The joined list can be longer than the master list, because the "chi" files repeat the zhs
    // and zht songs. 10 zhs and 5 zht songs give 15 + 10 + 5 = 30 lines, so its own size is
    // counted.
    counts << static_cast<int>(titles.size()) << BuildJumpTable(1, titles, jump, static_cast<int>(titles.size()));
    WriteTempList(QStringLiteral("all_title_idx.txt"), jump);

    QStringList artists = concat(QStringLiteral("_artist.txt"));
    QStringList blocks;
    // Blocks are formed here by name alone, not by reading as in the language files. The reading
    // is just copied from field 10 of the first line.
    const auto artistKey = [](const QString& line) {
        const QString a = line.section(u'|', 2, 2);
        return (LineLanguage(line) == QLatin1String("jpn") ? StripPrefix(a) : a).toUpper();
    };
    for (int i = 0; i < artists.size();) {
        const QString key = artistKey(artists[i]);
        int j = i + 1;
        while (j < artists.size() && artistKey(artists[j]) == key)
            ++j;
        const QStringList f = artists[i].split(u'|');
        const QString a = LineLanguage(artists[i]) == QLatin1String("jpn") ? StripPrefix(Field(f, 2)) : Field(f, 2);
        blocks.append(BlockLine(j - i, a, i, Field(f, 10), LangTag(f, SplitLanguage(artists[i]))));
        i = j;
    }
    WriteTempList(QStringLiteral("all_artist_tit.txt"), blocks);
    WriteTempList(QStringLiteral("all_artist.txt"), artists);
    counts << static_cast<int>(blocks.size()) << static_cast<int>(artists.size())
           << BuildJumpTable(1, blocks, jump, static_cast<int>(blocks.size()));
    WriteTempList(QStringLiteral("all_artist_tit_idx.txt"), jump);

    QStringList albums = concat(QStringLiteral("_album.txt"));
    blocks.clear();
    for (int i = 0; i < albums.size();) {
        const QString key = AlbumKey(albums[i].split(u'|'));
        int j = i + 1;
        while (j < albums.size() && AlbumKey(albums[j].split(u'|')).toUpper() == key.toUpper())
            ++j;
        blocks.append(BlockLine(j - i, key, i, key, QStringLiteral("lang=all")));
        i = j;
    }
    WriteTempList(QStringLiteral("all_album_tit.txt"), blocks);
    WriteTempList(QStringLiteral("all_album.txt"), albums);
    counts << static_cast<int>(blocks.size()) << static_cast<int>(albums.size())
           << BuildJumpTable(1, blocks, jump, static_cast<int>(blocks.size()));
    WriteTempList(QStringLiteral("all_album_tit_idx.txt"), jump);
    // Nothing returns between clearing the flags and this line. An early exit added in between
    // would leave later lists without readings.
    m_nReadingFlags = nFlags;

    QStringList parts;
    for (int c : counts)
        parts << QString::number(c);
    AppendTempLine(QStringLiteral("languageCount.txt"), QStringLiteral("all : ") + parts.join(u','));
}

// Divides the master lines by language and writes all files for them. An empty list leaves just
// the folder behind, and the check for it also guarantees that the first run used further down
// exists.
void CSongIndexBuilder::SplitLanguages(const QStringList& arrLines, DWORD dwCrc)
{
    QDir().mkpath(WorkPath(QStringLiteral("index/temp")));
    SetIndexKeyMode(m_pHost ? m_pHost->GetExchangeIndexSetting() : 0);
    if (arrLines.isEmpty())
        return;
    if (m_pHost)
        m_pHost->ShowSortProgress(10, QStringLiteral("'Master Playlist', Loading... Please wait."));
    QStringList runs;
    QStringList runCodes;
    QList<int> runLengths;
    for (const QString& l : arrLines) {
        const QString c = SplitLanguage(l);
        // Neighbours of one language are counted as a run: eng, eng, jpn, eng gives lengths 2, 1,
        // 1. A run starts only where the code changes, so more than one run means at least two
        // languages.
        if (!runCodes.isEmpty() && runCodes.last() == c)
            ++runLengths.last();
        else {
            runCodes << c;
            runLengths << 1;
        }
    }
    QStringList table;
    if (runCodes.size() > 1) {
        if (m_pHost)
            m_pHost->ShowSortProgress(20, QStringLiteral("'LanguageParse', Sorting... Please wait."));
        QStringList codes;
        QList<int> sums;
        for (qsizetype i = 0; i < runCodes.size(); ++i) {
            // Runs of the same language are added up in order of first appearance, so the example
            // above becomes eng 3, jpn 1.
            const qsizetype k = codes.indexOf(runCodes[i]);
            if (k < 0) {
                codes << runCodes[i];
                sums << runLengths[i];
            } else {
                sums[k] += runLengths[i];
            }
        }
        const qsizetype nZhs = codes.indexOf(QStringLiteral("zhs")), nZht = codes.indexOf(QStringLiteral("zht"));
        // When both Chinese scripts occur but no plain "chi", a joint entry is put before the
        // first of them. With eng 50, zht 5, zhs 10 the result is eng 50, chi 15, zht 5, zhs 10.
        if (!codes.contains(QStringLiteral("chi")) && nZhs >= 0 && nZht >= 0) {
            const qsizetype at = std::min(nZhs, nZht);
            codes.insert(at, QStringLiteral("chi"));
            // sums has not been shifted yet, so the two positions found earlier still fit it here,
            // though no longer codes.
            sums.insert(at, sums[nZhs] + sums[nZht]);
        }
        for (qsizetype i = 0; i < codes.size(); ++i)
            table << QStringLiteral("%1|%2").arg(codes[i]).arg(sums[i]);
        for (const QString& code : codes) {
            QStringList lines;
            for (const QString& l : arrLines) {
                const QString c = SplitLanguage(l);
                if (code != QLatin1String("chi")) {
                    if (c == code)
                        lines << l;
                } else if (c == QLatin1String("chi") || c == QLatin1String("zhs")) {
                    const qsizetype p = l.indexOf(QLatin1String("|lang="));
                    // Only the three letters of the code are exchanged; readings behind them stay.
                    QString t = p < 0 ? l + QStringLiteral("|lang=chi")
                                      : l.left(p + 6) + QStringLiteral("chi") + l.mid(p + 9);
                    lines << t;
                } else if (c == QLatin1String("zht")) {
                    const qsizetype p = l.indexOf(QLatin1String("|lang="));
                    const QStringList f = l.split(u'|');
                    // A traditional line joins the "chi" list tagged as zhs, with pinyin of title
                    // and artist in place of what followed the tag, so that it carries the same
                    // kind of reading as the simplified lines around it.
                    QString t = l.left(p + 6) + QStringLiteral("zhs");
                    if (m_pTables)
                        t += u'|' + m_pTables->ToPinyin(Field(f, 1), QString()).toUpper() + u'|' +
                             m_pTables->ToPinyin(Field(f, 2), QString()).toUpper();
                    else
                        t += QStringLiteral("||");
                    lines << t;
                }
            }
            WriteLanguageFiles(code, lines);
        }
        if (m_pHost)
            m_pHost->ShowSortProgress(50, QStringLiteral("'LanguageAll', Sorting... Please wait."));
        WriteAllLanguageFiles(table, arrLines);
    } else {
        if (m_pHost)
            m_pHost->ShowSortProgress(30, QStringLiteral("'LanguageFile', Sorting... Please wait."));
        table << QStringLiteral("%1|%2").arg(runCodes.first()).arg(runLengths.first());
        // With one language the "all" files are the only set. The code "all" matches none of the
        // language branches, so artists are grouped by upper-cased name, while WriteTempList still
        // goes by the tag in each line.
        WriteLanguageFiles(QStringLiteral("all"), arrLines);
    }
    if (m_pHost)
        m_pHost->ShowSortProgress(85, QStringLiteral("'LanguageTable', Sorting... Please wait."));
    // The name carries the checksum in hex and the number of lines, so 0x1a2b with 300 lines gives
    // "lang_1a2b_300.txt". It holds one "code|count" line per language.
    WriteTempList(QString::asprintf("lang_%x_%d.txt", dwCrc, static_cast<int>(arrLines.size())), table);
}
