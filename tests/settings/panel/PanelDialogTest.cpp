// The control panel: every button and slider posts its command with the right lParam, the step
// limits, drag tracking, mute memory, the light button, silence and the state the frame writes back.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QSpinBox>
#include <QTest>

#include "platform/Messages.h"
#include "settings/panel/PanelCommands.h"
#include "settings/panel/PanelDialog.h"
#include "settings/panel/PanelTestUtil.h"
#include "shell/controls/AdvCheckBox.h"
#include "shell/controls/ColorSlider.h"
#include "shell/controls/ColorStatic.h"

using namespace paneltest;
using namespace panelcmd;

namespace {

// Operates the control panel by mouse, by keyboard and through its handlers, and checks what
// reaches the frame. A posted command carries an apply flag in the low word of lParam and the
// slider position in the high word. The recording frame does not act on a command, so a slider
// keeps its position until the test sets it or calls one of the Show methods, as the real frame
// would. One test uses a registered window handle instead, to see the messages pass through the
// event queue.
class PanelTest : public ::testing::Test {
protected:
    CPanelTestIni m_ini{QStringLiteral("panel")};
    CRecordingPanelFrame m_frame;
    // Held by pointer so that a test can destroy the panel early and look at what it left in the
    // settings file. Declared after the frame, it is destroyed before it.
    std::unique_ptr<CPanelDialog> m_pPanel = std::make_unique<CPanelDialog>(m_frame);

    void Click(int nId)
    {
        // A failed ASSERT returns from Click() only; the calling test goes on.
        QAbstractButton* pButton = m_pPanel->GetButton(nId);
        ASSERT_NE(pButton, nullptr) << nId;
        QTest::mouseClick(pButton, Qt::LeftButton);
    }
};

TEST_F(PanelTest, ButtonsPostTheirCodes)
{
    struct Case {
        int nId;
        WORD nCode;
        LPARAM lParam;
    };
    // The transport buttons send 1 and the toggles send 0. The caption buttons of tempo, pitch and
    // sync send an applied slider command with the neutral position: 10, 6 and 75, the values
    // these sliders start with.
    const Case cases[] = {
        {1012, PLAY, 1},
        {1038, PAUSE, 1},
        {1015, STOP, 1},
        {1013, PREV, 1},
        {1014, NEXT, 1},
        {1031, REPEAT, 0},
        {1016, BACKGROUND, 0},
        {1022, FOREGROUND, 0},
        {1032, SCREEN, 0},
        {1020, VOCAL, 0},
        {1021, RANDOM, 0},
        {1124, EQ_AUDIO, 0},
        {1039, PLAY_MODE, 0},
        {1123, FANFARE_TAB, 0},
        {1019, TEMPO, SliderLParam(1, 10)},
        {1018, PITCH, SliderLParam(1, 6)},
        {1027, SYNC, SliderLParam(1, 75)},
    };
    for (const Case& c : cases) {
        // Cleared for each button, so a size of 1 proves that one click posts exactly one command.
        m_frame.Clear();
        Click(c.nId);
        ASSERT_EQ(m_frame.m_posted.size(), 1u) << c.nId;
        EXPECT_EQ(m_frame.Last().nCode, c.nCode) << c.nId;
        EXPECT_EQ(m_frame.Last().lParam, c.lParam) << c.nId;
    }
}

// A window that collects the panel notifications. m_got is declared before m_hWnd, so the list
// exists by the time the object is registered and can be called. Messages other than the
// notification are dropped.
class CFrameReceiver : public QObject, public platform::IWindowProc {
public:
    std::vector<std::pair<WPARAM, LPARAM>> m_got;
    HWND m_hWnd = platform::RegisterWindow(this, this);
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_USER_THREAD_NOTIFY)
            m_got.emplace_back(wParam, lParam);
        return 0;
    }
};

