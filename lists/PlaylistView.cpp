/*
 * Drives the playlist pane: a tab bar whose tabs each have their own list view, under a strip of
 * controls that changes with the tab. SelectList makes one list current, and the file, search and
 * customer commands then work on that list; UpdateControls afterwards recomputes what is visible
 * and enabled. Paths, play rows, customer and request choices go through the profile services,
 * read in the constructor, OnInitialUpdate and LoadSavedLists and written by SaveListSettings and
 * OnDestroy. On the Write tab OnWrite copies the songs into a disc folder and starts a burner,
 * whose progress comes back as window messages through WindowProc.
 */
#include "lists/PlaylistView.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QResizeEvent>

#include <algorithm>

#include "disc/tools/BurnSetting.h"
#include "lists/DiscWriting.h"
#include "lists/ItemLine.h"
#include "lists/RevListView.h"
#include "lists/SongList.h"
#include "shell/CommandRunner.h"
#include "shell/Log.h"
#include "shell/Paths.h"
#include "shell/SongFileTags.h"
#include "shell/SongListTextFile.h"
#include "shell/StdioFileEx.h"
#include "shell/controls/AdvCheckBox.h"
#include "shell/controls/BarLayout.h"
#include "shell/controls/ColorButton.h"
#include "shell/controls/ColorComboBox.h"
#include "shell/controls/ColorSplitButton.h"
#include "shell/controls/ColorTabCtrl.h"
#include "shell/controls/ControlMessages.h"
#include "shell/controls/ControlTypes.h"

using namespace itemlist;

namespace {

// Both sections use the key ListFileKey(n) for the same tab: this one holds the path of its file,
// the next one its play row, with -1 for none. Whoever clears the path must reset the row too,
// since a row means nothing without its file.
const QString kListLoadFile = QStringLiteral("ListLoadFile");
const QString kListLoadPlay = QStringLiteral("ListLoadPlay");
const QString kSection = QStringLiteral("CPlaylistView");
// Put before the path when LoadIntoCurrent tells the frame which tree node to show. LoadSavedLists
// passes the bare path instead.
const QString kTreePrefix = QStringLiteral("ZEMO Karaoke/Playlist/");
const QString kCustomerFile = QStringLiteral("History\\PlayCustom.txt");

const char* const kOpenFilter =
    "All supported files (*.wav;*.mp3;*.cda;*.avi;*.wma;*.wmv;*.mp4;*.zip)|*.wav;*.mp3;*.cda;*.avi;*.wma;*.wmv;*.mp4;*.zip|"
    "WAVE Files (*.wav)|*.wav|MP3 Files (*.mp3)|*.mp3|CDDA Files (*.cda)|*.cda|Avi files(*.avi)|*.avi|"
    "Wma files(*.wma)|*.wma|Wmv files(*.wmv)|*.wmv|MP4 files(*.mp4)|*.mp4|Zip files(*.zip)|*.zip|All Files (*.*)|*.*||";
const char* const kLoadFilter =
    "Play List Files (*.mpl;*.txt;*.lst)|*.mpl;*.txt;*.lst|Index Playlist File (*.lst)|*.lst|All Files (*.*)|*.*||";
// The order of these entries is part of the code: OnSaveAs and OnAppend get back a filter number
// counted from one, so 1 means Unicode text, 2 the JUKE text and 3 the archive. Moving an entry
// changes what those two methods write.
const char* const kSaveAsFilter =
    "Unicode Text File (*.TXT)|*.txt|JUKE Text File (*.TXT)|*.txt|Play List(*.MPL)|*.mpl|";

// Ties a menu command to the field number handed to SearchItems and to the caption on the search
// button. OnSearchCommand looks a row up by nId, OnViewSearch by nField, so both have to be unique
// in the table.
struct SearchChoice {
    int nId;
    int nField;
    const char* caption;
};
// "Index" is shown as the user reads it (the older caption had a stray letter).
const SearchChoice kSearchChoices[] = {
    {CPlaylistView::ID_SEARCH_TITLE_ARTIST, 3, "Title+Artist"},
    {CPlaylistView::ID_SEARCH_TITLE, 1, "Title"},
    {CPlaylistView::ID_SEARCH_ARTIST, 2, "Artist"},
    {CPlaylistView::ID_SEARCH_FILENAME, 4, "Filename"},
    {CPlaylistView::ID_SEARCH_INDEX, 5, "Index"},
    {CPlaylistView::ID_SEARCH_ALBUM, 6, "Album"},
};

void SortNames(QStringList& names)
{
    // By character code, so "Zoe" comes before "anna".
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return a.compare(b) < 0; });
}

// Returns a copy of the row texts, so a caller may change the names and then clear and refill the
// same combo box from them.
QStringList ItemsOf(const CColorComboBox* pCombo)
{
    QStringList out;
    for (int i = 0; i < pCombo->count(); ++i)
        out << pCombo->itemText(i);
    return out;
}

}  // namespace

