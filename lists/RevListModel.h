#pragma once
// The thin table model over a CSongList: rows are served from the records on demand (a 200,000-song
// list creates no items), with the list's texts, alignment and colours.
#include <QAbstractTableModel>

#include <functional>

#include "lists/SongList.h"

class CRevListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit CRevListModel(CSongList& list, QObject* pParent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // Rows changed shape (insert, remove, sort, search): the view asks again for everything.
    void Reset();
    // Only the texts or colours changed.
    void RepaintAll();
    void SetRequestEnabled(bool bOn) { m_bRequestEnabled = bOn; }
    // The drag data of the rows: the view that shows them makes it (and tells the frame what is dragged).
    void SetMimeMaker(std::function<QMimeData*()> fnMake) { m_fnMakeMime = std::move(fnMake); }
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    void SetCheckAllState(bool bOn) { m_bCheckAll = bOn; }

signals:
    // An edit was accepted in a cell (row as shown, column = field kind).
    void cellEdited(int nRow, int nColumn, const QString& text);

private:
    CSongList& m_list;
    bool m_bRequestEnabled = false;
    bool m_bCheckAll = false;
    std::function<QMimeData*()> m_fnMakeMime;
};
