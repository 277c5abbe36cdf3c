/*
 * Implements a preferences dialog with a tree of page names on the left and the chosen page under
 * a caption bar on the right. Callers register pages first; the window is built once, and each
 * page is created only when it is first shown. Selecting a tree item leads through OnSelChanged to
 * ShowPage, which swaps the visible page. OK validates the created pages before it stores them, so
 * a refusal leaves nothing stored. The pages remain the caller's property and must outlive the
 * dialog, whose destructor still touches them.
 */
#include "settings/prefs/SAPrefsDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStackedLayout>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

// ---- page base -------------------------------------------------------------------------------------

bool CSAPrefsSubDlg::Create(QWidget* pParent)
{
    // A page is built once; later calls change nothing and still report success.
    if (m_bCreated)
        return true;
    setParent(pParent);
    m_pLayout = new QVBoxLayout(this);
    m_pLayout->setContentsMargins(4, 4, 4, 4);
    BuildControls();
    // The stretch goes in after the controls, so spare height collects below them and they stay
    // packed at the top.
    m_pLayout->addStretch(1);
    // Set before OnInitDialog, so a page already counts as created while it fills its controls.
    m_bCreated = true;
    OnInitDialog();
    return true;
}

// The Add methods store the control's number as its object name, and this searches for that name
// through all nested children. Numbers must be unique within a page. An unknown number gives null,
// which the helpers below tolerate: they do nothing, or report "not checked".
QWidget* CSAPrefsSubDlg::GetDlgItem(int nId) const
{
    return findChild<QWidget*>(QString::number(nId));
}

bool CSAPrefsSubDlg::IsChecked(int nId) const
{
    // QAbstractButton covers check boxes and radio buttons alike.
    auto* p = qobject_cast<QAbstractButton*>(GetDlgItem(nId));
    return p && p->isChecked();
}

void CSAPrefsSubDlg::SetCheck(int nId, bool bCheck)
{
    if (auto* p = qobject_cast<QAbstractButton*>(GetDlgItem(nId)))
        p->setChecked(bCheck);
}

void CSAPrefsSubDlg::EnableItem(int nId, bool bEnable)
{
    if (QWidget* p = GetDlgItem(nId))
        p->setEnabled(bEnable);
}

void CSAPrefsSubDlg::ShowItem(int nId, bool bShow)
{
    if (QWidget* p = GetDlgItem(nId))
        p->setVisible(bShow);
}

QCheckBox* CSAPrefsSubDlg::AddCheck(int nId, const QString& strCaption)
{
    auto* p = new QCheckBox(strCaption, this);
    p->setObjectName(QString::number(nId));
    m_pLayout->addWidget(p);
    return p;
}

QLineEdit* CSAPrefsSubDlg::AddEdit(int nId)
{
    auto* p = new QLineEdit(this);
    p->setObjectName(QString::number(nId));
    m_pLayout->addWidget(p);
    return p;
}

QComboBox* CSAPrefsSubDlg::AddCombo(int nId)
{
    auto* p = new QComboBox(this);
    p->setObjectName(QString::number(nId));
    m_pLayout->addWidget(p);
    return p;
}

QPushButton* CSAPrefsSubDlg::AddButton(int nId, const QString& strCaption)
{
    auto* p = new QPushButton(strCaption, this);
    p->setObjectName(QString::number(nId));
    // Push buttons in a dialog are auto-default, and one that has the focus takes Enter away from
    // OK. Turning this off keeps Enter with the dialog's default button.
    p->setAutoDefault(false);
    m_pLayout->addWidget(p);
    return p;
}

void CSAPrefsSubDlg::AddLabel(const QString& strText)
{
    m_pLayout->addWidget(new QLabel(strText, this));
}

void CSAPrefsSubDlg::AddRow(QWidget* pWidget)
{
    m_pLayout->addWidget(pWidget);
}

