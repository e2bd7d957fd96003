#pragma once

#include "services/Changes.h"

#include "services/Error.h"
#include "services/Money.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <memory>
#include <vector>

namespace zv {

// The database mode, with the values the settings file stores under DBType.
enum class DbType { SQLite = 326, PostgreSQL = 929 };

// A database failure. message() carries the database's own message; kind() says what went wrong where
// the engine tells it, so that callers can name the cause and the file or set in their own words.
class DbError : public Error {
public:
    enum class Kind {
        Other,
        Locked,        // another program or connection holds the file or the rows
        ReadOnly,      // the file, folder or database may only be read
        DiskFull,      // no space left for the file or the server
        NotADatabase,  // the file is no database at all
        Damaged,       // the database file is corrupt
        CannotOpen,    // the file or database cannot be opened (missing, no permission)
        Connection,    // the server cannot be reached or refused the login
        Constraint,    // a key, a NOT NULL or a CHECK refused the row
    };
    explicit DbError(QString message, Kind kind = Kind::Other) : Error(std::move(message)), kind_(kind) {}
    Kind kind() const noexcept { return kind_; }
    // The cause in Chinese ("文件被其它程序锁定", ...); empty for Kind::Other.
    static QString describe(Kind kind);

private:
    Kind kind_;
};

// Where a PostgreSQL database lives. Each field is set on the driver on its own; no connection text is
// ever assembled from them.
struct PgParams {
    QString host;
    int port = 5432;
    QString user;
    QString password;
    QString database;
    int connectTimeoutSeconds = 10;
};

// Everything in SQL text that differs between the two engines.
class Dialect {
public:
    explicit Dialect(DbType type, bool textInByteOrder = true) : type_(type), bytewise_(textInByteOrder) {}
    DbType type() const { return type_; }

    // A text column compared and sorted in byte order, for range look-ups on codes. SQLite always
    // compares so; a PostgreSQL database created with the C collation (as account sets are) too, and
    // then the column's index serves the range. A server database with another collation gets an
    // explicit COLLATE "C": still correct, only slower.
    QString bytewise(const QString& column) const {
        return bytewise_ ? column : column + QStringLiteral(" COLLATE \"C\"");
    }

    // " LIMIT n": both engines accept it; TOP n is never written.
    static QString limit(int n) { return QStringLiteral(" LIMIT %1").arg(n); }
    // Case-insensitive LIKE of a column against one bound parameter made with likeContains() or
    // likeStartsWith(); '%', '_' and '\' in the user's text match literally.
    QString likeInsensitive(const QString& column) const;
    static QString likeContains(const QString& userText);
    static QString likeStartsWith(const QString& userText);
    // The character that separates the columns of a stored search key (the unit separator, which no
    // typed key holds), so that a key never matches across two columns; and the SQL expression of it.
    static constexpr QChar kKeySeparator{char16_t(0x1F)};
    QString keySeparator() const;
    // Calendar parts of a date-time column as integers.
    QString yearOf(const QString& column) const;
    QString monthOf(const QString& column) const;
    // The calendar day, the year and month, and the year of a date-time column as texts "2026-12-14",
    // "2026-12", "2026": report groups that sort and read the same on both engines.
    QString dayText(const QString& column) const;
    QString yearMonthText(const QString& column) const;
    QString yearText(const QString& column) const;
    // n / d over whole numbers of type BIGINT (a SUM on PostgreSQL is NUMERIC: cast it) (two plain column
    // names or parenthesised expressions, each named once per use), rounded half to even as Money's quotient
    // rounds; d must not be 0. Both engines divide whole numbers truncating toward zero, so the same text
    // gives the same result on either.
    static QString roundedQuotient(const QString& n, const QString& d);
    // A money column or expression as a floating-point number of units, for ratios that a report
    // shows; never written back.
    QString moneyAsReal(const QString& expr) const;
    // "INSERT ..." + the clause that returns the new key of an identity column; read it with
    // Db::insertReturningId.
    static QString returning(const QString& keyColumn) { return QStringLiteral(" RETURNING ") + keyColumn; }
    // Upsert: "INSERT INTO t (cols) VALUES (?, ...) ON CONFLICT (keys) DO UPDATE SET c=excluded.c ...".
    static QString upsert(const QString& table, const QStringList& columns, const QStringList& keyColumns);

private:
    DbType type_;
    bool bytewise_;
};

// How a write transaction opened while another is open on the connection takes part in it.
enum class Nesting {
    // Part of the open transaction: its statements commit or roll back with it. Ending without
    // commit() makes the whole transaction roll back: its outermost commit() then throws.
    Join,
    // A savepoint: ending without commit() undoes this work alone (and forgets its failed statements);
    // the open transaction goes on. For inner work that may refuse or fail on its own.
    Savepoint,
};

// One connection to one database, over QSQLITE or QPSQL.
class Db {
public:
    // Opens (and, with create, creates) an SQLite file with the connection settings every account
    // set uses (foreign keys on, busy time-out, rollback journal, full synchronous writes).
    static std::unique_ptr<Db> openSqlite(const QString& file, bool create = false);
    static std::unique_ptr<Db> openPostgres(const PgParams& params);
    // A second connection to the same database with the same settings, for work on another thread:
    // call it on the thread that will use the connection (a connection belongs to the thread that
    // opened it). Throws DbError like the open functions.
    std::unique_ptr<Db> openAnother() const;
    ~Db();
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;

