/*
 * Connects the advert panel's buttons to the advert list and the frame. The playback handlers set
 * m_bPlaying or the list's step-back flag and put the frame's advert countdown to 0; they never
 * switch adverts themselves. The list handlers ask for paths through dialogs, hand them to the
 * list or the frame and refit the path column. UpdateButtons then works out afresh what may be
 * pressed, from the row count, the checked count and m_bPlaying. The open path and the "Last
 * Position" choice live in the frame's profile between runs.
 */
#include "announce/AdvertiseView.h"

#include <QAbstractButton>
#include <QFileInfo>

#include "shell/Log.h"
#include "shell/Paths.h"
#include "shell/SongListTextFile.h"
#include "shell/controls/AdvCheckBox.h"
#include "shell/controls/ApplicationFont.h"

namespace {
// Profile section of strOpenFile and bLastPosition; a renamed section would lose the stored
// values.
const QString kSection = QStringLiteral("CAdvertiseView");
const QString kListFilter = QStringLiteral("Unicode Text File (*.TXT)|*.txt|ZEMO Image List File (*.ZML)|*.zml|");
const QString kTextFilter = QStringLiteral("Unicode Text File (*.TXT)|*.txt||");
}  // namespace

// The order matters: Adverts() goes through m_pList, so the list is made first, and UpdateButtons
// looks buttons up by id, so it runs after all of them exist.
CAdvertiseView::CAdvertiseView(CAnnounceViewFrame* pFrame, CAnnounceServices* pServices, QWidget* pParent)
    : CAnnouncePanelView(pFrame, RGB(0x25, 0x25, 0x26), pParent)
{
    // OnCreate: the list, the ten buttons and the box.
    m_pList = new CAdvListView(pServices, this);
    SetList(m_pList);
    // One entry ties a caption, a control id, the side flag and the handler together, so a new
    // button needs an entry here and, if it can be disabled, a line in UpdateButtons.
    struct {
        const char* szCaption;
        int nId;
        bool bLeft;
        void (CAdvertiseView::*pfn)();
    } const buttons[] = {{"Prev", ID_PREV, true, &CAdvertiseView::OnPrev},
                         {"Play", ID_PLAY, true, &CAdvertiseView::OnPlay},
                         {"Stop", ID_STOP, true, &CAdvertiseView::OnStop},
                         {"Next", ID_NEXT, true, &CAdvertiseView::OnNext},
                         {"Append", ID_APPEND, false, &CAdvertiseView::OnAppend},
                         {"Save As", ID_SAVE_AS, false, &CAdvertiseView::OnSaveAs},
                         {"Save", ID_SAVE, false, &CAdvertiseView::OnSave},
                         {"Load", ID_LOAD, false, &CAdvertiseView::OnLoad},
                         {"Open", ID_OPEN, false, &CAdvertiseView::OnOpen},
                         {"New", ID_NEW, false, &CAdvertiseView::OnNew}};
    for (const auto& b : buttons) {
        QAbstractButton* p = AddButton(QString::fromLatin1(b.szCaption), b.nId, b.bLeft);
        connect(p, &QAbstractButton::clicked, this, b.pfn);
    }
    m_pLastPosition = new CAdvCheckBox(QStringLiteral("Last Position"), 0x3, this);
    m_pLastPosition->setToolTip(QStringLiteral("Last Position"));
    m_pLastPosition->setFont(CApplicationFont::Get().GetNormalFont());
    AddControl(m_pLastPosition, ID_LAST_POSITION, true, 104);
    connect(m_pLastPosition, &QAbstractButton::clicked, this, &CAdvertiseView::OnLastPosition);

    // OnInitialUpdate.
    PrintMessage("%s\n", "AdvertiseView.cpp");
    m_strOpenFile = Frame().GetProfileString(kSection, QStringLiteral("strOpenFile"));
    // Text that is no number, an empty entry included, converts to 0, so the box then starts
    // unchecked.
    m_bLastPosition = Frame().GetProfileString(kSection, QStringLiteral("bLastPosition")).toInt() ? 1 : 0;
    m_pLastPosition->SetState(m_bLastPosition);
    UpdateButtons();
}

// Gives the path OnLoad stored last, which need not be the file the list holds now; for that, ask
// Adverts().GetCurrentListFile().
QString CAdvertiseView::GetListFile() const
{
    return Frame().GetProfileString(QStringLiteral("ListLoadFile"), QStringLiteral("CAdvListView"));
}

// Stepping needs at least two checked adverts. With 3 rows, 1 of them checked, while playing:
// Prev, Next and Play are off, Stop is on. An empty list leaves just Open and Load, the two ways
// to fill it.
void CAdvertiseView::UpdateButtons()
{
    const bool bRows = Adverts().GetItemCount() > 0;
    const int n = bRows ? Adverts().CountCheckedItems() : 0;
    Button(ID_PREV)->setEnabled(bRows && n > 1);
    Button(ID_NEXT)->setEnabled(bRows && n > 1);
    Button(ID_PLAY)->setEnabled(bRows && !m_bPlaying);
    Button(ID_STOP)->setEnabled(bRows && m_bPlaying);
    for (int nId : {ID_NEW, ID_SAVE, ID_SAVE_AS})
        Button(nId)->setEnabled(bRows);
    Button(ID_OPEN)->setEnabled(true);
    Button(ID_LOAD)->setEnabled(true);
    // The check boxes follow the records' check flags.
    m_pList->Model()->RepaintAll();
}

