// The hot keys: one key code per jukebox key, from the program's own windows, the key panels and
// the reservation server; the power-code entry and the typed song number.
#include <QLabel>
#include <QKeyEvent>

#include "library/hosts/ServerView.h"
#include "lists/PlaylistView.h"
#include "lists/SongList.h"
#include "mainframe/MainFrame.h"
#include "screen/d3d/DrawScreen.h"
#include "shell/Log.h"
#include "shell/PasswordDigest.h"

namespace {

// Slider positions of the panel commands for a value.
LPARAM Slider(int nPosition) { return static_cast<LPARAM>(static_cast<unsigned>(nPosition) << 16 | 1u); }

}  // namespace

int CMainFrame::HotKeyForKey(int nQtKey, Qt::KeyboardModifiers modifiers)
{
    const bool bShift = modifiers & Qt::ShiftModifier;
    const bool bCtrl = modifiers & Qt::ControlModifier;
    if (bCtrl && bShift)
        return nQtKey == Qt::Key_M ? 48 : 0;
    if (bCtrl) {
        switch (nQtKey) {
        case Qt::Key_M: return 27;
        case Qt::Key_N: return 30;
        case Qt::Key_F3: return 45;
        case Qt::Key_F4: return 40;
        case Qt::Key_F5: return 41;
        case Qt::Key_F6: return 38;
        case Qt::Key_F7: return 39;
        case Qt::Key_F8: return 36;
        case Qt::Key_F9: return 37;
        case Qt::Key_0: return 70;
        case Qt::Key_Minus: return 71;
        default:
            if (nQtKey >= Qt::Key_1 && nQtKey <= Qt::Key_9)
                return 61 + (nQtKey - Qt::Key_1);
            return 0;
        }
    }
    if (bShift) {
        switch (nQtKey) {
        case Qt::Key_F4: return 12;
        case Qt::Key_F5: return 10;
        case Qt::Key_F6: return 11;
        case Qt::Key_F7: return 13;
        case Qt::Key_F8: return 9;
        case Qt::Key_F9: return 14;
        default: return 0;
        }
    }
    switch (nQtKey) {
    case Qt::Key_F2: return 6;
    case Qt::Key_F3: return 84;
    case Qt::Key_F4: return 7;
    case Qt::Key_F5:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_MediaPlay: return 3;
    case Qt::Key_F6: return 4;
    case Qt::Key_F7:
    case Qt::Key_MediaStop: return 6;
    case Qt::Key_F8:
    case Qt::Key_MediaNext: return 8;
    case Qt::Key_MediaPrevious: return 7;
    case Qt::Key_MediaTogglePlayPause: return 13;
    case Qt::Key_F9: return 19;
    case Qt::Key_F10: return 20;
    case Qt::Key_F11: return 21;
    case Qt::Key_Left: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Up: return 41;
    case Qt::Key_PageUp: return 44;
    case Qt::Key_PageDown: return 45;
    case Qt::Key_Backspace: return 60;
    case Qt::Key_HomePage: return 49;
    default:
        if (nQtKey >= Qt::Key_0 && nQtKey <= Qt::Key_9)
            return 50 + (nQtKey - Qt::Key_0);
        return 0;
    }
}

void CMainFrame::SetRemoteNotice(const QString& strNotice)
{
    m_strRemoteNotice = strNotice;
    m_nRemoteNoticeCountdown = 8;  // the web clients show it for two seconds
    SetRenderEvent();
}

