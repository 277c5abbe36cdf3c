// The real program as a user meets it: KT420Mini started as a child process (the null sound device, a
// data root of its own with a library shaped like a real one named in the settings: a folder per
// artist, titles of one to six words drawn from a Zipf vocabulary of 8,000) and measured from outside.
// The clock starts at exec. Where a virtual X server and the accessibility bus can be had, the child
// runs on them and a probe clicks "My Server" as a person does and times the moment the library's
// first song is a cell on screen (rows_ms); otherwise the program's log line that the view holds its
// rows stands in (log_rows_ms). Its log also says when the library is ready: its song index and
// songbook files written and announced to the touch lists ("TOUCH-restore"). Memory and processor
// time come from /proc. Each figure is the worst and the median of the runs; with KT420_BENCH_REFERENCE
// naming another build, each run starts that build too, right after this one (the ref_ figures).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <random>
#include <unistd.h>
#include <vector>

#include "BenchSupport.h"
#include "shell/IniFile.h"
#include "shell/SongListTextFile.h"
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

double MonotonicMs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

// A virtual X server with a session bus and the accessibility bus on it, for as long as the benchmark
// program runs; invalid when any of them cannot be started (the rows are then timed by the log).
class CVirtualDisplay {
public:
    CVirtualDisplay()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty() ||
            QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty() ||
            QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty() ||
            !QFileInfo::exists(QStringLiteral("/usr/libexec/at-spi-bus-launcher")) || !QFileInfo::exists(Probe())) {
            std::fprintf(stderr, "ProcessBench: Xvfb, dbus-daemon, xdotool, at-spi2-core or %s missing\n",
                         qUtf8Printable(Probe()));
            return;
        }
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        m_xvfb.setChildProcessModifier([fds] { ::dup2(fds[1], 3); });
        m_xvfb.start(QStringLiteral("Xvfb"),
                     {QStringLiteral("-displayfd"), QStringLiteral("3"), QStringLiteral("-screen"), QStringLiteral("0"),
                      QStringLiteral("1920x1080x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        ::close(fds[1]);
        QByteArray number;
        char c = 0;
        while (::read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(fds[0]);
        if (number.isEmpty()) {
            std::fprintf(stderr, "ProcessBench: Xvfb gave no display\n");
            return;
        }
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert(QStringLiteral("DISPLAY"), u':' + QString::fromLatin1(number));
        m_bus.setProcessEnvironment(m_env);
        m_bus.start(QStringLiteral("dbus-daemon"),
                    {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        if (!m_bus.waitForReadyRead(10000)) {
            std::fprintf(stderr, "ProcessBench: no session bus\n");
            return;
        }
        const QString strAddress = QString::fromLatin1(m_bus.readLine().trimmed());
        m_env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), strAddress);
        m_env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        m_env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        m_atspi.setProcessEnvironment(m_env);
        m_atspi.start(QStringLiteral("/usr/libexec/at-spi-bus-launcher"), {QStringLiteral("--launch-immediately")});
        m_bValid = m_atspi.waitForStarted(10000) && !m_atspi.waitForFinished(1000);
        if (!m_bValid)
            std::fprintf(stderr, "ProcessBench: the accessibility bus did not start (%d %s): %s\n", m_atspi.exitCode(),
                         qUtf8Printable(m_atspi.errorString()), m_atspi.readAllStandardError().constData());
    }
    ~CVirtualDisplay()
    {
        for (QProcess* p : {&m_atspi, &m_bus, &m_xvfb}) {
            p->terminate();
            if (!p->waitForFinished(5000))
                p->kill();
            p->waitForFinished(2000);
        }
    }
    bool IsValid() const { return m_bValid; }
    const QProcessEnvironment& Env() const { return m_env; }
    // Beside this source; a relative name of it is one from the build folder, above the program's.
    static QString Probe()
    {
        const QString strSource = QStringLiteral(__FILE__);
        const QString strDir =
            QFileInfo(strSource).isAbsolute()
                ? QFileInfo(strSource).absolutePath()
                : QFileInfo(QCoreApplication::applicationDirPath() + QStringLiteral("/../") + strSource).absolutePath();
        return strDir + QStringLiteral("/RowsProbe.py");
    }

private:
    QProcess m_xvfb, m_bus, m_atspi;
    QProcessEnvironment m_env;
    bool m_bValid = false;
};

CVirtualDisplay* Display()
{
    // Made once, and its servers ended when the benchmark program ends.
    static CVirtualDisplay s_display;
    static const bool s_bTold = s_display.IsValid() ||
                                std::fprintf(stderr,
                                             "ProcessBench: no virtual display with accessibility; rows "
                                             "are timed by the log\n") < 0;
    (void)s_bTold;
    return s_display.IsValid() ? &s_display : nullptr;
}

// One run of the program on a data root; the root is kept between runs of one benchmark so that the
// second start finds what the first one left (the later-start case).
class ChildPlayer {
public:
    explicit ChildPlayer(const QString& strRoot, const QStringList& arrArgs = {}, const QString& strProgram = {},
                         const CVirtualDisplay* pDisplay = nullptr)
    {
        QProcessEnvironment env = pDisplay ? pDisplay->Env() : QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KT420_HOME"), strRoot);
        env.insert(QStringLiteral("KT420_NULL_AUDIO"), QStringLiteral("1"));
        env.insert(QStringLiteral("KT420_LOG_SOCKET_PORT"), QStringLiteral("0"));
        env.insert(QStringLiteral("KT420_LOG_TO_TERMINAL"), QStringLiteral("1"));
        if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_clock.start();
        m_msExec = MonotonicMs();
        // KT420_BENCH_PLAYER measures another build of the program in place of this one.
        m_process.start(strProgram.isEmpty()
                            ? qEnvironmentVariable("KT420_BENCH_PLAYER", QStringLiteral(KT_PLAYER_PROGRAM))
                            : strProgram,
                        arrArgs);
        if (pDisplay) {
            m_probe.setProcessEnvironment(pDisplay->Env());
            m_probe.setProcessChannelMode(QProcess::MergedChannels);
        }
    }
    ~ChildPlayer()
    {
        for (QProcess* p : {&m_probe, &m_process}) {
            if (p->state() == QProcess::NotRunning)
                continue;
            p->terminate();
            if (!p->waitForFinished(15000)) {
                p->kill();
                p->waitForFinished(5000);
            }
        }
    }
    qint64 Pid() const { return m_process.processId(); }
    // Starts watching the window for a cell with the text, "My Server" clicked first.
    void WatchForRow(const QString& strText)
    {
        m_probe.start(QStringLiteral("/usr/bin/python3"),
                      {CVirtualDisplay::Probe(), QString::number(Pid()), strText, QStringLiteral("120")});
    }
    // Ms from exec until the watched cell was on screen; -1 when it was not within the limit.
    double WaitForRow(int msLimit = 120000)
    {
        while (m_clock.elapsed() < msLimit) {
            m_process.readAll();
            if (!m_probe.waitForReadyRead(20) && m_probe.state() == QProcess::NotRunning && !m_probe.canReadLine())
                return -1;
            while (m_probe.canReadLine()) {
                const QByteArray line = m_probe.readLine().trimmed();
                if (line.startsWith("rows "))
                    return line.mid(5).toDouble() * 1000.0 - m_msExec;
            }
        }
        return -1;
    }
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
    QProcess m_probe;
    QElapsedTimer m_clock;
    double m_msExec = 0;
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

// A library list file shaped like a real one: a folder per artist, artists of one to three words and
// titles of one to six, drawn from a vocabulary of 8,000 words by their rank (Zipf), in the temporary
// folder (made once per size); its path, and the title of its first song.
struct Library {
    QString strPath;
    QString strFirstTitle;
};
const Library& RealisticLibrary(int nSongs)
{
    // Hundreds of megabytes each: removed when the benchmark program ends.
    struct Made {
        std::map<int, Library> libraries;
        ~Made()
        {
            for (const auto& [n, lib] : libraries)
                QFile::remove(lib.strPath);
        }
    };
    static Made s_made;
    if (auto it = s_made.libraries.find(nSongs); it != s_made.libraries.end())
        return it->second;
    std::mt19937 rng(5);
    std::vector<QString> words(8000);
    for (QString& w : words) {
        const int nLetters = 2 + static_cast<int>(rng() % 8);
        for (int k = 0; k < nLetters; ++k)
            w += QChar(u'a' + static_cast<char16_t>(rng() % 26));
    }
    std::vector<double> weights(words.size());
    for (size_t i = 0; i < weights.size(); ++i)
        weights[i] = 1.0 / static_cast<double>(i + 1);
    std::discrete_distribution<size_t> rank(weights.begin(), weights.end());
    const auto phrase = [&](int nMin, int nMax, bool bCapitals) {
        QString s;
        const int n = nMin + static_cast<int>(rng() % static_cast<unsigned>(nMax - nMin + 1));
        for (int k = 0; k < n; ++k) {
            QString w = words[rank(rng)];
            if (bCapitals || k == 0)
                w[0] = w[0].toUpper();
            s += (k ? QStringLiteral(" ") : QString()) + w;
        }
        return s;
    };
    std::vector<QString> artists(static_cast<size_t>(std::max(1, nSongs / 12)));
    for (QString& a : artists)
        a = phrase(1, 3, true);
    QStringList lines;
    lines.reserve(nSongs);
    Library lib;
    for (int i = 0; i < nSongs; ++i) {
        SongListRecord r;
        const QString& artist = artists[rng() % artists.size()];
        r.strIndex = QString::asprintf("%06d", i + 1);
        r.strTitle = phrase(1, 6, false);
        r.strArtist = artist;
        r.strFileName = artist + QStringLiteral(" - ") + r.strTitle + QStringLiteral(".mp3;") + artist +
                        QStringLiteral(" - ") + r.strTitle + QStringLiteral(".cdg");
        r.strFolder = QStringLiteral("/home/me/Karaoke/") + artist;
        r.strAlbum = QStringLiteral("Album ") + words[rank(rng)];
        r.nDuration = 120 + i % 200;
        r.nYear = 1960 + i % 60;
        if (i == 0)
            lib.strFirstTitle = r.strTitle;
        lines << FormatItemInfoLine(r);
    }
    lib.strPath = QDir::tempPath() +
                  QStringLiteral("/kt420-real-library-%1-%2.txt").arg(nSongs).arg(QCoreApplication::applicationPid());
    SaveListFileLines(lib.strPath, TRUE, 0, lines);
    return s_made.libraries[nSongs] = lib;
}

QString NewRoot(std::unique_ptr<QTemporaryDir>& pRoot, int nSongs = kSongs)
{
    pRoot = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/kt420proc-XXXXXX"));
    CIniFile(pRoot->path() + u'/' + QString::fromLatin1(CTunedeckApp::kszIniName))
        .WriteString(QStringLiteral("ListLoadFile"), QStringLiteral("CServerView"), RealisticLibrary(nSongs).strPath);
    return pRoot->path();
}

QByteArray ReadyLine(int nSongs)
{
    return "songbook of " + QByteArray::number(nSongs) + " songs";
}

const QByteArray kReadyLine = "TOUCH-restore ";

// The program measured, and the reference beside it when one is named.
struct Program {
    QString strPath;
    std::string strPrefix;
};
std::vector<Program> Programs()
{
    std::vector<Program> programs{{qEnvironmentVariable("KT420_BENCH_PLAYER", QStringLiteral(KT_PLAYER_PROGRAM)), ""}};
    if (const QString strRef = qEnvironmentVariable("KT420_BENCH_REFERENCE"); !strRef.isEmpty())
        programs.push_back({strRef, "ref_"});
    return programs;
}

// Args: the library's songs; 0 for each run on a new data root (the first start: the list converted,
// the song index written), 1 for each run on the data root the run before left (a later start).
void BM_ProgramStartup(benchmark::State& state)
{
    bench::App();
    const int nSongs = static_cast<int>(state.range(0));
    const bool bLater = state.range(1) == 1;
    const Library& lib = RealisticLibrary(nSongs);
    const QByteArray rowsLine = "Library : " + QByteArray::number(nSongs) + " songs";
    CVirtualDisplay* pDisplay = Display();
    struct Measured {
        Program program;
        std::unique_ptr<QTemporaryDir> pRoot;
        QString strRoot;
        Figures rows, logRows, ready, rss;
    };
    std::vector<Measured> all;
    for (const Program& program : Programs()) {
        Measured m{program, nullptr, {}, {}, {}, {}, {}};
        m.strRoot = NewRoot(m.pRoot, nSongs);
        if (bLater) {
            ChildPlayer before(m.strRoot, {}, program.strPath, pDisplay);
            if (before.WaitForLine(kReadyLine, 300000) < 0) {
                state.SkipWithError("the start before did not get ready");
                return;
            }
            before.Run(2000);  // the start's late steps are done
        }
        all.push_back(std::move(m));
    }
    for (auto _ : state) {
        double msIteration = 0;
        for (Measured& m : all) {
            if (!bLater)
                m.strRoot = NewRoot(m.pRoot, nSongs);
            ChildPlayer run(m.strRoot, {}, m.program.strPath, pDisplay);
            if (pDisplay)
                run.WatchForRow(lib.strFirstTitle);
            const std::vector<double> at = run.WaitForLines({rowsLine, kReadyLine}, 2, 0, 300000);
            const double msRows = pDisplay ? run.WaitForRow(300000) : at[0];
            if (at[0] < 0 || at[1] < 0 || msRows < 0) {
                state.SkipWithError("the program did not come up with the library");
                return;
            }
            run.Run(2000);  // the start's late steps are done
            m.rows.Add(msRows);
            m.logRows.Add(at[0]);
            m.ready.Add(at[1]);
            m.rss.Add(RssMb(run.Pid()));
            if (m.program.strPrefix.empty())
                msIteration = at[1];
        }
        state.SetIterationTime(msIteration / 1000.0);
    }
    for (const Measured& m : all) {
        m.rows.Report(state, m.program.strPrefix + (pDisplay ? "rows_ms" : "log_rows_ms"));
        if (pDisplay)
            m.logRows.Report(state, m.program.strPrefix + "log_rows_ms");
        m.ready.Report(state, m.program.strPrefix + "ready_ms");
        m.rss.Report(state, m.program.strPrefix + "rss_mb");
    }
    state.SetLabel(bLater ? "later start" : "first start");
}
BENCHMARK(BM_ProgramStartup)
    ->Args({kSongs, 0})
    ->Args({kSongs, 1})
    ->Args({1000000, 0})
    ->Args({1000000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseManualTime();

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
