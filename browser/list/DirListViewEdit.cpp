// The browser list as a drag source and drop target, the clipboard commands, and editing and opening
// rows.
#include <QClipboard>
#include <QDir>
#include <QDrag>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QStandardPaths>

#include "browser/list/DirDrag.h"
#include "browser/list/DirListView.h"
#include "disc/dvd/Dvd.h"
#include "shell/Log.h"
#include "shell/Paths.h"
#include "shell/ProcessHelpers.h"
#include "shell/controls/MyDropTarget.h"

// ---- drag and clipboard ----

void CDirListView::TellDragRecord(const std::vector<const DirRow*>& rows, const QString& text)
{
    // The frame receives copies of the records, so the list may change or free its rows while a
    // drag or the clipboard still refers to them.
    std::vector<_ITEMINFO> items;
    for (const DirRow* p : rows) {
        items.push_back(p->item);
        items.back().pObject = nullptr;  // the records stay the list's
        items.back().pBlock = nullptr;
    }
    m_pFrame->SetDragSource(text, items);
}

// The frame is told the source before the drag begins and forgets it afterwards, because
// QDrag::exec blocks until the drop or cancel has been handled. The offered actions are ignored:
// copy and move are both allowed, with copy as the default.
void CDirListView::startDrag(Qt::DropActions actions)
{
    Q_UNUSED(actions);
    m_pFrame->SetStatusText(QStringLiteral("%1, Please wait...").arg(QStringLiteral("File Browser - Begin drag.")));
    const DirDragData data = CollectDragData(*m_pListing, SelectedRows());
    TellDragRecord(data.arrRows, data.strSourceText);
    m_pFrame->SetStatusText(QStringLiteral("%1, OK").arg(QStringLiteral("File Browser - End drag.")));
    auto* drag = new QDrag(this);
    drag->setMimeData(MakeDragMimeData(data, mapToGlobal(QPoint(0, 0))));
    drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
    m_pFrame->SetDragSource(QString(), {});
    m_pFrame->SetStatusText(QString());
}

// Publishes the selection twice: as records in the frame and as mime data on the clipboard. Unlike
// startDrag, nothing here clears the frame's record, so it stays set after the call.
void CDirListView::OnEditCopy()
{
    const DirDragData data = CollectDragData(*m_pListing, SelectedRows());
    TellDragRecord(data.arrRows, data.strSourceText);
    if (QClipboard* cb = QGuiApplication::clipboard())
        cb->setMimeData(MakeDragMimeData(data, mapToGlobal(QPoint(0, 0))));
}

// The copy must come first, since RemoveSelectedRows clears the selection it reads. Only the rows
// and their tree nodes go: the files stay on disk, and OnEditPaste copies them.
void CDirListView::OnEditCut()
{
    OnEditCopy();
    RemoveSelectedRows();
}

// Takes the same path as a drop with the copy action. Pasting into the folder the files came from
// does nothing, because CopyFilesToFolder skips a source that equals its target.
void CDirListView::OnEditPaste()
{
    if (QClipboard* cb = QGuiApplication::clipboard())
        if (const QMimeData* m = cb->mimeData())
            DropMimeData(m, Qt::CopyAction);
}

// Passes the rows through the clipboard, so the copy has to be there before the playlist is opened
// with "^V". An empty selection returns first and leaves the clipboard as it was.
void CDirListView::SendToList(int nList)
{
    if (SelectedRows().empty())
        return;
    OnEditCopy();
    m_pFrame->OpenPlaylistFolder(nList, QStringLiteral("^V"));
}

