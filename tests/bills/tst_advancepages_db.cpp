// The advance receipt and payment pages and their dialog driven as a user would: commands triggered,
// the modal dialog worked while it is open, the pickers replaced by fakes that hand back fixed choices,
// the scripted prompter recording every message and answering questions.
#include "BillFixtures.h"
#include "GuiSupport.h"
#include "TestSupport.h"
#include "bills/Advances.h"
#include "bills/BillActions.h"
#include "bills/ui/FundAccountBox.h"
#include "bills/ui/TfrmYsYfMoney.h"
#include "bills/ui/TfrmYsYfMoneyBill.h"
#include "services/Prompter.h"
#include "services/SqlListModel.h"
#include "services/ui/DataGrid.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

#include <memory>

using namespace zv;
using namespace zv::bills;

using zvtest::whenModal;

namespace {

// A real mouse click, so the button's clicked signal fires as it would for a user.
void click(QPushButton* b) {
    QTest::mouseClick(b, Qt::LeftButton);
}

}  // namespace

// The slots run in order and share one database: listCommands works on the bill that
// addsSavesAndAudits stores.
class TestAdvancePages : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    std::unique_ptr<Db> db_;
    // The actions draw their numbers from testNumbers, so every stored bill number carries the day
    // 20240301.
    std::unique_ptr<BillActions> actions_;
    BillContext ctx_;
    // Records each message that the pages show and answers their questions from a script.
    ScriptedPrompter p_;
    std::unique_ptr<PrompterGuard> guard_;
    QList<PartnerChoice> partners_;  // what the fake partner picker hands back, one per call

    // Each page gets fake pickers: the partner picker hands out partners_ in order and returns
    // nothing once the list is empty, which the page treats as a cancel; the employee picker
    // always cancels.
    template <class Page>
    std::unique_ptr<Page> openPage() {
        auto page = std::make_unique<Page>(ctx_);
        page->choosePartner = [this](QWidget*) -> std::optional<PartnerChoice> {
            if (partners_.isEmpty()) return std::nullopt;
            return partners_.takeFirst();
        };
        page->chooseEmployee = [](QWidget*) -> std::optional<EmployeeChoice> { return std::nullopt; };
        page->resize(1200, 500);
        page->show();
        // Waits until the page is really shown, so focus and clicks reach it.
        if (!QTest::qWaitForWindowExposed(page.get())) qWarning("the page was not shown");
        return page;
    }

    // The code and name match a partner from the master data, "单位" plus the code.
    static PartnerChoice partner(const char* code) {
        return PartnerChoice{
            QString::fromLatin1(code), QStringLiteral("单位") + QString::fromLatin1(code), {}, {}};
    }

    // The partner's advance receipt balance, which auditing and reversing change.
    Money ys(const char* code) {
        return sqlv::toMoney(db_->scalar(QStringLiteral("SELECT YsMoney FROM ZlCustom WHERE CusCode = ?"),
                                         {QString::fromLatin1(code)}));
    }

    // Lists the headers of the columns the operator sees, skipping the hidden ones.
    static QStringList visibleTitles(const TfrmAdvanceList& page) {
        QStringList out;
        const QTableView* view = page.DBGrid->view();
        for (int c = 0; c < view->model()->columnCount(); ++c)
            if (!view->isColumnHidden(c)) out << view->model()->headerData(c, Qt::Horizontal).toString();
        return out;
    }

