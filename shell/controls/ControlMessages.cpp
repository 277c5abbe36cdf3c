#include "shell/controls/ControlMessages.h"

#include <QWidget>

#include "shell/controls/ControlTypes.h"

namespace ctl {

HWND HandleOf(const QWidget* pWidget)
{
    if (!pWidget)
        return nullptr;
    auto* pWindow = dynamic_cast<const platform::CMessageWindow*>(pWidget);
    return pWindow ? pWindow->GetSafeHwnd() : nullptr;
}

HWND NearestHandle(const QWidget* pFrom, bool bIncludeSelf)
{
    const QWidget* p = pFrom ? (bIncludeSelf ? pFrom : pFrom->parentWidget()) : nullptr;
    for (; p; p = p->parentWidget()) {
        if (HWND h = HandleOf(p))
            return h;
    }
    return nullptr;
}

bool PostToParent(const QWidget* pFrom, UINT nMessage, WPARAM wParam, LPARAM lParam,
                  std::unique_ptr<platform::MessagePayload> pPayload)
{
    HWND hWnd = NearestHandle(pFrom, false);
    if (!hWnd)
        return false;
    return platform::PostMessage(hWnd, nMessage, wParam, lParam, std::move(pPayload)) != FALSE;
}

LRESULT SendToWindow(const QWidget* pTo, UINT nMessage, WPARAM wParam, LPARAM lParam,
                     std::unique_ptr<platform::MessagePayload> pPayload)
{
    HWND hWnd = NearestHandle(pTo, true);
    if (!hWnd)
        return 0;
    return platform::SendMessage(hWnd, nMessage, wParam, lParam, std::move(pPayload));
}

LRESULT SendEndLabelEdit(const QWidget* pFrom, const NMLVDISPINFO& info)
{
    HWND hWnd = NearestHandle(pFrom, false);
    if (!hWnd)
        return 0;
    return platform::SendMessage(hWnd, WM_NOTIFY, info.idFrom, 0, platform::MakePayload<NMLVDISPINFO>(info));
}

}  // namespace ctl
