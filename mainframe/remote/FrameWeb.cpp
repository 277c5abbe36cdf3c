// The frame as the web link sees it: what the phones are told (connect, play and mixer state), what
// they ask of it (queue changes, buttons, settings, song media) and the Queue list the web queue
// keeps in step with the back end.
#include <QCoreApplication>
#include <QFileInfo>

#include "lists/PlaylistView.h"
#include "lists/RevListView.h"
#include "lists/SongList.h"
#include "mainframe/MainFrame.h"
#include "settings/panel/PanelView.h"
#include "mainframe/adapters/FrameLibraryServices.h"
#include "mainframe/playback/MediaSource.h"
#include "mainframe/playback/SongFiles.h"
#include "lists/FrameMessageServices.h"
#include "mainframe/remote/FrameRemote.h"
#include "mainframe/views/CloudView.h"
#include "platform/Messages.h"
#include "remote/cloud/CloudWorker.h"
#include "screen/cdg/SuperCdg.h"
#include "shell/IniFile.h"
#include "shell/Log.h"
#include "shell/PasswordDigest.h"
#include "shell/Paths.h"
#include "shell/TunedeckApp.h"
#include "shell/TunedeckAppCompanions.h"
#include "shell/WebRedirector.h"

namespace {
// Hands out the one application object or null; the methods below test the result before reading
// through it, and then fall back to defaults or do nothing.
CTunedeckApp* App()
{
    return TheApp();
}

// [Settings] bWebKaraokeMode: the web player gets the song's video as well as its music.
int WebKaraokeMode()
{
    // The value is read from the settings on each call and not cached, so what SetWebSettings
    // writes is seen by the next call. With no application or no ini file the mode counts as off.
    CTunedeckApp* p = TheApp();
    return p && p->m_pIniFile ? p->m_pIniFile->GetInt(QStringLiteral("Settings"), QStringLiteral("bWebKaraokeMode"), 0)
                              : 0;
}
}  // namespace

// ---- state --------------------------------------------------------------------------------------------

WebConnectState CFrameWebServices::GetWebConnectState() const
{
    WebConnectState s;
    // Without the application object the fields set in this block keep the defaults of
    // WebConnectState; the frame's own fields further down are filled either way.
    if (CTunedeckApp* p = App()) {
        s.bEnableUser = p->m_bEnableMaximum != 0;
        s.nUserMaximum = p->m_nUserMaximum;
        s.bKaraoke = WebKaraokeMode() != 0;
        s.bLiveAudio = p->m_bAudioStreaming != 0;
        s.bNetCast = p->m_bAudioNetcast != 0;
        s.bLiveCamera = p->m_bCameraStreaming != 0;
        s.bWebBrowser = p->m_bWebBrowser != 0;
        // The code itself is kept only as a digest; the phones are told that a four-character lock is set.
        s.strLockString = IsStoredFourCharacterCode(p->m_strSettingPassword) ? QString(4, u'*') : QString();
        s.bMediaControls = p->m_bMediaControls != 0;
        s.bHiddenReserve = p->m_bHiddenReserve != 0;
        s.bHiddenMixer = p->m_bHiddenMixer != 0;
        s.bPreviewUnlimited = p->m_bPreviewUnlimited != 0;
        s.bJoinCode = p->m_bJoinCode != 0;
        s.strJoinString = p->m_strJoinCodes;
        // Handed on as the stored number, where the switches above are narrowed to true or false.
        s.nProgramMode = p->m_bProgramMode;
    }
    // Tells whether a sound manager exists, not whether anything is playing.
    s.bSoundState = m_frame.GetSoundManager() != nullptr;
    s.nDisplayState = m_frame.Panel().GetShowScreen();
    s.strStandbyTitle = m_frame.Utilities().GetStandbyTitle();
    s.strSelectTitle = m_frame.GetSelectTitle();
    s.nCreditCount = m_frame.NumberEntry().GetCredit();
    s.nCoinCount = m_frame.GetCoinCount();
    s.strInputCode = m_frame.NumberEntry().GetPowerDigits();
    return s;
}

