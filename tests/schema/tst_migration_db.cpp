// Opening account sets of other versions: older ones are upgraded in one transaction, newer ones and
// databases of other programs are refused.
#include "TestSupport.h"
#include "schema/InitialRows.h"
#include "schema/Schema.h"
#include "services/Permissions.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace zv;
using namespace zv::schema;

class TestMigration : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;

    // Compares names in lower case on both sides, so a table is found whatever case it was created
    // or stored in.
    bool tableExists(Db& db, const QString& name) {
        return db.exists(
            QStringLiteral("SELECT 1 FROM information_schema.tables WHERE lower(table_name) = lower(?)"),
            {name});
    }
    // SQLite has no information_schema, so its own catalogue table is queried instead.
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
        // Two steps past the current version, the second writing into the table the first creates,
        // so they pass only if run in order.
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
        // Still one row: reopening at the stored version runs neither step again.
        QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM zv_step_a")).toInt(), 1);
    }

    void failedStepLeavesTheSetAsItWas() {
        auto db = zvtest::openFreshDb(tmp);
        createAccountSet(*db);
        // The first step succeeds and the second fails, which shows whether work already done is
        // kept or undone.
        const QList<Migration> history{
            {kSchemaVersion + 1, [](Db& d) { d.exec(QStringLiteral("CREATE TABLE zv_step_b (x INTEGER)")); }},
            {kSchemaVersion + 2,
             [](Db& d) { d.exec(QStringLiteral("INSERT INTO no_such_table VALUES (1)")); }},
        };
        // The failure reaches the caller as DbError; the checks below show the stored version, the
        // table made by the first step and the open transaction all rolled back.
        QVERIFY_THROWS_EXCEPTION(DbError, openAccountSet(*db, history, kSchemaVersion + 2));
        QCOMPARE(storedVersion(*db), kSchemaVersion);
        QVERIFY(!hasTable(*db, QStringLiteral("zv_step_b")));
        QVERIFY(!db->inTransaction());
    }

    // A set of the first version: opening balances kept one per partner only by the program.
    static void makeVersionOne(Db& db) {
        // The unique index is swapped for a plain one of the same name, so duplicate opening
        // balances can be stored as a first-version set allowed.
        db.exec(QStringLiteral("DROP INDEX ix_zlinitmoney_unitcode"));
        db.exec(QStringLiteral("CREATE INDEX ix_zlinitmoney_unitcode ON ZlInitMoney (UnitCode)"));
        if (db.type() == DbType::SQLite)
            db.exec(QStringLiteral("PRAGMA user_version = 1"));
        else
            db.exec(QStringLiteral("UPDATE zv_schema SET version = 1"));
        QCOMPARE(storedVersion(db), 1);
    }
    // Stores an audited opening balance of type 1 for one partner.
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
            // The message names each offending row as partner and bill code in full-width
            // brackets, for both K001 rows, and leaves out K002, which has only one.
            QVERIFY2(e.message().contains(QStringLiteral("K001（YF.1）")) &&
                         e.message().contains(QStringLiteral("K001（YS.1）")) &&
                         !e.message().contains("K002"),
                     qPrintable(e.message()));
        }
        QCOMPARE(storedVersion(*db), 1);
        // After the refusal the set is still version 1 with all three rows.
        QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM ZlInitMoney")).toInt(), 3);

        // With the duplicate gone the upgrade completes, and the new unique key then rejects a
        // second opening balance for K002.
        db->exec(QStringLiteral("DELETE FROM ZlInitMoney WHERE BillCode = 'YF.1'"));
        openAccountSet(*db);
        QCOMPARE(storedVersion(*db), kSchemaVersion);
        QVERIFY_THROWS_EXCEPTION(DbError, addOpening(*db, QStringLiteral("YF.2"), QStringLiteral("K002")));
    }

    // Versions 3 and 4 make the code changes of the goods and the partner dialogs rights of their own
    // (btn1 under the module), version 6 the invoice number update of the purchase and sales lists (N19).
    // Existing operators get them as they had the right that carried them until then (to modify records
    // of the module; to open the list); an operator created later gets them from the catalogue like
    // every other row.
    void codeChangeBecomesARight_data() {
        QTest::addColumn<QString>("module");
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("before");
        // "before" is the version written into the set before reopening it; a non-zero "follows"
        // picks the right with key module key × 100 + follows.
        QTest::addColumn<int>("follows");  // the ordinal of the right followed; 0: the module's own
        QTest::newRow("goods") << QStringLiteral("mmSpInfo") << QStringLiteral("btn1") << 2 << 2;
        QTest::newRow("partners") << QStringLiteral("mmCustom") << QStringLiteral("btn1") << 3 << 2;
        QTest::newRow("invoice") << QStringLiteral("mmSXTH") << QStringLiteral("N19") << 5 << 0;
    }

    void codeChangeBecomesARight() {
        QFETCH(QString, module);
        QFETCH(QString, control);
        QFETCH(int, before);
        QFETCH(int, follows);
        auto db = zvtest::openFreshDb(tmp);
        createAccountSet(*db);
        const int moduleKey =
            db->scalar(QStringLiteral("SELECT MainKey FROM ZlFunModule WHERE ModuleEnName = ?"), {module})
                .toInt();
        // The catalogue row of the new right, the control name under this module; the upgrade must
        // recreate it with these same values.
        const FunModuleRow* row = nullptr;
        for (const FunModuleRow& r : funModuleCatalogue())
            if (r.ModuleEnName == control && r.UpKey == moduleKey) row = &r;
        QVERIFY(row);
        // Two operators holding every right, so the only difference between them is the one
        // cleared below.
        for (const QString& code : {QStringLiteral("mayMod"), QStringLiteral("noMod")}) {
            db->exec(QStringLiteral("INSERT INTO ZlUserInfo (UserCode, UserName, UserPassWord, UseState) "
                                    "VALUES (?, ?, '', 1)"),
                     {code, code});
            db->exec(QStringLiteral("INSERT INTO ZlUserModule (UserCode, MainKey, UpKey, ModuleEnName, "
                                    "ModuleChName, IfForm, CanPop) SELECT ?, MainKey, UpKey, ModuleEnName, "
                                    "ModuleChName, IfForm, 1 FROM ZlFunModule"),
                     {code});
        }
        // For a module keyed 208 with follows 2 this is 20802, which the check below requires to
        // be btnMod; with follows 0 it is the module row itself, the right to open the list.
        const int followed = follows ? row->UpKey * 100 + follows : row->UpKey;
        db->exec(
            QStringLiteral("UPDATE ZlUserModule SET CanPop = 0 WHERE UserCode = 'noMod' AND MainKey = ?"),
            {followed});
        QCOMPARE(
            db->scalar(QStringLiteral("SELECT ModuleEnName FROM ZlFunModule WHERE MainKey = ?"), {followed})
                .toString(),
            follows ? QStringLiteral("btnMod") : module);
        // The set as the version before left it: no such row.
        db->exec(QStringLiteral("DELETE FROM ZlFunModule WHERE MainKey = ?"), {row->MainKey});
        db->exec(QStringLiteral("DELETE FROM ZlUserModule WHERE MainKey = ?"), {row->MainKey});
        if (db->type() == DbType::SQLite)
            db->exec(QStringLiteral("PRAGMA user_version = %1").arg(before));
        else
            db->exec(QStringLiteral("UPDATE zv_schema SET version = ?"), {before});

        openAccountSet(*db);
        QCOMPARE(storedVersion(*db), kSchemaVersion);
        QSqlQuery q = db->exec(
            QStringLiteral(
                "SELECT UpKey, ModuleEnName, ModuleChName, IfForm FROM ZlFunModule WHERE MainKey = ?"),
            {row->MainKey});
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), row->UpKey);
        QCOMPARE(q.value(1).toString(), row->ModuleEnName);
        QCOMPARE(q.value(2).toString(), row->ModuleChName);
        // IfForm 0 marks the row as a control rather than a form.
        QCOMPARE(q.value(3).toInt(), 0);
        q.finish();
        QStringList rights;
        QSqlQuery u =
            db->exec(QStringLiteral("SELECT UserCode, UpKey, ModuleEnName, ModuleChName, CanPop FROM "
                                    "ZlUserModule WHERE MainKey = ? ORDER BY UserCode"),
                     {row->MainKey});
        while (u.next()) {
            QCOMPARE(u.value(1).toInt(), row->UpKey);
            QCOMPARE(u.value(2).toString(), row->ModuleEnName);
            QCOMPARE(u.value(3).toString(), row->ModuleChName);
            // CanPop is taken from each operator's followed right; ordering by UserCode gives
            // admin, mayMod, noMod.
            rights << u.value(0).toString() + u'=' + u.value(4).toString();
        }
        QCOMPARE(rights, (QStringList{"admin=1", "mayMod=1", "noMod=0"}));
        // The rights check reads the upgraded rows, so the copied CanPop decides whether the
        // control is allowed.
        QVERIFY(!Operator::load(*db, QStringLiteral("noMod"))->may(module, control));
        QVERIFY(Operator::load(*db, QStringLiteral("mayMod"))->may(module, control));
    }

    // Version 5 adds the stored search keys of goods and partners, filled for the rows already there:
    // the searched columns lower-cased, a NULL one empty, joined by the separator. Later writes keep
    // them current.
    void searchKeysAreAddedAndFilled() {
        auto db = zvtest::openFreshDb(tmp);
        createAccountSet(*db);
        // The set as version 4 left it: no key columns and no triggers.
        for (const QString& table : {QStringLiteral("ZlSpInfo"), QStringLiteral("ZlCustom")}) {
            // Only on SQLite are the triggers dropped by name before the column, leaving both
            // tables without key columns and triggers, as version 4 had them.
            if (db->type() == DbType::SQLite)
                for (const char* when : {"insert", "update"})
                    db->exec(QStringLiteral("DROP TRIGGER tr_%1_searchkey_%2").arg(table.toLower(), when));
            db->exec(QStringLiteral("ALTER TABLE %1 DROP COLUMN SearchKey").arg(table));
        }
        if (db->type() == DbType::SQLite)
            db->exec(QStringLiteral("PRAGMA user_version = 4"));
        else
            db->exec(QStringLiteral("UPDATE zv_schema SET version = 4"));
        // Rows written while the column is missing, so only the upgrade can fill their keys.
        db->exec(QStringLiteral(
            "INSERT INTO ZlSpInfo (SpCode, SpName, SpKg, IMCode) VALUES ('G1', 'Green Tea', NULL, 'LC')"));
        db->exec(QStringLiteral(
            "INSERT INTO ZlCustom (CusCode, CusName, CusPhone) VALUES ('K1', '华联 SHOP', '010-555')"));

        openAccountSet(*db);
        QCOMPARE(storedVersion(*db), kSchemaVersion);
        // Splits a stored key into its fields; goods keys hold seven and partner keys six.
        const auto key = [&](const QString& table, const QString& code) {
            const QString column =
                table == QLatin1String("ZlSpInfo") ? QStringLiteral("SpCode") : QStringLiteral("CusCode");
            return db
                ->scalar(QStringLiteral("SELECT SearchKey FROM %1 WHERE %2 = ?").arg(table, column), {code})
                .toString()
                .split(Dialect::kKeySeparator);
        };
        const QString goods = QStringLiteral("ZlSpInfo");
        const QString partners = QStringLiteral("ZlCustom");
        // The code and name are lower-cased ("Green Tea" becomes "green tea"), the NULL field is
        // empty and IMCode "LC" becomes "lc"; the Chinese in "华联 SHOP" stays unchanged.
        QCOMPARE(key(goods, "G1"), (QStringList{"g1", "green tea", "", "", "lc", "", ""}));
        QCOMPARE(key(partners, "K1"),
                 (QStringList{"k1", QStringLiteral("华联 shop"), "", "010-555", "", ""}));

        // Checks that triggers keep keys current after the upgrade: the name set to NULL becomes
        // an empty field and "Red" appears as the last field in lower case.
        db->exec(QStringLiteral("UPDATE ZlSpInfo SET SpColor = 'Red', SpName = NULL WHERE SpCode = 'G1'"));
        db->exec(QStringLiteral("INSERT INTO ZlSpInfo (SpCode, SpSn) VALUES ('G2', '6901')"));
        db->exec(QStringLiteral("UPDATE ZlCustom SET CusAddr = 'Main St' WHERE CusCode = 'K1'"));
        db->exec(QStringLiteral("INSERT INTO ZlCustom (CusCode, IMCode) VALUES ('K2', 'HL')"));
        QCOMPARE(key(goods, "G1"), (QStringList{"g1", "", "", "", "lc", "", "red"}));
        QCOMPARE(key(goods, "G2"), (QStringList{"g2", "", "", "6901", "", "", ""}));
        QCOMPARE(key(partners, "K1"),
                 (QStringList{"k1", QStringLiteral("华联 shop"), "", "010-555", "main st", ""}));
        QCOMPARE(key(partners, "K2"), (QStringList{"k2", "", "", "", "", "hl"}));
    }

    // Version 7 adds the trade bills' partial index of the bills not yet settled; the reminder count,
    // which names the same condition, is then served by it instead of a scan of every bill.
    void unsettledBillsAreIndexed() {
        auto db = zvtest::openFreshDb(tmp);
        createAccountSet(*db);
        const QStringList trade{"SXCH", "SXTH", "CKJH", "CKTH"};
        for (const QString& table : trade)
            db->exec(QStringLiteral("DROP INDEX ix_%1_unsettled").arg(table.toLower()));
        if (db->type() == DbType::SQLite)
            db->exec(QStringLiteral("PRAGMA user_version = 6"));
        else
            db->exec(QStringLiteral("UPDATE zv_schema SET version = 6"));
        // SX.1 is fully paid and SX.2 still owes 100; only one of the two counts as not settled.
        db->exec(
            QStringLiteral("INSERT INTO SXCH (BillCode, BillMoney, NotGetMoney, GetedMoney) VALUES "
                           "('SX.1', 1000, 0, 1000), ('SX.2', 1000, 100, 0)"));

        openAccountSet(*db);
        QCOMPARE(storedVersion(*db), kSchemaVersion);
        // The count uses the program's own notSettledCondition, so it names the same condition the
        // partial index was built on.
        const QString count = QStringLiteral("SELECT COUNT(*) FROM SXCH WHERE %1").arg(notSettledCondition());
        QCOMPARE(db->scalar(count).toInt(), 1);
        for (const QString& table : trade) {
            const QString index = QStringLiteral("ix_%1_unsettled").arg(table.toLower());
            const bool present =
                db->type() == DbType::SQLite
                    ? db->exists(
                          QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?"),
                          {index})
                    : db->exists(QStringLiteral("SELECT 1 FROM pg_indexes WHERE indexname = ?"), {index});
            QVERIFY2(present, qPrintable(index));
        }
        // Only on SQLite is the plan read: its detail column must name ix_sxch_unsettled, proving
        // the count uses the index instead of a full scan.
        if (db->type() == DbType::SQLite) {
            QSqlQuery plan = db->exec(QStringLiteral("EXPLAIN QUERY PLAN ") + count);
            QString detail;
            while (plan.next()) detail += plan.value(3).toString();
            QVERIFY2(detail.contains(QStringLiteral("ix_sxch_unsettled")), qPrintable(detail));
        }
    }

    void newerAndForeignAreRefused() {
        auto db = zvtest::openFreshDb(tmp);
        // A database with no account set in it is refused.
        QVERIFY_THROWS_EXCEPTION(SchemaError, openAccountSet(*db));  // empty: not an account set
        createAccountSet(*db);
        openAccountSet(*db);
        // Claiming the program is one version older makes the stored set newer than the program,
        // so it is refused.
        QVERIFY_THROWS_EXCEPTION(SchemaError, openAccountSet(*db, {}, kSchemaVersion - 1));
        try {
            // Repeated to read the message: the refusal points the user to a newer version.
            openAccountSet(*db, {}, kSchemaVersion - 1);
        } catch (const SchemaError& e) {
            QVERIFY(e.message().contains(QStringLiteral("更新版本")));
        }
    }
};

QTEST_GUILESS_MAIN(TestMigration)
#include "tst_migration_db.moc"
