/*
 * An update run fetches a list file, decides from it whether a newer program is offered, brings
 * the update program into a local folder, checks its signature and starts it. RunPatchwell drives
 * the steps in a fixed order: the server address is set first, because the list and program names
 * are simply appended to it, then the list is loaded, read and acted upon. The list travels as
 * text lines with "|" between the fields; CheckUpdate takes the [UPDATE] line out and the others
 * become arguments of the started program. The updater object keeps one curl handle, the day and
 * its own version for the whole run.
 */
#include "remote/update/AutoUpdater.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>

#include <curl/curl.h>
#include <unzip.h>

#include "platform/KeptFile.h"
#include "shell/Algorithms.h"
#include "shell/IniFile.h"
#include "shell/Log.h"
#include "shell/Paths.h"
#include "shell/ProcessHelpers.h"
#include "upgrader/UpgradePayload.h"
#include "upgrader/UpgradeRun.h"
#include "upgrader/UpgradeSignature.h"

namespace {
constexpr int kMaxListValue = 259;
constexpr int kMaxListFiles = 1000;
// 512 MiB, used twice: as the limit for one unpacked archive entry and for the program that is
// read into memory to check its signature.
constexpr qint64 kMaxSignedProgramBytes = 512LL * 1024 * 1024;

QString ListValue(const CIniFile& ini, const char* pszSection, const char* pszKey)
{
    return ini.ReadString(QString::fromLatin1(pszSection), QString::fromLatin1(pszKey)).left(kMaxListValue);
}

QString ListValue(const CIniFile& ini, const QString& strSection, const char* pszKey)
{
    return ini.ReadString(strSection, QString::fromLatin1(pszKey)).left(kMaxListValue);
}

// A server-given file name used inside a local folder: a plain name only.
bool IsPlainFileName(const QString& strName)
{
    // "update.zip" passes; an empty name, "..", "a/b.exe" and "-x.exe" do not. The list name, the
    // program name from the list and the names to be cleared all go through this test before they
    // are joined to a folder.
    return !strName.isEmpty() && !strName.contains(u'/') && !strName.contains(u'\\') && strName != QLatin1String(".") &&
           strName != QLatin1String("..") && !strName.startsWith(u'-');
}

struct Body {
    QByteArray data;
    qint64 nMax = 0;
    bool bTooLarge = false;
};

size_t WriteBody(char* p, size_t size, size_t n, void* pUser)
{
    auto* pBody = static_cast<Body*>(pUser);
    const size_t nBytes = size * n;
    // The limit is tested before the append, so data never grows past nMax. Returning fewer bytes
    // than were delivered makes curl end the transfer with a write error, and the flag lets the
    // caller log the real cause.
    if (pBody->data.size() + static_cast<qint64>(nBytes) > pBody->nMax) {
        pBody->bTooLarge = true;
        return 0;  // ends the transfer
    }
    pBody->data.append(p, static_cast<qsizetype>(nBytes));
    return nBytes;
}

// Unpacks every entry into the folder; entries whose names would leave it are refused. The path of
// the last file entry that is not a signature, or empty.
QString UnpackUpdateArchive(const QString& strArchive, const QString& strFolder)
{
    unzFile zip = unzOpen64(QFile::encodeName(strArchive).constData());
    if (!zip) {
        PrintMessage("UPDATE DECOMPRESS : %s cannot be opened\n", qUtf8Printable(strArchive));
        return {};
    }
    QString strLast;
    // The resolved path is needed because the parent folder of each entry is compared below in its
    // resolved form. The folder already exists at this point, as the archive lies in it.
    const QString strRoot = QDir(strFolder).canonicalPath();
    for (int rc = unzGoToFirstFile(zip); rc == UNZ_OK; rc = unzGoToNextFile(zip)) {
        char szName[1024] = {};
        unz_file_info64 info{};
        // One byte is held back because minizip writes no terminator when a name fills the whole
        // buffer; the zeroed last byte then ends the string.
        if (unzGetCurrentFileInfo64(zip, &info, szName, sizeof szName - 1, nullptr, 0, nullptr, 0) != UNZ_OK)
            break;
        QString strReason;
        const QString strEntry = SafeArchiveEntryPath(QString::fromUtf8(szName), &strReason);
        // A refused entry is skipped and the remaining ones are still unpacked; it never becomes
        // the returned path.
        if (strEntry.isEmpty()) {
            PrintMessage("UPDATE DECOMPRESS : entry %s refused (%s)\n", szName, qUtf8Printable(strReason));
            continue;
        }
        const QString strTarget = strRoot + u'/' + strEntry;
        // A trailing slash marks a folder entry, which has no data to inflate.
        if (QString::fromUtf8(szName).endsWith(u'/')) {
            QDir().mkpath(strTarget);
            continue;
        }
        // The parent folder is made before it is resolved, because canonicalFilePath gives an
        // empty string for a path that does not exist.
        QDir().mkpath(QFileInfo(strTarget).absolutePath());
        if (!QFileInfo(QFileInfo(strTarget).absolutePath()).canonicalFilePath().startsWith(strRoot)) {
            PrintMessage("UPDATE DECOMPRESS : entry %s leaves the folder\n", szName);
            continue;
        }
        // QSaveFile writes to a temporary file, so an entry that fails halfway leaves an older
        // file of the same name untouched.
        QSaveFile out(strTarget);
        QString strWhy;
        ZipEntryLimits limits;
        limits.nMaxBytes = kMaxSignedProgramBytes;
        const bool bOk = out.open(QIODevice::WriteOnly) &&
                         InflateZipEntry(
                             zip, limits, [&out](const char* p, int n) { return out.write(p, n) == n; }, &strWhy);
        if (!bOk) {
            out.cancelWriting();
            PrintMessage("UPDATE DECOMPRESS : entry %s refused: %s\n", szName, qUtf8Printable(strWhy));
            continue;
        }
        out.commit();
        // With "a.exe" and "a.exe.sig" in the archive, the path of "a.exe" is returned whichever
        // comes first. Among several other files the last one in archive order wins.
        if (!strEntry.endsWith(QLatin1String(".sig"), Qt::CaseInsensitive))
            strLast = strTarget;
    }
    unzClose(zip);
    return strLast;
}
}  // namespace

