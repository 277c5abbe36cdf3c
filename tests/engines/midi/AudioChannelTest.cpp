// The output stage: channel state, roles, key shift, levels, held notes, chase and ports.
#include <gtest/gtest.h>

#include "engines/midi/AudioChannel.h"

namespace {

using Msg = std::vector<BYTE>;

// Drives one CAudioChannel by hand: a test builds an event, passes it to ProcessEvent and compares
// the bytes recorded by device 0 with what the channel state should have produced. m_arr holds a
// plain pointer to m_provider, so the provider is declared first and destroyed last.
class ChannelFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_arr.pProvider = &m_provider;
        m_arr.devices.resize(3);
        m_channel.OpenPorts(m_arr, 0, 1);
        // Opening a device sends it a start byte (0xFA); it is cleared here so that a test sees
        // just the messages it causes.
        Port()->Clear();
    }
    std::shared_ptr<platform::RecordingMidiOut> Port() { return m_provider.Port(0); }
    std::vector<Msg> Sent()
    {
        std::vector<Msg> out;
        for (const auto& m : Port()->Messages())
            out.push_back(m.bytes);
        return out;
    }
    // Channel messages carry their channel in the low nibble of the status, so channel can stay
    // 255 for them; 0xFF and 0xF0 events pass it explicitly. The duration of 100 ticks sets when a
    // held note falls due.
    CMidiNote Event(BYTE status, BYTE d1, BYTE d2, BYTE channel = 255)
    {
        CMidiNote ev;
        ev.m_byStatus = status;
        ev.m_byData1 = d1;
        ev.m_byData2 = d2;
        ev.m_byChannel = channel;
        ev.m_wDuration = 100;
        return ev;
    }
    void Meta(int ch, const char* text)
    {
        CMidiNote ev = Event(0xFF, 0, 0, static_cast<BYTE>(ch));
        ev.SetText(reinterpret_cast<const BYTE*>(text), static_cast<int>(strlen(text)));
        m_channel.ProcessEvent(ev);
    }

    platform::RecordingMidiOutProvider m_provider{2};
    CMidiOutDeviceArray m_arr;
    CAudioChannel m_channel;
};

}  // namespace

TEST_F(ChannelFixture, MetaTextsSetRoleBits)
{
    const struct {
        const char* text;
        int flags;  // bits expected beyond the initial 1 and the used bit
    } cases[] = {
        {"MELODY", MIDICH_MELODY},
        {"vocals", MIDICH_MELODY},
        {"Bass", MIDICH_BASS},
        {"SOLO2", MIDICH_SOLO},
        {"KEYOFF", MIDICH_NOKEYSHIFT},
        {"DR kit", MIDICH_DRUM},
        {"DRUM2", MIDICH_DRUM},
        {"MAP2", MIDICH_DRUM2},
        {"Trk1", MIDICH_MELODY},
        {"Trk2", MIDICH_SOLO},
        {"Trk3", MIDICH_BASS},
        {"Trk4", MIDICH_DRUM},
        {"TrkS", 0},
    };
    // Each text gets a fresh channel, so bits left by an earlier text cannot spoil its result; the
    // 13 cases fit the 16 MIDI channels.
    int ch = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Meta(ch, c.text);
        EXPECT_EQ(m_channel.m_current[ch].m_nFlags, 1 | MIDICH_USED | c.flags);
        ++ch;
    }
}

TEST_F(ChannelFixture, VolumeIsScaledByThePartLevel)
{
    Meta(0, "MELODY");
    Meta(1, "BASS");
    Meta(2, "DRUMS");
    Meta(3, "SOLO");
    const struct {
        int ch;
        int level;  // index of the part level set
        int value;
        int sent;
    } cases[] = {
        {0, LEVEL_TRK1, 50, 50}, {0, LEVEL_TRK1, 0, 0},   {3, LEVEL_TRK2, 30, 30},
        {1, LEVEL_TRK3, 25, 25}, {2, LEVEL_TRK4, 10, 10}, {5, LEVEL_TRKS, 75, 75},
    };
    for (const auto& c : cases) {
        // With all levels at 100 but one, and a song volume of 100, the byte sent equals the level
        // under test: 100 * 25 / 100 = 25. Channel 5 has no role and so follows LEVEL_TRKS.
        for (int& l : m_channel.m_nLevel)
            l = 100;
        m_channel.m_nLevel[c.level] = c.value;
        Port()->Clear();
        CMidiNote ev = Event(0xB0 | c.ch, 7, 100);
        EXPECT_EQ(m_channel.ProcessEvent(ev), 1);
        ASSERT_EQ(Sent().size(), 1u);
        EXPECT_EQ(Sent()[0], (Msg{static_cast<BYTE>(0xB0 | c.ch), 7, static_cast<BYTE>(c.sent)}));
        EXPECT_EQ(m_channel.m_current[c.ch].m_byController[7], 100);  // the state keeps the song's value
    }
}

