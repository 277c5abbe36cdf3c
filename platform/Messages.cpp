#include "platform/Messages.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/LogSink.h"

namespace platform {
namespace {

// ---- the payload of the message being dispatched ---------------------------------------------------

thread_local std::unique_ptr<MessagePayload>* t_pCurrentPayload = nullptr;

class CurrentPayloadScope {
public:
    explicit CurrentPayloadScope(std::unique_ptr<MessagePayload>* p) : m_pSaved(t_pCurrentPayload)
    {
        t_pCurrentPayload = p;
    }
    ~CurrentPayloadScope() { t_pCurrentPayload = m_pSaved; }

private:
    std::unique_ptr<MessagePayload>* m_pSaved;
};

// ---- sent messages waiting for their receiver ----------------------------------------------------

struct SentMessage;

// Messages sent to the objects of one thread from other threads. A thread that waits in SendMessage
// serves its own inbox, so two threads sending to each other cannot lock up.
struct ThreadInbox {
    std::condition_variable cv;
    std::deque<std::shared_ptr<SentMessage>> items;
};

struct SentMessage {
    HWND hWnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    std::unique_ptr<MessagePayload> pPayload;
    std::atomic<bool> bClaimed{false};
    bool bDone = false;   // under g_sendMutex
    LRESULT lResult = 0;  // under g_sendMutex
    std::shared_ptr<ThreadInbox> pSenderInbox;
};

std::mutex g_sendMutex;
std::map<QThread*, std::shared_ptr<ThreadInbox>> g_inboxes;

std::shared_ptr<ThreadInbox> InboxOf(QThread* pThread)
{
    // Caller holds g_sendMutex.
    auto& p = g_inboxes[pThread];
    if (!p)
        p = std::make_shared<ThreadInbox>();
    return p;
}

void CompleteSent(SentMessage& sent, LRESULT lResult)
{
    std::lock_guard lock(g_sendMutex);
    sent.lResult = lResult;
    sent.bDone = true;
    if (sent.pSenderInbox)
        sent.pSenderInbox->cv.notify_all();
}

// ---- the handle table ------------------------------------------------------------------------------

class CMessagePort;

struct WindowEntry {
    QPointer<QObject> pObject;
    QPointer<CMessagePort> pPort;
    IWindowProc* pProc = nullptr;
    WindowClassInfo info;
    bool bRemote = false;
    QString strSocket;
};

std::mutex g_tableMutex;
std::unordered_map<UINT_PTR, WindowEntry> g_windows;
UINT_PTR g_nNextHandle = 0x10000;
RemoteWindowHooks g_remoteHooks;

int MessageEventType()
{
    static const int nType = QEvent::registerEventType();
    return nType;
}

class CMessageEvent final : public QEvent {
public:
    // A posted message.
    CMessageEvent(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam, std::unique_ptr<MessagePayload> p)
        : QEvent(static_cast<QEvent::Type>(MessageEventType())),
          m_hWnd(hWnd),
          m_message(message),
          m_wParam(wParam),
          m_lParam(lParam),
          m_pPayload(std::move(p))
    {
    }
    // A sent message from another thread.
    explicit CMessageEvent(std::shared_ptr<SentMessage> pSent)
        : QEvent(static_cast<QEvent::Type>(MessageEventType())), m_pSent(std::move(pSent))
    {
    }
    ~CMessageEvent() override
    {
        // Dropped without delivery (receiver gone, queue cleared): release a waiting sender.
        if (m_pSent && !m_pSent->bClaimed.exchange(true))
            CompleteSent(*m_pSent, 0);
    }

