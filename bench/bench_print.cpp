// bench_print: lays out and renders to PDF, with the shipped templates, a list report of N rows
// (销售出货明细: automatic columns, column totals, page count) and a sales-out bill of 50 lines
// (销售出货: fixed cells, amounts in capitals). Prints the time of the layout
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
#include "printing/ShippedTemplates.h"
#include "schema/Schema.h"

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

// The shipped templates: a list with automatic columns and page totals, and the A4 sales-out bill.
const QString kListTemplate = QStringLiteral("销售出货明细.fr3");
const QString kBillTemplate = QStringLiteral("销售出货.fr3");

// n rows of a sales detail list.
Dataset listRows(int n) {
    using T = Value::Type;
    Dataset d;
    d.columns = {QStringLiteral("日期"), QStringLiteral("单据编号"), QStringLiteral("商品名称"),
                 QStringLiteral("数量"), QStringLiteral("单价"),     QStringLiteral("金额")};
    d.types = {T::Date, T::Text, T::Text, T::Number, T::Number, T::Number};
    d.rows.reserve(n);
    for (int i = 0; i < n; ++i) {
        const Money qty = Money::fromUnits(1 + i % 9);
        const Money price = Money::fromRaw(12345 + 37 * (i % 1000));
        d.rows.append({Value::date(QDate(2026, 1, 1).addDays(i % 365)),
                       Value::text(QStringLiteral("XS%1").arg(i, 8, 10, QChar(u'0'))),
                       Value::text(QStringLiteral("商品名称%1号（规格%2）").arg(i % 500).arg(i % 7)),
                       Value::number(qty), Value::number(price), Value::number(qty * price)});
    }
    return d;
}

// A sales-out bill: the header row with every column of the header table, and n lines.
PrintData billData(int n) {
    using T = Value::Type;
    PrintData d;
    QList<Value> header;
    for (const schema::Column& c : schema::findTable(QStringLiteral("SXCH"))->columns) {
        d.main.columns << c.name;
        if (c.type == schema::Type::Money) {
            d.main.types << T::Number;
            header << Value::number(Money::fromUnits(1000));
        } else if (c.type == schema::Type::DateTime) {
            d.main.types << T::DateTime;
            header << Value::dateTime(QDateTime(QDate(2026, 12, 13), QTime(9, 0)));
        } else if (c.type == schema::Type::Boolean) {
            d.main.types << T::Bool;
            header << Value::boolean(false);
        } else if (c.type == schema::Type::Integer || c.type == schema::Type::AutoNumber) {
            d.main.types << T::Integer;
            header << Value::integer(1);
        } else {
            d.main.types << T::Text;
            header << Value::text(c.name == u"BillCode" ? QStringLiteral("XS-20261213-0001") : c.name);
        }
    }
    d.main.rows = {header};
    const QStringList text{QStringLiteral("商品编码"), QStringLiteral("商品名称"), QStringLiteral("规格型号"),
                           QStringLiteral("单位"),     QStringLiteral("颜色"),     QStringLiteral("条码"),
                           QStringLiteral("品牌")};
    const QStringList numbers{QStringLiteral("单价"), QStringLiteral("数量"), QStringLiteral("折扣"),
                              QStringLiteral("折后价"), QStringLiteral("金额")};
    d.detail.columns = text + numbers + QStringList{QStringLiteral("备注"), QStringLiteral("序号")};
    for (qsizetype i = 0; i < text.size(); ++i) d.detail.types << T::Text;
    for (qsizetype i = 0; i < numbers.size(); ++i) d.detail.types << T::Number;
    d.detail.types << T::Text << T::Integer;
    for (int i = 0; i < n; ++i) {
        QList<Value> row;
        for (const QString& c : text) row << Value::text(c + QString::number(i));
        for (qsizetype k = 0; k < numbers.size(); ++k)
            row << Value::number(Money::fromRaw(12345 + 100 * i + k));
        row << Value::text(QString()) << Value::integer(i + 1);
        d.detail.rows << row;
    }
    return d;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void runOne(const QString& kind, int n) {
    const bool bill = kind == QLatin1String("bill");
    const QString file = bill ? kBillTemplate : kListTemplate;
    const Template t = Template::fromXml(shippedTemplate(file), file);
    PrintData data;
    if (bill) {
        data = billData(n);
    } else {
        data.detail = listRows(n);
        data.main = data.detail;
    }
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
    std::map<int, double> layoutByRows, pdfByRows;
    auto row = [&](const QStringList& f) {
        // RESULT kind n layout pdf pages peakKb
        const int n = f.value(2).toInt();
        const double layout = f.value(3).toDouble(), pdf = f.value(4).toDouble();
        const double pages = std::max(1.0, f.value(5).toDouble());
        if (f.value(1) == QLatin1String("list")) {
            layoutByRows[n] = layout;
            pdfByRows[n] = pdf;
        }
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
        say(QStringLiteral("PDF time %1 rows / %2 rows: %3")
                .arg(last->first)
                .arg(first->first)
                .arg(pdfByRows[last->first] / std::max(pdfByRows[first->first], 1e-9), 0, 'f', 2));
    }
    return status;
}
