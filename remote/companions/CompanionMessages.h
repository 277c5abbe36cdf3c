#pragma once
// The WM_COPYDATA commands of the touch-screen list and the remote-control program, and what the
// player sends to the remote control (lamps and the two-line LCD).
//
// CCompanionMessages holds the state this exchange owns (remote-enable flag, pending requests, LCD
// cache, the touch-list active flags and their countdown) and acts on the main frame through
// ICompanionFrame, so the frame's OnCopyData only hands the message over.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

#include "platform/LocalBridge.h"
#include "platform/WinTypes.h"

// Codes of the companion messages.
constexpr UINT_PTR COPYDATA_QUEUE_CONTROL = 1001;
constexpr UINT_PTR COPYDATA_LIST_SELECT = 1002;
constexpr UINT_PTR COPYDATA_KEY_COMMAND = 1004;
constexpr UINT_PTR COPYDATA_SETTING = 1007;
constexpr UINT_PTR COPYDATA_STATE_REQUEST = 1009;
constexpr UINT_PTR COPYDATA_SCREEN_SIZE = 1010;
constexpr UINT_PTR COPYDATA_REMOTE_REQUEST = 2001;
constexpr UINT_PTR COPYDATA_REMOTE_DISPLAY = 2002;
constexpr UINT_PTR COPYDATA_REMOTE_KEY = 2003;

// What the companion messages need of the main frame. Every member has a do-nothing default.
class ICompanionFrame {
public:
    virtual ~ICompanionFrame() = default;
    virtual HWND FrameHwnd() const { return nullptr; }

    // The server view's song list (index 0 means absent) and its records.
    virtual int FindServerSongIndex(int nNumber) { return 0; }
    virtual bool IsCloudSong(int nIndex) { return false; }
    virtual QString LocalMediaFile(int nIndex) { return {}; }
    virtual void SetRecordFileName(int nIndex, const QString& strFile) {}
    virtual void SetRecordFileFound(int nIndex, bool bFound) {}
    // The record's 64-byte request field (8-bit text).
    virtual void SetRecordRequest(int nIndex, const QByteArray& text) {}
    // WM_CLOUD_RESULT "queue" with the record.
    virtual void PostCloudQueue(int nIndex) {}
    virtual void ReserveSong(int nNumber, int nPitch, int nTempo, const QString& strSinger) {}

    // The queue.
    virtual void SelectList(int nList) {}
    virtual void DeleteAllQueueItems() {}
    virtual void MoveQueueItemByNumber(int nNumber, int nOperation) {}
    virtual int QueueCount() { return 0; }
    virtual void DpfServerUpdateKey(int a, int b, int nCount) {}

    // Keys and settings.
    virtual void OnHotKey(int nKey) {}
    virtual int FilterLockedKey(int nKey) { return nKey; }
    virtual bool HasEnteredSongNumber() { return false; }
    virtual void SetEnteredSongNumber(int nNumber) {}
    // Sends on the staff-call socket; false when it does not exist or is not connected.
    virtual bool SendStaffCall(const QByteArray& bytes) { return false; }
    virtual QString RoomName() { return {}; }
    virtual bool ProgramMode() { return false; }
    virtual bool CoinMode() { return false; }
    virtual void UpdateCoinCredit(int nKind, int nValue) {}
    virtual void SetRemoteNotice(const QString& strText, int n) {}
    virtual void SetVocalPosition(int n) {}
    virtual void SetVocalMode(int n) {}
    virtual void NotifyClientCommand(const QString& strCommand, int n) {}
    virtual void PostThreadNotify(WPARAM wParam, LPARAM lParam) {}
    virtual void SetRecordMode(int n) {}  // and saves it
    virtual bool IsMixerLinkOn() { return false; }
    virtual void ChangeMixerParameter(int nParameter, int nDelta) {}
    virtual void SetSlowFade(int n) {}
    virtual bool IsPlaying() { return false; }
    virtual bool IsPlayingOrPaused() { return false; }
    virtual int PlayKind() { return 0; }
    virtual void SeekSoundFile(int nSeconds) {}
    virtual void SetPositionSlider(int nSeconds) {}
    virtual void SetEditFocus(bool bFocus) {}
    virtual bool RemoconButton() { return true; }
    virtual bool RemoconBasicButton() { return false; }
    virtual int ControlLight() { return 0; }  // [PanelControl] nControlLight
    virtual QString FormatSongNumber(int nNumber) { return QString::number(nNumber); }