void CSAPrefsSubDlg::keyPressEvent(QKeyEvent* pEvent)
{
    // Escape never closes the preferences from inside a page.
    if (pEvent->key() == Qt::Key_Escape) {
        // Accepting the event stops it from travelling on to the parent widgets.
        pEvent->accept();
        return;
    }
    QWidget::keyPressEvent(pEvent);
}

// ---- caption bar -----------------------------------------------------------------------------------

CSAPrefsStatic::CSAPrefsStatic(QWidget* pParent) : QWidget(pParent)
{
    m_crText = palette().color(QPalette::Button);
    setMinimumHeight(24);
}

void CSAPrefsStatic::SetText(const QString& strText)
{
    m_strText = strText;
    // Only the caption text changes, and it is painted over the kept gradient, so a repaint is
    // enough.
    update();
}

void CSAPrefsStatic::paintEvent(QPaintEvent*)
{
    // The gradient is built once at the bar's size and kept.
    if (m_gradient.isNull() || m_gradient.size() != size()) {
        // The constant text is painted into this pixmap, so it has to be set before the first
        // paint; a later change shows only once the bar's size changes.
        m_gradient = QPixmap(size());
        QPainter p(&m_gradient);
        const QColor c = palette().color(QPalette::Button);
        const int w = std::max(1, width());
        // A band is 1/128 of the width, but at least one pixel, or the loop below would not
        // advance. A bar 420 wide gets bands of 3.
        const int s = std::max(1, w / 128);
        int x = w;
        // Works from right to left, with d as the distance from the right edge. At width 420 the
        // first band starts at 417 with d = 3 and the last at 3 with d = 417; the remaining 3
        // pixels are filled black.
        while (x > s) {
            x -= s;
            const int d = w - x;
            p.fillRect(x, 0, s, height(),
                       QColor(BandChannel(c.red(), d, w), BandChannel(c.green(), d, w), BandChannel(c.blue(), d, w)));
        }
        p.fillRect(0, 0, x, height(), Qt::black);
        QFont font(m_strFontName.isEmpty() ? QString() : m_strFontName);
        font.setPixelSize(18);
        font.setWeight(QFont::Bold);
        p.setFont(font);
        const QRect rc = rect().adjusted(0, 0, -5, 0);
        // A light copy one pixel to the right and down, then the dark text over it, gives an
        // embossed look.
        p.setPen(palette().color(QPalette::Light));
        p.drawText(rc.translated(1, 1), Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, m_strConstantText);
        p.setPen(palette().color(QPalette::Dark));
        p.drawText(rc, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, m_strConstantText);
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_gradient);
    QFont font = this->font();
    // Size and weight count only when a font name is set; otherwise the widget's own font is used
    // unchanged.
    if (!m_strFontName.isEmpty()) {
        font = QFont(m_strFontName);
        font.setPixelSize(m_nFontSize);
        font.setWeight(static_cast<QFont::Weight>(std::clamp(m_nFontWeight, 100, 900)));
    }
    painter.setFont(font);
    painter.setPen(m_crText);
    painter.drawText(rect().adjusted(5, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_strText);
}

// ---- dialog ----------------------------------------------------------------------------------------

CSAPrefsDialog::CSAPrefsDialog(QWidget* pParent) : QDialog(pParent) {}

// Qt deletes a widget's children with it, which must not happen to pages it does not own. A page
// that was never shown has no parent yet and is skipped.
CSAPrefsDialog::~CSAPrefsDialog()
{
    // The pages belong to the caller: take them out before the frame's children go.
    for (PageRecord& r : m_pages)
        if (r.pPage && r.pPage->parent())
            r.pPage->setParent(nullptr);
}

// Only notes the page; nothing is created. Pages must be added before the dialog is first built,
// because the tree is filled just once.
bool CSAPrefsDialog::AddPage(CSAPrefsSubDlg& page, const QString& strCaption, CSAPrefsSubDlg* pParent)
{
    m_pages.append({&page, page.GetTemplateId(), pParent, strCaption});
    return true;
}

void CSAPrefsDialog::OnInitDialog()
{
    if (m_bInitialized)
        return;
    // Set at the start because ShowPage, called at the end, calls this method again.
    m_bInitialized = true;
    auto* pMain = new QHBoxLayout(this);
    m_pTree = new QTreeWidget(this);
    m_pTree->setObjectName(QStringLiteral("1010"));
    m_pTree->setHeaderHidden(true);
    m_pTree->setMinimumWidth(150);
    pMain->addWidget(m_pTree);
    auto* pRight = new QVBoxLayout;
    m_pCaption = new CSAPrefsStatic(this);
    m_pCaption->setObjectName(QStringLiteral("1009"));
    m_pCaption->m_nFontWeight = 700;
    m_pCaption->m_nFontSize = 14;
    m_pCaption->m_crText = palette().color(QPalette::Button);
    m_pCaption->m_strFontName = QStringLiteral("Verdana");
    m_pCaption->m_strConstantText = m_strConstantText;
    pRight->addWidget(m_pCaption);
    m_pPageFrame = new QWidget(this);
    m_pPageFrame->setObjectName(QStringLiteral("1004"));
    m_pPageFrame->setMinimumSize(420, 360);
    new QStackedLayout(m_pPageFrame);
    m_pPageFrame->layout()->setContentsMargins(2, 2, 2, 2);
    pRight->addWidget(m_pPageFrame, 1);
    auto* pButtons = new QDialogButtonBox(this);
    m_pOk = pButtons->addButton(QDialogButtonBox::Ok);
    m_pOk->setDefault(true);
    pButtons->addButton(QDialogButtonBox::Cancel);
    auto* pHelp = pButtons->addButton(QDialogButtonBox::Help);
    pHelp->setObjectName(QStringLiteral("1011"));
    pHelp->hide();
    connect(pButtons, &QDialogButtonBox::accepted, this, &CSAPrefsDialog::accept);
    connect(pButtons, &QDialogButtonBox::rejected, this, &CSAPrefsDialog::reject);
    pRight->addWidget(pButtons);
    pMain->addLayout(pRight, 1);
    setWindowTitle(m_strTitle);

    for (int i = 0; i < m_pages.size(); ++i) {
        const PageRecord& r = m_pages[i];
        // The parent page must have been added earlier; if it is not in the map yet, the page
        // becomes a top-level item.
        QTreeWidgetItem* pParentItem = r.pParent ? m_mapItems.value(r.pParent) : nullptr;
        auto* pItem = pParentItem ? new QTreeWidgetItem(pParentItem) : new QTreeWidgetItem(m_pTree);
        pItem->setText(0, r.strCaption);
        // The position in m_pages, which OnSelChanged reads back to find the page.
        pItem->setData(0, Qt::UserRole, i);
        m_mapItems.insert(r.pPage, pItem);
    }
    m_pTree->expandAll();
    // Every page's name in full.
    int nWidest = 0;
    for (QTreeWidgetItemIterator it(m_pTree); *it; ++it) {
        // Each level shifts the text by one indentation, the top level included. A top-level name
        // 160 pixels wide with an indentation of 20 needs 180; with a frame of 1 the tree's
        // minimum becomes 180 + 2 + 8 = 190.
        int nDepth = 1;
        for (QTreeWidgetItem* p = (*it)->parent(); p; p = p->parent())
            ++nDepth;
        nWidest = std::max(nWidest,
                           m_pTree->fontMetrics().horizontalAdvance((*it)->text(0)) + nDepth * m_pTree->indentation());
    }
    m_pTree->setMinimumWidth(std::max(150, nWidest + 2 * m_pTree->frameWidth() + 8));
    // The tree's own selection work ends first; the page changes after it.
    connect(m_pTree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* pItem) {
        QMetaObject::invokeMethod(
            this, [this, pItem] { OnSelChanged(pItem); }, Qt::QueuedConnection);
    });
    if (ShowPage(0))
        m_nCurrentPage = 0;
}

