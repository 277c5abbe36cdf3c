#include <gtest/gtest.h>

#include <QFile>

#include <memory>
#include <string>
#include <vector>

#include "common/TestUtil.h"
#include "remote/BackEndPeer.h"
#include "remote/RemoteTestUtil.h"
#include "remote/websocket/WebFrameHandler.h"
#include "remote/websocket/WebMessage.h"
#include "remote/websocket/WebSocketThread.h"
#include "remote/websocket/WebStateMessages.h"
#include "shell/IniFile.h"
#include "shell/RegisteredMessages.h"

using remotetest::CBackEndPeer;
using remotetest::WaitFor;

namespace {

// Plays both interfaces the handler and the sender work against. Queries answer from public fields
// that a test sets beforehand. Most actions only log, so a test that expects an exact list also
// proves that no other logged action ran. Getters and SetWebSettings leave no line, so their
// effect has to be checked through the fields.
class CFakeFrame : public IWebFrameActions, public IWebFrameState {
public:
    void Log(const std::string& s) { m_calls.push_back(s); }

    // Empty snapshots are enough here, because the tests look only at the kind and order of the
    // state messages, not at their contents.
    WebConnectState GetWebConnectState() const override { return {}; }
    WebPlayState GetWebPlayState() const override { return {}; }
    WebMixerState GetWebMixerState() const override { return {}; }

    QString GetBackEndConfigPath() const override { return m_strConfig; }
    bool HasServerOrCloudListFile() const override { return m_bListFile; }
    QString GetServerListTitle() const override { return m_strTitle; }
    void ClearCloudLoadedBits() override { Log("ClearBits"); }
    void RequestMissingCloudCatalogs() override { Log("RequestMissing"); }
    void SelectList(int n) override { Log("Select " + std::to_string(n)); }
    void RemoveQueueItemById(int64_t id) override { Log("Remove " + std::to_string(id)); }
    void RebuildQueueNumbers() override { Log("Rebuild"); }
    void InsertWebQueueEntry(const std::string& j, bool b) override { Log("Insert " + std::to_string(b) + " " + j); }
    void UpdateWebQueueEntry(const std::string& j, bool b) override { Log("Update " + std::to_string(b) + " " + j); }
    void ReorderWebQueue(const std::string& j) override { Log("Reorder " + j); }
    void LoadWebQueue() override { Log("LoadQueue"); }
    void CloseMainWindow() override { Log("Close"); }
    void RunSystemPower(bool bReboot) override { Log(bReboot ? "Reboot" : "Shutdown"); }
    void OnRestartProgram() override { Log("RestartProgram"); }
    void OnRestartViewcast() override { Log("RestartViewcast"); }
    void OnRestartTrellis() override { Log("RestartTrellis"); }
    // A fixed load, so the memory test can expect the text "37" in the reply.
    int GetMemoryLoad() const override { return 37; }
    void SetRemoteEdit(bool b) override { Log("Edit " + std::to_string(b)); }
    void OnHotKey(int n) override { Log("HotKey " + std::to_string(n)); }
    void SetRemoteNotice(const QString& s, int n) override
    {
        Log("Notice " + s.toStdString() + " " + std::to_string(n));
    }
    void SetVocalMode(int n) override { Log("Vocal " + std::to_string(n)); }
    void NotifyClientCommand(const QString& s, int n) override
    {
        Log("Notify " + s.toStdString() + " " + std::to_string(n));
    }
    int GetMixerLinkType() const override { return m_nMixer; }
    // The prefixes "Param" and "Client" keep the two mixer routes apart in the log, as both take
    // the same pair of numbers.
    void SendMixerParameter(int k, int v) override { Log("Param " + std::to_string(k) + " " + std::to_string(v)); }
    void SendMixerClientCommand(int k, int v) override { Log("Client " + std::to_string(k) + " " + std::to_string(v)); }
    WebSettings GetWebSettings() const override { return m_settings; }
    // Stores without logging. The next GetWebSettings() returns the stored values, so settings
    // carry over from one message to the next within a test.
    void SetWebSettings(const WebSettings& s) override { m_settings = s; }
    bool IsTrellisEnabled() const override { return m_bTrellis; }
    void StartCameraStreamer() override { Log("StartCamera"); }
    void StopCameraStreamer() override { Log("StopCamera"); }
    void StartCustomerBrowser() override { Log("StartBrowser"); }
    void CloseCustomerBrowser() override { Log("CloseBrowser"); }
    // Logs the pause instead of sleeping, which keeps the test fast and still shows where the
    // pause falls between the other calls.
    void Wait(int ms) override { Log("Wait " + std::to_string(ms)); }
    // Only number 123 is known, and only once m_bHasItem is set. The pointer leads to m_item
    // itself, so flags the handler changes on the item can be read back by the test.
    _ITEMINFO* FindServerItemByNumber(int n) override { return (m_bHasItem && n == 123) ? &m_item : nullptr; }
    QString ResolveMediaFileName(const _ITEMINFO&) override { return m_strResolved; }
    void PostCloudSongRequest(const _ITEMINFO& item, const QString& r) override { Log("CloudSong " + r.toStdString()); }
    void PostCloudRequest(const QString& a, const QString& b, const std::string& j) override
    {
        Log("CloudRequest " + a.toStdString() + " " + b.toStdString() + " " + j);
    }
    // The lines are filled in even when the result is false, so a failed request has to be
    // recognised by the return value and not by an empty list.
    bool PrepareWebMedia(const QString& n, QStringList& lines) override
    {
        Log("Prepare " + n.toStdString());
        lines = m_arrMediaLines;
        return m_bMediaOk;
    }
    void ReportCloudLogin(const QString& c) override { Log("Login " + c.toStdString()); }
    void SetCloudLoadedBit(int n) override { Log("Bit " + std::to_string(n)); }
    void SetCloudRefreshFlag() override { Log("Refresh"); }
    // Gives the same path for every company, so a test sets it for the one company it is about to
    // feed.
    QString GetCloudViewListFile(const QString&) const override { return m_strCloudFile; }
    void LoadCloudCatalog(const QString& c, const QString& f) override
    {
        Log("LoadCatalog " + c.toStdString() + " " + f.toStdString());
    }
    void ClearCloudViewPassword(const QString& c) override { Log("ClearPassword " + c.toStdString()); }
    void PostCloudResultCode(int n) override { Log("CloudResult " + std::to_string(n)); }