    DbType type() const { return type_; }
    const Dialect& dialect() const { return dialect_; }
    QSqlDatabase handle() const;
    // The file (SQLite) or database name (PostgreSQL).
    const QString& name() const { return name_; }

    // Runs one statement with positional '?' parameters bound in order. Throws DbError with the
    // database's message. The returned query is positioned before the first row.
    //
    // A statement that fails inside a transaction spoils it on both engines, whichever of these
    // functions ran it (PostgreSQL aborts the transaction; SQLite, which undoes only the statement, is
    // made to behave alike): later statements throw DbError without running, and commit() rolls back
    // and throws instead of committing what is left. Only ending the savepoint the statement ran in
    // without commit() makes the transaction usable again, so code that lets a statement fail on
    // purpose runs it inside a savepoint (see Nesting).
    //
    // A statement with parameters is prepared once per connection and kept for its SQL text (the
    // most recently used few hundred), so that a save or a posting does not prepare every statement
    // again. The query returned reads the kept statement and gives it back when the last copy of it is
    // destroyed or finish()ed; while it is still held, a run of the same text gets a statement of its
    // own, so that nested loops over one statement read what each asked for. The query cannot run
    // other statements: exec() and prepare() on it fail. Statements that change the schema (CREATE,
    // ALTER, DROP) drop every kept statement.
    QSqlQuery exec(const QString& sql, const QVariantList& binds = {});
    // Runs a statement and returns the number of rows it changed.
    int execAffected(const QString& sql, const QVariantList& binds = {});
    // First column of the first row, or an invalid QVariant when there is no row.
    QVariant scalar(const QString& sql, const QVariantList& binds = {});
    bool exists(const QString& sql, const QVariantList& binds = {});
    // Runs an INSERT that ends with Dialect::returning() and gives the returned key.
    qint64 insertReturningId(const QString& sql, const QVariantList& binds = {});
    // Runs several statements separated by ";" (schema scripts; no parameters).
    void execScript(const QString& script);

    // Write transactions; WriteTransaction is the usual way to use them. Without an open transaction
    // beginWrite() starts one, taking the write lock at once on SQLite (BEGIN IMMEDIATE; Qt's
    // transaction() would issue a deferred BEGIN, which can fail at the first write). With one open it
    // opens an inner level that joins it or sets a savepoint (see Nesting), so that a service that
    // writes in a transaction of its own can also run inside a caller's. commit() and rollback() end
    // the innermost level. commit() throws DbError when nothing could be committed: the outermost
    // level then rolls back, a savepoint rolls back to where it was set. rollback() never throws.
    void beginWrite(Nesting nesting = Nesting::Join);
    void commit();
    void rollback();
    bool inTransaction() const { return !levels_.empty(); }

