/*
 * Runs real command-line tools through CRedirector and checks what comes back: output, error text,
 * notices, the reader's result and which processes are left alive. Collecting gathers what the
 * redirector reports, and WaitUntil polls for a condition, so a typical test opens a child, waits
 * for IsRunning to turn false and then compares. The player and web parsers are also fed directly
 * through ParseOutput, without a child, so that line splits and message order can be chosen
 * exactly.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <signal.h>
#include <unistd.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "common/TestUtil.h"
#include "platform/MessageQueue.h"
#include "shell/DvdRedirector.h"
#include "shell/RecRedirector.h"
#include "shell/Redirector.h"
#include "shell/WebRedirector.h"

namespace {

// The predicate is tested before the clock, so a condition that already holds returns true at
// once, and one that turns true during the last sleep still counts. Pending Qt events are handled
// between tries, which keeps work queued for this thread moving. The limit is in milliseconds.
bool WaitUntil(const std::function<bool()>& pred, int msLimit = 15000)
{
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > msLimit)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(5);
    }
    return true;
}

// Signal 0 delivers nothing and just checks that the pid can be signalled. An ended child that
// nobody has waited for still counts as alive, so false for a direct child means that it was
// reaped too.
bool ProcessAlive(pid_t pid)
{
    return ::kill(pid, 0) == 0;
}

// Keeps what the redirector hands over. One mutex covers both texts and the chunk list, because a
// write may come from the reader's thread while the test asks for the result. The getters return
// copies, so nothing is read after the lock is released.
class Collecting : public CRedirector {
public:
    // Close has to run here, while the strings, the mutex and the overrides still exist. In the
    // base destructor a late write could no longer reach this class.
    ~Collecting() override { Close(); }
    std::string Output()
    {
        std::lock_guard lock(m_mutex);
        return m_out;
    }
    std::vector<size_t> ChunkSizes()
    {
        std::lock_guard lock(m_mutex);
        return m_chunks;
    }
    std::string Errors()
    {
        std::lock_guard lock(m_mutex);
        return m_err;
    }

protected:
    void WriteStdOut(const char* psz) override
    {
        std::lock_guard lock(m_mutex);
        m_out += psz;
        // One entry for each call, so the sizes show how the output was cut, which the joined text
        // can't.
        m_chunks.push_back(std::strlen(psz));
    }
    void WriteStdError(const char* psz) override
    {
        std::lock_guard lock(m_mutex);
        m_err += psz;
    }

private:
    std::mutex m_mutex;
    std::string m_out, m_err;
    std::vector<size_t> m_chunks;
};

TEST(Redirector, SilentChildThatEndsNotifiesAndEndsTheReader)
{
    // The queue is prepared before Open, since a child that ends at once may cause a notice
    // straight away.
    platform::EnsureThreadMessageQueue();
    Collecting r;
    r.m_dwNotifyThreadId = platform::GetCurrentThreadId();
    ASSERT_TRUE(r.Open("true", {}));
    ASSERT_TRUE(platform::WaitThreadMessage(15000));
    platform::MSG msg;
    ASSERT_TRUE(platform::PeekMessage(&msg, nullptr, 0, 0, platform::PM_REMOVE));
    // The child writes nothing, so this notice comes from its end and not from output.
    EXPECT_EQ(msg.message, WM_APP + 2u);
    // The notice may arrive before the reader has finished, so the state is polled.
    ASSERT_TRUE(WaitUntil([&] { return !r.IsRunning(); }));
    EXPECT_EQ(r.ThreadResult(), 0);
    EXPECT_EQ(r.ChildProcessId(), 0);
    EXPECT_TRUE(r.Output().empty());
}

TEST(Redirector, LongOutputArrivesInOrderInChunksOf255AtMost)
{
    Collecting r;
    std::string expect;
    // Ten lines of 7 bytes, ninety of 8 and a hundred of 9 make 1690 bytes, so 1690 / 255 asks for
    // at least 6 chunks below.
    for (int i = 0; i < 200; ++i)
        expect += "line " + std::to_string(i) + "\n";
    ASSERT_TRUE(r.Open("printf", {"%s", QString::fromStdString(expect)}));
    ASSERT_TRUE(WaitUntil([&] { return !r.IsRunning(); }));
    EXPECT_EQ(r.Output(), expect);
    const auto sizes = r.ChunkSizes();
    EXPECT_GE(sizes.size(), expect.size() / 255);
    for (size_t n : sizes)
        EXPECT_LE(n, 255u);
}

TEST(Redirector, ArgumentsAreNotReadByAShellAndFolderIsUsed)
{
    const QString folder = kttest::MakeTempFolder("redir folder");
    Collecting r;
    // With sh -c, the argument after the script becomes $0. It comes back unchanged only if no
    // shell has expanded it on the way, and pwd prints the folder the child was started in.
    ASSERT_TRUE(r.Open("sh", {"-c", "pwd; printf '%s|' \"$0\"", "a b;$(echo no)`x`"}, folder));
    ASSERT_TRUE(WaitUntil([&] { return !r.IsRunning(); }));
    EXPECT_EQ(r.Output(), folder.toStdString() + "\na b;$(echo no)`x`|");
}

TEST(Redirector, PrintfDeliversExactlyTheBytes)
{
    Collecting r;
    EXPECT_FALSE(r.Printf(".exit"));  // nothing open
    // The child takes up to six bytes for a second: only five come, with nothing after them.
    ASSERT_TRUE(r.Open("sh", {"-c", "timeout 3 dd bs=1 count=6 status=none; echo '|end'"}));
    // dd copies these five bytes and then waits for a sixth until timeout stops it. An extra byte,
    // such as a line end, would show up before "|end".
    EXPECT_TRUE(r.Printf("%s", ".exit"));
    ASSERT_TRUE(WaitUntil([&] { return !r.IsRunning(); }));
    EXPECT_EQ(r.Output(), ".exit|end\n");
}

TEST(Redirector, CloseEndsTheChildAndItsGroupAndIsIdempotent)
{
    Collecting r;
    r.m_dwCloseGraceMs = 200;
    // The child ignores "q" and its closed input, and leaves a grandchild in its group.
    ASSERT_TRUE(r.Open("sh", {"-c", "sleep 60 & echo grandchild $!; trap '' HUP; while :; do sleep 1; done"}));
    // Waits for the line end, so that the pid isn't read while half of it is still on its way.
    ASSERT_TRUE(WaitUntil([&] { return r.Output().find('\n') != std::string::npos; }));
    const pid_t child = r.ChildProcessId();
    // "grandchild " is 11 characters long, so the number starts at offset 11, and stol stops at
    // the line end.
    const pid_t grandchild = static_cast<pid_t>(std::stol(r.Output().substr(11)));
    // A pid of 0 would make kill address the test's own process group, and the checks on the child
    // would then mean nothing.
    ASSERT_GT(child, 0);
    ASSERT_TRUE(ProcessAlive(grandchild));
    QElapsedTimer t;
    t.start();
    r.Close();
    EXPECT_LT(t.elapsed(), 8000);
    EXPECT_FALSE(r.IsRunning());
    EXPECT_EQ(r.ChildProcessId(), 0);
    // 1 marks a reader ended by Close, against 0 for a child that ended by itself.
    EXPECT_EQ(r.ThreadResult(), 1);
    EXPECT_FALSE(ProcessAlive(child));
    // The grandchild isn't a child of this process, so another process reaps it and it may linger
    // for a moment. That is why it is polled, while the child itself must be gone as soon as Close
    // returns.
    ASSERT_TRUE(WaitUntil([&] { return !ProcessAlive(grandchild); }));
    r.Close();
    EXPECT_FALSE(r.Printf("q"));
}

TEST(Redirector, ChildThatQuitsOnQEndsBeforeTheGracePeriod)
{
    // Passed to the script as $0. The child creates this file when it reads a q, which proves that
    // the q arrived and that the child wasn't simply killed.
    const QString marker = kttest::MakeTempFolder("redir-q") + "/got-q";
    Collecting r;
    // Twice the 5 seconds allowed below, so a Close that sat out the whole grace period would fail
    // the test.
    r.m_dwCloseGraceMs = 10000;
    ASSERT_TRUE(
        r.Open("bash", {"-c", "while IFS= read -r -n1 c; do [ \"$c\" = q ] && { : > \"$0\"; exit 0; }; done", marker}));
    QElapsedTimer t;
    t.start();
    r.Close();
    EXPECT_LT(t.elapsed(), 5000);
    EXPECT_TRUE(QFile::exists(marker));
}

TEST(Redirector, MissingProgramFailsWithTheErrorText)
{
    Collecting r;
    EXPECT_FALSE(r.Open("/nonexistent/kt-no-such-tool", {}));
    // The number in the text is the system error, 2 for a path that doesn't exist.
    EXPECT_EQ(r.Errors(), "Redirect console error: 2\r\n");
    EXPECT_FALSE(r.IsRunning());
    // The object can be opened again afterwards.
    ASSERT_TRUE(r.Open("echo", {"again"}));
    ASSERT_TRUE(WaitUntil([&] { return !r.IsRunning(); }));
    EXPECT_EQ(r.Output(), "again\n");
}

TEST(Redirector, ReopenClosesThePreviousChild)
{
    Collecting r;
    r.m_dwCloseGraceMs = 100;
    ASSERT_TRUE(r.Open("sleep", {"60"}));
    const pid_t first = r.ChildProcessId();
    // Open is called without a Close in between. The first child must be gone when it returns, as
    // the next check doesn't poll.
    ASSERT_TRUE(r.Open("echo", {"second"}));
    EXPECT_FALSE(ProcessAlive(first));
    ASSERT_TRUE(WaitUntil([&] { return !r.IsRunning(); }));
    EXPECT_EQ(r.Output(), "second\n");
}

// ---- the player's output ---------------------------------------------------------------------------

struct DvdCase {
    const char* what;
    // The total frame count is derived from this, so the test sets it before the first chunk is
    // parsed.
    int nChapterSeconds;
    // Handed to ParseOutput one by one. A chunk may end in the middle of a line or hold several
    // lines.
    std::vector<const char*> chunks;
    int nStage, nPlayState, bMpeg2, nFramesPlayed, nTotalFrames;
    double dRate;
};

class DvdParse : public ::testing::TestWithParam<DvdCase> {};

TEST_P(DvdParse, StateFromOutput)
{
    const DvdCase& c = GetParam();
    CDvdRedirector r;
    r.m_nChapterSeconds = c.nChapterSeconds;
    for (const char* chunk : c.chunks)
        r.ParseOutput(chunk);
    EXPECT_EQ(r.m_nParseStage.load(), c.nStage);
    EXPECT_EQ(r.m_nPlayState.load(), c.nPlayState);
    EXPECT_EQ(r.m_bMpeg2.load(), c.bMpeg2);
    EXPECT_EQ(r.m_nFramesPlayed.load(), c.nFramesPlayed);
    EXPECT_EQ(r.m_nTotalFrames.load(), c.nTotalFrames);
    EXPECT_DOUBLE_EQ(r.m_dFrameRate.load(), c.dRate);
}

// A VIDEO line counts only after a Playing line, whose case doesn't matter. The total is chapter
// seconds times frame rate, cut to a whole number: 10 * 29.97 = 299.7 gives 299, and 4 * 25 gives
// 100. Frames played are read after the slash. Play state 3 is reached at 100 of 100 frames or on
// Exiting; with 0 seconds the total stays 0 and 9999 frames don't end the title.
INSTANTIATE_TEST_SUITE_P(
    Cases, DvdParse,
    ::testing::Values(
        DvdCase{"video before playing", 10, {"VIDEO:  MPEG2  720x480  (aspect 2)  29.970 fps\n"}, 0, 0, 0, 0, 0, 0.0},
        DvdCase{"title, video, frames",
                10,
                {"Playing dvd://1.\r\n", "VIDEO:  MPEG2  720x480  (aspect 2)  29.970 fps  \n",
                 "A:   1.0 V:   1.0 A-V:  0.000 ct:  0.000  30/ 30  0%  0%\r"},
                2,
                0,
                1,
                30,
                299,
                29.97},
        DvdCase{"line split over chunks and mpeg1",
                4,
                {"play", "ing vcd://2\nVIDEO:  MPEG1  352x288  (aspect 8)  25", ".000 fps\nA: 2.0 /", " 100\n"},
                2,
                3,
                0,
                100,
                100,
                25.0},
        DvdCase{"chapter 0 ends only on Exiting",
                0,
                {"Playing x.\nVIDEO: MPEG2 (aspect 3) 25.000 fps\nA: 9.0 V: 9.0 9999/9999\n"},
                2,
                0,
                1,
                9999,
                0,
                25.0},
        DvdCase{"exiting", 0, {"Playing x.\nVIDEO: MPEG2 (a) 25\nExiting... (Quit)\n"}, 2, 3, 1, 0, 0, 25.0}));

TEST(WebRedirector, LogsAfterFirstPidCountsProgressAndKeepsIds)
{
    CWebRedirector::ResetLog();
    CWebRedirector r;
    // The two lines before the first PID line stay out of the log. The text after the last line
    // end is held until the next call completes it to "ready to serve".
    r.ParseOutput("starting\r\nlisten 5000\nPID: 123 node\nready to ser");
    r.ParseOutput("ve\nframe= 10 fps: 30\nPID: 456\r\nbye\n");
    EXPECT_EQ(r.GetPidList(), QString("123,456"));
    // The frame line is counted here and not logged, and PID lines go to the id list instead of
    // the log.
    EXPECT_EQ(r.m_nProgressLines.load(), 1);
    EXPECT_EQ(kttest::ReadAll(CWebRedirector::LogPath()), QByteArray("ready to serve\nbye\n"));
}

TEST(WebRedirector, CloseEndsTheBackEndGroupNotTheIdsItReports)
{
    // An unrelated process whose id the back end claims as its own.
    QProcess bystander;
    bystander.start("sleep", {"60"});
    ASSERT_TRUE(bystander.waitForStarted());
    const pid_t bystanderPid = static_cast<pid_t>(bystander.processId());
    pid_t childOfBackEnd = 0;
    {
        CWebRedirector r;
        r.m_dwCloseGraceMs = 200;
        // The script reports two ids: its own background sleep, which is in its group, and the
        // bystander, which isn't.
        const QString script = QStringLiteral(
                                   "sleep 60 & echo \"PID: $!\"; echo \"PID: %1\"; while :; do sleep 1; done")
                                   .arg(bystanderPid);
        ASSERT_TRUE(r.Open("sh", {"-c", script}));
        // One comma means that both ids have been read.
        ASSERT_TRUE(WaitUntil([&] { return r.GetPidList().count(u',') == 1; }));
        childOfBackEnd = r.GetPidList().section(u',', 0, 0).toInt();
        ASSERT_TRUE(ProcessAlive(childOfBackEnd));
    }
    // Leaving the block destroyed the redirector, and that alone has to end the back end and its
    // group.
    ASSERT_TRUE(WaitUntil([&] { return !ProcessAlive(childOfBackEnd); }));
    EXPECT_TRUE(ProcessAlive(bystanderPid));
    bystander.kill();
    bystander.waitForFinished();
}

TEST(RecRedirector, EncoderOutputGoesToTheLog)
{
    CRecRedirector::ResetLog();
    {
        CRecRedirector r;
        ASSERT_TRUE(r.Open("printf", {"size=  10kB\rsize=  20kB\r\n"}));
        ASSERT_TRUE(WaitUntil([&] { return !r.IsRunning(); }));
    }
    // A lone carriage return ends a line just as a CR LF pair does, and the pair gives one line
    // end, not two. The log is read after the redirector is gone.
    EXPECT_EQ(kttest::ReadAll(CRecRedirector::LogPath()), QByteArray("size=  10kB\nsize=  20kB\n"));
}

}  // namespace
