// The statistics and sales reports on a small company whose every figure was worked out by hand: bills
// on the first and last day of March 2026 and just outside it, audited and draft, returns, a receipt,
// goods sold under two names; through the engine and through zorvanctl, on both engines.
#include "../bills/CtlFixture.h"

#include "reports/Catalog.h"
#include "reports/Periods.h"
#include "reports/ReportEngine.h"

#include <QFile>
#include <QtTest>

using zv::Money;
using zv::reports::FilterState;

namespace {

// Builds one small data set through CtlFixture on the engine zvtest picks, then looks up report
// declarations by name. Each is run through reports::run and, in fromTheCommandLine, through
// zorvanctl's report command, and rows and totals are compared with hand-worked figures.
// initTestCase inserts every bill once and cleanupTestCase drops the set; the slots only read the
// set, so the figures hold for every row. header and line write bill headers and lines, and march
// builds the default month filter. rowsOf and totalsOf turn a Result into text in which Money
// prints exactly.
Money m(const char* text) {
    return Money::parse(QString::fromLatin1(text)).value();
}

// A report's rows as text: each row its cells joined by "|", numbers exact (Money::toString).
QStringList rowsOf(const zv::reports::Result& r) {
    QStringList out;
    for (const auto& cells : r.rows) {
        QStringList parts;
        for (const QVariant& v : cells)
            parts << (v.metaType() == QMetaType::fromType<Money>() ? v.value<Money>().toString()
                                                                   : v.toString());
        out << parts.join(u'|');
    }
    return out;
}

QStringList totalsOf(const zv::reports::Result& r) {
    QStringList out;
    for (const auto& t : r.totals)
        if (t) out << t->toString();
    return out;
}

}  // namespace

class TestReports : public QObject, public zvbills::CtlFixture {
    Q_OBJECT

    void header(const QString& table, const QString& code, const QString& day, const QString& unit,
                const QString& man, bool audited, const char* qty, const char* amount, const char* discount) {
        // Sales-out and sales-return bills keep the handler in SXMan; other tables use JhMan.
        const QString handler = table == QLatin1String("SXCH") || table == QLatin1String("SXTH")
                                    ? QStringLiteral("SXMan")
                                    : QStringLiteral("JhMan");
        // TheUnit is 单位 followed by the code, which is the name the partner rows expect. IsSH is 1
        // for audited bills, NotGetMoney holds the discount, and GetedMoney starts at 0.
        db->exec(QStringLiteral(
                     "INSERT INTO %1 (BillCode, dDate, UnitCode, TheUnit, %2, IsSH, BillQty, BillMoney, "
                     "NotGetMoney, GetedMoney) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 0)")
                     .arg(table, handler),
                 {code, day, unit, QStringLiteral("单位") + unit, man, audited ? 1 : 0,
                  zv::sqlv::money(m(qty)), zv::sqlv::money(m(amount)), zv::sqlv::money(m(discount))});
    }
    void line(const QString& table, const QString& code, int sh, const QString& goods, const QString& name,
              const char* qty, const char* amount) {
        // Every line gets colour 红, an empty SpKg, unit 个 and price 0. That is why the rows show
        // an empty cell before 个 and end in 红.
        db->exec(QStringLiteral("INSERT INTO %1_2 (BillCode, SH, SpCode, SpName, SpColor, SpKg, SpDw, SpQty, "
                                "SpPrice, SpMoney) VALUES (?, ?, ?, ?, '红', '', '个', ?, 0, ?)")
                     .arg(table),
                 {code, sh, goods, name, zv::sqlv::money(m(qty)), zv::sqlv::money(m(amount))});
    }

    // Spans March 2026 from the 1st to the 31st. values fills named filters and shape picks the
    // report variant; both are empty by default.
    FilterState march(const QHash<QString, QString>& values = {}, const QString& shape = {}) const {
        FilterState s;
        s.from = QDate(2026, 3, 1);
        s.to = QDate(2026, 3, 31);
        s.values = values;
        s.shape = shape;
        return s;
    }

