// The main window hosts every view: the source tree's entries and the menu show the upper and lower
// views, the lower row comes and goes with View > File Browser.
#include "assembled/AssembledPlayer.h"

#include <functional>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTimer>
#include <QDockWidget>

#include "engines/eq/EqualizerDialog.h"
#include "engines/midi/AudioDialog.h"
#include <QMenuBar>
#include <QTreeWidgetItem>

#include "announce/AdvertiseView.h"
#include "announce/MessageView.h"
#include "announce/PictureView.h"
#include "browser/tree/DirSplitterView.h"
#include "browser/tree/DirTreeView.h"
#include "browser/views/DirectoryTree.h"
#include "browser/views/DirectoryView.h"
#include "browser/views/ExplorerView.h"
#include "library/contest/ContestView.h"
#include "library/history/HistoryView.h"
#include "library/hosts/BackgroundView.h"
#include "library/hosts/ServerView.h"
#include "library/hosts/SublistView.h"
#include "library/recording/RecordingView.h"
#include "lists/PlaylistView.h"
#include "mainframe/remote/FrameRemote.h"
#include "shell/PasswordDigest.h"
#include "shell/TunedeckApp.h"
#include "platform/RegistryStore.h"
#include "shell/controls/InPlaceEdit.h"
#include "lists/RevListView.h"
#include "lists/SongList.h"
#include "lists/RotationView.h"
#include "mainframe/views/CloudView.h"
#include "settings/mixer/MixerView.h"
#include "settings/panel/NewPaneDialog.h"
#include "disc/tools/FileDialogs.h"
#include "engines/audio/SoundManager.h"
#include "settings/mixer/MixerProperty.h"
#include "settings/prefs/PrefPages.h"
#include "settings/prefs/SAPrefsDialog.h"
#include "settings/prefs/SerialDialog.h"
#include "shell/IniFile.h"
#include "shell/Log.h"
#include "shell/Paths.h"
#include "shell/controls/ColorEdit.h"

using namespace assembled;

namespace {

// Starts the whole player on a prepared settings file and works its window through trees, menu
// actions, key events and panel commands, then compares the views, the live devices and the files
// left behind. Settings are written before StartPlayer, so that the start itself meets them. A
// menu action that opens a modal dialog does not return until the dialog closes, so DriveModal
// takes both the opening action and the function that answers it. Checks on what the close saves
// come after StopPlayer, whose result must be 0.
QTreeWidgetItem* ChildByText(QTreeWidgetItem* pParent, const QString& strText)
{
    // A null parent ends the loop before it is touched, so the caller gets nullptr and can report
    // it with its own ASSERT. Of several children with the same text the first is returned.
    for (int i = 0; pParent && i < pParent->childCount(); ++i)
        if (pParent->child(i)->text(0) == strText)
            return pParent->child(i);
    return nullptr;
}

}  // namespace

