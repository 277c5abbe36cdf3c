/*
 * An edit field placed over a list cell, which ends exactly once. Whichever way the edit ends, by
 * Enter, Escape or loss of focus, control reaches Finish, which emits the result, notifies the
 * owner list and schedules the field's deletion. Keys are checked for refused characters before
 * QLineEdit sees them, while a validator covers text that arrives by other routes. m_bCancelled
 * must be set before the focus moves, since Finish reads it during that move.
 */
#include "shell/controls/InPlaceEdit.h"

#include <QAbstractScrollArea>
#include <QClipboard>
#include <QGuiApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QToolTip>
#include <QValidator>

#include "shell/controls/ControlMessages.h"
#include "shell/controls/ControlTypes.h"

const char* const CInPlaceEdit::kRefusedTip = "Characters '|' and ';' are not allowed";

namespace {

// Refuses pasted or dropped text holding "|" or ";", the same as typed ones.
class CRefuseSeparatorsValidator : public QValidator {
public:
    using QValidator::QValidator;
    // Returning Invalid makes QLineEdit drop the whole change, so a paste is taken entirely or not
    // at all.
    State validate(QString& strInput, int&) const override
    {
        for (QChar ch : strInput)
            if (CInPlaceEdit::IsRefusedChar(ch))
                return Invalid;
        return Acceptable;
    }
};

// An explicit parent wins. The viewport is preferred to the list itself because cell rectangles
// are given in viewport coordinates.
QWidget* EditorParent(QWidget* pOwnerList, QWidget* pParent)
{
    if (pParent)
        return pParent;
    if (auto* pArea = qobject_cast<QAbstractScrollArea*>(pOwnerList))
        return pArea->viewport();
    return pOwnerList;
}

}  // namespace

// Grows but never shrinks the field. For a 120 pixel text in a 100 pixel field at x 40 of a 150
// pixel parent, 125 is wanted, but 110 is left up to the parent's edge, so the field becomes 110
// wide.
void GrowEditToText(QLineEdit* pEdit)
{
    QWidget* pParent = pEdit->parentWidget();
    const int nText = pEdit->fontMetrics().horizontalAdvance(pEdit->text());
    if (nText <= pEdit->width() - 5)
        return;
    int nWidth = nText + 5;
    if (pParent)
        nWidth = std::min(nWidth, pParent->width() - pEdit->x());
    if (nWidth > pEdit->width())
        pEdit->resize(nWidth, pEdit->height());
}

bool IsEditorKey(const QKeyEvent* pEvent)
{
    switch (pEvent->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Delete: return true;
    default: return pEvent->modifiers() & Qt::ControlModifier;
    }
}

CInPlaceEdit::CInPlaceEdit(QWidget* pOwnerList, int nItem, int nSubItem, const QString& strInitText, BOOL bTextEntry,
                           QWidget* pParent)
    : QLineEdit(EditorParent(pOwnerList, pParent)),
      m_nItem(nItem),
      m_nSubItem(nSubItem),
      m_strInitText(strInitText),
      m_bTextEntry(bTextEntry != FALSE),
      m_pOwnerList(pOwnerList)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setValidator(new CRefuseSeparatorsValidator(this));
    if (parentWidget())
        setFont(parentWidget()->font());
    setFrame(true);
    setText(strInitText);
    // The field is shown before it asks for the focus, since a hidden widget cannot take it at
    // once.
    show();
    setFocus(Qt::OtherFocusReason);
    if (m_bTextEntry)
        selectAll();
    else
        end(false);
}

CInPlaceEdit::~CInPlaceEdit() = default;

void CInPlaceEdit::ShowRefusedTip()
{
    m_strTip = QString::fromLatin1(kRefusedTip);
    setToolTip(m_strTip);
    QToolTip::showText(mapToGlobal(QPoint(0, height())), m_strTip, this);
}

