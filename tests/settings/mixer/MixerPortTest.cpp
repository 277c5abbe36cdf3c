// The serial frame formats, the parameter table and the display texts.
#include <gtest/gtest.h>

#include "settings/mixer/MixerPort.h"

namespace {

// One frame to build, with the whole expected frame in hex.
struct FrameCase {
    BYTE nCommand;
    std::vector<BYTE> data;
    const char* pszHex;
};

TEST(MixerFrames, CommandFramesCarryTheirCheckByte)
{
    // The check byte is the sum from the 01 after the 03 up to the last data byte, cut to seven
    // bits. For F1 with data 00 05 that is 01+F1+02+00+05 = F9, which becomes 79.
    const FrameCase cases[] = {
        {0x02, {}, "1122330301020003445566"},
        {0x03, {}, "1122330301030004445566"},
        {0xF1,
         {0x00, 0x05},
         "11223303"
         "01f102000579445566"},
        {0xF1,
         {0x00, 0x00},
         "11223303"
         "01f102000074445566"},
        {0x70,
         {0x10, 0x12},
         "11223303"
         "0170021012"
         "15445566"},
    };
    for (const FrameCase& c : cases)
        EXPECT_EQ(CMixerPort::FrameHex(c.nCommand, static_cast<BYTE>(c.data.size()), c.data.data()),
                  QString::fromLatin1(c.pszHex))
            << int(c.nCommand);
}

// A key frame has fixed ends around the key and carries neither length nor check byte.
TEST(MixerFrames, KeyFrame)
{
    EXPECT_EQ(CMixerPort::KeyHex(0x41), QStringLiteral("99aabb41ccddee"));
    EXPECT_EQ(CMixerPort::KeyHex(0x9F), QStringLiteral("99aabb9fccddee"));
}

TEST(MixerFrames, AFreshPortHoldsBalanceInTheMiddle)
{
    CMixerPort port;
    EXPECT_EQ(port.m_anValue[1], 20);
    // A fresh port holds raw 0 except for balance, so a level shows its negated offset: 0 - 61 =
    // -61. An index outside the table or a null port gives 0.
    EXPECT_EQ(MixerValueToDb(&port, 1), 20);
    EXPECT_EQ(MixerValueToDb(&port, 0), -61);
    EXPECT_EQ(MixerValueToDb(&port, 3), -51);
    EXPECT_EQ(MixerValueToDb(&port, 5), -41);
    EXPECT_EQ(MixerValueToDb(&port, 18), 0);
    EXPECT_EQ(MixerValueToDb(&port, 20), 0);
    EXPECT_EQ(MixerValueToDb(&port, -1), 0);
    EXPECT_EQ(MixerValueToDb(nullptr, 0), 0);
}

TEST(MixerFrames, RawToValueOffsets)
{
    // Indexed by parameter number. Raw 70 for parameter 3, for example, becomes 70 - 51 = 19.
    const int kOffsets[20] = {61, 0, 61, 51, 61, 41, 61, 51, 51, 51, 51, 51, 61, 61, 0, 0, 0, 0, 0, 0};
    CMixerPort port;
    for (int n = 0; n < 20; ++n) {
        port.m_anValue[n] = 70;
        EXPECT_EQ(MixerValueToDb(&port, n), 70 - kOffsets[n]) << n;
    }
}

TEST(MixerFrames, SendingOnAClosedPortNeitherWritesNorWaits)
{
    CMixerPort port;
    QStringList errors;
    port.m_fnErrorBox = [&](const QString& s) { errors.append(s); };
    port.SendKey(0x40, 50);
    // A wait begun without a write would leave later commands queued behind a reply that cannot
    // come.
    EXPECT_EQ(port.m_bWaiting, 0);
    EXPECT_TRUE(port.m_aQueue.isEmpty());
    EXPECT_EQ(port.EndWait("Command"), 0);
}

// For levels nValue is the number after the offset is taken off, not the raw byte.
struct TextCase {
    int nParam;
    int nValue;
    const char* pszText;
};

TEST(MixerValueText, EveryKind)
{
    // Levels count half decibels, so 12 reads +6.0dB, and the lowest value reads Mute. Balance
    // moves 5% a step around 20, delays count tenths of a millisecond, and the key is centred on
    // 7.
    const TextCase cases[] = {
        {0, 0, "+0.0dB"},   {0, -61, "Mute"},  {0, -60, "-30.0dB"}, {0, -1, "-0.5dB"}, {2, -61, "Mute"},
        {3, -51, "Mute"},   {3, 12, "+6.0dB"}, {3, -50, "-25.0dB"}, {5, -41, "Mute"},  {5, 20, "+10.0dB"},
        {12, -7, "-3.5dB"}, {1, 0, "R 100%"},  {1, 19, "R 5%"},     {1, 20, "LR100%"}, {1, 21, "L 5%"},
        {1, 40, "L 100%"},  {14, 0, "+0.0ms"}, {17, 50, "+5.0ms"},  {15, 3, "+0.3ms"}, {18, 7, " 0"},
        {18, 0, "b7"},      {18, 6, "b1"},     {18, 8, "#1"},       {18, 14, "#7"},    {19, 1, ""},
        {25, 0, ""},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(FormatMixerValue(c.nParam, c.nValue), QString::fromLatin1(c.pszText)) << c.nParam << " " << c.nValue;
}

TEST(MixerValueText, RangesAndDefaults)
{
    EXPECT_STREQ(GetMixerParameterInfo(0).pszLabel, "Master Volume");
    EXPECT_EQ(GetMixerParameterInfo(3).nMax, 12);
    EXPECT_EQ(GetMixerParameterInfo(2).nDefault, -30);
    EXPECT_EQ(GetMixerParameterInfo(18).nDefault, 7);
    EXPECT_EQ(GetMixerParameterInfo(5).nMin, -41);
    // An index beyond the table still yields a usable entry.
    EXPECT_STREQ(GetMixerParameterInfo(99).pszLabel, "Input Source");
}

}  // namespace
