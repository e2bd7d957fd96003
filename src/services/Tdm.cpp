/*
 * Sets up the data module that owns the database connection and fills the process-wide session.
 * DataModuleCreate stores the home and help paths, opens a connection chosen by the session's
 * dbType and account set, then calls InitVar. InitVar copies the company record and every setting
 * into the session. The constructor registers the object so that instance() returns it until it is
 * destroyed.
 */
#include "services/Tdm.h"

#include "app/AppPaths.h"
#include "app/Connections.h"
#include "services/IniFile.h"
#include "services/Session.h"
#include "services/SysSettings.h"

#include <QFileInfo>

namespace zv {

// A function-local static: it is created on the first call and shared by every caller.
Session& session() {
    static Session s;
    return s;
}

namespace {
Tdm* g_dm = nullptr;
}

Tdm::Tdm(const AppPaths& paths, IniFile& settings) : paths_(paths), settings_(settings) { g_dm = this; }
Tdm::~Tdm() {
    // Clears the global only while it still points here, so destroying an older module leaves a
    // newer one registered.
    if (g_dm == this) g_dm = nullptr;
}
Tdm* Tdm::instance() { return g_dm; }

void Tdm::DataModuleCreate() {
    Session& s = session();
    s.AppPath = paths_.home();
    s.HelpFile = paths_.home() + QStringLiteral("Help/index.html");
    if (s.dbType == DbType::PostgreSQL)
        con_ = ConnToMSSQL2000(settings_, s.AccountSetName);
    else
        con_ = ConnToAccess(paths_, s.AccountSetName);
    InitVar();
}

void Tdm::InitVar() {
    Session& s = session();
    QSqlQuery q =
        con_->exec(QStringLiteral("SELECT CompanyName, CompanyAddr, CompanyPhone, CompanyFax, CompanyMan, "
                                  "CompanyEmail FROM ZlCompany"));
    if (q.next()) {
        s.CompanyName = q.value(0).toString().trimmed();
        s.CompanyAddr = q.value(1).toString().trimmed();
        s.CompanyPhone = q.value(2).toString().trimmed();
        s.CompanyFax = q.value(3).toString().trimmed();
        s.CompanyMan = q.value(4).toString().trimmed();
        s.CompanyEmail = q.value(5).toString().trimmed();
    }
    if (!QFileInfo::exists(settings_.path())) settings::writeFirstRun(settings_, paths_.home());
    for (const settings::KeyInfo& k : settings::keys())
        s.settings.insert(k.key, settings::readText(settings_, k.key, paths_.home()));
    s.dbType =
        settings::readInt(settings_, QStringLiteral("DBType")) == 929 ? DbType::PostgreSQL : DbType::SQLite;
}

}  // namespace zv
