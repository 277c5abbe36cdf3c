// The serial link against the simulated mixer on a pseudo-terminal: the open handshake, the read-out,
// parameter commands, the reply wait and the parser's handling of broken input.
#include <gtest/gtest.h>

#include <QFile>

#include <memory>

#include <termios.h>

#include "peers/SimMixer.h"
#include "settings/mixer/MixerPort.h"
#include "settings/mixer/MixerView.h"
#include "settings/mixer/MixerTestUtil.h"

using namespace mixertest;

namespace {

QString Key(int nKey)
{
    return CMixerPort::KeyHex(static_cast<BYTE>(nKey));
}

// The size is cast to one byte, so data longer than 255 bytes would get a wrong length.
QString Frame(BYTE nCommand, std::vector<BYTE> data = {})
{
    return CMixerPort::FrameHex(nCommand, static_cast<BYTE>(data.size()), data.data());
}

// Joins a view to a simulated mixer over a pseudo-terminal. Tests write the settings with
// Configure, open the link, and then compare the frames the mixer received with the view's table
// and the calls recorded by the frame.
class MixerSerial : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test runs without a
    // terminal.
    void SetUp() override
    {
        ASSERT_TRUE(m_sim.IsOpen());
        m_sim.m_anRaw = CSimSerialMixer::kMasterAtMinus20;
        m_view.SetFrameServices(&m_frame);
        // The view's time stands still unless a test moves m_dwNow, which is why the traces can be
        // expected to say 0 ms.
        m_view.SetClock([this] { return m_dwNow; });
    }

    // Has to run before OpenFromSettings. The first number of strValue is the mixer input: 0, 1
    // and 2 lead to the opening keys 0x40, 0x41 and 0x42, while 3 sends none.
    void Configure(const QString& strValue, const QString& strProfile = QString(),
                   const QString& strExtra = "baud=38400 data=8 parity=0 stop=0 flow=0")
    {
        m_ini.Write("SerialPort", "Enable, " + m_sim.SlaveName() + ": " + strExtra);
        m_ini.Write("SerialValue", strValue);
        m_ini.Write("SerialProfile", strProfile);
    }

    // Opens the link and runs the read-out to its end, as the mixer answers it.
    void OpenAndReadOut()
    {
        Configure("0,0x7ffff");
        ASSERT_EQ(m_view.OpenFromSettings(), 0);
        // OpenFromSettings also returns 0 when the settings lead to no open port, so the port is
        // checked separately.
        ASSERT_TRUE(m_view.GetPort()->IsOpen());
        // Once the mixer acknowledges the opening key, the handshake state is that key plus 0x10:
        // 0x40 becomes 0x50.
        ASSERT_TRUE(WaitFor([&] { return m_view.m_nHandshake == 0x50; }));
        // Calling the timer handler directly starts the read-out without waiting for the real
        // timer.
        m_view.OnTimer(CMixerView::kTimerHandshake);
        // A failed ASSERT leaves only this helper, and the calling test carries on after it.
        ASSERT_TRUE(WaitFor([&] { return m_view.m_bValuesKnown == 1; }));
    }

    CTestIni m_ini{"serial"};
    CSimSerialMixer m_sim;
    CRecordingFrame m_frame;
    // Declared after m_frame, so it is destroyed first and its pointer to the frame services stays
    // valid until then.
    CMixerView m_view;
    DWORD m_dwNow = 1000;
};

TEST_F(MixerSerial, OpenHandshakeAndReadOutFollowTheTranscript)
{
    OpenAndReadOut();
    // One key, the 0x02 frame, eight block requests and the 0x03 frame make 11 frames. Later tests
    // count from this number.
    QStringList expected{Key(0x40), Frame(0x02)};
    for (BYTE blk = 0; blk < 8; ++blk)
        expected << Frame(0xF1, {0x00, blk});
    expected << Frame(0x03);
    EXPECT_EQ(m_sim.m_arrFrames, expected);
    EXPECT_EQ(m_view.GetPort()->m_bDumping, 0);
    EXPECT_EQ(m_view.m_nHandshake, 0);

    // Every parameter the dump carries, from its block and position.
    const int kExpected[19] = {-20, 20, -30, -18, -24, -16, -20, -20, -19, -18, -17, -16, -7, -15, 1, 2, 3, 4, 7};
    for (int n = 0; n < 19; ++n)
        EXPECT_EQ(MixerValueToDb(m_view.GetPort(), n), kExpected[n]) << n;
    // The blocks are kept from their number on.
    EXPECT_EQ(m_view.GetPort()->m_abDump[3][0], 3);
    // The block number stands at frame position 8 and is stored at index 0, so frame position 25
    // is found at index 17.
    EXPECT_EQ(m_view.GetPort()->m_abDump[0][25 - 8], 33);

    // Announced once, in order.
    EXPECT_EQ(m_frame.m_arrCalls,
              (QStringList{"web:active", "format:Mixer", "tap:1007:state-of-Mixer:ffffffff", "server", "render"}));
    // Each of the 19 values is one byte in two's complement, written as two hex digits: -20 is ec,
    // 20 is 14 and the key 7 is 07.
    EXPECT_EQ(m_view.BuildUpdateText(), ";MixerUpdate(0,ec14e2eee8f0ececedeeeff0f9f10102030407)");
}

