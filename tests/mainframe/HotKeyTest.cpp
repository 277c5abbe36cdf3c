// Hot keys and number entry without a reservation server: the key table of the program's windows,
// typed numbers played, reserved and cancelled in the local Queue, the power code, the queued
// numbers, the number formats and the coin credit.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>

#include "common/TestUtil.h"
#include "lists/SongList.h"
#include "mainframe/MainFrame.h"
#include "settings/panel/PanelTestUtil.h"
#include "settings/prefs/CommServices.h"
#include "settings/prefs/SerialDialog.h"
#include "shell/PasswordDigest.h"

namespace {

class HotKeys : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int n : {101, 102, 123}) {
            _ITEMINFO item = itemlist::MakeItem();
            itemlist::SetText(item.szIndex, QString::asprintf("%06d", n));
            itemlist::SetText(item.szTitle, QStringLiteral("Song %1").arg(n));
            itemlist::SetText(item.szFileName, QStringLiteral("%1 song.mp3").arg(n));
            m_library.AppendItem(item);
        }
        m_frame.SetServerList(&m_library);
        m_frame.SetQueueList(&m_queue);
    }
    void Type(int nNumber)
    {
        for (QChar c : QString::number(nNumber))
            m_frame.OnHotKey(50 + c.digitValue(), 0);
    }
    CMainFrame m_frame;
    CSongList m_library{LIST_ID_LIBRARY};
    CSongList m_queue{LIST_ID_QUEUE};
};

}  // namespace

// The comm dialog stores the power code as a digest; the frame reads that same form, so an OK in the
// dialog keeps power entry working, with an older plain code and with one typed in the dialog.
TEST_F(HotKeys, PowerEntryWorksAfterTheCommDialogsOk)
{
    paneltest::CPanelTestIni ini(QStringLiteral("powercode"));
    CCommFrameServices services;
    ini.File().WriteString("Comm-Settings", "PowerCode", "Enable, power=4321");
    auto readAndEnter = [&](int nCode) {
        m_frame.SetCommSettings(
            CMainFrame::ParseCommSettings(QString(), ini.File().ReadString("Comm-Settings", "PowerCode"), QString()));
        EXPECT_TRUE(m_frame.GetCommSettings().bPowerMode);
        m_frame.OnHotKey(83, 0);
        EXPECT_TRUE(m_frame.NumberEntry().GetPowerEntry());
        Type(nCode);
        return !m_frame.NumberEntry().GetPowerEntry() &&
               m_frame.NumberEntry().GetPowerDigits().size() == 4;  // accepted: the frame closes
    };
    EXPECT_TRUE(readAndEnter(4321)) << "an older plain code is still read";
    {
        CSerialDialog dlg(services);
        dlg.accept();
    }
    const QString stored = ini.File().ReadString("Comm-Settings", "PowerCode");
    EXPECT_FALSE(kttest::HoldsCode(stored, "4321")) << qPrintable(stored);
    EXPECT_TRUE(stored.startsWith("Enable, pbkdf2=")) << qPrintable(stored);
    EXPECT_TRUE(readAndEnter(4321)) << "the digest the dialog wrote";
    EXPECT_FALSE(readAndEnter(1234)) << "a wrong code ends the entry";
    // A wrong code typed leaves the entry off and nothing accepted.
    EXPECT_TRUE(m_frame.NumberEntry().GetPowerDigits().isEmpty());
}

