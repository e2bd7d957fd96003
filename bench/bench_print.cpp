// bench_print: lays out and renders to PDF a list report of N rows (automatic columns, page totals,
// page count) and a bill of 50 lines (fixed cells, amounts in capitals). Prints the time of the layout
// and of the PDF per page, the ratio of the layout time between the largest and the smallest list
// (target: linear, at most 11 for 1 000 and 10 000 rows) and the peak memory of each run.
//
//   bench_print [--sizes N,N,...]
//
// Each run is a child process of its own (bench_print --run list|bill N); every time is the median of
// 5 runs after one warm-up.
#include "BenchHarness.h"
#include "printing/Layout.h"
#include "printing/Render.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPdfWriter>

#include <algorithm>
#include <map>

using namespace zv;
using namespace zv::print;
using namespace zvbench;

namespace {

constexpr int kRepeats = 5;

const char* const kListTemplate = R"(<report version="1">
  <page paper="A4"/>
  <band type="reportTitle" height="12"><text x="0" y="0" width="190" height="12" align="center" font-size="16">[CompanyName]销售明细</text></band>
  <band type="pageHeader" height="6"><text x="0" y="0" width="190" height="6">[FormatDate(zvBeginDate, 'yyyy-MM-dd')] 至 [FormatDate(zvEndDate, 'yyyy-MM-dd')]</text></band>
  <band type="detailHeader" height="6"><columns/></band>
  <band type="detailData" height="6"><columns/></band>
  <band type="pageFooter" height="6"><text x="0" y="0" width="190" height="6" align="center">本页金额 [FormatNumber(SUM([从表.金额]), '#,##0.00')]  第[PAGE]页 共[PAGES]页</text></band>
  <band type="summary" height="6"><columns/></band>
</report>)";

const char* const kBillTemplate = R"(<report version="1">
  <page paper="A4"/>
  <band type="reportTitle" height="12"><text x="0" y="0" width="190" height="12" align="center" font-size="16">[CompanyName]销售出货单</text></band>
  <band type="masterData" height="8"><text x="0" y="0" width="190" height="8">单号：[主表.单据编号]</text></band>
  <band type="detailHeader" height="7">
    <text x="0" y="0" width="15" height="7" border="all" align="center">序号</text>
    <text x="15" y="0" width="95" height="7" border="all" align="center">商品名称</text>
    <text x="110" y="0" width="25" height="7" border="all" align="center">数量</text>
    <text x="135" y="0" width="25" height="7" border="all" align="center">单价</text>
    <text x="160" y="0" width="30" height="7" border="all" align="center">金额</text>
  </band>
  <band type="detailData" height="7" fill-to="SumRow">
    <text x="0" y="0" width="15" height="7" border="all" align="center">[LINE]</text>
    <text x="15" y="0" width="95" height="7" border="all">[从表.商品名称]</text>
    <text x="110" y="0" width="25" height="7" border="all" align="right">[从表.数量]</text>
    <text x="135" y="0" width="25" height="7" border="all" align="right" format="0.00">[从表.单价]</text>
    <text x="160" y="0" width="30" height="7" border="all" align="right" format="#,##0.00">[从表.金额]</text>
  </band>
  <band type="detailFooter" height="7"><text x="0" y="0" width="190" height="7" border="all">合计：[SmallToBig(SUM([从表.金额]))]</text></band>
  <band type="pageFooter" height="6"><text x="0" y="0" width="190" height="6" align="center">第[PAGE]页 共[PAGES]页</text></band>
</report>)";

