// The Help menu as the operator uses it: the three update commands against an update site on a
// local share (reachability through a loopback listener only), the restart of the player, and the
// song index that follows a new "Exchange index with" choice.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QMenu>
#include <QMenuBar>
#include <QTcpServer>
#include <QUrl>

#include "assembled/AssembledPlayer.h"
#include "assembled/RemoteRoad.h"
#include "mainframe/MainFrame.h"
#include "platform/DataRoot.h"
#include "platform/LocalBridge.h"
#include "platform/RegistryStore.h"
#include "remote/cloud/ServerSettings.h"
#include "remote/update/AutoUpdater.h"
#include "settings/prefs/PrefsSettings.h"
#include "shell/CommandRunner.h"
#include "shell/Log.h"
#include "shell/Paths.h"
#include "shell/TunedeckApp.h"
#include "upgrader/UpgradeSignature.h"

using namespace assembled;

namespace {

QByteArray ReadFile(const QString& strPath)
{
    QFile f(strPath);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool WriteFile(const QString& strPath, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(strPath).absolutePath());
    QFile f(strPath);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

int CountInLog(const QByteArray& line)
{
    return static_cast<int>(RunLog().count(line));
}

// A program that writes its arguments, one a line, into a file and ends.
QByteArray ArgumentWriter(const QString& strOut)
{
    return "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + QFile::encodeName(strOut) + ".part'\nmv '" +
           QFile::encodeName(strOut) + ".part' '" + QFile::encodeName(strOut) + "'\n";
}

QByteArray UpdateList(const QByteArray& fileName, const QByteArray& version)
{
    return "[HEADER]\nAPPTITLE=KT420 Mini\nFILENUMBER=1\nFILENAME=" + fileName + "\nFILEVERSION=" + version +
           "\nAPPFOLDER=/opt/kt\n[UPDATE]\nFILENAME=Patchwell\nVERSION=\nBUILDDATE=2026-01-01\nLOCALDIR=x\n"
           "[FILE1]\nFILENAME=KT420Mini\nVERSION=9.0.0.0\nBUILDDATE=2026-01-01\nLOCALDIR=bin\nCHECKSUM=abc\n";
}

class HelpMenuRoad : public PlayerFixture {
protected:
    void SetUp() override
    {
        PlayerFixture::SetUp();
        // The server standing in for the internet here is no update server.
        m_bRunUpdateStep = false;
        SetConnectedStateCheck([] { return true; });
    }
    void TearDown() override
    {
        PlayerFixture::TearDown();
        SetReachabilityServer(nullptr, nullptr, 0);
        SetConnectedStateCheck(nullptr);
        SetUpdateKeyFile(QString());
        ResetServerSettingsCache();
    }
    // The reachability probe knocks at a loopback listener (or at a closed loopback port).
    void ProbeAt(quint16 nPort)
    {
        SetReachabilityServer([] { return QStringLiteral("127.0.0.1"); }, [] { return QStringLiteral("http"); }, nPort);
    }
    // A loopback port that nobody listens on: the update server is out of reach.
    void ProbeAtClosedPort()
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        const quint16 nPort = probe.serverPort();
        probe.close();
        ProbeAt(nPort);
    }
    // The update site is a share the server settings name: its "update" folder holds the lists and
    // the update program signed with the maker's key that is installed beside the player.
    void MakeUpdateShare(const QByteArray& listName, const QByteArray& list)
    {
        m_strShare = Root() + "/share";
        ASSERT_TRUE(WriteFile(m_strShare + "/update/" + QString::fromLatin1(listName), list));
        m_strArgsFile = Root() + "/updater-args.txt";
        const QByteArray program = ArgumentWriter(m_strArgsFile);
        const QByteArray maker(32, '\x47');
        ASSERT_TRUE(WriteFile(m_strShare + "/update/Patchwell", program));
        ASSERT_TRUE(WriteFile(m_strShare + "/update/Patchwell.sig", SignReleaseMessage(program, maker).toHex() + "\n"));
        SetUpdateKeyFile(Root() + "/upgrade-signing.pub");
        ASSERT_TRUE(WriteFile(UpdateKeyFile(), ReleasePublicKeyOf(maker).toBase64() + "\n"));
        ASSERT_TRUE(platform::RegWriteString(platform::RegistryRoot::CurrentUser,
                                             QString::fromLatin1(kszServerSettingsKey), QStringLiteral("ServerPort"),
                                             QStringLiteral("file")));
        ASSERT_TRUE(platform::RegWriteString(platform::RegistryRoot::CurrentUser,
                                             QString::fromLatin1(kszServerSettingsKey), QStringLiteral("ServerName"),
                                             m_strShare));
        ResetServerSettingsCache();
    }
    void Trigger(const char* pszAction)
    {
        QAction* p = MenuAction(Frame(), QStringLiteral("Help"), QString::fromLatin1(pszAction));
        ASSERT_NE(p, nullptr) << pszAction;
        ASSERT_TRUE(p->isEnabled()) << pszAction;
        p->trigger();
    }
    void RunUpdateThatStarts(const char* pszAction, const QByteArray& list);
    QString m_strShare;
    QString m_strArgsFile;
};

TEST_F(HelpMenuRoad, UpdateCommandsWithoutTheUpdateServerSayDisconnected)
{
    ProbeAtClosedPort();
    ASSERT_TRUE(StartPlayer());
    const int nLogged = CountInLog("OnHelpUpdate");
    for (const char* pszAction : {"User Manual Upgrade", "Online Upgrade", "Online Downgrade"}) {
        SCOPED_TRACE(pszAction);
        m_arrMessages.clear();
        Trigger(pszAction);
        EXPECT_EQ(m_arrMessages, QStringList{QStringLiteral("Disconnected.")});
    }
    EXPECT_EQ(CountInLog("OnHelpUpdate"), nLogged) << "no update ran";
    EXPECT_TRUE(Frame()->isVisible());
}

TEST_F(HelpMenuRoad, OnlineUpgradeAndDowngradeStopThePlayingSongFirst)
{
    ProbeAtClosedPort();
    const QString strSong = Root() + "/songs/tone.wav";
    QDir().mkpath(Root() + "/songs");
    ASSERT_TRUE(WriteToneWav(strSong, 10.0, 440.0));
    ASSERT_TRUE(StartPlayer());
    struct Case {
        const char* pszAction;
        const char* pszStop;  // null: the song plays on
    };
    for (const Case& c : {Case{"User Manual Upgrade", nullptr}, Case{"Online Upgrade", "********** 116 StopSoundFile("},
                          Case{"Online Downgrade", "********** 115 StopSoundFile("}}) {
        SCOPED_TRACE(c.pszAction);
        if (Frame()->GetPlayState() != 1) {
            ASSERT_EQ(Frame()->QueueSongFiles({strSong}), 1);
            Frame()->DispatchPanelCommand(3, 0);
            ASSERT_TRUE(RunUntil([&] { return Frame()->GetPlayState() == 1; }, 20000));
        }
        const int nStops = c.pszStop ? CountInLog(c.pszStop) : 0;
        m_arrMessages.clear();
        Trigger(c.pszAction);
        EXPECT_EQ(m_arrMessages, QStringList{QStringLiteral("Disconnected.")});
        if (c.pszStop) {
            EXPECT_TRUE(RunUntil([&] { return Frame()->GetPlayState() == 0; }, 20000));
            EXPECT_EQ(CountInLog(c.pszStop), nStops + 1);
        } else {
            EXPECT_EQ(Frame()->GetPlayState(), 1);
        }
    }
}

// The command finds the update program on the share, runs it with the update list's lines and the
// player's folders, and the window closes for it.
void HelpMenuRoad::RunUpdateThatStarts(const char* pszAction, const QByteArray& list)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    ProbeAt(server.serverPort());
    // A list that names another program: without the check the update program still runs.
    MakeUpdateShare(list, UpdateList("OtherProgram", "1.0.0.0"));
    ASSERT_TRUE(StartPlayer());
    const QString strCache = GetSystemDriveAppPath(QStringLiteral("Update"));
    ASSERT_TRUE(WriteFile(strCache + "/update-last.ini", "stale"));
    const int nLogged = CountInLog("OnHelpUpdate(" + list + ")\n");
    const int nClosed = CountInLog("CMainFrame::OnClose\n");
    m_arrMessages.clear();
    Trigger(pszAction);
    EXPECT_EQ(CountInLog("OnHelpUpdate(" + list + ")\n"), nLogged + 1);
    EXPECT_FALSE(QFileInfo::exists(strCache + "/update-last.ini")) << "the cached lists were cleared";
    ASSERT_TRUE(RunUntil([&] { return QFileInfo::exists(m_strArgsFile); }, 20000)) << "the update program did not run";
    const QStringList args = QString::fromUtf8(ReadFile(m_strArgsFile)).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(args.size(), 6) << qPrintable(args.join(u'|'));
    EXPECT_EQ(args[0], QUrl::fromLocalFile(m_strShare).toString() + "/update/");
    EXPECT_EQ(args[1], QFileInfo(GetModulePath()).absolutePath());
    EXPECT_EQ(args[2], GetSystemDriveAppPath());
    EXPECT_EQ(args[3], QStringLiteral("Update"));
    EXPECT_EQ(args[4], QStringLiteral("[HEADER]|KT420 Mini|1|OtherProgram|1.0.0.0|/opt/kt"));
    EXPECT_EQ(args[5], QStringLiteral("[FILE]|KT420Mini|9.0.0.0|2026-01-01|bin|abc"));
    EXPECT_TRUE(m_arrMessages.isEmpty()) << qPrintable(m_arrMessages.join(u'|'));
    // The player gives the update program the field.
    EXPECT_TRUE(RunUntil([&] { return CountInLog("CMainFrame::OnClose\n") > nClosed; }, 20000));
}

