/*
 * Tests turning a loaded template and print data into pages of draw items. Most cases load
 * kBillTemplate through load(), fill it with billData(), then read the pages back with texts() and
 * findText(), comparing texts, their order and rectangles in millimetres. The cases cover fill-to
 * filler rows, headers and page footers repeated across pages, pages streamed one at a time
 * through a callback, labels placed across and down, automatic columns, hiding empty values, and
 * layout errors that name file, band and item.
 */
#include "printing/Layout.h"

#include <QtTest>

using namespace zv;
using namespace zv::print;

namespace {

// Parses a decimal literal into Money; a literal that does not parse stops the whole test run
// through qFatal instead of yielding a value.
Money m(const char* text) {
    const auto v = Money::parse(QString::fromUtf8(text));
    if (!v) qFatal("bad test value %s", text);
    return *v;
}

// A small page (content 180 x 90 mm, the page footer from y 95) so that few rows make several pages:
// the first page holds 12 rows below title, page header, master band and detail header, the others
// 15 rows below page header and detail header.
const char* const kBillTemplate = R"(<?xml version="1.0" encoding="UTF-8"?>
<report version="1">
  <page paper="Custom" width="200" height="110"/>
  <band type="reportTitle" height="10">
    <text name="标题" x="0" y="0" width="180" height="10" align="center">[CompanyName]</text>
  </band>
  <band type="pageHeader" height="5">
    <text name="页码" x="0" y="0" width="180" height="5">第[PAGE]页/共[PAGES]页</text>
  </band>
  <band type="masterData" height="5">
    <text x="0" y="0" width="180" height="5">单号 [主表.单据编号]</text>
  </band>
  <band type="detailHeader" height="5">
    <text x="0" y="0" width="180" height="5">表头</text>
  </band>
  <band type="detailData" height="5" fill-to="SumRow">
    <rect x="0" y="0" width="180" height="5"/>
    <text name="行" x="0" y="0" width="180" height="5">行[LINE]:[从表.名称]</text>
  </band>
  <band type="detailFooter" height="5">
    <text x="0" y="0" width="180" height="5">合计 [SUM([从表.金额])]</text>
  </band>
  <band type="pageFooter" height="5">
    <text name="本页" x="0" y="0" width="180" height="5">本页 [SUM([从表.金额])]</text>
  </band>
  <band type="summary" height="5">
    <text x="0" y="0" width="180" height="5">大写 [SmallToBig(SUM([从表.金额]))]</text>
  </band>
</report>
)";

// Builds one master row and lines detail rows named 商品1, 商品2, … with amounts 0.1, 0.2, …
// (fromRaw(1000) is 0.1 in the tests' figures). Three lines sum to 0.6; 98 lines sum to 0.1 × 98 ×
// 99 / 2 = 485.1.
PrintData billData(int lines) {
    using T = Value::Type;
    PrintData d;
    d.main.columns = {QStringLiteral("单据编号")};
    d.main.types = {T::Text};
    d.main.rows = {{Value::text(QStringLiteral("XS-0001"))}};
    d.detail.columns = {QStringLiteral("名称"), QStringLiteral("金额")};
    d.detail.types = {T::Text, T::Number};
    for (int i = 1; i <= lines; ++i) {
        // 0.1, 0.2, ... adds up exactly only in decimals
        d.detail.rows.append(
            {Value::text(QStringLiteral("商品%1").arg(i)), Value::number(Money::fromRaw(i * 1000))});
    }
    return d;
}

// Collects only text items, in drawing order, skipping frames and barcodes; the tests compare
// these lists whole.
QStringList texts(const LaidOutPage& page) {
    QStringList out;
    for (const DrawItem& d : page.items) {
        if (d.kind == DrawItem::Kind::Text) out << d.text;
    }
    return out;
}

// Returns the first text item that starts with prefix, or null. An empty prefix matches the first
// text of the page.
const DrawItem* findText(const LaidOutPage& page, const QString& prefix) {
    for (const DrawItem& d : page.items) {
        if (d.kind == DrawItem::Kind::Text && d.text.startsWith(prefix)) return &d;
    }
    return nullptr;
}

// Every template here loads under one file name, which the error tests expect to find in messages.
Template load(const char* xml) {
    return Template::fromXml(QByteArray(xml), QStringLiteral("Reports/测试.fr3"));
}

}  // namespace