TEST(PanelServices, CommandsArePostedToTheFrameHandle)
{
    CPanelTestIni ini(QStringLiteral("panel-post"));
    // Declared before the services and the panel, so the handle's owner outlives both.
    CFrameReceiver receiver;
    CPanelFrameServices services(receiver.m_hWnd);
    CPanelDialog panel(services);
    QTest::mouseClick(panel.GetButton(1012), Qt::LeftButton);
    // The carried position 0 is not what gets posted: this slider reports its own position, still
    // at the starting 75.
    panel.OnSliderScroll(1011, CPanelDialog::SB_THUMBPOSITION, 0);
    EXPECT_TRUE(receiver.m_got.empty()) << "posted, not sent";
    // WaitUntil() runs the event loop, and only then are the two queued messages delivered, in the
    // order they were posted.
    ASSERT_TRUE(WaitUntil([&] { return receiver.m_got.size() == 2; }));
    // wParam holds 4 in the low word for both messages and the command code in the high word: 3
    // for the click, 35 for the sync slider.
    EXPECT_EQ(receiver.m_got[0].first, static_cast<WPARAM>(MAKELONG(4, 3)));
    EXPECT_EQ(receiver.m_got[0].second, 1);
    EXPECT_EQ(receiver.m_got[1].first, static_cast<WPARAM>(MAKELONG(4, 35)));
    EXPECT_EQ(receiver.m_got[1].second, static_cast<LPARAM>(MAKELONG(1, 75)));
}

// The scales run downwards: position 0 is the highest value, so '+' lowers the position and '-'
// raises it. Each end is tried in both directions, once where the step is cut off and once where
// it is free.
TEST_F(PanelTest, StepButtonsClampAtTheEnds)
{
    struct Case {
        int nSlider, nPlus, nMinus, nMax;
        WORD nCode;
    };
    const Case cases[] = {
        {1008, 1033, 1024, 100, VOLUME}, {1028, 1040, 1037, 100, INTERLUDE_VOLUME},
        {1010, 1023, 1006, 20, TEMPO},   {1009, 1004, 1002, 12, PITCH},
        {1011, 1029, 1003, 150, SYNC},
    };
    for (const Case& c : cases) {
        CColorSlider* pSlider = m_pPanel->GetSlider(c.nSlider);
        ASSERT_NE(pSlider, nullptr);
        EXPECT_EQ(pSlider->maximum(), c.nMax);
        // The frame writes the positions back; here the test does.
        pSlider->setValue(0);
        m_frame.Clear();
        Click(c.nPlus);
        EXPECT_EQ(m_frame.Last().nCode, c.nCode);
        EXPECT_EQ(m_frame.Last().Flag(), 1);
        EXPECT_EQ(m_frame.Last().Pos(), 0) << "'+' at 0 posts 0 again";
        // The slider still stands at 0, so one step down the scale posts 0 + 1.
        Click(c.nMinus);
        EXPECT_EQ(m_frame.Last().Pos(), 1);
        pSlider->setValue(c.nMax);
        // One step further would be 101 on the volume slider; it is held at 100.
        Click(c.nMinus);
        EXPECT_EQ(m_frame.Last().Pos(), c.nMax) << "'-' at the maximum posts the maximum";
        // Counted from the maximum again: 99 for volume, 19 for tempo, 11 for pitch.
        Click(c.nPlus);
        EXPECT_EQ(m_frame.Last().Pos(), c.nMax - 1);
    }
}

TEST_F(PanelTest, HotKeyHandlersActAsTheButtons)
{
    m_pPanel->GetSlider(1008)->setValue(40);
    m_pPanel->GetSlider(1010)->setValue(10);
    m_pPanel->GetSlider(1009)->setValue(6);
    m_pPanel->OnVolumeUp();
    EXPECT_EQ(m_frame.Last().nCode, VOLUME);
    EXPECT_EQ(m_frame.Last().Pos(), 39);
    // The command before it did not move the slider. The step is again taken from 40, which gives
    // 41 and not 40.
    m_pPanel->OnVolumeDown();
    EXPECT_EQ(m_frame.Last().Pos(), 41);
    m_pPanel->OnTempoUp();
    EXPECT_EQ(m_frame.Last().nCode, TEMPO);
    EXPECT_EQ(m_frame.Last().Pos(), 9);
    m_pPanel->OnTempoDown();
    EXPECT_EQ(m_frame.Last().Pos(), 11);
    m_pPanel->OnPitchUp();
    EXPECT_EQ(m_frame.Last().nCode, PITCH);
    EXPECT_EQ(m_frame.Last().Pos(), 5);
    m_pPanel->OnPitchDown();
    EXPECT_EQ(m_frame.Last().Pos(), 7);
}

