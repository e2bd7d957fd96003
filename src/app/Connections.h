#pragma once

#include "app/AccountSets.h"
#include "app/AppPaths.h"
#include "services/Common.h"
#include "services/Db.h"

#include <functional>
#include <memory>

namespace zv {

namespace settings {
class Settings;
}

// Reports a step of a connection ("正在连接指定账套...") to whatever progress window the caller shows.
using ProgressFn = std::function<void(const QString&)>;

// The database server's address: ServerIP for LinkFlag 1, the address service's answer for LinkFlag 2.
enum class ServerPurpose { ListDatabase, AccountSet };
QString serverAddress(const settings::Settings& ini, ServerPurpose purpose);
// Connection parameters of a network database from the Servercfg settings (every value trimmed).
PgParams serverParams(const settings::Settings& ini, const QString& address, const QString& database);

// Why an account set could not be opened, in parts, so that each front door words it in its own way
// (the window keeps its fixed texts; zorvanctl has its own).
class SetOpenError : public AccountSetError {
public:
    enum class Reason {
        Missing,        // no such file
        NotAccountSet,  // not a database, or a database of something else
        Newer,          // made by a newer build
        Older,          // made by an older build, and the open was not to change it
        Damaged,        // the integrity check failed
        Database,       // the database refused (locked, read-only, disk full, connection, ...)
    };
    SetOpenError(Reason reason, QString where, QString cause, QString detail);

    Reason reason() const { return reason_; }
    // What was opened: "账套文件：<path>" or "账套：<name>（服务器 <host>:<port>）".
    const QString& where() const { return where_; }
    // The cause in the user's words ("数据正被其它程序或其它用户锁定", ...); may be empty.
    const QString& cause() const { return cause_; }
    // The database's own message, or what the integrity check found; may be empty.
    const QString& detail() const { return detail_; }
    // Cause, what was opened and the database's message, each on a line of its own (CR LF).
    QString details() const;

private:
    Reason reason_;
    QString where_, cause_, detail_;
};

// How an account set is opened.
enum class SetOpen {
    Work,     // to work with it: an older set is upgraded
    Check,    // to look only: SQLite's integrity check first, nothing is ever written, an older set is
              // refused
    Upgrade,  // to upgrade it: the integrity check first, so that a damaged file is not written to
};

// The core of every open of an account set, for the window and zorvanctl alike: opens the file
// data/<name>.db or the set's database on a server and checks that it is an account set of this
// program. versionBefore, when given, receives the set's version before any upgrade. Throws
// SetOpenError.
std::unique_ptr<Db> openLocalSet(const AppPaths& paths, const QString& accountSetName, SetOpen mode,
                                 int* versionBefore = nullptr);
std::unique_ptr<Db> openServerSet(const PgParams& params, SetOpen mode, int* versionBefore = nullptr);

// The window's opens: the core open, its failure worded as the window shows it (the window's fixed text,
// then SetOpenError::details()). Throw AccountSetError.
// The single-user account set data/<name>.db (an older one is upgraded).
std::unique_ptr<Db> ConnToAccess(const AppPaths& paths, const QString& accountSetName);
// The account set's database on the PostgreSQL server configured in Servercfg.
// (The two names are kept for their callers: the set is an SQLite file, the server PostgreSQL.)
std::unique_ptr<Db> ConnToMSSQL2000(const settings::Settings& ini, const QString& accountSetName,
                                    const ProgressFn& progress = {});

// Empty when the open set can be written; otherwise why not. On SQLite this takes the write lock and
// makes a change that changes nothing, then rolls back, which works whoever runs the program (root
// too); on PostgreSQL it asks whether the session is read-only.
QString readOnlyReason(Db& db);

// The account-set list: data/MultiDB.db, or MutilDB on the server.
std::unique_ptr<AccountSetList> openLocalList(const AppPaths& paths);
std::unique_ptr<AccountSetList> openServerList(const settings::Settings& ini,
                                               const ProgressFn& progress = {});

}  // namespace zv
