// bench_list: the goods list on a generated account set of N goods in 200 classes (20 top-level
// classes of 9 subclasses each), on SQLite and, when ZORVAN_TEST_PGHOST/_PGPORT/_PGUSER/_PGPASSWORD
// are set, on PostgreSQL. Times what a user does on the goods page, through the list model and the
// goods page's own description, as the page does: open it (the first 50 goods by code), select a
// top-level class (the class and its subclasses), search by part of a name and by a lower-case
// mnemonic, sort by a money column, and compute the footers; the footers are timed on the same list
// without its limit of 50 (exact sums over every goods, the worst a list without a limit asks); each next to
// one full scan of ZlSpInfo in the same run (a count under a condition no index serves, so the database
// visits every row), with their ratio (target: at most 3) and the peak memory of the run (target: the same
// for every N, since only the visible rows are fetched).
//
// Two more scenarios measure the same way, each against one full scan of its own table:
//   --scenario partners  the partner page over N partners (default 20 000): open, select a type node of
//                        its tree, and search as the user types (each successive prefix of a key, the
//                        slowest keystroke shown) by part of the name, the code and the mnemonic code;
//   --scenario picker    the goods picker over N goods (default 100 000), which lists every article in
//                        use with no limit and sums the stock under it: open, select a top-level class,
//                        and search as typed by part of the name, the code, the barcode and the mnemonic,
//                        and scroll the whole list to its last row (its time, and the run's peak memory,
//                        must not grow faster than the list: rows are read after the last one shown, and
//                        only a window of them keeps its cells).
//
//   bench_list [--scenario goods|partners|picker] [--large] [--sizes N,N,...] [--sqlite-only | --pg-only]
//
// Each (engine, N) runs in a child process of its own (bench_list --run ENGINE N SCENARIO). Every figure
// is the median of 7 runs after one warm-up.
#include "BenchHarness.h"
#include "masterdata/ListPage.h"
#include "masterdata/Pickers.h"
#include "schema/Schema.h"
#include "services/Db.h"
#include "services/Select.h"
#include "services/SqlListModel.h"

#include <QElapsedTimer>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

using namespace zv;
using namespace zvbench;

