// Every control of the preference pages as the operator uses it: Tools > Setting from the menu (the
// setting password first when one is set), the control changed with clicks and keys, OK. The running
// player shows the change (the karaoke screen's text, the panel, the source tree, what a touch list, a
// remote control or the web back end is sent, the files it makes), the close keeps it, and the next
// start shows it again, on the page as well.
#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "assembled/PhonePeer.h"
#include "assembled/RemoteRoad.h"
#include "browser/tree/DirTreeView.h"
#include "browser/views/DirectoryView.h"
#include "browser/views/ExplorerView.h"
#include "disc/tools/FileDialogs.h"
#include "shell/controls/ColorEdit.h"
#include "remote/BackEndPeer.h"
#include "remote/companions/TapboardWindow.h"
#include "screen/d3d/DrawScreen.h"
#include "settings/panel/NewPaneDialog.h"
#include "settings/prefs/SAPrefsDialog.h"
#include "shell/IniFile.h"

using namespace assembled;

namespace {

// The value decides which clicks and keys Apply sends to the control.
enum class Act {
    Click,     // a check box, radio button or push button
    Text,      // select all in the edit and type
    Lines,     // the multi-line edit: "|" in the text is Enter
    Down,      // the next entry of a list
    Up,        // one step up on a number
    JoinCode,  // "Generate", then "Add"
};

// One user action on one control. nId is the control's object name written as a number, and
// pszText is read by Text and Lines alone. JoinCode finds its two buttons itself, so its nId may
// be 0.
struct Step {
    int nId;
    Act act;
    const char* pszText = nullptr;
};

// Declared ahead because the types depend on each other in a ring: the fixture is parameterised on
// PageGroup, whose cases hold functions that take the fixture.
class PreferencesRoad;
using EffectFn = void (*)(PreferencesRoad&, bool bRestarted);

// One setting: how it is changed, where the page shows it, where the file keeps it and what proves
// it in the player. Empty steps mark a hidden control, for which the test demands that the value
// stays as it was. The tables fill the members by position, so a new member belongs at the end
// with a default.
struct ControlCase {
    const char* pszName;
    std::vector<Step> steps;
    int nShownId;  // the control whose state the page shows again after the restart
    const char* pszSection;
    const char* pszKey;
    const char* pszKept;         // the value in the file; null: any value but the old one
    EffectFn fnEffect;           // null: nothing of the running player shows it beyond the file and the page
    bool bResetAtStart = false;  // the start sets it again from elsewhere, so the page shows the old state
};

// One test parameter. All cases of a group share one player and one visit to the page, so a case
// must not undo what another one checks. The strings are held as bare pointers and have to outlive
// the tests.
struct PageGroup {
    const char* pszName;
    const char* pszPage;
    std::vector<std::array<const char*, 3>> ini;  // before the first start
    bool bBackEnd;                                // a stand-in back end on the player's port
    std::vector<ControlCase> cases;
};

// GoogleTest finds this by argument type and prints the group's name instead of the raw bytes of
// the struct.
void PrintTo(const PageGroup& g, std::ostream* pOut)
{
    *pOut << g.pszName;
}

// A null object gives a null interface, so callers need just one check.
QAccessibleInterface* Accessible(QObject* p)
{
    return p ? QAccessible::queryAccessibleInterface(p) : nullptr;
}

// The using lines make these fixture members public, because the effect functions further down are
// free functions and reach the player through a reference to this class.
class PreferencesRoad : public PlayerFixture, public ::testing::WithParamInterface<PageGroup> {
public:
    using PlayerFixture::App;
    using PlayerFixture::Frame;
    using PlayerFixture::Pump;
    using PlayerFixture::Queue;
    using PlayerFixture::Root;
    using PlayerFixture::RunUntil;
    using PlayerFixture::Type;

    // ---- the dialog -------------------------------------------------------------------------------
    // Tools > Setting from the menu; the password dialog is answered when one comes; fnDrive gets the
    // preferences once they are up.
    void OpenSettings(const std::function<void(CSAPrefsDialog*)>& fnDrive)
    {
        // Choosing the menu entry runs the dialogs modally, so nothing after trigger() runs until
        // they close. The work is therefore done by a timer that looks at the active modal window
        // every 20 ms. fnDrive has to close the preferences, or trigger() does not come back.
        QAction* pSetting = MenuAction(Frame(), "Tools", "Setting");
        ASSERT_NE(pSetting, nullptr);
        bool bDriven = false, bAsked = false;
        std::function<void()> poll = [&] {
            QWidget* p = QApplication::activeModalWidget();
            // bAsked makes the code go in once, even if the password dialog is still the active
            // window at the next poll.
            if (auto* pPassword = qobject_cast<CFilePassword*>(p); pPassword && !bAsked) {
                bAsked = true;
                // When no password is expected the dialog is still answered, so an unexpected
                // question ends in the failed check below and not in an unanswered dialog.
                QTest::keyClicks(pPassword->CodeEdit(),
                                 m_strPassword.isEmpty() ? QStringLiteral("0000") : m_strPassword);
                QTest::keyClick(pPassword->CodeEdit(), Qt::Key_Return);
            } else if (auto* pDlg = qobject_cast<CSAPrefsDialog*>(p)) {
                // Returning here without a new timer ends the polling once the preferences have
                // been driven.
                bDriven = true;
                fnDrive(pDlg);
                return;
            }
            QTimer::singleShot(20, poll);
        };
        // The first poll is set before the menu entry is triggered, since afterwards it would be
        // too late.
        QTimer::singleShot(20, poll);
        pSetting->trigger();
        EXPECT_TRUE(bDriven) << "the preferences did not open";
        // This fails both ways: when a set password is not asked for, and when a question comes
        // although none is set.
        EXPECT_EQ(bAsked, !m_strPassword.isEmpty()) << "the setting password was asked for: " << bAsked;
    }

