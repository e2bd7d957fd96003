// zorvanctl audit, unaudit, recount and check on a single-user and on a server account set: exit
// codes, messages, the operator's rights, and the books afterwards.
#include "CtlFixture.h"
#include "TestSupport.h"
#include "schema/BillKinds.h"

#include <QMap>
#include <QTest>

#include <memory>
#include <vector>

using namespace zv;
using namespace zv::bills;

// Runs the command-line tool as a child process against a fresh account set for each data row,
// then reads the database directly to confirm what the tool posted. Bills are saved unaudited
// through BillRepository on the shared db connection, and ctl then audits, reverses, recounts or
// checks them. Each run's exit code separates success (0), refusals and failed checks (1) and
// usage errors (2). prepareSet must run first in each test and cleanup drops the set afterwards.
// One test also launches the tool twice per bill at once to race audits and reversals.
class TestZorvanctlPosting : public QObject, protected zvbills::CtlFixture {
    Q_OBJECT

    Money figure(const QString& sql, const QVariantList& binds = {}) {
        // Reads one scalar and converts it to Money, so stock and balance figures compare exactly
        // rather than as floating values.
        return sqlv::toMoney(db->scalar(sql, binds));
    }

    // Operator 001 may do everything but reverse receipts; operator 002 is not in use.
    void addOperators() {
        // Operator 001 has UseState 1 and 002 has UseState 0, which is why 002 is later refused as
        // missing or disabled.
        db->exec(
            QStringLiteral(
                "INSERT INTO ZlUserInfo (UserCode, UserName, UserPassWord, UseState) VALUES (?, ?, ?, ?)"),
            {QStringLiteral("001"), QStringLiteral("甲操作员"), QString(), 1});
        db->exec(
            QStringLiteral(
                "INSERT INTO ZlUserInfo (UserCode, UserName, UserPassWord, UseState) VALUES (?, ?, ?, ?)"),
            {QStringLiteral("002"), QStringLiteral("乙操作员"), QString(), 0});
        // Copies every module right of admin to 001, but forces CanPop to 0 on the btnNoSh row
        // under the mmSXSK module; this is the single right that 001 lacks.
        db->exec(QStringLiteral(
            "INSERT INTO ZlUserModule (UserCode, MainKey, UpKey, ModuleEnName, ModuleChName, IfForm, CanPop) "
            "SELECT '001', MainKey, UpKey, ModuleEnName, ModuleChName, IfForm, CASE WHEN ModuleEnName = "
            "'btnNoSh' "
            "AND UpKey = (SELECT MainKey FROM ZlFunModule WHERE ModuleEnName = 'mmSXSK') THEN 0 ELSE CanPop "
            "END "
            "FROM ZlUserModule WHERE UserCode = 'admin'"));
    }

    // A fresh account set with master data and operators; db is connected to it.
    void prepareSet(bool server, const QString& homeName) {
        CtlFixture::prepareSet(server, homeName, QStringLiteral("ctl过帐"));
        // Operators are inserted only if the set was created, so a setup failure is not hidden by
        // a second failing query.
        if (!QTest::currentTestFailed()) addOperators();
    }

private slots:
    // The same variable supplies the executable that the race test starts directly, so every test
    // depends on it.
    void initTestCase() { QVERIFY2(QFile::exists(qEnvironmentVariable("ZORVANCTL")), "ZORVANCTL not set"); }

    void postingCommands_data() {
        QTest::addColumn<bool>("server");
        QTest::newRow("single-user") << false;
        QTest::newRow("server") << true;
    }

