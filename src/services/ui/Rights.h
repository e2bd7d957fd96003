#pragma once

#include <QString>

class QMenuBar;
class QWidget;

namespace zv {

class Permissions;

// Enables or disables the items one level below each top-level menu of the menu bar by the logged-in
// operator's rights: an item (a QAction whose object name is a rights module) is enabled exactly when
// permissions().moduleAllowed(name) allows it. Items marked as not available yet (the dynamic property
// "zvUnavailable" set to true) stay disabled whatever the right.
void MenuPop(QMenuBar* menuBar);

// Disables every widget and action inside the form whose object name the operator may not use under
// the module (permissions().controlAllowed(module, name) is false), and the action of such a tool
// button, so that every menu item and shortcut running that action is disabled with it. Nothing is
// ever enabled here.
void ModuleIfTrue(const QString& module, QWidget* form);
// The same for the rights given (an operator's, where a form acts for an operator it was handed).
void ModuleIfTrue(const QString& module, QWidget* form, const Permissions& rights);

}  // namespace zv
