// Templates are files users edit and pass around: whatever one holds, loading and laying it out ends
// quickly in a report or in a refusal that names the line and the item, never in a crash or in work
// without bound.

#include "printing/Barcode.h"
#include "printing/Layout.h"
#include "printing/Template.h"

#include <QElapsedTimer>
#include <QtTest>

using namespace zv;
using namespace zv::print;

namespace {

// Concatenates unit the given number of times. The reserve sizes the buffer once, which matters
// for the million-character inputs below: 500 000 copies of "+1" make 1 000 000 characters. A
// count of zero gives an empty string.
QString repeated(const QString& unit, int times) {
    QString out;
    out.reserve(unit.size() * times);
    for (int i = 0; i < times; ++i) out += unit;
    return out;
}

// A report of one detail band (line 2) holding the given items (from line 3); pageAttrs, when given,
// goes on a <page> element written before the band, which moves the band and items one line down.
QByteArray report(const QString& bandAttrs, const QString& items, const QString& pageAttrs = {}) {
    QString xml = QStringLiteral("<report version=\"1\">\n");
    if (!pageAttrs.isEmpty()) xml += QStringLiteral("<page %1/>\n").arg(pageAttrs);
    // bandAttrs go inside the band's own tag, so a refusal about fill-to is reported on the band's
    // line (2 without a page element). The items start on the next line (3), which is the line
    // most refusals below expect.
    xml += QStringLiteral("<band type=\"detailData\" height=\"5\" %1>\n%2\n</band>\n</report>\n")
               .arg(bandAttrs, items);
    return xml.toUtf8();
}

// The default name is the one every item-level refusal below expects to find echoed back.
QString textItem(const QString& content, const QString& name = QStringLiteral("恶意")) {
    return QStringLiteral("<text name=\"%1\" x=\"0\" y=\"0\" width=\"50\" height=\"5\">%2</text>")
        .arg(name, content);
}

// Builds one master row and count detail rows named 商品0, 商品1, … so that a detail band repeats once
// per row. Most hostile rows pass 1; the page-limit row passes kMaxPages + 1.
PrintData rows(int count) {
    PrintData d;
    d.main.columns = {QStringLiteral("单据编号")};
    d.main.types = {Value::Type::Text};
    d.main.rows = {{Value::text(QStringLiteral("XS-0001"))}};
    d.detail.columns = {QStringLiteral("名称")};
    d.detail.types = {Value::Type::Text};
    for (int i = 0; i < count; ++i) d.detail.rows.append({Value::text(QStringLiteral("商品%1").arg(i))});
    return d;
}

}  // namespace

// Each _data slot feeds rows to the slot of the same name; QTest::addColumn declares the columns
// and QFETCH reads them back.
class TestHostileTemplates : public QObject {
    Q_OBJECT
private slots:
    void refusedQuicklyWithLineAndItem_data();
    void refusedQuicklyWithLineAndItem();
    void negativeFillToFillsNothing();
    void unreadableImagesAreRefused_data();
    void unreadableImagesAreRefused();
    void oversizedBarcodePayloadIsRefusedBeforeEncoding_data();
    void oversizedBarcodePayloadIsRefusedBeforeEncoding();
};

