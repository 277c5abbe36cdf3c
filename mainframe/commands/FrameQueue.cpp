// The queue file, its restore at start, and what the frame sends the touch-screen list.
#include <QFile>
#include <QFileInfo>

#include "lists/ItemLine.h"
#include "lists/SongList.h"
#include "mainframe/MainFrame.h"
#include "settings/mixer/MixerView.h"
#include "mainframe/commands/QueueFile.h"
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
        QStringList lines;
        for (const _ITEMINFO& item : items)
            lines << FormatQueueFileLine(item);
        WriteQueueFileLines(QueueFilePath(), lines);
    }
    PostMessage(WM_USER_THREAD_NOTIFY, NotifyWParam(NOTIFY_ROTATION_TREE, 2), 0);
}

bool CMainFrame::RestoreQueue()
{
    std::vector<QueueFileEntry> entries;
    const QString strPath = QueueFilePath();
    const bool bRead = ReadQueueFile(strPath, entries);
    // Restored once, whatever came back: from here on every change is saved.
    m_song.SetQueueRestore(2);
    if (!bRead)
        return false;
    int nRestored = 0;
    for (const QueueFileEntry& e : entries) {
        // A song of the library comes back by its number; one from outside by its path.
        if (e.nSongNumber > 0 && LibraryItemCount() > 0 && FindLibrarySong(e.nSongNumber)) {
            ReserveSong(e.nSongNumber, e.nKey, e.nTempo, e.strSinger, 0, 0);
            ++nRestored;
        } else if (RestoreQueueFile(e)) {
            ++nRestored;
        } else {
            PrintMessage("Queue restore : song %d (%s) not found\n", e.nSongNumber, qUtf8Printable(e.strTitle));
        }
    }
    PrintMessage("Queue restore : %d of %d songs\n", nRestored, static_cast<int>(entries.size()));
    // The phones see the restored queue too.
    if (nRestored > 0)
        m_listServices.ResendQueueToWeb();
    if (nRestored < static_cast<int>(entries.size())) {
        // The next save replaces the file; what could not come back is kept beside it.
        const QString strKeep = strPath + QStringLiteral(".unrestored");
        QFile::remove(strKeep);
        if (!QFile::copy(strPath, strKeep))
            PrintMessage("Queue restore : cannot keep %s\n", qUtf8Printable(strKeep));
    }
    return nRestored > 0;
}

const _ITEMINFO* CMainFrame::FindLibrarySong(int nSongNumber) const
{
    return m_pServerList ? m_libraryNumbers.Find(*m_pServerList, nSongNumber) : nullptr;
}

bool CMainFrame::RestoreQueueFile(const QueueFileEntry& e)
{
    if (!m_pQueueList || e.strFileName.isEmpty())
        return false;
    const QString strFile = e.strFileName.section(u';', 0, 0);
    if (!QFileInfo(itemlist::LocalPath(itemlist::JoinFolderFile(e.strFolder, strFile))).isFile())
        return false;
    const int nRow = m_pQueueList->AddMediaFile(e.strFileName, e.strFolder);
    _ITEMINFO* p = m_pQueueList->MutableItemAt(nRow);
    if (!p)
        return false;
    if (!e.strTitle.trimmed().isEmpty())
        itemlist::SetText(p->szTitle, e.strTitle);
    if (!e.strArtist.trimmed().isEmpty())
        itemlist::SetText(p->szArtist, e.strArtist);
    itemlist::SetSetting(*p, SET_PITCH, std::clamp(e.nKey, -6, 6));
    itemlist::SetSetting(*p, SET_TEMPO, std::clamp(e.nTempo, -10, 10));
    itemlist::SetText(p->szCustomer, e.strSinger);
    m_pQueueList->RefreshList();
    return true;
}

bool CMainFrame::ReserveSong(int nSongNumber, int nKey, int nTempo, const QString& strSinger)
{
    return ReserveSongAt(nSongNumber, nKey, nTempo, strSinger, false, -1, false);
}
