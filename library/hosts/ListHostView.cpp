/*
 * Gives panes with a song list their common search box, buttons and file commands, all of which
 * act on the current list that a derived view sets. Questions, messages and file pickers go
 * through Services(). Searches arrive by typing, by key messages and from the search dialog, and
 * all of them end in the list's SearchItems or ClearSearch. The Before and After hooks let a
 * derived view act around New, Load, Save and Append. Commands that change the list finish with
 * UpdateButtons, so the enabled states follow it.
 */
#include "library/hosts/ListHostView.h"

#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>

#include "lists/ItemLine.h"
#include "shell/Paths.h"
#include "shell/SongFileTags.h"
#include "shell/SongListTextFile.h"
#include "shell/controls/BarLayout.h"
#include "shell/controls/ColorButton.h"
#include "shell/controls/ColorComboBox.h"
#include "shell/controls/ColorSplitButton.h"
#include "shell/controls/ControlTypes.h"
#include "settings/panel/SerachInfo.h"

namespace {
// Ties a menu command to its caption and search field. It is read both ways: OnSearchMenu goes
// from command to field, OnViewSearch from field to command.
struct SearchItem {
    int nCommand;
    const char* text;
    int nField;
};
const SearchItem kSearchItems[] = {
    {CListHostView::ID_SEARCH_TITLE_ARTIST, "Title+Artist", 3},
    {CListHostView::ID_SEARCH_TITLE, "Title", 1},
    {CListHostView::ID_SEARCH_ARTIST, "Artist", 2},
    {CListHostView::ID_SEARCH_FILENAME, "Filename", 4},
    {CListHostView::ID_SEARCH_INDEX, "Index", 5},
    {CListHostView::ID_SEARCH_ALBUM, "Album", 6},
};
const char kMediaFilter[] =
    "All supported files (*.wav;*.mp3;*.cda;*.avi;*.wma;*.wmv;*.mp4;*.zip)|*.wav;*.mp3;*.cda;*.avi;*.wma;*.wmv;*.mp4;*.zip|"
    "WAVE Files (*.wav)|*.wav|MP3 Files (*.mp3)|*.mp3|CDDA Files (*.cda)|*.cda|Avi files(*.avi)|*.avi|Wma files(*.wma)|*.wma|"
    "Wmv files(*.wmv)|*.wmv|MP4 files(*.mp4)|*.mp4|Zip files(*.zip)|*.zip|All Files (*.*)|*.*||";
const char kInterludeFilter[] =
    "All supported files (*.wav;*.mp3;*.mp4;*.cda;*.avi;*.wma;*.wmv;*.zip)|*.wav;*.mp3;*.mp4;*.cda;*.avi;*.wma;*.wmv;*.zip|"
    "WAVE Files (*.wav)|*.wav|MP3 Files (*.mp3)|*.mp3|CDDA Files (*.cda)|*.cda|Avi files(*.avi)|*.avi|Wma files(*.wma)|*.wma|"
    "Wmv files(*.wmv)|*.wmv|Zip files(*.zip)|*.zip|AVI Files (*.avi)|*.avi|MP4 Files (*.mp4)|*.mp4|All Files (*.*)|*.*||";
const char kListFilter[] = "Play List Files (*.mpl;*.txt)|*.mpl;*.txt|All Files (*.*)|*.*||";
// The order matters: the save commands test the chosen filter by its position from 1, so 1 is
// Unicode text and 3 is the ".mpl" list.
const char kSaveFilter[] = "Unicode Text File (*.TXT)|*.txt|JUKE Text File (*.TXT)|*.txt|Play List(*.MPL)|*.mpl|";
}  // namespace