TEST_F(PlayerFixture, SourceTreeShowsEveryViewOfBothRows)
{
    SetIni("Settings", "bAdvertisement", "1");
    ASSERT_TRUE(StartPlayer());
    CMainFrame* f = Frame();
    ASSERT_NE(f, nullptr);
    ASSERT_NE(f->GetMainSplitter(), nullptr);
    // Every view exists and sits in its pane.
    const std::vector<QWidget*> upper = {f->GetPlaylistView(), f->GetPictureView(),   f->GetMessageView(),
                                         f->GetHistoryView(),  f->GetExplorerView(),  f->GetBackgroundView(),
                                         f->GetContestView(),  f->GetAdvertiseView(), f->GetMixerView()};
    // The order matters in both lists: an entry's position is its pane number within its row, and
    // the tree checks further down use the same positions.
    const std::vector<QWidget*> lower = {f->GetDirectoryView(), f->GetSublistView(),  f->GetRecordingView(),
                                         f->GetServerView(),    f->GetCloudViewKca(), f->GetCloudViewPtk()};
    for (size_t i = 0; i < upper.size(); ++i) {
        ASSERT_NE(upper[i], nullptr) << i;
        EXPECT_EQ(f->GetRightSplitter()->GetViewWindow(static_cast<int>(i)), upper[i]) << i;
    }
    // The nine upper views take panes 0 to 8, so the lower row begins at 9. The last lower view,
    // at position 5, is therefore pane 14.
    EXPECT_EQ(f->GetDirectoryViewId(), 9);
    for (size_t i = 0; i < lower.size(); ++i) {
        ASSERT_NE(lower[i], nullptr) << i;
        EXPECT_EQ(f->GetRightSplitter()->GetViewWindow(f->GetDirectoryViewId() + static_cast<int>(i)), lower[i]) << i;
    }
    EXPECT_EQ(f->GetCloudView("ptk"), f->GetCloudViewPtk());
    // A company name that is not known gives the kca view, not a null pointer.
    EXPECT_EQ(f->GetCloudView("anything"), f->GetCloudViewKca());
    EXPECT_EQ(f->GetCloudViewKca()->Company(), QString("kca"));
    EXPECT_EQ(f->centralWidget(), f->GetMainSplitter());

    // The karaoke nodes of the source tree show the upper views.
    CDirTreeView* pTree = f->GetDirTreeView();
    QTreeWidgetItem* pRoot = pTree->FindTopLevel("ZEMO Karaoke");
    ASSERT_NE(pRoot, nullptr);
    // nView is both the position in the upper list and the expected panel mode. Playlist comes
    // last, so its step has to bring view 0 back after Advertisement instead of finding it already
    // shown.
    const struct {
        const char* szNode;
        int nView;
    } karaoke[] = {{"Picture", 1},   {"Message", 2}, {"History", 3},       {"Homepage", 4},
                   {"Interlude", 5}, {"Contest", 6}, {"Advertisement", 7}, {"Playlist", 0}};
    for (const auto& k : karaoke) {
        QTreeWidgetItem* pNode = ChildByText(pRoot, k.szNode);
        ASSERT_NE(pNode, nullptr) << k.szNode;
        pTree->setCurrentItem(pNode);
        // The result of the wait is not checked here. If the view never appears, the expectations
        // below fail and name the node.
        RunUntil([&] { return upper[static_cast<size_t>(k.nView)]->isVisible(); }, 5000);
        EXPECT_EQ(f->CurrentUpperView(), upper[static_cast<size_t>(k.nView)]) << k.szNode;
        EXPECT_EQ(f->GetPanelMode(), k.nView) << k.szNode;
        EXPECT_TRUE(upper[static_cast<size_t>(k.nView)]->isVisible()) << k.szNode;
    }

    // The source roots of the favourite-folder tree show the lower views.
    CDirTreeView* pSources = f->GetDirectoryTree()->Tree();
    // A null szChild means that the root itself is selected. Otherwise the child is looked up
    // under the root: "Karaoke Cloud" under "My Cloud" has position 4, which is pane 9 + 4 = 13.
    const struct {
        const char* szRoot;
        const char* szChild;
        int nLower;
    } sources[] = {{"My Server", nullptr, 3},   {"My Cloud", "Karaoke Cloud", 4}, {"My Cloud", "Starlane Karaoke", 5},
                   {"My Playlist", nullptr, 1}, {"My Record", nullptr, 2},        {"My Computer", nullptr, 0}};
    for (const auto& s : sources) {
        QTreeWidgetItem* pNode = pSources->FindTopLevel(s.szRoot);
        ASSERT_NE(pNode, nullptr) << s.szRoot;
        if (s.szChild)
            pNode = ChildByText(pNode, s.szChild);
        ASSERT_NE(pNode, nullptr) << s.szChild;
        pSources->setCurrentItem(pNode);
        RunUntil([&] { return lower[static_cast<size_t>(s.nLower)]->isVisible(); }, 5000);
        EXPECT_EQ(f->GetLowerViewId(), f->GetDirectoryViewId() + s.nLower) << s.szRoot;
        EXPECT_EQ(f->CurrentLowerView(), lower[static_cast<size_t>(s.nLower)]) << s.szRoot;
        EXPECT_TRUE(lower[static_cast<size_t>(s.nLower)]->isVisible()) << s.szRoot;
    }

    // View > File Browser takes the lower row away (and SelectExtraView then does nothing) and back.
    QAction* pBrowser = MenuAction(f, "View", "File Browser");
    ASSERT_NE(pBrowser, nullptr);
    // Puts the server view, pane 9 + 3 = 12, in the lower row, so that there is a known view to
    // hide and to bring back.
    f->SelectExtraView(3);
    pBrowser->trigger();
    RunUntil([&] { return !f->GetServerView()->isVisible(); }, 5000);
    EXPECT_EQ(f->IsFileBrowserShown(), false);
    EXPECT_EQ(f->CurrentLowerView(), nullptr);
    EXPECT_FALSE(f->GetServerView()->isVisible());
    // Asks for the recording view, pane 11, while the row is hidden. The remembered id must stay
    // 12, or the second trigger would bring back the wrong view.
    f->SelectExtraView(2);
    EXPECT_EQ(f->GetLowerViewId(), f->GetDirectoryViewId() + 3);
    pBrowser->trigger();
    RunUntil([&] { return f->GetServerView()->isVisible(); }, 5000);
    EXPECT_EQ(f->IsFileBrowserShown(), true);
    EXPECT_EQ(f->CurrentLowerView(), f->GetServerView());
    EXPECT_TRUE(f->GetServerView()->isVisible());
    EXPECT_EQ(StopPlayer(), 0);
}

