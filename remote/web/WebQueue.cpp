/*
 * Keeps the player's queue list in step with the queue of the web back end. Single records are
 * inserted, updated or reordered as they come in, while LoadWebQueue replaces the whole list and
 * MergeWebQueue joins both sides after fetching the queue over HTTP. The back end's entry id,
 * stored in llUniqueId, ties a row to its record, and 0 means the row has no such tie.
 * m_llPhoneIdSeen remembers the highest phone id met on insertion, which lets a merge tell new
 * requests from removed ones.
 */
#include "remote/web/WebQueue.h"

#include <QByteArray>
#include <QDateTime>
#include <QUrl>
#include <QUrlQuery>

#include <curl/curl.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <unordered_set>

#include "lists/ItemLine.h"
#include "lists/SongList.h"
#include "remote/websocket/WebMessage.h"
#include "shell/Log.h"
#include "shell/TextConvert.h"

using itemlist::SetText;
using itemlist::Text;

namespace webqueue {

std::string GetRequesterClientId(const _ITEMINFO& item)
{
    const char* p = reinterpret_cast<const char*>(item.byReserved5);
    // The length is bounded, so an id field without a terminating zero is still read only up to
    // its end.
    return std::string(p, strnlen(p, kClientIdBytes));
}

void SetRequesterClientId(_ITEMINFO& item, const std::string& strId)
{
    // The field is cleared first and at most kClientIdBytes - 1 bytes are copied, so a shorter id
    // leaves no rest of the old one and a terminating zero remains.
    std::memset(item.byReserved5, 0, kClientIdBytes);
    std::memcpy(item.byReserved5, strId.data(), std::min(strId.size(), kClientIdBytes - 1));
}

}  // namespace webqueue

namespace {

// The queue a back end answers with stays far below this; anything larger is not ours.
constexpr size_t kMaxBodyBytes = 32u << 20;

struct Body {
    std::string* pOut;
    bool bKeep = false;
    bool bTooLarge = false;
};

// Receives body data from libcurl. Returning fewer bytes than were offered makes libcurl abort the
// transfer, which is how an oversized reply is stopped.
size_t OnBody(char* pData, size_t nSize, size_t nCount, void* pUser)
{
    auto* b = static_cast<Body*>(pUser);
    const size_t n = nSize * nCount;
    // Claiming the full count lets the transfer finish normally, so the caller still gets the
    // status of a reply whose body is not wanted.
    if (!b->bKeep)
        return n;  // read and dropped
    // The size is tested before appending, so the text never grows beyond 32 MiB (33554432 bytes).
    if (b->pOut->size() + n > kMaxBodyBytes) {
        b->bTooLarge = true;
        return 0;
    }
    b->pOut->append(pData, n);
    return n;
}

// Decides on the first body byte whether the body is kept: only a 200 text or JSON reply.
int OnHeaderDone(CURL* curl, Body& body)
{
    long nStatus = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &nStatus);
    char* pszType = nullptr;
    curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &pszType);
    const QString type = QString::fromLatin1(pszType ? pszType : "").trimmed();
    body.bKeep = nStatus == 200 && (type.startsWith(QLatin1String("text/"), Qt::CaseInsensitive) ||
                                    type.startsWith(QLatin1String("application/json"), Qt::CaseInsensitive));
    return 0;
}

// User data of the write callback. It carries the transfer handle because the keep decision needs
// the status and content type, which are known once body data arrives.
struct BodyGate {
    CURL* curl;
    Body body;
    bool bDecided = false;
};

size_t OnGatedBody(char* pData, size_t nSize, size_t nCount, void* pUser)
{
    auto* g = static_cast<BodyGate*>(pUser);
    if (!g->bDecided) {
        OnHeaderDone(g->curl, g->body);
        g->bDecided = true;
    }
    return OnBody(pData, nSize, nCount, &g->body);
}

QString ItemIndexText(int nRank, const QString& strNumber)
{
    // Rank 3 and number "1234" give "3 (1234)".
    return QStringLiteral("%1 (%2)").arg(nRank).arg(strNumber);
}

}  // namespace

