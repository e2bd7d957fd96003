// The trade entry forms driven from the keyboard offscreen: a purchase bill typed and saved, a sales
// bill scanned and audited at once, a line deleted from a stored draft and the form closed without
// saving, the view mode, and the window layout file.
#include "BillFixtures.h"
#include "GuiSupport.h"
#include "TestSupport.h"
#include "bills/BillActions.h"
#include "bills/ui/TfrmTradeBillInput.h"
#include "masterdata/ui/TfrmSelectCustom.h"
#include "masterdata/ui/TfrmSelectSp.h"
#include "printing/ShippedTemplates.h"
#include "printing/ui/TfrmReport.h"
#include "services/IniFile.h"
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
#include <QToolButton>
#include <QtTest>

using namespace zv;
using namespace zv::bills;

using zvtest::typeAndEnter;
using zvtest::whenModal;

namespace {

Money m(const char* text) {
    return Money::parse(QString::fromLatin1(text)).value();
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
    void init() { p.clear(); }

    // A purchase bill from the keyboard: the supplier from the picker, the goods by a typed key, the
    // quantity, price and discount typed cell by cell with Enter; saved as a draft.
    void purchaseFromTheKeyboard() {
        TfrmCKJHBill form(ctx);
        QVERIFY(form.prepare(TOpType::otAdd, {}));
        form.show();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QCOMPARE(form.objectName(), QStringLiteral("frmCKJHBill"));
        QCOMPARE(form.windowTitle(), QStringLiteral("新建采购入库单"));
        QVERIFY(form.edtCode->text().startsWith(QStringLiteral("JH.")));
        QCOMPARE(form.edtEmp->text(), QStringLiteral("李四"));
        QVERIFY(form.btnSave->isEnabled() && form.btnSh->isEnabled() && !form.btnAdd->isEnabled());

        bool ran = false;
        whenModal<TfrmSelectCustom>(
            [](TfrmSelectCustom& picker) {
                picker.edtCustom->setText(QStringLiteral("K002"));
                QTest::keyClick(picker.edtCustom, Qt::Key_Return);
                QTest::keyClick(picker.edtCustom, Qt::Key_Down);
                QTest::keyClick(picker.gdGrid->view(), Qt::Key_Return);
            },
            &ran);
        form.edtCustomName->setFocus();
        QTest::keyClick(form.edtCustomName, Qt::Key_F2);
        QVERIFY(ran);
        QCOMPARE(form.edtCustomName->text(), QStringLiteral("K002)单位K002"));

        // Enter from the remark goes to the first code cell.
        form.edtRemark->setFocus();
        QTest::keyClicks(form.edtRemark, QStringLiteral("abc"));
        QTest::keyClick(form.edtRemark, Qt::Key_Return);
        QCOMPARE(form.strGrid->currentRow(), 0);
        QCOMPARE(form.strGrid->currentColumn(), 1);

        whenModal<TfrmSelectSp>(
            [](TfrmSelectSp& picker) { QTest::keyClick(picker.gdGrid->view(), Qt::Key_Return); }, &ran);
        typeAndEnter(form, QStringLiteral("S002"));
        QVERIFY(ran);
        QCOMPARE(form.strGrid->item(0, 2)->text(), QStringLiteral("商品S002"));
        QCOMPARE(form.strGrid->currentColumn(), 6);
        typeAndEnter(form, QStringLiteral("3"));
        QCOMPARE(form.strGrid->currentColumn(), 7);
        typeAndEnter(form, QStringLiteral("10"));
        typeAndEnter(form, QStringLiteral("0.9"));
        QCOMPARE(form.strGrid->currentColumn(), 11);
        QCOMPARE(form.strGrid->item(0, 9)->text(), QStringLiteral("9.00"));
        QCOMPARE(form.strGrid->item(0, 10)->text(), QStringLiteral("27.00"));
        QCOMPARE(form.edtMoney->text(), QStringLiteral("27.00"));
        typeAndEnter(form, QStringLiteral("n1"));
        QCOMPARE(form.strGrid->currentRow(), 1);
        QCOMPARE(form.strGrid->currentColumn(), 1);

        form.edtYhMoney->setText(QString());
        QTest::keyClicks(form.edtYhMoney, QStringLiteral("2"));
        QCOMPARE(form.edtGetPay->text(), QStringLiteral("25.00"));

        // Nothing stored yet: nothing to print.
        form.PrintBill();
        QCOMPARE(p.texts(),
                 QStringList{QStringLiteral("不能执行打印，系统找不到该单据，请保存本单据再执行打印。")});
        p.clear();

        // 保存 by its mnemonic from inside an open cell editor: what the editor holds is saved.
        p.yesNo = {false};  // no audit now
        form.strGrid->setCurrentCell(0, 11);
        form.strGrid->editItem(form.strGrid->item(0, 11));
        QWidget* editor = form.focusWidget();
        QVERIFY(editor && editor != form.strGrid && form.strGrid->isAncestorOf(editor));
        QTest::keyClick(editor, Qt::Key_End);
        QTest::keyClicks(editor, QStringLiteral("x"));
        QTest::keyClick(editor, Qt::Key_S, Qt::AltModifier);
        QCOMPARE(p.transcript(), QStringList{QStringLiteral("question|系统询问|") + entryText::kAskAudit});
        const StoredBill s = stored(QStringLiteral("CKJH"), form.edtCode->text());
        QCOMPARE(s.header.money(QStringLiteral("BillMoney")), m("27"));
        QCOMPARE(s.header.money(QStringLiteral("NotGetMoney")), m("2"));
        QCOMPARE(s.header.text(QStringLiteral("UnitCode")), QStringLiteral("K002"));
        QCOMPARE(s.header.text(QStringLiteral("JhNote")), QStringLiteral("abc"));
        QCOMPARE(s.lines.size(), 1);
        QCOMPARE(s.lines.at(0).values.money(QStringLiteral("JKPrice")), m("9"));
        QCOMPARE(s.lines.at(0).values.text(QStringLiteral("SpNote")), QStringLiteral("n1x"));
        QVERIFY(!form.btnSave->isEnabled() && form.btnAdd->isEnabled() && form.btnSh->isEnabled());
        QVERIFY(!(form.strGrid->item(0, 6)->flags() & Qt::ItemIsEditable));

        // Stored: the report window opens on the purchase template.
        int reports = 0;
        print::printHooks().exec = [&](QDialog& d) {
            if (auto* r = qobject_cast<print::TfrmReport*>(&d)) reports += r->MyBillType == print::btCKJH;
            return 0;
        };
        form.mmPrint->trigger();
        print::resetPrintHooks();
        QCOMPARE(reports, 1);
        QCOMPARE(p.messages.size(), 1);

        // 开单: the next bill in the same window.
        QTest::mouseClick(form.btnAdd, Qt::LeftButton);
        QVERIFY(form.edtCustomName->text().isEmpty());
        QVERIFY(form.strGrid->item(0, 1)->text().isEmpty());
        QVERIFY(form.btnSave->isEnabled() && !form.btnAdd->isEnabled());
        form.reject();  // nothing typed: closes without a question
        QVERIFY(p.unanswered == 0);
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
