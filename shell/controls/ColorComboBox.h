#pragma once
// The dark combo box: its field and drop-down list in the normal or hover colours, a drop-down as
// wide as its widest entry, and a key notice to the owner on Enter and Delete.
#include <QComboBox>

#include "shell/controls/ColorControl.h"

class CColorComboBox : public QComboBox, public CColorControl {
    Q_OBJECT
public:
    explicit CColorComboBox(QWidget* pParent = nullptr);
    ~CColorComboBox() override;

    // The tag sent with the key notice (the list hosts use 1 for the search field, 0 for the customer).
    int m_nKeyTag = 0;
    // An optional helper window the owner hangs on the combo; deleted with it.
    QWidget* m_pChildWindow = nullptr;

    // The width the drop-down list opens with: the widest entry plus a scroll bar.
    int DropDownWidth() const;

    void showPopup() override;

signals:
    // Enter or Delete reached the combo (nVirtualKey is VK_RETURN or VK_DELETE); the key is then
    // handled as usual. Delivered to the parent as WM_VIEW_KEY_TYPED when the parent has a handle.
    void keyTyped(unsigned nVirtualKey, int nTag);

protected:
    void paintEvent(QPaintEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;
    void enterEvent(QEnterEvent* pEvent) override;
    void leaveEvent(QEvent* pEvent) override;
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;
    void changeEvent(QEvent* pEvent) override;
    bool event(QEvent* pEvent) override;
    void OnColorsChanged() override;

private:
    void NoticeKey(int nQtKey);
    // Where the field's text is painted, left of the drop button.
    QRect TextRect() const;
    void ApplyPalettes();
    bool m_bHookedEdit = false;
};
