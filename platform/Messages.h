#pragma once
// Window messages between the program's objects and threads.
//
// A receiver is a QObject (often a QWidget) that registers once and gets a handle (HWND). The handle
// is a number in a table, never a pointer, so IsWindow / PostMessage / SendMessage on a receiver that
// is gone fail cleanly. Every message reaches the receiver's one entry point, WindowProc, on the
// receiver's own thread.
//
// A heap block that travels with a message is an owned payload beside it: the receiver reads it (or
// takes it over) while the message is dispatched, and a message that is never delivered (receiver
// gone, queue dropped at exit) frees it as well. wParam and lParam stay plain numbers.
#include <QString>

#include <functional>
#include <memory>
#include <utility>

#include "platform/WinTypes.h"

class QObject;

namespace platform {

// ---- payloads --------------------------------------------------------------------------------------

struct MessagePayload {
    virtual ~MessagePayload() = default;
};

template <class T>
struct PayloadOf : MessagePayload {
    template <class... A>
    explicit PayloadOf(A&&... args) : value(std::forward<A>(args)...)
    {
    }
    T value;
};

template <class T, class... A>
std::unique_ptr<MessagePayload> MakePayload(A&&... args)
{
    return std::make_unique<PayloadOf<T>>(std::forward<A>(args)...);
}

// The payload of the message being dispatched on this thread (null when it has none or outside a
// dispatch). It stays owned by the message and is freed after WindowProc returns.
MessagePayload* CurrentPayload();

// The payload's value when it is a PayloadOf<T>, else null.
template <class T>
T* CurrentPayloadAs()
{
    auto* p = dynamic_cast<PayloadOf<T>*>(CurrentPayload());
    return p ? &p->value : nullptr;
}

// Takes the payload of the current message over (a receiver that keeps the block beyond its handler).
std::unique_ptr<MessagePayload> TakeCurrentPayload();

// ---- receivers -------------------------------------------------------------------------------------

class IWindowProc {
public:
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) = 0;

protected:
    ~IWindowProc() = default;
};

struct WindowClassInfo {
    QString strClass;  // what FindWindow looks for; may be empty
    QString strTitle;
    bool bTopLevel = false;  // reached by PostMessageToTopLevelWindows
};

// Registers pObject (its WindowProc is pProc) and returns its handle. Call it on the object's own
// thread. The registration ends with UnregisterWindow or when the object is destroyed.
HWND RegisterWindow(QObject* pObject, IWindowProc* pProc, const WindowClassInfo& info = {});
void UnregisterWindow(HWND hWnd);

// True while the handle names a live receiver (in this process, or another program's window found
// by FindWindow that still answers).
BOOL IsWindow(HWND hWnd);

// The receiver object of a handle in this process, or null.
QObject* WindowObject(HWND hWnd);

// The class a receiver of this process registered with; empty for any other handle.
QString WindowClassName(HWND hWnd);

// The first live receiver of this process with the class (and, when given, the title); null when none.
// FindWindow (platform/LocalBridge.h) also looks at other programs.
HWND FindLocalWindow(const QString& strClass, const QString& strTitle = QString());

// ---- posting and sending ---------------------------------------------------------------------------

// Queues the message to the receiver's thread and returns at once; safe from any thread. FALSE (and the
// payload freed) when the handle is not a window.
BOOL PostMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam,
                 std::unique_ptr<MessagePayload> pPayload = nullptr);

// Calls WindowProc directly on the receiver's thread, or queues it there and waits for the result.
// While it waits, messages that other threads send to this thread are served, so two threads that
// send to each other do not lock up. 0 when the handle is not a window.
LRESULT SendMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam,
                    std::unique_ptr<MessagePayload> pPayload = nullptr);

// As SendMessage, giving up after msTimeout; FALSE on time-out or when the handle is not a window.
BOOL SendMessageTimeout(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam, DWORD msTimeout, LRESULT* pResult,
                        std::unique_ptr<MessagePayload> pPayload = nullptr);

// Posts to every live top-level receiver of this process; fnMakePayload (when given) makes each its
// own payload. Returns the number of receivers reached.
int PostMessageToTopLevelWindows(UINT message, WPARAM wParam, LPARAM lParam,
                                 const std::function<std::unique_ptr<MessagePayload>()>& fnMakePayload = {});

// The default handling of a message nobody took: 0.
LRESULT DefWindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

// ---- registered messages ---------------------------------------------------------------------------

// The same number for the same name (without regard to case) within the process, from 0xC000 up;
// 0 for an empty name or when the range is used up.
UINT RegisterWindowMessage(const QString& strName);
// The name a registered number was given, empty for any other number.
QString RegisteredMessageName(UINT message);

// ---- timers ----------------------------------------------------------------------------------------

// Starts (or restarts) timer nIDEvent of the window: WM_TIMER with wParam nIDEvent reaches WindowProc
// on the window's thread every msElapse. Returns nIDEvent (1 for id 0), 0 when the handle is not a window.
UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT msElapse);
BOOL KillTimer(HWND hWnd, UINT_PTR nIDEvent);

// ---- a mix-in for receiver classes ----------------------------------------------------------------

// class CFoo : public QWidget, public platform::CMessageWindow { ... };
// CFoo() { CreateMessageWindow(this, {"FooClass"}); }
// The default WindowProc gives WM_TIMER to OnTimer and closes a widget on WM_CLOSE.
class CMessageWindow : public IWindowProc {
public:
    CMessageWindow() = default;
    CMessageWindow(const CMessageWindow&) = delete;
    CMessageWindow& operator=(const CMessageWindow&) = delete;

    HWND GetSafeHwnd() const { return m_hWnd; }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    virtual void OnTimer(UINT_PTR nIDEvent) {}

    UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT msElapse) { return platform::SetTimer(m_hWnd, nIDEvent, msElapse); }
    BOOL KillTimer(UINT_PTR nIDEvent) { return platform::KillTimer(m_hWnd, nIDEvent); }
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0,
                     std::unique_ptr<MessagePayload> pPayload = nullptr)
    {
        return platform::PostMessage(m_hWnd, message, wParam, lParam, std::move(pPayload));
    }
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0,
                        std::unique_ptr<MessagePayload> pPayload = nullptr)
    {
        return platform::SendMessage(m_hWnd, message, wParam, lParam, std::move(pPayload));
    }

protected:
    ~CMessageWindow();
    void CreateMessageWindow(QObject* pSelf, const WindowClassInfo& info = {});
    void DestroyMessageWindow();

private:
    QObject* m_pSelf = nullptr;
    HWND m_hWnd = nullptr;
};

// Handle <-> number, for logs and for the bridge to other programs.
inline UINT_PTR HandleValue(HWND hWnd)
{
    return reinterpret_cast<UINT_PTR>(hWnd);
}
inline HWND HandleFromValue(UINT_PTR v)
{
    return reinterpret_cast<HWND>(v);
}

// Used by the bridge to other programs (platform/LocalBridge.h): a handle that stands for a window of
// another program, and the hooks that carry messages to it.
struct RemoteWindowHooks {
    std::function<bool(const QString& strSocket)> fnAlive;
    std::function<bool(const QString& strSocket, UINT message, WPARAM wParam, LPARAM lParam)> fnPost;
    std::function<bool(const QString& strSocket, UINT message, WPARAM wParam, LPARAM lParam, DWORD msTimeout,
                       LRESULT* pResult)>
        fnSend;
};
void SetRemoteWindowHooks(RemoteWindowHooks hooks);
HWND RegisterRemoteWindow(const QString& strClass, const QString& strSocket);

}  // namespace platform
