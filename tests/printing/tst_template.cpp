/*
 * Tests the template loader and the text-part parser. One full template written to disk is checked
 * field by field. A data table of broken templates checks that each refusal reports the right
 * file, line, element, band, item and reason. The remaining tests cover bracket parsing of text,
 * loading the XML example from the help page, and blind damage of a good template. The helpers
 * report() and describe() build inputs and flatten parser output so that cases compare as short
 * strings.
 */
#include "printing/Template.h"

#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

using namespace zv::print;

namespace {

// The body starts on line 3.
QByteArray report(const char* body) {
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<report version=\"1\">\n") + body +
           "\n</report>\n";
}

// Text parts as "literal|{expression}|...".
QString describe(const QList<TextPart>& parts) {
    QStringList out;
    // A part counts as an expression only when its expr is valid. Otherwise its literal is shown,
    // so "单号：[主表.单据编号]" prints as "单号：|{主表.单据编号}".
    for (const TextPart& p : parts) out << (p.expr.isValid() ? u'{' + p.expr.source() + u'}' : p.literal);
    return out.join(u'|');
}

}  // namespace

class TestTemplate : public QObject {
    Q_OBJECT

private slots:
    void loadsEveryPartOfATemplate();
    void loadFails_data();
    void loadFails();
    void missingFileNamesIt();
    void textParts_data();
    void textParts();
    void manualExampleLoads();
    void everyCutOrDamageFailsCleanly();
};