void TestHostileTemplates::refusedQuicklyWithLineAndItem_data() {
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<int>("dataRows");
    QTest::addColumn<int>("line");      // 0: the refusal comes from the layout, which names no line
    QTest::addColumn<QString>("item");  // empty: none named
    QTest::addColumn<QString>("reason");

    const QString deep = QStringLiteral("嵌套过深");
    // Brackets nested 1 900 deep around a single number must be refused at load, on the item's
    // line, as nesting too deep rather than being evaluated.
    QTest::newRow("1 900 nested brackets")
        << report({}, textItem(
                          QStringLiteral("[%1 1 %2]")
                              .arg(repeated(QStringLiteral("("), 1900), repeated(QStringLiteral(")"), 1900))))
        << 1 << 3 << "恶意" << deep;
    // A flat chain of 1 500 additions is expected to count as deep nesting, like the brackets
    // above, so long operator chains are bounded the same way.
    QTest::newRow("1 500-term sum") << report({}, textItem(QStringLiteral("[1%1]").arg(
                                                      repeated(QStringLiteral("+1"), 1500))))
                                    << 1 << 3 << "恶意" << deep;
    QTest::newRow("long text concatenation")
        << report({}, textItem(QStringLiteral("['a'%1]").arg(repeated(QStringLiteral("&amp;'a'"), 900)))) << 1
        << 3 << "恶意" << deep;
    QTest::newRow("900 not")
        << report({}, textItem(QStringLiteral("[%1true]").arg(repeated(QStringLiteral("not "), 900)))) << 1
        << 3 << "恶意" << deep;
    // Each leading minus is a prefix operator, so 3 000 of them are expected to be refused for
    // depth just as 3 000 brackets would be.
    QTest::newRow("3 000 minus signs")
        << report({}, textItem(u'[' + repeated(QStringLiteral("-"), 3000) + QStringLiteral("1]"))) << 1 << 3
        << "恶意" << deep;
    QTest::newRow("nested ABS") << report({}, textItem(u'[' + repeated(QStringLiteral("ABS("), 600) + u'1' +
                                                       repeated(QStringLiteral(")"), 600) + u']'))
                                << 1 << 3 << "恶意" << deep;
    QTest::newRow("nested IIF") << report({}, textItem(u'[' + repeated(QStringLiteral("IIF(true,"), 300) +
                                                       u'1' + repeated(QStringLiteral(",0)"), 300) + u']'))
                                << 1 << 3 << "恶意" << deep;
    // 500 000 copies of "+1" make an expression of about a million characters; here the expected
    // reason is its length, not its depth.
    QTest::newRow("megabyte expression")
        << report({}, textItem(QStringLiteral("[1%1]").arg(repeated(QStringLiteral("+1"), 500000)))) << 1 << 3
        << "恶意"
        << "过长";
    // In a band attribute, the refusal carries the band's line (2) and no item name, since the
    // band is not an item.
    QTest::newRow("megabyte chain in fill-to")
        << report(QStringLiteral("fill-to=\"1%1\"").arg(repeated(QStringLiteral("+1"), 500000)),
                  textItem(QStringLiteral("x")))
        << 1 << 2 << ""
        << "过长";
    QTest::newRow("deep chain in fill-to")
        << report(QStringLiteral("fill-to=\"1%1\"").arg(repeated(QStringLiteral("*1"), 1000)),
                  textItem(QStringLiteral("x")))
        << 1 << 2 << "" << deep;
    QTest::newRow("too many arguments")
        << report({}, textItem(QStringLiteral("[ABS(1%1)]").arg(repeated(QStringLiteral(",1"), 1500)))) << 1
        << 3 << "恶意"
        << "参数";
    QTest::newRow("fill-to the largest integer")
        << report(QStringLiteral("fill-to=\"9223372036854775807\""), textItem(QStringLiteral("x"))) << 1 << 0
        << ""
        << "fill-to 的行数";
    // Twenty digits lie past 9223372036854775807, which has nineteen, so the value is refused
    // while loading, on the band's line.
    QTest::newRow("fill-to past the largest integer")
        << report(QStringLiteral("fill-to=\"99999999999999999999\""), textItem(QStringLiteral("x"))) << 1 << 2
        << ""
        << "超出范围";
    // Each operand fits but their sum does not. The expression loads, and the overflow is only
    // found when the layout evaluates it.
    QTest::newRow("sum of the largest integers")
        << report(QStringLiteral("fill-to=\"9223372036854775807 + 9223372036854775807\""),
                  textItem(QStringLiteral("x")))
        << 1 << 0 << ""
        << "超出范围";
    QTest::newRow("5 000 mm page") << report(
                                          {}, textItem(QStringLiteral("x")),
                                          QStringLiteral("paper=\"Custom\" width=\"5000\" height=\"5000\""))
                                   << 1 << 2 << ""
                                   << "至多 1200 毫米";
    // 200 items on rows of 0.01 mm: one page would hold millions of draw items.
    QString tiny;
    for (int i = 0; i < 200; ++i)
        tiny += QStringLiteral("<line name=\"线%1\" x1=\"0\" y1=\"0\" x2=\"10\" y2=\"0.01\"/>\n").arg(i);
    // 200 lines repeated over 10 000 rows would be 200 × 10 000 = 2 000 000 draw items. The layout
    // must refuse and name the first item, 线0, in its message.
    QTest::newRow("200 items on 0.01 mm rows filled to 10 000")
        << QStringLiteral(
               "<report version=\"1\">\n<band type=\"detailData\" height=\"0.01\" "
               "fill-to=\"10000\">\n%1</band>\n"
               "</report>\n")
               .arg(tiny)
               .toUtf8()
        << 1 << 0 << "线0"
        << "绘制项目";
    // kMaxPages + 1 data rows, each in a 277 mm band, aim the report one page past the limit. The
    // message must state the limit itself.
    QTest::newRow("more pages than a report may have")
        << QByteArrayLiteral(
               "<report version=\"1\">\n<band type=\"detailData\" height=\"277\">\n"
               "<text name=\"行\" x=\"0\" y=\"0\" width=\"50\" height=\"5\">[从表.名称]</text>\n"
               "</band>\n</report>\n")
        << int(kMaxPages) + 1 << 0 << "" << QStringLiteral("超过 %1 页").arg(kMaxPages);
    // A million characters of plain text, with no expression in it, must be refused as text too
    // long.
    QTest::newRow("megabyte label") << report({}, textItem(repeated(QStringLiteral("字"), 1000000))) << 1 << 3
                                    << "恶意"
                                    << "文字过长";
    QTest::newRow("megabyte format")
        << report({},
                  QStringLiteral(
                      "<text name=\"恶意\" x=\"0\" y=\"0\" width=\"5\" height=\"5\" format=\"%1\">1</text>")
                      .arg(repeated(QStringLiteral("0"), 1000000)))
        << 1 << 3 << "恶意"
        << "format 过长";
    QTest::newRow("thousands of long labels")
        << report(QStringLiteral("fill-to=\"10000\""),
                  textItem(u'[' + QStringLiteral("LINE]") + repeated(QStringLiteral("字"), 9990)))
        << 1 << 0 << "恶意"
        << "文字超过";
    // A 100 000-character colour value is refused. The message must quote it shortened, which the
    // 300-character bound checked on every message enforces.
    QTest::newRow("long value echoed shortened")
        << report({}, QStringLiteral(
                          "<text name=\"恶意\" x=\"0\" y=\"0\" width=\"5\" height=\"5\" color=\"%1\"/>")
                          .arg(repeated(QStringLiteral("红"), 100000)))
        << 1 << 3 << "恶意"
        << "不是颜色";
    QTest::newRow("bad encoding on line 4")
        << QByteArray(
               "<report version=\"1\">\n<band type=\"summary\" height=\"5\">\n<text x=\"0\" y=\"0\" "
               "width=\"5\" "
               "height=\"5\">ok</text>\n<text x=\"0\" y=\"0\" width=\"5\" "
               "height=\"5\">\xC3\x28</text>\n</band>\n</report>\n")
        << 1 << 4 << ""
        << "UTF-8";
}

