#pragma once

#include "app/AccountSets.h"
#include "app/AppPaths.h"
#include "services/Db.h"

#include <functional>
#include <memory>

namespace zv {

namespace settings {
class Settings;
}

// Reports a step of a connection ("正在连接指定账套...") to whatever progress window the caller shows.
using ProgressFn = std::function<void(const QString&)>;

// The maker's web address named in the message about a missing account-set file.
inline const QString kMakerWebAddress = QStringLiteral("www.zorvan.cn");

// The database server's address: ServerIP for LinkFlag 1, the address service's answer for LinkFlag 2.
enum class ServerPurpose { ListDatabase, AccountSet };
QString serverAddress(const settings::Settings& ini, ServerPurpose purpose);
// Connection parameters of a network database from the Servercfg settings (every value trimmed).
PgParams serverParams(const settings::Settings& ini, const QString& address, const QString& database);

// Opens the single-user account set data/<name>.db and checks that it is an account set of this
// program (upgrading an older one). Throws AccountSetError with the text to show.
// The name is kept for its callers; the account set is an SQLite file.
std::unique_ptr<Db> ConnToAccess(const AppPaths& paths, const QString& accountSetName);
// Opens the account set's database on the PostgreSQL server configured in Servercfg.
// The name is kept for its callers; the server is PostgreSQL.
std::unique_ptr<Db> ConnToMSSQL2000(const settings::Settings& ini, const QString& accountSetName,
                                    const ProgressFn& progress = {});

// The account-set list: data/MultiDB.db, or MutilDB on the server.
std::unique_ptr<AccountSetList> openLocalList(const AppPaths& paths);
std::unique_ptr<AccountSetList> openServerList(const settings::Settings& ini,
                                               const ProgressFn& progress = {});

}  // namespace zv
