/*
 * Tests Money, a fixed-point amount kept as a 64-bit raw count of ten-thousandths (raw 125000 is
 * 12.5). The parse rows check the error kind and the raw value, including half-to-even rounding
 * past four decimals and the symmetric range. Format rows check display by pattern, which rounds
 * half away from zero. toString rows round-trip through parse. The arithmetic rows check exact
 * sums, half-to-even products and quotients, and that each out-of-range or zero-divisor operation
 * throws MoneyError. The m() helper builds every literal value.
 */
#include "services/Money.h"

#include <QtTest>

#include <functional>

using zv::Money;
using zv::MoneyError;

// The declaration lets ParseError be a QTest data column type and be compared with QCOMPARE.
Q_DECLARE_METATYPE(Money::ParseError)

namespace zv {
// Readable values in failure output.
char* toString(const Money& v) {
    return qstrdup(v.toString().toUtf8().constData());
}
}  // namespace zv

namespace {

Money m(const char* text) {
    const auto v = Money::parse(QString::fromUtf8(text));
    // A bad literal aborts the whole run rather than letting a test go on with an empty optional.
    if (!v) qFatal("bad test value %s", text);
    return *v;
}

const Money kUnit = Money::fromRaw(1);  // 0.0001

}  // namespace

class TestMoney : public QObject {
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void format_data();
    void format();
    void toString_data();
    void toString();
    void addSubtract();
    void overflowThrows_data();
    void overflowThrows();
    void multiplyDivide_data();
    void multiplyDivide();
    void errorMessages();
    void roundedHalfEven_data();
    void roundedHalfEven();
};

void TestMoney::parse_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<Money::ParseError>("error");
    QTest::addColumn<qint64>("raw");

    using E = Money::ParseError;
    QTest::newRow("zero") << "0" << E::None << qint64(0);
    QTest::newRow("decimals") << "12.5" << E::None << qint64(125000);
    QTest::newRow("blanks and minus") << "  -3.25\t" << E::None << qint64(-32500);
    QTest::newRow("plus") << "+7" << E::None << qint64(70000);
    QTest::newRow("leading point") << ".5" << E::None << qint64(5000);
    QTest::newRow("trailing point") << "5." << E::None << qint64(50000);
    QTest::newRow("leading zeros") << "007.0100" << E::None << qint64(70100);
    QTest::newRow("minus zero") << "-0" << E::None << qint64(0);
    // INT64_MAX raw, 9223372036854775807, is 922337203685477.5807.
    QTest::newRow("largest") << "922337203685477.5807" << E::None << qint64(INT64_MAX);
    // The smallest value is -INT64_MAX, not INT64_MIN, so min() is exactly the negation of max();
    // the INT64_MIN text is rejected below.
    QTest::newRow("smallest") << "-922337203685477.5807" << E::None << -qint64(INT64_MAX);
    // Past four decimals: half to even.
    QTest::newRow("tie to even down") << "1.00005" << E::None << qint64(10000);
    // 1.00015 is 10001.5 units; the tie goes to the even neighbour 10002. The next row's 10002.5
    // stays at 10002.
    QTest::newRow("tie to even up") << "1.00015" << E::None << qint64(10002);
    QTest::newRow("negative tie") << "-1.00015" << E::None << qint64(-10002);
    QTest::newRow("tie 2 stays") << "1.00025" << E::None << qint64(10002);
    // Any non-zero digit after the 5 makes the value above half, so it rounds up.
    QTest::newRow("above half") << "1.000050000001" << E::None << qint64(10001);
    QTest::newRow("below half") << "1.00004999" << E::None << qint64(10000);
    // 9999.5 units is a tie with an odd lower neighbour, so it rounds up to 10000 and carries into
    // the units digit.
    QTest::newRow("carry into units") << "0.99995" << E::None << qint64(10000);
    QTest::newRow("tie with zeros after") << "2.0000500" << E::None << qint64(20000);

    // Blank or empty text reports Empty, not Invalid.
    QTest::newRow("empty") << "" << E::Empty << qint64(0);
    QTest::newRow("blanks only") << "   " << E::Empty << qint64(0);

    for (const char* bad : {"1.2.3", "abc", "1e5", "1,000", "1 000", "--1", "+-1", "-", "+", ".", "1.-2",
                            "12a", "0x10", "(5)"}) {
        QTest::newRow(bad) << QString::fromLatin1(bad) << E::Invalid << qint64(0);
    }
    QTest::newRow("full-width digits") << QStringLiteral("１２") << E::Invalid << qint64(0);
    // A stray character makes the text Invalid even when its digits alone would overflow.
    QTest::newRow("long garbage is invalid") << "99999999999999999999x" << E::Invalid << qint64(0);

    QTest::newRow("one past max") << "922337203685477.5808" << E::Overflow << qint64(0);
    QTest::newRow("int64 min") << "-922337203685477.5808" << E::Overflow << qint64(0);
    // 9223372036854775807.5 units is a tie with an odd lower neighbour; rounding up passes max, so
    // it is Overflow.
    QTest::newRow("rounding past max") << "922337203685477.58075" << E::Overflow << qint64(0);
    QTest::newRow("many digits") << "123456789012345678901234567890" << E::Overflow << qint64(0);
}

