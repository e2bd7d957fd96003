/*
 * Holds the open account-set connection and the process's session state, and hands out helpers
 * built on that connection. A Tdm registers itself as the instance that Tdm::instance returns
 * while it lives. DataModuleCreate opens the connection according to the session's database type,
 * warns when the set is read-only, and then loads the company record and settings into session()
 * through InitVar. billActions and reminderCounter create their objects lazily on the current
 * connection. DataModuleCreate and setConnection discard both before the connection changes.
 */
#include "app/Tdm.h"

#include "app/AppPaths.h"
#include "app/Connections.h"
#include "app/Session.h"
#include "schema/Numbering.h"
#include "schema/Schema.h"
#include "services/Permissions.h"
#include "services/Prompter.h"
#include "services/SysSettings.h"

#include <QFileInfo>

#include <utility>

namespace zv {

// A function-local static: created on the first call and shared by the whole process.
Session& session() {
    static Session s;
    return s;
}

namespace {

Tdm* g_dm = nullptr;

}  // namespace

Tdm::Tdm(const AppPaths& paths, settings::Settings& settings)
    : paths_(paths), settings_(settings), today_([] { return QDate::currentDate(); }) {
    g_dm = this;
}
Tdm::~Tdm() {
    // The global is cleared only when it still points here, so destroying an older Tdm after a
    // newer one has registered leaves the newer one in place.
    if (g_dm == this) g_dm = nullptr;
}
Tdm* Tdm::instance() {
    return g_dm;
}

void Tdm::setToday(std::function<QDate()> today) {
    // An empty function restores the system date, so today_ can always be called.
    today_ = today ? std::move(today) : std::function<QDate()>([] { return QDate::currentDate(); });
}

bills::BillActions& Tdm::billActions() {
    // BillActions is built on the current *con_. Its numbering callback captures this and calls
    // GetBillCode, which reads con_ and today_() at each call.
    if (!actions_)
        actions_ =
            std::make_unique<bills::BillActions>(*con_, [this](const QString& table, const QString& prefix) {
                return GetBillCode(table, QStringLiteral("BillCode"), prefix);
            });
    return *actions_;
}

// c.db is a raw pointer into con_ and is valid only until the connection is replaced. settings are
// copied now, while defaultHandler reads session() when it is called and so sees later changes to
// DefaultEmp.
bills::BillContext Tdm::billContext() {
    bills::BillContext c;
    c.db = con_.get();
    c.actions = &billActions();
    c.op.code = session().OperCode;
    c.op.name = session().OperName;
    c.op.rights = permissions();
    c.settings = session().settings;
    c.gridDbDir = paths_.gridDbDir();
    c.defaultHandler = [] { return session().settings.DefaultEmp; };
    return c;
}

void Tdm::setConnection(std::unique_ptr<Db> db) {
    // Both helpers hold references to the current connection, so they are destroyed before it is
    // replaced. The ReminderCounter's destructor also closes its worker's connection first.
    actions_.reset();
    reminders_.reset();
    con_ = std::move(db);
}

void Tdm::DataModuleCreate(const ProgressFn& progress) {
    Session& s = session();
    actions_.reset();
    reminders_.reset();
    s.AppPath = paths_.home();
    s.HelpFile = paths_.home() + QStringLiteral("Help/index.html");
    // dbType here is what the session already holds; InitVar sets it again from the settings once
    // the connection is open.
    if (s.dbType == DbType::PostgreSQL) {
        con_ = ConnToMSSQL2000(settings_, s.AccountSetName, progress);
        SetDBTimeOut();
    } else {
        con_ = ConnToAccess(paths_, s.AccountSetName);
    }
    // Working on a set that cannot be written would fail only at the first save.
    if (const QString why = readOnlyReason(*con_); !why.isEmpty())
        prompter().ShowWarning(
            (s.dbType == DbType::PostgreSQL
                 ? QStringLiteral("账套数据库为只读，只能查看数据，不能保存任何修改。\r\n账套：")
                 : QStringLiteral("账套文件为只读，只能查看数据，不能保存任何修改。\r\n账套文件：")) +
                con_->name() + QStringLiteral("\r\n") + why,
            kCaptionWarning);
    // InitVar needs con_ open, because it queries ZlCompany.
    InitVar();
    // The flag is copied after InitVar, so it reflects the settings just loaded.
    s.startWarningPending = s.settings.StartWarning;
}

void Tdm::SetDBTimeOut() {
    // statement_timeout 0 turns off PostgreSQL's per-statement time limit for this session. Other
    // connection types are left alone.
    if (con_ && con_->type() == DbType::PostgreSQL) con_->exec(QStringLiteral("SET statement_timeout = 0"));
}

void Tdm::InitVar() {
    Session& s = session();
    QSqlQuery q =
        con_->exec(QStringLiteral("SELECT CompanyName, CompanyAddr, CompanyPhone, CompanyFax, CompanyMan, "
                                  "CompanyEmail FROM ZlCompany"));
    // Only the first company row is read. When there is none, the previous company values in the
    // session stay as they were.
    if (q.next()) {
        s.CompanyName = q.value(0).toString().trimmed();
        s.CompanyAddr = q.value(1).toString().trimmed();
        s.CompanyPhone = q.value(2).toString().trimmed();
        s.CompanyFax = q.value(3).toString().trimmed();
        s.CompanyMan = q.value(4).toString().trimmed();
        s.CompanyEmail = q.value(5).toString().trimmed();
    }
    // A missing settings file is written once with first-run values. values() is read whether or
    // not that write succeeded.
    if (!QFileInfo::exists(settings_.path())) {
        try {
            settings_.writeFirstRun();
        } catch (const IniError& e) {
            // Not a reason to stop: the program runs on the defaults, and the user knows that
            // settings changed now may not be kept.
            prompter().ShowWarning(
                e.message() + QStringLiteral("\r\n本次运行使用默认设置，修改的设置可能无法保存。"),
                kCaptionWarning);
        }
    }
    s.settings = settings_.values();
    s.settings.IME = settings_.IME();
    // A DBType of 929 selects PostgreSQL; any other value selects SQLite.
    s.dbType = s.settings.DBType == 929 ? DbType::PostgreSQL : DbType::SQLite;
}

// ---- bill numbers and the stock warning ------------------------------------------------------------

QString Tdm::GetBillCode(const QString& table, const QString& field, const QString& header) {
    // The code depends on today_(), so a date source set through setToday changes the numbers
    // issued.
    return nextBillCode(*con_, table, field, header, today_());
}

// A bound of 0 means no bound. With SpLow 10 and SpHi 0, an SpCount of 12 is not listed but 8 is.
// Rows are kept in warningRows_ for the caller and replaced on each call.
bool Tdm::IfShowStockWarning() {
    warningRows_.clear();
    QSqlQuery q = con_->exec(QStringLiteral(
        "SELECT SpCode, SpName, SpKg, SpDw, SpColor, SpPinPai, SpLow, SpHi, SpCount FROM ZlSpInfo "
        "WHERE (SpCount < SpLow AND SpLow <> 0) OR (SpCount > SpHi AND SpHi <> 0) "
        "ORDER BY SpCode"));
    while (q.next()) {
        StockWarningRow r;
        r.SpCode = q.value(0).toString();
        r.SpName = q.value(1).toString();
        r.SpKg = q.value(2).toString();
        r.SpDW = q.value(3).toString();
        r.SpColor = q.value(4).toString();
        r.SpPinPai = q.value(5).toString();
        r.SpLow = sqlv::toMoney(q.value(6));
        r.SpHi = sqlv::toMoney(q.value(7));
        r.SpCount = sqlv::toMoney(q.value(8));
        warningRows_ << r;
    }
    return !warningRows_.isEmpty();
}

// ---- reminders ------------------------------------------------------------

ReminderCounter& Tdm::reminderCounter() {
    // Created on first use from the current connection. Its worker opens another connection to the
    // same database on its own thread.
    if (!reminders_) reminders_ = std::make_unique<ReminderCounter>(*con_);
    return *reminders_;
}

}  // namespace zv
