// The query builder on the engine under test: searches that treat the user's text literally and
// ignore case, whole-day date conditions, fields outside the page's list refused, order by value, and
// counts and exact sums over the same conditions.
#include "TestSupport.h"
#include "schema/Schema.h"
#include "services/Select.h"

#include <QtTest>

using namespace zv;

namespace {

// The only columns a Select built from this list accepts. The kind decides how a search value is
// read: text columns match by substring, Integer and Money compare by value, and DateTime matches
// a whole day. SpNote is not in the list, and fieldsOutsideTheListAreRefused relies on that.
const QList<Field> kFields{
    {QStringLiteral("SpCode"), QStringLiteral("编码"), FieldKind::Text},
    {QStringLiteral("SpName"), QStringLiteral("商品名称"), FieldKind::Text},
    {QStringLiteral("IMCode"), QStringLiteral("拼音简码"), FieldKind::Text},
    {QStringLiteral("SpClass"), QStringLiteral("所属类别"), FieldKind::Integer},
    {QStringLiteral("SpPrice"), QStringLiteral("预设进价"), FieldKind::Money},
    {QStringLiteral("SpCount"), QStringLiteral("库存数量"), FieldKind::Money},
    {QStringLiteral("InputDate"), QStringLiteral("录入日期"), FieldKind::DateTime},
};

// One product inserted into ZlSpInfo. Price and count are kept as decimal text and parsed by
// Money, so the totals checked below are exact decimal sums.
struct Row {
    const char* code;
    QString name;
    const char* imCode;
    int cls;
    const char* price;
    const char* count;
    QDateTime input;
};

// The rows are chosen for edge cases. S001 has a single quote. S002 has the LIKE signs % and _.
// S003 has a backslash. S003 and S004 share letters in different case. S001 and S004 fall on the
// same day at 15:30 and 23:59:59. The counts 0.0001 and -1 exercise small and negative money in
// sums.
const QList<Row> kRows{
    {"S001", QStringLiteral("红茶 O'Neil"), "HCONEIL", 1, "9", "0.0001",
     QDateTime(QDate(2024, 3, 5), QTime(15, 30))},
    {"S002", QStringLiteral("100%纯_果汁"), "100CGZ", 2, "100", "2.5",
     QDateTime(QDate(2024, 3, 4), QTime(0, 0))},
    {"S003", QStringLiteral("abc\\def"), "ABCDEF", 3, "10", "-1", QDateTime(QDate(2024, 3, 6), QTime(0, 0))},
    {"S004", QStringLiteral("ABC"), "ABC", 3, "10.5", "3", QDateTime(QDate(2024, 3, 5), QTime(23, 59, 59))},
};

// Dereferences the parse result without a check, so every literal passed here must be valid money
// text.
Money money(const char* text) {
    return *Money::parse(QString::fromLatin1(text));
}

}  // namespace

// One database is shared by every test function and filled once. Each test builds its own Select,
// so conditions never carry over between tests.
class TestSelect : public QObject {
    Q_OBJECT

private slots:
    // Runs once before all tests. createAccountSet must come first because it creates the ZlSpInfo
    // table the inserts need.
    void initTestCase() {
        db_ = zvtest::openFreshDb(dir_);
        schema::createAccountSet(*db_);
        // Values go in as bound parameters, with money and dates passed through the sqlv
        // converters: the same stored forms the searches and sums below compare against.
        for (const Row& r : kRows)
            db_->exec(
                QStringLiteral("INSERT INTO ZlSpInfo (SpCode, SpName, IMCode, SpClass, SpPrice, SpCount, "
                               "InputDate) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                {QString::fromLatin1(r.code), r.name, QString::fromLatin1(r.imCode), r.cls,
                 sqlv::money(money(r.price)), sqlv::money(money(r.count)), sqlv::dateTime(r.input)});
    }