class TestLayout : public QObject {
    Q_OBJECT

private slots:
    void billFillsRowsUpToSumRow();
    void longReportRepeatsHeadersOnEveryPage();
    void pagesStreamOneAtATime();
    void labelsAcrossAndDown_data();
    void labelsAcrossAndDown();
    void automaticColumns();
    void hideEmptyLeavesOutEmptyValuesWithTheirLabels_data();
    void hideEmptyLeavesOutEmptyValuesWithTheirLabels();
    void failuresNameBandAndItem_data();
    void failuresNameBandAndItem();
};

// With 3 lines, the detail band repeats up to 10 frames: 3 filled and 7 filler. Filler rows print
// 行: because LINE and the name come out empty on them.
void TestLayout::billFillsRowsUpToSumRow() {
    ReportVariables vars;
    vars.companyName = QStringLiteral("某\"商贸'[PAGE]");
    const Document doc = layoutReport(load(kBillTemplate), billData(3), vars);

    QCOMPARE(doc.pageSize, QSizeF(200, 110));
    QCOMPARE(doc.pages.size(), 1);
    const LaidOutPage& page = doc.pages[0];
    // Quotes and brackets in a company text are printed as they are.
    QCOMPARE(findText(page, QString())->text, vars.companyName);

    QStringList rows;
    QList<double> tops;
    for (const DrawItem& d : page.items) {
        if (d.kind == DrawItem::Kind::Text && d.text.startsWith(u'行')) rows << d.text;
        if (d.kind == DrawItem::Kind::Rect) tops << d.rect.top();
    }
    QCOMPARE(rows, (QStringList{"行1:商品1", "行2:商品2", "行3:商品3",
                                "行:", "行:", "行:", "行:", "行:", "行:", "行:"}));
    // Ten frames, one under the other below the title, page header, master band and detail header.
    QCOMPARE(tops.size(), 10);
    // Frame i starts at 35 + 5i: a 10 mm top margin, then title 10, page header 5, master band 5
    // and detail header 5. The tenth frame ends at 85.
    for (int i = 0; i < tops.size(); ++i) QCOMPARE(tops[i], 35.0 + 5 * i);

    QCOMPARE(findText(page, QStringLiteral("第"))->text, QStringLiteral("第1页/共1页"));
    QCOMPARE(findText(page, QStringLiteral("合计"))->text, QStringLiteral("合计 0.6"));
    QCOMPARE(findText(page, QStringLiteral("本页"))->text, QStringLiteral("本页 0.6"));
    // The page footer sits at 95 because the content ends at 100 and the footer is 5 mm high, even
    // though the rows above do not reach it.
    QCOMPARE(findText(page, QStringLiteral("本页"))->rect.top(), 95.0);
    // SmallToBig writes the 0.6 total in capital numerals, with the zero yuan and zero fen shown.
    QCOMPARE(findText(page, QStringLiteral("大写"))->text, QStringLiteral("大写 零元陆角零分"));
}

// Derivation of the page split: page 1 holds (95 − 35) / 5 = 12 rows. Pages 2 to 6 hold (95 − 20)
// / 5 = 15 each, since only the page header and detail header repeat. That leaves 98 − 12 − 75 =
// 11 rows for page 7, where the detail footer and summary still fit.
void TestLayout::longReportRepeatsHeadersOnEveryPage() {
    const PrintData data = billData(98);
    const Document doc = layoutReport(load(kBillTemplate), data, ReportVariables{});

    // 12 rows on the first page, 15 on each further one, 11 on the last with the footer and summary.
    QCOMPARE(doc.pages.size(), 7);
    int nextLine = 1;
    Money grandTotal;
    for (int p = 0; p < doc.pages.size(); ++p) {
        const LaidOutPage& page = doc.pages[p];
        const QStringList all = texts(page);
        QCOMPARE(all.count(QStringLiteral("第%1页/共7页").arg(p + 1)), 1);
        QCOMPARE(all.count(QStringLiteral("表头")), 1);
        QCOMPARE(all.contains(QString()), p == 0);  // the title (empty company) only on the first page

        // Rows continue in order; the page footer adds up exactly the rows of its page.
        Money pageTotal;
        int rowsHere = 0;
        for (const QString& t : all) {
            if (!t.startsWith(u'行')) continue;
            QCOMPARE(t, QStringLiteral("行%1:商品%1").arg(nextLine));
            // Totals are summed in Money from the data itself, so each page footer is compared
            // with an exact decimal sum.
            pageTotal += data.detail.rows[nextLine - 1][1].asNumber();
            ++nextLine;
            ++rowsHere;
        }
        QCOMPARE(rowsHere, p == 0 ? 12 : (p == 6 ? 11 : 15));
        QCOMPARE(findText(page, QStringLiteral("本页"))->text,
                 QStringLiteral("本页 ") + pageTotal.toString());
        grandTotal += pageTotal;
        for (const DrawItem& d : page.items) {
            // Every item except the page footer must end by y 95; the 1e-9 allows for
            // floating-point error in the rectangles.
            if (!d.text.startsWith(QStringLiteral("本页"))) QVERIFY(d.rect.bottom() <= 95.0 + 1e-9);
        }
    }
    QCOMPARE(nextLine, 99);
    // 0.1 + 0.2 + … + 9.8 = 0.1 × 4851 = 485.1.
    QCOMPARE(grandTotal, m("485.1"));
    const QStringList last = texts(doc.pages.last());
    QVERIFY(last.contains(QStringLiteral("合计 485.1")));
    QVERIFY(last.contains(QStringLiteral("大写 肆佰捌拾伍元壹角零分")));
}

