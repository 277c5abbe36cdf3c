/*
 * Classifies song archives and unpacks them, with helpers for CRC-32, dates, naming patterns,
 * version strings and a timed message box. ListZipArchive reports flags that say which song files
 * an archive has, and the same flags tell ExtractZipArchive what to take out. Both use the zip
 * library first and fall back to an outside unzip program when the library can't open the archive.
 * Media comes back as a file in a fresh work folder, graphics as bytes in memory. On success that
 * folder stays behind, for ClearZipWorkFolder to remove later.
 */
#include "shell/Algorithms.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QTimer>

#include <unzip.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "platform/CodePage.h"
#include "platform/DataRoot.h"
#include "shell/CommandRunner.h"
#include "shell/Log.h"
#include "shell/Paths.h"

namespace {

// Maps the errno of a failed open to a Win32 code; values not listed become ERROR_OPEN_FAILED.
DWORD Win32FromErrno(int e)
{
    switch (e) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM: return ERROR_ACCESS_DENIED;
    default: return ERROR_OPEN_FAILED;
    }
}

// Feeds n bytes into a running CRC, one table lookup per byte. The starting value and the final
// inversion are left to the callers, so a file can be fed block by block with the same result as
// in one piece.
DWORD Update(const DWORD* table, DWORD crc, const unsigned char* p, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        crc = (crc >> 8) ^ table[(crc ^ p[i]) & 0xFF];
    return crc;
}

// Compares by the last four characters, so "Song.MP3" gives ".mp3". A shorter name comes back
// whole and matches none of the extensions.
QString Last4Lower(const QString& name)
{
    return name.right(4).toLower();
}

QString UnzipProgram()
{
    // A copy beside the program is preferred; otherwise the bare name leaves finding it to the
    // system.
    const QString local = GetExeDirPath(QStringLiteral("unzip"));
    if (QFileInfo(local).isExecutable())
        return local;
    return QStringLiteral("unzip");
}

// Picks one extension even when several flags are set; the order of the tests is the priority,
// with .cdg first. Empty means that only .mp3 files count as media.
QString WantedExtension(DWORD dwFlags)
{
    if (dwFlags & ZIP_HAS_CDG)
        return QStringLiteral(".cdg");
    if (dwFlags & ZIP_HAS_WRK)
        return QStringLiteral(".wrk");
    if (dwFlags & ZIP_HAS_MID)
        return QStringLiteral(".mid");
    if (dwFlags & ZIP_HAS_KAR)
        return QStringLiteral(".kar");
    return QString();
}

// 1 is an MP3 with CDG graphics, 2 a song in one of the WRK, MID or KAR formats, 0 neither. An MP3
// or a CDG alone gives 0, and a CDG beside a MID but no MP3 gives 2.
int Classify(DWORD dwFlags)
{
    if ((dwFlags & ZIP_HAS_CDG) && (dwFlags & ZIP_HAS_MP3))
        return 1;
    if (dwFlags & (ZIP_HAS_WRK | ZIP_HAS_MID | ZIP_HAS_KAR))
        return 2;
    return 0;
}

void Note(DWORD& dwFlags, DWORD& dwAudio, DWORD& dwGraphics, const QString& name, DWORD dwSize)
{
    const QString ext = Last4Lower(name);
    if (ext == QStringLiteral(".cdg")) {
        // The first .cdg sets the graphics size, while a later .mp3 overwrites the audio size.
        // Extraction follows the same rule: first graphics, last media.
        if (!(dwFlags & ZIP_HAS_CDG))
            dwGraphics = dwSize;
        dwFlags |= ZIP_HAS_CDG;
    } else if (ext == QStringLiteral(".wrk")) {
        dwFlags |= ZIP_HAS_WRK;
    } else if (ext == QStringLiteral(".mid")) {
        dwFlags |= ZIP_HAS_MID;
    } else if (ext == QStringLiteral(".kar")) {
        dwFlags |= ZIP_HAS_KAR;
    } else if (ext == QStringLiteral(".mp3")) {
        dwAudio = dwSize;
        dwFlags |= ZIP_HAS_MP3;
    }
}

