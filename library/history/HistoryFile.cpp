#include "library/history/HistoryFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <QChar>

#include "platform/KeptFile.h"
#include "shell/Log.h"
#include "shell/Paths.h"

namespace historyfile {

const char16_t kHeaderLine[] =
    u";header : History, format(|) : date,time,customer,title,artist,album,filepath,filename,ctrl+memo,info ";
const char16_t kHeaderType[] = u"History";
const char16_t kErrCannotSave[] = u"Cannot save Text History";
const char16_t kErrInvalidHistory[] = u"History : Invalid ZEMO Unicode *.txt file";

namespace {

QString SubField(const _ITEMINFO& item, int nPart)
{
    return item.szIndex.Slot(static_cast<size_t>(nPart * kSubFieldChars), kSubFieldChars);
}

void SetSubField(_ITEMINFO& item, int nPart, const QString& text)
{
    item.szIndex.SetSlot(static_cast<size_t>(nPart * kSubFieldChars), kSubFieldChars, text);
}

QString SkipOneMark(const QString& s)
{
    return s.startsWith(QChar(0xFEFF)) ? s.mid(1) : s;
}

int CompareNoCase(const QString& a, const QString& b)
{
    return QString::compare(a, b, Qt::CaseInsensitive);
}

QString NumberIfTagged(const _ITEMINFO& item, int nValue)
{
    if (!(item.dwFlags & ITEM_TAG_INFO) || nValue == 0)
        return QString();
    return QString::number(nValue);
}

bool IsAllDigits(const QString& s)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (!c.isDigit())
            return false;
    return true;
}

// A line ends in CR LF, the four bytes 0D 00 0A 00. Every line is read from its own start, so one
// stray byte shifts only the line that holds it: the end of that line still turns up (one byte off
// the units of its line) and the lines after it start right behind it. In whole UTF-16 text the four
// bytes stand one byte off the units only around U+0A00, which is no character.
constexpr qsizetype kLineEndBytes = 4;

qsizetype NextLineEnd(const QByteArray& bytes, qsizetype nFrom)
{
    return bytes.indexOf(QByteArrayView("\r\0\n\0", kLineEndBytes), nFrom);
}

}  // namespace

QString RowNumberText(const _ITEMINFO& item)
{
    return SubField(item, 0);
}
QString DateText(const _ITEMINFO& item)
{
    return SubField(item, 1);
}
QString TimeText(const _ITEMINFO& item)
{
    return SubField(item, 2);
}

void SetDateTimeTexts(_ITEMINFO& item, const QString& strNumber, const QString& strDate, const QString& strTime)
{
    SetSubField(item, 0, strNumber);
    SetSubField(item, 1, strDate);
    SetSubField(item, 2, strTime);
}

QString FormatDate(const QDate& date)
{
    return QString::asprintf("%4d-%02d-%02d", date.year(), date.month(), date.day());
}

QString FormatTime(const QTime& time)
{
    return QString::asprintf("%2d:%02d:%02d", time.hour(), time.minute(), time.second());
}

