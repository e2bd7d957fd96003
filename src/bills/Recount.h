#pragma once

#include "services/Db.h"
#include "services/Money.h"

#include <QList>
#include <QString>

namespace zv::recount {

// The figures recomputed from the audited bills, each as set-based statements in one transaction
// (the caller's transaction when one is open). Rows without any audited movement become 0.
// ZlSpInfo.SpCount: audited purchase-in, sales return, other stock-in and stock-take differences,
// less purchase returns, sales-out and other stock-out.
void recountStock(Db& db);
// ZlSpInfo.SpCosQty and SpCosPrice: audited purchase-in and other stock-in, less purchase returns.
void recountCost(Db& db);
// ZlBank.BankMoney: audited income, receipts not settled from the advance and advance receipts, less
// expense, payments not settled from the advance and advance payments.
void rebuildBankMoney(Db& db);

// One row whose stored figure differs from what the audited bills give.
struct Mismatch {
    enum class Invariant { Stock, Cost, Bank, Settled, Advance };
    Invariant invariant;
    QString table;            // "ZlSpInfo", "ZlBank", "SXCH", ..., "ZlCustom"
    QString key;              // goods code, account number, bill number or partner code
    QString column;           // "SpCount", ...
    bool rowMissing = false;  // audited bills name a row that does not exist
    Money stored;
    Money expected;

    // One line for a person: "库存数量 ZlSpInfo S00001 SpCount：现为 15，应为 14".
    QString describe() const;
};

// Checks the four invariants of the books against the audited bills and lists every mismatch:
// stock and cost of every goods; every fund account's running total; every settled amount of a trade
// bill or opening balance equals the signed sum of the audited receipt and payment lines naming it;
// every partner's advance balances equal its audited advances less what audited receipts and
// payments took from them. Each invariant is one statement, so a concurrent posting never shows as
// a half-done mismatch.
QList<Mismatch> checkInvariants(Db& db);

}  // namespace zv::recount
