/*
 * Checks the log at both places where a printed line ends up: a local TCP listener, which gets
 * UTF-16LE text, and the log file named by GetLogFilePath. Socket tests hold both ends of the
 * connection in one process. Tests of folding, rotation and clean-up work in a temporary data
 * root, which takes two steps: set KT420_HOME, then call platform::ResetDataRoot. Crash reports
 * need a process that dies, so those tests start a helper program and look at the folder it
 * leaves. Socket, time stamps and data root are shared by the whole process, so tests that change
 * them set them back.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDateTime>
#include <QTemporaryDir>
#include <QThread>

#include "common/TestUtil.h"
#include "platform/DataRoot.h"
#include "platform/LogSink.h"
#include "shell/Log.h"
#include "shell/Paths.h"

namespace {

QByteArray LogFileBytes()
{
    return kttest::ReadAll(GetLogFilePath());
}

// The UTF-16LE text and NUL that one PrintMessage sends.
QByteArray Utf16WithNul(const QString& s)
{
    QByteArray b;
    for (QChar c : s) {
        // Low byte first: 'A' (0x0041) becomes 41 00. A character outside the BMP is two QChars
        // and so takes four bytes.
        b.append(static_cast<char>(c.unicode() & 0xFF));
        b.append(static_cast<char>(c.unicode() >> 8));
    }
    b.append('\0');
    b.append('\0');
    return b;
}

// TCP may hand over one message in pieces, so this gathers up to 100 times, about 10 seconds in
// all. The result is shorter than n after a timeout and longer if more had arrived, so callers
// check what they get.
QByteArray ReadUntilSize(QTcpSocket* peer, qsizetype n)
{
    QByteArray got;
    for (int i = 0; i < 100 && got.size() < n; ++i) {
        peer->waitForReadyRead(100);
        got += peer->readAll();
    }
    return got;
}

class LogSocketTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Port 0 lets the system pick a free port, so serverPort is known only after listen.
        ASSERT_TRUE(m_server.listen(QHostAddress::LocalHost, 0));
        ASSERT_TRUE(OpenLogSocket(m_server.serverPort()));
        ASSERT_TRUE(m_server.waitForNewConnection(5000));
        m_peer = m_server.nextPendingConnection();
        ASSERT_NE(m_peer, nullptr);
    }
    // Runs even if SetUp stopped at a failed ASSERT, and after a test in which the socket has
    // closed itself.
    void TearDown() override { CloseLogSocket(); }

    QTcpServer m_server;
    QTcpSocket* m_peer = nullptr;
};

TEST_F(LogSocketTest, LineEndsAreNormalisedTrailingEndTrimmedAndNulSent)
{
    PrintMessage("first\r\nsecond %d\n", 2);
    // The closing line end is dropped for the socket, where the NUL ends the message: 15
    // characters and the NUL make 32 bytes. The file keeps one \n after the line, and the \r\n
    // inside stays a single pair in both.
    const QByteArray want = Utf16WithNul(QStringLiteral("first\r\nsecond 2"));
    EXPECT_EQ(ReadUntilSize(m_peer, want.size()), want);
    EXPECT_TRUE(LogFileBytes().contains("first\r\nsecond 2\n"));
}

TEST_F(LogSocketTest, LongLineIsCutForSocketAndFile)
{
    const QString line = QString(5000, u'x') + u'\n';
    PrintMessage("%s", qUtf8Printable(line));
    // Of 5000 characters 4095 are sent, and the NUL comes on top: 8192 bytes. A cut line must
    // still end in its NUL.
    const QByteArray got = ReadUntilSize(m_peer, 4095 * 2 + 2);
    ASSERT_EQ(got.size(), 4095 * 2 + 2);
    EXPECT_EQ(got.right(2), QByteArray(2, '\0'));
    // In the file: 1023 characters, the line end among those cut.
    const QByteArray file = LogFileBytes();
    const QByteArray run(1023, 'x');
    // The tab ends the time stamp, so the run starts right at the text. That 1024 x in a row are
    // nowhere in the file shows that the cut is at 1023.
    EXPECT_TRUE(file.contains("\t" + run));
    EXPECT_FALSE(file.contains(run + "x"));
}

TEST_F(LogSocketTest, PlatformLinesGoThroughTheSameLog)
{
    InstallPlatformLogSink();
    platform::LogLine("platform line %s\n", "p1");
    const QByteArray want = Utf16WithNul(QStringLiteral("platform line p1"));
    EXPECT_EQ(ReadUntilSize(m_peer, want.size()), want);
    EXPECT_TRUE(LogFileBytes().contains("platform line p1\n"));
}

TEST_F(LogSocketTest, ViewerThatLeavesClosesTheSocket)
{
    m_peer->close();
    m_server.close();
    // The first sends may still go into the socket buffer; the reset ends it.
    for (int i = 0; i < 50 && IsLogSocketOpen(); ++i) {
        // Prints until a failed send has closed the log's socket, at most 50 times with 20 ms
        // between, so for about a second.
        PrintMessage("after the viewer left %d\n", i);
        ::usleep(20000);
    }
    EXPECT_FALSE(IsLogSocketOpen());
    EXPECT_TRUE(LogFileBytes().contains("after the viewer left"));
}

TEST(Log, DefaultViewerPortIs2000OnLoopback)
{
    QTcpServer viewer;
    if (!viewer.listen(QHostAddress::LocalHost, 2000))
        GTEST_SKIP() << "port 2000 is taken on this machine";
    ASSERT_TRUE(OpenLogSocket());
    // Other programs on this machine may connect to the port too: take our own connection.
    sockaddr_in local{};
    socklen_t len = sizeof local;
    // The port at our end of the connection is the peerPort the listener sees. sin_port is in
    // network byte order, hence the ntohs in the comparison.
    ASSERT_EQ(::getsockname(LogSocketDescriptor(), reinterpret_cast<sockaddr*>(&local), &len), 0);
    QTcpSocket* peer = nullptr;
    for (int i = 0; i < 50 && !peer; ++i) {
        viewer.waitForNewConnection(100);
        while (QTcpSocket* p = viewer.nextPendingConnection())
            if (p->peerPort() == ntohs(local.sin_port))
                peer = p;
    }
    ASSERT_NE(peer, nullptr);
    EXPECT_EQ(peer->peerAddress(), QHostAddress(QHostAddress::LocalHost));
    PrintMessage("to the viewer\n");
    const QByteArray want = Utf16WithNul(QStringLiteral("to the viewer"));
    EXPECT_EQ(ReadUntilSize(peer, want.size()), want);
    CloseLogSocket();
}

TEST(Log, WithoutListenerLinesStillReachTheFile)
{
    QTcpServer probe;
    // Listening and closing again gives a port on which nothing listens, so the connect is
    // refused.
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close();
    EXPECT_FALSE(OpenLogSocket(port));
    EXPECT_FALSE(IsLogSocketOpen());
    PrintMessage("no listener %s\n", "here");
    EXPECT_TRUE(LogFileBytes().contains("no listener here\n"));
}

TEST(Log, FileNameAndTimeStampFormat)
{
    PrintMessage("stamp check\n");
    const QString path = GetLogFilePath();
    ASSERT_FALSE(path.isEmpty());
    EXPECT_EQ(QFileInfo(path).absolutePath(),
              QFileInfo(GetSystemDriveAppPath(QStringLiteral("whdump"))).absoluteFilePath());
    // Fourteen digits of time, then the process id, which keeps processes started in the same
    // second apart.
    const QRegularExpression name(QStringLiteral("^\\d{14}_%1_discreacode\\.log$").arg(::getpid()));
    EXPECT_TRUE(name.match(QFileInfo(path).fileName()).hasMatch()) << qPrintable(path);
    const QString text = QString::fromUtf8(LogFileBytes());
    const QRegularExpression line(
        QStringLiteral("(^|\\n)\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d-\\d{3}\\tstamp check\\n"));
    EXPECT_TRUE(line.match(text).hasMatch());

    SetLogTimeStamp(0);
    DebugLog("bare %s\n", "line");
    SetLogTimeStamp(1);
    EXPECT_TRUE(LogFileBytes().contains("\nbare line\n"));
}

TEST(CrashReportName, SameSecondCrashesKeepBothReports)
{
    const QString root = kttest::MakeTempFolder(QStringLiteral("crash-twice"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KT420_HOME"), root);
    for (int i = 0; i < 2; ++i) {
        QProcess helper;
        helper.setProcessEnvironment(env);
        helper.start(QStringLiteral(KT_CRASH_HELPER), {QStringLiteral("segv")});
        // The runs follow each other, so both may carry the same second in the report name.
        ASSERT_TRUE(helper.waitForFinished(30000));
    }
    // Two reports whether or not the runs fell in the same second.
    EXPECT_EQ(QDir(root + "/whdump").entryList({"*.crash"}).size(), 2);
}

TEST(Log, SecondProcessDoesNotEmptyTheFirstOnesFile)
{
    PrintMessage("parent keeps this\n");
    const QString path = GetLogFilePath();
    // Another run logs into the same folder, most likely in the same second.
    QProcess helper;
    // No environment is set, so the helper inherits this process's data root and logs beside its
    // file.
    helper.start(QStringLiteral(KT_CRASH_HELPER), {QStringLiteral("segv")});
    ASSERT_TRUE(helper.waitForFinished(30000));
    EXPECT_TRUE(LogFileBytes().contains("parent keeps this\n"));
    const QStringList files = QDir(GetSystemDriveAppPath(QStringLiteral("whdump"))).entryList({"*_discreacode.log"});
    EXPECT_GE(files.size(), 2);
    EXPECT_EQ(GetLogFilePath(), path);
}

class CrashReport : public ::testing::TestWithParam<const char*> {};

TEST_P(CrashReport, FatalSignalLeavesABacktraceInWhdump)
{
    // The helper runs in a data root of its own.
    const QString root = kttest::MakeTempFolder(QStringLiteral("crash-") + QString::fromUtf8(GetParam()));
    const QString whdump = root + "/whdump";
    QTcpServer viewer;
    ASSERT_TRUE(viewer.listen(QHostAddress::LocalHost, 0));
    QProcess helper;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KT420_HOME"), root);
    helper.setProcessEnvironment(env);
    helper.start(QStringLiteral(KT_CRASH_HELPER),
                 {QString::fromUtf8(GetParam()), QString::number(viewer.serverPort())});
    ASSERT_TRUE(helper.waitForStarted(10000));
    ASSERT_TRUE(viewer.waitForNewConnection(10000));
    QTcpSocket* peer = viewer.nextPendingConnection();
    ASSERT_TRUE(helper.waitForFinished(30000));
    // CrashExit means that the signal itself ended the process: a handler that wrote the report
    // and then called exit would fail here.
    EXPECT_EQ(helper.exitStatus(), QProcess::CrashExit);

    const QStringList reports = QDir(whdump).entryList({"*_KT420Mini_*.crash"});
    ASSERT_EQ(reports.size(), 1) << qPrintable(QDir(whdump).entryList().join(","));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{14}_KT420Mini_.+\\.crash$")).match(reports[0]).hasMatch());
    const QByteArray report = kttest::ReadAll(whdump + "/" + reports[0]);
    EXPECT_TRUE(report.contains("signal:")) << report.constData();
    EXPECT_TRUE(report.contains("backtrace:"));
    EXPECT_TRUE(report.contains("kt_crash_helper") || report.contains("main")) << report.constData();

    // The viewer got the crash notice after the helper's own log lines.
    QByteArray got;
    for (int i = 0; i < 20 && peer->waitForReadyRead(100); ++i)
        got += peer->readAll();
    got += peer->readAll();
    // The length is given in code units, so the NULs between messages stay in the text and do not
    // end it.
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(got.constData()), got.size() / 2);
    EXPECT_TRUE(text.contains(QStringLiteral("UPM_WHDUMP_HANDLE_MSG 1 42330 "))) << qPrintable(text);
    EXPECT_TRUE(text.contains(reports[0]));
}

INSTANTIATE_TEST_SUITE_P(Signals, CrashReport, ::testing::Values("segv", "abort"));

}  // namespace

namespace {

// A data root of the test's own for the log, the process's one back afterwards.
class OwnLogRoot : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        m_saved = qgetenv("KT420_HOME");
        qputenv("KT420_HOME", m_root.path().toUtf8());
        // Has to follow qputenv, so that the root is looked up again with the new value.
        platform::ResetDataRoot();
    }
    void TearDown() override
    {
        // Flushed while the root is still the test's, so pending fold counts do not go to the
        // process's log.
        FlushLog();
        qputenv("KT420_HOME", m_saved);
        platform::ResetDataRoot();
    }
    QString Whdump() const { return m_root.path() + QStringLiteral("/whdump"); }
    static int Count(const QByteArray& text, const QByteArray& part) { return static_cast<int>(text.count(part)); }

    QTemporaryDir m_root;
    QByteArray m_saved;
};

}  // namespace

TEST_F(OwnLogRoot, RepeatsAreFoldedAndEveryNewKindKeepsItsFirstLines)
{
    // As a corrupt MP3 makes the decoder report: the same complaints with other numbers, mixed.
    for (int i = 0; i < 88; ++i) {
        // Hex digits must count as part of a number: i = 10 gives 0x55d0000a, and that is still
        // the same kind.
        PrintMessage("FFmpeg : [mp3float @ 0x55d0%04x] big_values too big\n", i);
        if (i % 4 == 0)
            PrintMessage("FFmpeg : Error while decoding stream #0:%d: Invalid data found\n", i % 2);
    }
    PrintMessage("the song could not be opened\n");
    FlushLog();
    const QByteArray text = kttest::ReadAll(GetLogFilePath());
    // 88 lines of this kind were printed: 5 are written, 83 folded. The other kind comes at every
    // fourth i, 22 times: 5 written, 17 folded. The fold line quotes the last line written, here i
    // = 4, and its ")" keeps it out of these counts.
    EXPECT_EQ(Count(text, "big_values too big\n"), 5) << text.constData();
    EXPECT_EQ(Count(text, "Invalid data found\n"), 5);
    EXPECT_TRUE(text.contains("... 83 more like it (FFmpeg : [mp3float @ 0x55d00004] big_values too big)\n"));
    EXPECT_TRUE(text.contains("... 17 more like it (FFmpeg : Error while decoding stream #0:0: Invalid data found)\n"));
    EXPECT_EQ(Count(text, "the song could not be opened\n"), 1);
    // Five and five lines, two fold lines and the song line make 13, which leaves room for two
    // more.
    EXPECT_LT(Count(text, "\n"), 16);
}

TEST_F(OwnLogRoot, AKindThatWasQuietForABurstsTimeIsWrittenAgain)
{
    for (int i = 0; i < 7; ++i)
        PrintMessage("position %d\n", i);
    // Positions 0 to 4 are written, 5 and 6 folded. The pause must outlast a burst's time, or
    // position 100 would be folded too.
    QThread::msleep(2100);
    PrintMessage("position %d\n", 100);
    const QByteArray text = kttest::ReadAll(GetLogFilePath());
    for (const char* psz : {"position 0\n", "position 4\n", "position 100\n"})
        EXPECT_TRUE(text.contains(psz)) << psz;
    EXPECT_FALSE(text.contains("position 5\n"));
    // The two folded ones are told before the kind is written again.
    EXPECT_LT(text.indexOf("... 2 more like it (position 4)\n"), text.indexOf("position 100\n"));
    // indexOf gives -1 for missing text, which alone would satisfy the comparison above.
    EXPECT_GE(text.indexOf("... 2 more like it (position 4)\n"), 0);
}

TEST_F(OwnLogRoot, ARunsLogIsBoundedAndRotated)
{
    // Lines of ever new kinds (no folding), some 15 MB of them.
    QByteArray word(60, 'a');
    const QString first = QStringLiteral("first line of the run\n");
    PrintMessageText(first);
    const QString path = GetLogFilePath();
    // 15728 lines of 986 bytes with their stamps, more than the 12 MB that may be kept.
    for (int i = 0; i < 15 * 1024 * 1024 / 1000; ++i) {
        // Writes i in base 26, lowest digit first: 27 gives "bbaaaa". Letters are used because a
        // change of digits alone does not make a new kind.
        for (int k = 0, n = i; k < 6; ++k, n /= 26)
            word[k] = static_cast<char>('a' + n % 26);
        PrintMessage("%s %s\n", word.constData(), QByteArray(900, 'x').constData());
    }
    EXPECT_EQ(GetLogFilePath(), path);
    qint64 nTotal = 0;
    for (const QString& name : QDir(Whdump()).entryList(QDir::Files)) {
        const qint64 n = QFileInfo(Whdump() + "/" + name).size();
        // Three files, the current one, .1 and .2, of at most 4 MB each give the total of 12 MB
        // below.
        EXPECT_LE(n, 4 * 1024 * 1024) << qPrintable(name);
        nTotal += n;
    }
    EXPECT_LE(nTotal, 12 * 1024 * 1024);
    EXPECT_TRUE(QFile::exists(path + ".1"));
    EXPECT_TRUE(QFile::exists(path + ".2"));
    EXPECT_FALSE(QFile::exists(path + ".3"));
    EXPECT_TRUE(kttest::ReadAll(path).startsWith("log continued") ||
                kttest::ReadAll(path).contains("\tlog continued; its earlier lines are in "));
}

TEST_F(OwnLogRoot, TheFolderKeepsTheLogsOfTheLastRuns)
{
    QDir().mkpath(Whdump());
    for (int i = 0; i < 40; ++i) {
        const QString name = Whdump() + QString::asprintf("/20260101%06d_%d_discreacode.log", i, 1000 + i);
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old run\n");
        f.close();
        QFile(name + ".1").open(QIODevice::WriteOnly);
        // Older runs are older files.
        const QDateTime when = QDateTime::currentDateTime().addSecs(-4000 + i * 60);
        QFile g(name);
        g.open(QIODevice::ReadWrite);
        // Set after the writing, which would renew the time. From i = 0 to 39 the ages fall from
        // 4000 to 1660 seconds, so name and time give the same order.
        g.setFileTime(when, QFileDevice::FileModificationTime);
    }
    PrintMessage("a new run\n");
    const QStringList logs = QDir(Whdump()).entryList({"*_discreacode.log"}, QDir::Files, QDir::Name);
    // 40 old logs and the new one are 41; the 30 kept include the new one, so 29 old ones stay and
    // the 11 oldest go.
    EXPECT_EQ(logs.size(), 30);
    EXPECT_TRUE(logs.contains(QFileInfo(GetLogFilePath()).fileName()));
    EXPECT_FALSE(logs.contains(QStringLiteral("20260101000000_1000_discreacode.log")));
    EXPECT_TRUE(logs.contains(QStringLiteral("20260101000039_1039_discreacode.log")));
    EXPECT_FALSE(QFile::exists(Whdump() + "/20260101000000_1000_discreacode.log.1"));
}

TEST_F(OwnLogRoot, ThePlayerOfAnotherDataRootWritesALogOfItsOwn)
{
    PrintMessage("in the test's root\n");
    const QString mine = GetLogFilePath();
    ASSERT_TRUE(mine.startsWith(Whdump() + "/")) << qPrintable(mine);
    QTemporaryDir other;
    qputenv("KT420_HOME", other.path().toUtf8());
    platform::ResetDataRoot();
    // Until the other root's first line there is no log of it yet.
    EXPECT_EQ(GetLogFilePath(), QString());
    PrintMessage("in the other root\n");
    const QString theirs = GetLogFilePath();
    EXPECT_TRUE(theirs.startsWith(other.path() + "/whdump/")) << qPrintable(theirs);
    EXPECT_TRUE(kttest::ReadAll(theirs).contains("in the other root\n"));
    EXPECT_FALSE(kttest::ReadAll(theirs).contains("in the test's root\n"));
    EXPECT_FALSE(kttest::ReadAll(mine).contains("in the other root\n"));
}
