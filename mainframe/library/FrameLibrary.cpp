// The song library, the history and the Queue's requests as the frame holds them: the library view
// that numbered requests are found in, the history that every played song is added to, the
// favourites index, the list services that read the frame's play modes, and the pastes into the
// Queue and the Write list.
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QStatusBar>

#include <algorithm>

#include "disc/tools/FileNaming.h"
#include "library/history/HistoryFile.h"
#include "library/history/HistoryView.h"
#include "lists/ItemLine.h"
#include "lists/PlaylistView.h"
#include "lists/QueueIteminfo.h"
#include "lists/QueTreeView.h"
#include "lists/RevListView.h"
#include "lists/RotationView.h"
#include "lists/SongList.h"
#include "mainframe/adapters/FrameLibraryServices.h"
#include "mainframe/MainFrame.h"
#include "mainframe/playback/MediaSource.h"
#include "shell/IniFile.h"
#include "shell/Log.h"
#include "shell/Paths.h"
#include "shell/StdioFileEx.h"

namespace {

// Logs the window's first paint after the library got its rows, then goes.
class CFirstPaintLog : public QObject {
public:
    // The window is the parent as well as the watched object, so the logger goes with it if no
    // paint ever comes.
    CFirstPaintLog(QWidget* pWindow, int nSongs) : QObject(pWindow), m_nSongs(nSongs)
    {
        pWindow->installEventFilter(this);
    }
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override
    {
        if (pEvent->type() == QEvent::Paint && !m_bDone) {
            // deleteLater only takes effect back in the event loop, so the flag keeps a further
            // paint before then from being logged again. Deleting directly would destroy the
            // object inside its own event filter.
            m_bDone = true;
            PrintMessage("CMainFrame : window drawn with the library's %d songs\n", m_nSongs);
            deleteLater();
        }
        return QObject::eventFilter(pWatched, pEvent);
    }

private:
    int m_nSongs;
    bool m_bDone = false;
};

}  // namespace

// ---- the frame's list services ------------------------------------------------------------------

QString CMainFrameListServices::GetPlaylistEntryText() const
{
    return m_pFrame->GetPlaylistEntryText();
}

int CMainFrameListServices::GetRepeatMode() const
{
    return m_pFrame->Panel().GetRepeatMode();
}
bool CMainFrameListServices::IsRandomPlay() const
{
    return m_pFrame->Panel().GetRandom() != 0;
}
bool CMainFrameListServices::IsRotation() const
{
    return m_pFrame->IsRotationOn();
}
bool CMainFrameListServices::IsRequestEnabled() const
{
    return m_pFrame->IsRequestEnabled();
}
bool CMainFrameListServices::IsPopupWindow() const
{
    const CTunedeckApp* pApp = TheApp();
    // The application's flag decides; the service's own member counts only when there is no
    // application object.
    return pApp ? pApp->m_bPopupWindow != 0 : m_bPopupWindow;
}
bool CMainFrameListServices::IsServerLinked() const
{
    // A connection alone is not enough: with an empty library the answer is still false.
    return m_pFrame->IsServerConnected() && m_pFrame->LibraryItemCount() > 0;
}
int CMainFrameListServices::GetLibraryItemCount() const
{
    return m_pFrame->LibraryItemCount();
}

int CMainFrameListServices::AnswerRequest(int nAnswer, const _ITEMINFO& item)
{
    // A negative nExtraB becomes 0 before the cast; -1 would otherwise turn into 4294967295.
    m_pFrame->AnswerRequest(nAnswer, item, static_cast<uint32_t>(std::max(0, item.nExtraB)));
    return 1;
}

void CMainFrameListServices::SetStatusText(const QString& text)
{
    m_pFrame->statusBar()->showMessage(text);
}

void CMainFrameListServices::SetWriterDevice(int nDevice)
{
    m_pFrame->Discs().SetWriterDevice(nDevice);
    m_pFrame->SetRenderEvent();
    m_pFrame->SendToTapboard(1007,
                             m_pFrame->FormatDeviceState(m_pFrame->GetPlayState(), m_pFrame->GetPlayKind(),
                                                         QStringLiteral("PlayList")),
                             3);
}

