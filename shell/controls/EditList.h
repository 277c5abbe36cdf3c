#pragma once
// A report list with check boxes whose cells are edited in place: a click on a cell opens an edit
// field over it, a click on the first column a drop-down of choices. First-column values other than
// "Skip" stay unique among the rows; Delete removes the selected row.
#include <QPointer>
#include <QStringList>
#include <QTableWidget>

#include "shell/controls/ComboItem.h"
#include "shell/controls/EditItem.h"

class CEditList : public QTableWidget {
    Q_OBJECT
public:
    explicit CEditList(QWidget* pParent = nullptr);

    static const char* const kSkip;

    // The choices of the first column.
    QStringList m_aChoices;

    // Rows: first-column text, the other columns' texts; the row's check box starts unchecked.
    int InsertItem(int nRow, const QString& strText);
    void SetItemText(int nRow, int nColumn, const QString& strText);
    QString GetItemText(int nRow, int nColumn) const;
    bool GetCheck(int nRow) const;
    void SetCheck(int nRow, bool bChecked);
    // Column header and its text alignment (Qt::AlignLeft, AlignHCenter or AlignRight).
    void InsertColumn(int nColumn, const QString& strHeading, Qt::Alignment alignment = Qt::AlignLeft,
                      int nWidth = 100);

    // Open the editor of a cell, as a click on it does.
    void EditCell(int nRow, int nColumn);
    // Apply a finished edit: false when it was refused (or cancelled) and the cell kept its text.
    bool OnEndLabelEdit(int nRow, int nColumn, const QString& strText, bool bCancelled);

    // The editor open now; null once it has ended.
    CEditItem* ActiveEditItem() const
    {
        return m_pEditItem && !m_pEditItem->IsFinished() ? m_pEditItem.data() : nullptr;
    }
    CComboItem* ActiveComboItem() const
    {
        return m_pComboItem && !m_pComboItem->IsFinished() ? m_pComboItem.data() : nullptr;
    }

signals:
    void cellEdited(int nRow, int nColumn, const QString& strText);
    void editRefused(int nRow, int nColumn, const QString& strText);

protected:
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;

private:
    bool IsOnCheckBox(const QModelIndex& index, const QPoint& pos) const;
    QPointer<CEditItem> m_pEditItem;
    QPointer<CComboItem> m_pComboItem;
};
