// Receipts and payments from the entry flow without widgets: the bill selection and its signs, lines
// filled from it, the save's checks, the worked cases of settling (discount, return, partial and
// over-settlement, the advance balance), a draft receipt holding its bills, lines whose bill has gone,
// and the printed and listed figures of the settled bills.
#include "BillFixtures.h"
#include "TestSupport.h"
#include "bills/BillActions.h"
#include "bills/BillListQuery.h"
#include "bills/EntryFlow.h"
#include "bills/EntrySettlement.h"
#include "bills/Recount.h"
#include "printing/ReportKinds.h"

#include <QTemporaryDir>
#include <QTest>

using namespace zv;
using namespace zv::bills;

namespace {

Money m(const char* text) {
    return Money::parse(QString::fromLatin1(text)).value();
}

const schema::SettlementSide& receipts() {
    return *schema::settlementSide(QStringLiteral("SXSK"));
}

}  // namespace

class TestSettleFlow : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    std::unique_ptr<Db> db;
    std::unique_ptr<BillActions> actions;
    BillContext ctx;

    // A stored bill of the kind in the fixtures' notation, audited unless said otherwise.
    QString stored(const QString& kind, const QStringList& tokens, bool audit = true) {
        const ActionResult r = actions->add(ctx.op, kind, zvbills::draftOf(kind, tokens));
        if (!r.ok()) qFatal("saving a %s failed", qPrintable(kind));
        if (audit && !actions->audit(ctx.op, kind, r.billCode).ok()) qFatal("auditing failed");
        return r.billCode;
    }
    Money scalarMoney(const QString& sql, const QVariantList& binds) {
        return sqlv::toMoney(db->scalar(sql, binds));
    }
    Money settled(const QString& table, const QString& code) {
        return scalarMoney(QStringLiteral("SELECT GetedMoney FROM %1 WHERE BillCode = ?").arg(table), {code});
    }
    Money bank(int id) {
        return scalarMoney(QStringLiteral("SELECT BankMoney FROM ZlBank WHERE iID = ?"), {id});
    }
    Money advance(const QString& partner) {
        return scalarMoney(QStringLiteral("SELECT YsMoney FROM ZlCustom WHERE CusCode = ?"), {partner});
    }
    QStringList open(const QString& partner) {
        QStringList out;
        for (const OpenBill& b : openBills(*db, receipts(), partner))
            out << b.billCode + u'=' + b.open.toString();
        return out;
    }
    void checkBooks() {
        const QList<recount::Mismatch> found = recount::checkInvariants(*db);
        QStringList lines;
        for (const auto& x : found) lines << x.describe();
        QVERIFY2(found.isEmpty(), qPrintable(lines.join(u'\n')));
    }

    // A new receipt for the partner into account 1, with the partner's open bills chosen by number and
    // the amounts typed over the proposed ones ("" keeps the proposal).
    std::unique_ptr<EntryFlow> receipt(Prompter& p, const QString& partner,
                                       const QList<std::pair<QString, QString>>& lines) {
        auto f = std::make_unique<EntryFlow>(ctx, *entryKind(QStringLiteral("SXSK")), p);
        if (!f->newBill()) qFatal("no new receipt");
        f->setPartner(PartnerChoice{partner, QStringLiteral("单位") + partner, {}, {}});
        f->header.account = EntryAccount{1, QStringLiteral("帐户1"), QStringLiteral("622201")};
        const QList<OpenBill> offered = openBills(*db, receipts(), partner);
        QList<OpenBill> chosen;
        for (const auto& [code, amount] : lines)
            for (const OpenBill& b : offered)
                if (b.billCode == code) chosen << b;
        const GridFill fill = fillFromBills(f->grid, chosen, 1, f->formats());
        if (fill.status != GridFill::Status::Filled) qFatal("fill failed: %s", qPrintable(fill.warning));
        for (int i = 0; i < lines.size(); ++i)
            if (!lines.at(i).second.isEmpty())
                f->grid.setText(i + 1, f->kind().amountColumn, lines.at(i).second);
        f->changed();
        return f;
    }

