/*
 * Fills and keeps the rows of the file browser: it turns a path into rows, joins the files of one
 * song, sorts, labels and edits rows, and reads tags on a worker thread. ListSelectDirectory
 * drives a listing: it stops the tag reader, clears the rows, picks the lister that fits the path
 * and ends in FinishListing, which starts the reader again after a final listing. The worker reads
 * copies and returns results through a locked list; ApplyMediaResults matches them to live rows by
 * address. The reader must therefore be stopped before a row is freed.
 */
#include "browser/list/DirListing.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QMetaObject>
#include <QRegularExpression>
#include <QHash>
#include <QSet>
#include <QStandardPaths>
#include <QStorageInfo>

#include <algorithm>
#include <chrono>
#include <cstdarg>

#include "disc/dvd/Dvd.h"
#include "disc/scsi/DiscAudio.h"
#include "shell/Log.h"
#include "shell/Paths.h"
#include "shell/ProcessHelpers.h"
#include "shell/SongFileTags.h"
#include "shell/SongListTextFile.h"
#include "shell/StdioFileEx.h"

namespace {

// The flat listing in ListFolder ends once more than this many rows are added; the subfolder, juke
// and song index listings do not test it.
constexpr int kMaxRows = 100000;

bool SkippedName(const QString& strName, const QString& strFullPath)
{
    return strFullPath.endsWith(QStringLiteral(".bak"), Qt::CaseInsensitive) ||
           strName.startsWith(QStringLiteral("._"));
}

// QString::compare promises no more than a sign, so the result is brought to -1, 0 or 1.
int CompareNoCase(const QString& a, const QString& b)
{
    const int n = QString::compare(a, b, Qt::CaseInsensitive);
    return n < 0 ? -1 : (n > 0 ? 1 : 0);
}

// A byte order mark at the start of a tag would otherwise take part in the comparison and sort the
// text away from its equals.
QString SkipBom(const QString& s)
{
    return (!s.isEmpty() && s[0] == QChar(0xFEFF)) ? s.mid(1) : s;
}

bool AllDigits(const QString& s)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// The first ';' part without its last extension.
QString BaseName(const DirRow& r)
{
    // A dot at position 0 does not start an extension: ".hidden" stays whole, while
    // "12.cdg;12.mp3" gives "12".
    const QString first = r.FirstName();
    const qsizetype dot = first.lastIndexOf(u'.');
    return dot > 0 ? first.left(dot) : first;
}

bool Shown(const DirRow& r)
{
    return (r.item.dwFlags & (ITEM_SHOWN | ITEM_FILTERED_OUT)) != 0;
}

// ".." comes first and folders come before files in both directions; the direction turns round
// only what follows. Names that are pure numbers compare by value, so "2.mp3" stands before
// "10.mp3".
int CompareNameColumn(const DirRow& a, const DirRow& b, bool bAscending)
{
    const bool aUp = a.Name() == QStringLiteral(".."), bUp = b.Name() == QStringLiteral("..");
    if (aUp != bUp)
        return aUp ? -1 : 1;
    if (a.IsFolder() != b.IsFolder())
        return a.IsFolder() ? -1 : 1;
    int n;
    const QString ba = BaseName(a), bb = BaseName(b);
    // toLongLong gives 0 for a number too long for it, so such names, like "0" itself, fail the >=
    // 1 test and compare as text.
    if (AllDigits(ba) && AllDigits(bb) && ba.toLongLong() >= 1 && bb.toLongLong() >= 1) {
        const long long d = ba.toLongLong() - bb.toLongLong();
        n = d < 0 ? -1 : (d > 0 ? 1 : 0);
    } else {
        n = CompareNoCase(a.Name(), b.Name());
    }
    return bAscending ? n : -n;
}

int Sign(long long d)
{
    return d < 0 ? -1 : (d > 0 ? 1 : 0);
}

// Song-folder index: the value of the leading digits of a file name (0 when none).
int LeadingDigitsValue(const QString& s)
{
    // Stops after nine digits, which keeps n below one billion and inside an int. "00012-.mp3"
    // gives 12.
    int n = 0, i = 0;
    for (; i < s.size() && s[i] >= u'0' && s[i] <= u'9' && i < 9; ++i)
        n = n * 10 + (s[i].unicode() - u'0');
    return n;
}

bool IndexSongFile(const QString& strName)
{
    static const QStringList kExts = {QStringLiteral(".mp3"), QStringLiteral(".wav"), QStringLiteral(".mdk"),
                                      QStringLiteral(".mid"), QStringLiteral(".avi"), QStringLiteral(".wma"),
                                      QStringLiteral(".wmv"), QStringLiteral(".mpg"), QStringLiteral(".cdg"),
                                      QStringLiteral(".txt")};
    // A name needs a three-letter extension from the list and a number of 1 or more in front:
    // "1.mp3" has the shortest length that passes. The catalogue itself, "KT000000.txt", has no
    // leading digits and drops out.
    if (strName.size() < 5 || strName[strName.size() - 4] != u'.')
        return false;
    return kExts.contains(strName.right(4).toLower()) && LeadingDigitsValue(strName) >= 1;
}

// Puts graphics, and video when there is also an mp3, in front, because the first file of the
// group gives the row its path. "12-.mp3;12.cdg;12.mp3" first moves "12-.mp3" to the end and comes
// out as "12.cdg;12.mp3;12-.mp3".
QString OrderIndexGroup(const QString& strGroup)
{
    QStringList files = strGroup.split(u';');
    if (files.size() < 2)
        return strGroup;
    const bool bHasMp3 = strGroup.toLower().contains(QStringLiteral(".mp3"));
    if (files.first().endsWith(QStringLiteral("-.mp3"), Qt::CaseInsensitive))
        files.append(files.takeFirst());
    QStringList front, rest;
    for (const QString& f : files) {
        const QString ext = f.right(4).toLower();
        if (ext == QStringLiteral(".cdg") ||
            (bHasMp3 && (ext == QStringLiteral(".avi") || ext == QStringLiteral(".wmv"))))
            front.append(f);
        else
            rest.append(f);
    }
    return (front + rest).join(u';');
}

// The type of a song made of several files: its sound file's type, with its graphics named, since
// the graphics file alone ("unknown" to the desktop) is no song.
QString SongTypeName(const QString& strRowPath, const QString& strFiles)
{
    static const QStringList kAudio = {QStringLiteral(".mp3"), QStringLiteral(".wma"), QStringLiteral(".wav")};
    QString folder;
    GetFolderOfPath(strRowPath, folder);
    QString audio, graphics;
    // The first sound file found is kept and gives the type: "12.cdg;12.mp3" becomes the type of
    // the mp3 plus " + CD+G". With no sound file, the type of the row's own path is used.
    for (const QString& f : strFiles.split(u';', Qt::SkipEmptyParts)) {
        const QString ext = f.right(4).toLower();
        if (audio.isEmpty() && kAudio.contains(ext))
            audio = f;
        else if (graphics.isEmpty() && ext == QStringLiteral(".cdg"))
            graphics = QStringLiteral("CD+G");
        else if (graphics.isEmpty() && !kAudio.contains(ext))
            graphics = ext.mid(1).toUpper();
    }
    if (audio.isEmpty())
        return CShGetFileInfo::GetTypeName(strRowPath).left(79);
    const QString type = CShGetFileInfo::GetTypeName(folder + audio);
    return (graphics.isEmpty() ? type : type + QStringLiteral(" + ") + graphics).left(79);
}

QString WithSlash(QString s)
{
    s.replace(u'\\', u'/');
    if (!s.endsWith(u'/'))
        s += u'/';
    return s;
}

}  // namespace

