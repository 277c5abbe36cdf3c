// Playlist files of a list: the ".mpl" archive and the text playlist through the juke cache.
#include "lists/PlaylistFile.h"

#include <QElapsedTimer>
#include <QCursor>
#include <QFile>
#include <QDateTime>
#include <QFileInfo>
#include <QPair>
#include <QGuiApplication>
#include <QSaveFile>

#include <algorithm>
#include <array>
#include <cstdio>
#include <thread>
#include <utility>

#include "lists/ItemLine.h"
#include "lists/SongList.h"
#include "lists/SongListParts.h"
#include "platform/CodePage.h"
#include "platform/KeptFile.h"
#include "platform/MfcArchive.h"
#include "shell/JukeCache.h"
#include "shell/Log.h"
#include "shell/Paths.h"
#include "shell/SongFileTags.h"
#include "shell/SongListTextFile.h"
#include "shell/StdioFileEx.h"

using namespace itemlist;

namespace {

const char* const kMagicCurrent = "zemomplrev2";
const char* const kMagicOld = "zemomplfile";

void WriteNarrowString(CArchive& ar, const QString& text)
{
    const QByteArray bytes = platform::EncodeCodePage(text, CP_ACP);
    const qsizetype n = bytes.size();
    if (n < 0xFF) {
        ar.WriteByte(static_cast<BYTE>(n));
    } else if (n < 0xFFFE) {
        ar.WriteByte(0xFF);
        ar.WriteWord(static_cast<WORD>(n));
    } else {
        ar.WriteByte(0xFF);
        ar.WriteWord(0xFFFF);
        ar.WriteDword(static_cast<DWORD>(n));
    }
    for (char c : bytes)
        ar.WriteByte(static_cast<BYTE>(c));
}

QString FirstPart(const QString& names)
{
    const qsizetype semi = names.indexOf(u';');
    return semi >= 0 ? names.left(semi) : names;
}

bool EndsWithDummy(const QString& path)
{
    return path.endsWith(QStringLiteral("\\dummy"), Qt::CaseInsensitive) ||
           path.endsWith(QStringLiteral("/dummy"), Qt::CaseInsensitive);
}

// Language codes of older lists that the rest of the program knows by another code.
QStringView CanonicalLanguage(QStringView code)
{
    if (code == u"zho")
        return u"chi";
    if (code == u"fre")
        return u"fra";
    return code;
}

class CWaitCursor {
public:
    CWaitCursor()
    {
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
            m_bSet = true;
        }
    }
    ~CWaitCursor()
    {
        if (m_bSet)
            QGuiApplication::restoreOverrideCursor();
    }

private:
    bool m_bSet = false;
};

}  // namespace

MplReadResult ReadMplArchive(const QByteArray& bytes, std::vector<MplSong>& songs, bool& bOldForm)
{
    songs.clear();
    bOldForm = false;
    CArchive ar(CArchive::load, bytes);
    const QString magic = ar.ReadString();
    if (ar.Failed())
        return MplReadResult::InvalidMagic;
    if (magic == QLatin1String(kMagicOld))
        bOldForm = true;
    else if (magic != QLatin1String(kMagicCurrent))
        return MplReadResult::InvalidMagic;
    const qint32 nCount = static_cast<qint32>(ar.ReadDword());
    if (ar.Failed() || nCount < 0)
        return MplReadResult::Truncated;
    std::vector<MplSong> out;
    for (qint32 i = 0; i < nCount; ++i) {
        MplSong song;
        song.strFileName = ar.ReadString();
        song.strFolder = ar.ReadString();
        if (!bOldForm) {
            song.strIndex = ar.ReadString();
            song.strTitle = ar.ReadString();
            song.strArtist = ar.ReadString();
        }
        if (ar.Failed())
            return MplReadResult::Truncated;
        out.push_back(std::move(song));
    }
    songs = std::move(out);
    return MplReadResult::Ok;
}

