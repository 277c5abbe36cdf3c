#include "announce/PicListView.h"

#include <QMenu>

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
    default: return QString();
    }
}

void CPicListView::AddMenuItems(QMenu& menu)
{
    const QStringList cameras = m_list.Services().GetCameraNames();
    for (int i = 0; i < cameras.size() && i < 6; ++i) {
        QAction* pAction = menu.addAction(cameras[i], this, [this, i] { Pictures().OnAddCamera(i); });
        pAction->setEnabled(Pictures().CountCheckedCameras(cameras[i] + QStringLiteral(".wec")) == 0);
    }
}
