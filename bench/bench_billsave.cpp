// bench_billsave: saves N goods bills of 10 lines each through the bill repository (saveNew, then
// saveEdit of each with other quantities), and the same bills with hand-written prepared statements
// doing the same inserts, updates and deletes (the floor), on SQLite and, when
// ZORVAN_TEST_PGHOST/_PGPORT/_PGUSER/_PGPASSWORD are set, on PostgreSQL. Prints bills per second of
// both for new bills and for changed bills, and their ratios (repository / floor).
//
//   bench_billsave [--sizes N,N,...] [--sqlite-only | --pg-only]
//
// Each (engine, N) runs in a child process of its own (bench_billsave --run ENGINE N), as in
// bench_posting. The repository draws its numbers on 2024-03-01 and the floor on 2024-03-02, so both
// write the same tables without sharing a series; the floor looks its largest number up through the
// unique index (a range on the day's prefix, descending, first row).
#include "BenchHarness.h"
#include "bills/BillRepository.h"
#include "schema/BillKinds.h"
#include "schema/InitialRows.h"
#include "schema/Schema.h"
#include "services/Db.h"
#include "services/Permissions.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

using namespace zv;
using namespace zvbench;

namespace {

constexpr int kLines = 10;
constexpr int kGoods = 2000;
constexpr int kPartners = 100;
constexpr int kChunk = 250;  // bills per alternation between the repository and the floor
const QDate kServiceDay(2024, 3, 1);
const QDate kFloorDay(2024, 3, 2);

// Purchase-in and sales-out bills, alternating.
const schema::BillKind& kindOf(int bill) {
    static const schema::BillKind* kinds[] = {schema::billKindByCode(QStringLiteral("CKJH")),
                                              schema::billKindByCode(QStringLiteral("SXCH"))};
    return *kinds[bill % 2];
}

QString goodsCode(int g) {
    return QStringLiteral("G%1").arg(g, 5, 10, QLatin1Char('0'));
}
QString partnerCode(int p) {
    return QStringLiteral("K%1").arg(p, 4, 10, QLatin1Char('0'));
}

// One line of a bill as both ways write it.
struct Line {
    QString spCode;
    Money qty, price, amount;
};

// The lines of bill b, or of its change (edit): the same for the repository and the floor.
std::vector<Line> linesOf(int bill, bool edit) {
    QRandomGenerator rng(static_cast<quint32>(bill * 2 + (edit ? 1 : 0)));
    std::vector<Line> out;
    while (out.size() < kLines) {
        const QString code = goodsCode(static_cast<int>(rng.bounded(kGoods)));
        if (std::any_of(out.begin(), out.end(), [&](const Line& l) { return l.spCode == code; })) continue;
        Line l;
        l.spCode = code;
        l.qty = Money::fromRaw(static_cast<qint64>(rng.bounded(1, 1000000)));
        l.price = Money::fromRaw(static_cast<qint64>(rng.bounded(1, 10000000)));
        l.amount = l.qty * l.price;
        out.push_back(l);
    }
    return out;
}

bills::BillDraft draftOf(int bill, bool edit) {
    const schema::BillKind& k = kindOf(bill);
    bills::BillDraft d;
    d.header.setDate(QStringLiteral("dDate"), kServiceDay);
    d.header.setText(QStringLiteral("UnitCode"), partnerCode(bill % kPartners));
    d.header.setText(QStringLiteral("TheUnit"), QStringLiteral("单位%1").arg(bill % kPartners));
    d.header.setText(k.handlerColumn, QStringLiteral("张三"));
    d.header.setText(k.noteColumn, edit ? QStringLiteral("改过") : QStringLiteral("备注"));
    for (const Line& l : linesOf(bill, edit)) {
        bills::BillLine line;
        line.values.setText(QStringLiteral("SpCode"), l.spCode);
        line.values.setText(QStringLiteral("SpName"), QStringLiteral("商品") + l.spCode);
        line.values.setMoney(QStringLiteral("SpQty"), l.qty);
        line.values.setMoney(QStringLiteral("SpPrice"), l.price);
        line.values.setMoney(QStringLiteral("SpMoney"), l.amount);
        d.lines << line;
    }
    return d;
}

void generate(Db& db) {
    schema::createAccountSet(db);
    WriteTransaction t(db);
    for (int g = 0; g < kGoods; ++g)
        db.exec(QStringLiteral("INSERT INTO ZlSpInfo (SpCode, SpName, SpState) VALUES (?, ?, ?)"),
                {goodsCode(g), QStringLiteral("商品%1").arg(g), QStringLiteral("启用")});
    for (int p = 0; p < kPartners; ++p)
        db.exec(QStringLiteral("INSERT INTO ZlCustom (CusCode, CusName, CusState) VALUES (?, ?, ?)"),
                {partnerCode(p), QStringLiteral("单位%1").arg(p), QStringLiteral("启用")});
    t.commit();
    if (db.type() == DbType::PostgreSQL) db.exec(QStringLiteral("ANALYZE"));
}

// The floor: for each kind the statements a save needs, prepared once and written for exactly these
// columns: the number lookup, the header insert (a taken number changes no row), the line insert run
// once per line; for a change the guarded header update, the delete of the lines and the inserts. One
// transaction per save, as the repository.
class Floor : RawStatements {
public:
    explicit Floor(Db& db) : RawStatements(db) {
        for (int i = 0; i < 2; ++i) {
            const schema::BillKind& k = kindOf(i);
            PerKind& p = kinds_[k.code];
            p.largest = prepare(
                QStringLiteral("SELECT BillCode FROM %1 WHERE BillCode >= ? AND BillCode < ? ORDER BY "
                               "BillCode DESC LIMIT 1")
                    .arg(k.headerTable));
            p.insertHeader = prepare(
                QStringLiteral(
                    "INSERT INTO %1 (BillCode, dDate, UnitCode, TheUnit, %2, %3, BillMoney, BillQty, "
                    "GetedMoney, IsSH, SHMan, OperMan, InputDate, LastDate) "
                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (BillCode) DO NOTHING")
                    .arg(k.headerTable, k.handlerColumn, k.noteColumn));
            p.updateHeader = prepare(
                QStringLiteral(
                    "UPDATE %1 SET dDate = ?, UnitCode = ?, TheUnit = ?, %2 = ?, %3 = ?, BillMoney = ?, "
                    "BillQty = ?, OperMan = ?, LastDate = ? WHERE BillCode = ? AND IsSH = 0")
                    .arg(k.headerTable, k.handlerColumn, k.noteColumn));
            p.deleteLines = prepare(QStringLiteral("DELETE FROM %1 WHERE BillCode = ?").arg(k.lineTable));
            p.insertLine = prepare(QStringLiteral("INSERT INTO %1 (BillCode, SH, SpCode, SpName, SpQty, "
                                                  "SpPrice, SpMoney) VALUES (?, ?, ?, ?, ?, ?, ?)")
                                       .arg(k.lineTable));
        }
    }

    QString saveNew(int bill) {
        const schema::BillKind& k = kindOf(bill);
        PerKind& p = kinds_[k.code];
        const std::vector<Line> lines = linesOf(bill, false);
        const QVariant now = sqlv::dateTime(QDateTime::currentDateTime());
        begin();
        const QString prefix = k.prefixes.value(0) + kFloorDay.toString(QStringLiteral("yyyyMMdd")) + u'-';
        QSqlQuery& l = run(*p.largest, {prefix + u'0', prefix + u':'});
        int serial = 1;
        if (l.next()) serial = l.value(0).toString().mid(prefix.size()).toInt() + 1;
        l.finish();
        const QString code = prefix + QStringLiteral("%1").arg(serial, 5, 10, QLatin1Char('0'));
        Money total, qty;
        for (const Line& line : lines) {
            total += line.amount;
            qty += line.qty;
        }
        if (run(*p.insertHeader,
                {code, sqlv::date(kServiceDay), partnerCode(bill % kPartners),
                 QStringLiteral("单位%1").arg(bill % kPartners), QStringLiteral("张三"),
                 QStringLiteral("备注"), sqlv::money(total), sqlv::money(qty), sqlv::money(Money()),
                 sqlv::boolean(false), QString(""), QStringLiteral("bench"), now, now})
                .numRowsAffected() != 1)
            refuse(QStringLiteral("number taken: ") + code);
        insertLines(p, code, lines);
        plain(QStringLiteral("COMMIT"));
        return code;
    }

    void saveEdit(int bill, const QString& code) {
        const schema::BillKind& k = kindOf(bill);
        PerKind& p = kinds_[k.code];
        const std::vector<Line> lines = linesOf(bill, true);
        Money total, qty;
        for (const Line& line : lines) {
            total += line.amount;
            qty += line.qty;
        }
        begin();
        if (run(*p.updateHeader,
                {sqlv::date(kServiceDay), partnerCode(bill % kPartners),
                 QStringLiteral("单位%1").arg(bill % kPartners), QStringLiteral("张三"),
                 QStringLiteral("改过"), sqlv::money(total), sqlv::money(qty), QStringLiteral("bench"),
                 sqlv::dateTime(QDateTime::currentDateTime()), code})
                .numRowsAffected() != 1)
            refuse(QStringLiteral("not a draft: ") + code);
        run(*p.deleteLines, {code});
        insertLines(p, code, lines);
        plain(QStringLiteral("COMMIT"));
    }

private:
    struct PerKind {
        std::unique_ptr<QSqlQuery> largest, insertHeader, updateHeader, deleteLines, insertLine;
    };

    void insertLines(PerKind& p, const QString& code, const std::vector<Line>& lines) {
        int sh = 0;
        for (const Line& l : lines)
            run(*p.insertLine, {code, ++sh, l.spCode, QStringLiteral("商品") + l.spCode, sqlv::money(l.qty),
                                sqlv::money(l.price), sqlv::money(l.amount)});
    }

    std::map<QString, PerKind> kinds_;
};

// Both ways saved the same drafts: their bills must agree in number, lines and totals.
void checkSame(Db& db, int n) {
    for (int i = 0; i < 2; ++i) {
        const schema::BillKind& k = kindOf(i);
        const auto totals = [&](const QDate& day) {
            const QString prefix = k.prefixes.value(0) + day.toString(QStringLiteral("yyyyMMdd")) + u'-';
            // Every bill has been changed: its note says so.
            QSqlQuery q =
                db.exec(QStringLiteral("SELECT COUNT(*), SUM(h.BillMoney), SUM(h.BillQty), "
                                       "(SELECT COUNT(*) FROM %2 l WHERE l.BillCode >= ? AND l.BillCode < ?) "
                                       "FROM %1 h WHERE h.BillCode >= ? AND h.BillCode < ? AND h.%3 = ?")
                            .arg(k.headerTable, k.lineTable, k.noteColumn),
                        {prefix + u'0', prefix + u':', prefix + u'0', prefix + u':', QStringLiteral("改过")});
            q.next();
            return QStringLiteral("%1 bills, %2, %3, %4 lines")
                .arg(q.value(0).toString(), sqlv::toMoney(q.value(1)).toString(),
                     sqlv::toMoney(q.value(2)).toString(), q.value(3).toString());
        };
        const QString service = totals(kServiceDay), floor = totals(kFloorDay);
        const QString expected = QStringLiteral("%1 bills").arg((n + 1 - i) / 2);
        if (service != floor || !service.startsWith(expected + u','))
            fail(QStringLiteral("%1: repository %2, floor %3").arg(k.code, service, floor));
    }
}

// One (engine, N): prints "RESULT engine n newRepo newFloor editRepo editFloor peakKb".
int runOne(const QString& engine, int n) {
    ScratchDb scratch(engine);
    Db* db = &scratch.db();
    return guarded("bench_billsave", [&] {
        generate(*db);
        bills::BillRepository repo(*db, bills::numbersOn(*db, [] { return kServiceDay; }));
        // The administrator: every right, checked by the repository like any operator's.
        const Operator oper{schema::adminOperatorCode(), QStringLiteral("bench"),
                            Permissions::load(*db, schema::adminOperatorCode())};
        Floor floor(*db);
        std::vector<QString> codes[2];  // [way][bill]: the numbers the bills were stored under
        codes[0].resize(n);
        codes[1].resize(n);
        // ns[way][0]: new bills, ns[way][1]: changes; way 0 the repository, 1 the floor.
        qint64 ns[2][2] = {{0, 0}, {0, 0}};
        QElapsedTimer timer;
        const auto way = [&](int w, bool edit, int first, int last) {
            timer.start();
            for (int b = first; b < last; ++b) {
                const QString kind = kindOf(b).code;
                if (w == 1) {
                    if (edit)
                        floor.saveEdit(b, codes[1][b]);
                    else
                        codes[1][b] = floor.saveNew(b);
                    continue;
                }
                const bills::SaveResult r = edit ? repo.saveEdit(kind, codes[0][b], draftOf(b, true), oper)
                                                 : repo.saveNew(kind, draftOf(b, false), oper);
                if (!r.ok()) fail(QStringLiteral("repository refused bill %1").arg(b));
                codes[0][b] = r.billCode;
            }
            ns[w][edit ? 1 : 0] += timer.nsecsElapsed();
        };
        // Chunks alternate which way goes first, so that neither gains from the other's warm caches or
        // suffers from growing files.
        for (int first = 0, chunk = 0; first < n; first += kChunk, ++chunk) {
            const int last = std::min(n, first + kChunk);
            for (const bool edit : {false, true})
                for (int i = 0; i < 2; ++i) way((chunk + i) % 2, edit, first, last);
        }
        checkSame(*db, n);
        const auto bps = [&](int w, int e) { return QString::number(n / (ns[w][e] / 1e9), 'f', 1); };
        say(QStringLiteral("RESULT %1 %2 %3 %4 %5 %6 %7")
                .arg(engine)
                .arg(n)
                .arg(bps(0, 0), bps(1, 0), bps(0, 1), bps(1, 1))
                .arg(peakKb()));
    });
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args.at(1) == QLatin1String("--run"))
        return runOne(args.at(2), args.at(3).toInt());

