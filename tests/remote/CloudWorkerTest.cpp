// The cloud client: its command lines, the reading of replies, and the worker against a stand-in
// cloud script run by node.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <atomic>

#include "common/TestUtil.h"
#include "remote/cloud/CloudWorker.h"
#include "remote/websocket/WebMessage.h"

namespace {

CloudConfig Config(const QString& root = QStringLiteral("/L"))
{
    CloudConfig c;
    c.strLyrivaFolder = root;
    c.strCloudFolder = root + QStringLiteral("/cloud");
    c.strDeviceId = QStringLiteral("dev-1");
    c.strDeveloperKey = QStringLiteral("key-from-settings");
    c.strDecodeUuid = QStringLiteral("{uuid-from-settings}");
    return c;
}

const CloudCredentials kCred{QStringLiteral("me@x.org"), QStringLiteral("pa\"ss word")};

// A cloud script that logs each run (arguments and standard input) and answers from replies.json:
// {"<request>": {"out": text, "sleep": ms}}.
const char kFakeScript[] = R"JS(
const fs = require('fs');
const args = process.argv.slice(2);
let input = '';
process.stdin.on('data', (d) => { input += d; });
process.stdin.on('end', () => {
  fs.appendFileSync('calls.log', JSON.stringify({ args, input: input.trim() }) + '\n');
  const replies = JSON.parse(fs.readFileSync('replies.json', 'utf8'));
  const r = replies[args.includes('dec') ? 'dec' : args[0]] || { out: '' };
  const say = () => process.stdout.write(r.out);
  if (r.sleep) setTimeout(say, r.sleep); else say();
});
)JS";

class FakeCloudFrame : public ICloudFrame {
public:
    bool IsOnline() const override { return bOnline; }
    bool CanLogin(const QString&) const override { return bCanLogin; }
    CloudCredentials GetCredentials(const QString&) const override { return kCred; }
    void OnCatalogSkipped(const QString& c) override { skipped << c; }
    void PostCloudResult(const QString& e, int n, const QByteArray& j) override
    {
        results << QStringLiteral("%1 %2").arg(e).arg(n);
        errors << j;
        pResultThread = QThread::currentThread();
    }
    void SendWebCommandJson(const std::string& op, const std::string& j) override { sends.push_back(op + " " + j); }
    void PostCloudCommand(const std::string& j) override { commands.push_back(j); }
    void SetCloudReconnectTimer(int m) override { nTimer = m; }

    bool bOnline = true, bCanLogin = true;
    QStringList skipped, results;
    QList<QByteArray> errors;
    std::vector<std::string> sends, commands;
    int nTimer = 0;
    std::atomic<QThread*> pResultThread{nullptr};
};

class CloudWorkerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty())
            GTEST_SKIP() << "no node";
        root = kttest::MakeTempFolder(QStringLiteral("lyriva-cloud"));
        QDir().mkpath(root + QStringLiteral("/backend"));
        QDir().mkpath(root + QStringLiteral("/cloud/database"));
        QFile f(root + QStringLiteral("/backend/cloud.js"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kFakeScript);
        f.close();
        worker = std::make_unique<CCloudWorker>(&frame, Config(root));
    }
    void Replies(const std::string& json)
    {
        QFile f(root + QStringLiteral("/replies.json"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray::fromStdString(json));
    }
    // Runs the event loop until n child runs were handled (or a generous limit).
    int RunUntilDone(int n)
    {
        int done = 0;
        auto c = QObject::connect(worker.get(), &CCloudWorker::RequestDone, [&done] { ++done; });
        QDeadlineTimer limit(30000);
        while (done < n && !limit.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QObject::disconnect(c);
        return done;
    }
    std::vector<Json::Value> Calls()
    {
        std::vector<Json::Value> out;
        QFile f(root + QStringLiteral("/calls.log"));
        if (!f.open(QIODevice::ReadOnly))
            return out;
        for (const QByteArray& line : f.readAll().split('\n')) {
            Json::Value v;
            if (!line.isEmpty() && webmsg::ParseJson(line, v))
                out.push_back(v);
        }
        return out;
    }
    static QString Args(const Json::Value& call)
    {
        QStringList a;
        for (const auto& v : call["args"])
            a << QString::fromStdString(v.asString());
        return a.join(u' ');
    }

    QString root;
    FakeCloudFrame frame;
    std::unique_ptr<CCloudWorker> worker;
};

}  // namespace

