// The generated company history: every kind of bill, all audited, books that agree with the bills, the
// same set for the same seed, and no second run over a set that has data; and zorvanctl generate.
#include "TestSupport.h"
#include "app/Generate.h"
#include "bills/Recount.h"
#include "schema/BillKinds.h"
#include "schema/Schema.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

using namespace zv;

// Every database and every zorvanctl home folder in these tests lives inside tmp.
class TestGenerate : public QObject {
    Q_OBJECT

    QTemporaryDir tmp;

    // Small sizes keep the runs short. The end date is fixed, so the two-year window checked below
    // runs from 2022-07-01 to 2024-06-30 whatever the day the test runs.
    static GenerateOptions small(quint64 seed, qint64 lines = 3000) {
        GenerateOptions o;
        o.goods = 200;
        o.partners = 50;
        o.lines = lines;
        o.years = 2;
        o.seed = seed;
        o.end = QDate(2024, 6, 30);
        o.operatorName = QStringLiteral("超级管理员");
        return o;
    }

    // Returns a new account set with the schema created and no data, so that generateCompany
    // accepts it.
    std::unique_ptr<Db> freshSet() {
        auto db = zvtest::openFreshDb(tmp);
        schema::createAccountSet(*db);
        return db;
    }

    static int count(Db& db, const QString& sql, const QVariantList& binds = {}) {
        return db.scalar(sql, binds).toInt();
    }

    // Every row of the master data and the bills, in key order, as text.
    static QByteArray fingerprint(Db& db) {
        QStringList queries{QStringLiteral("SELECT * FROM ZlSpClass ORDER BY MainID"),
                            QStringLiteral("SELECT * FROM ZlSpInfo ORDER BY SpCode"),
                            QStringLiteral("SELECT * FROM ZlCustom ORDER BY CusCode"),
                            QStringLiteral("SELECT * FROM ZlEmployee ORDER BY EmpCode"),
                            QStringLiteral("SELECT * FROM ZlBank ORDER BY iID")};
        // Each bill kind adds its header table, ordered by BillCode, and its line table, ordered
        // by BillCode and SH, when the kind has lines. The hash therefore covers every bill and
        // every line in a fixed order.
        for (const schema::BillKind& k : schema::billKinds()) {
            queries << QStringLiteral("SELECT * FROM %1 ORDER BY BillCode").arg(k.headerTable);
            if (k.hasLines())
                queries << QStringLiteral("SELECT * FROM %1 ORDER BY BillCode, SH").arg(k.lineTable);
        }
        QCryptographicHash hash(QCryptographicHash::Sha256);
        for (const QString& sql : queries) {
            QSqlQuery q = db.exec(sql);
            while (q.next())
                for (int i = 0; i < q.record().count(); ++i)
                    hash.addData(q.value(i).toString().toUtf8() + '\x1f');
        }
        // Returns the SHA-256 digest as hex text, so two fingerprints compare as byte arrays.
        return hash.result().toHex();
    }

    // The result of one zorvanctl run: its exit code plus the captured stdout and stderr, decoded
    // as UTF-8.
    struct Run {
        int code;
        QString out;
        QString err;
    };
    // Starts the program named by the ZORVANCTL environment variable and waits at most 120000 ms,
    // that is two minutes.
    static Run ctl(const QStringList& args) {
        QProcess p;
        p.start(qEnvironmentVariable("ZORVANCTL"), args);
        // On a timeout the result has code -1, which matches no exit code the tests expect.
        if (!p.waitForFinished(120000)) return {-1, {}, QStringLiteral("timed out")};
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }

private slots:
    void initTestCase() { QVERIFY(tmp.isValid()); }

    void historyIsCompleteAuditedAndConsistent() {
        auto db = freshSet();
        QList<int> progress;
        // Every progress value is recorded, so that the test can check the order and the last
        // value later.
        const GenerateReport r = generateCompany(*db, small(7), [&](int p) { progress << p; });

        qint64 lines = 0;
        for (const schema::BillKind& k : schema::billKinds()) {
            const int rows = count(*db, QStringLiteral("SELECT COUNT(*) FROM %1").arg(k.headerTable));
            QVERIFY2(rows > 0, qPrintable(k.code));
            // INIT must have rows like every other kind, but it is left out of the comparison with
            // the report's bill counts.
            if (k.code != QLatin1String("INIT")) QCOMPARE(rows, r.bills.value(k.code));
            // Every header must have its audit column equal to 1, so no bill of any kind may stay
            // unaudited.
            QCOMPARE(count(*db, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 <> 1")
                                    .arg(k.headerTable, k.auditColumn)),
                     0);
            if (k.hasLines()) lines += count(*db, QStringLiteral("SELECT COUNT(*) FROM %1").arg(k.lineTable));
        }
        // The report's line total must equal the sum over all line tables.
        QCOMPARE(lines, r.lines);
        // 3000 lines were asked for, and any total between 2500 and 3500 is accepted.
        QVERIFY2(r.lines > 2500 && r.lines < 3500, qPrintable(QString::number(r.lines)));
        QCOMPARE(count(*db, QStringLiteral("SELECT COUNT(*) FROM ZlSpInfo")), 200);
        QCOMPARE(count(*db, QStringLiteral("SELECT COUNT(*) FROM ZlCustom")), 50);
        // Each of the three partner types must occur at least once among the 50 partners.
        for (const char* type : {"客户", "供应商", "其它"})
            QVERIFY2(count(*db, QStringLiteral("SELECT COUNT(*) FROM ZlCustom WHERE CusType = ?"),
                           {QString::fromUtf8(type)}) > 0,
                     type);

        // checkInvariants returns the places where the books disagree with the bills. The failure
        // message shows the first one.
        const QList<recount::Mismatch> found = recount::checkInvariants(*db);
        QVERIFY2(found.isEmpty(), qPrintable(found.isEmpty() ? QString() : found.first().describe()));

        // A trading company's shape: more sales than purchases, no stock below zero, most sales paid,
        // every goods and partner with its mnemonic code, bills inside the two years.
        QVERIFY(r.bills.value(QStringLiteral("SXCH")) > 2 * r.bills.value(QStringLiteral("CKJH")));
        QCOMPARE(count(*db, QStringLiteral("SELECT COUNT(*) FROM ZlSpInfo WHERE SpCount < 0")), 0);
        // A sale counts as paid when GetedMoney equals BillMoney minus NotGetMoney, and more than
        // half must be paid.
        QVERIFY(count(*db, QStringLiteral(
                               "SELECT COUNT(*) FROM SXCH WHERE GetedMoney = BillMoney - NotGetMoney")) >
                r.bills.value(QStringLiteral("SXCH")) / 2);
        QCOMPARE(count(*db, QStringLiteral("SELECT COUNT(*) FROM ZlSpInfo WHERE IMCode = '' OR SpSn = ''")),
                 0);
        QCOMPARE(count(*db, QStringLiteral("SELECT COUNT(*) FROM SXCH WHERE dDate < ? OR dDate > ?"),
                       {sqlv::date(QDate(2022, 7, 1)), sqlv::date(QDate(2024, 6, 30))}),
                 0);
        QVERIFY(!progress.isEmpty());
        QCOMPARE(progress.last(), 100);
        // Progress must never go down and must end at exactly 100.
        QVERIFY(std::is_sorted(progress.begin(), progress.end()));

        // A set with data is refused and left as it was.
        const QByteArray before = fingerprint(*db);
        bool refused = false;
        try {
            generateCompany(*db, small(8));
        } catch (const GenerateRefused& e) {
            // The refusal counts only if its message mentions an empty account set (空账套).
            refused = e.message().contains(QStringLiteral("空账套"));
        }
        QVERIFY(refused);
        QCOMPARE(fingerprint(*db), before);
    }

