// Recomputing the mnemonic codes of goods, partners and employees: the core routine, its right, and
// zorvanctl recode on an account set of the engine under test.
#include "TestSupport.h"
#include "masterdata/Recode.h"
#include "schema/InitialRows.h"
#include "schema/Schema.h"
#include "services/Permissions.h"

#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace zv;
using namespace zv::masterdata;

namespace {

using Codes = QMap<QString, QString>;  // record code -> IMCode

// 32 ideographs: a code of 32 letters, stored as its first 20.
const QString kLongName = QStringLiteral("江南水乡特产礼盒装桂花糕绿豆糕杏仁酥芝麻饼核桃酥枣泥糕山楂片柿饼");

// Rows of each set with codes that are wrong, empty or missing, and the codes they should have.
void addRecords(Db& db) {
    // Each call inserts one enabled goods row with a preset IMCode that the recode must overwrite;
    // a null QVariant stores NULL rather than an empty string.
    const auto goods = [&](const QString& code, const QString& name, const QVariant& imCode) {
        db.exec(QStringLiteral("INSERT INTO ZlSpInfo (SpCode, SpName, SpState, IMCode) VALUES (?, ?, ?, ?)"),
                {code, name, QStringLiteral("启用"), imCode});
    };
    // S001 has a wrong code, S002 an empty one, S003 NULL, and S004 a name whose first character
    // yields no letter.
    goods(QStringLiteral("S001"), QStringLiteral("商品资料"), QStringLiteral("XXXX"));
    goods(QStringLiteral("S002"), QStringLiteral("ABC-12 型号"), QString(""));
    goods(QStringLiteral("S003"), kLongName, QVariant());
    goods(QStringLiteral("S004"), QStringLiteral("兙装"), QStringLiteral("Z"));
    // S005 has no name but an old code; kGoodsCodes expects that code to be emptied.
    db.exec(QStringLiteral("INSERT INTO ZlSpInfo (SpCode, SpState, IMCode) VALUES ('S005', '启用', 'OLD')"));
    // Every partner starts with the code "?", so a match after recoding proves each row was
    // rewritten.
    const auto partner = [&](const QString& code, const QString& name) {
        db.exec(
            QStringLiteral("INSERT INTO ZlCustom (CusCode, CusName, CusState, IMCode) VALUES (?, ?, ?, ?)"),
            {code, name, QStringLiteral("启用"), QStringLiteral("?")});
    };
    partner(QStringLiteral("K001"), QStringLiteral("重工机械厂"));
    partner(QStringLiteral("K002"), QStringLiteral("华东商行"));
    // Employees start with empty codes.
    const auto employee = [&](const QString& code, const QString& name) {
        db.exec(
            QStringLiteral("INSERT INTO ZlEmployee (EmpCode, EmpName, EmpState, IMCode) VALUES (?, ?, ?, ?)"),
            {code, name, QStringLiteral("在职"), QString("")});
    };
    employee(QStringLiteral("E01"), QStringLiteral("张三"));
    employee(QStringLiteral("E02"), QStringLiteral("吕女士"));
}

// Expected codes: one initial per ideograph, ASCII letters and digits kept and other signs dropped
// ("ABC-12 型号" gives ABC12XH), '?' for a character without a letter (S004), S003's 32 letters cut
// to 20. S005 expects QString(), which compares equal to both an empty and a NULL stored code.
const Codes kGoodsCodes{{QStringLiteral("S001"), QStringLiteral("SPZL")},
                        {QStringLiteral("S002"), QStringLiteral("ABC12XH")},
                        {QStringLiteral("S003"), QStringLiteral("JNSXTCLHZGHGLDGXRSZM")},
                        {QStringLiteral("S004"), QStringLiteral("?Z")},
                        {QStringLiteral("S005"), QString()}};
const Codes kPartnerCodes{{QStringLiteral("K001"), QStringLiteral("ZGJXC")},
                          {QStringLiteral("K002"), QStringLiteral("HDSH")}};
const Codes kEmployeeCodes{{QStringLiteral("E01"), QStringLiteral("ZS")},
                           {QStringLiteral("E02"), QStringLiteral("LNS")}};

// Reads key and IMCode of every row in the set's table; a NULL IMCode reads back as an empty
// string.
Codes storedCodes(Db& db, RecodeSet set) {
    const RecodeTable& t = recodeTable(set);
    Codes codes;
    // Table and key column come from recodeTable and are spliced into the SQL with arg, not bound
    // as parameters.
    QSqlQuery q = db.exec(QStringLiteral("SELECT %1, IMCode FROM %2").arg(t.keyColumn, t.table));
    while (q.next()) codes.insert(q.value(0).toString(), q.value(1).toString());
    return codes;
}

// Operator 001 has every right of the administrator but the partner page's "生成拼音简码" button.
void addOperatorWithoutPartnerButton(Db& db) {
    // Operator 001 has an empty password and UseState 1.
    db.exec(QStringLiteral(
                "INSERT INTO ZlUserInfo (UserCode, UserName, UserPassWord, UseState) VALUES (?, ?, ?, ?)"),
            {QStringLiteral("001"), QStringLiteral("甲操作员"), QString(), 1});
    // Copies all of admin's module rows to 001, setting CanPop to 0 only on BitBtn1 under the
    // mmCustom module. It depends on admin's rows already existing, so createAccountSet must run
    // first.
    db.exec(QStringLiteral(
        "INSERT INTO ZlUserModule (UserCode, MainKey, UpKey, ModuleEnName, ModuleChName, IfForm, CanPop) "
        "SELECT '001', MainKey, UpKey, ModuleEnName, ModuleChName, IfForm, CASE WHEN ModuleEnName = "
        "'BitBtn1' "
        "AND UpKey = (SELECT MainKey FROM ZlFunModule WHERE ModuleEnName = 'mmCustom') THEN 0 ELSE CanPop "
        "END "
        "FROM ZlUserModule WHERE UserCode = 'admin'"));
}

}  // namespace

