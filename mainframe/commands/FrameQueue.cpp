// The queue file, its restore at start, and what the frame sends the touch-screen list.
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include "lists/ItemLine.h"
#include "lists/SongList.h"
#include "mainframe/MainFrame.h"
#include "settings/mixer/MixerView.h"
#include "mainframe/commands/QueueFile.h"
#include "mainframe/remote/FrameRemote.h"
#include "shell/Log.h"
#include "shell/TunedeckApp.h"

void CMainFrame::SendToTapboard(int nCode, const QString& strText, int nFlags)
{
    if (nFlags == 255)
        nFlags = -1;
    // UTF-16LE with one terminating zero character.
    QByteArray bytes(reinterpret_cast<const char*>(strText.utf16()), strText.size() * 2);
    bytes.append(2, '\0');
    const char* aszClasses[2] = {kszTapboardClass, kszTapboardClass1};
    for (int i = 0; i < 2; ++i) {
        if (!(nFlags & (1 << i)))
            continue;
        const HWND hWnd = platform::FindWindow(QString::fromLatin1(aszClasses[i]));
        // The upcoming-songs list counts from the top while the touch list shows them.
        if (i == 0)
            m_listServices.m_bTapboardPresent = hWnd != nullptr;
        if (!hWnd)
            continue;
        platform::COPYDATASTRUCT cds;
        cds.dwData = static_cast<UINT_PTR>(nCode);
        cds.cbData = static_cast<DWORD>(bytes.size());
        cds.lpData = bytes.constData();
        // A touch list that hangs must not hang the player with it.
        LRESULT r = 0;
        if (!platform::SendMessageTimeout(hWnd, WM_COPYDATA, platform::HandleValue(GetSafeHwnd()),
                                          reinterpret_cast<LPARAM>(&cds), 1000, &r))
            PrintMessage("SendToTapboard : %s did not answer code %d\n", aszClasses[i], nCode);
    }
}

QString CMainFrame::FormatDeviceState(int nPlayState, int nPlayKind, const QString& strTag) const
{
    const CTunedeckApp* pApp = TheApp();
    const auto app = [pApp](int CTunedeckApp::*pMember) { return pApp ? pApp->*pMember : 0; };
    // The quit password travels only as the digest the settings keep, never as typed.
    const QString strQuit = pApp && pApp->m_bQuitPassword ? QString::fromUtf16(pApp->m_szPassword.data()) : QString();
    const int nKeyboard = app(&CTunedeckApp::m_bEnableKeyboard) ? 1 + app(&CTunedeckApp::m_bOSK) : 0;
    const int nIndex = app(&CTunedeckApp::m_nIndexPosition);
    const int nIndexPosition = (nIndex & 0xF) == 0 ? 0 : ((nIndex >> 4) & 0xF) + 1;
    QString s = QString::asprintf("%s;Setting(%d,%d,", (nPlayState != 0 && nPlayKind == 0) ? "Play" : "Stop",
                                  app(&CTunedeckApp::m_bControlPanel), app(&CTunedeckApp::m_bCancelButton));
    s += strQuit;
    s += QString::asprintf(
        ")%d,%d,%d,%d,%d,%d,Ctrl(%d,%d,%d,%d),RGMode(%d,%d,%d,%d,%d),Bill(%d,%d,%d,%d,%d),Coin(%d,%d,%d)", nKeyboard,
        app(&CTunedeckApp::m_bDisplayLyric), m_panel.GetZoomFilter(), nIndexPosition,
        app(&CTunedeckApp::m_bControlButton), app(&CTunedeckApp::m_bNewControlPanel), m_panel.GetPitchSteps(),
        m_panel.GetTempoSteps(), m_panel.GetVocalPos(), RecordMode(), m_numberEntry.GetRxMode(), RecordSwitch() ? 1 : 0,
        m_listServices.IsRequestEnabled() ? 1 : 0, m_bPrivateCollection, m_panel.GetShowScreen(),
        m_comm.bBillAcceptor ? 1 : 0, m_comm.nCredit, m_comm.nKaraoke, m_comm.nMusic, m_comm.nDisc,
        m_numberEntry.GetCredit(), m_numberEntry.GetInsertMoney() ? 1 : 0, m_numberEntry.GetSongPaid() ? 1 : 0);
    if (m_comm.bPowerMode)
        s += QStringLiteral("Power(%1,0,%2)")
                 .arg(m_numberEntry.GetPowerEntry() ? 1 : 0)
                 .arg(m_numberEntry.GetPowerDigits());
    const int nMixer = MixerLinkKind();
    s += QString::asprintf("Mixer(%d,%d,", nMixer, strTag == QLatin1String("Mixer") ? 1 : 0);
    if (m_pMixerView)
        s += m_pMixerView->GetValueText() + u')' + m_pMixerView->BuildVolumeText();
    else
        s += QStringLiteral(")Volume()");
    return s;
}