TEST_F(HelpMenuRoad, UserManualUpgradeStartsTheSignedUpdateProgramAndTheWindowCloses)
{
    RunUpdateThatStarts("User Manual Upgrade", "update-manual.ini");
}

TEST_F(HelpMenuRoad, OnlineDowngradeStartsTheSignedUpdateProgramAndTheWindowCloses)
{
    RunUpdateThatStarts("Online Downgrade", "update-copy.ini");
}

TEST_F(HelpMenuRoad, OnlineUpgradeWithNothingNewerSaysUpToDateAndStartsNothing)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    ProbeAt(server.serverPort());
    ASSERT_TRUE(StartPlayer());
    // The list offers this very program at the version it already has.
    MakeUpdateShare("update-last.ini", UpdateList(QFileInfo(GetModulePath()).fileName().toUtf8(),
                                                  GetFileVersionText(GetModulePath()).toUtf8()));
    const int nLogged = CountInLog("OnHelpUpdateLast(update-last.ini)\n");
    const int nClosed = CountInLog("CMainFrame::OnClose\n");
    m_arrMessages.clear();
    Trigger("Online Upgrade");
    EXPECT_EQ(CountInLog("OnHelpUpdateLast(update-last.ini)\n"), nLogged + 1);
    ASSERT_EQ(m_arrMessages.size(), 1);
    EXPECT_EQ(m_arrMessages[0], "Program up to date (" + GetFileVersionText(GetModulePath()) + ")");
    Pump(1500);
    EXPECT_FALSE(QFileInfo::exists(m_strArgsFile));
    EXPECT_EQ(CountInLog("CMainFrame::OnClose\n"), nClosed);
    EXPECT_TRUE(Frame()->isVisible());
}

