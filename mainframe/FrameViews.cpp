// The window's client: the main splitter with the left column (source tree, singer rotation,
// favourite folders) and the right pane switcher (nine upper views, six lower ones), and the view
// switching of the source tree, the menus and the views themselves.
#include <QApplication>
#include <QPalette>
#include <QStatusBar>

#include <QFileInfo>
#include <utility>

#include "announce/AdvertiseView.h"
#include "announce/MessageView.h"
#include "announce/PictureView.h"
#include "browser/tree/DirSplitterView.h"
#include "engines/eq/EqualizerDialog.h"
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
#include "lists/RevListView.h"
#include "lists/RotationView.h"
#include "mainframe/MainFrame.h"
#include "mainframe/adapters/FrameAnnounceViews.h"
#include "mainframe/adapters/FrameBrowserServices.h"
#include "mainframe/adapters/FrameLibraryServices.h"
#include "mainframe/adapters/FrameSettingsServices.h"
#include "mainframe/views/CloudView.h"
#include "remote/cloud/ServerSettings.h"
#include "settings/mixer/MixerView.h"
#include "shell/IniFile.h"
#include "shell/Log.h"
#include "shell/Paths.h"

namespace {
// The upper views by position; m_nPanelMode counts 0..7 of them.
enum {
    // These values index m_arrUpperViewIds and are what ShowUpperView takes and RefreshPanelViews
    // switches on. The mixer has to stay last before the count, because ShowUpperView treats
    // everything below it as a panel mode.
    UPPER_PLAYLIST,
    UPPER_PICTURE,
    UPPER_MESSAGE,
    UPPER_HISTORY,
    UPPER_EXPLORER,
    UPPER_BACKGROUND,
    UPPER_CONTEST,
    UPPER_ADVERTISE,
    UPPER_MIXER,
    UPPER_COUNT
};

// Gives the contest view a reference even without an application; the static fallback outlives
// every view that holds it.
CScoreSettings& ScoreSettingsOf(CTunedeckApp* pApp)
{
    static CScoreSettings none;
    return pApp ? pApp->m_score : none;
}
}  // namespace

// Builds the whole client once: services, splitters, views, sizes, then InitViews for the first
// contents. A false return means the left column failed and nothing of the splitters is left.
bool CMainFrame::OnCreateClient()
{
    // The main splitter's pointer marks a finished client, so a second call neither builds the
    // views again nor replaces the services they point to.
    if (m_pMainSplitter)
        return true;
    CTunedeckApp* pApp = TheApp();
    // The services first: every view below keeps a pointer to its subsystem's one.
    m_pBrowserServices = std::make_unique<CFrameBrowserServices>(*this);
    m_pAnnounceViews = std::make_unique<CFrameAnnounceViews>(*this);
    m_pLibraryServices = std::make_unique<CFrameLibraryServices>(*this);

    // The main splitter's two columns hold the other two splitters themselves (one view each).
    m_pMainSplitter = new CDirSplitterView(this);
    m_pMainSplitter->setObjectName(QStringLiteral("MainSplitter"));
    m_pMainSplitter->setOrientation(Qt::Horizontal);
    // Both inner splitters are children of the main one, so deleting the main splitter deletes
    // them and the views inside them.
    m_pLeftSplitter = new CDirSplitterView(m_pMainSplitter);
    m_pLeftSplitter->setObjectName(QStringLiteral("LeftSplitter"));
    m_pLeftSplitter->CreateStatic(3, 1);
    m_pRightSplitter = new CDirSplitterView(m_pMainSplitter);
    m_pRightSplitter->setObjectName(QStringLiteral("RightSplitter"));
    m_pRightSplitter->CreateStatic(2, 1);
    m_pMainSplitter->addWidget(m_pLeftSplitter);
    m_pMainSplitter->addWidget(m_pRightSplitter);
    m_pMainSplitter->setStretchFactor(0, 0);
    m_pMainSplitter->setStretchFactor(1, 1);

    // Left column: the source tree, the singer rotation, the favourite folders.
    m_pLeftSplitter->AddView(0, 0, [this](QWidget* p) {
        // The factory stores the pointer and returns it in one step: the member serves the frame's
        // own calls, the return value goes to the splitter.
        return m_pDirTreeView = new CDirTreeView(m_pBrowserServices.get(), p);
    });
    m_pLeftSplitter->AddView(1, 0,
                             [this](QWidget* p) { return m_pRotationView = new CRotationView(&m_listServices, p); });
    m_pLeftSplitter->AddView(2, 0, [this](QWidget* p) {
        return m_pDirectoryTree = new CDirectoryTree(m_pBrowserServices.get(), p);
    });
    // AddView's results are not looked at for this column; a member still null shows that its view
    // was not made.
    if (!m_pDirTreeView || !m_pRotationView || !m_pDirectoryTree) {
        PrintMessage("OnCreateClient : the left column could not be made\n");
        delete m_pMainSplitter;
        // The pointers are cleared with the deletion, so the test at the top lets a later call
        // build everything afresh.
        m_pMainSplitter = m_pLeftSplitter = m_pRightSplitter = nullptr;
        m_pDirTreeView = nullptr;
        m_pRotationView = nullptr;
        m_pDirectoryTree = nullptr;
        return false;
    }

    // Upper row, view ids 0..8 in this order.
    CFrameAnnounceViews& announce = *m_pAnnounceViews;
    CFrameLibraryServices& library = *m_pLibraryServices;
    // The id AddView returns is kept under the view's position, so ShowUpperView can go from
    // position to pane without assuming how the splitter numbers its panes.
    m_arrUpperViewIds[UPPER_PLAYLIST] = m_pRightSplitter->AddView(0, 0, [this](QWidget* p) {
        return m_pPlaylistView = new CPlaylistView(&m_listServices, p);
    });
    m_arrUpperViewIds[UPPER_PICTURE] = m_pRightSplitter->AddView(0, 0, [this, &announce](QWidget* p) {
        return m_pPictureView = new CPictureView(&announce, &announce.Services(), p);
    });
    m_arrUpperViewIds[UPPER_MESSAGE] = m_pRightSplitter->AddView(0, 0, [this, &announce](QWidget* p) {
        return m_pMessageView = new CMessageView(&announce, &announce.Services(), p);
    });
    m_arrUpperViewIds[UPPER_HISTORY] = m_pRightSplitter->AddView(0, 0, [this](QWidget* p) {
        return m_pHistoryView = new CHistoryView(&m_listServices, p);
    });
    m_arrUpperViewIds[UPPER_EXPLORER] = m_pRightSplitter->AddView(0, 0, [this](QWidget* p) {
        return m_pExplorerView = new CExplorerView(p);
    });
    m_arrUpperViewIds[UPPER_BACKGROUND] = m_pRightSplitter->AddView(0, 0, [this, &library](QWidget* p) {
        return m_pBackgroundView = new CBackgroundView(&library.m_interlude, p);
    });
    m_arrUpperViewIds[UPPER_CONTEST] = m_pRightSplitter->AddView(0, 0, [this, &library, pApp](QWidget* p) {
        // pApp may be null here; ScoreSettingsOf then supplies its fallback settings.
        return m_pContestView = new CContestView(ScoreSettingsOf(pApp), &library.m_contest, p);
    });
    m_arrUpperViewIds[UPPER_ADVERTISE] = m_pRightSplitter->AddView(0, 0, [this, &announce](QWidget* p) {
        return m_pAdvertiseView = new CAdvertiseView(&announce, &announce.Services(), p);
    });
    m_arrUpperViewIds[UPPER_MIXER] = m_pRightSplitter->AddView(0, 0, [this](QWidget* p) {
        return m_pMixerView = new CMixerView(&SettingsServices().Mixer(), p);
    });

    // Lower row: the file browser host first, its id the base of the lower ids.
    m_nDirectoryViewId = m_pRightSplitter->AddView(1, 0, [this](QWidget* p) {
        return m_pDirectoryView = new CDirectoryView(m_pBrowserServices.get(), p);
    });
    m_pRightSplitter->AddView(1, 0,
                              [this](QWidget* p) { return m_pSublistView = new CSublistView(&m_listServices, p); });
    m_pRightSplitter->AddView(1, 0, [this, &library](QWidget* p) {
        return m_pRecordingView = new CRecordingView(&library.m_recording, p);
    });
    m_pRightSplitter->AddView(1, 0, [this, &library](QWidget* p) {
        return m_pServerView = new CServerView(&library.m_server, p);
    });
    m_pRightSplitter->AddView(1, 0, [this](QWidget* p) {
        return m_pCloudViewKca = new CCloudView(&m_listServices, QStringLiteral("kca"), p);
    });
    m_pRightSplitter->AddView(1, 0, [this](QWidget* p) {
        return m_pCloudViewPtk = new CCloudView(&m_listServices, QStringLiteral("ptk"), p);
    });
    // The file browser is the lower pane to begin with; the id has to be set before InitViews,
    // which shows that pane.
    m_nLowerViewId = m_nDirectoryViewId;

    // Sizes: the left column 220 wide, the first two left rows 150 high, the upper right row half of
    // what the control pane leaves.
    // The views' own dark colour behind whatever they leave unpainted.
    QPalette pal = m_pMainSplitter->palette();
    pal.setColor(QPalette::Window, QColor(0x25, 0x25, 0x26));
    pal.setColor(QPalette::WindowText, Qt::white);
    m_pMainSplitter->setPalette(pal);
    m_pMainSplitter->setAutoFillBackground(true);
    // The main window takes ownership of its central widget.
    setCentralWidget(m_pMainSplitter);
    ApplyDefaultSplitterSizes();

    // Every view must exist by now, since InitViews uses their pointers without testing them.
    InitViews();
    CheckNetworkAdapters();
    return true;
}

