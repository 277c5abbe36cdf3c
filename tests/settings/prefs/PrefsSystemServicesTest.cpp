// The preference pages' services on this computer: the mail request over loopback HTTP (what goes
// out, and failures), the video-device names, the address list and the 4-digit rule.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "common/TestUtil.h"
#include "settings/prefs/PrefPages.h"
#include "settings/prefs/PrefsSystemServices.h"

namespace {

// A one-request HTTP server on 127.0.0.1 that records the request head and answers with a status.
class COneShotHttp {
public:
    // The address keeps port 0, so the kernel picks a free port and tests don't compete for a
    // fixed one.
    explicit COneShotHttp(int nStatus) : m_nStatus(nStatus)
    {
        m_fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        // The bound address is read back because the port number is known only after bind.
        getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &len);
        m_nPort = ntohs(addr.sin_port);
        listen(m_fd, 1);
        // The thread starts after listen, so a client that connects at once waits in the backlog
        // even if accept hasn't run yet.
        m_thread = std::thread([this] { Serve(); });
    }
    // Joining comes before closing because Serve still uses the listening socket. Serve blocks in
    // accept until somebody connects, so a server that gets no connection would hang here.
    ~COneShotHttp()
    {
        if (m_thread.joinable())
            m_thread.join();
        close(m_fd);
    }
    int Port() const { return m_nPort; }
    // The worker fills m_strRequest without a lock; the join makes reading it here valid. Call
    // this after the client's request, or it waits for one. A second call skips the join and
    // returns the same text.
    std::string Request()
    {
        if (m_thread.joinable())
            m_thread.join();
        return m_strRequest;
    }

private:
    void Serve()
    {
        const int c = accept(m_fd, nullptr, nullptr);
        if (c < 0)
            return;
        char buf[4096];
        // A head may arrive in several pieces, so reading goes on until the blank line that ends
        // it, or until the peer closes or an error occurs.
        while (m_strRequest.find("\r\n\r\n") == std::string::npos) {
            const ssize_t n = read(c, buf, sizeof buf);
            if (n <= 0)
                break;
            m_strRequest.append(buf, static_cast<size_t>(n));
        }
        const std::string reply = "HTTP/1.1 " + std::to_string(m_nStatus) +
                                  " X\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";
        (void)!write(c, reply.data(), reply.size());
        close(c);
    }

    int m_nStatus;
    int m_fd = -1;
    int m_nPort = 0;
    std::thread m_thread;
    std::string m_strRequest;
};

TEST(PrefsSystemServices, MailRequestGoesOutEncodedWithTheAgent)
{
    COneShotHttp server(200);
    CPrefsSystemServices services;
    // The address holds '+', '&' and '=', which have a meaning of their own in a query string, so
    // unescaped they would change the mail value.
    const QString url = CPage4::MailRequestUrl("127.0.0.1", QString::number(server.Port()), "dj+1@venue.example&x=1");
    ASSERT_FALSE(url.isEmpty());
    EXPECT_TRUE(services.HttpGet(url, "QUORANDEL WEB"));
    const std::string request = server.Request();
    // rfind with position 0 can match only at the start, so this is a prefix test. The escapes are
    // compared in lower-case hex.
    EXPECT_EQ(request.rfind("GET /samples/server/tools/sender?mail=dj%2b1%40venue.example%26x%3d1 HTTP/1.1", 0), 0u)
        << request;
    EXPECT_NE(request.find("User-Agent: QUORANDEL WEB\r\n"), std::string::npos) << request;
}

TEST(PrefsSystemServices, ServerErrorAndNoServerAreFailures)
{
    {
        COneShotHttp server(500);
        CPrefsSystemServices services;
        EXPECT_FALSE(services.HttpGet(CPage4::MailRequestUrl("127.0.0.1", QString::number(server.Port()), "a@b"),
                                      "QUORANDEL WEB"));
    }
    // A port nobody listens on: bind one, close it, then ask.
    int nPort = 0;
    {
        COneShotHttp probe(200);
        nPort = probe.Port();
        CPrefsSystemServices services;
        // This request lets the server thread leave accept, so the destructor can join it. After
        // the block the port is closed.
        services.HttpGet(QStringLiteral("http://127.0.0.1:%1/").arg(nPort), "x");
    }
    CPrefsSystemServices services;
    services.m_nHttpTimeout = 5;
    EXPECT_FALSE(services.HttpGet(QStringLiteral("http://127.0.0.1:%1/").arg(nPort), "x"));
    EXPECT_FALSE(services.HttpGet(QStringLiteral("file:///etc/passwd"), "x")) << "only http and https";
}

TEST(PrefsSystemServices, CameraNamesCarryAThreeCharacterPrefix)
{
    const QString folder = kttest::MakeTempFolder("video-nodes");
    // The nodes are created out of order, and videoX and audio0 must be left out. Numeric order
    // puts video10 last; plain text order would put it before video2.
    for (const char* psz : {"video10", "video0", "video2", "videoX", "audio0"}) {
        QFile f(folder + "/" + psz);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    CPrefsSystemServices services;
    services.m_strDeviceFolder = folder;
    const QStringList names = services.CameraNames();
    ASSERT_EQ(names.size(), 3);
    EXPECT_EQ(names[0], "00 " + folder + "/video0");
    EXPECT_EQ(names[2].mid(3), folder + "/video10");
}

TEST(PrefsSystemServices, FourDigitRule)
{
    // The last row holds four Arabic-Indic digits: Unicode digits of the right count, yet refused,
    // so only ASCII 0-9 pass.
    const std::pair<const char*, bool> cases[] = {{"0000", true},  {"1234", true},   {"123", false},
                                                  {"12a4", false}, {"12345", false}, {"١٢٣٤", false}};
    for (const auto& [psz, b] : cases)
        EXPECT_EQ(IsFourDigitCode(QString::fromUtf8(psz)), b) << psz;
}

}  // namespace