TEST_F(HelpMenuRoad, RestartEmptiesTheWebCacheClosesTheWindowAndStartsThePlayerAgain)
{
    ASSERT_TRUE(StartPlayer());
    const QString strArgs = Root() + "/restart-args.txt";
    const QString strProgram = Root() + "/bin/KT420Mini";
    // Without the player's program nothing happens.
    Frame()->SetRestartProgram(strProgram);
    const int nClosed = CountInLog("CMainFrame::OnClose\n");
    Trigger("Restart KT420 Mini Program");
    Pump(200);
    EXPECT_EQ(CountInLog("CMainFrame::OnClose\n"), nClosed);

    ASSERT_TRUE(WriteFile(strProgram, ArgumentWriter(strArgs)));
    QFile::setPermissions(strProgram, QFile::permissions(strProgram) | QFileDevice::ExeOwner);
    const QString strData = GetSystemDriveAppPath(QStringLiteral("Lyriva/data"));
    ASSERT_TRUE(WriteFile(strData + "/cache/config.json", "{\"keep\":1}"));
    ASSERT_TRUE(WriteFile(strData + "/cache/old/page.bin", "old"));
    ASSERT_TRUE(WriteFile(strData + "/queue.json", "[]"));
    App()->m_nServerMode = 2;  // the web back end's server mode, as an installation with it has
    Trigger("Restart KT420 Mini Program");
    EXPECT_TRUE(RunUntil([&] { return QFileInfo::exists(strArgs); }, 20000)) << "the player was not started again";
    EXPECT_EQ(QString::fromUtf8(ReadFile(strArgs)), QStringLiteral("-restart\n"));
    EXPECT_EQ(ReadFile(strData + "/cache/config.json"), QByteArray("{\"keep\":1}"));
    EXPECT_FALSE(QFileInfo::exists(strData + "/cache/old/page.bin"));
    EXPECT_FALSE(QFileInfo::exists(strData + "/queue.json"));
    EXPECT_TRUE(RunUntil([&] { return CountInLog("CMainFrame::OnClose\n") > nClosed; }, 20000));
    EXPECT_GE(CountInLog("OnHelpRestart, ShellExecuteEx (open, " + QFile::encodeName(strProgram) + ")\n"), 1);
}

