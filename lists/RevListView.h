#pragma once
// The common song-list view: a QTableView over a thin model of the CSongList it owns by value. It adds
// the window side: columns and their saved layout, the column menu, sorting by header clicks, the
// context-menu commands, in-place edits, jump to number, clipboard and drag and drop, the
// queue-add message and the request commands.
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTableView>
#include <QUrl>

#include <functional>
#include <memory>
#include <vector>

#include "lists/RevListModel.h"
#include "lists/SongList.h"
#include "platform/Messages.h"
#include "shell/controls/InPlaceEdit.h"

class CColorHeaderCtrl;
class QLineEdit;
class QMenu;
class QMimeData;

// The payload of WM_QUEUE_ADD_ITEM: an item line (no record), or "source class|customer" with a copy
// of a song record that the receiving list takes over.
struct CQueueAddItem {
    QString strText;
    bool bHasItem = false;
    _ITEMINFO item{};
};

// The private clipboard and drag format: item lines, one a line.
extern const char* const kListItemsMimeType;

// Command ids of the context menu, the column menu and the request row.
enum ListCommand {
    ID_EDIT_CUT = 57635,
    ID_EDIT_COPY = 57634,
    ID_EDIT_PASTE = 57637,
    ID_EDIT_SELECT_ALL = 32782,
    ID_LIST_DELETE = 1003,
    ID_LIST_CLOUD_BUFFERING = 32839,
    ID_LIST_EXCHANGE = 32871,
    ID_LIST_CHECK = 32844,
    ID_LIST_INDEX = 32792,
    ID_LIST_INDEX_START = 32794,
    ID_LIST_INDEX_FILENAME = 32796,
    ID_LIST_FILENAMING = 32797,
    ID_LIST_TO_QUEUE = 32829,
    ID_LIST_TO_WRITE = 32830,
    ID_LIST_REFRESH = 32789,
    ID_LANG_FIRST = 32859,
    ID_LANG_LAST = 32869,
    ID_COLUMN_FIRST = 12003,
    ID_COLUMN_DEFAULT = 12024,
    ID_COLUMN_WIDTH = 12025,
    ID_REQUEST_ACCEPT = 32855,
    ID_REQUEST_REJECT = 32856,
    ID_REQUEST_CANCEL = 32857,
    ID_REQUEST_BUTTON = 9030
};

// The language code of a language command, empty for other ids.
QString LanguageOfCommand(int nId);

// A request record's button (its attachment object): the answer text it shows.
class CRequestButton : public CItemAttachment {
public:
    QString strText;
};

class CRevListView : public QTableView, public platform::CMessageWindow {
    Q_OBJECT
public:
    explicit CRevListView(int nListId = LIST_ID_SUBLIST, CListFrameServices* pServices = nullptr,
                          QWidget* pParent = nullptr);
    ~CRevListView() override;

    CSongList& List() { return m_list; }
    const CSongList& List() const { return m_list; }
    CRevListModel& Model() { return m_model; }
    int GetListId() const { return m_list.GetListId(); }
    void SetListId(int nListId) { m_list.SetListId(nListId); }
    void SetServices(CListFrameServices* pServices);

    // The list's operations as the frame and the host call them on the view.
    HRESULT GetNextSongFile(QString& path) { return m_list.GetNextSongFile(path); }
    HRESULT GetPrevSongFile(QString& path) { return m_list.GetPrevSongFile(path); }
    HRESULT GetNextMarkedFile(QString& path) { return m_list.GetNextMarkedFile(path); }
    BOOL HasNextSong() const { return m_list.HasNextSong() ? TRUE : FALSE; }
    bool PlayItem(int nRow) { return m_list.PlayItem(nRow); }
    bool PlayInterludeItem(int nRow) { return m_list.PlayInterludeItem(nRow); }
    int GetPlayCursor() const { return m_list.GetPlayCursor(); }
    int DeletePlayListCursor() { return m_list.DeletePlayListCursor(); }
    int FindCloudItem(int nCloudNumber) const { return m_list.FindCloudItem(nCloudNumber); }
    int InsertItemAt(int nPos, const _ITEMINFO& item) { return m_list.InsertItemAt(nPos, item); }
    int InsertRemoteItem(int nPos, const _ITEMINFO& item) { return m_list.InsertRemoteItem(nPos, item); }
    bool RemoveItemById(LONGLONG llId) { return m_list.RemoveItemById(llId); }
    void ReorderByIdList(const std::vector<LONGLONG>& ids) { m_list.ReorderByIdList(ids); }
    bool RemoveItemByNumber(int nNumber, int nPair) { return m_list.RemoveItemByNumber(nNumber, nPair); }
    bool MoveItemByNumber(int nSongNumber, int nOperation) { return m_list.MoveItemByNumber(nSongNumber, nOperation); }
    void AppendNumberedItems(const std::vector<_ITEMINFO>& items) { m_list.AppendNumberedItems(items); }
    int FormatUpcomingSongs(int nStartRow, QStringList& lines, int nCount)
    {
        return m_list.FormatUpcomingSongs(nStartRow, lines, nCount);
    }
    void SearchItems(int nField, const QString& text)
    {
        m_list.SearchItems(nField, text);
        scrollToTop();
        RefreshList();
    }
    void ClearSearch()
    {
        m_list.ClearSearch();
        scrollToTop();
        RefreshList();
    }
    void DeleteAllItems() { m_list.DeleteAllItems(); }
    // Playlist files: ".mpl" or ".txt" by extension; the view refits its columns after a load.
    bool LoadListFile(const QString& path);
    int SaveListFile(const QString& path) { return m_list.SavePlaylistFile(path); }
    int SaveTextListFile(const QString& path) { return m_list.SaveTextListFile(path); }
    QString GetListFileName() const { return m_list.GetListFileName(); }

