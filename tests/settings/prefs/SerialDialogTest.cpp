// "Serial Setting" and "Song Credits": the [Comm-Settings] forms, the dialog's rules for typed
// numbers and power codes, Defaults with OK and Cancel, the power code digest and the coin counter.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "common/TestUtil.h"
#include "settings/panel/PanelTestUtil.h"
#include "settings/prefs/CommServices.h"
#include "settings/prefs/CommSettings.h"
#include "settings/prefs/SerialDialog.h"

using namespace commsettings;
using paneltest::CPanelTestIni;

namespace {

// Answers the dialogs without a real frame: the tests set the port list and the reply to questions
// beforehand, and read back what was asked. The balance and credit counters used below come from
// the base class.
class CFakeCommFrame : public CCommFrameServices {
public:
    // Two serial ports and one printer, so a correct port list built from this has two entries.
    QString m_strPorts = QStringLiteral("Communications Port (COM1);USB Serial Port (COM7);Printer (LPT1)");
    bool m_bAnswer = true;
    QStringList m_arrAsked;
    QString GetComPorts() const override { return m_strPorts; }
    bool AskYesNo(const QString& strText) override
    {
        m_arrAsked.append(strText);
        return m_bAnswer;
    }
};

// Reads the raw stored text, so a test checks what was written and not what a dialog still holds
// in its controls.
QString Ini(CPanelTestIni& ini, const char* pszKey)
{
    return ini.File().ReadString("Comm-Settings", pszKey);
}

TEST(CommForms, PortTextTable)
{
    struct Case {
        const char* pszText;
        bool bEnabled;
        const char* pszPort;
        // nBaud and nData are positions in the choice lists, while the other three are the numbers
        // from the text. Data bits 5, 7 and 8 become 0, 2 and 3.
        int nBaud, nData, nParity, nStop, nFlow;
    };
    // Each row mixes good and bad parts. Rate 12345 is unknown and falls back to index 9, the one
    // for 115200; data=x falls back to index 3, 8 bits; parity=9, stop=3 and flow=7 are out of
    // range and become 0. Parity 4, stop 2 and flow 2 are still accepted.
    const Case cases[] = {
        {"Enable, COM4: baud=115200 data=8 parity=0 stop=0 flow=0", true, "COM4", 9, 3, 0, 0, 0},
        {"Disable, COM2: baud=12345 data=7 parity=3 stop=2 flow=1", false, "COM2", 9, 2, 3, 2, 1},
        {"Enable, COM1: baud=9600 data=5 parity=9 stop=3 flow=7", true, "COM1", 3, 0, 0, 0, 0},
        {"Enable, COM9: baud=256000 data=x parity=4 stop=1 flow=2", true, "COM9", 11, 3, 4, 1, 2},
    };
    for (const Case& c : cases) {
        PortSettings s;
        s.Parse(QString::fromLatin1(c.pszText));
        EXPECT_EQ(s.bEnabled, c.bEnabled) << c.pszText;
        EXPECT_EQ(s.strPort, QString::fromLatin1(c.pszPort)) << c.pszText;
        EXPECT_EQ(s.nBaudIndex, c.nBaud) << c.pszText;
        EXPECT_EQ(s.nDataIndex, c.nData) << c.pszText;
        EXPECT_EQ(s.nParity, c.nParity) << c.pszText;
        EXPECT_EQ(s.nStopBits, c.nStop) << c.pszText;
        EXPECT_EQ(s.nFlow, c.nFlow) << c.pszText;
        // The round trip compares two formatted texts and not the input, because a fallback
        // rewrites the input: baud=12345 comes back as baud=115200.
        PortSettings again;
        again.Parse(s.Format());
        EXPECT_EQ(again.Format(), s.Format());
    }
    PortSettings s;
    EXPECT_EQ(s.Format(), QStringLiteral("Disable, COM3: baud=115200 data=8 parity=0 stop=0 flow=0"));
}

// Text without a disc part leaves the default of 5 in place, and the next Format writes that value
// out in full.
TEST(CommForms, BillTextKeepsTheDiscDebitWithoutItsPart)
{
    BillSettings s;
    s.Parse(QStringLiteral("Enable, credit=4 karaoke=2 music=3"));
    EXPECT_TRUE(s.bEnabled);
    EXPECT_EQ(s.nCreditPerDollar, 4);
    EXPECT_EQ(s.nKaraokeDebit, 2);
    EXPECT_EQ(s.nMusicDebit, 3);
    EXPECT_EQ(s.nDiscDebit, 5);
    EXPECT_EQ(s.Format(), QStringLiteral("Enable, credit=4 karaoke=2 music=3 disc=5"));
}

TEST(CommForms, PowerCodeHasNoBuiltInValueAndIsStoredAsADigest)
{
    PowerSettings none;
    EXPECT_FALSE(none.HasCode());
    EXPECT_FALSE(none.bEnabled);
    EXPECT_FALSE(none.Matches(QStringLiteral("5271")));
    // The flag is forced on without a code. Format has to look at the code too, or the stored text
    // would demand a code that nothing can match.
    none.bEnabled = true;
    EXPECT_EQ(none.Format(), QStringLiteral("Disable, power=")) << "no code: stays off";

    // Plain text from an older setting still parses and matches, and Format turns it into a
    // digest. Merely saving is therefore enough to remove the readable code.
    PowerSettings legacy;
    legacy.Parse(QStringLiteral("Enable, power=1234"));
    EXPECT_TRUE(legacy.bEnabled);
    EXPECT_TRUE(legacy.IsLegacyPlain());
    EXPECT_TRUE(legacy.Matches(QStringLiteral("1234")));
    EXPECT_FALSE(legacy.Matches(QStringLiteral("1235")));
    const QString stored = legacy.Format();
    EXPECT_TRUE(stored.startsWith(QLatin1String("Enable, pbkdf2="))) << stored.toStdString();
    EXPECT_FALSE(kttest::HoldsCode(stored, QStringLiteral("1234"))) << stored.toStdString();

    PowerSettings back;
    back.Parse(stored);
    EXPECT_TRUE(back.bEnabled);
    EXPECT_FALSE(back.IsLegacyPlain());
    EXPECT_TRUE(back.Matches(QStringLiteral("1234")));
    EXPECT_FALSE(back.Matches(QStringLiteral("4321")));
    EXPECT_EQ(back.Format(), stored) << "a digest is written back as it is";

    // The same code gives different stored text each time, so two stored values can't be compared
    // to find out whether the codes are equal; Matches has to do it.
    PowerSettings other;
    other.SetCode(QStringLiteral("1234"));
    EXPECT_NE(other.strStored, back.strStored) << "fresh salt";

    // Damaged digests: one without separators, one with zero as its first part, one with a huge
    // first part and non-hex text. Each must parse without a crash and match nothing.
    for (const char* psz : {"Enable, pbkdf2=abc", "Enable, pbkdf2=0$00$00", "Enable, pbkdf2=99999999$zz$zz"}) {
        PowerSettings broken;
        broken.Parse(QString::fromLatin1(psz));
        EXPECT_FALSE(broken.Matches(QStringLiteral("1234"))) << psz;
    }
}

TEST(CommForms, AcceptablePowerCodes)
{
    // The rule is four characters, not four digits: "abcd" passes, while "-123" has the right
    // length and is still refused. This is looser than the IsFourDigitCode rule.
    const std::pair<const char*, bool> cases[] = {{"1234", true},  {"0000", true}, {"123", false}, {"12345", false},
                                                  {"-123", false}, {"abcd", true}, {"", false}};
    for (const auto& [psz, b] : cases)
        EXPECT_EQ(IsAcceptablePowerCode(QString::fromLatin1(psz)), b) << psz;
}

TEST(CommForms, PortListAndNames)
{
    // Starts at -2, a value none of the calls below should give, so an nSel left unwritten would
    // show.
    int nSel = -2;
    EXPECT_EQ(PortList(QStringLiteral("A (COM1);B (COM7)"), QStringLiteral("COM7"), nSel),
              QStringList({"COM1", "COM7"}));
    EXPECT_EQ(nSel, 1);
    // COM3 isn't in the list, so the selection falls to the first entry, 0. The printer is
    // dropped, and a /dev path counts as a port just like a COM name.
    EXPECT_EQ(PortList(QStringLiteral("USB Serial (/dev/ttyUSB0);Printer (LPT1)"), QStringLiteral("COM3"), nSel),
              QStringList({"/dev/ttyUSB0"}));
    EXPECT_EQ(nSel, 0);
    // With no port left there is nothing to select, and nSel becomes -1 instead of 0.
    EXPECT_TRUE(PortList(QStringLiteral("Printer (LPT1)"), QStringLiteral("COM3"), nSel).isEmpty());
    EXPECT_EQ(nSel, -1);
    // Port numbers start at 1, and a path has to name a device: other files, and paths that climb
    // out with "..", are refused.
    EXPECT_TRUE(IsValidPortName(QStringLiteral("COM3")));
    EXPECT_FALSE(IsValidPortName(QStringLiteral("COM0")));
    EXPECT_FALSE(IsValidPortName(QStringLiteral("/etc/passwd")));
    EXPECT_FALSE(IsValidPortName(QStringLiteral("/dev/../etc/passwd")));
    EXPECT_FALSE(IsValidPortName(QStringLiteral("../KT420Mini.ini")));
}

// Gives each test its own settings file and fake frame. The dialog takes its values from the file
// when it is constructed, so a test has to call Store first.
class SerialDialogTest : public ::testing::Test {
protected:
    CPanelTestIni m_ini{QStringLiteral("serial")};
    CFakeCommFrame m_frame;

