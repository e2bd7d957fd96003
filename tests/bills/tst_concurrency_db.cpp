// Two workstations at once: two connections on two threads race for the same bills, goods, accounts
// and numbers. Each race is run several times; after every one the books must agree with the audited
// bills. On SQLite the write lock serialises the transactions (the busy time-out makes the second
// wait); on PostgreSQL row locks do, and the fixed order of row changes keeps them deadlock-free.
#include "BillFixtures.h"
#include "TestSupport.h"
#include "bills/PostingService.h"
#include "bills/Recount.h"
#include "schema/Numbering.h"

#include <QSemaphore>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>
#include <latch>
#include <thread>

using namespace zv;
using namespace zv::bills;

namespace {

constexpr int kRounds = 20;
const QString kOperName = QStringLiteral("审核员");

// The two results of a race, in a fixed order so that either winner compares the same.
QString outcome(const QString& a, const QString& b) {
    return std::min(a, b) + u'+' + std::max(a, b);
}

using Job = std::function<void(Db&)>;

}  // namespace

class TestConcurrency : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    std::unique_ptr<Db> db;  // the main thread's connection: set-up and checks
    zv::Operator oper;       // the administrator under kOperName

    // Another connection to the test's database, for the thread that calls this.
    std::unique_ptr<Db> connect() const {
        if (db->type() == DbType::SQLite) return Db::openSqlite(db->name());
        PgParams p = zvtest::pgAdminParams();
        p.database = db->name();
        return Db::openPostgres(p);
    }

    // Runs the two jobs at once, each on a thread of its own with a connection of its own; both start
    // once both are connected. Gives what either job threw, empty when neither did.
    QString race(const Job& a, const Job& b) {
        std::latch connected(2);
        QString errors[2];
        const auto run = [&](int i, const Job& job) {
            std::unique_ptr<Db> own;
            try {
                own = connect();
            } catch (const Error& e) {
                errors[i] = e.message();
            } catch (const std::exception& e) {
                errors[i] = QString::fromUtf8(e.what());
            }
            connected.arrive_and_wait();
            if (!own) return;
            try {
                job(*own);
            } catch (const Error& e) {
                errors[i] = e.message();
            } catch (const std::exception& e) {
                errors[i] = QString::fromUtf8(e.what());
            }
        };
        std::thread ta(run, 0, std::cref(a));
        std::thread tb(run, 1, std::cref(b));
        ta.join();
        tb.join();
        return QStringList{errors[0], errors[1]}.join(u' ').trimmed();
    }

    QString save(const QString& kind, const QStringList& options) {
        BillRepository repo(*db, zvbills::testNumbers(*db));
        const SaveResult r = repo.saveNew(kind, zvbills::draftOf(kind, options), oper);
        return r.billCode;
    }

    Money figure(const QString& sql, const QVariantList& binds = {}) {
        return sqlv::toMoney(db->scalar(sql, binds));
    }

    QString mismatches() {
        QStringList out;
        for (const recount::Mismatch& m : recount::checkInvariants(*db)) out << m.describe();
        return out.join(u'\n');
    }

