/*
 * Builds a pane with the singer tree on top and a strip of controls along the bottom edge, and
 * keeps those controls in step with the rotation setting held by the frame services. A click on
 * the rotation box writes the setting, redraws the controls from it, and then informs the host
 * and, if linked, the server. OnInitialUpdate sizes the controls before its first Layout call,
 * because Layout positions them from their current widths.
 */
#include "lists/RotationView.h"

#include <QPainter>
#include <QResizeEvent>

#include "lists/PlaylistView.h"
#include "lists/QueTreeView.h"
#include "shell/Log.h"
#include "shell/controls/AdvCheckBox.h"
#include "shell/controls/ColorButton.h"

CRotationView::CRotationView(CListFrameServices* pServices, QWidget* pParent)
    : QWidget(pParent), m_pServices(pServices ? pServices : &NullListFrameServices())
{
    m_pTree = new CQueTreeView(m_pServices, this);
    m_pTree->show();
    m_pRotation = new CAdvCheckBox(QStringLiteral("Rotation"), 0x3, this);
    m_pRotation->setObjectName(QString::number(IDC_ROTATION));
    m_pCheckboxes = new CAdvCheckBox(QStringLiteral("Checkboxes"), 0x3, this);
    m_pCheckboxes->setObjectName(QString::number(IDC_CHECKBOXES));
    m_pNext = new CColorButton(QStringLiteral("Next"), this);
    m_pNext->setObjectName(QString::number(IDC_NEXT));
    m_pRotation->SetState(m_pServices->IsRotation() ? 1 : 0);
    m_pCheckboxes->hide();
    m_pNext->setEnabled(m_pServices->IsRotation());
    connect(m_pRotation, &QAbstractButton::clicked, this, [this] { OnRotationClicked(); });
    connect(m_pCheckboxes, &QAbstractButton::clicked, this, [this] { UpdateRotationState(); });
    connect(m_pNext, &QPushButton::clicked, this, [this] { OnNext(); });
}

void CRotationView::OnInitialUpdate()
{
    PrintMessage("RotationView.cpp\n");
    m_pRotation->resize(kCheckWidth, kRowHeight - 4);
    m_pCheckboxes->resize(kCheckWidth, kRowHeight - 4);
    m_pNext->resize(52, kRowHeight - 4);
    m_pTree->InsertRootEntry();
    Layout();
    UpdateRotationState();
}

void CRotationView::UpdateRotationState()
{
    const bool bOn = m_pServices->IsRotation();
    // The group is unchecked first and this box's state written last, so the box ends up showing
    // the setting whatever UncheckGroup did to it.
    if (bOn)
        m_pRotation->UncheckGroup();
    m_pRotation->SetState(bOn ? 1 : 0);
    m_pCheckboxes->hide();
    m_pNext->setEnabled(bOn);
}

void CRotationView::OnRotationClicked()
{
    // The box must be read before UpdateRotationState, which overwrites it from the setting.
    m_pServices->SetRotation(m_pRotation->m_nState != 0);
    UpdateRotationState();
    if (m_pHost)
        m_pHost->ApplyCustomerSelection();
    if (m_pServices->IsServerLinked())
        m_pServices->NotifyClientCommand(QStringLiteral("rotation"), -1);
}

void CRotationView::OnNext()
{
    const int nSingers = m_pTree->SingerCount();
    if (nSingers <= 1)
        return;
    QTreeWidgetItem* pSel = m_pTree->currentItem();
    int nNext = 0;
    // No selection, the root entry, or an item deeper than a singer leaves nNext at 0. With three
    // singers, index 0 steps to 1, and index 2 wraps to 0 because 2 + 1 is not below 3.
    if (pSel && pSel != m_pTree->RootEntry() && pSel->parent() == m_pTree->RootEntry()) {
        const int n = m_pTree->RootEntry()->indexOfChild(pSel);
        nNext = n + 1 < nSingers ? n + 1 : 0;
    }
    m_pTree->setCurrentItem(m_pTree->SingerAt(nNext));
}

void CRotationView::Layout()
{
    const int cx = width();
    const int cy = height();
    // At a height of 300 the controls start at 273 while the tree ends at 272, which leaves one
    // pixel row between them.
    const int y = cy - kRowHeight + 1;
    m_pRotation->move(2, y);
    m_pCheckboxes->move(2 + m_pRotation->width(), y);
    m_pNext->move(cx - 2 - m_pNext->width(), y);
    m_pTree->setGeometry(0, 0, cx, std::max(0, cy - kRowHeight));
}

void CRotationView::resizeEvent(QResizeEvent* pEvent)
{
    QWidget::resizeEvent(pEvent);
    Layout();
}

void CRotationView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0x25, 0x25, 0x26));
}
