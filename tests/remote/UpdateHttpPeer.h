/*
 * Answers one connection at a time: accept, TLS handshake if asked for, read up to the blank line,
 * look up the target, write the reply, close. The test's thread sets routes and reads the request
 * log while the serving thread uses both, so one mutex guards them. The TLS context and the port
 * are settled before the thread starts and stay unchanged while it runs, so they are read without
 * the lock.
 */
#pragma once
// A small HTTP/1.x responder on 127.0.0.1 for the update tests, on a thread of its own (the update
// client blocks the test's thread while it downloads). Routes map a request target to a reply.
// With TLS it serves https with a self-signed certificate for 127.0.0.1 made at start (CaFile()
// holds it for the client to trust).
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QMap>
#include <QString>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <thread>

#include <QTemporaryDir>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <memory>

#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

namespace updatetest {

struct Reply {
    int nStatus = 200;
    QByteArray body;
    // Takes precedence over nClaimedLength: with this set no length is sent at all.
    bool bNoLength = false;      // close-delimited body without Content-Length
    // Any value from 0 up is sent as it stands; -1 means the real size. A claim of 100 with a
    // 10-byte body looks to the client like a download cut short.
    qint64 nClaimedLength = -1;  // a Content-Length other than the body's
};

enum class Transport { kPlain, kTls };

class HttpPeer {
public:
    explicit HttpPeer(Transport transport = Transport::kPlain)
    {
        // A client that drops the link (a refused certificate) must not end the test with SIGPIPE.
        ::signal(SIGPIPE, SIG_IGN);
        if (transport == Transport::kTls)
            MakeTlsContext();
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        // The zeroed port lets the system pick a free one, which getsockname reads back below, so
        // peers running at the same time do not collide.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(m_fd, 8);
        socklen_t n = sizeof a;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &n);
        m_nPort = ntohs(a.sin_port);
        // Started last, because Serve reads m_fd and m_ctx without a lock.
        m_thread = std::thread([this] { Serve(); });
    }
    ~HttpPeer()
    {
        // The flag is set before the socket is shut down, which wakes a thread waiting in accept.
        // The join has to come before the context is freed, as a connection in progress may still
        // be using it.
        m_bStop = true;
        ::shutdown(m_fd, SHUT_RDWR);
        ::close(m_fd);
        m_thread.join();
        if (m_ctx)
            SSL_CTX_free(m_ctx);
    }
    void Set(const QByteArray& target, const Reply& r)
    {
        std::lock_guard lock(m_mutex);
        m_routes[target] = r;
    }
    // Returns a copy taken under the lock, so the caller can walk it while further requests
    // arrive.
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
    QString Base() const { return QStringLiteral("%1://127.0.0.1:%2").arg(m_ctx ? "https" : "http").arg(m_nPort); }
    QString CaFile() const { return m_pCertDir ? m_pCertDir->filePath(QStringLiteral("peer.pem")) : QString(); }
    int Port() const { return m_nPort; }

private:
    void MakeTlsContext()
    {
        EVP_PKEY* pKey = EVP_EC_gen("P-256");
        X509* pCert = X509_new();
        X509_set_version(pCert, 2);  // v3: it carries extensions
        ASN1_INTEGER_set(X509_get_serialNumber(pCert), 1);
        // Valid from an hour ago until a day ahead, so the certificate already holds when the
        // client checks it.
        X509_gmtime_adj(X509_getm_notBefore(pCert), -3600);
        X509_gmtime_adj(X509_getm_notAfter(pCert), 3600 * 24);
        X509_set_pubkey(pCert, pKey);
        X509_NAME* pName = X509_get_subject_name(pCert);
        X509_NAME_add_entry_by_txt(pName, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1,
                                   -1, 0);
        // Issuer and subject are the same name, as a self-signed certificate needs.
        X509_set_issuer_name(pCert, pName);
        X509V3_CTX v3;
        X509V3_set_ctx_nodb(&v3);
        X509V3_set_ctx(&v3, pCert, pCert, nullptr, nullptr, 0);
        for (const char* pszExt : {"subjectAltName=IP:127.0.0.1", "basicConstraints=critical,CA:TRUE"}) {
            const QByteArray ext(pszExt);
            const qsizetype eq = ext.indexOf('=');
            X509_EXTENSION* pExt = X509V3_EXT_conf(nullptr, &v3, ext.left(eq).constData(), ext.mid(eq + 1).constData());
            X509_add_ext(pCert, pExt, -1);
            X509_EXTENSION_free(pExt);
        }
        // Signing comes after all fields and extensions are in, since the signature covers them.
        X509_sign(pCert, pKey, EVP_sha256());
        // Has to exist before CaFile() is called below, which returns an empty path without it.
        m_pCertDir = std::make_unique<QTemporaryDir>();
        if (FILE* f = std::fopen(QFile::encodeName(CaFile()).constData(), "w")) {
            PEM_write_X509(f, pCert);
            std::fclose(f);
        }
        m_ctx = SSL_CTX_new(TLS_server_method());
        SSL_CTX_use_certificate(m_ctx, pCert);
        SSL_CTX_use_PrivateKey(m_ctx, pKey);
        // The context holds its own references to the certificate and the key, so the local ones
        // are released here.
        X509_free(pCert);
        EVP_PKEY_free(pKey);
    }

