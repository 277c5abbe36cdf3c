// The frame as the companion programs see it: the touch lists' and the remote control's window
// messages act on the songbook, the Queue and the keys; the camera streamer and the staff call are
// local links of the frame.
#include <QDir>
#include <QFileInfo>
#include <QScreen>

#include "library/recording/RecordingView.h"
#include "lists/ItemLine.h"
#include "lists/FrameMessageServices.h"
#include "lists/ListFrameServices.h"
#include "lists/PlaylistView.h"
#include "lists/RevListView.h"
#include "lists/SongList.h"
#include "mainframe/MainFrame.h"
#include "mainframe/remote/FrameRemote.h"
#include "remote/cloud/CloudResults.h"
#include "screen/d3d/DrawScreen.h"
#include "settings/panel/NewPaneDialog.h"
#include "settings/panel/PanelDialog.h"
#include "shell/Log.h"
#include "shell/Paths.h"
#include "shell/StdioFileEx.h"
#include "shell/TunedeckApp.h"

// The songbook's record of an index of FindServerSongIndex (1-based; 0 is absent).
_ITEMINFO* CFrameCompanionServices::SongRecord(int nIndex)
{
    CSongList* pList = m_frame.GetServerList();
    // The index handed out by FindServerSongIndex is one above the list row: index 1 is row 0.
    // Index 0, a negative index or a missing list gives null, so each caller tests the pointer
    // before it touches the record. The pointer leads to the list's own record, and the setters
    // below change the songbook through it.
    return pList && nIndex >= 1 ? pList->MutableItemAt(nIndex - 1) : nullptr;
}

HWND CFrameCompanionServices::FrameHwnd() const
{
    return m_frame.GetSafeHwnd();
}

// Scans the songbook from the top and returns the row plus one, so a match in row 4 gives 5. Where
// two rows share a number, the first one wins. The result is a position rather than a lasting id:
// it has to be used before the list is reordered, reloaded or shortened.
int CFrameCompanionServices::FindServerSongIndex(int nNumber)
{
    CSongList* pList = m_frame.GetServerList();
    // Zero or less is refused before the scan, as it would otherwise match a row whose own number
    // reads as 0.
    if (!pList || nNumber <= 0)
        return 0;
    for (int i = 0; i < pList->GetItemCount(); ++i)
        if (itemlist::SongNumber(*pList->ItemAt(i)) == nNumber)
            return i + 1;
    return 0;
}

bool CFrameCompanionServices::IsCloudSong(int nIndex)
{
    const _ITEMINFO* p = SongRecord(nIndex);
    // An index without a record counts as not being a cloud song.
    return p && (p->dwFlags & ITEM_CLOUD) != 0;
}

// Answers with the bare file name, without its folder, and only when that file is on disk at this
// moment. An empty string covers no record, no file name and no such file alike.
QString CFrameCompanionServices::LocalMediaFile(int nIndex)
{
    const _ITEMINFO* p = SongRecord(nIndex);
    if (!p)
        return QString();
    // A cloud song is local once its file has been fetched into the folder it names.
    const QString strFile = itemlist::Text(p->szFileName).section(u';', 0, 0);
    // Only the part before the first semicolon names the file: "a.mp4;x" is looked up as a.mp4 in
    // the record's folder.
    const QString strPath = itemlist::LocalPath(itemlist::JoinFolderFile(itemlist::Text(p->szFolder), strFile));
    return !strFile.isEmpty() && QFileInfo(strPath).isFile() ? strFile : QString();
}

void CFrameCompanionServices::SetRecordFileName(int nIndex, const QString& strFile)
{
    if (_ITEMINFO* p = SongRecord(nIndex))
        itemlist::SetText(p->szFileName, strFile);
}

void CFrameCompanionServices::SetRecordFileFound(int nIndex, bool bFound)
{
    if (_ITEMINFO* p = SongRecord(nIndex)) {
        // Only this one bit is set or cleared; the other flags of the record, such as ITEM_CLOUD,
        // keep their values.
        if (bFound)
            p->dwFlags |= ITEM_FILE_FOUND;
        else
            p->dwFlags &= ~ITEM_FILE_FOUND;
    }
}

void CFrameCompanionServices::SetRecordRequest(int nIndex, const QByteArray& text)
{
    if (_ITEMINFO* p = SongRecord(nIndex))
        cloudrec::SetRequestText(*p, text.toStdString());
}