// Builds a fresh snapshot on each call. The open song's times are copied under the media lock, the
// rest is asked of the frame, the panel and the number entry, and the song's title is added while
// something plays or is paused.
WebPlayState CFrameWebServices::GetWebPlayState() const
{
    WebPlayState s;
    // With no song open the phones read the control panel's banner.
    if (const IPanelView* pPanel = m_frame.PanelView())
        s.strBanner = pPanel->GetWelcomeText();
    // The banner does not leave here empty: a missing panel and an empty welcome text both give
    // "Stop".
    if (s.strBanner.isEmpty())
        s.strBanner = QStringLiteral("Stop");
    {
        // The head may be used only while this lock is held, so its values are copied out here and
        // no pointer to it lives past the block.
        std::lock_guard lock(m_frame.MediaSourceLock());
        if (CMediaSource* pHead = m_frame.GetHead()) {
            s.bSongOpen = true;
            // Times are in hundredths of a second: 12345 means 123.45 seconds.
            s.nPosition100ths = static_cast<int>(pHead->m_nPosition.load());
            s.nDuration100ths = pHead->m_nDuration;
        }
    }
    const int nState = m_frame.GetPlayState();
    // Each state other than 1 and 2 reaches the phones as Stopped, so a new play state would need
    // an arm of its own here.
    s.nPlayState = nState == 1 ? WebPlayState::Playing : nState == 2 ? WebPlayState::Paused : WebPlayState::Stopped;
    s.nPitch = m_frame.GetPitchSteps();
    s.nTempo = m_frame.GetTempoSteps();
    s.nBackG = m_frame.GetBackgroundMode();
    s.nForeG = m_frame.Panel().GetForeground();
    // Position 1 is left and 2 is right; 0 and every other value read as stereo.
    s.strVocal = m_frame.GetVocalPos() == 1   ? QStringLiteral("left")
                 : m_frame.GetVocalPos() == 2 ? QStringLiteral("right")
                                              : QStringLiteral("stereo");
    s.nRam = m_frame.GetRamLoad();
    s.nCpu = m_frame.GetCpuLoad();
    s.nFps = m_frame.GetFps();
    s.bSoundState = m_frame.GetSoundManager() != nullptr;
    s.nDisplayState = m_frame.Panel().GetShowScreen();
    // With the player stopped the song number and title keep their defaults, so the phones do not
    // go on showing the last song.
    if (nState != 0) {
        s.nSongNumber = m_frame.GetSongNumber();
        // "number|title|artist|singer" of the open song, shown as "title - artist (singer)".
        const QStringList f = m_frame.GetCurrentSong().split(u'|');
        // QStringList::value gives an empty string for a missing field, so a short record does no
        // harm: "12|Title|Artist|Ann" becomes "Title - Artist (Ann)" and "12|Title" becomes "Title
        // - ".
        s.strSongTitle = f.value(1) + QStringLiteral(" - ") + f.value(2);
        if (!f.value(3).isEmpty())
            s.strSongTitle += QStringLiteral(" (") + f.value(3) + u')';
    }
    s.arrReserveNumbers = m_frame.NumberEntry().GetQueueNumbers();
    // The state is simply the count of queued numbers: three reservations give 3, none gives 0.
    s.nReserveState = static_cast<int>(m_frame.NumberEntry().GetQueueNumbers().size());
    return s;
}

// ---- connected notice ---------------------------------------------------------------------------------

QString CFrameWebServices::GetBackEndConfigPath() const
{
    return GetSystemDriveAppPath(QStringLiteral("Lyriva/data/cache/config.json"));
}

// One named list is enough, the songbook's or that of either cloud view. The test is on the name
// alone; whether the file can still be read is not looked at here.
bool CFrameWebServices::HasServerOrCloudListFile() const
{
    return (m_frame.GetServerList() && !m_frame.GetServerList()->GetListFileName().isEmpty()) ||
           !GetCloudViewListFile(QStringLiteral("kca")).isEmpty() ||
           !GetCloudViewListFile(QStringLiteral("ptk")).isEmpty();
}

