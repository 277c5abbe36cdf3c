#pragma once
// Delivery of the controls' notices as window messages to owners that have a window handle (a
// platform::CMessageWindow). Every notice is also a Qt signal of the control, for owners without one.
#include <QString>

#include <memory>

#include "platform/Messages.h"
#include "platform/WinTypes.h"

class QWidget;

namespace ctl {

// The handle of a widget that is a message window, null otherwise.
HWND HandleOf(const QWidget* pWidget);
// The nearest of pFrom's ancestors (pFrom itself when bIncludeSelf) that has a handle; null when none.
HWND NearestHandle(const QWidget* pFrom, bool bIncludeSelf);

// Posts to the nearest ancestor of pFrom that has a handle; false when none has.
bool PostToParent(const QWidget* pFrom, UINT nMessage, WPARAM wParam, LPARAM lParam,
                  std::unique_ptr<platform::MessagePayload> pPayload = nullptr);
// Sends to pTo (or its nearest ancestor with a handle) and returns the result, 0 when none has one.
LRESULT SendToWindow(const QWidget* pTo, UINT nMessage, WPARAM wParam, LPARAM lParam,
                     std::unique_ptr<platform::MessagePayload> pPayload = nullptr);

// The end-of-edit record the in-place editors send with WM_NOTIFY (code LVN_ENDLABELEDIT), as the
// payload of the message; wParam is the sender's control id.
constexpr UINT LVIF_TEXT = 0x0001;
constexpr UINT LVIF_PARAM = 0x0004;
struct NMLVDISPINFO {
    HWND hwndFrom = nullptr;  // the list
    UINT_PTR idFrom = 0;      // the editor's (or the list's) control id
    UINT code = 0;            // LVN_ENDLABELEDIT
    UINT mask = LVIF_TEXT;
    int iItem = -1;
    int iSubItem = 0;
    bool bHasText = false;  // false when the edit was cancelled
    QString strText;
    int cchTextMax = 0;
    LPARAM lParam = 0;  // the combo's chosen item data
};
// Sends the record to the nearest ancestor of pFrom with a handle; the receiver's result.
LRESULT SendEndLabelEdit(const QWidget* pFrom, const NMLVDISPINFO& info);

}  // namespace ctl