QString GetFileVersionText(const QString& strPath)
{
    const QString s = NormalizeVersionText(GetExeFileVersion(strPath));
    const QStringList parts = s.split(u'.');
    if (parts.size() != 4)
        return {};
    if (parts[2] != QLatin1String("0") || parts[3] != QLatin1String("0"))
        return s;
    if (parts[0] != QLatin1String("0") || parts[1] != QLatin1String("0"))
        return parts[0] + u'.' + parts[1];
    return {};
}

int CompareVersionText(const QString& strA, const QString& strB)
{
    auto Split = [](QString s, QList<qint64>& parts) {
        s = s.left(256).replace(u',', u'.');
        if (s.isEmpty())
            return false;
        const QStringList texts = s.split(u'.');
        if (texts.size() > 4)
            return false;
        for (const QString& t : texts) {
            if (t.isEmpty() || t.size() > 9)
                return false;
            for (QChar c : t)
                if (c < u'0' || c > u'9')
                    return false;
            parts << t.toLongLong();
        }
        while (parts.size() < 4)
            parts << 0;
        return true;
    };
    QList<qint64> a, b;
    // -21 and -22 name the text that could not be read. The callers in this file act only on 1, so
    // an unreadable version never counts as newer.
    if (!Split(strA, a))
        return -21;
    if (!Split(strB, b))
        return -22;
    // The parts are compared as numbers from the left, so 1.10 is greater than 1.9.
    for (int i = 0; i < 4; ++i) {
        if (a[i] > b[i])
            return 1;
        if (a[i] < b[i])
            return -1;
    }
    return 0;
}

QString GetModulePath()
{
    return QCoreApplication::applicationFilePath();
}

QString RewriteUpdateAddress(const QString& strUrl)
{
    QString strWord;
    if (strUrl.contains(QLatin1String("x64")))
        strWord = QStringLiteral("x64");
    else if (strUrl.contains(QLatin1String("x86")))
        strWord = QStringLiteral("x86");
    // An address without a machine word or without the "80vxnew" folder, such as one for a local
    // folder laid out differently, stays as it is.
    if (strWord.isEmpty() || !strUrl.contains(QLatin1String("80vxnew")))
        return strUrl;
    // The cut is made at the first occurrence of the word: ".../80vxnew/x64/mini/list.ini" becomes
    // ".../80vxnew/nocache.php?mach=x64&path=mini&file=list.ini". A file directly below the word
    // gets an empty path.
    const qsizetype i = strUrl.indexOf(strWord);
    const QString strBase = strUrl.left(i);
    QString strRest = strUrl.mid(i + strWord.size());
    if (strRest.startsWith(u'/'))
        strRest = strRest.mid(1);
    const qsizetype iLast = strRest.lastIndexOf(u'/');
    const QString strFile = iLast < 0 ? strRest : strRest.mid(iLast + 1);
    const QString strPath = iLast < 0 ? QString() : strRest.left(iLast);
    return strBase + QStringLiteral("nocache.php?mach=") + strWord + QStringLiteral("&path=") + strPath +
           QStringLiteral("&file=") + strFile;
}