// Fetches a text with GET and returns the HTTP status, or 0 when no reply came. The status alone
// does not prove a complete body: a transfer that breaks off after the headers can return 200 with
// strBody empty. Redirects are not followed, so a 302 is returned as 302.
int HttpGetText(const QString& strUrl, const QStringList& arrParams, std::string& strBody)
{
    strBody.clear();
    static std::once_flag once;
    // curl_global_init is meant to run once before other libcurl calls; call_once keeps that true
    // if several threads get here together.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    QUrl url(strUrl);
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))) {
        PrintMessage("HttpGetText: not an http address: %s\n", qUtf8Printable(strUrl));
        return 0;
    }
    if (!arrParams.isEmpty()) {
        QUrlQuery query(url);
        for (const QString& p : arrParams) {
            // Only the first equals sign splits name and value: "a=b=c" becomes the name "a" with
            // the value "b=c". A parameter without one gets an empty value.
            const int eq = p.indexOf(u'=');
            query.addQueryItem(eq < 0 ? p : p.left(eq), eq < 0 ? QString() : p.mid(eq + 1));
        }
        url.setQuery(query);
    }
    const QByteArray address = url.toEncoded();

    CURL* curl = curl_easy_init();
    if (!curl) {
        PrintMessage("HttpGetText: no transfer handle\n");
        return 0;
    }
    BodyGate gate{curl, Body{&strBody}};
    curl_slist* headers = nullptr;
    // Two constant headers that the player has always sent; they say nothing about the request.
    headers = curl_slist_append(headers, "User-Magic: User's Magic Header");
    headers = curl_slist_append(headers, "User-Magic2: User's Magic Header");
    headers = curl_slist_append(headers, "Pragma: no-cache");
    headers = curl_slist_append(headers, "Cache-Control: no-cache");
    curl_easy_setopt(curl, CURLOPT_URL, address.constData());
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "My User Agent v1.0");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    // Keeps libcurl from using signals for its timeouts, which matters in a program with several
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnGatedBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &gate);
    // The fetch blocks the window thread: a back end that hangs must not hang the player.
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, 5000L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 20000L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");

    const CURLcode rc = curl_easy_perform(curl);
    long nStatus = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &nStatus);
    if (!gate.bDecided)
        OnHeaderDone(curl, gate.body);
    if (rc != CURLE_OK) {
        PrintMessage("HttpGetText: %s: %s%s\n", address.constData(), curl_easy_strerror(rc),
                     gate.body.bTooLarge ? " (reply too large)" : "");
        // Part of a body may have arrived before the failure. It is dropped so that no caller
        // parses a cut-off text.
        strBody.clear();
    }
    // libcurl does not copy the header list, so it may be freed only after the transfer has ended.
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return static_cast<int>(nStatus);
}

