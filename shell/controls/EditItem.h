#pragma once
// The cell editor of an editable list: Enter or focus loss commits, Escape cancels; deletes itself.
#include <QLineEdit>
#include <QPointer>

class CEditItem : public QLineEdit {
    Q_OBJECT
public:
    // Made as a child of pParent (the list's viewport); pList gets the focus back when the edit ends.
    CEditItem(int nItem, int nSubItem, const QString& strInitText, QWidget* pList, QWidget* pParent);

    static constexpr int kCtrlId = 4660;
    int m_nItem;
    int m_nSubItem;
    bool m_bCancelled = false;
    // The edit has ended (its result, if any, was reported); the window is on its way out.
    bool IsFinished() const { return m_bFinished; }
    QPointer<QWidget> m_pList;

signals:
    void endLabelEdit(int nItem, int nSubItem, const QString& strText, bool bCancelled);

protected:
    void keyPressEvent(QKeyEvent* pEvent) override;
    void focusOutEvent(QFocusEvent* pEvent) override;
    bool event(QEvent* pEvent) override;

private:
    void Finish();
    bool m_bFinished = false;
};
