#pragma once

#include <QList>
#include <QString>

namespace zv {

class Db;

// The rules of a class table (the goods classes): rows with MainID (key), ParentID (0 for a top-level
// class) and ClsName; goods refer to a class by SpClass. Every change is decided by one statement on the
// table as it is now, so that what another workstation changed since the caller read the table is
// respected. Table names are accepted only from a fixed list; any other throws std::invalid_argument.
namespace classtable {

struct ClassRow {
    int id = 0;
    int parentId = 0;
    QString name;
};

// The classes with every parent before its children, children in number order (a class may have a
// smaller number than its parent, given by an import or another program). A class whose parent does not
// exist (or that is its own ancestor) is left out and named in *orphan; without orphan it throws Error
// naming it instead. Throws DbError.
QList<ClassRow> load(Db& db, const QString& table, QString* orphan = nullptr);

enum class Outcome {
    Done,
    Unchanged,      // an empty name, or the same name again: nothing to do
    ParentGone,     // the parent class was deleted meanwhile
    ClassGone,      // the class was deleted meanwhile
    HasSubclasses,  // a class with subclasses is not deleted
    HasGoods,       // a class with goods is not deleted
};

// Throws std::invalid_argument unless table is a class table (and goodsTable, when given, a goods
// table): for callers that ask the user something first.
void checkTables(const QString& table, const QString& goodsTable = {});

// Adds a class named name (trimmed) under parentId (0: top level). Throws DbError.
Outcome add(Db& db, const QString& table, int parentId, const QString& name);
// Renames the class id to name (trimmed); current is the name the caller shows. Throws DbError.
Outcome rename(Db& db, const QString& table, int id, const QString& name, const QString& current);
// Deletes the class id unless it has subclasses or goods in goodsTable. Throws DbError.
Outcome remove(Db& db, const QString& classTable, const QString& goodsTable, int id);

}  // namespace classtable
}  // namespace zv