QStringList CMainFrameListServices::AskNamingPattern()
{
    CFileNaming dialog(m_pFrame);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    // "{Artist} - " becomes "{Artist}" and " - ": the lists read placeholders and separators apart.
    QStringList pattern;
    for (const QString& part : dialog.m_parts) {
        // For "{Artist} - " close is 7: left(8) is the placeholder and mid(8) the separator. For
        // "{Artist}" close + 1 equals the size, so no empty separator is added.
        const qsizetype close = part.indexOf(u'}');
        pattern << part.left(close + 1);
        if (close >= 0 && close + 1 < part.size())
            pattern << part.mid(close + 1);
    }
    return pattern;
}

// Brings the web back end up to date with the Queue: rows without an id get one and are announced,
// then the order of all rows that have an id is sent. Does nothing without a Queue list or a web
// connection.
void CMainFrameListServices::ResendQueueToWeb()
{
    CPlaylistView* pHost = m_pFrame->GetPlaylistView();
    CRevListView* pView = pHost ? pHost->GetList(CPlaylistView::kQueueTab) : nullptr;
    if (!pView || !IsWebSocketConnected())
        return;
    CSongList* pQueue = &pView->List();
    // Ids are times in milliseconds; rows announced together count on from one time.
    LONGLONG llNextId = QDateTime::currentMSecsSinceEpoch();
    std::vector<LONGLONG> ids;
    for (int i = 0; i < pQueue->GetItemCount(); ++i) {
        _ITEMINFO* p = pQueue->MutableItemAt(i);
        if (!p)
            continue;
        // An id of 0 marks a row not announced yet. Three such rows starting at time T get T, T+1
        // and T+2; rows that already have an id keep it and are not announced again.
        if (p->llUniqueId == 0) {
            // A song sung while the back end did not hear stays the player's alone.
            if (p->dwFlags & 0x40)
                continue;
            p->llUniqueId = llNextId++;
            p->nPosition = 199;
            const int nNumber = itemlist::SongNumber(*p);
            // Song number 42 becomes "000042"; a row without a song number is tagged LocalData.
            itemlist::SetText(p->szSourceTag,
                              nNumber > 0 ? QString::asprintf("%06d", nNumber) : QStringLiteral("LocalData"));
            SendQueueInsert(*p);
        }
        ids.push_back(p->llUniqueId);
    }
    // The order goes out after the inserts, so it names no row that has yet to be announced. Rows
    // skipped above are not in it.
    SendQueueOrder(ids);
}

void CMainFrameListServices::SetRotation(bool bOn)
{
    m_pFrame->SetRotationOn(bOn);
}

void CMainFrameListServices::PasteIntoList(int nListId, const QStringList& lines)
{
    m_pFrame->PasteIntoList(nListId, lines);
}

bool CMainFrameListServices::OpenQueueEntryDialog(const QString& source, const QString& line, const _ITEMINFO* pItem)
{
    return m_pFrame->OpenQueueEntryDialog(source, line, pItem);
}

bool CMainFrameListServices::CheckCoinCredit()
{
    return m_pFrame->CheckCoinCredit(m_pFrame->GetPlayKind() == 0 ? 0 : 1) != 0;
}

bool CMainFrameListServices::ReserveSong(int nSongNumber, int nPitch, int nTempo, const QString& customer)
{
    return m_pFrame->ReserveSong(nSongNumber, nPitch, nTempo, customer, 0, 0) != 0;
}

void CMainFrameListServices::DpfServerUpdateKey(int nMode, int nZero, int nCount)
{
    m_pFrame->DpfServerUpdateKey(nMode, nZero, nCount);
}

void CMainFrameListServices::SelectVirtualFolder(int nKind, const QString& path)
{
    PostThreadNotify(4, 24, nKind, path);
}