TEST_F(ChannelFixture, KeyShiftTransposeAndRange)
{
    Meta(9, "DRUMS");
    Meta(4, "KEYOFF");
    m_channel.m_fKeyShift = 3.7f;  // truncated to 3
    // Shift and transpose add up before the range check: 60 + 3 + 2 = 65, 126 + 3 = 129 and 1 + 3
    // - 5 = -1, the last two outside 0..127. The drum and KEYOFF channels keep their note. A
    // dropped note still returns 1.
    const struct {
        int ch;
        int note;
        int transpose;
        int expectNote;  // -1: dropped
    } cases[] = {
        {0, 60, 0, 63}, {9, 36, 0, 36}, {4, 50, 0, 50}, {0, 60, 2, 65}, {0, 126, 0, -1}, {0, 1, -5, -1},
    };
    for (const auto& c : cases) {
        Port()->Clear();
        CMidiNote ev = Event(0x90 | c.ch, static_cast<BYTE>(c.note), 100);
        ev.m_cTranspose = static_cast<signed char>(c.transpose);
        EXPECT_EQ(m_channel.ProcessEvent(ev), 1);
        if (c.expectNote < 0) {
            EXPECT_TRUE(Sent().empty()) << c.note;
        } else {
            ASSERT_EQ(Sent().size(), 1u);
            EXPECT_EQ(Sent()[0][1], c.expectNote);
        }
    }
}

TEST_F(ChannelFixture, VelocityIsClampedNotWrapped)
{
    // Sums outside the range stop at its ends: 100 + 50 gives 127 and 10 - 50 gives 1. The lower
    // end is 1 because a note-on with velocity 0 means note off in MIDI.
    const struct {
        int vel, offset, sent;
    } cases[] = {{100, 50, 127}, {10, -50, 1}, {64, 0, 64}, {120, 7, 127}};
    for (const auto& c : cases) {
        Port()->Clear();
        CMidiNote ev = Event(0x90, 60, static_cast<BYTE>(c.vel));
        ev.m_cVelocityOffset = static_cast<signed char>(c.offset);
        m_channel.ProcessEvent(ev);
        ASSERT_EQ(Sent().size(), 1u);
        EXPECT_EQ(Sent()[0][2], c.sent);
        EXPECT_LT(Sent()[0][2], 0x80);
    }
}

TEST_F(ChannelFixture, MelodyMuteAndHeldNotes)
{
    Meta(0, "MELODY");
    m_channel.m_fMelodyMute = 1.0f;
    CMidiNote muted = Event(0x90, 60, 100);
    m_channel.ProcessEvent(muted);
    CMidiNote other = Event(0x91, 62, 100);
    other.m_nTick = 10;
    m_channel.ProcessEvent(other);
    ASSERT_EQ(Sent().size(), 1u);
    EXPECT_EQ(Sent()[0][0], 0x91);
    // Just the note that was sent is held; holding the muted one would later send a note off for a
    // note that did not sound.
    EXPECT_EQ(m_channel.HeldNoteCount(), 1);
    Port()->Clear();
    // Started at tick 10 with a duration of 100, the note is due at 110: still held at 109,
    // released at 110.
    m_channel.ReleaseDueNotes(109);
    EXPECT_TRUE(Sent().empty());
    m_channel.ReleaseDueNotes(110);
    ASSERT_EQ(Sent().size(), 1u);
    EXPECT_EQ(Sent()[0], (Msg{0x81, 62, 0}));
    EXPECT_EQ(m_channel.HeldNoteCount(), 0);
}