// Takes rows off the list without touching the disk. Pointers are gathered before the first
// removal because row numbers shift: once row 2 is gone, the old row 3 is row 2.
void CDirListView::RemoveSelectedRows()
{
    std::vector<int> rows = SelectedRows();
    std::vector<const DirRow*> doomed;
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        const DirRow* p = m_pListing->Row(*it);
        if ((p->item.dwFlags & (ITEM_SHOWN | ITEM_FILTERED_OUT)) == 0)
            continue;
        if (p->IsFolder() && m_fnRemoveFolderNode)
            m_fnRemoveFolderNode(p->Name());
        doomed.push_back(p);
    }
    clearSelection();
    for (const DirRow* p : doomed)
        m_pListing->RemoveRowByPointer(p);
    viewport()->update();
}

// Copies or moves paths into the listed folder and returns how many targets exist afterwards; 0
// also stands for no folder, nothing to do, or an aborted operation. The rows are added here,
// without a new listing.
int CDirListView::CopyFilesToFolder(bool bMove, const QStringList& arrPaths)
{
    const QString folder = m_pListing->GetDirectory();
    if (folder.isEmpty() || arrPaths.isEmpty())
        return 0;
    CShellFileOp op;
    op.SetOperation(bMove ? CShellFileOp::FO_MOVE : CShellFileOp::FO_COPY);
    op.SetFlags(CShellFileOp::FOF_MULTIDESTFILES);
    QStringList targets;
    for (QString p : arrPaths) {
        // QFileInfo gives an empty file name for a path that ends in a slash: "/music/rock/" must
        // become "/music/rock" for the target to end in "rock". The size test keeps "/" itself.
        while (p.size() > 1 && p.endsWith(u'/'))
            p.chop(1);
        const QString target = QDir(folder).filePath(QFileInfo(p).fileName());
        if (QFileInfo(p).absoluteFilePath() == QFileInfo(target).absoluteFilePath())
            continue;  // onto itself
        op.AddSourceFile(p);
        op.AddDestFile(target);
        targets << target;
    }
    if (targets.isEmpty())
        return 0;
    const int nFailed = op.Go();
    if (op.AnyOperationsAborted())
        return 0;
    int nDone = 0;
    for (const QString& t : targets) {
        if (!QFileInfo::exists(t))
            continue;
        ++nDone;
        // A name already listed gets no second row, because both calls return -1 for it.
        // AddNewFolderRow also passes the folder on to the tree, as long as no new folder is
        // waiting for its name.
        if (QFileInfo(t).isDir())
            m_pListing->AddNewFolderRow(t);
        else
            m_pListing->AddDroppedFile(t);
    }
    if (nFailed)
        PrintMessage("CDirListView: %d of %d files not copied to %s\n", nFailed, static_cast<int>(targets.size()),
                     qUtf8Printable(folder));
    return nDone;
}

// Returns true if at least one file reached the folder. URLs that are not local files are dropped,
// so a mix of web links and files handles the files.
bool CDirListView::DropMimeData(const QMimeData* pData, Qt::DropAction action)
{
    if (!pData || !pData->hasUrls())
        return false;
    QStringList paths;
    for (const QUrl& u : pData->urls())
        if (u.isLocalFile())
            paths << u.toLocalFile().left(1023);
    if (paths.isEmpty())
        return false;
    return CopyFilesToFolder(action == Qt::MoveAction, paths) > 0;
}

bool CDirListView::AcceptsDrag(const QMimeData* pData, QObject* pSource) const
{
    // Own drags (from this list, or from the program's song lists) are not file drops.
    return pSource != this && CMyDropTarget::Accepts(pData);
}

void CDirListView::dragEnterEvent(QDragEnterEvent* pEvent)
{
    if (AcceptsDrag(pEvent->mimeData(), pEvent->source()))
        pEvent->acceptProposedAction();
    else
        pEvent->ignore();
}

// The effect is worked out again on each move, as the modifier keys can change during the drag.
// The first URL alone stands for the whole set when it is chosen.
void CDirListView::dragMoveEvent(QDragMoveEvent* pEvent)
{
    if (!AcceptsDrag(pEvent->mimeData(), pEvent->source())) {
        pEvent->ignore();
        return;
    }
    const QList<QUrl> urls = pEvent->mimeData()->urls();
    const QString first = urls.isEmpty() ? QString() : urls.first().toLocalFile();
    pEvent->setDropAction(DirDropEffect(pEvent->modifiers(), m_pListing->GetDirectory(), first));
    pEvent->accept();
}

