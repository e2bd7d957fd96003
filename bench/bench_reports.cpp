// The statistics and sales reports on a generated company (zorvanctl generate's history, by default
// 1 000 000 bill lines over ten years), each shape over a month and over a year, as the report window
// reads it: the first rows, the row count and the footer totals (and the chart's sums where it has
// one). The floor is one full scan of the tables the report reads (every row of its header and line
// tables joined, without conditions), measured in the same run; the target is at most 3 x the floor.
//
//   bench_reports [--lines N] [--engine sqlite|pg] [--reuse FILE]
//
// On SQLite and, when ZORVAN_TEST_PGHOST/_PGPORT/_PGUSER/_PGPASSWORD are set, on PostgreSQL. --reuse
// keeps the generated SQLite set in FILE and uses it again when it exists (generating takes minutes).
#include "BenchHarness.h"

#include "app/Generate.h"
#include "reports/Catalog.h"
#include "reports/Periods.h"
#include "reports/ReportEngine.h"
#include "schema/InitialRows.h"
#include "schema/Schema.h"

#include <QElapsedTimer>
#include <QFileInfo>

using namespace zvbench;

namespace {

const QDate kEnd(2026, 12, 31);

double millis(const std::function<void()>& work) {
    QElapsedTimer t;
    t.start();
    work();
    return double(t.nsecsElapsed()) / 1e6;
}

// The best of three: the first run warms the caches as a user's second look would find them.
double best(const std::function<void()>& work) {
    double b = millis(work);
    for (int i = 0; i < 2; ++i) b = std::min(b, millis(work));
    return b;
}

// One full scan of the tables a shape reads: its branches' tables joined as they join them, reading a
// column of the header that no index holds (an index alone would spare the scan).
double floorOf(zv::Db& db, const zv::reports::Shape& shape) {
    return best([&] {
        for (const zv::reports::Branch& b : shape.branches)
            db.scalar(QStringLiteral("SELECT COUNT(a.OperMan) FROM ") + b.from);
    });
}

double reportTime(zv::Db& db, const zv::reports::Report& report, const zv::reports::Shape& shape,
                  const QDate& from, const QDate& to, qint64* rows) {
    zv::reports::FilterState state;
    state.from = from;
    state.to = to;
    state.shape = shape.name;
    state.audit = zv::AuditState::All;
    // The chart's pass gives the count and the footers the window shows: the same as the statement's.
    if (!report.chartCategory.isEmpty()) {
        const zv::reports::Statement s = zv::reports::statement(report, state, db.dialect());
        const zv::reports::ChartRead c = zv::reports::chartData(db, report, s);
        const auto [count, sums] = s.select.countAndSums(db, s.sumFields);
        for (int i = 0; i < s.sumFields.size(); ++i)
            if (c.sums.value(s.sumFields[i]) != sums[i])
                fail(QStringLiteral("chart footer differs: ") + report.name);
        if (c.count != count) fail(QStringLiteral("chart row count differs: ") + report.name);
    }
    return best([&] {
        const zv::reports::Statement s = zv::reports::statement(report, state, db.dialect());
        std::unique_ptr<zv::SqlListModel> model = zv::reports::makeModel(db, s);
        // As the window reads: a chart's pass also gives the count and the footers.
        const bool chart = !report.chartCategory.isEmpty();
        const auto first = model->readFirst(db, !chart);
        model->adopt(*first);
        if (chart) {
            const zv::reports::ChartRead c = zv::reports::chartData(db, report, s);
            model->setTotals(c.count, c.sums);
        }
        *rows = model->totalRows().value_or(-1);
    });
}

void fill(zv::Db& db, qint64 lines) {
    zv::schema::createAccountSet(db);
    zv::GenerateOptions o;
    o.lines = lines;
    o.end = kEnd;
    o.operatorName = QStringLiteral("系统管理员");
    say(QStringLiteral("generating %1 lines ...").arg(lines));
    const double ms = millis([&] { zv::generateCompany(db, o); });
    say(QStringLiteral("generated in %1 s").arg(ms / 1000, 0, 'f', 1));
}

int runEngine(const QString& engine, qint64 lines, const QString& reuse) {
    std::unique_ptr<ScratchDb> scratch;
    std::unique_ptr<zv::Db> kept;
    zv::Db* db = nullptr;
    if (engine == QLatin1String("sqlite") && !reuse.isEmpty()) {
        const bool exists = QFileInfo::exists(reuse);
        kept = zv::Db::openSqlite(reuse, !exists);
        db = kept.get();
        if (!exists) fill(*db, lines);
    } else {
        scratch = std::make_unique<ScratchDb>(engine);
        db = &scratch->db();
        fill(*db, lines);
    }
    if (db->type() == zv::DbType::PostgreSQL) db->exec(QStringLiteral("ANALYZE"));
    const qint64 actual =
        db->scalar(QStringLiteral("SELECT (SELECT COUNT(*) FROM SXCH_2) + (SELECT COUNT(*) FROM "
                                  "CKJH_2) + (SELECT COUNT(*) FROM SXTH_2) + (SELECT COUNT(*) "
                                  "FROM CKTH_2)"))
            .toLongLong();
    say(QStringLiteral("%1: %2 trade bill lines").arg(engine).arg(actual));
    say(QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8")
            .arg(QStringLiteral("engine"), -7)
            .arg(QStringLiteral("report"), -15)
            .arg(QStringLiteral("shape"), -18)
            .arg(QStringLiteral("period"), -6)
            .arg(QStringLiteral("rows"), 7)
            .arg(QStringLiteral("ms"), 9)
            .arg(QStringLiteral("floor ms"), 9)
            .arg(QStringLiteral("ratio"), 7));
    int failures = 0;
    const zv::reports::Period month{QDate(2026, 11, 1), QDate(2026, 11, 30)};
    const zv::reports::Period year{QDate(2026, 1, 1), QDate(2026, 12, 31)};
    for (const zv::reports::Report& report : zv::reports::catalog()) {
        for (const zv::reports::Shape& shape : report.shapes) {
            const double floor = floorOf(*db, shape);
            for (const auto& [label, p] :
                 {std::pair{QStringLiteral("month"), month}, std::pair{QStringLiteral("year"), year}}) {
                qint64 rows = 0;
                const double ms = reportTime(*db, report, shape, p.first, p.second, &rows);
                const double ratio = ms / std::max(floor, 0.001);
                if (ratio > 3.0) ++failures;
                say(QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8%9")
                        .arg(engine, -7)
                        .arg(report.name, -15)
                        .arg(shape.name, -18)
                        .arg(label, -6)
                        .arg(rows, 7)
                        .arg(ms, 9, 'f', 1)
                        .arg(floor, 9, 'f', 1)
                        .arg(ratio, 7, 'f', 2)
                        .arg(ratio > 3.0 ? QStringLiteral("  over 3x") : QString()));
            }
        }
    }
    say(QStringLiteral("%1: peak resident %2 MB; %3 measurement(s) over 3x the floor")
            .arg(engine)
            .arg(peakKb() / 1024)
            .arg(failures));
    return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    qint64 lines = 1000000;
    QString only;
    QString reuse;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--lines") && i + 1 < args.size())
            lines = args[++i].toLongLong();
        else if (args[i] == QLatin1String("--engine") && i + 1 < args.size())
            only = args[++i];
        else if (args[i] == QLatin1String("--reuse") && i + 1 < args.size())
            reuse = args[++i];
        else {
            std::fprintf(stderr, "usage: bench_reports [--lines N] [--engine sqlite|pg] [--reuse FILE]\n");
            return 2;
        }
    }
    QStringList engines{QStringLiteral("sqlite")};
    if (havePg()) engines << QStringLiteral("pg");
    if (!only.isEmpty()) engines = {only};
    int rc = 0;
    for (const QString& engine : engines) {
        try {
            rc |= runEngine(engine, lines, reuse);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(engine), qPrintable(zv::errorText(e)));
            rc = 1;
        }
    }
    return rc;
}
