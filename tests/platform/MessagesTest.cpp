/*
 * Exercises handle-based messages, payload ownership, timers and per-thread queues inside one
 * process on top of Qt. Most tests build a TestReceiver on the test's own thread, post or send to
 * its handle, then turn the Qt event loop through WaitFor until the recorded messages show the
 * result. Worker threads play the other side, and several tests hold the loop still on purpose to
 * see what is queued, blocked or freed without it. The ThreadMessages group uses no receiver
 * window and reads queues with GetMessage and PeekMessage. Payload lifetimes are checked through a
 * shared live counter, compared with its value at a chosen starting point.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QThread>
#include <QWidget>

#include <atomic>
#include <functional>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "platform/MessageQueue.h"
#include "platform/Messages.h"

namespace {

using platform::CMessageWindow;

// Turns the calling thread's event loop in short slices until pred holds, so it must run on the
// thread whose receivers are awaited. The predicate is tested before any events are processed, so
// one that already holds returns true without dispatching anything. After msLimit milliseconds it
// gives up with false.
bool WaitFor(const std::function<bool()>& pred, int msLimit = 10000)
{
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > msLimit)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

// One record per WindowProc call. The payload text is held by value, so it stays readable after
// the message and its payload are gone.
struct Received {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    QThread* pThread;
    QString strPayload;
};

// Records each message it is given, then hands it to m_fnHandler if one is set, otherwise to the
// base class. The record is made first, so Count() already includes a message while its handler is
// still running.
class TestReceiver : public QObject, public CMessageWindow {
public:
    explicit TestReceiver(const platform::WindowClassInfo& info = {}) { CreateMessageWindow(this, info); }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        Received r{message, wParam, lParam, QThread::currentThread(), {}};
        // The payload is copied before the handler runs, because a handler may take it away with
        // TakeCurrentPayload. Messages with no payload, or one of another type, leave strPayload
        // empty.
        if (QString* p = platform::CurrentPayloadAs<QString>())
            r.strPayload = *p;
        {
            // The lock covers just the push. It is released before the handler is called, so a
            // handler that blocks or sends onward does not hold up Count() or Messages() on
            // another thread.
            std::lock_guard lock(m_mutex);
            m_received.push_back(r);
        }
        // A handler replaces the base class handling entirely, so tests that rely on OnTimer leave
        // it empty.
        if (m_fnHandler)
            return m_fnHandler(message, wParam, lParam);
        return CMessageWindow::WindowProc(message, wParam, lParam);
    }
    // Ids are folded into four slots: 1, 2 and 3 each get their own, while 5 would share slot 1.
    void OnTimer(UINT_PTR nIDEvent) override { ++m_nTimerTicks[nIDEvent % 4]; }

    // Returns a copy taken under the lock, so callers can index it while further messages arrive.
    std::vector<Received> Messages()
    {
        std::lock_guard lock(m_mutex);
        return m_received;
    }
    size_t Count()
    {
        std::lock_guard lock(m_mutex);
        return m_received.size();
    }

    std::function<LRESULT(UINT, WPARAM, LPARAM)> m_fnHandler;
    std::atomic<int> m_nTimerTicks[4]{};

private:
    std::mutex m_mutex;
    std::vector<Received> m_received;
};

// Counts how many payloads are alive, so a test can see that each one is freed exactly once.
std::atomic<int> g_nLivePayloads{0};
// Construction adds one and destruction takes one away. The counter is atomic because payloads may
// be created on one thread and freed on another.
struct Counted : platform::MessagePayload {
    Counted() { ++g_nLivePayloads; }
    ~Counted() override { --g_nLivePayloads; }
};

// A receiver living on a worker thread with its own event loop.
struct WorkerHost {
    QThread thread;
    TestReceiver* pReceiver = nullptr;
    WorkerHost()
    {
        thread.start();
        std::atomic<bool> bMade{false};
        // The helper is moved to the worker, so the functor invoked on it is queued there. That
        // makes the worker the thread that constructs the TestReceiver, and hence the thread the
        // QObject belongs to.
        auto* pHelper = new QObject;
        pHelper->moveToThread(&thread);
        QMetaObject::invokeMethod(pHelper, [this, &bMade, pHelper] {
            pReceiver = new TestReceiver;
            delete pHelper;
            bMade = true;
        });
        // The constructor must wait here: the functor refers to the local bMade, and pReceiver is
        // assigned before the flag is set, so it can be used once the loop ends.
        while (!bMade)
            QThread::msleep(1);
    }
    ~WorkerHost()
    {
        // The receiver is deleted on its own thread while that loop still runs, which is why this
        // comes before quit(). A blocking queued call deadlocks if made from the target thread, so
        // a WorkerHost must be destroyed from another one.
        QMetaObject::invokeMethod(
            pReceiver, [r = pReceiver] { delete r; }, Qt::BlockingQueuedConnection);
        thread.quit();
        // A QThread object must not be destroyed while its thread is running, so the destructor
        // waits for the loop to end.
        thread.wait();
    }
};

TEST(RegisteredMessages, SameNumberForSameNameFromC000)
{
    const UINT a = platform::RegisterWindowMessage("UPM_LINE-{D741F7E1-9F58-11d5-A043-006067718D04}");
    // The same name in different letter case must give the same number. The lookup further down
    // still returns the spelling registered first.
    const UINT b = platform::RegisterWindowMessage("upm_line-{d741f7e1-9f58-11D5-a043-006067718d04}");
    const UINT c = platform::RegisterWindowMessage("UPM_HANDLE-{D741F7E2-9F58-11d5-A043-006067718D04}");
    EXPECT_GE(a, 0xC000u);
    EXPECT_LE(a, 0xFFFFu);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_EQ(platform::RegisterWindowMessage(QString()), 0u);
    EXPECT_EQ(platform::RegisteredMessageName(a), QString("UPM_LINE-{D741F7E1-9F58-11d5-A043-006067718D04}"));
    EXPECT_TRUE(platform::RegisteredMessageName(WM_USER).isEmpty());
}

TEST(RegisteredMessages, ThreadsRegisteringTogetherAgree)
{
    // Sized up front so that each thread writes its own element, with no lock and no reallocation.
    // The values are read after the joins.
    std::vector<UINT> results(8);
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&, i] { results[i] = platform::RegisterWindowMessage("KT_TEST_RACE_NAME"); });
    for (auto& t : threads)
        t.join();
    for (UINT r : results)
        EXPECT_EQ(r, results[0]);
    EXPECT_NE(results[0], 0u);
}

TEST(Messages, PostFromWorkerArrivesOnUiThreadInOrder)
{
    TestReceiver receiver;
    const HWND h = receiver.GetSafeHwnd();
    ASSERT_TRUE(platform::IsWindow(h));
    constexpr int kCount = 200;
    std::thread worker([h] {
        for (int i = 0; i < kCount; ++i)
            EXPECT_TRUE(platform::PostMessage(h, WM_USER_THREAD_NOTIFY, static_cast<WPARAM>(i), -i));
    });
    // The join finishes while the UI loop stands still, so all 200 posts must complete without the
    // receiver's thread taking part.
    worker.join();
    ASSERT_TRUE(WaitFor([&] { return receiver.Count() == kCount; }));
    const auto msgs = receiver.Messages();
    for (int i = 0; i < kCount; ++i) {
        EXPECT_EQ(msgs[i].message, WM_USER_THREAD_NOTIFY);
        EXPECT_EQ(msgs[i].wParam, static_cast<WPARAM>(i));
        EXPECT_EQ(msgs[i].lParam, -i);
        EXPECT_EQ(msgs[i].pThread, QCoreApplication::instance()->thread());
    }
}

TEST(Messages, PostIsQueuedEvenOnTheSameThread)
{
    TestReceiver receiver;
    ASSERT_TRUE(receiver.PostMessage(WM_USER + 1, 7, 8));
    // No events have been processed since the post, so a count of 1 here would mean it had been
    // delivered directly.
    EXPECT_EQ(receiver.Count(), 0u);
    ASSERT_TRUE(WaitFor([&] { return receiver.Count() == 1; }));
}

TEST(Messages, SendOnSameThreadIsDirectAndReturnsResult)
{
    TestReceiver receiver;
    receiver.m_fnHandler = [](UINT, WPARAM w, LPARAM l) -> LRESULT { return static_cast<LRESULT>(w) + l; };
    // The handler adds both parameters, 40 + 2 = 42. No WaitFor is needed, since the send has run
    // the handler by the time it returns.
    EXPECT_EQ(platform::SendMessage(receiver.GetSafeHwnd(), WM_USER + 2, 40, 2), 42);
    EXPECT_EQ(receiver.Count(), 1u);
}

TEST(Messages, SendFromWorkerBlocksUntilUiThreadAnswers)
{
    TestReceiver receiver;
    receiver.m_fnHandler = [](UINT, WPARAM w, LPARAM) -> LRESULT { return static_cast<LRESULT>(w) * 2; };
    const HWND h = receiver.GetSafeHwnd();
    std::atomic<LRESULT> lResult{-1};
    std::atomic<bool> bDone{false};
    std::thread worker([&] {
        lResult = platform::SendMessage(h, WM_USER + 3, 21, 0);
        bDone = true;
    });
    // The worker cannot finish before the UI thread turns its event loop.
    QThread::msleep(50);
    EXPECT_FALSE(bDone.load());
    // The loop has to turn before the join: the worker is blocked until this thread runs the
    // handler, so joining first would deadlock. The answer is 21 * 2 = 42.
    ASSERT_TRUE(WaitFor([&] { return bDone.load(); }));
    worker.join();
    EXPECT_EQ(lResult.load(), 42);
    ASSERT_EQ(receiver.Count(), 1u);
    EXPECT_EQ(receiver.Messages()[0].pThread, QCoreApplication::instance()->thread());
}

TEST(Messages, SendsBetweenTwoThreadsDoNotLockUp)
{
    TestReceiver uiReceiver;
    uiReceiver.m_fnHandler = [](UINT, WPARAM w, LPARAM) -> LRESULT { return static_cast<LRESULT>(w) + 1; };
    const HWND hUi = uiReceiver.GetSafeHwnd();
    WorkerHost host;
    // The worker's handler sends back to the UI thread while the UI thread waits for it.
    host.pReceiver->m_fnHandler = [hUi](UINT, WPARAM w, LPARAM) -> LRESULT {
        return platform::SendMessage(hUi, WM_USER + 4, w * 10, 0);
    };
    // The 3 goes to the worker, whose handler sends 30 back, and the UI handler returns 31 through
    // both calls. This works only if a thread blocked in SendMessage still serves sends addressed
    // to it.
    EXPECT_EQ(platform::SendMessage(host.pReceiver->GetSafeHwnd(), WM_USER + 5, 3, 0), 31);
    EXPECT_EQ(uiReceiver.Count(), 1u);
}

TEST(Messages, PayloadTravelsWithTheMessageAndIsFreedAfterDispatch)
{
    TestReceiver receiver;
    ASSERT_TRUE(receiver.PostMessage(WM_USER + 6, 0, 0, platform::MakePayload<QString>("a line")));
    ASSERT_TRUE(WaitFor([&] { return receiver.Count() == 1; }));
    EXPECT_EQ(receiver.Messages()[0].strPayload, QString("a line"));

    const int nBefore = g_nLivePayloads.load();
    receiver.PostMessage(WM_USER + 6, 0, 0, std::make_unique<Counted>());
    EXPECT_EQ(g_nLivePayloads.load(), nBefore + 1);
    ASSERT_TRUE(WaitFor([&] { return receiver.Count() == 2; }));
    // WaitFor rechecks its predicate after processEvents returns, so by now the dispatch is over
    // and the payload has been released.
    EXPECT_EQ(g_nLivePayloads.load(), nBefore);
}

TEST(Messages, ReceiverMayKeepThePayload)
{
    TestReceiver receiver;
    std::unique_ptr<platform::MessagePayload> kept;
    receiver.m_fnHandler = [&](UINT, WPARAM, LPARAM) -> LRESULT {
        // Taking the payload moves ownership to the test, so it outlives the dispatch and is freed
        // by kept.reset().
        kept = platform::TakeCurrentPayload();
        return 0;
    };
    const int nBefore = g_nLivePayloads.load();
    receiver.PostMessage(WM_USER + 7, 0, 0, std::make_unique<Counted>());
    ASSERT_TRUE(WaitFor([&] { return receiver.Count() == 1; }));
    EXPECT_EQ(g_nLivePayloads.load(), nBefore + 1);
    kept.reset();
    EXPECT_EQ(g_nLivePayloads.load(), nBefore);
}

TEST(Messages, PayloadOfUndeliveredMessageIsFreedWhenReceiverGoes)
{
    const int nBefore = g_nLivePayloads.load();
    HWND h = nullptr;
    {
        TestReceiver receiver;
        h = receiver.GetSafeHwnd();
        std::thread worker([h] {
            for (int i = 0; i < 10; ++i)
                platform::PostMessage(h, WM_USER_THREAD_NOTIFY, 5, 0, std::make_unique<Counted>());
        });
        worker.join();
        EXPECT_EQ(g_nLivePayloads.load(), nBefore + 10);
        // The loop has not turned, so all ten messages are still queued when the receiver goes out
        // of scope, and their payloads must be freed by its destruction.
        EXPECT_EQ(receiver.Count(), 0u);
    }
    EXPECT_EQ(g_nLivePayloads.load(), nBefore);
    EXPECT_FALSE(platform::IsWindow(h));
    // Nothing arrives later for the dead handle, and posting to it frees the block at once.
    EXPECT_FALSE(platform::PostMessage(h, WM_USER, 0, 0, std::make_unique<Counted>()));
    EXPECT_EQ(g_nLivePayloads.load(), nBefore);
    EXPECT_EQ(platform::SendMessage(h, WM_USER, 0, 0), 0);
    QCoreApplication::processEvents();
}

TEST(Messages, DeadAndNullHandlesFailCleanly)
{
    EXPECT_FALSE(platform::IsWindow(nullptr));
    EXPECT_FALSE(platform::IsWindow(platform::HandleFromValue(0x12345678)));
    EXPECT_FALSE(platform::PostMessage(nullptr, WM_USER, 0, 0));
    EXPECT_EQ(platform::SetTimer(nullptr, 1, 10), 0u);
    EXPECT_FALSE(platform::KillTimer(nullptr, 1));
    // Starts at a nonzero value, so the later check shows that a failed call writes 0 to the
    // result.
    LRESULT l = 5;
    EXPECT_FALSE(platform::SendMessageTimeout(nullptr, WM_USER, 0, 0, 10, &l));
    EXPECT_EQ(l, 0);
}

TEST(Messages, WidgetDeletedWhileWorkerSendsReleasesTheSender)
{
    auto* pReceiver = new TestReceiver;
    const HWND h = pReceiver->GetSafeHwnd();
    std::atomic<bool> bDone{false};
    std::atomic<LRESULT> lResult{-1};
    std::thread worker([&] {
        lResult = platform::SendMessage(h, WM_USER + 8, 0, 0);
        bDone = true;
    });
    // Let the send reach the queue, then delete the receiver without turning the event loop.
    QThread::msleep(50);
    delete pReceiver;
    // No events are processed between the delete and this join, so destroying the receiver must
    // itself release the blocked sender. The result is then 0 rather than the initial -1. A worker
    // that starts late meets a dead handle and gets 0 as well.
    worker.join();
    EXPECT_TRUE(bDone.load());
    EXPECT_EQ(lResult.load(), 0);
}

TEST(Messages, SendTimeoutGivesUpAndTheMessageIsNotRunLater)
{
    TestReceiver receiver;
    const HWND h = receiver.GetSafeHwnd();
    BOOL bOk = TRUE;
    std::thread worker([&] {
        LRESULT l = 0;
        bOk = platform::SendMessageTimeout(h, WM_USER + 9, 0, 0, 30, &l);
    });
    worker.join();  // the UI thread does not turn its loop meanwhile
    EXPECT_FALSE(bOk);
    // Turning the loop now would deliver the message if it were still queued after the 30 ms
    // timeout.
    QCoreApplication::processEvents();
    EXPECT_EQ(receiver.Count(), 0u);
}

TEST(Messages, TimersReachOnTimerAndStop)
{
    TestReceiver receiver;
    EXPECT_EQ(receiver.SetTimer(1, 5), 1u);
    EXPECT_EQ(receiver.SetTimer(2, 5), 2u);
    ASSERT_TRUE(WaitFor([&] { return receiver.m_nTimerTicks[1] >= 3 && receiver.m_nTimerTicks[2] >= 3; }));
    EXPECT_TRUE(receiver.KillTimer(1));
    EXPECT_FALSE(receiver.KillTimer(1));
    const int nAtKill = receiver.m_nTimerTicks[1];
    const int nOther = receiver.m_nTimerTicks[2];
    // Three more ticks of timer 2, which has the same period, give timer 1 ample time to fire
    // again if it had not really stopped.
    ASSERT_TRUE(WaitFor([&] { return receiver.m_nTimerTicks[2] >= nOther + 3; }));
    EXPECT_EQ(receiver.m_nTimerTicks[1], nAtKill);
    EXPECT_EQ(receiver.Messages()[0].message, WM_TIMER);
}

TEST(Messages, TimerSetFromAnotherThreadRunsOnReceiverThread)
{
    TestReceiver receiver;
    const HWND h = receiver.GetSafeHwnd();
    // The UI loop is not turning while the worker is joined, so SetTimer must return its id
    // without waiting for the receiver's thread.
    std::thread worker([h] { EXPECT_EQ(platform::SetTimer(h, 3, 5), 3u); });
    worker.join();
    ASSERT_TRUE(WaitFor([&] { return receiver.m_nTimerTicks[3] >= 2; }));
    for (const auto& m : receiver.Messages())
        EXPECT_EQ(m.pThread, QCoreApplication::instance()->thread());
}

TEST(Messages, TopLevelPostGivesEachWindowItsOwnPayload)
{
    TestReceiver a({"KtTestTop", "A", true});
    TestReceiver b({"KtTestTop", "B", true});
    TestReceiver child({"KtTestChild", "C", false});
    int nMade = 0;
    // The factory is called for each window reached, so the numbered texts differ between a and b.
    // The child, created with false as its third field, must get nothing.
    const int nReached = platform::PostMessageToTopLevelWindows(WM_USER + 10, 1, 2, [&] {
        ++nMade;
        return platform::MakePayload<QString>(QString("copy %1").arg(nMade));
    });
    // A lower bound, because other top-level windows in the process would be counted too.
    EXPECT_GE(nReached, 2);
    ASSERT_TRUE(WaitFor([&] { return a.Count() == 1 && b.Count() == 1; }));
    EXPECT_NE(a.Messages()[0].strPayload, b.Messages()[0].strPayload);
    QCoreApplication::processEvents();
    EXPECT_EQ(child.Count(), 0u);
}

TEST(Messages, FindLocalWindowByClassAndTitle)
{
    TestReceiver a({"KtFindMe", "first", true});
    TestReceiver b({"KtFindMe", "second", true});
    // With two windows of the same class and no title given, the one created first is found. The
    // next lookup shows that the class name ignores case.
    EXPECT_EQ(platform::FindLocalWindow("KtFindMe"), a.GetSafeHwnd());
    EXPECT_EQ(platform::FindLocalWindow("ktfindme", "second"), b.GetSafeHwnd());
    EXPECT_EQ(platform::FindLocalWindow("KtNotThere"), nullptr);
    EXPECT_EQ(platform::WindowObject(a.GetSafeHwnd()), &a);
}

TEST(Messages, WmCloseClosesAWidget)
{
    // WindowProc is not overridden, so WM_CLOSE is handled by CMessageWindow itself.
    class Win : public QWidget, public CMessageWindow {
    public:
        Win() { CreateMessageWindow(this); }
    };
    Win w;
    w.show();
    ASSERT_TRUE(w.isVisible());
    platform::PostMessage(w.GetSafeHwnd(), WM_CLOSE, 0, 0);
    ASSERT_TRUE(WaitFor([&] { return !w.isVisible(); }));
}

// ---- thread message queues ---------------------------------------------------------------------

TEST(ThreadMessages, WorkerLoopGetsMessagesUntilQuit)
{
    std::atomic<DWORD> idWorker{0};
    std::vector<std::pair<UINT, QString>> got;
    int nExit = -1;
    std::thread worker([&] {
        // The queue must exist before the id is published, because the main thread starts posting
        // as soon as it sees a nonzero id.
        platform::EnsureThreadMessageQueue();
        idWorker = platform::GetCurrentThreadId();
        platform::MSG msg;
        // GetMessage returns false for WM_QUIT but still fills msg, so the exit code 7 can be read
        // from wParam after the loop.
        while (platform::GetMessage(&msg)) {
            QString s;
            if (auto* p = dynamic_cast<platform::PayloadOf<QString>*>(msg.pPayload.get()))
                s = p->value;
            got.emplace_back(msg.message, s);
        }
        nExit = static_cast<int>(msg.wParam);
    });
    while (idWorker == 0)
        std::this_thread::yield();
    EXPECT_NE(idWorker.load(), platform::GetCurrentThreadId());
    EXPECT_TRUE(platform::PostThreadMessage(idWorker, WM_APP + 2, 0, 0));
    EXPECT_TRUE(platform::PostThreadMessage(idWorker, WM_USER, 0, 0, platform::MakePayload<QString>("x")));
    EXPECT_TRUE(platform::PostThreadMessage(idWorker, WM_QUIT, 7, 0));
    // got and nExit are plain variables written by the worker, so they may be read only after this
    // join.
    worker.join();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].first, WM_APP + 2);
    EXPECT_EQ(got[1].second, QString("x"));
    EXPECT_EQ(nExit, 7);
    // The queue went with the thread: posting to it now fails and frees the payload.
    const int nBefore = g_nLivePayloads.load();
    EXPECT_FALSE(platform::PostThreadMessage(idWorker, WM_USER, 0, 0, std::make_unique<Counted>()));
    EXPECT_EQ(g_nLivePayloads.load(), nBefore);
}

TEST(ThreadMessages, MessagesLeftInAQueueAreFreedWithTheThread)
{
    const int nBefore = g_nLivePayloads.load();
    std::atomic<DWORD> idWorker{0};
    std::atomic<bool> bPosted{false};
    std::thread worker([&] {
        platform::EnsureThreadMessageQueue();
        idWorker = platform::GetCurrentThreadId();
        // The worker never reads its queue and stays alive until the post is made, so the message
        // is certain to be left over when the thread ends.
        while (!bPosted)
            std::this_thread::yield();
    });
    while (idWorker == 0)
        std::this_thread::yield();
    platform::PostThreadMessage(idWorker, WM_USER, 0, 0, std::make_unique<Counted>());
    EXPECT_EQ(g_nLivePayloads.load(), nBefore + 1);
    bPosted = true;
    worker.join();
    EXPECT_EQ(g_nLivePayloads.load(), nBefore);
}

TEST(ThreadMessages, FilterPeekAndWait)
{
    platform::EnsureThreadMessageQueue();
    const DWORD me = platform::GetCurrentThreadId();
    platform::MSG msg;
    EXPECT_FALSE(platform::PeekMessage(&msg, nullptr, 0, 0, platform::PM_REMOVE));
    // With nothing queued the wait runs out after 5 ms and returns false. Once messages are
    // posted, the same call returns true.
    EXPECT_FALSE(platform::WaitThreadMessage(5));
    platform::PostThreadMessage(me, WM_USER + 1, 1, 0);
    platform::PostThreadMessage(me, WM_APP + 2, 2, 0);
    EXPECT_TRUE(platform::WaitThreadMessage(5));
    // A filter takes the later message first and leaves the other in place.
    ASSERT_TRUE(platform::PeekMessage(&msg, nullptr, WM_APP, WM_APP + 10, platform::PM_NOREMOVE));
    EXPECT_EQ(msg.message, WM_APP + 2);
    ASSERT_TRUE(platform::GetMessage(&msg, nullptr, WM_APP, WM_APP + 10));
    EXPECT_EQ(msg.wParam, 2u);
    // The filtered read removed just the WM_APP + 2 message, so the earlier one with wParam 1 is
    // still there for an unfiltered peek.
    ASSERT_TRUE(platform::PeekMessage(&msg, nullptr, 0, 0, platform::PM_REMOVE));
    EXPECT_EQ(msg.wParam, 1u);
    platform::PostQuitMessage(3);
    // WM_QUIT lies outside the range WM_APP to WM_APP, yet it is returned anyway, so a filtered
    // loop can still be ended.
    EXPECT_FALSE(platform::GetMessage(&msg, nullptr, WM_APP, WM_APP));
    EXPECT_EQ(msg.message, WM_QUIT);
}

// A post to an id with no message queue behind it is refused with false; no queue is created for
// it.
TEST(ThreadMessages, UnknownThreadRefusesPosts)
{
    EXPECT_FALSE(platform::PostThreadMessage(0, WM_USER, 0, 0));
    EXPECT_FALSE(platform::PostThreadMessage(0x7FFFFFF0u, WM_USER, 0, 0));
}

}  // namespace