    // A click on the page's caption in the tree; true once its page shows.
    static bool ShowPage(CSAPrefsDialog* pDlg, const QString& strCaption)
    {
        // The caption is looked for at every depth of the tree and the first match is taken. False
        // means that there is no such caption, or that the caption bar did not follow the click
        // within 5 s.
        QTreeWidget* pTree = pDlg->GetTree();
        const QList<QTreeWidgetItem*> items = pTree->findItems(strCaption, Qt::MatchExactly | Qt::MatchRecursive);
        if (items.isEmpty())
            return false;
        // visualItemRect gives viewport coordinates, so the click goes to the viewport and not to
        // the tree itself.
        QTest::mouseClick(pTree->viewport(), Qt::LeftButton, {}, pTree->visualItemRect(items[0]).center());
        return RunUntil([&] { return pDlg->GetCaptionBar()->GetText() == strCaption; }, 5000);
    }

    // Only the visible page is searched, because numbers repeat between pages: 1067 is a control
    // of "Control Panel Layout" and another one of "Server & Browser". The control's own
    // visibility is not asked for, so hidden ones such as 1170 can be found too. Null when the
    // page has no such control.
    static QWidget* Control(CSAPrefsDialog* pDlg, int nId)
    {
        for (CSAPrefsSubDlg* pPage : pDlg->findChildren<CSAPrefsSubDlg*>())
            if (pPage->isVisible())
                if (QWidget* p = pPage->findChild<QWidget*>(QString::number(nId)))
                    return p;
        return nullptr;
    }

    // What the control shows, as text.
    static QString Shown(QWidget* p)
    {
        // The casts take null, so a missing control and a kind not listed here both come out as an
        // empty string.
        if (auto* pBox = qobject_cast<QAbstractButton*>(p))
            return pBox->isChecked() ? QStringLiteral("on") : QStringLiteral("off");
        if (auto* pEdit = qobject_cast<QLineEdit*>(p))
            return pEdit->text();
        if (auto* pText = qobject_cast<QPlainTextEdit*>(p))
            return pText->toPlainText();
        if (auto* pList = qobject_cast<QComboBox*>(p))
            return pList->currentText();
        if (auto* pSpin = qobject_cast<QSpinBox*>(p))
            return QString::number(pSpin->value());
        // A table is read by its second column, with the rows joined by semicolons: codes A and B
        // read "A;B". A cell without an item counts as empty text.
        if (auto* pTable = qobject_cast<QTableWidget*>(p)) {
            QStringList rows;
            for (int r = 0; r < pTable->rowCount(); ++r)
                rows << (pTable->item(r, 1) ? pTable->item(r, 1)->text() : QString());
            return rows.join(u';');
        }
        return QString();
    }

    // Carries out one step with real mouse and key events on the page in view. A failed ASSERT
    // leaves this function alone; the caller goes on with its next step.
    static void Apply(CSAPrefsDialog* pDlg, const Step& step)
    {
        // Handled before the lookup below, because this step names no control of its own and its
        // number 0 would not be found.
        if (step.act == Act::JoinCode) {
            QWidget* pGenerate = Control(pDlg, 1037);
            QWidget* pAdd = Control(pDlg, 1038);
            ASSERT_TRUE(pGenerate && pAdd);
            // Generate comes first, as Add takes over what it produced.
            QTest::mouseClick(pGenerate, Qt::LeftButton);
            QTest::mouseClick(pAdd, Qt::LeftButton);
            Pump(20);
            return;
        }
        QWidget* p = Control(pDlg, step.nId);
        ASSERT_NE(p, nullptr) << "no control " << step.nId;
        // Test events can be sent to a widget that a user could not reach, so the step first makes
        // sure that the control is visible and enabled.
        ASSERT_TRUE(p->isVisible() && p->isEnabled()) << "control " << step.nId << " cannot be used";
        switch (step.act) {
        // The click lands 6 pixels from the left at half height, on the mark of a check box. The
        // middle of a wide box may lie beyond its label, where a click does nothing.
        case Act::Click: QTest::mouseClick(p, Qt::LeftButton, {}, QPoint(6, p->height() / 2)); break;
        case Act::Text:
            // The click gives the edit the focus and Ctrl+A selects the old text, so the typing
            // replaces it instead of adding to it.
            QTest::mouseClick(p, Qt::LeftButton);
            QTest::keyClick(p, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(p, QString::fromUtf8(step.pszText));
            break;
        case Act::Lines: {
            QTest::mouseClick(p, Qt::LeftButton);
            QTest::keyClick(p, Qt::Key_A, Qt::ControlModifier);
            // "OPEN MIC|TONIGHT" becomes two lines with one Enter between them. Enter goes before
            // each line but the first, so no empty line is left at the end.
            const QStringList lines = QString::fromUtf8(step.pszText).split(u'|');
            for (qsizetype i = 0; i < lines.size(); ++i) {
                if (i > 0)
                    QTest::keyClick(p, Qt::Key_Return);
                QTest::keyClicks(p, lines[i]);
            }
            break;
        }
        case Act::Down: QTest::keyClick(p, Qt::Key_Down); break;
        case Act::Up: QTest::keyClick(p, Qt::Key_Up); break;
        // Dealt with at the top; the label keeps the switch complete for the enum.
        case Act::JoinCode: break;
        }
        // A short turn of the event loop lets the page react before the next step or before its
        // state is read.
        Pump(20);
    }

    // Presses the first visible button with exactly this text. Without one the failure is recorded
    // and the test goes on, since ADD_FAILURE does not return.
    static void ClickButton(CSAPrefsDialog* pDlg, const QString& strText)
    {
        for (QPushButton* p : pDlg->findChildren<QPushButton*>())
            if (p->text() == strText && p->isVisible()) {
                QTest::mouseClick(p, Qt::LeftButton);
                return;
            }
        ADD_FAILURE() << "no button " << qPrintable(strText);
    }

    // ---- the peers -------------------------------------------------------------------------------------
    // A message to the player as the remote-control program sends it.
    void SendRemote(UINT_PTR nCode, const QString& strText)
    {
        // The player is found by its window class, as another program would find it, and not
        // through the fixture's pointer.
        const HWND hPlayer = platform::FindWindow(QString::fromLatin1(CMainFrame::kszWindowClass));
        ASSERT_NE(hPlayer, nullptr);
        // The message only points at these bytes, so they must stay alive until SendMessageTimeout
        // has returned.
        const QByteArray bytes = Utf16z(strText);
        platform::COPYDATASTRUCT cds;
        cds.dwData = nCode;
        // The length counts bytes and not characters; the text is UTF-16, so each code unit takes
        // two.
        cds.cbData = static_cast<DWORD>(bytes.size());
        cds.lpData = bytes.constData();
        LRESULT r = -1;
        // The call itself must succeed within 10 s; the player's answer in r is not judged.
        EXPECT_NE(platform::SendMessageTimeout(hPlayer, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds), 10000, &r),
                  FALSE);
        Pump(50);
    }
    // Key 7, for example, goes out as the text "1:7" under message code 2003.
    void RemoteKey(int nCode) { SendRemote(2003, QStringLiteral("1:%1").arg(nCode)); }
    // The remote control types the number and reserves it.
    void RemoteReserve(int nNumber)
    {
        // The remote control announces itself before its first key. Number 101 is then sent as
        // keys 51, 50 and 51, each 50 plus the digit, and key 44 finishes the entry.
        SendRemote(2001, QStringLiteral("Response:Padlink,1"));
        for (QChar c : QString::number(nNumber))
            RemoteKey(50 + c.digitValue());
        RemoteKey(44);
    }