// Writes a complete template next to a logo image, loads it through the file path and checks page
// geometry, inherited font, every item kind, alignment, borders, colours and page-count detection.
void TestTemplate::loadsEveryPartOfATemplate() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QImage logo(4, 4, QImage::Format_RGB32);
    logo.fill(Qt::red);
    QVERIFY(logo.save(dir.filePath(QStringLiteral("logo.png"))));
    // The template file name is non-ASCII, so loading by path must handle such names.
    const QString path = dir.filePath(QStringLiteral("销售出货.fr3"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(R"(<?xml version="1.0" encoding="UTF-8"?>
<!-- 销售出货单 -->
<report version="1" name="销售出货单">
  <page paper="A5" orientation="landscape" margin-left="5" margin-top="6" margin-right="7" margin-bottom="8"/>
  <font family="SimSun" size="9"/>
  <band type="reportTitle" height="12">
    <image x="0" y="0" width="10" height="10" src="logo.png"/>
    <text name="标题" x="20" y="0" width="150" height="10" align="center" font-size="16" bold="true">[CompanyName]销售出货单</text>
  </band>
  <band type="pageHeader" height="8">
    <text x="0" y="0" width="90" height="8">单号：[主表.单据编号]  日期：[FormatDate([主表.日期], 'yyyy-MM-dd')]</text>
  </band>
  <band type="detailHeader" height="7"><columns exclude="序号"/></band>
  <band type="detailData" dataset="从表" height="7" fill-to="SumRow">
    <text x="0" y="0" width="20" height="7" border="LR" format="#,##0.00" align="right" valign="bottom">[从表.金额]</text>
    <line x1="0" y1="7" x2="196" y2="7" width="0.3" color="#808080"/>
  </band>
  <band type="pageFooter" height="6">
    <rect x="0" y="0" width="196" height="6" fill="#eeeeee"/>
    <text x="0" y="0" width="196" height="6" align="center">第[PAGE]页 共[PAGES]页</text>
  </band>
  <band type="summary" height="20">
    <barcode x="0" y="0" width="40" height="15" type="ean13" show-text="false">[主表.单据编号]</barcode>
  </band>
</report>
)");
    f.close();

    // The image src "logo.png" is relative, and the check below expects it resolved against the
    // template's own directory.
    const Template t = Template::load(path);
    QCOMPARE(t.name(), QStringLiteral("销售出货单"));
    // A5 is 148 by 210 mm. Landscape swaps the sides, so the width is 210 and the height 148.
    QCOMPARE(t.page().width, 210.0);  // A5 turned
    QCOMPARE(t.page().height, 148.0);
    // Content width is the page width minus the left and right margins: 210 - 5 - 7 = 198.
    QCOMPARE(t.page().contentWidth(), 198.0);
    QCOMPARE(t.page().marginBottom, 8.0);
    QCOMPARE(t.font().family, QStringLiteral("SimSun"));
    // Six bands are written. band() gives a null result for a type that never appears, as with
    // MasterData here.
    QCOMPARE(t.bands().size(), 6);
    QVERIFY(!t.band(BandType::MasterData));

    const Band& title = *t.band(BandType::ReportTitle);
    QCOMPARE(title.items[0].kind, Item::Kind::Image);
    QCOMPARE(title.items[0].imagePath, dir.filePath(QStringLiteral("logo.png")));
    const Item& heading = title.items[1];
    QCOMPARE(heading.name, QStringLiteral("标题"));
    QCOMPARE(heading.font.pointSize, 16.0);
    QVERIFY(heading.font.bold);
    QCOMPARE(heading.font.family, QStringLiteral("SimSun"));  // from the default font
    // Only align="center" is written. The expected vertical centring therefore comes from the
    // default vertical alignment.
    QCOMPARE(heading.alignment, Qt::AlignHCenter | Qt::AlignVCenter);
    QCOMPARE(describe(heading.parts), QStringLiteral("{CompanyName}|销售出货单"));

    const Band& header = *t.band(BandType::DetailHeader);
    QCOMPARE(header.items[0].kind, Item::Kind::Columns);
    // A columns element without coordinates takes the band's content area: the content width of
    // 198 by the band height of 7.
    QCOMPARE(header.items[0].rect, QRectF(0, 0, 198, 7));  // the whole band by default
    QCOMPARE(header.items[0].excludedColumns, QStringList{QStringLiteral("序号")});

    const Band& detail = *t.band(BandType::DetailData);
    QCOMPARE(detail.fillTo.source(), QStringLiteral("SumRow"));
    const Item& amount = detail.items[0];
    // border="LR" maps letter by letter to the left and right edges.
    QCOMPARE(amount.borders, Qt::LeftEdge | Qt::RightEdge);
    QCOMPARE(amount.format, QStringLiteral("#,##0.00"));
    QCOMPARE(amount.alignment, Qt::AlignRight | Qt::AlignBottom);
    const Item& rule = detail.items[1];
    QCOMPARE(rule.kind, Item::Kind::Line);
    // A line keeps its two endpoints as the rect corners, so a horizontal rule has a rect of zero
    // height.
    QCOMPARE(rule.rect, QRectF(QPointF(0, 7), QPointF(196, 7)));
    QCOMPARE(rule.color, QColor(0x80, 0x80, 0x80));

    const Band& footer = *t.band(BandType::PageFooter);
    QCOMPARE(footer.items[0].fill, QColor(0xee, 0xee, 0xee));
    // The footer text uses [PAGES], so it needs the total page count. The heading uses only
    // CompanyName.
    QVERIFY(footer.items[1].usesPageCount());
    QVERIFY(!heading.usesPageCount());

    const Item& code = t.band(BandType::Summary)->items[0];
    QCOMPARE(code.kind, Item::Kind::Barcode);
    QCOMPARE(code.barcodeType, QStringLiteral("ean13"));
    QVERIFY(!code.showText);
}

// Each row holds malformed XML and the exact diagnostics expected. Empty band and item columns
// mean the error is raised outside any band or item.
void TestTemplate::loadFails_data() {
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<int>("line");  // 0: not checked
    QTest::addColumn<QString>("element");
    QTest::addColumn<QString>("band");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("reason");

    const QString none;
    // Input that is not XML at all has no element to blame, so only the reason is checked.
    QTest::newRow("not XML") << QByteArray("这不是模板") << 0 << none << none << none << "不是有效的 XML";
    QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1a\n\0\0", 10) << 0 << none << none << none
                            << "不是有效的 XML";
    QTest::newRow("cut off") << QByteArray("<report version=\"1\"><band type=\"summary\" height=\"5\">") << 0
                             << none << none << none << "不是有效的 XML";
    QTest::newRow("other root") << QByteArray("<html><body/></html>") << 1 << "html" << none << none
                                << "根元素应为 <report>";
    QTest::newRow("version not supported")
        << QByteArray("<report version=\"2\"/>") << 1 << "report" << none << none << "不支持的模板版本“2”";
    QTest::newRow("no version") << QByteArray("<report/>") << 1 << "report" << none << none
                                << "缺少属性 version";
    // A DOCTYPE with an entity declaration is refused outright. The reason only needs to contain
    // the word DOCTYPE.
    QTest::newRow("document type") << QByteArray("<!DOCTYPE r [<!ENTITY x \"y\">]><report version=\"1\"/>")
                                   << 0 << none << none << none << "DOCTYPE";
    QTest::newRow("unknown element") << report("<script>run()</script>") << 3 << "script" << none << none
                                     << "未知的元素 <script>";
    QTest::newRow("text outside items") << report("<band type=\"summary\" height=\"5\">合计</band>") << 3
                                        << "band" << none << none << "不应有文字";
    QTest::newRow("unknown band") << report("<band type=\"footer\" height=\"5\"/>") << 3 << "band" << none
                                  << none << "未知的带区类型“footer”";
    QTest::newRow("bands out of order")
        << report("<band type=\"summary\" height=\"5\"/>\n<band type=\"pageHeader\" height=\"5\"/>") << 4
        << "band" << none << none << "带区 pageHeader 应写在 summary 之前";
    QTest::newRow("band twice")
        << report("<band type=\"summary\" height=\"5\"/><band type=\"summary\" height=\"5\"/>") << 3 << "band"
        << none << none << "只能出现一次";
    QTest::newRow("bad number") << report("<band type=\"summary\" height=\"5mm\"/>") << 3 << "band" << none
                                << none << "属性 height 的值“5mm”不是有效的数字";
    QTest::newRow("unknown dataset") << report("<band type=\"detailData\" dataset=\"客户\" height=\"5\"/>")
                                     << 3 << "band" << none << none << "未知的数据集“客户”";
    // A page element is accepted only before the first band.
    QTest::newRow("page after bands") << report("<band type=\"summary\" height=\"5\"/><page paper=\"A4\"/>")
                                      << 3 << "page" << none << none << "应写在所有带区之前";
    QTest::newRow("unknown paper") << report("<page paper=\"A9\"/>") << 3 << "page" << none << none
                                   << "未知的纸张“A9”";
    QTest::newRow("unknown element in band") << report(
                                                    "<band type=\"summary\" height=\"5\">\n<text x=\"0\" "
                                                    "y=\"0\" width=\"5\" height=\"5\"/>\n<script/></band>")
                                             << 5 << "script"
                                             << "summary"
                                             << "第2项"
                                             << "未知的元素 <script>";
    // A named item is identified by its name attribute rather than its position.
    QTest::newRow("unknown attribute") << report(
                                              "<band type=\"summary\" height=\"5\"><text name=\"总计\" "
                                              "x=\"0\" y=\"0\" width=\"5\" height=\"5\" "
                                              "onclick=\"x\"/></band>")
                                       << 3 << "text"
                                       << "summary"
                                       << "总计"
                                       << "未知的属性 onclick";
    QTest::newRow("missing attribute")
        << report("<band type=\"summary\" height=\"5\"><line x1=\"0\" y1=\"0\" x2=\"5\"/></band>") << 3
        << "line"
        << "summary"
        << "第1项"
        << "缺少属性 y2";
    // The rect starts at y=2 and is 5 tall, so its bottom at 7 passes the band height of 5.
    QTest::newRow("item outside its band")
        << report(
               "<band type=\"summary\" height=\"5\"><rect x=\"0\" y=\"2\" width=\"5\" height=\"5\"/></band>")
        << 3 << "rect"
        << "summary"
        << "第1项"
        << "超出带区";
    QTest::newRow("unknown name in an expression")
        << report(
               "<band type=\"detailData\" height=\"5\">\n"
               "  <text name=\"金额\" x=\"0\" y=\"0\" width=\"50\" height=\"5\">合计：[SUM([从表.金额]) + "
               "Foo]</text>\n"
               "</band>")
        << 4 << "text"
        << "detailData"
        << "金额"
        << "未知的名称“Foo”";
    QTest::newRow("unknown dataset in an expression")
        << report(
               "<band type=\"summary\" height=\"5\"><barcode x=\"0\" y=\"0\" width=\"50\" "
               "height=\"5\">[客户.编码]</barcode></band>")
        << 3 << "barcode"
        << "summary"
        << "第1项"
        << "未知的数据集“客户”";
    QTest::newRow("unclosed bracket in text") << report(
                                                     "<band type=\"summary\" height=\"5\"><text x=\"0\" "
                                                     "y=\"0\" width=\"5\" height=\"5\">[主表.a</text></band>")
                                              << 3 << "text"
                                              << "summary"
                                              << "第1项"
                                              << "没有对应的“]”";
    // Text content must be plain. A child element such as <b> inside text is refused, not
    // flattened.
    QTest::newRow("markup inside text") << report(
                                               "<band type=\"summary\" height=\"5\"><text x=\"0\" y=\"0\" "
                                               "width=\"5\" height=\"5\">a<b>x</b></text></band>")
                                        << 3 << "text"
                                        << "summary"
                                        << "第1项"
                                        << "不能有子元素";
    // fill-to is an expression too, so a misspelt name fails like one inside text.
    QTest::newRow("unknown name in fill-to")
        << report("<band type=\"detailData\" height=\"5\" fill-to=\"SumRows\"/>") << 3 << "band" << none
        << none << "未知的名称“SumRows”";
    QTest::newRow("fill-to outside the detail band")
        << report("<band type=\"summary\" height=\"5\" fill-to=\"SumRow\"/>") << 3 << "band" << none << none
        << "只用于 detailData";
    // Three labels across at 70 mm each need 210 mm, more than the usable width of the page.
    QTest::newRow("labels wider than the page")
        << report("<band type=\"detailData\" height=\"30\" across=\"3\" column-width=\"70\"/>") << 3 << "band"
        << none << none << "超出页面可用宽度";
    QTest::newRow("automatic columns in the page header")
        << report("<band type=\"pageHeader\" height=\"5\"><columns/></band>") << 3 << "columns"
        << "pageHeader"
        << "第1项"
        << "自动列只能放在";
    QTest::newRow("missing image")
        << report(
               "<band type=\"summary\" height=\"5\"><image x=\"0\" y=\"0\" width=\"5\" "
               "height=\"5\" src=\"nowhere.png\"/></band>")
        << 3 << "image"
        << "summary"
        << "第1项"
        << "图片文件“nowhere.png”不存在";
    QTest::newRow("bad border")
        << report(
               "<band type=\"summary\" height=\"5\"><text x=\"0\" y=\"0\" width=\"5\" "
               "height=\"5\" border=\"LX\"/></band>")
        << 3 << "text"
        << "summary"
        << "第1项"
        << "属性 border 的值“LX”无效";
    const auto chart = [](const char* band, const char* attributes) {
        return report(
            QStringLiteral("<band type=\"%1\" height=\"50\">\n<chart name=\"销售图\" x=\"0\" y=\"0\" "
                           "width=\"100\" height=\"50\" %2/></band>")
                .arg(QString::fromUtf8(band), QString::fromUtf8(attributes))
                .toUtf8()
                .constData());
    };
    const struct {
        const char* name;
        const char* band;
        const char* attributes;
        const char* reason;
    } chartRows[] = {
        {"chart in the detail band", "detailData", R"(category="日期" bars="金额")",
         "图表只能放在 reportTitle 或 summary 带区"},
        {"chart without bars", "summary", R"(category="日期")", "缺少属性 bars"},
        {"chart with an empty category", "summary", R"(category=" " bars="金额")", "属性 category 不能为空"},
        {"chart of an unknown dataset", "summary", R"(dataset="客户" category="日期" bars="金额")",
         "未知的数据集“客户”"},
        {"chart with an unknown attribute", "reportTitle", R"(category="日期" bars="金额" colour="red")",
         "未知的属性 colour"},
    };
    // Each chart row becomes a test row, and all of them expect the chart element, its band and
    // its name as the item.
    for (const auto& c : chartRows)
        QTest::newRow(c.name) << chart(c.band, c.attributes) << 4 << "chart" << c.band << "销售图"
                              << c.reason;
}

// Loads each row's XML under a made-up path and requires a TemplateError whose fields match the
// row. A successful load fails the row.
void TestTemplate::loadFails() {
    QFETCH(QByteArray, xml);
    QFETCH(int, line);
    QFETCH(QString, element);
    QFETCH(QString, band);
    QFETCH(QString, item);
    QFETCH(QString, reason);
    try {
        Template::fromXml(xml, QStringLiteral("Reports/坏模板.fr3"));
        QFAIL("loaded");
    } catch (const TemplateError& e) {
        // The reason is matched by substring, so rows only fix the stable part of each message.
        // The full message is printed when the match fails.
        QVERIFY2(e.reason().contains(reason), qPrintable(e.message()));
        QCOMPARE(e.file(), QStringLiteral("Reports/坏模板.fr3"));
        QVERIFY2(e.message().startsWith(QStringLiteral("报表模板“Reports/坏模板.fr3”")),
                 qPrintable(e.message()));
        if (line > 0) QCOMPARE(e.line(), qint64(line));
        QCOMPARE(e.element(), element);
        QCOMPARE(e.band(), band);
        QCOMPARE(e.item(), item);
        // The item's name or position must also appear in the readable message, not only in the
        // item field.
        if (!item.isEmpty()) QVERIFY(e.message().contains(item));
    }
}

// A path that cannot be opened must still raise a TemplateError whose message contains the full
// path.
void TestTemplate::missingFileNamesIt() {
    try {
        Template::load(QStringLiteral("/nonexistent/Reports/条码.fr3"));
        QFAIL("loaded");
    } catch (const TemplateError& e) {
        QVERIFY(e.message().contains(QStringLiteral("/nonexistent/Reports/条码.fr3")));
    }
}

// Each row pairs a text with its expected parts in describe() form.
void TestTemplate::textParts_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("parts");  // empty: fails

    QTest::newRow("plain") << "合计"
                           << "合计";
    QTest::newRow("field") << "单号：[主表.单据编号]"
                           << "单号：|{主表.单据编号}";
    // Brackets nest, so the inner field reference stays inside the one outer expression.
    QTest::newRow("nested field brackets") << "[SUM([从表.金额])]元"
                                           << "{SUM([从表.金额])}|元";
    // Brackets inside quoted strings do not count toward nesting.
    QTest::newRow("brackets inside quotes") << "[IIF(true, ']', '[')]"
                                            << "{IIF(true, ']', '[')}";
    QTest::newRow("expression starting with a field") << "[[从表.数量] * 2]"
                                                      << "{[从表.数量] * 2}";
    // In C++ the text is \[备注\] \\[LINE]. Escaped brackets become literal, and a doubled backslash
    // becomes one literal backslash before a real expression, giving "[备注] \|{LINE}".
    QTest::newRow("escaped brackets are literal") << "\\[备注\\] \\\\[LINE]"
                                                  << "[备注] \\|{LINE}";
    QTest::newRow("other backslashes stay") << "C:\\a"
                                            << "C:\\a";
    QTest::newRow("stray closing bracket") << "a ] b"
                                           << "";
    QTest::newRow("empty expression") << "a [ ] b"
                                      << "";
}

