// Purchase, sale and return as a user works them, from the bill lists through the real entry forms, by
// key events sent where the keyboard is: goods bought and sold by typed code, the customer's discount, the
// stock question, saving by the button's mnemonic, auditing from the form and from the list, reversing, and a
// draft changed and closed without saving. After every step the list shows the bill as stored and the books
// agree with the audited bills.
#include "BillFixtures.h"
#include "GuiSupport.h"
#include "TestSupport.h"
#include "bills/BillActions.h"
#include "bills/Recount.h"
#include "bills/ui/EntryForms.h"
#include "bills/ui/TfrmTradeBillInput.h"
#include "bills/ui/TfrmTradeList.h"
#include "masterdata/ui/TfrmSelectCustom.h"
#include "masterdata/ui/TfrmSelectSp.h"
#include "services/Prompter.h"
#include "services/ui/DataGrid.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace zv;
using namespace zv::bills;

using zvtest::press;
using zvtest::typeAndEnter;
using zvtest::whenModal;

namespace {

Money m(const char* text) {
    return Money::parse(QString::fromLatin1(text)).value();
}

// The form opens on the partner (the handler is filled by default): F2, the code typed into the picker's
// search box, Enter, Down into the list, Enter.
void choosePartner(TfrmBaseBillInput& form, QLineEdit* partnerBox, const QString& code) {
    QCOMPARE(form.focusWidget(), partnerBox);
    bool ran = false;
    whenModal<TfrmSelectCustom>(
        [code](TfrmSelectCustom& picker) {
            QTest::keyClicks(picker.edtCustom, code);
            QTest::keyClick(picker.edtCustom, Qt::Key_Return);
            QTest::keyClick(picker.edtCustom, Qt::Key_Down);
            QTest::keyClick(picker.focusWidget(), Qt::Key_Return);
        },
        &ran);
    press(form, Qt::Key_F2);
    QVERIFY(ran);
    // Enter through the rest of the header into the first code cell.
    for (int i = 0; i < 8 && !form.strGrid->isAncestorOf(form.focusWidget()); ++i)
        press(form, Qt::Key_Return);
    QVERIFY(form.strGrid->isAncestorOf(form.focusWidget()));
}

// A goods line by typed code where the keyboard is (an empty code cell): Enter opens the picker on the
// matches, Enter chooses; then quantity and, when given, price, each followed by Enter; Enter on to the
// next row's code cell.
void typeLine(TfrmBaseBillInput& form, int row, const QString& code, const QString& qty,
              const QString& price = {}) {
    QCOMPARE(form.strGrid->currentRow(), row);
    QCOMPARE(form.strGrid->currentColumn(), 1);
    bool ran = false;
    whenModal<TfrmSelectSp>(
        [](TfrmSelectSp& picker) { QTest::keyClick(picker.gdGrid->view(), Qt::Key_Return); }, &ran);
    typeAndEnter(form, code);
    QVERIFY(ran);
    QCOMPARE(form.strGrid->currentColumn(), 6);
    typeAndEnter(form, qty);
    if (!price.isEmpty()) typeAndEnter(form, price);
    for (int i = 0; i < 4 && form.strGrid->currentColumn() != 1; ++i) press(form, Qt::Key_Return);
    QCOMPARE(form.strGrid->currentRow(), row + 1);
}

// Alt with the key where the keyboard is, as a user saves (Alt+S) or audits (Alt+Y).
void altKey(QWidget& form, Qt::Key key) {
    press(form, key, Qt::AltModifier);
}

// 新开单 from the list's keyboard (Ctrl+A in its grid).
void newBill(TfrmTradeList& list) {
    list.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&list));
    QTest::keyClick(list.DBGridMain->view(), Qt::Key_A, Qt::ControlModifier);
}

}  // namespace

