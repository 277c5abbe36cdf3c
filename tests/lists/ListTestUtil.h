/*
 * Gives the list tests ready-made records, ways to turn records into text, and a frame that needs
 * no window. A test builds rows with Song, hands a FakeFrame to the list through SetServices, and
 * sets the frame's public fields to steer the list. Calls the list makes back are counted or
 * stored in the same object, where the test reads them afterwards. WholeRecord looks at the stored
 * record, while Column goes through the cells as shown.
 */
#pragma once
// Records and fake frame services for the list tests.
#include <QString>
#include <QStringList>

#include <vector>

#include "lists/ItemInfo.h"
#include "lists/ItemLine.h"
#include "lists/ListFrameServices.h"
#include "lists/SongList.h"

#include <ostream>

// gtest looks for this in the namespace of QString, so it must stand outside listtest. Without it
// a failed comparison would print a string as a row of separate characters.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace listtest {

// The file name comes from the index: "000001" gives "000001.mp3". Tests with an empty or unusual
// index therefore set the file name themselves.
inline _ITEMINFO Song(const QString& index, const QString& title, const QString& artist = QString(),
                      const QString& language = QString())
{
    _ITEMINFO item = itemlist::MakeItem();
    itemlist::SetText(item.szIndex, index);
    itemlist::SetText(item.szTitle, title);
    itemlist::SetText(item.szArtist, artist);
    itemlist::SetText(item.szLanguage, language);
    itemlist::SetText(item.szFolder, QStringLiteral("/songs"));
    itemlist::SetText(item.szFileName, index + QStringLiteral(".mp3"));
    // The row counts as found although nothing is looked up. Tests of the search itself add
    // ITEM_FILE_UNCHECKED on top.
    item.dwFlags |= ITEM_FILE_FOUND;
    return item;
}

// Every text and number a record read from text keeps, to compare records built two ways.
inline QString WholeRecord(const _ITEMINFO& item)
{
    using namespace itemlist;
    // The raw texts stand beside the formatted line, so two records that format alike but differ
    // in a flag or a setting still compare unequal.
    QStringList out{FormatItemLine(item), Text(item.szLanguage), Text(item.szMemo), Text(item.szCustomer),
                    Text(item.szGenre),   Text(item.szFolder),   Text(item.szIndex)};
    for (int n : {static_cast<int>(item.dwFlags), static_cast<int>(item.dwAttributes), item.nYear, item.nTrack,
                  item.nDuration, item.nExtraB, static_cast<int>(item.wExtraA)})
        out << QString::number(n);
    for (int k = 0; k < SET_COUNT; ++k)
        out << QString::number(item.nSettings[k]);
    return out.join(u'\n');
}

// Walks the shown rows, so a search filter narrows the result. Reading cells can look for files
// and change flags, so dump the records first where flags matter.
inline QStringList Column(CSongList& list, int nKind)
{
    QStringList out;
    for (int r = 0; r < list.GetShownCount(); ++r)
        out << list.GetCellText(r, nKind);
    return out;
}

// One PostThreadNotify call. The members follow the order of its arguments, which the braces in
// FakeFrame rely on.
struct Notice {
    int nCase;
    int nCode;
    LPARAM lParam;
    QString text;
};

// A frame whose state the test sets and whose notices it records.
class FakeFrame : public CListFrameServices {
public:
    // The getters below return these fields at each call, so a test can change the state between
    // two steps on the same list.
    int nRepeat = 0;
    bool bRandom = false;
    bool bRotation = false;
    bool bRequest = false;
    bool bPopup = false;
    bool bServerLinked = false;
    bool bWeb = false;
    bool bTapboard = false;
    int nLibraryCount = 0;
    int nRemaining = 0;
    QString strEntryText;
    QString strNextSinger;
    bool bReserveResult = false;
    // Credit is granted by default, so a test that is not about coins can play songs without
    // setting it.
    bool bCoinCredit = true;
    // Files that exist, as "folder|name" (folder as stored); empty set = use the real file system.
    QStringList existing;
    // This flag alone picks the source: with it set and no entries in the list above, every file
    // counts as missing.
    bool bUseExisting = false;

    std::vector<Notice> notices;
    std::vector<QString> cloudResults;
    // Replaced by each SendQueueOrder call, so it holds the last order sent, while the other
    // records add up.
    std::vector<LONGLONG> order;
    int nInserts = 0;
    int nDeletes = 0;
    int nReserves = 0;
    int nServerUpdates = 0;
    int nDialogs = 0;

    int GetRepeatMode() const override { return nRepeat; }
    bool IsRandomPlay() const override { return bRandom; }
    bool IsRotation() const override { return bRotation; }
    bool IsRequestEnabled() const override { return bRequest; }
    bool IsPopupWindow() const override { return bPopup; }
    bool IsServerLinked() const override { return bServerLinked; }
    bool IsWebSocketConnected() const override { return bWeb; }
    bool IsTapboardPresent() const override { return bTapboard; }
    int GetLibraryItemCount() const override { return nLibraryCount; }
    int GetPlayingRemainingSeconds() const override { return nRemaining; }
    QString GetPlaylistEntryText() const override { return strEntryText; }
    QString GetNextSinger() const override { return strNextSinger; }
    void PostThreadNotify(int nCase, int nCode, LPARAM lParam, const QString& text) override
    {
        notices.push_back({nCase, nCode, lParam, text});
    }
    void PostCloudResult(const QString& what, const _ITEMINFO&) override { cloudResults.push_back(what); }
    bool CheckCoinCredit() override { return bCoinCredit; }
    bool ReserveSong(int, int, int, const QString&) override
    {
        // Counts the attempt before answering, so refused reservations are included.
        ++nReserves;
        return bReserveResult;
    }
    void DpfServerUpdateKey(int, int, int) override { ++nServerUpdates; }
    void SendQueueInsert(const _ITEMINFO&) override { ++nInserts; }
    void SendQueueDelete(const _ITEMINFO&) override { ++nDeletes; }
    void SendQueueOrder(const std::vector<LONGLONG>& ids) override { order = ids; }
    bool OpenQueueEntryDialog(const QString&, const QString&, const _ITEMINFO*) override
    {
        ++nDialogs;
        return true;
    }
    bool FileExistsInFolder(const QString& folder, const QString& name) const override
    {
        // The match is exact, including case: the folder as stored, "|", then the name, such as
        // "/songs|000001.mp3".
        if (bUseExisting)
            return existing.contains(folder + u'|' + name);
        return CListFrameServices::FileExistsInFolder(folder, name);
    }

    QStringList namingPattern;
    std::vector<std::pair<int, QString>> folders;
    QString dragText;
    size_t nDragItems = 0;
    QStringList AskNamingPattern() override { return namingPattern; }
    void SelectVirtualFolder(int nKind, const QString& path) override { folders.emplace_back(nKind, path); }
    void SetDragSource(const QString& text, const std::vector<_ITEMINFO>& items) override
    {
        // A call with empty text is ignored, so the last real drag stays readable after it.
        if (!text.isEmpty()) {
            dragText = text;
            nDragItems = items.size();
        }
    }

    // Looks through all notices since the frame was made, without regard to order, lParam or text.
    // An earlier step can therefore satisfy a later check that uses the same two numbers.
    bool HasNotice(int nCase, int nCode) const
    {
        for (const Notice& n : notices)
            if (n.nCase == nCase && n.nCode == nCode)
                return true;
        return false;
    }
};

}  // namespace listtest
