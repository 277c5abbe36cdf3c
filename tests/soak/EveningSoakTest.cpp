// An evening at the venue in a few minutes, on the assembled player: hundreds of short songs of every
// kind back to back (phones' requests from the songbook, MP3+G, MIDI karaoke, video, WAV and now and
// then a damaged MP3), phones requesting and taking their songs back through the real web back end,
// the settings dialog opened and closed, the player ended and started again, and the real program
// killed with SIGKILL in the middle of its songs now and then. Every 50 songs and at the end the
// process's memory, descriptors, threads and child processes stay flat, the Queue, history and
// settings files read whole, the log stays under its bound and no temporary is left.
//
// Outside the default suite: it runs when KT_SOAK=1 (scripts/test.sh does so once); KT_SOAK_SONGS
// and KT_SOAK_SECONDS change its 500 songs and its limit of 300 seconds.
#include "assembled/RemoteRoad.h"

#include <QDialogButtonBox>
#include <QDirIterator>
#include <QPushButton>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <csignal>
#include <map>
#include <memory>
#include <random>
#include <unistd.h>

#include "engines/midi/MidiWriter.h"
#include "settings/prefs/SAPrefsDialog.h"
#include "shell/IniFile.h"
#include "shell/SongListTextFile.h"

using namespace assembled;

namespace {

struct Footprint {
    qint64 nRssKb = 0;
    int nFds = 0;
    int nThreads = 0;
    int nChildren = 0;
};

QByteArray ReadProc(const QString& strPath)
{
    QFile f(strPath);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

qint64 StatusField(const QByteArray& status, const char* pszName)
{
    const QRegularExpression re(QStringLiteral("(?:^|\\n)%1:\\s*(\\d+)").arg(QLatin1String(pszName)));
    const auto m = re.match(QString::fromLatin1(status));
    return m.hasMatch() ? m.captured(1).toLongLong() : -1;
}

Footprint Measure()
{
    Footprint f;
    const QByteArray status = ReadProc(QStringLiteral("/proc/self/status"));
    f.nRssKb = StatusField(status, "VmRSS");
    f.nThreads = static_cast<int>(StatusField(status, "Threads"));
    f.nFds = static_cast<int>(
        QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size());
    const QString self = QString::number(::getpid());
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        if (!pid.front().isDigit())
            continue;
        const QByteArray stat = ReadProc(QStringLiteral("/proc/%1/stat").arg(pid));
        const qsizetype nEnd = stat.lastIndexOf(')');
        const QList<QByteArray> fields = stat.mid(nEnd + 2).split(' ');
        if (fields.size() > 2 && fields[1] == self.toLatin1() && fields[0] != "Z")
            ++f.nChildren;
    }
    return f;
}

// The names a save writes its temporary copy under.
QStringList TemporariesUnder(const QString& strRoot)
{
    static const QRegularExpression re(
        QStringLiteral("(\\.ktsave-[A-Za-z0-9]{6}|(KT420Mini|registry)\\.ini\\.[A-Za-z0-9]{6})(\\.lock)?$"));
    QStringList out;
    QDirIterator it(strRoot, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (re.match(QFileInfo(path).fileName()).hasMatch())
            out << path;
    }
    return out;
}

bool RunFfmpeg(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral("ffmpeg"), QStringList{"-y", "-v", "error"} + args);
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// A second of MIDI karaoke: four notes, a word each.
QByteArray ShortKar()
{
    miditest::SmfTrack conductor;
    conductor.Text(0, 3, "Short Star").Tempo(0, 500000).End(0);
    miditest::SmfTrack words;
    words.Text(0, 1, "@KMIDI KARAOKE FILE").Text(0, 1, "@TShort Star");
    miditest::SmfTrack melody;
    melody.Program(0, 0, 0);
    const char* kWords[] = {"\\Twin", "kle ", "lit", "tle"};
    for (int i = 0; i < 4; ++i) {
        const int t = i * 120;
        words.Text(t, 1, kWords[i]);
        melody.NoteOn(t, 0, 60 + 2 * i, 100).NoteOff(t + 110, 0, 60 + 2 * i);
    }
    words.End(480);
    melody.End(480);
    return miditest::Smf(1, 240, {conductor, words, melody});
}

QString WriteFile(const QString& strPath, const QByteArray& bytes)
{
    QFile f(strPath);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() ? strPath : QString();
}

QByteArray CorruptMp3Bytes()
{
    std::mt19937 random(11);
    QByteArray bytes(200 * 1024, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random() & 0xFF);
    for (qsizetype i = 0; i + 2 < bytes.size(); i += 417) {
        bytes[i] = '\xFF';
        bytes[i + 1] = '\xFB';
        bytes[i + 2] = '\x90';
    }
    return bytes;
}

// A list file the player wrote reads whole: UTF-16 after its byte-order mark, every line a comment or
// "|"-separated fields.
bool ReadsWhole(const QString& strPath)
{
    QFile f(strPath);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = f.readAll();
    if (bytes.isEmpty())
        return true;
    if (bytes.size() % 2 != 0 || !bytes.startsWith("\xFF\xFE"))
        return false;
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2),
                                            (bytes.size() - 2) / 2);
    for (const QString& line : text.split(QStringLiteral("\r\n"))) {
        if (!line.isEmpty() && !line.startsWith(u';') && !line.contains(u'|'))
            return false;
    }
    return true;
}