QStringList ReadUpdateListLines(const QString& strPath)
{
    QStringList lines;
    if (!QFileInfo(strPath).isFile())
        return lines;
    const CIniFile ini(strPath);
    const QString strTitle = ListValue(ini, "HEADER", "APPTITLE");
    // All values go into one arg() call, which replaces the markers in a single pass, so a value
    // that itself contains "%2" is not filled in again. ReadUpdateList relies on this field order:
    // index 3 is the file name and index 4 the version.
    if (!strTitle.isEmpty())
        lines << QStringLiteral("[HEADER]|%1|%2|%3|%4|%5")
                     .arg(strTitle, ListValue(ini, "HEADER", "FILENUMBER"), ListValue(ini, "HEADER", "FILENAME"),
                          ListValue(ini, "HEADER", "FILEVERSION"), ListValue(ini, "HEADER", "APPFOLDER"));
    const QString strUpdate = ListValue(ini, "UPDATE", "FILENAME");
    if (!strUpdate.isEmpty())
        lines << QStringLiteral("[UPDATE]|%1|%2|%3|%4")
                     .arg(strUpdate, ListValue(ini, "UPDATE", "VERSION"), ListValue(ini, "UPDATE", "BUILDDATE"),
                          ListValue(ini, "UPDATE", "LOCALDIR"));
    // The sections count from FILE1 up to FILENUMBER, at most 1000. One without a file name is
    // skipped without ending the loop: with FILENUMBER 3 and no FILE2, lines for 1 and 3 result. A
    // missing number is read as 0 and gives no file lines.
    for (int i = 1; i <= std::min(kMaxListFiles, ini.GetInt(QStringLiteral("HEADER"), QStringLiteral("FILENUMBER"), 0));
         ++i) {
        const QString strSection = QStringLiteral("FILE%1").arg(i);
        const QString strName = ListValue(ini, strSection, "FILENAME");
        if (strName.isEmpty())
            continue;
        lines << QStringLiteral("[FILE]|%1|%2|%3|%4|%5")
                     .arg(strName, ListValue(ini, strSection, "VERSION"), ListValue(ini, strSection, "BUILDDATE"),
                          ListValue(ini, strSection, "LOCALDIR"), ListValue(ini, strSection, "CHECKSUM"));
    }
    return lines;
}

namespace {
// Shared by the whole process; while it is empty, UpdateKeyFile falls back to the release key
// file's default path.
QString g_strKeyFile;
}

void SetUpdateKeyFile(const QString& strPath)
{
    g_strKeyFile = strPath;
}

QString UpdateKeyFile()
{
    return g_strKeyFile.isEmpty() ? GetExeDirPath(QString::fromLatin1(kszReleaseKeyFile)) : g_strKeyFile;
}

bool VerifyDownloadedProgram(const QString& strProgram, QString* pstrReason)
{
    // The size is tested before readAll, because the whole program is held in memory for the
    // check. The signature is expected beside the program, under its full name plus ".sig". The
    // caller's reason, which may be null, is written only on failure.
    QString strReason;
    QFile file(strProgram);
    if (!file.open(QIODevice::ReadOnly))
        strReason = QStringLiteral("the program cannot be read");
    else if (file.size() > kMaxSignedProgramBytes)
        strReason = QStringLiteral("the program is too large");
    else if (VerifyWithInstalledKey(file.readAll(), strProgram + QStringLiteral(".sig"), UpdateKeyFile(), strReason))
        return true;
    if (pstrReason)
        *pstrReason = strReason;
    return false;
}

namespace {
bool IsLocalUpdateAddress(const QString& strUrl)
{
    return strUrl.startsWith(QLatin1String("file://"), Qt::CaseInsensitive);
}
}  // namespace

