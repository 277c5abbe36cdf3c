/*
 * Builds paths under the data root, the program folder and the temporary work folder, splits
 * stored Windows-style paths, and groups, lists and deletes the files they name. Most builders go
 * through Join, which turns backslashes in the name into "/" and sets a separator between folder
 * and name; the splitting functions work on the text alone and never touch the disk. The
 * song-grouping functions rest on those splitters and expect files of one song to be neighbours in
 * their input. The created root, the temporary folder and the base folder are kept for the whole
 * process and are read and written under g_mutex.
 */
#include "shell/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstring>
#include <mutex>

#include "platform/DataRoot.h"
#include "platform/KeptFile.h"
#include "shell/Log.h"
#include "shell/SortedStringArray.h"
#include "shell/StdioFileEx.h"

namespace {

// Guards the four strings below. It is not recursive, so code that holds it must not call AppRoot,
// TempWorkFolder, SetBaseFolder or AppendToBaseFolder.
std::mutex g_mutex;
QString g_strCreatedRoot;     // the data root whose folder was made already
QString g_strTempWorkFolder;  // the checked temporary work folder of this run
QString g_strTempWorkRoot;    // the data root it belongs to
// While this is empty, Join returns the name alone, so the first append gives a relative path.
QString g_strBaseFolder;      // AppendToBaseFolder

bool IsSep(QChar c)
{
    return c == u'/' || c == u'\\';
}

// Folder + one separator + the name without its leading separators; backslashes in the name are
// read as separators.
QString Join(const QString& strFolder, const QString& strName)
{
    if (strName.isEmpty())
        return strFolder;
    // Leading separators are dropped so that a rooted name still lands inside the folder: "/data"
    // and "\History\a.txt" give "/data/History/a.txt".
    qsizetype i = 0;
    while (i < strName.size() && IsSep(strName[i]))
        ++i;
    QString name = NativePath(strName.mid(i));
    if (strFolder.isEmpty())
        return name;
    if (strFolder.endsWith(u'/'))
        return strFolder + name;
    return strFolder + u'/' + name;
}

// The folder is made once for each new root value, not on every path request; when DataRoot
// answers with another root, the next call makes that one.
QString AppRoot()
{
    const QString root = platform::DataRoot();
    std::lock_guard lock(g_mutex);
    if (g_strCreatedRoot != root) {
        QDir().mkpath(root);
        g_strCreatedRoot = root;
    }
    return root;
}

// A folder that is ours alone: a real directory (no link), owned by this user, mode 0700.
bool MakePrivateFolder(const QString& strPath)
{
    const QByteArray path = QFile::encodeName(strPath);
    // EEXIST is no failure here: the checks below decide whether what already sits at the name can
    // be used.
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st {};
    // lstat looks at the entry itself, so a link fails S_ISDIR even when it points to a proper
    // directory.
    if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return false;
    // Reached only for a directory this user owns. An existing folder with mode 0755, for example,
    // is narrowed to 0700; if that fails, the folder is refused.
    if ((st.st_mode & 0777) != 0700 && ::chmod(path.constData(), 0700) != 0)
        return false;
    return true;
}

// Gives the folder with a trailing "/", because GetTempWorkPath appends the name directly.
QString TempWorkFolder()
{
    const QString root = platform::DataRoot();
    QString strNote;
    QString folder;
    {
        std::lock_guard lock(g_mutex);
        // The remembered folder serves only while the root is the same and the folder still
        // exists; one deleted during the run is made again below.
        if (g_strTempWorkRoot == root && QFileInfo(g_strTempWorkFolder).isDir())
            return g_strTempWorkFolder;
        const QString parent = root + QStringLiteral("/tmp");
        QDir().mkpath(root);
        // The parent comes first, since mkdir makes a single level and the inner folder could not
        // be made without it.
        if (MakePrivateFolder(parent) && MakePrivateFolder(parent + u'/' + AppIdentifier()))
            folder = parent + u'/' + AppIdentifier() + u'/';
        if (folder.isEmpty()) {
            // Someone else's folder or a link sits at the fixed name: take a fresh private one.
            QByteArray tmpl = QFile::encodeName(root + QStringLiteral("/tmpwork-XXXXXX"));
            // mkdtemp creates the folder with mode 0700 and writes the chosen name over the X's in
            // tmpl, so tmpl is decoded only after the call.
            if (::mkdtemp(tmpl.data()))
                folder = QFile::decodeName(tmpl) + u'/';
            strNote = QStringLiteral("GetTempWorkPath : %1 is not a private folder, using %2\n")
                          .arg(parent + u'/' + AppIdentifier(), folder);
        }
        g_strTempWorkFolder = folder;
        g_strTempWorkRoot = root;
    }
    // Printed after the lock is released: logging code that asked for one of these paths would
    // otherwise wait for a mutex its own thread holds.
    if (!strNote.isEmpty())
        PrintMessageText(strNote);
    return folder;
}

// The first three fields of one mounts line; device and mount point are already unescaped.
struct MountEntry {
    QString strDevice;
    QString strMountPoint;
    QString strType;
};

QString UnescapeMountField(const QByteArray& field)
{
    // /proc/self/mounts writes blanks and a few others as \040-style octal escapes.
    QByteArray out;
    for (int i = 0; i < field.size(); ++i) {
        // Three more characters must follow the backslash. In "My\040Disk" the digits 040 are
        // octal for 32, a blank, and the index then skips them.
        if (field[i] == '\\' && i + 3 < field.size()) {
            bool ok = false;
            const int v = field.mid(i + 1, 3).toInt(&ok, 8);
            // If the three characters are not an octal number, the backslash is kept as an
            // ordinary character.
            if (ok) {
                out.append(static_cast<char>(v));
                i += 3;
                continue;
            }
        }
        out.append(field[i]);
    }
    // Decoding waits until all bytes are collected, so a multi-byte character is not decoded in
    // pieces.
    return QFile::decodeName(out);
}

QList<MountEntry> ReadMounts()
{
    QList<MountEntry> mounts;
    QFile f(QStringLiteral("/proc/self/mounts"));
    if (!f.open(QIODevice::ReadOnly))
        return mounts;
    const QList<QByteArray> lines = f.readAll().split('\n');
    for (const QByteArray& line : lines) {
        // The split must come before unescaping: a blank inside a mount point is still \040 here
        // and does not break the field in two.
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() < 3)
            continue;
        mounts.append({UnescapeMountField(fields[0]), UnescapeMountField(fields[1]), QString::fromLatin1(fields[2])});
    }
    return mounts;
}

