#pragma once

#include "services/Db.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace zvtest {

// The engine a "_db" test runs on: ZORVAN_TEST_ENGINE=sqlite|pg (CTest sets it).
zv::DbType engine();
QString engineName();

// The throw-away PostgreSQL cluster of scripts/test (ZORVAN_TEST_PGHOST, _PGPORT, _PGUSER,
// _PGPASSWORD), connected to its "postgres" database. Throws when the variables are missing, so that a
// test that needs the server fails loudly instead of passing without it.
zv::PgParams pgAdminParams();

// A new, empty database on the current engine: an SQLite file inside dir, or a PostgreSQL database
// with a unique name that is dropped when the process ends.
std::unique_ptr<zv::Db> openFreshDb(const QTemporaryDir& dir);

// Copies a folder with everything in it (files keep their permissions); false when anything fails.
// Tests prepare a home or an account set once and give each case a copy of it.
bool copyTree(const QString& from, const QString& to);

// Creates an empty PostgreSQL database with a unique name and returns its name; dropped at exit.
// collation: byte order by default, as account sets are created with.
QString createPgDatabase(const QString& collation = QStringLiteral("C"));

}  // namespace zvtest
