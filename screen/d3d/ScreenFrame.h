#pragma once
// What the screen windows read of the main frame and ask of it. The main frame implements
// IScreenFrame and registers itself with SetScreenFrame; tests register a fake.
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <vector>

#include "platform/WinTypes.h"

// One of the frame's text bands (singer-call messages, panel feedback, "Next Song"): the fields the
// screen uses.
struct CTextBand {
    int m_nIndex = 0;  // overlay texture and layout slot 0..3
    BOOL m_bActive = FALSE;
    int m_nCountdown = 0;       // ticks left; the frame's timer counts it down
    int m_nLastCountdown = -1;  // the countdown the last frame saw
    BOOL m_bCentred = FALSE;
    float m_fPlacement = 0;  // 0 slide in, -1 centred, other scaled from 640 x 480
    float m_fVertical = 0;   // fraction of the screen height; negative measures to the bottom edge
};

// Frame state read by the render pass.
struct ScreenFrameState {
    int m_nPlayState = 0;       // 0 stopped, 1 playing, 2 paused
    int m_nScreenKind = 0;      // 0 none, 1 lyrics picture, 2 video
    int m_nBackgroundMode = 1;  // [PanelControl] bToggleBackG: 0 none, 1 picture, 2 camera
    BOOL m_bForeground = TRUE;  // [PanelControl] bToggleForeG
    int m_nZoomFilter = 1;      // [PanelControl] bZoomFilter
    int m_nBackgroundFit = 0;   // 0 by background mode, 2 fitted camera, other fitted picture
    QString m_strCustomBackground;
    BOOL m_bRenderEnabled = TRUE;  // the program-wide render gate

    BOOL m_bScoreOverlay = FALSE;  // the after-song overlay object exists
    BOOL m_bScoreShown = FALSE;
    BOOL m_bNextSingerShown = FALSE;

    std::array<CTextBand, 3> m_arrTextBands{};

    // Jukebox texts.
    BOOL m_bProgramMode = TRUE;  // [Settings] bProgramMode
    BOOL m_bNonSongPlayback = FALSE;
    BOOL m_bSuppressStandby = FALSE;
    BOOL m_bReserveMode = FALSE;
    BOOL m_bNotice = FALSE;
    QString m_strNotice;  // "first|second"
    BOOL m_bPowerPrompt = FALSE;
    BOOL m_bPowerShown = FALSE;
    QString m_strPowerCode;  // digits typed so far
    int m_nPowerBlink = 0;
    int m_nSelectedNumber = 0;
    QString m_strSongText;      // "title|artist|..." of the selected song
    QString m_strStandbyText;   // "|"-separated lines
    int m_nHighlightLine = -1;  // the song list's highlighted line among the standby lines
    BOOL m_bHighlight = FALSE;
    BOOL m_bCoinMode = FALSE;
    BOOL m_bInsertMoney = FALSE;
    int m_nCredits = 0;
    BOOL m_bCreditChanged = FALSE;
    int m_nCoinsPerSong = 0;
    double m_dKaraokePrice = 0;
    double m_dJukeboxPrice = 0;
    std::vector<uint32_t> m_arrQueuedNumbers;
    BOOL m_bRecording = FALSE;
    int m_nHighestSongNumber = 0;
};

class IScreenFrame {
public:
    virtual ScreenFrameState& ScreenState() = 0;
    // Sets the frame's "Thread render Event".
    virtual void SetRenderEvent() = 0;
    virtual QString FormatSongNumber(int nNumber) = 0;
    virtual QString GetSelectPrompt() = 0;
    // The capture region for the outside screen recorder (after a drag or a toggle).
    virtual void UpdateCaptureRegion() = 0;
    // A text to both touch-screen list windows (WM_COPYDATA code).
    virtual void SendTouchListText(DWORD dwCode, const QString& strText) = 0;
    // The application's main window, told of a device that came back after a loss.
    virtual HWND GetMainWindowHandle() = 0;

protected:
    ~IScreenFrame() = default;
};

void SetScreenFrame(IScreenFrame* pFrame);
IScreenFrame* GetScreenFrame();
