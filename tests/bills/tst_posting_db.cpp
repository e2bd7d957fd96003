// Auditing and reverse-auditing every bill kind through the posting service: the worked cases of each
// family as scenario scripts, with the books checked against the audited bills after every step; the
// recounts; a long randomised run.
#include "BillFixtures.h"
#include "TestSupport.h"
#include "bills/PostingService.h"
#include "bills/Recount.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace zv;
using namespace zv::bills;

namespace {

// post() checks that every posting returning Done writes this name into the bill header's SHMan
// column.
const QString kOperName = QStringLiteral("审核员");

// Runs a scenario script, one statement per step:
//   new NAME KIND options... [=> SaveStatus]      save a draft (see zvbills::draftOf); lines that settle
//                                                 bills name them by NAME
//   audit NAME [=> Result] / unaudit NAME [=> Result] / delete NAME [=> SaveStatus]
//                                                 Result is a PostingResult or "error" (the posting throws)
//   goods CODE count costTotal costQty | bank ID amount | settled NAME amount | ys CODE amount |
//   yf CODE amount | state NAME 0|1|-1             expectations (-1: the bill is not stored)
//   sql STATEMENT                                 a raw change ({NAME} becomes the bill's number)
//   begin / commit / rollback                     a transaction of the caller around the steps between
// After every step the books must agree with the audited bills; a refused or failed posting must leave
// the bill in its previous state.
class Script {
public:
    // The repository, posting service and operator all work on the same Db. Steps from begin to
    // commit therefore run inside the caller's transaction held in outer_.
    explicit Script(Db& db)
        : db_(db),
          repo_(db, zvbills::testNumbers(db)),
          posting_(db),
          oper_(zvbills::operatorNamed(db, kOperName)) {}

    // Empty when the step went as the script says; otherwise what went wrong.
    QString step(const QString& line) {
        QString text = line;
        QString expect;
        // Splits off the expected outcome. For example, "audit J1 => AlreadyAudited" becomes text
        // "audit J1" with expect "AlreadyAudited". Without an arrow, new and delete expect Saved,
        // and audit and unaudit expect Done.
        if (const qsizetype arrow = text.indexOf(QStringLiteral("=>")); arrow >= 0) {
            expect = text.mid(arrow + 2).trimmed();
            text = text.left(arrow).trimmed();
        }
        // Tokens are separated by spaces, so a single option or line item cannot contain one.
        const QStringList t = text.split(u' ', Qt::SkipEmptyParts);
        const QString op = t.value(0);
        QString problem;
        // Tokens from the fourth on are the draft's options and lines, passed on as written.
        if (op == QLatin1String("new"))
            problem = saveNew(t.value(1), t.value(2), t.mid(3),
                              expect.isEmpty() ? QStringLiteral("Saved") : expect);
        else if (op == QLatin1String("audit") || op == QLatin1String("unaudit"))
            problem = post(t.value(1), op == QLatin1String("audit"),
                           expect.isEmpty() ? QStringLiteral("Done") : expect);
        else if (op == QLatin1String("delete"))
            problem = remove(t.value(1), expect.isEmpty() ? QStringLiteral("Saved") : expect);
        else if (op == QLatin1String("sql"))
            db_.exec(substitute(text.mid(4)));
        else if (op == QLatin1String("begin"))
            outer_ = std::make_unique<WriteTransaction>(db_);
        else if (op == QLatin1String("commit"))
            outer_->commit();
        else if (op == QLatin1String("rollback"))
            outer_.reset();
        else
            problem = expectation(t);
        // A step's own problem is reported as is. Only a step that went as expected goes on to the
        // invariant check, which runs after every kind of step, sql and expectations included.
        if (!problem.isEmpty()) return problem;
        // Each mismatch becomes one line. An empty list joins to an empty string, which the caller
        // reads as success.
        const QList<recount::Mismatch> found = recount::checkInvariants(db_);
        QStringList lines;
        for (const auto& m : found) lines << m.describe();
        return lines.join(u'\n');
    }

private:
    // A script name maps to the bill's kind and the number the repository assigned when it saved
    // the bill.
    struct Bill {
        QString kind, code;
    };

    // Replaces each {NAME} with that bill's number, for example {K8} in an UPDATE. Braced names
    // that were never saved stay as written.
    QString substitute(QString sql) const {
        for (auto it = bills_.constBegin(); it != bills_.constEnd(); ++it)
            sql.replace(u'{' + it.key() + u'}', it.value().code);
        return sql;
    }

