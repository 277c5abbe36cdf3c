#pragma once
// The player's main window and the owner of the playback road: the queue of opened songs (media
// sources), the 10 ms sound timer that refills the sound buffer and moves the position, the
// decode-and-render thread, the song opening and the play controls, the play-state update with the
// end-of-song logic, and the queue file.
#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <algorithm>
#include <array>
#include <climits>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "engines/dsp/PendingDspSettings.h"
#include "lists/SongNumberIndex.h"
#include "lists/FrameMessageServices.h"
#include "lists/ItemInfo.h"
#include "mainframe/FrameScreen.h"
#include "mainframe/FrameUtilities.h"
#include "mainframe/playback/FrameMediaQueue.h"
#include "mainframe/media/FrameDeviceLists.h"
#include "mainframe/disc/FrameDiscs.h"
#include "mainframe/media/FrameRecorder.h"
#include "mainframe/playback/FramePlaybackClock.h"
#include "mainframe/playback/FrameSongState.h"
#include "mainframe/server/FrameServerLink.h"
#include "mainframe/server/FrameContest.h"
#include "mainframe/commands/FramePanel.h"
#include "mainframe/commands/FrameNumberEntry.h"
#include "mainframe/screen/FrameScreenExtras.h"
#include "mainframe/server/ServerPacket.h"
#include "platform/LocalBridge.h"
#include "platform/Messages.h"
#include "platform/PeriodicTimer.h"
#include "platform/ThreadNotify.h"
#include "screen/d3d/ScreenFrame.h"
#include "settings/panel/PanelCommands.h"
#include "shell/TunedeckApp.h"

class CMediaSource;
class CCompanionMessages;
class CEqualizerUnit;
class CFileProgress;
class CDiscWriter;
class CDiscAudio;
class CDVD;
class IDiscDrive;
class CSoundFile;
class CSuperCdg;
class CRecordingView;
class CFrameRecordingServices;
class CSoundCapture;
class CRecRedirector;
class CPcmRing;
class CFrameGrabber;
class CDirListView;
class CDirListing;
class CDirectoryView;
class CFrameBrowserServices;
class CJobPcmSource;
struct EncodeJobRow;
struct DirRow;
struct EncodeJobParams;
struct WebMixerState;
class CDrawScreen;
class CDrawScreenLayers;
class CDrawSecondary;
class CScoreOverlay;
class CSound;
class CGlobalHotKeys;
class IPanelView;
class CFrameGrabber;
class CPlaylistView;
class CPictureView;
class CMessageView;
class CHistoryView;
class CExplorerView;
class CBackgroundView;
class CContestView;
class CAdvertiseView;
class CMixerView;
class CDirectoryView;
class CSublistView;
class CRecordingView;
class CServerView;
class CCloudView;
class CDirSplitterView;
class CDirTreeView;
class CRotationView;
class CDirectoryTree;
class CFrameBrowserServices;
class CFrameAnnounceViews;
class CFrameLibraryServices;
class CFrameSettingsServices;
class CNewPaneDialog;
class CEqualizerDialog;
class CAudioDialog;
class QDockWidget;
class CDrawSecondary;
class CScoreOverlay;
class CDiscWriter;
class CDiscAudio;
class CDVD;
class QMenu;
class CSoundManager;
class CAudioManager;
class CSongList;
struct CPrefsSettings;
class CMainFrame;
class CSystemLoadMonitor;
class QLabel;
class QTcpSocket;
class QProgressBar;
class CIniFile;
class CServerView;
class CHistoryView;
class CRotationView;
class CFrameLibraryServices;
struct QueueFileEntry;
class CFrameRemote;
namespace platform {
class AudioDevice;
class IMidiOutProvider;
}  // namespace platform

// The lists' services of this frame: notices become window messages to it, archive graphics are kept
// for the next song it opens, and the lists read the play modes it keeps.
class CMainFrameListServices : public CFrameMessageServices {
public:
    explicit CMainFrameListServices(CMainFrame* pFrame);
    void SetPendingGraphics(const QByteArray& graphics) override;
    QString GetPlaylistEntryText() const override;
    // The play modes are the frame's own members, so every path that sets them reaches the lists.
    int GetRepeatMode() const override;
    bool IsRandomPlay() const override;
    bool IsRotation() const override;
    void SetRotation(bool bOn) override;
    bool IsRequestEnabled() const override;
    // The settings' pop-up option ([Settings] bPopupWindow) as the application holds it.
    bool IsPopupWindow() const override;
    bool IsServerLinked() const override;
    int GetLibraryItemCount() const override;
    void PasteIntoList(int nListId, const QStringList& lines) override;
    bool OpenQueueEntryDialog(const QString& source, const QString& line, const _ITEMINFO* pItem) override;
    bool CheckCoinCredit() override;
    bool ReserveSong(int nSongNumber, int nPitch, int nTempo, const QString& customer) override;
    void DpfServerUpdateKey(int nMode, int nZero, int nCount) override;
    void NotifyClientCommand(const QString& notice, int nValue) override;
    QString GetNextSinger() const override;
    QString GetSelectedSinger() const override;
    // The lists' notices go where the application shows its message boxes.
    void ShowMessage(const QString& text, int nIcon = MSG_PLAIN) override;
    void SetReserveMode(bool bOn) override;
    // The Queue's changes for the web back end (mainframe/remote).
    void SendQueueInsert(const _ITEMINFO& item) override;
    void SendQueueDelete(const _ITEMINFO& item) override;
    void SendQueueOrder(const std::vector<LONGLONG>& ids) override;
    // The whole Queue again for the back end: rows it was never told of are announced, then the order.
    void ResendQueueToWeb() override;
    // A request row's answer (accept, cancel, allow) to its terminal; the Queue takes accepted songs.
    int AnswerRequest(int nAnswer, const _ITEMINFO& item) override;
    void SetStatusText(const QString& text) override;
    // The Write tab's device choice becomes the frame's writer device.
    void SetWriterDevice(int nDevice) override;
    // "Filenaming": the File Naming dialog's parts as placeholders and the separators after them.
    QStringList AskNamingPattern() override;
    // A list file dropped on a list opens in its own view, once the drop has ended.
    void SelectVirtualFolder(int nKind, const QString& path) override;

private:
    CMainFrame* m_pFrame;
};

// wParam of WM_USER_THREAD_NOTIFY: the case in the low word, the code in the high word.
constexpr WPARAM NotifyWParam(int nCase, int nCode)
{
    return static_cast<WPARAM>((static_cast<unsigned>(nCode) & 0xFFFF) << 16 | (static_cast<unsigned>(nCase) & 0xFFFF));
}

// The frame's window timers.
enum FrameTimerId : UINT_PTR {
    TIMER_REDRAW = 1000,          // 50 ms: the screen redraw after a move or resize
    TIMER_DELAYED_SEEK = 2000,    // once: the pause or seek that waited for a fade
    TIMER_QUARTER = 3000,         // 250 ms: countdowns, banners, the screen's ticks
    TIMER_DRIVES = 3003,          // 3 s: the file browser's drive nodes
    TIMER_LOAD = 3004,            // 1 s: the load display and the server watchdog
    TIMER_SERVER_LINK = 4000,     // the reservation-server link
    TIMER_AUTO_START = 5000,      // once: adverts and interlude music start by themselves
    TIMER_TEMP_SONGS = 7100,      // once: the temporary copies of earlier songs are removed
    TIMER_STARTUP_STAGE5 = 8000,  // once: start-up stage 5
};

// Play-state codes of WM_USER_THREAD_NOTIFY case NOTIFY_PLAY_STATE.
enum PlayStateCode {
    PLAYSTATE_POSITION = 1,
    PLAYSTATE_DECODED = 2,
    PLAYSTATE_DURATION = 3,
    PLAYSTATE_TITLE = 4,
    PLAYSTATE_STATE = 5,
    PLAYSTATE_GAIN = 6,
    PLAYSTATE_CONTEST = 7,
};

class CMainFrame : public QMainWindow, public platform::CMessageWindow, public IMainFrameLink, public IScreenFrame {
public:
    // The window class other programs find the player by (the upgrader closes it with WM_CLOSE).
    static constexpr const char* kszWindowClass = "KT420MiniFrameClass";
    // The touch-screen list's windows.
    static constexpr const char* kszTapboardClass = "ZemoTapboardClass";
    static constexpr const char* kszTapboardClass1 = "ZemoTapboard1Class";