// The entry's name as text: UTF-8 when the archive says so, else the DOS code page.
QString EntryName(const unz_file_info64& info, const QByteArray& raw)
{
    // Bit 11 of the entry's general purpose flags marks the name as UTF-8.
    if (info.flag & 0x800)
        return QString::fromUtf8(raw);
    return platform::IsCodePageSupported(437) ? platform::DecodeCodePage(raw, 437) : QString::fromLatin1(raw);
}

// The file name under which an entry may be written, or empty when the name is refused.
QString SafeEntryFileName(const QString& strEntry)
{
    QString n = strEntry;
    // Backslashes are turned first, so the tests below see one kind of separator whichever the
    // archive used.
    n.replace(u'\\', u'/');
    if (n.isEmpty() || n.startsWith(u'/') || (n.size() >= 2 && n[1] == u':'))
        return QString();
    const QStringList parts = n.split(u'/');
    // Whole parts are compared, so "a/../b.mp3" is refused but "a..b.mp3" passes.
    for (const QString& p : parts)
        if (p == QStringLiteral(".."))
            return QString();
    // Folders inside the archive are dropped: "disc1/song.mp3" gives "song.mp3".
    const QString base = parts.back();
    if (base.isEmpty() || base == QStringLiteral("."))
        return QString();
    return base;
}

// Under folder (itself canonical) and not a link out of it.
bool StaysUnder(const QString& strFolder, const QString& strPath)
{
    const QString clean = QDir::cleanPath(strPath);
    // The added slash matters: without it a folder "decA" would also accept paths in a neighbour
    // named "decAB".
    if (!clean.startsWith(strFolder + u'/'))
        return false;
    const QFileInfo fi(clean);
    if (fi.isSymLink())
        return false;
    // Resolving the parent catches a linked folder on the way. A parent that doesn't exist
    // resolves to an empty string and is refused.
    const QString parent = QFileInfo(fi.absolutePath()).canonicalFilePath();
    return parent == strFolder || parent.startsWith(strFolder + u'/');
}

// Creates a new, empty folder for one extraction and returns its canonical path, the form
// StaysUnder compares against. Empty on failure.
QString MakeUniqueFolder()
{
    const QString work = GetTempWorkPath(QStringLiteral("_unzip"));
    QDir().mkpath(work);
    // mkdtemp needs the six X at the end and writes the chosen name over them, so it gets a buffer
    // it may change.
    QByteArray tmpl = QFile::encodeName(QDir::cleanPath(work) + QStringLiteral("/decXXXXXX"));
    if (!::mkdtemp(tmpl.data()))
        return QString();
    return QFileInfo(QFile::decodeName(tmpl)).canonicalFilePath();
}

// The extraction decisions shared by both routes. bGraphicsSong: flag 0x01 was given.
struct Extractor {
    QString strFolder;
    QString strWanted;
    bool bGraphicsSong = false;
    QString strMedia;
    QByteArray graphics;
    bool bHaveGraphics = false;

    enum Use { kSkip, kMedia, kGraphics };
    // Decides by extension alone. For a graphics song the .mp3 is the media and the first .cdg the
    // graphics, and the rest is skipped. Otherwise an .mp3 and the wanted extension both count as
    // media.
    Use UseOf(const QString& name) const
    {
        const QString ext = Last4Lower(name);
        const bool bMp3 = ext == QStringLiteral(".mp3");
        const bool bWanted = !strWanted.isEmpty() && ext == strWanted;
        if (bGraphicsSong)
            return bMp3 ? kMedia : (bWanted && !bHaveGraphics ? kGraphics : kSkip);
        return (bMp3 || bWanted) ? kMedia : kSkip;
    }
    void TakeMedia(const QString& path)
    {
        // The path test protects a second entry of the same name: it has already overwritten the
        // file, and removing the "old" one would delete the new.
        if (!strMedia.isEmpty() && strMedia != path)
            QFile::remove(strMedia);  // a later entry wins
        strMedia = path;
    }
};

