#pragma once
// What a drag or copy from the browser list carries: the file paths (the other files of a song
// first, then its main file), the drag-source text of the program's song lists and the records.
#include <QByteArray>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <vector>

#include "browser/list/DirListing.h"

class QMimeData;

struct DirDragData {
    QStringList arrPaths;
    QString strSourceText;               // "CDirListView    " then ";" + one row text per file row
    std::vector<const DirRow*> arrRows;  // folders included, ".." never
};

DirDragData CollectDragData(const CDirListing& listing, const std::vector<int>& arrSelected);
// The wide file-list block: offset 20, the origin point, 0, 1 (wide), the NUL-terminated paths and
// one more NUL.
QByteArray BuildDragBlock(const QStringList& arrPaths, QPoint ptOrigin);
// The block's paths (empty for a malformed block).
QStringList ParseDragBlock(const QByteArray& block, QPoint* pOrigin = nullptr);

// The mime data of a drag or copy: the files as URLs, the file-list block and the program's own
// format (one zero byte), which tells the program's lists that the data is theirs.
QMimeData* MakeDragMimeData(const DirDragData& data, QPoint ptOrigin);
extern const char* const kDragBlockMimeType;

// The drop effect for files dropped on a folder: Ctrl copies, Shift moves, else files from the same
// volume are moved and others copied.
Qt::DropAction DirDropEffect(Qt::KeyboardModifiers mods, const QString& strCurrentFolder, const QString& strFirstPath);
