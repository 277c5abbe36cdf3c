/*
 * Checks a release and installs its archives so that they go in together or the old files come
 * back. Verify tests the manifest's signature, then copies each archive to a private folder while
 * hashing it, and ArchivePath hands out only those copies. StageArchive unpacks a copy into a work
 * folder inside its target, and may be called for several targets before one Commit moves the
 * files into place by rename. Commit keeps the old files as backups until the end, and Rollback,
 * also run by the destructor, puts them back.
 */
#include "upgrader/UpgradePayload.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <unzip.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/CodePage.h"
#include "shell/Log.h"
#include "shell/Paths.h"
#include "upgrader/UpgradeSignature.h"

namespace {

// Shared by MakeWorkFolder and SafeArchiveEntryPath: the first makes folders with this prefix, the
// second refuses entries that start with it, so an archive cannot write into them.
constexpr const char* kszWorkPrefix = ".KT420MiniUpgrade-";
constexpr qint64 kManifestMaxBytes = 64 * 1024;
// Also the amount LooksLikePrivateKey gets to see, since StageArchive tests only the first chunk
// of an entry.
constexpr int kChunkBytes = 16 * 1024;

QByteArray Native(const QString& s)
{
    return QFile::encodeName(s);
}

// Compares text only, so both paths must be canonical. The added slash keeps "/opt/kt-old" from
// counting as inside "/opt/kt".
bool IsInside(const QString& strRoot, const QString& strPath)
{
    return strPath == strRoot || strPath.startsWith(strRoot + u'/');
}

QString DecodeEntryName(const unz_file_info64& info, const QByteArray& raw)
{
    // Bit 0x800 marks a UTF-8 name. Without it the ZIP format means code page 437; Latin-1 is the
    // fallback when that table is not available.
    if (info.flag & 0x800)
        return QString::fromUtf8(raw);
    return platform::IsCodePageSupported(437) ? platform::DecodeCodePage(raw, 437) : QString::fromLatin1(raw);
}

// Entries made on a Unix system carry the file mode in the high half of the external attributes.
bool HasUnixMode(const unz_file_info64& info)
{
    // The high byte of version-made-by names the system, and 3 is Unix: 788 >> 8 gives 3. The mode
    // means nothing without this test.
    return (info.version >> 8) == 3;
}
unsigned UnixMode(const unz_file_info64& info)
{
    return static_cast<unsigned>(info.external_fa >> 16);
}

// A link entry holds its target path as data. StageArchive refuses it, because a later entry could
// otherwise be written through the link.
bool IsSymlinkEntry(const unz_file_info64& info)
{
    return HasUnixMode(info) && (UnixMode(info) & S_IFMT) == S_IFLNK;
}

// Only the executable bit survives: no set-id bits, no world-writable files.
mode_t FileModeOf(const unz_file_info64& info)
{
    // Mode 0104755 has the owner's execute bit and becomes 0755; 0100666 becomes 0644, as does an
    // entry without a Unix mode.
    if (HasUnixMode(info) && (UnixMode(info) & S_IXUSR))
        return 0755;
    return 0644;
}

// The words between the two marks are left open, so "RSA PRIVATE KEY" matches as well as plain
// "PRIVATE KEY", while a certificate does not.
bool LooksLikePrivateKey(const QByteArray& head)
{
    return head.contains("-----BEGIN") && head.contains("PRIVATE KEY-----");
}

void SetFileTime(int fd, const unz_file_info64& info)
{
    std::tm t{};
    // minizip gives the full year and tm counts from 1900, so 2024 becomes 124. The month counts
    // from 0 in both.
    t.tm_year = static_cast<int>(info.tmu_date.tm_year) - 1900;
    t.tm_mon = static_cast<int>(info.tmu_date.tm_mon);
    t.tm_mday = static_cast<int>(info.tmu_date.tm_mday);
    t.tm_hour = static_cast<int>(info.tmu_date.tm_hour);
    t.tm_min = static_cast<int>(info.tmu_date.tm_min);
    t.tm_sec = static_cast<int>(info.tmu_date.tm_sec);
    // ZIP times are local time without a zone; -1 lets mktime work out whether summer time applied
    // on that date.
    t.tm_isdst = -1;
    const std::time_t when = std::mktime(&t);
    // 80 stands for 1980, the first year a ZIP date can hold. For an earlier or impossible date
    // the file keeps the time it was written.
    if (when == static_cast<std::time_t>(-1) || t.tm_year < 80)
        return;
    struct timespec times[2];
    times[0].tv_sec = times[1].tv_sec = when;
    times[0].tv_nsec = times[1].tv_nsec = 0;
    ::futimens(fd, times);
}

// The folder is made inside the target root, so that renames from it normally stay on one file
// system. mkdtemp replaces the X's in the buffer itself and creates the folder with mode 0700. An
// empty string means failure.
QString MakeWorkFolder(const QString& strRoot, const char* pszKind)
{
    QByteArray tmpl = Native(strRoot + u'/' + QLatin1String(kszWorkPrefix) + QLatin1String(pszKind) +
                             QStringLiteral("-XXXXXX"));
    if (!::mkdtemp(tmpl.data()))
        return QString();
    return QFile::decodeName(tmpl);
}

// Copies the file into the folder while hashing it; the hash of what was copied.
bool CopyAndHash(const QString& strSource, const QString& strCopy, QByteArray& hash, QString& strError)
{
    QFile in(strSource);
    if (!in.open(QIODevice::ReadOnly)) {
        strError = QStringLiteral("cannot read %1").arg(strSource);
        return false;
    }
    QFile out(strCopy);
    // NewOnly refuses a file that already exists, so nothing is written over or through an earlier
    // one.
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        strError = QStringLiteral("cannot copy %1").arg(strSource);
        return false;
    }
    QCryptographicHash sha(QCryptographicHash::Sha256);
    QByteArray buf;
    while (!in.atEnd()) {
        buf = in.read(1 << 20);
        // An empty read counts as a failure only together with an error; the test after the loop
        // then reports it.
        if (buf.isEmpty() && in.error() != QFileDevice::NoError)
            break;
        sha.addData(buf);
        if (out.write(buf) != buf.size()) {
            strError = QStringLiteral("cannot copy %1").arg(strSource);
            return false;
        }
    }
    // QFile buffers its writes, so a full disk may show only at flush. The hash is handed out only
    // after this, so on failure the caller's value is unchanged.
    if (in.error() != QFileDevice::NoError || !out.flush()) {
        strError = QStringLiteral("cannot read %1").arg(strSource);
        return false;
    }
    hash = sha.result();
    return true;
}

