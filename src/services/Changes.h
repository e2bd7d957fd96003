#pragma once

#include <QList>
#include <QObject>
#include <QString>

namespace zv {

class Db;

// One committed change: the table whose rows changed (a bill kind's header table for anything about a
// bill of that kind, ZlSpInfo for goods and their stock, ZlCustom for partners and their balances, ...)
// and, where the writer knows it, the key of the changed row (empty: any rows of the table).
struct Change {
    QString table;
    QString key;
    bool operator==(const Change&) const = default;
};

// The program's change notices. The services that write announce what they changed on their connection
// (Db::announce); the connection hands the notices on only when the change is committed, once, in the
// order they were announced, and drops them when it rolls back. List pages, pickers and the reminder
// panel listen and read again what they show. Within one program; all connections share the hub.
class ChangeHub : public QObject {
    Q_OBJECT
public:
    static ChangeHub& instance();

    // Called by Db when a transaction that announced changes has committed (or at once, outside one).
    void deliver(const Db* db, const QList<Change>& changes);

signals:
    // The changes committed on db, in the order announced, without repeats.
    void committed(const zv::Db* db, const QList<zv::Change>& changes);

private:
    ChangeHub() = default;
};

// True when changes name one of the tables.
bool touches(const QList<Change>& changes, const QStringList& tables);

}  // namespace zv
