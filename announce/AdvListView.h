#pragma once
// The advert list window: columns check, "No.", "Filename", "Interval", "Priority", "Preview" and
// "Setting", over a CAdvList.
#include <functional>
#include <optional>

#include "announce/AdvList.h"
#include "announce/AnnounceListView.h"

class CAdvListView : public CAnnounceListView {
public:
    explicit CAdvListView(CAnnounceServices* pServices = nullptr, QWidget* pParent = nullptr);

    CAdvList& Adverts() const { return static_cast<CAdvList&>(m_list); }

    // The schedule dialog: gets the exchange text "interval,schedule" and gives the new one, or
    // nothing when cancelled. The default runs the schedule dialog; tests replace it.
    std::function<std::optional<QString>(const QString& strExchange)> m_fnScheduleDialog;

    QString CellText(const _ITEMINFO& item, int nColumn) const override;
    bool IsEditableColumn(int nColumn) const override { return nColumn == 3 || nColumn == 4; }
    bool EditCell(int nRow, int nColumn, const QString& strText) override;
    int PreviewColumn() const override { return 5; }
    void ActivateRow(int nRow, int nColumn) override { Adverts().ShowRow(nRow); }
    int ButtonColumn() const override { return 6; }
    QString ButtonText() const override { return QStringLiteral("Setting"); }
    void OnRowButton(int nRow) override;
    void AddMenuItems(QMenu& menu) override { AddCameraItems(menu, Adverts()); }
};
