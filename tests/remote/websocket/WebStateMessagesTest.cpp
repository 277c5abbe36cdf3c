#include <gtest/gtest.h>

#include <memory>

#include "remote/BackEndPeer.h"
#include "remote/RemoteTestUtil.h"
#include "remote/websocket/WebMessage.h"
#include "remote/websocket/WebSocketThread.h"
#include "remote/websocket/WebStateMessages.h"

using remotetest::CBackEndPeer;
using remotetest::WaitFor;

TEST(WebStateData, PlayStateWithoutASongIsTheBannerAndStoredNumbers)
{
    WebPlayState s;
    s.strBanner = QStringLiteral("Welcome");
    s.nStoredTime = 0;
    s.nStoredDuration = 215;
    s.strVocal = QStringLiteral("stereo");
    s.nLargestSongNumber = 99999;
    s.arrReserveNumbers = {12, 4000000000u};
    EXPECT_EQ(webmsg::WriteJson(webmsg::PlayStateData(s)),
              "{\"backG\":0,\"cpu\":0,\"displayState\":0,\"duration\":215,\"foreG\":0,\"fps\":0,\"jukeState\":0,"
              "\"jukeText\":\"\",\"numberPad\":5,\"pitch\":0,\"ram\":0,\"reserveState\":0,"
              "\"reserveString\":[12,4000000000],\"songNumber\":0,\"songTitle\":\"\",\"soundState\":false,"
              "\"state\":\"Welcome\",\"tempo\":0,\"time\":0,\"type\":\"play\",\"vocal\":\"stereo\"}\n");
}

TEST(WebStateData, PlayStateOfAnOpenSong)
{
    struct Case {
        WebPlayState::PlayState state;
        bool bStopFlag;
        const char* pszGiven;
        const char* pszExpected;
    } cases[] = {
        {WebPlayState::Paused, false, "", "Pause"},     {WebPlayState::Playing, false, "", "Play"},
        {WebPlayState::Playing, true, "", "Stop"},      {WebPlayState::Stopped, false, "", "Stop"},
        {WebPlayState::Playing, false, "Next", "Next"},
    };
    for (const auto& c : cases) {
        WebPlayState s;
        s.strBanner = QStringLiteral("Welcome");
        s.bSongOpen = true;
        s.nPlayState = c.state;
        s.bStopFlag = c.bStopFlag;
        s.nPosition100ths = 1234;
        s.nDuration100ths = 20099;
        const Json::Value d = webmsg::PlayStateData(s, c.pszGiven);
        EXPECT_EQ(d["state"].asString(), c.pszExpected);
        EXPECT_TRUE(d["time"].isDouble());
        EXPECT_DOUBLE_EQ(d["time"].asDouble(), 12.34);
        EXPECT_EQ(d["duration"].asInt(), 200);
    }
    WebPlayState s;
    s.bSongOpen = true;
    s.nPosition100ths = 1234;
    EXPECT_NE(webmsg::WriteJson(webmsg::PlayStateData(s)).find("\"time\":12.34,"), std::string::npos);
}

TEST(WebStateData, NumberPadFollowsTheLargestNumber)
{
    for (auto [nLargest, nPad] : {std::pair{99999, 5}, {100000, 6}, {5, 5}, {999999, 6}}) {
        WebPlayState s;
        s.nLargestSongNumber = nLargest;
        EXPECT_EQ(webmsg::PlayStateData(s)["numberPad"].asInt(), nPad) << nLargest;
    }
}

