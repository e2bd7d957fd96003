// zorvanctl bill save, show and delete on a single-user and on a server account set: a bill file is
// checked as the entry form checks it, stored as a draft with the form's arithmetic, read back as JSON,
// and deleted while it is a draft.
#include "CtlFixture.h"
#include "TestSupport.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <memory>

using namespace zv;

// Each data-driven function runs twice, once on a single-user set and once on a server set.
// cleanup drops the set after every run, so each run starts from prepareSet. ctl runs the tool
// with the given arguments and optional input, and returns its exit code, stdout and stderr.
class TestZorvanctlBill : public QObject, protected zvbills::CtlFixture {
    Q_OBJECT

    Run save(const QString& kind, const QByteArray& json) {
        // Saves a bill of the kind from JSON passed as ctl's input, with "-" as the file argument.
        // On success, the new bill code is the trimmed stdout.
        return ctl({QStringLiteral("bill"), QStringLiteral("save"), kind, QStringLiteral("-")}, json);
    }

    // home names the single-user home, one per test function.
    void prepareSet(bool server, const QString& home = QStringLiteral("bill")) {
        CtlFixture::prepareSet(server, home, QStringLiteral("ctl单据"));
        // A QVERIFY inside the base helper returns only from that helper, so its failure is
        // checked here before the set is touched.
        if (QTest::currentTestFailed()) return;
        // S001 costs 10 and sells for 15; customer K001 buys at 95 %.
        db->exec(QStringLiteral(
                     "UPDATE ZlSpInfo SET SpPrice = ?, SpOutPrice = ?, SpDw = '盒' WHERE SpCode = 'S001'"),
                 {sqlv::money(Money::fromUnits(10)), sqlv::money(Money::fromUnits(15))});
        // These are the customer's discount and address, which the sales save proposes when the
        // file leaves them out.
        db->exec(
            QStringLiteral("UPDATE ZlCustom SET CusPrice = ?, CusAddr = '北京路1号' WHERE CusCode = 'K001'"),
            {sqlv::money(zvbills::money(QStringLiteral("0.95")))});
        // Operator 001: every right but adding sales-out bills.
        db->exec(
            QStringLiteral("INSERT INTO ZlUserInfo (UserCode, UserName, UserPassWord, UseState) VALUES "
                           "('001', '甲操作员', '', 1)"));
        // Operator 001 gets a copy of admin's module rights. Only the add button under the
        // sales-out module gets CanPop 0, which the save by --operator 001 relies on.
        db->exec(QStringLiteral(
            "INSERT INTO ZlUserModule (UserCode, MainKey, UpKey, ModuleEnName, ModuleChName, IfForm, CanPop) "
            "SELECT '001', MainKey, UpKey, ModuleEnName, ModuleChName, IfForm, CASE WHEN ModuleEnName = "
            "'btnAdd' "
            "AND UpKey = (SELECT MainKey FROM ZlFunModule WHERE ModuleEnName = 'mmSXCH') THEN 0 ELSE CanPop "
            "END "
            "FROM ZlUserModule WHERE UserCode = 'admin'"));
    }

private slots:
    // ZORVANCTL must name the tool's executable; every check runs it as a process.
    void initTestCase() { QVERIFY2(QFile::exists(qEnvironmentVariable("ZORVANCTL")), "ZORVANCTL not set"); }

    void commands_data() {
        QTest::addColumn<bool>("server");
        QTest::newRow("single-user") << false;
        QTest::newRow("server") << true;
    }

