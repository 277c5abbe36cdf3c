/*
 * Connects the picture panel's buttons to the picture list and to the frame's slide show. The
 * playing state is m_bPlaying alone; Prev, Play, Stop and Next do not show a slide themselves but
 * set the frame's countdown to 0. The file buttons ask the frame for paths and let the list read
 * or write. Handlers that change the state or the list end in UpdateButtons, which works out every
 * button again from the row count, the playable count and m_bPlaying.
 */
#include "announce/PictureView.h"

#include <QAbstractButton>

#include "shell/Log.h"
#include "shell/Paths.h"
#include "shell/SongListTextFile.h"

namespace {
const QString kSection = QStringLiteral("CPictureView");
const QString kListFilter = QStringLiteral("Unicode Text File (*.TXT)|*.txt|ZEMO Image List File (*.ZML)|*.zml|");
const QString kTextFilter = QStringLiteral("Unicode Text File (*.TXT)|*.txt||");
}  // namespace

CPictureView::CPictureView(CAnnounceViewFrame* pFrame, CAnnounceServices* pServices, QWidget* pParent)
    : CAnnouncePanelView(pFrame, 0x262525, pParent)
{
    m_pList = new CPicListView(pServices, this);
    SetList(m_pList);
    // UpdateButtons looks buttons up by these ids, so each id it names needs an entry here.
    struct {
        const char* szCaption;
        int nId;
        bool bLeft;
        void (CPictureView::*pfn)();
    } const buttons[] = {
        {"Prev", ID_PREV, true, &CPictureView::OnPrev},        {"Play", ID_PLAY, true, &CPictureView::OnPlay},
        {"Stop", ID_STOP, true, &CPictureView::OnStop},        {"Next", ID_NEXT, true, &CPictureView::OnNext},
        {"Append", ID_APPEND, false, &CPictureView::OnAppend}, {"Save As", ID_SAVE_AS, false, &CPictureView::OnSaveAs},
        {"Save", ID_SAVE, false, &CPictureView::OnSave},       {"Load", ID_LOAD, false, &CPictureView::OnLoad},
        {"Open", ID_OPEN, false, &CPictureView::OnOpen},       {"New", ID_NEW, false, &CPictureView::OnNew}};
    for (const auto& b : buttons) {
        QAbstractButton* p = AddButton(QString::fromLatin1(b.szCaption), b.nId, b.bLeft);
        connect(p, &QAbstractButton::clicked, this, b.pfn);
    }
    PrintMessage("%s\n", "PictureView.cpp");
    m_strOpenFile = Frame().GetProfileString(kSection, QStringLiteral("strOpenFile"));
    // Has to come after the loop, since it uses the buttons created there.
    UpdateButtons();
}

QString CPictureView::GetListFile() const
{
    // The same section and key that OnLoad writes, so this gives the list file of the last Load.
    return Frame().GetProfileString(QStringLiteral("ListLoadFile"), QStringLiteral("CPicListView"));
}

QString CPictureView::ListStartFolder() const
{
    return StartFolderOf(Pictures().GetCurrentListFile(), GetDocumentsAppPath(QStringLiteral("Picture")));
}

void CPictureView::UpdateButtons()
{
    const bool bRows = Pictures().GetItemCount() > 0;
    // Prev and Next need at least two playable slides, while Play and Stop depend only on there
    // being rows and on the playing state.
    const int n = bRows ? Pictures().CountPlayable() : 0;
    Button(ID_PREV)->setEnabled(bRows && n > 1);
    Button(ID_NEXT)->setEnabled(bRows && n > 1);
    Button(ID_PLAY)->setEnabled(bRows && !m_bPlaying);
    Button(ID_STOP)->setEnabled(bRows && m_bPlaying);
    for (int nId : {ID_NEW, ID_SAVE, ID_SAVE_AS})
        Button(nId)->setEnabled(bRows);
    Button(ID_OPEN)->setEnabled(true);
    Button(ID_LOAD)->setEnabled(true);
    m_pList->Model()->RepaintAll();
}

