/*
 * Builds the panel's controls, restores their settings from the frame's profile and passes user
 * actions on to the frame or the message list. The members m_bCallAuto, m_bQueueAuto and
 * m_nQueueSize mirror the controls: a handler updates the member and then the frame, and
 * SaveSettings writes the members, not the controls. New and Load do not touch the rows themselves
 * but ask the frame to select a list, while Save, Save As and Append write through CMsgList
 * directly. Handlers that can affect the rows or the running call finish with UpdateButtons.
 */
#include "announce/MessageView.h"

#include <QAbstractButton>

#include "shell/Log.h"
#include "shell/Paths.h"
#include "shell/SongListTextFile.h"
#include "shell/controls/AdvCheckBox.h"
#include "shell/controls/ApplicationFont.h"
#include "shell/controls/ColorComboBox.h"

namespace {
const QString kSection = QStringLiteral("MessageView");
const QString kFilter = QStringLiteral("Text File (*.TXT)|*.txt||");
}  // namespace

CMessageView::CMessageView(CAnnounceViewFrame* pFrame, CAnnounceServices* pServices, QWidget* pParent)
    : CAnnouncePanelView(pFrame, 0x262525, pParent)
{
    m_pList = new CMsgListView(pServices, this);
    SetList(m_pList);

    connect(AddButton(QStringLiteral("Call Off"), ID_CALL_OFF, true), &QAbstractButton::clicked, this,
            &CMessageView::OnCallOff);
    m_pCallAuto = new CAdvCheckBox(QStringLiteral("Auto Display Message 001"), 0x3, this);
    m_pCallAuto->setFont(CApplicationFont::Get().GetNarrowFont());
    AddControl(m_pCallAuto, ID_CALL_AUTO, true, 156);
    connect(m_pCallAuto, &QAbstractButton::clicked, this, &CMessageView::OnCallAuto);
    connect(AddButton(QStringLiteral("Queue"), ID_QUEUE, true), &QAbstractButton::clicked, this,
            &CMessageView::OnQueue);
    m_pQueueSize = new CColorComboBox(this);
    m_pQueueSize->SetColors(0xFFFFFF, 0x262525, 0x000000, 0xEFE8E5);
    m_pQueueSize->setFont(CApplicationFont::Get().GetNormalFont());
    AddControl(m_pQueueSize, ID_QUEUE_SIZE, true, 52);
    m_pQueueAuto = new CAdvCheckBox(QStringLiteral("Auto Display Queue"), 0x3, this);
    m_pQueueAuto->setFont(CApplicationFont::Get().GetNarrowFont());
    AddControl(m_pQueueAuto, ID_QUEUE_AUTO, true, 156);
    connect(m_pQueueAuto, &QAbstractButton::clicked, this, &CMessageView::OnQueueAuto);

    struct {
        const char* szCaption;
        int nId;
        // Caption, id and handler stay together in one entry; UpdateButtons later finds the
        // buttons by these ids, so a button it handles must be created here first.
        void (CMessageView::*pfn)();
    } const buttons[] = {{"Append", ID_APPEND, &CMessageView::OnAppend},
                         {"Save As", ID_SAVE_AS, &CMessageView::OnSaveAs},
                         {"Save", ID_SAVE, &CMessageView::OnSave},
                         {"Load", ID_LOAD, &CMessageView::OnLoad},
                         {"New", ID_NEW, &CMessageView::OnNew}};
    for (const auto& b : buttons)
        connect(AddButton(QString::fromLatin1(b.szCaption), b.nId, false), &QAbstractButton::clicked, this, b.pfn);

    // Initial update.
    PrintMessage("%s\n", "MessageView.cpp");
    m_pQueueSize->addItem(QStringLiteral("3"));
    m_pQueueSize->addItem(QStringLiteral("5"));
    // A missing or non-numeric entry converts to 0, which means off; any other number is reduced
    // to 1.
    m_bCallAuto = Frame().GetProfileString(kSection, QStringLiteral("CallAuto")).toInt() ? 1 : 0;
    m_bQueueAuto = Frame().GetProfileString(kSection, QStringLiteral("QueueAuto")).toInt() ? 1 : 0;
    const int nSize = Frame().GetProfileString(kSection, QStringLiteral("QueueSize")).toInt();
    // The stored value is the position in the box, not the number shown: "5" is kept as 1. A
    // stored 5 would be out of range with two items and falls back to 0, which shows "3".
    m_nQueueSize = (nSize >= 0 && nSize < m_pQueueSize->count()) ? nSize : 0;
    m_pCallAuto->SetState(m_bCallAuto);
    m_pQueueAuto->SetState(m_bQueueAuto);
    m_pQueueSize->setCurrentIndex(m_nQueueSize);
    // Connected only after the items and the index are set. Adding the first item to an empty box
    // already moves the index from -1 to 0, and the handler would then overwrite settings during
    // the build.
    connect(m_pQueueSize, &QComboBox::currentIndexChanged, this, &CMessageView::OnQueueSizeChanged);
    // The restored values are handed over explicitly, since the handlers that normally inform the
    // frame have not run.
    Frame().SetCallAuto(m_bCallAuto);
    Frame().SetQueueAuto(m_bQueueAuto);
    Frame().SetQueueSize(m_nQueueSize);
    UpdateButtons();
}

