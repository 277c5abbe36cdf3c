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
#include <memory>
#include <random>
#include <vector>

#include "BenchSupport.h"
#include "lists/ItemLine.h"
#include "lists/SongList.h"
#include "platform/DataRoot.h"

#ifdef KT_HAVE_SQLITE
#include <sqlite3.h>
#endif

namespace {

// Log lines and scratch files of the benchmark go to a data root of its own.
struct BenchHome {
    // Removed with its contents when g_home is destroyed at program exit.
    QTemporaryDir dir;
    BenchHome()
    {
        // g_home is a global, so this runs before main and before the benchmarks. The variable is
        // set first, so that whatever the reset reads already finds the new folder.
        qputenv("KT420_HOME", dir.path().toUtf8());
        platform::ResetDataRoot();
    }
} g_home;

constexpr int kSongs = 200000;

// The realistic library (bench::RealisticLibrary) as item lines.
const QStringList& Lines()
{
    // Built by the first call and kept until the program ends. Callers that time something else
    // call Lines() before their loop, or the first iteration would also pay for generating the
    // text.
    static const QStringList lines = [] {
        static const char* const languages[] = {"eng", "kor", "jpn", "chi", "spa"};
        const std::vector<bench::LibrarySong>& songs = bench::RealisticLibrary(kSongs);
        QStringList out;
        out.reserve(kSongs);
        for (int i = 0; i < kSongs; ++i) {
            const bench::LibrarySong& s = songs[static_cast<size_t>(i)];
            // For i = 61 the line starts 000062|title|artist|000062.mp3;000062.cdg|folder|Album
            // 61| and goes on with the duration 181 (120 + 61) inside the brackets, then
            // 1-Pop-1961 and, from the next statement, |lang=kor (61 % 5 = 1).
            QString line = QString::asprintf("%06d|", i + 1) + s.strTitle + u'|' + s.strArtist +
                           QString::asprintf("|%06d.mp3;%06d.cdg|", i + 1, i + 1) + s.strFolder +
                           QString::asprintf("|Album %d|[0,0,0,0,0,-9,0,0,%d]()|%d-Pop-%d|", i % 500, 120 + i % 200,
                                             i % 20, 1960 + i % 60);
            line += QStringLiteral("|lang=") + QString::fromLatin1(languages[i % std::size(languages)]);
            out << line;
        }
        return out;
    }();
    return lines;
}

// Adds the item lines to the list in one batch. A line that BuildItemFromItemLine turns down is
// left out, so the list holds at most kSongs records.
void Load(CSongList& list)
{
    std::vector<_ITEMINFO> items;
    items.reserve(static_cast<size_t>(Lines().size()));
    for (const QString& line : Lines()) {
        // Declared inside the loop so that each line starts from a new item; the one before may
        // have been moved into the vector.
        _ITEMINFO item;
        if (itemlist::BuildItemFromItemLine(line, 0, false, item)) {
            // A loaded list looks for its files only when a row is first shown.
            item.dwFlags |= ITEM_FILE_UNCHECKED;
            items.push_back(std::move(item));
        }
    }
    list.AppendItems(std::move(items));
}

// One list shared by the benchmarks that do not time a load of their own. They change its filter
// and its order in place, so a benchmark clears its search or restores the sort before it ends, or
// the next one would measure a different state.
CSongList& Loaded()
{
    // Held by a pointer that is not deleted, so no destructor of 200,000 records runs at exit.
    static CSongList* list = [] {
        auto* p = new CSongList(0);
        Load(*p);
        return p;
    }();
    return *list;
}

#ifdef KT_HAVE_SQLITE
// The reference: the same rows in an SQLite table (in memory), searched with LIKE and with an FTS5
// prefix query over its prefix index. Both are given the text as a bound parameter.
class SqliteReference {
public:
    // The order matters: the songs table is filled first, the FTS index is then built from it, and
    // the queries are prepared last because they name tables that must exist by then.
    SqliteReference()
    {
        sqlite3_open(":memory:", &m_db);
        Exec("CREATE TABLE songs(id INTEGER PRIMARY KEY, title TEXT, artist TEXT)");
        // With its prefix index for the first three characters of a word, as a search-as-you-type
        // table would be made.
        m_bFts = Exec(
            "CREATE VIRTUAL TABLE songs_fts USING fts5(title, artist, content='songs', content_rowid='id', "
            "prefix='1 2 3')");
        // One transaction around all the inserts, which saves a commit per row.
        Exec("BEGIN");
        sqlite3_stmt* ins = nullptr;
        sqlite3_prepare_v2(m_db, "INSERT INTO songs(id, title, artist) VALUES(?, ?, ?)", -1, &ins, nullptr);
        const CSongList& list = Loaded();
        for (int i = 0; i < list.GetItemCount(); ++i) {
            const _ITEMINFO& item = *list.ItemAt(i);
            const QByteArray t = itemlist::Text(item.szTitle).toUtf8(), a = itemlist::Text(item.szArtist).toUtf8();
            // The row id is the position in the list, so ids start at 0; Run counts on none being
            // negative.
            sqlite3_bind_int(ins, 1, i);
            // SQLITE_TRANSIENT has SQLite copy the text, because t and a are gone at the end of
            // this turn while the binding stays with the statement.
            sqlite3_bind_text(ins, 2, t.constData(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(ins, 3, a.constData(), static_cast<int>(a.size()), SQLITE_TRANSIENT);
            sqlite3_step(ins);
            // A statement that has been stepped must be reset before new values can be bound to
            // it.
            sqlite3_reset(ins);
        }
        sqlite3_finalize(ins);
        Exec("COMMIT");
        // An external content table (content='songs') does not follow inserts into songs by
        // itself. The rebuild command reads all its rows and makes the index in one go.
        if (m_bFts)
            Exec("INSERT INTO songs_fts(songs_fts) VALUES('rebuild')");
        // ?1 stands twice, so one bound value serves both columns.
        sqlite3_prepare_v2(m_db, "SELECT id FROM songs WHERE title LIKE ?1 OR artist LIKE ?1", -1, &m_like, nullptr);
        if (m_bFts)
            sqlite3_prepare_v2(m_db, "SELECT rowid FROM songs_fts WHERE songs_fts MATCH ?1", -1, &m_fts, nullptr);
    }
    ~SqliteReference()
    {
        // The statements go before the connection: sqlite3_close refuses to close while one is
        // still open. Finalizing a null pointer does nothing, which covers m_fts without FTS5.
        sqlite3_finalize(m_like);
        sqlite3_finalize(m_fts);
        sqlite3_close(m_db);
    }
    bool HasFts() const { return m_bFts; }
    // Rows whose title or artist contains the text.
    int Like(const QString& text) { return Run(m_like, (u'%' + text + u'%').toUtf8()); }
    // Rows holding every word, the last one as a prefix (as typed so far).
    int Fts(const QString& text)
    {
        // Each word is quoted, with quotes inside it doubled, so that FTS5 reads it as text and
        // not as query syntax. Typing love so gives "love" "so"*, which asks for the whole word
        // love and a word starting with so.
        QStringList terms;
        for (const QString& w : text.split(u' ', Qt::SkipEmptyParts))
            terms << u'"' + QString(w).replace(u'"', QStringLiteral("\"\"")) + u'"';
        // Empty or all-space text has no terms. Returning here also keeps terms.last() below from
        // being called on an empty list.
        if (terms.isEmpty())
            return 0;
        // A space at the end means the last word is finished, so it is matched whole: love
        // followed by a space gives "love" without the star.
        if (!text.endsWith(u' '))
            terms.last() += u'*';
        return Run(m_fts, terms.join(u' ').toUtf8());
    }

private:
    bool Exec(const char* sql) { return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }
    static int Run(sqlite3_stmt* st, const QByteArray& arg)
    {
        // The argument is a temporary of the caller, so SQLite takes its own copy.
        sqlite3_bind_text(st, 1, arg.constData(), static_cast<int>(arg.size()), SQLITE_TRANSIENT);
        int n = 0;
        // Steps through every matching row, so the time covers fetching all results and not just
        // the first. Ids start at 0, so each row adds one to the count.
        while (sqlite3_step(st) == SQLITE_ROW)
            n += sqlite3_column_int(st, 0) >= 0;
        // Ends the finished query, so that the next call can bind its text to the same statement.
        sqlite3_reset(st);
        return n;
    }
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_like = nullptr;
    // Stays null without FTS5, so callers ask HasFts() before Fts().
    sqlite3_stmt* m_fts = nullptr;
    bool m_bFts = false;
};

SqliteReference& Reference()
{
    // The first call builds both tables from Loaded(), which takes far longer than a search, so it
    // has to happen outside any timed section.
    static SqliteReference ref;
    return ref;
}
#endif

void BM_LoadItemLines(benchmark::State& state)
{
    // Generates the lines ahead of the loop, so that only parsing and appending are timed.
    Lines();
    for (auto _ : state) {
        // Constructed and destroyed within the iteration, so freeing the records is part of the
        // time.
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
    // The process id in the name keeps two benchmark programs running at once from sharing a file.
    const QString path = QDir::tempPath() +
                         QStringLiteral("/kt420-listbench-%1.txt").arg(QCoreApplication::applicationPid());
    if (!Loaded().SaveListFile(path)) {
        state.SkipWithError("the list file could not be written");
        return;
    }
    for (auto _ : state) {
        CSongList list(0);
        if (!list.LoadListFile(path)) {
            state.SkipWithError("the list file could not be read");
            // SkipWithError does not leave the loop by itself. Breaking instead of returning still
            // reaches the removal of the file below.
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
    const QString path = QDir::tempPath() +
                         QStringLiteral("/kt420-listbench-save-%1.txt").arg(QCoreApplication::applicationPid());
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
        // Clears the filter of the iteration before, so that no search starts on top of the same
        // search. The clearing is part of the measured time.
        list.ClearSearch();
        list.SearchItems(SEARCH_TITLE, QStringLiteral("love song"));
        benchmark::DoNotOptimize(list.GetShownCount());
    }
    // Read before the final clear, while the last search is still in place.
    state.counters["shown"] = list.GetShownCount();
    list.ClearSearch();
}
BENCHMARK(BM_FilterTitle)->Unit(benchmark::kMillisecond);

void BM_FilterTitleOrArtist(benchmark::State& state)
{
    CSongList& list = Loaded();
    const QString text = QStringLiteral("golden");
    for (auto _ : state) {
        list.ClearSearch();
        list.SearchItems(SEARCH_TITLE_ARTIST, text);
        benchmark::DoNotOptimize(list.GetShownCount());
    }
    list.ClearSearch();
#ifdef KT_HAVE_SQLITE
    // The same filter as LIKE and FTS5 queries, timed here beside it.
    SqliteReference& ref = Reference();
    // Runs fn once and gives its time in ms. The result goes through DoNotOptimize so that the
    // call cannot be dropped.
    auto time = [](auto&& fn) {
        const auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(fn());
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    };
    // 1e9 ms is a start value above any real time. Without FTS5 fFts keeps it, so the smaller of
    // the two below is then the LIKE time.
    double fOurs = 1e9, fLike = 1e9, fFts = 1e9;
    for (int i = 0; i < 5; ++i) {
        fOurs = std::min(fOurs, time([&] {
                             list.SearchItems(SEARCH_TITLE_ARTIST, text);
                             return list.GetShownCount();
                         }));
        // Outside the clock here, unlike in the loop above, so ours_ms is the search alone.
        list.ClearSearch();
        fLike = std::min(fLike, time([&] { return ref.Like(text); }));
        if (ref.HasFts())
            fFts = std::min(fFts, time([&] { return ref.Fts(text); }));
    }
    state.counters["ours_ms"] = fOurs;
    state.counters["sqlite_like_ms"] = fLike;
    if (ref.HasFts())
        state.counters["sqlite_fts_ms"] = fFts;
    // The faster SQLite query against ours, best of five each: LIKE 40 ms, FTS5 6 ms and ours 2 ms
    // give 3.
    state.counters["ratio"] = std::min(fLike, fFts) / fOurs;
#endif
}
BENCHMARK(BM_FilterTitleOrArtist)->Unit(benchmark::kMillisecond);

void BM_SortColumn(benchmark::State& state)
{
    CSongList& list = Loaded();
    const int nColumn = static_cast<int>(state.range(0));
    // The direction flips after each sort, so no iteration asks for the order the list already has
    // from the one before.
    bool bAscending = true;
    for (auto _ : state) {
        list.SortByColumn(nColumn, bAscending);
        bAscending = !bAscending;
    }
    // Puts the shared list back in index order for the benchmarks that follow.
    list.SortByColumn(itemlist::FIELD_INDEX, true);
}
BENCHMARK(BM_SortColumn)
    ->Arg(itemlist::FIELD_INDEX)
    ->Arg(itemlist::FIELD_TITLE)
    ->Arg(itemlist::FIELD_ARTIST)
    ->Arg(itemlist::FIELD_YEAR)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(4);

// Resident memory of this process, in bytes.
double RssBytes()
{
    // Linux only; 0 when the file cannot be read. The value is given in kB: a line with 51200 kB
    // gives 51200 * 1024 = 52428800 bytes.
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() * 1024;
    return 0;
}

// The search's own data for titles and artists, folded from the loaded list as a load does it, and
// what typing the benchmark's words keeps beside it: time and resident bytes per record.
void BM_SearchIndexBuild(benchmark::State& state)
{
    const std::vector<_ITEMINFO>& items = Loaded().Items();
    double fRecords = static_cast<double>(items.size());
    for (auto _ : state) {
        // Taken before the index exists, so that the growth up to fBuilt can be put down to the
        // index.
        const double fBefore = RssBytes();
        const auto t0 = std::chrono::steady_clock::now();
        CSongSearchIndex index;
        index.Refresh(items, SEARCH_TITLE_ARTIST);
        state.counters["build_ms"] =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        const double fBuilt = RssBytes();
        // Declared outside the word loop, so the buffers of both results are still held when the
        // typing bytes are read at the end.
        CSongSearchIndex::Result result, last;
        for (const char16_t* word : {u"yesterday", u"love song", u"golden river"}) {
            const std::u16string typed(word);
            // Off for the first letter of each text: the candidates left over belong to the text
            // before, which this one does not extend. From the second letter on, the last search's
            // candidates are handed in to narrow down.
            bool bNarrow = false;
            for (size_t n = 1; n <= typed.size(); ++n) {
                const std::u16string text = typed.substr(0, n);
                std::vector<std::u16string> words;
                for (size_t b = 0; b < text.size();) {
                    // With no further space find gives npos, and min turns that into the end of
                    // the text. So love s splits into love and s, while runs of spaces and a space
                    // at the end add no empty word.
                    const size_t e = std::min(text.find(u' ', b), text.size());
                    if (e > b)
                        words.push_back(text.substr(b, e - b));
                    b = e + 1;
                }
                index.Search(items, SEARCH_TITLE_ARTIST, text, words, bNarrow ? &last.candidates : nullptr, result);
                // Keeps this result as the candidates for the next letter and hands the old
                // buffers back for reuse, without copying.
                std::swap(last, result);
                bNarrow = true;
            }
        }
        state.counters["index_bytes_per_record"] = (fBuilt - fBefore) / fRecords;
        state.counters["typing_bytes_per_record"] = (RssBytes() - fBuilt) / fRecords;
    }
}
// One iteration only: a second could reuse memory freed by the first, and the growth in resident
// bytes would come out too small.
BENCHMARK(BM_SearchIndexBuild)->Unit(benchmark::kMillisecond)->Iterations(1);

// Search-as-you-type: one search per keystroke of the text; the counter is the time per keystroke.
void BM_SearchAsYouType(benchmark::State& state)
{
    CSongList& list = Loaded();
    static const QString typed[] = {QStringLiteral("yesterday"), QStringLiteral("love song"),
                                    QStringLiteral("golden river")};
    const QString& text = typed[state.range(0)];
    double fWorst = 0;
    auto ms = [](auto t0) {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    };
    // Each keystroke's best time over the iterations, ours and the reference's, for the keystroke by
    // keystroke comparison.
    const auto nKeyCount = static_cast<size_t>(text.size());
    // Entry k belongs to the text of k + 1 characters.
    std::vector<double> oursBest(nKeyCount, 1e9);
    // Every keystroke's time, for the medians.
    std::vector<double> oursAll, ftsAll;
    // Takes a copy because nth_element reorders it. With an even count it gives the upper of the
    // two middle values: 1, 2, 3, 4 gives 3.
    auto median = [](std::vector<double> v) {
        if (v.empty())
            return 0.0;
        std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
#ifdef KT_HAVE_SQLITE
    // Fetched before the loop, so that building the tables is not timed.
    SqliteReference& ref = Reference();
    double fLikeWorst = 0, fFtsWorst = 0, fLikeTotal = 0, fFtsTotal = 0;
    std::vector<double> likeBest(nKeyCount, 1e9), ftsBest(nKeyCount, 1e9);
#endif
    for (auto _ : state) {
        // Cleared once per typed text and not between keystrokes, so each longer text is searched
        // with the shorter one's search still in place, as when typing.
        list.ClearSearch();
        for (qsizetype n = 1; n <= text.size(); ++n) {
            const auto t0 = std::chrono::steady_clock::now();
            list.SearchItems(SEARCH_TITLE_ARTIST, text.left(n));
            const double f = ms(t0);
            fWorst = std::max(fWorst, f);
            oursAll.push_back(f);
            oursBest[static_cast<size_t>(n - 1)] = std::min(oursBest[static_cast<size_t>(n - 1)], f);
        }
        benchmark::DoNotOptimize(list.GetShownCount());
#ifdef KT_HAVE_SQLITE
        // The reference's keystrokes are not part of the timed iteration.
        state.PauseTiming();
        for (qsizetype n = 1; n <= text.size(); ++n) {
            const auto t1 = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(ref.Like(text.left(n)));
            const double fLike = ms(t1);
            fLikeWorst = std::max(fLikeWorst, fLike);
            fLikeTotal += fLike;
            likeBest[static_cast<size_t>(n - 1)] = std::min(likeBest[static_cast<size_t>(n - 1)], fLike);
            if (ref.HasFts()) {
                const auto t2 = std::chrono::steady_clock::now();
                benchmark::DoNotOptimize(ref.Fts(text.left(n)));
                const double fFts = ms(t2);
                fFtsWorst = std::max(fFtsWorst, fFts);
                fFtsTotal += fFts;
                ftsAll.push_back(fFts);
                ftsBest[static_cast<size_t>(n - 1)] = std::min(ftsBest[static_cast<size_t>(n - 1)], fFts);
            }
        }
        state.ResumeTiming();
#endif
    }
#ifdef KT_HAVE_SQLITE
    // Keystrokes over all iterations: 10 iterations of yesterday make 90.
    const double nKeys = static_cast<double>(state.iterations() * text.size());
    state.counters["sqlite_like_worst_ms"] = fLikeWorst;
    state.counters["sqlite_like_per_key_ms"] = fLikeTotal / nKeys;
    if (ref.HasFts()) {
        state.counters["sqlite_fts_worst_ms"] = fFtsWorst;
        state.counters["sqlite_fts_per_key_ms"] = fFtsTotal / nKeys;
    }
    // The reference's faster query, worst keystroke against worst keystroke (above 2: twice as fast).
    state.counters["ratio"] = (ref.HasFts() ? std::min(fLikeWorst, fFtsWorst) : fLikeWorst) / fWorst;
    // The same keystroke against the same keystroke: the smallest ratio over the typed text.
    double fKeyRatio = 1e9;
    // Best times are compared here, so one disturbed run does not decide the figure. LIKE 30 ms,
    // FTS5 4 ms and ours 2 ms give 2 for that key, and the lowest such value is kept.
    for (size_t k = 0; k < nKeyCount; ++k)
        fKeyRatio = std::min(fKeyRatio, (ref.HasFts() ? std::min(likeBest[k], ftsBest[k]) : likeBest[k]) / oursBest[k]);
    state.counters["key_ratio_min"] = fKeyRatio;
    // Setting this variable adds the best times of every key as counters of their own, k0 being
    // the first character.
    if (std::getenv("KT_BENCH_KEYS"))
        for (size_t k = 0; k < nKeyCount; ++k) {
            state.counters["k" + std::to_string(k) + "_ours"] = oursBest[k];
            state.counters["k" + std::to_string(k) + "_fts"] = ftsBest[k];
        }
#endif
    state.counters["median_keystroke_ms"] = median(oursAll);
#ifdef KT_HAVE_SQLITE
    if (ref.HasFts()) {
        // FTS5 against ours from the same run, worst against worst and median against median.
        state.counters["sqlite_fts_median_ms"] = median(ftsAll);
        state.counters["fts_ratio_worst"] = fFtsWorst / fWorst;
        state.counters["fts_ratio_median"] = median(ftsAll) / median(oursAll);
    }
#endif
    // The slowest key by its best time. A single slow run shows in worst_keystroke_ms but not
    // here, unless that key was slow in every iteration.
    state.counters["best_keystroke_max_ms"] = *std::max_element(oursBest.begin(), oursBest.end());
    // The rate is keystrokes per second, and inverting it gives seconds per keystroke: 90 keys in
    // 0.18 s give 0.002 s. The paused reference queries are not in that time.
    state.counters["per_keystroke"] = benchmark::Counter(static_cast<double>(state.iterations() * text.size()),
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["worst_keystroke_ms"] = fWorst;
    state.SetLabel(text.toStdString());
    list.ClearSearch();
}
// The range is the index into typed, so it has to grow with that array.
BENCHMARK(BM_SearchAsYouType)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// A record edited between searches (as the edit command does it) and the word typed again: the search
// folds the changed record again instead of the whole list.
void BM_SearchAfterEdit(benchmark::State& state)
{
    CSongList& list = Loaded();
    const QString text = QStringLiteral("golden");
    double fWorst = 0;
    int nEdit = 0;
    for (auto _ : state) {
        list.ClearSearch();
        // Walks through records 1000 to 1999 and starts over. The edit counts toward the
        // iteration's time but not toward worst_keystroke_ms, whose clock runs around the searches
        // only.
        list.SetItemField(1000 + nEdit % 1000, itemlist::FIELD_TITLE,
                          (nEdit % 2) ? QStringLiteral("Golden days") : QStringLiteral("Blue days"));
        ++nEdit;
        for (qsizetype n = 1; n <= text.size(); ++n) {
            const auto t0 = std::chrono::steady_clock::now();
            list.SearchItems(SEARCH_TITLE_ARTIST, text.left(n));
            fWorst = std::max(fWorst,
                              std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        }
        benchmark::DoNotOptimize(list.GetShownCount());
    }
    state.counters["worst_keystroke_ms"] = fWorst;
    list.ClearSearch();
}
BENCHMARK(BM_SearchAfterEdit)->Unit(benchmark::kMillisecond);

// The first keystroke after a list is loaded: the search folds every record's searched fields then.
void BM_FirstSearchAfterLoad(benchmark::State& state)
{
    double fWorst = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A new list per iteration, because only the first search on a list meets records that
        // have not been folded yet. Loading and freeing it are kept out of the time by the pauses.
        auto pList = std::make_unique<CSongList>(0);
        Load(*pList);
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        pList->SearchItems(SEARCH_TITLE_ARTIST, QStringLiteral("l"));
        fWorst = std::max(fWorst,
                          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        benchmark::DoNotOptimize(pList->GetShownCount());
        state.PauseTiming();
        pList.reset();
        state.ResumeTiming();
    }
    state.counters["first_keystroke_ms"] = fWorst;
}
// A fixed count, since the library would otherwise choose one from the timed search alone, while
// each iteration also loads the whole list untimed.
BENCHMARK(BM_FirstSearchAfterLoad)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
