/*
 * Reads, writes and labels song lists, text files with records whose fields are parted by "|".
 * Reading first looks for a header comment, then either takes the records as they are or rebuilds
 * them from one of two headerless shapes. Writing runs through one routine that pulls lines from a
 * callback, whether they come from an array or an open file. The record line, its bracketed
 * control field and the index at the front must keep their layout, since the parsing and labelling
 * code finds fields by position.
 */
#include "shell/SongListTextFile.h"

#include <QFileInfo>

#include <algorithm>
#include <climits>

#include "shell/Log.h"
#include "shell/Paths.h"
#include "shell/StdioFileEx.h"

namespace {

// Lines with a NUL character from which on, when they are most of the lines read, a file is binary.
constexpr int kNulLinesOfBinary = 4;

const QString kHeaderLine = QString::fromUtf16(kPlaylistHeaderLine);

QString LeftTrimmed(const QString& s)
{
    qsizetype i = 0;
    while (i < s.size() && s[i].isSpace())
        ++i;
    return s.mid(i);
}

QString RightTrimmed(const QString& s)
{
    qsizetype n = s.size();
    while (n > 0 && s[n - 1].isSpace())
        --n;
    return s.left(n);
}

bool IsComment(const QString& strTrimmed)
{
    return strTrimmed.startsWith(QLatin1Char(';'));
}

// "#" and, after trimming, exactly three characters: the language of the records that follow.
bool ParseLanguageLine(const QString& strTrimmed, QString& strCode)
{
    // "# eng " gives "eng", while "#12 Song" is no language line. strCode is left alone on
    // failure, so the language in force stays.
    if (!strTrimmed.startsWith(QLatin1Char('#')))
        return false;
    const QString code = strTrimmed.mid(1).trimmed();
    if (code.size() != 3)
        return false;
    strCode = code;
    return true;
}

// Field n of a "|" line, empty when the line has fewer.
QString Field(const QStringList& fields, int n)
{
    return n < fields.size() ? fields[n] : QString();
}

// Puts the current language into a header-mode record: the code of an existing "|lang=" tag is
// replaced (only the characters the tag has, up to three), otherwise the tag is appended.
void ApplyLanguage(QString& strRecord, const QString& strCode)
{
    static const QString kTag = QStringLiteral("|lang=");
    // The last tag counts, because the language is written at the end of a record.
    const qsizetype nTag = strRecord.lastIndexOf(kTag);
    if (nTag < 0) {
        strRecord += kTag + strCode;
        return;
    }
    const qsizetype nStart = nTag + kTag.size();
    qsizetype nEnd = nStart;
    // Stops at the next "|" so that a short code does not take the separator with it: with "fra",
    // both "|lang=en" and "|lang=" become "|lang=fra".
    while (nEnd < strRecord.size() && nEnd - nStart < 3 && strRecord[nEnd] != QLatin1Char('|'))
        ++nEnd;
    strRecord.replace(nStart, nEnd - nStart, strCode);
}

QString FolderOf(const QString& strPath)
{
    return QFileInfo(NativePath(strPath)).absolutePath();
}

// At least six digits with leading zeros: 42 gives "000042". A longer number is not cut.
QString FormatIndex(int n)
{
    return QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0'));
}

QString CatalogueLine(const QString& strLine)
{
    // The 8-bit catalogue keeps index, title and artist.
    const QStringList f = strLine.split(QLatin1Char('|'));
    // Missing fields come out empty, so a catalogue line has both separators even when the artist
    // is unknown.
    return Field(f, 0) + QLatin1Char('|') + Field(f, 1) + QLatin1Char('|') + Field(f, 2) + QStringLiteral("\r\n");
}

}  // namespace

