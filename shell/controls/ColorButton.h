#pragma once
// The dark push button: a raised frame, a flat fill in the normal, hover or disabled colour and the
// caption centred, moved one pixel while pushed.
#include <QPushButton>

#include "shell/controls/ColorControl.h"

class CColorButton : public QPushButton, public CColorControl {
    Q_OBJECT
public:
    explicit CColorButton(QWidget* pParent = nullptr);
    explicit CColorButton(const QString& strText, QWidget* pParent = nullptr);

    QSize sizeHint() const override;
    // What the caption needs inside the two-pixel edge (and the pushed shift); a compact panel may
    // give it no more.
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* pEvent) override;
    void enterEvent(QEnterEvent* pEvent) override;
    void leaveEvent(QEvent* pEvent) override;
    void changeEvent(QEvent* pEvent) override;

private:
    void Init();
};