    void commands() {
        QFETCH(bool, server);
        prepareSet(server);
        if (QTest::currentTestFailed()) return;

        // Two S001 bought in: stock 2 at a cost of 10 each (the purchase price proposed).
        Run r = save(
            QStringLiteral("CKJH"),
            R"({"header": {"JhMan": "张三", "UnitCode": "K002"}, "lines": [{"SpCode": "S001", "SpQty": 2}]})");
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // The purchase code from stdout is audited. Cost 2 × 10 = 20 comes from the proposed
        // purchase price.
        QCOMPARE(ctl({QStringLiteral("audit"), QStringLiteral("CKJH"), r.out.trimmed()}).code, 0);
        QCOMPARE(sqlv::toMoney(
                     db->scalar(QStringLiteral("SELECT SpCosPrice FROM ZlSpInfo WHERE SpCode = 'S001'"))),
                 Money::fromUnits(20));

        // The form's proposals fill what the file leaves out: goods texts, the sale price, the
        // customer's discount and the address; amounts come out as the form computes them.
        r = save(
            QStringLiteral("sxch"),
            R"({"header": {"SXMan": "张三", "UnitCode": "K001", "NotGetMoney": 0.5, "dDate": "2024-03-05"},
                         "lines": [{"SpCode": "S001", "SpQty": 2},
                                   {"SpCode": "S002", "SpQty": "3", "SpPrice": "0.333", "JK": 1, "SpMoney": "0.99"}]})");
        QVERIFY2(r.code == 0, qPrintable(r.err));
        const QString code = r.out.trimmed();
        // The lower-case kind "sxch" is accepted, and the code gets the sales prefix.
        QVERIFY2(code.startsWith(QStringLiteral("SX.")), qPrintable(code));
        r = ctl({QStringLiteral("bill"), QStringLiteral("show"), QStringLiteral("SXCH"), code});
        QCOMPARE(r.code, 0);
        const QJsonObject bill = QJsonDocument::fromJson(r.out.toUtf8()).object();
        const QJsonObject header = bill.value(QStringLiteral("header")).toObject();
        const QJsonArray lines = bill.value(QStringLiteral("lines")).toArray();
        QCOMPARE(header.value(QStringLiteral("TheUnit")).toString(), QStringLiteral("单位K001"));
        QCOMPARE(header.value(QStringLiteral("UnitAddr")).toString(), QStringLiteral("北京路1号"));
        QCOMPARE(header.value(QStringLiteral("BillMoney")).toString(),
                 QStringLiteral("29.49"));  // 28.50 + 0.99
        // Header values from the file are kept as given. The save leaves the bill unaudited, and a
        // date without a time is stored at midnight.
        QCOMPARE(header.value(QStringLiteral("NotGetMoney")).toString(), QStringLiteral("0.5"));
        QCOMPARE(header.value(QStringLiteral("IsSH")).toBool(), false);
        QCOMPARE(header.value(QStringLiteral("dDate")).toString(), QStringLiteral("2024-03-05 00:00:00"));
        QCOMPARE(lines.size(), 2);
        const QJsonObject first = lines.at(0).toObject();
        QCOMPARE(first.value(QStringLiteral("SpName")).toString(), QStringLiteral("商品S001"));
        QCOMPARE(first.value(QStringLiteral("SpDw")).toString(), QStringLiteral("盒"));
        QCOMPARE(first.value(QStringLiteral("SpPrice")).toString(), QStringLiteral("15"));
        QCOMPARE(first.value(QStringLiteral("JK")).toString(), QStringLiteral("0.95"));
        QCOMPARE(first.value(QStringLiteral("JKPrice")).toString(), QStringLiteral("14.25"));
        QCOMPARE(first.value(QStringLiteral("SpMoney")).toString(), QStringLiteral("28.5"));
        // 0.333 is stored as 0.33, and the file's 0.99 agrees with 3 × 0.33.
        QCOMPARE(lines.at(1).toObject().value(QStringLiteral("JKPrice")).toString(), QStringLiteral("0.33"));

