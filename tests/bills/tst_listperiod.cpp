// The year and month lists of the bill lists: the period each item selects, for several days of
// "today", and the items that name a period again after a refresh.
#include "bills/ListPeriod.h"

#include <QTest>

using namespace zv::bills;

// Registers ListPeriod with Qt's meta-type system so it can be a QTest data column and be read
// back with QFETCH.
Q_DECLARE_METATYPE(zv::bills::ListPeriod)

namespace {

// Parses a yyyy-MM-dd literal. A malformed literal would yield an invalid QDate, so every row
// depends on well-formed literals.
QDate d(const char* iso) {
    return QDate::fromString(QString::fromLatin1(iso), Qt::ISODate);
}

// A period written as its first and last day.
ListPeriod days(const char* first, const char* last) {
    // The period is half-open: until is the day after the last day. For example,
    // days("2015-03-01", "2015-03-31") has until 2015-04-01.
    return {d(first), d(last).addDays(1)};
}

// Prints from and lastDay() rather than until, so failures read the same way the rows are written.
// QCOMPARE and QVERIFY2 messages use this to show dates.
QString show(const ListPeriod& p) {
    return p.from.toString(Qt::ISODate) + QStringLiteral("..") + p.lastDay().toString(Qt::ISODate);
}

}  // namespace

class TestListPeriod : public QObject {
    Q_OBJECT

private slots:
    // The year texts must come in this order, because yearItems turns list index i into
    // static_cast<YearItem>(i). The month list holds twelve months at indices 0 to 11, then the
    // whole year and the two halves.
    void itemTexts() {
        QCOMPARE(yearItemTexts(),
                 QStringList({QStringLiteral("上一年"), QStringLiteral("下一年"), QStringLiteral("前年"),
                              QStringLiteral("去年"), QStringLiteral("今年")}));
        const QStringList months = monthItemTexts();
        // kMonthItems is the bound that monthItems loops over, so it must match the length of the
        // text list.
        QCOMPARE(months.size(), kMonthItems);
        QCOMPARE(months.first(), QStringLiteral("1月份"));
        QCOMPARE(months.at(8), QStringLiteral("9月份"));
        QCOMPARE(months.at(11), QStringLiteral("12月份"));
        // The items after the twelve months are the whole year, the first half and the second
        // half, at indices 12 to 14.
        QCOMPARE(months.mid(12),
                 QStringList({QStringLiteral("全年"), QStringLiteral("上半年"), QStringLiteral("下半年")}));
    }

    // A list opens on the whole current month, with 今年 and that month selected.
    void opening_data() {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<ListPeriod>("period");
        // monthItem is zero-based: March is item 2 and December is item 11.
        QTest::addColumn<int>("monthItem");
        QTest::newRow("mid March") << d("2015-03-17") << days("2015-03-01", "2015-03-31") << 2;
        QTest::newRow("first of March") << d("2015-03-01") << days("2015-03-01", "2015-03-31") << 2;
        // A leap year ends February on the 29th, while the common-year row below ends it on the
        // 28th.
        QTest::newRow("leap day") << d("2016-02-29") << days("2016-02-01", "2016-02-29") << 1;
        QTest::newRow("February, common year") << d("2015-02-10") << days("2015-02-01", "2015-02-28") << 1;
        // These two rows span the year boundary. 2016-12-31 selects item 11 of 2016, and the next
        // day selects item 0 of 2017.
        QTest::newRow("New Year's Eve") << d("2016-12-31") << days("2016-12-01", "2016-12-31") << 11;
        QTest::newRow("New Year's Day") << d("2017-01-01") << days("2017-01-01", "2017-01-31") << 0;
        QTest::newRow("30-day month end") << d("2024-04-30") << days("2024-04-01", "2024-04-30") << 3;
    }
    void opening() {
        QFETCH(QDate, today);
        QFETCH(ListPeriod, period);
        QFETCH(int, monthItem);
        // The printed comparison runs first so that a mismatch shows readable dates. The direct ==
        // comparison that follows checks the values themselves.
        QCOMPARE(show(monthOf(today)), show(period));
        QCOMPARE(monthOf(today), period);
        // The month of today must map back to 今年 and to the month's own item.
        QCOMPARE(selectionOf(monthOf(today), today), (ListSelection{int(YearItem::ThisYear), monthItem}));
    }

