#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include <signal.h>
#include <unistd.h>

#include <thread>

#include "common/TestUtil.h"
#include "platform/ProcessRunner.h"

using namespace platform;

namespace {

QString Script(const QString& name, const QByteArray& body)
{
    const QString dir = kttest::MakeTempFolder(QStringLiteral("scripts-") + name);
    const QString path = dir + "/" + name;
    kttest::WriteAll(path, "#!/bin/sh\n" + body);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

bool ProcessAlive(qint64 pid)
{
    return ::kill(static_cast<pid_t>(pid), 0) == 0;
}

TEST(ProcessRunner, CapturesOutputAndErrorAndExitCode)
{
    const QString s = Script("both.sh", "echo out; echo err 1>&2; printf 'arg=[%s]\\n' \"$1\"; exit 3\n");
    const ProcessResult r = RunProcess(s, {QStringLiteral("a b; $(touch /tmp/never) \"q\"")});
    ASSERT_TRUE(r.bStarted);
    EXPECT_TRUE(r.bExited);
    EXPECT_EQ(r.nExitCode, 3);
    EXPECT_EQ(r.output, QByteArray("out\nerr\narg=[a b; $(touch /tmp/never) \"q\"]\n"));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/never")));
}

TEST(ProcessRunner, ErrorsCanBeDiscardedAndFolderAndPathLookupWork)
{
    const QString dir = kttest::MakeTempFolder(QStringLiteral("runfolder"));
    ProcessOptions o;
    o.bMergeStdErr = false;
    o.strWorkingFolder = dir;
    const ProcessResult r = RunProcess(QStringLiteral("sh"),
                                       {QStringLiteral("-c"), QStringLiteral("pwd; echo hidden 1>&2")}, o);
    ASSERT_TRUE(r.bStarted);
    EXPECT_EQ(QString::fromUtf8(r.output).trimmed(), QFileInfo(dir).canonicalFilePath());
}

TEST(ProcessRunner, MissingProgramDoesNotStart)
{
    const ProcessResult r = RunProcess(QStringLiteral("/no/such/program"), {});
    EXPECT_FALSE(r.bStarted);
    EXPECT_EQ(r.nStartError, ENOENT);
    EXPECT_FALSE(RunProcess(QStringLiteral("kt-no-such-program-on-path"), {}).bStarted);
}

TEST(ProcessRunner, HungChildAndItsChildrenEndAfterTheTimeOut)
{
    const QString pidFile = kttest::MakeTempFolder(QStringLiteral("hung")) + "/grandchild.pid";
    const QString s = Script("hang.sh", "echo started\nsleep 1000 &\necho $! > \"$1\"\nwait\n");
    ProcessOptions o;
    o.msTimeout = 500;
    qint64 startedPid = 0;
    o.fnStarted = [&](qint64 pid) { startedPid = pid; };
    const ProcessResult r = RunProcess(s, {pidFile}, o);
    ASSERT_TRUE(r.bStarted);
    EXPECT_TRUE(r.bTimedOut);
    EXPECT_FALSE(r.bExited);
    EXPECT_NE(r.nSignal, 0);
    EXPECT_EQ(startedPid, r.nPid);
    EXPECT_EQ(r.output, QByteArray("started\n"));
    // The grandchild was in the child's group and went with it.
    const qint64 grandchild = kttest::ReadAll(pidFile).trimmed().toLongLong();
    ASSERT_GT(grandchild, 0);
    for (int i = 0; i < 100 && ProcessAlive(grandchild); ++i)
        ::usleep(20000);
    EXPECT_FALSE(ProcessAlive(grandchild));
}

TEST(ProcessRunner, ChildRunsInItsOwnProcessGroup)
{
    const ProcessResult r = RunProcess(QStringLiteral("sh"),
                                       {QStringLiteral("-c"), QStringLiteral("echo $$ $(ps -o pgid= -p $$)")});
    ASSERT_TRUE(r.bStarted);
    const QStringList f = QString::fromUtf8(r.output).simplified().split(u' ');
    ASSERT_EQ(f.size(), 2) << r.output.constData();
    EXPECT_EQ(f[0], f[1]);
    EXPECT_NE(f[1].toLongLong(), static_cast<qint64>(::getpgrp()));
}

TEST(ProcessRunner, OutputArrivesInBlocksAndStopEndsTheRun)
{
    std::atomic<bool> stop{false};
    ProcessOptions o;
    o.nReadBlock = 3;
    o.bCapture = false;
    QByteArray seen;
    o.fnOutput = [&](const QByteArray& b) {
        EXPECT_LE(b.size(), 3);
        seen += b;
        if (seen.contains("go"))
            stop = true;
    };
    o.pbStop = &stop;
    const ProcessResult r = RunProcess(QStringLiteral("sh"),
                                       {QStringLiteral("-c"), QStringLiteral("echo ready go; exec sleep 1000")}, o);
    EXPECT_TRUE(r.bStopped);
    EXPECT_TRUE(r.output.isEmpty());
    EXPECT_EQ(seen, QByteArray("ready go\n"));
}

TEST(ProcessRunner, LeftoverBackgroundWriterDoesNotHoldTheRun)
{
    // The script ends at once while its background child keeps the pipe open.
    ProcessOptions o;
    o.msTimeout = 20000;
    const ProcessResult r = RunProcess(QStringLiteral("sh"),
                                       {QStringLiteral("-c"), QStringLiteral("echo done; (sleep 30) & exit 0")}, o);
    EXPECT_TRUE(r.bExited);
    EXPECT_FALSE(r.bTimedOut);
    EXPECT_EQ(r.output, QByteArray("done\n"));
    SignalProcessGroup(r.nPid, SIGKILL);
}

TEST(ProcessRunner, DescribeCommandQuotesWhereNeeded)
{
    EXPECT_EQ(DescribeCommand(QStringLiteral("/usr/bin/unzip"),
                              {QStringLiteral("-l"), QStringLiteral("/a b/c.zip"), QString()}),
              QStringLiteral("/usr/bin/unzip -l \"/a b/c.zip\" \"\""));
}

}  // namespace