void CMainFrame::OnHotKey(int nCode, LPARAM lParam)
{
    // The power-code entry takes every key while it runs.
    if (m_bPowerEntry) {
        if (nCode >= 50 && nCode <= 59) {
            if (m_strPowerDigits.size() < 4)
                m_strPowerDigits.append(QChar(u'0' + (nCode - 50)));
            if (m_strPowerDigits.size() == 4) {
                if (PasswordMatches(m_comm.strPowerCode, m_strPowerDigits)) {
                    PrintMessage("OnHotKey : power code, shutting down\n");
                    if (CTunedeckApp* pApp = TheApp())
                        pApp->m_bSystemShutdown = 1;
                    m_bPowerEntry = false;
                    PostMessage(WM_CLOSE, 0, 0);
                    return;
                }
                m_bPowerEntry = false;
                m_strPowerDigits.clear();
                SendToTapboard(1005, QString::asprintf("Power(%d,%d,%s)", 0, 0, ""), 3);
            }
            SetRenderEvent();
            return;
        }
        m_bPowerEntry = false;
        m_strPowerDigits.clear();
        SendToTapboard(1005, QString::asprintf("Power(%d,%d,%s)", 0, 0, ""), 3);
        SetRenderEvent();
    }

    switch (nCode) {
    case 3:
        if (m_nTypedNumber != 0) {
            const int nNumber = m_nTypedNumber;
            const int nMatch = TypedMatchIndex();
            m_nTypedNumber = 0;
            // A song plays: Play resumes or restarts it. Interlude music and a heard background
            // video give way to the typed song.
            if (m_nPlayState != 0 && m_nPlayKind != 2 && m_nPlayKind != 4) {
                DispatchPanelCommand(panelcmd::PLAY, 0);
                break;
            }
            // The numbered song plays at once: it goes to the top of the Queue and the road takes it,
            // when the credit pays for it in the coin-operated mode.
            if (!CheckCoinCredit(0))
                break;
            if (ReserveSongAt(FileSongNumber(nNumber, nMatch), m_nPitchSteps, m_nTempoSteps, QString(), true, -1, false))
                DispatchPanelCommand(panelcmd::PLAY, 0);
            break;
        }
        SetRemoteNotice(QStringLiteral("Play"));
        DispatchPanelCommand(panelcmd::PLAY, 1);
        break;
    case 4:
        SetRemoteNotice(QStringLiteral("Pause"));
        DispatchPanelCommand(panelcmd::PAUSE, 1);
        break;
    case 6:
        SetRemoteNotice(QStringLiteral("Stop"));
        m_nTypedNumber = 0;
        DispatchPanelCommand(panelcmd::STOP, 1);
        break;
    case 7:
        SetRemoteNotice(QStringLiteral("Prev"));
        DispatchPanelCommand(panelcmd::PREV, 1);
        break;
    case 8:
        SetRemoteNotice(QStringLiteral("Next"));
        m_nTypedNumber = 0;
        DispatchPanelCommand(panelcmd::NEXT, 1);
        break;
    case 12:
        SetRemoteNotice(QStringLiteral("Screen"));
        DispatchPanelCommand(panelcmd::SCREEN, 0);
        break;
    case 9:
    case 10:
    case 13:
    case 14:
        m_bNoticePending = true;
        DispatchPanelCommand(nCode, 0);
        break;
    case 46:
        m_bNoticePending = true;
        DispatchPanelCommand(panelcmd::VOCAL, 0);
        break;
    case 47:
        m_bNoticePending = true;
        DispatchPanelCommand(panelcmd::PLAY_MODE, 0);
        break;
    case 11:
        m_bNoticePending = true;
        DispatchPanelCommand(panelcmd::FOREGROUND, 0);
        break;
    case 36:
    case 37:
        m_bNoticePending = true;
        DispatchPanelCommand(panelcmd::VOLUME, Slider(100 - std::clamp(m_nVolumePos + (nCode == 37 ? 5 : -5), 0, 100)));
        break;
    case 38:
    case 39:
        m_bNoticePending = true;
        DispatchPanelCommand(panelcmd::TEMPO, Slider(10 - std::clamp(m_nTempoSteps + (nCode == 39 ? 1 : -1), -10, 10)));
        break;
    case 40:
    case 41:
        m_bNoticePending = true;
        DispatchPanelCommand(panelcmd::PITCH, Slider(6 - std::clamp(m_nPitchSteps + (nCode == 41 ? 1 : -1), -6, 6)));
        break;
    case 44:
    case 84: {
        const bool bFirst = nCode == 84;
        SetRemoteNotice(bFirst ? QStringLiteral("First Reserve") : QStringLiteral("Reserve"));
        if (m_nTypedNumber != 0) {
            const int nNumber = m_nTypedNumber;
            const int nMatch = TypedMatchIndex();
            m_nTypedNumber = 0;
            if (m_pPlaylistView)
                m_pPlaylistView->SelectList(CPlaylistView::kQueueTab);
            QString strSinger = m_listServices.GetPlaylistEntryText();
            if (strSinger.isEmpty())
                strSinger = QStringLiteral("Remote");
            const int nRowsBefore = m_pQueueList ? m_pQueueList->GetItemCount() : 0;
            if (ReserveSong(nNumber, m_nPitchSteps, m_nTempoSteps, strSinger, bFirst ? 1 : 0, nMatch)) {
                m_nReserveMark = bFirst ? 1 : nRowsBefore + 1;
                m_nReserveCountdown = 60;
            }
            SetReserveMode(1);
        }
        break;
    }
    case 45:
        SetRemoteNotice(QStringLiteral("Cancel"));
        if (m_nTypedNumber != 0) {
            const int nNumber = m_nTypedNumber;
            m_nTypedNumber = 0;
            RemoveReservation(nNumber);
            m_nReserveMark = 0;
        } else if (m_nReserveMark > 0 && m_nReserveMark <= static_cast<int>(m_arrQueueNumbers.size())) {
            RemoveReservation(static_cast<int>(m_arrQueueNumbers[static_cast<size_t>(m_nReserveMark - 1)]));
            m_nReserveMark = 0;
        } else if (!m_arrQueueNumbers.empty() && m_nReserveCountdown > 0) {
            RemoveReservation(static_cast<int>(m_arrQueueNumbers.back()));
        }
        SetReserveMode(1);
        break;
    case 60:
        m_nTypedNumber /= 10;
        SyncTypedNumber();
        NotifyClientCommand(QStringLiteral("delete"), -1);
        break;
    case 19:
    case 20:
    case 21:
        // F9, F10, F11: the Playlist, Picture and Message folders of the source tree.
        SelectVirtualFolder(nCode - 19, QString());
        break;
    case 85:
        // The disc the numbers come from changes by hand: the tray opens or closes.
        if (GetEntryKindCode() & 2) {
            const bool bWasOpen = m_bTrayOpen;
            m_bTrayOpen = !m_bTrayOpen;
            SetRemoteNotice(bWasOpen ? QStringLiteral("Inject") : QStringLiteral("Eject"));
            EjectDisc(m_bTrayOpen);
        } else {
            SetRemoteNotice(QStringLiteral("Juke"));
        }
        break;
    case 97:
        StepEntrySource();
        break;
    case 98:
    case 103:
        // With several numbered files of the typed number these keys pick one of them.
        if (m_pServerView && (nCode == 98 ? m_pServerView->PrevNumberMatch() : m_pServerView->NextNumberMatch()))
            break;
        PrintMessage("OnHotKey : key %d not taken\n", nCode);
        break;
    case 82:
        if (m_nVolumeMute == -1) {
            m_nVolumeMute = m_nVolumePos;
            DispatchPanelCommand(panelcmd::VOLUME, Slider(100));
        } else {
            DispatchPanelCommand(panelcmd::VOLUME, Slider(100 - std::clamp(m_nVolumeMute, 0, 100)));
            m_nVolumeMute = -1;
        }
        SetRemoteNotice(QStringLiteral("Mute|") + (m_nVolumeMute == -1 ? QStringLiteral("off") : QStringLiteral("on")));
        break;
    case 83:
        if (!m_comm.bPowerMode) {
            if (CTunedeckApp* pApp = TheApp())
                pApp->m_bSystemShutdown = 1;
            PostMessage(WM_CLOSE, 0, 0);
            return;
        }
        if (!m_bPowerEntry) {
            m_bPowerEntry = true;
            m_strPowerDigits.clear();
            SetRenderEvent();
        }
        break;
    case 102:
        if (m_pDrawScreen) {
            m_pDrawScreen->raise();
            m_pDrawScreen->activateWindow();
        }
        break;
    default:
        if (nCode >= 50 && nCode <= 59) {
            SetReserveMode(1);
            // Song numbers have at most six digits.
            if (m_nTypedNumber < 100000)
                m_nTypedNumber = m_nTypedNumber * 10 + (nCode - 50);
            SyncTypedNumber();
            NotifyClientCommand(QStringLiteral("select"), -1);
        } else if (nCode >= 61 && nCode <= 71) {
            // Ctrl+1 and Ctrl+2 reach the Queue and the Write list; the tabs beyond are not there.
            const int nTab = nCode - 51;
            if (m_pPlaylistView && nTab < CPlaylistView::kListCount) {
                SelectVirtualFolder(0, QString());
                m_pPlaylistView->SelectList(nTab);
            }
        } else if (nCode != 0) {
            PrintMessage("OnHotKey : key %d not taken\n", nCode);
        }
        break;
    }
    // Every key that took or cleared the number clears the library view's entry with it.
    SyncTypedNumber();
    UpdateNumberPrompt();
    Q_UNUSED(lParam);
}

bool CMainFrame::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    // A double-click on the status bar's Cancel pane cancels the running job.
    if (pEvent->type() == QEvent::MouseButtonDblClick && pWatched == static_cast<QObject*>(m_pCancelLabel)) {
        OnStatusCancel();
        return true;
    }
    if (pEvent->type() == QEvent::KeyPress && pWatched == m_pDrawScreen.get()) {
        auto* pKey = static_cast<QKeyEvent*>(pEvent);
        if (const int nCode = HotKeyForKey(pKey->key(), pKey->modifiers())) {
            OnHotKey(nCode, 0);
            return true;
        }
    }
    return QMainWindow::eventFilter(pWatched, pEvent);
}

void CMainFrame::keyPressEvent(QKeyEvent* pEvent)
{
    if (pEvent->modifiers() == Qt::NoModifier && !pEvent->text().isEmpty() && RouteDigitKey(pEvent->text().front())) {
        pEvent->accept();
        return;
    }
    if (const int nCode = HotKeyForKey(pEvent->key(), pEvent->modifiers())) {
        OnHotKey(nCode, 0);
        pEvent->accept();
        return;
    }
    QMainWindow::keyPressEvent(pEvent);
}
