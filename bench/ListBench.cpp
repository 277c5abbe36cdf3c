// A 200,000-song list: loading its item lines, filtering, sorting, and search-as-you-type.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <random>

#include "lists/ItemLine.h"
#include "lists/SongList.h"
#include "platform/DataRoot.h"

namespace {

// Log lines and scratch files of the benchmark go to a data root of its own.
struct BenchHome {
    QTemporaryDir dir;
    BenchHome()
    {
        qputenv("KT420_HOME", dir.path().toUtf8());
        platform::ResetDataRoot();
    }
} g_home;

constexpr int kSongs = 200000;

const QStringList& Lines()
{
    static const QStringList lines = [] {
        static const char* const words[] = {"love", "song", "night", "heart", "blue", "dream", "fire", "rain",
                                            "dance", "moon", "river", "home", "light", "road", "summer", "baby",
                                            "forever", "tonight", "sweet", "wild", "angel", "crazy", "golden",
                                            "memory", "shadow", "star", "time", "world", "yesterday", "sky"};
        static const char* const languages[] = {"eng", "kor", "jpn", "chi", "spa"};
        std::mt19937 rng(420);
        auto word = [&] { return QString::fromLatin1(words[rng() % std::size(words)]); };
        QStringList out;
        out.reserve(kSongs);
        for (int i = 0; i < kSongs; ++i) {
            QString title = word();
            for (int n = static_cast<int>(rng() % 4); n > 0; --n)
                title += u' ' + word();
            title[0] = title[0].toUpper();
            const QString artist = word() + u' ' + word();
            QString line = QString::asprintf("%06d|", i + 1) + title + u'|' + artist
                + QString::asprintf("|%06d.mp3;%06d.cdg|D:\\Karaoke\\Songs|Album %d|[0,0,0,0,0,-9,0,0,%d]()|%d-Pop-%d|",
                                    i + 1, i + 1, i % 500, 120 + i % 200, i % 20, 1960 + i % 60);
            line += QStringLiteral("|lang=") + QString::fromLatin1(languages[rng() % std::size(languages)]);
            out << line;
        }
        return out;
    }();
    return lines;
}

void Load(CSongList& list)
{
    std::vector<_ITEMINFO> items;
    items.reserve(static_cast<size_t>(Lines().size()));
    for (const QString& line : Lines()) {
        _ITEMINFO item;
        if (itemlist::BuildItemFromFields(itemlist::ItemLineToInsertFields(line, nullptr), 0, false, item)) {
            // A loaded list looks for its files only when a row is first shown.
            item.dwFlags |= ITEM_FILE_UNCHECKED;
            items.push_back(item);
        }
    }
    list.AppendItems(std::move(items));
}

CSongList& Loaded()
{
    static CSongList* list = [] {
        auto* p = new CSongList(0);
        Load(*p);
        return p;
    }();
    return *list;
}

void BM_LoadItemLines(benchmark::State& state)
{
    Lines();
    for (auto _ : state) {
        CSongList list(0);
        Load(list);
        benchmark::DoNotOptimize(list.GetItemCount());
    }
    state.SetItemsProcessed(state.iterations() * kSongs);
}
BENCHMARK(BM_LoadItemLines)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same list written as a Unicode playlist file and loaded back through the song-list text format.
void BM_LoadListFile(benchmark::State& state)
{
    const QString path = QDir::tempPath() + QStringLiteral("/kt420-listbench-%1.txt").arg(QCoreApplication::applicationPid());
    if (!Loaded().SaveListFile(path)) {
        state.SkipWithError("the list file could not be written");
        return;
    }
    for (auto _ : state) {
        CSongList list(0);
        if (!list.LoadListFile(path)) {
            state.SkipWithError("the list file could not be read");
            break;
        }
        benchmark::DoNotOptimize(list.GetItemCount());
    }
    state.SetItemsProcessed(state.iterations() * kSongs);
    QFile::remove(path);
}
BENCHMARK(BM_LoadListFile)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_SaveListFile(benchmark::State& state)
{
    const QString path = QDir::tempPath() + QStringLiteral("/kt420-listbench-save-%1.txt").arg(QCoreApplication::applicationPid());
    for (auto _ : state)
        benchmark::DoNotOptimize(Loaded().SaveListFile(path));
    state.SetItemsProcessed(state.iterations() * kSongs);
    QFile::remove(path);
}
BENCHMARK(BM_SaveListFile)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_FilterTitle(benchmark::State& state)
{
    CSongList& list = Loaded();
    for (auto _ : state) {
        list.ClearSearch();
        list.SearchItems(SEARCH_TITLE, QStringLiteral("love song"));
        benchmark::DoNotOptimize(list.GetShownCount());
    }
    state.counters["shown"] = list.GetShownCount();
    list.ClearSearch();
}
BENCHMARK(BM_FilterTitle)->Unit(benchmark::kMillisecond);

void BM_FilterTitleOrArtist(benchmark::State& state)
{
    CSongList& list = Loaded();
    for (auto _ : state) {
        list.ClearSearch();
        list.SearchItems(SEARCH_TITLE_ARTIST, QStringLiteral("golden"));
        benchmark::DoNotOptimize(list.GetShownCount());
    }
    list.ClearSearch();
}
BENCHMARK(BM_FilterTitleOrArtist)->Unit(benchmark::kMillisecond);

void BM_SortColumn(benchmark::State& state)
{
    CSongList& list = Loaded();
    const int nColumn = static_cast<int>(state.range(0));
    bool bAscending = true;
    for (auto _ : state) {
        list.SortByColumn(nColumn, bAscending);
        bAscending = !bAscending;
    }
    list.SortByColumn(itemlist::FIELD_INDEX, true);
}
BENCHMARK(BM_SortColumn)
    ->Arg(itemlist::FIELD_INDEX)
    ->Arg(itemlist::FIELD_TITLE)
    ->Arg(itemlist::FIELD_ARTIST)
    ->Arg(itemlist::FIELD_YEAR)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(4);

// Search-as-you-type: one search per keystroke of the text; the counter is the time per keystroke.
void BM_SearchAsYouType(benchmark::State& state)
{
    CSongList& list = Loaded();
    static const QString typed[] = {QStringLiteral("yesterday"), QStringLiteral("love song"),
                                    QStringLiteral("golden river")};
    const QString& text = typed[state.range(0)];
    double fWorst = 0;
    for (auto _ : state) {
        list.ClearSearch();
        for (qsizetype n = 1; n <= text.size(); ++n) {
            const auto t0 = std::chrono::steady_clock::now();
            list.SearchItems(SEARCH_TITLE_ARTIST, text.left(n));
            fWorst = std::max(fWorst, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        }
        benchmark::DoNotOptimize(list.GetShownCount());
    }
    state.counters["per_keystroke"] = benchmark::Counter(static_cast<double>(state.iterations() * text.size()),
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["worst_keystroke_ms"] = fWorst;
    state.SetLabel(text.toStdString());
    list.ClearSearch();
}
BENCHMARK(BM_SearchAsYouType)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace
