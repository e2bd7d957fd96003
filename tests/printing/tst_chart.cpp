/*
 * Tests the chart pieces of printing: summing a dataset into one bar value and one line value per
 * category, refusing columns it cannot draw, choosing round axis ticks, formatting tick texts and
 * thinning labels, loading a chart from a template, and drawing it on a laid-out page, in the HTML
 * export and in the widget. Datasets are built from "category|bars|line" strings by rowsOf, and
 * drawings are checked by pixel colour: bars are found as runs of columns in chartBarColor(), and
 * the legend swatch above the plot is skipped first. verifySalesBars holds the geometry that the
 * page and the widget share for kThreeDays.
 */
#include "printing/Chart.h"
#include "printing/Export.h"
#include "printing/Layout.h"
#include "printing/Render.h"
#include "printing/Template.h"
#include "printing/ui/ChartView.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace zv;
using namespace zv::print;

namespace {

using T = Value::Type;

// Parses decimal text into Money. Unparsable fixture text aborts the whole run through qFatal
// instead of quietly becoming a zero.
Money m(const QString& text) {
    const auto v = Money::parse(text);
    if (!v) qFatal("bad test value %s", qPrintable(text));
    return *v;
}

// Rows written "category|bars|line": a category like 2026-12-01 is a date, an empty one or an empty
// value is null.
Dataset rowsOf(const QStringList& rows) {
    // The category column is typed Date, but a first field that is not an ISO date stays a text
    // value, so "A||" gives text A with two null numbers.
    Dataset d;
    d.columns = {QStringLiteral("日期"), QStringLiteral("总销售金额"), QStringLiteral("商品利润")};
    d.types = {T::Date, T::Number, T::Number};
    for (const QString& row : rows) {
        const QStringList f = row.split(u'|');
        const QDate day = QDate::fromString(f[0], Qt::ISODate);
        d.rows.append({day.isValid()    ? Value::date(day)
                       : f[0].isEmpty() ? Value()
                                        : Value::text(f[0]),
                       f[1].isEmpty() ? Value() : Value::number(m(f[1])),
                       f[2].isEmpty() ? Value() : Value::number(m(f[2]))});
    }
    return d;
}

// Names the columns that rowsOf creates. With withLine false the line stays empty, and the series
// then carries no line values.
ChartDef salesChart(bool withLine = true) {
    ChartDef def;
    def.category = QStringLiteral("日期");
    def.bars = QStringLiteral("总销售金额");
    if (withLine) def.line = QStringLiteral("商品利润");
    def.title = QStringLiteral("每日销售");
    return def;
}

// "category=bars/line" per category; the line part only when the chart has one.
QStringList describe(const ChartSeries& s) {
    // categories, bars and line are parallel lists read at the same index, e.g.
    // "2026-12-02=10.75/3".
    QStringList out;
    for (qsizetype i = 0; i < s.categories.size(); ++i)
        out << s.categories[i] + u'=' + s.bars[i].toString() +
                   (s.line.isEmpty() ? QString() : u'/' + s.line[i].toString());
    return out;
}

// A chart in the summary band of a small page (content 180 x 100 mm).
const char* const kChartTemplate = R"(<?xml version="1.0" encoding="UTF-8"?>
<report version="1">
  <page paper="Custom" width="200" height="120"/>
  <font family="Noto Sans CJK SC" size="9"/>
  <band type="reportTitle" height="10">
    <text x="0" y="0" width="180" height="10" align="center">日销售报表</text>
  </band>
  <band type="summary" height="80">
    <chart name="销售图" x="0" y="0" width="180" height="80" dataset="从表" category="日期" bars="总销售金额"
           line="商品利润" title="每日销售"/>
  </band>
</report>
)";

// Bars found by their colour: runs of neighbouring pixel columns holding it, with the highest and
// lowest such pixel of the run.
struct Bar {
    // left and right are inclusive pixel columns; top and bottom are the extreme bar-coloured rows
    // over the whole run.
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
    int center() const { return (left + right) / 2; }
};

// Exact RGB match with alpha masked off, so antialiased edge pixels of a bar never count as bar
// colour.
bool hasColor(const QImage& image, int x, int y, const QColor& color) {
    return (image.pixel(x, y) & 0xFFFFFF) == (color.rgb() & 0xFFFFFF);
}

