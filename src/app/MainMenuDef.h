#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace zv {

// One entry of the main window's menu bar: a top-level menu, an item, a sub-menu or a separator.
// The item names double as the rights modules of the operator catalogue (ZlFunModule.ModuleEnName).
struct MenuItemDef {
    QString name;            // object name, e.g. "mmSXCH", "N9"; empty for a separator
    QString caption;         // the text shown, with any "&X" accelerator
    QString shortcut;        // key sequence text, empty when the item has none
    bool separator = false;  // a separator line
    bool hidden = false;     // present in the menu but never shown
    QList<MenuItemDef> children;
};

// The top-level menus of the main window with their items, in menu order.
const QList<MenuItemDef>& mainMenu();
// Every item name (separators left out) in menu order, depth-first: each top-level menu, then its
// items and their sub-items.
QStringList mainMenuItemNames();
// The item of that name (ignoring case, as the rights match it) anywhere in the menu, or nullptr.
const MenuItemDef* findMainMenuItem(const QString& name);

}  // namespace zv
