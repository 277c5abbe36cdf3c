/*
 * Performs one blocking HTTP or HTTPS GET per call through curl and puts the reply in a file or in
 * memory. DownloadFile clears the former result, splits the URL, opens a handle, runs the transfer
 * and settles the result. Curl's callbacks reach a Transfer on DownloadFile's stack, which picks
 * the destination from the status and headers when the first body bytes arrive. Files are written
 * through QSaveFile and are committed in ReadHttpResponse only after the transfer has succeeded.
 * The members hold the state of a single transfer, so one object must not run two downloads at
 * once.
 */
#include "remote/http/HTTPClient.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>

#include "platform/KeptFile.h"
#include "shell/Log.h"
#include "shell/TextConvert.h"

namespace {

// SplitUrl cuts a URL to one character less than this before it looks for the parts.
constexpr int kUrlPieceChars = 32768;

void EnsureCurl()
{
    // The global set-up must run once per process before any handle is used; call_once makes other
    // threads that construct a client meanwhile wait for it.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The file name of an attachment header, reduced to a plain name in the folder: a name that tries to
// leave the folder, or is empty, is refused.
QString AttachmentName(const QByteArray& headers, bool* pbHostile)
{
    *pbHostile = false;
    // Searched in the lower-cased copy but cut from the original, so the header matches in any
    // case while the file name keeps its own. toLower on a QByteArray keeps the length, so
    // positions agree in both.
    const QByteArray key = "content-disposition: attachment; filename=";
    const QByteArray lower = headers.toLower();
    const qsizetype p = lower.indexOf(key);
    if (p < 0)
        return QString();
    qsizetype b = p + key.size();
    qsizetype e = b;
    while (e < headers.size() && headers[e] != ';' && headers[e] != '\r' && headers[e] != '\n')
        ++e;
    QByteArray name = headers.mid(b, e - b).trimmed();
    if (name.startsWith('"'))
        name.remove(0, 1);
    if (name.endsWith('"'))
        name.chop(1);
    QString strName = QString::fromUtf8(name);
    const QString strOriginal = strName;
    const qsizetype nSlash = std::max(strName.lastIndexOf(QLatin1Char('/')), strName.lastIndexOf(QLatin1Char('\\')));
    if (nSlash >= 0)
        strName = strName.mid(nSlash + 1);
    bool bBad = strName.isEmpty() || strName == QLatin1String(".") || strName == QLatin1String("..");
    for (QChar c : strName)
        if (c.unicode() < 0x20 || c == QLatin1Char(':'))
            bBad = true;
    // The flag also reports a name that was merely shortened: "../a.mp3" gives "a.mp3" with the
    // flag set, while "..", an empty name or one with a colon or control character gives an empty
    // string. Callers must therefore test the returned name, not the flag, to know whether it can
    // be used.
    if (bBad || strName != strOriginal)
        *pbHostile = true;
    return bBad ? QString() : strName;
}

// The integer at the start of a text (atoi rules: leading blanks, a sign, digits); 0 when none.
int LeadingNumberOf(const QString& s)
{
    qsizetype i = 0;
    while (i < s.size() && s[i].isSpace())
        ++i;
    bool bNeg = false;
    if (i < s.size() && (s[i] == QLatin1Char('-') || s[i] == QLatin1Char('+')))
        bNeg = s[i++] == QLatin1Char('-');
    long long n = 0;
    // The limit stops the loop after at most nine significant digits, so the value stays at or
    // below 999999999 and fits an int.
    while (i < s.size() && s[i] >= QLatin1Char('0') && s[i] <= QLatin1Char('9') && n < 100000000)
        n = n * 10 + (s[i++].unicode() - '0');
    return static_cast<int>(bNeg ? -n : n);
}

}  // namespace

// The state of one transfer, reached from the curl callbacks.
struct CHTTPClient::Transfer {
    // Undecided lasts until Decide runs; Refused makes Write stop the transfer at the first body
    // block.
    enum class Mode { Undecided, Attachment, Target, Memory, Refused };

    CHTTPClient* pClient = nullptr;
    CURL* pCurl = nullptr;
    Mode mode = Mode::Undecided;
    // Set only in the Attachment and Target modes. Destroying a QSaveFile without a commit
    // discards what was written, so an early return leaves an older file of that name as it was.
    std::unique_ptr<QSaveFile> pFile;
    QString strFilePath;
    int64_t llWritten = 0;
    bool bMemoryFull = false;
    bool bWriteFailed = false;
    bool bTooLarge = false;
    bool bStalled = false;
    // The download count at the last progress call; together with tLastData it lets OnProgress
    // measure how long nothing has arrived.
    curl_off_t llSeen = 0;
    std::chrono::steady_clock::time_point tLastData;
    // When set, replaces curl's general text in the reported error, unless a stall or the size
    // limit ended the transfer.
    QString strFailure;

