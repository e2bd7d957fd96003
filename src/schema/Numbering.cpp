#include "schema/Numbering.h"

#include "schema/Schema.h"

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

// The next value of a series: prefix + separator + five digits after the largest stored value of
// table.field that starts with prefix.
QString nextInSeries(Db& db, const QString& table, const QString& field, const QString& prefix,
                     const QString& separator) {
    const auto [t, column] = knownColumn(table, field);
    // LIKE finds the candidates through the index; the exact comparison of the leading characters
    // keeps SQLite's case-insensitive LIKE from mixing in numbers of another case.
    const QString sql =
        QStringLiteral("SELECT MAX(%1) FROM %2 WHERE %1 LIKE ? ESCAPE '\\' AND substr(%1, 1, %3) = ?")
            .arg(column, t)
            .arg(prefix.size());
    const QString largest = db.scalar(sql, {Dialect::likeStartsWith(prefix), prefix}).toString().trimmed();

    const bool bill = !separator.isEmpty();
    int next = 1;
    if (!largest.isEmpty()) {
        const QString serial = largest.mid(prefix.size() + separator.size(), kSerialWidth);
        bool numeric = !serial.isEmpty();
        for (QChar c : serial)
            if (c < u'0' || c > u'9') numeric = false;
        if (!numeric)
            throw NumberingError(
                bill ? QStringLiteral("已有的单据编号“%1”的流水号不是数字，无法生成新的单据编号。")
                           .arg(largest)
                     : QStringLiteral("已有的编号“%1”在前缀之后不是五位数字，无法生成新的编号。")
                           .arg(largest));
        next = serial.toInt() + 1;
        if (next > kSerialMax)
            throw NumberingError(
                bill ? QStringLiteral("今日单据编号已用完（超过99999），无法生成新的单据编号。")
                     : QStringLiteral("以“%1”开头的编号已用完（超过99999），无法生成新的编号。").arg(prefix));
    }
    return prefix + separator + QStringLiteral("%1").arg(next, kSerialWidth, 10, QLatin1Char('0'));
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