QString CFrameWebServices::GetServerListTitle() const
{
    // completeBaseName cuts at the last dot, so "songs.2.csv" is shown as "songs.2". No songbook
    // gives an empty title.
    return m_frame.GetServerList() ? QFileInfo(m_frame.GetServerList()->GetListFileName()).completeBaseName()
                                   : QString();
}

// ---- queue --------------------------------------------------------------------------------------------

void CFrameWebServices::SelectList(int nList)
{
    if (CPlaylistView* pView = m_frame.GetPlaylistView())
        pView->SelectList(nList);
}

// The view is redrawn only after the list reports the removal, so an id that is no longer queued
// changes nothing on screen.
void CFrameWebServices::RemoveQueueItemById(int64_t llId)
{
    if (m_frame.GetQueueList() && m_frame.GetQueueList()->RemoveItemById(llId))
        RefreshQueueList();
}

void CFrameWebServices::RebuildQueueNumbers()
{
    m_frame.RebuildQueueNumbers();
}

// The JSON goes on as it came; reading it is left to the remote's web queue, as in the two calls
// below.
void CFrameWebServices::InsertWebQueueEntry(const std::string& strJson, bool bRefresh)
{
    m_frame.GetRemote()->WebQueue().InsertWebQueueEntry(strJson, bRefresh);
}

void CFrameWebServices::UpdateWebQueueEntry(const std::string& strJson, bool bCopyClientId)
{
    m_frame.GetRemote()->WebQueue().UpdateWebQueueEntry(strJson, bCopyClientId);
}

void CFrameWebServices::ReorderWebQueue(const std::string& strJson)
{
    m_frame.GetRemote()->WebQueue().ReorderWebQueue(strJson);
}

void CFrameWebServices::LoadWebQueue()
{
    // The back end asks for its queue to be fetched: it joins the player's, never replaces it, and
    // before the start's restore the restore does it.
    if (m_frame.GetQueueRestore() == 2 && m_frame.GetRemote())
        m_frame.GetRemote()->MergeWebQueue();
}

CSongList* CFrameWebServices::GetQueueList()
{
    return m_frame.GetQueueList();
}

// Touches the view and not the data: callers change the list first and refresh afterwards. If the
// playlist view or its queue tab does not exist, the list keeps its change and there is nothing to
// redraw.
void CFrameWebServices::RefreshQueueList()
{
    if (CPlaylistView* pView = m_frame.GetPlaylistView())
        if (CRevListView* pQueue = pView->GetList(CPlaylistView::kQueueTab))
            pQueue->RefreshList();
}

void CFrameWebServices::SelectQueueList()
{
    if (CPlaylistView* pView = m_frame.GetPlaylistView())
        pView->SelectList(CPlaylistView::kQueueTab);
}

void CFrameWebServices::AutoSizeQueueColumns()
{
    if (CPlaylistView* pView = m_frame.GetPlaylistView())
        if (CRevListView* pQueue = pView->GetList(CPlaylistView::kQueueTab))
            pQueue->RequestAutoSizeColumns();
}

// The wait is capped at one companion step while messages are still served. With a step of 50,
// Wait(200) would wait 50 and Wait(20) would wait 20, so a caller that needs longer has to loop.
void CFrameWebServices::Wait(int ms)
{
    WaitServingMessages(std::min(ms, CompanionWaitStep()));
}

_ITEMINFO* CFrameWebServices::FindServerItemByNumber(int nNumber)
{
    CSongList* pList = m_frame.GetServerList();
    // The number index is asked together with the list it is to search. No songbook gives null, so
    // callers must test the result.
    return pList ? m_frame.m_libraryNumbers.Find(*pList, nNumber) : nullptr;
}

