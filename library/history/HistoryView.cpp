/*
 * Puts three buttons above the history list and turns their clicks into file actions on it. Load
 * and Append both ask m_fnChooseFile for a path, check the file's header type and only then touch
 * the list or the file. Each click handler ends by refreshing the buttons, and the list's
 * RowsChanged signal does the same for changes that start elsewhere.
 */
#include "library/history/HistoryView.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QPainter>

#include "library/history/HistoryFile.h"
#include "shell/Log.h"
#include "shell/Paths.h"
#include "shell/SongListTextFile.h"
#include "shell/controls/ColorButton.h"
#include "shell/controls/ControlTypes.h"

namespace {
constexpr int kButtonWidth = 52;
constexpr int kButtonHeight = 28;
}  // namespace

CHistoryView::CHistoryView(CListFrameServices* pServices, QWidget* pParent) : QWidget(pParent)
{
    m_pList = new CSqlListView(pServices, this);
    m_pNew = new CColorButton(QStringLiteral("New"), this);
    m_pLoad = new CColorButton(QStringLiteral("Load"), this);
    m_pAppend = new CColorButton(QStringLiteral("Append"), this);
    for (CColorButton* p : {m_pNew, m_pLoad, m_pAppend})
        p->setFixedSize(kButtonWidth, kButtonHeight);
    connect(m_pNew, &QPushButton::clicked, this, &CHistoryView::OnNew);
    connect(m_pLoad, &QPushButton::clicked, this, &CHistoryView::OnLoad);
    connect(m_pAppend, &QPushButton::clicked, this, &CHistoryView::OnAppend);
    connect(m_pList, &CSqlListView::RowsChanged, this, &CHistoryView::UpdateButtons);
    // Held as a replaceable function; an empty result means no file was chosen, and the callers
    // then do nothing but refresh the buttons.
    m_fnChooseFile = [this](bool bSave, const QString& strFolder) {
        const QString filter = QStringLiteral("Text File (*.TXT) (*.txt)");
        // Append writes into a file that is there already, so both dialogs pick existing files.
        Q_UNUSED(bSave);
        return QFileDialog::getOpenFileName(this, QString(), strFolder, filter);
    };
    // Needs the list and all three buttons to exist, so it comes last.
    UpdateButtons();
}

void CHistoryView::OnInitialUpdate()
{
    PrintMessage("%s\n", "HistoryView.cpp");
    m_pList->OnInitialUpdate();
    UpdateButtons();
}

CColorButton* CHistoryView::GetButton(int nId) const
{
    switch (nId) {
    case IDC_NEW: return m_pNew;
    case IDC_LOAD: return m_pLoad;
    case IDC_APPEND: return m_pAppend;
    default: return nullptr;
    }
}

void CHistoryView::UpdateButtons()
{
    // Counts items, not displayed rows, so closed tree groups make no difference.
    const bool bRows = m_pList->List().GetItemCount() > 0;
    m_pNew->setEnabled(bRows);
    m_pAppend->setEnabled(bRows);
    m_pLoad->setEnabled(true);
}

void CHistoryView::OnNew()
{
    m_pList->setFocus();
    m_pList->CreateHistoryFile();
    UpdateButtons();
}

// Starts beside the list's own file while that exists, otherwise in the History documents folder.
QString CHistoryView::StartFolder() const
{
    const QString path = m_pList->List().GetFilePath();
    if (QFileInfo::exists(NativePath(path)))
        return QFileInfo(NativePath(path)).absolutePath();
    return NativePath(GetDocumentsAppPath(QStringLiteral("History")));
}

bool CHistoryView::CheckHeader(const QString& strPath)
{
    // The type is compared without regard to case. Append passes through here too, so songs are
    // written only to a file that already carries the history header.
    if (GetListFileHeaderType(strPath).compare(QString::fromUtf16(historyfile::kHeaderType), Qt::CaseInsensitive) == 0)
        return true;
    if (m_pList->m_fnErrorBox)
        m_pList->m_fnErrorBox(QString::fromUtf16(historyfile::kErrInvalidHistory));
    return false;
}

void CHistoryView::OnLoad()
{
    const QString path = m_fnChooseFile ? m_fnChooseFile(false, StartFolder()) : QString();
    if (!path.isEmpty())
        LoadFile(path);
    UpdateButtons();
}

void CHistoryView::OnAppend()
{
    const QString path = m_fnChooseFile ? m_fnChooseFile(true, StartFolder()) : QString();
    if (!path.isEmpty())
        AppendToFile(path);
    UpdateButtons();
}

bool CHistoryView::LoadFile(const QString& strPath)
{
    if (!CheckHeader(strPath))
        return false;
    // The list's own file stays: later played songs are still appended to it.
    m_pList->DeleteAllItems();
    m_pList->LoadHistoryFile(strPath);
    UpdateButtons();
    return true;
}

bool CHistoryView::AppendToFile(const QString& strPath)
{
    if (!CheckHeader(strPath))
        return false;
    // The list reports a failed export itself, so only the result is passed on.
    const bool b = m_pList->ExportHistoryFile(strPath);
    UpdateButtons();
    return b;
}

void CHistoryView::resizeEvent(QResizeEvent*)
{
    const int w = width();
    // The buttons stand side by side, ending 2 pixels from the right edge: at width 400 they start
    // at 346, 294 and 242.
    m_pAppend->move(w - 2 - kButtonWidth, 0);
    m_pLoad->move(w - 2 - 2 * kButtonWidth, 0);
    m_pNew->move(w - 2 - 3 * kButtonWidth, 0);
    // Below 28 pixels of height the list gets height 0 rather than a negative one.
    m_pList->setGeometry(0, kButtonHeight, w, std::max(0, height() - kButtonHeight));
    m_pList->AutoSizeColumns();
}

void CHistoryView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), ctl::ToQColor(0x262525));
}