    explicit CMainFrame(QWidget* pParent = nullptr);
    ~CMainFrame() override;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The internal command message: low word the case, high word the code.
    LRESULT OnUserThreadNotify(WPARAM wParam, LPARAM lParam);
    LRESULT OnCopyData(const platform::COPYDATASTRUCT* pCds);
    // The media-job runner's notices (the tool's process id, its lines, its end) and the web link's
    // frames; the texts they carry are payloads, freed with the message.
    LRESULT OnCmdProcessHandle(WPARAM wParam, LPARAM lParam);
    LRESULT OnCmdLine(WPARAM wParam, LPARAM lParam);
    LRESULT OnCmdFinished(WPARAM wParam, LPARAM lParam);
    LRESULT OnWebSocketFrame(WPARAM wParam, LPARAM lParam);
    void OnTimer(UINT_PTR nIDEvent) override;

    QWidget* FrameWidget() override { return this; }
    HWND FrameHwnd() const override { return GetSafeHwnd(); }
    DWORD RenderFrame(int nFlags) override;

    // The start-up stages seen so far (1, 11, ...), in order.
    std::vector<int> StartupStages() const;
    int RenderCount() const { return m_nRenders; }
    // The running console tool's process id (0 when none) and its last line.
    DWORD GetCmdProcessId() const { return m_dwCmdProcessId; }
    const QString& GetLastCmdLine() const { return m_strLastCmdLine; }

private:
    DWORD m_dwCmdProcessId = 0;
    QString m_strLastCmdLine;

public:
    // ---- devices ------------------------------------------------------------------------------
    // The sound device: the named device, or (empty) the one [Settings] nSoundDriverIndex and
    // nCaptureDriverIndex choose, or the given device (tests pass a null device with a driven
    // clock). 0 on success.
    HRESULT InitDirectSound(const QString& strDevice = QString());
    HRESULT InitDirectSound(std::unique_ptr<platform::AudioDevice> pDevice);
    // The MIDI sequencer over the system's MIDI outputs, or the given ones; bStartTimer false leaves
    // stepping the sequencer to the caller.
    HRESULT InitDirectAudio(std::unique_ptr<platform::IMidiOutProvider> pProvider = nullptr, bool bStartTimer = true);
    // The karaoke screen window, drawn by the render step from here on (a failure leaves none).
    HRESULT InitDirectDraw();
    CDrawScreen* GetDrawScreen() const { return m_pDrawScreen.get(); }
    // Start-up stage 4: program mode, coin count, serial ports and the communication settings.
    int InitControlPort();

private:
    QString m_strComPorts;
    int m_nCoinCount = 0;

public:
    const QString& GetComPorts() const { return m_strComPorts; }
    int GetCoinCount() const { return m_nCoinCount; }
    CSoundManager* GetSoundManager() const { return m_pSoundManager.get(); }
    CAudioManager* GetAudioManager() const { return m_pAudioManager.get(); }
    // What the screen windows read of the frame and ask of it.
    ScreenFrameState& ScreenState() override { return m_screenState; }
    void SetRenderEvent() override { ++m_nRenderEvents; }
    QString FormatSongNumber(int nNumber) override;
    QString GetSelectPrompt() override;
    void UpdateCaptureRegion() override;
    void SendTouchListText(DWORD dwCode, const QString& strText) override
    {
        SendToTapboard(static_cast<int>(dwCode), strText, 3);
    }
    HWND GetMainWindowHandle() override { return GetSafeHwnd(); }
    // Where the song pictures are drawn (not owned; null = none).
    void SetScreen(IFrameScreen* pScreen) { m_pScreen = pScreen; }

    // ---- lists --------------------------------------------------------------------------------
    // The list the next and previous songs come from, the Queue (list 10) whose text is sent and
    // saved, and the song library that numbered requests are found in. Not owned.
    void SetPlayList(CSongList* pList) { m_pPlayList = pList; }
    void SetQueueList(CSongList* pList) { m_pQueueList = pList; }
    void SetServerList(CSongList* pList) { m_pServerList = pList; }
    CSongList* GetQueueList() const { return m_pQueueList; }
    CSongList* GetServerList() const { return m_pServerList; }
    CListFrameServices& ListServices() { return m_listServices; }
    // Whether the websocket link to the web back end is up, as the lists see it.
    void SetWebSocketConnected(bool bUp) { m_listServices.m_bWebSocketConnected = bUp; }
    // The window's views (OnCreateClient); the playlist host's Queue becomes the Queue and the play list
    // unless a caller set its own.
    void CreateListHost();
    CPlaylistView* GetPlaylistView() const { return m_pPlaylistView; }
    // The song files named on a command line (options skipped, missing files logged), absolute.
    static QStringList CommandLineSongs(const QStringList& arrArgs);
    // Appends the files to the Queue; the number added.
    int QueueSongFiles(const QStringList& songs);

    // ---- media-source queue ---------------------------------------------------------------------
    int PopMediaSource();
    int GetMediaSourceCount() const;
    // The head, or null; the caller holds MediaSourceLock() while it uses it off the UI thread.
    CMediaSource* GetHead() const;
    std::recursive_mutex& MediaSourceLock() const { return m_mediaQueue.Lock(); }

    // ---- song files ---------------------------------------------------------------------------------
    HRESULT ResolveSongFiles(const QString& strPath, QString& strAudio, QString& strPicture);
    DWORD SetPendingGraphics(const BYTE* pBytes, DWORD nLength);
    bool HasPendingGraphics() const { return m_song.HasPendingGraphics(); }
    // The tag-stripped copies of songs made for playing, removed once nothing plays them.
    const QStringList& GetTemporarySongs() const { return m_arrStrippedMp3; }
    void SetTemporarySongs(const QStringList& arrCopies) { m_arrStrippedMp3 = arrCopies; }

private:
    QStringList m_arrStrippedMp3;

public:
    // ---- opening and playing ----------------------------------------------------------------------
    HRESULT OpenSoundFile(int nKind, const QString& strRequest, int nSpecial);
    HRESULT PlaySoundFile(int nKind);
    HRESULT PauseSoundFile(int bFade);
    HRESULT StopSoundFile(int nReason, int nSlow);
    HRESULT SeekSoundFile(int bDelayed, int nSecond);
    HRESULT NextSoundFile();
    HRESULT PrevSoundFile();
    void StartFadeOut(CMediaSource* pSource, DWORD msLength);
    HRESULT WritePlayedSong();
    // Applies a song's own settings (volume, key, tempo, sync, start, end); returns the start second.
    int ApplySongSettings(int nKind, int nDurationSeconds, const _ITEMINFO& item);
    // The record of the list entry the next open belongs to (taken once by the open).
    void SetPendingPlayItem(const _ITEMINFO& item) { m_song.SetPendingPlayItem(item); }

    // ---- the clock ------------------------------------------------------------------------------------
    static void VedoradavaTimerProc(CMainFrame* pFrame);
    // The sound timer's period, interval, switches and counters, and the clock it reads.
    CFramePlaybackClock& Clock() { return m_clock; }
    void OnVedoradavaTimer();
    void ApplyPendingSettings(CMediaSource* pSource);
    void ApplyVolume(CMediaSource* pSource);
    void DecodeAndRender();
    // Moves the head's score picture to the song's position; returns the score's count of changes.
    int UpdateScore(CMediaSource* pHead);

    // ---- play state -----------------------------------------------------------------------------------
    void UpdatePlayState(int nCode, LPARAM lParam);
    // The panel commands of the playback road: 2 open and play a path, 3 play, 4 pause, 5 next song
    // after the end of a song, 6 stop, 8 next.
    void DispatchPanelCommand(int nCode, LPARAM lParam, const QString& strText = QString());

    // ---- queue file and touch list ---------------------------------------------------------------------
    void WriteQueueFile();
    // Restores the queue from the file once (its restore state 1 -> 2); false when nothing was read.
    bool RestoreQueue();
    // Finds the numbered song in the song library and appends it to the Queue with its key, tempo
    // and singer; false when the number is not in the library.
    bool ReserveSong(int nSongNumber, int nKey, int nTempo, const QString& strSinger);
    void SendToTapboard(int nCode, const QString& strText, int nFlags);
    QString FormatDeviceState(int nPlayState, int nPlayKind, const QString& strTag) const;