    // Writes raw text instead of going through the settings types, so a test can store unknown
    // rates, plain codes or empty values.
    void Store(const char* pszPort, const char* pszBill, const char* pszPower)
    {
        m_ini.File().WriteString("Comm-Settings", "CommPort", pszPort);
        m_ini.File().WriteString("Comm-Settings", "BillAccepter", pszBill);
        m_ini.File().WriteString("Comm-Settings", "PowerCode", pszPower);
    }
    // The cast gives null for a control of another type, and the tests use the result unchecked,
    // so a wrong id crashes the test instead of failing an expectation.
    static QLineEdit* Edit(CSerialDialog& dlg, int nId) { return qobject_cast<QLineEdit*>(dlg.GetDlgItem(nId)); }
    static QComboBox* Combo(CSerialDialog& dlg, int nId) { return qobject_cast<QComboBox*>(dlg.GetDlgItem(nId)); }
};

TEST_F(SerialDialogTest, OpensWithTheStoredValues)
{
    Store("Enable, COM7: baud=9600 data=7 parity=2 stop=1 flow=2", "Enable, credit=3 karaoke=2 music=4 disc=6",
          "Enable, power=4321");
    CSerialDialog dlg(m_frame);
    EXPECT_TRUE(qobject_cast<QCheckBox*>(dlg.GetDlgItem(1066))->isChecked());
    EXPECT_EQ(Combo(dlg, 1160)->count(), 2);
    // The list shows the Linux device, numbered one lower than the COM name (COM7 is ttyS6), while
    // the item data keeps the COM name that goes into the settings.
    EXPECT_EQ(Combo(dlg, 1160)->currentText(), QStringLiteral("/dev/ttyS6"));
    EXPECT_EQ(Combo(dlg, 1160)->currentData().toString(), QStringLiteral("COM7"));
    EXPECT_EQ(Combo(dlg, 1129)->currentText(), QStringLiteral("9600"));
    EXPECT_EQ(Combo(dlg, 1172)->currentText(), QStringLiteral("7 bits"));
    EXPECT_EQ(Combo(dlg, 1218)->currentIndex(), 2);
    EXPECT_EQ(Edit(dlg, 1053)->text(), QStringLiteral("3"));
    EXPECT_EQ(Edit(dlg, 1058)->text(), QStringLiteral("6"));
    EXPECT_TRUE(qobject_cast<QCheckBox*>(dlg.GetDlgItem(1056))->isChecked());
    EXPECT_TRUE(Edit(dlg, 1057)->text().isEmpty()) << "the stored code is not shown";
}

TEST_F(SerialDialogTest, UnknownRateShows115200)
{
    Store("Enable, COM1: baud=12345 data=8 parity=0 stop=0 flow=0", "", "");
    CSerialDialog dlg(m_frame);
    EXPECT_EQ(Combo(dlg, 1129)->currentText(), QStringLiteral("115200"));
    EXPECT_FALSE(qobject_cast<QCheckBox*>(dlg.GetDlgItem(1056))->isChecked()) << "power code off by default";
}

TEST_F(SerialDialogTest, OutOfRangeNumbersAndBadCodesKeepThePreviousValues)
{
    Store("Enable, COM1: baud=9600 data=8 parity=0 stop=0 flow=0", "Enable, credit=3 karaoke=2 music=4 disc=6",
          "Enable, power=4321");
    CSerialDialog dlg(m_frame);
    // Credit 45 is above its limit of 31, karaoke 0 is below 1 and music "x" is no number, so
    // these three keep 3, 2 and 4. Disc 31 is just inside the range and is the only one stored.
    const std::pair<int, const char*> typed[] = {{1053, "45"}, {1054, "0"}, {1055, "x"}, {1058, "31"}};
    for (const auto& [nId, psz] : typed) {
        Edit(dlg, nId)->clear();
        // Real key presses are sent, so any filtering the edit does while typing takes part in the
        // test.
        QTest::keyClicks(Edit(dlg, nId), QString::fromLatin1(psz));
    }
    for (const char* pszCode : {"123", "-123"}) {
        // setText bypasses an edit's validator, so accept itself has to refuse the bad code.
        Edit(dlg, 1057)->setText(QString::fromLatin1(pszCode));
        dlg.accept();
        EXPECT_EQ(Ini(m_ini, "BillAccepter"), QStringLiteral("Enable, credit=3 karaoke=2 music=4 disc=31"));
        // The code is checked through Matches and not by comparing text, since saving may replace
        // the plain form with a digest.
        PowerSettings power;
        power.Parse(Ini(m_ini, "PowerCode"));
        EXPECT_TRUE(power.Matches(QStringLiteral("4321"))) << pszCode;
    }
    // The same dialog accepts a good code after two refused ones, so a refusal leaves no state
    // that blocks later saves.
    Edit(dlg, 1057)->setText(QStringLiteral("9876"));
    dlg.accept();
    PowerSettings power;
    power.Parse(Ini(m_ini, "PowerCode"));
    EXPECT_TRUE(power.Matches(QStringLiteral("9876")));
    EXPECT_FALSE(kttest::HoldsCode(Ini(m_ini, "PowerCode"), QStringLiteral("9876")));
    EXPECT_TRUE(Ini(m_ini, "CommPort").startsWith(QLatin1String("Enable, COM1: baud=9600")));
}

TEST_F(SerialDialogTest, UpDownStepsStayInTheirRanges)
{
    // Credit starts at its upper limit and karaoke at its lower one, so a step outwards must leave
    // 31 and 1 unchanged, while a step inwards gives 30.
    Store("", "Enable, credit=31 karaoke=1 music=1 disc=5", "");
    CSerialDialog dlg(m_frame);
    QTest::keyClick(Edit(dlg, 1053), Qt::Key_Up);
    EXPECT_EQ(Edit(dlg, 1053)->text(), QStringLiteral("31"));
    QTest::keyClick(Edit(dlg, 1053), Qt::Key_Down);
    EXPECT_EQ(Edit(dlg, 1053)->text(), QStringLiteral("30"));
    QTest::keyClick(Edit(dlg, 1054), Qt::Key_Down);
    EXPECT_EQ(Edit(dlg, 1054)->text(), QStringLiteral("1"));
    // Calls the handler directly with a step of +1, which takes the disc debit from 5 to 6.
    dlg.OnUpDown(1058, 1);
    EXPECT_EQ(Edit(dlg, 1058)->text(), QStringLiteral("6"));
}

TEST_F(SerialDialogTest, DefaultsThenCancelChangesNothing)
{
    Store("Enable, COM7: baud=9600 data=7 parity=2 stop=1 flow=2", "Enable, credit=3 karaoke=2 music=4 disc=6",
          "Enable, power=4321");
    // The coin count lives in two places, the settings file and the frame's balance. Both start at
    // 12, so the test sees whether Cancel leaves both alone and whether OK clears both.
    m_ini.File().WriteString("Settings", "CoinCount", "12");
    m_frame.m_nBalance = 12;
    {
        CSerialDialog dlg(m_frame);
        // Defaults changes only the controls; storing the values and clearing the paid credits
        // wait for accept. Resetting the balance right in the button's handler would lose credits
        // on Cancel.
        QTest::mouseClick(qobject_cast<QPushButton*>(dlg.GetDlgItem(1037)), Qt::LeftButton);
        EXPECT_EQ(Combo(dlg, 1129)->currentText(), QStringLiteral("115200"));
        EXPECT_EQ(Edit(dlg, 1058)->text(), QStringLiteral("5"));
        dlg.reject();
    }
    EXPECT_EQ(Ini(m_ini, "CommPort"), QStringLiteral("Enable, COM7: baud=9600 data=7 parity=2 stop=1 flow=2"));
    EXPECT_EQ(Ini(m_ini, "PowerCode"), QStringLiteral("Enable, power=4321"));
    EXPECT_EQ(m_ini.File().ReadString("Settings", "CoinCount"), QStringLiteral("12"));
    EXPECT_EQ(m_frame.m_nBalance, 12) << "paid credits survive a cancelled dialog";

    // A new dialog loads the untouched values again, and this time Defaults is followed by OK, so
    // the count, the balance and the stored forms all change.
    CSerialDialog dlg(m_frame);
    dlg.OnDefaults();
    dlg.accept();
    EXPECT_EQ(m_frame.m_nBalance, 0);
    EXPECT_EQ(m_ini.File().ReadString("Settings", "CoinCount"), QStringLiteral("0"));
    EXPECT_EQ(Ini(m_ini, "BillAccepter"), QStringLiteral("Enable, credit=0 karaoke=1 music=1 disc=5"));
    // "Enable" stays as well, although a fresh PortSettings is disabled: the line parameters go
    // back to their defaults, the port and its switch don't.
    EXPECT_EQ(Ini(m_ini, "CommPort"), QStringLiteral("Enable, COM7: baud=115200 data=8 parity=0 stop=0 flow=0"))
        << "COM3 is not in the list: the port stays";
}

// Nothing is stored here, so the dialog opens on defaults. With an empty port list the name is
// written as empty text, leaving "Disable, : baud=115200", and accept must cope with having no
// current item.
TEST_F(SerialDialogTest, NoComPortsWritesAnEmptyName)
{
    m_frame.m_strPorts = QStringLiteral("Printer (LPT1)");
    CSerialDialog dlg(m_frame);
    EXPECT_EQ(Combo(dlg, 1160)->count(), 0);
    dlg.accept();
    EXPECT_TRUE(Ini(m_ini, "CommPort").startsWith(QLatin1String("Disable, : baud=115200")));
}

TEST(CoinCounter, ResetAddsTheCurrentCountToTheTotal)
{
    CFakeCommFrame frame;
    // The counters are returned by reference, so the test sets them directly. This has to happen
    // before the dialog is built, which shows them at once.
    frame.MasterCredits() = 120;
    frame.CurrentCredits() = 15;
    CSongDialog dlg(frame);
    EXPECT_EQ(qobject_cast<QLineEdit*>(dlg.GetDlgItem(1247))->text(), QStringLiteral("120"));
    EXPECT_EQ(qobject_cast<QLineEdit*>(dlg.GetDlgItem(1248))->text(), QStringLiteral("15"));
    auto* pReset = qobject_cast<QPushButton*>(dlg.GetDlgItem(1250));
    EXPECT_TRUE(pReset->isEnabled());
    // The first click is answered No and must leave the 15 credits alone. The second is answered
    // Yes and moves them: 120 + 15 = 135, with the current count back at 0.
    frame.m_bAnswer = false;
    QTest::mouseClick(pReset, Qt::LeftButton);
    EXPECT_EQ(frame.CurrentCredits(), 15);
    frame.m_bAnswer = true;
    QTest::mouseClick(pReset, Qt::LeftButton);
    EXPECT_EQ(frame.MasterCredits(), 135);
    EXPECT_EQ(frame.CurrentCredits(), 0);
    EXPECT_EQ(qobject_cast<QLineEdit*>(dlg.GetDlgItem(1247))->text(), QStringLiteral("135"));
    // With a current count of 0 there is nothing left to move, so the button goes off.
    EXPECT_FALSE(pReset->isEnabled());
    // value(0) gives an empty string if no question was asked, so the check fails cleanly instead
    // of reading past the list.
    EXPECT_EQ(frame.m_arrAsked.value(0), QStringLiteral("Do you want to 'Current count reset'?"));
}

}  // namespace
