// Start-up with a venue's library: the library list named in the settings ([ListLoadFile]
// "CServerView", 200,000 songs) is loaded into the library view as the start-up stage does it
// (LoadMasterList: the list file, the column fit, the song index for the touch list) and the view's
// rows are laid out for the first paint.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>

#include <map>
#include <memory>
#include <random>

#include "BenchSupport.h"
#include "library/hosts/ServerView.h"
#include "lists/ItemLine.h"
#include "lists/RevListView.h"
#include "shell/SongListTextFile.h"

namespace {

QApplication* App()
{
    return bench::App();
}

// The settings the start-up reads; the rest of the frame answers as a frame without links does.
struct StartupFrame : CServerFrameServices {
    std::map<QString, QString> profile;
    QString GetProfileString(const QString& s, const QString& k) const override
    {
        auto it = profile.find(s + u'/' + k);
        return it == profile.end() ? QString() : it->second;
    }
    void WriteProfileString(const QString& s, const QString& k, const QString& v) override { profile[s + u'/' + k] = v; }
};

// The library file: 200,000 songs as the list writer saves them.
QString LibraryFile()
{
    static const QString path = [] {
        static const char* const words[] = {"love", "song", "night", "heart", "blue", "dream", "fire", "rain",
                                            "dance", "moon", "river", "home", "light", "road", "summer", "baby"};
        std::mt19937 rng(7);
        auto word = [&] { return QString::fromLatin1(words[rng() % std::size(words)]); };
        QStringList lines;
        for (int i = 0; i < 200000; ++i) {
            SongListRecord r;
            r.strIndex = QString::asprintf("%06d", i + 1);
            r.strTitle = word() + u' ' + word() + u' ' + word();
            r.strArtist = word() + u' ' + word();
            r.strFileName = QString::asprintf("%06d.mp3;%06d.cdg", i + 1, i + 1);
            r.strFolder = QStringLiteral("D:\\Karaoke\\Songs");
            r.strAlbum = QStringLiteral("Album %1").arg(i % 500);
            r.nDuration = 120 + i % 200;
            r.nYear = 1960 + i % 60;
            r.strLanguage = QStringLiteral("eng");
            lines << FormatItemInfoLine(r);
        }
        const QString p = QDir::tempPath() + QStringLiteral("/kt420-startup-%1.txt").arg(QCoreApplication::applicationPid());
        SaveListFileLines(p, TRUE, 0, lines);
        return p;
    }();
    return path;
}

// Arg 0: the first start with this library (the song index files are written); arg 1: a later start
// with the library as the last one left it (the settings file keeps the stamp of the index files).
void BM_StartupLibraryLoad(benchmark::State& state)
{
    App();
    const QString path = LibraryFile();
    const bool bLaterStart = state.range(0) == 1;
    std::map<QString, QString> settings;
    struct Started {
        std::unique_ptr<StartupFrame> pFrame = std::make_unique<StartupFrame>();
        std::unique_ptr<CServerView> pView;
    };
    auto start = [&] {
        Started s;
        s.pFrame->profile = bLaterStart ? settings : std::map<QString, QString>{};
        s.pFrame->profile["ListLoadFile/CServerView"] = path;
        s.pView = std::make_unique<CServerView>(s.pFrame.get());
        s.pView->resize(1280, 720);
        s.pView->OnInitialUpdate();
        s.pView->LoadMasterList();
        s.pView->show();
        QCoreApplication::processEvents();
        return s;
    };
    auto stop = [&](Started& s) {
        s.pView.reset();
        settings = s.pFrame->profile;
    };
    if (bLaterStart) {
        Started before = start();  // the start before, which leaves the index and its stamp
        stop(before);
    }
    for (auto _ : state) {
        Started s = start();
        if (s.pView->GetList()->List().GetItemCount() != 200000) {
            state.SkipWithError("the library did not load");
            break;
        }
        state.PauseTiming();
        stop(s);
        state.ResumeTiming();
    }
    state.SetLabel(bLaterStart ? "later start" : "first start");
}
BENCHMARK(BM_StartupLibraryLoad)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
