// The queue file, its restore at start, and what the frame sends the touch-screen list.
#include "lists/SongList.h"
#include "mainframe/MainFrame.h"
#include "mainframe/commands/QueueFile.h"
#include "shell/Log.h"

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
    // The touch list's own switches and the credit values belong to settings that are not read here
    // yet; they go out as off. No password ever travels in this line.
    QString s = QString::asprintf(
        "%s;Setting(%d,%d,%s)%d,%d,%d,%d,%d,%d,Ctrl(%d,%d,%d,%d),RGMode(%d,%d,%d,%d,%d),Bill(%d,%d,%d,%d,%d),"
        "Coin(%d,%d,%d)",
        (nPlayState != 0 && nPlayKind == 0) ? "Play" : "Stop", 0, 0, "", 0, 0, 0, 0, 0, 0, m_nPitchSteps,
        m_nTempoSteps, m_nVocalPos, 0, 0, 0, m_listServices.IsRequestEnabled() ? 1 : 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    s += QString::asprintf("Mixer(%d,%d,%s)", 0, strTag == QLatin1String("Mixer") ? 1 : 0, "");
    return s;
}

void CMainFrame::WriteQueueFile()
{
    if (!m_pQueueList || !m_pQueueList->IsQueue())
        return;
    const QString strText = BuildQueueText(m_pQueueList->Items());
    SendToTapboard(1008, strText, 3);
    // While a restore still waits for the song library, the saved queue is worth more than this one.
    if (m_nQueueRestore == 2)
        WriteQueueFileText(QueueFilePath(), strText);
    PostMessage(WM_USER_THREAD_NOTIFY, NotifyWParam(12, 2), 0);
}

bool CMainFrame::RestoreQueue()
{
    std::vector<QueueFileEntry> entries;
    if (!ReadQueueFile(QueueFilePath(), entries)) {
        m_nQueueRestore = 2;
        return false;
    }
    if (!entries.empty() && (!m_pServerList || m_pServerList->GetItemCount() == 0)) {
        // Without the song library nothing can be found yet; the file stays as it is and the restore
        // is tried again at the next queue notice, rather than saving an empty queue over it.
        PrintMessage("Queue restore : no song library yet, %d songs wait in the file\n", static_cast<int>(entries.size()));
        m_nQueueRestore = 1;
        return false;
    }
    int nRestored = 0;
    for (const QueueFileEntry& e : entries)
        if (ReserveSong(e.nSongNumber, e.nKey, e.nTempo, e.strSinger))
            ++nRestored;
    PrintMessage("Queue restore : %d of %d songs\n", nRestored, static_cast<int>(entries.size()));
    m_nQueueRestore = 2;
    return nRestored > 0;
}

bool CMainFrame::ReserveSong(int nSongNumber, int nKey, int nTempo, const QString& strSinger)
{
    if (!m_pServerList || !m_pQueueList || nSongNumber <= 0)
        return false;
    for (const _ITEMINFO& item : m_pServerList->Items()) {
        if (itemlist::SongNumber(item) != nSongNumber)
            continue;
        _ITEMINFO copy = item;
        copy.pObject = nullptr;
        copy.pBlock = nullptr;
        itemlist::SetSetting(copy, SET_PITCH, std::clamp(nKey, -6, 6));
        itemlist::SetSetting(copy, SET_TEMPO, std::clamp(nTempo, -10, 10));
        itemlist::SetText(copy.szCustomer, strSinger);
        m_pQueueList->InsertItemAt(m_pQueueList->GetItemCount(), copy);
        return true;
    }
    PrintMessage("ReserveSong : song %d is not in the library\n", nSongNumber);
    return false;
}
