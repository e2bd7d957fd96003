// bench_settle: receipts over a customer with many sales bills. The set holds N audited sales-out bills
// of customer K0000 (one in 25 not fully settled) and as many of 99 other customers. Two measurements:
//   - the bill selection (openBills) of K0000 against one scan of all K0000's sales bills by the
//     partner's index (the floor): the selection may take at most 3 times the scan;
//   - receipts settling 50 of K0000's open bills each, saved and audited through the bill-actions
//     service, against hand-written prepared statements doing the same inserts and updates (the floor):
//     the service should reach at least 0.8 of the floor's receipts per second.
// On SQLite and, when ZORVAN_TEST_PGHOST/_PGPORT/_PGUSER/_PGPASSWORD are set, on PostgreSQL.
//
//   bench_settle [--sizes N,N,...] [--sqlite-only | --pg-only]
#include "BenchHarness.h"
#include "bills/BillActions.h"
#include "bills/EntrySettlement.h"
#include "schema/InitialRows.h"
#include "schema/Schema.h"
#include "schema/Settlement.h"
#include "services/Db.h"
#include "services/Permissions.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <cstdio>

using namespace zv;
using namespace zvbench;

namespace {

constexpr int kPartners = 100;
constexpr int kOpenEvery = 25;
constexpr int kLinesPerReceipt = 50;
constexpr int kReceipts = 20;  // per way and round
constexpr int kSelections = 5;
const QString kCustomer = QStringLiteral("K0000");

QString partnerCode(int p) {
    return QStringLiteral("K%1").arg(p, 4, 10, QLatin1Char('0'));
}
QString saleCode(int partner, int b) {
    return QStringLiteral("SX.P%1-%2").arg(partner, 3, 10, QLatin1Char('0')).arg(b, 7, 10, QLatin1Char('0'));
}

// N bills of K0000 and N spread over the other customers, headers only (the selection and the
// settlement read and change headers alone): 1000.0000 with a discount of 10, settled in full except
// every 25th bill of each customer.
void generate(Db& db, int n) {
    schema::createAccountSet(db);
    {
        WriteTransaction t(db);
        for (int p = 0; p < kPartners; ++p)
            db.exec(QStringLiteral("INSERT INTO ZlCustom (CusCode, CusName, CusState) VALUES (?, ?, ?)"),
                    {partnerCode(p), QStringLiteral("单位%1").arg(p), QStringLiteral("启用")});
        db.exec(QStringLiteral("INSERT INTO ZlBank (iID, BankName, BankCode) VALUES (1, '帐户1', '62221')"));
        t.commit();
    }
    auto q = std::make_unique<QSqlQuery>(db.handle());
    if (!q->prepare(
            QStringLiteral("INSERT INTO SXCH (BillCode, dDate, UnitCode, TheUnit, BillMoney, NotGetMoney, "
                           "GetedMoney, IsSH, SHMan, OperMan) VALUES (?, ?, ?, ?, ?, ?, ?, 1, 'bench', "
                           "'bench')")))
        fail(q->lastError().text());
    const Money amount = Money::fromUnits(1000), discount = Money::fromUnits(10);
    const auto insert = [&](int partner, int b) {
        const bool open = b % kOpenEvery == 0;
        const QVariantList binds{saleCode(partner, b),
                                 sqlv::date(QDate(2024, 1, 1).addDays(b % 365)),
                                 partnerCode(partner),
                                 QStringLiteral("单位%1").arg(partner),
                                 sqlv::money(amount),
                                 sqlv::money(discount),
                                 sqlv::money(open ? Money() : amount - discount)};
        for (int i = 0; i < binds.size(); ++i) q->bindValue(i, binds.at(i));
        if (!q->exec()) fail(q->lastError().text());
    };
    for (int first = 0; first < 2 * n; first += 5000) {
        WriteTransaction batch(db);
        for (int i = first; i < std::min(2 * n, first + 5000); ++i) {
            if (i < n)
                insert(0, i);
            else
                insert(1 + (i - n) % (kPartners - 1), (i - n) / (kPartners - 1));
        }
        batch.commit();
    }
    q.reset();
    if (db.type() == DbType::PostgreSQL) db.exec(QStringLiteral("ANALYZE"));
}

// The floor of a receipt: its header and lines inserted, then its audit (state, each bill's settled
// amount in number order, the account) in a second transaction, as the service does, with statements
// written for exactly this kind and prepared once.
class Floor : RawStatements {
public:
    explicit Floor(Db& db) : RawStatements(db) {
        header_ = prepare(QStringLiteral(
            "INSERT INTO SXSK (BillCode, dDate, SKMan, UnitCode, TheUnit, BankID, BankName, BankCode, "
            "GetedMoney, "
            "IFYS, IsSH, OperMan) VALUES (?, ?, 'bench', ?, ?, 1, '帐户1', '62221', ?, ?, ?, 'bench')"));
        QString values;
        for (int l = 0; l < kLinesPerReceipt; ++l)
            values += (l ? QStringLiteral(",") : QString()) + QStringLiteral("(?,?,?,'销售出货单',?)");
        lines_ = prepare(
            QStringLiteral("INSERT INTO SXSK_2 (BillCode, SH, BusBillCode, BillType, ThisGet) VALUES ") +
            values);
        lock_ = prepare(QStringLiteral(
            "UPDATE SXCH SET GetedMoney = GetedMoney + ? WHERE BillCode = ? AND IsSH = ? AND UnitCode = ?"));
        state_ =
            prepare(QStringLiteral("UPDATE SXSK SET IsSH = ?, SHMan = ? WHERE BillCode = ? AND IsSH = ?"));
        bank_ = prepare(QStringLiteral("UPDATE ZlBank SET BankMoney = BankMoney + ? WHERE iID = ?"));
    }

