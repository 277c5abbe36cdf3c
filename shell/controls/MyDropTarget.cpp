/*
 * Handles file drags for a registered window from inside an event filter. While the drag moves,
 * Accepts decides the feedback; on the drop the same test runs again, then InsertDroppedFiles
 * turns the URLs into absolute paths and InsertPaths adds the rows through the owner's callback.
 * The list pointer must stay valid as long as events can arrive.
 */
#include "shell/controls/MyDropTarget.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QTreeWidget>
#include <QUrl>

#include <algorithm>

#include "shell/ProcessHelpers.h"
#include "shell/StaticTables.h"

namespace {
constexpr int kMaxPath = 1023;
}

CMyDropTarget::CMyDropTarget(QTreeWidget* pList, int nPathColumn, RowMaker fnMakeRow, QObject* pParent)
    : QObject(pParent), m_pList(pList), m_nPathColumn(nPathColumn), m_fnMakeRow(std::move(fnMakeRow))
{
}

void CMyDropTarget::Register(QWidget* pWindow)
{
    pWindow->setAcceptDrops(true);
    pWindow->installEventFilter(this);
}

bool CMyDropTarget::Accepts(const QMimeData* pData)
{
    return pData && pData->hasUrls() && !pData->hasFormat(tables::MultiFilerMimeType());
}

void CMyDropTarget::InsertPaths(const QStringList& arrPaths)
{
    // The lookup also catches a path that occurs twice in one drop, because the callback has
    // already put the first row into the list. A null row from the callback skips that file.
    QTreeWidgetItem* pLast = nullptr;
    for (const QString& strPath : arrPaths) {
        // File names that differ only in case are different files here.
        if (!m_pList->findItems(strPath, Qt::MatchFixedString | Qt::MatchCaseSensitive, m_nPathColumn).isEmpty())
            continue;
        QTreeWidgetItem* pItem = m_fnMakeRow(strPath);
        if (!pItem)
            continue;
        pItem->setIcon(0, CShGetFileInfo::GetIcon(CShGetFileInfo::GetIconIndex(strPath)));
        pItem->setToolTip(0, CShGetFileInfo::GetTypeName(strPath));
        if (QFileInfo(strPath).isSymLink()) {
            // A link is drawn dimmed.
            for (int c = 0; c < m_pList->columnCount(); ++c)
                pItem->setForeground(c, QColor(128, 128, 128));
        }
        pLast = pItem;
    }
    for (int c = 0; c < std::min(3, m_pList->columnCount()); ++c)
        m_pList->resizeColumnToContents(c);
    // Remains null when no row was added; the list then keeps its scroll position.
    if (pLast)
        m_pList->scrollToItem(pLast);
}

bool CMyDropTarget::InsertDroppedFiles(const QMimeData* pData)
{
    if (!pData || !pData->hasUrls())
        return false;
    // URLs that are not local files are left out, so a mixed drop still adds its local ones. A
    // drop of files that are all listed already counts as handled and returns true.
    QStringList paths;
    for (const QUrl& url : pData->urls())
        if (url.isLocalFile())
            paths << QFileInfo(url.toLocalFile()).absoluteFilePath().left(kMaxPath);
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
        // This cast serves both cases, as QDragEnterEvent derives from QDragMoveEvent.
        auto* e = static_cast<QDragMoveEvent*>(pEvent);
        if (Accepts(e->mimeData())) {
            // Copy is forced whatever the source proposes, so a source offering a move is not told
            // to remove its files. The action is set before accept().
            e->setDropAction(Qt::CopyAction);
            e->accept();
        } else {
            e->ignore();
        }
        // Returning true, also after a refusal, keeps the event from the window's own drag
        // handlers.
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
    case QEvent::DragLeave: return true;
    default: return QObject::eventFilter(pWatched, pEvent);
    }
}
