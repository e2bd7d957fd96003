/*
 * Checks the report templates built into the program. The set of names must match the bill, list
 * and label kinds, each template must parse, and laying each out with synthetic data must give
 * well-formed pages. Header rows are synthesised from the real schema tables and line rows from
 * fixed column lists. layoutReport turns a template, PrintData and the company variables into
 * pages of DrawItems, which the tests inspect by text, position and kind. Further tests cover
 * installing templates into a folder without overwriting edited copies, and rendering sample pages
 * to images.
 */
#include "printing/Barcode.h"
#include "printing/Layout.h"
#include "printing/Render.h"
#include "printing/ShippedTemplates.h"
#include "schema/Schema.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

using namespace zv;
using namespace zv::print;

namespace {

using T = Value::Type;

// These are the detail columns of trade bills. The bill test compares a case's whole list to this
// one to tell trade bills apart, so the order matters.
const QStringList kBillLines{"商品编码", "商品名称", "规格型号", "单位",   "颜色", "条码", "品牌",
                             "单价",     "数量",     "折扣",     "折后价", "金额", "备注", "序号"};
// Stock-in and stock-out lines put quantity before price, unlike trade bills.
const QStringList kStockLines{"商品编码", "商品名称", "规格型号", "单位", "颜色", "条码",
                              "品牌",     "数量",     "单价",     "金额", "备注", "序号"};
// Stock-take lines carry no amount, which is how the bill test knows to skip the
// amount-in-capitals checks.
const QStringList kTakeLines{"商品编码", "商品名称", "规格型号", "单位",     "颜色", "条码",
                             "品牌",     "实际库存", "系统库存", "损溢数量", "备注", "序号"};

struct BillCase {
    const char* file;
    const char* header;  // the header table whose row is 主表
    QStringList lines;   // the columns of 从表
};

// The list is built once, and its order matters: the sample-rendering test takes entry 11, the
// receipt, for its columns.
const QList<BillCase>& billCases() {
    static const QList<BillCase> cases{
        {"采购进货.fr3", "CKJH", kBillLines},
        {"采购退货.fr3", "CKTH", kBillLines},
        {"销售出货.fr3", "SXCH", kBillLines},
        {"销售出货单二.fr3", "SXCH", kBillLines},
        {"销售出货单三.fr3", "SXCH", kBillLines},
        {"销售退货.fr3", "SXTH", kBillLines},
        {"商品入库.fr3", "SPRK", kStockLines},
        {"商品出库.fr3", "SPCK", kStockLines},
        {"库存盘点.fr3", "KCPD", kTakeLines},
        {"收入单.fr3", "SRDJ", {"费用项目", "收入金额", "备注", "序号"}},
        {"支出单.fr3", "ZCDJ", {"费用项目", "支出金额", "备注", "序号"}},
        {"收款单.fr3",
         "SXSK",
         {"业务单据号", "单据类型", "单据金额", "已收金额", "未收金额", "本次收款", "备注", "序号"}},
        {"付款单.fr3",
         "JHFK",
         {"业务单据号", "单据类型", "单据金额", "已付金额", "未付金额", "本次付款", "备注", "序号"}},
    };
    return cases;
}

// These are every list and statistics template; each must lay 150 rows out onto at least two
// pages.
const QStringList kListFiles{
    "应收账款对单.fr3", "应付账款对单.fr3", "销售出货明细.fr3",   "销售退货明细.fr3",
    "采购进货明细.fr3", "采购退货明细.fr3", "入库明细.fr3",       "出库明细.fr3",
    "盘点明细.fr3",     "收入明细.fr3",     "支出明细.fr3",       "日销售报表.fr3",
    "月度销售报表.fr3", "年终销售报表.fr3", "客户销售排行榜.fr3", "商品出入库明细报表.fr3",
    "库存报表.fr3",     "付款单明细.fr3",   "收款单明细.fr3",     "商品销售利润.fr3",
    "应收总帐.fr3",     "应付总帐.fr3",     "采购入库统计.fr3",   "采购退货统计.fr3",
    "销售出库统计.fr3", "销售退货统计.fr3", "其它入库统计.fr3",   "其它出库统计.fr3",
    "收款统计.fr3",     "付款统计.fr3"};

// The sales reports chart their rows (by 日期, 月份, 年份 and 客户名称): the categories the chart of
// the 150 rows below has.
struct ChartedReport {
    const char* file;
    int categories;
};
const ChartedReport kChartedReports[] = {
    {"日销售报表.fr3", 150},  // one row a day
    {"月度销售报表.fr3", 5},  // 150 days from January: January to May
    {"年终销售报表.fr3", 1},
    {"客户销售排行榜.fr3", 9},  // 客户0 to 客户8
};

// Any name outside the fixed text set counts as a number, including 序号 and every amount.
bool isNumberColumn(const QString& c) {
    static const QSet<QString> text{"商品编码", "商品名称", "规格型号", "单位",       "颜色",    "条码",
                                    "品牌",     "备注",     "费用项目", "业务单据号", "单据类型"};
    return !text.contains(c);
}

// The header row of a bill as the header table holds it: every column of the real table.
Dataset billHeader(const QString& table) {
    // Walks the schema's columns so the row has every real column name of that table.
    const schema::Table* t = schema::findTable(table);
    Dataset d;
    QList<Value> row;
    for (const schema::Column& c : t->columns) {
        d.columns << c.name;
        switch (c.type) {
            case schema::Type::Money:
            case schema::Type::Double:
                d.types << T::Number;
                // Amounts are 12345 units each except NotGetMoney, raw 4000, which prints as 0.40.
                row << Value::number(c.name == u"NotGetMoney" ? Money::fromRaw(4000)
                                                              : Money::fromUnits(12345));
                break;
            case schema::Type::Integer:
            case schema::Type::AutoNumber:
                d.types << T::Integer;
                row << Value::integer(1);
                break;
            case schema::Type::Boolean:
                d.types << T::Bool;
                row << Value::boolean(true);
                break;
            case schema::Type::DateTime:
                d.types << T::DateTime;
                row << Value::dateTime(QDateTime(QDate(2026, 12, 13), QTime(9, 30)));
                break;
            default:
                d.types << T::Text;
                // Text columns read as the column name plus 值, so BillCode gives BillCode值 and
                // OperMan gives OperMan值; the form tests look for these after their labels.
                // TheUnit gets a company name that the test expects once on the page.
                row << Value::text(c.name == u"TheUnit" ? QStringLiteral("华东五金机电有限公司")
                                                        : QStringLiteral("%1值").arg(c.name));
        }
    }
    // Trade bills also carry what the partner owes after the discount and what of it is open.
    if (d.columnIndex(QStringLiteral("NotGetMoney")) >= 0) {
        d.columns << QStringLiteral("GetPay") << QStringLiteral("NoPay");
        d.types << T::Number << T::Number;
        const Money due = Money::fromUnits(12345) - Money::fromRaw(4000);
        row << Value::number(due) << Value::number(due - Money::fromUnits(12345));
    }
    d.rows << row;
    return d;
}

// Builds n synthetic lines for the given columns; every value follows from the row index.
Dataset billLines(const QStringList& columns, int n) {
    Dataset d;
    d.columns = columns;
    for (const QString& c : columns) d.types << (isNumberColumn(c) ? T::Number : T::Text);
    // For row i, 序号 is i + 1, and 条码 is 69012345 followed by i in four digits, so row 7 gives
    // 690123450007. Numeric columns cycle through raw 123450 + 10000 × (i % 7). 商品名称 is numbered
    // from 1, and other text is the column's first two characters plus i + 1.
    for (int i = 0; i < n; ++i) {
        QList<Value> row;
        for (const QString& c : columns) {
            if (c == u"序号")
                row << Value::number(Money::fromUnits(i + 1));
            else if (c == u"条码")
                row << Value::text(QStringLiteral("69012345%1").arg(i, 4, 10, QChar(u'0')));
            else if (isNumberColumn(c))
                row << Value::number(Money::fromRaw(123450 + 10000 * (i % 7)));
            else if (c == u"商品名称")
                row << Value::text(QStringLiteral("不锈钢保温杯%1号").arg(i + 1));
            else
                row << Value::text(QStringLiteral("%1%2").arg(c.left(2)).arg(i + 1));
        }
        d.rows << row;
    }
    return d;
}

// Company values are fixed so every first page can be searched for the company name.
ReportVariables companyVariables() {
    ReportVariables v;
    v.companyName = QStringLiteral("示例商贸有限公司");
    v.companyAddress = QStringLiteral("上海市浦东新区示例路 88 号");
    v.companyPhone = QStringLiteral("021-5555 0000");
    return v;
}

// The Reports/ path becomes the template's fileName(), which failure messages below print.
Template shipped(const QString& name) {
    return Template::fromXml(shippedTemplate(name), QStringLiteral("Reports/") + name);
}

// Keeps only text items, in page order; lines, barcodes and charts are left out.
QStringList pageTexts(const LaidOutPage& page) {
    QStringList out;
    for (const DrawItem& d : page.items)
        if (d.kind == DrawItem::Kind::Text) out << d.text;
    return out;
}

// Every item lies on the page inside its margins.
void verifyInsideMargins(const Document& doc, const Template& t) {
    const PageSetup& p = t.page();
    // The content box is widened by 0.01 mm on each side, so items that end exactly on a margin
    // still count as inside.
    const QRectF content = QRectF(p.marginLeft, p.marginTop, p.contentWidth(), p.contentHeight())
                               .adjusted(-0.01, -0.01, 0.01, 0.01);
    for (qsizetype i = 0; i < doc.pages.size(); ++i)
        for (const DrawItem& d : doc.pages[i].items) {
            // A line's rect runs between its endpoints and can be flat or reversed, so its two
            // corners are tested instead of the rect as a whole.
            const bool inside = d.kind == DrawItem::Kind::Line ? content.contains(d.rect.topLeft()) &&
                                                                     content.contains(d.rect.bottomRight())
                                                               : content.contains(d.rect);
            // The failure names the template, the 1-based page and the item's text.
            QVERIFY2(inside,
                     qPrintable(QStringLiteral("%1 page %2: %3").arg(t.fileName()).arg(i + 1).arg(d.text)));
        }
}

}  // namespace

