#pragma once
// A table's cells as a screen reader reads what lies on screen now, and the source tree's entries a
// user clicks to bring a view up.
#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleTableInterface>
#include <QRect>
#include <QStringList>
#include <QTest>
#include <QTreeWidget>

#include <functional>
#include <map>

#include "browser/tree/DirTreeView.h"

namespace assembled {

// Each cell of a table that lies on screen, with its row, text and place on the screen, as a screen
// reader that starts reading now gets them (a cached interface is dropped: without a desktop reader
// the toolkit tells it nothing of model resets).
inline void ForEachCellOnScreen(QAbstractItemView* pView,
                                const std::function<void(int, const QString&, const QRect&)>& fn)
{
    if (QAccessibleInterface* pOld = QAccessible::queryAccessibleInterface(pView))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(pOld));
    QAccessibleInterface* pTable = QAccessible::queryAccessibleInterface(pView);
    QAccessibleTableInterface* pCells = pTable ? pTable->tableInterface() : nullptr;
    const QRect screen(pView->viewport()->mapToGlobal(QPoint()), pView->viewport()->size());
    for (int r = 0; pCells && pView->isVisible() && r < pCells->rowCount(); ++r)
        for (int c = 0; c < pCells->columnCount(); ++c)
            if (QAccessibleInterface* pCell = pCells->cellAt(r, c); pCell && screen.intersects(pCell->rect()))
                fn(r, pCell->text(QAccessible::Name), pCell->rect());
}

// The rows on screen, each the texts of its cells there.
inline QList<QStringList> RowsOnScreen(QAbstractItemView* pView)
{
    std::map<int, QStringList> rows;
    ForEachCellOnScreen(pView, [&](int r, const QString& s, const QRect&) { rows[r] << s; });
    QList<QStringList> out;
    for (const auto& [r, row] : rows)
        out << row;
    return out;
}

// The row on screen with a cell that holds the text, empty when none.
inline QStringList RowOnScreenWith(QAbstractItemView* pView, const QString& strText)
{
    for (const QStringList& row : RowsOnScreen(pView))
        for (const QString& cell : row)
            if (cell.contains(strText))
                return row;
    return {};
}

// Clicks the source tree's top-level entry; false when there is none.
inline bool ClickSourceRoot(CDirTreeView* pSources, const QString& strRoot)
{
    QTreeWidgetItem* pItem = pSources ? pSources->FindTopLevel(strRoot) : nullptr;
    if (!pItem)
        return false;
    pSources->scrollToItem(pItem);
    QTest::mouseClick(pSources->viewport(), Qt::LeftButton, {}, pSources->visualItemRect(pItem).center());
    return true;
}

}  // namespace assembled
