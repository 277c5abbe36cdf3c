// The hot keys: one key code per jukebox key, from the program's own windows, the key panels and
// the reservation server; the power-code entry and the typed song number.
#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>

#include "engines/audio/Sound.h"
#include "library/hosts/ServerView.h"
#include "lists/RevListView.h"
#include "lists/PlaylistView.h"
#include "lists/SongList.h"
#include "mainframe/MainFrame.h"
#include "screen/d3d/DrawScreen.h"
#include "screen/d3d/DrawSecondary.h"
#include "settings/panel/NewPaneDialog.h"
#include "settings/panel/PanelDialog.h"
#include "shell/Paths.h"
#include "shell/ProcessHelpers.h"
#include "shell/Log.h"
#include "shell/PasswordDigest.h"

namespace {

// Slider positions of the panel commands for a value.
LPARAM Slider(int nPosition)
{
    // The position goes into the high word and a 1 into the low word: 100 becomes 0x640001. The
    // cast to unsigned comes before the shift, so the shift works on an unsigned value.
    return static_cast<LPARAM>(static_cast<unsigned>(nPosition) << 16 | 1u);
}

}  // namespace

// Returns the key code OnHotKey takes, or 0 for a key with no meaning here, which lets both
// callers hand the event on to Qt. The modifier tables are closed: a Ctrl or Shift combination
// missing from its own table gives 0 and never falls back to the plain keys, so Ctrl+Left does
// nothing although Left alone is 38.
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
            // Qt numbers the digit keys in a row, so Ctrl+1 gives 61 and Ctrl+9 gives 69; Ctrl+0
            // and Ctrl+Minus above carry the range on to 70 and 71, which OnHotKey handles as one
            // block.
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
    // Enter shares code 3 with Play, so typing a number and pressing Enter plays that song.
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
        // Digits give 50 to 59, so the 7 is 57; OnHotKey takes 50 off again, both for a song
        // number and for the power code.
        if (nQtKey >= Qt::Key_0 && nQtKey <= Qt::Key_9)
            return 50 + (nQtKey - Qt::Key_0);
        return 0;
    }
}

void CMainFrame::SetRemoteNotice(const QString& strNotice)
{
    m_numberEntry.ShowRemoteNotice(strNotice);
    SetRenderEvent();
}

