/*
 * Builds one parameterized SELECT step by step. Each condition helper first checks its column
 * against the construction fields through require(), then appends a SQL fragment to conditions_
 * and its values to binds_ in the same order, so placeholders and bound values stay aligned. sql()
 * joins the base, the conditions (each in parentheses, joined by AND), GROUP BY, ORDER BY and the
 * LIMIT/OFFSET cut; when a key is given it sorts and cuts the keys in a subquery instead. count()
 * and countAndSums() wrap core() as the derived table zv_rows and reuse the same binds.
 * applySearch turns a search bar's typed value into one condition according to the field's kind.
 */
#include "services/Select.h"

#include "services/Common.h"

#include <QDateTime>

#include <utility>

namespace zv {

namespace {

// Midnight at the start of the day, converted by sqlv::dateTime into the form bound for date-time
// columns. period() uses it for both of its ends.
QVariant dayStart(const QDate& day) {
    return sqlv::dateTime(QDateTime(day, QTime(0, 0)));
}

// The name a column has in the statement's result: the part after a table qualifier.
QString resultName(const QString& column) {
    // For "s.SpName" the last dot is at index 1, so the result is "SpName"; an unqualified name
    // comes back unchanged. countAndSums needs this because outside the derived table zv_rows the
    // qualifier no longer exists.
    const qsizetype dot = column.lastIndexOf(u'.');
    return dot < 0 ? column : column.mid(dot + 1);
}

}  // namespace

Select::Select(const Dialect& dialect, QString base, QList<Field> fields)
    : dialect_(dialect), base_(std::move(base)), fields_(std::move(fields)) {}

// The base's own values go into binds_ first, so every '?' of the base comes before those the
// conditions append.
Select::Select(const Dialect& dialect, QString base, QList<Field> fields, QVariantList baseBinds)
    : dialect_(dialect), base_(std::move(base)), fields_(std::move(fields)), binds_(std::move(baseBinds)) {}

// base_ is assembled from the parts as well, so core(), count() and the plain path of sql() work
// as with the other constructors. from_, key_ and selectList_ are read only by the keyed form of
// sql().
Select::Select(const Dialect& dialect, const QString& selectList, QString from, QList<Field> fields,
               QString key)
    : dialect_(dialect),
      base_(QStringLiteral("SELECT ") + selectList + QStringLiteral(" FROM ") + from),
      from_(std::move(from)),
      key_(std::move(key)),
      selectList_(selectList),
      fields_(std::move(fields)) {}

// Linear scan in field order, where the first case-insensitive match wins. The pointer refers into
// fields_.
const Field* Select::field(const QString& column) const {
    for (const Field& f : fields_)
        if (f.column.compare(column, Qt::CaseInsensitive) == 0) return &f;
    return nullptr;
}

// Every helper calls this before touching conditions_ or binds_, so an unknown name throws and
// leaves the statement unchanged. The SQL gets the field's own spelling of the column, not the
// caller's.
const Field& Select::require(const QString& column) const {
    if (const Field* f = field(column)) return *f;
    throw FieldError(QStringLiteral("不能按字段“%1”查询或排序：它不在本页的字段列表中。").arg(column));
}

Select& Select::equals(const QString& column, const QVariant& value) {
    const Field& f = require(column);
    conditions_ << f.column + QStringLiteral(" = ?");
    binds_ << value;
    return *this;
}

// The dialect supplies a case-insensitive LIKE fragment with one placeholder, and likeContains
// supplies the escaped pattern bound to it.
Select& Select::contains(const QString& column, const QString& text) {
    const Field& f = require(column);
    conditions_ << dialect_.likeInsensitive(f.column);
    binds_ << Dialect::likeContains(text);
    return *this;
}

// All fragments are built before any value is bound, so an unknown column throws before binds_
// changes. Each OR branch has its own placeholder, so the pattern is bound once per column. An
// empty column list gives 1 = 0, which matches no row.
Select& Select::containsAny(const QStringList& columns, const QString& text) {
    QStringList parts;
    for (const QString& column : columns) parts << dialect_.likeInsensitive(require(column).column);
    for (qsizetype i = 0; i < parts.size(); ++i) binds_ << Dialect::likeContains(text);
    conditions_ << (parts.isEmpty() ? QStringLiteral("1 = 0") : parts.join(QStringLiteral(" OR ")));
    return *this;
}

// The search columns are validated even though only the key column reaches the SQL, so a misnamed
// column fails just as it would in containsAny. A single plain LIKE with a single bound pattern
// replaces one LIKE per column.
Select& Select::containsKey(const QString& keyColumn, const QStringList& columns, const QString& text) {
    if (text.isEmpty() || text.contains(Dialect::kKeySeparator)) return containsAny(columns, text);
    for (const QString& column : columns) require(column);
    conditions_ << require(keyColumn).column + QStringLiteral(" LIKE lower(?) ESCAPE '\\'");
    binds_ << Dialect::likeContains(text);
    return *this;
}

// For 2011-01-01 this binds 2011-01-01 00:00 and 2011-01-02 00:00.
Select& Select::onDay(const QString& column, const QDate& day) {
    return period(column, day, day);
}

// Each valid end adds its own condition and bind. With both dates invalid the column is still
// checked, but nothing is added and every row matches.
Select& Select::period(const QString& column, const QDate& from, const QDate& to) {
    const Field& f = require(column);
    if (from.isValid()) {
        conditions_ << f.column + QStringLiteral(" >= ?");
        binds_ << dayStart(from);
    }
    if (to.isValid()) {
        conditions_ << f.column + QStringLiteral(" < ?");
        // The upper bound is exclusive and taken at the next midnight, so a row stored at 23:59:59
        // on the last day is still included.
        binds_ << dayStart(to.addDays(1));
    }
    return *this;
}

Select& Select::flag(const QString& column, bool value) {
    const Field& f = require(column);
    conditions_ << f.column + QStringLiteral(" = ?");
    binds_ << sqlv::boolean(value);
    return *this;
}

// One placeholder is written per value. For {3, 7, 9} the fragment is column IN (?,?,?), and the
// three ints follow in binds_ in that order.
Select& Select::in(const QString& column, const QList<int>& values) {
    const Field& f = require(column);
    // An empty IN () list is not valid SQL, so an always-false condition is used and nothing is
    // bound.
    if (values.isEmpty()) {
        conditions_ << QStringLiteral("1 = 0");
        return *this;
    }
    QString marks;
    marks.reserve(values.size() * 2);
    for (int i = 0; i < values.size(); ++i) {
        marks += i ? QStringLiteral(",?") : QStringLiteral("?");
        binds_ << values.at(i);
    }
    conditions_ << f.column + QStringLiteral(" IN (") + marks + u')';
    return *this;
}

// The condition is taken verbatim and its binds are appended in the order given. Its '?' count
// must equal binds.size(), or every later placeholder pairs with the wrong value.
Select& Select::where(const QString& condition, const QVariantList& binds) {
    conditions_ << condition;
    binds_ << binds;
    return *this;
}

Select& Select::groupBy(const QString& text) {
    groupBy_ = text;
    return *this;
}

// This replaces any earlier order rather than adding to it. Only the first column is checked; the
// tie-breaker text is appended as given.
Select& Select::orderBy(const QString& column, Qt::SortOrder order, const QString& tieBreakers) {
    const Field& f = require(column);
    orderBy_ = f.column + (order == Qt::DescendingOrder ? QStringLiteral(" DESC") : QString());
    if (!tieBreakers.isEmpty()) orderBy_ += QStringLiteral(", ") + tieBreakers;
    return *this;
}

// The limit is kept as an optional, so an unset limit writes no clause; limit(0) is still a set
// limit and is written.
Select& Select::limit(int rows) {
    limit_ = rows;
    return *this;
}

Select& Select::offset(int rows) {
    offset_ = rows;
    return *this;
}

namespace {

// A value read from the database, bound back for a comparison with its own column: date-times as the
// program stores them (to the millisecond, so that nothing compares equal that was not).
QVariant boundBack(const QVariant& v) {
    // A date-time becomes text to the millisecond, e.g. 2011-01-01 09:30:00.250, so a cursor at
    // .250 is not taken as equal to rows at .000 of the same second. A date becomes yyyy-MM-dd,
    // and any other value is bound as read.
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    if (v.metaType().id() == QMetaType::QDate) return v.toDate().toString(Qt::ISODate);
    return v;
}

}  // namespace

// Appends one keyset condition for the rows strictly after the cursor row (value, key) in the
// order column-then-key, so the next chunk is read without OFFSET. Ties on the column are broken
// by the key in ascending order, which is why the key comparison below is > in both directions.
Select& Select::after(const QString& column, Qt::SortOrder order, const QVariant& value,
                      const QString& keyColumn, const QVariant& key) {
    const QString f = require(column).column;
    const QString k = require(keyColumn).column;
    const bool descending = order == Qt::DescendingOrder;
    // When the order column is the key itself, the key alone names one row, and a single strict
    // comparison in the sort direction is enough.
    if (f.compare(k, Qt::CaseInsensitive) == 0) {
        conditions_ << k + (descending ? QStringLiteral(" < ?") : QStringLiteral(" > ?"));
        binds_ << boundBack(key);
        return *this;
    }
    // Where NULLs of the column come in this traversal: before every value or after them.
    const bool nullsLow = dialect_.type() == DbType::SQLite;
    // nullsLow is true only for SQLite, which treats NULL as the lowest value. Descending order
    // reverses that, so under SQLite descending NULLs come last.
    const bool nullsBefore = descending ? !nullsLow : nullsLow;
    if (value.isNull()) {
        // Among the NULLs the key decides; the values follow them when NULLs come first.
        QString c = QStringLiteral("(%1 IS NULL AND %2 > ?)").arg(f, k);
        // The OR stays inside this condition because conditionsAndGroup wraps each condition in
        // parentheses. Without NULLs first, only the remaining NULLs with a greater key follow a
        // NULL cursor.
        if (nullsBefore) c += QStringLiteral(" OR %1 IS NOT NULL").arg(f);
        conditions_ << c;
        binds_ << boundBack(key);
        return *this;
    }
    // The leading range keeps the condition usable by an index on the column.
    const QString cmp = descending ? QStringLiteral("<") : QStringLiteral(">");
    // Ascending gives (col >= ? AND (col > ? OR key > ?)), with the value bound twice and then the
    // key. A row equal to the cursor value passes only with a greater key.
    QString c = QStringLiteral("(%1 %2= ? AND (%1 %2 ? OR %3 > ?))").arg(f, cmp, k);
    // When NULLs come after every value, all NULL rows still lie ahead of a non-NULL cursor.
    if (!nullsBefore) c += QStringLiteral(" OR %1 IS NULL").arg(f);
    conditions_ << c;
    binds_ << boundBack(value) << boundBack(value) << boundBack(key);
    return *this;
}

// Each condition gets its own parentheses before the ANDs, so an OR inside one (containsAny,
// after) cannot spread across conditions.
QString Select::conditionsAndGroup() const {
    QString sql;
    if (!conditions_.isEmpty())
        sql += QStringLiteral(" WHERE (") + conditions_.join(QStringLiteral(") AND (")) + u')';
    if (!groupBy_.isEmpty()) sql += QStringLiteral(" GROUP BY ") + groupBy_;
    return sql;
}

// count and sums use this as well as the plain statement, so they see exactly the rows of the
// list, without order and cut.
QString Select::core() const {
    return base_ + conditionsAndGroup();
}

QString Select::sql() const {
    QString tail;
    if (!orderBy_.isEmpty()) tail += QStringLiteral(" ORDER BY ") + orderBy_;
    QString cut;
    if (limit_) cut += Dialect::limit(*limit_);
    if (offset_) {
        // SQLite accepts OFFSET only after a LIMIT; -1 there means no limit.
        if (!limit_ && dialect_.type() == DbType::SQLite) cut += QStringLiteral(" LIMIT -1");
        cut += QStringLiteral(" OFFSET %1").arg(*offset_);
    }
    // The keyed form is used only when there is a cut, a key and no grouping. The ORDER BY appears
    // twice: inside, to choose which keys the cut keeps; outside, because IN does not keep the
    // subquery's order. The conditions appear only once, inside, so binds_ lines up in both forms.
    if (cut.isEmpty() || key_.isEmpty() || !groupBy_.isEmpty()) return core() + tail + cut;
    // Sort and cut the keys, then read the rows of the chosen keys in the same order.
    return QStringLiteral("SELECT ") + selectList_ + QStringLiteral(" FROM ") + from_ +
           QStringLiteral(" WHERE ") + key_ + QStringLiteral(" IN (SELECT ") + key_ +
           QStringLiteral(" FROM ") + from_ + conditionsAndGroup() + tail + cut + u')' + tail;
}

QSqlQuery Select::run(Db& db) const {
    return db.exec(sql(), binds_);
}

qint64 Select::count(Db& db) const {
    // Counting over the derived table means a grouped statement counts its groups, not the
    // underlying rows.
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM (") + core() + QStringLiteral(") zv_rows"), binds_)
        .toLongLong();
}

QList<Money> Select::sums(Db& db, const QStringList& moneyColumns) const {
    // With no columns this returns an empty list without a query; otherwise the count from
    // countAndSums is dropped.
    if (moneyColumns.isEmpty()) return {};
    return countAndSums(db, moneyColumns).second;
}

std::pair<qint64, QList<Money>> Select::countAndSums(Db& db, const QStringList& moneyColumns) const {
    QStringList parts{QStringLiteral("COUNT(*)")};
    for (const QString& column : moneyColumns) {
        // Every column and its kind are checked before any SQL runs. The sums name zv_rows.<result
        // name> because the derived table hides table qualifiers.
        const Field& f = require(column);
        if (f.kind != FieldKind::Money)
            throw FieldError(QStringLiteral("字段“%1”不是金额或数量，不能合计。").arg(column));
        parts << QStringLiteral("SUM(zv_rows.%1)").arg(resultName(f.column));
    }
    QSqlQuery q = db.exec(QStringLiteral("SELECT ") + parts.join(QStringLiteral(", ")) +
                              QStringLiteral(" FROM (") + core() + QStringLiteral(") zv_rows"),
                          binds_);
    std::pair<qint64, QList<Money>> out;
    // If no row comes back, the count is 0 and each sum is a default Money, so the list always has
    // one entry per requested column.
    const bool row = q.next();
    out.first = row ? q.value(0).toLongLong() : 0;
    for (int i = 0; i < moneyColumns.size(); ++i)
        out.second << (row ? sqlv::toMoney(q.value(i + 1)) : Money());
    return out;
}

// Returns a message to show when the typed value does not fit the field's kind. It returns nullopt
// both when a condition was added and when the value was blank; an unknown field throws
// FieldError.
std::optional<QString> applySearch(Select& select, const QString& column, const QString& value, bool exact) {
    const Field* f = select.field(column);
    if (!f) throw FieldError(QStringLiteral("不能按字段“%1”查询：它不在本页的字段列表中。").arg(column));
    const QString typed = value.trimmed();
    if (typed.isEmpty()) return std::nullopt;
    switch (f->kind) {
        case FieldKind::DateTime: {
            if (!IsDateText(typed)) return QStringLiteral("日期非法，请重新输入。格式如：2011-01-01");
            // Once IsDateText has accepted the text, it is parsed with the pattern yyyy-M-d, and
            // that whole day is searched whether exact is set or not.
            select.onDay(f->column, QDate::fromString(typed, QStringLiteral("yyyy-M-d")));
            return std::nullopt;
        }
        case FieldKind::Money: {
            const std::optional<Money> m = Money::parse(typed);
            if (!m) return QStringLiteral("请输入一个数值。");
            // Money is compared for equality through the sqlv::money binding whatever exact says.
            select.equals(f->column, sqlv::money(*m));
            return std::nullopt;
        }
        case FieldKind::Integer:
        // Boolean fields are searched as whole numbers, so the user types 0 or 1; exact is ignored
        // for both kinds.
        case FieldKind::Boolean: {
            bool ok = false;
            const qlonglong n = typed.toLongLong(&ok);
            if (!ok) return QStringLiteral("请输入一个整数。");
            select.equals(f->column, n);
            return std::nullopt;
        }
        case FieldKind::Text:
            break;
    }
    // Only text fields honour exact. Equality compares the trimmed text; otherwise a
    // case-insensitive contains-search is used.
    if (exact)
        select.equals(f->column, typed);
    else
        select.contains(f->column, typed);
    return std::nullopt;
}

}  // namespace zv