// Gives the views their first contents in steps that depend on each other: settings and links a
// view needs are set before its OnInitialUpdate, and panes are shown only after all of those
// updates.
void CMainFrame::InitViews()
{
    // The views' first update, the tree's roots, the links between neighbours.
    m_pDirTreeView->AddKaraokeRoot();
    CTunedeckApp* pApp = TheApp();
    m_pDirTreeView->ShowAdvertisementNode(pApp ? pApp->m_bAdvertisement : 0);
    // Only the two lowest bits choose cloud roots: a setting of 7 gives 3, a setting of 4 gives 0,
    // and so does a missing application.
    const int nCloudSet = pApp ? pApp->m_nCloudCatalogEnable & 3 : 0;
    m_pDirectoryTree->Tree()->AddSourceRoots(nCloudSet);
    // Only the source tree holds My Computer's nodes: the browser list's folder opens go through it.
    m_pDirectoryTree->Tree()->SetBrowserList(&m_pDirectoryView->List());
    m_pDirectoryTree->OnInitialUpdate();
    m_pRotationView->SetPlaylistHost(m_pPlaylistView);
    m_pSublistView->SetSourceTree(m_pDirectoryTree->Tree());

    m_pPlaylistView->OnInitialUpdate();
    m_pRotationView->OnInitialUpdate();
    m_pHistoryView->OnInitialUpdate();
    {
        // The block keeps the settings file object alive only while the explorer view reads from
        // it.
        const CIniFile ini(GetDocumentsAppPath(QStringLiteral("KT420Mini.ini")));
        m_pExplorerView->LoadSettings(ini);
    }
    // The maker's help and support pages are on the update server the server settings name.
    m_pExplorerView->m_strServerScheme = GetUpdateServerScheme();
    m_pExplorerView->m_strServerName = GetUpdateServerName();
    // The start's own reachability answer: showing the page never waits on a new probe.
    m_pExplorerView->m_fnOnline = [] {
        // The application is looked up at each call, so a flag that changes later is seen; without
        // an application the answer is offline.
        CTunedeckApp* p = TheApp();
        return p && p->m_bUpdateServerReachable != 0;
    };
    m_pExplorerView->OnInitialUpdate();
    m_pBackgroundView->OnInitialUpdate();
    m_pContestView->OnInitialUpdate();
    m_pDirectoryView->OnInitialUpdate();
    m_pSublistView->OnInitialUpdate();
    m_pRecordingView->OnInitialUpdate();
    m_pServerView->OnInitialUpdate();
    m_pCloudViewKca->OnInitialUpdate();
    m_pCloudViewPtk->OnInitialUpdate();
    WireViews();

    // The queue tab serves as both the queue and the play list at first, but only where no list
    // was set before, so an earlier choice is kept.
    if (CRevListView* pQueue = m_pPlaylistView->GetList(CPlaylistView::kQueueTab)) {
        if (!m_pQueueList)
            SetQueueList(&pQueue->List());
        if (!m_pPlayList)
            SetPlayList(&pQueue->List());
    }
    if (!m_pServerList)
        SetServerList(&m_pServerView->GetCurrentList()->List());

    // Also sets the panel mode and refreshes the buttons, which is why it comes after the lists
    // are in place.
    ShowUpperView(UPPER_PLAYLIST);
    // The lower pane is chosen even if its row is hidden straight after, so the splitter already
    // has the right pane when the row comes back.
    m_pRightSplitter->ShowPane(m_nLowerViewId);
    if (!m_bShowFileBrowser)
        m_pRightSplitter->HideRow();
}