// ---- tag fields ----

DirTagFields DirTagFields::FromRow(const DirRow& row)
{
    // This snapshot is the starting point of a tag read, so a field the file does not supply keeps
    // the row's value when ApplyTo writes the set back.
    DirTagFields f;
    f.nDuration = row.item.nDuration;
    f.strTitle = itemlist::Text(row.item.szTitle);
    f.strArtist = itemlist::Text(row.item.szArtist);
    f.strAlbum = itemlist::Text(row.item.szAlbum);
    f.strGenre = itemlist::Text(row.item.szGenre);
    f.nYear = row.item.nYear;
    f.nTrack = row.item.nTrack;
    f.bKnown = row.TagsKnown();
    return f;
}

// Writes back the whole set, empty texts included. The known flag is set but not cleared, so a
// read that found nothing does not undo an earlier one.
void DirTagFields::ApplyTo(DirRow& row) const
{
    row.item.nDuration = nDuration;
    itemlist::SetText(row.item.szTitle, strTitle);
    itemlist::SetText(row.item.szArtist, strArtist);
    itemlist::SetText(row.item.szAlbum, strAlbum);
    itemlist::SetText(row.item.szGenre, strGenre);
    row.item.nYear = nYear;
    row.item.nTrack = nTrack;
    if (bKnown)
        row.item.dwFlags |= DIR_TAGS_KNOWN;
}

// An empty list changes nothing, a short one just the duration; the texts need at least nine
// entries, since the genre is at index 8. For a song of several files the calls follow one another
// on the same fields, so a later file overwrites an earlier one.
void DirTagFields::Apply(const QStringList& arrTags)
{
    if (arrTags.isEmpty())
        return;
    nDuration = LeadingNumber(arrTags[0]);
    if (arrTags.size() > 8) {
        strTitle = arrTags[3].left(259);
        strArtist = arrTags[4].left(259);
        strAlbum = arrTags[5].left(127);
        nYear = LeadingNumber(arrTags[6]);
        nTrack = LeadingNumber(arrTags[7]);
        strGenre = arrTags[8].left(63);
        bKnown = true;
    }
}

// ---- construction ----

namespace {
// What "My Computer" lists: the home folder, the removable media the desktop mounts (/media,
// /run/media/<user>, /mnt) and the other mounted volumes that are folders a person browses (not the
// system's own mounts or single files bound into place).
QStringList BrowserVolumeRoots()
{
    QStringList roots;
    auto add = [&roots](const QString& path) {
        const QString clean = QDir::cleanPath(path);
        if (!clean.isEmpty() && QFileInfo(clean).isDir() && !roots.contains(clean))
            roots << clean;
    };
    add(QDir::homePath());
    add(QStringLiteral("/"));
    const QString user = qEnvironmentVariable("USER", QDir(QDir::homePath()).dirName());
    for (const QString& base : {QStringLiteral("/media"), QStringLiteral("/media/") + user,
                                QStringLiteral("/run/media/") + user, QStringLiteral("/mnt")}) {
        const QDir dir(base);
        // The user's own folder under /media holds mounts and is not a volume itself; the next
        // base lists its contents.
        for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
            if (dir.filePath(name) != QStringLiteral("/media/") + user)
                add(dir.filePath(name));
    }
    static const QStringList kSystem = {QStringLiteral("/boot"), QStringLiteral("/dev"), QStringLiteral("/etc"),
                                        QStringLiteral("/proc"), QStringLiteral("/run"), QStringLiteral("/snap"),
                                        QStringLiteral("/sys"),  QStringLiteral("/tmp"), QStringLiteral("/usr"),
                                        QStringLiteral("/var")};
    for (const QString& mount : GetVolumeRoots()) {
        // The slash in the prefix test keeps a mount such as "/devel" from counting as part of
        // "/dev". Volumes in the user's /run/media folder were already added above, so the /run
        // entry does not lose them.
        const bool bSystem = std::any_of(kSystem.begin(), kSystem.end(), [&mount](const QString& s) {
            return mount == s || mount.startsWith(s + u'/');
        });
        if (!bSystem)
            add(mount);
    }
    return roots;
}
}  // namespace

// A null frame is replaced by the listing's own, so the rest of the class can use m_pFrame without
// a test.
CDirListing::CDirListing(CBrowserFrameServices* pFrame, QObject* pParent)
    : QObject(pParent), m_pFrame(pFrame ? pFrame : &m_ownFrame)
{
    m_fnDriveRoots = [] { return BrowserVolumeRoots(); };
    m_pOwnDvd = std::make_unique<CDVD>();
    m_pDvd = m_pOwnDvd.get();
    m_fnIsOpticalPath = [](const QString& strPath) {
        const QStorageInfo info(strPath);
        return info.isValid() && info.device().startsWith("/dev/sr");
    };
    // Without ffmpeg the answer is empty even if mplayer is installed, so both programs are
    // required.
    m_fnMediaPlayer = [] {
        if (GetScreenRecorderFfmpegPath().isEmpty())
            return QString();
        return QStandardPaths::findExecutable(QStringLiteral("mplayer"));
    };
}

// The threads have to be joined before the members go, as a std::thread still joinable at its
// destruction ends the program. The job is told to cancel before the join, which would otherwise
// wait for its normal end.
CDirListing::~CDirListing()
{
    if (m_jobThread.joinable()) {
        m_pFrame->m_bJobCancel = 1;
        m_jobThread.join();
    }
    StopMediaInfoAndClear();
    CloseDirectoryLog();
}

// Opens the log on first use and truncates it. ListSelectDirectory closes the log before writing
// its first line, so the file starts afresh with that listing. A line is cut at 1023 bytes, and a
// log that cannot be opened is tried again on the next call.
void CDirListing::DirectoryLog(const char* format, ...)
{
    char szBuffer[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(szBuffer, sizeof szBuffer, format, args);
    va_end(args);
    if (!m_pLog) {
        const QString path = GetDocumentsAppPath(QStringLiteral("Utility"));
        QDir().mkpath(path);
        m_pLog = std::fopen(QFile::encodeName(path + QStringLiteral("/directory.log")).constData(), "w+");
        if (!m_pLog)
            return;
    }
    std::fputs(szBuffer, m_pLog);
    std::fflush(m_pLog);
}

void CDirListing::CloseDirectoryLog()
{
    if (m_pLog) {
        std::fclose(m_pLog);
        m_pLog = nullptr;
    }
}

// ---- rows ----

QString CDirListing::RecordFolder(const QString& strPath, bool bFolder)
{
    if (bFolder)
        return strPath;
    QString folder;
    GetFolderOfPath(strPath, folder);
    return folder;
}

// Appends one row without looking for duplicates and without emitting rowsReset; both are left to
// the caller. info may spell the path differently from strPath: for ".." the name comes from info,
// while the path is the cleaned parent.
bool CDirListing::AddFileRow(const QString& strPath, int nDuration, const QFileInfo& info)
{
    auto row = std::make_unique<DirRow>();
    itemlist::InitItem(row->item);
    row->item.dwFlags = ITEM_SHOWN | ITEM_FILE_FOUND;
    const bool bFolder = info.isDir();
    row->item.dwAttributes = bFolder ? DIR_ATTR_FOLDER : 0x20;
    if (!info.isWritable() && info.exists())
        row->item.dwAttributes |= 0x01;
    // Some file systems record no birth time; the time of the last metadata change then stands in
    // for it.
    row->timeCreated = info.birthTime().isValid() ? info.birthTime() : info.metadataChangeTime();
    row->timeAccessed = info.lastRead();
    row->timeWritten = info.lastModified();
    row->item.llTotalSize = bFolder ? 0 : info.size();
    itemlist::SetText(row->item.szFileName, info.fileName());
    itemlist::SetText(row->item.szFolder, RecordFolder(strPath, bFolder));
    row->strPath = strPath;
    const bool bUp = info.fileName() == QStringLiteral("..");
    row->item.nIcon = bUp ? -1 : CShGetFileInfo::GetIconIndex(bFolder ? strPath + u'/' : strPath);
    row->nSelectedIcon = row->item.nIcon;
    row->strType = bFolder ? QString() : CShGetFileInfo::GetTypeName(strPath).left(79);
    row->item.nDuration = nDuration;
    row->item.nSettings[SET_SILENCE] = -9;
    m_rows.push_back(std::move(row));
    return true;
}

bool CDirListing::AddDriveRow(const QString& strText, const QString& strRoot, const QString& strType, int nIcon,
                              int nSelIcon)
{
    auto row = std::make_unique<DirRow>();
    itemlist::InitItem(row->item);
    row->item.dwFlags = ITEM_SHOWN | ITEM_FILE_FOUND;
    row->item.dwAttributes = DIR_ATTR_FOLDER;
    itemlist::SetText(row->item.szFileName, strText);
    itemlist::SetText(row->item.szFolder, strRoot);
    row->strPath = strRoot;
    row->strType = strType;
    row->item.nIcon = nIcon;
    row->nSelectedIcon = nSelIcon;
    row->item.nSettings[SET_SILENCE] = -9;
    m_rows.push_back(std::move(row));
    return true;
}

int CDirListing::IndexOf(const DirRow* pRow) const
{
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].get() == pRow)
            return static_cast<int>(i);
    return -1;
}