    void receipt(const QString& code, const QStringList& bills, Money each) {
        const QVariant yes = sqlv::boolean(true), no = sqlv::boolean(false);
        begin();
        run(*header_, {code, sqlv::date(QDate(2024, 3, 1)), kCustomer, QStringLiteral("单位0"),
                       sqlv::money(each * Money::fromUnits(bills.size())), no, no});
        // Saving holds the bills it names as the service does: a relative update by 0 of each.
        for (const QString& b : bills)
            if (run(*lock_, {sqlv::money(Money()), b, yes, kCustomer}).numRowsAffected() != 1) refuse(b);
        QVariantList binds;
        for (int l = 0; l < bills.size(); ++l) binds << code << (l + 1) << bills.at(l) << sqlv::money(each);
        run(*lines_, binds);
        plain(QStringLiteral("COMMIT"));

        begin();
        if (run(*state_, {yes, QStringLiteral("bench"), code, no}).numRowsAffected() != 1) refuse(code);
        for (const QString& b : bills)
            if (run(*lock_, {sqlv::money(each), b, yes, kCustomer}).numRowsAffected() != 1) refuse(b);
        run(*bank_, {sqlv::money(each * Money::fromUnits(bills.size())), 1});
        plain(QStringLiteral("COMMIT"));
    }

private:
    std::unique_ptr<QSqlQuery> header_, lines_, lock_, state_, bank_;
};

// One (engine, N): prints "RESULT engine n selectionMs scanMs serviceReceiptsPerSecond floorPerSecond
// peakKb".
int runOne(const QString& engine, int n) {
    ScratchDb scratch(engine);
    Db* db = &scratch.db();
    return guarded("bench_settle", [&] {
        if (n < kOpenEvery * kLinesPerReceipt)
            fail(QStringLiteral("N must be at least %1: a receipt settles %2 different open bills")
                     .arg(kOpenEvery * kLinesPerReceipt)
                     .arg(kLinesPerReceipt));
        generate(*db, n);
        const schema::SettlementSide& side = *schema::settlementSide(QStringLiteral("SXSK"));

        // The selection against one scan of the customer's bills.
        QElapsedTimer timer;
        qint64 selectionNs = 0, scanNs = 0;
        qsizetype offered = 0;
        for (int i = 0; i < kSelections; ++i) {
            timer.start();
            offered = bills::openBills(*db, side, kCustomer).size();
            selectionNs += timer.nsecsElapsed();
            timer.start();
            QSqlQuery q =
                db->exec(QStringLiteral("SELECT BillCode, dDate, UnitCode, TheUnit, SXMan, BillMoney, "
                                        "NotGetMoney, GetedMoney, SxNote FROM SXCH WHERE UnitCode = ?"),
                         {kCustomer});
            int rows = 0;
            while (q.next()) ++rows;
            scanNs += timer.nsecsElapsed();
            if (rows != n) fail(QStringLiteral("scan read %1 rows").arg(rows));
        }
        if (offered != (n + kOpenEvery - 1) / kOpenEvery)
            fail(QStringLiteral("offered %1 bills").arg(offered));

        // Receipts of 50 lines: the service and the floor take turns over the open bills.
        QStringList open;
        for (int b = 0; b < n; b += kOpenEvery) open << saleCode(0, b);
        bills::BillActions actions(*db, bills::numbersOn(*db, [] { return QDate(2024, 3, 1); }));
        const Operator oper{schema::adminOperatorCode(), QStringLiteral("bench"),
                            Permissions::load(*db, schema::adminOperatorCode())};
        Floor floor(*db);
        const Money each = Money::fromRaw(1);  // 0.0001: the bills stay open
        qint64 ns[2] = {0, 0};
        int serial = 0, at = 0, lines = 0;
        const auto take = [&] {
            QStringList bills;
            for (int l = 0; l < kLinesPerReceipt; ++l) bills << open.at((at++) % open.size());
            bills.removeDuplicates();
            lines += bills.size();
            return bills;
        };
        for (int round = 0; round < 2; ++round)
            for (int w0 = 0; w0 < 2; ++w0) {
                const int w = (round + w0) % 2;
                timer.start();
                for (int r = 0; r < kReceipts; ++r) {
                    const QStringList bills = take();
                    if (w == 1) {
                        floor.receipt(QStringLiteral("SK.FLOOR-%1").arg(++serial, 6, 10, QLatin1Char('0')),
                                      bills, each);
                        continue;
                    }
                    bills::BillDraft d;
                    d.header.setDate(QStringLiteral("dDate"), QDate(2024, 3, 1));
                    d.header.setText(QStringLiteral("SKMan"), QStringLiteral("bench"));
                    d.header.setText(QStringLiteral("UnitCode"), kCustomer);
                    d.header.setText(QStringLiteral("TheUnit"), QStringLiteral("单位0"));
                    d.header.setInteger(QStringLiteral("BankID"), 1);
                    for (int l = 0; l < bills.size(); ++l) {
                        bills::BillLine line;
                        line.sh = l + 1;
                        line.values.setText(QStringLiteral("BusBillCode"), bills.at(l));
                        line.values.setMoney(QStringLiteral("ThisGet"), each);
                        d.lines << line;
                    }
                    const bills::ActionResult saved = actions.add(oper, QStringLiteral("SXSK"), d);
                    if (!saved.ok()) fail(QStringLiteral("save refused: ") + saved.text());
                    const bills::ActionResult audited =
                        actions.audit(oper, QStringLiteral("SXSK"), saved.billCode);
                    if (!audited.ok()) fail(QStringLiteral("audit refused: ") + audited.text());
                }
                ns[w] += timer.nsecsElapsed();
            }
        // Both ways moved the account by what they settled: 0.0001 a line.
        const Money expected = each * Money::fromUnits(lines);
        if (sqlv::toMoney(db->scalar(QStringLiteral("SELECT BankMoney FROM ZlBank WHERE iID = 1"))) !=
            expected)
            fail(QStringLiteral("the account does not hold what the receipts settled"));
        const auto perSecond = [&](int w) { return QString::number(2 * kReceipts / (ns[w] / 1e9), 'f', 1); };
        say(QStringLiteral("RESULT %1 %2 %3 %4 %5 %6 %7")
                .arg(engine)
                .arg(n)
                .arg(selectionNs / 1e6 / kSelections, 0, 'f', 2)
                .arg(scanNs / 1e6 / kSelections, 0, 'f', 2)
                .arg(perSecond(0), perSecond(1))
                .arg(peakKb()));
    });
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args.at(1) == QLatin1String("--run"))
        return runOne(args.at(2), args.at(3).toInt());