bool CInPlaceEdit::event(QEvent* pEvent)
{
    // Enter, Escape, Delete and Control keys belong to the editor, not to a dialog's default button
    // or a window shortcut.
    if (pEvent->type() == QEvent::ShortcutOverride && IsEditorKey(static_cast<QKeyEvent*>(pEvent))) {
        // Accepting the ShortcutOverride makes Qt deliver the key as an ordinary key press to this
        // field instead of triggering a shortcut.
        pEvent->accept();
        return true;
    }
    return QLineEdit::event(pEvent);
}

void CInPlaceEdit::keyPressEvent(QKeyEvent* pEvent)
{
    const int nKey = pEvent->key();
    if (nKey == Qt::Key_Escape || nKey == Qt::Key_Return || nKey == Qt::Key_Enter) {
        // Set before setFocus below, which can run focusOutEvent and Finish before it returns.
        if (nKey == Qt::Key_Escape)
            m_bCancelled = true;
        pEvent->accept();
        // Handing the focus back to the list ends the edit.
        if (QWidget* pList = m_pOwnerList ? m_pOwnerList.data() : parentWidget())
            pList->setFocus(Qt::OtherFocusReason);
        if (!m_bFinished)
            Finish();  // the list could not take the focus (hidden, say): end anyway
        return;
    }
    // One key event may carry several characters; a single refused one discards the whole event.
    const QString strTyped = pEvent->text();
    for (QChar ch : strTyped) {
        if (IsRefusedChar(ch)) {
            ShowRefusedTip();
            pEvent->accept();
            return;
        }
    }
    // Comparing the text before and after tells an accepted change from a caret move or a change
    // the validator refused.
    const QString strBefore = text();
    QLineEdit::keyPressEvent(pEvent);
    // Keys like Delete that only reach the editor must not go on to the list or a dialog.
    pEvent->accept();
    if (text() != strBefore) {
        FitToText();
        if (!m_bTextEntry && !strTyped.isEmpty()) {
            emit numberTyped(text());
            if (m_pOwnerList)
                ctl::SendToWindow(m_pOwnerList, ctl::WM_INPLACE_NUMBER_TYPED, WPARAM(m_nCtrlId), 0,
                                  platform::MakePayload<QString>(text()));
        }
    } else if (pEvent->matches(QKeySequence::Paste)) {
        // A paste that changed nothing may have been refused, or may have had nothing to insert.
        // The clipboard is searched so that the tip appears just when a separator is in it.
        const QString strClip = QGuiApplication::clipboard()->text();
        for (QChar ch : strClip) {
            if (IsRefusedChar(ch)) {
                ShowRefusedTip();
                break;
            }
        }
    }
}

void CInPlaceEdit::FitToText()
{
    GrowEditToText(this);
}

void CInPlaceEdit::focusOutEvent(QFocusEvent* pEvent)
{
    QLineEdit::focusOutEvent(pEvent);
    // The field's own context menu takes the focus for a moment; that does not end the edit.
    if (pEvent->reason() == Qt::PopupFocusReason)
        return;
    Finish();
}

// Can be entered again while it runs, for example when hide() takes the focus away.
void CInPlaceEdit::Finish()
{
    if (m_bFinished)
        return;
    // Set before any signal or notice goes out, so that a nested call returns at once and the
    // result is reported a single time.
    m_bFinished = true;
    const QString strText = m_bCancelled ? QString() : text().left(ctl::kMaxEditResultChars);
    emit endLabelEdit(m_nItem, m_nSubItem, strText, m_bCancelled);
    if (m_pOwnerList) {
        ctl::NMLVDISPINFO info;
        info.hwndFrom = ctl::HandleOf(m_pOwnerList);
        info.idFrom = UINT_PTR(m_nCtrlId);
        info.code = ctl::LVN_ENDLABELEDIT;
        info.mask = ctl::LVIF_TEXT;
        info.iItem = m_nItem;
        info.iSubItem = m_nSubItem;
        info.bHasText = !m_bCancelled;
        info.strText = strText;
        info.cchTextMax = int(strText.size());
        ctl::SendEndLabelEdit(m_pOwnerList, info);
    }
    // The field vanishes immediately but is deleted later, because its own key or focus handler
    // may still be running further up the stack.
    hide();
    deleteLater();
}