TEST_F(PanelTest, DragPostsOnlyChangesThenOneApply)
{
    // Tracks the starting position once, so the drag below begins with a known last position. Its
    // post is cleared away before counting.
    m_pPanel->OnSliderScroll(1008, CPanelDialog::SB_THUMBTRACK, 0);
    const int positions[] = {20, 21, 21, 22, 22, 22, 30};
    CColorSlider* pSlider = m_pPanel->GetSlider(1008);
    m_frame.Clear();
    for (int n : positions) {
        pSlider->setSliderPosition(n);
        m_pPanel->OnSliderScroll(1008, CPanelDialog::SB_THUMBTRACK, 0);
    }
    // Repeats are dropped: 20, 21, 21, 22, 22, 22, 30 leaves 20, 21, 22 and 30.
    ASSERT_EQ(m_frame.m_posted.size(), 4u);
    for (const Posted& p : m_frame.m_posted) {
        EXPECT_EQ(p.nCode, VOLUME);
        EXPECT_EQ(p.Flag(), 0);
    }
    EXPECT_EQ(m_frame.m_posted[3].Pos(), 30);
    // The release posts 30 although 30 was the last position tracked, because the apply flag has
    // to reach the frame.
    m_pPanel->OnSliderScroll(1008, CPanelDialog::SB_THUMBPOSITION, 0);
    EXPECT_EQ(m_frame.Last().Flag(), 1);
    EXPECT_EQ(m_frame.Last().Pos(), 30);
    // After the release the same position tracked again is posted again.
    m_pPanel->OnSliderScroll(1008, CPanelDialog::SB_THUMBTRACK, 0);
    EXPECT_EQ(m_frame.Last().Flag(), 0);
    // Codes above thumb tracking are ignored.
    const size_t n = m_frame.m_posted.size();
    // Sent to a slider that has not been tracked in this test, so it cannot be the check for
    // repeated positions that keeps them from posting.
    for (int nCode : {CPanelDialog::SB_TOP, CPanelDialog::SB_BOTTOM, CPanelDialog::SB_ENDSCROLL})
        m_pPanel->OnSliderScroll(1011, nCode, 0);
    EXPECT_EQ(m_frame.m_posted.size(), n);
}

TEST_F(PanelTest, PositionSliderUsesTheCarriedPosition)
{
    // The slider itself stands at 0, so 65 can only come from the third argument. The other
    // sliders ignore that argument and report their own position.
    m_pPanel->OnSliderScroll(1007, CPanelDialog::SB_THUMBTRACK, 65);
    EXPECT_EQ(m_frame.Last().nCode, POSITION);
    EXPECT_EQ(m_frame.Last().Flag(), 0);
    EXPECT_EQ(m_frame.Last().Pos(), 65);
    m_pPanel->OnSliderScroll(1007, CPanelDialog::SB_THUMBTRACK, 65);
    EXPECT_EQ(m_frame.m_posted.size(), 1u);
    // Anything but tracking applies at once, and the carried 0 is used as it is, with no page step
    // added.
    m_pPanel->OnSliderScroll(1007, CPanelDialog::SB_PAGEDOWN, 0);
    EXPECT_EQ(m_frame.Last().Flag(), 1);
    EXPECT_EQ(m_frame.Last().Pos(), 0);
}

