/*
 * Checks the touch list at three levels: the parsing of player messages into a state object, the
 * window with a fake player and shared screen memory in one process, and, where the build names a
 * program, the real executable. Messages to the window are handed straight to its window
 * procedure, while its own requests come back through the event loop, so those tests pump events
 * before they look at what the player got.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QPushButton>

#include <cstring>
#include <vector>

#include <unistd.h>

#include "common/TestUtil.h"
#include "remote/companions/CompanionMessages.h"
#include "remote/companions/TapboardWindow.h"

namespace {

// Builds the payload as UTF-16 with the low byte first and a two-byte zero terminator: "A" becomes
// 41 00 00 00. The terminator is part of the size that Deliver passes on.
QByteArray Utf16(const QString& s)
{
    QByteArray b;
    for (QChar c : s) {
        b.append(char(c.unicode() & 0xFF));
        b.append(char(c.unicode() >> 8));
    }
    return b.append('\0').append('\0');
}

// Calls the window procedure directly, so the message is handled before this returns. The struct
// holds a bare pointer into the local byte array, which therefore has to live until the call is
// over.
LRESULT Deliver(CTapboardWindow& w, UINT_PTR code, const QString& text)
{
    const QByteArray b = Utf16(text);
    platform::COPYDATASTRUCT cds;
    cds.dwData = code;
    cds.cbData = DWORD(b.size());
    cds.lpData = b.constData();
    return w.WindowProc(WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds));
}

TEST(TapboardState, AppliesPlayerMessages)
{
    CTapboardState s;
    EXPECT_TRUE(s.Apply(1006, "PLAY_TIME:75"));
    // The text splits at the comma into the length 200 and the title "My Song"; the state message
    // below keeps just the part before its comma.
    EXPECT_TRUE(s.Apply(1006, "PLAY_DURATION:200,My Song"));
    EXPECT_TRUE(s.Apply(1006, "PLAY_STATE:Play,x"));
    EXPECT_TRUE(s.Apply(1007, ";StandbyTitle(Next up)"));
    // Shares code 1007 with the standby title, but this text is kept whole, with its semicolon,
    // commas and brackets.
    EXPECT_TRUE(s.Apply(1007, "Setting State;Setting(1,2,x)"));
    EXPECT_TRUE(s.Apply(1010, "1920,1080"));
    EXPECT_FALSE(s.Apply(1001, "x"));
    EXPECT_EQ(s.nPlayTime, 75);
    EXPECT_EQ(s.nPlayDuration, 200);
    EXPECT_EQ(s.strPlayTitle, QStringLiteral("My Song"));
    EXPECT_EQ(s.strPlayState, QStringLiteral("Play"));
    EXPECT_EQ(s.strStandbyTitle, QStringLiteral("Next up"));
    EXPECT_EQ(s.strDeviceState, QStringLiteral("Setting State;Setting(1,2,x)"));
    EXPECT_EQ(s.nScreenWidth, 1920);
    EXPECT_EQ(s.nScreenHeight, 1080);
}

TEST(TapboardState, QueueRecords)
{
    // Records split at ';' and fields at '|', with key, tempo and singer inside the brackets. The
    // four pieces give three records, because the empty one between the two last semicolons is
    // skipped.
    const auto q = CTapboardState::ParseQueue("12|Song A|Artist A|(2,-1,Ann)|0;7|B|C|(0,0,)|1;;garbage");
    ASSERT_EQ(q.size(), 3);
    EXPECT_EQ(q[0].nNumber, 12);
    EXPECT_EQ(q[0].strTitle, QStringLiteral("Song A"));
    EXPECT_EQ(q[0].nKey, 2);
    EXPECT_EQ(q[0].nTempo, -1);
    EXPECT_EQ(q[0].strSinger, QStringLiteral("Ann"));
    EXPECT_EQ(q[1].strSinger, QString());
    EXPECT_EQ(q[2].nNumber, 0);  // a broken record reads as empty fields, no crash
}

// The player's main window stand-in: records what the touch list sends.
class FakePlayer : public QObject, public platform::IWindowProc {
public:
    // Registering under this class name is what lets the window find a player, so a test decides
    // when a player exists by when it creates this object.
    FakePlayer() { m_h = platform::RegisterWindow(this, this, {"KT420MiniFrameClass", {}, true}); }
    ~FakePlayer() override { platform::UnregisterWindow(m_h); }
    LRESULT WindowProc(UINT message, WPARAM, LPARAM lParam) override
    {
        if (message == WM_COPYDATA) {
            const auto* p = reinterpret_cast<const platform::COPYDATASTRUCT*>(lParam);
            // The text is kept as a QString because the block behind lParam belongs to the sender
            // and need not outlive the message.
            m_got.emplace_back(p->dwData, CopyDataText(p));
        }
        return 0;
    }
    HWND m_h = nullptr;
    std::vector<std::pair<UINT_PTR, QString>> m_got;
};

// Pumps this thread's events until n messages are in or ten seconds have passed. It returns true
// for more than n as well, so callers that need an exact number check the size afterwards.
bool WaitForMessages(const FakePlayer& player, size_t n)
{
    QElapsedTimer t;
    t.start();
    while (player.m_got.size() < n && t.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return player.m_got.size() >= n;
}

TEST(TapboardWindow, ShowsWhatThePlayerSendsAndSendsRequests)
{
    CTapboardWindow w(false);
    // The process id keeps the shared memory names of test programs running at the same time
    // apart.
    w.m_strSharedPrefix = QStringLiteral("KtTap%1").arg(::getpid());
    // Has to come before the FakePlayer below is created, or the request would find a player.
    EXPECT_FALSE(w.SendToPlayer(COPYDATA_KEY_COMMAND, "Play"));  // no player
    FakePlayer player;
    w.Announce();
    // The window's messages leave from its sender thread; the player answers on this one.
    ASSERT_TRUE(WaitForMessages(player, 2));
    ASSERT_EQ(player.m_got.size(), 2u);
    EXPECT_EQ(player.m_got[0], std::make_pair(COPYDATA_SETTING, QStringLiteral("Setting_0_1")));
    EXPECT_EQ(player.m_got[1], std::make_pair(COPYDATA_STATE_REQUEST, QStringLiteral("State_0")));

    EXPECT_EQ(Deliver(w, 1008, "12|Song A|Artist A|(2,-1,Ann)|0;7|B|C|(0,0,)|1"), 0);
    ASSERT_EQ(w.QueueList()->count(), 2);
    EXPECT_TRUE(w.QueueList()->item(0)->text().contains("Song A"));

    const QString strIndex = kttest::MakeTempFolder("tap") + "/index.txt";
    // The message carries the path of the index, not its text. The line that starts with ';' gives
    // no row, so three lines make two songs.
    kttest::WriteAll(strIndex,
                     ";header : index, format(|) : number|title|artist\r\n101|First|One\r\n102|Second|Two\r\n");
    Deliver(w, 1009, strIndex);
    ASSERT_EQ(w.SongList()->count(), 2);
    w.SongList()->setCurrentRow(1);
    // Drops the two announcement messages so that the count of 1 below covers the button alone.
    player.m_got.clear();
    // The reserve button sends the number.
    for (QObject* o : w.children())
        if (auto* b = qobject_cast<QPushButton*>(o); b && b->text() == "Reserve")
            b->click();
    ASSERT_TRUE(WaitForMessages(player, 1));
    ASSERT_EQ(player.m_got.size(), 1u);
    EXPECT_EQ(player.m_got[0], std::make_pair(COPYDATA_KEY_COMMAND, QStringLiteral("Play(102)")));
}

TEST(TapboardWindow, ReadsTheScreenPictureWhenItsCounterChanges)
{
    const QString prefix = QStringLiteral("KtTapScr%1").arg(::getpid());
    SharedScreenMemory mem;
    // Has to be set before Open, and the Unlink at the end uses the same prefix and suffix.
    mem.m_strSuffix = QString::fromLatin1(SharedScreenMemory::kszSuffix);
    ASSERT_TRUE(mem.Open(prefix));
    mem.InitSlots();
    CTapboardWindow w(false);
    w.m_strSharedPrefix = prefix;
    EXPECT_FALSE(w.PollScreen());  // state -1: nothing to show

    // Laid out as a BITMAPINFOHEADER: width at offset 4, height at 8, bits per pixel at 14. A
    // negative height marks rows stored from the top.
    unsigned char bih[40] = {};
    const int32_t width = 4, height = -2;  // top row first
    const uint16_t bits = 32;
    std::memcpy(bih + 4, &width, 4);
    std::memcpy(bih + 8, &height, 4);
    std::memcpy(bih + 14, &bits, 2);
    mem.SetVideoFormat(bih, 1);
    // 4 x 2 pixels make eight values. Index 0 alone is red, so finding red at (0,0) and green at
    // (3,1) shows that the picture is not upside down.
    std::vector<uint32_t> pixels(8, 0xFF00FF00u);
    pixels[0] = 0xFFFF0000u;
    ASSERT_TRUE(mem.WriteSlot(0, pixels.data(), pixels.size() * 4, 5, 5));
    EXPECT_TRUE(w.PollScreen());
    ASSERT_EQ(w.ScreenPicture().size(), QSize(4, 2));
    EXPECT_EQ(w.ScreenPicture().pixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(w.ScreenPicture().pixel(3, 1), 0xFF00FF00u);
    EXPECT_FALSE(w.PollScreen());  // unchanged counter

    // A header that claims more pixels than the payload holds is not read.
    const int32_t bigWidth = 4000;
    // The header now asks for 4000 x 2 x 4 = 32000 bytes against a payload of 32. The counter
    // moves on to 6, so the refusal cannot come from an unchanged counter.
    std::memcpy(bih + 4, &bigWidth, 4);
    mem.SetVideoFormat(bih, 1);
    ASSERT_TRUE(mem.WriteSlot(0, pixels.data(), pixels.size() * 4, 6, 6));
    EXPECT_FALSE(w.PollScreen());
    mem.Close();
    SharedScreenMemory::Unlink(prefix, QString::fromLatin1(SharedScreenMemory::kszSuffix));
}

}  // namespace

#ifdef KT_TAPBOARD_PROGRAM
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

namespace {

// The real program: it takes the first free window class, announces itself to the player, and closes
// when asked by WM_CLOSE through the local bridge.
TEST(TapboardProgram, StartsAnnouncesAndClosesOnRequest)
{
    // The player has to exist and listen before the program starts, because the program announces
    // itself on its own at startup.
    FakePlayer player;
    ASSERT_TRUE(platform::ListenForOtherPrograms(player.m_h));
    QProcess tap;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    tap.setProcessEnvironment(env);
    tap.start(QString::fromUtf8(KT_TAPBOARD_PROGRAM), {"-KT420_III"});
    ASSERT_TRUE(tap.waitForStarted());
    QElapsedTimer t;
    t.start();
    HWND h = nullptr;
    // Waits for both signs of life, the two messages and the window handle, in whichever order
    // they come, for at most 30 seconds.
    while (t.elapsed() < 30000 && (player.m_got.size() < 2 || !h)) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (!h)
            h = platform::FindWindow("ZemoTapboardClass");
        QThread::msleep(10);
    }
    ASSERT_NE(h, nullptr);
    ASSERT_GE(player.m_got.size(), 2u);
    EXPECT_EQ(player.m_got[0].second, QStringLiteral("Setting_0_1"));
    EXPECT_TRUE(platform::PostMessage(h, WM_CLOSE, 0, 0));
    EXPECT_TRUE(tap.waitForFinished(30000));
    // A program that ignored the close request is killed here so that it does not outlive the
    // test.
    if (tap.state() != QProcess::NotRunning) {
        tap.kill();
        tap.waitForFinished();
    }
}

}  // namespace
#endif
