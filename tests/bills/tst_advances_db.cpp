// Advance receipts and payments without widgets: the dialog's checks in their order, saving through the
// bill-actions service (the stored number is drawn again), the postings of audit and reverse audit
// (also of negative amounts), the reverse audit refused once receipts or payments have drawn on the
// advance, the dialog's audit messages, and the two list pages.
#include "BillFixtures.h"
#include "TestSupport.h"
#include "bills/Advances.h"
#include "bills/BillActions.h"
#include "services/SqlListModel.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace zv;
using namespace zv::bills;

namespace {

const QString kOperName = QStringLiteral("张三");

Money m(const char* text) {
    return Money::parse(QString::fromLatin1(text)).value();
}

// A receipt that passes every check: account 1, customer K001, 500.
Advance validReceipt() {
    Advance a;
    a.BillType = kAdvanceReceipt;
    a.BillCode = QStringLiteral("RS.20990101-00001");
    a.dDate = QDate(2024, 3, 1);
    a.account = EntryAccount{1, QStringLiteral("帐户1"), QStringLiteral("622201")};
    a.CusCode = QStringLiteral("K001");
    a.CusName = QStringLiteral("单位K001");
    a.yyMan = QStringLiteral("王五");
    a.amountText = QStringLiteral("500");
    a.yyNote = QStringLiteral("订金");
    return a;
}

QStringList texts(const AdvanceAudit& r) {
    QStringList out;
    for (const schema::BillText& t : r.messages) out << t.text;
    return out;
}

}  // namespace

class TestAdvances : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    std::unique_ptr<Db> db_;
    std::unique_ptr<BillActions> actions_;
    BillContext ctx_;

    Money partner(const char* column, const char* code) {
        return sqlv::toMoney(db_->scalar(
            QStringLiteral("SELECT %1 FROM ZlCustom WHERE CusCode = ?").arg(QString::fromLatin1(column)),
            {QString::fromLatin1(code)}));
    }
    Money bank(int id) {
        return sqlv::toMoney(db_->scalar(QStringLiteral("SELECT BankMoney FROM ZlBank WHERE iID = ?"), {id}));
    }
    QString saved(const Advance& a) {
        const AdvanceSave s = saveAdvance(ctx_, a, true);
        if (!s.ok()) qWarning("%s", qPrintable(s.check.text + s.action.text()));
        return s.billCode;
    }
    ActionResult audit(const QString& code) { return actions_->audit(ctx_.op, QStringLiteral("YSYF"), code); }
    ActionResult reverse(const QString& code) {
        return actions_->reverse(ctx_.op, QStringLiteral("YSYF"), code);
    }

