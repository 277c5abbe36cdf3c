#include <gtest/gtest.h>

#include <QObject>

#include <utility>
#include <vector>

#include "platform/Messages.h"
#include "remote/companions/CompanionMessages.h"

namespace {

QByteArray Utf16(const QString& s, bool bZero = true)
{
    QByteArray b;
    for (QChar c : s) {
        b.append(char(c.unicode() & 0xFF));
        b.append(char(c.unicode() >> 8));
    }
    if (bZero)
        b.append('\0').append('\0');
    return b;
}

struct FakeFrame : ICompanionFrame {
    std::vector<int> keys;
    std::vector<std::pair<WPARAM, LPARAM>> notices;
    std::vector<std::tuple<UINT_PTR, QString, int>> touch;
    std::vector<std::tuple<int, int, int, QString>> reserved;
    QByteArray staffCall, request;
    QString room, indexPath = QStringLiteral("/data/index.txt"), recordFile;
    int entered = -1, cloudPosted = -1, fileFound = -1, moved = -1, moveOp = -99, deletedAll = 0, selected = -1;
    int seek = -1, slider = -1, fade = -1, vocal = -1, recordMode = -1, mixerParam = -1, mixerDelta = -99;
    int coinKind = -1, coinValue = -1, secondStarted = 0, secondClosed = 0;
    bool cloud = false, playingOrPaused = false, mixerOn = false, secondary = false, hasEntered = false;
    bool remoconButton = true, basicButton = false;
    QString localMedia;
    int songIndex = 0;