// Builds and connects the controls, but stored values are put into them later, by OnInitialUpdate.
// A null pServices is replaced by the object from NullListFrameServices(), which is why the other
// methods call m_pServices with no null test.
CPlaylistView::CPlaylistView(CListFrameServices* pServices, QWidget* pParent)
    : QWidget(pParent), m_pServices(pServices ? pServices : &NullListFrameServices())
{
    CreateMessageWindow(this, {QStringLiteral("CPlaylistView"), QString()});
    setAutoFillBackground(false);

    m_pTabs = new CColorTabCtrl(this);
    m_pTabs->setObjectName(QStringLiteral("1230"));
    m_pTabs->setExpanding(false);
    m_pTabs->setUsesScrollButtons(false);
    // AddListTab appends to m_lists and to the tab bar together, so a tab's index is also its
    // list's index. The playlists therefore come first and the Queue and Write tabs after them;
    // GetList(kWriteTab) finds the right list only while that order holds.
    for (int n = 0; n < kPlaylistCount; ++n) {
        QString path = m_pServices->GetProfileString(kListLoadFile, ListFileKey(n));
        if (!path.isEmpty() && !QFileInfo(NativePath(path)).isFile()) {
            // The stored path is dropped when the file has vanished, and the tab falls back to its
            // number. The lists are not loaded here; the constructor needs just the titles.
            m_pServices->WriteProfileString(kListLoadFile, ListFileKey(n), QString());
            // Its play row went with it; left behind it would point into whatever list comes next.
            m_pServices->WriteProfileString(kListLoadPlay, ListFileKey(n), QString::number(-1));
            path.clear();
        }
        QString title = QString::number(n + 1);
        if (!path.isEmpty())
            GetFileNameOfPath(path, title);
        AddListTab(n, title);
    }
    AddListTab(kQueueTab, QStringLiteral("Queue"));
    AddListTab(kWriteTab, QStringLiteral("Write"));

    // Makes a button that UpdateControls hides on the Write tab, through m_playlistGroup, and that
    // Button() can find, through its object name.
    const auto button = [this](const QString& caption, int nId) {
        auto* p = new CColorButton(caption, this);
        p->setObjectName(QString::number(nId));
        m_playlistGroup.push_back(p);
        return p;
    };
    m_pCheckCustom = new CAdvCheckBox(QString(), 0x3, this);
    m_pCheckCustom->setObjectName(QString::number(IDC_CUSTOM_CHECK));
    m_playlistGroup.push_back(m_pCheckCustom);
    m_pCustomField = new CColorComboBox(this);
    m_pCustomField->setObjectName(QString::number(IDC_CUSTOM_FIELD));
    m_pCustomField->setEditable(true);
    // Without NoInsert, Qt would add the typed text as a row on Enter. Names enter this field
    // through OnAddCustomer, which refuses duplicates and keeps the rows sorted.
    m_pCustomField->setInsertPolicy(QComboBox::NoInsert);
    // OnKeyTyped tells the two editable fields apart by this tag: 0 is the customer field, 1 the
    // search field.
    m_pCustomField->m_nKeyTag = 0;
    m_playlistGroup.push_back(m_pCustomField);
    m_pAdd = button(QStringLiteral("Add"), IDC_CUSTOM_ADD);
    m_pDel = button(QStringLiteral("Del"), IDC_CUSTOM_DEL);
    m_pAdd->setToolTip(QStringLiteral("Add customer name"));
    m_pDel->setToolTip(QStringLiteral("Delete customer name"));
    m_pNew = button(QStringLiteral("New"), IDC_NEW);
    m_pOpen = button(QStringLiteral("Open"), IDC_OPEN);
    m_pLoad = button(QStringLiteral("Load"), IDC_LOAD);
    m_pSave = button(QStringLiteral("Save"), IDC_SAVE);
    m_pSaveAs = button(QStringLiteral("Save as"), IDC_SAVE_AS);
    m_pAppend = button(QStringLiteral("Append"), IDC_APPEND);
    m_pAll = button(QStringLiteral("All"), IDC_ALL);
    m_pSearchField = new CColorComboBox(this);
    m_pSearchField->setObjectName(QString::number(IDC_SEARCH_FIELD));
    m_pSearchField->setEditable(true);
    m_pSearchField->setInsertPolicy(QComboBox::NoInsert);
    m_pSearchField->m_nKeyTag = 1;
    m_playlistGroup.push_back(m_pSearchField);
    for (CColorComboBox* p : {m_pCustomField, m_pSearchField})
        p->SetColors(0xFFFFFF, 0x262525, 0x000000, 0xEFE8E5);
    m_pSearchButton = new CColorSplitButton(this);
    m_pSearchButton->setObjectName(QString::number(IDC_SEARCH));
    m_pSearchButton->setText(QStringLiteral("Search"));
    m_pSearchButton->setPopupMode(QToolButton::MenuButtonPopup);
    m_pSearchMenu = new QMenu(m_pSearchButton);
    for (const SearchChoice& c : kSearchChoices) {
        QAction* a = m_pSearchMenu->addAction(QString::fromLatin1(c.caption));
        // The command id travels in the action's data; the menu's triggered handler reads it back
        // and passes it to OnSearchCommand.
        a->setData(c.nId);
    }
    m_pSearchMenu->addSeparator();
    m_pSearchMenu->addAction(QStringLiteral("All View"))->setData(static_cast<int>(ID_SEARCH_ALL_VIEW));
    m_pSearchButton->setMenu(m_pSearchMenu);
    m_playlistGroup.push_back(m_pSearchButton);

    // The disc-writing controls live in their own group, shown on the Write tab.
    m_pWriteGroup = new QWidget(this);
    // The writing controls are children of m_pWriteGroup, so showing or hiding that one widget
    // does it for them all.
    m_pDevice = new CColorComboBox(m_pWriteGroup);
    m_pDevice->setObjectName(QString::number(IDC_WRITE_DEVICE));
    m_pMedia = new CColorComboBox(m_pWriteGroup);
    m_pMedia->setObjectName(QString::number(IDC_WRITE_MEDIA));
    for (CColorComboBox* p : {m_pDevice, m_pMedia})
        p->SetColors(0x000000, 0xFFFFFF, 0x000000, 0xEFE8E5);
    m_pVolume = new QLineEdit(m_pWriteGroup);
    m_pVolume->setObjectName(QString::number(IDC_WRITE_VOLUME));
    m_pVolume->setMaxLength(32);
    m_pGauge = new QProgressBar(m_pWriteGroup);
    m_pGauge->setObjectName(QStringLiteral("MediaProgress"));
    m_pGauge->setTextVisible(false);
    m_pGauge->setRange(0, 100);
    m_pGauge->setValue(50);
    m_pWrite = new CColorButton(QStringLiteral("Write"), m_pWriteGroup);
    m_pWrite->setObjectName(QString::number(IDC_WRITE_START));
    m_pBurnSetting = new CColorButton(QStringLiteral("Setting"), m_pWriteGroup);
    m_pBurnSetting->setObjectName(QString::number(IDC_WRITE_SETTING));
    m_pWriteGroup->hide();
    m_pBurner = std::make_unique<CXorrisoBurner>();
    // activated() is sent when the user picks a row, not when code calls setCurrentIndex(). Code
    // that selects a device or medium itself must therefore call OnDeviceChange or OnMediaChange
    // afterwards, as OnInitialUpdate and OnWrite do.
    connect(m_pDevice, qOverload<int>(&QComboBox::activated), this, [this] { OnDeviceChange(); });
    connect(m_pMedia, qOverload<int>(&QComboBox::activated), this, [this] { OnMediaChange(); });
    connect(m_pWrite, &QPushButton::clicked, this, [this] { OnWrite(); });
    connect(m_pBurnSetting, &QPushButton::clicked, this, [this] { OnBurnSetting(); });

    static const char* const kRequestCaptions[] = {"All Rejected the request", "All Accepted the request",
                                                   "Auto Canceled the request"};
    // The three ids run on from IDC_REQUEST_REJECT, and box i stands for request mode i + 1.
    // RequestBox and OnRequestBox both get the index by subtracting the first id.
    for (int i = 0; i < 3; ++i) {
        m_pRequestBoxes[i] = new CAdvCheckBox(QString::fromLatin1(kRequestCaptions[i]), 0x3, this);
        m_pRequestBoxes[i]->setObjectName(QString::number(IDC_REQUEST_REJECT + i));
        m_requestGroup.push_back(m_pRequestBoxes[i]);
        connect(m_pRequestBoxes[i], &QAbstractButton::clicked, this,
                [this, i] { OnRequestBox(IDC_REQUEST_REJECT + i); });
    }
    m_pRequestCount = new CColorComboBox(this);
    m_pRequestCount->setObjectName(QString::number(IDC_REQUEST_COUNT));
    m_pRequestCount->SetColors(0x000000, 0xFFFFFF, 0x000000, 0xEFE8E5);
    m_requestGroup.push_back(m_pRequestCount);
    for (QWidget* p : m_requestGroup)
        p->hide();

    // Connected after the tabs are added, because Qt reports a tab change as soon as the first tab
    // goes in. At that moment the groups that UpdateControls touches did not exist yet. An index
    // below zero means that no tab is current.
    connect(m_pTabs, &QTabBar::currentChanged, this, [this](int n) {
        if (n < 0)
            return;
        SelectList(n);
        UpdateControls();
        OnCheckCustom();
    });
    connect(m_pCheckCustom, &QAbstractButton::clicked, this, [this] { OnCheckCustom(); });
    connect(m_pCustomField, qOverload<int>(&QComboBox::activated), this, [this](int n) { OnCustomSelChange(n); });
    connect(m_pAdd, &QPushButton::clicked, this, [this] { OnAddCustomer(); });
    connect(m_pDel, &QPushButton::clicked, this, [this] { OnDelCustomer(); });
    connect(m_pNew, &QPushButton::clicked, this, [this] { OnNew(); });
    connect(m_pOpen, &QPushButton::clicked, this, [this] { OnOpen(); });
    connect(m_pLoad, &QPushButton::clicked, this, [this] { OnLoad(); });
    connect(m_pSave, &QPushButton::clicked, this, [this] { OnSave(); });
    connect(m_pSaveAs, &QPushButton::clicked, this, [this] { OnSaveAs(); });
    connect(m_pAppend, &QPushButton::clicked, this, [this] { OnAppend(); });
    connect(m_pAll, &QPushButton::clicked, this, [this] { OnAll(); });
    connect(m_pSearchButton, &QToolButton::clicked, this, [this] { OnSearchButton(); });
    connect(m_pSearchMenu, &QMenu::triggered, this, [this](QAction* a) { OnSearchCommand(a->data().toInt()); });
    connect(m_pSearchField->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& t) { OnSearchEdited(t); });
    connect(m_pRequestCount, qOverload<int>(&QComboBox::activated), this, [this](int n) { OnRequestCount(n); });
}

CPlaylistView::~CPlaylistView()
{
    // The settings are saved while the child widgets still exist; Qt deletes them in the base
    // class destructor, after this body. If OnDestroy has run before, its flag makes this call do
    // nothing.
    OnDestroy();
    DestroyMessageWindow();
}