bool IsAllowedUpdateAddress(const QString& strUrl)
{
    // Plain http is refused; the scheme is matched without regard to case.
    return strUrl.startsWith(QLatin1String("https://"), Qt::CaseInsensitive) || IsLocalUpdateAddress(strUrl);
}

// ---- CAutoUpdater ---------------------------------------------------------------------------------

CAutoUpdater::CAutoUpdater()
{
    curl_global_init(CURL_GLOBAL_DEFAULT);
    // The handle may be null. DownloadUpdateList then returns 1 before anything is fetched, even
    // for a local folder.
    m_hInternet = curl_easy_init();
    // Taken once per object and written in the same form as the file dates in CheckUpdate, which
    // compares the two as text.
    m_strToday = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    m_strModulePath = GetModulePath();
    m_strModuleVersion = GetFileVersionText(m_strModulePath);
}

CAutoUpdater::~CAutoUpdater()
{
    if (m_hInternet)
        curl_easy_cleanup(static_cast<CURL*>(m_hInternet));
}

int CAutoUpdater::DownloadFile(const QString& strUrl, const QString& strLocalPath)
{
    // The result is 200 when the file was saved, another HTTP status when the server gave one, and
    // 0 when the address was refused or the transfer or the writing failed. A local source answers
    // in the same codes.
    if (!IsAllowedUpdateAddress(strUrl)) {
        PrintMessage("CAutoUpdater::DownloadFile : %s refused: updates come over https or from a local folder only\n",
                     qUtf8Printable(strUrl));
        return 0;
    }
    if (IsLocalUpdateAddress(strUrl))
        return CopyLocalFile(QUrl(strUrl).toLocalFile(), strLocalPath);
    CURL* curl = static_cast<CURL*>(m_hInternet);
    if (!curl)
        return 0;
    // The handle is reused between calls. The reset drops the pointers to the previous call's body
    // and header list, which no longer exist, so every option has to be set again below.
    curl_easy_reset(curl);
    const QByteArray url = RewriteUpdateAddress(strUrl).toUtf8();
    Body body;
    body.nMax = m_nMaxDownloadBytes;
    // curl keeps only a pointer to this list, so it is freed after the transfer and not before.
    curl_slist* pHeaders = curl_slist_append(nullptr, "Pragma: no-cache");
    pHeaders = curl_slist_append(pHeaders, "Cache-Control: no-cache");
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "My User Agent v1.0");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, pHeaders);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    const QByteArray caFile = QFile::encodeName(m_strCaFile);
    // Without a certificate file of its own, the call uses curl's default certificate authorities.
    if (!caFile.isEmpty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.constData());
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 15L);
    // This limit covers the whole transfer, so a download that is still running after ten minutes
    // ends as an error and returns 0.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 600L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    const CURLcode rc = curl_easy_perform(curl);
    curl_slist_free_all(pHeaders);
    long nStatus = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &nStatus);
    curl_off_t nLength = -1;
    curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &nLength);
    if (rc != CURLE_OK) {
        PrintMessage("CAutoUpdater::DownloadFile : %s : %s\n", url.constData(),
                     body.bTooLarge ? "too large" : curl_easy_strerror(rc));
        // A transfer that broke off has no usable status: nothing was written.
        return 0;
    }
    // Redirects are not followed, as curl does so only on request; a 302 therefore comes back as
    // 302 and its body is not saved.
    if (nStatus != 200)
        return static_cast<int>(nStatus);
    // Only what the length announces is kept; a reply without a length keeps its whole body.
    if (nLength >= 0 && body.data.size() > nLength)
        body.data.truncate(static_cast<qsizetype>(nLength));
    QSaveFile out(strLocalPath);
    // The body is complete in memory before the file is opened, and the older file is replaced
    // only by the commit at the end of this chain.
    if (!out.open(QIODevice::WriteOnly) || out.write(body.data) != body.data.size() || !platform::CommitKeptFile(out)) {
        PrintMessage("CAutoUpdater::DownloadFile : %s cannot be written\n", qUtf8Printable(strLocalPath));
        return 0;
    }
    return 200;
}