class TestTradeFlow : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    std::unique_ptr<Db> db;
    std::unique_ptr<BillActions> actions;
    BillContext ctx;
    ScriptedPrompter p;
    std::unique_ptr<PrompterGuard> guard;

    Money stock(const char* code) {
        return sqlv::toMoney(db->scalar(QStringLiteral("SELECT SpCount FROM ZlSpInfo WHERE SpCode = ?"),
                                        {QString::fromLatin1(code)}));
    }
    // The books agree with the audited bills, as zorvanctl check sees them.
    void booksAgree() {
        QStringList found;
        for (const recount::Mismatch& mm : recount::checkInvariants(*db)) found << mm.describe();
        QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
    }
    template <class List>
    std::unique_ptr<List> openList(const QString& kind) {
        auto list = std::make_unique<List>(ctx);
        list->setEntryOpener(entryFormOpener(ctx, kind));
        list->resize(1200, 700);
        list->show();
        if (!QTest::qWaitForWindowExposed(list.get())) qWarning("the list was not shown");
        return list;
    }
    // The list's current bill, as the list shows it.
    QString shownCode(TfrmTradeList& list) {
        const auto bill = list.currentBill();
        return bill ? bill->billCode : QString();
    }

private slots:
    void initTestCase() {
        db = zvtest::openFreshDb(dir);
        zvbills::createSet(*db);
        db->exec(QStringLiteral("UPDATE ZlSpInfo SET SpPrice = ?, SpOutPrice = ?"),
                 {sqlv::money(m("8")), sqlv::money(m("20"))});
        db->exec(QStringLiteral("UPDATE ZlCustom SET CusPrice = ? WHERE CusCode = 'K001'"),
                 {sqlv::money(m("0.95"))});
        actions = std::make_unique<BillActions>(*db, numbersOn(*db));
        ctx.db = db.get();
        ctx.actions = actions.get();
        ctx.op = *Operator::load(*db, QStringLiteral("admin"));
        ctx.settings.DefaultEmp = QStringLiteral("李四");
        ctx.settings.PriceSet = ctx.settings.MoneySet = QStringLiteral("0.00");
        ctx.settings.CountSet = QStringLiteral("0.");
        ctx.settings.NoOutStock = true;
        ctx.gridDbDir = dir.filePath(QStringLiteral("GridDB"));
        guard = std::make_unique<PrompterGuard>(&p);
    }
    void init() {
        p.clear();
        QTest::failOnWarning(QRegularExpression(QStringLiteral("closeEditor|commitData|editing failed")));
    }

    void purchaseSaleAndReturn() {
        // Purchase 10 of S001 at 8 and 5 of S002 at the proposed price, saved with Alt+S from inside the
        // grid and audited on the question; the list shows it audited and the stock is in.
        auto purchases = openList<TfrmCKJH>(QStringLiteral("CKJH"));
        bool ran = false;
        QString purchase;
        whenModal<TfrmCKJHBill>(
            [&](TfrmCKJHBill& form) {
                choosePartner(form, form.edtCustomName, QStringLiteral("K002"));
                typeLine(form, 0, QStringLiteral("S001"), QStringLiteral("10"), QStringLiteral("8"));
                typeLine(form, 1, QStringLiteral("S002"), QStringLiteral("5"));
                p.yesNo = {true};
                altKey(form, Qt::Key_S);
                purchase = form.edtCode->text();
                QCOMPARE(p.texts().value(1), QStringLiteral("单据信息已审核入账成功。"));
            },
            &ran);
        newBill(*purchases);
        QVERIFY(ran);
        QCOMPARE(shownCode(*purchases), purchase);
        QCOMPARE(purchases->currentBill()->audited, true);
        QCOMPARE(stock("S001"), m("10"));
        QCOMPARE(stock("S002"), m("5"));
        booksAgree();

        // Sell 12 of S001 to K001 (discount 0.95): more than in stock, so the save asks; No keeps the form
        // and stores nothing, Yes stores the draft; the audit from the list takes the stock below zero.
        auto sales = openList<TfrmSXCH>(QStringLiteral("SXCH"));
        QString sale;
        whenModal<TfrmSXCHBill>(
            [&](TfrmSXCHBill& form) {
                choosePartner(form, form.edtCustomName, QStringLiteral("K001"));
                typeLine(form, 0, QStringLiteral("S001"), QStringLiteral("12"));
                QCOMPARE(form.strGrid->item(0, 8)->text(), QStringLiteral("0.95"));
                QCOMPARE(form.strGrid->item(0, 9)->text(), QStringLiteral("19.00"));
                QCOMPARE(form.edtMoney->text(), QStringLiteral("228.00"));
                p.clear();
                p.yesNo = {false};
                altKey(form, Qt::Key_S);
                QVERIFY(form.isVisible() && form.btnSave->isEnabled());
                QVERIFY(p.texts().value(0).startsWith(QStringLiteral("商品【S001】的当前出库数量大于")));
                QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM SXCH")).toInt(), 0);
                p.yesNo = {true, false};  // keep the bill, do not audit now
                altKey(form, Qt::Key_S);
                sale = form.edtCode->text();
                QVERIFY(!form.btnSave->isEnabled());
            },
            &ran);
        newBill(*sales);
        QVERIFY(ran);
        QCOMPARE(shownCode(*sales), sale);
        QCOMPARE(sales->currentBill()->audited, false);
        sales->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(sales.get()));
        QTest::keyClick(sales->DBGridMain->view(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(sales->currentBill()->audited, true);
        QCOMPARE(stock("S001"), m("-2"));
        booksAgree();

        // A customer return of 3, audited from its own form; reversed from the list it takes its stock back.
        auto returns = openList<TfrmSXTH>(QStringLiteral("SXTH"));
        QString back;
        whenModal<TfrmSXTHBill>(
            [&](TfrmSXTHBill& form) {
                choosePartner(form, form.edtCustomName, QStringLiteral("K001"));
                typeLine(form, 0, QStringLiteral("S001"), QStringLiteral("3"));
                p.clear();
                p.yesNo = {false};
                altKey(form, Qt::Key_S);
                QVERIFY(p.unanswered == 0 && p.texts().size() == 1);  // no stock question on a return
                altKey(form, Qt::Key_Y);
                QCOMPARE(p.texts().value(1), QStringLiteral("审核成功，本单据已生效！"));
                back = form.edtCode->text();
            },
            &ran);
        newBill(*returns);
        QVERIFY(ran);
        QCOMPARE(stock("S001"), m("1"));
        booksAgree();
        QCOMPARE(shownCode(*returns), back);
        returns->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(returns.get()));
        QTest::keyClick(returns->DBGridMain->view(), Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(returns->currentBill()->audited, false);
        QCOMPARE(stock("S001"), m("-2"));
        booksAgree();

        // The draft return changed from the list: a line deleted, then closed without saving. Nothing
        // stored changes; the list still shows the bill.
        whenModal<TfrmSXTHBill>(
            [&](TfrmSXTHBill& form) {
                QCOMPARE(form.windowTitle(), QStringLiteral("编辑销售退货单"));
                form.strGrid->setCurrentCell(0, 1);
                p.yesNo = {true, true};  // delete the line; discard the change
                form.mmDel->trigger();
                QVERIFY(form.strGrid->item(0, 1)->text().isEmpty());
                QTest::keyClick(&form, Qt::Key_Escape);
                QVERIFY(!form.isVisible());
            },
            &ran);
        returns->btnMod->trigger();
        QVERIFY(ran);
        const std::optional<StoredBill> stored = actions->repository().load(QStringLiteral("SXTH"), back);
        QVERIFY(stored && stored->lines.size() == 1);
        QCOMPARE(stored->lines.at(0).values.money(QStringLiteral("SpQty")), m("3"));
        QCOMPARE(shownCode(*returns), back);
        booksAgree();
    }
};

QTEST_MAIN(TestTradeFlow)
#include "tst_tradeflow_db.moc"
