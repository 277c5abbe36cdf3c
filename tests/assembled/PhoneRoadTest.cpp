// A singer's phone: the player starts its own web back end, the phone page (in a real browser at a
// phone's size, from the back end's root address) finds songs in the songbook, requests them with a
// name, and the player queues and plays them; bad frames on the link are dropped and the link stays up.
#include <QDir>
#include <QNetworkRequest>
#include <QProcess>
#include <QStandardPaths>
#include <QWebSocket>
#include <QWebSocketHandshakeOptions>

#include <signal.h>

#include "assembled/RemoteRoad.h"
#include "lists/PlaylistView.h"
#include "lists/RevListView.h"
#include "lists/SongList.h"
#include "mainframe/playback/MediaSource.h"
#include "mainframe/remote/FrameRemote.h"
#include "peers/SimMixer.h"
#include "remote/web/WebQueue.h"
#include "settings/mixer/MixerPort.h"
#include "settings/mixer/MixerView.h"
#include "platform/Messages.h"
#include "shell/RegisteredMessages.h"
#include "shell/TunedeckAppCompanions.h"
#include "shell/WebRedirector.h"

using namespace assembled;

namespace {

const std::vector<RoadSong> kSongs = {
    {101, "Blue Harbour", "The Testers", 4.0},
    {102, "Green Valley", "The Testers", 3.0},
    {103, "Red Lantern", "Night Owls", 30.0},
    // A title and an artist longer than a phone's width, which the page must wrap.
    {104, "Supercalifragilisticexpialidocious-and-then-some-more-without-a-single-break",
     "The Extraordinarily Long Band Name Orchestra", 3.0},
};

class PhoneRoad : public BackEndRoad {
protected:
    void StartWithBackEnd()
    {
        PrepareBackEnd(kSongs);
        SetIni("Settings", "bAutoContinuous", "1");
        StartLinked();
    }

    // The Queue's entries as "title (singer)".
    QStringList QueueTexts() const
    {
        QStringList out;
        for (const _ITEMINFO& item : QueueOf(Frame()).Items())
            out << itemlist::Text(item.szTitle) + QStringLiteral(" (") + itemlist::Text(item.szCustomer) + u')';
        return out;
    }

    QString PlayingTitle() const { return assembled::PlayingTitle(Frame()); }

    // A frame of the link as the link thread hands it to the player.
    void Deliver(const QByteArray& frame) const
    {
        platform::PostMessage(Frame()->GetSafeHwnd(), regmsg::UPM_WEBSOCKET_FRAME, 0, 0,
                              platform::MakePayload<QByteArray>(frame));
    }
    // The console's power word ("reboot" or "shutdown").
    void SendPowerWord(const QByteArray& click) const
    {
        Deliver(R"({"clientId":"console","key":"command","operation":"code","data":{"type":"main","click":")" + click +
                "\"}}");
    }
    void ExpectPowerAction(const QByteArray& click, const QString& strAction)
    {
        SetIni("Settings", "bWebSystemPower", "1");
        StartWithBackEnd();
        SendPowerWord(click);
        ASSERT_TRUE(RunUntil([&] { return !m_arrPowerActions.isEmpty(); }, 20000))
            << "nothing was asked of the computer";
        EXPECT_EQ(m_arrPowerActions, QStringList{strAction});
    }
};

}  // namespace