// Frees the row, as the list owns it: pRow and references to it are dead afterwards. A pointer
// that is not in the list changes nothing.
void CDirListing::RemoveRowByPointer(const DirRow* pRow)
{
    const int i = IndexOf(pRow);
    if (i < 0)
        return;
    StopMediaInfo();  // its results name rows by address; a freed address may come back
    m_rows.erase(m_rows.begin() + i);
    emit rowsReset();
}

// Returns -1 when the name is already listed in some letter case, the unchanged row count when the
// file does not exist, and the new count otherwise. Tags are read at once on the calling thread,
// not by the worker, so a long read holds the caller.
int CDirListing::AddDroppedFile(const QString& strFullPath)
{
    const QFileInfo info(strFullPath);
    for (const auto& r : m_rows)
        if (r->FirstName().compare(info.fileName(), Qt::CaseInsensitive) == 0)
            return -1;
    if (!info.exists())
        return RowCount();
    AddFileRow(strFullPath, 0, info);
    DirRow& row = *m_rows.back();
    if (!row.TagsKnown() && !row.IsFolder()) {
        DirTagFields fields = DirTagFields::FromRow(row);
        QStringList parts;
        SplitSemicolonList(row.Name(), parts);
        for (const QString& part : parts) {
            const QString file = info.absolutePath() + u'/' + part;
            const QFileInfo pi(file);
            if (!pi.exists()) {
                DirectoryLog("ERROR, LoadMediaFile -2, %s\n", qUtf8Printable(file));
                break;
            }
            if (pi.isDir())
                continue;
            DirectoryLog("LoadMediaFile %d = %s\n", 0, qUtf8Printable(file));
            QStringList tags;
            GetMediaFileTags(file, tags);
            fields.Apply(tags);
        }
        fields.ApplyTo(row);
    }
    emit rowsReset();
    return RowCount();
}

// Serves folders that exist, after a copy, and the placeholder of OnNewFolder, which is not on
// disk yet. While the pending flag is set the tree is not told; EndLabelEdit does that once the
// folder has its name. Returns -1 for a name already listed, else the new row count.
int CDirListing::AddNewFolderRow(const QString& strFullPath)
{
    const QFileInfo info(strFullPath);
    const QString name = info.fileName();
    for (const auto& r : m_rows)
        if (r->FirstName().compare(name, Qt::CaseInsensitive) == 0)
            return -1;
    AddFileRow(strFullPath, 0, info);
    DirRow& row = *m_rows.back();
    // Set outright, because for a placeholder info finds nothing on disk and AddFileRow has
    // recorded it as a file.
    row.item.dwAttributes = DIR_ATTR_FOLDER | 0x80;
    row.strType.clear();
    row.timeCreated = row.timeAccessed = row.timeWritten = QDateTime::currentDateTime();
    if (!m_bNewFolderPending && m_fnMirrorNewFolder)
        m_fnMirrorNewFolder(name);
    emit rowsReset();
    return RowCount();
}

// ---- orders ----

int CDirListing::CompareListingOrder(const DirRow& a, const DirRow& b)
{
    // Rows with neither the shown nor the filtered flag come first, then "..", folders, and files
    // by path. Sorting by path brings the files of one song next to each other, which the joining
    // in FinishListing relies on.
    if (Shown(a) != Shown(b))
        return Shown(a) ? 1 : -1;
    const bool aUp = a.Name() == QStringLiteral(".."), bUp = b.Name() == QStringLiteral("..");
    if (aUp != bUp)
        return aUp ? -1 : 1;
    if (a.IsFolder() != b.IsFolder())
        return a.IsFolder() ? -1 : 1;
    return CompareNoCase(a.strPath, b.strPath);
}

// nParam packs the column into the low 16 bits and the direction into bit 16: 0x10003 is artist,
// ascending. Unshown rows come first in both directions.
int CDirListing::CompareRows(const DirRow& a, const DirRow& b, int nParam)
{
    const int nColumn = nParam & 0xFFFF;
    const bool bAscending = (nParam & 0x10000) != 0;
    if (Shown(a) != Shown(b))
        return Shown(a) ? 1 : -1;
    auto dir = [bAscending](int n) { return bAscending ? n : -n; };
    auto text = [](const auto& field) { return SkipBom(itemlist::Text(field)); };
    switch (nColumn) {
    case 0: return CompareNameColumn(a, b, bAscending);
    case 1:
        // Folder rows are recorded with size 0, so a pair with a folder falls back to the name
        // order, which keeps folders on top.
        if (a.IsFolder() || b.IsFolder())
            return CompareNameColumn(a, b, bAscending);
        return dir(Sign(static_cast<long long>(static_cast<uint32_t>(a.item.llTotalSize)) -
                        static_cast<long long>(static_cast<uint32_t>(b.item.llTotalSize))));
    case 2: return dir(CompareNoCase(text(a.item.szTitle), text(b.item.szTitle)));
    case 3: return dir(CompareNoCase(text(a.item.szArtist), text(b.item.szArtist)));
    case 4: return dir(CompareNoCase(text(a.item.szAlbum), text(b.item.szAlbum)));
    case 6: return dir(CompareNoCase(text(a.item.szGenre), text(b.item.szGenre)));
    case 5: return dir(Sign(static_cast<long long>(a.item.nTrack) - b.item.nTrack));
    case 7: return dir(Sign(static_cast<long long>(a.item.nYear) - b.item.nYear));
    case 9:
        if (!a.IsFolder() && !b.IsFolder()) {
            const int n = QString::compare(a.strType, b.strType, Qt::CaseSensitive);
            return dir(n < 0 ? -1 : (n > 0 ? 1 : 0));
        }
        return CompareNameColumn(a, b, bAscending);
    default: return 0;
    }
}