TEST(CloudCommand, ArgumentsNeverCarrySecrets)
{
    struct Case {
        const char* company;
        const char* request;
        int n;
        const char* args;
    };
    const Case cases[] = {
        {"kca", "song", 12,
         "./backend/cloud.js song 12 --company=kca --application=73 --path=/L/cloud --secrets=stdin --protocol=1 --use=1 --fileType=2"},
        {"kca", "link", 12,
         "./backend/cloud.js link 12 --company=kca --application=73 --path=/L/cloud --secrets=stdin --protocol=1 --use=1 --fileType=4"},
        {"kca", "catalog", 0,
         "./backend/cloud.js catalog --company=kca --application=73 --path=/L/cloud --secrets=stdin"},
        {"ptk", "song", 7, "./backend/cloud.js song 7 --company=ptk --path=/L/cloud --secrets=stdin"},
    };
    for (const Case& c : cases) {
        const CloudCommand cmd = cloud::BuildRequest(Config(), QLatin1String(c.company), QLatin1String(c.request), c.n,
                                                     kCred, QStringLiteral("tok"), 5);
        EXPECT_EQ(cmd.arrArgs.join(u' '), QLatin1String(c.args));
        EXPECT_FALSE(cmd.arrArgs.join(u' ').contains(QLatin1String("pa\"ss")));
        Json::Value s;
        ASSERT_TRUE(webmsg::ParseJson(cmd.secrets, s));
        EXPECT_EQ(s["password"].asString(), "pa\"ss word");
        const bool bKca = QLatin1String(c.company) == QLatin1String("kca");
        EXPECT_EQ(s.isMember("developerKey"), bKca);
        EXPECT_EQ(s.isMember("sessionToken"), !bKca);
        EXPECT_EQ(s[bKca ? "email" : "username"].asString(), "me@x.org");
    }
    const CloudCommand login = cloud::BuildPtkLogin(Config(), kCred);
    EXPECT_TRUE(login.arrArgs.contains(QStringLiteral("--deviceId=dev-1")));
    EXPECT_TRUE(login.arrArgs.contains(QStringLiteral("--deviceName=KT420Mini II")));
    const CloudCommand dec = cloud::BuildDecode(Config(), QStringLiteral("/L/cloud/database/ptk_7.mp4.enc"), kCred);
    EXPECT_TRUE(dec.arrArgs.contains(QStringLiteral("--company=ptk")));
    EXPECT_TRUE(dec.arrArgs.contains(QStringLiteral("--name=ptk_7.mp4.enc")));
    EXPECT_TRUE(dec.secrets.contains("{uuid-from-settings}"));
    EXPECT_EQ(cloud::LoginJson(QStringLiteral("kca"), kCred),
              "{\"company\":\"Karaoke Cloud\",\"mail\":\"me@x.org\",\"password\":\"pa\\\"ss word\"}");
    EXPECT_EQ(cloud::LoginJson(QStringLiteral("xyz"), kCred), "");
}

TEST(CloudCommand, EveryRunNamesTheConfiguredServer)
{
    CloudConfig cfg = Config();
    cfg.strServerUrl = QStringLiteral("https://127.0.0.1:4443");
    const QString kServer = QStringLiteral("--server=https://127.0.0.1:4443");
    for (const CloudCommand& cmd :
         {cloud::BuildRequest(cfg, QStringLiteral("kca"), QStringLiteral("catalog"), 0, kCred),
          cloud::BuildPtkLogin(cfg, kCred), cloud::BuildKcaLogin(cfg, kCred),
          cloud::BuildLogout(cfg, QStringLiteral("tok"), 3),
          cloud::BuildDecode(cfg, QStringLiteral("kca_1.zip.enc"), kCred)}) {
        EXPECT_EQ(cmd.arrArgs.count(kServer), 1) << cmd.arrArgs.join(u' ').toStdString();
        EXPECT_FALSE(cmd.arrArgs.join(u' ').contains(QLatin1String("tok"))) << cmd.arrArgs.join(u' ').toStdString();
    }
}