CRevListView* CPlaylistView::AddListTab(int nListId, const QString& title)
{
    auto* pList = new CRevListView(nListId, m_pServices, this);
    pList->setObjectName(QStringLiteral("0xE900"));
    pList->OnInitialUpdate();
    pList->hide();
    m_lists.push_back(pList);
    m_pTabs->addTab(title);
    return pList;
}

// An index outside m_lists is logged and gives null. SelectList tests for that, while
// UpdateMediaGauge and OnWrite rely on the constructor having added the Write tab.
CRevListView* CPlaylistView::GetList(int n) const
{
    if (n < 0 || n >= static_cast<int>(m_lists.size())) {
        PrintMessage("CPlaylistView::GetList: no list %d\n", n);
        return nullptr;
    }
    return m_lists[static_cast<size_t>(n)];
}

int CPlaylistView::CurrentTab() const
{
    return m_pTabs->currentIndex();
}

QString CPlaylistView::TabTitle(int n) const
{
    return m_pTabs->tabText(n);
}

// Finds one of the nine plain buttons by its object name. Other ids, such as IDC_SEARCH, whose
// control is a split button, give null.
CColorButton* CPlaylistView::Button(int nId) const
{
    for (CColorButton* p : {m_pAdd, m_pDel, m_pNew, m_pOpen, m_pLoad, m_pSave, m_pSaveAs, m_pAppend, m_pAll})
        if (p->objectName() == QString::number(nId))
            return p;
    return nullptr;
}

CAdvCheckBox* CPlaylistView::RequestBox(int nId) const
{
    const int i = nId - IDC_REQUEST_REJECT;
    return i >= 0 && i < 3 ? m_pRequestBoxes[i] : nullptr;
}

// The default stands in for a missing or blank value only; other text goes to LeadingNumber,
// whatever it holds.
int CPlaylistView::ReadInt(const QString& section, const QString& key, int nDefault) const
{
    const QString value = m_pServices->GetProfileString(section, key).trimmed();
    if (value.isEmpty())
        return nDefault;
    return LeadingNumber(value);
}

// Loads the stored settings into the members and then into the controls. The order counts: the
// customer field is filled before a row is chosen in it, and the recorders are listed before
// OnDeviceChange reads the selected one.
void CPlaylistView::OnInitialUpdate()
{
    PrintMessage("PlaylistView\n");
    m_bCheckCustom = ReadInt(kSection, QStringLiteral("bCheckCustom"), 0) != 0;
    m_nCustomCurSel = ReadInt(kSection, QStringLiteral("nCustomCurSel"), -1);
    m_strOpenFile = m_pServices->GetProfileString(kSection, QStringLiteral("strOpenFile"));
    m_pCheckCustom->SetState(m_bCheckCustom ? 1 : 0);
    QStringList names;
    ReadAppTextFile(kCustomerFile, names, FALSE);
    SortNames(names);
    FillCustomerField(names);
    ApplyCustomerSelection();
    m_nRequestMode = ReadInt(kSection, QStringLiteral("nRequestMode"), 0);
    m_nRequestCount = ReadInt(kSection, QStringLiteral("nRequestCount"), 10);
    m_nCdromDevice = ReadInt(kSection, QStringLiteral("nCdromDevice"), 0);
    if (ListRecorders() > 0) {
        // With two recorders, a stored 3 falls back to 0, while a stored 2 is clamped to row 1 by
        // the next line. OnDeviceChange below then records the row that is really selected.
        if (m_nCdromDevice > m_pDevice->count())
            m_nCdromDevice = 0;
        m_pDevice->setCurrentIndex(std::min(m_nCdromDevice, m_pDevice->count() - 1));
    }
    m_pVolume->setText(QDateTime::currentDateTime().toString(QStringLiteral("yyyy.MM.dd_HHmm")));

    m_bFilling = true;
    m_pRequestCount->clear();
    int nSel = -1;
    for (int n = 5; n <= 50; n += 5) {
        m_pRequestCount->addItem(QStringLiteral(" %1").arg(n));
        // Picks the first entry that is not below the stored count: a stored 12 selects 15, at
        // index 2. Above 50 nothing matches and no row is selected. The stored number itself is
        // not changed here.
        if (nSel < 0 && n >= m_nRequestCount)
            nSel = m_pRequestCount->count() - 1;
    }
    m_pRequestCount->setCurrentIndex(nSel);
    m_bFilling = false;

    UpdateControls();
    // From here on there is a current list; until now m_pCurrent had no list to act on and
    // UpdateControls stopped before the list buttons.
    SelectList(kQueueTab);
    m_pSearchButton->setText(QStringLiteral("Title+Artist"));
    m_nSearchField = 3;
    // Reads the state given to the check box above. When the box is off, this also forgets the
    // stored customer row.
    OnCheckCustom();
    OnDeviceChange();
    SetRequestMode(m_nRequestMode);
    LayoutControls();
}

// Writes the settings once, however often it is called, thanks to m_bDestroyed. The customer names
// are taken from the combo box itself, so removals made with the Delete key are saved too.
void CPlaylistView::OnDestroy()
{
    if (m_bDestroyed)
        return;
    m_bDestroyed = true;
    m_pServices->WriteProfileString(kSection, QStringLiteral("strOpenFile"), m_strOpenFile);
    m_pServices->WriteProfileString(kSection, QStringLiteral("bCheckCustom"), QString::number(m_bCheckCustom ? 1 : 0));
    m_pServices->WriteProfileString(kSection, QStringLiteral("nCustomCurSel"), QString::number(m_nCustomCurSel));
    m_pServices->WriteProfileString(kSection, QStringLiteral("nCdromDevice"), QString::number(m_nCdromDevice));
    m_pServices->WriteProfileString(kSection, QStringLiteral("nRequestMode"), QString::number(m_nRequestMode));
    m_pServices->WriteProfileString(kSection, QStringLiteral("nRequestCount"), QString::number(m_nRequestCount));
    WriteAppTextFile(kCustomerFile, ItemsOf(m_pCustomField), TRUE);
    if (m_pCurrent)
        m_pCurrent->DeleteAllItems();
}

// Makes list n the current one and brings the tab bar in line with it, whether the call came from
// a click or from code. An invalid index leaves the current list as it was.
void CPlaylistView::SelectList(int n)
{
    CRevListView* pList = GetList(n);
    if (!pList)
        return;
    for (CRevListView* p : m_lists)
        if (p != pList)
            p->hide();
    m_pCurrent = pList;
    // Stops setCurrentIndex from sending currentChanged, whose handler would call SelectList
    // again.
    const QSignalBlocker block(m_pTabs);
    m_pTabs->setCurrentIndex(n);
    // LayoutControls gives a geometry to the current list alone, so it must run after m_pCurrent
    // changes. A list that was hidden while the window was resized gets its proper size here,
    // before it is shown.
    LayoutControls();
    pList->show();
    UpdateControls();
}

// Visibility is changed only when the tab differs from the last one seen, while the enabled states
// are worked out on each call. Commands that change the list, its file name or the search call
// this when they are done.
void CPlaylistView::UpdateControls()
{
    const int nTab = CurrentTab();
    if (nTab != m_nLastTab) {
        m_nLastTab = nTab;
        for (QWidget* p : m_requestGroup)
            p->hide();
        for (QWidget* p : m_playlistGroup)
            p->setVisible(nTab != kWriteTab);
        m_pWriteGroup->setVisible(nTab == kWriteTab);
    }
    // The list buttons are hidden on the Write tab, so only the gauge needs refreshing there.
    if (nTab == kWriteTab) {
        UpdateMediaGauge();
        return;
    }
    if (!m_pCurrent)
        return;
    // Del is touched only while the customer box is checked. Otherwise this would enable the
    // button again that OnCheckCustom has just disabled.
    if (m_bCheckCustom)
        m_pDel->setEnabled(m_pCustomField->count() > 0);
    const CSongList& list = m_pCurrent->List();
    const bool bItems = list.GetItemCount() > 0;
    m_pAll->setEnabled(list.IsSearchOn());
    m_pNew->setEnabled(bItems);
    m_pSaveAs->setEnabled(bItems);
    m_pAppend->setEnabled(bItems);
    m_pOpen->setEnabled(true);
    m_pLoad->setEnabled(true);
    m_pSave->setEnabled(!list.GetListFileName().isEmpty());
    // This has to follow the lines above, since it takes back what they have enabled: the Queue
    // has no file of its own to open, load or save.
    if (nTab == kQueueTab)
        for (CColorButton* p : {m_pNew, m_pOpen, m_pLoad, m_pSave, m_pSaveAs, m_pAppend})
            p->setEnabled(false);
}