    const auto planned = planFrom("bench_settle", args, {50000});
    if (const int* status = std::get_if<int>(&planned)) return *status;
    const Plan& plan = std::get<Plan>(planned);

    say(QStringLiteral("N audited sales bills of one customer (one in %1 open) and N of %2 others; the "
                       "selection against one scan of the customer's bills (target: ratio <= 3); receipts of "
                       "%3 lines saved and audited against hand-written SQL (target: ratio >= 0.8)")
            .arg(kOpenEvery)
            .arg(kPartners - 1)
            .arg(kLinesPerReceipt));
    say(QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9")
            .arg(QStringLiteral("engine"), -13)
            .arg(QStringLiteral("N"), 7)
            .arg(QStringLiteral("select ms"), 10)
            .arg(QStringLiteral("scan ms"), 8)
            .arg(QStringLiteral("ratio"), 6)
            .arg(QStringLiteral("receipts/s"), 11)
            .arg(QStringLiteral("floor/s"), 8)
            .arg(QStringLiteral("ratio"), 6)
            .arg(QStringLiteral("peak RSS MiB"), 13));
    return runAll(plan, [](const QStringList& f) {
        const double sel = f.value(3).toDouble(), scan = f.value(4).toDouble();
        const double service = f.value(5).toDouble(), floorRate = f.value(6).toDouble();
        return QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9")
            .arg(f.value(1), -13)
            .arg(f.value(2), 7)
            .arg(sel, 10, 'f', 2)
            .arg(scan, 8, 'f', 2)
            .arg(sel / scan, 6, 'f', 2)
            .arg(service, 11, 'f', 1)
            .arg(floorRate, 8, 'f', 1)
            .arg(service / floorRate, 6, 'f', 2)
            .arg(f.value(7).toDouble() / 1024.0, 13, 'f', 1);
    });
}
