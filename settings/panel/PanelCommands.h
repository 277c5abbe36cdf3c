#pragma once
// The panel command codes: WM_USER_THREAD_NOTIFY case NOTIFY_PANEL_COMMAND with the code in the high
// word of wParam. Slider and step commands carry MAKELONG(flag, position) in lParam: flag 1 applies
// the position, flag 0 says the user is still dragging.
#include "platform/WinTypes.h"

namespace panelcmd {

constexpr WORD NOTIFY_PANEL_COMMAND = 4;

enum : WORD {
    PLAY = 3,
    PAUSE = 4,
    STOP = 6,
    PREV = 7,
    NEXT = 8,
    REPEAT = 9,
    BACKGROUND = 10,
    FOREGROUND = 11,
    SCREEN = 12,
    VOCAL = 13,
    RANDOM = 14,
    EQ_AUDIO = 15,
    PLAY_MODE = 16,
    FANFARE_TAB = 28,
    POSITION = 31,
    VOLUME = 32,
    TEMPO = 33,
    PITCH = 34,
    SYNC = 35,
    FANFARE_PLAY = 75,
    FANFARE_STOP = 76,
    FANFARE_SCORE = 81,
    RECORD = 86,
    INTERLUDE_VOLUME = 104,
};

constexpr WPARAM PanelWParam(WORD nCode) { return MAKELONG(NOTIFY_PANEL_COMMAND, nCode); }
constexpr LPARAM SliderLParam(int nFlag, int nPos)
{
    return static_cast<LPARAM>(MAKELONG(static_cast<WORD>(nFlag), static_cast<WORD>(nPos)));
}

}  // namespace panelcmd