class TestShippedTemplates : public QObject {
    Q_OBJECT

private slots:
    void everyKindHasItsTemplateAndEachLoads();
    // Adds one row per bill template, named by its file.
    void billsFillTheFormAndRepeatTheirHeaders_data();
    void billsFillTheFormAndRepeatTheirHeaders();
    void listsPrintTitleColumnsTotalsAndPages();
    void labelsFormAGridOfBarcodes();
    void installingAddsMissingTemplatesAndKeepsEditedOnes();
    void rendersSamplePages();
};

void TestShippedTemplates::everyKindHasItsTemplateAndEachLoads() {
    // The expected names are the 30 lists, the 13 bills and the label template, 44 in all. They
    // are sorted because the list comparison with shippedTemplateNames is order-sensitive.
    QStringList expected = kListFiles;
    for (const BillCase& c : billCases()) expected << QString::fromUtf8(c.file);
    expected << QStringLiteral("条码.fr3");
    expected.sort();
    QCOMPARE(shippedTemplateNames(), expected);
    for (const QString& name : expected) {
        try {
            const Template t = shipped(name);
            QVERIFY(!t.bands().isEmpty());
        } catch (const TemplateError& e) {
            QFAIL(qPrintable(e.message()));
        }
    }
    // An unknown name and a name with a parent-folder part both give empty text.
    QVERIFY(shippedTemplate(QStringLiteral("未知.fr3")).isEmpty());
    QVERIFY(shippedTemplate(QStringLiteral("../采购进货.fr3")).isEmpty());
}

