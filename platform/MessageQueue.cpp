/*
 * Gives a thread its own message queue on first use and lets any thread post to it by thread id.
 * Posting finds the queue in a shared map and wakes its owner, which takes messages out in order
 * through an optional filter. The map and each queue have separate locks, and posting never holds
 * both at once.
 */
#include "platform/MessageQueue.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <unordered_map>

namespace platform {
namespace {

struct ThreadQueue {
    std::mutex mutex;
    std::condition_variable cv;
    std::deque<MSG> messages;
};

std::mutex g_queuesMutex;
// Shared ownership keeps a queue valid for a poster that looked it up just before its thread
// ended.
std::unordered_map<DWORD, std::shared_ptr<ThreadQueue>> g_queues;

DWORD NowMs()
{
    using namespace std::chrono;
    return static_cast<DWORD>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Owns the thread's queue for the thread's lifetime.
struct QueueHolder {
    std::shared_ptr<ThreadQueue> pQueue;
    DWORD idThread = 0;
    ~QueueHolder()
    {
        if (!pQueue)
            return;
        std::lock_guard lock(g_queuesMutex);
        auto it = g_queues.find(idThread);
        // The system may reuse a thread id, so the entry is erased only if it is still this
        // thread's queue.
        if (it != g_queues.end() && it->second == pQueue)
            g_queues.erase(it);
    }
};

thread_local QueueHolder t_holder;

ThreadQueue& MyQueue()
{
    EnsureThreadMessageQueue();
    return *t_holder.pQueue;
}

bool Matches(const MSG& m, HWND hWnd, UINT nMin, UINT nMax)
{
    // WM_QUIT passes every filter, or a loop reading with a filter might never end.
    if (m.message == WM_QUIT)
        return true;
    if (hWnd && m.hwnd != hWnd)
        return false;
    // Both bounds zero means no filter on the number.
    if (nMin == 0 && nMax == 0)
        return true;
    return m.message >= nMin && m.message <= nMax;
}

// Caller holds the queue's mutex.
bool TakeMatching(ThreadQueue& q, MSG* pMsg, HWND hWnd, UINT nMin, UINT nMax, bool bRemove)
{
    // The oldest match wins; messages skipped by the filter keep their places.
    for (auto it = q.messages.begin(); it != q.messages.end(); ++it) {
        if (!Matches(*it, hWnd, nMin, nMax))
            continue;
        if (bRemove) {
            *pMsg = std::move(*it);
            q.messages.erase(it);
        } else if (pMsg) {
            // The message stays queued and keeps its payload, which has a single owner, so a peek
            // gets the plain fields only. With a null pMsg it just tells whether there is a match.
            pMsg->hwnd = it->hwnd;
            pMsg->message = it->message;
            pMsg->wParam = it->wParam;
            pMsg->lParam = it->lParam;
            pMsg->time = it->time;
            pMsg->pPayload.reset();
        }
        return true;
    }
    return false;
}

}  // namespace

DWORD GetCurrentThreadId()
{
    static thread_local const DWORD t_id = static_cast<DWORD>(::syscall(SYS_gettid));
    return t_id;
}

void EnsureThreadMessageQueue()
{
    if (t_holder.pQueue)
        return;
    t_holder.pQueue = std::make_shared<ThreadQueue>();
    t_holder.idThread = GetCurrentThreadId();
    std::lock_guard lock(g_queuesMutex);
    g_queues[t_holder.idThread] = t_holder.pQueue;
}

BOOL PostThreadMessage(DWORD idThread, UINT message, WPARAM wParam, LPARAM lParam,
                       std::unique_ptr<MessagePayload> pPayload)
{
    std::shared_ptr<ThreadQueue> pQueue;
    {
        std::lock_guard lock(g_queuesMutex);
        auto it = g_queues.find(idThread);
        if (it == g_queues.end())
            return FALSE;
        pQueue = it->second;
    }
    MSG m;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = NowMs();
    m.pPayload = std::move(pPayload);
    {
        std::lock_guard lock(pQueue->mutex);
        pQueue->messages.push_back(std::move(m));
    }
    pQueue->cv.notify_all();
    return TRUE;
}

BOOL GetMessage(MSG* pMsg, HWND hWnd, UINT nFilterMin, UINT nFilterMax)
{
    if (!pMsg)
        return -1;
    ThreadQueue& q = MyQueue();
    std::unique_lock lock(q.mutex);
    // Any post wakes the waiter, also one the filter rejects, so the queue is searched again each
    // time.
    while (!TakeMatching(q, pMsg, hWnd, nFilterMin, nFilterMax, true))
        q.cv.wait(lock);
    return pMsg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL PeekMessage(MSG* pMsg, HWND hWnd, UINT nFilterMin, UINT nFilterMax, UINT nRemove)
{
    ThreadQueue& q = MyQueue();
    std::lock_guard lock(q.mutex);
    if ((nRemove & PM_REMOVE) && !pMsg)
        return FALSE;
    return TakeMatching(q, pMsg, hWnd, nFilterMin, nFilterMax, (nRemove & PM_REMOVE) != 0) ? TRUE : FALSE;
}

BOOL WaitThreadMessage(DWORD msTimeout)
{
    ThreadQueue& q = MyQueue();
    std::unique_lock lock(q.mutex);
    // Looks for any message, without a filter, and removes none; returns at once if one is already
    // waiting.
    return q.cv.wait_for(lock, std::chrono::milliseconds(msTimeout), [&] { return !q.messages.empty(); }) ? TRUE
                                                                                                          : FALSE;
}

void PostQuitMessage(int nExitCode)
{
    // The quit message goes to the end: with two messages queued, an unfiltered GetMessage returns
    // both before it returns FALSE.
    EnsureThreadMessageQueue();
    PostThreadMessage(GetCurrentThreadId(), WM_QUIT, static_cast<WPARAM>(nExitCode), 0);
}

}  // namespace platform
