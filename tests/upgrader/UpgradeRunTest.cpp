// The whole upgrade run over a fake installation, the closing of running programs, the dialog and
// the program itself.
#include "UpgradeTestUtil.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcessEnvironment>
#include <QProgressBar>

#include <unistd.h>

#include "platform/ProcessRunner.h"
#include "upgrader/RQMS80VXUpgradeApp.h"
#include "upgrader/RQMS80VXUpgradeDlg.h"

using namespace upgradetest;

namespace {

class UpgradeRunTest : public UpgradeFixture {
protected:
    // A run whose window closer and player start are recorded instead of reaching real programs.
    std::unique_ptr<CUpgradeRun> MakeRun()
    {
        auto run = std::make_unique<CUpgradeRun>(m_options, m_ui);
        run->m_closer.fnPostClose = [this](const QString& s) {
            m_arrPosted.append(s);
            return false;
        };
        run->m_closer.fnExists = [this](const QString& s) {
            m_arrAsked.append(s);
            return false;
        };
        run->m_fnStartProgram = [this](const QString& strProgram, const QString& strFolder) {
            m_arrStarted.append(strProgram + u'|' + strFolder);
            return true;
        };
        return run;
    }

    void MakeSongbookData()
    {
        ASSERT_TRUE(WriteFileAt(Media(QStringLiteral("index/sortable.zip")), "idx"));
        ASSERT_TRUE(WriteFileAt(Media(QStringLiteral("Lyriva/data/queue.json")), "[1,2]"));
        ASSERT_TRUE(WriteFileAt(Media(QStringLiteral("Lyriva/data/cache/c1")), "c"));
        ASSERT_TRUE(WriteFileAt(Media(QStringLiteral("Lyriva/media/clip.mp4")), "m"));
        ASSERT_TRUE(WriteFileAt(Media(QStringLiteral("Lyriva/data/songs.json")), "keep"));
        ASSERT_TRUE(WriteFileAt(m_strRoot + QStringLiteral("/elsewhere/precious.txt"), "precious"));
        ASSERT_TRUE(
            QFile::link(m_strRoot + QStringLiteral("/elsewhere"), Media(QStringLiteral("Lyriva/media/linked"))));
    }
    bool SongbookDataKept()
    {
        return QFileInfo::exists(Media(QStringLiteral("index/sortable.zip"))) &&
               QFileInfo::exists(Media(QStringLiteral("Lyriva/data/queue.json"))) &&
               QFileInfo::exists(Media(QStringLiteral("Lyriva/data/cache/c1"))) &&
               QFileInfo::exists(Media(QStringLiteral("Lyriva/media/clip.mp4")));
    }
    QString PlayerStart() const { return Prog(QStringLiteral("KT420Mini")) + u'|' + m_options.folders.strProgram; }

