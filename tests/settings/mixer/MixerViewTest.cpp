// Choosing the link from the settings, the texts for clients and the trace, without a device.
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "peers/SimMixer.h"
#include "settings/mixer/MixerMessages.h"
#include "settings/mixer/MixerPort.h"
#include "settings/mixer/MixerSocket.h"
#include "settings/mixer/MixerView.h"
#include "settings/mixer/MixerTestUtil.h"

using namespace mixertest;

namespace {

// OpenFromSettings returns 1 when no link is enabled. A settings file without the keys and one
// with both links stored as "Disable" must give the same result.
TEST(MixerLinkChoice, NeitherEnabledOpensNothing)
{
    CTestIni ini("choice-none");
    CMixerView view;
    EXPECT_EQ(view.OpenFromSettings(), 1);
    EXPECT_EQ(view.m_bClientMode, 0);
    EXPECT_EQ(view.GetSocket(), nullptr);
    EXPECT_FALSE(view.GetPort()->IsOpen());

    ini.Write("SerialPort", "Disable, COM1: baud=38400 data=8 parity=0 stop=0 flow=0");
    ini.Write("ClientPort", "Disable, 5001: 127.0.0.1");
    EXPECT_EQ(view.OpenFromSettings(), 1);
    EXPECT_EQ(view.GetSocket(), nullptr);
}

TEST(MixerLinkChoice, SerialWinsOverTcp)
{
    CTestIni ini("choice-serial");
    CSimTcpMixer server;
    ini.Write("SerialPort", "Enable, COM4: baud=9600 data=8 parity=0 stop=0 flow=0");
    ini.Write("SerialValue", "1,0x7ffff");
    // The network entry points at a server that really listens, so a wrong choice would show up as
    // a client there.
    ini.Write("ClientPort", QStringLiteral("Enable, %1: 127.0.0.1").arg(server.Port()));
    CMixerView view;
    EXPECT_EQ(view.OpenFromSettings(), 0);
    EXPECT_EQ(view.m_bClientMode, 0);
    EXPECT_EQ(view.GetSocket(), nullptr);
    EXPECT_EQ(view.m_strValue, QStringLiteral("1,0x7ffff"));
    // A connection attempt needs the event loop to get through. Without this pause HasClient would
    // be false whichever link had been chosen.
    Pump(50);
    EXPECT_FALSE(server.HasClient());
}

TEST(MixerLinkChoice, TcpWhenSerialIsDisabled)
{
    CTestIni ini("choice-tcp");
    CSimTcpMixer server;
    ini.Write("SerialPort", "Disable, COM4: baud=9600 data=8 parity=0 stop=0 flow=0");
    // The extra blanks around port and address are deliberate: the link's own reading must trim
    // them, or the peer address checked below would not match.
    ini.Write("ClientPort", QStringLiteral("Enable,  %1:  127.0.0.1 ").arg(server.Port()));
    ini.Write("ClientValue", "0x3f111");
    CMixerView view;
    EXPECT_EQ(view.OpenFromSettings(), 0);
    EXPECT_EQ(view.m_bClientMode, 1);
    ASSERT_NE(view.GetSocket(), nullptr);
    ASSERT_TRUE(WaitFor([&] { return view.m_bConnected == 1; }));
    EXPECT_EQ(view.GetSocket()->m_nPeerPort, server.Port());
    EXPECT_EQ(view.GetSocket()->m_strPeerAddress, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(view.GetValueText(), QStringLiteral("0x3f111"));
}

// A return value of 0 says that a link was chosen, not that it works, so callers have to look at
// GetSocket as well. The rows fail in turn for a host name, a part above 255, a missing address, a
// port that isn't a number and a port above 65535.
TEST(MixerLinkChoice, BadAddressOpensNoSocketButStillReportsAStart)
{
    CTestIni ini("choice-badaddr");
    const char* const kBad[] = {"Enable, 5001: mixer.example", "Enable, 5001: 300.1.1.1", "Enable, 5001",
                                "Enable, x: 127.0.0.1", "Enable, 70000: 127.0.0.1"};
    for (const char* pszSetting : kBad) {
        ini.Write("ClientPort", pszSetting);
        CMixerView view;
        EXPECT_EQ(view.OpenFromSettings(), 0) << pszSetting;
        EXPECT_EQ(view.m_bClientMode, 1);
        EXPECT_EQ(view.GetSocket(), nullptr) << pszSetting;
    }
}

TEST(MixerLinkChoice, ResetForgetsValuesAndCloses)
{
    CTestIni ini("choice-reset");
    CSimTcpMixer server;
    ini.Write("ClientPort", QStringLiteral("Enable, %1: 127.0.0.1").arg(server.Port()));
    ini.Write("ClientValue", "0x3f111");
    CMixerView view;
    view.OpenFromSettings();
    // The wait is for the values, not just for the connection; otherwise ResetLink might run with
    // nothing yet to forget and the checks below would prove nothing.
    ASSERT_TRUE(WaitFor([&] { return view.m_bValuesKnown == 1; }));
    view.ResetLink();
    EXPECT_EQ(view.m_bValuesKnown, 0);
    EXPECT_TRUE(view.m_strValue.isEmpty());
    EXPECT_EQ(view.GetSocket(), nullptr);
    EXPECT_EQ(view.m_bConnected, 0);
    EXPECT_EQ(view.BuildUpdateText(), QStringLiteral(";MixerUpdate()"));
    // And it opens again from the settings.
    ini.Write("ClientPort", "Disable, 5001: 127.0.0.1");
    EXPECT_EQ(view.OpenFromSettings(), 1);
}

// The serial form has an input number before the comma and the network form has only the mask.
// GetValueText returns the mask for both, and an empty text stays empty.
TEST(MixerTexts, ValueTextIsTheMaskPart)
{
    CMixerView view;
    view.m_strValue = "2,0x7ffff";
    EXPECT_EQ(view.GetValueText(), QStringLiteral("0x7ffff"));
    view.m_strValue = "0x3f111";
    EXPECT_EQ(view.GetValueText(), QStringLiteral("0x3f111"));
    view.m_strValue.clear();
    EXPECT_EQ(view.GetValueText(), QString());
}

TEST(MixerTexts, SerialTextsBeforeAndAfterTheValues)
{
    CMixerView view;
    EXPECT_EQ(view.BuildUpdateText("x"), QStringLiteral(";MixerUpdate(0,)"));
    EXPECT_EQ(view.BuildVolumeText(), QStringLiteral("Volume()"));
    CMixerPort& port = *view.GetPort();
    // Master at raw 41 (-20 dB, "ec"), balance 20, the rest at their floors; input 2.
    port.m_anValue[0] = 41;
    // Slot 19 holds the input. It is the first number in the update text and not part of the 38
    // characters, which cover slots 0 to 18 with two digits each.
    port.m_anValue[19] = 2;
    view.m_bValuesKnown = 1;
    const QString values = view.BuildSerialValueText();
    ASSERT_EQ(values.size(), 38);
    // Each pair of digits is a signed byte: ec is -20, 14 is 20, c3 is -61 and cd is -51.
    EXPECT_TRUE(values.startsWith("ec14c3cd"));
    EXPECT_EQ(view.BuildUpdateText(), ";MixerUpdate(2," + values + ")");
    EXPECT_EQ(view.BuildVolumeText(), "Volume(" + values + ")");
}

TEST(MixerTrace, CompleteLinesLeaveTheTail)
{
    CMixerView view;
    // The \r\n pair ends one line and adds no empty one. "b" has no line end yet, so it waits in
    // m_strTrace until the next text completes it as "bc".
    const QString first = QStringLiteral("a\r\nb");
    view.OnMixerLog(&first);
    EXPECT_EQ(view.m_strTrace, QStringLiteral("b"));
    ASSERT_EQ(view.GetTraceLines().size(), 1);
    EXPECT_TRUE(view.GetTraceLines().last().endsWith(" a"));
    const QString second = QStringLiteral("c\n");
    view.OnMixerLog(&second);
    EXPECT_TRUE(view.m_strTrace.isEmpty());
    EXPECT_TRUE(view.GetTraceLines().last().endsWith(" bc"));
    view.OnMixerLog(nullptr);
    EXPECT_EQ(view.GetTraceLines().size(), 2);
}

TEST(MixerTrace, PostedTextReachesTheView)
{
    CMixerView view;
    platform::PostMessage(view.GetSafeHwnd(), WM_MIXER_LOG, 0, 0, platform::MakePayload<QString>("one\rtwo"));
    // A message without a payload must be ignored. The short Pump below gives it time to arrive
    // before the trace is checked.
    platform::PostMessage(view.GetSafeHwnd(), WM_MIXER_LOG, 0, 0);
    ASSERT_TRUE(WaitFor([&] { return view.GetTraceLines().size() == 1; }));
    Pump(20);
    EXPECT_EQ(view.m_strTrace, QStringLiteral("two"));
    // The line numbers of the trace display: hh:mm:ss-mmm.
    EXPECT_TRUE(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d-\\d\\d\\d one$").match(view.GetTraceLines()[0]).hasMatch());
}

TEST(MixerTrace, LongTracesKeepABoundedHistory)
{
    CMixerView view;
    QString text;
    // All lines arrive in one text, so the limit must hold within a single call too. Numbering
    // starts at 0, which makes the last line kMaxTraceLines + 49; it has to be kept while older
    // ones go.
    for (int i = 0; i < CMixerView::kMaxTraceLines + 50; ++i)
        text += QStringLiteral("line %1\n").arg(i);
    view.OnMixerLog(&text);
    EXPECT_EQ(view.GetTraceLines().size(), CMixerView::kMaxTraceLines);
    EXPECT_TRUE(view.GetTraceLines().last().endsWith(QStringLiteral("line %1").arg(CMixerView::kMaxTraceLines + 49)));
}

TEST(MixerSocketState, MessageSetsTheConnectedFlag)
{
    CMixerView view;
    // SendMessage delivers before it returns, so the flag can be checked without running the event
    // loop. The state travels in the last argument.
    view.SendMessage(WM_SOCKET_STATE, 0, 1);
    EXPECT_EQ(view.m_bConnected, 1);
    view.SendMessage(WM_SOCKET_STATE, 0, 0);
    EXPECT_EQ(view.m_bConnected, 0);
}

}  // namespace

namespace {

// A stand-in main frame window that records the internal command messages it receives.
class CNoticeWindow : public QObject, public platform::CMessageWindow {
public:
    CNoticeWindow() { CreateMessageWindow(this); }
    ~CNoticeWindow() override { DestroyMessageWindow(); }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Other messages are left out of the record, so the counts in the test stand for notices
        // alone.
        if (message == WM_USER_THREAD_NOTIFY)
            m_arrNotices.append({wParam, lParam});
        return 0;
    }
    QList<QPair<WPARAM, LPARAM>> m_arrNotices;
};

TEST(MixerFrameNotice, ValueChangesReachTheFrameAsCase14)
{
    CNoticeWindow frameWindow;
    CMixerFrameServices services(frameWindow.GetSafeHwnd());
    CMixerView view(&services);
    // Three parameters are sent but only two notices are expected: 599 arrives as 18, 580 as 1,
    // and parameter 1 posts nothing. The Pump after the wait leaves time for an unwanted third
    // notice to turn up.
    view.SendParameter(599, 1);
    view.SendParameter(580, 1);
    view.SendParameter(1, 1);
    ASSERT_TRUE(WaitFor([&] { return frameWindow.m_arrNotices.size() == 2; }));
    Pump(20);
    ASSERT_EQ(frameWindow.m_arrNotices.size(), 2);
    EXPECT_EQ(LOWORD(frameWindow.m_arrNotices[0].first), NOTIFY_MIXER_UPDATE);
    EXPECT_EQ(HIWORD(frameWindow.m_arrNotices[0].first), 0);
    EXPECT_EQ(frameWindow.m_arrNotices[0].second, 18);
    EXPECT_EQ(frameWindow.m_arrNotices[1].second, 1);
    // Without a frame nothing is posted and nothing breaks.
    CMixerView alone;
    alone.SendParameter(599, 1);
}

}  // namespace
