// The browser list's row menu and the commands that ask the operator first.
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>

#include "disc/tools/FileDialogs.h"
#include "disc/tools/FileNaming.h"
#include "browser/list/DirListView.h"

// Builds the menu from the table; an entry with null text becomes a separator. The part of a label
// after the tab is shown as a key hint and binds nothing: keyPressEvent handles the keys. An id
// added here needs its case in RunRowCommand.
QMenu* CDirListView::BuildRowMenu(QWidget* pParent)
{
    auto* menu = new QMenu(pParent);
    struct Item {
        int nId;
        const char* szText;
    };
    static const Item kItems[] = {
        {ID_EDIT_CUT, "Cu&t\tCtrl+X"},
        {ID_EDIT_COPY, "&Copy\tCtrl+C"},
        {ID_EDIT_PASTE, "&Paste\tCtrl+V"},
        {0, nullptr},
        {ID_SEND_PLAYLIST, "Playlist\tCtrl+R"},
        {ID_SEND_QUEUE, "Playlist-Queue"},
        {ID_SEND_WRITE, "Playlist-Write"},
        {ID_SELECT_ALL, "Select all\tCtrl+A"},
        {ID_FILE_NAMING, "FileNaming"},
        {ID_LOAD_TEXT, "LoadText"},
        {ID_LOAD_TAG, "LoadTag"},
        {0, nullptr},
        {ID_SUB_FOLDER, "SubFolder\tCtrl+F"},
        {ID_FILE_FILTER, "FileFilter"},
        {0, nullptr},
        {ID_CONVERT_AVI, "Convert to AVI"},
        {ID_CONVERT_MP4, "Convert to MP4"},
        {0, nullptr},
        {ID_NEW_FOLDER, "&New Folder"},
        {ID_RENAME, "Rename\tF2"},
        {ID_DELETE, "&Delete\tDelete"},
    };
    for (const Item& it : kItems) {
        if (!it.szText) {
            menu->addSeparator();
            continue;
        }
        QAction* a = menu->addAction(QString::fromLatin1(it.szText));
        // The id travels with the action, so contextMenuEvent can pass it to RunRowCommand without
        // comparing texts.
        a->setData(it.nId);
        if (it.nId == ID_CONVERT_AVI || it.nId == ID_CONVERT_MP4)
            a->setEnabled(OnUpdateConvert());
    }
    return menu;
}

// Returns false for an id it does not know and true for the rest, whatever the command itself
// achieved. ID_SELECT_NONE has a case here but no entry in the row menu.
bool CDirListView::RunRowCommand(int nCommand)
{
    switch (nCommand) {
    case ID_EDIT_CUT: OnEditCut(); break;
    case ID_EDIT_COPY: OnEditCopy(); break;
    case ID_EDIT_PASTE: OnEditPaste(); break;
    case ID_SEND_PLAYLIST: OnSendToPlaylist(); break;
    case ID_SEND_QUEUE: OnSendToQueue(); break;
    case ID_SEND_WRITE: OnSendToWrite(); break;
    case ID_SELECT_ALL: OnSelectAll(); break;
    case ID_SELECT_NONE: OnSelectNone(); break;
    case ID_FILE_NAMING: OnFileNaming(); break;
    case ID_LOAD_TEXT: OnLoadText(); break;
    case ID_LOAD_TAG: OnLoadTag(); break;
    case ID_SUB_FOLDER: OnSubFolder(); break;
    case ID_FILE_FILTER: OnFileFilter(); break;
    case ID_CONVERT_AVI: OnConvertToAvi(); break;
    case ID_CONVERT_MP4: OnConvertToMp4(); break;
    case ID_NEW_FOLDER: OnNewFolder(); break;
    case ID_RENAME: OnRenameSelected(); break;
    case ID_DELETE: OnDeleteFiles(); break;
    default: return false;
    }
    return true;
}

void CDirListView::contextMenuEvent(QContextMenuEvent* pEvent)
{
    // exec blocks until the menu closes and returns null when it is dismissed. The action belongs
    // to the menu, so its id is read while the unique_ptr still holds the menu.
    std::unique_ptr<QMenu> menu(BuildRowMenu(this));
    if (QAction* a = menu->exec(pEvent->globalPos()))
        RunRowCommand(a->data().toInt());
}