PrintData rows(int n) {
    using T = Value::Type;
    PrintData d;
    d.detail.columns = {QStringLiteral("日期"), QStringLiteral("单据编号"), QStringLiteral("商品名称"),
                        QStringLiteral("数量"), QStringLiteral("单价"),     QStringLiteral("金额")};
    d.detail.types = {T::Date, T::Text, T::Text, T::Number, T::Number, T::Number};
    d.detail.rows.reserve(n);
    for (int i = 0; i < n; ++i) {
        const Money qty = Money::fromUnits(1 + i % 9);
        const Money price = Money::fromRaw(12345 + 37 * (i % 1000));
        d.detail.rows.append({Value::date(QDate(2026, 1, 1).addDays(i % 365)),
                              Value::text(QStringLiteral("XS%1").arg(i, 8, 10, QChar(u'0'))),
                              Value::text(QStringLiteral("商品名称%1号（规格%2）").arg(i % 500).arg(i % 7)),
                              Value::number(qty), Value::number(price), Value::number(qty * price)});
    }
    d.main.columns = {QStringLiteral("单据编号")};
    d.main.types = {T::Text};
    d.main.rows = {{Value::text(QStringLiteral("XS-20261213-0001"))}};
    return d;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void runOne(const QString& kind, int n) {
    const bool bill = kind == QLatin1String("bill");
    const Template t = Template::fromXml(bill ? kBillTemplate : kListTemplate, kind + QStringLiteral(".fr3"));
    PrintData data = rows(n);
    if (!bill) data.main = data.detail;
    ReportVariables vars;
    vars.companyName = QStringLiteral("某某商贸有限公司");
    vars.beginDate = QDate(2026, 1, 1);
    vars.endDate = QDate(2026, 12, 31);

    // Layouts first, then the PDF of the last one: the renderer's allocations do not disturb the
    // layout's timing.
    std::vector<double> layoutMs, pdfMs;
    Document doc;
    for (int r = 0; r <= kRepeats; ++r) {
        QElapsedTimer timer;
        timer.start();
        doc = layoutReport(t, data, vars);
        if (r > 0) layoutMs.push_back(timer.nsecsElapsed() / 1e6);  // the first is a warm-up
    }
    QTemporaryDir dir;
    for (int r = 0; r <= kRepeats; ++r) {
        QElapsedTimer timer;
        timer.start();
        QPdfWriter pdf(dir.filePath(QStringLiteral("out.pdf")));
        pdf.setResolution(300);
        pdf.setPageSize(QPageSize(doc.pageSize, QPageSize::Millimeter));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&pdf);
        for (qsizetype p = 0; p < doc.pages.size(); ++p) {
            if (p > 0) pdf.newPage();
            renderPage(painter, doc, p, QRectF(0, 0, pdf.width(), pdf.height()));
        }
        painter.end();
        if (r > 0) pdfMs.push_back(timer.nsecsElapsed() / 1e6);
    }
    const qsizetype pages = doc.pages.size();
    say(QStringLiteral("RESULT %1 %2 %3 %4 %5 %6")
            .arg(kind)
            .arg(n)
            .arg(median(layoutMs), 0, 'f', 3)
            .arg(median(pdfMs), 0, 'f', 3)
            .arg(pages)
            .arg(peakKb()));
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args.at(1) == QLatin1String("--run"))
        return guarded("bench_print", [&] { runOne(args.at(2), args.at(3).toInt()); });

    Plan list{{1000, 10000}, {QStringLiteral("list")}};
    for (int i = 1; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--sizes") && i + 1 < args.size()) {
            list.sizes.clear();
            for (const QString& s : args.at(++i).split(u','))
                if (s.toInt() > 0) list.sizes << s.toInt();
        } else {
            std::fprintf(stderr, "usage: bench_print [--sizes N,N,...]\n");
            return 2;
        }
    }
    if (list.sizes.isEmpty()) return 2;

    say(QStringLiteral("kind        rows   pages  layout ms  ms/page    PDF ms  ms/page  peak MB"));
    std::map<int, double> layoutByRows;
    auto row = [&](const QStringList& f) {
        // RESULT kind n layout pdf pages peakKb
        const int n = f.value(2).toInt();
        const double layout = f.value(3).toDouble(), pdf = f.value(4).toDouble();
        const double pages = std::max(1.0, f.value(5).toDouble());
        if (f.value(1) == QLatin1String("list")) layoutByRows[n] = layout;
        return QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8")
            .arg(f.value(1), -6)
            .arg(n, 9)
            .arg(f.value(5), 7)
            .arg(layout, 10, 'f', 1)
            .arg(layout / pages, 8, 'f', 3)
            .arg(pdf, 9, 'f', 1)
            .arg(pdf / pages, 8, 'f', 3)
            .arg(f.value(6).toDouble() / 1024, 8, 'f', 1);
    };
    int status = runAll(list, row);
    status |= runAll(Plan{{50}, {QStringLiteral("bill")}}, row);
    if (layoutByRows.size() >= 2) {
        const auto first = layoutByRows.begin(), last = std::prev(layoutByRows.end());
        say(QStringLiteral("layout time %1 rows / %2 rows: %3 (rows x%4; linear when close to that)")
                .arg(last->first)
                .arg(first->first)
                .arg(last->second / std::max(first->second, 1e-9), 0, 'f', 2)
                .arg(double(last->first) / first->first, 0, 'f', 0));
    }
    return status;
}
