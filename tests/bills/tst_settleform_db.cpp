// The receipt and payment forms driven offscreen: a receipt typed by key events alone through the
// partner picker, the account box and the bill selection, saved and audited; the selection's refusals;
// the question before a changed partner clears the lines; the payment form's own names.
#include "BillFixtures.h"
#include "GuiSupport.h"
#include "TestSupport.h"
#include "bills/BillActions.h"
#include "bills/ui/TfrmSelectBill.h"
#include "bills/ui/FundAccountBox.h"
#include "bills/ui/TfrmSettleBillInput.h"
#include "masterdata/ui/TfrmSelectCustom.h"
#include "services/Prompter.h"
#include "services/ui/DataGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace zv;
using namespace zv::bills;

using zvtest::press;
using zvtest::whenModal;

namespace {

// Parses a decimal literal into Money and unwraps the result with value(), so every literal the
// tests pass must parse.
Money m(const char* text) {
    return Money::parse(QString::fromLatin1(text)).value();
}

// Picks a partner the way a user does. The handler for the modal TfrmSelectCustom is armed before
// F2 is pressed, because the picker runs modally and press only returns once it closes. Inside the
// picker, the code is typed, Enter searches, Down moves into the list, and Enter on whatever then
// has focus chooses. ran proves the picker really opened, so a form that ignored F2 fails here
// instead of passing silently.
void choosePartnerByF2(QWidget& form, const char* code) {
    bool ran = false;
    whenModal<TfrmSelectCustom>(
        [code](TfrmSelectCustom& picker) {
            QTest::keyClicks(picker.edtCustom, QString::fromLatin1(code));
            QTest::keyClick(picker.edtCustom, Qt::Key_Return);
            QTest::keyClick(picker.edtCustom, Qt::Key_Down);
            QTest::keyClick(picker.focusWidget(), Qt::Key_Return);
        },
        &ran);
    press(form, Qt::Key_F2);
    QVERIFY(ran);
}

}  // namespace

// All test functions share one database, opened once in initTestCase. Bills stored by one function
// are still there for the next, which is why each function uses its own partners. The scripted
// prompter p answers every question the forms ask.
class TestSettleForm : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    std::unique_ptr<Db> db;
    std::unique_ptr<BillActions> actions;
    BillContext ctx;
    ScriptedPrompter p;
    // While guard lives, it installs p as the prompter. Members are destroyed in reverse order of
    // declaration, so guard goes before p.
    std::unique_ptr<PrompterGuard> guard;

    // Builds a draft of the kind from the tokens, adds it and audits it, and returns the bill code
    // that the actions assigned. Any failure ends the whole run with qFatal, because the steps
    // that follow need the bill to exist and be audited.
    QString stored(const QString& kind, const QStringList& tokens) {
        const ActionResult r = actions->add(ctx.op, kind, zvbills::draftOf(kind, tokens));
        if (!r.ok() || !actions->audit(ctx.op, kind, r.billCode).ok()) qFatal("storing failed");
        return r.billCode;
    }
    // Reads a single value and converts it, so the check compares Money rather than database text.
    Money scalarMoney(const QString& sql, const QVariantList& binds = {}) {
        return sqlv::toMoney(db->scalar(sql, binds));
    }