TEST(HotKeyTable, KeysOfTheProgramsWindows)
{
    const struct {
        int nKey;
        Qt::KeyboardModifiers mods;
        int nCode;
    } table[] = {
        {Qt::Key_F5, Qt::NoModifier, 3},
        {Qt::Key_Return, Qt::NoModifier, 3},
        {Qt::Key_F6, Qt::NoModifier, 4},
        {Qt::Key_F7, Qt::NoModifier, 6},
        {Qt::Key_F2, Qt::NoModifier, 6},
        {Qt::Key_F4, Qt::NoModifier, 7},
        {Qt::Key_F8, Qt::NoModifier, 8},
        {Qt::Key_F8, Qt::ShiftModifier, 9},
        {Qt::Key_F5, Qt::ShiftModifier, 10},
        {Qt::Key_F6, Qt::ShiftModifier, 11},
        {Qt::Key_F4, Qt::ShiftModifier, 12},
        {Qt::Key_F7, Qt::ShiftModifier, 13},
        {Qt::Key_F9, Qt::ShiftModifier, 14},
        {Qt::Key_F9, Qt::NoModifier, 19},
        {Qt::Key_F11, Qt::NoModifier, 21},
        {Qt::Key_M, Qt::ControlModifier, 27},
        {Qt::Key_F8, Qt::ControlModifier, 36},
        {Qt::Key_F9, Qt::ControlModifier, 37},
        {Qt::Key_Left, Qt::NoModifier, 38},
        {Qt::Key_Right, Qt::NoModifier, 39},
        {Qt::Key_Down, Qt::NoModifier, 40},
        {Qt::Key_Up, Qt::NoModifier, 41},
        {Qt::Key_PageUp, Qt::NoModifier, 44},
        {Qt::Key_F3, Qt::NoModifier, 84},
        {Qt::Key_F3, Qt::ControlModifier, 45},
        {Qt::Key_PageDown, Qt::NoModifier, 45},
        {Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier, 48},
        {Qt::Key_0, Qt::NoModifier, 50},
        {Qt::Key_7, Qt::NoModifier, 57},
        {Qt::Key_Backspace, Qt::NoModifier, 60},
        {Qt::Key_1, Qt::ControlModifier, 61},
        {Qt::Key_0, Qt::ControlModifier, 70},
        {Qt::Key_Minus, Qt::ControlModifier, 71},
        {Qt::Key_A, Qt::NoModifier, 0},
        {Qt::Key_F1, Qt::NoModifier, 0},
    };
    for (const auto& t : table)
        EXPECT_EQ(CMainFrame::HotKeyForKey(t.nKey, t.mods), t.nCode) << std::hex << t.nKey << " " << t.mods.toInt();
}

TEST_F(HotKeys, TypedNumbersReserveAndCancelInTheLocalQueue)
{
    Type(102);
    EXPECT_EQ(m_frame.NumberEntry().GetTypedNumber(), 102);
    m_frame.OnHotKey(60, 0);  // backspace
    EXPECT_EQ(m_frame.NumberEntry().GetTypedNumber(), 10);
    m_frame.OnHotKey(54, 0);  // digit 4: 104
    m_frame.OnHotKey(44, 0);  // Reserve
    // 104 is not in the library: nothing is reserved, and the typed number is used up.
    EXPECT_EQ(m_queue.GetItemCount(), 0);
    EXPECT_EQ(m_frame.NumberEntry().GetTypedNumber(), 0);
    Type(101);
    m_frame.OnHotKey(44, 0);
    Type(123);
    m_frame.OnHotKey(84, 0);  // First Reserve
    ASSERT_EQ(m_queue.GetItemCount(), 2);
    EXPECT_EQ(itemlist::Text(m_queue.Items()[0].szTitle), "Song 123");
    EXPECT_EQ(itemlist::Text(m_queue.Items()[1].szTitle), "Song 101");
    EXPECT_EQ(itemlist::Text(m_queue.Items()[1].szCustomer), "Remote");
    // With the private collection on, rows added here are not the clients' queued numbers.
    m_frame.RebuildQueueNumbers();
    EXPECT_TRUE(m_frame.NumberEntry().GetQueueNumbers().empty());
    m_frame.SetPrivateCollection(false);
    m_frame.RebuildQueueNumbers();
    EXPECT_EQ(m_frame.NumberEntry().GetQueueNumbers(), (std::vector<unsigned>{123, 101}));
    // Cancel of a typed number.
    Type(123);
    m_frame.OnHotKey(45, 0);
    ASSERT_EQ(m_queue.GetItemCount(), 1);
    EXPECT_EQ(itemlist::Text(m_queue.Items()[0].szTitle), "Song 101");
    EXPECT_EQ(m_frame.NumberEntry().GetQueueNumbers(), (std::vector<unsigned>{101}));
    // A seventh digit is not taken.
    Type(1234567);
    EXPECT_EQ(m_frame.NumberEntry().GetTypedNumber(), 123456);
}