TEST_F(MixerSerial, TraceShowsAcknowledgementsAndFrames)
{
    OpenAndReadOut();
    Pump(20);
    const QStringList& lines = m_view.GetTraceLines();
    auto has = [&](const QString& part) {
        return std::any_of(lines.begin(), lines.end(), [&](const QString& l) { return l.contains(part); });
    };
    EXPECT_TRUE(has(" 99aabb40ccddee"));
    // 5a is the letter Z, the mixer's acknowledgement, and is traced apart from the frames.
    EXPECT_TRUE(has("<5a diff(0 ms)"));
    // The number at the end is the frame's length. This one has no data: 7 header bytes, the check
    // byte 04 and 3 end bytes make 11.
    EXPECT_TRUE(has(" <44 55 66 03 01 03 00 04 11 22 33> diff(0 ms) 11"));
    // A block frame has 7 header bytes, 66 data bytes, the check byte and 3 end bytes, 77 in all.
    EXPECT_TRUE(has("> diff(0 ms) 77"));
}

TEST_F(MixerSerial, NoHandshakeForAnInputAboveTwo)
{
    Configure("3,0x7ffff");
    EXPECT_EQ(m_view.OpenFromSettings(), 0);
    EXPECT_TRUE(m_view.GetPort()->IsOpen());
    // Gives an unwanted frame time to arrive, since an immediate check would pass even if one were
    // on its way.
    Pump(50);
    EXPECT_TRUE(m_sim.m_arrFrames.isEmpty());
    EXPECT_EQ(m_view.m_nHandshake, 0);
}

TEST_F(MixerSerial, InputAndFlowAndUnusualRatesOpen)
{
    // Input 2 sends key 0x42; 14400 is not a standard terminal rate and still opens; flow 2 is hardware.
    Configure("2,0x1", QString(), "baud=14400 data=8 parity=0 stop=0 flow=2");
    m_view.OpenFromSettings();
    ASSERT_TRUE(WaitFor([&] { return m_sim.m_arrFrames.size() == 1; }));
    EXPECT_EQ(m_sim.m_arrFrames[0], Key(0x42));
}