TEST_F(PlayerFixture, ControlPaneStatusBarTitleAndPlacement)
{
    // The size asked for differs from the 1100 by 720 that the window takes when its stored values
    // are unusable, so the size check below can tell a setting that was read from a default.
    SetIni("CMainFrame\\Frame", "nLeft", "40");
    SetIni("CMainFrame\\Frame", "nTop", "30");
    SetIni("CMainFrame\\Frame", "nWidth", "1000");
    SetIni("CMainFrame\\Frame", "nHeight", "700");
    ASSERT_TRUE(StartPlayer());
    CMainFrame* f = Frame();
    ASSERT_NE(f, nullptr);
    // The docked pane with its hosted dialogs, neither floatable nor closable.
    ASSERT_NE(f->GetControlDock(), nullptr);
    EXPECT_EQ(f->GetControlDock()->windowTitle(), QString("KT420Mini Control panel"));
    EXPECT_EQ(f->GetControlDock()->features(), QDockWidget::NoDockWidgetFeatures);
    EXPECT_EQ(f->dockWidgetArea(f->GetControlDock()), Qt::TopDockWidgetArea);
    ASSERT_NE(f->GetControlPane(), nullptr);
    EXPECT_NE(f->GetControlPane()->GetPanel(), nullptr);
    EXPECT_EQ(f->GetControlPane()->GetEqualizer(), static_cast<QWidget*>(f->GetEqualizerDialog()));
    EXPECT_EQ(f->GetControlPane()->GetAudio(), static_cast<QWidget*>(f->GetAudioDialog()));
    EXPECT_NE(f->GetEqualizerDialog(), nullptr);
    EXPECT_NE(f->GetAudioDialog(), nullptr);
    // The devices of the start: the after-song overlay and the disc objects; no secondary screen
    // without a secondary monitor configured.
    EXPECT_NE(f->GetScoreOverlay(), nullptr);
    EXPECT_EQ(f->GetDrawSecondary(), nullptr);
    EXPECT_NE(f->GetDiscWriter(), nullptr);
    EXPECT_NE(f->GetDvd(), nullptr);
    EXPECT_NE(f->GetSoundManager(), nullptr);
    EXPECT_NE(f->GetAudioManager(), nullptr);
    // The title names the update server and the version.
    EXPECT_EQ(f->windowTitle(),
              QString("https://update.kt420mini.net - KT420 Mini Cloud v") + QString(KT_VERSION_STRING));
    // The window opens where the settings put it.
    EXPECT_EQ(f->geometry().size(), QSize(1000, 700));
    // The load figures stay within 0..100 whatever the counters read.
    RunUntil([&] { return f->GetLoadTicks() > 0; }, 5000);
    // Both figures lie outside the range on purpose: -999 is to show as 0 and 4000 as 100. The
    // frame rate is passed through as it stands, because the expected text is built from the same
    // value.
    f->SetLoadFigures(-999, 4000, f->GetFps());
    // The percentages are padded to three places, hence the two blanks before 0 and none before
    // 100. A negative frame rate is expected to show as 0.
    EXPECT_EQ(f->LoadPaneText(),
              QString("CPU  0% RAM100% FPS 0").replace("FPS 0", QString("FPS %1").arg(std::max(f->GetFps(), 0))));
    // The panel's tab commands: 15 alternates the equaliser and the MIDI part mixer (from any other
    // tab the equaliser comes), 28 brings the fanfare panel.
    CNewPaneDialog* pPane = f->GetControlPane();
    // The first 28 leaves whatever tab the start chose, so the first 15 surely comes from another
    // tab and must give the equaliser. The second 15 finds the equaliser and gives the part mixer,
    // the third goes back again.
    const struct {
        int nCode, nTab;
    } steps[] = {{28, CNewPaneDialog::TAB_FANFARE},
                 {15, CNewPaneDialog::TAB_EQUALIZER},
                 {15, CNewPaneDialog::TAB_AUDIO},
                 {15, CNewPaneDialog::TAB_EQUALIZER},
                 {28, CNewPaneDialog::TAB_FANFARE}};
    for (const auto& step : steps) {
        f->DispatchPanelCommand(step.nCode, 0);
        EXPECT_EQ(pPane->GetTab(), step.nTab) << "after code " << step.nCode;
    }
    EXPECT_EQ(StopPlayer(), 0);
}

namespace {

// Runs fnDrive on the first modal dialog the action opens (from a timer, as a user would answer it).
QAbstractButton* ButtonByText(QWidget* p, const QString& strText)
{
    // Button texts can carry "&" as a shortcut mark, so "&OK" has to match "OK". text() returns a
    // copy, and removing the mark leaves the button itself unchanged.
    for (QAbstractButton* b : p->findChildren<QAbstractButton*>())
        if (b->text().remove(u'&') == strText)
            return b;
    // The callers that ASSERT on the result turn a missing button into a failure with a line of
    // its own instead of a crash.
    return nullptr;
}

}  // namespace