// The outside program unpacks into the fresh folder (its working folder); the names it reports are
// checked before anything is read or deleted.
// The outside program is not given an archive whose listing adds up past the limits (it would
// write all of it to disk): the total of the listing against the archive's own size.
bool ToolListingWithinLimits(const QString& archive)
{
    CCommandRunner lister(UnzipProgram());
    lister.SetTimeout(60000);
    lister.Run({QStringLiteral("-l"), archive});
    const QStringList& lines = lister;
    const qsizetype nFooter = lines.indexOf(QStringLiteral("---------                     -------"));
    // The closing rule must be there with the totals line after it. The 5 allows for the listing's
    // lines that are not entries.
    if (nFooter < 0 || nFooter + 1 >= lines.size() || lines.size() > kZipMaxEntries + 5) {
        PrintMessage("ExtractZipArchive : %s has no listing of a song archive\n", qUtf8Printable(archive));
        return false;
    }
    const QString total = lines[nFooter + 1].trimmed().section(u' ', 0, 0);
    bool bNumber = false;
    const qint64 nTotal = total.toLongLong(&bNumber);
    const ZipEntryLimits limits;
    // An empty archive counts as one byte, so the ratio still gives a limit above zero when
    // nMaxRatio is positive. Here the limit applies to the sum of the entries, whereas
    // InflateZipEntry applies its limit to each entry.
    const qint64 nAllowed = std::min(limits.nMaxBytes,
                                     std::max<qint64>(QFileInfo(archive).size(), 1) * limits.nMaxRatio);
    if (!bNumber || nTotal > nAllowed) {
        PrintMessage("ExtractZipArchive : %s would unpack to %s bytes, more than %lld\n", qUtf8Printable(archive),
                     qUtf8Printable(total), static_cast<long long>(nAllowed));
        return false;
    }
    return true;
}

// Lets the program unpack the whole archive, then walks its output to keep the media, load the
// graphics and delete the other reported files. Folders from the archive are kept, so the media
// may lie in a subfolder.
void UnpackWithTool(const QString& archive, Extractor& ex)
{
    if (!ToolListingWithinLimits(archive))
        return;
    CCommandRunner runner(UnzipProgram());
    runner.SetTimeout(10 * 60000);
    runner.Run({QStringLiteral("-o"), archive}, ex.strFolder);
    bool bAny = false;
    // Both prefixes are 13 characters long, padding included. Without at least one such line the
    // output is not taken as a list of unpacked files.
    for (const QString& line : std::as_const(runner))
        bAny |= line.left(13) == QStringLiteral("  inflating: ") || line.left(13) == QStringLiteral(" extracting: ");
    if (bAny) {
        for (const QString& line : std::as_const(runner)) {
            const QString t = line.trimmed();
            if (!t.contains(QStringLiteral("inflating: ")) && !t.contains(QStringLiteral("extracting: ")))
                continue;
            QString name = line.mid(line.indexOf(u':') + 1);
            while (!name.isEmpty() && name.front().isSpace())
                name.remove(0, 1);
            while (!name.isEmpty() && name.back().isSpace())
                name.chop(1);
            const QString path = QDir::cleanPath(ex.strFolder + u'/' + name);
            // Checked before the file is read or removed, since both would otherwise act on
            // whatever path the line names.
            if (SafeEntryFileName(name).isEmpty() || !StaysUnder(ex.strFolder, path)) {
                PrintMessage("ExtractZipArchive : entry \"%s\" refused\n", qUtf8Printable(name.left(200)));
                continue;
            }
            const Extractor::Use use = ex.UseOf(QFileInfo(path).fileName());
            if (use == Extractor::kMedia) {
                ex.TakeMedia(path);
                continue;
            }
            if (use == Extractor::kGraphics) {
                ex.graphics = ReadFileToBuffer(path);
                ex.bHaveGraphics = true;
            }
            // Reached by skipped files and by graphics already loaded into memory; media has left
            // the loop body above.
            QFile::remove(path);
        }
    }
}

}  // namespace

