#pragma once
// Puts a dark control into one of its visual states and renders it, for the pixel tests and the
// gallery program.
#include <QImage>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "platform/WinTypes.h"

#include <ostream>

// Readable QString values in test failures.
inline void PrintTo(const QString& str, std::ostream* pOut)
{
    *pOut << '"' << str.toStdString() << '"';
}

namespace ctltest {

enum class EState { Normal, Hover, Pressed, Checked, Disabled, Focused };
const char* StateName(EState state);
const std::vector<EState>& AllStates();

// Shows the top-level widget, puts it (or pTarget inside it) into the state, and returns its picture.
// Hover arrives as an enter event, pressed as a held-down button, focus as keyboard focus in an
// active window; checked is up to fnCheck (a control's own notion of checked).
QImage RenderInState(QWidget* pTop, EState state, QWidget* pTarget = nullptr,
                     const std::function<void(QWidget*)>& fnCheck = {}, bool bKeepFocus = false);

// The pixel of an image as COLORREF (0x00BBGGRR).
COLORREF PixelAt(const QImage& image, int x, int y);
// How many pixels of the rectangle have exactly this colour.
int CountColor(const QImage& image, const QRect& rc, COLORREF cr);

// One gallery entry: a name and a maker of the control in a fresh top-level widget.
struct ControlSample {
    QString strName;
    QSize size;
    std::function<QWidget*()> fnMake;            // the top-level widget
    std::function<QWidget*(QWidget*)> fnTarget;  // the control inside it (null: the top itself)
    std::function<void(QWidget*)> fnCheck;       // how "checked" looks for it (null: no change)
    bool bKeepFocus = false;                     // an editor: it lives only while it has the focus
};
std::vector<ControlSample> GallerySamples();

}  // namespace ctltest
