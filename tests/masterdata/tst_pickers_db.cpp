// The pickers' statements and rules without widgets: which records each picker lists for a tree node
// or a search, and when a choice is refused.
#include "TestSupport.h"
#include "masterdata/Pickers.h"
#include "schema/Schema.h"
#include "services/Db.h"
#include "services/Money.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace zv;
using namespace zv::masterdata;

// Shares one database across all tests: initTestCase seeds it once, and each test builds a picker
// statement, narrows it with conditions and compares the keys it lists, so no test may leave rows
// changed.
class TestPickers : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // Created in initTestCase; the helpers dereference it, so they may only run after that slot.
    std::unique_ptr<Db> db;

    // The keys the statement lists under the conditions, in key order.
    QStringList listed(Select s, const Conditions& where, const QString& key) {
        // An empty Conditions adds nothing, so the statement lists without a filter.
        if (where) where(s);
        // Ordering by the key makes the compared list independent of the database's row order.
        s.orderBy(key);
        // The Select is taken by value, so the conditions and ordering change only this copy and
        // each call starts from the bare statement.
        QSqlQuery q = s.run(*db);
        // Each key is trimmed before it is listed, so padding stored around a code does not affect
        // the comparison.
        QStringList out;
        while (q.next()) out << q.value(key).toString().trimmed();
        return out;
    }

    // more.value(i) gives a default QString past the end of the list, so a short or empty list is
    // allowed and leaves those columns empty.
    void goods(const QString& code, int cls, const QString& state, const QString& name,
               const QStringList& more = {}) {
        // more: barcode, brand, colour, mnemonic code, size/model
        db->exec(QStringLiteral("INSERT INTO ZlSpInfo (SpCode, SpName, SpClass, SpState, SpSn, SpPinPai, "
                                "SpColor, IMCode, SpKg) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                 {code, name, cls, state, more.value(0), more.value(1), more.value(2), more.value(3),
                  more.value(4)});
    }

    // The type (客户, 供应商, 其它) decides which tree node lists the partner; the state decides whether
    // it is listed at all.
    void partner(const QString& code, const QString& type, const QString& state,
                 const QStringList& more = {}) {
        // more: name, contact, phone, address, mnemonic code
        db->exec(
            QStringLiteral("INSERT INTO ZlCustom (CusCode, CusType, CusState, CusName, CusMan, CusPhone, "
                           "CusAddr, IMCode) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
            {code, type, state, more.value(0), more.value(1), more.value(2), more.value(3), more.value(4)});
    }

    void employee(const QString& code, const QString& name, const QString& state, const QString& sex,
                  const QString& im) {
        // Phone and address are the same for every employee, so the phone and address finds match
        // every employee in service, E1 and E3.
        db->exec(
            QStringLiteral("INSERT INTO ZlEmployee (EmpCode, EmpName, EmpState, EmpSex, EmpPhone, EmpAddr, "
                           "IMCode) VALUES (?, ?, ?, ?, '1390', '北京', ?)"),
            {code, name, state, sex, im});
    }

private slots:
    void initTestCase() {
        db = zvtest::openFreshDb(dir);
        schema::createAccountSet(*db);
        // 饮料(1) > 果汁(2) > 鲜榨(3); 食品(4); 批量(5)
        const QList<std::tuple<int, int, const char*>> classes{
            {1, 0, "饮料"}, {2, 1, "果汁"}, {3, 2, "鲜榨"}, {4, 0, "食品"}, {5, 0, "批量"}};
        // ParentID 0 marks a root; class 3 sits under 2, which sits under 1.
        for (const auto& [id, parent, name] : classes)
            db->exec(QStringLiteral("INSERT INTO ZlSpClass (MainID, ParentID, ClsName) VALUES (?, ?, ?)"),
                     {id, parent, QString::fromUtf8(name)});
        const QString on = QStringLiteral("启用");
        const QString off = QStringLiteral("停用");
        goods("G1", 1, on, QStringLiteral("可乐"), {"6901234", "甲牌", "红色", "KL", "330ml"});
        goods("G2", 2, on, QStringLiteral("橙汁"), {"6905555", "乙牌", "橙色", "CZ", "1L"});
        // G3 is the only stopped article; its barcode shares the prefix 6901 with G1, so the
        // search for 6901 shows that stopped rows are dropped.
        goods("G3", 3, off, QStringLiteral("停用鲜榨"), {"6901239", "甲牌", "红色", "TYXZ", "1L"});
        goods("G4", 3, on, QStringLiteral("鲜榨橙汁"), {"", "丙牌", "黄色", "XZCZ", ""});
        // The name holds "0%". If % were a wildcard, "0%" would also match G1's barcode 6901234,
        // so only a literal match lists G5 alone.
        goods("G5", 4, on, QStringLiteral("果汁100%"), {"", "", "", "GZ", ""});
        goods("G6", 4, on, QStringLiteral("A_B饼干"), {"", "", "", "ABBG", "200g"});
        // AXB differs from A_B only where _ would match any single character, so a search treating
        // _ as a wildcard would also list G7.
        goods("G7", 4, on, QStringLiteral("AXB饼干"), {"", "", "", "AXBBG", "100g"});
        // 75 articles in class 5 (codes M000 to M074, zero-padded to three digits) go past 50
        // rows, so goodsNotLimited catches any cut at that size.
        for (int i = 0; i < 75; ++i)
            goods(QStringLiteral("M%1").arg(i, 3, 10, QLatin1Char('0')), 5, on,
                  QStringLiteral("批量%1").arg(i));

        partner("K1", "客户", "启用", {"华联超市", "王经理", "010-5551", "北京路", "HLCS"});
        partner("K2", "供应商", "启用", {"东方食品", "李", "021-777", "上海路", "DFSP"});
        partner("K3", "其它", "启用", {"物业", "赵", "", "", "WY"});
        // K4 is stopped and shares the name part 华联 and the phone part 010-555 with K1, so the
        // searches show stopped partners left out.
        partner("K4", "客户", "停用", {"华联老店", "王", "010-5552", "北京路", "HLLD"});
        partner("K5", "客户", "启用", {"百分之100%", "", "", "", "BFZ"});

        employee("E1", QStringLiteral("张三"), QStringLiteral("在职"), QStringLiteral("男"), "ZS");
        // E2 has left; the name 张三丰 contains 张三, so a find for 张三 would list E2 too if the state
        // were not checked.
        employee("E2", QStringLiteral("张三丰"), QStringLiteral("离职"), QStringLiteral("男"), "ZSF");
        employee("E3", QStringLiteral("李四"), QStringLiteral("在职"), QStringLiteral("女"), "LS");

        // A blank name is stored on purpose: feesListed expects it listed unchanged, while
        // feeChoiceRefusal refuses such a name.
        for (const char* fee : {"运费", "  ", "装卸费"})
            db->exec(QStringLiteral("INSERT INTO ZlFeeClass (FeeName) VALUES (?)"), {QString::fromUtf8(fee)});
    }

    // Stopped articles are never listed; a class lists its descendants; a search ignores the tree,
    // matches any part of seven columns ignoring case, and takes % and _ literally.
    void goodsListed_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("arg");
        QTest::addColumn<QStringList>("codes");
        const QStringList drinks{"G1", "G2", "G4"};
        QTest::newRow("class with descendants") << "class"
                                                << "1,2,3" << drinks;
        QTest::newRow("leaf class with a stopped article") << "class"
                                                           << "3" << QStringList{"G4"};
        QTest::newRow("barcode part") << "search"
                                      << "0123" << QStringList{"G1"};
        QTest::newRow("barcode part, stopped one left out") << "search"
                                                            << "6901" << QStringList{"G1"};
        QTest::newRow("brand") << "search"
                               << "丙" << QStringList{"G4"};
        QTest::newRow("colour") << "search"
                                << "橙色" << QStringList{"G2"};
        QTest::newRow("mnemonic in lower case") << "search"
                                                << "xzc" << QStringList{"G4"};
        QTest::newRow("size/model in other case") << "search"
                                                  << "330ML" << QStringList{"G1"};
        // Leading and trailing blanks are dropped and case is ignored, so "  g5 " finds G5.
        QTest::newRow("code part, blanks around") << "search"
                                                  << "  g5 " << QStringList{"G5"};
        QTest::newRow("name across classes") << "search"
                                             << "橙汁" << QStringList{"G2", "G4"};
        QTest::newRow("percent literal") << "search"
                                         << "0%" << QStringList{"G5"};
        QTest::newRow("underscore literal") << "search"
                                            << "A_B" << QStringList{"G6"};
        QTest::newRow("nothing found") << "search"
                                       << "无此商品" << QStringList{};
    }
    void goodsListed() {
        QFETCH(QString, mode);
        QFETCH(QString, arg);
        QFETCH(QStringList, codes);
        Conditions where;
        if (mode == QLatin1String("class")) {
            QList<int> ids;
            // The ids arrive as a comma list, for example "1,2,3" becomes {1, 2, 3}. The row
            // passes the whole subtree itself, and stopped G3 in class 3 is still left out.
            for (const QString& id : arg.split(u',')) ids << id.toInt();
            where = goodsInClasses(ids);
        } else {
            where = goodsSearch(arg);
        }
        QCOMPARE(listed(goodsPickerSelect(db->dialect()), where, QStringLiteral("SpCode")), codes);
    }

    // The root and a large class list every article in use: no cut at 50 rows.
    void goodsNotLimited() {
        const QStringList all =
            listed(goodsPickerSelect(db->dialect()), goodsInUse(), QStringLiteral("SpCode"));
        // Six of G1 to G7 are in use (G3 is stopped), plus the 75 in class 5.
        QCOMPARE(all.size(), 6 + 75);
        QVERIFY(!all.contains(QStringLiteral("G3")));
        QCOMPARE(
            listed(goodsPickerSelect(db->dialect()), goodsInClasses({5}), QStringLiteral("SpCode")).size(),
            75);
        // The names 批量0 to 批量74 each contain 批量, so the search also lists all 75 with no cut.
        QCOMPARE(listed(goodsPickerSelect(db->dialect()), goodsSearch(QStringLiteral("批量")),
                        QStringLiteral("SpCode"))
                     .size(),
                 75);
    }

    void partnersListed_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("arg");
        QTest::addColumn<QStringList>("codes");
        QTest::newRow("root") << "node"
                              << "所有往来单位" << QStringList{"K1", "K2", "K3", "K5"};
        QTest::newRow("customers") << "node"
                                   << "客户信息" << QStringList{"K1", "K5"};
        QTest::newRow("suppliers") << "node"
                                   << "供应商信息" << QStringList{"K2"};
        QTest::newRow("others") << "node"
                                << "其它信息" << QStringList{"K3"};
        // A node text that names no known node, even one that is only part of a type name, lists
        // every type, as the empty node does. K4 is missing from each node row because it is
        // stopped.
        QTest::newRow("unknown node: all types") << "node"
                                                 << "客户" << QStringList{"K1", "K2", "K3", "K5"};
        QTest::newRow("empty node") << "node"
                                    << "" << QStringList{"K1", "K2", "K3", "K5"};
        QTest::newRow("search name, stopped left out") << "search"
                                                       << "华联" << QStringList{"K1"};
        QTest::newRow("search contact") << "search"
                                        << "李" << QStringList{"K2"};
        // "-555" is part of 010-5551 (K1) and 010-5552 (K4), and only K1 is in use.
        QTest::newRow("search phone part") << "search"
                                           << "-555" << QStringList{"K1"};
        QTest::newRow("search address") << "search"
                                        << "上海" << QStringList{"K2"};
        QTest::newRow("search mnemonic lower case") << "search"
                                                    << "wy" << QStringList{"K3"};
        QTest::newRow("search code") << "search"
                                     << "k2" << QStringList{"K2"};
        QTest::newRow("search percent literal") << "search"
                                                << "0%" << QStringList{"K5"};
    }
    void partnersListed() {
        QFETCH(QString, mode);
        QFETCH(QString, arg);
        QFETCH(QStringList, codes);
        // Node rows are filtered by the tree text and search rows by the typed key; both go
        // through the same listing.
        const Conditions where = mode == QLatin1String("node") ? partnersOfNode(arg) : partnerSearch(arg);
        QCOMPARE(listed(partnerPickerSelect(db->dialect()), where, QStringLiteral("CusCode")), codes);
    }

    // Only employees in service are offered; a find needs a field and a key.
    void employeesListed_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QString>("warning");
        QTest::newRow("name, the one who left not offered") << "姓名"
                                                            << "张三" << QStringList{"E1"} << "";
        QTest::newRow("mnemonic lower case") << "拼音简码"
                                             << "zs" << QStringList{"E1"} << "";
        // The key "3" is part of E3's code only.
        QTest::newRow("code") << "工号"
                              << "3" << QStringList{"E3"} << "";
        QTest::newRow("sex") << "性别"
                             << "女" << QStringList{"E3"} << "";
        QTest::newRow("phone") << "电话"
                               << "139" << QStringList{"E1", "E3"} << "";
        QTest::newRow("address") << "地址"
                                 << "北京" << QStringList{"E1", "E3"} << "";
        // A blank field, or a column name instead of one of the offered captions, is refused with
        // the same warning.
        QTest::newRow("blank field") << ""
                                     << "张" << QStringList{} << "请选择一个查询字段。";
        QTest::newRow("unknown field") << "EmpName"
                                       << "张" << QStringList{} << "请选择一个查询字段。";
        QTest::newRow("blank key") << "姓名"
                                   << "  " << QStringList{} << "请输入查询关键字。";
    }
    void employeesListed() {
        QFETCH(QString, field);
        QFETCH(QString, key);
        QFETCH(QStringList, codes);
        QFETCH(QString, warning);
        const EmployeeFind find = employeeFind(field, key);
        QCOMPARE(find.warning, warning);
        // A find carries conditions exactly when it carries no warning, so a refused find lists
        // nothing.
        QCOMPARE(find.conditions.has_value(), warning.isEmpty());
        if (find.conditions)
            QCOMPARE(listed(employeePickerSelect(db->dialect()), *find.conditions, QStringLiteral("EmpCode")),
                     codes);
        // Whatever the find, the plain in-service list is E1 and E3; E2 has left.
        QCOMPARE(listed(employeePickerSelect(db->dialect()), employeesInService(), QStringLiteral("EmpCode")),
                 (QStringList{"E1", "E3"}));
    }

    void feesListed() {
        Select s = feePickerSelect(db->dialect());
        // Ordering by ID gives insertion order, so the blank name stays second.
        s.orderBy(QStringLiteral("ID"));
        QSqlQuery q = s.run(*db);
        QStringList names;
        while (q.next()) names << q.value(QStringLiteral("FeeName")).toString();
        QCOMPARE(names, (QStringList{"运费", "  ", "装卸费"}));
    }

    void priceColumns_data() {
        QTest::addColumn<QString>("billType");
        QTest::addColumn<bool>("purchase");
        QTest::addColumn<bool>("sale");
        // The bill type is read ignoring case: "sx" acts like SX and shows only the sale price.
        for (const char* t : {"SX", "CK", "sx"}) QTest::newRow(t) << t << false << true;
        for (const char* t : {"JH", "RK", "rk"}) QTest::newRow(t) << t << true << false;
        // Returns (TH, ST) and an empty type show neither price; the empty type gets the row name
        // "empty" because it cannot name its own row.
        for (const char* t : {"TH", "ST", ""}) QTest::newRow(*t ? t : "empty") << t << false << false;
    }
    void priceColumns() {
        QFETCH(QString, billType);
        QFETCH(bool, purchase);
        QFETCH(bool, sale);
        const PriceColumns shown = priceColumnsFor(billType);
        QCOMPARE(shown.purchase, purchase);
        QCOMPARE(shown.sale, sale);
    }

    // NoOutStock refuses a sales-out or purchase return when any chosen row has no stock.
    void goodsChoice_data() {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("billType");
        QTest::addColumn<bool>("noOutStock");
        QTest::addColumn<QList<qint64>>("stock");  // whole units of each chosen row
        QTest::addColumn<QString>("refusal");
        const QString none = QStringLiteral("当前商品没有库存，不允许出货。");
        // An empty list is refused before stock is considered, even with the setting off.
        QTest::newRow("empty list") << 0 << "JH" << false << QList<qint64>{} << "没有商品信息。";
        QTest::newRow("sales-out, no stock") << 3 << "SX" << true << QList<qint64>{0} << none;
        // Lower case "th" still counts as a return, and negative stock counts as having none.
        QTest::newRow("return, negative stock") << 3 << "th" << true << QList<qint64>{-2} << none;
        // One chosen row at zero refuses the whole choice, even when the others have stock.
        QTest::newRow("sales-out, one marked row without")
            << 3 << "SX" << true << QList<qint64>{5, 0, 7} << none;
        // The stock list covers only the chosen rows, so it can be shorter than the row count of
        // 3.
        QTest::newRow("sales-out, all in stock") << 3 << "SX" << true << QList<qint64>{5, 1} << "";
        // Purchase-in and sales return are not checked, so zero stock is accepted for them.
        QTest::newRow("purchase-in, no stock") << 3 << "JH" << true << QList<qint64>{0} << "";
        QTest::newRow("sales return, no stock") << 3 << "ST" << true << QList<qint64>{0} << "";
        QTest::newRow("sales-out, setting off") << 3 << "SX" << false << QList<qint64>{0} << "";
    }
    void goodsChoice() {
        QFETCH(int, rows);
        QFETCH(QString, billType);
        QFETCH(bool, noOutStock);
        QFETCH(QList<qint64>, stock);
        QFETCH(QString, refusal);
        QList<Money> money;
        // Money's raw value holds 10 000 per whole unit: 5 units become fromRaw(50000), and -2
        // become fromRaw(-20000).
        for (qint64 units : stock) money << Money::fromRaw(units * 10000);
        // A missing refusal becomes an empty string, which matches the rows that expect
        // acceptance.
        QCOMPARE(goodsChoiceRefusal(rows, billType, noOutStock, money).value_or(QString()), refusal);
    }

    void feeChoice_data() {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("empty list") << 0 << ""
                                    << "当前没有费用项目，请在基础资料中新增。";
        // A name of blanks only counts as no name once rows exist.
        QTest::newRow("blank name") << 2 << "   "
                                    << "费用项目名称非法。";
        QTest::newRow("name") << 2 << "运费"
                              << "";
    }
    void feeChoice() {
        QFETCH(int, rows);
        QFETCH(QString, name);
        QFETCH(QString, refusal);
        QCOMPARE(feeChoiceRefusal(rows, name).value_or(QString()), refusal);
    }
};

// Runs without a GUI application, since only statements and rules are checked here.
QTEST_GUILESS_MAIN(TestPickers)
#include "tst_pickers_db.moc"