void TestShippedTemplates::billsFillTheFormAndRepeatTheirHeaders_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("header");
    QTest::addColumn<QStringList>("lines");
    for (const BillCase& c : billCases())
        QTest::newRow(c.file) << QString::fromUtf8(c.file) << QString::fromLatin1(c.header) << c.lines;
}

void TestShippedTemplates::billsFillTheFormAndRepeatTheirHeaders() {
    QFETCH(QString, file);
    QFETCH(QString, header);
    QFETCH(QStringList, lines);
    const Template t = shipped(file);
    // Stock-take forms print no amount, so their amount-in-capitals checks are skipped.
    const bool hasAmount = !lines.contains(QStringLiteral("实际库存"));

    // Three lines: one page, ten numbered rows of which three carry data, the amount in capitals.
    PrintData small{billHeader(header), 0, billLines(lines, 3)};
    checkFields(t, small);
    const Document one = layoutReport(t, small, companyVariables(), QDate(2026, 12, 13));
    QCOMPARE(one.pages.size(), 1);
    verifyInsideMargins(one, t);
    const QStringList texts = pageTexts(one.pages[0]);
    QVERIFY(texts.contains(QStringLiteral("示例商贸有限公司")));
    // The partner's name must appear exactly once, except that stock-in, stock-out, stock-take,
    // income and expense forms are exempt.
    QVERIFY(texts.filter(QStringLiteral("华东五金机电有限公司")).size() == 1 || header == u"SPRK" ||
            header == u"SPCK" || header == u"KCPD" || header == u"SRDJ" || header == u"ZCDJ");
    QVERIFY(texts.filter(QStringLiteral("单据编号：BillCode值")).size() == 1);
    QVERIFY(texts.filter(QStringLiteral("2026-12-13")).size() >= 1);
    QVERIFY(texts.contains(QStringLiteral("3")));
    QVERIFY(!texts.contains(QStringLiteral("4")));  // filler rows have no number
    QVERIFY(texts.contains(QStringLiteral("第1页/共1页")));
    // Ten rows of cells below the column headers, counted in the 序号 column.
    QRectF numberHeader;
    for (const DrawItem& d : one.pages[0].items)
        if (d.kind == DrawItem::Kind::Text && d.text == u"序号") numberHeader = d.rect;
    QVERIFY(!numberHeader.isEmpty());
    // A data cell is a bordered text item below the 序号 header, matching that header's x and width
    // within 0.01 mm. Counting distinct tops counts the rows, ten whether filled or not.
    QSet<qreal> rowTops;
    for (const DrawItem& d : one.pages[0].items)
        if (d.kind == DrawItem::Kind::Text && d.borders && d.rect.y() >= numberHeader.bottom() - 0.01 &&
            qAbs(d.rect.x() - numberHeader.x()) < 0.01 && qAbs(d.rect.width() - numberHeader.width()) < 0.01)
            rowTops.insert(d.rect.y());
    QCOMPARE(rowTops.size(), 10);
    if (hasAmount) QCOMPARE(texts.filter(QStringLiteral("大写")).size(), 1);
    if (hasAmount) QVERIFY(texts.filter(QStringLiteral("元")).size() >= 1);
    // Trade bills: the total, the discount and what the partner owes after it, in figures and in
    // capitals.
    if (lines == kBillLines) {
        // The 12345.00 total less the 0.40 discount gives 12,344.60, which the next checks find in
        // figures and in capitals.
        QCOMPARE(texts.filter(QStringLiteral("合计金额：￥12,345.00　　优惠金额：￥0.40　　本单应")).size(),
                 1);
        QCOMPARE(texts.filter(QStringLiteral("：￥12,344.60")).size(), 1);
        QCOMPARE(texts.filter(QStringLiteral("（大写）：壹万贰仟叁佰肆拾肆元陆角零分")).size(), 1);
    }
    QVERIFY(texts.filter(QStringLiteral("制单：OperMan值")).size() == 1);

    // Sixty lines: several pages, the column headers on each, every line once, the total at the end.
    PrintData big{billHeader(header), 0, billLines(lines, 60)};
    const Document many = layoutReport(t, big, companyVariables(), QDate(2026, 12, 13));
    QVERIFY(many.pages.size() >= 2);
    verifyInsideMargins(many, t);
    int numbered = 0;
    for (qsizetype p = 0; p < many.pages.size(); ++p) {
        const QStringList pt = pageTexts(many.pages[p]);
        QVERIFY2(pt.contains(QStringLiteral("序号")), qPrintable(QStringLiteral("page %1").arg(p + 1)));
        QVERIFY(pt.contains(QStringLiteral("第%1页/共%2页").arg(p + 1).arg(many.pages.size())));
        // Counts texts equal to 1 through 60 on every page. At least 60 means no line was dropped;
        // other cells holding small numbers can only raise the count.
        for (int i = 1; i <= 60; ++i) numbered += pt.count(QString::number(i));
        // The amount in capitals appears only once, on the last page.
        if (hasAmount) QCOMPARE(pt.filter(QStringLiteral("大写")).size(), p + 1 == many.pages.size() ? 1 : 0);
    }
    QVERIFY(numbered >= 60);
}