void CMainFrameListServices::NotifyClientCommand(const QString& notice, int nValue)
{
    m_pFrame->NotifyClientCommand(notice, nValue);
}

QString CMainFrameListServices::GetNextSinger() const
{
    CRotationView* pView = m_pFrame->GetRotationView();
    if (!pView)
        return m_strNextSinger;
    // UpdateRotationTree only requests a rebuild, so one may still be waiting; flushing it makes
    // the answer fit the Queue as it is now. The played singer is set next, before the tree is
    // asked who follows.
    pView->Tree()->FlushRebuild();
    // The singer of the song the frame opened last is the tree's last-played singer.
    if (pView->Tree()->GetPlayedSinger() != m_strLastPlayedSinger)
        pView->Tree()->SetPlayedSinger(m_strLastPlayedSinger);
    return pView->Tree()->GetNextSinger();
}

QString CMainFrameListServices::GetSelectedSinger() const
{
    return m_pFrame->GetRotationView() ? m_pFrame->GetRotationView()->Tree()->GetSelectedSinger() : QString();
}

void CMainFrameListServices::ShowMessage(const QString& text, int nIcon)
{
    // A message handler set on the application replaces the message box: it gets the text alone,
    // without the icon, and the text is logged as well.
    if (CTunedeckApp* pApp = TheApp(); pApp && pApp->m_fnMessageBox) {
        PrintMessage("Message : %s\n", qUtf8Printable(text));
        pApp->m_fnMessageBox(text);
        return;
    }
    CFrameMessageServices::ShowMessage(text, nIcon);
}

void CMainFrameListServices::SetReserveMode(bool bOn)
{
    m_pFrame->SetReserveMode(bOn ? 1 : 0);
}

// The application's flag is the master copy and is taken over at each call; the frame's own member
// decides only without an application object.
bool CMainFrame::IsRotationOn()
{
    if (CTunedeckApp* pApp = TheApp())
        m_bRotation = pApp->m_bRotation;
    return m_bRotation != 0;
}

void CMainFrame::SetRotationOn(bool bOn)
{
    // Both copies are written, because the next IsRotationOn would otherwise bring the
    // application's old value back.
    m_bRotation = bOn ? 1 : 0;
    if (CTunedeckApp* pApp = TheApp())
        pApp->m_bRotation = m_bRotation;
}

// ---- the views ------------------------------------------------------------------------------------