// Runs one key code. Keys that finish the switch meet at the end, where the typed number and its
// prompt are brought up to date; the early returns are for digits of the power code and for the
// two ways of shutting down.
void CMainFrame::OnHotKey(int nCode, LPARAM lParam)
{
    // The power-code entry takes every key while it runs.
    if (m_numberEntry.GetPowerEntry()) {
        // Digits are used up by the power entry and return before the switch, so they never become
        // part of a song number.
        if (nCode >= 50 && nCode <= 59) {
            if (m_numberEntry.TypePowerDigit(QChar(u'0' + (nCode - 50)))) {
                // The digits are compared only once TypePowerDigit reports true; until then each
                // digit is just stored and the picture redrawn. A wrong code ends the entry and
                // tells the tapboard.
                if (PasswordMatches(m_comm.strPowerCode, m_numberEntry.GetPowerDigits())) {
                    PrintMessage("OnHotKey : power code, shutting down\n");
                    // The shutdown flag is set before the close is posted, so it is already there
                    // when WM_CLOSE is handled.
                    if (CTunedeckApp* pApp = TheApp())
                        pApp->m_bSystemShutdown = 1;
                    m_numberEntry.SetPowerEntry(false);
                    PostMessage(WM_CLOSE, 0, 0);
                    return;
                }
                m_numberEntry.EndPowerEntry();
                SendToTapboard(1005, QString::asprintf("Power(%d,%d,%s)", 0, 0, ""), 3);
            }
            SetRenderEvent();
            return;
        }
        // Any key but a digit breaks the entry off, and as there is no return here it then does
        // its usual work: code 6 ends the entry and also stops the song.
        m_numberEntry.EndPowerEntry();
        SendToTapboard(1005, QString::asprintf("Power(%d,%d,%s)", 0, 0, ""), 3);
        SetRenderEvent();
    }

    switch (nCode) {
    case 3:
        if (m_numberEntry.GetTypedNumber() != 0) {
            // Number and match index are both read before the number is cleared, since
            // PlayTypedNumber needs them afterwards.
            const int nNumber = m_numberEntry.GetTypedNumber();
            const int nMatch = TypedMatchIndex();
            m_numberEntry.SetTypedNumber(0);
            // A song plays: the number is dropped and Play acts on that song. Interlude music and a
            // heard background video give way to the typed song.
            if (m_nPlayState != 0 && m_song.GetPlayKind() != 2 && m_song.GetPlayKind() != 4) {
                DispatchPanelCommand(panelcmd::PLAY, 0);
                break;
            }
            PlayTypedNumber(nNumber, nMatch);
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
        // Stop and Next drop a half typed number; Pause and Prev leave it standing.
        m_numberEntry.SetTypedNumber(0);
        DispatchPanelCommand(panelcmd::STOP, 1);
        break;
    case 7:
        SetRemoteNotice(QStringLiteral("Prev"));
        DispatchPanelCommand(panelcmd::PREV, 1);
        break;
    case 8:
        SetRemoteNotice(QStringLiteral("Next"));
        m_numberEntry.SetTypedNumber(0);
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
        // These four codes are also the panel's command numbers and go through unchanged. Codes 46
        // and 47 below have to be mapped to their commands by name.
        m_numberEntry.SetNoticePending(true);
        DispatchPanelCommand(nCode, 0);
        break;
    case 46:
        m_numberEntry.SetNoticePending(true);
        DispatchPanelCommand(panelcmd::VOCAL, 0);
        break;
    case 47:
        m_numberEntry.SetNoticePending(true);
        DispatchPanelCommand(panelcmd::PLAY_MODE, 0);
        break;
    case 11:
    case 36:
    case 37:
    case 38:
    case 39:
    case 40:
    case 41:
        // The panel's own buttons: a key moves the slider as a click does.
        m_numberEntry.SetNoticePending(true);
        RunPanelButton(nCode);
        break;
    case 27: PlaceScreenWindow(); break;
    case 30:
        ForceForegroundWindow(this);
        // The position is the one RingBell kept before it moved the pointer; with none kept, the
        // pointer stays where it is.
        if (m_numberEntry.GetStoredPointer())
            QCursor::setPos(*m_numberEntry.TakeStoredPointer());
        break;
    case 48: RingBell(); break;
    case 49:
        SetRemoteNotice(QStringLiteral("Home"));
        // Logged before the edit focus is cleared, so the line shows the state the key found.
        PrintMessage("KEY_PANEL_HOME %d, EditFocue %d, PlayState %x, m_bMainActivate %x, m_bScreenFocus %x\n", nCode,
                     m_bEditFocus ? 1 : 0, static_cast<unsigned>(m_nPlayState), isActiveWindow() ? 1u : 0u,
                     m_pDrawScreen && m_pDrawScreen->isActiveWindow() ? 1u : 0u);
        m_bEditFocus = false;
        if (m_pDrawScreen) {
            // Top-most is the screen's covering mode; a screen already in it stays there.
            if (!m_pDrawScreen->IsFullScreen())
                m_pDrawScreen->RequestToggleTopmost();
            ForceForegroundWindow(m_pDrawScreen.get());
        }
        break;
    case 94: ClickAtPointer(); break;
    case 100: CDrawScreen::RunPortprobe(); break;
    case 44:
    case 84: {
        // Both reserve keys share this path and differ in the notice, the flag given to
        // ReserveSong and the mark. Without a typed number only the notice appears.
        const bool bFirst = nCode == 84;
        SetRemoteNotice(bFirst ? QStringLiteral("First Reserve") : QStringLiteral("Reserve"));
        if (m_numberEntry.GetTypedNumber() != 0) {
            const int nNumber = m_numberEntry.GetTypedNumber();
            const int nMatch = TypedMatchIndex();
            m_numberEntry.SetTypedNumber(0);
            if (m_pPlaylistView)
                m_pPlaylistView->SelectList(CPlaylistView::kQueueTab);
            QString strSinger = m_listServices.GetPlaylistEntryText();
            if (strSinger.isEmpty())
                strSinger = QStringLiteral("Remote");
            // Counted before ReserveSong, which may lengthen the queue. With 4 rows waiting, a
            // normal reservation is marked as place 5, while First Reserve is marked as place 1.
            const int nRowsBefore = m_pQueueList ? m_pQueueList->GetItemCount() : 0;
            if (ReserveSong(nNumber, m_panel.GetPitchSteps(), m_panel.GetTempoSteps(), strSinger, bFirst ? 1 : 0,
                            nMatch)) {
                m_numberEntry.SetReserveMark(bFirst ? 1 : nRowsBefore + 1);
                // While this countdown is above 0, the Cancel key may remove the last number of
                // the queue without a number typed or marked.
                m_utilities.SetReserveCountdown(60);
            }
            // Reserve mode is set even when the song could not be reserved.
            SetReserveMode(1);
        }
        break;
    }
    case 45:
        SetRemoteNotice(QStringLiteral("Cancel"));
        // Cancel looks for its song in a fixed order: the typed number, then the marked one, then
        // the last in the queue while the reserve countdown runs. If none applies, nothing is
        // removed.
        if (m_numberEntry.GetTypedNumber() != 0) {
            const int nNumber = m_numberEntry.GetTypedNumber();
            m_numberEntry.SetTypedNumber(0);
            RemoveReservation(nNumber);
            m_numberEntry.SetReserveMark(0);
        } else if (const std::optional<unsigned> nMarked = m_numberEntry.MarkedQueueNumber()) {
            RemoveReservation(static_cast<int>(*nMarked));
            m_numberEntry.SetReserveMark(0);
        } else if (!m_numberEntry.GetQueueNumbers().empty() && m_utilities.GetReserveCountdown() > 0) {
            RemoveReservation(static_cast<int>(m_numberEntry.GetQueueNumbers().back()));
        }
        SetReserveMode(1);
        break;
    case 60:
        m_numberEntry.DeleteDigit();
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
            const bool bOpen = m_numberEntry.ToggleTray();
            SetRemoteNotice(bOpen ? QStringLiteral("Eject") : QStringLiteral("Inject"));
            EjectDisc(bOpen);
        } else {
            SetRemoteNotice(QStringLiteral("Juke"));
        }
        break;
    case 97: StepEntrySource(); break;
    case 98:
    case 103:
        // With several numbered files of the typed number these keys pick one of them.
        if (m_pServerView && (nCode == 98 ? m_pServerView->PrevNumberMatch() : m_pServerView->NextNumberMatch()))
            break;
        PrintMessage("OnHotKey : key %d not taken\n", nCode);
        break;
    case 82:
        // A stored mute value of -1 means sound is on; otherwise it holds the volume to go back
        // to. The slider runs against the volume: muting at 80 stores 80 and sends position 100,
        // and the next press sends 100 - 80 = 20. The volume has to be stored before the command
        // changes it.
        if (m_panel.GetVolumeMute() == -1) {
            m_panel.SetVolumeMute(m_panel.GetVolumePos(0));
            DispatchPanelCommand(panelcmd::VOLUME, Slider(100));
        } else {
            DispatchPanelCommand(panelcmd::VOLUME, Slider(100 - std::clamp(m_panel.GetVolumeMute(), 0, 100)));
            m_panel.SetVolumeMute(-1);
        }
        // Built after the switch above, so the notice tells the new state.
        SetRemoteNotice(QStringLiteral("Mute|") +
                        (m_panel.GetVolumeMute() == -1 ? QStringLiteral("off") : QStringLiteral("on")));
        break;
    case 83:
        // Without power mode the key shuts down at once; with it, the key only opens the code
        // entry handled at the top of this method.
        if (!m_comm.bPowerMode) {
            if (CTunedeckApp* pApp = TheApp())
                pApp->m_bSystemShutdown = 1;
            PostMessage(WM_CLOSE, 0, 0);
            return;
        }
        if (m_numberEntry.StartPowerEntry())
            SetRenderEvent();
        break;
    case 102:
        if (m_pDrawScreen) {
            m_pDrawScreen->raise();
            m_pDrawScreen->activateWindow();
            // The request is a toggle, so it is made only when the screen is not yet covering;
            // otherwise the key would take it out of that mode.
            if (!m_pDrawScreen->IsFullScreen())
                m_pDrawScreen->RequestToggleTopmost();
        }
        break;
    default:
        if (nCode >= 50 && nCode <= 59) {
            SetReserveMode(1);
            m_numberEntry.TypeDigit(nCode - 50);
            SyncTypedNumber();
            NotifyClientCommand(QStringLiteral("select"), -1);
        } else if (nCode >= 61 && nCode <= 71) {
            // Ctrl+1 and Ctrl+2 reach the Queue and the Write list; the tabs beyond are not there.
            const int nTab = nCode - 51;
            // Code 61 gives list 10 and 62 gives 11; the check against the list count drops the
            // higher codes. The Playlist folder is selected first so that its view is up when the
            // tab changes.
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

// Calls the panel's own button handlers, so a key and a click share one path. Without a control
// pane or its panel nothing happens.
void CMainFrame::RunPanelButton(int nCode)
{
    CPanelDialog* pPanel = m_pControlPane ? m_pControlPane->GetPanel() : nullptr;
    if (!pPanel)
        return;
    switch (nCode) {
    case 11: pPanel->OnForeGround(); break;
    case 36: pPanel->OnVolumeDown(); break;
    case 37: pPanel->OnVolumeUp(); break;
    case 38: pPanel->OnTempoDown(); break;
    case 39: pPanel->OnTempoUp(); break;
    case 40: pPanel->OnPitchDown(); break;
    case 41: pPanel->OnPitchUp(); break;
    default: break;
    }
}

// Turns the typed number and the chosen match into a file's song number, then plays the first item
// in the library's current list that carries it. A song number of 0 means there is nothing to look
// for.
bool CMainFrame::PlayTypedNumber(int nNumber, int nMatch)
{
    CRevListView* pLibrary = m_pServerView ? m_pServerView->GetCurrentList() : nullptr;
    const int nSong = FileSongNumber(nNumber, nMatch);
    if (pLibrary && nSong != 0) {
        CSongList& list = pLibrary->List();
        for (int i = 0; i < list.GetItemCount(); ++i) {
            if (itemlist::SongNumber(*list.ItemAt(i)) != nSong)
                continue;
            // The loop counts items while PlayItem wants a row, hence the mapping. A song that
            // fails ends the search; later items with the same number are not tried.
            if (!pLibrary->PlayItem(list.MapItemToRow(i))) {
                PrintMessage("OnHotKey : song %d (row %d) does not play\n", nSong, list.MapItemToRow(i));
                return false;
            }
            // The library is no play list: its song plays by its path, with its record for the title.
            m_song.SetPendingPlayItem(*list.ItemAt(i));
            // The path is read after PlayItem has succeeded, and the song's record is set before
            // this command goes out.
            DispatchPanelCommand(panelcmd::OPEN_PLAY, 0, list.GetLastPath());
            return true;
        }
    }
    PrintMessage("OnHotKey : no song numbered %d to play\n", nNumber);
    return false;
}

void CMainFrame::PlaceScreenWindow()
{
    if (!m_pDrawScreen)
        return;
    // With the screen switched off in the panel, the key hands over to OnViewScreen and places
    // nothing.
    if (!m_panel.GetShowScreen()) {
        OnViewScreen();
        return;
    }
    m_pDrawScreen->MoveToMainMonitor(this);
    // On one monitor the main monitor's top left quarter is the window's menus and pane.
    PlaceScreenClearOfWindow();
    const CTunedeckApp* pApp = TheApp();
    if (pApp && pApp->m_bEnableSecondary && m_pDrawSecondary) {
        // The secondary window to the lower left quarter of the desktop.
        const QRect desk = screen() ? screen()->virtualGeometry() : QRect();
        // On a 1920 x 1080 desktop w is 480 and h is 270: the adjusted rectangle is 960 x 540 at
        // (480, 270), and the shift moves it to (0, 540). The desktop here spans all monitors.
        const int w = desk.width() / 4, h = desk.height() / 4;
        m_pDrawSecondary->setGeometry(desk.adjusted(w, h, -w, -h).translated(-w, h));
        SetRenderEvent();
    }
}

// Each press rings for one monitor and moves on to the next, showing which one by the pointer.
void CMainFrame::RingBell()
{
    const int nMonitors = m_pDrawScreen ? m_pDrawScreen->MonitorCount() : 0;
    // Without a draw screen the count is 0, so a counter from 0 up returns here, before the
    // pointer to the screen is used below.
    if (m_numberEntry.GetBellCounter() >= nMonitors)
        return;
    QString strPath = GetDocumentsAppPath(QStringLiteral("Utility/BELL2.wav"));
    // The pointer goes to the middle of the rung monitor; Ctrl+N brings it back.
    ScreenRect rc;
    m_pDrawScreen->GetMonitorRect(m_numberEntry.GetBellCounter(), rc);
    // Kept only when nothing is stored yet; a second ring would otherwise overwrite the user's
    // position with the middle of a monitor.
    if (!m_numberEntry.GetStoredPointer())
        m_numberEntry.SetStoredPointer(QCursor::pos());
    QCursor::setPos(static_cast<int>(rc.left + rc.Width() / 2), static_cast<int>(rc.top + rc.Height() / 2));
    m_numberEntry.NextBellMonitor(nMonitors);
    // The sound is started by a toggle, so a bell still sounding is left alone. The pointer and
    // the counter have moved on by then.
    if (m_pEffectSound && m_pEffectSound->IsSoundPlaying())
        return;
    // The counter has already been advanced, so the choice of sound follows the new value, not the
    // monitor just rung.
    if (m_numberEntry.GetBellCounter() % 2 == 0)
        strPath = GetDocumentsAppPath(QStringLiteral("Utility/doorbell.wav"));
    if (FAILED(LoadEffectSound(strPath)) || FAILED(ToggleEffectSound()))
        PrintMessage("OnHotKey : the bell %s does not sound\n", qUtf8Printable(strPath));
}

// Sends a left click to whatever widget of this program lies under the pointer; over another
// program's window widgetAt finds none and nothing is sent.
void CMainFrame::ClickAtPointer()
{
    const QPoint pt = QCursor::pos();
    QWidget* pTarget = QApplication::widgetAt(pt);
    if (!pTarget)
        return;
    const QPointF local = pTarget->mapFromGlobal(QPointF(pt));
    QMouseEvent down(QEvent::MouseButtonPress, local, QPointF(pt), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // On release the button is still named as the cause, but the set of held buttons is empty, as
    // Qt has it for a real click.
    QMouseEvent up(QEvent::MouseButtonRelease, local, QPointF(pt), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    // sendEvent delivers at once and does not take ownership, so both events can live on the
    // stack.
    QCoreApplication::sendEvent(pTarget, &down);
    QCoreApplication::sendEvent(pTarget, &up);
}

// Takes keys pressed in the draw screen, a window of its own whose keys do not come through
// keyPressEvent here. Returning true keeps the event from its target; a key with code 0 goes on as
// usual.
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
    // Plain characters are offered to RouteDigitKey before the hot keys. Qt marks number pad keys
    // with a keypad modifier, so their digits skip this step and arrive as codes 50 to 59 below.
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
