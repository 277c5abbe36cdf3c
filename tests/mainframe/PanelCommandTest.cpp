// The panel commands of modes and sliders, the band gains as the message's own copy, and the
// communication settings.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

#include "mainframe/MainFrame.h"

namespace {

// Sends panel commands and notification messages to a CMainFrame and reads the results back from
// the frame and its panel, so no window needs to be clicked. Slider commands carry everything in
// one LPARAM: the position from bit 16 up and the release flag in bit 0, so position 100 released
// is 100 * 65536 + 1 = 6553601. Larger data, such as band gains, travels as a message payload
// instead. The tests press commands in sequence on one frame, so later expectations often depend
// on the mode left by earlier ones.
LPARAM Slider(int nPosition, bool bReleased = true)
{
    return static_cast<LPARAM>(static_cast<unsigned>(nPosition) << 16 | (bReleased ? 1u : 0u));
}

}  // namespace

TEST(PanelCommands, VolumeTempoPitchAndSyncSliders)
{
    CMainFrame frame;
    // The volume slider runs from the top down: volume = 100 - position, held at 0 or above.
    // Position 250 would give -150 and ends at 0.
    frame.DispatchPanelCommand(32, Slider(100));
    EXPECT_EQ(frame.GetVolumePos(0), 0);
    EXPECT_EQ(frame.Panel().GetVolumeButton(), "Mute");
    frame.DispatchPanelCommand(32, Slider(0));
    EXPECT_EQ(frame.GetVolumePos(0), 100);
    EXPECT_EQ(frame.Panel().GetVolumeButton(), "100.Vol");
    frame.DispatchPanelCommand(32, Slider(250));  // beyond the slider: volume 0
    EXPECT_EQ(frame.GetVolumePos(0), 0);
    // Dragging shows the tooltip only.
    frame.DispatchPanelCommand(32, Slider(30, false));
    EXPECT_EQ(frame.GetVolumePos(0), 0);
    // The tooltip already shows the value the position would give, 100 - 30 = 70, while the volume
    // above stays at 0 until the slider is released.
    EXPECT_EQ(frame.Panel().GetSliderTip(), "70");

    // Steps are 10 - position. A step up counts 5 percent and a step down 2.5 percent, so position
    // 0 gives 10 * 5 = 50 and position 20 gives -10 * 2.5 = -25.
    const struct {
        int nPosition;
        int nSteps;
        float fTempo;
        const char* szButton;
    } tempo[] = {{20, -10, -25.0f, "-10.Temp"},
                 {0, 10, 50.0f, "10.Temp"},
                 {10, 0, 0.0f, "Tempo"},
                 {12, -2, -5.0f, "-2.Temp"}};
    for (const auto& t : tempo) {
        frame.DispatchPanelCommand(33, Slider(t.nPosition));
        EXPECT_EQ(frame.GetTempoSteps(), t.nSteps);
        EXPECT_FLOAT_EQ(frame.GetTempo(), t.fTempo);
        EXPECT_EQ(frame.Panel().GetTempoButton(), t.szButton);
    }
    // Steps are 6 - position and stop at -6: position 13 would give -7 and 40 would give -34. The
    // pair {4, 2} has to stay last, because the button text checked after the loop comes from it.
    const std::pair<int, int> pitch[] = {{0, 6}, {6, 0}, {12, -6}, {13, -6}, {40, -6}, {4, 2}};
    for (const auto& [nPosition, nSteps] : pitch) {
        frame.DispatchPanelCommand(34, Slider(nPosition));
        EXPECT_EQ(frame.GetPitchSteps(), nSteps) << nPosition;
    }
    EXPECT_EQ(frame.Panel().GetPitchButton(), "2.Pitch");
    // Centred on position 75: steps are 75 - position, and 151 is held at -75 instead of reaching
    // -76.
    const std::pair<int, int> sync[] = {{75, 0}, {0, 75}, {150, -75}, {151, -75}, {100, -25}};
    for (const auto& [nPosition, nSteps] : sync) {
        frame.DispatchPanelCommand(35, Slider(nPosition));
        EXPECT_EQ(frame.GetSyncSteps(), nSteps) << nPosition;
        EXPECT_FLOAT_EQ(frame.GetSyncOffset(), static_cast<float>(nSteps));
    }
}

