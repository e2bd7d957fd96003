/*
 * Stores, edits, deletes and loads bills of every kind through rules looked up per kind. Each
 * public method starts from info(), which gathers the kind's tables and its stock, cash and
 * settlement rules. The draft's values are checked against the table and against the columns the
 * repository writes itself, converted to SQL values, and completed with the audit, operator, date
 * and computed total columns. Writes run in a savepoint transaction: the header is inserted or
 * held first, under a guard on its audit state, then settled bills are locked and the lines
 * written, and commit comes only after every step. Refusals the user can act on return as a
 * SaveStatus; a draft the schema cannot store throws std::invalid_argument.
 */
#include "bills/BillRepository.h"

#include "bills/BillRights.h"
#include "bills/PostingRules.h"
#include "schema/BillKinds.h"
#include "schema/Numbering.h"
#include "schema/Schema.h"

#include <QSet>
#include <QSqlRecord>

#include <map>
#include <stdexcept>

namespace zv::bills {

namespace {

using schema::Type;

[[noreturn]] void invalid(const QString& what) {
    // A draft the schema cannot store is reported by throwing, not by a SaveStatus.
    throw std::invalid_argument(what.toStdString());
}

QString lower(const char* s) {
    // Lower-cases a column name for the owned and ignored sets.
    return QString::fromLatin1(s).toLower();
}

// Everything the repository needs to know about one kind.
struct KindInfo {
    const schema::BillKind* kind = nullptr;
    const schema::Table* header = nullptr;
    const schema::Table* lines = nullptr;  // nullptr for YSYF and INIT
    const StockRule* stock = nullptr;
    const CashRule* cash = nullptr;
    const SettlementRule* settle = nullptr;
    bool directional = false;  // YSYF, INIT: BillType 1 or 2
    bool opening = false;      // INIT: stored audited, guarded by the receipts that name it

