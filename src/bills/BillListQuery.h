#pragma once

#include "bills/ListPeriod.h"
#include "schema/BillKinds.h"
#include "services/AuditState.h"
#include "services/Db.h"
#include "services/Money.h"
#include "services/Select.h"

#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace zv::bills {

enum class InvoiceFilter { Any, Invoiced, NotInvoiced };

// What one bill list shows: the period, an optional field search and the audit and invoice filters.
struct BillSearch {
    ListPeriod period;
    QString field;       // the column searched; empty: no field search
    QString value;       // the value searched for; blank: no field search
    bool exact = false;  // equality instead of contains
    AuditState audit = AuditState::All;
    InvoiceFilter invoice = InvoiceFilter::Any;

    // The state a list opens with and 刷新 returns to: the month of today, every bill, no field search.
    static BillSearch monthOf(const QDate& today);
    // The audit and invoice radios are one group: an audit choice drops the invoice filter, an invoice
    // choice keeps the audit filter chosen before.
    void chooseAudit(AuditState a) {
        audit = a;
        invoice = InvoiceFilter::Any;
    }
    void chooseInvoice(InvoiceFilter i) { invoice = i; }
};

// The list of one bill kind over the shared query builder: every row of the header table with the
// computed columns GetPay (the amount due: BillMoney − NotGetMoney) and NoPay (still open: the amount due
// − GetedMoney). Only the kind's list columns and search fields can be named.
class BillListQuery {
public:
    // Throws FieldError when the kind has no list columns.
    explicit BillListQuery(const schema::BillKind& kind);

    const schema::BillKind& kind() const { return kind_; }
    // The list columns, then the search fields that are not columns.
    QList<Field> fields() const;
    // The statement with the search's conditions, ordered by date and number. A field that is not one of
    // the kind's search fields, and an invoice filter on a kind without invoices, throw FieldError. The
    // optional text is a warning about the typed value (a field search left unapplied).
    Select select(const Dialect& dialect, const BillSearch& search,
                  std::optional<QString>* warning = nullptr) const;
    // The footer: the sums of the columns whose titles the kind names, in that order, as (title, sum).
    QList<QPair<QString, Money>> footer(Db& db, const Select& select) const;
    // Whether a title click sorts by this column (GetPay and NoPay never do).
    bool sortable(const QString& column) const;

private:
    const schema::BillKind& kind_;
};

// The line grid's statement: the kind's line columns of one bill (its number trimmed), in line order.
// A receipt's or payment's line shows the figures of the bill it settles as the line enters them (a
// return's negated; empty when the bill no longer exists). A kind without line columns has none (an
// empty select list is refused by the database).
Select lineSelect(const Dialect& dialect, const schema::BillKind& kind, const QString& billCode);

// Whether a receipt or payment line, draft or audited, names this bill (its number trimmed); such a bill
// keeps its audit. False for kinds that no receipt or payment settles.
bool isSettled(Db& db, const schema::BillKind& kind, const QString& billCode);

// The names of the texts the bill list shows that the kind lacks: empty when it has them all.
QStringList missingListTexts(const schema::BillKind& kind);

}  // namespace zv::bills
