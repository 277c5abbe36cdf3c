#pragma once
// The views' button bars: controls side by side at their template widths, each widened to what its
// caption needs so that no text is cut.
#include <QWidget>

#include <utility>
#include <vector>

namespace ctl {

// The width a bar gives the control: the template's, or more when its caption needs more.
int BarWidth(const QWidget* pControl, int nWidth);

// Places the controls from the right edge x leftwards (the first is rightmost), each nGap apart, at y
// with height h; returns the x left of the last one.
int PlaceLeftward(int x, int y, int h, const std::vector<std::pair<QWidget*, int>>& controls, int nGap = 0);

}  // namespace ctl
