#pragma once
// The cases of WM_USER_THREAD_NOTIFY (platform/WinTypes.h), the low word of its wParam; the high word
// is the case's code. Cases 2, 9 and 13 have no poster.
constexpr int NOTIFY_STARTUP_STAGE3 = 1;  // before the main window is shown
constexpr int NOTIFY_PLAY_STATE = 3;
constexpr int NOTIFY_PANEL_COMMAND = 4;  // the code is the panel command
constexpr int NOTIFY_CDG_PACKETS = 5;    // lParam: a subcode block the receiver frees
constexpr int NOTIFY_PLAY_FILE = 6;
constexpr int NOTIFY_PROGRESS = 7;
constexpr int NOTIFY_SWITCH_VIEW = 8;  // the code says which list changed
constexpr int NOTIFY_QUEUE = 10;
constexpr int NOTIFY_STARTUP_STAGE4 = 11;  // after the main window is shown
constexpr int NOTIFY_ROTATION_TREE = 12;
constexpr int NOTIFY_MIXER_UPDATE = 14;
