#include "printing/Barcode.h"
#include "printing/Render.h"

#include <QtTest>

using namespace zv::print;

namespace {

// One barcode item on a 100 x 30 mm page without margins.
Document barcodePage(const QString& type, const QString& payload, bool showText) {
    const QString xml = QStringLiteral(R"(<report version="1">
  <page paper="Custom" width="100" height="30" margin-left="0" margin-top="0" margin-right="0" margin-bottom="0"/>
  <band type="summary" height="30">
    <barcode x="10" y="5" width="80" height="20" type="%1" show-text="%2">%3</barcode>
  </band>
</report>)")
                            .arg(type, showText ? QStringLiteral("true") : QStringLiteral("false"), payload);
    return layoutReport(Template::fromXml(xml.toUtf8(), QStringLiteral("条码.fr3")), PrintData{},
                        ReportVariables{});
}

bool dark(QRgb p) {
    return qGray(p) < 128;
}

bool reddish(QRgb p) {
    return qRed(p) > 150 && qGreen(p) < 80 && qBlue(p) < 80;
}

// Some pixel within two of (x, y) is red.
bool redNear(const QImage& image, int x, int y) {
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
            if (reddish(image.pixel(x + dx, y + dy))) return true;
    return false;
}

// Widths of alternating dark and light runs along row y, starting at the first dark pixel.
QList<int> runs(const QImage& image, int y) {
    QList<int> out;
    int x = 0;
    while (x < image.width() && !dark(image.pixel(x, y))) ++x;
    while (x < image.width()) {
        const bool d = dark(image.pixel(x, y));
        int start = x;
        while (x < image.width() && dark(image.pixel(x, y)) == d) ++x;
        out << x - start;
    }
    if (!out.isEmpty() && out.size() % 2 == 0) out.removeLast();  // the trailing white margin
    return out;
}

}  // namespace

class TestBarcode : public QObject {
    Q_OBJECT

private slots:
    void encodesSymbolsOfTheExpectedWidth_data();
    void encodesSymbolsOfTheExpectedWidth();
    void drawsTheBarsOfACode128();
    void refusesPayloadsTheSymbologyCannotHold_data();
    void refusesPayloadsTheSymbologyCannotHold();
};

void TestBarcode::encodesSymbolsOfTheExpectedWidth_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("payload");
    QTest::addColumn<int>("modules");
    QTest::addColumn<QString>("text");
    // Code 128: start, one symbol per character (two digits per symbol in set C), check, stop (13).
    QTest::newRow("code128 letters") << "code128"
                                     << "ABC" << 11 * 5 + 13 << "ABC";
    QTest::newRow("code128 digits") << "CODE128"
                                    << "12345678" << 11 * 6 + 13 << "12345678";
    QTest::newRow("ean13 adds its check digit") << "ean13"
                                                << "690123456789" << 95 << "6901234567892";
    QTest::newRow("ean13 with check digit") << "ean13"
                                            << "6901234567892" << 95 << "6901234567892";
    QTest::newRow("qrcode version 1") << "qrcode"
                                      << "hello" << 21 << "hello";
}

void TestBarcode::encodesSymbolsOfTheExpectedWidth() {
    QFETCH(QString, type);
    QFETCH(QString, payload);
    QFETCH(int, modules);
    QFETCH(QString, text);
    const BarcodeSymbol s = encodeBarcode(type, payload);
    QVERIFY2(s.ok(), qPrintable(s.error));
    QCOMPARE(s.modules, modules);
    QCOMPARE(s.text, text);
    QVERIFY(!s.bars.isEmpty());
    for (const QRectF& bar : s.bars) QVERIFY(QRectF(QPointF(0, 0), s.size).contains(bar));
}

void TestBarcode::drawsTheBarsOfACode128() {
    // 80 mm hold 68 modules and two quiet zones of 10: about 0.91 mm (10.7 pixels at 300 dpi) each.
    const QImage image =
        renderPageImage(barcodePage(QStringLiteral("code128"), QStringLiteral("ABC"), false), 0, 300);
    const double px = 300 / 25.4;
    const double module = 80.0 / 88 * px;
    const QList<int> r = runs(image, int(15 * px));
    QCOMPARE(r.size(), 2 * (3 * 5 + 4) - 1);  // three bars per symbol and four in the stop, spaces between
    int first = 0;
    while (first < image.width() && !dark(image.pixel(first, int(15 * px)))) ++first;
    QVERIFY(std::abs(first - (10 + 10 * 80.0 / 88) * px) < 2);  // after the quiet zone
    // Start B is 2 1 1 2 1 4 modules wide; the whole symbol 68 modules.
    const QList<int> startB{2, 1, 1, 2, 1, 4};
    for (int i = 0; i < startB.size(); ++i) QCOMPARE(qRound(r.at(i) / module), startB.at(i));
    int total = 0;
    for (int w : r) total += w;
    QVERIFY(std::abs(total / module - 68) < 0.5);
    // No bar runs into the text line or outside the item.
    QVERIFY(!dark(image.pixel(int(50 * px), int(26 * px))));

    // With the text on, the digits sit under shorter bars, inside the item.
    const QImage withText =
        renderPageImage(barcodePage(QStringLiteral("code128"), QStringLiteral("ABC"), true), 0, 300);
    int inkBottom = 0;
    for (int y = 0; y < withText.height(); ++y)
        for (int x = 0; x < withText.width(); ++x)
            if (dark(withText.pixel(x, y))) inkBottom = y;
    QVERIFY(inkBottom <= int(25 * px));
    QVERIFY(runs(withText, int(24 * px)).size() < r.size());  // the text row is not bars
}

void TestBarcode::refusesPayloadsTheSymbologyCannotHold_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("payload");
    QTest::newRow("letters in an EAN-13") << "ean13"
                                          << "69012345678A";
    QTest::newRow("short EAN-13") << "ean13"
                                  << "123";
    QTest::newRow("wrong EAN-13 check digit") << "ean13"
                                              << "6901234567890";
    QTest::newRow("Chinese in a Code 128") << "code128"
                                           << "汉字";
    QTest::newRow("lower case in a Code 39") << "code39"
                                             << "abc~";
}

void TestBarcode::refusesPayloadsTheSymbologyCannotHold() {
    QFETCH(QString, type);
    QFETCH(QString, payload);
    const BarcodeSymbol s = encodeBarcode(type, payload);
    QVERIFY(!s.ok());
    QVERIFY(s.bars.isEmpty());

    // The page shows the red crossed frame and no black bars.
    const QImage image = renderPageImage(barcodePage(type, payload, true), 0, 150);
    const double px = 150 / 25.4;
    QVERIFY(redNear(image, int(10 * px), int(20 * px)));  // the frame's left edge
    QVERIFY(redNear(image, int(90 * px), int(25 * px)));  // a corner the diagonals run into
    int black = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 60 && !reddish(image.pixel(x, y))) ++black;
    QCOMPARE(black, 0);
}

QTEST_MAIN(TestBarcode)
#include "tst_barcode.moc"
