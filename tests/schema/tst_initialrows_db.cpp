#include "TestSupport.h"
#include "schema/BillKinds.h"
#include "schema/InitialRows.h"
#include "schema/Modules.h"
#include "schema/Schema.h"
#include "services/Db.h"
#include "services/PasswordHash.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using zv::MenuItemDef;
using zv::schema::FunModuleRow;

namespace {

// A caption as the rights tree shows it: "退出(&X)" -> "退出", "&File" -> "File".
QString withoutAccelerator(QString caption) {
    static const QRegularExpression inParens(QStringLiteral("\\(&.\\)"));
    caption.remove(inParens);
    QString out;
    for (int i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('&') && i + 1 < caption.size()) ++i;
        out += caption[i];
    }
    return out;
}

// Each menu item with the name of the menu it sits in (empty for a top-level menu), depth first.
void flatten(const QList<MenuItemDef>& items, const QString& parent,
             QList<QPair<QString, const MenuItemDef*>>& out) {
    for (const MenuItemDef& d : items) {
        if (d.separator) continue;
        out << qMakePair(parent, &d);
        flatten(d.children, d.name, out);
    }
}

QList<FunModuleRow> readRows(zv::Db& db, const QString& sql, const QVariantList& binds = {}) {
    QList<FunModuleRow> rows;
    QSqlQuery q = db.exec(sql, binds);
    while (q.next())
        rows << FunModuleRow{q.value(0).toInt(), q.value(1).toInt(), q.value(2).toString(),
                             q.value(3).toString(), q.value(4).toInt()};
    return rows;
}

}  // namespace

class TestInitialRows : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void everyMenuItemHasAModuleRow();
    void keysFormATree();
    void governedControlsSitUnderTheirModule_data();
    void governedControlsSitUnderTheirModule();
    void adminHoldsEveryRight();
    void keysStayAsGivenOut();
    void modulesNamedElsewhereExist();

private:
    QTemporaryDir dir_;
    std::unique_ptr<zv::Db> db_;
    QList<FunModuleRow> stored_;  // ZlFunModule as written
};

void TestInitialRows::initTestCase() {
    QVERIFY(dir_.isValid());
    db_ = zvtest::openFreshDb(dir_);
    zv::schema::createAccountSet(*db_);
    // Works whether or not creating the account set already writes the initial rows.
    if (db_->scalar(QStringLiteral("SELECT COUNT(*) FROM ZlFunModule")).toInt() == 0) {
        zv::WriteTransaction tx(*db_);
        zv::schema::insertInitialRows(*db_);
        tx.commit();
    }
    stored_ = readRows(*db_, QStringLiteral("SELECT MainKey, UpKey, ModuleEnName, ModuleChName, IfForm "
                                            "FROM ZlFunModule ORDER BY MainKey"));
    QCOMPARE(stored_.size(), zv::schema::funModuleCatalogue().size());
}

// Each menu item has exactly one module row (names match ignoring case, as the menu rights do), with
// the item's caption and hanging under its menu's row; no module row names an item that is gone.
void TestInitialRows::everyMenuItemHasAModuleRow() {
    QHash<QString, FunModuleRow> modules;
    for (const FunModuleRow& r : stored_) {
        if (r.IfForm != 1) continue;
        QVERIFY2(!modules.contains(r.ModuleEnName.toUpper()), qPrintable(r.ModuleEnName));
        modules.insert(r.ModuleEnName.toUpper(), r);
    }

    QList<QPair<QString, const MenuItemDef*>> items;
    flatten(zv::mainMenu(), QString(), items);
    QStringList names;
    for (const auto& [parent, item] : items) names << item->name;
    QCOMPARE(zv::mainMenuItemNames(), names);

    QSet<QString> seen;
    for (const auto& [parent, item] : items) {
        const QString key = item->name.toUpper();
        QVERIFY2(!seen.contains(key), qPrintable(QStringLiteral("menu item twice: ") + item->name));
        seen.insert(key);
        QVERIFY2(modules.contains(key), qPrintable(QStringLiteral("no module row for ") + item->name));
        const FunModuleRow& row = modules[key];
        QCOMPARE(row.ModuleChName, withoutAccelerator(item->caption));
        const int parentKey = parent.isEmpty() ? 0 : modules.value(parent.toUpper()).MainKey;
        QVERIFY2(row.UpKey == parentKey, qPrintable(item->name));
    }
    QCOMPARE(modules.size(), items.size());
}