QByteArray WriteMplArchive(const std::vector<MplSong>& songs)
{
    CArchive ar(CArchive::store);
    WriteNarrowString(ar, QLatin1String(kMagicCurrent));
    ar.WriteDword(static_cast<DWORD>(songs.size()));
    for (const MplSong& song : songs) {
        WriteNarrowString(ar, FirstPart(song.strFileName));
        WriteNarrowString(ar, song.strFolder);
        WriteNarrowString(ar, song.strIndex);
        WriteNarrowString(ar, song.strTitle);
        WriteNarrowString(ar, song.strArtist);
    }
    return ar.Buffer();
}

QString FormatTextPlaylistLine(const MplSong& song)
{
    return FirstPart(song.strFileName) + u'|' + song.strIndex + u'|' + song.strTitle + u'|' + song.strArtist;
}

// ---- the list's side -------------------------------------------------------------------------

namespace {

std::vector<MplSong> SongsOf(const CSongList& list)
{
    std::vector<MplSong> songs;
    songs.reserve(list.Items().size());
    for (const _ITEMINFO& item : list.Items())
        songs.push_back(
            {Text(item.szFileName), Text(item.szFolder), Text(item.szIndex), Text(item.szTitle), Text(item.szArtist)});
    return songs;
}

}  // namespace

bool CSongList::LoadPlaylistFile(const QString& path)
{
    if (path.isEmpty())
        return false;
    if (EndsWithDummy(path)) {
        ClearSearch();
        DeleteAllItems();
        m_strListFile.clear();
        m_bTextList = false;
        return true;
    }
    const QString local = NativePath(path);
    if (!QFileInfo(local).isFile()) {
        // The records stay: a vanished file is no reason to lose the list on screen.
        PrintMessage("LoadListFile %s: no such file\n", qUtf8Printable(path));
        return false;
    }
    const QString ext = QFileInfo(local).suffix().toLower();
    if (ext == QStringLiteral("mpl"))
        return LoadMplFile(path) != FALSE;
    if (ext == QStringLiteral("txt"))
        return LoadJukeFile(path) != FALSE;
    PrintMessage("LoadListFile %s: not a playlist file\n", qUtf8Printable(path));
    return false;
}

BOOL CSongList::LoadMplFile(const QString& path)
{
    QFile file(NativePath(path));
    if (!file.open(QIODevice::ReadOnly)) {
        PrintMessage("LoadMplFile %s: %s\n", qUtf8Printable(path), qUtf8Printable(file.errorString()));
        m_pServices->ShowMessage(QString::fromUtf16(kErrCannotLoadPlayList), CListFrameServices::MSG_ERROR);
        return FALSE;
    }
    const QByteArray bytes = file.readAll();
    std::vector<MplSong> songs;
    bool bOldForm = false;
    const MplReadResult result = ReadMplArchive(bytes, songs, bOldForm);
    if (result == MplReadResult::InvalidMagic) {
        PrintMessage("LoadMplFile %s: invalid magic\n", qUtf8Printable(path));
        m_pServices->ShowMessage(QString::fromUtf16(kErrInvalidMpl), CListFrameServices::MSG_ERROR);
        return FALSE;
    }
    if (result == MplReadResult::Truncated) {
        // A cut archive is not loaded at all, so the list shown keeps its songs.
        PrintMessage("LoadMplFile %s: the archive ends before its last song\n", qUtf8Printable(path));
        m_pServices->ShowMessage(QString::fromUtf16(kErrCannotLoadPlayList), CListFrameServices::MSG_ERROR);
        return FALSE;
    }
    ClearSearch();
    DeleteAllItems();
    for (const MplSong& song : songs) {
        QString title = song.strTitle;
        QString artist = song.strArtist;
        QString index = song.strIndex;
        if (bOldForm) {
            index = QString::asprintf("%06d", GetMaxIndexNumber() + 1);
            QStringList tags;
            GetMediaFileTags(LocalPath(JoinFolderFile(song.strFolder, song.strFileName)), tags);
            if (tags.size() > 8) {
                title = tags[3];
                artist = tags[4];
            }
        }
        const QStringList fields{JoinFolderFile(song.strFolder, song.strFileName),
                                 title,
                                 artist,
                                 index,
                                 song.strFileName,
                                 song.strFolder,
                                 QString(),
                                 QString(),
                                 QString()};
        InsertItemFromFields(GetItemCount(), fields, QString(), false);
    }
    m_strListFile = path;
    m_bTextList = false;
    PrintMessage("LoadMplFile %s: %d songs\n", qUtf8Printable(path), GetItemCount());
    return TRUE;
}

