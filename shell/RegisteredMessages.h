#pragma once
// The registered window messages by which the program's windows, worker threads, tool runners and
// the programs beside it talk to one another. Each is registered by name when the program starts; the
// same name gives the same number in every module. Messages that carry text carry it as a QString
// payload (platform::MakePayload<QString>), never as a pointer in a parameter.
#include <QString>

#include "platform/Messages.h"
#include "platform/WinTypes.h"

namespace regmsg {

// The three name endings: end notices, line notices, the others.
inline constexpr const char kszGuidEnd[] = "{D741F7E0-9F58-11d5-A043-006067718D04}";
inline constexpr const char kszGuidLine[] = "{D741F7E1-9F58-11d5-A043-006067718D04}";
inline constexpr const char kszGuidOther[] = "{D741F7E2-9F58-11d5-A043-006067718D04}";

inline constexpr const char kszUpmHandle[] = "UPM_HANDLE-{D741F7E2-9F58-11d5-A043-006067718D04}";
inline constexpr const char kszUpmLine[] = "UPM_LINE-{D741F7E1-9F58-11d5-A043-006067718D04}";
inline constexpr const char kszUpmFinished[] = "UPM_FINISHED-{D741F7E0-9F58-11d5-A043-006067718D04}";
inline constexpr const char kszUpmCmdProcessHandle[] = "UPM_CMD_PROCESS_HANDLE-{D741F7E2-9F58-11d5-A043-006067718D04}";
inline constexpr const char kszUpmCmdLine[] = "UPM_CMD_LINE-{D741F7E1-9F58-11d5-A043-006067718D04}";
inline constexpr const char kszUpmCmdFinished[] = "UPM_CMD_FINISHED-{D741F7E0-9F58-11d5-A043-006067718D04}";
inline constexpr const char kszUpmMsgProcessHandle[] = "UPM_MSG_PROCESS_HANDLE-{D741F7E2-9F58-11d5-A043-006067718D04}";
inline constexpr const char kszUpmMsgLine[] = "UPM_MSG_LINE-{D741F7E1-9F58-11d5-A043-006067718D04}";
inline constexpr const char kszUpmMsgFinished[] = "UPM_MSG_FINISHED-{D741F7E0-9F58-11d5-A043-006067718D04}";
inline constexpr const char kszUwmKeyboardUserMsg[] = "UWM_KEYBOARD_USER_MSG";
inline constexpr const char kszUwmTouchHandle[] = "UWM_TOUCH_HANDLE-{DC6F5007-B6A8-4a4e-9ACD-4ABC317A674D}";
inline constexpr const char kszUpmWebserverHandleMsg[] =
    "UPM_WEBSERVER_HANDLE_MSG-{D741F7E2-9F58-11d5-A043-006067718D04}";
inline constexpr const char kszUpmMaildialogHandleMsg[] =
    "UPM_MAILDIALOG_HANDLE_MSG-{D741F7E2-9F58-11d5-A043-006067718D04}";
inline constexpr const char kszUpmWebsocketFrame[] = "UPM_WEBSOCKET_FRAME-{D741F7E2-9F58-11d5-A043-006067718D04}";
inline constexpr const char kszUpmWhdumpHandleMsg[] = "UPM_WHDUMP_HANDLE_MSG-{D741F7E2-9F58-11d5-A043-006067718D04}";
inline constexpr const char kszSerialWndDefaultComMsg[] = "CSerialWnd_DefaultComMsg";

inline UINT Register(const char* pszName)
{
    return platform::RegisterWindowMessage(QString::fromLatin1(pszName));
}

// Registered once when the program starts, before any window exists.
inline const UINT UPM_HANDLE = Register(kszUpmHandle);
inline const UINT UPM_LINE = Register(kszUpmLine);
inline const UINT UPM_FINISHED = Register(kszUpmFinished);
inline const UINT UPM_CMD_PROCESS_HANDLE = Register(kszUpmCmdProcessHandle);
inline const UINT UPM_CMD_LINE = Register(kszUpmCmdLine);
inline const UINT UPM_CMD_FINISHED = Register(kszUpmCmdFinished);
inline const UINT UPM_MSG_PROCESS_HANDLE = Register(kszUpmMsgProcessHandle);
inline const UINT UPM_MSG_LINE = Register(kszUpmMsgLine);
inline const UINT UPM_MSG_FINISHED = Register(kszUpmMsgFinished);
inline const UINT UWM_KEYBOARD_USER_MSG = Register(kszUwmKeyboardUserMsg);
inline const UINT UWM_TOUCH_HANDLE = Register(kszUwmTouchHandle);
inline const UINT UPM_WEBSERVER_HANDLE_MSG = Register(kszUpmWebserverHandleMsg);
inline const UINT UPM_MAILDIALOG_HANDLE_MSG = Register(kszUpmMaildialogHandleMsg);
inline const UINT UPM_WEBSOCKET_FRAME = Register(kszUpmWebsocketFrame);
inline const UINT UPM_WHDUMP_HANDLE_MSG = Register(kszUpmWhdumpHandleMsg);
inline const UINT CSerialWnd_DefaultComMsg = Register(kszSerialWndDefaultComMsg);

// The parameters the crash filter's notice carries.
inline constexpr WPARAM kWhdumpNoticeWParam = 1;
inline constexpr LPARAM kWhdumpNoticeLParam = 42330;  // 0xA55A

}  // namespace regmsg
