#include "services/ClassTable.h"

#include "services/Db.h"
#include "services/Error.h"

#include <QHash>
#include <QSqlQuery>
#include <QStringList>

#include <stdexcept>

namespace zv::classtable {

namespace {

// Table names are spliced into SQL text, so only these are accepted.
const QStringList kClassTables = {QStringLiteral("ZlSpClass")};
const QStringList kGoodsTables = {QStringLiteral("ZlSpInfo")};

void requireTable(const QStringList& allowed, const QString& table) {
    if (!allowed.contains(table))
        throw std::invalid_argument("table not allowed here: " + table.toStdString());
}

}  // namespace

void checkTables(const QString& table, const QString& goodsTable) {
    requireTable(kClassTables, table);
    if (!goodsTable.isEmpty()) requireTable(kGoodsTables, goodsTable);
}

QList<ClassRow> load(Db& db, const QString& table, QString* orphan) {
    requireTable(kClassTables, table);
    QSqlQuery q =
        db.exec(QStringLiteral("SELECT MainID, ParentID, ClsName FROM %1 ORDER BY MainID").arg(table));
    QList<ClassRow> rows;
    QHash<int, QList<int>> childrenOf;  // parent number -> indexes into rows, in number order
    while (q.next()) {
        childrenOf[q.value(1).toInt()] << static_cast<int>(rows.size());
        rows << ClassRow{q.value(0).toInt(), q.value(1).toInt(), q.value(2).toString()};
    }
    q.finish();
    // From the parents down: breadth first from the top level.
    QList<ClassRow> ordered;
    QList<bool> placed(rows.size(), false);
    QList<int> pending{0};
    while (!pending.isEmpty()) {
        const int parentId = pending.takeFirst();
        for (int i : childrenOf.value(parentId)) {
            if (placed[i]) continue;
            placed[i] = true;
            ordered << rows[i];
            pending << rows[i].id;
        }
    }
    // What is left hangs under a class that does not exist, or under itself.
    for (int i = 0; i < rows.size(); ++i) {
        if (placed[i]) continue;
        const QString problem =
            QStringLiteral("分类 %1 的上级分类 %2 不存在。").arg(rows[i].name).arg(rows[i].parentId);
        if (!orphan) throw Error(problem);
        *orphan = problem;
        break;
    }
    return ordered;
}

Outcome add(Db& db, const QString& table, int parentId, const QString& name) {
    requireTable(kClassTables, table);
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) return Outcome::Unchanged;
    if (parentId == 0) {
        db.execAffected(QStringLiteral("INSERT INTO %1(ParentID, ClsName) VALUES(?, ?)").arg(table),
                        {parentId, trimmed});
        db.announce(table);
        return Outcome::Done;
    }
    // The parent is checked in the same statement, so that a class deleted meanwhile never gets a child
    // the tree could not show.
    const int added = db.execAffected(QStringLiteral("INSERT INTO %1(ParentID, ClsName) "
                                                     "SELECT CAST(? AS INTEGER), CAST(? AS TEXT) "
                                                     "WHERE EXISTS (SELECT 1 FROM %1 WHERE MainID = ?)")
                                          .arg(table),
                                      {parentId, trimmed, parentId});
    if (added == 0) return Outcome::ParentGone;
    db.announce(table);
    return Outcome::Done;
}

Outcome rename(Db& db, const QString& table, int id, const QString& name, const QString& current) {
    requireTable(kClassTables, table);
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty() || trimmed == current.trimmed()) return Outcome::Unchanged;
    const int changed =
        db.execAffected(QStringLiteral("UPDATE %1 SET ClsName=? WHERE MainID=?").arg(table), {trimmed, id});
    if (changed == 0) return Outcome::ClassGone;
    db.announce(table, QString::number(id));
    return Outcome::Done;
}

Outcome remove(Db& db, const QString& classTable, const QString& goodsTable, int id) {
    requireTable(kClassTables, classTable);
    requireTable(kGoodsTables, goodsTable);
    // One statement decides: the row goes only while it has no subclasses and no goods, whatever another
    // workstation did since the caller read the table.
    const int deleted = db.execAffected(QStringLiteral("DELETE FROM %1 WHERE MainID=? "
                                                       "AND NOT EXISTS (SELECT 1 FROM %1 WHERE ParentID=?) "
                                                       "AND NOT EXISTS (SELECT 1 FROM %2 WHERE SpClass=?)")
                                            .arg(classTable, goodsTable),
                                        {id, id, id});
    if (deleted == 1) {
        db.announce(classTable, QString::number(id));
        return Outcome::Done;
    }
    // Nothing was deleted: which condition stopped it.
    if (!db.exists(QStringLiteral("SELECT 1 FROM %1 WHERE MainID=?").arg(classTable), {id}))
        return Outcome::ClassGone;
    if (db.exists(QStringLiteral("SELECT 1 FROM %1 WHERE ParentID=?").arg(classTable) + Dialect::limit(1),
                  {id}))
        return Outcome::HasSubclasses;
    return Outcome::HasGoods;
}

}  // namespace zv::classtable
