#pragma once

#include "services/Db.h"

#include <QList>
#include <QString>

namespace zv::schema {

// One row of the rights catalogue (ZlFunModule). Keys form a tree: a top-level menu has UpKey 0, a
// menu item hangs under its menu, a sub-menu item under its sub-menu, and a governed form control
// under the menu item whose forms check it. Every child's MainKey is its parent's MainKey * 100 plus
// a fixed ordinal, so a parent's key is always smaller than its children's (the rights tree is built
// from rows ordered by UpKey) and the numbers never change once given out.
struct FunModuleRow {
    int MainKey = 0;
    int UpKey = 0;
    QString ModuleEnName;  // menu item name (matched ignoring case) or control name (matched exactly)
    QString ModuleChName;  // the text of the rights tree
    int IfForm = 0;        // 1 for a main-menu item, 0 for a form control
};

// The code and display name of the built-in operator, who holds every right.
QString adminOperatorCode();  // "admin"
QString adminOperatorName();  // "超级管理员"

// The whole catalogue, derived from the main menu's definition (schema/Modules.h): every main-menu
// item (IfForm 1), then the form controls rights can disable (IfForm 0), parents before children.
const QList<FunModuleRow>& funModuleCatalogue();

// Writes the rows a new account set starts with: the catalogue into ZlFunModule, the built-in
// operator into ZlUserInfo (in use, empty password) and its ZlUserModule rows (every right allowed).
// Runs inside the caller's transaction; expects the three tables to be empty.
void insertInitialRows(Db& db);

}  // namespace zv::schema