// Keys are unique; every row hangs under an existing row (or at the top); a parent's key is below its
// children's, so reading the rows ordered by UpKey meets each parent before its children; controls
// sit directly under a menu item and are named once per item.
void TestInitialRows::keysFormATree() {
    QHash<int, FunModuleRow> byKey;
    for (const FunModuleRow& r : stored_) {
        QVERIFY2(!byKey.contains(r.MainKey), qPrintable(QString::number(r.MainKey)));
        QVERIFY(r.MainKey > 0);
        byKey.insert(r.MainKey, r);
    }
    QSet<QString> controlsPerParent;
    for (const FunModuleRow& r : stored_) {
        const QString what = QStringLiteral("%1 %2").arg(r.MainKey).arg(r.ModuleEnName);
        QVERIFY2(r.UpKey == 0 || byKey.contains(r.UpKey), qPrintable(what));
        QVERIFY2(r.UpKey < r.MainKey, qPrintable(what));
        QVERIFY2(!r.ModuleEnName.trimmed().isEmpty() && !r.ModuleChName.trimmed().isEmpty(),
                 qPrintable(what));
        if (r.IfForm == 0) {
            QVERIFY2(r.UpKey != 0 && byKey[r.UpKey].IfForm == 1 && byKey[r.UpKey].UpKey != 0,
                     qPrintable(what));
            const QString id = QString::number(r.UpKey) + QLatin1Char('/') + r.ModuleEnName;
            QVERIFY2(!controlsPerParent.contains(id), qPrintable(what));
            controlsPerParent.insert(id);
        } else {
            QCOMPARE(r.IfForm, 1);
        }
    }
}

// Every module whose forms check control rights has rows under it; the rows are found the way forms
// look them up (control names match exactly).
void TestInitialRows::governedControlsSitUnderTheirModule_data() {
    QTest::addColumn<QString>("module");
    QTest::addColumn<QStringList>("controls");

    const QStringList bill{"btnAdd",   "btnMod",   "btnDel", "btnView",
                           "btnExcel", "btnPrint", "btnSh",  "btnNoSh"};
    // The purchase and sales lists also update invoice numbers (N19).
    for (const char* m : {"mmCKJH", "mmCKTH", "mmSXCH", "mmSXTH"})
        QTest::newRow(m) << QString::fromLatin1(m) << bill + QStringList{"N19"};
    for (const char* m : {"mmRKDJ", "mmCKDJ", "mmKCPD", "mmSXSK", "mmCKFK", "mmSRDJ", "mmZCDJ"})
        QTest::newRow(m) << QString::fromLatin1(m) << bill;
    const QStringList advance{"btnAdd", "btnMod", "btnDel", "btnExcel", "ToolButton1", "ToolButton2"};
    QTest::newRow("mmRs") << "mmRs" << advance;
    QTest::newRow("mmRf") << "mmRf" << advance;
    const QStringList opening{"btnAdd", "btnMod", "btnDel", "btnExcel"};
    QTest::newRow("mmYsInit") << "mmYsInit" << opening;
    QTest::newRow("mmYfInit") << "mmYfInit" << opening;
    const QStringList master{"btnAdd", "btnMod", "btnDel", "btnExcel", "btnPrint", "BitBtn1"};
    QTest::newRow("mmCustom") << "mmCustom" << master + QStringList{"btn1"};
    QTest::newRow("mmEmp") << "mmEmp" << master;
    QTest::newRow("mmSpInfo") << "mmSpInfo" << master + QStringList{"BitBtn2", "btn1"};
    QTest::newRow("mmBankView") << "mmBankView" << QStringList{"btnExcel", "ToolButton1"};
    QTest::newRow("mmOperMan") << "mmOperMan" << QStringList{"btnAdd",  "btnMod",       "btnDel",
                                                             "btnSave", "btnSelectAll", "btnClean"};
}

