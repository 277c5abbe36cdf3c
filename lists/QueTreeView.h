#pragma once
// The singers of the Queue for singer rotation: a root entry "Queue" with one checked entry per
// customer in rotation order. It remembers the singer whose song was played last and answers who
// sings next. The frame rebuilds it whenever the Queue changes; entries are reordered by dragging
// them, and songs dropped on an entry open queue-entry dialogs for that singer.
//
// A rebuild tallies the Queue once through a table by singer and touches only the entries whose
// count, name or check changed, so it costs the Queue's length, not singers times entries; the
// notices of a burst (a crowd of phones, a restored Queue) come together in one rebuild.
#include <QString>
#include <QStringList>
#include <QTreeWidget>

#include "lists/ListFrameServices.h"

class CSongList;

// The private drag format of the tree's own entries (the dragged entry's label).
extern const char* const kQueTreeEntryMimeType;

namespace quetree {
// "[%d] %-40s" of the song count and the customer.
QString FormatLabel(int nCount, const QString& customer);
// The singer a label names: everything after its first blank, trailing blanks removed; empty for
// a label that does not begin with "[".
QString SingerOfLabel(const QString& label);
// Entry-list lines "%d|%s" (check value, label).
QString FormatEntry(int nCheck, const QString& label);
int CheckOfEntry(const QString& entry);
QString LabelOfEntry(const QString& entry);
// Position of the entry naming the singer, -1 when none (or the singer is empty).
int FindSinger(const QStringList& entries, const QString& singer);
// The singer rotation plays next: the first checked entry after the last-played singer (from the top
// when that singer is absent or last); empty when no checked entry follows, as the search does not wrap.
QString NextSinger(const QStringList& entries, const QString& played);
}  // namespace quetree

class CQueTreeView : public QTreeWidget {
    Q_OBJECT
public:
    explicit CQueTreeView(CListFrameServices* pServices = nullptr, QWidget* pParent = nullptr);

    void SetServices(CListFrameServices* pServices) { m_pServices = pServices ? pServices : &NullListFrameServices(); }
    // The root entry "Queue" (checked, expanded); inserted once by the rotation view.
    QTreeWidgetItem* InsertRootEntry();
    QTreeWidgetItem* RootEntry() const;
    // Appends a child of parent (null: the top level); returns the new entry.
    QTreeWidgetItem* InsertEntry(QTreeWidgetItem* pParent, const QString& text, bool bChecked = true);

    // Fills the entry list from the siblings starting at pFirst (null: the first singer) and returns the
    // position of the last-played singer in it, -1 when absent or none was played.
    int GetSingerEntries(QTreeWidgetItem* pFirst, QStringList& entries) const;
    QString GetNextSinger() const;
    QString GetPlayedSinger() const { return m_strPlayedSinger; }
    // Set by the frame for each song it opens while rotation is on.
    void SetPlayedSinger(const QString& singer) { m_strPlayedSinger = singer; }
    void UpdatePlayedSinger(int nFormerPosition);
    QString GetSelectedSinger() const;
    QString GetSelectedLabel() const { return m_strSelectedLabel; }

    // The frame's rebuild after the Queue changed (case 12): code 1 appends new singers checked, other
    // codes with the check value the customer list gives.
    void RebuildFromQueue(const CSongList& queue, int nCode);
    // The same, once the window's thread has handled the messages already waiting: the notices that
    // came meanwhile make one rebuild (new singers checked when any of them was code 1).
    void RequestRebuild(const CSongList* pQueue, int nCode);
    // Carries out a requested rebuild now (before the tree is asked who sings next).
    void FlushRebuild();
    bool IsRebuildPending() const { return m_pPendingQueue != nullptr; }
    // Internal drop: the entry at nFrom moves before the entry at nBefore (-1: to the top). Relabels,
    // posts case 12 code 5 and keeps the last-played singer valid.
    bool MoveEntry(int nFrom, int nBefore);
    // Songs dropped on an entry (null: the root): one queue-entry dialog per dragged record, last first,
    // with the entry's singer as customer. Returns the number of dialogs opened.
    int DropSongsOnEntry(QTreeWidgetItem* pTarget);
    // Singer entries (the root's children) in order.
    int SingerCount() const;
    QTreeWidgetItem* SingerAt(int n) const;
    // Extra row height added to the first item height seen (m_nTreeItemHeight when enabled).
    void SetExtraItemHeight(int nPixels);

protected:
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* pEvent) override;
    void dragMoveEvent(QDragMoveEvent* pEvent) override;
    void dropEvent(QDropEvent* pEvent) override;

private:
    void OnItemChanged(QTreeWidgetItem* pItem, int nColumn);
    void OnSelectionChanged();
    void SetChildrenChecked(QTreeWidgetItem* pItem, bool bChecked);
    void ApplyEntries(const QStringList& entries);
    // An entry's singer and count, kept in its data so a rebuild need not parse its label.
    static QString EntrySinger(const QTreeWidgetItem* pItem);
    static int EntryCount(const QTreeWidgetItem* pItem);
    void SetEntry(QTreeWidgetItem* pItem, const QString& singer, int nCount, bool bChecked);

    CListFrameServices* m_pServices;
    QString m_strPlayedSinger;
    QString m_strSelectedLabel;
    QTreeWidgetItem* m_pDropHilight = nullptr;
    int m_nItemHeight = -1;
    bool m_bApplying = false;
    const CSongList* m_pPendingQueue = nullptr;
    int m_nPendingCode = 0;
};
