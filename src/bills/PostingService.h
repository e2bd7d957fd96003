#pragma once

#include "services/Db.h"
#include "services/Permissions.h"

#include <QString>

namespace zv::bills {

// A posting that cannot be carried out: a goods, partner, account or settled-bill row it must move
// is missing, or a receipt or payment line names a bill it may not settle. The transaction has been
// rolled back; message() says which row and why.
class PostingError : public Error {
public:
    using Error::Error;
};

// Why an audit or reverse audit did not happen; the caller shows its kind's own text.
enum class PostingResult {
    Done,
    NotFound,        // no bill with that number in the kind's table
    AlreadyAudited,  // audit of an audited bill
    NotAudited,      // reverse audit of a draft
    Settled,         // reverse audit of a trade bill that a receipt or payment line (draft or audited) names
    AdvanceTooLow,   // a receipt or payment settled from the advance balance would drive it below zero
    AdvanceUsed,     // reverse audit of an advance that would drive the partner's advance balance below
                     // zero: receipts or payments have drawn on it since
    NotPostable,     // opening balances are stored audited and are never audited or reversed
    RightWithheld,   // the operator may not audit or reverse bills of this kind
};

// The one service that audits and reverse-audits bills of every kind, for the bill lists, the entry
// forms and zorvanctl. Each call is one write transaction on the connection: the guarded change of
// the bill's audit state first (exactly one row: IsSH=0 -> 1 or 1 -> 0, so two workstations cannot
// post the same bill twice), then the stored bill is read and every balance moves by one relative
// statement that must change exactly one row. Rows are changed in a fixed order (the bill, the bills it
// settles by number, goods by code, the partner, the fund account) so that concurrent postings cannot
// deadlock. A refusal rolls back and returns its reason; a failure rolls back and throws DbError (the
// database's message) or PostingError. Either way nothing of the posting remains.
//
// When the connection has a transaction open, a posting is a savepoint inside it: a refusal or failure
// undoes this posting alone, and a done posting commits with the caller's transaction.
//
// Works on the connection it is given and must not outlive it.
class PostingService {
public:
    explicit PostingService(Db& db) : db_(db) {}

    // kindCode is the kind's code ("CKJH", ..., "JHFK", "YSYF", "INIT"); an unknown code throws
    // std::invalid_argument. The operator's right for the kind is checked here too, whoever calls; his
    // name goes into SHMan (trimmed).
    PostingResult audit(const QString& kindCode, const QString& billCode, const Operator& op);
    PostingResult reverse(const QString& kindCode, const QString& billCode, const Operator& op);

private:
    PostingResult post(const QString& kindCode, const QString& billCode, const Operator& op, bool audit);

    Db& db_;
};

}  // namespace zv::bills
