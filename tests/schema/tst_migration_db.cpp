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