    // True when the kind's header table has the named column.
    bool headerHas(const char* column) const { return header->column(QString::fromLatin1(column)); }
    // Goods bills with totals: every stock kind but the stock-take.
    bool goodsTotals() const { return stock && headerHas("BillMoney"); }
};

KindInfo info(const QString& code) {
    KindInfo k;
    k.kind = schema::billKindByCode(code);
    // An unknown kind code throws before any table is looked up.
    if (!k.kind) invalid(QStringLiteral("unknown bill kind: ") + code);
    k.header = schema::findTable(k.kind->headerTable);
    // The line table is looked up only for kinds with lines; otherwise lines stays null, which
    // prepareLines and the writers test.
    k.lines = k.kind->hasLines() ? schema::findTable(k.kind->lineTable) : nullptr;
    k.stock = stockRule(k.kind->code);
    k.cash = cashRule(k.kind->code);
    k.settle = settlementRule(k.kind->code);
    // A kind with directions takes its number prefix from the draft's BillType.
    k.directional = !k.kind->directions.isEmpty();
    k.opening = k.kind->code == QLatin1String("INIT");
    return k;
}

// Header columns the repository writes itself (lower case).
QSet<QString> ownedHeaderColumns(const KindInfo& k) {
    // The draft may set none of these. The audit and auditor names come from the kind; the fixed
    // names are in the set whether or not the table has them.
    QSet<QString> owned{lower("BillCode"),
                        k.kind->auditColumn.toLower(),
                        k.kind->auditorColumn.toLower(),
                        lower("OperMan"),
                        lower("InputDate"),
                        lower("LastDate"),
                        lower("IsPrint"),
                        lower("IsOver"),
                        lower("IsFp")};
    // GetedMoney is owned wherever the header has it, so the draft cannot set a settled amount.
    if (k.headerHas("GetedMoney")) owned << lower("GetedMoney");
    if (k.goodsTotals()) owned << lower("BillMoney") << lower("BillQty");
    // A cash bill's BillMoney is the sum of its lines' FeeMoney.
    if (k.cash) owned << lower("BillMoney");
    if (k.settle) owned << lower("SKMoney") << lower("FKMoney");
    return owned;
}

QSet<QString> ownedLineColumns(const KindInfo& k) {
    QSet<QString> owned{lower("BillCode"), lower("SH")};
    // A stock-take's SpQty is derived from its counted and system quantities in prepareLines.
    if (k.kind->code == QLatin1String("KCPD")) owned << lower("SpQty");
    // A settling line's BillMoney and GetedMoney cannot come from the draft.
    if (k.settle) owned << lower("BillMoney") << lower("GetedMoney");
    return owned;
}

// A value of the draft as the column's SQL value.
QVariant sqlValue(const schema::Table& table, const schema::Column& c, const Row::Value& v) {
    // The message names the table, the column and the wanted type, for example a QString given for
    // a Money column.
    const auto mismatch = [&](const char* wanted) {
        invalid(QStringLiteral("%1.%2 takes %3").arg(table.name, c.name, QString::fromLatin1(wanted)));
    };
    switch (c.type) {
        case Type::Text:
        case Type::Code20: {
            const auto* s = std::get_if<QString>(&v);
            if (!s) mismatch("text");
            // Text is trimmed before it is bound.
            return c.type == Type::Code20 ? sqlv::code20(s->trimmed()) : sqlv::text(s->trimmed());
        }
        case Type::Money: {
            const auto* m = std::get_if<Money>(&v);
            if (!m) mismatch("Money");
            return sqlv::money(*m);
        }
        case Type::Double:
            // No bill column is floating point; amounts and quantities are Money.
            invalid(QStringLiteral("%1.%2 is a floating-point column").arg(table.name, c.name));
        case Type::Integer:
        case Type::AutoNumber: {
            // Any variant alternative other than qint64 throws.
            if (const auto* i = std::get_if<qint64>(&v)) return QVariant::fromValue<qlonglong>(*i);
            mismatch("an integer");
            break;
        }
        case Type::Boolean: {
            if (const auto* b = std::get_if<bool>(&v)) return sqlv::boolean(*b);
            mismatch("a flag");
            break;
        }
        case Type::DateTime: {
            // A DateTime column accepts either a plain date or a full date-time.
            if (const auto* d = std::get_if<QDate>(&v)) return sqlv::date(*d);
            if (const auto* dt = std::get_if<QDateTime>(&v)) return sqlv::dateTime(*dt);
            mismatch("a date");
            break;
        }
    }
    // Not reached for the enumerated types, since each case returns or throws.
    return {};
}

// Column (schema spelling) -> SQL value, in a stable order.
using Values = std::map<QString, QVariant>;

// The draft's columns of a row, checked against the table and the columns the repository owns.
Values draftValues(const schema::Table& table, const Row& row, const QSet<QString>& owned,
                   const QSet<QString>& ignored = {}) {
    Values out;
    for (auto it = row.values().constBegin(); it != row.values().constEnd(); ++it) {
        // Ignored keys are skipped before any check, so an edit may carry BillType for a
        // directional kind without an error.
        if (ignored.contains(it.key())) continue;
        const schema::Column* c = table.column(it.key());
        // An unknown column throws instead of being dropped, so no draft value is lost without
        // notice.
        if (!c) invalid(QStringLiteral("%1 has no column %2").arg(table.name, it.key()));
        // A draft value for a column the repository writes is refused, not overwritten.
        if (owned.contains(it.key()))
            invalid(QStringLiteral("%1.%2 is written by the repository").arg(table.name, c->name));
        // Keyed by the schema's spelling, which insertSql and the UPDATE use as column names.
        out[c->name] = sqlValue(table, *c, it.value());
    }
    return out;
}

void put(Values& v, const schema::Table& table, const QString& column, const QVariant& value) {
    // A column the table lacks is skipped without error, so the same puts serve every kind.
    if (const schema::Column* c = table.column(column)) v[c->name] = value;
}
void put(Values& v, const schema::Table& table, const char* column, const QVariant& value) {
    put(v, table, QString::fromLatin1(column), value);
}

// tail follows VALUES, for example an ON CONFLICT clause. Columns A and B give "INSERT INTO T
// (A,B) VALUES (?,?)" plus the tail.
QString insertSql(const QString& table, const Values& v, const QString& tail = {}) {
    QStringList cols, marks;
    for (const auto& [c, value] : v) {
        cols << c;
        marks << QStringLiteral("?");
    }
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)%4")
        .arg(table, cols.join(u','), marks.join(u','), tail);
}

QVariantList bindsOf(const Values& v) {
    QVariantList b;
    // Iterates the map in the same order as insertSql, so the i-th bind fills the i-th mark.
    for (const auto& [c, value] : v) b << value;
    return b;
}

// Ok also maps to SettledMissing; lockSettled calls this only after the lock changed no row.
SaveStatus statusOf(SettledState s) {
    switch (s) {
        case SettledState::Missing:
            return SaveStatus::SettledMissing;
        case SettledState::NotAudited:
            return SaveStatus::SettledNotAudited;
        case SettledState::OtherPartner:
            return SaveStatus::SettledOtherPartner;
        case SettledState::Ok:
            break;
    }
    return SaveStatus::SettledMissing;
}

// Prepared lines and the totals the header takes from them.
struct Lines {
    QList<Values> rows;
    Money money, qty;  // goods: SpMoney, SpQty; income/expense: FeeMoney; receipts: ThisGet
};

Lines prepareLines(const KindInfo& k, const BillDraft& draft) {
    Lines out;
    // Header-only kinds refuse any draft line.
    if (!k.lines) {
        if (!draft.lines.isEmpty()) invalid(k.kind->code + QStringLiteral(" bills have no lines"));
        return out;
    }
    const QSet<QString> owned = ownedLineColumns(k);
    int lastSh = 0;
    QSet<int> used;
    for (const BillLine& line : draft.lines) {
        Values v = draftValues(*k.lines, line.values, owned);
        // A given SH is kept, and a missing one (0 or less) takes one more than the highest so
        // far. For example, SH 5, none, 2, none gives 5, 6, 2 and 7, while 5, 5 throws.
        const int sh = line.sh > 0 ? line.sh : lastSh + 1;
        if (used.contains(sh)) invalid(QStringLiteral("line number %1 used twice").arg(sh));
        used << sh;
        lastSh = std::max(lastSh, sh);
        put(v, *k.lines, "SH", sh);
        if (k.kind->code == QLatin1String("KCPD")) {
            // Counted minus system quantity: SpPdQty 8 and SpSysQty 10 give SpQty −2.
            const Money diff =
                line.values.money(QStringLiteral("SpPdQty")) - line.values.money(QStringLiteral("SpSysQty"));
            put(v, *k.lines, "SpQty", sqlv::money(diff));
        }
        // The totals are summed from the draft's values, and only the first matching rule applies:
        // stock, then cash, then settlement.
        if (k.stock) {
            out.money += line.values.money(QStringLiteral("SpMoney"));
            out.qty += line.values.money(QStringLiteral("SpQty"));
        } else if (k.cash) {
            out.money += line.values.money(QStringLiteral("FeeMoney"));
        } else if (k.settle) {
            out.money += line.values.money(QStringLiteral("ThisGet"));
        }
        out.rows << v;
    }
    return out;
}

// The header columns the repository computes from the lines and the draft.
void putComputed(const KindInfo& k, const BillDraft& draft, const Lines& lines, Values& v) {
    // The header totals are the sums prepareLines gathered.
    if (k.goodsTotals()) {
        put(v, *k.header, "BillMoney", sqlv::money(lines.money));
        put(v, *k.header, "BillQty", sqlv::money(lines.qty));
    }
    if (k.cash) put(v, *k.header, "BillMoney", sqlv::money(lines.money));
    if (k.settle) put(v, *k.header, "GetedMoney", sqlv::money(lines.money));
    // IsFp follows FpCode only when the draft gives FpCode. Otherwise IsFp is left out, so an edit
    // keeps the stored flag and a new bill does not set it.
    if (k.headerHas("IsFp") && draft.header.has(QStringLiteral("FpCode")))
        put(v, *k.header, "IsFp",
            sqlv::boolean(!draft.header.text(QStringLiteral("FpCode")).trimmed().isEmpty()));
}

// Receipts and payments: checks each line's settled bill and its BillType text (filling an empty
// one), then locks the bills in number order as the audit will change them. False with the refusal in
// *result when a bill cannot be settled by this bill.
bool lockSettled(Db& db, const KindInfo& k, const QString& unitCode, Lines& lines, SaveResult* result) {
    if (!k.settle) return true;
    // A map, so that each settled bill is locked once and the bills are locked in ascending number
    // order.
    std::map<QString, const SettlementTarget*> bills;
    for (Values& line : lines.rows) {
        const QString bus = line[QStringLiteral("BusBillCode")].toString().trimmed();
        // sourceOf finds the kind of bill the number belongs to. No match, or a BillType naming
        // another kind, ends in SettledWrongKind with the number in the result.
        const SettlementTarget* target = k.settle->sourceOf(bus);
        QVariant& type = line[QStringLiteral("BillType")];
        if (!target || (!type.toString().isEmpty() && type.toString() != target->text)) {
            *result = {SaveStatus::SettledWrongKind, result->billCode, bus};
            return false;
        }
        // An empty BillType is filled with the target's text, and insertLines writes the filled
        // value.
        type = target->text;
        bills[bus] = target;
    }
    for (const auto& [bus, target] : bills) {
        // The settling statement runs with a zero Money amount and the partner. Exactly one
        // changed row means the bill is held; any other count asks settledState why, to report the
        // refusal.
        if (db.execAffected(settleSql(*target), settleBinds(*target, sqlv::money(Money()), bus, unitCode)) ==
            1)
            continue;
        *result = {statusOf(settledState(db, *target, bus, unitCode)), result->billCode, bus};
        return false;
    }
    return true;
}

void insertLines(Db& db, const KindInfo& k, const QString& billCode, const Lines& lines) {
    // Each line is copied so the bill's number can be added; it already carries SH and any filled
    // BillType.
    for (Values line : lines.rows) {
        line[QStringLiteral("BillCode")] = billCode;
        db.exec(insertSql(k.kind->lineTable, line), bindsOf(line));
    }
}

// An opening balance that a receipt or payment line names, draft or audited.
bool openingReferenced(Db& db, const QString& billCode) {
    // Every settlement rule's line table is searched, and draft and audited lines both count.
    for (const SettlementRule& r : settlementRules())
        if (db.exists(QStringLiteral("SELECT 1 FROM %1 WHERE BusBillCode = ?").arg(r.kind->lineTable) +
                          Dialect::limit(1),
                      {billCode}))
            return true;
    return false;
}

// Why a guarded change of a bill's header changed no row.
SaveStatus guardFailure(Db& db, const KindInfo& k, const QString& billCode) {
    const QVariant state = db.scalar(
        QStringLiteral("SELECT %1 FROM %2 WHERE BillCode = ?").arg(k.kind->auditColumn, k.kind->headerTable),
        {billCode});
    // A valid value means the row exists, so the audit guard refused it; no row means NotFound.
    return state.isValid() ? SaveStatus::Audited : SaveStatus::NotFound;
}

}  // namespace