    zv::reports::Result run(const char* name, const FilterState& state) {
        const zv::reports::Report* r = zv::reports::reportNamed(QString::fromLatin1(name));
        // qFatal ends the whole test program, not just the current row.
        if (!r) qFatal("no report %s", name);
        return zv::reports::run(*db, *r, state);
    }

private slots:
    void initTestCase() {
        // The first argument is true only when zvtest selects PostgreSQL.
        prepareSet(zvtest::engine() == zv::DbType::PostgreSQL, QStringLiteral("reports"),
                   QStringLiteral("zv_rep_"));
        const QString goods = QStringLiteral("商品S001");
        // Sales-out: X1 and X2 on the first and the last day (X2 late in the day), X3 a draft, X6 the same
        // goods under another name, X4 and X5 just outside the month, X7 a year earlier.
        header("SXCH", "X1", "2026-03-01 00:00:00", "K001", "张三", true, "5", "100", "5");
        line("SXCH", "X1", 1, "S001", goods, "3", "30");
        line("SXCH", "X1", 2, "S002", "商品S002", "2", "70");
        // X2 at 18:30 on the 31st must count, so a period's last day covers the whole day. X4, one
        // second before March, and X5, at midnight on April 1, must not count.
        header("SXCH", "X2", "2026-03-31 18:30:00", "K001", "李四", true, "1.5", "50", "0");
        line("SXCH", "X2", 1, "S001", goods, "1.5", "50");
        header("SXCH", "X3", "2026-03-15 00:00:00", "K003", "张三", false, "4", "40", "1");
        line("SXCH", "X3", 1, "S001", goods, "4", "40");
        header("SXCH", "X6", "2026-03-20 00:00:00", "K001", "张三", true, "2", "20", "0");
        line("SXCH", "X6", 1, "S001", "商品S001-旧", "2", "20");
        header("SXCH", "X4", "2026-02-28 23:59:59", "K001", "张三", true, "100", "1000", "0");
        line("SXCH", "X4", 1, "S001", goods, "100", "1000");
        header("SXCH", "X5", "2026-04-01 00:00:00", "K001", "张三", true, "200", "2000", "0");
        line("SXCH", "X5", 1, "S001", goods, "200", "2000");
        header("SXCH", "X7", "2025-03-05 00:00:00", "K001", "张三", true, "1", "9", "0");
        line("SXCH", "X7", 1, "S001", goods, "1", "9");
        // A sales return in March.
        header("SXTH", "R1", "2026-03-10 00:00:00", "K001", "张三", true, "1", "10", "0");
        line("SXTH", "R1", 1, "S001", goods, "1", "10");
        // A receipt settling two bills.
        db->exec(
            QStringLiteral("INSERT INTO SXSK (BillCode, dDate, UnitCode, TheUnit, SKMan, IsSH) VALUES "
                           "('K1', '2026-03-05 00:00:00', 'K001', '单位K001', '王五', 1)"));
        // The receipt pays 30 on X1 and 20 on X2, 50 in all for K001.
        for (const auto& [sh, got] : {std::pair{1, "30"}, std::pair{2, "20"}})
            db->exec(QStringLiteral(
                         "INSERT INTO SXSK_2 (BillCode, SH, BusBillCode, ThisGet) VALUES ('K1', ?, ?, ?)"),
                     {sh, sh == 1 ? QStringLiteral("X1") : QStringLiteral("X2"), zv::sqlv::money(m(got))});
        // Moving-average cost now: S001 100.00 over 3 pieces; S002 without stock.
        db->exec(QStringLiteral("UPDATE ZlSpInfo SET SpCosPrice = ?, SpCosQty = ? WHERE SpCode = 'S001'"),
                 {zv::sqlv::money(m("100")), zv::sqlv::money(m("3"))});
    }
    void cleanupTestCase() { dropSet(); }