    const auto planned = planFrom("bench_billsave", args, {1000, 5000});
    if (const int* status = std::get_if<int>(&planned)) return *status;
    const Plan& plan = std::get<Plan>(planned);

    say(QStringLiteral("N goods bills of %1 lines (purchase-in and sales-out) saved new, then each changed; "
                       "one transaction per save")
            .arg(kLines));
    say(QStringLiteral("sqlite-nosync: the same file with synchronous=OFF, leaving the code's own work"));
    say(QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9")
            .arg(QStringLiteral("engine"), -13)
            .arg(QStringLiteral("N"), 7)
            .arg(QStringLiteral("new: repo/s"), 12)
            .arg(QStringLiteral("floor/s"), 9)
            .arg(QStringLiteral("ratio"), 6)
            .arg(QStringLiteral("change: repo/s"), 15)
            .arg(QStringLiteral("floor/s"), 9)
            .arg(QStringLiteral("ratio"), 6)
            .arg(QStringLiteral("peak RSS MiB"), 13));
    // RESULT engine n newRepo newFloor editRepo editFloor peakKb
    return runAll(plan, [](const QStringList& f) {
        const double newRepo = f.value(3).toDouble(), newFloor = f.value(4).toDouble(),
                     editRepo = f.value(5).toDouble(), editFloor = f.value(6).toDouble();
        return QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9")
            .arg(f.value(1), -13)
            .arg(f.value(2), 7)
            .arg(newRepo, 12, 'f', 0)
            .arg(newFloor, 9, 'f', 0)
            .arg(newRepo / newFloor, 6, 'f', 2)
            .arg(editRepo, 15, 'f', 0)
            .arg(editFloor, 9, 'f', 0)
            .arg(editRepo / editFloor, 6, 'f', 2)
            .arg(f.value(7).toDouble() / 1024.0, 13, 'f', 1);
    });
}