    // Announces a change of table (and the row with key, when given) to the program's change notices
    // (ChangeHub): delivered when the open transaction commits, dropped when the work it belongs to rolls
    // back (a savepoint's notices go with the savepoint); outside a transaction delivered at once.
    void announce(const QString& table, const QString& key = {});

private:
    friend class WriteTransaction;
    class StatementCache;

    // One open level of the transaction. The outermost level and each savepoint are scopes that
    // are undone as a whole; a joined level belongs to the scope it was opened in.
    struct Level {
        quint64 id = 0;
        QString savepoint;  // the savepoint's name; empty for the outermost and for joined levels
        bool joined = false;
        // Kept on scopes only: the first statement that failed in the scope. PostgreSQL's COMMIT of a
        // failed transaction rolls back without an error; the commit reports this instead.
        QString failure;
        DbError::Kind failureKind = DbError::Kind::Other;
        bool incomplete = false;  // a joined level inside ended without commit()
        QList<Change> changes;    // kept on scopes only: announced in the scope, not yet committed
    };

    Db(DbType type, QString connectionName, QString name);
    // A new query on the connection, read as exec() reads it.
    QSqlQuery newQuery() const;
    // Throws the error as DbError, noting it as the transaction's failure.
    [[noreturn]] void raise(const QSqlError& error);
    // Throws when a statement of the current scope has failed.
    void refuseAfterFailure() const;
    // Runs transaction control text (BEGIN, SAVEPOINT, ...); throws DbError on failure.
    void control(const QString& sql);
    quint64 openLevel(Nesting nesting);
    // Ends the level with this id, and any level opened after it, with or without committing. Ending
    // a level that is no longer open does nothing.
    void commitLevel(quint64 id);
    void endLevel(quint64 id) noexcept;
    void endInnermost() noexcept;
    // Index of the scope the innermost level belongs to.
    std::size_t scope() const;
    void rollbackAll() noexcept;

    DbType type_;
    Dialect dialect_;
    QString connectionName_;
    PgParams pg_;  // where a PostgreSQL connection was opened (openAnother)
    QString name_;
    std::vector<Level> levels_;  // outermost first
    quint64 nextLevelId_ = 0;
    std::unique_ptr<StatementCache> statements_;
};

// Opens a write transaction, or a level inside the open one (see Nesting), and ends it when it goes
// out of scope: rolls back unless commit() was called.
class WriteTransaction {
public:
    static constexpr Nesting Join = Nesting::Join;
    static constexpr Nesting Savepoint = Nesting::Savepoint;

    explicit WriteTransaction(Db& db, Nesting nesting = Nesting::Join);
    ~WriteTransaction();
    void commit();
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;

private:
    Db& db_;
    quint64 level_;
    bool done_ = false;
};

// Values to and from SQL, the same on both engines.
namespace sqlv {
QVariant money(Money m);                 // BIGINT: value x 10 000
QVariant boolean(bool b);                // 0 / 1
QVariant dateTime(const QDateTime& dt);  // "yyyy-MM-dd HH:mm:ss"
QVariant date(const QDate& d);           // a bill date: the day at 00:00:00
QVariant text(const QString& s);         // never NULL: an empty text stays empty
// Code20 values are cut to 20 characters before they are written.
QVariant code20(const QString& s);

// NULL reads as 0. Also takes the decimal text PostgreSQL gives for SUM() of a BIGINT column.
Money toMoney(const QVariant& v);
bool toBool(const QVariant& v);
QDateTime toDateTime(const QVariant& v);
QDate toDate(const QVariant& v);
}  // namespace sqlv

}  // namespace zv