namespace {

constexpr int kTopClasses = 20;
constexpr int kSubClasses = 9;
// The money columns of the goods page summed in the footer.
const QStringList kFooterColumns{QStringLiteral("SpPrice"), QStringLiteral("SpOutPrice"),
                                 QStringLiteral("SpCount")};
constexpr int kRepeats = 7;

// Ideographs and their initials, for names and mnemonic codes that look like real ones.
const QString kHanzi = QStringLiteral("红绿茶饮料果汁牛奶面包饼干糖酒水米油盐酱醋鸡鸭鱼肉纸笔本布鞋帽衣裤");
const QString kInitials = QStringLiteral("HLCYLGZNNMBBGTJSMYYJCJYYRZBBBXMYK");

void generate(Db& db, int n) {
    schema::createAccountSet(db);
    WriteTransaction t(db);
    int id = 0;
    for (int top = 1; top <= kTopClasses; ++top) {
        const int topId = ++id;
        db.exec(QStringLiteral("INSERT INTO ZlSpClass (MainID, ParentID, ClsName) VALUES (?, 0, ?)"),
                {topId, QStringLiteral("大类%1").arg(top)});
        for (int sub = 1; sub <= kSubClasses; ++sub)
            db.exec(QStringLiteral("INSERT INTO ZlSpClass (MainID, ParentID, ClsName) VALUES (?, ?, ?)"),
                    {++id, topId, QStringLiteral("小类%1-%2").arg(top).arg(sub)});
    }
    const int classes = id;
    QRandomGenerator rng(20240301);
    for (int g = 0; g < n; ++g) {
        QString name, initials;
        const int len = 2 + static_cast<int>(rng.bounded(3));
        for (int i = 0; i < len; ++i) {
            const int at = static_cast<int>(rng.bounded(kHanzi.size()));
            name += kHanzi.at(at);
            initials += kInitials.at(at);
        }
        name += QString::number(g);
        db.exec(QStringLiteral(
                    "INSERT INTO ZlSpInfo (SpCode, SpName, SpClass, SpDw, SpPrice, SpOutPrice, SpCount, "
                    "SpState, IMCode, InputDate, SpSn) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {QStringLiteral("S%1").arg(g, 6, 10, QLatin1Char('0')), name,
                 1 + static_cast<int>(rng.bounded(classes)), QStringLiteral("个"),
                 sqlv::money(Money::fromRaw(rng.bounded(1, 100000000))),
                 sqlv::money(Money::fromRaw(rng.bounded(1, 100000000))),
                 sqlv::money(Money::fromRaw(rng.bounded(0, 10000000))), QStringLiteral("启用"), initials,
                 sqlv::dateTime(QDateTime(QDate(2024, 1, 1), QTime(8, 0)).addSecs(g)),
                 QStringLiteral("69%1").arg(7919LL * g % 100000000000LL, 11, 10, QLatin1Char('0'))});
    }
    t.commit();
    if (db.type() == DbType::PostgreSQL) db.exec(QStringLiteral("ANALYZE"));
}

// The median time in milliseconds of kRepeats runs of work, after one run to warm the caches.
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

// The class and all its descendants, depth first, as the goods page selects them.
QList<int> classAndBelow(Db& db, int id) {
    QList<int> out{id};
    QSqlQuery q =
        db.exec(QStringLiteral("SELECT MainID FROM ZlSpClass WHERE ParentID = ? ORDER BY MainID"), {id});
    QList<int> children;
    while (q.next()) children << q.value(0).toInt();
    q.finish();
    for (int c : children) out << classAndBelow(db, c);
    return out;
}

void generatePartners(Db& db, int n) {
    schema::createAccountSet(db);
    WriteTransaction t(db);
    QRandomGenerator rng(20240302);
    const QStringList types{QStringLiteral("客户"), QStringLiteral("供应商"), QStringLiteral("其它")};
    for (int p = 0; p < n; ++p) {
        QString name, initials;
        const int len = 3 + static_cast<int>(rng.bounded(3));
        for (int i = 0; i < len; ++i) {
            const int at = static_cast<int>(rng.bounded(kHanzi.size()));
            name += kHanzi.at(at);
            initials += kInitials.at(at);
        }
        name += QStringLiteral("公司%1").arg(p);
        db.exec(QStringLiteral("INSERT INTO ZlCustom (CusCode, CusName, CusMan, CusPhone, CusAddr, CusType, "
                               "CusState, IMCode, YsMoney, YfMoney) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {QStringLiteral("K%1").arg(p, 6, 10, QLatin1Char('0')), name, QStringLiteral("经理"),
                 QStringLiteral("010-%1").arg(rng.bounded(10000000, 99999999)),
                 QStringLiteral("某某路%1号").arg(p), types.at(p % 3),
                 p % 10 == 9 ? QStringLiteral("停用") : QStringLiteral("启用"), initials,
                 sqlv::money(Money::fromRaw(rng.bounded(0, 10000000))), sqlv::money(Money())});
    }
    t.commit();
    if (db.type() == DbType::PostgreSQL) db.exec(QStringLiteral("ANALYZE"));
}

struct Op {
    const char* name;
    std::function<void()> work;
};

// The slowest keystroke: the key typed one character at a time, each list timed as a median.
double slowestKeystrokeMs(const QString& key, const std::function<void(const QString&)>& listFor) {
    double worst = 0;
    for (int i = 1; i <= key.size(); ++i) worst = std::max(worst, medianMs([&] { listFor(key.left(i)); }));
    return worst;
}

void runPartners(const QString& engine, int n) {
    ScratchDb scratch(engine);
    Db& db = scratch.db();
    generatePartners(db, n);
    const ListPageDef& page = partnerListPage();
    const auto newModel = [&] {
        auto m = std::make_unique<SqlListModel>(db, page.select(db.dialect()), page.columns, page.key);
        m->setRowLimit(page.rowLimit);
        m->setDefaultOrder(page.orderBy, page.order);
        m->setSumFields(page.footerSums);
        return m;
    };
    const auto shown = [&](SqlListModel& m) {
        if (m.rowCount() == 0) fail(QStringLiteral("a list came out empty"));
        for (const QString& field : page.footerSums)
            if (!m.columnSum(m.columnOf(field))) fail(QStringLiteral("no sum: ") + m.lastError());
    };
    const double scan = medianMs([&] {
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM ZlCustom WHERE CusNote = ?"),
                  {QStringLiteral("无此备注")});
    });
    std::unique_ptr<SqlListModel> list = newModel();
    list->reload();
    // Each keystroke lists what the search bar's field contains so far.
    const auto searchBy = [&](const QString& field) {
        return [&, field](const QString& typed) {
            list->setConditions([field, typed](Select& s) { applySearch(s, field, typed, false); });
            shown(*list);
        };
    };
    QStringList fields{engine, QString::number(n), QString::number(scan, 'f', 2)};
    fields << QString::number(medianMs([&] {
                                  auto m = newModel();
                                  m->reload();
                                  shown(*m);
                              }),
                              'f', 2);
    fields << QString::number(medianMs([&] {
                                  list->setConditions([](Select& s) {
                                      s.equals(QStringLiteral("CusType"), QStringLiteral("供应商"));
                                  });
                                  shown(*list);
                              }),
                              'f', 2);
    // A name near the end of the table, its code and its mnemonic, typed a character at a time.
    const int probe = n - n / 7;
    QSqlQuery q = db.exec(QStringLiteral("SELECT CusName, CusCode, IMCode FROM ZlCustom WHERE CusCode = ?"),
                          {QStringLiteral("K%1").arg(probe, 6, 10, QLatin1Char('0'))});
    if (!q.next()) fail(QStringLiteral("no probe partner"));
    const QString name = q.value(0).toString().right(6), code = q.value(1).toString(),
                  im = q.value(2).toString();
    q.finish();
    fields << QString::number(slowestKeystrokeMs(name, searchBy(QStringLiteral("CusName"))), 'f', 2);
    fields << QString::number(slowestKeystrokeMs(code.mid(1), searchBy(QStringLiteral("CusCode"))), 'f', 2);
    fields << QString::number(slowestKeystrokeMs(im.toLower(), searchBy(QStringLiteral("IMCode"))), 'f', 2);
    fields << QString::number(peakKb());
    say(QStringLiteral("RESULT ") + fields.join(u' '));
}