void CMainFrame::EnsureLibraryViews()
{
    if (CTunedeckApp* pApp = TheApp()) {
        m_bRotation = pApp->m_bRotation;
        m_bPrivateCollection = pApp->m_bPrivateCollection;
    }
    if (const CIniFile* pIni = GetAppIniFile()) {
        m_bRequest = pIni->GetInt(QStringLiteral("Settings"), QStringLiteral("bRequest"), 0);
        // The coin-operated mode that the credit rules follow.
        m_numberEntry.SetRxMode(pIni->GetInt(QStringLiteral("Settings"), QStringLiteral("bRxMode"), 0));
    }
    // The server view is constructed with a pointer into these services, so they must exist before
    // it and outlive it.
    if (!m_pLibraryServices)
        m_pLibraryServices = std::make_unique<CFrameLibraryServices>(*this);
    // Views made here start hidden and are listed for DestroyLibraryViews. A view that already
    // exists, such as one from the window layout, skips its block below and is not listed, so it
    // is not deleted there.
    const auto own = [this](QWidget* p) {
        p->hide();
        m_arrOwnLibraryViews.push_back(p);
    };
    if (!m_pServerView) {
        m_pServerView = new CServerView(&m_pLibraryServices->m_server, this);
        own(m_pServerView);
        m_pServerView->OnInitialUpdate();
    }
    // The list file named by [ListLoadFile] CServerView; its index and songbook files follow it off the
    // window's thread, and the touch lists are told the index's path once it is written.
    m_pServerView->LoadMasterList([this] { m_strServerIndexPath = m_pServerView->GetPlaylistIndexPath(); });
    // The path is taken at once as well as in the callback, so there is a value to use while the
    // index is still being written.
    m_strServerIndexPath = m_pServerView->GetPlaylistIndexPath();
    m_bMasterListLoadedInStage = true;
    // A list that was set earlier stays in use.
    if (!m_pServerList)
        SetServerList(&m_pServerView->GetList()->List());
    PrintMessage("Library : %d songs from %s\n", LibraryItemCount(),
                 qUtf8Printable(m_pServerView->GetList()->GetListFileName()));
    // The flag allows one paint logger for the life of the frame, however often this method runs.
    if (QWidget* pCentre = centralWidget(); pCentre && !m_bLibraryPainted) {
        m_bLibraryPainted = true;
        new CFirstPaintLog(pCentre, LibraryItemCount());
    }
    if (!m_pHistoryView) {
        m_pHistoryView = new CHistoryView(&m_listServices, this);
        own(m_pHistoryView);
        m_pHistoryView->OnInitialUpdate();
    }
    // The view is looked up when a song is added, not captured, so a history view that has gone is
    // simply skipped.
    m_fnAppendPlayedSong = [this](const QString& strLine) {
        if (m_pHistoryView)
            m_pHistoryView->GetListView()->AppendPlayedSong(strLine);
    };
    if (!m_pRotationView) {
        m_pRotationView = new CRotationView(&m_listServices, this);
        own(m_pRotationView);
        m_pRotationView->SetPlaylistHost(m_pPlaylistView);
        m_pRotationView->OnInitialUpdate();
    }
    if (m_pPlaylistView) {
        // The playlists of the last run come back with their paths and play rows.
        m_pPlaylistView->LoadSavedLists();
        // The hook is set after LoadSavedLists, so on the first run bringing back the saved Queue
        // does not set off a save through it.
        if (m_pQueueList)
            m_pQueueList->SetContentHook([this] { OnQueueContentChanged(); });
    }
}

void CMainFrame::DestroyLibraryViews()
{
    // Everything that could call into the views is cut off first: the Queue's hook and the
    // played-song function. The history settings are saved while their view still exists.
    RemoveTemporarySongs();
    if (m_pQueueList)
        m_pQueueList->SetContentHook({});
    if (m_pHistoryView)
        m_pHistoryView->GetListView()->SaveSettings();
    m_fnAppendPlayedSong = nullptr;
    // Only the views made here; the window layout's go with it.
    for (QWidget* p : m_arrOwnLibraryViews) {
        if (p == m_pServerView) {
            // The list lives inside the server view. If the frame uses that one, it must let go
            // before the delete below; LibraryItemCount then answers 0.
            if (m_pServerList == &m_pServerView->GetList()->List())
                SetServerList(nullptr);
            m_pServerView = nullptr;
        } else if (p == m_pHistoryView) {
            m_pHistoryView = nullptr;
        } else if (p == m_pRotationView) {
            m_pRotationView = nullptr;
        }
        delete p;
    }
    m_arrOwnLibraryViews.clear();
}

int CMainFrame::LibraryItemCount() const
{
    return m_pServerList ? m_pServerList->GetItemCount() : 0;
}

QString CMainFrame::GetPlaylistEntryText()
{
    // The host's customer field; without a host the text the frame was given.
    if (m_pPlaylistView)
        return m_pPlaylistView->GetCustomerName();
    return m_listServices.m_strPlaylistEntryText;
}

void CMainFrame::OnQueueContentChanged()
{
    if (m_bQueueSavePending)
        return;
    // The flag is set with the first change, and until it is cleared further changes post nothing.
    // A paste of 100 songs thus asks for one save, not 100.
    m_bQueueSavePending = true;
    PostMessage(WM_USER_THREAD_NOTIFY, NotifyWParam(NOTIFY_QUEUE, 3), 0);
}