// Scans columns left to right; consecutive qualifying columns widen one Bar, and a gap starts the
// next one.
QList<Bar> barsIn(const QImage& image, const QRect& region) {
    QList<Bar> bars;
    bool inRun = false;
    for (int x = region.left(); x <= region.right(); ++x) {
        int top = -1, bottom = -1;
        for (int y = region.top(); y <= region.bottom(); ++y) {
            if (!hasColor(image, x, y, chartBarColor())) continue;
            if (top < 0) top = y;
            bottom = y;
        }
        // A column with no bar colour, or whose coloured pixels span fewer than three rows (bottom
        // - top < 2), ends the current run, so thin marks are not taken for bars.
        if (top < 0 || bottom - top < 2) {
            inRun = false;
            continue;
        }
        if (!inRun) bars.append(Bar{x, x, top, bottom});
        Bar& b = bars.last();
        b.right = x;
        b.top = std::min(b.top, top);
        b.bottom = std::max(b.bottom, bottom);
        inRun = true;
    }
    return bars;
}

// Counts exact colour matches only, like hasColor.
int countColor(const QImage& image, const QRect& region, const QColor& color) {
    int n = 0;
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x) n += hasColor(image, x, y, color);
    return n;
}

// The part of a chart below its legend, whose colour swatch is a small bar of its own: from the first
// row after the topmost block of rows holding the bars' colour.
QRect belowLegend(const QImage& image, const QRect& chart) {
    // True when any pixel across the chart's width in row y has the bar colour.
    const auto rowHasBarColor = [&](int y) {
        for (int x = chart.left(); x <= chart.right(); ++x)
            if (hasColor(image, x, y, chartBarColor())) return true;
        return false;
    };
    // Skips to the first bar-coloured row (the legend swatch), then past its block. With no bar
    // colour at all, y ends past the bottom and the rectangle is empty.
    int y = chart.top();
    while (y <= chart.bottom() && !rowHasBarColor(y)) ++y;
    while (y <= chart.bottom() && rowHasBarColor(y)) ++y;
    return QRect(QPoint(chart.left(), y), chart.bottomRight());
}

// Pixels clearly darker than the white ground (text, axes).
int countInk(const QImage& image, const QRect& region) {
    // Grey level under 200 counts as ink, so white ground and light tints are ignored.
    int n = 0;
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x) n += qGray(image.pixel(x, y)) < 200;
    return n;
}

// Three days of 100, 50 and -50 with a profit line above zero: bars left to right, evenly spaced,
// the first twice as tall as the second, the third hanging below the zero line the others stand on.
void verifySalesBars(const QImage& image, const QRect& chart) {
    // Bars are searched only below the legend, so the swatch is not counted as a fourth bar.
    const QRect plot = belowLegend(image, chart);
    const QList<Bar> bars = barsIn(image, plot);
    QCOMPARE(bars.size(), 3);
    const int spacing = bars[1].center() - bars[0].center();
    QVERIFY(spacing > 0);
    // Equal spacing within two pixels: the third centre must be as far from the second as the
    // second is from the first.
    QVERIFY(qAbs(bars[2].center() - bars[1].center() - spacing) <= 2);
    const int tall = bars[0].bottom - bars[0].top;
    const int half = bars[1].bottom - bars[1].top;
    // The 100 bar must be twice the 50 bar within four pixels of rounding.
    QVERIFY2(qAbs(tall - 2 * half) <= 4, qPrintable(QStringLiteral("%1 vs %2").arg(tall).arg(half)));
    // Both positive bars stand on the same zero line, so their bottoms agree within one pixel.
    QVERIFY(qAbs(bars[0].bottom - bars[1].bottom) <= 1);
    // The -50 bar hangs from the zero line, so its top is at or below where the positive bars end.
    QVERIFY2(bars[2].top >= bars[0].bottom,
             qPrintable(QStringLiteral("%1 %2").arg(bars[2].top).arg(bars[0].bottom)));
    QVERIFY(qAbs(bars[2].bottom - bars[2].top - half) <= 4);
    // More than 20 pixels of the line colour show that the profit line was drawn.
    QVERIFY(countColor(image, plot, chartLineColor()) > 20);
}

