#pragma once

#include "bills/BillData.h"
#include "bills/EntryBill.h"
#include "bills/EntryGrid.h"
#include "bills/EntryKinds.h"
#include "services/Db.h"
#include "services/SysSettings.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace zv::bills {

// What the entry flow and bill files do with the header and grid of one family of kinds: the amounts
// that do not fit, the computed columns, the save's checks and questions, the draft for the
// repository and the loading of a stored bill. The kind's family chooses them (entryRules); each works
// on the kind's columns by their fields.
class EntryRules {
public:
    virtual ~EntryRules() = default;

    // The first amount the arithmetic cannot hold; nullopt when none.
    virtual std::optional<AmountFault> overflow(const EntryKind& kind, const EntryGrid& grid,
                                                const EntryHeader& header,
                                                const EntryFormats& formats) const = 0;
    // Recomputes the columns computed from others.
    virtual void recalculate(EntryGrid& grid, const EntryFormats& formats) const {
        grid.recalculate(formats);
    }
    // The save's checks in their order; lineExists looks the line's key (goods code) up, and is not
    // called when empty. nullopt when the bill may be saved.
    virtual std::optional<CheckFault> check(const EntryKind& kind, const EntryHeader& header,
                                            const EntryGrid& grid,
                                            const std::function<bool(const QString&)>& lineExists) const = 0;
    // The questions the save asks before storing.
    virtual QList<StockQuestion> questions(Db& db, const EntryKind& kind, const EntryGrid& grid,
                                           const settings::Values& settings) const;
    // The draft the bill-actions service stores; call after check() found no fault.
    virtual BillDraft draft(const EntryKind& kind, const EntryHeader& header, const EntryGrid& grid,
                            const EntryFormats& formats) const = 0;
    // Header and grid from a stored bill.
    virtual void load(Db& db, const EntryKind& kind, const StoredBill& bill, const EntryFormats& formats,
                      EntryHeader& header, EntryGrid& grid) const = 0;
};

// The rules of the kind's family.
const EntryRules& entryRules(const EntryKind& kind);

}  // namespace zv::bills