QString CMessageView::GetListFile() const
{
    // Section and key must stay the same pair that SaveSettings writes, or the last list is not
    // found again.
    return Frame().GetProfileString(QStringLiteral("ListLoadFile"), QStringLiteral("CMsgListView"));
}

QString CMessageView::ListStartFolder() const
{
    return StartFolderOf(Messages().GetCurrentListFile(), GetDocumentsAppPath(QStringLiteral("Message")));
}

void CMessageView::UpdateButtons()
{
    // The states are worked out afresh on each call and do not follow the list by themselves, so
    // code that changes the rows or the call must call this afterwards. With no rows, Load is the
    // one file button left enabled.
    Button(ID_CALL_OFF)->setEnabled(Frame().IsCallShowing());
    const bool bRows = Messages().GetItemCount() > 0;
    for (int nId : {ID_NEW, ID_SAVE, ID_SAVE_AS, ID_APPEND})
        Button(nId)->setEnabled(bRows);
    Button(ID_LOAD)->setEnabled(true);
}

void CMessageView::SaveSettings()
{
    Frame().WriteProfileString(QStringLiteral("ListLoadFile"), QStringLiteral("CMsgListView"),
                               Messages().GetCurrentListFile());
    Frame().WriteProfileString(kSection, QStringLiteral("CallAuto"), QString::number(m_bCallAuto));
    Frame().WriteProfileString(kSection, QStringLiteral("QueueAuto"), QString::number(m_bQueueAuto));
    Frame().WriteProfileString(kSection, QStringLiteral("QueueSize"), QString::number(m_nQueueSize));
}

void CMessageView::OnCallOff()
{
    // A call is ended by setting its countdown to 0; without a showing call the countdown is left
    // alone.
    if (Frame().IsCallShowing())
        Frame().SetCallCountdown(0);
    UpdateButtons();
}

void CMessageView::OnCallAuto()
{
    m_bCallAuto = m_pCallAuto->m_nState ? 1 : 0;
    Frame().SetCallAuto(m_bCallAuto);
}

void CMessageView::OnQueueAuto()
{
    m_bQueueAuto = m_pQueueAuto->m_nState ? 1 : 0;
    Frame().SetQueueAuto(m_bQueueAuto);
}

void CMessageView::OnQueueSizeChanged(int nIndex)
{
    // A combo box reports -1 when it has no current item; that must not reach the setting or the
    // profile.
    if (nIndex < 0 || nIndex >= m_pQueueSize->count())
        return;
    m_nQueueSize = nIndex;
    Frame().SetQueueSize(m_nQueueSize);
}

void CMessageView::OnQueue()
{
    Frame().ShowNextSingers(QStringLiteral("Button"));
}

void CMessageView::OnNew()
{
    // The text names no list to read: CMsgList::OpenListFile has a branch for dummy paths that
    // drops the rows and forgets the file name. It is held in a member so that it outlives this
    // call, as the command is posted.
    m_strNewListText = QStringLiteral("C:\\dummy");
    Frame().PostThreadNotify(NOTIFY_PANEL_COMMAND, PANEL_SELECT_LIST, m_strNewListText);
    UpdateButtons();
}

void CMessageView::OnLoad()
{
    const QStringList files = Frame().AskOpenFileNames(kFilter, QStringLiteral("*.TXT"), ListStartFolder(), false);
    if (!files.isEmpty()) {
        // The chosen path is appended to the message folder's path in the source tree, so the list
        // is opened by that selection and not here. Cancelling the dialog changes neither list nor
        // settings.
        Frame().SelectSourcePath(QStringLiteral("ZEMO Karaoke/Message/") + files.front());
        SaveSettings();
    }
    UpdateButtons();
}

void CMessageView::OnSave()
{
    if (Messages().GetItemCount() == 0)
        return;
    // A list with a known file is overwritten after a confirmation; one without, as after New,
    // asks for a name instead. FALSE writes a new file in place of adding to the old one.
    if (!Messages().GetCurrentListFile().isEmpty()) {
        if (!Frame().AskYesNo(QStringLiteral("Are you sure you want to save file?")))
            return;
        Messages().WriteUnicodeList(Messages().GetCurrentListFile(), FALSE);
    } else {
        const QString strPath = Frame().AskSaveFileName(kFilter, QStringLiteral("*.txt"), ListStartFolder());
        if (!strPath.isEmpty())
            Messages().WriteUnicodeList(strPath, FALSE);
    }
    UpdateButtons();
}

void CMessageView::OnSaveAs()
{
    const QString strPath = Frame().AskSaveFileName(kFilter, QStringLiteral("*.txt"), ListStartFolder());
    if (!strPath.isEmpty())
        Messages().WriteUnicodeList(strPath, FALSE);
    UpdateButtons();
}

void CMessageView::OnAppend()
{
    const QString strPath = Frame().AskSaveFileName(kFilter, QStringLiteral("*.txt"), ListStartFolder());
    if (!strPath.isEmpty()) {
        // The header is checked before anything is written, so rows in the message format are not
        // added to a file that declares another kind of list.
        if (GetListFileHeaderType(strPath).compare(QStringLiteral("Message"), Qt::CaseInsensitive) != 0)
            Frame().ShowError(QStringLiteral("Message : Invalid ZEMO Unicode *.txt file"));
        else
            Messages().WriteUnicodeList(strPath, TRUE);
    }
    UpdateButtons();
}