TEST_F(PanelTest, KeyboardStepOnAVerticalSliderPostsTheNewPosition)
{
    CColorSlider* pSlider = m_pPanel->GetSlider(1009);
    pSlider->setFocus();
    pSlider->setValue(6);
    // From 6, the middle of 0 to 12, a step in either direction changes the value. The command
    // must carry the position after the step, so it is compared with the slider and not with a
    // fixed number.
    QTest::keyClick(pSlider, Qt::Key_Up);
    ASSERT_FALSE(m_frame.m_posted.empty());
    EXPECT_EQ(m_frame.Last().nCode, PITCH);
    EXPECT_EQ(m_frame.Last().Flag(), 1);
    EXPECT_EQ(m_frame.Last().Pos(), pSlider->value());
    EXPECT_NE(pSlider->value(), 6);
}

// Positions are 100 minus the level, so muting posts 100 and restoring level 70 posts 30. The
// first click remembers the level and the second one uses it up. Both volumes run through the same
// steps, each with its own memory.
TEST_F(PanelTest, MuteRemembersTheLevelBeforeTheFirstClick)
{
    for (int nWhich : {0, 1}) {
        const int nId = nWhich ? 1030 : 1017;
        const WORD nCode = nWhich ? INTERLUDE_VOLUME : VOLUME;
        m_frame.SetVolumeLevel(nWhich, 70);
        Click(nId);
        EXPECT_EQ(m_frame.Last().nCode, nCode);
        EXPECT_EQ(m_frame.Last().Pos(), 100);
        // The test plays the frame here: it sets the level that the mute command would have led
        // to.
        m_frame.SetVolumeLevel(nWhich, 0);
        Click(nId);
        EXPECT_EQ(m_frame.Last().Pos(), 30) << "restores 70, not the muted level";
        // -1 means nothing is remembered, so the next click mutes again.
        EXPECT_EQ(m_frame.RememberedLevel(nWhich), -1);
        // Moved while muted: the remembered level still wins.
        m_frame.SetVolumeLevel(nWhich, 55);
        Click(nId);
        // The second click restores the remembered 55 and posts 100 - 55 = 45. Going by the
        // present level 20 it would post 80.
        m_frame.SetVolumeLevel(nWhich, 20);
        Click(nId);
        EXPECT_EQ(m_frame.Last().Pos(), 45);
    }
}

TEST_F(PanelTest, ForegroundButtonFollowsItsCaption)
{
    m_pPanel->SetRecordMode(1);
    EXPECT_EQ(m_pPanel->GetButton(1022)->text(), QStringLiteral("Record"));
    EXPECT_EQ(m_pPanel->GetButton(1022)->toolTip(), QStringLiteral("Record On/Off (Shift+F6)"));
    Click(1022);
    EXPECT_EQ(m_frame.Last().nCode, RECORD);
    m_pPanel->SetRecordMode(0);
    // The handler called directly must choose the same command as a click does in that mode.
    m_pPanel->OnForeGround();
    EXPECT_EQ(m_frame.Last().nCode, FOREGROUND);
    EXPECT_EQ(m_pPanel->GetButton(1022)->toolTip(), QStringLiteral("Foreground Graphic On/Off (Shift+F6)"));
}

TEST_F(PanelTest, LightButtonCyclesAndSendsTheCommands)
{
    // Three states, so the fourth click is back at the first caption.
    const char* captions[] = {"Light Off", "Light On", "Light Auto", "Light Off"};
    for (const char* psz : captions) {
        Click(1036);
        EXPECT_EQ(m_pPanel->GetButton(1036)->text(), QString::fromLatin1(psz));
    }
    // Four clicks give three commands, so one step of the cycle sends nothing. They go out as
    // command strings, not as posted panel commands.
    EXPECT_EQ(m_frame.m_arrCalls, QStringList({"cmd:HI00:50", "cmd:HI01:50", "cmd:HI00:50"}));
    EXPECT_TRUE(m_frame.m_posted.empty());
}

