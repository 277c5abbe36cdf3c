/*
 * Checks how addresses are split, how text becomes Base64, and how the HTTP client fetches from a
 * test server on the loopback address. A client test registers a canned reply under a path, calls
 * DownloadFile with the matching address, and then reads the result, status and error from the
 * client. The body can end up in memory, in a target file or as an attachment in a folder,
 * depending on the client's settings and the reply's headers. Settings stay on the client between
 * calls, so the order of steps within one test matters.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "common/TestUtil.h"
#include "remote/BackEndPeer.h"
#include "remote/HttpTestServer.h"
#include "remote/http/HTTPClient.h"

using remotetest::CHttpTestServer;

namespace {

// Joins port and path directly, so the path has to bring its own leading slash.
QString Url(const CHttpTestServer& server, const char* pszPath)
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(server.Port()).arg(QString::fromLatin1(pszPath));
}

// The letters repeat every 26 bytes, so lost or shifted bytes show up in a comparison unless the
// shift is a multiple of 26.
QByteArray Pattern(int n)
{
    QByteArray b(n, '\0');
    for (int i = 0; i < n; ++i)
        b[i] = static_cast<char>('a' + i % 26);
    return b;
}

}  // namespace

TEST(SplitUrl, PiecesOfAnAddress)
{
    // Without a scheme the result is "http". The default port is 443 for the exact text "https"
    // and 80 otherwise. The path keeps its slash and query, and stays empty if the address ends
    // after the host.
    struct Case {
        const char* url;
        const char* scheme;
        const char* host;
        int port;
        const char* path;
    } cases[] = {
        {"http://127.0.0.1:5000/process/state", "http", "127.0.0.1", 5000, "/process/state"},
        {"127.0.0.1:8080/x", "http", "127.0.0.1", 8080, "/x"},
        {"https://example.org/a/b?c=d", "https", "example.org", 443, "/a/b?c=d"},
        {"HTTPS://example.org/a", "HTTPS", "example.org", 80, "/a"},  // exact case only
        {"http://host", "http", "host", 80, ""},
        {"host", "http", "host", 80, ""},
        {"http://h:81", "http", "h", 81, ""},
        {"http://h/p:9", "http", "h", 80, "/p:9"},  // a colon after the host's end is path
        {"", "http", "", 80, ""},
    };
    for (const auto& c : cases) {
        const HttpUrlParts parts = SplitUrl(QString::fromLatin1(c.url));
        EXPECT_EQ(parts.strScheme, QString::fromLatin1(c.scheme)) << c.url;
        EXPECT_EQ(parts.strHost, QString::fromLatin1(c.host)) << c.url;
        EXPECT_EQ(parts.nPort, c.port) << c.url;
        EXPECT_EQ(parts.strPath, QString::fromLatin1(c.path)) << c.url;
    }
}

TEST(Base64OfAnsiText, UnpaddedWithLineBreaks)
{
    EXPECT_EQ(Base64OfAnsiText(QStringLiteral("abc")), QStringLiteral("YWJj"));
    // Standard Base64 would end in "=" here; the padding is left off.
    EXPECT_EQ(Base64OfAnsiText(QStringLiteral("ab")), QStringLiteral("YWI"));
    EXPECT_EQ(Base64OfAnsiText(QStringLiteral("a")), QStringLiteral("YQ"));
    EXPECT_EQ(Base64OfAnsiText(QString()), QString());
    EXPECT_EQ(Base64OfAnsiText(QStringLiteral("\u00e9")), QStringLiteral("6Q"));  // one 8-bit byte 0xE9
    const QString strLong = Base64OfAnsiText(QString(60, QLatin1Char('x')));      // 80 characters of Base64
    // 60 bytes give 80 characters, and the line break after the 76th adds two more: 82.
    ASSERT_EQ(strLong.size(), 82);
    EXPECT_EQ(strLong.mid(76, 2), QStringLiteral("\r\n"));
    EXPECT_FALSE(strLong.left(76).contains(QLatin1Char('\n')));
    // In full, 1000 bytes would give 1334 characters and 17 line breaks, 1368 in all. A size of
    // 259 shows that the result is capped: 253 characters and three breaks.
    EXPECT_EQ(Base64OfAnsiText(QString(1000, QLatin1Char('x'))).size(), 259);
}

// GoogleTest builds a new fixture for each test, so replies and client settings don't carry over
// from one test to the next.
class HTTPClientTest : public ::testing::Test {
protected:
    CHttpTestServer m_server;
    CHTTPClient m_client;
};

TEST_F(HTTPClientTest, BodyInMemoryWithAgentAndNoCache)
{
    m_server.Set("/process/state", CHttpTestServer::Response(200, "alive"));
    ASSERT_TRUE(m_client.DownloadFile(Url(m_server, "/process/state"), 1, QStringLiteral("QUORANDEL WEB")));
    EXPECT_EQ(m_client.GetResult(), QByteArray("alive"));
    EXPECT_EQ(m_client.GetResultCount(), 5);
    EXPECT_EQ(m_client.GetStatusCode(), 200);
    EXPECT_EQ(m_client.GetScheme(), QStringLiteral("http"));
    EXPECT_TRUE(m_client.GetHeaders().startsWith("HTTP/1.0 200"));
    const auto requests = m_server.Requests();
    // Exactly one request: the client neither probes first nor fetches twice.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].startsWith("GET /process/state HTTP/1.0\r\n")) << requests[0].toStdString();
    EXPECT_TRUE(requests[0].contains("User-Agent: QUORANDEL WEB\r\n"));
    EXPECT_TRUE(requests[0].contains("Pragma: no-cache\r\n"));
}

TEST_F(HTTPClientTest, MemoryKeepsTheFirst16KiB)
{
    const QByteArray body = Pattern(20480);
    m_server.Set("/big", CHttpTestServer::Response(200, body));
    ASSERT_TRUE(m_client.DownloadFile(Url(m_server, "/big")));
    // A body over the limit is still a success. 20480 bytes arrive, the first 16384 are kept, and
    // the count reports what was kept.
    EXPECT_EQ(m_client.GetResultCount(), 16384);
    EXPECT_EQ(m_client.GetResult(), body.left(16384));
}

TEST_F(HTTPClientTest, FailuresGiveFalse)
{
    // An empty body counts as a failure even with status 200. The shortened reply promises 1000
    // bytes and sends 10, and the loop redirects /case to itself, so the client has to stop
    // following at some point.
    struct Case {
        const char* name;
        QByteArray reply;
    } cases[] = {
        {"empty 200", CHttpTestServer::Response(200, "")},
        {"server error page", CHttpTestServer::Response(500, "Internal error")},
        {"not found", CHttpTestServer::Response(404, "missing")},
        {"cut short",
         CHttpTestServer::Response(200, "0123456789").replace("Content-Length: 10", "Content-Length: 1000")},
        {"garbage", QByteArray("this is not http\r\n\r\n")},
        {"redirect loop", CHttpTestServer::Response(302, "", "Location: /case\r\n")},
        {"redirect to another protocol", CHttpTestServer::Response(302, "", "Location: ftp://127.0.0.1/x\r\n")},
    };
    for (const auto& c : cases) {
        // The same path is given a new reply in each round, and the same client goes through all
        // of them.
        m_server.Set("/case", c.reply);
        EXPECT_FALSE(m_client.DownloadFile(Url(m_server, "/case"))) << c.name;
        EXPECT_FALSE(m_client.GetLastErrorText().isEmpty()) << c.name;
    }
}

TEST_F(HTTPClientTest, NobodyListeningAndBadAddresses)
{
    const quint16 nPort = remotetest::UnusedPort();
    EXPECT_FALSE(m_client.DownloadFile(QStringLiteral("http://127.0.0.1:%1/x").arg(nPort)));
    EXPECT_NE(m_client.GetLastError(), 0u);
    EXPECT_FALSE(m_client.DownloadFile(QStringLiteral("http://:80/x")));
    // 99999 is above 65535, the highest TCP port.
    EXPECT_FALSE(m_client.DownloadFile(QStringLiteral("http://127.0.0.1:99999/x")));
}

TEST_F(HTTPClientTest, StalledReplyTimesOut)
{
    // Without a length the body runs to the close, so only the stall check can end this call early.
    m_server.Set("/stall", CHttpTestServer::Reply{CHttpTestServer::Response(200, "partial", {}, false), 60000});
    // A short limit keeps the test quick. Some bytes have already come by then, so a partial body
    // must not pass as a success.
    m_client.m_nStallSeconds = 1;
    EXPECT_FALSE(m_client.DownloadFile(Url(m_server, "/stall")));
    EXPECT_NE(m_client.GetLastError(), 0u);
    EXPECT_TRUE(m_client.GetLastErrorText().contains(QStringLiteral("no data")))
        << qPrintable(m_client.GetLastErrorText());
}

TEST_F(HTTPClientTest, RedirectIsFollowed)
{
    m_server.Set("/a", CHttpTestServer::Response(302, "moved", "Location: /b\r\n"));
    m_server.Set("/b", CHttpTestServer::Response(200, "here"));
    ASSERT_TRUE(m_client.DownloadFile(Url(m_server, "/a")));
    EXPECT_EQ(m_client.GetResult(), QByteArray("here"));
    EXPECT_TRUE(m_client.GetHeaders().startsWith("HTTP/1.0 200"));
    // The headers are those of the final reply; the ones from the redirect are not kept.
    EXPECT_FALSE(m_client.GetHeaders().contains("Location"));
}

TEST_F(HTTPClientTest, TargetFileIsReplacedOnlyBySuccess)
{
    const QString strFolder = kttest::MakeTempFolder(QStringLiteral("http-target"));
    const QString strTarget = strFolder + QStringLiteral("/list.txt");
    ASSERT_TRUE(kttest::WriteAll(strTarget, "old"));
    m_client.m_strTargetFile = strTarget;

    const QByteArray body = Pattern(50000);  // more than the memory buffer
    m_server.Set("/ok", CHttpTestServer::Response(200, body));
    m_server.Set("/short", CHttpTestServer::Response(200, "0123").replace("Content-Length: 4", "Content-Length: 99"));
    m_server.Set("/err", CHttpTestServer::Response(500, "error page"));
    m_server.Set("/empty", CHttpTestServer::Response(200, ""));

    // The failures run before the success, while the file still says "old", so any write to it
    // would be seen.
    for (const char* path : {"/short", "/err", "/empty"}) {
        EXPECT_FALSE(m_client.DownloadFile(Url(m_server, path))) << path;
        EXPECT_EQ(kttest::ReadAll(strTarget), QByteArray("old")) << path;
    }
    ASSERT_TRUE(m_client.DownloadFile(Url(m_server, "/ok")));
    // With a target file the 16 KiB limit of the memory buffer does not apply: the count is the
    // full 50000.
    EXPECT_EQ(m_client.GetResultCount(), body.size());
    EXPECT_EQ(kttest::ReadAll(strTarget), body);
    EXPECT_TRUE(QDir(strFolder).entryList(QDir::Files).size() == 1);  // no temporary file left

    // 50000 bytes exceed this limit, so the download fails and the file from the last success
    // stays.
    m_client.m_llMaxFileBytes = 1000;
    EXPECT_FALSE(m_client.DownloadFile(Url(m_server, "/ok")));
    EXPECT_EQ(kttest::ReadAll(strTarget), body);
}

TEST_F(HTTPClientTest, AttachmentIsSavedInTheFolder)
{
    const QString strFolder = kttest::MakeTempFolder(QStringLiteral("http-attach")) + QLatin1Char('/');
    m_client.m_strAttachmentFolder = strFolder;
    const QByteArray body = Pattern(30000);
    // The name is quoted and followed by another parameter; the saved file must be called "song
    // 1.zip", with its space but without the quotes or the size.
    m_server.Set("/dl",
                 CHttpTestServer::Response(200, body,
                                           "Content-Disposition: attachment; filename=\"song 1.zip\"; size=30000\r\n"
                                           "Content-Type: application/octet-stream\r\n"));
    ASSERT_TRUE(m_client.DownloadFile(Url(m_server, "/dl")));
    const QString strPath = strFolder + QStringLiteral("song 1.zip");
    EXPECT_EQ(QString::fromUtf8(m_client.GetResult()), strPath);
    // For an attachment the result is the path and not the body. The byte count equals the QString
    // length only while the path is plain ASCII.
    EXPECT_EQ(m_client.GetResultCount(), strPath.size());
    EXPECT_EQ(kttest::ReadAll(strPath), body);

    // Without the octet-stream type it is an ordinary body.
    m_server.Set("/text",
                 CHttpTestServer::Response(200, "plain", "Content-Disposition: attachment; filename=a.txt\r\n"));
    ASSERT_TRUE(m_client.DownloadFile(Url(m_server, "/text")));
    EXPECT_EQ(m_client.GetResult(), QByteArray("plain"));
    EXPECT_FALSE(QFileInfo::exists(strFolder + QStringLiteral("a.txt")));
}

TEST_F(HTTPClientTest, HostileAttachmentNamesStayInTheFolder)
{
    const QString strRoot = kttest::MakeTempFolder(QStringLiteral("http-hostile"));
    // The folder sits one level below strRoot, so a name that climbs out with "../" would land in
    // strRoot, where the checks look.
    const QString strFolder = strRoot + QStringLiteral("/in/");
    ASSERT_TRUE(QDir().mkpath(strFolder));
    m_client.m_strAttachmentFolder = strFolder;
    // The name goes into the header as given, so each caller supplies the quotes as well.
    auto reply = [](const char* name) {
        return CHttpTestServer::Response(200, "payload",
                                         QByteArray("Content-Disposition: attachment; filename=") + name +
                                             "\r\nContent-Type: application/octet-stream\r\n");
    };
    // Only the last part of the name is used: "../evil.txt" is saved as evil.txt inside the
    // folder.
    m_server.Set("/up", reply("\"../evil.txt\""));
    ASSERT_TRUE(m_client.DownloadFile(Url(m_server, "/up")));
    EXPECT_FALSE(QFileInfo::exists(strRoot + QStringLiteral("/evil.txt")));
    EXPECT_EQ(kttest::ReadAll(strFolder + QStringLiteral("evil.txt")), QByteArray("payload"));

    // These are refused outright: a parent folder, an empty name, a name with nothing after its
    // slash, and one with a colon.
    for (const char* name : {"\"..\"", "\"\"", "\"a/\"", "\"c:x\""}) {
        m_server.Set("/bad", reply(name));
        EXPECT_FALSE(m_client.DownloadFile(Url(m_server, "/bad"))) << name;
    }
    EXPECT_EQ(QDir(strRoot).entryList(QDir::Files).size(), 0);
}