void TestShippedTemplates::listsPrintTitleColumnsTotalsAndPages() {
    Dataset rows;
    rows.columns = {"日期", "单据编号", "客户名称", "商品名称", "数量", "金额"};
    rows.types = {T::Date, T::Text, T::Text, T::Text, T::Number, T::Number};
    // Each of the 150 rows has amount 10, so the expected total is 150 × 10 = 1,500.00.
    for (int i = 0; i < 150; ++i)
        rows.rows.append(
            {Value::date(QDate(2026, 1, 1).addDays(i)), Value::text(QStringLiteral("XS%1").arg(i)),
             Value::text(QStringLiteral("客户%1").arg(i % 9)), Value::text(QStringLiteral("商品%1").arg(i)),
             Value::number(Money::fromUnits(2)), Value::number(Money::fromUnits(10))});
    // The columns the sales reports' charts read besides 日期 and 客户名称.
    Dataset charted = rows;
    // The added columns give the charted reports what their charts group by: 月份 as year-month
    // text, 年份 as the year, plus two amounts.
    charted.columns << "总销售金额"
                    << "月份"
                    << "年份"
                    << "销售额";
    charted.types << T::Number << T::Text << T::Text << T::Number;
    for (QList<Value>& row : charted.rows) {
        const QDate day = row[0].asDate();
        row << Value::number(Money::fromUnits(10)) << Value::text(day.toString(QStringLiteral("yyyy-MM")))
            << Value::text(QString::number(day.year())) << Value::number(Money::fromUnits(10));
    }
    ReportVariables vars = companyVariables();
    vars.beginDate = QDate(2026, 1, 1);
    vars.endDate = QDate(2026, 12, 31);
    for (const QString& file : kListFiles) {
        const Template t = shipped(file);
        int categories = 0;  // of the report's chart; 0: it has none
        for (const ChartedReport& c : kChartedReports)
            if (file == QString::fromUtf8(c.file)) categories = c.categories;
        // Charted reports get the extended rows; the others get the plain six columns.
        const Dataset& chosen = categories > 0 ? charted : rows;
        // The same rows serve as both main and detail data.
        PrintData data{chosen, 0, chosen};
        const Document doc = layoutReport(t, data, vars, QDate(2026, 12, 13));
        QVERIFY2(doc.pages.size() >= 2, qPrintable(file));
        verifyInsideMargins(doc, t);
        const QStringList first = pageTexts(doc.pages[0]);
        QVERIFY2(first.contains(QStringLiteral("示例商贸有限公司")), qPrintable(file));
        QVERIFY2(first.contains(t.name()), qPrintable(file));
        // The stock report prints no period line.
        if (file != u"库存报表.fr3")
            QVERIFY2(first.contains(QStringLiteral("统计期间：2026-01-01 至 2026-12-31")), qPrintable(file));
        for (qsizetype p = 0; p < doc.pages.size(); ++p) {
            const QStringList pt = pageTexts(doc.pages[p]);
            QVERIFY(pt.contains(QStringLiteral("客户名称")));  // column headers on every page
            QVERIFY(pt.contains(QStringLiteral("第%1页/共%2页").arg(p + 1).arg(doc.pages.size())));
        }
        const QStringList last = pageTexts(doc.pages.last());
        QVERIFY2(last.contains(QStringLiteral("合计")) && last.contains(QStringLiteral("1,500.00")),
                 qPrintable(file));
        // The chart follows the totals on the last page.
        const DrawItem* chart = nullptr;
        for (const DrawItem& d : doc.pages.last().items)
            if (d.kind == DrawItem::Kind::Chart) chart = &d;
        QVERIFY2((chart != nullptr) == (categories > 0), qPrintable(file));
        // The category count follows the grouping: 150 days, 5 months, 1 year or 9 customers from
        // i % 9.
        if (chart) QCOMPARE(chart->chart->series.categories.size(), categories);
    }
}