// Works on the frame's own disc reader, which is left open on this folder when the method returns.
QString CFrameWebServices::ExtractDiscSong(const QString& strFolder, int nSongNumber)
{
    CSuperCdg* pDisc = m_frame.SongDiscReader();
    pDisc->OpenDisc(itemlist::LocalPath(strFolder));
    // Songs count from 1 up to the disc's entry count: with 15 entries, both 0 and 16 give an
    // empty string. The sign is tested before the cast to unsigned.
    if (nSongNumber <= 0 || static_cast<uint32_t>(nSongNumber) > pDisc->m_nEntryCount)
        return QString();
    // The music and the graphics as two files, "music;graphics".
    QString strBoth;
    // The temporary name has to exist before the extraction writes to it, and || keeps that order.
    // If either step fails the caller gets an empty string and not the name of a file that was
    // never completed.
    if (!pDisc->GetTempFile(strBoth) || !pDisc->ExtractSong(nSongNumber, strBoth, 1))
        return QString();
    return strBoth;
}

QString CFrameWebServices::ExtractZipSong(const QString& strPath)
{
    // The phones take the music only: the archive's graphics are not handed to the frame, where the
    // next song opened without a picture would show them.
    QString strAudio, strPicture;
    ResolveSongFileSet(itemlist::LocalPath(strPath), strAudio, strPicture, nullptr);
    return strAudio;
}

QString CFrameWebServices::DecodeCloudFile(const QString& strPath)
{
    // Decoding belongs to the cloud worker, so with no remote or no worker the answer is an empty
    // string.
    CCloudWorker* pWorker = m_frame.GetRemote() ? m_frame.GetRemote()->CloudWorker() : nullptr;
    return pWorker ? pWorker->DecodeCloudSong(itemlist::LocalPath(strPath)) : QString();
}

QString CFrameWebServices::ResolveMediaFileName(const _ITEMINFO& item)
{
    // A cloud song of the songbook that was fetched before: its file in the cloud folder.
    return m_frame.GetServerList() ? m_frame.GetServerList()->ResolveMediaFileName(item) : QString();
}

// ---- commands -----------------------------------------------------------------------------------------

void CFrameWebServices::CloseMainWindow()
{
    m_frame.close();
}

void CFrameWebServices::RunSystemPower(bool bReboot)
{
    CTunedeckApp* pApp = TheApp();
    if (!pApp)
        return;
    PrintMessage("Web : %s the computer\n", bReboot ? "restarting" : "powering off");
    const std::function<void()>& fn = bReboot ? pApp->m_fnReboot : pApp->m_fnPowerOff;
    // Calling an empty std::function throws, so when no handler is set the request ends with the
    // log line above.
    if (fn)
        fn();
}

void CFrameWebServices::OnRestartTrellis()
{
    m_frame.OnHelpRestartTrellis();
}

int CFrameWebServices::GetMemoryLoad() const
{
    return m_frame.GetRamLoad();
}

void CFrameWebServices::OnHotKey(int nCode)
{
    m_frame.OnHotKey(nCode, 0);
}

// The number in the second parameter is ignored; the text alone goes to the frame.
void CFrameWebServices::SetRemoteNotice(const QString& strText, int)
{
    m_frame.SetRemoteNotice(strText);
}

// Position and mode get the same number, so the two stay in step. GetWebPlayState names position 1
// "left" and 2 "right".
void CFrameWebServices::SetVocalMode(int nMode)
{
    m_frame.SetVocalPos(nMode);
    m_frame.SetVocalMode(nMode);
}

void CFrameWebServices::NotifyClientCommand(const QString& strNotice, int nValue)
{
    m_frame.NotifyClientCommand(strNotice, nValue);
}

// ---- web settings -------------------------------------------------------------------------------------

WebSettings CFrameWebServices::GetWebSettings() const
{
    WebSettings s;
    CTunedeckApp* p = App();
    if (!p)
        return s;
    s.bAudioStreaming = p->m_bAudioStreaming;
    s.bAudioNetcast = p->m_bAudioNetcast;
    s.bCameraStreaming = p->m_bCameraStreaming;
    // This one comes from the ini file, where the other values are members of the application.
    s.bWebKaraokeMode = WebKaraokeMode();
    s.bEnableMaximum = p->m_bEnableMaximum;
    s.nUserMaximum = p->m_nUserMaximum;
    s.bWebBrowser = p->m_bWebBrowser;
    s.bMediaControls = p->m_bMediaControls;
    s.bHiddenReserve = p->m_bHiddenReserve;
    s.bHiddenMixer = p->m_bHiddenMixer;
    s.bPreviewUnlimited = p->m_bPreviewUnlimited;
    s.bJoinCode = p->m_bJoinCode;
    s.strJoinCodes = p->m_strJoinCodes;
    return s;
}

