/*
 * Puts a song list above a bar of buttons, a type filter and a search box, and turns their events
 * into calls on the list and its listing. The listing owns the rows, the filter state and the list
 * file path; this widget keeps just the search field and the text format for saving. Searches and
 * type filters go through the listing's FilterRows, and ShowAllRows undoes them. Nearly every
 * action ends in UpdateButtons, which derives the enabled states afresh from the listing and the
 * selection. Saving turns the listing's rows into text lines and writes them to the list file
 * path.
 */
#include "browser/views/DirectoryView.h"

#include <algorithm>

#include <QFileDialog>
#include <QItemSelectionModel>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>

#include "browser/list/DirListView.h"
#include "shell/IniFile.h"
#include "shell/Log.h"
#include "shell/Paths.h"
#include "shell/SongListTextFile.h"
#include "shell/controls/ApplicationFont.h"
#include "shell/controls/BarLayout.h"
#include "shell/controls/ColorButton.h"
#include "shell/controls/ColorComboBox.h"

namespace {
// A COLORREF holds blue in its high byte and red in its low one, so the order is reversed for
// QColor.
const QColor kBack(0x25, 0x25, 0x26);  // COLORREF 0x262525
}

// Without a frame from the caller the view uses its own m_ownFrame, so m_pFrame is never null.
// Buttons must be registered through AddButton before Control can find them, which is why the
// connections come last.
CDirectoryView::CDirectoryView(CBrowserFrameServices* pFrame, QWidget* pParent)
    : QWidget(pParent), m_pFrame(pFrame ? pFrame : &m_ownFrame)
{
    m_pList = new CDirListView(m_pFrame, this);
    m_pList->setObjectName(QStringLiteral("0xE900"));
    AddButton(IDC_SELECT_ALL, QStringLiteral("+"))->setToolTip(QStringLiteral("Select all"));
    AddButton(IDC_SELECT_NONE, QStringLiteral("-"))->setToolTip(QStringLiteral("Select none"));
    m_pFilter = new CColorComboBox(this);
    m_pFilter->setObjectName(QString::number(IDC_FILTER));
    AddButton(IDC_ENCODE, QStringLiteral("Encode"));
    AddButton(IDC_PLAYLIST, QStringLiteral("Playlist"));
    m_pSearch = new CColorComboBox(this);
    m_pSearch->setEditable(true);
    m_pSearch->setInsertPolicy(QComboBox::NoInsert);
    m_pSearch->setObjectName(QString::number(IDC_SEARCH_TEXT));
    // Lets eventFilter see Enter and Delete before the line edit handles them.
    m_pSearch->lineEdit()->installEventFilter(this);
    m_pSearchButton = AddButton(IDC_SEARCH, FieldName(m_nSearchField));
    m_pFieldMenu = new QMenu(this);
    const std::pair<int, const char*> kMenu[] = {
        {ID_FIELD_TITLE_ARTIST, "Title+Artist"}, {ID_FIELD_TITLE, "Title"}, {ID_FIELD_ARTIST, "Artist"},
        {ID_FIELD_FILENAME, "Filename"},         {ID_FIELD_ALBUM, "Album"}, {ID_ALL_VIEW, "All View"},
        {ID_FILE_SEARCH, "File Search"}};
    for (const auto& [id, text] : kMenu) {
        QAction* a = m_pFieldMenu->addAction(QString::fromLatin1(text));
        // A plain int copy can be captured by the lambda; capturing a structured binding is not
        // allowed before C++20.
        const int nId = id;
        connect(a, &QAction::triggered, this, [this, nId] { OnSearchField(nId); });
    }
    AddButton(IDC_FILENAMING, QStringLiteral("Filenaming"));
    AddButton(IDC_LOADTEXT, QStringLiteral("LoadText"));
    AddButton(IDC_LOADTAG, QStringLiteral("LoadTag"));
    AddButton(IDC_SAVE, QStringLiteral("Save"));
    AddButton(IDC_SAVE_AS, QStringLiteral("Save as"));
    AddButton(IDC_APPEND, QStringLiteral("Append"));  // no command of its own
    AddButton(IDC_ALL, QStringLiteral("All"));

    // Connects a button so that the list takes the focus before the action runs. The cast needs
    // the id of a button; the ids of the two combo boxes must not be passed.
    auto on = [this](int nId, std::function<void()> fn) {
        connect(static_cast<QPushButton*>(Control(nId)), &QPushButton::clicked, this, [this, fn] {
            m_pList->setFocus();
            fn();
        });
    };
    on(IDC_SELECT_ALL, [this] {
        m_pList->OnSelectAll();
        UpdateButtons();
    });
    on(IDC_SELECT_NONE, [this] {
        m_pList->OnSelectNone();
        UpdateButtons();
    });
    on(IDC_ENCODE, [this] { m_pList->StartEncodeJob(); });
    on(IDC_PLAYLIST, [this] { m_pList->OnSendToPlaylist(); });
    on(IDC_FILENAMING, [this] { m_pList->OnFileNaming(); });
    on(IDC_LOADTEXT, [this] { m_pList->OnLoadText(); });
    on(IDC_LOADTAG, [this] { m_pList->OnLoadTag(); });
    on(IDC_ALL, [this] {
        m_pList->Listing().ShowAllRows();
        UpdateButtons();
    });
    // These three are connected directly, without the focus change that the helper above adds.
    connect(static_cast<QPushButton*>(Control(IDC_SAVE)), &QPushButton::clicked, this, &CDirectoryView::OnSave);
    connect(static_cast<QPushButton*>(Control(IDC_SAVE_AS)), &QPushButton::clicked, this, &CDirectoryView::OnSaveAs);
    connect(m_pSearchButton, &QPushButton::clicked, this, &CDirectoryView::OnSearchDialog);
    m_pSearchButton->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_pSearchButton, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { m_pFieldMenu->exec(m_pSearchButton->mapToGlobal(p)); });
    // activated reports user choices only, so refilling the combo in OnInitialUpdate does not
    // filter the rows.
    connect(m_pFilter, &QComboBox::activated, this, [this](int i) { OnTypeFilter(m_pFilter->itemText(i)); });
    connect(m_pSearch, &QComboBox::editTextChanged, this, &CDirectoryView::OnSearchTextChanged);
    // Rows can also change without a click on this bar, and these signals keep the buttons right
    // in that case.
    connect(&m_pList->Listing(), &CDirListing::rowsReset, this, &CDirectoryView::UpdateButtons);
    connect(&m_pList->Listing(), &CDirListing::rowsFiltered, this, &CDirectoryView::UpdateButtons);
    // "Playlist" follows the selection however it is made (click, Shift/Ctrl-click, Ctrl+A, keys).
    connect(m_pList->selectionModel(), &QItemSelectionModel::selectionChanged, this, &CDirectoryView::UpdateButtons);
}

