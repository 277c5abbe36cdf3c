#include "shell/controls/DrawHelpers.h"

#include <QPainter>

#include "shell/controls/ControlTypes.h"

namespace ctl {

namespace {

// Top and left in one colour, bottom and right in another, on the rectangle's own edge pixels.
void DrawRing(QPainter& painter, const QRect& rc, const QColor& topLeft, const QColor& bottomRight)
{
    if (rc.width() <= 0 || rc.height() <= 0)
        return;
    painter.fillRect(QRect(rc.left(), rc.top(), rc.width(), 1), topLeft);
    painter.fillRect(QRect(rc.left(), rc.top(), 1, rc.height()), topLeft);
    painter.fillRect(QRect(rc.left(), rc.bottom(), rc.width(), 1), bottomRight);
    painter.fillRect(QRect(rc.right(), rc.top(), 1, rc.height()), bottomRight);
}

}  // namespace

void DrawButtonFrame(QPainter& painter, const QRect& rc, bool bPushed)
{
    if (bPushed)
        DrawRing(painter, rc, SysQColor(COLOR_3DDKSHADOW), SysQColor(COLOR_3DDKSHADOW));
    else
        DrawRing(painter, rc, SysQColor(COLOR_BTNHIGHLIGHT), SysQColor(COLOR_3DDKSHADOW));
}

void DrawRaisedEdge(QPainter& painter, const QRect& rc)
{
    DrawRing(painter, rc, SysQColor(COLOR_3DLIGHT), SysQColor(COLOR_3DDKSHADOW));
    DrawRing(painter, rc.adjusted(1, 1, -1, -1), SysQColor(COLOR_BTNHIGHLIGHT), SysQColor(COLOR_BTNSHADOW));
}

void DrawSunkenEdge(QPainter& painter, const QRect& rc)
{
    DrawRing(painter, rc, SysQColor(COLOR_BTNSHADOW), SysQColor(COLOR_BTNHIGHLIGHT));
    DrawRing(painter, rc.adjusted(1, 1, -1, -1), SysQColor(COLOR_3DDKSHADOW), SysQColor(COLOR_3DLIGHT));
}

void DrawOutline(QPainter& painter, const QRect& rc, const QColor& color)
{
    DrawRing(painter, rc, color, color);
}

void DrawFocusRect(QPainter& painter, const QRect& rc, const QColor& color)
{
    if (rc.width() <= 0 || rc.height() <= 0)
        return;
    painter.save();
    QPen pen(color, 1, Qt::DotLine);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.drawRect(rc.adjusted(0, 0, -1, -1));
    painter.restore();
}

}  // namespace ctl