    // Runs once per transfer: from Write at the first body block, or from SendGetRequest when a
    // reply had no body. By then the final reply's headers are complete, which the choice below
    // depends on.
    void Decide()
    {
        long nStatus = 0;
        curl_easy_getinfo(pCurl, CURLINFO_RESPONSE_CODE, &nStatus);
        pClient->m_nStatusCode = nStatus;
        if (nStatus != 200) {
            mode = Mode::Refused;
            return;
        }
        const QByteArray lower = pClient->m_headers.toLower();
        // Both headers are needed for an attachment, and it goes ahead of a target file the caller
        // has set. Without them the reply goes to the target file, or to memory when there is
        // none.
        if (lower.contains("content-disposition: attachment; filename=") &&
            lower.contains("content-type: application/octet-stream")) {
            bool bHostile = false;
            const QString strName = AttachmentName(pClient->m_headers, &bHostile);
            if (bHostile)
                PrintMessage(
                    "CHTTPClient: attachment name refused or reduced: \"%s\"\n",
                    qUtf8Printable(QString::fromUtf8(
                        pClient->m_headers.mid(lower.indexOf("content-disposition:"), 120).split('\r').value(0))));
            if (strName.isEmpty()) {
                strFailure = QStringLiteral("attachment without a usable file name");
                mode = Mode::Refused;
                return;
            }
            // The folder and name are joined as they are, so m_strAttachmentFolder must end with a
            // separator.
            strFilePath = pClient->m_strAttachmentFolder + strName;
            mode = Mode::Attachment;
        } else if (!pClient->m_strTargetFile.isEmpty()) {
            strFilePath = pClient->m_strTargetFile;
            mode = Mode::Target;
        } else {
            mode = Mode::Memory;
            return;
        }
        pFile = std::make_unique<QSaveFile>(QDir::fromNativeSeparators(strFilePath));
        if (!pFile->open(QIODevice::WriteOnly)) {
            strFailure = QStringLiteral("cannot create %1: %2").arg(strFilePath, pFile->errorString());
            // Dropping the file object goes with the Refused mode, so no later step writes to or
            // commits a file that never opened.
            pFile.reset();
            bWriteFailed = true;
            mode = Mode::Refused;
        }
    }