    // Columns, header images, styles and the saved layout; called once by the host after the id is set.
    void OnInitialUpdate();
    bool IsInitialised() const { return m_bInitialised; }
    // Rows are the font's height plus the extra list row height of the settings (0 when not enabled).
    void SetExtraRowHeight(int nPixels);

    // ---- header layout ---------------------------------------------------------------------
    void SaveHeaderLayout();
    void RestoreHeaderLayout();
    int SetColumnVisible(int nColumn, bool bShow);
    bool IsColumnShown(int nColumn) const;
    int GetColumnSavedWidth(int nColumn) const;
    void ApplyColumnVisibility();
    void AutoSizeColumns();
    // The same once the messages already waiting are handled, and not before the list is shown: the
    // widths are measured over the rows, which a song added per message would make a cost per song.
    void RequestAutoSizeColumns();
    // With auto width on, widens Index, Title and Artist to their longest shown text (up to a third of
    // the list), so that the columns a song is found by are read whole.
    void FitKeyColumns();
    void ApplyDefaultLayout();
    bool IsAutoWidth() const { return m_bAutoWidth; }
    // The column menu as it would be shown (the caller owns it).
    QMenu* BuildColumnMenu(QWidget* pParent);
    void OnColumnMenuCommand(int nId);

    // ---- rows and commands -------------------------------------------------------------------
    // Selected rows as shown, ascending.
    std::vector<int> SelectedRows() const;
    void SelectRows(const std::vector<int>& rows);
    QMenu* BuildContextMenu(QWidget* pParent);
    // Runs a context-menu command; false when it is not one of the list's or is disabled now.
    bool OnCommand(int nId);
    bool IsCommandEnabled(int nId) const;
    void RefreshList();
    void ScrollToRow(int nRow);
    // Commits an in-place edit of a cell (row as shown, column = field kind).
    void CommitEdit(int nRow, int nColumn, const QString& text);
    // Opens the in-place editor on a cell; columns narrower than five pixels are not edited.
    bool BeginCellEdit(int nRow, int nColumn);
    // Jump to number: typed digits highlight the first record with that index number; ending plays it.
    void BeginJumpToNumber(const QString& firstDigit);
    void EndJumpToNumber(bool bPlay);
    CInPlaceEdit* JumpEdit() const { return m_pJumpEdit; }

    // ---- clipboard and drops -------------------------------------------------------------------
    // The drag/copy data of the selected rows (every row when bAll).
    QMimeData* MakeMimeData(bool bAll = false) const;
    void CopyToClipboard();
    void PasteFromClipboard();
    // A drop or paste: bInternal for data this view made itself. Returns whether anything was handled.
    bool OnDropData(const QMimeData* pData, bool bInternal, int nDropRow = -1);
    // Names dropped from elsewhere (files, or the item lines of a list without files). With bOurs the
    // frame's drag-source text and records say what was dragged (fallbackSource names the source
    // when the frame holds no text). The number added; -1 when a list file was opened instead.
    int DropNames(QStringList names, bool bOurs, const QString& fallbackSource = QString(), bool bPaths = false);
    // Where set, the files and folders of a drop or paste that no song list made (a file manager, the
    // file browser) go here instead, with their paths: the library reads their songs and keeps them.
    // The number of songs added.
    std::function<int(const QStringList& arrPaths)> m_fnAddDroppedFiles;
    int GetPastePosition() const { return m_state.nPastePos; }
    // The effect of dropping files from elsewhere.
    Qt::DropAction DropActionForFiles(const QList<QUrl>& urls, Qt::KeyboardModifiers modifiers) const;
    void SetPastePosition(int nRow) { m_state.nPastePos = nRow; }

    // ---- requests ------------------------------------------------------------------------------
    int GetRequestRow() const { return m_nRequestRow; }
    void AnswerRequestRow(const QString& text, int nRow);

    // WM_QUEUE_ADD_ITEM and WM_LIST_SET_REQUEST_ROW arrive here.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

signals:
    // The records changed shape; the table has already been told. Hosts update their buttons here.
    void ListChanged();

protected:
    void paintEvent(QPaintEvent* pEvent) override;
    void showEvent(QShowEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;
    // A list shown or widened has room for its key columns that it lacked while hidden.
    void resizeEvent(QResizeEvent* pEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void contextMenuEvent(QContextMenuEvent* pEvent) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* pEvent) override;
    void dragMoveEvent(QDragMoveEvent* pEvent) override;
    void dropEvent(QDropEvent* pEvent) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    void OnHeaderClicked(int nSection);
    void OnJumpTextChanged(const QString& text);
    void UpdateSortIndicator();
    std::vector<int> SelectedPositions() const;
    // The drag-source tag and the dragged records, kept by the frame for the drop handlers.
    void TellDragSource();
    // A drop from another view: copies of the records that were dragged (folders go to names).
    int AddDraggedRecords(const QString& sourceName, std::vector<_ITEMINFO> records, QStringList& names);

    struct ColumnState {
        bool bShown = true;
        int nSavedWidth = 0;
    };

    CSongList m_list;
    CRevListModel m_model;
    std::vector<ColumnState> m_columns;
    bool m_bAutoWidth = true;
    bool m_bAutoSizePending = false;
    bool m_bFitPending = false;
    void FitKeyColumnsLater();
    bool m_bInitialised = false;
    int m_nRequestRow = -1;
    CSongList::DropState m_state;
    QPointer<CInPlaceEdit> m_pJumpEdit;
    CColorHeaderCtrl* m_pHeader = nullptr;
    int m_nJumpRow = -1;
    int m_nExtraRowHeight = 0;
};
