// What the touch list is told of the player's state: its own switches, the coin and bill settings and
// the power-code entry, as the touch list's window receives them when it announces itself.
#include "assembled/RemoteRoad.h"
#include "common/TestUtil.h"
#include "remote/companions/TapboardWindow.h"
#include "shell/IniFile.h"

using namespace assembled;

namespace {

// One run of the parameterized test: the settings go into the ini file before the player starts,
// and each expected part is then searched for separately in the state line, so a case names just
// the fields it is about.
struct StateCase {
    const char* pszName;
    std::vector<std::array<const char*, 3>> settings;  // section, key, value
    std::vector<const char*> expected;                 // parts of the state line
};

// Parts that run across a bracket also pin what lies between two groups: "Coin(0,0,0)Mixer(" holds
// only when no Power group is there, while the PowerCode case expects "Power(0,0,)" in that place.
// VocalOutOfRange expects the same third Ctrl value, 2, for a stored 57 as VocalRight does for a
// stored 2.
const StateCase kCases[] = {
    {"Defaults",
     {},
     {"Stop;Setting(0,0,)0,0,1,0,0,0,Ctrl(0,0,0,0),RGMode(0,0,0,1,1),Bill(0,0,0,0,0),Coin(0,0,0)Mixer("}},
    {"TouchListSwitches",
     {{"Settings\\Tapboard", "bControlPanel", "1"},
      {"Settings\\Tapboard", "bCancelButton", "1"},
      {"Settings\\Tapboard", "bEnableKeyboard", "1"},
      {"Settings\\Tapboard", "bOSK", "1"},
      {"Settings\\Tapboard", "bDisplayLyric", "1"},
      {"Settings\\Tapboard", "nIndexPosition", "33"},
      {"Settings\\Tapboard", "bControlButton", "1"},
      {"Settings\\Tapboard", "bNewControlPanel", "1"}},
     {"Setting(1,1,)2,1,1,3,1,1,Ctrl("}},
    {"BillAcceptor",
     {{"Comm-Settings", "BillAccepter", "Enable,credit=2,karaoke=3,music=4,disc=5"}},
     {"Bill(1,2,3,4,5),Coin(0,0,0)"}},
    {"VocalRight", {{"PanelControl", "nVocalPos", "2"}}, {"Ctrl(0,0,2,0)"}},
    {"VocalOutOfRange", {{"PanelControl", "nVocalPos", "57"}}, {"Ctrl(0,0,2,0)"}},
    {"PowerCode", {{"Comm-Settings", "PowerCode", "Enable,power=4321"}}, {"Coin(0,0,0)Power(0,0,)Mixer("}},
};

class TouchListFixture : public PlayerFixture {
protected:
    // The state line the touch list's window gets once it announces itself to the running player.
    static QString AnnouncedState(CTapboardWindow& tapboard)
    {
        // The result of the wait is dropped, so after ten seconds without "Mixer(" the line comes
        // back as it stands, perhaps empty. Callers must check for "Mixer(" before they judge any
        // other part.
        tapboard.show();
        tapboard.Announce();
        RunUntil([&] { return tapboard.State().strDeviceState.contains("Mixer("); }, 10000);
        return tapboard.State().strDeviceState;
    }
};

class TouchListState : public TouchListFixture, public ::testing::WithParamInterface<StateCase> {};
// A TEST_F has no parameter to read, so this test gets its own fixture and shares AnnouncedState
// through the common base.
class QuitPassword : public TouchListFixture {};

}  // namespace

TEST_P(TouchListState, TheTouchListIsToldThePlayersSettings)
{
    ASSERT_TRUE(WriteSongbook(Root(), {{101, "Blue Harbour", "The Testers", 5.0}}));
    // Not the first run: the window settings of the file are kept.
    SetIni("Settings", "SavePosition", "1");
    for (const auto& s : GetParam().settings)
        SetIni(s[0], s[1], s[2]);
    ASSERT_TRUE(StartPlayer());
    CTapboardWindow tapboard;
    const QString strLine = AnnouncedState(tapboard);
    ASSERT_TRUE(strLine.contains("Mixer(")) << strLine.toStdString();
    for (const char* psz : GetParam().expected)
        EXPECT_TRUE(strLine.contains(QLatin1String(psz))) << psz << " not in " << strLine.toStdString();
    tapboard.close();
    EXPECT_EQ(StopPlayer(), 0);
}

INSTANTIATE_TEST_SUITE_P(Settings, TouchListState, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<StateCase>& info) {
                             // GoogleTest appends this name to the test's name, so each pszName
                             // must be unique and made of letters and digits.
                             return std::string(info.param.pszName);
                         });

TEST_F(QuitPassword, ReachesTheTouchListOnlyAsItsDigest)
{
    SetIni("Settings", "SavePosition", "1");
    SetIni("Settings\\Tapboard", "bQuitPassword", "1");
    SetIni("Settings\\Tapboard", "szPassword", "7391");
    ASSERT_TRUE(StartPlayer());
    CTapboardWindow tapboard;
    const QString strLine = AnnouncedState(tapboard);
    ASSERT_TRUE(strLine.contains("Mixer(")) << strLine.toStdString();
    // The ini file was given the plain 7391 before the start; what is read back here is what the
    // running player has left in its place.
    const QString strDigest = CIniFile(IniPath()).ReadString("Settings\\Tapboard", "szPassword");
    // An empty value would differ from 7391 too, and would turn the part sought below into
    // "Setting(0,0,)", the form a player without a password sends.
    ASSERT_FALSE(strDigest.isEmpty());
    EXPECT_NE(strDigest, QString("7391"));
    EXPECT_TRUE(strLine.contains("Setting(0,0," + strDigest + ")")) << strLine.toStdString();
    EXPECT_FALSE(kttest::HoldsCode(strLine, "7391")) << strLine.toStdString();
    tapboard.close();
    EXPECT_EQ(StopPlayer(), 0);
}