void CPlaylistView::resizeEvent(QResizeEvent* pEvent)
{
    QWidget::resizeEvent(pEvent);
    LayoutControls();
}

void CPlaylistView::paintEvent(QPaintEvent*)
{
    // The view paints its own background, as the constructor switches automatic filling off.
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0x25, 0x25, 0x26));
}

// The playlist controls, the writing group and the request controls all lie on the same strip at
// the top; UpdateControls decides which of them is seen. The customer controls are placed from the
// left edge, the list buttons and the search from the right edge leftwards.
void CPlaylistView::LayoutControls()
{
    if (!m_pTabs)
        return;
    const int cx = width();
    const int cy = height();
    const int u = kUnitWidth, h = kUnitHeight;
    m_pCheckCustom->setGeometry(2, 4, 20, 20);
    int x = 20 + 4;
    m_pCustomField->setGeometry(x, 0, 3 * u, h);
    x += 3 * u;
    const int nAdd = ctl::BarWidth(m_pAdd, u / 2);
    m_pAdd->setGeometry(x, 0, nAdd, h);
    x += nAdd;
    m_pDel->setGeometry(x, 0, ctl::BarWidth(m_pDel, u / 2), h);
    ctl::PlaceLeftward(cx - 2, 0, h,
                       {{m_pAppend, u},
                        {m_pSaveAs, u},
                        {m_pSave, u},
                        {m_pLoad, u},
                        {m_pOpen, u},
                        {m_pNew, u},
                        {m_pSearchButton, u * 3 / 2},
                        {m_pAll, u / 2},
                        {m_pSearchField, 2 * u}});
    m_pWriteGroup->setGeometry(0, 0, cx, h);
    m_pDevice->setGeometry(2, 0, 3 * u, h);
    m_pMedia->setGeometry(3 * u + 4, 0, 3 * u, h);
    // The gauge takes the room between the media box and the volume field. With a unit of 80 and a
    // width of 1200 it starts at 486 and is 1200 - 480 - 6 - 400 - 4 = 310 wide, so it ends at
    // 796, two pixels before the volume field at 798. In a narrow window it keeps a width of 10.
    m_pGauge->setGeometry(6 * u + 6, 2, std::max(10, cx - 6 * u - 6 - 5 * u - 4), h - 4);
    m_pWrite->setGeometry(cx - 2 - u, 0, u, h);
    m_pBurnSetting->setGeometry(cx - 2 - 2 * u, 0, u, h);
    m_pVolume->setGeometry(cx - 2 - 2 * u - 3 * u, 0, 3 * u, h);
    int rx = 2;
    for (QWidget* p : m_requestGroup) {
        const int w = p == m_pRequestCount ? u : 3 * u;
        p->setGeometry(rx, 0, w, h);
        rx += w;
    }
    m_pTabs->setGeometry(0, h, cx, std::max(0, cy - h));
    // The tabs share the width evenly by integer division: a view 1040 wide gives (1040 - 52) / 13
    // = 76 pixels a tab. The lower bound keeps the style sheet from getting zero or a negative
    // width.
    const int nTabWidth = std::max(1, (cx - 52) / 13);
    m_pTabs->setStyleSheet(QStringLiteral("QTabBar::tab { width: %1px; }").arg(nTabWidth));
    if (m_pCurrent) {
        // The tab bar widget is given all the height below the strip, and the list lies over it
        // from 22 pixels further down. The lists are created after the tab bar, so they are
        // stacked above it.
        const int top = h + 22;
        m_pCurrent->setGeometry(0, top, std::max(0, cx - 2), std::max(0, cy - top));
        m_pCurrent->RequestAutoSizeColumns();
    }
}

// ---- file commands ---------------------------------------------------------------------------

QString CPlaylistView::StartFolderForLists() const
{
    // The load, save and append dialogs open beside the current list's file as long as that file
    // exists, and otherwise in the program's Playlist folder.
    const QString file = m_pCurrent ? m_pCurrent->GetListFileName() : QString();
    if (!file.isEmpty() && QFileInfo(NativePath(file)).isFile())
        return QFileInfo(NativePath(file)).absolutePath();
    return GetDocumentsAppPath(QStringLiteral("Playlist"));
}

// m_pCurrent is used here without a test, so callers must check it first, as OnNew and OnLoad do.
void CPlaylistView::LoadIntoCurrent(const QString& path)
{
    // The folder tree shows the playlist node; the list itself loads the file.
    m_pServices->SelectVirtualFolder(0, kTreePrefix + path);
    m_pCurrent->LoadListFile(path);
}

void CPlaylistView::OnNew()
{
    const int nTab = CurrentTab();
    if (nTab < 0 || nTab >= kPlaylistCount || !m_pCurrent)
        return;
    // No such file is needed: CSongList::LoadPlaylistFile recognises a path ending in "\dummy",
    // empties the list and forgets its file name without reading the disk.
    LoadIntoCurrent(QStringLiteral("C:\\dummy"));
    UpdateControls();
    // The title goes back to the tab's number, so tab index 2 shows "3" again.
    m_pTabs->setTabText(nTab, QString::number(nTab + 1));
    m_pServices->WriteProfileString(kListLoadPlay, ListFileKey(nTab), QString::number(-1));
}

// Adds media files as new rows at the end of the current list; nothing already in the list is
// replaced. A cancelled dialog gives no files, and the loop is simply skipped.
void CPlaylistView::OnOpen()
{
    if (!m_pCurrent)
        return;
    QString start;
    const QFileInfo last(NativePath(m_strOpenFile));
    // m_strOpenFile may name a file or a folder. If it is empty or gone, the dialog starts in the
    // program's folder on the system drive.
    if (!m_strOpenFile.isEmpty() && last.exists())
        start = last.isDir() ? last.absoluteFilePath() : last.absolutePath();
    else
        start = GetSystemDriveAppPath();
    const QStringList files = m_pServices->AskOpenFileNames(QString::fromLatin1(kOpenFilter), start, true);
    CSongList& list = m_pCurrent->List();
    for (const QString& file : files) {
        // The last file added decides where the next dialog opens, and OnDestroy keeps it for the
        // next run.
        m_strOpenFile = file;
        QStringList tags;
        GetMediaFileTags(file, tags);
        const QFileInfo info(file);
        QString folder = info.absolutePath() + u'/';
        folder.replace(QStringLiteral("//"), QStringLiteral("/"));
        // InsertItemFromFields goes by position, so the order is fixed: full path, title, artist,
        // index, file name, folder. The index is worked out anew for each file, after the previous
        // row went in: with 41 as the highest, the new row gets "000042". value() gives an empty
        // string where a tag is missing.
        QStringList fields{file,
                           tags.value(3),
                           tags.value(4),
                           QString::asprintf("%06d", list.GetMaxIndexNumber() + 1),
                           info.fileName(),
                           folder,
                           tags.value(5)};
        if (tags.size() >= 9) {
            fields << QStringLiteral("[0,0,0,0,0,-9,0,0,%1]()").arg(tags.value(0))
                   << QStringLiteral("%1-%2-%3").arg(tags.value(7), tags.value(8), tags.value(6));
        } else {
            fields << QString();
        }
        list.InsertItemFromFields(list.GetItemCount(), fields, QString(), false);
    }
    m_pCurrent->RefreshList();
    m_pCurrent->AutoSizeColumns();
    UpdateControls();
}