// Network mounts have no "/dev/" device, so they are recognised by type. An entry such as "tmpfs
// /run tmpfs" meets neither test and is left out.
bool IsRealVolume(const MountEntry& m)
{
    static const QStringList kNetwork = {QStringLiteral("nfs"),  QStringLiteral("nfs4"),  QStringLiteral("cifs"),
                                         QStringLiteral("smb3"), QStringLiteral("sshfs"), QStringLiteral("fuse.sshfs")};
    return m.strDevice.startsWith(QStringLiteral("/dev/")) || kNetwork.contains(m.strType);
}

// The result keeps its dot, so callers compare with ".mp3", not "mp3"; a name without a dot gives
// an empty string.
QString LowerExt(const QString& strPath)
{
    QString ext;
    GetFileExtensionOfPath(strPath, ext);
    return ext.toLower();
}

// The base name as the song-file grouping compares it: an ".mp3" whose base ends with "-" is
// compared without its trailing "-" characters.
QString GroupBase(const QString& strFileName)
{
    QString base;
    GetFileTitleOfPath(strFileName, base);
    if (LowerExt(strFileName) == QStringLiteral(".mp3")) {
        // "Song-.mp3" and "Song--.mp3" both become "Song" and so group with "Song.cdg";
        // "Song-.cdg" would keep its dash.
        while (base.endsWith(u'-'))
            base.chop(1);
    }
    return base;
}

bool EndsWithDashMp3(const QString& strFileName)
{
    return strFileName.endsWith(QStringLiteral("-.mp3"), Qt::CaseInsensitive);
}

}  // namespace

QString AppIdentifier()
{
    return QStringLiteral("{6F2C1B7E-4A3D-4C59-9E1A-2B7D5C8E0F41}");
}

QString NativePath(const QString& strPath)
{
    QString s = strPath;
    s.replace(u'\\', u'/');
    return s;
}