TEST_F(MixerSerial, StoredRateAndFlowReachTheTerminal)
{
    struct Case {
        const char* pszSettings;
        speed_t speed;
        bool bHardware;
        bool bSoftware;
    };
    // Flow 1 is software and 2 is hardware. A rate that is not in the terminal's list, such as
    // 12345, and a missing rate both leave 38400, and a missing flow means none.
    const Case cases[] = {
        {"baud=9600 data=8 parity=0 stop=0 flow=0", B9600, false, false},
        {"baud=115200 data=8 parity=0 stop=0 flow=1", B115200, false, true},
        {"baud=12345 data=8 parity=0 stop=0 flow=2", B38400, true, false},
        {"data=7 parity=2 stop=1", B38400, false, false},
    };
    for (const Case& c : cases) {
        Configure("0,0x7ffff", QString(), c.pszSettings);
        // Ends the link of the previous case, so that the next open applies the new settings.
        m_view.ResetLink();
        m_view.OpenFromSettings();
        ASSERT_TRUE(m_view.IsLinkOpen()) << c.pszSettings;
        // The player holds the terminal exclusively; the mixer's earlier hold reads its settings.
        struct termios tio {};
        ASSERT_EQ(tcgetattr(m_sim.SlaveFd(), &tio), 0);
        EXPECT_EQ(cfgetospeed(&tio), c.speed) << c.pszSettings;
        EXPECT_EQ((tio.c_cflag & CRTSCTS) != 0, c.bHardware) << c.pszSettings;
        EXPECT_EQ((tio.c_iflag & IXON) != 0, c.bSoftware) << c.pszSettings;
        // Always 8 data bits, no parity, one stop bit.
        EXPECT_EQ(tio.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
        EXPECT_EQ(tio.c_cflag & (PARENB | CSTOPB), 0u);
    }
}

TEST_F(MixerSerial, NoAcknowledgementMeansNoReadOut)
{
    m_sim.m_bAnswer = false;
    Configure("0,0x7ffff");
    m_view.OpenFromSettings();
    ASSERT_TRUE(WaitFor([&] { return m_sim.m_arrFrames.size() == 1; }));
    // The handshake is still unacknowledged when the timer fires, so the read-out must not start
    // and the opening key stays the one frame sent.
    m_view.OnTimer(CMixerView::kTimerHandshake);
    Pump(50);
    EXPECT_EQ(m_sim.m_arrFrames.size(), 1);
    EXPECT_EQ(m_view.m_bValuesKnown, 0);
    EXPECT_EQ(m_view.GetPort()->m_bDumping, 0);
}

TEST_F(MixerSerial, MasterUpThreeStepsQueuesBehindEachReply)
{
    OpenAndReadOut();
    m_sim.m_arrFrames.clear();
    // Raw 40 plus three steps is 43, and 43 - 61 gives the -18 expected below.
    m_view.GetPort()->m_anValue[0] = 40;
    // With the mixer silent, the first key stays unanswered and the other two can be seen in the
    // queue.
    m_sim.m_bAnswer = false;
    m_view.SendParameter(529, 3);
    // The table moves by the whole count at once, before the mixer has answered any step.
    EXPECT_EQ(m_view.GetPort()->m_anValue[0], 43);
    EXPECT_EQ(MixerValueToDb(m_view.GetPort(), 0), -18);
    ASSERT_TRUE(WaitFor([&] { return m_sim.m_arrFrames.size() == 1; }));
    EXPECT_EQ(m_view.GetPort()->m_aQueue.size(), 2);
    // A queue entry is the frame in hex, a bar and a number.
    EXPECT_EQ(m_view.GetPort()->m_aQueue[0], Key(0x6E) + "|50");
    // Answers must be on again before the Z is written. The Z releases the second key, and the
    // mixer's own reply to that one releases the third.
    m_sim.m_bAnswer = true;
    m_sim.Write("Z");
    ASSERT_TRUE(WaitFor([&] { return m_sim.m_arrFrames.size() == 3; }));
    EXPECT_EQ(m_sim.m_arrFrames, (QStringList{Key(0x6E), Key(0x6E), Key(0x6E)}));
    EXPECT_EQ(m_frame.m_arrUpdates.last(), 0);
}

// One command with its count, the raw table value before and after it, the frames the mixer must
// receive, and the parameter number reported to the frame.
struct ParameterCase {
    int nId;
    unsigned nCount;
    int nParam;  // -1: none
    int nRawBefore;
    int nRawAfter;
    std::vector<QString> frames;
    int nUpdate;
};

TEST_F(MixerSerial, ParameterCommands)
{
    OpenAndReadOut();
    // For a key command the id gives the value: 599 - 592 = 7, sent as key 0x20 + 7 = 0x27.
    // Balance is sent as a value instead: 20 - 2 = 18, which is 0x12, between a 0x02 and a 0x03
    // frame. The value stops at its range end, so 38 + 5 becomes 40. The master at 1 goes down to
    // 0 with a count of 3, yet all three keys are sent.
    const ParameterCase cases[] = {
        {599, 0, 18, 7, 7, {Key(0x27)}, 18},
        {592, 1, 18, 7, 0, {Key(0x20)}, 18},
        {580, 2, 1, 20, 18, {Frame(0x02), Frame(0x70, {0x10, 0x12}), Frame(0x03)}, 1},
        {581, 5, 1, 38, 40, {Frame(0x02), Frame(0x70, {0x10, 40}), Frame(0x03)}, 1},
        {585, 1, 19, 0, 2, {Key(0x42)}, 19},
        {536, 2, 3, 10, 8, {Key(0x04), Key(0x04)}, 3},
        {579, 1, 17, 0, 1, {Key(0x76)}, 17},
        {528, 3, 0, 1, 0, {Key(0x6F), Key(0x6F), Key(0x6F)}, 0},
        {610, 1, -1, 0, 0, {Key(0x82)}, 0},
    };
    for (const ParameterCase& c : cases) {
        m_sim.m_arrFrames.clear();
        m_frame.m_arrUpdates.clear();
        // A case with parameter -1 sends a key that belongs to no table entry, so the table is
        // neither set nor compared.
        if (c.nParam >= 0)
            m_view.GetPort()->m_anValue[c.nParam] = c.nRawBefore;
        m_view.SendParameter(c.nId, c.nCount);
        if (c.nParam >= 0) {
            EXPECT_EQ(m_view.GetPort()->m_anValue[c.nParam], c.nRawAfter) << c.nId;
        }
        // Waiting for the last reply as well keeps the first frame of the next case out of the
        // queue.
        ASSERT_TRUE(WaitFor([&] {
            return m_sim.m_arrFrames.size() == static_cast<int>(c.frames.size()) && !m_view.GetPort()->m_bWaiting;
        })) << c.nId;
        EXPECT_EQ(m_sim.m_arrFrames, QStringList(c.frames.begin(), c.frames.end())) << c.nId;
        EXPECT_EQ(m_frame.m_arrUpdates, QList<int>{c.nUpdate}) << c.nId;
    }
}

TEST_F(MixerSerial, UnknownIdsDoNothing)
{
    OpenAndReadOut();
    m_sim.m_arrFrames.clear();
    m_frame.m_arrUpdates.clear();
    // These ids lie below, between and beyond the known ones, and must cause neither a frame nor
    // an update.
    for (int nId : {0, 527, 538, 582, 586, 607, 608, 618, 624, 630, 9999, -529})
        m_view.SendParameter(nId, 1);
    Pump(50);
    EXPECT_TRUE(m_sim.m_arrFrames.isEmpty());
    EXPECT_TRUE(m_frame.m_arrUpdates.isEmpty());
}

TEST_F(MixerSerial, AHugeCountFromAClientIsBounded)
{
    OpenAndReadOut();
    // Without replies the first key stays outstanding and the rest stay queued, so the total can
    // be counted.
    m_sim.m_bAnswer = false;
    m_sim.m_arrFrames.clear();
    m_view.SendParameter(545, 4000000000u);
    // One written, the rest queued; never more than the widest range.
    EXPECT_EQ(m_view.GetPort()->m_aQueue.size() + 1, static_cast<int>(CMixerView::kMaxSteps));
    // Parameter 4 stops at raw 61, and 61 - 61 is 0.
    EXPECT_EQ(MixerValueToDb(m_view.GetPort(), 4), 0);
}

TEST_F(MixerSerial, KeysFrom624ReadEverythingAgain)
{
    OpenAndReadOut();
    m_sim.m_arrFrames.clear();
    m_frame.m_arrCalls.clear();
    // Changed behind the view's back. Raw 61 is 0 dB, so the check at the end passes only if the
    // values were really read again.
    m_sim.m_anRaw[0] = 61;
    m_view.SendParameter(626, 1);
    // 626 - 624 = 2 gives key 0x92. The state holds the key itself until the reply adds 0x10 and
    // makes it 0xA2.
    EXPECT_EQ(m_view.m_nHandshake, 0x92);
    ASSERT_TRUE(WaitFor([&] { return m_view.m_nHandshake == 0xA2; }));
    EXPECT_EQ(m_sim.m_arrFrames, QStringList{Key(0x92)});
    m_view.OnTimer(CMixerView::kTimerHandshake);
    // The key and the ten frames of the read-out make 11.
    ASSERT_TRUE(WaitFor([&] { return m_sim.m_arrFrames.size() == 11 && !m_view.GetPort()->m_bDumping; }));
    EXPECT_EQ(m_sim.m_arrFrames[1], Frame(0x02));
    EXPECT_EQ(MixerValueToDb(m_view.GetPort(), 0), 0);
    EXPECT_TRUE(m_frame.m_arrCalls.contains("web:active"));
}

TEST_F(MixerSerial, TheMixersOwnValuesAgreeWithTheLinksAfterAReadAgain)
{
    OpenAndReadOut();
    // Master up 3, MIC2 down 2, Sub delay up 4, key to 12, balance left 2: then read everything again.
    m_view.SendParameter(529, 3);
    m_view.SendParameter(548, 2);
    m_view.SendParameter(579, 4);
    m_view.SendParameter(604, 1);
    m_view.SendParameter(580, 2);
    // A copy, because the table is cleared before the second read.
    const auto expected = m_view.GetPort()->m_anValue;
    // The mixer's values can be compared only after the last queued key has been sent and
    // answered.
    ASSERT_TRUE(WaitFor([&] { return m_view.GetPort()->m_aQueue.isEmpty() && !m_view.GetPort()->m_bWaiting; }));
    EXPECT_EQ(m_sim.m_anRaw[0], expected[0]);
    EXPECT_EQ(m_sim.m_anRaw[1], 18);
    m_view.SendParameter(625, 1);
    ASSERT_TRUE(WaitFor([&] { return m_view.m_nHandshake == 0xA1; }));
    // Cleared so that the values compared below must come from the mixer and cannot be left over
    // from the commands.
    m_view.GetPort()->m_anValue.fill(0);
    m_view.OnTimer(CMixerView::kTimerHandshake);
    ASSERT_TRUE(WaitFor([&] { return !m_view.GetPort()->m_bDumping && !m_view.GetPort()->m_bWaiting; }));
    for (int n : {0, 8, 17, 18})
        EXPECT_EQ(m_view.GetPort()->m_anValue[n], expected[n]) << n;
    // The master goes from raw 41 to 44, and 44 - 61 = -17. MIC2 goes from -19 to -21, the delay
    // from 4 to 8, and id 604 selects key 604 - 592 = 12.
    EXPECT_EQ(MixerValueToDb(m_view.GetPort(), 0), -17);
    EXPECT_EQ(MixerValueToDb(m_view.GetPort(), 8), -21);
    EXPECT_EQ(MixerValueToDb(m_view.GetPort(), 17), 8);
    EXPECT_EQ(MixerValueToDb(m_view.GetPort(), 18), 12);
}

TEST_F(MixerSerial, LateReplyIsTracedAsTimeOver)
{
    OpenAndReadOut();
    // The mixer must stay silent, or its prompt reply would end the wait before the clock is
    // moved.
    m_sim.m_bAnswer = false;
    m_view.SendParameter(599, 1);
    ASSERT_TRUE(WaitFor([&] { return m_view.GetPort()->m_bWaiting == 1; }));
    // Moves the view's clock 50 ms past the 400 ms limit without any real delay. The late reply
    // still ends the wait and is merely traced differently.
    m_dwNow += 450;
    m_sim.Write("Z");
    ASSERT_TRUE(WaitFor([&] { return m_view.GetPort()->m_bWaiting == 0; }));
    Pump(20);
    const QStringList& lines = m_view.GetTraceLines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [](const QString& l) { return l.contains(" == TIMEOVER - Command : (400 -> 450) ms"); }));
}

