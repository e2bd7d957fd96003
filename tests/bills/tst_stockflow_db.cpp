// Other stock-in and stock-out through the entry flow and their forms: the amounts without discount, the
// movement type check, the posting of stock and cost (stock-out leaves the cost alone), the stock
// question of stock-out, a stored bill loaded again, and the forms' names.
#include "BillFixtures.h"
#include "TestSupport.h"
#include "bills/BillActions.h"
#include "bills/EntryFlow.h"
#include "bills/EntryGrid.h"
#include "bills/Recount.h"
#include "bills/ui/TfrmStockBillInput.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

using namespace zv;
using namespace zv::bills;

namespace {

// Parses a decimal literal into Money and unwraps it with value(), so the literals must parse.
Money m(const char* text) {
    return Money::parse(QString::fromLatin1(text)).value();
}

}  // namespace

// The database and the bills stored in it are shared across the test functions in declaration
// order. Each function undoes its postings with reverse so the next one starts from S001 and S002
// at 10. Each function makes its own ScriptedPrompter and hands it to the flow directly.
class TestStockFlow : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    std::unique_ptr<Db> db;
    std::unique_ptr<BillActions> actions;
    BillContext ctx;

    // A new bill of the kind with the movement type and the lines "code:qty:price".
    std::unique_ptr<EntryFlow> bill(const QString& kind, Prompter& p, const QStringList& lines) {
        auto f = std::make_unique<EntryFlow>(ctx, *entryKind(kind), p);
        if (!f->newBill()) qFatal("no new bill");
        f->header.inOutType = QStringLiteral("赠品");
        int row = 1;
        for (const QString& l : lines) {
            const QStringList x = l.split(u':');
            f->grid.setText(row, 1, x.at(0));
            f->grid.setText(row, 2, QStringLiteral("商品") + x.at(0));
            f->grid.setText(row, 6, x.at(1));
            f->grid.setText(row, 7, x.at(2));
            ++row;
        }
        f->recalculate();
        f->changed();
        return f;
    }
    // Returns stock count, cost and cost quantity as one string, so one QCOMPARE checks all three.
    // A goods code that is not found gives an empty string.
    QString goods(const QString& code) {
        QSqlQuery q = db->exec(
            QStringLiteral("SELECT SpCount, SpCosPrice, SpCosQty FROM ZlSpInfo WHERE SpCode = ?"), {code});
        if (!q.next()) return {};
        return QStringLiteral("%1 %2 %3")
            .arg(sqlv::toMoney(q.value(0)).toString(), sqlv::toMoney(q.value(1)).toString(),
                 sqlv::toMoney(q.value(2)).toString());
    }
    // Every mismatch is collected before the check, so a failure lists all of them, not just the
    // first.
    void checkBooks() {
        QStringList found;
        for (const recount::Mismatch& x : recount::checkInvariants(*db)) found << x.describe();
        QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
    }