    // The last "connect" state the stand-in back end was sent since the mark.
    QJsonObject ConnectState(size_t nFrom)
    {
        // The loop runs to the end instead of stopping at the first hit, so a later state replaces
        // an earlier one. Texts that are not JSON parse to an empty object and are passed over. An
        // empty result means that no such state came since the mark.
        QJsonObject found;
        for (size_t i = nFrom; i < m_backEnd.m_arrTexts.size(); ++i) {
            const QJsonObject o = QJsonDocument::fromJson(m_backEnd.m_arrTexts[i]).object();
            const QJsonObject data = o.value(QLatin1String("data")).toObject();
            if (data.value(QLatin1String("type")).toString() == QLatin1String("connect"))
                found = data;
        }
        return found;
    }
    // The state the back end holds now: the one sent after OK, or on the link's start after a restart.
    QJsonObject CurrentConnectState()
    {
        // Waits up to 20 s for a state after m_nBackEndMark and gives an empty object when none
        // comes. The mark has to be set before the action that causes the message, or an older
        // state would be taken for the answer.
        QJsonObject o;
        RunUntil(
            [&] {
                o = ConnectState(m_nBackEndMark);
                return !o.isEmpty();
            },
            20000);
        return o;
    }

    // The accessible description gives the screen's text as a string, so the checks need not read
    // pixels. It is empty when the screen offers no accessible interface.
    QString ScreenDescription() const
    {
        QAccessibleInterface* p = Accessible(Frame()->GetDrawScreen());
        return p ? p->text(QAccessible::Description) : QString();
    }

    // The reserve list: the line under the number entry.
    bool ReserveListShown() const { return ScreenDescription().split(u'\n').size() > 1; }

    // Null when the panel or the button is missing; the effects assert on it before use.
    QAbstractButton* PanelButton(const char* pszId) const
    {
        QWidget* pPanel = Frame()->findChild<QWidget*>(QStringLiteral("CPanelDialog"));
        return pPanel ? pPanel->findChild<QAbstractButton*>(QString::fromLatin1(pszId)) : nullptr;
    }

    // Gives -1 when the view or its table is missing, the same value that marks a height as not
    // yet measured.
    int FileRowHeight() const
    {
        CDirectoryView* pView = Frame()->GetDirectoryView();
        auto* p = pView ? pView->findChild<QTableView*>() : nullptr;
        return p ? p->verticalHeader()->defaultSectionSize() : -1;
    }

