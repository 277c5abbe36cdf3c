// The TCP link against the simulated mixer on loopback: banner, read-all, set lines one at a time,
// echoes, refusals, value reports, the reply poll and hostile input.
#include <gtest/gtest.h>

#include "peers/SimMixer.h"
#include "settings/mixer/MixerSocket.h"
#include "settings/mixer/MixerView.h"
#include "settings/mixer/MixerTestUtil.h"

using namespace mixertest;

namespace {

// Runs the view against a simulated mixer over a real loopback connection. Time, however, is the
// member m_dwNow, so reply waits run out only when a test moves it on, however slow the machine
// is.
class MixerClient : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_view.SetFrameServices(&m_frame);
        m_view.SetClock([this] { return m_dwNow; });
        // The 28 reply values are 10 to 37, all different, so a value stored in the wrong entry is
        // noticed.
        for (int i = 0; i < 28; ++i)
            m_server.m_anValues[i] = 10 + i;
    }

    // Returns as soon as the link is up. The read-all may still be under way, so tests that need
    // the values must wait for them or use OpenToValues.
    void Open()
    {
        m_ini.Write("ClientPort", QStringLiteral("Enable, %1: 127.0.0.1").arg(m_server.Port()));
        m_ini.Write("ClientValue", "0x3f111");
        ASSERT_EQ(m_view.OpenFromSettings(), 0);
        ASSERT_TRUE(WaitFor([&] { return m_view.m_bConnected == 1; }));
    }

    void OpenToValues()
    {
        Open();
        ASSERT_TRUE(WaitFor([&] { return m_view.m_bValuesKnown == 1 && m_view.m_nPending == 0; }));
        // Forgets the calls, updates and lines of the start-up, so a test sees only what it caused
        // itself.
        m_frame.m_arrCalls.clear();
        m_frame.m_arrUpdates.clear();
        m_server.m_arrLines.clear();
    }

    // Needs a live socket; after CloseClient the pointer is null.
    int Value(int nEntry) const { return m_view.GetSocket()->m_anValue[nEntry]; }

    CTestIni m_ini{"client"};
    CSimTcpMixer m_server;
    CRecordingFrame m_frame;
    // Declared after the server and the frame, so it is destroyed before them and never outlives
    // the frame it points to.
    CMixerView m_view;
    DWORD m_dwNow = 5000;
};

TEST_F(MixerClient, FreshTableHoldsTheStartValues)
{
    CMixerSocket socket(nullptr);
    // The table starts with six channels of five entries, so channel c begins at 5 * c. The single
    // values follow from entry 30.
    for (int c = 0; c < 6; ++c) {
        EXPECT_EQ(socket.m_anValue[5 * c + CMixerSocket::kV], 100);
        EXPECT_EQ(socket.m_anValue[5 * c + CMixerSocket::kM], 0);
        EXPECT_EQ(socket.m_anValue[5 * c + CMixerSocket::kLEQ], 50);
        EXPECT_EQ(socket.m_anValue[5 * c + CMixerSocket::kMEQ], 50);
        EXPECT_EQ(socket.m_anValue[5 * c + CMixerSocket::kHEQ], 50);
    }
    EXPECT_EQ(socket.m_anValue[CMixerSocket::kRGB], 3);
    EXPECT_EQ(socket.m_anValue[CMixerSocket::kK], 0);
    EXPECT_EQ(socket.m_anValue[CMixerSocket::kCAL], 0);
}