int CAutoUpdater::CopyLocalFile(const QString& strSource, const QString& strLocalPath)
{
    QFile in(strSource);
    // A missing source gives 404, as a web server would, so callers need not tell the two kinds of
    // source apart.
    if (!QFileInfo(strSource).isFile() || !in.open(QIODevice::ReadOnly))
        return 404;
    if (in.size() > m_nMaxDownloadBytes) {
        PrintMessage("CAutoUpdater::DownloadFile : %s : too large\n", qUtf8Printable(strSource));
        return 0;
    }
    const QByteArray data = in.readAll();
    QSaveFile out(strLocalPath);
    // readAll returns what it could read without signalling a failure, so the error state is asked
    // for here to keep a partly read source from being saved.
    if (in.error() != QFileDevice::NoError || !out.open(QIODevice::WriteOnly) || out.write(data) != data.size() ||
        !platform::CommitKeptFile(out)) {
        PrintMessage("CAutoUpdater::DownloadFile : %s cannot be copied\n", qUtf8Printable(strSource));
        return 0;
    }
    return 200;
}

int CAutoUpdater::DownloadUpdateList(const QString& strListName, const QString& strLocalFolder)
{
    // Returns 0 when the list was saved, 1 without a curl handle, and 4 when the name is not a
    // plain one or the download gave anything but 200.
    if (!m_hInternet)
        return 1;
    QDir().mkpath(strLocalFolder);
    if (!IsPlainFileName(strListName))
        return 4;
    return DownloadFile(m_strServer + strListName, strLocalFolder + u'/' + strListName) == 200 ? 0 : 4;
}

bool CAutoUpdater::ReadUpdateList(const QString& strListPath, QStringList& arrLines, BOOL bSilent)
{
    if (!QFileInfo(strListPath).isFile())
        return false;
    // The lines are handed to the caller even when the result is false, because RunPatchwell goes
    // on with them when no check is wanted.
    arrLines = ReadUpdateListLines(strListPath);
    QString strHeader;
    for (const QString& line : arrLines)
        if (strHeader.isEmpty() && line.startsWith(QLatin1String("[HEADER]"), Qt::CaseInsensitive))
            strHeader = line;
    if (strHeader.isEmpty())
        return false;
    const QStringList f = strHeader.split(u'|');
    const QString strFileName = f.value(3), strFileVersion = f.value(4);
    if (strFileName.isEmpty())
        return false;
    const QString strOwnName = QFileInfo(m_strModulePath).fileName();
    PrintMessage("UPDATE HEADER : Update(%s,%s) File(%s,%s)\n", qUtf8Printable(strFileName),
                 qUtf8Printable(strFileVersion), qUtf8Printable(strOwnName), qUtf8Printable(m_strModuleVersion));
    // The list must name this very program and carry a higher version: an installed 2.1 accepts
    // 2.2, but not 2.1, 2.0 or an unreadable text.
    if (strFileName.compare(strOwnName, Qt::CaseInsensitive) != 0 ||
        CompareVersionText(strFileVersion, m_strModuleVersion) != 1)
        return false;
    if (bSilent)
        return true;
    // Without a question function the answer counts as no.
    return m_fnAskYesNo &&
           m_fnAskYesNo(QStringLiteral(" v%1 Update now is available").arg(strFileVersion),
                        QStringLiteral("An update of %1 is now available. Proceed with the update?").arg(strOwnName));
}