void CSAPrefsDialog::OnSelChanged(QTreeWidgetItem* pItem)
{
    // The tree reports null when no item is current any more.
    if (!pItem)
        return;
    const int nIndex = pItem->data(0, Qt::UserRole).toInt();
    if (nIndex == m_nCurrentPage)
        return;
    if (ShowPage(nIndex))
        m_nCurrentPage = nIndex;
}

bool CSAPrefsDialog::ShowPage(int nIndex)
{
    // Builds the window if needed, since the caption and page frame used below do not exist before
    // that.
    OnInitDialog();
    m_pCaption->SetText(QString());
    if (m_nCurrentPage >= 0 && m_nCurrentPage < m_pages.size() && m_pages[m_nCurrentPage].pPage->IsCreated())
        m_pages[m_nCurrentPage].pPage->hide();
    // An index outside the list returns false and leaves the caption empty.
    if (nIndex < 0 || nIndex >= m_pages.size() || !m_pages[nIndex].pPage)
        return false;
    const PageRecord& r = m_pages[nIndex];
    m_pCaption->SetText(r.strCaption);
    auto* pStack = static_cast<QStackedLayout*>(m_pPageFrame->layout());
    // First showing: the page builds its controls and loads its values now, which keeps unvisited
    // pages free of any work.
    if (!r.pPage->IsCreated()) {
        r.pPage->Create(m_pPageFrame);
        pStack->addWidget(r.pPage);
    }
    pStack->setCurrentWidget(r.pPage);
    r.pPage->show();
    // A page made after the dialog opened may need more room than the dialog has.
    m_pPageFrame->setMinimumSize(m_pPageFrame->minimumSize().expandedTo(pStack->minimumSize()));
    if (layout()) {
        // Recalculates the layout first, so the size hint includes the new page. The dialog only
        // grows: 600 x 400 with a hint of 580 x 450 becomes 600 x 450.
        layout()->activate();
        const QSize need = size().expandedTo(minimumSizeHint());
        if (need != size())
            resize(need);
    }
    r.pPage->setFocus();
    if (QTreeWidgetItem* pItem = m_mapItems.value(r.pPage)) {
        // Moving the selection from code would otherwise emit currentItemChanged and queue another
        // page change.
        const QSignalBlocker block(m_pTree);
        m_pTree->setCurrentItem(pItem);
    }
    m_nCurrentPage = nIndex;
    return true;
}

