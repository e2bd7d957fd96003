#pragma once

#include "services/ControlNames.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace zv {

// A control of a form that rights govern, under the module (menu item) whose forms check it.
struct ControlDef {
    int ordinal = 0;  // fixed place under its module: the row's key is the module's key * 100 + ordinal
    QString name;     // one of zv::controls
    QString caption;  // the text of the rights tree
};

// One entry of the main menu: a top-level menu, an item, a sub-menu or a separator. Menu items double
// as the rights modules of the operator catalogue (ZlFunModule): every item is one module row, and the
// controls its forms check hang under it.
struct MenuItemDef {
    int key = 0;             // MainKey of the module row: parent's key * 100 + ordinal (0 for a separator)
    QString name;            // object name and module name, e.g. "mmSXCH", "N9"; empty for a separator
    QString caption;         // the text shown, with any "&X" accelerator
    QString shortcut;        // key sequence text, empty when the item has none
    bool separator = false;  // a separator line
    bool hidden = false;     // present in the menu but never shown
    QList<MenuItemDef> children;
    QList<ControlDef> controls;
};

// The top-level menus of the main window with their items, in menu order. Keys never change once given
// out: operators' stored rights refer to them. A new item takes the next free ordinal of its menu.
const QList<MenuItemDef>& mainMenu();
// Every item name (separators left out) in menu order, depth-first: each top-level menu, then its
// items and their sub-items.
QStringList mainMenuItemNames();
// The item of that name (ignoring case, as the rights match it) anywhere in the menu, or nullptr.
const MenuItemDef* findMainMenuItem(const QString& name);

}  // namespace zv