CDirectoryView::~CDirectoryView() = default;

// Creates a button and records it under its id for Control and for the font loop in
// OnInitialUpdate. The object name is the id as decimal text.
CColorButton* CDirectoryView::AddButton(int nId, const QString& strText)
{
    auto* b = new CColorButton(strText, this);
    b->setObjectName(QString::number(nId));
    m_buttons.push_back({nId, b});
    return b;
}

// Finds a bar control by id. The two combo boxes are separate members and are tested first. An
// unknown id gives null, and the callers here use the result unchecked, so an id used in
// UpdateButtons or LayoutControls must have been added in the constructor.
QWidget* CDirectoryView::Control(int nId) const
{
    if (nId == IDC_FILTER)
        return m_pFilter;
    if (nId == IDC_SEARCH_TEXT)
        return m_pSearch;
    for (const auto& [id, b] : m_buttons)
        if (id == nId)
            return b;
    return nullptr;
}

// Maps a search field number to its button label. Field 3 has no case of its own and takes the
// default, "Title+Artist", matching ID_FIELD_TITLE_ARTIST in OnSearchField.
QString CDirectoryView::FieldName(int nField)
{
    switch (nField) {
    case 1: return QStringLiteral("Title");
    case 2: return QStringLiteral("Artist");
    case 4: return QStringLiteral("Filename");
    case 5: return QStringLiteral("Album");
    default: return QStringLiteral("Title+Artist");
    }
}

// OnTypeFilter receives these texts whole, patterns included, and recognises the last entry by its
// "*.*".
QStringList CDirectoryView::FilterEntries()
{
    return {QStringLiteral("All supported files (*.mp3;*.cdg;*.wma;*.wmv;*.mp4;*.zip)"),
            QStringLiteral("ZEMO MP3+G Files (*.mp3;*.cdg)"), QStringLiteral("Audio files (*.mp3;*.wav;*.wma)"),
            QStringLiteral("Video Files (*.avi;*.wmv;*.mp4)"), QStringLiteral("All Files (*.*)")};
}

