/*
 * Writes master-table rows with SQL built from a RecordTable. insertRecord tries codes until one
 * is not yet stored; updateRecord rewrites the shared columns of one row. Both announce the table
 * and code after a change.
 */
#include "masterdata/RecordStore.h"

#include "schema/Numbering.h"

namespace zv::masterdata {

namespace {

constexpr int kCodeAttempts = 20;

}  // namespace

std::optional<QString> insertRecord(Db& db, const RecordTable& t, const QString& typedCode, bool autoCode,
                                    const QVariantList& written, const QStringList& insertOnlyColumns,
                                    const QVariantList& insertOnlyValues, const QString& exhaustedText) {
    // With 3 written values and 1 insert-only value, binds holds 5 entries, and the repeat of 4
    // after the first "?" gives 5 placeholders.
    QVariantList binds{QVariant()};  // the code, filled per attempt
    binds << written << insertOnlyValues;
    QString columns = t.codeColumn + QStringLiteral(", ") + t.written;
    for (const QString& c : insertOnlyColumns) columns += QStringLiteral(", ") + c;
    const QString sql =
        QStringLiteral("INSERT INTO %1 (%2) VALUES (?%3) ON CONFLICT (%4) DO NOTHING")
            .arg(t.table, columns, QStringLiteral(", ?").repeated(binds.size() - 1), t.codeColumn);
    WriteTransaction tx(db, WriteTransaction::Savepoint);
    // A typed code gets a single attempt; an automatic one gets up to kCodeAttempts, each with a
    // freshly drawn code.
    for (int attempt = 0; attempt < (autoCode ? kCodeAttempts : 1); ++attempt) {
        const QString code = autoCode ? nextAutoCode(db, t.table, t.codeColumn, t.codePrefix) : typedCode;
        binds[0] = code;
        // A taken code leaves 0 rows affected instead of raising an error, so the savepoint stays
        // usable for the next attempt.
        if (db.execAffected(sql, binds) == 1) {
            db.announce(t.table, code);
            tx.commit();
            return code;
        }
    }
    if (!autoCode) return std::nullopt;
    throw DbError(exhaustedText);
}

bool updateRecord(Db& db, const RecordTable& t, const QString& code, const QVariantList& written) {
    // Splits on exactly ", ", so written must use that separator: "a, b" becomes "a = ?, b = ?".
    QStringList sets = t.written.split(QStringLiteral(", "));
    for (QString& s : sets) s += QStringLiteral(" = ?");
    QVariantList binds = written;
    binds << code;
    const bool updated = db.execAffected(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                                             .arg(t.table, sets.join(QStringLiteral(", ")), t.codeColumn),
                                         binds) == 1;
    if (updated) db.announce(t.table, code);
    return updated;
}

}  // namespace zv::masterdata
