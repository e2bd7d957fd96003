#pragma once

#include "bills/BillActions.h"
#include "masterdata/ListPage.h"
#include "services/Db.h"
#include "services/Permissions.h"
#include "services/SysSettings.h"

#include <QString>

#include <functional>

namespace zv::bills {

// The modes of a bill entry form: a new bill, a change of a stored draft, a read-only view.
enum class TOpType { otAdd, otEdit, otView };

// What a bill list page or entry form works with: the account set's connection, the one bill-actions
// service kept beside it (so that its posting service is not made anew per audit), the operator with his
// rights, the settings as read at login, the folder of the saved grid and window layouts, and the default
// handler (read when a new bill needs it; unset: the settings' DefaultEmp).
struct BillContext {
    Db* db = nullptr;
    BillActions* actions = nullptr;
    Operator op;
    settings::Values settings;
    QString gridDbDir;
    std::function<QString()> defaultHandler;

    QString handler() const { return defaultHandler ? defaultHandler() : settings.DefaultEmp; }
    // What the master-data pages, pickers and record dialogs need of it.
    PageContext pageContext() const {
        PageContext c;
        c.db = db;
        c.settings = settings;
        c.gridDbDir = gridDbDir;
        c.operName = op.name;
        c.defaultHandler = defaultHandler;
        return c;
    }
};

}  // namespace zv::bills