QString CDirectoryView::GetLastListFile(const CIniFile& ini)
{
    return ini.ReadString(QStringLiteral("ListLoadFile"), QStringLiteral("CDirListView"));
}

void CDirectoryView::OnInitialUpdate()
{
    PrintMessage("%s\n", "DirectoryView");
    CApplicationFont fonts;
    for (const auto& [id, b] : m_buttons)
        b->setFont(fonts.GetNormalFont());
    m_pFilter->setFont(fonts.GetNormalFont());
    m_pSearch->setFont(fonts.GetNormalFont());
    // Clearing first keeps a repeated call from doubling the entries.
    m_pFilter->clear();
    m_pFilter->addItems(FilterEntries());
    LayoutControls(width(), height());
    UpdateButtons();
}

// Recomputes every state from scratch, so it may be called at any time and in any order. "All"
// needs an active filter, "Encode" rows from an optical disc, "Playlist" a selection, the naming
// and loading buttons at least one row, and the saving buttons a list file path.
void CDirectoryView::UpdateButtons()
{
    CDirListing& l = m_pList->Listing();
    const int rows = l.RowCount();
    // An audio CD is mounted nowhere: its drive's own root counts as well as a mounted disc.
    const bool bOnCd = rows > 0 && (l.IsOpticalDriveRoot(l.GetDirectory()) ||
                                    (l.m_fnIsOpticalPath && l.m_fnIsOpticalPath(l.GetDirectory())));
    const bool bListFile = !l.GetJukeListPath().isEmpty();
    Control(IDC_ALL)->setEnabled(l.FilterMode());
    Control(IDC_ENCODE)->setEnabled(bOnCd);
    Control(IDC_PLAYLIST)->setEnabled(!m_pList->SelectedRows().empty());
    for (int id : {IDC_FILENAMING, IDC_LOADTEXT, IDC_LOADTAG})
        Control(id)->setEnabled(rows > 0);
    for (int id : {IDC_SAVE, IDC_SAVE_AS, IDC_APPEND})
        Control(id)->setEnabled(bListFile);
}

// Gives the list all but the bottom kBarHeight pixels and fills the bar from both ends: the select
// buttons at the left, the other buttons and the search box from the right, and the type filter in
// between with "Encode" and "Playlist" after it.
void CDirectoryView::LayoutControls(int cx, int cy)
{
    m_pList->setGeometry(0, 0, cx, std::max(0, cy - kBarHeight));
    const int y = cy - kBarHeight;
    Control(IDC_SELECT_ALL)->setGeometry(2, y + 4, 18, 20);
    Control(IDC_SELECT_NONE)->setGeometry(20, y + 4, 18, 20);
    // The returned x becomes the right edge for the next group, so these placements must stay in
    // this order.
    int r = ctl::PlaceLeftward(cx - 2, y, kBarHeight,
                               {{Control(IDC_APPEND), kButtonWidth},
                                {Control(IDC_SAVE_AS), kButtonWidth},
                                {Control(IDC_SAVE), kButtonWidth},
                                {Control(IDC_LOADTAG), kButtonWidth},
                                {Control(IDC_LOADTEXT), kButtonWidth},
                                {Control(IDC_FILENAMING), kButtonWidth}},
                               2);
    r = ctl::PlaceLeftward(r, y, kBarHeight, {{m_pSearchButton, 78}, {Control(IDC_ALL), 32}});
    r -= 104;
    m_pSearch->setGeometry(r, y, 104, kBarHeight);
    // The type filter takes what room the bar has left, up to its longest entry.
    const int nEncode = ctl::BarWidth(Control(IDC_ENCODE), kButtonWidth);
    const int nPlaylist = ctl::BarWidth(Control(IDC_PLAYLIST), kButtonWidth);
    // With r = 600 and both buttons 70 wide, 600 - 2 - 38 - 140 leaves 420; if the longest entry
    // needs 350, the upper limit is 358 and the filter gets 358. The inner max keeps that limit
    // from falling below 104, because std::clamp requires low <= high.
    const int nFilter = std::clamp(r - 2 - 38 - nEncode - nPlaylist, 104,
                                   std::max(104, m_pFilter->DropDownWidth() + 8));
    // The select buttons end here: 2 + 18 + 18 = 38.
    int x = 38;
    m_pFilter->setGeometry(x, y, nFilter, kBarHeight);
    x += nFilter;
    Control(IDC_ENCODE)->setGeometry(x, y, nEncode, kBarHeight);
    x += nEncode;
    Control(IDC_PLAYLIST)->setGeometry(x, y, nPlaylist, kBarHeight);
    m_pList->AutoSizeColumns();
    UpdateButtons();
}