void CDirListView::dropEvent(QDropEvent* pEvent)
{
    if (!AcceptsDrag(pEvent->mimeData(), pEvent->source())) {
        pEvent->ignore();
        return;
    }
    const QList<QUrl> urls = pEvent->mimeData()->urls();
    const QString first = urls.isEmpty() ? QString() : urls.first().toLocalFile();
    const Qt::DropAction action = DirDropEffect(pEvent->modifiers(), m_pListing->GetDirectory(), first);
    DropMimeData(pEvent->mimeData(), action);
    pEvent->setDropAction(action);
    pEvent->accept();
}

// Modifiers are compared for equality, so Ctrl+Shift+C is not a copy and goes on to QTableView.
// Shift+Delete cuts rows, while plain Delete deletes files.
void CDirListView::keyPressEvent(QKeyEvent* pEvent)
{
    const auto mods = pEvent->modifiers();
    const int key = pEvent->key();
    if ((key == Qt::Key_C && mods == Qt::ControlModifier) || (key == Qt::Key_Insert && mods == Qt::ControlModifier))
        OnEditCopy();
    else if ((key == Qt::Key_X && mods == Qt::ControlModifier) || (key == Qt::Key_Delete && mods == Qt::ShiftModifier))
        OnEditCut();
    else if ((key == Qt::Key_V && mods == Qt::ControlModifier) || (key == Qt::Key_Insert && mods == Qt::ShiftModifier))
        OnEditPaste();
    else if (key == Qt::Key_R && mods == Qt::ControlModifier)
        OnSendToPlaylist();
    else if (key == Qt::Key_A && mods == Qt::ControlModifier)
        OnSelectAll();
    else if (key == Qt::Key_F && mods == Qt::ControlModifier)
        OnSubFolder();
    else if (key == Qt::Key_F2 && mods == Qt::NoModifier)
        OnRenameSelected();
    else if (key == Qt::Key_Delete && mods == Qt::NoModifier)
        OnDeleteFiles();
    else if ((key == Qt::Key_Return || key == Qt::Key_Enter) && mods == Qt::NoModifier) {
        // Enter opens the current folder as a double-click does; it is the list's key, not the window's.
        if (currentIndex().isValid())
            OpenRow(currentIndex().row(), DIRCOL_FILENAME);
        pEvent->accept();
    } else
        QTableView::keyPressEvent(pEvent);
}

// ---- editing and opening ----

void CDirListView::OnNewFolder()
{
    // The flag goes up before the row is added, so AddNewFolderRow holds back the tree update; the
    // folder itself is made in EndLabelEdit once a name is given. If "New Folder" is already
    // listed, n is -1 and the flag comes down again.
    m_pListing->SetNewFolderPending(1);
    const int n = m_pListing->AddNewFolderRow(QDir(m_pListing->GetDirectory()).filePath(QStringLiteral("New Folder")));
    if (n < 0) {
        m_pListing->SetNewFolderPending(0);
        return;
    }
    // n is the row count after adding, so with 5 rows the new one is index 4.
    const QModelIndex idx = m_pModel->index(n - 1, DIRCOL_FILENAME);
    scrollTo(idx);
    setFocus();
    setCurrentIndex(idx);
    edit(idx);
}

void CDirListView::OnRenameSelected()
{
    const std::vector<int> rows = SelectedRows();
    if (rows.empty())
        return;
    const QModelIndex idx = m_pModel->index(rows.front(), DIRCOL_FILENAME);
    setCurrentIndex(idx);
    edit(idx);
}