    // One accepted connection, plain or TLS.
    struct Conn {
        int fd = -1;
        SSL* pSsl = nullptr;
        ssize_t Read(char* p, size_t n) { return pSsl ? SSL_read(pSsl, p, static_cast<int>(n)) : ::read(fd, p, n); }
        ssize_t Write(const char* p, size_t n)
        {
            return pSsl ? SSL_write(pSsl, p, static_cast<int>(n)) : ::write(fd, p, n);
        }
        void Close()
        {
            if (pSsl) {
                // Sends the TLS close notice. Freeing the session leaves the socket open, so the
                // shared close below applies to both kinds.
                SSL_shutdown(pSsl);
                SSL_free(pSsl);
            } else {
                ::shutdown(fd, SHUT_WR);
                char buf[256];
                // Reads until the client closes too. Closing with unread input could reset the
                // link and cost the client the end of the reply.
                while (::read(fd, buf, sizeof buf) > 0) {}
            }
            ::close(fd);
        }
    };

    void Serve()
    {
        while (!m_bStop) {
            Conn c;
            c.fd = ::accept(m_fd, nullptr, nullptr);
            if (c.fd < 0)
                break;
            if (m_ctx) {
                c.pSsl = SSL_new(m_ctx);
                SSL_set_fd(c.pSsl, c.fd);
                if (SSL_accept(c.pSsl) != 1) {  // plain http, or a client that refused the certificate
                    c.Close();
                    continue;
                }
            }
            QByteArray req;
            char buf[4096];
            // Stops at the blank line after the headers; a request body is not read for.
            while (!req.contains("\r\n\r\n")) {
                const ssize_t n = c.Read(buf, sizeof buf);
                if (n <= 0)
                    break;
                req.append(buf, n);
            }
            if (!req.contains("\r\n\r\n")) {  // the client gave up (a refused certificate)
                c.Close();
                continue;
            }
            // The second word of the request line: "GET /a HTTP/1.1" gives "/a". A line without
            // one gives an empty target, not an error.
            const QByteArray target = req.split(' ').value(1);
            Reply r{404, "missing"};
            {
                // Covers the log and the lookup. The reply is copied out, so a slow client does
                // not hold up Set or Requests.
                std::lock_guard lock(m_mutex);
                m_requests << target;
                // "user-agent:" is 11 characters long, and trimming also removes the '\r' left by
                // the split. A request without the header leaves the earlier agent in place.
                for (const QByteArray& line : req.split('\n'))
                    if (line.toLower().startsWith("user-agent:"))
                        m_agent = line.mid(11).trimmed();
                if (m_routes.contains(target))
                    r = m_routes[target];
            }
            QByteArray out = "HTTP/1.1 " + QByteArray::number(r.nStatus) + " X\r\nConnection: close\r\n";
            if (!r.bNoLength)
                out += "Content-Length: " +
                       QByteArray::number(r.nClaimedLength >= 0 ? r.nClaimedLength : r.body.size()) + "\r\n";
            out += "\r\n" + r.body;
            const char* p = out.constData();
            qsizetype left = out.size();
            // A write may take fewer bytes than offered, so the loop goes on from where it stopped
            // and gives up once the client is gone.
            while (left > 0) {
                const ssize_t n = c.Write(p, static_cast<size_t>(left));
                if (n <= 0)
                    break;
                p += n;
                left -= n;
            }
            c.Close();
        }
    }
    SSL_CTX* m_ctx = nullptr;
    std::unique_ptr<QTemporaryDir> m_pCertDir;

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