TEST_F(MixerClient, BannerThenReadAllMakesTheValuesKnown)
{
    // Before the values are known the text carries only a 0 and an empty field.
    EXPECT_EQ(m_view.BuildUpdateText(), QStringLiteral(";MixerUpdate(0,)"));
    Open();
    ASSERT_TRUE(WaitFor([&] { return m_view.m_bValuesKnown == 1; }));
    EXPECT_EQ(m_server.m_arrLines, QStringList{"*GALL!"});
    EXPECT_EQ(m_view.m_nGreeting, 0);
    EXPECT_EQ(m_view.m_nPending, 0);
    // Reply order: V 1-6, M 1-6, LEQ 1-3, MEQ 1-3, HEQ 1-3, K, EFT, RGB, HL, REC, CAM, CAL.
    for (int c = 0; c < 6; ++c) {
        // Reply position i holds 10 + i. The volumes take positions 0 to 5 and the M values 6 to
        // 11, so these start at 10 and 16.
        EXPECT_EQ(Value(5 * c + CMixerSocket::kV), 10 + c);
        EXPECT_EQ(Value(5 * c + CMixerSocket::kM), 16 + c);
    }
    for (int c = 0; c < 3; ++c) {
        // The EQ values are grouped by band, three channels each, at positions 12, 15 and 18,
        // which gives 22, 25 and 28.
        EXPECT_EQ(Value(5 * c + CMixerSocket::kLEQ), 22 + c);
        EXPECT_EQ(Value(5 * c + CMixerSocket::kMEQ), 25 + c);
        EXPECT_EQ(Value(5 * c + CMixerSocket::kHEQ), 28 + c);
    }
    // Channels 4-6 have no EQ in the reply and keep their start values.
    EXPECT_EQ(Value(5 * 3 + CMixerSocket::kLEQ), 50);
    EXPECT_EQ(Value(CMixerSocket::kK), 31);
    EXPECT_EQ(Value(CMixerSocket::kEFT), 32);
    EXPECT_EQ(Value(CMixerSocket::kRGB), 33);
    EXPECT_EQ(Value(CMixerSocket::kHL), 34);
    EXPECT_EQ(Value(CMixerSocket::kREC), 35);
    EXPECT_EQ(Value(CMixerSocket::kCAM), 36);
    EXPECT_EQ(Value(CMixerSocket::kCAL), 37);
    EXPECT_EQ(m_frame.m_arrCalls,
              (QStringList{"web:", "format:Mixer", "tap:1007:state-of-Mixer:ffffffff", "server", "render"}));

    const QString text = m_view.BuildClientValueText();
    // 31 values of two hex digits: four for each of six channels, then seven single ones. A
    // channel gives V, LEQ, MEQ and HEQ without M, so the first reads 0a 16 19 1c for 10, 22, 25
    // and 28.
    ASSERT_EQ(text.size(), 62);
    EXPECT_TRUE(
        text.startsWith("0a16191c"
                        "0b17"));
    // The single values follow the table order, not the reply order: 1f 22 20 21 is K 31, HL 34,
    // EFT 32 and RGB 33.
    EXPECT_TRUE(text.endsWith("1f222021232425"));
    EXPECT_EQ(m_view.BuildUpdateText(), ";MixerUpdate(" + text + ")");
    EXPECT_EQ(m_view.BuildVolumeText(), "Volume(" + text + ")");
}

TEST_F(MixerClient, ReferenceValueText)
{
    // In reply order: six volumes of 100, six M values of 0, nine EQ values of 50, then the single
    // ones with RGB at 3. In hex, 100 is 64 and 50 is 32; channels 4 to 6 show 32 from their start
    // values.
    m_server.m_anValues = {100, 100, 100, 100, 100, 100, 0,  0, 0, 0, 0, 0, 50, 50,
                           50,  50,  50,  50,  50,  50,  50, 0, 0, 3, 0, 0, 0,  0};
    Open();
    ASSERT_TRUE(WaitFor([&] { return m_view.m_bValuesKnown == 1; }));
    EXPECT_EQ(m_view.BuildClientValueText(), QString("64323232").repeated(6) + "00000003000000");
}