void TestInitialRows::governedControlsSitUnderTheirModule() {
    QFETCH(QString, module);
    QFETCH(QStringList, controls);
    const QString admin = zv::schema::adminOperatorCode();
    QSqlQuery q =
        db_->exec(QStringLiteral("SELECT ModuleEnName, CanPop FROM ZlUserModule WHERE UserCode=? AND "
                                 "UpKey IN (SELECT MainKey FROM ZlUserModule WHERE UserCode=? AND "
                                 "ModuleEnName=?) ORDER BY MainKey"),
                  {admin, admin, module});
    QStringList found;
    while (q.next()) {
        found << q.value(0).toString();
        QCOMPARE(q.value(1).toInt(), 1);
    }
    QCOMPARE(found, controls);
}

void TestInitialRows::adminHoldsEveryRight() {
    const QString admin = zv::schema::adminOperatorCode();
    QCOMPARE(admin, QStringLiteral("admin"));
    QSqlQuery q = db_->exec(QStringLiteral("SELECT UserName, UserPassWord, UseState FROM ZlUserInfo"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("超级管理员"));
    QVERIFY(zv::verifyPassword(q.value(1).toString(), QString()));
    QVERIFY(!zv::verifyPassword(q.value(1).toString(), QStringLiteral("x")));
    QCOMPARE(q.value(2).toInt(), 1);
    QVERIFY2(!q.next(), "only the built-in operator");
    QCOMPARE(db_->scalar(QStringLiteral("SELECT UserCode FROM ZlUserInfo")).toString(), admin);

    // A copy of the catalogue row for row, each allowed.
    const QList<FunModuleRow> copy =
        readRows(*db_,
                 QStringLiteral("SELECT MainKey, UpKey, ModuleEnName, ModuleChName, IfForm "
                                "FROM ZlUserModule WHERE UserCode=? ORDER BY MainKey"),
                 {admin});
    QCOMPARE(copy.size(), stored_.size());
    for (int i = 0; i < copy.size(); ++i) {
        const FunModuleRow& a = copy[i];
        const FunModuleRow& b = stored_[i];
        QVERIFY2(a.MainKey == b.MainKey && a.UpKey == b.UpKey && a.ModuleEnName == b.ModuleEnName &&
                     a.ModuleChName == b.ModuleChName && a.IfForm == b.IfForm,
                 qPrintable(b.ModuleEnName));
    }
    QCOMPARE(db_->scalar(QStringLiteral("SELECT COUNT(*) FROM ZlUserModule WHERE CanPop<>1")).toInt(), 0);
    QCOMPARE(
        db_->scalar(QStringLiteral("SELECT COUNT(*) FROM ZlUserModule WHERE UserCode<>?"), {admin}).toInt(),
        0);
}

// Operators' stored rights refer to these keys: they must never move.
void TestInitialRows::keysStayAsGivenOut() {
    const QList<std::tuple<int, int, QString>> pinned = {
        {1, 0, "N38"},
        {115, 1, "mmOut"},
        {303, 3, "mmSXCH"},
        {30307, 303, "btnSh"},
        {30308, 303, "btnNoSh"},
        {50505, 505, "ToolButton1"},
        {51402, 514, "ToolButton1"},
        {80401, 804, "N26"},
        {20807, 208, "BitBtn2"},
        {20808, 208, "btn1"},
    };
    QHash<int, FunModuleRow> byKey;
    for (const FunModuleRow& r : stored_) byKey.insert(r.MainKey, r);
    for (const auto& [key, up, name] : pinned) {
        QVERIFY2(byKey.contains(key), qPrintable(name));
        QCOMPARE(byKey[key].UpKey, up);
        QCOMPARE(byKey[key].ModuleEnName, name);
    }
}

// Modules that other parts of the program name (bill kinds, the command-line tool) are items of the
// menu, so a misspelt module cannot silently grant or withhold a right.
void TestInitialRows::modulesNamedElsewhereExist() {
    QStringList named = {QStringLiteral("mmViewStock"), QStringLiteral("mmBankView")};
    for (const zv::schema::BillKind& k : zv::schema::billKinds()) {
        if (!k.listModule.isEmpty()) named << k.listModule;
        for (const zv::schema::BillDirection& d : k.directions) named << d.listModule;
    }
    for (const QString& module : named) {
        const zv::MenuItemDef* item = zv::findMainMenuItem(module);
        QVERIFY2(item && item->name == module, qPrintable(module));
    }
}

QTEST_GUILESS_MAIN(TestInitialRows)
#include "tst_initialrows_db.moc"
