#pragma once
// The tab strip of the dark list host: every tab's text centred in the text colour on the background
// colour; the selected tab stands raised as the desktop's tab control draws it.
#include <QTabBar>

#include "platform/WinTypes.h"

class CColorTabCtrl : public QTabBar {
    Q_OBJECT
public:
    explicit CColorTabCtrl(QWidget* pParent = nullptr);

    COLORREF m_crBackground = 0x262525;
    COLORREF m_crText = 0xFFFFFF;

protected:
    void paintEvent(QPaintEvent* pEvent) override;
    QSize tabSizeHint(int nIndex) const override;
};