    HWND m_hWnd = nullptr;
    UINT m_message = 0;
    WPARAM m_wParam = 0;
    LPARAM m_lParam = 0;
    std::unique_ptr<MessagePayload> m_pPayload;
    std::shared_ptr<SentMessage> m_pSent;
};

IWindowProc* LiveProcOnThisThread(HWND hWnd)
{
    std::lock_guard lock(g_tableMutex);
    auto it = g_windows.find(HandleValue(hWnd));
    if (it == g_windows.end() || it->second.bRemote || !it->second.pObject)
        return nullptr;
    if (it->second.pObject->thread() != QThread::currentThread())
        return nullptr;
    return it->second.pProc;
}

LRESULT Dispatch(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam, std::unique_ptr<MessagePayload>* pPayload)
{
    IWindowProc* pProc = LiveProcOnThisThread(hWnd);
    if (!pProc)
        return 0;
    CurrentPayloadScope scope(pPayload);
    return pProc->WindowProc(message, wParam, lParam);
}

void RunSent(const std::shared_ptr<SentMessage>& pSent)
{
    const LRESULT lResult = Dispatch(pSent->hWnd, pSent->message, pSent->wParam, pSent->lParam, &pSent->pPayload);
    CompleteSent(*pSent, lResult);
}

// Serves the messages other threads sent to this thread's objects.
void ServeInbox(const std::shared_ptr<ThreadInbox>& pInbox)
{
    for (;;) {
        std::shared_ptr<SentMessage> pSent;
        {
            std::lock_guard lock(g_sendMutex);
            if (pInbox->items.empty())
                return;
            pSent = std::move(pInbox->items.front());
            pInbox->items.pop_front();
        }
        if (!pSent->bClaimed.exchange(true))
            RunSent(pSent);
    }
}

// Lives on the receiver's thread as a child of the receiver: takes the queued messages and owns the timers.
class CMessagePort final : public QObject {
public:
    CMessagePort(QObject* pParent, HWND hWnd) : QObject(pParent), m_hWnd(hWnd) {}
    ~CMessagePort() override
    {
        std::lock_guard lock(g_tableMutex);
        auto it = g_windows.find(HandleValue(m_hWnd));
        if (it != g_windows.end() && it->second.pPort == this)
            g_windows.erase(it);
    }

    bool event(QEvent* pEvent) override
    {
        if (pEvent->type() != MessageEventType())
            return QObject::event(pEvent);
        auto* pMsg = static_cast<CMessageEvent*>(pEvent);
        if (pMsg->m_pSent) {
            if (!pMsg->m_pSent->bClaimed.exchange(true))
                RunSent(pMsg->m_pSent);
        } else {
            Dispatch(pMsg->m_hWnd, pMsg->m_message, pMsg->m_wParam, pMsg->m_lParam, &pMsg->m_pPayload);
        }
        return true;
    }

    void StartTimer(UINT_PTR nIDEvent, UINT msElapse)
    {
        QTimer*& pTimer = m_timers[nIDEvent];
        if (!pTimer) {
            pTimer = new QTimer(this);
            pTimer->setTimerType(Qt::PreciseTimer);
            const HWND hWnd = m_hWnd;
            QObject::connect(pTimer, &QTimer::timeout, this,
                             [hWnd, nIDEvent] { Dispatch(hWnd, WM_TIMER, nIDEvent, 0, nullptr); });
        }
        pTimer->start(static_cast<int>(msElapse));
    }

