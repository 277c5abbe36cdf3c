// What the frame writes when it closes: the panel settings always, window positions only when not
// minimised and when positions are saved.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>

#include "common/TestUtil.h"
#include "mainframe/MainFrame.h"
#include "shell/IniFile.h"

TEST(FrameClose, PanelSettingsAlwaysPositionsOnlyWhenAsked)
{
    const QString strDir = kttest::MakeTempFolder("frameclose");
    const struct {
        const char* szName;
        int nSavePosition;  // -1: the key is absent
        bool bMinimized;
        bool bPositions;
    } cases[] = {
        {"positions saved", 1, false, true},
        {"minimised", 1, true, false},
        {"switched off", 0, false, false},
        {"key absent", -1, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szName);
        const QString strPath = QDir(strDir).filePath(QString::fromLatin1(c.szName) + ".ini");
        CIniFile ini(strPath);
        if (c.nSavePosition >= 0)
            ini.WriteInt("Settings", "SavePosition", c.nSavePosition);
        CMainFrame frame;
        frame.SetVolumePos(0, 73);
        frame.SetVocalPos(2);
        frame.Utilities().SetStandbyTitle("Hello|Venue");
        frame.SetMinimized(c.bMinimized);
        frame.SaveFrameSettings(ini);
        CIniFile back(strPath);
        EXPECT_EQ(back.GetInt("PanelControl", "nVolumePos", -1), 73);
        EXPECT_EQ(back.GetInt("PanelControl", "nVocalPos", -1), 2);
        EXPECT_EQ(back.GetInt("PanelControl", "bShowScreen", -1), 1);
        EXPECT_EQ(back.ReadString("Settings", "StandbyTitle"), "Hello|Venue");
        EXPECT_EQ(back.GetInt("CMainFrame\\Frame", "nWidth", -1) > 0, c.bPositions);
        EXPECT_EQ(!back.ReadString("CMainFrame", "WP").isEmpty(), c.bPositions);
        EXPECT_TRUE(back.ReadString("CDrawSecondary", "WP").isEmpty());
    }
}

TEST(FrameClose, SizeAndMoveArmTheRedraw)
{
    CMainFrame frame;
    frame.SetRedrawCountdown(0);
    frame.show();
    frame.resize(700, 500);
    QCoreApplication::processEvents();
    EXPECT_EQ(frame.GetRedrawCountdown(), 6);
}
