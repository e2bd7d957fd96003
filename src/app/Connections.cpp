/*
 * Opens account sets and account-set lists, either as local SQLite files or on a PostgreSQL
 * server, and turns each failure into an error text. openLocalSet and openServerSet connect and
 * then call finishOpen. finishOpen runs the integrity check where the mode needs it and reads the
 * stamped version. It then refuses the set, returns at once for Check, or upgrades the set through
 * schema::openAccountSet. ConnToAccess and ConnToMSSQL2000 wrap the two opens in the window's
 * fixed messages. serverAddress and serverParams build connection values from the settings, and
 * readOnlyReason tests whether a set can be written.
 */
#include "app/Connections.h"

#include "app/ServerLookup.h"
#include "schema/Schema.h"
#include "services/SysSettings.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace zv {

namespace {
const QString kCrLf = QStringLiteral("\r\n");
}  // namespace

QString serverAddress(const settings::Settings& ini, ServerPurpose purpose) {
    // LinkFlag 1 uses ServerIP as it stands; any other value asks lookupServerAddress, with the
    // purpose mapped one to one.
    if (ini.LinkFlag() == 1) return ini.ServerIP().trimmed();
    return lookupServerAddress(ini, purpose == ServerPurpose::ListDatabase ? LookupPurpose::ListDatabase
                                                                           : LookupPurpose::AccountSet);
}

PgParams serverParams(const settings::Settings& ini, const QString& address, const QString& database) {
    PgParams p;
    p.host = address.trimmed();
    // toInt gives 0 for a blank or non-numeric port.
    p.port = ini.ServerPort().trimmed().toInt();
    p.user = ini.LoginNetName().trimmed();
    p.password = ini.PWD().trimmed();
    p.database = database.trimmed();
    return p;
}

// ---- opening account sets ----------------------------------------------------------------------

SetOpenError::SetOpenError(Reason reason, QString where, QString cause, QString detail)
    : AccountSetError((cause.isEmpty() ? QString() : cause + QStringLiteral("。")) + where +
                      (detail.isEmpty() ? QString() : QStringLiteral("。数据库信息：") + detail)),
      reason_(reason),
      where_(std::move(where)),
      cause_(std::move(cause)),
      detail_(std::move(detail)) {}

QString SetOpenError::details() const {
    QStringList lines;
    // The cause line appears only when there is a cause; the where line is always present.
    if (!cause_.isEmpty()) lines << QStringLiteral("原因：") + cause_;
    lines << where_;
    if (!detail_.isEmpty()) lines << QStringLiteral("数据库信息：") + detail_;
    return lines.join(kCrLf);
}