    std::vector<std::string> m_calls;
    QString m_strConfig;
    bool m_bListFile = false;
    QString m_strTitle;
    // Picks the mixer route: 0 leads to SendMixerParameter, 1 to SendMixerClientCommand, and with
    // -1 mixer codes do nothing.
    int m_nMixer = -1;
    WebSettings m_settings;
    bool m_bTrellis = true;
    bool m_bHasItem = false;
    _ITEMINFO m_item = itemlist::MakeItem();
    QString m_strResolved;
    QStringList m_arrMediaLines;
    bool m_bMediaOk = false;
    QString m_strCloudFile;
};

// Builds one message envelope. The data argument is pasted in as raw JSON, so it may be an object,
// an array or a bare value, and texts inside it need their own quotes and escapes. Msg("b1",
// "queue", "order", "[3,1]") gives
// {"clientId":"b1","key":"queue","operation":"order","data":[3,1]}.
std::string Msg(const char* clientId, const char* key, const char* op, const std::string& data)
{
    return std::string("{\"clientId\":\"") + clientId + "\",\"key\":\"" + key + "\",\"operation\":\"" + op +
           "\",\"data\":" + data + "}";
}

// Member order matters: the handler holds pointers to the sender and the frame, so both are
// declared before it and destroyed after it. The same holds for the peer, which outlives the
// thread that connects to it.
class WebFrameHandlerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test gets its own ini file in a temporary folder, so settings written by one test
        // are not there for the next, and the "not allowed by default" cases start without the
        // key.
        m_pIni = std::make_unique<CIniFile>(kttest::MakeTempFolder(QStringLiteral("webframe")) +
                                            QStringLiteral("/KT420Mini.ini"));
        SetAppIniFile(m_pIni.get());
    }
    void TearDown() override
    {
        // Null in the tests that never called Connect().
        if (m_pThread)
            m_pThread->Stop();
        // The global pointer is cleared here because m_pIni is deleted with the fixture, right
        // after TearDown.
        SetAppIniFile(nullptr);
    }
    // Replies go to a real back-end peer when the test needs to see them.
    void Connect()
    {
        // The peer has to listen first, as its port is what the thread is given. The sender gets
        // the thread only after the link is up, so a test may feed frames as soon as Connect()
        // returns.
        ASSERT_TRUE(m_peer.Listen());
        m_pThread = std::make_unique<CWebSocketThread>();
        m_pThread->InitInstance(QStringLiteral("127.0.0.1"), QString::number(m_peer.Port()));
        m_pThread->start();
        ASSERT_TRUE(WaitFor([&] { return m_pThread->IsConnected(); }));
        m_sender.SetThread(m_pThread.get());
    }
    // Hands the text to the handler as an ordinary frame, code 0, in contrast to the connected and
    // closed notices. bFromLink tells where it came from: true for the websocket, false for the
    // cloud worker. The bytes live only for the length of the call.
    void Feed(const std::string& text, bool bFromLink = true)
    {
        const QByteArray bytes = QByteArray::fromStdString(text);
        m_handler.HandleFrame(0, &bytes, bFromLink);
    }
    // Returns everything the peer has received since the test began, not just what is new, so the
    // counts asked for add up over a test. It waits for at least nAtLeast texts; a test that needs
    // an exact number checks the size itself. On a time-out the test fails but still gets what
    // arrived.
    std::vector<Json::Value> Replies(size_t nAtLeast)
    {
        EXPECT_TRUE(WaitFor([&] { return m_peer.m_arrTexts.size() >= nAtLeast; }));
        std::vector<Json::Value> out;
        for (const auto& t : m_peer.m_arrTexts) {
            Json::Value v;
            webmsg::ParseJson(t, v);
            out.push_back(v);
        }
        return out;
    }

    CFakeFrame m_frame;
    CBackEndPeer m_peer;
    std::unique_ptr<CWebSocketThread> m_pThread;
    // Starts without a thread, which is the state of a program whose link was never set up.
    // Connect() supplies one.
    CWebStateSender m_sender{&m_frame, nullptr};
    CWebFrameHandler m_handler{&m_sender, &m_frame};
    std::unique_ptr<CIniFile> m_pIni;
};