// No current list exists yet at this point, which is why the commands test m_pCurrentList before
// using it.
CListHostView::CListHostView(CListFrameServices* pServices, const ControlIds& ids, QWidget* pParent)
    : QWidget(pParent), m_pServices(pServices), m_ids(ids)
{
    m_pSearchBox = new CColorComboBox(this);
    m_pSearchBox->setEditable(true);
    m_pSearch = new CColorSplitButton(this);
    m_pSearch->setText(QStringLiteral("Title+Artist"));
    m_pSearchMenu = new QMenu(this);
    for (const SearchItem& item : kSearchItems)
        m_pSearchMenu->addAction(QString::fromLatin1(item.text))->setData(item.nCommand);
    // Added apart from the table because it has no search field; it clears the search instead of
    // choosing one.
    m_pSearchMenu->addAction(QStringLiteral("All View"))->setData(static_cast<int>(ID_SEARCH_ALL_VIEW));
    m_pSearch->setMenu(m_pSearchMenu);
    m_pSearch->setPopupMode(QToolButton::MenuButtonPopup);
    m_pNew = new CColorButton(QStringLiteral("New"), this);
    m_pLoad = new CColorButton(QStringLiteral("Load"), this);
    m_pSave = new CColorButton(QStringLiteral("Save"), this);
    m_pSaveAs = new CColorButton(QStringLiteral("Save as"), this);
    m_pAll = new CColorButton(QStringLiteral("All"), this);

    // Each action carries its command id as data, so a single connection serves the whole menu.
    connect(m_pSearchMenu, &QMenu::triggered, this, [this](QAction* p) { OnSearchMenu(p->data().toInt()); });
    connect(m_pSearchBox, &QComboBox::editTextChanged, this, &CListHostView::OnSearchEditChange);
    connect(m_pNew, &QPushButton::clicked, this, &CListHostView::OnNew);
    connect(m_pLoad, &QPushButton::clicked, this, &CListHostView::OnLoad);
    connect(m_pSave, &QPushButton::clicked, this, &CListHostView::OnSave);
    connect(m_pSaveAs, &QPushButton::clicked, this, &CListHostView::OnSaveAs);
    connect(m_pAll, &QPushButton::clicked, this, &CListHostView::OnAll);
    connect(m_pSearch, &QToolButton::clicked, this, &CListHostView::OnSearchDialog);
    // The same value OnKeyTyped requires in lParam; it ignores other key messages.
    m_pSearchBox->m_nKeyTag = 1;
    // The message window supplies the handle given to the search dialog as its owner, and brings
    // its messages to WindowProc.
    CreateMessageWindow(this, {QStringLiteral("CListHostView"), QString()});
}

CListHostView::~CListHostView()
{
    // Deleted before the message window, because the dialog holds that window's handle as
    // m_hOwner.
    delete m_pSearchDialog;
    DestroyMessageWindow();
}

// Handles the key and search messages itself and answers 0; any other message goes to the base
// class.
LRESULT CListHostView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_VIEW_KEY_TYPED) {
        OnKeyTyped(static_cast<int>(wParam), lParam);
        return 0;
    }
    if (message == WM_VIEW_SEARCH) {
        // The dialog's text, valid during this call only.
        const QString* pText = reinterpret_cast<const QString*>(lParam);
        // A null pointer becomes an empty text, which OnViewSearch answers with a message instead
        // of a search.
        OnViewSearch(static_cast<int>(wParam), pText ? *pText : QString());
        return 0;
    }
    return CMessageWindow::WindowProc(message, wParam, lParam);
}

void CListHostView::OnSearchDialog()
{
    // Only one search dialog exists at a time; opening it again replaces the old one with the
    // current field and text.
    delete m_pSearchDialog;
    auto* pDialog = new CSerachInfo(this);
    m_pSearchDialog = pDialog;
    // The owner, field and text are filled in before Create.
    pDialog->m_hOwner = GetSafeHwnd();
    pDialog->m_nSearchField = m_nSearchField;
    pDialog->m_strSearchText = m_pSearchBox->currentText();
    pDialog->m_bAlbumMode = 0;
    pDialog->Create(m_strSearchCaption);
    const QPoint box = m_pSearchBox->mapToGlobal(QPoint(0, 0));
    const QSize size = pDialog->sizeHint();
    // The dialog opens away from the bar with a gap of 12: below a bar on top, above one at the
    // bottom. With the box at y 700 and a dialog 200 high, the bottom case gives 700 - 12 - 200 =
    // 488.
    const int y = m_bBarOnTop ? box.y() + m_pSearchBox->height() + 12 : box.y() - 12 - size.height();
    pDialog->move(box.x(), y);
    pDialog->show();
}

// Falls back to a shared null object, so callers can use the result without a test.
CListFrameServices& CListHostView::Services() const
{
    return m_pServices ? *m_pServices : NullListFrameServices();
}

QWidget* CListHostView::GetControl(int nId) const
{
    // The ids come from the derived view at run time, so they cannot be switch labels. An unknown
    // id gives null.
    if (nId == m_ids.nSearchBox)
        return m_pSearchBox;
    if (nId == m_ids.nSearch)
        return m_pSearch;
    if (nId == m_ids.nNew)
        return m_pNew;
    if (nId == m_ids.nLoad)
        return m_pLoad;
    if (nId == m_ids.nSave)
        return m_pSave;
    if (nId == m_ids.nSaveAs)
        return m_pSaveAs;
    if (nId == m_ids.nAll)
        return m_pAll;
    return nullptr;
}

