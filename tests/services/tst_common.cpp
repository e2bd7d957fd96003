/*
 * Checks the shared text, money, date, version, Base64 and address helpers that the code includes
 * through services/Common.h, always comparing with fixed expected texts. Each X_data slot declares
 * columns and rows, and Qt Test then runs the matching X slot once per row, fetching that row's
 * values. Money literals all pass through the m helper, so an unparseable literal stops the run
 * instead of producing a wrong row. The class holds no state, and no row depends on the outcome of
 * another.
 */
#include "Version.h"
#include "services/Common.h"

#include <QtTest>

#include <stdexcept>

using namespace zv;

namespace {

// Money::parse yields an empty result on failure, which is tested with ! before it is
// dereferenced. qFatal ends the process, so a mistyped literal never reaches a comparison.
Money m(const char* text) {
    const auto v = Money::parse(QString::fromUtf8(text));
    if (!v) qFatal("bad test value %s", text);
    return *v;
}

}  // namespace

// Qt Test pairs each X_data slot with X by name and calls X once per row that the _data slot adds.
class TestCommon : public QObject {
    Q_OBJECT

private slots:
    void moneyToCapital_data();
    void moneyToCapital();
    void moneyToCapitalRefuses_data();
    void moneyToCapitalRefuses();
    void dateAndCurrencyTexts_data();
    void dateAndCurrencyTexts();
    void endOfMonthDate_data();
    void endOfMonthDate();
    void isDateText_data();
    void isDateText();
    void textBeforeAfter_data();
    void textBeforeAfter();
    void parenParts_data();
    void parenParts();
    void numText_data();
    void numText();
    void versionText();
    void base64_data();
    void base64();
    void base64LineBreaks_data();
    void base64LineBreaks();
    void base64DecodeTolerant_data();
    void base64DecodeTolerant();
    void isIPAddress_data();
    void isIPAddress();
};

void TestCommon::moneyToCapital_data() {
    QTest::addColumn<Money>("amount");
    QTest::addColumn<QString>("capital");

    // Every place from the highest digit down to 分 is written out, zeros included: 100 yields a
    // digit for hundreds, tens, units, 角 and 分, rather than collapsing the zeros.
    QTest::newRow("hundred") << m("100") << QStringLiteral("壹佰零拾零元零角零分");
    // A default-constructed Money counts as zero and still yields the three units 元, 角 and 分.
    QTest::newRow("zero") << Money() << QStringLiteral("零元零角零分");
    QTest::newRow("digits") << m("123.45") << QStringLiteral("壹佰贰拾叁元肆角伍分");
    QTest::newRow("negative") << m("-5") << QStringLiteral("负伍元零角零分");
    QTest::newRow("jiao only") << m("0.5") << QStringLiteral("零元伍角零分");
    // In the expected text, the tens place of the 亿 group is written 十, while every other tens
    // place uses 拾.
    QTest::newRow("billion uses 十") << m("1000000000")
                                     << QStringLiteral("壹十零亿零仟零佰零拾零万零仟零佰零拾零元零角零分");
    QTest::newRow("wan") << m("30405.06") << QStringLiteral("叁万零仟肆佰零拾伍元零角陆分");
    // Rounding to cents goes half away from zero: 0.005 becomes one cent, and -2.345 in the next
    // row becomes -2.35.
    QTest::newRow("half cent rounds away") << m("0.005") << QStringLiteral("零元零角壹分");
    QTest::newRow("negative half cent") << m("-2.345") << QStringLiteral("负贰元叁角伍分");
    // -0.004 rounds to zero cents, and the sign marker is then dropped instead of being written
    // before a zero amount.
    QTest::newRow("rounds to negative zero") << m("-0.004") << QStringLiteral("零元零角零分");
    // Twelve integer digits is the largest magnitude accepted; -999999999999.994 rounds down to
    // the same magnitude, so it still converts.
    QTest::newRow("largest") << m("999999999999.99")
                             << QStringLiteral("玖仟玖佰玖十玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分");
    QTest::newRow("largest negative")
        << m("-999999999999.994")
        << QStringLiteral("负玖仟玖佰玖十玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分");
}