void TestShippedTemplates::labelsFormAGridOfBarcodes() {
    const Template t = shipped(QStringLiteral("条码.fr3"));
    Dataset labels;
    labels.columns = {"商品编码", "商品名称", "条码", "售价"};
    labels.types = {T::Text, T::Text, T::Text, T::Number};
    // Prices are raw 395000 + 100 × i, so the first label shows 39.50. Barcodes are 6901234 plus
    // five digits.
    for (int i = 0; i < 30; ++i)
        labels.rows.append({Value::text(QStringLiteral("SP%1").arg(i, 4, 10, QChar(u'0'))),
                            Value::text(QStringLiteral("保温杯%1号").arg(i)),
                            Value::text(QStringLiteral("6901234%1").arg(i, 5, 10, QChar(u'0'))),
                            Value::number(Money::fromRaw(395000 + i * 100))});
    PrintData data{labels, 0, labels};
    checkFields(t, data);
    const Document doc = layoutReport(t, data, companyVariables());
    // Thirty labels fill one page and spill onto a second.
    QCOMPARE(doc.pages.size(), 2);
    verifyInsideMargins(doc, t);
    QSet<qreal> xs, ys;
    int perPage = 0;
    for (const DrawItem& d : doc.pages[0].items) {
        if (d.kind != DrawItem::Kind::Barcode) continue;
        ++perPage;
        xs.insert(d.rect.x());
        ys.insert(d.rect.y());
        QCOMPARE(d.barcodeType, QStringLiteral("code128"));
        // Each barcode's text must encode as Code 128.
        QVERIFY2(encodeBarcode(d.barcodeType, d.text).ok(), qPrintable(d.text));
    }
    QCOMPARE(xs.size(), 3);
    // Three distinct columns and this product mean every grid row on the page holds three
    // barcodes. At least six rows means at least 18 labels on the page.
    QCOMPARE(perPage, 3 * ys.size());
    QVERIFY(ys.size() >= 6);
    const QStringList texts = pageTexts(doc.pages[0]);
    QVERIFY(texts.contains(QStringLiteral("保温杯0号")));
    QVERIFY(texts.contains(QStringLiteral("￥39.50")));
    QVERIFY(texts.contains(QStringLiteral("SP0000")));
}