TEST_F(MixerSerial, ProfileIsRestoredAfterTheReadOut)
{
    // Master 0 dB (mixer -20: 20 up), key 10 (mixer 7: key 0x2A), the others as the mixer has them, but
    // a MIC value out of range (0x7f = 127) that must not be sent.
    QString profile;
    // Differs from the mixer's state at three places: the master, the value 127 at index 3, and
    // the key at the end. The entries that already agree must cause no frames.
    const int kProfile[19] = {0, 20, -30, 127, -24, -16, -20, -20, -19, -18, -17, -16, -7, -15, 1, 2, 3, 4, 10};
    for (int v : kProfile)
        profile += QString::asprintf("%02x", v & 0xFF);
    Configure("0,0x7ffff", profile);
    ASSERT_EQ(m_view.OpenFromSettings(), 0);
    ASSERT_TRUE(WaitFor([&] { return m_view.m_nHandshake == 0x50; }));
    m_view.OnTimer(CMixerView::kTimerHandshake);
    // The 11 frames of the opening and read-out are followed by 20 master keys and one key
    // command.
    ASSERT_TRUE(WaitFor([&] { return m_sim.m_arrFrames.size() == 11 + 21 && !m_view.GetPort()->m_bWaiting; }));
    QStringList tail = m_sim.m_arrFrames.mid(11);
    QStringList expected;
    for (int i = 0; i < 20; ++i)
        expected << Key(0x6E);
    expected << Key(0x2A);
    EXPECT_EQ(tail, expected);
    EXPECT_EQ(MixerValueToDb(m_view.GetPort(), 0), 0);
    // The refused value leaves the mixer's own level in the table.
    EXPECT_EQ(MixerValueToDb(m_view.GetPort(), 3), -18);
    EXPECT_EQ(m_view.GetPort()->m_anValue[18], 10);
}

