/*
 * Builds the SQL for a bill kind's list, its footer sums and its line grid over the shared Select
 * builder, and answers two further questions about a kind: whether a bill is settled and which
 * list texts the kind lacks. BillListQuery holds only a reference to the kind. select wraps the
 * header table in a subquery that adds GetPay and NoPay when the list shows them, then adds the
 * period, field-search, audit and invoice conditions in turn. footer sums the titled columns over
 * that same Select. lineSelect reads one bill's lines and, for receipts and payments, replaces
 * some of their columns with figures of the settled bills.
 */
#include "bills/BillListQuery.h"

#include "bills/PostingRules.h"
#include "schema/Settlement.h"

namespace zv::bills {

namespace {

// The names of the two computed list columns, compared with the kind's list fields in any letter
// case.
const QString kGetPay = QStringLiteral("GetPay");
const QString kNoPay = QStringLiteral("NoPay");

}  // namespace

BillSearch BillSearch::monthOf(const QDate& today) {
    // Only the period is set; the field search and both filters keep their defaults, which means
    // every bill and no search.
    BillSearch s;
    s.period = bills::monthOf(today);
    return s;
}

// kind_ is a reference, so the kind must outlive the query. The check runs at construction, so
// select and footer never see an empty column list.
BillListQuery::BillListQuery(const schema::BillKind& kind) : kind_(kind) {
    if (kind.listColumns.isEmpty())
        throw FieldError(QStringLiteral("单据类型“%1”没有单据列表。").arg(kind.code));
}

QList<Field> BillListQuery::fields() const {
    QList<Field> out;
    // List columns come first and their titles win. A search field whose column matches one
    // already present, in any letter case, is dropped. For example, list columns BillCode and
    // dDate with search fields billcode and UnitCode give BillCode, dDate and UnitCode.
    for (const ListColumn& c : kind_.listColumns) out << Field{c.field, c.title, c.kind};
    for (const Field& f : kind_.searchFields) {
        bool known = false;
        for (const Field& o : out) known = known || o.column.compare(f.column, Qt::CaseInsensitive) == 0;
        if (!known) out << f;
    }
    return out;
}

Select BillListQuery::select(const Dialect& dialect, const BillSearch& search,
                             std::optional<QString>* warning) const {
    // The computed columns are written in SQL so that footers and sorting see the same exact values.
    // Only the trade bills show them: the other headers have no discount or settled amount to compute from.
    bool computed = false;
    // Any list column named GetPay or NoPay switches on the subquery.
    for (const ListColumn& c : kind_.listColumns)
        computed = computed || c.field.compare(kGetPay, Qt::CaseInsensitive) == 0 ||
                   c.field.compare(kNoPay, Qt::CaseInsensitive) == 0;
    // The subquery aliased zv_bills lets conditions, sums and sorting name GetPay and NoPay like
    // stored columns; dueSql and openSql write their expressions over the header aliased h.
    const QString base =
        computed ? QStringLiteral("SELECT * FROM (SELECT h.*, %1 AS GetPay, %2 AS NoPay FROM %3 h) zv_bills")
                       .arg(schema::dueSql(QStringLiteral("h.")), schema::openSql(QStringLiteral("h.")),
                            kind_.headerTable)
                 : QStringLiteral("SELECT * FROM %1").arg(kind_.headerTable);
    Select s(dialect, base, fields());
    // The period bounds dDate from its first day to its last day.
    s.period(QStringLiteral("dDate"), search.period.from, search.period.lastDay());
    const QString field = search.field.trimmed();
    // A blank field means no field search, even when a value has been typed.
    if (!field.isEmpty()) {
        bool offered = false;
        for (const Field& f : kind_.searchFields)
            offered = offered || f.column.compare(field, Qt::CaseInsensitive) == 0;
        // A field outside the kind's search fields is an error, not a silent no-op.
        if (!offered)
            throw FieldError(QStringLiteral("不能按字段“%1”查询：它不在本单据的查询字段中。").arg(field));
        // applySearch may leave the search unapplied and say why. The warning is passed out only
        // when the caller gave a place for it.
        const std::optional<QString> w = applySearch(s, field, search.value, search.exact);
        if (warning) *warning = w;
    }
    // All adds no condition; otherwise the kind's audit column must equal the chosen flag.
    if (search.audit != AuditState::All) s.flag(kind_.auditColumn, search.audit == AuditState::Audited);
    if (search.invoice != InvoiceFilter::Any) {
        // A kind without invoices throws here instead of naming an IsFp column.
        if (!kind_.hasInvoice) throw FieldError(QStringLiteral("单据类型“%1”没有开票状态。").arg(kind_.code));
        s.flag(QStringLiteral("IsFp"), search.invoice == InvoiceFilter::Invoiced);
    }
    // BillCode breaks ties within one date, so rows keep their order across reloads.
    s.orderBy(QStringLiteral("dDate"), Qt::AscendingOrder, QStringLiteral("BillCode"));
    return s;
}

QList<QPair<QString, Money>> BillListQuery::footer(Db& db, const Select& select) const {
    QStringList columns;
    QStringList titles;
    // Titles are matched exactly and in the kind's footer order. A title with no list column is
    // skipped in both lists, so columns and titles stay in step.
    for (const QString& title : kind_.footerTitles)
        for (const ListColumn& c : kind_.listColumns)
            if (c.title == title) {
                columns << c.field;
                titles << title;
                break;
            }
    // The sums run over the same Select as the list, so the footer follows the current period and
    // filters; the i-th sum pairs with the i-th title.
    const QList<Money> sums = select.sums(db, columns);
    QList<QPair<QString, Money>> out;
    for (int i = 0; i < sums.size(); ++i) out << qMakePair(titles.at(i), sums.at(i));
    return out;
}

bool BillListQuery::sortable(const QString& column) const {
    // The kind's unsorted names take precedence over the list columns, and a column that is not
    // listed never sorts.
    for (const QString& u : kind_.unsorted)
        if (u.compare(column, Qt::CaseInsensitive) == 0) return false;
    for (const ListColumn& c : kind_.listColumns)
        if (c.field.compare(column, Qt::CaseInsensitive) == 0) return true;
    return false;
}

Select lineSelect(const Dialect& dialect, const schema::BillKind& kind, const QString& billCode) {
    QList<Field> fields;
    QStringList names;
    for (const ListColumn& c : kind.lineColumns) {
        fields << Field{c.field, c.title, c.kind};
        names << c.field;
    }
    // BillCode is added as a field with no title so that the condition below can name it.
    fields << Field{QStringLiteral("BillCode"), QString()};
    QString base = QStringLiteral("SELECT %1 FROM %2").arg(names.join(QStringLiteral(", ")), kind.lineTable);
    // A receipt's or payment's lines show the figures of the bills they settle, read from those bills.
    if (const schema::SettlementSide* side = schema::settlementSide(kind.code)) {
        using F = schema::SettledFigure;
        // Line columns with these names are replaced by the settled bill's figure computed in SQL;
        // every other column is read from the line, aliased a.
        const std::pair<const char*, F> figures[] = {{"BillMoney", F::Amount},
                                                     {"NotGetMoney", F::Discount},
                                                     {"GetPay", F::Due},
                                                     {"GetedMoney", F::Settled},
                                                     {"NoPay", F::Open}};
        QStringList list;
        // BillCode is appended so that the wrapping zv_lines subquery exposes it to the condition
        // below.
        for (const QString& name : names + QStringList{QStringLiteral("BillCode")}) {
            QString column = QStringLiteral("a.") + name;
            for (const auto& [figure, which] : figures)
                if (name.compare(QLatin1String(figure), Qt::CaseInsensitive) == 0)
                    column = schema::settledFigureSql(*side, which) + QStringLiteral(" AS ") + name;
            list << column;
        }
        base = QStringLiteral("SELECT * FROM (SELECT %1 FROM %2) zv_lines")
                   .arg(list.join(QStringLiteral(", ")), schema::settledLinesFrom(*side));
    }
    Select s(dialect, base, fields);
    // The number is trimmed, as the repository stores numbers.
    s.equals(QStringLiteral("BillCode"), billCode.trimmed());
    // Lines come back in SH order, the line numbers the repository assigns on save.
    s.orderBy(QStringLiteral("SH"));
    return s;
}

bool isSettled(Db& db, const schema::BillKind& kind, const QString& billCode) {
    // settlingRuleOf gives the rule whose receipt or payment lines name bills of this kind; a kind
    // with no such rule is never settled.
    const SettlementRule* rule = settlingRuleOf(kind.code);
    if (!rule) return false;
    // The line table comes from the settling kind, and Dialect::limit(1) stops at the first
    // matching line.
    return db.exists(QStringLiteral("SELECT 1 FROM %1 WHERE BusBillCode = ?").arg(rule->kind->lineTable) +
                         Dialect::limit(1),
                     {billCode.trimmed()});
}

QStringList missingListTexts(const schema::BillKind& kind) {
    const schema::BillTexts& t = kind.texts;
    // Each entry pairs the name reported to the caller with the text it checks.
    const QList<QPair<const char*, const schema::BillText*>> asked = {
        {"editEmpty", &t.editEmpty},           {"editAudited", &t.editAudited},
        {"deleteEmpty", &t.deleteEmpty},       {"deleteAudited", &t.deleteAudited},
        {"deleteQuestion", &t.deleteQuestion}, {"deleteFailed", &t.deleteFailed},
        {"viewEmpty", &t.viewEmpty},           {"auditEmpty", &t.auditEmpty},
        {"alreadyAudited", &t.alreadyAudited}, {"auditDone", &t.auditDone},
        {"auditFailed", &t.auditFailed},       {"reverseEmpty", &t.reverseEmpty},
        {"notAudited", &t.notAudited},         {"reverseDone", &t.reverseDone},
        {"reverseFailed", &t.reverseFailed},   {"printEmpty", &t.printEmpty},
        {"openFailed", &t.openFailed},         {"noSearchField", &t.noSearchField}};
    QList<QPair<const char*, const schema::BillText*>> more;
    // A kind that stops silently on a blank number needs no blank texts.
    if (!t.silentBlank) more = {{"editBlank", &t.editBlank}, {"viewBlank", &t.viewBlank}};
    // The invoice number update of the lists with invoices.
    if (kind.hasInvoice)
        more << QList<QPair<const char*, const schema::BillText*>>{
            {"invoiceEmpty", &t.invoiceEmpty},  {"invoiceNoBill", &t.invoiceNoBill},
            {"invoiceTitle", &t.invoiceTitle},  {"invoicePrompt", &t.invoicePrompt},
            {"invoiceDone", &t.invoiceDone},    {"invoiceTooLong", &t.invoiceTooLong},
            {"invoiceFailed", &t.invoiceFailed}};
    QStringList missing;
    // Names are reported in list order: the base texts, then the blank texts, then the invoice
    // texts.
    for (const auto& [name, text] : asked + more)
        if (text->isEmpty()) missing << QString::fromLatin1(name);
    // A bill that receipts or payments settle refuses its reverse audit with the kind's own text.
    if (settlingRuleOf(kind.code) && t.settled.isEmpty()) missing << QStringLiteral("settled");
    return missing;
}

}  // namespace zv::bills