// Reads blanks, a sign and digits, and ignores the rest: " -12abc" gives -12. Text without a
// number gives 0, so a caller cannot tell it from a real zero; most callers here take 0 as "no
// index".
int LeadingNumber(QStringView strText)
{
    qsizetype i = 0;
    while (i < strText.size() && (strText[i] == QLatin1Char(' ') || strText[i] == QLatin1Char('\t')))
        ++i;
    bool bNegative = false;
    if (i < strText.size() && (strText[i] == QLatin1Char('-') || strText[i] == QLatin1Char('+'))) {
        bNegative = strText[i] == QLatin1Char('-');
        ++i;
    }
    qint64 n = 0;
    while (i < strText.size() && strText[i] >= QLatin1Char('0') && strText[i] <= QLatin1Char('9')) {
        n = n * 10 + (strText[i].unicode() - '0');
        // Holding the value one above INT_MAX keeps a long run of digits from overflowing 64 bits,
        // and its negative is exactly INT_MIN. "99999999999" therefore ends as INT_MAX and
        // "-99999999999" as INT_MIN.
        if (n > INT_MAX)
            n = qint64(INT_MAX) + 1;
        ++i;
    }
    if (bNegative)
        n = -n;
    if (n > INT_MAX)
        return INT_MAX;
    if (n < INT_MIN)
        return INT_MIN;
    return static_cast<int>(n);
}

int LeadingNumber(const QString& strText)
{
    return LeadingNumber(QStringView(strText));
}

int CountFieldSeparators(const QString& strText)
{
    return static_cast<int>(strText.count(QLatin1Char('|')));
}

// Has the layout that ParseCtrlField reads, with an empty memo: 215 seconds give
// "[0,0,0,0,0,-9,0,0,215]()".
QString MakeNewRecordCtrlField(int nDurationSeconds)
{
    return QStringLiteral("[0,0,0,0,0,-9,0,0,%1]()").arg(nDurationSeconds);
}

// Builds the record line of eight fields, with the language as an optional ninth. A positive nMode
// puts the first part of the file name in place of the index. A negative one cuts the file field
// to that part and leaves the folder empty, and 0 writes the record as it is.
void FormatItemInfoLine(const SongListRecord& r, QString& strLine, int nMode)
{
    // The file name can hold several parts separated by ";", of which the first is the song
    // itself.
    const QString strFirstPart = r.strFileName.section(QLatin1Char(';'), 0, 0);
    const QString strIndex = nMode > 0 ? strFirstPart : r.strIndex;
    const QString strFile = nMode < 0 ? strFirstPart : r.strFileName;
    const QString strFolder = nMode < 0 ? QString() : r.strFolder;
    // The first six settings are signed 8-bit values and the next two are wider, the same split
    // that ParseCtrlField makes. A stored 251 is written as -5.
    const auto s8 = [&](int k) { return static_cast<int>(static_cast<qint8>(r.nSettings[k])); };
    const auto s16 = [&](int k) { return static_cast<int>(r.nSettings[k]); };
    // Memo and customer are joined with + and not passed to arg, where a "%1" typed by the user
    // could be taken for a place marker.
    const QString strCtrl = QStringLiteral("[%1,%2,%3,%4,%5,%6,%7,%8,%9]")
                                .arg(s8(0))
                                .arg(s8(1))
                                .arg(s8(2))
                                .arg(s8(3))
                                .arg(s8(4))
                                .arg(s8(5))
                                .arg(s16(6))
                                .arg(s16(7))
                                .arg(r.nDuration) +
                            QLatin1Char('(') + r.strMemo + QLatin1Char(')') + r.strCustomer;
    // One pass: a genre that holds "%2" must not be filled in by the next argument.
    const QString strInfo = QStringLiteral("%1-%2-%3-%4")
                                .arg(QString::number(r.nTrack), r.strGenre, QString::number(r.nYear),
                                     QString::number(r.bChecked ? 1 : 0));
    // The order matters to LabelListItemsFromCatalog, which takes title, artist, album, control
    // and information from fields 1, 2, 5, 6 and 7.
    strLine = strIndex + QLatin1Char('|') + r.strTitle + QLatin1Char('|') + r.strArtist + QLatin1Char('|') + strFile +
              QLatin1Char('|') + strFolder + QLatin1Char('|') + r.strAlbum + QLatin1Char('|') + strCtrl +
              QLatin1Char('|') + strInfo;
    if (!r.strLanguage.isEmpty())
        strLine += QStringLiteral("|lang=") + r.strLanguage;
}

QString FormatItemInfoLine(const SongListRecord& record, int nMode)
{
    QString s;
    FormatItemInfoLine(record, s, nMode);
    return s;
}