QString CAutoUpdater::CheckUpdate(const QString& strLocalFolder, QStringList& arrLines)
{
    qsizetype iLine = -1;
    for (qsizetype i = 0; i < arrLines.size() && iLine < 0; ++i)
        if (arrLines[i].startsWith(QLatin1String("[UPDATE]"), Qt::CaseInsensitive))
            iLine = i;
    if (iLine < 0)
        return {};
    // The line is removed from the caller's list, so that only the remaining lines are passed on
    // to the started program.
    const QStringList f = arrLines.takeAt(iLine).split(u'|');
    PrintMessage("Update:CheckUpdate()\r\n");
    const QString strFileName = f.value(1), strVersion = f.value(2), strBuildDate = f.value(3);
    if (!IsPlainFileName(strFileName)) {
        PrintMessage("Update:CheckUpdate() : file name %s refused\n", qUtf8Printable(strFileName));
        return {};
    }
    const QString strLocal = strLocalFolder + u'/' + strFileName;
    const bool bZip = strFileName.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive);
    // A copy from an earlier run is reused only when the list offers nothing newer and the file
    // carries today's date. Otherwise it is fetched again.
    if (QFileInfo(strLocal).isFile()) {
        const QString strDate = QFileInfo(strLocal).lastModified().date().toString(QStringLiteral("yyyy-MM-dd"));
        const QString strLocalVersion = GetFileVersionText(strLocal);
        PrintMessage("update file : %s, %s\r\n", qUtf8Printable(strLocalVersion), qUtf8Printable(strDate));
        PrintMessage("update : %s, %s\r\n", qUtf8Printable(strVersion), qUtf8Printable(strBuildDate));
        bool bNewer = false;
        if (!strVersion.isEmpty()) {
            // A local file without a readable version gives -22, which is not newer; the date test
            // below then decides.
            const int c = CompareVersionText(strVersion, strLocalVersion);
            bNewer = c == 1;
            PrintMessage("strVersion %d : (%s, %s)\r\n", c, qUtf8Printable(strVersion),
                         qUtf8Printable(strLocalVersion));
        } else {
            // With year, month and day in this order and of fixed width, text order equals date
            // order. An empty build date sorts before any date and so is not newer.
            const int c = strBuildDate.compare(strDate, Qt::CaseInsensitive);
            bNewer = c > 0;
            PrintMessage("strBuildDate %d : (%s, %s)\r\n", c, qUtf8Printable(strBuildDate), qUtf8Printable(strDate));
        }
        if (!bNewer) {
            bNewer = strDate != m_strToday;
            PrintMessage("GetLocalTime %d : (%s, %s)\r\n", bNewer ? 1 : 0, qUtf8Printable(strDate),
                         qUtf8Printable(m_strToday));
        }
        if (!bNewer)
            return strLocal;
    }
    PrintMessage("UPDATE FILE : (%s, %s)\r\n", qUtf8Printable(strFileName), qUtf8Printable(strLocalFolder));
    // A failed download ends the run with an empty path, even if an earlier copy is still in the
    // folder.
    if (DownloadFile(m_strServer + strFileName, strLocal) != 200)
        return {};
    QString strResult = strLocal;
    if (bZip) {
        strResult = UnpackUpdateArchive(strLocal, strLocalFolder);
        PrintMessage("UPDATE DECOMPRESS : (%s)\n", qUtf8Printable(strResult));
        // As the archive is deleted after unpacking, the next run finds no local copy to compare
        // and downloads it again.
        QFile::remove(strLocal);
    } else {
        // The program's signature travels beside it; a missing one is found out before the start.
        QFile::remove(strLocal + QStringLiteral(".sig"));
        // With the earlier signature already removed, a failed fetch leaves none at all instead of
        // one that belongs to the previous program.
        DownloadFile(m_strServer + strFileName + QStringLiteral(".sig"), strLocal + QStringLiteral(".sig"));
    }
    return strResult;
}

// ---- the run --------------------------------------------------------------------------------------