void TestMoney::parse() {
    QFETCH(QString, text);
    QFETCH(Money::ParseError, error);
    QFETCH(qint64, raw);

    // The error starts as Invalid, so a row that expects None, Empty or Overflow fails if parse
    // leaves it unset.
    Money::ParseError got = Money::ParseError::Invalid;
    const auto v = Money::parse(text, &got);
    QCOMPARE(got, error);
    // A value is returned exactly when the error is None.
    QCOMPARE(v.has_value(), error == Money::ParseError::None);
    if (v) QCOMPARE(v->raw(), raw);
}

void TestMoney::format_data() {
    QTest::addColumn<Money>("value");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("shown");

    // Format rounds half away from zero, unlike roundedHalfEven: 2.345 gives 2.35 and -2.345 gives
    // -2.35.
    QTest::newRow("half up") << m("2.345") << "0.00"
                             << "2.35";
    QTest::newRow("negative half away") << m("-2.345") << "0.00"
                                        << "-2.35";
    QTest::newRow("half cent") << m("0.005") << "0.00"
                               << "0.01";
    QTest::newRow("below half") << m("2.3449") << "0.00"
                                << "2.34";
    QTest::newRow("carry") << m("9.9999") << "0.00"
                           << "10.00";
    // -0.0049 rounds to zero and is shown without a minus sign.
    QTest::newRow("no minus zero") << m("-0.0049") << "0.00"
                                   << "0.00";
    QTest::newRow("no minus zero, units") << m("-0.4") << "0"
                                          << "0";
    QTest::newRow("units half") << m("2.5") << "0"
                                << "3";
    // A pattern ending in a point means no decimals.
    QTest::newRow("point pattern") << m("-2.5") << "0."
                                   << "-3";
    QTest::newRow("four decimals") << m("1.2") << "0.0000"
                                   << "1.2000";
    QTest::newRow("three decimals") << m("-0.0005") << "0.000"
                                    << "-0.001";
    QTest::newRow("no separator") << m("1234567.891") << "0.00"
                                  << "1234567.89";
    QTest::newRow("zero") << Money() << "0.00"
                          << "0.00";
    // Grouping in the pattern is not applied; only the decimal count is taken from it.
    QTest::newRow("grouped pattern") << m("1234.5") << "#,##0.00"
                                     << "1234.50";
    // A garbage pattern, an empty one or one with more than four places all fall back to two
    // decimals.
    QTest::newRow("garbage pattern") << m("1.234") << "abc"
                                     << "1.23";
    QTest::newRow("empty pattern") << m("1") << ""
                                   << "1.00";
    QTest::newRow("too many places") << m("1") << "0.000000"
                                     << "1.00";
    // Display rounding of max to units gives 922337203685478 without throwing, while
    // roundedHalfEven(0) on max throws.
    QTest::newRow("max rounds up") << Money::max() << "0"
                                   << "922337203685478";
    QTest::newRow("min") << Money::min() << "0.00"
                         << "-922337203685477.58";
}

void TestMoney::format() {
    QFETCH(Money, value);
    QFETCH(QString, pattern);
    QFETCH(QString, shown);
    QCOMPARE(value.format(pattern), shown);
}

void TestMoney::toString_data() {
    QTest::addColumn<qint64>("raw");
    QTest::addColumn<QString>("text");

    // Trailing zeros are dropped and a whole number has no point; each text parses back to the
    // same raw value.
    QTest::newRow("half") << qint64(125000) << "12.5";
    QTest::newRow("smallest negative") << qint64(-1) << "-0.0001";
    QTest::newRow("whole") << qint64(30000) << "3";
    QTest::newRow("zero") << qint64(0) << "0";
    QTest::newRow("tens") << qint64(1000000) << "100";
    QTest::newRow("inner zeros") << qint64(-10203040) << "-1020.304";
    QTest::newRow("max") << qint64(INT64_MAX) << "922337203685477.5807";
}

void TestMoney::toString() {
    QFETCH(qint64, raw);
    QFETCH(QString, text);
    QCOMPARE(Money::fromRaw(raw).toString(), text);
    QCOMPARE(Money::parse(text)->raw(), raw);
}

