#pragma once
// The first-column choice of an editable list: a drop-down list of the list's choices. Closing it
// with an entry selected reports the entry (Escape reports it cancelled); without one nothing.
#include <QComboBox>
#include <QPointer>
#include <QStringList>

class CComboItem : public QComboBox {
    Q_OBJECT
public:
    CComboItem(int nItem, int nSubItem, const QStringList& aChoices, QWidget* pList, QWidget* pParent);

    static constexpr int kCtrlId = 4661;
    int m_nItem;
    int m_nSubItem;
    bool m_bCancelled = false;
    // The edit has ended (its result, if any, was reported); the window is on its way out.
    bool IsFinished() const { return m_bFinished; }
    QStringList m_aChoices;
    QPointer<QWidget> m_pList;

    void hidePopup() override;
    // Ends the choice now (what losing the focus does).
    void Finish();

signals:
    // strText is empty when cancelled; nData is the chosen entry's item data (its index here).
    void endLabelEdit(int nItem, int nSubItem, const QString& strText, bool bCancelled, int nData);

protected:
    void keyPressEvent(QKeyEvent* pEvent) override;
    void focusOutEvent(QFocusEvent* pEvent) override;
    bool event(QEvent* pEvent) override;
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    void ReturnFocus();
    bool m_bFinished = false;
};