    // Every year item from several days and shown periods: 今年, 去年 and 前年 count from today, 上一年
    // and 下一年 from the year shown.
    void yearItems_data() {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<ListPeriod>("shown");
        // Entry i is the calendar year that year item i must select.
        QTest::addColumn<QStringList>("years");  // per item in list order: the year selected
        // Today and the shown month are both in 2015. 上一年 and 下一年 step from the shown 2015 to 2014
        // and 2016; 前年, 去年 and 今年 count from today to 2013, 2014 and 2015.
        QTest::newRow("2015, March shown") << d("2015-03-17") << days("2015-03-01", "2015-03-31")
                                           << QStringList{"2014", "2016", "2013", "2014", "2015"};
        // With 2010 shown, only 上一年 and 下一年 move, to 2009 and 2011. The three items based on today
        // stay at 2013, 2014 and 2015.
        QTest::newRow("2015, 2010 shown") << d("2015-03-17") << days("2010-01-01", "2010-12-31")
                                          << QStringList{"2009", "2011", "2013", "2014", "2015"};
        QTest::newRow("New Year's Eve") << d("2016-12-31") << days("2016-12-01", "2016-12-31")
                                        << QStringList{"2015", "2017", "2014", "2015", "2016"};
        // Today is in 2017 but the shown half-year is in 2016. 上一年 and 下一年 therefore give 2015 and
        // 2017, while 前年, 去年 and 今年 give 2015, 2016 and 2017.
        QTest::newRow("New Year's Day") << d("2017-01-01") << days("2016-07-01", "2016-12-31")
                                        << QStringList{"2015", "2017", "2015", "2016", "2017"};
        QTest::newRow("leap day") << d("2024-02-29") << days("2024-02-01", "2024-02-29")
                                  << QStringList{"2023", "2025", "2022", "2023", "2024"};
    }
    void yearItems() {
        QFETCH(QDate, today);
        QFETCH(ListPeriod, shown);
        QFETCH(QStringList, years);
        // Casting i to YearItem depends on the enum order matching the order of yearItemTexts.
        for (int i = 0; i < years.size(); ++i) {
            const ListPeriod p = yearItemPeriod(static_cast<YearItem>(i), today, shown);
            const int y = years.at(i).toInt();
            // Every year item selects a whole calendar year, from January 1 of y up to, but not
            // including, January 1 of y + 1.
            QVERIFY2(p == (ListPeriod{QDate(y, 1, 1), QDate(y + 1, 1, 1)}),
                     qPrintable(yearItemTexts().at(i) + QStringLiteral(": ") + show(p)));
        }
    }

    // Every month item of a year, by its last day; the year comes from the period shown.
    void monthItems_data() {
        QTest::addColumn<int>("year");
        // Each list has fifteen entries, one per month item, written as MM-dd without the year.
        QTest::addColumn<QStringList>("lastDays");  // per item: the first day is the month's first
        // These are the last days of the whole year, first half and second half. Their first days,
        // 01-01, 01-01 and 07-01, sit at the end of firstDays.
        const QStringList tail{"12-31", "06-30", "12-31"};
        QTest::newRow("common year") << 2015
                                     << (QStringList{"01-31", "02-28", "03-31", "04-30", "05-31", "06-30",
                                                     "07-31", "08-31", "09-30", "10-31", "11-30", "12-31"}
                                         << tail);
        QTest::newRow("leap year") << 2016
                                   << (QStringList{"01-31", "02-29", "03-31", "04-30", "05-31", "06-30",
                                                   "07-31", "08-31", "09-30", "10-31", "11-30", "12-31"}
                                       << tail);
        // 2100 is divisible by 100 but not by 400, so it is not a leap year and February ends on
        // the 28th. 2000, in the next row, is divisible by 400 and keeps the 29th.
        QTest::newRow("century, not leap")
            << 2100
            << (QStringList{"01-31", "02-28", "03-31", "04-30", "05-31", "06-30", "07-31", "08-31", "09-30",
                            "10-31", "11-30", "12-31"}
                << tail);
        QTest::newRow("century, leap") << 2000
                                       << (QStringList{"01-31", "02-29", "03-31", "04-30", "05-31", "06-30",
                                                       "07-31", "08-31", "09-30", "10-31", "11-30", "12-31"}
                                           << tail);
    }
    void monthItems() {
        QFETCH(int, year);
        QFETCH(QStringList, lastDays);
        const QStringList firstDays{"01-01", "02-01", "03-01", "04-01", "05-01", "06-01", "07-01", "08-01",
                                    "09-01", "10-01", "11-01", "12-01", "01-01", "01-01", "07-01"};
        // Shown periods anywhere in the year give the same items: only its year counts.
        for (const ListPeriod& shown : {days("2000-01-01", "2000-01-01"), days("2000-12-01", "2000-12-31")}) {
            // Shifts the 2000-based period into the row's year. For 2100 this moves it by 100
            // years; neither period touches February 29.
            const ListPeriod inYear{shown.from.addYears(year - 2000), shown.until.addYears(year - 2000)};
            for (int i = 0; i < kMonthItems; ++i) {
                const ListPeriod p = monthItemPeriod(i, inYear);
                // For the leap-year row at item 1, this builds "2016-02-01..2016-02-29".
                const QString want = QString::number(year) + u'-' + firstDays.at(i) + QStringLiteral("..") +
                                     QString::number(year) + u'-' + lastDays.at(i);
                QCOMPARE(show(p), want);
                // Checks the half-open form: until is exactly the day after the last day.
                QCOMPARE(p.until, p.lastDay().addDays(1));
            }
        }
    }

