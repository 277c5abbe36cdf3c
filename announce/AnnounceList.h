#pragma once
// What the advert, picture and message lists share: their rows (heap _ITEMINFO records held by
// pointer in row order, freed with the row), the current row, the check boxes, typed number entry,
// the row comparator, the deletion of selected rows, the thumbnails and the refresh notice. Plain
// logic without a window; the list views hold one and draw it.
#include <QImage>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

#include "announce/AnnounceServices.h"
#include "lists/ItemInfo.h"

// Row kinds (the record's icon field).
constexpr int ANNOUNCE_KIND_MISSING = 0;
constexpr int ANNOUNCE_KIND_VIDEO = 1;
constexpr int ANNOUNCE_KIND_CAMERA = 2;
constexpr int ANNOUNCE_KIND_PICTURE = 3;  // and above: the index of the row's thumbnail

// The folder of camera rows ("//Device/Extneral Video" with every "/" made "\").
inline constexpr char16_t kCameraFolder[] = u"\\\\Device\\Extneral Video";

// What the advert and message rows keep beside their fields: the schedule text and the repeat due
// tick (64-bit milliseconds of the list's clock, 0 = not armed).
class CStdioFileEx;

class CAnnounceRowData : public CItemAttachment {
public:
    QString strSchedule;
    std::uint64_t nDueTickMs = 0;
};

class CAnnounceList {
public:
    explicit CAnnounceList(int nRefreshCode, CAnnounceServices* pServices = nullptr);
    virtual ~CAnnounceList();
    CAnnounceList(const CAnnounceList&) = delete;
    CAnnounceList& operator=(const CAnnounceList&) = delete;

    void SetServices(CAnnounceServices* pServices) { m_pServices = pServices ? pServices : &NullAnnounceServices(); }
    CAnnounceServices& Services() const { return *m_pServices; }
    // Called after every change the list makes (the view repaints).
    void SetChangedHandler(std::function<void()> fn) { m_fnChanged = std::move(fn); }

    int GetItemCount() const { return static_cast<int>(m_arrRows.size()); }
    _ITEMINFO* GetRow(int nRow) const;
    const std::vector<_ITEMINFO*>& Rows() const { return m_arrRows; }
    QString GetCurrentListFile() const { return m_strListFile; }

    static QString RowFullPath(const _ITEMINFO& item) { return itemlist::Text(item.szTitle); }
    static QString RowSeconds(const _ITEMINFO& item) { return itemlist::Text(item.szArtist); }
    static QString RowIndex(const _ITEMINFO& item) { return itemlist::Text(item.szIndex); }
    // Rows are numbered "%03d" from 1.
    static QString Index3(int n) { return QString::asprintf("%03d", n); }
    static int RowKind(const _ITEMINFO& item) { return item.nIcon; }
    static CAnnounceRowData* RowData(const _ITEMINFO& item);

    // Check boxes (flag 0x80); a row of kind 0 (file missing) stays unchecked.
    bool IsChecked(int nRow) const;
    void SetChecked(int nRow, bool bChecked);
    // Header column 0: toggles the check-all state and gives it to every row; the new state.
    bool ToggleCheckAll();
    bool GetCheckAllState() const { return m_bCheckAll; }

    // The first row with flag 0x10, or -1.
    int GetCurrentItem() const;
    // Moves flag 0x10 to the row (-1: no current row).
    void SetCurrentRow(int nRow);

    // Deletes a row (only rows with flag 0x01 or 0x02) and frees its record.
    bool DeleteRow(int nRow);
    void DeleteAllRows();
    // Deletes the given rows; each deleted row above the drop row lowers it by one.
    void DeleteSelectedRows(std::vector<int> arrRows);
    // Where rows pasted or dropped inside the list go: a drop moves the selected rows away first and
    // takes the drop row, else nRequested (when set), else the end. Both marks are cleared.
    int TakeInternalInsertPosition(int& nRequested);
    // The index text a pasted row keeps, or the next free number when a row has it already.
    QString UniquePastedIndex(const QString& strIndex) const;

    // Typed number entry: flag 0x20 on the first row whose index reads as the number (none for 0);
    // returns that row or -1.
    int JumpToNumber(int nNumber);
    // The end of number entry: clears flag 0x20 and returns the row that carried it (-1 when none).
    int EndNumberEntry();

    // Header click on column 1 (index) or 2 (path or message): the same column again reverses the
    // direction, another sorts ascending. The rows are reordered.
    void SortByColumn(int nColumn);
    int GetSortColumn() const { return m_nSortColumn; }
    bool IsSortAscending() const { return m_bSortAscending; }
    // The shared comparator: a leading U+FEFF skipped, case ignored.
    static int CompareListRows(const _ITEMINFO& a, const _ITEMINFO& b, int nColumn);