void CDirListView::OnLoadTag()
{
    // The selected rows are read even when their tags are known, and leave the selection.
    const std::vector<int> rows = SelectedRows();
    // The row numbers were copied out first, since a cleared selection would leave nothing for
    // LoadTag to work on.
    clearSelection();
    m_pListing->LoadTag(rows);
}

void CDirListView::OnFileNaming()
{
    CFileNaming dialog(this);
    if (dialog.exec() != QDialog::Accepted || dialog.m_parts.isEmpty())
        return;
    m_pListing->ApplyFileNaming(dialog.m_parts, SelectedRows());
    AutoSizeColumns();
}

void CDirListView::OnLoadText()
{
    const QString path = QFileDialog::getOpenFileName(this, QString(), m_pListing->GetDirectory(),
                                                      QStringLiteral("Text Files(*.txt);;All Files(*)"));
    if (path.isEmpty())
        return;
    // A tag read still in progress could otherwise deliver its results after the new labels and
    // overwrite them.
    m_pListing->StopMediaInfo();
    QStringList lines;
    const int n = m_pListing->CountListFileLines(path, &lines);
    // A negative count means the file could not be read; otherwise lines holds the text that
    // LabelFromLines gets once the operator agrees.
    if (n < 0) {
        QMessageBox::warning(this, QString(), QStringLiteral("The file cannot be read as a song list!!!"));
        return;
    }
    if (QMessageBox::question(this, QString(), QStringLiteral("Do you want Update : %1 item(s)").arg(n)) !=
        QMessageBox::Yes)
        return;
    m_pListing->LabelFromLines(lines);
    AutoSizeColumns();
}

void CDirListView::OnFileFilter()
{
    CFileFilter dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_pListing->ApplyFileFilter(dialog.m_strFileName, dialog.m_strTypePattern);
}

// ---- background jobs ----

bool CDirListView::OnUpdateConvert() const
{
    // A folder set on the listing wins over the encode job's own one; for "/opt/tools" the test is
    // whether "/opt/tools/ffmpeg" exists. BuildRowMenu disables both convert entries when it does
    // not.
    const QString folder = m_pListing->m_strJobToolFolder.isEmpty() ? CEncodeJob::ToolFolder()
                                                                    : m_pListing->m_strJobToolFolder;
    return !folder.isEmpty() && QFileInfo::exists(folder + QStringLiteral("/ffmpeg"));
}

// Does nothing on an empty list. With rows but no selection it tells the operator, through the
// message hook if one is set or else in a box.
void CDirListView::StartConvert(int nKind)
{
    if (m_pListing->RowCount() == 0)
        return;
    const std::vector<int> rows = SelectedRows();
    if (rows.empty()) {
        if (m_fnMessage)
            m_fnMessage(QStringLiteral("No File Select !"));
        else
            QMessageBox::information(this, QString(), QStringLiteral("No File Select !"));
        return;
    }
    m_pListing->StartConvertJob(nKind, rows);
    RedrawAllRows();
}

// The steps depend on their order: settle the selection, prepare the rows, ask for parameters,
// then start. A refusal to select all, a negative kind, a missing dialog hook or a cancelled
// dialog ends it before the job starts.
void CDirListView::StartEncodeJob()
{
    if (m_pListing->RowCount() == 0)
        return;
    if (SelectedRows().empty()) {
        const QString ask = QStringLiteral("Do you want to select all?");
        const bool bYes = m_fnAskYesNo ? m_fnAskYesNo(ask)
                                       : QMessageBox::question(this, QString(), ask) == QMessageBox::Yes;
        if (!bYes)
            return;
        OnSelectAll();
    }
    const int nKind = m_pListing->PrepareEncodeJob(SelectedRows());
    RedrawAllRows();
    if (nKind < 0 || !m_fnRipDialog)
        return;
    const std::vector<int> rows = SelectedRows();
    EncodeJobParams params;
    // The dialog is shown the first selected row and fills params; the kind is written afterwards,
    // so it overrides what the dialog may have put there.
    if (!m_fnRipDialog(nKind, *m_pListing->Row(rows.front()), params))
        return;
    params.dwJobKind = nKind;
    m_pListing->StartEncodeJob(params);
}
