#include "services/Db.h"

#include <QAtomicInt>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlRecord>
#include <QSqlResult>

#include <algorithm>
#include <list>

namespace zv {

namespace {

QString nextConnectionName() {
    static QAtomicInt counter;
    return QStringLiteral("zv_conn_%1").arg(counter.fetchAndAddRelaxed(1) + 1);
}

QString errorText(const QSqlError& e) {
    QString text = e.databaseText().trimmed();
    if (text.isEmpty()) text = e.driverText().trimmed();
    if (text.isEmpty()) text = e.text().trimmed();
    return text;
}

// SQLite result codes (QSQLITE gives them as text in nativeErrorCode(), primary or extended: the
// primary code is the low byte).
namespace sqlite {
constexpr int kPerm = 3, kBusy = 5, kLocked = 6, kReadOnly = 8, kIoErr = 10, kCorrupt = 11, kFull = 13,
              kCantOpen = 14, kProtocol = 15, kConstraint = 19, kAuth = 23, kNotADb = 26;
constexpr int kIoErrShortRead = kIoErr | (2 << 8);  // the file ends before the data it should hold
}  // namespace sqlite

DbError::Kind sqliteKind(const QSqlError& e) {
    bool ok = false;
    const int code = e.nativeErrorCode().toInt(&ok);
    if (!ok) return DbError::Kind::Other;
    switch (code & 0xff) {
        case sqlite::kBusy:
        case sqlite::kLocked:
        case sqlite::kProtocol:
            return DbError::Kind::Locked;
        case sqlite::kReadOnly:
            return DbError::Kind::ReadOnly;
        case sqlite::kFull:
            return DbError::Kind::DiskFull;
        case sqlite::kNotADb:
            return DbError::Kind::NotADatabase;
        case sqlite::kCorrupt:
            return DbError::Kind::Damaged;
        case sqlite::kPerm:
        case sqlite::kCantOpen:
        case sqlite::kAuth:
            return DbError::Kind::CannotOpen;
        case sqlite::kConstraint:
            return DbError::Kind::Constraint;
        case sqlite::kIoErr:
            // A file shorter than its own pages say is damaged; any other I/O error means the file or
            // its disk cannot be reached (a removed drive, a lost network share).
            return code == sqlite::kIoErrShortRead ? DbError::Kind::Damaged : DbError::Kind::CannotOpen;
        default:
            return DbError::Kind::Other;
    }
}

// PostgreSQL: by SQLSTATE. libpq reports a lost connection without one.
DbError::Kind postgresKind(const QSqlError& e) {
    const QString state = e.nativeErrorCode();
    if (state.isEmpty()) return DbError::Kind::Connection;
    if (state == QLatin1String("53100")) return DbError::Kind::DiskFull;
    if (state == QLatin1String("25006")) return DbError::Kind::ReadOnly;
    if (state == QLatin1String("55P03") || state == QLatin1String("40P01")) return DbError::Kind::Locked;
    if (state == QLatin1String("XX001") || state == QLatin1String("XX002")) return DbError::Kind::Damaged;
    if (state == QLatin1String("3D000")) return DbError::Kind::CannotOpen;
    if (state.startsWith(QLatin1String("08")) || state.startsWith(QLatin1String("28")) ||
        state.startsWith(QLatin1String("57P")))
        return DbError::Kind::Connection;
    if (state.startsWith(QLatin1String("23"))) return DbError::Kind::Constraint;
    return DbError::Kind::Other;
}

// A failed PostgreSQL login carries no SQLSTATE, only the server's text: a missing database is told
// apart from an unreachable server or a refused login by it (English or Chinese server messages).
DbError::Kind postgresOpenKind(const QSqlError& e) {
    const QString text = errorText(e);
    static const QRegularExpression missing(
        QStringLiteral("database \".*\" does not exist|数据库 \".*\" 不存在"));
    return missing.match(text).hasMatch() ? DbError::Kind::CannotOpen : DbError::Kind::Connection;
}

DbError::Kind errorKind(DbType type, const QSqlError& e) {
    return type == DbType::SQLite ? sqliteKind(e) : postgresKind(e);
}

// A statement that changes the schema: kept statements may no longer fit it (PostgreSQL refuses to
// run a prepared statement whose result columns have changed).
bool changesSchema(const QString& sql) {
    const QString head = sql.trimmed().section(u' ', 0, 0);
    for (const char* word : {"CREATE", "ALTER", "DROP"})
        if (head.compare(QLatin1String(word), Qt::CaseInsensitive) == 0) return true;
    return false;
}

// A prepared statement kept for its SQL text; inUse while a query that Db::exec() handed out reads it.
struct CachedStatement {
    QString sql;
    QSqlQuery query;
    bool inUse = false;
};

// The result behind a query that Db::exec() hands out for a kept statement: reads through to the
// statement, and gives it back (finished: no reader left on it, and on SQLite no read lock) when the
// caller finishes the query or drops its last copy.
class CachedResult final : public QSqlResult {
public:
    explicit CachedResult(std::shared_ptr<CachedStatement> s)
        : QSqlResult(s->query.driver()), s_(std::move(s)) {
        setQuery(s_->sql);
        setForwardOnly(true);
        setSelect(s_->query.isSelect());
        setActive(true);
        setAt(QSql::BeforeFirstRow);
    }
    ~CachedResult() override { release(); }