private slots:
    void initTestCase() {
        db = zvtest::openFreshDb(dir);
        zvbills::createSet(*db);
        actions = std::make_unique<BillActions>(*db, numbersOn(*db));
        ctx.db = db.get();
        ctx.actions = actions.get();
        ctx.op = zvbills::operatorNamed(*db, QStringLiteral("张三"));
        ctx.settings.DefaultEmp = QStringLiteral("李四");
        ctx.settings.PriceSet = ctx.settings.MoneySet = QStringLiteral("0.00");
        ctx.settings.CountSet = QStringLiteral("0.");
        ctx.settings.SaveAndSh = false;
    }

    // The selection offers the partner's audited bills not fully settled, signed as a line enters them
    // (a return negated, an opening balance without discount), within the dates when given.
    void selectionOffersOpenBills() {
        const QString sx = stored("SXCH", {"unit=K003", "discount=50", "S001:1:1000"});
        const QString st = stored("SXTH", {"unit=K003", "S001:1:200"});
        stored("SXCH", {"unit=K003", "S001:1:70"}, false);  // a draft
        stored("SXCH", {"unit=K001", "S001:1:30"});         // another customer
        stored("CKJH", {"unit=K003", "S001:1:40"});         // a purchase: the payment side
        const QString ys = stored("INIT", {"unit=K003", "type=1", "money=100"}, false);
        const QList<OpenBill> bills = openBills(*db, receipts(), QStringLiteral("K003"));
        QCOMPARE(bills.size(), 3);
        QStringList seen;
        for (const OpenBill& b : bills)
            seen << QStringLiteral("%1 %2 %3 %4 %5 %6")
                        .arg(b.billCode, b.amount.toString(), b.discount.toString(), b.due.toString(),
                             b.settled.toString(), b.open.toString());
        QVERIFY2(seen.contains(sx + QStringLiteral(" 1000 50 950 0 950")), qPrintable(seen.join(u'\n')));
        QVERIFY2(seen.contains(st + QStringLiteral(" -200 0 -200 0 -200")), qPrintable(seen.join(u'\n')));
        QVERIFY2(seen.contains(ys + QStringLiteral(" 100 0 100 0 100")), qPrintable(seen.join(u'\n')));
        // The fixtures date every bill 2024-03-01.
        QCOMPARE(openBills(*db, receipts(), QStringLiteral("K003"),
                           DateRange{QDate(2024, 3, 1), QDate(2024, 3, 31)})
                     .size(),
                 3);
        QVERIFY(openBills(*db, receipts(), QStringLiteral("K003"),
                          DateRange{QDate(2024, 4, 1), QDate(2024, 4, 30)})
                    .isEmpty());
        const schema::SettlementSide& payments = *schema::settlementSide(QStringLiteral("IN"));
        QCOMPARE(openBills(*db, payments, QStringLiteral("K003")).size(), 1);
        db->exec(QStringLiteral("DELETE FROM ZlInitMoney WHERE BillCode = ?"), {ys});
    }

    // Sales-out 1000 with discount 50 and a return of 200 settled by one receipt of 750; a receipt of
    // 300 leaving 650 open; 1200 on a bill open for 950 leaving -250; every figure back after a reverse.
    void workedCases() {
        ScriptedPrompter p;
        const QString sx = stored("SXCH", {"unit=K001", "discount=50", "S001:1:1000"});
        const QString st = stored("SXTH", {"unit=K001", "S001:1:200"});
        const Money bankBefore = bank(1);
        auto f = receipt(p, QStringLiteral("K001"), {{sx, ""}, {st, ""}});
        QCOMPARE(f->grid.text(1, 7), QStringLiteral("950.00"));
        QCOMPARE(f->grid.text(2, 8), QStringLiteral("-200.00"));
        QCOMPARE(f->grid.text(2, 2), QStringLiteral("销售退货单"));
        QCOMPARE(f->totals().money, m("750"));
        p.yesNo = {true};  // audit after the save
        QVERIFY(f->save());
        QVERIFY(f->isAudited());
        QCOMPARE(settled(QStringLiteral("SXCH"), sx), m("950"));
        QCOMPARE(settled(QStringLiteral("SXTH"), st), m("200"));
        QCOMPARE(bank(1) - bankBefore, m("750"));
        QCOMPARE(scalarMoney(QStringLiteral("SELECT GetedMoney FROM SXSK WHERE BillCode = ?"),
                             {f->header.billCode}),
                 m("750"));
        QVERIFY(!open(QStringLiteral("K001")).contains(sx + QStringLiteral("=0")));
        for (const QString& o : open(QStringLiteral("K001"))) QVERIFY(!o.startsWith(sx) && !o.startsWith(st));
        checkBooks();

        // Partial, then over-settled: the bill stays in the selection.
        const QString sx2 = stored("SXCH", {"unit=K001", "discount=50", "S001:1:1000"});
        auto partial = receipt(p, QStringLiteral("K001"), {{sx2, "300"}});
        p.yesNo = {true};
        QVERIFY(partial->save());
        QVERIFY(open(QStringLiteral("K001")).contains(sx2 + QStringLiteral("=650")));
        auto over = receipt(p, QStringLiteral("K001"), {{sx2, "900"}});
        p.yesNo = {true};
        QVERIFY(over->save());
        QVERIFY(open(QStringLiteral("K001")).contains(sx2 + QStringLiteral("=-250")));
        checkBooks();

        // The reverse audits restore every settled amount and the account exactly.
        for (const auto* r : {over.get(), partial.get(), f.get()})
            QVERIFY(actions->reverse(ctx.op, QStringLiteral("SXSK"), r->header.billCode).ok());
        QCOMPARE(settled(QStringLiteral("SXCH"), sx), Money());
        QCOMPARE(settled(QStringLiteral("SXTH"), st), Money());
        QCOMPARE(settled(QStringLiteral("SXCH"), sx2), Money());
        QCOMPARE(bank(1), bankBefore);
        checkBooks();
    }

    // Settling from the advance: refused at save when the balance is too small, an equal amount takes
    // the balance to 0 and leaves the account alone.
    void fromTheAdvance() {
        ScriptedPrompter p;
        stored("YSYF", {"unit=K002", "type=1", "money=500", "bank=2"});
        const QString sx = stored("SXCH", {"unit=K002", "S001:1:800"});
        const Money bankBefore = bank(1);
        auto f = receipt(p, QStringLiteral("K002"), {{sx, "600"}});
        f->header.fromAdvance = true;
        QVERIFY(!f->save());
        QCOMPARE(f->lastFault()->field, CheckFault::Field::Advance);
        QCOMPARE(f->lastFault()->text,
                 QStringLiteral("客户预收款余额不足结算本次单据，请取消使用预收款结算。"));
        f->grid.setText(1, f->kind().amountColumn, QStringLiteral("500"));
        p.yesNo = {true};
        QVERIFY(f->save());
        QVERIFY(f->isAudited());
        QCOMPARE(advance(QStringLiteral("K002")), Money());
        QCOMPARE(bank(1), bankBefore);
        // The balance is checked again inside the audit: a second receipt from the same advance fails.
        auto again = receipt(p, QStringLiteral("K002"), {{sx, "100"}});
        again->header.fromAdvance = true;
        again->header.partner.ysMoney = m("100");  // as the picker showed it before the first audit
        p.yesNo = {true};
        QVERIFY(again->save());
        QVERIFY(!again->isAudited());
        QCOMPARE(advance(QStringLiteral("K002")), Money());
        checkBooks();
    }

    // The save's checks in their order, each with its text and focus.
    void checks_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("text");
        using F = CheckFault::Field;
        QTest::newRow("number") << "code" << int(F::Code) << "单据编号不能为空。";
        QTest::newRow("handler") << "handler" << int(F::Handler) << "请选择经手人。";
        QTest::newRow("account before partner") << "account partner" << int(F::Account) << "请选择收入帐户。";
        QTest::newRow("partner") << "partner" << int(F::Partner) << "请选择待收款的客户名称。";
        QTest::newRow("advance") << "advance" << int(F::Advance)
                                 << "客户预收款余额不足结算本次单据，请取消使用预收款结算。";
        QTest::newRow("amount blank") << "amount=" << int(F::Cell) << "表格中的业务单据信息填写不完整。";
        QTest::newRow("amount not a number")
            << "amount=1x" << int(F::Cell) << "表格中的业务单据信息填写不完整。";
        QTest::newRow("no line") << "nolines" << int(F::Cell) << "表格中的业务单据信息填写不完整。";
        QTest::newRow("bill gone") << "gone" << int(F::Cell)
                                   << "业务单据【SX.GONE】已不存在（已被删除或去审），请删除该行后再保存。";
    }
    void checks() {
        QFETCH(QString, change);
        QFETCH(int, field);
        QFETCH(QString, text);
        const EntryKind& kind = *entryKind(QStringLiteral("SXSK"));
        EntryHeader h;
        h.billCode = QStringLiteral("SK.1");
        h.handler = QStringLiteral("李四");
        h.account = EntryAccount{1, QStringLiteral("帐户1"), {}};
        h.partner.code = QStringLiteral("K001");
        EntryGrid grid(kind);
        const QList<OpenBill> line{
            OpenBill{QStringLiteral("SX.1"), {}, {}, {}, {}, m("100"), {}, m("100"), {}, m("100"), {}}};
        fillFromBills(grid, line, 1, EntryFormats{});
        for (const QString& c : change.split(u' ')) {
            if (c == QLatin1String("code")) h.billCode.clear();
            if (c == QLatin1String("handler")) h.handler.clear();
            if (c == QLatin1String("account")) h.account = {};
            if (c == QLatin1String("partner")) h.partner = {};
            if (c == QLatin1String("advance")) h.fromAdvance = true;  // balance 0 < 100
            if (c.startsWith(QLatin1String("amount="))) grid.setText(1, kind.amountColumn, c.mid(7));
            if (c == QLatin1String("nolines")) grid.clear();
            if (c == QLatin1String("gone")) {
                grid.setText(1, 1, QStringLiteral("SX.GONE"));
                for (const char* f : {"BillMoney", "NotGetMoney", "GetPay", "GetedMoney", "NoPay"})
                    grid.setText(1, kind.columnOfField(QLatin1String(f)), QString());
            }
        }
        const std::optional<CheckFault> fault = checkSettlement(kind, h, grid);
        QVERIFY(fault);
        QCOMPARE(int(fault->field), field);
        QCOMPARE(fault->text, text);
    }

    // A bill may be on one line only, and a choice beyond the empty rows keeps what fits.
    void fillingFromTheSelection() {
        const EntryKind& kind = *entryKind(QStringLiteral("SXSK"));
        EntryGrid grid(kind);
        const auto bill = [](const char* code) {
            return OpenBill{QString::fromLatin1(code), {}, {}, {}, {}, m("10"), {}, m("10"), {}, m("10"), {}};
        };
        QCOMPARE(fillFromBills(grid, {bill("SX.1"), bill("ST.2")}, 1, EntryFormats{}).status,
                 GridFill::Status::Filled);
        QCOMPARE(grid.text(2, 2), QStringLiteral("销售退货单"));
        const GridFill dup = fillFromBills(grid, {bill("SX.3"), bill("SX.1")}, 5, EntryFormats{});
        QCOMPARE(dup.status, GridFill::Status::Duplicate);
        QCOMPARE(dup.warning, QStringLiteral("表格中已存在相同业务单据信息，请重新选择。单号：SX.1"));
        QVERIFY(grid.isEmptyRow(3));
        // The same bill chosen again for its own row replaces it.
        QCOMPARE(fillFromBills(grid, {bill("SX.1")}, 1, EntryFormats{}).status, GridFill::Status::Filled);
        // A number of a kind receipts do not settle is left out.
        QCOMPARE(fillFromBills(grid, {bill("JH.9")}, 3, EntryFormats{}).status, GridFill::Status::Nothing);
        for (int r = 3; r <= EntryGrid::kLines - 1; ++r) grid.setText(r, 1, QStringLiteral("SX.X%1").arg(r));
        const GridFill over = fillFromBills(grid, {bill("SX.A"), bill("SX.B")}, 1, EntryFormats{});
        QCOMPARE(over.status, GridFill::Status::Overflow);
        QCOMPARE(
            over.warning,
            QStringLiteral("您批量选择的信息条数已超出表格现有的空行数，部份被截断，请在下一张单中录入。"));
        QCOMPARE(grid.code(EntryGrid::kLines), QStringLiteral("SX.A"));
    }

    // A draft receipt holds the bills it names against their reverse audit until it is deleted; opened
    // again it shows their figures as they stand, and a bill removed behind it shows empty and is named
    // at save.
    void draftHoldsItsBills() {
        ScriptedPrompter p;
        const QString sx = stored("SXCH", {"unit=K003", "S001:1:500"});
        auto f = receipt(p, QStringLiteral("K003"), {{sx, "200"}});
        p.yesNo = {false};  // no audit
        QVERIFY(f->save());
        QCOMPARE(actions->reverse(ctx.op, QStringLiteral("SXCH"), sx).status, ActionResult::Status::Settled);

        EntryFlow edit(ctx, *entryKind(QStringLiteral("SXSK")), p);
        QVERIFY(edit.open(TOpType::otEdit, f->header.billCode));
        QCOMPARE(edit.grid.code(1), sx);
        QCOMPARE(edit.grid.text(1, 7), QStringLiteral("500.00"));
        QCOMPARE(edit.grid.text(1, 8), QStringLiteral("200.00"));
        QCOMPARE(edit.header.account.id, 1);
        QCOMPARE(edit.totals().money, m("200"));

        // Another program removes the bill: the line stays with empty figures and the save names it.
        db->exec(QStringLiteral("DELETE FROM SXCH WHERE BillCode = ?"), {sx});
        db->exec(QStringLiteral("UPDATE ZlSpInfo SET SpCount = SpCount + ? WHERE SpCode = 'S001'"),
                 {sqlv::money(m("1"))});
        EntryFlow gone(ctx, *entryKind(QStringLiteral("SXSK")), p);
        QVERIFY(gone.open(TOpType::otEdit, f->header.billCode));
        QCOMPARE(gone.grid.code(1), sx);
        QVERIFY(gone.grid.text(1, 7).isEmpty());
        gone.changed();
        QVERIFY(!gone.save());
        QVERIFY(gone.lastFault()->text.contains(sx));

        QVERIFY(actions->remove(ctx.op, QStringLiteral("SXSK"), f->header.billCode).ok());
        // The receipt is gone: opening it again says so.
        p.clear();
        EntryFlow missing(ctx, *entryKind(QStringLiteral("SXSK")), p);
        QVERIFY(!missing.open(TOpType::otView, f->header.billCode));
        QCOMPARE(p.texts(), QStringList{QStringLiteral("获取该收款单据失败。")});
    }

    // The printed receipt and the list's line grid show the open amount of the settled bill after its
    // discount and with the line's sign.
    void printedAndListedFigures() {
        ScriptedPrompter p;
        const QString sx = stored("SXCH", {"unit=K001", "discount=50", "S001:1:1000"});
        const QString st = stored("SXTH", {"unit=K001", "S001:1:200"});
        auto f = receipt(p, QStringLiteral("K001"), {{sx, "300"}, {st, "-50"}});
        p.yesNo = {true};
        QVERIFY(f->save());
        const QString code = f->header.billCode;

        const QString sql = print::lineStatement(print::btSXSK);
        QSqlQuery q = db->exec(sql, {code});
        QStringList printed;
        while (q.next())
            printed << QStringLiteral("%1 %2 %3 %4")
                           .arg(q.value(0).toString(), sqlv::toMoney(q.value(2)).toString(),
                                sqlv::toMoney(q.value(3)).toString(), sqlv::toMoney(q.value(4)).toString());
        QCOMPARE(printed,
                 (QStringList{sx + QStringLiteral(" 1000 300 650"), st + QStringLiteral(" -200 -50 -150")}));

        const Select lines = lineSelect(db->dialect(), *schema::billKindByCode(QStringLiteral("SXSK")), code);
        QSqlQuery l = db->exec(lines.sql(), lines.binds());
        QStringList listed;
        while (l.next())
            listed << QStringLiteral("%1 %2 %3")
                          .arg(l.value(QStringLiteral("BusBillCode")).toString(),
                               sqlv::toMoney(l.value(QStringLiteral("GetPay"))).toString(),
                               sqlv::toMoney(l.value(QStringLiteral("NoPay"))).toString());
        QCOMPARE(listed, (QStringList{sx + QStringLiteral(" 950 650"), st + QStringLiteral(" -200 -150")}));
        QVERIFY(actions->reverse(ctx.op, QStringLiteral("SXSK"), code).ok());
        QVERIFY(actions->remove(ctx.op, QStringLiteral("SXSK"), code).ok());
        checkBooks();
    }
};

QTEST_GUILESS_MAIN(TestSettleFlow)
#include "tst_settleflow_db.moc"