TEST(WebStateData, ConnectStateKeepsSecretsInThePlayer)
{
    WebConnectState s;
    s.strLockString = QStringLiteral("1234");
    s.strInputCode = QStringLiteral("98");
    s.bJoinCode = true;
    s.nInputCount = 3;
    s.bEnableUser = true;
    Json::Value d = webmsg::ConnectStateData(s);
    EXPECT_EQ(d["lockString"].asString(), "****");
    EXPECT_EQ(d["inputCode"].asString(), "**");
    EXPECT_EQ(d["joinCode"].asBool(), false);  // no list
    EXPECT_EQ(d["joinString"].asString(), "");
    EXPECT_EQ(d["inputCount"].asInt(), 1);
    EXPECT_TRUE(d["enableUser"].isBool());
    EXPECT_EQ(d["type"].asString(), "connect");
    EXPECT_EQ(d.getMemberNames().size(), 32u);

    s.strJoinString = QStringLiteral("A1,B2");
    d = webmsg::ConnectStateData(s);
    EXPECT_EQ(d["joinCode"].asBool(), true);
    EXPECT_EQ(d["joinString"].asString(), "A1,B2");
    s.strLockString.clear();
    EXPECT_EQ(webmsg::ConnectStateData(s)["lockString"].asString(), "");
}

TEST(WebStateData, MixerControlsAndMask)
{
    WebMixerState s;
    s.bEnable = true;
    s.nType = 0;
    s.strValueText = QStringLiteral("2,3");
    for (int n = 0; n < kWebMixerControlCount; ++n)
        s.arrValues[static_cast<size_t>(n)] = -n;
    const Json::Value d = webmsg::MixerStateData(s, "active");
    EXPECT_EQ(d["source"].asInt(), 2);
    EXPECT_EQ(d["text"].asString(), "active");
    ASSERT_EQ(d["list"].size(), 19u);
    for (Json::ArrayIndex n = 0; n < 19; ++n) {
        EXPECT_EQ(d["list"][n]["hidden"].asBool(), n >= 2) << n;
        EXPECT_EQ(d["list"][n]["value"].asInt(), -static_cast<int>(n));
    }
    const char* ids[] = {"master", "balance", "music", "mic",    "effect", "sub",    "center", "mic1",   "mic2", "mic3",
                         "mic4",   "mic5",    "echo",  "reverb", "ldelay", "rdelay", "cdelay", "sdelay", "pitch"};
    for (Json::ArrayIndex n = 0; n < 19; ++n)
        EXPECT_EQ(d["list"][n]["id"].asString(), ids[n]);
    EXPECT_EQ(d["list"][7]["label"].asString(), "MIC 1");
    EXPECT_EQ(d["list"][18]["key"].asInt(), 592);
    EXPECT_EQ(d["list"][1]["default"].asInt(), 20);
    EXPECT_NEAR(d["list"][14]["fstep"].asDouble(), 0.1, 1e-6);
    EXPECT_TRUE(d["list"][14]["fstep"].isDouble());

    s.strValueText = QStringLiteral("7");  // no mask: all hidden
    const Json::Value none = webmsg::MixerStateData(s, "");
    for (Json::ArrayIndex n = 0; n < 19; ++n)
        EXPECT_TRUE(none["list"][n]["hidden"].asBool());
}

namespace {

class CFakeFrameState : public IWebFrameState {
public:
    WebConnectState GetWebConnectState() const override { return m_connect; }
    WebPlayState GetWebPlayState() const override { return m_play; }
    WebMixerState GetWebMixerState() const override { return m_mixer; }
    WebConnectState m_connect;
    WebPlayState m_play;
    WebMixerState m_mixer;
};

Json::Value Parsed(const QByteArray& text)
{
    Json::Value v;
    webmsg::ParseJson(text, v);
    return v;
}

}  // namespace

TEST(WebStateSender, NothingIsBuiltWithoutALink)
{
    CFakeFrameState state;
    CWebStateSender noThread(&state, nullptr);
    EXPECT_FALSE(noThread.IsWebSocketConnected());
    EXPECT_EQ(noThread.SendWebConnectState(), 0);
    CWebSocketThread thread;  // not connected
    CWebStateSender sender(&state, &thread);
    EXPECT_EQ(sender.SendWebConnectState(), 0);
    EXPECT_EQ(sender.SendWebPlayState("Play"), 0);
    EXPECT_EQ(sender.SendWebMixerState(), 0);
    EXPECT_EQ(sender.SendWebMixerClick(3), 0);
    EXPECT_EQ(sender.SendWebAudioSource("broadcast", 2, 44100, {}), 0);
    EXPECT_EQ(sender.SendWebCommand(QStringLiteral("load"), QStringLiteral("{}")), 0);
    EXPECT_EQ(thread.QueuedCount(), 0u);
    EXPECT_FALSE(thread.IsAudioStreamEnabled());
}

