#pragma once
// The songs of one list without a window: the records by value, the filtered-row index, the search
// and sort rules, numbering, row moves, the play cursor and the next-song choice. CRevListView holds
// one and draws it; tests drive it directly.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "lists/ItemInfo.h"
#include "lists/ListFrameServices.h"
#include "lists/SongSearchIndex.h"

// List ids set by the host.
constexpr int LIST_ID_QUEUE = 10;
constexpr int LIST_ID_WRITE = 11;
constexpr int LIST_ID_INTERLUDE = 12;
constexpr int LIST_ID_SUBLIST = -1;
constexpr int LIST_ID_LIBRARY = -2;
constexpr int LIST_ID_CLOUD = -3;

// Search fields.
enum SearchField {
    SEARCH_NONE = -1,
    SEARCH_TITLE = 1,
    SEARCH_ARTIST = 2,
    SEARCH_TITLE_ARTIST = 3,
    SEARCH_FILENAME = 4,
    SEARCH_INDEX = 5,
    SEARCH_ALBUM = 6,
    SEARCH_GENRE = 7,
    SEARCH_TRACK = 8,
    SEARCH_YEAR = 9,
    SEARCH_CUSTOMER = 10
};

// Move operations of MoveItemByNumber.
enum MoveOperation { MOVE_REMOVE = 0, MOVE_UP, MOVE_DOWN, MOVE_TOP, MOVE_END };

class CSongList {
public:
    explicit CSongList(int nListId = LIST_ID_SUBLIST);
    ~CSongList();
    CSongList(const CSongList&) = delete;
    CSongList& operator=(const CSongList&) = delete;

    void SetServices(CListFrameServices* pServices);
    CListFrameServices& Services() const { return *m_pServices; }

    int GetListId() const { return m_nListId; }
    void SetListId(int nListId) { m_nListId = nListId; }
    bool IsQueue() const { return m_nListId == LIST_ID_QUEUE; }
    // Lists whose rows carry a check box (the interlude list).
    bool HasCheckBoxes() const { return m_nListId == LIST_ID_INTERLUDE; }
    // File mode: a drag out gives plain file lines (sublists, library and cloud lists).
    bool IsFileMode() const { return m_bFileMode; }
    void SetFileMode(bool bOn) { m_bFileMode = bOn; }
    void SetListFile(const QString& path) { m_strListFile = path; }
    QString GetListFileName() const { return m_strListFile; }

    // ---- records and rows --------------------------------------------------------------------
    int GetItemCount() const { return static_cast<int>(m_items.size()); }
    const std::vector<_ITEMINFO>& Items() const
    {
        FlushFlags();
        return m_items;
    }
    // Shown rows: the filter rows while the search is on, else every record.
    int GetShownCount() const;
    // Row -> record position; a row beyond the filter index maps to itself.
    int MapRowToItem(int nRow) const;
    // Record position -> shown row, -1 when it is not shown.
    int MapItemToRow(int nPos) const;
    // The record at a shown row with its pending file check run first; null beyond the end.
    _ITEMINFO* GetItemAtRow(int nRow);
    // The record at a position, as it is (no file check); null beyond the end.
    const _ITEMINFO* ItemAt(int nPos) const;
    _ITEMINFO* MutableItemAt(int nPos);
    const std::vector<int>& FilterRows() const { return m_filterRows; }

    // Inserts a copy at a position (clamped to the end); the copy gets this list's id and never
    // takes over the source's attachments. Returns the position used.
    int InsertItem(int nPos, const _ITEMINFO& item);
    int AppendItem(const _ITEMINFO& item) { return InsertItem(GetItemCount(), item); }
    // Moves a record in (the list takes over its attachments). Returns the position used.
    int AdoptItem(int nPos, _ITEMINFO&& item);
    // Many records at once at the end, stamped with the list id (loading a list).
    void AppendItems(std::vector<_ITEMINFO>&& items);
    // Removes records (any order, duplicates ignored), freeing what they own.
    void RemoveItems(std::vector<int> positions);
    void RemoveItem(int nPos) { RemoveItems({nPos}); }
    // Deleting rows as a command does: web clients told (Queue, link up, no drop row), records
    // freed, the Queue filter re-applied and the frame told.
    void DeleteRows(std::vector<int> positions, bool bDropRowSet);
    // Empties the list; the search ends unless it is a customer search.
    void DeleteAllItems();