void CAdvertiseView::OnPrev()
{
    if (m_bPlaying && Adverts().CountCheckedItems() > 1) {
        // On the first row, or with no current row (-1), the flag is left alone and only the
        // countdown is cleared.
        if (Adverts().GetCurrentItem() > 0)
            Adverts().m_bStepBack = 1;
        Frame().SetAdvertCountdown(0);
    }
    UpdateButtons();
}

// Pressing Play while playing changes nothing. Advert mode is started only if the frame is not in
// it yet, so a restart after Stop does not start it twice.
void CAdvertiseView::OnPlay()
{
    if (!m_bPlaying) {
        m_bPlaying = 1;
        if (!Frame().IsAdvertMode())
            Frame().StartAdvertMode();
        Frame().SetAdvertCountdown(0);
    }
    UpdateButtons();
}

// Clears the playing flag but does not end the frame's advert mode, which is why OnPlay has to ask
// IsAdvertMode.
void CAdvertiseView::OnStop()
{
    if (Adverts().CountCheckedItems() > 0 && m_bPlaying) {
        m_bPlaying = 0;
        Frame().SetAdvertCountdown(0);
    }
    UpdateButtons();
}

// Sets no step flag, so the list moves by its own rule; one checked advert is enough here, though
// the button asks for two.
void CAdvertiseView::OnNext()
{
    if (Adverts().CountCheckedItems() > 0 && m_bPlaying)
        Frame().SetAdvertCountdown(0);
    UpdateButtons();
}

void CAdvertiseView::OnNew()
{
    Frame().SetAdvertCountdown(0);
    // A marker, not a file to open: CAnnounceList::IsDummyListPath recognises the "\dummy" ending.
    // It is kept in a member so the text outlives this handler while the posted request waits.
    m_strRequestPath = QStringLiteral("C:\\dummy");
    Frame().PostThreadNotify(NOTIFY_PANEL_COMMAND, PANEL_SELECT_LIST, m_strRequestPath);
    UpdateButtons();
}

void CAdvertiseView::OnOpen()
{
    const QStringList files = AskMediaFiles(m_strOpenFile);
    Adverts().AddOpenedFiles(files);
    // An empty answer, as from a cancelled dialog, skips the repaint, the column fit and the
    // profile write.
    if (!files.isEmpty()) {
        m_pList->OnListChanged();
        FitColumn();
        // Kept at once rather than at close, so a crash does not forget it.
        SaveOpenFile();
    }
    UpdateButtons();
}

void CAdvertiseView::OnLoad()
{
    const QString strStart = StartFolderOf(Adverts().GetCurrentListFile(),
                                           GetDocumentsAppPath(QStringLiteral("Picture")));
    const QStringList files = Frame().AskOpenFileNames(kListFilter, QStringLiteral("*.TXT;*.ZML"), strStart, false);
    if (!files.isEmpty()) {
        Frame().SetAdvertCountdown(0);
        Frame().SelectSourcePath(QStringLiteral("ZEMO Karaoke/Advertisement/") + files.front());
        FitColumn();
        // Written after SelectSourcePath, because the stored value is the file the list reports
        // for itself, not the name picked in the dialog.
        Frame().WriteProfileString(QStringLiteral("ListLoadFile"), QStringLiteral("CAdvListView"),
                                   Adverts().GetCurrentListFile());
    }
    UpdateButtons();
}

void CAdvertiseView::OnSave()
{
    // A "no" leaves before anything is touched; a "yes" on an empty list writes nothing either.
    if (!Frame().AskYesNo(QStringLiteral("Are you sure you want to save file?")))
        return;
    if (Adverts().GetItemCount() > 0) {
        // A list that has no file yet is saved under a name the user chooses.
        if (Adverts().GetCurrentListFile().isEmpty())
            OnSaveAs();
        else
            Adverts().SaveListFile(Adverts().GetCurrentListFile());
    }
    UpdateButtons();
}

void CAdvertiseView::OnSaveAs()
{
    const QString strStart = StartFolderOf(Adverts().GetCurrentListFile(),
                                           GetDocumentsAppPath(QStringLiteral("Picture")));
    const QString strPath = Frame().AskSaveFileName(kTextFilter, QStringLiteral("*.txt"), strStart);
    // An empty path means no name was chosen, so no file is written.
    if (!strPath.isEmpty()) {
        Adverts().WriteTextList(strPath, FALSE);
        FitColumn();
    }
    UpdateButtons();
}

void CAdvertiseView::OnAppend()
{
    if (AppendToChosenList(Adverts(), QStringLiteral("Advertisement"),
                           StartFolderOf(Adverts().GetCurrentListFile(),
                                         GetDocumentsAppPath(QStringLiteral("Picture")))))
        FitColumn();
    UpdateButtons();
}

void CAdvertiseView::OnLastPosition()
{
    // The box state is reduced to 0 or 1, the two values the constructor restores.
    m_bLastPosition = m_pLastPosition->m_nState ? 1 : 0;
    Frame().WriteProfileString(kSection, QStringLiteral("bLastPosition"), QString::number(m_bLastPosition));
}

void CAdvertiseView::SaveOpenFile()
{
    Frame().WriteProfileString(kSection, QStringLiteral("strOpenFile"), m_strOpenFile);
}

void CAdvertiseView::OnLayout()
{
    FitColumn();
}

// The width is measured from the rows present now, so this has to run again after the rows change.
void CAdvertiseView::FitColumn()
{
    m_pList->resizeColumnToContents(2);
}
