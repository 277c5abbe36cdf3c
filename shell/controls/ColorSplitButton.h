#pragma once
// A split button (action plus drop-down menu) on the dark background.
#include <QToolButton>

#include "platform/WinTypes.h"

class CColorSplitButton : public QToolButton {
    Q_OBJECT
public:
    explicit CColorSplitButton(QWidget* pParent = nullptr);

    static constexpr COLORREF kBackground = 0x262525;
    QColor m_brBackground;
    // Two states the owners keep on the button, -1 until they set them.
    int m_nState1 = -1;
    int m_nState2 = -1;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* pEvent) override;
};
