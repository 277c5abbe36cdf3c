// The preferences: the frame's page handling, OK and Cancel, the keyboard rules, each page's load
// and store, and the record's round trip through the settings file.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include "settings/panel/PanelTestUtil.h"
#include "settings/prefs/PrefPages.h"
#include "settings/prefs/Preferences.h"
#include "settings/prefs/PrefsServices.h"
#include "settings/prefs/PrefsSettings.h"
#include "shell/PasswordDigest.h"
#include "settings/prefs/SAPrefsDialog.h"

using paneltest::CPanelTestIni;
using paneltest::WaitUntil;

namespace {

// Opens the preferences over a settings record and a fake frame, works the controls by their ids,
// and compares the record, the settings file and the frame's logged calls. A page is created when
// it is first shown, and OK stores only pages that were created, so a test has to show a page
// before it touches its controls. Changes normally wait for OK, but the setting password is stored
// as soon as its box is clicked. The model name decides whether the fifth entry is the browser
// page or the touch page. The last test leaves the dialog aside and copies the record to and from
// the application object.
class CFakePrefsFrame : public CPrefsFrameServices {
public:
    QStringList m_arrMessages;
    QStringList m_arrCalls;
    // The answer to every password question; empty means the user cancelled.
    std::optional<QString> m_password;
    QStringList m_arrInputs{"Default Input", "USB Mic"};
    // Whether the marker exists that permits a message duration of None.
    bool m_bMarker = false;
    bool m_bHttpOk = true;
    QString m_strUrl;

    QStringList NetworkAddresses() override { return {"192.168.1.20", "10.0.0.5", "127.0.0.1"}; }
    QString NetworkGateway(const QString& strAddress) override
    {
        // Only one address has a gateway. The empty string for the others lets a test check that
        // no gateway is shown for them.
        return strAddress == QLatin1String("10.0.0.5") ? QStringLiteral("10.0.0.1") : QString();
    }
    QStringList SoundOutputNames() override { return {"Default", "HDMI"}; }
    QStringList SoundCaptureNames() override { return m_arrInputs; }
    // Camera and MIDI names arrive with an index and a space in front, which the sound page
    // removes for display.
    QStringList CameraNames() override { return {"00 /dev/video0", "01 /dev/video2"}; }
    QStringList MidiOutputNames() override { return {"0 FluidSynth"}; }
    std::optional<QString> AskPassword(int nMode) override
    {
        // The mode goes into the log, so a test can tell the question for a new code, 4, from the
        // one for the existing code, 3.
        m_arrCalls.append(QStringLiteral("ask:%1").arg(nMode));
        return m_password;
    }
    void MessageBox(const QString& strText) override { m_arrMessages.append(strText); }
    void CreateStartupShortcut() override { m_arrCalls.append("shortcut+"); }
    void DeleteStartupShortcut() override { m_arrCalls.append("shortcut-"); }
    bool HttpGet(const QString& strUrl, const QString& strAgent) override
    {
        // The address is kept apart from the call log, so a test can see from an empty string that
        // no request was made.
        m_strUrl = strUrl;
        m_arrCalls.append("get:" + strAgent);
        return m_bHttpOk;
    }
    bool DurationNoneMarkerExists() override { return m_bMarker; }
    void UpdateRotationState() override { m_arrCalls.append("rotation"); }
};

// The preferences as the main frame builds them, shown without a modal loop.
struct CPrefs {
    // Must stay the first member: the references below bind to its pages and its dialog.
    CPreferences prefs;
    CPage6& general = prefs.m_general;
    CPage1& layout = prefs.m_layout;
    CPage2& screen = prefs.m_screen;
    CPage3& sound = prefs.m_sound;
    CPage4& browser = prefs.m_browser;
    CPage5& touch = prefs.m_touch;
    CSAPrefsDialog& dlg = prefs.Dialog();