void TestMoney::addSubtract() {
    // The sum is exact, with none of the error binary floating point gives for 0.1 + 0.2.
    QCOMPARE(m("0.1") + m("0.2"), m("0.3"));
    QCOMPARE(m("1") - m("1.0001"), m("-0.0001"));
    // This is zero because min() is -max().
    QCOMPARE(Money::max() + Money::min(), Money());
    QCOMPARE(-Money::min(), Money::max());
    QCOMPARE(Money::min().abs(), Money::max());
    // max - max is zero, and subtracting max once more reaches min() exactly without throwing.
    QCOMPARE(Money::max() - Money::max() - Money::max(), Money::min());
    // fromUnits multiplies by 10000: -922337203685477 gives raw -9223372036854770000.
    QCOMPARE(Money::fromUnits(-922337203685477).raw(), qint64(-9223372036854770000));

    Money acc = m("10");
    acc += m("2.5");
    acc -= m("0.0001");
    QCOMPARE(acc, m("12.4999"));
}

// Every operation must refuse a result outside [min(), max()], including INT64_MIN itself.
void TestMoney::overflowThrows_data() {
    QTest::addColumn<std::function<Money()>>("op");

    using F = std::function<Money()>;
    QTest::newRow("max + 0.0001") << F([] { return Money::max() + kUnit; });
    QTest::newRow("min - 0.0001 (INT64_MIN)") << F([] { return Money::min() - kUnit; });
    QTest::newRow("min + -max") << F([] { return Money::min() + -Money::max(); });
    QTest::newRow("max - -0.0001") << F([] { return Money::max() - -kUnit; });
    QTest::newRow("+= keeps the check") << F([] {
        Money a = Money::max();
        a += kUnit;
        return a;
    });
    QTest::newRow("-= keeps the check") << F([] {
        Money a = Money::min();
        a -= kUnit;
        return a;
    });
    // fromRaw accepts INT64_MIN, but negating it or taking its absolute value throws.
    QTest::newRow("negate INT64_MIN") << F([] { return -Money::fromRaw(INT64_MIN); });
    QTest::newRow("abs INT64_MIN") << F([] { return Money::fromRaw(INT64_MIN).abs(); });
    // 922337203685478 units times 10000 exceeds INT64_MAX.
    QTest::newRow("fromUnits") << F([] { return Money::fromUnits(922337203685478); });
    QTest::newRow("fromUnits negative") << F([] { return Money::fromUnits(-922337203685478); });
    QTest::newRow("product") << F([] { return m("922337203685477") * m("2"); });
    QTest::newRow("product of big") << F([] { return m("900000000000") * m("900000000000"); });
    // 461168601842738.8 × 2 = 922337203685477.6, above max's .5807.
    QTest::newRow("product just past") << F([] { return m("461168601842738.8") * m("2"); });
    // -(2^62) raw times 2 gives exactly INT64_MIN raw, which is outside the range even though it
    // fits in 64 bits.
    QTest::newRow("product is INT64_MIN") << F([] { return Money::fromRaw(-(qint64(1) << 62)) * m("2"); });
    // 900000000000 / 0.0001 = 9e15, above max (about 9.22e14).
    QTest::newRow("quotient") << F([] { return m("900000000000") / kUnit; });
    QTest::newRow("quotient is INT64_MIN") << F([] { return Money::fromRaw(-(qint64(1) << 62)) / m("0.5"); });
    QTest::newRow("min / -0.0001") << F([] { return Money::min() / -kUnit; });
    // A zero divisor throws even when the dividend is zero too.
    QTest::newRow("divide by zero") << F([] { return m("1") / Money(); });
    QTest::newRow("zero by zero") << F([] { return Money() / Money(); });
    // 922337203685477.5807 rounded to units would be 922337203685478, past max.
    QTest::newRow("rounding up past max") << F([] { return Money::max().roundedHalfEven(0); });
}

void TestMoney::overflowThrows() {
    QFETCH(std::function<Money()>, op);
    QVERIFY_THROWS_EXCEPTION(MoneyError, op());
}

