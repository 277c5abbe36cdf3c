/*
 * Sets button-bar geometry from right to left, null entries taking neither width nor gap.
 */
#include "shell/controls/BarLayout.h"

#include <algorithm>

namespace ctl {

int BarWidth(const QWidget* pControl, int nWidth)
{
    return pControl ? std::max(nWidth, pControl->minimumSizeHint().width()) : nWidth;
}

int PlaceLeftward(int x, int y, int h, const std::vector<std::pair<QWidget*, int>>& controls, int nGap)
{
    for (const auto& [pControl, nWidth] : controls) {
        if (!pControl)
            continue;
        const int w = BarWidth(pControl, nWidth);
        x -= w;
        pControl->setGeometry(x, y, w, h);
        // From x = 200, widths 50 and 60 with gap 4 return 82.
        x -= nGap;
    }
    return x;
}

}  // namespace ctl