TEST_F(ChannelFixture, ResetAfterSetupIsSwallowedOnce)
{
    // The flag absorbs one reset-all-controllers (121): the first returns 0 and leaves the bend
    // alone, the second goes through. 0x4000 is the centred bend, high data byte 0x40 and low data
    // byte 0x00.
    m_channel.m_current[0].m_bSkipNextReset = 1;
    m_channel.m_current[0].m_nPitchBend = 0x1234;
    CMidiNote reset = Event(0xB0, 121, 0);
    EXPECT_EQ(m_channel.ProcessEvent(reset), 0);
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(m_channel.m_current[0].m_nPitchBend, 0x1234);
    EXPECT_EQ(m_channel.ProcessEvent(reset), 1);
    EXPECT_EQ(m_channel.m_current[0].m_nPitchBend, 0x4000);
    EXPECT_EQ(Sent().size(), 1u);
}

TEST_F(ChannelFixture, RpnAndNrpnWords)
{
    // Controllers 101 and 100 select the parameter and 6 supplies its value, stored from bit 16
    // up. ProcessEvent can change its event and needs an lvalue, which dereferencing the
    // unique_ptr gives for the length of the call.
    for (auto [c, v] : {std::pair{101, 0}, {100, 0}, {6, 12}, {38, 0}})
        m_channel.ProcessEvent(*std::make_unique<CMidiNote>(Event(0xB0, static_cast<BYTE>(c), static_cast<BYTE>(v))));
    EXPECT_EQ(m_channel.m_current[0].m_nRpn[0], 12 << 16);
    for (auto [c, v] : {std::pair{99, 1}, {98, 8}, {6, 90}})
        m_channel.ProcessEvent(*std::make_unique<CMidiNote>(Event(0xB0, static_cast<BYTE>(c), static_cast<BYTE>(v))));
    // Byte 0 holds controller 99, byte 1 controller 98 and byte 2 the data: 1, 8 and 90 make
    // 0x5A0801.
    EXPECT_EQ(m_channel.m_current[0].m_nNrpn[0], 1 | (8 << 8) | (90 << 16));
    for (auto [c, v] : {std::pair{101, 127}, {100, 127}})
        m_channel.ProcessEvent(*std::make_unique<CMidiNote>(Event(0xB0, static_cast<BYTE>(c), static_cast<BYTE>(v))));
    EXPECT_EQ(m_channel.m_current[0].m_nRpn[0], 0);
}

// System-exclusive messages are read only when they are long enough to hold an address.
TEST_F(ChannelFixture, SysExDecoding)
{
    auto sysex = [this](const QByteArray& bytes) {
        CMidiNote ev = Event(0xF0, 0, 0, 0);
        ev.SetText(reinterpret_cast<const BYTE*>(bytes.constData()), bytes.size());
        EXPECT_EQ(m_channel.ProcessEvent(ev), 1);
        return ev;
    };
    // Here ProcessEvent rewrites the message in place: address byte 5 goes from 0x00 to 0x40, and
    // checksum byte 9 has to follow. 0x40 + 0x00 + 0x7F + 0x00 = 0xBF, and 0xBF + 0x41 = 0x100, a
    // multiple of 128.
    const CMidiNote mode = sysex(QByteArray::fromHex("F04110421200007F0001F7"));
    EXPECT_EQ(static_cast<BYTE>(mode.m_szText[5]), 0x40);
    EXPECT_EQ(static_cast<BYTE>(mode.m_szText[9]), 0x41);
    sysex(QByteArray::fromHex("F041104212400004500CF7"));
    EXPECT_EQ(m_channel.m_byMasterVolume, 0x50);
    sysex(QByteArray::fromHex("F0411042124013150216F7"));
    EXPECT_EQ(m_channel.m_current[2].m_nFlags & MIDICH_DRUM2, MIDICH_DRUM2);  // block 0x13 is channel 2
    sysex(QByteArray::fromHex("F041104212401415"));                           // cut before its value: not read
    EXPECT_EQ(m_channel.m_current[3].m_nFlags & MIDICH_DRUM2, 0);
    const int before = m_channel.m_byMasterVolume;
    sysex(QByteArray::fromHex("F07E7F0901F7"));  // 6 bytes: nothing read past the end
    sysex(QByteArray::fromHex("F0"));
    EXPECT_EQ(m_channel.m_byMasterVolume, before);
}