TEST(PanelCommands, ModesCycleAndNoticesAreOneShot)
{
    CMainFrame frame;
    std::vector<int> repeat;
    for (int i = 0; i < 4; ++i) {
        frame.DispatchPanelCommand(9, 0);
        repeat.push_back(frame.Panel().GetRepeatMode());
    }
    // Three states in a ring; the fourth press shows the wrap from 0 back to 1.
    EXPECT_EQ(repeat, (std::vector<int>{1, 2, 0, 1}));
    // Without ticked videos or cameras the background alternates off and picture only.
    frame.SetBackgroundMode(0);
    std::vector<int> back;
    for (int i = 0; i < 4; ++i) {
        frame.DispatchPanelCommand(10, 0);
        back.push_back(frame.GetBackgroundMode());
    }
    EXPECT_EQ(back, (std::vector<int>{1, 0, 1, 0}));
    // With videos ticked, mode 2 joins the ring. The previous loop ended in mode 0, which is why
    // this one begins with 1.
    frame.Panel().SetCheckedVideos(2);
    back.clear();
    for (int i = 0; i < 4; ++i) {
        frame.DispatchPanelCommand(10, 0);
        back.push_back(frame.GetBackgroundMode());
    }
    EXPECT_EQ(back, (std::vector<int>{1, 2, 0, 1}));
    // Vocal: three modes, two with the MIDI panel.
    frame.SetVocalPos(0);
    frame.DispatchPanelCommand(13, 0);
    frame.DispatchPanelCommand(13, 0);
    EXPECT_EQ(frame.GetVocalPos(), 2);
    // The position is still 2 here, which the two-mode ring does not contain; the next press lands
    // on 1 and the presses after it alternate 0 and 1.
    frame.Panel().SetMidiPanel(1);
    std::vector<int> vocal;
    for (int i = 0; i < 3; ++i) {
        frame.DispatchPanelCommand(13, 0);
        vocal.push_back(frame.GetVocalPos());
    }
    EXPECT_EQ(vocal, (std::vector<int>{1, 0, 1}));

    frame.SetSinglePlay(false);
    // The notice is written only while this flag is set, and command 16 uses it up. Command 14
    // still switches random play on but leaves the old text standing.
    frame.Panel().SetModeNoticeDue(1);
    frame.DispatchPanelCommand(16, 0);
    EXPECT_EQ(frame.IsSinglePlay(), 1);
    EXPECT_EQ(frame.Panel().GetModeNotice(), "PlayMode|Single");
    EXPECT_EQ(frame.Panel().GetModeNoticeType(), 8);
    frame.DispatchPanelCommand(14, 0);  // the flag was used up: no new notice
    EXPECT_EQ(frame.Panel().GetModeNotice(), "PlayMode|Single");
    EXPECT_EQ(frame.Panel().GetRandom(), 1);
}

TEST(PanelCommands, BandGainsComeAsACopyAndAreBounded)
{
    CMainFrame frame;
    // Covers each way a gain can be treated: values in range pass, 100 and -100 are held at 24 and
    // -24, and NaN becomes 0. NaN fails every ordered comparison, so a plain range check would not
    // catch it.
    std::array<float, 8> gains{1, -2, 3, -4, 100, -100, std::numeric_limits<float>::quiet_NaN(), 0.5f};
    frame.SendMessage(WM_USER_THREAD_NOTIFY, NotifyWParam(4, 74), 0,
                      platform::MakePayload<std::array<float, 8>>(gains));
    EXPECT_EQ(frame.Panel().GetBandGains(), (std::array<float, 8>{1, -2, 3, -4, 24, -24, 0, 0.5f}));
    // An address in lParam is never read.
    frame.SendMessage(WM_USER_THREAD_NOTIFY, NotifyWParam(4, 74), 0x1234);
    // The message without a payload left the gains of the one before it in place.
    EXPECT_EQ(frame.Panel().GetBandGains()[0], 1.0f);
    // The six parts are held to 0..127, so -5 becomes 0 and 300 becomes 127.
    frame.SendMessage(WM_USER_THREAD_NOTIFY, NotifyWParam(4, 80), 0,
                      platform::MakePayload<std::array<int, 6>>(std::array<int, 6>{100, 64, -5, 300, 0, 127}));
    EXPECT_EQ(frame.Panel().GetMidiParts(), (std::array<int, 6>{100, 64, 0, 127, 0, 127}));
    EXPECT_EQ(frame.Panel().GetMidiPartsPending(), 1);
    frame.DispatchPanelCommand(72, 1);
    EXPECT_TRUE(frame.IsEqualizerOn());
}

TEST(PanelCommands, CommunicationSettings)
{
    // One string each for the bill acceptor, the power mode and the control port. The leading word
    // switches the feature, and the key=value items after it fill its numbers.
    auto s = CMainFrame::ParseCommSettings("Enable,credit=4,karaoke=2,music=1,disc=3", "Enable,power=4321",
                                           "Enable,COM1");
    EXPECT_TRUE(s.bBillAcceptor);
    EXPECT_EQ(s.nCredit, 4);
    EXPECT_EQ(s.nKaraoke, 2);
    EXPECT_EQ(s.nMusic, 1);
    EXPECT_EQ(s.nDisc, 3);
    EXPECT_TRUE(s.bPowerMode);
    EXPECT_EQ(s.strPowerCode, "4321");
    EXPECT_TRUE(s.bControlPort);
    s = CMainFrame::ParseCommSettings("Disable,credit=4,karaoke=2,music=1", QString(), "Disable");
    EXPECT_FALSE(s.bBillAcceptor);
    // This string has no disc item, so the count is 0; s was assigned anew and keeps nothing of
    // the 3 parsed before.
    EXPECT_EQ(s.nDisc, 0);
    EXPECT_FALSE(s.bPowerMode);
    EXPECT_TRUE(s.strPowerCode.isEmpty());  // no built-in code
    EXPECT_FALSE(s.bControlPort);
    // An enabled power mode without a four-digit code stays off.
    for (const char* sz : {"Enable", "Enable,power=12", "Enable,power=12ab"}) {
        // "12ab" has the right length but is not all digits, so checking the length alone would
        // let it through.
        s = CMainFrame::ParseCommSettings(QString(), sz, QString());
        EXPECT_FALSE(s.bPowerMode) << sz;
        EXPECT_TRUE(s.strPowerCode.isEmpty()) << sz;
    }
}

extern int g_nEnableButtons;

TEST(PanelCommands, ControlPortSwitchesTheDiscButton)
{
    CMainFrame frame;
    // All three low bits are set first because the mask is global. Binary 111 must become 110,
    // which shows that bit 0 belongs to the disc button and the other two are left alone.
    g_nEnableButtons = 0x7;
    EXPECT_EQ(frame.InitControlPort(), 0);  // no application: no settings, port off
    EXPECT_EQ(g_nEnableButtons, 0x6);       // only the disc bit goes
}