BOOL RunPatchwell(const CUpdateSite& site, const QString& strRemotePathIn, const QString& strRemoteFileIn, BOOL bCheck,
                  BOOL bSilent, CAutoUpdater* pUpdater,
                  const std::function<bool(const QString&, const QStringList&)>& fnStart)
{
    // An updater passed in stays the caller's; one made here lives until the function returns. The
    // result is FALSE only when the update program was started and TRUE on every other way out.
    std::unique_ptr<CAutoUpdater> pOwn;
    if (!pUpdater) {
        pOwn = std::make_unique<CAutoUpdater>();
        pUpdater = pOwn.get();
    }
    PrintMessage("RunPatchwell() : path=%s, file=%s, check=%x\r\n", qUtf8Printable(strRemotePathIn),
                 qUtf8Printable(strRemoteFileIn), bCheck);
    const QString strRemotePath = strRemotePathIn.toLower();
    const QString strRemoteFile = strRemoteFileIn.toLower();
    // A list with "-debug" in its name is carried out whatever version it gives.
    if (bCheck && strRemoteFile.contains(QLatin1String("-debug")))
        bCheck = FALSE;
    if (!IsPlainFileName(strRemoteFile) || site.strHost.isEmpty()) {
        PrintMessage("RunPatchwell() : no update server\n");
        return TRUE;
    }
    const QString strFolder = GetSystemDriveAppPath(QStringLiteral("Update"));
    const QString strList = strFolder + u'/' + strRemoteFile;
    // Removed first, so that a failed download does not leave the list of an earlier run behind.
    QFile::remove(strList);

    QString strSite;
    if (site.strScheme.compare(QLatin1String("file"), Qt::CaseInsensitive) == 0) {
        strSite = QUrl::fromLocalFile(QDir::cleanPath(site.strHost)).toString() + u'/';
    } else if (site.strScheme.compare(QLatin1String("https"), Qt::CaseInsensitive) == 0) {
        strSite = QStringLiteral("https://") + site.strHost + QStringLiteral("/patchwell/80vxnew/x64/");
    } else {
        PrintMessage(
            "RunPatchwell() : the update server %s://%s is refused: updates come over https or from a local "
            "share or drive only\n",
            qUtf8Printable(site.strScheme), qUtf8Printable(site.strHost));
        return TRUE;
    }
    PrintMessage("strSite : %s\r\n", qUtf8Printable(strSite));
    // A local folder keeps the case of its own path; the rest is asked for in lower case.
    const bool bLocal = IsLocalUpdateAddress(strSite);
    QString strAddress = bLocal ? strSite + (strRemotePath + u'/').toLower()
                                : (strSite + strRemotePath + u'/').toLower();
    // File names are appended directly, so exactly one slash must remain at the end. An empty
    // remote path would end in "x64//" and "mini/" in "mini//"; both lose the extra one.
    while (strAddress.endsWith(QLatin1String("//")))
        strAddress.chop(1);
    pUpdater->SetUpdateServerURL(strAddress);
    PrintMessage("SetUpdateServerURL : %s\r\n", qUtf8Printable(strAddress));

    if (pUpdater->DownloadUpdateList(strRemoteFile, strFolder) != 0) {
        PrintMessage("Not connected url : %s\n", qUtf8Printable(strAddress));
        return TRUE;
    }
    QStringList lines;
    // The list is read before bCheck is looked at, because the call also fills the lines that
    // CheckUpdate needs.
    if (!pUpdater->ReadUpdateList(strList, lines, bSilent) && bCheck) {
        QFile::remove(strList);
        return TRUE;
    }
    const QString strProgram = pUpdater->CheckUpdate(strFolder, lines);
    if (strProgram.isEmpty() || !QFileInfo(strProgram).isFile())
        return TRUE;
    QString strReason;
    // The check stands directly before the start, so it covers a fresh download, an unpacked
    // program and a reused local copy alike. A failure is logged, shown if a message function is
    // set, and ends the run.
    if (!VerifyDownloadedProgram(strProgram, &strReason)) {
        PrintMessage("RunPatchwell : %s is not started: %s\n", qUtf8Printable(strProgram), qUtf8Printable(strReason));
        if (pUpdater->m_fnShowMessage)
            pUpdater->m_fnShowMessage(QStringLiteral("KT420Mini"),
                                      QStringLiteral("The downloaded update was not started: %1.").arg(strReason));
        return TRUE;
    }
    // The started program receives its arguments by position: the server address, this program's
    // folder, the application folder on the system drive and the name of the update folder,
    // followed by the list lines.
    QStringList args{strAddress, QFileInfo(GetModulePath()).absolutePath(), GetSystemDriveAppPath(),
                     QStringLiteral("Update")};
    args << lines;
    PrintMessage("strParameters = %s\n", qUtf8Printable(args.join(u' ')));
    // A newly written file has no execute permission on Unix-like systems, so it is added to the
    // existing permissions before the start.
    QFile::setPermissions(strProgram, QFile::permissions(strProgram) | QFileDevice::ExeOwner);
    // A start function given by the caller takes the place of the real launch.
    const bool bStarted = fnStart ? fnStart(strProgram, args) : ShellExecuteProgram(strProgram, args) > 0;
    PrintMessage("RunPatchwell, ShellExecuteEx (%s, %s)\n", qUtf8Printable(strProgram), bStarted ? "open" : "failed");
    return bStarted ? FALSE : TRUE;
}

void ClearUpdateCache(const QString& strFolder, const QString& strListFile)
{
    QStringList names{strListFile};
    for (const char* psz : {"update-all.ini", "update-copy.ini", "update-debug.ini", "update-full.ini",
                            "update-last.ini", "update-manual.ini", "Patchwell.zip", "Patchwell.exe", "Patchwell"})
        names << QString::fromLatin1(psz);
    for (const QString& strRoot : {GetDocumentsAppPath(strFolder), GetSystemDriveAppPath(strFolder)})
        for (const QString& strName : names)
            if (IsPlainFileName(strName) && QFileInfo(strRoot + u'/' + strName).isFile())
                QFile::remove(strRoot + u'/' + strName);
}