class TestRecode : public QObject {
    Q_OBJECT

    QTemporaryDir tmp;
    // Replaced in init before each test function and data row, and released in cleanup.
    std::unique_ptr<Db> db;
    // Recorded before the server database is created, so cleanup drops it even when a later check
    // fails.
    QString serverSet;  // the server account set zorvanctl made, dropped after the test

    // Dereferences the loaded administrator directly; the account set is expected to contain that
    // operator.
    Operator admin() { return *Operator::load(*db, schema::adminOperatorCode()); }

private slots:
    // Runs before every test function and data row, so each row starts from freshly inserted,
    // unrecoded rows.
    void init() {
        db = zvtest::openFreshDb(tmp);
        schema::createAccountSet(*db);
        addRecords(*db);
    }

    // The database handle is closed before the server database is dropped; WITH (FORCE) ends any
    // other open sessions so the drop goes through.
    void cleanup() {
        db.reset();
        if (!serverSet.isEmpty())
            Db::openPostgres(zvtest::pgAdminParams())
                ->exec(QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(serverSet));
        serverSet.clear();
    }

    void recodesEverySet_data() {
        QTest::addColumn<RecodeSet>("set");
        QTest::addColumn<Codes>("expected");
        QTest::newRow("goods") << RecodeSet::Goods << kGoodsCodes;
        QTest::newRow("partners") << RecodeSet::Partners << kPartnerCodes;
        QTest::newRow("employees") << RecodeSet::Employees << kEmployeeCodes;
    }

    // Every row gets the code of its name, cut to 20 characters; the other sets stay as they were.
    void recodesEverySet() {
        QFETCH(RecodeSet, set);
        QFETCH(Codes, expected);
        // Snapshot of all three sets, so the test can prove only the chosen set changed.
        QMap<RecodeSet, Codes> before;
        for (RecodeSet s : {RecodeSet::Goods, RecodeSet::Partners, RecodeSet::Employees})
            before[s] = storedCodes(*db, s);
        const RecodeResult r = recodeAll(*db, admin(), set);
        QVERIFY(r.ok());
        // rows counts every row of the set, S005 without a name included: 5 for goods.
        QCOMPARE(r.rows, expected.size());
        QCOMPARE(storedCodes(*db, set), expected);
        for (RecodeSet s : {RecodeSet::Goods, RecodeSet::Partners, RecodeSet::Employees})
            if (s != set) QCOMPARE(storedCodes(*db, s), before[s]);
    }

    // The rows a list shows: only those, a code without a row passed over.
    void recodesGivenRows() {
        // S999 matches no row and is passed over, so rows is 2.
        const RecodeResult r =
            recodeCodes(*db, admin(), RecodeSet::Goods,
                        {QStringLiteral("S003"), QStringLiteral("S999"), QStringLiteral("S001")});
        QVERIFY(r.ok());
        QCOMPARE(r.rows, 2);
        const Codes codes = storedCodes(*db, RecodeSet::Goods);
        QCOMPARE(codes.value(QStringLiteral("S001")), QStringLiteral("SPZL"));
        QCOMPARE(codes.value(QStringLiteral("S003")), QStringLiteral("JNSXTCLHZGHGLDGXRSZM"));
        // S002 was stored as "" and stays that way because it was not in the list.
        QCOMPARE(codes.value(QStringLiteral("S002")), QString());
        // S004 keeps "Z" instead of "?Z", proving rows outside the list are not written.
        QCOMPARE(codes.value(QStringLiteral("S004")), QStringLiteral("Z"));
    }

