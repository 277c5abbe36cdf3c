// A worker's question reaches the operator on the user-interface thread and the worker gets the answer.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <thread>

#include "disc/tools/WorkerQuestion.h"

TEST(WorkerQuestion, AskedOnTheUiThreadFromAWorker)
{
    QThread* pUi = QCoreApplication::instance()->thread();
    std::atomic<bool> bDone{false};
    int nAnswer = 0;
    QThread* pAskedOn = nullptr;
    std::thread worker([&] {
        nAnswer = AskOnUiThread([&] {
            pAskedOn = QThread::currentThread();
            return 7;
        });
        bDone = true;
    });
    while (!bDone)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    worker.join();
    EXPECT_EQ(nAnswer, 7);
    EXPECT_EQ(pAskedOn, pUi);

    // On the user-interface thread itself it asks at once (a blocking queued call would hang).
    EXPECT_EQ(AskOnUiThread([] { return 3; }), 3);
    EXPECT_EQ(AskOnUiThread(nullptr, 5), 5);
}