    QVariant handle() const override { return s_ ? s_->query.result()->handle() : QVariant(); }

protected:
    QVariant data(int i) override { return s_ ? s_->query.value(i) : QVariant(); }
    bool isNull(int i) override { return !s_ || s_->query.isNull(i); }
    bool fetch(int i) override { return s_ && moved(s_->query.seek(i)); }
    bool fetchFirst() override {
        if (!s_) return false;
        QSqlQuery& q = s_->query;
        return moved(q.at() == QSql::BeforeFirstRow ? q.next() : q.first());
    }
    bool fetchNext() override { return s_ && moved(s_->query.next()); }
    bool fetchPrevious() override { return s_ && moved(s_->query.previous()); }
    bool fetchLast() override { return s_ && moved(s_->query.last()); }
    int size() override { return s_ ? s_->query.size() : -1; }
    int numRowsAffected() override { return s_ ? s_->query.numRowsAffected() : -1; }
    QSqlRecord record() const override { return s_ ? s_->query.record() : QSqlRecord(); }
    QVariant lastInsertId() const override { return s_ ? s_->query.lastInsertId() : QVariant(); }
    void detachFromResultSet() override { release(); }
    // Statements run through Db, which keeps the transaction's state; a handed-out query runs no other.
    bool reset(const QString&) override { return refuse(); }
    bool prepare(const QString&) override { return refuse(); }
    bool exec() override { return refuse(); }
    bool execBatch(bool) override { return refuse(); }

private:
    bool moved(bool ok) {
        setAt(s_->query.at());
        return ok;
    }
    bool refuse() {
        setLastError(
            QSqlError(QString(), QStringLiteral("该查询不能再执行其它语句。"), QSqlError::StatementError));
        return false;
    }
    void release() {
        if (!s_) return;
        s_->query.finish();
        s_->inUse = false;
        s_.reset();
    }

    std::shared_ptr<CachedStatement> s_;
};

}  // namespace

// The kept statements of one connection by SQL text, the most recently used first. A statement pushed
// out while a query still reads it lives on until that query lets it go.
class Db::StatementCache {
public:
    static constexpr std::size_t kCapacity = 256;

