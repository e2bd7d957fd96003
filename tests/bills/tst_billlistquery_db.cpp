// The bill list query on both engines: the period of each list item, the field search, the audit and
// invoice filters, the footer sums and computed columns, refused fields and the settlement check.
#include "BillFixtures.h"
#include "TestSupport.h"
#include "bills/BillListQuery.h"

#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

using namespace zv;
using namespace zv::bills;

// Registers ListPeriod with Qt's meta-type system so the QTest data columns in periods_data can
// hold it and QFETCH can take it back out in periods().
Q_DECLARE_METATYPE(zv::bills::ListPeriod)

namespace {

// Dereferences the lookup result with no check, so only codes the schema knows may be passed;
// every caller here passes a fixed kind code.
const schema::BillKind& kind(const char* code) {
    return *schema::billKindByCode(QString::fromLatin1(code));
}

// One purchase-in bill: number, stored date-time, amount, discount, paid, audited, invoice number.
struct Bill {
    const char* code;
    const char* when;
    // Amount, discount and paid are decimal text that zvbills::money turns into money values at
    // insert time, so the footer sums below can be compared as exact strings.
    const char* amount;
    const char* discount;
    const char* paid;
    bool audited;
    // An empty invoice text also stores IsFp false and any other text stores it true, so JH.02,
    // JH.03 and JH.05 are the invoiced bills.
    const char* invoice;
    const char* note;
};

// Two years of bills around the ends of months, halves and years; amounts chosen so that each period's
// footer is a distinct exact sum.
const Bill kBills[] = {
    {"JH.01", "2015-02-28 23:59:59", "100.0001", "0", "0", true, "", "普通"},
    {"JH.02", "2015-03-01 00:00:00", "200.0010", "10", "50", false, "FP-1", "100%纯"},
    {"JH.03", "2015-06-30 23:59:00", "300.0100", "0", "300.01", true, "FP-2", "a_b"},
    {"JH.04", "2015-07-01 00:00:00", "400.1000", "0.5", "0", false, "", "axb"},
    {"JH.05", "2015-12-31 23:59:00", "500", "0", "0", true, "FP-3", "O'Brien"},
    {"JH.06", "2016-01-01 00:00:00", "600", "0", "0", false, "", "x"},
    {"JH.07", "2016-02-29 23:59:00", "700", "0", "0", true, "", "x"},
    {"JH.10", "2016-03-01 00:00:00", "800", "0", "0", false, "", "x"},
};

}  // namespace

class TestBillListQuery : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // Opened once in initTestCase and shared by every slot, so rows one slot adds (SXSK, SXSK_2,
    // SPRK) stay visible to the slots that run after it.
    std::unique_ptr<Db> db;

    // The numbers the search finds, in the list's order.
    QStringList codes(const BillSearch& search, const char* kindCode = "CKJH") {
        // Builds the list's SQL for this connection's dialect and the search, then runs it; the
        // returned order is the query's own, and the expected lists follow it.
        const Select s = BillListQuery(kind(kindCode)).select(db->dialect(), search);
        QSqlQuery q = s.run(*db);
        QStringList out;
        while (q.next()) out << q.value(QStringLiteral("BillCode")).toString();
        return out;
    }