// Laid out a page at a time, the report has the same pages, page count texts included, and each page
// is handed on once, in order, with the count known from the start.
void TestLayout::pagesStreamOneAtATime() {
    const PrintData data = billData(98);
    const Template t = load(kBillTemplate);
    // Both layouts get the same day, so the two runs can only differ in how the pages are
    // delivered.
    const QDate day(2026, 12, 14);
    const Document whole = layoutReport(t, data, ReportVariables{}, day);
    QList<QStringList> streamed;
    const qsizetype pages = layoutReportPages(
        t, data, ReportVariables{},
        [&](const LaidOutPage& page, qsizetype index, qsizetype count, const QSizeF& size) {
            QCOMPARE(index, streamed.size());
            QCOMPARE(count, whole.pages.size());
            QCOMPARE(size, whole.pageSize);
            streamed << texts(page);
        },
        day);
    QCOMPARE(pages, 7);
    QCOMPARE(streamed.size(), whole.pages.size());
    for (int p = 0; p < whole.pages.size(); ++p) QCOMPARE(streamed[p], texts(whole.pages[p]));
    QVERIFY(streamed.last().contains(QStringLiteral("第7页/共7页")));

    // A failure while the pages go out (a full disk) ends the layout with it.
    int seen = 0;
    // The exception thrown from the callback at page index 2 comes out of layoutReportPages. seen
    // == 3 shows that no page after it was handed on.
    QVERIFY_THROWS_EXCEPTION(
        LayoutError, layoutReportPages(t, data, ReportVariables{},
                                       [&](const LaidOutPage&, qsizetype index, qsizetype, const QSizeF&) {
                                           ++seen;
                                           if (index == 2) throw LayoutError(QStringLiteral("满"));
                                       }));
    QCOMPARE(seen, 3);
}

void TestLayout::labelsAcrossAndDown_data() {
    // Label pitch is 28 + 3 = 31 mm across and 20 + 2 = 22 mm down. Three across fill 90 mm; two
    // rows take 42 of the 50 mm, and a third would need 64. So 7 labels give 6 + 1 pages, or 3 + 3
    // + 1 with down="1".
    QTest::addColumn<QString>("down");
    QTest::addColumn<QList<int>>("perPage");

    // Content 90 x 50 mm: two rows of 20 mm labels (2 mm apart) fit a page.
    QTest::newRow("as many as fit") << "" << QList<int>{6, 1};
    QTest::newRow("one row a page") << " down=\"1\"" << QList<int>{3, 3, 1};
}