// Splits "[1,0,0,0,0,-9,0,0,215](live)Ann" into nine numbers, the memo "live" and the customer
// "Ann". Missing parts come back as 0 or empty, so no old value survives the call.
void ParseCtrlField(QStringView strText, std::array<qint16, 9>& nValues, QString& strMemo, QString& strCustomer)
{
    strMemo.clear();
    strCustomer.clear();
    nValues.fill(0);
    QStringView strNumbers = strText;
    const qsizetype nOpen = strText.indexOf(QLatin1Char('('));
    if (nOpen >= 0) {
        strNumbers = strText.left(nOpen);
        const qsizetype nClose = strText.indexOf(QLatin1Char(')'), nOpen + 1);
        if (nClose >= 0) {
            strMemo = strText.mid(nOpen + 1, nClose - nOpen - 1).toString();
            strCustomer = strText.mid(nClose + 1).toString();
        } else {
            // Without a closing bracket the rest of the text is the memo and there is no customer.
            strMemo = strText.mid(nOpen + 1).toString();
        }
    }
    qsizetype b = 0, e = strNumbers.size();
    while (b < e && strNumbers[b] == QLatin1Char('['))
        ++b;
    while (e > b && strNumbers[e - 1] == QLatin1Char(']'))
        --e;
    int k = 0;
    for (QStringView part : strNumbers.mid(b, e - b).tokenize(QLatin1Char(','))) {
        // Numbers after the ninth are ignored, which also keeps the index inside the array.
        if (k >= 9)
            break;
        const int n = LeadingNumber(part);
        // The ninth value may come out negative: 40000 becomes -25536 here, and
        // ParseCtrlFieldToItem turns it back into 40000 through quint16.
        nValues[k] = k < 6 ? static_cast<qint16>(static_cast<qint8>(n)) : static_cast<qint16>(n);
        ++k;
    }
}

void ParseCtrlFieldToItem(const QString& strText, SongListRecord& record)
{
    std::array<qint16, 9> v{};
    QString strMemo, strCustomer;
    ParseCtrlField(strText, v, strMemo, strCustomer);
    for (int k = 0; k < SongListRecord::SettingCount; ++k)
        record.nSettings[k] = v[k];
    // The last value is the duration, read as unsigned so that it can reach 65535 seconds.
    record.nDuration = static_cast<quint16>(v[8]);
    record.strMemo = strMemo.left(127);
    // An empty customer leaves the record's present one in place, while the memo is replaced in
    // either case.
    if (!strCustomer.isEmpty())
        record.strCustomer = strCustomer.left(79);
}

// Gives the text between the first colon of the ";header" line and the next comma: ";Header:
// Songs,Index,Title" gives "Songs". The first such line decides, and without a colon or comma the
// result is empty.
QString GetListFileHeaderType(const QString& strPath)
{
    if (CStdioFileEx::GetFileEncoding(strPath) == 0)
        return QString();
    CStdioFileEx file;
    if (!file.Open(strPath, CStdioFileEx::modeRead))
        return QString();
    QString line;
    while (file.ReadString(line)) {
        const QString t = LeftTrimmed(line);
        if (!t.startsWith(QStringLiteral(";header"), Qt::CaseInsensitive))
            continue;
        const qsizetype nColon = t.indexOf(QLatin1Char(':'));
        if (nColon < 0)
            return QString();
        const QString rest = LeftTrimmed(t.mid(nColon + 1));
        const qsizetype nComma = rest.indexOf(QLatin1Char(','));
        return nComma < 0 ? QString() : rest.left(nComma);
    }
    return QString();
}

// Ok and Naming have no text; ReadListFile counts both as success.
QString ListFileReadErrorText(ListFileReadResult result)
{
    switch (result) {
    case ListFileReadResult::CannotOpen: return QString::fromUtf16(kErrCannotLoadPlayList);
    case ListFileReadResult::InvalidUnicodeList: return QString::fromUtf16(kErrInvalidUnicodeList);
    case ListFileReadResult::InvalidList: return QString::fromUtf16(kErrInvalidList);
    default: return QString();
    }
}