void CFrameCompanionServices::ReserveSong(int nNumber, int nPitch, int nTempo, const QString& strSinger)
{
    m_frame.ReserveSong(nNumber, nPitch, nTempo, strSinger, 0, 0);
}

// Hands the song to the frame as a posted "queue" request, so the work happens when the frame gets
// to the message and not inside this call. An index without a record posts nothing.
void CFrameCompanionServices::PostCloudQueue(int nIndex)
{
    if (const _ITEMINFO* p = SongRecord(nIndex)) {
        _ITEMINFO copy = *p;
        // The message carries a copy that can outlive the songbook's record, so the copy must not
        // keep the record's object and block pointers.
        copy.pObject = nullptr;
        copy.pBlock = nullptr;
        m_frame.PostMessage(WM_CLOUD_RESULT, 0, 0,
                            platform::MakePayload<CListCloudRequest>(CListCloudRequest{QStringLiteral("queue"), copy}));
    }
}

void CFrameCompanionServices::SelectList(int nList)
{
    if (CPlaylistView* pView = m_frame.GetPlaylistView())
        pView->SelectList(nList);
}

void CFrameCompanionServices::DeleteAllQueueItems()
{
    if (m_frame.GetQueueList())
        m_frame.GetQueueList()->DeleteAllItems();
    // The numbers are rebuilt even when there is no Queue list, so they also drop to the empty
    // state then.
    m_frame.RebuildQueueNumbers();
}

void CFrameCompanionServices::MoveQueueItemByNumber(int nNumber, int nOperation)
{
    // A number that is not in the Queue is only logged; the caller gets no answer about it, and
    // the numbers are rebuilt in either case.
    if (m_frame.GetQueueList() && !m_frame.GetQueueList()->MoveItemByNumber(nNumber, nOperation))
        PrintMessage("OnCopyData : song %d is not in the Queue\n", nNumber);
    m_frame.RebuildQueueNumbers();
}

int CFrameCompanionServices::QueueCount()
{
    return CFrameRemote::QueueCount(m_frame);
}

void CFrameCompanionServices::DpfServerUpdateKey(int a, int b, int nCount)
{
    m_frame.DpfServerUpdateKey(a, b, nCount);
}

void CFrameCompanionServices::OnHotKey(int nKey)
{
    m_frame.OnHotKey(nKey, 0);
}

bool CFrameCompanionServices::HasEnteredSongNumber()
{
    // Zero stands for nothing typed, which is why SetEnteredSongNumber(0) clears the entry.
    return m_frame.NumberEntry().GetTypedNumber() > 0;
}

void CFrameCompanionServices::SetEnteredSongNumber(int nNumber)
{
    // Negative numbers are stored as 0: after -5, HasEnteredSongNumber answers false.
    m_frame.NumberEntry().SetTypedNumber(std::max(0, nNumber));
}

// The bytes passed in are not used.
bool CFrameCompanionServices::SendStaffCall(const QByteArray&)
{
    // The staff-call link builds its own "<room>: Call me" line from its setting.
    return m_frame.GetRemote()->LocalLinks().SendRoomCall();
}

QString CFrameCompanionServices::RoomName()
{
    return m_frame.GetRemote()->LocalLinks().GetRoomName();
}

bool CFrameCompanionServices::ProgramMode()
{
    // TheApp() can be null, as in a frame made without the application; the setting then reads as
    // off. The other settings queries here follow the same rule.
    return TheApp() && TheApp()->m_bProgramMode;
}

bool CFrameCompanionServices::CoinMode()
{
    return m_frame.NumberEntry().GetRxMode() != 0;
}

void CFrameCompanionServices::UpdateCoinCredit(int nKind, int nValue)
{
    m_frame.UpdateCoinCredit(nKind, nValue);
}

void CFrameCompanionServices::SetRemoteNotice(const QString& strText, int)
{
    m_frame.SetRemoteNotice(strText);
}

void CFrameCompanionServices::SetVocalPosition(int n)
{
    m_frame.SetVocalPos(n);
}

void CFrameCompanionServices::SetVocalMode(int n)
{
    m_frame.SetVocalMode(n);
}

void CFrameCompanionServices::NotifyClientCommand(const QString& strCommand, int n)
{
    m_frame.NotifyClientCommand(strCommand, n);
}