// Loads a chosen playlist into the current tab, replacing what it shows. The Queue is left out, as
// its songs do not come from a file.
void CPlaylistView::OnLoad()
{
    const int nTab = CurrentTab();
    if (!m_pCurrent || nTab == kQueueTab)
        return;
    const QStringList chosen = m_pServices->AskOpenFileNames(QString::fromLatin1(kLoadFilter), StartFolderForLists(),
                                                             false);
    if (chosen.isEmpty())
        return;
    QString path = chosen.first();
    // An index playlist holds names of other playlists, not songs. It is first merged into one
    // text playlist, and from here on the merged file is the one that is loaded, named on the tab
    // and remembered. An empty result means the merge was cancelled or could not be written.
    if (QFileInfo(path).suffix().compare(QStringLiteral("lst"), Qt::CaseInsensitive) == 0) {
        path = MergeIndexPlaylist(path);
        if (path.isEmpty())
            return;
    }
    LoadIntoCurrent(path);
    m_pCurrent->AutoSizeColumns();
    QString title;
    GetFileNameOfPath(path, title);
    m_pTabs->setTabText(nTab, title);
    // Only the playlist tabs have a stored play row; the Write tab can load a file too, but keeps
    // nothing in the profile.
    if (nTab < kPlaylistCount)
        m_pServices->WriteProfileString(kListLoadPlay, ListFileKey(nTab), QString::number(-1));
    // Stores the paths and play rows of the playlist tabs, so that LoadSavedLists can bring the
    // new file back at the next start.
    SaveListSettings();
    UpdateControls();
}

// Formats the rows of the current list and writes them as a complete file; OnAppend passes 1
// instead of 0 as the third argument to add to a file. Callers must have checked m_pCurrent.
bool CPlaylistView::WriteListLines(const QString& path, bool bUnicode)
{
    QStringList lines;
    for (const _ITEMINFO& item : m_pCurrent->List().Items())
        lines << FormatItemInfoLine(ToSongListRecord(item), 0);
    if (!SaveListFileLines(path, bUnicode ? TRUE : FALSE, 0, lines)) {
        PrintMessage("CPlaylistView: %s could not be written\n", qUtf8Printable(path));
        return false;
    }
    return true;
}

void CPlaylistView::OnSave()
{
    if (!m_pCurrent || CurrentTab() == kQueueTab)
        return;
    const QString file = m_pCurrent->GetListFileName();
    if (file.isEmpty())
        return;
    // Saving replaces the list's own file, so the user is asked first.
    if (!m_pServices->AskYesNo(QStringLiteral("Are you sure you want to save file?")))
        return;
    // The extension of the list's own file decides the form, as no dialog is shown here in which a
    // form could be chosen.
    if (file.endsWith(QStringLiteral(".mpl"), Qt::CaseInsensitive)) {
        m_pCurrent->SaveListFile(file);
    } else {
        // Always the Unicode playlist: the 8-bit catalogue keeps no file names, so rewriting a list in
        // it would leave a file that no longer loads. That form is written only when chosen in Save as.
        WriteListLines(file, true);
        m_pCurrent->List().SetTextList(true);
    }
    UpdateControls();
}

void CPlaylistView::OnSaveAs()
{
    if (!m_pCurrent || CurrentTab() == kQueueTab)
        return;
    int nFilter = 1;
    const QString path = m_pServices->AskSaveFileName(QString::fromLatin1(kSaveAsFilter), QStringLiteral("*.txt"),
                                                      StartFolderForLists(), &nFilter);
    if (path.isEmpty())
        return;
    CSongList& list = m_pCurrent->List();
    // The chosen filter picks the form, not the extension of the name: 1 writes Unicode lines, 2
    // writes 8-bit lines and 3 goes to SaveListFile. The list takes the new path as its own, so a
    // later Save goes there.
    list.SetTextList(nFilter == 1);
    list.SetListFile(path);
    if (nFilter == 3)
        m_pCurrent->SaveListFile(path);
    else
        WriteListLines(path, nFilter == 1);
    UpdateControls();
}

// Adds the current rows to an existing playlist. Unlike Save as, this does not change the list's
// own file name, so Save still goes to the old file.
void CPlaylistView::OnAppend()
{
    if (!m_pCurrent || CurrentTab() == kQueueTab)
        return;
    int nFilter = 1;
    const QString path = m_pServices->AskSaveFileName(QString::fromLatin1(kSaveAsFilter), QStringLiteral("*.txt"),
                                                      StartFolderForLists(), &nFilter);
    if (path.isEmpty())
        return;
    if (nFilter != 1) {
        m_pServices->ShowMessage(QStringLiteral("Format is not supported."));
        return;
    }
    // The lines are added in the Unicode playlist form, so the target must already identify itself
    // as one. Another kind of file would end up holding two formats.
    if (GetListFileHeaderType(path).compare(QStringLiteral("Playlist"), Qt::CaseInsensitive) != 0) {
        m_pServices->ShowMessage(QStringLiteral("Playlist : Invalid ZEMO Unicode *.txt file"),
                                 CListFrameServices::MSG_ERROR);
        return;
    }
    QStringList lines;
    for (const _ITEMINFO& item : m_pCurrent->List().Items())
        lines << FormatItemInfoLine(ToSongListRecord(item), 0);
    if (!SaveListFileLines(path, TRUE, 1, lines))
        PrintMessage("CPlaylistView: appending to %s failed\n", qUtf8Printable(path));
    UpdateControls();
}

// Turns an index playlist into one text playlist. The names in it are checked first, then the user
// chooses the output file, and the files found are copied into it one after another with a running
// index. Returns the path of the output, or an empty string when the user cancels or the output
// cannot be opened or closed properly. A log beside the index playlist records each step.
QString CPlaylistView::MergeIndexPlaylist(const QString& strLstPath)
{
    // Cutting four characters relies on the ".lst" ending that OnLoad has checked: "party.lst"
    // gives "party.log".
    const QString logPath = strLstPath.left(strLstPath.size() - 4) + QStringLiteral(".log");
    CStdioFileEx log;
    // The log is optional. If it cannot be opened, logLine does nothing and the merge goes on.
    const bool bLog = log.Open(logPath,
                               CStdioFileEx::modeCreate | CStdioFileEx::modeWrite | CStdioFileEx::modeWriteUnicode);
    const auto logLine = [&](const QString& text) {
        if (bLog)
            log.WriteString(text + QStringLiteral("\r\n"));
    };
    logLine(QStringLiteral("Check Index Playlist : %1").arg(strLstPath));
    const QString lstFolder = QFileInfo(NativePath(strLstPath)).absolutePath();
    QStringList kept;
    CStdioFileEx lst;
    if (lst.Open(strLstPath, CStdioFileEx::modeRead)) {
        QString line;
        while (lst.ReadString(line)) {
            if (line.endsWith(u'\r'))
                line.chop(1);
            line = line.trimmed();
            // Blank lines and lines starting with a semicolon name no playlist and are passed over
            // without a log entry.
            if (line.isEmpty() || line.startsWith(u';'))
                continue;
            // A name without a folder is looked for beside the index playlist.
            QFileInfo info(NativePath(line));
            if (info.isRelative())
                info = QFileInfo(lstFolder + u'/' + NativePath(line));
            if (info.isFile()) {
                logLine(QStringLiteral("Ok, %1").arg(line));
                // The absolute path is kept, so that opening the file later does not depend on the
                // current folder.
                kept << info.absoluteFilePath();
            } else {
                logLine(QStringLiteral("Error, %1").arg(line));
            }
        }
        lst.Close();
    } else {
        PrintMessage("MergeIndexPlaylist: %s cannot be read\n", qUtf8Printable(strLstPath));
    }
    logLine(QStringLiteral("Loading, Playlist : %1 file(s)").arg(kept.size()));
    logLine(QString());

    int nFilter = 1;
    // The names are checked before this question, so the log shows which files were found even
    // when the user cancels here.
    const QString out = m_pServices->AskSaveFileName(QStringLiteral("PlayList File (*.txt)|*.txt|"),
                                                     QStringLiteral("*.txt"),
                                                     GetDocumentsAppPath(QStringLiteral("Playlist")), &nFilter);
    if (out.isEmpty()) {
        if (bLog)
            log.Close();
        return QString();
    }
    CStdioFileEx output;
    if (!output.Open(out, CStdioFileEx::modeCreate | CStdioFileEx::modeWrite | CStdioFileEx::modeWriteUnicode)) {
        if (bLog)
            log.Close();
        return QString();
    }
    logLine(QStringLiteral("Select, PlaylistFile : %1").arg(out));
    int nCounter = 0;
    for (const QString& file : kept) {
        CStdioFileEx in;
        if (!in.Open(file, CStdioFileEx::modeRead))
            continue;
        int nRenumbered = 0;
        QString line;
        while (in.ReadString(line)) {
            if (line.endsWith(u'\r'))
                line.chop(1);
            const qsizetype bar = line.indexOf(u'|');
            // A line with a non-zero leading number and a bar is taken as a song and gets the next
            // number; other lines are copied as they are. If two songs came before,
            // "000007|Title|Artist" becomes "000003|Title|Artist". nCounter runs on across the
            // files, so indexes from different playlists cannot clash, while nRenumbered counts
            // for one file's log entry.
            if (LeadingNumber(line) != 0 && bar >= 0) {
                line = QString::asprintf("%06d", ++nCounter) + line.mid(bar);
                ++nRenumbered;
            }
            output.WriteString(line + QStringLiteral("\r\n"));
        }
        logLine(QStringLiteral("Write, %1 : %2 file(s)").arg(file).arg(nRenumbered));
    }
    const bool bWritten = output.Close();
    logLine(QString());
    logLine(QStringLiteral("Create file %1, Total %2 Line(s)").arg(out).arg(nCounter));
    if (bLog)
        log.Close();
    // If closing the output fails, the empty result makes OnLoad stop before it loads an
    // incomplete file.
    return bWritten ? out : QString();
}

