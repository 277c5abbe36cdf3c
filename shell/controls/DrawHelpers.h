#pragma once
// Frame and edge drawing shared by the dark controls, after the desktop's classic 3D look.
#include <QColor>
#include <QRect>

class QPainter;

namespace ctl {

// A push-button frame: raised, or sunken while pushed; the outer ring only (the control fills inside).
void DrawButtonFrame(QPainter& painter, const QRect& rc, bool bPushed);
// Two-ring 3D edges; the rectangle is the outer bound (inclusive of the edge pixels).
void DrawRaisedEdge(QPainter& painter, const QRect& rc);
void DrawSunkenEdge(QPainter& painter, const QRect& rc);
// A 1-pixel rectangle outline with its corners on the rectangle's edge pixels.
void DrawOutline(QPainter& painter, const QRect& rc, const QColor& color);
// The dotted focus rectangle.
void DrawFocusRect(QPainter& painter, const QRect& rc, const QColor& color);

}  // namespace ctl
