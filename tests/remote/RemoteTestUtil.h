#pragma once
// Helpers of the remote-link tests: waiting on the event loop with a generous bound, and a message
// window that records what the links post to the frame.
#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QThread>

#include <functional>
#include <vector>

#include "platform/Messages.h"
#include "common/TestUtil.h"

namespace remotetest {

// Runs the event loop until the condition holds or msLimit passed; the condition's last value.
inline bool WaitFor(const std::function<bool()>& fnDone, int msLimit = 10000)
{
    QElapsedTimer t;
    t.start();
    while (!fnDone()) {
        if (t.elapsed() > kttest::WaitLimitMs(msLimit))
            return fnDone();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

// Runs the event loop for a while (to show that something does not happen).
inline void Pump(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
}

struct PostedMessage {
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    bool bHasBytes = false;
    QByteArray bytes;
};

class CMessageSink : public QObject, public platform::CMessageWindow {
public:
    explicit CMessageSink(bool bTopLevel = false)
    {
        platform::WindowClassInfo info;
        info.strClass = QStringLiteral("RemoteTestSink");
        info.bTopLevel = bTopLevel;
        CreateMessageWindow(this, info);
    }
    ~CMessageSink() override { DestroyMessageWindow(); }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        PostedMessage m;
        m.message = message;
        m.wParam = wParam;
        m.lParam = lParam;
        if (auto* p = platform::CurrentPayloadAs<QByteArray>()) {
            m.bHasBytes = true;
            m.bytes = *p;
        }
        m_arrMessages.push_back(m);
        return 0;
    }

    std::vector<PostedMessage> Of(UINT message) const
    {
        std::vector<PostedMessage> out;
        for (const auto& m : m_arrMessages)
            if (m.message == message)
                out.push_back(m);
        return out;
    }

    std::vector<PostedMessage> m_arrMessages;
};

}  // namespace remotetest
