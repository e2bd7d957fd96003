#pragma once

#include "app/Connections.h"
#include "app/Reminders.h"
#include "bills/BillActions.h"
#include "bills/BillContext.h"
#include "schema/Numbering.h"
#include "services/Db.h"
#include "services/Money.h"
#include "services/SysSettings.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace zv {

class AppPaths;

// The data module: owns the program's one connection to the chosen account set, loads the settings and
// the company record into the session, and offers the data services many forms share (bill numbers,
// the stock warning, the reminder counts).
//
// Table and column names handed to the services must belong to the account-set schema; anything else
// is refused with std::invalid_argument before any SQL runs. Database errors reach the caller as DbError.
class Tdm {
public:
    // The one data module of the process is reachable through instance() while it exists.
    Tdm(const AppPaths& paths, settings::Settings& settings);
    ~Tdm();
    static Tdm* instance();

    const AppPaths& paths() const { return paths_; }
    settings::Settings& settings() { return settings_; }

    // Connects to the account set session().AccountSetName in the mode session().dbType (in network mode
    // without a time limit on statements, SetDBTimeOut), runs InitVar and arms the start-up stock warning
    // from StartWarning; the reminders are counted later, off this thread (reminderCounter), so that
    // start-up does not wait for them. progress, when given, is told
    // each step of a network connection ("正在连接指定账套...") for the caller's progress window.
    // Throws AccountSetError with the text to show when the connection fails.
    void DataModuleCreate(const ProgressFn& progress = {});
    // Lets the data module's statements run without a time limit. On PostgreSQL it sets the
    // connection's statement_timeout to 0 (no limit), whatever the server or the login role set as
    // default; SQLite has no statement time-out (only the busy wait for locks), so there it does nothing.
    void SetDBTimeOut();
    // Loads the company values, writes the first-run settings when SysSet.ini is missing (a failed
    // write is shown as a warning and the defaults are used), and reads every setting into the session.
    void InitVar();

    Db& ADOCon() { return *con_; }
    bool connected() const { return static_cast<bool>(con_); }
    // Installs an already open connection (tests, zorvanctl).
    void setConnection(std::unique_ptr<Db> db);
    // The one bill-actions service on this connection, made at first use and kept while the connection
    // lives: bill lists and entry forms save, delete, audit and reverse through it. Numbers are drawn by
    // GetBillCode. Only while connected().
    bills::BillActions& billActions();
    // What bill pages and entry forms work with: this connection and its bill-actions service, the
    // session's operator with his rights and settings, the grid-layout folder and the default handler.
    bills::BillContext billContext();

    // The next bill number of the day on this connection (nextBillCode of schema/Numbering.h with
    // the data module's clock): trimmed header + today as yyyyMMdd + "-" + five-digit serial, one
    // above the largest stored number with that prefix ("-00001" for the first of the day). Empty
    // when any argument is blank. Throws NumberingError when the day's serials are used up or the largest
    // stored serial is not a number.
    QString GetBillCode(const QString& table, const QString& field, const QString& header);
    // The goods outside their stock limits, as the stock-warning window lists them.
    struct StockWarningRow {
        QString SpCode, SpName, SpKg, SpDW, SpColor, SpPinPai;
        Money SpLow, SpHi, SpCount;
    };
    // Finds the goods below a non-zero lower limit or above a non-zero upper limit and keeps them for
    // stockWarningRows(); true when there is any.
    bool IfShowStockWarning();
    // The rows of the last IfShowStockWarning, by goods code.
    const QList<StockWarningRow>& stockWarningRows() const { return warningRows_; }

    // Counts the reminders on a thread and connection of their own, for this connection's account set;
    // made at first use and kept while the connection lives. Only while connected().
    ReminderCounter& reminderCounter();
    // The clock whose date GetBillCode uses (the system date by default).
    void setToday(std::function<QDate()> today);

private:
    const AppPaths& paths_;
    settings::Settings& settings_;
    std::unique_ptr<Db> con_;
    std::unique_ptr<bills::BillActions> actions_;
    std::unique_ptr<ReminderCounter> reminders_;  // before con_ in destruction
    std::function<QDate()> today_;
    QList<StockWarningRow> warningRows_;
};

}  // namespace zv