// Works in two steps: the application's members, which the running program reads, and then the ini
// file for the next start. Nothing here starts or stops a stream or the browser; the methods
// further down do that.
void CFrameWebServices::SetWebSettings(const WebSettings& s)
{
    CTunedeckApp* p = App();
    if (!p)
        return;
    p->m_bAudioStreaming = s.bAudioStreaming;
    p->m_bAudioNetcast = s.bAudioNetcast;
    p->m_bCameraStreaming = s.bCameraStreaming;
    p->m_bEnableMaximum = s.bEnableMaximum;
    p->m_nUserMaximum = s.nUserMaximum;
    p->m_bWebBrowser = s.bWebBrowser;
    p->m_bMediaControls = s.bMediaControls;
    p->m_bHiddenReserve = s.bHiddenReserve;
    p->m_bHiddenMixer = s.bHiddenMixer;
    p->m_bPreviewUnlimited = s.bPreviewUnlimited;
    p->m_bJoinCode = s.bJoinCode;
    p->m_strJoinCodes = s.strJoinCodes;
    // Without an ini file the members above still change, but nothing is stored.
    if (CIniFile* pIni = p->m_pIniFile) {
        const QString sec = QStringLiteral("Settings");
        // Each key must match the name used where it is read. bWebKaraokeMode has no member among
        // the assignments above, so this table is where it is stored, and WebKaraokeMode reads it
        // back from there.
        const std::pair<const char*, int> values[] = {{"bAudioStreaming", s.bAudioStreaming},
                                                      {"bAudioNetcast", s.bAudioNetcast},
                                                      {"bCameraStreaming", s.bCameraStreaming},
                                                      {"bWebKaraokeMode", s.bWebKaraokeMode},
                                                      {"bEnableMaximum", s.bEnableMaximum},
                                                      {"nUserMaximum", s.nUserMaximum},
                                                      {"bWebBrowser", s.bWebBrowser},
                                                      {"bMediaControls", s.bMediaControls},
                                                      {"bHiddenReserve", s.bHiddenReserve},
                                                      {"bHiddenMixer", s.bHiddenMixer},
                                                      {"bPreviewUnlimited", s.bPreviewUnlimited},
                                                      {"bJoinCode", s.bJoinCode}};
        for (const auto& [psz, n] : values)
            pIni->WriteInt(sec, QString::fromLatin1(psz), n);
        // Written apart from the table, whose pairs hold numbers only.
        pIni->WriteString(sec, QStringLiteral("strJoinCodes"), s.strJoinCodes);
    }
}

bool CFrameWebServices::IsTrellisEnabled() const
{
    return App() && App()->m_bTrellis;
}

void CFrameWebServices::StartCameraStreamer()
{
    // The leading :: picks the free function. Without it the name would find this method, which
    // takes no arguments, and the call would not compile.
    if (CTunedeckApp* p = App())
        ::StartCameraStreamer(*p, m_frame.GetRemote()->Companions(), m_frame.GetRemote()->m_streamer);
}

// Stopping needs nothing from the application object, so unlike the start it has no test for one.
void CFrameWebServices::StopCameraStreamer()
{
    ::StopCameraStreamer(m_frame.GetRemote()->Companions(), m_frame.GetRemote()->m_streamer);
}

void CFrameWebServices::StartCustomerBrowser()
{
    if (CTunedeckApp* p = App())
        p->StartCustomerBrowser();
}

void CFrameWebServices::CloseCustomerBrowser()
{
    if (CTunedeckApp* p = App())
        p->CloseCustomerBrowser();
}

// ---- song media ---------------------------------------------------------------------------------------