// Inflates the zip handle's current entry and passes it on in pieces of up to 64 KB. True only
// when the entry was read to its end with a good checksum. Pieces already handed out can't be
// recalled, so on false the receiver must discard them.
bool InflateZipEntry(void* zip, const ZipEntryLimits& limits, const std::function<bool(const char*, int)>& fnChunk,
                     QString* pstrReason)
{
    auto Fail = [&](const QString& s) {
        if (pstrReason)
            *pstrReason = s;
        return false;
    };
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return Fail(QStringLiteral("damaged"));
    // The cap of 2^40 keeps a huge claimed size from turning negative in the signed type.
    const qint64 nCompressed = static_cast<qint64>(std::min<ZPOS64_T>(info.compressed_size, 1ULL << 40));
    // The extra 1 MiB gives small entries room. With a ratio of 100, an entry of 1000 compressed
    // bytes may grow to 100000 + 1048576 = 1148576 bytes, unless nMaxBytes is lower.
    const qint64 nAllowed = std::min(limits.nMaxBytes, std::max<qint64>(nCompressed, 1) * limits.nMaxRatio + (1 << 20));
    if (info.uncompressed_size > static_cast<ZPOS64_T>(nAllowed))
        return Fail(
            QStringLiteral("it would inflate to %1 bytes, more than %2").arg(info.uncompressed_size).arg(nAllowed));
    if (unzOpenCurrentFile(zip) != UNZ_OK)
        return Fail(QStringLiteral("damaged"));
    // The sizes in the listing may lie: the bytes really inflated are counted.
    char buf[65536];
    qint64 nTotal = 0;
    int n = 0;
    QString strWhy;
    while ((n = unzReadCurrentFile(zip, buf, sizeof buf)) > 0) {
        // Counted before the piece is handed on, so the receiver never gets more than nAllowed
        // bytes.
        nTotal += n;
        if (nTotal > nAllowed) {
            strWhy = QStringLiteral("it inflates to more than %1 bytes").arg(nAllowed);
            break;
        }
        if (!fnChunk(buf, n)) {
            strWhy = QStringLiteral("stopped");
            break;
        }
    }
    const int closeRc = unzCloseCurrentFile(zip);  // UNZ_CRCERROR on a damaged entry
    // An early stop is reported first, because the close result says nothing about the checksum of
    // an entry that was not read to its end.
    if (!strWhy.isEmpty())
        return Fail(strWhy);
    if (n != 0 || closeRc != UNZ_OK)
        return Fail(QStringLiteral("damaged"));
    return true;
}

bool ReadZipEntryBounded(void* zip, QByteArray& out, const ZipEntryLimits& limits, QString* pstrReason)
{
    out.clear();
    const bool bOk = InflateZipEntry(
        zip, limits,
        [&out](const char* p, int n) {
            out.append(p, n);
            return true;
        },
        pstrReason);
    // The lambda has been appending as it went, so a failed entry would otherwise leave its
    // beginning in the buffer.
    if (!bOk)
        out.clear();
    return bOk;
}

// Builds the table for the reflected CRC-32 polynomial and must run before either checksum method.
// Entry 128 shows the loop: seven shifts bring it to 1, and the eighth step gives 0 ^ 0xEDB88320.
void CCrc32Dynamic::Init()
{
    m_pTable = std::make_unique<DWORD[]>(256);
    for (DWORD i = 0; i < 256; ++i) {
        DWORD c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
        m_pTable[i] = c;
    }
}