TEST_F(PanelTest, MessageButtonSelectsTheListWhenLightIsOff)
{
    // Set after the panel was built, so the flag has to be read later than in the constructor.
    m_frame.m_bLightAuto = false;
    Click(1036);
    Click(1035);
    Click(1034);
    // The number after a path is the node passed with it: 2 for the message folder, 1 for the
    // picture folder. The third button asks for virtual folder kind 0 with no subfolder.
    EXPECT_EQ(m_frame.m_arrCalls,
              QStringList({"select:ZEMO Karaoke/Message/:2", "select:ZEMO Karaoke/Picture/:1", "folder:0:"}));
    EXPECT_EQ(m_pPanel->GetButton(1036)->text(), QStringLiteral("Message"));
    EXPECT_TRUE(m_frame.m_posted.empty());
}

TEST_F(PanelTest, SilenceShowsItsValueOnlyWhenEnabledAndIsStored)
{
    auto* pText = qobject_cast<CColorStatic*>(m_pPanel->GetDlgItem(1087));
    auto* pSpin = qobject_cast<QSpinBox*>(m_pPanel->GetDlgItem(1083));
    auto* pCheck = qobject_cast<CAdvCheckBox*>(m_pPanel->GetDlgItem(1085));
    ASSERT_TRUE(pText && pSpin && pCheck);
    // While silence is off the text is a dot, which keeps it apart from an enabled value of 0.
    EXPECT_EQ(pText->GetText(), QStringLiteral("."));
    EXPECT_FALSE(pSpin->isEnabled());
    QTest::mouseClick(pCheck, Qt::LeftButton);
    EXPECT_EQ(m_pPanel->IsSilenceEnabled(), 1);
    EXPECT_TRUE(pSpin->isEnabled());
    EXPECT_EQ(pText->GetText(), QStringLiteral("0"));
    for (int i = 0; i < 3; ++i)
        pSpin->stepDown();
    EXPECT_EQ(pText->GetText(), QStringLiteral("-3"));
    EXPECT_EQ(m_pPanel->GetSilenceValue(), -3);
    // Destroyed before the file is read and before the next panel is built, so the values seen
    // below can only have come through the file. The fallback -1 differs from both expected
    // values.
    m_pPanel.reset();
    EXPECT_EQ(m_ini.File().GetInt("CPanelDialog", "bSilenceEnable", -1), 1);
    EXPECT_EQ(m_ini.File().GetInt("CPanelDialog", "nSilencePos", -1), -3);

    // A rebuilt panel shows the stored value.
    CPanelDialog again(m_frame);
    EXPECT_EQ(qobject_cast<CColorStatic*>(again.GetDlgItem(1087))->GetText(), QStringLiteral("-3"));
    EXPECT_EQ(again.GetSilenceValue(), -3);
}

TEST(PanelSettings, SilenceOutOfRangeStartsAtZero)
{
    CPanelTestIni ini(QStringLiteral("panel-range"));
    CRecordingPanelFrame frame;
    // 9 and -6 lie outside the range and "abc" is no number. All three start at 0; an outside
    // value is not pulled to the nearest limit.
    for (const char* psz : {"9", "-6", "abc"}) {
        // Both keys are written anew in each round, since the panel of the round before stores its
        // own state in them. Silence is enabled so that the text shows the number and not the dot.
        ini.File().WriteString("CPanelDialog", "bSilenceEnable", "1");
        ini.File().WriteString("CPanelDialog", "nSilencePos", psz);
        CPanelDialog panel(frame);
        EXPECT_EQ(panel.GetSilenceValue(), 0) << psz;
        EXPECT_EQ(qobject_cast<CColorStatic*>(panel.GetDlgItem(1087))->GetText(), QStringLiteral("0"));
    }
}

