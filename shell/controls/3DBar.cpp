#include "shell/controls/3DBar.h"

#include <QPainter>

#include "shell/controls/ControlTypes.h"

C3DBar::C3DBar(COLORREF crBase) : m_crBase(crBase)
{
    SetColor(crBase);
    CreatePens();
}

COLORREF C3DBar::Lighter(COLORREF cr)
{
    auto up = [](BYTE c) { return BYTE(c <= 204 ? c + 51 : c); };
    return RGB(up(GetRValue(cr)), up(GetGValue(cr)), up(GetBValue(cr)));
}

COLORREF C3DBar::Darker(COLORREF cr)
{
    auto down = [](BYTE c) { return BYTE(c > 50 ? c - 51 : c); };
    return RGB(down(GetRValue(cr)), down(GetGValue(cr)), down(GetBValue(cr)));
}

void C3DBar::SetColor(COLORREF crBase)
{
    m_crBase = crBase;
    m_crLight1 = Lighter(crBase);
    m_crLight2 = Lighter(m_crLight1);
    m_crLight3 = Lighter(m_crLight2);
    m_crDark1 = Darker(crBase);
    m_crDark2 = Darker(m_crDark1);
    m_crDarkShadow = ctl::GetSysColor(ctl::COLOR_3DDKSHADOW);
    m_crShadow = ctl::GetSysColor(ctl::COLOR_BTNSHADOW);
    // Half way from the shadow to the dark shadow, per channel.
    auto mid = [](int s, int d) { return BYTE(s + (d - s) / 2); };
    m_crMidShadow = RGB(mid(GetRValue(m_crShadow), GetRValue(m_crDarkShadow)),
                        mid(GetGValue(m_crShadow), GetGValue(m_crDarkShadow)),
                        mid(GetBValue(m_crShadow), GetBValue(m_crDarkShadow)));
}

void C3DBar::CreatePens()
{
    const COLORREF crPens[kPenCount] = {m_crLight1, m_crLight2,     m_crBase,      m_crDark1,
                                        m_crDark2,  m_crDarkShadow, m_crMidShadow, m_crShadow};
    for (int i = 0; i < kPenCount; ++i)
        m_pens[i] = ctl::ToQColor(crPens[i]);
}

void C3DBar::DrawHorizontal(QPainter& painter, const QRect& rc) const
{
    Draw(painter, rc, false);
}

void C3DBar::DrawVertical(QPainter& painter, const QRect& rc) const
{
    Draw(painter, rc, true);
}

// Drawn in bar coordinates: "along" runs the bar's length, "across" its thickness; the vertical bar is
// the same picture turned by 90 degrees.
void C3DBar::Draw(QPainter& painter, const QRect& rc, bool bVertical) const
{
    if (rc.width() <= 0 || rc.height() <= 0)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    const int nLength = bVertical ? rc.height() : rc.width();
    const int nThick = bVertical ? rc.width() : rc.height();
    auto line = [&](int nAcross, int nFrom, int nTo, int nPen) {
        // A 1-pixel run at depth nAcross from the top (left) edge, from nFrom to nTo along the bar.
        if (nAcross < 0 || nAcross >= nThick || nTo < nFrom)
            return;
        QRect r = bVertical ? QRect(rc.left() + nAcross, rc.top() + nFrom, 1, nTo - nFrom + 1)
                            : QRect(rc.left() + nFrom, rc.top() + nAcross, nTo - nFrom + 1, 1);
        painter.fillRect(r.intersected(rc), m_pens[nPen]);
    };
    auto column = [&](int nAlong, int nPen) {
        // A full-thickness run across the bar at nAlong (may lie outside rc, as the end shadow does).
        QRect r = bVertical ? QRect(rc.left(), rc.top() + nAlong, rc.width(), 1)
                            : QRect(rc.left() + nAlong, rc.top(), 1, rc.height());
        painter.fillRect(r, m_pens[nPen]);
    };
    auto point = [&](int nAlong, int nAcross, int nPen) { line(nAcross, nAlong, nAlong, nPen); };

    painter.fillRect(rc, ctl::ToQColor(m_crLight3));
    const int nLast = nLength - 1;
    const int nBottom = nThick - 1;
    // Light rows two in from the top and bottom edges, a lighter one inside each.
    line(2, 1, nLast - 2, kPenLight1);
    line(nBottom - 2, 1, nLast - 2, kPenLight1);
    line(3, 2, nLast - 3, kPenLight2);
    line(nBottom - 3, 2, nLast - 3, kPenLight2);
    // The base colour on the outer top row and the start column.
    line(0, 0, nLast, kPenBase);
    for (int a = 0; a < nThick; ++a)
        point(0, a, kPenBase);
    // Dark shades along the bottom and at the end.
    line(nBottom - 1, 1, nLast - 1, kPenDark1);
    line(nBottom, 0, nLast, kPenDark2);
    for (int a = 1; a < nThick; ++a) {
        point(nLast - 1, a, kPenDark1);
        point(nLast, a, kPenDark2);
    }
    // Corner pixels that round the bevel.
    point(1, 1, kPenLight1);
    point(2, 2, kPenLight2);
    point(nLast, 0, kPenBase);
    point(1, nBottom - 1, kPenDark1);
    // The drop shadow beyond the end.
    column(nLength, kPenMidShadow);
    column(nLength + 1, kPenShadow);
    painter.restore();
}
