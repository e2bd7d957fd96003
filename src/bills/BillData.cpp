/*
 * Holds the column values of one bill row in a QMap keyed by the trimmed, lower-cased column name.
 * A later set under any spelling of the same name therefore replaces the earlier value, whatever
 * its type. The getters convert between a few related types and fall back to the type's empty
 * value otherwise. The file also gives the line arithmetic: an exact 128-bit product of two
 * four-decimal Money values, rounded half away from zero, and the moving-average cost.
 */
#include "bills/BillData.h"

#include <algorithm>

namespace zv::bills {

namespace {

QString key(const QString& column) {
    return column.trimmed().toLower();
}

// A non-positive n gives 1. Here n is at most 2 × Money::Decimals, so the power fits in 64 bits.
int64_t power10(int n) {
    int64_t p = 1;
    while (n-- > 0) p *= 10;
    return p;
}

// a x b (both four-decimal raw values) rounded half away from zero to `decimals` places (0..4).
Money roundedProduct(Money a, Money b, int decimals) {
    decimals = std::clamp(decimals, 0, Money::Decimals);
    // Each raw value is scaled by 10^4, so the product is scaled by 10^8. 128 bits hold the
    // product of any two int64 values.
    const __int128 product = static_cast<__int128>(a.raw()) * b.raw();  // scale 10^8
    const __int128 step = power10(2 * Money::Decimals - decimals);
    const __int128 magnitude = product < 0 ? -product : product;
    __int128 q = magnitude / step;
    // The rounding is done on the magnitude, so it goes half away from zero for either sign.
    // Example: price 12.3456 (raw 123456) × discount 0.8 (raw 8000) = 987648000. With 2 decimals
    // the step is 10^6, so q = 987 with remainder 648000, and 2 × 648000 ≥ 10^6 gives q = 988. The
    // raw result is 988 × 100 = 98800, which is 9.88.
    if ((magnitude % step) * 2 >= step) ++q;
    const __int128 raw = (product < 0 ? -q : q) * power10(Money::Decimals - decimals);
    // The bound is symmetric, so INT64_MIN is refused as well.
    if (raw > INT64_MAX || raw < -INT64_MAX) throw MoneyError(QStringLiteral("金额超出范围"));
    return Money::fromRaw(static_cast<int64_t>(raw));
}

}  // namespace

// Each setter returns the row so that calls can be chained.
Row& Row::setText(const QString& column, const QString& value) {
    values_.insert(key(column), value);
    return *this;
}
Row& Row::setMoney(const QString& column, Money value) {
    values_.insert(key(column), value);
    return *this;
}
Row& Row::setDate(const QString& column, const QDate& value) {
    values_.insert(key(column), value);
    return *this;
}
Row& Row::setDateTime(const QString& column, const QDateTime& value) {
    values_.insert(key(column), value);
    return *this;
}
Row& Row::setInteger(const QString& column, qint64 value) {
    values_.insert(key(column), value);
    return *this;
}
Row& Row::setFlag(const QString& column, bool value) {
    values_.insert(key(column), value);
    return *this;
}

bool Row::has(const QString& column) const {
    return values_.contains(key(column));
}

// Text is the only getter that formats every alternative. Dates become yyyy-MM-dd, date-times
// yyyy-MM-dd HH:mm:ss, and flags "1" or "0". After the other checks, bool is the only alternative
// left for the final std::get.
QString Row::text(const QString& column) const {
    const auto it = values_.constFind(key(column));
    if (it == values_.constEnd()) return {};
    const Value& v = *it;
    if (const auto* s = std::get_if<QString>(&v)) return *s;
    if (const auto* m = std::get_if<Money>(&v)) return m->toString();
    if (const auto* d = std::get_if<QDate>(&v)) return d->toString(QStringLiteral("yyyy-MM-dd"));
    if (const auto* dt = std::get_if<QDateTime>(&v))
        return dt->toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (const auto* i = std::get_if<qint64>(&v)) return QString::number(*i);
    return std::get<bool>(v) ? QStringLiteral("1") : QStringLiteral("0");
}

// An integer is converted with Money::fromUnits. A text value is not parsed and gives zero Money.
Money Row::money(const QString& column) const {
    const auto it = values_.constFind(key(column));
    if (it == values_.constEnd()) return {};
    if (const auto* m = std::get_if<Money>(&*it)) return *m;
    if (const auto* i = std::get_if<qint64>(&*it)) return Money::fromUnits(*i);
    return {};
}

QDate Row::date(const QString& column) const {
    const auto it = values_.constFind(key(column));
    if (it == values_.constEnd()) return {};
    if (const auto* d = std::get_if<QDate>(&*it)) return *d;
    if (const auto* dt = std::get_if<QDateTime>(&*it)) return dt->date();
    return {};
}

QDateTime Row::dateTime(const QString& column) const {
    const auto it = values_.constFind(key(column));
    if (it == values_.constEnd()) return {};
    if (const auto* dt = std::get_if<QDateTime>(&*it)) return *dt;
    // A plain date becomes that date at midnight.
    if (const auto* d = std::get_if<QDate>(&*it)) return QDateTime(*d, QTime(0, 0));
    return {};
}

// A Money or text value gives 0 rather than a truncated number.
qint64 Row::integer(const QString& column) const {
    const auto it = values_.constFind(key(column));
    if (it == values_.constEnd()) return 0;
    if (const auto* i = std::get_if<qint64>(&*it)) return *i;
    if (const auto* b = std::get_if<bool>(&*it)) return *b ? 1 : 0;
    return 0;
}

bool Row::flag(const QString& column) const {
    const auto it = values_.constFind(key(column));
    if (it == values_.constEnd()) return false;
    if (const auto* b = std::get_if<bool>(&*it)) return *b;
    if (const auto* i = std::get_if<qint64>(&*it)) return *i != 0;
    return false;
}

// A zero cost quantity gives zero instead of dividing.
Money movingAverageCost(Money costTotal, Money costQty) {
    return costQty.isZero() ? Money() : costTotal / costQty;
}

// The amount is computed from the discounted price after that price is rounded, so it matches the
// price as shown. Example: quantity 3 at 9.88 gives 29.64, where 3 × 9.87648 would have rounded to
// 29.63.
TradeLineAmounts tradeLineAmounts(Money quantity, Money price, Money discount, int priceDecimals,
                                  int moneyDecimals) {
    TradeLineAmounts a;
    a.discountedPrice = roundedProduct(price, discount, priceDecimals);
    a.amount = roundedProduct(quantity, a.discountedPrice, moneyDecimals);
    return a;
}

}  // namespace zv::bills