bool CFrameWebServices::PrepareWebMedia(const QString& strNumber, QStringList& arrLines)
{
    return m_frame.GetRemote()->WebMedia().PrepareWebMedia(strNumber, arrLines);
}

bool CFrameWebServices::IsWebKaraokeMode() const
{
    return WebKaraokeMode() != 0;
}

// ---- cloud --------------------------------------------------------------------------------------------

void CFrameWebServices::ClearCloudLoadedBits()
{
    // The bits and the changed flag go back together, so a new round of catalogues begins with
    // none counted as loaded and no refresh pending.
    m_frame.GetRemote()->m_nCloudLoaded = 0;
    m_frame.GetRemote()->m_bCloudChanged = false;
}

void CFrameWebServices::RequestMissingCloudCatalogs()
{
    m_frame.GetRemote()->RequestMissingCloudCatalogs();
}

// The request is handled later from the message queue, so it carries a copy of the record. The two
// pointers are cleared because what they point to is not copied and may be gone by then.
void CFrameWebServices::PostCloudSongRequest(const _ITEMINFO& item, const QString& strRequester)
{
    _ITEMINFO copy = item;
    copy.pObject = nullptr;
    copy.pBlock = nullptr;
    // The text is cut to 63 characters: "clientId:" takes 9, which leaves 54 for the requester's
    // id.
    cloudrec::SetRequestText(copy, QStringLiteral("clientId:%1").arg(strRequester).left(63).toStdString());
    m_frame.PostMessage(WM_CLOUD_RESULT, 0, 0,
                        platform::MakePayload<CListCloudRequest>(CListCloudRequest{QStringLiteral("song"), copy}));
}

void CFrameWebServices::PostCloudRequest(const QString& strRequest, const QString& strCompany,
                                         const std::string& strJson)
{
    m_frame.GetRemote()->PostCloudRequest(strRequest, strCompany, strJson);
}

void CFrameWebServices::ReportCloudLogin(const QString& strCompany)
{
    PrintMessage("Cloud : %s catalogue in\n", qUtf8Printable(strCompany));
}

void CFrameWebServices::SetCloudLoadedBit(int nBit)
{
    // Bits are added and earlier ones stay: 1 and then 4 gives 5, and reporting the same catalogue
    // twice changes nothing.
    m_frame.GetRemote()->m_nCloudLoaded |= nBit;
}

void CFrameWebServices::SetCloudRefreshFlag()
{
    m_frame.GetRemote()->m_bCloudChanged = true;
}

// WM_CLOUD_RESULT carries two payload types here: this event with a code and no data, and the list
// request with a song record posted by the methods around it. The handler has to tell them apart.
void CFrameWebServices::PostCloudResultCode(int nCode)
{
    m_frame.PostMessage(WM_CLOUD_RESULT, 0, 0,
                        platform::MakePayload<CCloudEventPayload>(
                            CCloudEventPayload{QStringLiteral("result"), nCode, QByteArray()}));
}

// The event name is the caller's choice and the song goes along as a detached copy, as in
// PostCloudSongRequest. A null item posts nothing at all.
void CFrameWebServices::PostCloudResult(const QString& strEvent, _ITEMINFO* pItem)
{
    if (!pItem)
        return;
    _ITEMINFO copy = *pItem;
    copy.pObject = nullptr;
    copy.pBlock = nullptr;
    m_frame.PostMessage(WM_CLOUD_RESULT, 0, 0,
                        platform::MakePayload<CListCloudRequest>(CListCloudRequest{strEvent, copy}));
}

// A missing view, a missing list and a list with no file all give an empty string, which
// HasServerOrCloudListFile counts as no list.
QString CFrameWebServices::GetCloudViewListFile(const QString& strCompany) const
{
    CCloudView* pView = m_frame.GetCloudView(strCompany);
    return pView && pView->List() ? pView->List()->List().GetListFileName() : QString();
}

void CFrameWebServices::LoadCloudCatalog(const QString& strCompany, const QString& strFile)
{
    if (CCloudView* pView = m_frame.GetCloudView(strCompany))
        pView->LoadCatalog(strFile);
}