int CSAPrefsDialog::DoModal()
{
    OnInitDialog();
    return exec();
}

// Covers a dialog opened with show() rather than DoModal; a second build is prevented by
// OnInitDialog itself.
void CSAPrefsDialog::setVisible(bool bVisible)
{
    if (bVisible)
        OnInitDialog();
    QDialog::setVisible(bVisible);
}

void CSAPrefsDialog::keyPressEvent(QKeyEvent* pEvent)
{
    // QDialog would treat Escape as Cancel, so the key is swallowed here as well.
    if (pEvent->key() == Qt::Key_Escape) {
        pEvent->accept();
        return;
    }
    QDialog::keyPressEvent(pEvent);
}

void CSAPrefsDialog::accept()
{
    // First pass: every created page must accept its input before any page stores. The first one
    // that refuses is brought to the front and the dialog stays open. Pages never shown are passed
    // over, so their values in the record stay as they were.
    for (int i = 0; i < m_pages.size(); ++i) {
        CSAPrefsSubDlg* pPage = m_pages[i].pPage;
        if (pPage->IsCreated() && !pPage->UpdateData(true)) {
            ShowPage(i);
            return;
        }
    }
    for (const PageRecord& r : m_pages)
        if (r.pPage->IsCreated())
            r.pPage->OnOK();
    QDialog::accept();
}

void CSAPrefsDialog::reject()
{
    // Pages that were never created have nothing to undo and are not told.
    for (const PageRecord& r : m_pages)
        if (r.pPage->IsCreated())
            r.pPage->OnCancel();
    QDialog::reject();
}