// Adds one back end record as a row at the end of the queue. The result is 1 in every case, also
// for a dropped record, so a caller that needs to know compares the item count before and after,
// as MergeWebQueue does. With bRefresh false the caller has to refresh the list and the numbers
// itself, which saves doing it for each row of a whole queue.
int CWebQueue::InsertWebQueueEntry(const std::string& strJson, bool bRefresh)
{
    Json::Value rec;
    std::string strError;
    if (!webmsg::ParseJson(QByteArray::fromStdString(strJson), rec, &strError) || !rec.isObject()) {
        PrintMessage("InsertWebQueueEntry: record ignored: %s\n", strError.c_str());
        return 1;
    }
    const int64_t llId = webmsg::GetInt64(rec, "id");
    const int nRank = webmsg::GetInt(rec, "rank");
    const SHORT nPitch = webqueue::Signed8(webmsg::GetInt64(rec, "pitch"));
    const SHORT nTempo = webqueue::Signed8(webmsg::GetInt64(rec, "tempo"));
    const QString strNumber = QString::fromStdString(webmsg::GetString(rec, "number"));
    auto text = [&rec](const char* name) { return HtmlUnescape(QString::fromStdString(webmsg::GetString(rec, name))); };
    const QString strTitle = text("title"), strArtist = text("artist"), strCustomer = text("customer");
    const QString strAlbum = text("album"), strFile = text("file"), strPath = text("path");
    const std::string strClientId = webmsg::GetString(rec, "clientId");
    // Noted before the songbook lookup, so a phone entry dropped below also counts as seen and a
    // later merge does not take it for new.
    if (strClientId != kszWebClientId)
        m_llPhoneIdSeen = std::max<int64_t>(m_llPhoneIdSeen, llId);

    m_pFrame->SelectQueueList();
    CSongList* pQueue = m_pFrame->GetQueueList();
    const int nPos = pQueue->GetItemCount();

    _ITEMINFO* pCatalogue = m_pFrame->FindServerItemByNumber(LeadingNumber(strNumber));
    _ITEMINFO entry;
    if (pCatalogue) {
        // A cloud song may not have its media name yet. The name is stored in the songbook entry
        // itself before the copy is made, so the next request for the song finds it already
        // resolved.
        if ((pCatalogue->dwFlags & ITEM_CLOUD) && !(pCatalogue->dwFlags & ITEM_FILE_FOUND)) {
            const QString strName = m_pFrame->ResolveMediaFileName(*pCatalogue);
            if (!strName.isEmpty()) {
                SetText(pCatalogue->szFileName, strName);
                pCatalogue->dwFlags |= ITEM_FILE_FOUND;
            }
        }
        entry = *pCatalogue;
    } else if (bRefresh || strClientId != kszWebClientId) {
        // A phone asks for songs of the songbook only, live or in a queue the player takes over: no
        // file or folder of its record ever names what the player opens.
        PrintMessage("InsertWebQueueEntry: song \"%s\" is not in the songbook; %s dropped\n",
                     qUtf8Printable(strNumber.left(16)), bRefresh ? "request" : "phone's entry");
        return 1;
    } else {
        // The player's own entry from the record's own texts. It is built here rather than through the list's
        // own field insertion, which would announce it to the back end again as a new entry.
        const QString strFirstFile = strFile.section(u';', 0, 0);
        // The path and the first of the file names form the full name: "C:\Songs" with
        // "a.mp3;a.cdg" gives "C:\Songs\a.mp3".
        QString strFull = strPath;
        if (!strFull.endsWith(u'\\') && !strFull.endsWith(u'/'))
            strFull += u'\\';
        strFull += strFirstFile;
        const QStringList fields{strFull, strTitle, strArtist, strNumber, strFile, strPath, strAlbum};
        if (!itemlist::BuildItemFromFields(fields, LIST_ID_QUEUE, false, entry)) {
            PrintMessage("InsertWebQueueEntry: entry %lld not built\n", static_cast<long long>(llId));
            return 1;
        }
        if (!pQueue->Services().FileExistsInFolder(strPath, strFirstFile))
            entry.dwFlags &= ~ITEM_FILE_FOUND;
    }
    // The entry may be a plain copy of a songbook item, so these pointers are cleared to keep the
    // queue row from sharing the item's objects.
    entry.pObject = nullptr;
    entry.pBlock = nullptr;
    entry.llUniqueId = llId;
    entry.nPosition = nRank;
    webqueue::SetRequesterClientId(entry, strClientId);
    // The record's texts replace those of the songbook, so the row shows what the back end shows,
    // while the file to play still comes from the songbook item.
    SetText(entry.szSourceTag, strNumber);
    SetText(entry.szTitle, strTitle);
    SetText(entry.szArtist, strArtist);
    SetText(entry.szCustomer, strCustomer);
    entry.nSettings[SET_PITCH] = nPitch;
    entry.nSettings[SET_TEMPO] = nTempo;

    // The returned position is used from here on instead of nPos, and the row is fetched again
    // because later steps need the stored item, not the local entry.
    const int nAt = pQueue->InsertRemoteItem(nPos, entry);
    _ITEMINFO* pInserted = pQueue->MutableItemAt(nAt);
    if (pInserted && (pInserted->dwFlags & ITEM_CLOUD) && !(pInserted->dwFlags & ITEM_FILE_FOUND))
        m_pFrame->PostCloudResult(QStringLiteral("cache"), pInserted);

    if (bRefresh) {
        m_pFrame->RefreshQueueList();
        m_pFrame->AutoSizeQueueColumns();
        m_pFrame->RebuildQueueNumbers();
    }
    return 1;
}

