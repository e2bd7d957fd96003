#pragma once

#include "services/Db.h"
#include "services/Error.h"

#include <QDate>
#include <QMap>
#include <QString>

#include <functional>

namespace zv {

// The size and shape of a generated company history.
struct GenerateOptions {
    int goods = 100000;
    int partners = 20000;
    qint64 lines = 1000000;  // bill lines of every kind together, approximately
    int years = 10;
    quint64 seed = 1;
    QDate end;             // the day of the last bills; the history ends here
    QString operatorName;  // written as the operator (OperMan) and auditor (SHMan) of every bill
};

// The options are out of range, or the set is not empty. message() is the Chinese text to show.
class GenerateRefused : public Error {
public:
    using Error::Error;
};

// What was written.
struct GenerateReport {
    int classes = 0;
    int goods = 0;
    int partners = 0;
    int employees = 0;
    int accounts = 0;
    int feeItems = 0;
    int openingBalances = 0;
    QMap<QString, int> bills;  // by kind code: "CKJH", ..., "JHFK", "YSYF"
    qint64 lines = 0;          // lines of every line table together
};

// Checks the options: every count positive, at most 50 years, an end date. Throws GenerateRefused.
void checkGenerateOptions(const GenerateOptions& o);

// Fills an empty account set with the history of a small trading company: goods classes in three
// levels, goods with barcodes and mnemonic codes, customers, suppliers and other partners, employees,
// fund accounts, fee items, opening receivables and payables, and the years up to o.end of audited
// bills of every kind: purchases before the sales they feed (no stock goes below zero), monthly
// stock-takes, income and expenses, advances, and receipts and payments that settle most trade bills,
// some from the advance balance. The same options give the same set.
//
// Everything is one write transaction: on a refusal or failure the set stays empty. The bills are
// written in multi-row inserts; stock, cost, fund-account balances, settled amounts and advance
// balances are then computed from the audited bills in set-based statements, so that the set passes
// recount::checkInvariants. progress(percent) is called as the bill lines are written (0 to 100) and
// before the closing computation. Throws GenerateRefused when the set already has goods, partners or
// bills, DbError when the database fails.
GenerateReport generateCompany(Db& db, const GenerateOptions& o,
                               const std::function<void(int percent)>& progress = {});

}  // namespace zv