    // ---- background layer ------------------------------------------------------------------------------
    static constexpr UINT kWmBackgroundLayer = 0x513;
    // The next item of the layer: the song's cover, a list's pending request, else the default picture.
    void UpdateBackgroundLayer();
    void ShowBackgroundFile(const QString& strPath, int nSeconds, int nStart);
    static QString GetBackgroundBitmapPath(const QString& strName);
    // Timer 3000's step of the display time.
    void OnBackgroundTick();
    // What the background layer shows now ("" for nothing), its number and its display time left
    // (quarter seconds) of the item's seconds.
    const QString& GetBackgroundFile() const { return m_strBackgroundFile; }
    int GetBackgroundNumber() const { return m_nBackgroundNumber; }
    int GetBackgroundCountdown() const { return m_nBackgroundCountdown; }
    int GetBackgroundSeconds() const { return m_nBackgroundSeconds; }

private:
    int m_bBackgroundLayer = 1;
    int m_nBackgroundSeconds = 0;
    int m_nBackgroundCountdown = 0;
    int m_nBackgroundKind = 0;
    bool m_bPictureShown = false;
    int m_nPendingBackground = 0;
    QString m_strPendingBackground;

public:
    // ---- menu commands ---------------------------------------------------------------------------------
    void CreateFrameMenus();
    void OnViewFileBrowser();
    // Shows or hides the karaoke screen; nothing without one.
    void OnViewScreen();
    QString RememberedConfig() const;
    // Copies the settings file to the path and remembers it ([Settings] Config).
    bool SaveConfigTo(const QString& strPath);
    // Names the settings file the next start takes ([Settings] Change).
    bool LoadConfigFrom(const QString& strPath);
    void OnHelpRestart();
    void OnStatusCancel();
    // The input-hook library's virtual keys as key codes (0: the key does nothing).
    static int HookKeyToHotKey(int nVirtualKey);
    LRESULT OnKeyboardUserMsg(LPARAM lParam);

    // ---- shut-down ------------------------------------------------------------------------------------
    // The panel settings, then (not minimised, [Settings] SavePosition on) the window positions.
    void SaveFrameSettings(CIniFile& ini);
    // The bars' state and every view's list files and settings (part of the close's writing).
    void SaveViewSettings(CIniFile& ini);
    void SaveBrowserState(CIniFile& ini);
    // A minimised window keeps its last positions in the settings (the window's state follows it).
    void SetMinimized(bool bMinimized) { m_bMinimized = bMinimized ? 1 : 0; }

private:
    int m_bMinimized = 0;
    // The first activation of the run sets the panel's start state (FrameClose.cpp).
    void OnActivateApp(bool bActive);
    bool m_bActivatedOnce = false;
    // The Playlist host's search dialog while it is open (FrameViewsWire.cpp).
    QPointer<class CSerachInfo> m_pPlaylistSearchDialog;

    int m_bShowFileBrowser = 1;
    bool m_bCreated = false;

public:
    // ---- panel commands beyond the play road ----------------------------------------------------------
    // Codes 1, 7, 9-16, 26, 31-35, 72-74, 80 and 104; false for a code it does not know.
    bool DispatchPanelCommandMore(int nCode, LPARAM lParam, const QString& strText);
    bool DispatchModeCommand(int nCode, LPARAM lParam, const QString& strText);
    void SetVocalMode(int nMode);
    void SetForegroundLayer(int bOn);
    // The web play state's one-shot notice: given only while m_bModeNotice is set.
    void GiveModeNotice(const QString& strNotice);
    // The play modes, switches, notice, slider texts, equaliser and part mixer the panel commands keep.
    CFramePanel& Panel() { return m_panel; }
    struct CommSettings {
        bool bBillAcceptor = false;
        int nCredit = 0, nKaraoke = 0, nMusic = 0, nDisc = 0;
        bool bPowerMode = false;
        QString strPowerCode;  // stored form (digest, or an older plain code); none: power entry stays off
        bool bControlPort = false;
    };
    static CommSettings ParseCommSettings(const QString& strBill, const QString& strPower, const QString& strComm);
    void ReadCommSettings();
    const CommSettings& GetCommSettings() const { return m_comm; }
    void SetCommSettings(const CommSettings& comm) { m_comm = comm; }

private:
    CommSettings m_comm;

public:
    // The control panel the frame writes its state back into; null before the pane is made.
    IPanelView* PanelView() const;
    // The status panel's lamps, recording state and play mode from the frame's state.
    void ShowPanelStates();
    // A song starts: the part mixer for a MIDI song, the equaliser again for the next other song.
    void ShowSongPanels(bool bMidi);
    // Start-up stage 3's writes into the panel: play mode, record button, light caption.
    void ShowPanelSettings();

private:
    bool m_bInStage3 = false;
    bool m_bStage4Deferred = false;

public:
    // ---- effect sounds (the bell) -------------------------------------------------------------------
    HRESULT LoadEffectSound(const QString& strPath);
    HRESULT ToggleEffectSound();
    // The bell's wave files into the data folder's "Utility" when missing, from beside the program.
    static void InstallEffectSounds();

private:
    std::unique_ptr<CSound> m_pEffectSound;
    bool m_bEffectStopped = false;
    std::unique_ptr<CGlobalHotKeys> m_pGlobalKeys;

public:
    // Keys 11 and 36-41: the control panel's Fore.G, volume, tempo and key buttons.
    void RunPanelButton(int nCode);
    // Enter or F5 with a typed number and nothing playing: the library's song of that number plays.
    bool PlayTypedNumber(int nNumber, int nMatch);
    // Ctrl+M: the karaoke screen to the main monitor (shown when hidden).
    void PlaceScreenWindow();
    // The karaoke screen off the window where the monitor has room; else in a corner, said in the
    // status bar and the log.
    void PlaceScreenClearOfWindow();
    // Ctrl+Shift+M: the bell, on the next monitor in turn.
    void RingBell();
    // Key 94 of the key panels: a left click where the pointer is.
    void ClickAtPointer();

    // ---- internal command message cases ---------------------------------------------------------------
    // Case 5: the subcode block of a playing disc into the head's CD+G decoder; the records taken.
    int OnCdgPackets();
    // Case 6: "path|number" shown on the background layer (picture 1, video 2, camera 3).
    void OnBackgroundFile(int nCode);
    void SetBackgroundMode(int nMode);
    // Case 7: the status bar's job progress.
    void UpdateProgress(int nCode, LPARAM lParam);
    // Case 12: the singer rotation's notices (code 4 filters the Queue by the picked singer).
    void OnRotationNotice(int nCode);
    // Start-up stage 3: the panel settings.
    void ReadPanelSettings();
    // The settings the preference pages edit that the frame keeps; read at start and again after
    // every OK of the preferences, so the close never writes an older copy back.
    void ReadPrefsSettings();
    // A whole number from the settings file; a value that is no number or out of range gives the
    // default and a log line.
    static int ReadCheckedInt(const CIniFile& ini, const QString& strSection, const QString& strKey, int nDefault,
                              int nMin = INT_MIN, int nMax = INT_MAX);
    QProgressBar* ProgressBar() const { return m_pProgressBar; }

private:
    QString m_strBackgroundFile;
    int m_nBackgroundNumber = 0;

public:
    // The status bar's Cancel pane: its text and whether a double-click cancels the job.
    const QString& GetCancelPane() const { return m_strCancelPane; }
    bool IsCancelEnabled() const { return m_bCancelEnabled; }

private:
    QString m_strCancelPane;
    bool m_bCancelEnabled = true;
    int m_bReserveDisplay = 1;
    DWORD m_dwStartTime = 0;

public:
    // ---- reservation server (port 3838) ------------------------------------------------------------
    // Connects to the server (m_strServerHost, else the application's local host); the attempt's end
    // comes to OnServerConnect; a failure or a close tries again in five seconds (timer 4000).
    int ConnectServerSocket();
    // Timer 4000: with the web back end there is no link to make (the timer ends); with the
    // reservation server the web link waits and the link is made once the server's window is up;
    // without a server the timer only ticks.
    void OnServerLinkTimer();
    void OnServerConnect(bool bConnected);
    void OnServerClose();
    void OnServerReceive(const QByteArray& bytes);
    bool IsServerConnected() const;
    // Writers: each sends nothing without a connected link.
    bool SendServerPacket(uint32_t nCommand, uint32_t nArgument, const QByteArray& payload, bool bStateMagic = false);
    int DpfServerUpdateKey(int nKind, int nStart, int nCount);
    int SendServerText(const QString& strText);
    int SendServerState();
    int SendServerMixerState();
    // The mixer as the clients see it: 0 none (or its values not read yet), 1 serial, 2 TCP.
    int MixerLinkKind() const;
    // A client's mixer command: the TCP mixer takes the value, the serial mixer as many key steps.
    void SendMixerCommand(int nId, int nValue);
    // What the server packets carry of the mixer after its kind: the source, the mask and the levels.
    QByteArray MixerStateBytes() const;
    // The mixer update of the link: the phones, the touch lists and the server hear the new values.
    void OnMixerUpdate(int nParameter);
    int SendRequestAnswer(uint32_t nRequestId, const QString& strText);
    int NotifyClientCommand(const QString& strCommand, int nSongNumber);
    int SendScoringEnabled(int nSeconds);
    int SendScoringDisabled();
    int SendReservation(int nSongNumber, int nKey, int nTempo, const QString& strSinger, bool bFirst);
    int RemoveReservation(int nSongNumber);
    // Finds the numbered song in the song library and inserts it into the Queue (row 0 when bFirst,
    // else nRow, else the end), marked as a request from the link.
    bool ReserveSongAt(int nSongNumber, int nKey, int nTempo, const QString& strSinger, bool bFirst, int nRow = -1,
                       bool bRemote = true);
    // ---- hot keys and number entry ----------------------------------------------------------------
    // Every key of the jukebox ends here as one key code (the server's, the key panels', the
    // program's own windows').
    void OnHotKey(int nCode, LPARAM lParam);
    // The key code of a key pressed in the frame or the karaoke screen; 0 for keys of no meaning.
    static int HotKeyForKey(int nQtKey, Qt::KeyboardModifiers modifiers);
    void SetRemoteNotice(const QString& strNotice);
    // Reservation of a typed or requested number: to the server when linked (1), else into the Queue (0).
    int ReserveSong(int nSongNumber, int nKey, int nTempo, const QString& strSinger, int bFirst, int nMatch);
    void RebuildQueueNumbers();
    // The number a queue row stands for: its bracketed number, or (disc << 24) | track for "D1-005".
    static unsigned DecodeQueueNumber(const QString& strIndex);
    int LookupTypedSong(QString& strText);
    void AnswerRequest(int nKind, const _ITEMINFO& record, uint32_t nRequestId);
    void UpdateCoinCredit(int nEvent, int nValue);
    int CheckCoinCredit(int nSongKind);
    int GetEntryKindCode() const;
    // The typed number, the entry sources, the reserved numbers, the notice, the power code and the credits.
    CFrameNumberEntry& NumberEntry() { return m_numberEntry; }
    // Songs opened since the status bar showed a song's error (-1: none shown). The error stays while
    // the song that played instead plays and goes when the one after it starts.

private:
    int m_nSongsSinceSongError = -1;

public:
    void AddContestLogLine(const QString& strLine);
    // Whether the link's requests may come from the private collection ([Settings] bPrivateCollection).
    void SetPrivateCollection(bool bOn) { m_bPrivateCollection = bOn ? 1 : 0; }

private:
    int m_nServerMode = 0;
    int m_bPrivateCollection = 1;
    int m_bRotation = 0;
    QString m_strServerIndexPath;

public:
    // The contest's call for votes, its votes and score and their log.
    CFrameContest& Contest() { return m_contest; }
    const CFrameContest& Contest() const { return m_contest; }
    // Where the link goes, its socket and reader, and who watches what is sent.
    CFrameServerLink& ServerLink() { return m_serverLink; }

