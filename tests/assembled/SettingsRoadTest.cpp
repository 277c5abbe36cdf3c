// Tools > Setting as the operator meets it after OK: the web back end follows "Start Trellis" and the
// streaming switch (started again, or only stopped with the web server off), the settings file keeps them, and the
// screen recorder's capture region is written afresh.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCheckBox>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <signal.h>

#include "assembled/RemoteRoad.h"
#include "mainframe/MainFrame.h"
#include "platform/RegistryStore.h"
#include "settings/prefs/SAPrefsDialog.h"
#include "shell/IniFile.h"
#include "shell/Paths.h"
#include "shell/WebRedirector.h"

using namespace assembled;

namespace {

const QString kCaptureKey = QStringLiteral("Software\\screen-capture-recorder");

// Alive and not a zombie waiting to be reaped.
bool ProcessRuns(pid_t pid)
{
    if (pid <= 0 || ::kill(pid, 0) != 0)
        return false;
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    return f.open(QIODevice::ReadOnly) && !f.readAll().contains("State:\tZ");
}

DWORD CaptureWidth()
{
    DWORD w = 0;
    platform::RegReadDword(platform::RegistryRoot::CurrentUser, kCaptureKey, QStringLiteral("capture_width"), w);
    return w;
}

struct SwitchCase {
    const char* pszName;
    int bWebServer, bStreaming;        // at the start
    int bNewWebServer, bNewStreaming;  // switched while the dialog is open
    bool bRunsAfter, bRestarted, bRegionWritten;
};

void PrintTo(const SwitchCase& c, std::ostream* pOut)
{
    *pOut << c.pszName;
}

class SettingsRoad : public PlayerFixture, public ::testing::WithParamInterface<SwitchCase> {
protected:
    // Opens Tools > Setting, lets fnMeanwhile run while the dialog is up and confirms it with OK.
    void ConfirmSettings(const std::function<void(CSAPrefsDialog*)>& fnMeanwhile)
    {
        QAction* pSetting = MenuAction(Frame(), "Tools", "Setting");
        ASSERT_NE(pSetting, nullptr);
        DriveModal([&] { pSetting->trigger(); },
                   [&](QWidget* p) {
                       auto* pDlg = qobject_cast<CSAPrefsDialog*>(p);
                       ASSERT_NE(pDlg, nullptr);
                       fnMeanwhile(pDlg);
                       QTest::mouseClick(pDlg->GetOkButton(), Qt::LeftButton);
                   });
    }
    // "Start Trellis" on the Server & Browser page, clicked when it does not show the wanted state.
    static void SwitchWebServer(CSAPrefsDialog* pDlg, int bOn)
    {
        QTreeWidget* pTree = pDlg->GetTree();
        const QList<QTreeWidgetItem*> items = pTree->findItems(QStringLiteral("Server & Browser"), Qt::MatchExactly);
        ASSERT_FALSE(items.isEmpty());
        QTest::mouseClick(pTree->viewport(), Qt::LeftButton, {}, pTree->visualItemRect(items[0]).center());
        ASSERT_TRUE(RunUntil([&] { return pDlg->GetCaptionBar()->GetText() == QLatin1String("Server & Browser"); }));
        QCheckBox* pBox = nullptr;
        for (QCheckBox* p : pDlg->findChildren<QCheckBox*>(QStringLiteral("1288")))
            if (p->isVisible())
                pBox = p;
        ASSERT_NE(pBox, nullptr);
        ASSERT_TRUE(pBox->isEnabled());
        if (pBox->isChecked() != (bOn != 0))
            QTest::mouseClick(pBox, Qt::LeftButton, {}, QPoint(6, pBox->height() / 2));
        EXPECT_EQ(pBox->isChecked(), bOn != 0);
    }
    pid_t BackEndPid() const { return App()->m_pWebRedirector ? App()->m_pWebRedirector->ChildProcessId() : 0; }
};

TEST_P(SettingsRoad, TheWebBackEndFollowsItsSwitchesAfterOk)
{
    const SwitchCase& c = GetParam();
    {
        ASSERT_TRUE(WriteSongbook(Root(), {{101, "Blue Harbour", "The Testers", 4.0}}));
        const quint16 nPort = FreeLoopbackPort();
        ASSERT_NE(nPort, 0);
        SetIni("Settings", "bEnableWebServer", QString::number(c.bWebServer));
        SetIni("Settings", "bEnableStreaming", QString::number(c.bStreaming));
        SetIni("Settings", "strLocalHost", "127.0.0.1");
        SetIni("Settings", "strLocalPort", QString::number(nPort));
        ASSERT_TRUE(StartPlayer());
        if (c.bWebServer) {
            ASSERT_NE(App()->m_pWebRedirector, nullptr) << "the player did not start its web back end";
            ASSERT_TRUE(RunUntil([&] { return Frame()->ListServices().IsWebSocketConnected(); }, 30000));
        } else {
            ASSERT_EQ(App()->m_pWebRedirector, nullptr);
        }
        const pid_t pidBefore = BackEndPid();
        // A stale region: a rewrite puts the real one there.
        for (const char* pszValue : {"start_x", "start_y", "capture_width", "capture_height"})
            ASSERT_TRUE(platform::RegWriteDword(platform::RegistryRoot::CurrentUser, kCaptureKey,
                                                QString::fromLatin1(pszValue), 0));

        // The back end by its switch on the page; streaming has none, so it is switched beside the dialog.
        ConfirmSettings([&](CSAPrefsDialog* pDlg) {
            SwitchWebServer(pDlg, c.bNewWebServer);
            App()->m_bEnableStreaming = c.bNewStreaming;
        });

        CIniFile* pIni = GetAppIniFile();
        ASSERT_NE(pIni, nullptr);
        EXPECT_EQ(pIni->GetInt("Settings", "bEnableWebServer", -1), c.bNewWebServer);
        EXPECT_EQ(pIni->GetInt("Settings", "bEnableStreaming", -1), c.bNewStreaming);
        EXPECT_EQ(App()->m_pWebRedirector != nullptr, c.bRunsAfter);
        if (c.bRunsAfter) {
            EXPECT_TRUE(ProcessRuns(BackEndPid()));
            EXPECT_EQ(BackEndPid() != pidBefore, c.bRestarted);
            // The link finds the back end again.
            EXPECT_TRUE(RunUntil([&] { return Frame()->ListServices().IsWebSocketConnected(); }, 30000));
        }
        if (pidBefore && (c.bRestarted || !c.bRunsAfter)) {
            EXPECT_TRUE(RunUntil([&] { return !ProcessRuns(pidBefore); }, 20000)) << "the old back end still runs";
        }
        EXPECT_EQ(CaptureWidth() != 0, c.bRegionWritten);
        EXPECT_EQ(StopPlayer(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Switches, SettingsRoad,
    ::testing::Values(SwitchCase{"StreamingOnRestartsTheRunningBackEnd", 1, 0, 1, 1, true, true, true},
                      SwitchCase{"WebServerOffOnlyStopsIt", 1, 1, 0, 1, false, false, true},
                      SwitchCase{"WebServerOnStartsIt", 0, 0, 1, 0, true, true, true},
                      SwitchCase{"NothingSwitchedLeavesItRunning", 1, 0, 1, 0, true, false, false}),
    [](const ::testing::TestParamInfo<SwitchCase>& info) { return std::string(info.param.pszName); });

}  // namespace
