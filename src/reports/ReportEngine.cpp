/*
 * Turns a report declaration and a FilterState into one bound SQL statement, then reads it as a
 * list model, a plain Result, a print dataset or grouped chart rows. statement() checks the state
 * first. It then builds one Select per branch of the chosen shape, carrying the period, audit and
 * filter conditions, and joins the branches with UNION ALL. The shape's outer text may wrap them,
 * and the whole is then selected from as zv_report. makeModel sets order, tie breakers, totals and
 * chunk size on a SqlListModel, resultOf reads it to the end, and run chains the three. chartData
 * groups the same statement again by the chart's category column.
 */
#include "reports/ReportEngine.h"

#include <QRegularExpression>

namespace zv::reports {

// Only the wanted name is trimmed, and shape names must then match it exactly.
const Shape* Report::shape(const QString& wanted) const {
    if (wanted.trimmed().isEmpty()) return shapes.isEmpty() ? nullptr : &shapes.first();
    for (const Shape& s : shapes)
        if (s.name == wanted.trimmed()) return &s;
    return nullptr;
}

// Both sides are also compared with every space removed, so a command-line label typed without the
// caption's spaces still finds its filter.
const Filter* Report::filter(const QString& label) const {
    const QString wanted = label.trimmed();
    for (const Filter& f : filters)
        if (f.label == wanted || QString(f.label).remove(u' ') == QString(wanted).remove(u' ')) return &f;
    return nullptr;
}

namespace {

// The engine-specific pieces a declaration names in braces: {day col}, {month col}, {year col} (the
// calendar day, year-month and year as texts) and {quot n; d} (a whole-number quotient rounded as
// Money rounds it).
QString expand(QString text, const Dialect& dialect) {
    static const QRegularExpression part(QStringLiteral("\\{(day|month|year) ([^}]+)\\}"));
    static const QRegularExpression quot(QStringLiteral("\\{quot ([^;}]+); ([^}]+)\\}"));
    // Each match is replaced in place and the search starts again on the new text until no
    // placeholder is left. The patterns stop at the first "}" or ";", so a quotient's operands
    // cannot themselves hold braces.
    for (QRegularExpressionMatch m = quot.match(text); m.hasMatch(); m = quot.match(text))
        text.replace(m.capturedStart(), m.capturedLength(),
                     Dialect::roundedQuotient(m.captured(1).trimmed(), m.captured(2).trimmed()));
    for (QRegularExpressionMatch m = part.match(text); m.hasMatch(); m = part.match(text)) {
        const QString column = m.captured(2).trimmed();
        const QString which = m.captured(1);
        const QString sql = which == QLatin1String("day")     ? dialect.dayText(column)
                            : which == QLatin1String("month") ? dialect.yearMonthText(column)
                                                              : dialect.yearText(column);
        text.replace(m.capturedStart(), m.capturedLength(), sql);
    }
    return text;
}

// All four fixed-point types are read as Money; listColumns then tells them apart only by number
// format.
FieldKind kindOf(ColumnType type) {
    switch (type) {
        case ColumnType::Quantity:
        case ColumnType::Price:
        case ColumnType::Money:
        case ColumnType::Percentage:
            return FieldKind::Money;
        case ColumnType::Text:
        case ColumnType::Date:
            break;
    }
    return FieldKind::Text;
}

bool isAuditedText(const QString& text) {
    const QString t = text.trimmed();
    if (t == QStringLiteral("已审核")) return true;
    if (t == QStringLiteral("未审核")) return false;
    // Any other text stops the run with a FilterError before any SQL is built.
    throw FilterError(QStringLiteral("审核状态只能是“未审核”或“已审核”，不能是“%1”。").arg(t));
}

// One branch with its conditions, as text and values.
void addBranch(const Report& report, const Branch& b, const FilterState& state, const Dialect& dialect,
               QStringList& texts, QVariantList& binds) {
    // Names for Select every column the conditions below compare: the date column, the audit flag
    // when there is one, and each filter column of this branch.
    QList<Field> fields;
    fields << Field{b.dateColumn, QString(), FieldKind::DateTime};
    if (!b.auditColumn.isEmpty()) fields << Field{b.auditColumn, QString(), FieldKind::Boolean};
    for (auto it = b.filters.cbegin(); it != b.filters.cend(); ++it)
        fields << Field{it.value(), QString(), FieldKind::Text};
    Select s(dialect,
             QStringLiteral("SELECT ") + expand(b.select, dialect) + QStringLiteral(" FROM ") + b.from,
             fields);
    if (!b.where.isEmpty()) s.where(b.where);
    s.period(b.dateColumn, state.from, state.to);
    // auditedOnly overrides both the radios and an AuditState filter, which is skipped for such
    // branches further down.
    if (b.auditedOnly) {
        s.flag(b.auditColumn, true);
    } else if (report.audit == AuditChoice::Radios && !b.auditColumn.isEmpty() &&
               state.audit != AuditState::All) {
        // The radios add a condition only when the branch has an audit flag; All adds none.
        s.flag(b.auditColumn, state.audit == AuditState::Audited);
    }
    // The filters in the report's order, each where the user gave it a value.
    for (const Filter& f : report.filters) {
        const QString text = state.values.value(f.label).trimmed();
        if (text.isEmpty()) continue;
        if (f.kind == FilterKind::AuditState) {
            if (b.auditedOnly || b.auditColumn.isEmpty()) continue;
            s.flag(b.auditColumn, isAuditedText(text));
            continue;
        }
        const QString column = b.filters.value(f.kind);
        // A filter this branch names no column for adds nothing here, so one filter can narrow
        // some branches of the UNION and leave others whole.
        if (column.isEmpty()) continue;
        const QVariant value = filterValue(f.kind, text);
        if (f.kind == FilterKind::GoodsClass)
            s.where(column + QStringLiteral(" IN (SELECT SpCode FROM ZlSpInfo WHERE SpClass = ?)"), {value});
        else
            s.equals(column, value);
    }
    if (!b.groupBy.isEmpty()) s.groupBy(expand(b.groupBy, dialect));
    texts << s.sql();
    // Binds are appended in branch order, the same order as the texts, so the joined UNION's
    // placeholders line up with the concatenated values.
    binds << s.binds();
}

}  // namespace

// Partner "K00001)某某公司" gives "K00001", and a text with no ")" is taken whole. GoodsClass "12)饮料"
// gives the int 12, and a part that is not a number throws. AuditState gives a bool, and every
// other kind gives the trimmed text.
QVariant filterValue(FilterKind kind, const QString& text) {
    const QString t = text.trimmed();
    switch (kind) {
        case FilterKind::Partner: {
            const qsizetype close = t.indexOf(u')');
            return close < 0 ? t : t.left(close).trimmed();
        }
        case FilterKind::GoodsClass: {
            const qsizetype close = t.indexOf(u')');
            bool ok = false;
            const int number = (close < 0 ? t : t.left(close)).trimmed().toInt(&ok);
            if (!ok) throw FilterError(QStringLiteral("所属类别“%1”不是商品类别。").arg(t));
            return number;
        }
        case FilterKind::AuditState:
            return isAuditedText(t);
        case FilterKind::Handler:
        case FilterKind::GoodsCode:
        case FilterKind::GoodsName:
        case FilterKind::GoodsModel:
        case FilterKind::GoodsColor:
            break;
    }
    return t;
}

QList<ListColumn> listColumns(const Shape& shape) {
    QList<ListColumn> out;
    for (const Column& c : shape.columns) {
        ListColumn l;
        l.field = c.field;
        l.title = c.title;
        l.kind = kindOf(c.type);
        l.format = c.type == ColumnType::Quantity ? NumberFormat::Count
                   : c.type == ColumnType::Price  ? NumberFormat::Price
                   : c.type == ColumnType::Money  ? NumberFormat::Money
                                                  : NumberFormat::None;
        out << l;
    }
    return out;
}

// Percentage has a fixed two-decimal pattern, while the other figures follow the user's settings;
// text and date columns get an empty pattern.
QString columnPattern(ColumnType type, const settings::Values& settings) {
    switch (type) {
        case ColumnType::Quantity:
            return settings.CountSet;
        case ColumnType::Price:
            return settings.PriceSet;
        case ColumnType::Money:
            return settings.MoneySet;
        case ColumnType::Percentage:
            return QStringLiteral("0.00");
        case ColumnType::Text:
        case ColumnType::Date:
            break;
    }
    return {};
}

Statement statement(const Report& report, const FilterState& state, const Dialect& dialect) {
    if (report.shapes.isEmpty()) throw FilterError(QStringLiteral("报表“%1”没有内容。").arg(report.caption));
    // Reversed dates are refused only when both days are valid.
    if (state.from.isValid() && state.to.isValid() && state.to < state.from)
        throw FilterError(QStringLiteral("结束日期不能早于开始日期。"));
    const Shape* found = report.shape(state.shape);
    if (!found)
        throw FilterError(QStringLiteral("报表“%1”没有“%2”这种类型。").arg(report.caption, state.shape));
    // Every label in values must be a filter of the report, so a misspelt command-line filter
    // fails instead of being silently ignored.
    for (auto it = state.values.cbegin(); it != state.values.cend(); ++it)
        if (!report.filter(it.key()))
            throw FilterError(QStringLiteral("报表“%1”没有“%2”这个条件。").arg(report.caption, it.key()));

    const Shape& shape = *found;
    QStringList texts;
    QVariantList binds;
    for (const Branch& b : shape.branches) addBranch(report, b, state, dialect, texts, binds);
    QString rows = texts.join(QStringLiteral(" UNION ALL "));
    // The joined branches take the place of %1 in the outer statement.
    if (!shape.outer.isEmpty()) rows = expand(shape.outer, dialect).arg(rows);

    const QList<ListColumn> columns = listColumns(shape);
    QList<Field> fields;
    for (const ListColumn& c : columns) fields << Field{c.field, c.title, c.kind};
    QStringList sums;
    for (const Column& c : shape.columns)
        if (c.sum) sums << c.field;
    // The derived table zv_report carries the fields' titles and kinds together with every
    // branch's binds in order.
    Statement out{&shape,
                  Select(dialect, QStringLiteral("SELECT * FROM (") + rows + QStringLiteral(") zv_report"),
                         fields, binds),
                  columns, sums};
    return out;
}

std::unique_ptr<SqlListModel> makeModel(Db& db, const Statement& statement, QObject* parent) {
    auto model = std::make_unique<SqlListModel>(db, statement.select, statement.columns, QString(), parent);
    const Shape& shape = *statement.shape;
    // With no defaultOrder, the model sorts on the first column, so a shape needs at least one
    // column.
    const QString order = shape.defaultOrder.isEmpty() ? shape.columns.first().field : shape.defaultOrder;
    model->setDefaultOrder(order, shape.order);
    // Rows tied on the sorted column follow their texts (period, codes, names), then their figures.
    QStringList ties;
    // Text and date fields come first and figures after, each group in column order: fields code
    // (Text), amount (Money) and day (Date) give code, day, amount.
    for (const Column& c : shape.columns)
        if (c.type == ColumnType::Text || c.type == ColumnType::Date) ties << c.field;
    for (const Column& c : shape.columns)
        if (c.type != ColumnType::Text && c.type != ColumnType::Date) ties << c.field;
    model->setTieBreakers(ties);
    model->setSumFields(statement.sumFields);
    // Report rows come grouped: a larger chunk reads most reports in one statement.
    model->setChunkSize(2000);
    return model;
}

Result resultOf(SqlListModel& model, const Shape& shape) {
    // Reads every chunk so rowCount is the full count; a database error becomes a DbError.
    model.fetchAll();
    if (!model.lastError().isEmpty()) throw DbError(model.lastError());
    Result r;
    r.columns = shape.columns;
    const int rows = model.rowCount();
    r.rows.reserve(rows);
    for (int row = 0; row < rows; ++row) {
        QVector<QVariant> cells(shape.columns.size());
        for (int c = 0; c < shape.columns.size(); ++c) cells[c] = model.value(row, shape.columns[c].field);
        r.rows << cells;
    }
    // totals holds one entry per column, nullopt where the column is not summed; a failed sum
    // throws.
    for (int c = 0; c < shape.columns.size(); ++c) {
        if (!shape.columns[c].sum) {
            r.totals << std::nullopt;
            continue;
        }
        const std::optional<Money> total = model.columnSum(c);
        if (!total) throw DbError(model.lastError());
        r.totals << total;
    }
    return r;
}

Result run(Db& db, const Report& report, const FilterState& state, int sortColumn, Qt::SortOrder order) {
    const Statement s = statement(report, state, db.dialect());
    std::unique_ptr<SqlListModel> model = makeModel(db, s);
    model->reload();
    // A negative sortColumn keeps the shape's default order.
    if (sortColumn >= 0) {
        model->sort(sortColumn, order);
        if (!model->lastError().isEmpty()) throw DbError(model->lastError());
    }
    return resultOf(*model, *s.shape);
}

print::Dataset dataset(const Result& result) {
    print::Dataset d;
    for (const Column& c : result.columns) {
        d.columns << c.title;
        d.types << (c.type == ColumnType::Text || c.type == ColumnType::Date ? print::Value::Type::Text
                                                                             : print::Value::Type::Number);
    }
    d.rows.reserve(result.rows.size());
    for (const QVector<QVariant>& cells : result.rows) {
        QList<print::Value> row;
        row.reserve(cells.size());
        for (int c = 0; c < cells.size(); ++c) {
            const QVariant& v = cells[c];
            // Each cell's type is chosen by the value it holds, not by its column's type, so a
            // cell in a figure column that holds no Money goes in as text.
            if (v.metaType() == QMetaType::fromType<Money>())
                row << print::Value::number(v.value<Money>());
            else
                row << print::Value::text(v.toString());
        }
        d.rows << row;
    }
    return d;
}

print::Dataset chartFrame(const Report& report, const Shape& shape) {
    print::Dataset d;
    for (const QString& field : {report.chartCategory, report.chartBars, report.chartLine}) {
        if (field.isEmpty()) continue;
        for (const Column& c : shape.columns)
            if (c.field == field) d.columns << c.title;
        // The category is typed text, and the bars and line as numbers.
        d.types << (field == report.chartCategory ? print::Value::Type::Text : print::Value::Type::Number);
    }
    return d;
}

ChartRead chartData(Db& db, const Report& report, const Statement& statement) {
    // A report with no chart category reads nothing.
    if (report.chartCategory.isEmpty()) return {};
    const Shape& shape = *statement.shape;
    QStringList parts;
    for (const QString& field : {report.chartBars, report.chartLine})
        if (!field.isEmpty()) parts << QStringLiteral("SUM(zv_chart.%1)").arg(field);
    const qsizetype figures = parts.size();
    parts << QStringLiteral("COUNT(*)");
    for (const QString& field : statement.sumFields) parts << QStringLiteral("SUM(zv_chart.%1)").arg(field);
    const QString category = QStringLiteral("zv_chart.") + report.chartCategory;
    QString order = category;
    // When the shape sorts by the bar field by default, the chart orders by the bars' sum (select
    // position 2) in the same direction; otherwise it orders by category, which also breaks ties.
    if (shape.defaultOrder == report.chartBars)
        order =
            QStringLiteral("2") + (shape.order == Qt::DescendingOrder ? QStringLiteral(" DESC") : QString());
    // Result layout: index 0 is the category, 1 to figures are the bar and line sums, then the
    // count, then one sum per sum field. With bars, a line and two sum fields, the count is at 3
    // and the sums at 4 and 5.
    QSqlQuery q = db.exec(QStringLiteral("SELECT %1, %2 FROM (%3) zv_chart GROUP BY %1 ORDER BY %4, %1")
                              .arg(category, parts.join(QStringLiteral(", ")), statement.select.sql(), order),
                          statement.select.binds());
    ChartRead read;
    read.rows = chartFrame(report, shape);
    QList<Money> sums(statement.sumFields.size());
    while (q.next()) {
        QList<print::Value> row{print::Value::text(q.value(0).toString())};
        for (qsizetype i = 1; i <= figures; ++i) row << print::Value::number(sqlv::toMoney(q.value(int(i))));
        read.rows.rows << row;
        // Adding up each group's count and sums gives the totals over all rows of the statement.
        read.count += q.value(int(figures) + 1).toLongLong();
        for (qsizetype i = 0; i < sums.size(); ++i) sums[i] += sqlv::toMoney(q.value(int(figures + 2 + i)));
    }
    for (qsizetype i = 0; i < sums.size(); ++i) read.sums.insert(statement.sumFields[i], sums[i]);
    return read;
}

QString failureText(const Report& report, const QString& cause) {
    // The cause is appended directly, with no separator.
    return report.errorText + cause;
}

}  // namespace zv::reports