    std::shared_ptr<CachedStatement> find(const QString& sql) {
        const auto it = index_.constFind(sql);
        if (it == index_.constEnd()) return nullptr;
        lru_.splice(lru_.begin(), lru_, it.value());
        return lru_.front();
    }
    void add(std::shared_ptr<CachedStatement> s) {
        lru_.push_front(std::move(s));
        index_.insert(lru_.front()->sql, lru_.begin());
        while (lru_.size() > kCapacity) {
            index_.remove(lru_.back()->sql);
            lru_.pop_back();
        }
    }
    void remove(const QString& sql) {
        const auto it = index_.constFind(sql);
        if (it == index_.constEnd()) return;
        lru_.erase(it.value());
        index_.erase(it);
    }
    void clear() {
        index_.clear();
        lru_.clear();
        retired_.clear();
    }
    // Keeps a statement taken out of the cache until the open transaction has ended.
    void retire(std::shared_ptr<CachedStatement> s) { retired_.push_back(std::move(s)); }
    void dropRetired() { retired_.clear(); }

private:
    std::vector<std::shared_ptr<CachedStatement>> retired_;
    std::list<std::shared_ptr<CachedStatement>> lru_;
    QHash<QString, std::list<std::shared_ptr<CachedStatement>>::iterator> index_;
};

QString DbError::describe(Kind kind) {
    switch (kind) {
        case Kind::Other:
            break;
        case Kind::Locked:
            return QStringLiteral("数据正被其它程序或其它用户锁定");
        case Kind::ReadOnly:
            return QStringLiteral("数据文件或其所在文件夹为只读");
        case Kind::DiskFull:
            return QStringLiteral("磁盘空间已满");
        case Kind::NotADatabase:
            return QStringLiteral("该文件不是数据库文件");
        case Kind::Damaged:
            return QStringLiteral("数据文件已损坏");
        case Kind::CannotOpen:
            return QStringLiteral("无法打开数据文件");
        case Kind::Connection:
            return QStringLiteral("无法连接到数据库服务器");
        case Kind::Constraint:
            return QStringLiteral("数据不符合约束条件");
    }
    return {};
}

// ---- Dialect ---------------------------------------------------------------------------------

QString Dialect::likeInsensitive(const QString& column) const {
    // SQLite's LIKE already ignores case; PostgreSQL needs ILIKE.
    if (type_ == DbType::PostgreSQL) return column + QStringLiteral(" ILIKE ? ESCAPE '\\'");
    return column + QStringLiteral(" LIKE ? ESCAPE '\\'");
}

QString Dialect::keySeparator() const {
    return type_ == DbType::PostgreSQL ? QStringLiteral("chr(31)") : QStringLiteral("char(31)");
}

static QString escapeLike(const QString& s) {
    QString out;
    out.reserve(s.size() + 4);
    for (QChar c : s) {
        if (c == u'\\' || c == u'%' || c == u'_') out += u'\\';
        out += c;
    }
    return out;
}

QString Dialect::likeContains(const QString& userText) {
    return u'%' + escapeLike(userText) + u'%';
}
QString Dialect::likeStartsWith(const QString& userText) {
    return escapeLike(userText) + u'%';
}

QString Dialect::yearOf(const QString& column) const {
    if (type_ == DbType::PostgreSQL)
        return QStringLiteral("CAST(EXTRACT(YEAR FROM %1) AS INTEGER)").arg(column);
    return QStringLiteral("CAST(strftime('%Y', %1) AS INTEGER)").arg(column);
}

QString Dialect::monthOf(const QString& column) const {
    if (type_ == DbType::PostgreSQL)
        return QStringLiteral("CAST(EXTRACT(MONTH FROM %1) AS INTEGER)").arg(column);
    return QStringLiteral("CAST(strftime('%m', %1) AS INTEGER)").arg(column);
}

QString Dialect::dayText(const QString& column) const {
    if (type_ == DbType::PostgreSQL) return QStringLiteral("to_char(%1, 'YYYY-MM-DD')").arg(column);
    return QStringLiteral("strftime('%Y-%m-%d', %1)").arg(column);
}

QString Dialect::yearMonthText(const QString& column) const {
    if (type_ == DbType::PostgreSQL) return QStringLiteral("to_char(%1, 'YYYY-MM')").arg(column);
    return QStringLiteral("strftime('%Y-%m', %1)").arg(column);
}

QString Dialect::yearText(const QString& column) const {
    if (type_ == DbType::PostgreSQL) return QStringLiteral("to_char(%1, 'YYYY')").arg(column);
    return QStringLiteral("strftime('%Y', %1)").arg(column);
}

QString Dialect::roundedQuotient(const QString& n, const QString& d) {
    // q = n / d truncated; the remainder r = n % d has the sign of n. Away from zero by one when |r| is
    // more than half of |d|, or exactly half and q is odd.
    return QStringLiteral(
               "(CASE WHEN 2 * ABS(%1 % %2) > ABS(%2) OR (2 * ABS(%1 % %2) = ABS(%2) AND "
               "(%1 / %2) % 2 <> 0) THEN %1 / %2 + (CASE WHEN (%1 < 0) = (%2 < 0) THEN 1 ELSE -1 "
               "END) ELSE %1 / %2 END)")
        .arg(n, d);
}

QString Dialect::moneyAsReal(const QString& expr) const {
    if (type_ == DbType::PostgreSQL)
        return QStringLiteral("(CAST(%1 AS DOUBLE PRECISION) / 10000.0)").arg(expr);
    return QStringLiteral("(CAST(%1 AS REAL) / 10000.0)").arg(expr);
}

QString Dialect::upsert(const QString& table, const QStringList& columns, const QStringList& keyColumns) {
    QStringList marks, sets;
    for (const auto& c : columns) {
        marks << QStringLiteral("?");
        if (!keyColumns.contains(c, Qt::CaseInsensitive)) sets << c + QStringLiteral("=excluded.") + c;
    }
    QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) ON CONFLICT (%4) ")
                      .arg(table, columns.join(u','), marks.join(u','), keyColumns.join(u','));
    sql += sets.isEmpty() ? QStringLiteral("DO NOTHING") : QStringLiteral("DO UPDATE SET ") + sets.join(u',');
    return sql;
}

