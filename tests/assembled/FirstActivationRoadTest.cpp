// The player's first activation: the log says the start is through, a fresh install starts with the
// panel's defaults, and a user's own panel choices from the last close are kept.
#include "assembled/RemoteRoad.h"
#include "shell/IniFile.h"

using namespace assembled;

namespace {

class FirstActivationRoad : public PlayerFixture {
protected:
    int IniInt(const char* szKey) const
    {
        CIniFile ini(IniPath());
        return ini.GetInt(QStringLiteral("PanelControl"), QString::fromLatin1(szKey), -99);
    }
};

TEST_F(FirstActivationRoad, AFreshInstallStartsWithThePanelDefaultsAndLogsTheStartOnce)
{
    const qsizetype nMark = RunLog().size();
    ASSERT_TRUE(StartPlayer());
    Frame()->activateWindow();
    ASSERT_TRUE(
        RunUntil([&] { return RunLog().mid(nMark).contains("CMainFrame::OnActivateApp() 1.START OK"); }, 10000));
    // Another activation is no first one.
    Frame()->clearFocus();
    Frame()->activateWindow();
    Pump(300);
    EXPECT_EQ(RunLog().mid(nMark).count("1.START OK"), 1);
    ASSERT_EQ(StopPlayer(), 0);
    const struct {
        const char* key;
        int value;
    } defaults[] = {{"bShowFileBrowser", 1}, {"bShowScreen", 1}, {"bToggleBackG", 1},
                    {"bToggleForeG", 1},     {"nVolumePos", 50}, {"nInterludePos", 50}};
    for (const auto& d : defaults)
        EXPECT_EQ(IniInt(d.key), d.value) << d.key;
}

TEST_F(FirstActivationRoad, TheUsersOwnPanelChoicesFromTheLastCloseAreKept)
{
    // A later run: the first run's own defaults are behind it.
    SetIni("Settings", "SavePosition", "1");
    SetIni("PanelControl", "nVolumePos", "30");
    SetIni("PanelControl", "nInterludePos", "70");
    SetIni("PanelControl", "bToggleBackG", "0");
    SetIni("PanelControl", "bToggleForeG", "0");
    const qsizetype nMark = RunLog().size();
    ASSERT_TRUE(StartPlayer());
    Frame()->activateWindow();
    ASSERT_TRUE(RunUntil([&] { return RunLog().mid(nMark).contains("1.START OK"); }, 10000));
    ASSERT_EQ(StopPlayer(), 0);
    EXPECT_EQ(IniInt("nVolumePos"), 30);
    EXPECT_EQ(IniInt("nInterludePos"), 70);
    EXPECT_EQ(IniInt("bToggleBackG"), 0);
    EXPECT_EQ(IniInt("bToggleForeG"), 0);
}

}  // namespace

namespace {

class StartUpdateRoad : public PlayerFixture {};

// The start runs main()'s update step: an upgrader left in the local update folder is looked at, and
// (unsigned, with no release version beside the test's program to be newer than) not run; the player
// starts as usual.
TEST_F(StartUpdateRoad, TheStartLooksForALocalUpgraderAndRunsNoUnsignedOne)
{
    const QString folder = Folder("index/zemoupdate");
    {
        QFile txt(folder + "/update.txt");
        ASSERT_TRUE(txt.open(QIODevice::WriteOnly));
        txt.write("KT420Mini : 99.0.0\r\n");
        QFile upgrader(folder + "/KT420MiniUpgrade");
        ASSERT_TRUE(upgrader.open(QIODevice::WriteOnly));
        upgrader.write("#!/bin/sh\ntouch \"$0.ran\"\n");
        upgrader.setPermissions(upgrader.permissions() | QFileDevice::ExeOwner);
    }
    const qsizetype nMark = RunLog().size();
    ASSERT_TRUE(StartPlayer());
    const QByteArray log = RunLog().mid(nMark);
    EXPECT_TRUE(log.contains("strUpdate(99.0.0)")) << log.right(3000).constData();
    Pump(300);
    EXPECT_FALSE(QFile::exists(folder + "/KT420MiniUpgrade.ran"));
    EXPECT_NE(Frame(), nullptr);
    EXPECT_EQ(StopPlayer(), 0);
}

}  // namespace