    QString saveNew(const QString& name, const QString& kind, const QStringList& options,
                    const QString& expect) {
        // Bill references in the options are resolved through bills_. A name not found there
        // passes through unchanged, which is how a literal bill number reaches the save.
        const BillDraft draft = zvbills::draftOf(kind, options, [this](const QString& ref) {
            return bills_.contains(ref) ? bills_.value(ref).code : ref;
        });
        const SaveResult r = repo_.saveNew(kind, draft, oper_);
        const QString got = zvbills::saveStatusName(r.status);
        if (got != expect) return QStringLiteral("save gave %1, expected %2").arg(got, expect);
        // Only a successful save registers the name. A refused save, such as one expecting
        // SettledNotAudited, leaves nothing for later steps to address.
        if (r.ok()) bills_.insert(name, {kind, r.billCode});
        return {};
    }

    QString post(const QString& name, bool audit, const QString& expect) {
        if (!bills_.contains(name)) return QStringLiteral("unknown bill ") + name;
        const Bill b = bills_.value(name);
        // The state before the posting lets a refused or failed posting be shown to have left it
        // unchanged.
        const int before = auditState(b);
        QString got;
        // Only an Error thrown by the posting counts as the result "error". Any other exception
        // ends the test.
        try {
            const PostingResult r =
                audit ? posting_.audit(b.kind, b.code, oper_) : posting_.reverse(b.kind, b.code, oper_);
            got = zvbills::resultName(r);
        } catch (const Error& e) {
            got = QStringLiteral("error");
        }
        if (got != expect) return QStringLiteral("posting gave %1, expected %2").arg(got, expect);
        const int after = auditState(b);
        // A Done audit must leave the audit column at 1, and a Done reverse at 0.
        if (got == QLatin1String("Done") && after != (audit ? 1 : 0))
            return QStringLiteral("state not changed");
        // Any result other than Done must leave the state exactly as it was.
        if (got != QLatin1String("Done") && after != before)
            return QStringLiteral("refused posting changed the state");
        // Both audit and reverse must record the operator's name in SHMan when they return Done.
        if (got == QLatin1String("Done") &&
            db_.scalar(QStringLiteral("SELECT SHMan FROM %1 WHERE BillCode = ?").arg(table(b)), {b.code})
                    .toString() != kOperName)
            return QStringLiteral("SHMan not written");
        return {};
    }

    QString remove(const QString& name, const QString& expect) {
        const Bill b = bills_.value(name);
        // Compares the save status of the removal with the expectation; the default is Saved.
        const QString got = zvbills::saveStatusName(repo_.remove(b.kind, b.code, oper_).status);
        return got == expect ? QString() : QStringLiteral("delete gave %1, expected %2").arg(got, expect);
    }

    QString expectation(const QStringList& t) {
        const QString op = t.value(0);
        // The wanted figure is parsed into Money before comparing, so "150" and a stored 150.00
        // agree.
        const auto compare = [&](const QString& what, Money stored, const QString& wanted) {
            return stored == zvbills::money(wanted)
                       ? QString()
                       : QStringLiteral("%1 is %2, expected %3").arg(what, stored.toString(), wanted);
        };
        // Expects three figures in order: count, cost total and cost quantity. The first
        // disagreement is the one reported.
        if (op == QLatin1String("goods")) {
            QSqlQuery q = db_.exec(
                QStringLiteral("SELECT SpCount, SpCosPrice, SpCosQty FROM ZlSpInfo WHERE SpCode = ?"),
                {t.value(1)});
            q.next();
            QString p = compare(QStringLiteral("SpCount"), sqlv::toMoney(q.value(0)), t.value(2));
            if (p.isEmpty()) p = compare(QStringLiteral("SpCosPrice"), sqlv::toMoney(q.value(1)), t.value(3));
            if (p.isEmpty()) p = compare(QStringLiteral("SpCosQty"), sqlv::toMoney(q.value(2)), t.value(4));
            return p;
        }
        if (op == QLatin1String("bank"))
            return compare(
                QStringLiteral("BankMoney"),
                sqlv::toMoney(db_.scalar(QStringLiteral("SELECT BankMoney FROM ZlBank WHERE iID = ?"),
                                         {t.value(1).toInt()})),
                t.value(2));
        // The column name is built from the step word, giving the receivable or payable balance of
        // the partner.
        if (op == QLatin1String("ys") || op == QLatin1String("yf"))
            return compare(
                op,
                sqlv::toMoney(db_.scalar(
                    QStringLiteral("SELECT %1Money FROM ZlCustom WHERE CusCode = ?").arg(op), {t.value(1)})),
                t.value(2));
        // Reads the amount already settled on the named bill's header.
        if (op == QLatin1String("settled")) {
            const Bill b = bills_.value(t.value(1));
            return compare(
                QStringLiteral("GetedMoney"),
                sqlv::toMoney(db_.scalar(
                    QStringLiteral("SELECT GetedMoney FROM %1 WHERE BillCode = ?").arg(table(b)), {b.code})),
                t.value(2));
        }
        // The expected value is 1 for audited, 0 for draft and -1 for a bill with no row.
        if (op == QLatin1String("state"))
            return auditState(bills_.value(t.value(1))) == t.value(2).toInt()
                       ? QString()
                       : QStringLiteral("wrong audit state");
        return QStringLiteral("unknown step ") + op;
    }

