// bench_billlist: the bill lists on a generated account set of N bills of each of the four trade kinds
// (purchase-in, purchase return, sales-out, sales return), 25 bills of each kind a day up to the day the
// bench calls today, with one to four lines each (2.5 on average: N = 100 000 gives a million bill lines
// over eleven years). A larger N therefore means a longer history, not denser months: a month or a year
// holds the same bills whatever N is, and a list that only reads what it shows takes the same time. On
// SQLite and, when ZORVAN_TEST_PGHOST/_PGPORT/_PGUSER/_PGPASSWORD are set, on PostgreSQL. Times what a
// user does on the purchase-in list, through the list query and the list model as the list page uses
// them: open the list on a month (first rows and footers; the first, cold call apart), switch to a whole
// year, switch to another month, search the year by part of the supplier's name, sort the year by amount,
// compute the year's footers and scroll the year to its end; each next to one full scan of the header
// table in the same run (a count under a condition no index serves), with their ratio (target: at most
// 3), and, with more than one N, the time at the largest N divided by the time at the smallest (target:
// about 1, history must not slow daily work). Then a new 50-line bill entered, saved and audited through
// the entry form's controller, and opened again as the form opens it, in milliseconds.
//
//   bench_billlist [--sizes N,N,...] [--sqlite-only | --pg-only]
//
// Each (engine, N) runs in a child process of its own (bench_billlist --run ENGINE N). Every figure but
// the cold one is the median of 7 runs after one warm-up.
#include "BenchHarness.h"
#include "bills/BillActions.h"
#include "bills/BillListQuery.h"
#include "bills/EntryFlow.h"
#include "schema/BillKinds.h"
#include "schema/InitialRows.h"
#include "schema/Schema.h"
#include "services/Db.h"
#include "services/Permissions.h"
#include "services/Prompter.h"
#include "services/SqlListModel.h"

#include <QElapsedTimer>
#include <QMap>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

using namespace zv;
using namespace zvbench;

namespace {

constexpr int kRepeats = 7;
constexpr int kGoods = 2000;
constexpr int kPartners = 500;
// The day the measurements call today; the history ends on it.
const QDate kToday(2024, 12, 13);
constexpr int kBillsPerDay = 25;

class Generator : RawStatements {
public:
    explicit Generator(Db& db) : RawStatements(db) {}

