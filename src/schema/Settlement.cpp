/*
 * Builds the receipt and payment settlement sides once from the bill kinds and turns each into SQL
 * text: the line table with every settled bill's header outer-joined, a CASE that picks a figure
 * from whichever header matched, and a UNION ALL of the open bills of each source. Figures of a
 * source with sign -1 are negated, so returns read as a line enters them. Opening balances of both
 * directions share the INIT header table, so their joins and conditions also test BillType.
 */
#include "schema/Settlement.h"

#include "schema/Schema.h"

namespace zv::schema {

namespace {

// The code must name a kind the catalogue defines; Q_ASSERT checks this only in debug builds.
const BillKind& kindOf(const char* code) {
    const BillKind* k = billKindByCode(QString::fromLatin1(code));
    Q_ASSERT(k);
    return *k;
}

// A trade source uses its kind's first prefix and openingType 0, so isOpening() is false for it.
SettledSource trade(const char* code, int sign) {
    const BillKind& k = kindOf(code);
    return SettledSource{&k, k.prefixes.value(0), 0, sign, k.settlementText};
}

// Picks the INIT direction whose BillType is type (1 receivable, 2 payable, as ZlInitMoney stores
// them); opening balances always settle with sign +1.
SettledSource opening(int type) {
    const BillKind& k = kindOf("INIT");
    for (const BillDirection& d : k.directions)
        if (d.billType == type) return SettledSource{&k, d.prefix, type, +1, d.settlementText};
    Q_ASSERT(false);
    return {};
}

QList<SettlementSide> makeSides() {
    // Returns enter a receipt or payment with negated figures: their line amount is negative and the
    // return's GetedMoney rises by the amount refunded.
    return {
        {&kindOf("SXSK"),
         QStringLiteral("OUT"),
         QStringLiteral("IFYS"),
         QStringLiteral("YsMoney"),
         +1,
         {trade("SXCH", +1), trade("SXTH", -1), opening(1)}},
        {&kindOf("JHFK"),
         QStringLiteral("IN"),
         QStringLiteral("IFYF"),
         QStringLiteral("YfMoney"),
         -1,
         {trade("CKJH", +1), trade("CKTH", -1), opening(2)}},
    };
}

QString prefixed(const QString& alias, const char* column) {
    return alias + QLatin1String(column);
}

// sign x the expression, written so that both engines keep the column's decimal type.
QString signedSql(int sign, const QString& expression) {
    // Example: sign -1 with "s0.BillMoney" gives "0 - (s0.BillMoney)"; a positive sign returns the
    // expression unchanged.
    return sign < 0 ? QStringLiteral("0 - (%1)").arg(expression) : expression;
}

QString figureOf(const SettledSource& s, SettledFigure figure, const QString& alias) {
    switch (figure) {
        case SettledFigure::Amount:
            return signedSql(s.sign, prefixed(alias, "BillMoney"));
        case SettledFigure::Discount:
            // The opening-balance header has no NotGetMoney column, so its discount is the literal
            // 0 and its open figure is BillMoney less GetedMoney.
            return s.isOpening() ? QStringLiteral("0") : signedSql(s.sign, prefixed(alias, "NotGetMoney"));
        case SettledFigure::Due:
            return signedSql(s.sign, s.dueSql(alias));
        case SettledFigure::Settled:
            return signedSql(s.sign, prefixed(alias, "GetedMoney"));
        case SettledFigure::Open:
            return signedSql(s.sign, s.isOpening()
                                         ? QStringLiteral("%1 - %2").arg(prefixed(alias, "BillMoney"),
                                                                         prefixed(alias, "GetedMoney"))
                                         : openSql(alias));
    }
    // Reached only for a value outside the enum.
    return QStringLiteral("NULL");
}

}  // namespace

QString dueSql(const QString& alias) {
    return QStringLiteral("(%1BillMoney - %1NotGetMoney)").arg(alias);
}

QString openSql(const QString& alias) {
    return QStringLiteral("%1 - %2GetedMoney").arg(dueSql(alias), alias);
}

QString SettledSource::dueSql(const QString& alias) const {
    return isOpening() ? alias + QStringLiteral("BillMoney") : schema::dueSql(alias);
}

QString SettledSource::openCondition() const {
    return isOpening() ? QStringLiteral("GetedMoney <> BillMoney") : notSettledCondition();
}

const SettledSource* SettlementSide::sourceOf(const QString& busBillCode) const {
    const QString code = busBillCode.trimmed();
    // A number shorter than two characters cannot carry a prefix. Longer numbers are matched on
    // their first two letters, ignoring case: "sx.2024…" finds the "SX." source.
    if (code.size() < 2) return nullptr;
    for (const SettledSource& s : sources)
        if (QStringView(code).left(2).compare(QStringView(s.prefix).left(2), Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

const QList<SettlementSide>& settlementSides() {
    // Built on first use and never changed, so the kind, side and source pointers handed out stay
    // valid for the program's life.
    static const QList<SettlementSide> sides = makeSides();
    return sides;
}

// Either spelling finds the side: "sxsk" and "out" both return the receipt side.
const SettlementSide* settlementSide(const QString& kindOrSide) {
    const QString k = kindOrSide.trimmed();
    for (const SettlementSide& s : settlementSides())
        if (s.kind->code.compare(k, Qt::CaseInsensitive) == 0 || s.side.compare(k, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

QString settledLinesFrom(const SettlementSide& side) {
    QString from = side.kind->lineTable + QStringLiteral(" a");
    for (int i = 0; i < side.sources.size(); ++i) {
        const SettledSource& s = side.sources.at(i);
        from += QStringLiteral(" LEFT JOIN %1 s%2 ON s%2.BillCode = a.BusBillCode")
                    .arg(s.kind->headerTable)
                    .arg(i);
        // The BillType test sits in the ON clause, not in WHERE, so a line whose opening balance
        // is missing still appears with NULL figures.
        if (s.isOpening()) from += QStringLiteral(" AND s%1.BillType = %2").arg(i).arg(s.openingType);
    }
    return from;
}

// Each WHEN tests one joined header in source order, and the first match supplies the figure. A
// line that matched no header falls through the CASE, which has no ELSE, and yields NULL.
QString settledFigureSql(const SettlementSide& side, SettledFigure figure) {
    QString sql = QStringLiteral("CASE");
    for (int i = 0; i < side.sources.size(); ++i) {
        const QString alias = QStringLiteral("s%1.").arg(i);
        sql += QStringLiteral(" WHEN %1BillCode IS NOT NULL THEN %2")
                   .arg(alias, figureOf(side.sources.at(i), figure, alias));
    }
    return sql + QStringLiteral(" END");
}

QString openBillsSql(const SettlementSide& side) {
    QStringList branches;
    for (const SettledSource& s : side.sources) {
        const BillKind& k = *s.kind;
        QString where = s.openCondition();
        // One INIT table holds both directions, so its branch keeps only the rows of this side's
        // BillType.
        if (s.isOpening()) where = QStringLiteral("BillType = %1 AND %2").arg(s.openingType).arg(where);
        // Columns are written without an alias ({}); the tenth placeholder is filled by the
        // separate arg call after the nine.
        branches
            << QStringLiteral(
                   "SELECT BillCode, dDate, UnitCode, TheUnit, %1 AS Handler, %2 AS BillMoney, "
                   "%3 AS NotGetMoney, %4 AS GetPay, %5 AS GetedMoney, %6 AS NoPay, %7 AS Note, %8 AS IsSH "
                   "FROM %9 WHERE %10")
                   .arg(k.handlerColumn, figureOf(s, SettledFigure::Amount, {}),
                        figureOf(s, SettledFigure::Discount, {}), figureOf(s, SettledFigure::Due, {}),
                        figureOf(s, SettledFigure::Settled, {}), figureOf(s, SettledFigure::Open, {}),
                        k.noteColumn, k.auditColumn, k.headerTable)
                   .arg(where);
    }
    // The union is wrapped and named zv_open so callers can filter it as a derived table.
    return QStringLiteral("(%1) zv_open").arg(branches.join(QStringLiteral(" UNION ALL ")));
}

}  // namespace zv::schema
