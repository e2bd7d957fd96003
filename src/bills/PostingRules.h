#pragma once

#include "schema/BillKinds.h"
#include "schema/Settlement.h"
#include "services/Db.h"

#include <QList>
#include <QString>

namespace zv::bills {

// What the audit of a goods bill does to ZlSpInfo, per line: SpCount moves by countSign x quantity,
// and, for the kinds that carry cost, SpCosPrice by costSign x amount and SpCosQty by costSign x
// quantity. A stock-take's quantity is its signed difference.
struct StockRule {
    const schema::BillKind* kind = nullptr;
    int countSign = 0;
    int costSign = 0;  // 0: the cost figures stay
};
// CKJH, CKTH, SXCH, SXTH, SPRK, SPCK, KCPD; nullptr for other kinds.
const StockRule* stockRule(const QString& kindCode);
const QList<StockRule>& stockRules();

// Income (+) and expense (-) bills move ZlBank.BankMoney of their account by their BillMoney.
struct CashRule {
    const schema::BillKind* kind = nullptr;
    int bankSign = 0;
};
const CashRule* cashRule(const QString& kindCode);
const QList<CashRule>& cashRules();

// A receipt (SXSK) or payment (JHFK) with the bills it settles (their kinds, prefixes and signs), the
// flag and balance of settling from the partner's advance, and the direction of the fund account.
using SettlementRule = schema::SettlementSide;
using SettlementTarget = schema::SettledSource;
const SettlementRule* settlementRule(const QString& kindCode);
const QList<SettlementRule>& settlementRules();
// The receipt or payment kind whose lines may name bills of this kind (SXCH -> SXSK, INIT with
// BillType 2 -> JHFK); nullptr when no line can name it.
const SettlementRule* settlingRuleOf(const QString& kindCode, int openingType = 0);

// The state of a bill that a receipt or payment line names, as saving and auditing check it.
enum class SettledState { Ok, Missing, NotAudited, OtherPartner };
SettledState settledState(Db& db, const SettlementTarget& target, const QString& busBillCode,
                          const QString& unitCode);
// "UPDATE <table> SET GetedMoney = GetedMoney + ? WHERE BillCode = ? AND IsSH = 1 AND UnitCode = ?"
// (plus "AND BillType = ?" for opening balances): binds delta, number, partner[, type]. With a zero
// delta it only locks the row, which is how saving a receipt holds the bills it names.
QString settleSql(const SettlementTarget& target);
QVariantList settleBinds(const SettlementTarget& target, const QVariant& delta, const QString& busBillCode,
                         const QString& unitCode);

// Advance receipts (BillType 1) raise ZlCustom.YsMoney and BankMoney; advance payments (2) raise
// YfMoney and lower BankMoney.
struct AdvanceRule {
    int billType = 0;
    QString partnerColumn;  // "YsMoney" / "YfMoney"
    int bankSign = 0;
};
const AdvanceRule* advanceRule(int billType);
const QList<AdvanceRule>& advanceRules();

}  // namespace zv::bills