    bool StopTimer(UINT_PTR nIDEvent)
    {
        auto it = m_timers.find(nIDEvent);
        if (it == m_timers.end())
            return false;
        it->second->stop();
        it->second->deleteLater();
        m_timers.erase(it);
        return true;
    }

private:
    HWND m_hWnd;
    std::map<UINT_PTR, QTimer*> m_timers;
};

struct Target {
    bool bValid = false;
    bool bRemote = false;
    QString strSocket;
    QPointer<CMessagePort> pPort;
    QThread* pThread = nullptr;
};

Target LookUp(HWND hWnd)
{
    Target t;
    std::lock_guard lock(g_tableMutex);
    auto it = g_windows.find(HandleValue(hWnd));
    if (it == g_windows.end())
        return t;
    if (it->second.bRemote) {
        t.bValid = true;
        t.bRemote = true;
        t.strSocket = it->second.strSocket;
        return t;
    }
    if (!it->second.pObject || !it->second.pPort)
        return t;
    t.bValid = true;
    t.pPort = it->second.pPort;
    t.pThread = it->second.pObject->thread();
    return t;
}

// A message that carries a payload cannot go to another program.
bool SendRemote(const Target& t, UINT message, WPARAM wParam, LPARAM lParam, DWORD msTimeout, LRESULT* pResult)
{
    std::function<bool(const QString&, UINT, WPARAM, LPARAM, DWORD, LRESULT*)> fn;
    {
        std::lock_guard lock(g_tableMutex);
        fn = g_remoteHooks.fnSend;
    }
    return fn && fn(t.strSocket, message, wParam, lParam, msTimeout, pResult);
}

// Forgets the inbox of a thread that ends.
struct InboxCleanup {
    QThread* pThread = nullptr;
    ~InboxCleanup()
    {
        if (!pThread)
            return;
        std::lock_guard lock(g_sendMutex);
        g_inboxes.erase(pThread);
    }
};

BOOL SendImpl(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam, std::unique_ptr<MessagePayload> pPayload,
              bool bTimeout, DWORD msTimeout, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    const Target t = LookUp(hWnd);
    if (!t.bValid)
        return FALSE;
    if (t.bRemote) {
        if (pPayload) {
            LogLine("SendMessage: message 0x%x with a payload cannot go to another program\n", message);
            return FALSE;
        }
        return SendRemote(t, message, wParam, lParam, bTimeout ? msTimeout : 5000, pResult) ? TRUE : FALSE;
    }
    QThread* pSelf = QThread::currentThread();
    thread_local InboxCleanup t_cleanup;
    t_cleanup.pThread = pSelf;
    if (t.pThread == pSelf) {
        const LRESULT l = Dispatch(hWnd, message, wParam, lParam, &pPayload);
        if (pResult)
            *pResult = l;
        return TRUE;
    }

    auto pSent = std::make_shared<SentMessage>();
    pSent->hWnd = hWnd;
    pSent->message = message;
    pSent->wParam = wParam;
    pSent->lParam = lParam;
    pSent->pPayload = std::move(pPayload);
    std::shared_ptr<ThreadInbox> pMine;
    {
        std::lock_guard lock(g_sendMutex);
        pMine = InboxOf(pSelf);
        pSent->pSenderInbox = pMine;
        auto pTheirs = InboxOf(t.pThread);
        pTheirs->items.push_back(pSent);
        // The receiver's thread may itself be waiting in SendMessage: wake it to serve this.
        pTheirs->cv.notify_all();
    }
    CMessagePort* pPort = t.pPort.data();
    if (!pPort)
        return FALSE;
    QCoreApplication::postEvent(pPort, new CMessageEvent(pSent));

    const auto tEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(msTimeout);
    std::unique_lock lock(g_sendMutex);
    while (!pSent->bDone) {
        if (!pMine->items.empty()) {
            lock.unlock();
            ServeInbox(pMine);
            lock.lock();
            continue;
        }
        if (bTimeout) {
            if (pMine->cv.wait_until(lock, tEnd) == std::cv_status::timeout && !pSent->bDone && pMine->items.empty()) {
                // Nobody runs it later: a receiver that takes it after this finds it claimed.
                if (!pSent->bClaimed.exchange(true))
                    return FALSE;
                // The receiver is running it right now: wait for its result after all.
                bTimeout = false;
            }
        } else {
            pMine->cv.wait(lock);
        }
    }
    if (pResult)
        *pResult = pSent->lResult;
    return TRUE;
}

}  // namespace

// ---- payloads --------------------------------------------------------------------------------------

MessagePayload* CurrentPayload()
{
    return t_pCurrentPayload ? t_pCurrentPayload->get() : nullptr;
}

std::unique_ptr<MessagePayload> TakeCurrentPayload()
{
    return t_pCurrentPayload ? std::move(*t_pCurrentPayload) : nullptr;
}

// ---- receivers -------------------------------------------------------------------------------------

HWND RegisterWindow(QObject* pObject, IWindowProc* pProc, const WindowClassInfo& info)
{
    if (!pObject || !pProc)
        return nullptr;
    thread_local InboxCleanup t_cleanup;
    t_cleanup.pThread = QThread::currentThread();

    HWND hWnd = nullptr;
    {
        std::lock_guard lock(g_tableMutex);
        hWnd = HandleFromValue(g_nNextHandle);
        g_nNextHandle += 4;
    }
    auto* pPort = new CMessagePort(pObject, hWnd);
    WindowEntry entry;
    entry.pObject = pObject;
    entry.pPort = pPort;
    entry.pProc = pProc;
    entry.info = info;
    std::lock_guard lock(g_tableMutex);
    g_windows.emplace(HandleValue(hWnd), std::move(entry));
    return hWnd;
}

void UnregisterWindow(HWND hWnd)
{
    QPointer<CMessagePort> pPort;
    {
        std::lock_guard lock(g_tableMutex);
        auto it = g_windows.find(HandleValue(hWnd));
        if (it == g_windows.end())
            return;
        pPort = it->second.pPort;
        g_windows.erase(it);
    }
    // Queued messages still waiting are freed with the port.
    if (pPort) {
        if (pPort->thread() == QThread::currentThread())
            delete pPort.data();
        else
            pPort->deleteLater();
    }
}

BOOL IsWindow(HWND hWnd)
{
    const Target t = LookUp(hWnd);
    if (!t.bValid)
        return FALSE;
    if (!t.bRemote)
        return TRUE;
    std::function<bool(const QString&)> fn;
    {
        std::lock_guard lock(g_tableMutex);
        fn = g_remoteHooks.fnAlive;
    }
    return fn && fn(t.strSocket) ? TRUE : FALSE;
}

QObject* WindowObject(HWND hWnd)
{
    std::lock_guard lock(g_tableMutex);
    auto it = g_windows.find(HandleValue(hWnd));
    if (it == g_windows.end() || it->second.bRemote)
        return nullptr;
    return it->second.pObject.data();
}

QString WindowClassName(HWND hWnd)
{
    std::lock_guard lock(g_tableMutex);
    auto it = g_windows.find(HandleValue(hWnd));
    if (it == g_windows.end() || it->second.bRemote)
        return QString();
    return it->second.info.strClass;
}

HWND FindLocalWindow(const QString& strClass, const QString& strTitle)
{
    std::lock_guard lock(g_tableMutex);
    UINT_PTR nBest = 0;
    for (const auto& [nHandle, entry] : g_windows) {
        if (entry.bRemote || !entry.pObject)
            continue;
        if (!strClass.isEmpty() && entry.info.strClass.compare(strClass, Qt::CaseInsensitive) != 0)
            continue;
        if (!strTitle.isEmpty() && entry.info.strTitle != strTitle)
            continue;
        if (strClass.isEmpty() && strTitle.isEmpty())
            continue;
        // The oldest matching window, so the answer does not depend on the table's order.
        if (nBest == 0 || nHandle < nBest)
            nBest = nHandle;
    }
    return HandleFromValue(nBest);
}

// ---- posting and sending ---------------------------------------------------------------------------

BOOL PostMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam, std::unique_ptr<MessagePayload> pPayload)
{
    const Target t = LookUp(hWnd);
    if (!t.bValid)
        return FALSE;
    if (t.bRemote) {
        if (pPayload) {
            LogLine("PostMessage: message 0x%x with a payload cannot go to another program\n", message);
            return FALSE;
        }
        std::function<bool(const QString&, UINT, WPARAM, LPARAM)> fn;
        {
            std::lock_guard lock(g_tableMutex);
            fn = g_remoteHooks.fnPost;
        }
        return fn && fn(t.strSocket, message, wParam, lParam) ? TRUE : FALSE;
    }
    CMessagePort* pPort = t.pPort.data();
    if (!pPort)
        return FALSE;
    // postEvent takes the event even when the port goes at this moment: it is then deleted unsent,
    // which frees the payload.
    QCoreApplication::postEvent(pPort, new CMessageEvent(hWnd, message, wParam, lParam, std::move(pPayload)));
    return TRUE;
}