namespace {
bool IsSeparator(QChar c)
{
    return c == u'/' || c == u'\\';
}

// Lists the file browser once wrote carry a song file's own path as its folder (".../a.cdg/" for
// a.cdg): where the folder ends in the row's file name and that file is there, its folder is the
// one that holds it. A real folder of that name is left alone.
QStringView MendFileFolder(QStringView folder, QStringView files)
{
    const QStringView name = files.left(files.indexOf(u';'));
    if (name.isEmpty() || folder.size() <= name.size())
        return folder;
    qsizetype end = folder.size();
    while (end > 0 && IsSeparator(folder[end - 1]))
        --end;
    const qsizetype start = end - name.size();
    if (start <= 0 || !IsSeparator(folder[start - 1]) || folder.mid(start, name.size()) != name)
        return folder;
    if (!QFileInfo(itemlist::LocalPath(folder.left(end).toString())).isFile())
        return folder;
    return folder.left(start);
}

// One line of the juke cache ("index|title|artist|file|path[,lang=]|album|ctrl|info[|lang=]") as a
// record; false for a line with too few fields. A folder equal to the one of pPrevious shares its
// characters (the rows of a library are mostly in few folders).
bool JukeLineToItem(QStringView line, int nListId, bool bUnicode, bool bCheckBoxes, const _ITEMINFO* pPrevious,
                    _ITEMINFO& item)
{
    if (line.endsWith(u'\r'))
        line.chop(1);
    std::array<QStringView, 8> f;
    size_t nFields = 0;
    for (qsizetype at = 0; nFields < f.size();) {
        const qsizetype bar = line.indexOf(u'|', at);
        f[nFields++] = bar < 0 ? line.mid(at) : line.mid(at, bar - at);
        if (bar < 0)
            break;
        at = bar + 1;
    }
    if (nFields < 4)
        return false;
    QStringView folder = f[4];
    QStringView language;
    const qsizetype comma = folder.indexOf(u",lang=");
    if (comma >= 0) {
        language = folder.mid(comma + 6).trimmed();
        folder = folder.left(comma);
    } else {
        const qsizetype bar = line.indexOf(u"|lang=");
        if (bar >= 0) {
            const QStringView rest = line.mid(bar + 6);
            language = rest.left(rest.indexOf(u'|')).trimmed();
        }
    }
    item = MakeItem();
    item.dwFlags = ListIdBits(nListId) | ITEM_SHOWN | ITEM_FILE_UNCHECKED;
    // "%06d" by hand: the printf machinery was a tenth of a large list's parse.
    char16_t szIndex[16];
    int nDigits = 0;
    if (const int nIndex = LeadingNumber(f[0]); nIndex >= 0) {
        char16_t szReversed[16];
        for (unsigned n = static_cast<unsigned>(nIndex); n != 0 || nDigits < 6; n /= 10)
            szReversed[nDigits++] = static_cast<char16_t>(u'0' + n % 10);
        std::reverse_copy(szReversed, szReversed + nDigits, szIndex);
    } else {
        char szDigits[16];
        nDigits = std::snprintf(szDigits, sizeof szDigits, "%06d", nIndex);
        std::copy(szDigits, szDigits + nDigits, szIndex);
    }
    item.szIndex.Set(QStringView(szIndex, nDigits));
    item.szTitle.Set(f[1]);
    item.szArtist.Set(f[2]);
    item.szFileName.Set(f[3]);
    folder = MendFileFolder(folder, f[3]);
    if (pPrevious && pPrevious->szFolder.View() == folder.left(static_cast<qsizetype>(item.szFolder.size() - 1)))
        item.szFolder = pPrevious->szFolder;
    else
        item.szFolder.Set(folder);
    if (bUnicode) {
        item.szAlbum.Set(f[5]);
        if (!f[6].isEmpty())
            ParseSettingsField(f[6], item);
        ParseDateField(f[7], item, bCheckBoxes);
    }
    item.szLanguage.Set(CanonicalLanguage(language));
    return true;
}
}  // namespace