// Returns ERROR_CRC when Init has not run. Null or empty data is no error and gives the CRC 0, the
// same value a failure stores, so only the return value tells them apart.
DWORD CCrc32Dynamic::BufferCrc32(const void* pData, size_t nLength, DWORD& dwCrc32) const
{
    DWORD crc = 0xFFFFFFFFu;
    DWORD err = ERROR_SUCCESS;
    if (!m_pTable)
        err = ERROR_CRC;
    else if (pData && nLength)
        crc = Update(m_pTable.get(), crc, static_cast<const unsigned char*>(pData), nLength);
    dwCrc32 = err ? 0 : ~crc;
    return err;
}

DWORD CCrc32Dynamic::FileCrc32(const QString& strPath, DWORD& dwCrc32) const
{
    dwCrc32 = 0;
    if (!m_pTable)
        return ERROR_CRC;
    const QByteArray path = QFile::encodeName(NativePath(strPath));
    std::FILE* f = std::fopen(path.constData(), "rbe");
    // errno is read straight away, before another call can change it.
    if (!f)
        return Win32FromErrno(errno);
    DWORD crc = 0xFFFFFFFFu;
    unsigned char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        crc = Update(m_pTable.get(), crc, buf, n);
    // fread returns 0 both at the end and on an error, so the stream has to be asked, and before
    // it is closed.
    const bool bFailed = std::ferror(f) != 0;
    std::fclose(f);
    if (bFailed)
        return ERROR_READ_FAULT;
    dwCrc32 = ~crc;
    return ERROR_SUCCESS;
}

// Day number in the Gregorian calendar. Years are counted from March, so the leap day comes last
// and January and February belong to the year before. For 1 January 2000, m = 10 and y = 1999: 1 +
// 306 + 693960 + 36159 + 1721119 = 2451545. The divisions must stay integer divisions.
std::int32_t JulianDayNumber(int nDay, int nMonth, int nYear)
{
    std::int32_t m, y = nYear;
    if (nMonth <= 2) {
        m = nMonth + 9;
        y = nYear - 1;
    } else {
        m = nMonth - 3;
    }
    return nDay + (153 * m + 2) / 5 + 146097 * (y / 100) / 4 + 1461 * (y % 100) / 4 + 1721119;
}

// Stores the time as hundredths of a second since the start of the year, with the year kept apart.
// A bad date or time leaves m_bValid at 0 and the old stamp in place, though the year has already
// changed.
void CDateTimeStamp::Set(int nSecond, int nMinute, int nHour, int nDay, int nMonth, int nYear)
{
    m_bValid = 0;
    m_dwYear = static_cast<DWORD>(nYear);
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool bLeap = (nYear % 400 == 0) || (nYear % 4 == 0 && nYear % 100 != 0);
    if (nMonth < 1 || nMonth > 12)
        return;
    const int nMonthDays = kDays[nMonth - 1] + (nMonth == 2 && bLeap ? 1 : 0);
    if (nDay < 1 || nDay > nMonthDays || nHour < 0 || nHour >= 24 || nMinute < 0 || nMinute >= 60 || nSecond < 0 ||
        nSecond >= 60)
        return;
    DWORD stamp =
        ((24u * static_cast<DWORD>(nDay - 1) + static_cast<DWORD>(nHour)) * 60u + static_cast<DWORD>(nMinute)) * 60u +
        static_cast<DWORD>(nSecond);
    // 2 January, 00:00:01 gives 86401 seconds, so 8640100. Even a full leap year, 366 * 8640000 =
    // 3162240000, fits into 32 unsigned bits.
    stamp *= 100u;
    // Adds the whole months before this one; 8640000 is one day in hundredths.
    for (int i = 0; i < nMonth - 1; ++i)
        stamp += 8640000u * static_cast<DWORD>(kDays[i] + (i == 1 && bLeap ? 1 : 0));
    m_dwStamp = stamp;
    m_bValid = 1;
}

