#pragma once
// What a custom-painted control tells the desktop's accessibility interface (and so a screen reader)
// about itself: its role and the texts it paints, read when asked.
#include <QAccessible>

#include <functional>

class QWidget;

namespace ctl {

// The texts of a control by kind: QAccessible::Name, Value or Description; an empty text is none.
using AccessibleTextFn = std::function<QString(QAccessible::Text)>;

// Gives the widget an accessible interface with this role whose texts come from fnText, for as long
// as the widget lives.
void SetAccessibleText(QWidget* pWidget, QAccessible::Role role, AccessibleTextFn fnText);

}  // namespace ctl
