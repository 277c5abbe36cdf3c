/*
 * Turns a click into a finished cell edit, told twice: first as the endLabelEdit signal, then as a
 * list notice with the same row, column and text.
 */
#include "shell/controls/InPlaceButton.h"

#include "shell/controls/ControlMessages.h"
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
    // The caption is cut to the same limit as a typed result.
    const QString strText = text().left(ctl::kMaxEditResultChars);
    emit endLabelEdit(m_nItem, m_nSubItem, strText, false);
    ctl::NMLVDISPINFO info;
    info.hwndFrom = ctl::HandleOf(m_pList);
    info.idFrom = UINT_PTR(m_nListCtrlId);
    info.code = ctl::LVN_ENDLABELEDIT;
    info.iItem = m_nItem;
    info.iSubItem = m_nSubItem;
    info.bHasText = true;
    info.strText = strText;
    info.cchTextMax = int(strText.size());
    // m_pList becomes null if the list is destroyed, and the button then stands in as the sending
    // widget.
    ctl::SendEndLabelEdit(m_pList ? m_pList.data() : static_cast<QWidget*>(this), info);
}