    // The touch lists.
    virtual QString FormatDeviceState(const QString& strReason) { return {}; }
    // Sends a code to the touch-list windows of the mask (1 first, 2 second).
    virtual void SendToTapboard(UINT_PTR nCode, const QString& strText, int nMask) {}
    virtual bool SecondaryCustomerInterface() { return false; }
    virtual void StartSecondTapboard() {}
    virtual void CloseSecondTapboard() {}
    virtual QString PlaylistIndexPath() { return {}; }
    virtual bool SmartScreenSetting() { return false; }
    // Takes a pending screen-size notice: true with the monitor's size, and the notice is cleared.
    virtual bool TakeScreenSizeNotice(int& nWidth, int& nHeight) { return false; }
    virtual QString StandbyTitle() { return {}; }
    virtual QString SelectTitle() { return {}; }
};

// The integer at the start of the text after leading blanks; conversion stops at the first non-digit.
int CompanionAtoI(const QString& strText);
// The text of a WM_COPYDATA: UTF-16LE up to its zero, never more than cbData bytes.
QString CopyDataText(const platform::COPYDATASTRUCT* pCds);

class CCompanionMessages {
public:
    explicit CCompanionMessages(ICompanionFrame& frame) : m_frame(frame) {}

    // The frame's WM_COPYDATA handler; always 0.
    LRESULT OnCopyData(HWND hSender, const platform::COPYDATASTRUCT* pCds);
    // The frame's one-second timer: counts the touch-list countdown down.
    void OnSecondTimer();

    // To the remote-control program ("PadlinkClass").
    BOOL SendToRemoteControl(UINT_PTR nCode, const QString& strText);
    void ControlEnable(const QString& strWord);
    void CommandString(const QString& strCommand, int nNumber);
    void LcdGotoString(int nColumn, int nRow, const QString& strText, int nAttribute);
    void ShowRemoteSongNumber(const QString& strText);
    void ShowRemoteCredits(int bShown, int nCount);
    void ShowRemoteTime(int nSeconds, int nFlag);
    void ShowRemotePlayState(const QString& strWord);
    void ShowRemoteLookupResult(int nNumber, const QString& strResult);
    void ResetRemoteLcd();
    void SendRemotePlayIndicator(const QString& strWord);
    void SendRemotePowerOff();

    // The fields of the remote's two-line LCD, in the order of the cache that keeps what each shows.
    enum LcdField { LCD_SONG_NUMBER, LCD_CREDITS, LCD_TIME, LCD_PLAY_STATE, LCD_LOOKUP, LCD_FIELD_COUNT };

    int m_bRemoteEnable = 0;
    int m_nPendingRequests = 0;
    std::optional<std::array<QString, LCD_FIELD_COUNT>> m_lcdCache;
    std::array<int, 2> m_nTouchActive{{0, 0}};
    int m_nTouchCountdown = 0;
    bool m_bTouchCountdown = false;

private:
    void OnQueueControl(const QString& strText);
    void OnListSelect(const QString& strText);
    void OnKeyCommand(const QString& strText);
    void OnSetting(const QString& strText);
    void OnStateRequest(const QString& strText);
    void OnRemoteRequest(const QString& strText);
    void OnRemoteKey(const QString& strText);
    void ShowLcdField(LcdField field, const QString& strCacheValue, const QString& strShown, int nColumn, int nRow);

    ICompanionFrame& m_frame;
};