    // Empty as long as no password is set. OpenSettings takes from it both the code to type and
    // whether a question is expected at all.
    QString m_strPassword;
    remotetest::CBackEndPeer m_backEnd;
    // Index of the first back-end text that counts. It is moved forward before OK and again before
    // the restart, so each round sees its own messages alone.
    size_t m_nBackEndMark = 0;
    // Belongs to one run of the player: Start makes a new one and Stop removes it.
    std::unique_ptr<CTapboardWindow> m_pTouchList;
    // Both heights come from the first start, before any setting is changed, and stay over the
    // restart. Measuring again at the second start would compare the changed height with itself.
    int m_nRowHeightAtStart = -1;
    int m_nTreeRowAtStart = -1;
    // An empty tree has no row to measure and gives -1, which is why Start waits before it keeps
    // the value.
    int TreeRowHeight() const
    {
        CDirTreeView* p = Frame()->GetDirTreeView();
        return p && p->topLevelItemCount() ? p->visualItemRect(p->topLevelItem(0)).height() : -1;
    }

protected:
    // Sends everything the player writes outside its own files to folders under Root(), so two of
    // the effects can look for them there.
    void SetUp() override
    {
        PlayerFixture::SetUp();
        // The start-up entry goes under the test's own folder, never into the account running it.
        m_savedConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", (Root() + QStringLiteral("/config")).toUtf8());
        // Gives the application a desktop folder under the test's root, the one DesktopFolderMade
        // looks in.
        m_fnPrepare = [this](CTunedeckApp& app) { app.m_strDesktopFolder = Root() + QStringLiteral("/Desktop"); };
    }
    void TearDown() override
    {
        // The touch list goes before the player, and the back end closes after it, so the player
        // does not lose its link while it still runs. The environment is put back last.
        m_pTouchList.reset();
        PlayerFixture::TearDown();
        m_backEnd.Close();
        if (m_savedConfig.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", m_savedConfig);
    }
    // A start with the touch list up and, where the group has one, the back end linked.
    void Start(const PageGroup& g)
    {
        // Used for the first start and for the restart, so the waits here hold for both rounds.
        ASSERT_TRUE(StartPlayer());
        m_pTouchList = std::make_unique<CTapboardWindow>();
        m_pTouchList->show();
        m_pTouchList->Announce();
        // A device state with "Mixer(" in it shows that the player has answered the announcement.
        // Effects that read the touch list need that exchange to work.
        ASSERT_TRUE(RunUntil([&] { return m_pTouchList->State().strDeviceState.contains("Mixer("); }, 10000));
        if (g.bBackEnd) {
            ASSERT_TRUE(RunUntil([&] { return Frame()->ListServices().IsWebSocketConnected(); }, 30000));
        }
        // Only the first start measures; after the restart the values are no longer -1.
        if (m_nRowHeightAtStart < 0)
            m_nRowHeightAtStart = FileRowHeight();
        if (m_nTreeRowAtStart < 0) {
            // The tree may still be empty right after the start, and its height would then be kept
            // as -1.
            RunUntil([&] { return TreeRowHeight() > 0; }, 5000);
            m_nTreeRowAtStart = TreeRowHeight();
        }
    }
    void Stop()
    {
        // The touch list closes first here too. An exit code other than 0 fails the test even when
        // every effect was right.
        m_pTouchList.reset();
        EXPECT_EQ(StopPlayer(), 0);
    }

private:
    // Null when the variable was not set at all, which differs from set but empty. TearDown
    // removes it in the first case and restores it in the second.
    QByteArray m_savedConfig;
};

// ---- what each control does in the running player -----------------------------------------------

void StartupEntryMade(PreferencesRoad& t, bool)
{
    // The path follows from XDG_CONFIG_HOME, which SetUp points at the config folder under the
    // root.
    const QString strEntry = t.Root() + QStringLiteral("/config/autostart/KT420Mini.desktop");
    QFile f(strEntry);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << qPrintable(strEntry);
    EXPECT_TRUE(f.readAll().contains("Exec=")) << "the start-up entry names no program";
}

void DesktopFolderMade(PreferencesRoad& t, bool)
{
    // A missing path and a plain file of that name both fail here.
    EXPECT_TRUE(QFileInfo(t.Root() + QStringLiteral("/Desktop/420Mini")).isDir());
}

// OpenSettings does the checking: m_strPassword is set by the time the effects run, so a dialog
// that opens unasked is a failure. Cancel leaves the stored settings alone.
void PasswordAsked(PreferencesRoad& t, bool)
{
    // The fixture answers with the code; opening without it would count as a failure there.
    t.OpenSettings([&](CSAPrefsDialog* pDlg) { t.ClickButton(pDlg, QStringLiteral("Cancel")); });
}

// Compares just the address the view holds; no page has to load from it.
void HomePageTaken(PreferencesRoad& t, bool)
{
    ASSERT_NE(t.Frame()->GetExplorerView(), nullptr);
    EXPECT_EQ(t.Frame()->GetExplorerView()->HomePage(), QString("http://127.0.0.1:9/venue"));
}

// One step up makes a row one pixel taller. The comparison is with the first start, so a height
// added a second time at the restart would show as two.
void ListRowsTaller(PreferencesRoad& t, bool)
{
    EXPECT_EQ(t.FileRowHeight(), t.m_nRowHeightAtStart + 1) << "the file list's rows";
}

// Rows that measured 28 pixels at the first start have to measure 20 now. The wait allows for a
// tree that is still being filled after the restart.
void TreeRowsPlain(PreferencesRoad& t, bool)
{
    // The tree's rows lose the extra 8 pixels.
    EXPECT_TRUE(t.RunUntil([&] { return t.TreeRowHeight() == t.m_nTreeRowAtStart - 8; }, 5000))
        << t.TreeRowHeight() << " against " << t.m_nTreeRowAtStart << " at the start";
}

// The node may stand at any depth, so the search is recursive.
void AdvertNodeShown(PreferencesRoad& t, bool)
{
    CDirTreeView* pTree = t.Frame()->GetDirTreeView();
    ASSERT_NE(pTree, nullptr);
    EXPECT_FALSE(pTree->findItems(QStringLiteral("Advertisement"), Qt::MatchExactly | Qt::MatchRecursive).isEmpty());
}

// The setting shows in the caption of the button, so the caption is what gets compared.
void RecordButtonShown(PreferencesRoad& t, bool)
{
    QAbstractButton* p = t.PanelButton("1022");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->text(), QString("Record"));
}

void RemoteLimited(PreferencesRoad& t, bool)
{
    // The play-mode key is not among the few a limited remote control keeps.
    QAbstractButton* pMode = t.PanelButton("1039");
    ASSERT_NE(pMode, nullptr);
    // The caption stands for the play mode here: if key 47 still worked, it would change.
    const QString strBefore = pMode->text();
    t.SendRemote(2001, QStringLiteral("Response:Padlink,1"));
    t.RemoteKey(47);
    // There is no event to wait for when nothing should happen, so the player gets a fixed time in
    // which a wrong reaction could show.
    t.Pump(300);
    EXPECT_EQ(pMode->text(), strBefore);
}

void RemotePrevIsPrev(PreferencesRoad& t, bool)
{
    // Exchanged, the remote control's Prev would take the song just reserved out of the Queue again.
    const int nRows = t.Queue().GetItemCount();
    // The counts are relative to the rows already there, because other effects and the earlier
    // round may have left songs in the Queue.
    t.RemoteReserve(101);
    ASSERT_TRUE(t.RunUntil([&] { return t.Queue().GetItemCount() == nRows + 1; }, 5000));
    t.RemoteKey(7);
    t.Pump(300);
    EXPECT_EQ(t.Queue().GetItemCount(), nRows + 1);
    // The notice proves that key 7 arrived and was read as Prev. Without it, an unchanged row
    // count could just as well mean a lost message.
    EXPECT_EQ(t.Frame()->NumberEntry().GetRemoteNotice(), QString("Prev"));
}

// The title goes to two receivers by separate ways, the touch list and the back end, and each is
// checked. Its two lines travel as one text with "|" between them.
void StandbyTitleSent(PreferencesRoad& t, bool bRestarted)
{
    ASSERT_TRUE(t.m_pTouchList);
    EXPECT_TRUE(t.RunUntil([&] { return t.m_pTouchList->State().strStandbyTitle == "OPEN MIC|TONIGHT"; }, 5000))
        << "the touch list holds " << qPrintable(t.m_pTouchList->State().strStandbyTitle);
    EXPECT_EQ(t.CurrentConnectState().value("standbyTitle").toString(), QString("OPEN MIC|TONIGHT"));
    (void)bRestarted;
}

// Typing a digit starts a number entry, and the title appears on the screen with it.
void SelectTitleShown(PreferencesRoad& t, bool)
{
    t.Type("7");
    EXPECT_TRUE(t.RunUntil([&] { return t.ScreenDescription().contains("Pick A Tune"); }, 5000))
        << "the screen says " << qPrintable(t.ScreenDescription());
    EXPECT_EQ(t.CurrentConnectState().value("selectTitle").toString(), QString("Pick A Tune"));
}

// The group starts with the mode at 0, so a 1 in the state comes from the click. The mode is then
// also tested by what it does on the screen.
void ProgramModeShown(PreferencesRoad& t, bool)
{
    EXPECT_EQ(t.CurrentConnectState().value("programMode").toInt(), 1);
    // The reserved songs show on the screen only with the standby title's mode on.
    const int nRows = t.Queue().GetItemCount();
    t.RemoteReserve(101);
    // The song has to be in the Queue before the screen can be expected to list it.
    ASSERT_TRUE(t.RunUntil([&] { return t.Queue().GetItemCount() == nRows + 1; }, 5000));
    EXPECT_TRUE(t.RunUntil([&] { return t.ReserveListShown(); }, 5000))
        << "the screen says " << qPrintable(t.ScreenDescription());
}

// The group starts with bProgramMode at 1, the mode in which reserved songs are listed, so an
// absent list is due to the other setting. The wait for the new row matters as well: with nothing
// reserved there would be no list to hide.
void ReservedSongsHidden(PreferencesRoad& t, bool)
{
    const int nRows = t.Queue().GetItemCount();
    t.RemoteReserve(101);
    ASSERT_TRUE(t.RunUntil([&] { return t.Queue().GetItemCount() == nRows + 1; }, 5000));
    // Time for the screen to draw the list if it were still going to.
    t.Pump(500);
    EXPECT_FALSE(t.ReserveListShown()) << "the screen says " << qPrintable(t.ScreenDescription());
}

// This case has no step. It shows that OK and the restart leave alone a value whose control the
// page keeps hidden.
void SmoothLyricsKeptOff(PreferencesRoad& t, bool)
{
    EXPECT_EQ(t.Frame()->Panel().GetZoomFilter(), 0);
}

// Another hidden value: the group starts with the secondary screen on, and it must still exist
// after OK and after the restart.
void SecondScreenKept(PreferencesRoad& t, bool)
{
    EXPECT_NE(t.Frame()->GetDrawSecondary(), nullptr) << "the secondary screen is gone";
}

// The list moved down one entry, and the player must hold the same 2 that the file keeps.
void DurationTaken(PreferencesRoad& t, bool)
{
    EXPECT_EQ(t.Frame()->GetToolsDuration(), 2);
}

// Works as for the duration, with the schedule's own list and value.
void ScheduleTaken(PreferencesRoad& t, bool)
{
    EXPECT_EQ(t.Frame()->GetToolsSchedule(), 2);
}

// One function for all the on/off members of the connect state. The name is a template argument
// because EffectFn leaves no room for another parameter.
template <const char* kszMember>
void ConnectFlagOn(PreferencesRoad& t, bool)
{
    const QJsonObject o = t.CurrentConnectState();
    // An empty state gets its own message, which separates a silent back end link from a flag sent
    // as false.
    ASSERT_FALSE(o.isEmpty()) << "the back end was told nothing";
    EXPECT_TRUE(o.value(QLatin1String(kszMember)).toBool()) << kszMember;
}

// Named arrays, since a string literal cannot be a template argument. The text is the JSON member
// looked up and also the failure message.
constexpr char kMediaControls[] = "mediaControls";
constexpr char kHiddenReserve[] = "hiddenReserve";
constexpr char kHiddenMixer[] = "hiddenMixer";
constexpr char kPreviewUnlimited[] = "previewUnlimited";
constexpr char kWebBrowser[] = "webBrowser";
constexpr char kLiveAudio[] = "liveAudio";
constexpr char kNetCast[] = "netCast";
constexpr char kLiveCamera[] = "liveCamera";

void KaraokeModeKeptOff(PreferencesRoad& t, bool)
{
    const QJsonObject o = t.CurrentConnectState();
    // Needed because a missing member reads as false: with no state at all, the check below would
    // pass without proving anything.
    ASSERT_FALSE(o.isEmpty()) << "the back end was told nothing";
    EXPECT_FALSE(o.value("karaoke").toBool()) << "the web back end's karaoke mode was switched back on";
}

// The case takes two steps, first switching the limit on and then raising the number by one, and
// both results must reach the back end.
void MaximumSent(PreferencesRoad& t, bool)
{
    const QJsonObject o = t.CurrentConnectState();
    EXPECT_TRUE(o.value("enableUser").toBool());
    EXPECT_EQ(o.value("userMaximum").toInt(), 9);
}

void JoinCodeSent(PreferencesRoad& t, bool)
{
    const QJsonObject o = t.CurrentConnectState();
    EXPECT_TRUE(o.value("joinCode").toBool());
    const QString strCodes = o.value("joinString").toString();
    // Six characters mean that exactly one code was added.
    EXPECT_EQ(strCodes.size(), 6) << qPrintable(strCodes);
    // The back end must be told the same code that the player itself checks against.
    EXPECT_EQ(strCodes, t.App()->m_strJoinCodes);
}

void BackEndServes(PreferencesRoad& t, bool)
{
    // A phone reaches the player's own back end on the new port, and the player's link is up to it.
    ASSERT_NE(t.App()->m_pWebRedirector, nullptr) << "no web back end runs";
    // The port is read from the application and not from the table, so the phone tries the one the
    // player has really taken over.
    PhonePeer phone(static_cast<quint16>(t.App()->m_strLocalPort.toUInt()), &PreferencesRoad::RunUntil);
    EXPECT_TRUE(t.RunUntil([&] { return phone.Get(phone.Url("/")).first == 200; }, 30000));
    EXPECT_TRUE(t.RunUntil([&] { return t.Frame()->ListServices().IsWebSocketConnected(); }, 30000));
}

// The port that the "WebServer" group types in; filled when Groups() runs for the first time.
QString g_strNewPort;

// Built once, on the first call, so all users of the table see the same port.
const std::vector<PageGroup>& Groups()
{
    static std::vector<PageGroup> groups = [] {
        // A port that is free at this moment, so the test does not depend on a fixed number being
        // unused on the machine.
        g_strNewPort = QString::number(FreeLoopbackPort());
        // Static because the table keeps port.constData(); a local array would leave those
        // pointers dangling when the lambda returns.
        static QByteArray port = g_strNewPort.toLatin1();
        return std::vector<PageGroup>{
            {"General",
             "General",
             {},
             false,
             {
                 {"LaunchAtStartUp", {{1169, Act::Click}}, 1169, "Settings", "bLaunchOnStartup", "1", StartupEntryMade},
                 {"DesktopFolder", {{1289, Act::Click}}, 1289, "Settings", "bCreateFolder", "1", DesktopFolderMade},
                 {"SettingPassword",
                  {{1298, Act::Click}},
                  1298,
                  "Settings",
                  "strSettingPassword",
                  nullptr,
                  PasswordAsked},
             }},
            {"ControlPanelLayout",
             "Control Panel Layout",
             {},
             false,
             {
                 {"HomePage",
                  {{1053, Act::Text, "http://127.0.0.1:9/venue"}},
                  1053,
                  "CToolsSetting",
                  "HomePage",
                  "http://127.0.0.1:9/venue",
                  HomePageTaken},
                 {"ListLineHeight", {{1055, Act::Up}}, 1055, "Settings", "ListItemHeight", "1,9", ListRowsTaller},
                 {"TreeItemHeight", {{1069, Act::Click}}, 1069, "Settings", "TreeItemHeight", "0,8", TreeRowsPlain},
                 {"Advertisement", {{1200, Act::Click}}, 1200, "Settings", "bAdvertisement", "1", AdvertNodeShown},
                 {"ForeGroundIsRecord",
                  {{1073, Act::Click}},
                  1073,
                  "Settings",
                  "bEnableRecord",
                  "1",
                  RecordButtonShown},
                 {"LimitRemote", {{1065, Act::Click}}, 1065, "Settings", "RemoconBasicButton", "1", RemoteLimited},
                 {"PrevStaysPrev", {{1067, Act::Click}}, 1067, "Settings", "RemoconButton", "0", RemotePrevIsPrev},
             }},
            {"CdgScreen",
             "CD+G Screen",
             {{"Settings", "bProgramMode", "0"},
              {"PanelControl", "bZoomFilter", "0"},
              {"Settings", "bEnableSecondary", "1"}},
             true,
             {
                 {"StandbyTitleMode", {{1221, Act::Click}}, 1221, "Settings", "bProgramMode", "1", ProgramModeShown},
                 {"StandbyTitle",
                  {{1056, Act::Lines, "OPEN MIC|TONIGHT"}},
                  1056,
                  "Settings",
                  "StandbyTitle",
                  "OPEN MIC|TONIGHT",
                  StandbyTitleSent},
                 {"SelectTitle",
                  {{1057, Act::Text, "Pick A Tune"}},
                  1057,
                  "Settings",
                  "SelectTitle",
                  "Pick A Tune",
                  SelectTitleShown},
                 {"MessageDuration", {{1216, Act::Down}}, 1216, "CToolsSetting", "Duration", "2", DurationTaken},
                 {"MessageSchedule", {{1217, Act::Down}}, 1217, "CToolsSetting", "Schedule", "2", ScheduleTaken},
                 {"FullScreen", {{1058, Act::Click}}, 1058, "Settings", "bFullScreen", "1", nullptr},
                 // Taken again from "External.cfg" at every start, so the page shows it off then.
                 {"SmartScreen", {{1251, Act::Click}}, 1251, "Settings", "bDisplayFixed", "1", nullptr, true},
                 {"SmoothLyricsHidden", {}, 1170, "PanelControl", "bZoomFilter", "0", SmoothLyricsKeptOff},
                 {"SecondScreenHidden", {}, 1296, "Settings", "bEnableSecondary", "1", SecondScreenKept},
             }},
            {"CdgReservedSongs",
             "CD+G Screen",
             {{"Settings", "bProgramMode", "1"}},
             false,
             {
                 {"ReservedSongsOff",
                  {{1246, Act::Click}},
                  1246,
                  "Settings",
                  "ReserveDisplay",
                  "0",
                  ReservedSongsHidden},
             }},
            {"SoundDevice",
             "Sound Device",
             {},
             false,
             {
                 {"Sound", {{1160, Act::Down}}, 1160, "Settings", "nSoundDriverIndex", "1", nullptr},
                 {"Capture", {{1129, Act::Down}}, 1129, "Settings", "nCaptureDriverIndex", "1", nullptr},
                 {"Midi", {{1244, Act::Down}}, 1244, "Settings", "nMidiDriverIndex", "1", nullptr},
             }},
            {"ServerAndBrowser",
             "Server & Browser",
             {{"Settings", "bWebKaraokeMode", "0"}},
             true,
             {
                 {"MediaControls",
                  {{1147, Act::Click}},
                  1147,
                  "Settings",
                  "bMediaControls",
                  "1",
                  ConnectFlagOn<kMediaControls>},
                 {"HideReserve",
                  {{1151, Act::Click}},
                  1151,
                  "Settings",
                  "bHiddenReserve",
                  "1",
                  ConnectFlagOn<kHiddenReserve>},
                 {"HideMixer",
                  {{1150, Act::Click}},
                  1150,
                  "Settings",
                  "bHiddenMixer",
                  "1",
                  ConnectFlagOn<kHiddenMixer>},
                 {"PreviewUnlimited",
                  {{1149, Act::Click}},
                  1149,
                  "Settings",
                  "bPreviewUnlimited",
                  "1",
                  ConnectFlagOn<kPreviewUnlimited>},
                 {"CustomerInterface",
                  {{1052, Act::Click}},
                  1052,
                  "Settings",
                  "bWebBrowser",
                  "1",
                  ConnectFlagOn<kWebBrowser>},
                 {"MaximumConnections",
                  {{1295, Act::Click}, {1256, Act::Up}},
                  1256,
                  "Settings",
                  "nUserMaximum",
                  "9",
                  MaximumSent},
                 {"JoinCode",
                  {{1067, Act::Click}, {0, Act::JoinCode}},
                  1121,
                  "Settings",
                  "strJoinCodes",
                  nullptr,
                  JoinCodeSent},
                 {"AudioStreaming",
                  {{1291, Act::Click}},
                  1291,
                  "Settings",
                  "bAudioStreaming",
                  "1",
                  ConnectFlagOn<kLiveAudio>},
                 {"AudioForAll", {{1293, Act::Click}}, 1293, "Settings", "bAudioNetcast", "1", ConnectFlagOn<kNetCast>},
                 {"VideoForAll",
                  {{1292, Act::Click}},
                  1292,
                  "Settings",
                  "bCameraStreaming",
                  "1",
                  ConnectFlagOn<kLiveCamera>},
                 {"AutoContinuous", {{1068, Act::Click}}, 1068, "Settings", "bAutoContinuous", "1", nullptr},
                 {"KaraokeModeHidden", {}, 1290, "Settings", "bWebKaraokeMode", "0", KaraokeModeKeptOff},
             }},
            {"WebServer",
             "Server & Browser",
             {{"Settings", "bEnableWebServer", "0"}},
             false,
             {
                 {"Port",
                  {{1255, Act::Text, port.constData()}},
                  1255,
                  "Settings",
                  "strLocalPort",
                  port.constData(),
                  nullptr},
                 {"StartTrellis", {{1288, Act::Click}}, 1288, "Settings", "bEnableWebServer", "1", BackEndServes},
             }},
        };
    }();
    return groups;
}

// One page per run. The controls are changed in a single visit and stored with OK, then the file
// and the running player are checked. The player is closed, the file is read again, and after a
// new start the player and the page are checked once more.
TEST_P(PreferencesRoad, EachControlTakesEffectOnOkAndAfterTheNextStart)
{
    const PageGroup& g = GetParam();
    ASSERT_TRUE(WriteSongbook(Root(), {{101, "Blue Harbour", "The Testers", 20.0}}));
    if (g.bBackEnd) {
        // The back end listens before the player starts, and its port goes into the settings, so
        // the player links to it from the beginning.
        ASSERT_TRUE(m_backEnd.Listen());
        SetIni("Settings", "strLocalHost", "127.0.0.1");
        SetIni("Settings", "strLocalPort", QString::number(m_backEnd.Port()));
    }
    // Written before the start, because the player is to come up with these values.
    for (const auto& s : g.ini)
        SetIni(s[0], s[1], s[2]);
    // An ASSERT inside Start only leaves Start; this wrapper ends the test as well, so nothing
    // goes on with a player that did not come up.
    ASSERT_NO_FATAL_FAILURE(Start(g));

    // These lists run parallel to g.cases: entry i belongs to case i.
    std::vector<QString> before, after;
    std::vector<QString> keptBefore;
    {
        // The old values serve the cases without a fixed expected value, a new password or join
        // code. The block closes the file object before the player writes the file.
        CIniFile ini(IniPath());
        for (const ControlCase& c : g.cases)
            keptBefore.push_back(ini.ReadString(c.pszSection, c.pszKey));
    }
    // The whole visit takes place inside this call; when it returns, the preferences are closed.
    OpenSettings([&](CSAPrefsDialog* pDlg) {
        ASSERT_TRUE(ShowPage(pDlg, g.pszPage)) << g.pszPage;
        for (const ControlCase& c : g.cases) {
            SCOPED_TRACE(c.pszName);
            // Read right before the case's own steps, so a change made by an earlier case is not
            // put down to this one.
            before.push_back(Shown(Control(pDlg, c.nShownId)));
            for (const Step& step : c.steps) {
                // The answer is scheduled before the click, because the click opens a modal dialog
                // and the steps do not go on until that is closed.
                if (step.nId == 1298) {
                    // The password dialog opens over the page: a new code, confirmed.
                    QTimer::singleShot(100, [] {
                        if (auto* p = qobject_cast<CFilePassword*>(QApplication::activeModalWidget())) {
                            QTest::keyClicks(p->CodeEdit(), QStringLiteral("4321"));
                            QTest::keyClick(p->CodeEdit(), Qt::Key_Return);
                        }
                    });
                }
                Apply(pDlg, step);
            }
            // Looked up again instead of reusing the pointer from before the steps, in case the
            // page rebuilt the control.
            after.push_back(Shown(Control(pDlg, c.nShownId)));
            // A hidden control is not changed: its value passes through the page untouched.
            if (!c.steps.empty())
                EXPECT_NE(after.back(), before.back()) << "the control did not change";
            else
                EXPECT_EQ(after.back(), before.back()) << "the page changed a value it only holds";
        }
        // Set before OK, since the state sent because of OK is the first one that may count.
        m_nBackEndMark = m_backEnd.m_arrTexts.size();
        ClickButton(pDlg, QStringLiteral("OK"));
    });
    // An ASSERT in the lambda above leaves only the lambda. This stops the test if a case was not
    // reached, before the lists are indexed further down.
    ASSERT_EQ(after.size(), g.cases.size());
    // Has to come before the effects: from here on opening the settings must bring up the password
    // question, and PasswordAsked depends on that.
    for (const ControlCase& c : g.cases)
        if (!c.steps.empty() && c.steps[0].nId == 1298)
            m_strPassword = QStringLiteral("4321");

    // Opens the file anew on each call, so it reads what is stored now. A case without an expected
    // value must hold something that is not empty and differs from the old value: a code that is
    // generated anew cannot be known ahead.
    auto checkKept = [&](const char* pszWhen) {
        CIniFile ini(IniPath());
        for (size_t i = 0; i < g.cases.size(); ++i) {
            const ControlCase& c = g.cases[i];
            SCOPED_TRACE(std::string(c.pszName) + " " + pszWhen);
            const QString strKept = ini.ReadString(c.pszSection, c.pszKey);
            if (c.pszKept)
                EXPECT_EQ(strKept, QString::fromUtf8(c.pszKept)) << c.pszSection << "/" << c.pszKey;
            else
                EXPECT_TRUE(!strKept.isEmpty() && strKept != keptBefore[i]) << qPrintable(strKept);
        }
    };
    // Runs in the order of the table against the live player. Rows added to the Queue by one
    // effect are still there for the next, so the effects count from what they find.
    auto checkEffects = [&](bool bRestarted) {
        for (const ControlCase& c : g.cases) {
            SCOPED_TRACE(std::string(c.pszName) + (bRestarted ? " after the restart" : " after OK"));
            if (c.fnEffect)
                c.fnEffect(*this, bRestarted);
        }
    };
    // The file is checked while the player still runs, which shows that OK itself stores the
    // values and not the close.
    checkKept("after OK");
    checkEffects(false);

    // Closed as main() closes it: nothing older is written over what OK stored.
    Stop();
    // A failure here but not above means that the close wrote over a value.
    checkKept("after the close");

    // Moved past everything from the first run. Otherwise the state sent after OK would satisfy
    // the second round even if the new start sent none.
    m_nBackEndMark = m_backEnd.m_arrTexts.size();
    ASSERT_NO_FATAL_FAILURE(Start(g));
    checkEffects(true);
    // With a password set, this visit also has to answer the question first.
    OpenSettings([&](CSAPrefsDialog* pDlg) {
        ASSERT_TRUE(ShowPage(pDlg, g.pszPage));
        for (size_t i = 0; i < g.cases.size(); ++i) {
            SCOPED_TRACE(g.cases[i].pszName);
            // A box switched from "off" to "on" must read "on" after the restart; with
            // bResetAtStart it must read "off" again, the text from before the change.
            EXPECT_EQ(Shown(Control(pDlg, g.cases[i].nShownId)), g.cases[i].bResetAtStart ? before[i] : after[i])
                << "the page after the restart";
        }
        // This visit only looks, so it leaves without storing anything.
        ClickButton(pDlg, QStringLiteral("Cancel"));
    });
    Stop();
}

// Makes one test per group and names it after pszName. GoogleTest wants these names unique and
// made of letters, digits or underscores, so two groups for the same page still need different
// names without spaces.
INSTANTIATE_TEST_SUITE_P(Pages, PreferencesRoad, ::testing::ValuesIn(Groups()),
                         [](const ::testing::TestParamInfo<PageGroup>& info) {
                             return std::string(info.param.pszName);
                         });

}  // namespace
