/*
 * Checks the running of outside programs and the test for a reachable server. CCommandRunner is
 * itself the list of output lines: Run fills it, while RunAndPost sends a handle message, one
 * message per line and a finished message to a window. Small shell scripts play the outside
 * program and RecordingWindow plays the receiver; posted messages reach it only when the event
 * loop runs. The reachability tests use a server on the loopback address and settings that outlive
 * a test, so the last one puts them back.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QTcpServer>

#include "common/TestUtil.h"
#include "platform/Messages.h"
#include "platform/RegistryStore.h"
#include "shell/CommandRunner.h"

namespace {

QString Script(const QString& name, const QByteArray& body)
{
    const QString dir = kttest::MakeTempFolder(QStringLiteral("runner-") + name);
    const QString path = dir + "/" + name;
    kttest::WriteAll(path, "#!/bin/sh\n" + body);
    // The runner starts the file directly, so it needs the execute permission besides its #! line.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// A window that records what the runner posts to it.
class RecordingWindow : public QObject, public platform::CMessageWindow {
public:
    struct Posted {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        QString line;
    };
    RecordingWindow() { CreateMessageWindow(this); }
    ~RecordingWindow() override { DestroyMessageWindow(); }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        Posted p{message, wParam, lParam, {}};
        // The text of a line travels as a payload next to the two numbers. It is copied into the
        // record here; messages without a text payload leave the line empty.
        if (QString* s = platform::CurrentPayloadAs<QString>())
            p.line = *s;
        posted.append(p);
        return 0;
    }
    QStringList Lines() const
    {
        QStringList l;
        for (const Posted& p : posted)
            if (p.message == CCommandRunner::MsgLine())
                l.append(p.line);
        return l;
    }
    QList<Posted> posted;
};

TEST(CommandRunner, RunCollectsLinesWholeAndOneByOne)
{
    const QString s = Script("lines.sh", "echo one\necho 'two words'\nprintf 'tail without end'\n");
    CCommandRunner runner(s);
    ASSERT_TRUE(runner.Run({}));
    EXPECT_EQ(static_cast<QStringList&>(runner), (QStringList{"one", "two words"}));
    // The tail has no line end, so it is part of the whole output but does not become a list
    // entry.
    EXPECT_EQ(runner.m_strOutput, QStringLiteral("one\ntwo words\ntail without end"));
    EXPECT_TRUE(runner.m_strCommandLine.startsWith(s));
    // A second run starts afresh.
    ASSERT_TRUE(runner.Run({}));
    EXPECT_EQ(runner.size(), 2);
}

TEST(CommandRunner, LineBreakRules)
{
    // A line ends at the next \n, and \r ends one only when no \n is left. So "x\ry\nz\r" gives
    // "x\ry" and then "z", while progress text such as "10%\r20%\r" still splits. Text after the
    // last break is dropped.
    struct Case {
        QString text;
        QStringList lines;
    } cases[] = {
        {QStringLiteral("a\r\nb"), {QStringLiteral("a\r")}},
        {QStringLiteral("10%\r20%\r"), {QStringLiteral("10%"), QStringLiteral("20%")}},
        {QStringLiteral("x\ry\nz\r"), {QStringLiteral("x\ry"), QStringLiteral("z")}},
        {QString(), {}},
        {QStringLiteral("\n\n"), {QString(), QString()}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CCommandRunner::SplitOutputLines(c.text), c.lines) << qPrintable(c.text);
}

TEST(CommandRunner, SilentProgramMissingProgramAndSplitCharacters)
{
    CCommandRunner silent(QStringLiteral("/bin/true"));
    // The program starts and succeeds but prints nothing, so false from Run does not by itself
    // mean a failed start.
    EXPECT_FALSE(silent.Run({}));
    EXPECT_TRUE(silent.isEmpty());

    CCommandRunner missing(QStringLiteral("/no/such/tool"));
    EXPECT_FALSE(missing.Run({}));

    // "é" written in two halves arrives as one character.
    const QString s = Script("split.sh", "printf '\\303'\nsleep 0.2\nprintf '\\251\\n'\n");
    CCommandRunner split(s);
    ASSERT_TRUE(split.Run({}));
    EXPECT_EQ(split.value(0), QStringLiteral("é"));
}

TEST(CommandRunner, ArgumentsReachTheProgramUnchangedAndFolderIsUsed)
{
    const QString dir = kttest::MakeTempFolder(QStringLiteral("runner-folder"));
    const QString s = Script("args.sh", "pwd\nfor a in \"$@\"; do echo \"[$a]\"; done\n");
    CCommandRunner runner(s);
    // The quotes, the semicolon and the blanks must arrive as plain text inside a single argument,
    // which holds only if no shell reads the command on the way.
    ASSERT_TRUE(runner.Run({QStringLiteral("-l"), QStringLiteral("my \"song\"; rm -rf x.zip")}, dir));
    EXPECT_EQ(runner.value(1), QStringLiteral("[-l]"));
    EXPECT_EQ(runner.value(2), QStringLiteral("[my \"song\"; rm -rf x.zip]"));
    EXPECT_TRUE(runner.value(0).endsWith(QStringLiteral("runner-folder")));
}

TEST(CommandRunner, HungChildIsEndedAfterTheTimeOut)
{
    // The sleep inherits the script's output pipe, so waiting for the end of the output after
    // ending only the shell could last the full 1000 seconds. The 60-second bound catches that and
    // leaves room for slow machines.
    const QString s = Script("hung.sh", "echo before\nsleep 1000\necho after\n");
    CCommandRunner runner(s);
    runner.SetTimeout(300);
    QElapsedTimer t;
    t.start();
    EXPECT_TRUE(runner.Run({}));
    EXPECT_EQ(static_cast<QStringList&>(runner), QStringList{"before"});
    EXPECT_LT(t.elapsed(), 60000);
}

TEST(CommandRunner, RunAndPostPostsHandleLinesAndFinished)
{
    RecordingWindow wnd;
    const QByteArray longLine(150, 'L');
    // The first line shows that blanks and control characters around the text are stripped,
    // "p1\rp2\r" that \r also ends a posted line, and the last piece that text without a line end
    // is not posted.
    const QString s = Script("post.sh", "printf ' \\bfirst \\n'\nprintf '" + longLine +
                                            "\\n'\nprintf 'p1\\rp2\\r'\nprintf 'unfinished'\n");
    CCommandRunner runner(s, wnd.GetSafeHwnd());
    runner.m_nParam = 77;
    ASSERT_TRUE(runner.RunAndPost({}));
    // The messages wait in the queue until this call delivers them to the window.
    QCoreApplication::processEvents();
    ASSERT_GE(wnd.posted.size(), 3);
    EXPECT_EQ(wnd.posted.first().message, CCommandRunner::MsgHandle());
    EXPECT_GT(wnd.posted.first().wParam, 0u);
    EXPECT_EQ(wnd.posted.last().message, CCommandRunner::MsgFinished());
    // The finished message carries 0 after a normal run and an error value when the program could
    // not start.
    EXPECT_EQ(wnd.posted.last().wParam, 0u);
    for (const auto& p : wnd.posted)
        EXPECT_EQ(p.lParam, 77);
    // The 150-byte line crosses two 80-byte reads and is posted once, whole.
    EXPECT_EQ(wnd.Lines(), (QStringList{"first", QString::fromLatin1(longLine), "p1", "p2"}));
}

TEST(CommandRunner, RunAndPostReportsAProgramThatCannotStart)
{
    RecordingWindow wnd;
    const QString s = Script("badinterp.sh", "");
    // The file exists and may be executed, but its interpreter is missing, so the failure appears
    // only at the start itself. The window then gets the finished message alone, with no handle
    // before it.
    kttest::WriteAll(s, "#!/no/such/interpreter\n");
    CCommandRunner runner(s, wnd.GetSafeHwnd());
    EXPECT_FALSE(runner.RunAndPost({}));
    QCoreApplication::processEvents();
    ASSERT_EQ(wnd.posted.size(), 1);
    EXPECT_EQ(wnd.posted[0].message, CCommandRunner::MsgFinished());
    EXPECT_NE(wnd.posted[0].wParam, 0u);
    EXPECT_NE(runner.GetLastError(), 0);

    CCommandRunner missing(QStringLiteral("/no/such/tool"), wnd.GetSafeHwnd());
    EXPECT_FALSE(missing.RunAndPost({}));
}

TEST(CommandRunner, RunWithAWindowPostsAndReturnsFalse)
{
    RecordingWindow wnd;
    CCommandRunner runner(QStringLiteral("/bin/echo"), wnd.GetSafeHwnd());
    // With a window given, Run posts its lines instead of collecting them, so false here says
    // nothing about success.
    EXPECT_FALSE(runner.Run({QStringLiteral("hello")}));
    QCoreApplication::processEvents();
    EXPECT_EQ(wnd.Lines(), QStringList{"hello"});
}

TEST(CommandRunner, RegisteredMessageNames)
{
    EXPECT_EQ(platform::RegisteredMessageName(CCommandRunner::MsgLine()),
              QStringLiteral("UPM_LINE-{D741F7E1-9F58-11d5-A043-006067718D04}"));
    EXPECT_NE(CCommandRunner::MsgHandle(), CCommandRunner::MsgFinished());
    // Windows hands out registered message numbers from 0xC000 upwards, clear of the fixed system
    // and application messages.
    EXPECT_GE(CCommandRunner::MsgHandle(), 0xC000u);
}

TEST(RunCommandCapture, ReturnsAllOutputOrNothing)
{
    // Error output is merged in the order written, and the last piece is kept although it has no
    // line end.
    EXPECT_EQ(RunCommandCapture(QStringLiteral("sh"),
                                {QStringLiteral("-c"), QStringLiteral("echo a; echo b >&2; printf c")}),
              QStringLiteral("a\nb\nc"));
    EXPECT_TRUE(RunCommandCapture(QStringLiteral("/no/such/tool"), {}).isEmpty());
}

TEST(Reachability, HostNamesAreCheckedBeforeUse)
{
    for (const char* ok : {"example.com", "a-b.c0.example", "127.0.0.1", "::1", "localhost"})
        EXPECT_TRUE(IsValidHostName(QString::fromUtf8(ok))) << ok;
    for (const char* bad :
         {"", "a;rm -rf /", "x y", "-lead.example", "trail-.example", "a..b", "$(id)", "host|cat", "\"q\".example"})
        EXPECT_FALSE(IsValidHostName(QString::fromUtf8(bad))) << bad;
    // A name that fails the check gives 0, the same answer as a server that cannot be reached.
    EXPECT_EQ(ProbeServerReachable(QStringLiteral("a;touch /tmp/x"), 443, 100), 0);
}

TEST(Reachability, TcpConnectOnLoopback)
{
    QTcpServer server;
    // Port 0 lets the system pick a free port, so the test cannot clash with a running service.
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    EXPECT_EQ(ProbeServerReachable(QStringLiteral("127.0.0.1"), server.serverPort(), 3000), 1);
    // Read before closing, because serverPort returns 0 once the server no longer listens.
    const quint16 port = server.serverPort();
    server.close();
    EXPECT_EQ(ProbeServerReachable(QStringLiteral("127.0.0.1"), port, 3000), 0);
}

TEST(Reachability, AnswerIsCachedUntilForcedAndNoConnectionAnswersAtOnce)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    const quint16 port = server.serverPort();
    bool bConnected = true;
    // The check holds a reference to a local variable, so it has to be removed before the test
    // returns.
    SetConnectedStateCheck([&] { return bConnected; });
    // The host comes from the stored server setting.
    ASSERT_TRUE(platform::RegWriteString(platform::RegistryRoot::CurrentUser,
                                         QStringLiteral("Software\\ZEMO Vedoradava Inc.\\Vantorg"),
                                         QStringLiteral("ServerName"), QStringLiteral("127.0.0.1")));
    // Without a function for the host, the name comes from the stored setting written above.
    SetReachabilityServer(nullptr, nullptr, port);
    EXPECT_EQ(IsInternetReachable(TRUE), 1);
    server.close();
    EXPECT_EQ(IsInternetReachable(FALSE), 1);  // cached
    bConnected = false;
    // Without a connection the answer is 0 at once, and the stored answer is not replaced; the
    // unforced call below still gets the earlier 1.
    EXPECT_EQ(IsInternetReachable(TRUE), 0);
    bConnected = true;
    EXPECT_EQ(IsInternetReachable(FALSE), 1);  // the cache was left alone
    // The forced call tries the closed port and so finally notices that the server is gone.
    EXPECT_EQ(IsInternetReachable(TRUE), 0);

    // A stored host that is not a host name is never used.
    SetReachabilityServer([] { return QStringLiteral("x.example;reboot"); }, [] { return QStringLiteral("https"); });
    EXPECT_EQ(IsInternetReachable(TRUE), 0);
    SetReachabilityServer(nullptr, nullptr);
    SetConnectedStateCheck(nullptr);
}

}  // namespace