// Creates the missing folders of rel below root. A part that exists must be a folder whose real
// place is still inside root. Folders made are added to pCreated.
bool EnsureFolders(const QString& strRoot, const QString& strRelative, QStringList* pCreated, QString& strError)
{
    // For "a/b" this visits root/a and then root/a/b. strRoot must be canonical, since IsInside
    // compares it with canonical paths.
    QString path = strRoot;
    for (const QString& part : strRelative.split(u'/', Qt::SkipEmptyParts)) {
        path += u'/' + part;
        struct stat st {};
        // lstat looks at a link itself instead of its target, so the branch below can judge the
        // link. If lstat fails for another reason than a missing folder, mkdir fails too and its
        // errno is reported.
        if (::lstat(Native(path).constData(), &st) != 0) {
            if (::mkdir(Native(path).constData(), 0755) != 0) {
                strError = QStringLiteral("cannot make the folder %1 (%2)")
                               .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
                return false;
            }
            if (pCreated)
                pCreated->append(path);
            continue;
        }
        if (S_ISLNK(st.st_mode)) {
            const QString real = QFileInfo(path).canonicalFilePath();
            // canonicalFilePath is empty for a link that leads nowhere. A link to a folder inside
            // the root is accepted and walked through.
            if (real.isEmpty() || !IsInside(strRoot, real) || !QFileInfo(real).isDir()) {
                strError = QStringLiteral("%1 leads outside the installation").arg(path);
                return false;
            }
        } else if (!S_ISDIR(st.st_mode)) {
            strError = QStringLiteral("a file stands where the folder %1 goes").arg(path);
            return false;
        }
    }
    return true;
}