void runPicker(const QString& engine, int n) {
    ScratchDb scratch(engine);
    Db& db = scratch.db();
    generate(db, n);
    const QString stock = QStringLiteral("SpCount");
    const auto newModel = [&] {
        auto m = std::make_unique<SqlListModel>(db, masterdata::goodsPickerSelect(db.dialect()),
                                                masterdata::goodsPickerColumns(), QStringLiteral("SpCode"));
        m->setDefaultOrder(QStringLiteral("SpCode"));
        return m;
    };
    // What the picker shows after each step: the first screen and the stock footer.
    const auto shown = [&](SqlListModel& m) {
        if (m.rowCount() == 0) fail(QStringLiteral("a list came out empty"));
        if (!m.columnSum(m.columnOf(stock))) fail(QStringLiteral("no sum: ") + m.lastError());
    };
    const double scan = medianMs([&] {
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM ZlSpInfo WHERE SpNote = ?"),
                  {QStringLiteral("无此备注")});
    });
    const QList<int> cls = classAndBelow(db, 1);
    std::unique_ptr<SqlListModel> picker = newModel();
    picker->setConditions(masterdata::goodsInUse());
    const auto searchFor = [&](const QString& typed) {
        picker->setConditions(masterdata::goodsSearch(typed));
        shown(*picker);
    };
    QStringList fields{engine, QString::number(n), QString::number(scan, 'f', 2)};
    fields << QString::number(medianMs([&] {
                                  auto m = newModel();
                                  m->setConditions(masterdata::goodsInUse());
                                  shown(*m);
                              }),
                              'f', 2);
    fields << QString::number(medianMs([&] {
                                  picker->setConditions(masterdata::goodsInClasses(cls));
                                  shown(*picker);
                              }),
                              'f', 2);
    const int probe = n - n / 7;
    QSqlQuery q =
        db.exec(QStringLiteral("SELECT SpName, SpCode, SpSn, IMCode FROM ZlSpInfo WHERE SpCode = ?"),
                {QStringLiteral("S%1").arg(probe, 6, 10, QLatin1Char('0'))});
    if (!q.next()) fail(QStringLiteral("no probe article"));
    const QString name = q.value(0).toString(), code = q.value(1).toString(), sn = q.value(2).toString(),
                  im = q.value(3).toString();
    q.finish();
    fields << QString::number(slowestKeystrokeMs(name.right(5), searchFor), 'f', 2);
    fields << QString::number(slowestKeystrokeMs(code.mid(1), searchFor), 'f', 2);
    fields << QString::number(slowestKeystrokeMs(sn.right(6), searchFor), 'f', 2);
    fields << QString::number(slowestKeystrokeMs(im.toLower(), searchFor), 'f', 2);
    // The whole list scrolled to its last row (End in the grid), reading every cell on the way as a view
    // paints it; last, so that the peak memory shows what a list of every article holds.
    fields << QString::number(medianMs([&] {
                                  auto m = newModel();
                                  m->setConditions(masterdata::goodsInUse());
                                  const int name = m->columnOf(QStringLiteral("SpName"));
                                  for (int r = 0;; ++r) {
                                      if (r >= m->rowCount()) {
                                          if (!m->canFetchMore(QModelIndex())) break;
                                          m->fetchMore(QModelIndex());
                                      }
                                      if (r < m->rowCount() && !m->data(m->index(r, name)).isValid())
                                          fail(QStringLiteral("an empty cell while scrolling"));
                                  }
                                  if (m->rowCount() < n / 2) fail(QStringLiteral("the scroll stopped early"));
                              }),
                              'f', 2);
    fields << QString::number(peakKb());
    say(QStringLiteral("RESULT ") + fields.join(u' '));
}

