#pragma once
// Message queues of worker threads that have no Qt event loop: the owner posts to the thread by its
// id, the thread waits in GetMessage and ends when it gets WM_QUIT.
//
// A thread has a queue once it called EnsureThreadMessageQueue, GetMessage or PeekMessage; posting to
// a thread without one fails, so a worker creates its queue before it tells its owner it is running.
#include <memory>

#include "platform/Messages.h"
#include "platform/WinTypes.h"

namespace platform {

struct MSG {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    DWORD time = 0;  // ms of the steady clock when posted
    std::unique_ptr<MessagePayload> pPayload;
};

constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;

// The calling thread's id (the kernel's thread id), as PostThreadMessage takes it.
DWORD GetCurrentThreadId();

// Creates the calling thread's queue when it has none. The queue is removed when the thread ends;
// messages still in it are freed with their payloads.
void EnsureThreadMessageQueue();

// FALSE (payload freed) when the thread has no queue.
BOOL PostThreadMessage(DWORD idThread, UINT message, WPARAM wParam, LPARAM lParam,
                       std::unique_ptr<MessagePayload> pPayload = nullptr);

// Waits for the next message of the calling thread's queue whose number lies in [nFilterMin,
// nFilterMax] (both 0: any); FALSE when it is WM_QUIT, else TRUE. WM_QUIT is always taken.
BOOL GetMessage(MSG* pMsg, HWND hWnd = nullptr, UINT nFilterMin = 0, UINT nFilterMax = 0);

// As GetMessage without waiting: FALSE when no message is there.
BOOL PeekMessage(MSG* pMsg, HWND hWnd, UINT nFilterMin, UINT nFilterMax, UINT nRemove);

// Waits at most msTimeout for a message to arrive in the calling thread's queue; TRUE when one waits.
BOOL WaitThreadMessage(DWORD msTimeout);

// Posts WM_QUIT (wParam = nExitCode) to the calling thread's own queue.
void PostQuitMessage(int nExitCode);

}  // namespace platform