namespace {

// A text playlist converted and parsed into records, ready to go into a list.
struct ParsedJukeFile {
    JukeCacheResult cache;
    bool bUnicode = false;
    bool bCheckBoxes = false;
    std::vector<_ITEMINFO> items;
};

ParsedJukeFile ParseJukeFile(const QString& path, const QString& strWork, const JukeCounts& counts, int nListId,
                             bool bCheckBoxes)
{
    ParsedJukeFile parsed;
    parsed.cache = ConvertListFileToJukeCache(path, strWork, counts, false);
    if (!parsed.cache.bOk)
        return parsed;
    // A new cache is written while its records are read (both only read the text); a cache that
    // cannot be written costs the next start a conversion, not this one its list.
    std::thread writer;
    bool bWritten = false;
    if (parsed.cache.bUnwritten)
        writer = std::thread([&bWritten, cache = parsed.cache] { bWritten = WriteJukeCacheFile(cache); });
    parsed.bUnicode = CStdioFileEx::GetFileEncoding(path) != 0;
    parsed.bCheckBoxes = bCheckBoxes;
    // The cache's lines as views of its text (a line feed ends each, and one carriage return before it
    // goes with it, as a text file reads).
    const QStringView text(parsed.cache.strText);
    std::vector<QStringView> lines;
    lines.reserve(static_cast<size_t>(parsed.cache.nRecords));
    for (qsizetype at = 0; at < text.size();) {
        qsizetype end = text.indexOf(u'\n', at);
        if (end < 0)
            end = text.size();
        QStringView line = text.mid(at, end - at);
        if (line.endsWith(u'\r'))
            line.chop(1);
        lines.push_back(line);
        at = end + 1;
    }
    // The records are built side by side (a large library is hundreds of megabytes of records); a
    // line with too few fields leaves a gap closed afterwards.
    std::vector<_ITEMINFO>& items = parsed.items;
    songlist::ReserveLarge(items, lines.size());
    items.resize(lines.size());
    std::vector<char> ok(items.size(), 0);
    const bool bUnicode = parsed.bUnicode;
    songlist::ForEachChunk(items.size(), 4096, [&](size_t b, size_t e, int) {
        for (size_t i = b; i < e; ++i) {
            const _ITEMINFO* pPrevious = i > b && ok[i - 1] ? &items[i - 1] : nullptr;
            ok[i] = JukeLineToItem(lines[i], nListId, bUnicode, bCheckBoxes, pPrevious, items[i]) ? 1 : 0;
        }
    });
    songlist::CloseGaps(items, ok);
    if (writer.joinable()) {
        writer.join();
        if (bWritten)
            parsed.cache.bUnwritten = false;
        else
            PrintMessage("LoadJukeFile %s: cannot write its cache %s\n", qUtf8Printable(path),
                         qUtf8Printable(parsed.cache.strCachePath));
    }
    parsed.cache.strText.clear();
    return parsed;
}

// Stamps that tell a file changed: its size and when it was written.
QPair<qint64, qint64> FileStamp(const QString& path)
{
    const QFileInfo info(NativePath(path));
    return {info.size(), info.lastModified().toMSecsSinceEpoch()};
}

// A text playlist read and parsed on a worker thread while the program does other things; the list
// that loads the same unchanged file next takes the records.
class CJukePrefetch {
public:
    ~CJukePrefetch()
    {
        if (m_thread.joinable())
            m_thread.join();
    }
    void Start(const QString& path)
    {
        if (m_thread.joinable())
            return;
        m_strPath = path;
        m_stamp = FileStamp(path);
        // The settings file and the work folder are read here, on the thread that owns them.
        m_thread = std::thread([this, path, strWork = GetTempWorkPath(), counts = RecordedJukeCounts()] {
            m_parsed = ParseJukeFile(path, strWork, counts, 0, false);
        });
    }
    // The records of path when a read of the file as it is now was started (waiting for them).
    bool Take(const QString& path, bool bCheckBoxes, ParsedJukeFile& out)
    {
        if (!m_thread.joinable())
            return false;
        m_thread.join();
        ParsedJukeFile parsed = std::exchange(m_parsed, ParsedJukeFile());
        if (path != m_strPath || FileStamp(path) != m_stamp || parsed.bCheckBoxes != bCheckBoxes)
            return false;
        out = std::move(parsed);
        return true;
    }

private:
    std::thread m_thread;
    QString m_strPath;
    QPair<qint64, qint64> m_stamp;
    ParsedJukeFile m_parsed;
};

CJukePrefetch& JukePrefetch()
{
    static CJukePrefetch prefetch;
    return prefetch;
}

}  // namespace