TEST_F(HotKeys, PowerCodeEntry)
{
    CMainFrame::CommSettings comm = m_frame.GetCommSettings();
    comm.bPowerMode = true;
    comm.strPowerCode = QStringLiteral("4321");
    m_frame.SetCommSettings(comm);
    m_frame.OnHotKey(83, 0);
    EXPECT_TRUE(m_frame.NumberEntry().GetPowerEntry());
    Type(1234);  // wrong: the entry ends, nothing typed as a song number
    EXPECT_FALSE(m_frame.NumberEntry().GetPowerEntry());
    EXPECT_EQ(m_frame.NumberEntry().GetTypedNumber(), 0);
    m_frame.OnHotKey(83, 0);
    Type(43);
    m_frame.OnHotKey(45, 0);  // another key aborts
    EXPECT_FALSE(m_frame.NumberEntry().GetPowerEntry());
    EXPECT_TRUE(m_frame.NumberEntry().GetPowerDigits().isEmpty());
    m_frame.OnHotKey(83, 0);
    Type(4321);
    EXPECT_FALSE(m_frame.NumberEntry().GetPowerEntry());
    EXPECT_EQ(m_frame.NumberEntry().GetPowerDigits(), "4321");  // accepted: the frame closes for the shutdown
}

TEST_F(HotKeys, KeysReachTheFrameFromItsWindow)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_5, Qt::NoModifier, "5");
    QCoreApplication::sendEvent(&m_frame, &press);
    QKeyEvent press2(QEvent::KeyPress, Qt::Key_F8, Qt::ShiftModifier);
    const int nRepeat = m_frame.Panel().GetRepeatMode();
    QCoreApplication::sendEvent(&m_frame, &press2);
    EXPECT_EQ(m_frame.NumberEntry().GetTypedNumber(), 5);
    EXPECT_EQ(m_frame.Panel().GetRepeatMode(), (nRepeat + 1) % 3);
}

TEST(NumberEntry, FormatsAndQueueNumbers)
{
    CMainFrame frame;
    EXPECT_EQ(frame.FormatSongNumber(123), "000123");
    EXPECT_EQ(frame.GetSelectPrompt(), frame.GetSelectTitle());
    frame.NumberEntry().SetEntrySources({"Disc 1 (D:)", "Disc 2 (E:)"});
    frame.NumberEntry().SetEntrySource(2);
    EXPECT_EQ(frame.FormatSongNumber(5), "D2-005");
    EXPECT_EQ(frame.GetSelectPrompt(), "Select Disc Number");
    frame.NumberEntry().SetEntrySources({"[Filename]", "Disc 1 (D:)"});
    frame.NumberEntry().SetEntrySource(1);
    EXPECT_EQ(frame.FormatSongNumber(123), "FN 000123");
    EXPECT_EQ(frame.GetSelectPrompt(), "Select File Number");
    frame.NumberEntry().SetEntrySource(2);
    EXPECT_EQ(frame.GetEntryKindCode(), 1 << 4 | 2);

    EXPECT_EQ(CMainFrame::DecodeQueueNumber("3 (D1-005)"), (1u << 24) | 5);
    EXPECT_EQ(CMainFrame::DecodeQueueNumber("2 (000123)"), 123u);
    EXPECT_EQ(CMainFrame::DecodeQueueNumber("000045"), 45u);
    EXPECT_EQ(CMainFrame::DecodeQueueNumber("x"), 0u);
}

TEST(CoinCredit, ChargesAndChecks)
{
    CMainFrame frame;
    frame.SetCommSettings(
        CMainFrame::ParseCommSettings("Enable,credit=1,karaoke=2,music=3,disc=4", QString(), QString()));
    frame.NumberEntry().SetCredit(5);
    frame.UpdateCoinCredit(2, 1);  // a music song
    EXPECT_EQ(frame.NumberEntry().GetCredit(), 2);
    EXPECT_TRUE(frame.NumberEntry().GetSongPaid());
    EXPECT_EQ(frame.NumberEntry().GetUsedCredit(), 3);
    frame.UpdateCoinCredit(2, 1);
    EXPECT_EQ(frame.NumberEntry().GetCredit(), 0);
    EXPECT_EQ(frame.NumberEntry().GetUsedCredit(), 5);
    // Coin mode off: everything plays.
    EXPECT_EQ(frame.CheckCoinCredit(0), 1);
    frame.NumberEntry().SetRxMode(1);
    EXPECT_EQ(frame.CheckCoinCredit(0), 0);
    EXPECT_TRUE(frame.NumberEntry().GetInsertMoney());
    frame.UpdateCoinCredit(1, 2);  // two units of money
    EXPECT_EQ(frame.NumberEntry().GetCredit(), 2);
    EXPECT_FALSE(frame.NumberEntry().GetInsertMoney());
    EXPECT_EQ(frame.CheckCoinCredit(0), 1);
    EXPECT_EQ(frame.CheckCoinCredit(2), 0);
}
