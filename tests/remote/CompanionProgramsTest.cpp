/*
 * Checks how the player starts, watches and stops its companion programs: the reservation or web
 * server, the touch list, the camera streamer and the web back end. Shell scripts that write down
 * their arguments and input act as the programs, and objects registered in this process under the
 * expected class names act as their windows. A start test puts a script at the expected path,
 * calls the start function and reads what the script wrote; a close test counts the WM_CLOSE
 * messages that arrive. Program paths, the registry file and the wait step are shared between
 * tests, so the fixture resets them around each one.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <vector>

#include "UpdateHttpPeer.h"
#include "common/TestUtil.h"
#include "platform/Messages.h"
#include "platform/RegistryStore.h"
#include "remote/companions/CompanionPrograms.h"
#include "remote/websocket/WebSocketThread.h"
#include "shell/IniFile.h"
#include "shell/Paths.h"
#include "shell/TunedeckApp.h"
#include "shell/TunedeckAppCompanions.h"
#include "shell/WebRedirector.h"

namespace {

// A companion window in this process; it goes away on WM_CLOSE unless told to stay.
class FakeCompanion : public QObject, public platform::IWindowProc {
public:
    explicit FakeCompanion(const QString& strClass, bool bCloses = true) : m_bCloses(bCloses)
    {
        // The player finds a companion by its window class, so while this object lives the program
        // counts as running.
        m_h = platform::RegisterWindow(this, this, {strClass, {}, true});
    }
    // After an obeyed WM_CLOSE this is the second call for the same handle, so UnregisterWindow
    // has to accept one that is already gone.
    ~FakeCompanion() override { platform::UnregisterWindow(m_h); }
    LRESULT WindowProc(UINT message, WPARAM, LPARAM) override
    {
        if (message == WM_CLOSE) {
            // Counted whether or not the window obeys, so a test can tell "asked and stayed" from
            // "never asked".
            ++m_nCloses;
            if (m_bCloses)
                platform::UnregisterWindow(m_h);
        }
        return 0;
    }
    HWND m_h = nullptr;
    bool m_bCloses;
    int m_nCloses = 0;
};

// Runs the event loop for about ms milliseconds so that waiting messages reach the windows before
// a test counts them. It is also used to give a program that should not have started the time to
// show itself.
void Pump(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
}

// A program that writes its arguments, one a line, to "<its path>.args".
void MakePeerProgram(const QString& strPath)
{
    // The script reads its standard input to the end before it writes the arguments, so ".args"
    // appears only once the starter has closed that input. The arguments go to a temporary name
    // first and are then renamed, so a reader never sees half a list.
    QDir().mkpath(QFileInfo(strPath).absolutePath());
    // It keeps its standard input beside its arguments (the mail password arrives there).
    ASSERT_TRUE(
        kttest::WriteAll(strPath,
                         "#!/bin/sh\ncat > \"$0.stdin\"\n"
                         "for a in \"$@\"; do echo \"$a\"; done > \"$0.args.tmp\"\nmv \"$0.args.tmp\" \"$0.args\"\n"));
    // Without the execute permission the script could not be started as a program.
    QFile::setPermissions(strPath, QFile::permissions(strPath) | QFileDevice::ExeOwner);
}

// Polls every 20 ms for up to 20 seconds and returns one entry for each argument. An empty list
// means that no file came in time, or that the program was started without arguments; empty
// arguments are dropped. No events are processed while it waits.
QStringList WaitForArgs(const QString& strPath)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 20000) {
        if (QFileInfo::exists(strPath + QStringLiteral(".args")))
            return QString::fromUtf8(kttest::ReadAll(strPath + QStringLiteral(".args")))
                .split(u'\n', Qt::SkipEmptyParts);
        QThread::msleep(20);
    }
    return {};
}

// Gives each test its own app object and settings file, and removes what earlier tests left in the
// shared places.
class CompanionProgramsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Much smaller than the 1000 that TearDown puts back, so the tests in which a window
        // refuses to close do not take long to give up.
        SetCompanionWaitStep(20);
        // Registry values decide the server mode too, so a product code written by one test must
        // not reach the next.
        QFile::remove(platform::RegistryFilePath());
        // The peers of earlier tests in the same data root go.
        for (const QString& strProgram :
             {ServerProgramPath(1), ServerProgramPath(2), GetSystemDriveAppPath(QStringLiteral("Lyriva/Viewcast")),
              GetDocumentsAppPath(QStringLiteral("Utility/Tapboard"))})
            for (const char* pszExt : {"", ".description", ".args", ".stdin"})
                QFile::remove(strProgram + QString::fromLatin1(pszExt));
        m_ini = std::make_unique<CIniFile>(kttest::MakeTempFolder(QStringLiteral("ini")) +
                                           QStringLiteral("/KT420Mini.ini"));
        m_app.m_pIniFile = m_ini.get();
    }
    void TearDown() override
    {
        // The app only borrows the settings object, so the pointer is dropped before the members
        // are destroyed.
        m_app.m_pIniFile = nullptr;
        SetCompanionWaitStep(1000);
    }
    // Declared before m_app and therefore destroyed after it.
    std::unique_ptr<CIniFile> m_ini;
    CTunedeckApp m_app;
};

TEST(ServerMode, FromDescription)
{
    // The product name in the text decides the mode, with or without the hyphen. Case matters:
    // "(Socket Only) for KT420 Mini" gives 2, but "(socket only) for KT420 Mini" gives 0, as does
    // a text that names no known product.
    const std::pair<const char*, int> cases[] = {
        {"Server (RQMS80VX Only)", 1},        {"x (KT420III Only)", 1},          {"(KT-420III Only)", 1},
        {"Web (Socket Only) for KT420IV", 2}, {"(Socket Only) for KT-420IV", 2}, {"(Socket Only) for KT420 Mini", 2},
        {"(socket only) for KT420 Mini", 0},  {"Reservation server", 0},         {"", 0}};
    for (const auto& [text, mode] : cases)
        EXPECT_EQ(ServerModeFromDescription(QString::fromLatin1(text)), mode) << text;
}

TEST_F(CompanionProgramsTest, LoadServerSettingsWorksOutTheMode)
{
    // Written before the load because the values are copied into the app's members at that moment;
    // changing the file later has no effect until LoadServerSettings runs again.
    m_ini->WriteInt("Settings", "bServerStart", 1);
    m_ini->WriteString("Settings", "strLocalPort", "6000");
    m_app.LoadServerSettings(1);
    EXPECT_EQ(m_app.m_bServerStart, 1);
    EXPECT_EQ(m_app.m_strLocalPort, QStringLiteral("6000"));
    EXPECT_EQ(m_app.m_strMailPassword, QStringLiteral("tebrilo"));
    // Neither a server program nor a registry entry exists yet, so no mode can be worked out.
    EXPECT_EQ(m_app.m_nServerMode, 0);

    const QString strQtrak = ServerProgramPath(1);
    MakePeerProgram(strQtrak);
    // The mode is read from the description text beside the program: "(KT420III Only)" gives 1.
    kttest::WriteAll(strQtrak + ".description", "Qtrak II (KT420III Only)\n");
    m_app.LoadServerSettings(1);
    EXPECT_EQ(m_app.m_nServerMode, 1);

    const QString strTrellis = ServerProgramPath(2);
    MakePeerProgram(strTrellis);
    kttest::WriteAll(strTrellis + ".description", "Trellis (Socket Only) for KT420 Mini\n");
    m_app.LoadServerSettings(1);  // bTrellis off: the reservation server's file is examined
    EXPECT_EQ(m_app.m_nServerMode, 1);
    // With the flag on, the other server's file is examined, and its "(Socket Only) for KT420
    // Mini" gives 2.
    m_ini->WriteInt("Settings", "bTrellis", 1);
    m_app.LoadServerSettings(1);
    EXPECT_EQ(m_app.m_nServerMode, 2);
    // Re-read without the flag keeps the members.
    m_ini->WriteInt("Settings", "bTrellis", 0);
    // With 0 the flag just written to the file is not taken over: m_bTrellis stays 1, and so the
    // mode stays 2.
    m_app.LoadServerSettings(0);
    EXPECT_EQ(m_app.m_bTrellis, 1);
    EXPECT_EQ(m_app.m_nServerMode, 2);
}

// The second way to mode 1: no program file is present, but the registry holds a product code and
// a class key with the same name.
TEST_F(CompanionProgramsTest, ProductCodeOfInstalledServerGivesModeOne)
{
    const QString strKey = QStringLiteral("Software\\ZEMO Vedoradava Inc.\\Qtrak II Server\\Settings");
    const QString strCode = QStringLiteral("{01234567-89AB-CDEF-0123-456789ABCDEF}");
    // A full code is 32 hexadecimal digits, 4 hyphens and 2 braces, which makes 38 characters.
    ASSERT_EQ(strCode.size(), 38);
    platform::RegWriteString(platform::RegistryRoot::CurrentUser, strKey, "ProductCode", strCode);
    m_app.LoadServerSettings(1);
    EXPECT_EQ(m_app.m_nServerMode, 0);  // the class key is missing
    platform::RegWriteString(platform::RegistryRoot::CurrentUser, "Software\\Classes\\Wow6432Node\\CLSID\\" + strCode,
                             "x", "y");
    m_app.LoadServerSettings(1);
    EXPECT_EQ(m_app.m_nServerMode, 1);
    // Cut to 37 characters the code loses its closing brace, and the mode falls back to 0 although
    // the class key for the full code is still there.
    platform::RegWriteString(platform::RegistryRoot::CurrentUser, strKey, "ProductCode", strCode.left(37));
    m_app.LoadServerSettings(1);
    EXPECT_EQ(m_app.m_nServerMode, 0);
}

TEST_F(CompanionProgramsTest, ServerArgumentsByModeAndMemory)
{
    m_app.m_strLocalHost = "10.0.0.5";
    m_app.m_strLocalPort = "5000";
    m_app.m_strSmtpHost = "smtp.example";
    // The host address is passed on in mode 1 only; mode 0 gets the same list without it.
    EXPECT_EQ(BuildServerArguments(m_app, 1, 8192),
              (QStringList{"--pcieasy", "-minimize", "-KT420MINI", "-ipaddr:10.0.0.5"}));
    EXPECT_EQ(BuildServerArguments(m_app, 0, 8192), (QStringList{"--pcieasy", "-minimize", "-KT420MINI"}));
    // The last parameter is the memory figure. The limit is strict: 4097 adds "-size:1280" and
    // 4096 does not.
    const QStringList big = BuildServerArguments(m_app, 2, 4097);
    const QStringList small = BuildServerArguments(m_app, 2, 4096);
    EXPECT_TRUE(big.contains("-size:1280"));
    EXPECT_FALSE(small.contains("-size:1280"));
    // QStringList::contains compares whole entries, so "-type:" and "-type:Cloud" are two separate
    // arguments and both must be there. "-pass:-" carries no password; the real one comes on
    // standard input.
    for (const char* psz : {"-type:", "-type:Cloud", "-webix:7.4.2", "-basic:KT420Mini", "-smtp:smtp.example:465",
                            "-port:5000", "-autostart", "-pass:-", "-file:backend/bundle.js", "-mode:production"})
        EXPECT_TRUE(small.contains(QString::fromLatin1(psz))) << psz;
    EXPECT_EQ(small.last(), QStringLiteral("-autostart"));
    // The password must not turn up inside any argument, so each one is searched instead of being
    // compared whole.
    for (const QString& arg : small)
        EXPECT_FALSE(arg.contains("tebrilo")) << qPrintable(arg);
    EXPECT_EQ(MaskedArgumentText({"-pass:secret"}), QStringLiteral(" -pass:******"));
}

// The web back-end server's mail password: moved out of the settings file into a 0600 file, handed
// to the started server on its standard input and never on its command line.
TEST_F(CompanionProgramsTest, MailPasswordTravelsOnStandardInputOnly)
{
    // The password starts out in the settings file, and the first load moves it to its own file.
    m_ini->WriteString("Settings", "strMailPassword", "s3cret-mail");
    m_ini->WriteString("Settings", "strMailUser", "karaoke@example.com");
    m_app.LoadServerSettings(1);
    EXPECT_EQ(m_app.m_strMailPassword, QStringLiteral("s3cret-mail"));
    const QString strFile = MailPasswordFile(*m_ini);
    // Qt reports the rights of the current user beside those of the owner. With the user bits
    // masked out, exactly read and write for the owner must remain, with nothing for group or
    // others.
    EXPECT_EQ(QFileInfo(strFile).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(kttest::ReadAll(strFile), QByteArray("s3cret-mail\n"));
    EXPECT_TRUE(m_ini->ReadString("Settings", "strMailPassword").isEmpty());
    // The raw file is searched as well, because an empty ReadString alone would not show a copy
    // left elsewhere in the text.
    EXPECT_FALSE(kttest::ReadAll(m_ini->GetPath()).contains("s3cret"));
    EXPECT_EQ(QFileInfo(m_ini->GetPath()).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        << "the settings file is private too";
    EXPECT_EQ(m_app.m_strMailUser, QStringLiteral("karaoke@example.com"));
    m_app.LoadServerSettings(1);  // read again from its own file
    EXPECT_EQ(m_app.m_strMailPassword, QStringLiteral("s3cret-mail"));

    // Set by hand, as no description file is present from which mode 2 could be worked out.
    m_app.m_nServerMode = 2;
    const QString strProgram = ServerProgramPath(2);
    MakePeerProgram(strProgram);
    m_app.StartReservationServer();
    const QStringList argv = WaitForArgs(strProgram);
    ASSERT_FALSE(argv.isEmpty());
    EXPECT_TRUE(argv.contains("-pass:-"));
    for (const QString& arg : argv)
        EXPECT_FALSE(arg.contains("s3cret")) << qPrintable(arg);
    // Can be read without another wait: the script writes its arguments only after its input has
    // ended, so this file is complete once WaitForArgs has returned a list.
    EXPECT_EQ(kttest::ReadAll(strProgram + ".stdin"), QByteArray("s3cret-mail\n"));
}

TEST_F(CompanionProgramsTest, StartServerOnlyWhenItsWindowIsMissing)
{
    m_app.m_nServerMode = 1;
    m_app.m_strLocalHost = "127.0.0.1";
    const QString strProgram = ServerProgramPath(1);
    m_app.StartReservationServer();  // no program: nothing, no error
    MakePeerProgram(strProgram);
    {
        // This class marks the server as already running, so no second one may be started. Both
        // windows vanish at the end of the block, which lets the next call start the program.
        FakeCompanion running(QStringLiteral("ZemoRsvSysClass2"));
        FakeCompanion old(QStringLiteral("ZemoRsvSysClass"));
        m_app.StartReservationServer();
        Pump(50);
        EXPECT_EQ(old.m_nCloses, 1);  // the older server is asked to close first
        EXPECT_FALSE(QFileInfo::exists(strProgram + ".args"));
    }
    // The same call as in the block above; only the missing window makes the difference.
    m_app.StartReservationServer();
    EXPECT_EQ(WaitForArgs(strProgram), (QStringList{"--pcieasy", "-minimize", "-KT420MINI", "-ipaddr:127.0.0.1"}));
}

// Closing means sending WM_CLOSE and then waiting for the window to go, for a limited time.
// Without that limit a server that ignores the message would hang the player.
TEST_F(CompanionProgramsTest, CloseServerWaitsForItsWindowAndGivesUp)
{
    m_app.m_nServerMode = 2;
    {
        FakeCompanion server(QStringLiteral("KT420MiniServerClassName"));
        m_app.CloseReservationServer();
        // No Pump is needed here: the close call waits itself, so the message has been handled by
        // the time it returns.
        EXPECT_EQ(server.m_nCloses, 1);
        EXPECT_FALSE(platform::IsWindow(server.m_h));
    }
    FakeCompanion stubborn(QStringLiteral("KT420MiniServerClassName"), false);
    QElapsedTimer t;
    t.start();
    m_app.CloseReservationServer();
    EXPECT_EQ(stubborn.m_nCloses, 1);
    EXPECT_TRUE(platform::IsWindow(stubborn.m_h));  // left running
    // A restart gives up too, and starts nothing beside the window that is still there.
    MakePeerProgram(ServerProgramPath(2));
    m_app.RestartReservationServer();
    EXPECT_EQ(stubborn.m_nCloses, 2);
    // Leaves time for a wrongly started script to write its arguments, since checking at once
    // would prove nothing.
    Pump(200);
    EXPECT_FALSE(QFileInfo::exists(ServerProgramPath(2) + ".args"));
}

TEST_F(CompanionProgramsTest, TapboardStartsOnceWithItsArguments)
{
    const QString strProgram = GetDocumentsAppPath(QStringLiteral("Utility/Tapboard"));
    // The result is 0 when nothing was started and above 0 when a program was.
    EXPECT_EQ(StartTapboard(m_app), 0);  // no program
    MakePeerProgram(strProgram);
    m_app.m_bStartMaximize = 1;
    {
        FakeCompanion first(QStringLiteral("ZemoTapboardClass"));
        EXPECT_EQ(StartTapboard(m_app), 0);  // the class is found: no second copy
    }
    // The program exists and no window is open by now, yet with FALSE the second copy is not
    // started.
    EXPECT_EQ(StartSecondTapboard(m_app, FALSE), 0);
    EXPECT_GT(StartTapboard(m_app), 0);
    EXPECT_EQ(WaitForArgs(strProgram), (QStringList{"-maximize", "-KT420_III"}));
    m_app.m_bStartMaximize = 0;
    EXPECT_EQ(TapboardArguments(m_app), QStringList{"-KT420_III"});

    // The two copies differ in their window class. CloseSecondTapboard may reach only the second,
    // while CloseTapboards in the next test asks both.
    FakeCompanion a(QStringLiteral("ZemoTapboardClass")), b(QStringLiteral("ZemoTapboard1Class"));
    CloseSecondTapboard();
    Pump(50);
    EXPECT_EQ(a.m_nCloses, 0);
    EXPECT_EQ(b.m_nCloses, 1);
}

TEST_F(CompanionProgramsTest, CloseTapboardsAsksBothWindows)
{
    FakeCompanion a(QStringLiteral("ZemoTapboardClass")), b(QStringLiteral("ZemoTapboard1Class"));
    m_app.CloseTapboards();
    Pump(50);
    EXPECT_EQ(a.m_nCloses, 1);
    EXPECT_EQ(b.m_nCloses, 1);
}

// Writes down the calls in the order they arrive, so that tests can check the sequence as well as
// the fact of a call.
struct FakeStreamerFrame : ICompanionProgramFrame {
    std::vector<QString> calls;
    void UpdateCaptureRegion() override { calls.push_back("region"); }
    void ConnectStreamerSocket() override { calls.push_back("connect"); }
    void CloseStreamerSocket() override { calls.push_back("close"); }
};

TEST_F(CompanionProgramsTest, CameraStreamerPortAndSteps)
{
    // The streamer listens two ports above the server: "5000" becomes "-port:5002".
    EXPECT_EQ(CameraStreamerArguments("5000"),
              (QStringList{"-KT420MINI", "-port:5002", "-autostart", "-audional", "-minimize"}));
    FakeStreamerFrame frame;
    CCameraStreamerState state;
    // A leftover value, to show that a start which finds no program resets it to 0.
    state.m_nAvcProcess = 99;
    StartCameraStreamer(m_app, frame, state);  // no program: the socket is still connected
    // The capture region has to be updated before the socket is connected.
    EXPECT_EQ(frame.calls, (std::vector<QString>{"region", "connect"}));
    EXPECT_EQ(state.m_nAvcProcess, 0);
    const QString strProgram = GetSystemDriveAppPath(QStringLiteral("Lyriva/Viewcast"));
    MakePeerProgram(strProgram);
    StartCameraStreamer(m_app, frame, state);
    EXPECT_GT(state.m_nAvcProcess, 0);
    // value(1) is the second argument, and gives an empty string instead of failing when the list
    // is too short. The app's port was not set in this test, so its default of 5000 leads to 5002.
    EXPECT_EQ(WaitForArgs(strProgram).value(1), QStringLiteral("-port:5002"));
    FakeCompanion viewcast(QStringLiteral("ViewcastClassName"));
    // Takes no app object: the streamer is found by its window class, asked to close, and its
    // process number is cleared.
    StopCameraStreamer(frame, state);
    Pump(50);
    EXPECT_EQ(viewcast.m_nCloses, 1);
    EXPECT_EQ(state.m_nAvcProcess, 0);
    EXPECT_EQ(frame.calls.back(), QStringLiteral("close"));
}

TEST_F(CompanionProgramsTest, StageFiveStartsTheTouchListOrClosesIt)
{
    FakeStreamerFrame frame;
    CCameraStreamerState state;
    const QString strProgram = GetDocumentsAppPath(QStringLiteral("Utility/Tapboard"));
    MakePeerProgram(strProgram);
    m_app.m_nServerMode = 1;
    m_app.m_bTapboard = 1;
    StartCompanionsAtStage5(m_app, frame, state);
    EXPECT_EQ(frame.calls, std::vector<QString>{"close"});  // no camera streaming: stopped
    EXPECT_EQ(WaitForArgs(strProgram), QStringList{"-KT420_III"});
    m_app.m_bTapboard = 0;
    // Refuses to close, so that one window can count the requests of several calls.
    FakeCompanion a(QStringLiteral("ZemoTapboardClass"), false);
    StartCompanionsAtStage5(m_app, frame, state);
    Pump(50);
    EXPECT_EQ(a.m_nCloses, 1);
    // Camera streaming now starts at this stage because both flags are on; with them off, the
    // first call only closed the socket.
    m_app.m_bTrellis = m_app.m_bCameraStreaming = 1;
    frame.calls.clear();
    StartCompanionsAtStage5(m_app, frame, state);
    EXPECT_EQ(frame.calls, (std::vector<QString>{"region", "connect"}));
    CloseCompanionsOfFrame(m_app, frame, state);
    Pump(50);
    // One request came from each stage 5 call with m_bTapboard at 0, and the third from
    // CloseCompanionsOfFrame.
    EXPECT_EQ(a.m_nCloses, 3);  // stage 5 without the touch list closed it too
    EXPECT_EQ(frame.calls.back(), QStringLiteral("close"));
}

TEST_F(CompanionProgramsTest, BackendStatePollAddress)
{
    m_app.m_strLocalHost = "127.0.0.1";
    m_app.m_strLocalPort = "5000";
    QString url, agent;
    // The fetch function is passed in, so the address and agent can be checked without a network.
    // Its answer becomes the result.
    EXPECT_TRUE(IsWebBackendAlive(m_app, [&](const QString& u, const QString& a) {
        url = u, agent = a;
        return true;
    }));
    EXPECT_EQ(url, QStringLiteral("http://127.0.0.1:5000/process/state"));
    EXPECT_EQ(agent, QStringLiteral("QUORANDEL WEB"));
    EXPECT_FALSE(IsWebBackendAlive(m_app, [](const QString&, const QString&) { return false; }));
    // An empty function counts as "not alive" and must not be called.
    EXPECT_FALSE(IsWebBackendAlive(m_app, {}));
}

// The same poll without a function of its own, so a real request goes to a local HTTP server. Only
// a page that exists and has content counts as alive.
TEST_F(CompanionProgramsTest, BackendStatePollThroughDownloader)
{
    updatetest::HttpPeer peer;
    m_app.m_strLocalHost = "127.0.0.1";
    m_app.m_strLocalPort = QString::number(peer.Port());
    EXPECT_FALSE(IsWebBackendAlive(m_app));  // no such page
    peer.Set("/process/state", {200, ""});
    EXPECT_FALSE(IsWebBackendAlive(m_app));  // an empty answer is not alive
    peer.Set("/process/state", {200, "{\"state\":1}"});
    EXPECT_TRUE(IsWebBackendAlive(m_app));
    EXPECT_EQ(peer.LastAgent(), QByteArray("QUORANDEL WEB"));
}

// The arguments of Tick are the memory load in percent, whether a song plays, and whether one
// plays or is paused. A playing song raises the load that is needed for a restart.
TEST(ServerWatchdog, HighMemoryRestartsOnceUntilLoadDrops)
{
    CServerWatchdog w;
    int restarts = 0;
    w.m_fnRestart = [&] { ++restarts; };
    w.m_fnIsBackendAlive = [] { return true; };
    for (int i = 0; i < 181; ++i)
        w.Tick(76, true, true);  // a song plays and the load is not above 79
    EXPECT_EQ(restarts, 0);
    // One tick at 80 is enough after the 181 ticks at 76, because 80 is above the limit that holds
    // during a song.
    w.Tick(80, true, true);
    EXPECT_EQ(restarts, 1);
    for (int i = 0; i < 300; ++i)
        w.Tick(90, false, false);
    EXPECT_EQ(restarts, 1);  // once until the load drops
    // A low load clears m_bRestarted. Without this a second period of high load could never cause
    // a restart.
    w.Tick(50, false, false);
    EXPECT_FALSE(w.m_bRestarted);
    for (int i = 0; i < 181; ++i)
        w.Tick(77, false, true);
    EXPECT_EQ(restarts, 2);  // no song plays: 76 % is enough
}

// Ticks are counted while no song plays or pauses: 30 give no poll and the 31st gives the first.
// The count then begins again, so the next poll needs another 31 ticks.
TEST(ServerWatchdog, IdleBackendPolledEveryThirtyOneSeconds)
{
    CServerWatchdog w;
    int polls = 0, restarts = 0;
    bool alive = true;
    w.m_fnRestart = [&] { ++restarts; };
    w.m_fnIsBackendAlive = [&] {
        ++polls;
        return alive;
    };
    for (int i = 0; i < 30; ++i)
        w.Tick(10, false, false);
    EXPECT_EQ(polls, 0);
    w.Tick(10, false, false);
    EXPECT_EQ(polls, 1);
    EXPECT_EQ(restarts, 0);
    alive = false;
    for (int i = 0; i < 31; ++i)
        w.Tick(10, false, false);
    EXPECT_EQ(polls, 2);
    // The poll itself does not restart anything; only its negative answer does.
    EXPECT_EQ(restarts, 1);
    // In an idle player 100 ticks would have brought three more polls, at 31, 62 and 93.
    for (int i = 0; i < 100; ++i)
        w.Tick(10, false, true);  // while a song plays or pauses: never
    EXPECT_EQ(polls, 2);
}

TEST(WebBackend, NodeVersionText)
{
    // A usable text has a leading "v" and a dot after the number: "14.0" lacks the first and "v20"
    // the second. White space around it, such as the line end that node prints, does no harm.
    const std::pair<const char*, bool> cases[] = {
        {"v20.11.1\n", true}, {"14.0", false}, {"", false}, {"v20", false}, {"  v1.2", true}};
    for (const auto& [text, ok] : cases)
        EXPECT_EQ(IsNodeVersionUsable(QString::fromLatin1(text)), ok) << text;
}

TEST_F(CompanionProgramsTest, WebBackendRunsAndStops)
{
    if (WebBackendNodePath().isEmpty())
        GTEST_SKIP() << "node is not installed";
    const QString strLyriva = GetSystemDriveAppPath(QStringLiteral("Lyriva"));
    // True here does not mean that a back end runs, only that there was nothing to fail;
    // m_pWebRedirector tells whether one is running.
    EXPECT_TRUE(StartWebBackend(m_app));
    EXPECT_EQ(m_app.m_pWebRedirector, nullptr);  // no back-end script: nothing runs
    QDir().mkpath(strLyriva + "/backend");
    // The script uses relative file names, so the place where "started" appears shows its working
    // folder. It leaves when ".exit" arrives on its input.
    kttest::WriteAll(
        strLyriva + "/backend/index.js",
        "const fs = require('fs');\n"
        "fs.writeFileSync('started', process.argv.slice(2).join(' '));\n"
        "process.stdin.on('data', d => { fs.appendFileSync('input', d); if (String(d).includes('.exit')) process.exit(0); });\n");
    // Created so that the check at the end can show that StopWebBackend removes it.
    QDir().mkpath(GetSystemDriveAppPath(QStringLiteral("Resources/Record")));
    ASSERT_TRUE(StartWebBackend(m_app));
    ASSERT_NE(m_app.m_pWebRedirector, nullptr);
    QElapsedTimer t;
    t.start();
    while (!QFileInfo::exists(strLyriva + "/started") && t.elapsed() < 20000)
        QThread::msleep(20);
    EXPECT_TRUE(QFileInfo::exists(strLyriva + "/started"));  // ran in the Lyriva folder
    // The player key comes first on the back end's input, and nowhere on its command line.
    const QByteArray key = CWebRedirector::PlayerKey();
    EXPECT_EQ(key.size(), 64);
    // The script reports its start before any input arrives, so the key needs a wait of its own. A
    // line end in the file shows that the whole key is there.
    t.restart();
    while (!kttest::ReadAll(strLyriva + "/input").contains('\n') && t.elapsed() < 20000)
        QThread::msleep(20);
    EXPECT_TRUE(kttest::ReadAll(strLyriva + "/input").startsWith(key + '\n'));
    // Host and port were not set in this test, so these are the defaults. "--key-stdin" says only
    // where the key comes from.
    EXPECT_EQ(kttest::ReadAll(strLyriva + "/started"), QByteArray("--host=127.0.0.1 --port=5000 --key-stdin"));
    m_app.StopWebBackend();
    EXPECT_EQ(m_app.m_pWebRedirector, nullptr);
    EXPECT_FALSE(QFileInfo::exists(GetSystemDriveAppPath(QStringLiteral("Resources")) + "/Record"));
}

TEST_F(CompanionProgramsTest, WebBackendArgumentsFromSettings)
{
    const struct {
        const char* host;
        const char* port;
        const char* wantHost;
        const char* wantPort;
    } cases[] = {{"127.0.0.1", "5000", "--host=127.0.0.1", "--port=5000"},
                 {"192.168.1.20", "6001", "--host=192.168.1.20", "--port=6001"},
                 {"", "", "--host=127.0.0.1", "--port=5000"},
                 {" --root ", "7000 ", "--host=--root", "--port=7000"}};
    for (const auto& c : cases) {
        m_app.m_strLocalHost = QString::fromLatin1(c.host);
        m_app.m_strLocalPort = QString::fromLatin1(c.port);
        EXPECT_EQ(WebBackendArguments(m_app),
                  (QStringList{"./backend/index.js", QString::fromLatin1(c.wantHost), QString::fromLatin1(c.wantPort),
                               QStringLiteral("--key-stdin")}))
            << c.host << " " << c.port;
    }
    // The songs one phone may have waiting go along when the settings name them.
    m_app.m_strLocalHost = QStringLiteral("127.0.0.1");
    m_app.m_strLocalPort = QStringLiteral("5000");
    // Only a positive number is passed on: "0", "-3" and a text that is no number leave the
    // argument out.
    for (const auto& [pszValue, strWant] :
         {std::pair{"8", QStringLiteral("--phone-songs=8")}, std::pair{"0", QString()}, std::pair{"-3", QString()},
          std::pair{"many", QString()}}) {
        m_ini->WriteString(QStringLiteral("Settings"), QStringLiteral("nPhoneSongs"), QString::fromLatin1(pszValue));
        QStringList want{"./backend/index.js", "--host=127.0.0.1", "--port=5000", "--key-stdin"};
        // Index 3 is the place between the port and "--key-stdin".
        if (!strWant.isEmpty())
            want.insert(3, strWant);
        EXPECT_EQ(WebBackendArguments(m_app), want) << pszValue;
    }
}

// A file is copied when it is missing in the target or when the source is newer. The times alone
// decide, so a copy that was changed locally later than the source survives.
TEST(WebBackend, RefreshCopiesMissingAndNewerFilesOnly)
{
    const QString strFrom = kttest::MakeTempFolder(QStringLiteral("from"));
    const QString strTo = kttest::MakeTempFolder(QStringLiteral("to")) + QStringLiteral("/backend");
    // Without an index.js in the source nothing is touched, and not even the target folder is
    // created.
    EXPECT_FALSE(RefreshWebBackend(strFrom, strTo));  // no index.js: not a back end
    EXPECT_FALSE(QFileInfo::exists(strTo));
    QDir().mkpath(strFrom + "/lib");
    ASSERT_TRUE(kttest::WriteAll(strFrom + "/index.js", "one"));
    ASSERT_TRUE(kttest::WriteAll(strFrom + "/lib/server.js", "server one"));
    ASSERT_TRUE(RefreshWebBackend(strFrom, strTo));
    EXPECT_EQ(kttest::ReadAll(strTo + "/index.js"), QByteArray("one"));
    EXPECT_EQ(kttest::ReadAll(strTo + "/lib/server.js"), QByteArray("server one"));
    // No temporary file may stay behind beside the finished copy.
    EXPECT_FALSE(QFileInfo::exists(strTo + "/index.js.new"));

    // The file has to be open for setFileTime. An ASSERT in here leaves only the lambda, not the
    // test.
    const auto setTime = [](const QString& strPath, const QDateTime& t) {
        QFile f(strPath);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(t, QFileDevice::FileModificationTime));
    };
    const QDateTime now = QDateTime::currentDateTime();
    // The program's index.js is newer: it replaces the copy. The copy's server.js is newer (changed
    // here): it stays.
    ASSERT_TRUE(kttest::WriteAll(strFrom + "/index.js", "two"));
    ASSERT_TRUE(kttest::WriteAll(strFrom + "/lib/server.js", "server two"));
    ASSERT_TRUE(kttest::WriteAll(strTo + "/lib/server.js", "local server"));
    // Times are set by hand because files written this quickly could not be told apart reliably.
    // For index.js the source is 60 seconds old against 3600 for the copy, so it is replaced; for
    // server.js it is the other way round.
    setTime(strTo + "/index.js", now.addSecs(-3600));
    setTime(strFrom + "/index.js", now.addSecs(-60));
    setTime(strFrom + "/lib/server.js", now.addSecs(-3600));
    setTime(strTo + "/lib/server.js", now.addSecs(-60));
    ASSERT_TRUE(RefreshWebBackend(strFrom, strTo));
    EXPECT_EQ(kttest::ReadAll(strTo + "/index.js"), QByteArray("two"));
    EXPECT_EQ(kttest::ReadAll(strTo + "/lib/server.js"), QByteArray("local server"));
    // The copy carries the program's time, so a second start copies nothing more.
    EXPECT_EQ(QFileInfo(strTo + "/index.js").lastModified().toSecsSinceEpoch(), now.addSecs(-60).toSecsSinceEpoch());
    ASSERT_TRUE(kttest::WriteAll(strTo + "/index.js", "edited"));
    // Same time but different content: the edited copy must stay, which shows that the content is
    // not compared.
    setTime(strTo + "/index.js", now.addSecs(-60));
    ASSERT_TRUE(RefreshWebBackend(strFrom, strTo));
    EXPECT_EQ(kttest::ReadAll(strTo + "/index.js"), QByteArray("edited"));
}

TEST(WebBackend, RefreshThatCannotWriteFailsAndKeepsWhatIsThere)
{
    const QString strFrom = kttest::MakeTempFolder(QStringLiteral("from"));
    const QString strTo = kttest::MakeTempFolder(QStringLiteral("to"));
    QDir().mkpath(strFrom + "/lib");
    ASSERT_TRUE(kttest::WriteAll(strFrom + "/index.js", "new"));
    ASSERT_TRUE(kttest::WriteAll(strFrom + "/lib/server.js", "server"));
    // A plain file where the back end's "lib" folder belongs: that part cannot be copied.
    ASSERT_TRUE(kttest::WriteAll(strTo + "/lib", "not a folder"));
    // One failed part makes the whole result false, but the files that could be copied are in
    // place all the same.
    EXPECT_FALSE(RefreshWebBackend(strFrom, strTo));
    EXPECT_EQ(kttest::ReadAll(strTo + "/lib"), QByteArray("not a folder"));
    EXPECT_EQ(kttest::ReadAll(strTo + "/index.js"), QByteArray("new"));  // the rest still came
}

// A fresh installation: no back end in the songbook folder yet, the program's copy beside the
// programs. The player copies it in and runs it on the configured loopback port.
TEST_F(CompanionProgramsTest, FreshInstallStartsTheRealBackendOnItsPort)
{
    if (WebBackendNodePath().isEmpty())
        GTEST_SKIP() << "node is not installed";
    const QString strLyriva = GetSystemDriveAppPath(QStringLiteral("Lyriva"));
    // An earlier test may have left its small script here, and then this would not be a fresh
    // installation.
    QDir(strLyriva + "/backend").removeRecursively();
    SetWebBackendProgramFolder(QStringLiteral(KT_BACKEND_DIR));
    quint16 nPort = 0;
    {
        // Port 0 lets the system choose a free one. The block closes the probe again so that the
        // back end can listen on that port.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        nPort = probe.serverPort();
    }
    m_app.m_strLocalHost = QStringLiteral("127.0.0.1");
    m_app.m_strLocalPort = QString::number(nPort);
    // The result is kept and checked only after the program folder has been reset, because a
    // failing ASSERT would leave the test with that process-wide setting still changed.
    const bool bStarted = StartWebBackend(m_app);
    SetWebBackendProgramFolder(QString());
    ASSERT_TRUE(bStarted);
    ASSERT_NE(m_app.m_pWebRedirector, nullptr);
    EXPECT_TRUE(QFileInfo(strLyriva + "/backend/index.js").isFile());
    EXPECT_TRUE(QFileInfo(strLyriva + "/backend/lib/server.js").isFile());
    EXPECT_EQ(kttest::ReadAll(strLyriva + "/backend/index.js"),
              kttest::ReadAll(QStringLiteral(KT_BACKEND_DIR "/index.js")));

    // A plain HTTP request over a socket. "Connection: close" makes the server hang up after its
    // answer, which ends the read loop; otherwise it ends after 5 seconds of silence. An empty
    // result means that no connection was made.
    const auto get = [nPort](const char* pszPath = "/") -> QByteArray {
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, nPort);
        if (!s.waitForConnected(1000))
            return {};
        s.write(QByteArray("GET ") + pszPath + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
        QByteArray reply;
        while (s.waitForReadyRead(5000))
            reply += s.readAll();
        return reply + s.readAll();
    };
    QByteArray reply;
    QElapsedTimer t;
    t.start();
    // The process is started before it listens, so the first attempts may find nobody there.
    while (reply.isEmpty() && t.elapsed() < 30000) {
        reply = get();
        if (reply.isEmpty())
            QThread::msleep(50);
    }
    EXPECT_TRUE(reply.startsWith("HTTP/1.1 200")) << reply.left(200).constData();
    EXPECT_TRUE(reply.contains("<html") || reply.contains("<!DOCTYPE") || reply.contains("<!doctype"))
        << reply.left(200).constData();

    // The player's link presents the key the back end was handed, so the back end takes it for the
    // player and proves it holds the key; a link that presents another key never comes up.
    EXPECT_TRUE(get("/process/state").contains("\"player\":false"));
    const QByteArray key = CWebRedirector::PlayerKey();
    // Changes the key on the player's side only. The running back end still holds the one it was
    // handed at its start, so the two no longer match.
    CWebRedirector::SetPlayerKey(CWebRedirector::NewPlayerKey());
    // Tries a link with the current key and returns whether the back end reports a player. The
    // expected failure waits 3 seconds instead of 20, since that time is spent in full.
    const auto linkedAsPlayer = [&](bool bUp) {
        CWebSocketThread link;
        link.InitInstance(m_app.m_strLocalHost, m_app.m_strLocalPort);
        link.start();
        QElapsedTimer wait;
        wait.start();
        while (!link.IsConnected() && wait.elapsed() < (bUp ? 20000 : 3000))
            QThread::msleep(20);
        EXPECT_EQ(link.IsConnected(), bUp);
        QByteArray state;
        // The state page is asked repeatedly because the back end may notice the player a little
        // after the link is up.
        for (wait.restart(); wait.elapsed() < 5000; QThread::msleep(20)) {
            state = get("/process/state");
            if (state.contains("\"player\":true"))
                break;
        }
        // The link is a local object with a running thread, so it has to be stopped before the
        // lambda returns and destroys it.
        link.Stop();
        return state.contains("\"player\":true");
    };
    EXPECT_FALSE(linkedAsPlayer(false));
    // With the first key back, the same steps must succeed, so the refusal before was due to the
    // key alone.
    CWebRedirector::SetPlayerKey(key);
    EXPECT_TRUE(linkedAsPlayer(true));

    m_app.StopWebBackend();
    EXPECT_EQ(m_app.m_pWebRedirector, nullptr);
    QTcpSocket after;
    after.connectToHost(QHostAddress::LocalHost, nPort);
    EXPECT_FALSE(after.waitForConnected(1000));  // the back end went with the redirector
    // Leaves the shared data folder without a back end, as this test needed to find it.
    QDir(strLyriva + "/backend").removeRecursively();
}

TEST_F(CompanionProgramsTest, ResetWebDataCacheKeepsConfig)
{
    const QString strData = GetSystemDriveAppPath(QStringLiteral("Lyriva/data"));
    QDir().mkpath(strData + "/cache/sub");
    kttest::WriteAll(strData + "/cache/config.json", "{\"a\":1}");
    kttest::WriteAll(strData + "/cache/sub/x.bin", "x");
    kttest::WriteAll(strData + "/cache/y.json", "y");
    kttest::WriteAll(strData + "/queue.json", "[]");
    int cleared = 0;
    // The function passed in is called exactly once for each reset.
    ResetWebDataCache([&] { ++cleared; });
    EXPECT_EQ(cleared, 1);
    EXPECT_EQ(kttest::ReadAll(strData + "/cache/config.json"), QByteArray("{\"a\":1}"));
    EXPECT_EQ(kttest::ReadAll(strData + "/_config.json"), QByteArray("{\"a\":1}"));
    EXPECT_FALSE(QFileInfo::exists(strData + "/cache/y.json"));
    EXPECT_FALSE(QFileInfo::exists(strData + "/cache/sub"));
    EXPECT_FALSE(QFileInfo::exists(strData + "/queue.json"));
}

TEST_F(CompanionProgramsTest, CustomerBrowserOnlyInWebServerMode)
{
    m_app.m_nServerMode = 1;
    // If the mode were not checked first, the close call would go after whatever process has this
    // number.
    m_app.m_nBrowserPid = 1234;
    m_app.StartCustomerBrowser();
    m_app.CloseCustomerBrowser();
    EXPECT_EQ(m_app.m_nBrowserPid, 1234);  // untouched outside mode 2
}

// A process number can be reused by another program, so the caller also names an argument that the
// process must have been started with. The process is asked to end only if one of its arguments
// equals that text.
TEST(CloseFirstTitledWindow, AsksOnlyTheProgramItStarted)
{
    QProcess sleeper;
    sleeper.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(sleeper.waitForStarted());
    const qint64 pid = sleeper.processId();
    EXPECT_FALSE(CloseFirstTitledWindow(pid, QStringLiteral("chrome")));  // the id names another program
    EXPECT_FALSE(sleeper.waitForFinished(100));
    // "3" is only a part of the argument "30" and must not match.
    EXPECT_FALSE(CloseFirstTitledWindow(pid, QStringLiteral("3")));  // arguments match whole
    EXPECT_FALSE(sleeper.waitForFinished(100));
    EXPECT_TRUE(CloseFirstTitledWindow(pid, QStringLiteral("30")));
    EXPECT_TRUE(sleeper.waitForFinished(10000));
    // Zero means that no program was started, so there is nothing to close.
    EXPECT_FALSE(CloseFirstTitledWindow(0));
}

}  // namespace