int EnvInt(const char* pszName, int nDefault)
{
    bool bOk = false;
    const int n = qEnvironmentVariableIntValue(pszName, &bOk);
    return bOk && n > 0 ? n : nDefault;
}

// The songbook: the short WAVs and the songs of the other kinds, numbered from 101 in that order.
bool WriteSoakSongbook(const QString& strRoot, const std::vector<RoadSong>& wavs, const QStringList& arrKinds)
{
    const QString strSongs = strRoot + QStringLiteral("/Songs");
    if (!QDir().mkpath(strSongs) || !QDir().mkpath(strRoot + QStringLiteral("/Playlist")))
        return false;
    CSongList list(LIST_ID_LIBRARY);
    auto add = [&](const QString& strName, const QString& strFolder, int nNumber, const char* pszTitle) {
        const int nRow = list.AddMediaFile(strName, strFolder);
        _ITEMINFO* p = nRow >= 0 ? list.MutableItemAt(nRow) : nullptr;
        if (!p)
            return false;
        itemlist::SetText(p->szIndex, QString::number(nNumber));
        itemlist::SetText(p->szTitle, QString::fromUtf8(pszTitle));
        itemlist::SetText(p->szArtist, QStringLiteral("The Testers"));
        return true;
    };
    for (const RoadSong& s : wavs) {
        const QString strName = QStringLiteral("%1.wav").arg(s.nNumber);
        if (!WriteToneWav(strSongs + u'/' + strName, s.fSeconds, 440.0 + s.nNumber) ||
            !add(strName, strSongs, s.nNumber, s.pszTitle))
            return false;
    }
    int nNumber = 101 + static_cast<int>(wavs.size());
    for (const QString& strKind : arrKinds) {
        const QFileInfo fi(strKind);
        if (!add(fi.fileName(), fi.absolutePath(), nNumber++, fi.completeBaseName().toUtf8().constData()))
            return false;
    }
    return list.SaveListFile(strRoot + QStringLiteral("/Playlist/Master Playlist.txt"));
}

