#pragma once

#include "services/Db.h"

#include <QString>

#include <memory>

namespace zv {

class AppPaths;
class IniFile;

// The data module: owns the program's one connection to the chosen account set and loads the
// settings and the company record into the session.
class Tdm {
public:
    // The one data module of the process is reachable through instance() while it exists.
    Tdm(const AppPaths& paths, IniFile& settings);
    ~Tdm();
    static Tdm* instance();

    const AppPaths& paths() const { return paths_; }
    IniFile& settings() { return settings_; }

    // Connects to the account set session().AccountSetName in the mode session().dbType, then runs
    // InitVar. Throws AccountSetError with the text to show when the connection fails.
    void DataModuleCreate();
    // Loads the company values, writes the first-run settings when SysSet.ini is missing, and reads
    // every setting into the session.
    void InitVar();

    Db& ADOCon() { return *con_; }
    bool connected() const { return static_cast<bool>(con_); }
    // Installs an already open connection (tests, zorvanctl).
    void setConnection(std::unique_ptr<Db> db) { con_ = std::move(db); }

private:
    const AppPaths& paths_;
    IniFile& settings_;
    std::unique_ptr<Db> con_;
};

}  // namespace zv
