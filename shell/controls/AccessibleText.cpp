/*
 * Lets widgets that paint their own text offer it to assistive tools. SetAccessibleText registers
 * a role and a callback for a widget; when Qt asks for its interface, MakeInterface finds the
 * entry, and CTextAccessible runs the callback at each query, so the text is never cached here.
 */
#include "shell/controls/AccessibleText.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QWidget>

#include <mutex>

namespace {

struct Entry {
    QAccessible::Role role;
    ctl::AccessibleTextFn fnText;
};

// The controls that paint their own texts, by object; only touched on the user-interface thread.
QHash<const QObject*, Entry>& Registry()
{
    static QHash<const QObject*, Entry> registry;
    return registry;
}

class CTextAccessible : public QAccessibleWidget {
public:
    CTextAccessible(QWidget* pWidget, QAccessible::Role role) : QAccessibleWidget(pWidget, role) {}

    QString text(QAccessible::Text t) const override
    {
        const auto it = Registry().constFind(object());
        if (it != Registry().constEnd() && it->fnText) {
            const QString s = it->fnText(t);
            // An empty Value counts as an answer; any other empty text falls back to Qt's own.
            if (!s.isEmpty() || t == QAccessible::Value)
                return s;
        }
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* MakeInterface(const QString&, QObject* pObject)
{
    const auto it = Registry().constFind(pObject);
    if (it == Registry().constEnd() || !pObject->isWidgetType())
        return nullptr;
    return new CTextAccessible(static_cast<QWidget*>(pObject), it->role);
}

}  // namespace

namespace ctl {

void SetAccessibleText(QWidget* pWidget, QAccessible::Role role, AccessibleTextFn fnText)
{
    static std::once_flag once;
    std::call_once(once, [] { QAccessible::installFactory(&MakeInterface); });
    if (!pWidget)
        return;
    Registry().insert(pWidget, {role, std::move(fnText)});
    // Without this, a new object at the same address would inherit the old entry.
    QObject::connect(pWidget, &QObject::destroyed, [pWidget] { Registry().remove(pWidget); });
}

}  // namespace ctl