void TestLayout::labelsAcrossAndDown() {
    QFETCH(QString, down);
    QFETCH(QList<int>, perPage);
    const QByteArray xml = QStringLiteral(R"(<report version="1">
  <page paper="Custom" width="100" height="60" margin-left="5" margin-top="5" margin-right="5" margin-bottom="5"/>
  <band type="detailData" height="20" across="3" column-width="28" column-gap="3" row-gap="2"%1>
    <barcode x="0" y="0" width="28" height="12">[从表.条码]</barcode>
    <text x="0" y="12" width="28" height="8">[从表.名称] [FormatNumber([从表.单价], '0.00')]</text>
  </band>
</report>)")
                               .arg(down)
                               .toUtf8();
    PrintData data;
    data.detail.columns = {QStringLiteral("条码"), QStringLiteral("名称"), QStringLiteral("单价")};
    data.detail.types = {Value::Type::Text, Value::Type::Text, Value::Type::Number};
    // Prices are the whole units 1 to 7, so the last label prints 品7 7.00 through the 0.00 format.
    for (int i = 1; i <= 7; ++i) {
        data.detail.rows.append({Value::text(QStringLiteral("69000000000%1").arg(i)),
                                 Value::text(QStringLiteral("品%1").arg(i)),
                                 Value::number(Money::fromUnits(i))});
    }
    const Document doc =
        layoutReport(Template::fromXml(xml, QStringLiteral("条码.fr3")), data, ReportVariables{});

    QCOMPARE(doc.pages.size(), perPage.size());
    int label = 0;
    for (int p = 0; p < doc.pages.size(); ++p) {
        QList<const DrawItem*> codes;
        for (const DrawItem& d : doc.pages[p].items) {
            if (d.kind == DrawItem::Kind::Barcode) codes << &d;
        }
        QCOMPARE(codes.size(), perPage[p]);
        for (int k = 0; k < codes.size(); ++k, ++label) {
            QCOMPARE(codes[k]->text, data.detail.rows[label][0].asText());
            // The column comes from the overall label index: label 4 is second across, at 5 + 1 ×
            // 31 = 36. The row comes from the index on its own page, k / 3, since each page starts
            // again at the top.
            QCOMPARE(codes[k]->rect.left(), 5.0 + (label % 3) * 31);
            QCOMPARE(codes[k]->rect.top(), 5.0 + (k / 3) * 22);
        }
    }
    QCOMPARE(label, 7);
    QCOMPARE(texts(doc.pages.last()), QStringList{QStringLiteral("品7 7.00")});
}