    void sameSeedSameSet() {
        auto a = freshSet();
        auto b = freshSet();
        auto c = freshSet();
        generateCompany(*a, small(11, 1000));
        generateCompany(*b, small(11, 1000));
        generateCompany(*c, small(12, 1000));
        QCOMPARE(fingerprint(*a), fingerprint(*b));
        // Seed 11 twice must give identical sets, and seed 12 must give a different one.
        QVERIFY(fingerprint(*a) != fingerprint(*c));
    }

    void optionsRefused_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("errPart");
        // Each bad option makes zorvanctl exit with code 2, and stderr must contain the given
        // fragment.
        QTest::newRow("zero lines") << QStringList{QStringLiteral("--lines"), QStringLiteral("0")}
                                    << QStringLiteral("--lines 的值 0 无效");
        QTest::newRow("no number") << QStringList{QStringLiteral("--goods"), QStringLiteral("many")}
                                   << QStringLiteral("--goods 的值 many 无效");
        QTest::newRow("bad date") << QStringList{QStringLiteral("--end"), QStringLiteral("2024-02-30")}
                                  << QStringLiteral("--end 的值 2024-02-30 无效");
        QTest::newRow("too many years") << QStringList{QStringLiteral("--years"), QStringLiteral("51")}
                                        << QStringLiteral("年数不能超过 50");
        QTest::newRow("argument") << QStringList{QStringLiteral("extra")} << QStringLiteral("不接受参数");
    }
    void optionsRefused() {
        QFETCH(QStringList, args);
        QFETCH(QString, errPart);
        // The home path is never created. Every row expects the same exit code 2 from the generate
        // command.
        const Run r = ctl(QStringList{QStringLiteral("--home"), tmp.filePath(QStringLiteral("nohome")),
                                      QStringLiteral("generate")} +
                          args);
        QCOMPARE(r.code, 2);
        QVERIFY2(r.err.contains(errPart), qPrintable(r.err));
    }

    // The command on a local set: progress on the terminal, a set that check passes, a second run
    // refused. The server path opens the set as every other command does.
    void commandOnLocalSet() {
        // The command is run only against a local SQLite set.
        if (zvtest::engine() != DbType::SQLite) QSKIP("the command is run on a local set");
        const QString home = tmp.filePath(QStringLiteral("home"));
        // init must create the home and its default set before generate can run.
        QCOMPARE(ctl({QStringLiteral("--home"), home, QStringLiteral("init")}).code, 0);
        const QStringList generate{QStringLiteral("--home"),    home,
                                   QStringLiteral("generate"),  QStringLiteral("--goods"),
                                   QStringLiteral("100"),       QStringLiteral("--partners"),
                                   QStringLiteral("30"),        QStringLiteral("--lines"),
                                   QStringLiteral("1500"),      QStringLiteral("--years"),
                                   QStringLiteral("1"),         QStringLiteral("--end"),
                                   QStringLiteral("2023-12-31")};
        Run r = ctl(generate);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // Progress goes to stderr and the summary goes to stdout.
        QVERIFY2(r.err.contains(QStringLiteral("已生成 50%")), qPrintable(r.err));
        QVERIFY2(r.out.contains(QStringLiteral("商品 100 个")), qPrintable(r.out));
        r = ctl({QStringLiteral("--home"), home, QStringLiteral("check")});
        QVERIFY2(r.code == 0, qPrintable(r.out + r.err));
        r = ctl(generate);
        // The second run exits with code 1, not 2, and stderr names the set and says that it
        // already has goods.
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QStringLiteral("账套“默认账套”：账套中已有商品")), qPrintable(r.err));
    }
};

QTEST_GUILESS_MAIN(TestGenerate)
#include "tst_generate_db.moc"