// ---- Db --------------------------------------------------------------------------------------

Db::Db(DbType type, QString connectionName, QString name)
    : type_(type),
      dialect_(type),
      connectionName_(std::move(connectionName)),
      name_(std::move(name)),
      statements_(std::make_unique<StatementCache>()) {}

Db::~Db() {
    {
        QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
        if (db.isOpen() && inTransaction()) rollbackAll();
        // Kept statements are released while their connection is still open (PostgreSQL deallocates
        // them on the server).
        statements_->clear();
        if (db.isOpen()) db.close();
    }
    QSqlDatabase::removeDatabase(connectionName_);
}

QSqlDatabase Db::handle() const {
    return QSqlDatabase::database(connectionName_, false);
}

std::unique_ptr<Db> Db::openSqlite(const QString& file, bool create) {
    if (!create && !QFileInfo::exists(file))
        throw DbError(QStringLiteral("文件不存在：") + file, DbError::Kind::CannotOpen);
    const QString cn = nextConnectionName();
    std::unique_ptr<Db> db(new Db(DbType::SQLite, cn, file));
    {
        QSqlDatabase h = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), cn);
        h.setDatabaseName(file);
        h.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        if (!h.open()) throw DbError(errorText(h.lastError()), sqliteKind(h.lastError()));
    }
    db->exec(QStringLiteral("PRAGMA foreign_keys=ON"));
    db->exec(QStringLiteral("PRAGMA busy_timeout=5000"));
    db->exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
    db->exec(QStringLiteral("PRAGMA synchronous=FULL"));
    // SQLite reads the file only when a statement needs it: a file that is no database, or whose
    // schema is damaged, fails here rather than at the first use.
    db->exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master"));
    return db;
}

std::unique_ptr<Db> Db::openPostgres(const PgParams& p) {
    const QString cn = nextConnectionName();
    std::unique_ptr<Db> db(new Db(DbType::PostgreSQL, cn, p.database));
    {
        QSqlDatabase h = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), cn);
        h.setHostName(p.host);
        h.setPort(p.port);
        h.setUserName(p.user);
        h.setPassword(p.password);
        h.setDatabaseName(p.database);
        h.setConnectOptions(QStringLiteral("connect_timeout=%1").arg(qMax(1, p.connectTimeoutSeconds)));
        // SUM() of a BIGINT is NUMERIC on PostgreSQL; the driver's default would turn it into a double and
        // lose money beyond 2^53 units. As text it stays exact (sqlv::toMoney reads it).
        h.setNumericalPrecisionPolicy(QSql::HighPrecision);
        if (!h.open()) throw DbError(errorText(h.lastError()), postgresOpenKind(h.lastError()));
    }
    db->pg_ = p;
    db->exec(QStringLiteral("SET client_min_messages TO WARNING"));
    const QString collation = db->scalar(QStringLiteral("SHOW lc_collate")).toString();
    db->dialect_ =
        Dialect(DbType::PostgreSQL, collation == QLatin1String("C") || collation == QLatin1String("POSIX"));
    return db;
}

std::unique_ptr<Db> Db::openAnother() const {
    return type_ == DbType::SQLite ? openSqlite(name_) : openPostgres(pg_);
}

void Db::raise(const QSqlError& error) {
    const QString message = errorText(error);
    const DbError::Kind kind = errorKind(type_, error);
    if (inTransaction()) {
        Level& s = levels_[scope()];
        if (s.failure.isEmpty()) {
            s.failure = message.isEmpty() ? QStringLiteral("?") : message;
            s.failureKind = kind;
        }
    }
    throw DbError(message, kind);
}