void CFrameCompanionServices::PostThreadNotify(WPARAM wParam, LPARAM lParam)
{
    // Posted rather than sent: the caller goes on at once, and the frame handles the notification
    // later from its message queue.
    m_frame.PostMessage(WM_USER_THREAD_NOTIFY, wParam, lParam);
}

void CFrameCompanionServices::SetSlowFade(int n)
{
    m_frame.SetSlowFade(n);
}

bool CFrameCompanionServices::IsPlaying()
{
    // State 1 alone is playing. IsPlayingOrPaused takes every state but 0, so a paused song is
    // true there and false here.
    return m_frame.GetPlayState() == 1;
}

bool CFrameCompanionServices::IsPlayingOrPaused()
{
    return m_frame.GetPlayState() != 0;
}

int CFrameCompanionServices::PlayKind()
{
    return m_frame.GetPlayKind();
}

void CFrameCompanionServices::SeekSoundFile(int nSeconds)
{
    m_frame.SeekSoundFile(1, nSeconds);
}

bool CFrameCompanionServices::RemoconButton()
{
    return m_frame.Panel().GetRemoconButton() != 0;
}

bool CFrameCompanionServices::RemoconBasicButton()
{
    return m_frame.Panel().GetRemoconBasicButton() != 0;
}

int CFrameCompanionServices::ControlLight()
{
    return m_frame.Panel().GetControlLight();
}

QString CFrameCompanionServices::FormatSongNumber(int nNumber)
{
    return m_frame.FormatSongNumber(nNumber);
}

QString CFrameCompanionServices::FormatDeviceState(const QString& strReason)
{
    // The play state and kind are read at the time of the call; the caller supplies just the
    // reason.
    return m_frame.FormatDeviceState(m_frame.GetPlayState(), m_frame.GetPlayKind(), strReason);
}

void CFrameCompanionServices::SendToTapboard(UINT_PTR nCode, const QString& strText, int nMask)
{
    m_frame.SendToTapboard(static_cast<int>(nCode), strText, nMask);
}

bool CFrameCompanionServices::SecondaryCustomerInterface()
{
    return TheApp() && TheApp()->m_bSecondaryScreen;
}

void CFrameCompanionServices::StartSecondTapboard()
{
    // The leading :: picks the free function. Without it the name would resolve to this member,
    // which takes no arguments.
    if (CTunedeckApp* p = TheApp())
        ::StartSecondTapboard(*p, p->m_bSecondaryScreen);
}

// The :: in the body is essential here: without it the member would call itself without end.
void CFrameCompanionServices::CloseSecondTapboard()
{
    ::CloseSecondTapboard();
}

QString CFrameCompanionServices::PlaylistIndexPath()
{
    // The touch lists read the songbook as "number|title|artist" lines; the library view's own index
    // takes its place when that view keeps one.
    CSongList* pList = m_frame.GetServerList();
    // An empty path tells the caller that there is no index to read, here as well as when the file
    // cannot be opened or closed.
    if (!pList)
        return QString();
    // The file is written anew on each call, so it holds the songbook as it stands now. The folder
    // is made first because opening a file does not create the folders above it.
    const QString strPath = GetSystemDriveAppPath(QStringLiteral("Lyriva/data/Tapboard-songbook.txt"));
    QDir().mkpath(QFileInfo(strPath).absolutePath());
    CStdioFileEx f;
    if (!f.Open(strPath, CStdioFileEx::modeCreate | CStdioFileEx::modeWrite | CStdioFileEx::typeText |
                             CStdioFileEx::modeWriteUnicode))
        return QString();
    f.WriteString(QStringLiteral("; songbook\n"));
    for (const _ITEMINFO& item : pList->Items()) {
        const int nNumber = itemlist::SongNumber(item);
        // A row without a positive number is left out.
        if (nNumber <= 0)
            continue;
        // A "|" inside a title would start a field of its own.
        const QString strTitle = itemlist::Text(item.szTitle).replace(u'|', u'/');
        const QString strArtist = itemlist::Text(item.szArtist).replace(u'|', u'/');
        // Title and artist go into one arg() call so that both are filled in a single pass. With
        // chained calls a title containing "%3" would have the artist put inside it. Song 120
        // gives "120|Title|Artist".
        f.WriteString(QStringLiteral("%1|%2|%3\n").arg(nNumber).arg(strTitle, strArtist));
    }
    // The path is given out only once the close has succeeded, so a reader is not sent to a file
    // whose last lines failed to reach the disk.
    return f.Close() ? strPath : QString();
}

