#pragma once

#include "bills/BillData.h"
#include "bills/EntryBill.h"
#include "bills/EntryGrid.h"
#include "bills/EntryKinds.h"
#include "schema/Settlement.h"
#include "services/Db.h"
#include "services/Select.h"
#include "services/SqlListModel.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace zv::bills {

// One bill the bill selection offers, with its figures signed as a receipt or payment line enters
// them (a return's negated).
struct OpenBill {
    QString billCode;
    QDate date;
    QString unitCode;
    QString unitName;
    QString handler;
    Money amount;    // 单据金额
    Money discount;  // 优惠金额
    Money due;       // 应收应付
    Money settled;   // 已结金额
    Money open;      // 未结金额
    QString note;
};

// The days the bill selection's filter (过滤) keeps, both included.
struct DateRange {
    QDate from;
    QDate to;
};

// The bill selection: the audited bills of the partner that are not fully settled, of every kind the
// side settles (trade bills and returns, and the partner's opening balance of the side), optionally
// dated within the range; ordered by date and number, sortable by every column.
Select openBillsSelect(const Dialect& dialect, const schema::SettlementSide& side, const QString& partner,
                       const std::optional<DateRange>& dates);
// Its columns with the selection's titles (单据编号, 业务日期, …, 未结金额, 备注).
QList<ListColumn> openBillColumns();
// A row of openBillsSelect, its values read by field name.
OpenBill openBillOf(const std::function<QVariant(const QString& field)>& value);
// Every row of openBillsSelect.
QList<OpenBill> openBills(Db& db, const schema::SettlementSide& side, const QString& partner,
                          const std::optional<DateRange>& dates = std::nullopt);

// Fills lines from the bills chosen in the selection, in the order chosen: the number, the settled
// kind's text, the five figures (shown in the money pattern) and the whole open amount proposed as the
// amount settled. One bill goes to the current row (replacing it), several to the first empty rows; a
// bill that is on another line already refuses the whole choice (the kind's duplicateBill text with its
// number); when the empty rows run out, the bills placed so far stay (selectionTooLong). A number that
// the kind does not settle is left out.
GridFill fillFromBills(EntryGrid& grid, const QList<OpenBill>& chosen, int currentRow,
                       const EntryFormats& formats);

// The fund accounts as the account box offers them, in the order of their id.
QList<EntryAccount> fundAccounts(Db& db);

// The save's checks of a receipt or payment, in order: number, handler, fund account, partner, the
// total against the advance balance when it settles from the advance, then every row with a number: a
// bill that no longer exists (its figures empty) names the number; a required column empty or the
// amount not a number refuses with the kind's completeness text, as does a grid without any number.
std::optional<CheckFault> checkSettlement(const EntryKind& kind, const EntryHeader& header,
                                          const EntryGrid& grid);
// The draft: the header's date, handler, partner, account, note and advance flag; one line per row with
// a number and an amount: the number, its kind's text, the amount exactly as typed and the note.
BillDraft settlementDraft(const EntryKind& kind, const EntryHeader& header, const EntryGrid& grid);
// Fills header and grid from a stored receipt or payment: the lines with the figures of the bills they
// settle as they stand now (empty for a bill that has gone), the partner's advance balance read again.
void loadSettlement(Db& db, const EntryKind& kind, const StoredBill& bill, const EntryFormats& formats,
                    EntryHeader& header, EntryGrid& grid);

}  // namespace zv::bills