    // ---- search ------------------------------------------------------------------------------
    bool IsSearchOn() const { return m_bSearchOn; }
    int GetSearchField() const { return m_nSearchField; }
    QString GetSearchText() const { return m_strSearchText; }
    void SearchItems(int nField, const QString& text);
    void ClearSearch();
    // For the Queue with the search on, runs the stored search again.
    void ReapplyQueueFilter();
    // Runs the stored search again for any list (after rows changed under it).
    void ReapplySearch();

    // ---- sort --------------------------------------------------------------------------------
    int GetSortColumn() const { return m_nSortColumn; }
    bool IsSortAscending() const { return m_bSortAscending; }
    static bool IsSortableColumn(int nColumn);
    // A click on a column header: column 0 toggles the check-all state; a sortable column sorts
    // (the same column again flips the direction). Returns true when rows changed.
    bool OnColumnClick(int nColumn);
    // Sorts by a column in a direction (with the search on only the filter rows move).
    void SortByColumn(int nColumn, bool bAscending);
    bool GetCheckAll() const { return m_bCheckAll; }

    // ---- numbering and rows -----------------------------------------------------------------
    int GetMaxIndexNumber() const;
    // Mode 1: from the first row on, "%06d" (or "%d (...)") of the start number, one up per row;
    // start number 0 takes the 1-based row position. Other modes close the gaps.
    void RenumberItems(int nMode, int nFirstRow = 0, int nStartNumber = 0);
    // Closes the gaps in the numbering: the numbered records get 1..n by rank of their number
    // (list order among equal numbers), keeping any "(...)" part.
    void CloseGaps();
    bool MoveItemByNumber(int nSongNumber, int nOperation);
    bool RemoveItemByNumber(int nNumber, int nPair);
    bool RemoveItemById(LONGLONG llId);
    void ReorderByIdList(const std::vector<LONGLONG>& ids);
    int InsertRemoteItem(int nPos, const _ITEMINFO& item);
    bool SetItemField(int nRow, int nKind, const QString& text);
    QString GetCellText(int nRow, int nKind);
    bool IsItemMarked(int nPos) const;
    void SetItemMarked(int nPos, bool bOn);
    int FindCloudItem(int nCloudNumber) const;
    // First row whose index number equals the number, highlighted (all others cleared); -1 when none.
    int HighlightNumber(int nNumber);
    void ClearHighlight();

    // ---- commands ----------------------------------------------------------------------------
    // "Duplicate index : a,b" or "No duplicate indexes.".
    QString CheckDuplicateIndexes() const;
    // Index text of each record becomes the number at the start of its file name.
    void IndexWithFilename(const std::vector<int>& positions);
    void ExchangeTitleArtist(const std::vector<int>& positions);
    bool SetLanguage(const std::vector<int>& positions, const QString& code);
    // Naming by pattern: parts such as "{Title}", "{Artist}", "{Album}", "{Track}" with separator
    // texts between them; returns false when neither title nor artist is in the pattern.
    bool NameFromPattern(const QStringList& pattern, const std::vector<int>& positions);

    // ---- file check and paths ----------------------------------------------------------------
    // TRUE when the record's media file is found; runs the check when pending.
    bool LocateItemFile(int nPos);
    QString ResolveItemPath(int nPos);
    QString GetItemPath(int nPos);
    QString ResolveMediaFileName(const _ITEMINFO& item) const;

    // ---- play cursor and next song -----------------------------------------------------------
    // Cursor record position, -1 when none.
    int GetPlayCursor() const;
    void ClearPlayCursor();
    // Makes a record the cursor (stamping its list id); -1 clears it.
    void SetPlayCursor(int nPos);
    int ChooseNextIndex(int nCursor, int nCount);
    bool HasNextSong() const;
    HRESULT GetNextSongFile(QString& path);
    HRESULT GetPrevSongFile(QString& path);
    HRESULT GetNextMarkedFile(QString& path);
    // Moves the cursor and asks the frame to open and play (false when nothing was played).
    bool PlayItem(int nRow);
    bool PlayInterludeItem(int nRow);
    int DeletePlayListCursor();
    QString GetLastPath() const { return m_strPath; }
    // The random source of the next-song choice (rand() by default; tests pass their own).
    void SetRandom(std::function<int()> random) { m_random = std::move(random); }