QString CleanField(const QString& strField)
{
    QString s = strField;
    for (QChar& c : s)
        if (c == QLatin1Char('|') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            c = QLatin1Char(' ');
    return s;
}

_ITEMINFO BuildHistoryRow(const QStringList& values)
{
    _ITEMINFO item{};
    item.dwFlags = ITEM_SHOWN | ITEM_FILE_FOUND | ITEM_TAG_INFO;
    item.dwAttributes = 0x80;
    auto v = [&](int i) { return i < values.size() ? values.at(i) : QString(); };
    SetDateTimeTexts(item, v(0), v(1), v(2));
    itemlist::SetText(item.szCustomer, v(3));
    itemlist::SetText(item.szTitle, v(4));
    itemlist::SetText(item.szArtist, v(5));
    itemlist::SetText(item.szAlbum, v(6));
    itemlist::SetText(item.szFolder, v(7));
    itemlist::SetText(item.szFileName, v(8));
    itemlist::SetText(item.szSettings, v(9));

    // "track-genre-year". The year is the number after the last '-', so a genre that holds '-'
    // ("Hip-Hop") is kept whole.
    const QString info = v(10);
    const qsizetype nFirst = info.indexOf(QLatin1Char('-'));
    if (nFirst >= 0) {
        item.nTrack = LeadingNumber(info.left(nFirst));
        const QString rest = info.mid(nFirst + 1);
        const qsizetype nLast = rest.lastIndexOf(QLatin1Char('-'));
        if (nLast >= 0 && IsAllDigits(rest.mid(nLast + 1).trimmed())) {
            itemlist::SetText(item.szGenre, rest.left(nLast));
            item.nYear = LeadingNumber(rest.mid(nLast + 1));
        } else {
            itemlist::SetText(item.szGenre, rest);
        }
    }

    QString lang = v(11);
    if (lang.contains(QStringLiteral("lang=")))
        lang = lang.mid(5);
    itemlist::SetText(item.szLanguage, lang);
    return item;
}

QStringList ReadHistoryLines(const QByteArray& bytes, int* pnDamaged)
{
    QStringList lines;
    int nDamaged = 0;
    qsizetype nPos = 0;
    for (;;) {
        const qsizetype nEnd = NextLineEnd(bytes, nPos);
        if (nEnd < 0)
            break;  // text after the last line end is not a whole line
        const qsizetype nBytes = nEnd - nPos;
        const qsizetype nFrom = nPos;
        nPos = nEnd + kLineEndBytes;
        if (nBytes % 2) {
            // A byte lost or added inside this line; the lines after it start at their own line end.
            ++nDamaged;
            continue;
        }
        QString line(nBytes / 2, Qt::Uninitialized);
        for (qsizetype i = 0; i < line.size(); ++i) {
            const auto lo = static_cast<unsigned char>(bytes.at(nFrom + 2 * i));
            const auto hi = static_cast<unsigned char>(bytes.at(nFrom + 2 * i + 1));
            line[i] = QChar(static_cast<char16_t>(lo | (hi << 8)));
        }
        qsizetype nMarks = 0;
        while (nMarks < line.size() && line.at(nMarks) == QChar(0xFEFF))
            ++nMarks;
        line.remove(0, nMarks);
        // A CR or LF that is not part of a CR LF pair ends nothing; it is dropped from the line.
        line.remove(QLatin1Char('\n'));
        line.remove(QLatin1Char('\r'));
        line = line.trimmed();
        if (line.startsWith(QLatin1Char(';')) || !line.contains(QLatin1Char('|')))
            continue;
        lines.append(line);
    }
    if (pnDamaged)
        *pnDamaged = nDamaged;
    return lines;
}

bool LooksLikeFolder(const QString& strValue)
{
    return strValue.contains(QStringLiteral(":\\")) || strValue.startsWith(QLatin1Char('/')) ||
           strValue.startsWith(QStringLiteral("\\\\"));
}

QStringList RowValuesFromLine(const QString& strLine, int k)
{
    const QStringList fields = strLine.split(QLatin1Char('|'));
    QStringList values;
    values.append(QString::number(k));
    for (int i = 0; i < 11; ++i)
        values.append(i < fields.size() ? fields.at(i) : QString());
    if (!LooksLikeFolder(values.at(7)))
        values.swapItemsAt(7, 8);
    return values;
}

QString FormatPlayedLine(const QString& strPlayed, const QDateTime& when, QStringList* pRowValues, int nRowNumber)
{
    const QString date = FormatDate(when.date());
    const QString time = FormatTime(when.time());
    QStringList f = strPlayed.split(QLatin1Char('|'));
    while (f.size() < 9)
        f.append(QString());
    for (QString& s : f)
        s = CleanField(s);
    // The file name goes before the folder in the file, the folder first in the row.
    const QStringList out = {date, time, f[0], f[1], f[2], f[5], f[3], f[4], f[6], f[7], f[8]};
    if (pRowValues)
        *pRowValues = {QString::number(nRowNumber), date, time, f[0], f[1], f[2], f[5], f[4], f[3], f[6], f[7], f[8]};
    return out.join(QLatin1Char('|'));
}

QString FormatExportLine(const _ITEMINFO& item)
{
    using itemlist::Text;
    const QString info = QString::asprintf("%u-", static_cast<unsigned>(item.nTrack)) + Text(item.szGenre) +
                         QString::asprintf("-%u", static_cast<unsigned>(item.nYear));
    const QStringList out = {DateText(item),        TimeText(item),
                             Text(item.szCustomer), Text(item.szTitle),
                             Text(item.szArtist),   Text(item.szAlbum),
                             Text(item.szFileName), Text(item.szFolder),
                             Text(item.szSettings), info};
    QStringList clean;
    for (const QString& s : out)
        clean.append(CleanField(s));
    return clean.join(QLatin1Char('|'));
}

QString GroupKey(const _ITEMINFO& item, int nColumn, bool bTreeForm)
{
    using itemlist::Text;
    QString key;
    const char* szEmpty = nullptr;
    switch (nColumn) {
    case 1: key = RowNumberText(item); break;
    case 2: key = DateText(item); break;
    case 3:
        key = Text(item.szCustomer);
        szEmpty = "No Customer";
        break;
    case 4:
        key = Text(item.szTitle);
        szEmpty = "No Title";
        break;
    case 5:
        key = Text(item.szArtist);
        szEmpty = "No Artist";
        break;
    case 6:
        key = Text(item.szAlbum);
        szEmpty = "No Album";
        break;
    case 7:
        key = NumberIfTagged(item, item.nTrack);
        szEmpty = "No Track";
        break;
    case 8:
        key = (item.dwFlags & ITEM_TAG_INFO) ? Text(item.szGenre) : QString();
        szEmpty = "No Genre";
        break;
    case 9:
        key = NumberIfTagged(item, item.nYear);
        szEmpty = "No Year";
        break;
    case 10: key = Text(item.szSettings); break;
    case 11: key = Text(item.szFileName); break;
    case 12: key = Text(item.szLanguage); break;
    default: break;
    }
    if (bTreeForm && key.isEmpty() && szEmpty)
        key = QString::fromLatin1(szEmpty);
    return key;
}

QString CellText(const _ITEMINFO& item, int nColumn)
{
    using itemlist::Text;
    QString s;
    switch (nColumn) {
    case 1: s = RowNumberText(item); break;
    case 2: s = DateText(item) + QLatin1Char(' ') + TimeText(item); break;
    case 3: s = Text(item.szCustomer); break;
    case 4: s = Text(item.szTitle); break;
    case 5: s = Text(item.szArtist); break;
    case 6: s = Text(item.szAlbum); break;
    case 7: s = NumberIfTagged(item, item.nTrack); break;
    case 8: s = (item.dwFlags & ITEM_TAG_INFO) ? Text(item.szGenre) : QString(); break;
    case 9: s = NumberIfTagged(item, item.nYear); break;
    case 10: s = Text(item.szSettings); break;
    case 11: s = Text(item.szFileName); break;
    case 12: s = Text(item.szLanguage); break;
    default: break;
    }
    return s.left(259);
}

int CompareItems(const _ITEMINFO& a, const _ITEMINFO& b, int nColumn)
{
    using itemlist::Text;
    switch (nColumn) {
    case 1: {
        const int na = LeadingNumber(RowNumberText(a));
        const int nb = LeadingNumber(RowNumberText(b));
        return na < nb ? -1 : (na > nb ? 1 : 0);
    }
    case 2: return CompareNoCase(CellText(a, 2), CellText(b, 2));
    case 3: return CompareNoCase(Text(a.szCustomer), Text(b.szCustomer));
    case 4: return CompareNoCase(SkipOneMark(Text(a.szTitle)), SkipOneMark(Text(b.szTitle)));
    case 5: return CompareNoCase(SkipOneMark(Text(a.szArtist)), SkipOneMark(Text(b.szArtist)));
    case 6: return CompareNoCase(SkipOneMark(Text(a.szAlbum)), SkipOneMark(Text(b.szAlbum)));
    case 8: return CompareNoCase(SkipOneMark(Text(a.szGenre)), SkipOneMark(Text(b.szGenre)));
    case 12: return CompareNoCase(SkipOneMark(Text(a.szLanguage)), SkipOneMark(Text(b.szLanguage)));
    case 7: return a.nTrack < b.nTrack ? -1 : (a.nTrack > b.nTrack ? 1 : 0);
    case 9: return a.nYear < b.nYear ? -1 : (a.nYear > b.nYear ? 1 : 0);
    case 11: return CompareNoCase(itemlist::MainFileName(a), itemlist::MainFileName(b));
    default: return 0;
    }
}

namespace {

// The offset just past the file's last line end, or -1 when it has none; read from the end in pieces.
off_t EndOfLastLine(int fd, off_t nSize, bool& bOk)
{
    constexpr off_t kPiece = 65536;
    off_t nTo = nSize;
    while (bOk && nTo > 0) {
        const off_t nFrom = std::max<off_t>(0, nTo - kPiece);
        // Three bytes past the piece, so a line end across two pieces is seen.
        const off_t nLen = std::min<off_t>(nSize, nTo + kLineEndBytes - 1) - nFrom;
        QByteArray piece(static_cast<qsizetype>(nLen), '\0');
        bOk = ::pread(fd, piece.data(), static_cast<size_t>(nLen), nFrom) == nLen;
        const qsizetype nAt = bOk ? piece.lastIndexOf(QByteArrayView("\r\0\n\0", kLineEndBytes)) : -1;
        if (nAt >= 0)
            return nFrom + nAt + kLineEndBytes;
        nTo = nFrom;
    }
    return -1;
}

}  // namespace

bool AppendLineDurably(const QString& strPath, const QString& strLine, bool bCreate)
{
    const QByteArray path = QFile::encodeName(NativePath(strPath));
    const int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC | (bCreate ? O_CREAT : 0), 0600);
    if (fd < 0)
        return false;
    // The line goes at an offset of its own choosing, so two writers must not find the same end.
    struct stat st {};
    bool bOk = ::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &st) == 0;
    const off_t nSize = bOk ? st.st_size : 0;
    off_t nKeep = 0;  // new (or only a stray byte): starts again with the mark
    if (bOk && nSize >= 2) {
        // A line cut off by an earlier crash is no line (the reader skips it); the new line goes
        // behind the last whole one. A file without any line end keeps its mark, or, when it has
        // none, everything (it is no file this program wrote).
        const off_t nEnd = EndOfLastLine(fd, nSize, bOk);
        char mark[2] = {};
        if (nEnd >= 0)
            nKeep = nEnd;
        else if (bOk && ::pread(fd, mark, 2, 0) == 2 && mark[0] == '\xFF' && mark[1] == '\xFE')
            nKeep = 2;
        else
            nKeep = nSize;
    }
    int nErr = 0;
    if (bOk && nKeep < nSize) {
        if (nSize >= 2)
            PrintMessage("History: %s ended in a cut-off line; it is dropped\n", qUtf8Printable(strPath));
        bOk = ::ftruncate(fd, nKeep) == 0;
    }
    QByteArray bytes;
    if (nKeep == 0)
        bytes.append("\xFF\xFE", 2);
    const QString text = strLine + QStringLiteral("\r\n");
    for (QChar c : text) {
        const char16_t u = c.unicode();
        bytes.append(static_cast<char>(u & 0xFF));
        bytes.append(static_cast<char>(u >> 8));
    }
    // The whole line in one go, synced before this returns; a failed write is taken back, so the
    // file keeps exactly its whole lines.
    if (bOk && !(platform::WriteWholeAt(fd, bytes, nKeep, nErr) && ::fsync(fd) == 0)) {
        if (!nErr)
            nErr = errno;
        if (::ftruncate(fd, nKeep) == 0)
            ::fsync(fd);
        bOk = false;
    } else if (!bOk) {
        nErr = errno;
    }
    if (::close(fd) != 0 && bOk) {
        nErr = errno;
        bOk = false;
    }
    if (!bOk)
        platform::ReportKeptFileFailure(strPath, QString::fromLocal8Bit(std::strerror(nErr)));
    return bOk;
}

}  // namespace historyfile