TEST_F(MixerClient, BannerInsideABatchQueuesReadAllAfterTheBatch)
{
    // With no banner on connecting and no automatic replies, the test decides when each arrives.
    m_server.m_strBanner.clear();
    m_server.m_bAutoReply = false;
    Open();
    m_view.QueueClientLine("*SV01-5!\r", 500);
    ASSERT_TRUE(WaitFor([&] { return m_server.m_arrLines.size() == 1; }));
    // Banner in the middle; the echo after it ends the pending set and would send the next line at once.
    m_server.Send("*GK-1!\r\nWelcome to DRAVOLT-ZEMO\r\n*okSV01-5!\r\n");
    ASSERT_TRUE(WaitFor([&] { return m_server.m_arrLines.size() == 2; }));
    EXPECT_EQ(m_server.m_arrLines, (QStringList{"*SV01-5!", "*GALL!"}));
    // The read-all has gone out and stays unanswered, so its state can be seen: pending is 2,
    // where a single set line gives 1, and the wait is 3000 instead of 500.
    EXPECT_EQ(m_view.m_nGreeting, 2);
    EXPECT_EQ(m_view.m_nPending, 2);
    EXPECT_EQ(m_view.m_nTimeout, 3000);
}

TEST_F(MixerClient, SetLinesOfEveryId)
{
    OpenToValues();
    struct Case {
        int nId;
        unsigned nValue;
        const char* pszLine;
    };
    // Channel ids count up from 640 in fours, in the order V, LEQ, MEQ, HEQ: 645 is 640 + 4 + 1,
    // LEQ of channel 2, and 663 is 640 + 20 + 3, HEQ of channel 6. Ids 664 to 670 are the single
    // values.
    const Case cases[] = {
        {640, 80, "*SV01-80!"}, {645, 60, "*SLEQ02-60!"}, {646, 1, "*SMEQ02-1!"}, {663, 7, "*SHEQ06-7!"},
        {660, 0, "*SV06-0!"},   {664, 2, "*SK-2!"},       {665, 1, "*SHL-1!"},    {666, 3, "*SEFT-3!"},
        {667, 4, "*SRGB-4!"},   {668, 1, "*SREC-1!"},     {669, 0, "*SCAM-0!"},   {670, 9, "*SCAL-9!"},
    };
    QStringList expected;
    for (const Case& c : cases) {
        m_view.SendClientCommand(c.nId, c.nValue);
        expected << c.pszLine;
    }
    // Ids without a line send nothing.
    for (int nId : {0, 639, 671, 529, -1})
        m_view.SendClientCommand(nId, 1);
    // Lines go out one per echo, so both the full count and an empty pending state are needed
    // before the table is checked.
    ASSERT_TRUE(WaitFor([&] { return m_server.m_arrLines.size() == expected.size() && m_view.m_nPending == 0; }));
    EXPECT_EQ(m_server.m_arrLines, expected);
    // Each echo was stored.
    EXPECT_EQ(Value(CMixerSocket::kV), 80);
    EXPECT_EQ(Value(5 + CMixerSocket::kLEQ), 60);
    EXPECT_EQ(Value(5 + CMixerSocket::kMEQ), 1);
    EXPECT_EQ(Value(25 + CMixerSocket::kHEQ), 7);
    EXPECT_EQ(Value(25 + CMixerSocket::kV), 0);
    EXPECT_EQ(Value(CMixerSocket::kCAL), 9);
    EXPECT_EQ(Value(CMixerSocket::kRGB), 4);
    EXPECT_EQ(m_frame.m_arrUpdates.size(), expected.size());
}

TEST_F(MixerClient, SecondCommandWaitsForTheFirstEcho)
{
    OpenToValues();
    m_server.m_bAutoReply = false;
    m_view.SendClientCommand(640, 80);
    m_view.SendClientCommand(645, 60);
    // The first line went out at once. The second waits with its reply time in front of the bar,
    // to be used when it is sent.
    EXPECT_EQ(m_view.m_aLineQueue, QStringList{"500|*SLEQ02-60!\r"});
    EXPECT_EQ(m_view.m_strPendingLine, QStringLiteral("*SV01-80!"));
    EXPECT_EQ(m_view.m_nPending, 1);
    ASSERT_TRUE(WaitFor([&] { return m_server.m_arrLines.size() == 1; }));
    // Gives a line sent too early the time to arrive, so that the unchanged count means something.
    Pump(30);
    EXPECT_EQ(m_server.m_arrLines.size(), 1);
    m_server.Send("*okSV01-80!\r");
    ASSERT_TRUE(WaitFor([&] { return m_server.m_arrLines.size() == 2; }));
    EXPECT_EQ(m_server.m_arrLines[1], QStringLiteral("*SLEQ02-60!"));
    EXPECT_EQ(Value(CMixerSocket::kV), 80);
    // A refusal drops the line; nothing is sent again.
    m_server.Send("*Nack\r");
    ASSERT_TRUE(WaitFor([&] { return m_view.m_nPending == 0; }));
    // Still 23, the value from the read-all: the table follows echoes, not the commands sent.
    EXPECT_EQ(Value(5 + CMixerSocket::kLEQ), 23);
    Pump(30);
    EXPECT_EQ(m_server.m_arrLines.size(), 2);
}