    static QString table(const Bill& b) { return schema::billKindByCode(b.kind)->headerTable; }
    // The audit column and header table come from the bill kind's schema entry. A missing row
    // gives an invalid QVariant and so -1, which is what happens after a delete or a rollback.
    int auditState(const Bill& b) {
        const schema::BillKind* k = schema::billKindByCode(b.kind);
        const QVariant v = db_.scalar(
            QStringLiteral("SELECT %1 FROM %2 WHERE BillCode = ?").arg(k->auditColumn, k->headerTable),
            {b.code});
        return v.isValid() ? v.toInt() : -1;
    }

private:
    Db& db_;
    BillRepository repo_;
    PostingService posting_;
    zv::Operator oper_;
    // Maps script names to saved bills. Names are only added, never removed, even after a delete.
    QHash<QString, Bill> bills_;
    // The caller's transaction, open from begin until commit or rollback.
    std::unique_ptr<WriteTransaction> outer_;
};

}  // namespace

class TestPosting : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    // Each call opens a new database in the shared temporary directory and loads the fixture set
    // that the scripts refer to by goods, partner and account codes.
    std::unique_ptr<Db> freshSet() {
        auto db = zvtest::openFreshDb(dir);
        zvbills::createSet(*db);
        return db;
    }

private slots:
    void scenarios_data() {
        QTest::addColumn<QStringList>("script");

        // Goods expectations are count, cost total and cost quantity. In J2, S002 gets 1.5 + 0.25
        // = 1.75 for 10.25 + 4.0001 = 14.2501. T1 returns 12 for 180 against 10 for 150, giving -2
        // and -30. After T1 is deleted, auditing it gives NotFound. J0, still audited, cannot be
        // deleted.
        QTest::newRow("purchase-in and purchase return") << QStringList{
            "new J0 CKJH unit=K002 S001:10:150",
            "audit J0",
            "goods S001 10 150 10",
            // 5 units for 100.00 on 10 / 150 / 10 give 15 / 250 / 15; the reverse restores them.
            "new J1 CKJH unit=K002 S001:5:100",
            "audit J1",
            "goods S001 15 250 15",
            "audit J1 => AlreadyAudited",
            "unaudit J1",
            "goods S001 10 150 10",
            "unaudit J1 => NotAudited",
            // Several lines, the same goods twice, quantities with decimals.
            "new J2 CKJH unit=K002 S002:1.5:10.25 S003:2:30 S002:0.25:4.0001",
            "audit J2",
            "goods S002 1.75 14.2501 1.75",
            "goods S003 2 30 2",
            // A return of 12 with 10 in stock: stock may go negative, cost falls with it.
            "new T1 CKTH unit=K002 S001:12:180",
            "audit T1",
            "goods S001 -2 -30 -2",
            "unaudit T1",
            "goods S001 10 150 10",
            "delete T1",
            "delete J0 => Audited",
            "audit T1 => NotFound",
        };
        // Sales change only the count, and the cost columns stay 0. X1 takes 5 and R1 returns 2,
        // leaving -3. Reversing X1 gives 2, and S002 goes back to 0.
        QTest::newRow("sales-out and sales return") << QStringList{
            "new X1 SXCH unit=K001 S001:5:500 S002:1:10",
            "audit X1",
            "goods S001 -5 0 0",
            "goods S002 -1 0 0",
            "new R1 SXTH unit=K001 S001:2:200",
            "audit R1",
            "goods S001 -3 0 0",
            "unaudit X1",
            "goods S001 2 0 0",
            "goods S002 0 0 0",
            "audit X1",
            "unaudit R1",
            "goods S001 -5 0 0",
        };
        // I1's two lines add 5 units for 56.00 to 10 for 100.00, giving 15 / 156 / 15. O1 takes 12
        // from 10, so the count drops to -2 while the cost stays at 100 / 10.
        QTest::newRow("other stock-in and stock-out") << QStringList{
            "new I0 SPRK S001:10:100",
            "audit I0",
            // Two lines, 2 for 20.00 and 3 for 36.00, on 10 / 100.00 / 10 give 15 / 156.00 / 15.
            "new I1 SPRK S001:2:20 S001:3:36",
            "audit I1",
            "goods S001 15 156 15",
            "unaudit I1",
            "goods S001 10 100 10",
            // Stock-out changes only the quantity.
            "new O1 SPCK S001:12:144",
            "audit O1",
            "goods S001 -2 100 10",
            "unaudit O1",
            "goods S001 10 100 10",
        };
        // P1 is saved while stock is 12, but I1 raises it to 15 before P1 is audited. The -2
        // difference then gives 13, with cost 150 / 15 untouched. P2 counts 4.5 against 0, adding
        // 4.5.
        QTest::newRow("stock-take") << QStringList{
            "new I0 SPRK S001:12:120",
            "audit I0",
            // Counted 10 against 12: -2, applied to whatever the stock is at the audit.
            "new P1 KCPD S001:10:12 S002:0:0",
            "new I1 SPRK S001:3:30",
            "audit I1",
            "audit P1",
            "goods S001 13 150 15",
            "goods S002 0 0 0",
            "unaudit P1",
            "goods S001 15 150 15",
            "new P2 KCPD S003:4.5:0",
            "audit P2",
            "goods S003 4.5 0 0",
        };
        // S1 brings in 100 + 50.50 = 150.5. Z1 pays 30, leaving 120.5. Reversing S1 leaves -30. Z3
        // is an expense of -20 and so raises account 2 by 20.
        QTest::newRow("income and expense") << QStringList{
            "new S1 SRDJ bank=1 房租:100 杂项:50.50",
            "audit S1",
            "bank 1 150.5",
            "new Z1 ZCDJ bank=1 水电:30",
            "audit Z1",
            "bank 1 120.5",
            "unaudit S1",
            "bank 1 -30",
            // An account that does not exist fails the audit and leaves everything as it was.
            "new Z2 ZCDJ bank=9 水电:10",
            "audit Z2 => error",
            "bank 1 -30",
            "new Z3 ZCDJ bank=2 退款:-20",
            "audit Z3",
            "bank 2 20",
        };
        // Settled amounts read positive even for the -200 return line. While K1 is audited, or
        // still exists as a draft, X1 cannot be reversed. K2 and K3 add 1200 + 300 = 1500 on
        // account 2. F1 pays 500 - 50 = 450 from account 1, which was back to 0. Neither K8 edit
        // is accepted by the audit, and X1 stays at 1500.
        QTest::newRow("receipts and payments with returns") << QStringList{
            // A sales-out of 1000 with discount 50 and a return of 200, settled 950 and -200: 750.
            "new X1 SXCH unit=K001 discount=50 S001:1:1000",
            "audit X1",
            "new R1 SXTH unit=K001 S001:1:200",
            "audit R1",
            "new K1 SXSK unit=K001 bank=1 X1:950 R1:-200",
            "audit K1",
            "settled X1 950",
            "settled R1 200",
            "bank 1 750",
            "unaudit X1 => Settled",
            "unaudit K1",
            "settled X1 0",
            "settled R1 0",
            "bank 1 0",
            // A draft receipt protects the bills it names; deleting it frees them.
            "unaudit X1 => Settled",
            "delete K1",
            "unaudit R1",
            "audit R1",
            // Settling 1200 on a bill open for 950 is accepted; then 300 more on the same bill.
            "new K2 SXSK unit=K001 bank=2 X1:1200",
            "audit K2",
            "settled X1 1200",
            "new K3 SXSK unit=K001 bank=2 X1:300",
            "audit K3",
            "settled X1 1500",
            "bank 2 1500",
            // Payments: purchase-in and return settled from account 1.
            "new J1 CKJH unit=K002 S002:10:500",
            "audit J1",
            "new T1 CKTH unit=K002 S002:1:50",
            "audit T1",
            "new F1 JHFK unit=K002 bank=1 J1:500 T1:-50",
            "audit F1",
            "settled J1 500",
            "settled T1 50",
            "bank 1 -450",
            "unaudit T1 => Settled",
            "unaudit F1",
            "bank 1 0",
            // Refused saves: a draft bill, another partner's bill, a payment naming a sales bill.
            "new D1 SXCH unit=K001 S001:1:10",
            "new K4 SXSK unit=K001 bank=1 D1:10 => SettledNotAudited",
            "new K5 SXSK unit=K003 bank=1 X1:10 => SettledOtherPartner",
            "new F2 JHFK unit=K001 bank=1 X1:10 => SettledWrongKind",
            "new K6 SXSK unit=K001 bank=1 X1:10:销售退货单 => SettledWrongKind",
            "new K7 SXSK unit=K001 bank=1 SX.20240301-99999:10 => SettledMissing",
            // A line whose stored BillType disagrees with its number fails the audit.
            "new K8 SXSK unit=K001 bank=1 X1:10",
            "sql UPDATE SXSK_2 SET BillType = '销售退货单' WHERE BillCode = '{K8}'",
            "audit K8 => error",
            "sql UPDATE SXSK_2 SET BillType = '销售出货单', BusBillCode = 'XX.1' WHERE BillCode = '{K8}'",
            "audit K8 => error",
            "settled X1 1500",
        };
        // O1 is stored already audited and cannot be posted again. A partner may have only one
        // opening balance. O1 cannot be deleted while K1 names it, whether K1 is audited or not,
        // until K1 is deleted. F2 pays O3's 300 from account 2, giving -300.
        QTest::newRow("opening balances") << QStringList{
            "new O1 INIT type=1 unit=K001 money=1000",
            "state O1 1",
            "audit O1 => NotPostable",
            "new O2 INIT type=2 unit=K001 money=10 => PartnerHasOpening",
            "new O3 INIT type=2 unit=K002 money=300",
            "new K1 SXSK unit=K001 bank=1 O1:400",
            "delete O1 => Referenced",
            "audit K1",
            "settled O1 400",
            "bank 1 400",
            // An opening payable cannot be settled by a receipt, nor a receivable by a payment.
            "new K2 SXSK unit=K002 bank=1 O3:100 => SettledWrongKind",
            "new F1 JHFK unit=K001 bank=1 O1:100 => SettledWrongKind",
            "new F2 JHFK unit=K002 bank=2 O3:300",
            "audit F2",
            "settled O3 300",
            "bank 2 -300",
            "unaudit K1",
            "settled O1 0",
            "delete O1 => Referenced",
            "delete K1",
            "delete O1",
        };
        // Settling from the advance lowers the receivable balance but leaves the account alone:
        // 500, then 200 after K1, then 0 after K3. Reversing A1 needs the balance to cover its
        // 500, so it passes only after both receipts are reversed. F1's 400 exceeds the supplier's
        // 300 advance, while F2's 250 leaves 50.
        QTest::newRow("settling from the advance balance") << QStringList{
            "new A1 YSYF type=1 unit=K001 bank=1 money=500",
            "audit A1",
            "ys K001 500",
            "bank 1 500",
            "new X1 SXCH unit=K001 S001:1:1000",
            "audit X1",
            // From the advance: the balance falls, the account stays.
            "new K1 SXSK unit=K001 bank=1 advance X1:300",
            "audit K1",
            "ys K001 200",
            "bank 1 500",
            "settled X1 300",
            // More than the balance is refused and leaves everything as it was; exactly the balance passes.
            "new K2 SXSK unit=K001 bank=1 advance X1:300",
            "audit K2 => AdvanceTooLow",
            "ys K001 200",
            "settled X1 300",
            "new K3 SXSK unit=K001 bank=1 advance X1:200",
            "audit K3",
            "ys K001 0",
            "settled X1 500",
            // The receipts have drawn the advance down to 0: taking it back would leave the balance
            // below zero, so it is refused and nothing moves, until the receipts are taken back first.
            "unaudit A1 => AdvanceUsed",
            "ys K001 0",
            "bank 1 500",
            "unaudit K3",
            "ys K001 200",
            "unaudit A1 => AdvanceUsed",
            "unaudit K1",
            "ys K001 500",
            "unaudit A1",
            "ys K001 0",
            "bank 1 0",
            // Payments from the supplier's advance.
            "new A2 YSYF type=2 unit=K002 bank=2 money=300",
            "audit A2",
            "yf K002 300",
            "bank 2 -300",
            "new J1 CKJH unit=K002 S002:2:400",
            "audit J1",
            "new F1 JHFK unit=K002 bank=2 advance J1:400",
            "audit F1 => AdvanceTooLow",
            "new F2 JHFK unit=K002 bank=2 advance J1:250",
            "audit F2",
            "yf K002 50",
            "bank 2 -300",
        };
        // A1 adds 500 to account 1 and A2 takes 300, leaving 200. Reversing A1 leaves -300. A
        // negative advance, A3, lowers both the balance and account 2 by 100. A5 was never
        // audited, so it can be deleted, while the audited A2 cannot.
        QTest::newRow("advances") << QStringList{
            "new A1 YSYF type=1 unit=K001 bank=1 money=500",
            "audit A1",
            "ys K001 500",
            "bank 1 500",
            "new A2 YSYF type=2 unit=K002 bank=1 money=300",
            "audit A2",
            "yf K002 300",
            "bank 1 200",
            "audit A2 => AlreadyAudited",
            "unaudit A1",
            "ys K001 0",
            "bank 1 -300",
            "new A3 YSYF type=1 unit=K003 bank=2 money=-100",
            "audit A3",
            "ys K003 -100",
            "bank 2 -100",
            // A partner or account that does not exist fails the audit.
            "new A4 YSYF type=1 unit=K999 bank=1 money=10",
            "audit A4 => error",
            "new A5 YSYF type=2 unit=K002 bank=7 money=10",
            "audit A5 => error",
            "yf K002 300",
            "delete A2 => Audited",
            "delete A5",
        };
        // S999 does not exist, so S001's line, processed in the same audit, must not move either.
        // Once the row is changed to S002, the audit passes.
        QTest::newRow("missing goods") << QStringList{
            // Every goods row must exist: the audit fails as a whole, the earlier goods included.
            "new X1 SXCH unit=K001 S001:1:10 S999:1:10",
            "audit X1 => error",
            "goods S001 0 0 0",
            "sql UPDATE SXCH_2 SET SpCode = 'S002' WHERE BillCode = '{X1}' AND SpCode = 'S999'",
            "audit X1",
            "goods S002 -1 0 0",
        };
        // Saves and postings inside a transaction of the caller: each refusal or failure undoes its own
        // work alone, and the rest stands or falls with the caller's transaction.
        QTest::newRow("inside the caller's transaction, committed") << QStringList{
            "begin",
            "new J1 CKJH unit=K002 S001:10:150",
            "audit J1",
            "audit J1 => AlreadyAudited",
            "delete J1 => Audited",
            "new X1 SXCH unit=K001 S001:1:10 S999:1:10",
            "audit X1 => error",
            "new K1 SXSK unit=K001 bank=1 X1:10 => SettledNotAudited",
            "new Z1 ZCDJ bank=1 水电:30",
            "audit Z1",
            "commit",
            "goods S001 10 150 10",
            "state J1 1",
            "state X1 0",
            "bank 1 -30",
        };
        // Inside the transaction, J1 adds 10 / 150 and reversing J0 removes 1 / 15, giving 10 /
        // 150 / 10. The rollback restores J0's 1 / 15 / 1, leaves J0 audited and removes J1
        // entirely.
        QTest::newRow("inside the caller's transaction, rolled back") << QStringList{
            "new J0 CKJH unit=K002 S001:1:15",
            "audit J0",
            "begin",
            "new J1 CKJH unit=K002 S001:10:150",
            "audit J1",
            "audit J1 => AlreadyAudited",
            "unaudit J0",
            "goods S001 10 150 10",
            "rollback",
            "goods S001 1 15 1",
            "state J0 1",
            "state J1 -1",
        };
    }

    void scenarios() {
        QFETCH(QStringList, script);
        // Every script starts from its own fresh database. The first failing step stops the row
        // and names its line.
        auto db = freshSet();
        Script s(*db);
        for (const QString& line : script) {
            const QString problem = s.step(line);
            QVERIFY2(problem.isEmpty(), qPrintable(line + QStringLiteral(": ") + problem));
        }
    }

    // The recounts rebuild stock, cost and balances from the audited bills; figures without any
    // audited movement become 0; check names every row that disagrees.
    void recountsAndCheck() {
        auto db = freshSet();
        Script s(*db);
        for (const char* line :
             {"new J1 CKJH unit=K002 S001:10:150", "audit J1", "new X1 SXCH unit=K001 S001:4:80", "audit X1",
              "new K1 SXSK unit=K001 bank=1 X1:80", "audit K1",
              "new A1 YSYF type=1 unit=K001 bank=2 money=70", "audit A1"})
            QVERIFY2(s.step(QString::fromUtf8(line)).isEmpty(), line);
        // The next six updates damage figures that the audited bills determine. S003 gets stock
        // even though no bill ever moved it.
        db->exec(QStringLiteral("UPDATE ZlSpInfo SET SpCount = 99, SpCosPrice = 1 WHERE SpCode = 'S001'"));
        db->exec(QStringLiteral("UPDATE ZlSpInfo SET SpCount = 5, SpCosQty = 5 WHERE SpCode = 'S003'"));
        db->exec(QStringLiteral("UPDATE ZlBank SET BankMoney = 1 WHERE iID = 1"));
        db->exec(QStringLiteral("UPDATE ZlBank SET BankMoney = 3 WHERE iID = 2"));
        db->exec(QStringLiteral("UPDATE SXCH SET GetedMoney = 0"));
        db->exec(QStringLiteral("UPDATE ZlCustom SET YfMoney = 2 WHERE CusCode = 'K001'"));

        QStringList found;
        // Each disagreement is identified as table, key and column. The SXCH key is the one sales
        // bill's number, read below.
        for (const auto& m : recount::checkInvariants(*db)) found << m.table + u' ' + m.key + u' ' + m.column;
        found.sort();
        QStringList expected{"ZlSpInfo S001 SpCount",  "ZlSpInfo S001 SpCosPrice", "ZlSpInfo S003 SpCount",
                             "ZlSpInfo S003 SpCosQty", "ZlBank 1 BankMoney",       "ZlBank 2 BankMoney",
                             "ZlCustom K001 YfMoney"};
        const QString sxch = db->scalar(QStringLiteral("SELECT BillCode FROM SXCH")).toString();
        expected << QStringLiteral("SXCH ") + sxch + QStringLiteral(" GetedMoney");
        expected.sort();
        QCOMPARE(found, expected);

        // Stock and cost are recounted, and bank balances rebuilt. Settled amounts and partner
        // balances are left as they are.
        recount::recountStock(*db);
        recount::recountCost(*db);
        recount::rebuildBankMoney(*db);
        // Figures are stored as integers scaled by 10000. S001 ends at 10 - 4 = 6 units, read as
        // 60000, and its cost total of 150 is read as 1500000.
        QCOMPARE(
            db->scalar(QStringLiteral("SELECT SpCount FROM ZlSpInfo WHERE SpCode = 'S001'")).toLongLong(),
            60000);
        QCOMPARE(
            db->scalar(QStringLiteral("SELECT SpCosPrice FROM ZlSpInfo WHERE SpCode = 'S001'")).toLongLong(),
            1500000);
        QCOMPARE(
            db->scalar(QStringLiteral("SELECT SpCount FROM ZlSpInfo WHERE SpCode = 'S003'")).toLongLong(), 0);
        // Account 1 holds only K1's 80, and account 2 only A1's 70.
        QCOMPARE(db->scalar(QStringLiteral("SELECT BankMoney FROM ZlBank WHERE iID = 1")).toLongLong(),
                 800000);
        QCOMPARE(db->scalar(QStringLiteral("SELECT BankMoney FROM ZlBank WHERE iID = 2")).toLongLong(),
                 700000);
        // Settled amounts and advance balances have no recount: they stay listed.
        QCOMPARE(recount::checkInvariants(*db).size(), 2);
    }

    // Saves, changes, deletes, audits and reverse audits in a random order (fixed seed): the books
    // agree with the audited bills throughout and at the end.
    void randomSequence() {
        auto db = freshSet();
        BillRepository repo(*db, zvbills::testNumbers(*db));
        PostingService posting(*db);
        const zv::Operator oper = zvbills::operatorNamed(*db, kOperName);
        // The fixed seed makes every run draw the same sequence of operations.
        QRandomGenerator rng(20240301);
        struct Bill {
            QString kind, code;
        };
        QList<Bill> bills;
        const QStringList kinds{"CKJH", "CKTH", "SXCH", "SXTH", "SPRK", "SPCK", "KCPD",
                                "SRDJ", "ZCDJ", "YSYF", "SXSK", "JHFK", "INIT"};
        const QStringList goods{"S001", "S002", "S003"};
        // The integer part lies in [1, max), followed after the point by a number from 0 to 99.
        const auto amount = [&](int max) {
            return QString::number(rng.bounded(1, max)) + u'.' + QString::number(rng.bounded(100));
        };
        const auto randomDraft = [&](const QString& kind) -> std::optional<BillDraft> {
            QStringList t;
            // Type 1 is paired with K001 and type 2 with K002. Only YSYF also draws an account.
            if (kind == QLatin1String("YSYF") || kind == QLatin1String("INIT")) {
                const int type = rng.bounded(1, 3);
                t << QStringLiteral("type=%1").arg(type)
                  << (type == 1 ? QStringLiteral("unit=K001") : QStringLiteral("unit=K002"))
                  << QStringLiteral("money=") + amount(500);
                if (kind == QLatin1String("YSYF")) t << QStringLiteral("bank=%1").arg(rng.bounded(1, 3));
            } else if (const SettlementRule* rule = settlementRule(kind)) {
                const QString unit =
                    kind == QLatin1String("SXSK") ? QStringLiteral("K001") : QStringLiteral("K002");
                t << QStringLiteral("unit=") + unit << QStringLiteral("bank=%1").arg(rng.bounded(1, 3));
                if (rng.bounded(3) == 0) t << QStringLiteral("advance");
                QStringList open;
                for (const SettlementTarget& target : rule->sources) {
                    QSqlQuery q =
                        db->exec(QStringLiteral("SELECT BillCode FROM %1 WHERE %2 = 1 AND UnitCode = ?")
                                     .arg(target.kind->headerTable, target.kind->auditColumn),
                                 {unit});
                    while (q.next())
                        if (rule->sourceOf(q.value(0).toString()) == &target) open << q.value(0).toString();
                }
                if (open.isEmpty()) return std::nullopt;
                // Draws one to three lines, and the same bill may be drawn more than once.
                for (int i = 0, n = rng.bounded(1, 4); i < n; ++i)
                    t << open.at(rng.bounded(static_cast<int>(open.size()))) + u':' + amount(300);
            } else {
                // Other kinds get a partner or account only when their header table has that
                // column. Cash kinds get expense lines and the rest get goods lines in
                // code:quantity:total form.
                const schema::Table* header = schema::findTable(kind);
                if (header->column(QStringLiteral("UnitCode")))
                    t << QStringLiteral("unit=K00%1").arg(rng.bounded(1, 4));
                if (header->column(QStringLiteral("BankID")))
                    t << QStringLiteral("bank=%1").arg(rng.bounded(1, 3));
                for (int i = 0, n = rng.bounded(1, 5); i < n; ++i) {
                    if (cashRule(kind))
                        t << QStringLiteral("费用%1:").arg(i) + amount(200);
                    else
                        t << goods.at(rng.bounded(3)) + u':' + amount(20) + u':' + amount(400);
                }
            }
            return zvbills::draftOf(kind, t);
        };
        int posted = 0;
        for (int step = 0; step < 400; ++step) {
            // With no bills yet, the only choice is a save. Otherwise 0–2 saves, 3–5 audits, 6–7
            // reverses, 8 deletes and 9 edits.
            const int op = bills.isEmpty() ? 0 : rng.bounded(10);
            if (op <= 2) {
                const QString kind = kinds.at(rng.bounded(static_cast<int>(kinds.size())));
                const auto draft = randomDraft(kind);
                // A step that saves, including one skipped for lack of a draft, continues before
                // the periodic check below.
                if (!draft) continue;
                const SaveResult r = repo.saveNew(kind, *draft, oper);
                if (r.ok()) bills << Bill{kind, r.billCode};
                continue;
            }
            const int pick = rng.bounded(static_cast<int>(bills.size()));
            const Bill b = bills.at(pick);
            if (op <= 7) {
                const PostingResult r =
                    op <= 5 ? posting.audit(b.kind, b.code, oper) : posting.reverse(b.kind, b.code, oper);
                if (r == PostingResult::Done) ++posted;
            } else if (op == 8) {
                // The bill is dropped from the list only when the delete was accepted.
                if (repo.remove(b.kind, b.code, oper).ok()) bills.removeAt(pick);
            } else if (const auto draft = randomDraft(b.kind)) {
                repo.saveEdit(b.kind, b.code, *draft, oper);
            }
            // Only every 50th step, among those that reach this point, checks the books.
            if (step % 50 == 0)
                QVERIFY2(recount::checkInvariants(*db).isEmpty(), qPrintable(QString::number(step)));
        }
        // Requires a meaningful number of Done postings, so that the invariant checks cover real
        // movements and not a run of refusals.
        QVERIFY2(posted > 60, qPrintable(QString::number(posted)));
        const QList<recount::Mismatch> found = recount::checkInvariants(*db);
        QVERIFY2(found.isEmpty(), qPrintable(found.isEmpty() ? QString() : found.first().describe()));
    }
};

// Runs the tests with a core application object and no GUI.
QTEST_GUILESS_MAIN(TestPosting)
#include "tst_posting_db.moc"
