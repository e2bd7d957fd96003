#pragma once

#include "app/AccountSets.h"
#include "services/Db.h"

#include <QString>

namespace zv {

class AppPaths;
class IniFile;

// Account-set administration shared by zorvanctl and the program: creating, listing and upgrading
// sets in the home's data folder or on a PostgreSQL server.
struct ServerTarget {
    QString host;
    int port = 5432;
    QString user;  // the password comes from PGPASSWORD or the libpq password file
};

// Parses "HOST[:PORT]"; false when the port is not a number.
bool parseServer(const QString& text, ServerTarget* out);

// Creates the PostgreSQL database of a network account set with its schema, and its row in MutilDB
// (creating MutilDB and its table when missing). Throws AccountSetError.
void createServerAccountSet(const ServerTarget& server, const QString& name, const QString& note,
                            const QString& password);
QList<AccountSetRow> listServerAccountSets(const ServerTarget& server);
// Opens a set to upgrade it (SetOpen::Upgrade: a damaged file is refused before anything is written).
// Returns the version it had before; throws SetOpenError.
int upgradeLocalAccountSet(const AppPaths& paths, const QString& name);
int upgradeServerAccountSet(const ServerTarget& server, const QString& name);

}  // namespace zv