void CPictureView::OnPrev()
{
    if (m_bPlaying && Pictures().CountPlayable() > 1) {
        // The request is set before the countdown is zeroed, so it is in place when the next slide
        // is chosen. GetNextPicture clears it again. Row 0 has no earlier row, so no request is
        // made there.
        if (Pictures().GetCurrentItem() > 0)
            Pictures().m_bStepBack = 1;
        Frame().SetSlideCountdown(0);
    }
}

void CPictureView::OnPlay()
{
    if (!m_bPlaying) {
        m_bPlaying = 1;
        // The show may already be running when Play is pressed; it is started only if it is not,
        // and the countdown is zeroed in both cases.
        if (!Frame().IsSlideShowStarted())
            Frame().StartSlideShow();
        Frame().SetSlideCountdown(0);
    }
    UpdateButtons();
}

void CPictureView::OnStop()
{
    if (Pictures().CountPlayable() == 0)
        return;
    if (m_bPlaying) {
        m_bPlaying = 0;
        Frame().SetSlideCountdown(0);
    }
    UpdateButtons();
}

void CPictureView::OnNext()
{
    if (m_bPlaying && Pictures().CountPlayable() > 0)
        Frame().SetSlideCountdown(0);
}

void CPictureView::OnNew()
{
    // The text is kept in a member, so it outlives this call while the posted command waits. The
    // list itself is not touched here.
    m_strNewListText = QStringLiteral("C:\\dummy");
    Frame().PostThreadNotify(NOTIFY_PANEL_COMMAND, PANEL_SELECT_LIST, m_strNewListText);
}

void CPictureView::OnOpen()
{
    const QStringList files = AskMediaFiles(m_strOpenFile);
    Pictures().AddOpenedFiles(files);
    if (!files.isEmpty()) {
        m_pList->OnListChanged();
        FitColumn();
        // Stores m_strOpenFile, which the constructor reads back; a cancelled dialog leaves the
        // stored value alone.
        SaveOpenFile();
    }
    UpdateButtons();
}

void CPictureView::OnLoad()
{
    const QStringList files = Frame().AskOpenFileNames(kListFilter, QStringLiteral("*.TXT;*.ZML"), ListStartFolder(),
                                                       false);
    if (!files.isEmpty()) {
        // The file is opened by selecting it in the source tree, not by calling the list. The path
        // stored below is therefore read from the list afterwards and tells what it really holds.
        Frame().SelectSourcePath(QStringLiteral("ZEMO Karaoke/Picture/") + files.front());
        FitColumn();
        Frame().WriteProfileString(QStringLiteral("ListLoadFile"), QStringLiteral("CPicListView"),
                                   Pictures().GetCurrentListFile());
    }
    UpdateButtons();
}

void CPictureView::OnSave()
{
    if (Pictures().GetItemCount() == 0)
        return;
    // A list that has a file is written back to it after a question; one without a file asks for a
    // name, much as Save As does.
    if (!Pictures().GetCurrentListFile().isEmpty()) {
        if (!Frame().AskYesNo(QStringLiteral("Are you sure you want to save file?")))
            return;
        Pictures().SaveListFile(Pictures().GetCurrentListFile());
    } else {
        const QString strPath = Frame().AskSaveFileName(kTextFilter, QStringLiteral("*.txt"), ListStartFolder());
        if (!strPath.isEmpty())
            Pictures().WriteTextList(strPath, FALSE);
    }
    UpdateButtons();
}

void CPictureView::OnSaveAs()
{
    // Only the text filter is offered, because WriteTextList writes text whatever the name's
    // extension is.
    const QString strPath = Frame().AskSaveFileName(kTextFilter, QStringLiteral("*.txt"), ListStartFolder());
    if (!strPath.isEmpty()) {
        Pictures().WriteTextList(strPath, FALSE);
        FitColumn();
    }
    UpdateButtons();
}

void CPictureView::OnAppend()
{
    if (AppendToChosenList(Pictures(), QStringLiteral("Picture"), ListStartFolder()))
        FitColumn();
    UpdateButtons();
}

void CPictureView::SaveOpenFile()
{
    Frame().WriteProfileString(kSection, QStringLiteral("strOpenFile"), m_strOpenFile);
}