using Calls = std::vector<std::string>;

}  // namespace

TEST_F(WebFrameHandlerTest, ConnectedNoticePushesStateAndTheListTitle)
{
    Connect();
    const QString strConfig = kttest::MakeTempFolder(QStringLiteral("cfg")) + QStringLiteral("/config.json");
    ASSERT_TRUE(kttest::WriteAll(strConfig, "{\"file\":\"Old list\"}"));
    m_frame.m_strConfig = strConfig;
    m_frame.m_bListFile = true;
    m_frame.m_strTitle = QStringLiteral("New \"Songs\" \u00e9");
    m_handler.HandleFrame(CWebSocketThread::kFrameConnected, nullptr, true);
    const auto replies = Replies(4);
    ASSERT_EQ(replies.size(), 4u);
    EXPECT_EQ(replies[0]["data"]["type"].asString(), "connect");
    EXPECT_EQ(replies[1]["data"]["type"].asString(), "play");
    EXPECT_EQ(replies[2]["operation"].asString(), "mixer");
    EXPECT_EQ(replies[3]["operation"].asString(), "load");
    EXPECT_EQ(replies[3]["data"]["file"].asString(), "New \"Songs\" \xc3\xa9");
    EXPECT_EQ(m_frame.m_calls, (Calls{"ClearBits", "RequestMissing"}));

    // The same title as the back end's cache: no "load".
    ASSERT_TRUE(kttest::WriteAll(strConfig, "{\"file\":\"Same\"}"));
    m_frame.m_strTitle = QStringLiteral("Same");
    m_handler.HandleFrame(CWebSocketThread::kFrameConnected, nullptr, true);
    // The absence of a message cannot be waited for, so events are run for a fixed time before
    // counting. The 4 earlier texts plus connect, play and mixer make 7; a "load" would make 8.
    remotetest::Pump(200);
    EXPECT_EQ(m_peer.m_arrTexts.size(), 7u);
    // A broken cache file counts as no title.
    ASSERT_TRUE(kttest::WriteAll(strConfig, "{broken"));
    m_handler.HandleFrame(CWebSocketThread::kFrameConnected, nullptr, true);
    // All four messages come again, 7 + 4 = 11, and the "load" is the last of them.
    EXPECT_EQ(Replies(11).back()["operation"].asString(), "load");
}