// Hands each record to fnRecord while it reads, so records may already have been delivered when
// the result turns out bad. A caller that needs all or nothing must collect them and drop them on
// failure, as ReadListFile does. A file is read up to twice: first for the header or a sample
// line, then from the start for the records.
ListFileReadResult ReadListFileRecords(const QString& strPath, const ListFileReadOptions& options,
                                       const std::function<void(const QString&)>& fnRecord)
{
    CStdioFileEx file;
    if (!file.Open(strPath, CStdioFileEx::modeRead))
        return ListFileReadResult::CannotOpen;

    const bool bScanHeader = options.bHeaderInAnyMarkedFile ? CStdioFileEx::GetFileEncoding(strPath) != 0
                                                            : file.IsFileUnicodeText();
    // Text holds no NUL character. A line with one is left out (a stray byte must not cost the rest
    // of the list); a file where most lines have one is binary, and reading on would make records of it.
    bool bBinary = false;
    int nLine = 0;
    int nNulLines = 0;
    // All reading goes through this function, which keeps the counts and the binary flag right.
    const auto readLine = [&](QString& s) {
        for (;;) {
            if (bBinary || !file.ReadString(s))
                return false;
            ++nLine;
            if (!s.contains(QChar(0)))
                return true;
            // Four such lines are the least, and they must be more than half: 4 of 7 lines stop
            // the reading, 4 of 8 do not.
            if (++nNulLines >= kNulLinesOfBinary && nNulLines * 2 > nLine) {
                PrintMessage("ReadListFile %s: binary data, not a list\n", qUtf8Printable(strPath));
                // The flag is not reset, so each later read fails at once. Since the end of the
                // file also looks like false, the flag is tested after the loops.
                bBinary = true;
                return false;
            }
            PrintMessage("ReadListFile %s: line %d holds a NUL character and is left out\n", qUtf8Printable(strPath),
                         nLine);
        }
    };
    const auto rewind = [&] {
        file.SeekToBegin();
        // The counts start again with the file, or the lines of the first pass would weigh in the
        // second.
        nLine = 0;
        nNulLines = 0;
    };
    // Bytes that do not decode are logged but do not make the list fail.
    const auto finish = [&](ListFileReadResult bad) {
        if (bBinary)
            return bad;
        if (file.GetUndecodableCount() > 0)
            PrintMessage("ReadListFile %s: %d bytes do not decode in code page %d\n", qUtf8Printable(strPath),
                         file.GetUndecodableCount(), file.GetCodePage());
        return ListFileReadResult::Ok;
    };
    const auto isComment = [&](const QString& t) {
        return IsComment(t) || (options.bSlashComments && t.startsWith(QStringLiteral("//")));
    };

    QString line;
    bool bHeaderMode = false;
    if (bScanHeader) {
        while (readLine(line)) {
            const QString t = LeftTrimmed(line);
            // Just the comment lines at the top are searched; the first other line ends the
            // search.
            if (!IsComment(t))
                break;
            const QString lower = t.toLower();
            if (!lower.contains(QStringLiteral("header")))
                continue;
            // A naming list holds no song records, so the function returns before any is handed
            // out.
            if (lower.contains(QStringLiteral("naming")))
                return ListFileReadResult::Naming;
            // A header that says neither "record" nor "playlist" leaves the file to the headerless
            // reading.
            bHeaderMode = lower.contains(QStringLiteral("record")) || lower.contains(QStringLiteral("playlist"));
            break;
        }
        if (bBinary)
            return ListFileReadResult::InvalidUnicodeList;
        rewind();
    }

    QString strLanguage;
    if (bHeaderMode) {
        int nSeparators = -1;
        while (readLine(line)) {
            const QString t = LeftTrimmed(line);
            if (!IsComment(t))
                return ListFileReadResult::InvalidUnicodeList;
            if (t.contains(QStringLiteral("header"), Qt::CaseInsensitive)) {
                const QString fields = t.mid(t.lastIndexOf(QLatin1Char(':')) + 1);
                // The separators in the header's field list tell how many "|" a record must have:
                // "Index,Title,Artist,File" gives 3. Periods count as well as commas.
                nSeparators = static_cast<int>(fields.count(QLatin1Char(',')) + fields.count(QLatin1Char('.')));
                break;
            }
        }
        if (nSeparators < 0)
            return ListFileReadResult::InvalidUnicodeList;
        bool bHaveLine = readLine(line);
        while (bHaveLine) {
            const QString t = LeftTrimmed(line);
            bHaveLine = false;
            QString code;
            // Comments and lines under four characters are passed over without a log entry.
            if (IsComment(t) || t.size() < 4) {
            } else if (ParseLanguageLine(t, code)) {
                strLanguage = code;
            } else if (t.contains(QLatin1Char('|'))) {
                QString record = line;
                // A memo with a line break continues the record on the next line.
                while (CountFieldSeparators(record) < nSeparators) {
                    QString next;
                    if (!readLine(next))
                        break;
                    record = RightTrimmed(record) + next;
                }
                // Binary data found while joining leaves half a record, which must not be handed
                // out.
                if (bBinary)
                    break;
                // The language line in force wins over a tag that the record already has.
                if (!strLanguage.isEmpty())
                    ApplyLanguage(record, strLanguage);
                fnRecord(record);
            } else {
                PrintMessage("ReadListFile %s: a line without song fields is skipped: %s\n", qUtf8Printable(strPath),
                             qUtf8Printable(t.left(120)));
            }
            bHaveLine = readLine(line);
        }
        return finish(ListFileReadResult::InvalidUnicodeList);
    }

    // Headerless: a sample line decides the shape.
    QString sample;
    while (readLine(line)) {
        // When no line begins with a non-zero number, the last line read is judged instead.
        sample = line;
        const QString t = LeftTrimmed(line);
        if (options.bSlashComments && t.startsWith(QStringLiteral("//"))) {
            // An unmarked file can name its encoding in a "//" line. A marked one keeps the
            // encoding of its mark.
            if (t.contains(QStringLiteral("utf8"), Qt::CaseInsensitive) && CStdioFileEx::GetFileEncoding(strPath) == 0)
                file.SetCodePage(CP_UTF8);
            continue;
        }
        if (!IsComment(t) && line.size() > 3 && LeadingNumber(line) != 0)
            break;
    }
    if (bBinary)
        return ListFileReadResult::InvalidList;
    enum class Shape { FourField, FixedColumn } shape;
    // The first 16 characters tell the shapes apart: a "|" there with at least three in the line
    // means four fields. None there, and no tab or "#", means fixed columns if the line is longer
    // than 44 characters.
    const QString head = sample.left(16);
    if (head.contains(QLatin1Char('|')) && CountFieldSeparators(sample) > 2) {
        shape = Shape::FourField;
    } else if (!head.contains(QLatin1Char('\t')) && !head.contains(QLatin1Char('|')) &&
               !head.contains(QLatin1Char('#')) && sample.size() > 44) {
        shape = Shape::FixedColumn;
    } else {
        return ListFileReadResult::InvalidList;
    }

    // Headerless lines name no folder, so the songs are taken to lie beside the list.
    const QString strFolder = FolderOf(strPath);
    rewind();
    while (readLine(line)) {
        const QString t = LeftTrimmed(line);
        if (isComment(t) || line.size() < 4)
            continue;
        QString code;
        if (ParseLanguageLine(t, code)) {
            strLanguage = code;
            continue;
        }
        QString strIndex, strTitle, strArtist, strFile;
        if (shape == Shape::FourField) {
            // The order changes from file, index, title, artist to that of a record:
            // "12.cdg|12|Title|Artist" in "/songs" becomes "12|Title|Artist|12.cdg|/songs".
            const QStringList f = line.split(QLatin1Char('|'));
            strFile = Field(f, 0);
            strIndex = Field(f, 1);
            strTitle = Field(f, 2);
            strArtist = Field(f, 3);
        } else {
            QString cut = line;
            // Text from the first ";" on is dropped before the columns are cut, so it does not end
            // up in the artist.
            const qsizetype nSemi = cut.indexOf(QLatin1Char(';'));
            if (nSemi >= 0)
                cut.truncate(nSemi);
            // Characters 0 to 4 are the index, 5 to 43 the title and the rest the artist. The file
            // name is made from the index: "00012" gives "00012.cdg".
            strIndex = cut.left(5).trimmed();
            strTitle = cut.mid(5, 39).trimmed();
            strArtist = cut.mid(44).trimmed();
            strFile = strIndex + QStringLiteral(".cdg");
        }
        QString record = strIndex + QLatin1Char('|') + strTitle + QLatin1Char('|') + strArtist + QLatin1Char('|') +
                         strFile + QLatin1Char('|') + strFolder;
        // The comma form differs from the "|lang=" of header lists; LabelListItemsFromCatalog
        // understands both.
        if (!strLanguage.isEmpty())
            record += QStringLiteral(",lang=") + strLanguage;
        fnRecord(record);
    }
    return finish(ListFileReadResult::InvalidList);
}