TEST_F(HelpMenuRoad, ServerRestartCommandsFollowTheServerMode)
{
    ASSERT_TRUE(StartPlayer());
    QAction* pTrellis = MenuAction(Frame(), QStringLiteral("Help"), QStringLiteral("Restart Trellis"));
    QAction* pViewcast = MenuAction(Frame(), QStringLiteral("Help"), QStringLiteral("Restart Viewcast"));
    ASSERT_NE(pTrellis, nullptr);
    ASSERT_NE(pViewcast, nullptr);
    QMenu* pHelp = nullptr;
    for (QAction* a : Frame()->menuBar()->actions())
        if (a->text().remove(u'&') == QLatin1String("Help"))
            pHelp = a->menu();
    ASSERT_NE(pHelp, nullptr);
    App()->m_nServerMode = 0;
    emit pHelp->aboutToShow();
    EXPECT_FALSE(pTrellis->isEnabled());
    EXPECT_FALSE(pViewcast->isEnabled());
    App()->m_nServerMode = 2;
    emit pHelp->aboutToShow();
    EXPECT_TRUE(pTrellis->isEnabled());
    EXPECT_TRUE(pViewcast->isEnabled());
}

TEST_F(HelpMenuRoad, ANewIndexExchangeChoiceRebuildsTheSongIndexForTheTouchLists)
{
    SetIni("Settings", "bTapboard", "1");
    SetIni("Settings\\Tapboard", "nIndexPosition", "0");
    ASSERT_TRUE(StartPlayer());
    CPrefsSettings before, after;
    before.m_bTapboard = after.m_bTapboard = 1;
    after.m_nIndexPosition = 2 * 16 + 1;  // on, keyed by the genre
    const int nRebuilt = CountInLog("Song index rebuilt for the index position");
    Frame()->RebuildSongIndexAfterSettings(before, before);
    EXPECT_EQ(CountInLog("Song index rebuilt for the index position"), nRebuilt) << "nothing changed";
    before.m_bTapboard = after.m_bTapboard = 0;
    Frame()->RebuildSongIndexAfterSettings(before, after);
    EXPECT_EQ(CountInLog("Song index rebuilt for the index position"), nRebuilt) << "no touch list";
    before.m_bTapboard = after.m_bTapboard = 1;
    App()->m_nIndexPosition = after.m_nIndexPosition;
    Frame()->RebuildSongIndexAfterSettings(before, after);
    // The index is written beside the window; only the one change rebuilt it.
    EXPECT_TRUE(RunUntil([&] { return CountInLog("Song index rebuilt for the index position 33") == 1; }));
    Pump(200);
    EXPECT_EQ(CountInLog("Song index rebuilt for the index position"), nRebuilt + 1);
}

}  // namespace

namespace {

// The processes that run this program file.
QList<qint64> ProcessesOf(const QString& strProgram)
{
    QList<qint64> pids;
    const QString strWanted = QFileInfo(strProgram).canonicalFilePath();
    for (const QString& strPid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool bNumber = false;
        const qint64 nPid = strPid.toLongLong(&bNumber);
        if (bNumber && QFileInfo(QStringLiteral("/proc/%1/exe").arg(strPid)).symLinkTarget() == strWanted)
            pids << nPid;
    }
    return pids;
}

TEST_F(HelpMenuRoad, RestartCustomerInterfaceStartsTheTouchListAgain)
{
    QDir().mkpath(Root() + "/Utility");
    const QString strTapboard = Root() + "/Utility/Tapboard";
    ASSERT_TRUE(QFile::copy(QStringLiteral(KT_TAPBOARD_PROGRAM), strTapboard));
    SetIni("Settings", "bTapboard", "1");
    ASSERT_TRUE(StartPlayer());
    ASSERT_TRUE(RunUntil([&] { return platform::FindWindow("ZemoTapboardClass") != nullptr; }, 30000));
    const QList<qint64> before = ProcessesOf(strTapboard);
    ASSERT_EQ(before.size(), 1);
    Trigger("Restart Customer Interface");
    EXPECT_TRUE(RunUntil(
        [&] {
            const QList<qint64> now = ProcessesOf(strTapboard);
            return now.size() == 1 && now[0] != before[0];
        },
        30000))
        << "the touch list was not started again";
    EXPECT_TRUE(RunUntil([&] { return platform::FindWindow("ZemoTapboardClass") != nullptr; }, 30000));
    EXPECT_EQ(StopPlayer(), 0);
    EXPECT_TRUE(RunUntil([&] { return ProcessesOf(strTapboard).isEmpty(); }, 20000));
}

}  // namespace