TEST(WebStateSender, MessagesReachTheBackEnd)
{
    CBackEndPeer peer;
    ASSERT_TRUE(peer.Listen());
    CWebSocketThread thread;
    thread.InitInstance(QStringLiteral("127.0.0.1"), QString::number(peer.Port()));
    thread.start();
    ASSERT_TRUE(WaitFor([&] { return thread.IsConnected(); }));
    CFakeFrameState state;
    state.m_mixer.nType = 1;  // TCP
    CWebStateSender sender(&state, &thread);

    EXPECT_EQ(sender.SendWebConnectState(), 1);
    EXPECT_EQ(sender.SendWebMixerClick(2), 1);  // TCP mixer: nothing sent
    state.m_mixer.nType = 0;
    EXPECT_EQ(sender.SendWebMixerClick(2), 1);
    EXPECT_EQ(sender.SendWebCommand(QStringLiteral("Load"), QStringLiteral("{\"file\":\"Songs\"}")), 1);
    EXPECT_EQ(sender.SendWebCommandJson("image", "{not json"), 1);
    WebAudioSource src{QStringLiteral("/s/a.cdg"), QStringLiteral("/s/a.mp3"), QStringLiteral("000123")};
    EXPECT_EQ(sender.SendWebAudioSource("b7", 2, 48000, src), 1);
    EXPECT_TRUE(thread.IsAudioStreamEnabled());
    EXPECT_EQ(sender.SendWebAudioSource("", 2, 44100, src), 1);
    EXPECT_FALSE(thread.IsAudioStreamEnabled());
    EXPECT_EQ(sender.SendWebCommandFormat(QStringLiteral("text"), "{\"type\":\"play\",\"time\":%d}", 7), 1);

    ASSERT_TRUE(WaitFor([&] { return peer.m_arrTexts.size() == 8; }));
    const auto& t = peer.m_arrTexts;
    EXPECT_EQ(Parsed(t[0])["data"]["type"].asString(), "connect");
    EXPECT_EQ(Parsed(t[1])["data"]["type"].asString(), "play");
    const Json::Value click = Parsed(t[2]);
    EXPECT_EQ(click["operation"].asString(), "text");
    EXPECT_EQ(click["data"]["type"].asString(), "mixer");
    EXPECT_EQ(click["data"]["click"].asString(), "music");
    const Json::Value load = Parsed(t[3]);
    EXPECT_EQ(load["operation"].asString(), "load");
    EXPECT_EQ(load["data"]["file"].asString(), "Songs");
    EXPECT_EQ(load["key"].asString(), "command");
    EXPECT_EQ(load["clientId"].asString(), "localhost");
    EXPECT_TRUE(t[4].contains("\"data\":null"));
    const Json::Value audio = Parsed(t[5]);
    EXPECT_EQ(audio["operation"].asString(), "client");
    EXPECT_EQ(audio["data"]["clientId"].asString(), "b7");
    EXPECT_EQ(audio["data"]["sampleRate"].asInt(), 48000);
    EXPECT_EQ(audio["data"]["source"]["type"].asString(), ".cdg");
    EXPECT_EQ(audio["data"]["source"]["number"].asString(), "000123");
    EXPECT_FALSE(Parsed(t[6])["data"].isMember("source"));
    EXPECT_EQ(Parsed(t[7])["data"]["time"].asInt(), 7);
    for (const auto& text : t)
        EXPECT_TRUE(text.endsWith("}\n"));
    thread.Stop();
}