// Collects into a list of its own and moves it to arrLines only on success, so a failed read
// leaves arrLines empty. A naming list gives TRUE with no lines.
BOOL ReadListFile(const QString& strPath, QStringList& arrLines, QString* pstrError)
{
    arrLines.clear();
    if (pstrError)
        pstrError->clear();
    QStringList out;
    const ListFileReadResult result = ReadListFileRecords(strPath, ListFileReadOptions{},
                                                          [&](const QString& r) { out.append(r); });
    if (result == ListFileReadResult::Ok || result == ListFileReadResult::Naming) {
        arrLines = std::move(out);
        return TRUE;
    }
    const QString strError = ListFileReadErrorText(result);
    PrintMessage("ReadListFile %s: %s\n", qUtf8Printable(strPath), qUtf8Printable(strError));
    if (pstrError)
        *pstrError = strError;
    return FALSE;
}

namespace {

// The highest index among the records of an existing list (lines holding "|" that begin with a
// non-zero number).
int HighestIndex(const QString& strPath)
{
    CStdioFileEx file;
    // A list that cannot be opened counts as empty; a base of 0 then leaves the new lines' numbers
    // as they are.
    if (!file.Open(strPath, CStdioFileEx::modeRead))
        return 0;
    int nHighest = 0;
    QString line;
    while (file.ReadString(line)) {
        if (!line.contains(QLatin1Char('|')))
            continue;
        const int n = LeadingNumber(line);
        if (n != 0 && n > nHighest)
            nHighest = n;
    }
    return nHighest;
}

QString Renumbered(const QString& strLine, int nBase)
{
    if (nBase == 0 || strLine.isEmpty() || !strLine.contains(QLatin1Char('|')))
        return strLine;
    const int n = LeadingNumber(strLine);
    if (n == 0)
        return strLine;
    // Replaces everything before the first "|": with base 120, "000003|Title" becomes
    // "000123|Title". Lines without a number or a separator pass through unchanged above.
    return FormatIndex(nBase + n) + strLine.mid(strLine.indexOf(QLatin1Char('|')));
}

// Catalogue is the three-field 8-bit form; the other three write UTF-16 records. The two append
// forms differ in whether the indexes are moved past those in the list.
enum class WriteKind { Catalogue, NewList, AppendRenumbered, AppendPlain };

// Writes the lines that fnNext hands out (false when there are no more). Every form goes to a
// temporary file first and replaces the list in one rename.
BOOL WriteListFile(const QString& strPath, WriteKind kind, const std::function<bool(QString&)>& fnNext)
{
    CStdioFileEx file;
    const char* pszWhat = "";
    switch (kind) {
    case WriteKind::Catalogue:
        pszWhat = "catalogue";
        if (!file.Open(strPath, CStdioFileEx::modeCreate | CStdioFileEx::modeWrite))
            return FALSE;
        break;
    case WriteKind::NewList:
        pszWhat = "list";
        if (!file.Open(strPath, CStdioFileEx::modeCreate | CStdioFileEx::modeWrite | CStdioFileEx::modeWriteUnicode))
            return FALSE;
        break;
    case WriteKind::AppendRenumbered:
    case WriteKind::AppendPlain:
        pszWhat = "append";
        if (CStdioFileEx::GetFileEncoding(strPath) != 1) {
            // Appending UTF-16 records to a file in another encoding would make it unreadable.
            PrintMessage("SaveListFile: %s is not a UTF-16 list, nothing appended\n", qUtf8Printable(strPath));
            return FALSE;
        }
        if (!file.Open(strPath, CStdioFileEx::modeWrite | CStdioFileEx::modeWriteUnicode))
            return FALSE;
        // Without this the new records would be written from the start of the list.
        file.SeekToEnd();
        break;
    }
    // Taken before any line is written, so the base comes from the old records and is the same for
    // the whole batch.
    const int nBase = kind == WriteKind::AppendRenumbered ? HighestIndex(strPath) : 0;
    if (kind == WriteKind::NewList)
        file.WriteString(kHeaderLine + QStringLiteral("\r\n;\r\n"));
    QString line;
    const QString strLineEnd = QStringLiteral("\r\n");
    while (fnNext(line)) {
        if (kind == WriteKind::Catalogue) {
            file.WriteString(CatalogueLine(line));
        } else {
            file.WriteString(nBase ? Renumbered(line, nBase) : line);
            file.WriteString(strLineEnd);
        }
    }
    // A ";" line closes what was written. Readers skip it as a comment, so one may stand between
    // appended batches.
    if (kind != WriteKind::Catalogue)
        file.WriteString(QStringLiteral(";\r\n"));
    // A failure here means that the list was not replaced, so the result must reach the caller.
    if (!file.Close()) {
        PrintMessage("SaveListFile: %s %s not written\n", pszWhat, qUtf8Printable(strPath));
        return FALSE;
    }
    return TRUE;
}

}  // namespace

