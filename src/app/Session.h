#pragma once

#include "services/Common.h"
#include "services/Db.h"
#include "services/SysSettings.h"

#include <QHash>
#include <QString>

namespace zv {

// Process-wide session values: the chosen account set, the operator, the company record and every
// setting of SysSet.ini under its key name.
struct Session {
    QString AppPath;   // the application home, ending in '/'
    QString HelpFile;  // the operator manual
    QString AccountSetName;
    DbType dbType = DbType::SQLite;

    QString OperCode;
    QString OperName;
    // The password as typed at login: the lock window compares with it (without regard to case).
    QString OperPassword;

    QString CompanyName, CompanyAddr, CompanyPhone, CompanyFax, CompanyMan, CompanyEmail;

    // The thirteen reminder counts (countReminders): bills not audited, and trade bills not fully settled.
    // By bill kind code: the drafts, and the audited bills not fully settled, of the kinds the reminders
    // name (schema::BillKind::awaitingAudit, awaitingSettlement).
    struct ReminderCounts {
        QHash<QString, int> notAudited;
        QHash<QString, int> notSettled;
        int of(const QString& kind, bool settlement) const {
            return (settlement ? notSettled : notAudited).value(kind);
        }
    } reminders;
    // StartWarning as loaded, consumed once by the main window's first paint.
    bool startWarningPending = false;

    // Every key of SysSet.ini as loaded (catalogue defaults where missing).
    settings::Values settings;
};

Session& session();

}  // namespace zv
