// bench_posting: audits and reverse-audits N goods bills of 10 lines each through the posting service,
// and the same bills with hand-written prepared statements doing the same row changes (the floor), on
// SQLite and, when ZORVAN_TEST_PGHOST/_PGPORT/_PGUSER/_PGPASSWORD are set, on PostgreSQL. Prints bills
// per second of both, their ratio (target: at least 0.8), the ratio of a caller that makes a new
// service for every posting (the connection keeps the prepared statements, so it should not lose), and
// the peak memory of each run (target: flat as N grows). The row sqlite-nosync repeats the SQLite run
// with synchronous=OFF: without the waits for the disk, the ratio shows what the service's own code
// costs.
//
//   bench_posting [--large] [--sizes N,N,...] [--sqlite-only | --pg-only]
//
// Each (engine, N) runs in a child process of its own (bench_posting --run ENGINE N), so that its peak
// resident size (getrusage ru_maxrss) belongs to that run alone.
#include "BenchHarness.h"
#include "bills/PostingService.h"
#include "bills/Recount.h"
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
#include <optional>
#include <stdexcept>
#include <vector>

using namespace zv;
using namespace zvbench;

namespace {

constexpr int kLines = 10;
constexpr int kGoods = 2000;
constexpr int kPartners = 100;
constexpr int kChunk = 250;  // bills per alternation between the service and the floor

// The kinds of the run: purchase-in moves stock and cost, sales-out stock only, and the reverse
// audit of each looks for payments or receipts that name it.
struct Kind {
    const char* code;
    const char* header;
    const char* lines;
    const char* prefix;
    const char* settlingLines;  // the receipt or payment lines that block its reverse audit
    int countSign;
    bool cost;
};
constexpr Kind kKinds[] = {
    {"CKJH", "CKJH", "CKJH_2", "JH.", "JHFK_2", +1, true},
    {"SXCH", "SXCH", "SXCH_2", "SX.", "SXSK_2", -1, false},
};

const Kind& kindOf(int bill) {
    return kKinds[bill % 2];
}
QString codeOf(int bill) {
    return QStringLiteral("%1B%2").arg(QLatin1String(kindOf(bill).prefix)).arg(bill, 7, 10, QLatin1Char('0'));
}
QString goodsCode(int g) {
    return QStringLiteral("G%1").arg(g, 5, 10, QLatin1Char('0'));
}

// Goods, partners, two fund accounts and n draft bills, written in batches; nothing is kept in memory.
void generate(Db& db, int n) {
    schema::createAccountSet(db);
    WriteTransaction t(db);
    for (int g = 0; g < kGoods; ++g)
        db.exec(QStringLiteral("INSERT INTO ZlSpInfo (SpCode, SpName, SpState) VALUES (?, ?, ?)"),
                {goodsCode(g), QStringLiteral("商品%1").arg(g), QStringLiteral("启用")});
    for (int p = 0; p < kPartners; ++p)
        db.exec(QStringLiteral("INSERT INTO ZlCustom (CusCode, CusName, CusState) VALUES (?, ?, ?)"),
                {QStringLiteral("K%1").arg(p, 4, 10, QLatin1Char('0')), QStringLiteral("单位%1").arg(p),
                 QStringLiteral("启用")});
    for (int id : {1, 2})
        db.exec(QStringLiteral("INSERT INTO ZlBank (iID, BankName, BankCode) VALUES (?, ?, ?)"),
                {id, QStringLiteral("帐户%1").arg(id), QStringLiteral("6222%1").arg(id)});
    t.commit();

    QRandomGenerator rng(20240301);
    std::map<QString, std::unique_ptr<QSqlQuery>> inserts;
    const auto prepared = [&](const QString& sql) -> QSqlQuery& {
        auto& q = inserts[sql];
        if (!q) {
            q = std::make_unique<QSqlQuery>(db.handle());
            if (!q->prepare(sql)) fail(q->lastError().text());
        }
        return *q;
    };
    QString lineValues;
    for (int l = 0; l < kLines; ++l)
        lineValues += (l ? QStringLiteral(",") : QString()) + QStringLiteral("(?,?,?,?,?,?)");
    for (int first = 0; first < n; first += 1000) {
        WriteTransaction batch(db);
        for (int b = first; b < std::min(n, first + 1000); ++b) {
            const Kind& k = kindOf(b);
            const QString code = codeOf(b);
            QSqlQuery& h =
                prepared(QStringLiteral(
                             "INSERT INTO %1 (BillCode, dDate, UnitCode, BillMoney, BillQty, IsSH, OperMan) "
                             "VALUES (?, ?, ?, ?, ?, 0, ?)")
                             .arg(QLatin1String(k.header)));
            std::vector<int> goods;
            while (goods.size() < kLines) {
                const int g = static_cast<int>(rng.bounded(kGoods));
                if (std::find(goods.begin(), goods.end(), g) == goods.end()) goods.push_back(g);
            }
            QVariantList lineBinds;
            Money total, qty;
            for (int l = 0; l < kLines; ++l) {
                const Money q =
                    Money::fromRaw(static_cast<qint64>(rng.bounded(1, 100000)));  // 0.0001 .. 9.9999
                const Money amount = Money::fromRaw(static_cast<qint64>(rng.bounded(1, 10000000)));
                total += amount;
                qty += q;
                lineBinds << code << (l + 1) << goodsCode(goods[l]) << sqlv::money(q) << sqlv::money(amount)
                          << sqlv::money(amount / q);
            }
            const QVariantList headerBinds{code,
                                           sqlv::date(QDate(2024, 3, 1)),
                                           QStringLiteral("K%1").arg(b % kPartners, 4, 10, QLatin1Char('0')),
                                           sqlv::money(total),
                                           sqlv::money(qty),
                                           QStringLiteral("bench")};
            for (int i = 0; i < headerBinds.size(); ++i) h.bindValue(i, headerBinds.at(i));
            if (!h.exec()) fail(h.lastError().text());
            QSqlQuery& lq =
                prepared(QStringLiteral("INSERT INTO %1 (BillCode, SH, SpCode, SpQty, SpMoney, SpPrice) "
                                        "VALUES %2")
                             .arg(QLatin1String(k.lines), lineValues));
            for (int i = 0; i < lineBinds.size(); ++i) lq.bindValue(i, lineBinds.at(i));
            if (!lq.exec()) fail(lq.lastError().text());
        }
        batch.commit();
    }
    inserts.clear();
    if (db.type() == DbType::PostgreSQL) db.exec(QStringLiteral("ANALYZE"));
}

// The floor: the same row changes as the posting service, with statements written for exactly these
// two kinds and prepared once: the guarded change of state, the reverse audit's look for receipts or
// payments naming the bill, the lines, one relative update per goods in code order, all in one
// transaction per bill.
class Floor : RawStatements {
public:
    explicit Floor(Db& db) : RawStatements(db) {
        count_ = prepare(QStringLiteral("UPDATE ZlSpInfo SET SpCount = SpCount + ? WHERE SpCode = ?"));
        cost_ =
            prepare(QStringLiteral("UPDATE ZlSpInfo SET SpCount = SpCount + ?, SpCosPrice = SpCosPrice + ?, "
                                   "SpCosQty = SpCosQty + ? WHERE SpCode = ?"));
        for (const Kind& k : kKinds) {
            PerKind& p = kinds_[QLatin1String(k.code)];
            p.state =
                prepare(QStringLiteral("UPDATE %1 SET IsSH = ?, SHMan = ? WHERE BillCode = ? AND IsSH = ?")
                            .arg(QLatin1String(k.header)));
            p.blocked = prepare(QStringLiteral("SELECT 1 FROM %1 WHERE BusBillCode = ? LIMIT 1")
                                    .arg(QLatin1String(k.settlingLines)));
            p.lines =
                prepare(QStringLiteral("SELECT SpCode, SpQty%1 FROM %2 WHERE BillCode = ?")
                            .arg(k.cost ? QStringLiteral(", SpMoney") : QString(), QLatin1String(k.lines)));
        }
    }

