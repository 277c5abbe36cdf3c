/*
 * Ties the general announce list window to a CPicList, passing interval edits, activated rows and
 * the camera menu items on to it.
 */
#pragma once
// The picture list window: columns check, "No.", "Filename", "Interval" and "Preview" over a CPicList.
#include "announce/AnnounceListView.h"
#include "announce/PicList.h"

class CPicListView : public CAnnounceListView {
public:
    explicit CPicListView(CAnnounceServices* pServices = nullptr, QWidget* pParent = nullptr);

    // The cast holds because the constructor hands the base class a CPicList.
    CPicList& Pictures() const { return static_cast<CPicList&>(m_list); }

    QString CellText(const _ITEMINFO& item, int nColumn) const override;
    bool IsEditableColumn(int nColumn) const override { return nColumn == 3; }
    bool EditCell(int nRow, int nColumn, const QString& strText) override
    {
        return nColumn == 3 && Pictures().SetIntervalText(nRow, strText);
    }
    int PreviewColumn() const override { return 4; }
    // The column is ignored, so any activation that arrives here tries to show the row.
    void ActivateRow(int nRow, int nColumn) override { Pictures().ShowRowIfSuits(nRow); }
    void AddMenuItems(QMenu& menu) override { AddCameraItems(menu, Pictures()); }
};