TEST_F(MixerSerial, ABrokenProfileSendsNothing)
{
    // Text that is not hex must not be restored even in part. The read-out itself still completes
    // with its 11 frames.
    Configure("0,0x7ffff", "zz00");
    m_view.OpenFromSettings();
    ASSERT_TRUE(WaitFor([&] { return m_view.m_nHandshake == 0x50; }));
    m_view.OnTimer(CMixerView::kTimerHandshake);
    ASSERT_TRUE(WaitFor([&] { return m_view.m_bValuesKnown == 1; }));
    Pump(50);
    EXPECT_EQ(m_sim.m_arrFrames.size(), 11);
}

TEST_F(MixerSerial, PortIsClosedWhenTheLinkResets)
{
    OpenAndReadOut();
    m_sim.m_bAnswer = false;
    // The first step is written and waits for its reply, the second is queued. The reset must drop
    // both.
    m_view.SendParameter(529, 2);
    EXPECT_EQ(m_view.GetPort()->m_aQueue.size(), 1);
    m_view.ResetLink();
    EXPECT_FALSE(m_view.GetPort()->IsOpen());
    EXPECT_TRUE(m_view.GetPort()->m_aQueue.isEmpty());
    EXPECT_EQ(m_view.GetPort()->m_bWaiting, 0);
    // The table survives the close.
    EXPECT_EQ(MixerValueToDb(m_view.GetPort(), 0), -18);
}

// ---- the parser, fed directly ----------------------------------------------------------------------

class MixerSerialParser : public MixerSerial {};

