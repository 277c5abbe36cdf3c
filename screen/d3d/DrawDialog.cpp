#include "screen/d3d/DrawDialog.h"

CDrawDialog::CDrawDialog(QWidget* pParent)
    : CCopyScreen(pParent, pParent ? Qt::Widget : Qt::Window, "CDrawDialog", QStringLiteral("CDrawDialog"))
{
    resize(156, 120);
    m_pPicBox = new QLabel(this);
    m_pPicBox->setObjectName(QStringLiteral("1197"));
}

CDrawDialog::~CDrawDialog() = default;

bool CDrawDialog::OnInitDialog()
{
    m_pPicBox->hide();
    InitD3D();
    return true;
}

void CDrawDialog::OnLostDevice()
{
    // Unlike the secondary screen the preview gives its copy texture up with the device.
    m_pCopyTexture.reset();
    CCopyScreen::OnLostDevice();
}
