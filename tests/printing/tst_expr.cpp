/*
 * Tests the printout expression language: parsing, evaluation, error messages and how values come
 * from query results. Bill builds a one-row main dataset, a three-row detail dataset and company
 * variables, and context() ties them into an EvalContext for one moment of printing. Most tests
 * parse an expression, evaluate it against that context and compare the printed text. Failure
 * tests only check that the ExprError message contains a key phrase, and they separate errors that
 * Expr::parse throws from errors that evaluate throws. Other tests cover cached aggregates over
 * row ranges, filler rows, QVariant conversion and every prefix of two long expressions.
 */
#include "printing/Expr.h"

#include <QtTest>

using namespace zv;
using namespace zv::print;

namespace {

// Turns decimal text into Money and stops the whole run with qFatal if the text does not parse, so
// a mistyped fixture value fails loudly instead of turning into a wrong expected value.
Money m(const char* text) {
    const auto v = Money::parse(QString::fromUtf8(text));
    if (!v) qFatal("bad test value %s", text);
    return *v;
}

// A bill: the header and three lines whose amounts only add up exactly in decimals.
struct Bill {
    // Has one header row whose 备注 is null, so the tests can check how nulls behave in arithmetic,
    // COUNT and comparisons.
    Dataset main;
    Dataset detail;
    ReportVariables vars;

    Bill() {
        using T = Value::Type;
        main.columns = {QStringLiteral("单据编号"), QStringLiteral("日期"), QStringLiteral("备注")};
        main.types = {T::Text, T::Date, T::Text};
        main.rows = {{Value::text(QStringLiteral("CK-001")), Value::date(QDate(2026, 3, 5)), Value()}};
        detail.columns = {QStringLiteral("名称"), QStringLiteral("数量"), QStringLiteral("单价"),
                          QStringLiteral("金额"), QStringLiteral("序号")};
        detail.types = {T::Text, T::Number, T::Number, T::Number, T::Integer};
        auto line = [](const char* name, const char* qty, const char* price, const char* amount, int sh) {
            return QList<Value>{Value::text(QString::fromUtf8(name)), Value::number(m(qty)),
                                Value::number(m(price)), Value::number(m(amount)), Value::integer(sh)};
        };
        // The quantity times the price gives each amount exactly: 1*0.1, 2*0.1 and 3*411.5226 =
        // 1234.5678. The amounts sum to 1234.8678, which only matches the sum of the products when
        // the arithmetic is decimal.
        detail.rows = {line("甲", "1", "0.1", "0.1", 1), line("乙", "2", "0.1", "0.2", 2),
                       line("丙", "3", "411.5226", "1234.5678", 3)};
        // Mixes both quote kinds, a bracketed variable name and an ampersand, so the "company text
        // with quotes" row can check that every character comes through literally.
        vars.companyName = QStringLiteral("某\"公司'[CompanyPhone] & x");
        vars.companyPhone = QStringLiteral("010-1234");
    }

    EvalContext context() const {
        EvalContext c;
        c.main = &main;
        c.detail = &detail;
        c.detailRow = 0;
        c.line = 1;
        c.variables = &vars;
        c.page = 2;
        c.pages = 5;
        // The date comes after the main row's date of 2026-03-05, so "[主表.日期] < DATE" prints 是.
        c.today = QDate(2026, 12, 13);
        c.aggregateEnd = detail.rows.size();
        return c;
    }
};

}  // namespace

class TestExpr : public QObject {
    Q_OBJECT

private slots:
    void evaluates_data();
    void evaluates();
    void evaluationFails_data();
    void evaluationFails();
    void unknownNamesAndSyntaxFailAtParse_data();
    void unknownNamesAndSyntaxFailAtParse();
    void pageFooterSumsOnlyItsRows();
    void fillerRowReadsNull();
    void valuesFromQueryResults();
    void everyPrefixParsesOrFails();
};

