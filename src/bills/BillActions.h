#pragma once

#include "bills/BillData.h"
#include "bills/BillRepository.h"
#include "bills/BillRights.h"
#include "bills/PostingService.h"
#include "schema/BillKinds.h"
#include "services/Db.h"
#include "services/Permissions.h"

#include <QString>

namespace zv::bills {

// The outcome of an action and the text to show for it: the kind's own text wherever the kind has one.
struct ActionResult {
    enum class Status {
        Done,
        RightWithheld,       // the operator may not do this to bills of this kind
        NotFound,            // no bill with that number
        Audited,             // change or delete of an audited bill
        AlreadyAudited,      // audit of an audited bill
        NotAudited,          // reverse audit of a draft
        Settled,             // reverse audit of a trade bill that a receipt or payment line names
        AdvanceTooLow,       // a receipt or payment settled from the advance exceeds the balance
        AdvanceUsed,         // reverse audit of an advance that receipts or payments have drawn on
        NotPostable,         // opening balances are stored audited and are never audited or reversed
        Referenced,          // change or delete of an opening balance a receipt or payment names
        PartnerHasOpening,   // a partner has one opening balance at most
        SettledBillRefused,  // a receipt or payment line names a bill it cannot settle (see detail)
        Failed,              // the database refused; detail holds its message; nothing was written
    };
    Status status = Status::Done;
    QString billCode;          // the bill's number; for a new bill the number it was stored under
    QString detail;            // Failed: the error's message; SettledBillRefused: the bill the line names
    schema::BillText message;  // what to show; empty when nothing is to be shown

    bool ok() const { return status == Status::Done; }
    // The message's text with the error's message where it takes one.
    QString text() const { return message.with(detail); }
};

// The one core service that saves, deletes, audits and reverse-audits bills for an operator, for the
// bill lists, the entry forms and zorvanctl alike: it checks the operator's right for the kind and the
// action, lets the bill repository and the posting service do the work (each of them checks the right
// again), and answers with the outcome and the kind's own text for it. Refusals and failures leave
// nothing written. Works on one connection; keep one per connection rather than one per call.
class BillActions {
public:
    BillActions(Db& db, NumberSource numbers);

    ActionResult add(const Operator& op, const QString& kind, const BillDraft& draft);
    ActionResult change(const Operator& op, const QString& kind, const QString& billCode,
                        const BillDraft& draft);
    ActionResult remove(const Operator& op, const QString& kind, const QString& billCode);
    ActionResult audit(const Operator& op, const QString& kind, const QString& billCode);
    ActionResult reverse(const Operator& op, const QString& kind, const QString& billCode);

    BillRepository& repository() { return repo_; }

private:
    ActionResult post(const Operator& op, const QString& kind, const QString& billCode, bool audit);
    ActionResult save(const Operator& op, const QString& kind, const QString* billCode,
                      const BillDraft& draft);

    Db& db_;
    BillRepository repo_;
    PostingService posting_;
};

}  // namespace zv::bills
