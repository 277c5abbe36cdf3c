/*
 * The constructor listens on a free port and starts a thread that runs Serve(). A test registers
 * replies with Answer(), points its client at Url() and reads back what was asked through
 * Requests(). The replies and the request log are shared between the test's thread and the serving
 * thread, so both are touched under m_lock. The destructor ends the accept loop and joins the
 * thread.
 */
#pragma once
// A CDDB server over HTTP/1.0 on 127.0.0.1 for the tests: one request at a time on its own thread,
// answered by the "cmd" parameter (the longest matching command prefix wins). Like a real server it
// answers a request without its hello with "409 No handshake".
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUrlQuery>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <mutex>
#include <thread>

class LocalCddbServer {
public:
    LocalCddbServer()
    {
        m_fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system choose a free port, so parallel test programs do not collide.
        // getsockname() then reads back the chosen one.
        a.sin_port = 0;
        // If either call fails, m_nPort stays 0; accept() then fails as well and Serve() returns
        // at once.
        if (bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && listen(m_fd, 8) == 0) {
            socklen_t n = sizeof a;
            getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &n);
            m_nPort = ntohs(a.sin_port);
        }
        // Started last, in the body, because the thread uses m_lock and m_answers, which are
        // declared after m_thread but are all constructed by now.
        m_thread = std::thread([this] { Serve(); });
    }
    ~LocalCddbServer()
    {
        m_bQuit = true;
        // Wakes the thread out of a blocking accept(), which then fails and ends Serve(). The join
        // must come before the members that Serve() uses are destroyed.
        shutdown(m_fd, SHUT_RDWR);
        close(m_fd);
        m_thread.join();
    }
    // Not copyable: the thread holds this object's address, and the object owns the socket.
    LocalCddbServer(const LocalCddbServer&) = delete;
    LocalCddbServer& operator=(const LocalCddbServer&) = delete;

    int Port() const { return m_nPort; }
    // "http://127.0.0.1:<port>/~cddb/cddb.cgi"
    QString Url() const { return QStringLiteral("http://127.0.0.1:%1/~cddb/cddb.cgi").arg(m_nPort); }
    // The answer to commands starting with the prefix ("sites", "cddb query 0c000603", ...).
    void Answer(const QString& strCmdPrefix, const QByteArray& body)
    {
        std::lock_guard<std::mutex> g(m_lock);
        // A second answer for the same prefix replaces the first, so a test can change a reply
        // between requests.
        m_answers[strCmdPrefix] = body;
    }
    // A site list that names this server itself.
    void AnswerSitesWithItself()
    {
        Answer(
            QStringLiteral("sites"),
            QStringLiteral(
                "210 OK, site information follows\r\n127.0.0.1 http %1 /~cddb/cddb.cgi N000.00 W000.00 Local\r\n.\r\n")
                .arg(m_nPort)
                .toLatin1());
    }
    // The request targets as they arrived.
    QStringList Requests()
    {
        std::lock_guard<std::mutex> g(m_lock);
        return m_requests;
    }

private:
    void Serve()
    {
        while (!m_bQuit) {
            const int c = accept(m_fd, nullptr, nullptr);
            if (c < 0)
                return;
            QByteArray req;
            char buf[4096];
            // Reads up to the blank line that ends the headers. A request body is not looked at,
            // as the command travels in the URL.
            while (!req.contains("\r\n\r\n")) {
                const ssize_t n = read(c, buf, sizeof buf);
                if (n <= 0)
                    break;
                req.append(buf, n);
            }
            // The second word of the request line, so "GET /x?cmd=sites HTTP/1.0" gives
            // "/x?cmd=sites". A malformed request gives an empty target.
            const QByteArray target = req.split(' ').value(1);
            const QUrl url(QStringLiteral("http://x") + QString::fromLatin1(target));
            const QUrlQuery query(url);
            // QUrlQuery leaves '+' as it is, so "cddb+query+0c000603" is turned into "cddb query
            // 0c000603" here to match the prefixes.
            const QString cmd = query.queryItemValue(QStringLiteral("cmd"), QUrl::FullyDecoded).replace(u'+', u' ');
            QByteArray body;
            bool found = false;
            {
                std::lock_guard<std::mutex> g(m_lock);
                // Logged before the lookup, so requests without an answer appear in Requests()
                // too.
                m_requests.append(QString::fromLatin1(target));
                // Starts below 0 so that an empty prefix can match as a catch-all. With "cddb" and
                // "cddb query" both registered, "cddb query 1" gets the second, 10 characters
                // against 4.
                qsizetype nBest = -1;
                for (const auto& [prefix, answer] : m_answers) {
                    if (cmd.startsWith(prefix) && prefix.size() > nBest) {
                        body = answer;
                        nBest = prefix.size();
                        found = true;
                    }
                }
            }
            // The refusal travels in the body under HTTP status 200. An unknown command gets a 404
            // with an empty body instead.
            if (found && (!query.hasQueryItem(QStringLiteral("hello")) || !query.hasQueryItem(QStringLiteral("proto"))))
                body = "409 No handshake\r\n";
            const QByteArray head = found ? "HTTP/1.0 200 OK\r\n" : "HTTP/1.0 404 Not Found\r\n";
            const QByteArray reply = head + "Content-Type: text/plain; charset=UTF-8\r\nContent-Length: " +
                                     QByteArray::number(body.size()) + "\r\n\r\n" + body;
            ssize_t off = 0;
            while (off < reply.size()) {
                // send() may take just part of the reply, so the loop carries on from off.
                // MSG_NOSIGNAL turns a client that has hung up into an error return instead of a
                // SIGPIPE that would end the test program.
                const ssize_t n = send(c, reply.constData() + off, size_t(reply.size() - off), MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                off += n;
            }
            close(c);
        }
    }
    int m_fd = -1;
    int m_nPort = 0;
    // Atomic because the destructor writes it while the serving thread reads it.
    std::atomic<bool> m_bQuit{false};
    std::thread m_thread;
    std::mutex m_lock;
    std::map<QString, QByteArray> m_answers;
    QStringList m_requests;
};
