// Daily income and expense through the entry flow and their forms: fee lines from the fee list, the
// checks in their order, exact totals, the posting to the fund account, and the forms' names.
#include "BillFixtures.h"
#include "TestSupport.h"
#include "bills/BillActions.h"
#include "bills/EntryFlow.h"
#include "bills/EntryGrid.h"
#include "bills/Recount.h"
#include "bills/ui/FundAccountBox.h"
#include "bills/ui/TfrmCashBillInput.h"

#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

using namespace zv;
using namespace zv::bills;

namespace {

// Parses a decimal literal into Money; every literal given here must parse, since the result is
// unwrapped with value().
Money m(const char* text) {
    return Money::parse(QString::fromLatin1(text)).value();
}

}  // namespace

// All slots share one database set up once in initTestCase, so bank balances carry from one slot
// to the next; incomeAndExpense reverses its income to bring account 1 back to zero.
class TestCashFlow : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    std::unique_ptr<Db> db;
    std::unique_ptr<BillActions> actions;
    BillContext ctx;

    // Each entry of lines is "fee:amount", split on the colon and placed in rows 1, 2, …; for
    // example "利息:50.50" puts fee 利息 in row 2 with amount text "50.50". An account of 0 leaves the
    // header account unset, which the account checks rely on.
    std::unique_ptr<EntryFlow> bill(const QString& kind, Prompter& p, int account, const QStringList& lines) {
        auto f = std::make_unique<EntryFlow>(ctx, *entryKind(kind), p);
        if (!f->newBill()) qFatal("no new bill");
        if (account > 0)
            f->header.account = EntryAccount{account, QStringLiteral("帐户%1").arg(account), QString()};
        int row = 1;
        for (const QString& l : lines) {
            const QStringList x = l.split(u':');
            // A fee the grid refuses aborts the whole run, so the fee names used must be in
            // ZlFeeClass.
            if (fillFeeLine(f->grid, x.at(0), row).status != GridFill::Status::Filled) qFatal("fee refused");
            f->grid.setText(row, f->kind().amountColumn, x.at(1));
            ++row;
        }
        // Lets the flow recompute its totals from the filled grid before the test reads or saves
        // them.
        f->changed();
        return f;
    }
    Money bank(int id) {
        return sqlv::toMoney(db->scalar(QStringLiteral("SELECT BankMoney FROM ZlBank WHERE iID = ?"), {id}));
    }
    void checkBooks() {
        QStringList found;
        // Collects every mismatch between the stored balances and the audited bills, so that one
        // failure lists them all.
        for (const recount::Mismatch& x : recount::checkInvariants(*db)) found << x.describe();
        QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
    }