// Works from the window's size with a floor of 400 by 300, so a window not yet laid out still
// gives usable numbers. QSplitter shares out any difference between these sums and its real size
// in proportion.
void CMainFrame::ApplyDefaultSplitterSizes()
{
    const int cx = std::max(width(), 400), cy = std::max(height(), 300);
    m_pLeftSplitter->setMinimumWidth(50);
    m_pMainSplitter->setSizes({220, cx - 220});
    // At a height of 730 the rows are 150, 150 and 430; at the floor of 300 nothing would remain
    // for the third, so it gets 30.
    m_pLeftSplitter->setSizes({150, 150, std::max(30, cy - 300)});
    // A height of 730 gives (730 - 130) / 2 = 300 for the upper row and leaves 430 for the lower.
    int nUpper = (cy - 130) / 2;
    if (nUpper < 30)
        nUpper = 50;
    m_pRightSplitter->setSizes({nUpper, std::max(30, cy - nUpper)});
}

// Each view is tested by itself, so a missing one does not keep the others from loading. The
// master list flag is cleared as it is read: it skips one load only, and a later call loads the
// list again.
void CMainFrame::LoadAnnounceLists()
{
    // Start-up's list load: every view's list as the settings remember it.
    if (m_pRecordingView)
        m_pRecordingView->LoadRecordList();
    if (m_pSublistView)
        m_pSublistView->LoadSavedLists();
    // The player's own frame loaded the master list a moment ago, in this same stage.
    if (m_pServerView && !std::exchange(m_bMasterListLoadedInStage, false))
        m_pServerView->LoadMasterList();
    if (m_pRotationView)
        m_pRotationView->UpdateRotationState();
    // An empty file name means no list was remembered, and the view keeps what it has.
    if (m_pAdvertiseView && !m_pAdvertiseView->GetListFile().isEmpty())
        m_pAdvertiseView->Adverts().OpenListFile(m_pAdvertiseView->GetListFile());
    // This view needs a current list to load into, and the remembered file must still be on the
    // disk.
    if (m_pBackgroundView && m_pBackgroundView->GetCurrentList()) {
        const QString strFile = m_pBackgroundView->GetSavedListFile();
        if (!strFile.isEmpty() && QFileInfo::exists(strFile))
            m_pBackgroundView->GetCurrentList()->LoadListFile(strFile);
    }
    if (m_pMessageView && !m_pMessageView->GetListFile().isEmpty())
        m_pMessageView->Messages().OpenListFile(m_pMessageView->GetListFile());
    if (m_pPictureView && !m_pPictureView->GetListFile().isEmpty())
        m_pPictureView->Pictures().OpenListFile(m_pPictureView->GetListFile());
    if (m_pPlaylistView)
        m_pPlaylistView->LoadSavedLists();
    // The file browser starts on the computer's volumes.
    if (m_pDirectoryTree && m_pDirectoryTree->Tree())
        m_pDirectoryTree->Tree()->SelectPath(QStringLiteral("My Computer/My Computer"));
    // Comes last so that the buttons are worked out from the lists just loaded.
    RefreshPanelViews();
}