    void postingCommands() {
        QFETCH(bool, server);
        prepareSet(server, QStringLiteral("commands"));
        if (QTest::currentTestFailed()) return;
        // Bills saved here bypass the tool and stay unaudited until a ctl call audits them.
        BillRepository repo(*db, zvbills::testNumbers(*db));
        const auto save = [&](const QString& kind, const QStringList& options) {
            return repo
                .saveNew(kind, zvbills::draftOf(kind, options),
                         zvbills::operatorNamed(*db, QStringLiteral("录入员")))
                .billCode;
        };
        const QString j1 = save(QStringLiteral("CKJH"), {"unit=K002", "S001:10:150"});
        const QString x1 = save(QStringLiteral("SXCH"), {"unit=K001", "S001:4:80"});

        // With no --operator the tool acts as the administrator, whose name then appears in SHMan.
        Run r = ctl({QStringLiteral("audit"), QStringLiteral("CKJH"), j1});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY(r.out.contains(QStringLiteral("单据审核成功。")));
        QCOMPARE(figure(QStringLiteral("SELECT SpCount FROM ZlSpInfo WHERE SpCode = 'S001'")),
                 Money::fromUnits(10));
        QCOMPARE(db->scalar(QStringLiteral("SELECT SHMan FROM CKJH WHERE BillCode = ?"), {j1}).toString(),
                 QStringLiteral("超级管理员"));
        // A lowercase kind is still accepted: the repeat fails with code 1 (already audited) and
        // not code 2, and stock stays at 10.
        r = ctl({QStringLiteral("audit"), QStringLiteral("ckjh"), j1});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QStringLiteral("单据已经处于审核状态")), qPrintable(r.err));
        QCOMPARE(figure(QStringLiteral("SELECT SpCount FROM ZlSpInfo WHERE SpCode = 'S001'")),
                 Money::fromUnits(10));

        QCOMPARE(ctl({QStringLiteral("audit"), QStringLiteral("SXCH"), x1}).code, 0);
        // The receipt can only be saved and audited against x1 once x1 itself has been audited.
        const QString k1 = save(QStringLiteral("SXSK"), {"unit=K001", "bank=1", x1 + ":80"});
        r = ctl({QStringLiteral("audit"), QStringLiteral("SXSK"), k1});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out.trimmed(), QStringLiteral("单据审核已成功。"));  // receipts have their own wording
        QCOMPARE(figure(QStringLiteral("SELECT BankMoney FROM ZlBank WHERE iID = 1")), Money::fromUnits(80));
        // The 80 received against x1 blocks its reversal, so the sale stays posted.
        r = ctl({QStringLiteral("unaudit"), QStringLiteral("SXCH"), x1});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QStringLiteral("单据去审失败，已有收款记录，不能去审。")), qPrintable(r.err));

        // Rights and operators as the program checks them.
        const QStringList as001{QStringLiteral("--operator"), QStringLiteral("001")};
        // Without the receipt reversal right, 001 is refused and the bank balance keeps its 80.
        r = ctl(as001 + QStringList{QStringLiteral("unaudit"), QStringLiteral("SXSK"), k1});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QStringLiteral("没有去审此类单据的权限")), qPrintable(r.err));
        QCOMPARE(figure(QStringLiteral("SELECT BankMoney FROM ZlBank WHERE iID = 1")), Money::fromUnits(80));
        // Reversing and re-auditing as 001 replaces SHMan with 001's name, so the recorded auditor
        // follows the operator of the last audit.
        QCOMPARE(ctl(as001 + QStringList{QStringLiteral("unaudit"), QStringLiteral("CKJH"), j1}).code, 0);
        QCOMPARE(db->scalar(QStringLiteral("SELECT SHMan FROM CKJH WHERE BillCode = ?"), {j1}).toString(),
                 QStringLiteral("甲操作员"));
        QCOMPARE(ctl(as001 + QStringList{QStringLiteral("audit"), QStringLiteral("CKJH"), j1}).code, 0);
        // 002 exists but has UseState 0, and it is refused before any rights check.
        r = ctl({QStringLiteral("--operator"), QStringLiteral("002"), QStringLiteral("unaudit"),
                 QStringLiteral("CKJH"), j1});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QStringLiteral("操作员不存在或已停用")), qPrintable(r.err));

        // Advances go through the same service and rights.
        const QString a1 = save(QStringLiteral("YSYF"), {"type=1", "unit=K001", "bank=2", "money=50"});
        QCOMPARE(ctl(as001 + QStringList{QStringLiteral("audit"), QStringLiteral("YSYF"), a1}).code, 0);
        QCOMPARE(figure(QStringLiteral("SELECT YsMoney FROM ZlCustom WHERE CusCode = 'K001'")),
                 Money::fromUnits(50));

        // Usage errors and unknown bills.
        QCOMPARE(ctl({QStringLiteral("audit"), QStringLiteral("XXXX"), j1}).code, 2);
        QCOMPARE(ctl({QStringLiteral("audit"), QStringLiteral("CKJH")}).code, 2);
        QCOMPARE(ctl({QStringLiteral("recount"), QStringLiteral("goods")}).code, 2);
        // A well-formed number that matches no bill is a refusal (code 1), not a usage error.
        r = ctl({QStringLiteral("unaudit"), QStringLiteral("CKJH"), QStringLiteral("JH.20240301-09999")});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QStringLiteral("找不到该单据")), qPrintable(r.err));

        // check lists every mismatch; the recounts repair stock and balances.
        r = ctl({QStringLiteral("check")});
        QVERIFY2(r.code == 0, qPrintable(r.out + r.err));
        // Two stored figures are corrupted so that check has exactly one mismatch in stock and one
        // in the bank.
        db->exec(QStringLiteral("UPDATE ZlSpInfo SET SpCount = 0 WHERE SpCode = 'S001'"));
        db->exec(QStringLiteral("UPDATE ZlBank SET BankMoney = 5 WHERE iID = 1"));
        r = ctl({QStringLiteral("check")});
        QCOMPARE(r.code, 1);
        // check prints one line per mismatch, so two corruptions give two lines.
        QCOMPARE(r.out.trimmed().split(u'\n').size(), 2);
        QVERIFY2(r.out.contains(QStringLiteral("S001 SpCount")) &&
                     r.out.contains(QStringLiteral("ZlBank 1 BankMoney")),
                 qPrintable(r.out));
        // The recounts rebuild S001 as 10 in minus 4 out, which is 6, and the bank as the 80
        // received, overwriting the 5.
        QCOMPARE(ctl({QStringLiteral("recount"), QStringLiteral("stock")}).code, 0);
        QCOMPARE(ctl({QStringLiteral("recount"), QStringLiteral("bank")}).code, 0);
        QCOMPARE(ctl({QStringLiteral("recount"), QStringLiteral("cost")}).code, 0);
        r = ctl({QStringLiteral("check")});
        QVERIFY2(r.code == 0, qPrintable(r.out));
        QCOMPARE(figure(QStringLiteral("SELECT SpCount FROM ZlSpInfo WHERE SpCode = 'S001'")),
                 Money::fromUnits(6));
        QCOMPARE(figure(QStringLiteral("SELECT BankMoney FROM ZlBank WHERE iID = 1")), Money::fromUnits(80));
    }

    // Reuses the single-user and server rows.
    void twoProcessesAtOnce_data() { postingCommands_data(); }

    // Two administrators audit the same bills at the same moment, and then reverse them the same way:
    // every bill is posted (and reversed) by exactly one of the two, the other is told the bill is
    // already in that state, and the books agree with the audited bills.
    void twoProcessesAtOnce() {
        QFETCH(bool, server);
        prepareSet(server, QStringLiteral("parallel"));
        if (QTest::currentTestFailed()) return;
        BillRepository repo(*db, zvbills::testNumbers(*db));
        // Quantities include fractions such as 0.5, so stock sums are exercised with non-integer
        // Money.
        const QStringList lines[] = {{"S001:1:10", "S002:2:20", "S003:3:30"},
                                     {"S003:0.5:5", "S001:1.5:15", "S002:1:1"}};
        QList<QPair<QString, QString>> bills;  // kind, number
        QMap<QString, Money> stock;            // goods -> SpCount once every bill is audited
        // With i % 4 == 3 as the sale test, bills 3 and 7 are sales using lines[1]. Four purchases
        // use lines[0] and two use lines[1], so the expected totals are S001 4, S002 8 and S003
        // 12, since the two sales cancel the two lines[1] purchases.
        for (int i = 0; i < 8; ++i) {
            const bool sale = i % 4 == 3;
            const QString kind = sale ? QStringLiteral("SXCH") : QStringLiteral("CKJH");
            const QStringList& goods = lines[i % 2];
            bills << qMakePair(
                kind,
                repo.saveNew(kind,
                             zvbills::draftOf(kind, QStringList{sale ? "unit=K001" : "unit=K002"} + goods),
                             zvbills::operatorNamed(*db, QStringLiteral("录入员")))
                    .billCode);
            for (const QString& g : goods) {
                // A line such as "S003:0.5:5" gives goods S003 in field 0 and quantity 0.5 in
                // field 1.
                const Money qty = zvbills::money(g.section(u':', 1, 1));
                stock[g.section(u':', 0, 0)] += sale ? -qty : qty;
            }
        }
        const QString stockSql = QStringLiteral("SELECT SpCount FROM ZlSpInfo WHERE SpCode = ?");
        for (const bool audit : {true, false}) {
            const QString command = audit ? QStringLiteral("audit") : QStringLiteral("unaudit");
            // All sixteen processes are started before any is awaited, so both runs for a bill
            // really overlap.
            std::vector<std::unique_ptr<QProcess>> runs;
            for (const auto& [kind, code] : bills)
                for (int twice = 0; twice < 2; ++twice) {
                    runs.push_back(std::make_unique<QProcess>());
                    runs.back()->start(qEnvironmentVariable("ZORVANCTL"),
                                       base + QStringList{command, kind, code});
                }
            // Runs are stored in pairs per bill, so pair i belongs to bill i / 2.
            for (std::size_t i = 0; i < runs.size(); i += 2) {
                QStringList outcomes;
                for (std::size_t j = i; j < i + 2; ++j) {
                    QProcess& p = *runs[j];
                    // A run that does not finish within 60 seconds fails the test.
                    QVERIFY(p.waitForFinished(60000));
                    const QString err = QString::fromUtf8(p.readAllStandardError()).trimmed();
                    outcomes << (p.exitCode() == 0 ? QStringLiteral("ok") : err);
                }
                // Sorting makes the comparison independent of which of the two processes won.
                outcomes.sort();
                // The loser is told in the kind's own words.
                const schema::BillTexts& t = schema::billKindByCode(bills.at(int(i / 2)).first)->texts;
                const QString already = audit ? t.alreadyAudited.text : t.notAudited.text;
                QCOMPARE(outcomes, (QStringList{QStringLiteral("ok"), already}));
            }
            for (auto it = stock.constBegin(); it != stock.constEnd(); ++it)
                QCOMPARE(sqlv::toMoney(db->scalar(stockSql, {it.key()})), audit ? it.value() : Money());
            // IsSH must match the phase for every bill, which shows that no audit or reversal was
            // lost or doubled.
            for (const auto& [kind, code] : bills)
                QCOMPARE(
                    db->scalar(QStringLiteral("SELECT IsSH FROM %1 WHERE BillCode = ?").arg(kind), {code})
                        .toInt(),
                    audit ? 1 : 0);
            // check confirms that stored totals agree with the audited bills after each phase.
            const Run r = ctl({QStringLiteral("check")});
            QVERIFY2(r.code == 0, qPrintable(r.out + r.err));
        }
    }

    // Dropping the set after every row gives each row and each test a fresh account set.
    void cleanup() { dropSet(); }
};

// Tests start without a GUI, since only child processes and database access are needed.
QTEST_GUILESS_MAIN(TestZorvanctlPosting)
#include "tst_zorvanctl_posting.moc"