void PrefetchTextPlaylist(const QString& path)
{
    if (QFileInfo(NativePath(path)).isFile() &&
        QFileInfo(path).suffix().compare(QStringLiteral("txt"), Qt::CaseInsensitive) == 0)
        JukePrefetch().Start(path);
}

BOOL CSongList::LoadJukeFile(const QString& path)
{
    ParsedJukeFile parsed;
    if (!JukePrefetch().Take(path, HasCheckBoxes(), parsed))
        parsed = ParseJukeFile(path, GetTempWorkPath(), RecordedJukeCounts(), m_nListId, HasCheckBoxes());
    // Only a cache that is on disk whole is counted for the next start to take.
    if (!parsed.cache.bUnwritten)
        RecordJukeCount(parsed.cache);
    if (!parsed.cache.bOk) {
        m_pServices->ShowMessage(parsed.cache.strError, CListFrameServices::MSG_ERROR);
        return FALSE;
    }
    m_strDriveLetters = m_pServices->GetDriveLetters();
    CWaitCursor wait;
    QElapsedTimer timer;
    timer.start();
    ClearSearch();
    DeleteAllItems();
    AppendItems(std::move(parsed.items));
    m_strListFile = path;
    m_bTextList = parsed.bUnicode;
    PrintMessage("LoadJukeFile Count %d, Time %d\n", GetItemCount(), static_cast<int>(timer.elapsed()));
    return TRUE;
}

int CSongList::SavePlaylistFile(const QString& path)
{
    if (path.isEmpty() || m_items.empty())
        return 0;
    if (QFileInfo(path).suffix().compare(QStringLiteral("txt"), Qt::CaseInsensitive) == 0)
        return SaveTextListFile(path);
    // Written beside the old file and renamed over it, so a failed save keeps the old archive.
    QSaveFile file(NativePath(path));
    if (!file.open(QIODevice::WriteOnly) || file.write(WriteMplArchive(SongsOf(*this))) < 0 ||
        !platform::CommitKeptFile(file)) {
        PrintMessage("SaveListFile %s: %s\n", qUtf8Printable(path), qUtf8Printable(file.errorString()));
        m_pServices->ShowMessage(QString::fromUtf16(kErrCannotSavePlayList), CListFrameServices::MSG_ERROR);
        return 0;
    }
    m_strListFile = path;
    m_bTextList = false;
    return 1;
}

int CSongList::SaveTextListFile(const QString& path)
{
    if (path.isEmpty() || m_items.empty())
        return 0;
    CStdioFileEx file;
    if (!file.Open(path, CStdioFileEx::modeCreate | CStdioFileEx::modeWrite | CStdioFileEx::modeWriteUnicode)) {
        m_pServices->ShowMessage(QString::fromUtf16(kErrCannotSaveTextPlayList), CListFrameServices::MSG_ERROR);
        return 0;
    }
    for (const MplSong& song : SongsOf(*this))
        file.WriteString(FormatTextPlaylistLine(song) + QStringLiteral("\r\n"));
    if (!file.Close()) {
        m_pServices->ShowMessage(QString::fromUtf16(kErrCannotSaveTextPlayList), CListFrameServices::MSG_ERROR);
        return 0;
    }
    m_strListFile = path;
    m_bTextList = true;
    return 1;
}