namespace {

using Reason = SetOpenError::Reason;

QString causeOf(const DbError& e) {
    return DbError::describe(e.kind());
}

// After the connection: the integrity check (when asked for), the version, the upgrade.
void finishOpen(Db& db, SetOpen mode, const QString& where, int* versionBefore) {
    // SQLite only, and skipped in Work mode; Check and Upgrade always run it.
    if (mode != SetOpen::Work && db.type() == DbType::SQLite) {
        // The full check rather than quick_check: it also compares every index with its table, and
        // even large account sets take only seconds.
        QStringList found;
        try {
            // integrity_check returns a single row "ok", or one row per problem found.
            QSqlQuery q = db.exec(QStringLiteral("PRAGMA integrity_check"));
            while (q.next()) found << q.value(0).toString();
        } catch (const DbError& e) {
            // A check that cannot even run goes into the same list, so it becomes a Damaged
            // refusal and not a Database one.
            found << e.message();
        }
        if (found != QStringList{QStringLiteral("ok")}) {
            for (QString& line : found) line = line.simplified();
            // Long results are cut: 12 findings become the first 5 followed by "……".
            if (found.size() > 5) found = found.mid(0, 5) << QStringLiteral("……");
            throw SetOpenError(Reason::Damaged, where, DbError::describe(DbError::Kind::Damaged),
                               QStringLiteral("完整性检查未通过：") + found.join(QStringLiteral("；")));
        }
    }
    const int version = schema::storedVersion(db);
    // versionBefore is filled before any refusal, so a caller sees the version even when the set
    // is refused as Newer or Older.
    if (versionBefore) *versionBefore = version;
    // A version of zero or less means the set carries no stamp of this program.
    if (version <= 0)
        throw SetOpenError(Reason::NotAccountSet, where,
                           db.type() == DbType::SQLite ? QStringLiteral("该文件不是本软件的账套数据库")
                                                       : QStringLiteral("该数据库不是本软件的账套"),
                           QString());
    if (version > schema::kSchemaVersion)
        throw SetOpenError(
            Reason::Newer, where,
            QStringLiteral("该账套由更新版本的软件建立（数据版本 %1），请升级本软件后再打开").arg(version),
            QString());
    // Check returns here without writing; Work and Upgrade go on to openAccountSet.
    if (mode == SetOpen::Check) {
        if (version < schema::kSchemaVersion)
            throw SetOpenError(Reason::Older, where,
                               QStringLiteral("账套的数据版本 %1 低于本软件的版本 %2，需要先升级")
                                   .arg(version)
                                   .arg(schema::kSchemaVersion),
                               QString());
        return;
    }
    try {
        schema::openAccountSet(db);
    } catch (const schema::SchemaError& e) {
        // A schema refusal is reported as NotAccountSet, with its message as the cause.
        throw SetOpenError(Reason::NotAccountSet, where, e.message(), QString());
    }
}

// True when the file starts like an SQLite database (an empty file counts: SQLite treats it as an
// empty database).
bool looksLikeSqlite(const QString& file) {
    QFile f(file);
    // An unreadable file passes this test, so that the later open reports SQLite's own reason.
    if (!f.open(QIODevice::ReadOnly)) return true;  // let SQLite report why it cannot be read
    const QByteArray head = f.read(16);
    // The 16 bytes are compared in full, including the trailing NUL.
    return head.isEmpty() || head == QByteArray("SQLite format 3\0", 16);
}

}  // namespace

std::unique_ptr<Db> openLocalSet(const AppPaths& paths, const QString& accountSetName, SetOpen mode,
                                 int* versionBefore) {
    const QString name = accountSetName.trimmed();
    // A name that could not be a file name never names a file here.
    if (!accountSetNameProblem(name).isEmpty())
        throw SetOpenError(Reason::Missing, QStringLiteral("账套名称：") + name,
                           QStringLiteral("该名称不能作为账套名称"), QString());
    const QString file = paths.accountSetFile(name);
    const QString where = QStringLiteral("账套文件：") + file;
    // isFile is false for a folder too, so a folder with the set's name counts as Missing.
    if (!QFileInfo(file).isFile())
        throw SetOpenError(Reason::Missing, where, QStringLiteral("账套文件不存在"), QString());
    // A file with a foreign header is refused before SQLite opens it.
    if (!looksLikeSqlite(file))
        throw SetOpenError(Reason::NotAccountSet, where, DbError::describe(DbError::Kind::NotADatabase),
                           QString());
    try {
        auto db = Db::openSqlite(file);
        finishOpen(*db, mode, where, versionBefore);
        return db;
    } catch (const DbError& e) {
        // Only DbError is wrapped here; a SetOpenError thrown by finishOpen is not a DbError and
        // passes through unchanged.
        throw SetOpenError(Reason::Database, where, causeOf(e), e.message());
    }
}

std::unique_ptr<Db> openServerSet(const PgParams& params, SetOpen mode, int* versionBefore) {
    const QString where =
        QStringLiteral("账套：%1（服务器 %2:%3）").arg(params.database, params.host).arg(params.port);
    try {
        auto db = Db::openPostgres(params);
        finishOpen(*db, mode, where, versionBefore);
        return db;
    } catch (const DbError& e) {
        throw SetOpenError(Reason::Database, where, causeOf(e), e.message());
    }
}

std::unique_ptr<Db> ConnToAccess(const AppPaths& paths, const QString& accountSetName) {
    try {
        return openLocalSet(paths, accountSetName, SetOpen::Work);
    } catch (const SetOpenError& e) {
        // Only Missing gets the missing-file text; every other reason gets the generic text
        // followed by details().
        if (e.reason() == Reason::Missing)
            throw AccountSetError(QStringLiteral("账套文件不存在，不能启动应用程序！请您与软件开发商联系 ") +
                                  kMakerWebAddress + QStringLiteral("。"));
        throw AccountSetError(QStringLiteral("连接系统数据库发生错误，不能启动应用程序，请您重新启动！") +
                              kCrLf + e.details());
    }
}

