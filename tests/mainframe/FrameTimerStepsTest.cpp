// The window timers' countdowns on a frame with a stepped clock: the web clients' notice goes after
// two seconds, and a monitor notice is looked at only once it settled for 750 ms; and what the
// streaming service's keep-alive does when it runs out.
#include <gtest/gtest.h>

#include <QGuiApplication>

#include "lists/SongList.h"
#include "mainframe/MainFrame.h"
#include "mainframe/remote/FrameRemote.h"
#include "screen/d3d/Monitors.h"

namespace {

class FrameTimerSteps : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_frame.Clock().SetNow([this] { return m_ms; });
        m_frame.SetQueueList(&m_queue);
    }
    void Tick3000(int n)
    {
        for (int i = 0; i < n; ++i)
            m_frame.OnTimer(3000);
    }
    CMainFrame m_frame;
    CSongList m_queue{LIST_ID_QUEUE};
    DWORD m_ms = 500000;
};

TEST_F(FrameTimerSteps, TheWebNoticeGoesAfterTwoSecondsAndANewOneStartsAgain)
{
    m_frame.SetRemoteNotice(QStringLiteral("Reserve"));
    Tick3000(7);
    EXPECT_EQ(m_frame.NumberEntry().GetRemoteNotice(), QStringLiteral("Reserve"));
    m_frame.SetRemoteNotice(QStringLiteral("Cancel"));
    Tick3000(7);
    EXPECT_EQ(m_frame.NumberEntry().GetRemoteNotice(), QStringLiteral("Cancel"));
    Tick3000(1);
    EXPECT_TRUE(m_frame.NumberEntry().GetRemoteNotice().isEmpty());
    Tick3000(20);
    EXPECT_TRUE(m_frame.NumberEntry().GetRemoteNotice().isEmpty());
}

TEST_F(FrameTimerSteps, AMonitorNoticeIsLookedAtOnlyAfterItSettled)
{
    struct Case {
        DWORD msAfter;
        bool bSkip;
        bool bStillPending;
    };
    for (const Case& c :
         {Case{300, false, true}, Case{750, false, true}, Case{751, false, false}, Case{2000, true, false}}) {
        SCOPED_TRACE(c.msAfter);
        m_frame.ArmDeviceCheck(c.bSkip);
        EXPECT_TRUE(m_frame.Devices().IsDisplayCheckPending());
        m_ms += c.msAfter;
        m_frame.OnTimer(3004);
        EXPECT_EQ(m_frame.Devices().IsDisplayCheckPending(), c.bStillPending);
        // The skip mark lasts for one look only.
        EXPECT_EQ(m_frame.Devices().IsDisplayCheckSkipped(), c.bStillPending && c.bSkip);
        m_ms += 1000;
        m_frame.OnTimer(3004);
        EXPECT_FALSE(m_frame.Devices().IsDisplayCheckPending());
        EXPECT_FALSE(m_frame.Devices().IsDisplayCheckSkipped());
    }
}

TEST_F(FrameTimerSteps, TheDisplaysProbeNamesEveryMonitorOfTheDesktop)
{
    const QStringList lines = CMainFrame::ProbeDisplays();
    ASSERT_EQ(lines.size(), QGuiApplication::screens().size());
    for (const QString& line : lines)
        EXPECT_TRUE(line.contains(u'x')) << line.toStdString();

    // A second monitor plugged in: one line each, with its size.
    MonitorDesc panel, hdmi;
    panel.strDevice = QStringLiteral("eDP-1");
    panel.rcMonitor = {0, 0, 1366, 768};
    panel.bPrimary = true;
    hdmi.strDevice = QStringLiteral("HDMI-1");
    hdmi.rcMonitor = {1366, 0, 1366 + 1920, 1080};
    SetMonitorProvider([&] { return QList<MonitorDesc>{panel, hdmi}; });
    const QStringList two = CMainFrame::ProbeDisplays();
    SetMonitorProvider({});
    EXPECT_EQ(two, (QStringList{QStringLiteral("eDP-1 1366x768"), QStringLiteral("HDMI-1 1920x1080")}));
}

TEST(CloudKeepAlive, RenewsTheSessionOnlyWhenItIsHeldAndNothingIsInTheWay)
{
    struct Case {
        bool bOnline, bToken, bCanLogin, bBusy;
        CloudKeepAlive expected;
    };
    const Case cases[] = {
        {true, true, true, false, CloudKeepAlive::Logget},   {true, true, true, true, CloudKeepAlive::Later},
        {false, true, true, false, CloudKeepAlive::Nothing}, {true, false, true, false, CloudKeepAlive::Nothing},
        {true, true, false, true, CloudKeepAlive::Nothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bOnline << c.bToken << c.bCanLogin << c.bBusy);
        EXPECT_EQ(CloudKeepAliveStep(c.bOnline, c.bToken, c.bCanLogin, c.bBusy), c.expected);
    }
}

}  // namespace