QString CListHostView::GetSearchButtonText() const
{
    return m_pSearch->text();
}

bool CListHostView::HasRows() const
{
    return m_pCurrentList && m_pCurrentList->model() && m_pCurrentList->model()->rowCount() > 0;
}

void CListHostView::UpdateButtons()
{
    if (!m_pCurrentList)
        return;
    const bool bRows = HasRows();
    // "All" is useful only while a search is on. Save needs a known file name, whereas New and
    // Save as need rows.
    m_pAll->setEnabled(m_pCurrentList->List().IsSearchOn());
    m_pNew->setEnabled(bRows);
    m_pLoad->setEnabled(true);
    m_pSave->setEnabled(!m_pCurrentList->GetListFileName().isEmpty());
    m_pSaveAs->setEnabled(bRows);
}

// Finds where a file picker starts: an existing folder as it is, an existing file's folder,
// otherwise the fallback. An existing "D:/Lists/a.mpl" gives "D:/Lists".
QString CListHostView::StartFolder(const QString& strPath, const QString& strFallback) const
{
    const QFileInfo info(NativePath(strPath));
    if (!strPath.isEmpty() && info.exists())
        return info.isDir() ? info.absoluteFilePath() : info.absolutePath();
    return NativePath(strFallback);
}

void CListHostView::OnNew()
{
    if (!m_pCurrentList)
        return;
    // Runs before the load, so a derived view can still look at the old rows.
    BeforeNew();
    m_strPathBuffer = QStringLiteral("C:\\dummy");
    // New is carried out as a load of a fixed dummy path, not by a separate clearing call.
    m_pCurrentList->LoadListFile(m_strPathBuffer);
    AfterNew();
    UpdateButtons();
}

bool CListHostView::LoadFile(const QString& strPath)
{
    if (!m_pCurrentList || strPath.isEmpty())
        return false;
    BeforeLoad();
    // Holds at most 259 characters. The list and AfterLoad both get this copy, not strPath.
    m_strPathBuffer = strPath.left(259);
    const bool b = m_pCurrentList->LoadListFile(m_strPathBuffer);
    m_pCurrentList->AutoSizeColumns();
    // Called whether or not the load succeeded; only the return value tells the caller the result.
    AfterLoad(m_strPathBuffer);
    UpdateButtons();
    return b;
}

void CListHostView::OnLoad()
{
    if (!m_pCurrentList)
        return;
    const QStringList files = Services().AskOpenFileNames(QString::fromLatin1(kListFilter),
                                                          StartFolder(m_pCurrentList->GetListFileName(),
                                                                      GetDocumentsAppPath(QStringLiteral("Playlist"))),
                                                          false);
    // The picker is asked for a single file; an empty answer leaves the list as it was.
    if (!files.isEmpty())
        LoadFile(files.first());
    UpdateButtons();
}

// One text line per item, in list order, shared by Save, Save as and Append. Without a current
// list the result is empty.
QStringList CListHostView::FormatRows() const
{
    QStringList lines;
    if (!m_pCurrentList)
        return lines;
    for (const _ITEMINFO& item : m_pCurrentList->List().Items())
        lines.append(FormatItemInfoLine(itemlist::ToSongListRecord(item)));
    return lines;
}

void CListHostView::OnSave()
{
    if (!m_pCurrentList || m_pCurrentList->GetListFileName().isEmpty())
        return;
    if (!Services().AskYesNo(QStringLiteral("Are you sure you want to save file?")))
        return;
    // Override cursors are stacked, so a return added between here and the restore would leave the
    // wait cursor on.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QString file = m_pCurrentList->GetListFileName();
    bool bWritten = false;
    // Save picks the format by extension: ".mpl" goes through the list's own writer, anything else
    // is written as text lines in the kind Save as or the list recorded. bWritten turns true only
    // for the text lines.
    if (file.right(4).compare(QStringLiteral(".mpl"), Qt::CaseInsensitive) == 0)
        m_pCurrentList->SaveListFile(file);
    else
        bWritten = SaveListFileLines(file, m_pCurrentList->List().IsTextList(), 0, FormatRows()) != FALSE;
    QApplication::restoreOverrideCursor();
    AfterSave(bWritten);
    UpdateButtons();
}