// A row expecting failure passes only if parseTextParts throws an ExprError. If it returns
// normally instead, the comparison against the empty string fails.
void TestTemplate::textParts() {
    QFETCH(QString, text);
    QFETCH(QString, parts);
    try {
        QCOMPARE(describe(parseTextParts(text)), parts);
    } catch (const ExprError& e) {
        QVERIFY2(parts.isEmpty(), qPrintable(e.message()));
    }
}

// The example in the operator manual's chapter on templates is a template that loads.
void TestTemplate::manualExampleLoads() {
    QFile page(qEnvironmentVariable("ZORVAN_TEST_SOURCE") +
               QStringLiteral("/../src/app/ui/help/templates.html"));
    // The page is located from the test source directory taken from the environment. Its name is
    // printed if it cannot be opened.
    QVERIFY2(page.open(QIODevice::ReadOnly), qPrintable(page.fileName()));
    const QString html = QString::fromUtf8(page.readAll());
    const qsizetype start = html.indexOf(QStringLiteral("<pre><code>"));
    const qsizetype end = html.indexOf(QStringLiteral("</code></pre>"));
    QVERIFY(start >= 0 && end > start);
    // 11 is the length of "<pre><code>", so the slice starts just after the opening tags.
    QString xml = html.mid(start + 11, end - start - 11);
    xml.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
        .replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    // &amp; is undone last. Undoing it first would turn a written "&amp;lt;" into "&lt;" and then
    // wrongly into "<".
    xml.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    const Template t = Template::fromXml(xml.toUtf8(), QStringLiteral("templates.html"));
    QCOMPARE(t.bands().size(), 6);
    QCOMPARE(t.band(BandType::DetailData)->fillTo.source(), QStringLiteral("SumRow"));
}

