// The real program as a user meets it: KT420Mini started as a child process (headless, the null sound
// device, a data root of its own with a 200,000-song library named in the settings; 1,000,000 for the
// waiting player's memory too) and measured from
// outside. The clock starts at exec; the program's own log lines, read as they arrive, say when the
// library view holds its rows ("Library : N songs"), when the window is first drawn after that ("window
// drawn with the library's N songs") and when the library is ready: its song index and
// songbook files written and announced to the touch lists ("TOUCH-restore", which a build that writes
// them on the window's thread prints as well). Memory and processor time come from /proc. Each figure
// is reported as the worst and the median of the runs.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <memory>
#include <unistd.h>
#include <vector>

#include "BenchSupport.h"
#include "shell/IniFile.h"
#include "shell/TunedeckApp.h"

#if defined(KT_PLAYER_PROGRAM) && defined(KT_DEMO_SONGS_PROGRAM)
namespace {

constexpr int kSongs = 200000;

struct Figures {
    std::vector<double> values;
    void Add(double v) { values.push_back(v); }
    double Worst() const { return values.empty() ? 0 : *std::max_element(values.begin(), values.end()); }
    double Median() const
    {
        if (values.empty())
            return 0;
        std::vector<double> v = values;
        std::sort(v.begin(), v.end());
        return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    }
    void Report(benchmark::State& state, const std::string& strName) const
    {
        state.counters[strName + "_worst"] = Worst();
        state.counters[strName + "_median"] = Median();
    }
};

// Processor time of a process so far, in ms (user and system).
double CpuMs(qint64 nPid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(nPid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = f.readAll();
    // The fields after the command name, which is in parentheses and may hold spaces.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return 0;
    const double nTicks = fields[11].toDouble() + fields[12].toDouble();
    return nTicks * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double RssMb(qint64 nPid)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(nPid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// One run of the program on a data root; the root is kept between runs of one benchmark so that the
// second start finds what the first one left (the later-start case).
class ChildPlayer {
public:
    explicit ChildPlayer(const QString& strRoot, const QStringList& arrArgs = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KT420_HOME"), strRoot);
        env.insert(QStringLiteral("KT420_NULL_AUDIO"), QStringLiteral("1"));
        env.insert(QStringLiteral("KT420_LOG_SOCKET_PORT"), QStringLiteral("0"));
        env.insert(QStringLiteral("KT420_LOG_TO_TERMINAL"), QStringLiteral("1"));
        if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_clock.start();
        // KT420_BENCH_PLAYER measures another build of the program beside this one (a reference).
        const QString strProgram = qEnvironmentVariable("KT420_BENCH_PLAYER", QStringLiteral(KT_PLAYER_PROGRAM));
        m_process.start(strProgram, arrArgs);
    }
    ~ChildPlayer()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(15000)) {
                m_process.kill();
                m_process.waitForFinished(5000);
            }
        }
    }
    qint64 Pid() const { return m_process.processId(); }
    // Ms from exec until a log line holding the text arrived; -1 when it did not within the limit.
    double WaitForLine(const QByteArray& text, int msLimit = 120000)
    {
        while (m_clock.elapsed() < msLimit) {
            if (m_process.state() == QProcess::NotRunning && !m_process.bytesAvailable())
                return -1;
            m_process.waitForReadyRead(20);
            while (m_process.canReadLine()) {
                const QByteArray line = m_process.readLine();
                const double ms = static_cast<double>(m_clock.nsecsElapsed()) / 1e6;
                if (line.contains(text))
                    return ms;
            }
        }
        return -1;
    }
    // Ms from exec until each text arrived in a log line, in whichever order they come; -1 for each
    // that did not within the limit. The first nRequired texts are waited for; the others (lines an
    // older build does not print) only for msGrace more.
    std::vector<double> WaitForLines(const std::vector<QByteArray>& texts, size_t nRequired, int msGrace = 1500,
                                     int msLimit = 120000)
    {
        std::vector<double> at(texts.size(), -1);
        const auto missing = [&](size_t n) { return std::count(at.begin(), at.begin() + n, -1.0) > 0; };
        qint64 msStop = msLimit;
        while (missing(texts.size()) && m_clock.elapsed() < msStop) {
            if (m_process.state() == QProcess::NotRunning && !m_process.bytesAvailable())
                break;
            m_process.waitForReadyRead(20);
            while (m_process.canReadLine()) {
                const QByteArray line = m_process.readLine();
                const double ms = static_cast<double>(m_clock.nsecsElapsed()) / 1e6;
                for (size_t i = 0; i < texts.size(); ++i)
                    if (at[i] < 0 && line.contains(texts[i]))
                        at[i] = ms;
            }
            if (!missing(nRequired) && msStop == msLimit)
                msStop = std::min<qint64>(msLimit, m_clock.elapsed() + msGrace);
        }
        return at;
    }
    // Lets the program run for ms while its output is drained.
    void Run(int ms)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            m_process.waitForReadyRead(20);
            m_process.readAll();
        }
    }