void TestCommon::moneyToCapital() {
    QFETCH(Money, amount);
    QFETCH(QString, capital);
    QCOMPARE(MoneyToCapital(amount), capital);
}

void TestCommon::moneyToCapitalRefuses_data() {
    QTest::addColumn<Money>("amount");

    // The range check applies after rounding: 999999999999.995 rounds up to 1000000000000.00 and
    // is refused, although its integer part has only twelve digits.
    QTest::newRow("thirteen digits") << m("1000000000000");
    QTest::newRow("rounds to thirteen digits") << m("999999999999.995");
    QTest::newRow("negative") << m("-1000000000000");
    // The type's extreme values in both signs take the same refusal path as the other out-of-range
    // rows.
    QTest::newRow("max") << Money::max();
    QTest::newRow("min") << Money::min();
}

void TestCommon::moneyToCapitalRefuses() {
    QFETCH(Money, amount);
    // The row passes only if MoneyError carries this exact message. Another exception type escapes
    // the catch and fails the slot, and returning normally reaches QFAIL.
    try {
        MoneyToCapital(amount);
        QFAIL("no exception");
    } catch (const MoneyError& e) {
        QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("金额超出大写金额的范围"));
    }
}

// The program's own formats, whatever the desktop's regional settings are.
void TestCommon::dateAndCurrencyTexts_data() {
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("expected");
    // Dates print year-month-day with zero padding, and times print on a 24-hour clock.
    QTest::newRow("date") << DateText(QDate(2015, 3, 12)) << "2015-03-12";
    QTest::newRow("time") << TimeText(QTime(8, 5, 9)) << "08:05:09";
    QTest::newRow("date-time") << DateTimeText(QDateTime(QDate(2015, 3, 12), QTime(8, 5, 9)))
                               << "2015-03-12 08:05:09";
    // A date-time at exactly 00:00 prints as its date only, the form that bill dates take.
    QTest::newRow("bill date at midnight")
        << DateTimeText(QDateTime(QDate(2015, 3, 12), QTime(0, 0))) << "2015-03-12";
    // An invalid date gives empty text, not a placeholder.
    QTest::newRow("invalid date") << DateText(QDate()) << "";
    // By default, the yuan sign comes first, thousands are grouped with commas and two decimals
    // show; 999.994 rounds to 999.99 and needs no separator.
    QTest::newRow("money") << CurrencyText(m("1234567.5")) << QStringLiteral("￥1,234,567.50");
    QTest::newRow("three digits") << CurrencyText(m("999.994")) << QStringLiteral("￥999.99");
    QTest::newRow("four digits") << CurrencyText(m("1000")) << QStringLiteral("￥1,000.00");
    // The second argument is a pattern: "0." keeps no decimals, so -12345.6 rounds to 12346, and
    // the minus goes before the yuan sign.
    QTest::newRow("negative") << CurrencyText(m("-12345.6"), QStringLiteral("0."))
                              << QStringLiteral("-￥12,346");
    QTest::newRow("zero") << CurrencyText(m("0")) << QStringLiteral("￥0.00");
}

void TestCommon::dateAndCurrencyTexts() {
    QFETCH(QString, shown);
    QFETCH(QString, expected);
    QCOMPARE(shown, expected);
}

void TestCommon::endOfMonthDate_data() {
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QDate>("end");

    // Leap years follow the Gregorian rule: 1900 is a century not divisible by 400 and gets 28
    // days, while 2000 gets 29.
    QTest::newRow("leap February") << QDate(2016, 2, 10) << QDate(2016, 2, 29);
    QTest::newRow("February") << QDate(2015, 2, 1) << QDate(2015, 2, 28);
    QTest::newRow("century, no leap") << QDate(1900, 2, 15) << QDate(1900, 2, 28);
    QTest::newRow("400 years, leap") << QDate(2000, 2, 29) << QDate(2000, 2, 29);
    QTest::newRow("December") << QDate(2015, 12, 5) << QDate(2015, 12, 31);
    // A date already at its month's end comes back unchanged, and an invalid date stays invalid.
    QTest::newRow("30-day month") << QDate(2015, 4, 30) << QDate(2015, 4, 30);
    QTest::newRow("invalid") << QDate() << QDate();
}