// Closes the archive on every way out of a function. Copying is forbidden because two owners would
// close one handle twice. get() is null when the archive could not be opened, so callers test it
// first.
class CZipFile {
public:
    explicit CZipFile(const QString& strPath) : m_zip(unzOpen64(Native(strPath).constData())) {}
    ~CZipFile()
    {
        if (m_zip)
            unzClose(m_zip);
    }
    CZipFile(const CZipFile&) = delete;
    CZipFile& operator=(const CZipFile&) = delete;
    unzFile get() const { return m_zip; }

private:
    unzFile m_zip;
};

bool CurrentEntryInfo(unzFile zip, unz_file_info64& info, QString& strName)
{
    // The first call learns the length of the name, the second fetches it. The buffer has one byte
    // more for the terminating zero, which truncate then cuts off.
    if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return false;
    QByteArray raw(static_cast<qsizetype>(info.size_filename) + 1, '\0');
    if (unzGetCurrentFileInfo64(zip, &info, raw.data(), static_cast<uLong>(raw.size()), nullptr, 0, nullptr, 0) !=
        UNZ_OK)
        return false;
    raw.truncate(static_cast<qsizetype>(info.size_filename));
    strName = DecodeEntryName(info, raw);
    return true;
}

}  // namespace

// The packing tool and Verify both take the names from here, so they agree. An unknown number
// gives an empty string.
QString PayloadArchiveName(int nResource)
{
    switch (nResource) {
    case kPayloadProgram: return QStringLiteral("program.zip");
    case kPayloadPersonal: return QStringLiteral("personal.zip");
    case kPayloadMedia: return QStringLiteral("media.zip");
    default: return QString();
    }
}

// The order counts: Verify checks in this order, and the packing tool pairs its folder list with
// it by index.
QList<int> PayloadArchiveNumbers()
{
    return {kPayloadProgram, kPayloadPersonal, kPayloadMedia};
}

// Reads lines of a hash and a name into pairs of name and raw hash. On failure the list is empty
// and strError names the line or the repeated name. Empty text succeeds with an empty list.
bool ParsePayloadManifest(const QByteArray& text, QList<QPair<QString, QByteArray>>& arrEntries, QString& strError)
{
    arrEntries.clear();
    int nLine = 0;
    for (QByteArray line : text.split('\n')) {
        // Blank and comment lines are counted too, so the number in an error matches the line in
        // an editor.
        ++nLine;
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const qsizetype blank = line.indexOf(' ');
        // In "<64 digits>  program.zip" the first blank is at 64, and trimming the rest removes
        // the second one. A line without a blank gets an empty name and is refused below.
        QByteArray hex = blank < 0 ? line : line.left(blank);
        QByteArray name = blank < 0 ? QByteArray() : line.mid(blank + 1).trimmed();
        if (name.startsWith('*'))  // sha256sum's binary-mode mark
            name.remove(0, 1);
        bool bHex = hex.size() == 64;
        for (char c : hex)
            bHex = bHex && std::isxdigit(static_cast<unsigned char>(c));
        const QString strName = QString::fromUtf8(name);
        // Only a bare file name is accepted, never a path out of the payload folder.
        if (!bHex || strName.isEmpty() || strName.contains(u'/') || strName.contains(u'\\') || strName == u"." ||
            strName == u"..") {
            strError = QStringLiteral("manifest line %1 is malformed").arg(nLine);
            arrEntries.clear();
            return false;
        }
        for (const auto& e : arrEntries) {
            // Two hashes for one name would leave open which one counts, so a repeat is refused
            // even when both are equal.
            if (e.first == strName) {
                strError = QStringLiteral("manifest lists %1 twice").arg(strName);
                arrEntries.clear();
                return false;
            }
        }
        arrEntries.append({strName, QByteArray::fromHex(hex)});
    }
    return true;
}