private slots:
    void initTestCase() {
        db = zvtest::openFreshDb(dir);
        zvbills::createSet(*db);
        // The context must be complete before any bill() call, since each EntryFlow is built on
        // ctx.
        actions = std::make_unique<BillActions>(*db, numbersOn(*db));
        ctx.db = db.get();
        ctx.actions = actions.get();
        ctx.op = zvbills::operatorNamed(*db, QStringLiteral("张三"));
        ctx.settings.DefaultEmp = QStringLiteral("李四");
        // Money is shown to two places, which is why the viewed amount reads "50.50" rather than
        // "50.5".
        ctx.settings.PriceSet = ctx.settings.MoneySet = QStringLiteral("0.00");
        ctx.settings.CountSet = QStringLiteral("0.");
        // Fee classes must exist before fillFeeLine can resolve these names.
        db->exec(QStringLiteral("INSERT INTO ZlFeeClass (FeeName) VALUES ('房租'), ('利息'), ('水电')"));
    }

    // Income of 100.00 and 50.50 into account 1 adds 150.50; its reverse takes it back; an expense from
    // account 2 lowers that account.
    void incomeAndExpense() {
        ScriptedPrompter p;
        auto f = bill(QStringLiteral("SRDJ"), p, 1, {"房租:100", "利息:50.50"});
        QCOMPARE(f->totals().money, m("150.5"));
        // Save asks one yes/no question, and the scripted answer is yes.
        p.yesNo = {true};
        QVERIFY2(f->save(), qPrintable(p.transcript().join(u'\n')));
        QVERIFY(f->isAudited());
        QVERIFY(f->header.billCode.startsWith(QStringLiteral("SR.")));
        // Account 1 starts at zero, so 100 + 50.50 leaves exactly 150.5.
        QCOMPARE(bank(1), m("150.5"));
        const std::optional<StoredBill> stored =
            actions->repository().load(QStringLiteral("SRDJ"), f->header.billCode);
        QCOMPARE(stored->header.money(QStringLiteral("BillMoney")), m("150.5"));
        QCOMPARE(stored->header.text(QStringLiteral("BankName")), QStringLiteral("帐户1"));
        checkBooks();
        EntryFlow view(ctx, *entryKind(QStringLiteral("SRDJ")), p);
        QVERIFY(view.open(TOpType::otView, f->header.billCode));
        QCOMPARE(view.grid.code(2), QStringLiteral("利息"));
        QCOMPARE(view.grid.text(2, 2), QStringLiteral("50.50"));
        QCOMPARE(view.header.account.id, 1);
        QVERIFY(actions->reverse(ctx.op, QStringLiteral("SRDJ"), f->header.billCode).ok());
        QCOMPARE(bank(1), Money());

        auto e = bill(QStringLiteral("ZCDJ"), p, 2, {"水电:30.5", "房租:-0.5"});
        p.yesNo = {true};
        QVERIFY(e->save());
        // 30.5 + (-0.5) = 30 is taken from account 2, which starts at zero, leaving -30.
        QCOMPARE(bank(2), m("-30"));
        checkBooks();
    }

    // The checks in their order; a fee item on another line is refused.
    void checks_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("account");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("text");
        // The rows run in check order: the account check comes before the zero-total check, so a
        // missing account is reported even when the amount is valid.
        QTest::newRow("income account") << "SRDJ" << 0 << QStringList{"房租:1"} << "请选择收入帐户";
        QTest::newRow("expense account") << "ZCDJ" << 0 << QStringList{"房租:1"} << "请选择支出帐户。";
        // 1 + (-1) sums to 0, so this bill is refused the same way as a bill with no lines.
        QTest::newRow("zero total") << "SRDJ" << 1 << QStringList{"房租:1", "利息:-1"}
                                    << "本次发生的单据金额为0,请正确填写。";
        QTest::newRow("no lines") << "SRDJ" << 1 << QStringList{} << "本次发生的单据金额为0,请正确填写。";
        QTest::newRow("amount not a number")
            << "SRDJ" << 1 << QStringList{"房租:5", "利息:x"} << "表格中的费用项目资料填写不完整。";
    }
    void checks() {
        QFETCH(QString, kind);
        QFETCH(int, account);
        QFETCH(QStringList, lines);
        QFETCH(QString, text);
        ScriptedPrompter p;
        auto f = bill(kind, p, account, lines);
        QVERIFY(!f->save());
        // lastFault holds the text of the first check that refused the save.
        QCOMPARE(f->lastFault()->text, text);
    }
    void duplicateFee() {
        EntryGrid grid(*entryKind(QStringLiteral("SRDJ")));
        QCOMPARE(fillFeeLine(grid, QStringLiteral("房租"), 1).status, GridFill::Status::Filled);
        const GridFill again = fillFeeLine(grid, QStringLiteral("房租"), 2);
        QCOMPARE(again.status, GridFill::Status::Duplicate);
        QCOMPARE(again.warning, QStringLiteral("表格中已存在相同的行信息，请重新选择。"));
        // Refilling row 1 with its own fee is accepted, because the duplicate check ignores the
        // row being filled.
        QCOMPARE(fillFeeLine(grid, QStringLiteral("房租"), 1).status, GridFill::Status::Filled);
    }

    void formsAndNames() {
        TfrmSRDJBill in(ctx);
        QVERIFY(in.prepare(TOpType::otAdd, {}));
        QCOMPARE(in.objectName(), QStringLiteral("frmSRDJBill"));
        QCOMPARE(in.windowTitle(), QStringLiteral("新建日常收入单据"));
        // The member and object names cross over, so these comparisons pin the object names that
        // each field carries.
        QCOMPARE(in.edtRemark->objectName(), QStringLiteral("edtSRNote"));
        QCOMPARE(in.edtSummary->objectName(), QStringLiteral("edtRemark"));
        for (QWidget* w : QList<QWidget*>{in.cbbBank, in.edtSummary, in.edtMoney})
            QVERIFY2(!w->accessibleName().isEmpty(), qPrintable(w->objectName()));
        TfrmZCDJBill out(ctx);
        QVERIFY(out.prepare(TOpType::otAdd, {}));
        QCOMPARE(out.windowTitle(), QStringLiteral("新建日常支出单据"));
        QCOMPARE(out.edtRemark->objectName(), QStringLiteral("edtZCNote"));
    }
};

// QTEST_MAIN starts a full application, which the widget forms in formsAndNames need.
QTEST_MAIN(TestCashFlow)
#include "tst_cashflow_db.moc"