void runOne(const QString& engine, int n) {
    ScratchDb scratch(engine);
    Db& db = scratch.db();
    generate(db, n);

    const ListPageDef& goods = goodsListPage();
    const auto newModel = [&](int rowLimit) {
        auto m = std::make_unique<SqlListModel>(db, goods.select(db.dialect()), goods.columns, goods.key);
        m->setRowLimit(rowLimit);
        m->setDefaultOrder(goods.orderBy, goods.order);
        m->setSumFields(goods.footerSums);
        return m;
    };
    // Each step leaves the model as the page would show it; a step that shows no rows is a fault.
    const auto shown = [&](SqlListModel& m) {
        if (m.rowCount() == 0) fail(QStringLiteral("a list came out empty"));
    };
    const auto searched = [&](const QString& field, const QString& text) {
        return Conditions([field, text](Select& s) { applySearch(s, field, text, false); });
    };

    const double scan = medianMs([&] {
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM ZlSpInfo WHERE SpNote = ?"),
                  {QStringLiteral("无此备注")});
    });
    const QList<int> cls = classAndBelow(db, 1);
    std::unique_ptr<SqlListModel> page = newModel(goods.rowLimit);
    page->reload();
    const std::vector<Op> ops{
        {"open",
         [&] {
             auto m = newModel(goods.rowLimit);
             m->reload();
             shown(*m);
         }},
        {"class",
         [&] {
             page->setConditions([&cls](Select& s) { s.in(QStringLiteral("SpClass"), cls); });
             shown(*page);
         }},
        {"name",
         [&] {
             page->setConditions(searched(QStringLiteral("SpName"), QStringLiteral("茶饮")));
             shown(*page);
         }},
        {"mnemonic",
         [&] {
             page->setConditions(searched(QStringLiteral("IMCode"), QStringLiteral("cy")));
             shown(*page);
         }},
        {"sort-money",
         [&] {
             page->setConditions({});
             page->sort(page->columnOf(QStringLiteral("SpPrice")), Qt::DescendingOrder);
             shown(*page);
         }},
        {"footers",
         [&] {
             auto m = newModel(0);
             m->setSumFields(kFooterColumns);
             m->reload();
             for (const QString& field : kFooterColumns)
                 if (!m->columnSum(m->columnOf(field))) fail(QStringLiteral("no sum: ") + m->lastError());
         }},
    };
    QStringList fields{engine, QString::number(n), QString::number(scan, 'f', 2)};
    for (const Op& op : ops) fields << QString::number(medianMs(op.work), 'f', 2);
    fields << QString::number(peakKb());
    say(QStringLiteral("RESULT ") + fields.join(u' '));
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    if (args.size() >= 4 && args.at(1) == QLatin1String("--run")) {
        const QString scenario = args.value(4, QStringLiteral("goods"));
        return guarded("bench_list", [&] {
            if (scenario == QLatin1String("partners"))
                runPartners(args.at(2), args.at(3).toInt());
            else if (scenario == QLatin1String("picker"))
                runPicker(args.at(2), args.at(3).toInt());
            else
                runOne(args.at(2), args.at(3).toInt());
        });
    }

    QString scenario = QStringLiteral("goods");
    if (const qsizetype at = args.indexOf(QStringLiteral("--scenario")); at > 0 && at + 1 < args.size()) {
        scenario = args.at(at + 1);
        args.remove(at, 2);
    }
    if (scenario == QLatin1String("partners") || scenario == QLatin1String("picker")) {
        const bool partners = scenario == QLatin1String("partners");
        const auto planned = planFrom("bench_list", args, {partners ? 20000 : 100000});
        if (const int* status = std::get_if<int>(&planned)) return *status;
        const QStringList ops =
            partners ? QStringList{"open", "type-node", "name-typed", "code-typed", "mnemonic-typed"}
                     : QStringList{"open",          "class",          "name-typed", "code-typed",
                                   "barcode-typed", "mnemonic-typed", "scroll-end"};
        say(partners
                ? QStringLiteral("partner page over N partners; ms (median of %1, a search its slowest "
                                 "keystroke) and ratio to one full scan")
                      .arg(kRepeats)
                : QStringLiteral("goods picker over N goods, no row limit, stock footer; ms (median of %1, a "
                                 "search its slowest keystroke) and ratio to one full scan")
                      .arg(kRepeats));
        QString header = QStringLiteral("%1 %2 %3")
                             .arg(QStringLiteral("engine"), -13)
                             .arg(QStringLiteral("N"), 7)
                             .arg(QStringLiteral("scan ms"), 8);
        for (const QString& op : ops) header += QStringLiteral(" %1").arg(op + QStringLiteral(" ms (x)"), 22);
        say(header + QStringLiteral(" %1").arg(QStringLiteral("peak RSS MiB"), 13));
        return runAll(
            std::get<Plan>(planned),
            [&](const QStringList& f) {
                const double scan = f.value(3).toDouble();
                QString line =
                    QStringLiteral("%1 %2 %3").arg(f.value(1), -13).arg(f.value(2), 7).arg(scan, 8, 'f', 2);
                for (int i = 0; i < ops.size(); ++i) {
                    const double ms = f.value(4 + i).toDouble();
                    line += QStringLiteral(" %1").arg(
                        QStringLiteral("%1 (%2)").arg(ms, 0, 'f', 2).arg(ms / scan, 0, 'f', 2), 22);
                }
                return line +
                       QStringLiteral(" %1").arg(f.value(4 + ops.size()).toDouble() / 1024.0, 13, 'f', 1);
            },
            {scenario});
    }

    const auto planned = planFrom("bench_list", args, {10000, 100000}, 300000);
    if (const int* status = std::get_if<int>(&planned)) return *status;
    const Plan& plan = std::get<Plan>(planned);

    say(QStringLiteral("goods list over N goods in %1 classes; ms (median of %2) and ratio to one full scan")
            .arg(kTopClasses * (kSubClasses + 1))
            .arg(kRepeats));
    const QStringList ops{"open", "class", "name", "mnemonic", "sort-money", "footers"};
    QString header = QStringLiteral("%1 %2 %3")
                         .arg(QStringLiteral("engine"), -13)
                         .arg(QStringLiteral("N"), 7)
                         .arg(QStringLiteral("scan ms"), 8);
    for (const QString& op : ops) header += QStringLiteral(" %1").arg(op + QStringLiteral(" ms (x)"), 18);
    say(header + QStringLiteral(" %1").arg(QStringLiteral("peak RSS MiB"), 13));
    // RESULT engine n scan op1 .. op6 peakKb
    return runAll(plan, [&](const QStringList& f) {
        const double scan = f.value(3).toDouble();
        QString line =
            QStringLiteral("%1 %2 %3").arg(f.value(1), -13).arg(f.value(2), 7).arg(scan, 8, 'f', 2);
        for (int i = 0; i < ops.size(); ++i) {
            const double ms = f.value(4 + i).toDouble();
            line += QStringLiteral(" %1").arg(
                QStringLiteral("%1 (%2)").arg(ms, 0, 'f', 2).arg(ms / scan, 0, 'f', 2), 18);
        }
        return line + QStringLiteral(" %1").arg(f.value(4 + ops.size()).toDouble() / 1024.0, 13, 'f', 1);
    });
}