TEST_F(WebFrameHandlerTest, ConnectedNoticeWithoutALinkStillResetsTheCloudCatalogues)
{
    m_frame.m_bListFile = true;
    m_handler.HandleFrame(CWebSocketThread::kFrameConnected, nullptr, true);
    EXPECT_EQ(m_frame.m_calls, (Calls{"ClearBits", "RequestMissing"}));
    // Without this the calls of the connected notice would still be in the list and hide that the
    // closed notice makes none.
    m_frame.m_calls.clear();
    m_handler.HandleFrame(CWebSocketThread::kFrameClosed, nullptr, true);
    EXPECT_TRUE(m_frame.m_calls.empty());
}

// The same operation means different things by sender. An insert from client "b1" becomes
// InsertWebQueueEntry, while one from "localhost" becomes UpdateWebQueueEntry with true; a delete
// from "localhost" does nothing, and "load" counts only from there.
TEST_F(WebFrameHandlerTest, QueueMessagesBySender)
{
    // Spaces around an operation are dropped, but upper and lower case matter in both key and
    // operation. The id 5000000000 does not fit in 32 bits, so it shows that ids stay 64-bit all
    // the way. Data is passed on as compact JSON with a line end, hence the "\n" in the expected
    // calls.
    struct Case {
        std::string text;
        Calls calls;
    } cases[] = {
        {Msg("b1", "queue", "delete", "{\"id\":5000000000}"), {"Select 10", "Remove 5000000000", "Rebuild"}},
        {Msg("b1", "queue", " insert ", "{\"id\":1}"), {"Insert 1 {\"id\":1}\n"}},
        {Msg("b1", "queue", "update", "{\"id\":1}"), {"Update 0 {\"id\":1}\n"}},
        {Msg("b1", "queue", "order", "[3,1]"), {"Reorder [3,1]\n"}},
        {Msg("localhost", "queue", "insert", "{\"id\":2}"), {"Update 1 {\"id\":2}\n"}},
        {Msg("localhost", "queue", "order", "[2]"), {"Reorder [2]\n"}},
        {Msg("localhost", "queue", "delete", "{\"id\":2}"), {}},
        {Msg("localhost", "command", "load", "{\"file\":\"x\",\"count\":3}"), {"LoadQueue"}},
        {Msg("b1", "command", "load", "{}"), {}},
        {Msg("b1", "Queue", "insert", "{}"), {}},
        {Msg("b1", "queue", "Insert", "{}"), {}},
    };
    for (const auto& c : cases) {
        m_frame.m_calls.clear();
        Feed(c.text);
        EXPECT_EQ(m_frame.m_calls, c.calls) << c.text;
    }
}

TEST_F(WebFrameHandlerTest, PlayAndEditCodes)
{
    // The type selects the group of codes and the click the code within it. Clicks are compared
    // without regard to case, spaces or surrounding quotes: the first one arrives as "Stop" with
    // quotes and blanks and still gives key 6. Digits are 50 plus the digit, so num9 gives 59. An
    // unknown click does nothing.
    struct Case {
        const char* click;
        const char* type;
        Calls calls;
    } cases[] = {
        {" \\\"Stop\\\" ", "play", {"HotKey 6"}},
        {"PLAY", "play", {"HotKey 3"}},
        {"num0", "play", {"HotKey 50"}},
        {"num9", "play", {"HotKey 59"}},
        {"sharp", "play", {"HotKey 41"}},
        {"left", "play", {"Notice Vocal 0", "Vocal 1", "Notify vocal -1"}},
        {"bogus", "play", {}},
        {"focus", "edit", {"Edit 1"}},
        {"blur", "edit", {"Edit 0"}},
        {"program", "main", {"RestartProgram"}},
        {"camera", "main", {"RestartViewcast"}},
        {"server", "main", {"RestartTrellis"}},
        {"reboot", "main", {}},  // not allowed by default
        {"shutdown", "main", {}},
    };
    for (const auto& c : cases) {
        m_frame.m_calls.clear();
        Feed(Msg("b1", "command", "code", std::string("{\"type\":\"") + c.type + "\",\"click\":\"" + c.click + "\"}"));
        EXPECT_EQ(m_frame.m_calls, c.calls) << c.click;
    }
    // The handler already exists and has just refused a reboot, so the setting must be looked up
    // when the message comes. The main window is closed before the power action runs.
    m_pIni->WriteInt(QStringLiteral("Settings"), QStringLiteral("bWebSystemPower"), 1);
    m_frame.m_calls.clear();
    Feed(Msg("b1", "command", "code", "{\"type\":\"main\",\"click\":\"reboot\"}"));
    EXPECT_EQ(m_frame.m_calls, (Calls{"Close", "Reboot"}));
}

