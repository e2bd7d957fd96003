#pragma once

#include "bills/BillData.h"
#include "services/Db.h"

#include <QDate>
#include <QString>

#include <functional>
#include <optional>

namespace zv::bills {

enum class SaveStatus {
    Saved,
    NotFound,           // change or delete: no bill with that number
    Audited,            // change or delete: the bill is audited; only drafts change
    Referenced,         // an opening balance that a receipt or payment line names cannot change or go
    PartnerHasOpening,  // a partner has at most one opening balance, receivable or payable
    // A receipt or payment line names a bill that it cannot settle:
    SettledMissing,       // no such bill
    SettledNotAudited,    // the bill is a draft
    SettledOtherPartner,  // the bill belongs to another partner
    SettledWrongKind,     // the number's prefix is not one this kind settles, or BillType disagrees with it
};

struct SaveResult {
    SaveStatus status = SaveStatus::Saved;
    QString billCode;     // the bill's number; for a new bill the number it was stored under
    QString settledBill;  // the bill a refused receipt or payment line names
    bool ok() const { return status == SaveStatus::Saved; }
};

// Draws the next bill number for a table and prefix; the program passes the data module's
// GetBillCode(table, "BillCode", prefix).
using NumberSource = std::function<QString(const QString& table, const QString& prefix)>;

// The program's bill numbers drawn on the given connection (nextBillCode of schema/Numbering.h on
// BillCode), for a repository that works on a connection of its own (another thread, zorvanctl,
// the benchmarks). today gives the day; the system date when empty.
NumberSource numbersOn(Db& db, std::function<QDate()> today = {});

// Saves, changes, deletes and loads bills of every kind, driven by the kinds' descriptors and the
// schema. Every write is one transaction on the connection given:
// - a new bill: its number is drawn right before the header is inserted; when another workstation
//   has stored that number meanwhile, the unique key turns the insert into a no-op and the next number
//   is drawn, at most kNumberAttempts times, inside the same transaction; then the lines.
// - a change: the header is updated only while the bill is a draft (exactly one row), and the lines
//   are replaced by the draft's.
// - a delete: only a draft; its lines go with it (cascade).
// The repository writes the columns it owns itself: the number, the audit state and auditor (drafts:
// not audited; opening balances are stored audited by the operator; advances carry the operator),
// OperMan, InputDate and LastDate, the settled amount (0 when new), the totals (goods bills: BillMoney
// and BillQty from the lines; income and expense: BillMoney; receipts and payments: GetedMoney, the
// exact sum of the lines' ThisGet), IsFp from FpCode, and a stock-take line's difference SpQty =
// SpPdQty - SpSysQty. Setting one of these, or a column the table does not have, throws
// std::invalid_argument. Texts are stored trimmed.
//
// Receipts and payments: every bill a line names is locked the way an audit changes it (a relative
// update of that one row, in number order) and must exist, be audited and belong to the receipt's
// partner; its kind comes from the number's prefix, and the line's BillType text is filled from it when
// empty and must agree with it otherwise. An opening balance named by any such line can no longer be
// changed or deleted; a partner has at most one opening balance.
//
// Refusals return their status and leave nothing written; database failures throw DbError. Inside a
// transaction the caller has open, each write is a savepoint of it: a refusal or failure undoes that
// write alone, and a saved bill commits with the caller's transaction.
class BillRepository {
public:
    static constexpr int kNumberAttempts = 20;

    BillRepository(Db& db, NumberSource numbers) : db_(db), numbers_(std::move(numbers)) {}

    // kind: the kind's code ("CKJH", ..., "YSYF", "INIT"); YSYF and INIT take their direction from
    // the header's integer BillType (1 or 2), which must be set for a new bill and stays on a change.
    SaveResult saveNew(const QString& kind, const BillDraft& draft, const QString& operName);
    SaveResult saveEdit(const QString& kind, const QString& billCode, const BillDraft& draft,
                        const QString& operName);
    SaveResult remove(const QString& kind, const QString& billCode);
    // The bill with every header column and its lines in SH order; nullopt when there is none.
    std::optional<StoredBill> load(const QString& kind, const QString& billCode);

private:
    Db& db_;
    NumberSource numbers_;
};

}  // namespace zv::bills