void CListHostView::OnSaveAs()
{
    if (!m_pCurrentList)
        return;
    int nFilter = 0;
    const QString path = Services().AskSaveFileName(QString::fromLatin1(kSaveFilter), QStringLiteral("*.txt"),
                                                    StartFolder(m_pCurrentList->GetListFileName(),
                                                                GetDocumentsAppPath(QStringLiteral("Playlist"))),
                                                    &nFilter);
    if (path.isEmpty())
        return;
    // The text kind and the path are set on the list before writing, so a later Save goes to the
    // same file in the same kind. Here the chosen filter decides the format, not the extension.
    m_pCurrentList->List().SetTextList(nFilter == 1);
    m_pCurrentList->List().SetListFile(path);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool bWritten = false;
    if (nFilter == 3)
        m_pCurrentList->SaveListFile(path);
    else
        bWritten = SaveListFileLines(path, nFilter == 1, 0, FormatRows()) != FALSE;
    QApplication::restoreOverrideCursor();
    AfterSave(bWritten);
    UpdateButtons();
}

// Adds the rows to an existing list file without changing the list's own file name or text kind.
// Both checks come before the write, so a file in another format is left untouched.
void CListHostView::OnAppend()
{
    if (!m_pCurrentList)
        return;
    int nFilter = 0;
    const QString path = Services().AskSaveFileName(QString::fromLatin1(kSaveFilter), QStringLiteral("*.txt"),
                                                    StartFolder(m_pCurrentList->GetListFileName(),
                                                                GetDocumentsAppPath(QStringLiteral("Playlist"))),
                                                    &nFilter);
    if (path.isEmpty())
        return;
    if (nFilter != 1) {
        Services().ShowMessage(QStringLiteral("Format is not supported."));
        return;
    }
    if (GetListFileHeaderType(path).compare(QStringLiteral("Playlist"), Qt::CaseInsensitive) != 0) {
        Services().ShowMessage(QStringLiteral("Playlist : Invalid ZEMO Unicode *.txt file"),
                               CListFrameServices::MSG_ERROR);
        return;
    }
    // The third argument is 1 here and 0 in the two save commands.
    AfterAppend(SaveListFileLines(path, TRUE, 1, FormatRows()) != FALSE);
    UpdateButtons();
}

void CListHostView::OnAddMediaFiles()
{
    if (!m_pCurrentList)
        return;
    const QStringList files =
        Services().AskOpenFileNames(QString::fromLatin1(m_bMultipleAdd ? kInterludeFilter : kMediaFilter),
                                    StartFolder(m_strLastAddedFile, GetSystemDriveAppPath()), m_bMultipleAdd);
    for (const QString& path : files) {
        // Remembered so that the next picker starts in this file's folder.
        m_strLastAddedFile = path;
        CSongList& list = m_pCurrentList->List();
        // Worked out again for each file, as the row inserted just before counts too: a highest
        // index of 41 gives "000042", then "000043".
        const QString index = QString::asprintf("%06d", list.GetMaxIndexNumber() + 1);
        QString folder, name;
        GetFolderOfPath(path, folder);
        GetFileNameOfPath(path, name);
        QString title, artist, album, settings, date;
        QStringList tags;
        // The code below reads up to tags[8], so a shorter list counts as no tags, and title,
        // artist and album stay empty.
        if (GetMediaFileTags(path, tags) && tags.size() > 8) {
            title = tags[3];
            artist = tags[4];
            album = tags[5];
            // The first tag fills the ninth place in the brackets: "215" gives
            // "[0,0,0,0,0,-9,0,0,215]()".
            settings = QStringLiteral("[0,0,0,0,0,-9,0,0,%1]()").arg(tags[0]);
            date = QStringLiteral("%1-%2-%3").arg(tags[7], tags[8], tags[6]);
        }
        // Fields are passed by position, so the order is fixed. A tagged file has nine; one
        // without tags has eight, the last of them empty.
        QStringList fields = {path, title, artist, index, name, folder, album};
        if (!date.isEmpty())
            fields << settings << date;
        else
            fields << QString();
        list.InsertItemFromFields(list.GetItemCount(), fields, QString(), false);
        m_pCurrentList->RefreshList();
    }
    // Columns are sized once after the last file rather than for each one.
    if (m_bMultipleAdd && !files.isEmpty())
        m_pCurrentList->AutoSizeColumns();
    UpdateButtons();
}

