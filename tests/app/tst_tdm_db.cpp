/*
 * Tests the data module against a fresh account set: bill numbers and automatic codes drawn from
 * stored rows, refusal of identifiers outside the schema, the stock warning list, the reminder
 * counts and start-up. initTestCase builds one shared Tdm on a temporary directory with today
 * fixed to 2015-03-12, so every expected bill number carries the day 20150312. Each slot first
 * empties the tables it reads with clear and then inserts only the rows it needs through db(), so
 * the slots do not depend on each other's rows. Each data-driven slot pairs a *_data method that
 * lists rows with a slot that fetches their columns.
 */
#include "TestSupport.h"
#include "app/AppPaths.h"
#include "app/Session.h"
#include "app/Tdm.h"
#include "schema/Numbering.h"
#include "schema/Schema.h"
#include "services/Db.h"
#include "services/IniFile.h"
#include "services/SysSettings.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <stdexcept>

using zv::Money;
using zv::NumberingError;
using zv::Tdm;

namespace {

// Every literal passed here must parse, because the result of Money::parse is dereferenced
// directly.
Money m(const char* text) {
    return *Money::parse(QString::fromLatin1(text));
}

// Tables whose not-audited count is checked, in the order remindersOf puts them in its list.
const QStringList kAudited{"SXCH", "SXTH", "CKJH", "CKTH", "SPRK", "SPCK", "KCPD", "SXSK", "JHFK"};
// Tables whose not-settled count is checked; remindersOf places them after the nine audited ones.
const QStringList kSettled{"SXCH", "SXTH", "CKJH", "CKTH"};

// Flattens the counts into thirteen values, the nine not-audited counts followed by the four
// not-settled ones, so one list comparison checks every table. A key missing from a map reads as
// -2, which differs from the -1 that spoilReminders writes and from any real count.
QList<int> remindersOf(const zv::Session::ReminderCounts& r) {
    QList<int> out;
    for (const QString& k : kAudited) out << r.notAudited.value(k, -2);
    for (const QString& k : kSettled) out << r.notSettled.value(k, -2);
    return out;
}

// Writes -1 into every session count so a later check can tell whether anything overwrote them.
void spoilReminders() {
    zv::Session::ReminderCounts& r = zv::session().reminders;
    for (const QString& k : kAudited) r.notAudited[k] = -1;
    for (const QString& k : kSettled) r.notSettled[k] = -1;
}

}  // namespace

// The members are destroyed in reverse order, so dm goes before ini and paths, which it was built
// from.
class TestTdm : public QObject {
    Q_OBJECT

    QTemporaryDir tmp;
    std::unique_ptr<zv::AppPaths> paths;
    std::unique_ptr<zv::settings::Settings> ini;
    std::unique_ptr<Tdm> dm;

    // The data module's own connection; every row a slot prepares goes through it.
    zv::Db& db() { return dm->ADOCon(); }

    // Deletes every row of each table; the names are joined into the SQL text, so only the test's
    // own constants are passed.
    void clear(const QStringList& tables) {
        for (const QString& t : tables) db().exec(QStringLiteral("DELETE FROM ") + t);
    }

    // Goods rows: code, stock, lower and upper limit, cost total, cost quantity.
    void addGoods(const QString& code, Money count, Money low = {}, Money hi = {}, Money cosPrice = {},
                  Money cosQty = {}) {
        // Each goods row gets the name "商品" plus its code and a price of 12.5. Limits left at
        // their default Money are zero, which stockWarning relies on to mean "no limit".
        db().exec(QStringLiteral(
                      "INSERT INTO ZlSpInfo (SpCode, SpName, SpCount, SpLow, SpHi, SpCosPrice, SpCosQty, "
                      "SpPrice) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                  {code, QStringLiteral("商品") + code, zv::sqlv::money(count), zv::sqlv::money(low),
                   zv::sqlv::money(hi), zv::sqlv::money(cosPrice), zv::sqlv::money(cosQty),
                   zv::sqlv::money(m("12.5"))});
    }

private slots:
    // The schema is created on the connection before the connection is handed to the data module,
    // so the module starts on a complete account set.
    void initTestCase() {
        QVERIFY(tmp.isValid());
        paths = std::make_unique<zv::AppPaths>(tmp.path());
        ini = std::make_unique<zv::settings::Settings>(tmp.filePath(QStringLiteral("SysSet.ini")),
                                                       tmp.path() + "/");
        auto con = zvtest::openFreshDb(tmp);
        zv::schema::createAccountSet(*con);
        dm = std::make_unique<Tdm>(*paths, *ini);
        dm->setConnection(std::move(con));
        // A fixed today makes the day part of every drawn bill number 20150312, whatever the real
        // date is.
        dm->setToday([] { return QDate(2015, 3, 12); });
    }

