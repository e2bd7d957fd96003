/*
 * Checks that page rendering puts items at fixed millimetre positions at any output resolution,
 * and that a page can be painted into a PDF. Both tests lay out the same one-page sample through
 * layoutReport. One test rasterises it with renderPageImage and probes pixels at millimetre
 * coordinates. The other paints it with renderPage onto a QPdfWriter sized to the document's page.
 */
#include "printing/Render.h"

#include <QPdfWriter>
#include <QTemporaryDir>
#include <QtTest>

using namespace zv::print;

namespace {

// A 100 x 50 mm page with a red box, a black rule and a line of 20-point text.
Document samplePage() {
    // The 5 mm margins shift every item by 5 mm. On the page the box spans 5–25 mm across and 5–15
    // mm down, and the rule runs from 35 to 65 mm at 10 mm. The text item covers 5–85 mm across
    // and 25–40 mm down. The pixel probes below rely on these spans.
    const Template t = Template::fromXml(R"(<report version="1">
  <page paper="Custom" width="100" height="50" margin-left="5" margin-top="5" margin-right="5" margin-bottom="5"/>
  <font size="20"/>
  <band type="summary" height="40">
    <rect x="0" y="0" width="20" height="10" line-width="0" fill="#ff0000"/>
    <line x1="30" y1="5" x2="60" y2="5" width="1"/>
    <text x="0" y="20" width="80" height="15">[CompanyName]</text>
  </band>
</report>)",
                                         QStringLiteral("样张.fr3"));
    ReportVariables vars;
    vars.companyName = QStringLiteral("HHHH汉字");
    return layoutReport(t, PrintData{}, vars);
}

// The threshold is mid-grey, so an anti-aliased edge pixel counts as ink only when it is mostly
// dark.
bool dark(const QImage& image, int x, int y) {
    return qGray(image.pixel(x, y)) < 128;
}

}  // namespace

class TestRender : public QObject {
    Q_OBJECT

private slots:
    void drawsAtTheSameMillimetresAtAnyResolution_data();
    void drawsAtTheSameMillimetresAtAnyResolution();
    void writesAPdfPage();
};

void TestRender::drawsAtTheSameMillimetresAtAnyResolution_data() {
    QTest::addColumn<double>("dpi");
    QTest::newRow("screen") << 96.0;
    QTest::newRow("print") << 300.0;
}

void TestRender::drawsAtTheSameMillimetresAtAnyResolution() {
    QFETCH(double, dpi);
    const QImage image = renderPageImage(samplePage(), 0, dpi);
    const double px = dpi / 25.4;  // pixels per millimetre
    // The cast truncates, so at 96 dpi at(15) is 56, since 15 × 3.78 is about 56.7.
    auto at = [&](double mm) { return static_cast<int>(mm * px); };
    QCOMPARE(image.size(), QSize(qRound(100 * px), qRound(50 * px)));

    QCOMPARE(QColor(image.pixel(at(15), at(10))), QColor(Qt::red));    // inside the box
    QCOMPARE(QColor(image.pixel(at(27), at(10))), QColor(Qt::white));  // right of it
    QVERIFY(dark(image, at(50), at(10)));                              // on the rule
    QVERIFY(!dark(image, at(50), at(12)));                             // below it
    QCOMPARE(QColor(image.pixel(at(95), at(45))), QColor(Qt::white));  // margin

    // The text's ink lies in its item and is about as tall as a 20-point capital (about 5 mm).
    int top = image.height(), bottom = -1, right = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Rows down to 20 mm hold the box and the rule, so they are skipped and only the
            // text's ink is measured.
            if (y > at(20) && dark(image, x, y)) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                right = std::max(right, x);
            }
        }
    }
    QVERIFY(bottom > 0);
    QVERIFY(top >= at(25) && bottom <= at(40));
    const double inkHeight = (bottom - top + 1) / px;
    QVERIFY2(inkHeight > 3.5 && inkHeight < 9, qPrintable(QString::number(inkHeight)));
    QVERIFY(right < at(85));
}

void TestRender::writesAPdfPage() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("page.pdf"));
    const Document doc = samplePage();
    {
        QPdfWriter pdf(path);
        pdf.setResolution(300);
        pdf.setPageSize(QPageSize(doc.pageSize, QPageSize::Millimeter));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&pdf);
        renderPage(painter, doc, 0, QRectF(QPointF(0, 0), QSizeF(pdf.width(), pdf.height())));
    }
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(f.read(5) == "%PDF-");
    QVERIFY(f.size() > 1000);
}

QTEST_MAIN(TestRender)
#include "tst_render.moc"