NumberSource numbersOn(Db& db, std::function<QDate()> today) {
    // A missing clock falls back to the current date. The returned source holds a reference to db,
    // which must outlive it.
    if (!today) today = [] { return QDate::currentDate(); };
    return [&db, today = std::move(today)](const QString& table, const QString& prefix) {
        return nextBillCode(db, table, QStringLiteral("BillCode"), prefix, today());
    };
}

// Checks the right, builds the header and the lines, then draws a number and inserts, retrying
// while the number is taken.
SaveResult BillRepository::saveNew(const QString& kindCode, const BillDraft& draft, const Operator& op) {
    const KindInfo k = info(kindCode);
    // Checked here as well as by the caller: no path stores a bill for an operator who may not.
    if (!mayActOn(op, *k.kind, static_cast<int>(draft.header.integer(QStringLiteral("BillType"))),
                  BillAction::Add))
        return {SaveStatus::RightWithheld, {}, {}};
    const QString oper = op.name.trimmed();
    const QVariant now = sqlv::dateTime(QDateTime::currentDateTime());

    // A kind without directions takes its first prefix. A directional kind takes the prefix of the
    // direction whose BillType matches, and any other BillType throws.
    QString prefix = k.kind->prefixes.value(0);
    if (k.directional) {
        const int type = static_cast<int>(draft.header.integer(QStringLiteral("BillType")));
        prefix.clear();
        for (const schema::BillDirection& d : k.kind->directions)
            if (d.billType == type) prefix = d.prefix;
        if (prefix.isEmpty()) invalid(k.kind->code + QStringLiteral(" needs BillType 1 or 2"));
    }
    // Draft values come first, then the owned columns; the owned columns were refused in the
    // draft, so the puts below overwrite nothing it gave.
    Values header = draftValues(*k.header, draft.header, ownedHeaderColumns(k));
    Lines lines = prepareLines(k, draft);
    // An opening balance is stored audited. A directional bill records the operator as auditor,
    // and an opening balance is one of them.
    put(header, *k.header, k.kind->auditColumn, sqlv::boolean(k.opening));
    put(header, *k.header, k.kind->auditorColumn, sqlv::text(k.opening || k.directional ? oper : QString()));
    put(header, *k.header, "OperMan", sqlv::text(oper));
    put(header, *k.header, "InputDate", now);
    put(header, *k.header, "LastDate", now);
    put(header, *k.header, "GetedMoney", sqlv::money(Money()));
    putComputed(k, draft, lines, header);
    // A placeholder, so BillCode has its place among the sorted columns and binds before the loop
    // fills it.
    header[QStringLiteral("BillCode")] = QVariant();

    WriteTransaction t(db_, WriteTransaction::Savepoint);
    SaveResult result;
    const QString unitCode = draft.header.text(QStringLiteral("UnitCode")).trimmed();
    const auto partnerHasOpening = [&] {
        return db_.exists(QStringLiteral("SELECT 1 FROM ZlInitMoney WHERE UnitCode = ?") + Dialect::limit(1),
                          {unitCode});
    };
    // Checked before numbering, so this refusal draws no number.
    if (k.opening && partnerHasOpening()) return {SaveStatus::PartnerHasOpening, {}, {}};

    // The number is drawn right before the insert. When another workstation has stored it meanwhile,
    // the unique key makes the insert change nothing (no failed statement, so the transaction goes on)
    // and the next number is drawn. An opening balance also meets the partner's unique key: when
    // another workstation entered one for the partner meanwhile, the insert changes nothing either.
    const QString sql = insertSql(k.kind->headerTable, header,
                                  k.opening ? QStringLiteral(" ON CONFLICT DO NOTHING")
                                            : QStringLiteral(" ON CONFLICT (BillCode) DO NOTHING"));
    QVariantList binds = bindsOf(header);
    // The position of BillCode in the map's order, which is also its bind index.
    const auto codeIndex = std::distance(header.begin(), header.find(QStringLiteral("BillCode")));
    // Up to kNumberAttempts numbers are tried; the loop ends at the first insert that changes one
    // row.
    for (int attempt = 0; attempt < kNumberAttempts && result.billCode.isEmpty(); ++attempt) {
        const QString code = numbers_(k.kind->headerTable, prefix).trimmed();
        if (code.isEmpty()) throw DbError(QStringLiteral("不能生成单据编号。"));
        binds[codeIndex] = code;
        if (db_.execAffected(sql, binds) == 1)
            result.billCode = code;
        else if (k.opening && partnerHasOpening())
            return {SaveStatus::PartnerHasOpening, {}, {}};
    }
    if (result.billCode.isEmpty())
        throw DbError(QStringLiteral("单据编号已被其它单据占用，保存失败，请重试。"));

    // Receipts and payments lock their settled bills after the header row exists. A refusal
    // returns before commit, so the header insert is not committed.
    if (!lockSettled(db_, k, draft.header.text(QStringLiteral("UnitCode")).trimmed(), lines, &result))
        return result;
    insertLines(db_, k, result.billCode, lines);
    t.commit();
    return result;
}

