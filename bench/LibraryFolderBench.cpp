// A venue's folder of 2,000 MP3+G pairs in a few subfolders dropped on My Server: from the drop to the
// last song found by a Title+Artist search (tags read, file names used, the list file written),
// beside the plain work of the same folder (a directory walk and one tag read per song) and beside
// the drop as the lists take files without the library (rows without titles, nothing kept).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QMimeData>
#include <QThread>
#include <QUrl>

#include <algorithm>
#include <map>
#include <memory>

#include "BenchSupport.h"
#include "library/SongFolderFiles.h"
#include "library/hosts/ServerView.h"
#include "lists/RevListView.h"
#include "shell/Paths.h"
#include "shell/SongFileTags.h"

namespace {

double Worst(const std::vector<double>& v)
{
    return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
}

constexpr int kPairs = 2000;
constexpr int kFolders = 5;

struct Frame : CServerFrameServices {
    std::map<QString, QString> profile;
    QString GetProfileString(const QString& s, const QString& k) const override
    {
        auto it = profile.find(s + u'/' + k);
        return it == profile.end() ? QString() : it->second;
    }
    void WriteProfileString(const QString& s, const QString& k, const QString& v) override
    {
        profile[s + u'/' + k] = v;
    }
};

// Half the songs carry their title and artist in tags, the others only in their file names.
QString SongFolder()
{
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/kt420songs-XXXXXX"));
    static const bool bMade = [] {
        for (int i = 0; i < kPairs; ++i) {
            const QString folder = dir.path() + QStringLiteral("/Disc %1").arg(i % kFolders + 1);
            const QString name = QStringLiteral("Artist %1 - Title %1").arg(i + 1, 4, 10, QChar(u'0'));
            const bool bTagged = i % 2 == 0;
            if (!songfolder::WritePair(folder, name, bTagged ? QStringLiteral("Tagged %1").arg(i + 1).toUtf8() : "",
                                       bTagged ? QByteArrayLiteral("Tag Band") : ""))
                return false;
        }
        return true;
    }();
    return bMade ? dir.path() : QString();
}

QMimeData* FolderDrop()
{
    auto* p = new QMimeData;
    p->setUrls({QUrl::fromLocalFile(SongFolder())});
    return p;
}

void WaitIndex(CServerView& view)
{
    while (view.IsSongIndexBuilding()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
}

// The drop on My Server, up to the moment the last song of the folder is found by title and artist.
void BM_DropFolderOnLibrary(benchmark::State& state)
{
    bench::App();
    if (SongFolder().isEmpty()) {
        state.SkipWithError("song folder not written");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        Frame frame;
        auto view = std::make_unique<CServerView>(&frame);
        view->OnInitialUpdate();
        QFile::remove(GetDocumentsAppPath(QStringLiteral("Playlist/Master Playlist.txt")));
        std::unique_ptr<QMimeData> drop(FolderDrop());
        state.ResumeTiming();
        view->GetList()->OnDropData(drop.get(), false);
        CSongList& list = view->GetList()->List();
        list.SearchItems(SEARCH_TITLE_ARTIST, QStringLiteral("Title 2000"));
        const int nFound = list.GetShownCount();
        state.PauseTiming();
        if (nFound != 1 || list.GetItemCount() != kPairs)
            state.SkipWithError("the last song is not found");
        WaitIndex(*view);
        view.reset();
        state.ResumeTiming();
    }
    state.counters["songs"] = kPairs;
}
BENCHMARK(BM_DropFolderOnLibrary)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(7)
    ->ComputeStatistics("worst", Worst);

// Reference: the least that work takes, one thread: the folder walked and every MP3's tags read.
void BM_WalkAndReadTags(benchmark::State& state)
{
    bench::App();
    for (auto _ : state) {
        int nTagged = 0;
        QDirIterator it(SongFolder(), {QStringLiteral("*.mp3"), QStringLiteral("*.cdg")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (!path.endsWith(QStringLiteral(".mp3")))
                continue;
            QStringList tags;
            nTagged += ReadSongFileTags(path, tags) ? 1 : 0;
        }
        benchmark::DoNotOptimize(nTagged);
    }
}
BENCHMARK(BM_WalkAndReadTags)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(7)
    ->ComputeStatistics("worst", Worst);

// Reference: the same drop on a list that takes files as the song lists do (no tags, nothing kept).
void BM_DropFolderOnPlainList(benchmark::State& state)
{
    bench::App();
    for (auto _ : state) {
        state.PauseTiming();
        CListFrameServices services;
        auto view = std::make_unique<CRevListView>(LIST_ID_LIBRARY, &services);
        std::unique_ptr<QMimeData> drop(FolderDrop());
        state.ResumeTiming();
        view->OnDropData(drop.get(), false);
        benchmark::DoNotOptimize(view->List().GetItemCount());
        state.PauseTiming();
        view.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DropFolderOnPlainList)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(7)
    ->ComputeStatistics("worst", Worst);

}  // namespace