    void run(int n) {
        schema::createAccountSet(db_);
        begin();
        auto goods =
            prepare(QStringLiteral("INSERT INTO ZlSpInfo (SpCode, SpName, SpDw, SpPrice, SpOutPrice, "
                                   "SpCount, SpState) VALUES (?, ?, "
                                   "?, ?, ?, ?, ?)"));
        for (int g = 0; g < kGoods; ++g)
            run(*goods,
                {QStringLiteral("S%1").arg(g, 5, 10, QLatin1Char('0')), QStringLiteral("商品%1").arg(g),
                 QStringLiteral("个"), sqlv::money(Money::fromUnits(10)), sqlv::money(Money::fromUnits(15)),
                 sqlv::money(Money::fromUnits(1000)), QStringLiteral("启用")});
        auto partner =
            prepare(QStringLiteral("INSERT INTO ZlCustom (CusCode, CusName, CusState) VALUES (?, ?, ?)"));
        for (int p = 0; p < kPartners; ++p)
            run(*partner, {QStringLiteral("K%1").arg(p, 5, 10, QLatin1Char('0')),
                           QStringLiteral("单位%1贸易公司").arg(p), QStringLiteral("启用")});
        QRandomGenerator rng(20241213);
        for (const char* code : {"CKJH", "CKTH", "SXCH", "SXTH"}) {
            const schema::BillKind& kind = *schema::billKindByCode(QString::fromLatin1(code));
            auto header = prepare(
                QStringLiteral(
                    "INSERT INTO %1 (BillCode, dDate, %2, UnitCode, TheUnit, DBillCode, BillMoney, "
                    "NotGetMoney, GetedMoney, %3, IsSH, SHMan, IsOver, IsPrint, OperMan, InputDate, "
                    "LastDate, IsFp, FpCode, MoneyType, BillQty) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                    "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                    .arg(kind.headerTable, kind.handlerColumn, kind.noteColumn));
            auto line =
                prepare(QStringLiteral("INSERT INTO %1 (BillCode, SH, SpCode, SpName, SpDw, SpQty, "
                                       "SpPrice, JK, JKPrice, SpMoney) VALUES (?, ?, ?, ?, ?, ?, ?, ?, "
                                       "?, ?)")
                            .arg(kind.lineTable));
            for (int b = 0; b < n; ++b) {
                // A fixed number a day, the last ones today: more bills reach further back.
                const QDate day = kToday.addDays(-static_cast<qint64>((n - 1 - b) / kBillsPerDay));
                const QString billCode =
                    kind.prefixes.first() + day.toString(QStringLiteral("yyyyMMdd")) +
                    QStringLiteral("-%1").arg((n - 1 - b) % kBillsPerDay + 1, 5, 10, QLatin1Char('0'));
                const int lines = 1 + static_cast<int>(rng.bounded(4));
                Money total, qty;
                QList<QVariantList> lineValues;
                for (int l = 1; l <= lines; ++l) {
                    const int g = static_cast<int>(rng.bounded(kGoods));
                    const Money q = Money::fromUnits(1 + rng.bounded(20));
                    const Money price = Money::fromRaw(rng.bounded(10000, 10000000));
                    const Money amount = q * price;
                    total += amount;
                    qty += q;
                    lineValues << QVariantList{billCode,
                                               l,
                                               QStringLiteral("S%1").arg(g, 5, 10, QLatin1Char('0')),
                                               QStringLiteral("商品%1").arg(g),
                                               QStringLiteral("个"),
                                               sqlv::money(q),
                                               sqlv::money(price),
                                               sqlv::money(Money::fromUnits(1)),
                                               sqlv::money(price),
                                               sqlv::money(amount)};
                }
                const int p = static_cast<int>(rng.bounded(kPartners));
                const bool audited = rng.bounded(10) < 8;
                run(*header, {billCode,
                              sqlv::date(day),
                              QStringLiteral("职员%1").arg(b % 20),
                              QStringLiteral("K%1").arg(p, 5, 10, QLatin1Char('0')),
                              QStringLiteral("单位%1贸易公司").arg(p),
                              QString(),
                              sqlv::money(total),
                              sqlv::money(Money()),
                              sqlv::money(audited && b % 3 == 0 ? total : Money()),
                              QStringLiteral("备注%1").arg(b),
                              sqlv::boolean(audited),
                              audited ? QStringLiteral("管理员") : QString(),
                              sqlv::boolean(false),
                              sqlv::boolean(false),
                              QStringLiteral("管理员"),
                              sqlv::dateTime(QDateTime(day, QTime(9, 0))),
                              sqlv::dateTime(QDateTime(day, QTime(9, 0))),
                              sqlv::boolean(b % 4 == 0),
                              b % 4 == 0 ? QStringLiteral("FP%1").arg(b) : QString(),
                              QStringLiteral("现金"),
                              sqlv::money(qty)});
                for (const QVariantList& values : lineValues) run(*line, values);
            }
        }
        plain(QStringLiteral("COMMIT"));
        db_.exec(QStringLiteral("ANALYZE"));
        const QVariant lines = db_.scalar(QStringLiteral("SELECT COUNT(*) FROM CKJH_2"));
        if (lines.toLongLong() < n) fail(QStringLiteral("the bill lines were not stored"));
    }

private:
    using RawStatements::run;
};

double medianMs(const std::function<void()>& work) {
    work();
    std::vector<double> ms;
    for (int i = 0; i < kRepeats; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

void runOne(const QString& engine, int n) {
    ScratchDb scratch(engine);
    Db& db = scratch.db();
    Generator(db).run(n);

    const schema::BillKind& kind = *schema::billKindByCode(QStringLiteral("CKJH"));
    const bills::BillListQuery list(kind);
    const QDate today = kToday;
    // A model over a search as the list page makes it: first rows in date order, then the footers.
    const auto shown = [&](const bills::BillSearch& search,
                           const std::function<void(SqlListModel&)>& more = {}) {
        const Select sel = list.select(db.dialect(), search);
        SqlListModel m(db, sel, kind.listColumns, QStringLiteral("BillCode"));
        m.setDefaultOrder(QStringLiteral("dDate"));
        m.reload();
        if (m.rowCount() == 0 && search.value.isEmpty()) fail(QStringLiteral("empty list"));
        if (more) more(m);
        if (list.footer(db, sel).isEmpty()) fail(QStringLiteral("no footer"));
    };
    const double scan =
        medianMs([&] { db.scalar(QStringLiteral("SELECT COUNT(*) FROM CKJH WHERE JhNote LIKE '%x%'")); });
    bills::BillSearch month = bills::BillSearch::monthOf(today);
    bills::BillSearch year = month;
    year.period = bills::yearItemPeriod(bills::YearItem::ThisYear, today, month.period);
    bills::BillSearch otherMonth = year;
    // The month before: inside the history whatever N is.
    otherMonth.period = bills::monthItemPeriod(today.month() - 1, year.period);
    bills::BillSearch search = year;
    search.field = QStringLiteral("TheUnit");
    search.value = QStringLiteral("单位12");

    QStringList fields{engine, QString::number(n), QString::number(scan, 'f', 2)};
    {
        // The first open in the process: nothing prepared, nothing read yet.
        QElapsedTimer cold;
        cold.start();
        shown(month);
        fields << QString::number(cold.nsecsElapsed() / 1e6, 'f', 2);
    }
    fields << QString::number(medianMs([&] { shown(month); }), 'f', 2);
    fields << QString::number(medianMs([&] { shown(year); }), 'f', 2);
    fields << QString::number(medianMs([&] { shown(otherMonth); }), 'f', 2);
    fields << QString::number(medianMs([&] { shown(search); }), 'f', 2);
    {
        SqlListModel m(db, list.select(db.dialect(), year), kind.listColumns, QStringLiteral("BillCode"));
        m.setDefaultOrder(QStringLiteral("dDate"));
        m.reload();
        const int money = m.columnOf(QStringLiteral("BillMoney"));
        bool down = false;
        fields << QString::number(medianMs([&] {
                                      down = !down;
                                      m.sort(money, down ? Qt::DescendingOrder : Qt::AscendingOrder);
                                  }),
                                  'f', 2);
    }
    {
        const Select sel = list.select(db.dialect(), year);
        fields << QString::number(medianMs([&] {
                                      if (list.footer(db, sel).isEmpty()) fail(QStringLiteral("no footer"));
                                  }),
                                  'f', 2);
    }
    // The year's list scrolled to its last row, as the view asks for more while the user scrolls.
    fields << QString::number(medianMs([&] {
                                  SqlListModel m(db, list.select(db.dialect(), year), kind.listColumns,
                                                 QStringLiteral("BillCode"));
                                  m.setDefaultOrder(QStringLiteral("dDate"));
                                  m.reload();
                                  while (m.canFetchMore({})) m.fetchMore({});
                                  if (m.rowCount() == 0) fail(QStringLiteral("empty year"));
                              }),
                              'f', 2);

    // A 50-line bill entered, saved and audited through the entry form's controller (the audit without
    // a question, as SaveAndSh asks), then opened again as the form opens it.
    bills::BillActions actions(db, bills::numbersOn(db, [today] { return today; }));
    bills::BillContext ctx;
    ctx.db = &db;
    ctx.actions = &actions;
    ctx.op = *Operator::load(db, schema::adminOperatorCode());
    ctx.settings.SaveAndSh = true;
    ctx.settings.PriceSet = QStringLiteral("0.00");
    ctx.settings.MoneySet = QStringLiteral("0.00");
    ctx.settings.CountSet = QStringLiteral("0.");
    ctx.defaultHandler = [] { return QStringLiteral("职员1"); };
    ScriptedPrompter prompter;
    bills::EntryFlow flow(ctx, *bills::entryKind(kind.code), prompter, [today] { return today; });
    QString last;
    fields << QString::number(
        medianMs([&] {
            if (!flow.newBill()) fail(prompter.texts().join(u' '));
            flow.setPartner(PartnerChoice{QStringLiteral("K00001"), QStringLiteral("单位1贸易公司"), {}, {}});
            for (int row = 1; row <= 50; ++row) {
                flow.grid.setText(row, 1, QStringLiteral("S%1").arg(row, 5, 10, QLatin1Char('0')));
                flow.grid.setText(row, 2, QStringLiteral("商品%1").arg(row));
                flow.grid.setText(row, 6, QStringLiteral("2"));
                flow.grid.setText(row, 7, QStringLiteral("10.5"));
                flow.grid.setText(row, 8, QStringLiteral("1"));
            }
            flow.changed();
            flow.recalculate();
            if (!flow.save() || !flow.isAudited()) fail(prompter.texts().join(u' '));
            last = flow.header.billCode;
        }),
        'f', 2);
    bills::EntryFlow reopened(ctx, *bills::entryKind(kind.code), prompter, [today] { return today; });
    fields << QString::number(
        medianMs([&] {
            if (!reopened.open(bills::TOpType::otView, last) || reopened.grid.goodsRows().size() != 50)
                fail(QStringLiteral("bill not loaded"));
        }),
        'f', 2);
    fields << QString::number(peakKb());
    say(QStringLiteral("RESULT ") + fields.join(u' '));
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 4 && args.at(1) == QLatin1String("--run"))
        return guarded("bench_billlist", [&] { runOne(args.at(2), args.at(3).toInt()); });

    const auto planned = planFrom("bench_billlist", args, {20000, 100000});
    if (const int* status = std::get_if<int>(&planned)) return *status;
    say(QStringLiteral(
            "purchase-in list over N bills of each trade kind (%1 a day, 2.5 lines each); ms (median of %2) "
            "and ratio to one full scan of the header table; a 50-line bill saved+audited and opened, ms")
            .arg(kBillsPerDay)
            .arg(kRepeats));
    const QStringList ops{"month", "year", "other-month", "search", "sort", "footers", "scroll-end"};
    QString header = QStringLiteral("%1 %2 %3 %4")
                         .arg(QStringLiteral("engine"), -13)
                         .arg(QStringLiteral("N"), 7)
                         .arg(QStringLiteral("scan ms"), 8)
                         .arg(QStringLiteral("cold ms"), 8);
    for (const QString& op : ops) header += QStringLiteral(" %1").arg(op + QStringLiteral(" ms (x)"), 20);
    header += QStringLiteral(" %1 %2 %3")
                  .arg(QStringLiteral("save+audit ms"), 14)
                  .arg(QStringLiteral("open ms"), 8)
                  .arg(QStringLiteral("peak RSS MiB"), 13);
    say(header);
    // The figures of every run, by engine, for the large / small ratios below the table.
    QMap<QString, QList<QStringList>> byEngine;
    const int status = runAll(std::get<Plan>(planned), [&](const QStringList& f) {
        byEngine[f.value(1)] << f;
        const double scan = f.value(3).toDouble();
        QString line = QStringLiteral("%1 %2 %3 %4")
                           .arg(f.value(1), -13)
                           .arg(f.value(2), 7)
                           .arg(scan, 8, 'f', 2)
                           .arg(f.value(4).toDouble(), 8, 'f', 2);
        for (int i = 0; i < ops.size(); ++i) {
            const double ms = f.value(5 + i).toDouble();
            line += QStringLiteral(" %1").arg(
                QStringLiteral("%1 (%2)").arg(ms, 0, 'f', 2).arg(ms / scan, 0, 'f', 2), 20);
        }
        const int at = 5 + ops.size();
        return line + QStringLiteral(" %1 %2 %3")
                          .arg(f.value(at).toDouble(), 14, 'f', 2)
                          .arg(f.value(at + 1).toDouble(), 8, 'f', 2)
                          .arg(f.value(at + 2).toDouble() / 1024.0, 13, 'f', 1);
    });
    // History must not slow the daily lists: each time at the largest N over the time at the smallest.
    for (auto it = byEngine.cbegin(); it != byEngine.cend(); ++it) {
        if (it.value().size() < 2) continue;
        const QStringList& small = it.value().first();
        const QStringList& large = it.value().last();
        QString line =
            QStringLiteral("%1 N %2 / N %3:").arg(it.key(), -13).arg(large.value(2), small.value(2));
        const QStringList timed = QStringList{QStringLiteral("scan"), QStringLiteral("cold")} + ops;
        for (int i = 0; i < timed.size(); ++i)
            line += QStringLiteral(" %1 %2")
                        .arg(timed.at(i))
                        .arg(large.value(3 + i).toDouble() / std::max(small.value(3 + i).toDouble(), 0.001),
                             0, 'f', 2);
        say(line);
    }
    return status;
}
