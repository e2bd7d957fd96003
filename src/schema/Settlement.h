#pragma once

#include "schema/BillKinds.h"

#include <QList>
#include <QString>

namespace zv::schema {

// The amount due of a trade bill, its amount less the bill's discount, and what of it is still open
// (due less what receipts or payments have settled), with every column prefixed by alias ("h." or
// empty). Written here once: the lists, the bill selection, the reminders and the partial index of the
// unsettled trade bills (notSettledCondition) all use these texts.
QString dueSql(const QString& alias = {});
QString openSql(const QString& alias = {});

// One kind of bill that a receipt or payment settles, recognised by the prefix of its number.
struct SettledSource {
    const BillKind* kind = nullptr;  // SXCH, SXTH, CKJH, CKTH or INIT
    QString prefix;                  // "SX.", "ST.", "YS.", ...
    int openingType = 0;             // INIT: the BillType its rows must have; else 0
    // Settling moves the bill's GetedMoney by sign x the line's amount; returns (-1) enter a receipt
    // with negated figures, so that a refund is a negative line that raises what is settled of them.
    int sign = 0;
    QString text;  // the BillType text a line stores: "销售出货单", "期初应收款", ...

    bool isOpening() const { return openingType != 0; }
    // The bill's amount due: opening balances have no discount.
    QString dueSql(const QString& alias = {}) const;
    // The condition of a bill of this source that is not fully settled; for the trade bills it is
    // notSettledCondition(), which their partial index serves.
    QString openCondition() const;
};

// A receipt (SXSK) or payment (JHFK) and the bills its lines settle.
struct SettlementSide {
    const BillKind* kind = nullptr;
    QString side;           // the bill selection's side: "OUT" for receipts, "IN" for payments
    QString advanceFlag;    // header flag of settling from the advance balance: "IFYS" / "IFYF"
    QString advanceColumn;  // the partner's advance balance in ZlCustom: "YsMoney" / "YfMoney"
    int bankSign = 0;       // the fund account moves by bankSign x total when the advance is not used
    QList<SettledSource> sources;

    // The source whose prefix starts the number (its first two letters, ignoring case); nullptr when
    // this side settles no such bill.
    const SettledSource* sourceOf(const QString& busBillCode) const;
};

const QList<SettlementSide>& settlementSides();
// By the receipt or payment kind's code ("SXSK") or by its side ("OUT"); nullptr otherwise.
const SettlementSide* settlementSide(const QString& kindOrSide);

// The figures of the bill a receipt or payment line settles, as the line shows them: signed as the
// line enters it (a return's figures negated), NULL when the bill no longer exists.
enum class SettledFigure {
    Amount,    // BillMoney
    Discount,  // NotGetMoney (0 for opening balances)
    Due,       // amount less discount
    Settled,   // GetedMoney
    Open,      // due less settled
};

// The line table aliased a, with every source's header joined to it by the line's BusBillCode (outer
// joins s0, s1, ...: a line whose bill has gone still shows), for settledFigureSql.
QString settledLinesFrom(const SettlementSide& side);
QString settledFigureSql(const SettlementSide& side, SettledFigure figure);

// The open bills of every source, one row each with BillCode, dDate, UnitCode, TheUnit, Handler,
// BillMoney, NotGetMoney, GetPay (due), GetedMoney, NoPay (open), Note and IsSH, signed as a line
// enters them: a derived table the bill selection filters by partner, audit state and dates.
QString openBillsSql(const SettlementSide& side);

}  // namespace zv::schema
