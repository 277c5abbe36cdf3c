#pragma once
// The played-songs history: the rows of the history file with their sort, column-sort tree and
// groups, and the file operations (append a played song, new, load, export). A plain class; the
// history list view (CSqlListView) holds one and draws it.
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

#include "library/history/HistoryTree.h"
#include "lists/ListFrameServices.h"

class CHistoryList {
public:
    explicit CHistoryList(CListFrameServices* pServices = nullptr);
    ~CHistoryList();
    CHistoryList(const CHistoryList&) = delete;
    CHistoryList& operator=(const CHistoryList&) = delete;

    void SetServices(CListFrameServices* pServices) { m_pServices = pServices; }
    // Called after every change of rows (the view resets its model and repaints).
    void SetChangedCallback(std::function<void()> fn) { m_fnChanged = std::move(fn); }

    void SetFilePath(const QString& strPath) { m_strLoadFile = strPath; }
    QString GetFilePath() const { return m_strLoadFile; }
    // The default file: "History\History.txt" in the documents folder.
    static QString DefaultFilePath();

    // The main window's entry for a song that played ten seconds (customer|title|artist|file|folder|
    // album|ctrl+memo|info|lang=code). Nothing happens when the file is missing or cannot be written.
    void AppendPlayedSong(const QString& strLine);
    void AppendPlayedSong(const QString& strLine, const QDateTime& when);
    // Restarts the file at the list's own path with its header and empties the list.
    BOOL CreateHistoryFile(const QString& strUnused = QString());
    // Adds the rows of a history file (callers empty the list first).
    BOOL LoadHistoryFile(const QString& strPath);
    // Appends every row to another, existing history file, then a ";" line.
    BOOL ExportHistoryFile(const QString& strPath);
    bool InsertHistoryRow(int nPosition, const QStringList& values);
    // A copy of another list's entry (without what it owns), numbered "%06d" of its position + 1.
    void InsertRowCopy(const QString& strSource, int nPosition, const _ITEMINFO& entry);
    void DeleteAllItems();
    // Removes the entries of the given item indexes.
    void RemoveItems(std::vector<int> items);

    int GetItemCount() const { return static_cast<int>(m_items.size()); }
    const _ITEMINFO* GetItem(int n) const;
    _ITEMINFO* GetItem(int n);

    // Control rows: the tree rows while the tree is shown, else one row per item.
    int GetRowCount() const;
    int ItemOfRow(int nRow) const;
    // The text of a cell: empty for an open group row of the tree; column 0 the tree's label.
    QString GetRowText(int nRow, int nColumn) const;

    // A header click: columns 1-9 and 11. Returns whether the list was sorted.
    bool OnColumnClick(int nColumn);
    int GetSortColumn() const { return m_nSortColumn; }
    bool IsAscending() const { return m_bAscending; }
    void SortItems(int nColumn, bool bAscending);
    CHistoryTree& Tree() { return m_tree; }
    const CHistoryTree& Tree() const { return m_tree; }
    // A click on the box of a tree row.
    bool ClickTreeRow(int nRow);

    // The group view by a column: the item array sorted by it, the distinct keys in order of first
    // appearance with the items of each. The view shows them where it can.
    struct Group {
        QString strHeader;  // "%s : %i items"
        std::vector<int> items;
    };
    std::vector<Group> ShowGroupView(int nColumn);
    int m_nGroupByColumn = -1;

    // The error of the last operation that failed (the text a message box shows), or empty.
    QString GetLastError() const { return m_strLastError; }

    // Redraws (through the changed callback) and tells the main window (case 8, code 5).
    void RefreshList();

private:
    // While the tree is shown, a changed item set is sorted again and the tree rebuilt, so that no
    // row stands for a wrong item.
    void ItemsChanged();
    CListFrameServices& Services() const;

    CListFrameServices* m_pServices = nullptr;
    std::function<void()> m_fnChanged;
    HistoryItems m_items;
    CHistoryTree m_tree;
    QString m_strLoadFile;
    QString m_strLastError;
    int m_nSortColumn = 0;
    bool m_bAscending = true;
};