    // ---- start-up and window timers -------------------------------------------------------------
    const QString& GetSelectTitle() const { return m_strSelectTitle; }
    // The sponsor banner's duration and schedule files (0 when a "none" file switched it off).
    int GetToolsDuration() const { return m_nToolsDuration; }
    int GetToolsSchedule() const { return m_nToolsSchedule; }
    // Timer 1000's steps left of the redraw after a move or resize.
    int GetRedrawCountdown() const { return m_nRedrawCountdown; }
    void SetRedrawCountdown(int nSteps) { m_nRedrawCountdown = nSteps; }
    // Timer 3004's ticks so far and the load figures it measured.
    int GetLoadTicks() const { return m_nLoadTicks; }
    void SetLoadFigures(int nCpu, int nRam, int nFps)
    {
        m_nCpuLoad = nCpu;
        m_nRamLoad = nRam;
        m_nFps = nFps;
    }

private:
    QString m_strSelectTitle = QStringLiteral("Select Song Number");
    int m_nToolsDuration = 1;
    int m_nToolsSchedule = 1;
    int m_nRedrawCountdown = 0;
    int m_nLoadTicks = 0;
    int m_nCpuLoad = 0;
    int m_nRamLoad = 0;
    int m_nFps = 0;

public:
    int GetCpuLoad() const { return m_nCpuLoad; }
    int GetRamLoad() const { return m_nRamLoad; }
    int GetFps() const { return m_nFps; }
    // The text of the status bar's load pane.
    QString LoadPaneText() const;

    // ---- state ----------------------------------------------------------------------------------------
private:
    std::atomic<int> m_nPlayState{0};  // 0 stopped, 1 playing, 2 paused or stopping

public:
    int GetPlayState() const { return m_nPlayState; }
    int GetPlayKind() const { return m_song.GetPlayKind(); }
    // Nothing plays, or only interlude music or an advert: the time between the singers' songs.
    bool IsBetweenSongs() const { return m_nPlayState == 0 || (m_song.GetPlayKind() & 6) != 0; }
    int GetScreenKind() const { return m_song.GetScreenKind(); }
    // A seek that waits for the fade (1) and its second (-1: none).
    int GetSeekPending() const { return m_song.GetSeekPending(); }
    int GetSeekTarget() const { return m_song.GetSeekTarget(); }
    // The history countdown of the playing song runs (it counts as played when it runs out).
    bool IsHistoryArmed() const { return m_song.IsHistoryArmed(); }

private:
    std::atomic<int> m_nSlowFade{0};

public:
    // The playing song's "|"-separated fields and its number.
    const QString& GetCurrentSong() const { return m_song.GetCurrentSong(); }
    int GetSongNumber() const { return m_song.GetSongNumber(); }
    // The song's own play window: the second it ends at (0: its end) and its intro mode.
    int GetEndSecond() const { return m_song.GetEndSecond(); }
    void SetEndSecond(int nSecond) { m_song.SetEndSecond(nSecond); }
    int GetIntroMode() const { return m_song.GetIntroMode(); }
    // What a stop puts back: the panel's key, tempo and sync shifts and the song's play window.
    void ResetSongSettings();
    // 0 before start-up, 1 restore pending, 2 restored (the Queue is saved on every change from then on).
    int GetQueueRestore() const { return m_song.GetQueueRestore(); }
    void SetQueueRestore(int nState) { m_song.SetQueueRestore(nState); }
    // "path|seconds" of the playing song's cover for the background layer (empty: none).
    void SetCoverLine(const QString& strLine) { m_song.SetCoverLine(strLine); }

private:
    std::atomic<int> m_bSourceDecoding{0};

    std::atomic<int> m_nRenderEvents{0};  // times the render event was set

public:
    // The song (0) or interlude (1) volume, 0..100; setting it clamps and marks the volume pending.
    int GetVolumePos(int nWhich) const { return m_panel.GetVolumePos(nWhich); }
    void SetVolumePos(int nWhich, int nLevel) { m_panel.SetVolumePos(nWhich, nLevel); }
    int GetPitchSteps() const { return m_panel.GetPitchSteps(); }
    // The key shift in semitones (-6..+6) for the sound and the MIDI song.
    void SetPitchSteps(int nSteps) { m_panel.SetPitchSteps(nSteps); }
    int GetTempoSteps() const { return m_panel.GetTempoSteps(); }
    // The tempo change in percent the next open gives the song.
    float GetTempo() const { return m_panel.GetTempo(); }
    void SetTempo(float fTempo) { m_panel.SetTempo(fTempo); }
    // The lyrics' sync shift in steps and in 1/75 s.
    int GetSyncSteps() const { return m_panel.GetSyncSteps(); }
    float GetSyncOffset() const { return m_panel.GetSyncOffset(); }
    int GetVocalPos() const { return m_panel.GetVocalPos(); }
    void SetVocalPos(int nPos) { m_panel.SetVocalPos(nPos); }
    bool IsSinglePlay() const { return m_panel.GetSinglePlay() != 0; }
    void SetSinglePlay(bool bOn) { m_panel.SetSinglePlay(bOn ? 1 : 0); }
    int GetBackgroundMode() const { return m_panel.GetBackgroundMode(); }
    // The song sources' kinds the library's views ask for (bits 1, 2: interlude music).
    DWORD GetSourceKindFlags() const { return static_cast<DWORD>(m_panel.GetSourceKindFlags() & 0xFFFF); }
    bool IsEqualizerOn() const { return m_panel.IsEqualizerOn(); }
    int GetMidiDriverIndex() const { return m_panel.GetMidiDriverIndex(); }
    // The MIDI-out row of the sequencer's list (row 0, the default device, for a row it does not have).
    void SelectMidiDriver(int nRow);

private:
    // Every play-state report as UpdatePlayState takes it (tools and tests watch the road here).
    std::function<void(int nCode, LPARAM lParam, const QString& strText)> m_fnPlayStateHook;  // default: nobody watches
    // Appends a played song's history line (the history view; null = no history).
    std::function<void(const QString&)> m_fnAppendPlayedSong;

public:
    void SetPlayStateHook(std::function<void(int nCode, LPARAM lParam, const QString& strText)> fnHook)
    {
        m_fnPlayStateHook = std::move(fnHook);
    }
    void SetPlayedSongAppender(std::function<void(const QString&)> fnAppend)
    {
        m_fnAppendPlayedSong = std::move(fnAppend);
    }

