/*
 * Checks how the output of a child process is cut into lines and how a run reports its lines and
 * its end. The splitter is tried first on blocks held in memory. Small programs are then run
 * through RunAndCollect, which hands back the lines in a list, and through RunAndNotify, which
 * sends them as messages to a window. For the second way a receiver registers itself as that
 * window and turns the messages into a list of texts, so a test can compare their order as well as
 * their content.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>

#include "disc/dvd/ChildProcess.h"
#include "platform/Messages.h"

namespace {

// Feeds the blocks in order to one splitter, so text left over from one block is still there when
// the next arrives. Text without a line end is not in the returned list; it comes back through
// pPending.
QStringList Split(const std::vector<QByteArray>& blocks, QString* pPending = nullptr)
{
    QStringList lines;
    CToolOutputSplitter s([&](const QString& line) { lines << line; });
    for (const QByteArray& b : blocks)
        s.Feed(b.constData(), b.size());
    if (pPending)
        *pPending = s.Pending();
    return lines;
}

TEST(ToolOutputSplitter, LineEnds)
{
    const struct {
        std::vector<QByteArray> blocks;
        QStringList lines;
        QString pending;
    } cases[] = {
        {{"one\ntwo\n"}, {"one", "two"}, ""},
        // A line cut by a block boundary is joined with the next block.
        {{"dump: 12", "34 bytes\nrest"}, {"dump: 1234 bytes"}, "rest"},
        // Progress counters with "\r" only come line by line.
        {{"frame=1\rframe=2\rframe=3"}, {"frame=1", "frame=2"}, "frame=3"},
        // With "\r\n" the "\r" stays at the line's end.
        {{"Duration: 00:01:40.00\r\nnext\r\n"}, {"Duration: 00:01:40.00\r", "next\r"}, ""},
        // UTF-8 cut across blocks is decoded whole.
        {{"Caf\xC3", "\xA9\n"}, {QString::fromUtf8("Café")}, ""},
        // Bytes that are no UTF-8 fall back to the ANSI page (1252 by default).
        {{"Caf\xE9\n"}, {QString::fromUtf8("Café")}, ""},
    };
    for (const auto& c : cases) {
        QString strPending;
        EXPECT_EQ(Split(c.blocks, &strPending), c.lines);
        EXPECT_EQ(strPending, c.pending);
    }
}

// The 303 lines are 300 numbered ones, two progress texts ended by "\r", and "last", which has no
// line end. As "last" is written to stderr, the test also shows that both output streams reach the
// same list.
TEST(ChildProcess, CollectsLinesOfLargeOutput)
{
    // Output larger than one read block, ending without a line end.
    const QString script = QStringLiteral(
        "i=0; while [ $i -lt 300 ]; do printf 'line %03d of the tool output\\n' $i; i=$((i+1)); done; "
        "printf 'progress 1\\rprogress 2\\r'; printf 'last' >&2");
    QStringList lines;
    ASSERT_EQ(CChildProcess::RunAndCollect(std::make_unique<CChildProcess>(QStringList{"/bin/sh", "-c", script}),
                                           &lines),
              1);
    ASSERT_EQ(lines.size(), 303);
    EXPECT_EQ(lines[0], QStringLiteral("line 000 of the tool output"));
    EXPECT_EQ(lines[299], QStringLiteral("line 299 of the tool output"));
    EXPECT_EQ(lines[300], QStringLiteral("progress 1"));
    EXPECT_EQ(lines[301], QStringLiteral("progress 2"));
    EXPECT_EQ(lines[302], QStringLiteral("last"));
}

// The argument goes to /bin/echo as it is. A shell on the way would have run the two substitutions
// and printed their results instead.
TEST(ChildProcess, WorkingFolderAndArgumentsAreNotShellText)
{
    QStringList lines;
    const QString strArg = QStringLiteral("$(echo injected); `id`");
    ASSERT_EQ(CChildProcess::RunAndCollect(std::make_unique<CChildProcess>(QStringList{"/bin/echo", strArg},
                                                                           QStringLiteral("/")),
                                           &lines),
              1);
    EXPECT_EQ(lines, QStringList{strArg});
    lines.clear();
    ASSERT_EQ(CChildProcess::RunAndCollect(std::make_unique<CChildProcess>(QStringList{"/bin/pwd"},
                                                                           QStringLiteral("/tmp")),
                                           &lines),
              1);
    EXPECT_EQ(lines, QStringList{"/tmp"});
}

// A program that does not exist and an empty argument list both give 0.
TEST(ChildProcess, MissingToolFails)
{
    QStringList lines;
    EXPECT_EQ(CChildProcess::RunAndCollect(std::make_unique<CChildProcess>(QStringList{"/nonexistent/tool"}), &lines),
              0);
    EXPECT_TRUE(lines.isEmpty());
    EXPECT_EQ(CChildProcess::RunAndCollect(std::make_unique<CChildProcess>(QStringList{}), &lines), 0);
}

class Receiver : public QObject, public platform::IWindowProc {
public:
    Receiver() { m_hWnd = platform::RegisterWindow(this, this); }
    ~Receiver() override { platform::UnregisterWindow(m_hWnd); }
    // The text of a line travels as the message's payload, while wParam carries the process id or
    // the end code. A test must set m_nJobId to 77, since lParam is compared with it on each
    // message.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == CChildProcess::MsgProcessHandle()) {
            m_events << QStringLiteral("started");
            m_nPid = static_cast<qint64>(wParam);
        } else if (message == CChildProcess::MsgLine()) {
            const QString* p = platform::CurrentPayloadAs<QString>();
            m_events << QStringLiteral("line:") + (p ? *p : QStringLiteral("<none>"));
        } else if (message == CChildProcess::MsgFinished()) {
            m_events << QStringLiteral("finished:%1").arg(wParam);
            m_bDone = true;
        }
        EXPECT_EQ(lParam, 77);
        return 0;
    }
    // Pumps the event loop until the finish message has come, for ten seconds at most. Running out
    // of time is no failure here; the caller's check of m_events shows it.
    void Wait()
    {
        QElapsedTimer t;
        t.start();
        while (!m_bDone && t.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }

    HWND m_hWnd = nullptr;
    QStringList m_events;
    qint64 m_nPid = 0;
    bool m_bDone = false;
};

TEST(ChildProcess, NotifiesItsWindowLineByLine)
{
    Receiver r;
    auto p = std::make_unique<CChildProcess>(QStringList{"/bin/sh", "-c", "printf 'a\\nb\\n'"});
    // Job id and window are set before the call, because std::move gives the process object away.
    p->m_nJobId = 77;
    p->m_hNotifyWnd = r.m_hWnd;
    ASSERT_EQ(CChildProcess::RunAndNotify(std::move(p)), 1);
    r.Wait();
    // A final empty line comes before the end, as the output ended with a line end.
    EXPECT_EQ(r.m_events, (QStringList{"started", "line:a", "line:b", "line:", "finished:0"}));
    EXPECT_GT(r.m_nPid, 0);
}

TEST(ChildProcess, NotifiesStartFailure)
{
    Receiver r;
    auto p = std::make_unique<CChildProcess>(QStringList{"/nonexistent/tool"});
    p->m_nJobId = 77;
    p->m_hNotifyWnd = r.m_hWnd;
    // A failed start returns 0 and still sends the finish message, with a code other than 0 and no
    // "started" before it, so a window waiting for the end is not left waiting.
    EXPECT_EQ(CChildProcess::RunAndNotify(std::move(p)), 0);
    r.Wait();
    ASSERT_EQ(r.m_events.size(), 1);
    EXPECT_TRUE(r.m_events[0].startsWith("finished:")) << r.m_events[0].toStdString();
    EXPECT_NE(r.m_events[0], QStringLiteral("finished:0"));
}

}  // namespace
