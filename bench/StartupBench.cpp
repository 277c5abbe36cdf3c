// Start-up with a venue's library: the library list named in the settings ([ListLoadFile]
// "CServerView", 200,000 songs) is loaded into the library view as the start-up stage does it
// (LoadMasterList: the list file, the column fit, the song index for the touch list) and the view's
// rows are laid out for the first paint. And the whole start of the player as main() makes it: the
// application object's start, the frame and its start-up stages, until the main window is shown with
// that library in the library view.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <map>
#include <memory>
#include <random>

#include "BenchSupport.h"
#include "library/hosts/ServerView.h"
#include "mainframe/MainFrame.h"
#include "mainframe/PlayerInstance.h"
#include "platform/DataRoot.h"
#include "shell/IniFile.h"
#include "shell/TunedeckApp.h"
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
    void WriteProfileString(const QString& s, const QString& k, const QString& v) override
    {
        profile[s + u'/' + k] = v;
    }
};

// The library file: 200,000 songs as the list writer saves them.
QString LibraryFile()
{
    static const QString path = bench::LibraryFile(200000);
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

// One run of the player on a data root of its own, headless, with the null sound device.
class PlayerRun {
public:
    explicit PlayerRun(const QString& strRoot) : m_strRoot(strRoot)
    {
        qputenv("KT420_HOME", strRoot.toUtf8());
        qputenv("KT420_NULL_AUDIO", "1");
        qputenv("KT420_LOG_SOCKET_PORT", "0");
        platform::ResetDataRoot();
    }
    ~PlayerRun() { Stop(); }

    // Starts the player as main() does; true once the frame went through its start-up stages and the
    // main window is shown with nRows songs in the library view. msInit: the application object's start
    // (up to the frame made and shown), msStages: the frame's start-up stages after it.
    bool Start(int nRows, double& msInit, double& msStages)
    {
        QElapsedTimer t;
        t.start();
        m_player = std::make_unique<CPlayerInstance>();
        const bool bUp = m_player->Start({QCoreApplication::applicationFilePath()}, [](CTunedeckApp& app) {
            app.m_msStartPause = 0;
            app.m_nLogSocketPort = 0;
            app.m_fnMessageBox = [](const QString&) {};
        });
        msInit = static_cast<double>(t.nsecsElapsed()) / 1e6;
        if (!bUp)
            return false;
        const auto up = [&] {
            CMainFrame* p = m_player->Frame();
            if (!p || !p->isVisible() || !p->GetServerView())
                return false;
            const auto stages = p->StartupStages();
            return std::find(stages.begin(), stages.end(), 11) != stages.end() &&
                   p->GetServerView()->GetList()->List().GetItemCount() == nRows;
        };
        while (!up()) {
            if (t.elapsed() > 60000)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        // The first paint of the shown window.
        QCoreApplication::processEvents();
        msStages = static_cast<double>(t.nsecsElapsed()) / 1e6 - msInit;
        return true;
    }
    // Ends the run as closing the window does.
    void Stop()
    {
        if (!m_player)
            return;
        if (CMainFrame* p = m_player->Frame())
            p->close();
        QCoreApplication::processEvents();
        m_player->Stop();
        m_player.reset();
    }

private:
    QString m_strRoot;
    std::unique_ptr<CPlayerInstance> m_player;
};

// Arg 0: the first start with this library on a new data root (no song index yet); arg 1: a later
// start on the data root the start before left (its settings, song index and stamp).
void BM_PlayerStartup(benchmark::State& state)
{
    App();
    const QString path = LibraryFile();
    const bool bLaterStart = state.range(0) == 1;
    const QByteArray savedHome = qgetenv("KT420_HOME");
    double msInit = 0, msStages = 0, msInitSum = 0, msStagesSum = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto root = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/kt420start-XXXXXX"));
        CIniFile(root->path() + u'/' + QString::fromLatin1(CTunedeckApp::kszIniName))
            .WriteString(QStringLiteral("ListLoadFile"), QStringLiteral("CServerView"), path);
        if (bLaterStart) {
            PlayerRun before(root->path());
            if (!before.Start(200000, msInit, msStages)) {
                state.SkipWithError("the start before did not come up");
                break;
            }
        }
        auto run = std::make_unique<PlayerRun>(root->path());
        state.ResumeTiming();
        const bool bUp = run->Start(200000, msInit, msStages);
        state.PauseTiming();
        run.reset();
        root.reset();
        state.ResumeTiming();
        if (!bUp) {
            state.SkipWithError("the player did not come up with the library");
            break;
        }
        msInitSum += msInit;
        msStagesSum += msStages;
    }
    qputenv("KT420_HOME", savedHome);
    platform::ResetDataRoot();
    const double n = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["init_ms"] = msInitSum / n;
    state.counters["stages_ms"] = msStagesSum / n;
    state.SetLabel(bLaterStart ? "later start" : "first start");
}
BENCHMARK(BM_PlayerStartup)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
