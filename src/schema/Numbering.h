#pragma once

#include "services/Db.h"
#include "services/Error.h"

#include <QDate>
#include <QString>

namespace zv {

// A number or code series cannot give its next value: its serials are used up. message() is the
// Chinese text to show.
class NumberingError : public Error {
public:
    using Error::Error;
};

// Bill numbers and automatic master-data codes, drawn on whichever connection is given, so that a
// saving transaction draws its number on its own connection and sees what it has written itself.
// Table and field must be a table and one of its columns in the account-set schema (any case); anything
// else throws std::invalid_argument before any SQL runs. Database errors throw DbError.
//
// A drawn value is only a proposal: two connections may draw the same one, and the unique key decides
// (the bill repository draws again when its insert finds the number taken).

// The next bill number of the day: trimmed header + today as yyyyMMdd + "-" + five-digit serial, one
// above the largest stored number of that shape ("-00001" for the first of the day); stored values of
// another shape or letter case are ignored. Empty when table, field or header is blank. Throws
// NumberingError when the day's serials are used up.
QString nextBillCode(Db& db, const QString& table, const QString& field, const QString& header,
                     const QDate& today);

// The next automatic code: trimmed prefix + five digits, one above the largest stored code of that
// shape (prefix + "00001" for the first); hand-typed codes of another shape ("SP-01", "S12") are
// ignored. Empty when any argument is blank. Throws NumberingError when the serials are used up.
QString nextAutoCode(Db& db, const QString& table, const QString& field, const QString& prefix);

}  // namespace zv
