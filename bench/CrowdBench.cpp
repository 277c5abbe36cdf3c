// A crowd at the venue, measured from outside: KT420Mini started as a child process on an X server of
// the benchmark's own (Xvfb), with its web back end, a data root of its own and the 200,000-song
// library; N phones link to the back end as the phone page does and each asks for songs for a singer
// of its own, all at once. How long the window takes to answer is what the X server's "are you there"
// ping (the one a window manager sends to find a hung program) takes to come back from the window's
// thread, asked every few ms while the crowd's songs come in; worst and median are reported. The
// second case is a start with a Queue kept from the last evening of 5,000 songs of 4,996 singers.
// KT420_BENCH_PLAYER measures another build of the program beside this one (a reference).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <QRandomGenerator>
#include <QTcpSocket>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "BenchSupport.h"
#include "mainframe/commands/QueueFile.h"
#include "shell/IniFile.h"
#include "shell/TunedeckApp.h"

#if defined(KT_PLAYER_PROGRAM)
#include <xcb/xcb.h>

namespace {

constexpr int kSongs = 200000;

double Percentile(std::vector<double> v, double f)
{
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(f * static_cast<double>(v.size())))];
}

// An X server of the benchmark's own, on the first free display from :140.
class XServer {
public:
    XServer()
    {
        for (int n = 140; n < 200 && m_nDisplay < 0; ++n) {
            if (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)) ||
                QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
                continue;
            m_process.start(QStringLiteral("Xvfb"),
                            {QStringLiteral(":%1").arg(n), QStringLiteral("-screen"), QStringLiteral("0"),
                             QStringLiteral("1600x1000x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
            if (!m_process.waitForStarted(5000))
                return;
            QElapsedTimer t;
            t.start();
            while (t.elapsed() < 10000 && !QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)) &&
                   m_process.state() == QProcess::Running)
                QThread::msleep(20);
            if (m_process.state() == QProcess::Running)
                m_nDisplay = n;
        }
    }
    ~XServer()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(2000);
    }
    QString Display() const { return m_nDisplay >= 0 ? QStringLiteral(":%1").arg(m_nDisplay) : QString(); }

private:
    QProcess m_process;
    int m_nDisplay = -1;
};

// The window's answers: a thread that pings the program's top-level window through the X server and
// times each answer. Until the window is there, it looks for it.
class WindowProbe {
public:
    WindowProbe(const QString& strDisplay, qint64 nPid) : m_strDisplay(strDisplay.toStdString()), m_nPid(nPid)
    {
        m_thread = std::thread([this] { Run(); });
    }
    ~WindowProbe()
    {
        m_bStop = true;
        m_thread.join();
    }
    bool HasWindow() const { return m_bWindow; }
    // Starts a new record of answers; the one before is dropped.
    void Reset()
    {
        std::lock_guard lock(m_mutex);
        m_answers.clear();
    }
    // The answer times (ms) since the last reset, the one still awaited counted as it stands.
    std::vector<double> Answers()
    {
        std::lock_guard lock(m_mutex);
        std::vector<double> v = m_answers;
        if (m_bAwaiting)
            v.push_back(static_cast<double>(m_sent.nsecsElapsed()) / 1e6);
        return v;
    }

private:
    xcb_atom_t Atom(xcb_connection_t* c, const char* psz)
    {
        xcb_intern_atom_reply_t* r =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(strlen(psz)), psz), nullptr);
        const xcb_atom_t a = r ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
        free(r);
        return a;
    }
    // A mapped top-level window of the program that takes pings.
    xcb_window_t FindWindow(xcb_connection_t* c, xcb_window_t root)
    {
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
        if (!tree)
            return XCB_WINDOW_NONE;
        xcb_window_t found = XCB_WINDOW_NONE;
        const xcb_window_t* pChildren = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree) && found == XCB_WINDOW_NONE; ++i) {
            const xcb_window_t w = pChildren[i];
            xcb_get_window_attributes_reply_t* attr =
                xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr);
            const bool bMapped = attr && attr->map_state == XCB_MAP_STATE_VIEWABLE;
            free(attr);
            if (!bMapped)
                continue;
            xcb_get_property_reply_t* pid =
                xcb_get_property_reply(c, xcb_get_property(c, 0, w, m_aPid, XCB_ATOM_CARDINAL, 0, 1), nullptr);
            if (pid && xcb_get_property_value_length(pid) == 4 &&
                *static_cast<const uint32_t*>(xcb_get_property_value(pid)) == static_cast<uint32_t>(m_nPid))
                found = w;
            free(pid);
        }
        free(tree);
        return found;
    }
    void Run()
    {
        xcb_connection_t* c = xcb_connect(m_strDisplay.c_str(), nullptr);
        if (xcb_connection_has_error(c)) {
            xcb_disconnect(c);
            return;
        }
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        m_aPid = Atom(c, "_NET_WM_PID");
        const xcb_atom_t aProtocols = Atom(c, "WM_PROTOCOLS");
        const xcb_atom_t aPing = Atom(c, "_NET_WM_PING");
        // The answer goes to the root window, where the benchmark listens as a window manager would.
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(c);
        xcb_window_t window = XCB_WINDOW_NONE;
        uint32_t nSerial = 0;
        while (!m_bStop) {
            if (window == XCB_WINDOW_NONE) {
                window = FindWindow(c, root);
                if (window == XCB_WINDOW_NONE) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                    continue;
                }
                m_bWindow = true;
            }
            xcb_client_message_event_t ev{};
            ev.response_type = XCB_CLIENT_MESSAGE;
            ev.format = 32;
            ev.window = window;
            ev.type = aProtocols;
            ev.data.data32[0] = aPing;
            ev.data.data32[1] = ++nSerial;
            ev.data.data32[2] = window;
            {
                std::lock_guard lock(m_mutex);
                m_sent.start();
                m_bAwaiting = true;
            }
            xcb_send_event(c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&ev));
            xcb_flush(c);
            bool bAnswered = false;
            while (!bAnswered && !m_bStop) {
                xcb_generic_event_t* e = xcb_poll_for_event(c);
                if (!e) {
                    if (xcb_connection_has_error(c))
                        m_bStop = true;
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
                    continue;
                }
                if ((e->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                    const auto* m = reinterpret_cast<const xcb_client_message_event_t*>(e);
                    if (m->data.data32[0] == aPing && m->data.data32[1] == nSerial)
                        bAnswered = true;
                }
                free(e);
            }
            if (bAnswered) {
                std::lock_guard lock(m_mutex);
                m_answers.push_back(static_cast<double>(m_sent.nsecsElapsed()) / 1e6);
                m_bAwaiting = false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        xcb_disconnect(c);
    }

    std::string m_strDisplay;
    qint64 m_nPid;
    xcb_atom_t m_aPid = XCB_ATOM_NONE;
    std::thread m_thread;
    std::atomic<bool> m_bStop{false};
    std::atomic<bool> m_bWindow{false};
    std::mutex m_mutex;
    std::vector<double> m_answers;
    QElapsedTimer m_sent;
    bool m_bAwaiting = false;
};

