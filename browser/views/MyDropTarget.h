#pragma once
// A drop target for a dialog's report list of files: accepts files dropped from other programs,
// refuses drags that carry the program's own format (rows of its own lists), and inserts one row
// per new file with its icon, type name and size. Installed on the list's viewport as an event
// filter; the list is not owned.
#include <QObject>
#include <QStringList>

class QMimeData;
class QTreeWidget;

class CMyDropTarget : public QObject {
    Q_OBJECT
public:
    explicit CMyDropTarget(QTreeWidget* pList, QObject* pParent = nullptr);

    // Whether a drag's data is taken: files, and not the program's own format.
    static bool Accepts(const QMimeData* pData);
    // Inserts the dropped files; false when the data holds no files.
    bool InsertDroppedFiles(const QMimeData* pData);
    // The same for paths (the size text as the desktop formats byte counts; empty for a missing file).
    void InsertPaths(const QStringList& arrPaths);
    static QString FormatByteSize(qint64 nBytes);

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    QTreeWidget* m_pList;
};
