#pragma once

#include "schema/BillKinds.h"
#include "services/Db.h"
#include "services/Permissions.h"
#include "services/Prompter.h"

#include <QString>

#include <optional>

namespace zv::bills {

// What a bill list does to its current bill.
enum class ListCommand { Edit, Delete, View, Print, Audit, Reverse, Invoice };

// The list's current bill as the list loaded it; nullopt when the list is empty.
struct ListedBill {
    QString billCode;  // blanks around it removed
    bool audited = false;
};

// Whether the command may go on for the listed bill, and otherwise what the kind says about it: an empty
// list, a blank number, an audited bill (change, delete, audit), a draft (reverse audit). The state is the
// one the list shows; the services check it again on the stored bill.
struct ListGuard {
    bool allowed = true;
    schema::BillText refusal;  // empty: stop without a word
};
ListGuard listGuard(const schema::BillKind& kind, ListCommand command, const std::optional<ListedBill>& bill);

// The outcome of an invoice-number update.
struct InvoiceResult {
    enum class Status {
        Done,
        Cancelled,      // the input box was cancelled: nothing changed, nothing is shown
        Refused,        // a guard of the list refused (no bill, blank number)
        RightWithheld,  // the operator may not update invoice numbers of this kind
        TooLong,        // the number does not fit its column
        NotFound,       // no such bill (deleted meanwhile)
        Failed,         // the database refused; detail holds its message
    };
    Status status = Status::Done;
    QString detail;
    schema::BillText message;  // what to show; empty for nothing

    bool ok() const { return status == Status::Done; }
    QString text() const { return message.with(detail); }
};

// Stores the invoice number of a trade bill, audited or not: FpCode = the number with blanks around it
// removed, IsFp = whether that is not empty. Needs the operator's right for the governed control N19 of
// the kind's list module; a number longer than the column is refused; nothing else of the bill changes.
InvoiceResult setInvoiceNumber(Db& db, const Operator& op, const schema::BillKind& kind,
                               const QString& billCode, const QString& number);

// The list's 更新发票号码: the guards, then the input box (titled and prompted with the kind's texts,
// the stored number as default) and the update. Cancelling the box changes nothing.
InvoiceResult askInvoiceNumber(Db& db, const Operator& op, const schema::BillKind& kind,
                               const std::optional<ListedBill>& bill, Prompter& prompter);

// Whether the operator may update invoice numbers of the kind.
bool mayUpdateInvoice(const Operator& op, const schema::BillKind& kind);

}  // namespace zv::bills
