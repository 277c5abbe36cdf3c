#pragma once
// A button placed over a list cell; clicking it reports its caption for the cell as a finished edit.
#include <QPushButton>

class CInPlaceButton : public QPushButton
{
    Q_OBJECT
public:
    // nItem -1 makes the button inactive (its clicks report nothing).
    CInPlaceButton(int nItem, int nSubItem, const QString& strCaption = QString(), QWidget* pParent = nullptr);

    int m_nItem;
    int m_nSubItem;

signals:
    void endLabelEdit(int nItem, int nSubItem, const QString& strText, bool bCancelled);

private:
    void OnClicked();
};