TEST_F(WebFrameHandlerTest, MixerCodesFollowTheLink)
{
    // The value goes through as sent; "minus" in the name does not change its sign, as music-minus
    // with 5 gives 5. For pitch the part after the dash is added to 592, so pitch-3 gives 595, and
    // a part that is no number counts as 0. An unknown name such as "volume" sends nothing.
    struct Case {
        int nLink;
        const char* click;
        const char* value;
        Calls calls;
    } cases[] = {
        {0, "music-minus", "5", {"Param 530 5"}},
        {0, "master-plus", "-3", {"Param 529 -3"}},
        {0, "mic5-plus", "1", {"Param 561 1"}},
        {0, "sdelay-minus", "2", {"Param 578 2"}},
        {0, "pitch-3", "0", {"Param 595 0"}},
        {0, "pitch-x", "0", {"Param 592 0"}},
        {0, "pitch-plus", "0", {"Param 592 0"}},
        {0, "volume-plus", "1", {}},
        {1, "echo-minus", "\"x\"", {"Client 562 0"}},  // a value of the wrong type reads as 0
        {-1, "music-minus", "5", {}},
    };
    for (const auto& c : cases) {
        m_frame.m_calls.clear();
        m_frame.m_nMixer = c.nLink;
        Feed(Msg("b1", "command", "code",
                 std::string("{\"type\":\"mixer\",\"click\":\"") + c.click + "\",\"value\":" + c.value + "}"));
        EXPECT_EQ(m_frame.m_calls, c.calls) << c.click;
    }
}

// The reply carries the asker's id inside "data", so the back end can pass it to the right
// browser. The load is sent as a text, not as a number.
TEST_F(WebFrameHandlerTest, MemoryIsAnsweredToTheAsker)
{
    Connect();
    Feed(Msg("b7", "command", "code", "{\"type\":\"main\",\"click\":\"memory\"}"));
    const auto replies = Replies(1);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0]["operation"].asString(), "code");
    EXPECT_EQ(replies[0]["data"]["clientId"].asString(), "b7");
    EXPECT_EQ(replies[0]["data"]["memory"].asString(), "37");
}

TEST_F(WebFrameHandlerTest, WebSettingsAreAppliedAndSaved)
{
    // The message turns both of these around, so the camera has to be stopped and the browser
    // started. The camera is stopped twice with a pause of 1000 between, and the browser comes
    // after that.
    m_frame.m_settings.bCameraStreaming = 1;
    m_frame.m_settings.bWebBrowser = 0;
    Feed(Msg("b1", "command", "text",
             "{\"type\":\"connect\",\"liveCamera\":false,\"webBrowser\":true,\"userMaximum\":12,\"karaoke\":1,"
             "\"joinCode\":true,\"joinString\":\"A1,B2\",\"mail\":\"a@b.c\",\"netCast\":\"yes\"}"));
    EXPECT_EQ(m_frame.m_calls, (Calls{"StopCamera", "Wait 1000", "StopCamera", "StartBrowser"}));
    EXPECT_EQ(m_frame.m_settings.bCameraStreaming, 0);
    EXPECT_EQ(m_frame.m_settings.nUserMaximum, 12);
    EXPECT_EQ(m_frame.m_settings.bWebKaraokeMode, 1);
    EXPECT_EQ(m_frame.m_settings.bAudioNetcast, 0);  // a text is not a flag
    EXPECT_EQ(m_frame.m_settings.strMail, QStringLiteral("a@b.c"));
    const QString sec = QStringLiteral("Settings");
    EXPECT_EQ(m_pIni->GetInt(sec, QStringLiteral("bCameraStreaming"), -1), 0);
    EXPECT_EQ(m_pIni->GetInt(sec, QStringLiteral("bWebBrowser"), -1), 1);
    EXPECT_EQ(m_pIni->GetInt(sec, QStringLiteral("nUserMaximum"), -1), 12);
    EXPECT_EQ(m_pIni->GetInt(sec, QStringLiteral("bJoinCode"), -1), 1);
    EXPECT_EQ(m_pIni->ReadString(sec, QStringLiteral("strJoinCodes")), QStringLiteral("A1,B2"));
    // The address is kept in the settings object, but the ini file has no entry named "mail".
    EXPECT_TRUE(m_pIni->ReadString(sec, QStringLiteral("mail")).isEmpty());

    // Turning the camera on without the web-server companion stops it.
    m_frame.m_calls.clear();
    // The next message names only the camera. No browser call is expected, so fields left out of a
    // message leave their setting as it was.
    m_frame.m_bTrellis = false;
    Feed(Msg("b1", "command", "text", "{\"type\":\"connect\",\"liveCamera\":true}"));
    EXPECT_EQ(m_frame.m_calls, (Calls{"StopCamera"}));
    // Another "text" type is no settings change.
    m_frame.m_calls.clear();
    Feed(Msg("b1", "command", "text", "{\"type\":\"play\",\"liveCamera\":false}"));
    EXPECT_TRUE(m_frame.m_calls.empty());
    // Still 1 from the message before: that one stored the flag although the streamer was stopped,
    // and the "play" message did not touch it.
    EXPECT_EQ(m_frame.m_settings.bCameraStreaming, 1);
}