private:
    QProcess m_process;
    QElapsedTimer m_clock;
};

// The program's share of a core (%) while it runs for ms more; pSeconds gets the time it ran.
double CpuPercentOver(ChildPlayer& run, int ms, double* pSeconds)
{
    const double msCpu0 = CpuMs(run.Pid());
    QElapsedTimer t;
    t.start();
    run.Run(ms);
    const double msCpu = CpuMs(run.Pid()) - msCpu0;
    *pSeconds = static_cast<double>(t.elapsed()) / 1000.0;
    return 100.0 * msCpu / static_cast<double>(std::max<qint64>(t.elapsed(), 1));
}

QString NewRoot(std::unique_ptr<QTemporaryDir>& pRoot, int nSongs = kSongs)
{
    pRoot = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/kt420proc-XXXXXX"));
    CIniFile(pRoot->path() + u'/' + QString::fromLatin1(CTunedeckApp::kszIniName))
        .WriteString(QStringLiteral("ListLoadFile"), QStringLiteral("CServerView"), bench::LibraryFile(nSongs));
    return pRoot->path();
}

QByteArray ReadyLine(int nSongs)
{
    return "songbook of " + QByteArray::number(nSongs) + " songs";
}

const QByteArray kRowsLine = "Library : " + QByteArray::number(kSongs) + " songs";
const QByteArray kReadyLine = "TOUCH-restore ";
// The window's first paint after the library got its rows (builds before it print no such line).
const QByteArray kDrawnLine = "window drawn with the library's " + QByteArray::number(kSongs) + " songs";

// Arg 0: each run on a new data root (the first start: the song index is written); arg 1: each run on
// the data root the run before left (a later start).
void BM_ProgramStartup(benchmark::State& state)
{
    bench::App();
    const bool bLater = state.range(0) == 1;
    std::unique_ptr<QTemporaryDir> pRoot;
    QString strRoot = NewRoot(pRoot);
    if (bLater) {
        ChildPlayer before(strRoot);
        if (before.WaitForLine(kReadyLine) < 0) {
            state.SkipWithError("the start before did not get ready");
            return;
        }
        before.Run(2000);  // the start's late steps are done
    }
    Figures rows, ready, drawn;
    bool bDrawn = true;
    for (auto _ : state) {
        if (!bLater)
            strRoot = NewRoot(pRoot);
        ChildPlayer run(strRoot);
        const std::vector<double> at = run.WaitForLines({kRowsLine, kReadyLine, kDrawnLine}, 2);
        const double msRows = at[0], msReady = at[1], msDrawn = at[2];
        if (msRows < 0 || msReady < 0) {
            state.SkipWithError("the program did not come up with the library");
            break;
        }
        state.SetIterationTime(msReady / 1000.0);
        rows.Add(msRows);
        ready.Add(msReady);
        bDrawn = bDrawn && msDrawn >= 0;
        drawn.Add(msDrawn);
        run.Run(2000);
    }
    rows.Report(state, "rows_ms");
    ready.Report(state, "ready_ms");
    if (bDrawn)
        drawn.Report(state, "drawn_ms");
    state.SetLabel(bLater ? "later start" : "first start");
}
BENCHMARK(BM_ProgramStartup)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