TEST_F(MixerClient, ReportsSetTheTable)
{
    OpenToValues();
    struct Case {
        const char* pszLine;
        int nEntry;
        int nValue;
        bool bUpdate;
    };
    // The entry is 5 * (channel - 1) plus the offset of the value: GV03 is 10 + 0 = 10 and GHEQ06
    // is 25 + 4 = 29. Letter case doesn't matter. A negative number is stored but announces no
    // update.
    const Case cases[] = {
        {"*GV03-75!", 10, 75, true},   {"*gv03-76!", 10, 76, true},  {"*GM02-1!", 6, 1, true},
        {"*GLEQ04-33!", 17, 33, true}, {"*GMEQ01-34!", 3, 34, true}, {"*GHEQ06-35!", 29, 35, true},
        {"*GK-4!", 30, 4, true},       {"*GHL-1!", 31, 1, true},     {"*GEFT-2!", 32, 2, true},
        {"*GRGB-5!", 33, 5, true},     {"*GREC-1!", 34, 1, true},    {"*GCAM-1!", 35, 1, true},
        {"*GCAL-1!", 36, 1, true},     {"*GV03--1!", 10, -1, false},
    };
    for (const Case& c : cases) {
        m_frame.m_arrUpdates.clear();
        // The bytes go straight to the parser, so no waiting is needed before the check.
        m_view.ProcessClientBytes(QByteArray(c.pszLine) + "\r");
        EXPECT_EQ(Value(c.nEntry), c.nValue) << c.pszLine;
        EXPECT_EQ(m_frame.m_arrUpdates.size(), c.bUpdate ? 1 : 0) << c.pszLine;
    }
}

TEST_F(MixerClient, ReportsOutsideTheTableChangeNothing)
{
    OpenToValues();
    const auto before = m_view.GetSocket()->m_anValue;
    m_server.m_bAutoReply = false;
    // Leaves one line pending, so that the last check can show an unknown report ending the wait.
    m_view.SendClientCommand(640, 1);
    ASSERT_EQ(m_view.m_nPending, 1);
    // Covers channels above and below the range, a missing channel, a channel number too large for
    // an int, unknown names, and lines cut off early.
    for (const char* pszLine : {"*GV99-1!", "*GV00-5!", "*GV-3!", "*GLEQ07-1!", "*GMEQ99999999999-1!", "*GXYZ-4!",
                                "*G!", "*okSV99-3!", "*okSLEQ00-1!", "*okS!", "*ok"})
        m_view.ProcessClientBytes(QByteArray(pszLine) + "\n");
    const auto after = m_view.GetSocket()->m_anValue;
    for (int i = 1; i < CMixerSocket::kValueCount; ++i)
        EXPECT_EQ(after[i], before[i]) << i;
    // An unknown report still ends the wait.
    EXPECT_EQ(m_view.m_nPending, 0);
}