LRESULT SendMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam, std::unique_ptr<MessagePayload> pPayload)
{
    LRESULT lResult = 0;
    SendImpl(hWnd, message, wParam, lParam, std::move(pPayload), false, 0, &lResult);
    return lResult;
}

BOOL SendMessageTimeout(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam, DWORD msTimeout, LRESULT* pResult,
                        std::unique_ptr<MessagePayload> pPayload)
{
    return SendImpl(hWnd, message, wParam, lParam, std::move(pPayload), true, msTimeout, pResult);
}

int PostMessageToTopLevelWindows(UINT message, WPARAM wParam, LPARAM lParam,
                                 const std::function<std::unique_ptr<MessagePayload>()>& fnMakePayload)
{
    std::vector<UINT_PTR> handles;
    {
        std::lock_guard lock(g_tableMutex);
        for (const auto& [nHandle, entry] : g_windows)
            if (!entry.bRemote && entry.pObject && entry.info.bTopLevel)
                handles.push_back(nHandle);
    }
    int nReached = 0;
    for (UINT_PTR n : handles)
        if (PostMessage(HandleFromValue(n), message, wParam, lParam, fnMakePayload ? fnMakePayload() : nullptr))
            ++nReached;
    return nReached;
}

LRESULT DefWindowProc(HWND, UINT, WPARAM, LPARAM)
{
    return 0;
}