void CListHostView::OnAll()
{
    if (m_bClearBoxOnAll) {
        // Without the blocker, emptying the box would emit editTextChanged and OnSearchEditChange
        // would clear the search a first time before the call below.
        QSignalBlocker block(m_pSearchBox);
        m_pSearchBox->setEditText(QString());
    }
    if (m_pCurrentList)
        m_pCurrentList->ClearSearch();
    UpdateButtons();
}

// "All View" clears the search but keeps the chosen field. The other commands change only the
// field and the caption; the search uses them from the next typed text or Enter. An unknown
// command changes nothing.
void CListHostView::OnSearchMenu(int nCommand)
{
    if (nCommand == ID_SEARCH_ALL_VIEW) {
        if (m_pCurrentList) {
            m_pCurrentList->setFocus();
            m_pCurrentList->ClearSearch();
        }
        UpdateButtons();
        return;
    }
    for (const SearchItem& item : kSearchItems)
        if (item.nCommand == nCommand) {
            m_nSearchField = item.nField;
            m_pSearch->setText(QString::fromLatin1(item.text));
        }
}

// Searches on each edit of the text, and clearing the box brings all rows back. An empty list has
// nothing to search and is skipped.
void CListHostView::OnSearchEditChange(const QString& strText)
{
    if (!m_pCurrentList || m_pCurrentList->List().GetItemCount() == 0)
        return;
    if (!strText.isEmpty())
        m_pCurrentList->SearchItems(m_nSearchField, strText);
    else
        m_pCurrentList->ClearSearch();
    UpdateButtons();
}

void CListHostView::OnKeyTyped(int nKey, LPARAM lParam)
{
    if (lParam != 1 || !m_pCurrentList)
        return;
    // 13 is Enter: it repeats the search with the box's text and moves the focus to the list. 46
    // is Delete: it ends the search and empties the box.
    if (nKey == 13 && !m_pSearchBox->currentText().isEmpty()) {
        m_pCurrentList->setFocus();
        m_pCurrentList->SearchItems(m_nSearchField, m_pSearchBox->currentText());
    } else if (nKey == 46) {
        m_pCurrentList->setFocus();
        m_pCurrentList->ClearSearch();
        // Blocked for the same reason as in OnAll: the search has just been cleared.
        QSignalBlocker block(m_pSearchBox);
        m_pSearchBox->setEditText(QString());
    }
    UpdateButtons();
}

void CListHostView::OnViewSearch(int nField, const QString& strText)
{
    if (strText.isEmpty()) {
        Services().ShowMessage(QStringLiteral("Empty Search Text !!!"));
        return;
    }
    if (!m_pCurrentList)
        return;
    m_pCurrentList->setFocus();
    m_pCurrentList->SearchItems(nField, strText);
    // Brings the button in line with the dialog, so later typing searches the same field: field 2
    // selects "Artist". A field outside the table is still searched but leaves the button as it
    // is.
    for (const SearchItem& item : kSearchItems)
        if (item.nField == nField)
            OnSearchMenu(item.nCommand);
    UpdateButtons();
}

// For views with the bar at the bottom; it places only the bar, so the derived view must lay out
// its list above it. The widths add up to eight units when kUnit is even.
void CListHostView::LayoutBottomBar(int cx, int cy)
{
    const int y = cy - kBar;
    ctl::PlaceLeftward(cx - 2, y, kBar,
                       {{m_pSaveAs, kUnit},
                        {m_pSave, kUnit},
                        {m_pLoad, kUnit},
                        {m_pNew, kUnit},
                        {m_pSearch, kUnit + kUnit / 2},
                        {m_pAll, kUnit / 2},
                        {m_pSearchBox, 2 * kUnit}});
}

// Stops Enter and Delete typed in the search box from travelling on to the parent windows; the
// box's key messages are handled in OnKeyTyped.
void CListHostView::keyPressEvent(QKeyEvent* pEvent)
{
    const bool bBoxKey = pEvent->key() == Qt::Key_Return || pEvent->key() == Qt::Key_Enter ||
                         pEvent->key() == Qt::Key_Delete;
    QWidget* pFocus = focusWidget();
    // The focus may be on the combo box itself or on the line edit inside it, so both are tested.
    if (bBoxKey && pFocus && (pFocus == m_pSearchBox || m_pSearchBox->isAncestorOf(pFocus))) {
        pEvent->accept();
        return;
    }
    QWidget::keyPressEvent(pEvent);
}

void CListHostView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The same value as kOddRow of the history list, so the bar background matches its odd rows.
    p.fillRect(rect(), ctl::ToQColor(0x262525));
}
