#pragma once
// The player's side of the web queue: turning the back end's queue records into queue entries,
// updating and reordering them, and fetching the whole queue over HTTP to rebuild the queue list.
// The frame's neighbours (the queue list, the server list, the cloud fetch) come through
// IWebQueueFrame, so the logic runs without windows.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <string>
#include <vector>

#include "lists/ItemInfo.h"

class CSongList;

// The requester's client id of a web queue entry: narrow text in the record's first 32 spare bytes
// (31 bytes and its zero).
namespace webqueue {
inline constexpr size_t kClientIdBytes = 32;
std::string GetRequesterClientId(const _ITEMINFO& item);
void SetRequesterClientId(_ITEMINFO& item, const std::string& strId);
// Key and tempo travel as signed 8-bit values in a 16-bit field.
inline SHORT Signed8(int64_t n)
{
    return static_cast<SHORT>(static_cast<int8_t>(n & 0xFF));
}
}  // namespace webqueue

// One GET of the address with the parameters ("name=value", URL-encoded here) added to its query.
// The body (emptied first) is kept only for a 200 reply whose Content-Type begins with "text/" or
// "application/json". Returns the HTTP status, 0 when the request failed before a status came.
int HttpGetText(const QString& strUrl, const QStringList& arrParams, std::string& strBody);

class IWebQueueFrame {
public:
    virtual ~IWebQueueFrame() = default;
    // The Queue tab of the playlist host made current (CPlaylistView::SelectList 10).
    virtual void SelectQueueList() {}
    // The queue list (list 10); never null while the frame lives.
    virtual CSongList* GetQueueList() = 0;
    // CServerView::FindItemByNumber: the server list's entry of a song number, or null.
    virtual _ITEMINFO* FindServerItemByNumber(int nNumber) { return nullptr; }
    // CRevListView::ResolveMediaFileName of a cloud entry; empty when the file is not on disk.
    virtual QString ResolveMediaFileName(const _ITEMINFO& item) { return QString(); }
    // WM_CLOUD_RESULT with an event ("cache") and the queue entry that waits for its file.
    virtual void PostCloudResult(const QString& strEvent, _ITEMINFO* pItem) {}
    virtual void RefreshQueueList() {}
    virtual void AutoSizeQueueColumns() {}
    virtual void RebuildQueueNumbers() {}
};

class CWebQueue {
public:
    explicit CWebQueue(IWebQueueFrame* pFrame) : m_pFrame(pFrame) {}

    // A browser's insert (bRefresh) or one record of a whole-queue load; returns 1. Only the player's
    // own records (client id "localhost") may name a song outside the songbook by its file.
    int InsertWebQueueEntry(const std::string& strJson, bool bRefresh);
    // Updates the entry with the record's id; returns 1.
    int UpdateWebQueueEntry(const std::string& strJson, bool bCopyClientId);
    // Puts the queue in the order of a JSON array of ids; returns 1.
    int ReorderWebQueue(const std::string& strJson);
    // Fetches /samples/server/queue and rebuilds the queue list from it; false when the back end
    // did not answer at all (the queue list is then left as it was).
    bool LoadWebQueue(int nUnused = 0);
    // Fetches the back end's queue and merges it into the queue list without losing a row of it:
    // a row the back end also holds (the same id) stays as the player has it; a waiting entry of a
    // phone newer than any the player heard of is added at the end; a row the back end lacks loses
    // its id, so that it is announced to the back end again. The ids of the back end's waiting
    // entries the player took out meanwhile go to staleIds. False when the back end did not answer.
    bool MergeWebQueue(std::vector<int64_t>& staleIds);

    // "http://host:port/samples/server/queue?t=<t>".
    static QString QueueUrl(const QString& strHost, const QString& strPort, uint32_t t);
    // Hundredths of a second since 1 January 00:00 of the current year, local time.
    static uint32_t YearStamp();

    // CTunedeckApp::m_strLocalHost / m_strLocalPort.
    QString m_strLocalHost = QStringLiteral("127.0.0.1");
    QString m_strLocalPort = QStringLiteral("5000");
    // The newest id of a phone's entry the player has heard of (the Queue file keeps it).
    int64_t m_llPhoneIdSeen = 0;

private:
    IWebQueueFrame* m_pFrame;
};