void TestShippedTemplates::installingAddsMissingTemplatesAndKeepsEditedOnes() {
    QTemporaryDir home;
    const QString reports = home.filePath(QStringLiteral("Reports/"));
    QVERIFY(QDir().mkpath(reports));
    // A user's edited copy of a template, which installing must leave alone.
    const QByteArray edited = "<report version=\"1\"><!-- mine --></report>";
    {
        QFile f(reports + QStringLiteral("采购进货.fr3"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(edited);
    }
    const TemplateInstall first = installMissingTemplates(reports);
    QCOMPARE(first.failed, QStringList());
    // Everything but the edited file is written, and nothing fails.
    QCOMPARE(first.written.size(), shippedTemplateNames().size() - 1);
    QVERIFY(!first.written.contains(QStringLiteral("采购进货.fr3")));
    QFile kept(reports + QStringLiteral("采购进货.fr3"));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), edited);
    QFile copied(reports + QStringLiteral("条码.fr3"));
    QVERIFY(copied.open(QIODevice::ReadOnly));
    QCOMPARE(copied.readAll(), shippedTemplate(QStringLiteral("条码.fr3")));

    // Again: nothing to do. A deleted template comes back; a missing folder is created.
    QCOMPARE(installMissingTemplates(reports).written, QStringList());
    QVERIFY(QFile::remove(reports + QStringLiteral("收款单.fr3")));
    QCOMPARE(installMissingTemplates(reports).written, QStringList{QStringLiteral("收款单.fr3")});
    const QString fresh = home.filePath(QStringLiteral("other/Reports"));
    QCOMPARE(installMissingTemplates(fresh).written.size(), shippedTemplateNames().size());

    // A copy of a template an earlier version shipped, never edited, gets the current version (also
    // under a name that differs in case); the same copy with one byte changed is the user's own.
    QFile earlier(qEnvironmentVariable("ZORVAN_TEST_SOURCE") +
                  QStringLiteral("/printing/data/采购进货-earlier.fr3"));
    // The older template text is read from the test-source folder named by an environment
    // variable, and it must differ from the built-in text.
    QVERIFY(earlier.open(QIODevice::ReadOnly));
    const QByteArray earlierText = earlier.readAll();
    QVERIFY(earlierText != shippedTemplate(QStringLiteral("采购进货.fr3")));
    const auto writeFile = [](const QString& path, const QByteArray& text) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text) == text.size();
    };
    const auto readFile = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // The lower-case copy is removed, so the older text exists only under the .FR3 spelling.
    QVERIFY(QFile::remove(reports + QStringLiteral("采购进货.fr3")));
    QVERIFY(writeFile(reports + QStringLiteral("采购进货.FR3"), earlierText));
    const TemplateInstall update = installMissingTemplates(reports);
    // The copy is reported under the built-in name as updated, not written. The .FR3 file is
    // rewritten in place instead of a second file being added.
    QCOMPARE(update.updated, QStringList{QStringLiteral("采购进货.fr3")});
    QCOMPARE(update.written, QStringList());
    QCOMPARE(readFile(reports + QStringLiteral("采购进货.FR3")),
             shippedTemplate(QStringLiteral("采购进货.fr3")));
    QVERIFY(!QFile::exists(reports + QStringLiteral("采购进货.fr3")));

    // One extra byte makes the copy the user's own, so it is neither updated nor reported.
    QByteArray touched = earlierText;
    touched.append(' ');
    QVERIFY(writeFile(reports + QStringLiteral("采购进货.FR3"), touched));
    QCOMPARE(installMissingTemplates(reports).updated, QStringList());
    QCOMPARE(readFile(reports + QStringLiteral("采购进货.FR3")), touched);
}

