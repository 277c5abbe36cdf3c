#include "shell/controls/ComboItem.h"

#include <QAbstractItemView>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QTimer>

#include "shell/controls/ControlTypes.h"

CComboItem::CComboItem(int nItem, int nSubItem, const QStringList& aChoices, QWidget* pList, QWidget* pParent)
    : QComboBox(pParent), m_nItem(nItem), m_nSubItem(nSubItem), m_aChoices(aChoices), m_pList(pList)
{
    if (pParent)
        setFont(pParent->font());
    setEditable(false);
    setSizeAdjustPolicy(QComboBox::AdjustToContentsOnFirstShow);
    for (int i = 0; i < aChoices.size(); ++i)
        addItem(aChoices.at(i), i);
    setCurrentIndex(-1);
    // Keys pressed while the list is open go to the view; watch them for Escape.
    view()->installEventFilter(this);
    show();
    setFocus(Qt::OtherFocusReason);
}

bool CComboItem::event(QEvent* pEvent)
{
    if (pEvent->type() == QEvent::ShortcutOverride) {
        const int nKey = static_cast<QKeyEvent*>(pEvent)->key();
        if (nKey == Qt::Key_Return || nKey == Qt::Key_Enter || nKey == Qt::Key_Escape) {
            pEvent->accept();
            return true;
        }
    }
    return QComboBox::event(pEvent);
}

void CComboItem::ReturnFocus()
{
    if (m_pList)
        m_pList->setFocus(Qt::OtherFocusReason);
    if (!hasFocus())
        Finish();  // the focus left us (or could not stay): the choice is over
}

bool CComboItem::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pWatched == view() && pEvent->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(pEvent)->key() == Qt::Key_Escape)
        m_bCancelled = true;
    return QComboBox::eventFilter(pWatched, pEvent);
}

void CComboItem::keyPressEvent(QKeyEvent* pEvent)
{
    const int nKey = pEvent->key();
    if (nKey == Qt::Key_Escape || nKey == Qt::Key_Return || nKey == Qt::Key_Enter) {
        if (nKey == Qt::Key_Escape)
            m_bCancelled = true;
        pEvent->accept();
        ReturnFocus();
        return;
    }
    QComboBox::keyPressEvent(pEvent);
}

void CComboItem::hidePopup()
{
    QComboBox::hidePopup();
    // Closing the drop-down hands the focus back to the list, which ends the choice; deferred so the
    // view's own selection handling finishes first.
    QPointer<CComboItem> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->ReturnFocus();
    });
}

void CComboItem::focusOutEvent(QFocusEvent* pEvent)
{
    QComboBox::focusOutEvent(pEvent);
    // Opening the drop-down moves the focus into it for a while; that is not the end of the choice.
    if (pEvent->reason() == Qt::PopupFocusReason || view()->isVisible())
        return;
    Finish();
}

void CComboItem::Finish()
{
    if (m_bFinished)
        return;
    m_bFinished = true;
    if (currentIndex() >= 0) {
        const QString strText = m_bCancelled ? QString() : currentText().left(ctl::kMaxEditResultChars);
        emit endLabelEdit(m_nItem, m_nSubItem, strText, m_bCancelled, currentData().toInt());
    }
    hide();
    deleteLater();
}