    // ---- window layout: splitters, views and panes ---------------------------------------------
    // The three splitters with the source tree, the singer rotation, the favourite folders, the nine
    // upper and six lower views; false when a splitter or a left-column view could not be made.
    bool OnCreateClient();
    // The views' first update, their links and hooks (after OnCreateClient made them).
    void InitViews();
    void WireViews();
    // The picture, message and advert lists remembered in the settings (start-up's list load).
    void LoadAnnounceLists();
    // Start-up: the slider positions posted as panel commands, the equaliser's stored settings.
    void PostPanelPositions();
    // The views before the services they hold (the frame's destruction, the shut-down).
    void DestroyViews();
    // The rows the file browser lists now.
    int BrowserRowCount() const;
    // The docked "KT420Mini Control panel" with the preview, the control panel, the equaliser, the
    // fanfare panel and the MIDI part mixer.
    void CreateControlPane();
    CNewPaneDialog* GetControlPane() const { return m_pControlPane; }
    QDockWidget* GetControlDock() const { return m_pControlDock; }
    CEqualizerDialog* GetEqualizerDialog() const { return m_pEqualizerDialog; }
    CAudioDialog* GetAudioDialog() const { return m_pAudioDialog; }

private:
    QDockWidget* m_pControlDock = nullptr;
    CNewPaneDialog* m_pControlPane = nullptr;
    CEqualizerDialog* m_pEqualizerDialog = nullptr;
    CAudioDialog* m_pAudioDialog = nullptr;

public:
    // The status bar: the message pane, Cancel, the load figures, caps and num lock.
    void CreateStatusPanes();
    void ShowStatusMessage(const QString& strText);

private:
    QLabel* m_pCancelLabel = nullptr;
    QLabel* m_pCapsPane = nullptr;
    QLabel* m_pNumPane = nullptr;

public:
    // "scheme://host - KT420 Mini Cloud v..." from the update server's settings.
    QString FrameTitle() const;
    void OnUpdateFrameTitle();
    // [CMainFrame\Frame] position and size unless [Settings] SavePosition is 0.
    void RestoreWindowPlacement();
    // The lower row shown or hidden as m_bShowFileBrowser says.
    void ApplyFileBrowserRow();
    bool IsFileBrowserShown() const { return m_bShowFileBrowser != 0; }
    void SaveSplitterState();
    // ---- Tools menu and settings commands ----
    void CreateToolsMenu();
    void OnSettings();
    // After the preferences' OK: the web back end, the server companion, the camera streamer, the
    // customer browser and the touch lists follow the settings that changed.
    void RestartChangedCompanions(const CPrefsSettings& before, const CPrefsSettings& s);
    // The web back end after the preferences' OK: started again (or only stopped, with the web
    // server off) when its switches changed or, while it runs, its address did.
    void RestartWebBackendAfterSettings(bool bSwitchesChanged, bool bAddressChanged);
    void OnSerialSettings();
    void OnMixerSettings();
    void OnSongCounter();
    void OnUserManual();
    // Help's web pages in the web page view: 0 the manual, 1 the online manual, 2 remote support.
    void ShowWebPage(int nPage);
    void AddHelpPageCommands(QMenu* pHelp);
    // View > Panel Bar: the control pane shown or hidden.
    void OnViewPanelBar();
    // The settings password (exactly four characters) asked for; false when cancelled or wrong.
    bool CheckSettingPassword();
    // With the basic remote mode on, only the remote's basic keys pass (others become 0).
    int FilterLockedKey(int nCode) const;
    // Closes the mixer link and opens it from its settings; the disc button follows.
    void ReopenMixer();
    void RefreshListFonts();
    // The file list's rows at the height the settings give.
    void ApplyFileListRowHeight();
    // A message box (the application's) with the text also in the status bar's message pane.
    void ShowMessageBox(const QString& strText);
    bool AskYesNo(const QString& strText);
    // Whether an edit field (the settings, a companion's window) has the keyboard; Home gives it back.
    bool IsEditFocus() const { return m_bEditFocus; }
    void SetEditFocus(bool bFocus) { m_bEditFocus = bFocus; }

private:
    bool m_bEditFocus = false;

public:
    // Left column 220 wide, its first two rows 150 high, the upper right row half of what is left.
    void ApplyDefaultSplitterSizes();
    void LoadSplitterState();
    // The saved bar state once the window's layout has its size, then the splitters again, every
    // pane held to a usable size.
    void RestoreBarState(const QString& strBars);
    void ClampPaneSizes();
    // ---- frame utilities and favourites ----
    void CheckNetworkAdapters() { m_utilities.CheckNetworkAdapters(); }
    bool LoadStandbyTitleFile() { return m_utilities.LoadStandbyTitleFile(); }
    // The local addresses, the standby title, the reserve mode and the favourites index.
    CFrameUtilities& Utilities() { return m_utilities; }
    // A digit typed in the window: number entry in the list the panel shows; false when it is the
    // jukebox's song-number key instead.
    bool RouteDigitKey(QChar chDigit);
    // Timers 3003 (drive list) and 7100 (temporary song copies).
    void OnViewTimer(UINT_PTR nIDEvent);
    CDirTreeView* GetDirTreeView() const { return m_pDirTreeView; }
    CRotationView* GetRotationView() const { return m_pRotationView; }
    CPictureView* GetPictureView() const { return m_pPictureView; }
    CMessageView* GetMessageView() const { return m_pMessageView; }
    CBackgroundView* GetBackgroundView() const { return m_pBackgroundView; }
    CAdvertiseView* GetAdvertiseView() const { return m_pAdvertiseView; }
    CMixerView* GetMixerView() const { return m_pMixerView; }
    CDirectoryView* GetDirectoryView() const { return m_pDirectoryView; }
    CSublistView* GetSublistView() const { return m_pSublistView; }
    CRecordingView* GetRecordingView() const { return m_pRecordingView; }
    CServerView* GetServerView() const { return m_pServerView; }
    CCloudView* GetCloudViewKca() const { return m_pCloudViewKca; }
    CCloudView* GetCloudViewPtk() const { return m_pCloudViewPtk; }
    CDirSplitterView* GetMainSplitter() const { return m_pMainSplitter; }
    CDirSplitterView* GetRightSplitter() const { return m_pRightSplitter; }
    CDirectoryTree* GetDirectoryTree() const { return m_pDirectoryTree; }
    CHistoryView* GetHistoryView() const { return m_pHistoryView; }
    CExplorerView* GetExplorerView() const { return m_pExplorerView; }
    CContestView* GetContestView() const { return m_pContestView; }
    // The upper view's panel mode, and the right splitter's view ids of the lower row: its first and
    // the one shown.
    int GetPanelMode() const { return m_nPanelMode; }
    void SetPanelMode(int nMode) { m_nPanelMode = nMode; }
    int GetDirectoryViewId() const { return m_nDirectoryViewId; }
    int GetLowerViewId() const { return m_nLowerViewId; }
    // The "ptk" catalogue for "ptk", else the "kca" one.
    CCloudView* GetCloudView(QString strCompany) const;
    // A lower view by index (0 directory, 1 my playlists, 2 recordings, 3 my server, 4 and 5 the cloud
    // catalogues); nothing while the lower row is hidden.
    void SelectExtraView(int nIndex);
    // An upper view by its view id (0 play lists ... 8 mixer); m_nPanelMode follows for 0..7.
    void ShowUpperView(int nViewId);
    // The buttons of the shown upper view and (lower row shown) of the shown lower view.
    void RefreshPanelViews();
    // The view shown in the upper / lower pane now.
    QWidget* CurrentUpperView() const;
    QWidget* CurrentLowerView() const;

private:
    CDirSplitterView* m_pMainSplitter = nullptr;
    CDirSplitterView* m_pLeftSplitter = nullptr;
    CDirSplitterView* m_pRightSplitter = nullptr;
    CDirTreeView* m_pDirTreeView = nullptr;
    CRotationView* m_pRotationView = nullptr;
    CDirectoryTree* m_pDirectoryTree = nullptr;
    CPlaylistView* m_pPlaylistView = nullptr;
    CPictureView* m_pPictureView = nullptr;
    CMessageView* m_pMessageView = nullptr;
    CHistoryView* m_pHistoryView = nullptr;
    CExplorerView* m_pExplorerView = nullptr;
    CBackgroundView* m_pBackgroundView = nullptr;
    CContestView* m_pContestView = nullptr;
    CAdvertiseView* m_pAdvertiseView = nullptr;
    CMixerView* m_pMixerView = nullptr;
    CDirectoryView* m_pDirectoryView = nullptr;
    CSublistView* m_pSublistView = nullptr;
    CRecordingView* m_pRecordingView = nullptr;
    CServerView* m_pServerView = nullptr;
    CCloudView* m_pCloudViewKca = nullptr;
    CCloudView* m_pCloudViewPtk = nullptr;
    int m_nDirectoryViewId = 9;
    int m_nLowerViewId = 9;
    int m_nPanelMode = 0;
    // The view ids of the upper views, by position (0 CPlaylistView ... 8 CMixerView).
    std::array<int, 9> m_arrUpperViewIds{};
    // The subsystems' services of this frame (created before the views that hold them).
    std::unique_ptr<CFrameBrowserServices> m_pBrowserServices;
    std::unique_ptr<CFrameAnnounceViews> m_pAnnounceViews;
    std::unique_ptr<CFrameLibraryServices> m_pLibraryServices;
    std::unique_ptr<CFrameSettingsServices> m_pSettingsServices;

public:
    // Made at first use: the views, the control pane and the Tools dialogs each may come first.
    CFrameSettingsServices& SettingsServices();
    // Start-up stage 3 is reading the panel settings (its own posted commands have not run yet).
    bool IsInStartupStage3() const { return m_bInStage3; }
    // A companion's stop asks for a slow fade-out of the song.
    void SetSlowFade(int nSlow) { m_nSlowFade = nSlow; }
    // The sound, capture and camera devices found and chosen, and the displays' check.
    CFrameDeviceLists& Devices() { return m_devices; }
    const CFrameDeviceLists& Devices() const { return m_devices; }
    // The devices in their order (cameras, sound, MIDI, screens, discs); false when the start must
    // end (no sound).
    bool StartDevices();
    // The secondary screen (when configured) and the after-song overlay.
    int InitScreenExtras();
    CDrawSecondary* GetDrawSecondary() const { return m_pDrawSecondary.get(); }
    CScoreOverlay* GetScoreOverlay() const { return m_pScoreOverlay.get(); }
    CDiscWriter* GetDiscWriter() const { return m_discs.Writer(); }
    CDiscAudio* GetDiscAudio() const { return m_discs.Audio(); }
    CDVD* GetDvd() const { return m_discs.Dvd(); }

private:
    std::unique_ptr<CDrawSecondary> m_pDrawSecondary;
    std::unique_ptr<CScoreOverlay> m_pScoreOverlay;

public:
    // The sound outputs and captures from the sound system.
    void ListSoundDevices();

