#pragma once
// The track bar of the control panel and the audio dialogs: a sunken groove filled from its start by
// a bevelled level bar that the owner sets (a live level, say), an optional second bar underneath,
// and an optional tooltip.
#include <QSlider>

#include "platform/WinTypes.h"
#include "shell/controls/3DBar.h"

class CColorSlider : public QSlider {
    Q_OBJECT
public:
    // A vertical slider runs from its minimum at the top (as the bars do).
    explicit CColorSlider(Qt::Orientation orientation = Qt::Horizontal, QWidget* pParent = nullptr);

    static constexpr COLORREF kBackground = 0x262525;
    static constexpr COLORREF kBarColor = 0x960000;
    static constexpr COLORREF kDisabledBarColor = 0x484848;
    static constexpr COLORREF kSecondBarColor = 0x969696;
    // Where the bars start along the channel, and the channel's margin at each end.
    static constexpr int kBarStart = 9;
    static constexpr int kChannelMargin = 8;

    void SetBarValue(int nValue);
    void SetSecondBarValue(int nValue);
    void SetToolTipText(const QString& strText);
    void UpdateToolTipText(const QString& strText);

    // The channel as the desktop's track bar lays it out (4 pixels thick, centred on the thumb).
    QRect ChannelRect() const;
    // The rectangles the two bars fill now; empty when no bar is drawn.
    QRect BarRect(int nValue) const;

    QColor m_brBackground;
    bool m_bDragging = false;
    int m_nBarValue = 0;
    C3DBar m_bar{kBarColor};
    bool m_bSecondBar = false;
    int m_nSecondValue = 0;
    C3DBar m_secondBar{kSecondBarColor};
    bool m_bHasToolTip = false;

    QSize sizeHint() const override;
    // Room for the thumb across and for two thumbs along.
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
};