private slots:
    void init() {
        db = zvtest::openFreshDb(dir);
        zvbills::createSet(*db);
        oper = zvbills::operatorNamed(*db, kOperName);
    }
    void cleanup() { db.reset(); }

    // The same bill audited on two workstations at once posts once; so does its reverse audit.
    void sameBillTwice_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("figureSql");  // what the audit moves, by the bill's amount
        QTest::addColumn<QString>("amount");
        QTest::newRow("purchase-in") << "CKJH"
                                     << QStringList{"unit=K002", "S001:3:30", "S002:2:10", "S001:1:5"}
                                     << "SELECT SpCount FROM ZlSpInfo WHERE SpCode = 'S001'"
                                     << "4";
        QTest::newRow("income") << "SRDJ" << QStringList{"bank=1", "房租:100", "杂项:0.0001"}
                                << "SELECT BankMoney FROM ZlBank WHERE iID = 1"
                                << "100.0001";
        QTest::newRow("advance receipt") << "YSYF" << QStringList{"type=1", "unit=K001", "bank=2", "money=50"}
                                         << "SELECT YsMoney FROM ZlCustom WHERE CusCode = 'K001'"
                                         << "50";
    }
    void sameBillTwice() {
        QFETCH(QString, kind);
        QFETCH(QStringList, options);
        QFETCH(QString, figureSql);
        QFETCH(QString, amount);
        for (int round = 0; round < kRounds; ++round) {
            const QString code = save(kind, options);
            for (const bool audit : {true, false}) {
                PostingResult ra{}, rb{};
                const auto post = [&](PostingResult* r) {
                    return [&, r](Db& own) {
                        PostingService s(own);
                        *r = audit ? s.audit(kind, code, oper) : s.reverse(kind, code, oper);
                    };
                };
                const QString errors = race(post(&ra), post(&rb));
                QVERIFY2(errors.isEmpty(), qPrintable(errors));
                QCOMPARE(outcome(zvbills::resultName(ra), zvbills::resultName(rb)),
                         audit ? QStringLiteral("AlreadyAudited+Done") : QStringLiteral("Done+NotAudited"));
                QCOMPARE(figure(figureSql), audit ? zvbills::money(amount) : Money());
                const QString found = mismatches();
                QVERIFY2(found.isEmpty(), qPrintable(found));
            }
        }
    }

    // Audits of different bills that move the same rows (lines in different orders) lose no update.
    void sharedRows_data() {
        QTest::addColumn<QString>("kindA");
        QTest::addColumn<QStringList>("optionsA");
        QTest::addColumn<QString>("kindB");
        QTest::addColumn<QStringList>("optionsB");
        QTest::addColumn<QString>("figureSql");
        QTest::addColumn<QString>("delta");  // of the figure when both are audited
        QTest::newRow("goods") << "CKJH" << QStringList{"unit=K002", "S003:1:10", "S001:2:20", "S002:3:30"}
                               << "SXCH" << QStringList{"unit=K001", "S002:1:5", "S003:2:8", "S001:1.5:4"}
                               << "SELECT SUM(SpCount) FROM ZlSpInfo WHERE SpCode IN ('S001', 'S002')"
                               << "2.5";
        QTest::newRow("fund account")
            << "SRDJ" << QStringList{"bank=1", "房租:100"} << "ZCDJ" << QStringList{"bank=1", "水电:30.5"}
            << "SELECT BankMoney FROM ZlBank WHERE iID = 1"
            << "69.5";
        QTest::newRow("partner") << "YSYF" << QStringList{"type=1", "unit=K001", "bank=1", "money=10"}
                                 << "YSYF" << QStringList{"type=1", "unit=K001", "bank=2", "money=0.5"}
                                 << "SELECT YsMoney FROM ZlCustom WHERE CusCode = 'K001'"
                                 << "10.5";
    }
    void sharedRows() {
        QFETCH(QString, kindA);
        QFETCH(QStringList, optionsA);
        QFETCH(QString, kindB);
        QFETCH(QStringList, optionsB);
        QFETCH(QString, figureSql);
        QFETCH(QString, delta);
        Money expected;
        for (int round = 0; round < kRounds; ++round) {
            const QString a = save(kindA, optionsA);
            const QString b = save(kindB, optionsB);
            PostingResult ra{}, rb{};
            QString errors = race([&](Db& own) { ra = PostingService(own).audit(kindA, a, oper); },
                                  [&](Db& own) { rb = PostingService(own).audit(kindB, b, oper); });
            QVERIFY2(errors.isEmpty(), qPrintable(errors));
            QCOMPARE(outcome(zvbills::resultName(ra), zvbills::resultName(rb)), QStringLiteral("Done+Done"));
            expected += zvbills::money(delta);
            QCOMPARE(figure(figureSql), expected);
            QString found = mismatches();
            QVERIFY2(found.isEmpty(), qPrintable(found));
            if (round % 2 == 0) continue;
            // Every other round both are reversed at once again.
            errors = race([&](Db& own) { ra = PostingService(own).reverse(kindA, a, oper); },
                          [&](Db& own) { rb = PostingService(own).reverse(kindB, b, oper); });
            QVERIFY2(errors.isEmpty(), qPrintable(errors));
            QCOMPARE(outcome(zvbills::resultName(ra), zvbills::resultName(rb)), QStringLiteral("Done+Done"));
            expected -= zvbills::money(delta);
            QCOMPARE(figure(figureSql), expected);
            found = mismatches();
            QVERIFY2(found.isEmpty(), qPrintable(found));
        }
    }

    // Two receipts settling the same sales bill, saved and then audited at once from two workstations:
    // both settlements count on the bill and in the account, and reversing both at once takes both back.
    void receiptsOfOneBill() {
        for (int round = 0; round < kRounds; ++round) {
            const QString sale = save(QStringLiteral("SXCH"), {"unit=K001", "S001:1:100"});
            QCOMPARE(PostingService(*db).audit(QStringLiteral("SXCH"), sale, oper), PostingResult::Done);
            const Money bankBefore = figure(QStringLiteral("SELECT BankMoney FROM ZlBank WHERE iID = 1"));
            QString a, b;
            QString errors = race(
                [&](Db& own) {
                    a = BillRepository(own, zvbills::testNumbers(own))
                            .saveNew(QStringLiteral("SXSK"),
                                     zvbills::draftOf(QStringLiteral("SXSK"),
                                                      {"unit=K001", "bank=1", sale + ":30"}),
                                     oper)
                            .billCode;
                },
                [&](Db& own) {
                    b = BillRepository(own, zvbills::testNumbers(own))
                            .saveNew(QStringLiteral("SXSK"),
                                     zvbills::draftOf(QStringLiteral("SXSK"),
                                                      {"unit=K001", "bank=1", sale + ":20"}),
                                     oper)
                            .billCode;
                });
            QVERIFY2(errors.isEmpty(), qPrintable(errors));
            QVERIFY(!a.isEmpty() && !b.isEmpty() && a != b);
            PostingResult ra{}, rb{};
            errors = race([&](Db& own) { ra = PostingService(own).audit(QStringLiteral("SXSK"), a, oper); },
                          [&](Db& own) { rb = PostingService(own).audit(QStringLiteral("SXSK"), b, oper); });
            QVERIFY2(errors.isEmpty(), qPrintable(errors));
            QCOMPARE(outcome(zvbills::resultName(ra), zvbills::resultName(rb)), QStringLiteral("Done+Done"));
            QCOMPARE(figure(QStringLiteral("SELECT GetedMoney FROM SXCH WHERE BillCode = ?"), {sale}),
                     zvbills::money(QStringLiteral("50")));
            QCOMPARE(figure(QStringLiteral("SELECT BankMoney FROM ZlBank WHERE iID = 1")) - bankBefore,
                     zvbills::money(QStringLiteral("50")));
            QString found = mismatches();
            QVERIFY2(found.isEmpty(), qPrintable(found));
            errors =
                race([&](Db& own) { ra = PostingService(own).reverse(QStringLiteral("SXSK"), a, oper); },
                     [&](Db& own) { rb = PostingService(own).reverse(QStringLiteral("SXSK"), b, oper); });
            QVERIFY2(errors.isEmpty(), qPrintable(errors));
            QCOMPARE(outcome(zvbills::resultName(ra), zvbills::resultName(rb)), QStringLiteral("Done+Done"));
            QCOMPARE(figure(QStringLiteral("SELECT GetedMoney FROM SXCH WHERE BillCode = ?"), {sale}),
                     Money());
            found = mismatches();
            QVERIFY2(found.isEmpty(), qPrintable(found));
        }
    }

    // Two saves that draw the same number both land, under distinct numbers and with their own lines.
    // On PostgreSQL both draw before either inserts, so the second insert meets the unique key and
    // draws again; on SQLite the write lock taken before the draw keeps the numbers apart.
    void sameNumberTwice() {
        const bool pg = db->type() == DbType::PostgreSQL;
        for (int round = 0; round < kRounds; ++round) {
            std::latch drawn(2);
            int draws[2] = {0, 0};
            SaveResult results[2];
            const auto saveOn = [&](int i, const QString& goods) {
                return [&, i, goods](Db& own) {
                    const NumberSource numbers = numbersOn(own, [] { return QDate(2024, 3, 1); });
                    BillRepository repo(own, [&](const QString& table, const QString& prefix) {
                        const QString code = numbers(table, prefix);
                        if (draws[i]++ == 0 && pg) drawn.arrive_and_wait();
                        return code;
                    });
                    results[i] = repo.saveNew(QStringLiteral("CKJH"),
                                              zvbills::draftOf(QStringLiteral("CKJH"),
                                                               {"unit=K002", goods + ":1:1", goods + ":2:2"}),
                                              oper);
                };
            };
            const QString errors = race(saveOn(0, QStringLiteral("S001")), saveOn(1, QStringLiteral("S002")));
            QVERIFY2(errors.isEmpty(), qPrintable(errors));
            QVERIFY(results[0].ok() && results[1].ok());
            QVERIFY(results[0].billCode != results[1].billCode);
            if (pg) QCOMPARE(draws[0] + draws[1], 3);
            for (int i = 0; i < 2; ++i)
                QCOMPARE(
                    db->scalar(
                          QStringLiteral("SELECT COUNT(*) FROM CKJH_2 WHERE BillCode = ? AND SpCode = ?"),
                          {results[i].billCode, i == 0 ? QStringLiteral("S001") : QStringLiteral("S002")})
                        .toInt(),
                    2);
        }
        QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(DISTINCT BillCode) FROM CKJH")).toInt(),
                 2 * kRounds);
        QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM CKJH_2")).toInt(), 4 * kRounds);
    }

    // Two workstations enter an opening balance for the same partner at once: one is stored, the other
    // is told the partner has one (on PostgreSQL both pass the look-up before either inserts; the key
    // decides).
    void openingBalanceTwice() {
        const bool pg = db->type() == DbType::PostgreSQL;
        for (int round = 0; round < kRounds; ++round) {
            db->exec(QStringLiteral("DELETE FROM ZlInitMoney"));
            std::latch drawn(2);
            SaveResult results[2];
            const auto saveOn = [&](int i, int type) {
                return [&, i, type](Db& own) {
                    const NumberSource numbers = numbersOn(own, [] { return QDate(2024, 3, 1); });
                    bool first = true;
                    BillRepository repo(own, [&](const QString& table, const QString& prefix) {
                        if (first && pg) drawn.arrive_and_wait();
                        first = false;
                        return numbers(table, prefix);
                    });
                    results[i] = repo.saveNew(
                        QStringLiteral("INIT"),
                        zvbills::draftOf(QStringLiteral("INIT"),
                                         {QStringLiteral("type=%1").arg(type), "unit=K001", "money=10"}),
                        oper);
                };
            };
            const QString errors = race(saveOn(0, 1), saveOn(1, 2));
            QVERIFY2(errors.isEmpty(), qPrintable(errors));
            QStringList outcomes{zvbills::saveStatusName(results[0].status),
                                 zvbills::saveStatusName(results[1].status)};
            outcomes.sort();
            QCOMPARE(outcomes, (QStringList{QStringLiteral("PartnerHasOpening"), QStringLiteral("Saved")}));
            QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM ZlInitMoney WHERE UnitCode = 'K001'"))
                         .toInt(),
                     1);
        }
    }

    // A reverse audit of a sale racing the save of a receipt that names it ends one way or the other,
    // never both: either the sale is a draft again and the receipt was refused, or the receipt holds
    // the sale and the reverse audit was refused.
    void reverseAgainstReceipt() {
        QSet<QString> seen;
        for (int round = 0; round < kRounds; ++round) {
            const QString sale = save(QStringLiteral("SXCH"), {"unit=K001", "S001:1:100"});
            QCOMPARE(PostingService(*db).audit(QStringLiteral("SXCH"), sale, oper), PostingResult::Done);
            PostingResult reversed{};
            SaveResult receipt;
            // The receipt has more to do before it reaches the sale; every other round the reverse audit
            // gives it a head start and begins only once the receipt's transaction has drawn its number.
            QSemaphore receiptStarted;
            const bool headStart = round % 2 == 1;
            const QString errors = race(
                [&](Db& own) {
                    if (headStart) receiptStarted.acquire();
                    reversed = PostingService(own).reverse(QStringLiteral("SXCH"), sale, oper);
                },
                [&](Db& own) {
                    const NumberSource numbers = numbersOn(own);
                    BillRepository repo(own, [&](const QString& table, const QString& prefix) {
                        const QString code = numbers(table, prefix);
                        receiptStarted.release();
                        return code;
                    });
                    try {
                        receipt = repo.saveNew(
                            QStringLiteral("SXSK"),
                            zvbills::draftOf(QStringLiteral("SXSK"), {"unit=K001", "bank=1", sale + ":100"}),
                            oper);
                    } catch (...) {
                        receiptStarted.release();
                        throw;
                    }
                });
            QVERIFY2(errors.isEmpty(), qPrintable(errors));
            const QString result =
                zvbills::resultName(reversed) + u'/' + zvbills::saveStatusName(receipt.status);
            QVERIFY2(
                result == QLatin1String("Done/SettledNotAudited") || result == QLatin1String("Settled/Saved"),
                qPrintable(result));
            seen << result;
            const bool receiptWon = receipt.ok();
            QCOMPARE(db->scalar(QStringLiteral("SELECT IsSH FROM SXCH WHERE BillCode = ?"), {sale}).toInt(),
                     receiptWon ? 1 : 0);
            QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM SXSK_2 WHERE BusBillCode = ?"), {sale})
                         .toInt(),
                     receiptWon ? 1 : 0);
            QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM SXSK")).toInt(),
                     db->scalar(QStringLiteral("SELECT COUNT(DISTINCT BillCode) FROM SXSK_2")).toInt());
            if (receiptWon)
                QCOMPARE(PostingService(*db).audit(QStringLiteral("SXSK"), receipt.billCode, oper),
                         PostingResult::Done);
            const QString found = mismatches();
            QVERIFY2(found.isEmpty(), qPrintable(found));
        }
        qInfo() << "outcomes seen:" << seen.values();
    }
};

QTEST_GUILESS_MAIN(TestConcurrency)
#include "tst_concurrency_db.moc"