    void statistics_data() {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<int>("audit");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("totals");
        const int audited = int(zv::AuditState::Audited), draft = int(zv::AuditState::Draft),
                  all = int(zv::AuditState::All);
        // K001's audited March bills are X1 (5, 100, 5), X2 (1.5, 50, 0) and X6 (2, 20, 0), which
        // make 8.5, 170 and 5. Under all, the draft X3 adds K003 with 4, 40 and 1. The return R1
        // is not a sales-out bill and never appears here.
        QTest::newRow("partner, audited")
            << "按销售客户统计" << audited << QStringList{"K001|单位K001|8.5|170|5"}
            << QStringList{"8.5", "170", "5"};
        QTest::newRow("partner, all")
            << "按销售客户统计" << all << QStringList{"K001|单位K001|8.5|170|5", "K003|单位K003|4|40|1"}
            << QStringList{"12.5", "210", "6"};
        QTest::newRow("partner, drafts") << "按销售客户统计" << draft << QStringList{"K003|单位K003|4|40|1"}
                                         << QStringList{"4", "40", "1"};
        // 张三 has X1 and X6, giving 7, 120 and 5; 李四 has only X2.
        QTest::newRow("handler") << "按经手人统计" << audited << QStringList{"张三|7|120|5", "李四|1.5|50|0"}
                                 << QStringList{"8.5", "170", "5"};
        // S001 splits by name: X1's 3 plus X2's 1.5 fall under 商品S001, while X6's 2 falls under
        // 商品S001-旧.
        QTest::newRow("goods: one row per code, name, specification and unit")
            << "按商品统计" << audited
            << QStringList{"S001|商品S001||个|4.5|80", "S001|商品S001-旧||个|2|20", "S002|商品S002||个|2|70"}
            << QStringList{"8.5", "170"};
    }
    void statistics() {
        QFETCH(QString, shape);
        QFETCH(int, audit);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, totals);
        FilterState s = march({}, shape);
        s.audit = zv::AuditState(audit);
        const auto r = run("TfrmSXCHCount", s);
        QStringList got = rowsOf(r);
        // Rows come in the order of the first column; the handler grouping orders by name.
        if (shape == QLatin1String("按经手人统计")) std::sort(got.begin(), got.end());
        QCOMPARE(got, rows);
        QCOMPARE(totalsOf(r), totals);
    }

    // K1 is the only receipt and settles 30 plus 20, so it gives one row of 50. With no purchase
    // payments, the second report has no rows but still a total of 0.
    void receiptsCountSettledAmounts() {
        const auto r = run("TfrmSXSKCount", march());
        QCOMPARE(rowsOf(r), QStringList{"K001|单位K001|50"});
        const auto none = run("TfrmJHFKCount", march());
        QVERIFY(none.rows.isEmpty());
        QCOMPARE(totalsOf(none), QStringList{"0"});
    }

    void salesByDayMonthAndYear_data() {
        QTest::addColumn<QString>("report");
        QTest::addColumn<QString>("shape");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QStringList>("values");  // label=value
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("totals");
        const QDate first(2026, 3, 1), last(2026, 3, 31);
        // Without an audit filter the draft X3 appears. 3+2+4+2+1.5 gives 12.5, and 30+70+40+20+50
        // gives 210.
        QTest::newRow("day, drafts count without the audit filter")
            << "TfrmDaySale"
            << "" << first << last << QStringList()
            << QStringList{"2026-03-01|3|30|S001|商品S001||个|红", "2026-03-01|2|70|S002|商品S002||个|红",
                           "2026-03-15|4|40|S001|商品S001||个|红", "2026-03-20|2|20|S001|商品S001-旧||个|红",
                           "2026-03-31|1.5|50|S001|商品S001||个|红"}
            << QStringList{"12.5", "210"};
        QTest::newRow("day, audited, one goods")
            << "TfrmDaySale"
            << "" << first << last << QStringList{"审核状态=已审核", "商品编码=S001", "商品名称=商品S001"}
            << QStringList{"2026-03-01|3|30|S001|商品S001||个|红", "2026-03-31|1.5|50|S001|商品S001||个|红"}
            << QStringList{"4.5", "80"};
        QTest::newRow("day, returns are negative")
            << "TfrmDaySale"
            << "销售退货日报表" << first << last << QStringList()
            << QStringList{"2026-03-10|-1|-10|S001|商品S001||个|红"} << QStringList{"-1", "-10"};
        // The partner value may be the picked form, a code then ')' and the name, or the bare
        // code. Both select only K003's X3.
        QTest::newRow("day, partner picked and handler")
            << "TfrmDaySale"
            << "" << first << last << QStringList{"往来单位=K003)单位K003", "经手人=张三"}
            << QStringList{"2026-03-15|4|40|S001|商品S001||个|红"} << QStringList{"4", "40"};
        QTest::newRow("day, partner typed without a name")
            << "TfrmDaySale"
            << "" << first << last << QStringList{"往来单位=K003"}
            << QStringList{"2026-03-15|4|40|S001|商品S001||个|红"} << QStringList{"4", "40"};
        // Month labels carry the year, so March 2025 (X7) and March 2026 stay apart. 1+100+4.5+200
        // is 305.5 and 9+1000+80+2000 is 3089; X4 and X5 count because the period now spans them.
        QTest::newRow("month over two years keeps the years apart")
            << "TfrmMonthSale"
            << "" << QDate(2025, 1, 1) << QDate(2026, 12, 31)
            << QStringList{"商品名称=商品S001", "审核状态=已审核"}
            << QStringList{"2025-03|1|9|S001|商品S001||个|红", "2026-02|100|1000|S001|商品S001||个|红",
                           "2026-03|4.5|80|S001|商品S001||个|红", "2026-04|200|2000|S001|商品S001||个|红"}
            << QStringList{"305.5", "3089"};
        // An empty 规格型号 value restricts nothing, since every goods row still appears. For 2026,
        // 商品S001 sums X1 3, X2 1.5, X3 4, X4 100 and X5 200 into 308.5 and 3120.
        QTest::newRow("year") << "TfrmYearSale"
                              << "" << QDate(2025, 1, 1) << QDate(2026, 12, 31) << QStringList{"规格型号="}
                              << QStringList{"2025|1|9|S001|商品S001||个|红",
                                             "2026|308.5|3120|S001|商品S001||个|红",
                                             "2026|2|20|S001|商品S001-旧||个|红",
                                             "2026|2|70|S002|商品S002||个|红"}
                              << QStringList{"313.5", "3219"};
        // K001's 170 comes before K003's 40.
        QTest::newRow("customers ranked by amount")
            << "TfrmCustomSale"
            << "" << first << last << QStringList()
            << QStringList{"K001|单位K001|8.5|170", "K003|单位K003|4|40"} << QStringList{"12.5", "210"};
        QTest::newRow("customer returns")
            << "TfrmCustomSale"
            << "客户销售退货排行榜" << first << last << QStringList{"审核状态=已审核"}
            << QStringList{"K001|单位K001|-1|-10"} << QStringList{"-1", "-10"};
    }
    void salesByDayMonthAndYear() {
        QFETCH(QString, report);
        QFETCH(QString, shape);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QStringList, values);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, totals);
        FilterState s;
        s.from = from;
        s.to = to;
        s.shape = shape;
        // Splits at the first '=': the label comes before it and everything after is the value, so
        // 规格型号= gives an empty value.
        for (const QString& v : values) s.values.insert(v.section(u'=', 0, 0), v.section(u'=', 1));
        const auto r = run(report.toLatin1().constData(), s);
        QCOMPARE(rowsOf(r), rows);
        QCOMPARE(totalsOf(r), totals);
    }

    // Audited bills only; sales less returns; cost = quantity x today's moving average 100/3 = 33.3333,
    // 3.5 x 33.3333 = 116.66655 rounded half to even to 116.6666; no stock: average 0.
    void profitOnTheCurrentAverageCost() {
        // 商品S001 nets X1's 3 and X2's 1.5 less R1's 1, giving 3.5 and 80-10=70, so profit is
        // 70-116.6666=-46.6666. S002 has average 0, so its whole 70 is profit. The totals add the
        // columns: 33.3333+33.3333+0 is 66.6666, and 116.6666+66.6666 is 183.3332.
        const auto r = run("TfrmCountSpCos", march());
        QCOMPARE(rowsOf(r), (QStringList{"S001|商品S001||红|个|3.5|70|33.3333|116.6666|-46.6666",
                                         "S001|商品S001-旧||红|个|2|20|33.3333|66.6666|-46.6666",
                                         "S002|商品S002||红|个|2|70|0|0|70"}));
        QCOMPARE(totalsOf(r), (QStringList{"7.5", "160", "66.6666", "183.3332", "-23.3332"}));
    }

    // The rounding the profit columns use, in SQL, against Money's quotient.
    void roundedQuotientMatchesMoney_data() {
        QTest::addColumn<qint64>("n");
        QTest::addColumn<qint64>("d");
        // The pairs include exact halves of both signs (7/2, 5/2, -7/2, -5/2 and 15/-2), two
        // money-sized halves, thirds that are not ties, and a zero numerator.
        for (const auto& [n, d] : std::initializer_list<std::pair<qint64, qint64>>{{7, 2},
                                                                                   {5, 2},
                                                                                   {-7, 2},
                                                                                   {-5, 2},
                                                                                   {1, 3},
                                                                                   {2, 3},
                                                                                   {-2, 3},
                                                                                   {11666655000, 10000},
                                                                                   {11666665000, 10000},
                                                                                   {1000000000, 30000},
                                                                                   {15, -2},
                                                                                   {0, 7}})
            QTest::newRow(qPrintable(QStringLiteral("%1/%2").arg(n).arg(d))) << n << d;
    }
    void roundedQuotientMatchesMoney() {
        QFETCH(qint64, n);
        QFETCH(qint64, d);
        // Both operands are cast to BIGINT so the SQL divides integers on either engine.
        const QString text = zv::Dialect::roundedQuotient(QStringLiteral("CAST(%1 AS BIGINT)").arg(n),
                                                          QStringLiteral("CAST(%1 AS BIGINT)").arg(d));
        const qint64 got = db->scalar(QStringLiteral("SELECT ") + text).toLongLong();
        // Raw n over raw d*10000 gives a Money whose raw value is n/d rounded as Money rounds.
        // 11666655000/10000 is 1166665.5, which must come out as 1166666, like 116.66655 in the
        // profit test. 11666665000/10000 is 1166666.5, which must also come out as 1166666.
        const Money expected = Money::fromRaw(n) / Money::fromRaw(d * 10000);
        QCOMPARE(got, expected.raw());
    }

    void badFiltersAreRefused() {
        // Each of these is refused: an audit value that is not a known state, the label 仓库, the
        // shape 按颜色统计 on the statistics report, and a period whose start lies after its end.
        QVERIFY_THROWS_EXCEPTION(zv::reports::FilterError,
                                 run("TfrmDaySale", march({{"审核状态", "半审核"}})));
        QVERIFY_THROWS_EXCEPTION(zv::reports::FilterError, run("TfrmDaySale", march({{"仓库", "A"}})));
        QVERIFY_THROWS_EXCEPTION(zv::reports::FilterError, run("TfrmSXCHCount", march({}, "按颜色统计")));
        FilterState backwards = march();
        backwards.from = QDate(2026, 4, 1);
        QVERIFY_THROWS_EXCEPTION(zv::reports::FilterError, run("TfrmDaySale", backwards));
        // A value with quotes and wildcards is a value, not SQL.
        QVERIFY(run("TfrmDaySale", march({{"商品名称", "x' OR '1'='1"}, {"经手人", "%"}})).rows.isEmpty());
    }

    // zorvanctl runs the same declaration: the CSV has the titles and the exact figures.
    void fromTheCommandLine() {
        const QString csv = tmp.filePath(QStringLiteral("month.csv"));
        // --audit all brings in the draft X3, so 张三 has X1, X3 and X6, giving 11, 160 and 6. The
        // summary line then totals 12.5, 210 and 6.
        const Run r =
            ctl({QStringLiteral("report"), QStringLiteral("TfrmSXCHCount"), QStringLiteral("--from"),
                 QStringLiteral("2026-03-01"), QStringLiteral("--to"), QStringLiteral("2026-03-31"),
                 QStringLiteral("--filter"), QStringLiteral("报表类型=按经手人统计"),
                 QStringLiteral("--audit"), QStringLiteral("all"), QStringLiteral("--csv"), csv});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY2(r.out.contains(QStringLiteral("合计 销售总数量 12.5，销售总金额 210，优惠总金额 6")),
                 qPrintable(r.out));
        QFile f(csv);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The byte-order mark is stripped and each line trimmed, which also drops a trailing
        // carriage return. The data lines are then sorted, so their order in the file does not
        // matter.
        QStringList lines =
            QString::fromUtf8(f.readAll()).remove(QChar(0xFEFF)).split(u'\n', Qt::SkipEmptyParts);
        for (QString& l : lines) l = l.trimmed();
        QCOMPARE(lines.value(0), QStringLiteral("\"经手人\",\"销售总数量\",\"销售总金额\",\"优惠总金额\""));
        lines.removeFirst();
        lines.sort();
        QCOMPARE(lines, (QStringList{"\"张三\",\"11\",\"160\",\"6\"", "\"李四\",\"1.5\",\"50\",\"0\""}));

        const QString pdf = tmp.filePath(QStringLiteral("profit.pdf"));
        const Run p = ctl({QStringLiteral("report"), QStringLiteral("TfrmCountSpCos"),
                           QStringLiteral("--from"), QStringLiteral("2026-03-01"), QStringLiteral("--to"),
                           QStringLiteral("2026-03-31"), QStringLiteral("--pdf"), pdf});
        QVERIFY2(p.code == 0, qPrintable(p.err));
        // For the PDF only a size above 1000 bytes is checked.
        QVERIFY(QFileInfo(pdf).size() > 1000);

        const Run bad =
            ctl({QStringLiteral("report"), QStringLiteral("TfrmDaySale"), QStringLiteral("--filter"),
                 QStringLiteral("审核状态=半审核"), QStringLiteral("--csv"), csv});
        // A bad filter value is a usage error with exit code 2, and the message names the label.
        QCOMPARE(bad.code, 2);
        QVERIFY(bad.err.contains(QStringLiteral("审核状态")));
    }
};

QTEST_MAIN(TestReports)
#include "tst_reports_db.moc"