    int FindServerSongIndex(int) override { return songIndex; }
    bool IsCloudSong(int) override { return cloud; }
    QString LocalMediaFile(int) override { return localMedia; }
    void SetRecordFileName(int, const QString& s) override { recordFile = s; }
    void SetRecordFileFound(int, bool b) override { fileFound = b; }
    void SetRecordRequest(int, const QByteArray& t) override { request = t; }
    void PostCloudQueue(int i) override { cloudPosted = i; }
    void ReserveSong(int n, int p, int t, const QString& s) override { reserved.emplace_back(n, p, t, s); }
    void SelectList(int n) override { selected = n; }
    void DeleteAllQueueItems() override { ++deletedAll; }
    void MoveQueueItemByNumber(int n, int op) override { moved = n, moveOp = op; }
    void OnHotKey(int k) override { keys.push_back(k); }
    bool HasEnteredSongNumber() override { return hasEntered; }
    void SetEnteredSongNumber(int n) override { entered = n; }
    bool SendStaffCall(const QByteArray& b) override
    {
        staffCall = b;
        return true;
    }
    QString RoomName() override { return room; }
    bool ProgramMode() override { return true; }
    bool CoinMode() override { return true; }
    void UpdateCoinCredit(int k, int v) override { coinKind = k, coinValue = v; }
    void SetVocalPosition(int n) override { vocal = n; }
    void PostThreadNotify(WPARAM w, LPARAM l) override { notices.emplace_back(w, l); }
    void SetRecordMode(int n) override { recordMode = n; }
    bool IsMixerLinkOn() override { return mixerOn; }
    void ChangeMixerParameter(int p, int d) override { mixerParam = p, mixerDelta = d; }
    void SetSlowFade(int n) override { fade = n; }
    bool IsPlayingOrPaused() override { return playingOrPaused; }
    void SeekSoundFile(int s) override { seek = s; }
    void SetPositionSlider(int s) override { slider = s; }
    bool RemoconButton() override { return remoconButton; }
    bool RemoconBasicButton() override { return basicButton; }
    int FilterLockedKey(int k) override { return k + 1000; }
    QString FormatDeviceState(const QString& r) override { return QStringLiteral("state:") + r; }
    void SendToTapboard(UINT_PTR c, const QString& t, int m) override { touch.emplace_back(c, t, m); }
    bool SecondaryCustomerInterface() override { return secondary; }
    void StartSecondTapboard() override { ++secondStarted; }
    void CloseSecondTapboard() override { ++secondClosed; }
    QString PlaylistIndexPath() override { return indexPath; }
};

class CompanionMessagesTest : public ::testing::Test {
protected:
    void Send(UINT_PTR code, const QString& text)
    {
        const QByteArray b = Utf16(text);
        platform::COPYDATASTRUCT cds;
        cds.dwData = code;
        cds.cbData = DWORD(b.size());
        cds.lpData = b.constData();
        EXPECT_EQ(msgs.OnCopyData(nullptr, &cds), 0);
    }
    FakeFrame frame;
    CCompanionMessages msgs{frame};
};

TEST(CompanionText, ReadsUpToZeroAndNeverBeyondByteCount)
{
    QByteArray b = Utf16(QStringLiteral("Play(12)"), false);  // no terminator
    platform::COPYDATASTRUCT cds;
    cds.lpData = b.constData();
    cds.cbData = 8;  // four characters only
    EXPECT_EQ(CopyDataText(&cds), QStringLiteral("Play"));
    cds.cbData = 9;  // an odd byte is not half a character
    EXPECT_EQ(CopyDataText(&cds), QStringLiteral("Play"));
    QByteArray z = Utf16(QStringLiteral("ab")) + Utf16(QStringLiteral("cd"));
    cds.lpData = z.constData();
    cds.cbData = DWORD(z.size());
    EXPECT_EQ(CopyDataText(&cds), QStringLiteral("ab"));
    cds.lpData = nullptr;
    EXPECT_EQ(CopyDataText(&cds), QString());
}

TEST(CompanionText, AtoIStopsAtFirstNonDigit)
{
    const std::pair<const char*, int> cases[] = {{"12)", 12}, {"  7x", 7}, {"-3", -3},
                                                 {"abc", 0},  {"", 0},     {"99999999999", 0x7FFFFFFF}};
    for (const auto& [text, value] : cases)
        EXPECT_EQ(CompanionAtoI(QString::fromLatin1(text)), value) << text;
}

TEST_F(CompanionMessagesTest, KeyWordsPressHotKeys)
{
    const std::pair<const char*, int> cases[] = {{"Record", 86}, {"prev", 7}, {"PLAY", 3},
                                                 {"Pause", 4},   {"stop", 6}, {"Next", 8}};
    for (const auto& [word, key] : cases) {
        frame.keys.clear();
        Send(COPYDATA_KEY_COMMAND, QString::fromLatin1(word));
        ASSERT_EQ(frame.keys.size(), 1u) << word;
        EXPECT_EQ(frame.keys[0], key) << word;
    }
    EXPECT_EQ(frame.entered, -1);  // "play" alone enters no number
}

TEST_F(CompanionMessagesTest, PlayWithNumberEntersItAndPresses)
{
    Send(COPYDATA_KEY_COMMAND, QStringLiteral("Play(12)"));
    EXPECT_EQ(frame.entered, 12);
    EXPECT_EQ(frame.keys, std::vector<int>{3});
}

TEST_F(CompanionMessagesTest, PitchAndTempoPostPanelCommands)
{
    Send(COPYDATA_KEY_COMMAND, QStringLiteral("Pitch(6)"));
    Send(COPYDATA_KEY_COMMAND, QStringLiteral("Pitch(0)"));
    Send(COPYDATA_KEY_COMMAND, QStringLiteral("Tempo(12)"));
    ASSERT_EQ(frame.notices.size(), 3u);
    EXPECT_EQ(frame.notices[0], std::make_pair(WPARAM(0x220004), LPARAM(1)));
    EXPECT_EQ(frame.notices[1], std::make_pair(WPARAM(0x220004), LPARAM(0x60001)));
    EXPECT_EQ(frame.notices[2].first, WPARAM(0x210004));
    EXPECT_EQ((frame.notices[2].second >> 16) & 0xFFFF, 0xFFFE);
    EXPECT_EQ(frame.notices[2].second & 0xFFFF, 1);
}

TEST_F(CompanionMessagesTest, WordSettings)
{
    Send(COPYDATA_KEY_COMMAND, QStringLiteral("Fade(5)"));
    Send(COPYDATA_KEY_COMMAND, QStringLiteral("Capture(2)"));
    Send(COPYDATA_KEY_COMMAND, QStringLiteral("Vocal(1)"));
    Send(COPYDATA_KEY_COMMAND, QStringLiteral("Disc(9)"));
    Send(COPYDATA_KEY_COMMAND, QStringLiteral("Seek(40)"));
    EXPECT_EQ(frame.fade, 5);
    EXPECT_EQ(frame.recordMode, 2);
    EXPECT_EQ(frame.vocal, 1);
    EXPECT_EQ(frame.coinKind, 0);
    EXPECT_EQ(frame.coinValue, 2);
    EXPECT_EQ(frame.slider, 40);  // stopped: the slider moves
    EXPECT_EQ(frame.seek, -1);
    frame.playingOrPaused = true;
    Send(COPYDATA_KEY_COMMAND, QStringLiteral("Seek(41)"));
    EXPECT_EQ(frame.seek, 41);
}

TEST_F(CompanionMessagesTest, MixerOnlyWhileLinkIsOn)
{
    Send(COPYDATA_KEY_COMMAND, QStringLiteral("Mixer(3-5)"));
    EXPECT_EQ(frame.mixerParam, -1);
    frame.mixerOn = true;
    Send(COPYDATA_KEY_COMMAND, QStringLiteral("Mixer(3-5)"));
    EXPECT_EQ(frame.mixerParam, 3);
    EXPECT_EQ(frame.mixerDelta, 5);
    Send(COPYDATA_KEY_COMMAND, QStringLiteral("Mixer(4)"));
    EXPECT_EQ(frame.mixerDelta, 0);
    Send(COPYDATA_KEY_COMMAND, QStringLiteral("Mixer(sync-update)"));
    ASSERT_FALSE(frame.notices.empty());
    EXPECT_EQ(frame.notices.back(), std::make_pair(WPARAM(14), LPARAM(0)));
}

TEST_F(CompanionMessagesTest, CallSendsRoomNameAsUtf16WithoutTerminator)
{
    Send(COPYDATA_KEY_COMMAND, QStringLiteral("Call"));
    EXPECT_TRUE(frame.staffCall.isEmpty());  // no room name: nothing
    frame.room = QStringLiteral("R1");
    Send(COPYDATA_KEY_COMMAND, QStringLiteral("call"));
    EXPECT_EQ(frame.staffCall, Utf16(QStringLiteral("R1: Call me"), false));
}

TEST_F(CompanionMessagesTest, QueueControlActsOnlyOnCloudSongs)
{
    frame.songIndex = 0;
    Send(COPYDATA_QUEUE_CONTROL, QStringLiteral("101|T|A|(2,-1,Ann)"));
    EXPECT_TRUE(frame.reserved.empty());
    EXPECT_EQ(frame.cloudPosted, -1);
    frame.songIndex = 4;  // not a cloud song
    Send(COPYDATA_QUEUE_CONTROL, QStringLiteral("101|T|A|(2,-1,Ann)"));
    EXPECT_TRUE(frame.reserved.empty());
    EXPECT_EQ(frame.cloudPosted, -1);

    frame.cloud = true;
    Send(COPYDATA_QUEUE_CONTROL, QStringLiteral("101|T|A|(2,-1,Ann)"));
    EXPECT_EQ(frame.fileFound, 0);
    EXPECT_EQ(frame.request, QByteArray("control:101,2,-1,Ann"));
    EXPECT_EQ(frame.cloudPosted, 4);

    frame.localMedia = QStringLiteral("/m/101.mp4");
    Send(COPYDATA_QUEUE_CONTROL, QStringLiteral("101|T|A|(2,-1,Ann)"));
    EXPECT_EQ(frame.recordFile, frame.localMedia);
    EXPECT_EQ(frame.fileFound, 1);
    ASSERT_EQ(frame.reserved.size(), 1u);
    EXPECT_EQ(frame.reserved[0], std::make_tuple(101, 2, -1, QStringLiteral("Ann")));
}

TEST_F(CompanionMessagesTest, QueueControlRequestFieldStaysWithin64Bytes)
{
    frame.songIndex = 1;
    frame.cloud = true;
    Send(COPYDATA_QUEUE_CONTROL, QStringLiteral("1|T|A|(0,0,%1)").arg(QString(200, u'x')));
    EXPECT_EQ(frame.request.size(), 63);
}

TEST_F(CompanionMessagesTest, ListSelectMovesOrEmpties)
{
    Send(COPYDATA_LIST_SELECT, QStringLiteral("12|Title|Artist;2"));
    EXPECT_EQ(frame.selected, 10);
    EXPECT_EQ(frame.moved, 12);
    EXPECT_EQ(frame.moveOp, 2);
    Send(COPYDATA_LIST_SELECT, QStringLiteral("12|x;-1"));
    EXPECT_EQ(frame.deletedAll, 1);
    Send(COPYDATA_LIST_SELECT, QStringLiteral("7"));
    EXPECT_EQ(frame.moved, 7);
    EXPECT_EQ(frame.moveOp, 0);
}

TEST_F(CompanionMessagesTest, SettingWindowOneSendsIndexPathAfterTwelveTicks)
{
    Send(COPYDATA_SETTING, QStringLiteral("Setting_1_0"));
    ASSERT_FALSE(frame.touch.empty());
    EXPECT_EQ(frame.touch[0], std::make_tuple(COPYDATA_SETTING, QStringLiteral("state:Setting State"), 3));
    EXPECT_EQ(frame.notices.back(), std::make_pair(WPARAM(0x7000a), LPARAM(0)));
    EXPECT_EQ(msgs.m_nTouchActive[1], 0);
    frame.secondary = true;
    frame.touch.clear();
    for (int i = 0; i < 11; ++i)
        msgs.OnSecondTimer();
    EXPECT_TRUE(frame.touch.empty());
    msgs.OnSecondTimer();
    // Both windows are inactive: each gets the path.
    ASSERT_EQ(frame.touch.size(), 2u);
    EXPECT_EQ(frame.touch[1], std::make_tuple(COPYDATA_STATE_REQUEST, frame.indexPath, 2));
    msgs.OnSecondTimer();  // ran out: nothing more
    EXPECT_EQ(frame.touch.size(), 2u);
}

TEST_F(CompanionMessagesTest, SettingCountdownSendsNoEmptyIndexPath)
{
    frame.indexPath.clear();
    Send(COPYDATA_SETTING, QStringLiteral("Setting_1_0"));
    frame.touch.clear();
    for (int i = 0; i < 12; ++i)
        msgs.OnSecondTimer();
    EXPECT_TRUE(frame.touch.empty());
}

TEST_F(CompanionMessagesTest, SettingWindowZeroStartsOrClosesSecondWindow)
{
    Send(COPYDATA_SETTING, QStringLiteral("Setting_0_1"));
    EXPECT_EQ(msgs.m_nTouchActive[0], 1);
    EXPECT_EQ(frame.secondClosed, 1);
    frame.secondary = true;
    Send(COPYDATA_SETTING, QStringLiteral("Setting_0_1"));
    EXPECT_EQ(frame.secondStarted, 1);
    EXPECT_FALSE(msgs.m_bTouchCountdown);
    Send(COPYDATA_SETTING, QStringLiteral("Setting_7_1"));  // no such window
    EXPECT_FALSE(msgs.m_bTouchCountdown);
    Send(COPYDATA_SETTING, QStringLiteral("setting_1_1"));  // exact case only
    EXPECT_FALSE(msgs.m_bTouchCountdown);
}

TEST_F(CompanionMessagesTest, StateRequestAddressesWindows)
{
    Send(COPYDATA_STATE_REQUEST, QStringLiteral("State_1"));
    ASSERT_EQ(frame.touch.size(), 4u);
    EXPECT_EQ(frame.touch[0], std::make_tuple(COPYDATA_STATE_REQUEST, frame.indexPath, 2));
    EXPECT_EQ(std::get<1>(frame.touch[2]), QStringLiteral(";StandbyTitle()"));
    EXPECT_EQ(frame.notices.back(), std::make_pair(WPARAM(0x8000a), LPARAM(0)));
    frame.touch.clear();
    frame.indexPath.clear();
    Send(COPYDATA_STATE_REQUEST, QStringLiteral("State"));
    EXPECT_EQ(frame.touch.size(), 3u);  // no path: none sent
}

TEST_F(CompanionMessagesTest, RemoteResponsesAndKeys)
{
    Send(COPYDATA_REMOTE_KEY, QStringLiteral("1:7"));
    EXPECT_TRUE(frame.keys.empty());  // before the enabling reply
    Send(COPYDATA_REMOTE_REQUEST, QStringLiteral("Response:7,1,abc"));
    EXPECT_EQ(msgs.m_bRemoteEnable, 1);
    EXPECT_EQ(msgs.m_nPendingRequests, -1);
    const std::pair<const char*, int> cases[] = {{"1:7", 45},  {"1:95", 47},  {"1:94", 94},  {"2:98", 39},
                                                 {"2:99", 40}, {"2:101", 41}, {"2:103", 38}, {"2:3", 3}};
    for (const auto& [text, key] : cases) {
        frame.keys.clear();
        Send(COPYDATA_REMOTE_KEY, QString::fromLatin1(text));
        ASSERT_EQ(frame.keys.size(), 1u) << text;
        EXPECT_EQ(frame.keys[0], key) << text;
    }
    frame.keys.clear();
    frame.playingOrPaused = true;
    frame.hasEntered = true;
    Send(COPYDATA_REMOTE_KEY, QStringLiteral("2:3"));
    Send(COPYDATA_REMOTE_KEY, QStringLiteral("1:94"));
    EXPECT_EQ(frame.keys, (std::vector<int>{4, 44}));
    frame.basicButton = true;
    frame.keys.clear();
    Send(COPYDATA_REMOTE_KEY, QStringLiteral("1:8"));
    EXPECT_EQ(frame.keys, std::vector<int>{1008});
    Send(COPYDATA_REMOTE_KEY, QStringLiteral("3:2001"));
    EXPECT_EQ(frame.coinKind, -1);
    Send(COPYDATA_REMOTE_KEY, QStringLiteral("3:25"));
    EXPECT_EQ(frame.coinValue, 25);
    Send(COPYDATA_REMOTE_REQUEST, QStringLiteral("Response:1"));
    EXPECT_EQ(msgs.m_bRemoteEnable, 0);
    Send(COPYDATA_REMOTE_REQUEST, QStringLiteral("response:1,1"));
    EXPECT_EQ(msgs.m_bRemoteEnable, 0);
}

// A remote-control program stand-in in this process: it records what the player sends it.
class FakeRemote : public QObject, public platform::IWindowProc {
public:
    FakeRemote() { m_h = platform::RegisterWindow(this, this, {QStringLiteral("PadlinkClass"), {}, true}); }
    ~FakeRemote() override { platform::UnregisterWindow(m_h); }
    LRESULT WindowProc(UINT message, WPARAM, LPARAM lParam) override
    {
        if (message == WM_COPYDATA) {
            const auto* p = reinterpret_cast<const platform::COPYDATASTRUCT*>(lParam);
            m_texts.emplace_back(p->dwData, CopyDataText(p));
            m_sizes.push_back(p->cbData);
        }
        return 0;
    }
    HWND m_h = nullptr;
    std::vector<std::pair<UINT_PTR, QString>> m_texts;
    std::vector<DWORD> m_sizes;
};

TEST_F(CompanionMessagesTest, RemoteSendsFailCleanlyWithoutTheProgram)
{
    EXPECT_FALSE(msgs.SendToRemoteControl(COPYDATA_REMOTE_DISPLAY, QStringLiteral("x")));
    msgs.ControlEnable(QStringLiteral("detect"));
    EXPECT_EQ(msgs.m_nPendingRequests, 1);
}

TEST_F(CompanionMessagesTest, LcdFieldsSendOnlyChanges)
{
    FakeRemote remote;
    msgs.ControlEnable(QStringLiteral("enable"));
    ASSERT_EQ(remote.m_texts.size(), 1u);
    EXPECT_EQ(remote.m_texts[0], std::make_pair(COPYDATA_REMOTE_REQUEST, QStringLiteral("Request:enable")));
    EXPECT_EQ(remote.m_sizes[0], DWORD(2 * (14 + 1)));
    remote.m_texts.clear();

    msgs.ShowRemoteSongNumber(QStringLiteral("1234567"));
    EXPECT_TRUE(remote.m_texts.empty());  // the remote has not enabled itself yet
    msgs.m_bRemoteEnable = 1;
    msgs.ShowRemoteSongNumber(QStringLiteral("1234567"));
    ASSERT_EQ(remote.m_texts.size(), 3u);  // reset (two lines), then the field
    EXPECT_EQ(remote.m_texts[0].second, QStringLiteral("(0,0)000000 --  --:--|50"));
    EXPECT_EQ(remote.m_texts[2].second, QStringLiteral("(0,0)123456|50"));
    msgs.ShowRemoteSongNumber(QStringLiteral("1234567"));
    EXPECT_EQ(remote.m_texts.size(), 3u);

    remote.m_texts.clear();
    msgs.ShowRemoteCredits(1, 5);
    msgs.ShowRemoteCredits(0, 5);
    msgs.ShowRemoteTime(125, 0);
    msgs.ShowRemotePlayState(QStringLiteral("Stop"));
    msgs.ShowRemotePlayState(QStringLiteral("Rewind"));
    msgs.ShowRemoteLookupResult(12, QStringLiteral("File not found"));
    msgs.ShowRemoteLookupResult(0, QString());
    std::vector<QString> texts;
    for (const auto& t : remote.m_texts)
        texts.push_back(t.second);
    EXPECT_EQ(texts, (std::vector<QString>{"(7,0)05|50", "(7,0)--|50", "(10,0) 02:05|50", "(10,0) --:--|50",
                                           "(0,1)Stop |50", "(7,1)12 fx|50", "(7,1)0 ??|50"}));
}

TEST_F(CompanionMessagesTest, PowerOffAndPlayIndicator)
{
    FakeRemote remote;
    msgs.SendRemotePlayIndicator(QStringLiteral("play"));
    msgs.SendRemotePlayIndicator(QStringLiteral("Play"));
    msgs.SendRemotePowerOff();  // not enabled: nothing
    msgs.m_bRemoteEnable = 1;
    msgs.SendRemotePowerOff();
    std::vector<QString> texts;
    for (const auto& t : remote.m_texts)
        texts.push_back(t.second);
    EXPECT_EQ(texts, (std::vector<QString>{"HI00|50", "HI01|50", "HDF|-1", "HAN|-1", "HMN|-1", "HOF|-1", "HPN|-1",
                                           "(0,0)Digital Jukebox |-1", "(0,1)    Power OFF   |-1", "Request:disable"}));
}

}  // namespace
