#pragma once
// The main frame's handling of WM_CLOUD_RESULT: error boxes of the catalogue services, and the
// download queue of cloud songs that are to be played, queued or cached before their file is on
// disk. Songs wait one at a time for the cloud worker's "song" request; when it reports, each is
// named, then played, queued or left in the cache as its waiting event says.
//
// The waiting songs are kept as copies that name their list, catalogue and cloud number (and web
// id); the list records themselves are looked up again when acted on, because lists are reloaded.
#include <QString>
#include <QStringList>

#include <deque>
#include <string>

#include "lists/ItemInfo.h"

// Record fields of cloud songs: the 64-byte request text after the requester's client id, and the
// waiting event in the 32 wide characters after the catalogue tag.
namespace cloudrec {
inline constexpr size_t kRequestOffset = 32;
inline constexpr size_t kRequestBytes = 64;
std::string GetRequestText(const _ITEMINFO& item);
void SetRequestText(_ITEMINFO& item, const std::string& strText);
QString GetAction(const _ITEMINFO& item);
void SetAction(_ITEMINFO& item, const QString& strAction);
// The list id of the 6 ITEM_LIST_ID bits as a signed value (-2 "My Server", -3 a catalogue view).
int ListIdOf(const _ITEMINFO& item);
}  // namespace cloudrec

class ICloudResultsFrame {
public:
    virtual ~ICloudResultsFrame() = default;
    virtual bool IsOnline() const { return true; }
    // MessageBoxWithTimeout.
    virtual void ShowTimedMessage(const QString& strText, int nSeconds) {}
    // The record of a cloud song in "My Server" (-2) or in the catalogue view of its tag (-3).
    virtual _ITEMINFO* FindCloudRecord(int nListId, const QString& strTag, int nCloudNumber) { return nullptr; }
    virtual QString ResolveMediaFileName(int nListId, const _ITEMINFO& item) { return QString(); }
    virtual void RedrawCloudRecord(int nListId, const QString& strTag, int nCloudNumber) {}
    virtual void PlayCloudRecord(int nListId, const _ITEMINFO& item) {}
    // A copy at the end of the queue list with the play-list view's entry text as singer.
    virtual void QueueCloudRecord(const _ITEMINFO& item) {}
    virtual void ReserveSong(int nNumber, int nKey, int nTempo, const QString& strSinger) {}
    virtual void SendQueueDelete(const _ITEMINFO& item) {}
    virtual void RemoveReservation(int nNumber) {}
    virtual void PostCloudRequest(const QString& strRequest, const QString& strTag, const std::string& strJson) {}
    // The "CLOUD Buffering..." progress dialog.
    virtual bool IsScreenCoveringDesktop() const { return false; }
    virtual void PrepareProgress(bool bDestroy) {}
    virtual void SetProgressText(const QString& strText) {}
    virtual void SetProgressPos(int nPos) {}
    virtual void ShowProgress(bool bShow) {}
};

class CCloudResults {
public:
    explicit CCloudResults(ICloudResultsFrame* pFrame) : m_pFrame(pFrame) {}

    // "error" with its JSON; "cancel"; "result" with 0, 1, 4 or 5.
    void OnEvent(const QString& strEvent, const QByteArray& errorJson, int nValue = 0);
    // "enter", "queue", "download", "link", "song", "cache" with the record (copied).
    void OnItemEvent(const QString& strEvent, const _ITEMINFO& item);

    const std::deque<_ITEMINFO>& Pending() const { return m_arrCloudPending; }
    bool IsDownloadBusy() const { return m_bCloudDownloadBusy; }
    // A list about to be reloaded: its waiting songs go.
    void DropList(int nListId);

private:
    bool IsFoundCloud(const _ITEMINFO& r) const;
    void TryResolve(_ITEMINFO& r);
    // Makes the two list copies of a found cloud song alike, and its own record found.
    void SyncCopies(const _ITEMINFO& r);
    void Act(const QString& strAction, _ITEMINFO& r, bool bReserve);
    void QueueStep();

    ICloudResultsFrame* m_pFrame;
    std::deque<_ITEMINFO> m_arrCloudPending;
    bool m_bCloudDownloadBusy = false;
};