// A stable sort keeps the earlier order among equal rows, so sorting by album and then by artist
// leaves an artist's albums in order. The rows are held by pointer, so their addresses survive and
// a running tag read still finds them.
void CDirListing::SortRows(int nColumn, bool bAscending)
{
    m_nSortColumn = nColumn;
    m_bSortAscending = bAscending ? 1 : 0;
    const int nParam = (bAscending ? 0x10000 : 0) | (nColumn & 0xFFFF);
    std::stable_sort(m_rows.begin(), m_rows.end(),
                     [nParam](const auto& a, const auto& b) { return CompareRows(*a, *b, nParam) < 0; });
    emit rowsReset();
}

// ---- listing ----

void CDirListing::PumpEvery256(size_t nAdded)
{
    // The test also holds for 0, so events are handled before the first row. A handler may ask for
    // another listing here; ListSelectDirectory postpones it.
    if (nAdded % 256 == 0)
        m_pFrame->PumpMessages();
}

// Accepts tree paths such as "My Documents\Songs" or "My Computer\/mnt/data" as well as plain
// folder paths. strPath is a copy because it is rewritten to the real folder on the way, and
// because Done passes a member that a later request may change.
void CDirListing::ListSelectDirectory(QString strPath, int bIntermediate)
{
    if (strPath.isEmpty())
        return;
    if (m_bListing) {
        // Asked from an event handled while this listing pumps events: its rows must not be freed
        // under it, so the newest request runs once it has ended.
        m_bHasPendingListing = true;
        m_strPendingPath = strPath;
        m_bPendingIntermediate = bIntermediate;
        PrintMessage("ListSelectDirectory: %s waits for the listing in progress\n", qUtf8Printable(strPath));
        return;
    }
    m_bListing = true;
    // The destructor runs on every return below, so the flag cannot stay set. The pending mark is
    // cleared before the postponed call, which is a complete listing of its own.
    struct Done {
        CDirListing* p;
        ~Done()
        {
            p->m_bListing = false;
            if (p->m_bHasPendingListing) {
                p->m_bHasPendingListing = false;
                p->ListSelectDirectory(p->m_strPendingPath, p->m_bPendingIntermediate);
            }
        }
    } done{this};
    StopMediaInfoAndClear();
    CloseDirectoryLog();
    DirectoryLog("* ListSelectDirectory(status=%x, subfolder=%x, path=%s)\n", QFileInfo::exists(strPath) ? 1 : 0,
                 m_bSubFolder, qUtf8Printable(strPath));

    auto startsWith = [&strPath](const char* root) {
        return strPath.startsWith(QLatin1String(root), Qt::CaseInsensitive);
    };
    auto stripRoot = [&strPath](int nLen) {
        QString rest = strPath.mid(nLen);
        while (rest.startsWith(u'\\') || rest.startsWith(u'/'))
            rest.remove(0, 1);
        return rest;
    };
    if (startsWith("My Playlist") || startsWith("My Record") || startsWith("My Server")) {
        emit rowsReset();
        return;
    }
    bool bDriveList = false;
    if (startsWith("My Documents")) {
        const QString rest = stripRoot(12);
        strPath = rest.isEmpty() ? GetMyDocumentsFolder() : GetMyDocumentsFolder() + u'/' + rest;
    } else if (startsWith("My Computer")) {
        // "My Computer\/mnt/data" leaves "/mnt/data"; the slash put in front doubles the first one
        // and cleanPath makes it single again. Nothing left means the drive list itself.
        QString rest = strPath.mid(11);
        while (rest.startsWith(u'\\'))
            rest.remove(0, 1);
        bDriveList = rest.isEmpty();
        // Tree paths join their levels with '\'; below "My Computer" the first level is a mount point.
        strPath = bDriveList ? QString() : QDir::cleanPath(u'/' + QString(rest).replace(u'\\', u'/'));
    } else {
        // Not a tree path: a plain folder path as the commands pass it.
        strPath = QDir::cleanPath(QString(strPath).replace(u'\\', u'/'));
    }
    DirectoryLog("strDirectory = %s\n", qUtf8Printable(strPath));
    QStringList arrJukeLines;

    m_bShowingDrives = bDriveList;
    if (bDriveList) {
        ListDrives();
    } else {
        m_strDirectory = strPath;
        m_strJukeListPath.clear();
        m_nJukeListEncoding = 0;
        const QString dir = WithSlash(strPath);
        const bool bOnCd = IsOpticalDriveRoot(strPath) || (m_fnIsOpticalPath && m_fnIsOpticalPath(strPath));
        if (bOnCd) {
            DirectoryLog("dwFileSystemFlags = %x, %s\n", GetVolumeInfo(strPath, nullptr, nullptr),
                         qUtf8Printable(strPath));
            if (m_fnOpticalDriveListed)
                m_fnOpticalDriveListed(strPath);
        }
        // The most special listing is tried first, and a result of 0 from ListAudioCd or ListDisc
        // passes the path on to the next test. The plain folder comes last, as it has no condition
        // of its own.
        if (bOnCd && IsAudioCd(strPath) && ListAudioCd(strPath) != 0) {
            // an audio CD: listed
        } else if (ListDisc(strPath, bOnCd ? 1 : 0) != 0) {
            // a disc: listed
        } else if (QFileInfo::exists(dir + QStringLiteral("KT000000")) &&
                   QFileInfo::exists(dir + QStringLiteral("KT000000/KT000000.TXT"))) {
            ListSongFolderIndex(dir);
        } else {
            const QFileInfo juke(dir + QStringLiteral("juke.txt"));
            // A list file of 8 bytes or less, or one that cannot be read, leaves arrJukeLines
            // empty, and the folder is then listed as a plain one.
            if (juke.exists() && juke.size() > 8) {
                QString strError;
                if (ReadListFile(juke.filePath(), arrJukeLines, &strError)) {
                    m_strJukeListPath = juke.filePath();
                    m_nJukeListEncoding = CStdioFileEx::GetFileEncoding(juke.filePath());
                } else {
                    PrintMessage("juke.txt not read: %s (%s)\n", qUtf8Printable(juke.filePath()),
                                 qUtf8Printable(strError));
                    arrJukeLines.clear();
                }
            }
            if (!arrJukeLines.isEmpty())
                ListJukeFolder(dir);
            else
                ListFolder(dir);
        }
    }
    FinishListing(bIntermediate, arrJukeLines);
    DirectoryLog("* ListSelectDirectory. OK\n\n");
}

