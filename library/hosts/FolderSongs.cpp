/*
 * Turns files and folders into library records, one per song, in three stages: AddFile gathers
 * matching files, GroupSongs joins those that share a folder and base name, and FillRecord builds
 * a record from the file name and tags. CollectSongs runs the stages in that order, the last one
 * on several threads. Each song has its own slot in the result, so the sorted order and the
 * numbering do not depend on which thread finishes first.
 */
#include "library/hosts/FolderSongs.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <atomic>
#include <thread>

#include "shell/SongFileTags.h"

namespace foldersongs {

namespace {

// Serves both as name filters for the folder walk and as an exact lookup for single files. The
// patterns must stay lower-case, because the lookup compares them with '*' plus the lower-cased
// result of Ext.
const QStringList& SongFilters()
{
    static const QStringList k{QStringLiteral("*.mp3"), QStringLiteral("*.wav"),  QStringLiteral("*.wma"),
                               QStringLiteral("*.ogg"), QStringLiteral("*.flac"), QStringLiteral("*.m4a"),
                               QStringLiteral("*.mp4"), QStringLiteral("*.avi"),  QStringLiteral("*.mpg"),
                               QStringLiteral("*.wmv"), QStringLiteral("*.mkv"),  QStringLiteral("*.kar"),
                               QStringLiteral("*.mid"), QStringLiteral("*.wrk"),  QStringLiteral("*.zip"),
                               QStringLiteral("*.cdg"), QStringLiteral("*.lrc")};
    return k;
}

QString Ext(const QString& strName)
{
    // The dot is part of the result: "Song.MP3" gives ".mp3", and a name without a dot gives an
    // empty string.
    const qsizetype dot = strName.lastIndexOf(u'.');
    return dot < 0 ? QString() : strName.mid(dot).toLower();
}

bool IsCompanion(const QString& strExt)
{
    return strExt == QStringLiteral(".cdg") || strExt == QStringLiteral(".lrc");
}

// Which file of a song's files plays it: the sound file of an MP3+G pair before a video of the
// same name, any playable file before none.
int MainRank(const QString& strExt)
{
    static const QStringList kOrder{QStringLiteral(".mp3"), QStringLiteral(".wav"),  QStringLiteral(".wma"),
                                    QStringLiteral(".ogg"), QStringLiteral(".flac"), QStringLiteral(".m4a")};
    const qsizetype n = kOrder.indexOf(strExt);
    if (n >= 0)
        return static_cast<int>(n);
    // Sound files rank 0 to 5, so ".mp4" at 100 comes after any of them, and ".cdg" at 1000 comes
    // last.
    return IsCompanion(strExt) ? 1000 : 100;
}

// Decides whether FillRecord reads tags at all; a ".flac" or ".mp4" song keeps the title and
// artist of its file name.
bool HasFastTags(const QString& strExt)
{
    // Tags this program reads itself, without the media-information library.
    return strExt == QStringLiteral(".mp3") || strExt == QStringLiteral(".zip") || strExt == QStringLiteral(".kar") ||
           strExt == QStringLiteral(".mid") || strExt == QStringLiteral(".wrk");
}

struct Song {
    QString strFolder;  // ends in '/'
    QStringList files;  // the playing file first
};

// A path that is neither a folder nor a file with a listed extension adds nothing. Overlapping
// paths may add a file twice; GroupSongs removes the repeats.
void AddFile(const QString& strPath, QStringList& out)
{
    const QFileInfo info(strPath);
    if (info.isDir()) {
        QDirIterator it(info.absoluteFilePath(), SongFilters(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            out << it.next();
    } else if (info.isFile() && SongFilters().contains(u'*' + Ext(info.fileName()))) {
        out << info.absoluteFilePath();
    }
}

// A song takes the place of its first file in the sorted paths. The base name is compared without
// case but the folder as written: "/m/A.cdg" and "/m/a.mp3" share the key "/m/a" and end up as
// {"a.mp3", "A.cdg"}.
std::vector<Song> GroupSongs(QStringList paths)
{
    paths.sort(Qt::CaseInsensitive);
    paths.removeDuplicates();
    std::vector<Song> songs;
    QHash<QString, size_t> byBase;  // folder + lower-case base name -> song
    for (const QString& path : paths) {
        const qsizetype slash = path.lastIndexOf(u'/');
        const QString folder = path.left(slash + 1);
        const QString name = path.mid(slash + 1);
        const qsizetype dot = name.lastIndexOf(u'.');
        const QString key = folder + name.left(dot).toLower();
        auto it = byBase.find(key);
        if (it == byBase.end()) {
            // Stores a position, not a pointer, because push_back may move the songs in memory.
            byBase.insert(key, songs.size());
            songs.push_back({folder, {name}});
            continue;
        }
        QStringList& files = songs[*it].files;
        files << name;
        // Stable, so files of equal rank keep their path order: "x.avi" stays before "x.mp4", both
        // 100.
        std::stable_sort(files.begin(), files.end(),
                         [](const QString& a, const QString& b) { return MainRank(Ext(a)) < MainRank(Ext(b)); });
    }
    // Graphics alone do not play.
    songs.erase(std::remove_if(songs.begin(), songs.end(),
                               [](const Song& s) { return IsCompanion(Ext(s.files.first())); }),
                songs.end());
    // If the first file is a companion, the whole group is, since companions sort last. The erase
    // shifts positions, so byBase must not be used after it.
    return songs;
}

void FillRecord(const Song& song, int nNumber, _ITEMINFO& item)
{
    using namespace itemlist;
    item = MakeItem();
    item.dwFlags |= ITEM_SHOWN | ITEM_FILE_FOUND;
    // Padded to six digits: 42 becomes "000042".
    SetText(item.szIndex, QString::asprintf("%06d", nNumber));
    SetText(item.szFolder, song.strFolder);
    // The playing file leads the joined names, as in "a.mp3;a.cdg".
    SetText(item.szFileName, song.files.join(u';'));
    SetSetting(item, SET_SILENCE, -9);
    const QString& main = song.files.first();
    QString title, artist;
    // The file name gives the starting values; a tag replaces them only when it is not blank.
    TitleFromFileName(main, title, artist);
    if (HasFastTags(Ext(main))) {
        QStringList tags;
        // Slots up to tags[8] are read below, hence more than 8 entries. A shorter list still
        // supplies the duration.
        if (ReadSongFileTags(song.strFolder + main, tags) && tags.size() > 8) {
            item.nDuration = tags[0].toInt();
            if (!tags[3].trimmed().isEmpty())
                title = tags[3].trimmed();
            if (!tags[4].trimmed().isEmpty())
                artist = tags[4].trimmed();
            SetText(item.szAlbum, tags[5].trimmed());
            item.nYear = tags[6].toInt();
            item.nTrack = tags[7].toInt();
            SetText(item.szGenre, tags[8].trimmed());
        } else if (!tags.isEmpty()) {
            item.nDuration = tags[0].toInt();
        }
    }
    SetText(item.szTitle, title);
    SetText(item.szArtist, artist);
}

}  // namespace

void TitleFromFileName(const QString& strFileName, QString& strTitle, QString& strArtist)
{
    const qsizetype dot = strFileName.lastIndexOf(u'.');
    const QString base = dot > 0 ? strFileName.left(dot) : strFileName;
    // The first separator counts: "A - B - C.mp3" gives artist "A" and title "B - C". A name that
    // begins with " - " has no artist and is all title.
    const qsizetype dash = base.indexOf(QStringLiteral(" - "));
    if (dash > 0) {
        strArtist = base.left(dash).trimmed();
        strTitle = base.mid(dash + 3).trimmed();
    } else {
        strArtist.clear();
        strTitle = base.trimmed();
    }
}

std::vector<_ITEMINFO> CollectSongs(const QStringList& arrPaths, int nFirstNumber)
{
    QStringList files;
    for (const QString& p : arrPaths)
        AddFile(p, files);
    const std::vector<Song> songs = GroupSongs(files);
    // Sized before the threads start, so each writes to its own element and no lock is needed.
    std::vector<_ITEMINFO> items(songs.size());
    // Each song's tags are a few small reads of its own file: the files are read side by side.
    std::atomic<size_t> next{0};
    auto work = [&] {
        // The atomic counter hands out each index once, so no song is filled twice or skipped.
        for (size_t i = next++; i < songs.size(); i = next++)
            FillRecord(songs[i], nFirstNumber + static_cast<int>(i), items[i]);
    };
    // hardware_concurrency may return 0 when unknown; the clamp then gives 1.
    const size_t nThreads = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 8);
    std::vector<std::thread> threads;
    // One helper per further 64 songs: 64 songs start none, 65 start one, and 200 start three if
    // the processor allows.
    for (size_t t = 1; t < nThreads && t * 64 < songs.size(); ++t)
        threads.emplace_back(work);
    work();
    // The threads use songs, items and next by reference, so they must all end before these go out
    // of scope.
    for (std::thread& t : threads)
        t.join();
    return items;
}

}  // namespace foldersongs