    // Without the page's button the operator changes nothing; the other pages' buttons still work.
    void needsThePagesButton() {
        addOperatorWithoutPartnerButton(*db);
        const Operator op = *Operator::load(*db, QStringLiteral("001"));
        const Codes before = storedCodes(*db, RecodeSet::Partners);
        const RecodeResult refused = recodeAll(*db, op, RecodeSet::Partners);
        // Refused before any write: the status is RightWithheld, rows is 0 and the codes are
        // unchanged.
        QCOMPARE(refused.status, RecodeResult::Status::RightWithheld);
        QCOMPARE(refused.rows, 0);
        QCOMPARE(storedCodes(*db, RecodeSet::Partners), before);
        // The same operator may recode employees, because only the partner page's button is
        // withheld.
        QVERIFY(recodeAll(*db, op, RecodeSet::Employees).ok());
        QCOMPARE(storedCodes(*db, RecodeSet::Employees), kEmployeeCodes);
    }

    void zorvanctlRecode() {
        // Fails at once, with a readable message, when the ZORVANCTL variable does not point at an
        // existing file.
        QVERIFY2(QFile::exists(qEnvironmentVariable("ZORVANCTL")), "ZORVANCTL not set");
        // An account set made by zorvanctl on the engine under test.
        QStringList base{QStringLiteral("--home"), tmp.filePath(QStringLiteral("home"))};
        // Captures base by reference, so the server options appended below apply to every later
        // call. Waits up to 60 s and returns exit code, stdout and stderr.
        const auto ctl = [&base](const QStringList& args) {
            QProcess p;
            p.start(qEnvironmentVariable("ZORVANCTL"), base + args);
            p.waitForFinished(60000);
            return std::make_tuple(p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                                   QString::fromUtf8(p.readAllStandardError()));
        };
        // On PostgreSQL the tool creates a randomly named server set with a suffix below 1000000,
        // and the test then connects to that set directly.
        if (zvtest::engine() == DbType::PostgreSQL) {
            const PgParams server = zvtest::pgAdminParams();
            serverSet = QStringLiteral("ctl简码%1").arg(QRandomGenerator::global()->bounded(1000000));
            // Set in the test's own environment so the started tool inherits the server password.
            qputenv("PGPASSWORD", server.password.toUtf8());
            base << QStringLiteral("--server") << QStringLiteral("%1:%2").arg(server.host).arg(server.port)
                 << QStringLiteral("--user") << server.user << QStringLiteral("--set") << serverSet;
            const auto [code, out, err] = ctl({QStringLiteral("create-set"), serverSet});
            QVERIFY2(code == 0, qPrintable(err));
            PgParams p = server;
            p.database = serverSet;
            db = Db::openPostgres(p);
        } else {
            // On SQLite, init creates the default account set file under the --home directory,
            // which the test then opens.
            const auto [code, out, err] = ctl({QStringLiteral("init")});
            QVERIFY2(code == 0, qPrintable(err));
            db = Db::openSqlite(tmp.filePath(QStringLiteral("home/data/默认账套.db")));
        }
        // Rows and the restricted operator are added after the tool has built the set, so the tool
        // reads data it did not write itself.
        addRecords(*db);
        addOperatorWithoutPartnerButton(*db);

        // Without --operator the recode runs as the administrator and reports the 5 goods.
        auto [code, out, err] = ctl({QStringLiteral("recode"), QStringLiteral("goods")});
        QVERIFY2(code == 0, qPrintable(err));
        QCOMPARE(out.trimmed(), QStringLiteral("已重新生成 5 个商品的拼音简码。"));
        QCOMPARE(storedCodes(*db, RecodeSet::Goods), kGoodsCodes);

        // As operator 001 the partner recode exits with 1 and a permission message, and leaves the
        // partner codes unmatched.
        std::tie(code, out, err) = ctl({QStringLiteral("--operator"), QStringLiteral("001"),
                                        QStringLiteral("recode"), QStringLiteral("partners")});
        QCOMPARE(code, 1);
        QVERIFY2(err.contains(QStringLiteral("没有生成拼音简码的权限")), qPrintable(err));
        QVERIFY(storedCodes(*db, RecodeSet::Partners) != kPartnerCodes);
        std::tie(code, out, err) = ctl({QStringLiteral("recode"), QStringLiteral("partners")});
        QCOMPARE(code, 0);
        QCOMPARE(storedCodes(*db, RecodeSet::Partners), kPartnerCodes);

        // A missing set, an unknown set, a wrongly cased name and two sets each exit with 2 and
        // the usage text.
        for (const QStringList& wrong :
             {QStringList{QStringLiteral("recode")},
              QStringList{QStringLiteral("recode"), QStringLiteral("stock")},
              QStringList{QStringLiteral("recode"), QStringLiteral("Goods")},
              QStringList{QStringLiteral("recode"), QStringLiteral("goods"), QStringLiteral("employees")}}) {
            std::tie(code, out, err) = ctl(wrong);
            QCOMPARE(code, 2);
            QVERIFY2(err.contains(QStringLiteral("recode 需要 goods、partners 或 employees")),
                     qPrintable(err));
        }
    }
};

QTEST_GUILESS_MAIN(TestRecode)
#include "tst_recode_db.moc"