// Turns raw rows into the final list: order, join, then labels, filter and tag reading. An
// intermediate listing stops after the join, without the name sort, the labels or the tag reader.
void CDirListing::FinishListing(int bIntermediate, QStringList& arrJukeLines)
{
    std::stable_sort(m_rows.begin(), m_rows.end(),
                     [](const auto& a, const auto& b) { return CompareListingOrder(*a, *b) < 0; });

    QStringList folders;
    for (const auto& r : m_rows)
        if (r->IsFolder() && r->Name() != QStringLiteral(".."))
            folders.append(r->Name());
    if (m_fnMirrorFolders && !folders.isEmpty())
        m_fnMirrorFolders(folders);

    // One row per song: the files of one song (graphics first) join into the first file's row.
    for (size_t i = 0; i < m_rows.size(); ++i) {
        DirRow& row = *m_rows[i];
        if ((row.item.dwFlags & ITEM_SHOWN) == 0 || (row.item.dwFlags & ITEM_FILTERED_OUT) != 0 || row.IsFolder())
            continue;
        QList<SongFileRef> refs;
        // CollectSongFiles looks only forward from the row; a handful of followers is enough.
        for (size_t k = i; k < m_rows.size() && k < i + 16; ++k) {
            QString folder;
            GetFolderOfPath(m_rows[k]->strPath, folder);
            refs.append({folder, m_rows[k]->FirstName()});
        }
        QString strFiles;
        // n is how many following rows belong to the same song, so 0 means the row stands alone.
        // strFiles holds the file names joined with ';'.
        int n = CollectSongFiles(refs, 0, strFiles);
        if (n == 0)
            continue;
        const QString first = strFiles.section(u';', 0, 0);
        size_t j = i;
        // The rows of the song are rows i .. i+n; keep the one of the first file.
        int nLeft = n + 1;
        // With "a.cdg;a.mp3", n is 1 and two rows are looked at: a.cdg is kept and j steps past
        // it, then a.mp3 is erased at j. Erasing pulls the next row to j, so j moves just for the
        // kept one.
        DirRow* pKeep = nullptr;
        while (nLeft > 0 && j < m_rows.size()) {
            if (!pKeep && m_rows[j]->FirstName().compare(first, Qt::CaseInsensitive) == 0) {
                pKeep = m_rows[j].get();
                ++j;
            } else {
                m_rows.erase(m_rows.begin() + static_cast<std::ptrdiff_t>(j));
            }
            --nLeft;
        }
        if (pKeep) {
            itemlist::SetText(pKeep->item.szFileName, strFiles);
            pKeep->strType = SongTypeName(pKeep->strPath, strFiles);
            if (m_rows[i].get() != pKeep) {
                // Keep row order: the kept row moves to position i.
                auto it = std::find_if(m_rows.begin(), m_rows.end(),
                                       [pKeep](const auto& p) { return p.get() == pKeep; });
                std::rotate(m_rows.begin() + static_cast<std::ptrdiff_t>(i), it, it + 1);
            }
        }
    }
    // Subfolder mode lasts for one listing; the next one is flat unless the mode is asked for
    // again.
    m_bSubFolder = 0;

    if (!bIntermediate) {
        m_nSortColumn = 0;
        m_bSortAscending = 1;
        std::stable_sort(m_rows.begin(), m_rows.end(),
                         [](const auto& a, const auto& b) { return CompareRows(*a, *b, 0x10000) < 0; });
        if (!arrJukeLines.isEmpty()) {
            // Labels go on before the tag reader starts, because labelled rows count as known and
            // the unforced pass leaves them alone.
            ApplyJukeLabels(arrJukeLines);
            arrJukeLines.clear();
        }
        m_bFilterMode = false;
        emit rowsReset();
        if (!m_strTypeFilter.isEmpty())
            FilterRows(-1, m_strTypeFilter);
        m_pFrame->PostThreadNotify(NOTIFY_SWITCH_VIEW, 1, 0);
        // Starts last, when the songs are joined: the reader copies the row names, and a joined
        // name tells it which files to open.
        StartMediaInfo(1);
    } else {
        emit rowsReset();
    }
}

// Records are built in row order and read back by the same index, so the rows must not be sorted
// or removed in between. Records without bit 0x04 leave their row as it was.
void CDirListing::ApplyJukeLabels(const QStringList& arrJukeLines)
{
    std::vector<SongListRecord> records;
    records.reserve(m_rows.size());
    for (const auto& r : m_rows) {
        SongListRecord rec;
        rec.strFileName = r->Name();
        QString folder;
        GetFolderOfPath(r->strPath, folder);
        rec.strFolder = folder;
        rec.bSkip = r->IsFolder();
        records.push_back(rec);
    }
    LabelListItemsFromCatalog(records, arrJukeLines);
    for (size_t i = 0; i < records.size(); ++i) {
        const SongListRecord& rec = records[i];
        if (!(rec.dwFlags & 0x04))
            continue;
        DirRow& row = *m_rows[i];
        itemlist::SetText(row.item.szTitle, rec.strTitle);
        itemlist::SetText(row.item.szArtist, rec.strArtist);
        itemlist::SetText(row.item.szAlbum, rec.strAlbum);
        itemlist::SetText(row.item.szIndex, rec.strIndex);
        itemlist::SetText(row.item.szLanguage, rec.strLanguage);
        for (int s = 0; s < SET_COUNT; ++s)
            row.item.nSettings[s] = rec.nSettings[static_cast<size_t>(s)];
        if (rec.nDuration > 0)
            row.item.nDuration = rec.nDuration;
        row.item.dwFlags |= DIR_TAGS_KNOWN;
    }
}

// A volume "/mnt/data" labelled MUSIC reads "/mnt/data (MUSIC)"; without a label the path stands
// alone.
QString CDirListing::DriveRowText(const QString& strRoot)
{
    const QStorageInfo info(strRoot);
    const QString label = info.isValid() ? info.name() : QString();
    return label.isEmpty() ? strRoot : QStringLiteral("%1 (%2)").arg(strRoot, label);
}

void CDirListing::ListDrives()
{
    m_arrDrives = m_fnDriveRoots();
    m_bDrivesListed = true;
    for (const QString& root : m_arrDrives) {
        const int nIcon = CShGetFileInfo::GetIconIndex(WithSlash(root));
        const QStorageInfo info(root);
        const QString type = info.isValid() ? QString::fromUtf8(info.fileSystemType()) : QString();
        AddDriveRow(DriveRowText(root), root, type, nIcon, nIcon);
    }
    ListOpticalDrives();
}

void CDirListing::ListOpticalDrives()
{
    // An entry is letter, bar, name: "D|DVD Writer" gives the text "DVD Writer (D:)" and the root
    // "D:\", a form that IsOpticalDriveRoot recognises. An empty name reads "CD Drive".
    for (const QString& drive : m_pFrame->ListOpticalDrives()) {
        const QString letter = drive.section(u'|', 0, 0);
        const QString name = drive.section(u'|', 1).trimmed();
        const QString root = letter + QStringLiteral(":\\");
        const int nIcon = CShGetFileInfo::GetIconIndex(root);
        AddDriveRow(QStringLiteral("%1 (%2:)").arg(name.isEmpty() ? QStringLiteral("CD Drive") : name, letter), root,
                    QStringLiteral("CDFS"), nIcon, nIcon);
    }
}

// Takes "D:", "D:\" and "D:/" in either case, but the letter, raised to upper case, has to be in
// the frame's list. A mount point such as "/media/cd" does not match.
bool CDirListing::IsOpticalDriveRoot(const QString& strPath)
{
    static const QRegularExpression re(QStringLiteral("^([A-Za-z]):[\\\\/]?$"));
    const QRegularExpressionMatch m = re.match(strPath);
    if (!m.hasMatch())
        return false;
    const QString letter = m.captured(1).toUpper();
    const QStringList drives = m_pFrame->ListOpticalDrives();
    return std::any_of(drives.begin(), drives.end(), [&](const QString& d) { return d.section(u'|', 0, 0) == letter; });
}

