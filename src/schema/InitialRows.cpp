#include "schema/InitialRows.h"

#include "schema/Modules.h"
#include "services/PasswordHash.h"

namespace zv::schema {

namespace {

// Menu items first, depth-first in menu order, then the controls under each item.
void appendRows(const QList<MenuItemDef>& items, int parentKey, QList<FunModuleRow>& menus,
                QList<FunModuleRow>& controls) {
    for (const MenuItemDef& d : items) {
        if (d.separator) continue;
        menus << FunModuleRow{d.key, parentKey, d.name, d.caption, 1};
        for (const ControlDef& c : d.controls)
            controls << FunModuleRow{d.key * 100 + c.ordinal, d.key, c.name, c.caption, 0};
        appendRows(d.children, d.key, menus, controls);
    }
}

QList<FunModuleRow> build() {
    QList<FunModuleRow> menus, controls;
    appendRows(mainMenu(), 0, menus, controls);
    return menus + controls;
}

}  // namespace

QString adminOperatorCode() {
    return QStringLiteral("admin");
}

QString adminOperatorName() {
    return QStringLiteral("超级管理员");
}

const QList<FunModuleRow>& funModuleCatalogue() {
    static const QList<FunModuleRow> rows = build();
    return rows;
}

void insertInitialRows(Db& db) {
    const QList<FunModuleRow>& rows = funModuleCatalogue();
    for (const FunModuleRow& r : rows)
        db.exec(QStringLiteral("INSERT INTO ZlFunModule (MainKey, UpKey, ModuleEnName, ModuleChName, IfForm) "
                               "VALUES (?, ?, ?, ?, ?)"),
                {r.MainKey, r.UpKey, r.ModuleEnName, r.ModuleChName, r.IfForm});

    // No hint question: an empty answer is not a hash and so never matches, which keeps password
    // recovery closed until the operator sets a question of his own.
    db.exec(QStringLiteral("INSERT INTO ZlUserInfo (UserCode, UserName, UserPassWord, UserNote, UseState, "
                           "UserWenTi, UserDaan) VALUES (?, ?, ?, ?, ?, ?, ?)"),
            {adminOperatorCode(), adminOperatorName(), hashPassword(QString()), sqlv::text(QString()), 1,
             sqlv::text(QString()), sqlv::text(QString())});

    for (const FunModuleRow& r : rows)
        db.exec(
            QStringLiteral("INSERT INTO ZlUserModule (UserCode, MainKey, UpKey, ModuleEnName, ModuleChName, "
                           "IfForm, CanPop) VALUES (?, ?, ?, ?, ?, ?, ?)"),
            {adminOperatorCode(), r.MainKey, r.UpKey, r.ModuleEnName, r.ModuleChName, r.IfForm, 1});
}

}  // namespace zv::schema