TEST_F(WebFrameHandlerTest, MediaRequestsOfPlainNumbers)
{
    Connect();
    m_frame.m_bMediaOk = true;
    // The text after "MusicFile:" and "LyricFile:" becomes "music" and "lyric" in the reply.
    m_frame.m_arrMediaLines = {QStringLiteral("MusicFile:123.mp3"), QStringLiteral("LyricFile:123.cdg"),
                               QStringLiteral("other")};
    Feed(Msg("b2", "command", "send", "{\"clientId\":\" \\\"b2\\\" \",\"number\":\"123\"}"));
    m_frame.m_bMediaOk = false;
    Feed(Msg("b2", "command", "send", "{\"clientId\":\"b2\",\"number\":\"124\"}"));
    // The number arrives as ..\..\x. It is no plain number, so PrepareWebMedia is not called, as
    // the two Prepare lines below show, yet the browser still gets the same error reply as for a
    // failed preparation.
    Feed(Msg("b2", "command", "send", "{\"clientId\":\"b2\",\"number\":\"..\\\\..\\\\x\"}"));
    const auto replies = Replies(3);
    ASSERT_EQ(replies.size(), 3u);
    EXPECT_EQ(m_frame.m_calls, (Calls{"Prepare 123", "Prepare 124"}));
    EXPECT_EQ(replies[0]["operation"].asString(), "send");
    EXPECT_EQ(replies[0]["data"]["music"].asString(), "123.mp3");
    EXPECT_EQ(replies[0]["data"]["lyric"].asString(), "123.cdg");
    EXPECT_EQ(replies[0]["data"]["url"].asString(), "/samples/server/media/123");
    EXPECT_TRUE(replies[0]["data"]["result"].asBool());
    for (size_t i : {size_t(1), size_t(2)}) {
        EXPECT_FALSE(replies[i]["data"]["result"].asBool());
        EXPECT_EQ(replies[i]["data"]["error"].asString(), "This format is not supported.");
    }
}

