#include "shell/controls/InPlaceButton.h"

#include "shell/controls/ControlTypes.h"

CInPlaceButton::CInPlaceButton(int nItem, int nSubItem, const QString& strCaption, QWidget* pParent)
    : QPushButton(strCaption, pParent), m_nItem(nItem), m_nSubItem(nSubItem)
{
    connect(this, &QPushButton::clicked, this, &CInPlaceButton::OnClicked);
}

void CInPlaceButton::OnClicked()
{
    if (m_nItem == -1)
        return;
    emit endLabelEdit(m_nItem, m_nSubItem, text().left(ctl::kMaxEditResultChars), false);
}
