#pragma once
// The picture list window: columns check, "No.", "Filename", "Interval" and "Preview" over a CPicList.
#include "announce/AnnounceListView.h"
#include "announce/PicList.h"

class CPicListView : public CAnnounceListView {
public:
    explicit CPicListView(CAnnounceServices* pServices = nullptr, QWidget* pParent = nullptr);

    CPicList& Pictures() const { return static_cast<CPicList&>(m_list); }

    QString CellText(const _ITEMINFO& item, int nColumn) const override;
    bool IsEditableColumn(int nColumn) const override { return nColumn == 3; }
    bool EditCell(int nRow, int nColumn, const QString& strText) override
    {
        return nColumn == 3 && Pictures().SetIntervalText(nRow, strText);
    }
    int PreviewColumn() const override { return 4; }
    QStringList RowTexts(const std::vector<int>& arrRows) const override { return Pictures().BuildRowTexts(arrRows); }
    void AddRowTexts(bool bInternal, const QStringList& arrTexts) override { Pictures().AddFiles(bInternal, arrTexts); }
    void DropShellFiles(const QStringList& arrFiles) override { Pictures().HandleDroppedFiles(arrFiles); }
    void ActivateRow(int nRow, int nColumn) override { Pictures().ShowRowIfSuits(nRow); }
    void FinishNumberEntry(bool bCommitted) override { Pictures().FinishNumberEntry(bCommitted); }
    void AddMenuItems(QMenu& menu) override;
};