    QStringList m_arrPosted;
    QStringList m_arrAsked;
    QStringList m_arrStarted;
};

TEST(UpgradeCommandLine, SwitchesAndFolders)
{
    const CUpgradeOptions d = CUpgradeOptions::FromArguments({QStringLiteral("/opt/kt/KT420MiniUpgrade")});
    EXPECT_FALSE(d.bRestart);
    EXPECT_FALSE(d.bDowngrade);
    EXPECT_EQ(d.nScriptedAnswer, -1);
    EXPECT_EQ(d.strPayloadFolder, QDir(d.folders.strProgram).filePath(QStringLiteral("payload")));
    EXPECT_FALSE(d.folders.strPersonal.isEmpty());

    const CUpgradeOptions o = CUpgradeOptions::FromArguments(
        {QStringLiteral("x"), QStringLiteral("-RESTART"), QStringLiteral("-Downgrade"), QStringLiteral("-yes"),
         QStringLiteral("-payload=/p q"), QStringLiteral("-PROGRAM=/a"), QStringLiteral("-personal=/b"),
         QStringLiteral("-media=/c"), QStringLiteral("-timeout=250"), QStringLiteral("-unknown"),
         QStringLiteral("restart")});
    EXPECT_TRUE(o.bRestart);
    EXPECT_TRUE(o.bDowngrade);
    EXPECT_EQ(o.nScriptedAnswer, 1);
    EXPECT_EQ(o.strPayloadFolder, QStringLiteral("/p q"));
    EXPECT_EQ(o.folders.strProgram, QStringLiteral("/a"));
    EXPECT_EQ(o.folders.strPersonal, QStringLiteral("/b"));
    EXPECT_EQ(o.folders.strMedia, QStringLiteral("/c"));
    EXPECT_EQ(o.msCloseTimeout, 250);

    const CUpgradeOptions n = CUpgradeOptions::FromArguments(
        {QStringLiteral("x"), QStringLiteral("-no"), QStringLiteral("-timeout=-5"), QStringLiteral("-restartx")});
    EXPECT_EQ(n.nScriptedAnswer, 0);
    EXPECT_EQ(n.msCloseTimeout, 5000);
    EXPECT_FALSE(n.bRestart);
}

TEST_F(UpgradeRunTest, InstallsTheReleaseAndStartsThePlayer)
{
    InstallOldPlayer("1.0");
    MakeSongbookData();
    ASSERT_TRUE(WriteFileAt(Media(QStringLiteral("Lyriva/cert/server.key")), "own key"));
    MakeRelease("1.2", {File(QStringLiteral("lib/libkt.so"), "so")},
                {Folder(QStringLiteral("Utility/")), File(QStringLiteral("Utility/mixer.txt"), "mixer"),
                 File(QStringLiteral("Utility/fonts/a.ttf"), "ttf")},
                {File(QStringLiteral("Lyriva/server.js"), "js"),
                 File(QStringLiteral("Lyriva/cert/server.key"),
                      "-----BEGIN PRIVATE KEY-----\nAAA\n-----END PRIVATE KEY-----\n")});
    auto run = MakeRun();
    ASSERT_TRUE(run->Prepare()) << qPrintable(run->m_strError);
    EXPECT_EQ(run->m_strInstalledVersion, QStringLiteral("1.0.0.0"));
    EXPECT_EQ(run->m_strPayloadVersion, QStringLiteral("1.2.0.0"));
    EXPECT_EQ(run->VersionMessage(),
              QStringLiteral(
                  "ZEMO KT420 Mini              \n\nCurrent Version : v1.0.0.0\n\nUpdate Version : v1.2.0.0"));

    EXPECT_EQ(run->OnUpgrade(), UpgradeOutcome::kInstalled) << qPrintable(run->m_strError);
    EXPECT_TRUE(m_ui.arrErrors.isEmpty()) << qPrintable(m_ui.arrErrors.join(u'\n'));
    ASSERT_EQ(m_ui.arrQuestions.size(), 1);
    EXPECT_EQ(m_ui.arrQuestions[0],
              QStringLiteral("An update of KT420Mini is now available. Proceed with the update?"));
    EXPECT_EQ(m_ui.arrCaptions[0], QStringLiteral(" v1.2.0.0 Update now is available"));

    // The files, with the player's executable mode.
    EXPECT_EQ(kttest::ReadAll(Prog(QStringLiteral("KT420Mini"))), FakePlayerBytes());
    EXPECT_TRUE(QFileInfo(Prog(QStringLiteral("KT420Mini"))).isExecutable());
    EXPECT_EQ(GetExeFileVersion(Prog(QStringLiteral("KT420Mini"))), QStringLiteral("1.2.0.0"));
    EXPECT_EQ(kttest::ReadAll(Prog(QStringLiteral("lib/libkt.so"))), QByteArray("so"));
    EXPECT_EQ(kttest::ReadAll(Docs(QStringLiteral("Utility/mixer.txt"))), QByteArray("mixer"));
    EXPECT_EQ(kttest::ReadAll(Docs(QStringLiteral("Utility/fonts/a.ttf"))), QByteArray("ttf"));
    EXPECT_EQ(kttest::ReadAll(Media(QStringLiteral("Lyriva/server.js"))), QByteArray("js"));
    EXPECT_EQ(kttest::ReadAll(Media(QStringLiteral("Lyriva/cert/server.key"))), QByteArray("own key"));

    // The songbook's transient data went, its other data and whatever a link led to stayed.
    EXPECT_FALSE(QFileInfo::exists(Media(QStringLiteral("index/sortable.zip"))));
    EXPECT_FALSE(QFileInfo::exists(Media(QStringLiteral("Lyriva/data/queue.json"))));
    EXPECT_TRUE(QDir(Media(QStringLiteral("Lyriva/media")))
                    .isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System));
    EXPECT_TRUE(QFileInfo(Media(QStringLiteral("Lyriva/data/cache"))).isDir());
    EXPECT_TRUE(QDir(Media(QStringLiteral("Lyriva/data/cache"))).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(Media(QStringLiteral("Lyriva/data/songs.json"))));
    EXPECT_EQ(kttest::ReadAll(m_strRoot + QStringLiteral("/elsewhere/precious.txt")), QByteArray("precious"));

