#pragma once
// A button placed over a list cell; clicking it reports its caption for the cell as a finished edit.
#include <QPointer>
#include <QPushButton>

class CInPlaceButton : public QPushButton {
    Q_OBJECT
public:
    // nItem -1 makes the button inactive (its clicks report nothing).
    CInPlaceButton(int nItem, int nSubItem, const QString& strCaption = QString(), QWidget* pParent = nullptr);

    int m_nItem;
    int m_nSubItem;
    // The list the button sits on (its result goes to the list's parent, wParam the list's id).
    QPointer<QWidget> m_pList;
    int m_nListCtrlId = 0;

signals:
    void endLabelEdit(int nItem, int nSubItem, const QString& strText, bool bCancelled);

private:
    void OnClicked();
};
