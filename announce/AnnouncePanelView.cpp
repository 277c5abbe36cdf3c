/*
 * Controls join one of two groups as they are added and get their places when LayoutControls runs,
 * which happens on each resize. The same groups serve as the index in which Control and Button
 * look up a command id. The dialog helpers talk through the frame pointer, which the constructor
 * and SetFrame keep non-null.
 */
#include "announce/AnnouncePanelView.h"

#include <QAbstractButton>
#include <QFileInfo>
#include <QPainter>

#include "shell/Paths.h"
#include "shell/SongListTextFile.h"
#include "shell/controls/ApplicationFont.h"
#include "shell/controls/BarLayout.h"
#include "shell/controls/ColorButton.h"

// A null frame is replaced by the shared default one, so Frame() can dereference the pointer
// unchecked.
CAnnouncePanelView::CAnnouncePanelView(CAnnounceViewFrame* pFrame, COLORREF crBackground, QWidget* pParent)
    : QWidget(pParent), m_pFrame(pFrame ? pFrame : &NullAnnounceViewFrame()), m_crBackground(crBackground)
{
}

QWidget* CAnnouncePanelView::Control(int nId) const
{
    // The left group is searched first and the first match wins, so an id used twice finds only
    // the earlier control.
    for (const auto* pGroup : {&m_arrLeft, &m_arrRight})
        for (const BarControl& c : *pGroup)
            if (c.nId == nId)
                return c.pWidget;
    return nullptr;
}

QAbstractButton* CAnnouncePanelView::Button(int nId) const
{
    // qobject_cast passes null through, so an unknown id and a control that is not a button both
    // give null.
    return qobject_cast<QAbstractButton*>(Control(nId));
}

QString CAnnouncePanelView::StartFolderOf(const QString& strPath, const QString& strFallback)
{
    if (strPath.isEmpty())
        return strFallback;
    const QFileInfo info(strPath);
    if (info.isDir())
        return info.absoluteFilePath();
    if (info.exists())
        return info.absolutePath();
    // A path that no longer exists gives the fallback, even if its parent folder is still there.
    return strFallback;
}

// The group keeps a plain pointer, so the control must live as long as the panel lays it out or
// searches for it. Its position waits for the next LayoutControls call.
void CAnnouncePanelView::AddControl(QWidget* pControl, int nId, bool bLeft, int nWidth)
{
    pControl->setObjectName(QStringLiteral("ctl%1").arg(nId));
    pControl->resize(nWidth, kButtonHeight);
    (bLeft ? m_arrLeft : m_arrRight).push_back({pControl, nId, nWidth});
}

QAbstractButton* CAnnouncePanelView::AddButton(const QString& strCaption, int nId, bool bLeft)
{
    auto* p = new CColorButton(strCaption, this);
    p->setFont(CApplicationFont::Get().GetNormalFont());
    AddControl(p, nId, bLeft, 52);
    return p;
}

void CAnnouncePanelView::LayoutControls()
{
    int x = 2;
    // Each control begins where the one before it ends: with bar widths of 52 and 60 the x
    // positions are 2 and 54, and a third control would start at 114.
    for (const BarControl& c : m_arrLeft) {
        const int w = ctl::BarWidth(c.pWidget, c.nWidth);
        c.pWidget->setGeometry(x, 0, w, kButtonHeight);
        x += w;
    }
    std::vector<std::pair<QWidget*, int>> right;
    for (const BarControl& c : m_arrRight)
        right.emplace_back(c.pWidget, c.nWidth);
    ctl::PlaceLeftward(width() - 2, 0, kButtonHeight, right);
    // In a panel 20 pixels high the list would get 20 - 28 = -8, hence the floor of 0.
    if (m_pList)
        m_pList->setGeometry(0, kButtonHeight, width(), std::max(0, height() - kButtonHeight));
    // Runs last, so a derived view finds the bar and the list already in their new places.
    OnLayout();
}

void CAnnouncePanelView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // COLORREF keeps red in the low byte, the reverse of QRgb, so the channels are taken out one
    // by one; passing the number straight to QColor would swap red and blue.
    p.fillRect(rect(), QColor(GetRValue(m_crBackground), GetGValue(m_crBackground), GetBValue(m_crBackground)));
}

void CAnnouncePanelView::resizeEvent(QResizeEvent* pEvent)
{
    QWidget::resizeEvent(pEvent);
    LayoutControls();
}

QStringList CAnnouncePanelView::AskMediaFiles(QString& strOpenFile)
{
    static const QString kMediaFilter = QStringLiteral(
        "All supported files (*.bmp;*.jpg;*.tag;*.png;*.avi;*.mp4)|*.bmp;*.jpg;*.tag;*.png;*.avi;*.mp4|Windows bitmap "
        "(BMP) file (*.bmp)|*.bmp|Joint Photographics Experts Group (JPEG) compressed file (*.jpg)|*.jpg|Truevision "
        "(Targa, or TGA) image file (*.tag)|*.tag|Portable Network Graphics (PNG) file (*.png)|*.png|Avi "
        "files(*.avi)|*.avi|MP4 files(*.mp4)|*.mp4|All Files (*.*)|*.*||");
    const QStringList files = Frame().AskOpenFileNames(kMediaFilter,
                                                       QStringLiteral("*.bmp;*.jpg;*.tag;*.png;*.avi;*.mp4"),
                                                       StartFolderOf(strOpenFile, GetSystemDriveAppPath()), true);
    // A cancelled dialog leaves strOpenFile as it was, so the next one starts from the same place.
    if (!files.isEmpty())
        strOpenFile = files.back();
    return files;
}

bool CAnnouncePanelView::AppendToChosenList(CMediaAnnounceList& list, const QString& strType,
                                            const QString& strStartFolder)
{
    const QStringList files = Frame().AskOpenFileNames(QStringLiteral("Unicode Text File (*.TXT)|*.txt||"),
                                                       QStringLiteral("*.txt"), strStartFolder, false);
    if (files.isEmpty())
        return false;
    // The header is checked before anything is written, so a list of another kind stays untouched.
    // Letter case in the type does not matter.
    if (GetListFileHeaderType(files.front()).compare(strType, Qt::CaseInsensitive) != 0) {
        Frame().ShowError(strType + QStringLiteral(" : Invalid ZEMO Unicode *.txt file"));
        return false;
    }
    return list.WriteTextList(files.front(), TRUE);
}
