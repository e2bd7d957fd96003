/*
 * Gives each test a database on the engine chosen by the environment: an SQLite file inside the
 * test's temporary folder, or a newly created PostgreSQL database on the cluster described by the
 * ZORVAN_TEST_PG variables. Each PostgreSQL database it creates is recorded in g_created, and
 * dropCreated drops them all once the process shuts down. copyTree lets a test prepare a folder
 * once and give each case its own copy. pgAdminParams has to succeed before any PostgreSQL
 * database can be created or opened.
 */
#include "TestSupport.h"

#include "services/PasswordHash.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringList>

#include <mutex>

namespace zvtest {

namespace {

// Names of the PostgreSQL databases created by this process; dropCreated drops them and then
// empties the list.
QStringList g_created;

// Every test program linking this file hashes passwords at the smallest cost (see PasswordHash.h).
const bool g_cheapHashes = (zv::useMinimalPasswordCostForTests(), true);

// Any exception from connecting or dropping is swallowed, so an unreachable server at shutdown
// leaves the databases in place rather than aborting the exit.
void dropCreated() {
    if (g_created.isEmpty()) return;
    try {
        auto admin = zv::Db::openPostgres(pgAdminParams());
        for (const QString& name : std::as_const(g_created))
            admin->exec(QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(name));
    } catch (...) {
    }
    g_created.clear();
}

}  // namespace

// Only the exact value "pg" selects PostgreSQL; an unset variable or any other text means SQLite.
zv::DbType engine() {
    return qEnvironmentVariable("ZORVAN_TEST_ENGINE") == QLatin1String("pg") ? zv::DbType::PostgreSQL
                                                                             : zv::DbType::SQLite;
}

QString engineName() {
    return engine() == zv::DbType::PostgreSQL ? QStringLiteral("pg") : QStringLiteral("sqlite");
}

zv::PgParams pgAdminParams() {
    zv::PgParams p;
    p.host = qEnvironmentVariable("ZORVAN_TEST_PGHOST");
    p.port = qEnvironmentVariable("ZORVAN_TEST_PGPORT").toInt();
    p.user = qEnvironmentVariable("ZORVAN_TEST_PGUSER");
    p.password = qEnvironmentVariable("ZORVAN_TEST_PGPASSWORD");
    p.database = QStringLiteral("postgres");
    // toInt gives 0 for an unset or non-numeric port, so this check catches both.
    if (p.host.isEmpty() || p.port <= 0 || p.user.isEmpty())
        throw zv::DbError(QStringLiteral(
            "PostgreSQL test cluster not configured: run the tests through scripts/test "
            "(ZORVAN_TEST_PGHOST, ZORVAN_TEST_PGPORT, ZORVAN_TEST_PGUSER, ZORVAN_TEST_PGPASSWORD)."));
    return p;
}

QString createPgDatabase(const QString& collation) {
    // Dropped while the application object still exists: Qt's SQL plug-ins are gone after it.
    static std::once_flag once;
    // Registered on the first call only, so dropCreated runs once however many databases are made.
    std::call_once(once, [] { qAddPostRoutine(dropCreated); });
    // The name joins the process id with a random number below 10^9, for example
    // zvt_4321_123456789, so parallel test processes do not clash. It is quoted in the SQL.
    const QString name = QStringLiteral("zvt_%1_%2")
                             .arg(QCoreApplication::applicationPid())
                             .arg(QRandomGenerator::global()->generate64() % 1000000000ULL);
    auto admin = zv::Db::openPostgres(pgAdminParams());
    // Collation names are fixed texts of the tests, never outside input.
    admin->exec(QStringLiteral("CREATE DATABASE \"%1\" ENCODING 'UTF8' LC_COLLATE '%2' TEMPLATE template0")
                    .arg(name, collation));
    // Added only after the CREATE call returns, so the exit routine drops only databases that were
    // created.
    g_created << name;
    return name;
}

// Recurses into subfolders and includes hidden entries. It stops at the first failure and leaves a
// partial copy behind, and QFile::copy refuses to overwrite a file that already exists.
bool copyTree(const QString& from, const QString& to) {
    const QDir source(from);
    if (!source.exists() || !QDir().mkpath(to)) return false;
    for (const QFileInfo& entry :
         source.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        const QString target = to + u'/' + entry.fileName();
        if (entry.isDir() ? !copyTree(entry.filePath(), target) : !QFile::copy(entry.filePath(), target))
            return false;
    }
    return true;
}

std::unique_ptr<zv::Db> openFreshDb(const QTemporaryDir& dir) {
    if (engine() == zv::DbType::SQLite) {
        // The counter is shared by all calls in the process, so each call gets a new name such as
        // t1.db, then t2.db, even within the same folder.
        static int n = 0;
        return zv::Db::openSqlite(QDir(dir.path()).filePath(QStringLiteral("t%1.db").arg(++n)), true);
    }
    zv::PgParams p = pgAdminParams();
    p.database = createPgDatabase();
    return zv::Db::openPostgres(p);
}

}  // namespace zvtest