// Replaces %0 to %6 by album, artist, two-digit track, title, file name without its last four
// characters, and the artist and title again between spaces. Track 0 counts as 1 and a missing
// album becomes "ALBUM". The tag texts are cleaned before they go in, so a slash in a title can't
// be taken for part of a path.
QString ExpandNamingPattern(const QString& strPattern, const NamingFields& fields)
{
    const int nTrack = fields.nTrack == 0 ? 1 : fields.nTrack;
    auto clean = [](QString s) {
        MakeValidFileName(s);
        return s;
    };
    const QString artist = clean(fields.strArtist.trimmed());
    const QString title = clean(fields.strTitle.trimmed());
    QString album = clean(fields.strAlbum.trimmed());
    if (album.isEmpty())
        album = QStringLiteral("ALBUM");
    const QString entries[7] = {
        album,
        artist,
        QStringLiteral("%1").arg(nTrack, 2, 10, QChar(u'0')),
        title,
        clean(fields.strFileName.left(std::max<qsizetype>(0, fields.strFileName.size() - 4))),
        u' ' + artist + u' ',
        u' ' + title + u' ',
    };
    struct Code {
        qsizetype pos;
        int code;
    };
    QList<Code> codes;
    for (qsizetype i = 0; i < strPattern.size(); ++i) {
        if (strPattern[i] != u'%')
            continue;
        qsizetype j = i + 1;
        int code = 0;
        // Stops growing at 1000, so a long run of digits can't overflow the int.
        while (j < strPattern.size() && strPattern[j].isDigit() && strPattern[j].unicode() < 128 && code < 1000)
            code = code * 10 + strPattern[j++].digitValue();
        codes.append({i, code});
    }
    // Without a code the track number is still added, which keeps names apart: an empty pattern
    // gives "Track 07", and "Live" gives "Live 7".
    if (codes.isEmpty()) {
        if (strPattern.isEmpty())
            return QStringLiteral("Track %1").arg(nTrack, 2, 10, QChar(u'0'));
        return strPattern + QStringLiteral(" %1").arg(nTrack);
    }
    QString out = strPattern;
    // Runs from right to left, so the positions noted earlier stay valid and inserted text is
    // never searched for codes. For track 7 titled "Song", "%2-%3" becomes "%2-Song" and then
    // "07-Song".
    for (qsizetype k = codes.size() - 1; k >= 0; --k) {
        const Code& c = codes[k];
        if (c.code < 0 || c.code > 6)
            continue;  // not one of ours: left as written
        out.replace(c.pos, 2, entries[c.code]);
    }
    return out;
}

// Returns 1, 0 or -1 for A newer, equal or older, and -21 or -22 when A or B is not a version of
// one to four numbers. Callers must check these two before testing for "less than zero". Missing
// parts count as 0, so "1.2" equals "1,2,0,0".
int CompareVersionStrings(const QString& strA, const QString& strB)
{
    auto parse = [](QString s, quint64 pnParts[4]) {
        s.replace(u',', u'.');
        const QStringList parts = s.split(u'.', Qt::SkipEmptyParts);
        if (parts.isEmpty() || parts.size() > 4)
            return false;
        for (int i = 0; i < 4; ++i)
            pnParts[i] = 0;
        for (qsizetype i = 0; i < parts.size(); ++i) {
            quint64 v = 0;
            for (QChar c : parts[i]) {
                if (c < u'0' || c > u'9')
                    return false;
                // The cap keeps the next multiplication by ten within 64 bits; parts beyond it
                // compare as equal.
                v = std::min<quint64>(v * 10 + static_cast<quint64>(c.unicode() - u'0'), 0xFFFFFFFFull * 10);
            }
            pnParts[i] = v;
        }
        return true;
    };
    quint64 a[4], b[4];
    if (!parse(strA, a))
        return -21;
    if (!parse(strB, b))
        return -22;
    for (int i = 0; i < 4; ++i) {
        if (a[i] != b[i])
            return a[i] > b[i] ? 1 : -1;
    }
    return 0;
}