TEST_F(MixerSerialParser, AcknowledgementThenAFrameInParts)
{
    OpenAndReadOut();
    m_sim.m_bAnswer = false;
    m_sim.m_arrFrames.clear();
    // Set by hand, because the parser asks for blocks after a 0x02 frame only during a dump.
    m_view.GetPort()->m_bDumping = 1;
    m_view.SendParameter(599, 1);
    ASSERT_TRUE(WaitFor([&] { return m_view.GetPort()->m_bWaiting == 1; }));
    // The 5a ends the wait and is consumed. 44 55 may be the start of a frame, so it is kept, but
    // without the 66 it does not count as one yet.
    m_view.ParseSerialInput(QByteArray::fromHex("5a4455"));
    EXPECT_EQ(m_view.GetPort()->m_bWaiting, 0);
    EXPECT_EQ(m_view.m_strSerialInput, QByteArray::fromHex("4455"));
    EXPECT_EQ(m_view.m_bInFrame, 0);
    m_view.ParseSerialInput(QByteArray::fromHex("66030102"));
    EXPECT_EQ(m_view.m_bInFrame, 1);
    // The first six bytes, up to the command, have already been fed, so the remainder starts with
    // the length byte.
    const QByteArray rest = CSimSerialMixer::DeviceFrame(0x02, QByteArray(8, '\0')).mid(6);
    m_view.ParseSerialInput(rest);
    EXPECT_TRUE(m_view.m_strSerialInput.isEmpty());
    EXPECT_EQ(m_view.m_bInFrame, 0);
    // The 0x02 frame, while dumping, asked for the eight blocks.
    ASSERT_TRUE(WaitFor([&] { return m_sim.m_arrFrames.size() >= 2; }));
    // Frame 0 is the key sent by id 599, so the first block request comes second.
    EXPECT_EQ(m_sim.m_arrFrames[1], Frame(0xF1, {0x00, 0x00}));
    // The mixer is not answering, so the remaining block requests would have no reply to release
    // them.
    m_view.GetPort()->Close();
}

TEST_F(MixerSerialParser, JunkIsSkippedAndABlockBeyondSevenIgnored)
{
    OpenAndReadOut();
    const auto before = m_view.GetPort()->m_anValue;
    // Serves to build a well-formed frame. Its raw values of 0x22 would show up in the table if
    // block 9 were accepted.
    CSimSerialMixer other;
    other.m_anRaw.fill(0x22);
    QByteArray block9 = other.BlockFrame(9);
    // The lone 44 is followed by aa, so it does not begin a header and is skipped like the other
    // junk.
    m_view.ParseSerialInput(QByteArray::fromHex("00ff44aa13") + block9);
    EXPECT_EQ(m_view.GetPort()->m_anValue, before);
    EXPECT_TRUE(m_view.m_strSerialInput.isEmpty());
    Pump(20);
    const QStringList& lines = m_view.GetTraceLines();
    EXPECT_TRUE(
        std::any_of(lines.begin(), lines.end(), [](const QString& l) { return l.endsWith("<ff (Skip Command)"); }));
    EXPECT_TRUE(
        std::any_of(lines.begin(), lines.end(), [](const QString& l) { return l.endsWith("<44 (Skip Command)"); }));
}

TEST_F(MixerSerialParser, ShortFramesAndUnknownCommandsChangeNothing)
{
    OpenAndReadOut();
    const auto before = m_view.GetPort()->m_anValue;
    m_view.GetPort()->m_bDumping = 1;
    // A 0xF1 frame too short for a block, a 0x02 frame too short to start the blocks, command 0x55.
    m_view.ParseSerialInput(CSimSerialMixer::DeviceFrame(0xF1, QByteArray(10, '\x05')));
    m_view.ParseSerialInput(CSimSerialMixer::DeviceFrame(0x02, QByteArray(2, '\0')));
    m_view.ParseSerialInput(CSimSerialMixer::DeviceFrame(0x55, QByteArray(70, '\x01')));
    // A header followed at once by the end bytes, with no command or length between them.
    m_view.ParseSerialInput(QByteArray::fromHex("445566112233"));
    EXPECT_EQ(m_view.GetPort()->m_anValue, before);
    Pump(50);
    // Still the 11 frames of the read-out, so the short 0x02 frame asked for no blocks.
    EXPECT_EQ(m_sim.m_arrFrames.size(), 11);
    m_view.GetPort()->m_bDumping = 0;
}

TEST_F(MixerSerialParser, AFrameWithoutAnEndIsDroppedAtTheLimit)
{
    OpenAndReadOut();
    // The 01 bytes after the header never form the end bytes, so without the limit the buffer
    // would grow with the input.
    QByteArray endless = QByteArray::fromHex("445566030102");
    endless.append(QByteArray(CMixerView::kMaxSerialInput, '\x01'));
    m_view.ParseSerialInput(endless);
    EXPECT_LE(m_view.m_strSerialInput.size(), CMixerView::kMaxSerialInput);
    // Then a good acknowledgement and frame are read again.
    m_view.ParseSerialInput(QByteArray::fromHex("112233"));
    m_view.ParseSerialInput("Z" + CSimSerialMixer::DeviceFrame(0x03, QByteArray()));
    EXPECT_TRUE(m_view.m_strSerialInput.isEmpty());
    EXPECT_EQ(m_view.m_bInFrame, 0);
}

