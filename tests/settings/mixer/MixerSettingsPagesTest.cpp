// The "Mixer Settings" sheet: what each page reads from and writes to [Mixer-Settings], the one-link
// rule between the pages, and the stored forms round-tripping through the link.
#include <gtest/gtest.h>

#include <QTabWidget>

#include "settings/mixer/MixerPort.h"
#include "settings/mixer/MixerProperty.h"
#include "settings/mixer/MixerSettings.h"
#include "settings/mixer/MixerView.h"
#include "settings/mixer/MixerTestUtil.h"

using namespace mixertest;
using namespace mixersettings;

namespace {

// Each row pairs a stored text with the list indexes it must give. Baud and data bits become
// positions in their lists, so 9600 is 3 and 7 data bits is 2, while parity, stop and flow keep
// their own numbers. The second row holds values outside the lists: the baud rate falls back to
// index 6 (38400), data bits to index 3 (8 bits) and the other three to 0.
TEST(MixerStoredForms, SerialPortTextRoundTrips)
{
    struct Case {
        const char* pszText;
        bool bEnabled;
        const char* pszPort;
        int nBaud, nData, nParity, nStop, nFlow;
    };
    const Case cases[] = {
        {"Enable, COM3: baud=9600 data=7 parity=2 stop=1 flow=2", true, "COM3", 3, 2, 2, 1, 2},
        {"Disable, COM1: baud=12345 data=9 parity=7 stop=5 flow=9", false, "COM1", 6, 3, 0, 0, 0},
        {"Enable, /dev/ttyUSB0: baud=256000 data=5 parity=4 stop=2 flow=1", true, "/dev/ttyUSB0", 11, 0, 4, 2, 1},
        {"Enable, COM12: baud=14400 data=6 parity=1 stop=0 flow=0", true, "COM12", 4, 1, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SerialSettings s;
        s.ParsePort(c.pszText);
        EXPECT_EQ(s.bEnabled, c.bEnabled) << c.pszText;
        EXPECT_EQ(s.strPort, QString::fromLatin1(c.pszPort)) << c.pszText;
        EXPECT_EQ(s.nBaudIndex, c.nBaud) << c.pszText;
        EXPECT_EQ(s.nDataIndex, c.nData) << c.pszText;
        EXPECT_EQ(s.nParity, c.nParity) << c.pszText;
        EXPECT_EQ(s.nStopBits, c.nStop) << c.pszText;
        EXPECT_EQ(s.nFlow, c.nFlow) << c.pszText;
        // The check compares two formatted texts, not the input. The row with baud=12345 formats
        // with baud=38400 and can't match its source, but what was formatted once must survive
        // another parse unchanged.
        SerialSettings again;
        again.ParsePort(s.FormatPort());
        EXPECT_EQ(again.FormatPort(), s.FormatPort());
    }
    SerialSettings s;
    s.ParsePort("Enable, COM3: baud=9600 data=7 parity=2 stop=1 flow=2");
    EXPECT_EQ(s.FormatPort(), QStringLiteral("Enable, COM3: baud=9600 data=7 parity=2 stop=1 flow=2"));
    SerialSettings empty;
    // A key that was never written reads as an empty text, and it must give a complete, disabled
    // COM1 setting.
    empty.ParsePort(QString());
    EXPECT_EQ(empty.FormatPort(), QStringLiteral("Disable, COM1: baud=38400 data=8 parity=0 stop=0 flow=0"));
}

TEST(MixerStoredForms, ValueAndProfile)
{
    SerialSettings s;
    // The number before the comma is the input and the hex part is a mask with one bit per show
    // box. 0x7ffff has its low 19 bits set, so boxes 0 to 18 are all on.
    s.ParseValue("2,0x7ffff");
    EXPECT_EQ(s.nInput, 2);
    for (int n = 0; n < 19; ++n)
        EXPECT_EQ(s.abShow[n], 1);
    // The same object is parsed again on purpose: box 1 was on and has to go off, which fails if a
    // parse only sets bits. 0x5 is binary 101, so boxes 0 and 2 stay on.
    s.ParseValue("1,0x5");
    EXPECT_EQ(s.abShow[0], 1);
    EXPECT_EQ(s.abShow[1], 0);
    EXPECT_EQ(s.abShow[2], 1);
    EXPECT_EQ(s.FormatValue(), QStringLiteral("1,0x5"));

    // A profile holds 19 values as two hex digits each, 38 characters in all. Negative values are
    // stored as their two's complement byte, so -18 is 256 - 18 = 238, written "ee".
    std::array<int, 19> values{};
    values[0] = -18;
    values[18] = 7;
    const QString profile = FormatProfile(values);
    EXPECT_EQ(profile.left(2), QStringLiteral("ee"));
    EXPECT_EQ(profile.size(), 38);
    std::array<int, 19> back{};
    ASSERT_TRUE(ParseProfile(profile, back));
    EXPECT_EQ(back, values);
    // One refusal is for length and the other for content: "ee" has only one of the 19 values, and
    // the second text has the right length but no hex digits.
    EXPECT_FALSE(ParseProfile("ee", back));
    EXPECT_FALSE(ParseProfile(QString(38, 'g'), back));
}

TEST(MixerStoredForms, PortList)
{
    // nSel is an output, and starting at -1 shows that the call really sets it to 0.
    int nSel = -1;
    EXPECT_EQ(PortList(QString(), "COM1", nSel), QStringList{"COM1"});
    EXPECT_EQ(nSel, 0);
    // The port name is taken from the parentheses, or from the whole entry when there are none, as
    // with COM9. BT7 is dropped, and dropped entries don't count for the index, so /dev/ttyUSB0 is
    // 2 and not 3. A wanted port that isn't listed, such as COM5, selects entry 0.
    const QString ports = "Communications Port (COM1);USB Serial (COM3);Bluetooth (BT7);USB Serial (/dev/ttyUSB0);COM9";
    EXPECT_EQ(PortList(ports, "COM3", nSel), (QStringList{"COM1", "COM3", "/dev/ttyUSB0", "COM9"}));
    EXPECT_EQ(nSel, 1);
    PortList(ports, "/dev/ttyUSB0", nSel);
    EXPECT_EQ(nSel, 2);
    PortList(ports, "COM5", nSel);
    EXPECT_EQ(nSel, 0);
    // Names but no serial port among them: an empty list.
    EXPECT_TRUE(PortList("Printer (LPT1)", "COM1", nSel).isEmpty());
}

TEST(MixerStoredForms, ClientPortAndBoxes)
{
    ClientSettings c;
    // Blanks around the address are cut off. The port index counts from 5001, so 5003 gives 2; a
    // port the list doesn't have, such as 6000, gives -1 instead of falling back to the first
    // entry.
    c.ParsePort("Enable, 5003:  192.0.2.10 ");
    EXPECT_TRUE(c.bEnabled);
    EXPECT_EQ(c.nPort, 5003);
    EXPECT_EQ(c.PortIndex(), 2);
    EXPECT_EQ(c.strAddress, QStringLiteral("192.0.2.10"));
    ClientSettings none;
    EXPECT_EQ(none.PortIndex(), 0);
    none.ParsePort("Disable, 6000: 1.2.3.4");
    EXPECT_EQ(none.PortIndex(), -1);
    EXPECT_EQ(ClientSettings::FormatPort(true, "5001", {192, 0, 2, 10}), QStringLiteral("Enable, 5001: 192.0.2.10"));
    std::array<int, 4> a{};
    // An address needs four parts of at most 255 each. All zeros is still accepted, so a caller
    // can't take a zero result as a sign of failure and has to use the return value.
    EXPECT_TRUE(ParseAddress("0.0.0.0", a));
    EXPECT_FALSE(ParseAddress("256.1.1.1", a));
    EXPECT_FALSE(ParseAddress("1.2.3", a));
    // Mask bits and boxes don't line up one to one. 0x3f111 has bits 0, 4, 8 and 12 to 17 set,
    // which turn on boxes 0, 2, 4 and 6 to 11; bit 2 alone turns on box 1.
    EXPECT_EQ(ClientBoxesOfMask(0x3f111), (std::array<int, 12>{1, 0, 1, 0, 1, 0, 1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(ClientBoxesOfMask(0x4), (std::array<int, 12>{0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

// GoogleTest builds a new fixture for each test, so no test sees settings from another. The file
// outlives the sheets, which are locals of the test bodies.
class MixerPages : public ::testing::Test {
protected:
    CTestIni m_ini{"pages"};
};

// When both links are stored as enabled, the sheet settles on the network one and opens on its
// page. CMixerView::OpenFromSettings resolves the same pair the other way and takes serial, so
// saving the sheet changes which link opens next. The serial entry is only switched to "Disable"
// and keeps its port and baud rate.
TEST_F(MixerPages, BothEnabledLeavesTheNetworkLinkEnabled)
{
    m_ini.Write("SerialPort", "Enable, COM3: baud=9600 data=8 parity=0 stop=0 flow=0");
    m_ini.Write("ClientPort", "Enable, 5002: 192.0.2.50");
    CMixerProperty sheet(nullptr, "USB (COM3)");
    EXPECT_TRUE(sheet.SerialPage()->IsInitialized());
    EXPECT_TRUE(sheet.ClientPage()->IsInitialized());
    EXPECT_EQ(sheet.m_nEnabledLink, 2);
    EXPECT_EQ(sheet.Tabs()->currentIndex(), 1);
    sheet.OnOK();
    EXPECT_TRUE(Read("SerialPort").startsWith("Disable, COM3: baud=9600"));
    EXPECT_EQ(Read("ClientPort"), QStringLiteral("Enable, 5002: 192.0.2.50"));
    EXPECT_EQ(Read("ClientValue"), QStringLiteral("0x3f111"));
}

// The pages share the rule through m_nEnabledLink, which is 1 for serial and 2 for network.
// Enabling serial moves it from 2 to 1, and the network page shows the change when it becomes
// active. Its show boxes are greyed along with the enable box, and its stored port and address
// survive the save.
TEST_F(MixerPages, EnablingOnePageDisablesTheOther)
{
    m_ini.Write("ClientPort", "Enable, 5001: 192.0.2.10");
    CMixerProperty sheet(nullptr, QString());
    EXPECT_EQ(sheet.m_nEnabledLink, 2);
    sheet.SetActivePage(0);
    EXPECT_FALSE(sheet.SerialPage()->m_pEnable->isChecked());
    EXPECT_FALSE(sheet.SerialPage()->m_apShow[0]->isEnabled());
    sheet.SerialPage()->OnEnableMixer(true);
    EXPECT_EQ(sheet.m_nEnabledLink, 1);
    EXPECT_TRUE(sheet.SerialPage()->m_apShow[0]->isEnabled());
    sheet.SetActivePage(1);
    EXPECT_FALSE(sheet.ClientPage()->m_pEnable->isChecked());
    EXPECT_FALSE(sheet.ClientPage()->m_apShow[0]->isEnabled());
    sheet.OnOK();
    EXPECT_TRUE(Read("SerialPort").startsWith("Enable, COM1: "));
    EXPECT_TRUE(Read("ClientPort").startsWith("Disable, 5001: 192.0.2.10"));
}

// With nothing stored the sheet opens on the serial page and the network page is never
// initialized. OK must then leave ClientPort alone, as that page has no loaded values to write.
TEST_F(MixerPages, UnshownNetworkPageSavesNothing)
{
    CMixerProperty sheet(nullptr, QString());
    EXPECT_FALSE(sheet.ClientPage()->IsInitialized());
    sheet.OnOK();
    EXPECT_EQ(Read("SerialPort"), QStringLiteral("Disable, COM1: baud=38400 data=8 parity=0 stop=0 flow=0"));
    EXPECT_TRUE(Read("ClientPort").isEmpty());
}

TEST_F(MixerPages, SerialSettingsComeBackAsSaved)
{
    m_ini.Write("SerialPort", "Enable, COM3: baud=9600 data=7 parity=0 stop=0 flow=2");
    // Input 1 with mask 0x3 means that boxes 0 and 1 are on and box 2 is off. No SerialProfile is
    // written, which is why the profile box starts unchecked and its load button disabled.
    m_ini.Write("SerialValue", "1,0x3");
    {
        CMixerProperty sheet(nullptr, "Port (COM1);Port (COM3)");
        CMixerDialog& page = *sheet.SerialPage();
        // A port shows as its device; the setting keeps its own name.
        EXPECT_EQ(page.m_pPortList->currentText(), QStringLiteral("/dev/ttyS2"));
        EXPECT_EQ(page.m_pPortList->currentData().toString(), QStringLiteral("COM3"));
        EXPECT_EQ(page.m_pBaud->currentText(), QStringLiteral("9600"));
        EXPECT_EQ(page.m_pData->currentText(), QStringLiteral("7 bits"));
        EXPECT_EQ(page.m_pFlow->currentText(), QStringLiteral("Hadware(TRS/CTS)"));
        EXPECT_TRUE(page.m_apInput[1]->isChecked());
        EXPECT_TRUE(page.m_apShow[1]->isChecked());
        EXPECT_FALSE(page.m_apShow[2]->isChecked());
        EXPECT_FALSE(page.m_pEnableProfile->isChecked());
        EXPECT_FALSE(page.m_pLoadProfile->isEnabled());
        page.m_apInput[2]->setChecked(true);
        page.m_apShow[18]->setChecked(true);
        page.m_pEnableProfile->setChecked(true);
        page.m_apValue[0]->setValue(-18);
        // Three steps down show as "R 15%", so a step is 5%. The profile stores this value as
        // 0x11, which is 17, three below the centre of 20.
        page.m_apValue[1]->stepBy(-3);
        EXPECT_EQ(page.m_apValue[1]->text(), QStringLiteral("R 15%"));
        // A step far past the end stops at this control's upper limit of 14, which is the "0e" at
        // the end of the profile.
        page.m_apValue[18]->stepBy(100);
        EXPECT_EQ(page.m_apValue[18]->value(), 14);
        sheet.OnOK();
    }
    EXPECT_EQ(Read("SerialPort"), QStringLiteral("Enable, COM3: baud=9600 data=7 parity=0 stop=0 flow=2"));
    // Adding box 18 to boxes 0 and 1 gives 0x40000 + 0x3 = 0x40003, and the input changes from 1
    // to 2.
    EXPECT_EQ(Read("SerialValue"), QStringLiteral("2,0x40003"));
    const QString profile = Read("SerialProfile");
    ASSERT_EQ(profile.size(), 38);
    EXPECT_EQ(profile.left(4), QStringLiteral("ee11"));
    EXPECT_EQ(profile.right(2), QStringLiteral("0e"));

    // The link reads what the page wrote.
    CMixerProperty again(nullptr, "Port (COM1);Port (COM3)");
    EXPECT_TRUE(again.SerialPage()->m_pLoadProfile->isEnabled());
    // The value is moved to 0 first so that the -18 seen afterwards can only come from loading the
    // profile. One unit is half a decibel, hence "-9.0dB".
    again.SerialPage()->m_apValue[0]->setValue(0);
    again.SerialPage()->OnLoadProfile();
    EXPECT_EQ(again.SerialPage()->m_apValue[0]->value(), -18);
    EXPECT_EQ(again.SerialPage()->m_apValue[0]->text(), QStringLiteral("-9.0dB"));
}

TEST_F(MixerPages, PageShowsTheMixersValuesOnceKnown)
{
    CMixerView view;
    // The port already holds a value, but m_bValuesKnown is still 0. The page must ignore the
    // number until the flag says that the mixer has reported it.
    view.GetPort()->m_anValue[0] = 41;
    {
        CMixerProperty sheet(&view, QString());
        EXPECT_EQ(sheet.SerialPage()->m_apValue[0]->value(), 0);
        EXPECT_EQ(sheet.SerialPage()->m_apValue[2]->value(), -30);
    }
    view.m_bValuesKnown = 1;
    // A second sheet is built because the first took its values while the flag was 0. Raw 41 now
    // reads as -20, shown as "-10.0dB".
    CMixerProperty sheet(&view, QString());
    EXPECT_EQ(sheet.SerialPage()->m_apValue[0]->value(), -20);
    EXPECT_EQ(sheet.SerialPage()->m_apValue[0]->text(), QStringLiteral("-10.0dB"));
    // Values outside the page's range are held at its ends.
    EXPECT_EQ(sheet.SerialPage()->m_apValue[2]->text(), QStringLiteral("Mute"));
}

TEST_F(MixerPages, SerialDefaults)
{
    m_ini.Write("SerialPort", "Enable, COM3: baud=9600 data=7 parity=1 stop=1 flow=1");
    m_ini.Write("SerialValue", "2,0x0");
    // A stored profile, even one of zeros, gives OnDefaults something to remove. The key is gone
    // right after the call, without OnOK, so cancelling the sheet afterwards would not bring the
    // profile back.
    m_ini.Write("SerialProfile", QString(38, '0'));
    CMixerProperty sheet(nullptr, "A (COM1);B (COM3)");
    CMixerDialog& page = *sheet.SerialPage();
    page.m_apValue[3]->setValue(5);
    page.OnDefaults();
    // A port shows as its device; the setting keeps its own name.
    EXPECT_EQ(page.m_pPortList->currentText(), QStringLiteral("/dev/ttyS0"));
    EXPECT_EQ(page.m_pPortList->currentData().toString(), QStringLiteral("COM1"));
    EXPECT_EQ(page.m_pBaud->currentIndex(), 6);
    EXPECT_EQ(page.m_pData->currentIndex(), 3);
    EXPECT_EQ(page.m_pParity->currentIndex(), 0);
    EXPECT_EQ(page.m_pStop->currentIndex(), 0);
    EXPECT_EQ(page.m_pFlow->currentIndex(), 0);
    EXPECT_TRUE(page.m_apInput[0]->isChecked());
    EXPECT_FALSE(page.m_pEnableProfile->isChecked());
    EXPECT_FALSE(page.m_pLoadProfile->isEnabled());
    EXPECT_TRUE(Read("SerialProfile").isEmpty());
    EXPECT_EQ(page.m_apValue[3]->value(), -18);
    // The two lists cover 18 of the 19 boxes; box 4 is in neither, so its default isn't checked
    // here.
    const int kOn[] = {0, 1, 2, 3, 7, 8, 9, 12, 13};
    const int kOff[] = {5, 6, 10, 11, 14, 15, 16, 17, 18};
    for (int n : kOn)
        EXPECT_TRUE(page.m_apShow[n]->isChecked()) << n;
    for (int n : kOff)
        EXPECT_FALSE(page.m_apShow[n]->isChecked()) << n;
    // "Enable Mixer" itself stays.
    EXPECT_TRUE(page.m_pEnable->isChecked());
}

TEST_F(MixerPages, NetworkPageStartAndDefaults)
{
    m_ini.Write("ClientPort", "Enable, 5004: 192.0.2.7");
    // A stored mask of 0 doesn't open as a page with every box off: the boxes come up as for
    // 0x3f111.
    m_ini.Write("ClientValue", "0x0");
    CMixerProperty sheet(nullptr, QString());
    CClientDialog& page = *sheet.ClientPage();
    EXPECT_EQ(page.m_pPortList->currentText(), QStringLiteral("5004"));
    EXPECT_EQ(page.m_pAddress->text(), QStringLiteral("192.0.2.7"));
    const auto shown = ClientBoxesOfMask(0x3f111);
    for (int b = 0; b < 12; ++b)
        EXPECT_EQ(page.m_apShow[b]->isChecked(), shown[b] != 0) << b;
    page.OnDefaults();
    EXPECT_EQ(page.m_pPortList->currentIndex(), 0);
    EXPECT_EQ(page.m_pAddress->text(), QString::fromLatin1(kszDefaultAddress));
    EXPECT_FALSE(page.m_apShow[10]->isChecked());
    EXPECT_FALSE(page.m_apShow[11]->isChecked());
    EXPECT_TRUE(page.m_apShow[9]->isChecked());
    EXPECT_TRUE(page.m_pEnable->isChecked());
    sheet.OnOK();
    EXPECT_EQ(Read("ClientPort"), "Enable, 5001: " + QString::fromLatin1(kszDefaultAddress));
    // The saved mask is the full 0x3f111 although boxes 10 and 11 are off at this point, so the
    // stored value can't be read as a plain picture of the boxes.
    EXPECT_EQ(Read("ClientValue"), QStringLiteral("0x3f111"));
}

TEST_F(MixerPages, NetworkPageWithoutAStoredAddressOrWithAStrangePort)
{
    m_ini.Write("ClientPort", "Disable, 7000: ");
    CMixerProperty sheet(nullptr, QString());
    // A disabled network link doesn't bring its page to the front, so the page is made active
    // before its controls are read. The empty address is replaced by the default, while port 7000
    // leaves the list without a selection.
    sheet.SetActivePage(1);
    CClientDialog& page = *sheet.ClientPage();
    EXPECT_EQ(page.m_pAddress->text(), QString::fromLatin1(kszDefaultAddress));
    EXPECT_EQ(page.m_pPortList->currentIndex(), -1);
    EXPECT_FALSE(page.m_pEnable->isChecked());
}

TEST_F(MixerPages, SavedNetworkSettingsOpenTheLink)
{
    CMixerProperty sheet(nullptr, QString());
    sheet.SetActivePage(1);
    sheet.ClientPage()->OnEnableMixer(true);
    sheet.ClientPage()->m_pAddress->setText("127.0.0.1");
    // Entry 5 is port 5006, counting from 5001. The view then opens from the same settings file,
    // and the test only asks for a socket object, not for a connection, as nothing here listens on
    // that port.
    sheet.ClientPage()->m_pPortList->setCurrentIndex(5);
    sheet.OnOK();
    EXPECT_EQ(Read("ClientPort"), QStringLiteral("Enable, 5006: 127.0.0.1"));
    EXPECT_TRUE(Read("SerialPort").startsWith("Disable"));
    CMixerView view;
    EXPECT_EQ(view.OpenFromSettings(), 0);
    EXPECT_EQ(view.m_bClientMode, 1);
    EXPECT_NE(view.GetSocket(), nullptr);
    EXPECT_EQ(view.GetValueText(), QStringLiteral("0x3f111"));
}

}  // namespace
