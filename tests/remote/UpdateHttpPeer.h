#pragma once
// A small HTTP/1.x responder on 127.0.0.1 for the update tests, on a thread of its own (the update
// client blocks the test's thread while it downloads). Routes map a request target to a reply.
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <atomic>
#include <mutex>
#include <thread>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace updatetest {

struct Reply {
    int nStatus = 200;
    QByteArray body;
    bool bNoLength = false;   // close-delimited body without Content-Length
    qint64 nClaimedLength = -1;  // a Content-Length other than the body's
};

class HttpPeer {
public:
    HttpPeer()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(m_fd, 8);
        socklen_t n = sizeof a;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &n);
        m_nPort = ntohs(a.sin_port);
        m_thread = std::thread([this] { Serve(); });
    }
    ~HttpPeer()
    {
        m_bStop = true;
        ::shutdown(m_fd, SHUT_RDWR);
        ::close(m_fd);
        m_thread.join();
    }
    void Set(const QByteArray& target, const Reply& r)
    {
        std::lock_guard lock(m_mutex);
        m_routes[target] = r;
    }
    QList<QByteArray> Requests()
    {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }
    QByteArray LastAgent()
    {
        std::lock_guard lock(m_mutex);
        return m_agent;
    }
    QString Base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_nPort); }
    int Port() const { return m_nPort; }

private:
    void Serve()
    {
        while (!m_bStop) {
            const int c = ::accept(m_fd, nullptr, nullptr);
            if (c < 0)
                break;
            QByteArray req;
            char buf[4096];
            while (!req.contains("\r\n\r\n")) {
                const ssize_t n = ::read(c, buf, sizeof buf);
                if (n <= 0)
                    break;
                req.append(buf, n);
            }
            const QByteArray target = req.split(' ').value(1);
            Reply r{404, "missing"};
            {
                std::lock_guard lock(m_mutex);
                m_requests << target;
                for (const QByteArray& line : req.split('\n'))
                    if (line.toLower().startsWith("user-agent:"))
                        m_agent = line.mid(11).trimmed();
                if (m_routes.contains(target))
                    r = m_routes[target];
            }
            QByteArray out = "HTTP/1.1 " + QByteArray::number(r.nStatus) + " X\r\nConnection: close\r\n";
            if (!r.bNoLength)
                out += "Content-Length: " + QByteArray::number(r.nClaimedLength >= 0 ? r.nClaimedLength : r.body.size()) + "\r\n";
            out += "\r\n" + r.body;
            const char* p = out.constData();
            qsizetype left = out.size();
            while (left > 0) {
                const ssize_t n = ::write(c, p, static_cast<size_t>(left));
                if (n <= 0)
                    break;
                p += n;
                left -= n;
            }
            ::shutdown(c, SHUT_WR);
            while (::read(c, buf, sizeof buf) > 0) {
            }
            ::close(c);
        }
    }
    int m_fd = -1;
    int m_nPort = 0;
    std::atomic<bool> m_bStop{false};
    std::thread m_thread;
    std::mutex m_mutex;
    QMap<QByteArray, Reply> m_routes;
    QList<QByteArray> m_requests;
    QByteArray m_agent;
};

}  // namespace updatetest
