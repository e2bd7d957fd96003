// The six attribute lists: one descriptor each, and add, rename and delete on each base table. Names
// are the lists' keys: a name is stored trimmed and only once, and a delete takes exactly its row.
#include "TestSupport.h"
#include "masterdata/AttributeLists.h"
#include "schema/Modules.h"
#include "schema/Schema.h"
#include "services/Db.h"

#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

using namespace zv;
using namespace zv::masterdata;
using Status = AttributeResult::Status;

class TestAttributeLists : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    std::unique_ptr<Db> db;

private slots:
    void initTestCase() {
        db = zvtest::openFreshDb(dir);
        schema::createAccountSet(*db);
    }

    void descriptors_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QStringList>("fields");  // caption, table, column, add prompt, modify prompt, module
        QTest::newRow("1") << 1 << QStringList{"商品颜色管理", "ZlSpColor",        "SpColor",
                                               "新增商品颜色", "输入新的商品颜色", "mmColor"};
        QTest::newRow("2") << 2 << QStringList{"商品品牌管理", "ZlSpPinPai",       "SpPinPai",
                                               "新增商品品牌", "输入新的商品品牌", "mmPinPai"};
        QTest::newRow("3") << 3 << QStringList{"商品规格管理", "ZlSpKg",           "SpKg",
                                               "新增商品规格", "输入新的商品规格", "mmKg"};
        QTest::newRow("4") << 4 << QStringList{"出入库类型管理", "ZlInOutType",        "ClassName",
                                               "新增出入库类型", "输入新的出入库类型", "mmInOutType"};
        QTest::newRow("5") << 5 << QStringList{"结算方式管理", "ZlMoneyType",      "MoneyType",
                                               "新增结算方式", "输入新的结算方式", "mmMoneyType"};
        QTest::newRow("6") << 6 << QStringList{"计量单位管理",     "ZlDW", "DWName", "新增计量单位",
                                               "输入新的计量单位", "mmDW"};
    }

    // Each list's texts, and a table, column and menu item that exist.
    void descriptors() {
        QFETCH(int, type);
        QFETCH(QStringList, fields);
        const AttributeList& l = attributeList(type);
        QCOMPARE(l.tableType, type);
        QCOMPARE((QStringList{l.caption, l.table, l.column, l.addPrompt, l.modifyPrompt, l.module}), fields);
        QVERIFY(schema::isKnownColumn(l.table, l.column));
        const MenuItemDef* item = findMainMenuItem(l.module);
        QVERIFY(item && item->name == l.module);
        QCOMPARE(attributeLists().size(), 6);
        for (int bad : {0, 7})
            QVERIFY_THROWS_EXCEPTION(std::invalid_argument, AttributeListService(*db, bad));
    }

    void changesOnEveryList_data() {
        QTest::addColumn<int>("type");
        for (int t = 1; t <= 6; ++t) QTest::newRow(qPrintable(QString::number(t))) << t;
    }

    // Add trims and refuses a name in the list; rename trims and refuses a name another row has (the
    // name is the row's key); delete takes exactly the chosen row; nothing refused is written.
    void changesOnEveryList() {
        QFETCH(int, type);
        AttributeListService list(*db, type);
        const AttributeList& l = list.list();
        // Rows written by other means (an older set, the database tool) may differ only in case or by a
        // blank at the end.
        for (const QString& other : {QStringLiteral("Red"), QStringLiteral("red "), QStringLiteral("红色")})
            db->exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (?)").arg(l.table, l.column), {other});

        AttributeResult r = list.add(QStringLiteral(" 红 "));
        QVERIFY(r.ok());
        QCOMPARE(r.name, QStringLiteral("红"));
        QVERIFY(list.add(QStringLiteral("蓝")).ok());
        QCOMPARE(list.add(QStringLiteral("  ")).status, Status::Nothing);
        QVERIFY(list.add(QStringLiteral("red")).ok());

        r = list.add(QStringLiteral("红 "));
        QCOMPARE(r.status, Status::Exists);
        QCOMPARE(r.notice.text, QStringLiteral("已存在该名称，请重新输入。"));
        QCOMPARE(r.notice.caption, QStringLiteral("错误提示"));
        QCOMPARE(r.notice.box, Notice::Box::Error);

        const QStringList all{"Red", "red", "red ", "红", "红色", "蓝"};
        QCOMPARE(list.names(), all);

        // Renaming another entry onto an existing name is refused, and so both rows stay.
        r = list.rename(QStringLiteral("蓝"), QStringLiteral(" 红"));
        QCOMPARE(r.status, Status::Exists);
        QCOMPARE(r.notice.text, QStringLiteral("已存在该名称，请重新输入。"));
        QCOMPARE(list.names(), all);
        QCOMPARE(list.rename(QStringLiteral("蓝"), QStringLiteral(" ")).status, Status::Nothing);
        r = list.rename(QStringLiteral("蓝"), QStringLiteral(" 绿 "));
        QVERIFY(r.ok());
        QCOMPARE(r.name, QStringLiteral("绿"));
        QCOMPARE(list.rename(QStringLiteral("蓝"), QStringLiteral("紫")).status, Status::NotFound);

        QVERIFY(list.remove(QStringLiteral("red")).ok());
        QVERIFY(list.remove(QStringLiteral("红")).ok());
        QCOMPARE(list.names(), (QStringList{"Red", "red ", "红色", "绿"}));
        r = list.remove(QStringLiteral("红"));
        QCOMPARE(r.status, Status::NotFound);
        QCOMPARE(r.notice.box, Notice::Box::Warning);
    }

    // A name longer than its column is refused by the database with its message, and not stored.
    void databaseRefusalIsReported() {
        AttributeListService list(*db, 1);
        const QStringList before = list.names();
        const AttributeResult r = list.add(QString(51, u'长'));
        QCOMPARE(r.status, Status::Failed);
        QCOMPARE(r.notice.caption, QStringLiteral("错误提示"));
        QVERIFY(!r.notice.text.isEmpty());
        QCOMPARE(list.names(), before);
        QVERIFY(!db->inTransaction());
    }
};

QTEST_GUILESS_MAIN(TestAttributeLists)
#include "tst_attributelists_db.moc"