void TestExpr::evaluates_data() {
    QTest::addColumn<QString>("expr");
    QTest::addColumn<QString>("printed");

    // Exact decimals: no binary rounding anywhere.
    QTest::newRow("0.1+0.2") << "0.1 + 0.2"
                             << "0.3";
    // A true comparison prints 是 and a false one prints 否.
    QTest::newRow("0.1+0.2 equals 0.3") << "0.1 + 0.2 = 0.3"
                                        << "是";
    QTest::newRow("sum of amounts") << "SUM([从表.金额])"
                                    << "1234.8678";
    QTest::newRow("sum of products") << "SUM(从表.数量 * 从表.单价) = SUM([从表.金额])"
                                     << "是";
    // 1+2+3 from an Integer column prints 6 with no decimal places.
    QTest::newRow("integer sum stays integer") << "SUM([从表.序号])"
                                               << "6";
    // Division with a repeating result is cut to four places (0.3333). 7 / 2 on the next row shows
    // that dividing two integers still gives 3.5, not 3.
    QTest::newRow("division rounds to four places") << "1 / 3"
                                                    << "0.3333";
    QTest::newRow("integer division is exact") << "7 / 2"
                                               << "3.5";
    QTest::newRow("precedence") << "2 + 3 * 4 - 1"
                                << "13";
    QTest::newRow("parentheses") << "(2 + 3) * 4"
                                 << "20";
    QTest::newRow("unary minus") << "-2 * -3.5"
                                 << "7";
    // & binds more loosely than +, so 1 + 2 is worked out first: '第' & 3 & '行'.
    QTest::newRow("concatenation binds looser than +") << "'第' & 1 + 2 & '行'"
                                                       << "第3行";
    // 备注 is null, so null + 1 is null, and null prints as the empty string.
    QTest::newRow("null makes arithmetic null") << "[主表.备注] + 1"
                                                << "";

    QTest::newRow("field in brackets") << "[主表.单据编号]"
                                       << "CK-001";
    QTest::newRow("column names ignore case") << "[从表.名称] & 主表.单据编号"
                                              << "甲CK-001";
    QTest::newRow("variables") << "SumRow & '/' & RecordCount & '/' & COUNT()"
                               << "10/3/3";
    // COUNT skips nulls, and the only 备注 is null, so the count is 0. COUNT() with no argument on
    // the row above counts all 3 detail rows.
    QTest::newRow("count of non-null") << "COUNT([主表.备注])"
                                       << "0";
    QTest::newRow("period empty for bills") << "zvBeginDate & zvEndDate"
                                            << "";
    QTest::newRow("page of pages") << "PAGE & '/' & PAGES()"
                                   << "2/5";
    QTest::newRow("line and date") << "LINE & ' ' & DATE"
                                   << "1 2026-12-13";

    QTest::newRow("SmallToBig") << "SmallToBig(123.45)"
                                << "壹佰贰拾叁元肆角伍分";
    QTest::newRow("smalltobig lower case") << "smalltobig(1)"
                                           << "壹元零角零分";
    QTest::newRow("SMALLTOBIG of a sum") << "SMALLTOBIG(SUM([从表.金额]))"
                                         << "壹仟贰佰叁拾肆元捌角柒分";
    // 1000000000000.005 is too large to spell out, so the amount is printed as a number instead,
    // rounded to two places (.005 becomes .01).
    QTest::newRow("SmallToBig out of range prints the amount") << "SmallToBig(1000000000000.005)"
                                                               << "1000000000000.01";

    QTest::newRow("grouped two places") << "FormatNumber(1234567.5, '#,##0.00')"
                                        << "1,234,567.50";
    QTest::newRow("negative with suffix") << "FormatNumber(-1234.5, '#,##0.00元')"
                                          << "-1,234.50元";
    QTest::newRow("prefix") << "FormatNumber(3, '￥0.00')"
                            << "￥3.00";
    QTest::newRow("optional places") << "FormatNumber(2.5, '0.##') & ' ' & FormatNumber(2, '0.##')"
                                     << "2.5 2";
    // FormatNumber rounds halves away from zero (0.125 gives 0.13 and -0.125 gives -0.13). ROUND
    // on the row below rounds halves to even (2.345 gives 2.34).
    QTest::newRow("half away from zero") << "FormatNumber(0.125, '0.00') & ' ' & FormatNumber(-0.125, '0.00')"
                                         << "0.13 -0.13";
    QTest::newRow("negative rounding to zero has no sign") << "FormatNumber(-0.004, '0.00')"
                                                           << "0.00";
    QTest::newRow("date format") << "FormatDate([主表.日期], 'yyyy年MM月dd日')"
                                 << "2026年03月05日";

    QTest::newRow("IIF") << "IIF(RecordCount > 2, '多', '少')"
                         << "多";
    // IIF only evaluates the branch it takes, so the 1 / 0 in the untaken branch never raises the
    // division error.
    QTest::newRow("IIF evaluates only the branch taken") << "IIF(1 = 1, 1, 1 / 0)"
                                                         << "1";
    QTest::newRow("logic") << "not (1 > 2) and (false or 'a' < 'b')"
                           << "是";
    QTest::newRow("date compares with date") << "[主表.日期] < DATE"
                                             << "是";
    // null = null is true, but null = '' is false, so the two results print 是否.
    QTest::newRow("null equals only null") << "([主表.备注] = [主表.备注]) & ([主表.备注] = '')"
                                           << "是否";
    QTest::newRow("ROUND half to even") << "ROUND(2.345, 2) & ' ' & ABS(-3.5)"
                                        << "2.34 3.5";

    // A company text is a value: quotes and brackets in it are printed, never read as an expression.
    QTest::newRow("company text with quotes") << "CompanyName & '''' & CompanyPhone"
                                              << "某\"公司'[CompanyPhone] & x'010-1234";
    // Inside a double-quoted literal, a doubled double quote stands for one quote character.
    QTest::newRow("quoted literal with doubled quote") << "\"他说\"\"好\"\"\""
                                                       << "他说\"好\"";
}