TEST_F(ChannelFixture, QuietChannelsTrackStateAndCountAsUsed)
{
    m_channel.MuteAll();
    CMidiNote ev = Event(0xB5, 7, 33);
    EXPECT_EQ(m_channel.ProcessEvent(ev), 0);
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(m_channel.m_current[5].m_byController[7], 33);
    m_channel.UnmuteAll();
    // Channel 5 alone gets the three messages, as the muted event had marked it used.
    m_channel.AllNotesOff();
    const std::vector<Msg> expected = {{0xB5, 127, 0}, {0xB5, 123, 0}, {0xB5, 121, 0}};
    EXPECT_EQ(Sent(), expected);
}

TEST_F(ChannelFixture, ChaseSendsOnlyDifferences)
{
    CMidiChannel target = m_channel.m_current[2];
    target.m_byProgram = 40;
    target.m_byController[7] = 70;
    target.m_nPitchBend = 0x2000;
    m_channel.ChaseChannel(2, m_channel.m_current[2], target);
    // The bank (32, 0) goes before the program because a synth applies a bank at the next program
    // change. The bend goes out low byte first, so 0x2000 becomes 0x00, 0x20.
    const std::vector<Msg> expected = {{0xB2, 32, 0}, {0xB2, 0, 0}, {0xC2, 40}, {0xB2, 7, 70}, {0xE2, 0x00, 0x20}};
    EXPECT_EQ(Sent(), expected);
    Port()->Clear();
    // The first chase brought m_current[2] to the target, so nothing differs any more.
    m_channel.ChaseChannel(2, m_channel.m_current[2], target);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(ChannelFixture, OpenPortsReusesDevicesAndStartsThemOnce)
{
    CAudioChannel other;
    // Device 0 is already open from SetUp through the same m_arr, so just device 1 is opened here.
    other.OpenPorts(m_arr, 0, 2);
    EXPECT_EQ(m_provider.OpenCount(0), 1);
    EXPECT_EQ(m_provider.OpenCount(1), 1);
    EXPECT_EQ(other.m_nPortCount, 2);
    EXPECT_TRUE(Port()->Messages().empty());  // no second start byte on the reused device
    const auto second = m_provider.Port(1)->Messages();
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].bytes, Msg{0xFA});
    CAudioChannel beyond;
    beyond.OpenPorts(m_arr, 5, 1);
    EXPECT_EQ(beyond.Port(0), nullptr);
}

TEST_F(ChannelFixture, FailedSendsKeepTheErrorAndPlaybackGoesOn)
{
    Port()->SetFailure(QStringLiteral("cable pulled"));
    CMidiNote ev = Event(0x90, 60, 100);
    EXPECT_EQ(m_channel.ProcessEvent(ev), 1);
    EXPECT_EQ(m_channel.Port(0)->m_strLastError, QStringLiteral("cable pulled"));
    CAudioChannel none;  // no ports at all: events are accepted and nothing is sent
    CMidiNote ev2 = Event(0x90, 60, 100);
    EXPECT_EQ(none.ProcessEvent(ev2), 1);
}

TEST(AudioChannel, DefaultRoles)
{
    CAudioChannel c;
    c.AssignDefaultRoles(0);
    EXPECT_TRUE(c.m_current[0].m_nFlags & MIDICH_MELODY);
    EXPECT_TRUE(c.m_current[1].m_nFlags & MIDICH_BASS);
    EXPECT_TRUE(c.m_current[9].m_nFlags & MIDICH_DRUMBIT);
    CAudioChannel k;
    // A nonzero argument counts the melody channel from 1, so 4 selects index 3; 0 falls back to
    // index 0.
    k.AssignDefaultRoles(4);
    EXPECT_TRUE(k.m_current[3].m_nFlags & MIDICH_MELODY);
    EXPECT_FALSE(k.m_current[0].m_nFlags & MIDICH_MELODY);
}