// Four rows but three days: the two 2026-12-01 rows sum to 100/20, giving 100, 50 and -50 in
// first-seen order.
const QStringList kThreeDays{"2026-12-01|60|10", "2026-12-02|50|20", "2026-12-01|40|10", "2026-12-03|-50|30"};

}  // namespace

// Slot definitions follow the class.
class TestChart : public QObject {
    Q_OBJECT

private slots:
    void sumsPerCategoryInFirstSeenOrder_data();
    void sumsPerCategoryInFirstSeenOrder();
    void refusesColumnsItCannotDraw_data();
    void refusesColumnsItCannotDraw();
    void axisTicksAreRoundSteps_data();
    void axisTicksAreRoundSteps();
    void tickTextsAndLabelThinning();
    void templateChartLoads();
    void printedChartHasBarsWhereExpected();
    void emptyOrCrampedChartSaysNoData();
    void layoutNamesTheMissingColumn_data();
    void layoutNamesTheMissingColumn();
    void widgetDrawsTheSameChart();
};

// "exact decimals" sums 0.1 three times to exactly 0.3, a result that binary doubles would not
// give. In the null row, A's line adds null to null and shows 0, and the empty category gets the
// label "（空）".
void TestChart::sumsPerCategoryInFirstSeenOrder_data() {
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<bool>("withLine");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("one row per category") << QStringList{"2026-12-01|100|30", "2026-12-02|50|20"} << true
                                          << QStringList{"2026-12-01=100/30", "2026-12-02=50/20"};
    QTest::newRow("repeats summed where first seen")
        << QStringList{"2026-12-02|10.5|1", "2026-12-01|3|1", "2026-12-02|0.25|2"} << true
        << QStringList{"2026-12-02=10.75/3", "2026-12-01=3/1"};
    QTest::newRow("exact decimals") << QStringList{"A|0.1|", "A|0.1|", "A|0.1|"} << false
                                    << QStringList{"A=0.3"};
    QTest::newRow("negative sums") << QStringList{"A|5|-1", "B|-2|0", "A|-8|-1"} << true
                                   << QStringList{"A=-3/-2", "B=-2/0"};
    QTest::newRow("null values add nothing, a null category has a label")
        << QStringList{"A||", "|2|1", "A|4|"} << true << QStringList{"A=4/0", "（空）=2/1"};
    QTest::newRow("no rows") << QStringList{} << true << QStringList{};
}

// The line list is empty when the chart has no line, and also when there are no rows at all.
void TestChart::sumsPerCategoryInFirstSeenOrder() {
    QFETCH(QStringList, rows);
    QFETCH(bool, withLine);
    QFETCH(QStringList, expected);
    const ChartSeries s = chartSeries(salesChart(withLine), rowsOf(rows));
    QCOMPARE(describe(s), expected);
    // Combining both cases: a chart with a line but no rows still yields an empty line list.
    QCOMPARE(s.line.isEmpty(), !withLine || rows.isEmpty());
}

// Each reason names the dataset "从表" and the missing column, or says a bars column is not numeric.
void TestChart::refusesColumnsItCannotDraw_data() {
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("bars");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("reason");
    QTest::newRow("no category column") << "客户名称"
                                        << "总销售金额"
                                        << ""
                                        << "数据集“从表”中没有列“客户名称”";
    QTest::newRow("no bars column") << "日期"
                                    << "销售额"
                                    << ""
                                    << "数据集“从表”中没有列“销售额”";
    QTest::newRow("no line column") << "日期"
                                    << "总销售金额"
                                    << "利润"
                                    << "数据集“从表”中没有列“利润”";
    QTest::newRow("bars of dates") << "总销售金额"
                                   << "日期"
                                   << ""
                                   << "列“日期”不是数字列";
}

