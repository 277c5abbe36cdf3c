/*
 * Serves scripted replies over real loopback sockets. The constructor has the socket listening
 * before the thread starts, so a client may connect once the object exists. Tests fill the reply
 * map through Set and read the raw requests back; both sides take m_mutex, and the server copies a
 * reply under the lock but sends it outside.
 */
#pragma once
// A tiny HTTP/1.x responder on 127.0.0.1 for the downloader tests. It runs on its own thread (the
// client under test blocks), answers one connection at a time with the canned bytes of the request's
// target, and can hold a connection open to make a reply stall.
#include <QByteArray>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace remotetest {

class CHttpTestServer {
public:
    struct Reply {
        // Sent exactly as given, status line included, so a test can also supply a cut or
        // malformed reply.
        QByteArray bytes;
        int msHold = 0;  // keep the connection open this long after sending
    };

    // Without bLength the client can tell the body's end only by the closing connection. Each
    // extra header must bring its own line end, since the blank line follows directly.
    static QByteArray Response(int nStatus, const QByteArray& body, const QByteArray& extraHeaders = {},
                               bool bLength = true)
    {
        QByteArray r = "HTTP/1.0 " + QByteArray::number(nStatus) + " X\r\n";
        if (bLength)
            r += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
        r += extraHeaders;
        r += "\r\n";
        r += body;
        return r;
    }

    CHttpTestServer()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system pick a free port, which getsockname reads back below, so parallel
        // runs do not collide.
        addr.sin_port = 0;
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(m_fd, 8);
        socklen_t n = sizeof addr;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &n);
        m_nPort = ntohs(addr.sin_port);
        m_thread = std::thread([this] { Loop(); });
    }
    ~CHttpTestServer()
    {
        // The flag must be set before the join, or Loop would not end; the socket is closed only
        // after the thread has stopped using it.
        m_bStop = true;
        m_thread.join();
        ::close(m_fd);
    }

    int Port() const { return m_nPort; }
    void Set(const QByteArray& target, Reply reply)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_replies[target] = std::move(reply);
    }
    void Set(const QByteArray& target, const QByteArray& bytes) { Set(target, Reply{bytes, 0}); }
    std::vector<QByteArray> Requests() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_requests;
    }

private:
    void Loop()
    {
        while (!m_bStop) {
            pollfd p{m_fd, POLLIN, 0};
            // The 50 ms limit bounds how long a stop request can go unnoticed while no client
            // connects.
            if (::poll(&p, 1, 50) <= 0)
                continue;
            const int c = ::accept(m_fd, nullptr, nullptr);
            if (c >= 0) {
                Handle(c);
                ::close(c);
            }
        }
    }

    void Handle(int c)
    {
        QByteArray request;
        const auto tEnd = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // Reads up to the blank line that ends the headers and does not wait for a body. Size and
        // time limits keep a silent client from blocking the thread.
        while (!request.contains("\r\n\r\n") && request.size() < 65536 && std::chrono::steady_clock::now() < tEnd) {
            pollfd p{c, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            char buf[4096];
            const ssize_t n = ::recv(c, buf, sizeof buf, 0);
            if (n <= 0)
                return;
            request.append(buf, static_cast<qsizetype>(n));
        }
        const QList<QByteArray> first = request.left(request.indexOf("\r\n")).split(' ');
        // "GET /a HTTP/1.0" gives "/a"; a line without a second word gives an empty target instead
        // of failing.
        const QByteArray target = first.value(1);
        Reply reply{Response(404, "no such path"), 0};
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_requests.push_back(request);
            auto it = m_replies.find(target);
            if (it != m_replies.end())
                reply = it->second;
        }
        qsizetype nSent = 0;
        while (nSent < reply.bytes.size()) {
            // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a client
            // that hung up into an error return instead of a signal that ends the test process.
            const ssize_t n = ::send(c, reply.bytes.constData() + nSent,
                                     static_cast<size_t>(reply.bytes.size() - nSent), MSG_NOSIGNAL);
            if (n <= 0)
                return;
            nSent += n;
        }
        const auto tHold = std::chrono::steady_clock::now() + std::chrono::milliseconds(reply.msHold);
        while (!m_bStop && std::chrono::steady_clock::now() < tHold)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    int m_fd = -1;
    int m_nPort = 0;
    std::atomic<bool> m_bStop{false};
    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::map<QByteArray, Reply> m_replies;
    std::vector<QByteArray> m_requests;
};

}  // namespace remotetest