// A negative nListId means the tab shown now. The result is the number of rows added or, when
// songs go through the entry dialog, the number of dialogs opened, which says nothing yet about
// songs added.
int CMainFrame::PasteIntoList(int nListId, const QStringList& lines)
{
    if (!m_pPlaylistView)
        return 0;
    CRevListView* pView = m_pPlaylistView->GetList(nListId < 0 ? m_pPlaylistView->CurrentTab() : nListId);
    if (!pView)
        return 0;
    CSongList& list = pView->List();
    if (list.IsQueue() && (m_listServices.IsRotation() || m_listServices.IsPopupWindow())) {
        // Each song asks for its singer, key and tempo first; the dialog adds it.
        int nOpened = 0;
        for (const QString& line : lines)
            nOpened += OpenQueueEntryDialog(QStringLiteral("CRevListView"), line, nullptr) ? 1 : 0;
        return nOpened;
    }
    const QString customer = list.IsQueue() ? GetPlaylistEntryText() : QString();
    // Lists other than the Queue go on from their highest index: after 12 the next rows become
    // "000013" and "000014". The Queue is renumbered as a whole at the end instead.
    int nNumber = list.GetMaxIndexNumber();
    int nAdded = 0;
    for (const QString& line : lines) {
        // Eight separators mean at least nine fields; a shorter line is logged, cut to 80
        // characters, and the rest of the paste goes on.
        if (line.count(u'|') < 8) {
            PrintMessage("PasteIntoList : not an item line: %s\n", qUtf8Printable(line.left(80)));
            continue;
        }
        _ITEMINFO item;
        if (!itemlist::BuildItemFromItemLine(line, pView->GetListId(), false, item))
            continue;
        // The row goes in at the end, which is why the new item is found at GetItemCount() - 1
        // below. A refused row uses up no number.
        if (!list.InsertItemFromSource(QStringLiteral("CRevListView"), list.GetItemCount(), item, customer))
            continue;
        ++nAdded;
        if (!list.IsQueue())
            itemlist::SetText(list.MutableItemAt(list.GetItemCount() - 1)->szIndex,
                              QString::asprintf("%06d", ++nNumber));
    }
    pView->RefreshList();
    if (nAdded && list.IsQueue())
        RebuildQueueNumbers();
    return nAdded;
}

bool CMainFrame::OpenQueueEntryDialog(const QString& strSource, const QString& strLine, const _ITEMINFO* pItem)
{
    if (!m_pPlaylistView)
        return false;
    CRevListView* pQueue = m_pPlaylistView->GetList(CPlaylistView::kQueueTab);
    if (!pQueue)
        return false;
    // pItem, when given, describes the song and strLine is ignored; otherwise the line does.
    // Either is set before OnInitDialog. The dialog is modeless, so true means that it was opened,
    // not that a song was added.
    auto* pDialog = new CQueueIteminfo(&m_listServices, m_pPlaylistView, this);
    pDialog->SetEntry(pQueue, strSource, pItem);
    if (!pItem)
        pDialog->SetItemLine(strLine);
    pDialog->OnInitDialog();
    pDialog->ShowModeless();
    return true;
}

// ---- temporary song copies and the reserve mark ---------------------------------------------------

void CMainFrame::RemoveTemporarySongs()
{
    // While a song plays its copy is kept; once nothing plays none is needed (the next open makes
    // the copy it needs again).
    QStringList inUse;
    if (m_nPlayState != 0) {
        // The queue's lock covers only the collecting of names; it is released before any file is
        // deleted.
        std::lock_guard lock(m_mediaQueue.Lock());
        for (const CMediaSource* p : m_mediaQueue.SourcesLocked())
            if (p)
                inUse << p->m_strAudioFile;
    }
    // Going backwards keeps the remaining indexes right: removing entry 2 shifts only entries
    // already looked at.
    for (qsizetype i = m_arrStrippedMp3.size() - 1; i >= 0; --i) {
        const QString strCopy = m_arrStrippedMp3[i];
        if (inUse.contains(strCopy))
            continue;
        // A copy that is already gone counts as removed. One that cannot be deleted stays in the
        // list, so a later call tries it again.
        if (QFile::exists(strCopy) && !QFile::remove(strCopy)) {
            PrintMessage("RemoveTemporarySongs : cannot remove %s\n", qUtf8Printable(strCopy));
            continue;
        }
        m_arrStrippedMp3.removeAt(i);
    }
}