// A template cut off anywhere, or with any one byte replaced by a markup character, either loads or
// is refused with a reason; it never crashes or hangs.
void TestTemplate::everyCutOrDamageFailsCleanly() {
    // The template combines custom paper, fill-to, labels across, an expression with brackets
    // inside quotes, and escaped brackets, so damage falls on as many parser paths as possible.
    const QByteArray good = report(
        "<page paper=\"Custom\" width=\"100\" height=\"80\"/>\n"
        "<band type=\"detailData\" height=\"10\" fill-to=\"SumRow\" across=\"2\">\n"
        "  <text name=\"名称\" x=\"0\" y=\"0\" width=\"40\" height=\"5\" format=\"0.00\">[IIF([从表.数量] > "
        "0, "
        "'[x]', \"y\")] \\[z\\]</text>\n"
        "  <line x1=\"0\" y1=\"9\" x2=\"40\" y2=\"9\"/>\n"
        "</band>");
    // The undamaged text must load, so that every refusal below is caused by the damage.
    QVERIFY(Template::fromXml(good, QStringLiteral("好.fr3")).band(BandType::DetailData));
    int refused = 0;
    // Any exception other than TemplateError escapes the lambda and fails the test. A refusal must
    // also carry a non-empty reason.
    auto attempt = [&](const QByteArray& xml) {
        try {
            Template::fromXml(xml, QStringLiteral("坏.fr3"));
        } catch (const TemplateError& e) {
            QVERIFY(!e.reason().isEmpty());
            ++refused;
        }
    };
    // Tries every strict prefix, from the empty input up to all but the last byte.
    for (qsizetype n = 0; n < good.size(); ++n) attempt(good.left(n));
    for (qsizetype i = 0; i < good.size(); ++i) {
        // Each byte is replaced by a character that opens markup, ends an attribute, opens or
        // closes an expression, starts an entity, or is a NUL.
        for (char c : {'<', '"', '[', ']', '&', '\0'}) {
            QByteArray bad = good;
            bad[i] = c;
            attempt(bad);
        }
    }
    // Requiring more refusals than there are bytes shows that damage is actually detected, not
    // silently accepted.
    QVERIFY(refused > good.size());
}

QTEST_MAIN(TestTemplate)
#include "tst_template.moc"