    void search_data() {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("exact");
        QTest::addColumn<QStringList>("codes");  // empty with a warning: the select is unchanged
        QTest::addColumn<QString>("warning");
        // The expected result when the search adds no condition at all.
        const QStringList all{"S001", "S002", "S003", "S004"};
        // A single quote in the user's text must reach the database as data and must not end the
        // SQL string.
        QTest::newRow("quote") << "SpName"
                               << "O'Neil" << false << QStringList{"S001"} << QString();
        // Unescaped, % would be a LIKE wildcard matching every row. Only S002 holds a literal %.
        QTest::newRow("percent is literal") << "SpName"
                                            << "%" << false << QStringList{"S002"} << QString();
        QTest::newRow("underscore is literal") << "SpName"
                                               << "_" << false << QStringList{"S002"} << QString();
        QTest::newRow("backslash is literal") << "SpName"
                                              << "\\" << false << QStringList{"S003"} << QString();
        // IMCode is stored in upper case, so "cgz" finds "100CGZ" only because contains ignores
        // case.
        QTest::newRow("lower-case mnemonic") << "IMCode"
                                             << "cgz" << false << QStringList{"S002"} << QString();
        QTest::newRow("contains ignores case") << "SpName"
                                               << "abc" << false << QStringList{"S003", "S004"} << QString();
        QTest::newRow("exact is exact") << "SpName"
                                        << "ABC" << true << QStringList{"S004"} << QString();
        QTest::newRow("blanks around are dropped") << "SpCode"
                                                   << "  S003 " << true << QStringList{"S003"} << QString();
        // A date covers its whole day. 2024-03-05 matches 15:30 (S001) and 23:59:59 (S004) but not
        // S003 at 2024-03-06 00:00, so the next midnight is excluded.
        QTest::newRow("whole day, rows with a time")
            << "InputDate"
            << "2024-03-05" << true << QStringList{"S001", "S004"} << QString();
        QTest::newRow("whole day, not exact") << "InputDate"
                                              << "2024-3-4" << false << QStringList{"S002"} << QString();
        // Month 13 returns the warning instead of adding a condition. The codes column stays empty
        // because search() stops early.
        QTest::newRow("invalid date") << "InputDate"
                                      << "2024-13-05" << true << QStringList()
                                      << QStringLiteral("日期非法，请重新输入。格式如：2011-01-01");
        QTest::newRow("empty value: all rows") << "SpName"
                                               << "   " << false << all << QString();
        // "10.50" finds the stored 10.5, which only a comparison by value achieves.
        QTest::newRow("money by value") << "SpPrice"
                                        << "10.50" << false << QStringList{"S004"} << QString();
        QTest::newRow("integer") << "SpClass"
                                 << "3" << true << QStringList{"S003", "S004"} << QString();
        // The column name is matched against kFields ignoring case.
        QTest::newRow("field case-insensitive") << "spname"
                                                << "茶" << false << QStringList{"S001"} << QString();
    }
    void search() {
        QFETCH(QString, column);
        QFETCH(QString, value);
        QFETCH(bool, exact);
        QFETCH(QStringList, codes);
        QFETCH(QString, warning);
        Select s(db_->dialect(), QStringLiteral("SELECT SpCode FROM ZlSpInfo"), kFields);
        // applySearch returns a warning when the value cannot be read, and nullopt after it has
        // added its condition.
        const std::optional<QString> problem = applySearch(s, column, value, exact);
        QCOMPARE(problem.value_or(QString()), warning);
        if (problem) {
            QVERIFY(!s.hasConditions());
            return;
        }
        // Ordering by SpCode makes the result order fixed, so it can be compared with the expected
        // list.
        s.orderBy(QStringLiteral("SpCode"));
        QCOMPARE(codesOf(s), codes);
        // count() must use the same conditions as run() and agree with the rows returned.
        QCOMPARE(s.count(*db_), codes.size());
    }

    void fieldsOutsideTheListAreRefused() {
        Select s(db_->dialect(), QStringLiteral("SELECT SpCode FROM ZlSpInfo"), kFields);
        // Column names go into the SQL text, so an expression, a second statement and the empty
        // name must all throw FieldError like an unknown field.
        const QStringList bad{QStringLiteral("SpNote"), QStringLiteral("SpName = SpName OR 1"),
                              QStringLiteral("SpName; DROP TABLE ZlSpInfo"), QString()};
        for (const QString& column : bad) {
            QVERIFY_THROWS_EXCEPTION(FieldError, s.equals(column, 1));
            QVERIFY_THROWS_EXCEPTION(FieldError, s.contains(column, QStringLiteral("x")));
            QVERIFY_THROWS_EXCEPTION(FieldError, s.orderBy(column));
            QVERIFY_THROWS_EXCEPTION(FieldError, applySearch(s, column, QStringLiteral("x"), false));
        }
        // Every refused call threw before changing s, so no condition was left behind.
        QVERIFY(!s.hasConditions());
        // Only money columns are summed.
        QVERIFY_THROWS_EXCEPTION(FieldError, s.sums(*db_, {QStringLiteral("SpName")}));
    }