// Any return from chartSeries fails the row; only a ChartError whose message contains the reason
// passes.
void TestChart::refusesColumnsItCannotDraw() {
    QFETCH(QString, category);
    QFETCH(QString, bars);
    QFETCH(QString, line);
    QFETCH(QString, reason);
    ChartDef def;
    def.category = category;
    def.bars = bars;
    def.line = line;
    try {
        chartSeries(def, rowsOf({"2026-12-01|1|1"}));
        QFAIL("drawn");
    } catch (const ChartError& e) {
        QVERIFY2(e.message().contains(reason), qPrintable(e.message()));
    }
}

// Rows give min, max and wanted intervals with the expected low, high and step. For 120..1234.5 in
// 5 intervals the step is 500, low drops to 0 to keep zero on the axis, and high rounds up to
// 1500. An all-zero range still gets 0..1 in steps of 0.2.
void TestChart::axisTicksAreRoundSteps_data() {
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::addColumn<int>("intervals");
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::addColumn<double>("step");
    QTest::newRow("a tick at the top") << 0.0 << 1000.0 << 5 << 0.0 << 1000.0 << 200.0;
    QTest::newRow("rounded up to the next tick") << 0.0 << 950.0 << 5 << 0.0 << 1000.0 << 200.0;
    QTest::newRow("step of five") << 120.0 << 1234.5 << 5 << 0.0 << 1500.0 << 500.0;
    QTest::newRow("step of one") << 0.0 << 7.3 << 8 << 0.0 << 8.0 << 1.0;
    QTest::newRow("zero stays on the axis") << 300.0 << 400.0 << 4 << 0.0 << 400.0 << 100.0;
    QTest::newRow("both signs") << -300.0 << 700.0 << 5 << -500.0 << 1000.0 << 500.0;
    QTest::newRow("both signs, more room") << -300.0 << 700.0 << 10 << -300.0 << 700.0 << 100.0;
    QTest::newRow("all negative") << -50.0 << -10.0 << 5 << -50.0 << 0.0 << 10.0;
    QTest::newRow("small amounts") << 0.0 << 0.07 << 4 << 0.0 << 0.08 << 0.02;
    QTest::newRow("large amounts") << 0.0 << 123456789.0 << 6 << 0.0 << 150000000.0 << 50000000.0;
    QTest::newRow("nothing but zero") << 0.0 << 0.0 << 5 << 0.0 << 1.0 << 0.2;
    QTest::newRow("one interval") << 0.0 << 3.0 << 1 << 0.0 << 5.0 << 5.0;
}

// QCOMPARE on doubles uses Qt's fuzzy compare, so steps like 0.02 match despite binary rounding.
void TestChart::axisTicksAreRoundSteps() {
    QFETCH(double, min);
    QFETCH(double, max);
    QFETCH(int, intervals);
    QFETCH(double, low);
    QFETCH(double, high);
    QFETCH(double, step);
    const ChartAxis axis = chartAxis(min, max, intervals);
    QCOMPARE(axis.low, low);
    QCOMPARE(axis.high, high);
    QCOMPARE(axis.step, step);
}

// Tick texts get thousands separators and as many decimals as the step needs: step 0.02 gives
// "0.06". A tiny negative value with step 0.2 prints "0.0" with no minus sign.
void TestChart::tickTextsAndLabelThinning() {
    const struct {
        double value, step;
        const char* text;
    } ticks[] = {
        {0, 200, "0"},     {1000, 200, "1,000"},     {-1500000, 500000, "-1,500,000"}, {0.06, 0.02, "0.06"},
        {2.5, 0.5, "2.5"}, {-0.0000001, 0.2, "0.0"}, {150000000, 5e7, "150,000,000"},
    };
    for (const auto& t : ticks) QCOMPARE(chartTickText(t.value, t.step), QString::fromUtf8(t.text));

    // chartLabelStep is the smallest n with n * slot >= label: slot 10 and label 40 give 4, label
    // 41 gives 5, and slot 0 gives 1.
    const struct {
        double slot, label;
        int step;
    } labels[] = {
        {50, 40, 1},  // room for every label
        {40, 40, 1},  // just
        {10, 40, 4},  // every fourth
        {10, 41, 5},  // never closer than the label is wide
        {0, 40, 1},   // no room at all: nothing to thin
    };
    for (const auto& l : labels) QCOMPARE(chartLabelStep(l.slot, l.label), l.step);
}

