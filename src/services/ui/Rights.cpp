/*
 * Applies the operator's rights to the menu bar and to forms. MenuPop sets each named item's
 * enabled state both ways, so running it again after the rights change also re-enables items.
 * ModuleIfTrue only ever disables. The two-argument overload reads the rights from permissions().
 */
#include "services/ui/Rights.h"

#include "services/Permissions.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>
#include <QWidget>

namespace zv {

void MenuPop(QMenuBar* menuBar) {
    if (!menuBar) return;
    const Permissions& rights = permissions();
    const QList<QAction*> topLevel = menuBar->actions();
    for (QAction* top : topLevel) {
        QMenu* menu = top->menu();
        if (!menu) continue;
        const QList<QAction*> items = menu->actions();
        for (QAction* item : items) {
            // Separators and unnamed items keep whatever state they had.
            if (item->isSeparator() || item->objectName().isEmpty()) continue;
            const bool unavailable = item->property("zvUnavailable").toBool();
            // An item marked unavailable stays disabled even when the module is allowed.
            item->setEnabled(!unavailable && rights.moduleAllowed(item->objectName()));
        }
    }
}

void ModuleIfTrue(const QString& module, QWidget* form) {
    ModuleIfTrue(module, form, permissions());
}

void ModuleIfTrue(const QString& module, QWidget* form, const Permissions& rights) {
    if (!form) return;
    // findChildren searches recursively, so controls inside nested containers and embedded pages
    // are reached too.
    const QList<QObject*> children = form->findChildren<QObject*>();
    for (QObject* o : children) {
        const QString name = o->objectName();
        // Unnamed objects are skipped. Allowed ones are left as they are, never enabled.
        if (name.isEmpty() || rights.controlAllowed(module, name)) continue;
        if (auto* w = qobject_cast<QWidget*>(o)) {
            w->setEnabled(false);
            // A tool button follows its action: the action is what the menu item and the shortcut
            // run too, and it would enable the button again on its next change.
            if (auto* b = qobject_cast<QToolButton*>(w); b && b->defaultAction())
                b->defaultAction()->setEnabled(false);
        } else if (auto* a = qobject_cast<QAction*>(o)) {
            a->setEnabled(false);
        }
    }
}

}  // namespace zv