TEST_F(WebFrameHandlerTest, CloudSongRequests)
{
    Connect();
    // Item 123 of the list becomes a cloud song with the number 777 at its company, so requests
    // name 123 while the cloud worker is asked for 777.
    m_frame.m_bHasItem = true;
    m_frame.m_item.dwFlags |= ITEM_CLOUD;
    m_frame.m_item.nCloudNumber = 777;
    itemlist::SetText(m_frame.m_item.szFolder, QStringLiteral("/cloud"));
    // Not downloaded yet: the cloud worker is asked.
    Feed(Msg("b3", "command", "send", "{\"clientId\":\"b3\",\"number\":\"123\",\"type\":\"song\",\"lang\":\"KCA\"}"));
    EXPECT_EQ(m_frame.m_calls, (Calls{"CloudSong b3"}));
    // Once the file is there, the browser gets it.
    m_frame.m_calls.clear();
    // A name that resolves means the file is on disk. The handler then marks the item as found and
    // replies with the item's folder and this name joined by a slash.
    m_frame.m_strResolved = QStringLiteral("kca_777.zip.enc");
    Feed(Msg("b3", "command", "send", "{\"clientId\":\"b3\",\"number\":\"123\",\"type\":\"song\",\"lang\":\"kca\"}"));
    EXPECT_TRUE(m_frame.m_calls.empty());
    EXPECT_TRUE(m_frame.m_item.dwFlags & ITEM_FILE_FOUND);
    // Links of a cloud song.
    Feed(Msg("b3", "command", "send", "{\"clientId\":\"b3\",\"number\":\"123\",\"type\":\"video\",\"lang\":\"kca\"}"));
    Feed(Msg("b3", "command", "send", "{\"clientId\":\"b3\",\"number\":\"123\",\"type\":\"video\",\"lang\":\"ptk\"}"));
    // The two companies take different request bodies: one wants the number as "ID" with further
    // fields, the other as "track". Keys are written in sorted order with capitals first, so the
    // strings can be compared whole.
    EXPECT_EQ(m_frame.m_calls,
              (Calls{"CloudRequest link kca {\"ID\":777,\"clientId\":\"b3\",\"fileType\":4,\"protocol\":1,\"use\":1}\n",
                     "CloudRequest link ptk {\"clientId\":\"b3\",\"track\":777}\n"}));
    // One reply in all. The first request and the two video requests only post work to the cloud
    // worker and answer nothing themselves.
    const auto replies = Replies(1);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0]["operation"].asString(), "send");
    EXPECT_EQ(replies[0]["data"]["clientId"].asString(), "b3");
    EXPECT_EQ(replies[0]["data"]["key"].asString(), "command");  // the whole received message
    EXPECT_TRUE(replies[0]["data"]["result"].asBool());
    EXPECT_EQ(replies[0]["data"]["file"].asString(), "/cloud/kca_777.zip.enc");
}

TEST_F(WebFrameHandlerTest, CloudResultsComeOnlyFromTheCloudWorker)
{
    const std::string catalog = Msg("localhost", "command", "cloud",
                                    "{\"type\":\"catalog\",\"company\":\"kca\",\"result\":1,\"file\":\"/c/kca.kca\"}");
    // The text claims to be from "localhost", but it came over the link. The bFromLink argument
    // decides, not the clientId, so nothing happens until the same text is fed with false.
    Feed(catalog, true);
    EXPECT_TRUE(m_frame.m_calls.empty());
    Feed(catalog, false);
    EXPECT_EQ(m_frame.m_calls,
              (Calls{"Login kca", "Bit 1", "LoadCatalog kca /c/kca.kca", "Refresh", "RequestMissing"}));

    m_frame.m_calls.clear();
    m_frame.m_strCloudFile = QStringLiteral("/c/ptk.txt");
    // Written beforehand, so that an empty value afterwards means it was erased and not that it
    // was never there.
    m_pIni->WriteString(QStringLiteral("CCloudView\\ptk"), QStringLiteral("strPassword"), QStringLiteral("secret"));
    Feed(Msg("localhost", "command", "cloud",
             "{\"type\":\"catalog\",\"company\":\"ptk\",\"result\":2,\"file\":\"/c/ptk.txt\"}"),
         false);
    // With result 2 and a file equal to the view's own list file, nothing is loaded; the password
    // is cleared instead. The request for missing catalogues still follows, as it does after the
    // other results.
    EXPECT_EQ(m_frame.m_calls, (Calls{"Login ptk", "Bit 2", "ClearPassword ptk", "RequestMissing"}));
    // The fake only logs ClearPassword, so the handler itself must have emptied the ini entry.
    EXPECT_TRUE(m_pIni->ReadString(QStringLiteral("CCloudView\\ptk"), QStringLiteral("strPassword")).isEmpty());

    m_frame.m_calls.clear();
    Feed(Msg("localhost", "command", "cloud", "{\"type\":\"catalog\",\"company\":\"ptk\",\"result\":0}"), false);
    EXPECT_EQ(m_frame.m_calls, (Calls{"Login ptk", "RequestMissing"}));

    // For result 1 the code depends on the file's ending, whatever its case: 5 for .zip.enc and 4
    // for .mp4.enc. The other results, 3 and 0, are passed on as they are.
    struct Case {
        const char* file;
        int nResult;
        int nCode;
    } songs[] = {{"/d/A.ZIP.ENC", 1, 5}, {"/d/b.mp4.enc", 1, 4}, {"/d/c.txt", 3, 3}, {"", 0, 0}};
    for (const auto& c : songs) {
        m_frame.m_calls.clear();
        Feed(Msg("localhost", "command", "cloud",
                 std::string("{\"type\":\"song\",\"result\":") + std::to_string(c.nResult) + ",\"file\":\"" + c.file +
                     "\"}"),
             false);
        EXPECT_EQ(m_frame.m_calls, (Calls{"CloudResult " + std::to_string(c.nCode)})) << c.file;
    }
}