    void post(const Kind& k, const QString& code, bool audit) {
        PerKind& p = kinds_[QLatin1String(k.code)];
        begin();
        if (run(*p.state, {audit ? 1 : 0, QStringLiteral("bench"), code, audit ? 0 : 1}).numRowsAffected() !=
            1)
            refuse(QStringLiteral("state of ") + code);
        const int sign = audit ? 1 : -1;
        if (!audit) {
            QSqlQuery& b = run(*p.blocked, {code});
            const bool blocked = b.next();
            b.finish();
            if (blocked) refuse(QStringLiteral("settled ") + code);
        }
        struct Delta {
            qint64 qty = 0, amount = 0;
        };
        std::map<QString, Delta> byGoods;
        QSqlQuery& l = run(*p.lines, {code});
        while (l.next()) {
            Delta& d = byGoods[l.value(0).toString()];
            d.qty += l.value(1).toLongLong();
            if (k.cost) d.amount += l.value(2).toLongLong();
        }
        l.finish();
        for (const auto& [spCode, d] : byGoods) {
            const qint64 count = sign * k.countSign * d.qty;
            QSqlQuery& u = k.cost ? run(*cost_, {count, sign * d.amount, sign * d.qty, spCode})
                                  : run(*count_, {count, spCode});
            if (u.numRowsAffected() != 1) refuse(QStringLiteral("goods ") + spCode);
        }
        plain(QStringLiteral("COMMIT"));
    }

private:
    struct PerKind {
        std::unique_ptr<QSqlQuery> state, blocked, lines;
    };