    // Bill numbers: serial one above the day's largest of the series' shape (header + day + "-" +
    // five digits), per header; other values are passed over; an exhausted series is refused rather
    // than producing a wrong number.
    void billCode_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("expected");  // empty: refused with a message containing `refusal`
        QTest::addColumn<QString>("refusal");

        const QString ckjh = QStringLiteral("CKJH");
        const QString ysyf = QStringLiteral("YSYFMoney");
        const QString jh = QStringLiteral("JH.");
        // The stored rows belong to another day and to another header, so neither counts and the
        // serial starts at 00001.
        QTest::newRow("first of the day")
            << ckjh << jh << QStringList{"JH.20150311-00007", "TH.20150312-00003"} << "JH.20150312-00001"
            << "";
        // The header is given with spaces around it and is trimmed. Only 00009 and 00041 are of
        // the 12th, so 41 + 1 gives 00042; 00050 and 00099 belong to other days.
        QTest::newRow("next after the day's largest")
            << ckjh << QStringLiteral(" JH. ")
            << QStringList{"JH.20150312-00009", "JH.20150312-00041", "JH.20150313-00050", "JH.20150311-00099"}
            << "JH.20150312-00042"
            << "";
        // The lower-case jh row is not counted even though its serial is higher, so 2 + 1 gives
        // 00003.
        QTest::newRow("lower case of another series ignored")
            << ckjh << jh << QStringList{"jh.20150312-00077", "JH.20150312-00002"} << "JH.20150312-00003"
            << "";
        // Both advance series share one table; each header counts only its own rows: RS 3 + 1 = 4,
        // RF 8 + 1 = 9.
        const QStringList advances{"RS.20150312-00003", "RF.20150312-00008"};
        QTest::newRow("RS series") << ysyf << "RS." << advances << "RS.20150312-00004"
                                   << "";
        QTest::newRow("RF series") << ysyf << "RF." << advances << "RF.20150312-00009"
                                   << "";
        // "_" is a LIKE wildcard. Matching "JX." would give 00006, so the expected 00001 shows
        // that the header is matched literally.
        QTest::newRow("wildcard in header is literal")
            << ckjh << "J_." << QStringList{"JX.20150312-00005"} << "J_.20150312-00001"
            << "";
        // Refused, and the message must contain "99999".
        QTest::newRow("serial 99999 used up") << ckjh << jh << QStringList{"JH.20150312-99999"} << ""
                                              << "99999";
        QTest::newRow("99998 still gives 99999")
            << ckjh << jh << QStringList{"JH.20150312-99998"} << "JH.20150312-99999"
            << "";
        // 00A12 has the right width but is not a number, so only 00001 counts.
        QTest::newRow("non-numeric serial passed over")
            << ckjh << jh << QStringList{"JH.20150312-00A12", "JH.20150312-00001"} << "JH.20150312-00002"
            << "";
        // Serials of one, four or six digits are ignored; only 00003 has five digits.
        QTest::newRow("serials of another width passed over")
            << ckjh << jh
            << QStringList{"JH.20150312-7", "JH.20150312-000009", "JH.20150312-00003", "JH.20150312-9999"}
            << "JH.20150312-00004"
            << "";
        QTest::newRow("only other shapes")
            << ckjh << jh << QStringList{"JH.20150312-ABCDE", "JH.20150312-"} << "JH.20150312-00001"
            << "";
        // Both expected and refusal are empty, so the slot compares the result with an empty
        // string instead of waiting for a refusal.
        QTest::newRow("blank header") << ckjh << "  " << QStringList{} << ""
                                      << "";
    }
    void billCode() {
        QFETCH(QString, table);
        QFETCH(QString, header);
        QFETCH(QStringList, stored);
        QFETCH(QString, expected);
        QFETCH(QString, refusal);
        // Both tables are emptied because the rows name either one.
        clear({"CKJH", "YSYFMoney"});
        for (const QString& code : stored)
            db().exec(QStringLiteral("INSERT INTO %1 (BillCode) VALUES (?)").arg(table), {code});
        // An empty refusal means a plain comparison; otherwise the call must throw a
        // NumberingError whose message contains the refusal text.
        if (refusal.isEmpty()) {
            QCOMPARE(dm->GetBillCode(table, QStringLiteral("BillCode"), header), expected);
            return;
        }
        try {
            dm->GetBillCode(table, QStringLiteral("BillCode"), header);
            // Reached only if the call returned instead of throwing.
            QFAIL("no refusal");
        } catch (const NumberingError& e) {
            QVERIFY2(e.message().contains(refusal), qPrintable(e.message()));
        }
    }

    void autoCode_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("expected");  // empty: refused with a message containing `refusal`
        QTest::addColumn<QString>("refusal");

        const QString sp = QStringLiteral("ZlSpInfo");
        const QString spCode = QStringLiteral("SpCode");
        // With no rows, the code is the prefix followed by 00001.
        QTest::newRow("empty goods") << sp << spCode << "S" << QStringList{} << "S00001"
                                     << "";
        // S00012A has another shape and K00500 another prefix, so S00099 is the largest valid code
        // and the carry gives S00100.
        QTest::newRow("S00099 carries")
            << sp << spCode << "S" << QStringList{"S00012A", "S00099", "K00500"} << "S00100"
            << "";
        QTest::newRow("customers") << "ZlCustom"
                                   << "CusCode"
                                   << "K" << QStringList{"K00004"} << "K00005"
                                   << "";
        // S99999 leaves no next code, so the call is refused with a message containing "99999".
        QTest::newRow("used up") << sp << spCode << "S" << QStringList{"S99999"} << ""
                                 << "99999";
        // Hand-typed codes of another shape or letter case do not block the automatic ones.
        QTest::newRow("hand-typed codes passed over")
            << sp << spCode << "S"
            << QStringList{"S00003", "SP-01", "S12", "S0001X", "S000009", "s00042", "S9"} << "S00004"
            << "";
        // Forty codes, S9A00 to S9A39, all sort above S00007 byte by byte, so the valid code lies
        // below every one of them. The expected S00008 shows that the look-up searches past them.
        QStringList many{"S00007"};
        for (int i = 0; i < 40; ++i) many << QStringLiteral("S9A%1").arg(i, 2, 10, QLatin1Char('0'));
        QTest::newRow("more hand-typed codes than one read") << sp << spCode << "S" << many << "S00008"
                                                             << "";
        // Under the prefix SP only SP plus five digits counts: SP-01 and SPX00001 have other
        // shapes and S00009 has another prefix, so 2 + 1 gives SP00003.
        QTest::newRow("prefix of several letters")
            << sp << spCode << "SP" << QStringList{"SP00002", "SP-01", "S00009", "SPX00001"} << "SP00003"
            << "";
        // A prefix of spaces gives an empty result rather than a refusal, since both columns are
        // empty.
        QTest::newRow("blank prefix") << sp << spCode << " " << QStringList{"S00001"} << ""
                                      << "";
    }
    void autoCode() {
        QFETCH(QString, table);
        QFETCH(QString, field);
        QFETCH(QString, prefix);
        QFETCH(QStringList, stored);
        QFETCH(QString, expected);
        QFETCH(QString, refusal);
        clear({"ZlSpInfo", "ZlCustom"});
        for (const QString& code : stored)
            db().exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (?)").arg(table, field), {code});
        if (refusal.isEmpty()) {
            QCOMPARE(zv::nextAutoCode(db(), table, field, prefix), expected);
            return;
        }
        try {
            zv::nextAutoCode(db(), table, field, prefix);
            QFAIL("no refusal");
        } catch (const NumberingError& e) {
            QVERIFY2(e.message().contains(refusal), qPrintable(e.message()));
        }
    }

    // A number comes from the connection it is drawn on: a saving transaction sees its own
    // uncommitted rows, which the data module's connection does not yet see.
    void numbersOnAnyConnection() {
        // Both tables start empty, so only the rows inserted in the transaction below exist at
        // all.
        clear({"CKJH", "ZlSpInfo"});
        std::unique_ptr<zv::Db> other;
        if (zvtest::engine() == zv::DbType::SQLite) {
            // A second connection to the same database by name: the same file under SQLite, the
            // same database through the admin parameters under PostgreSQL.
            other = zv::Db::openSqlite(db().name());
        } else {
            zv::PgParams p = zvtest::pgAdminParams();
            p.database = db().name();
            other = zv::Db::openPostgres(p);
        }
        // The rows inserted next stay uncommitted while t is alive, so only this connection sees
        // them.
        zv::WriteTransaction t(*other);
        other->exec(QStringLiteral("INSERT INTO CKJH (BillCode) VALUES (?)"),
                    {QStringLiteral("JH.20150312-00001")});
        other->exec(QStringLiteral("INSERT INTO ZlSpInfo (SpCode) VALUES (?)"), {QStringLiteral("S00007")});
        // The table and field names are written in lower case here and are still accepted, so
        // identifiers are matched without regard to case.
        QCOMPARE(zv::nextBillCode(*other, QStringLiteral("ckjh"), QStringLiteral("billcode"),
                                  QStringLiteral("JH."), QDate(2015, 3, 12)),
                 QStringLiteral("JH.20150312-00002"));
        QCOMPARE(zv::nextAutoCode(*other, QStringLiteral("ZlSpInfo"), QStringLiteral("SpCode"),
                                  QStringLiteral("S")),
                 QStringLiteral("S00008"));
        // The data module's connection does not see the uncommitted JH row, so it draws 00001, not
        // 00002.
        QCOMPARE(dm->GetBillCode(QStringLiteral("CKJH"), QStringLiteral("BillCode"), QStringLiteral("JH.")),
                 QStringLiteral("JH.20150312-00001"));
        QCOMPARE(
            zv::nextAutoCode(db(), QStringLiteral("ZlSpInfo"), QStringLiteral("SpCode"), QStringLiteral("S")),
            QStringLiteral("S00001"));
        // A table name that is not a schema identifier is refused before any SQL runs.
        QVERIFY_THROWS_EXCEPTION(
            std::invalid_argument,
            zv::nextBillCode(*other, QStringLiteral("CKJH x"), QStringLiteral("BillCode"),
                             QStringLiteral("JH."), QDate(2015, 3, 12)));
    }

    // A server database whose collation is not byte order still draws the right numbers: the look-up
    // compares its range in byte order explicitly.
    void numbersUnderAnotherCollation() {
        // Only PostgreSQL lets a database use a collation other than byte order.
        if (zvtest::engine() != zv::DbType::PostgreSQL) return;  // SQLite always compares bytes
        const QString name = zvtest::createPgDatabase(QStringLiteral("C.UTF-8"));
        zv::PgParams p = zvtest::pgAdminParams();
        p.database = name;
        auto other = zv::Db::openPostgres(p);
        // On the C.UTF-8 database, bytewise wraps the column in COLLATE "C"; on the test's own
        // database (257) it returns the column unchanged.
        QCOMPARE(other->dialect().bytewise(QStringLiteral("SpCode")), QStringLiteral("SpCode COLLATE \"C\""));
        QCOMPARE(db().dialect().bytewise(QStringLiteral("SpCode")), QStringLiteral("SpCode"));
        zv::schema::createAccountSet(*other);
        // In byte order, lower-case s00042 sorts above every upper-case code, and SP-01 and S0001X
        // have other shapes, so only S00003 counts and 3 + 1 gives S00004.
        for (const char* code : {"S00003", "SP-01", "s00042", "S0001X"})
            other->exec(QStringLiteral("INSERT INTO ZlSpInfo (SpCode) VALUES (?)"),
                        {QString::fromLatin1(code)});
        QCOMPARE(zv::nextAutoCode(*other, QStringLiteral("ZlSpInfo"), QStringLiteral("SpCode"),
                                  QStringLiteral("S")),
                 QStringLiteral("S00004"));
    }

    // Only identifiers of the schema reach SQL text.
    void unknownIdentifiersRefused_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("field");
        // Each row puts either SQL text or a wrong name in one identifier; both functions must
        // throw invalid_argument.
        QTest::newRow("statement in table") << "ZlSpInfo; DROP TABLE ZlSpInfo"
                                            << "SpCode";
        QTest::newRow("expression as column") << "ZlSpInfo"
                                              << "SpCode) FROM ZlSpInfo --";
        QTest::newRow("unknown table") << "NoSuchTable"
                                       << "BillCode";
        QTest::newRow("column of another table") << "CKJH"
                                                 << "SpCode";
    }
    void unknownIdentifiersRefused() {
        QFETCH(QString, table);
        QFETCH(QString, field);
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, dm->GetBillCode(table, field, QStringLiteral("JH.")));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                 zv::nextAutoCode(db(), table, field, QStringLiteral("S")));
        // The table still answers a query, so the DROP TABLE text never ran.
        QVERIFY(db().exists(QStringLiteral("SELECT COUNT(*) FROM ZlSpInfo")));
    }

    void stockWarning() {
        clear({"ZlSpInfo"});
        // A and B miss their limits by only 0.0001, while E and F sit exactly on them, so the
        // limits are compared exactly and the bounds themselves are allowed.
        addGoods(QStringLiteral("A"), m("1.9999"), m("2"), m("5"));  // below the lower limit
        addGoods(QStringLiteral("B"), m("5.0001"), m("2"), m("5"));  // above the upper limit
        addGoods(QStringLiteral("C"), m("-5"));                      // both limits 0: never listed
        addGoods(QStringLiteral("D"), m("100"));
        addGoods(QStringLiteral("E"), m("2"), m("2"), m("5"));  // on the limits
        addGoods(QStringLiteral("F"), m("5"), m("2"), m("5"));
        // With a zero lower limit, -3 is not listed, so a zero limit is not compared.
        addGoods(QStringLiteral("G"), m("-3"), {}, m("5"));  // no lower limit
        addGoods(QStringLiteral("H"), m("9"), m("2"));       // no upper limit
        // Only A and B are listed, in that order, and the first row carries A's stock and lower
        // limit.
        QVERIFY(dm->IfShowStockWarning());
        QStringList listed;
        for (const Tdm::StockWarningRow& r : dm->stockWarningRows()) listed << r.SpCode;
        QCOMPARE(listed, (QStringList{"A", "B"}));
        QCOMPARE(dm->stockWarningRows().first().SpCount, m("1.9999"));
        QCOMPARE(dm->stockWarningRows().first().SpLow, m("2"));

        // With C alone, whose limits are both zero, there is nothing to warn about: no warning and
        // no rows.
        clear({"ZlSpInfo"});
        addGoods(QStringLiteral("C"), m("-5"));
        QVERIFY(!dm->IfShowStockWarning());
        QVERIFY(dm->stockWarningRows().isEmpty());
    }

    // The counts: drafts, and audited trade bills whose settled amount is not exactly the amount due.
    void reminderCounts() {
        clear({"SXCH", "CKJH", "SPRK"});
        const QString sx = QStringLiteral(
            "INSERT INTO SXCH (BillCode, IsSH, BillMoney, NotGetMoney, GetedMoney) "
            "VALUES (?, ?, ?, ?, ?)");
        // Wraps m so that each amount below reads as a short literal.
        auto money = [](const char* t) { return zv::sqlv::money(m(t)); };
        // Two SXCH drafts give the not-audited count 2 at the first position of the list.
        db().exec(sx, {"SX.1", zv::sqlv::boolean(false), money("0"), money("0"), money("0")});
        db().exec(sx, {"SX.2", zv::sqlv::boolean(false), money("0"), money("0"), money("0")});
        db().exec(sx, {"SX.3", zv::sqlv::boolean(true), money("100"), money("10"), money("90")});  // settled
        // 10 plus 89.9999 falls short of 100 by 0.0001, so SX.4 counts as not settled while SX.3
        // (10 + 90) does not.
        db().exec(sx, {"SX.4", zv::sqlv::boolean(true), money("100"), money("10"), money("89.9999")});
        // An audited purchase with nothing settled against its amount 1 counts once as not settled
        // under CKJH.
        db().exec(QStringLiteral("INSERT INTO CKJH (BillCode, IsSH, BillMoney) VALUES (?, ?, ?)"),
                  {"JH.1", zv::sqlv::boolean(true), money("1")});
        db().exec(QStringLiteral("INSERT INTO SPRK (BillCode, IsSH) VALUES (?, ?)"),
                  {"RK.1", zv::sqlv::boolean(false)});
        // The expected list reads SXCH 2 and SPRK 1 among the drafts, then SXCH 1 and CKJH 1 among
        // the unsettled bills.
        QCOMPARE(remindersOf(zv::countReminders(db())), (QList<int>{2, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0}));
    }

    // Start-up connects without counting the reminders (they are counted afterwards, off the GUI thread,
    // on a connection of their own); StartWarning arms the first-paint warning.
    // In network mode the progress window is told the step, and the data module's statements run
    // without the time limit that the server's default (here PGOPTIONS) would give them.
    void dataModuleCreate_data() {
        // Both columns are 0 or 1 flags that are written to the settings below.
        QTest::addColumn<int>("sysTip");
        QTest::addColumn<int>("startWarning");
        QTest::newRow("tips, no warning") << 0 << 0;
        QTest::newRow("no tips, warning") << 1 << 1;
    }
    void dataModuleCreate() {
        QFETCH(int, sysTip);
        QFETCH(int, startWarning);
        // PostgreSQL stands for network mode and SQLite for the single-user mode.
        const bool network = zvtest::engine() == zv::DbType::PostgreSQL;
        QTemporaryDir home;
        zv::AppPaths homePaths(home.path());
        zv::settings::Settings settings(homePaths.settingsFile(), homePaths.home());
        QString setName = QStringLiteral("默认账套");
        std::unique_ptr<zv::Db> set;
        if (network) {
            const zv::PgParams server = zvtest::pgAdminParams();
            zv::PgParams p = server;
            // The new database's name doubles as the account set name put in the session.
            p.database = setName = zvtest::createPgDatabase();
            set = zv::Db::openPostgres(p);
            // The server's address, port, user and password go into the settings file, from which
            // the data module connects.
            zv::IniFile& file = settings.file();
            file.writeString(QStringLiteral("Servercfg"), QStringLiteral("ServerIP"), server.host);
            file.writeString(QStringLiteral("Servercfg"), QStringLiteral("ServerPort"),
                             QString::number(server.port));
            file.writeString(QStringLiteral("Servercfg"), QStringLiteral("LoginNetName"), server.user);
            file.writeString(QStringLiteral("Servercfg"), QStringLiteral("PWD"), server.password);
            settings.setDBType(929);
        } else {
            // The data directory must exist before the account set file can be opened inside it.
            QVERIFY(QDir().mkpath(homePaths.dataDir()));
            set = zv::Db::openSqlite(homePaths.accountSetFile(setName), true);
        }
        zv::schema::createAccountSet(*set);
        // One SXSK draft, so a real count reports 1 for SXSK and the -1 left by spoilReminders
        // stays distinguishable.
        set->exec(QStringLiteral("INSERT INTO SXSK (BillCode, IsSH) VALUES ('SK.1', 0)"));
        // The set's connection is closed before the module opens its own.
        set.reset();
        settings.setSysTip(sysTip == 1);
        settings.setStartWarning(startWarning == 1);
        zv::session().dbType = zvtest::engine();
        zv::session().AccountSetName = setName;
        // The pending flag starts opposite to the expected value, so the check further down proves
        // that DataModuleCreate set it.
        zv::session().startWarningPending = !startWarning;
        spoilReminders();

        Tdm started(homePaths, settings);
        QStringList steps;
        // The timeout is set in the environment only around the call; the check at the end expects
        // the module's connection to show "0" instead of 4321.
        qputenv("PGOPTIONS", "-c statement_timeout=4321");
        started.DataModuleCreate([&steps](const QString& step) { steps << step; });
        qunsetenv("PGOPTIONS");
        // Still -1: start-up did not count the reminders.
        QCOMPARE(zv::session().reminders.notAudited.value(QStringLiteral("SXSK")), -1);
        // The spy is attached before the first request, so both emissions are recorded.
        QSignalSpy counted(&started.reminderCounter(), &zv::ReminderCounter::counted);
        started.reminderCounter().request();
        started.reminderCounter().request();  // asked again while counting: one more count after it
        QTRY_COMPARE(counted.count(), 2);
        // The second emission carries the real count of 1 for the one SXSK draft.
        QCOMPARE(counted.at(1).at(0).value<zv::Session::ReminderCounts>().notAudited.value(QStringLiteral("SXSK")), 1);
        QCOMPARE(zv::session().reminders.notAudited.value(QStringLiteral("SXSK")),
                 -1);  // the counter only reports
        QCOMPARE(zv::session().startWarningPending, startWarning == 1);
        QCOMPARE(zv::session().dbType, zvtest::engine());
        // The progress callback receives the connecting step only in network mode; in SQLite mode
        // it is never called.
        QCOMPARE(steps, network ? QStringList{QStringLiteral("正在连接指定账套...")} : QStringList());
        if (network)
            QCOMPARE(started.ADOCon().scalar(QStringLiteral("SHOW statement_timeout")).toString(), "0");
    }
};

QTEST_GUILESS_MAIN(TestTdm)
#include "tst_tdm_db.moc"
