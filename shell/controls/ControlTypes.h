#pragma once
// Values the dark controls are drawn and driven with: the classic system colours they fall back on,
// the virtual keys and button styles their users pass, and the COLORREF <-> Qt colour bridge.
#include <QColor>
#include <QString>

#include "platform/WinTypes.h"

namespace ctl {

// COLORREF is 0x00BBGGRR; QColor wants red, green, blue.
inline QColor ToQColor(COLORREF cr)
{
    return QColor(GetRValue(cr), GetGValue(cr), GetBValue(cr));
}
inline COLORREF ToColorref(const QColor& c)
{
    return RGB(BYTE(c.red()), BYTE(c.green()), BYTE(c.blue()));
}
// A 32-bit image word (0x??RRGGBB) as COLORREF.
inline COLORREF ColorrefFromPixel(std::uint32_t px)
{
    return RGB(BYTE((px >> 16) & 0xFF), BYTE((px >> 8) & 0xFF), BYTE(px & 0xFF));
}

// The system colours the controls use where no colour of their own is set: the standard desktop values,
// fixed so that the dark scheme looks the same under every Qt style and desktop theme.
enum SysColorIndex {
    COLOR_BTNFACE,
    COLOR_BTNSHADOW,
    COLOR_BTNHIGHLIGHT,
    COLOR_3DLIGHT,
    COLOR_3DDKSHADOW,
    COLOR_GRAYTEXT,
    COLOR_HIGHLIGHT,
    COLOR_HIGHLIGHTTEXT,
    COLOR_WINDOW,
    COLOR_WINDOWTEXT,
};
COLORREF GetSysColor(SysColorIndex nIndex);
inline QColor SysQColor(SysColorIndex nIndex)
{
    return ToQColor(GetSysColor(nIndex));
}

// Virtual keys carried by the key notices.
constexpr UINT VK_BACK = 0x08;
constexpr UINT VK_TAB = 0x09;
constexpr UINT VK_RETURN = 0x0D;
constexpr UINT VK_ESCAPE = 0x1B;
constexpr UINT VK_DELETE = 0x2E;
// The virtual key of a Qt key, 0 when it has none of interest here.
UINT VirtualKeyFromQtKey(int nQtKey);

// Button styles (the low four bits are the button type).
constexpr DWORD BS_PUSHBUTTON = 0x0;
constexpr DWORD BS_CHECKBOX = 0x2;
constexpr DWORD BS_AUTOCHECKBOX = 0x3;
constexpr DWORD BS_RADIOBUTTON = 0x4;
constexpr DWORD BS_3STATE = 0x5;
constexpr DWORD BS_AUTO3STATE = 0x6;
constexpr DWORD BS_AUTORADIOBUTTON = 0x9;
constexpr DWORD BS_OWNERDRAW = 0xB;
constexpr DWORD BS_TYPEMASK = 0xF;
constexpr DWORD BS_LEFTTEXT = 0x20;
constexpr DWORD BS_RIGHT = 0x200;
constexpr DWORD BS_CENTER = 0x300;

// The list notification the in-place editors report with, and the number-entry notice.
constexpr UINT WM_NOTIFY = 0x004E;
constexpr UINT LVN_ENDLABELEDIT = static_cast<UINT>(-106);
constexpr UINT WM_INPLACE_NUMBER_TYPED = WM_USER + 0x104;

// The text and its length of an end-of-edit result are cut to this many characters.
constexpr int kMaxEditResultChars = 260;

}  // namespace ctl
