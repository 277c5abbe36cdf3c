#pragma once
// The messages of the mixer link: traces and socket state posted to the mixer view, and the notice the
// view posts to the main frame when a mixer value changes.
#include "platform/ThreadNotify.h"
#include "platform/WinTypes.h"

// lParam unused; the trace text travels as a QString payload, owned by the message.
constexpr UINT WM_MIXER_LOG = WM_USER + 0x111;
// lParam 1 connected, 0 closed or failed.
constexpr UINT WM_SOCKET_STATE = WM_USER + 0x112;

// WM_USER_THREAD_NOTIFY case NOTIFY_MIXER_UPDATE, a mixer value change: lParam is the serial parameter
// number 0-19, or 0 from the TCP side.

// SendToTapboard code of the device state and update lines, and "every touch-list window".
constexpr int kTapboardMixerCode = 1007;
constexpr DWORD kTapboardAllWindows = 0xFFFFFFFFu;
