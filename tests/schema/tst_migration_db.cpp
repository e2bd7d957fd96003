// Opening account sets of other versions: older ones are upgraded in one transaction, newer ones and
// databases of other programs are refused.
#include "TestSupport.h"
#include "schema/Schema.h"

#include <QTemporaryDir>
#include <QTest>

using namespace zv;
using namespace zv::schema;

class TestMigration : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;

    bool tableExists(Db& db, const QString& name) {
        return db.exists(
            QStringLiteral("SELECT 1 FROM information_schema.tables WHERE lower(table_name) = lower(?)"),
            {name});
    }
    bool hasTable(Db& db, const QString& name) {
        if (db.type() == DbType::SQLite)
            return db.exists(
                QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='table' AND lower(name)=lower(?)"),
                {name});
        return tableExists(db, name);
    }

private slots:
    void olderSetUpgradesStepByStep() {
        auto db = zvtest::openFreshDb(tmp);
        createAccountSet(*db);
        const QList<Migration> history{
            {kSchemaVersion + 1, [](Db& d) { d.exec(QStringLiteral("CREATE TABLE zv_step_a (x INTEGER)")); }},
            {kSchemaVersion + 2,
             [](Db& d) { d.exec(QStringLiteral("INSERT INTO zv_step_a (x) VALUES (7)")); }},
        };
        openAccountSet(*db, history, kSchemaVersion + 2);
        QCOMPARE(storedVersion(*db), kSchemaVersion + 2);
        QCOMPARE(db->scalar(QStringLiteral("SELECT x FROM zv_step_a")).toInt(), 7);
        // Already current: nothing runs again.
        openAccountSet(*db, history, kSchemaVersion + 2);
        QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM zv_step_a")).toInt(), 1);
    }

    void failedStepLeavesTheSetAsItWas() {
        auto db = zvtest::openFreshDb(tmp);
        createAccountSet(*db);
        const QList<Migration> history{
            {kSchemaVersion + 1, [](Db& d) { d.exec(QStringLiteral("CREATE TABLE zv_step_b (x INTEGER)")); }},
            {kSchemaVersion + 2,
             [](Db& d) { d.exec(QStringLiteral("INSERT INTO no_such_table VALUES (1)")); }},
        };
        QVERIFY_THROWS_EXCEPTION(DbError, openAccountSet(*db, history, kSchemaVersion + 2));
        QCOMPARE(storedVersion(*db), kSchemaVersion);
        QVERIFY(!hasTable(*db, QStringLiteral("zv_step_b")));
        QVERIFY(!db->inTransaction());
    }

    // A set of the first version: opening balances kept one per partner only by the program.
    static void makeVersionOne(Db& db) {
        db.exec(QStringLiteral("DROP INDEX ix_zlinitmoney_unitcode"));
        db.exec(QStringLiteral("CREATE INDEX ix_zlinitmoney_unitcode ON ZlInitMoney (UnitCode)"));
        if (db.type() == DbType::SQLite)
            db.exec(QStringLiteral("PRAGMA user_version = 1"));
        else
            db.exec(QStringLiteral("UPDATE zv_schema SET version = 1"));
        QCOMPARE(storedVersion(db), 1);
    }
    static void addOpening(Db& db, const QString& code, const QString& unit) {
        db.exec(QStringLiteral(
                    "INSERT INTO ZlInitMoney (BillCode, BillType, UnitCode, IsSH) VALUES (?, 1, ?, 1)"),
                {code, unit});
    }

    // Version 2 makes "one opening balance per partner" a unique key; a set that breaks the rule is
    // refused with the rows named and stays as it was.
    void openingBalancesBecomeUniquePerPartner() {
        auto db = zvtest::openFreshDb(tmp);
        createAccountSet(*db);
        makeVersionOne(*db);
        addOpening(*db, QStringLiteral("YS.1"), QStringLiteral("K001"));
        addOpening(*db, QStringLiteral("YF.1"), QStringLiteral("K001"));
        addOpening(*db, QStringLiteral("YS.2"), QStringLiteral("K002"));
        try {
            openAccountSet(*db);
            QFAIL("a set with two opening balances for one partner was upgraded");
        } catch (const SchemaError& e) {
            QVERIFY2(e.message().contains(QStringLiteral("K001（YF.1）")) &&
                         e.message().contains(QStringLiteral("K001（YS.1）")) &&
                         !e.message().contains("K002"),
                     qPrintable(e.message()));
        }
        QCOMPARE(storedVersion(*db), 1);
        QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM ZlInitMoney")).toInt(), 3);

        db->exec(QStringLiteral("DELETE FROM ZlInitMoney WHERE BillCode = 'YF.1'"));
        openAccountSet(*db);
        QCOMPARE(storedVersion(*db), kSchemaVersion);
        QVERIFY_THROWS_EXCEPTION(DbError, addOpening(*db, QStringLiteral("YF.2"), QStringLiteral("K002")));
    }

    void newerAndForeignAreRefused() {
        auto db = zvtest::openFreshDb(tmp);
        QVERIFY_THROWS_EXCEPTION(SchemaError, openAccountSet(*db));  // empty: not an account set
        createAccountSet(*db);
        openAccountSet(*db);
        QVERIFY_THROWS_EXCEPTION(SchemaError, openAccountSet(*db, {}, kSchemaVersion - 1));
        try {
            openAccountSet(*db, {}, kSchemaVersion - 1);
        } catch (const SchemaError& e) {
            QVERIFY(e.message().contains(QStringLiteral("更新版本")));
        }
    }
};

QTEST_GUILESS_MAIN(TestMigration)
#include "tst_migration_db.moc"