// Lists either the folder itself or, in subfolder mode, the files of the whole tree below it; that
// second form has no rows for folders and none for "..".
void CDirListing::ListFolder(const QString& strPath)
{
    DirectoryLog("* DirectoryItemInfo\n");
    const QString dir = WithSlash(strPath);
    if (m_bSubFolder) {
        const QStringList lines = ListFolderRecursive(dir);
        DirectoryLog("strFileNames = %d\n", static_cast<int>(lines.size()));
        for (const QString& line : lines) {
            const QString name = line.section(u'|', 0, 0);
            if (name.isEmpty())
                continue;
            const QString folder = line.section(u'|', 1, 1);
            const QString full = WithSlash(folder) + name;
            if (SkippedName(name, full))
                continue;
            if (!AddFileRow(full, 0, QFileInfo(full)))
                break;
        }
        return;
    }
    DirectoryLog("strFindSpec (%d) %s\n", 4136, qUtf8Printable(dir + QStringLiteral("*.*")));
    QDir d(dir);
    if (!d.exists())
        return;
    // ".." first as the file system gives it; "." never.
    QStringList names = d.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDot,
                                    QDir::Name | QDir::IgnoreCase);
    if (dir == QStringLiteral("/"))
        names.removeAll(QStringLiteral(".."));
    size_t nAdded = 0;
    QString strPrevious;
    for (const QString& name : names) {
        PumpEvery256(nAdded);
        if (name == strPrevious)
            break;
        strPrevious = name;
        const QString full = dir + name;
        if (SkippedName(name, full))
            continue;
        DirectoryLog("AddListItem = %s\n", qUtf8Printable(full));
        // The parent row gets the cleaned path, so in "/music/rock" it holds "/music", while the
        // name stays ".." for sorting and opening.
        if (!AddFileRow(name == QStringLiteral("..") ? QDir::cleanPath(full) : full, 0, QFileInfo(full)))
            break;
        if (name == QStringLiteral(".."))
            itemlist::SetText(m_rows.back()->item.szFileName, QStringLiteral(".."));
        if (++nAdded > static_cast<size_t>(kMaxRows))
            break;
    }
}

// Reads a song collection laid out in folders KT000000, KT001000 and so on up to KT099000,
// skipping those that are missing. A row needs both a catalogue entry and song files with the same
// number.
void CDirListing::ListSongFolderIndex(QString strPath)
{
    const QString dir = WithSlash(strPath);
    for (int k = 0; k < 100; ++k) {
        const QString sub = dir + QString::asprintf("KT%06d", k * 1000);
        if (!QFileInfo(sub).isDir())
            continue;
        // The catalogue, in file order; the exact name first, then any letter case.
        QStringList entries;
        QString catalogue = sub + QString::asprintf("/KT%06d.txt", k * 1000);
        if (!QFileInfo::exists(catalogue)) {
            // QDir name filters ignore case unless told otherwise, which finds a catalogue called
            // "kt001000.TXT".
            const QStringList hits = QDir(sub).entryList({QString::asprintf("KT%06d.txt", k * 1000)}, QDir::Files);
            if (!hits.isEmpty())
                catalogue = sub + u'/' + hits.first();
        }
        CStdioFileEx file;
        if (QFileInfo::exists(catalogue) && file.Open(catalogue, CStdioFileEx::modeRead)) {
            QString line;
            while (file.ReadString(line)) {
                if (line.endsWith(u'\r'))
                    line.chop(1);
                line = line.trimmed();
                if (line.contains(u'|') && LeadingNumber(line) != 0)
                    entries.append(line);
            }
            file.Close();
        }
        // Group the song files by their number.
        QStringList groups;
        QList<int> groupNumbers;
        const QStringList names = QDir(sub).entryList(QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
        for (const QString& name : names) {
            if (!IndexSongFile(name))
                continue;
            const int n = LeadingDigitsValue(name);
            // groups and groupNumbers run in parallel: the same index holds a number and its
            // files, so they are appended to and removed from together.
            const qsizetype g = groupNumbers.indexOf(n);
            if (g >= 0)
                groups[g] += u';' + name;
            else {
                groups.append(name);
                groupNumbers.append(n);
            }
        }
        for (QString& g : groups)
            g = OrderIndexGroup(g);
        // Join groups to their entries and build a row per entry whose first file exists.
        for (const QString& entry : entries) {
            const int n = LeadingNumber(entry);
            const qsizetype g = groupNumbers.indexOf(n);
            if (g < 0)
                continue;
            const QString files = groups[g];
            // A group is used up by its first entry, so a second line with the same number adds no
            // row.
            groups.removeAt(g);
            groupNumbers.removeAt(g);
            const QString first = files.section(u';', 0, 0);
            const QString full = sub + u'/' + first;
            const QFileInfo info(full);
            if (!info.exists())
                continue;
            if (!AddFileRow(full, 0, info))
                return;
            DirRow& row = *m_rows.back();
            // The whole group replaces the single name set by AddFileRow. The tags are marked
            // known below, so the unforced reader leaves the catalogue's title and artist alone.
            itemlist::SetText(row.item.szFileName, files);
            itemlist::SetText(row.item.szTitle, entry.section(u'|', 1, 1));
            itemlist::SetText(row.item.szArtist, entry.section(u'|', 2, 2));
            row.item.dwFlags |= DIR_TAGS_KNOWN;
        }
    }
}

// A "_Songs" subfolder, when present, is listed in place of the folder itself, and the row paths
// then point into it. There is no ".." row, and the list file is left out.
void CDirListing::ListJukeFolder(QString strPath)
{
    DirectoryLog("* DirectoryItemInfoJUKE\n");
    const QString dir = WithSlash(strPath);
    QString pattern, rowFolder;
    if (QFileInfo(dir + QStringLiteral("_Songs")).isDir()) {
        pattern = dir + QStringLiteral("_Songs/");
        rowFolder = m_strDirectory + QStringLiteral("/_Songs");
    } else {
        pattern = dir;
        rowFolder = m_strDirectory;
    }
    DirectoryLog("FilePath %s, strFindSpec %s\n", qUtf8Printable(m_strDirectory),
                 qUtf8Printable(pattern + QStringLiteral("*.*")));
    const QStringList names = QDir(pattern).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                                      QDir::Name | QDir::IgnoreCase);
    size_t nAdded = 0;
    for (const QString& name : names) {
        PumpEvery256(nAdded);
        const QString full = QDir::cleanPath(rowFolder + u'/' + name);
        if (SkippedName(name, full) || name.compare(QStringLiteral("juke.txt"), Qt::CaseInsensitive) == 0)
            continue;
        DirectoryLog("AddListItem = %s\n", qUtf8Printable(full));
        if (!AddFileRow(full, 0, QFileInfo(full)))
            break;
        ++nAdded;
    }
}

// Reports what came and went since the roots were last stored and then stores the present ones, so
// a change is reported once. With /mnt/a known and /mnt/b found instead, /mnt/a is in pRemoved and
// /mnt/b in pAdded. Either pointer may be null.
void CDirListing::UpdateDrives(QStringList* pAdded, QStringList* pRemoved)
{
    if (pAdded)
        pAdded->clear();
    if (pRemoved)
        pRemoved->clear();
    if (!m_bDrivesListed)
        return;
    const QStringList current = m_fnDriveRoots();
    // Compared as sets: a volume swapped for another between two polls is a change too.
    for (const QString& r : m_arrDrives)
        if (!current.contains(r) && pRemoved)
            pRemoved->append(r);
    for (const QString& r : current)
        if (!m_arrDrives.contains(r) && pAdded)
            pAdded->append(r);
    m_arrDrives = current;
}

// nFlag 1 asks for the artist, other values for the album. A selection without such a tag gives an
// empty string and does not fall back to the other rows.
QString CDirListing::GetSelectionTag(int nFlag, const std::vector<int>& arrSelected) const
{
    auto tagOf = [nFlag](const DirRow& r) {
        return nFlag == 1 ? itemlist::Text(r.item.szArtist) : itemlist::Text(r.item.szAlbum);
    };
    if (!arrSelected.empty()) {
        for (int i : arrSelected)
            if (i >= 0 && i < RowCount() && !tagOf(*Row(i)).isEmpty())
                return tagOf(*Row(i));
        return QString();
    }
    for (const auto& r : m_rows)
        if (!tagOf(*r).isEmpty())
            return tagOf(*r);
    return QString();
}