TEST_F(PlayerFixture, ToolsDialogsChangeSettingsThatTakeEffect)
{
    // Names two silent output devices, separated by a semicolon. It is set before the start
    // because the device list is expected to hold them as soon as the player is up.
    qputenv("KT420_NULL_AUDIO", "Null A;Null B");
    const QStringList songs = DemoSongs(Root() + "/Demo");
    ASSERT_EQ(songs.size(), 3);
    ASSERT_TRUE(StartPlayer());
    CMainFrame* f = Frame();
    ASSERT_NE(f, nullptr);
    ASSERT_NE(f->GetSoundManager(), nullptr);
    // No device has been chosen yet, and the default entry leads to the first of the two.
    EXPECT_EQ(f->GetSoundManager()->GetDevice()->GetName(), QString("Null A"));
    EXPECT_EQ(f->Devices().SoundDevices(), QStringList({"|Default", "Null A|Null A", "Null B|Null B"}));

    // Tools > Setting: the Sound Device page chooses "Null B"; the next song plays on it.
    QAction* pSetting = MenuAction(f, "Tools", "Setting");
    ASSERT_NE(pSetting, nullptr);
    DriveModal([&] { pSetting->trigger(); },
               [](QWidget* p) {
                   auto* pDlg = qobject_cast<CSAPrefsDialog*>(p);
                   // A failed ASSERT returns from this answering function only. The test body goes
                   // on after DriveModal, so the checks there still run and may fail as well.
                   ASSERT_NE(pDlg, nullptr);
                   ASSERT_TRUE(pDlg->ShowPage(3));
                   CPage3* pPage = pDlg->findChild<CPage3*>();
                   ASSERT_NE(pPage, nullptr);
                   auto* pCombo = qobject_cast<QComboBox*>(pPage->GetDlgItem(1160));
                   ASSERT_NE(pCombo, nullptr);
                   // The default entry comes first and the two devices follow, so there are three
                   // rows and "Null B" has index 2. The same number is expected in the frame and
                   // in the settings file.
                   ASSERT_EQ(pCombo->count(), 3);
                   EXPECT_EQ(pCombo->itemText(2), QString("Null B"));
                   pCombo->setCurrentIndex(2);
                   pDlg->GetOkButton()->click();
               });
    EXPECT_EQ(f->Devices().SoundDriverIndex(), 2);
    EXPECT_EQ(GetAppIniFile()->GetInt("Settings", "nSoundDriverIndex", 0), 2);
    // The device has changed as soon as the dialog closes, without a restart. The later check
    // repeats this while a song plays, since starting a song could have opened another device.
    EXPECT_EQ(f->GetSoundManager()->GetDevice()->GetName(), QString("Null B"));
    ASSERT_EQ(f->QueueSongFiles({songs[2]}), 1);
    f->DispatchPanelCommand(3, 0);
    EXPECT_TRUE(RunUntil([&] { return f->GetPlayState() == 1; }, 20000));
    EXPECT_EQ(f->GetSoundManager()->GetDevice()->GetName(), QString("Null B"));
    f->StopSoundFile(100, 0);

    // Tools > Serial: enabling the serial control port turns the frame's control port on.
    EXPECT_FALSE(f->GetCommSettings().bControlPort);
    // The port was seen to be off just before, so the change can only come from this dialog.
    // Afterwards both the running frame and the settings file are checked, as either could be
    // updated without the other.
    DriveModal([&] { MenuAction(f, "Tools", "Serial")->trigger(); },
               [](QWidget* p) {
                   auto* pDlg = qobject_cast<CSerialDialog*>(p);
                   ASSERT_NE(pDlg, nullptr);
                   auto* pBox = qobject_cast<QCheckBox*>(pDlg->GetDlgItem(1066));
                   ASSERT_NE(pBox, nullptr);
                   pBox->setChecked(true);
                   QAbstractButton* pOk = ButtonByText(pDlg, "OK");
                   ASSERT_NE(pOk, nullptr);
                   pOk->click();
               });
    EXPECT_TRUE(f->GetCommSettings().bControlPort);
    // Only the first word of the stored value is compared, so what follows it in the entry does
    // not matter here.
    EXPECT_TRUE(GetAppIniFile()->ReadString("Comm-Settings", "CommPort").startsWith("Enable"));

    // Tools > Mixer: the network client page turned on opens the link to its loopback address.
    ASSERT_NE(f->GetMixerView(), nullptr);
    EXPECT_FALSE(f->GetMixerView()->IsLinkOpen());
    DriveModal([&] { MenuAction(f, "Tools", "Mixer")->trigger(); },
               [](QWidget* p) {
                   auto* pSheet = dynamic_cast<CMixerProperty*>(p);
                   ASSERT_NE(pSheet, nullptr);
                   pSheet->SetActivePage(1);
                   // Calls the page's handler directly instead of clicking its box. The address
                   // must be filled in before OK, because closing the sheet is what applies the
                   // page and opens the link.
                   pSheet->ClientPage()->OnEnableMixer(true);
                   pSheet->ClientPage()->m_pAddress->setText("127.0.0.1");
                   QAbstractButton* pOk = ButtonByText(pSheet, "OK");
                   ASSERT_NE(pOk, nullptr);
                   pOk->click();
               });
    EXPECT_TRUE(GetAppIniFile()->ReadString("Mixer-Settings", "ClientPort").startsWith("Enable"));
    EXPECT_TRUE(f->GetMixerView()->IsLinkOpen());

    // Tools > Songs: the counter shows the frame's used credits.
    f->NumberEntry().SetUsedCredit(7);
    DriveModal([&] { MenuAction(f, "Tools", "Songs")->trigger(); },
               [](QWidget* p) {
                   auto* pDlg = qobject_cast<CSongDialog*>(p);
                   ASSERT_NE(pDlg, nullptr);
                   // The credit count was set on the frame before the dialog opened, so the field
                   // has to show 7 when it first appears.
                   EXPECT_EQ(qobject_cast<QLineEdit*>(pDlg->GetDlgItem(1248))->text(), QString("7"));
                   ButtonByText(pDlg, "OK")->click();
               });

    // Help > User Manual shows the web page view on the manual.
    MenuAction(f, "Help", "User Manual")->trigger();
    EXPECT_EQ(f->CurrentUpperView(), static_cast<QWidget*>(f->GetExplorerView()));
    EXPECT_TRUE(f->GetExplorerView()->CurrentPage().endsWith("Manual/Manual.htm"));
    EXPECT_EQ(StopPlayer(), 0);
}