// ---- search -----------------------------------------------------------------------------------

QString CPlaylistView::SearchCaption() const
{
    return m_pSearchButton->text();
}

void CPlaylistView::OnAll()
{
    if (!m_pCurrent)
        return;
    m_pCurrent->setFocus();
    m_pCurrent->ClearSearch();
    UpdateControls();
}

// Picking a field only changes what the next search looks at and what the button says; it does not
// search by itself. "All View" is the exception: it ends the search at once. Ids not in the table
// are ignored.
void CPlaylistView::OnSearchCommand(int nId)
{
    if (nId == ID_SEARCH_ALL_VIEW) {
        OnAll();
        return;
    }
    for (const SearchChoice& c : kSearchChoices) {
        if (c.nId == nId) {
            m_nSearchField = c.nField;
            m_pSearchButton->setText(QString::fromLatin1(c.caption));
            return;
        }
    }
}

// Searches while the user types, in the field chosen last; emptying the box ends the search. Qt
// sends textEdited for typing only, so text set by code, as in OnKeyTyped, does not come through
// here.
void CPlaylistView::OnSearchEdited(const QString& text)
{
    if (!m_pCurrent || m_pCurrent->List().GetShownCount() < 1)
        return;
    if (text.isEmpty())
        m_pCurrent->ClearSearch();
    else
        m_pCurrent->SearchItems(m_nSearchField, text);
    UpdateControls();
}

void CPlaylistView::OnSearchButton()
{
    // The search dialog seeded with the field's text and the search field; its OK searches.
    if (m_fnOpenSearchDialog) {
        // The dialog is to open at the left edge of the search field, 12 pixels below it. The
        // point is in screen coordinates, as the dialog is not a child placed inside this view.
        const QPoint box = m_pSearchField->mapToGlobal(QPoint(0, m_pSearchField->height() + 12));
        m_fnOpenSearchDialog(m_nSearchField, m_pSearchField->currentText(), box);
        return;
    }
    OnViewSearch(m_nSearchField, m_pSearchField->currentText());
}

// Runs a search whose field and text were chosen elsewhere: in the dialog, through WM_VIEW_SEARCH,
// or by the search button when no dialog is set.
void CPlaylistView::OnViewSearch(int nField, const QString& text)
{
    if (text.isEmpty()) {
        m_pServices->ShowMessage(QStringLiteral("Empty Search Text !!!"));
        return;
    }
    if (!m_pCurrent)
        return;
    m_pCurrent->setFocus();
    m_pCurrent->SearchItems(nField, text);
    // Makes the button follow the field just searched, so typing on uses the same one. Field 1,
    // for example, leads to ID_SEARCH_TITLE and the caption "Title".
    for (const SearchChoice& c : kSearchChoices)
        if (c.nField == nField)
            OnSearchCommand(c.nId);
    UpdateControls();
}

// In the search field Enter searches and Delete ends the search and empties the text. In the
// customer field Enter adds the typed name and Delete removes it from the rows.
void CPlaylistView::OnKeyTyped(UINT nVk, int nTag)
{
    if (nTag == 1) {
        const QString text = m_pSearchField->currentText();
        if (nVk == ctl::VK_RETURN && !text.isEmpty() && m_pCurrent) {
            m_pCurrent->setFocus();
            m_pCurrent->SearchItems(m_nSearchField, text);
        } else if (nVk == ctl::VK_DELETE && m_pCurrent) {
            m_pCurrent->setFocus();
            m_pCurrent->ClearSearch();
            m_pSearchField->setEditText(QString());
        }
        UpdateControls();
        return;
    }
    if (nVk == ctl::VK_RETURN) {
        OnAddCustomer();
    } else if (nVk == ctl::VK_DELETE) {
        const QString text = m_pCustomField->currentText();
        if (m_pCustomField->count() > 0 && !text.isEmpty()) {
            // A row goes only if it equals the typed text, letter case included. The text is
            // emptied whether or not a row was found.
            const int n = m_pCustomField->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
            if (n >= 0)
                m_pCustomField->removeItem(n);
            m_pCustomField->setEditText(QString());
        }
    }
}

// Receives the keys of the two fields, the search dialog's request and the burner's messages. Text
// comes as the payload of the current message, not in wParam or lParam, and it may be null: the
// search then gets an empty string, and OnBurnerLine ignores the message. Anything not handled
// here goes on to CMessageWindow.
LRESULT CPlaylistView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_VIEW_KEY_TYPED) {
        OnKeyTyped(static_cast<UINT>(wParam), static_cast<int>(lParam));
        return 0;
    }
    if (message == CCommandRunner::MsgHandle()) {
        OnBurnerStarted(wParam);
        return 0;
    }
    if (message == CCommandRunner::MsgLine()) {
        OnBurnerLine(platform::CurrentPayloadAs<QString>());
        return 0;
    }
    if (message == CCommandRunner::MsgFinished()) {
        OnBurnerFinished();
        return 0;
    }
    if (message == WM_VIEW_SEARCH) {
        const QString* pText = platform::CurrentPayloadAs<QString>();
        OnViewSearch(static_cast<int>(wParam), pText ? *pText : QString());
        return 0;
    }
    return CMessageWindow::WindowProc(message, wParam, lParam);
}

// ---- start-up reload -------------------------------------------------------------------------

void CPlaylistView::LoadSavedLists()
{
    for (int n = 0; n < kPlaylistCount; ++n) {
        const QString path = m_pServices->GetProfileString(kListLoadFile, ListFileKey(n));
        const int nRow = ReadInt(kListLoadPlay, ListFileKey(n), -1);
        if (path.isEmpty())
            continue;
        // The constructor made the same test, but the file may have gone since then. The tab's
        // title, path and play row are reset together.
        if (!QFileInfo(NativePath(path)).isFile()) {
            m_pServices->WriteProfileString(kListLoadFile, ListFileKey(n), QString());
            m_pServices->WriteProfileString(kListLoadPlay, ListFileKey(n), QString::number(-1));
            m_pTabs->setTabText(n, QString::number(n + 1));
            continue;
        }
        // Straight into the tab's own list: the frame opens the folder later, when the Queue is
        // the current list, and finds the file already held.
        CRevListView* pList = GetList(n);
        SelectList(n);
        m_pServices->SelectVirtualFolder(0, path);
        pList->LoadListFile(path);
        QString title;
        GetFileNameOfPath(path, title);
        m_pTabs->setTabText(n, title);
        // The file may have become shorter since the row was stored: row 120 of a list that now
        // has 100 songs is dropped, and the list opens without a play cursor.
        if (nRow != -1 && nRow >= 0 && nRow < pList->List().GetItemCount()) {
            pList->List().SetPlayCursor(nRow);
            pList->ScrollToRow(nRow);
        }
    }
    SelectList(kQueueTab);
    m_pCurrent->setFont(m_pCurrent->font());
}

