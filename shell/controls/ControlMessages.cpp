#include "shell/controls/ControlMessages.h"

#include <QWidget>

namespace ctl {

bool PostToParent(QWidget* pFrom, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    (void)pFrom;
    (void)nMessage;
    (void)wParam;
    (void)lParam;
    return false;
}

LRESULT SendToWindow(QWidget* pTo, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    (void)pTo;
    (void)nMessage;
    (void)wParam;
    (void)lParam;
    return 0;
}

}  // namespace ctl
