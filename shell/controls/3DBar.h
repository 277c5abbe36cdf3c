#pragma once
// The painter of a bevelled level bar made from one base colour: three lighter and two darker shades
// of it plus the desktop's shadow colours.
#include <QColor>
#include <QRect>

#include "platform/WinTypes.h"

class QPainter;

class C3DBar {
public:
    explicit C3DBar(COLORREF crBase = 0x006400);
    virtual ~C3DBar() = default;

    // Recompute the shades from m_crBase, then the pens; call both after changing the base colour.
    void SetColor(COLORREF crBase);
    void CreatePens();

    void DrawHorizontal(QPainter& painter, const QRect& rc) const;
    void DrawVertical(QPainter& painter, const QRect& rc) const;

    // A channel raised by 51 when at most 204, lowered by 51 when above 50.
    static COLORREF Lighter(COLORREF cr);
    static COLORREF Darker(COLORREF cr);

    COLORREF m_crBase;
    COLORREF m_crLight1 = 0, m_crLight2 = 0, m_crLight3 = 0;
    COLORREF m_crDark1 = 0, m_crDark2 = 0;
    COLORREF m_crDarkShadow = 0, m_crShadow = 0, m_crMidShadow = 0;

    enum {
        kPenLight1,
        kPenLight2,
        kPenBase,
        kPenDark1,
        kPenDark2,
        kPenDarkShadow,
        kPenMidShadow,
        kPenShadow,
        kPenCount
    };
    QColor m_pens[kPenCount];

private:
    void Draw(QPainter& painter, const QRect& rc, bool bVertical) const;
};
