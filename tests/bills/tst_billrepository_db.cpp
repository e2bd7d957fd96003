// Saving, changing, deleting and loading bills of every kind through the bill repository.
#include "BillFixtures.h"
#include "TestSupport.h"
#include "app/AppPaths.h"
#include "app/Tdm.h"
#include "bills/PostingService.h"
#include "services/SysSettings.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace zv;
using namespace zv::bills;

namespace {
// The operator name every save in these tests runs under; roundTrip expects it back in OperMan,
// and in SHMan for the advance-payment and opening-receivable rows.
const QString kOperName = QStringLiteral("录入员");
}

// QTest calls init before and cleanup after every test function, and after every data row of the
// data-driven ones, so each case starts from a newly opened database with the fixture set loaded.
class TestBillRepository : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // Filled by init and dropped by cleanup; numbersFromTheDataModule moves it into the data
    // module, which leaves it empty until the next init, so count cannot be used after that move.
    std::unique_ptr<Db> db;
    // Taken anew in init because it is resolved against the database just opened; any operator
    // from an earlier test belongs to a database that is gone.
    zv::Operator oper;  // the administrator under kOperName

    // Reads the first value of a one-value query as an int; the tests use it to count header or
    // line rows and show that a refused or failed save wrote nothing.
    int count(const QString& sql, const QVariantList& binds = {}) { return db->scalar(sql, binds).toInt(); }

    // An audited sales-out of K001 for receipts to settle.
    QString auditedSale(BillRepository& repo, const QString& unit = QStringLiteral("K001")) {
        // The one line of the draft is S001, quantity 1, amount 100; the code under test assigns
        // the bill number, so the saved code is taken from the result.
        const SaveResult r =
            repo.saveNew(QStringLiteral("SXCH"),
                         zvbills::draftOf(QStringLiteral("SXCH"), {"unit=" + unit, "S001:1:100"}), oper);
        // Receipts accept only audited bills (see settledBills), so the sale is audited on the
        // same connection before its code is handed out.
        PostingService(*db).audit(QStringLiteral("SXCH"), r.billCode, oper);
        return r.billCode;
    }

