/*
 * Runs a question on the application object's thread and hands the answer back to the calling
 * thread, which waits for it.
 */
#include "disc/tools/WorkerQuestion.h"

#include <QApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <QThread>

int AskOnUiThread(const std::function<int()>& fnAsk, int nDefault)
{
    QCoreApplication* pApp = QCoreApplication::instance();
    if (!pApp || !fnAsk)
        return nDefault;
    if (QThread::currentThread() == pApp->thread())
        return fnAsk();
    int nAnswer = nDefault;
    // The blocking connection keeps this frame alive until the lambda has run, so capturing by
    // reference holds. Queued from the application's own thread it would deadlock, hence the
    // direct call above.
    QMetaObject::invokeMethod(
        pApp, [&] { nAnswer = fnAsk(); }, Qt::BlockingQueuedConnection);
    return nAnswer;
}

bool AskJobCancelFromWorker()
{
    return AskOnUiThread([] {
               return int(QMessageBox::question(nullptr, QStringLiteral("KT420Mini"),
                                                QStringLiteral("Do you really want to cancel(Yes/No)?"),
                                                QMessageBox::Yes | QMessageBox::No));
           }) == QMessageBox::Yes;
}