// A columns element makes one cell per data column except the excluded 序号. The header band gets
// bold, centred names, the detail band gets one formatted row per record, and the summary gets 合计
// followed by column totals.
void TestLayout::automaticColumns() {
    const Template t = load(R"(<report version="1">
  <page paper="A4"/>
  <band type="detailHeader" height="6"><columns x="10" width="170" exclude="序号"/></band>
  <band type="detailData" height="6"><columns x="10" width="170" exclude="序号" format="#,##0.00"/></band>
  <band type="summary" height="6"><columns x="10" width="170" exclude="序号" format="#,##0.00"/></band>
</report>)");
    using T = Value::Type;
    PrintData data;
    data.detail.columns = {QStringLiteral("序号"), QStringLiteral("商品名称"), QStringLiteral("数量"),
                           QStringLiteral("金额")};
    data.detail.types = {T::Integer, T::Text, T::Number, T::Number};
    data.detail.rows = {
        {Value::integer(1), Value::text(QStringLiteral("不锈钢保温杯（大号）礼盒装")), Value::number(m("2")),
         Value::number(m("1234.5"))},
        {Value::integer(2), Value::text(QStringLiteral("笔")), Value::number(m("10.25")),
         Value::number(m("0.1"))},
    };
    data.main = data.detail;  // a list report binds both names to the same rows
    const Document doc = layoutReport(t, data, ReportVariables{});
    QCOMPARE(doc.pages.size(), 1);
    const QList<DrawItem>& items = doc.pages[0].items;
    QCOMPARE(items.size(), 12);  // three columns in the header, two rows and the total

    // Items come as header, row 1, row 2, total, three each, so row(r) slices them by position.
    auto row = [&](int r) { return items.mid(r * 3, 3); };
    QStringList header;
    for (const DrawItem& d : row(0)) {
        header << d.text;
        QVERIFY(d.font.bold);
        QCOMPARE(d.alignment, Qt::AlignCenter);
    }
    QCOMPARE(header, (QStringList{"商品名称", "数量", "金额"}));
    QCOMPARE(row(1)[0].text, QStringLiteral("不锈钢保温杯（大号）礼盒装"));
    QCOMPARE(row(1)[2].text, QStringLiteral("1,234.50"));
    QCOMPARE(row(2)[1].text, QStringLiteral("10.25"));
    QCOMPARE(row(1)[0].alignment & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    QCOMPARE(row(1)[2].alignment & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    QCOMPARE(row(3)[0].text, QStringLiteral("合计"));
    // The text column carries 合计 in the total row, and the numeric columns carry their sums: 2 +
    // 10.25 = 12.25 and 1234.5 + 0.1 = 1234.6, printed with the #,##0.00 format.
    QCOMPARE(row(3)[1].text, QStringLiteral("12.25"));
    QCOMPARE(row(3)[2].text, QStringLiteral("1,234.60"));

    // The same columns in every band, filling the item's width; the long name gets the widest one.
    for (int r = 1; r < 4; ++r) {
        for (int c = 0; c < 3; ++c) QCOMPARE(row(r)[c].rect.left(), row(0)[c].rect.left());
    }
    QCOMPARE(row(0)[0].rect.left(), 20.0);  // left margin + x
    QCOMPARE(row(0)[2].rect.right(), 190.0);
    QVERIFY(row(0)[0].rect.width() > 2 * row(0)[1].rect.width());
    QCOMPARE(row(0)[0].borders, Qt::LeftEdge | Qt::TopEdge | Qt::RightEdge | Qt::BottomEdge);
}

// The first expected text comes from the item with hide-empty, the second from the plain one. In
// the last row the first item prints nothing at all, so only one text remains.
void TestLayout::hideEmptyLeavesOutEmptyValuesWithTheirLabels_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QStringList>("printed");  // the texts of the page, in order
    QTest::newRow("both") << "北京路 1 号"
                          << "021-1234"
                          << QStringList{"地址：北京路 1 号　　电话：021-1234",
                                         "地址：北京路 1 号　　电话：021-1234"};
    // Hiding the empty phone drops its label and the full-width spaces before it, leaving only the
    // address part.
    QTest::newRow("address only") << "北京路 1 号"
                                  << "" << QStringList{"地址：北京路 1 号", "地址：北京路 1 号　　电话："};
    QTest::newRow("phone only") << ""
                                << "021-1234" << QStringList{"电话：021-1234", "地址：　　电话：021-1234"};
    // A lone space counts as empty for hide-empty, yet the plain item prints it as it is.
    QTest::newRow("neither, or blanks") << " "
                                        << "" << QStringList{"地址： 　　电话："};
}

// The first item hides empty values, the second does not.
void TestLayout::hideEmptyLeavesOutEmptyValuesWithTheirLabels() {
    QFETCH(QString, address);
    QFETCH(QString, phone);
    QFETCH(QStringList, printed);
    const Template t = load(R"(<report version="1">
  <band type="reportTitle" height="10">
    <text x="0" y="0" width="180" height="5" hide-empty="true" border="all">地址：[CompanyAddress]　　电话：[CompanyPhone]</text>
    <text x="0" y="5" width="180" height="5">地址：[CompanyAddress]　　电话：[CompanyPhone]</text>
  </band>
</report>)");
    ReportVariables vars;
    vars.companyAddress = address;
    vars.companyPhone = phone;
    // PrintData{} has no rows; the report title still prints from the variables alone.
    const Document doc = layoutReport(t, PrintData{}, vars);
    QCOMPARE(texts(doc.pages.first()), printed);
}

// The data comes from billData(3): the detail set has only 名称 and 金额 and the master set only 单据编号,
// so 颜色 and 客户 are unknown columns.
void TestLayout::failuresNameBandAndItem_data() {
    QTest::addColumn<QString>("band");
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("reason");

    QTest::newRow("column the data lacks") << "detailData"
                                           << "[从表.颜色]"
                                           << "数据集“从表”中没有列“颜色”";
    QTest::newRow("master column") << "summary"
                                   << "[主表.客户]"
                                   << "数据集“主表”中没有列“客户”";
    // LINE is 1 on the first row, so LINE − 1 divides by zero there.
    QTest::newRow("division by zero") << "detailData"
                                      << "[[从表.金额] / (LINE - 1)]"
                                      << "除数为零";
    // Multiplying each amount by 9 × 10^15 is expected to leave the range Money holds, in the
    // products or in their sum.
    QTest::newRow("overflow in a sum") << "summary"
                                       << "[SUM([从表.金额] * 9000000000000000)]"
                                       << "超出";
}

// Each case loads without error and fails only in layout. Besides the reason, the message must
// name the file, the band type after 带区 and the item 金额.
void TestLayout::failuresNameBandAndItem() {
    QFETCH(QString, band);
    QFETCH(QString, content);
    QFETCH(QString, reason);
    const QByteArray xml = QStringLiteral(R"(<report version="1">
  <band type="%1" height="5">
    <text name="金额" x="0" y="0" width="50" height="5">%2</text>
  </band>
</report>)")
                               .arg(band, content)
                               .toUtf8();
    const Template t = Template::fromXml(xml, QStringLiteral("Reports/测试.fr3"));
    try {
        layoutReport(t, billData(3), ReportVariables{});
        QFAIL("laid out");
    } catch (const LayoutError& e) {
        const QString text = e.message();
        QVERIFY2(text.contains(QStringLiteral("Reports/测试.fr3")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("带区 ") + band), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("项目“金额”")), qPrintable(text));
        QVERIFY2(text.contains(reason), qPrintable(text));
    }
}

QTEST_MAIN(TestLayout)
#include "tst_layout.moc"