quint16 FreePort()
{
    QTcpServer s;
    return s.listen(QHostAddress::LocalHost, 0) ? s.serverPort() : 0;
}

// A phone's link to the back end: a web socket from an address of its own in the loopback range (the
// back end gives each network only a few phones' share of the Queue), written by hand because the
// socket classes at hand cannot choose their own address. What the back end sends is read and dropped.
class Phone {
public:
    Phone(int nPhone, quint16 nPort) : m_nPort(nPort)
    {
        m_socket.bind(QHostAddress(QStringLiteral("127.0.%1.%2").arg(1 + nPhone / 250).arg(1 + nPhone % 250)));
        QObject::connect(&m_socket, &QTcpSocket::readyRead, [this] { OnRead(); });
        QObject::connect(&m_socket, &QTcpSocket::connected, [this] {
            m_socket.write(QStringLiteral("GET / HTTP/1.1\r\nHost: 127.0.0.1:%1\r\nUpgrade: websocket\r\n"
                                          "Connection: Upgrade\r\nSec-WebSocket-Key: %2\r\n"
                                          "Sec-WebSocket-Version: 13\r\nSec-WebSocket-Protocol: ws-connect\r\n"
                                          "Origin: http://127.0.0.1:%1\r\n\r\n")
                               .arg(m_nPort)
                               .arg(QString::fromLatin1(Nonce().toBase64()))
                               .toLatin1());
        });
        m_socket.connectToHost(QHostAddress::LocalHost, nPort);
    }
    bool IsOpen() const { return m_bOpen; }
    void SendText(const QByteArray& text)
    {
        QByteArray frame;
        frame.append(char(0x81));
        const qsizetype n = text.size();
        if (n < 126) {
            frame.append(char(0x80 | n));
        } else {
            frame.append(char(0x80 | 126));
            frame.append(char((n >> 8) & 0xff));
            frame.append(char(n & 0xff));
        }
        const quint32 mask = QRandomGenerator::global()->generate();
        const char key[4] = {char(mask >> 24), char(mask >> 16), char(mask >> 8), char(mask)};
        frame.append(key, 4);
        for (qsizetype i = 0; i < n; ++i)
            frame.append(char(text[i] ^ key[i % 4]));
        m_socket.write(frame);
    }

private:
    static QByteArray Nonce()
    {
        QByteArray key(16, '\0');
        for (char& c : key)
            c = static_cast<char>(QRandomGenerator::global()->bounded(256));
        return key;
    }
    void OnRead()
    {
        const QByteArray bytes = m_socket.readAll();
        if (!m_bOpen) {
            m_head += bytes;
            if (m_head.contains("\r\n\r\n"))
                m_bOpen = m_head.startsWith("HTTP/1.1 101");
        }
    }

