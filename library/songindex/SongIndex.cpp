/*
 * Turns the song list's records into index files: a playlist text with one "|"-separated line per
 * song, the shorter songbook.dat, and the qtrakinfo files in a work copy and a History copy. The
 * records are first copied into compact rows, and every later step reads those rows. A build
 * hashes the rows into a stamp and compares it, together with a signature of the output files,
 * with the one kept in the profile; a match skips the writing. Otherwise lines are made in
 * parallel parts and files are written on threads that must be joined before the buffers they read
 * go away. Readings for Chinese and Japanese songs are added to finished lines in a separate step,
 * which relies on the field positions MakeIndexLine produces.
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
#include <array>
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

using namespace songindex;

namespace {

// The upload form page the web back end serves beside the index.
const char kSubmitHtml[] =
    "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Upload</title></head><body>\n"
    "<form action=\"/submit\" method=\"post\" enctype=\"multipart/form-data\">\n"
    "<input type=\"text\" name=\"user\">\n<input type=\"file\" name=\"upload\">\n"
    "<input type=\"submit\" value=\"Upload\">\n</form>\n</body></html>\n";

}  // namespace

// ---- host defaults -------------------------------------------------------------------------------

QString CSongIndexHost::GetProfileString(const QString& strSection, const QString& strKey) const
{
    return ReadIniString(strSection, strKey);
}

void CSongIndexHost::WriteProfileString(const QString& strSection, const QString& strKey, const QString& strValue)
{
    // Without an ini file the value is dropped silently, so a host that keeps these defaults may
    // read back something other than it wrote.
    if (CIniFile* p = GetAppIniFile())
        p->WriteString(strSection, strKey, strValue);
}

// ---- builder -------------------------------------------------------------------------------------

CSongIndexBuilder::CSongIndexBuilder(const CReadingTables* pTables, CSongIndexHost* pHost)
    : m_pTables(pTables), m_pHost(pHost)
{
    m_strConverterScript = GetExeDirPath(QStringLiteral("nodejs/cli-apps.js"));
}

QString CSongIndexBuilder::WorkPath(const QString& strName) const
{
    return NativePath(GetSystemDriveAppPath(strName));
}

QString CSongIndexBuilder::TempListPath(const QString& strName) const
{
    return WorkPath(QStringLiteral("index/temp")) + u'/' + strName;
}

QString CSongIndexBuilder::StripPrefix(const QString& strText)
{
    // "<x> Title" becomes "Title". A text with "<" but no closing ">" is returned whole and
    // untrimmed, as is a text that does not begin with "<".
    if (strText.startsWith(u'<')) {
        const qsizetype n = strText.indexOf(u'>');
        if (n >= 0)
            return strText.mid(n + 1).trimmed();
    }
    return strText;
}

QString CSongIndexBuilder::LineLanguage(const QString& strLine)
{
    // The first "lang=" in the line decides, and at most three characters after it are taken:
    // "...|lang=jpn|..." gives "jpn". A line without the field counts as English, which is how
    // records written without a language are read back.
    const qsizetype n = strLine.indexOf(QLatin1String("lang="));
    return n < 0 ? QStringLiteral("eng") : strLine.mid(n + 5, 3).trimmed();
}

QString CSongIndexBuilder::SplitLanguage(const QString& strLine)
{
    // Two codes for one language are folded together, so that "zho" songs land with "chi" and
    // "fre" songs with "fra". Other codes pass unchanged.
    const QString s = LineLanguage(strLine);
    if (s == QLatin1String("zho"))
        return QStringLiteral("chi");
    if (s == QLatin1String("fre"))
        return QStringLiteral("fra");
    return s;
}

// ---- the records' copy ---------------------------------------------------------------------------

QStringView CSongIndexRows::TextOf(const Row& row, Text t)
{
    // A row keeps one pointer and the length of each text; the texts lie end to end without
    // terminators. A text therefore starts at the sum of the lengths before it: with lengths 3 and
    // 5 for the first two, the third begins 8 units in.
    const char16_t* p = row.pText;
    for (int k = 0; k < t; ++k)
        p += row.len[k];
    return QStringView(p, row.len[t]);
}

namespace {

// The record's texts the index reads, in the order of CSongIndexRows::Text.
std::array<QStringView, CSongIndexRows::TEXT_COUNT> TextsOf(const _ITEMINFO& item)
{
    // Take writes the texts in this order and TextOf finds them by position, so a change here must
    // go together with the enum.
    return {FieldView(item.szIndex),    FieldView(item.szTitle), FieldView(item.szArtist),
            FieldView(item.szFileName), FieldView(item.szAlbum), FieldView(item.szMemo),
            FieldView(item.szCustomer), FieldView(item.szGenre), FieldView(item.szLanguage)};
}

}  // namespace

// Works in two passes per part: the first measures the texts and fills the numbers, the second
// copies the characters. Each part writes only its own rows, its own text buffer and its own
// state, so the parts need no lock.
CSongIndexRows CSongIndexRows::Take(const std::vector<_ITEMINFO>& items)
{
    CSongIndexRows out;
    out.m_rows.resize(items.size());
    out.m_texts.resize(8);
    std::vector<SongIndexState> states(8);
    const int nParts = songlist::ForEachPart(items.size(), 8192, [&](size_t b, size_t e, int nPart) {
        // The part's texts go into one buffer of their summed length, so the copy is a few large blocks.
        size_t nChars = 0;
        SongIndexState& st = states[static_cast<size_t>(nPart)];
        for (size_t i = b; i < e; ++i) {
            const _ITEMINFO& item = items[i];
            Row& row = out.m_rows[i];
            const std::array<QStringView, TEXT_COUNT> texts = TextsOf(item);
            for (int t = 0; t < TEXT_COUNT; ++t) {
                // Lengths are kept in 16 bits, so a single field may hold at most 65535 units.
                row.len[t] = static_cast<std::uint16_t>(texts[t].size());
                nChars += static_cast<size_t>(texts[t].size());
            }
            for (int k = 0; k < SET_COUNT; ++k)
                row.settings[k] = static_cast<qint16>(itemlist::GetSetting(item, k));
            row.nIndexNumber = itemlist::IndexNumber(item);
            row.nDuration = item.nDuration;
            row.nTrack = item.nTrack;
            row.nYear = item.nYear;
            row.dwFlags = item.dwFlags;
            st.nIndexBound = std::max(st.nIndexBound, row.nIndexNumber);
            // A leading number of 0 is treated as no number at all: such a file raises neither the
            // bound nor the count.
            const int nFile = LeadingNumber(texts[FILE]);
            if (nFile != 0) {
                st.nFileNumberBound = std::max(st.nFileNumberBound, nFile);
                ++st.nNumberedFiles;
            }
        }
        std::vector<char16_t>& text = out.m_texts[static_cast<size_t>(nPart)];
        // At least one unit is allocated, because data() of an empty vector may be null and the
        // rows of a part without any text would then carry a null pointer.
        text.resize(std::max<size_t>(nChars, 1));
        char16_t* p = text.data();
        for (size_t i = b; i < e; ++i) {
            const _ITEMINFO& item = items[i];
            Row& row = out.m_rows[i];
            // The pointer goes into this part's buffer, which must not be resized from here on.
            // Moving the vectors keeps their heap blocks in place, but a plain member-wise copy
            // would leave the copied rows pointing into the source's buffers.
            row.pText = p;
            const std::array<QStringView, TEXT_COUNT> texts = TextsOf(item);
            for (int t = 0; t < TEXT_COUNT; ++t) {
                // An empty field has no characters at all (a null view).
                if (row.len[t])
                    std::memcpy(p, texts[t].utf16(), size_t{row.len[t]} * 2);
                p += row.len[t];
            }
        }
    });
    // Only the states of the parts actually used are merged: the two bounds by maximum, the count
    // of numbered files by sum.
    for (int p = 0; p < nParts; ++p) {
        const SongIndexState& st = states[static_cast<size_t>(p)];
        out.m_state.nIndexBound = std::max(out.m_state.nIndexBound, st.nIndexBound);
        out.m_state.nFileNumberBound = std::max(out.m_state.nFileNumberBound, st.nFileNumberBound);
        out.m_state.nNumberedFiles += st.nNumberedFiles;
    }
    return out;
}

QString CSongIndexBuilder::MakeIndexLine(const _ITEMINFO& item) const
{
    // The temporary rows live until the end of this expression, and the line returned owns its
    // characters, so nothing points into them afterwards.
    return MakeIndexLine(CSongIndexRows::Take({item})[0]);
}

// A finished line looks like
// "12|Title|Artist|a.mp3||Album|[0,...,215](memo)customer|3-Pop-1999-0|lang=eng". Counted from 0,
// the title is field 1, the artist 2 and the language 8; AddSongReadings looks them up by these
// numbers. All fields of a record together with the numbers and separators must fit the 4096 units
// of the buffer, so a larger record field needs a larger buffer.
QString CSongIndexBuilder::MakeIndexLine(const Row& row) const
{
    // The list file's record line in its file-name-only form, written into one buffer straight from
    // the fields; the texts a record line separates by "|" have "|" and line breaks made blanks.
    char16_t buf[4096];
    qsizetype n = 0;
    const auto put = [&](QStringView v) {
        // An empty field has no characters at all (a null view).
        if (!v.isEmpty())
            std::memcpy(buf + n, v.utf16(), static_cast<size_t>(v.size()) * 2);
        n += v.size();
    };
    const auto putClean = [&](QStringView v) {
        for (const QChar c : v)
            buf[n++] = c == u'|' || c == u'\r' || c == u'\n' ? u' ' : c.unicode();
    };
    const auto ch = [&](char16_t c) { buf[n++] = c; };
    const auto num = [&](int v) { n = PutNumber(buf, n, v); };
    put(TextOf(row, CSongIndexRows::INDEX));
    ch(u'|');
    putClean(TextOf(row, CSongIndexRows::TITLE));
    ch(u'|');
    putClean(TextOf(row, CSongIndexRows::ARTIST));
    ch(u'|');
    const QStringView files = TextOf(row, CSongIndexRows::FILE);
    // Of several files separated by ";" only the first is written: "a.mp3;b.mp3" gives "a.mp3".
    const qsizetype nSemi = files.indexOf(u';');
    put(nSemi < 0 ? files : files.left(nSemi));
    ch(u'|');
    // The second separator leaves field 4 empty. Dropping it would move the album and everything
    // after it one position forward, and the language would no longer be field 8.
    ch(u'|');
    putClean(TextOf(row, CSongIndexRows::ALBUM));
    ch(u'|');
    ch(u'[');
    for (int k = 0; k < SET_COUNT; ++k) {
        const qint16 v = row.settings[k];
        // Settings before SET_ON_TIME are narrowed to a signed byte before printing, so a stored
        // 200 appears as -56; the later ones keep their 16 bits.
        num(k < SET_ON_TIME ? static_cast<qint8>(v) : v);
        ch(u',');
    }
    num(row.nDuration);
    ch(u']');
    ch(u'(');
    putClean(TextOf(row, CSongIndexRows::MEMO));
    ch(u')');
    putClean(TextOf(row, CSongIndexRows::CUSTOMER));
    ch(u'|');
    num(row.nTrack);
    ch(u'-');
    putClean(TextOf(row, CSongIndexRows::GENRE));
    ch(u'-');
    num(row.nYear);
    ch(u'-');
    ch((row.dwFlags & ITEM_MARKED) ? u'1' : u'0');
    // Cloud records and those with an empty language get no ninth field; LineLanguage then answers
    // "eng" for them.
    if (!(row.dwFlags & ITEM_CLOUD) && row.len[CSongIndexRows::LANGUAGE] > 0) {
        put(u"|lang=");
        put(TextOf(row, CSongIndexRows::LANGUAGE));
    }
    QString line(reinterpret_cast<const QChar*>(buf), n);
    // The language is read back from the finished line, so the choice of normaliser follows the
    // same rule as any later reader of the line. Title and artist had their own "|" blanked above,
    // so the split leaves each of them in one piece.
    const QString code = LineLanguage(line);
    if (IsChinese(code) || code == QLatin1String("jpn")) {
        QStringList f = line.split(u'|');
        if (f.size() > 2) {
            const bool bJapanese = code == QLatin1String("jpn");
            for (int i = 1; i <= 2; ++i)
                f[i] = bJapanese ? CReadingTables::NormalizeJapaneseText(f[i])
                                 : CReadingTables::NormalizeChineseText(f[i]);
            line = f.join(u'|');
        }
    }
    return line;
}

// Empties what the web side has gathered: the zipped lists, the temporary lists, uploaded media,
// the cache and the queue. The cache's config.json is the one thing carried across.
void CSongIndexBuilder::ResetWebData()
{
    const QString index = WorkPath(QStringLiteral("index"));
    RemoveNoCase(index, QStringLiteral("sortable.zip"));
    ClearFolder(index + QStringLiteral("/temp"));
    if (m_pHost)
        m_pHost->ClearUploadedMedia();
    const QString data = WorkPath(QStringLiteral("Lyriva/data"));
    const QString cache = data + QStringLiteral("/cache");
    if (QFileInfo(cache).isDir()) {
        const QString config = FindNoCase(cache, QStringLiteral("config.json"));
        const QString keep = data + QStringLiteral("/_config.json");
        bool bCopied = false;
        if (!config.isEmpty()) {
            // QFile::copy does not overwrite, so a copy left from an earlier reset has to go first
            // or the current configuration would not be saved.
            QFile::remove(keep);
            bCopied = QFile::copy(config, keep);
        }
        ClearFolder(cache);
        // Restored only if it was saved in this very call; an older _config.json lying in the data
        // folder is not brought back.
        if (bCopied)
            QFile::copy(keep, cache + QStringLiteral("/config.json"));
    }
    QFile::remove(data + QStringLiteral("/queue.json"));
}

QString CSongIndexBuilder::BuildSongIndex(const std::vector<_ITEMINFO>& items, const QString& strListFile, BOOL bForce)
{
    return BuildSongIndexFromRows(CSongIndexRows::Take(items), strListFile, bForce);
}

// Returns the path of songbook.dat when it was written or could be reused. The result is empty for
// an empty library, for a call made while another build runs, and when songbook.dat cannot be
// written. The other files do not affect the result, only whether the stamp is stored.
QString CSongIndexBuilder::BuildSongIndexFromRows(const CSongIndexRows& items, const QString& strListFile, BOOL bForce)
{
    // The progress dialog lets events through; a second build must not start inside the first.
    if (m_bBuilding) {
        PrintMessage("BuildSongIndex: already running\n");
        return QString();
    }
    // Stays set until the end of the method. An early return added further down has to clear it,
    // or every later build would be refused.
    m_bBuilding = true;
    const QString index = WorkPath(QStringLiteral("index"));
    QDir().mkpath(index);
    const QString playlist = index + QStringLiteral("/qtrakplaylist.txt");
    const QString songbook = index + QStringLiteral("/songbook.dat");
    const QString version = m_pHost ? m_pHost->GetVersionText() : QString();
    // The "QtrakPlaylist" entry holds the program version of the last build, not a list. A
    // difference rules out reuse and also resets the web data.
    const QString stored =
        m_pHost ? m_pHost->GetProfileString(QStringLiteral("ServerView"), QStringLiteral("QtrakPlaylist")) : QString();

    // The numbers the view keeps, and the stamp of what the files are made of, in one pass.
    m_state = SongIndexState();
    const QString temp = WorkPath(QStringLiteral("Temp"));
    const QString history = NativePath(GetDocumentsAppPath(QStringLiteral("History")));
    const QString title = m_pHost ? m_pHost->GetListTitle() : QString();
    // RestoreTempRecordFiles addresses these by number: 3 to 5 are the work copies and 6 to 8
    // their History copies in the same order. It also expects exactly nine entries, so a new
    // output means changing the numbers there too.
    const QStringList outputs{playlist,
                              songbook,
                              WebSongbookPath(title),
                              temp + QStringLiteral("/qtrakinfo.dat"),
                              temp + QStringLiteral("/qtrakinfo.idx"),
                              temp + QStringLiteral("/qtrakinfo2.dat"),
                              history + QStringLiteral("/qtrakinfo.dat"),
                              history + QStringLiteral("/qtrakinfo.idx"),
                              history + QStringLiteral("/qtrakinfo2.dat")};
    // An empty library has no stamp, which rules out reuse, and m_state keeps the zeros set above.
    const QString stamp = items.empty() ? QString() : ScanRecords(items, strListFile, title, version);
    // A start with the library as it was at the last build finds every file as that build left it,
    // and writes nothing again. The web songbook step keeps its own check and always runs.
    const bool bWebStep = m_pHost && m_pHost->IsTouchInterfaceEnabled() && !m_pHost->IsStartTrellis();
    const bool bMayReuse = m_pHost && !bForce && !bWebStep && !stamp.isEmpty() && version == stored;
    const QString storedStamp =
        bMayReuse ? m_pHost->GetProfileString(QStringLiteral("ServerView"), QStringLiteral("IndexStamp")) : QString();
    // The stored text is the records' stamp followed by the signature of the outputs, so a changed
    // song, list name or title prevents reuse just as a changed or deleted file does.
    bool bReuse = bMayReuse && storedStamp == stamp + u'|' + FilesSignature(outputs);
    if (bMayReuse && !bReuse && RestoreTempRecordFiles(storedStamp, stamp, outputs)) {
        // The signature is taken again after the copying, so that the next start compares against
        // the files as they stand now.
        m_pHost->WriteProfileString(QStringLiteral("ServerView"), QStringLiteral("IndexStamp"),
                                    stamp + u'|' + FilesSignature(outputs));
        bReuse = true;
    }
    if (!bReuse) {
        QFile::remove(playlist);
        QFile::remove(songbook);
        // The stamp is cleared before anything new is written. If the program ends in the middle
        // of the build, the next start finds no match and builds again.
        if (m_pHost)
            m_pHost->WriteProfileString(QStringLiteral("ServerView"), QStringLiteral("IndexStamp"), QString());
    }
    // Reuse needs an equal version and no force, so a reset never happens together with it.
    // Changed songs alone leave the web data in place.
    if (version != stored || bForce)
        ResetWebData();

    const QString submit = index + QStringLiteral("/submit.html");
    // Written only when missing, so a page already in the folder is kept.
    if (!QFileInfo::exists(submit))
        WriteBufferToFile(submit, QByteArray(kSubmitHtml));

    if (m_pHost) {
        // The "[Filename]" entry is taken off before the build and put back at the end if this
        // library has more than one numbered file. That way it follows the current records and is
        // never present twice at the front.
        QStringList rec = m_pHost->GetRecorderList();
        if (!rec.isEmpty() && rec.first() == QLatin1String("[Filename]")) {
            rec.removeFirst();
            m_pHost->SetRecorderList(rec);
        }
        m_pHost->OpenSortProgress();
    }
    QString strResult;

    if (bReuse) {
        // The favourite index is loaded on this path as well, since the full build would do it
        // only while writing the playlist.
        m_pHost->LoadFavoriteIndex(strListFile);
        strResult = songbook;
    } else if (!items.empty()) {
        if (m_pHost)
            m_pHost->ShowSortProgress(5, QStringLiteral("'qtrakplaylist.txt', Loading... Please wait."));
        QDir().mkpath(index);
        // A library of 200,000 songs: the lines, the numbers the view keeps and the files' bytes are
        // made in parts side by side; the large files are written each on a thread of its own.
        // A part's lines are one text that they view: a string each would leave hundreds of thousands
        // of small blocks behind, spread between the list's records, that the process keeps long after
        // the build (a first start would then weigh more than a later one).
        m_arrIndexLines = QStringList();
        m_arrIndexLines.resize(static_cast<qsizetype>(items.size()));
        // The pointer is taken once, before the parts start: a non-const access to a Qt list may
        // detach it, which must not happen on several threads. Each part then writes only the
        // elements from b to e.
        QString* const pLines = m_arrIndexLines.data();
        std::vector<QString> lineParts(songlist::kMaxParts);
        songlist::ForEachPart(items.size(), 8192, [&](size_t b, size_t e, int nPart) {
            QString& part = lineParts[static_cast<size_t>(nPart)];
            part.reserve(static_cast<qsizetype>(e - b) * 160);
            // Ends are noted first and the views made only when the part's text is complete,
            // because appending may move the buffer. Lines of 100 and 120 units give the ends 100
            // and 220, and the second view covers 100 to 220.
            std::vector<qsizetype> ends;
            ends.reserve(e - b);
            for (size_t i = b; i < e; ++i) {
                part += MakeIndexLine(items[i]);
                ends.push_back(part.size());
            }
            qsizetype nStart = 0;
            for (size_t i = b; i < e; ++i) {
                const qsizetype nEnd = ends[i - b];
                pLines[i] = QString::fromRawData(part.constData() + nStart, nEnd - nStart);
                nStart = nEnd;
            }
        });
        // Each file is written on a thread of its own while the next one's bytes are made; the disk's
        // waits overlap instead of following one another.
        std::vector<std::thread> writers;
        const QByteArray playlistBytes = Utf16Lines(m_arrIndexLines);
        bool bPlaylist = false;
        // The thread works on locals by reference: the bytes must outlive it, and bPlaylist means
        // something only after the join.
        writers.emplace_back([&] { bPlaylist = WriteBufferToFile(playlist, playlistBytes); });
        if (m_pHost)
            m_pHost->LoadFavoriteIndex(strListFile);
        // This thread reads m_arrIndexLines, so the list must not change until it has been joined.
        writers.emplace_back([&] { WriteWebSongbookList(m_arrIndexLines, title); });
        // Taking the threads out with std::exchange leaves the vector empty; the join further down
        // would otherwise meet threads already joined, which throws.
        if (bWebStep) {
            // The web songbook step reads the playlist file back and adds readings to the lines.
            for (std::thread& t : std::exchange(writers, {}))
                t.join();
            RunWebSongbookStep(strListFile);
        }
        // Noted before the remaining files are written. If one of those fails, the empty stamp
        // still brings a new build, but the web data is not reset a second time.
        if (m_pHost)
            m_pHost->WriteProfileString(QStringLiteral("ServerView"), QStringLiteral("QtrakPlaylist"), version);

        if (m_pHost)
            m_pHost->ShowSortProgress(90, QStringLiteral("'songbook.dat', Loading... Please wait."));
        std::vector<QString> bookParts(8);
        const int nBookParts = songlist::ForEachPart(items.size(), 8192, [&](size_t b, size_t e, int nPart) {
            QString& part = bookParts[static_cast<size_t>(nPart)];
            part.reserve(static_cast<qsizetype>(e - b) * 48);
            for (size_t i = b; i < e; ++i) {
                const Row& item = items[i];
                const QStringView lang = (item.dwFlags & ITEM_CLOUD) ? QStringView()
                                                                     : TextOf(item, CSongIndexRows::LANGUAGE);
                // Cloud songs and languages shorter than three characters are entered as "eng",
                // matching the default of LineLanguage. A finished entry reads
                // "eng|12|Title|Artist|".
                AppendClean(part, lang.size() < 3 ? QStringView(u"eng") : lang);
                part += u'|';
                part += QString::number(item.nIndexNumber);
                part += u'|';
                // The prefix is removed before the cut, so it does not use up any of the 48 units,
                // and the trim comes last because the cut may end on a blank.
                AppendClean(part, StripPrefixView(TextOf(item, CSongIndexRows::TITLE)).left(48).trimmed());
                part += u'|';
                AppendClean(part, StripPrefixView(TextOf(item, CSongIndexRows::ARTIST)).left(24).trimmed());
                part += u"|\n";
            }
        });
        QByteArray book;
        // Joining the parts by number keeps the songs in list order, whichever part finished
        // first.
        for (int p = 0; p < nBookParts; ++p)
            book += bookParts[static_cast<size_t>(p)].toUtf8();
        bool bBook = false;
        writers.emplace_back([&] { bBook = WriteBufferToFile(songbook, book); });

        if (m_pHost)
            m_pHost->ShowSortProgress(95, QStringLiteral("'qtrakinfo.dat', Loading... Please wait."));
        // The work copies and the History copies are the same bytes, all six written side by side.
        QtrakInfoFiles files;
        bool bInfo = false;
        // If the record files cannot be made, bInfo stays false: the build still returns the
        // songbook, but no stamp is stored.
        if (FillQtrakInfoFiles(items, files)) {
            QDir().mkpath(temp);
            QDir().mkpath(history);
            const std::vector<char> ok = WriteTogether(
                {{temp + QStringLiteral("/qtrakinfo.dat"), &files.dat, WriteScratchFile},
                 {temp + QStringLiteral("/qtrakinfo2.dat"), &files.dat2, WriteScratchFile},
                 {temp + QStringLiteral("/qtrakinfo.idx"), &files.idx, WriteScratchFile},
                 {history + QStringLiteral("/qtrakinfo.dat"), &files.dat, WriteBufferToFile},
                 {history + QStringLiteral("/qtrakinfo.idx"), &files.idx, WriteBufferToFile},
                 {history + QStringLiteral("/qtrakinfo2.dat"), &files.dat2, WriteBufferToFile}});
            bInfo = std::all_of(ok.begin(), ok.end(), [](char c) { return c != 0; });
        }
        // Every thread has to be joined before this block ends. They read playlistBytes, book and
        // the lines, and destroying a std::thread that is still joinable terminates the program.
        for (std::thread& t : writers)
            t.join();
        // The lines view lineParts: they go first.
        m_arrIndexLines = QStringList();
        if (!bPlaylist)
            PrintMessage("BuildSongIndex: cannot write %s\n", qUtf8Printable(playlist));
        if (bBook)
            strResult = songbook;
        else
            PrintMessage("BuildSongIndex: cannot create %s\n", qUtf8Printable(songbook));
        // Only a build that wrote every file may be found again by the next start.
        if (m_pHost && bBook && bInfo && !bWebStep)
            m_pHost->WriteProfileString(QStringLiteral("ServerView"), QStringLiteral("IndexStamp"),
                                        stamp + u'|' + FilesSignature(outputs));
    }

    if (m_pHost && m_state.nNumberedFiles > 1) {
        QStringList rec = m_pHost->GetRecorderList();
        if (rec.isEmpty() || rec.first() != QLatin1String("[Filename]")) {
            rec.prepend(QStringLiteral("[Filename]"));
            m_pHost->SetRecorderList(rec);
        }
    }
    if (m_pHost)
        m_pHost->CloseSortProgress();
    m_bBuilding = false;
    return strResult;
}

// Puts the three work copies back from History when they are the only thing missing. False means
// that nothing was restored and the caller has to build anew.
bool CSongIndexBuilder::RestoreTempRecordFiles(const QString& strStored, const QString& strStamp,
                                               const QStringList& outputs)
{
    // The work folder is emptied at every start, which takes the record files' work copies (outputs 3
    // to 5) with it. Everything else still as the last build left it, and the History copies (outputs
    // 6 to 8, the same bytes) untouched: the work copies come back from them instead of a new build.
    const QStringList parts = strStored.split(u'|');
    // Entry 0 is the stamp and entry i belongs to outputs[i - 1], so the work copies are entries 4
    // to 6 and their History copies 7 to 9. A cleared stamp splits into a single entry and fails
    // the count check below.
    const QStringList now = (strStamp + u'|' + FilesSignature(outputs)).split(u'|');
    if (outputs.size() != 9 || parts.size() != 10 || now.size() != 10)
        return false;
    for (int i = 0; i < 10; ++i) {
        const bool bWork = i >= 4 && i <= 6;
        // A work copy must have been present at the last build and be gone now ("-"); every other
        // entry must be unchanged. So entry 4 may go from a size to "-", while a different entry 7
        // ends the attempt.
        if (bWork ? now[i] != QLatin1String("-") || parts[i] == QLatin1String("-") : now[i] != parts[i])
            return false;
        // A work copy had the size of its History copy.
        if (bWork && parts[i].section(u':', 0, 0) != parts[i + 3].section(u':', 0, 0))
            return false;
    }
    QDir().mkpath(QFileInfo(outputs[3]).absolutePath());
    // One char per thread, not a vector of bool: that one packs its flags into shared words, and
    // threads writing neighbouring flags would race.
    std::vector<char> ok(3, 0);
    std::vector<std::thread> threads;
    for (int k = 0; k < 3; ++k)
        threads.emplace_back([&, k] {
            // With an error code copy_file reports a failed copy instead of throwing; an exception
            // leaving a thread's function would end the program.
            std::error_code ec;
            ok[static_cast<size_t>(k)] = std::filesystem::copy_file(QFile::encodeName(outputs[k + 6]).toStdString(),
                                                                    QFile::encodeName(outputs[k + 3]).toStdString(),
                                                                    std::filesystem::copy_options::overwrite_existing,
                                                                    ec) &&
                                         !ec;
        });
    for (std::thread& t : threads)
        t.join();
    if (std::all_of(ok.begin(), ok.end(), [](char c) { return c != 0; }))
        return true;
    // After a partial success the copies already made are removed too, so no mixed set is left for
    // the build that follows.
    for (int k = 3; k < 6; ++k)
        QFile::remove(outputs[k]);
    return false;
}

QString CSongIndexBuilder::ScanRecords(const CSongIndexRows& items, const QString& strListFile, const QString& strTitle,
                                       const QString& strVersion)
{
    std::vector<std::uint64_t> parts(8, 0);
    const int nParts = songlist::ForEachPart(items.size(), 8192, [&](size_t b, size_t e, int nPart) {
        std::uint64_t& nPartHash = parts[static_cast<size_t>(nPart)];
        // The position is mixed into each record's hash, so swapping two songs changes the sum and
        // equal records do not count alike. Since the parts are merely added, with unsigned
        // wrap-around, the result is the same however the records were divided.
        for (size_t i = b; i < e; ++i)
            nPartHash += Mix(HashRecord(items[i]) ^ Mix(i + 1));
    });
    // Set here even if the build then reuses its files, because the numbered-file check at the end
    // of the build reads it.
    m_state = items.State();
    std::uint64_t nHash = Mix(items.size());
    for (int p = 0; p < nParts; ++p)
        nHash += parts[static_cast<size_t>(p)];
    // The second number covers what the files take from outside the records.
    RecordHash outside;
    // The zero after each text keeps the boundaries apart: "ab" then "c" hashes differently from
    // "a" then "bc". Changing the "index 1" text makes every stored stamp stale, which is the way
    // to force a rebuild after a change of file format.
    for (const QString& s : {QStringLiteral("index 1"), strListFile, strTitle, strVersion})
        for (const QChar c : s + QChar(0))
            outside.Add(c.unicode());
    // Hex digits, decimal digits and "-" only: the stamp must not contain "|", at which the stored
    // text is split later.
    return QStringLiteral("%1-%2-%3")
        .arg(nHash, 16, 16, QLatin1Char('0'))
        .arg(outside.h, 16, 16, QLatin1Char('0'))
        .arg(items.size());
}

// ---- readings ------------------------------------------------------------------------------------

void CSongIndexBuilder::AddSongReadings(QStringList& arrLines)
{
    // Appends a title and an artist reading as fields 9 and 10 of Chinese lines, in place, so the
    // lines must arrive without readings or they would get them twice. Japanese lines are replaced
    // by those of an external converter. m_nReadingFlags tells afterwards which of the two steps
    // was reached.
    m_nReadingFlags = 0;
    const QString index = WorkPath(QStringLiteral("index"));
    const QString input = index + QStringLiteral("/convert_utf8.txt");
    const QString output = index + QStringLiteral("/sortable_utf8.txt");
    QByteArray bytes("\xEF\xBB\xBF");
    for (QString& line : arrLines) {
        const QStringList f = line.split(u'|');
        // "zho" songs join the chi files, so they need the same reading fields to sort among them.
        const QString tag = Field(f, 8) == QLatin1String("lang=zho") ? QStringLiteral("lang=chi") : Field(f, 8);
        if (m_pTables && (tag == QLatin1String("lang=chi") || tag == QLatin1String("lang=zhs")))
            line += u'|' + m_pTables->ToPinyin(Field(f, 1), QString()).toUpper() + u'|' +
                    m_pTables->ToPinyin(Field(f, 2), QString()).toUpper();
        else if (m_pTables && tag == QLatin1String("lang=zht"))
            line += u'|' + m_pTables->ToZhuyin(Field(f, 1), QString()).toUpper() + u'|' +
                    m_pTables->ToZhuyin(Field(f, 2), QString()).toUpper();
        // Every line goes to the converter, not just the Japanese ones, so that its answer can be
        // matched by line number.
        bytes += (line + QStringLiteral("\r\n")).toUtf8();
    }
    // From here on each return keeps the lines as they are, with the Chinese flag set; a failure
    // below costs only the Japanese readings.
    m_nReadingFlags = kReadingChinese;
    const QString strTables = m_pTables ? m_pTables->Folder() : QString();
    if (!m_pTables || !m_pTables->HasDictionary())
        PrintMessage("AddSongReadings : no reading dictionary %s/%s, Chinese songs get empty readings\n",
                     qUtf8Printable(strTables), CReadingTables::kDictionaryFile);
    if (!m_pTables || !m_pTables->HasSyllables())
        PrintMessage("AddSongReadings : no zhuyin table %s/%s, \"zht\" songs get empty readings\n",
                     qUtf8Printable(strTables), CReadingTables::kSyllableFile);
    if (!WriteBufferToFile(input, bytes))
        return;

    if (m_strConverterScript.isEmpty() || !QFileInfo(m_strConverterScript).isFile()) {
        PrintMessage("AddSongReadings : no converter %s, Japanese songs sort without readings\n",
                     qUtf8Printable(m_strConverterScript));
        return;
    }
    // A configured program comes first, then "node" from the search path, then "nodejs", the name
    // some Linux systems use.
    QString node = m_strNodeProgram;
    if (node.isEmpty())
        node = QStandardPaths::findExecutable(QStringLiteral("node"));
    if (node.isEmpty())
        node = QStandardPaths::findExecutable(QStringLiteral("nodejs"));
    if (node.isEmpty()) {
        PrintMessage("AddSongReadings : node not found, Japanese songs sort without readings\n");
        return;
    }
    const QFileInfo script(m_strConverterScript);
    // The script is started by its bare name, so its own folder has to be the working directory.
    const QString out = RunCommandCapture(node, {script.fileName(), input, output}, script.absolutePath(),
                                          m_msConverterTimeout);
    // Success is judged by the text the converter prints. The output file is not deleted
    // beforehand, so without this check the file of an earlier run could be taken for the new
    // answer.
    if (!out.contains(QLatin1String("file successfully"))) {
        PrintMessage("AddSongReadings : converter failed, Japanese songs sort without readings: %s\n",
                     qUtf8Printable(out.trimmed().right(300)));
        return;
    }
    QFile file(output);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QString text = QString::fromUtf8(file.readAll());
    // A byte order mark left in place would become part of the first line's index field, and that
    // line would fail the comparison below.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QStringList read;
    for (QString l : text.split(u'\n')) {
        if (l.endsWith(u'\r'))
            l.chop(1);
        l = l.trimmed();
        // Empty pieces are dropped before counting: three lines that each end in a line break
        // split into four pieces, the last one empty.
        if (!l.isEmpty())
            read.append(l);
    }
    // The converter is an outside program: its answer is taken only line for line, and only for the
    // Japanese song whose line it answers.
    if (read.size() != arrLines.size()) {
        PrintMessage("AddSongReadings : converter gave %d lines for %d\n", static_cast<int>(read.size()),
                     static_cast<int>(arrLines.size()));
        return;
    }
    for (qsizetype i = 0; i < read.size(); ++i) {
        const QString& l = read[i];
        if (LineLanguage(l) != QLatin1String("jpn") || LineLanguage(arrLines[i]) != QLatin1String("jpn"))
            continue;
        // The index field must agree as well, so an answer that has slipped to another song is
        // ignored and that song keeps its own line.
        if (l.section(u'|', 0, 0) != arrLines[i].section(u'|', 0, 0))
            continue;
        arrLines[i] = l;
    }
    // Reached only when the line counts agreed; single lines may still have been passed over.
    m_nReadingFlags |= kReadingJapanese;
}