CUpgradePayload::CUpgradePayload() = default;
CUpgradePayload::~CUpgradePayload() = default;

// Succeeds only when the signature, the manifest and each archive present are in order. The
// signature comes before parsing, so unsigned text is not interpreted. Calling it again deletes
// the copies of the previous call, and paths from ArchivePath then lead nowhere.
bool CUpgradePayload::Verify(const QString& strPayloadFolder, QString& strError, const QString& strReleaseKeyFile)
{
    m_bVerified = false;
    m_bSigned = false;
    m_arrArchives.clear();
    m_pCopies.reset();
    const QString folder = QDir::cleanPath(strPayloadFolder);
    QFile manifest(folder + u'/' + QLatin1String(kszPayloadManifest));
    if (!manifest.open(QIODevice::ReadOnly)) {
        strError = QStringLiteral("no manifest in %1").arg(folder);
        return false;
    }
    if (manifest.size() > kManifestMaxBytes) {
        strError = QStringLiteral("the manifest is too large");
        return false;
    }
    // Read once: the bytes whose signature is checked are the same bytes that are parsed.
    const QByteArray manifestText = manifest.readAll();
    // Hashes only prove the archives match the manifest; whoever built them could write both.
    if (!VerifyWithInstalledKey(manifestText, folder + u'/' + QLatin1String(kszManifestSignature), strReleaseKeyFile,
                                strError)) {
        strError = QStringLiteral("the release is not trusted: %1").arg(strError);
        return false;
    }
    // Says only that the signature held. A later step can still fail, so m_bVerified alone opens
    // ArchivePath.
    m_bSigned = true;
    PrintMessage("KT420MiniUpgrade : manifest signature verified\n");
    QList<QPair<QString, QByteArray>> arrEntries;
    if (!ParsePayloadManifest(manifestText, arrEntries, strError))
        return false;

    // Private copies: a folder of our own (mode 0700), so the file checked is the file read.
    m_pCopies = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/KT420MiniUpgrade-XXXXXX"));
    if (!m_pCopies->isValid()) {
        strError = QStringLiteral("no private work folder");
        return false;
    }
    // An archive must be both listed and present, or neither. Listed but absent, or present but
    // unlisted, refuses the whole release.
    for (int nResource : PayloadArchiveNumbers()) {
        const QString name = PayloadArchiveName(nResource);
        const QString source = folder + u'/' + name;
        const QByteArray* pExpected = nullptr;
        for (const auto& e : arrEntries) {
            if (e.first == name)
                pExpected = &e.second;
        }
        const bool bPresent = QFileInfo(source).isFile();
        if (!pExpected && !bPresent)
            continue;  // this release does not carry it
        if (!pExpected) {
            strError = QStringLiteral("%1 is not in the manifest").arg(name);
            return false;
        }
        if (!bPresent) {
            strError = QStringLiteral("%1 is missing").arg(name);
            return false;
        }
        const QString copy = m_pCopies->filePath(name);
        QByteArray hash;
        if (!CopyAndHash(source, copy, hash, strError))
            return false;
        // Both sides are the raw 32 bytes, as the parser has already decoded the hex digits, so
        // their upper or lower case does not matter.
        if (hash != *pExpected) {
            strError = QStringLiteral("%1 does not match its hash").arg(name);
            return false;
        }
        // Records the copy and not the source, so a change in the payload folder after this point
        // has no effect.
        m_arrArchives.append({nResource, copy});
        PrintMessage("KT420MiniUpgrade : %s verified (SHA-256 %s)\n", qUtf8Printable(name), hash.toHex().constData());
    }
    if (m_arrArchives.isEmpty()) {
        strError = QStringLiteral("the payload carries no archive");
        return false;
    }
    m_bVerified = true;
    return true;
}

