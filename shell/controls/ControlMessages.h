#pragma once
// Delivery of the controls' notices as window messages to the window that owns them, for owners that
// are reached through window handles. Every notice is also a Qt signal of the control.
#include "platform/WinTypes.h"

class QWidget;

namespace ctl {

// Posts the message to the nearest ancestor of pFrom that has a window handle; false when none has.
bool PostToParent(QWidget* pFrom, UINT nMessage, WPARAM wParam, LPARAM lParam);
// Sends the message to pTo (or its nearest ancestor with a handle) and returns its result, 0 when none.
LRESULT SendToWindow(QWidget* pTo, UINT nMessage, WPARAM wParam, LPARAM lParam);

}  // namespace ctl