        // Refusals: the form's checks in its order, amounts that disagree, columns the program fills,
        // the stock question answered no, and the operator's right. None of them stores anything.
        const qint64 before = db->scalar(QStringLiteral("SELECT COUNT(*) FROM SXCH")).toLongLong();
        struct Case {
            const char* kind;
            const char* file;
            const char* expected;
        };
        // Each case is kind, file and a fragment of the expected stderr. In the SpMoney case, 3 ×
        // 10 × 1 = 30.00 disagrees with 31. In the SH case, row number 2 is given twice.
        const Case cases[] = {
            {"SXCH", R"({"header": {"UnitCode": "K001"}, "lines": [{"SpCode": "S002", "SpQty": 1}]})",
             "请选择经手人。"},
            {"SXCH", R"({"header": {"SXMan": "张三"}, "lines": [{"SpCode": "S002", "SpQty": 1}]})",
             "请选择销售出库客户。"},
            {"SXTH", R"({"header": {"SXMan": "张三", "UnitCode": "K001"}, "lines": []})",
             "表格中的商品资料填写不完整。如数量、单价等"},
            {"SXCH",
             R"({"header": {"SXMan": "张三", "UnitCode": "K001"}, "lines": [{"SpCode": "S009", "SpQty": 1}]})",
             "商品编码【S009】在商品资料中不存在"},
            {"SXCH", R"({"header": {"SXMan": "张三", "UnitCode": "K009"}})", "往来单位“K009”不存在"},
            {"SXCH",
             R"({"header": {"SXMan": "张三", "UnitCode": "K001"}, "lines": [{"SpCode": "S002", "SpQty": 3,
               "SpPrice": 10, "JK": 1, "SpMoney": 31}]})",
             "lines[0].SpMoney：应为 30.00"},
            {"SXCH",
             R"({"header": {"SXMan": "张三", "UnitCode": "K001"}, "lines": [{"SH": 2, "SpCode": "S002",
               "SpQty": 1}, {"SH": 2, "SpCode": "S003", "SpQty": 1}]})",
             "lines[1].SH：行号 2 已被前面的行使用"},
            {"SXCH", R"({"header": {"SXMan": "张三", "UnitCode": "K001", "IsSH": true}})",
             "header.IsSH：此列由程序填写"},
            {"SXCH",
             R"({"header": {"SXMan": "张三", "UnitCode": "K001"}, "lines": [{"SpCode": "S001", "SpQty": "1.2.3"}]})",
             "lines[0].SpQty：“1.2.3”不是有效的数字"},
        };
        // A refusal must exit with code 1. On failure, the file and stderr are printed together.
        for (const Case& c : cases) {
            r = save(QString::fromLatin1(c.kind), QByteArray(c.file));
            QVERIFY2(r.code == 1 && r.err.contains(QString::fromUtf8(c.expected)),
                     qPrintable(c.file + (u'\n' + r.err)));
        }
        {
            // NoOutStock=1 in the home's SysSet.ini turns on the stock question for the saves that
            // follow. The block closes the file before the tool reads it.
            QDir().mkpath(home());
            QFile ini(home() + QStringLiteral("/SysSet.ini"));
            QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ini.write("[SysSet]\nNoOutStock=1\n");
        }
        const QByteArray twoMore =
            R"({"header": {"SXMan": "张三", "UnitCode": "K001"}, "lines": [{"SpCode": "S001", "SpQty": 3}]})";
        // 3 of S001 against a stock of 2, since the sale of 2 is still a draft. The tool reports
        // the question on stderr and refuses.
        r = save(QStringLiteral("SXCH"), twoMore);
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QStringLiteral("询问：商品【S001】的当前出库数量大于该商品的库存数量")),
                 qPrintable(r.err));
        r = ctl({QStringLiteral("--operator"), QStringLiteral("001"), QStringLiteral("bill"),
                 QStringLiteral("save"), QStringLiteral("SXTH"), QStringLiteral("-")},
                twoMore);
        QVERIFY2(r.code == 0, qPrintable(r.err));  // a sales return neither asks nor lacks the right
        // 001 lacks the right to add sales-out, as set in prepareSet.
        r = ctl(
            {QStringLiteral("--operator"), QStringLiteral("001"), QStringLiteral("bill"),
             QStringLiteral("save"), QStringLiteral("SXCH"), QStringLiteral("-")},
            R"({"header": {"SXMan": "张三", "UnitCode": "K001"}, "lines": [{"SpCode": "S001", "SpQty": 1}]})");
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QStringLiteral("没有新增此类单据的权限")), qPrintable(r.err));
        QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM SXCH")).toLongLong(), before);

        // Delete: a draft goes with its lines; an audited bill stays.
        QCOMPARE(ctl({QStringLiteral("audit"), QStringLiteral("SXCH"), code}).code, 0);
        r = ctl({QStringLiteral("bill"), QStringLiteral("delete"), QStringLiteral("SXCH"), code});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QStringLiteral("单据已审核不能删除")), qPrintable(r.err));
        QCOMPARE(ctl({QStringLiteral("unaudit"), QStringLiteral("SXCH"), code}).code, 0);
        QCOMPARE(ctl({QStringLiteral("bill"), QStringLiteral("delete"), QStringLiteral("SXCH"), code}).code,
                 0);
        // Deleting the draft also removed its lines from SXCH_2.
        QCOMPARE(
            db->scalar(QStringLiteral("SELECT COUNT(*) FROM SXCH_2 WHERE BillCode = ?"), {code}).toLongLong(),
            0);
        r = ctl({QStringLiteral("bill"), QStringLiteral("show"), QStringLiteral("SXCH"), code});
        QCOMPARE(r.code, 1);
        QVERIFY(r.err.contains(QStringLiteral("找不到该单据")));
        // check exits 0 only when the books agree with the audited bills.
        QCOMPARE(ctl({QStringLiteral("check")}).code, 0);
    }

    // Receipts from files: each line names an open bill of the customer, the whole open amount when no
    // amount is given; the form's checks refuse what the form would; then audit, print and check.
    void receipts_data() { commands_data(); }
    void receipts() {
        QFETCH(bool, server);
        prepareSet(server, QStringLiteral("receipts"));
        if (QTest::currentTestFailed()) return;
        // Open amount of the sale: 3 × 10 × 1 = 30, less the 2 in NotGetMoney, which is 28.
        Run r = save(QStringLiteral("SXCH"),
                     R"({"header": {"SXMan": "张三", "UnitCode": "K001", "NotGetMoney": 2},
                         "lines": [{"SpCode": "S002", "SpQty": 3, "SpPrice": 10, "JK": 1}]})");
        QVERIFY2(r.code == 0, qPrintable(r.err));
        const QString sale = r.out.trimmed();
        QCOMPARE(ctl({QStringLiteral("audit"), QStringLiteral("SXCH"), sale}).code, 0);

        // header and line are fragments that start with a comma and go in after UnitCode and after
        // BusBillCode. The three-argument arg replaces %1 to %3 in one pass, so text inside the
        // sale code is never substituted again.
        const auto receipt = [&sale](const char* header, const char* line) {
            return QStringLiteral(R"({"header": {"SKMan": "张三", "UnitCode": "K001"%1},
                                      "lines": [{"BusBillCode": "%2"%3}]})")
                .arg(QString::fromUtf8(header), sale, QString::fromUtf8(line))
                .toUtf8();
        };
        struct Case {
            const char* header;
            const char* line;
            const char* expected;
        };
        // Each case names the sale in a receipt. Only the header and line extras differ, so each
        // refusal is due to its own field.
        const Case refused[] = {
            {"", "", "请选择收入帐户。"},
            {R"(, "BankID": 9)", "", "header.BankID：结算帐户 9 不存在。"},
            {R"(, "BankID": 1, "IFYS": true)", "", "客户预收款余额不足结算本次单据"},
            {R"(, "BankID": 1)", R"(, "BillType": "销售退货单")", "单据类型为“销售出货单”"},
            {R"(, "BankID": 1)", R"(, "ThisGet": "1", "GetedMoney": "1")",
             "lines[0].GetedMoney：此列由程序填写"},
        };
        for (const Case& c : refused) {
            r = save(QStringLiteral("SXSK"), receipt(c.header, c.line));
            QVERIFY2(r.code == 1 && r.err.contains(QString::fromUtf8(c.expected)), qPrintable(r.err));
        }
        // A payment cannot name a sales bill.
        r = save(QStringLiteral("JHFK"),
                 QStringLiteral(R"({"header": {"FKMan": "张三", "UnitCode": "K001", "BankID": 1},
                                   "lines": [{"BusBillCode": "%1"}]})")
                     .arg(sale)
                     .toUtf8());
        // A payment only accepts open audited bills of its partner, and a sales-out is not one.
        QVERIFY2(r.code == 1 && r.err.contains(QStringLiteral("不是该往来单位已审核且未结清的业务单据")),
                 qPrintable(r.err));

        // No ThisGet is given, so the line takes the whole open 28.
        r = save(QStringLiteral("SXSK"), receipt(R"(, "BankID": 1)", ""));
        QVERIFY2(r.code == 0, qPrintable(r.err));
        const QString code = r.out.trimmed();
        QVERIFY2(code.startsWith(QStringLiteral("SK.")), qPrintable(code));
        r = ctl({QStringLiteral("bill"), QStringLiteral("show"), QStringLiteral("SXSK"), code});
        const QJsonObject bill = QJsonDocument::fromJson(r.out.toUtf8()).object();
        QCOMPARE(
            bill.value(QStringLiteral("header")).toObject().value(QStringLiteral("GetedMoney")).toString(),
            QStringLiteral("28"));
        QCOMPARE(bill.value(QStringLiteral("header")).toObject().value(QStringLiteral("BankName")).toString(),
                 QStringLiteral("帐户1"));
        const QJsonObject line = bill.value(QStringLiteral("lines")).toArray().at(0).toObject();
        QCOMPARE(line.value(QStringLiteral("BillType")).toString(), QStringLiteral("销售出货单"));
        QCOMPARE(line.value(QStringLiteral("ThisGet")).toString(), QStringLiteral("28"));
        // The draft holds the sale; the audit settles it; a settled bill is no longer offered.
        r = ctl({QStringLiteral("unaudit"), QStringLiteral("SXCH"), sale});
        // The draft receipt already refers to the sale, so the sale cannot be unaudited.
        QVERIFY2(r.code == 1 && r.err.contains(QStringLiteral("已有收款记录")), qPrintable(r.err));
        QCOMPARE(ctl({QStringLiteral("audit"), QStringLiteral("SXSK"), code}).code, 0);
        r = save(QStringLiteral("SXSK"), receipt(R"(, "BankID": 1)", ""));
        // After the receipt's audit the sale is settled, and a second receipt naming it is
        // refused.
        QVERIFY2(r.code == 1 && r.err.contains(QStringLiteral("未结清")), qPrintable(r.err));
        // The PNG output takes the given path plus a page suffix, so the first page is checked as
        // "-1.png".
        if (!server) {  // the templates are installed in a home by init
            const QString png = home() + QStringLiteral("/receipt");
            r = ctl({QStringLiteral("print"), QStringLiteral("SXSK"), code, QStringLiteral("--png"), png});
            QVERIFY2(r.code == 0 && QFile::exists(png + QStringLiteral("-1.png")), qPrintable(r.err));
        }
        QCOMPARE(ctl({QStringLiteral("check")}).code, 0);
    }

    // Other stock-in and stock-out from files: the movement type is required, amounts are quantity times
    // price without discount, and the audit moves the stock.
    void stockBills_data() { commands_data(); }
    void stockBills() {
        QFETCH(bool, server);
        prepareSet(server, QStringLiteral("stock"));
        if (QTest::currentTestFailed()) return;
        Run r = save(
            QStringLiteral("SPRK"),
            R"({"header": {"RKMan": "张三"}, "lines": [{"SpCode": "S001", "SpQty": 2, "SpPrice": 10}]})");
        // Without InOutType, the stock-in is refused.
        QVERIFY2(r.code == 1 && r.err.contains(QStringLiteral("请选择入库类型。")), qPrintable(r.err));
        r = save(QStringLiteral("SPRK"),
                 R"({"header": {"RKMan": "张三", "InOutType": "赠品", "RKRemark": "样品"},
                     "lines": [{"SpCode": "S001", "SpQty": 2, "SpPrice": "10.005"}]})");
        QVERIFY2(r.code == 0, qPrintable(r.err));
        const QString code = r.out.trimmed();
        r = ctl({QStringLiteral("bill"), QStringLiteral("show"), QStringLiteral("SPRK"), code});
        const QJsonObject bill = QJsonDocument::fromJson(r.out.toUtf8()).object();
        QCOMPARE(bill.value(QStringLiteral("header")).toObject().value(QStringLiteral("RKRemark")).toString(),
                 QStringLiteral("样品"));
        // 2 × 10.005 = 20.01, with no discount applied.
        QCOMPARE(bill.value(QStringLiteral("lines"))
                     .toArray()
                     .at(0)
                     .toObject()
                     .value(QStringLiteral("SpMoney"))
                     .toString(),
                 QStringLiteral("20.01"));
        QCOMPARE(ctl({QStringLiteral("audit"), QStringLiteral("SPRK"), code}).code, 0);
        QCOMPARE(
            sqlv::toMoney(db->scalar(QStringLiteral("SELECT SpCount FROM ZlSpInfo WHERE SpCode = 'S001'"))),
            Money::fromUnits(2));
        // A stock-take: the system's stock proposed from the goods, the difference computed.
        r = save(QStringLiteral("KCPD"), R"({"header": {"PDMan": "张三", "PDRemark": "月末"},
                                             "lines": [{"SpCode": "S001", "SpPdQty": 5}]})");
        QVERIFY2(r.code == 0, qPrintable(r.err));
        r = ctl({QStringLiteral("bill"), QStringLiteral("show"), QStringLiteral("KCPD"), r.out.trimmed()});
        const QJsonObject take = QJsonDocument::fromJson(r.out.toUtf8())
                                     .object()
                                     .value(QStringLiteral("lines"))
                                     .toArray()
                                     .at(0)
                                     .toObject();
        // The system stock of 2 is proposed from the goods. The difference is counted 5 − 2 = 3.
        QCOMPARE(take.value(QStringLiteral("SpSysQty")).toString(), QStringLiteral("2"));
        QCOMPARE(take.value(QStringLiteral("SpQty")).toString(), QStringLiteral("3"));
        r = save(QStringLiteral("KCPD"),
                 R"({"header": {"PDMan": "张三"}, "lines": [{"SpCode": "S001", "SpQty": 1}]})");
        // SpQty is computed by the program, so a file that sets it is refused.
        QVERIFY2(r.code == 1 && r.err.contains(QStringLiteral("lines[0].SpQty：此列由程序填写")),
                 qPrintable(r.err));
        // Income into a fund account by fee item.
        db->exec(QStringLiteral("INSERT INTO ZlFeeClass (FeeName) VALUES ('房租')"));
        r = save(QStringLiteral("SRDJ"), R"({"header": {"SRMan": "张三", "BankID": 1},
                                             "lines": [{"FeeName": "房租", "FeeMoney": "100.5"}]})");
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(ctl({QStringLiteral("audit"), QStringLiteral("SRDJ"), r.out.trimmed()}).code, 0);
        // The audited income of 100.5 is credited to account 1.
        QCOMPARE(sqlv::toMoney(db->scalar(QStringLiteral("SELECT BankMoney FROM ZlBank WHERE iID = 1"))),
                 zvbills::money(QStringLiteral("100.5")));
        r = save(QStringLiteral("ZCDJ"), R"({"header": {"ZCMan": "张三", "BankID": 1},
                                             "lines": [{"FeeName": "电费", "FeeMoney": 1}]})");
        QVERIFY2(r.code == 1 && r.err.contains(QStringLiteral("费用项目“电费”不存在")), qPrintable(r.err));
        r = save(QStringLiteral("SPCK"),
                 R"({"header": {"CKMan": "张三", "InOutType": "报损", "BillMoney": 1}})");
        QVERIFY2(r.code == 1 && r.err.contains(QStringLiteral("header.BillMoney：此列由程序填写")),
                 qPrintable(r.err));
        QCOMPARE(ctl({QStringLiteral("check")}).code, 0);
    }

    void advances_data() { commands_data(); }

    // Advances from files: the names of the partner and the account come from their records, the
    // dialog's checks refuse in its order, and the stored draft is audited like any bill.
    void advances() {
        QFETCH(bool, server);
        // Only the base set is prepared, without the goods, customer and operator changes made for
        // the other functions.
        CtlFixture::prepareSet(server, QStringLiteral("advances"), QStringLiteral("ctl预收"));
        if (QTest::currentTestFailed()) return;
        Run r = save(QStringLiteral("YSYF"),
                     R"({"header": {"BillType": 1, "CusCode": "K001", "BankID": 2, "yyMan": "张三",
                                    "yyMoney": "500", "yyNote": "订金", "dDate": "2024-03-05"}})");
        QVERIFY2(r.code == 0, qPrintable(r.err));
        const QString code = r.out.trimmed();
        // BillType 1 stores under the prefix RS. The names and the account number come from the
        // records of K001 and account 2.
        QVERIFY2(code.startsWith(QStringLiteral("RS.")), qPrintable(code));
        r = ctl({QStringLiteral("bill"), QStringLiteral("show"), QStringLiteral("YSYF"), code});
        QCOMPARE(r.code, 0);
        const QJsonObject header =
            QJsonDocument::fromJson(r.out.toUtf8()).object().value(QStringLiteral("header")).toObject();
        QCOMPARE(header.value(QStringLiteral("CusName")).toString(), QStringLiteral("单位K001"));
        QCOMPARE(header.value(QStringLiteral("BankName")).toString(), QStringLiteral("帐户2"));
        QCOMPARE(header.value(QStringLiteral("BankCode")).toString(), QStringLiteral("622202"));
        QCOMPARE(header.value(QStringLiteral("yyMoney")).toString(), QStringLiteral("500"));
        QCOMPARE(header.value(QStringLiteral("ISSH")).toBool(), false);

        struct Case {
            const char* file;
            const char* expected;
        };
        // Each file is refused with the dialog's own message. The BillType 3 case only checks that
        // the message names the field.
        const Case cases[] = {
            {R"({"header": {"BillType": 2, "CusCode": "K002", "yyMan": "张三", "yyMoney": "5"}})",
             "结算帐户不能为空。"},
            {R"({"header": {"BillType": 2, "CusCode": "K002", "BankID": 1, "yyMan": "张三", "yyMoney": 0}})",
             "请输入本次金额。"},
            {R"({"header": {"BillType": 2, "BankID": 1, "yyMan": "张三", "yyMoney": "-5"}})",
             "请选择往来单位。"},
            {R"({"header": {"BillType": 3, "CusCode": "K002", "BankID": 1, "yyMan": "张三", "yyMoney": 5}})",
             "header.BillType"},
            {R"({"header": {"BillType": 2, "CusCode": "K002", "BankID": 9, "yyMan": "张三", "yyMoney": 5}})",
             "结算帐户 9 不存在"},
            {R"({"header": {"BillType": 2, "CusCode": "K002", "CusName": "别名", "BankID": 1, "yyMan": "张三",
                            "yyMoney": 5}})",
             "header.CusName：此列由程序填写"},
        };
        for (const Case& c : cases) {
            r = save(QStringLiteral("YSYF"), QByteArray(c.file));
            QVERIFY2(r.code == 1 && r.err.contains(QString::fromUtf8(c.expected)),
                     qPrintable(c.file + (u'\n' + r.err)));
        }
        // Only the first advance was stored; every refused file left the table unchanged.
        QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM YSYFMoney")).toLongLong(), 1);

        QCOMPARE(ctl({QStringLiteral("audit"), QStringLiteral("YSYF"), code}).code, 0);
        // The audit credits 500 to both K001's advance balance and account 2.
        QCOMPARE(
            sqlv::toMoney(db->scalar(QStringLiteral("SELECT YsMoney FROM ZlCustom WHERE CusCode = 'K001'"))),
            Money::fromUnits(500));
        QCOMPARE(sqlv::toMoney(db->scalar(QStringLiteral("SELECT BankMoney FROM ZlBank WHERE iID = 2"))),
                 Money::fromUnits(500));
        QCOMPARE(ctl({QStringLiteral("check")}).code, 0);
    }

    // Drops the account set after each run, so the next data row or function prepares a fresh one.
    void cleanup() { dropSet(); }
};

// No GUI application object is needed, because the tool runs as a separate process.
QTEST_GUILESS_MAIN(TestZorvanctlBill)
#include "tst_zorvanctl_bill.moc"