private slots:
    void initTestCase() {
        // Closing the modal dialogs must not end the application between slots.
        QApplication::setQuitOnLastWindowClosed(false);
        // Installs the scripted prompter for the whole run, so no real message box ever blocks.
        guard_ = std::make_unique<PrompterGuard>(&p_);
        db_ = zvtest::openFreshDb(dir_);
        zvbills::createSet(*db_);
        actions_ = std::make_unique<BillActions>(*db_, zvbills::testNumbers(*db_));
        ctx_.db = db_.get();
        ctx_.actions = actions_.get();
        ctx_.op = *Operator::load(*db_, QStringLiteral("admin"));
        // Two decimals in the money format are why the footer shows 500.00.
        ctx_.settings.MoneySet = QStringLiteral("0.00");
        // The default employee appears as the handler of each new bill.
        ctx_.settings.DefaultEmp = QStringLiteral("李四");
        ctx_.gridDbDir = dir_.filePath(QStringLiteral("GridDB"));
    }

    void init() {
        // Permissions are reloaded and the scripts cleared before each slot, because listCommands
        // changes a right and each slot counts its own messages.
        permissions() = Permissions::load(*db_, QStringLiteral("admin"));
        p_.clear();
        partners_.clear();
    }

    // A receipt from the page's 新增: a proposed number and the default handler, the audit refused
    // before the save, the checks in their order, the account from the account box, a cancelled picker
    // keeping the partner, only digits, point and minus in the amount. The save shows the stored number
    // and locks the inputs; the audit posts; 新增 starts the next bill with every input open again.
    void addsSavesAndAudits() {
        auto page = openPage<TfrmYsYfMoney>();
        QCOMPARE(page->windowTitle(), QStringLiteral("预收款单据管理"));
        // A single partner: the first picker click gets K001, and the second finds the list empty
        // and cancels.
        partners_ = {partner("K001")};
        bool ran = false;
        QString stored;
        // The lambda runs while the dialog is open modally; ran tells whether it ran at all.
        whenModal<TfrmYsYfMoneyBill>(
            [&](TfrmYsYfMoneyBill& d) {
                QCOMPARE(d.windowTitle(), QStringLiteral("新增记录"));
                const QString proposed = d.edtCode->text();
                QVERIFY(proposed.startsWith(QStringLiteral("RS.")));
                QVERIFY(d.edtCode->isReadOnly());
                QCOMPARE(d.edtMan->text(), QStringLiteral("李四"));
                QVERIFY(d.btnSave->isEnabled() && d.btnSH->isEnabled() && !d.btnAdd->isEnabled());
                QCOMPARE(d.focusWidget(), d.edtBank);
                QCOMPARE(d.edtBank->accessibleName(), QStringLiteral("结算帐户"));
                QCOMPARE(d.edtCustom->accessibleName(), QStringLiteral("往来单位"));
                QCOMPARE(d.btnSH->text(), QStringLiteral("审核(&Y)"));

                // Each refused click here adds one message, in the order that the comparison after
                // the dialog expects.
                click(d.btnSH);    // nothing saved yet
                click(d.btnSave);  // no account
                d.edtBank->reload();
                QCOMPARE(d.edtBank->count(), 2);
                // An account is shown as id, name and code separated by ")".
                QCOMPARE(d.edtBank->itemText(1), QStringLiteral("2)帐户2)622202"));
                d.edtBank->setCurrentIndex(1);
                click(d.btnSave);  // no amount
                // Letters are dropped as they are typed, so "5a0x0" leaves 500.
                QTest::keyClicks(d.edtMoney, QStringLiteral("5a0x0"));
                QCOMPARE(d.edtMoney->text(), QStringLiteral("500"));
                click(d.btnSave);  // no partner
                click(d.btnCustom);
                QCOMPARE(d.edtCustom->text(), QStringLiteral("K001)单位K001"));
                click(d.btnCustom);  // cancelled: the partner stays
                QCOMPARE(d.edtCustom->text(), QStringLiteral("K001)单位K001"));
                d.edtNote->setText(QStringLiteral("订金"));
                click(d.btnSave);

                stored = d.edtCode->text();
                // The first RS bill of the fixed day gets serial 00001.
                QCOMPARE(stored, QStringLiteral("RS.20240301-00001"));
                QVERIFY(d.FIfSave);
                QVERIFY(!d.btnSave->isEnabled() && d.btnAdd->isEnabled() && d.btnSH->isEnabled());
                QVERIFY(d.edtMoney->isReadOnly() && d.edtNote->isReadOnly());
                QVERIFY(!d.edtBank->isEnabled() && !d.dDate->isEnabled() && !d.btnCustom->isEnabled());
                click(d.btnSH);
                QVERIFY(!d.btnSH->isEnabled() && !d.btnSave->isEnabled() && d.btnAdd->isEnabled());

                click(d.btnAdd);
                QCOMPARE(d.windowTitle(), QStringLiteral("新增记录"));
                QVERIFY(!d.FIfSave);
                QVERIFY(d.edtCode->text().startsWith(QStringLiteral("RS.")));
                for (QLineEdit* e : {d.edtCustom, d.edtMoney, d.edtMan, d.edtNote})
                    QVERIFY(e->text().isEmpty());
                QVERIFY(d.edtBank->account().isEmpty());
                QVERIFY(d.edtBank->isEnabled() && !d.edtMoney->isReadOnly() && d.btnCustom->isEnabled());
                QVERIFY(d.btnSave->isEnabled() && d.btnSH->isEnabled() && !d.btnAdd->isEnabled());
                QCOMPARE(d.focusWidget(), d.edtBank);
            },
            &ran);
        // Opening the dialog blocks until it is closed; only afterwards can ran and the messages
        // be checked.
        page->btnAdd->trigger();
        QVERIFY(ran);
        QCOMPARE(p_.texts(),
                 (QStringList{"单据未保存，不能执行审核过程。", "结算帐户不能为空。", "本次金额不能为空。",
                              "请选择往来单位。", "已成功保存为草稿单据，需【审核】后单据才能生效入账。",
                              "单据审核成功,本单已生效！"}));
        // The fifth message, the notice after saving, carries its own caption.
        QCOMPARE(p_.messages[4].caption, QStringLiteral("友情提示"));
        const std::optional<Advance> a = loadAdvance(*db_, stored);
        QVERIFY(a && a->ISSH);
        QCOMPARE(a->account.display(), QStringLiteral("2)帐户2)622202"));
        QCOMPARE(a->CusName, QStringLiteral("单位K001"));
        QCOMPARE(a->yyMan, QStringLiteral("李四"));
        // The audit raised K001's advance balance by the 500.
        QCOMPARE(ys("K001"), Money::fromUnits(500));
        QCOMPARE(page->model()->rowCount(), 1);
        QCOMPARE(page->DBGrid->footerText(0), QStringLiteral("合计"));
        QCOMPARE(page->DBGrid->footerText(page->model()->columnOf(QStringLiteral("yyMoney"))),
                 QStringLiteral("500.00"));
    }

    // The list's commands on the bill stored above: change and delete refused while it is audited,
    // 去审 (and again), a change in the dialog that stays open after its save, 审核, and the delete of
    // a draft after the question. The payment page shows none of it and the operator's rights disable
    // its two buttons.
    void listCommands() {
        auto page = openPage<TfrmYsYfMoney>();
        // The one row is the receipt stored by addsSavesAndAudits.
        QCOMPARE(page->model()->rowCount(), 1);
        const QList<QAction*> tools = page->ttBar->actions();
        // The audit and reverse commands are the last two actions on the toolbar.
        QCOMPARE(tools.value(tools.size() - 2), page->ToolButton1);
        QCOMPARE(tools.last(), page->ToolButton2);
        QCOMPARE(page->ToolButton1->iconText(), QStringLiteral("审核"));
        QCOMPARE(page->ToolButton2->iconText(), QStringLiteral("去审"));

        // With the bill audited: change and delete are refused, audit is refused, reverse succeeds
        // and takes the balance back to 0, and a second reverse is refused, giving the five
        // messages in order.
        page->btnMod->trigger();
        page->btnDel->trigger();
        page->ToolButton1->trigger();
        page->ToolButton2->trigger();
        QCOMPARE(ys("K001"), Money());
        page->ToolButton2->trigger();
        QCOMPARE(p_.texts(), (QStringList{"本单据已审核，修改失败，请作去审处理后再修改。",
                                          "本单据已审核不能删除，请作去审处理后再删除。",
                                          "此单据已经处于审核状态，不需执行此操作。", "单据去审核成功。",
                                          "此单据已经处于未审核状态，不需执行此操作。"}));
        p_.clear();

        bool ran = false;
        whenModal<TfrmYsYfMoneyBill>(
            [](TfrmYsYfMoneyBill& d) {
                QCOMPARE(d.windowTitle(), QStringLiteral("修改记录"));
                QCOMPARE(d.edtMoney->text(), QStringLiteral("500"));
                QCOMPARE(d.edtBank->currentText(), QStringLiteral("2)帐户2)622202"));
                QVERIFY(!d.btnAdd->isEnabled() && d.btnSave->isEnabled());
                // A minus sign is allowed in the amount, so -80 is saved.
                d.edtMoney->setText(QStringLiteral("-80"));
                click(d.btnSave);
                // After a change is saved, the dialog stays open and locks both save and 新增.
                QVERIFY(d.isVisible());
                QVERIFY(!d.btnSave->isEnabled() && !d.btnAdd->isEnabled());
            },
            &ran);
        page->btnMod->trigger();
        QVERIFY(ran);
        const int amount = page->model()->columnOf(QStringLiteral("yyMoney"));
        QCOMPARE(page->DBGrid->footerText(amount), QStringLiteral("-80.00"));
        page->ToolButton1->trigger();
        QCOMPARE(ys("K001"), Money::fromUnits(-80));
        page->ToolButton2->trigger();
        // The first delete is answered no and keeps the row; the second is answered yes and
        // removes it.
        p_.yesNo = {false, true};
        page->btnDel->trigger();
        QCOMPARE(page->model()->rowCount(), 1);
        page->btnDel->trigger();
        QCOMPARE(page->model()->rowCount(), 0);
        // With the list empty, 审核 reports that there is no bill.
        page->ToolButton1->trigger();
        QCOMPARE(p_.texts(),
                 (QStringList{"已成功保存为草稿单据，需【审核】后单据才能生效入账。", "单据审核成功。",
                              "单据去审核成功。", "是否真的要删除当前选中的预收款信息。",
                              "是否真的要删除当前选中的预收款信息。", "删除成功。", "没有预收款单据。"}));

        // An operator who may not reverse payments: the payment page's 去审 is disabled.
        Advance p;
        p.BillType = kAdvancePayment;
        p.BillCode = QStringLiteral("RF.new");
        p.account = EntryAccount{1, QStringLiteral("帐户1"), QStringLiteral("622201")};
        p.CusCode = QStringLiteral("K002");
        p.yyMan = QStringLiteral("王五");
        p.amountText = QStringLiteral("300");
        QVERIFY(saveAdvance(ctx_, p, true).ok());
        // Sets the admin's CanPop for the reverse button under the mmRf module to the given value.
        const QString reverseRight = QStringLiteral(
            "UPDATE ZlUserModule SET CanPop = ? WHERE UserCode = 'admin' AND ModuleEnName = 'ToolButton2' "
            "AND "
            "UpKey = (SELECT MainKey FROM ZlFunModule WHERE ModuleEnName = 'mmRf')");
        // Exactly one rights row must change, or the module name matched nothing.
        QCOMPARE(db_->execAffected(reverseRight, {0}), 1);
        // The rights are reloaded so that the payment page sees the withdrawn right.
        permissions() = Permissions::load(*db_, QStringLiteral("admin"));
        auto payments = openPage<TfrmRfMoney>();
        QCOMPARE(payments->windowTitle(), QStringLiteral("预付款单据管理"));
        // From the tenth visible column on, the list ends with audit state, auditor and operator.
        QCOMPARE(visibleTitles(*payments).mid(9), (QStringList{"审核状态", "审核人", "操作员"}));
        QCOMPARE(payments->model()->rowCount(), 1);
        QVERIFY(payments->currentKey().startsWith(QStringLiteral("RF.")));
        QVERIFY(payments->ToolButton1->isEnabled());
        QVERIFY(!payments->ToolButton2->isEnabled());
        // Gives the reverse right back.
        db_->exec(reverseRight, {1});
    }
};

QTEST_MAIN(TestAdvancePages)
#include "tst_advancepages_db.moc"