// Resident memory and processor time of a waiting player with the library (arg: its songs) loaded:
// nothing plays.
void BM_ProgramIdle(benchmark::State& state)
{
    bench::App();
    const int nSongs = static_cast<int>(state.range(0));
    std::unique_ptr<QTemporaryDir> pRoot;
    const QString strRoot = NewRoot(pRoot, nSongs);
    Figures rss, cpu;
    for (auto _ : state) {
        ChildPlayer run(strRoot);
        if (run.WaitForLine(ReadyLine(nSongs), 300000) < 0) {
            state.SkipWithError("the program did not get ready");
            break;
        }
        run.Run(3000);  // the start's late steps are done
        double fSeconds = 0;
        cpu.Add(CpuPercentOver(run, 10000, &fSeconds));
        rss.Add(RssMb(run.Pid()));
        state.SetIterationTime(fSeconds);
    }
    rss.Report(state, "rss_mb");
    cpu.Report(state, "cpu_percent");
}
BENCHMARK(BM_ProgramIdle)->Arg(kSongs)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

// Processor time while the demo MP3+G song plays on the karaoke screen, over 15 s of its 37 (the
// process's clock counts in ticks of 10 ms: a short run would be a few ticks either way), beside
// `ffmpeg -re` decoding the same song's music and graphics in real time in the same run.
void BM_ProgramPlaying(benchmark::State& state)
{
    bench::App();
    QTemporaryDir songs(QDir::tempPath() + QStringLiteral("/kt420songs-XXXXXX"));
    QProcess demo;
    demo.start(QStringLiteral(KT_DEMO_SONGS_PROGRAM), {songs.path()});
    demo.waitForFinished(120000);
    QString strMp3;
    for (const QString& s : QString::fromLocal8Bit(demo.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts))
        if (s.endsWith(QStringLiteral(".mp3"), Qt::CaseInsensitive))
            strMp3 = s;
    if (strMp3.isEmpty()) {
        state.SkipWithError("no demo MP3+G song");
        return;
    }
    QString strCdg = strMp3;
    strCdg.replace(strCdg.size() - 3, 3, QStringLiteral("cdg"));
    Figures cpu, reference;
    for (auto _ : state) {
        // The reference: ffmpeg reading the same song's music and graphics in real time, decoding both.
        QProcess ffmpeg;
        ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
        ffmpeg.start(QStringLiteral("ffmpeg"),
                     {QStringLiteral("-nostdin"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                      QStringLiteral("-re"), QStringLiteral("-i"), strMp3, QStringLiteral("-re"), QStringLiteral("-i"),
                      strCdg, QStringLiteral("-map"), QStringLiteral("0:a"), QStringLiteral("-map"),
                      QStringLiteral("1:v"), QStringLiteral("-f"), QStringLiteral("null"), QStringLiteral("-")});
        if (ffmpeg.waitForStarted(10000)) {
            QThread::msleep(1000);
            const double msCpu0 = CpuMs(ffmpeg.processId());
            QElapsedTimer t;
            t.start();
            QThread::msleep(15000);
            reference.Add(100.0 * (CpuMs(ffmpeg.processId()) - msCpu0) / static_cast<double>(t.elapsed()));
            ffmpeg.kill();
            ffmpeg.waitForFinished(5000);
        }
        std::unique_ptr<QTemporaryDir> pRoot = std::make_unique<QTemporaryDir>(QDir::tempPath() +
                                                                               QStringLiteral("/kt420proc-XXXXXX"));
        ChildPlayer run(pRoot->path(), {strMp3});
        if (run.WaitForLine("PlaySoundFile(", 60000) < 0) {
            state.SkipWithError("the song did not play");
            break;
        }
        run.Run(1000);
        double fSeconds = 0;
        cpu.Add(CpuPercentOver(run, 15000, &fSeconds));
        state.SetIterationTime(fSeconds);
    }
    cpu.Report(state, "cpu_percent");
    reference.Report(state, "ffmpeg_re_cpu_percent");
}
BENCHMARK(BM_ProgramPlaying)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

}  // namespace
#endif
