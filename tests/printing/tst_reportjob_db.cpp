// The data a bill's template receives: the header row, the lines in order under their Chinese
// names, exact amounts, the variables; receipts and payments with the amounts of the bills they settle.
#include "TestSupport.h"
#include "printing/ReportKinds.h"
#include "schema/Schema.h"

#include <QTemporaryDir>
#include <QTest>

using namespace zv;
using namespace zv::print;

namespace {

// Parses a decimal literal into Money so expected amounts compare exactly with what the job holds.
Money m(const char* text) {
    return *Money::parse(QString::fromLatin1(text));
}

// A missing column logs its name and yields a null Value. The comparison then fails with the name
// in the log instead of indexing out of range.
Value cell(const Dataset& d, qsizetype row, const QString& column) {
    const qsizetype c = d.columnIndex(column);
    if (c < 0) qWarning("no column %s", qPrintable(column));
    return c < 0 ? Value() : d.rows.at(row).at(c);
}

}  // namespace

// All slots share one database opened in initTestCase, which Qt Test runs first. Each test inserts
// bills under its own codes, and later tests reuse the goods SP01–SP03 created there.
class TestReportJob : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // It is declared after dir, so it is destroyed before the temporary folder that holds the
    // database goes away.
    std::unique_ptr<Db> db;

    // Adds a goods record named 商品 plus the code, with the given barcode in SpSn and a fixed
    // brand.
    void goods(const QString& code, const QString& sn) {
        db->exec(QStringLiteral("INSERT INTO ZlSpInfo (SpCode, SpName, SpSn, SpPinPai) VALUES (?, ?, ?, ?)"),
                 {code, QStringLiteral("商品") + code, sn, QStringLiteral("牌子")});
    }
    // Inserts a header row with a fixed date, partner K001 and IsSH 1; the bill amount and the
    // settled amount come from the two literals.
    void tradeBill(const QString& table, const QString& code, const char* amount, const char* settled) {
        db->exec(
            QStringLiteral("INSERT INTO %1 (BillCode, dDate, UnitCode, TheUnit, BillMoney, GetedMoney, IsSH) "
                           "VALUES (?, ?, 'K001', '某客户', ?, ?, 1)")
                .arg(table),
            {code, sqlv::date(QDate(2026, 3, 12)), sqlv::money(m(amount)), sqlv::money(m(settled))});
    }
    // SpMoney is stored as qty × price, so "3" × "1234.5678" stores 3703.7034. JK is always 100
    // units and JKPrice equals the price.
    void goodsLine(const QString& table, const QString& code, int sh, const QString& sp, const char* qty,
                   const char* price) {
        const Money q = m(qty), p = m(price);
        db->exec(QStringLiteral(
                     "INSERT INTO %1 (BillCode, SH, SpCode, SpName, SpQty, SpPrice, JK, JKPrice, SpMoney) "
                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)")
                     .arg(table),
                 {code, sh, sp, QStringLiteral("商品") + sp, sqlv::money(q), sqlv::money(p),
                  sqlv::money(Money::fromUnits(100)), sqlv::money(p), sqlv::money(q * p)});
    }