    size_t Write(const char* pData, size_t nBytes)
    {
        if (mode == Mode::Undecided)
            Decide();
        switch (mode) {
        case Mode::Memory: {
            // Only what fits is kept: with 100 bytes of room and a block of 300, the first 100 are
            // stored and the rest is dropped.
            const qsizetype nRoom = kBufferSize - pClient->m_result.size();
            const qsizetype nTake = std::min<qsizetype>(nRoom, static_cast<qsizetype>(nBytes));
            pClient->m_result.append(pData, nTake);
            llWritten += nTake;
            if (pClient->m_result.size() >= kBufferSize) {
                bMemoryFull = true;
                return 0;  // enough: ends the transfer
            }
            return nBytes;
        }
        case Mode::Attachment:
        case Mode::Target:
            // Tested before writing, so the file never grows past the limit; a body of exactly
            // m_llMaxFileBytes is still accepted.
            if (llWritten + static_cast<int64_t>(nBytes) > pClient->m_llMaxFileBytes) {
                bTooLarge = true;
                return 0;
            }
            if (pFile->write(pData, static_cast<qint64>(nBytes)) != static_cast<qint64>(nBytes)) {
                strFailure = QStringLiteral("write to %1 failed: %2").arg(strFilePath, pFile->errorString());
                bWriteFailed = true;
                return 0;
            }
            llWritten += static_cast<int64_t>(nBytes);
            return nBytes;
        // Taking fewer bytes than offered makes curl end the transfer with CURLE_WRITE_ERROR;
        // SendGetRequest then finds the real reason in the Transfer.
        default: return 0;
        }
    }
};

// A reply that sends nothing for the stall time ends the call.
int CHTTPClient::OnProgress(void* pUser, curl_off_t, curl_off_t llNow, curl_off_t, curl_off_t)
{
    auto* t = static_cast<Transfer*>(pUser);
    const auto tNow = std::chrono::steady_clock::now();
    // Any change of the count restarts the clock, so a slow reply may go on for as long as bytes
    // keep coming.
    if (llNow != t->llSeen) {
        t->llSeen = llNow;
        t->tLastData = tNow;
        return 0;
    }
    if (tNow - t->tLastData > std::chrono::seconds(t->pClient->m_nStallSeconds)) {
        t->bStalled = true;
        // A value other than zero makes curl abort; bStalled lets SendGetRequest name the cause.
        return 1;
    }
    return 0;
}

size_t CHTTPClient::OnBody(char* pData, size_t nSize, size_t nCount, void* pUser)
{
    return static_cast<Transfer*>(pUser)->Write(pData, nSize * nCount);
}

// Header lines of every reply in the chain reach here; only the final reply's are kept.
static size_t OnHeaderLine(char* pData, size_t nSize, size_t nCount, void* pUser)
{
    auto* pHeaders = static_cast<QByteArray*>(pUser);
    const size_t n = nSize * nCount;
    // A status line starts a new reply, so the headers of a redirect are dropped here and cannot
    // influence Decide.
    if (n >= 5 && std::memcmp(pData, "HTTP/", 5) == 0)
        pHeaders->clear();
    const qsizetype nRoom = CHTTPClient::kBufferSize - 1 - pHeaders->size();
    if (nRoom > 0)
        pHeaders->append(pData, std::min<qsizetype>(nRoom, static_cast<qsizetype>(n)));
    // The full size is returned even when part was not stored, because a smaller number would make
    // curl fail the transfer.
    return n;
}

HttpUrlParts SplitUrl(const QString& strUrl)
{
    HttpUrlParts parts;
    const QString s = strUrl.left(kUrlPieceChars - 1);
    qsizetype p = s.indexOf(QLatin1Char(':'));
    if (p < 0)
        p = s.size();
    qsizetype nHost = 0;
    if (p + 1 < s.size() && s[p + 1] == QLatin1Char('/')) {
        parts.strScheme = s.left(p);
        nHost = p + 3;
    } else {
        parts.strScheme = QStringLiteral("http");
    }
    // A URL that ends right after its scheme would put the host start past the end; clamping it
    // gives an empty host, which OpenHttpConnection refuses.
    if (nHost > s.size())
        nHost = s.size();
    qsizetype e = s.indexOf(QLatin1Char('/'), nHost);
    if (e < 0)
        e = s.size();
    const qsizetype c = s.indexOf(QLatin1Char(':'), nHost);
    // Only a colon ahead of the path marks a port, so one inside the path or query is left alone.
    if (c >= 0 && c < e) {
        parts.nPort = LeadingNumberOf(s.mid(c + 1, e - c - 1));
        parts.strHost = s.mid(nHost, c - nHost);
    } else {
        parts.nPort = parts.strScheme == QLatin1String("https") ? 443 : 80;
        parts.strHost = s.mid(nHost, e - nHost);
    }
    parts.strPath = s.mid(e);
    return parts;
}

QString Base64OfAnsiText(const QString& strText)
{
    const QByteArray b64 = WideToAnsi(strText).toBase64(QByteArray::Base64Encoding | QByteArray::OmitTrailingEquals);
    QString out;
    for (qsizetype i = 0; i < b64.size(); ++i) {
        // A line break goes before every 76 characters after the first 76, so a text of exactly 76
        // has none. The breaks count towards the cut at 259 below.
        if (i > 0 && i % 76 == 0)
            out += QStringLiteral("\r\n");
        out += QLatin1Char(b64[i]);
    }
    return out.left(259);
}

CHTTPClient::CHTTPClient()
{
    EnsureCurl();
}

CHTTPClient::~CHTTPClient()
{
    Close();
}

void CHTTPClient::Close()
{
    // Both pointers are cleared after release, so Close may be called repeatedly: DownloadFile
    // calls it before and after a transfer and the destructor once more.
    if (m_hHeaders)
        curl_slist_free_all(static_cast<curl_slist*>(m_hHeaders));
    m_hHeaders = nullptr;
    if (m_hSession)
        curl_easy_cleanup(static_cast<CURL*>(m_hSession));
    m_hSession = nullptr;
}

void CHTTPClient::SetError(DWORD dwError, const QString& strText)
{
    m_dwLastError = dwError;
    m_strLastError = strText;
}

bool CHTTPClient::DownloadFile(const QString& strUrl, int nFlag, const QString& strAgent)
{
    // Everything from the former call is cleared first, so a failure cannot leave an old body,
    // status or error to be read as the new one.
    Close();
    m_dwLastError = 0;
    m_strLastError.clear();
    m_nStatusCode = 0;
    m_headers.clear();
    m_result.clear();
    m_nResultCount = 0;

    const HttpUrlParts parts = SplitUrl(strUrl);
    m_strScheme = parts.strScheme;
    if (!OpenHttpConnection(parts.strHost, strAgent, parts.nPort))
        return false;
    Transfer t;
    t.pClient = this;
    t.pCurl = static_cast<CURL*>(m_hSession);
    // The curl callbacks get this pointer to a local object, so it is valid only until this
    // function returns and is cleared before that.
    m_pTransfer = &t;
    bool bResult = false;
    if (SendGetRequest(parts.strPath))
        bResult = ReadHttpResponse(t);
    else if (t.pFile)
        t.pFile->cancelWriting();
    m_pTransfer = nullptr;
    Close();
    if (!bResult)
        PrintMessage("CHTTPClient: GET %s://%s:%d%s failed: status %ld, %s\n", qUtf8Printable(parts.strScheme),
                     qUtf8Printable(parts.strHost), parts.nPort, qUtf8Printable(parts.strPath), m_nStatusCode,
                     qUtf8Printable(m_strLastError.isEmpty() ? QStringLiteral("no body") : m_strLastError));
    return bResult;
}

bool CHTTPClient::OpenHttpConnection(const QString& strHost, const QString& strAgent, int nPort)
{
    // A port text without leading digits was read as 0, so it is refused here before any handle is
    // made.
    if (strHost.isEmpty() || nPort <= 0 || nPort > 65535) {
        SetError(CURLE_URL_MALFORMAT, QStringLiteral("no host or a bad port"));
        return false;
    }
    CURL* pCurl = curl_easy_init();
    if (!pCurl) {
        SetError(CURLE_FAILED_INIT, QStringLiteral("no curl handle"));
        return false;
    }
    m_hSession = pCurl;
    m_strHost = strHost;
    m_nPort = nPort;
    const QByteArray agent = strAgent.toUtf8();
    curl_easy_setopt(pCurl, CURLOPT_USERAGENT, agent.constData());  // copied by curl
    curl_easy_setopt(pCurl, CURLOPT_CONNECTTIMEOUT_MS, m_msConnectTimeout);
    // Keeps curl from using signals for its timeouts, which would be a hazard in a program with
    // several threads.
    curl_easy_setopt(pCurl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(pCurl, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_0);
    curl_easy_setopt(pCurl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(pCurl, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(pCurl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(pCurl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // The system's proxy (from the environment), but never for the local back end.
    curl_easy_setopt(pCurl, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    curl_easy_setopt(pCurl, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 requires the certificate to match the host name, in addition to the check of its
    // issuer above.
    curl_easy_setopt(pCurl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_slist* pHeaders = curl_slist_append(nullptr, "Pragma: no-cache");
    pHeaders = curl_slist_append(pHeaders, "Cache-Control: no-cache");
    // Curl does not copy the list, so it is kept in a member until Close instead of being freed
    // here.
    m_hHeaders = pHeaders;
    curl_easy_setopt(pCurl, CURLOPT_HTTPHEADER, pHeaders);
    return true;
}

bool CHTTPClient::SendGetRequest(const QString& strPath)
{
    auto* pCurl = static_cast<CURL*>(m_hSession);
    // Any scheme other than https is requested as http.
    const bool bSecure = m_strScheme.compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    QString strHost = m_strHost;
    // An IPv6 address needs square brackets in a URL, or its colons would be read as the port
    // mark.
    if (strHost.contains(QLatin1Char(':')) && !strHost.startsWith(QLatin1Char('[')))
        strHost = QLatin1Char('[') + strHost + QLatin1Char(']');
    const QString strRequestPath = strPath.isEmpty() ? QStringLiteral("/") : strPath;
    const QString strUrl = QStringLiteral("%1://%2:%3%4")
                               .arg(bSecure ? QStringLiteral("https") : QStringLiteral("http"), strHost)
                               .arg(m_nPort)
                               .arg(strRequestPath);
    const QByteArray url = strUrl.toUtf8();
    curl_easy_setopt(pCurl, CURLOPT_URL, url.constData());
    curl_easy_setopt(pCurl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(pCurl, CURLOPT_HEADERFUNCTION, &OnHeaderLine);
    curl_easy_setopt(pCurl, CURLOPT_HEADERDATA, &m_headers);
    curl_easy_setopt(pCurl, CURLOPT_WRITEFUNCTION, &OnBody);
    curl_easy_setopt(pCurl, CURLOPT_WRITEDATA, m_pTransfer);
    // The stall clock starts here, so the time spent connecting counts as silence too.
    m_pTransfer->tLastData = std::chrono::steady_clock::now();
    curl_easy_setopt(pCurl, CURLOPT_XFERINFOFUNCTION, &OnProgress);
    curl_easy_setopt(pCurl, CURLOPT_XFERINFODATA, m_pTransfer);
    // Curl leaves the progress function uncalled unless this is switched off, and the stall check
    // would never run.
    curl_easy_setopt(pCurl, CURLOPT_NOPROGRESS, 0L);
    char szError[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(pCurl, CURLOPT_ERRORBUFFER, szError);
    const CURLcode rc = curl_easy_perform(pCurl);
    // The buffer is local while the handle lives on until Close, so curl must not keep its
    // address.
    curl_easy_setopt(pCurl, CURLOPT_ERRORBUFFER, nullptr);
    curl_easy_getinfo(pCurl, CURLINFO_RESPONSE_CODE, &m_nStatusCode);
    Transfer& t = *m_pTransfer;
    // Stopping because the memory buffer is full is the normal end of an in-memory read.
    if (rc == CURLE_WRITE_ERROR && t.bMemoryFull)
        return true;
    if (rc == CURLE_OK && t.mode == Transfer::Mode::Undecided)
        t.Decide();  // a reply without a body
    if (rc != CURLE_OK) {
        QString strText = QString::fromUtf8(szError[0] ? szError : curl_easy_strerror(rc));
        // The order runs from the particular to the general: a stall or the size limit first, then
        // a recorded file failure, then the status. A 404 with a body ends as a curl write error
        // but is reported as "HTTP status 404".
        if (t.bStalled)
            strText = QStringLiteral("no data for %1 s").arg(m_nStallSeconds);
        else if (t.bTooLarge)
            strText = QStringLiteral("file larger than %1 bytes").arg(m_llMaxFileBytes);
        else if (!t.strFailure.isEmpty())
            strText = t.strFailure;
        else if (t.mode == Transfer::Mode::Refused)
            strText = QStringLiteral("HTTP status %1").arg(m_nStatusCode);
        SetError(static_cast<DWORD>(rc), strText);
        return false;
    }
    // Reached when curl itself succeeded but Decide refused a reply without a body, for example an
    // empty 404.
    if (t.mode == Transfer::Mode::Refused) {
        SetError(0, t.strFailure.isEmpty() ? QStringLiteral("HTTP status %1").arg(m_nStatusCode) : t.strFailure);
        return false;
    }
    return true;
}

bool CHTTPClient::ReadHttpResponse(Transfer& t)
{
    switch (t.mode) {
    case Transfer::Mode::Attachment: {
        if (!t.pFile || !platform::CommitKeptFile(*t.pFile)) {
            SetError(CURLE_WRITE_ERROR, QStringLiteral("cannot save %1").arg(t.strFilePath));
            return false;
        }
        // For an attachment the result is the path of the saved file, not its content.
        m_result = t.strFilePath.toUtf8();
        m_nResultCount = static_cast<int>(t.strFilePath.size());
        break;
    }
    case Transfer::Mode::Target:
        if (t.llWritten == 0) {
            t.pFile->cancelWriting();  // an empty reply does not wipe the older file
            m_nResultCount = 0;
            break;
        }
        if (!t.pFile || !platform::CommitKeptFile(*t.pFile)) {
            SetError(CURLE_WRITE_ERROR, QStringLiteral("cannot save %1").arg(t.strFilePath));
            return false;
        }
        // The count is an int, so it is capped for files larger than INT32_MAX bytes.
        m_nResultCount = static_cast<int>(std::min<int64_t>(t.llWritten, INT32_MAX));
        break;
    case Transfer::Mode::Memory: m_nResultCount = static_cast<int>(m_result.size()); break;
    // SendGetRequest returns true only with one of the three modes above, so this is a backstop.
    default: return false;
    }
    // An empty reply counts as a failure for a target file and for memory; the error code stays 0
    // and only the text tells the reason.
    if (m_nResultCount == 0)
        SetError(0, QStringLiteral("empty reply"));
    return m_nResultCount != 0;
}