// The positions are posted, not applied here, so they take effect when the message loop reaches
// them, in the order posted.
void CMainFrame::PostPanelPositions()
{
    // The sliders of the control panel go where the settings put them.
    auto post = [this](int nCode, int nPosition) {
        // The low word is 1 and the high word carries the position, so the handler has to take the
        // position from the high word.
        PostMessage(WM_USER_THREAD_NOTIFY, NotifyWParam(NOTIFY_PANEL_COMMAND, nCode),
                    static_cast<LPARAM>(MAKELONG(1, nPosition)));
    };
    // The 5 equals the number of positions posted below and is set before the first of them; a
    // position added or removed there changes this number too. The equalizer's own posts are not
    // in it.
    m_panel.SetQuietPositions(5);
    // The stored volume position runs the other way from the posted one: a stored 30 is posted as
    // 70.
    post(panelcmd::VOLUME, 100 - m_panel.GetVolumePos(0));
    post(panelcmd::INTERLUDE_VOLUME, 100 - m_panel.GetVolumePos(1));
    // Sync, key and tempo start at their middle: no offset, no shift, the song's own speed.
    post(panelcmd::SYNC, 75);
    post(panelcmd::PITCH, 6);
    post(panelcmd::TEMPO, 10);
    if (m_pEqualizerDialog)
        m_pEqualizerDialog->PostSettings();
}

void CMainFrame::DestroyViews()
{
    // The views go before the services they hold.
    delete m_pMainSplitter;
    // The delete took the inner splitters and all the views with it, so every pointer is cleared
    // here. Other methods test these members before use, and a view added in OnCreateClient needs
    // its line here as well.
    m_pMainSplitter = m_pLeftSplitter = m_pRightSplitter = nullptr;
    m_pDirTreeView = nullptr;
    m_pRotationView = nullptr;
    m_pDirectoryTree = nullptr;
    m_pPlaylistView = nullptr;
    m_pPictureView = nullptr;
    m_pMessageView = nullptr;
    m_pHistoryView = nullptr;
    m_pExplorerView = nullptr;
    m_pBackgroundView = nullptr;
    m_pContestView = nullptr;
    m_pAdvertiseView = nullptr;
    m_pMixerView = nullptr;
    m_pDirectoryView = nullptr;
    m_pSublistView = nullptr;
    m_pRecordingView = nullptr;
    m_pServerView = nullptr;
    m_pCloudViewKca = nullptr;
    m_pCloudViewPtk = nullptr;
}

// Only the exact lower-case "ptk" selects that view; any other text, an empty one included, gives
// the "kca" view.
CCloudView* CMainFrame::GetCloudView(QString strCompany) const
{
    return strCompany == QLatin1String("ptk") ? m_pCloudViewPtk : m_pCloudViewKca;
}

void CMainFrame::SelectExtraView(int nIndex)
{
    // While the file browser is hidden the request is dropped, and the row comes back later with
    // the pane it had before.
    if (!m_bShowFileBrowser || !m_pRightSplitter || nIndex < 0 || nIndex > 5)
        return;
    m_nLowerViewId = m_nDirectoryViewId + nIndex;
    m_pRightSplitter->ShowPane(m_nLowerViewId);
    RefreshPanelViews();
}