// Without bUnicode the catalogue form is written and nMode is not looked at. Otherwise 0 writes a
// new list, 1 appends with new indexes and creates a missing list, and 2 appends the lines with
// the indexes they have.
BOOL SaveListFileLines(const QString& strPath, BOOL bUnicode, int nMode, const QStringList& arrLines)
{
    qsizetype i = 0;
    const auto next = [&](QString& s) {
        if (i >= arrLines.size())
            return false;
        s = arrLines[i++];
        return true;
    };
    if (!bUnicode)
        return WriteListFile(strPath, WriteKind::Catalogue, next);
    switch (nMode) {
    case 0: return WriteListFile(strPath, WriteKind::NewList, next);
    case 1:
        // The append form accepts just a file that is already UTF-16, so a missing list is first
        // written and closed with its header alone. Its highest index is 0, and the new lines keep
        // their numbers.
        if (!QFileInfo::exists(NativePath(strPath))) {
            // A new list holds the header and one ";"; the records are then appended after it.
            CStdioFileEx file;
            if (!file.Open(strPath,
                           CStdioFileEx::modeCreate | CStdioFileEx::modeWrite | CStdioFileEx::modeWriteUnicode))
                return FALSE;
            file.WriteString(kHeaderLine + QStringLiteral("\r\n;\r\n"));
            if (!file.Close())
                return FALSE;
        }
        return WriteListFile(strPath, WriteKind::AppendRenumbered, next);
    case 2: return WriteListFile(strPath, WriteKind::AppendPlain, next);
    default: PrintMessage("SaveListFileLines: unknown mode %d, nothing written\n", nMode); return FALSE;
    }
}

