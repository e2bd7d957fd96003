/*
 * Creates, lists and upgrades account sets, either local or on a PostgreSQL server. Server work
 * uses the maintenance database postgres to check for and create databases, and the list database
 * kServerListDatabase, wrapped by AccountSetList, to read and add rows. openServerListForWrite
 * first makes sure that database and its table exist. createServerAccountSet checks the name and
 * note, creates the database, builds its schema and adds its list row, dropping the database again
 * when a later step fails. Every DbError is reported as AccountSetError.
 */
#include "app/SetAdmin.h"

#include "app/AppPaths.h"
#include "app/Connections.h"
#include "schema/Schema.h"

namespace zv {

namespace {

// Only host, port and user are copied; each call names the database to connect to.
PgParams params(const ServerTarget& s, const QString& database) {
    PgParams p;
    p.host = s.host;
    p.port = s.port;
    p.user = s.user;
    p.database = database;
    return p;
}

// Embedded quotes are doubled and the whole is wrapped in quotes, so a"b becomes "a""b". That text
// can then be spliced into CREATE and DROP DATABASE, which cannot take a bound identifier.
QString quotedIdentifier(const QString& name) {
    QString q = name;
    q.replace(u'"', QStringLiteral("\"\""));
    return u'"' + q + u'"';
}

// Account sets and the list are created with byte-order collation: comparisons and ORDER BY on codes
// follow the bytes, as on SQLite, and a range look-up on a code (>= 'SP' AND < 'SQ') can use the
// column's ordinary index. The character classification stays the server's, so that ILIKE still
// ignores case.
void createDatabase(Db& admin, const QString& name) {
    // template0 is needed because PostgreSQL accepts a collation different from the template's
    // only when copying template0.
    admin.exec(QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' LC_COLLATE 'C' TEMPLATE template0")
                   .arg(quotedIdentifier(name)));
}

bool databaseExists(Db& admin, const QString& name) {
    return admin.exists(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = ?"), {name});
}

std::unique_ptr<Db> openServerListForWrite(const ServerTarget& server) {
    {
        // The admin connection sits in its own block, so it is closed before the list database is
        // opened.
        auto admin = Db::openPostgres(params(server, QStringLiteral("postgres")));
        if (!databaseExists(*admin, kServerListDatabase)) {
            // A failed CREATE is accepted only when the database exists afterwards, as happens
            // when two administrators run this at once; otherwise the error is rethrown.
            try {
                createDatabase(*admin, kServerListDatabase);
            } catch (const DbError&) {
                // Another administrator may have created it a moment ago.
                if (!databaseExists(*admin, kServerListDatabase)) throw;
            }
        }
    }
    auto db = Db::openPostgres(params(server, kServerListDatabase));
    try {
        // A failing ensureTable is likewise accepted only when the table exists. The name is
        // matched in lower case, the form PostgreSQL catalogues list unquoted names in.
        AccountSetList::ensureTable(*db);
    } catch (const DbError&) {
        if (!db->exists(
                QStringLiteral("SELECT 1 FROM information_schema.tables WHERE table_name = 'multidbtable'")))
            throw;
    }
    return db;
}

}  // namespace

// The last colon splits host from port. "db.local:6543" gives port 6543 and "db.local" keeps 5432,
// while "db.local:", "db.local:x" and ports outside 1 to 65535 fail. out is written even when the
// result is false.
bool parseServer(const QString& text, ServerTarget* out) {
    const QString t = text.trimmed();
    const int colon = t.lastIndexOf(u':');
    if (colon < 0) {
        out->host = t;
        out->port = 5432;
        return !t.isEmpty();
    }
    bool ok = false;
    out->host = t.left(colon);
    out->port = t.mid(colon + 1).toInt(&ok);
    return ok && !out->host.isEmpty() && out->port > 0 && out->port < 65536;
}

void createServerAccountSet(const ServerTarget& server, const QString& name, const QString& note,
                            const QString& password) {
    const QString problem = accountSetNameProblem(name, true);
    if (!problem.isEmpty()) throw AccountSetError(problem);
    if (const QString noteProblem = accountSetNoteProblem(note); !noteProblem.isEmpty())
        throw AccountSetError(noteProblem);
    try {
        AccountSetList list(openServerListForWrite(server));
        // A row in the list and an existing database each block the name with their own message,
        // before anything is created.
        if (list.contains(name)) throw AccountSetError(QStringLiteral("账套列表中已有该账套，请重新输入。"));
        {
            auto admin = Db::openPostgres(params(server, QStringLiteral("postgres")));
            if (databaseExists(*admin, name))
                throw AccountSetError(QStringLiteral("服务器上已有同名数据库，请重新输入。"));
            createDatabase(*admin, name);
        }
        // Without its schema or its list row the database could never be chosen, and it would block the
        // name: it goes again.
        try {
            {
                // The set's connection is closed at the end of this block, before the list row is
                // added.
                auto db = Db::openPostgres(params(server, name));
                schema::createAccountSet(*db);
            }
            list.addRow(name, note, password);
        } catch (...) {
            auto admin = Db::openPostgres(params(server, QStringLiteral("postgres")));
            admin->exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(quotedIdentifier(name)));
            throw;
        }
    } catch (const DbError& e) {
        // An AccountSetError thrown inside passes through untouched; only DbError is wrapped with
        // the creation message.
        throw AccountSetError(QStringLiteral("建立账套失败。") + e.message());
    }
}

QList<AccountSetRow> listServerAccountSets(const ServerTarget& server) {
    try {
        auto admin = Db::openPostgres(params(server, QStringLiteral("postgres")));
        // A server without the list database simply has no sets: the result is an empty list, not
        // an error.
        if (!databaseExists(*admin, kServerListDatabase)) return {};
        AccountSetList list(Db::openPostgres(params(server, kServerListDatabase)));
        return list.rows();
    } catch (const DbError& e) {
        throw AccountSetError(QStringLiteral("读取账套列表失败：") + e.message());
    }
}

// before starts at 0 and returns whatever version openLocalSet reports through the pointer.
int upgradeLocalAccountSet(const AppPaths& paths, const QString& name) {
    int before = 0;
    openLocalSet(paths, name, SetOpen::Upgrade, &before);
    return before;
}

int upgradeServerAccountSet(const ServerTarget& server, const QString& name) {
    int before = 0;
    openServerSet(params(server, name), SetOpen::Upgrade, &before);
    return before;
}

}  // namespace zv