// Rows leave the list once the operation reports neither a failure nor an abort; otherwise the
// list stays as it is.
void CDirListView::OnDeleteFiles()
{
    const std::vector<int> rows = SelectedRows();
    if (rows.empty())
        return;
    CShellFileOp op;
    op.SetOperation(CShellFileOp::FO_DELETE);
    op.SetFlags(CShellFileOp::FOF_MULTIDESTFILES);
    int nPaths = 0;
    for (int r : rows) {
        const DirRow* p = m_pListing->Row(r);
        if (p->Name() == QStringLiteral(".."))
            continue;  // never the parent folder
        op.AddSourceFile(p->strPath);
        ++nPaths;
    }
    if (nPaths == 0)
        return;
    if (op.Go() == 0 && !op.AnyOperationsAborted())
        RemoveSelectedRows();
}

// Picks files and leaves folders out. The ranges are gathered in one selection and applied at
// once, adding to what is already selected.
void CDirListView::OnSelectAll()
{
    QItemSelection sel;
    for (int r = 0; r < m_pListing->RowCount(); ++r)
        if (!m_pListing->Row(r)->IsFolder())
            sel.select(m_pModel->index(r, 0), m_pModel->index(r, DIRCOL_COUNT - 1));
    selectionModel()->select(sel, QItemSelectionModel::Select);
}

void CDirListView::OnSelectNone()
{
    clearSelection();
}

void CDirListView::mouseDoubleClickEvent(QMouseEvent* pEvent)
{
    const QModelIndex idx = indexAt(pEvent->position().toPoint());
    if (!idx.isValid()) {
        QTableView::mouseDoubleClickEvent(pEvent);
        return;
    }
    if (idx.column() != DIRCOL_FILENAME) {
        QTableView::mouseDoubleClickEvent(pEvent);  // tag cells open their editor
        return;
    }
    OpenRow(idx.row(), idx.column());
}

// Opens a name cell by what the row is: a .dvd file goes to the player, an optical drive is listed
// directly, and other folders go through the tree hook when there is one. Other files are left
// alone.
void CDirListView::OpenRow(int nRow, int nColumn)
{
    if (nColumn != DIRCOL_FILENAME || nRow < 0 || nRow >= m_pListing->RowCount())
        return;
    const DirRow& row = *m_pListing->Row(nRow);
    if (!row.IsFolder()) {
        if (!row.FirstName().endsWith(QStringLiteral(".dvd"), Qt::CaseInsensitive))
            return;
        const QString player = QStandardPaths::findExecutable(QStringLiteral("mplayer"));
        if (player.isEmpty() && !m_fnRunPlayer)
            return;
        CDVD& dvd = m_pListing->DiscModel();
        QStringList args{QStringLiteral("-dvd-device"), dvd.GetPlayDevice()};
        args << dvd.BuildPlayArguments(row.FirstName());
        if (m_fnRunPlayer)
            m_fnRunPlayer(player, args);
        else
            ShellExecuteProgram(player, args);
        return;
    }
    // An optical drive opens at its own root, with a disc mounted or not.
    if (m_pListing->IsOpticalDriveRoot(row.strPath)) {
        ListSelectDirectory(row.strPath);
        return;
    }
    // A drive row of My Computer carries its mount point; folder rows are opened by name.
    const bool bDrive = m_pListing->IsDriveList() && !row.strPath.isEmpty();
    // From "/music", a folder row "rock" gives "/music/rock" and ".." gives "/".
    // ListSelectDirectory strips the "My Computer\" prefix and joins repeated slashes, so the
    // absolute target can follow the prefix directly.
    const QString target = bDrive ? QDir::cleanPath(row.strPath)
                                  : CDirListing::OpenFolderTarget(m_pListing->GetDirectory(), row.Name());
    if (m_fnSelectTreePath)
        m_fnSelectTreePath(QStringLiteral("My Computer/") + target);
    else
        ListSelectDirectory(QStringLiteral("My Computer\\") + target);
}
