// The entry form's flow without widgets: the number drawn at opening and again at saving, the save with
// its checks, stock questions, audit and print as the settings and rights say, the buttons, partner
// data, moving-average prices, and changes that reach the database only through 保存.
#include "BillFixtures.h"
#include "TestSupport.h"
#include "bills/BillActions.h"
#include "bills/EntryFlow.h"

#include <QTemporaryDir>
#include <QTest>

using namespace zv;
using namespace zv::bills;

namespace {

Money m(const char* text) {
    return Money::parse(QString::fromLatin1(text)).value();
}

// An operator with the administrator's rights except the listed "module/control" ones.
Operator operatorWithout(Db& db, const QString& code, const QStringList& withheld) {
    db.exec(QStringLiteral(
                "INSERT INTO ZlUserInfo (UserCode, UserName, UserPassWord, UseState) VALUES (?, ?, '', 1)"),
            {code, QStringLiteral("操作员") + code});
    db.exec(QStringLiteral(
                "INSERT INTO ZlUserModule (UserCode, MainKey, UpKey, ModuleEnName, ModuleChName, IfForm, "
                "CanPop) SELECT ?, MainKey, UpKey, ModuleEnName, ModuleChName, IfForm, 1 FROM ZlUserModule "
                "WHERE UserCode = 'admin'"),
            {code});
    for (const QString& w : withheld)
        db.exec(
            QStringLiteral("UPDATE ZlUserModule SET CanPop = 0 WHERE UserCode = ? AND ModuleEnName = ? AND "
                           "UpKey = (SELECT MainKey FROM ZlFunModule WHERE ModuleEnName = ?)"),
            {code, w.section(u'/', 1), w.section(u'/', 0, 0)});
    return *Operator::load(db, code);
}

// A prompter that runs a hook before answering a question, to change the database behind the form.
class HookedPrompter : public ScriptedPrompter {
public:
    std::function<void()> beforeQuestion;
    bool AskYesNo(const QString& text, const QString& caption) override {
        if (beforeQuestion) beforeQuestion();
        return ScriptedPrompter::AskYesNo(text, caption);
    }
};

}  // namespace

class TestEntryFlow : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    std::unique_ptr<Db> db;
    std::unique_ptr<BillActions> actions;
    BillContext ctx;

    // A flow on a new bill of the kind with a partner, a handler and the lines "code:qty:price".
    std::unique_ptr<EntryFlow> bill(const QString& kind, Prompter& p, const QStringList& lines,
                                    const BillContext* context = nullptr) {
        auto f = std::make_unique<EntryFlow>(context ? *context : ctx, *entryKind(kind), p);
        if (!f->newBill()) return f;
        f->setPartner(PartnerChoice{QStringLiteral("K001"), QStringLiteral("单位K001"), {}, {}});
        int row = 1;
        for (const QString& l : lines) {
            const QStringList x = l.split(u':');
            f->grid.setText(row, 1, x.at(0));
            f->grid.setText(row, 2, QStringLiteral("商品") + x.at(0));
            f->grid.setText(row, 6, x.at(1));
            f->grid.setText(row, 7, x.at(2));
            f->grid.setText(row, 8, QStringLiteral("1"));
            ++row;
        }
        f->recalculate();
        f->changed();
        return f;
    }

    bool audited(const QString& kind, const QString& code) {
        return db->scalar(QStringLiteral("SELECT IsSH FROM %1 WHERE BillCode = ?").arg(kind), {code})
                   .toInt() == 1;
    }
    Money stock(const QString& code) {
        return sqlv::toMoney(
            db->scalar(QStringLiteral("SELECT SpCount FROM ZlSpInfo WHERE SpCode = ?"), {code}));
    }