    // Progress: the last archive's entries n of n, the total at 100 after 25, 50, 75.
    EXPECT_EQ(m_ui.nStatusMax, 2);
    EXPECT_EQ(m_ui.nStatusPos, 2);
    EXPECT_EQ(m_ui.arrTotals, (QList<int>{25, 50, 75, 100}));
    EXPECT_TRUE(m_ui.arrTotalTexts.contains(QStringLiteral("Psersonal Data Folder Upgrade... Please Wait.")));
    EXPECT_TRUE(m_ui.arrStatusTexts.contains(QStringLiteral("Uncompress : Utility/mixer.txt")));
    EXPECT_EQ(m_ui.arrTotalTexts.last(), QStringLiteral("KT420MiniUpgrade, Successful end !!!"));
    EXPECT_EQ(m_ui.arrInfos, QStringList{QStringLiteral("KT420MiniUpgrade, Successful end !!!")});
    EXPECT_EQ(m_arrStarted, QStringList{PlayerStart()});
    for (const QString& folder : run->InstallFolders())
        EXPECT_TRUE(Leftovers(folder).isEmpty()) << qPrintable(folder);
}

TEST_F(UpgradeRunTest, NoLeavesEverythingAndStartsThePlayer)
{
    InstallOldPlayer("1.0");
    MakeSongbookData();
    MakeRelease("1.2");
    m_ui.nAnswer = 0;
    auto run = MakeRun();
    ASSERT_TRUE(run->Prepare());
    EXPECT_EQ(run->OnUpgrade(), UpgradeOutcome::kDeclined);
    EXPECT_TRUE(SongbookDataKept());
    EXPECT_EQ(GetExeFileVersion(Prog(QStringLiteral("KT420Mini"))), QStringLiteral("1.0.0.0"));
    EXPECT_FALSE(QFileInfo::exists(Docs(QStringLiteral("Utility/mixer.txt"))));
    EXPECT_TRUE(m_arrPosted.isEmpty());  // nothing was closed
    EXPECT_EQ(m_arrStarted, QStringList{PlayerStart()});
}

TEST_F(UpgradeRunTest, OlderReleaseNeedsDowngrade)
{
    InstallOldPlayer("2.0");
    MakeRelease("1.2");
    {
        auto run = MakeRun();
        ASSERT_TRUE(run->Prepare());
        EXPECT_EQ(run->OnUpgrade(), UpgradeOutcome::kRefused);
        EXPECT_TRUE(m_ui.arrQuestions.isEmpty());
        ASSERT_EQ(m_ui.arrErrors.size(), 1);
        EXPECT_TRUE(m_ui.arrErrors[0].contains(QLatin1String("-downgrade")));
        EXPECT_EQ(GetExeFileVersion(Prog(QStringLiteral("KT420Mini"))), QStringLiteral("2.0.0.0"));
        EXPECT_EQ(m_arrStarted, QStringList{PlayerStart()});
    }
    m_options.bDowngrade = true;
    auto run = MakeRun();
    ASSERT_TRUE(run->Prepare());
    EXPECT_EQ(run->OnUpgrade(), UpgradeOutcome::kInstalled);
    EXPECT_EQ(GetExeFileVersion(Prog(QStringLiteral("KT420Mini"))), QStringLiteral("1.2.0.0"));
}

