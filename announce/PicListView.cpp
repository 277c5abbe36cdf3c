/*
 * Lays out the five columns of the picture table and supplies the text of their cells from the row
 * record.
 */
#include "announce/PicListView.h"

CPicListView::CPicListView(CAnnounceServices* pServices, QWidget* pParent)
    : CAnnounceListView(std::make_unique<CPicList>(pServices),
                        {{QString(), 40, Qt::AlignLeft},
                         {QStringLiteral("No."), 40, Qt::AlignRight},
                         {QStringLiteral("Filename"), 360, Qt::AlignLeft},
                         {QStringLiteral("Interval"), 55, Qt::AlignHCenter},
                         {QStringLiteral("Preview"), 60, Qt::AlignHCenter}},
                        pParent)
{
}

QString CPicListView::CellText(const _ITEMINFO& item, int nColumn) const
{
    switch (nColumn) {
    case 1: return CAnnounceList::RowIndex(item);
    case 2: return CAnnounceList::RowFullPath(item);
    case 3: return CAnnounceList::RowSeconds(item);
    // Columns 0 and 4 have no text of their own; the header names column 4 as the preview column.
    default: return QString();
    }
}