SaveResult BillRepository::saveEdit(const QString& kindCode, const QString& billCode, const BillDraft& draft,
                                    const Operator& op) {
    const KindInfo k = info(kindCode);
    const QString code = billCode.trimmed();
    // The right is checked against the BillType stored for the bill, not the one in the draft.
    if (!mayActOn(op, *k.kind, billTypeOf(db_, *k.kind, code), BillAction::Change))
        return {SaveStatus::RightWithheld, code, {}};
    const QString oper = op.name.trimmed();

    // The direction of an advance or opening balance is fixed by its number: BillType stays.
    QSet<QString> ignored;
    if (k.directional) ignored << lower("BillType");
    Values header = draftValues(*k.header, draft.header, ownedHeaderColumns(k), ignored);
    Lines lines = prepareLines(k, draft);
    put(header, *k.header, "OperMan", sqlv::text(oper));
    put(header, *k.header, "LastDate", sqlv::dateTime(QDateTime::currentDateTime()));
    // Directional and opening bills record the editor as auditor again.
    if (k.opening || k.directional) put(header, *k.header, k.kind->auditorColumn, sqlv::text(oper));
    putComputed(k, draft, lines, header);

    QStringList sets;
    QVariantList binds;
    for (const auto& [c, value] : header) {
        sets << c + QStringLiteral(" = ?");
        binds << value;
    }
    binds << code;
    QString sql =
        QStringLiteral("UPDATE %1 SET %2 WHERE BillCode = ?").arg(k.kind->headerTable, sets.join(u','));
    // The guard keeps an audited bill from being changed; an opening balance, which is stored
    // audited, is exempt.
    if (!k.opening) sql += QStringLiteral(" AND %1 = 0").arg(k.kind->auditColumn);

    WriteTransaction t(db_, WriteTransaction::Savepoint);
    SaveResult result{SaveStatus::Saved, code, {}};
    // The UPDATE also holds the row; zero changed rows is explained as Audited or NotFound.
    if (db_.execAffected(sql, binds) != 1) return {guardFailure(db_, k, code), code, {}};
    // Checked after the row is held, so that a receipt saved meanwhile is seen.
    if (k.opening && openingReferenced(db_, code)) return {SaveStatus::Referenced, code, {}};
    if (k.settle) {
        // The partner is read back from the header the UPDATE just wrote, so a UnitCode changed in
        // the draft is the one the settled bills are checked against.
        const QString unit =
            db_.scalar(QStringLiteral("SELECT UnitCode FROM %1 WHERE BillCode = ?").arg(k.kind->headerTable),
                       {code})
                .toString();
        if (!lockSettled(db_, k, unit, lines, &result)) return result;
    }
    if (k.lines) {
        // The lines are replaced whole: all are deleted, then reinserted with the numbers
        // prepareLines gave them.
        db_.exec(QStringLiteral("DELETE FROM %1 WHERE BillCode = ?").arg(k.kind->lineTable), {code});
        insertLines(db_, k, code, lines);
    }
    t.commit();
    return result;
}

