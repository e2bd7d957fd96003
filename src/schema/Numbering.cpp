#include "schema/Numbering.h"

#include "schema/Schema.h"

#include <QSqlQuery>

#include <stdexcept>
#include <utility>

namespace zv {

namespace {

// Serials of bill numbers and automatic codes are five digits wide.
constexpr int kSerialWidth = 5;
constexpr int kSerialMax = 99999;

// The schema's own spelling of table.field; refuses anything else, so only defined identifiers reach
// SQL text.
std::pair<QString, QString> knownColumn(const QString& table, const QString& field) {
    const schema::Table* t = schema::findTable(table.trimmed());
    if (!t) throw std::invalid_argument(QStringLiteral("无效的数据表名称：%1").arg(table).toStdString());
    const schema::Column* c = t->column(field.trimmed());
    if (!c)
        throw std::invalid_argument(
            QStringLiteral("无效的字段名称：%1.%2").arg(t->name, field).toStdString());
    return {t->name, c->name};
}

// Whether value is head followed by exactly five digits, the shape of every value the series draws.
// Case counts: "jh." is not "JH.".
bool inSeries(const QString& value, const QString& head) {
    if (value.size() != head.size() + kSerialWidth || !value.startsWith(head)) return false;
    for (qsizetype i = head.size(); i < value.size(); ++i)
        if (value.at(i) < u'0' || value.at(i) > u'9') return false;
    return true;
}

// The largest serial stored in table.column after head, 0 when there is none. The values from
// head + "0" up to just before head + ":" (the character after "9") are read downwards through the
// column's unique index, a few at a time, until one has the series' shape; hand-typed values of
// another shape ("SP-01", "S12", "S0001X") are passed over. The range compares in byte order: SQLite's
// binary collation, and account sets on PostgreSQL are created with the C collation.
int largestSerial(Db& db, const QString& table, const QString& column, const QString& head) {
    constexpr int kBatch = 16;
    const QString sql =
        QStringLiteral("SELECT %1 FROM %2 WHERE %1 >= ? AND %1 < ? ORDER BY %1 DESC").arg(column, table) +
        Dialect::limit(kBatch);
    QString below = head + u':';
    for (;;) {
        QSqlQuery q = db.exec(sql, {head + u'0', below});
        int read = 0;
        while (q.next()) {
            ++read;
            below = q.value(0).toString();
            if (inSeries(below, head)) return below.mid(head.size()).toInt();
        }
        if (read < kBatch) return 0;
    }
}

// The next value of a series: head (prefix + separator) + five digits, one above the largest stored.
QString nextInSeries(Db& db, const QString& table, const QString& field, const QString& prefix,
                     const QString& separator) {
    const auto [t, column] = knownColumn(table, field);
    const QString head = prefix + separator;
    const int next = largestSerial(db, t, column, head) + 1;
    if (next > kSerialMax)
        throw NumberingError(
            !separator.isEmpty()
                ? QStringLiteral("今日单据编号已用完（超过99999），无法生成新的单据编号。")
                : QStringLiteral("以“%1”开头的编号已用完（超过99999），无法生成新的编号。").arg(prefix));
    return head + QStringLiteral("%1").arg(next, kSerialWidth, 10, QLatin1Char('0'));
}

}  // namespace

QString nextBillCode(Db& db, const QString& table, const QString& field, const QString& header,
                     const QDate& today) {
    if (table.trimmed().isEmpty() || field.trimmed().isEmpty() || header.trimmed().isEmpty()) return {};
    const QString prefix = header.trimmed() + today.toString(QStringLiteral("yyyyMMdd"));
    return nextInSeries(db, table, field, prefix, QStringLiteral("-"));
}

QString nextAutoCode(Db& db, const QString& table, const QString& field, const QString& prefix) {
    if (table.trimmed().isEmpty() || field.trimmed().isEmpty() || prefix.trimmed().isEmpty()) return {};
    return nextInSeries(db, table, field, prefix.trimmed(), QString());
}

}  // namespace zv