void TestMoney::multiplyDivide_data() {
    QTest::addColumn<Money>("a");
    QTest::addColumn<Money>("b");
    QTest::addColumn<char>("op");
    QTest::addColumn<Money>("result");

    // 0.0001 × 0.5 = 0.00005, a tie that goes to the even neighbour 0. Likewise 0.00015 gives
    // 0.0002 and 0.00025 gives 0.0002.
    QTest::newRow("tie to even zero") << m("0.0001") << m("0.5") << '*' << m("0");
    QTest::newRow("tie to even up") << m("0.0003") << m("0.5") << '*' << m("0.0002");
    QTest::newRow("tie to even down") << m("0.0005") << m("0.5") << '*' << m("0.0002");
    QTest::newRow("negative tie") << m("-0.0003") << m("0.5") << '*' << m("-0.0002");
    // 0.0003 × 0.5001 = 0.00015003, above half, so it rounds up to 0.0002.
    QTest::newRow("above half") << m("0.0003") << m("0.5001") << '*' << m("0.0002");
    // 12.3456 × 7.89 = 97.406784, which rounds to 97.4068.
    QTest::newRow("price times qty") << m("12.3456") << m("7.89") << '*' << m("97.4068");
    QTest::newRow("signs") << m("-1.5") << m("-2") << '*' << m("3");
    // The raw operands 9e15 and 100000 give an intermediate of 9e20, beyond 64 bits, though the
    // result fits.
    QTest::newRow("128-bit product") << m("900000000000") << m("10") << '*' << m("9000000000000");
    QTest::newRow("product near max") << m("461168601842738.79") << m("2") << '*' << m("922337203685477.58");
    QTest::newRow("min times -1") << Money::min() << m("-1") << '*' << Money::max();

    // Quotients round to four decimals: 10/3 = 3.33333… gives 3.3333, and 2/3 = 0.66666… gives
    // 0.6667, with the sign following the usual rules.
    QTest::newRow("10/3") << m("10") << m("3") << '/' << m("3.3333");
    QTest::newRow("2/3") << m("2") << m("3") << '/' << m("0.6667");
    QTest::newRow("-2/3") << m("-2") << m("3") << '/' << m("-0.6667");
    QTest::newRow("2/-3") << m("2") << m("-3") << '/' << m("-0.6667");
    QTest::newRow("-2/-3") << m("-2") << m("-3") << '/' << m("0.6667");
    // 0.0001 / 2 = 0.00005, a tie that goes to 0; 0.0003 / 2 = 0.00015 goes to 0.0002.
    QTest::newRow("quotient tie to zero") << m("0.0001") << m("2") << '/' << m("0");
    QTest::newRow("quotient tie up") << m("0.0003") << m("2") << '/' << m("0.0002");
    QTest::newRow("exact") << m("1") << m("8") << '/' << m("0.125");
    // Scaling the dividend's raw 9e15 by 10000 gives 9e19, beyond INT64_MAX, before dividing by
    // raw 100.
    QTest::newRow("128-bit dividend") << m("900000000000") << m("0.01") << '/' << m("90000000000000");
    QTest::newRow("max / max") << Money::max() << Money::max() << '/' << m("1");
}

void TestMoney::multiplyDivide() {
    QFETCH(Money, a);
    QFETCH(Money, b);
    QFETCH(char, op);
    QFETCH(Money, result);
    QCOMPARE(op == '*' ? a * b : a / b, result);
}

void TestMoney::errorMessages() {
    // An empty string is returned when nothing throws, so the comparison fails visibly instead of
    // passing.
    auto messageOf = [](const std::function<void()>& f) {
        try {
            f();
        } catch (const MoneyError& e) {
            return QString::fromUtf8(e.what());
        }
        return QString();
    };
    // Overflow and division by zero carry different messages.
    QCOMPARE(messageOf([] { (void)(Money::max() + kUnit); }), QStringLiteral("金额超出范围"));
    QCOMPARE(messageOf([] { (void)(m("1") / Money()); }), QStringLiteral("除数为零"));
}

void TestMoney::roundedHalfEven_data() {
    QTest::addColumn<Money>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<Money>("result");

    // Ties go to the even digit: 2.345 gives 2.34 and 2.355 gives 2.36, unlike format's half away
    // from zero.
    QTest::newRow("tie down") << m("2.345") << 2 << m("2.34");
    QTest::newRow("tie up") << m("2.355") << 2 << m("2.36");
    QTest::newRow("negative tie") << m("-2.345") << 2 << m("-2.34");
    QTest::newRow("above half") << m("2.3451") << 2 << m("2.35");
    QTest::newRow("units tie even") << m("2.5") << 0 << m("2");
    QTest::newRow("units tie odd") << m("3.5") << 0 << m("4");
    // -2.5 goes to -2, the even neighbour, not to -3.
    QTest::newRow("negative units") << m("-2.5") << 0 << m("-2");
    QTest::newRow("three") << m("0.0015") << 3 << m("0.002");
    // At four decimals there is nothing finer to round, so the value is unchanged.
    QTest::newRow("four is exact") << m("1.2345") << 4 << m("1.2345");
}

void TestMoney::roundedHalfEven() {
    QFETCH(Money, value);
    QFETCH(int, decimals);
    QFETCH(Money, result);
    QCOMPARE(value.roundedHalfEven(decimals), result);
}

// Money needs no GUI, so no application with widgets is created.
QTEST_GUILESS_MAIN(TestMoney)
#include "tst_money.moc"