TEST_F(UpgradeRunTest, SameVersionAndNoInstalledVersionAreInstalled)
{
    MakeRelease("1.2");
    {
        ASSERT_TRUE(WriteFileAt(Prog(QStringLiteral("readme")), "no player yet"));
        auto run = MakeRun();
        ASSERT_TRUE(run->Prepare());
        EXPECT_TRUE(run->VersionMessage().contains(QLatin1String("Current Version : v\n")));
        EXPECT_EQ(run->OnUpgrade(), UpgradeOutcome::kInstalled);
    }
    auto run = MakeRun();
    ASSERT_TRUE(run->Prepare());
    EXPECT_EQ(run->m_strInstalledVersion, run->m_strPayloadVersion);
    EXPECT_EQ(run->OnUpgrade(), UpgradeOutcome::kInstalled);
}

TEST_F(UpgradeRunTest, FailuresInstallNothingReportNoSuccessAndStartTheOldPlayer)
{
    struct Case {
        const char* pszWhat;
        std::function<void()> fnSpoil;
    };
    const Case cases[] = {
        {"a malicious media archive",
         [&] {
             ASSERT_TRUE(MakeZip(Payload(kPayloadMedia), {File(QStringLiteral("Lyriva/ok.js"), "ok"),
                                                          File(QStringLiteral("../escape.txt"), "x"),
                                                          Link(QStringLiteral("Lyriva/link"), "/")}));
             WriteManifest(m_options.strPayloadFolder);
         }},
        {"a link entry",
         [&] {
             ASSERT_TRUE(MakeZip(Payload(kPayloadMedia), {Link(QStringLiteral("Lyriva"), m_strRoot.toUtf8()),
                                                          File(QStringLiteral("Lyriva/escape.txt"), "x")}));
             WriteManifest(m_options.strPayloadFolder);
         }},
        {"an archive changed after its hash",
         [&] { ASSERT_TRUE(kttest::WriteAll(Payload(kPayloadPersonal), "junk")); }},
        {"a damaged archive with a matching hash",
         [&] {
             ASSERT_TRUE(kttest::WriteAll(Payload(kPayloadPersonal), "PK\x03\x04 damaged"));
             WriteManifest(m_options.strPayloadFolder);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        m_ui = CRecordingUi();
        m_arrStarted.clear();
        QDir(m_options.folders.strPersonal).removeRecursively();
        QDir(m_options.folders.strMedia).removeRecursively();
        InstallOldPlayer("1.0");
        MakeRelease("1.2");
        c.fnSpoil();
        auto run = MakeRun();
        run->Prepare();
        EXPECT_EQ(run->OnUpgrade(), UpgradeOutcome::kFailed);
        EXPECT_FALSE(run->m_strError.isEmpty());
        EXPECT_EQ(m_ui.arrErrors.size(), 1);
        EXPECT_FALSE(m_ui.arrInfos.contains(QStringLiteral("KT420MiniUpgrade, Successful end !!!")));
        EXPECT_EQ(GetExeFileVersion(Prog(QStringLiteral("KT420Mini"))), QStringLiteral("1.0.0.0"));
        EXPECT_FALSE(QFileInfo::exists(Docs(QStringLiteral("Utility/mixer.txt"))));
        EXPECT_FALSE(QFileInfo::exists(Media(QStringLiteral("Lyriva/ok.js"))));
        EXPECT_FALSE(QFileInfo::exists(m_strRoot + QStringLiteral("/escape.txt")));
        EXPECT_FALSE(QFileInfo::exists(m_strRoot + QStringLiteral("/media/escape.txt")));
        EXPECT_EQ(m_arrStarted, QStringList{PlayerStart()});
        EXPECT_TRUE(m_arrPosted.isEmpty());  // a bad release closes nothing
        for (const QString& folder : run->InstallFolders())
            EXPECT_TRUE(Leftovers(folder).isEmpty()) << qPrintable(folder);
    }
}

TEST_F(UpgradeRunTest, BadReleaseLeavesTheRunningPlayerAlone)
{
    InstallOldPlayer("1.0");
    MakeSongbookData();
    MakeRelease("1.2", {File(QStringLiteral("../escape.txt"), "x")});
    QProcess* pPlayer = StartCopy(Prog(QStringLiteral("KT420Mini")), {QStringLiteral("stay")});
    auto run = MakeRun();
    ASSERT_TRUE(run->Prepare());
    EXPECT_EQ(run->OnUpgrade(), UpgradeOutcome::kFailed);
    EXPECT_EQ(pPlayer->state(), QProcess::Running);
    EXPECT_TRUE(SongbookDataKept());
    EXPECT_TRUE(m_arrStarted.isEmpty());  // it still runs
}

TEST_F(UpgradeRunTest, MissingProgramFolderInstallsNothing)
{
    MakeRelease("1.2");
    QDir(m_options.folders.strProgram).removeRecursively();
    auto run = MakeRun();
    EXPECT_FALSE(run->Prepare());  // its release key went with it
    EXPECT_EQ(run->OnUpgrade(), UpgradeOutcome::kFailed);
    EXPECT_FALSE(QFileInfo::exists(m_options.folders.strProgram));
    EXPECT_FALSE(QFileInfo::exists(Docs(QStringLiteral("Utility/mixer.txt"))));
    EXPECT_TRUE(m_arrStarted.isEmpty());  // there is no player to start
    EXPECT_TRUE(m_arrPosted.isEmpty());
}

TEST_F(UpgradeRunTest, ReadOnlyProgramFolderFailsCleanly)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "the superuser writes anywhere";
    InstallOldPlayer("1.0");
    MakeRelease("1.2");
    QFile::setPermissions(m_options.folders.strProgram, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    auto run = MakeRun();
    ASSERT_TRUE(run->Prepare());
    EXPECT_EQ(run->OnUpgrade(), UpgradeOutcome::kFailed);
    QFile::setPermissions(m_options.folders.strProgram,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_TRUE(run->m_strError.contains(QLatin1String("write access"))) << qPrintable(run->m_strError);
    EXPECT_EQ(GetExeFileVersion(Prog(QStringLiteral("KT420Mini"))), QStringLiteral("1.0.0.0"));
    EXPECT_EQ(m_arrStarted, QStringList{PlayerStart()});
}

TEST_F(UpgradeRunTest, ClosesProgramsOfTheInstallationOnlyAndInOrder)
{
    InstallOldPlayer("1.0");
    MakeRelease("1.2");
    m_options.msCloseTimeout = 400;
    QProcess* pPlayer = StartCopy(Prog(QStringLiteral("KT420Mini")), {QStringLiteral("stay")});
    QProcess* pSecond = StartCopy(Prog(QStringLiteral("KT420Mini")), {QStringLiteral("stay")});
    QProcess* pStubborn = StartCopy(Docs(QStringLiteral("Utility/Padmate")),
                                    {QStringLiteral("stay"), QStringLiteral("stubborn")});
    QProcess* pOutside = StartCopy(m_strRoot + QStringLiteral("/other/KT420Mini"), {QStringLiteral("stay")});
    QProcess* pOtherCase = StartCopy(Prog(QStringLiteral("kt420mini")), {QStringLiteral("stay")});

    const QStringList folders = {m_options.folders.strProgram, m_options.folders.strPersonal,
                                 m_options.folders.strMedia};
    const QList<CInstalledProcess> found = FindInstalledProcesses(QStringLiteral("KT420Mini"), folders);
    QList<qint64> pids;
    for (const CInstalledProcess& p : found)
        pids.append(p.nPid);
    std::sort(pids.begin(), pids.end());
    QList<qint64> expected = {pPlayer->processId(), pSecond->processId()};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(pids, expected);
    EXPECT_TRUE(ProcessHasModuleExact(pPlayer->processId(), QStringLiteral("KT420Mini"), folders));
    EXPECT_FALSE(ProcessHasModuleExact(pOutside->processId(), QStringLiteral("KT420Mini"), folders));
    EXPECT_FALSE(ProcessHasModuleExact(pOtherCase->processId(), QStringLiteral("KT420Mini"), folders));
    EXPECT_FALSE(ProcessHasModuleExact(::getpid(), QStringLiteral("KT420Mini"), folders));

    auto run = MakeRun();
    ASSERT_TRUE(run->Prepare());
    EXPECT_EQ(run->OnUpgrade(), UpgradeOutcome::kInstalled) << qPrintable(run->m_strError);
    for (QProcess* p : {pPlayer, pSecond, pStubborn})
        EXPECT_TRUE(p->state() == QProcess::NotRunning || p->waitForFinished(5000));
    EXPECT_EQ(pStubborn->exitStatus(), QProcess::CrashExit);  // only SIGKILL ended it
    EXPECT_EQ(pOutside->state(), QProcess::Running);
    EXPECT_EQ(pOtherCase->state(), QProcess::Running);
    EXPECT_EQ(m_arrPosted, (QStringList{QStringLiteral("KT420MiniFrameClass"), QStringLiteral("PadlinkClass"),
                                        QStringLiteral("CAM2WEB"), QStringLiteral("ViewcastClassName"),
                                        QStringLiteral("KT420MiniServerClassName")}));
    EXPECT_EQ(m_arrAsked, QStringList{QStringLiteral("KT420MiniServerClassName")});
    EXPECT_EQ(m_arrStarted, QStringList{PlayerStart()});
}

TEST_F(UpgradeRunTest, RestartClosesAndClearsNothing)
{
    InstallOldPlayer("1.0");
    MakeSongbookData();
    MakeRelease("1.2");
    m_options.bRestart = true;
    QProcess* pPlayer = StartCopy(Prog(QStringLiteral("KT420Mini")), {QStringLiteral("stay")});
    auto run = MakeRun();
    ASSERT_TRUE(run->Prepare());
    EXPECT_EQ(run->OnUpgrade(), UpgradeOutcome::kInstalled);
    EXPECT_EQ(pPlayer->state(), QProcess::Running);
    EXPECT_TRUE(SongbookDataKept());
    EXPECT_TRUE(m_arrPosted.isEmpty());
    EXPECT_TRUE(m_arrStarted.isEmpty());  // still running: not started twice
    EXPECT_EQ(GetExeFileVersion(Prog(QStringLiteral("KT420Mini"))), QStringLiteral("1.2.0.0"));
}

TEST_F(UpgradeRunTest, DialogShowsTheRunScripted)
{
    InstallOldPlayer("1.0");
    MakeRelease("1.2");
    CRQMS80VXUpgradeDlg dlg(m_options);
    dlg.GetRun().m_closer.fnPostClose = [](const QString&) { return false; };
    dlg.GetRun().m_closer.fnExists = [](const QString&) { return false; };
    bool bVisibleAfterReject = false;
    dlg.GetRun().m_fnStartProgram = [&](const QString& p, const QString& f) {
        m_arrStarted.append(p + u'|' + f);
        dlg.reject();  // Escape while the run is still going has no effect
        bVisibleAfterReject = dlg.isVisible();
        return true;
    };
    dlg.show();
    ASSERT_TRUE(dlg.OnInitDialog());
    EXPECT_EQ(dlg.GetOutcome(), UpgradeOutcome::kInstalled);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_TRUE(bVisibleAfterReject);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("ZEMO KT420 Mini Update"));
    EXPECT_EQ(dlg.TotalBar()->value(), 100);
    EXPECT_EQ(dlg.StatusBar()->maximum(), 1);
    EXPECT_EQ(dlg.StatusBar()->value(), 1);
    EXPECT_EQ(dlg.TotalText(), QStringLiteral("KT420MiniUpgrade, Successful end !!!"));
    EXPECT_TRUE(dlg.StatusText().isEmpty());
    EXPECT_EQ(m_arrStarted, QStringList{PlayerStart()});
    EXPECT_EQ(CRQMS80VXUpgradeApp::ExitCodeOf(UpgradeOutcome::kDeclined), CRQMS80VXUpgradeApp::kExitDeclined);
}

// The program itself, run as the player would start it, restarting the real stand-in player.
TEST_F(UpgradeRunTest, ProgramInstallsAndRestartsThePlayer)
{
    // The programs' log lines are read from their output.
    qputenv("KT420_LOG_TO_TERMINAL", "1");
    InstallOldPlayer("1.0");
    MakeRelease("1.2");
    // The player is asked to close through its window; a camera server outside the installation
    // only through its window class.
    QProcess* pPlayer = StartCopy(Prog(QStringLiteral("KT420Mini")), {QStringLiteral("stay"), QStringLiteral("window"),
                                                                      QStringLiteral("KT420MiniFrameClass")});
    QProcess* pCamera = StartCopy(m_strRoot + QStringLiteral("/other/camserver"),
                                  {QStringLiteral("window"), QStringLiteral("CAM2WEB")});
    const qint64 nPlayerPid = pPlayer->processId();
    const QString log = Prog(QStringLiteral("player-starts.log"));
    const QStringList args = {QStringLiteral("-yes"),
                              QStringLiteral("-timeout=3000"),
                              QStringLiteral("-program=") + m_options.folders.strProgram,
                              QStringLiteral("-personal=") + m_options.folders.strPersonal,
                              QStringLiteral("-media=") + m_options.folders.strMedia,
                              QStringLiteral("-payload=") + m_options.strPayloadFolder};
    platform::ProcessOptions po;
    po.msTimeout = 120000;
    const platform::ProcessResult r = platform::RunProcess(QStringLiteral(KT_UPGRADER_PROGRAM), args, po);
    ASSERT_TRUE(r.bExited) << r.output.constData();
    EXPECT_EQ(r.nExitCode, CRQMS80VXUpgradeApp::kExitInstalled) << r.output.constData();
    EXPECT_TRUE(pPlayer->state() == QProcess::NotRunning || pPlayer->waitForFinished(5000));
    EXPECT_EQ(pPlayer->exitStatus(), QProcess::NormalExit) << r.output.constData();
    EXPECT_TRUE(kttest::ReadAll(log).contains("closed " + QByteArray::number(nPlayerPid)));
    EXPECT_TRUE(pCamera->state() == QProcess::NotRunning || pCamera->waitForFinished(5000));
    EXPECT_EQ(pCamera->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(pCamera->exitCode(), 0);
    EXPECT_EQ(GetExeFileVersion(Prog(QStringLiteral("KT420Mini"))), QStringLiteral("1.2.0.0"));
    EXPECT_EQ(kttest::ReadAll(Docs(QStringLiteral("Utility/mixer.txt"))), QByteArray("mixer"));
    // The player was started again, without arguments.
    auto starts = [&] {
        QList<QByteArray> out;
        for (const QByteArray& line : kttest::ReadAll(log).split('\n')) {
            if (line.startsWith("started"))
                out.append(line);
        }
        return out;
    };
    bool bRestarted = false;
    QElapsedTimer waited;
    waited.start();
    while (!bRestarted && waited.elapsed() < kttest::WaitLimitMs(10000)) {
        bRestarted = starts().size() >= 2;
        if (!bRestarted)
            QThread::msleep(25);
    }
    ASSERT_TRUE(bRestarted) << kttest::ReadAll(log).constData();
    EXPECT_TRUE(starts().last().endsWith(" 0")) << starts().last().constData();

    // A damaged payload: the program says so in its exit code and installs nothing.
    ASSERT_TRUE(kttest::WriteAll(Payload(kPayloadMedia), "junk"));
    const platform::ProcessResult bad = platform::RunProcess(QStringLiteral(KT_UPGRADER_PROGRAM), args, po);
    ASSERT_TRUE(bad.bExited);
    EXPECT_EQ(bad.nExitCode, CRQMS80VXUpgradeApp::kExitFailed);
    EXPECT_TRUE(bad.output.contains("does not match its hash")) << bad.output.constData();
}

}  // namespace