void CDirectoryView::OnTypeFilter(const QString& strEntry)
{
    m_pList->setFocus();
    CDirListing& l = m_pList->Listing();
    // Field -1 marks a filter by file type; text searches pass 1 to 5.
    l.FilterRows(-1, strEntry);
    l.SetTypeFilter(strEntry);
    // "All Files (*.*)" means no restriction, so the stored type filter is cleared and the rows
    // just filtered are shown again.
    if (strEntry.contains(QStringLiteral("*.*"))) {
        l.SetTypeFilter(QString());
        l.ShowAllRows();
    }
    UpdateButtons();
}

// Runs on each change of the search text, so the rows narrow while the operator types. Emptying
// the box shows all rows again.
void CDirectoryView::OnSearchTextChanged(const QString& strText)
{
    CDirListing& l = m_pList->Listing();
    if (l.RowCount() == 0)
        return;
    if (strText.isEmpty())
        l.ShowAllRows();
    else
        l.FilterRows(m_nSearchField, strText);
    UpdateButtons();
}

// Handles the keys that eventFilter takes from the search box. Enter repeats the filter with the
// current text, or only moves the focus when the box is empty; Delete drops the filter and the
// whole text.
void CDirectoryView::OnSearchKey(int nKey)
{
    if (nKey == Qt::Key_Return || nKey == Qt::Key_Enter) {
        m_pList->setFocus();
        if (!m_pSearch->currentText().isEmpty())
            m_pList->Listing().FilterRows(m_nSearchField, m_pSearch->currentText());
    } else if (nKey == Qt::Key_Delete) {
        m_pList->setFocus();
        m_pList->Listing().ShowAllRows();
        // Clearing the text would otherwise emit editTextChanged and run OnSearchTextChanged for
        // rows that are already shown.
        const QSignalBlocker block(m_pSearch);
        m_pSearch->setEditText(QString());
    }
    UpdateButtons();
}

// Runs a search whose field and text come from the caller. Empty text is reported, through
// m_fnMessage if set and a message box otherwise, while a field outside 1 to 5 is ignored
// silently. A valid field also becomes the one used for later typing, and the button label follows
// it.
void CDirectoryView::OnViewSearch(int nField, const QString& strText)
{
    if (strText.isEmpty()) {
        if (m_fnMessage)
            m_fnMessage(QStringLiteral("Empty Search Text !!!"));
        else
            QMessageBox::warning(this, QString(), QStringLiteral("Empty Search Text !!!"));
        return;
    }
    if (nField < 1 || nField > 5)
        return;
    m_pList->setFocus();
    m_pList->Listing().FilterRows(nField, strText);
    m_nSearchField = nField;
    m_pSearchButton->setText(FieldName(nField));
    UpdateButtons();
}

// Handles the search button's context menu. Picking a field changes only the label and the field
// for the next search; the rows stay as they are until the text changes or Enter is pressed. The
// "All View" and "File Search" entries act at once and leave the field alone.
void CDirectoryView::OnSearchField(int nCommand)
{
    int nField = 0;
    switch (nCommand) {
    case ID_FIELD_TITLE_ARTIST: nField = 3; break;
    case ID_FIELD_TITLE: nField = 1; break;
    case ID_FIELD_ARTIST: nField = 2; break;
    case ID_FIELD_FILENAME: nField = 4; break;
    case ID_FIELD_ALBUM: nField = 5; break;
    case ID_ALL_VIEW:
        m_pList->setFocus();
        m_pList->Listing().ShowAllRows();
        UpdateButtons();
        return;
    case ID_FILE_SEARCH: OnFileSearch(); return;
    default: return;
    }
    m_nSearchField = nField;
    m_pSearchButton->setText(FieldName(nField));
}

void CDirectoryView::OnSearchDialog()
{
    if (m_fnOpenSearchDialog)
        m_fnOpenSearchDialog(m_nSearchField, m_pSearch->currentText());
}

void CDirectoryView::OnFileSearch()
{
    if (m_fnOpenFileSearch)
        m_fnOpenFileSearch(m_pList);
}