std::unique_ptr<Db> ConnToMSSQL2000(const settings::Settings& ini, const QString& accountSetName,
                                    const ProgressFn& progress) {
    if (progress) progress(QStringLiteral("正在连接指定账套..."));
    const QString failed = QStringLiteral("连接到指定账套失败，请正确配置服务器信息。") + kCrLf;
    PgParams params;
    try {
        // A failing address lookup ends up as the same fixed text followed by its message.
        params = serverParams(ini, serverAddress(ini, ServerPurpose::AccountSet), accountSetName);
    } catch (const Error& e) {
        throw AccountSetError(failed + e.message());
    }
    try {
        return openServerSet(params, SetOpen::Work);
    } catch (const SetOpenError& e) {
        throw AccountSetError(failed + e.details());
    }
}

QString readOnlyReason(Db& db) {
    if (db.type() == DbType::PostgreSQL) {
        try {
            // The session counts as read-only only when the server answers "on"; if the query
            // fails, the set is treated as writable.
            if (db.scalar(QStringLiteral("SHOW transaction_read_only")).toString() == QLatin1String("on"))
                return QStringLiteral("数据库服务器只允许读取该数据库");
        } catch (const DbError&) {
        }
        return {};
    }
    try {
        // The current user_version is written back unchanged, so a write succeeds only where
        // writing is allowed.
        const int version = db.scalar(QStringLiteral("PRAGMA user_version")).toInt();
        db.beginWrite();
        // Rewrites the header with the value it holds: a real write (and journal), no change.
        db.exec(QStringLiteral("PRAGMA user_version = %1").arg(version));
        db.rollback();
        return {};
    } catch (const DbError& e) {
        db.rollback();
        const QString text = e.message().toLower();
        // A failure counts as read-only by its kind or by its message text; for example, "attempt
        // to write a readonly database" matches "readonly".
        const bool readOnly = e.kind() == DbError::Kind::ReadOnly || e.kind() == DbError::Kind::CannotOpen ||
                              text.contains(QLatin1String("readonly")) ||
                              text.contains(QLatin1String("read-only")) ||
                              text.contains(QLatin1String("unable to open"));
        if (!readOnly) return {};  // locked by another program and the like: not this warning's business
        return QStringLiteral("数据库信息：") + e.message();
    }
}

std::unique_ptr<AccountSetList> openLocalList(const AppPaths& paths) {
    const QString file = paths.listDatabaseFile();
    // A missing list file is refused here rather than created; prepareHome is what creates it.
    if (!QFileInfo::exists(file))
        throw AccountSetError(QStringLiteral("账套管理文件不存在，不能启动应用程序！"));
    try {
        auto db = Db::openSqlite(file);
        // ensureTable adds the table when the file has none.
        AccountSetList::ensureTable(*db);
        return std::make_unique<AccountSetList>(std::move(db));
    } catch (const DbError& e) {
        throw AccountSetError(QStringLiteral("连接失败：") +
                              dbErrorDetails(e, QStringLiteral("账套列表文件：") + file));
    }
}

std::unique_ptr<AccountSetList> openServerList(const settings::Settings& ini, const ProgressFn& progress) {
    QString address;
    try {
        // LinkFlag 1 skips the "resolving" progress step.
        if (ini.LinkFlag() == 1) {
            address = ini.ServerIP().trimmed();
        } else {
            if (progress) progress(QStringLiteral("正在解析远程服务器..."));
            address = serverAddress(ini, ServerPurpose::ListDatabase);
        }
        if (progress) progress(QStringLiteral("正在联接到远程服务器..."));
        // The server's list is created by zorvanctl; the program only reads and writes its rows.
        auto db = Db::openPostgres(serverParams(ini, address, kServerListDatabase));
        return std::make_unique<AccountSetList>(std::move(db));
    } catch (const Error& e) {
        const QString where = QStringLiteral("账套列表：%1（服务器 %2:%3）")
                                  .arg(kServerListDatabase, address)
                                  .arg(ini.ServerPort().trimmed());
        throw AccountSetError(QStringLiteral("连接到远程服务器失败，请点击【确定】按钮，配置服务器信息。") +
                              dbErrorDetails(e, where));
    }
}

}  // namespace zv