// Reads the text of an "unzip -l" listing, taking entries only between the two dashed rules. An
// empty listing or one of more than 15 lines gives 0 with the outputs cleared.
int ParseZipListing(const QStringList& arrLines, DWORD& dwAudioSize, DWORD& dwGraphicsSize, DWORD& dwFlags)
{
    dwAudioSize = dwGraphicsSize = dwFlags = 0;
    if (arrLines.size() < 1 || arrLines.size() > 15)
        return 0;
    bool bEntries = false;
    for (QString line : arrLines) {
        // Trailing blanks must go first: the rules are compared whole and the extension is taken
        // from the last four characters.
        while (!line.isEmpty() && line.back().isSpace())
            line.chop(1);
        if (!bEntries) {
            if (line == QStringLiteral("---------  ---------- -----   ----"))
                bEntries = true;
            continue;
        }
        if (line == QStringLiteral("---------                     -------"))
            break;
        const QString t = line.trimmed();
        qsizetype n = 0;
        while (n < t.size() && t[n].isDigit())
            ++n;
        // The leading digits are the entry's size; a line without them counts as size 0.
        Note(dwFlags, dwAudioSize, dwGraphicsSize, line, t.left(n).toUInt());
    }
    return Classify(dwFlags);
}

// Returns the Classify result and fills in the flags and sizes. Only an archive the library can't
// open goes to the outside program; one with no entries, or more than kZipMaxEntries, gives 0.
int ListZipArchive(const QString& strArchive, DWORD& dwAudioSize, DWORD& dwGraphicsSize, DWORD& dwFlags)
{
    dwAudioSize = dwGraphicsSize = dwFlags = 0;
    const QByteArray path = QFile::encodeName(NativePath(strArchive));
    unzFile zip = unzOpen64(path.constData());
    if (!zip) {
        // Not readable by the library: try the outside program's listing.
        CCommandRunner runner(UnzipProgram());
        runner.SetTimeout(60000);
        runner.Run({QStringLiteral("-l"), NativePath(strArchive)});
        return ParseZipListing(runner, dwAudioSize, dwGraphicsSize, dwFlags);
    }
    unz_global_info64 gi{};
    int result = 0;
    if (unzGetGlobalInfo64(zip, &gi) == UNZ_OK && gi.number_entry >= 1 && gi.number_entry <= kZipMaxEntries) {
        DWORD flags = 0, audio = 0, graphics = 0;
        bool ok = true;
        for (int rc = unzGoToFirstFile(zip); rc == UNZ_OK; rc = unzGoToNextFile(zip)) {
            unz_file_info64 info{};
            char name[1024];
            if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK) {
                ok = false;
                break;
            }
            Note(flags, audio, graphics, EntryName(info, QByteArray(name)),
                 static_cast<DWORD>(std::min<quint64>(info.uncompressed_size, 0xFFFFFFFFull)));
        }
        // Results are gathered in locals and copied out here, so an archive damaged halfway leaves
        // the outputs at zero.
        if (ok) {
            dwFlags = flags;
            dwAudioSize = audio;
            dwGraphicsSize = graphics;
            result = Classify(flags);
        }
    }
    unzClose(zip);
    return result;
}

