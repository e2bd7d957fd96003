#pragma once

#include "services/Db.h"
#include "services/Error.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace zv::schema {

// Logical column types; each maps to one SQLite and one PostgreSQL type.
enum class Type { Text, Code20, Money, Double, Integer, AutoNumber, Boolean, DateTime };

struct Column {
    QString name;
    Type type = Type::Text;
    int length = 0;  // Text(n): the most characters the column holds
    bool notNull = false;
    QString defaultValue;  // SQL literal, empty for none
    // Non-empty for a search key: lower(coalesce(c, '')) of these columns joined by
    // Dialect::kKeySeparator, kept current by the database itself (a stored generated column on
    // PostgreSQL, triggers on SQLite) whoever writes the row; nothing writes it by hand. Type Text
    // with length 0: no length limit.
    QStringList keyOf;
};

struct Index {
    QStringList columns;
    bool unique = false;
    // A partial index: only the rows this condition (SQL the same on both engines) holds for. A query
    // whose WHERE names the same condition is served by the index alone.
    QString where;
    // Names a partial index (ix_<table>_<suffix>); a plain one is named by its columns.
    QString suffix;
};

struct ForeignKey {
    QStringList columns;
    QString refTable;
    QStringList refColumns;
    bool cascadeDelete = true;
};

struct Table {
    QString name;
    QList<Column> columns;
    QStringList primaryKey;
    QList<Index> indexes;
    QList<ForeignKey> foreignKeys;

    const Column* column(const QString& name) const;  // ignoring case; nullptr when absent
};

// Raised when a database is not an account set of this program, or is newer than this build.
class SchemaError : public Error {
public:
    using Error::Error;
};

// Identifies an SQLite file as an account set of this program (PRAGMA application_id).
constexpr int kApplicationId = 0x5A564B53;
// The schema version this build writes; older account sets are upgraded on open.
constexpr int kSchemaVersion = 7;

// Every table of an account set.
const QList<Table>& accountSetTables();
// The table of that name (ignoring case), or nullptr.
const Table* findTable(const QString& name);
// True when table and column are part of the definition: the only identifiers that callers may put
// into SQL text from a parameter.
bool isKnownColumn(const QString& table, const QString& column);

// CREATE TABLE and CREATE INDEX statements of one table for the engine, and on SQLite the triggers
// that keep its search keys current.
QStringList createStatements(const Table& table, DbType type);
// The CREATE INDEX statement of one of t's indexes; with ifNotExists, for adding it to an older set.
QString createIndexStatement(const Table& t, const Index& ix, bool ifNotExists = false);
// The condition of a trade bill not yet fully settled; the trade headers keep a partial index on it, so a
// query must name it exactly like this to be served by the index.
QString notSettledCondition();
// The statements that add the search key `column` (one with keyOf) to an existing table of the
// engine and fill it for the rows already there.
QStringList addSearchKeyStatements(const Table& table, const Column& column, DbType type);

// Creates every table in an empty database and stamps it as an account set of the current version,
// in one transaction.
void createAccountSet(Db& db);
// One step of the schema's history: brings an account set from version toVersion - 1 to toVersion.
struct Migration {
    int toVersion;
    std::function<void(Db&)> apply;
};
// The real history, in order; its last step ends at kSchemaVersion.
const QList<Migration>& migrations();

// Refuses (SchemaError) a database that is not an account set of this program or is newer than this
// build; upgrades an older one in one transaction: every step of `history` above the stored version,
// then the new stamp. A failing step leaves the set as it was.
void openAccountSet(Db& db);
void openAccountSet(Db& db, const QList<Migration>& history, int currentVersion);
// The schema version stamped in the database; 0 when it carries no stamp of this program.
int storedVersion(Db& db);

}  // namespace zv::schema
