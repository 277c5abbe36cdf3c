#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <atomic>

#include "common/TestUtil.h"
#include "mainframe/MainFrame.h"
#include "platform/LocalBridge.h"
#include "platform/Messages.h"
#include "platform/RegistryStore.h"
#include "shell/IniFile.h"
#include "shell/Paths.h"
#include "shell/RegisteredMessages.h"
#include "shell/TunedeckApp.h"

namespace {

bool PumpUntil(const std::function<bool()>& pred, int msLimit = 20000)
{
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > msLimit)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

void ResetStores()
{
    SetAppIniFile(nullptr);
    QFile::remove(GetDocumentsAppPath("KT420Mini.ini"));
    QFile::remove(platform::RegistryFilePath());
}

TEST(MainFrame, StartsWithTheApplicationAndClosesOnWmClose)
{
    ResetStores();
    CMainFrame* pFrame = nullptr;
    {
        CTunedeckApp app;
        app.m_msStartPause = 0;
        app.m_nLogSocketPort = 0;
        app.m_fnUpdateStep = [](CTunedeckApp&) { return TRUE; };
        app.m_fnMessageBox = [](const QString&) {};
        app.m_strDesktopFolder = kttest::MakeTempFolder("desktop");
        app.SetArguments({"KT420Mini"});
        app.SetDocTemplate({128, [&]() -> IMainFrameLink* {
                                pFrame = new CMainFrame;
                                return pFrame;
                            }});
        ASSERT_TRUE(app.InitInstance());
        ASSERT_NE(pFrame, nullptr);
        EXPECT_TRUE(pFrame->isVisible());
        ASSERT_TRUE(PumpUntil([&] { return pFrame->StartupStages().size() == 2 && pFrame->RenderCount() > 2; }));
        EXPECT_EQ(pFrame->StartupStages(), (std::vector<int>{1, 11}));
        EXPECT_EQ(pFrame->Clock().GetVedoradavaPeriod(), app.m_bSlowProcessor ? 20u : 10u);
        EXPECT_EQ(platform::FindWindow(CMainFrame::kszWindowClass), pFrame->GetSafeHwnd());
        EXPECT_TRUE(QFile::exists(platform::WindowClassSocketPath(CMainFrame::kszWindowClass)));

        app.m_bRotation = 1;
        platform::PostMessage(pFrame->GetSafeHwnd(), WM_CLOSE, 0, 0);
        ASSERT_TRUE(PumpUntil([&] { return !pFrame->isVisible(); }));
        EXPECT_EQ(app.ExitInstance(), 0);
        delete pFrame;
        app.m_pMainWnd = nullptr;
    }
    EXPECT_TRUE(kttest::ReadAll(GetDocumentsAppPath("KT420Mini.ini")).contains("bRotation=1"));
    EXPECT_FALSE(QFile::exists(platform::WindowClassSocketPath(CMainFrame::kszWindowClass)));
}

TEST(MainFrame, OtherNoticesAreTakenQuietly)
{
    ResetStores();
    CMainFrame frame;
    EXPECT_EQ(frame.OnUserThreadNotify(0x50003, 0), 0);
    EXPECT_TRUE(frame.StartupStages().empty());
    EXPECT_EQ(frame.SendMessage(WM_USER_THREAD_NOTIFY, 1, 0), 0);
    EXPECT_EQ(frame.StartupStages(), std::vector<int>{1});
    EXPECT_EQ(frame.RenderFrame(0), 0u);
}

std::atomic<int> g_nLiveTexts{0};
struct CountedText : platform::PayloadOf<QString> {
    explicit CountedText(const QString& s) : platform::PayloadOf<QString>(s) { ++g_nLiveTexts; }
    ~CountedText() override { --g_nLiveTexts; }
};

TEST(MainFrame, JobNoticesToAllTopLevelWindowsAndTheirTextsFreed)
{
    ResetStores();
    CMainFrame frame;
    const int nReached = platform::PostMessageToTopLevelWindows(regmsg::UPM_CMD_PROCESS_HANDLE, 4242, 7);
    EXPECT_GE(nReached, 1);
    platform::PostMessageToTopLevelWindows(regmsg::UPM_CMD_LINE, 0, 7, [] {
        return std::unique_ptr<platform::MessagePayload>(new CountedText("frame= 10 time=00:00:01"));
    });
    platform::PostMessageToTopLevelWindows(regmsg::UPM_WEBSOCKET_FRAME, 0, 0, [] {
        return std::unique_ptr<platform::MessagePayload>(new CountedText("{\"key\":\"queue\"}"));
    });
    ASSERT_TRUE(PumpUntil([&] { return !frame.GetLastCmdLine().isEmpty(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(frame.GetCmdProcessId(), 4242u);
    EXPECT_EQ(frame.GetLastCmdLine(), QString("frame= 10 time=00:00:01"));
    EXPECT_EQ(g_nLiveTexts.load(), 0);
    frame.SendMessage(regmsg::UPM_CMD_FINISHED, 0, 7);
    EXPECT_EQ(frame.GetCmdProcessId(), 0u);
}

// The player as other programs see it: one runs, a second start ends, another program closes it.
class PlayerProcess {
public:
    explicit PlayerProcess(const QStringList& args = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("KT420_LOG_SOCKET_PORT", "0");
        // The test reads the run's log lines from its output.
        env.insert("KT420_LOG_TO_TERMINAL", "1");
        // Its desktop copies and autostart entry go to a home of the test's own.
        static int s_nHome = 0;
        env.insert("HOME", kttest::MakeTempFolder(QStringLiteral("player-home-%1").arg(++s_nHome)));
        env.remove("XDG_CONFIG_HOME");
        m_p.setProcessEnvironment(env);
        m_p.setProcessChannelMode(QProcess::MergedChannels);
        m_p.start(QStringLiteral(KT_PLAYER_PROGRAM), args);
    }
    ~PlayerProcess()
    {
        if (m_p.state() != QProcess::NotRunning) {
            m_p.kill();
            m_p.waitForFinished(5000);
        }
    }
    bool WaitFor(const QByteArray& text, int msLimit = 30000)
    {
        QElapsedTimer t;
        t.start();
        while (!m_out.contains(text)) {
            if (t.elapsed() > msLimit)
                return false;
            m_p.waitForReadyRead(100);
            m_out += m_p.readAll();
            QCoreApplication::processEvents();
        }
        return true;
    }
    bool WaitEnd(int msLimit = 30000)
    {
        const bool bOk = m_p.waitForFinished(msLimit);
        m_out += m_p.readAll();
        return bOk;
    }
    QProcess m_p;
    QByteArray m_out;
};

TEST(Player, SingleInstanceAndCloseFromAnotherProgram)
{
    ResetStores();
    PlayerProcess first;
    ASSERT_TRUE(first.WaitFor("start-up stage 11")) << first.m_out.constData();
    // The stages in the order of the road.
    const QByteArray& out = first.m_out;
    const qsizetype nInit = out.indexOf("App::KT-420IV init");
    const qsizetype nStart = out.indexOf("App::KT-420IV start");
    const qsizetype nEnd = out.indexOf("App::KT-420IV end OK");
    const qsizetype nStage1 = out.indexOf("start-up stage 1 ");
    ASSERT_GE(nInit, 0);
    EXPECT_LT(nInit, nStart);
    EXPECT_LT(nStart, nEnd);
    EXPECT_LT(nEnd, out.indexOf("start-up stage 11"));
    EXPECT_LT(nInit, nStage1);

    PlayerProcess second;
    ASSERT_TRUE(second.WaitEnd());
    EXPECT_TRUE(second.m_out.contains("The program already is in the process of executing."))
        << second.m_out.constData();
    EXPECT_FALSE(second.m_out.contains("App::KT-420IV init"));

    PlayerProcess quiet({"-restart_whdump"});
    ASSERT_TRUE(quiet.WaitEnd());
    EXPECT_FALSE(quiet.m_out.contains("already is in the process")) << quiet.m_out.constData();

    const HWND h = platform::FindWindow(CMainFrame::kszWindowClass);
    ASSERT_NE(h, nullptr);
    const QByteArray state("state");
    platform::COPYDATASTRUCT cds;
    cds.dwData = 1007;
    cds.cbData = static_cast<DWORD>(state.size());
    cds.lpData = state.constData();
    LRESULT l = -1;
    EXPECT_TRUE(platform::SendMessageTimeout(h, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds), 10000, &l));
    EXPECT_EQ(l, 0);
    EXPECT_TRUE(first.WaitFor("CMainFrame::OnCopyData : code 1007, 5 bytes"));

    EXPECT_TRUE(platform::PostMessage(h, WM_CLOSE, 0, 0));
    ASSERT_TRUE(first.WaitEnd());
    EXPECT_EQ(first.m_p.exitCode(), 0);
    EXPECT_TRUE(first.m_out.contains("CMainFrame::OnClose"));
    EXPECT_TRUE(first.m_out.contains("m_bSystemShutdown 0"));
    EXPECT_FALSE(platform::IsWindow(h));
    CIniFile ini(GetDocumentsAppPath("KT420Mini.ini"));
    EXPECT_EQ(ini.GetInt("Settings", "SavePosition", 0), 1);
    EXPECT_EQ(ini.ReadString("Settings", "strLocalPort"), QString("5000"));
    QString marker;
    platform::RegReadString(platform::RegistryRoot::CurrentUser, CTunedeckApp::ProfileKey(), "InitInstance", marker);
    EXPECT_EQ(marker, QString("App::End OK"));
}

}  // namespace