    // ---- song library, history and the Queue's requests ----------------------------------------
    // The library ("My Server"), history and rotation views joined to the road: the library's list
    // file is loaded and is the server list, the history takes every played song, the Queue is saved
    // on every change and the remembered playlists come back. A view the window layout did not make
    // (a frame without one) is made here, hidden, and goes with DestroyLibraryViews.
    void EnsureLibraryViews();

private:
    std::vector<QWidget*> m_arrOwnLibraryViews;
    // Set when EnsureLibraryViews loaded the master list in this start-up stage, so the stage's list
    // load does not read the same library file a second time.
    bool m_bMasterListLoadedInStage = false;
    bool m_bLibraryPainted = false;  // the first paint after the library load is logged

public:
    // Case 12: the rotation tree follows the Queue's singers.
    void UpdateRotationTree(int nCode);
    // Timer 3000: a song that counted as played is charged in the coin-operated mode.
    void ChargePlayedSong();
    // "Queue" and "Write" of a list's menu: item lines pasted into list 10 or 11 (-1: the shown list).
    int PasteIntoList(int nListId, const QStringList& lines);
    // A queue-entry dialog for the line or record (rotation or the pop-up option).
    bool OpenQueueEntryDialog(const QString& strSource, const QString& strLine, const _ITEMINFO* pItem);
    // The singer for a new Queue entry: the host's customer field.
    QString GetPlaylistEntryText();
    bool IsRequestEnabled() const { return m_bRequest != 0; }
    // The singer rotation; the settings pages switch the application's member and the frame follows it.
    bool IsRotationOn();
    void SetRotationOn(bool bOn);

private:
    // Requests from clients ([Settings] bRequest), read at start.
    int m_bRequest = 0;

public:
    // The favourites (CFrameUtilities keeps them).
    QStringList& GetFavoriteList(const QString& strKey) { return m_utilities.GetFavoriteList(strKey); }
    void AddFavoriteEntry(const QString& strLine) { m_utilities.AddFavoriteEntry(strLine); }
    bool WriteFavoriteIndex() { return m_utilities.WriteFavoriteIndex(); }
    void LoadFavoriteIndex(const QString& strListFile) { m_utilities.LoadFavoriteIndex(strListFile); }
    // A played request from the favourites history added to the favourites history of the library's
    // list file, and the index written again.
    void WriteFavoriteHistory(const QString& strHistoryLine);
    // Removes the tag-stripped song copies made for playing (in tmp/).
    void RemoveTemporarySongs();
    // Timer 3000's step of the reserve mode's countdown.
    void OnReserveCountdownTick();
    // The reserve mode the screen and the touch lists show for 60 ticks (15 s) after a number or a
    // reservation; off whatever is asked while [Settings] ReserveDisplay is off.
    void SetReserveMode(int bOn);
    // The views go before the frame's members they call back into (close and destruction).
    void DestroyLibraryViews();
    int LibraryItemCount() const;
    // The library's record of the song number, or null.
    const _ITEMINFO* FindLibrarySong(int nSongNumber) const;
    // Whether a tab of the play-list host holds the list file already.
    bool PlaylistTabHolds(const QString& strFile) const;
    // The library's record of the song file, or null.
    const _ITEMINFO* FindLibraryFile(const QString& strFolder, const QString& strFileName) const;
    // A saved Queue row put back at the row nAt: by its file when the file names one, else by its
    // number; false when its song is gone.
    bool RestoreQueueEntry(const QueueFileEntry& e, int nAt);
    // Every change of the Queue's rows saves it once (a notice, so a burst of changes saves once).
    void OnQueueContentChanged();

private:
    bool m_bQueueSavePending = false;
    // The library's rows by song number, for the phones' requests and the Queue's restore.
    mutable CSongNumberIndex m_libraryNumbers;

public:
    // The number prompt of the karaoke screen: the typed number and its lookup, copied for the
    // render thread under m_mutex.
    void UpdateNumberPrompt();
    int GetPromptNumber() const
    {
        std::lock_guard lock(m_mutex);
        return m_nPromptNumber;
    }
    QString GetPromptText() const
    {
        std::lock_guard lock(m_mutex);
        return m_strPromptText;
    }

private:
    int m_nPromptNumber = 0;
    QString m_strPromptText;
    int m_bPromptReserve = 0;

public:
    // ---- karaoke screen extras: after-song overlays, text bands, notices, interlude, adverts ----
    // Lines ("text|font") into a text band for the seconds (slot 0 contest, 1 banner, 2 upcoming songs).
    void ShowScreenText(int nSlot, int nSeconds, const QStringList& arrLines, float fPlacement, float fVertical);
    // A text band's picture into the shared block's overlay slot (slot nOverlay + 1).
    void PublishScreenToSharedMemory(int nOverlay);
    // "seconds|template|font": a singer-call message or the upcoming songs of the Queue.
    void ShowUpcomingSongs(const QString& strText, bool bForce);
    // Toggles the next-singers overlay.
    void ShowNextSingers(const QString& strReason);
    // A panel notice ("first|second") on the screen for two seconds.
    void ShowScreenNotice(const QString& strNotice);
    // The end of a song (state text "EOS-..."): score, fanfare, next song, interlude or stop.
    void OnEndOfSong(const QString& strState);
    // Panel codes 15, 22-25, 28, 29, 75-79, 81, 86 and 108; false for other codes.
    bool DispatchScreenCommand(int nCode, LPARAM lParam, const QString& strText);
    // Timer 3000's screen steps (text bands, notice, score time, adverts, slides) and timer 5000.
    void OnScreenTick();
    void OnAutoStartTimer();
    // The frame's screen state and the list grabber's layer before each render step.
    void FeedScreenState(CFrameLayers& layers);
    // The next advert or slide for the background layer; false when none is due.
    bool PickAnnouncedBackground(QString& strPath, int& nSeconds);
    // Play-state code 7: the contest's call (1, 2) or stars (3) message for the seconds.
    void ShowContestMessage(int nKind, int nSeconds);
    // Play-state codes 3 and 1 of a song: the call for votes and the banners are scheduled by the
    // length, then made due by the second.
    void OnSongLength(int nDuration100ths);
    void OnSongSecond(int nSecond, int nLastSecond);
    // The message list's first row as the next-song banner (single play, message view's call box).
    void ShowNextSongBanner();
    // Opens a video (from nStart seconds) or a ".wec" webcam for the layer; false when it cannot.
    bool OpenBackgroundGrabber(const QString& strPath, int nStart);
    void StartScoreWait();
    // The fanfare panel's score ([CSearchDialog] nFanfareRadio, nFanfareNum).
    int FanfareScore();
    void StartFanfare(bool bWithScore, int nScore);
    void EndFanfare();
    void PlayInterlude(const QString& strPath);
    // The interlude's second, kept for its resume when the panel's last-position box is on.
    void RememberInterludePosition();
    // The state the screen extras keep between their steps.
    CFrameScreenExtras& ScreenExtras() { return m_screenExtras; }
    // ---- web link and companions (mainframe/remote) ------------------------------------------------
    // The web back end, the websocket link, the companion programs and the shared screen block;
    // made at start-up stage 3 for the player's own frame (null before, and for frames of tools).
    CFrameRemote* GetRemote() const { return m_pRemote.get(); }
    void CreateRemote();
    void OnRemoteStage5();
    void StopRemote();
    // The web back end's queue merged into the Queue while the link is up; false otherwise.
    bool MergeWebQueue();
    // The remote-control program's LCD and lamps, while it has said that it is on; null otherwise.
    CCompanionMessages* EnabledRemoteControl() const;
    // WM_CLOUD_RESULT: the cloud worker's results and the lists' cloud song requests.
    LRESULT OnCloudResult(WPARAM wParam, LPARAM lParam);
    // The phones hear the mixer's state with this text ("dialog" after the mixer settings, "" otherwise).
    int SendWebMixerState(const char* pszText);
    friend class CFrameRemote;
    friend class CFrameWebServices;
    friend class CFrameCompanionServices;
    friend class CFrameCloudServices;
    // ---- media: video pictures, discs and recordings ----
    // A song that cannot be played: the line goes to the log and the status bar and is kept among
    // the last error lines (oldest first).
    void ReportSongError(const char* szFormat, ...) __attribute__((format(printf, 2, 3)));
    // The same, with the words the status bar shows the user in place of the log line.
    void ReportSongErrorWith(const QString& strStatus, const char* szFormat, ...) __attribute__((format(printf, 3, 4)));
    void KeepSongError(const QString& strLine, const QString& strStatus);
    const QStringList& GetSongErrors() const { return m_arrSongErrors; }

private:
    QStringList m_arrSongErrors;

public:
    // Whether a picture file plays as a video (by extension, or a deciphered "del." file).
    static bool IsVideoPicture(const QString& strPicture);
    // The video stream of the source's picture; a failure is logged and E_FAIL returned.
    HRESULT OpenVideoPicture(CMediaSource* pSource);
    // A lyrics score for a sound song from the MIDI, Cakewalk or LRC file beside it; false (logged) without one.
    bool OpenLyricsPicture(CMediaSource* pSource, const QString& strLyrics);
    bool OpenLrcPicture(CMediaSource* pSource, const QString& strLyrics);
    // DVD-Video and Video CD titles through the outside media player ("mplayer" on the PATH): the
    // command is made at open, the player started by play, its output read for position and end.
    static QString MediaPlayerProgram();
    HRESULT OpenOutsidePlayer(CMediaSource* pSource, const QString& strItem, int& nDuration);
    HRESULT StartOutsidePlayer(CMediaSource* pHead);
    void UpdateOutsidePlayer(CMediaSource* pHead);
    // Fills the render step's video layer from the head (the picture follows the song's position).
    void FillMediaLayers(CFrameLayers& layers, CMediaSource* pHead);
    // The optical drives, the audio-CD track table and the DVD model (InitDiscDerive makes them at
    // start-up: over SCSI pass-through, or over the file-backed drives that [Settings] DiscDriveFiles
    // names, ";"-separated description files).
    int InitDiscDerive();
    void InitDiscWriter(int bReInitialise);
    HRESULT FindWriterDrive(char16_t letter);
    void FreeDiscObjects();
    // The drive a disc path names ("D:\\Track 01.cda" by its letter, a mounted disc's path the read
    // drive); -1 without drives.
    int DriveIndexForPath(const QString& strPath);
    // Reads the table of contents of the drive into the track table ("Track %02d.cda") and makes it
    // the read drive; the number of audio tracks, 0 when the drive holds no audio disc.
    int ReadDiscToc(int nDrive);
    // The drives, the track table, the DVD model, the song-disc reader and the writer choice.
    CFrameDiscs& Discs() { return m_discs; }
    // Opens the sound of a disc song: an audio-CD track (".cda") through the drive, or a raw disc image;
    // the CD+G decoder is made ready for the subcode the source posts. Null on failure (logged).
    std::unique_ptr<CSoundFile> OpenDiscSound(const QString& strPath, bool bTrack, HRESULT& hr);
    // The song-disc reader the song opening extracts container songs with (made on first use).
    CSuperCdg* SongDiscReader();
    // A song-disc song ("<disc folder>/<entry>.scdg"): its audio extracted into the work folder and its
    // graphics; E_FAIL (logged) when the disc or the entry does not read.
    HRESULT ResolveSongDiscSong(const QString& strPath, QString& strAudio, QByteArray& graphics);
    // Recordings of performances: the song and the microphone mixed (m_nRecordMode 1) or the
    // microphone alone, encoded to MP3 while the song plays and listed in the recordings view.
    // Links the window's views to the discs and recordings (the browser's jobs and dialogs).
    void EnsureMediaViews();
    // The recordings view's record switch and mode (off without the view).
    bool RecordSwitch() const;
    int RecordMode() const;
    // Opens the head's encoder when the record switch is on (not for files of the Record folder).
    void PrepareRecording(CMediaSource* pSource, const QString& strTitle, const QString& strArtist,
                          const QString& strSinger);
    // Starts the microphone for a head with an encoder; stops it and files the recording.
    HRESULT StartRecording(CMediaSource* pHead);
    void StopRecordingCapture();
    void ResumeRecordingCapture();
    // A seek while recording: the microphone stops with the old position and starts afresh with the
    // new one, so the recording holds no voice of the skipped stretch. True when there was capture.
    bool StopCaptureForSeek();
    void RestartCaptureAfterSeek();
    void FinishRecording(CMediaSource* pHead);
    // The decode thread's encode step: captured microphone (and played music) into the encoder.
    void EncodeRecording(CMediaSource* pHead, bool bDrain = false);
    // The microphone, the music tap, the picture recorder, the camera and the recording flag.
    CFrameRecorder& Recorder() { return m_recorder; }
    const CFrameRecorder& Recorder() const { return m_recorder; }
    // A video recording's picture: ffmpeg's arguments (made at open), its run while the song plays
    // (the encoder log gets its output), the picture file and the file listed once the sound is joined.
    void PrepareVideoRecording(const QString& strTitle, const QString& strArtist, const QString& strSinger);
    QString FinishVideoRecording(const QString& strSound);
    // The singer camera layer: the cameras that open ("%d : %s"), the chosen one ([Settings]
    // nWebcamDriverIndex) and its grabber while the background shows it.
    int InitCameraDerive();
    void UpdateCameraLayer(CFrameLayers& layers);
    // The file browser's rips and disc listings over the frame's drives: the CD track reader, the rip
    // dialogs and the job's questions (WireBrowserMedia on every browser list the window makes).
    void WireBrowserMedia(CDirListView& list);
    std::unique_ptr<CJobPcmSource> OpenCdTrackForRip(const EncodeJobRow& row);
    bool RunRipDialog(int nKind, const DirRow& row, const CDirListing& listing, EncodeJobParams& params);
    // ---- request road and between-songs gaps (number entry, next song, virtual folders) ----
    // The library view follows the typed number, so its file-number matches and time-outs hold.
    void SyncTypedNumber();
    // The library view's current match when it counted several, else 0.
    int TypedMatchIndex() const;
    // With numbered files as the entry source: the song number of the nMatch-th library row whose
    // file carries the typed number (0 when none); otherwise the number itself.
    int FileSongNumber(int nNumber, int nMatch) const;
    // The touch lists' "Select(...);Juke(match,count)" line for the last lookup.
    QString FormatSelectNotice() const;
    // Key 97: the next number-entry source (jukebox numbers, numbered files, discs), then the notice.
    void StepEntrySource();
    // Opens (true) or closes the tray of the first disc source's drive.
    void EjectDisc(bool bEject);
    void ShowDriveInBrowser(QChar chDrive);
    // A next-song row that gives no song: the cursor moves past it, with a log line (and a status-bar
    // message when nothing else said why), so the list goes on with the row after it.
    void PassOverSong(int nRow, const QString& strWhy, bool bStatusBar);
    // The source tree's karaoke folders: kinds 0 Playlist, 1 Picture, 2 Message, 4 Interlude, 7
    // Advertisement.
    void SelectVirtualFolder(int nKind, const QString& strSubPath);
    void SelectVirtualPath(int nKind, const QString& strSubPath);
    void SaveVirtualList(int nKind, const QString& strPath);
    // The folder kind of the panel shown now (the picture, message and advert views' requests).
    int PanelFolderKind() const;
    // The upcoming-songs text for the requester of the Queue row, when it begins "Next Song" or is forced.
    void TellUpcomingSong(int nRow, const QStringList& lines, bool bForce);
    // A background video with a sound track, between songs: opened and played as an advert video
    // (kind 4) so it is heard, from second nStart; false leaves it to the silent frame grabber.
    bool PlayAdvertVideo(const QString& strPath, int nStart);
    // 1 while adverts are on and the advert list has ticked video or picture rows.
    int AdvertsReady() const;
    // Before a song takes the screen: the advert video's place (when its view keeps the last
    // position) becomes the layer's pending request, and with bFlag the interlude's second.
    void SaveResumePositions(int bFlag);
    // ---- Help: online update and restarts ----
    void AddHelpUpdateCommands(QMenu* pHelp);
    void AddHelpRestartCommands(QMenu* pHelp);
    // 32850 "User Manual Upgrade", 32835 "Online Upgrade", 32818 "Online Downgrade".
    void OnHelpUpdate(int nCommand);
    void OnHelpRestartTrellis();
    void OnHelpRestartViewcast();
    void OnHelpRestartCustomerInterface();
    // The screen window to the front, then the web connect and mixer states for the phones.
    void SendWebStatesAfterRestart();
    QString RestartProgramPath() const;
    void SetRestartProgram(const QString& strProgram) { m_strRestartProgram = strProgram; }

private:
    QString m_strRestartProgram;  // default: empty, "KT420Mini" beside the running program
public:
    // ---- song index after the settings ----
    // A new "Exchange index with" choice rebuilds the index and hands it to the touch lists.
    void RebuildSongIndexAfterSettings(const CPrefsSettings& before, const CPrefsSettings& s);