private slots:
    void initTestCase() {
        db = zvtest::openFreshDb(dir);
        zvbills::createSet(*db);
        actions = std::make_unique<BillActions>(*db, numbersOn(*db));
        ctx.db = db.get();
        ctx.actions = actions.get();
        // The operator is 张三 here, not admin.
        ctx.op = zvbills::operatorNamed(*db, QStringLiteral("张三"));
        ctx.settings.DefaultEmp = QStringLiteral("李四");
        ctx.settings.PriceSet = ctx.settings.MoneySet = QStringLiteral("0.00");
        ctx.settings.CountSet = QStringLiteral("0.");
        // These are the only movement types in the set. formsAndNames counts exactly these 2 in
        // the type box.
        db->exec(QStringLiteral("INSERT INTO ZlInOutType (ClassName) VALUES ('赠品'), ('报损')"));
        // S001 and S002: 10 in stock at a cost of 100.00, bought in.
        for (const char* code : {"S001", "S002"}) {
            // Each goods is bought and audited, giving the stock that the later stock-outs draw
            // on.
            const ActionResult r =
                actions->add(ctx.op, QStringLiteral("CKJH"),
                             zvbills::draftOf(QStringLiteral("CKJH"),
                                              {"unit=K002", QString::fromLatin1(code) + ":10:100"}));
            QVERIFY(r.ok() && actions->audit(ctx.op, QStringLiteral("CKJH"), r.billCode).ok());
        }
    }

    // A stock-in of 2 at 10.00 and 3 at 12.00 adds stock and cost; its reverse takes them back.
    void stockInPostsStockAndCost() {
        ScriptedPrompter p;
        auto f = bill(QStringLiteral("SPRK"), p, {"S001:2:10", "S002:3:12"});
        // Amounts are quantity times price, with no discount: 2 × 10 = 20.00 and 3 × 12 = 36.00.
        // The total is 56, and the quantity is 2 + 3 = 5.
        QCOMPARE(f->grid.text(1, 8), QStringLiteral("20.00"));
        QCOMPARE(f->grid.text(2, 8), QStringLiteral("36.00"));
        QCOMPARE(f->totals().money, m("56"));
        QCOMPARE(f->totals().quantity, m("5"));
        p.yesNo = {true};
        QVERIFY2(f->save(), qPrintable(p.transcript().join(u'\n')));
        QVERIFY(f->isAudited());
        QVERIFY(f->header.billCode.startsWith(QStringLiteral("RK.")));
        // Count 10 + 2 = 12, cost 100 + 20 = 120, cost quantity 12. For S002: 10 + 3, 100 + 36,
        // 13.
        QCOMPARE(goods(QStringLiteral("S001")), QStringLiteral("12 120 12"));
        QCOMPARE(goods(QStringLiteral("S002")), QStringLiteral("13 136 13"));
        const std::optional<StoredBill> stored =
            actions->repository().load(QStringLiteral("SPRK"), f->header.billCode);
        QCOMPARE(stored->header.text(QStringLiteral("InOutType")), QStringLiteral("赠品"));
        QCOMPARE(stored->header.money(QStringLiteral("BillMoney")), m("56"));
        checkBooks();
        // The reverse takes back both stock and cost, returning S001 to its state before this
        // bill.
        QVERIFY(actions->reverse(ctx.op, QStringLiteral("SPRK"), f->header.billCode).ok());
        QCOMPARE(goods(QStringLiteral("S001")), QStringLiteral("10 100 10"));
        checkBooks();
    }

    // The movement type is asked for after the handler; a stock-out above stock asks, No stores nothing,
    // and its audit lowers the stock alone.
    void stockOutChecksAndQuestion() {
        ScriptedPrompter p;
        auto f = bill(QStringLiteral("SPCK"), p, {"S001:11:15"});
        // With the type cleared, save stops on the type check with the Type field fault. p holds
        // no answers, so no question is reached.
        f->header.inOutType.clear();
        QVERIFY(!f->save());
        QCOMPARE(f->lastFault()->field, CheckFault::Field::Type);
        QCOMPARE(f->lastFault()->text, QStringLiteral("请选择出库类型。"));
        f->header.inOutType = QStringLiteral("报损");
        // A second flow on a copy of the context with NoOutStock set. This flow puts the stock
        // question; f keeps the original context.
        BillContext asking = ctx;
        asking.settings.NoOutStock = true;
        EntryFlow g(asking, *entryKind(QStringLiteral("SPCK")), p);
        QVERIFY(g.newBill());
        // Header and lines are copied from f, so g saves the same 11 at 15 against a stock of 10.
        g.header = f->header;
        g.grid = f->grid;
        g.changed();
        p.clear();
        p.yesNo = {false};
        QVERIFY(!g.save());
        QCOMPARE(p.texts(), QStringList{QStringLiteral(
                                "商品【S001】的当前出库数量大于该商品的库存数量，是否继续保存该单据？")});
        // No to the stock question stores nothing, so the SPCK table stays empty.
        QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM SPCK")).toInt(), 0);
        p.yesNo = {true, true};  // go on, then audit
        QVERIFY(g.save());
        QVERIFY(g.isAudited());
        // 10 − 11 = −1 in stock, while cost 100 and cost quantity 10 stay as they were.
        QCOMPARE(goods(QStringLiteral("S001")), QStringLiteral("-1 100 10"));
        checkBooks();

        // Loaded again: the type, the remark and the lines as stored.
        EntryFlow view(ctx, *entryKind(QStringLiteral("SPCK")), p);
        QVERIFY(view.open(TOpType::otView, g.header.billCode));
        QCOMPARE(view.header.inOutType, QStringLiteral("报损"));
        QCOMPARE(view.grid.code(1), QStringLiteral("S001"));
        // The amount is 11 × 15 = 165.00.
        QCOMPARE(view.grid.text(1, 8), QStringLiteral("165.00"));
        QVERIFY(actions->reverse(ctx.op, QStringLiteral("SPCK"), g.header.billCode).ok());
    }

    // A stock-take of goods with 12 in stock counted as 10 records -2; audited after the stock became 15,
    // it leaves 13 (the recorded difference, not the count). A count that is not a number is refused.
    void stockTakeRecordsTheDifference() {
        ScriptedPrompter p;
        // A goods with no stock yet. stockIn posts its stock at price 0, which keeps its cost at
        // 0.
        db->exec(QStringLiteral(
            "INSERT INTO ZlSpInfo (SpCode, SpName, SpState) VALUES ('T001', '盘点品', '启用')"));
        const auto stockIn = [&](const char* qty) {
            const ActionResult r =
                actions->add(ctx.op, QStringLiteral("SPRK"),
                             zvbills::draftOf(QStringLiteral("SPRK"),
                                              {QStringLiteral("T001:%1:0").arg(QLatin1String(qty))}));
            QVERIFY(r.ok() && actions->audit(ctx.op, QStringLiteral("SPRK"), r.billCode).ok());
        };
        stockIn("12");
        EntryFlow f(ctx, *entryKind(QStringLiteral("KCPD")), p);
        QVERIFY(f.newBill());
        const std::optional<GoodsChoice> g = goodsByCode(*db, QStringLiteral("T001"));
        // Filling from the picker proposes the system stock of 12 in column 7 and a count of 0 in
        // column 6.
        QCOMPARE(f.grid.fillFromPicker({*g}, 1, goodsPricer(f.kind(), false, db.get()), Money()).status,
                 GridFill::Status::Filled);
        QCOMPARE(f.grid.text(1, 6), QStringLiteral("0"));
        QCOMPARE(f.grid.text(1, 7), QStringLiteral("12"));
        // A count that is not a number makes save refuse with the incomplete-lines fault.
        f.grid.setText(1, 6, QStringLiteral("1x"));
        f.recalculate();
        f.changed();
        QVERIFY(!f.save());
        QCOMPARE(f.lastFault()->text, QStringLiteral("表格中的商品资料填写不完整。如：数量等信息"));
        f.grid.setText(1, 6, QStringLiteral("10"));
        f.recalculate();
        // Difference = counted − system = 10 − 12 = −2.
        QCOMPARE(f.grid.text(1, 8), QStringLiteral("-2"));
        // The No goes to the audit question, so the take is stored as a draft while the stock
        // changes under it.
        p.yesNo = {false};  // no audit yet
        QVERIFY(f.save());
        stockIn("3");
        QCOMPARE(goods(QStringLiteral("T001")), QStringLiteral("15 0 15"));
        QVERIFY(actions->audit(ctx.op, QStringLiteral("KCPD"), f.header.billCode).ok());
        // The audit applies the recorded −2 to the current 15, giving 13, not the count of 10. The
        // cost quantity stays at 15.
        QCOMPARE(goods(QStringLiteral("T001")), QStringLiteral("13 0 15"));
        checkBooks();
        EntryFlow view(ctx, *entryKind(QStringLiteral("KCPD")), p);
        QVERIFY(view.open(TOpType::otView, f.header.billCode));
        QCOMPARE(view.grid.text(1, 6), QStringLiteral("10"));
        QCOMPARE(view.grid.text(1, 8), QStringLiteral("-2"));
        TfrmKCPDBill form(ctx);
        QVERIFY(form.prepare(TOpType::otAdd, {}));
        QCOMPARE(form.windowTitle(), QStringLiteral("新建商品盘点单"));
        // A stock-take form has no type box and no quantity total (both pointers are null), and
        // its serial field is hidden.
        QVERIFY(!form.cbbType && !form.edtQty && !form.edtSn->isVisible());
    }

    // The forms carry the kinds' names and captions, and the type box offers the movement types.
    void formsAndNames() {
        TfrmSPRKBill in(ctx);
        QVERIFY(in.prepare(TOpType::otAdd, {}));
        QCOMPARE(in.objectName(), QStringLiteral("frmSPRKBill"));
        QCOMPARE(in.windowTitle(), QStringLiteral("新建其它入库单"));
        QCOMPARE(in.cbbType->objectName(), QStringLiteral("cbbRkType"));
        // Exactly the two movement types from initTestCase. Index −1 means none is chosen until
        // the user picks one.
        QCOMPARE(in.cbbType->count(), 2);
        QCOMPARE(in.cbbType->currentIndex(), -1);
        // The member edtRemark carries the object name edtNote, and edtSummary carries edtRemark.
        QCOMPARE(in.edtRemark->objectName(), QStringLiteral("edtNote"));
        QCOMPARE(in.edtSummary->objectName(), QStringLiteral("edtRemark"));
        for (QWidget* w : QList<QWidget*>{in.cbbType, in.edtSummary, in.edtQty, in.edtMoney})
            QVERIFY2(!w->accessibleName().isEmpty(), qPrintable(w->objectName()));
        // A stock-in form has no partner box; its pointer is null.
        QVERIFY(!in.edtFpCode->isVisible() && !in.edtCustomName);
        TfrmSPCKBill out(ctx);
        QVERIFY(out.prepare(TOpType::otAdd, {}));
        QCOMPARE(out.windowTitle(), QStringLiteral("新建商品出库单"));
        QCOMPARE(out.cbbType->objectName(), QStringLiteral("cbbCkType"));
    }
};

// A full GUI application object, since the forms are built.
QTEST_MAIN(TestStockFlow)
#include "tst_stockflow_db.moc"