private slots:
    // Runs once before all slots: a fresh database, the bill schema from createSet, then the eight
    // kBills rows inserted into CKJH under one fixed operator name.
    void initTestCase() {
        db = zvtest::openFreshDb(dir);
        zvbills::createSet(*db);
        for (const Bill& b : kBills) {
            const QString paid = QString::fromLatin1(b.paid);
            // Values bind to the placeholders in column order; IsFp comes from whether the invoice
            // text is empty, not from a field of its own.
            db->exec(
                QStringLiteral("INSERT INTO CKJH (BillCode, dDate, BillMoney, NotGetMoney, GetedMoney, IsSH, "
                               "IsFp, FpCode, JhNote, JhMan) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {QString::fromLatin1(b.code),
                 sqlv::dateTime(QDateTime::fromString(QString::fromLatin1(b.when), Qt::ISODate)),
                 sqlv::money(zvbills::money(QString::fromLatin1(b.amount))),
                 sqlv::money(zvbills::money(QString::fromLatin1(b.discount))),
                 sqlv::money(zvbills::money(paid)), sqlv::boolean(b.audited), sqlv::boolean(*b.invoice != 0),
                 QString::fromUtf8(b.invoice), QString::fromUtf8(b.note), QStringLiteral("张三")});
        }
    }

    // Each item's period holds the bills dated on its last day, also late in the evening, and none of
    // the next period's first day.
    void periods_data() {
        QTest::addColumn<ListPeriod>("period");
        QTest::addColumn<QStringList>("codes");
        // A fixed today of 15 March 2016 keeps the rows independent of the real date: ThisYear
        // gives 2016 and LastYear gives 2015.
        const QDate today(2016, 3, 15);
        const ListPeriod y2015 = yearItemPeriod(YearItem::LastYear, today, monthOf(today));
        const ListPeriod y2016 = yearItemPeriod(YearItem::ThisYear, today, monthOf(today));
        QTest::newRow("今年") << y2016 << QStringList{"JH.06", "JH.07", "JH.10"};
        QTest::newRow("去年") << y2015 << QStringList{"JH.01", "JH.02", "JH.03", "JH.04", "JH.05"};
        // With both today and the shown year in 2016, 前年 falls in 2014, where no bill lies.
        QTest::newRow("前年") << yearItemPeriod(YearItem::YearBeforeLast, today, y2016) << QStringList{};
        // Next is taken from the shown year 2015, giving 2016 and its three bills.
        QTest::newRow("下一年 from 2015")
            << yearItemPeriod(YearItem::Next, today, y2015) << QStringList{"JH.06", "JH.07", "JH.10"};
        // Month items count from zero, so index 1 is February; JH.01 at 23:59:59 on the 28th is
        // inside, while JH.02 at midnight on 1 March is not.
        QTest::newRow("2月份 2015") << monthItemPeriod(1, y2015) << QStringList{"JH.01"};
        QTest::newRow("3月份 2015") << monthItemPeriod(2, y2015) << QStringList{"JH.02"};
        // 2016 is a leap year, so February ends on the 29th and JH.07 at 23:59 that day still
        // belongs to it.
        QTest::newRow("2月份 2016, leap") << monthItemPeriod(1, y2016) << QStringList{"JH.07"};
        // The first half ends on 30 June, so JH.03 at 23:59 is inside and JH.04 at midnight on 1
        // July goes to the second half.
        QTest::newRow("上半年 2015") << monthItemPeriod(int(MonthItem::FirstHalf), y2015)
                                     << QStringList{"JH.01", "JH.02", "JH.03"};
        QTest::newRow("下半年 2015") << monthItemPeriod(int(MonthItem::SecondHalf), y2015)
                                     << QStringList{"JH.04", "JH.05"};
        QTest::newRow("12月份 2015") << monthItemPeriod(11, y2015) << QStringList{"JH.05"};
        // monthOf(today) gives March 2016, which holds JH.10 only.
        QTest::newRow("opening month") << BillSearch::monthOf(today).period << QStringList{"JH.10"};
    }
    // Only the period is set; the expected lists show that the other search members, left at their
    // defaults, filter nothing.
    void periods() {
        QFETCH(ListPeriod, period);
        QFETCH(QStringList, codes);
        BillSearch s;
        s.period = period;
        QCOMPARE(this->codes(s), codes);
    }

    // Field search: contains finds the text anywhere, with '%', '_' and quotes as themselves; exact finds
    // equal values only; a blank value searches nothing.
    void fieldSearch_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("exact");
        QTest::addColumn<QStringList>("codes");
        // Rows search the whole of 2015, set in fieldSearch, so at most five bills qualify, and
        // each of their numbers contains a 0.
        QTest::newRow("contains 0") << "BillCode"
                                    << "0" << false
                                    << QStringList{"JH.01", "JH.02", "JH.03", "JH.04", "JH.05"};
        QTest::newRow("exact number") << "BillCode"
                                      << "JH.03" << true << QStringList{"JH.03"};
        // Exact compares whole values, so the prefix JH.0 matches no number.
        QTest::newRow("exact part finds none") << "BillCode"
                                               << "JH.0" << true << QStringList{};
        // A value of two blanks counts as blank, so no field filter applies and the whole period
        // is listed.
        QTest::newRow("blank value: whole period")
            << "BillCode"
            << "  " << true << QStringList{"JH.01", "JH.02", "JH.03", "JH.04", "JH.05"};
        QTest::newRow("% literal") << "JhNote"
                                   << "0%" << false << QStringList{"JH.02"};
        // Taken as a wildcard, '_' would also match axb of JH.04; only a_b matches when it is
        // literal.
        QTest::newRow("_ literal") << "JhNote"
                                   << "a_" << false << QStringList{"JH.03"};
        // The quote must reach the database as data; O'B finds O'Brien.
        QTest::newRow("quote literal") << "JhNote"
                                       << "O'B" << false << QStringList{"JH.05"};
        QTest::newRow("exact with quote") << "JhNote"
                                          << "O'Brien" << true << QStringList{"JH.05"};
        QTest::newRow("invoice number") << "FpCode"
                                        << "FP" << false << QStringList{"JH.02", "JH.03", "JH.05"};
        // The field name is accepted in another case and still searches JhNote.
        QTest::newRow("field in other case") << "jhnote"
                                             << "axb" << true << QStringList{"JH.04"};
    }
    void fieldSearch() {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(bool, exact);
        QFETCH(QStringList, codes);
        BillSearch s = BillSearch::monthOf(QDate(2015, 6, 1));
        // The Whole item widens the June period to the whole of 2015.
        s.period = monthItemPeriod(int(MonthItem::Whole), s.period);
        s.field = field;
        s.value = value;
        s.exact = exact;
        QCOMPARE(this->codes(s), codes);
    }

    // The audit and invoice radios; an audit choice drops the invoice filter, an invoice choice keeps
    // the audit filter.
    void radios() {
        BillSearch s = BillSearch::monthOf(QDate(2015, 6, 1));
        s.period = monthItemPeriod(int(MonthItem::Whole), s.period);
        s.chooseAudit(AuditState::Audited);
        QCOMPARE(codes(s), (QStringList{"JH.01", "JH.03", "JH.05"}));
        // The invoice choice keeps Audited, so JH.01, audited but without an invoice, drops out.
        s.chooseInvoice(InvoiceFilter::Invoiced);
        QCOMPARE(codes(s), (QStringList{"JH.03", "JH.05"}));
        // Choosing Draft resets the invoice filter to Any, so uninvoiced JH.04 appears again
        // beside JH.02.
        s.chooseAudit(AuditState::Draft);
        QCOMPARE(s.invoice, InvoiceFilter::Any);
        QCOMPARE(codes(s), (QStringList{"JH.02", "JH.04"}));
        s.chooseInvoice(InvoiceFilter::NotInvoiced);
        QCOMPARE(codes(s), (QStringList{"JH.04"}));
        // Audit All, then NotInvoiced, gives the two bills without an invoice number, JH.01 and
        // JH.04.
        s.chooseAudit(AuditState::All);
        s.chooseInvoice(InvoiceFilter::NotInvoiced);
        QCOMPARE(codes(s), (QStringList{"JH.01", "JH.04"}));
    }

    // Computed columns per row and exact footer sums by title.
    void computedAndFooter() {
        BillSearch s;
        // Whole widens the January 2015 period to the whole of 2015, matching the five expected
        // rows.
        s.period = monthItemPeriod(int(MonthItem::Whole), ListPeriod{QDate(2015, 1, 1), QDate(2015, 2, 1)});
        const BillListQuery list(kind("CKJH"));
        const Select sel = list.select(db->dialect(), s);
        QSqlQuery q = sel.run(*db);
        QStringList rows;
        while (q.next())
            rows << q.value(QStringLiteral("BillCode")).toString() + u' ' +
                        sqlv::toMoney(q.value(QStringLiteral("GetPay"))).toString() + u' ' +
                        sqlv::toMoney(q.value(QStringLiteral("NoPay"))).toString();
        // GetPay is the amount less the discount and NoPay is that less the paid sum, e.g. JH.02:
        // 200.001 − 10 = 190.001, then − 50 = 140.001; JH.04: 400.1 − 0.5 = 399.6.
        QCOMPARE(rows, (QStringList{"JH.01 100.0001 100.0001", "JH.02 190.001 140.001", "JH.03 300.01 0",
                                    "JH.04 399.6 399.6", "JH.05 500 500"}));
        QStringList footer;
        for (const auto& [title, sum] : list.footer(*db, sel)) footer << title + u'=' + sum.toString();
        // Amounts 100.0001 + 200.001 + 300.01 + 400.1 + 500 = 1500.1111; less 10.5 discount gives
        // 1489.6111; less 350.01 paid gives 1139.6011. No row set a quantity, and its expected sum
        // is 0.
        QCOMPARE(footer, (QStringList{"单据金额=1500.1111", "优惠金额=10.5", "本单应付=1489.6111",
                                      "已付金额=350.01", "未付金额=1139.6011", "单据数量=0"}));
        // Computed columns cannot be sorted, and the name check ignores case ("getpay").
        QVERIFY(!list.sortable(QStringLiteral("getpay")));
        QVERIFY(!list.sortable(QStringLiteral("NoPay")));
        QVERIFY(list.sortable(QStringLiteral("BillMoney")));
    }

    // Fields outside the kind's search fields, and the invoice filter of a kind without invoices, are
    // refused before any SQL runs.
    void refused() {
        const BillListQuery list(kind("CKJH"));
        BillSearch s = BillSearch::monthOf(QDate(2015, 6, 1));
        // A money column, a flag, an injected statement and an unknown name all lie outside CKJH's
        // search fields; select throws FieldError for each.
        for (const char* field : {"BillMoney", "IsSH", "BillCode; DROP TABLE CKJH", "NoSuchColumn"}) {
            s.field = QString::fromLatin1(field);
            s.value = QStringLiteral("1");
            QVERIFY_THROWS_EXCEPTION(FieldError, list.select(db->dialect(), s));
        }
        // For YSYF the constructor itself throws, before any search is built.
        QVERIFY_THROWS_EXCEPTION(FieldError, BillListQuery(kind("YSYF")));
    }

    // A sales bill named by a receipt line is settled, whatever blanks surround the number.
    void settlement() {
        // A draft receipt header, IsSH 0, is enough for the check that follows.
        db->exec(QStringLiteral("INSERT INTO SXSK (BillCode, dDate, IsSH) VALUES ('SK.1', ?, 0)"),
                 {sqlv::date(QDate(2015, 3, 1))});
        db->exec(
            QStringLiteral("INSERT INTO SXSK_2 (BillCode, SH, BusBillCode, BillType) VALUES ('SK.1', 1, "
                           "'SX.20150301-00001', '销售出货单')"));
        // The blanks around the number are trimmed before it is compared with BusBillCode.
        QVERIFY(isSettled(*db, kind("SXCH"), QStringLiteral(" SX.20150301-00001 ")));
        QVERIFY(!isSettled(*db, kind("SXCH"), QStringLiteral("SX.20150301-00002")));
        // The same number does not count as settled under a purchase kind or a stock-in kind.
        QVERIFY(!isSettled(*db, kind("CKJH"), QStringLiteral("SX.20150301-00001")));
        QVERIFY(!isSettled(*db, kind("SPRK"), QStringLiteral("SX.20150301-00001")));
    }

    // Every kind with a list page has every text its list shows.
    void everyListText() {
        for (const schema::BillKind& k : schema::billKinds()) {
            // Kinds without a list form are skipped.
            if (k.listForm.isEmpty()) continue;
            // missingListTexts runs a second time only to build the failure message.
            QVERIFY2(missingListTexts(k).isEmpty(),
                     qPrintable(k.code + QStringLiteral(": ") + missingListTexts(k).join(u',')));
        }
        // A copy of SXCH with its settled text emptied must report exactly that one missing name.
        schema::BillKind bare = kind("SXCH");
        bare.texts.settled = {};
        QCOMPARE(missingListTexts(bare), QStringList{QStringLiteral("settled")});
    }

    // Every list names a column for every footer title, and every column and search field exists in the
    // kind's table: the whole list runs, searched by each field in turn, on both engines.
    void listsComplete_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("searchFields");
        QTest::addColumn<int>("footers");
        for (const char* code : {"CKJH", "CKTH", "SXCH", "SXTH"})
            QTest::newRow(code) << QString::fromLatin1(code) << 26 << 10 << 6;
        QTest::newRow("SPRK") << "SPRK" << 14 << 3 << 2;
        QTest::newRow("SPCK") << "SPCK" << 14 << 3 << 2;
        // The stock-count list has no footer at all.
        QTest::newRow("KCPD") << "KCPD" << 11 << 2 << 0;
        QTest::newRow("SRDJ") << "SRDJ" << 15 << 2 << 1;
        QTest::newRow("ZCDJ") << "ZCDJ" << 15 << 2 << 1;
        QTest::newRow("SXSK") << "SXSK" << 17 << 4 << 1;
        QTest::newRow("JHFK") << "JHFK" << 17 << 4 << 1;
    }
    void listsComplete() {
        QFETCH(QString, code);
        QFETCH(int, columns);
        QFETCH(int, searchFields);
        QFETCH(int, footers);
        const schema::BillKind& k = *schema::billKindByCode(code);
        QCOMPARE(k.listColumns.size(), columns);
        QCOMPARE(k.searchFields.size(), searchFields);
        QCOMPARE(k.footerTitles.size(), footers);
        for (const QString& title : k.footerTitles) {
            bool found = false;
            // A footer title counts only if a column carries exactly the same title.
            for (const ListColumn& c : k.listColumns) found = found || c.title == title;
            QVERIFY2(found, qPrintable(k.code + u' ' + title));
        }
        const BillListQuery list(k);
        BillSearch s;
        // No bill is dated in 2030, so the query returns no rows, but its record still names every
        // selected column.
        s.period = monthOf(QDate(2030, 1, 1));
        QSqlQuery all = list.select(db->dialect(), s).run(*db);
        for (const ListColumn& c : k.listColumns)
            QVERIFY2(all.record().indexOf(c.field) >= 0, qPrintable(k.code + u' ' + c.field));
        for (const Field& f : k.searchFields) {
            s.field = f.column;
            s.value = QStringLiteral("x");
            // No bill lies in 2030, so the list is expected empty; each search field must still
            // pass the field check and run as SQL.
            QCOMPARE(codes(s, k.code.toLatin1().constData()), QStringList{});
        }
        // The footer is built while the last search field is still set and must have as many sums
        // as the kind has footer titles.
        QCOMPARE(list.footer(*db, list.select(db->dialect(), s)).size(), footers);
    }

    // A stock-in list: searched by its movement type, with exact amount and quantity sums in the footer
    // and no computed columns.
    void stockInFooter() {
        struct In {
            const char* code;
            const char* when;
            const char* type;
            const char* amount;
            const char* qty;
        };
        // RK.03 at 23:59:59 on 31 May is still in May; RK.04 at midnight on 1 June falls outside
        // the month.
        const In bills[] = {{"RK.01", "2017-05-01 00:00:00", "赠品入库", "10.0001", "1.5"},
                            {"RK.02", "2017-05-31 23:59:00", "调拨入库", "200.1", "2.25"},
                            {"RK.03", "2017-05-31 23:59:59", "赠品入库", "0.0009", "0.0001"},
                            {"RK.04", "2017-06-01 00:00:00", "赠品入库", "999", "9"}};
        for (const In& b : bills)
            db->exec(QStringLiteral("INSERT INTO SPRK (BillCode, dDate, InOutType, BillMoney, BillQty, IsSH) "
                                    "VALUES (?, ?, ?, ?, ?, ?)"),
                     {QString::fromLatin1(b.code),
                      sqlv::dateTime(QDateTime::fromString(QString::fromLatin1(b.when), Qt::ISODate)),
                      QString::fromUtf8(b.type), sqlv::money(zvbills::money(QString::fromLatin1(b.amount))),
                      sqlv::money(zvbills::money(QString::fromLatin1(b.qty))), sqlv::boolean(false)});
        const BillListQuery list(kind("SPRK"));
        BillSearch s = BillSearch::monthOf(QDate(2017, 5, 10));
        QCOMPARE(codes(s, "SPRK"), (QStringList{"RK.01", "RK.02", "RK.03"}));
        auto footer = [&] {
            QStringList out;
            for (const auto& [title, sum] : list.footer(*db, list.select(db->dialect(), s)))
                out << title + u'=' + sum.toString();
            return out;
        };
        // 10.0001 + 200.1 + 0.0009 = 210.101, and quantities 1.5 + 2.25 + 0.0001 = 3.7501.
        QCOMPARE(footer(), (QStringList{"单据金额=210.101", "单据数量=3.7501"}));
        s.field = QStringLiteral("InOutType");
        s.value = QStringLiteral("赠品");
        QCOMPARE(codes(s, "SPRK"), (QStringList{"RK.01", "RK.03"}));
        // Only RK.01 and RK.03 contain 赠品: 10.0001 + 0.0009 = 10.001, and 1.5 + 0.0001 = 1.5001.
        QCOMPARE(footer(), (QStringList{"单据金额=10.001", "单据数量=1.5001"}));
        // The stock-in list selects no GetPay column at all.
        QVERIFY(list.select(db->dialect(), s).run(*db).record().indexOf(QStringLiteral("GetPay")) < 0);
        QVERIFY(list.sortable(QStringLiteral("BillQty")));
    }
};

// Runs the slots without a widget application; nothing in these tests opens a window.
QTEST_GUILESS_MAIN(TestBillListQuery)
#include "tst_billlistquery_db.moc"
