/*
 * Runs the interlude pane on top of the shared list-host buttons: a song list, an On/Off switch,
 * two stored check boxes and a picture button. Music is not started or stopped here; the pane
 * posts panel-command notices through the services and keeps its own flag and caption in step
 * through SetInterludeOn. The BeforeNew, BeforeLoad and AfterLoad hooks tie the inherited New and
 * Load to the same stop notice and to the remembered list path. OnInitialUpdate must run after
 * construction to read the stored settings. SaveSettings writes just the last added file, because
 * each check box stores itself when clicked.
 */
#include "library/hosts/BackgroundView.h"

#include <QCheckBox>
#include <QFileInfo>

#include "shell/Paths.h"
#include "shell/controls/BarLayout.h"
#include "shell/controls/ColorButton.h"
#include "shell/controls/ColorComboBox.h"
#include "shell/controls/ColorSplitButton.h"

namespace {
const CListHostView::ControlIds kIds = {1216, 1217, 1198, 1199, 1200, 1219, 1276};
const char kSection[] = "CBackgroundView";
constexpr int kPanelCommand = 4;
}  // namespace

// The same services pointer is held twice: by the base as list services and here under its wider
// type. It may be null, so code that uses m_pInterlude tests it, while Services() supplies a
// stand-by object.
CBackgroundView::CBackgroundView(CInterludeFrameServices* pServices, QWidget* pParent)
    : CListHostView(pServices, kIds, pParent), m_pInterlude(pServices)
{
    m_strSearchCaption = QStringLiteral("Search - Interlude");
    m_bBarOnTop = true;
    m_pList = new CRevListView(LIST_ID_INTERLUDE, pServices, this);
    // The On/Off button depends on the row count, so every change of the list has to refresh the
    // buttons.
    connect(m_pList, &CRevListView::ListChanged, this, [this] { UpdateButtons(); });
    SetCurrentList(m_pList);
    // Makes the inherited OnAddMediaFiles offer several files at once and use the interlude
    // filter.
    m_bMultipleAdd = true;
    m_pOnOff = new CColorButton(QStringLiteral("Off"), this);
    m_pAutoStart = new QCheckBox(QStringLiteral("Auto Start"), this);
    m_pLastPosition = new QCheckBox(QStringLiteral("Last Position"), this);
    m_pLastPosition->setToolTip(QStringLiteral("Last Position"));
    for (QCheckBox* p : {m_pAutoStart, m_pLastPosition})
        p->setStyleSheet(QStringLiteral("QCheckBox { color: white; }"));
    m_pPicture = new CColorButton(QStringLiteral("Picture"), this);
    m_pOpen = new CColorButton(QStringLiteral("Open"), this);
    connect(m_pOnOff, &QPushButton::clicked, this, &CBackgroundView::OnInterludeOnOff);
    // Connected to clicked, which setChecked does not emit, so showing the stored values in
    // OnInitialUpdate does not write them back.
    connect(m_pAutoStart, &QCheckBox::clicked, this, &CBackgroundView::OnAutoStart);
    connect(m_pLastPosition, &QCheckBox::clicked, this, &CBackgroundView::OnLastPosition);
    connect(m_pPicture, &QPushButton::clicked, this, &CBackgroundView::OnPicture);
    connect(m_pOpen, &QPushButton::clicked, this, &CListHostView::OnAddMediaFiles);
}

CBackgroundView::~CBackgroundView()
{
    // The child widgets still exist here, as ~QWidget deletes them later. The services object must
    // outlive the view, since the settings are written through it.
    SaveSettings();
    m_pList->DeleteAllItems();
}

QWidget* CBackgroundView::GetExtraControl(int nId) const
{
    switch (nId) {
    case IDC_ON_OFF: return m_pOnOff;
    case IDC_AUTO_START: return m_pAutoStart;
    case IDC_LAST_POSITION: return m_pLastPosition;
    case IDC_OPEN: return m_pOpen;
    case IDC_PICTURE: return m_pPicture;
    default: return GetControl(nId);
    }
}

// A stored path whose file no longer exists leaves m_strPicture empty; the stored setting itself
// is kept.
void CBackgroundView::ReadPicture()
{
    m_strPicture = Services().GetProfileString(QStringLiteral("FilePicture"), QStringLiteral("strInterludePicture"));
    if (!m_strPicture.isEmpty() && !QFileInfo::exists(NativePath(m_strPicture)))
        m_strPicture.clear();
}

void CBackgroundView::OnInitialUpdate()
{
    if (!m_pList->IsInitialised())
        m_pList->OnInitialUpdate();
    const QString section = QString::fromLatin1(kSection);
    m_strLastAddedFile = Services().GetProfileString(section, QStringLiteral("strOpenFile"));
    m_bAutoStart = Services().GetProfileString(section, QStringLiteral("bAutoStart")).toInt() != 0;
    m_bLastPosition = Services().GetProfileString(section, QStringLiteral("bLastPosition")).toInt() != 0;
    ReadPicture();
    m_pAutoStart->setChecked(m_bAutoStart);
    m_pLastPosition->setChecked(m_bLastPosition);
    // Re-arms the one-time guard of SaveSettings, so a view initialised again after a save will
    // write again.
    m_bSaved = false;
    UpdateButtons();
    // Sets the search field to 3 and the button caption to "Title+Artist"; no search runs.
    OnSearchMenu(ID_SEARCH_TITLE_ARTIST);
}