class EveningSoak : public BackEndRoad {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIntValue("KT_SOAK") != 1)
            GTEST_SKIP() << "the soak runs with KT_SOAK=1";
        BackEndRoad::SetUp();
    }

    // The songs of other kinds the operator puts in the Queue at each start.
    bool MakeOtherKinds()
    {
        const QString dir = Folder("Kinds");
        const QStringList demo = DemoSongs(Folder("Demo"));
        if (demo.size() != 3 || !demo[0].endsWith(".mp3"))
            return false;
        const QString cdg = demo[0].left(demo[0].size() - 4) + ".cdg";
        m_arrKinds.clear();
        if (!RunFfmpeg({"-f", "lavfi", "-i", "sine=frequency=523:duration=1", dir + "/Short Road.mp3"}) ||
            !QFile::copy(cdg, dir + "/Short Road.cdg"))
            return false;
        m_arrKinds << dir + "/Short Road.mp3";
        m_arrKinds << WriteFile(dir + "/Short Star.kar", ShortKar());
        if (!RunFfmpeg({"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=1", "-f", "lavfi", "-i",
                        "sine=frequency=660:duration=1", "-shortest", "-pix_fmt", "yuv420p", dir + "/Short Clip.mp4"}))
            return false;
        m_arrKinds << dir + "/Short Clip.mp4";
        if (!RunFfmpeg(
                {"-f", "lavfi", "-i", "sine=frequency=440:duration=1", "-c:a", "pcm_s16le", dir + "/Short Bell.wav"}))
            return false;
        m_arrKinds << dir + "/Short Bell.wav";
        m_strBroken = WriteFile(dir + "/Damaged.mp3", CorruptMp3Bytes());
        return !m_strBroken.isEmpty() && !m_arrKinds.contains(QString());
    }

    // The whole of the kept files as the player reads them; empty when all is well.
    QString WholeFiles() const
    {
        QString problems;
        CIniFile ini(IniPath());
        if (ini.GetInt("Settings", "nSoakCanary", 0) != 4711)
            problems += "the settings lost their lines; ";
        QStringList lines;
        if (QFile::exists(Root() + "/History/Queue.txt") && !ReadListFile(Root() + "/History/Queue.txt", lines))
            problems += "the Queue file does not read; ";
        if (QFile::exists(Root() + "/History/History.txt") && !ReadsWhole(Root() + "/History/History.txt"))
            problems += "the history does not read; ";
        const QStringList left = TemporariesUnder(Root());
        if (!left.isEmpty())
            problems += "temporaries left: " + left.join(", ") + "; ";
        qint64 nLogs = 0;
        for (const QFileInfo& fi : QDir(Root() + "/whdump").entryInfoList(QDir::Files))
            nLogs += fi.fileName().contains("_discreacode.log") ? fi.size() : 0;
        // Thirty runs of three parts of 4 MB at the most.
        if (nLogs > 30ll * 12 * 1024 * 1024)
            problems += QStringLiteral("the logs hold %1 bytes; ").arg(nLogs);
        return problems;
    }

    // The real program on this data root, killed with SIGKILL (it and its back end) once it plays.
    void RunAndKillTheProgram(int nRun)
    {
        QProcess player;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("KT420_HOME", Root());
        env.insert("KT420_NULL_AUDIO", "1");
        env.insert("KT420_LOG_SOCKET_PORT", "0");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        player.setProcessEnvironment(env);
        player.setChildProcessModifier([] { ::setpgid(0, 0); });
        player.start(QStringLiteral(KT_PLAYER_PROGRAM), m_arrKinds);
        ASSERT_TRUE(player.waitForStarted(10000));
        // Some time in its songs, a different moment each run.
        Pump(2500 + 700 * nRun);
        ::kill(-static_cast<pid_t>(player.processId()), SIGKILL);
        ASSERT_TRUE(player.waitForFinished(10000));
    }

    void OpenAndCloseTheSettings()
    {
        QAction* pSetting = MenuAction(Frame(), "Tools", "Setting");
        ASSERT_NE(pSetting, nullptr);
        DriveModal([&] { pSetting->trigger(); },
                   [&](QWidget* p) {
                       ASSERT_NE(qobject_cast<CSAPrefsDialog*>(p), nullptr);
                       Pump(200);
                       auto* pButtons = p->findChild<QDialogButtonBox*>();
                       ASSERT_NE(pButtons, nullptr);
                       ASSERT_NE(pButtons->button(QDialogButtonBox::Cancel), nullptr);
                       pButtons->button(QDialogButtonBox::Cancel)->click();
                   });
    }

    QStringList m_arrKinds;
    QString m_strBroken;
};

