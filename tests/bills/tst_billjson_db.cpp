// Bills as JSON: a stored bill written out reads back as the same draft, and a file that cannot become
// a draft is refused with the place and the fault.
#include "BillFixtures.h"
#include "TestSupport.h"
#include "bills/BillActions.h"
#include "bills/BillJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

using namespace zv;
using namespace zv::bills;

class TestBillJson : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    std::unique_ptr<Db> db;
    std::unique_ptr<BillActions> actions;
    std::optional<Operator> admin;

private slots:
    void initTestCase() {
        db = zvtest::openFreshDb(dir);
        zvbills::createSet(*db);
        actions = std::make_unique<BillActions>(*db, zvbills::testNumbers(*db));
        admin = Operator::load(*db, QStringLiteral("admin"));
        QVERIFY(admin);
    }

    // Written out and read back, a bill saves as a bill with the same values: exact amounts (more
    // decimals than a double keeps at that size), texts, dates, flags and line numbers.
    void roundTrip() {
        BillDraft d = zvbills::draftOf(QStringLiteral("CKJH"),
                                       {QStringLiteral("unit=K002"), QStringLiteral("discount=0.0001")});
        for (int i = 0; i < 2; ++i) {
            BillLine l;
            l.sh = i == 0 ? 3 : 7;
            l.values.setText(QStringLiteral("SpCode"), QStringLiteral("S00%1").arg(i + 1));
            l.values.setText(QStringLiteral("SpName"), QStringLiteral("商品\"引号\"\t制表"));
            l.values.setMoney(QStringLiteral("SpQty"), zvbills::money(QStringLiteral("123456789012.3456")));
            l.values.setMoney(QStringLiteral("SpPrice"), zvbills::money(QStringLiteral("0.0001")));
            l.values.setMoney(QStringLiteral("JK"), zvbills::money(QStringLiteral("1")));
            l.values.setMoney(QStringLiteral("JKPrice"), zvbills::money(QStringLiteral("0.0001")));
            l.values.setMoney(QStringLiteral("SpMoney"), zvbills::money(QStringLiteral("12345678.9012")));
            d.lines << l;
        }
        d.header.setText(QStringLiteral("FpCode"), QStringLiteral("FP-1"));
        const ActionResult first = actions->add(*admin, QStringLiteral("CKJH"), d);
        QVERIFY2(first.ok(), qPrintable(first.text()));
        const auto stored = actions->repository().load(QStringLiteral("CKJH"), first.billCode);
        QVERIFY(stored);

        const QJsonObject json = billToJson(*stored);
        QCOMPARE(json.value(QStringLiteral("kind")).toString(), QStringLiteral("CKJH"));
        QCOMPARE(
            json.value(QStringLiteral("header")).toObject().value(QStringLiteral("BillMoney")).toString(),
            QStringLiteral("24691357.8024"));
        QCOMPARE(json.value(QStringLiteral("header")).toObject().value(QStringLiteral("IsFp")).toBool(),
                 true);
        const QJsonArray lines = json.value(QStringLiteral("lines")).toArray();
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.at(1).toObject().value(QStringLiteral("SH")).toInt(), 7);
        QCOMPARE(lines.at(0).toObject().value(QStringLiteral("SpQty")).toString(),
                 QStringLiteral("123456789012.3456"));

        // The draft part of the stored bill (the columns the repository owns left out) saves again.
        QJsonObject header;
        for (const char* c : {"dDate", "JhMan", "JhNote", "UnitCode", "TheUnit", "NotGetMoney", "FpCode"})
            header.insert(QString::fromLatin1(c),
                          json.value(QStringLiteral("header")).toObject().value(QString::fromLatin1(c)));
        QJsonArray back;
        for (const QJsonValue& v : lines) {
            QJsonObject l = v.toObject();
            l.remove(QStringLiteral("BillCode"));
            l.remove(QStringLiteral("IsSH"));
            l.remove(QStringLiteral("SHMan"));
            back.append(l);
        }
        const QByteArray file =
            QJsonDocument(QJsonObject{{QStringLiteral("header"), header}, {QStringLiteral("lines"), back}})
                .toJson();
        const BillDraft again = draftFromJson(*schema::billKindByCode(QStringLiteral("CKJH")), file);
        QCOMPARE(again.lines.size(), 2);
        QCOMPARE(again.lines.at(1).sh, 7);
        QCOMPARE(again.lines.at(0).values.text(QStringLiteral("SpName")),
                 QStringLiteral("商品\"引号\"\t制表"));
        QCOMPARE(again.header.date(QStringLiteral("dDate")), QDate(2024, 3, 1));
        const ActionResult second = actions->add(*admin, QStringLiteral("CKJH"), again);
        QVERIFY2(second.ok(), qPrintable(second.text()));
        const auto copy = actions->repository().load(QStringLiteral("CKJH"), second.billCode);
        QCOMPARE(copy->header.money(QStringLiteral("BillMoney")),
                 stored->header.money(QStringLiteral("BillMoney")));
        QCOMPARE(copy->header.money(QStringLiteral("NotGetMoney")), zvbills::money(QStringLiteral("0.0001")));
        QCOMPARE(copy->lines.at(0).values.money(QStringLiteral("SpQty")),
                 zvbills::money(QStringLiteral("123456789012.3456")));
    }

    // A file that cannot become a draft names the place and the fault; nothing is guessed.
    void refusals_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("expected");
        QTest::newRow("not json") << QByteArray("{\"header\": ") << QStringLiteral("不是有效的 JSON");
        QTest::newRow("array") << QByteArray("[]") << QStringLiteral("最外层应为对象");
        QTest::newRow("no header") << QByteArray("{\"lines\": []}") << QStringLiteral("header：缺少表头");
        QTest::newRow("unknown column") << QByteArray("{\"header\": {\"Bogus\": 1}}")
                                        << QStringLiteral("header.Bogus：表 CKJH 中没有这一列");
        QTest::newRow("bad amount") << QByteArray("{\"header\": {}, \"lines\": [{\"SpQty\": \"1.2.3\"}]}")
                                    << QStringLiteral("lines[0].SpQty：“1.2.3”不是有效的数字");
        QTest::newRow("too many digits")
            << QByteArray("{\"header\": {}, \"lines\": [{\"SpQty\": 1234567890.1234567}]}")
            << QStringLiteral("lines[0].SpQty：数字的有效位数超过 15 位");
        QTest::newRow("bad date") << QByteArray("{\"header\": {\"dDate\": \"2024-02-30\"}}")
                                  << QStringLiteral("header.dDate：“2024-02-30”不是有效的日期");
        QTest::newRow("flag as text") << QByteArray("{\"header\": {\"IsFp\": \"yes\"}}")
                                      << QStringLiteral("header.IsFp：应为 true 或 false");
        QTest::newRow("line number") << QByteArray("{\"header\": {}, \"lines\": [{\"SH\": 1.5}]}")
                                     << QStringLiteral("lines[0].SH：行号应为正整数");
        QTest::newRow("lines not array")
            << QByteArray("{\"header\": {}, \"lines\": {}}") << QStringLiteral("lines：应为数组");
    }
    void refusals() {
        QFETCH(QByteArray, file);
        QFETCH(QString, expected);
        try {
            draftFromJson(*schema::billKindByCode(QStringLiteral("CKJH")), file);
            QFAIL("accepted");
        } catch (const BillJsonError& e) {
            QVERIFY2(e.message().contains(expected), qPrintable(e.message()));
        }
    }

    // A JSON number is taken as written when a double holds it: 0.1 is 0.1, not 0.1000000000000000055.
    void numbersAsWritten() {
        const BillDraft d =
            draftFromJson(*schema::billKindByCode(QStringLiteral("CKJH")),
                          QByteArray("{\"header\": {\"NotGetMoney\": 0.1}, \"lines\": "
                                     "[{\"SpQty\": 3, \"SpPrice\": 19.99, \"SpCode\": 1001}]}"));
        QCOMPARE(d.header.money(QStringLiteral("NotGetMoney")), zvbills::money(QStringLiteral("0.1")));
        QCOMPARE(d.lines.at(0).values.money(QStringLiteral("SpPrice")),
                 zvbills::money(QStringLiteral("19.99")));
        QCOMPARE(d.lines.at(0).values.text(QStringLiteral("SpCode")), QStringLiteral("1001"));
        QCOMPARE(d.lines.at(0).sh, 0);
    }
};

QTEST_GUILESS_MAIN(TestBillJson)
#include "tst_billjson_db.moc"