// Finds the row by its id and overwrites what the back end may change. The file and the song
// number stay as they are. An id that is not in the queue changes nothing apart from the refresh,
// and the result is 1 either way.
int CWebQueue::UpdateWebQueueEntry(const std::string& strJson, bool bCopyClientId)
{
    Json::Value rec;
    std::string strError;
    if (!webmsg::ParseJson(QByteArray::fromStdString(strJson), rec, &strError) || !rec.isObject()) {
        PrintMessage("UpdateWebQueueEntry: record ignored: %s\n", strError.c_str());
        return 1;
    }
    const int64_t llId = webmsg::GetInt64(rec, "id");
    const int nRank = webmsg::GetInt(rec, "rank");
    auto text = [&rec](const char* name) { return HtmlUnescape(QString::fromStdString(webmsg::GetString(rec, name))); };

    m_pFrame->SelectQueueList();
    CSongList* pQueue = m_pFrame->GetQueueList();
    for (int i = 0; i < pQueue->GetItemCount(); ++i) {
        _ITEMINFO* p = pQueue->MutableItemAt(i);
        if (!p || p->llUniqueId != llId)
            continue;
        p->nPosition = nRank;
        // Without bCopyClientId the row keeps the requester it was inserted with.
        if (bCopyClientId)
            webqueue::SetRequesterClientId(*p, webmsg::GetString(rec, "clientId"));
        p->nSettings[SET_PITCH] = webqueue::Signed8(webmsg::GetInt64(rec, "pitch"));
        p->nSettings[SET_TEMPO] = webqueue::Signed8(webmsg::GetInt64(rec, "tempo"));
        // The index text is built from the number kept in szSourceTag on insertion, not from the
        // record.
        SetText(p->szIndex, ItemIndexText(nRank, Text(p->szSourceTag)));
        SetText(p->szTitle, text("title"));
        SetText(p->szArtist, text("artist"));
        SetText(p->szCustomer, text("customer"));
        break;
    }
    m_pFrame->RefreshQueueList();
    return 1;
}

int CWebQueue::ReorderWebQueue(const std::string& strJson)
{
    Json::Value arr;
    std::string strError;
    if (!webmsg::ParseJson(QByteArray::fromStdString(strJson), arr, &strError) || !arr.isArray()) {
        PrintMessage("ReorderWebQueue: order ignored: %s\n", strError.empty() ? "not an array" : strError.c_str());
        return 1;
    }
    m_pFrame->SelectQueueList();
    std::vector<LONGLONG> ids;
    ids.reserve(arr.size());
    for (const Json::Value& v : arr) {
        // Values that are not whole numbers are left out of the order. The second test catches ids
        // above the signed 64-bit range.
        if (v.isInt64())
            ids.push_back(v.asInt64());
        else if (v.isUInt64())
            ids.push_back(static_cast<LONGLONG>(v.asUInt64()));
    }
    m_pFrame->GetQueueList()->ReorderByIdList(ids);
    m_pFrame->RebuildQueueNumbers();
    return 1;
}

QString CWebQueue::QueueUrl(const QString& strHost, const QString& strPort, uint32_t t)
{
    return QStringLiteral("http://%1:%2/samples/server/queue?t=%3").arg(strHost, strPort).arg(t);
}

uint32_t CWebQueue::YearStamp()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime start(QDate(now.date().year(), 1, 1), QTime(0, 0));
    // Hundredths of a second since New Year, local time: one minute past midnight on 1 January
    // gives 60000 / 10 = 6000. A leap year reaches about 3.16 billion, which still fits in 32
    // bits. The changing value keeps a cached reply from being used for the queue address.
    return static_cast<uint32_t>(start.msecsTo(now) / 10);
}

// False only when no HTTP status came back. An error status or an unreadable reply returns true
// with the rows left alone, so true does not mean that the queue was loaded.
bool CWebQueue::LoadWebQueue(int)
{
    const QString strUrl = QueueUrl(m_strLocalHost, m_strLocalPort, YearStamp());
    std::string strBody;
    const int nStatus = HttpGetText(strUrl, {}, strBody);
    if (nStatus == 0) {
        PrintMessage("LoadWebQueue: the web back end did not answer\n");
        return false;
    }
    Json::Value root;
    std::string strError;
    // The whole reply is parsed and checked before DeleteAllItems, so a bad answer cannot empty
    // the queue.
    if (nStatus == 200 && webmsg::ParseJson(QByteArray::fromStdString(strBody), root, &strError) && root.isArray()) {
        m_pFrame->SelectQueueList();
        m_pFrame->GetQueueList()->DeleteAllItems();
        for (const Json::Value& rec : root)
            InsertWebQueueEntry(webmsg::WriteJson(rec), false);
        m_pFrame->RefreshQueueList();
        m_pFrame->AutoSizeQueueColumns();
        // This counts the records received; some of them may have been dropped on insertion.
        PrintMessage("LoadWebQueue: %d entries\n", static_cast<int>(root.size()));
    } else {
        PrintMessage("LoadWebQueue: status %d, queue left as it was%s%s\n", nStatus, strError.empty() ? "" : ": ",
                     strError.c_str());
    }
    m_pFrame->RebuildQueueNumbers();
    return true;
}