    // ---- upcoming songs --------------------------------------------------------------------
    int FormatUpcomingSongs(int nStartRow, QStringList& lines, int nCount);
    QString FormatTemplateField(int nRow, const QString& name, int nSeconds);

    // ---- adding songs (SongListAdd.cpp) -------------------------------------------------------
    // A copy of another list's record, by the source class's rules; false when nothing was added.
    bool InsertItemFromSource(const QString& sourceClass, int nPos, const _ITEMINFO& source, const QString& customer);
    // A record built from up to eleven text fields (full path, title, artist, index, file, folder,
    // album, settings, date, extra, language); false when nothing was added.
    bool InsertItemFromFields(int nPos, const QStringList& fields, const QString& customer, bool bHasCustomer);
    // A copy with index text "%d (%06d)" of the position and the record's song number.
    int InsertItemAt(int nPos, const _ITEMINFO& item);
    // Cloud or library records appended as they are numbered ("%06d" from the largest when empty).
    void AppendNumberedItems(const std::vector<_ITEMINFO>& items);
    // A media file of a folder appended with its title and artist from its tags (the file name when
    // it has none), index "%06d" of the largest index number plus one. Returns the position.
    int AddMediaFile(const QString& file, const QString& folder);
    // WM_QUEUE_ADD_ITEM: an item line (no record) or "source|customer" with a record. Only the Queue acts.
    bool OnQueueAddItem(const QString& text, const _ITEMINFO* pItem);
    QString GetLastQueueCustomer() const { return m_strQueueCustomer; }

    // Drag state a drop or paste works with (rows as shown; -1 when unset).
    struct DropState {
        int nDropRow = -1;
        int nPastePos = -1;
        std::vector<int> selectedRows;  // rows selected at drag start, in order
        int nSourceListId = -1;
        QString strSourceName;
    };
    // Adds texts to this list: item lines from a list of the same host (internal), or paths and
    // file-drop lines. Returns the number of records added.
    int AddItemsFromLines(bool bInternal, const QStringList& lines, DropState& state);
    // The summed sizes of folder plus each ";"-separated file name that exists.
    LONGLONG GetSongFilesSize(const QString& folder, const QString& files) const;
    // The list's mutex: taken by the queue-add handler, the Queue's re-filter and the adding of
    // dropped or pasted lines; recursive for its owner.
    std::recursive_mutex& Mutex() { return m_mutex; }

    // ---- list files (SongListFile.cpp) --------------------------------------------------------
    // Loads a song-list text file in place of the records (files are looked for when first needed).
    // False with the reader's error text when the file cannot be read; the records stay as they were.
    bool LoadListFile(const QString& path, QString* pError = nullptr);
    // Appends the records of a list file; returns the number added, -1 when it cannot be read.
    int AppendListFile(const QString& path, QString* pError = nullptr);
    // Writes every record as a Unicode playlist (replacing the file atomically).
    bool SaveListFile(const QString& path) const;

    // The Queue's customers for the singer tree: "%s|%d|%s" (check value, song count, customer) per
    // distinct customer in order of first appearance; the check value is the one of the singer's
    // entry in the entry list ("%d|label" lines), "1" when it has none.
    void GetCustomerList(QStringList& lines, const QStringList& entries) const;

    // ---- cloud catalogue (CloudImport.cpp) -------------------------------------------------------
    // The records become one cloud song per catalogue entry ("kca": an array of song objects; "ptk":
    // an object whose "items" are rows). Returns the number imported; 0 when the text does not parse,
    // and the records are then kept.
    int ImportCloudCatalogObjects(const QByteArray& utf8);
    int ImportCloudCatalogRows(const QByteArray& utf8);
    // Copies of the records, each numbered "%06d" of base + its cloud number; returns the former count.
    int AppendNumberedItems(int nBase, const std::vector<_ITEMINFO>& items);

    // ---- playlist files (PlaylistFile.cpp) ------------------------------------------------------
    // By extension: ".mpl" archive or ".txt" text playlist (through the juke cache); a path ending
    // in "\dummy" empties the list and forgets its file. A file that cannot be read or parsed leaves
    // the records as they were (the error is shown through the frame). True when something loaded.
    bool LoadPlaylistFile(const QString& path);
    BOOL LoadMplFile(const QString& path);
    BOOL LoadJukeFile(const QString& path);
    // ".txt": the text playlist; any other name: the archive. 1 when written, 0 otherwise (an empty
    // list writes nothing). Both replace the file atomically.
    int SavePlaylistFile(const QString& path);
    int SaveTextListFile(const QString& path);
    // The list was loaded from (or saved as) a Unicode text list.
    bool IsTextList() const { return m_bTextList; }
    void SetTextList(bool bOn) { m_bTextList = bOn; }
    // Drive letters noted when a text playlist was loaded (the file search of other drives).
    QString GetLoadDriveLetters() const { return m_strDriveLetters; }