void CFrameWebServices::ClearCloudViewPassword(const QString& strCompany)
{
    // A refused login: the view forgets the password (the handler empties its settings).
    if (CCloudView* pView = m_frame.GetCloudView(strCompany))
        pView->ForgetPassword();
}

// ---- the back end's failures ------------------------------------------------------------------------

namespace {
// A start that found nothing to run is said after a few ticks, so that a restart in progress (the
// settings' OK stops the back end and starts it again) is not taken for one.
constexpr int kMissingTicksBeforeReport = 3;

// Why no back end runs although the settings ask for one.
QString MissingBackendReason()
{
    // The causes are tried in the order a start needs them: first the runtime, then the program
    // file. When both are there, what is left is that the run itself failed.
    if (WebBackendNodePath().isEmpty())
        return QStringLiteral("node.js was not found (install the nodejs package)");
    const QString strFolder = GetSystemDriveAppPath(QStringLiteral("Lyriva"));
    if (!QFileInfo(strFolder + QStringLiteral("/backend/index.js")).isFile())
        return QStringLiteral("its program is missing from %1").arg(strFolder);
    return QStringLiteral("node.js could not run it");
}
}  // namespace

// Meant to be called again and again from a timer. It tells a back end that was started and has
// ended from one that was never made, and reports each case once.
void CFrameWebServices::WatchWebBackend()
{
    CTunedeckApp* p = App();
    if (!p || !p->m_bEnableWebServer) {
        // Switching the web server off clears the count, so switching it on again allows the full
        // grace period.
        m_nBackendMissingTicks = 0;
        return;
    }
    QString strText;
    if (CWebRedirector* pBackend = p->m_pWebRedirector) {
        m_nBackendMissingTicks = 0;
        // Each start has a key of its own: one report for each start that ended.
        const QByteArray start = CWebRedirector::PlayerKey();
        // Three cases stay silent: it runs, no start has a key, or this start was already
        // reported.
        if (pBackend->IsRunning() || start.isEmpty() || start == m_backendReported)
            return;
        // Kept before the key is dropped below, since start is what marks this report as given.
        m_backendReported = start;
        // The key goes with the back end it was given to: the link tries nothing else on the address
        // (a second player's back end holding the port), and phones are off until a restart.
        CWebRedirector::SetPlayerKey(QByteArray());
        // A stated reason means the start failed; an empty one is taken as a back end that ran and
        // then stopped, and the text then points to its log.
        const QString strReason = pBackend->GetFailure();
        strText =
            strReason.isEmpty()
                ? QStringLiteral("The web back end for phones stopped (see %1); phones are off")
                      .arg(CWebRedirector::LogPath())
                : QStringLiteral("The web back end for phones could not start: %1; phones are off").arg(strReason);
    } else {
        // Compared with != and not <, because the count goes on past the limit: ticks 1 and 2 are
        // silent, tick 3 reports, and tick 4 and later are silent until the count is cleared.
        if (++m_nBackendMissingTicks != kMissingTicksBeforeReport)
            return;
        strText = QStringLiteral("The web back end for phones could not start: %1; phones are off")
                      .arg(MissingBackendReason());
    }
    PrintMessage("CMainFrame : %s\n", qUtf8Printable(strText));
    m_frame.ShowStatusMessage(strText);
}

// ---- the library view's web side ------------------------------------------------------------------------

void CFrameServerServices::SendWebCommand(const QString& strOperation, const QString& strJson)
{
    // The library view may send commands while no remote exists; they are then dropped, as are the
    // two media calls below.
    if (CFrameRemote* p = m_frame.GetRemote())
        p->OnLibraryWebCommand(strOperation, strJson);
}

void CFrameServerServices::PruneUploadedMedia(int nKeep)
{
    if (CFrameRemote* p = m_frame.GetRemote())
        p->WebMedia().PruneUploadedMedia(nKeep);
}

void CFrameServerServices::ClearUploadedMedia()
{
    if (CFrameRemote* p = m_frame.GetRemote())
        p->WebMedia().ClearUploadedMedia();
}