private slots:
    // Each test gets a new database inside the shared temporary directory; createSet must run
    // before operatorNamed, which looks the operator up in it.
    void init() {
        db = zvtest::openFreshDb(dir);
        zvbills::createSet(*db);
        oper = zvbills::operatorNamed(*db, kOperName);
    }
    // Closing the connection here ends each test; after numbersFromTheDataModule the pointer is
    // already empty and reset does nothing.
    void cleanup() { db.reset(); }

    // Options are either column=value settings or line specs of code:quantity:amount; the amount
    // is the line's money and the price is derived from it, e.g. S002:1.5:30.0001 gives 30.0001 /
    // 1.5 = 20.0000667, stored as 20.0001.
    void roundTrip_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QStringList>("expected");  // header column=text, or lineN.column=text

        // BillMoney 50.0001 is 20 + 30.0001 and BillQty 3.5 is 2 + 1.5; both are totals the
        // repository computes, because the draft never sets them.
        QTest::newRow("purchase-in")
            << "CKJH" << QStringList{"unit=K002", "discount=5", "S001:2:20", "S002:1.5:30.0001"} << "JH."
            << QStringList{"BillMoney=50.0001", "BillQty=3.5",     "NotGetMoney=5",
                           "GetedMoney=0",      "IsSH=0",          "SHMan=",
                           "UnitCode=K002",     "line2.SpQty=1.5", "line2.SpPrice=20.0001"};
        QTest::newRow("sales return")
            << "SXTH" << QStringList{"unit=K001", "S003:0.0001:0.01"} << "ST."
            << QStringList{"BillMoney=0.01", "BillQty=0.0001", "line1.SpQty=0.0001"};
        // Both lines use S001 and are kept as separate lines: 36 + 12 = 48 and 3 + 1 = 4.
        QTest::newRow("other stock-out") << "SPCK" << QStringList{"S001:3:36", "S001:1:12"} << "CK."
                                         << QStringList{"BillMoney=48", "BillQty=4", "line2.SpCode=S001"};
        // For a stock-take the two numbers are the counted and the system quantity, and SpQty
        // stores their difference: 10 − 12 = −2 and 7.5 − 2 = 5.5.
        QTest::newRow("stock-take") << "KCPD" << QStringList{"S001:10:12", "S002:7.5:2"} << "PD."
                                    << QStringList{"line1.SpQty=-2", "line2.SpQty=5.5", "line1.SpSysQty=12"};
        // Fee lines are name:amount, and a negative amount is allowed: 100 + (−0.5) = 99.5.
        QTest::newRow("expense") << "ZCDJ" << QStringList{"bank=2", "房租:100", "杂项:-0.5"} << "ZC."
                                 << QStringList{"BillMoney=99.5", "BankID=2", "line2.FeeMoney=-0.5"};
        // SALE stands for the audited sale made in roundTrip; the receipt total is 60 + (−10) =
        // 50, and each line records the text of the kind of bill it settles.
        QTest::newRow("receipt") << "SXSK" << QStringList{"unit=K001", "bank=1", "SALE:60", "SALE:-10"}
                                 << "SK."
                                 << QStringList{"GetedMoney=50", "IFYS=0", "line1.BillType=销售出货单",
                                                "line2.ThisGet=-10"};
        QTest::newRow("advance payment")
            << "YSYF" << QStringList{"type=2", "unit=K002", "bank=1", "money=300"} << "RF."
            << QStringList{"BillType=2", "yyMoney=300", "ISSH=0", "SHMan=录入员"};
        QTest::newRow("opening receivable")
            << "INIT" << QStringList{"type=1", "unit=K003", "money=1000"} << "YS."
            << QStringList{"BillMoney=1000", "GetedMoney=0", "IsSH=1", "SHMan=录入员"};
    }

    void roundTrip() {
        QFETCH(QString, kind);
        QFETCH(QStringList, options);
        QFETCH(QString, prefix);
        QFETCH(QStringList, expected);
        BillRepository repo(*db, zvbills::testNumbers(*db));
        const QString sale = auditedSale(repo);
        // The resolver turns the SALE placeholder into the real sale code and passes every other
        // reference through unchanged.
        const BillDraft draft = zvbills::draftOf(
            kind, options, [&](const QString& ref) { return ref == QLatin1String("SALE") ? sale : ref; });
        const SaveResult r = repo.saveNew(kind, draft, oper);
        QVERIFY(r.ok());
        // The prefix is escaped because it ends in a dot, which unescaped would match any
        // character; the rest expects the date 20240301 and a five-digit serial.
        QVERIFY2(QRegularExpression(QRegularExpression::escape(prefix) + QStringLiteral("20240301-\\d{5}"))
                     .match(r.billCode)
                     .hasMatch(),
                 qPrintable(r.billCode));
        const auto bill = repo.load(kind, r.billCode);
        QVERIFY(bill);
        // The handler column differs from kind to kind, so its name is read from the kind's schema
        // entry rather than written out here.
        const schema::BillKind* k = schema::billKindByCode(kind);
        QCOMPARE(bill->header.text(QStringLiteral("BillCode")), r.billCode);
        QCOMPARE(bill->header.text(k->handlerColumn), QStringLiteral("张三"));
        QCOMPARE(bill->header.date(QStringLiteral("dDate")), QDate(2024, 3, 1));
        QCOMPARE(bill->header.text(QStringLiteral("OperMan")), kOperName);
        // Lines must come back one for one: none dropped, merged or added by the save.
        QCOMPARE(bill->lines.size(), draft.lines.size());
        for (const QString& e : expected) {
            // Everything after the first '=' is the value, so "SHMan=" expects an empty text.
            const QString column = e.section(u'=', 0, 0);
            const QString value = e.section(u'=', 1);
            if (column.startsWith(QLatin1String("line"))) {
                // "line2.SpQty" gives mid(4) = "2.SpQty" and n = 2; expected lines are numbered
                // from 1, so line n is at index n − 1 and must carry sh = n.
                const int n = column.mid(4).section(u'.', 0, 0).toInt();
                QCOMPARE(bill->lines.at(n - 1).sh, n);
                QCOMPARE(bill->lines.at(n - 1).values.text(column.section(u'.', 1)), value);
            } else {
                QCOMPARE(bill->header.text(column), value);
            }
        }
    }

    // Lines come back in line-number order (10 after 9), keep their numbers with gaps, and unnumbered
    // lines follow the largest number so far.
    void lineNumbers() {
        // Every line gets SpCode S001 and quantity 1; only the line numbers vary.
        BillRepository repo(*db, zvbills::testNumbers(*db));
        BillDraft d = zvbills::draftOf(QStringLiteral("SPRK"), {});
        // 0 marks an unnumbered line; 11 is left out to show that gaps are kept.
        QList<int> given{3, 1, 2, 4, 5, 6, 7, 8, 9, 10, 12, 0};
        for (int sh : given) {
            BillLine l;
            l.sh = sh;
            l.values.setText(QStringLiteral("SpCode"), QStringLiteral("S001"))
                .setMoney(QStringLiteral("SpQty"), Money::fromUnits(1));
            d.lines << l;
        }
        const SaveResult r = repo.saveNew(QStringLiteral("SPRK"), d, oper);
        QVERIFY(r.ok());
        const auto bill = repo.load(QStringLiteral("SPRK"), r.billCode);
        QList<int> order;
        for (const BillLine& l : bill->lines) order << l.sh;
        // Sorted as numbers, so 10 follows 9; the unnumbered line gets 12 + 1 = 13, one past the
        // largest number given.
        QCOMPARE(order, (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13}));
        d.lines.last().sh = 12;
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, repo.saveNew(QStringLiteral("SPRK"), d, oper));
    }

    // A number another workstation stored meanwhile is never stored twice: the next one is drawn, a
    // bounded number of times.
    void numberCollision() {
        // The first save takes a number normally; its code is then handed out again on purpose.
        BillRepository plain(*db, zvbills::testNumbers(*db));
        const BillDraft d = zvbills::draftOf(QStringLiteral("CKJH"), {"unit=K002", "S001:1:10"});
        const QString taken = plain.saveNew(QStringLiteral("CKJH"), d, oper).billCode;

        int calls = 0;
        BillRepository stale(*db, [&](const QString& table, const QString& prefix) {
            // Returns the code already taken on the first call only and real numbers after it, so
            // exactly one retry is needed.
            return ++calls == 1 ? taken : zvbills::testNumbers(*db)(table, prefix);
        });
        const SaveResult r = stale.saveNew(QStringLiteral("CKJH"), d, oper);
        QVERIFY(r.ok());
        // Two calls show that the save drew one new number after the clash rather than giving up
        // or writing over the earlier bill.
        QCOMPARE(calls, 2);
        QVERIFY(r.billCode != taken);
        // The earlier bill still has its single line under that code, so the retry added no line
        // to it.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CKJH_2 WHERE BillCode = ?"), {taken}), 1);

        calls = 0;
        // Always returns the taken code, so every attempt clashes.
        BillRepository stuck(*db, [&](const QString&, const QString&) {
            ++calls;
            return taken;
        });
        // Once the attempts run out, the save throws DbError; the call count shows it tried
        // exactly kNumberAttempts times.
        QVERIFY_THROWS_EXCEPTION(DbError, stuck.saveNew(QStringLiteral("CKJH"), d, oper));
        QCOMPARE(calls, BillRepository::kNumberAttempts);
        // Only the two earlier bills remain, one header and one line each, so the failed save left
        // no partial rows.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CKJH")), 2);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CKJH_2")), 2);
    }

    // The program's wiring: numbers drawn by the data module on its own connection.
    void numbersFromTheDataModule() {
        AppPaths paths(dir.path());
        settings::Settings ini(dir.filePath(QStringLiteral("SysSet.ini")), paths.home());
        Tdm dm(paths, ini);
        // From here the connection belongs to the data module, and the repository works on it
        // through ADOCon.
        dm.setConnection(std::move(db));
        // With the date fixed, the expected codes below can be written out in full.
        dm.setToday([] { return QDate(2015, 3, 12); });
        BillRepository repo(dm.ADOCon(), [&dm](const QString& table, const QString& prefix) {
            // The number is drawn for the kind's header table and its BillCode column, so each
            // table keeps its own serial.
            return dm.GetBillCode(table, QStringLiteral("BillCode"), prefix);
        });
        const BillDraft sale = zvbills::draftOf(QStringLiteral("SXCH"), {"unit=K001", "S001:1:1"});
        QCOMPARE(repo.saveNew(QStringLiteral("SXCH"), sale, oper).billCode,
                 QStringLiteral("SX.20150312-00001"));
        QCOMPARE(repo.saveNew(QStringLiteral("SXCH"), sale, oper).billCode,
                 QStringLiteral("SX.20150312-00002"));
        // An advance payment is stored in a different table, so its serial starts again at 00001
        // beside the two sales.
        QCOMPARE(repo.saveNew(QStringLiteral("YSYF"),
                              zvbills::draftOf(QStringLiteral("YSYF"),
                                               {"type=2", "unit=K002", "bank=1", "money=5"}),
                              oper)
                     .billCode,
                 QStringLiteral("RF.20150312-00001"));
    }

    // A change replaces the lines and the totals and keeps the creation stamp; only drafts change
    // or go, and their lines go with them.
    void changeAndDelete() {
        BillRepository repo(*db, zvbills::testNumbers(*db));
        // The first version has three lines; the change below keeps only one of them, so leftover
        // lines would show.
        const QString code =
            repo.saveNew(QStringLiteral("CKJH"),
                         zvbills::draftOf(QStringLiteral("CKJH"),
                                          {"unit=K002", "S001:1:10", "S002:2:20", "S003:3:30"}),
                         oper)
                .billCode;
        const QDateTime created =
            repo.load(QStringLiteral("CKJH"), code)->header.dateTime(QStringLiteral("InputDate"));
        QVERIFY(created.isValid());
        // Saved under a different operator, so OperMan must change while InputDate stays as it
        // was.
        QVERIFY(repo.saveEdit(QStringLiteral("CKJH"), code,
                              zvbills::draftOf(QStringLiteral("CKJH"), {"unit=K001", "S003:5:55"}),
                              zvbills::operatorNamed(*db, QStringLiteral("改单员")))
                    .ok());
        auto bill = repo.load(QStringLiteral("CKJH"), code);
        QCOMPARE(bill->lines.size(), 1);
        QCOMPARE(bill->lines.first().values.text(QStringLiteral("SpCode")), QStringLiteral("S003"));
        // 55 is the amount of the single remaining line S003:5:55; the earlier total of 60 is
        // recomputed, not kept.
        QCOMPARE(bill->header.money(QStringLiteral("BillMoney")), Money::fromUnits(55));
        QCOMPARE(bill->header.text(QStringLiteral("UnitCode")), QStringLiteral("K001"));
        QCOMPARE(bill->header.text(QStringLiteral("OperMan")), QStringLiteral("改单员"));
        QCOMPARE(bill->header.dateTime(QStringLiteral("InputDate")), created);

        PostingService(*db).audit(QStringLiteral("CKJH"), code, oper);
        const BillDraft other = zvbills::draftOf(QStringLiteral("CKJH"), {"S001:1:1"});
        // Once the bill is audited, both edit and remove are refused with Audited, and the next
        // check shows that the lines are untouched.
        QCOMPARE(repo.saveEdit(QStringLiteral("CKJH"), code, other, oper).status, SaveStatus::Audited);
        QCOMPARE(repo.remove(QStringLiteral("CKJH"), code, oper).status, SaveStatus::Audited);
        QCOMPARE(repo.load(QStringLiteral("CKJH"), code)->lines.size(), 1);
        // Reversing the audit makes the bill a draft again, which can then be deleted.
        PostingService(*db).reverse(QStringLiteral("CKJH"), code, oper);
        QVERIFY(repo.remove(QStringLiteral("CKJH"), code, oper).ok());
        QVERIFY(!repo.load(QStringLiteral("CKJH"), code));
        // Deleting the header also removes its lines from CKJH_2.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CKJH_2 WHERE BillCode = ?"), {code}), 0);
        // A deleted code reports NotFound and does not throw.
        QCOMPARE(repo.saveEdit(QStringLiteral("CKJH"), code, other, oper).status, SaveStatus::NotFound);
        QCOMPARE(repo.remove(QStringLiteral("CKJH"), code, oper).status, SaveStatus::NotFound);
    }

    // Saving a receipt holds every bill it names: each must exist, be audited and belong to the
    // receipt's partner, and be of a kind the receipt settles. A refusal writes nothing, also on change.
    void settledBills_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("line");
        QTest::addColumn<SaveStatus>("status");
        // Line specs are reference:amount[:kind text]; SALE, DRAFT and OPEN are resolved to codes
        // made in settledBills, and any other reference is used as it stands.
        QTest::newRow("audited sale") << "SXSK"
                                      << "K001"
                                      << "SALE:100" << SaveStatus::Saved;
        QTest::newRow("missing") << "SXSK"
                                 << "K001"
                                 << "SX.20240301-09999:1" << SaveStatus::SettledMissing;
        QTest::newRow("draft") << "SXSK"
                               << "K001"
                               << "DRAFT:1" << SaveStatus::SettledNotAudited;
        QTest::newRow("other partner") << "SXSK"
                                       << "K003"
                                       << "SALE:1" << SaveStatus::SettledOtherPartner;
        // A third field gives the kind text the line claims; 期初应收款 does not match the kind of the
        // sale it names, so the save is refused.
        QTest::newRow("text disagrees") << "SXSK"
                                        << "K001"
                                        << "SALE:1:期初应收款" << SaveStatus::SettledWrongKind;
        QTest::newRow("payment names a sale") << "JHFK"
                                              << "K001"
                                              << "SALE:1" << SaveStatus::SettledWrongKind;
        // ZZ. is not a prefix of any bill kind, so the kind cannot be decided.
        QTest::newRow("unknown prefix") << "SXSK"
                                        << "K001"
                                        << "ZZ.1:1" << SaveStatus::SettledWrongKind;
        QTest::newRow("opening receivable") << "SXSK"
                                            << "K003"
                                            << "OPEN:5" << SaveStatus::Saved;
        // The opening balance here is a receivable (type=1), which a payment does not settle.
        QTest::newRow("opening by payment") << "JHFK"
                                            << "K003"
                                            << "OPEN:5" << SaveStatus::SettledWrongKind;
    }

    void settledBills() {
        QFETCH(QString, kind);
        QFETCH(QString, unit);
        QFETCH(QString, line);
        QFETCH(SaveStatus, status);
        BillRepository repo(*db, zvbills::testNumbers(*db));
        const QString sale = auditedSale(repo);
        // This second sale stays a draft and is what the DRAFT reference stands for.
        const QString draftSale =
            repo.saveNew(QStringLiteral("SXCH"),
                         zvbills::draftOf(QStringLiteral("SXCH"), {"unit=K001", "S001:1:1"}), oper)
                .billCode;
        // The opening receivable belongs to K003, so rows that name it use K003 as the partner.
        const QString opening =
            repo.saveNew(QStringLiteral("INIT"),
                         zvbills::draftOf(QStringLiteral("INIT"), {"type=1", "unit=K003", "money=9"}), oper)
                .billCode;
        const auto resolve = [&](const QString& ref) {
            return ref == QLatin1String("SALE")    ? sale
                   : ref == QLatin1String("DRAFT") ? draftSale
                   : ref == QLatin1String("OPEN")  ? opening
                                                   : ref;
        };
        const schema::BillKind* k = schema::billKindByCode(kind);
        const SaveResult r =
            repo.saveNew(kind, zvbills::draftOf(kind, {"unit=" + unit, "bank=1", line}, resolve), oper);
        QCOMPARE(r.status, status);
        // The sale and the opening balance live in other tables, so the receipt's own tables hold
        // one row each on success and none on a refusal.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(k->headerTable)), r.ok() ? 1 : 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(k->lineTable)), r.ok() ? 1 : 0);
        if (!r.ok()) {
            // A refusal names the bill it stopped at, taken from the first field of the line spec.
            QCOMPARE(r.settledBill, resolve(line.section(u':', 0, 0)));
            return;
        }
        // The same line refused on change leaves the saved receipt as it was.
        const SaveResult e =
            repo.saveEdit(kind, r.billCode, zvbills::draftOf(kind, {"DRAFT:1"}, resolve), oper);
        QCOMPARE(e.status, SaveStatus::SettledNotAudited);
        // The stored line still settles the first bill, so a refused change wrote nothing.
        QCOMPARE(repo.load(kind, r.billCode)->lines.first().values.text(QStringLiteral("BusBillCode")),
                 resolve(line.section(u':', 0, 0)));
    }

    // A partner has one opening balance; one named by any receipt line can no longer change or go.
    void openingBalances() {
        BillRepository repo(*db, zvbills::testNumbers(*db));
        const QString opening =
            repo.saveNew(QStringLiteral("INIT"),
                         zvbills::draftOf(QStringLiteral("INIT"), {"type=1", "unit=K001", "money=9"}), oper)
                .billCode;
        // A second opening balance for the same partner is refused, even with the other direction.
        QCOMPARE(
            repo.saveNew(QStringLiteral("INIT"),
                         zvbills::draftOf(QStringLiteral("INIT"), {"type=2", "unit=K001", "money=9"}), oper)
                .status,
            SaveStatus::PartnerHasOpening);
        const BillDraft change =
            zvbills::draftOf(QStringLiteral("INIT"), {"type=2", "unit=K001", "money=12"});
        QVERIFY(repo.saveEdit(QStringLiteral("INIT"), opening, change, oper).ok());
        const auto stored = repo.load(QStringLiteral("INIT"), opening);
        QCOMPARE(stored->header.money(QStringLiteral("BillMoney")), Money::fromUnits(12));
        // The edit asked for type 2 and only the money changed.
        QCOMPARE(stored->header.integer(QStringLiteral("BillType")), 1);  // the number fixes the direction
        const QString receipt =
            repo.saveNew(QStringLiteral("SXSK"),
                         zvbills::draftOf(QStringLiteral("SXSK"), {"unit=K001", "bank=1", opening + ":5"}),
                         oper)
                .billCode;
        // Once a receipt line names the opening balance, both edit and remove are refused with
        // Referenced.
        QCOMPARE(repo.saveEdit(QStringLiteral("INIT"), opening, change, oper).status, SaveStatus::Referenced);
        QCOMPARE(repo.remove(QStringLiteral("INIT"), opening, oper).status, SaveStatus::Referenced);
        // With the receipt gone, nothing names the opening balance any more, and it can be
        // deleted.
        QVERIFY(repo.remove(QStringLiteral("SXSK"), receipt, oper).ok());
        QVERIFY(repo.remove(QStringLiteral("INIT"), opening, oper).ok());
    }

    // Columns the repository writes itself, columns the table lacks and values of the wrong type are
    // programming errors.
    void invalidDrafts_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("column");
        QTest::addColumn<bool>("line");
        QTest::addColumn<bool>("asMoney");
        // The row's options alone must save; each row then adds one column that should make the
        // save throw.
        QTest::addColumn<QStringList>("options");  // a draft that saves as it is
        const QStringList trade{"unit=K001"};
        QTest::newRow("total") << "CKJH"
                               << "BillMoney" << false << true << trade;
        QTest::newRow("settled amount") << "SXSK"
                                        << "GetedMoney" << false << true << trade;
        QTest::newRow("audit state") << "YSYF"
                                     << "ISSH" << false << false << QStringList{"type=1", "unit=K001"};
        QTest::newRow("stock-take difference") << "KCPD"
                                               << "SpQty" << true << true << QStringList{};
        QTest::newRow("unknown column") << "CKJH"
                                        << "Nope" << false << false << trade;
        QTest::newRow("wrong type") << "CKJH"
                                    << "UnitCode" << false << true << trade;
        QTest::newRow("goods on a fee line") << "SRDJ"
                                             << "SpCode" << true << false << QStringList{"bank=1"};
    }

    void invalidDrafts() {
        QFETCH(QString, kind);
        QFETCH(QString, column);
        QFETCH(bool, line);
        QFETCH(bool, asMoney);
        QFETCH(QStringList, options);
        BillRepository repo(*db, zvbills::testNumbers(*db));
        // Saving the plain draft first shows that the later exception comes from the added column
        // alone and leaves one header row to count.
        QVERIFY(repo.saveNew(kind, zvbills::draftOf(kind, options), oper).ok());
        BillDraft d = zvbills::draftOf(kind, options);
        // With line set, an empty line is appended and its values are written; otherwise the
        // header is. The reference stays valid because nothing is appended to d.lines after it.
        Row& row = line ? (d.lines << BillLine{}).last().values : d.header;
        // asMoney picks the value's type, so "wrong type" puts money into the text column
        // UnitCode.
        if (asMoney)
            row.setMoney(column, Money::fromUnits(1));
        else
            row.setText(column, QStringLiteral("x"));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, repo.saveNew(kind, d, oper));
        // Still only the row from the first save, so the rejected draft wrote nothing before
        // throwing.
        QCOMPARE(
            count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(schema::billKindByCode(kind)->headerTable)),
            1);
    }
};

// Runs the tests under a core application without a GUI; the moc include that follows is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestBillRepository)
#include "tst_billrepository_db.moc"