void CMainFrame::SetReserveMode(int bOn)
{
    const int nMode = m_utilities.SetReserveMode(bOn != 0, m_bReserveDisplay != 0);
    SendToTapboard(1005, QString::asprintf("Reserve(%d)", nMode), 3);
    // The prompt copies the reserve mode, so it is refreshed after the mode has changed and before
    // the render event is set.
    UpdateNumberPrompt();
    SetRenderEvent();
}

void CMainFrame::OnReserveCountdownTick()
{
    if (m_utilities.TickReserveCountdown()) {
        // The mode and the reservation mark end together.
        m_numberEntry.SetReserveMark(0);
        SetReserveMode(0);
    }
    // With nothing playing, each tick also retries copies that could not be deleted earlier.
    if (m_nPlayState == 0 && !m_arrStrippedMp3.isEmpty())
        RemoveTemporarySongs();
}

void CMainFrame::UpdateNumberPrompt()
{
    // The three prompt fields change under one lock, so code that reads them under m_mutex never
    // sees a new number with an old text. A typed number of 0 means nothing is typed and blanks
    // the text.
    std::lock_guard lock(m_mutex);
    m_nPromptNumber = m_numberEntry.GetTypedNumber();
    m_strPromptText = m_numberEntry.GetTypedNumber() != 0 ? m_numberEntry.GetLookupText() : QString();
    m_bPromptReserve = m_utilities.GetReserveMode();
}

// Only asks for a rebuild; GetNextSinger flushes a waiting one when it needs the result at once.
void CMainFrame::UpdateRotationTree(int nCode)
{
    // Code 4 filters the Queue by a picked singer and 5 is the tree's own reorder: neither changes
    // the Queue's singers. A crowd's notices come in bursts, one per song: they make one rebuild.
    if (m_pRotationView && m_pQueueList && nCode != 4 && nCode != 5)
        m_pRotationView->Tree()->RequestRebuild(m_pQueueList, nCode);
}

void CMainFrame::ChargePlayedSong()
{
    CTunedeckApp* pApp = TheApp();
    // A charge needs all four: an application object, program mode, a bill acceptor and credit
    // left.
    if (pApp && pApp->m_bProgramMode && m_comm.bBillAcceptor && m_comm.nCredit != 0)
        UpdateCoinCredit(0, m_song.IsSongMusic() ? 1 : 0);
}

void CMainFrame::WriteFavoriteHistory(const QString& strHistoryLine)
{
    if (!m_song.IsFavouriteHistory() || !m_pServerView)
        return;
    const QString strListFile = m_pServerView->GetList()->GetListFileName();
    if (strListFile.isEmpty())
        return;
    const QDateTime now = QDateTime::currentDateTime();
    // The line reads date|time|history line. The file's path is derived from the master list's, so
    // without a list file nothing is written.
    const QString strLine = historyfile::FormatDate(now.date()) + u'|' + historyfile::FormatTime(now.time()) + u'|' +
                            strHistoryLine;
    // The file comes first: the entry joins the favourites in memory and the index is rewritten
    // only once the line has been appended, so a failed write does not leave the index ahead of
    // the history.
    if (!historyfile::AppendLineDurably(CFrameUtilities::FavoriteHistoryPath(strListFile), strLine, true)) {
        PrintMessage("WritePlayedSong : cannot append to %s\n",
                     qUtf8Printable(CFrameUtilities::FavoriteHistoryPath(strListFile)));
        return;
    }
    m_utilities.AddFavoriteEntry(strLine.trimmed());
    m_utilities.WriteFavoriteIndex();
}
