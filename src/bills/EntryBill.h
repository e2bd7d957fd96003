#pragma once

#include "bills/BillData.h"
#include "bills/EntryGrid.h"
#include "bills/EntryKinds.h"
#include "services/Db.h"
#include "services/Money.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace zv::bills {

// The partner of a trade bill: chosen from the partner picker (code and name travel separately), with
// the record's contact data and discount written into the bill's header.
struct EntryPartner {
    QString code;
    QString name;
    QString addr;
    QString phone;
    QString man;
    Money discount = Money::fromRaw(Money::Scale);  // proposed for new lines (CusPrice); 1 by default
    Money ysMoney;
    Money yfMoney;
    bool isEmpty() const { return code.trimmed().isEmpty(); }
    // "code)name" as the partner box shows it; empty without a partner.
    QString display() const;
};

// The partner record's address, phone, contact, discount and advance balances; nullopt when there is
// no partner with that code. A discount of 0 or less (never set) proposes 1.
std::optional<EntryPartner> partnerInfo(Db& db, const QString& code);

// A fund account as the account box offers it: the id the bill stores, and its name and number.
struct EntryAccount {
    qint64 id = -1;  // -1: none chosen
    QString name;
    QString code;
    bool isEmpty() const { return id < 0; }
    // "id)name)code" as the account box shows it; empty without an account.
    QString display() const;
};

// The header of an entry form, as typed.
struct EntryHeader {
    QString billCode;  // provisional until stored
    QDate date;
    QString handler;  // an employee's name
    QString remark;
    QString fpCode;  // invoice number
    EntryPartner partner;
    QString moneyType;         // settlement method
    QString orderCode;         // DBillCode
    QString discountText;      // the whole bill's discount (NotGetMoney) as typed
    EntryAccount account;      // receipts and payments: the fund account
    bool fromAdvance = false;  // receipts and payments: settled from the partner's advance balance
    QString inOutType;         // other stock-in and stock-out: the movement type
    QString summary;           // the second remark of the kinds that have one (RKRemark: 入库说明)
};

// The first fault the save refuses, and where the focus goes.
struct CheckFault {
    enum class Field { Code, Handler, Type, Partner, Cell, Discount, Account, Advance };
    Field field = Field::Code;
    int row = 0;
    int column = 0;
    QString text;  // shown as a warning ("系统警告")
};

// The save's checks of a goods trade bill, in order: bill number, handler, partner, then every row with
// a goods code: its required columns filled and every numeric column a number (else the kind's
// completeness text, focus on the cell), and at least one such row; then every line's goods code
// exists (goodsExists). nullopt when the bill may be saved.
std::optional<CheckFault> checkTradeBill(const EntryKind& kind, const EntryHeader& header,
                                         const EntryGrid& grid,
                                         const std::function<bool(const QString&)>& goodsExists);

// The first amount of a trade bill that its arithmetic cannot hold, line by line: the discounted price
// (price x discount), the amount (quantity x discounted price), the running totals of quantity and
// amount, then the amount due (total less the bill's discount), which lists and settlement compute from
// the stored values. row and column name the cell (row 0: the bill's discount), field its stored column
// ("SpMoney"), what the amount ("数量与折后单价之积"). Lines whose numbers are missing or do not parse
// are checkTradeBill's. The form and bill files both refuse such a bill before anything is computed.
struct AmountFault {
    int row = 0;
    int column = -1;
    QString field;
    QString what;
};
std::optional<AmountFault> amountOverflow(const EntryKind& kind, const EntryGrid& grid,
                                          const EntryHeader& header, const EntryFormats& formats);

// The first line whose amount (the kind's amount column) takes the bill's total beyond the range of
// amounts; nullopt when none. For the kinds whose lines carry a typed amount (receipts, fee lines).
std::optional<AmountFault> linesTotalOverflow(const EntryKind& kind, const EntryGrid& grid);

// The header fields every kind has, from a stored bill: number, date, handler, summary (the kind's note
// column) and the second remark where the kind has one.
EntryHeader storedHeader(const EntryKind& kind, const StoredBill& bill);

// The questions the save asks before storing: with NoOutStock on and for kinds that ask, one per row
// with a code and a quantity whose goods has less stock than the quantity, in row order.
struct StockQuestion {
    int row = 0;
    QString code;
    QString text;  // asked with "系统询问"
};
QList<StockQuestion> stockQuestions(Db& db, const EntryKind& kind, const EntryGrid& grid, bool noOutStock);

// The draft the bill-actions service stores: the header columns the form fills and one line per grid
// row with a goods code and an amount, numbered by the row's line number (SH), with exact values: the
// quantity, price and discount as typed, the discounted price and amount computed exactly as shown.
// Totals, the number drawn at save, the invoice flag and the operator are the repository's. A bill
// discount that is not a number is stored as 0. Call after checkTradeBill found no fault.
BillDraft tradeDraft(const EntryKind& kind, const EntryHeader& header, const EntryGrid& grid,
                     const EntryFormats& formats);

// Fills header and grid from a stored bill: lines in SH order on rows 1, 2, ..., the rows after them
// numbered on from the last SH + 1. The partner's discount is not read (new lines start with 1 until
// the partner is chosen again).
void loadTradeBill(const EntryKind& kind, const StoredBill& bill, const EntryFormats& formats,
                   EntryHeader& header, EntryGrid& grid);

}  // namespace zv::bills