TEST_F(PhoneRoad, APhoneFindsASongRequestsItWithANameAndThePlayerQueuesAndPlaysIt)
{
    const QString strBrowserDir = QStringLiteral(KT_PHONE_BROWSER_DIR);
    ASSERT_TRUE(QFile::exists(strBrowserDir + "/node_modules/puppeteer-core/package.json"))
        << "run scripts/install-deps.sh (npm ci in tests/remote/browser)";
    ASSERT_TRUE(QFile::exists("/usr/bin/chromium")) << "run scripts/install-deps.sh (chromium)";
    const QString strNode = WebBackendNodePath();
    ASSERT_FALSE(strNode.isEmpty());
    StartWithBackEnd();
    // The phones' songbook is the player's.
    ASSERT_TRUE(QFile::exists(CFrameRemote::SongbookPath()));

    const QString strShots = QStringLiteral(KT_TEST_OUTPUT_DIR) + "/phone-road";
    QDir().mkpath(strShots);
    QProcess browser;
    browser.setWorkingDirectory(strBrowserDir);
    browser.setProcessChannelMode(QProcess::MergedChannels);
    QByteArray out;
    QObject::connect(&browser, &QProcess::readyRead, [&] { out += browser.readAll(); });
    // The phone opens the back end's own address; the page's old address stays.
    for (const char* pszPath : {"/", "/phone.html"}) {
        std::string strPage;
        EXPECT_EQ(HttpGetText(Url(QString::fromLatin1(pszPath)), {}, strPage), 200) << pszPath;
        EXPECT_NE(strPage.find("Request a song"), std::string::npos) << pszPath;
    }
    browser.start(strNode, {"phone-road.js", Url("/"), strShots});
    ASSERT_TRUE(browser.waitForStarted(10000));

    // Alice's song starts at once (nothing played); Bob's waits in the Queue behind it.
    EXPECT_TRUE(RunUntil([&] { return PlayingTitle().contains("Blue Harbour"); }, 90000)) << out.constData();
    EXPECT_TRUE(RunUntil([&] { return QueueTexts().contains("Green Valley (Bob)"); }, 90000)) << out.constData();
    EXPECT_TRUE(QueueTexts().contains("Blue Harbour (Alice)")) << QueueTexts().join(", ").toStdString();
    EXPECT_TRUE(RunUntil([&] { return PlayingTitle().contains("Green Valley"); }, 90000)) << out.constData();
    ASSERT_TRUE(WaitForProgram(browser, 90000)) << out.constData();
    out += browser.readAll();
    EXPECT_EQ(browser.exitCode(), 0) << out.constData();
    EXPECT_TRUE(out.contains("step: done")) << out.constData();
    for (const char* pszShot : {"phone-opened.png", "phone-queued.png", "phone-queued-full.png", "phone-playing.png",
                                "phone-playing-full.png"})
        EXPECT_TRUE(QFile::exists(strShots + u'/' + QString::fromLatin1(pszShot))) << pszShot;
    EXPECT_EQ(StopPlayer(), 0);
}