TEST_F(MixerSerialParser, RandomInputNeverBreaksTheParser)
{
    OpenAndReadOut();
    // A fixed seed repeats the same input on each run. The top byte is taken because the low bits
    // of such a generator repeat after short periods.
    quint32 seed = 12345;
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<char>(seed >> 24);
    };
    for (int round = 0; round < 200; ++round) {
        QByteArray bytes;
        const int n = 1 + (static_cast<unsigned char>(next()) % 64);
        for (int i = 0; i < n; ++i) {
            // Eight bytes with a meaning in the protocol and one random byte, so partial and
            // complete markers are frequent.
            const char pick[] = {'\x44', '\x55', '\x66', '\x11', '\x22', '\x33', '\x5a', '\xf1', next()};
            bytes.append(pick[static_cast<unsigned char>(next()) % 9]);
        }
        m_view.ParseSerialInput(bytes);
        // One call adds at most 64 bytes, which is as far as the buffer may pass its limit.
        ASSERT_LE(m_view.m_strSerialInput.size(), CMixerView::kMaxSerialInput + 64);
    }
    for (int n = 0; n < 20; ++n) {
        EXPECT_GE(m_view.GetPort()->m_anValue[n], 0);
        EXPECT_LE(m_view.GetPort()->m_anValue[n], 255);
    }
}

// A block whose data hold the end bytes 11 22 33 (frame positions 40-42), master at position 53 of block 3.
QByteArray BlockWithEndBytesInside(int nHeader3 = 0x03)
{
    // Data starts at frame position 7, hence the subtractions below. 66 bytes is the full size of
    // a block.
    QByteArray data(66, '\0');
    // Data byte 1 is the block number.
    data[1] = 3;
    data[40 - 7] = 0x11;
    data[41 - 7] = 0x22;
    data[42 - 7] = 0x33;
    data[53 - 7] = 50;
    QByteArray frame = CSimSerialMixer::DeviceFrame(0xF1, data);
    // Any value but 03 here marks a layout whose length byte the parser does not go by.
    frame[3] = static_cast<char>(nHeader3);
    return frame;
}

TEST_F(MixerSerialParser, EndBytesInsideTheDataDoNotCutTheFrame)
{
    OpenAndReadOut();
    const QByteArray frame = BlockWithEndBytesInside();
    ASSERT_EQ(frame.size(), 77);
    // The length byte 66 puts the end of the frame at 77 bytes, so the 11 22 33 at positions 40 to
    // 42 has to be read as data.
    m_view.ParseSerialInput(frame);
    EXPECT_TRUE(m_view.m_strSerialInput.isEmpty());
    EXPECT_EQ(m_view.GetPort()->m_anValue[0], 50);
    // In parts: the bytes up to the inner end bytes waits for the rest.
    m_view.GetPort()->m_anValue[0] = 0;
    // 45 bytes include the inner end bytes, so a parser that stopped at them would empty the
    // buffer here.
    m_view.ParseSerialInput(frame.left(45));
    EXPECT_EQ(m_view.m_bInFrame, 1);
    EXPECT_EQ(m_view.m_strSerialInput.size(), 45);
    m_view.ParseSerialInput(frame.mid(45));
    EXPECT_TRUE(m_view.m_strSerialInput.isEmpty());
    EXPECT_EQ(m_view.GetPort()->m_anValue[0], 50);
}

TEST_F(MixerSerialParser, FramesOfAnotherLayoutEndAtTheFirstEndBytes)
{
    OpenAndReadOut();
    // Header byte 3 not 03: the frame ends at the inner end bytes (43 bytes, too short for a block).
    const QByteArray frame = BlockWithEndBytesInside(0x07);
    m_view.ParseSerialInput(frame.left(43));
    EXPECT_TRUE(m_view.m_strSerialInput.isEmpty());
    EXPECT_EQ(m_view.m_bInFrame, 0);
    // The master keeps the level from the read-out, as the cut frame carries no usable block.
    EXPECT_EQ(MixerValueToDb(m_view.GetPort(), 0), -20);
}

TEST_F(MixerSerialParser, AShortFrameClaimingMoreIsTakenAfterAMoment)
{
    OpenAndReadOut();
    // Length byte 100 (a 111-byte frame) but the end bytes come after 77.
    QByteArray frame = m_sim.BlockFrame(3);
    // With this length the frame should have 7 + 100 + 1 + 3 = 111 bytes, so the parser holds the
    // 77 it has and waits for more.
    frame[6] = 100;
    frame[53] = 44;
    m_view.ParseSerialInput(frame);
    EXPECT_EQ(m_view.m_strSerialInput.size(), 77);
    // When the rest fails to come, the timer makes the parser accept the end bytes it already
    // holds.
    m_view.OnTimer(CMixerView::kTimerFrameEnd);
    EXPECT_TRUE(m_view.m_strSerialInput.isEmpty());
    EXPECT_EQ(m_view.GetPort()->m_anValue[0], 44);
    // The real timer does the same.
    frame[53] = 45;
    m_view.ParseSerialInput(frame);
    // No handler is called here. The event loop has to run the timer that the parser started.
    ASSERT_TRUE(WaitFor([&] { return m_view.m_strSerialInput.isEmpty(); }));
    EXPECT_EQ(m_view.GetPort()->m_anValue[0], 45);
}

