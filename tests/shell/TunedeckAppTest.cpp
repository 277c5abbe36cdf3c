/*
 * Drives the application object through start, idle time and exit, with its outside effects
 * replaced by fakes. Prepare installs hooks that record message boxes, power-offs and frames in
 * the fixture; a test then calls InitInstance, checks what was recorded, calls ExitInstance and
 * deletes the frames. Most results are read back from the settings file, the registry and the log.
 * Those lie at fixed paths that SetUp clears, so two of these tests must not run at the same time
 * on one data root. Smaller tests check helper functions without a full start.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QWidget>

#include <chrono>
#include <thread>
#include <vector>

#include "common/TestUtil.h"
#include "platform/InstanceLock.h"
#include "platform/Messages.h"
#include "platform/RegistryStore.h"
#include "shell/AboutDlg.h"
#include "shell/IniFile.h"
#include "shell/Log.h"
#include "shell/Paths.h"
#include "shell/PasswordDigest.h"
#include "shell/TunedeckApp.h"

namespace {

// Stands in for the main window: a widget that can be shown, a message window that receives the
// start notices, and the link through which frames are rendered. It only records what reaches it.
class FakeFrame : public QWidget, public platform::CMessageWindow, public IMainFrameLink {
public:
    FakeFrame() { CreateMessageWindow(this, {"KtTestFrame", {}, true}); }
    // The message window goes first, while this class is still whole and its WindowProc can still
    // be called.
    ~FakeFrame() override { DestroyMessageWindow(); }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Notices are kept in order of arrival and end here; other messages go on to the base
        // class.
        if (message == WM_USER_THREAD_NOTIFY) {
            m_notices.emplace_back(wParam, lParam);
            return 0;
        }
        return CMessageWindow::WindowProc(message, wParam, lParam);
    }
    QWidget* FrameWidget() override { return this; }
    HWND FrameHwnd() const override { return GetSafeHwnd(); }
    DWORD RenderFrame(int) override
    {
        ++m_nRenders;
        // The value handed back is the length of the step, which the pace test sets to steer the
        // next due time.
        return m_msStep;
    }
    std::vector<std::pair<WPARAM, LPARAM>> m_notices;
    int m_nRenders = 0;
    DWORD m_msStep = 0;
};

// Turns the event loop for at least the given time. The short sleep gives other threads room to
// work and post their messages.
void Pump(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
}

QString IniPath()
{
    return GetDocumentsAppPath(QStringLiteral("KT420Mini.ini"));
}

// Reads the file anew at each call, so it shows what has been saved and not what an application
// object holds in memory.
QString IniText()
{
    return QString::fromUtf8(kttest::ReadAll(IniPath()));
}

// Every test starts with no settings file and no registry values.
class AppTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The shared settings pointer is dropped before the file is removed, so nothing left from
        // an earlier test is used.
        SetAppIniFile(nullptr);
        QFile::remove(IniPath());
        QFile::remove(platform::RegistryFilePath());
    }
    void TearDown() override { SetAppIniFile(nullptr); }

    // An application object that starts quickly and quietly, with a fake frame.
    void Prepare(CTunedeckApp& app, const QStringList& args = {"KT420Mini"})
    {
        // Without a pause, a start that finds the lock held is refused at once.
        app.m_msStartPause = 0;
        app.m_nLogSocketPort = 0;
        // The hooks capture the fixture, which outlives the application objects because those are
        // locals of the test bodies.
        app.m_fnMessageBox = [this](const QString& s) { m_boxes << s; };
        app.m_fnUpdateStep = [](CTunedeckApp&) { return TRUE; };
        app.m_fnPowerOff = [this] { ++m_nPowerOffs; };
        app.m_strDesktopFolder = kttest::MakeTempFolder("desktop");
        app.SetArguments(args);
        // The template hands out a bare pointer; m_frames keeps it so that TearFrames can delete
        // it.
        app.SetDocTemplate({128, [this]() -> IMainFrameLink* {
                                auto* p = new FakeFrame;
                                m_frames.push_back(p);
                                return p;
                            }});
    }
    // Called after ExitInstance, because the application works with its frame until then. Clearing
    // the list keeps a second call from deleting a frame twice.
    void TearFrames()
    {
        for (FakeFrame* p : m_frames)
            delete p;
        m_frames.clear();
    }
    QStringList m_boxes;
    int m_nPowerOffs = 0;
    std::vector<FakeFrame*> m_frames;
};

TEST_F(AppTest, StartUpRoadInOrderWithBothNotices)
{
    QString strMarkerAtUpdate, strMarkerAtFrame;
    {
        CTunedeckApp app;
        Prepare(app);
        // This hook and the template below run inside InitInstance, which is the only time the
        // markers between start and end can be seen.
        app.m_fnUpdateStep = [&](CTunedeckApp& a) {
            strMarkerAtUpdate = a.GetStartupMarker();
            return TRUE;
        };
        app.SetDocTemplate({128, [&]() -> IMainFrameLink* {
                                strMarkerAtFrame = app.GetStartupMarker();
                                auto* p = new FakeFrame;
                                m_frames.push_back(p);
                                return p;
                            }});
        ASSERT_TRUE(app.InitInstance());
        EXPECT_EQ(TheApp(), &app);
        EXPECT_EQ(strMarkerAtUpdate, QString("App::Comm"));
        EXPECT_EQ(strMarkerAtFrame, QString("App::Start"));
        EXPECT_EQ(app.GetStartupMarker(), QString("App::End OK"));
        ASSERT_EQ(m_frames.size(), 1u);
        EXPECT_TRUE(m_frames[0]->isVisible());
        QElapsedTimer waited;
        waited.start();
        // The notices arrive through the event loop, so the test pumps until both are there or the
        // time limit is reached.
        while (m_frames[0]->m_notices.size() < 2 && waited.elapsed() < kttest::WaitLimitMs(10000))
            Pump(10);
        // A little more pumping lets a surplus third notice show up before the count is checked.
        Pump(100);
        ASSERT_EQ(m_frames[0]->m_notices.size(), 2u);
        EXPECT_EQ(m_frames[0]->m_notices[0], std::make_pair(WPARAM(1), LPARAM(0)));
        EXPECT_EQ(m_frames[0]->m_notices[1], std::make_pair(WPARAM(11), LPARAM(1)));
        // The idle pace renders while the loop turns.
        EXPECT_GT(m_frames[0]->m_nRenders, 0);
        EXPECT_EQ(app.m_nUpdateType, 1);
        EXPECT_EQ(app.m_strUpdateType, QString("Update"));
        EXPECT_TRUE(app.m_strDeviceInfo.contains(u';'));
        EXPECT_EQ(app.ExitInstance(), 0);
        TearFrames();
    }
    // The log carries the stages in the order of the road.
    const QString log = QString::fromUtf8(kttest::ReadAll(GetLogFilePath()));
    const char* const kOrder[] = {
        "m_strCommandLine KT420Mini", "InitInstance : ",      "m_bEnableDirectShow : ", "strUpdateType = 1, Update",
        "App::KT-420IV Start OK",     "App::ServerInit(0)",   "TunedeckView",           "App::KT-420IV init",
        "App::KT-420IV start",        "App::KT-420IV end OK", "m_bSystemShutdown 0"};
    // The log can hold earlier starts as well, so the search begins at the last one.
    qsizetype nAt = log.lastIndexOf("m_strCommandLine KT420Mini");
    ASSERT_GE(nAt, 0);
    for (const char* psz : kOrder) {
        // Each search starts at the previous hit, so a stage logged too early is not found and the
        // order is proved along with the presence.
        const qsizetype n = log.indexOf(QString::fromLatin1(psz), nAt);
        ASSERT_GE(n, 0) << psz;
        nAt = n;
    }
    EXPECT_TRUE(IniText().contains("bRotation=0"));
    EXPECT_TRUE(IniText().contains("strLocalHost=127.0.0.1"));
}

// One earlier run and its effect: the marker it left in the registry, whether this start carries
// the restart switch, and whether the list to reload must be gone afterwards.
struct RecoveryCase {
    const char* pszMarker;
    bool bRestart;
    bool bCleared;
};

class Recovery : public AppTest, public ::testing::WithParamInterface<RecoveryCase> {};

// An empty marker or "App::End OK" means that the last start was completed or that there was none.
// Other markers clear the list file, since loading it may be what stopped that start, unless the
// restart switch is given: "App::Start" clears without the switch and keeps with it.
TEST_P(Recovery, ListReloadIsClearedAfterAnIncompleteStart)
{
    const RecoveryCase& c = GetParam();
    kttest::WriteAll(IniPath(),
                     "[ListLoadFile]\nCRevListView0=/songs/list.mpl\n[ListLoadPlay]\nCRevListView0=3\n"
                     "[Settings]\nSavePosition=1\nbRotation=1\n");
    // Written before the start, because InitInstance replaces the marker with its own stages.
    platform::RegWriteString(platform::RegistryRoot::CurrentUser, CTunedeckApp::ProfileKey(), "InitInstance",
                             QString::fromLatin1(c.pszMarker));
    CTunedeckApp app;
    Prepare(app, c.bRestart ? QStringList{"KT420Mini", "-restart_whdump"} : QStringList{"KT420Mini"});
    ASSERT_TRUE(app.InitInstance());
    EXPECT_EQ(app.m_bRotation, 1);
    CIniFile ini(IniPath());
    EXPECT_EQ(ini.ReadString("ListLoadFile", "CRevListView0").isEmpty(), c.bCleared);
    // Only the file entry is cleared; the play position beside it stays at 3.
    EXPECT_EQ(ini.ReadString("ListLoadPlay", "CRevListView0"), QString("3"));
    app.ExitInstance();
    TearFrames();
}

INSTANTIATE_TEST_SUITE_P(Markers, Recovery,
                         ::testing::Values(RecoveryCase{"", false, false}, RecoveryCase{"App::Init", false, true},
                                           RecoveryCase{"App::Comm", false, true},
                                           RecoveryCase{"App::Start", false, true},
                                           RecoveryCase{"App::End OK", false, false},
                                           RecoveryCase{"App::Start", true, false}));

TEST_F(AppTest, SecondStartEndsWithTheMessageAndWritesNothing)
{
    CTunedeckApp first;
    Prepare(first);
    ASSERT_TRUE(first.InitInstance());
    // Changed in memory only, so a value in the file before the first player exits could only come
    // from a refused start.
    first.m_bRotation = 1;
    {
        CTunedeckApp second;
        Prepare(second);
        EXPECT_FALSE(second.InitInstance());
        EXPECT_EQ(m_boxes, QStringList{"The program already is in the process of executing."});
        second.ExitInstance();
    }
    {
        // With the restart switch the refusal is silent, so the number of boxes stays at one.
        CTunedeckApp quiet;
        Prepare(quiet, {"KT420Mini", "-restart_whdump"});
        EXPECT_FALSE(quiet.InitInstance());
        quiet.ExitInstance();
    }
    EXPECT_EQ(m_boxes.size(), 1);
    // A refused start ends before a frame is made.
    EXPECT_EQ(m_frames.size(), 1u);
    // The refused starts did not overwrite the running player's settings with their defaults.
    EXPECT_FALSE(IniText().contains("bRotation="));
    first.ExitInstance();
    EXPECT_TRUE(IniText().contains("bRotation=1"));
    TearFrames();
}

TEST_F(AppTest, AHeldLockIsAskedAgainWhileAnOldPlayerLetsGoAndAFreeOneIsTakenAtOnce)
{
    // A free lock: the start takes it without the pause.
    {
        CTunedeckApp app;
        Prepare(app);
        // Long enough that waiting even once for the whole pause would break the limit below.
        app.m_msStartPause = 120000;
        QElapsedTimer t;
        t.start();
        ASSERT_TRUE(app.InitInstance());
        EXPECT_LT(t.elapsed(), 60000);  // two minutes of pause would show even on a slow machine
        app.ExitInstance();
        TearFrames();
    }
    // The old player lets go 200 ms into the new start: the new one runs.
    {
        platform::CInstanceLock old;
        ASSERT_EQ(old.Acquire(CTunedeckApp::kszMutexName), platform::CInstanceLock::Result::Acquired);
        // InitInstance blocks this thread while it waits for the lock, so the release has to come
        // from another one. The thread uses the old lock by reference and is joined before that
        // lock goes out of scope.
        std::thread letGo([&old] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            old.Release();
        });
        CTunedeckApp app;
        Prepare(app);
        app.m_msStartPause = 5000;
        // The result is stored and checked after the join. A failing ASSERT here would leave the
        // test with a joinable thread, and its destructor would end the program.
        const BOOL bStarted = app.InitInstance();
        letGo.join();
        EXPECT_TRUE(bStarted);
        EXPECT_TRUE(m_boxes.isEmpty());
        app.ExitInstance();
        TearFrames();
    }
    // Held all along: refused with the message once the pause is over.
    {
        platform::CInstanceLock held;
        ASSERT_EQ(held.Acquire(CTunedeckApp::kszMutexName), platform::CInstanceLock::Result::Acquired);
        CTunedeckApp app;
        Prepare(app);
        // The lock is held to the end of the block, so asking again for 300 ms cannot succeed.
        app.m_msStartPause = 300;
        EXPECT_FALSE(app.InitInstance());
        EXPECT_EQ(m_boxes, QStringList{"The program already is in the process of executing."});
        app.ExitInstance();
    }
}

TEST_F(AppTest, RunThatDidNotCompleteItsStartWritesNoSettings)
{
    CTunedeckApp app;
    Prepare(app);
    // A template without a frame stops the start at its frame stage, and the marker stays at
    // "App::Start", which the next start takes as incomplete.
    app.SetDocTemplate({128, []() -> IMainFrameLink* { return nullptr; }});
    EXPECT_FALSE(app.InitInstance());
    EXPECT_EQ(app.GetStartupMarker(), QString("App::Start"));
    // Differs from the default, so it would show in the file if the exit wrote settings.
    app.m_bRotation = 1;
    app.ExitInstance();
    EXPECT_FALSE(IniText().contains("bRotation"));
}

TEST_F(AppTest, SettingsReadWithTheirRules)
{
    kttest::WriteAll(IniPath(),
                     "[Settings]\nTreeItemHeight=3\nListItemHeight=\nstrSettingPassword=abc\n"
                     "bEnableLightAuto=0\nnUserMaximum=12\nstrLocalPort=6000\n"
                     "[Settings\\Tapboard]\nbOSK=1\nszPassword=secret\n");
    CTunedeckApp app;
    // No InitInstance runs here, so the test opens the settings file itself before ReadSettings
    // uses it.
    app.m_pIniFile = new CIniFile(IniPath());
    SetAppIniFile(app.m_pIniFile);
    app.ReadSettings();
    EXPECT_EQ(app.m_nTreeItemHeight, 3);
    // A single number sets both heights, and an empty value sets both to 0. Two numbers such as
    // "2,5" set them one by one, and a missing key gives the defaults, as with 1 and 8 below.
    EXPECT_EQ(app.m_nTreeItemHeight2, 3);
    EXPECT_EQ(app.m_nListItemHeight, 0);
    EXPECT_EQ(app.m_nListItemHeight2, 0);
    EXPECT_TRUE(app.m_strSettingPassword.isEmpty());
    EXPECT_EQ(app.m_bEnableLightAuto, 0);
    EXPECT_EQ(app.m_nUserMaximum, 12);
    EXPECT_EQ(app.m_strLocalPort, QString("6000"));
    EXPECT_EQ(app.m_strLocalHost, QString("127.0.0.1"));
    EXPECT_EQ(app.m_bOSK, 1);
    // An older plain quit password is accepted and replaced by its digest, in memory and in the file.
    const QString strQuit = QString::fromUtf16(app.m_szPassword.data());
    EXPECT_TRUE(IsPasswordDigest(strQuit)) << qPrintable(strQuit);
    EXPECT_TRUE(PasswordMatches(strQuit, "secret"));
    EXPECT_EQ(app.m_pIniFile->ReadString("Settings\\Tapboard", "szPassword"), strQuit);
    // Replacing the value in memory is not enough: the plain word must be gone from the file too.
    EXPECT_FALSE(IniText().contains("secret"));

    // A settings password needs exactly four characters: three and five are dropped, and four are
    // kept as a digest.
    struct {
        const char* pszValue;
        bool bKept;
    } passwords[] = {{"abc", false}, {"abcde", false}, {"abcd", true}};
    for (const auto& p : passwords) {
        app.m_pIniFile->WriteString("Settings", "strSettingPassword", QString::fromLatin1(p.pszValue));
        app.ReadSettings();
        EXPECT_EQ(!app.m_strSettingPassword.isEmpty(), p.bKept) << p.pszValue;
        // A dropped password leaves an empty value, and that must not match the word that was
        // refused.
        EXPECT_EQ(PasswordMatches(app.m_strSettingPassword, QString::fromLatin1(p.pszValue)), p.bKept) << p.pszValue;
        if (p.bKept) {
            EXPECT_TRUE(IsPasswordDigest(app.m_pIniFile->ReadString("Settings", "strSettingPassword")));
            EXPECT_FALSE(IniText().contains(p.pszValue));
        }
    }
    // A digest already stored is kept as it is, and still matches after another start.
    const QString strDigest = app.m_strSettingPassword;
    // Reading a digest as if it were a plain password would change it or drop it, and the user's
    // password would stop working.
    app.ReadSettings();
    EXPECT_EQ(app.m_strSettingPassword, strDigest);
    EXPECT_TRUE(PasswordMatches(app.m_strSettingPassword, "abcd"));
    EXPECT_FALSE(PasswordMatches(app.m_strSettingPassword, "abce"));
    app.m_pIniFile->WriteString("Settings", "TreeItemHeight", "2,5");
    app.m_pIniFile->DeleteKey("Settings", "ListItemHeight");
    app.ReadSettings();
    EXPECT_EQ(app.m_nTreeItemHeight2, 5);
    EXPECT_EQ(app.m_nListItemHeight, 1);
    EXPECT_EQ(app.m_nListItemHeight2, 8);

    // Written back in the same forms; the settings password is not written.
    app.m_pIniFile->DeleteKey("Settings", "strSettingPassword");
    app.m_nListItemHeight = 4;
    app.WriteSettings();
    // Only the first height was changed, so the default 8 returns as the second number.
    EXPECT_EQ(app.m_pIniFile->ReadString("Settings", "ListItemHeight"), QString("4,8"));
    EXPECT_EQ(app.m_pIniFile->ReadString("Settings\\Tapboard", "szPassword"), strQuit);
    EXPECT_TRUE(app.m_pIniFile->ReadString("Settings", "strSettingPassword").isEmpty());
}

TEST_F(AppTest, FirstRunWritesThePanelDefaultsOnce)
{
    {
        CTunedeckApp app;
        Prepare(app);
        ASSERT_TRUE(app.InitInstance());
        app.ExitInstance();
        TearFrames();
    }
    CIniFile ini(IniPath());
    // The fallback 0 differs from the expected values, so a key that was not written fails the
    // check.
    EXPECT_EQ(ini.GetInt("PanelControl", "nVolumePos", 0), 50);
    EXPECT_EQ(ini.GetInt("PanelControl", "bShowScreen", 0), 1);
    EXPECT_EQ(ini.GetInt("Settings", "SavePosition", 0), 1);
    // Differs from the default 50, so a second start that wrote the defaults again would be
    // noticed.
    ini.WriteInt("PanelControl", "nVolumePos", 30);
    {
        CTunedeckApp app;
        Prepare(app);
        ASSERT_TRUE(app.InitInstance());
        app.ExitInstance();
        TearFrames();
    }
    EXPECT_EQ(CIniFile(IniPath()).GetInt("PanelControl", "nVolumePos", 0), 30);
}

TEST_F(AppTest, BaseRandomAdvancesFromTheStoredValue)
{
    platform::RegWriteDword(platform::RegistryRoot::CurrentUser, CTunedeckApp::ProfileKey("KT420IVApp"), "dwBaseRandom",
                            5);
    CTunedeckApp app;
    Prepare(app);
    ASSERT_TRUE(app.InitInstance());
    // From 5 this gives 545 + 1130 = 1675, which is below the modulus and stays as it is.
    EXPECT_EQ(app.m_dwBaseRandom, (5u * 109u + 1130u) % 0xFFFFFFu);
    // Read before ExitInstance, so the new value is stored during the start and the next start
    // goes on from it.
    EXPECT_EQ(app.GetProfileInt("KT420IVApp", "dwBaseRandom", 0), app.m_dwBaseRandom);
    app.ExitInstance();
    TearFrames();
}

TEST_F(AppTest, PowerOffAtExitOnlyWhenAsked)
{
    CTunedeckApp app;
    Prepare(app);
    ASSERT_TRUE(app.InitInstance());
    app.m_bSystemShutdown = 1;
    app.ExitInstance();
    EXPECT_EQ(m_nPowerOffs, 1);
    // The first exit clears the request, so calling ExitInstance again does not switch the machine
    // off twice.
    EXPECT_EQ(app.m_bSystemShutdown, 0);
    app.ExitInstance();
    EXPECT_EQ(m_nPowerOffs, 1);
    TearFrames();
}

TEST_F(AppTest, SettingsSwapAtDestruction)
{
    const QString prepared = kttest::MakeTempFolder("swap") + "/prepared.ini";
    kttest::WriteAll(prepared, "[Settings]\nbRotation=1\n");
    const QString settingCopy = GetSystemDriveAppPath("KT420Mini.ini_setting.ini");
    kttest::WriteAll(settingCopy, "x");
    {
        CTunedeckApp app;
        kttest::WriteAll(IniPath(), "[Settings]\nbRotation=0\n");
        // The swap happens when the object is destroyed at the end of this block: the prepared
        // file takes the place of the settings, and the extra copy is removed.
        app.WriteProfileString("Settings", "Change", prepared);
    }
    EXPECT_EQ(kttest::ReadAll(IniPath()), QByteArray("[Settings]\nbRotation=1\n"));
    EXPECT_FALSE(QFile::exists(settingCopy));
    {
        CTunedeckApp app;
        // A completed swap clears its request, or it would be repeated at each exit.
        EXPECT_TRUE(app.GetProfileString("Settings", "Change").isEmpty());
        // A request for a file that does not exist leaves the settings alone and stays stored, as
        // the checks after this block show.
        app.WriteProfileString("Settings", "Change", prepared + ".missing");
    }
    EXPECT_EQ(kttest::ReadAll(IniPath()), QByteArray("[Settings]\nbRotation=1\n"));
    CTunedeckApp app;
    EXPECT_EQ(app.GetProfileString("Settings", "Change"), prepared + ".missing");
}

TEST_F(AppTest, RenderPaceIsOneFramePer40Ms)
{
    CTunedeckApp app;
    FakeFrame frame;
    app.m_pMainWnd = &frame;
    DWORD now = 1000;
    // The clock is a variable of the test, so the pace is checked without waiting.
    app.m_fnTimeGetTime = [&] { return now; };
    frame.m_msStep = 10;
    app.OnIdle(0);
    EXPECT_EQ(frame.m_nRenders, 1);  // due at 1030 (now - step + 40)
    now = 1020;
    app.OnIdle(0);
    EXPECT_EQ(frame.m_nRenders, 1);
    now = 1030;
    EXPECT_TRUE(app.OnIdle(0));
    EXPECT_EQ(frame.m_nRenders, 2);
    // A step of 40 ms or more is followed by a plain yield, and the next call renders at once.
    now = 1070;
    frame.m_msStep = 45;
    app.OnIdle(0);
    EXPECT_EQ(frame.m_nRenders, 3);
    // Only 1 ms has passed, yet a frame is drawn, because the step of 45 ms had already used up
    // its 40.
    now = 1071;
    frame.m_msStep = 5;
    app.OnIdle(0);
    EXPECT_EQ(frame.m_nRenders, 4);
    // The frame is declared after the application and destroyed before it, so the pointer is
    // cleared first. Idle calls must also work without a window.
    app.m_pMainWnd = nullptr;
    EXPECT_TRUE(app.OnIdle(0));
}

TEST(FilterCheck, GroupsOfFormats)
{
    auto none = [](const char*) { return false; };
    auto all = [](const char*) { return true; };
    // The first probe accounts for bit 1 and the second for bits 2 and 4. Without "ac3" the 4 is
    // lost, and 7 becomes 3.
    EXPECT_EQ(ProbeFilterBits(all, all), 7);
    // Only the decoders: the flag stays off, the bits read 6.
    EXPECT_EQ(ProbeFilterBits(none, all), 6);
    EXPECT_EQ(ProbeFilterBits(all, [](const char* n) { return std::string(n) != "ac3"; }), 3);
    CTunedeckApp app;
    EXPECT_EQ(app.CheckDirectShowFilters(), S_OK);
    // The FFmpeg this program is built on has them all.
    EXPECT_EQ(app.m_nFilterBits, 7);
    EXPECT_EQ(app.m_bEnableDirectShow, 1);
}

// The expected result is 1 for on, 0 for off and -1 when no line decides.
struct ExternalCase {
    const char* pszText;
    int nExpect;
};

// Letter case and surrounding spaces do not matter, a line starting with a semicolon is skipped,
// and the last valid line wins. Splitting at the line feed leaves a carriage return on some lines,
// which the parser has to tolerate.
TEST(ExternalConfig, SmartScreenSettingLines)
{
    const ExternalCase cases[] = {
        {"SmartScreenSetting = ON", 1},
        {"smartscreensetting=off", 0},
        {"; smartscreensetting = on", -1},
        {"smartscreensetting = maybe", -1},
        {"x=1\r\n  SMARTSCREENSETTING =   On  \r\nsmartscreensetting=off\r\n", 0},
        {"smartscreensetting=off\nsmartscreensetting=on", 1},
        {"", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseExternalConfigLines(QString::fromLatin1(c.pszText).split(u'\n')), c.nExpect) << c.pszText;
}

TEST_F(AppTest, ExternalConfigDecidesTheFixedDisplay)
{
    CTunedeckApp app;
    app.m_bDisplayFixed = 1;  // as read from the settings file
    const QString cfg = GetDocumentsAppPath() + "/External.cfg";
    // SetUp does not remove this file, so the test does so before and after its own use.
    QFile::remove(cfg);
    app.ReadExternalConfig();
    // Without the file the display is not fixed, even though the settings said 1.
    EXPECT_EQ(app.m_bDisplayFixed, 0);
    // A UTF-16 file with a byte-order mark, as an editor on the venue's machine writes it.
    QByteArray utf16("\xFF\xFE", 2);
    const QString text = "; venue settings\r\nSmartScreenSetting = on\r\n";
    // Copies the UTF-16 units in the machine's byte order, two bytes each, which fits the FF FE
    // mark on a little-endian machine.
    utf16.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    kttest::WriteAll(cfg, utf16);
    app.ReadExternalConfig();
    EXPECT_EQ(app.m_bDisplayFixed, 1);
    QFile::remove(cfg);
}

TEST_F(AppTest, DesktopCopiesFollowTheSetting)
{
    CTunedeckApp app;
    app.m_strDesktopFolder = kttest::MakeTempFolder("desk");
    const QString desk = app.m_strDesktopFolder;
    // These two are leftovers of the older desktop layout, which the copy must clear away before
    // only the 420Mini folder remains.
    QDir().mkpath(desk + "/Lesson");
    kttest::WriteAll(desk + "/420Mini_History.txt", "old");
    QDir().mkpath(GetDocumentsAppPath("History"));
    QDir().mkpath(GetDocumentsAppPath("Lesson"));
    kttest::WriteAll(GetDocumentsAppPath("History\\History.txt"), "played");
    kttest::WriteAll(GetDocumentsAppPath("Lesson\\Favorite.txt"), "fav");
    // A source file that is missing is passed over, and the other files are still copied.
    QFile::remove(GetDocumentsAppPath("Lesson\\location.txt"));
    app.m_bCreateFolder = 1;
    app.CopyHistoryToDesktop();
    EXPECT_FALSE(QFile::exists(desk + "/Lesson"));
    EXPECT_FALSE(QFile::exists(desk + "/420Mini_History.txt"));
    EXPECT_EQ(kttest::ReadAll(desk + "/420Mini/History.txt"), QByteArray("played"));
    EXPECT_EQ(kttest::ReadAll(desk + "/420Mini/Favorite.txt"), QByteArray("fav"));
    EXPECT_FALSE(QFile::exists(desk + "/420Mini/location.txt"));
    // The second copy must replace the file already there; QFile::copy alone refuses an existing
    // target.
    kttest::WriteAll(GetDocumentsAppPath("History\\History.txt"), "played more");
    app.CopyHistoryToDesktop();
    EXPECT_EQ(kttest::ReadAll(desk + "/420Mini/History.txt"), QByteArray("played more"));
    // Switching the setting off removes the copies and their folder as well.
    app.m_bCreateFolder = 0;
    app.CopyHistoryToDesktop();
    EXPECT_FALSE(QFile::exists(desk + "/420Mini"));
}

// The clean-up deletes by known file name and not by folder: Favorite.txt goes, while a folder
// that holds anything else stays with its contents.
TEST_F(AppTest, DesktopFoldersWithTheUsersOwnFilesStay)
{
    CTunedeckApp app;
    app.m_strDesktopFolder = kttest::MakeTempFolder("desk-own");
    const QString desk = app.m_strDesktopFolder;
    QDir().mkpath(desk + "/Lesson");
    kttest::WriteAll(desk + "/Lesson/Favorite.txt", "old copy");
    kttest::WriteAll(desk + "/Lesson/guitar-lesson-3.pdf", "the user's own");
    QDir().mkpath(desk + "/420Mini");
    kttest::WriteAll(desk + "/420Mini/notes.txt", "also the user's");
    app.m_bCreateFolder = 0;
    app.CopyHistoryToDesktop();
    EXPECT_FALSE(QFile::exists(desk + "/Lesson/Favorite.txt"));
    EXPECT_EQ(kttest::ReadAll(desk + "/Lesson/guitar-lesson-3.pdf"), QByteArray("the user's own"));
    EXPECT_EQ(kttest::ReadAll(desk + "/420Mini/notes.txt"), QByteArray("also the user's"));
}

TEST(ScreenCapturerTools, EitherProgramIsEnough)
{
    const QString dir = kttest::MakeTempFolder("tools");
    // An empty folder, a missing one and an empty path all count as having no tools.
    EXPECT_FALSE(HasScreenCapturerTools(dir));
    EXPECT_FALSE(HasScreenCapturerTools(dir + "/missing"));
    EXPECT_FALSE(HasScreenCapturerTools(QString()));
    kttest::WriteAll(dir + "/mplayer", "#!/bin/sh\n");
    EXPECT_TRUE(HasScreenCapturerTools(dir));
}

TEST(AboutDlg, NameLineCarriesTheVersion)
{
    CAboutDlg dlg;
    EXPECT_EQ(dlg.windowTitle(), QString("About KT420 Mini"));
    // The expected text is built from the same version macro, so raising the version does not
    // break the test.
    EXPECT_EQ(dlg.NameText(), QString("KT420 Mini, ") + QString::fromLatin1(KT_VERSION_STRING));
    EXPECT_TRUE(dlg.VersionText().isEmpty());
}

}  // namespace