// Each row gets a new Bill, so no state carries over from one row to the next. displayText is the
// form the printout shows.
void TestExpr::evaluates() {
    QFETCH(QString, expr);
    QFETCH(QString, printed);
    const Bill bill;
    QCOMPARE(Expr::parse(expr).evaluate(bill.context()).displayText(), printed);
}

void TestExpr::evaluationFails_data() {
    QTest::addColumn<QString>("expr");
    QTest::addColumn<QString>("reason");

    QTest::newRow("integer division by zero") << "1 / 0"
                                              << "除数为零";
    QTest::newRow("decimal division by zero") << "[从表.金额] / (0.1 - 0.1)"
                                              << "除数为零";
    // The largest 64-bit integer plus 1 must report that it is out of range instead of wrapping
    // around.
    QTest::newRow("integer overflow") << "9223372036854775807 + 1"
                                      << "超出范围";
    QTest::newRow("decimal overflow") << "900000000000000.5 * 100"
                                      << "超出";
    QTest::newRow("text in arithmetic") << "'a' + 1"
                                        << "文字";
    QTest::newRow("ordering text and number") << "1 < 'a'"
                                              << "不能比较大小";
    QTest::newRow("sum of texts") << "SUM([从表.名称])"
                                  << "SUM";
    QTest::newRow("condition not logical") << "IIF(1, 2, 3)"
                                           << "条件";
    // The pattern comes from a data column, so it can only be checked during evaluation. A literal
    // bad pattern (the "literal bad pattern" row) is rejected at parse time.
    QTest::newRow("pattern from data") << "FormatNumber(1, [从表.名称])"
                                       << "数字格式";
}

// The expression must parse cleanly; only evaluation may throw. If evaluation returns normally,
// the row fails, and an exception other than ExprError also fails the test.
void TestExpr::evaluationFails() {
    QFETCH(QString, expr);
    QFETCH(QString, reason);
    const Bill bill;
    const Expr e = Expr::parse(expr);
    try {
        e.evaluate(bill.context());
        QFAIL("no error");
    } catch (const ExprError& err) {
        QVERIFY2(err.message().contains(reason), qPrintable(err.message()));
    }
}

// Unknown names, argument counts, nesting and malformed patterns are all found by Expr::parse,
// before any data is bound.
void TestExpr::unknownNamesAndSyntaxFailAtParse_data() {
    QTest::addColumn<QString>("expr");
    QTest::addColumn<QString>("reason");

    QTest::newRow("unknown variable") << "CompanyNam"
                                      << "未知的名称“CompanyNam”";
    QTest::newRow("unknown function") << "Eval('1')"
                                      << "未知的名称“Eval”";
    QTest::newRow("unknown dataset") << "[客户.名称]"
                                     << "未知的数据集“客户”";
    QTest::newRow("missing column") << "[主表.]"
                                    << "缺少列名";
    QTest::newRow("nested aggregate") << "SUM(COUNT())"
                                      << "不能嵌套";
    QTest::newRow("argument count") << "IIF(true, 1)"
                                    << "需要 3 个参数";
    // SumRow is a variable, so adding parentheses is an error. PAGE and PAGES are accepted both
    // with and without parentheses.
    QTest::newRow("variable called") << "SumRow()"
                                     << "多余的“(”";
    QTest::newRow("incomplete") << "1 +"
                                << "不完整";
    QTest::newRow("unclosed text") << "'abc"
                                   << "引号";
    QTest::newRow("extra token") << "1 2"
                                 << "多余的“2”";
    QTest::newRow("literal bad pattern") << "FormatNumber(1, 'abc')"
                                         << "数字格式“abc”无效";
    // A pattern of 31 zeros pads past any amount that can be printed. The message quotes the start
    // of the pattern.
    QTest::newRow("pattern padding past any amount")
        << QStringLiteral("FormatNumber(1, '%1')").arg(QString(31, u'0')) << "数字格式“0000000000";
    QTest::newRow("stray character") << "1 ; 2"
                                     << "无法识别的字符“;”";
}