    // ---- window timer steps ----
    // Timer 3000: the history countdown ran out while a song plays: the cloud service hears of a
    // played catalogue song, the history gets it and the coin mode charges it.
    void OnHistoryDue();
    // Timer 3000: a text slot's display time ran out.
    void EndTextSlot(int nSlot);
    // Timer 8000, start-up stage 5: the companions, the screen to the front, the queue restore and
    // the web clients' connect state.
    void OnStartupStage5();
    // Timer 3000: the web clients' notice runs out.
    void OnWebNoticeTick();
    // Timer 3004's steps after the load display: web play state, cursor, cloud progress, displays.
    void OnLoadTimerSteps();
    // The screen window shown full screen over the whole desktop.
    bool IsScreenCoveringDesktop() const;
    // A monitor came or went: the displays are looked at again 750 ms later.
    void ArmDeviceCheck(bool bSkip = false);
    // The desktop's monitor notices arm the check (once, at creation).
    void WatchDisplays();
    // The monitors the desktop reports now, one line each.
    static QStringList ProbeDisplays();
    // The cloud downloads' "CLOUD Buffering..." box: made when needed, destroyed while the screen
    // covers the desktop; null while there is none.
    CFileProgress* PrepareCloudProgress(bool bDestroy);
    CFileProgress* CloudProgress() const;
    static constexpr int kCloudProgressMax = 20;

private:
    QPointer<CFileProgress> m_pCloudProgress;

protected:
    void closeEvent(QCloseEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;
    void changeEvent(QEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;
    void moveEvent(QMoveEvent* pEvent) override;
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    void PostPlayState(int nCode, LPARAM lParam);
    void PostPlayStateText(const char* szState) { PostPlayState(PLAYSTATE_STATE, reinterpret_cast<LPARAM>(szState)); }
    void ResetForOpen(CMediaSource* pSource);
    void AppendMediaSource(CMediaSource* pSource);
    bool RefillBuffer(CMediaSource* pHead, DWORD now);
    void ReportEndOfStream(CMediaSource* pHead, const char* szText);
    // The automatic gain's level to the equaliser's display when it moved (timer thread).
    void ReportGain(const CEqualizerUnit& unit);
    void StartFadeIn(CMediaSource* pSource, DWORD msLength, float fFrom);
    bool WaitForFade(CMediaSource* pSource, DWORD msLimit);
    void WaitForTick();
    void PlayNextAfterEnd(int nReason);
    void SetTempoSteps(int nSteps);
    void ResetPanelShifts();
    DWORD Now() const { return m_clock.Now(); }
    static const char* StateTextOf(LPARAM lParam) { return reinterpret_cast<const char*>(lParam); }

    void OnStartupStage3();
    void OnStartupStage4();
    void HandleServerPacket(const server::Packet& p);
    void OnServerQueue(const server::Packet& p);
    void OnContestVote(uint32_t nAddress, int nVote, uint32_t nWeightRequest);
    void DropServerSocket();
    void ReadToolsSettings();
    void OnLoadTimer();

    mutable std::mutex m_mutex;
    std::vector<int> m_stages;
    std::unique_ptr<CSystemLoadMonitor> m_pSystemLoad;
    QLabel* m_pLoadPane = nullptr;
    int m_nFrameCount = 0;
    qint64 m_msFrameCountStart = 0;
    // Counts the frame; a screen that moves yet gets one frame a second for ten seconds on a black
    // frame has its device rebuilt.
    void WatchFrameRate(bool bMoving);
    int m_nLowFpsSeconds = 0;
    bool m_bFpsSecondStill = false;
    int m_nRenders = 0;
    // The idle screen last drawn: its state's key (0 while it moves), the render events seen, and when.
    quint64 IdleSceneKey(const CFrameLayers& layers);
    quint64 m_nLastIdleScene = 0;
    int m_nLastRenderEvents = -1;

    // Serialises the internal command message, the panel commands and the play-state update.
    std::recursive_mutex m_hFrameMutex;
    bool m_bCommandBusy = false;
    // Where the queue's lock was, so that it outlives what is declared after it.
    CFrameMediaQueue m_mediaQueue;
    std::unique_ptr<CSoundManager> m_pSoundManager;
    std::unique_ptr<CAudioManager> m_pAudioManager;
    IFrameScreen* m_pScreen = nullptr;
    QProgressBar* m_pProgressBar = nullptr;
    std::unique_ptr<CDrawScreen> m_pDrawScreen;
    std::unique_ptr<CDrawScreenLayers> m_pScreenLayers;
    ScreenFrameState m_screenState;

    platform::PeriodicTimer m_vedoradavaTimer;

    CSongList* m_pPlayList = nullptr;
    CSongList* m_pQueueList = nullptr;
    CSongList* m_pServerList = nullptr;
    CMainFrameListServices m_listServices;
    // The frame's sections, in the order of the start-up stages.
    CFrameUtilities m_utilities;
    CFrameDeviceLists m_devices;
    CFrameDiscs m_discs;
    CFrameRecorder m_recorder;
    CFrameScreenExtras m_screenExtras;
    CFrameServerLink m_serverLink;
    CFrameContest m_contest;
    CFrameNumberEntry m_numberEntry;
    CFramePanel m_panel;
    CFramePlaybackClock m_clock;
    CFrameSongState m_song;
    // Last, so that it goes first: its links and companions act on everything above.
    std::unique_ptr<CFrameRemote> m_pRemote;
};