TEST(CloudReply, Reading)
{
    using cloud::ReadReply;
    auto r = ReadReply(
        QStringLiteral("LoadSong {\"Success\":0} noise company:x LoadSong {\"Success\":true,\n\"File\":\"f\"}\ntail"),
        QStringLiteral("LoadSong"));
    EXPECT_TRUE(r.bFound && !r.bError && r.bParsed);
    EXPECT_EQ(r.json["File"].asString(), "f");  // the marker before "company:" is not read
    r = ReadReply(QStringLiteral("Login err {\"code\":401,\"string\":\"bad\"}"), QStringLiteral("Login"));
    EXPECT_TRUE(r.bError);
    EXPECT_EQ(r.errorJson, QByteArray("{\"code\":401,\"string\":\"bad\"}"));
    r = ReadReply(QStringLiteral("LoadCatalog err error: Session expired: Timed out"), QStringLiteral("LoadCatalog"));
    EXPECT_TRUE(r.bError && r.bSessionExpired && r.errorJson.isEmpty());
    r = ReadReply(QStringLiteral("LoadLink {not json}"), QStringLiteral("LoadLink"));
    EXPECT_TRUE(r.bFound && !r.bParsed);
    EXPECT_FALSE(ReadReply(QStringLiteral("nothing"), QStringLiteral("Login")).bFound);
    EXPECT_EQ(cloud::FirstMarker(QStringLiteral("x LoadSong y Login"), QStringLiteral("kca")),
              QStringLiteral("LoadSong"));
    EXPECT_EQ(cloud::FirstMarker(QStringLiteral("x LoadSong y Login"), QStringLiteral("ptk")), QStringLiteral("Login"));
    EXPECT_EQ(cloud::MaskSecrets(QStringLiteral("{\"sessionToken\":\"abc123\",\"password\":\"p\",\"n\":1}")),
              QStringLiteral("{\"sessionToken\":\"***\",\"password\":\"***\",\"n\":1}"));
}

TEST_F(CloudWorkerTest, PtkSongLogsInFirstThenRunsWithTheSession)
{
    Replies(R"({"login":{"out":"company:ptk Login {\"Success\":true,\"sessionToken\":\"T0K\",\"requestId\":41}"},
               "song":{"out":"company:ptk LoadSong {\"Success\":true,\"File\":\"/c/ptk_9.mp4.enc\",\"requestId\":42}"}})");
    const std::string args = "{\"track\":9,\"clientId\":\"web|7\"}";
    worker->PostCloudRequest(QStringLiteral("song"), QStringLiteral("ptk"), &args);
    EXPECT_EQ(worker->GetQueuedLines(), QStringList{QStringLiteral("ptk|song|9|web7")});
    ASSERT_EQ(RunUntilDone(2), 2);
    const auto calls = Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_TRUE(Args(calls[0]).startsWith(QLatin1String("login --company=ptk")));
    EXPECT_TRUE(Args(calls[1]).startsWith(QLatin1String("song 9 --company=ptk")));
    EXPECT_NE(calls[1]["input"].asString().find("\"sessionToken\":\"T0K\""), std::string::npos);
    EXPECT_NE(calls[1]["input"].asString().find("\"requestId\":41"), std::string::npos);
    EXPECT_EQ(worker->GetRequestId(), 42);
    EXPECT_TRUE(worker->IsLoggedIn());
    EXPECT_EQ(frame.nTimer, 60);
    EXPECT_EQ(frame.results, QStringList{QStringLiteral("result 1")});
    ASSERT_EQ(frame.sends.size(), 1u);
    EXPECT_EQ(frame.sends[0], "send {\"clientId\":\"web7\",\"file\":\"/c/ptk_9.mp4.enc\",\"result\":true}");
    EXPECT_EQ(worker->GetQueuedCount(), 0);
}

