#pragma once
// The edit field a list opens over a cell (or, for number entry, over a column header). Enter or
// focus loss commits, Escape cancels; the result goes to the owner list as an end-of-label-edit
// notice, and the field deletes itself afterwards. "|" and ";" are refused: the text ends up in
// "|"-separated list files.
#include <QLineEdit>
#include <QPointer>

#include "platform/WinTypes.h"

class CInPlaceEdit : public QLineEdit {
    Q_OBJECT
public:
    // pOwnerList: the list the edit belongs to (the field is made a child of its viewport, or of the
    // list itself when it has none). bTextEntry false (0) is number entry: caret after the text and a
    // notice to the owner after every accepted character.
    CInPlaceEdit(QWidget* pOwnerList, int nItem, int nSubItem, const QString& strInitText, BOOL bTextEntry = TRUE,
                 QWidget* pParent = nullptr);
    ~CInPlaceEdit() override;

    static const char* const kRefusedTip;
    static bool IsRefusedChar(QChar ch) { return ch == QLatin1Char('|') || ch == QLatin1Char(';'); }

    int m_nItem;
    int m_nSubItem;
    QString m_strInitText;
    bool m_bTextEntry;
    bool m_bCancelled = false;
    int m_nCtrlId = 0;
    QPointer<QWidget> m_pOwnerList;

    // The tooltip text shown now (empty until a character was refused).
    QString ToolTipText() const { return m_strTip; }

signals:
    // The edit ended: the text (cut to 260 characters; empty when cancelled) for row nItem, column nSubItem.
    void endLabelEdit(int nItem, int nSubItem, const QString& strText, bool bCancelled);
    // Number entry: the text typed so far, after each accepted character.
    void numberTyped(const QString& strText);

protected:
    void keyPressEvent(QKeyEvent* pEvent) override;
    void focusOutEvent(QFocusEvent* pEvent) override;
    bool event(QEvent* pEvent) override;

private:
    void ShowRefusedTip();
    void FitToText();
    void Finish();
    QString m_strTip;
    bool m_bFinished = false;
};

// Shared by the cell editors: grow a field to its text + 5 pixels, never past the parent's client.
void GrowEditToText(QLineEdit* pEdit);
// Keys an in-place editor takes for itself before a dialog or a shortcut sees them.
bool IsEditorKey(const class QKeyEvent* pEvent);