// Builds one line per song with eight fields joined by "|": index, title, artist, file name,
// folder, album, a bracketed group and a track group. A duration of 215 gives
// "[0,0,0,0,0,-9,0,0,215]()", and track 3, genre Pop, year 1999 gives "3-Pop-1999". Folder rows
// are left out, so there can be fewer lines than rows.
QStringList CDirectoryView::BuildSaveLines(const CDirListing& listing)
{
    QStringList lines;
    for (int i = 0; i < listing.RowCount(); ++i) {
        const DirRow& row = *listing.Row(i);
        if (row.item.dwAttributes & DIR_ATTR_FOLDER)
            continue;
        QString index = itemlist::Text(row.item.szIndex);
        // A song without an index of its own is written with the row's first name instead.
        if (index.isEmpty())
            index = row.FirstName();
        lines << QStringList{index,
                             itemlist::Text(row.item.szTitle),
                             itemlist::Text(row.item.szArtist),
                             itemlist::Text(row.item.szFileName),
                             itemlist::Text(row.item.szFolder),
                             itemlist::Text(row.item.szAlbum),
                             QString::asprintf("[0,0,0,0,0,-9,0,0,%d]()", row.item.nDuration),
                             QStringLiteral("%1-%2-%3")
                                 .arg(row.item.nTrack)
                                 .arg(itemlist::Text(row.item.szGenre))
                                 .arg(row.item.nYear)}
                     .join(u'|');
    }
    return lines;
}

// Asks through m_fnAskYesNo when it is set, so the question can be answered without a message box;
// otherwise only Yes counts as agreement.
bool CDirectoryView::Ask(const QString& strText)
{
    return m_fnAskYesNo ? m_fnAskYesNo(strText) : QMessageBox::question(this, QString(), strText) == QMessageBox::Yes;
}

// Writes the current rows in the format held in m_bUnicodeList. A failure goes to the log and is
// not returned to the caller.
void CDirectoryView::SaveLines(const QString& strPath)
{
    if (!SaveListFileLines(strPath, m_bUnicodeList ? TRUE : FALSE, 0, BuildSaveLines(m_pList->Listing())))
        PrintMessage("DirectoryView: %s not saved\n", qUtf8Printable(strPath));
}

void CDirectoryView::OnSave()
{
    const QString path = m_pList->Listing().GetJukeListPath();
    // The path is tested first, so no question appears when there is no list file.
    if (path.isEmpty() || !Ask(QStringLiteral("Are you sure you want to save file?")))
        return;
    SaveLines(path);
}

void CDirectoryView::OnSaveAs()
{
    const QString current = m_pList->Listing().GetJukeListPath();
    // The dialog starts beside the current list file if that exists, otherwise in the
    // application's "Playlist" documents folder. An empty path does not exist and so takes the
    // second way.
    const QString folder = QFileInfo::exists(current) ? QFileInfo(current).absolutePath()
                                                      : GetDocumentsAppPath(QStringLiteral("Playlist"));
    bool bUnicode = true;
    QString path;
    if (m_fnSaveDialog) {
        path = m_fnSaveDialog(folder, &bUnicode);
    } else {
        const QString unicodeFilter = QStringLiteral("Unicode Text File (*.TXT) (*.txt)");
        QString chosen;
        path = QFileDialog::getSaveFileName(this, QString(), folder,
                                            unicodeFilter + QStringLiteral(";;JUKE Text File (*.TXT) (*.txt)"),
                                            &chosen);
        // Unicode is also the format when the dialog reports no chosen filter.
        bUnicode = chosen.isEmpty() || chosen == unicodeFilter;
        // A name typed as "party" becomes "party.txt"; one that already has a suffix is kept. A
        // path from m_fnSaveDialog is used exactly as given.
        if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty())
            path += QStringLiteral(".txt");
    }
    if (!path.isEmpty()) {
        // Format and path are stored before writing: SaveLines reads the format, and a later
        // "Save" goes to the new file in the same format. A cancelled dialog leaves both
        // unchanged.
        m_bUnicodeList = bUnicode ? 1 : 0;
        m_pList->Listing().SetJukeListPath(path);
        SaveLines(path);
    }
    UpdateButtons();
}

bool CDirectoryView::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pWatched == m_pSearch->lineEdit() && pEvent->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(pEvent)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Delete) {
            OnSearchKey(key);
            // Returning true keeps the key from the line edit, so Delete clears the whole search
            // instead of a single character.
            return true;
        }
    }
    return QWidget::eventFilter(pWatched, pEvent);
}

void CDirectoryView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), kBack);
}

void CDirectoryView::resizeEvent(QResizeEvent*)
{
    // Placing the children does not resize this widget, so the layout cannot call itself again
    // from here.
    LayoutControls(width(), height());
}
