#pragma once
// The panel command codes: WM_USER_THREAD_NOTIFY case NOTIFY_PANEL_COMMAND with the code in the high
// word of wParam. Slider and step commands carry MAKELONG(flag, position) in lParam: flag 1 applies
// the position, flag 0 says the user is still dragging.
#include "platform/ThreadNotify.h"
#include "platform/WinTypes.h"

namespace panelcmd {

enum : WORD {
    OPEN = 1,       // lParam: the path text; opened, not played
    OPEN_PLAY = 2,  // lParam: the path text
    PLAY = 3,
    PAUSE = 4,
    NEXT_AFTER_END = 5,  // a song ended: the next one plays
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
    PLAY_MARKED = 26,  // lParam: the path text; the song after it follows at once
    SELECT_PATH = 22,  // lParam/text: the folder-tree path of a list (three variants)
    SAVE_LIST = 23,
    SELECT_LIST = 24,
    CALL_MESSAGE = 25,  // text: the upcoming-songs message
    FANFARE_TAB = 28,
    BROWSE_FOLDER = 29,  // text: a folder under "My Computer"
    POSITION = 31,
    VOLUME = 32,
    TEMPO = 33,
    PITCH = 34,
    SYNC = 35,
    EQ_ENABLE = 72,
    EQ_PREAMP = 73,
    EQ_GAINS = 74,  // the eight band gains travel as the message's payload
    FANFARE_PLAY = 75,
    FANFARE_STOP = 76,
    INTERLUDE_PLAY = 77,
    INTERLUDE_OFF = 78,
    INTERLUDE_NEXT = 79,
    MIDI_PARTS = 80,  // the six part levels travel as the message's payload
    FANFARE_SCORE = 81,
    RECORD = 86,
    INTERLUDE_VOLUME = 104,
    ADVERT_STOP = 108,
};

constexpr WPARAM PanelWParam(WORD nCode)
{
    return MAKELONG(NOTIFY_PANEL_COMMAND, nCode);
}
constexpr LPARAM SliderLParam(int nFlag, int nPos)
{
    return static_cast<LPARAM>(MAKELONG(static_cast<WORD>(nFlag), static_cast<WORD>(nPos)));
}

}  // namespace panelcmd
