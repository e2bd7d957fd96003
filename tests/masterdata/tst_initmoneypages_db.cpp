// The opening receivable and payable pages and their dialog driven as a user would: commands
// triggered, the modal dialog worked while it is open, the partner and employee pickers replaced by
// fakes that hand back fixed choices, the scripted prompter answering questions.
#include "GuiSupport.h"
#include "TestSupport.h"
#include "masterdata/OpeningBalances.h"
#include "masterdata/ui/TfrmEditInitMoney.h"
#include "masterdata/ui/TfrmSelectCustom.h"
#include "masterdata/ui/TfrmSelectEmp.h"
#include "masterdata/ui/TfrmYsMoney.h"
#include "schema/Schema.h"
#include "services/Db.h"
#include "services/Permissions.h"
#include "services/Prompter.h"
#include "services/SqlListModel.h"
#include "services/ui/DataGrid.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

using namespace zv;

using zvtest::whenModal;

namespace {

// Collects the header titles of the grid columns that are not hidden, in model column order. The
// tests compare them with the exact list the user sees, so hidden key or type columns stay out.
QStringList visibleTitles(const TfrmBaseBaseInfoManager& page) {
    QStringList out;
    const QTableView* view = page.DBGrid->view();
    for (int c = 0; c < view->model()->columnCount(); ++c)
        if (!view->isColumnHidden(c)) out << view->model()->headerData(c, Qt::Horizontal).toString();
    return out;
}

// Saves by clicking the button, so the save runs through the dialog's own click handler. Every
// refusal or success message lands in the scripted prompter.
void save(TfrmEditInitMoney& d) {
    QTest::mouseClick(d.btnSave, Qt::LeftButton);
}

}  // namespace

// The slots run in declaration order against one database, and later tests build on earlier ones.
// changeViewDelete expects the receivable row stored by addsReceivables and the K2 and K3 payables
// stored by payablesListApart.
class TestInitMoneyPages : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // Opened once in initTestCase inside dir_ and kept for the whole run.
    std::unique_ptr<Db> db_;
    ScriptedPrompter p_;
    // Declared after p_, so it is destroyed before the prompter it was given.
    std::unique_ptr<PrompterGuard> guard_;
    // What the fake pickers hand back, one per call.
    QList<PartnerChoice> partners_;
    // Like partners_, a queue read front first by the fake picker; each call takes one entry, and
    // an empty queue acts as a cancelled picker.
    QList<EmployeeChoice> employees_;

    // Every page and dialog gets this context. operName is what lands in OperMan, as
    // addsReceivables checks in the stored row, and the grid directory lies under the temporary
    // directory.
    PageContext context() {
        PageContext ctx;
        ctx.db = db_.get();
        ctx.settings.MoneySet = QStringLiteral("0.00");
        ctx.gridDbDir = dir_.filePath(QStringLiteral("GridDB"));
        ctx.operName = QStringLiteral("张三");
        return ctx;
    }

    // Serves both the receivable and the payable page. It swaps the real pickers for lambdas over
    // the queues, so no picker window opens during these tests.
    template <class Page>
    std::unique_ptr<Page> openPage() {
        auto page = std::make_unique<Page>(context());
        // Returning nullopt when the queue is empty is how the tests model a cancel. In
        // addsReceivables the third click on the partner button finds the queue empty, and the box
        // must keep K1.
        page->choosePartner = [this](QWidget*) -> std::optional<PartnerChoice> {
            if (partners_.isEmpty()) return std::nullopt;
            return partners_.takeFirst();
        };
        page->chooseEmployee = [this](QWidget*) -> std::optional<EmployeeChoice> {
            if (employees_.isEmpty()) return std::nullopt;
            return employees_.takeFirst();
        };
        page->resize(1200, 500);
        page->show();
        // A page that fails to show only warns; the clicks that follow would then fail on their
        // own checks.
        if (!QTest::qWaitForWindowExposed(page.get())) qWarning("the page was not shown");
        return page;
    }

    // Code and name match the ZlCustom rows made in initTestCase, so the partner box reads
    // "K1)客户K1". The last two fields stay empty.
    static PartnerChoice partner(const char* code) {
        return PartnerChoice{
            QString::fromLatin1(code), QStringLiteral("客户") + QString::fromLatin1(code), {}, {}};
    }

    // Returns the first column of each result row as text, in the order the query returns them; no
    // rows gives an empty list.
    QStringList column(const QString& sql) {
        QStringList out;
        QSqlQuery q = db_->exec(sql);
        while (q.next()) out << q.value(0).toString();
        return out;
    }