    std::unique_ptr<QSqlQuery> count_, cost_;
    std::map<QString, PerKind> kinds_;
};

void checkBooks(Db& db, const char* when) {
    const QList<recount::Mismatch> found = recount::checkInvariants(db);
    if (!found.isEmpty()) fail(QStringLiteral("%1: %2").arg(QLatin1String(when), found.first().describe()));
}

// One (engine, N): prints "RESULT engine n keptBps freshBps floorBps peakKb generationSeconds".
int runOne(const QString& engine, int n) {
    ScratchDb scratch(engine);
    Db* db = &scratch.db();
    return guarded("bench_posting", [&] {
        QElapsedTimer gen;
        gen.start();
        generate(*db, n);
        const double genSeconds = gen.elapsed() / 1000.0;

        bills::PostingService kept(*db);
        // The administrator: every right, checked by the service like any operator's.
        const Operator oper{schema::adminOperatorCode(), QStringLiteral("bench"),
                            Permissions::load(*db, schema::adminOperatorCode())};
        Floor floor(*db);
        // Three ways over the same bills: the service kept for the connection (as the program keeps
        // it), a new service for every posting (as a caller that does not keep one; the prepared
        // statements stay with the connection), and the floor.
        qint64 ns[3] = {0, 0, 0};
        QElapsedTimer timer;
        const auto way = [&](int w, int first, int last, bool checkAfterAudits) {
            timer.start();
            for (const bool audit : {true, false}) {
                for (int b = first; b < last; ++b) {
                    const QString code = codeOf(b);
                    if (w == 2) {
                        floor.post(kindOf(b), code, audit);
                        continue;
                    }
                    std::optional<bills::PostingService> fresh;
                    if (w == 1) fresh.emplace(*db);
                    bills::PostingService& service = w == 1 ? *fresh : kept;
                    const QString kind = QLatin1String(kindOf(b).code);
                    const bills::PostingResult r =
                        audit ? service.audit(kind, code, oper) : service.reverse(kind, code, oper);
                    if (r != bills::PostingResult::Done) fail(QStringLiteral("service refused ") + code);
                }
                if (audit && checkAfterAudits) {
                    ns[w] += timer.nsecsElapsed();
                    checkBooks(*db, "after the audits of the first chunk");
                    timer.start();
                }
            }
            ns[w] += timer.nsecsElapsed();
        };
        // Chunks rotate which way goes first, so that none gains from another's warm caches or suffers
        // from growing files. Each way audits and then reverse-audits every bill of the chunk, so the
        // books end where they started.
        for (int first = 0, chunk = 0; first < n; first += kChunk, ++chunk) {
            const int last = std::min(n, first + kChunk);
            for (int i = 0; i < 3; ++i) way((chunk + i) % 3, first, last, chunk == 0);
        }
        checkBooks(*db, "at the end");
        if (db->scalar(QStringLiteral("SELECT COUNT(*) FROM ZlSpInfo WHERE SpCount <> 0 OR SpCosQty <> 0"))
                .toInt() != 0)
            fail(QStringLiteral("stock did not return to zero"));
        const auto bps = [&](int w) { return QString::number(n / (ns[w] / 1e9), 'f', 1); };
        say(QStringLiteral("RESULT %1 %2 %3 %4 %5 %6 %7")
                .arg(engine)
                .arg(n)
                .arg(bps(0), bps(1), bps(2))
                .arg(peakKb())
                .arg(genSeconds, 0, 'f', 1));
    });
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args.at(1) == QLatin1String("--run"))
        return runOne(args.at(2), args.at(3).toInt());

    const auto planned = planFrom("bench_posting", args, {1000, 10000}, 100000);
    if (const int* status = std::get_if<int>(&planned)) return *status;
    const Plan& plan = std::get<Plan>(planned);

    say(QStringLiteral(
            "N goods bills of %1 lines (purchase-in and sales-out) over %2 goods; a bill is its audit "
            "and its reverse audit, one transaction each")
            .arg(kLines)
            .arg(kGoods));
    say(QStringLiteral("sqlite-nosync: the same file with synchronous=OFF, leaving the code's own work"));
    say(QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
            .arg(QStringLiteral("engine"), -13)
            .arg(QStringLiteral("N"), 7)
            .arg(QStringLiteral("service bills/s"), 16)
            .arg(QStringLiteral("floor bills/s"), 14)
            .arg(QStringLiteral("ratio"), 6)
            .arg(QStringLiteral("ratio, new service per posting"), 31)
            .arg(QStringLiteral("peak RSS MiB"), 13));
    // RESULT engine n kept fresh floor peakKb genSeconds
    return runAll(plan, [](const QStringList& f) {
        const double kept = f.value(3).toDouble(), fresh = f.value(4).toDouble(),
                     floorBps = f.value(5).toDouble();
        return QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
            .arg(f.value(1), -13)
            .arg(f.value(2), 7)
            .arg(kept, 16, 'f', 0)
            .arg(floorBps, 14, 'f', 0)
            .arg(kept / floorBps, 6, 'f', 2)
            .arg(fresh / floorBps, 31, 'f', 2)
            .arg(f.value(6).toDouble() / 1024.0, 13, 'f', 1);
    });
}
