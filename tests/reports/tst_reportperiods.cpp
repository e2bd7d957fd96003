// The quick period choices of the sales reports, as pure functions of today.
#include "reports/Periods.h"

#include <QtTest>

using zv::reports::PeriodChoices;

// Calls reports::periodOf with a choice name, a fixed today and an optional currentEnd, and
// compares the returned first and last day against expected dates. Each data row carries the
// choice kind as an int, which choices casts back to PeriodChoices before the call. unknownChoices
// checks that names outside a kind's list give no period, and that the year list has a fixed size.
class TestReportPeriods : public QObject {
    Q_OBJECT
private slots:
    void choices_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("currentEnd");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        const int months = int(PeriodChoices::Months), years = int(PeriodChoices::Years),
                  quick = int(PeriodChoices::Quick);
        // Both todays fall mid-month, so every expected start and end lies on a month, half-year
        // or year boundary. The one exception is 统计今日利润, which spans today alone.
        const QDate march(2026, 3, 14), january(2026, 1, 9);
        QTest::newRow("本月") << months << "本月" << march << QDate() << QDate(2026, 3, 1)
                              << QDate(2026, 3, 31);
        // 上月 and 下月 step from currentEnd, not from today. Today is in March 2026, yet each
        // expected month sits next to the currentEnd given: January 2026 yields December 2025, and
        // December 2025 yields January 2026.
        QTest::newRow("上月 from January's end")
            << months << "上月" << march << QDate(2026, 1, 31) << QDate(2025, 12, 1) << QDate(2025, 12, 31);
        QTest::newRow("下月 from December's end")
            << months << "下月" << march << QDate(2025, 12, 31) << QDate(2026, 1, 1) << QDate(2026, 1, 31);
        QTest::newRow("下月 into a leap February")
            << months << "下月" << march << QDate(2028, 1, 31) << QDate(2028, 2, 1) << QDate(2028, 2, 29);
        // 近N月 counts the current month. Two months from January reach back to December 2025; six
        // months from March reach back to October 2025.
        QTest::newRow("近2月 in January")
            << months << "近2月" << january << QDate() << QDate(2025, 12, 1) << QDate(2026, 1, 31);
        QTest::newRow("近6月 in March")
            << months << "近6月" << march << QDate() << QDate(2025, 10, 1) << QDate(2026, 3, 31);
        QTest::newRow("今年") << months << "今年" << march << QDate() << QDate(2026, 1, 1)
                              << QDate(2026, 12, 31);
        QTest::newRow("上半年 includes June")
            << months << "上半年" << march << QDate() << QDate(2026, 1, 1) << QDate(2026, 6, 30);
        QTest::newRow("下半年 begins in July")
            << months << "下半年" << march << QDate() << QDate(2026, 7, 1) << QDate(2026, 12, 31);
        QTest::newRow("去年") << years << "去年" << march << QDate() << QDate(2025, 1, 1)
                              << QDate(2025, 12, 31);
        // 近N年 likewise counts the current year: 2 years from 2026 start in 2025, and 10 start in
        // 2017.
        QTest::newRow("近2年") << years << "近2年" << march << QDate() << QDate(2025, 1, 1)
                               << QDate(2026, 12, 31);
        QTest::newRow("近10年") << years << "近10年" << march << QDate() << QDate(2017, 1, 1)
                                << QDate(2026, 12, 31);
        QTest::newRow("统计今日利润") << quick << "统计今日利润" << march << QDate() << march << march;
        QTest::newRow("统计本月利润")
            << quick << "统计本月利润" << march << QDate() << QDate(2026, 3, 1) << QDate(2026, 3, 31);
    }
    void choices() {
        QFETCH(int, kind);
        QFETCH(QString, choice);
        QFETCH(QDate, today);
        QFETCH(QDate, currentEnd);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        // The result tests false when no period exists, so QVERIFY checks for one before first and
        // second are read.
        const auto p = zv::reports::periodOf(PeriodChoices(kind), choice, today, currentEnd);
        QVERIFY(p);
        QCOMPARE(p->first, from);
        QCOMPARE(p->second, to);
    }
    // 近3月 is not a month choice here, and 本月 is a month choice but not a year choice, so both give
    // no period.
    void unknownChoices() {
        QVERIFY(
            !zv::reports::periodOf(PeriodChoices::Months, QStringLiteral("近3月"), QDate(2026, 3, 1), {}));
        QVERIFY(!zv::reports::periodOf(PeriodChoices::Years, QStringLiteral("本月"), QDate(2026, 3, 1), {}));
        QCOMPARE(zv::reports::periodChoices(PeriodChoices::Years).size(), 11);
    }
};

QTEST_MAIN(TestReportPeriods)
#include "tst_reportperiods.moc"