void Db::refuseAfterFailure() const {
    if (!inTransaction()) return;
    const Level& s = levels_[scope()];
    if (!s.failure.isEmpty())
        throw DbError(QStringLiteral("事务中已有语句失败，其后的语句不再执行：") + s.failure, s.failureKind);
}

QSqlQuery Db::newQuery() const {
    QSqlQuery q(handle());
    // QPSQL streams a forward-only query's rows one at a time, and the next statement on the connection
    // discards the rest: a loop that runs statements while it reads would end early without an
    // error. Its rows are therefore fetched as a whole; SQLite reads each statement on its own.
    q.setForwardOnly(type_ == DbType::SQLite);
    return q;
}

QSqlQuery Db::exec(const QString& sql, const QVariantList& binds) {
    refuseAfterFailure();
    if (binds.isEmpty()) {
        QSqlQuery q = newQuery();
        if (!q.exec(sql)) raise(q.lastError());
        if (changesSchema(sql)) statements_->clear();
        return q;
    }
    std::shared_ptr<CachedStatement> s = statements_->find(sql);
    if (s && s->inUse) {
        // A query handed out earlier still reads the kept statement: this run gets one of its own.
        QSqlQuery q = newQuery();
        if (!q.prepare(sql)) raise(q.lastError());
        for (int i = 0; i < binds.size(); ++i) q.bindValue(i, binds.at(i));
        if (!q.exec()) raise(q.lastError());
        return q;
    }
    if (!s) {
        s = std::make_shared<CachedStatement>();
        s->sql = sql;
        s->query = newQuery();
        if (!s->query.prepare(sql)) raise(s->query.lastError());
        statements_->add(s);
    }
    for (int i = 0; i < binds.size(); ++i) s->query.bindValue(i, binds.at(i));
    if (!s->query.exec()) {
        const QSqlError error = s->query.lastError();
        // Prepared again at its next use: a statement whose plan no longer fits the schema would fail
        // for good. Inside a transaction it is destroyed when the transaction ends, because
        // PostgreSQL refuses to deallocate it while a failed transaction is open.
        statements_->remove(sql);
        s->query.finish();
        if (inTransaction()) statements_->retire(s);
        raise(error);
    }
    s->inUse = true;
    return QSqlQuery(new CachedResult(std::move(s)));
}

int Db::execAffected(const QString& sql, const QVariantList& binds) {
    QSqlQuery q = exec(sql, binds);
    return q.numRowsAffected();
}

QVariant Db::scalar(const QString& sql, const QVariantList& binds) {
    QSqlQuery q = exec(sql, binds);
    if (q.next()) return q.value(0);
    return {};
}

bool Db::exists(const QString& sql, const QVariantList& binds) {
    QSqlQuery q = exec(sql, binds);
    return q.next();
}

qint64 Db::insertReturningId(const QString& sql, const QVariantList& binds) {
    QSqlQuery q = exec(sql, binds);
    if (!q.next()) throw DbError(QStringLiteral("插入后没有返回新记录的编号。"));
    return q.value(0).toLongLong();
}

void Db::execScript(const QString& script) {
    const auto parts = script.split(u';', Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        const QString stmt = part.trimmed();
        if (!stmt.isEmpty()) exec(stmt);
    }
}

// ---- transactions ----------------------------------------------------------------------------

void Db::control(const QString& sql) {
    refuseAfterFailure();
    QSqlQuery q(handle());
    if (!q.exec(sql)) raise(q.lastError());
}

std::size_t Db::scope() const {
    std::size_t i = levels_.size() - 1;
    while (i > 0 && levels_[i].savepoint.isEmpty()) --i;
    return i;
}

