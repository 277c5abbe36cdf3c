#include "shell/controls/EditItem.h"

#include <QFocusEvent>
#include <QKeyEvent>

#include "shell/controls/ControlTypes.h"
#include "shell/controls/InPlaceEdit.h"

CEditItem::CEditItem(int nItem, int nSubItem, const QString& strInitText, QWidget* pList, QWidget* pParent)
    : QLineEdit(pParent), m_nItem(nItem), m_nSubItem(nSubItem), m_pList(pList)
{
    if (pParent)
        setFont(pParent->font());
    setText(strInitText);
    show();
    setFocus(Qt::OtherFocusReason);
    setCursorPosition(0);
}

bool CEditItem::event(QEvent* pEvent)
{
    if (pEvent->type() == QEvent::ShortcutOverride && IsEditorKey(static_cast<QKeyEvent*>(pEvent))) {
        pEvent->accept();
        return true;
    }
    return QLineEdit::event(pEvent);
}

void CEditItem::keyPressEvent(QKeyEvent* pEvent)
{
    const int nKey = pEvent->key();
    if (nKey == Qt::Key_Escape || nKey == Qt::Key_Return || nKey == Qt::Key_Enter) {
        if (nKey == Qt::Key_Escape)
            m_bCancelled = true;
        pEvent->accept();
        if (m_pList)
            m_pList->setFocus(Qt::OtherFocusReason);
        Finish();
        return;
    }
    const QString strBefore = text();
    QLineEdit::keyPressEvent(pEvent);
    pEvent->accept();
    if (text() != strBefore)
        GrowEditToText(this);
}

void CEditItem::focusOutEvent(QFocusEvent* pEvent)
{
    QLineEdit::focusOutEvent(pEvent);
    if (pEvent->reason() == Qt::PopupFocusReason)
        return;
    Finish();
}

void CEditItem::Finish()
{
    if (m_bFinished)
        return;
    m_bFinished = true;
    const QString strText = m_bCancelled ? QString() : text().left(ctl::kMaxEditResultChars);
    emit endLabelEdit(m_nItem, m_nSubItem, strText, m_bCancelled);
    hide();
    deleteLater();
}
