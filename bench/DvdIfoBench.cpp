// Reading a title set whose 6 KB IFO names one 255-program chain 700 times: the title tree is cut at
// what a disc can hold, so the read stays in milliseconds whatever the file names.
//   DvdIfo/RepeatedChains   CMovie::Read of that file (the chapters built are reported)
#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>

#include "disc/DvdFixture.h"
#include "disc/dvd/Ifo.h"

namespace {

void RepeatedChains(benchmark::State& state)
{
    using namespace dvdfixture;
    Pgc pgc;
    pgc.programMap.assign(255, 1);
    PgcCell cell;
    cell.nVob = 1;
    cell.nCellId = 1;
    cell.nLast = 99;
    pgc.cells = {cell};
    QTemporaryDir dir;
    if (!dir.isValid() || !WriteFile(dir.filePath(QStringLiteral("VTS_01_0.IFO")),
                                     BuildVtsIfoWithPgci(BuildRepeatedPgci(pgc, 700), {{1, 1, 0, 99}}))) {
        state.SkipWithError("no fixture");
        return;
    }
    size_t nChapters = 0;
    for (auto _ : state) {
        CMovie movie;
        movie.Read(dir.path(), 1);
        nChapters = 0;
        for (const auto& t : movie.m_video.m_titles)
            for (const auto& a : t->m_angles)
                nChapters += a->m_chapters.size();
        benchmark::DoNotOptimize(nChapters);
    }
    state.counters["chapters"] = static_cast<double>(nChapters);
}
BENCHMARK(RepeatedChains)->Name("DvdIfo/RepeatedChains")->Unit(benchmark::kMillisecond);

}  // namespace