SaveResult BillRepository::remove(const QString& kindCode, const QString& billCode, const Operator& op) {
    const KindInfo k = info(kindCode);
    const QString code = billCode.trimmed();
    // The right is checked against the bill's stored BillType.
    if (!mayActOn(op, *k.kind, billTypeOf(db_, *k.kind, code), BillAction::Delete))
        return {SaveStatus::RightWithheld, code, {}};
    WriteTransaction t(db_, WriteTransaction::Savepoint);
    if (k.opening) {
        // Hold the row first, then look for receipts naming it.
        if (db_.execAffected(
                QStringLiteral("UPDATE ZlInitMoney SET GetedMoney = GetedMoney WHERE BillCode = ?"),
                {code}) != 1)
            return {SaveStatus::NotFound, code, {}};
        if (openingReferenced(db_, code)) return {SaveStatus::Referenced, code, {}};
        db_.exec(QStringLiteral("DELETE FROM ZlInitMoney WHERE BillCode = ?"), {code});
    } else if (db_.execAffected(QStringLiteral("DELETE FROM %1 WHERE BillCode = ? AND %2 = 0")
                                    .arg(k.kind->headerTable, k.kind->auditColumn),
                                {code}) != 1) {
        return {guardFailure(db_, k, code), code, {}};
    }
    t.commit();
    return {SaveStatus::Saved, code, {}};
}