TEST_F(PhoneRoad, BadFramesOnTheLinkAreDroppedAndALaterRequestStillWorks)
{
    StartWithBackEnd();
    QWebSocket ws;
    ASSERT_TRUE(OpenPhone(ws));

    const int nBefore = static_cast<int>(QueueTexts().size());
    // Not JSON, JSON of the wrong shape, records of wrong types, and a huge text: the player drops
    // each and its link stays up.
    const QStringList bad = {
        "{not json",
        "[]",
        "42",
        "\"queue\"",
        "null",
        R"({"clientId":"phone-x","key":"queue","operation":"insert","data":"oops"})",
        R"({"clientId":"phone-x","key":"queue","operation":"insert","data":{"number":{"a":1},"title":7,"customer":[]}})",
        R"({"clientId":"phone-x","key":"queue","operation":"order","data":{"x":1}})",
        R"({"clientId":"phone-x","key":"command","operation":"code","data":{"type":"play","click":17}})",
        // Beyond what a frame of the link may carry.
        QStringLiteral(R"({"clientId":"phone-x","key":"queue","operation":"insert","data":{"number":"101","title":")") +
            QString(5 * 1024 * 1024, u'x') + QStringLiteral("\"}}"),
    };
    for (const QString& s : bad)
        ws.sendTextMessage(s);
    ws.sendBinaryMessage(QByteArray(1000, '\xff'));
    // Frames as the link thread hands them to the frame: broken, cut short, of the wrong shape.
    for (const QByteArray& frame : {QByteArray("{\"clientId\":\"x\",\"key\":\"queue\",\"operation\":\"ins"),
                                    QByteArray("\xff\xfe\x00garbage", 10),
                                    QByteArray("{\"key\":5,\"operation\":[],\"data\":null}"), QByteArray()})
        platform::PostMessage(Frame()->GetSafeHwnd(), regmsg::UPM_WEBSOCKET_FRAME, 0, 0,
                              platform::MakePayload<QByteArray>(frame));
    Pump(1500);
    ASSERT_TRUE(Frame()->ListServices().IsWebSocketConnected());
    ASSERT_NE(Frame()->GetRemote(), nullptr);

    // The back end may drop a phone that sent too much; the phone comes again.
    QWebSocket again;
    ASSERT_TRUE(OpenPhone(again));
    again.sendTextMessage(QStringLiteral(
        R"({"clientId":"phone-x","key":"queue","operation":"insert","data":{"rank":99,"number":"103","title":"Red Lantern","artist":"Night Owls","customer":"Carol","pitch":2,"tempo":-1}})"));
    ASSERT_TRUE(RunUntil([&] { return QueueTexts().contains("Red Lantern (Carol)"); }, 20000))
        << QueueTexts().join(", ").toStdString();
    EXPECT_TRUE(RunUntil([&] { return PlayingTitle().contains("Red Lantern"); }, 20000));
    // Key and tempo of the request came with it.
    const CSongList& queue = QueueOf(Frame());
    bool bFound = false;
    for (const _ITEMINFO& item : queue.Items())
        if (itemlist::Text(item.szCustomer) == "Carol") {
            bFound = true;
            EXPECT_EQ(itemlist::GetSetting(item, SET_PITCH), 2);
            EXPECT_EQ(itemlist::GetSetting(item, SET_TEMPO), -1);
        }
    EXPECT_TRUE(bFound);
    EXPECT_GE(static_cast<int>(QueueTexts().size()), nBefore + 1);
    again.close();
    ws.close();
    EXPECT_EQ(StopPlayer(), 0);
}

TEST_F(PhoneRoad, TheWatchdogStartsTheBackEndAgainWhenItDies)
{
    StartWithBackEnd();
    const pid_t pidFirst = App()->m_pWebRedirector->ChildProcessId();
    ASSERT_GT(pidFirst, 0);
    ::kill(pidFirst, SIGKILL);
    ASSERT_TRUE(RunUntil([&] { return !Frame()->ListServices().IsWebSocketConnected(); }, 10000));
    // While nothing plays the watchdog asks the back end every 31 seconds, and starts it again.
    ASSERT_TRUE(RunUntil(
        [&] {
            return App()->m_pWebRedirector && App()->m_pWebRedirector->ChildProcessId() != pidFirst &&
                   Frame()->ListServices().IsWebSocketConnected();
        },
        90000));
    EXPECT_EQ(StopPlayer(), 0);
}

TEST_F(PhoneRoad, WithLiveListeningOnAPhoneHearsTheSongThatPlays)
{
    SetIni("Settings", "bAudioStreaming", "1");
    StartWithBackEnd();
    QWebSocket phone;
    qint64 nPcmBytes = 0;
    QByteArray source;
    QObject::connect(&phone, &QWebSocket::binaryMessageReceived, [&](const QByteArray& b) { nPcmBytes += b.size(); });
    QObject::connect(&phone, &QWebSocket::textMessageReceived, [&](const QString& s) {
        if (s.contains("\"client\""))
            source = s.toUtf8();
    });
    ASSERT_TRUE(OpenPhone(phone));
    phone.sendTextMessage(QStringLiteral(
        R"({"key":"queue","operation":"insert","data":{"rank":99,"number":"103","title":"Red Lantern","artist":"Night Owls","customer":"Eve","pitch":0,"tempo":0}})"));
    ASSERT_TRUE(RunUntil([&] { return PlayingTitle().contains("Red Lantern"); }, 20000));
    // The song's format reaches the phone, then its sound: a second of 22050 Hz mono is 44100 bytes.
    EXPECT_TRUE(RunUntil([&] { return !source.isEmpty(); }, 10000));
    EXPECT_TRUE(source.contains("22050")) << source.constData();
    EXPECT_TRUE(RunUntil([&] { return nPcmBytes > 44100; }, 20000)) << nPcmBytes;
    phone.close();
    EXPECT_EQ(StopPlayer(), 0);
}