// Load and layout are timed together. A TemplateError carries line and item as fields, while a
// LayoutError carries only its message, so there the item is looked for in the text. Either way
// the message must name the file, give the reason and stay under 300 characters, so a huge input
// is never echoed whole.
void TestHostileTemplates::refusedQuicklyWithLineAndItem() {
    QFETCH(QByteArray, xml);
    QFETCH(int, dataRows);
    QFETCH(int, line);
    QFETCH(QString, item);
    QFETCH(QString, reason);
    const PrintData data = rows(dataRows);
    QElapsedTimer timer;
    timer.start();
    QString message;
    try {
        const Template t = Template::fromXml(xml, QStringLiteral("Reports/恶意.fr3"));
        QCOMPARE(line, 0);  // a refusal at load was expected
        layoutReport(t, data, ReportVariables{});
        // Finishing the layout without an error fails the row, since every row expects a refusal.
        QFAIL("laid out");
    } catch (const TemplateError& e) {
        message = e.message();
        QCOMPARE(e.line(), qint64(line));
        QCOMPARE(e.item(), item);
    } catch (const LayoutError& e) {
        message = e.message();
        QCOMPARE(line, 0);
        if (!item.isEmpty())
            QVERIFY2(message.contains(QStringLiteral("项目“%1”").arg(item)), qPrintable(message));
    }
    QVERIFY2(timer.elapsed() < 1000, qPrintable(QStringLiteral("%1 ms").arg(timer.elapsed())));
    QVERIFY2(message.contains(QStringLiteral("Reports/恶意.fr3")), qPrintable(message));
    QVERIFY2(message.contains(reason), qPrintable(message));
    QVERIFY2(message.size() < 300, qPrintable(message.left(300)));
}