// Takes a position of the upper views, not a splitter id; a position out of range changes nothing.
void CMainFrame::ShowUpperView(int nViewId)
{
    if (!m_pRightSplitter || nViewId < 0 || nViewId >= UPPER_COUNT)
        return;
    // The mixer is shown without becoming the panel mode. m_nPanelMode keeps the view before it,
    // and the refresh below updates that view's buttons.
    if (nViewId < UPPER_MIXER)
        SetPanelMode(nViewId);
    m_pRightSplitter->ShowPane(m_arrUpperViewIds[static_cast<size_t>(nViewId)]);
    RefreshPanelViews();
}

QWidget* CMainFrame::CurrentUpperView() const
{
    return m_pRightSplitter ? m_pRightSplitter->GetPaneView(0, 0, nullptr) : nullptr;
}

// Returns null while the lower row is hidden, so a caller gets a view only when its row is on
// show.
QWidget* CMainFrame::CurrentLowerView() const
{
    // Row 1 is the lower one; the upper row is row 0.
    if (!m_pRightSplitter || m_pRightSplitter->HiddenRow() == 1)
        return nullptr;
    return m_pRightSplitter->GetPaneView(1, 0, nullptr);
}

// Brings the buttons of the current upper and lower view in line with the frame's state; the other
// views are left until they are shown.
void CMainFrame::RefreshPanelViews()
{
    // Held until the method returns, so the views' update calls below run under the frame lock.
    std::lock_guard frameLock(m_hFrameMutex);
    // One test covers all the views used below, since DestroyViews clears their pointers together
    // with the splitter's.
    if (!m_pRightSplitter)
        return;
    switch (m_nPanelMode) {
    case UPPER_PLAYLIST: m_pPlaylistView->UpdateControls(); break;
    case UPPER_PICTURE: m_pPictureView->UpdateButtons(); break;
    case UPPER_MESSAGE: m_pMessageView->UpdateButtons(); break;
    case UPPER_HISTORY: m_pHistoryView->UpdateButtons(); break;
    case UPPER_BACKGROUND: m_pBackgroundView->UpdateButtons(); break;
    case UPPER_CONTEST: m_pContestView->UpdateControls(); break;
    case UPPER_ADVERTISE: m_pAdvertiseView->UpdateButtons(); break;
    // The explorer view ends up here, as it has no buttons for the frame to refresh.
    default: break;
    }
    // The lower views are left alone while their row is hidden; OnViewFileBrowser calls this
    // method again once it is back.
    if (!m_bShowFileBrowser)
        return;
    // The offset from the first lower id is the index SelectExtraView was given. Offsets 4 and 5,
    // the cloud views, have no case and fall to the default.
    switch (m_nLowerViewId - m_nDirectoryViewId) {
    case 0: m_pDirectoryView->UpdateButtons(); break;
    case 1: m_pSublistView->UpdateButtons(); break;
    case 2:
        // The recording state is brought up to date before the buttons are.
        m_pRecordingView->UpdateRecordState();
        m_pRecordingView->UpdateButtons();
        break;
    case 3: m_pServerView->UpdateButtons(); break;
    default: break;
    }
}

void CMainFrame::OnViewFileBrowser()
{
    // The flag flips even before the splitter exists; InitViews reads it later and hides the row
    // if it is off.
    m_bShowFileBrowser = !m_bShowFileBrowser;
    if (m_pRightSplitter) {
        if (m_bShowFileBrowser) {
            m_pRightSplitter->ShowRow();
            // The pane is chosen again from m_nLowerViewId, which kept its value while the row was
            // hidden.
            m_pRightSplitter->ShowPane(m_nLowerViewId);
        } else {
            m_pRightSplitter->HideRow();
        }
    }
    // Has to follow the flip, because the refresh reads the flag to decide whether the lower view
    // is updated.
    RefreshPanelViews();
}