private slots:
    void initTestCase() {
        db = zvtest::openFreshDb(dir);
        zvbills::createSet(*db);
        actions = std::make_unique<BillActions>(*db, numbersOn(*db));
        ctx.db = db.get();
        ctx.actions = actions.get();
        ctx.op = *Operator::load(*db, QStringLiteral("admin"));
        ctx.settings.DefaultEmp = QStringLiteral("李四");
        ctx.settings.PriceSet = ctx.settings.MoneySet = QStringLiteral("0.00");
        ctx.settings.CountSet = QStringLiteral("0.");
    }

    // The number shown at opening is provisional: two forms opened together show the same number, and
    // the second save stores the next one.
    void numberDrawnAtOpenAndAtSave() {
        ScriptedPrompter p;
        auto a = bill(QStringLiteral("CKJH"), p, {"S001:1:5"});
        auto b = bill(QStringLiteral("CKJH"), p, {"S002:2:5"});
        const QString today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
        QCOMPARE(a->header.billCode, QStringLiteral("JH.%1-00001").arg(today));
        QCOMPARE(b->header.billCode, a->header.billCode);
        QCOMPARE(a->header.handler, QStringLiteral("李四"));
        QVERIFY(a->save());
        QVERIFY(b->save());
        QCOMPARE(b->header.billCode, QStringLiteral("JH.%1-00002").arg(today));
        QVERIFY(actions->repository().load(QStringLiteral("CKJH"), b->header.billCode));
    }

    // What follows a successful save, by the settings, the audit right and the answer.
    void afterTheSave_data() {
        QTest::addColumn<bool>("saveAndSh");
        QTest::addColumn<bool>("popPrint");
        QTest::addColumn<bool>("mayAudit");
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<QStringList>("transcript");
        QTest::addColumn<bool>("isAudited");
        QTest::addColumn<int>("prints");
        const QString ask = QStringLiteral("question|系统询问|") + entryText::kAskAudit;
        QTest::newRow("asked, yes") << false << false << true << QList<bool>{true}
                                    << QStringList{ask, "info|友情提示|单据信息已审核入账成功。"} << true
                                    << 0;
        QTest::newRow("asked, no, printed")
            << false << true << true << QList<bool>{false} << QStringList{ask} << false << 1;
        QTest::newRow("SaveAndSh audits without asking")
            << true << true << true << QList<bool>{}
            << QStringList{"info|友情提示|单据信息已保存并审核入账成功。"} << true << 1;
        QTest::newRow("no audit right: a draft")
            << true << false << false << QList<bool>{} << QStringList{"info|友情提示|单据已成功存入草稿。"}
            << false << 0;
    }
    void afterTheSave() {
        QFETCH(bool, saveAndSh);
        QFETCH(bool, popPrint);
        QFETCH(bool, mayAudit);
        QFETCH(QList<bool>, answers);
        QFETCH(QStringList, transcript);
        QFETCH(bool, isAudited);
        QFETCH(int, prints);
        BillContext c = ctx;
        c.settings.SaveAndSh = saveAndSh;
        c.settings.SavedPopPrint = popPrint;
        if (!mayAudit) c.op = operatorWithout(*db, QStringLiteral("naud"), {QStringLiteral("mmCKJH/btnSh")});
        ScriptedPrompter p;
        for (bool a : answers) p.yesNo.push_back(a);
        auto f = bill(QStringLiteral("CKJH"), p, {"S001:3:10"}, &c);
        int printed = 0;
        f->print = [&] { ++printed; };
        QCOMPARE(f->buttons().audit, mayAudit);
        QVERIFY(f->save());
        QCOMPARE(p.transcript(), transcript);
        QCOMPARE(audited(QStringLiteral("CKJH"), f->header.billCode), isAudited);
        QCOMPARE(printed, prints);
        // Saved: only 开单 (and 审核 while allowed and not audited).
        const EntryButtons b = f->buttons();
        QVERIFY(!b.save && !b.grid && b.add);
        QCOMPARE(b.audit, mayAudit && !isAudited);
        QVERIFY(!f->isDirty());
        QVERIFY(f->mayClose());
    }

    // An audit that the database refuses after the save: the failure box, no print, the draft stays.
    void failedAuditAfterSave() {
        BillContext c = ctx;
        c.settings.SavedPopPrint = true;
        HookedPrompter p;
        p.yesNo = {true};
        auto f = bill(QStringLiteral("CKJH"), p, {"S002:1:10"}, &c);
        p.beforeQuestion = [&] {
            db->exec(QStringLiteral("UPDATE CKJH_2 SET SpCode = 'GONE' WHERE BillCode = ?"),
                     {f->header.billCode});
        };
        int printed = 0;
        f->print = [&] { ++printed; };
        QVERIFY(f->save());
        QCOMPARE(p.messages.last().text, entryText::kSaveAuditFailed);
        QCOMPARE(p.messages.last().caption, QStringLiteral("错误提示"));
        QVERIFY(p.messages.at(p.messages.size() - 2).text.startsWith(QStringLiteral("错误：")));
        QCOMPARE(printed, 0);
        QVERIFY(!audited(QStringLiteral("CKJH"), f->header.billCode));
    }

    // 审核 from the form: refused before the bill is saved here; then audited once.
    void auditButton() {
        ScriptedPrompter p;
        auto f = bill(QStringLiteral("SXTH"), p, {"S003:1:4"});
        QVERIFY(!f->audit());
        QCOMPARE(p.transcript(), QStringList{"warning|系统警告|单据未保存，不能执行审核过程。"});
        p.clear();
        p.yesNo = {false};
        QVERIFY(f->save());
        QVERIFY(f->audit());
        QCOMPARE(p.messages.last().text, QStringLiteral("审核成功，本单据已生效！"));
        QVERIFY(!f->buttons().audit);
        QVERIFY(f->buttons().add);
        QCOMPARE(stock(QStringLiteral("S003")), m("1"));
        QVERIFY(f->startNext());
        QVERIFY(f->grid.goodsRows().isEmpty());
        QVERIFY(f->buttons().save && f->buttons().grid && !f->buttons().add);
        db->exec(QStringLiteral("UPDATE ZlSpInfo SET SpCount = 0 WHERE SpCode = 'S003'"));
    }

    // Buttons need both state and right; without the add right nothing can be saved, and Enter on the
    // last row does not save either.
    void buttonsFollowRights() {
        ScriptedPrompter p;
        BillContext c = ctx;
        c.op = operatorWithout(*db, QStringLiteral("nadd"), {QStringLiteral("mmSXCH/btnAdd")});
        auto f = bill(QStringLiteral("SXCH"), p, {"S001:1:4"}, &c);
        QVERIFY(!f->buttons().save);
        QVERIFY(f->buttons().audit);
        QVERIFY(!f->save());
        QVERIFY(p.messages.isEmpty());
        QCOMPARE(enterMove(EnterGroup::Trade, 50, 11, f->buttons().save).kind, EnterMove::Kind::Stay);

        // A change needs the change right.
        ScriptedPrompter q;
        q.yesNo = {false};
        auto stored = bill(QStringLiteral("SXCH"), q, {"S001:1:4"});
        QVERIFY(stored->save());
        c.op = operatorWithout(*db, QStringLiteral("nmod"), {QStringLiteral("mmSXCH/btnMod")});
        EntryFlow edit(c, *entryKind(QStringLiteral("SXCH")), q);
        QVERIFY(edit.open(TOpType::otEdit, stored->header.billCode));
        QVERIFY(!edit.buttons().save);
        EntryFlow view(ctx, *entryKind(QStringLiteral("SXCH")), q);
        QVERIFY(view.open(TOpType::otView, stored->header.billCode));
        const EntryButtons v = view.buttons();
        QVERIFY(!v.editing && !v.save && !v.audit && !v.add && !v.grid);
    }

    // With NoOutStock on, a purchase return and a sales-out ask once per short line in row order; No
    // stores nothing. A sales return never asks.
    void stockQuestion_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("noOutStock");
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<int>("questions");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<int>("refusedRow");
        QTest::newRow("SXCH no on the first") << "SXCH" << true << QList<bool>{false} << 1 << false << 2;
        QTest::newRow("SXCH yes, yes") << "SXCH" << true << QList<bool>{true, true, false} << 3 << true << 0;
        QTest::newRow("CKTH yes, no") << "CKTH" << true << QList<bool>{true, false} << 2 << false << 3;
        QTest::newRow("SXCH setting off") << "SXCH" << false << QList<bool>{false} << 1 << true << 0;
        QTest::newRow("SXTH never asks") << "SXTH" << true << QList<bool>{false} << 1 << true << 0;
    }
    void stockQuestion() {
        QFETCH(QString, kind);
        QFETCH(bool, noOutStock);
        QFETCH(QList<bool>, answers);
        QFETCH(int, questions);
        QFETCH(bool, stored);
        QFETCH(int, refusedRow);
        db->exec(QStringLiteral("UPDATE ZlSpInfo SET SpCount = ? WHERE SpCode = 'S001'"),
                 {sqlv::money(m("2"))});
        db->exec(QStringLiteral("UPDATE ZlSpInfo SET SpCount = 0 WHERE SpCode IN ('S002', 'S003')"));
        BillContext c = ctx;
        c.settings.NoOutStock = noOutStock;
        ScriptedPrompter p;
        for (bool a : answers) p.yesNo.push_back(a);
        // S003 fits (quantity 0 is not above a stock of 0); S001 and S002 are short.
        auto f = bill(kind, p, {"S003:0:1", "S001:5:1", "S002:1:1"}, &c);
        const int before = db->scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(kind)).toInt();
        QCOMPARE(f->save(), stored);
        int asked = 0;
        for (const auto& msg : p.messages) asked += msg.kind == ScriptedPrompter::Kind::Question;
        QCOMPARE(asked, questions);
        if (noOutStock && kind != QLatin1String("SXTH"))
            QCOMPARE(p.messages.first().text,
                     QStringLiteral("商品【S001】的当前出库数量大于该商品的库存数量，是否继续保存该单据？"));
        QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(kind)).toInt(),
                 before + (stored ? 1 : 0));
        if (!stored) QCOMPARE(f->lastFault()->row, refusedRow);
    }

    // An amount the arithmetic cannot hold is refused at save before anything is computed from it,
    // naming the line, the focus on its cell; a bill discount that cannot be taken from the total names
    // the discount box. Nothing is stored either time.
    void amountsBeyondRangeRefused() {
        ScriptedPrompter p;
        auto f = bill(QStringLiteral("SXCH"), p, {"S001:1:1", "S002:1:1"});
        const int before = db->scalar(QStringLiteral("SELECT COUNT(*) FROM SXCH")).toInt();
        f->grid.setText(2, 6, QStringLiteral("900000000000000"));
        f->grid.setText(2, 7, QStringLiteral("900000000000000"));
        QVERIFY(!f->save());
        QCOMPARE(f->lastFault()->field, CheckFault::Field::Cell);
        QCOMPARE(f->lastFault()->row, 2);
        QCOMPARE(f->lastFault()->column, entryKind(QStringLiteral("SXCH"))->amountColumn);
        QVERIFY2(p.last()->text.startsWith(QStringLiteral("第 2 行：数量与折后单价之积超出金额的范围")),
                 qPrintable(p.last()->text));

        f->grid.setText(2, 6, QStringLiteral("1"));
        f->grid.setText(2, 7, QStringLiteral("1"));
        f->header.discountText = QStringLiteral("-922337203685477");
        QVERIFY(!f->save());
        QCOMPARE(f->lastFault()->field, CheckFault::Field::Discount);
        QVERIFY2(p.last()->text.startsWith(QStringLiteral("优惠金额与单据金额 2 之差超出金额的范围")),
                 qPrintable(p.last()->text));
        QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM SXCH")).toInt(), before);
    }

    // The partner's record gives address, phone, contact and the discount new lines start with.
    void partnerData() {
        db->exec(QStringLiteral("UPDATE ZlCustom SET CusAddr = '路1号', CusPhone = '123', CusMan = '王', "
                                "CusPrice = ?, YsMoney = ? WHERE CusCode = 'K001'"),
                 {sqlv::money(m("0.95")), sqlv::money(m("7"))});
        ScriptedPrompter p;
        p.yesNo = {false};
        auto f = bill(QStringLiteral("SXCH"), p, {});
        QCOMPARE(f->header.partner.discount, m("0.95"));
        QCOMPARE(f->header.partner.ysMoney, m("7"));
        QCOMPARE(f->header.partner.display(), QStringLiteral("K001)单位K001"));
        GoodsChoice g;
        g.code = QStringLiteral("S002");
        g.name = QStringLiteral("商品S002");
        g.outPrice = m("20");
        f->grid.fillFromPicker({g}, 1, goodsPricer(f->kind(), false, db.get()), f->header.partner.discount);
        f->recalculate();
        QCOMPARE(f->grid.text(1, 9), QStringLiteral("19.00"));
        QVERIFY(f->save());
        const StoredBill s = *actions->repository().load(QStringLiteral("SXCH"), f->header.billCode);
        QCOMPARE(s.header.text(QStringLiteral("UnitAddr")), QStringLiteral("路1号"));
        QCOMPARE(s.header.text(QStringLiteral("UnitMan")), QStringLiteral("王"));
        QCOMPARE(s.header.text(QStringLiteral("TheUnit")), QStringLiteral("单位K001"));
        f->setPartner(std::nullopt);
        QVERIFY(f->header.partner.isEmpty());
        db->exec(QStringLiteral("UPDATE ZlCustom SET CusPrice = 0 WHERE CusCode = 'K001'"));
        QCOMPARE(partnerInfo(*db, QStringLiteral("K001"))->discount, m("1"));
        QVERIFY(!partnerInfo(*db, QStringLiteral("NONE")));
    }

    // With IfCosPrice, purchase lines start at the moving-average cost; goods never bought at 0.
    void movingAverageCost() {
        db->exec(QStringLiteral("UPDATE ZlSpInfo SET SpCosPrice = ?, SpCosQty = ? WHERE SpCode = 'S001'"),
                 {sqlv::money(m("150")), sqlv::money(m("10"))});
        db->exec(QStringLiteral(
                     "UPDATE ZlSpInfo SET SpCosPrice = 0, SpCosQty = 0, SpPrice = ? WHERE SpCode = 'S002'"),
                 {sqlv::money(m("9"))});
        GoodsChoice s1, s2;
        s1.code = QStringLiteral("S001");
        s2.code = QStringLiteral("S002");
        s2.price = m("9");
        const GoodsPricer cost = goodsPricer(*entryKind(QStringLiteral("CKJH")), true, db.get());
        QCOMPARE(cost(s1), m("15"));
        QCOMPARE(cost(s2), Money());
        QCOMPARE(goodsPricer(*entryKind(QStringLiteral("CKTH")), false, db.get())(s2), m("9"));
        QCOMPARE(goodsPricer(*entryKind(QStringLiteral("SXCH")), true, db.get())(s1), s1.outPrice);
    }

    void barcodes() {
        db->exec(QStringLiteral("UPDATE ZlSpInfo SET SpSn = '690' WHERE SpCode IN ('S001', 'S002')"));
        db->exec(QStringLiteral("UPDATE ZlSpInfo SET SpSn = '691' WHERE SpCode = 'S003'"));
        QCOMPARE(goodsByBarcode(*db, QStringLiteral(" 691 ")).size(), 1);
        const QList<GoodsChoice> two = goodsByBarcode(*db, QStringLiteral("690"));
        QCOMPARE(two.size(), 2);
        QCOMPARE(two.at(0).code, QStringLiteral("S001"));
        QVERIFY(goodsByBarcode(*db, QStringLiteral("999")).isEmpty());
        QVERIFY(goodsExists(*db, QStringLiteral("S003")));
        QVERIFY(!goodsExists(*db, QStringLiteral("S00")));
    }

    // Deleting a line of a stored draft and closing without saving leaves the stored bill whole; saving
    // replaces the lines and the totals are the exact sums of what is stored.
    void deletedLinesReachTheDatabaseOnlyBySaving() {
        ScriptedPrompter p;
        p.yesNo = {false};
        auto f = bill(QStringLiteral("CKJH"), p, {"S001:1:1.25", "S002:2:2", "S003:3:3.5"});
        QVERIFY(f->save());
        const QString code = f->header.billCode;

        EntryFlow edit(ctx, *entryKind(QStringLiteral("CKJH")), p);
        QVERIFY(edit.open(TOpType::otEdit, code));
        QCOMPARE(edit.grid.text(2, 7), QStringLiteral("2.00"));
        QCOMPARE(edit.grid.text(1, 7), QStringLiteral("1.25"));
        QCOMPARE(edit.grid.text(4, 0), QStringLiteral("4"));
        QVERIFY(!edit.isDirty());
        QVERIFY(edit.mayClose());
        edit.grid.removeRow(2);
        edit.changed();
        p.clear();
        p.yesNo = {false};
        QVERIFY(!edit.mayClose());
        QCOMPARE(p.transcript(),
                 QStringList{QStringLiteral("question|系统询问|") + entryText::kDiscardChanges});
        p.yesNo = {true};
        QVERIFY(edit.mayClose());
        QCOMPARE(actions->repository().load(QStringLiteral("CKJH"), code)->lines.size(), 3);

        EntryFlow again(ctx, *entryKind(QStringLiteral("CKJH")), p);
        QVERIFY(again.open(TOpType::otEdit, code));
        again.grid.removeRow(2);
        again.grid.setText(1, 6, QStringLiteral("1.5"));  // exact, more decimals than CountSet shows
        again.changed();
        p.clear();
        p.yesNo = {false};
        QVERIFY(again.save());
        QCOMPARE(again.header.billCode, code);
        const StoredBill s = *actions->repository().load(QStringLiteral("CKJH"), code);
        QCOMPARE(s.lines.size(), 2);
        QCOMPARE(s.lines.at(0).values.money(QStringLiteral("SpQty")), m("1.5"));
        QCOMPARE(s.lines.at(1).sh, 3);
        QCOMPARE(s.header.money(QStringLiteral("BillQty")), m("4.5"));
        QCOMPARE(s.header.money(QStringLiteral("BillMoney")),
                 m("12.38"));  // 1.5 x 1.25 = 1.875 -> 1.88, + 10.5

        // Reloaded, the exact quantity is shown in full and a new line is numbered after the last.
        EntryFlow view(ctx, *entryKind(QStringLiteral("CKJH")), p);
        QVERIFY(view.open(TOpType::otView, code));
        QCOMPARE(view.grid.text(1, 6), QStringLiteral("1.5"));
        QCOMPARE(view.grid.text(3, 0), QStringLiteral("4"));
        QVERIFY(!view.open(TOpType::otView, QStringLiteral("JH.19990101-00001")));
    }

    // A bill stored with more lines than the grid holds opens for viewing only.
    void tooManyLinesToChange() {
        QStringList tokens{"unit=K002"};
        for (int i = 0; i < EntryGrid::kLines + 1; ++i) tokens << QStringLiteral("S001:1:1");
        const ActionResult r =
            actions->add(ctx.op, QStringLiteral("CKJH"), zvbills::draftOf(QStringLiteral("CKJH"), tokens));
        QVERIFY(r.ok());
        ScriptedPrompter p;
        EntryFlow f(ctx, *entryKind(QStringLiteral("CKJH")), p);
        QVERIFY(!f.open(TOpType::otEdit, r.billCode));
        QCOMPARE(p.texts(), QStringList{entryText::kTooManyLines.arg(50)});
        QVERIFY(f.open(TOpType::otView, r.billCode));
        QCOMPARE(f.grid.goodsRows().size(), 50);
    }
};

QTEST_GUILESS_MAIN(TestEntryFlow)
#include "tst_entryflow_db.moc"