// dataset="从表" maps to DatasetId::Detail, and the item takes the template's 9-point font.
void TestChart::templateChartLoads() {
    const Template t = Template::fromXml(kChartTemplate, QStringLiteral("Reports/图表.fr3"));
    const Item& it = t.band(BandType::Summary)->items.at(0);
    QCOMPARE(it.kind, Item::Kind::Chart);
    QCOMPARE(it.name, QStringLiteral("销售图"));
    QCOMPARE(it.rect, QRectF(0, 0, 180, 80));
    QCOMPARE(it.chart.dataset, DatasetId::Detail);
    QCOMPARE(it.chart.category, QStringLiteral("日期"));
    QCOMPARE(it.chart.bars, QStringLiteral("总销售金额"));
    QCOMPARE(it.chart.line, QStringLiteral("商品利润"));
    QCOMPARE(it.chart.title, QStringLiteral("每日销售"));
    QCOMPARE(it.font.pointSize, 9.0);
}

void TestChart::printedChartHasBarsWhereExpected() {
    const Template t = Template::fromXml(kChartTemplate, QStringLiteral("Reports/图表.fr3"));
    const Dataset rows = rowsOf(kThreeDays);
    // rows fills both datasets, so the chart reads the detail rows.
    const Document doc = layoutReport(t, PrintData{rows, 0, rows}, ReportVariables{});
    QCOMPARE(doc.pages.size(), 1);
    const DrawItem* chart = nullptr;
    for (const DrawItem& d : doc.pages[0].items)
        if (d.kind == DrawItem::Kind::Chart) chart = &d;
    QVERIFY(chart && chart->chart);
    // After layout the chart's rectangle is in page millimetres, moved from its band-relative
    // (0,0) to (10,20).
    QCOMPARE(chart->rect, QRectF(10, 20, 180, 80));
    QCOMPARE(describe(chart->chart->series),
             (QStringList{"2026-12-01=100/20", "2026-12-02=50/20", "2026-12-03=-50/30"}));

    const double dpi = 150;
    const QImage image = renderPageImage(doc, 0, dpi);
    // Millimetres to pixels: 150 / 25.4 ≈ 5.906, so the area runs from about (59,118) to
    // (1122,591).
    const double px = dpi / 25.4;
    const QRect area(QPoint(qRound(10 * px), qRound(20 * px)), QPoint(qRound(190 * px), qRound(100 * px)));
    verifySalesBars(image, area);
    // Nothing outside the chart's rectangle but the title above it.
    QCOMPARE(countInk(image, QRect(0, area.bottom() + 2, image.width(), image.height() - area.bottom() - 2)),
             0);

    // The web page carries the same picture.
    QTemporaryDir dir;
    const QString html = dir.filePath(QStringLiteral("报表.html"));
    // The HTML must embed the chart as a base64 PNG data URI.
    exportHtml(doc, html);
    QFile f(html);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(f.readAll().contains("src=\"data:image/png;base64,"));
}

// An empty dataset and a 90 x 40 image too small for the three days must both draw no bars, no
// line, and ink only in the middle.
void TestChart::emptyOrCrampedChartSaysNoData() {
    const struct {
        const char* name;
        QSize size;
        QStringList rows;
    } cases[] = {
        {"no rows", QSize(600, 300), {}},
        {"too small", QSize(90, 40), kThreeDays},
    };
    for (const auto& c : cases) {
        QImage image(c.size, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 9));
        paintChart(painter, QRectF(QPointF(0, 0), QSizeF(c.size)), salesChart(), rowsOf(c.rows));
        painter.end();
        const QRect all = image.rect();
        QVERIFY2(countColor(image, all, chartBarColor()) == 0, c.name);
        QVERIFY2(countColor(image, all, chartLineColor()) == 0, c.name);
        // "无数据" in the middle, nowhere else.
        const QRect middle(all.width() / 4, all.height() / 4, all.width() / 2, all.height() / 2);
        QVERIFY2(countInk(image, middle) > 0, c.name);
        QCOMPARE(countInk(image, all), countInk(image, middle));
    }

    // Through a template: an empty report prints the notice where the chart goes.
    const Template t = Template::fromXml(kChartTemplate, QStringLiteral("Reports/图表.fr3"));
    const Dataset none = rowsOf({});
    const Document doc = layoutReport(t, PrintData{none, 0, none}, ReportVariables{});
    // At 100 dpi the notice is looked for in the middle third across, starting halfway down, where
    // the summary band's chart sits.
    const QImage page = renderPageImage(doc, 0, 100);
    QCOMPARE(countColor(page, page.rect(), chartBarColor()), 0);
    QVERIFY(countInk(page, QRect(page.width() / 3, page.height() / 2, page.width() / 3, page.height() / 5)) >
            0);
}