    // The halves split the year without overlap: June in the first only, July in the second only.
    void halvesDoNotOverlap() {
        const ListPeriod shown = days("2016-03-01", "2016-03-31");
        // The enum values serve as indexes into the month list. The shown March only supplies the
        // year, 2016.
        const ListPeriod first = monthItemPeriod(int(MonthItem::FirstHalf), shown);
        const ListPeriod second = monthItemPeriod(int(MonthItem::SecondHalf), shown);
        QVERIFY(first.contains(d("2016-06-15")) && !second.contains(d("2016-06-15")));
        QVERIFY(first.contains(d("2016-06-30")) && !second.contains(d("2016-06-30")));
        QVERIFY(!first.contains(d("2016-07-01")) && second.contains(d("2016-07-01")));
        // The first half ends exactly where the second begins. Because periods are half-open, July
        // 1 falls only in the second half.
        QCOMPARE(first.until, second.from);
    }

    // 上一年 twice from 今年 of 2015 shows 2013; 3月份 then shows March 2013.
    void yearThenMonth() {
        const QDate today = d("2015-08-20");
        // The shown period starts as 2015, and each 上一年 step counts from the year it is given:
        // 2015, then 2014, then 2013.
        ListPeriod p = yearItemPeriod(YearItem::ThisYear, today, monthOf(today));
        p = yearItemPeriod(YearItem::Previous, today, p);
        p = yearItemPeriod(YearItem::Previous, today, p);
        QCOMPARE(show(p), QStringLiteral("2013-01-01..2013-12-31"));
        // Item 2 is March, taken from the shown year 2013, not from today's year.
        p = monthItemPeriod(2, p);
        QCOMPARE(show(p), QStringLiteral("2013-03-01..2013-03-31"));
        // 2013 is two years before today's 2015, so the lists name it 前年 again, along with the
        // March item.
        QCOMPARE(selectionOf(p, today), (ListSelection{int(YearItem::YearBeforeLast), 2}));
    }

    // The lists name the period actually shown.
    void selection_data() {
        QTest::addColumn<ListPeriod>("shown");
        QTest::addColumn<int>("yearItem");
        QTest::addColumn<int>("monthItem");
        // today is 2016-01-01 throughout
        QTest::newRow("this January") << days("2016-01-01", "2016-01-31") << int(YearItem::ThisYear) << 0;
        QTest::newRow("last December") << days("2015-12-01", "2015-12-31") << int(YearItem::LastYear) << 11;
        QTest::newRow("year before last, whole")
            << days("2014-01-01", "2014-12-31") << int(YearItem::YearBeforeLast) << int(MonthItem::Whole);
        QTest::newRow("last year, first half")
            << days("2015-01-01", "2015-06-30") << int(YearItem::LastYear) << int(MonthItem::FirstHalf);
        QTest::newRow("this year, second half")
            << days("2016-07-01", "2016-12-31") << int(YearItem::ThisYear) << int(MonthItem::SecondHalf);
        // -1 means no item names the period. 2010 is older than 前年, which is 2014 when today is
        // 2016-01-01.
        QTest::newRow("older year: no year item") << days("2010-02-01", "2010-02-28") << -1 << 1;
        // 2017 is later than today's year. No item counted from today reaches it, so the year list
        // shows no selection.
        QTest::newRow("next year: no year item")
            << days("2017-01-01", "2017-12-31") << -1 << int(MonthItem::Whole);
        // January 1 to 30 is not a whole month. The month list shows nothing, while 2016 still
        // matches 今年.
        QTest::newRow("part of a month: no month item")
            << days("2016-01-01", "2016-01-30") << int(YearItem::ThisYear) << -1;
        // June to December is neither a month nor a half of the year.
        QTest::newRow("June to December: no month item")
            << days("2016-06-01", "2016-12-31") << int(YearItem::ThisYear) << -1;
    }
    void selection() {
        QFETCH(ListPeriod, shown);
        QFETCH(int, yearItem);
        QFETCH(int, monthItem);
        // Today is fixed at 2016-01-01 for every row, matching the note in selection_data.
        QCOMPARE(selectionOf(shown, d("2016-01-01")), (ListSelection{yearItem, monthItem}));
    }
};

// Runs the tests without constructing an application object, since only dates and strings are
// involved.
QTEST_APPLESS_MAIN(TestListPeriod)
#include "tst_listperiod.moc"
