/*
 * Implements the four-decimal fixed-point Money type on one int64 holding the value times 10 000.
 * Every computed result passes through checkedRaw or checkedWide, which throw MoneyError with the
 * shared overflow text and keep INT64_MIN out, so negation and abs of a computed value cannot
 * overflow. Multiplication, division and roundedHalfEven widen to 128 bits and share
 * divideHalfEven for rounding, while format rounds half away from zero on unsigned magnitudes.
 * parse checks the text's shape before it accumulates digits.
 */
#include "services/Money.h"

#include <climits>

namespace zv {

namespace {

using i128 = __int128;
using u128 = unsigned __int128;

const char* const kOverflowText = "金额超出范围";
const char* const kDivByZeroText = "除数为零";

[[noreturn]] void throwOverflow() {
    throw MoneyError(kOverflowText);
}

// INT64_MIN is kept out of results so that negating any value is always possible.
Money checkedRaw(int64_t raw) {
    if (raw == INT64_MIN) throwOverflow();
    return Money::fromRaw(raw);
}

Money checkedWide(i128 value) {
    if (value > INT64_MAX || value <= static_cast<i128>(INT64_MIN)) throwOverflow();
    return Money::fromRaw(static_cast<int64_t>(value));
}

uint64_t magnitude(int64_t raw) {
    // Subtracting from zero in unsigned arithmetic gives |raw| even for INT64_MIN, where negating
    // the signed value would overflow.
    return raw < 0 ? uint64_t{0} - static_cast<uint64_t>(raw) : static_cast<uint64_t>(raw);
}

constexpr int64_t powerOf10(int n) {
    int64_t p = 1;
    for (int i = 0; i < n; ++i) p *= 10;
    return p;
}

// Signed quotient n / d (d > 0) rounded half to even.
i128 divideHalfEven(i128 n, i128 d) {
    const bool negative = n < 0;
    const u128 mag = negative ? u128{0} - static_cast<u128>(n) : static_cast<u128>(n);
    const u128 div = static_cast<u128>(d);
    u128 q = mag / div;
    const u128 r = mag % div;
    const u128 twice = r * 2;
    // Ties go to the even quotient: 25/10 gives q 2, r 5, twice == 10 and q even, so 2; 35/10
    // gives q 3, which is odd, so 4. Rounding the magnitude and then restoring the sign makes
    // negatives mirror positives.
    if (twice > div || (twice == div && (q & 1) != 0)) ++q;
    // Callers pass |n| <= 2^126 and d >= 1, so q always fits the signed range.
    return negative ? -static_cast<i128>(q) : static_cast<i128>(q);
}

bool isDigit(QChar c) {
    // Only ASCII digits count, so full-width or other-script digits make parse report Invalid.
    return c >= u'0' && c <= u'9';
}

}  // namespace

Money Money::fromUnits(int64_t units) {
    int64_t raw = 0;
    if (__builtin_mul_overflow(units, Scale, &raw)) throwOverflow();
    return checkedRaw(raw);
}

std::optional<Money> Money::parse(QStringView text, ParseError* error) {
    auto fail = [error](ParseError e) -> std::optional<Money> {
        if (error) *error = e;
        return std::nullopt;
    };
    const QStringView t = text.trimmed();
    if (t.isEmpty()) return fail(ParseError::Empty);

    qsizetype pos = 0;
    bool negative = false;
    if (t[0] == u'+' || t[0] == u'-') {
        negative = t[0] == u'-';
        ++pos;
    }
    // Check the whole shape first, so that "99999999999999999999x" is Invalid and not Overflow.
    const qsizetype intStart = pos;
    while (pos < t.size() && isDigit(t[pos])) ++pos;
    const QStringView intDigits = t.mid(intStart, pos - intStart);
    QStringView fracDigits;
    if (pos < t.size() && t[pos] == u'.') {
        const qsizetype fracStart = ++pos;
        while (pos < t.size() && isDigit(t[pos])) ++pos;
        fracDigits = t.mid(fracStart, pos - fracStart);
    }
    // A lone sign, a lone point or trailing text lands here: "-" and "." have no digits, while
    // ".5" and "5." pass.
    if (pos != t.size() || (intDigits.isEmpty() && fracDigits.isEmpty())) return fail(ParseError::Invalid);

    // Magnitude in ten-thousandths; anything above INT64_MAX is out of range for either sign.
    u128 mag = 0;
    for (QChar c : intDigits) {
        mag = mag * 10 + static_cast<unsigned>(c.unicode() - u'0');
        // Checking after each integer digit bounds the accumulator, so the four fraction steps
        // below multiply it by at most 10 000 without wrapping 128 bits.
        if (mag > static_cast<u128>(INT64_MAX)) return fail(ParseError::Overflow);
    }
    for (int i = 0; i < Decimals; ++i) {
        const unsigned d = i < fracDigits.size() ? static_cast<unsigned>(fracDigits[i].unicode() - u'0') : 0;
        mag = mag * 10 + d;
    }
    if (fracDigits.size() > Decimals) {
        // Half to even on the digits past the fourth decimal.
        const QChar first = fracDigits[Decimals];
        bool restNonZero = false;
        for (qsizetype i = Decimals + 1; i < fracDigits.size(); ++i) {
            if (fracDigits[i] != u'0') {
                restNonZero = true;
                break;
            }
        }
        // Example "1.23456": mag becomes 12345 and the fifth decimal 6 rounds it up to 12346;
        // "0.00005" stays 0 because 0 is even, while "0.00015" goes from 1 to 2.
        if (first > u'5' || (first == u'5' && (restNonZero || (mag & 1) != 0))) ++mag;
    }
    if (mag > static_cast<u128>(INT64_MAX)) return fail(ParseError::Overflow);

    const int64_t value = static_cast<int64_t>(mag);
    if (error) *error = ParseError::None;
    return fromRaw(negative ? -value : value);
}

Money Money::abs() const {
    return raw_ < 0 ? -*this : *this;
}

int Money::decimalsOf(const QString& pattern) {
    const QString p = pattern.trimmed();
    if (p == u"0") return 0;
    if (!p.startsWith(u"0.")) return 2;
    const qsizetype places = p.size() - 2;
    if (places > Decimals) return 2;
    for (qsizetype i = 2; i < p.size(); ++i) {
        if (p[i] != u'0') return 2;
    }
    return static_cast<int>(places);
}

QString Money::format(const QString& pattern) const {
    const int decimals = decimalsOf(pattern);
    // Example with pattern "0.00": div is 100, so raw 12345 gives q 123 (remainder 45) and shows
    // "1.23", while raw 12350 rounds up to 124.
    const uint64_t div = static_cast<uint64_t>(powerOf10(Decimals - decimals));
    const uint64_t mag = magnitude(raw_);
    uint64_t q = mag / div;
    if ((mag % div) * 2 >= div) ++q;  // half away from zero; cannot wrap: q <= 2^63 / div

    const uint64_t unit = static_cast<uint64_t>(powerOf10(decimals));
    QString out;
    // A negative value that rounds to zero, such as raw -1 with two decimals, prints as "0.00"
    // without a minus sign.
    if (raw_ < 0 && q != 0) out += u'-';
    out += QString::number(q / unit);
    if (decimals > 0) {
        out += u'.';
        out += QStringLiteral("%1").arg(q % unit, decimals, 10, QChar(u'0'));
    }
    return out;
}

QString Money::toString() const {
    const uint64_t mag = magnitude(raw_);
    QString out;
    if (raw_ < 0) out += u'-';
    out += QString::number(mag / Scale);
    uint64_t frac = mag % Scale;
    if (frac != 0) {
        int width = Decimals;
        // Strips trailing zeros while narrowing the pad width: raw 125000 gives frac 5000, then 5
        // with width 1, so "12.5"; raw -1 keeps width 4 and gives "-0.0001".
        while (frac % 10 == 0) {
            frac /= 10;
            --width;
        }
        out += u'.';
        out += QStringLiteral("%1").arg(frac, width, 10, QChar(u'0'));
    }
    return out;
}

Money Money::operator+(Money o) const {
    int64_t r = 0;
    if (__builtin_add_overflow(raw_, o.raw_, &r)) throwOverflow();
    return checkedRaw(r);
}

Money Money::operator-(Money o) const {
    int64_t r = 0;
    if (__builtin_sub_overflow(raw_, o.raw_, &r)) throwOverflow();
    return checkedRaw(r);
}

Money Money::operator-() const {
    if (raw_ == INT64_MIN) throwOverflow();
    return fromRaw(-raw_);
}

Money& Money::operator+=(Money o) {
    return *this = *this + o;
}

Money& Money::operator-=(Money o) {
    return *this = *this - o;
}

Money Money::operator*(Money o) const {
    // |a * b| < 2^126, so the product itself never overflows 128 bits.
    const i128 product = static_cast<i128>(raw_) * o.raw_;
    return checkedWide(divideHalfEven(product, Scale));
}

Money Money::operator/(Money o) const {
    if (o.raw_ == 0) throw MoneyError(kDivByZeroText);
    // Scaling the dividend first keeps four decimals in the quotient: 1 / 3 gives n 100 000 000
    // over d 30 000, which rounds to raw 3333.
    i128 n = static_cast<i128>(raw_) * Scale;
    i128 d = o.raw_;
    // Moving the sign to the numerator meets divideHalfEven's need for a positive divisor.
    if (d < 0) {
        n = -n;
        d = -d;
    }
    return checkedWide(divideHalfEven(n, d));
}

Money Money::roundedHalfEven(int decimals) const {
    if (decimals < 0) decimals = 0;
    if (decimals >= Decimals) return *this;
    const int64_t step = powerOf10(Decimals - decimals);
    // Example with two decimals: step is 100, raw 12350 rounds to 124 steps (a tie, 123 is odd)
    // and raw 12250 to 122; multiplying back can exceed the range near max(), which checkedWide
    // turns into MoneyError.
    return checkedWide(divideHalfEven(raw_, step) * step);
}

}  // namespace zv