TEST_F(WebFrameHandlerTest, BrokenFramesAreIgnored)
{
    // A well-formed delete message apart from its size: the filler alone has kWebMessageMaxBytes
    // bytes, so the whole is over the limit. Were it accepted, the log would show a removal.
    QByteArray huge = "{\"clientId\":\"b\",\"key\":\"queue\",\"operation\":\"delete\",\"data\":{\"id\":1,\"x\":\"";
    huge += QByteArray(kWebMessageMaxBytes, 'x');
    huge += "\"}}";
    // The first group fails as a whole message. The rest parse, but their data has the wrong type
    // for the operation: delete and insert need an object, order needs an array, and null counts
    // as neither.
    const QByteArray cases[] = {"",
                                "not json",
                                "[1,2,3]",
                                "{\"key\":\"queue\"",
                                huge,
                                "{\"clientId\":\"b\",\"key\":\"queue\",\"operation\":\"delete\",\"data\":[1]}",
                                "{\"clientId\":\"b\",\"key\":\"command\",\"operation\":\"code\",\"data\":\"play\"}",
                                "{\"clientId\":\"b\",\"key\":\"command\",\"operation\":\"send\",\"data\":7}",
                                "{\"clientId\":7,\"key\":\"queue\",\"operation\":\"order\",\"data\":null}",
                                "{\"clientId\":\"b\",\"key\":\"queue\",\"operation\":\"insert\",\"data\":[1]}",
                                "{\"clientId\":\"localhost\",\"key\":\"queue\",\"operation\":\"order\",\"data\":{}}"};
    for (const QByteArray& text : cases) {
        m_frame.m_calls.clear();
        m_handler.HandleFrame(0, &text, true);
        // The message part is evaluated only when the check fails, so front() is called only on a
        // list that has an entry.
        EXPECT_TRUE(m_frame.m_calls.empty()) << text.left(60).toStdString() << " -> " << m_frame.m_calls.front();
    }
    // A frame without a payload has to be tolerated; the test passes if the call returns.
    m_handler.HandleFrame(0, nullptr, true);
}

namespace {

// A real message window that passes posted frames on to the handler. It does not own the handler,
// which must outlive it; in the test the window is a local variable and the handler belongs to the
// fixture.
class CFrameWindow : public QObject, public platform::CMessageWindow {
public:
    explicit CFrameWindow(CWebFrameHandler* pHandler) : m_pHandler(pHandler) { CreateMessageWindow(this); }
    ~CFrameWindow() override { DestroyMessageWindow(); }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == regmsg::UPM_WEBSOCKET_FRAME) {
            // Counts a frame even if the handler ignores it, so a test can wait for frames that
            // cause no action.
            ++m_nFrames;
            return m_pHandler->OnWebSocketFrame(wParam, lParam);
        }
        return 0;
    }
    CWebFrameHandler* m_pHandler;
    int m_nFrames = 0;
};

}  // namespace

// The same text is posted twice, and only the payload type differs: a QByteArray stands for the
// link, a CInternalWebFrame for the cloud worker. OnWebSocketFrame has to read the source from
// that type.
TEST_F(WebFrameHandlerTest, PostedFramesCarryTheirSource)
{
    CFrameWindow window(&m_handler);
    const QByteArray text = QByteArray::fromStdString(
        Msg("localhost", "command", "cloud", "{\"type\":\"song\",\"result\":1,\"file\":\"x.mp4.enc\"}"));
    platform::PostMessage(window.GetSafeHwnd(), regmsg::UPM_WEBSOCKET_FRAME, 0, 0,
                          platform::MakePayload<QByteArray>(text));
    platform::PostMessage(window.GetSafeHwnd(), regmsg::UPM_WEBSOCKET_FRAME, 0, 0,
                          platform::MakePayload<CInternalWebFrame>(CInternalWebFrame{text}));
    // Waits for both frames and not for the first call, or a wrongly accepted link frame could go
    // unnoticed. With .mp4.enc and result 1 the single accepted frame gives code 4.
    ASSERT_TRUE(WaitFor([&] { return window.m_nFrames == 2; }));
    EXPECT_EQ(m_frame.m_calls, (Calls{"CloudResult 4"}));  // only the cloud worker's
}
