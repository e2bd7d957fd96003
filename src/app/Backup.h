#pragma once

#include <QDateTime>
#include <QString>
#include "services/Error.h"

namespace zv {

class AppPaths;
class Db;

// A backup that could not be made; message() is the Chinese text to show.
class BackupError : public Error {
public:
    using Error::Error;
};

// Writes a consistent snapshot of the single-user account set open on db to folder/fileName and
// returns that path. The copy is written under a temporary name in the same folder (VACUUM INTO),
// checked (integrity check and the account-set stamp) and only then renamed to its final name; an
// existing file of that name is never overwritten. On any failure the partial file is removed and
// BackupError is thrown. Network account sets are backed up on the server, not here.
QString backupAccountSet(Db& db, const QString& folder, const QString& fileName);

// The file name of an automatic backup made at `when`: "yyyy-MM-dd HH_mm_ss.db".
QString autoBackupFileName(const QDateTime& when);

// The automatic backup made when the program closes in single-user mode: into autoDir (trimmed) or,
// when that is blank, into the home's Backup folder (which is created when missing). Any other folder that
// does not exist is reported and nothing is copied; a failed copy is reported too. Messages go through the
// prompter. Returns the backup file, or an empty text when none was made.
QString AutoBackup(Db& db, const AppPaths& paths, const QString& autoDir,
                   const QDateTime& when = QDateTime::currentDateTime());

}  // namespace zv