    quint16 m_nPort;
    QTcpSocket m_socket;
    QByteArray m_head;
    bool m_bOpen = false;
};

// The player on the X server, its output drained and searched.
class Player {
public:
    Player(const QString& strRoot, const QString& strDisplay)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KT420_HOME"), strRoot);
        env.insert(QStringLiteral("KT420_NULL_AUDIO"), QStringLiteral("1"));
        env.insert(QStringLiteral("KT420_LOG_SOCKET_PORT"), QStringLiteral("0"));
        env.insert(QStringLiteral("KT420_LOG_TO_TERMINAL"), QStringLiteral("1"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("DISPLAY"), strDisplay);
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(qEnvironmentVariable("KT420_BENCH_PLAYER", QStringLiteral(KT_PLAYER_PROGRAM)), {});
        m_process.waitForStarted(10000);
    }
    ~Player()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(20000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    qint64 Pid() const { return m_process.processId(); }
    // Drains the output; true once a line holding the text came (now or before).
    bool Seen(const QByteArray& text)
    {
        m_log += m_process.readAll();
        return m_log.contains(text);
    }
    bool Running() const { return m_process.state() == QProcess::Running; }

private:
    QProcess m_process;
    QByteArray m_log;
};

// Serves the benchmark's own events (the phones' links) until the test holds or ms passed.
bool RunUntil(const std::function<bool()>& test, int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (test())
            return true;
        QThread::msleep(2);
    }
    return test();
}

// The lines of the kept Queue file.
int QueueFileLines(const QString& strRoot)
{
    QFile f(strRoot + QStringLiteral("/History/Queue.txt"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray bytes = f.readAll();
    if (bytes.size() < 4)
        return 0;
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2),
                                            (bytes.size() - 2) / 2);
    return static_cast<int>(text.count(u'\n')) + (text.isEmpty() ? 0 : 1);
}

QString NewRoot(std::unique_ptr<QTemporaryDir>& pRoot, const QString& strLibrary, quint16 nPort)
{
    pRoot = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/kt420crowd-XXXXXX"));
    CIniFile ini(pRoot->path() + u'/' + QString::fromLatin1(CTunedeckApp::kszIniName));
    ini.WriteString(QStringLiteral("ListLoadFile"), QStringLiteral("CServerView"), strLibrary);
    ini.WriteString(QStringLiteral("Settings"), QStringLiteral("bRotation"), QStringLiteral("1"));
    if (nPort != 0) {
        ini.WriteString(QStringLiteral("Settings"), QStringLiteral("bEnableWebServer"), QStringLiteral("1"));
        ini.WriteString(QStringLiteral("Settings"), QStringLiteral("strLocalHost"), QStringLiteral("127.0.0.1"));
        ini.WriteString(QStringLiteral("Settings"), QStringLiteral("strLocalPort"), QString::number(nPort));
    }
    return pRoot->path();
}

void Report(benchmark::State& state, const std::vector<double>& answers, double fSeconds)
{
    state.counters["answer_worst_ms"] = answers.empty() ? -1 : *std::max_element(answers.begin(), answers.end());
    state.counters["answer_median_ms"] = Percentile(answers, 0.5);
    state.counters["answer_p99_ms"] = Percentile(answers, 0.99);
    state.counters["answers"] = static_cast<double>(answers.size());
    state.counters["queued_s"] = fSeconds;
}

