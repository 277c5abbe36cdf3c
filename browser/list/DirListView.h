#pragma once
// The file browser list: a table view over the browser's rows with the colour header, sorting by
// column click, the column menu and the saved column layout.
#include <QStyledItemDelegate>
#include <QTableView>

#include <functional>
#include <memory>
#include <vector>

#include "browser/list/ColumnState.h"
#include "browser/list/DirListModel.h"
#include "browser/list/DirListing.h"
#include "browser/list/EncodeJob.h"

class CColorHeaderCtrl;
class QMenu;
class QMimeData;

// Command ids of the column menu.
constexpr int ID_DIRCOL_FIRST = 12003;  // 12003 + column index toggles a column
constexpr int ID_DIRCOL_LAST = 12023;
constexpr int ID_DIRCOL_DEFAULT = 12024;
constexpr int ID_DIRCOL_WIDTH = 12025;
// Row commands.
constexpr int ID_EDIT_CUT = 57635, ID_EDIT_COPY = 57634, ID_EDIT_PASTE = 57637;
constexpr int ID_SEND_PLAYLIST = 32787, ID_SEND_QUEUE = 32825, ID_SEND_WRITE = 32826;
constexpr int ID_SELECT_ALL = 32782, ID_SELECT_NONE = 32804;
constexpr int ID_FILE_NAMING = 32790, ID_LOAD_TEXT = 32803, ID_LOAD_TAG = 32833;
constexpr int ID_SUB_FOLDER = 32837, ID_FILE_FILTER = 32832;
constexpr int ID_CONVERT_MP4 = 32845, ID_CONVERT_AVI = 32847;
constexpr int ID_NEW_FOLDER = 1001, ID_RENAME = 1002, ID_DELETE = 1003;

// Draws the Result cell: plain text, or a progress bar when the text ends in '%'.
class CDirResultDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* pPainter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The split of a bar of the given width for a result text; -1 when the text is no percentage.
    static int ProgressSplit(const QString& strText, int nWidth);
};

class CDirListView : public QTableView {
    Q_OBJECT
public:
    explicit CDirListView(CBrowserFrameServices* pFrame = nullptr, QWidget* pParent = nullptr);
    ~CDirListView() override;

    CDirListing& Listing() { return *m_pListing; }
    CDirListModel& Model() { return *m_pModel; }

    // Column set-up and the saved layout (read once, written on destruction).
    void OnInitialUpdate();
    void SaveColumnState();
    void LoadColumnState();
    // The row height: the font's, plus the settings' extra when that is switched on.
    void ApplyRowHeight();

    void OnColumnClick(int nColumn);
    void ShowColumn(int nColumn, bool bShow);
    bool IsColumnShown(int nColumn) const;
    void OnToggleColumn(int nCommand);
    void OnDefaultColumns();
    void OnColumnWidth();
    void AutoSizeColumns();
    void EnforceHiddenColumns();
    bool AutoWidths() const { return m_bAutoWidth; }
    const std::vector<DirColumnRecord>& ColumnRecords() const { return m_columns; }

    // The header's column menu (owned by the caller); each action's data is its command id.
    QMenu* BuildColumnMenu(QWidget* pParent);
    void RunCommand(int nCommand);

    // The selected rows, in row order.
    std::vector<int> SelectedRows() const;
    void SetSortArrow(int nState, int nColumn);
    void RedrawAllRows();
    void ScrollToTopAndRedraw();

    // The list lists a tree path (see CDirListing::ListSelectDirectory).
    void ListSelectDirectory(const QString& strPath, int bIntermediate = 0);

    // ---- drag and clipboard ----
    void OnEditCopy();
    void OnEditCut();
    void OnEditPaste();
    void OnSendToPlaylist() { SendToList(-1); }
    void OnSendToQueue() { SendToList(10); }
    void OnSendToWrite() { SendToList(11); }
    void RemoveSelectedRows();
    // Copies (or moves) files into the listed folder and adds rows for them; the number of files done.
    int CopyFilesToFolder(bool bMove, const QStringList& arrPaths);
    // Files from another program (or a copy); false when the data holds none or came from this list.
    bool DropMimeData(const QMimeData* pData, Qt::DropAction action);

    // ---- editing and opening ----
    void OnNewFolder();
    void OnRenameSelected();
    void OnDeleteFiles();
    void OnSelectAll();
    void OnSelectNone();
    // Double-click on a cell: opens folders, plays DVD titles, edits tag cells.
    void OpenRow(int nRow, int nColumn);
    // The media player run for a DVD title (argument vector); replaceable for tests.
    std::function<bool(const QString& strProgram, const QStringList& args)> m_fnRunPlayer;  // default: started detached
    // Selects a tree path (the source tree's SelectPath); set by the tree.
    std::function<void(const QString& strPath)> m_fnSelectTreePath;
    // Removes the node of a folder under the tree's selected node (cut rows).
    std::function<void(const QString& strName)> m_fnRemoveFolderNode;

    // ---- context menu ----
    // The row menu (owned by the caller); each action's data is its command id.
    QMenu* BuildRowMenu(QWidget* pParent);
    // Runs a command of the row menu or the keyboard; false for an unknown id.
    bool RunRowCommand(int nCommand);
    void OnLoadTag();
    void OnFileNaming();
    void OnLoadText();
    void OnFileFilter();
    void OnSubFolder() { m_pListing->SubFolder(); }
    // ---- background jobs ----
    // The Encode button: the rip dialog by the first row's type, then the rip job.
    void StartEncodeJob();
    void OnConvertToAvi() { StartConvert(2); }
    void OnConvertToMp4() { StartConvert(3); }
    // The convert commands are there only with the media tools installed.
    bool OnUpdateConvert() const;
    // The rip dialogs (CD rip for kind 0, disc rip for kind 1) for the first job row; true on OK
    // with the parameters filled. Set by the frame; without it nothing is started.
    std::function<bool(int nKind, const DirRow& row, EncodeJobParams& params)> m_fnRipDialog;
    // Yes/No and OK boxes; replaceable for tests.
    std::function<bool(const QString& strText)> m_fnAskYesNo;
    std::function<void(const QString& strText)> m_fnMessage;

protected:
    void contextMenuEvent(QContextMenuEvent* pEvent) override;
    void startDrag(Qt::DropActions actions) override;
    void dragEnterEvent(QDragEnterEvent* pEvent) override;
    void dragMoveEvent(QDragMoveEvent* pEvent) override;
    void dropEvent(QDropEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* pEvent) override;

private:
    void StartConvert(int nKind);
    void SendToList(int nList);
    bool AcceptsDrag(const QMimeData* pData, QObject* pSource) const;
    void TellDragRecord(const std::vector<const DirRow*>& rows, const QString& text);
    int CurrentWidth(int nColumn) const;

    CBrowserFrameServices* m_pFrame;
    CBrowserFrameServices m_ownFrame;
    std::unique_ptr<CDirListing> m_pListing;
    CDirListModel* m_pModel = nullptr;
    CColorHeaderCtrl* m_pHeader = nullptr;
    std::vector<DirColumnRecord> m_columns;
    bool m_bAutoWidth = true;
    bool m_bColumnsReady = false;
    int m_nNaturalRowHeight = -1;
};