    void ordersByValue() {
        Select s(db_->dialect(), QStringLiteral("SELECT SpCode FROM ZlSpInfo"), kFields);
        // Descending by value: 100, 10.5, 10, 9 gives S002, S004, S003, S001. A text order would
        // put "9" first. SpCode is the tie-breaker.
        s.orderBy(QStringLiteral("SpPrice"), Qt::DescendingOrder, QStringLiteral("SpCode"));
        QCOMPARE(codesOf(s), (QStringList{"S002", "S004", "S003", "S001"}));
        // A second orderBy replaces the first. Ascending dates: 03-04, 03-05 15:30, 03-05
        // 23:59:59, 03-06.
        s.orderBy(QStringLiteral("InputDate"), Qt::AscendingOrder);
        QCOMPARE(codesOf(s), (QStringList{"S002", "S001", "S004", "S003"}));
        // A page of the ordered rows.
        s.limit(2).offset(1);
        // Offset 1 skips S002, and limit 2 takes S001 and S004 from the date order above.
        QCOMPARE(codesOf(s), (QStringList{"S001", "S004"}));
    }

    // The keyed form sorts and cuts the keys first: the same pages, in the same order, as the plain
    // statement, under conditions too.
    void keyedPagesEqualPlainPages() {
        // With condition "c", only S003 and S004 match, so offsets 2 and 3 give empty pages.
        // Without it, offset 3 gives a one-row page. Both forms must agree on these as well.
        for (const bool condition : {false, true})
            for (int offset = 0; offset < 4; ++offset) {
                Select plain(db_->dialect(), QStringLiteral("SELECT SpCode, SpName FROM ZlSpInfo"), kFields);
                // The keyed form takes the columns, table, fields and key column separately
                // instead of a whole statement.
                Select keyed(db_->dialect(), QStringLiteral("SpCode, SpName"), QStringLiteral("ZlSpInfo"),
                             kFields, QStringLiteral("SpCode"));
                for (Select* s : {&plain, &keyed}) {
                    if (condition) s->contains(QStringLiteral("SpName"), QStringLiteral("c"));
                    s->orderBy(QStringLiteral("SpPrice"), Qt::DescendingOrder, QStringLiteral("SpCode"))
                        .limit(2)
                        .offset(offset);
                }
                // Confirms the keyed statement really narrows by key through a subquery.
                QVERIFY(keyed.sql().contains(QStringLiteral(" IN (SELECT SpCode FROM ZlSpInfo")));
                QCOMPARE(codesOf(keyed), codesOf(plain));
                QCOMPARE(keyed.count(*db_), plain.count(*db_));
            }
    }

    void sumsAreExactOverTheConditions() {
        Select s(db_->dialect(), QStringLiteral("SELECT SpCode, SpPrice, SpCount FROM ZlSpInfo"), kFields);
        // SpClass 1 and 3 select S001, S003 and S004.
        s.in(QStringLiteral("SpClass"), {1, 3}).orderBy(QStringLiteral("SpCode")).limit(1);
        // Order and limit shape the rows shown, not the totals.
        const QList<Money> totals = s.sums(*db_, {QStringLiteral("SpCount"), QStringLiteral("SpPrice")});
        // The counts give 0.0001 + (-1) + 3 = 2.0001, and the prices give 9 + 10 + 10.5 = 29.5.
        // limit(1) would have kept a single row.
        QCOMPARE(totals.value(0), money("2.0001"));
        QCOMPARE(totals.value(1), money("29.5"));
        QCOMPARE(s.count(*db_), 3);
        Select none(db_->dialect(), QStringLiteral("SELECT SpCode, SpCount FROM ZlSpInfo"), kFields);
        // An empty IN list matches no row. It must not produce invalid SQL or drop the condition.
        none.in(QStringLiteral("SpClass"), {});
        QCOMPARE(none.count(*db_), 0);
        // A sum over no rows gives a default Money rather than an error.
        QCOMPARE(none.sums(*db_, {QStringLiteral("SpCount")}).value(0), Money());
    }

private:
    // Runs the statement and collects the first column of each row.
    QStringList codesOf(const Select& s) {
        QStringList out;
        QSqlQuery q = s.run(*db_);
        while (q.next()) out << q.value(0).toString();
        return out;
    }

    // Declared before db_, so db_ is destroyed first and the database is closed before its folder
    // is removed.
    QTemporaryDir dir_;
    std::unique_ptr<Db> db_;
};

QTEST_GUILESS_MAIN(TestSelect)
#include "tst_select_db.moc"