private slots:
    void initTestCase() {
        db = zvtest::openFreshDb(dir);
        schema::createAccountSet(*db);
        // Emptying ZlCompany first leaves the next row as the only company record. Its name keeps
        // surrounding spaces and inner quotes, so both trimming and quoting get checked.
        db->exec(QStringLiteral("DELETE FROM ZlCompany"));
        db->exec(
            QStringLiteral("INSERT INTO ZlCompany (CompanyName, CompanyPhone, CompanyAddr) VALUES (?, ?, ?)"),
            {QStringLiteral(" 某\"某'商贸 "), QStringLiteral("010-1234"), QStringLiteral("北京")});
        goods(QStringLiteral("SP01"), QStringLiteral("6901"));
        goods(QStringLiteral("SP02"), QStringLiteral("6902"));
        goods(QStringLiteral("SP03"), QStringLiteral("6903"));
    }

    // A three-line sales-out bill: lines by SH whatever the insert order, Chinese column names, exact
    // amounts, RecordCount 3, SumRow 10, no period, company values as stored.
    void billWithThreeLines() {
        const QString code = QStringLiteral("SX.20260312-0001");
        tradeBill(QStringLiteral("SXCH"), code, "3937.0369", "0");
        // Lines go in as SH 3, 1, 2, yet the detail rows must come back as SP01, SP02, SP03.
        goodsLine(QStringLiteral("SXCH_2"), code, 3, QStringLiteral("SP03"), "1", "0.0001");
        goodsLine(QStringLiteral("SXCH_2"), code, 1, QStringLiteral("SP01"), "3", "1234.5678");
        goodsLine(QStringLiteral("SXCH_2"), code, 2, QStringLiteral("SP02"), "2.5", "93.3330");

        // The code is padded with spaces, and the bill is still found, so preparePrint trims it.
        const ReportJob job = preparePrint(*db, btSXCH, QStringLiteral("  ") + code + QStringLiteral(" "));
        QCOMPARE(job.recordCount(), 3);
        QCOMPARE(job.variables.sumRow, 10);
        // A single bill has no statement period, so both dates stay invalid.
        QVERIFY(!job.variables.beginDate.isValid() && !job.variables.endDate.isValid());
        // The surrounding spaces are gone and the inner quotes are kept.
        QCOMPARE(job.variables.companyName, QStringLiteral("某\"某'商贸"));
        QCOMPARE(job.variables.companyPhone, QStringLiteral("010-1234"));
        QCOMPARE(job.variables.companyAddress, QStringLiteral("北京"));

        const Dataset& d = job.data.detail;
        QCOMPARE(d.columns, QStringList({"商品编码", "商品名称", "规格型号", "单位", "颜色", "条码", "品牌",
                                         "单价", "数量", "折扣", "折后价", "金额", "备注", "序号"}));
        QCOMPARE(cell(d, 0, "商品编码"), Value::text("SP01"));
        QCOMPARE(cell(d, 1, "商品编码"), Value::text("SP02"));
        QCOMPARE(cell(d, 2, "商品编码"), Value::text("SP03"));
        QCOMPARE(cell(d, 0, "条码"), Value::text("6901"));
        // 3 × 1234.5678 = 3703.7034 and 2.5 × 93.3330 = 233.3325, with no rounding to two places.
        QCOMPARE(cell(d, 0, "金额"), Value::number(m("3703.7034")));
        QCOMPARE(cell(d, 1, "金额"), Value::number(m("233.3325")));
        QCOMPARE(cell(d, 2, "单价"), Value::number(m("0.0001")));
        QCOMPARE(cell(d, 1, "数量"), Value::number(m("2.5")));
        QCOMPARE(cell(d, 2, "序号"), Value::integer(3));

        // The header dataset holds one row with both the table's own column names and Chinese
        // names carrying the same values.
        const Dataset& h = job.data.main;
        QCOMPARE(h.rows.size(), 1);
        QCOMPARE(cell(h, 0, "BillCode"), Value::text(code));
        QCOMPARE(cell(h, 0, "TheUnit"), Value::text("某客户"));
        QCOMPARE(cell(h, 0, "BillMoney"), Value::number(m("3937.0369")));
        QCOMPARE(cell(h, 0, "dDate").displayText(), QStringLiteral("2026-03-12"));
        QCOMPARE(cell(h, 0, "单据编号"), Value::text(code));
        QCOMPARE(cell(h, 0, "往来单位"), Value::text("某客户"));
        QCOMPARE(cell(h, 0, "单据金额"), Value::number(m("3937.0369")));
    }

    // Trade bills carry what the partner owes after the discount and what is open, under the kind's
    // caption; a bill prepared by the caller gets the same.
    void tradeBillsCarryWhatThePartnerOwes() {
        const QString code = QStringLiteral("TH.20260312-0009");
        tradeBill(QStringLiteral("CKTH"), code, "230.40", "100");
        db->exec(QStringLiteral("UPDATE CKTH SET NotGetMoney = ? WHERE BillCode = ?"),
                 {sqlv::money(m("0.40")), code});
        // GetPay is BillMoney less NotGetMoney: 230.40 − 0.40 = 230. NoPay is GetPay less
        // GetedMoney: 230 − 100 = 130. 本单应退 repeats GetPay and 优惠金额 repeats NotGetMoney.
        const Dataset h = preparePrint(*db, btCKTH, code).data.main;
        QCOMPARE(cell(h, 0, "GetPay"), Value::number(m("230")));
        QCOMPARE(cell(h, 0, "NoPay"), Value::number(m("130")));
        QCOMPARE(cell(h, 0, "本单应退"), Value::number(m("230")));
        QCOMPARE(cell(h, 0, "优惠金额"), Value::number(m("0.40")));

        Dataset own;
        own.columns = {"BillMoney", "NotGetMoney", "GetedMoney"};
        own.types = {Value::Type::Number, Value::Type::Number, Value::Type::Number};
        own.rows = {{Value::number(m("10")), Value(), Value::number(m("4"))}};
        // NotGetMoney is null here, yet GetPay stays 10 and NoPay is 10 − 4 = 6, so preparePrint2
        // counts the null discount as zero.
        const Dataset prepared = preparePrint2(btSXCH, own, {}).data.main;
        QCOMPARE(cell(prepared, 0, "GetPay"), Value::number(m("10")));
        QCOMPARE(cell(prepared, 0, "NoPay"), Value::number(m("6")));
    }

    // A line whose goods record was removed still prints (without barcode and brand).
    void lineWithoutGoodsStillPrints() {
        const QString code = QStringLiteral("JH.20260312-0002");
        tradeBill(QStringLiteral("CKJH"), code, "30", "0");
        goods(QStringLiteral("SP09"), QStringLiteral("6909"));
        goodsLine(QStringLiteral("CKJH_2"), code, 1, QStringLiteral("SP01"), "1", "10");
        goodsLine(QStringLiteral("CKJH_2"), code, 2, QStringLiteral("SP09"), "2", "10");
        // Removing SP09 after its line was written leaves a line whose goods record no longer
        // exists.
        db->exec(QStringLiteral("DELETE FROM ZlSpInfo WHERE SpCode = 'SP09'"));

        const ReportJob job = preparePrint(*db, btCKJH, code);
        QCOMPARE(job.recordCount(), 2);
        QCOMPARE(cell(job.data.detail, 1, "商品编码"), Value::text("SP09"));
        QCOMPARE(cell(job.data.detail, 1, "金额"), Value::number(m("20")));
        // The line's own amount is kept (2 × 10 = 20), while the column taken from the goods
        // record is null.
        QVERIFY(cell(job.data.detail, 1, "条码").isNull());
    }

    // Receipt and payment lines show the amount of the bill they settle, what is settled of it and
    // what is open, read from that bill: a sales-out or return bill or an opening balance.
    void settlementLinesShowTheSettledBill() {
        // The sales bill has amount 1000.5, discount 100.5 and settled 300.25. Its open amount is
        // 1000.5 − 100.5 − 300.25 = 599.75, while 单据金额 still shows 1000.5.
        tradeBill(QStringLiteral("SXCH"), QStringLiteral("SX.20260312-0009"), "1000.5", "300.25");
        // The sales bill has a discount; the return enters the receipt negated.
        db->exec(QStringLiteral("UPDATE SXCH SET NotGetMoney = ? WHERE BillCode = 'SX.20260312-0009'"),
                 {sqlv::money(m("100.5"))});
        tradeBill(QStringLiteral("SXTH"), QStringLiteral("ST.20260312-0001"), "80", "20");
        tradeBill(QStringLiteral("CKJH"), QStringLiteral("JH.20260312-0009"), "500", "500");
        // There are two opening balances, BillType 1 and BillType 2. The receipt shows values only
        // for the BillType 1 one and the payment only for the BillType 2 one, whatever their
        // partner.
        db->exec(QStringLiteral(
                     "INSERT INTO ZlInitMoney (BillCode, BillType, UnitCode, BillMoney, GetedMoney, IsSH) "
                     "VALUES ('YS.20260101-0001', 1, 'K001', ?, ?, 1), "
                     "('YF.20260101-0001', 2, 'K002', ?, ?, 1)"),
                 {sqlv::money(m("60")), sqlv::money(m("10")), sqlv::money(m("70")), sqlv::money(m("0"))});
        // Inserts a bare receipt or payment header with only code, date and partner K001.
        auto header = [&](const QString& table, const QString& code) {
            db->exec(
                QStringLiteral("INSERT INTO %1 (BillCode, dDate, UnitCode) VALUES (?, ?, 'K001')").arg(table),
                {code, sqlv::date(QDate(2026, 3, 13))});
        };
        // Inserts a settlement line that names the settled bill by BusBillCode, its kind as
        // BillType text and the amount settled now.
        auto line = [&](const QString& table, const QString& code, int sh, const QString& bus,
                        const QString& type, const char* thisGet) {
            db->exec(
                QStringLiteral(
                    "INSERT INTO %1 (BillCode, SH, BusBillCode, BillType, ThisGet) VALUES (?, ?, ?, ?, ?)")
                    .arg(table),
                {code, sh, bus, type, sqlv::money(m(thisGet))});
        };
        header(QStringLiteral("SXSK"), QStringLiteral("SK.20260313-0001"));
        line("SXSK_2", "SK.20260313-0001", 1, "SX.20260312-0009", "销售出货单", "300.25");
        line("SXSK_2", "SK.20260313-0001", 2, "ST.20260312-0001", "销售退货单", "-20");
        line("SXSK_2", "SK.20260313-0001", 3, "YS.20260101-0001", "期初应收款", "10");
        line("SXSK_2", "SK.20260313-0001", 4, "YF.20260101-0001", "期初应付款", "1");  // other direction
        header(QStringLiteral("JHFK"), QStringLiteral("FK.20260313-0001"));
        line("JHFK_2", "FK.20260313-0001", 1, "JH.20260312-0009", "采购进货单", "500");
        line("JHFK_2", "FK.20260313-0001", 2, "YF.20260101-0001", "期初应付款", "0");

        // Holds one expectation per detail row: the settled bill's amount, its settled amount and
        // its open amount as shown on that row.
        struct Case {
            TBillType kind;
            const char* code;
            int row;
            const char* bill;  // null: no such bill of the direction
            const char* settled;
            const char* open;
        };
        const Case cases[] = {
            {btSXSK, "SK.20260313-0001", 0, "1000.5", "300.25", "599.75"},
            {btSXSK, "SK.20260313-0001", 1, "-80", "-20", "-60"},
            {btSXSK, "SK.20260313-0001", 2, "60", "10", "50"},
            {btSXSK, "SK.20260313-0001", 3, nullptr, nullptr, nullptr},
            {btCKFK, "FK.20260313-0001", 0, "500", "500", "0"},
            {btCKFK, "FK.20260313-0001", 1, "70", "0", "70"},
        };
        for (const Case& c : cases) {
            const ReportJob job = preparePrint(*db, c.kind, QLatin1String(c.code));
            const bool receipt = c.kind == btSXSK;
            const Dataset& d = job.data.detail;
            auto expect = [&](const char* v) { return v ? Value::number(m(v)) : Value(); };
            // Puts the bill code and row in the failure message, since one set of asserts checks
            // every case.
            const QByteArray where = QByteArray(c.code) + " row " + QByteArray::number(c.row);
            QVERIFY2(cell(d, c.row, "单据金额") == expect(c.bill), where);
            // Receipts and payments name their settled and open columns differently.
            QVERIFY2(cell(d, c.row, receipt ? "已收金额" : "已付金额") == expect(c.settled), where);
            QVERIFY2(cell(d, c.row, receipt ? "未收金额" : "未付金额") == expect(c.open), where);
        }
        const ReportJob receipt = preparePrint(*db, btSXSK, QStringLiteral("SK.20260313-0001"));
        QCOMPARE(receipt.data.detail.columns, QStringList({"业务单据号", "单据类型", "单据金额", "已收金额",
                                                           "未收金额", "本次收款", "备注", "序号"}));
        // The amount settled now keeps the negative sign it was entered with.
        QCOMPARE(cell(receipt.data.detail, 1, "本次收款"), Value::number(m("-20")));
    }

    // Every bill kind's statement runs on this engine; an unknown bill and a kind that is no bill are
    // refused with a reason.
    void everyBillKindReadsAndRefusesWhatItCannot() {
        // Relies on btCKJH through btCKFK being a contiguous run of enumerators.
        for (int k = btCKJH; k <= btCKFK; ++k) {
            const auto kind = static_cast<TBillType>(k);
            QVERIFY2(!lineStatement(kind).isEmpty(), qPrintable(billTypeName(kind)));
            // Running each statement with a code that matches nothing shows it is valid SQL
            // against the created schema and takes exactly one bound parameter.
            db->exec(lineStatement(kind), {QStringLiteral("none")});
            // A bill code with no header row is refused with ReportError.
            QVERIFY_THROWS_EXCEPTION(ReportError, preparePrint(*db, kind, QStringLiteral("XX.none")));
        }
        QVERIFY(lineStatement(btDayReport).isEmpty());
        QVERIFY_THROWS_EXCEPTION(ReportError, preparePrint(*db, btDayReport, QStringLiteral("x")));
    }

    // The fixed list of kinds: file names, the kinds without template, the sales-out layouts.
    void kindsAndTemplates() {
        // Pins btBarCodeBySn at 43, so adding or moving a kind before it fails here.
        QCOMPARE(int(btBarCodeBySn), 43);
        QCOMPARE(templateFileName(btCKJH), QStringLiteral("采购进货.fr3"));
        QCOMPARE(templateFileName(btCKFK), QStringLiteral("付款单.fr3"));
        QCOMPARE(templateFileName(btBarCodeBySn), QStringLiteral("条码.fr3"));
        QVERIFY(templateFileName(btSKCount).isEmpty());
        QVERIFY(templateFileName(btFKCount).isEmpty());
        int withTemplate = 0;
        for (int k = 0; k < kBillTypeCount; ++k)
            if (!templateFileName(static_cast<TBillType>(k)).isEmpty()) ++withTemplate;
        QCOMPARE(withTemplate, 42);
        // Sales-out has three layouts. Sales-return has only the generic name, which maps to its
        // own file.
        QCOMPARE(templateChoices(btSXCH), QStringList({"销售出货", "销售出货单二", "销售出货单三"}));
        QCOMPARE(templateChoices(btSXTH), QStringList({"报表模版"}));
        QCOMPARE(templateFileFor(btSXCH, QStringLiteral("销售出货单二")), QStringLiteral("销售出货单二.fr3"));
        QCOMPARE(templateFileFor(btSXTH, QStringLiteral("报表模版")), QStringLiteral("销售退货.fr3"));
        // billTypeByName accepts a lower-case header-table name as well as the enumerator's
        // spelling. Payments live in table JHFK but have kind btCKFK.
        QCOMPARE(billTypeByName(QStringLiteral("jhfk")), std::optional<TBillType>(btCKFK));
        QCOMPARE(billTypeByName(QStringLiteral("btSpCos")), std::optional<TBillType>(btSpCos));
    }
};

QTEST_GUILESS_MAIN(TestReportJob)
#include "tst_reportjob_db.moc"