private slots:
    void init() {
        actions_.reset();
        db_.reset();
        db_ = zvtest::openFreshDb(dir_);
        zvbills::createSet(*db_);
        actions_ = std::make_unique<BillActions>(*db_, zvbills::testNumbers(*db_));
        ctx_ = BillContext{};
        ctx_.db = db_.get();
        ctx_.actions = actions_.get();
        ctx_.op = zvbills::operatorNamed(*db_, kOperName);
    }

    // The first fault of the input in the dialog's order, with its text and the input to focus; a
    // negative amount passes, a text that is no number counts as zero, and the stored-number check
    // holds when adding only.
    void checks_data() {
        QTest::addColumn<QStringList>("blank");  // inputs left empty
        QTest::addColumn<QString>("amount");
        QTest::addColumn<bool>("storedCode");  // the number of a stored bill
        QTest::addColumn<bool>("adding");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("focus");
        using I = AdvanceInput;
        const QStringList all{"code", "account", "handler", "amount", "partner"};
        QTest::newRow("all blank: the number first")
            << all << "" << false << true << "单据编号不能为空。" << int(I::Code);
        QTest::newRow("then the account")
            << all.mid(1) << "" << false << true << "结算帐户不能为空。" << int(I::None);
        QTest::newRow("then the handler")
            << all.mid(2) << "" << false << true << "经办人不能为空。" << int(I::Handler);
        QTest::newRow("then the amount")
            << all.mid(3) << "" << false << true << "本次金额不能为空。" << int(I::Amount);
        QTest::newRow("zero") << QStringList{"partner"} << "0" << false << true << "请输入本次金额。"
                              << int(I::Amount);
        QTest::newRow("zero with decimals")
            << QStringList{} << "0.00" << false << true << "请输入本次金额。" << int(I::Amount);
        QTest::newRow("no number reads as zero")
            << QStringList{} << "1-2" << false << true << "请输入本次金额。" << int(I::Amount);
        QTest::newRow("negative passes, then the partner")
            << QStringList{"partner"} << "-100" << false << true << "请选择往来单位。" << int(I::None);
        QTest::newRow("a stored number when adding")
            << QStringList{} << "500" << true << true << "本单据已经保存，请新增另一张单据。" << int(I::None);
        QTest::newRow("a stored number when changing")
            << QStringList{} << "500" << true << false << "" << int(I::None);
        QTest::newRow("valid") << QStringList{} << "-0.01" << false << true << "" << int(I::None);
    }
    void checks() {
        QFETCH(QStringList, blank);
        QFETCH(QString, amount);
        QFETCH(bool, storedCode);
        QFETCH(bool, adding);
        QFETCH(QString, expected);
        QFETCH(int, focus);
        Advance a = validReceipt();
        a.amountText = amount;
        if (storedCode) a.BillCode = saved(validReceipt());
        if (blank.contains("code")) a.BillCode = QStringLiteral("  ");
        if (blank.contains("account")) a.account = {};
        if (blank.contains("handler")) a.yyMan = QStringLiteral(" ");
        if (blank.contains("amount")) a.amountText.clear();
        if (blank.contains("partner")) a.CusCode.clear();
        const AdvanceCheck c = checkAdvance(*db_, a, adding);
        QCOMPARE(c.text, expected);
        QCOMPARE(int(c.focus), focus);
        // A refused save stores nothing.
        const qint64 before = db_->scalar(QStringLiteral("SELECT COUNT(*) FROM YSYFMoney")).toLongLong();
        const AdvanceSave s = saveAdvance(ctx_, a, adding);
        if (!expected.isEmpty()) {
            QCOMPARE(s.status, AdvanceSave::Status::Refused);
            QCOMPARE(s.check.text, expected);
            QCOMPARE(db_->scalar(QStringLiteral("SELECT COUNT(*) FROM YSYFMoney")).toLongLong(), before);
        }
    }

    // A receipt of 500.00 and a payment of 300.00: saving moves nothing, the audit moves the partner's
    // advance balance and the account by exactly the amount, the reverse audit takes both back and
    // writes the reverser as auditor. The stored number is drawn when storing, not the proposal.
    void savesAndPosts() {
        Advance r = validReceipt();
        r.BillCode = proposeAdvanceCode(*db_, kAdvanceReceipt, QDate::currentDate());
        QVERIFY(r.BillCode.startsWith(QStringLiteral("RS.")));
        const AdvanceSave s = saveAdvance(ctx_, r, true);
        QVERIFY(s.ok());
        QCOMPARE(s.billCode, QStringLiteral("RS.20240301-00001"));
        // A dialog keeps its proposal while it is free and proposes the next one once it is taken.
        const QDate today = QDate::currentDate();
        QCOMPARE(keepAdvanceProposal(*db_, kAdvanceReceipt, r.BillCode, today), r.BillCode);
        QCOMPARE(keepAdvanceProposal(*db_, kAdvanceReceipt, s.billCode, today),
                 proposeAdvanceCode(*db_, kAdvanceReceipt, today));
        std::optional<Advance> stored = loadAdvance(*db_, s.billCode);
        QVERIFY(stored);
        QCOMPARE(stored->BillType, kAdvanceReceipt);
        QCOMPARE(stored->account.display(), r.account.display());
        QCOMPARE(stored->CusName, QStringLiteral("单位K001"));
        QCOMPARE(stored->amountText, QStringLiteral("500"));
        QCOMPARE(stored->yyNote, QStringLiteral("订金"));
        QVERIFY(!stored->ISSH);
        QCOMPARE(stored->OperMan, kOperName);
        QCOMPARE(partner("YsMoney", "K001"), Money());
        QCOMPARE(bank(1), Money());

        // A change of the draft, then its audit.
        r.BillCode = s.billCode;
        r.amountText = QStringLiteral("500.00");
        r.account = EntryAccount{2, QStringLiteral("帐户2"), QStringLiteral("622202")};
        QVERIFY(saveAdvance(ctx_, r, false).ok());
        QVERIFY(audit(s.billCode).ok());
        QCOMPARE(partner("YsMoney", "K001"), m("500.00"));
        QCOMPARE(bank(2), m("500.00"));
        QCOMPARE(bank(1), Money());
        // An audited bill does not change.
        const AdvanceSave changed = saveAdvance(ctx_, r, false);
        QCOMPARE(changed.action.status, ActionResult::Status::Audited);
        QCOMPARE(changed.action.text(), QStringLiteral("本单据已审核，修改失败，请作去审处理后再修改。"));

        ctx_.op = zvbills::operatorNamed(*db_, QStringLiteral("李四"));
        const ActionResult back = reverse(s.billCode);
        QVERIFY(back.ok());
        QCOMPARE(back.text(), QStringLiteral("单据去审核成功。"));
        QCOMPARE(partner("YsMoney", "K001"), Money());
        QCOMPARE(bank(2), Money());
        QCOMPARE(loadAdvance(*db_, s.billCode)->SHMan, QStringLiteral("李四"));

        Advance p = validReceipt();
        p.BillType = kAdvancePayment;
        p.CusCode = QStringLiteral("K002");
        p.amountText = QStringLiteral("300.00");
        const QString pay = saved(p);
        QVERIFY(pay.startsWith(QStringLiteral("RF.")));
        QVERIFY(audit(pay).ok());
        QCOMPARE(partner("YfMoney", "K002"), m("300"));
        QCOMPARE(partner("YsMoney", "K002"), Money());
        QCOMPARE(bank(1), m("-300"));
        QVERIFY(reverse(pay).ok());
        QCOMPARE(partner("YfMoney", "K002"), Money());
        QCOMPARE(bank(1), Money());
    }

    // A negative advance (money handed back) posts with its sign both ways; taking it back raises the
    // balance, so it is never refused, even below zero.
    void negativeAmounts() {
        Advance r = validReceipt();
        r.CusCode = QStringLiteral("K003");
        r.account = EntryAccount{2, QStringLiteral("帐户2"), QStringLiteral("622202")};
        r.amountText = QStringLiteral("-100");
        const QString code = saved(r);
        QVERIFY(audit(code).ok());
        QCOMPARE(partner("YsMoney", "K003"), m("-100"));
        QCOMPARE(bank(2), m("-100"));
        QVERIFY(reverse(code).ok());
        QCOMPARE(partner("YsMoney", "K003"), Money());
        QCOMPARE(bank(2), Money());

        Advance p = r;
        p.BillType = kAdvancePayment;
        p.CusCode = QStringLiteral("K002");
        p.amountText = QStringLiteral("-50.5");
        const QString pay = saved(p);
        QVERIFY(audit(pay).ok());
        QCOMPARE(partner("YfMoney", "K002"), m("-50.5"));
        QCOMPARE(bank(2), m("50.5"));
        QVERIFY(reverse(pay).ok());
        QCOMPARE(partner("YfMoney", "K002"), Money());
        QCOMPARE(bank(2), Money());
    }

    // Once a receipt has drawn on the advance, its reverse audit would take the balance below zero: it
    // is refused with the direction's text and nothing moves. Taking the receipt back first allows it.
    void reverseRefusedWhenUsed() {
        const QString advance = saved(validReceipt());
        QVERIFY(audit(advance).ok());
        BillRepository& repo = actions_->repository();
        const SaveResult sale =
            repo.saveNew(QStringLiteral("SXCH"),
                         zvbills::draftOf(QStringLiteral("SXCH"), {"unit=K001", "S001:1:1000"}), ctx_.op);
        QVERIFY(sale.ok());
        QVERIFY(actions_->audit(ctx_.op, QStringLiteral("SXCH"), sale.billCode).ok());
        const SaveResult receipt =
            repo.saveNew(QStringLiteral("SXSK"),
                         zvbills::draftOf(QStringLiteral("SXSK"),
                                          {"unit=K001", "bank=1", "advance", sale.billCode + ":300"}),
                         ctx_.op);
        QVERIFY(receipt.ok());
        QVERIFY(actions_->audit(ctx_.op, QStringLiteral("SXSK"), receipt.billCode).ok());
        QCOMPARE(partner("YsMoney", "K001"), m("200"));

        const ActionResult refused = reverse(advance);
        QCOMPARE(refused.status, ActionResult::Status::AdvanceUsed);
        QCOMPARE(refused.text(),
                 QStringLiteral("该预收款已被收款单使用，去审后客户的预收款余额将小于零，不能去审。"));
        QCOMPARE(refused.message.caption(), QStringLiteral("系统警告"));
        QCOMPARE(partner("YsMoney", "K001"), m("200"));
        QCOMPARE(bank(1), m("500"));
        QVERIFY(loadAdvance(*db_, advance)->ISSH);

        QVERIFY(actions_->reverse(ctx_.op, QStringLiteral("SXSK"), receipt.billCode).ok());
        QVERIFY(reverse(advance).ok());
        QCOMPARE(partner("YsMoney", "K001"), Money());
        QCOMPARE(bank(1), Money());

        // A payment whose supplier's advance was drawn on elsewhere: 300 paid, 100 left.
        Advance p = validReceipt();
        p.BillType = kAdvancePayment;
        p.CusCode = QStringLiteral("K002");
        p.amountText = QStringLiteral("300");
        const QString pay = saved(p);
        QVERIFY(audit(pay).ok());
        db_->exec(QStringLiteral("UPDATE ZlCustom SET YfMoney = ? WHERE CusCode = 'K002'"),
                  {sqlv::money(m("299.9999"))});
        const ActionResult payRefused = reverse(pay);
        QCOMPARE(payRefused.text(),
                 QStringLiteral("该预付款已被付款单使用，去审后供应商的预付款余额将小于零，不能去审。"));
        QCOMPARE(bank(1), m("-300"));
        // Exactly the amount left: the balance may reach zero.
        db_->exec(QStringLiteral("UPDATE ZlCustom SET YfMoney = ? WHERE CusCode = 'K002'"),
                  {sqlv::money(m("300"))});
        QVERIFY(reverse(pay).ok());
        QCOMPARE(partner("YfMoney", "K002"), Money());
    }

    // The dialog's audit: refused before the dialog has saved, refused when adding and nothing is
    // stored under the number, then the stored bill posted; a second audit fails with the kind's text.
    void dialogAudit() {
        const Advance a = validReceipt();
        AdvanceAudit r = auditFromDialog(ctx_, a.BillCode, false, true);
        QCOMPARE(texts(r), QStringList{"单据未保存，不能执行审核过程。"});
        QCOMPARE(r.messages.first().caption(), QStringLiteral("系统警告"));
        r = auditFromDialog(ctx_, a.BillCode, true, true);
        QVERIFY(!r.posted);
        QCOMPARE(texts(r), (QStringList{"本单据尚未保存，不能执行审核操作。", "单据（审核）失败！"}));

        const QString code = saved(a);
        r = auditFromDialog(ctx_, code, true, true);
        QVERIFY(r.posted);
        QCOMPARE(texts(r), QStringList{"单据审核成功,本单已生效！"});
        QCOMPARE(r.messages.first().caption(), QStringLiteral("友情提示"));
        QCOMPARE(partner("YsMoney", "K001"), m("500"));
        r = auditFromDialog(ctx_, code, true, false);
        QVERIFY(!r.posted);
        QCOMPARE(texts(r), (QStringList{"此单据已经处于审核状态，不需执行此操作。", "单据（审核）失败！"}));
        QCOMPARE(r.messages.last().caption(), QStringLiteral("错误提示"));
        QCOMPARE(partner("YsMoney", "K001"), m("500"));
    }

    // Each page lists its own direction only, also when sorted by another column, and sums its own
    // amounts; the columns come in their order with the payment page's last two swapped.
    void pagesKeepTheirDirection() {
        for (const char* amount : {"500", "20.5"}) {
            Advance a = validReceipt();
            a.amountText = QString::fromLatin1(amount);
            saved(a);
            a.BillType = kAdvancePayment;
            a.CusCode = QStringLiteral("K002");
            a.amountText = QStringLiteral("7");
            saved(a);
        }
        const auto titles = [](const ListPageDef& page, bool hidden) {
            QStringList out;
            for (const ListColumn& c : page.columns)
                if (c.hidden == hidden) out << c.title;
            return out;
        };
        const ListPageDef& in = advanceListPage(kAdvanceReceipt);
        const ListPageDef& out = advanceListPage(kAdvancePayment);
        QCOMPARE(in.caption, QStringLiteral("预收款单据管理"));
        QCOMPARE(in.module, QStringLiteral("mmRs"));
        QCOMPARE(out.module, QStringLiteral("mmRf"));
        QCOMPARE(titles(in, false),
                 (QStringList{"单据编号", "业务日期", "经手人", "客户编码", "客户名称", "预收款金额",
                              "银行帐户", "银行名称", "备注", "审核状态", "操作员", "审核人"}));
        QCOMPARE(titles(out, false),
                 (QStringList{"单据编号", "业务日期", "经手人", "供应商编码", "供应商名称", "预付款金额",
                              "银行帐号", "银行名称", "备注", "审核状态", "审核人", "操作员"}));
        QCOMPARE(titles(in, true), (QStringList{"单据类型", "帐户ID"}));
        QCOMPARE(titles(out, true), (QStringList{"单据类型ID", "帐户ID"}));

        struct Case {
            const ListPageDef* page;
            const char* prefix;
            const char* sum;
        };
        for (const Case& c : {Case{&in, "RS.", "520.5"}, Case{&out, "RF.", "14"}}) {
            SqlListModel model(*db_, c.page->select(db_->dialect()), c.page->columns, c.page->key);
            model.setDefaultOrder(c.page->orderBy);
            model.setSumFields(c.page->footerSums);
            model.setConditions({});
            for (int column :
                 {0, model.columnOf(QStringLiteral("CusCode")), model.columnOf(QStringLiteral("yyMoney"))}) {
                model.sort(column, Qt::DescendingOrder);
                model.fetchAll();
                QCOMPARE(model.rowCount(), 2);
                for (int row = 0; row < model.rowCount(); ++row)
                    QVERIFY2(model.keyAt(row).startsWith(QLatin1String(c.prefix)),
                             qPrintable(model.keyAt(row)));
            }
            QCOMPARE(model.columnSum(model.columnOf(QStringLiteral("yyMoney"))).value_or(Money::max()),
                     m(c.sum));
        }
    }
};

QTEST_GUILESS_MAIN(TestAdvances)
#include "tst_advances_db.moc"