TEST_F(MixerClient, LaterReadAllPostsOnlyOnChange)
{
    OpenToValues();
    // The server sends the same values again, so nothing differs and no update may be posted.
    m_view.QueueClientLine("*GALL!\r", 3000);
    ASSERT_TRUE(WaitFor([&] { return m_view.m_nPending == 0; }));
    EXPECT_TRUE(m_frame.m_arrUpdates.isEmpty());
    m_server.m_anValues[0] = 99;
    m_view.QueueClientLine("*GALL!\r", 3000);
    ASSERT_TRUE(WaitFor([&] { return m_view.m_nPending == 0 && !m_frame.m_arrUpdates.isEmpty(); }));
    EXPECT_EQ(Value(CMixerSocket::kV), 99);
    // A single changed value gives exactly one update, though the reply carries all 28.
    EXPECT_EQ(m_frame.m_arrUpdates, QList<int>{0});
    // No second announcement.
    EXPECT_FALSE(m_frame.m_arrCalls.contains("web:"));
}

TEST_F(MixerClient, NumberBeforeTheClosingMarkIsLeftOut)
{
    m_server.m_bAutoReply = false;
    Open();
    ASSERT_TRUE(WaitFor([&] { return m_server.m_arrLines.size() == 1; }));
    // The separator is a backslash and ends each of the first 27 numbers. The 28th runs into the
    // closing mark instead, so it is skipped and kCAL keeps its start value of 0.
    QByteArray reply = "*okGALL-";
    for (int i = 0; i < 27; ++i)
        reply += QByteArray::number(i + 1) + '\\';
    reply += "28!\r";
    m_server.Send(reply);
    ASSERT_TRUE(WaitFor([&] { return m_view.m_bValuesKnown == 1; }));
    EXPECT_EQ(Value(CMixerSocket::kCAM), 27);
    EXPECT_EQ(Value(CMixerSocket::kCAL), 0);
}

TEST_F(MixerClient, OtherAcknowledgementsStretchTheReadAllWait)
{
    m_server.m_bAutoReply = false;
    Open();
    ASSERT_TRUE(WaitFor([&] { return m_server.m_arrLines.size() == 1; }));
    EXPECT_EQ(m_view.m_nTimeout, 3000);
    // None of the three lines carries the values, so the read-all stays pending, and together they
    // stretch its wait from 3000 to 24000.
    m_server.Send("*ok\r*OK\r\n*okay\n");
    ASSERT_TRUE(WaitFor([&] { return m_view.m_nTimeout == 24000; }));
    EXPECT_EQ(m_view.m_nPending, 2);
    // The poll does not give up before the stretched time.
    m_dwNow += 20000;
    m_view.OnTimer(CMixerView::kTimerClientPoll);
    EXPECT_EQ(m_view.m_nPending, 2);
    // The time passed is now 24101. The poll gives up only when more than the wait plus 100 has
    // gone by, here 24100.
    m_dwNow += 4101;
    m_view.OnTimer(CMixerView::kTimerClientPoll);
    EXPECT_EQ(m_view.m_nPending, 0);
}

TEST_F(MixerClient, SilenceIsAbandonedAfterTheReplyTime)
{
    OpenToValues();
    m_server.m_bAutoReply = false;
    m_view.SendClientCommand(640, 1);
    m_view.SendClientCommand(641, 2);
    ASSERT_TRUE(WaitFor([&] { return m_server.m_arrLines.size() == 1; }));
    // 600 is the wait of 500 plus 100, which is still not too late; one unit more is.
    m_dwNow += 600;
    m_view.OnTimer(CMixerView::kTimerClientPoll);
    EXPECT_EQ(m_view.m_nPending, 1);
    m_dwNow += 1;
    m_view.OnTimer(CMixerView::kTimerClientPoll);
    // Giving up on the first line sends the next one from the queue, so a silent mixer doesn't
    // block later commands.
    EXPECT_EQ(m_view.m_strPendingLine, QStringLiteral("*SLEQ01-2!"));
    ASSERT_TRUE(WaitFor([&] { return m_server.m_arrLines.size() == 2; }));
    EXPECT_TRUE(m_view.m_aLineQueue.isEmpty());
}

