#pragma once
// The recordings list: index, title, artist, memo and customer of each recorded file, with preview,
// in-place edits, drag out and drops of pictures, videos and list files.
#include <QAbstractTableModel>
#include <QTableView>

#include <functional>

#include "library/recording/RecordList.h"

class CColorHeaderCtrl;
class QMimeData;

class CRecordModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit CRecordModel(CRecordList& list, QObject* pParent = nullptr) : QAbstractTableModel(pParent), m_list(list) {}
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    void Reset();

private:
    CRecordList& m_list;
};

class CRecListView : public QTableView {
    Q_OBJECT
public:
    explicit CRecListView(CListFrameServices* pServices = nullptr, QWidget* pParent = nullptr);
    ~CRecListView() override;

    // First update: the "Temp" work folder emptied, the "Record" folder made, the list file set.
    void OnInitialUpdate();

    CRecordList& List() { return m_list; }
    BOOL LoadRecordFile(const QString& strPath);
    BOOL SaveRecordFile(const QString& strPath);
    void DeleteAllItems();
    void RefreshList() { m_list.RefreshList(); }
    void RenumberRows()
    {
        m_list.RenumberRows();
        m_model.Reset();
    }
    // Command 1003: after the confirmation, the selected rows' files are deleted and the rows removed.
    void DeleteSelectedRecordings();
    // The listed files only, after the confirmation.
    void DeleteAllRecordings();
    void RemoveSelectedRows();
    std::vector<int> SelectedRows() const;

    QMimeData* MakeMimeData(const std::vector<int>& rows);

    // The error box and the delete confirmation; tests replace them.
    std::function<void(const QString&)> m_fnErrorBox;
    std::function<bool(const QString&)> m_fnConfirm;
    // The preview player (argument vector, the program first); tests replace it.
    std::function<void(const QStringList&)> m_fnRunPreview;

signals:
    void RowsChanged();

protected:
    void mouseDoubleClickEvent(QMouseEvent* pEvent) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* pEvent) override;
    void dragMoveEvent(QDragMoveEvent* pEvent) override;
    void dropEvent(QDropEvent* pEvent) override;

private:
    void OnHeaderClicked(int nSection);

    CListFrameServices* m_pServices;
    CRecordList m_list;
    CRecordModel m_model;
    CColorHeaderCtrl* m_pHeader = nullptr;
};