quint64 Db::openLevel(Nesting nesting) {
    Level level;
    level.id = ++nextLevelId_;
    if (levels_.empty()) {
        control(type_ == DbType::SQLite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
    } else if (nesting == Nesting::Savepoint) {
        // Named after its depth: unique among the open levels, and never taken from outside.
        level.savepoint = QStringLiteral("zv_sp%1").arg(levels_.size());
        control(QStringLiteral("SAVEPOINT ") + level.savepoint);
    } else {
        level.joined = true;
    }
    levels_.push_back(std::move(level));
    return levels_.back().id;
}

void Db::beginWrite(Nesting nesting) {
    openLevel(nesting);
}

void Db::commit() {
    if (levels_.empty()) throw DbError(QStringLiteral("没有进行中的事务。"));
    commitLevel(levels_.back().id);
}

void Db::rollback() {
    if (!levels_.empty()) endInnermost();
}

void Db::commitLevel(quint64 id) {
    if (std::none_of(levels_.begin(), levels_.end(), [id](const Level& l) { return l.id == id; }))
        throw DbError(QStringLiteral("事务已经结束。"));
    // Levels opened inside this one and still open end without commit.
    while (levels_.back().id != id) endInnermost();

    const bool outermost = levels_.size() == 1;
    if (levels_.back().joined) {
        const Level& s = levels_[scope()];
        const QString failure = s.failure;
        const DbError::Kind kind = s.failureKind;
        levels_.pop_back();
        if (!failure.isEmpty()) throw DbError(QStringLiteral("事务中有语句失败，不能提交：") + failure, kind);
        return;
    }

    const Level level = levels_.back();
    if (!level.failure.isEmpty() || level.incomplete) {
        endInnermost();
        if (!level.failure.isEmpty())
            throw DbError((outermost ? QStringLiteral("事务中有语句失败，全部修改已撤销：")
                                     : QStringLiteral("事务中有语句失败，这部分修改已撤销：")) +
                              level.failure,
                          level.failureKind);
        throw DbError(outermost ? QStringLiteral("事务中有一部分操作未完成，全部修改已撤销。")
                                : QStringLiteral("事务中有一部分操作未完成，这部分修改已撤销。"));
    }
    if (outermost) {
        QSqlQuery q(handle());
        if (!q.exec(QStringLiteral("COMMIT"))) {
            // Nothing was committed; make sure nothing stays open either.
            const QSqlError error = q.lastError();
            rollbackAll();
            throw DbError(errorText(error), errorKind(type_, error));
        }
        const QList<Change> committed = level.changes;
        levels_.clear();
        statements_->dropRetired();
        ChangeHub::instance().deliver(this, committed);
        return;
    }
    try {
        control(QStringLiteral("RELEASE SAVEPOINT ") + level.savepoint);
    } catch (...) {
        endInnermost();
        throw;
    }
    levels_.pop_back();
    // The savepoint's work now belongs to the scope around it, and so do its notices.
    levels_[scope()].changes += level.changes;
}

void Db::announce(const QString& table, const QString& key) {
    if (levels_.empty()) {
        ChangeHub::instance().deliver(this, {Change{table, key}});
        return;
    }
    levels_[scope()].changes << Change{table, key};
}

void Db::endLevel(quint64 id) noexcept {
    if (std::none_of(levels_.begin(), levels_.end(), [id](const Level& l) { return l.id == id; })) return;
    while (levels_.back().id != id) endInnermost();
    endInnermost();
}

void Db::endInnermost() noexcept {
    if (levels_.size() == 1) {
        rollbackAll();
        return;
    }
    const Level level = levels_.back();
    levels_.pop_back();
    if (level.joined) {
        levels_[scope()].incomplete = true;
        return;
    }
    try {
        QSqlQuery q(handle());
        if (q.exec(QStringLiteral("ROLLBACK TO SAVEPOINT ") + level.savepoint) &&
            q.exec(QStringLiteral("RELEASE SAVEPOINT ") + level.savepoint))
            return;
        // The work could not be undone on its own (SQLite may already have rolled the whole
        // transaction back after a full disk or an I/O error): the transaction can only roll back.
        Level& s = levels_[scope()];
        if (s.failure.isEmpty()) {
            const QString message = errorText(q.lastError());
            s.failure = message.isEmpty() ? QStringLiteral("?") : message;
            s.failureKind = errorKind(type_, q.lastError());
        }
    } catch (...) {
        levels_[scope()].incomplete = true;
    }
}

void Db::rollbackAll() noexcept {
    levels_.clear();
    try {
        QSqlQuery q(handle());
        q.exec(QStringLiteral("ROLLBACK"));
        statements_->dropRetired();
    } catch (...) {
    }
}

WriteTransaction::WriteTransaction(Db& db, Nesting nesting) : db_(db), level_(db.openLevel(nesting)) {}

WriteTransaction::~WriteTransaction() {
    if (!done_) db_.endLevel(level_);
}

void WriteTransaction::commit() {
    done_ = true;
    db_.commitLevel(level_);
}

// ---- values ----------------------------------------------------------------------------------

namespace sqlv {

QVariant money(Money m) {
    return QVariant::fromValue<qlonglong>(m.raw());
}
QVariant boolean(bool b) {
    return QVariant::fromValue<int>(b ? 1 : 0);
}
QVariant dateTime(const QDateTime& dt) {
    return dt.isValid() ? QVariant(dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))) : QVariant();
}
QVariant date(const QDate& d) {
    return d.isValid() ? QVariant(d.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00"))
                       : QVariant();
}
QVariant text(const QString& s) {
    return s.isNull() ? QVariant(QStringLiteral("")) : QVariant(s);
}
QVariant code20(const QString& s) {
    return text(s.left(20));
}

Money toMoney(const QVariant& v) {
    if (v.isNull() || !v.isValid()) return Money();
    // A value a list model has read already.
    if (v.metaType() == QMetaType::fromType<Money>()) return v.value<Money>();
    bool ok = false;
    qlonglong raw = v.toLongLong(&ok);
    if (!ok && v.typeId() == QMetaType::QString) {
        // PostgreSQL NUMERIC text, e.g. "1500.0000000000000000" from SUM(a) / 2: rounded half to even
        // to whole raw units.
        const QString s = v.toString().trimmed();
        const qsizetype dot = s.indexOf(u'.');
        const QString frac = dot < 0 ? QString() : s.mid(dot + 1);
        bool fracOk = true;
        for (QChar c : frac) fracOk = fracOk && c.isDigit();
        raw = s.left(dot).toLongLong(&ok);
        ok = ok && dot > 0 && fracOk && s.left(dot) != QLatin1String("-");
        if (ok && !frac.isEmpty() && frac.at(0) >= u'5') {
            const bool exactHalf = frac.at(0) == u'5' && frac.mid(1).count(u'0') == frac.size() - 1;
            if (!exactHalf || (raw % 2) != 0) {
                const bool negative = s.startsWith(u'-');
                if (raw == (negative ? INT64_MIN : INT64_MAX))
                    ok = false;
                else
                    raw += negative ? -1 : 1;
            }
        }
    }
    if (!ok) throw DbError(QStringLiteral("金额字段的值不是整数：") + v.toString());
    return Money::fromRaw(raw);
}

bool toBool(const QVariant& v) {
    return !v.isNull() && v.toLongLong() != 0;
}

namespace {

// The stored form "yyyy-MM-dd HH:mm:ss", read digit by digit: lists read it for every row shown, and
// the general parser costs several microseconds a value. Anything else gives an invalid result.
QDateTime storedDateTime(QStringView s) {
    if (s.size() != 19 || s[4] != u'-' || s[7] != u'-' || s[10] != u' ' || s[13] != u':' || s[16] != u':')
        return {};
    int parts[6];
    const int starts[6] = {0, 5, 8, 11, 14, 17};
    const int lengths[6] = {4, 2, 2, 2, 2, 2};
    for (int p = 0; p < 6; ++p) {
        int n = 0;
        for (int i = starts[p]; i < starts[p] + lengths[p]; ++i) {
            const char16_t c = s[i].unicode();
            if (c < u'0' || c > u'9') return {};
            n = n * 10 + (c - u'0');
        }
        parts[p] = n;
    }
    const QDate date(parts[0], parts[1], parts[2]);
    const QTime time(parts[3], parts[4], parts[5]);
    if (!date.isValid() || !time.isValid()) return {};
    return QDateTime(date, time);
}

}  // namespace

QDateTime toDateTime(const QVariant& v) {
    if (v.isNull() || !v.isValid()) return {};
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime();
    if (v.typeId() == QMetaType::QDate) return QDateTime(v.toDate(), QTime(0, 0));
    const QString s = v.toString().trimmed();
    if (QDateTime quick = storedDateTime(s); quick.isValid()) return quick;
    QDateTime dt = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!dt.isValid()) dt = QDateTime::fromString(s, Qt::ISODate);
    if (!dt.isValid()) {
        const QDate d = QDate::fromString(s.left(10), QStringLiteral("yyyy-MM-dd"));
        if (d.isValid()) dt = QDateTime(d, QTime(0, 0));
    }
    return dt;
}

QDate toDate(const QVariant& v) {
    return toDateTime(v).date();
}

}  // namespace sqlv

}  // namespace zv