void TestExpr::unknownNamesAndSyntaxFailAtParse() {
    QFETCH(QString, expr);
    QFETCH(QString, reason);
    try {
        Expr::parse(expr);
        QFAIL("parsed");
    } catch (const ExprError& err) {
        QVERIFY2(err.message().contains(reason), qPrintable(err.message()));
    }
}

// The same expression shares one cache across three ranges. Rows 1 to 3 (乙 and 丙) give 0.2 +
// 1234.5678 = 1234.7678. Rows 0 to 1 give 0.1. An empty range gives the integer 0. If the cache
// were keyed without the range, the later sums would return the earlier result.
void TestExpr::pageFooterSumsOnlyItsRows() {
    const Bill bill;
    AggregateCache cache;
    EvalContext c = bill.context();
    c.cache = &cache;
    const Expr sum = Expr::parse(QStringLiteral("SUM([从表.金额])"));
    c.aggregateBegin = 1;
    c.aggregateEnd = 3;
    QCOMPARE(sum.evaluate(c).asNumber(), m("1234.7678"));
    // The cache keeps ranges apart.
    c.aggregateBegin = 0;
    c.aggregateEnd = 1;
    QCOMPARE(sum.evaluate(c).asNumber(), m("0.1"));
    c.aggregateEnd = 0;
    QCOMPARE(sum.evaluate(c), Value::integer(0));
}

void TestExpr::fillerRowReadsNull() {
    const Bill bill;
    EvalContext c = bill.context();
    c.detailRow = -1;
    c.line = 0;
    const Expr e =
        Expr::parse(QStringLiteral("LINE & [从表.名称] & FormatNumber([从表.数量] * [从表.单价], '0.00')"));
    QCOMPARE(e.evaluate(c).displayText(), QString());
}

void TestExpr::valuesFromQueryResults() {
    QCOMPARE(Value::fromVariant(QVariant::fromValue(m("12.5"))), Value::number(m("12.5")));
    // A double read from a query becomes the decimal 0.1, not the nearest binary value.
    QCOMPARE(Value::fromVariant(QVariant(0.1)), Value::number(m("0.1")));
    QCOMPARE(Value::fromVariant(QVariant(qlonglong(7))), Value::integer(7));
    QCOMPARE(Value::fromVariant(QVariant(QDate(2026, 1, 2))), Value::date(QDate(2026, 1, 2)));
    QCOMPARE(Value::fromVariant(QVariant(QStringLiteral("x"))), Value::text(QStringLiteral("x")));
    QVERIFY(Value::fromVariant(QVariant()).isNull());
    // A QString variant that is null must convert to a null Value, not to an empty text.
    QVERIFY(Value::fromVariant(QVariant(QMetaType::fromType<QString>())).isNull());
    QVERIFY(Value::date(QDate()).isNull());
}

// Cut anywhere, an expression either parses or fails with a reason.
void TestExpr::everyPrefixParsesOrFails() {
    const Bill bill;
    for (const QString& full :
         {QStringLiteral("IIF(not ([从表.数量] >= 2.5) or LINE <> 3, 'a''b' & \"c\", "
                         "FormatNumber(SUM(从表.金额 * -1) / COUNT(), '#,##0.00'))"),
          QStringLiteral("SmallToBig(ROUND(ABS([主表.备注] + 1.25), 2)) & PAGE() & PAGES")}) {
        // n runs from 0 up to and including the full length, so both the empty string and the
        // complete expression are tried. Any prefix that parses is also evaluated. Only ExprError
        // with a non-empty message is tolerated; any other exception fails the test.
        for (qsizetype n = 0; n <= full.size(); ++n) {
            try {
                const Expr e = Expr::parse(full.left(n));
                e.evaluate(bill.context());
            } catch (const ExprError& err) {
                QVERIFY(!err.message().isEmpty());
            }
        }
    }
}

// Runs the tests without creating an application object.
QTEST_APPLESS_MAIN(TestExpr)
#include "tst_expr.moc"
