// The trade entry forms driven from the keyboard offscreen: a purchase bill typed and saved by key events
// alone, the tab order and the grid's names, a sales
// bill scanned and audited at once, a line deleted from a stored draft and the form closed without
// saving, the view mode, and the window layout file.
#include "BillFixtures.h"
#include "GuiSupport.h"
#include "TestSupport.h"
#include "bills/BillActions.h"
#include "bills/ui/TfrmTradeBillInput.h"
#include "masterdata/ui/TfrmSelectCustom.h"
#include "masterdata/ui/TfrmSelectEmp.h"
#include "masterdata/ui/TfrmSelectSp.h"
#include "printing/ShippedTemplates.h"
#include "printing/ui/TfrmReport.h"
#include "services/IniFile.h"
#include "services/Prompter.h"
#include "services/ui/DataGrid.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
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

// In a picker: the key typed into its search box, Enter searches, Down goes into the list, Enter
// chooses the first row.
void searchAndChoose(QDialog& picker, QLineEdit* box, const char* key) {
    QTest::keyClicks(box, QString::fromLatin1(key));
    QTest::keyClick(box, Qt::Key_Return);
    QTest::keyClick(box, Qt::Key_Down);
    QTest::keyClick(picker.focusWidget(), Qt::Key_Return);
}

// F2 where the keyboard is (the partner box) and the partner with this code from the picker.
void choosePartnerByF2(QWidget& form, const char* code) {
    bool ran = false;
    whenModal<TfrmSelectCustom>(
        [code](TfrmSelectCustom& picker) { searchAndChoose(picker, picker.edtCustom, code); }, &ran);
    press(form, Qt::Key_F2);
    QVERIFY(ran);
}

}  // namespace

class TestEntryForm : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    std::unique_ptr<Db> db;
    std::unique_ptr<BillActions> actions;
    BillContext ctx;
    ScriptedPrompter p;
    std::unique_ptr<PrompterGuard> guard;

    StoredBill stored(const QString& kind, const QString& code) {
        std::optional<StoredBill> b = actions->repository().load(kind, code);
        return b ? *b : StoredBill{};
    }