TEST_F(MixerClient, ClosedConnectionKeepsItsQueueAndSocket)
{
    OpenToValues();
    m_server.m_bAutoReply = false;
    m_view.SendClientCommand(640, 1);
    m_view.SendClientCommand(641, 2);
    m_server.DropClient();
    ASSERT_TRUE(WaitFor([&] { return m_view.m_bConnected == 0; }));
    // A dropped link clears only the connected flags. The socket object stays until CloseClient.
    ASSERT_NE(m_view.GetSocket(), nullptr);
    EXPECT_EQ(m_view.GetSocket()->m_bConnected, 0);
    // The poll stops acting while unconnected.
    m_dwNow += 10000;
    m_view.OnTimer(CMixerView::kTimerClientPoll);
    // Although the reply time is long past, the line stays pending and the queue is untouched
    // while there is no connection.
    EXPECT_EQ(m_view.m_nPending, 1);
    EXPECT_EQ(m_view.m_aLineQueue.size(), 1);
    m_view.CloseClient();
    EXPECT_EQ(m_view.GetSocket(), nullptr);
    EXPECT_EQ(m_view.m_aLineQueue.size(), 1);
    // Commands while closed queue without a socket and without crashing.
    m_view.SendClientCommand(642, 3);
    // The pending line still blocks sending after the close, so the new command joins the one
    // already waiting.
    EXPECT_EQ(m_view.m_aLineQueue.size(), 2);
    EXPECT_EQ(m_view.BuildClientValueText(), QString());
}

TEST_F(MixerClient, RefusedConnectionLeavesTheValuesUnknown)
{
    quint16 nPort;
    {
        // The server lives just long enough to be given a port. After this block nothing listens
        // there, so connecting is refused.
        CSimTcpMixer gone;
        nPort = gone.Port();
    }
    m_ini.Write("ClientPort", QStringLiteral("Enable, %1: 127.0.0.1").arg(nPort));
    // Opening returns 0 all the same, because the connection is made in the background and the
    // refusal arrives later.
    EXPECT_EQ(m_view.OpenFromSettings(), 0);
    ASSERT_NE(m_view.GetSocket(), nullptr);
    Pump(100);
    EXPECT_EQ(m_view.m_bConnected, 0);
    EXPECT_EQ(m_view.m_bValuesKnown, 0);
}

TEST_F(MixerClient, EndlessLineIsDropped)
{
    OpenToValues();
    // Input with no line break is kept only up to the limit; beyond it the whole buffer is thrown
    // away.
    m_view.ProcessClientBytes(QByteArray(CMixerView::kMaxClientInput + 10, 'x'));
    EXPECT_TRUE(m_view.m_strClientInput.isEmpty());
    // The next complete line is read normally, so the dropped input leaves nothing behind that
    // could spoil it.
    m_view.ProcessClientBytes("*GK-6!\r");
    EXPECT_EQ(Value(CMixerSocket::kK), 6);
    // A long stream of lines without a break in between is fine.
    QByteArray many;
    for (int i = 0; i < 5000; ++i)
        many += "*GHL-" + QByteArray::number(i % 2) + "!\r\n";
    m_view.ProcessClientBytes(many);
    // The last line has i = 4999, which is odd, so the final value is 1.
    EXPECT_EQ(Value(CMixerSocket::kHL), 1);
    EXPECT_TRUE(m_view.m_strClientInput.isEmpty());
}

TEST_F(MixerClient, LineQueueIsBounded)
{
    OpenToValues();
    m_server.m_bAutoReply = false;
    // The first command goes out and becomes pending, later ones fill the queue, and those that
    // find it full are dropped.
    for (int i = 0; i < CMixerView::kMaxLineQueue + 100; ++i)
        m_view.SendClientCommand(640, static_cast<unsigned>(i));
    EXPECT_EQ(m_view.m_aLineQueue.size(), CMixerView::kMaxLineQueue);
    // A value too big for the line's number is capped rather than shown negative.
    m_view.CloseClient();
    m_view.m_aLineQueue.clear();
    // With the queue empty and nothing pending, the next command becomes the pending line at once,
    // even without a socket, so its text can be checked.
    m_view.m_nPending = 0;
    m_view.SendClientCommand(664, 0xFFFFFFFFu);
    EXPECT_EQ(m_view.m_strPendingLine, QStringLiteral("*SK-2147483647!"));
}

}  // namespace