QString GetDocumentsAppPath(const QString& strName)
{
    return Join(AppRoot(), strName);
}

QString GetSystemDriveAppPath(const QString& strName)
{
    return Join(AppRoot(), strName);
}

QString GetExeDirPath(const QString& strName)
{
    return Join(platform::ProgramFolder(), strName);
}

// Only ffmpeg itself is searched for. Another name is joined to the same folder without a check
// that it exists there.
QString GetScreenRecorderFfmpegPath(const QString& strName)
{
    const QString exe = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (exe.isEmpty())
        return QString();
    return Join(QFileInfo(exe).absolutePath(), strName);
}

QString GetTempWorkPath(const QString& strName)
{
    QString path = TempWorkFolder() + NativePath(strName);
    // Repeated because one pass is not enough for longer runs: "////" first becomes "//" and only
    // then "/".
    while (path.contains(QStringLiteral("//")))
        path.replace(QStringLiteral("//"), QStringLiteral("/"));
    return path;
}

QString GetMyDocumentsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString GetDefaultSongFolder()
{
    return QDir::homePath() + QStringLiteral("/Karaoke Songs");
}

QStringList GetVolumeRoots()
{
    QStringList roots;
    for (const MountEntry& m : ReadMounts()) {
        // A mount point that occurs twice in the table is listed once, at its first position.
        if (IsRealVolume(m) && !roots.contains(m.strMountPoint))
            roots.append(m.strMountPoint);
    }
    return roots;
}

char16_t GetDriveLetterOfPath(const QString& strPath)
{
    // The size test must come first, as it protects the index accesses. The limit of 128 rejects
    // accented and other non-ASCII letters that isLetter would accept, so "d:\x" gives 'D' but
    // "é:\x" gives 0.
    if (strPath.size() >= 2 && strPath[1] == u':' && strPath[0].isLetter() && strPath[0].unicode() < 128)
        return strPath[0].toUpper().unicode();
    return 0;
}

BOOL GetFolderOfPath(const QString& strPath, QString& strFolder)
{
    qsizetype cut = -1;
    for (qsizetype i = strPath.size() - 1; i >= 0; --i) {
        if (IsSep(strPath[i])) {
            cut = i;
            break;
        }
    }
    if (cut < 0) {
        // A bare "C:name" keeps its drive.
        strFolder = GetDriveLetterOfPath(strPath) ? strPath.left(2) : QString();
        return TRUE;
    }
    // The separator stays on: "D:\Songs\a.mp3" gives "D:\Songs\".
    strFolder = strPath.left(cut + 1);
    // Runs of one kind of separator shrink to a single one; a mixed pair such as "\/" is left as
    // it is.
    while (strFolder.contains(QStringLiteral("\\\\")))
        strFolder.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
    while (strFolder.contains(QStringLiteral("//")))
        strFolder.replace(QStringLiteral("//"), QStringLiteral("/"));
    return TRUE;
}

BOOL GetFileNameOfPath(const QString& strPath, QString& strName)
{
    qsizetype start = 0;
    for (qsizetype i = strPath.size() - 1; i >= 0; --i) {
        if (IsSep(strPath[i])) {
            start = i + 1;
            break;
        }
    }
    // A start of 0 means no separator was found, since one at index 0 would give 1. The drive is
    // then skipped, so "C:a.mp3" yields "a.mp3".
    if (start == 0 && GetDriveLetterOfPath(strPath))
        start = 2;
    strName = strPath.mid(start);
    return TRUE;
}

BOOL GetFileTitleOfPath(const QString& strPath, QString& strTitle)
{
    QString name;
    GetFileNameOfPath(strPath, name);
    // The search runs on the name alone, so a dot in a folder does not count. Only the last dot
    // splits: "a.b.mp3" gives "a.b", and ".mp3" gives an empty title.
    const qsizetype dot = name.lastIndexOf(u'.');
    strTitle = dot < 0 ? name : name.left(dot);
    return TRUE;
}

BOOL GetFileExtensionOfPath(const QString& strPath, QString& strExt)
{
    QString name;
    GetFileNameOfPath(strPath, name);
    const qsizetype dot = name.lastIndexOf(u'.');
    // The dot belongs to the extension; without a dot the result is empty.
    strExt = dot < 0 ? QString() : name.mid(dot);
    return TRUE;
}