TEST_F(EveningSoak, HundredsOfSongsPhonesRestartsAndKillsLeaveTheFootprintFlatAndTheFilesWhole)
{
    const int nTarget = EnvInt("KT_SOAK_SONGS", 500);
    const qint64 msBudget = EnvInt("KT_SOAK_SECONDS", 300) * 1000ll;
    QElapsedTimer clock;
    clock.start();

    std::vector<RoadSong> book;
    static std::vector<QByteArray> titles;
    titles.clear();
    for (int i = 0; i < 40; ++i)
        titles.push_back(QByteArray("Soak Song ") + QByteArray::number(i));
    for (int i = 0; i < 40; ++i)
        book.push_back({101 + i, titles[i].constData(), "The Testers", 0.3 + 0.005 * i});
    ASSERT_TRUE(MakeOtherKinds());
    QStringList kinds = m_arrKinds;
    kinds << m_strBroken;
    ASSERT_TRUE(WriteSoakSongbook(Root(), book, kinds));
    const int nKindsFrom = 101 + static_cast<int>(book.size());
    UseBackEndPort();
    SetIni("Settings", "bAutoContinuous", "1");
    SetIni("Settings", "nPhoneSongs", "50");
    SetIni("Settings", "nSoakCanary", "4711");

    std::mt19937 random(2027);
    int nPlayed = 0;
    int nRun = 0;
    int nKills = 0;
    int nRequests = 0;
    int nRemoved = 0;
    std::vector<Footprint> checkpoints;
    std::vector<Footprint> starts;
    std::vector<int> startSongs;  // the songs played before each start
    QStringList problems;
    while (nPlayed < nTarget && clock.elapsed() < msBudget) {
        ++nRun;
        ASSERT_TRUE(StartPlayer()) << "start " << nRun;
        ASSERT_TRUE(RunUntil([&] { return Frame()->ListServices().IsWebSocketConnected(); }, 30000));
        // Each start, once it settled, before the phones come: these too stay flat, run after run.
        Pump(1500);
        starts.push_back(Measure());
        startSongs.push_back(nPlayed);
        std::vector<std::unique_ptr<QWebSocket>> phones;
        std::map<QWebSocket*, std::vector<qint64>> mine;
        for (int i = 0; i < 50; ++i) {
            phones.push_back(std::make_unique<QWebSocket>());
            QWebSocket* ws = phones.back().get();
            QObject::connect(ws, &QWebSocket::textMessageReceived, ws, [&mine, ws](const QString& text) {
                const QJsonObject m = QJsonDocument::fromJson(text.toUtf8()).object();
                if (m["key"].toString() == "queue" && m["operation"].toString() == "insert" &&
                    m["data"].toObject()["clientId"].toString() == m["clientId"].toString() &&
                    m["clientId"].toString() != "localhost")
                    mine[ws].push_back(static_cast<qint64>(m["data"].toObject()["id"].toDouble()));
            });
            ASSERT_TRUE(OpenPhone(*ws)) << "phone " << i;
        }
        const bool bSettingsThisRun = true;
        bool bSettingsDone = false;
        const int nRunStart = nPlayed;
        int nWaiting = 0;
        QString strLast;
        QElapsedTimer idle;
        idle.start();
        while (nPlayed - nRunStart < 25 && nPlayed < nTarget && clock.elapsed() < msBudget) {
            Pump(20);
            const QString now = PlayingTitle(Frame());
            if (!now.isEmpty() && now != strLast) {
                ++nPlayed;
                --nWaiting;
                idle.restart();
                if (nPlayed % 50 == 0) {
                    checkpoints.push_back(Measure());
                    const QString whole = WholeFiles();
                    if (!whole.isEmpty())
                        problems << QStringLiteral("after %1 songs: %2").arg(nPlayed).arg(whole);
                }
            }
            strLast = now;
            ASSERT_LT(idle.elapsed(), 30000) << "nothing started for 30 s after " << nPlayed << " songs";
            // Keep a few songs waiting: mostly the WAVs, every fifth request a song of another kind,
            // every twenty-fifth the damaged one (which never starts). Now and then a phone takes
            // its song back.
            // Requests the back end refused or the player dropped are not waiting any more.
            if (now.isEmpty() && idle.elapsed() > 3000 && nWaiting > 0)
                nWaiting = 0;
            if (nWaiting < 4) {
                QWebSocket* ws = phones[random() % phones.size()].get();
                const unsigned r = random() % 25;
                const int nNumber = r == 0   ? nKindsFrom + static_cast<int>(m_arrKinds.size())
                                    : r <= 5 ? nKindsFrom + static_cast<int>(r % m_arrKinds.size())
                                             : book[random() % book.size()].nNumber;
                ws->sendTextMessage(QString::asprintf(
                    R"({"key":"queue","operation":"insert","data":{"rank":99,"number":"%d","title":"Request %d",)"
                    R"("artist":"The Testers","customer":"Phone","pitch":0,"tempo":0}})",
                    nNumber, nRequests));
                ++nRequests;
                if (r != 0)
                    ++nWaiting;
                Pump(30);
            }
            if (random() % 400 == 0) {
                QWebSocket* ws = phones[random() % phones.size()].get();
                if (!mine[ws].empty()) {
                    ws->sendTextMessage(QStringLiteral(R"({"key":"queue","operation":"delete","data":{"id":%1}})")
                                            .arg(mine[ws].back()));
                    mine[ws].pop_back();
                    ++nRemoved;
                    --nWaiting;
                }
            }
            if (bSettingsThisRun && !bSettingsDone && nPlayed - nRunStart >= 10) {
                OpenAndCloseTheSettings();
                bSettingsDone = true;
            }
        }
        for (auto& ws : phones)
            ws->close();
        Pump(100);
        phones.clear();
        EXPECT_EQ(StopPlayer(), 0) << "run " << nRun;
        // Every other run is followed by the real program, killed in the middle of its songs.
        if (nRun % 2 == 1 && nPlayed < nTarget && clock.elapsed() < msBudget) {
            RunAndKillTheProgram(nKills++);
        }
    }
    // The end: the player once more after the last kill, and then the files.
    ASSERT_TRUE(StartPlayer());
    ASSERT_TRUE(RunUntil([&] { return Frame()->ListServices().IsWebSocketConnected(); }, 30000));
    Pump(1500);
    const Footprint last = Measure();
    EXPECT_EQ(StopPlayer(), 0);
    const QString whole = WholeFiles();
    if (!whole.isEmpty())
        problems << "at the end: " + whole;

    std::printf("soak: %d songs in %lld s, %d runs, %d kills, %d requests, %d taken back, %zu checkpoints\n", nPlayed,
                static_cast<long long>(clock.elapsed() / 1000), nRun, nKills, nRequests, nRemoved, checkpoints.size());
    for (size_t i = 0; i < checkpoints.size(); ++i)
        std::printf("soak: after %zu songs: RSS %lld KB, %d fds, %d threads, %d children\n", (i + 1) * 50,
                    static_cast<long long>(checkpoints[i].nRssKb), checkpoints[i].nFds, checkpoints[i].nThreads,
                    checkpoints[i].nChildren);
    for (size_t i = 0; i < starts.size(); ++i)
        std::printf("soak: start %zu (after %d songs): RSS %lld KB, %d fds, %d threads, %d children\n", i + 1,
                    startSongs[i], static_cast<long long>(starts[i].nRssKb), starts[i].nFds, starts[i].nThreads,
                    starts[i].nChildren);
    std::printf("soak: the start at the end: RSS %lld KB, %d fds, %d threads, %d children\n",
                static_cast<long long>(last.nRssKb), last.nFds, last.nThreads, last.nChildren);
    EXPECT_TRUE(problems.isEmpty()) << qUtf8Printable(problems.join("\n"));
    EXPECT_GE(nPlayed, 100) << "too few songs for the checks";
    EXPECT_GE(nKills, 1);
    ASSERT_GE(checkpoints.size(), 2u);
    // Flat after the first 50 songs: no more than 5 % above what the first checkpoint had.
    const Footprint& base = checkpoints.front();
    for (size_t i = 1; i < checkpoints.size(); ++i) {
        const Footprint& f = checkpoints[i];
        EXPECT_LE(f.nRssKb, base.nRssKb * 105 / 100) << "RSS after " << (i + 1) * 50 << " songs";
        EXPECT_LE(f.nFds, base.nFds + std::max(1, base.nFds / 20)) << "fds after " << (i + 1) * 50 << " songs";
        // A song change has passing workers (the old song freed on a thread of its own, the next one
        // decoded): a few threads of slack; a leak of one a song would stand 50 above.
        EXPECT_LE(f.nThreads, base.nThreads + std::max(4, base.nThreads / 10))
            << "threads after " << (i + 1) * 50 << " songs";
        EXPECT_LE(f.nChildren, base.nChildren) << "children after " << (i + 1) * 50 << " songs";
    }
    // Every start after the first 50 songs, the one at the end too, as the first of them was. Two
    // threads of slack for a start's passing workers.
    starts.push_back(last);
    startSongs.push_back(nPlayed);
    size_t nBase = 0;
    while (nBase < starts.size() && startSongs[nBase] < 50)
        ++nBase;
    ASSERT_LT(nBase + 1, starts.size()) << "too few starts after the first 50 songs";
    const Footprint& first = starts[nBase];
    for (size_t i = nBase + 1; i < starts.size(); ++i) {
        const Footprint& f = starts[i];
        EXPECT_LE(f.nRssKb, first.nRssKb * 105 / 100) << "RSS at start " << i + 1;
        EXPECT_LE(f.nFds, first.nFds + std::max(1, first.nFds / 20)) << "fds at start " << i + 1;
        EXPECT_LE(f.nThreads, first.nThreads + std::max(2, first.nThreads / 20)) << "threads at start " << i + 1;
        EXPECT_LE(f.nChildren, first.nChildren) << "children at start " << i + 1;
    }
}

}  // namespace
