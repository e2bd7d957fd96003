/*
 * Recomputes stock, cost, fund account, settled and advance balances from audited bills alone, in
 * SQL. Each balance is built from per-kind SELECTs joined by UNION ALL, grouped by key and cast to
 * BIGINT. recountStock, recountCost and rebuildBankMoney each zero a stored column and then set it
 * from those totals, all in one write transaction. checkInvariants runs one comparison query per
 * balance. Each query yields the key, a missing flag, and stored/expected pairs, which
 * addMismatches turns into Mismatch entries.
 */
#include "bills/Recount.h"

#include "schema/BillKinds.h"

#include <QSqlQuery>
#include <QStringList>

namespace zv::recount {

namespace {

// Q_ASSERT checks only in debug builds, so a missing code is caught there.
const schema::BillKind& kind(const char* code) {
    const schema::BillKind* k = schema::billKindByCode(QString::fromLatin1(code));
    Q_ASSERT(k);
    return *k;
}

// How each goods bill moves stock and cost, written out here on purpose: the recount is the check on
// the posting service and must not share its rules.
struct GoodsMovement {
    const char* kind;
    int countSign;
    int costSign;
};
constexpr GoodsMovement kGoodsMovements[] = {
    {"CKJH", +1, +1}, {"CKTH", -1, -1}, {"SXCH", -1, 0}, {"SXTH", +1, 0},
    {"SPRK", +1, +1}, {"SPCK", -1, 0},  {"KCPD", +1, 0},
};

// A negative sign wraps the expression in -( ). A positive sign leaves it unchanged. Sign 0 never
// arrives, because goodsMovements skips it.
QString signed_(int sign, const QString& expr) {
    return sign < 0 ? QStringLiteral("-(%1)").arg(expr) : expr;
}

// Audited goods movements per line: SpCode, Qty (and Amount for the cost kinds), as a UNION ALL.
QString goodsMovements(bool cost) {
    QStringList parts;
    for (const GoodsMovement& m : kGoodsMovements) {
        const int sign = cost ? m.costSign : m.countSign;
        // For cost, only CKJH, CKTH and SPRK contribute; the other four kinds move the count
        // alone.
        if (sign == 0) continue;
        const schema::BillKind& k = kind(m.kind);
        // The CKTH count branch reads "SELECT l.SpCode AS SpCode, -(l.SpQty) AS Qty FROM … WHERE
        // h.IsSH-column = 1".
        QString sql = QStringLiteral("SELECT l.SpCode AS SpCode, %1 AS Qty")
                          .arg(signed_(sign, QStringLiteral("l.SpQty")));
        if (cost) sql += QStringLiteral(", %1 AS Amount").arg(signed_(sign, QStringLiteral("l.SpMoney")));
        // The header is joined only for its audit flag, so lines of draft bills are left out.
        sql += QStringLiteral(" FROM %1 h JOIN %2 l ON l.BillCode = h.BillCode WHERE h.%3 = 1")
                   .arg(k.headerTable, k.lineTable, k.auditColumn);
        parts << sql;
    }
    return parts.join(QStringLiteral(" UNION ALL "));
}

// Per goods: SpCode, Qty (and Amount).
QString goodsTotals(bool cost) {
    QString sql = QStringLiteral("SELECT SpCode, CAST(SUM(Qty) AS BIGINT) AS Qty");
    if (cost) sql += QStringLiteral(", CAST(SUM(Amount) AS BIGINT) AS Amount");
    // Grouping by SpCode gives one total per goods. These totals are what the rebuild writes and
    // the check compares against.
    return sql + QStringLiteral(" FROM (%1) m GROUP BY SpCode").arg(goodsMovements(cost));
}

// Audited money movements of the fund accounts: Id (BankID), Amount.
QString bankMovements() {
    const schema::BillKind& sr = kind("SRDJ");
    const schema::BillKind& zc = kind("ZCDJ");
    const schema::BillKind& sk = kind("SXSK");
    const schema::BillKind& fk = kind("JHFK");
    const schema::BillKind& yy = kind("YSYF");
    QStringList parts;
    // Incomes add BillMoney and expenses subtract it. Each kind is its own branch of the union.
    parts << QStringLiteral("SELECT BankID AS Id, BillMoney AS Amount FROM %1 WHERE %2 = 1")
                 .arg(sr.headerTable, sr.auditColumn);
    parts << QStringLiteral("SELECT BankID, -BillMoney FROM %1 WHERE %2 = 1")
                 .arg(zc.headerTable, zc.auditColumn);
    // Receipts and payments reach the account only when not settled from the advance (IFYS or IFYF
    // is 0), the same split the posting makes.
    parts << QStringLiteral("SELECT BankID, GetedMoney FROM %1 WHERE %2 = 1 AND IFYS = 0")
                 .arg(sk.headerTable, sk.auditColumn);
    parts << QStringLiteral("SELECT BankID, -GetedMoney FROM %1 WHERE %2 = 1 AND IFYF = 0")
                 .arg(fk.headerTable, fk.auditColumn);
    // Advance type 1 adds to the account and type 2 subtracts.
    parts << QStringLiteral("SELECT BankID, yyMoney FROM %1 WHERE %2 = 1 AND BillType = 1")
                 .arg(yy.headerTable, yy.auditColumn);
    parts << QStringLiteral("SELECT BankID, -yyMoney FROM %1 WHERE %2 = 1 AND BillType = 2")
                 .arg(yy.headerTable, yy.auditColumn);
    return parts.join(QStringLiteral(" UNION ALL "));
}

QString bankTotals() {
    return QStringLiteral("SELECT Id, CAST(SUM(Amount) AS BIGINT) AS Amount FROM (%1) m GROUP BY Id")
        .arg(bankMovements());
}

void addMismatches(Db& db, const QString& sql, Mismatch::Invariant invariant, const QString& table,
                   const QStringList& columns, QList<Mismatch>* out) {
    // Rows: key, missing flag, then the stored and the expected value of each column in turn.
    QSqlQuery q = db.exec(sql);
    while (q.next()) {
        const QString key = q.value(0).toString();
        // A flag of 1 marks a key that audited bills name but that has no row of its own.
        const bool missing = q.value(1).toInt() != 0;
        for (int i = 0; i < columns.size(); ++i) {
            const Money stored = sqlv::toMoney(q.value(2 + 2 * i));
            const Money expected = sqlv::toMoney(q.value(3 + 2 * i));
            // An existing row whose stored value equals the expected one is not reported.
            if (!missing && stored == expected) continue;
            // For a missing row with several columns, a column expecting zero is skipped. A
            // missing goods with Qty 0 and Amount 5 yields only the SpCosPrice entry. With a
            // single column, the missing row is always reported.
            if (missing && expected.isZero() && columns.size() > 1) continue;
            out->append(Mismatch{invariant, table, key, columns.at(i), missing, stored, expected});
        }
    }
}

QString invariantName(Mismatch::Invariant i) {
    switch (i) {
        case Mismatch::Invariant::Stock:
            return QStringLiteral("库存数量");
        case Mismatch::Invariant::Cost:
            return QStringLiteral("库存成本");
        case Mismatch::Invariant::Bank:
            return QStringLiteral("帐户余额");
        case Mismatch::Invariant::Settled:
            return QStringLiteral("已结算金额");
        case Mismatch::Invariant::Advance:
            return QStringLiteral("预收预付余额");
    }
    return {};
}

}  // namespace

QString Mismatch::describe() const {
    if (rowMissing)
        return QStringLiteral("%1 %2 %3 %4：记录不存在，已审核单据合计 %5")
            .arg(invariantName(invariant), table, key, column, expected.toString());
    return QStringLiteral("%1 %2 %3 %4：现为 %5，应为 %6")
        .arg(invariantName(invariant), table, key, column, stored.toString(), expected.toString());
}

void recountStock(Db& db) {
    WriteTransaction tx(db);
    // Zeroing first leaves goods that no audited line names at 0; the second update sets only the
    // codes found in the totals.
    db.exec(QStringLiteral("UPDATE ZlSpInfo SET SpCount = 0 WHERE SpCount <> 0"));
    // Codes in the totals with no ZlSpInfo row are not created. checkInvariants reports them as
    // missing.
    db.exec(QStringLiteral("UPDATE ZlSpInfo SET SpCount = t.Qty FROM (%1) t WHERE t.SpCode = ZlSpInfo.SpCode")
                .arg(goodsTotals(false)));
    db.announce(QStringLiteral("ZlSpInfo"));
    tx.commit();
}

void recountCost(Db& db) {
    WriteTransaction tx(db);
    // Both cost columns are zeroed together and then set from the same totals row.
    db.exec(QStringLiteral(
        "UPDATE ZlSpInfo SET SpCosQty = 0, SpCosPrice = 0 WHERE SpCosQty <> 0 OR SpCosPrice <> 0"));
    db.exec(QStringLiteral("UPDATE ZlSpInfo SET SpCosQty = t.Qty, SpCosPrice = t.Amount FROM (%1) t "
                           "WHERE t.SpCode = ZlSpInfo.SpCode")
                .arg(goodsTotals(true)));
    db.announce(QStringLiteral("ZlSpInfo"));
    tx.commit();
}

void rebuildBankMoney(Db& db) {
    WriteTransaction tx(db);
    // Accounts that no audited bill names end at 0; ids with no ZlBank row are left for the check
    // to report.
    db.exec(QStringLiteral("UPDATE ZlBank SET BankMoney = 0 WHERE BankMoney <> 0"));
    db.exec(QStringLiteral("UPDATE ZlBank SET BankMoney = t.Amount FROM (%1) t WHERE t.Id = ZlBank.iID")
                .arg(bankTotals()));
    db.announce(QStringLiteral("ZlBank"));
    tx.commit();
}

QList<Mismatch> checkInvariants(Db& db) {
    QList<Mismatch> out;

    // Stock and cost of every goods, and goods that audited lines name but that do not exist.
    addMismatches(db,
                  QStringLiteral("WITH t AS (%1) "
                                 "SELECT s.SpCode, 0, s.SpCount, COALESCE(t.Qty, 0) FROM ZlSpInfo s "
                                 "LEFT JOIN t ON t.SpCode = s.SpCode WHERE s.SpCount <> COALESCE(t.Qty, 0) "
                                 "UNION ALL SELECT t.SpCode, 1, 0, t.Qty FROM t "
                                 "WHERE NOT EXISTS (SELECT 1 FROM ZlSpInfo s WHERE s.SpCode = t.SpCode)")
                      .arg(goodsTotals(false)),
                  Mismatch::Invariant::Stock, QStringLiteral("ZlSpInfo"), {QStringLiteral("SpCount")}, &out);
    // Both cost columns are compared in one query. A row where only SpCosPrice differs still comes
    // back, but addMismatches reports just that one column.
    addMismatches(
        db,
        QStringLiteral("WITH t AS (%1) "
                       "SELECT s.SpCode, 0, s.SpCosQty, COALESCE(t.Qty, 0), s.SpCosPrice, "
                       "COALESCE(t.Amount, 0) FROM ZlSpInfo s LEFT JOIN t ON t.SpCode = s.SpCode "
                       "WHERE s.SpCosQty <> COALESCE(t.Qty, 0) OR s.SpCosPrice <> COALESCE(t.Amount, 0) "
                       "UNION ALL SELECT t.SpCode, 1, 0, t.Qty, 0, t.Amount FROM t "
                       "WHERE NOT EXISTS (SELECT 1 FROM ZlSpInfo s WHERE s.SpCode = t.SpCode)")
            .arg(goodsTotals(true)),
        Mismatch::Invariant::Cost, QStringLiteral("ZlSpInfo"),
        {QStringLiteral("SpCosQty"), QStringLiteral("SpCosPrice")}, &out);

    // Fund accounts.
    addMismatches(db,
                  QStringLiteral("WITH t AS (%1) "
                                 "SELECT b.iID, 0, b.BankMoney, COALESCE(t.Amount, 0) FROM ZlBank b "
                                 "LEFT JOIN t ON t.Id = b.iID WHERE b.BankMoney <> COALESCE(t.Amount, 0) "
                                 "UNION ALL SELECT t.Id, 1, 0, t.Amount FROM t "
                                 "WHERE NOT EXISTS (SELECT 1 FROM ZlBank b WHERE b.iID = t.Id)")
                      .arg(bankTotals()),
                  Mismatch::Invariant::Bank, QStringLiteral("ZlBank"), {QStringLiteral("BankMoney")}, &out);

    // Settled amounts: per receipt or payment kind, the audited lines by the bill they name.
    struct Settled {
        const char* payKind;
        const char* busKind;
        int sign;
        int openingType;
    };
    // INIT appears under both receipt kinds and is told apart by BillType 1 or 2. Returns (SXTH,
    // CKTH) carry sign -1, so their GetedMoney is expected to be the negated sum.
    const Settled settled[] = {
        {"SXSK", "SXCH", +1, 0}, {"SXSK", "SXTH", -1, 0}, {"SXSK", "INIT", +1, 1},
        {"JHFK", "CKJH", +1, 0}, {"JHFK", "CKTH", -1, 0}, {"JHFK", "INIT", +1, 2},
    };
    // One query per receipt kind. Its t sums ThisGet of that kind's audited lines, keyed by the
    // bill each line names.
    for (const char* payKind : {"SXSK", "JHFK"}) {
        const schema::BillKind& pay = kind(payKind);
        QStringList branches, notFound;
        for (const Settled& s : settled) {
            if (qstrcmp(s.payKind, payKind) != 0) continue;
            const schema::BillKind& bus = kind(s.busKind);
            const QString typeCond =
                s.openingType ? QStringLiteral(" AND b.BillType = %1").arg(s.openingType) : QString();
            // An SXTH whose audited lines total 80 is expected to hold GetedMoney -80. A bill no
            // line names is expected to hold 0.
            const QString expected = signed_(s.sign, QStringLiteral("COALESCE(t.Amount, 0)"));
            branches << QStringLiteral(
                            "SELECT b.BillCode, 0, b.GetedMoney, %1 FROM %2 b "
                            "LEFT JOIN t ON t.BillCode = b.BillCode WHERE b.GetedMoney <> %1%3")
                            .arg(expected, bus.headerTable, typeCond);
            // A named number is reported missing only when none of this receipt kind's target
            // tables has it.
            notFound << QStringLiteral("NOT EXISTS (SELECT 1 FROM %1 b WHERE b.BillCode = t.BillCode%2)")
                            .arg(bus.headerTable, typeCond);
        }
        // Bills are told apart by table; the key names the table through its number's prefix.
        branches << QStringLiteral("SELECT t.BillCode, 1, 0, t.Amount FROM t WHERE ") +
                        notFound.join(QStringLiteral(" AND "));
        // Entries start with the receipt kind's line table as their table; existing rows are
        // renamed afterwards.
        addMismatches(
            db,
            QStringLiteral("WITH t AS (SELECT l.BusBillCode AS BillCode, CAST(SUM(l.ThisGet) AS BIGINT) "
                           "AS Amount FROM %1 l JOIN %2 h ON h.BillCode = l.BillCode WHERE h.%3 = 1 "
                           "GROUP BY l.BusBillCode) ")
                    .arg(pay.lineTable, pay.headerTable, pay.auditColumn) +
                branches.join(QStringLiteral(" UNION ALL ")),
            Mismatch::Invariant::Settled, pay.lineTable, {QStringLiteral("GetedMoney")}, &out);
    }
    // Name the table of each settled-amount mismatch by the bill's prefix.
    for (Mismatch& m : out)
        if (m.invariant == Mismatch::Invariant::Settled && !m.rowMissing)
            if (const schema::BillKind* k = schema::billKindByPrefix(m.key)) m.table = k->headerTable;

    // Advance balances.
    const schema::BillKind& yy = kind("YSYF");
    const schema::BillKind& sk = kind("SXSK");
    const schema::BillKind& fk = kind("JHFK");
    // Audited advances raise the balances. Receipts and payments settled from the advance (IFYS or
    // IFYF is 1) lower them by their GetedMoney.
    const QString advances =
        QStringLiteral(
            "SELECT CusCode AS Code, yyMoney AS Ys, 0 AS Yf FROM %1 WHERE %2 = 1 AND BillType = 1 "
            "UNION ALL SELECT CusCode, 0, yyMoney FROM %1 WHERE %2 = 1 AND BillType = 2 "
            "UNION ALL SELECT UnitCode, -GetedMoney, 0 FROM %3 WHERE %4 = 1 AND IFYS = 1 "
            "UNION ALL SELECT UnitCode, 0, -GetedMoney FROM %5 WHERE %6 = 1 AND IFYF = 1")
            .arg(yy.headerTable, yy.auditColumn, sk.headerTable, sk.auditColumn, fk.headerTable,
                 fk.auditColumn);
    // Each partner's YsMoney and YfMoney are compared with the per-code sums. Codes with no
    // ZlCustom row are reported as missing.
    addMismatches(
        db,
        QStringLiteral("WITH t AS (SELECT Code, CAST(SUM(Ys) AS BIGINT) AS Ys, CAST(SUM(Yf) AS BIGINT) "
                       "AS Yf FROM (%1) m GROUP BY Code) "
                       "SELECT c.CusCode, 0, c.YsMoney, COALESCE(t.Ys, 0), c.YfMoney, COALESCE(t.Yf, 0) "
                       "FROM ZlCustom c LEFT JOIN t ON t.Code = c.CusCode "
                       "WHERE c.YsMoney <> COALESCE(t.Ys, 0) OR c.YfMoney <> COALESCE(t.Yf, 0) "
                       "UNION ALL SELECT t.Code, 1, 0, t.Ys, 0, t.Yf FROM t "
                       "WHERE NOT EXISTS (SELECT 1 FROM ZlCustom c WHERE c.CusCode = t.Code)")
            .arg(advances),
        Mismatch::Invariant::Advance, QStringLiteral("ZlCustom"),
        {QStringLiteral("YsMoney"), QStringLiteral("YfMoney")}, &out);
    // The list holds the stock, cost, bank, settled and advance mismatches in that order.
    return out;
}

}  // namespace zv::recount