DWORD GetVolumeInfo(const QString& strRoot, QString* pstrLabel, QString* pstrFileSystem)
{
    // Both outputs are emptied first, so a caller never keeps old text when 0 is returned. Either
    // pointer may be null if that answer is not wanted.
    if (pstrLabel)
        pstrLabel->clear();
    if (pstrFileSystem)
        pstrFileSystem->clear();
    // Links are resolved so that the path can be compared with mount points; a path that does not
    // exist comes back empty and ends in 0.
    const QString path = QFileInfo(NativePath(strRoot)).canonicalFilePath();
    struct statvfs sv {};
    if (path.isEmpty() || ::statvfs(QFile::encodeName(path).constData(), &sv) != 0)
        return 0;
    // The longest mount point that holds the path.
    MountEntry best;
    for (const MountEntry& m : ReadMounts()) {
        // The added "/" keeps "/media/disk2/a" from counting as inside "/media/disk".
        const bool holds = path == m.strMountPoint || m.strMountPoint == QStringLiteral("/") ||
                           path.startsWith(m.strMountPoint + u'/');
        // With ">=" the later of two mounts on the same point wins, as it covers the earlier one.
        // For "/media/disk/a", "/" is taken first and then replaced by the longer "/media/disk".
        if (holds && m.strMountPoint.size() >= best.strMountPoint.size())
            best = m;
    }
    if (pstrFileSystem)
        *pstrFileSystem = best.strType;
    if (pstrLabel && best.strDevice.startsWith(QStringLiteral("/dev/"))) {
        // The label entries are links to device nodes, so both sides are resolved to the real node
        // before they are compared.
        const QString device = QFileInfo(best.strDevice).canonicalFilePath();
        QDir labels(QStringLiteral("/dev/disk/by-label"));
        // QDir::System is needed because the links lead to device nodes, which a listing of plain
        // files leaves out.
        for (const QFileInfo& fi : labels.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
            if (fi.canonicalFilePath() == device) {
                // udev escapes blanks as \x20.
                QString label = fi.fileName();
                label.replace(QStringLiteral("\\x20"), QStringLiteral(" "));
                *pstrLabel = label;
                break;
            }
        }
    }
    return static_cast<DWORD>(sv.f_flag);
}

BOOL FileExistsInFolder(const QString& strFolder, const QString& strNames)
{
    const QString name = strNames.section(u';', 0, 0);
    if (name.isEmpty())
        return FALSE;
    const QString folder = NativePath(strFolder);
    // The exact name is tried first, which saves listing the folder. It is also the only test that
    // can find a name with a sub-folder in it, as the filter below sees entry names of this folder
    // alone.
    if (!name.contains(u'*') && !name.contains(u'?') && QFileInfo::exists(Join(folder, name)))
        return TRUE;
    // An empty folder means the current directory.
    QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
    // Without QDir::CaseSensitive the name filter matches regardless of case.
    dir.setNameFilters({NativePath(name)});
    dir.setFilter(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    return dir.entryList().isEmpty() ? FALSE : TRUE;
}

namespace {

// Takes the group and other bits off the entry and, for a folder, off all it holds. Links are never
// followed: what they point at is not the root's to change.
void MakePrivateAt(int nParent, const char* pszName, bool bRoot, int& nFolders, int& nFiles)
{
    struct stat st {};
    // The root itself may be reached through a link the user made.
    if (::fstatat(nParent, pszName, &st, bRoot ? 0 : AT_SYMLINK_NOFOLLOW) != 0 || st.st_uid != ::geteuid())
        return;
    // Sockets, pipes, devices and, below the root, links stop here unchanged.
    if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode))
        return;
    // Only the owner's bits survive: 0755 becomes 0700 and 0644 becomes 0600. Entries that are
    // already private are neither changed nor counted.
    if ((st.st_mode & 077) != 0 && ::fchmodat(nParent, pszName, st.st_mode & 0700, 0) == 0)
        ++(S_ISDIR(st.st_mode) ? nFolders : nFiles);
    if (!S_ISDIR(st.st_mode))
        return;
    // O_NOFOLLOW repeats the link rule at the open, since the name could have been replaced after
    // fstatat looked at it.
    const int fd = ::openat(nParent, pszName, O_RDONLY | O_DIRECTORY | O_CLOEXEC | (bRoot ? 0 : O_NOFOLLOW));
    if (fd < 0)
        return;
    DIR* pDir = ::fdopendir(fd);
    // After a successful fdopendir the stream owns fd and closedir closes it, so fd is closed by
    // hand only on this failure.
    if (!pDir) {
        ::close(fd);
        return;
    }
    while (const dirent* e = ::readdir(pDir)) {
        // "." would recurse without end and ".." would lead out of the root. Children are reached
        // through fd, which therefore stays open until the whole sub-tree is done.
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
            MakePrivateAt(fd, e->d_name, false, nFolders, nFiles);
    }
    ::closedir(pDir);
}

}  // namespace