void CMainFrame::WriteQueueFile()
{
    m_bQueueSavePending = false;
    if (!m_pQueueList || !m_pQueueList->IsQueue())
        return;
    const std::vector<_ITEMINFO>& items = m_pQueueList->Items();
    SendToTapboard(1008, BuildQueueText(items), 3);
    // Until the restore (start-up stage 5) has run, the file holds the last run's queue, which is
    // worth more than what this run has queued so far.
    if (m_song.GetQueueRestore() == 2) {
        // A row the back end has not heard of (a reservation typed at the player, a drop) is announced,
        // so that the phones see the same Queue.
        if (m_listServices.IsWebSocketConnected() && std::any_of(items.begin(), items.end(), [](const _ITEMINFO& item) {
                return item.llUniqueId == 0 && !(item.dwFlags & kItemSung);
            }))
            m_listServices.ResendQueueToWeb();
        const int nCursor = m_pQueueList->GetPlayCursor();
        QStringList lines;
        for (size_t i = 0; i < items.size(); ++i)
            lines << FormatQueueFileLine(items[i], static_cast<int>(i) == nCursor);
        if (const int64_t llPhoneId = m_pRemote ? m_pRemote->WebQueue().m_llPhoneIdSeen : 0; llPhoneId > 0)
            lines << FormatQueuePhoneIdLine(llPhoneId);
        WriteQueueFileLines(QueueFilePath(), lines);
    }
    PostMessage(WM_USER_THREAD_NOTIFY, NotifyWParam(NOTIFY_ROTATION_TREE, 2), 0);
}

bool CMainFrame::RestoreQueue()
{
    std::vector<QueueFileEntry> entries;
    const QString strPath = QueueFilePath();
    int64_t llPhoneId = 0;
    const bool bRead = ReadQueueFile(strPath, entries, &llPhoneId);
    // Restored once, whatever came back: from here on every change is saved.
    m_song.SetQueueRestore(2);
    if (!bRead || !m_pQueueList) {
        PrintMessage("Queue restore : no Queue kept in %s\n", qUtf8Printable(strPath));
        return false;
    }
    if (m_pRemote)
        m_pRemote->WebQueue().m_llPhoneIdSeen = std::max(m_pRemote->WebQueue().m_llPhoneIdSeen, llPhoneId);
    // Rows that came in before the restore (a phone's request) go after the restored ones.
    int nAt = 0;
    int nCursor = -1;
    for (const QueueFileEntry& e : entries) {
        if (!RestoreQueueEntry(e, nAt)) {
            PrintMessage("Queue restore : song %s (%s) not found\n", qUtf8Printable(e.strNumber),
                         qUtf8Printable(e.strTitle));
            continue;
        }
        if (e.nState & kQueueRowCursor)
            nCursor = nAt;
        ++nAt;
    }
    PrintMessage("Queue restore : %d of %d songs\n", nAt, static_cast<int>(entries.size()));
    if (nCursor >= 0)
        m_pQueueList->SetPlayCursor(nCursor);
    m_pQueueList->RefreshList();
    if (nAt < static_cast<int>(entries.size())) {
        // The next save replaces the file; what could not come back is kept beside it.
        const QString strKeep = strPath + QStringLiteral(".unrestored");
        QFile::remove(strKeep);
        if (!QFile::copy(strPath, strKeep))
            PrintMessage("Queue restore : cannot keep %s\n", qUtf8Printable(strKeep));
    }
    // A jukebox that plays on by itself starts the restored Queue, whatever its songs are.
    RebuildQueueNumbers();
    return nAt > 0;
}

