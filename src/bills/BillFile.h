#pragma once

#include "bills/BillContext.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

namespace zv::bills {

// What became of a bill file handed in by another system.
struct BillFileResult {
    enum class Status {
        Saved,     // stored as a draft; billCode is its number
        Invalid,   // the file cannot become a bill (message names the place and the fault)
        Refused,   // a check of the entry form refused it (message is the form's warning)
        Declined,  // the form would have asked (questions); each is answered no, so nothing is stored
        NotSaved,  // the bill-actions service refused or failed (message is its text)
    };
    Status status = Status::Invalid;
    QString billCode;
    QString message;
    QStringList questions;
    bool ok() const { return status == Status::Saved; }
};

// The kinds whose bills can be handed in as files: those with entry rules, and the advances.
bool acceptsBillFiles(const QString& kindCode);

// Saves a draft bill from a JSON file ({"header": {column: value}, "lines": [{column: value}, ...]}) as
// the kind's entry form would: the header's handler, partner (UnitCode; the name, address, phone and
// contact come from the partner record unless given), settlement method, order number, bill discount,
// note and invoice number; each line on the grid row of its position (its SH, when given, is the line
// number), with the goods' texts from the goods record where the file leaves them out, the price the
// form proposes where SpPrice is left out and the partner's discount where JK is. JKPrice and SpMoney
// are computed as the form computes them; given, they must agree. Then the form's checks in its order,
// and its stock questions, each answered no (the bill is then not stored). dDate defaults to today.
// The columns the program fills itself (number, totals, audit state, operator, dates of entry) are
// refused. The operator's rights are checked by the bill-actions service.
BillFileResult saveBillFile(const BillContext& ctx, const QString& kindCode, const QByteArray& file,
                            const QDate& today);

}  // namespace zv::bills