// dwFlags are those found by ListZipArchive. TRUE means a media file was written; graphics may
// still be empty. The caller gets a path inside the work folder, which must outlive its use of the
// file.
BOOL ExtractZipArchive(const QString& strArchive, QString& strMediaPath, QByteArray& graphics, DWORD dwFlags)
{
    strMediaPath.clear();
    graphics.clear();
    Extractor ex;
    ex.strWanted = WantedExtension(dwFlags);
    ex.bGraphicsSong = (dwFlags & ZIP_HAS_CDG) != 0;
    ex.strFolder = MakeUniqueFolder();
    if (ex.strFolder.isEmpty()) {
        PrintMessage("ExtractZipArchive : no work folder\n");
        return FALSE;
    }
    const QString archive = NativePath(strArchive);
    unzFile zip = unzOpen64(QFile::encodeName(archive).constData());
    if (zip) {
        for (int rc = unzGoToFirstFile(zip); rc == UNZ_OK; rc = unzGoToNextFile(zip)) {
            unz_file_info64 info{};
            char name[1024];
            if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK)
                break;
            const QString entry = EntryName(info, QByteArray(name));
            if (entry.endsWith(u'/') || entry.endsWith(u'\\'))
                continue;  // a folder entry
            const QString file = SafeEntryFileName(entry);
            if (file.isEmpty()) {
                PrintMessage("ExtractZipArchive : entry \"%s\" refused\n", qUtf8Printable(entry.left(200)));
                continue;
            }
            const Extractor::Use use = ex.UseOf(file);
            if (use == Extractor::kSkip)
                continue;
            QByteArray bytes;
            QString strWhy;
            if (!ReadZipEntryBounded(zip, bytes, {}, &strWhy)) {
                PrintMessage("ExtractZipArchive : entry \"%s\" refused: %s\n", qUtf8Printable(entry.left(200)),
                             qUtf8Printable(strWhy));
                // A refused entry is passed over, not fatal; whether a media file was found
                // decides the result at the end.
                continue;
            }
            if (use == Extractor::kGraphics) {
                ex.graphics = bytes;
                ex.bHaveGraphics = true;
                continue;
            }
            const QString target = ex.strFolder + u'/' + file;
            if (!StaysUnder(ex.strFolder, target) || !WriteBufferToFile(target, bytes)) {
                PrintMessage("ExtractZipArchive : cannot write %s\n", qUtf8Printable(target));
                continue;
            }
            ex.TakeMedia(target);
        }
        unzClose(zip);
    } else {
        UnpackWithTool(archive, ex);
    }
    // Without media the folder is of no use to the caller, who never learns its name, so it is
    // removed here.
    if (ex.strMedia.isEmpty()) {
        DeleteFolderTree(ex.strFolder, TRUE);
        return FALSE;
    }
    strMediaPath = ex.strMedia;
    graphics = ex.graphics;
    return TRUE;
}

// Deletes the work folders of earlier extractions, found by the "dec" prefix MakeUniqueFolder
// gives them. Media paths handed out before become invalid, so no song from them may still be in
// use.
void ClearZipWorkFolder()
{
    const QString work = GetTempWorkPath(QStringLiteral("_unzip"));
    QDir dir(work);
    for (const QFileInfo& fi :
         dir.entryInfoList({QStringLiteral("dec*")}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        // A link is removed itself; treating it as a folder could delete the contents of the place
        // it points to.
        if (fi.isSymLink())
            QFile::remove(fi.filePath());
        else
            DeleteFolderTree(fi.filePath(), TRUE);
    }
}

// The same contract as ExtractZipArchive, but it goes straight to the outside program without
// trying the library.
BOOL ExtractZipArchiveWithTool(const QString& strArchive, QString& strMediaPath, QByteArray& graphics, DWORD dwFlags)
{
    strMediaPath.clear();
    graphics.clear();
    Extractor ex;
    ex.strWanted = WantedExtension(dwFlags);
    ex.bGraphicsSong = (dwFlags & ZIP_HAS_CDG) != 0;
    ex.strFolder = MakeUniqueFolder();
    if (ex.strFolder.isEmpty())
        return FALSE;
    UnpackWithTool(NativePath(strArchive), ex);
    if (ex.strMedia.isEmpty()) {
        DeleteFolderTree(ex.strFolder, TRUE);
        return FALSE;
    }
    strMediaPath = ex.strMedia;
    graphics = ex.graphics;
    return TRUE;
}

// Shows a question that answers itself with OK after nSeconds. The result is 1 whether the user or
// the timer closed it. Zero or a negative time closes the box as soon as its event loop runs.
int MessageBoxWithTimeout(const QString& strText, int nSeconds)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Confirm"), strText, QMessageBox::Ok);
    // Started before exec, which blocks until the box closes. Passing the box as context drops the
    // timer with it, so the lambda can't run on a destroyed box when the user was faster.
    QTimer::singleShot(std::max(0, nSeconds) * 1000, &box, [&box] { box.done(QMessageBox::Ok); });
    box.exec();
    return 1;  // IDOK
}