// The "master dataset" row shows that the reason names the dataset the chart reads, here "主表".
void TestChart::layoutNamesTheMissingColumn_data() {
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<QString>("reason");
    QTest::newRow("category") << R"(category="月份" bars="总销售金额")"
                              << "数据集“从表”中没有列“月份”";
    QTest::newRow("line") << R"(category="日期" bars="总销售金额" line="利润")"
                          << "数据集“从表”中没有列“利润”";
    QTest::newRow("master dataset") << R"(dataset="主表" category="客户名称" bars="销售额")"
                                    << "数据集“主表”中没有列“客户名称”";
    QTest::newRow("bars not numeric") << R"(category="总销售金额" bars="日期")"
                                      << "列“日期”不是数字列";
}

void TestChart::layoutNamesTheMissingColumn() {
    QFETCH(QString, attributes);
    QFETCH(QString, reason);
    // The chart element sits on the third line of this XML, which the expected "（第3行）" in the
    // message refers to.
    const QByteArray xml = QStringLiteral(R"(<report version="1">
  <band type="summary" height="50">
    <chart name="图表" x="0" y="0" width="100" height="50" %1/>
  </band>
</report>)")
                               .arg(attributes)
                               .toUtf8();
    const Template t = Template::fromXml(xml, QStringLiteral("Reports/测试.fr3"));
    const Dataset rows = rowsOf(kThreeDays);
    try {
        layoutReport(t, PrintData{rows, 0, rows}, ReportVariables{});
        QFAIL("laid out");
    } catch (const LayoutError& e) {
        const QString text = e.message();
        // The prefix names the template path, the band, the item name and the line before the
        // reason.
        QVERIFY2(text.startsWith(
                     QStringLiteral("报表模板“Reports/测试.fr3”，带区 summary，项目“图表”（第3行）：")),
                 qPrintable(text));
        QVERIFY2(text.contains(reason), qPrintable(text));
    }
}

void TestChart::widgetDrawsTheSameChart() {
    ChartView view;
    view.setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 9));
    view.setData(salesChart(), rowsOf(kThreeDays));
    // The accessible name is "图表：" followed by the chart's title.
    QCOMPARE(view.accessibleName(), QStringLiteral("图表：每日销售"));
    QVERIFY(view.fault().isEmpty());
    view.resize(640, 360);
    // grab() renders the widget at its current size, so the same pixel checks as for the page
    // apply.
    const QImage wide = view.grab().toImage();
    verifySalesBars(wide, wide.rect());

    // Narrower: drawn again to the new width.
    view.resize(420, 360);
    const QImage narrow = view.grab().toImage();
    verifySalesBars(narrow, narrow.rect());
    // After the resize the last bar ends further left, showing the chart was laid out again to the
    // width.
    QVERIFY(barsIn(narrow, belowLegend(narrow, narrow.rect())).last().right <
            barsIn(wide, belowLegend(wide, wide.rect())).last().right);

    // Data the chart does not fit: the reason instead of bars.
    ChartDef wrong = salesChart();
    // A bars column that rowsOf never creates, so setData records a fault instead of drawing.
    wrong.bars = QStringLiteral("销售额");
    view.setData(wrong, rowsOf(kThreeDays));
    QVERIFY(view.fault().contains(QStringLiteral("没有列“销售额”")));
    const QImage fault = view.grab().toImage();
    // The fault view draws the reason as text: ink but no bar colour.
    QCOMPARE(countColor(fault, fault.rect(), chartBarColor()), 0);
    QVERIFY(countInk(fault, fault.rect()) > 0);
}

QTEST_MAIN(TestChart)
#include "tst_chart.moc"
