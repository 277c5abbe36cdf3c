#pragma once
// Messages between programs: a window that other programs must find listens on a local socket named
// after its window class in the runtime folder (mode 0600; a peer of another user is refused).
// FindWindow finds such windows in this process first, then in other programs of the user.
//
// Only numbers and copied bytes cross: WM_COPYDATA goes as (dwData, bytes) and is answered with the
// receiver's result; WM_CLOSE asks a window to close; any other message reaches a window only when it
// allowed that message by name and then with plain numbers. Nothing another program sends can make the
// receiver read or free a pointer of the sender's.
#include <QString>

#include "platform/Messages.h"
#include "platform/WinTypes.h"

namespace platform {

struct COPYDATASTRUCT {
    UINT_PTR dwData = 0;
    DWORD cbData = 0;
    const void* lpData = nullptr;
};

// The window of that class (title only matched in this process); null when none answers.
HWND FindWindow(const QString& strClass, const QString& strTitle = QString());

// Starts listening for other programs on the window's class socket; call on the window's thread (it
// needs an event loop). False when the window has no class, another live program already listens on
// that class, or the socket cannot be made. The listening ends with the window.
bool ListenForOtherPrograms(HWND hWnd);

// Lets other programs post or send this message (a registered message by its name, or a fixed
// number) to the window, with wParam and lParam as plain numbers. Call after ListenForOtherPrograms.
void AllowMessageFromOtherPrograms(HWND hWnd, UINT message);

// The socket path of a window class (whether anything listens there or not).
QString WindowClassSocketPath(const QString& strClass);

// What other programs may cost a listening window: this many connections at once, and this many
// bytes read but not yet handled over all of them (one frame holds at most 16 MiB of data). A
// connection beyond either is closed, with a log line.
constexpr int kMaxBridgeConnections = 32;
constexpr qint64 kMaxBridgePendingBytes = 40LL * 1024 * 1024;

// How long a send to another program waits for its answer when the caller gives no time-out.
constexpr DWORD kRemoteSendTimeoutMs = 5000;

}  // namespace platform