TEST_F(MixerSerial, RealHandshakeTimerStartsTheReadOut)
{
    // Input 1 opens with key 0x41. Unlike OpenAndReadOut, this test does not call the handshake
    // handler, so the view's own timer must start the read-out.
    Configure("1,0x7ffff");
    ASSERT_EQ(m_view.OpenFromSettings(), 0);
    EXPECT_TRUE(m_view.IsLinkOpen());
    ASSERT_TRUE(WaitFor([&] { return m_view.m_bValuesKnown == 1; }));
    EXPECT_EQ(m_sim.m_arrFrames.first(), Key(0x41));
    EXPECT_EQ(m_sim.m_arrFrames.size(), 11);
}

TEST(MixerSerialHangUp, AVanishedMixerGivesOneErrorAndNoWait)
{
    CTestIni ini("hangup");
    CRecordingFrame frame;
    CMixerView view(&frame);
    // Held by pointer so that the mixer can be destroyed in the middle of the test while the view
    // lives on.
    auto sim = std::make_unique<CSimSerialMixer>();
    ASSERT_TRUE(sim->IsOpen());
    ini.Write("SerialPort", sim->SettingsLine());
    ini.Write("SerialValue", "0,0x7ffff");
    view.OpenFromSettings();
    // The opening must be acknowledged first, so that no earlier wait is pending when the mixer
    // goes away.
    ASSERT_TRUE(WaitFor([&] { return view.m_nHandshake == 0x50; }));
    sim.reset();
    Pump(100);
    view.SendParameter(529, 1);
    // The failed write is reported once and must not begin a wait.
    EXPECT_EQ(frame.m_arrErrors, QStringList{"Error, send COM-port"});
    EXPECT_EQ(view.GetPort()->m_bWaiting, 0);
    // The next command tries again rather than queue behind a reply that cannot come.
    view.SendParameter(529, 1);
    EXPECT_EQ(frame.m_arrErrors.size(), 2);
    EXPECT_TRUE(view.GetPort()->m_aQueue.isEmpty());
}

// ---- port names ------------------------------------------------------------------------------------

TEST(MixerSerialPortName, OnlyTerminalsUnderDevAreOpened)
{
    const QString file = kttest::MakeTempFolder("portnames") + "/not-a-port";
    ASSERT_TRUE(kttest::WriteAll(file, "x"));
    EXPECT_EQ(CSerialWnd::DevicePath(file), QString());
    // The path starts with /dev/ but climbs out of it again, so a comparison of the beginning
    // alone would let it through.
    EXPECT_EQ(CSerialWnd::DevicePath("/dev/../" + file), QString());
    EXPECT_EQ(CSerialWnd::DevicePath("/dev/../etc/passwd"), QString());
    // A COM name needs a number of at least 1, and a bare device name without its folder is
    // refused too.
    EXPECT_EQ(CSerialWnd::DevicePath("COM0"), QString());
    EXPECT_EQ(CSerialWnd::DevicePath("COMx"), QString());
    EXPECT_EQ(CSerialWnd::DevicePath("ttyS0"), QString());
    // A character device that is no terminal is refused when it is opened.
    EXPECT_EQ(CSerialWnd::DevicePath("/dev/null"), QStringLiteral("/dev/null"));
    EXPECT_NE(CSerialWnd::CheckPort("/dev/null"), CSerialWnd::EPortAvailable);
    CSerialWnd port;
    // Open returns a value other than 0 when it fails, and must leave the port closed.
    EXPECT_NE(port.Open("/dev/null", nullptr), 0);
    EXPECT_FALSE(port.IsOpen());
    CSimSerialMixer sim;
    ASSERT_TRUE(sim.IsOpen());
    EXPECT_EQ(CSerialWnd::CheckPort(sim.SlaveName()), CSerialWnd::EPortAvailable);
}

TEST(MixerSerialPortName, SettingsNamingAFileOpenNothing)
{
    CTestIni ini("serial-file");
    const QString file = kttest::MakeTempFolder("portfile") + "/victim";
    ASSERT_TRUE(kttest::WriteAll(file, "keep"));
    ini.Write("SerialPort", "Enable, " + file + ": baud=38400 data=8 parity=0 stop=0 flow=0");
    ini.Write("SerialValue", "0,0x7ffff");
    CMixerView view;
    // Returns 0 although nothing was opened, so the two checks that follow are what prove the
    // refusal.
    EXPECT_EQ(view.OpenFromSettings(), 0);
    EXPECT_FALSE(view.GetPort()->IsOpen());
    EXPECT_FALSE(view.IsLinkOpen());
    // Unchanged content shows that no handshake bytes were written into the file.
    EXPECT_EQ(kttest::ReadAll(file), QByteArray("keep"));
}

}  // namespace
