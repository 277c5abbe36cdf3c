#pragma once
// The list widget shared by the advert, picture and message lists: a dark report view over the rows
// of a CAnnounceList with its check boxes, preview images, banded colours, in-place cell edits, typed
// number entry over the "No." header, cut / copy / paste and drag and drop of rows.
//
// Rows travel between lists (and inside one) as their "|"-separated row texts under the program's
// own data type, with the id of the list they came from: a drop whose source is this list is a move.
// Files from the file manager come as URLs and are only ever linked, so a drop never asks the file
// manager to remove them.
#include <QAbstractTableModel>
#include <QPointer>
#include <QTableView>

#include <functional>
#include <memory>
#include <vector>

#include "announce/AnnounceList.h"
#include "announce/MediaAnnounceList.h"

class CColorHeaderCtrl;
#include "shell/controls/InPlaceEdit.h"
class CAnnounceListView;
class QMenu;

// The data type of row texts in drags and on the clipboard.
inline constexpr char kAnnounceRowsMimeType[] = "application/x-kt420mini-announce-rows";

struct AnnounceColumn {
    QString strTitle;
    int nWidth;
    Qt::Alignment alignment;
};

class CAnnounceListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    CAnnounceListModel(CAnnounceListView& view, CAnnounceList& list, std::vector<AnnounceColumn> columns);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDropActions() const override { return Qt::CopyAction | Qt::MoveAction; }
    Qt::DropActions supportedDragActions() const override { return Qt::CopyAction | Qt::MoveAction; }
    bool canDropMimeData(const QMimeData* pData, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* pData, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

    void Reset();
    void RepaintAll();
    const std::vector<AnnounceColumn>& Columns() const { return m_arrColumns; }

private:
    CAnnounceListView& m_view;
    CAnnounceList& m_list;
    std::vector<AnnounceColumn> m_arrColumns;
};

class CAnnounceListView : public QTableView {
    Q_OBJECT
public:
    // The view owns its list.
    CAnnounceListView(std::unique_ptr<CAnnounceList> pList, std::vector<AnnounceColumn> columns,
                      QWidget* pParent = nullptr);
    ~CAnnounceListView() override;

    CAnnounceList& List() const { return m_list; }
    CAnnounceListModel* Model() const { return m_pModel; }
    // The rows selected now, in row order.
    std::vector<int> SelectedRows() const;

    // The row payload of the selected rows: row texts and this list's id, and with bWithFiles the files
    // of the rows as URLs (the clipboard, where a file manager can only copy them; drags leave them
    // out so that no file manager moves the media away).
    QMimeData* BuildRowPayload(bool bWithFiles = false) const;
    // Edit commands (57634 Copy, 57635 Cut, 57637 Paste, 1003 Delete).
    void CopyToClipboard();
    void Cut();
    void Paste();
    void DeleteSelected();
    // Dropped or pasted data: rows of this list (moved when bMove), rows of another list, or files.
    bool DropData(const QMimeData* pData, bool bMove);

    // Typed number entry: an edit over the "No." header, seeded with the typed digit.
    void BeginNumberEntry(QChar chTyped);
    CInPlaceEdit* NumberEdit() const { return m_pNumberEdit; }
    // An in-place editor over a cell (the columns that the list edits).
    void RequestCellEdit(int nRow, int nColumn);

    // The list changed: rows and texts are read again.
    void OnListChanged();

    // Hooks of the derived lists.
    virtual QString CellText(const _ITEMINFO& item, int nColumn) const = 0;
    virtual bool IsEditableColumn(int nColumn) const { return false; }
    virtual bool EditCell(int nRow, int nColumn, const QString& strText) { return false; }
    virtual bool HasCheckBoxes() const { return true; }
    virtual int PreviewColumn() const { return -1; }
    virtual QColor CellBackground(const _ITEMINFO& item, int nRow, int nColumn) const;
    virtual QColor CellForeground(const _ITEMINFO& item, int nColumn) const;
    virtual QStringList RowTexts(const std::vector<int>& arrRows) const { return m_list.BuildRowTexts(arrRows); }
    virtual void AddRowTexts(bool bInternal, const QStringList& arrTexts) { m_list.AddFiles(bInternal, arrTexts); }
    virtual void DropShellFiles(const QStringList& arrFiles) { m_list.HandleDroppedFiles(arrFiles); }
    // A double click outside the editable cells.
    virtual void ActivateRow(int nRow, int nColumn) {}
    virtual void FinishNumberEntry(bool bCommitted) { m_list.FinishNumberEntry(bCommitted); }
    // The column that holds the row button ("Setting", "Call"), -1 for none, and its click.
    virtual int ButtonColumn() const { return -1; }
    virtual QString ButtonText() const { return QString(); }
    virtual void OnRowButton(int nRow) {}
    // Items the derived list adds to the context menu.
    virtual void AddMenuItems(QMenu& menu) {}

protected:
    void mouseDoubleClickEvent(QMouseEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;
    void contextMenuEvent(QContextMenuEvent* pEvent) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void dragMoveEvent(QDragMoveEvent* pEvent) override;
    void dropEvent(QDropEvent* pEvent) override;
    // One item per camera of the frame's list (six at most), each off while a checked row has it.
    void AddCameraItems(QMenu& menu, CMediaAnnounceList& list);

    std::unique_ptr<CAnnounceList> m_pOwnedList;
    CAnnounceList& m_list;

private:
    void OnHeaderClicked(int nSection);
    void UpdateRowButtons();

    CAnnounceListModel* m_pModel;
    CColorHeaderCtrl* m_pHeader;
    QPointer<CInPlaceEdit> m_pNumberEdit;
    QPointer<CInPlaceEdit> m_pCellEdit;
    int m_nShownRows = 0;
};