// Takes the lines from an open reader, from its present position to its end, without holding them
// all in memory. Appending to a missing list fails here, unlike mode 1 of SaveListFileLines.
BOOL SaveListFileFromReader(const QString& strPath, BOOL bUnicode, BOOL bAppend, CStdioFileEx& reader)
{
    const auto next = [&](QString& s) { return reader.ReadString(s) != FALSE; };
    if (!bUnicode)
        return WriteListFile(strPath, WriteKind::Catalogue, next);
    if (bAppend) {
        if (!QFileInfo::exists(NativePath(strPath)))
            return FALSE;
        return WriteListFile(strPath, WriteKind::AppendRenumbered, next);
    }
    return WriteListFile(strPath, WriteKind::NewList, next);
}

// Finds a catalogue line for each record and copies title, artist, album, settings and language
// from it. arrLines is taken by value because used lines are removed from it.
BOOL LabelListItemsFromCatalog(std::vector<SongListRecord>& arrRecords, QStringList arrLines,
                               const std::function<int(const QString&)>& fnDuration,
                               const std::function<void()>& fnPump)
{
    qsizetype nNumbered = 0;
    for (const QString& s : arrLines)
        if (LeadingNumber(s) != 0)
            ++nNumbered;
    // More than half of the lines must begin with a non-zero number: 3 of 5 match by number, 2 of
    // 4 by file name.
    const bool bByNumber = nNumbered * 2 > arrLines.size();

    const auto findMatch = [&](const SongListRecord& r) -> qsizetype {
        if (r.bSkip)
            return -1;
        const QString strName = r.strFileName.section(QLatin1Char(';'), 0, 0);
        if (bByNumber) {
            const int n = LeadingNumber(strName);
            const QString strStem = strName.section(QLatin1Char('.'), 0, 0);
            // "000.cdg" and "intro.cdg" both read as 0; this tells the real number from the name
            // that has none.
            const bool bAllZero = !strStem.isEmpty() && std::all_of(strStem.begin(), strStem.end(),
                                                                    [](QChar c) { return c == QLatin1Char('0'); });
            // A name that does not start with a number has nothing to match by.
            if (n == 0 && !bAllZero)
                return -1;
            for (qsizetype i = 0; i < arrLines.size(); ++i)
                if (LeadingNumber(arrLines[i]) == n)
                    return i;
            return -1;
        }
        for (qsizetype i = 0; i < arrLines.size(); ++i)
            if (arrLines[i].section(QLatin1Char('|'), 0, 0) == strName)
                return i;
        return -1;
    };

    for (SongListRecord& r : arrRecords) {
        const QString strName = r.strFileName.section(QLatin1Char(';'), 0, 0);
        const qsizetype nMatch = findMatch(r);
        if (nMatch >= 0) {
            QString line = arrLines[nMatch];
            QString strLang;
            const qsizetype nComma = line.indexOf(QStringLiteral(",lang="));
            if (nComma >= 0) {
                strLang = line.mid(nComma + 6, 3).trimmed();
                // The tag is cut out so that it does not stay in the last field. The min covers a
                // code shorter than three characters at the end of the line.
                line.remove(nComma, 6 + std::min<qsizetype>(3, line.size() - nComma - 6));
            }
            const QStringList f = line.split(QLatin1Char('|'));
            r.strTitle = Field(f, 1);
            r.strArtist = Field(f, 2);
            r.strAlbum = Field(f, 5);
            // These are cleared first, because a line without the information field would
            // otherwise leave the old values beside the new title.
            r.nTrack = 0;
            r.strGenre.clear();
            r.nYear = 0;
            const qsizetype nTag = line.indexOf(QStringLiteral("|lang="));
            if (nTag >= 0)
                strLang = line.mid(nTag + 6, 3).trimmed();
            const QString strCtrl = Field(f, 6);
            if (!strCtrl.isEmpty()) {
                // The control field carries the duration, so the file is not asked for it.
                ParseCtrlFieldToItem(strCtrl, r);
            } else if (fnDuration) {
                QString strPath = r.strFolder;
                // The separator follows the style of the folder: "C:\Songs" has only backslashes
                // and gets one, other folders get "/".
                if (!strPath.isEmpty() && !strPath.endsWith(QLatin1Char('/')) && !strPath.endsWith(QLatin1Char('\\')))
                    strPath += strPath.contains(QLatin1Char('\\')) && !strPath.contains(QLatin1Char('/'))
                                   ? QLatin1Char('\\')
                                   : QLatin1Char('/');
                strPath += strName;
                const qsizetype nDot = strPath.lastIndexOf(QLatin1Char('.'));
                // Only a dot after the last separator starts an extension, so "/a.b/song" is not
                // cut inside the folder name.
                if (nDot > strPath.lastIndexOf(QLatin1Char('/')) && nDot > strPath.lastIndexOf(QLatin1Char('\\')))
                    strPath.truncate(nDot);
                r.nDuration = fnDuration(strPath + QStringLiteral(".mp3"));
            }
            const QString strInfo = Field(f, 7);
            if (strInfo.contains(QLatin1Char('-'))) {
                // "3-Rock-1999-1" gives track 3, genre "Rock" and year 1999; the checked mark at
                // the end is not taken over.
                r.nTrack = LeadingNumber(strInfo.section(QLatin1Char('-'), 0, 0));
                r.strGenre = strInfo.section(QLatin1Char('-'), 1, 1);
                r.nYear = LeadingNumber(strInfo.section(QLatin1Char('-'), 2, 2));
            }
            // Two languages have a second three-letter code; one form of each is stored.
            if (strLang == QLatin1String("zho"))
                strLang = QStringLiteral("chi");
            else if (strLang == QLatin1String("fre"))
                strLang = QStringLiteral("fra");
            r.strLanguage = strLang.left(31);
            r.dwFlags |= 0x04;
            // A line labels one record at most, so two records with the same file name take two
            // successive matching lines.
            arrLines.removeAt(nMatch);
        }
        // Runs after every record, matched or not, so that the caller can keep its window alive
        // during a long list.
        if (fnPump)
            fnPump();
    }
    return TRUE;
}
