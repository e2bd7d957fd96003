#pragma once

#include "bills/BillData.h"
#include "schema/BillKinds.h"
#include "services/Error.h"

#include <QByteArray>
#include <QJsonObject>

namespace zv::bills {

// A bill file that cannot become a draft: the text names the place ("lines[2].SpQty") and the fault.
class BillJsonError : public Error {
public:
    using Error::Error;
};

// A stored bill as JSON, for other systems to read:
//   {"kind": "CKJH", "BillCode": "JH.…", "header": {column: value, …}, "lines": [{column: value, …}, …]}
// with the columns under their schema names; amounts, prices and quantities as exact decimal text
// ("12.5"), flags as true/false, dates as "yyyy-MM-dd HH:mm:ss", integers as numbers.
QJsonObject billToJson(const StoredBill& bill);

// A draft from a bill file of the same shape ({"header": {…}, "lines": [{…}, …]}, "kind" and "BillCode"
// ignored): each value converted by its column's type in the kind's header or line table. Amounts may be
// decimal text (exact) or JSON numbers of at most 15 significant digits, read from the file's own text
// (never through a double); exponent forms ("1e6") are refused. Dates are "yyyy-MM-dd" with an optional
// time (hour 0 to 23); flags true/false. A line's SH, when given, is its line number. Refused with
// BillJsonError naming the place ("lines[2].SpQty") and the fault: malformed JSON (with line and column),
// a key given twice in one object (also in another letter case), a text holding a control character
// (C0, DEL or C1, raw or escaped), a lone surrogate or bytes that are not UTF-8, a text longer than its
// column holds, a column the table does not have, a value of the wrong type and a number that does not
// parse or does not fit. Which columns a draft may fill is the repository's to decide.
BillDraft draftFromJson(const schema::BillKind& kind, const QByteArray& bytes);

}  // namespace zv::bills