// Empty before a successful Verify and for an archive this release does not carry. The path stays
// valid as long as this object keeps its temporary folder.
QString CUpgradePayload::ArchivePath(int nResource) const
{
    if (!m_bVerified)
        return QString();
    for (const auto& a : m_arrArchives) {
        if (a.first == nResource)
            return a.second;
    }
    return QString();
}

// Turns an entry name into a clean relative path, or answers an empty string and the reason.
// "a//b/" gives "a/b", while "../x", "/x" and "C:x" are refused. The slash at the end is lost, so
// a caller must look at the original name to tell a folder.
QString SafeArchiveEntryPath(const QString& strEntry, QString* pstrReason)
{
    auto refuse = [&](const char* why) {
        if (pstrReason)
            *pstrReason = QString::fromLatin1(why);
        return QString();
    };
    if (strEntry.isEmpty())
        return refuse("empty name");
    for (QChar c : strEntry) {
        // This includes the zero character, which a QString can hold but which would cut the
        // native path short.
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return refuse("control character in the name");
    }
    if (strEntry.contains(u'\\'))
        return refuse("backslash in the name");
    if (strEntry.startsWith(u'/'))
        return refuse("absolute name");
    if (strEntry.size() >= 2 && strEntry[1] == u':' && strEntry[0].isLetter())
        return refuse("drive letter");
    QStringList parts;
    for (const QString& part : strEntry.split(u'/', Qt::SkipEmptyParts)) {
        // Refused rather than resolved, so "a/../b" fails although it would stay inside the
        // folder.
        if (part == u"." || part == u"..")
            return refuse("\".\" or \"..\" in the name");
        parts.append(part);
    }
    if (parts.isEmpty())
        return refuse("empty name");
    // Only the first part matters, because the work folders lie directly in the target root.
    if (parts.first().startsWith(QLatin1String(kszWorkPrefix)))
        return refuse("name of the upgrader's work folder");
    return parts.join(u'/');
}

// Reads one entry into memory, up to and including nMaxBytes. On failure data is empty, so no
// partial content reaches the caller.
bool ReadArchiveEntry(const QString& strArchive, const QString& strEntry, QByteArray& data, qint64 nMaxBytes)
{
    data.clear();
    CZipFile zip(strArchive);
    if (!zip.get())
        return false;
    if (unzLocateFile(zip.get(), strEntry.toUtf8().constData(), 2 /* without regard to case */) != UNZ_OK)
        return false;
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(zip.get(), &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK ||
        static_cast<qint64>(info.uncompressed_size) > nMaxBytes)
        return false;
    if (unzOpenCurrentFile(zip.get()) != UNZ_OK)
        return false;
    char buf[kChunkBytes];
    int n;
    while ((n = unzReadCurrentFile(zip.get(), buf, sizeof buf)) > 0) {
        data.append(buf, n);
        // The size in the header is only a claim, so the bytes really unpacked are counted as
        // well.
        if (data.size() > nMaxBytes)
            break;
    }
    const int closeRc = unzCloseCurrentFile(zip.get());
    // Leaving the loop over the limit keeps n above 0, and a read error makes it negative; both
    // count as failure. The close reports a wrong checksum.
    if (n != 0 || closeRc != UNZ_OK) {
        data.clear();
        return false;
    }
    return true;
}

// Leaving without a Commit undoes everything, including staging that never got as far as a move.
// After a failed Commit the lists are already empty and this does nothing more.
CInstallTransaction::~CInstallTransaction()
{
    if (!m_bCommitted)
        Rollback();
}