const _ITEMINFO* CMainFrame::FindLibrarySong(int nSongNumber) const
{
    return m_pServerList ? m_libraryNumbers.Find(*m_pServerList, nSongNumber) : nullptr;
}

const _ITEMINFO* CMainFrame::FindLibraryFile(const QString& strFolder, const QString& strFileName) const
{
    if (!m_pServerList || strFileName.isEmpty())
        return nullptr;
    const QString strWanted = itemlist::LocalPath(itemlist::JoinFolderFile(strFolder, strFileName.section(u';', 0, 0)));
    for (const _ITEMINFO& item : m_pServerList->Items()) {
        if (itemlist::MainFileName(item) != strFileName.section(u';', 0, 0))
            continue;
        if (itemlist::LocalPath(
                itemlist::JoinFolderFile(itemlist::Text(item.szFolder), itemlist::MainFileName(item))) == strWanted)
            return &item;
    }
    return nullptr;
}

bool CMainFrame::RestoreQueueEntry(const QueueFileEntry& e, int nAt)
{
    _ITEMINFO row;
    if (!e.strFileName.isEmpty()) {
        // A row is the song of its file: the library's record of that file when it has one, else the
        // file itself. Its number is not asked, since the library may give it to another song now.
        const QString strFile = e.strFileName.section(u';', 0, 0);
        if (!QFileInfo(itemlist::LocalPath(itemlist::JoinFolderFile(e.strFolder, strFile))).isFile())
            return false;
        if (const _ITEMINFO* pLibrary = FindLibraryFile(e.strFolder, e.strFileName)) {
            row = *pLibrary;
        } else {
            CSongList scratch(LIST_ID_QUEUE);
            const _ITEMINFO* p = scratch.ItemAt(scratch.AddMediaFile(e.strFileName, e.strFolder));
            if (!p)
                return false;
            row = *p;
            if (!e.strNumber.isEmpty())
                itemlist::SetText(row.szIndex, e.strNumber);
        }
        if (!e.strTitle.trimmed().isEmpty())
            itemlist::SetText(row.szTitle, e.strTitle);
        if (!e.strArtist.trimmed().isEmpty())
            itemlist::SetText(row.szArtist, e.strArtist);
    } else if (const _ITEMINFO* pLibrary = FindLibrarySong(e.nSongNumber)) {
        // A file of the record fields alone names its songs by their numbers.
        row = *pLibrary;
    } else {
        return false;
    }
    row.pObject = nullptr;
    row.pBlock = nullptr;
    row.dwFlags &= ~(ITEM_PLAY_CURSOR | ITEM_HIGHLIGHTED | ITEM_MARKED | kItemSung | ITEM_EXTRA);
    if (e.bRemote)
        row.dwFlags |= ITEM_EXTRA;
    if (e.nState & kQueueRowPlayed)
        row.dwFlags |= kItemSung;
    row.llUniqueId = e.llId;
    // The back end's copy names the song by the number it was announced with.
    if (e.llId != 0)
        itemlist::SetText(row.szSourceTag, e.strNumber);
    itemlist::SetSetting(row, SET_PITCH, std::clamp(e.nKey, -6, 6));
    itemlist::SetSetting(row, SET_TEMPO, std::clamp(e.nTempo, -10, 10));
    itemlist::SetText(row.szCustomer, e.strSinger);
    m_pQueueList->InsertItemAt(std::min(nAt, m_pQueueList->GetItemCount()), row);
    return true;
}

bool CMainFrame::ReserveSong(int nSongNumber, int nKey, int nTempo, const QString& strSinger)
{
    return ReserveSongAt(nSongNumber, nKey, nTempo, strSinger, false, -1, false);
}