private slots:
    // The actions draw their bill numbers from numbersOn(*db), and ctx holds raw pointers to db
    // and actions, so both are created first. The settings give prices and amounts two decimals,
    // which is why the form shows "950.00". Grid layouts are stored inside the temporary
    // directory.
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
        ctx.gridDbDir = dir.filePath(QStringLiteral("GridDB"));
        guard = std::make_unique<PrompterGuard>(&p);
    }
    // Empties p's answers and texts, so each function's texts() shows only its own questions.
    void init() { p.clear(); }

    // The worked case from the keyboard: sales-out 1000 with discount 50 and a return of 200, both chosen
    // in the selection, settle 750 into the account.
    void receiptFromTheKeyboard() {
        // Worked case: a sale of 1 at 1000 with a discount of 50 leaves 950 open, and the return
        // takes away 200. Both bills are audited, so the selection offers them.
        const QString sx = stored("SXCH", {"unit=K001", "discount=50", "S001:1:1000"});
        const QString st = stored("SXTH", {"unit=K001", "S001:1:200"});
        TfrmSXSKBill form(ctx);
        QVERIFY(form.prepare(TOpType::otAdd, {}));
        form.show();
        form.activateWindow();
        // The key presses below go where the keyboard is, so the window must be active first.
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QCOMPARE(form.objectName(), QStringLiteral("frmSXSKBill"));
        QCOMPARE(form.windowTitle(), QStringLiteral("新建收款单"));
        QCOMPARE(form.edtAdvance->objectName(), QStringLiteral("edtYs"));
        QCOMPARE(form.btnAdvance->objectName(), QStringLiteral("btnYsMoney"));
        QVERIFY(form.edtCode->text().startsWith(QStringLiteral("SK.")));
        // The message names the widget that lacks an accessible name.
        for (QWidget* w : QList<QWidget*>{form.edtCustomName, form.cbbBank, form.edtAdvance, form.edtMoney})
            QVERIFY2(!w->accessibleName().isEmpty(), qPrintable(w->objectName()));
        // The handler is the default one: the keyboard starts on the customer.
        QCOMPARE(form.focusWidget(), form.edtCustomName);
        choosePartnerByF2(form, "K001");
        QCOMPARE(form.edtCustomName->text(), QStringLiteral("K001)单位K001"));
        press(form, Qt::Key_Return);
        QCOMPARE(form.focusWidget(), form.cbbBank);
        // Down in the account box chooses the first account.
        press(form, Qt::Key_Down);
        QCOMPARE(form.cbbBank->currentText(), QStringLiteral("1)帐户1)622201"));
        press(form, Qt::Key_Return);
        QCOMPARE(form.focusWidget(), form.btnAdvance);
        press(form, Qt::Key_Return);
        press(form, Qt::Key_Return);  // from the summary into the grid
        bool ran = false;
        whenModal<TfrmSelectBill>(
            [](TfrmSelectBill& dialog) {
                QTableView* view = dialog.gdGrid->view();
                QCOMPARE(view->model()->rowCount(), 2);
                view->selectAll();
                QTest::keyClick(view, Qt::Key_Return);
            },
            &ran);
        press(form, Qt::Key_Return);  // Enter in the number column opens the selection
        QVERIFY(ran);
        // The return fills row 0 and the sale fills row 1 of the widget grid.
        QCOMPARE(form.strGrid->item(0, 1)->text(), st);
        QCOMPARE(form.strGrid->item(1, 1)->text(), sx);
        // The sale's open amount: 1000 − 50 = 950.00.
        QCOMPARE(form.strGrid->item(1, 7)->text(), QStringLiteral("950.00"));
        // The total to settle is 950 − 200 = 750.00, because the return counts against the sale.
        QCOMPARE(form.edtMoney->text(), QStringLiteral("750.00"));
        // The keyboard is on the amount of the last line filled.
        QCOMPARE(form.strGrid->currentColumn(), 8);
        // This is the one Yes that the save's audit question takes. Alt+S is the save mnemonic. On
        // failure, the whole transcript of questions is printed.
        p.yesNo = {true};
        press(form, Qt::Key_S, Qt::AltModifier);
        QVERIFY2(form.flow().isAudited(), qPrintable(p.transcript().join(u'\n')));
        // The sale counts as received in full (950), while account 1 ends at the net 750.
        QCOMPARE(scalarMoney(QStringLiteral("SELECT GetedMoney FROM SXCH WHERE BillCode = ?"), {sx}),
                 m("950"));
        QCOMPARE(scalarMoney(QStringLiteral("SELECT BankMoney FROM ZlBank WHERE iID = 1")), m("750"));
        form.close();
    }

    // Without a partner the selection is refused; with one that has nothing open it says so; a partner
    // changed over lines asks first, and No keeps both.
    void refusalsAndThePartnerQuestion() {
        TfrmJHFKBill form(ctx);
        QVERIFY(form.prepare(TOpType::otAdd, {}));
        form.show();
        QCOMPARE(form.windowTitle(), QStringLiteral("新建付款单"));
        QCOMPARE(form.edtAdvance->objectName(), QStringLiteral("edtYf"));
        // No modal handler is armed, so the refusal has to come before any dialog opens. The call
        // returns 0 lines.
        QCOMPARE(form.openLinePicker(), 0);
        QCOMPARE(p.texts(), QStringList{QStringLiteral("请选择待付款的供应商。")});

        p.clear();
        // The partner is set on the flow directly. refresh() then brings the form in line with it.
        form.flow().setPartner(PartnerChoice{QStringLiteral("K003"), QStringLiteral("单位K003"), {}, {}});
        form.refresh();
        bool ran = false;
        whenModal<TfrmSelectBill>([](TfrmSelectBill& dialog) { dialog.btnSelect->click(); }, &ran);
        // ran shows that the selection did open for K003. Its confirm button then leaves 0 lines
        // and the message that nothing is open.
        QCOMPARE(form.openLinePicker(), 0);
        QVERIFY(ran);
        QCOMPARE(p.texts(), QStringList{QStringLiteral("当前没有业务单据信息。")});

        // A line of supplier K002, then the partner changed.
        const QString jh = stored("CKJH", {"unit=K002", "S001:1:300"});
        form.flow().setPartner(PartnerChoice{QStringLiteral("K002"), QStringLiteral("单位K002"), {}, {}});
        form.refresh();
        whenModal<TfrmSelectBill>([](TfrmSelectBill& dialog) { dialog.btnSelect->click(); }, &ran);
        QCOMPARE(form.openLinePicker(), 1);
        QCOMPARE(form.flow().grid.code(1), jh);
        p.clear();
        // No to the question keeps both the old partner K002 and its line, even though the picker
        // chose K001.
        p.yesNo = {false};
        whenModal<TfrmSelectCustom>(
            [](TfrmSelectCustom& picker) {
                QTest::keyClicks(picker.edtCustom, QStringLiteral("K001"));
                QTest::keyClick(picker.edtCustom, Qt::Key_Return);
                QTest::keyClick(picker.edtCustom, Qt::Key_Down);
                QTest::keyClick(picker.focusWidget(), Qt::Key_Return);
            },
            &ran);
        form.chooseCustomer();
        QVERIFY(ran);
        QCOMPARE(p.texts(),
                 QStringList{QStringLiteral("更换往来单位将清除表格中已选择的业务单据，是否继续？")});
        QCOMPARE(form.flow().header.partner.code, QStringLiteral("K002"));
        QCOMPARE(form.flow().grid.code(1), jh);
        // Yes lets the new partner in and clears the selected lines.
        p.yesNo = {true};
        whenModal<TfrmSelectCustom>(
            [](TfrmSelectCustom& picker) {
                QTest::keyClicks(picker.edtCustom, QStringLiteral("K001"));
                QTest::keyClick(picker.edtCustom, Qt::Key_Return);
                QTest::keyClick(picker.edtCustom, Qt::Key_Down);
                QTest::keyClick(picker.focusWidget(), Qt::Key_Return);
            },
            &ran);
        form.chooseCustomer();
        QCOMPARE(form.flow().header.partner.code, QStringLiteral("K001"));
        QVERIFY(form.flow().grid.goodsRows().isEmpty());
        // The form is marked changed, so close() asks about the changes. The next queued Yes lets
        // it close.
        form.flow().changed();
        p.yesNo = {true};  // drop the changes
        form.close();
    }
};

// A full GUI application object, needed for the forms and key events.
QTEST_MAIN(TestSettleForm)
#include "tst_settleform_db.moc"