// Folders are not counted. After Commit or Rollback the answer is 0, because Cleanup clears the
// targets.
int CInstallTransaction::StagedFileCount() const
{
    int n = 0;
    for (const Target& t : m_arrTargets) {
        for (const Staged& s : t.arrEntries)
            n += s.bFolder ? 0 : 1;
    }
    return n;
}

// Unpacks one archive into a work folder and replaces no installed file. After a false answer the
// half-filled target stays registered, so Commit must not follow; Rollback or the destructor
// removes it.
bool CInstallTransaction::StageArchive(const QString& strArchive, const QString& strTargetFolder,
                                       const UnpackProgress& progress, QString& strError)
{
    if (strTargetFolder.isEmpty() || !QDir().mkpath(strTargetFolder)) {
        strError = QStringLiteral("cannot make the folder %1").arg(strTargetFolder);
        return false;
    }
    Target target;
    // Made canonical here because the later IsInside tests compare it with canonical paths.
    target.strRoot = QFileInfo(strTargetFolder).canonicalFilePath();
    if (target.strRoot.isEmpty() || target.strRoot == u"/") {
        strError = QStringLiteral("unusable target folder %1").arg(strTargetFolder);
        return false;
    }
    if (::access(Native(target.strRoot).constData(), W_OK) != 0) {
        strError = QStringLiteral("no write access to %1").arg(target.strRoot);
        return false;
    }
    target.strStaging = MakeWorkFolder(target.strRoot, "stage");
    target.strBackup = MakeWorkFolder(target.strRoot, "backup");
    // Registered before any entry, so a failure below still removes both folders.
    m_arrTargets.append(target);
    Target& t = m_arrTargets.last();
    if (t.strStaging.isEmpty() || t.strBackup.isEmpty()) {
        strError = QStringLiteral("cannot make a work folder in %1").arg(t.strRoot);
        return false;
    }

    CZipFile zip(strArchive);
    unz_global_info64 gi{};
    if (!zip.get() || unzGetGlobalInfo64(zip.get(), &gi) != UNZ_OK) {
        strError = QStringLiteral("%1 is not a readable ZIP archive").arg(QFileInfo(strArchive).fileName());
        return false;
    }
    // Only what the archive claims; the loop below counts the entries it really meets.
    const int nEntries = static_cast<int>(gi.number_entry);
    if (progress.fnBegin)
        progress.fnBegin(nEntries);

    QSet<QString> known;
    int i = 0;
    // The loop ends the same way at the last entry and at a read error. The count after it tells
    // them apart: with 120 announced and 118 met, the archive is damaged.
    for (int rc = unzGoToFirstFile(zip.get()); rc == UNZ_OK; rc = unzGoToNextFile(zip.get()), ++i) {
        unz_file_info64 info{};
        QString name;
        if (!CurrentEntryInfo(zip.get(), info, name)) {
            strError = QStringLiteral("entry %1 cannot be read").arg(i);
            return false;
        }
        if (progress.fnEntry)
            progress.fnEntry(i, name);
        QString reason;
        const QString rel = SafeArchiveEntryPath(name, &reason);
        if (rel.isEmpty() || IsSymlinkEntry(info)) {
            strError = QStringLiteral("entry \"%1\" refused: %2")
                           .arg(name.left(200), rel.isEmpty() ? reason : QStringLiteral("link entry"));
            return false;
        }
        const bool bFolder = name.endsWith(u'/');
        QString err;
        // "data/img/a.png" gives "data/img" and "a.png" gives nothing. An archive need not list
        // its folders, so the parent is made for each file.
        const QString parent = bFolder ? rel : rel.section(u'/', 0, -2);
        if (!parent.isEmpty() && !EnsureFolders(t.strStaging, parent, nullptr, err)) {
            strError = QStringLiteral("entry \"%1\": %2").arg(name.left(200), err);
            return false;
        }
        if (!bFolder) {
            if (unzOpenCurrentFile(zip.get()) != UNZ_OK) {
                strError = QStringLiteral("entry \"%1\" cannot be opened").arg(name.left(200));
                return false;
            }
            char buf[kChunkBytes];
            // The first chunk is read before the file is created, so a private key leaves nothing
            // in the staging folder. An empty entry gives 0 and still becomes an empty file.
            int n = unzReadCurrentFile(zip.get(), buf, sizeof buf);
            if (n > 0 && LooksLikePrivateKey(QByteArray::fromRawData(buf, n))) {
                unzCloseCurrentFile(zip.get());
                PrintMessage("KT420MiniUpgrade : \"%s\" is a private key, left out (each installation makes its own)\n",
                             qUtf8Printable(rel));
                m_arrSkipped.append(rel);
                if (progress.fnEntryDone)
                    progress.fnEntryDone(i);
                // The entry is not added to arrEntries, so Commit leaves a key already installed
                // under that name as it is.
                continue;
            }
            const QString path = t.strStaging + u'/' + rel;
            // O_TRUNC lets a repeated entry replace the earlier data, and O_NOFOLLOW refuses a
            // link as the last part. The umask reduces the mode here, for example 0755 to 0700
            // under 077, which fchmod puts right after writing.
            const int fd = ::open(Native(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC,
                                  FileModeOf(info));
            if (fd < 0) {
                unzCloseCurrentFile(zip.get());
                strError = QStringLiteral("entry \"%1\" cannot be written (%2)")
                               .arg(name.left(200), QString::fromLocal8Bit(std::strerror(errno)));
                return false;
            }
            bool bWritten = true;
            while (n > 0 && bWritten) {
                bWritten = ::write(fd, buf, static_cast<size_t>(n)) == n;
                if (bWritten)
                    n = unzReadCurrentFile(zip.get(), buf, sizeof buf);
            }
            const int closeRc = unzCloseCurrentFile(zip.get());  // UNZ_CRCERROR on a damaged entry
            ::fchmod(fd, FileModeOf(info));
            // Set after the last write, which would otherwise move the time to now. Commit only
            // renames the file, so the time stays with it.
            SetFileTime(fd, info);
            const bool bClosed = ::close(fd) == 0;
            if (!bWritten || n < 0 || closeRc != UNZ_OK || !bClosed) {
                strError = QStringLiteral("entry \"%1\" is damaged or cannot be written").arg(name.left(200));
                return false;
            }
        }
        // Listing the name twice would make CommitTarget rename a staged file that has already
        // gone.
        if (!known.contains(rel)) {  // a repeated entry replaces the earlier one's data
            known.insert(rel);
            t.arrEntries.append({rel, bFolder});
        }
        if (progress.fnEntryDone)
            progress.fnEntryDone(i);
    }
    if (i != nEntries) {
        strError = QStringLiteral("the archive's directory is damaged");
        return false;
    }
    return true;
}

// Moves the staged files of one target into place, in archive order. Each finished move is noted
// in m_arrMoved, so on failure Rollback undoes exactly those; the file that failed is put right
// here.
bool CInstallTransaction::CommitTarget(Target& t, QString& strError)
{
    int nBackup = 0;
    for (const Staged& s : t.arrEntries) {
        const QString parent = s.bFolder ? s.strRelative : s.strRelative.section(u'/', 0, -2);
        if (!parent.isEmpty() && !EnsureFolders(t.strRoot, parent, nullptr, strError))
            return false;
        if (s.bFolder)
            continue;
        const QString dst = t.strRoot + u'/' + s.strRelative;
        // Resolved again after EnsureFolders, so the rename goes to a folder whose real place is
        // inside the root. An empty result counts as outside.
        const QString realParent = QFileInfo(QFileInfo(dst).absolutePath()).canonicalFilePath();
        if (!IsInside(t.strRoot, realParent)) {
            strError = QStringLiteral("%1 leads outside the installation").arg(dst);
            return false;
        }
        Moved moved{dst, QString()};
        bool bMovedAside = false;
        struct stat st {};
        if (::lstat(Native(dst).constData(), &st) == 0) {
            if (S_ISDIR(st.st_mode)) {
                strError = QStringLiteral("a folder stands where the file %1 goes").arg(dst);
                return false;
            }
            // The old file keeps a second name until the end; the new one then replaces it in one
            // step, so the file is never missing and a running program still shows its own path.
            // A link in the way is replaced itself, never followed.
            moved.strBackup = t.strBackup + u'/' + QString::number(++nBackup);
            if (::link(Native(dst).constData(), Native(moved.strBackup).constData()) != 0) {
                // Where a hard link cannot be made, the old file itself is moved away. The target
                // name is then missing until the next rename.
                bMovedAside = true;
                if (::rename(Native(dst).constData(), Native(moved.strBackup).constData()) != 0) {
                    strError =
                        QStringLiteral("cannot replace %1 (%2)").arg(dst, QString::fromLocal8Bit(std::strerror(errno)));
                    return false;
                }
            }
        }
        const QString src = t.strStaging + u'/' + s.strRelative;
        if (::rename(Native(src).constData(), Native(dst).constData()) != 0) {
            // Kept at once, because the calls below can overwrite errno before the message is
            // built.
            const int e = errno;
            if (bMovedAside)
                ::rename(Native(moved.strBackup).constData(), Native(dst).constData());
            else if (!moved.strBackup.isEmpty())
                ::unlink(Native(moved.strBackup).constData());
            strError = QStringLiteral("cannot install %1 (%2)").arg(dst, QString::fromLocal8Bit(std::strerror(e)));
            return false;
        }
        // An empty strBackup means that no file stood there before, and Rollback then deletes the
        // new one.
        m_arrMoved.append(moved);
    }
    return true;
}

// Installs every staged target or none: a failure in the second target also takes back the files
// of the first.
bool CInstallTransaction::Commit(QString& strError)
{
    for (Target& t : m_arrTargets) {
        if (!CommitTarget(t, strError)) {
            PrintMessage("KT420MiniUpgrade : %s, putting the old files back\n", qUtf8Printable(strError));
            Rollback();
            return false;
        }
    }
    // From here the destructor no longer rolls back. Cleanup then deletes the backups, so the old
    // files cannot be restored afterwards.
    m_bCommitted = true;
    m_arrMoved.clear();
    Cleanup();
    return true;
}

void CInstallTransaction::Rollback()
{
    // Undone from last to first, the reverse of the order in which the files were installed.
    // Renaming a backup over the new file restores it in one step.
    for (qsizetype i = m_arrMoved.size() - 1; i >= 0; --i) {
        const Moved& m = m_arrMoved[i];
        if (m.strBackup.isEmpty())
            ::unlink(Native(m.strTarget).constData());
        else if (::rename(Native(m.strBackup).constData(), Native(m.strTarget).constData()) != 0) {
            PrintMessage("KT420MiniUpgrade : cannot put back %s, its old copy stays in %s\n",
                         qUtf8Printable(m.strTarget), qUtf8Printable(m.strBackup));
            // Keeps the backup folders of every target, since one of them holds the only old copy
            // of this file.
            m_bKeepBackups = true;
        }
    }
    m_arrMoved.clear();
    Cleanup();
}

// Removes the work folders; an empty name means that folder was never made. Clearing the targets
// makes a second call do nothing.
void CInstallTransaction::Cleanup()
{
    for (const Target& t : m_arrTargets) {
        if (!t.strStaging.isEmpty())
            DeleteFolderTree(t.strStaging, TRUE);
        if (!t.strBackup.isEmpty() && !m_bKeepBackups)
            DeleteFolderTree(t.strBackup, TRUE);
    }
    m_arrTargets.clear();
}