TEST_F(CloudWorkerTest, OnItsOwnThreadItRunsTheRequestsAndTheLoginTestWhileTheCallerServesItsEvents)
{
    Replies(R"({"song":{"out":"LoadSong {\"Success\":true,\"File\":\"/c/kca_8.zip.enc\"}"},
               "login":{"out":"Login {\"Success\":true}"}})");
    QThread thread;
    worker->moveToThread(&thread);
    thread.start();
    std::atomic<int> nDone{0};
    QObject::connect(worker.get(), &CCloudWorker::RequestDone, [&nDone] { ++nDone; });
    const std::string args = "{\"ID\":8,\"clientId\":\"web-8\"}";
    worker->PostCloudRequest(QStringLiteral("song"), QStringLiteral("kca"), &args);
    // The caller's own events keep being served while the worker runs (a timer of this thread fires).
    int nTicks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&nTicks] { ++nTicks; });
    tick.start(10);
    QDeadlineTimer limit(30000);
    while (nDone.load() < 1 && !limit.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(nDone.load(), 1);
    QString err;
    EXPECT_TRUE(worker->TestCloudLogin(QStringLiteral("kca"), kCred, err));
    EXPECT_GT(nTicks, 0);
    QMetaObject::invokeMethod(
        worker.get(), [this] { worker->Shutdown(QCoreApplication::instance()->thread()); },
        Qt::BlockingQueuedConnection);
    thread.quit();
    ASSERT_TRUE(thread.wait(10000));
    EXPECT_EQ(frame.pResultThread.load(), &thread);
    EXPECT_EQ(frame.results, QStringList{QStringLiteral("result 1")});
    EXPECT_EQ(worker->thread(), QCoreApplication::instance()->thread());
    const auto calls = Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_TRUE(Args(calls[1]).startsWith(QLatin1String("login")));
}

TEST_F(CloudWorkerTest, PtkLoginFailureDropsPtkRequestsOnly)
{
    worker->PostCloudRequest(QStringLiteral("catalog"), QStringLiteral("ptk"), nullptr);
    worker->PostCloudRequest(QStringLiteral("catalog"), QStringLiteral("kca"), nullptr);
    worker->PostCloudRequest(QStringLiteral("song"), QStringLiteral("ptk"), nullptr);
    // The login fails: the ptk lines go, the kca line still runs.
    Replies(R"({"login":{"out":"Login err {\"code\":401,\"string\":\"Denied\",\"details\":\"no\"}"},
               "catalog":{"out":"LoadCatalog {\"Success\":true,\"File\":\"/c/kca.kca\"}"}})");
    ASSERT_EQ(RunUntilDone(2), 2);
    EXPECT_EQ(frame.results, QStringList{QStringLiteral("error 0")});
    EXPECT_EQ(frame.errors.value(0), QByteArray("{\"code\":401,\"string\":\"Denied\",\"details\":\"no\"}"));
    ASSERT_EQ(frame.commands.size(), 2u);
    EXPECT_EQ(
        frame.commands[0],
        "{\"clientId\":\"localhost\",\"data\":{\"company\":\"ptk\",\"file\":\"\",\"result\":2,\"type\":\"catalog\"},"
        "\"key\":\"command\",\"operation\":\"cloud\"}\n");
    EXPECT_NE(frame.commands[1].find("\"company\":\"kca\",\"file\":\"/c/kca.kca\",\"result\":true"), std::string::npos);
    EXPECT_EQ(worker->GetQueuedCount(), 0);
    EXPECT_EQ(Calls().size(), 2u);
    QString err;
    EXPECT_FALSE(worker->TestCloudLogin(QStringLiteral("ptk"), kCred, err));
    EXPECT_EQ(err, QStringLiteral("Server responded with error: 401\n\nDenied : no"));
}