    // Redraw and tell the frame to update the panel buttons (case 8).
    void Refresh();

    // Interval cell: a text whose leading number is not 0 is taken as typed.
    bool SetIntervalText(int nRow, const QString& strText);
    // Dropped, pasted or moved entries (internal: this list's own row texts).
    virtual void AddFiles(bool bInternal, const QStringList& arrTexts) = 0;
    // The row texts of the given rows, in the form AddFiles takes back.
    virtual QStringList BuildRowTexts(const std::vector<int>& arrRows) const = 0;
    // A drop of shell files: lists of their own go to the source tree, the rest to AddFiles.
    void HandleDroppedFiles(const QStringList& arrFiles);
    // The end of typed number entry; a committed entry acts on the row that matched.
    void FinishNumberEntry(bool bCommitted);

    // Thumbnails: 0 missing file, 1 video, 2 camera, then one per picture row.
    const std::vector<QImage>& Thumbnails() const { return m_arrThumbnails; }

    // Splitting and joining the stored paths of rows.
    static void SplitFullPath(const QString& strPath, QString& strFolder, QString& strName);
    static QString JoinFullPath(const QString& strFolder, const QString& strName);
    // The last four characters name a picture (".bmp", ".jpg", ".tag", ".png", and ".tga", ".jpeg").
    static bool IsPictureFileName(const QString& strName);
    // A path holding "|" or a line break cannot live in a "|"-separated row text.
    static bool IsStorablePath(const QString& strPath);
    // A list path that stands for a new, empty list (ends "\dummy" or "/dummy").
    static bool IsDummyListPath(const QString& strPath);
    // Dropped shell files that are lists of their own: a playlist (".mpl"), an image list (".zml") or
    // a call-message list (a ".txt" whose first line holds "zemo call") is handed to the frame's source
    // tree and the drop ends (true). Otherwise the other files are returned for adding.
    bool RouteDroppedListFiles(const QStringList& arrFiles, QStringList& arrOthers);
    // A ".txt" whose first line holds "zemo call".
    static bool IsCallMessageListFile(const QString& strPath);
    static bool HasTxtExtension(const QString& strPath)
    {
        return strPath.right(4).compare(QStringLiteral(".txt"), Qt::CaseInsensitive) == 0;
    }

    // Members as the views and the frame know them.
    QString m_strListFile;
    QString m_strListFolder;
    QString m_strShowRequest;
    int m_bStepBack = 0;
    int m_nDropRow = -1;
    int m_nLastFocused = -1;
    // The rows the view has selected (a drop inside the list moves them).
    std::vector<int> m_arrSelection;

protected:
    // What a committed number entry does with its row.
    virtual void ActOnRow(int nRow) {}
    // Reads the "|" rows of a Unicode text list whose header names strType, in file order, handing
    // each row's fields to fnRow; comment lines and lines without "|" are passed over. A list of
    // another kind is refused with a message (false), as is a file that cannot be opened. Leading
    // blanks are always dropped, trailing ones only with bTrimEnds.
    bool ReadRowLines(const QString& strPath, const QString& strType, bool bTrimEnds,
                      const std::function<void(const QStringList& arrFields)>& fnRow);
    // Writes every row as fnLine gives it, between the header (unless appending) and the closing ";"
    // line, and makes the file the list's own; strFailure is shown when it cannot be written.
    bool WriteRowLines(const QString& strPath, bool bAppend, const QString& strHeader, const QString& strFailure,
                       const std::function<QString(int nRow, const _ITEMINFO& item)>& fnLine);
    // A zeroed record with flags 0x01 | 0x04 and search options 16.
    static _ITEMINFO* NewRecord();
    void InsertRecord(int nPosition, _ITEMINFO* pItem);
    // Looks up the media of a row: kind, size, found flag, thumbnail; a video's length through
    // fnVideoSeconds (gets the duration in 1/100 s, -1 when unreadable; returns the interval text).
    void ProbeRowMedia(_ITEMINFO& item, const std::function<QString(int)>& fnVideoSeconds);
    void SetListFile(const QString& strPath);
    static void FreeRecord(_ITEMINFO* pItem);
    // Opens an existing list file for appending in the encoding it already has, so appended text
    // never mixes UTF-16 into a UTF-8 or 8-bit file.
    static bool OpenListForAppend(CStdioFileEx& file, const QString& strPath);

    std::vector<_ITEMINFO*> m_arrRows;
    std::vector<QImage> m_arrThumbnails;
    CAnnounceServices* m_pServices;
    std::function<void()> m_fnChanged;
    int m_nRefreshCode;
    int m_nSortColumn = 0;
    bool m_bSortAscending = true;
    bool m_bCheckAll = false;
};