void TestCommon::endOfMonthDate() {
    QFETCH(QDate, date);
    QFETCH(QDate, end);
    QCOMPARE(EndOfMonthDate(date), end);
}

void TestCommon::isDateText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");

    // Accepted texts have a four-digit year, a month and day of one or two digits, and optional
    // surrounding blanks. The date must exist, so 2015-02-29 fails while 2016-02-29 passes.
    QTest::newRow("full") << "2015-03-02" << true;
    QTest::newRow("single digits") << "2015-3-2" << true;
    QTest::newRow("blanks") << " 2015-12-31 " << true;
    QTest::newRow("leap day") << "2016-02-29" << true;
    QTest::newRow("no leap day") << "2015-02-29" << false;
    QTest::newRow("February 30") << "2015-02-30" << false;
    QTest::newRow("month 13") << "2015-13-01" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("letters") << "abc" << false;
    // Only '-' separates the parts, and nothing may follow the day.
    QTest::newRow("slashes") << "2015/03/02" << false;
    QTest::newRow("two-digit year") << "15-03-02" << false;
    QTest::newRow("with time") << "2015-03-02 10:00" << false;
}

void TestCommon::isDateText() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(IsDateText(text), valid);
}

void TestCommon::textBeforeAfter_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("sep");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");

    // Both helpers split at the first occurrence of sep. When sep is absent, both return empty
    // text rather than the whole input.
    QTest::newRow("code and name") << QStringLiteral("K00003)某某商贸") << ")"
                                   << "K00003" << QStringLiteral("某某商贸");
    QTest::newRow("first occurrence") << "a)b)c"
                                      << ")"
                                      << "a"
                                      << "b)c";
    QTest::newRow("at start") << ")x"
                              << ")"
                              << ""
                              << "x";
    QTest::newRow("at end") << "x)"
                            << ")"
                            << "x"
                            << "";
    QTest::newRow("missing") << "abc"
                             << ")"
                             << ""
                             << "";
    QTest::newRow("empty text") << ""
                                << ")"
                                << ""
                                << "";
    // Only the separator's first character is skipped.
    QTest::newRow("two-character separator") << "ab::cd"
                                             << "::"
                                             << "ab"
                                             << ":cd";
}

void TestCommon::textBeforeAfter() {
    QFETCH(QString, text);
    QFETCH(QString, sep);
    QFETCH(QString, before);
    QFETCH(QString, after);
    QCOMPARE(TextBefore(text, sep), before);
    QCOMPARE(TextAfter(text, sep), after);
}

void TestCommon::parenParts_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("idThrows");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("middle");
    QTest::addColumn<QString>("last");

    // IdBeforeParen reads the trimmed text before the first ')' as an integer. MiddlePart lies
    // between the first and second ')', and LastPart is everything after the second, later ')'
    // included.
    QTest::newRow("three parts") << QStringLiteral("7)工商银行)001") << false << 7
                                 << QStringLiteral("工商银行") << "001";
    // With only one ')' there is no second separator, so both MiddlePart and LastPart are empty
    // even though text follows.
    QTest::newRow("two parts") << QStringLiteral("12)名称") << false << 12 << ""
                               << "";
    // Text without any ')' gives id -1 rather than throwing. Text before ')' that is empty, a code
    // or a decimal throws std::invalid_argument.
    QTest::newRow("no paren") << QStringLiteral("无括号") << false << -1 << ""
                              << "";
    QTest::newRow("blanks around id") << " 5 )a)b)c" << false << 5 << "a"
                                      << "b)c";
    QTest::newRow("empty middle and last") << "8))" << false << 8 << ""
                                           << "";
    QTest::newRow("negative id") << "-3)x)y" << false << -3 << "x"
                                 << "y";
    QTest::newRow("code is not an id") << QStringLiteral("K00003)某某商贸") << true << 0 << ""
                                       << "";
    QTest::newRow("empty id") << ")a)b" << true << 0 << "a"
                              << "b";
    QTest::newRow("decimal id") << "1.5)a" << true << 0 << ""
                                << "";
}