QString CFrameCompanionServices::StandbyTitle()
{
    return m_frame.Utilities().GetStandbyTitle();
}

QString CFrameCompanionServices::SelectTitle()
{
    return m_frame.GetSelectTitle();
}

int CFrameCompanionServices::FilterLockedKey(int nKey)
{
    return m_frame.FilterLockedKey(nKey);
}

void CFrameCompanionServices::SetRecordMode(int n)
{
    if (CRecordingView* pView = m_frame.GetRecordingView()) {
        // The order matters: SaveRecordMode takes no mode of its own, so the new one has to be set
        // in the view before it is saved.
        pView->SetRecordMode(n);
        pView->SaveRecordMode();
    }
}

void CFrameCompanionServices::SetPositionSlider(int nSeconds)
{
    // The control pane or its panel may not exist; the position is then dropped without a message.
    if (CNewPaneDialog* pPane = m_frame.GetControlPane())
        if (CPanelDialog* pPanel = pPane->GetPanel())
            pPanel->ShowPosition(nSeconds);
}

void CFrameCompanionServices::SetEditFocus(bool bFocus)
{
    m_frame.SetEditFocus(bFocus);
}

bool CFrameCompanionServices::SmartScreenSetting()
{
    return TheApp() && TheApp()->m_bDisplayFixed;
}

// Reports a screen size once and then stays silent until it changes. After 1920x1080 has been
// told, further calls return false until the monitor has, say, 1280x720. On false nWidth and
// nHeight are left untouched, so the caller must test the result before using them.
bool CFrameCompanionServices::TakeScreenSizeNotice(int& nWidth, int& nHeight)
{
    CDrawScreen* pScreen = m_frame.GetDrawScreen();
    // The monitor is the one the draw screen is on, so moving that window to a monitor of another
    // size also counts as a change.
    const QScreen* pMonitor = pScreen ? pScreen->screen() : nullptr;
    if (!pMonitor)
        return false;
    const QSize size = pMonitor->geometry().size();
    if (size == m_toldScreenSize)
        return false;
    // Remembered before returning: this call uses up the notice, and a second caller would not get
    // it.
    m_toldScreenSize = size;
    nWidth = size.width();
    nHeight = size.height();
    return true;
}

// ---- camera streamer and local links --------------------------------------------------------------

void CFrameCompanionServices::UpdateCaptureRegion()
{
    m_frame.UpdateCaptureRegion();
}

void CFrameCompanionServices::ConnectStreamerSocket()
{
    m_frame.GetRemote()->LocalLinks().ConnectStreamerSocket();
}

void CFrameCompanionServices::CloseStreamerSocket()
{
    m_frame.GetRemote()->LocalLinks().CloseStreamerSocket();
}

bool CFrameCompanionServices::IsFrameVisible() const
{
    return m_frame.isVisible();
}

bool CFrameCompanionServices::IsWebServerMode() const
{
    return TheApp() && TheApp()->m_nServerMode == 2;
}

CWebSocketThread* CFrameCompanionServices::GetWebSocketThread() const
{
    return m_frame.GetRemote()->WebSocketThread();
}

void CFrameCompanionServices::StartFrameTimer(UINT nIDEvent, UINT msElapse)
{
    // The streamer's retry runs on the remote side's own timer, while the server timer is a window
    // timer of the frame. Any other id is ignored, so a new timer needs its own branch here.
    if (nIDEvent == CLocalLinks::kStreamerTimer)
        m_frame.GetRemote()->StartStreamerRetry(static_cast<int>(msElapse));
    else if (nIDEvent == CLocalLinks::kServerTimer)
        m_frame.SetTimer(nIDEvent, msElapse);
}

void CFrameCompanionServices::ShowMessageBox(const QString& strText)
{
    // Without a message box function the text goes to the log, so it is not lost.
    if (CTunedeckApp* p = TheApp(); p && p->m_fnMessageBox)
        p->m_fnMessageBox(strText);
    else
        PrintMessage("%s\n", qUtf8Printable(strText));
}