TEST_F(PlayerFixture, SettingPasswordGuardsTheToolsDialogs)
{
    // The code is stored as plain text here and turned into a digest by the start. Typing the
    // plain "1234" must still open the dialog later, so the check has to work against the digest.
    SetIni("Settings", "strSettingPassword", "1234");
    ASSERT_TRUE(StartPlayer());
    CMainFrame* f = Frame();
    ASSERT_NE(f, nullptr);
    // The code is kept as a digest from the first start on.
    EXPECT_TRUE(IsPasswordDigest(App()->m_strSettingPassword));
    // The phones learn that a lock is set, never the stored text.
    EXPECT_EQ(CFrameWebServices(*f).GetWebConnectState().strLockString, QString("****"));
    // A wrong code opens nothing and says so.
    DriveModal([&] { MenuAction(f, "Tools", "Songs")->trigger(); },
               [](QWidget* p) {
                   auto* pDlg = qobject_cast<CFilePassword*>(p);
                   ASSERT_NE(pDlg, nullptr);
                   pDlg->CodeEdit()->setText("9999");
                   pDlg->accept();
               });
    // The refusal is expected in two places: among the messages the fixture collects and in the
    // status bar.
    EXPECT_TRUE(m_arrMessages.contains("Correct password required."));
    EXPECT_EQ(f->statusBar()->currentMessage(), QString("Correct password required."));
    // The right code opens the dialog; the songs dialog follows inside the same command.
    bool bOpened = false;
    // Limits the wait: 250 looks at 20 ms each are about five seconds. After that polling stops,
    // bOpened stays false and the test fails instead of hanging.
    int nPolls = 0;
    // DriveModal's answering function is used up by the password dialog, and the songs dialog then
    // blocks inside the same trigger() call. This function looks for that second dialog from a
    // timer, which still fires inside the modal loop, and sets itself up again until the dialog is
    // there.
    std::function<void()> pollSongs = [&] {
        if (++nPolls > 250)
            return;
        if (auto* pSongs = qobject_cast<CSongDialog*>(QApplication::activeModalWidget())) {
            bOpened = true;
            ButtonByText(pSongs, "OK")->click();
            return;
        }
        QTimer::singleShot(20, pollSongs);
    };
    DriveModal([&] { MenuAction(f, "Tools", "Songs")->trigger(); },
               [&](QWidget* p) {
                   auto* pDlg = qobject_cast<CFilePassword*>(p);
                   ASSERT_NE(pDlg, nullptr);
                   pDlg->CodeEdit()->setText("1234");
                   // The timer has to be set before accept(), because the songs dialog opens as a
                   // result of it. If the first look comes while the password dialog is still the
                   // active one, the cast gives null and the next look follows.
                   QTimer::singleShot(20, pollSongs);
                   pDlg->accept();
               });
    EXPECT_TRUE(bOpened);
    // Saving or loading a whole settings file asks for it too: a wrong code shows no file dialog.
    const QString strConfig = Root() + "/saved.ini";
    // QFile::copy does not overwrite, so success also shows that no file of this name was there
    // before.
    ASSERT_TRUE(QFile::copy(IniPath(), strConfig));
    platform::RegWriteString(platform::RegistryRoot::CurrentUser, CTunedeckApp::ProfileKey("Settings"), "Config",
                             strConfig);
    for (const char* pszAction : {"Save Config", "Load Config"}) {
        SCOPED_TRACE(pszAction);
        // Each round is compared with a list of exactly one message. Without clearing, the second
        // round would also hold the message of the first.
        m_arrMessages.clear();
        DriveModal([&] { MenuAction(f, "Help", pszAction)->trigger(); },
                   [](QWidget* p) {
                       auto* pDlg = qobject_cast<CFilePassword*>(p);
                       ASSERT_NE(pDlg, nullptr);
                       pDlg->CodeEdit()->setText("4321");
                       pDlg->accept();
                   });
        EXPECT_EQ(m_arrMessages, QStringList{"Correct password required."});
        // With the password dialog closed, no other modal window may be left, which is how a file
        // dialog would show itself.
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
    // The basic remote lets only the basic keys through.
    f->Panel().SetRemoconBasicButton(1);
    // A key that is let through comes back unchanged and a blocked one comes back as 0. With the
    // basic remote on, 13 stays 13 and 10 becomes 0; with it off, 10 stays 10.
    EXPECT_EQ(f->FilterLockedKey(13), 13);
    EXPECT_EQ(f->FilterLockedKey(10), 0);
    f->Panel().SetRemoconBasicButton(0);
    EXPECT_EQ(f->FilterLockedKey(10), 10);
    EXPECT_EQ(StopPlayer(), 0);
}

TEST_F(PlayerFixture, JunkInEverySettingsSectionStartsWithDefaultsAndKeepsTheLists)
{
    // A first run plays a song, so the history, the Queue and the lists have files.
    const QStringList songs = DemoSongs(Root() + "/Demo");
    ASSERT_EQ(songs.size(), 3);
    ASSERT_TRUE(StartPlayer({songs[2]}));
    // The order of the two waits matters. The state may still be 0 before the song begins, so
    // waiting for 0 first could end before anything was played.
    ASSERT_TRUE(RunUntil([&] { return Frame()->GetPlayState() == 1; }, 20000));
    ASSERT_TRUE(RunUntil([&] { return Frame()->GetPlayState() == 0; }, 60000));
    EXPECT_EQ(StopPlayer(), 0);
    // File name to contents, taken after the player has stopped, so that it holds what the close
    // wrote. The sizes are the measure at the end of the test.
    std::map<QString, QByteArray> kept;
    for (const QFileInfo& fi : QDir(Root() + "/History").entryInfoList(QDir::Files)) {
        QFile file(fi.absoluteFilePath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        kept[fi.fileName()] = file.readAll();
    }
    ASSERT_FALSE(kept.empty());

    // Every value of every section becomes junk, and junk lines join them.
    QFile ini(IniPath());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    QStringList lines = QString::fromUtf8(ini.readAll()).split(u'\n');
    // The same QFile object is opened again for writing below, and an open file cannot be opened a
    // second time.
    ini.close();
    // The key is kept and only its value replaced: "nWidth=1000" becomes "nWidth=" and the junk.
    // Section headers, lines without "=" and keys beginning with "ListLoad" stay as they are.
    for (QString& l : lines)
        if (!l.startsWith(u'[') && l.contains(u'=') && !l.startsWith("ListLoad"))
            l = l.section(u'=', 0, 0) + "=\x01junk%%";
    lines << "=no key"
          << "garbage line"
          << "[broken section";
    // Adds a section that may already stand further up, with a width that is no number and a
    // negative height. Neither may reach the window, whose size is expected to be the default.
    lines << "[CMainFrame\\Frame]"
          << "nWidth=wide"
          << "nHeight=-5";
    lines << "[DockBarState]"
          << "State=!!!not-a-state";
    // Truncate removes the old text first. If the new text were shorter, the end of the old one
    // would otherwise remain and mix valid values with the junk.
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.write(lines.join(u'\n').toUtf8());
    // Closing writes out what is still buffered, so this has to come before the player starts and
    // reads the file.
    ini.close();

    ASSERT_TRUE(StartPlayer());
    CMainFrame* f = Frame();
    ASSERT_NE(f, nullptr);
    // From here on the values are the defaults that replace unreadable ones. They are not all
    // zero: the volumes stand at 50, mute at -1 and the zoom filter at 1.
    EXPECT_EQ(f->GetVolumePos(0), 50);
    EXPECT_EQ(f->GetVolumePos(1), 50);
    EXPECT_EQ(f->Panel().GetVolumeMute(), -1);
    EXPECT_EQ(f->Panel().GetZoomFilter(), 1);
    EXPECT_EQ(f->IsFileBrowserShown(), true);
    EXPECT_EQ(f->Devices().SoundDriverIndex(), 0);
    EXPECT_EQ(f->GetMidiDriverIndex(), 0);
    EXPECT_EQ(f->geometry().size(), QSize(1100, 720));
    EXPECT_NE(f->CurrentLowerView(), nullptr);
    // One log line names each broken key.
    QFile log(GetLogFilePath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    // The names take in keys from several sections, among them the window size and the dock state,
    // so the report is not tied to one reader of the settings.
    for (const char* sz : {"[PanelControl] nInterludePos", "[PanelControl] bZoomFilter", "[PanelControl] nVolumeMute",
                           "[CMainFrame\\Frame] nWidth", "[Settings] bRotation", "[DockBarState] State"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(sz))) << sz;
    EXPECT_EQ(StopPlayer(), 0);
    // The history, the Queue and the lists are still there, none cut short.
    for (const auto& [name, bytes] : kept) {
        QFile file(Root() + "/History/" + name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << qUtf8Printable(name);
        // The second run may add to these files, so a larger size is fine and only a smaller one
        // fails. A file of 400 bytes that came back with 380 would be caught here.
        EXPECT_GE(file.size(), bytes.size()) << qUtf8Printable(name);
    }
}

TEST_F(PlayerFixture, SongsThatCannotBeOpenedAreSaidInTheStatusBar)
{
    ASSERT_TRUE(StartPlayer());
    CMainFrame* f = Frame();
    ASSERT_NE(f, nullptr);
    const QString strGone = Root() + "/gone.wav";
    const QString strBroken = Root() + "/broken.mp3";
    // Both files get the same text, which is no sound data. They differ in what happens next: one
    // is deleted before it is played, the other stays but cannot be decoded.
    for (const QString& s : {strGone, strBroken}) {
        QFile file(s);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("this is no song at all");
    }
    ASSERT_EQ(f->QueueSongFiles({strGone}), 1);
    // Removed only after it was queued, so the list holds a song whose file is missing and the
    // failure comes when it is played.
    QFile::remove(strGone);
    f->DispatchPanelCommand(3, 0);
    EXPECT_TRUE(RunUntil([&] { return f->statusBar()->currentMessage().contains("gone.wav"); }, 10000))
        << qUtf8Printable(f->statusBar()->currentMessage());
    EXPECT_TRUE(f->statusBar()->currentMessage().startsWith("File not found"));
    EXPECT_EQ(f->GetPlayState(), 0);
    ASSERT_EQ(f->QueueSongFiles({strBroken}), 1);
    f->DispatchPanelCommand(3, 0);
    // The message about the first file may still be standing in the status bar. Waiting for the
    // second file's name makes sure that the text checked next belongs to this attempt.
    EXPECT_TRUE(RunUntil([&] { return f->statusBar()->currentMessage().contains("broken.mp3"); }, 10000))
        << qUtf8Printable(f->statusBar()->currentMessage());
    EXPECT_TRUE(f->statusBar()->currentMessage().startsWith("Cannot open the song"));
    EXPECT_EQ(StopPlayer(), 0);
}

TEST_F(PlayerFixture, ViewsAreFilledFromTheSettingsFile)
{
    // A play list and an interlude list the settings remember, with two songs each.
    const QStringList songs = DemoSongs(Root() + "/Demo");
    ASSERT_EQ(songs.size(), 3);
    // Takes the first and third demo songs, so the count of two expected later differs from the
    // three songs in the folder. AddMediaFile wants the file name and its folder apart and reports
    // failure with a negative number.
    CSongList list(0);
    for (const QString& s : {songs[0], songs[2]})
        ASSERT_GE(list.AddMediaFile(QFileInfo(s).fileName(), QFileInfo(s).absolutePath()), 0);
    const QString strList = Root() + "/Two songs.txt";
    ASSERT_TRUE(list.SaveListFile(strList));
    // The same list file is given to two views, so each must load it for itself, and both are
    // expected to hold two songs.
    SetIni("ListLoadFile", "CRevListView0", strList);
    SetIni("ListLoadFile", "CBackgroundView", strList);
    ASSERT_TRUE(StartPlayer());
    CMainFrame* f = Frame();
    ASSERT_NE(f, nullptr);
    // Play list 1 holds the two songs under the file's name; its list buttons are live.
    CRevListView* pList = f->GetPlaylistView()->GetList(0);
    ASSERT_NE(pList, nullptr);
    EXPECT_EQ(pList->List().GetItemCount(), 2);
    f->ShowUpperView(0);
    f->GetPlaylistView()->SelectList(0);
    f->RefreshPanelViews();
    EXPECT_EQ(f->GetPlaylistView()->TabTitle(0), QString("Two songs.txt"));
    // A digit typed in the window starts the jump to a number in the play list shown.
    f->GetPlaylistView()->SelectList(0);
    // The key goes to the main window, not to the list, so the window has to decide by the list
    // shown where the digit belongs. The typed song number must stay 0 in this case.
    QKeyEvent digit(QEvent::KeyPress, Qt::Key_2, Qt::NoModifier, "2");
    QCoreApplication::sendEvent(f, &digit);
    ASSERT_NE(pList->JumpEdit(), nullptr);
    EXPECT_TRUE(pList->JumpEdit()->isVisible());
    EXPECT_EQ(f->NumberEntry().GetTypedNumber(), 0);
    // Ends the jump before the next digit is sent, so that its field plays no part in the Queue
    // case.
    pList->EndJumpToNumber(false);
    // With the Queue shown the digits are the jukebox's song number.
    f->GetPlaylistView()->SelectList(CPlaylistView::kQueueTab);
    QKeyEvent digit7(QEvent::KeyPress, Qt::Key_7, Qt::NoModifier, "7");
    QCoreApplication::sendEvent(f, &digit7);
    // The result is 7 and not 27: the 2 typed before went to the jump field and must not have been
    // collected as part of a song number.
    EXPECT_EQ(f->NumberEntry().GetTypedNumber(), 7);
    // The interlude list too.
    ASSERT_NE(f->GetBackgroundView()->GetCurrentList(), nullptr);
    EXPECT_EQ(f->GetBackgroundView()->GetCurrentList()->List().GetItemCount(), 2);
    f->ShowUpperView(5);
    EXPECT_EQ(f->CurrentUpperView(), static_cast<QWidget*>(f->GetBackgroundView()));
    // With rows the library view's Save is live, with none it is not.
    f->SelectExtraView(3);
    QWidget* pSave = f->GetServerView()->GetControl(CServerView::IDC_SAVE);
    ASSERT_NE(pSave, nullptr);
    // Compares the button with the list's real state, so the check holds whether the library
    // happens to have rows or not.
    EXPECT_EQ(pSave->isEnabled(), f->GetServerView()->GetCurrentList()->List().GetItemCount() > 0);
    EXPECT_EQ(StopPlayer(), 0);
    // The close keeps the remembered files.
    CIniFile ini(IniPath());
    // Read after the stop through an ini object of its own, so the values come from the file as
    // the close left it and not from the player's memory.
    EXPECT_EQ(ini.ReadString("ListLoadFile", "CRevListView0"), strList);
    EXPECT_EQ(ini.ReadString("ListLoadFile", "CBackgroundView"), strList);
    // The bars and the three splitters are kept for the next start.
    EXPECT_FALSE(ini.ReadString("DockBarState", "State").isEmpty());
    // The default asked for is 0, so a splitter whose entry is missing fails just like one that
    // was saved as 0.
    for (const char* sz : {"LeftSplitter", "RightSplitter", "MainSplitter"})
        EXPECT_NE(ini.GetInt(sz, "Settings", 0), 0) << sz;
}

TEST_F(PlayerFixture, SecondaryScreenWhenConfigured)
{
    // The counterpart of the start without this setting, where GetDrawSecondary is expected to be
    // null.
    SetIni("Settings", "bEnableSecondary", "1");
    ASSERT_TRUE(StartPlayer());
    CMainFrame* f = Frame();
    ASSERT_NE(f, nullptr);
    EXPECT_NE(f->GetDrawSecondary(), nullptr);
    EXPECT_EQ(StopPlayer(), 0);
}

TEST_F(PlayerFixture, FavouritesIndexRanksTheMostPlayedSongsPerLanguage)
{
    ASSERT_TRUE(StartPlayer());
    CMainFrame* f = Frame();
    ASSERT_NE(f, nullptr);
    // Builds a history entry with fields separated by "|". The title is the fourth field, and the
    // language stands at the end as "lang=". Three entries for "Often" in "en" are to become the
    // single index line "en|3|Often|Artist|x": language, count, title, artist and the field after
    // it.
    auto line = [](const QString& strTitle, const QString& strLang) {
        return QStringLiteral("2026/12/31|10:00|Ann|%1|Artist|x|y|z|s|d|lang=%2").arg(strTitle, strLang);
    };
    for (int i = 0; i < 3; ++i)
        f->AddFavoriteEntry(line("Often", "en"));
    f->AddFavoriteEntry(line("Once", "ko"));
    // Twenty-five different songs in one language, each played once, go past the limit of 20 per
    // language, so five of them must be left out.
    for (int i = 0; i < 25; ++i)
        f->AddFavoriteEntry(line(QStringLiteral("Song %1").arg(i), "fr"));
    // An empty entry must neither fail nor leave a line in the index.
    f->AddFavoriteEntry("");
    ASSERT_TRUE(f->WriteFavoriteIndex());
    QFile file(GetSystemDriveAppPath("index") + "/favorite.txt");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // These two bytes are the byte order mark of little-endian UTF-16. They are checked on the raw
    // bytes, before the text is decoded.
    ASSERT_TRUE(bytes.startsWith("\xFF\xFE"));
    const QString text = FileText(bytes);
    // Each line ends in a line break, so a plain split would give an empty last part and spoil the
    // count.
    const QStringList lines = text.split("\r\n", Qt::SkipEmptyParts);
    // One line for "en", one for "ko" and 20 for "fr" make 22. The three plays of "Often" count as
    // one line, and the five "fr" songs over the limit do not appear.
    ASSERT_EQ(lines.size(), 1 + 1 + 20);
    EXPECT_EQ(lines.front(), QString("en|3|Often|Artist|x"));
    EXPECT_EQ(lines.filter(QRegularExpression("^fr\\|")).size(), 20);
    EXPECT_TRUE(lines.contains("ko|1|Once|Artist|x"));
    EXPECT_EQ(StopPlayer(), 0);
}
