#pragma once
// The drop target of a dialog whose report list shows dropped files: it takes files dragged from
// other programs over the window, refuses drags that carry the program's own format (rows of its own
// lists, which also carry files), and adds one row per file that is not listed yet, with the file's
// icon, drawn dimmed for a link. The owner makes the row in its own columns. Registered on a window
// as an event filter; neither the list nor the window is owned.
#include <QObject>
#include <QStringList>

#include <functional>

class QMimeData;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

class CMyDropTarget : public QObject {
public:
    // The new row of a dropped path, already in the list.
    using RowMaker = std::function<QTreeWidgetItem*(const QString& strPath)>;
    // nPathColumn: the column whose text is a row's full path (a path listed there is not added again).
    CMyDropTarget(QTreeWidget* pList, int nPathColumn, RowMaker fnMakeRow, QObject* pParent = nullptr);

    // Takes the drags over the window (and over its children that take none themselves).
    void Register(QWidget* pWindow);
    // Whether a drag's data is taken: files, and not the program's own format.
    static bool Accepts(const QMimeData* pData);
    // Adds the dropped files; false when the data holds no local files.
    bool InsertDroppedFiles(const QMimeData* pData);

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    void InsertPaths(const QStringList& arrPaths);

    QTreeWidget* m_pList;
    int m_nPathColumn;
    RowMaker m_fnMakeRow;
};