// A fill-to near the smallest 64-bit integer loads and lays out without error. With 3 rows it adds
// no filler rows, so the single page holds exactly the three line texts.
void TestHostileTemplates::negativeFillToFillsNothing() {
    const Template t = Template::fromXml(
        report(QStringLiteral("fill-to=\"-9223372036854775807\""), textItem(QStringLiteral("[LINE]"))),
        QStringLiteral("负数.fr3"));
    const Document doc = layoutReport(t, rows(3), ReportVariables{});
    QCOMPARE(doc.pages.size(), 1);
    QCOMPARE(doc.pages.first().items.size(), 3);
}

// A null QByteArray means the file is not created at all. QByteArray("") is empty but not null and
// makes a file of zero bytes; the test tells the two apart with isNull().
void TestHostileTemplates::unreadableImagesAreRefused_data() {
    QTest::addColumn<QString>("file");  // inside a fresh folder; an absolute path as it is
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing") << "无.png" << QByteArray() << "不存在";
    QTest::newRow("empty") << "空.png" << QByteArray("") << "空文件";
    QTest::newRow("not a picture") << "文字.png" << QByteArray("这不是图片") << "无法读取";
    QTest::newRow("a device") << "/dev/zero" << QByteArray() << "不是普通文件";
    // "." names the temporary folder itself, so the image source is a directory.
    QTest::newRow("a folder") << "." << QByteArray() << "不是普通文件";
}

void TestHostileTemplates::unreadableImagesAreRefused() {
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    if (!content.isNull()) {
        QFile f(dir.filePath(file));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    const QByteArray xml =
        QStringLiteral(
            "<report version=\"1\">\n<band type=\"summary\" height=\"10\">\n"
            "<image name=\"徽标\" x=\"0\" y=\"0\" width=\"10\" height=\"10\" src=\"%1\"/>\n"
            "</band>\n</report>\n")
            .arg(file)
            .toUtf8();
    try {
        Template::fromXml(xml, dir.filePath(QStringLiteral("图片.fr3")));
        QFAIL("loaded");
    } catch (const TemplateError& e) {
        // The expected words are matched against reason(). The full message, which also names file
        // and line, is only printed when the check fails.
        QVERIFY2(e.reason().contains(reason), qPrintable(e.message()));
        QCOMPARE(e.line(), 3);
        QCOMPARE(e.item(), QStringLiteral("徽标"));
    }
}

// Each count is the edge of the length check for that barcode type: fits characters pass it, and
// fits + 1 are refused.
void TestHostileTemplates::oversizedBarcodePayloadIsRefusedBeforeEncoding_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("fits");  // the longest payload of 'A' the check lets through
    QTest::newRow("qrcode") << "qrcode" << 2953;
    QTest::newRow("code128") << "code128" << 256;
    QTest::newRow("code39") << "code39" << 86;
}

// 10 MiB of 'A' (10 485 760 characters) must be refused within a second, with an error under 120
// characters and no bars. That is only possible if the check runs before any encoding work.
void TestHostileTemplates::oversizedBarcodePayloadIsRefusedBeforeEncoding() {
    QFETCH(QString, type);
    QFETCH(int, fits);
    QElapsedTimer timer;
    timer.start();
    const BarcodeSymbol huge = encodeBarcode(type, QString(10 * 1024 * 1024, u'A'));
    QVERIFY(timer.elapsed() < 1000);
    QVERIFY2(huge.error.contains(QStringLiteral("过长")), qPrintable(huge.error));
    QVERIFY2(huge.error.size() < 120, qPrintable(huge.error));
    QVERIFY(huge.bars.isEmpty());
    // One character past the limit must be refused by the length check itself.
    QVERIFY(encodeBarcode(type, QString(fits + 1, u'A')).error.contains(QStringLiteral("过长")));
    // At the limit the library decides; it must not be this check that refuses.
    QVERIFY(!encodeBarcode(type, QString(fits, u'A')).error.contains(QStringLiteral("过长")));
}

QTEST_MAIN(TestHostileTemplates)
#include "tst_hostiletemplates.moc"