    // Repaints and tells the frame (case 8, code 4); the Queue first switches the reserve mode on.
    void RefreshList();
    // Called after every change of rows, so a view can reset its model.
    void SetChangeHook(std::function<void()> hook) { m_changed = std::move(hook); }
    // Called after every change of rows as well, for the owner of what the list keeps on disk (the
    // frame saves the Queue); apart from the view's hook so that neither replaces the other.
    void SetContentHook(std::function<void()> hook) { m_contentChanged = std::move(hook); }

private:
    // Moves the play cursor to the row once it gives a path (a failed step keeps the cursor): S_OK and the path.
    HRESULT PlayCursorTo(int nRow, QString& path);
    bool PassesSearch(const _ITEMINFO& item, int nField, const std::u16string& text, int nNumber) const;
    void RunSearch(int nField, const QString& text, bool bNarrow);
    void RunTextSearch(int nField, const QString& lower, bool bNarrow);
    // The shown, filtered-out and highlighted flags a search or its end gives the records are set in
    // each record only when it is next read or changed (a keystroke in a large list touches no record).
    enum class FlagPlan : unsigned char { NONE, SEARCH, CLEAR };
    void ApplyFlags(size_t nPos) const;
    void FlushFlags() const;
    void SetFlagPlan(FlagPlan plan, const std::vector<int>& excluded);
    void Changed();
    void ShiftAfterInsert(int nPos);
    int LocateCursor() const;
    bool RunFileCheck(_ITEMINFO& item) const;
    void RunPendingFileCheck(_ITEMINFO& item) const;
    _ITEMINFO MakeCloudItem(const QString& code, int nNumber, const QString& fileName, const QString& folder) const;
    void NumberInListOrder();
    void AnnounceToWeb(_ITEMINFO& item, const _ITEMINFO& source);
    int AppendRecordLines(const QString& path, const std::vector<QStringView>& lines);
    // The record lines of a list file, as views of text; false (logged, the error in pError) when the
    // file cannot be read as a list.
    static bool ReadRecordLines(const QString& path, QString& text, std::vector<QStringView>& lines, QString* pError);
    // Record j takes record order[j] (a permutation of all records).
    void PermuteRecords(const std::vector<int>& order);
    bool CheckFieldFile(const _ITEMINFO& item) const;

    int m_nListId;
    bool m_bFileMode = false;
    CListFrameServices* m_pServices;
    std::vector<_ITEMINFO> m_items;
    bool m_bSearchOn = false;
    std::vector<int> m_filterRows;
    int m_nSearchField = SEARCH_NONE;
    QString m_strSearchText;
    // The filter rows are exactly the result of the stored search (no rows changed since), so a
    // longer text can be searched within them.
    bool m_bResultCurrent = false;
    // Records holding every word of the stored search text (text fields only), in list order.
    std::vector<int> m_candidateRows;
    // False only when no record can carry ITEM_HIGHLIGHTED (a narrowing search then skips the rest).
    bool m_bMayHaveHighlight = true;
    CSongSearchIndex m_searchIndex;
    // The vectors the search before this one left, filled again by the next.
    CSongSearchIndex::Result m_searchScratch;
    // The flags still to be given: under plan SEARCH a record passes when its mark is the generation;
    // a record whose stamp is the generation has them already.
    mutable FlagPlan m_flagPlan = FlagPlan::NONE;
    mutable std::vector<std::uint32_t> m_flagStamp;
    std::vector<std::uint32_t> m_passMark;
    std::uint32_t m_nFlagGen = 0;
    bool m_bSortAscending = true;
    int m_nSortColumn = 0;
    bool m_bCheckAll = false;
    QString m_strListFile;
    bool m_bTextList = false;
    QString m_strDriveLetters;
    mutable int m_nCursor = -1;
    QString m_strPath;
    std::function<int()> m_random;
    std::function<void()> m_changed;
    std::function<void()> m_contentChanged;
    QString m_strQueueCustomer;
    std::recursive_mutex m_mutex;
};
