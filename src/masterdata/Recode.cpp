/*
 * Recomputes the stored mnemonic code (IMCode) of goods, partners or employees from each row's
 * name. recodeTable maps a set to its table, key, name and module. recode checks the operator's
 * right on that module's button, opens a write transaction, and reads the (code, name) pairs with
 * rowsToRecode. It then writes each row's new code, with the name it read as part of the
 * condition. recodeAll and recodeCodes differ only in whether a list of codes narrows the rows
 * read.
 */
#include "masterdata/Recode.h"

#include "services/ControlNames.h"
#include "services/Pinyin.h"

#include <QList>
#include <QPair>

namespace zv::masterdata {

namespace {

// (code, name) of the rows to recode: every row of the table, or the rows with the given codes.
QList<QPair<QString, QString>> rowsToRecode(Db& db, const RecodeTable& t, const QStringList* codes) {
    // Table and column names come from recodeTable, and only codes are bound. COALESCE turns a
    // NULL name into an empty one, so the update's equal comparison still matches that row.
    const QString columns =
        QStringLiteral("SELECT %1, COALESCE(%2, '') FROM %3").arg(t.keyColumn, t.nameColumn, t.table);
    QList<QPair<QString, QString>> rows;
    if (!codes) {
        QSqlQuery q = db.exec(columns + QStringLiteral(" ORDER BY %1").arg(t.keyColumn));
        while (q.next()) rows.append({q.value(0).toString(), q.value(1).toString()});
        return rows;
    }
    const QString one = columns + QStringLiteral(" WHERE %1 = ?").arg(t.keyColumn);
    // One query per code keeps the list's order; a code with no row adds nothing, and a code
    // listed twice reads its row twice.
    for (const QString& code : *codes) {
        QSqlQuery q = db.exec(one, {code});
        if (q.next()) rows.append({q.value(0).toString(), q.value(1).toString()});
    }
    return rows;
}

RecodeResult recode(Db& db, const Operator& op, RecodeSet set, const QStringList* codes) {
    const RecodeTable& t = recodeTable(set);
    // The right is checked before the transaction opens, so a withheld right reads and writes
    // nothing and reports 0 rows.
    if (!op.may(t.module, controls::BitBtn1)) return {RecodeResult::Status::RightWithheld, 0};
    WriteTransaction tx(db);
    const QList<QPair<QString, QString>> rows = rowsToRecode(db, t, codes);
    // The name read is part of the condition: a row renamed since got its own code with the rename.
    const QString update = QStringLiteral("UPDATE %1 SET IMCode = ? WHERE %2 = ? AND COALESCE(%3, '') = ?")
                               .arg(t.table, t.keyColumn, t.nameColumn);
    RecodeResult result;
    // rows adds up what execAffected reports; a row renamed after it was read matches nothing and
    // adds 0.
    for (const auto& [code, name] : rows)
        result.rows += db.execAffected(update, {sqlv::code20(mnemonicCode(name)), code, name});
    // The table is announced once, and only when at least one row changed.
    if (result.rows > 0) db.announce(t.table);
    tx.commit();
    return result;
}

}  // namespace

const RecodeTable& recodeTable(RecodeSet set) {
    static const RecodeTable goods{QStringLiteral("ZlSpInfo"), QStringLiteral("SpCode"),
                                   QStringLiteral("SpName"), QStringLiteral("mmSpInfo")};
    static const RecodeTable partners{QStringLiteral("ZlCustom"), QStringLiteral("CusCode"),
                                      QStringLiteral("CusName"), QStringLiteral("mmCustom")};
    static const RecodeTable employees{QStringLiteral("ZlEmployee"), QStringLiteral("EmpCode"),
                                       QStringLiteral("EmpName"), QStringLiteral("mmEmp")};
    // Employees, and any value outside the three cases, fall through to the employees table.
    switch (set) {
        case RecodeSet::Goods:
            return goods;
        case RecodeSet::Partners:
            return partners;
        case RecodeSet::Employees:
            break;
    }
    return employees;
}

QString mnemonicCode(const QString& name) {
    return PinyinCode(name, kPinyinMarkUnknown, 255);
}

RecodeResult recodeAll(Db& db, const Operator& op, RecodeSet set) {
    return recode(db, op, set, nullptr);
}

RecodeResult recodeCodes(Db& db, const Operator& op, RecodeSet set, const QStringList& codes) {
    return recode(db, op, set, &codes);
}

}  // namespace zv::masterdata
