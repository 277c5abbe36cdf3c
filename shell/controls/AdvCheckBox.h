#pragma once
// The owner-drawn check box, three-state box or radio button of the dark dialogs: white text on the
// dark background, a 13 x 13 box with a hover highlight, or images from an image list. It keeps its
// own state (m_nState), which its users read and write directly; clicked() still reaches the owner.
#include <QAbstractButton>
#include <QList>
#include <QPixmap>

#include "platform/WinTypes.h"

class CAdvCheckBox : public QAbstractButton {
    Q_OBJECT
public:
    // nStyle: the button style the control was laid out with (BS_AUTOCHECKBOX, BS_AUTO3STATE,
    // BS_AUTORADIOBUTTON, ... with BS_LEFTTEXT, BS_RIGHT, BS_CENTER). A control that is disabled when
    // it is made keeps the desktop style's drawing.
    explicit CAdvCheckBox(const QString& strText = QString(), DWORD nStyle = 0x3, QWidget* pParent = nullptr,
                          bool bEnabled = true);

    static constexpr int kBoxSize = 13;
    static constexpr int kTextOffset = 18;
    static constexpr COLORREF kTextBackground = 0x262525;

    COLORREF m_crFrame;
    COLORREF m_crCheck = 0x21A121;
    // At least eight images: hover (0/1) + 2 x state + 6 for radio mode.
    QList<QPixmap> m_imageList;
    bool m_bHovering = false;
    int m_nState = 0;  // 0 unchecked, 1 checked, 2 indeterminate
    bool m_bThreeState = false;
    bool m_bRadio = false;
    bool m_bConverted = false;
    bool m_bButtonDown = false;
    DWORD m_nStyle;
    // The radio group within the parent: boxes with the same group number uncheck each other.
    int m_nGroup = 0;

    void UncheckGroup();
    void SetState(int nState);
    bool IsOwnerDrawn() const { return m_bConverted || m_bRadio; }

    QSize sizeHint() const override;
    // Where the box is drawn, for tests and layout.
    QRect BoxRect() const;

protected:
    void paintEvent(QPaintEvent* pEvent) override;
    void enterEvent(QEnterEvent* pEvent) override;
    void leaveEvent(QEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void keyReleaseEvent(QKeyEvent* pEvent) override;
    bool hitButton(const QPoint& pos) const override;

private:
    void AdvanceState();
    void PaintDefault(QPainter& painter);
};