// ---- registered messages ---------------------------------------------------------------------------

namespace {
// Modules register their messages during static initialisation, so the registry is built on first use.
struct MessageRegistry {
    std::mutex mutex;
    QHash<QString, UINT> byName;
    QHash<UINT, QString> names;
    UINT nNext = 0xC000;
};
MessageRegistry& Registry()
{
    static MessageRegistry r;
    return r;
}
}  // namespace

UINT RegisterWindowMessage(const QString& strName)
{
    if (strName.isEmpty())
        return 0;
    const QString key = strName.toCaseFolded();
    MessageRegistry& r = Registry();
    std::lock_guard lock(r.mutex);
    auto it = r.byName.constFind(key);
    if (it != r.byName.constEnd())
        return it.value();
    if (r.nNext > 0xFFFF)
        return 0;
    const UINT n = r.nNext++;
    r.byName.insert(key, n);
    r.names.insert(n, strName);
    return n;
}

QString RegisteredMessageName(UINT message)
{
    MessageRegistry& r = Registry();
    std::lock_guard lock(r.mutex);
    return r.names.value(message);
}

// ---- timers ----------------------------------------------------------------------------------------

UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT msElapse)
{
    const Target t = LookUp(hWnd);
    if (!t.bValid || t.bRemote || !t.pPort)
        return 0;
    QPointer<CMessagePort> pPort = t.pPort;
    if (t.pThread == QThread::currentThread())
        pPort->StartTimer(nIDEvent, msElapse);
    else
        QMetaObject::invokeMethod(
            pPort.data(),
            [pPort, nIDEvent, msElapse] {
                if (pPort)
                    pPort->StartTimer(nIDEvent, msElapse);
            },
            Qt::QueuedConnection);
    return nIDEvent ? nIDEvent : 1;
}

BOOL KillTimer(HWND hWnd, UINT_PTR nIDEvent)
{
    const Target t = LookUp(hWnd);
    if (!t.bValid || t.bRemote || !t.pPort)
        return FALSE;
    QPointer<CMessagePort> pPort = t.pPort;
    if (t.pThread == QThread::currentThread())
        return pPort->StopTimer(nIDEvent) ? TRUE : FALSE;
    QMetaObject::invokeMethod(
        pPort.data(),
        [pPort, nIDEvent] {
            if (pPort)
                pPort->StopTimer(nIDEvent);
        },
        Qt::QueuedConnection);
    return TRUE;
}

// ---- the mix-in ------------------------------------------------------------------------------------

CMessageWindow::~CMessageWindow()
{
    DestroyMessageWindow();
}

void CMessageWindow::CreateMessageWindow(QObject* pSelf, const WindowClassInfo& info)
{
    DestroyMessageWindow();
    m_pSelf = pSelf;
    m_hWnd = RegisterWindow(pSelf, this, info);
}

void CMessageWindow::DestroyMessageWindow()
{
    if (m_hWnd)
        UnregisterWindow(m_hWnd);
    m_hWnd = nullptr;
}

LRESULT CMessageWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_TIMER: OnTimer(wParam); return 0;
    case WM_CLOSE:
        if (auto* pWidget = qobject_cast<QWidget*>(m_pSelf))
            pWidget->close();
        return 0;
    default: return DefWindowProc(m_hWnd, message, wParam, lParam);
    }
}

// ---- other programs' windows -----------------------------------------------------------------------

void SetRemoteWindowHooks(RemoteWindowHooks hooks)
{
    std::lock_guard lock(g_tableMutex);
    g_remoteHooks = std::move(hooks);
}

HWND RegisterRemoteWindow(const QString& strClass, const QString& strSocket)
{
    std::lock_guard lock(g_tableMutex);
    for (const auto& [nHandle, entry] : g_windows)
        if (entry.bRemote && entry.strSocket == strSocket)
            return HandleFromValue(nHandle);
    const UINT_PTR n = g_nNextHandle;
    g_nNextHandle += 4;
    WindowEntry entry;
    entry.bRemote = true;
    entry.info.strClass = strClass;
    entry.strSocket = strSocket;
    g_windows.emplace(n, std::move(entry));
    return HandleFromValue(n);
}

}  // namespace platform
