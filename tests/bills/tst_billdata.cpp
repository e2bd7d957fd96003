// Line arithmetic of trade bills.
#include "bills/BillData.h"

#include <QTest>

using zv::Money;
using namespace zv::bills;

class TestBillData : public QObject {
    Q_OBJECT

private slots:
    // Each row gives quantity, price and discount as decimal text. Money::parse reads them, so no
    // value goes through a double before tradeLineAmounts sees it. The expected discounted price
    // and amount are also text, compared exactly at the given decimal counts.
    void tradeLine_data() {
        QTest::addColumn<QString>("qty");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<int>("priceDecimals");
        QTest::addColumn<int>("moneyDecimals");
        QTest::addColumn<QString>("discounted");
        QTest::addColumn<QString>("amount");
        QTest::newRow("discount 0.9") << "3"
                                      << "10"
                                      << "0.9" << 2 << 2 << "9"
                                      << "27";
        // The amount is computed from the discounted price as shown.
        QTest::newRow("discount 0.333") << "3"
                                        << "10"
                                        << "0.333" << 2 << 2 << "3.33"
                                        << "9.99";
        // Exact products: 0.125 x 0.9999 = 0.12498750 shows 0.12, never 0.13 by rounding twice.
        QTest::newRow("no double rounding") << "1"
                                            << "0.125"
                                            << "0.9999" << 2 << 2 << "0.12"
                                            << "0.12";
        // A negative quantity: the discounted price 0.125 rounds up to 0.13, and the amount is -1
        // x 0.13 = -0.13, so the sign comes only from the quantity.
        QTest::newRow("half away from zero") << "-1"
                                             << "0.125"
                                             << "1" << 2 << 2 << "0.13"
                                             << "-0.13";
        // 2.5 x 1.2345 = 3.08625, which rounds to 3.0863 at four money decimals.
        QTest::newRow("four decimals") << "2.5"
                                       << "1.2345"
                                       << "1" << 4 << 4 << "1.2345"
                                       << "3.0863";
        // At zero decimals the price 10.5 first becomes 11, so the amount is 3 x 11 = 33, not 3 x
        // 10.5 = 31.5 rounded.
        QTest::newRow("whole units") << "3"
                                     << "10.5"
                                     << "1" << 0 << 0 << "11"
                                     << "33";
    }

    void tradeLine() {
        QFETCH(QString, qty);
        QFETCH(QString, price);
        QFETCH(QString, discount);
        QFETCH(int, priceDecimals);
        QFETCH(int, moneyDecimals);
        QFETCH(QString, discounted);
        QFETCH(QString, amount);
        // The parse results are dereferenced unchecked, so every row must hold text that
        // Money::parse accepts.
        const TradeLineAmounts a = tradeLineAmounts(*Money::parse(qty), *Money::parse(price),
                                                    *Money::parse(discount), priceDecimals, moneyDecimals);
        QCOMPARE(a.discountedPrice, *Money::parse(discounted));
        QCOMPARE(a.amount, *Money::parse(amount));
    }
};

QTEST_GUILESS_MAIN(TestBillData)
#include "tst_billdata.moc"
