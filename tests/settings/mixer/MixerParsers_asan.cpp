// The mixer link's readers of outside input (serial bytes, TCP lines, the stored settings) under
// AddressSanitizer: random and mutated input must never read or write outside a buffer.
#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>
#include <random>

#include "settings/mixer/MixerPort.h"
#include "settings/mixer/MixerSettings.h"
#include "settings/mixer/MixerSocket.h"
#include "settings/mixer/MixerView.h"

namespace {

// Gives 1 to nMax bytes, about one in four drawn from all 256 values and the rest from the
// alphabet, so that real markers turn up often enough to get past the first checks. Neither the
// alphabet nor nMax may be empty or zero, as both are divisors.
QByteArray RandomBytes(std::mt19937& rng, const QByteArray& alphabet, int nMax)
{
    QByteArray bytes;
    const int n = 1 + static_cast<int>(rng() % static_cast<unsigned>(nMax));
    for (int i = 0; i < n; ++i)
        bytes.append(rng() % 4 == 0 ? static_cast<char>(rng()) : alphabet[static_cast<int>(rng() % alphabet.size())]);
    return bytes;
}

TEST(MixerParsersAsan, SerialBytes)
{
    CMixerView view;
    std::mt19937 rng(7);
    const QByteArray alphabet = QByteArray::fromHex("4455661122335af102037000ff08");
    for (int round = 0; round < 3000; ++round) {
        // The parser acts on a 0x02 frame differently during a dump, so a third of the rounds run
        // in that state.
        view.GetPort()->m_bDumping = round % 3 == 0;
        view.ParseSerialInput(RandomBytes(rng, alphabet, 120));
        // The buffer may exceed its limit by at most the one input just added, which has up to 120
        // bytes.
        ASSERT_LE(view.m_strSerialInput.size(), CMixerView::kMaxSerialInput + 120);
    }
    // Whole block frames with random contents and block numbers.
    for (int round = 0; round < 500; ++round) {
        // fromHex skips the blank. The length byte 0x42 announces 66 data bytes, and the 67 random
        // bytes that follow are those plus the check byte.
        QByteArray f = QByteArray::fromHex("44556603 01f142");
        for (int i = 0; i < 67; ++i)
            f.append(static_cast<char>(rng()));
        f.append(QByteArray::fromHex("112233"));
        view.ParseSerialInput(f);
    }
}

TEST(MixerParsersAsan, ClientLines)
{
    CMixerView view;
    view.m_pSocket = new CMixerSocket(&view);
    std::mt19937 rng(11);
    // 2147483648 is one more than a signed 32-bit int holds. The words are joined without
    // separators, so commands also run into each other.
    const QByteArray words[] = {"*ok",   "*okS", "*okGALL-", "*G", "*GV",        "*GLEQ",
                                "*GHEQ", "*GK",  "*Nack",    "V",  "M",          "LEQ",
                                "RGB",   "-",    "--",       "!",  "\\",         "\r",
                                "\n",    "99",   "0",        "-1", "2147483648", "Welcome to DRAVOLT-ZEMO",
                                "\x01",  "\xff"};
    for (int round = 0; round < 5000; ++round) {
        QByteArray line;
        const int n = 1 + static_cast<int>(rng() % 12);
        for (int i = 0; i < n; ++i)
            line += words[rng() % (sizeof words / sizeof words[0])];
        // Replies are read according to these counters, so each line meets a random mix of 0 to 2
        // in both.
        view.m_nPending = static_cast<int>(rng() % 3);
        view.m_nGreeting = static_cast<int>(rng() % 3);
        view.ProcessClientBytes(line);
    }
    // A read-all reply with more numbers than the table has.
    QByteArray big = "*okGALL-";
    for (int i = 0; i < 400; ++i)
        big += QByteArray::number(i) + '\\';
    view.m_nPending = 2;
    view.ProcessClientBytes(big + "!\r");
    view.CloseClient();
}

TEST(MixerParsersAsan, ParameterIdsAndProfiles)
{
    CMixerView view;
    // The unsigned product wraps modulo 2^32, which gives huge and unrelated counts for ids inside
    // and outside the command range.
    for (int nId = -10; nId < 1000; ++nId)
        view.SendParameter(nId, static_cast<unsigned>(nId) * 2654435761u);
    for (int nId = 600; nId < 700; ++nId)
        view.SendClientCommand(nId, static_cast<unsigned>(nId) * 40503u);
    // Covers parameter numbers on both sides of the table and values far beyond each range.
    for (int n = -3; n < 25; ++n)
        for (int v = -300; v < 300; v += 7)
            (void)FormatMixerValue(n, v);
}

TEST(MixerParsersAsan, StoredSettingsTexts)
{
    std::mt19937 rng(23);
    const QByteArray alphabet = "Enable, COM3:/dev/ baud=data=parity=stop=flow=0123456789x()-;.";
    for (int round = 0; round < 3000; ++round) {
        const QString text = QString::fromLatin1(RandomBytes(rng, alphabet, 80));
        mixersettings::SerialSettings s;
        s.ParsePort(text);
        s.ParseValue(text);
        (void)s.FormatPort();
        std::array<int, 19> values{};
        (void)mixersettings::ParseProfile(text, values);
        int nSel = 0;
        (void)mixersettings::PortList(text, text, nSel);
        mixersettings::ClientSettings c;
        c.ParsePort(text);
        (void)c.PortIndex();
        std::array<int, 4> address{};
        (void)mixersettings::ParseAddress(text, address);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    // Must come before QApplication, which picks its platform plugin while it is constructed. The
    // offscreen plugin needs no display.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
