/*
 * Tests how separate programs on one machine find, message and exclude each other through sockets
 * and locks in a private runtime folder. A helper program, started by StartPeer, plays the other
 * side, while LocalWindow records what reaches a window in this process. Some tests skip the
 * helper and write frames built by hand straight to the window's socket, to check refusals and
 * limits. The window is served by this thread's event loop, so waits that depend on it go through
 * Pump rather than block.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <vector>

#include "platform/InstanceLock.h"
#include "platform/LocalBridge.h"
#include "platform/Messages.h"
#include "platform/RuntimeFolder.h"

namespace {

// Turns the event loop until pred holds, and returns false once msLimit has passed. The condition
// is tested first, so one that already holds returns at once without handling any events.
bool Pump(const std::function<bool()>& pred, int msLimit = 15000)
{
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > msLimit)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

QString UniqueName(const char* base)
{
    return QStringLiteral("%1_%2").arg(QLatin1String(base)).arg(::getpid());
}

// Starts the peer program and waits for its first line.
bool StartPeer(QProcess& p, const QStringList& args, const QByteArray& expect)
{
    p.setProgram(QStringLiteral(KT_BRIDGE_PEER));
    p.setArguments(args);
    p.start();
    if (!p.waitForStarted(10000))
        return false;
    QByteArray out;
    QElapsedTimer t;
    t.start();
    // Reads in short waits, since the line may arrive in pieces. What has arrived by then must
    // equal expect apart from surrounding white space, so the helper should print nothing else
    // until it is spoken to.
    while (!out.contains('\n') && t.elapsed() < 15000) {
        p.waitForReadyRead(100);
        out += p.readAllStandardOutput();
    }
    return out.trimmed() == expect;
}

class LocalWindow : public QObject, public platform::CMessageWindow {
public:
    explicit LocalWindow(const QString& strClass) { CreateMessageWindow(this, {strClass, "local", true}); }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_COPYDATA) {
            const auto* p = reinterpret_cast<const platform::COPYDATASTRUCT*>(lParam);
            // The bytes are copied because the sender's buffer is only good during the call. The
            // return value 77 is what the helper later prints as "result 77".
            m_copies.emplace_back(p->dwData, QByteArray(static_cast<const char*>(p->lpData), p->cbData));
            return 77;
        }
        // Everything that is not WM_COPYDATA lands here, which lets a test prove that a refused
        // message did not arrive.
        m_others.push_back(message);
        return 0;
    }
    std::vector<std::pair<UINT_PTR, QByteArray>> m_copies;
    std::vector<UINT> m_others;
};

TEST(RuntimeFolder, IsPrivateToTheUser)
{
    const QString folder = platform::RuntimeFolder();
    ASSERT_FALSE(folder.isEmpty());
    struct stat st {};
    ASSERT_EQ(::stat(folder.toUtf8().constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, ::getuid());
    // The space and the slash turn into underscores, so a class name cannot lead into another
    // folder. The name ".." gets an underscore in front, which gives "_.." before the suffix.
    EXPECT_EQ(platform::RuntimeFileName("Zemo Tapboard/..Class", ".sock"), QString("Zemo_Tapboard_..Class.sock"));
    EXPECT_EQ(platform::RuntimeFileName("..", ".lock"), QString("_...lock"));
}

TEST(RuntimeFolder, AnOpenOrForeignBaseIsNotUsedAsItIs)
{
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    const QString base = QDir::tempPath() + QStringLiteral("/kt-rt-%1").arg(::getpid());
    // Clears what a broken run with the same process id may have left; an existing link would make
    // the symlink call below fail.
    QDir(base).removeRecursively();
    const QString fallback = QStringLiteral("/tmp/kt420mini-%1/").arg(::getuid());
    // A private base is used.
    ASSERT_TRUE(QDir().mkpath(base + "/private"));
    ::chmod((base + "/private").toUtf8().constData(), 0700);
    qputenv("XDG_RUNTIME_DIR", (base + "/private").toUtf8());
    EXPECT_TRUE(platform::RuntimeFolder().startsWith(base + "/private/KT420Mini"));
    // A base open to everyone is neither used nor changed.
    ASSERT_TRUE(QDir().mkpath(base + "/open"));
    ::chmod((base + "/open").toUtf8().constData(), 0777);
    qputenv("XDG_RUNTIME_DIR", (base + "/open").toUtf8());
    EXPECT_TRUE(platform::RuntimeFolder().startsWith(fallback));
    struct stat st {};
    ASSERT_EQ(::stat((base + "/open").toUtf8().constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0777u);
    // A base that is a link is not followed: the private folder in /tmp is used instead.
    ASSERT_EQ(::symlink((base + "/private").toUtf8().constData(), (base + "/link").toUtf8().constData()), 0);
    qputenv("XDG_RUNTIME_DIR", (base + "/link").toUtf8());
    EXPECT_TRUE(platform::RuntimeFolder().startsWith(fallback));
    // The variable belongs to the whole process and later tests read it, so it is restored. An
    // empty value is treated as unset.
    if (saved.isEmpty())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", saved);
    QDir(base).removeRecursively();
}

TEST(InstanceLock, OneHolderAcrossProcesses)
{
    const QString name = UniqueName("KtLockTest");
    platform::CInstanceLock lock;
    ASSERT_EQ(lock.Acquire(name), platform::CInstanceLock::Result::Acquired);
    {
        QProcess peer;
        // The helper reports "held" and ends by itself with code 3, which is how it tells a lock
        // owned by someone else from other failures.
        ASSERT_TRUE(StartPeer(peer, {"lock", name}, "held"));
        ASSERT_TRUE(peer.waitForFinished(10000));
        EXPECT_EQ(peer.exitCode(), 3);
    }
    lock.Release();
    QProcess holder;
    ASSERT_TRUE(StartPeer(holder, {"lock", name}, "acquired"));
    platform::CInstanceLock second;
    // The same object tries again below after the holder has died, so a refused Acquire must leave
    // it usable.
    EXPECT_EQ(second.Acquire(name), platform::CInstanceLock::Result::HeldElsewhere);
    // A holder that dies without cleaning up leaves the lock free.
    holder.kill();
    ASSERT_TRUE(holder.waitForFinished(10000));
    EXPECT_EQ(second.Acquire(name), platform::CInstanceLock::Result::Acquired);
}

TEST(LocalBridge, CopyDataRegisteredMessageAndCloseToAnotherProgram)
{
    const QString cls = UniqueName("KtPeerClass");
    QProcess peer;
    ASSERT_TRUE(StartPeer(peer, {"window", cls}, "ready"));
    const HWND h = platform::FindWindow(cls);
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(platform::IsWindow(h));
    // The handle stands for a window in another process: it can be looked up and messaged, but
    // there is no local object behind it.
    EXPECT_EQ(platform::WindowObject(h), nullptr);  // not an object of this process

    const QByteArray text("queue entry");
    platform::COPYDATASTRUCT cds;
    cds.dwData = 1007;
    cds.cbData = static_cast<DWORD>(text.size());
    cds.lpData = text.constData();
    // The helper's result combines both fields. The text has 11 bytes, so the expected value is 11
    // * 1000 + 1007 = 12007, which shows that the size and the number both arrived and that the
    // result came back.
    EXPECT_EQ(platform::SendMessage(h, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds)),
              static_cast<LRESULT>(text.size()) * 1000 + 1007);

    // A registered message the peer allowed, by name, with plain numbers.
    const UINT ping = platform::RegisterWindowMessage("KT_PEER_PING");
    EXPECT_EQ(platform::SendMessage(h, ping, 40, 2), 42);
    // Messages the peer did not allow never reach it; a payload never leaves the process.
    EXPECT_FALSE(platform::PostMessage(h, WM_USER_THREAD_NOTIFY, 5, 0x7fff0000));
    LRESULT l = 0;
    EXPECT_FALSE(platform::SendMessageTimeout(h, WM_USER_THREAD_NOTIFY, 5, 0x7fff0000, 2000, &l));
    // The ping itself is allowed, as shown above, so it is the attached payload that gets this
    // call refused.
    EXPECT_FALSE(platform::PostMessage(h, ping, 0, 0, platform::MakePayload<QString>("x")));

    EXPECT_TRUE(platform::PostMessage(h, WM_CLOSE, 0, 0));
    ASSERT_TRUE(peer.waitForFinished(10000));
    EXPECT_EQ(peer.exitCode(), 0);
    // Read after the helper has exited, so its whole output is there. The missing word "other"
    // shows that the refused messages did not reach its window.
    const QByteArray out = peer.readAllStandardOutput();
    EXPECT_TRUE(out.contains("copydata 1007 queue entry")) << out.constData();
    EXPECT_FALSE(out.contains("other")) << out.constData();
    EXPECT_TRUE(out.contains("closed"));
    EXPECT_FALSE(platform::IsWindow(h));
    EXPECT_EQ(platform::FindWindow(cls), nullptr);
    EXPECT_FALSE(QFileInfo::exists(platform::WindowClassSocketPath(cls)));
}

TEST(LocalBridge, AnotherProgramSendsToUs)
{
    const QString cls = UniqueName("KtLocalClass");
    LocalWindow w(cls);
    ASSERT_TRUE(platform::ListenForOtherPrograms(w.GetSafeHwnd()));
    struct stat st {};
    ASSERT_EQ(::stat(platform::WindowClassSocketPath(cls).toUtf8().constData(), &st), 0);
    // Neither group nor others may have any right on the socket file.
    EXPECT_EQ(st.st_mode & 0077, 0u);
    // A second listener on the same class is refused while we answer.
    LocalWindow twin(cls);
    EXPECT_FALSE(platform::ListenForOtherPrograms(twin.GetSafeHwnd()));

    QProcess peer;
    peer.start(QStringLiteral(KT_BRIDGE_PEER), {"send", cls, "12", "hello"});
    // The helper waits for an answer from w, which lives on this thread. Blocking in
    // waitForFinished would keep the window from answering, so events are pumped until the process
    // ends.
    ASSERT_TRUE(Pump([&] { return peer.state() == QProcess::NotRunning; }));
    EXPECT_EQ(peer.exitCode(), 0);
    EXPECT_EQ(peer.readAllStandardOutput().trimmed(), QByteArray("result 77"));
    ASSERT_EQ(w.m_copies.size(), 1u);
    EXPECT_EQ(w.m_copies[0].first, 12u);
    EXPECT_EQ(w.m_copies[0].second, QByteArray("hello"));
}

// Builds one request by hand: "KTWM", a 32-bit body length, then the body with kind, message, both
// parameters, the name with a 16-bit length and the data with a 32-bit length, all little-endian.
// The fixed body fields take 27 bytes, so the data "ok" without a name gives a body of 29 and a
// frame of 37 bytes. nLengthOverride puts a false body length in the header.
QByteArray Frame(quint8 kind, quint32 message, quint64 w, qint64 l, const QByteArray& name, const QByteArray& data,
                 qint64 nLengthOverride = -1)
{
    QByteArray body;
    QDataStream s(&body, QIODevice::WriteOnly);
    s.setByteOrder(QDataStream::LittleEndian);
    s << kind << message << w << l << static_cast<quint16>(name.size());
    s.writeRawData(name.constData(), static_cast<int>(name.size()));
    s << static_cast<quint32>(data.size());
    s.writeRawData(data.constData(), static_cast<int>(data.size()));
    QByteArray out("KTWM");
    // Append mode leaves the four magic bytes in place and writes the length behind them.
    QDataStream h(&out, QIODevice::WriteOnly | QIODevice::Append);
    h.setByteOrder(QDataStream::LittleEndian);
    h << static_cast<quint32>(nLengthOverride >= 0 ? nLengthOverride : body.size());
    return out + body;
}

// A WM_COPYDATA frame sent to the window's socket is answered "done" and reaches the window.
void ExpectAGoodFrameServed(const QString& path, const LocalWindow& w)
{
    QLocalSocket sock;
    sock.connectToServer(path);
    ASSERT_TRUE(Pump([&] { return sock.state() == QLocalSocket::ConnectedState; }));
    sock.write(Frame(2, WM_COPYDATA, 3, 0, {}, "ok"));
    QByteArray reply;
    ASSERT_TRUE(Pump([&] {
        reply += sock.readAll();
        // A reply has at least 16 bytes and may arrive in pieces; byte 4 holds the status, with 0
        // for done.
        return reply.size() >= 16;
    }));
    EXPECT_EQ(reply.at(4), 0);
    // Exactly one copy is demanded, so the caller's window must not have received any before this
    // helper runs.
    ASSERT_EQ(w.m_copies.size(), 1u);
    EXPECT_EQ(w.m_copies[0].second, QByteArray("ok"));
}

// what names the case in failure messages. bExpectReply tells whether a refusal must come back or
// the frame is too broken to be answered.
struct BadFrameCase {
    const char* what;
    QByteArray bytes;
    bool bExpectReply;
};

TEST(LocalBridge, BrokenOrForbiddenFramesReachNothing)
{
    const QString cls = UniqueName("KtGuardClass");
    LocalWindow w(cls);
    ASSERT_TRUE(platform::ListenForOtherPrograms(w.GetSafeHwnd()));
    const QString path = platform::WindowClassSocketPath(cls);
    // The first two cases fail at the header, by a wrong magic or a length of 0x7fffffff, and need
    // no answer. The rest can be read as frames and must be refused. In the truncated case the
    // header claims 4 body bytes, which end inside the message number, although 30 follow.
    const std::vector<BadFrameCase> cases = {
        {"garbage", QByteArray("hello there, not a frame"), false},
        {"huge length", Frame(2, WM_COPYDATA, 0, 0, {}, {}, 0x7fffffff), false},
        {"truncated body", Frame(2, WM_COPYDATA, 0, 0, {}, "abc", 4), true},
        {"pointer in internal command", Frame(1, WM_USER_THREAD_NOTIFY, 5, 0x55550000, {}, {}), true},
        {"unknown kind", Frame(9, WM_CLOSE, 0, 0, {}, {}), true},
        {"copydata posted", Frame(1, WM_COPYDATA, 1, 0, {}, "x"), true},
        {"unallowed registered", Frame(2, 0xC123, 0, 0, "UPM_CMD_LINE-{D741F7E1-9F58-11d5-A043-006067718D04}", {}),
         true},
    };
    for (const auto& c : cases) {
        QLocalSocket sock;
        sock.connectToServer(path);
        ASSERT_TRUE(Pump([&] { return sock.state() == QLocalSocket::ConnectedState; })) << c.what;
        sock.write(c.bytes);
        QByteArray reply;
        // The result is not checked here, because a case without a reply may simply run out its
        // 1.5 seconds. The longer limit is for cases where a reply is required below.
        Pump(
            [&] {
                reply += sock.readAll();
                return reply.size() >= 16 || sock.state() == QLocalSocket::UnconnectedState;
            },
            c.bExpectReply ? 15000 : 1500);
        if (c.bExpectReply) {
            ASSERT_GE(reply.size(), 16) << c.what;
            EXPECT_TRUE(reply.startsWith("KTWR")) << c.what;
            EXPECT_NE(reply.at(4), 0) << c.what;  // a refusal, never "done"
        }
        sock.abort();
    }
    // Gives anything wrongly queued for the window a last chance to arrive before the lists are
    // checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(w.m_copies.empty());
    EXPECT_TRUE(w.m_others.empty());
    // The window still serves a good frame afterwards.
    ExpectAGoodFrameServed(path, w);
}

TEST(LocalBridge, StaleSocketOfADeadProgramIsTakenOver)
{
    const QString cls = UniqueName("KtStaleClass");
    const QByteArray path = platform::WindowClassSocketPath(cls).toUtf8();
    // A socket file nobody listens on any more, as a crashed program leaves it.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The address was zeroed and one byte is held back, so the path always ends in a null
    // character.
    std::strncpy(addr.sun_path, path.constData(), sizeof addr.sun_path - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::close(fd);
    ASSERT_TRUE(QFileInfo::exists(QString::fromUtf8(path)));
    // The file alone does not count as a window: with nobody answering on the socket, the class is
    // not found.
    EXPECT_EQ(platform::FindWindow(cls), nullptr);
    LocalWindow w(cls);
    EXPECT_TRUE(platform::ListenForOtherPrograms(w.GetSafeHwnd()));
}

// Other programs cannot make a window hold without bound: connections beyond the cap are closed at
// once, and so is the connection whose unread bytes would pass the cap over all connections.
TEST(LocalBridge, ConnectionsAndUnreadBytesAreCapped)
{
    const QString cls = UniqueName("KtCapClass");
    LocalWindow w(cls);
    ASSERT_TRUE(platform::ListenForOtherPrograms(w.GetSafeHwnd()));
    const QString path = platform::WindowClassSocketPath(cls);
    std::vector<std::unique_ptr<QLocalSocket>> socks;
    // Three more connections than the cap are opened, so exactly three have to be closed again.
    for (int i = 0; i < platform::kMaxBridgeConnections + 3; ++i) {
        socks.push_back(std::make_unique<QLocalSocket>());
        socks.back()->connectToServer(path);
    }
    auto connected = [&] {
        int n = 0;
        for (const auto& p : socks)
            n += p->state() == QLocalSocket::ConnectedState ? 1 : 0;
        return n;
    };
    // The extra ones are closed by the window; the others stay.
    ASSERT_TRUE(Pump([&] { return connected() == platform::kMaxBridgeConnections; })) << connected();
    // Further rounds of events show that the number settles at the cap instead of just passing
    // through it.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(connected(), platform::kMaxBridgeConnections);

    // Three connections each start a frame of almost 16 MiB and never finish it: the third passes the cap.
    QLocalSocket* pFirst = nullptr;
    int nOpen = 0;
    for (auto& p : socks) {
        if (p->state() != QLocalSocket::ConnectedState)
            continue;
        if (!pFirst)
            pFirst = p.get();
        if (++nOpen > 3)
            break;
        // The body is 27 fixed bytes plus the data, so the frame comes to 29 bytes under 16 MiB.
        // Ten more bytes are held back, so the window has to keep what it got and wait for an end
        // that never comes.
        const QByteArray frame = Frame(2, WM_COPYDATA, 1, 0, {}, QByteArray(16 * 1024 * 1024 - 64, 'x'));
        p->write(frame.left(frame.size() - 10));
    }
    ASSERT_TRUE(Pump(
        [&] {
            // The sockets buffer their writes, so flush pushes out more on each round while the
            // window reads on this same thread.
            for (auto& p : socks)
                p->flush();
            return connected() <= platform::kMaxBridgeConnections - 1;
        },
        30000))
        << connected();
    EXPECT_TRUE(w.m_copies.empty());
    // Freed room serves others again: a new program gets in and is answered.
    socks.clear();
    // The window has received no copy up to here, which the helper's count of exactly one relies
    // on.
    ExpectAGoodFrameServed(path, w);
}

// The runtime folder of a data root of its own (a test run) goes with the last program that used
// it, and the single-instance lock still holds while any of them runs.
TEST(RuntimeFolder, FolderOfAMovedRootGoesWithItsLastUser)
{
    QTemporaryDir root(QDir::tempPath() + QStringLiteral("/kt-rtroot-XXXXXX"));
    ASSERT_TRUE(root.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The variable goes into the environment of the helper processes only; this test process keeps
    // its own data root.
    env.insert(QStringLiteral("KT420_HOME"), root.path());
    QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
    struct stat st {};
    // Repeats the choice of base folder that the helper is expected to make: a real directory
    // owned by this user and closed to everyone else, or the folder in /tmp. lstat does not follow
    // links, so a link counts as unusable.
    if (base.isEmpty() || ::lstat(QFile::encodeName(base).constData(), &st) != 0 || !S_ISDIR(st.st_mode) ||
        st.st_uid != ::getuid() || (st.st_mode & 077) != 0)
        base = QStringLiteral("/tmp/kt420mini-%1").arg(::getuid());
    // The folder name ends in the first 16 hexadecimal digits of the SHA-1 of the cleaned absolute
    // root path, so each root gets its own folder.
    const QByteArray hash =
        QCryptographicHash::hash(QDir::cleanPath(QFileInfo(root.path()).absoluteFilePath()).toUtf8(),
                                 QCryptographicHash::Sha1);
    const QString folder = base + QStringLiteral("/KT420Mini-") + QString::fromLatin1(hash.toHex().left(16));
    const QString name = UniqueName("KtRootLock");

    QProcess holder;
    holder.setProcessEnvironment(env);
    ASSERT_TRUE(StartPeer(holder, {"lock", name}, "acquired"));
    EXPECT_TRUE(QFileInfo(folder).isDir());
    {
        QProcess second;
        second.setProcessEnvironment(env);
        // This helper uses the same folder, fails to get the lock and exits. The check after it
        // shows that a leaving program does not remove a folder another one still uses.
        ASSERT_TRUE(StartPeer(second, {"lock", name}, "held"));
        ASSERT_TRUE(second.waitForFinished(10000));
        EXPECT_EQ(second.exitCode(), 3);
    }
    EXPECT_TRUE(QFileInfo(folder).isDir()) << "the holder still uses it";
    // Closing its standard input is the signal for the helper to finish normally, unlike the kill
    // in the lock test, so it can clean up the folder on its way out.
    holder.closeWriteChannel();
    ASSERT_TRUE(holder.waitForFinished(10000));
    EXPECT_EQ(holder.exitCode(), 0);
    EXPECT_FALSE(QFileInfo::exists(folder)) << qPrintable(folder);
    // The next program makes it again and takes the lock.
    QProcess again;
    again.setProcessEnvironment(env);
    ASSERT_TRUE(StartPeer(again, {"lock", name}, "acquired"));
    // The second round ends the same way, so a folder made anew is removed just like the first.
    again.closeWriteChannel();
    ASSERT_TRUE(again.waitForFinished(10000));
    EXPECT_FALSE(QFileInfo::exists(folder));
}

}  // namespace