// Joins the back end's queue with the rows the player already has, instead of replacing them.
// Missing phone requests are added, rows without an id are tied to their records, and staleIds
// returns the ids of unplayed records the player no longer holds. Nothing is deleted at the back
// end here; that is left to the caller.
bool CWebQueue::MergeWebQueue(std::vector<int64_t>& staleIds)
{
    staleIds.clear();
    const QString strUrl = QueueUrl(m_strLocalHost, m_strLocalPort, YearStamp());
    std::string strBody;
    const int nStatus = HttpGetText(strUrl, {}, strBody);
    if (nStatus == 0) {
        PrintMessage("MergeWebQueue: the web back end did not answer\n");
        return false;
    }
    Json::Value root;
    std::string strError;
    if (nStatus != 200 || !webmsg::ParseJson(QByteArray::fromStdString(strBody), root, &strError) || !root.isArray()) {
        PrintMessage("MergeWebQueue: status %d, queue left as it was%s%s\n", nStatus, strError.empty() ? "" : ": ",
                     strError.c_str());
        return true;
    }
    m_pFrame->SelectQueueList();
    CSongList* pQueue = m_pFrame->GetQueueList();
    // Rows with id 0 are left out, since they have no record to be matched by id.
    std::unordered_set<int64_t> held;
    for (const _ITEMINFO& item : pQueue->Items())
        if (item.llUniqueId != 0)
            held.insert(item.llUniqueId);
    // What arrived after the newest entry the player heard of is new; older ones it took out.
    const int64_t llSeen = m_llPhoneIdSeen;
    std::unordered_set<int64_t> there;
    int nAdded = 0;
    for (const Json::Value& rec : root) {
        if (!rec.isObject())
            continue;
        const int64_t llId = webmsg::GetInt64(rec, "id");
        if (llId == 0)
            continue;
        // Noted before the played test, so a row whose record is already played still counts as
        // known and keeps its id in the last pass.
        there.insert(llId);
        if (held.count(llId) || (rec.isMember("played") && rec["played"].isBool() && rec["played"].asBool()))
            continue;
        // A row kept without its id (a Queue file of an older player) is the entry of its song and singer.
        const int nNumber = LeadingNumber(QString::fromStdString(webmsg::GetString(rec, "number")));
        const QString strCustomer = HtmlUnescape(QString::fromStdString(webmsg::GetString(rec, "customer")));
        _ITEMINFO* pSame = nullptr;
        // The search runs only for a positive number and stops at the first free row. That row
        // gets the id at once, so a second record with the same song and singer has to find
        // another row.
        for (int i = 0; nNumber > 0 && !pSame && i < pQueue->GetItemCount(); ++i)
            if (_ITEMINFO* p = pQueue->MutableItemAt(i); p && p->llUniqueId == 0 && !(p->dwFlags & 0x40) &&
                                                         itemlist::SongNumber(*p) == nNumber &&
                                                         Text(p->szCustomer) == strCustomer)
                pSame = p;
        if (pSame) {
            pSame->llUniqueId = llId;
            held.insert(llId);
            continue;
        }
        if (webmsg::GetString(rec, "clientId") != kszWebClientId && llId > llSeen) {
            const int nBefore = pQueue->GetItemCount();
            InsertWebQueueEntry(webmsg::WriteJson(rec), false);
            // Counts rows rather than calls, because a phone request for a song outside the
            // songbook is dropped without a row.
            nAdded += pQueue->GetItemCount() - nBefore;
            continue;
        }
        // What is left is an entry of the player's own, or a phone entry no newer than the last
        // one seen: with 40 seen, a missing phone id 38 lands here and 41 was inserted above.
        staleIds.push_back(llId);
    }
    int nLost = 0;
    for (int i = 0; i < pQueue->GetItemCount(); ++i)
        if (_ITEMINFO* p = pQueue->MutableItemAt(i); p && p->llUniqueId != 0 && !there.count(p->llUniqueId)) {
            // The row stays in the queue and only loses the id the back end no longer knows. In a
            // later merge it can be matched by song and singer.
            p->llUniqueId = 0;
            ++nLost;
        }
    PrintMessage(
        "MergeWebQueue: %d entries at the back end; %d new from phones, %d gone from the Queue, %d rows "
        "it did not have\n",
        static_cast<int>(root.size()), nAdded, static_cast<int>(staleIds.size()), nLost);
    m_pFrame->RefreshQueueList();
    m_pFrame->AutoSizeQueueColumns();
    return true;
}
