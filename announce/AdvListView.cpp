/*
 * Shows a CAdvList as a table and turns cell edits and the Setting button into calls on that list.
 * The button hands the row's exchange text to m_fnScheduleDialog and applies what comes back.
 * Column numbers in CellText, EditCell and the class's column methods are positions in
 * AdvertColumns, so they must change together.
 */
#include "announce/AdvListView.h"

#include "announce/AdvertSchedule.h"
#include "announce/AdvertiseDialog.h"

namespace {
std::vector<AnnounceColumn> AdvertColumns()
{
    return {{QString(), 40, Qt::AlignLeft},
            {QStringLiteral("No."), 40, Qt::AlignRight},
            {QStringLiteral("Filename"), 300, Qt::AlignLeft},
            {QStringLiteral("Interval"), 55, Qt::AlignHCenter},
            {QStringLiteral("Priority"), 60, Qt::AlignHCenter},
            {QStringLiteral("Preview"), 60, Qt::AlignHCenter},
            {QStringLiteral("Setting"), 60, Qt::AlignHCenter}};
}
}  // namespace

CAdvListView::CAdvListView(CAnnounceServices* pServices, QWidget* pParent)
    : CAnnounceListView(std::make_unique<CAdvList>(pServices), AdvertColumns(), pParent)
{
    m_fnScheduleDialog = [this](const QString& strExchange) -> std::optional<QString> {
        CAdvertiseDialog dialog(this);
        dialog.m_strExchange = strExchange;
        if (dialog.DoModal() != QDialog::Accepted)
            return std::nullopt;
        // Accepting the dialog has rewritten its exchange text, so the new value is read from the
        // same member that carried the old one in.
        return dialog.m_strExchange;
    };
}

QString CAdvListView::CellText(const _ITEMINFO& item, int nColumn) const
{
    switch (nColumn) {
    case 1: return CAnnounceList::RowIndex(item);
    case 2: {
        const QString strPath = CAnnounceList::RowFullPath(item);
        // Cuts behind the later of the two separators, so "D:\ads/a.mp4" shows "a.mp4". With
        // neither present both searches give -1 and the whole text is shown.
        return strPath.mid(std::max(strPath.lastIndexOf(QLatin1Char('\\')), strPath.lastIndexOf(QLatin1Char('/'))) + 1);
    }
    case 3: return CAnnounceList::RowSeconds(item);
    case 4: {
        const QString strFirst = CAdvList::RowSchedule(item).section(QLatin1Char(','), 0, 0);
        return strFirst.isEmpty() ? QStringLiteral("1") : strFirst;
    }
    default: return QString();
    }
}

bool CAdvListView::EditCell(int nRow, int nColumn, const QString& strText)
{
    if (nColumn == 3)
        return Adverts().SetIntervalText(nRow, strText);
    if (nColumn == 4)
        return Adverts().SetPriorityText(nRow, strText);
    return false;
}

void CAdvListView::OnRowButton(int nRow)
{
    if (!m_fnScheduleDialog || !m_list.GetRow(nRow))
        return;
    // A cancelled dialog gives no value, and the row stays untouched.
    if (const std::optional<QString> result = m_fnScheduleDialog(Adverts().GetScheduleExchange(nRow)))
        Adverts().ApplyScheduleExchange(nRow, *result);
}