int CBackgroundView::CountTicked() const
{
    int n = 0;
    for (const _ITEMINFO& item : m_pList->List().Items())
        if (item.dwFlags & ITEM_MARKED)
            ++n;
    return n;
}

// Switching off just posts the stop notice and leaves the flag on until OnInterludeOff arrives.
// Switching on needs at least one ticked row; the flag and caption change at once, but the start
// notice goes out only when nothing plays. With play state 1 the button therefore shows "On" and
// no notice is posted.
void CBackgroundView::OnInterludeOnOff()
{
    ReadPicture();
    if (m_bInterludeOn) {
        // The main window stops the music and calls OnInterludeOff.
        Services().PostThreadNotify(kPanelCommand, CODE_STOP_INTERLUDE, 0);
    } else if (CountTicked() > 0) {
        SetInterludeOn(1);
        if (!m_pInterlude || m_pInterlude->GetPlayState() == 0)
            Services().PostThreadNotify(kPanelCommand, CODE_START_INTERLUDE, 0);
    }
    UpdateButtons();
}

void CBackgroundView::SetInterludeOn(int nValue)
{
    m_bInterludeOn = nValue != 0;
    m_pOnOff->setText(m_bInterludeOn ? QStringLiteral("On") : QStringLiteral("Off"));
    UpdateButtons();
}

void CBackgroundView::OnInterludeOff()
{
    SetInterludeOn(0);
}

void CBackgroundView::UpdateButtons()
{
    CListHostView::UpdateButtons();
    const bool bRows = m_pList->model() && m_pList->model()->rowCount() > 0;
    // Needs rows, a main window and single-play mode together; without services the switch stays
    // disabled.
    m_pOnOff->setEnabled(bRows && m_pInterlude && m_pInterlude->IsSinglePlayMode());
    m_pOpen->setEnabled(true);
}

QString CBackgroundView::GetSavedListFile() const
{
    return Services().GetProfileString(QStringLiteral("ListLoadFile"), QStringLiteral("CBackgroundView"));
}

void CBackgroundView::OnAutoStart()
{
    // Stored at once as "1" or "0", the form OnInitialUpdate reads back with toInt() != 0.
    m_bAutoStart = m_pAutoStart->isChecked();
    Services().WriteProfileString(QString::fromLatin1(kSection), QStringLiteral("bAutoStart"),
                                  QString::number(m_bAutoStart ? 1 : 0));
}

void CBackgroundView::OnLastPosition()
{
    m_bLastPosition = m_pLastPosition->isChecked();
    Services().WriteProfileString(QString::fromLatin1(kSection), QStringLiteral("bLastPosition"),
                                  QString::number(m_bLastPosition ? 1 : 0));
}

void CBackgroundView::OnPicture()
{
    if (!m_pInterlude || !m_pInterlude->RunPictureDialog())
        return;
    // Read again before the notice, so m_strPicture already holds the dialog's choice when the
    // notice goes out. Cancel changes nothing.
    ReadPicture();
    m_pInterlude->PostBackgroundNotice(110);
}

void CBackgroundView::SaveSettings()
{
    // The destructor calls this too, so an earlier explicit save must not be followed by a second
    // write.
    if (m_bSaved)
        return;
    m_bSaved = true;
    Services().WriteProfileString(QString::fromLatin1(kSection), QStringLiteral("strOpenFile"), m_strLastAddedFile);
}

void CBackgroundView::BeforeNew()
{
    // Runs while the old rows are still in the list, so the count tells whether there was anything
    // to play. The notice does not depend on m_bInterludeOn.
    if (m_pList->List().GetItemCount() > 0)
        Services().PostThreadNotify(kPanelCommand, CODE_STOP_INTERLUDE, 0);
}

void CBackgroundView::BeforeLoad()
{
    if (m_pList->List().GetItemCount() > 0)
        Services().PostThreadNotify(kPanelCommand, CODE_STOP_INTERLUDE, 0);
}

void CBackgroundView::AfterLoad(const QString&)
{
    // Stores the list's own file name rather than the path passed in; GetSavedListFile reads the
    // same key.
    Services().WriteProfileString(QStringLiteral("ListLoadFile"), QStringLiteral("CBackgroundView"),
                                  m_pList->GetListFileName());
}

void CBackgroundView::resizeEvent(QResizeEvent*)
{
    // The pane's own controls run from the left in fixed units, the last ending at 6 * kUnit + 6,
    // while the inherited ones are placed from the right edge.
    const int cx = width();
    const int cy = height();
    m_pOnOff->setGeometry(2, 0, kUnit, kBar);
    m_pAutoStart->setGeometry(kUnit + 6, 0, 2 * kUnit, kBar);
    m_pLastPosition->setGeometry(3 * kUnit + 6, 0, 2 * kUnit, kBar);
    m_pPicture->setGeometry(5 * kUnit + 6, 0, kUnit, kBar);
    ctl::PlaceLeftward(cx - 2, 0, kBar,
                       {{m_pSaveAs, kUnit},
                        {m_pSave, kUnit},
                        {m_pLoad, kUnit},
                        {m_pOpen, kUnit},
                        {m_pNew, kUnit},
                        {m_pSearch, kUnit + kUnit / 2},
                        {m_pAll, kUnit / 2},
                        {m_pSearchBox, 2 * kUnit}});
    // The clamp to 0 avoids a negative height when the pane is lower than the bar.
    m_pList->setGeometry(0, kBar, cx, std::max(0, cy - kBar));
    m_pList->AutoSizeColumns();
}