private slots:
    void initTestCase() {
        db = zvtest::openFreshDb(dir);
        zvbills::createSet(*db);
        db->exec(QStringLiteral("UPDATE ZlSpInfo SET SpSn = '6901', SpOutPrice = ? WHERE SpCode = 'S003'"),
                 {sqlv::money(m("20"))});
        db->exec(QStringLiteral("UPDATE ZlCustom SET CusPrice = ? WHERE CusCode = 'K001'"),
                 {sqlv::money(m("0.95"))});
        db->exec(
            QStringLiteral("INSERT INTO ZlEmployee (EmpCode, EmpName, EmpState, IMCode) VALUES "
                           "('E001', '王五', '在职', 'ww')"));
        actions = std::make_unique<BillActions>(*db, numbersOn(*db));
        ctx.db = db.get();
        ctx.actions = actions.get();
        ctx.op = *Operator::load(*db, QStringLiteral("admin"));
        ctx.settings.DefaultEmp = QStringLiteral("李四");
        ctx.settings.PriceSet = ctx.settings.MoneySet = QStringLiteral("0.00");
        ctx.settings.CountSet = QStringLiteral("0.");
        ctx.gridDbDir = dir.filePath(QStringLiteral("GridDB"));
        // The forms look for templates in the Reports folder beside GridDB.
        QVERIFY(print::installMissingTemplates(dir.filePath(QStringLiteral("Reports"))).failed.isEmpty());
        guard = std::make_unique<PrompterGuard>(&p);
    }
    void init() {
        p.clear();
        // An editor handled after the grid had closed it, or opened twice, shows as one of these.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("closeEditor|commitData|editing failed")));
    }

    // A purchase bill by key events alone, each sent where the keyboard is (the focus): the handler and
    // the supplier by F2 and their pickers, Enter through the header into the grid, goods by Enter and by
    // F2 in an empty code cell, quantity, price and discount by Enter, the supplier changed by F2 on the
    // filled bill, saved by Alt+S from inside a cell editor; then 开单 by Alt+A.
    void purchaseFromTheKeyboard() {
        BillContext c = ctx;
        c.settings.DefaultEmp.clear();
        TfrmCKJHBill form(c);
        QVERIFY(form.prepare(TOpType::otAdd, {}));
        form.show();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QCOMPARE(form.objectName(), QStringLiteral("frmCKJHBill"));
        QCOMPARE(form.windowTitle(), QStringLiteral("新建采购入库单"));
        QVERIFY(form.edtCode->text().startsWith(QStringLiteral("JH.")));
        QVERIFY(form.btnSave->isEnabled() && form.btnSh->isEnabled() && !form.btnAdd->isEnabled());
        // No default handler: the form opens on the handler.
        QCOMPARE(form.focusWidget(), form.edtEmp);

        bool ran = false;
        whenModal<TfrmSelectEmp>(
            [](TfrmSelectEmp& picker) { searchAndChoose(picker, picker.edtCustom, "ww"); }, &ran);
        press(form, Qt::Key_F2);
        QVERIFY(ran);
        QCOMPARE(form.edtEmp->text(), QStringLiteral("王五"));
        press(form, Qt::Key_Return);
        QCOMPARE(form.focusWidget(), form.edtCustomName);
        choosePartnerByF2(form, "K002");
        QCOMPARE(form.edtCustomName->text(), QStringLiteral("K002)单位K002"));
        // A cancelled picker keeps the choice; Delete empties the box; F2 chooses again.
        whenModal<TfrmSelectCustom>(
            [](TfrmSelectCustom& picker) { QTest::keyClick(&picker, Qt::Key_Escape); }, &ran);
        press(form, Qt::Key_F2);
        QVERIFY(ran);
        QCOMPARE(form.edtCustomName->text(), QStringLiteral("K002)单位K002"));
        press(form, Qt::Key_Delete);
        QVERIFY(form.edtCustomName->text().isEmpty());
        choosePartnerByF2(form, "K002");

        // Enter: 结算方式, 订货单号, 发票号码, 摘要说明, then the first code cell with its editor open.
        press(form, Qt::Key_Return);
        QCOMPARE(form.focusWidget(), form.cbbMoneyType);
        press(form, Qt::Key_Return);
        QCOMPARE(form.focusWidget(), form.edtDBillCode);
        typeAndEnter(form, QStringLiteral("D1"));
        QCOMPARE(form.focusWidget(), form.edtFpCode);
        typeAndEnter(form, QStringLiteral("F1"));
        QCOMPARE(form.focusWidget(), form.edtRemark);
        typeAndEnter(form, QStringLiteral("abc"));
        QCOMPARE(form.strGrid->currentRow(), 0);
        QCOMPARE(form.strGrid->currentColumn(), 1);
        QVERIFY(form.strGrid->isAncestorOf(form.focusWidget()));  // the cell's editor

        // Enter in the empty code cell opens the picker on every goods.
        whenModal<TfrmSelectSp>(
            [](TfrmSelectSp& picker) { searchAndChoose(picker, picker.edtSpKey, "S002"); }, &ran);
        press(form, Qt::Key_Return);
        QVERIFY(ran);
        QCOMPARE(form.strGrid->item(0, 2)->text(), QStringLiteral("商品S002"));
        QCOMPARE(form.strGrid->item(0, 7)->text(), QStringLiteral("0.00"));  // the price in PriceSet
        QCOMPARE(form.strGrid->currentColumn(), 6);
        typeAndEnter(form, QStringLiteral("3"));
        QCOMPARE(form.strGrid->currentColumn(), 7);
        typeAndEnter(form, QStringLiteral("10"));
        typeAndEnter(form, QStringLiteral("0.9"));
        QCOMPARE(form.strGrid->currentColumn(), 11);
        QCOMPARE(form.strGrid->item(0, 7)->text(), QStringLiteral("10.00"));  // typed "10"
        QCOMPARE(form.strGrid->item(0, 9)->text(), QStringLiteral("9.00"));
        QCOMPARE(form.strGrid->item(0, 10)->text(), QStringLiteral("27.00"));
        QCOMPARE(form.edtMoney->text(), QStringLiteral("27.00"));
        typeAndEnter(form, QStringLiteral("n1"));
        QCOMPARE(form.strGrid->currentRow(), 1);
        QCOMPARE(form.strGrid->currentColumn(), 1);

        // F2 in the next empty code cell opens the picker too; typing there still searches.
        whenModal<TfrmSelectSp>(
            [](TfrmSelectSp& picker) { searchAndChoose(picker, picker.edtSpKey, "S001"); }, &ran);
        press(form, Qt::Key_F2);
        QVERIFY(ran);
        QCOMPARE(form.strGrid->item(1, 1)->text(), QStringLiteral("S001"));
        QCOMPARE(form.strGrid->currentColumn(), 6);
        typeAndEnter(form, QStringLiteral("2"));
        typeAndEnter(form, QStringLiteral("4"));
        QCOMPARE(form.edtMoney->text(), QStringLiteral("35.00"));

        // Back to the supplier with Shift+Tab out of the grid, and a new one chosen by F2.
        for (int i = 0; i < 8 && form.focusWidget() != form.edtCustomName; ++i) press(form, Qt::Key_Backtab);
        QCOMPARE(form.focusWidget(), form.edtCustomName);
        choosePartnerByF2(form, "K003");
        QCOMPARE(form.edtCustomName->text(), QStringLiteral("K003)单位K003"));

        // The discount: Enter there leads to 保存.
        for (int i = 0; i < 12 && form.focusWidget() != form.edtYhMoney; ++i) press(form, Qt::Key_Tab);
        QCOMPARE(form.focusWidget(), form.edtYhMoney);
        typeAndEnter(form, QStringLiteral("2"));
        QCOMPARE(form.edtGetPay->text(), QStringLiteral("33.00"));
        QCOMPARE(form.focusWidget(), form.btnSave);

        // Nothing stored yet: nothing to print.
        press(form, Qt::Key_P, Qt::AltModifier);
        QCOMPARE(p.texts(),
                 QStringList{QStringLiteral("不能执行打印，系统找不到该单据，请保存本单据再执行打印。")});
        p.clear();

        // 保存 by its mnemonic from inside an open cell editor: what the editor holds is saved.
        p.yesNo = {false};  // no audit now
        for (int i = 0; i < 12 && !form.strGrid->hasFocus(); ++i) press(form, Qt::Key_Backtab);
        QVERIFY(form.strGrid->hasFocus());
        QCOMPARE(form.strGrid->currentRow(), 1);
        press(form, Qt::Key_Right);
        press(form, Qt::Key_Right);
        press(form, Qt::Key_Up);
        for (int i = 0; i < 5; ++i) press(form, Qt::Key_Right);
        QCOMPARE(form.strGrid->currentColumn(), 11);
        press(form, Qt::Key_F2);  // F2 edits a cell outside the code column
        QVERIFY(form.strGrid->isAncestorOf(form.focusWidget()));
        press(form, Qt::Key_End);
        QTest::keyClicks(form.focusWidget(), QStringLiteral("x"));
        press(form, Qt::Key_S, Qt::AltModifier);
        QCOMPARE(p.transcript(), QStringList{QStringLiteral("question|系统询问|") + entryText::kAskAudit});
        const StoredBill s = stored(QStringLiteral("CKJH"), form.edtCode->text());
        QCOMPARE(s.header.money(QStringLiteral("BillMoney")), m("35"));
        QCOMPARE(s.header.money(QStringLiteral("NotGetMoney")), m("2"));
        QCOMPARE(s.header.text(QStringLiteral("UnitCode")), QStringLiteral("K003"));
        QCOMPARE(s.header.text(QStringLiteral("JhMan")), QStringLiteral("王五"));
        QCOMPARE(s.header.text(QStringLiteral("DBillCode")), QStringLiteral("D1"));
        QCOMPARE(s.header.text(QStringLiteral("FpCode")), QStringLiteral("F1"));
        QCOMPARE(s.header.text(QStringLiteral("JhNote")), QStringLiteral("abc"));
        QCOMPARE(s.lines.size(), 2);
        QCOMPARE(s.lines.at(0).values.money(QStringLiteral("JKPrice")), m("9"));
        QCOMPARE(s.lines.at(0).values.text(QStringLiteral("SpNote")), QStringLiteral("n1x"));
        QVERIFY(!form.btnSave->isEnabled() && form.btnAdd->isEnabled() && form.btnSh->isEnabled());
        QVERIFY(!(form.strGrid->item(0, 6)->flags() & Qt::ItemIsEditable));
        // The keyboard is back on the first input.
        QCOMPARE(form.focusWidget(), form.edtEmp);

        // Stored: the report window opens on the purchase template.
        int reports = 0;
        print::printHooks().exec = [&](QDialog& d) {
            if (auto* r = qobject_cast<print::TfrmReport*>(&d)) reports += r->MyBillType == print::btCKJH;
            return 0;
        };
        press(form, Qt::Key_P, Qt::AltModifier);
        print::resetPrintHooks();
        QCOMPARE(reports, 1);
        QCOMPARE(p.messages.size(), 1);

        // 开单: the next bill in the same window, the keyboard on its first input.
        press(form, Qt::Key_A, Qt::AltModifier);
        QVERIFY(form.edtCustomName->text().isEmpty());
        QVERIFY(form.strGrid->item(0, 1)->text().isEmpty());
        QVERIFY(form.btnSave->isEnabled() && !form.btnAdd->isEnabled());
        QCOMPARE(form.focusWidget(), form.edtEmp);
        press(form, Qt::Key_Escape);  // nothing typed: closes without a question
        QVERIFY(!form.isVisible());
        QVERIFY(p.unanswered == 0);
    }

    // Tab goes through every control in the order of the form and round again, Shift+Tab back the same
    // way: no control is skipped and none keeps the focus. The grid has a name and its cells read as
    // shown.
    void tabOrderAndNames() {
        TfrmSXCHBill form(ctx);
        QVERIFY(form.prepare(TOpType::otAdd, {}));
        form.show();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        // The handler is filled by default: the form opens on the customer.
        QCOMPARE(form.focusWidget(), form.edtCustomName);
        const QList<QWidget*> order{form.edtCode,       form.dDate,     form.edtEmp,       form.btnEmp,
                                    form.edtCustomName, form.btnCustom, form.cbbMoneyType, form.edtDBillCode,
                                    form.edtFpCode,     form.edtRemark, form.strGrid,      form.edtSn,
                                    form.edtQty,        form.edtMoney,  form.edtYhMoney,   form.edtGetPay,
                                    form.btnSave,       form.btnSh,     form.btnPrint,     form.btnClose};
        // The date edit steps through its parts with Tab before it lets the focus go.
        const auto walk = [&](Qt::Key key) {
            QList<QWidget*> seen{form.focusWidget()};
            for (int i = 0; i < 3 * order.size() && seen.size() <= order.size(); ++i) {
                press(form, key);
                if (form.focusWidget() != seen.last()) seen << form.focusWidget();
            }
            return seen;
        };
        form.edtCode->setFocus();
        QList<QWidget*> forward = walk(Qt::Key_Tab);
        QCOMPARE(forward.mid(0, order.size()), order);
        QCOMPARE(forward.value(order.size()), form.edtCode);  // round again
        QList<QWidget*> back = walk(Qt::Key_Backtab);
        std::reverse(back.begin(), back.end());
        QCOMPARE(back.mid(0, order.size()), order);
        QCOMPARE(back.last(), form.edtCode);

        // Enter from the date starts the header's order at the handler; Enter never lands on the number.
        form.dDate->setFocus();
        press(form, Qt::Key_Return);
        QCOMPARE(form.focusWidget(), form.edtEmp);

        QCOMPARE(form.strGrid->accessibleName(), QStringLiteral("单据明细"));
        QCOMPARE(form.btnCustom->accessibleName(), QStringLiteral("选择销售客户"));
        QCOMPARE(form.btnEmp->accessibleName(), QStringLiteral("选择经手人"));
        form.flow().grid.setText(1, 7, QStringLiteral("24.00"));
        form.refresh();
        QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(form.strGrid);
        QVERIFY(grid && grid->tableInterface());
        QAccessibleInterface* cell = grid->tableInterface()->cellAt(0, 7);
        QVERIFY(cell);
        QCOMPARE(cell->text(QAccessible::Name), QStringLiteral("24.00"));
        form.flow().grid.clear();
        form.refresh();
        p.yesNo = {true};
        form.reject();
    }

    // A sales bill by barcode: the customer's discount on the scanned line, a second scan adds 1; with
    // SaveAndSh the save audits at once.
    void salesByScan() {
        BillContext c = ctx;
        c.settings.SaveAndSh = true;
        TfrmSXCHBill form(c);
        QVERIFY(form.prepare(TOpType::otAdd, {}));
        form.show();
        bool ran = false;
        whenModal<TfrmSelectCustom>(
            [](TfrmSelectCustom& picker) {
                picker.edtCustom->setText(QStringLiteral("K001"));
                QTest::keyClick(picker.edtCustom, Qt::Key_Return);
                QTest::keyClick(picker.edtCustom, Qt::Key_Down);
                QTest::keyClick(picker.gdGrid->view(), Qt::Key_Return);
            },
            &ran);
        QTest::mouseClick(form.btnCustom, Qt::LeftButton);
        QVERIFY(ran);
        QCOMPARE(form.flow().header.partner.discount, m("0.95"));
        for (int i = 0; i < 2; ++i) {
            form.edtSn->setText(QStringLiteral("6901"));
            QTest::keyClick(form.edtSn, Qt::Key_Return);
        }
        QCOMPARE(form.strGrid->item(0, 1)->text(), QStringLiteral("S003"));
        QCOMPARE(form.strGrid->item(0, 6)->text(), QStringLiteral("2"));
        QCOMPARE(form.strGrid->item(0, 9)->text(), QStringLiteral("19.00"));
        QCOMPARE(form.edtMoney->text(), QStringLiteral("38.00"));
        form.edtSn->setText(QStringLiteral("999"));
        QTest::keyClick(form.edtSn, Qt::Key_Return);
        QCOMPARE(p.texts(), QStringList{entryText::kBarcodeUnknown});
        p.clear();
        QTest::mouseClick(form.btnSave, Qt::LeftButton);
        QCOMPARE(p.texts(), QStringList{entryText::kSavedAndAudited});
        QCOMPARE(
            sqlv::toMoney(db->scalar(QStringLiteral("SELECT SpCount FROM ZlSpInfo WHERE SpCode = 'S003'"))),
            m("-2"));
        QVERIFY(!form.btnSh->isEnabled() && !form.btnSave->isEnabled() && form.btnAdd->isEnabled());
    }

    // A number that does not parse is refused with the focus on its cell; Enter in the note of line 50
    // saves the bill as 保存 does.
    void refusedCellAndEnterOnTheLastRow() {
        TfrmCKJHBill form(ctx);
        QVERIFY(form.prepare(TOpType::otAdd, {}));
        form.show();
        form.flow().setPartner(PartnerChoice{QStringLiteral("K002"), QStringLiteral("单位K002"), {}, {}});
        form.refresh();
        GoodsChoice g;
        g.code = QStringLiteral("S001");
        g.name = QStringLiteral("商品S001");
        g.price = m("4");
        form.flow().grid.fillFromPicker({g}, 1, goodsPricer(form.kind(), false, nullptr), m("1"));
        form.flow().grid.setText(1, 6, QStringLiteral("1.2.3"));
        form.refresh();
        QTest::mouseClick(form.btnSave, Qt::LeftButton);
        QCOMPARE(p.texts(),
                 QStringList{QStringLiteral("表格中的商品资料填写不完整 如：数量、单价等商品信息。")});
        QCOMPARE(form.strGrid->currentRow(), 0);
        QCOMPARE(form.strGrid->currentColumn(), 6);
        QVERIFY(form.btnSave->isEnabled());

        form.strGrid->editItem(form.strGrid->item(0, 6));
        typeAndEnter(form, QStringLiteral("2"));
        p.clear();
        p.yesNo = {false};
        form.strGrid->setFocus();
        form.strGrid->setCurrentCell(EntryGrid::kLines - 1, 11);
        QTest::keyClick(form.strGrid, Qt::Key_Return);
        QCOMPARE(p.transcript(), QStringList{QStringLiteral("question|系统询问|") + entryText::kAskAudit});
        QCOMPARE(
            stored(QStringLiteral("CKJH"), form.edtCode->text()).header.money(QStringLiteral("BillMoney")),
            m("8"));
    }

    // A line deleted from a stored draft and the form closed without saving: the stored bill is whole.
    void deleteLineThenCloseWithoutSaving() {
        const ActionResult r = actions->add(
            ctx.op, QStringLiteral("CKTH"),
            zvbills::draftOf(QStringLiteral("CKTH"), {"unit=K002", "S001:1:10", "S002:2:20", "S003:3:30"}));
        QVERIFY(r.ok());
        {
            TfrmCKTHBill form(ctx);
            QVERIFY(form.prepare(TOpType::otEdit, r.billCode));
            form.show();
            QCOMPARE(form.windowTitle(), QStringLiteral("编辑采购退货单"));
            QVERIFY(!form.mmClean->isEnabled());
            form.strGrid->setCurrentCell(1, 1);
            p.yesNo = {true};
            form.mmDel->trigger();
            QCOMPARE(form.strGrid->item(1, 1)->text(), QStringLiteral("S003"));
            QCOMPARE(form.strGrid->item(1, 0)->text(), QStringLiteral("3"));
            QCOMPARE(stored(QStringLiteral("CKTH"), r.billCode).lines.size(), 3);
            p.yesNo = {false};
            QTest::keyClick(&form, Qt::Key_Escape);
            QVERIFY(form.isVisible());  // the question was answered No
            p.yesNo = {true};
            QTest::mouseClick(form.btnClose, Qt::LeftButton);
            QVERIFY(!form.isVisible());
        }
        const StoredBill s = stored(QStringLiteral("CKTH"), r.billCode);
        QCOMPARE(s.lines.size(), 3);
        QCOMPARE(s.header.money(QStringLiteral("BillMoney")), m("60"));
    }

    // The view mode: nothing can be typed, picked, saved or audited; Esc closes without a question.
    void viewIsReadOnly() {
        const ActionResult r =
            actions->add(ctx.op, QStringLiteral("SXTH"),
                         zvbills::draftOf(QStringLiteral("SXTH"), {"unit=K001", "S001:1:10"}));
        QVERIFY(r.ok());
        TfrmSXTHBill form(ctx);
        QVERIFY(form.prepare(TOpType::otView, r.billCode));
        form.show();
        QCOMPARE(form.windowTitle(), QStringLiteral("浏览销售退货单"));
        QVERIFY(form.btnSave->isHidden() && form.btnSh->isHidden() && form.btnAdd->isHidden());
        QVERIFY(!form.mmAddSp->isEnabled() && !form.mmDel->isEnabled() && !form.mmClean->isEnabled());
        for (int c = 0; c < form.strGrid->columnCount(); ++c)
            QVERIFY(!(form.strGrid->item(0, c)->flags() & Qt::ItemIsEditable));
        form.strGrid->setFocus();
        form.strGrid->setCurrentCell(0, 6);
        QTest::keyClicks(form.strGrid, QStringLiteral("9"));
        QCOMPARE(form.strGrid->item(0, 6)->text(), QStringLiteral("1"));
        QVERIFY(form.btnSelectSP->isHidden());
        QTest::keyClick(&form, Qt::Key_Escape);
        QVERIFY(!form.isVisible());
        QVERIFY(p.messages.isEmpty());
        QVERIFY(!form.prepare(TOpType::otView, QStringLiteral("ST.19990101-00001")));
    }

    // The window and column layout is kept per form; a column without a key keeps its designed width.
    void windowLayout() {
        const QString file = QDir(ctx.gridDbDir).filePath(QStringLiteral("frmSXCHBill.ini"));
        QFile::remove(file);
        {
            TfrmSXCHBill form(ctx);
            QVERIFY(form.prepare(TOpType::otAdd, {}));
            form.show();
            form.resize(900, 600);
            form.strGrid->setColumnWidth(2, 210);
            form.reject();
        }
        QVERIFY(QFile::exists(file));
        IniFile ini(file);
        QCOMPARE(ini.readInteger(QStringLiteral("FormGrid"), QStringLiteral("商品名称"), 0), 210);
        QCOMPARE(ini.readInteger(QStringLiteral("FormXY"), QStringLiteral("X"), 0), 900);
        ini.writeString(QStringLiteral("FormGrid"), QStringLiteral("商品名称"), QStringLiteral("111"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QString text = QString::fromUtf8(f.readAll());
        f.close();
        text.remove(QRegularExpression(QStringLiteral("备注=\\d+\\s*")));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toUtf8());
        f.close();
        TfrmSXCHBill again(ctx);
        QVERIFY(again.prepare(TOpType::otAdd, {}));
        again.show();
        QCOMPARE(again.width(), 900);
        QCOMPARE(again.strGrid->columnWidth(2), 111);
        QCOMPARE(again.strGrid->columnWidth(11), 110);
        again.reject();
    }
};

QTEST_MAIN(TestEntryForm)
#include "tst_entryform_db.moc"