TEST_F(PanelTest, FrameWriteBackShowsCaptionsAndKeepsADraggedSlider)
{
    // Position 100 is level 0 and reads as Mute; position 30 is level 70.
    m_pPanel->ShowVolume(100);
    EXPECT_EQ(m_pPanel->GetButton(1017)->text(), QStringLiteral("Mute"));
    m_pPanel->ShowVolume(30);
    EXPECT_EQ(m_pPanel->GetButton(1017)->text(), QStringLiteral("70.Vol"));
    EXPECT_EQ(m_pPanel->GetSlider(1008)->value(), 30);
    EXPECT_EQ(m_pPanel->GetSlider(1008)->toolTip(), QStringLiteral("70"));
    m_pPanel->ShowInterludeVolume(100);
    EXPECT_EQ(m_pPanel->GetButton(1030)->text(), QStringLiteral("Mute"));
    m_pPanel->ShowTempo(10);
    EXPECT_EQ(m_pPanel->GetButton(1019)->text(), QStringLiteral("Tempo"));
    // 10 - 7 = 3 steps above neutral. The button caption leaves out the plus sign, the tooltip has
    // it.
    m_pPanel->ShowTempo(7);
    EXPECT_EQ(m_pPanel->GetButton(1019)->text(), QStringLiteral("3.Temp"));
    EXPECT_EQ(m_pPanel->GetSlider(1010)->toolTip(), QStringLiteral("+3"));
    // 6 - 8 = -2, as higher positions are lower pitches.
    m_pPanel->ShowPitch(8);
    EXPECT_EQ(m_pPanel->GetButton(1018)->text(), QStringLiteral("-2.Pitch"));
    EXPECT_EQ(m_pPanel->GetSlider(1009)->toolTip(), QStringLiteral("-2"));
    m_pPanel->ShowSync(75);
    EXPECT_EQ(m_pPanel->GetButton(1027)->text(), QStringLiteral("Sync"));
    m_pPanel->SetPositionRange(300);
    // The position counts seconds: 125 = 2 * 60 + 5, shown as 2:05.
    m_pPanel->ShowPosition(125);
    EXPECT_EQ(m_pPanel->GetSlider(1007)->value(), 125);
    EXPECT_EQ(m_pPanel->GetSlider(1007)->toolTip(), QStringLiteral("2:05"));
    m_pPanel->SetPlayModeText(1);
    EXPECT_EQ(m_pPanel->GetButton(1039)->text(), QStringLiteral("Single"));
    m_pPanel->SetPlayModeText(0);
    EXPECT_EQ(m_pPanel->GetButton(1039)->text(), QStringLiteral("Continue"));

    CColorSlider* pSlider = m_pPanel->GetSlider(1011);
    // Marks the slider as held by the mouse. The write-back then changes the tooltip, 75 - 10 =
    // +65, but leaves the handle where the user has it.
    pSlider->setSliderDown(true);
    m_pPanel->ShowSync(10);
    EXPECT_NE(pSlider->value(), 10) << "a slider the user drags is not moved";
    EXPECT_EQ(pSlider->toolTip(), QStringLiteral("+65"));
    EXPECT_TRUE(m_frame.m_posted.empty()) << "write-back posts nothing";
}

TEST_F(PanelTest, StartsWithTheSliderTable)
{
    struct Case {
        int nId, nMax, nPage, nStart;
        const char* pszTip;
    };
    // Apart from the position slider, each one starts in the middle of its range, which is the
    // neutral 0 for tempo, pitch and sync and level 50 for the two volumes.
    const Case cases[] = {{1007, 180, 3, 0, "0"}, {1008, 100, 5, 50, "50"}, {1028, 100, 5, 50, "50"},
                          {1010, 20, 1, 10, "0"}, {1009, 12, 1, 6, "0"},    {1011, 150, 1, 75, "0"}};
    for (const Case& c : cases) {
        CColorSlider* p = m_pPanel->GetSlider(c.nId);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->maximum(), c.nMax);
        EXPECT_EQ(p->pageStep(), c.nPage);
        EXPECT_EQ(p->value(), c.nStart);
        EXPECT_EQ(p->toolTip(), QString::fromLatin1(c.pszTip));
    }
    // Asked relative to the panel, because the panel itself is not shown and isVisible() would be
    // false for every child.
    EXPECT_FALSE(m_pPanel->GetDlgItem(1080)->isVisibleTo(m_pPanel.get()));
    EXPECT_FALSE(m_pPanel->GetDlgItem(1082)->isVisibleTo(m_pPanel.get()));
}

}  // namespace