private slots:
    void initTestCase() {
        // Keeps the application from quitting when a dialog or page closes between tests.
        QApplication::setQuitOnLastWindowClosed(false);
        guard_ = std::make_unique<PrompterGuard>(&p_);
        db_ = zvtest::openFreshDb(dir_);
        schema::createAccountSet(*db_);
        // Three partners, each named "客户" plus its code, the same as partner() builds.
        for (const char* code : {"K1", "K2", "K3"})
            db_->exec(QStringLiteral("INSERT INTO ZlCustom (CusCode, CusName) VALUES (?, ?)"),
                      {QString::fromLatin1(code), QStringLiteral("客户") + QString::fromLatin1(code)});
    }

    // Runs before each test. It reloads admin's rights and empties the prompter script and both
    // picker queues, so nothing left over from a failed test feeds the next one.
    void init() {
        permissions() = Permissions::load(*db_, QStringLiteral("admin"));
        p_.clear();
        partners_.clear();
        employees_.clear();
    }

    // Add: the drawn number, read-only boxes filled by the pickers (button and F2), only digits and
    // a point in the amount. A stored row says so and leaves a fresh dialog; a refused save (blank
    // handler, zero amount, a partner with an opening amount) keeps every input.
    void addsReceivables() {
        auto page = openPage<TfrmYsMoney>();
        QCOMPARE(page->windowTitle(), QStringLiteral("应收账款期初管理"));
        QCOMPARE(visibleTitles(*page),
                 (QStringList{"单据编号", "业务日期", "经办人", "往来单位编码", "往来单位名称", "录入时间",
                              "最后修改时间", "备注", "期初应收金额", "已收金额", "操作员"}));
        // Two K1 choices: one for the first stored record, one for the repeat that must be
        // refused. employees_ holds one, taken by the F2 press.
        partners_ = {partner("K1"), partner("K1")};
        employees_ = {EmployeeChoice{QStringLiteral("E1"), QStringLiteral("王五")}};
        bool ran = false;
        whenModal<TfrmEditInitMoney>(
            [this](TfrmEditInitMoney& d) {
                QCOMPARE(d.windowTitle(), QStringLiteral("新增记录"));
                const QString first = d.edtCode->text();
                QVERIFY(first.startsWith(QStringLiteral("YS.")));
                QVERIFY(d.edtCode->isReadOnly() && d.edtUnit->isReadOnly() && d.edtMan->isReadOnly());
                QVERIFY(d.btnSave->isEnabled() && !d.btnAdd->isEnabled());
                QCOMPARE(d.dDate->date(), QDate::currentDate());
                QCOMPARE(d.edtUnit->accessibleName(), QStringLiteral("往来单位"));
                // Nothing filled yet: refused with the partner message, and the focus moves to the
                // partner box.
                save(d);
                QCOMPARE(d.focusWidget(), d.edtUnit);

                QTest::mouseClick(d.btnUnit, Qt::LeftButton);
                QCOMPARE(d.edtUnit->text(), QStringLiteral("K1)客户K1"));
                // Partner set but no handler yet: refused with the handler message.
                save(d);  // no handler yet
                d.edtMan->setFocus();
                QTest::keyClick(d.edtMan, Qt::Key_F2);
                QCOMPARE(d.edtMan->text(), QStringLiteral("王五"));
                QTest::keyClicks(d.edtMoney, QStringLiteral("0"));
                // An amount of 0 counts as no amount and is refused.
                save(d);
                d.edtMoney->clear();
                // The minus, the letter and the second point are dropped: "1", "2", ".", "5", "0"
                // gives "12.50".
                QTest::keyClicks(d.edtMoney, QStringLiteral("-1a2.5.0"));
                QCOMPARE(d.edtMoney->text(), QStringLiteral("12.50"));
                d.dDate->setDate(QDate(2025, 12, 31));
                d.edtNote->setText(QStringLiteral("上年结转"));
                save(d);

                // Ready for the next: a fresh number, today, nothing typed.
                QCOMPARE(d.windowTitle(), QStringLiteral("新增记录"));
                QVERIFY(d.edtCode->text() != first && d.edtCode->text().startsWith(QStringLiteral("YS.")));
                QCOMPARE(d.dDate->date(), QDate::currentDate());
                for (QLineEdit* e : {d.edtUnit, d.edtMan, d.edtMoney, d.edtNote})
                    QVERIFY(e->text().isEmpty());

                // The same partner again is refused; everything typed stays.
                QTest::mouseClick(d.btnUnit, Qt::LeftButton);
                // Filled directly because employees_ is already used up.
                d.edtMan->setText(QStringLiteral("赵六"));  // as a picker would
                d.edtMoney->setText(QStringLiteral("8"));
                const QString second = d.edtCode->text();
                save(d);
                QCOMPARE(d.edtUnit->text(), QStringLiteral("K1)客户K1"));
                QCOMPARE(d.edtMoney->text(), QStringLiteral("8"));
                QCOMPARE(d.edtCode->text(), second);
                QCOMPARE(d.focusWidget(), d.edtUnit);
                // A picker that is cancelled changes nothing.
                QTest::mouseClick(d.btnUnit, Qt::LeftButton);
                QCOMPARE(d.edtUnit->text(), QStringLiteral("K1)客户K1"));
                // Closing drops the typed input only after asking.
                p_.yesNo = {true};
                // The answer Yes to the discard question is the last message in the list checked
                // after the dialog.
                d.reject();
                QVERIFY(!d.isVisible());
            },
            &ran);
        page->btnAdd->trigger();
        QVERIFY(ran);
        // One message per save or close, in the order traced above: three refusals, the success,
        // the duplicate partner, the discard question.
        QCOMPARE(p_.texts(), (QStringList{"往来单位名称不能为空。", "经办人不能为空。", "请输入期初金额。",
                                          "保存成功，可继续录入下笔记录。",
                                          "提示：此往来单位的期初金额已经录入，请选择其它的往来单位。",
                                          kRecordDiscardChanges}));
        QCOMPARE(p_.messages[3].caption, QStringLiteral("友情提示"));
        // BillMoney holds 125000 for the typed 12.50, so amounts are stored as whole numbers 10000
        // times the shown value.
        QCOMPARE(
            column(QStringLiteral("SELECT UnitCode || '/' || TheUnit || '/' || InMan || '/' || BillMoney || "
                                  "'/' || InNote || '/' || OperMan FROM ZlInitMoney")),
            QStringList{QStringLiteral("K1/客户K1/王五/125000/上年结转/张三")});
        QCOMPARE(page->model()->rowCount(), 1);
        // The number column shows whole numbers at first opening.
        const QTableView* view = page->DBGrid->view();
        // The first column must be wider than the drawn text of the bill number, so the number is
        // not cut off.
        QVERIFY(view->columnWidth(0) > view->fontMetrics().horizontalAdvance(page->currentKey()));
        // Footer 10 sums the opening amount, footer 11 the received amount, which is still zero.
        QCOMPARE(page->DBGrid->footerText(10), QStringLiteral("12.50"));
        QCOMPARE(page->DBGrid->footerText(11), QStringLiteral("0.00"));
    }

    // The payable page lists its own kind with its own titles and sums; the receivable stays off it.
    void payablesListApart() {
        auto page = openPage<TfrmYfMoney>();
        QCOMPARE(page->windowTitle(), QStringLiteral("应付账款期初管理"));
        // The receivable row from addsReceivables must not show on the payable page.
        QCOMPARE(page->model()->rowCount(), 0);
        const QStringList titles = visibleTitles(*page);
        QVERIFY(titles.contains(QStringLiteral("期初应付金额")) &&
                titles.contains(QStringLiteral("已付金额")));
        // Taken in turn by the Return press in each pass of the loop below.
        partners_ = {partner("K2"), partner("K3")};
        bool ran = false;
        whenModal<TfrmEditInitMoney>(
            [](TfrmEditInitMoney& d) {
                QVERIFY(d.edtCode->text().startsWith(QStringLiteral("YF.")));
                // Two records whose amounts sum to the 1000.75 checked in the footer.
                for (const char* amount : {"1000.5", "0.25"}) {
                    // Enter in the empty partner box picks, as F2 does.
                    QTest::keyClick(d.edtUnit, Qt::Key_Return);
                    d.edtMan->setText(QStringLiteral("王五"));
                    d.edtMoney->setText(QString::fromLatin1(amount));
                    save(d);
                }
                // Nothing typed since the last stored record: closing does not ask.
                d.reject();
                QVERIFY(!d.isVisible());
            },
            &ran);
        page->btnAdd->trigger();
        QVERIFY(ran);
        QVERIFY(!p_.texts().contains(kRecordDiscardChanges));
        QCOMPARE(page->model()->rowCount(), 2);
        QCOMPARE(page->DBGrid->footerText(10), QStringLiteral("1000.75"));
        // Both payable rows get 30000, that is 3.00 each. After the refresh the footer shows 2 ×
        // 3.00 = 6.00; the reset keeps later tests at zero.
        db_->exec(QStringLiteral("UPDATE ZlInitMoney SET GetedMoney = 30000 WHERE BillType = 2"));
        page->btnRefresh->trigger();
        QCOMPARE(page->DBGrid->footerText(11), QStringLiteral("6.00"));
        db_->exec(QStringLiteral("UPDATE ZlInitMoney SET GetedMoney = 0"));
    }

    // Change loads the row and closes once stored; view shows it with everything but close disabled
    // and refuses to save; a row a receipt line names can be neither changed nor deleted; delete asks.
    void changeViewDelete() {
        // The single receivable row from addsReceivables; its key is checked against the dialog's
        // number.
        auto page = openPage<TfrmYsMoney>();
        QCOMPARE(page->model()->rowCount(), 1);
        const QString code = page->currentKey();
        partners_ = {partner("K2")};
        bool ran = false;
        whenModal<TfrmEditInitMoney>(
            [&](TfrmEditInitMoney& d) {
                QCOMPARE(d.windowTitle(), QStringLiteral("修改记录"));
                QCOMPARE(d.edtCode->text(), code);
                QCOMPARE(d.edtUnit->text(), QStringLiteral("K1)客户K1"));
                // The loaded amount shows as "12.5", not in the "0.00" form.
                QCOMPARE(d.edtMoney->text(), QStringLiteral("12.5"));
                QCOMPARE(d.dDate->date(), QDate(2025, 12, 31));
                // K2 has an opening payable: refused, the dialog stays.
                QTest::mouseClick(d.btnUnit, Qt::LeftButton);
                save(d);
                QVERIFY(d.isVisible());
                d.edtMoney->setText(QStringLiteral("20"));
                d.edtMan->setText(QStringLiteral("赵六"));
                // Changing amount and handler does not help while K2 is chosen.
                save(d);
                QVERIFY(d.isVisible());
                partners_ = {partner("K1")};
                QTest::mouseClick(d.btnUnit, Qt::LeftButton);
                // Back to K1, the row's own partner, the save is accepted and the change dialog
                // closes.
                save(d);
                QVERIFY(!d.isVisible());
            },
            &ran);
        page->btnMod->trigger();
        QVERIFY(ran);
        QCOMPARE(p_.texts(), (QStringList{"提示：此往来单位的期初金额已经录入，请选择其它的往来单位。",
                                          "提示：此往来单位的期初金额已经录入，请选择其它的往来单位。",
                                          "保存成功，即将关闭该窗口。"}));
        QCOMPARE(column(QStringLiteral("SELECT InMan FROM ZlInitMoney WHERE BillType = 1")),
                 QStringList{"赵六"});
        QCOMPARE(page->DBGrid->footerText(10), QStringLiteral("20.00"));

        // Built directly, without a page. iBillType 1 picks the receivable kind, and the picker
        // answers K3 to show that view mode ignores the button.
        TfrmEditInitMoney v(context());
        v.iBillType = 1;
        v.choosePartner = [](QWidget*) { return std::optional<PartnerChoice>(partner("K3")); };
        QVERIFY(v.prepareView(code));
        QCOMPARE(v.windowTitle(), QStringLiteral("查看记录"));
        QCOMPARE(v.edtMan->text(), QStringLiteral("赵六"));
        for (QWidget* w :
             std::initializer_list<QWidget*>{v.edtCode, v.dDate, v.edtUnit, v.btnUnit, v.edtMan, v.btnMan,
                                             v.edtMoney, v.edtNote, v.btnSave, v.btnAdd})
            QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
        QVERIFY(v.btnClose->isEnabled());
        // Called directly because the button is disabled; the box keeps K1.
        v.btnUnitClick();
        QCOMPARE(v.edtUnit->text(), QStringLiteral("K1)客户K1"));
        p_.clear();
        QCOMPARE(v.btnSaveClick(), RecordForm::SaveResult::Refused);
        QCOMPARE(p_.texts(), QStringList{QStringLiteral("保存失败，不是新增或修改状态。")});

        // A receipt line, not yet audited, names the row.
        db_->exec(QStringLiteral("INSERT INTO SXSK (BillCode, BankID, IsSH) VALUES ('SK-1', 0, 0)"));
        db_->exec(QStringLiteral("INSERT INTO SXSK_2 (BillCode, SH, BusBillCode) VALUES ('SK-1', 1, ?)"),
                  {code});
        p_.clear();
        // The handler is empty on purpose: no dialog may open, so ran must stay false.
        whenModal<TfrmEditInitMoney>([](TfrmEditInitMoney&) {}, &ran);
        page->btnMod->trigger();
        QVERIFY(!ran);
        page->btnDel->trigger();
        QCOMPARE(p_.texts(), (QStringList{"不能修改，原因：在销售收款单管理中已有本单据的收款记录",
                                          "不能删除，原因：在销售收款单管理中已有本单据的收款记录"}));
        QCOMPARE(page->model()->rowCount(), 1);

        // With the receipt removed, the row can be changed and deleted again.
        db_->exec(QStringLiteral("DELETE FROM SXSK"));
        p_.clear();
        // The first delete is answered No and keeps the row; the second is answered Yes and
        // removes it.
        p_.yesNo = {false, true};
        page->btnDel->trigger();
        QCOMPARE(page->model()->rowCount(), 1);
        page->btnDel->trigger();
        QCOMPARE(p_.texts(), (QStringList{"是否真的要删除当前选中的期初账款信息。",
                                          "是否真的要删除当前选中的期初账款信息。"}));
        QCOMPARE(page->model()->rowCount(), 0);
        p_.clear();
        // With an empty list both commands only report that there is no record.
        page->btnMod->trigger();
        page->btnDel->trigger();
        QCOMPARE(p_.texts(), (QStringList{"当前没有期初账款管理记录。", "当前没有期初账款管理记录。"}));
    }
    // Left to themselves the pages pick from the real pickers: typed key and Enter in the partner
    // picker, Enter on the employee picker's grid; the choices carry code and name apart.
    void pagesPickFromThePickers() {
        db_->exec(
            QStringLiteral("INSERT INTO ZlCustom (CusCode, CusName, CusState, YsMoney, YfMoney) "
                           "VALUES ('K9', '华联超市', '启用', 0, 0)"));
        db_->exec(QStringLiteral(
            "INSERT INTO ZlEmployee (EmpCode, EmpName, EmpState) VALUES ('E1', '王五', '在职')"));
        TfrmYsMoney page(context());
        QVERIFY(page.choosePartner && page.chooseEmployee);
        bool ran = false;
        whenModal<TfrmSelectCustom>(
            [](TfrmSelectCustom& picker) {
                // Return in the search box searches for "华联", Down moves into the result grid, and
                // Return there takes the row.
                picker.edtCustom->setText(QStringLiteral("华联"));
                QTest::keyClick(picker.edtCustom, Qt::Key_Return);
                QTest::keyClick(picker.edtCustom, Qt::Key_Down);
                QTest::keyClick(picker.gdGrid->view(), Qt::Key_Return);
            },
            &ran);
        const std::optional<PartnerChoice> partner = page.choosePartner(&page);
        QVERIFY(ran);
        QVERIFY(partner);
        QCOMPARE(partner->code, QStringLiteral("K9"));
        QCOMPARE(partner->name, QStringLiteral("华联超市"));
        whenModal<TfrmSelectEmp>(
            [](TfrmSelectEmp& picker) { QTest::keyClick(picker.gdGrid->view(), Qt::Key_Return); }, &ran);
        const std::optional<EmployeeChoice> handler = page.chooseEmployee(&page);
        QVERIFY(ran);
        QVERIFY(handler);
        QCOMPARE(handler->name, QStringLiteral("王五"));
        // Removes the rows added here and leaves ZlCustom as initTestCase made it.
        db_->exec(QStringLiteral("DELETE FROM ZlCustom WHERE CusCode = 'K9'"));
        db_->exec(QStringLiteral("DELETE FROM ZlEmployee WHERE EmpCode = 'E1'"));
    }
};

QTEST_MAIN(TestInitMoneyPages)
#include "tst_initmoneypages_db.moc"