TEST_F(CloudWorkerTest, SongWithoutReplyTimesOutAndDeletesItsPartialFiles)
{
    Replies(R"({"song":{"out":"never","sleep":60000}})");
    const QString partZip = root + QStringLiteral("/cloud/database/kca_55.zip.enc");
    const QString partMp4 = root + QStringLiteral("/cloud/database/kca_55.mp4.enc");
    for (const QString& p : {partZip, partMp4}) {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    worker->m_msSongLimit = 300;
    const std::string args = "{\"ID\":55,\"protocol\":1,\"use\":1,\"fileType\":2}";
    worker->PostCloudRequest(QStringLiteral("song"), QStringLiteral("kca"), &args);
    ASSERT_EQ(RunUntilDone(1), 1);
    EXPECT_EQ(frame.results, QStringList{QStringLiteral("cancel 0")});
    EXPECT_FALSE(QFile::exists(partZip));
    EXPECT_FALSE(QFile::exists(partMp4));
    EXPECT_FALSE(worker->IsBusy());
}

TEST_F(CloudWorkerTest, LinkCancelAndReplies)
{
    Replies(R"({"link":{"out":"LoadLink {\"Success\":1,\"Data\":{\"URL\":\"https://x/1.mp4\"}}"}})");
    const std::string args = "{\"ID\":3,\"clientId\":\"web-1\"}";
    worker->PostCloudRequest(QStringLiteral("link"), QStringLiteral("kca"), &args);
    ASSERT_EQ(RunUntilDone(1), 1);
    ASSERT_EQ(frame.sends.size(), 1u);
    EXPECT_EQ(
        frame.sends[0],
        "send {\"clientId\":\"web-1\",\"preview\":\"https://x/1.mp4\",\"result\":true,\"url\":\"https://x/1.mp4\"}");

    Replies(R"({"link":{"out":"x","sleep":60000}})");
    worker->PostCloudRequest(QStringLiteral("link"), QStringLiteral("kca"), &args);
    QDeadlineTimer limit(10000);
    while (!worker->IsBusy() && !limit.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    worker->Cancel();
    ASSERT_EQ(frame.sends.size(), 2u);
    EXPECT_NE(frame.sends[1].find("\"error\":\"Cloud Request Cancel\""), std::string::npos);
    EXPECT_NE(frame.sends[1].find("\"result\":false"), std::string::npos);
}

TEST_F(CloudWorkerTest, FailedSongIsAFailureWhateverItsFileName)
{
    Replies(R"({"song":{"out":"LoadSong {\"Success\":false,\"File\":\"/c/KCA_5.ZIP.ENC\"}"}})");
    const std::string args = "{\"ID\":5,\"clientId\":\"web-2\"}";
    worker->PostCloudRequest(QStringLiteral("song"), QStringLiteral("kca"), &args);
    ASSERT_EQ(RunUntilDone(1), 1);
    EXPECT_EQ(frame.results, QStringList{QStringLiteral("result 0")});
    ASSERT_EQ(frame.sends.size(), 1u);
    EXPECT_NE(frame.sends[0].find("\"error\":\"This song is not supported.\""), std::string::npos);
}

TEST_F(CloudWorkerTest, ExpiredSessionIsCleared)
{
    Replies(R"({"login":{"out":"Login {\"Success\":true,\"sessionToken\":\"S\",\"requestId\":1}"},
               "catalog":{"out":"LoadCatalog err error: Session expired: Timed out"}})");
    worker->PostCloudRequest(QStringLiteral("catalog"), QStringLiteral("ptk"), nullptr);
    ASSERT_EQ(RunUntilDone(2), 2);
    EXPECT_FALSE(worker->HasSession());
    EXPECT_EQ(worker->GetRequestId(), 0);
    EXPECT_TRUE(frame.errors.isEmpty() || frame.errors.back().isEmpty());
    ASSERT_EQ(frame.commands.size(), 1u);
    EXPECT_NE(frame.commands[0].find("\"result\":false"), std::string::npos);
}

TEST_F(CloudWorkerTest, NothingQueuedOfflineOrWithoutLogin)
{
    frame.bOnline = false;
    worker->PostCloudRequest(QStringLiteral("catalog"), QStringLiteral("kca"), nullptr);
    EXPECT_EQ(worker->GetQueuedCount(), 0);
    EXPECT_TRUE(frame.skipped.isEmpty());
    frame.bOnline = true;
    frame.bCanLogin = false;
    worker->PostCloudRequest(QStringLiteral("catalog"), QStringLiteral("ptk"), nullptr);
    EXPECT_EQ(worker->GetQueuedCount(), 0);
    EXPECT_EQ(frame.skipped, QStringList{QStringLiteral("ptk")});
    frame.bCanLogin = true;
    worker->PostCloudRequest(QStringLiteral("catalog"), QStringLiteral("other"), nullptr);
    EXPECT_EQ(worker->GetQueuedCount(), 0);
    // A kca request without a number carries no protocol options; bad arguments leave number 0.
    const std::string bad = "{not json";
    worker->PostCloudRequest(QStringLiteral("song"), QStringLiteral("kca"), &bad);
    EXPECT_EQ(worker->GetQueuedLines(), QStringList{QStringLiteral("kca|song|0|")});
}