void CPlaylistView::OnBurnSetting()
{
    CBurnSetting dialog(this);
    dialog.exec();
}

// Writes the path and play row of the playlist tabs; the Queue and Write lists are not stored. The
// row is the first one marked with ITEM_PLAY_CURSOR, or -1 if none is, which LoadSavedLists reads
// as no row to restore.
void CPlaylistView::SaveListSettings()
{
    for (int n = 0; n < kPlaylistCount; ++n) {
        const CSongList& list = m_lists[static_cast<size_t>(n)]->List();
        m_pServices->WriteProfileString(kListLoadFile, ListFileKey(n), list.GetListFileName());
        int nRow = -1;
        for (int i = 0; i < list.GetItemCount(); ++i) {
            if (list.ItemAt(i)->dwFlags & ITEM_PLAY_CURSOR) {
                nRow = i;
                break;
            }
        }
        m_pServices->WriteProfileString(kListLoadPlay, ListFileKey(n), QString::number(nRow));
    }
}

// ---- customer field and request mode -----------------------------------------------------------

void CPlaylistView::FillCustomerField(const QStringList& names)
{
    m_bFilling = true;
    m_pCustomField->clear();
    m_pCustomField->addItems(names);
    // Qt selects the first row when rows are added to an empty combo box. Resetting it leaves no
    // customer chosen and the edit text empty, so callers that want to keep the text must set it
    // again.
    m_pCustomField->setCurrentIndex(-1);
    m_bFilling = false;
}

// Gives the customer name for a new entry, or an empty string while the customer box is off. In
// rotation this also empties the field, so a second call returns nothing until another name is
// entered; it must not be used just to look at the name.
QString CPlaylistView::GetCustomerName()
{
    if (!m_bCheckCustom)
        return QString();
    const QString text = m_pCustomField->currentText();
    if (m_pServices->IsRotation()) {
        // In rotation every entry needs a name of its own.
        m_nRotationCurSel = -1;
        m_pCustomField->setCurrentIndex(-1);
        m_pCustomField->setEditText(QString());
    }
    return text;
}

int CPlaylistView::GetCustomerEntries(QStringList& entries) const
{
    entries = ItemsOf(m_pCustomField);
    return static_cast<int>(entries.size());
}

void CPlaylistView::SetCustomerEntries(const QStringList& entries)
{
    // Refilling empties the edit text, so what the user is typing is saved here and put back
    // afterwards.
    const QString text = m_pCustomField->currentText();
    FillCustomerField(entries);
    m_pCustomField->setEditText(text);
    UpdateControls();
}

// In rotation no name is chosen in advance, and the normal row in m_nCustomCurSel stays untouched.
// Otherwise that row is used if it still exists: a stored 5 with three names selects nothing.
void CPlaylistView::ApplyCustomerSelection()
{
    if (m_pServices->IsRotation()) {
        m_nRotationCurSel = -1;
        m_pCustomField->setCurrentIndex(-1);
        return;
    }
    if (m_pCustomField->count() > 0)
        m_pCustomField->setCurrentIndex(
            m_nCustomCurSel >= 0 && m_nCustomCurSel < m_pCustomField->count() ? m_nCustomCurSel : -1);
}

// Takes over the state of the check box. Switching it off also forgets the chosen customer.
// UpdateControls comes last because it disables Del again when the box is on but there are no
// names to delete.
void CPlaylistView::OnCheckCustom()
{
    m_bCheckCustom = m_pCheckCustom->m_nState != 0;
    m_pCustomField->setEnabled(m_bCheckCustom);
    m_pAdd->setEnabled(m_bCheckCustom);
    m_pDel->setEnabled(m_bCheckCustom);
    if (!m_bCheckCustom) {
        m_nCustomCurSel = -1;
        if (m_pCustomField->count() > 0)
            m_pCustomField->setCurrentIndex(-1);
    }
    UpdateControls();
}

void CPlaylistView::OnCustomSelChange(int nIndex)
{
    if (m_bFilling || nIndex < 0 || nIndex >= m_pCustomField->count())
        return;
    // The choice made in rotation is kept apart, so it does not overwrite the normal one that
    // OnDestroy saves.
    if (m_pServices->IsRotation())
        m_nRotationCurSel = nIndex;
    else
        m_nCustomCurSel = nIndex;
}

void CPlaylistView::OnAddCustomer()
{
    const QString text = m_pCustomField->currentText();
    if (text.isEmpty())
        return;
    // The comparison minds letter case, so "Ann" and "ann" can both be in the list, but the same
    // spelling cannot be there twice.
    if (m_pCustomField->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0)
        return;
    QStringList names = ItemsOf(m_pCustomField);
    // The position does not matter, as the sort on the next line puts the name in its place.
    names.prepend(text);
    SortNames(names);
    FillCustomerField(names);
    // FillCustomerField has emptied the text; putting it back keeps the new name as the current
    // customer.
    m_pCustomField->setEditText(text);
    if (isVisible())
        m_pCustomField->showPopup();
    UpdateControls();
}

void CPlaylistView::OnDelCustomer()
{
    const int nSel = m_pCustomField->currentIndex();
    if (m_pCustomField->count() > 0 && nSel >= 0) {
        // ItemsOf returns the names in row order, so nSel is valid for them. Sorting has to wait
        // until the row has been removed.
        QStringList names = ItemsOf(m_pCustomField);
        names.removeAt(nSel);
        SortNames(names);
        FillCustomerField(names);
        if (isVisible())
            m_pCustomField->showPopup();
    }
    UpdateControls();
}

// Mode 0 means that no box is on; modes 1 to 3 turn on the box at index mode - 1, and mode 3 alone
// enables the count. Clearing all the boxes first makes them exclude one another. The new mode is
// stored before the client is notified.
void CPlaylistView::SetRequestMode(int nMode)
{
    m_nRequestMode = nMode;
    for (CAdvCheckBox* p : m_pRequestBoxes)
        p->SetState(0);
    m_pRequestCount->setEnabled(false);
    if (nMode != 0) {
        m_pRequestCount->setEnabled(nMode == 3);
        if (nMode >= 1 && nMode <= 3)
            m_pRequestBoxes[nMode - 1]->SetState(1);
    }
    m_pServices->NotifyClientCommand(QStringLiteral("request"), -1);
}

void CPlaylistView::OnRequestBox(int nId)
{
    const int i = nId - IDC_REQUEST_REJECT;
    // The box has already changed its state when the click arrives. Checking the second box gives
    // mode 2; unchecking it gives mode 0, which clears them all.
    SetRequestMode(m_pRequestBoxes[i]->m_nState != 0 ? i + 1 : 0);
}

void CPlaylistView::OnRequestCount(int nIndex)
{
    if (m_bFilling || nIndex < 0)
        return;
    // The rows hold just the number, as in " 15", so the count is read back from the text.
    m_nRequestCount = LeadingNumber(m_pRequestCount->itemText(nIndex));
    m_pRequestBoxes[2]->setFocus();
    m_pServices->NotifyClientCommand(QStringLiteral("Reqcount"), -1);
}

// ---- disc writing ------------------------------------------------------------------------------

void CPlaylistView::SetDiscBurner(std::unique_ptr<IDiscBurner> pBurner)
{
    // The previous burner is destroyed here. The recorders listed from it stay until ListRecorders
    // runs again. A null burner is accepted: ListRecorders then finds nothing, and OnWrite only
    // logs that nothing started.
    m_pBurner = std::move(pBurner);
}

// Asks the burner again and fills the device box. It also resets the drive and the media kind to
// -1, so a caller must select a device afterwards before anything can be written.
int CPlaylistView::ListRecorders()
{
    m_recorders.clear();
    m_nDriveIndex = -1;
    m_nMediaKind = -1;
    m_pDevice->clear();
    if (!m_pBurner)
        return 0;
    for (QString line : m_pBurner->ListRecorders()) {
        while (!line.isEmpty() && line.back().isSpace())
            line.chop(1);
        const discwrite::RecorderLine r = discwrite::ParseRecorderLine(line);
        // An unreadable line is left out of both m_recorders and the box. The two must stay in
        // step, because OnDeviceChange uses the selected row as an index into m_recorders.
        if (!r.bValid)
            continue;
        m_recorders << line;
        m_pDevice->addItem(r.strName);
    }
    return static_cast<int>(m_recorders.size());
}