void TestCommon::parenParts() {
    QFETCH(QString, text);
    QFETCH(bool, idThrows);
    QFETCH(int, id);
    QFETCH(QString, middle);
    QFETCH(QString, last);
    // The id column is read only when idThrows is false. MiddlePart and LastPart are compared on
    // every row, including rows whose id throws.
    if (idThrows)
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, IdBeforeParen(text));
    else
        QCOMPARE(IdBeforeParen(text), id);
    QCOMPARE(MiddlePart(text), middle);
    QCOMPARE(LastPart(text), last);
}

void TestCommon::numText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("num");

    // NumText trims the text, parses it as a floating number and prints the shortest form,
    // dropping leading zeros, trailing zeros and the sign of zero.
    QTest::newRow("trailing zero") << "1.50"
                                   << "1.5";
    QTest::newRow("leading zeros") << "007"
                                   << "7";
    QTest::newRow("minus zero") << "-0"
                                << "0";
    QTest::newRow("exponent") << "1e3"
                              << "1000";
    QTest::newRow("letters") << "abc"
                             << "0";
    QTest::newRow("empty") << ""
                           << "0";
    QTest::newRow("blanks") << "   "
                            << "0";
    QTest::newRow("trimmed") << " -12.3400 "
                             << "-12.34";
    QTest::newRow("plus") << "+.5"
                          << "0.5";
    QTest::newRow("five decimals kept") << "1.23456"
                                        << "1.23456";
    // Very small and very large values switch to exponent form, keeping at most 15 significant
    // digits, as the row beyond money shows.
    QTest::newRow("tiny") << "0.00001"
                          << "1e-05";
    QTest::newRow("beyond money") << "12345678901234567890"
                                  << "1.23456789012346e+19";
    QTest::newRow("negative zero exponent") << "-0.0e0"
                                            << "0";
    // Any text that does not parse yields "0": grouped digits become 0 rather than 1000, and so do
    // inf and nan.
    QTest::newRow("group separator") << "1,000"
                                     << "0";
    QTest::newRow("infinity") << "inf"
                              << "0";
    QTest::newRow("nan") << "nan"
                         << "0";
}

void TestCommon::numText() {
    QFETCH(QString, text);
    QFETCH(QString, num);
    QCOMPARE(NumText(text), num);
}

// A short text of two parts, such as 1.2, requires a full text of four parts that begins with it,
// such as 1.2.x.y.
void TestCommon::versionText() {
    const QString full = GetVersionText();
    const QString shortText = GetShortVersionText();
    QCOMPARE(full.split(u'.').size(), 4);
    QCOMPARE(shortText.split(u'.').size(), 2);
    QVERIFY2(full.startsWith(shortText + u'.'), qPrintable(full + u' ' + shortText));
    // The build version text has the same parts; an omitted part shows as 0 in the full text.
    QVERIFY2(full.startsWith(QStringLiteral(ZV_VERSION_TEXT)), qPrintable(full));
}

// Each row checks both directions: the text is encoded to GBK bytes and then Base64, and decoding
// reverses both steps.
void TestCommon::base64_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("encoded");

    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("ascii") << "abc"
                           << "YWJj";
    QTest::newRow("padding") << "ab"
                             << "YWI=";
    // GBK bytes D6 D0 CE C4.
    QTest::newRow("chinese in GBK") << QStringLiteral("中文") << "1tDOxA==";
    // 57 bytes make exactly one full line: no break.
    QTest::newRow("one full line") << QString(57, u'a')
                                   << QString::fromLatin1(QByteArray(57, 'a').toBase64());
}

void TestCommon::base64() {
    QFETCH(QString, text);
    QFETCH(QString, encoded);
    QCOMPARE(EncodeBase64Text(text), encoded);
    QCOMPARE(DecodeBase64Text(encoded), text);
}

