#pragma once

#include <QString>
#include <QStringList>

namespace zv {

// Every folder and file the program uses, relative to the application home. The home is chosen once
// at start (resolveHome) and installed with init().
class AppPaths {
public:
    // The home, in order: "--home DIR" among the arguments, the environment variable ZORVAN_HOME, the
    // executable's folder when it is writable, else the user's data folder. Returned without the
    // trailing '/'.
    static QString resolveHome(const QStringList& arguments);
    // Installs the process-wide home (created when missing).
    static void init(const QString& home);
    static const AppPaths& get();

    explicit AppPaths(const QString& home);

    // The home folder, ending in '/'.
    const QString& home() const { return home_; }
    QString settingsFile() const;  // SysSet.ini
    QString dataDir() const;       // data/ (an existing "Data" folder in any case is used), ending in '/'
    QString backupDir() const;     // Backup/
    QString gridDbDir() const;     // GridDB/
    QString reportsDir() const;    // Reports/
    QString excelDir() const;      // Excel/
    QString accountSetFile(const QString& accountSetName) const;  // data/<name>.db
    QString listDatabaseFile() const;                             // data/MultiDB.db
    QString templateFile() const;                                 // data/zvSale.db

    // The entry of dir whose name equals fileName without regard to case; dir + fileName when there is
    // none. dir ends in '/'.
    static QString findInFolder(const QString& dir, const QString& fileName);

private:
    QString sub(const QString& folder) const;
    QString home_;
};

}  // namespace zv
