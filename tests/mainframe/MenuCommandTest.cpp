// Menu commands: the configuration files, the screen toggle without a screen, the idle cancel and
// the input-hook keys.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMenuBar>

#include <atomic>

#include "common/TestUtil.h"
#include "mainframe/MainFrame.h"
#include "platform/RegistryStore.h"
#include "shell/Paths.h"

// Runs the menu and keyboard handlers straight on a locally built CMainFrame and checks the
// outcome through getters, files, the registry store and the global cancel flag. The frame is new
// in each test, but the ini file in the documents folder, the registry value and the flag live
// outside it. The tests therefore write the ini before saving from it and clear the flag before
// using it.
extern std::atomic<int> g_bCancelJob;

TEST(MenuCommands, SaveAndLoadConfig)
{
    const QString strIni = GetDocumentsAppPath("KT420Mini.ini");
    QDir().mkpath(QFileInfo(strIni).absolutePath());
    ASSERT_TRUE(kttest::WriteAll(strIni, QByteArray("[Settings]\nSavePosition=1\n")));
    CMainFrame frame;
    const QString strTarget = QDir(kttest::MakeTempFolder("config")).filePath("Mine.ini");
    // The target already holds other bytes, so the exact comparison below shows that saving
    // replaces the content and does not append to it.
    ASSERT_TRUE(kttest::WriteAll(strTarget, QByteArray("old")));
    ASSERT_TRUE(frame.SaveConfigTo(strTarget));
    EXPECT_EQ(kttest::ReadAll(strTarget), QByteArray("[Settings]\nSavePosition=1\n"));
    EXPECT_EQ(frame.RememberedConfig(), strTarget);
    EXPECT_FALSE(QFile::exists(strTarget + ".tmp"));
    // A folder that cannot be written keeps the remembered file as it was.
    EXPECT_FALSE(frame.SaveConfigTo("/nonexistent-folder/x.ini"));
    EXPECT_EQ(frame.RememberedConfig(), strTarget);

    EXPECT_FALSE(frame.LoadConfigFrom(strTarget + ".missing"));
    ASSERT_TRUE(frame.LoadConfigFrom(strTarget));
    QString strChange;
    // A successful load is observed through the registry: the path of the chosen file must stand
    // in the "Change" value under the Settings key.
    platform::RegReadString(platform::RegistryRoot::CurrentUser, CTunedeckApp::ProfileKey("Settings"), "Change",
                            strChange);
    EXPECT_EQ(strChange, strTarget);
}

TEST(MenuCommands, ScreenViewWithoutAScreenAndIdleCancel)
{
    CMainFrame frame;
    // Taken before the call, so the check holds whatever state the panel starts in.
    const int bShow = frame.Panel().GetShowScreen();
    frame.OnViewScreen();
    EXPECT_EQ(frame.Panel().GetShowScreen(), bShow);
    // Cleared first so that a 1 can only come from OnStatusCancel, and cleared again afterwards
    // because the flag is global and would otherwise reach later tests as a cancel.
    g_bCancelJob = 0;
    frame.OnStatusCancel();
    EXPECT_EQ(g_bCancelJob.load(), 1);
    g_bCancelJob = 0;
    QStringList menus;
    for (QAction* p : frame.menuBar()->actions())
        menus << p->text();
    EXPECT_EQ(menus, (QStringList{"&File", "&View", "&Tools", "&Help"}));
}

TEST(MenuCommands, InputHookKeys)
{
    // Pairs of virtual key and expected code. The digit row is checked at both ends, 48 to 50 and
    // 57 to 59, an offset of 2; a key without a hot key, such as 65, gives 0.
    const std::pair<int, int> table[] = {{48, 50},  {57, 59}, {8, 60},  {13, 3},  {181, 3}, {33, 44},
                                         {34, 45},  {37, 38}, {38, 41}, {39, 39}, {40, 40}, {113, 6},
                                         {179, 13}, {180, 4}, {114, 0}, {176, 0}, {65, 0}};
    for (const auto& [nVk, nCode] : table)
        EXPECT_EQ(CMainFrame::HookKeyToHotKey(nVk), nCode) << nVk;
    // Without a covering screen the hook's keys do nothing; the message is always taken.
    CMainFrame frame;
    EXPECT_EQ(frame.OnKeyboardUserMsg(53), 1);
    EXPECT_EQ(frame.NumberEntry().GetTypedNumber(), 0);
    CMainFrame::CommSettings comm = frame.GetCommSettings();
    // The settings are read, changed in one field and written back, so the others keep their
    // values. No screen is set here either, yet with power mode on code 93 starts the power entry.
    comm.bPowerMode = true;
    frame.SetCommSettings(comm);
    frame.OnKeyboardUserMsg(93);
    EXPECT_TRUE(frame.NumberEntry().GetPowerEntry());
}