namespace {

Row rowOf(const schema::Table& table, const QSqlRecord& rec) {
    Row row;
    for (int i = 0; i < rec.count(); ++i) {
        // Columns the table does not know are left out of the row, and so are Double columns;
        // every other value is stored under the schema's spelling, converted by its column type.
        const schema::Column* c = table.column(rec.fieldName(i));
        if (!c) continue;
        const QVariant v = rec.value(i);
        switch (c->type) {
            case Type::Text:
            case Type::Code20:
                row.setText(c->name, v.toString());
                break;
            case Type::Money:
                row.setMoney(c->name, sqlv::toMoney(v));
                break;
            case Type::Double:  // no bill column is floating point
                break;
            case Type::Integer:
            case Type::AutoNumber:
                row.setInteger(c->name, v.toLongLong());
                break;
            case Type::Boolean:
                row.setFlag(c->name, sqlv::toBool(v));
                break;
            case Type::DateTime:
                row.setDateTime(c->name, sqlv::toDateTime(v));
                break;
        }
    }
    return row;
}

}  // namespace

std::optional<StoredBill> BillRepository::load(const QString& kindCode, const QString& billCode) {
    const KindInfo k = info(kindCode);
    StoredBill bill;
    bill.kind = k.kind->code;
    // The number is looked up trimmed, and the loaded bill carries it trimmed.
    bill.billCode = billCode.trimmed();
    {
        QSqlQuery q = db_.exec(QStringLiteral("SELECT * FROM %1 WHERE BillCode = ?").arg(k.kind->headerTable),
                               {bill.billCode});
        // No header row gives nullopt, and the lines are not read.
        if (!q.next()) return std::nullopt;
        bill.header = rowOf(*k.header, q.record());
    }
    if (k.lines) {
        QSqlQuery q =
            db_.exec(QStringLiteral("SELECT * FROM %1 WHERE BillCode = ? ORDER BY SH").arg(k.kind->lineTable),
                     {bill.billCode});
        while (q.next()) {
            BillLine line;
            line.values = rowOf(*k.lines, q.record());
            // SH is also kept in line.sh, so a loaded bill that is saved again keeps its line
            // numbers.
            line.sh = static_cast<int>(line.values.integer(QStringLiteral("SH")));
            bill.lines << line;
        }
    }
    return bill;
}

}  // namespace zv::bills