void TestCommon::base64LineBreaks_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("lineLengths");

    // A line holds 57 input bytes, that is 76 characters, and lines are joined by CRLF. 58 bytes
    // give 76 + 4 characters, and 120 bytes give 76 + 76 + 8, from the 6 bytes left over. The
    // Chinese row is 30 characters, which is 60 GBK bytes, giving 76 + 4.
    QTest::newRow("58 bytes") << QString(58, u'x') << QList<int>{76, 4};
    QTest::newRow("chinese, 60 bytes")
        << QStringLiteral("某某商贸").repeated(7) + QStringLiteral("有限") << QList<int>{76, 4};
    QTest::newRow("three lines") << QString(120, u'z') << QList<int>{76, 76, 8};
}

void TestCommon::base64LineBreaks() {
    QFETCH(QString, text);
    QFETCH(QList<int>, lineLengths);

    const QString encoded = EncodeBase64Text(text);
    // Splitting on CRLF also shows there is no trailing break, since one would add a final line of
    // length 0.
    const QStringList lines = encoded.split(QStringLiteral("\r\n"));
    QList<int> lengths;
    for (const QString& line : lines) lengths << static_cast<int>(line.size());
    QCOMPARE(lengths, lineLengths);
    QCOMPARE(DecodeBase64Text(encoded), text);
}

void TestCommon::base64DecodeTolerant_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("text");

    // Decoding skips whitespace and characters outside the Base64 alphabet and accepts missing
    // padding. Input with no usable characters gives empty text.
    QTest::newRow("line break") << "1tDO\r\nxA==" << QStringLiteral("中文");
    QTest::newRow("blanks and tabs") << " 1tDO xA==\t\n" << QStringLiteral("中文");
    QTest::newRow("missing padding") << "1tDOxA" << QStringLiteral("中文");
    // Dropping '*' leaves "YWJj", which decodes to the same text as the ascii row.
    QTest::newRow("stray character") << "YW*Jj"
                                     << "abc";
    QTest::newRow("not base64") << "!!!@@"
                                << "";
    QTest::newRow("chinese input") << QStringLiteral("中文") << "";
}

void TestCommon::base64DecodeTolerant() {
    QFETCH(QString, input);
    QFETCH(QString, text);
    // Any exception, of any type, becomes a failure of this row instead of ending the run.
    QString decoded;
    try {
        decoded = DecodeBase64Text(input);
    } catch (...) {
        QFAIL("decoding threw");
    }
    QCOMPARE(decoded, text);
}

void TestCommon::isIPAddress_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");

    // A valid text has exactly four dot-separated parts, each made of digits only and at most 255,
    // and the first part must not be zero. Signs, blanks and empty parts fail, and so does an
    // overlong numeric part.
    QTest::newRow("private") << "10.0.0.1" << true;
    QTest::newRow("typical") << "192.168.1.20" << true;
    QTest::newRow("all 255") << "255.255.255.255" << true;
    QTest::newRow("first 0") << "0.1.2.3" << false;
    QTest::newRow("first 00") << "00.1.2.3" << false;
    QTest::newRow("part too big") << "192.168.1.300" << false;
    QTest::newRow("256") << "1.2.3.256" << false;
    QTest::newRow("long number") << "1.2.3.99999999999" << false;
    QTest::newRow("three parts") << "1.2.3" << false;
    QTest::newRow("five parts") << "1.2.3.4.5" << false;
    QTest::newRow("empty part") << "1..2.3" << false;
    QTest::newRow("trailing dot") << "1.2.3." << false;
    QTest::newRow("letters") << "1.2.3.a" << false;
    QTest::newRow("sign") << "1.+2.3.4" << false;
    QTest::newRow("negative") << "1.2.-3.4" << false;
    QTest::newRow("space") << "1.2. 3.4" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("host name") << "localhost" << false;
}

void TestCommon::isIPAddress() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(IsIPAddress(text), valid);
}

// Only a core application object is created, since none of these helpers need widgets or a
// display.
QTEST_GUILESS_MAIN(TestCommon)
#include "tst_common.moc"
