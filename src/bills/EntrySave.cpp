/*
 * Runs one save of an entry bill through the rules of the kind's family in a fixed order:
 * overflow, recalculation, checks, questions, draft, store. It returns at the first step that
 * stops it, with the status naming that step. Only an Error thrown while the questions are read is
 * caught here; the other steps let their exceptions reach the caller.
 */
#include "bills/EntrySave.h"

#include "bills/EntryRules.h"
#include "services/Error.h"

namespace zv::bills {

SaveAttempt saveEntryBill(const BillContext& ctx, const EntryKind& kind, const EntryHeader& header,
                          EntryGrid& grid, const EntryFormats& formats, bool adding,
                          const std::function<bool(const QList<StockQuestion>&)>& answer,
                          const std::function<bool(const QString&)>& lineExists) {
    using S = SaveAttempt::Status;
    const EntryRules& rules = entryRules(kind);
    SaveAttempt out;
    // An amount the arithmetic cannot hold is named before anything is computed from it.
    if ((out.overflow = rules.overflow(kind, grid, header, formats))) {
        out.status = S::Overflow;
        return out;
    }
    // Recalculation comes after the overflow test and before the checks, so the checks and the
    // draft see computed columns made from amounts known to fit.
    rules.recalculate(grid, formats);
    if ((out.fault = rules.check(kind, header, grid, lineExists))) {
        out.status = S::Refused;
        return out;
    }
    QList<StockQuestion> questions;
    try {
        questions = rules.questions(*ctx.db, kind, grid, ctx.settings);
    } catch (const Error& e) {
        out.status = S::Failed;
        out.error = e.message();
        return out;
    }
    // answer is called only when there is at least one question; an empty list goes straight on to
    // the draft.
    if (!questions.isEmpty() && !answer(questions)) {
        out.status = S::Declined;
        return out;
    }
    const BillDraft draft = rules.draft(kind, header, grid, formats);
    // adding picks the service call: add for a new bill, change for the stored bill numbered
    // header.billCode.
    out.action = adding ? ctx.actions->add(ctx.op, kind.code, draft)
                        : ctx.actions->change(ctx.op, kind.code, header.billCode, draft);
    out.status = out.action.ok() ? S::Saved : S::NotSaved;
    return out;
}

}  // namespace zv::bills