// Walks the tree with a stack of its own instead of recursion, so depth costs no call stack. It
// writes "|/music|" for a folder and "a.mp3|/music|5120" for a file in it.
QStringList ListFolderRecursive(const QString& strFolder)
{
    QStringList lines;
    QString root = QDir::cleanPath(strFolder);
    std::vector<QString> stack{root};
    QSet<QString> visited;
    while (!stack.empty()) {
        const QString folder = stack.back();
        stack.pop_back();
        // The canonical path names a folder the same way however it is reached, so one seen before
        // is not walked again. Links to folders met on the way are not followed.
        const QString canonical = QFileInfo(folder).canonicalFilePath();
        if (visited.contains(canonical))
            continue;
        visited.insert(canonical);
        lines.append(QStringLiteral("|%1|").arg(folder));
        QDir d(folder);
        const QFileInfoList entries = d.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                                      QDir::Name);
        for (const QFileInfo& fi : entries) {
            if (fi.isDir()) {
                if (!fi.isSymLink())
                    stack.push_back(fi.filePath());
                continue;
            }
            lines.append(QStringLiteral("%1|%2|%3").arg(fi.fileName(), folder).arg(fi.size()));
        }
    }
    return lines;
}

// ---- media information ----

bool CDirListing::LoadMediaFile(int nMode, bool bForce, const DirRow& row, DirTagFields& fields, int& nCounter,
                                const QString& strLogPrefix)
{
    Q_UNUSED(strLogPrefix);
    // The worker calls this with a probe row, so it must keep to its arguments and not touch
    // m_rows. True means the pass may go on, also when there was nothing to read; false, for a
    // name without parts or a missing file, ends the whole pass.
    if (!bForce && row.TagsKnown())
        return true;
    QStringList parts;
    if (SplitSemicolonList(row.Name(), parts) == 0) {
        PrintMessage("ERROR, LoadMediaFile -1\n");
        return false;
    }
    QString folder;
    if (row.IsFolder()) {
        return true;
    }
    GetFolderOfPath(row.strPath, folder);
    for (const QString& part : parts) {
        const QString file = folder + part;
        if (!QFileInfo::exists(file)) {
            PrintMessage("ERROR, LoadMediaFile -2, %s\n", qUtf8Printable(file));
            return false;
        }
        QStringList tags;
        if (nMode == 1)
            ReadSongFileTags(file, tags);
        else
            GetMediaFileTags(file, tags);
        if (!tags.isEmpty()) {
            fields.Apply(tags);
            ++nCounter;
        }
    }
    return true;
}

// An empty selection means the whole list, read where tags are still unknown; a selection forces a
// new read. An earlier pass is stopped and its finished rows are applied first.
void CDirListing::StartMediaInfo(int nMode, const std::vector<int>& arrSelected)
{
    if (m_mediaThread.joinable()) {
        m_bMediaQuit = true;
        m_mediaThread.join();
        m_bMediaQuit = false;
        ApplyMediaResults(m_nGeneration.load());
    }
    if (m_rows.empty())
        return;
    const bool bForce = !arrSelected.empty();
    std::vector<MediaJob> jobs;
    // The job carries copies of what the reader needs. The row's address goes along purely as a
    // key, so the worker does not touch a row that the listing's own thread may be changing.
    auto take = [&jobs, this](int i) {
        const DirRow& r = *m_rows[static_cast<size_t>(i)];
        jobs.push_back({i, &r, r.Name(), r.strPath, r.item.dwFlags, r.IsFolder(), DirTagFields::FromRow(r)});
    };
    if (bForce) {
        for (int i : arrSelected)
            if (i >= 0 && i < RowCount())
                take(i);
    } else {
        for (int i = 0; i < RowCount(); ++i)
            take(i);
    }
    // Set before the thread exists, so a stop right after the start always waits for it.
    m_bMediaInfoRunning = true;
    m_nMediaInfoResult = 0;
    m_bFinishPending = true;
    const unsigned nGeneration = m_nGeneration.load();
    m_mediaThread = std::thread([this, nMode, bForce, jobs = std::move(jobs), nGeneration]() mutable {
        PrintMessage("* MediaInfoThreadEntry\n");
        ScanMediaInfo(nMode, bForce, std::move(jobs), nGeneration);
        PrintMessage("* MediaInfoThreadEntry - Quit\n");
    });
}

// Worker thread body. Finished rows collect in done and go out in batches of 64, so the view can
// fill while the pass runs without an event for each row. Quit and failure set the result to 0,
// while cancel keeps the count; the rows read so far are flushed in these cases too.
void CDirListing::ScanMediaInfo(int nMode, bool bForce, std::vector<MediaJob> jobs, unsigned nGeneration)
{
    const int n = static_cast<int>(jobs.size());
    const QString mode = nMode == 1 ? QStringLiteral("Quick Search") : QStringLiteral("MediaInfo Search");
    // Progress is shown for the full search and for lists of more than 256 rows; the same flag
    // decides whether a cancel is looked at.
    const bool bProgress = nMode == 0 || n > 256;
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    int nElapsed = 0;
    if (bProgress) {
        m_pFrame->PostThreadNotify(NOTIFY_PROGRESS, 3, nMode);
        m_pFrame->PostThreadNotify(NOTIFY_PROGRESS, 4, n);
        m_pFrame->PostThreadNotify(NOTIFY_PROGRESS, 1, 0, QStringLiteral("%1 %2 ... Please wait.").arg(n).arg(mode));
    }
    int nResult = 0;
    std::vector<MediaJob> done;
    auto flush = [&] {
        if (done.empty())
            return;
        {
            std::lock_guard<std::mutex> lock(m_resultLock);
            for (auto& j : done)
                m_results.push_back(std::move(j));
        }
        done.clear();
        QMetaObject::invokeMethod(this, "ApplyMediaResults", Qt::QueuedConnection, Q_ARG(unsigned, nGeneration));
    };
    for (int k = 1; k <= n; ++k) {
        MediaJob& job = jobs[static_cast<size_t>(k - 1)];
        if (m_bMediaQuit.load()) {
            PrintMessage("Thread Quit-event %d (%d, %d)\n", job.nRow, n, k);
            nResult = 0;
            break;
        }
        DirRow probe;
        itemlist::SetText(probe.item.szFileName, job.strName);
        probe.strPath = job.strPath;
        probe.item.dwFlags = job.dwFlags;
        probe.item.dwAttributes = job.bFolder ? DIR_ATTR_FOLDER : 0;
        if (!LoadMediaFile(nMode, bForce, probe, job.fields, nResult)) {
            PrintMessage("ERROR : LoadMediaFile(%d, %d) count %d\n", job.nRow, n, nResult);
            nResult = 0;
            break;
        }
        done.push_back(job);
        if (done.size() >= 64)
            flush();
        if (bProgress) {
            if (m_pFrame->m_bJobCancel.load())
                break;
            if (Clock::now() - last >= std::chrono::milliseconds(1000)) {
                last = Clock::now();
                // Goes up by one per report, with at least a second between two reports; 75 is
                // shown as 1:15.
                ++nElapsed;
                const QString elapsed = nElapsed < 60 ? QString::number(nElapsed)
                                                      : QString::asprintf("%d:%02d", nElapsed / 60, nElapsed % 60);
                m_pFrame->PostThreadNotify(NOTIFY_PROGRESS, 5, k);
                m_pFrame->PostThreadNotify(NOTIFY_PROGRESS, 1, 0,
                                           QStringLiteral("(%1/%2) %3 %4... Please wait, %5 Percent Complete.")
                                               .arg(k)
                                               .arg(n)
                                               .arg(elapsed, mode)
                                               .arg(100 * (k - 1) / n));
            }
        }
    }
    flush();
    m_nMediaInfoResult = nResult;
    if (bProgress) {
        m_pFrame->PostThreadNotify(NOTIFY_PROGRESS, 1, 0,
                                   m_pFrame->m_bJobCancel.load() ? mode + QStringLiteral(", CANCEL.")
                                                                 : mode + QStringLiteral(" Completed."));
        m_pFrame->PostThreadNotify(NOTIFY_PROGRESS, 2, 0);
    }
    if (nResult != 0)
        m_pFrame->PostThreadNotify(NOTIFY_SWITCH_VIEW, 1, 0);
    // The result is stored before this flag drops, and the last call is queued after it, so that
    // call finds the pass ended and reads the final count.
    m_bMediaInfoRunning = false;
    QMetaObject::invokeMethod(this, "ApplyMediaResults", Qt::QueuedConnection, Q_ARG(unsigned, nGeneration));
}