    // show() returns at once, where exec() would block until the dialog closes, so the test body
    // can go on to work the controls.
    CPrefs(CPrefsSettings& settings, CFakePrefsFrame& frame) : prefs(settings, frame) { dlg.show(); }
    void ClickOk() { QTest::mouseClick(dlg.GetOkButton(), Qt::LeftButton); }
    void Show(int n) { ASSERT_TRUE(dlg.ShowPage(n)); }
};

// A check box reacts to clicks on its box and text only.
void ClickBox(QAbstractButton* pBox)
{
    // A real click is needed where a page reacts to clicked(), which setChecked() does not emit.
    QTest::mouseClick(pBox, Qt::LeftButton, {}, QPoint(6, pBox->height() / 2));
}

// Gives null when the control is not a T, and the tests use the result unchecked, so id and type
// must fit the page.
template <class T>
T* Item(CSAPrefsSubDlg& page, int nId)
{
    return qobject_cast<T*>(page.GetDlgItem(nId));
}

// Record and frame belong to the fixture, so they outlive the CPrefs built in a test body. A test
// can open the preferences twice over the same record and see what the second opening loads.
class PrefsTest : public ::testing::Test {
protected:
    CPanelTestIni m_ini{QStringLiteral("prefs")};
    CPrefsSettings m_s;
    CFakePrefsFrame m_f;
};

TEST(PrefsRecord, RoundTripsThroughTheSettingsFile)
{
    CPanelTestIni ini(QStringLiteral("prefs-ini"));
    CPrefsSettings defaults;
    CPrefsSettings read;
    // The file is still empty, so this reads the fallback values.
    read.Read(ini.File());
    EXPECT_EQ(read.m_strStandbyTitle, QStringLiteral("WELCOME|To|ZEMO SING ALONG"));
    EXPECT_EQ(read.m_nTreeItemHeight2, 8);
    EXPECT_EQ(read.m_bRemoconButton, 1);
    EXPECT_EQ(read.m_nUserMaximum, 8);

    CPrefsSettings s;
    s.m_bLaunchOnStartup = 1;
    // The switch and the height of the tree rows share one key, written as "0,21". The height must
    // survive although the switch is off.
    s.m_nTreeItemHeight = 0;
    s.m_nTreeItemHeight2 = 21;
    s.m_nListItemHeight2 = 3;
    s.m_strStandbyTitle = "A|B";
    s.m_nMessageDuration = 3;
    s.m_bZoomFilter = 0;
    s.m_nMidiDriverIndex = 2;
    // The empty entry in the middle must come back as well; it keeps its place in the list.
    s.m_strJoinCodes = "123456;;654321";
    s.m_strLocalHost = "10.0.0.5";
    s.m_bStartMaximize = 1;
    s.m_szPassword = "4711";
    s.m_nIndexPosition = 0x31;
    s.m_bTrellis = 1;
    s.Write(ini.File());
    EXPECT_EQ(ini.File().ReadString("Settings", "TreeItemHeight"), QStringLiteral("0,21"));
    // The record holds the plain code and writing turns it into a digest, so the test asks whether
    // the code matches and does not compare text.
    const QString strQuit = ini.File().ReadString("Settings\\Tapboard", "szPassword");
    EXPECT_TRUE(IsPasswordDigest(strQuit)) << "passwords reach the file as digests";
    EXPECT_TRUE(PasswordMatches(strQuit, "4711"));
    EXPECT_EQ(ini.File().ReadString("CToolsSetting", "Duration"), QStringLiteral("3"));
    EXPECT_EQ(ini.File().ReadString("PanelControl", "bZoomFilter"), QStringLiteral("0"));

    CPrefsSettings back;
    back.Read(ini.File());
    EXPECT_EQ(back.m_bLaunchOnStartup, 1);
    EXPECT_EQ(back.m_nTreeItemHeight, 0);
    EXPECT_EQ(back.m_nTreeItemHeight2, 21);
    EXPECT_EQ(back.m_nListItemHeight2, 3);
    EXPECT_EQ(back.m_strStandbyTitle, QStringLiteral("A|B"));
    EXPECT_EQ(back.m_nMessageDuration, 3);
    EXPECT_EQ(back.m_bZoomFilter, 0);
    EXPECT_EQ(back.m_nMidiDriverIndex, 2);
    EXPECT_EQ(back.m_strJoinCodes, QStringLiteral("123456;;654321"));
    EXPECT_EQ(back.m_strLocalHost, QStringLiteral("10.0.0.5"));
    EXPECT_EQ(back.m_bStartMaximize, 1);
    EXPECT_EQ(back.m_nIndexPosition, 0x31);
    EXPECT_EQ(back.m_bTrellis, 1);

    // The file still says 1 for m_bTrellis. The model name is set before reading because Read()
    // uses it to decide whether the value counts.
    back.m_strModelName = "KT-100";
    back.Read(ini.File());
    EXPECT_EQ(back.m_bTrellis, 0) << "no web back end for other models";
}

TEST_F(PrefsTest, OkAtOnceStoresTheGeneralPageOnly)
{
    // This key belongs to the layout page, which is never shown here. OK must leave it as it is.
    m_ini.File().WriteString("CToolsSetting", "HomePage", "kept.example");
    m_s.m_nSoundDriverIndex = 1;
    CPrefs p(m_s, m_f);
    EXPECT_EQ(p.dlg.windowTitle(), QStringLiteral("Setting"));
    EXPECT_EQ(p.dlg.GetCurrentPage(), 0);
    EXPECT_EQ(p.dlg.GetCaptionBar()->GetText(), QStringLiteral("General"));
    EXPECT_EQ(p.dlg.GetCaptionBar()->m_strConstantText, QStringLiteral("KT420 Mini"));
    EXPECT_TRUE(p.general.IsCreated());
    EXPECT_FALSE(p.layout.IsCreated());
    // The box is reflected twice after OK: in the record and as the startup shortcut the frame is
    // asked to create.
    Item<QCheckBox>(p.general, 1169)->setChecked(true);
    p.ClickOk();
    EXPECT_EQ(p.dlg.result(), QDialog::Accepted);
    EXPECT_EQ(m_s.m_bLaunchOnStartup, 1);
    EXPECT_EQ(m_f.m_arrCalls, QStringList({"shortcut+"}));
    EXPECT_FALSE(p.sound.IsCreated());
    // Storing from a page that was never created would have replaced the index 1 with that of an
    // empty list.
    EXPECT_EQ(m_s.m_nSoundDriverIndex, 1);
    EXPECT_EQ(m_ini.File().ReadString("CToolsSetting", "HomePage"), QStringLiteral("kept.example"));
}

TEST_F(PrefsTest, TreeSelectionShowsThePageAfterTheTreeIsDone)
{
    CPrefs p(m_s, m_f);
    QTreeWidget* pTree = p.dlg.GetTree();
    // Five entries for six pages, because the browser page and the touch page share the last one.
    ASSERT_EQ(pTree->topLevelItemCount(), 5);
    EXPECT_EQ(pTree->topLevelItem(4)->text(0), QStringLiteral("Server & Browser"));
    pTree->setCurrentItem(pTree->topLevelItem(3));
    EXPECT_EQ(p.dlg.GetCurrentPage(), 0) << "the change is queued";
    // The page changes only once the event loop runs, so the test has to wait for it.
    ASSERT_TRUE(WaitUntil([&] { return p.dlg.GetCurrentPage() == 3; }));
    EXPECT_TRUE(p.sound.IsCreated());
    EXPECT_TRUE(p.sound.isVisible());
    EXPECT_FALSE(p.general.isVisible());
    EXPECT_EQ(p.dlg.GetCaptionBar()->GetText(), QStringLiteral("Sound Device"));
    // The address of one control is kept: if showing the page again built it anew, the pointer
    // would differ.
    QWidget* pList = p.sound.GetDlgItem(1160);
    p.dlg.ShowPage(3);
    EXPECT_EQ(p.sound.GetDlgItem(1160), pList) << "not rebuilt";
    // A number without a page is refused with false.
    EXPECT_FALSE(p.dlg.ShowPage(9));
}

TEST_F(PrefsTest, EscapeDoesNothingAndEnterInAnEditPressesOk)
{
    CPrefs p(m_s, m_f);
    p.Show(1);
    auto* pHome = Item<QLineEdit>(p.layout, 1053);
    // A QDialog closes on Escape by default. The key is sent to an edit field and to the dialog
    // itself, as both routes have to be stopped.
    QTest::keyClick(pHome, Qt::Key_Escape);
    QTest::keyClick(&p.dlg, Qt::Key_Escape);
    EXPECT_TRUE(p.dlg.isVisible());
    pHome->setText("my.home");
    QTest::keyClick(pHome, Qt::Key_Return);
    EXPECT_FALSE(p.dlg.isVisible());
    EXPECT_EQ(p.dlg.result(), QDialog::Accepted);
    // The text typed just before Enter is stored too, so Enter takes the full OK path and does not
    // merely close the window.
    EXPECT_EQ(m_ini.File().ReadString("CToolsSetting", "HomePage"), QStringLiteral("my.home"));
}

TEST_F(PrefsTest, CancelStoresNothing)
{
    CPrefs p(m_s, m_f);
    Item<QCheckBox>(p.general, 1289)->setChecked(true);
    p.dlg.reject();
    EXPECT_EQ(m_s.m_bCreateFolder, 0);
}

// Four clicks on one box: cancelled, set to 1357, refused with 0000, removed with 1357. A click
// only asks for the change; the box takes its new state when the answer allows it.
TEST_F(PrefsTest, SettingPasswordFlows)
{
    CPrefs p(m_s, m_f);
    auto* pBox = Item<QCheckBox>(p.general, 1298);
    EXPECT_FALSE(pBox->isChecked());
    m_f.m_password.reset();
    ClickBox(pBox);
    EXPECT_FALSE(pBox->isChecked()) << "cancelled";
    m_f.m_password = QStringLiteral("1357");
    ClickBox(pBox);
    EXPECT_TRUE(pBox->isChecked());
    EXPECT_TRUE(IsPasswordDigest(m_s.m_strSettingPassword));
    EXPECT_TRUE(PasswordMatches(m_s.m_strSettingPassword, "1357"));
    // The file is up to date while the dialog is still open, so a later Cancel does not bring the
    // old password back.
    EXPECT_EQ(m_ini.File().ReadString("Settings", "strSettingPassword"), m_s.m_strSettingPassword);
    EXPECT_FALSE(m_f.m_arrMessages.last().contains(QLatin1String("1357"))) << "the code is never shown";
    // The box is on now, so a click asks for the existing code. A wrong answer leaves box and
    // password in place.
    m_f.m_password = QStringLiteral("0000");
    ClickBox(pBox);
    EXPECT_TRUE(pBox->isChecked());
    EXPECT_EQ(m_f.m_arrMessages.last(), QStringLiteral("Correct password required."));
    m_f.m_password = QStringLiteral("1357");
    ClickBox(pBox);
    EXPECT_FALSE(pBox->isChecked());
    EXPECT_TRUE(m_s.m_strSettingPassword.isEmpty());
    EXPECT_EQ(m_f.m_arrMessages.last(), QStringLiteral("Diable Setting Password."));
    // Mode 4 twice while no password was set, the cancelled question included, then mode 3 twice
    // to switch it off.
    EXPECT_EQ(m_f.m_arrCalls, QStringList({"ask:4", "ask:4", "ask:3", "ask:3"}));
}

TEST_F(PrefsTest, LayoutPageHeightsAndChecks)
{
    // 32 is the upper limit of the row height, and 0 for the list means that its own height is
    // switched off.
    m_s.m_nTreeItemHeight2 = 32;
    m_s.m_nListItemHeight = 0;
    CPrefs p(m_s, m_f);
    p.Show(1);
    // With no address in the file, the field starts with the update server name of the frame.
    EXPECT_EQ(Item<QLineEdit>(p.layout, 1053)->text(), m_f.UpdateServerName());
    EXPECT_TRUE(p.layout.GetDlgItem(1064)->isHidden());
    EXPECT_FALSE(p.layout.GetDlgItem(1055)->isEnabled()) << "list row off";
    // The delta is subtracted: -1 would give 33 and is held at 32, +1 gives 31.
    p.layout.OnHeightDelta(0, -1);
    EXPECT_EQ(p.layout.GetHeight(0), 32);
    p.layout.OnHeightDelta(0, +1);
    EXPECT_EQ(Item<QSpinBox>(p.layout, 1054)->value(), 31);
    Item<QCheckBox>(p.layout, 1073)->setChecked(true);
    // This button puts the built-in home address back into the field, and OK then writes it to the
    // file.
    QTest::mouseClick(Item<QPushButton>(p.layout, 1037), Qt::LeftButton);
    p.ClickOk();
    EXPECT_EQ(m_s.m_nTreeItemHeight2, 31);
    EXPECT_EQ(m_s.m_bEnableRecord, 1);
    EXPECT_EQ(m_s.m_bEnableLightAuto, 1) << "hidden: passes through";
    EXPECT_EQ(m_ini.File().ReadString("CToolsSetting", "HomePage"), QString::fromLatin1(CPage1::kszHomeAddress));
}

TEST_F(PrefsTest, ScreenPageStandbyLinesAndDuration)
{
    m_s.m_strStandbyTitle = "HELLO|WORLD";
    // Loading it must select radio button 1058.
    m_s.m_bFullScreen = 1;
    CPrefs p(m_s, m_f);
    p.Show(2);
    QPlainTextEdit* pStandby = p.screen.GetStandbyEdit();
    // The record separates the standby lines by '|', the edit by line breaks. The change is undone
    // on OK.
    EXPECT_EQ(pStandby->toPlainText(), QStringLiteral("HELLO\nWORLD"));
    EXPECT_TRUE(Item<QRadioButton>(p.screen, 1058)->isChecked());
    pStandby->setFocus();
    pStandby->moveCursor(QTextCursor::End);
    // In this multi-line edit Enter belongs to the text, unlike in the single-line fields, where
    // it presses OK.
    QTest::keyClick(pStandby, Qt::Key_Return);
    QTest::keyClicks(pStandby, "AGAIN");
    EXPECT_TRUE(p.dlg.isVisible()) << "Enter starts a line";
    // Entry 0 is None. Without the marker it is stored as 1; with the marker, further down, it is
    // stored as 0.
    Item<QComboBox>(p.screen, 1216)->setCurrentIndex(0);
    p.ClickOk();
    EXPECT_EQ(m_s.m_strStandbyTitle, QStringLiteral("HELLO|WORLD|AGAIN"));
    EXPECT_EQ(m_s.m_nMessageDuration, 1) << "None needs the marker file";
    EXPECT_EQ(m_ini.File().ReadString("CToolsSetting", "Duration"), QStringLiteral("1"));

    m_f.m_bMarker = true;
    CPrefs q(m_s, m_f);
    q.Show(2);
    Item<QComboBox>(q.screen, 1216)->setCurrentIndex(0);
    q.ClickOk();
    EXPECT_EQ(m_s.m_nMessageDuration, 0);
}

TEST_F(PrefsTest, SoundPageListsAndMissingDevices)
{
    m_s.m_nCaptureDriverIndex = 1;
    m_s.m_nWebcamDriverIndex = 1;
    // No capture device is left although the record still names index 1. An empty combo box has
    // the current index -1, and that is what OK stores.
    m_f.m_arrInputs.clear();
    CPrefs p(m_s, m_f);
    p.Show(3);
    // Index 1 picks "01 /dev/video2", shown without its number.
    EXPECT_EQ(Item<QComboBox>(p.sound, 1242)->currentText(), QStringLiteral("/dev/video2"));
    EXPECT_EQ(Item<QComboBox>(p.sound, 1244)->itemText(0), QStringLiteral("FluidSynth"));
    EXPECT_EQ(Item<QComboBox>(p.sound, 1129)->count(), 0);
    p.ClickOk();
    EXPECT_EQ(m_s.m_nCaptureDriverIndex, -1);
    EXPECT_EQ(m_s.m_nWebcamDriverIndex, 1);
    EXPECT_EQ(m_s.m_nSoundDriverIndex, 0);
}

TEST_F(PrefsTest, JoinCodesLoadDeleteAndStore)
{
    m_s.m_bJoinCode = 1;
    m_s.m_strMailCodes = "111111";
    m_s.m_strJoinCodes = "222222;;333333";
    m_s.m_strLocalHost = "10.0.0.5";
    CPrefs p(m_s, m_f);
    p.Show(4);
    QTableWidget* pList = p.browser.GetJoinList();
    // One mail code comes first, then three join codes: 222222, an empty one and 333333. The empty
    // entry takes a row of its own.
    ASSERT_EQ(pList->rowCount(), 4);
    EXPECT_EQ(pList->item(0, 1)->text(), QStringLiteral("111111"));
    EXPECT_EQ(pList->item(2, 1)->text(), QString());
    EXPECT_EQ(Item<QComboBox>(p.browser, 1287)->currentText(), QStringLiteral("10.0.0.5"));
    // Each address shows the gateway it reaches its network by.
    EXPECT_EQ(Item<QComboBox>(p.browser, 1287)->currentData(Qt::ToolTipRole).toString(),
              QStringLiteral("Gateway 10.0.0.1"));
    EXPECT_FALSE(Item<QComboBox>(p.browser, 1287)->itemData(1, Qt::ToolTipRole).isValid()) << "loopback has none";

    auto* pEdit = Item<QLineEdit>(p.browser, 1053);
    // With nothing typed the button only reports it and adds no row.
    QTest::mouseClick(Item<QPushButton>(p.browser, 1038), Qt::LeftButton);
    EXPECT_EQ(m_f.m_arrMessages.last(), QStringLiteral("Input Empty"));
    QTest::keyClicks(pEdit, "12345");
    QTest::mouseClick(Item<QPushButton>(p.browser, 1038), Qt::LeftButton);
    ASSERT_EQ(pList->rowCount(), 5);
    EXPECT_TRUE(pEdit->text().isEmpty());
    // Selected: 111111, 12345, 333333 - deletion stops at the five-character code.
    pList->clearSelection();
    // In this mode each selectRow() adds to the selection; otherwise the last call would leave
    // just one row selected.
    pList->setSelectionMode(QAbstractItemView::MultiSelection);
    for (int n : {0, 4, 3})
        pList->selectRow(n);
    // Row 3 is deleted although it was selected after row 4, so the deletion goes by row from the
    // top: 111111 goes, 333333 goes, and 12345 in row 4 ends it. The three rows left are 222222,
    // the empty one and 12345.
    QTest::mouseClick(Item<QPushButton>(p.browser, 1039), Qt::LeftButton);
    ASSERT_EQ(pList->rowCount(), 3);
    EXPECT_EQ(pList->item(2, 1)->text(), QStringLiteral("12345"));
    p.ClickOk();
    EXPECT_EQ(m_s.m_strJoinCodes, QStringLiteral("222222;;12345"));

    // The mail code deleted above is back, because it is loaded from m_strMailCodes, which OK did
    // not change. Button 1040 then removes the join codes and leaves the mail code.
    CPrefs q(m_s, m_f);
    q.Show(4);
    QTest::mouseClick(Item<QPushButton>(q.browser, 1040), Qt::LeftButton);
    ASSERT_EQ(q.browser.GetJoinList()->rowCount(), 1);
    EXPECT_EQ(q.browser.GetJoinList()->item(0, 1)->text(), QStringLiteral("111111"));
}

TEST_F(PrefsTest, StartTrellisIsTheWebBackEndsSwitch)
{
    // No reservation server installed: the player's own back end still has its switch.
    struct Case {
        int bWebServerBefore, bClick;
        int bAfter;
    };
    // OK writes the state of the box to all three switches. In the case 1, 0, 1 nobody clicks, yet
    // m_bTrellis and m_bServerStart go from 0 to 1 because the box was loaded as ticked.
    for (const Case c : {Case{0, 1, 1}, Case{1, 1, 0}, Case{1, 0, 1}, Case{0, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << c.bWebServerBefore << " click " << c.bClick);
        m_s.m_nServerMode = 0;
        m_s.m_bEnableWebServer = c.bWebServerBefore;
        m_s.m_bTrellis = 0;
        m_s.m_bServerStart = 0;
        // Built inside the loop, so the dialog of one case is gone before the next case changes
        // the record.
        CPrefs p(m_s, m_f);
        p.Show(4);
        auto* pBox = Item<QCheckBox>(p.browser, 1288);
        ASSERT_TRUE(pBox->isEnabled());
        EXPECT_EQ(pBox->isChecked(), c.bWebServerBefore != 0);
        if (c.bClick)
            QTest::mouseClick(pBox, Qt::LeftButton, {}, QPoint(4, pBox->height() / 2));
        p.ClickOk();
        EXPECT_EQ(m_s.m_bEnableWebServer, c.bAfter);
        EXPECT_EQ(m_s.m_bTrellis, c.bAfter);
        EXPECT_EQ(m_s.m_bServerStart, c.bAfter);
    }
}

TEST(JoinCodes, GenerateGivesSixDigitsSpreadOverTheRange)
{
    const QRegularExpression re(QStringLiteral("^[0-9]{6}$"));
    bool bHighMiddle = false;
    QSet<QString> seen;
    for (int i = 0; i < 2000; ++i) {
        const QString s = CPage4::MakeJoinCode();
        ASSERT_TRUE(re.match(s).hasMatch()) << s.toStdString();
        // Looks at the third and fourth digits alone, where one value of 50 or more is enough.
        bHighMiddle |= s.mid(2, 2).toInt() >= 50;
        seen.insert(s);
    }
    EXPECT_TRUE(bHighMiddle) << "the whole range, not the old middle pair below 50";
    // 2000 even draws from a million codes give about 2000 * 1999 / 2 / 1000000 = 2 repeats. The
    // limit allows up to nine, so chance does not fail the test.
    EXPECT_GT(seen.size(), 1990);
}

TEST(JoinCodes, MailRequestEncodesTheAddress)
{
    // The address holds characters with a meaning of their own in a URL: a bare '&' would start a
    // new parameter and a bare '#' would cut off the rest as a fragment.
    const QString url = CPage4::MailRequestUrl("127.0.0.1", "5000", "a b&c=d#e@x.org");
    EXPECT_TRUE(url.startsWith(QLatin1String("http://127.0.0.1:5000/samples/server/tools/sender?mail=")))
        << url.toStdString();
    EXPECT_FALSE(url.contains(QLatin1Char('#')));
    EXPECT_FALSE(url.contains(QLatin1Char(' ')));
    // The mail address is the only parameter, so no '&' belongs in the URL at all.
    EXPECT_EQ(url.count(QLatin1Char('&')), 0);
    EXPECT_TRUE(url.contains(QLatin1String("%26"))) << url.toStdString();
    // A host with a space and a slash gives an empty URL, not a malformed one.
    EXPECT_TRUE(CPage4::MailRequestUrl("bad host/x", "5000", "a@b").isEmpty());
}

TEST_F(PrefsTest, SendMailUsesTheStoredHost)
{
    m_s.m_bJoinCode = 1;
    m_s.m_strLocalPort = "5100";
    CPrefs p(m_s, m_f);
    p.Show(4);
    // Typed but not stored: the request below still goes to port 5100 from the record.
    Item<QLineEdit>(p.browser, 1255)->setText("9999");
    auto* pMail = Item<QLineEdit>(p.browser, 1055);
    pMail->setText("nobody");
    // An address without '@' is turned down before the frame is asked to send a request.
    QTest::mouseClick(Item<QPushButton>(p.browser, 1041), Qt::LeftButton);
    EXPECT_TRUE(m_f.m_strUrl.isEmpty());
    pMail->setText("dj@venue.example");
    QTest::mouseClick(Item<QPushButton>(p.browser, 1041), Qt::LeftButton);
    EXPECT_EQ(m_f.m_strUrl,
              QStringLiteral("http://127.0.0.1:5100/samples/server/tools/sender?mail=dj%40venue.example"));
    EXPECT_EQ(m_f.m_arrMessages.last(), QStringLiteral("Email sent successfully"));
    m_f.m_bHttpOk = false;
    QTest::mouseClick(Item<QPushButton>(p.browser, 1041), Qt::LeftButton);
    EXPECT_EQ(m_f.m_arrMessages.last(), QStringLiteral("ERROR : Failed to send email"));
}

TEST_F(PrefsTest, TouchPageBadPasswordKeepsThePreferencesOpen)
{
    m_s.m_strModelName = "KT-100";
    m_s.m_szPassword = "1234";
    m_s.m_bQuitPassword = 1;
    CPrefs p(m_s, m_f);
    EXPECT_EQ(p.dlg.GetTree()->topLevelItem(4)->text(0), QStringLiteral("Server & Touch"));
    p.Show(4);
    EXPECT_TRUE(p.touch.GetDlgItem(1288)->isHidden());
    EXPECT_FALSE(p.touch.GetDlgItem(1066)->isHidden());
    p.Show(0);
    // A valid change on an earlier page. It shows whether OK stores that page before it finds the
    // bad password on the touch page.
    Item<QCheckBox>(p.general, 1289)->setChecked(true);
    p.Show(4);
    auto* pPassword = Item<QLineEdit>(p.touch, 1154);
    const struct {
        const char* psz;
        // The first has the right length but a letter in it; the second is all digits but too
        // short.
        const char* pszMessage;
    } bad[] = {{"12a4", "Not a numeric character !!!"}, {"12", "Invalid Password  !!!"}};
    for (const auto& c : bad) {
        // Moves away from the touch page, so that OK has to bring it back for the user to see the
        // field at fault.
        p.Show(0);
        pPassword->setText(QString::fromLatin1(c.psz));
        p.ClickOk();
        EXPECT_TRUE(p.dlg.isVisible()) << c.psz;
        EXPECT_EQ(p.dlg.GetCurrentPage(), 4) << "brought to the front";
        EXPECT_EQ(m_f.m_arrMessages.last(), QString::fromLatin1(c.pszMessage));
        EXPECT_EQ(m_s.m_szPassword, QStringLiteral("1234"));
        // All pages have to pass their check before the first one stores anything.
        EXPECT_EQ(m_s.m_bCreateFolder, 0) << "nothing half stored";
    }
    Item<QCheckBox>(p.touch, 1066)->setChecked(true);
    // With the quit password switched off, the "12" still in the field no longer blocks OK, and
    // the stored password is cleared.
    Item<QCheckBox>(p.touch, 1152)->setChecked(false);
    p.ClickOk();
    EXPECT_FALSE(p.dlg.isVisible());
    EXPECT_TRUE(m_s.m_szPassword.isEmpty());
    EXPECT_EQ(m_s.m_bServerStart, 1);
    EXPECT_EQ(m_s.m_bTrellis, 0);
    EXPECT_EQ(m_s.m_bCreateFolder, 1);
}

// A stored quit password is a digest: the box shows nothing, left empty it keeps the code, and a new
// code typed in is stored as its own digest.
TEST_F(PrefsTest, TouchPageKeepsOrReplacesTheStoredQuitPasswordDigest)
{
    m_s.m_strModelName = "KT-100";
    m_s.m_szPassword = MakePasswordDigest("1234");
    m_s.m_bQuitPassword = 1;
    // Compared as a whole later on: an empty field must leave the very same digest and not make a
    // digest of a digest or of nothing.
    const QString stored = m_s.m_szPassword;
    {
        CPrefs p(m_s, m_f);
        p.Show(4);
        auto* pPassword = Item<QLineEdit>(p.touch, 1154);
        EXPECT_TRUE(pPassword->text().isEmpty());
        p.ClickOk();
        EXPECT_FALSE(p.dlg.isVisible());
    }
    EXPECT_EQ(m_s.m_szPassword, stored);
    {
        // A second opening over the same record, after the first dialog is destroyed at the end of
        // its block.
        CPrefs p(m_s, m_f);
        p.Show(4);
        Item<QLineEdit>(p.touch, 1154)->setText("2468");
        p.ClickOk();
        EXPECT_FALSE(p.dlg.isVisible());
    }
    EXPECT_TRUE(IsPasswordDigest(m_s.m_szPassword));
    EXPECT_TRUE(PasswordMatches(m_s.m_szPassword, "2468"));
    EXPECT_FALSE(PasswordMatches(m_s.m_szPassword, "1234"));
}

TEST_F(PrefsTest, TouchPageBitsAndRotation)
{
    m_s.m_strModelName = "KT-100";
    m_s.m_bTapboard = 1;
    m_s.m_bRotation = 1;
    // Two settings in one number: the upper four bits are the combo entry, here 3, and the lowest
    // bit is the check box.
    m_s.m_nIndexPosition = 0x31;
    // One bit for each button: 5 = 1 + 4, so the first box is ticked and the second is not.
    m_s.m_bControlButton = 5;
    CPrefs p(m_s, m_f);
    p.Show(4);
    // This happens before OK, and the frame is told at once through its rotation call.
    EXPECT_EQ(m_s.m_bRotation, 0) << "the touch list switches rotation off";
    EXPECT_EQ(m_f.m_arrCalls, QStringList({"rotation"}));
    EXPECT_TRUE(Item<QCheckBox>(p.touch, 1171)->isChecked());
    EXPECT_EQ(Item<QComboBox>(p.touch, 1172)->currentText(), QStringLiteral("Year"));
    EXPECT_TRUE(Item<QCheckBox>(p.touch, 1061)->isChecked());
    EXPECT_FALSE(Item<QCheckBox>(p.touch, 1062)->isChecked());
    Item<QCheckBox>(p.touch, 1062)->setChecked(true);
    Item<QComboBox>(p.touch, 1172)->setCurrentIndex(5);
    p.ClickOk();
    // Ticking the second box adds 2 to 5. The bit worth 4 is kept.
    EXPECT_EQ(m_s.m_bControlButton, 7);
    EXPECT_EQ(m_s.m_nIndexPosition, 5 * 16 + 1);
}

TEST(PrefsCaption, GradientChannelRunsToBlack)
{
    const int w = 256;
    EXPECT_EQ(CSAPrefsStatic::BandChannel(200, 0, w), 200);
    // Halfway along a straight fade would give 100. The value 150 fits 200 * (1 - (128 / 256)^2),
    // so the band stays bright at first and darkens faster towards the end.
    EXPECT_EQ(CSAPrefsStatic::BandChannel(200, 128, w), 150);
    EXPECT_EQ(CSAPrefsStatic::BandChannel(200, 256, w), 0);
}

}  // namespace

#include "settings/prefs/PrefsAppLink.h"
#include "shell/TunedeckApp.h"

namespace {

TEST(PrefsAppLink, ValuesRoundTripThroughTheApplication)
{
    CTunedeckApp app;
    app.m_bTapboard = 1;
    app.m_nUserMaximum = 17;
    app.m_strLocalHost = "10.1.2.3";
    app.m_nServerMode = 2;
    const char16_t szCode[] = u"2468";
    // The literal's closing zero is copied along, so the code ends properly inside the
    // application's fixed array.
    std::copy(std::begin(szCode), std::end(szCode), app.m_szPassword.begin());
    CPrefsSettings s;
    LoadPrefsFromApp(s, app);
    EXPECT_EQ(s.m_bTapboard, 1);
    EXPECT_EQ(s.m_nUserMaximum, 17);
    EXPECT_EQ(s.m_strLocalHost, QStringLiteral("10.1.2.3"));
    EXPECT_EQ(s.m_nServerMode, 2);
    EXPECT_EQ(s.m_szPassword, QStringLiteral("2468"));
    // Shorter than the code already in the application. Copying just its two characters over
    // "2468" would leave "1368"; the element at index 2 has to become 0.
    s.m_szPassword = "13";
    s.m_bEnableRecord = 1;
    s.m_strJoinCodes = "111111;222222";
    s.m_bEnableWebServer = 1;
    s.m_bTrellis = 1;
    s.m_bAudioStreaming = 1;
    s.m_bAudioNetcast = 1;
    s.m_bCameraStreaming = 1;
    s.m_nStreamVolume = 40;
    StorePrefsToApp(s, app);
    // What the server page changed is the application's at once, not only the file's.
    EXPECT_EQ(app.m_bEnableWebServer, 1);
    EXPECT_EQ(app.m_bTrellis, 1);
    EXPECT_EQ(app.m_bAudioStreaming, 1);
    EXPECT_EQ(app.m_bAudioNetcast, 1);
    EXPECT_EQ(app.m_bCameraStreaming, 1);
    EXPECT_EQ(app.m_nStreamVolume, 40);
    EXPECT_EQ(app.m_bEnableRecord, 1);
    EXPECT_EQ(app.m_strJoinCodes, QStringLiteral("111111;222222"));
    EXPECT_EQ(app.m_szPassword[0], u'1');
    EXPECT_EQ(app.m_szPassword[2], 0) << "the old code's tail is cleared";
}

}  // namespace
