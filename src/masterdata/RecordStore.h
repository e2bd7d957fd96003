#pragma once

#include "services/Db.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

namespace zv::masterdata {

// A master table as its service writes it: the table, its code column, the columns an insert and an
// update both write ("a, b, c", in the order of their values) and the prefix of its automatic codes.
struct RecordTable {
    QString table;
    QString codeColumn;
    QString written;
    QString codePrefix;
};

// Inserts a row with the code, the written values and the insert-only columns and values, in a
// savepoint of its own. A code stored meanwhile by another workstation makes the insert change nothing
// (no failed statement, so the caller's transaction goes on): with autoCode the next code is drawn, at
// most 20 times, after which DbError(exhaustedText) is thrown; a typed code that is taken gives nullopt.
// Returns the stored code. Throws Error.
std::optional<QString> insertRecord(Db& db, const RecordTable& t, const QString& typedCode, bool autoCode,
                                    const QVariantList& written, const QStringList& insertOnlyColumns,
                                    const QVariantList& insertOnlyValues, const QString& exhaustedText);

// Writes the written values to the row of that code; false when no row has it. Throws Error.
bool updateRecord(Db& db, const RecordTable& t, const QString& code, const QVariantList& written);

}  // namespace zv::masterdata
