#pragma once

#include "bills/BillActions.h"
#include "bills/BillContext.h"
#include "bills/EntryBill.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace zv::bills {

// How a save of an entry ended (saveEntryBill).
struct SaveAttempt {
    enum class Status {
        Saved,     // stored; action holds the bill-actions service's result with the number
        Overflow,  // an amount beyond the range of amounts (overflow)
        Refused,   // a check failed (fault)
        Declined,  // a stock question was answered No
        Failed,    // the stock questions could not be read (error)
        NotSaved,  // the bill-actions service refused or failed (action)
    };
    Status status = Status::Saved;
    std::optional<AmountFault> overflow;
    std::optional<CheckFault> fault;
    QString error;
    ActionResult action;
};

// The save of a bill as both front doors run it, the form's 保存 and `zorvanctl bill save`, by the rules
// of the kind's family (EntryRules): the amounts that do not fit, the lines computed again, the checks
// (line keys such as goods codes looked up with lineExists unless it is empty), the questions handed
// together to answer (false declines the save), the draft, and the bill-actions service: a new bill,
// or the change of the stored draft numbered header.billCode.
SaveAttempt saveEntryBill(const BillContext& ctx, const EntryKind& kind, const EntryHeader& header,
                          EntryGrid& grid, const EntryFormats& formats, bool adding,
                          const std::function<bool(const QList<StockQuestion>&)>& answer,
                          const std::function<bool(const QString&)>& lineExists);

}  // namespace zv::bills
