/*
 * Holds the tables that say how the audit of each bill kind moves stock, fund accounts, settled
 * amounts and advance balances, and looks rules up by kind code or bill type. The stock, cash and
 * advance tables are function-local statics built on first use, and the lookups return pointers
 * into them. settledState, settleSql and settleBinds serve the bills that a receipt or payment
 * line names. settleSql and settleBinds are meant to be used as a pair, because the placeholders
 * of one line up with the values of the other.
 */
#include "bills/PostingRules.h"

namespace zv::bills {

namespace {

// Q_ASSERT checks only in debug builds; in a release build an unknown code leaves a null kind in
// the table.
const schema::BillKind* kind(const char* code) {
    const schema::BillKind* k = schema::billKindByCode(QString::fromLatin1(code));
    Q_ASSERT(k);
    return k;
}

}  // namespace

const QList<StockRule>& stockRules() {
    // Each entry reads kind, countSign, costSign. CKTH lowers both count and cost, while SXCH
    // lowers count only.
    static const QList<StockRule> rules{
        {kind("CKJH"), +1, +1}, {kind("CKTH"), -1, -1}, {kind("SXCH"), -1, 0}, {kind("SXTH"), +1, 0},
        {kind("SPRK"), +1, +1}, {kind("SPCK"), -1, 0},  {kind("KCPD"), +1, 0},
    };
    return rules;
}

const StockRule* stockRule(const QString& kindCode) {
    // The comparison ignores case, so "ckjh" finds the CKJH rule. The first match in table order
    // wins.
    for (const StockRule& r : stockRules())
        if (r.kind->code.compare(kindCode, Qt::CaseInsensitive) == 0) return &r;
    return nullptr;
}

const QList<CashRule>& cashRules() {
    static const QList<CashRule> rules{{kind("SRDJ"), +1}, {kind("ZCDJ"), -1}};
    return rules;
}

const CashRule* cashRule(const QString& kindCode) {
    for (const CashRule& r : cashRules())
        if (r.kind->code.compare(kindCode, Qt::CaseInsensitive) == 0) return &r;
    return nullptr;
}

const QList<SettlementRule>& settlementRules() {
    // The schema's settlement sides serve directly as the settlement rules.
    return schema::settlementSides();
}

const SettlementRule* settlementRule(const QString& kindCode) {
    for (const SettlementRule& r : settlementRules())
        if (r.kind->code.compare(kindCode, Qt::CaseInsensitive) == 0) return &r;
    return nullptr;
}

// A source with openingType 0 matches whatever type is asked for. A typed source matches only that
// type, so INIT with 2 finds only a rule whose INIT source has type 2 (or 0). The first rule in
// list order wins.
const SettlementRule* settlingRuleOf(const QString& kindCode, int openingType) {
    for (const SettlementRule& r : settlementRules())
        for (const SettlementTarget& t : r.sources)
            if (t.kind->code.compare(kindCode, Qt::CaseInsensitive) == 0 &&
                (t.openingType == 0 || t.openingType == openingType))
                return &r;
    return nullptr;
}

SettledState settledState(Db& db, const SettlementTarget& target, const QString& busBillCode,
                          const QString& unitCode) {
    // The audit column comes first, so value(0) is the audit flag and value(1) the partner.
    QString sql = QStringLiteral("SELECT %1, UnitCode FROM %2 WHERE BillCode = ?")
                      .arg(target.kind->auditColumn, target.kind->headerTable);
    QVariantList binds{busBillCode};
    // For a typed target, the row must also carry that BillType, or it counts as missing.
    if (target.openingType) {
        sql += QStringLiteral(" AND BillType = ?");
        binds << target.openingType;
    }
    QSqlQuery q = db.exec(sql, binds);
    // The checks run in a fixed order, so the first failing one is reported: missing, then not
    // audited, then other partner.
    if (!q.next()) return SettledState::Missing;
    if (!sqlv::toBool(q.value(0))) return SettledState::NotAudited;
    if (q.value(1).toString() != unitCode) return SettledState::OtherPartner;
    return SettledState::Ok;
}

QString settleSql(const SettlementTarget& target) {
    // The placeholders are, in order: delta, bill number, partner, and the type when there is one.
    // settleBinds must produce exactly this order.
    QString sql = QStringLiteral(
                      "UPDATE %1 SET GetedMoney = GetedMoney + ? WHERE BillCode = ? AND %2 = 1 "
                      "AND UnitCode = ?")
                      .arg(target.kind->headerTable, target.kind->auditColumn);
    if (target.openingType) sql += QStringLiteral(" AND BillType = ?");
    return sql;
}

QVariantList settleBinds(const SettlementTarget& target, const QVariant& delta, const QString& busBillCode,
                         const QString& unitCode) {
    QVariantList binds{delta, busBillCode, unitCode};
    if (target.openingType) binds << target.openingType;
    return binds;
}

const QList<AdvanceRule>& advanceRules() {
    // BillType 1 adds to YsMoney and to the account; BillType 2 adds to YfMoney and takes from the
    // account.
    static const QList<AdvanceRule> rules{{1, QStringLiteral("YsMoney"), +1},
                                          {2, QStringLiteral("YfMoney"), -1}};
    return rules;
}

const AdvanceRule* advanceRule(int billType) {
    for (const AdvanceRule& r : advanceRules())
        if (r.billType == billType) return &r;
    return nullptr;
}

}  // namespace zv::bills
