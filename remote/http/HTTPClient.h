#pragma once
// The small blocking HTTP client with which the player asks its local web back end for something
// (the server watchdog's state poll, the settings page's test mail): one GET per call over libcurl.
// The reply either becomes an attachment file in the attachment folder, goes into the target file, or
// up to 16 KB of it stay in memory.
//
// A call succeeds only when the server answered 200 and the body arrived whole: an error page, a
// transfer cut short or a time-out gives false, and a file being written is kept only when the call
// succeeded (it replaces the older file then, never before).
#include <QByteArray>
#include <QString>

#include <cstdint>

#include "platform/WinTypes.h"

// Scheme, host, port and path of an address: "scheme://host:port/path"; without "//" after the
// first ":" the scheme is "http" and the address starts with the host. Without a port, 443 for
// "https" (exact case) and 80 otherwise. The path is empty when no "/" follows the host.
struct HttpUrlParts {
    QString strScheme;
    QString strHost;
    int nPort = 80;
    QString strPath;
};
HttpUrlParts SplitUrl(const QString& strUrl);

// The text in the 8-bit code page as Base64 without "=" padding, with a line break (CR LF) after
// every 76 characters; at most 259 characters.
QString Base64OfAnsiText(const QString& strText);

class CHTTPClient {
public:
    static constexpr int kBufferSize = 16384;
    static constexpr const char* kszAgent = "QUORANDEL WEB";

    CHTTPClient();
    ~CHTTPClient();
    CHTTPClient(const CHTTPClient&) = delete;
    CHTTPClient& operator=(const CHTTPClient&) = delete;

    // One GET of the address (nFlag is not used); true when a 200 reply delivered at least one byte.
    bool DownloadFile(const QString& strUrl, int nFlag = 1, const QString& strAgent = QString::fromLatin1(kszAgent));
    // Closes the request, connection and session handles.
    void Close();

    // Results of the last call.
    const QByteArray& GetResult() const { return m_result; }    // body, or the saved attachment's path (UTF-8)
    int GetResultCount() const { return m_nResultCount; }       // bytes, or the path's length in characters
    const QByteArray& GetHeaders() const { return m_headers; }  // raw headers of the final reply, CR LF lines
    const QString& GetScheme() const { return m_strScheme; }
    long GetStatusCode() const { return m_nStatusCode; }
    // The transfer's error (0 when the transfer itself went through) and a text for the log.
    DWORD GetLastError() const { return m_dwLastError; }
    const QString& GetLastErrorText() const { return m_strLastError; }

    // Where an attachment goes (its name is appended unchanged) and where a body goes; both empty
    // unless the caller sets them.
    QString m_strAttachmentFolder;
    QString m_strTargetFile;

    // Limits (tests shorten them): connecting, a reply that stalls, the size of a file download.
    long m_msConnectTimeout = 10000;
    long m_nStallSeconds = 30;
    int64_t m_llMaxFileBytes = int64_t(4) << 30;

private:
    struct Transfer;
    friend struct Transfer;
    static size_t OnBody(char* pData, size_t nSize, size_t nCount, void* pUser);
    static int OnProgress(void* pUser, int64_t llTotal, int64_t llNow, int64_t llUpTotal, int64_t llUpNow);

    bool OpenHttpConnection(const QString& strHost, const QString& strAgent, int nPort);
    bool SendGetRequest(const QString& strPath);
    bool ReadHttpResponse(Transfer& t);
    void SetError(DWORD dwError, const QString& strText);

    void* m_hSession = nullptr;  // the curl handle of the call
    void* m_hHeaders = nullptr;  // its request header list
    Transfer* m_pTransfer = nullptr;
    QString m_strHost;
    int m_nPort = 80;
    QString m_strScheme;
    DWORD m_dwLastError = 0;
    QString m_strLastError;
    long m_nStatusCode = 0;
    QByteArray m_headers;
    QByteArray m_result;
    int m_nResultCount = 0;
};