void MakeDataRootPrivate()
{
    const QString root = AppRoot();
    int nFolders = 0, nFiles = 0;
    // AT_FDCWD applies to the root alone; everything below is addressed relative to its opened
    // parent folder.
    MakePrivateAt(AT_FDCWD, QFile::encodeName(root).constData(), true, nFolders, nFiles);
    if (nFolders + nFiles > 0)
        PrintMessage("data root %s was open to others: %d folders made 0700, %d files made owner-only\n",
                     qUtf8Printable(root), nFolders, nFiles);
}

bool WriteBufferToFile(const QString& strPath, const QByteArray& bytes)
{
    return platform::ReplaceKeptFile(NativePath(strPath), bytes);
}

QByteArray ReadFileToBuffer(const QString& strPath)
{
    QFile f(NativePath(strPath));
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

// Unlike the form above, this one tells an unreadable file (-1) from an empty one (0). No
// terminating zero is added to the buffer.
qint64 ReadFileToBuffer(const QString& strPath, char* pBuffer, qint64 nSize)
{
    if (!pBuffer || nSize < 0)
        return -1;
    QFile f(NativePath(strPath));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    return f.read(pBuffer, nSize);
}

void DeleteFolderTree(const QString& strFolder, BOOL bRemoveFolder, const QString& strPattern)
{
    const QString folder = NativePath(strFolder);
    // cleanPath also catches other spellings of the file-system root, such as "/a/..".
    if (folder.isEmpty() || QDir::cleanPath(folder) == QStringLiteral("/"))
        return;
    QFileInfo self(folder);
    if (self.isSymLink() || !self.isDir())
        return;
    QDir dir(folder);
    // In a Qt filter "*.*" would demand a dot in the name, so the Windows way of saying "all
    // files" is turned into "*".
    const QString pattern = (strPattern.isEmpty() || strPattern == QStringLiteral("*.*")) ? QStringLiteral("*")
                                                                                          : NativePath(strPattern);
    const auto all = QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    for (const QFileInfo& fi : dir.entryInfoList({pattern}, QDir::Files | all)) {
        if (!fi.isDir() || fi.isSymLink())
            QFile::remove(fi.filePath());
    }
    // The pattern limits only the files directly in this folder. With "*.tmp", "a.txt" stays here,
    // but each sub-folder goes with everything in it.
    for (const QFileInfo& fi : dir.entryInfoList(QDir::Dirs | all)) {
        if (fi.isSymLink())  // a link to a folder goes as a file; its target stays
            QFile::remove(fi.filePath());
        else
            DeleteFolderTree(fi.filePath(), TRUE, QString());
    }
    // rmdir removes only an empty folder, so one that still holds files the pattern spared is
    // kept.
    if (bRemoveFolder)
        QDir().rmdir(folder);
}

void MakeValidFileName(QString& strName)
{
    // Separators are in the list, so this is for a bare name, not a path: "AC/DC" becomes "AC DC".
    static const QString kBad = QStringLiteral("\\/:*?\"<>|");
    for (QChar& c : strName) {
        if (kBad.contains(c))
            c = u' ';
    }
}

int SplitSemicolonList(const QString& strText, QStringList& arrParts)
{
    arrParts.clear();
    // The cut comes before the split, so a part that crosses the limit arrives shortened. "a;;b"
    // gives two parts.
    const QStringList parts = strText.left(519).split(u';', Qt::SkipEmptyParts);
    arrParts = parts;
    return static_cast<int>(arrParts.size());
}

BOOL IsSongFileName(const QString& strPath)
{
    static const QStringList kExts = {QStringLiteral(".mp3"), QStringLiteral(".avi"), QStringLiteral(".wma"),
                                      QStringLiteral(".wmv"), QStringLiteral(".wav"), QStringLiteral(".zip"),
                                      QStringLiteral(".bin"), QStringLiteral(".mdk"), QStringLiteral(".wrk"),
                                      QStringLiteral(".kar"), QStringLiteral(".mid"), QStringLiteral(".lrc"),
                                      QStringLiteral(".cdg"), QStringLiteral(".cda"), QStringLiteral(".scdg")};
    return kExts.contains(LowerExt(strPath)) ? TRUE : FALSE;
}

// Walks forward from nIndex and stops at the first record that does not belong, so the files of a
// song must stand next to each other. strFiles stays empty whenever 0 is returned.
int CollectSongFiles(const QList<SongFileRef>& arrRecords, int nIndex, QString& strFiles)
{
    strFiles.clear();
    if (nIndex < 0 || nIndex >= arrRecords.size() || !IsSongFileName(arrRecords[nIndex].strFileName))
        return 0;
    const SongFileRef& first = arrRecords[nIndex];
    const QString base = GroupBase(first.strFileName);
    QStringList files{first.strFileName};
    int nFollowers = 0;
    for (qsizetype i = nIndex + 1; i < arrRecords.size(); ++i) {
        const SongFileRef& r = arrRecords[i];
        // Folders must be equal to the letter, while base names may differ in case.
        if (!IsSongFileName(r.strFileName) || r.strFolder != first.strFolder ||
            GroupBase(r.strFileName).compare(base, Qt::CaseInsensitive) != 0)
            break;
        // A ".zip" is accepted only as the first follower; a later one ends the group.
        if (nFollowers > 0 && LowerExt(r.strFileName) == QStringLiteral(".zip"))
            break;
        files.append(r.strFileName);
        ++nFollowers;
    }
    if (nFollowers == 0)
        return 0;
    static const QStringList kAudio = {QStringLiteral(".mp3"), QStringLiteral(".wma"), QStringLiteral(".wav")};
    static const QStringList kGraphics = {QStringLiteral(".cdg"), QStringLiteral(".lrc"), QStringLiteral(".avi"),
                                          QStringLiteral(".mid"), QStringLiteral(".wrk"), QStringLiteral(".wmv")};
    bool bAudio = false, bGraphics = false;
    for (const QString& f : files) {
        bAudio |= kAudio.contains(LowerExt(f));
        bGraphics |= kGraphics.contains(LowerExt(f));
    }
    // A song needs sound and something to show: "a.mp3" with "a.cdg" passes, "a.mp3" with "a.wav"
    // does not.
    if (!bAudio || !bGraphics)
        return 0;
    // The dash variant goes last so that it follows the plain audio file after the ordering below,
    // which keeps the order within each class.
    for (qsizetype i = 0; i < files.size(); ++i) {
        if (EndsWithDashMp3(files[i])) {
            files.append(files.takeAt(i));
            break;
        }
    }
    // Three passes put ".cdg" first, then audio, then the rest. "Song-.mp3", "Song.cdg",
    // "Song.mp3" come out as "Song.cdg;Song.mp3;Song-.mp3" with 2 followers.
    QStringList ordered;
    for (const QString& f : files)
        if (LowerExt(f) == QStringLiteral(".cdg"))
            ordered.append(f);
    for (const QString& f : files)
        if (kAudio.contains(LowerExt(f)))
            ordered.append(f);
    for (const QString& f : files)
        if (LowerExt(f) != QStringLiteral(".cdg") && !kAudio.contains(LowerExt(f)))
            ordered.append(f);
    strFiles = ordered.join(u';');
    return nFollowers;
}

// Takes a wider view than CollectSongFiles: folders are not compared, no mix of audio and graphics
// is asked for, and the names keep the order of the lines.
int CollectSongFilesOfLines(const QStringList& arrLines, int nIndex, QString& strFiles)
{
    strFiles.clear();
    if (nIndex < 0 || nIndex >= arrLines.size())
        return 0;
    // Cuts the line at the first "|" and keeps the file name of that path: "D:\S\a.mp3|x" gives
    // "a.mp3".
    auto nameOf = [](const QString& line) {
        QString name;
        GetFileNameOfPath(line.section(u'|', 0, 0), name);
        return name;
    };
    const QString firstName = nameOf(arrLines[nIndex]);
    if (!IsSongFileName(firstName))
        return 0;
    const QString base = GroupBase(firstName);
    QStringList files{firstName};
    int nFollowers = 0;
    for (qsizetype i = nIndex + 1; i < arrLines.size(); ++i) {
        const QString name = nameOf(arrLines[i]);
        if (!IsSongFileName(name) || GroupBase(name).compare(base, Qt::CaseInsensitive) != 0)
            break;
        files.append(name);
        ++nFollowers;
    }
    if (nFollowers == 0)
        return 0;
    // A "-" variant at the start goes to the end.
    if (EndsWithDashMp3(files.first()))
        files.append(files.takeFirst());
    strFiles = files.join(u';');
    return nFollowers;
}

void SetBaseFolder(const QString& strFolder)
{
    std::lock_guard lock(g_mutex);
    g_strBaseFolder = strFolder;
}

// The base grows with each call: from "/a", appending "b" and then "c" gives "/a/b" and "/a/b/c".
// SetBaseFolder must be called to start over; an empty name just reads the base.
QString AppendToBaseFolder(const QString& strName)
{
    std::lock_guard lock(g_mutex);
    // Join does not take g_mutex, so it can run under the lock, which keeps reading and storing
    // the base one step.
    g_strBaseFolder = Join(g_strBaseFolder, strName);
    return g_strBaseFolder;
}

void ReadAppTextFile(const QString& strName, QStringList& arrLines, BOOL bSort)
{
    arrLines.clear();
    // A file that cannot be opened leaves the array empty, the same result as a file without text.
    CStdioFileEx file;
    if (!file.Open(GetDocumentsAppPath(strName), CStdioFileEx::modeRead))
        return;
    CSortStringArray lines;
    QString line;
    while (file.ReadString(line)) {
        // Trailing blanks and any leftover "\r" go, while indentation at the start stays; a line
        // of blanks alone is dropped.
        while (!line.isEmpty() && line.back().isSpace())
            line.chop(1);
        if (!line.isEmpty())
            lines.append(line);
    }
    file.Close();
    if (bSort)
        lines.Sort(true);
    arrLines = lines;
}

bool WriteAppTextFile(const QString& strName, const QStringList& arrLines, BOOL bSort)
{
    // The History folder is made on every write, whichever file is meant; the target's own folder
    // follows below.
    QDir().mkpath(GetDocumentsAppPath(QStringLiteral("History")));
    const QString path = GetDocumentsAppPath(strName);
    QDir().mkpath(QFileInfo(path).absolutePath());
    CSortStringArray lines;
    lines.append(arrLines);
    // Unsorted output keeps its empty lines, so line positions are preserved in the file.
    if (bSort) {
        lines.removeAll(QString());
        lines.Sort(true);
    }
    CStdioFileEx file;
    if (!file.Open(path, CStdioFileEx::modeCreate | CStdioFileEx::modeWrite | CStdioFileEx::modeWriteUnicode))
        return false;
    for (const QString& l : std::as_const(lines))
        file.WriteString(l + QStringLiteral("\r\n"));
    // The result of each WriteString is not looked at in the loop; success needs both a good Close
    // and no recorded write error.
    const bool ok = file.Close() && !file.HasWriteError();
    if (!ok)
        PrintMessage("WriteAppTextFile : cannot write %s\n", qUtf8Printable(path));
    return ok;
}

QString GetTagPlaceholder(int nIndex)
{
    static const char* const kTags[] = {"{Album}", "{Artist}", "{Track}", "{Title}", "{Index}", "{Genre}", "{Year}"};
    // The limit 7 is the number of entries in kTags and must change together with the table.
    if (nIndex < 0 || nIndex >= 7)
        return QString();
    return QString::fromLatin1(kTags[nIndex]);
}