// A mixer button of the web interface steps the serial mixer, and the phones hear the new level. The
// back end passes no phone's commands on, so the command comes as the link hands the player a frame.
TEST_F(PhoneRoad, AWebMixerButtonStepsTheMixerAndThePhonesHearTheNewLevel)
{
    CSimSerialMixer mixer;
    ASSERT_TRUE(mixer.IsOpen());
    mixer.m_anRaw = CSimSerialMixer::kMasterAtMinus20;
    SetIni("Mixer-Settings", "SerialPort", mixer.SettingsLine());
    SetIni("Mixer-Settings", "SerialValue", "0,0x7ffff");
    StartWithBackEnd();
    ASSERT_TRUE(RunUntil([&] { return Frame()->MixerLinkKind() == 1; }, 15000)) << "the serial mixer was not read out";
    QWebSocket phone;
    QStringList heard;
    QObject::connect(&phone, &QWebSocket::textMessageReceived, [&](const QString& s) { heard << s; });
    ASSERT_TRUE(OpenPhone(phone));
    mixer.m_arrFrames.clear();
    platform::PostMessage(
        Frame()->GetSafeHwnd(), regmsg::UPM_WEBSOCKET_FRAME, 0, 0,
        platform::MakePayload<QByteArray>(QByteArray(
            R"({"clientId":"console","key":"command","operation":"code","data":{"type":"mixer","click":"master-plus","value":3}})")));
    const QString strUp = CMixerPort::KeyHex(0x6E);
    ASSERT_TRUE(RunUntil([&] { return mixer.m_arrFrames.count(strUp) == 3; }, 10000))
        << mixer.m_arrFrames.join(" ").toStdString();
    EXPECT_EQ(MixerValueToDb(Frame()->GetMixerView()->GetPort(), 0), -17);
    EXPECT_TRUE(RunUntil(
        [&] {
            for (const QString& s : heard)
                if (s.contains("\"click\":\"master\"") && s.contains("\"value\":-17"))
                    return true;
            return false;
        },
        10000))
        << heard.join("\n").left(2000).toStdString();
    phone.close();
    EXPECT_EQ(StopPlayer(), 0);
}

TEST_F(PhoneRoad, WithWebPowerOnTheConsolesRebootRestartsTheComputer)
{
    ExpectPowerAction("reboot", QStringLiteral("reboot"));
}

TEST_F(PhoneRoad, WithWebPowerOnTheConsolesShutdownPowersTheComputerOff)
{
    ExpectPowerAction("Shutdown", QStringLiteral("poweroff"));
}

TEST_F(PhoneRoad, WithWebPowerOffTheConsolesPowerWordsAreRefusedAndThePlayerGoesOn)
{
    StartWithBackEnd();
    SendPowerWord("reboot");
    SendPowerWord("shutdown");
    // A request after them is still served: the words were handled, and refused.
    Deliver(
        R"({"clientId":"phone-p","key":"queue","operation":"insert","id":77,"data":{"id":77,"number":"102","title":"Green Valley","artist":"The Testers","customer":"Pat"}})");
    ASSERT_TRUE(RunUntil(
        [&] {
            return QueueTexts().contains(QStringLiteral("Green Valley (Pat)")) ||
                   PlayingTitle().contains("Green Valley");
        },
        20000))
        << QueueTexts().join(", ").toStdString();
    EXPECT_TRUE(m_arrPowerActions.isEmpty()) << m_arrPowerActions.join(", ").toStdString();
    EXPECT_TRUE(Frame()->isVisible());
}
