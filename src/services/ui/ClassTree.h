#pragma once

#include <QMetaType>
#include <QString>

class QTreeWidget;
class QTreeWidgetItem;

namespace zv {

class Db;

// What a class tree node stands for: the class row's MainID and name. The artificial root "所有类别"
// carries MainKey 0.
struct TNoteRecord {
    int MainKey = 0;
    QString ClassName;
};

// The record stored in a node (Qt::UserRole); an empty record for nullptr or a node without one.
TNoteRecord noteOf(const QTreeWidgetItem* item);

// Class tree tables have the columns MainID (key), ParentID (0 for a top-level class) and ClsName;
// goods tables refer to a class by SpClass. Table names are accepted only from a fixed list; any
// other name throws std::invalid_argument.

// Rebuilds the tree from the table: root "所有类别", the classes under it, all expanded, the root
// current. An error is shown and leaves the tree as far as it was built.
void LoadClassTree(Db& db, const QString& table, QTreeWidget* tree);
// The tree may be out of date: another workstation can have changed the table since it was loaded. The
// changing functions decide on the table as it is and say so when a class shown in the tree is gone.

// Asks for a name and adds a class beside the current one.
void AddSameLevelClass(Db& db, const QString& table, QTreeWidget* tree);
// Asks for a name and adds a class under the current one (top level when the root is current).
void AddSubClass(Db& db, const QString& table, QTreeWidget* tree);
// Asks for a new name of the current class.
void RenameClass(Db& db, const QString& table, QTreeWidget* tree);
// Deletes the current class unless it has subclasses or goods in goodsTable.
void DeleteClass(Db& db, const QString& classTable, const QString& goodsTable, QTreeWidget* tree);
// None of the changing functions reloads the tree; the caller does.

}  // namespace zv

Q_DECLARE_METATYPE(zv::TNoteRecord)