// Runs in the listing's own thread, by queued call or directly after a join, and is where tags
// read by the worker reach the rows.
void CDirListing::ApplyMediaResults(unsigned nGeneration)
{
    std::vector<MediaJob> results;
    {
        std::lock_guard<std::mutex> lock(m_resultLock);
        results.swap(m_results);
    }
    if (nGeneration != m_nGeneration.load())
        return;  // the rows of that pass are gone
    bool bChanged = false;
    if (!results.empty()) {
        // A row is looked up by address before it is touched, so the order may have changed since
        // the jobs were made; a result whose row is no longer there is dropped.
        QHash<const DirRow*, DirRow*> live;
        for (auto& r : m_rows)
            live.insert(r.get(), r.get());
        for (const MediaJob& job : results) {
            if (DirRow* p = live.value(job.pRow)) {
                job.fields.ApplyTo(*p);
                bChanged = true;
            }
        }
    }
    if (bChanged)
        emit rowsChanged();
    // Several queued calls may arrive after the pass has ended; the pending flag lets one of them
    // join the thread and emit the signal.
    if (!m_bMediaInfoRunning.load() && m_bFinishPending) {
        m_bFinishPending = false;
        if (m_mediaThread.joinable())
            m_mediaThread.join();
        emit mediaInfoFinished(m_nMediaInfoResult.load());
    }
}

// Waits for the pass and applies its results at once, without the event loop. Calls still in the
// queue then find the results taken and the finish already reported.
void CDirListing::WaitMediaInfo()
{
    if (m_mediaThread.joinable())
        m_mediaThread.join();
    ApplyMediaResults(m_nGeneration.load());
}

// The reader must be stopped first, since its results name rows by address. No signal is sent
// here, so a caller that keeps a view has to report the reset.
void CDirListing::StopMediaInfoAndClear()
{
    StopMediaInfo();
    for (auto& r : m_rows)
        itemlist::ReleaseAttachments(r->item);
    m_rows.clear();
}

// The worker is joined before the results are cleared, so it cannot add more. The new generation
// number marks calls it had queued as out of date, and mediaInfoFinished is not emitted for a
// stopped pass.
void CDirListing::StopMediaInfo()
{
    m_bMediaQuit = true;
    if (m_mediaThread.joinable())
        m_mediaThread.join();
    m_bMediaQuit = false;
    m_bMediaInfoRunning = false;
    m_bFinishPending = false;
    ++m_nGeneration;
    {
        std::lock_guard<std::mutex> lock(m_resultLock);
        m_results.clear();
    }
}

// ---- editing ----

QString CDirListing::OpenFolderTarget(const QString& strCurrent, const QString& strName)
{
    // ".." from "/music/rock" gives "/music"; from "/music" or "/" the last slash is at 0 and the
    // answer is "/". An empty current folder counts as the root.
    QString cur = QDir::cleanPath(strCurrent.isEmpty() ? QStringLiteral("/") : strCurrent);
    if (strName == QStringLiteral("..")) {
        const qsizetype cut = cur.lastIndexOf(u'/');
        return cut <= 0 ? QStringLiteral("/") : cur.left(cut);
    }
    return cur == QStringLiteral("/") ? u'/' + strName : cur + u'/' + strName;
}

// Column 0 changes the disk first and the row after it, so a refused or failed rename leaves the
// row as it was. The other columns change the record in memory and not the file.
bool CDirListing::EndLabelEdit(int nRow, int nColumn, const QString& strText)
{
    if (nRow < 0 || nRow >= RowCount())
        return false;
    DirRow& row = *m_rows[static_cast<size_t>(nRow)];
    if (nColumn == 0) {
        // The mark is taken down at once, so whatever comes of this edit, the next name edit is a
        // rename.
        const bool bNewFolder = m_bNewFolderPending != 0;
        m_bNewFolderPending = 0;
        const QString name = strText.trimmed();
        // A name is one path component: no separator may lead the file elsewhere.
        const bool bValid = !name.isEmpty() && !name.contains(u'/') && !name.contains(QChar(0)) &&
                            name != QStringLiteral(".") && name != QStringLiteral("..");
        QString folder;
        GetFolderOfPath(row.strPath, folder);
        const QString target = folder + name;
        if (bNewFolder) {
            // The placeholder row names no folder yet.
            if (!bValid || QFileInfo::exists(target) || !QDir().mkdir(target)) {
                PrintMessage("New folder not created: %s\n", qUtf8Printable(target));
                // row refers to freed memory after this call, hence the immediate return.
                RemoveRowByPointer(&row);
                return false;
            }
        } else {
            if (!bValid || name == row.FirstName())
                return false;
            // Another file under the new name refuses the rename, but a change of letter case
            // passes: on a file system that ignores case, "Song.mp3" exists when it is the same
            // file as "song.mp3".
            if (QFileInfo::exists(target) && target.compare(row.strPath, Qt::CaseInsensitive) != 0) {
                PrintMessage("Rename refused, %s exists\n", qUtf8Printable(target));
                return false;
            }
            if (!QDir().rename(row.strPath, target)) {
                PrintMessage("Rename failed: %s -> %s\n", qUtf8Printable(row.strPath), qUtf8Printable(target));
                return false;
            }
        }
        const QString oldName = row.FirstName();
        itemlist::SetText(row.item.szFileName, name);
        row.strPath = target;
        itemlist::SetText(row.item.szFolder, RecordFolder(target, row.IsFolder()));
        row.item.nIcon = CShGetFileInfo::GetIconIndex(row.IsFolder() ? target + u'/' : target);
        row.nSelectedIcon = row.item.nIcon;
        row.strType = row.IsFolder() ? QString() : CShGetFileInfo::GetTypeName(target).left(79);
        if (row.IsFolder()) {
            if (bNewFolder && m_fnMirrorNewFolder)
                m_fnMirrorNewFolder(name);
            else if (!bNewFolder && m_fnRenameFolderNode)
                m_fnRenameFolderNode(oldName, name);
        }
        emit rowsChanged();
        return true;
    }
    switch (nColumn) {
    case 2: itemlist::SetText(row.item.szTitle, strText); break;
    case 3: itemlist::SetText(row.item.szArtist, strText); break;
    case 4: itemlist::SetText(row.item.szAlbum, strText); break;
    case 6: itemlist::SetText(row.item.szGenre, strText); break;
    case 5:
    case 7: {
        const int n = LeadingNumber(strText);
        // Text that yields 0 is refused, and the old value stays.
        if (n == 0)
            return false;
        (nColumn == 5 ? row.item.nTrack : row.item.nYear) = n;
        break;
    }
    default: return false;
    }
    // A tag typed by hand counts as known, so a later unforced read does not replace it.
    row.item.dwFlags |= DIR_TAGS_KNOWN;
    emit rowsChanged();
    m_pFrame->PostThreadNotify(NOTIFY_SWITCH_VIEW, 1, 0);
    return true;
}