// Arg: the phones; each asks for 5 songs.
void BM_CrowdOfPhones(benchmark::State& state)
{
    bench::App();
    const int nPhones = static_cast<int>(state.range(0));
    constexpr int kEach = 5;
    const QString strLibrary = bench::LibraryFile(kSongs);
    XServer x;
    if (x.Display().isEmpty()) {
        state.SkipWithError("no X server (Xvfb)");
        return;
    }
    for (auto _ : state) {
        const quint16 nPort = FreePort();
        std::unique_ptr<QTemporaryDir> pRoot;
        const QString strRoot = NewRoot(pRoot, strLibrary, nPort);
        Player player(strRoot, x.Display());
        WindowProbe probe(x.Display(), player.Pid());
        if (!RunUntil([&] { return player.Seen("web link up") && probe.HasWindow(); }, 120000)) {
            state.SkipWithError("the player's web link did not come up");
            break;
        }
        RunUntil([] { return false; }, 3000);  // the start's late steps are done
        std::vector<std::unique_ptr<Phone>> phones;
        for (int i = 0; i < nPhones; ++i)
            phones.push_back(std::make_unique<Phone>(i, nPort));
        const auto connected = [&] {
            return std::all_of(phones.begin(), phones.end(), [](const auto& p) { return p->IsOpen(); });
        };
        if (!RunUntil(connected, 60000)) {
            state.SkipWithError("the phones did not link");
            break;
        }
        const int nBefore = QueueFileLines(strRoot);
        probe.Reset();
        QElapsedTimer clock;
        clock.start();
        for (int k = 0; k < kEach; ++k)
            for (int i = 0; i < nPhones; ++i)
                phones[static_cast<size_t>(i)]->SendText(
                    QStringLiteral(R"({"clientId":"phone-%1","key":"queue","operation":"insert","data":)"
                                   R"({"number":"%2","title":"Song %2","artist":"Band","customer":"Singer %1"}})")
                        .arg(i)
                        .arg(1 + (i * kEach + k) % kSongs, 6, 10, QChar(u'0'))
                        .toUtf8());
        // Until all are queued, or nothing came for 30 s.
        int nLast = nBefore;
        QElapsedTimer sinceLast;
        sinceLast.start();
        bool bAll = false;
        RunUntil(
            [&] {
                const int n = QueueFileLines(strRoot);
                if (n != nLast)
                    nLast = n, sinceLast.restart();
                bAll = n >= nBefore + nPhones * kEach;
                return bAll || sinceLast.elapsed() > 30000;
            },
            600000);
        const double fSeconds = static_cast<double>(clock.elapsed()) / 1000.0;
        if (!bAll)
            fprintf(stderr, "queued %d of %d\n", QueueFileLines(strRoot) - nBefore, nPhones * kEach);
        RunUntil([] { return false; }, 2000);  // the rotation tree and the lists follow
        const std::vector<double> answers = probe.Answers();
        Report(state, answers, bAll ? fSeconds : -1);
        state.SetIterationTime(fSeconds);
    }
    state.SetLabel(QStringLiteral("%1 phones x %2 songs").arg(nPhones).arg(kEach).toStdString());
}
BENCHMARK(BM_CrowdOfPhones)->Arg(200)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

// Arg: the kept Queue's songs, each of a singer of its own but for four who have two (10: the start
// itself, for comparison).
void BM_StartWithKeptQueue(benchmark::State& state)
{
    bench::App();
    const int nQueued = static_cast<int>(state.range(0));
    const QString strLibrary = bench::LibraryFile(kSongs);
    XServer x;
    if (x.Display().isEmpty()) {
        state.SkipWithError("no X server (Xvfb)");
        return;
    }
    for (auto _ : state) {
        std::unique_ptr<QTemporaryDir> pRoot;
        const QString strRoot = NewRoot(pRoot, strLibrary, 0);
        QDir().mkpath(strRoot + QStringLiteral("/History"));
        QStringList lines;
        for (int i = 0; i < nQueued; ++i)
            lines << QStringLiteral("%1|Song|Band|(0,0,Singer %2)|0||")
                         .arg(1 + (i * 37) % kSongs, 6, 10, QChar(u'0'))
                         .arg(i < 8 ? i / 2 : i - 4);
        WriteQueueFileLines(strRoot + QStringLiteral("/History/Queue.txt"), lines);
        Player player(strRoot, x.Display());
        WindowProbe probe(x.Display(), player.Pid());
        QElapsedTimer clock;
        clock.start();
        // From the end of the start's fourth stage on (the library is in its view and the window drawn):
        // the restore runs in the fifth, a few seconds later.
        if (!RunUntil([&] { return probe.HasWindow() && player.Seen("4. START OK"); }, 120000)) {
            state.SkipWithError("the player's window did not come up");
            break;
        }
        probe.Reset();
        const bool bRestored = RunUntil([&] { return player.Seen("Queue restore :"); }, 1200000);
        const double fSeconds = static_cast<double>(clock.elapsed()) / 1000.0;
        RunUntil([] { return false; }, 5000);  // the rotation tree and the lists follow
        Report(state, probe.Answers(), bRestored ? fSeconds : -1);
        state.SetIterationTime(fSeconds);
    }
    state.SetLabel(QStringLiteral("%1 songs kept").arg(nQueued).toStdString());
}
BENCHMARK(BM_StartWithKeptQueue)
    ->Arg(10)
    ->Arg(1000)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseManualTime();

}  // namespace
#endif
