#pragma once

#include "services/Error.h"

#include <QMetaType>
#include <QString>
#include <QStringView>

#include <compare>
#include <cstdint>
#include <optional>

namespace zv {

// Raised when an arithmetic result does not fit, or on division by zero.
class MoneyError : public Error {
public:
    using Error::Error;
};

// Signed fixed-point number with four decimals: amounts, prices and quantities. The stored value is
// the number times 10 000 in an int64, exactly as the database keeps it.
class Money {
public:
    static constexpr int64_t Scale = 10000;
    static constexpr int Decimals = 4;

    enum class ParseError { None, Empty, Invalid, Overflow };

    constexpr Money() = default;
    static constexpr Money fromRaw(int64_t raw) {
        Money m;
        m.raw_ = raw;
        return m;
    }
    // Whole units; throws MoneyError when units * 10 000 does not fit.
    static Money fromUnits(int64_t units);
    static Money max() { return fromRaw(INT64_MAX); }
    static Money min() { return fromRaw(INT64_MIN + 1); }

    // Parses user text: optional sign, digits, optional decimal point and digits; surrounding blanks
    // are ignored. More than four decimals round half to even. Empty text, anything else ("1.2.3",
    // "abc", "1e5") and values out of range give nullopt and the reason in *error.
    static std::optional<Money> parse(QStringView text, ParseError* error = nullptr);

    constexpr int64_t raw() const { return raw_; }
    constexpr bool isZero() const { return raw_ == 0; }
    constexpr bool isNegative() const { return raw_ < 0; }
    Money abs() const;

    // Shows the value with a display pattern such as "0.00" (two decimals), "0." or "0" (none):
    // "0." followed by one "0" per decimal place. Rounds half away from zero. An unusable pattern
    // shows two decimals.
    QString format(const QString& pattern) const;
    // Number of decimals a display pattern asks for ("0.00" -> 2, "0." -> 0).
    static int decimalsOf(const QString& pattern);
    // Exact text with no trailing zeros: "12.5", "-0.0001", "3".
    QString toString() const;
    // For ratios and charts only; never store the result.
    double toDouble() const { return static_cast<double>(raw_) / Scale; }

    // Exact arithmetic; overflow throws MoneyError.
    Money operator+(Money o) const;
    Money operator-(Money o) const;
    Money operator-() const;
    Money& operator+=(Money o);
    Money& operator-=(Money o);
    // Product and quotient of two four-decimal numbers, computed with 128-bit intermediates and
    // rounded half to even back to four decimals. Division by zero throws MoneyError.
    Money operator*(Money o) const;
    Money operator/(Money o) const;
    // Rounded to the given number of decimals (0..4), half to even.
    Money roundedHalfEven(int decimals) const;

    constexpr auto operator<=>(const Money&) const = default;
    constexpr bool operator==(const Money&) const = default;

private:
    int64_t raw_ = 0;
};

}  // namespace zv

// Money travels in QVariant (grid cells, bound values).
Q_DECLARE_METATYPE(zv::Money)