// Renders a few pages to PNG when ZORVAN_TEMPLATE_SHOTS names a folder, for people to look at; the
// pages are also checked to carry ink.
void TestShippedTemplates::rendersSamplePages() {
    // With the variable empty no PNG is written, but the ink checks still run.
    const QString shots = qEnvironmentVariable("ZORVAN_TEMPLATE_SHOTS");
    const struct {
        const char* file;
        const char* header;
        QStringList lines;
        int n;
    } samples[] = {
        {"采购进货.fr3", "CKJH", kBillLines, 3},          {"销售出货.fr3", "SXCH", kBillLines, 3},
        {"销售出货单二.fr3", "SXCH", kBillLines, 3},      {"销售出货单三.fr3", "SXCH", kBillLines, 12},
        {"收款单.fr3", "SXSK", billCases()[11].lines, 2},
    };
    // Renders one page at 110 dpi and counts dark pixels on a 3-pixel grid; more than 200 means
    // the page shows real content.
    auto save = [&](const Document& doc, const QString& name, qsizetype page = 0) {
        QVERIFY(page < doc.pages.size());
        const QImage image = renderPageImage(doc, page, 110);
        int ink = 0;
        for (int y = 0; y < image.height(); y += 3)
            for (int x = 0; x < image.width(); x += 3) ink += qGray(image.pixel(x, y)) < 128;
        QVERIFY2(ink > 200, qPrintable(name));
        if (!shots.isEmpty())
            QVERIFY(image.save(QDir(shots).filePath(QStringLiteral("tpl-%1.png").arg(name))));
    };
    for (const auto& s : samples) {
        const QString file = QString::fromUtf8(s.file);
        PrintData data{billHeader(QString::fromLatin1(s.header)), 0, billLines(s.lines, s.n)};
        // PNG names drop the four-character .fr3 suffix.
        save(layoutReport(shipped(file), data, companyVariables(), QDate(2026, 12, 13)), file.chopped(4));
    }
    // The last page of a long bill: repeated column headers, the last lines, the totals.
    PrintData longBill{billHeader(QStringLiteral("SXCH")), 0, billLines(kBillLines, 60)};
    const Document longDoc = layoutReport(shipped(QStringLiteral("销售出货.fr3")), longBill,
                                          companyVariables(), QDate(2026, 12, 13));
    // This is the index of the last page, where the totals land.
    save(longDoc, QStringLiteral("销售出货-60行-末页"), longDoc.pages.size() - 1);
    Dataset rows;
    rows.columns = {"日期", "单据编号", "客户名称", "商品名称", "数量", "金额"};
    rows.types = {T::Date, T::Text, T::Text, T::Text, T::Number, T::Number};
    for (int i = 0; i < 40; ++i)
        rows.rows.append({Value::date(QDate(2026, 3, 1).addDays(i)),
                          Value::text(QStringLiteral("XS-2026%1").arg(i, 4, 10, QChar(u'0'))),
                          Value::text(QStringLiteral("客户%1").arg(i % 9)),
                          Value::text(QStringLiteral("不锈钢保温杯%1号").arg(i)),
                          Value::number(Money::fromUnits(2 + i % 5)),
                          Value::number(Money::fromRaw(1234500 + 1000 * i))});
    ReportVariables vars = companyVariables();
    vars.beginDate = QDate(2026, 3, 1);
    vars.endDate = QDate(2026, 3, 31);
    // A one-month period fills the list's period line.
    save(layoutReport(shipped(QStringLiteral("销售出货明细.fr3")), PrintData{rows, 0, rows}, vars,
                      QDate(2026, 12, 13)),
         QStringLiteral("销售出货明细"));
    Dataset labels;
    labels.columns = {"商品编码", "商品名称", "条码", "售价"};
    labels.types = {T::Text, T::Text, T::Text, T::Number};
    for (int i = 0; i < 14; ++i)
        labels.rows.append({Value::text(QStringLiteral("SP%1").arg(i, 4, 10, QChar(u'0'))),
                            Value::text(QStringLiteral("不锈钢保温杯%1号").arg(i)),
                            Value::text(QStringLiteral("6901234%1").arg(i, 5, 10, QChar(u'0'))),
                            Value::number(Money::fromRaw(395000 + i * 1000))});
    // Fourteen labels stay below the 18 or more that fill a label page in the grid test, so this
    // page shows a partly filled grid.
    save(layoutReport(shipped(QStringLiteral("条码.fr3")), PrintData{labels, 0, labels}, vars),
         QStringLiteral("条码"));
}

QTEST_MAIN(TestShippedTemplates)
#include "tst_shippedtemplates.moc"