void CPlaylistView::OnDeviceChange()
{
    const int nSel = m_pDevice->currentIndex();
    if (m_recorders.isEmpty() || nSel < 0 || nSel >= m_recorders.size())
        return;
    const discwrite::RecorderLine r = discwrite::ParseRecorderLine(m_recorders[nSel]);
    m_nCdromDevice = nSel;
    m_nDriveIndex = r.nDriveIndex;
    m_pMedia->clear();
    // nKinds is a set of bits, and a medium is offered when the recorder has its bit: a value of 5
    // offers the entries of kind 1 and 4. The kind is stored with the row, so the row's position
    // carries no meaning.
    for (const discwrite::MediaEntry& e : discwrite::MediaEntries())
        if (r.nKinds & e.nKind)
            m_pMedia->addItem(QString::fromLatin1(e.text), e.nKind);
    m_pMedia->setCurrentIndex(m_pMedia->count() > 0 ? 0 : -1);
    OnMediaChange();
    m_pServices->SetWriterDevice(nSel);
}

void CPlaylistView::OnMediaChange()
{
    const int nSel = m_pMedia->currentIndex();
    m_nMediaKind = nSel >= 0 ? m_pMedia->itemData(nSel).toInt() : -1;
    UpdateMediaGauge();
}

// Adds up the sizes on the Write list, in 64 bits because a disc's worth of songs can exceed 32,
// and shows how they fit the chosen medium. When the result asks for no change, the bar keeps its
// last value and colour.
void CPlaylistView::UpdateMediaGauge()
{
    qint64 nTotal = 0;
    for (const _ITEMINFO& item : GetList(kWriteTab)->List().Items())
        nTotal += item.llTotalSize;
    m_pGauge->setRange(0, 100);
    const discwrite::Gauge g = discwrite::MediaGauge(nTotal, m_nMediaKind);
    if (!g.bChange)
        return;
    m_pGauge->setValue(g.nPosition);
    m_bGaugeError = g.bError;
    QPalette pal = m_pGauge->palette();
    pal.setColor(QPalette::Highlight, g.bError ? QColor(0xE0, 0x20, 0x20) : QColor(0x21, 0xA1, 0x21));
    m_pGauge->setPalette(pal);
}

// Goes through its conditions in turn: a recorder, a medium, a drive, songs to write and a folder
// for the copies. Only then are the songs copied and the burner started. The progress arrives
// later, through WindowProc.
void CPlaylistView::OnWrite()
{
    if (m_recorders.isEmpty()) {
        // With no recorder known, this press only looks for one, selects it and asks the user to
        // check it. Writing takes another press, so a disc is never started on a device the user
        // has not seen.
        if (ListRecorders() == 0) {
            m_pServices->ShowMessage(QStringLiteral("Write - Device not found !!!"));
            return;
        }
        if (m_nCdromDevice >= m_recorders.size())
            m_nCdromDevice = 0;
        m_pDevice->setCurrentIndex(m_nCdromDevice);
        OnDeviceChange();
        m_pServices->ShowMessage(QStringLiteral("Write - Device Check !!!"));
        return;
    }
    if (m_nMediaKind == -1)
        return;
    if (m_nDriveIndex == -1) {
        // The row is noted first because ListRecorders clears the device box. The media box is not
        // cleared, so the media kind, which was reset as well, can be read back from it.
        const int nSel = m_pDevice->currentIndex();
        ListRecorders();
        if (nSel >= 0 && nSel < m_recorders.size()) {
            m_pDevice->setCurrentIndex(nSel);
            m_nDriveIndex = discwrite::ParseRecorderLine(m_recorders[nSel]).nDriveIndex;
            m_nMediaKind = m_pMedia->currentIndex() >= 0 ? m_pMedia->currentData().toInt() : -1;
        }
        if (m_nDriveIndex == -1) {
            m_pServices->ShowMessage(QStringLiteral("Write - Device empty !!!"));
            return;
        }
    }
    const std::vector<_ITEMINFO>& items = GetList(kWriteTab)->List().Items();
    if (items.empty()) {
        m_pServices->ShowMessage(QStringLiteral("Write - File empty !!!"));
        return;
    }
    const QString disc = discwrite::MakeDiscFolder(GetSystemDriveAppPath(QStringLiteral("Image")));
    if (disc.isEmpty()) {
        PrintMessage("Write: no disc folder could be made\n");
        return;
    }
    const QString volume = m_pVolume->text();
    // These settings are read from the profile at each write, so changes to them apply to the next
    // disc without a restart.
    const discwrite::NamingRule rule = discwrite::MakeNamingRule(
        ReadInt(QStringLiteral("BurnSetting"), QStringLiteral("Create"), 0) != 0,
        ReadInt(QStringLiteral("BurnSetting"), QStringLiteral("Naming"), 0) != 0,
        m_pServices->GetProfileString(QStringLiteral("BurnSetting"), QStringLiteral("strFileName")));
    const discwrite::CopyReport report = discwrite::CopySongs(items, disc, rule);
    PrintMessage("Write: %d file(s) copied to %s, %d failed\n", report.nCopied, qUtf8Printable(disc), report.nFailed);
    // A disc missing songs is not burnt without the operator's word.
    if (report.nFailed > 0 &&
        !m_pServices->AskYesNo(
            QStringLiteral("Write - %1 file(s) could not be copied. Write the disc anyway?").arg(report.nFailed)))
        return;
    const bool bClose = ReadInt(QStringLiteral("BurnSetting"), QStringLiteral("Close"), 0) != 0;
    const bool bEject = ReadInt(QStringLiteral("BurnSetting"), QStringLiteral("Eject"), 0) != 0;
    // The window handle tells the burner where to send its start, line and finish messages.
    if (!m_pBurner || !m_pBurner->Write(GetSafeHwnd(), m_nDriveIndex, volume, disc, bClose, bEject))
        PrintMessage("Write: the burner did not start\n");
}

void CPlaylistView::OnBurnerStarted(WPARAM wParam)
{
    // Forgets the highest percentage of the previous disc; otherwise OnBurnerLine would go on
    // showing it.
    m_nProgressMax = 0;
    m_pServices->PostThreadNotify(7, 3, 1);
    m_pServices->PostThreadNotify(7, 4, 100);
    m_strProgress = QStringLiteral("Start burner (%1)... Please wait.").arg(static_cast<qulonglong>(wParam));
    m_pServices->PostThreadNotify(7, 1, 0, m_strProgress);
}

// Turns a line of burner output into status text. A line without a percentage, reported as a
// negative number, is shown as it is; one with a percentage also moves the progress, sent as
// notification 5, while the text goes out as notification 1.
void CPlaylistView::OnBurnerLine(const QString* pLine)
{
    if (!pLine)
        return;
    const QString line = discwrite::CleanBurnerLine(*pLine);
    const int nPercent = discwrite::ProgressPercent(line);
    if (nPercent < 0) {
        m_strProgress = QStringLiteral("Please wait, %1").arg(line);
    } else {
        // Keeps the progress from running backwards: if 40 is followed by 35, it stays at 40.
        m_nProgressMax = std::max(m_nProgressMax, nPercent);
        m_pServices->PostThreadNotify(7, 5, m_nProgressMax);
        m_strProgress = QStringLiteral("Please wait, %1 Percent Complete.").arg(m_nProgressMax);
    }
    m_pServices->PostThreadNotify(7, 1, 0, m_strProgress);
}

void CPlaylistView::OnBurnerFinished()
{
    // The last status text is sent once more before the closing notification, so it is the final
    // one to arrive.
    m_pServices->PostThreadNotify(7, 1, 0, m_strProgress);
    m_pServices->PostThreadNotify(7, 2, 0);
}
