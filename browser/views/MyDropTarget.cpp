/*
 * Turns files dropped on a list widget into rows. The constructor hooks the list's viewport,
 * eventFilter answers drag steps with the test in Accepts, and a drop passes through
 * InsertDroppedFiles to InsertPaths, which can also be called directly. The list itself is the
 * only record of the paths: duplicates are found by searching its rows.
 */
#include "browser/views/MyDropTarget.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QMimeData>
#include <QTreeWidget>
#include <QUrl>

#include <cmath>

#include "shell/ProcessHelpers.h"
#include "shell/StaticTables.h"

namespace {
constexpr int kMaxPath = 1023;
}

CMyDropTarget::CMyDropTarget(QTreeWidget* pList, QObject* pParent) : QObject(pParent), m_pList(pList)
{
    m_pList->setAcceptDrops(true);
    m_pList->viewport()->setAcceptDrops(true);
    // Drag events reach an item view through its viewport, so the filter sits there and not on the
    // list.
    m_pList->viewport()->installEventFilter(this);
}

bool CMyDropTarget::Accepts(const QMimeData* pData)
{
    return pData && pData->hasUrls() && !pData->hasFormat(tables::MultiFilerMimeType());
}

// Below 1024 the exact count is shown. Above it the value is divided down, to TB at most, and cut
// instead of rounded: 12345 bytes is about 12.06 KB, gets one decimal and reads "12.0 KB".
QString CMyDropTarget::FormatByteSize(qint64 nBytes)
{
    if (nBytes < 1024)
        return QStringLiteral("%1 bytes").arg(nBytes);
    static const char* const kUnits[] = {"KB", "MB", "GB", "TB"};
    double v = double(nBytes) / 1024.0;
    int u = 0;
    while (v >= 1024.0 && u < 3) {
        v /= 1024.0;
        ++u;
    }
    // Three significant digits, as the desktop shows sizes.
    const int decimals = v < 10 ? 2 : (v < 100 ? 1 : 0);
    return QStringLiteral("%1 %2").arg(QString::number(std::floor(v * std::pow(10, decimals)) / std::pow(10, decimals), 'f', decimals),
                                       QLatin1String(kUnits[u]));
}

void CMyDropTarget::InsertPaths(const QStringList& arrPaths)
{
    QTreeWidgetItem* pLast = nullptr;
    for (const QString& raw : arrPaths) {
        // Cut before the search, so that the text compared is the text a row would hold.
        const QString path = raw.left(kMaxPath);
        if (!m_pList->findItems(path, Qt::MatchFixedString, 0).isEmpty())
            continue;  // already a row (the match ignores case)
        const QFileInfo info(path);
        auto* item = new QTreeWidgetItem(m_pList);
        item->setText(0, path);
        item->setIcon(0, CShGetFileInfo::GetIcon(CShGetFileInfo::GetIconIndex(path)));
        item->setText(1, CShGetFileInfo::GetTypeName(path));
        item->setText(2, info.exists() ? FormatByteSize(info.size() & 0xffffffffLL) : QString());
        if (info.isSymLink()) {
            // A shortcut is drawn dimmed.
            item->setData(0, Qt::UserRole, true);
            for (int c = 0; c < 3; ++c)
                item->setForeground(c, QColor(128, 128, 128));
        }
        pLast = item;
    }
    for (int c = 0; c < 3; ++c)
        m_pList->resizeColumnToContents(c);
    // Null when no row was added; the view then stays where it was.
    if (pLast)
        m_pList->scrollToItem(pLast);
}

bool CMyDropTarget::InsertDroppedFiles(const QMimeData* pData)
{
    if (!pData || !pData->hasUrls())
        return false;
    QStringList paths;
    for (const QUrl& url : pData->urls())
        if (url.isLocalFile())
            paths << url.toLocalFile();
    if (paths.isEmpty())
        return false;
    InsertPaths(paths);
    return true;
}

bool CMyDropTarget::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    switch (pEvent->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* e = static_cast<QDragMoveEvent*>(pEvent);
        if (Accepts(e->mimeData())) {
            // Copy is forced so that a source offering a move does not take its files away.
            e->setDropAction(Qt::CopyAction);
            e->accept();
        } else {
            e->ignore();
        }
        // Returning true keeps the event from the tree's own drag handling, which could otherwise
        // override the answer.
        return true;
    }
    case QEvent::Drop: {
        auto* e = static_cast<QDropEvent*>(pEvent);
        if (Accepts(e->mimeData()) && InsertDroppedFiles(e->mimeData())) {
            e->setDropAction(Qt::CopyAction);
            e->accept();
        } else {
            e->ignore();
        }
        return true;
    }
    case QEvent::DragLeave:
        return true;
    default:
        return QObject::eventFilter(pWatched, pEvent);
    }
}
