// The four pickers driven as a user would: keys typed into the search edits and the grid, rows marked
// with the mouse, buttons pressed; the choice read back as the calling form reads it.
#include "GuiSupport.h"
#include "TestSupport.h"
#include "masterdata/ui/TfrmEditBank.h"
#include "masterdata/ui/TfrmEditSp.h"
#include "masterdata/ui/TfrmSelectCustom.h"
#include "masterdata/ui/TfrmSelectEmp.h"
#include "masterdata/ui/TfrmSelectFee.h"
#include "masterdata/ui/TfrmSelectSp.h"
#include "schema/Schema.h"
#include "services/Db.h"
#include "services/Permissions.h"
#include "services/Prompter.h"
#include "services/SqlListModel.h"
#include "services/ui/DataGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include <functional>
#include <memory>

using namespace zv;

using zvtest::whenModal;

namespace {

void key(QWidget* w, Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::keyClick(w, k, mods);
}

// Clicks a row of the grid as a user marks it: with Ctrl, adding it to the marks (or taking it off).
void ctrlClickRow(DataGrid* grid, int row) {
    QTableView* view = grid->view();
    const QRect cell = view->visualRect(view->model()->index(row, 1));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier, cell.center());
}

QStringList codesOf(const QList<GoodsChoice>& rows) {
    QStringList out;
    for (const GoodsChoice& g : rows) out << g.code;
    return out;
}

}  // namespace

class TestPickerWidgets : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    std::unique_ptr<Db> db_;
    ScriptedPrompter p_;
    std::unique_ptr<PrompterGuard> guard_;

    PageContext context(bool noOutStock = false) {
        PageContext ctx;
        ctx.db = db_.get();
        ctx.settings.AutoSpCode = true;
        ctx.settings.CountSet = QStringLiteral("0.00");
        ctx.settings.PriceSet = QStringLiteral("0.00");
        ctx.settings.NoOutStock = noOutStock;
        ctx.gridDbDir = dir_.filePath(QStringLiteral("GridDB/"));
        ctx.operName = QStringLiteral("张三");
        return ctx;
    }

    template <class T>
    std::unique_ptr<T> open(const PageContext& ctx, const QString& billType = QString()) {
        auto picker = std::make_unique<T>(ctx);
        if constexpr (std::is_same_v<T, TfrmSelectSp>) picker->setBillType(billType);
        picker->show();
        if (!QTest::qWaitForWindowExposed(picker.get())) qWarning("the picker was not shown");
        return picker;
    }

private slots:
    void initTestCase() {
        QApplication::setQuitOnLastWindowClosed(false);
        guard_ = std::make_unique<PrompterGuard>(&p_);
        db_ = zvtest::openFreshDb(dir_);
        schema::createAccountSet(*db_);
        db_->exec(QStringLiteral("INSERT INTO ZlSpClass (MainID, ParentID, ClsName) VALUES (1, 0, '饮料')"));
        // Stock in whole units x 10 000.
        const QList<std::tuple<const char*, const char*, const char*, qint64>> goods{
            {"S00001", "可乐", "启用", 50000}, {"S00002", "橙汁", "启用", 0},
            {"S00003", "雪碧", "启用", 30000}, {"S00004", "绿茶", "启用", 10000},
            {"S00005", "停售", "停用", 10000},
        };
        for (const auto& [code, name, state, stock] : goods)
            db_->exec(
                QStringLiteral("INSERT INTO ZlSpInfo (SpCode, SpName, SpClass, SpState, SpCount, IMCode) "
                               "VALUES (?, ?, 1, ?, ?, 'X')"),
                {QString::fromUtf8(code), QString::fromUtf8(name), QString::fromUtf8(state), stock});
        db_->exec(
            QStringLiteral("INSERT INTO ZlCustom (CusCode, CusName, CusType, CusState, YsMoney, YfMoney) "
                           "VALUES ('K00001', '华联超市', '客户', '启用', 1234500, 67800)"));
        db_->exec(
            QStringLiteral("INSERT INTO ZlCustom (CusCode, CusName, CusType, CusState) "
                           "VALUES ('K00002', '东方食品', '供应商', '启用')"));
        db_->exec(
            QStringLiteral("INSERT INTO ZlEmployee (EmpCode, EmpName, EmpState, IMCode) VALUES "
                           "('E00001', '张三', '在职', 'ZS'), ('E00002', '李四', '在职', 'LS'), "
                           "('E00003', '李四海', '离职', 'LSH')"));
        db_->exec(QStringLiteral("INSERT INTO ZlFeeClass (FeeName) VALUES ('运费'), ('装卸费')"));
    }

    void init() {
        permissions() = Permissions::load(*db_, QStringLiteral("admin"));
        p_.clear();
    }

    // Without the mouse: the key typed into the search edit, Enter lists, Down enters the grid on the
    // first row, Enter chooses it.
    void keyboardOnlyChoose_data() {
        QTest::addColumn<QString>("picker");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("goods") << "goods"
                               << "橙"
                               << "S00002";
        QTest::newRow("partner by name") << "partner"
                                         << "东方"
                                         << "K00002";
        QTest::newRow("employee by mnemonic, returns the name") << "employee"
                                                                << "ls"
                                                                << "李四";
        QTest::newRow("fee item") << "fee"
                                  << ""
                                  << "运费";
    }
    void keyboardOnlyChoose() {
        QFETCH(QString, picker);
        QFETCH(QString, typed);
        QFETCH(QString, chosen);
        const auto drive = [&](TfrmSelectBase& form, QLineEdit* edit) {
            if (edit) {
                edit->setFocus();
                // Chinese arrives as an input method commits it: the whole text at once.
                bool ascii = true;
                for (QChar c : typed) ascii = ascii && c.unicode() < 128;
                if (ascii)
                    QTest::keyClicks(edit, typed);
                else
                    edit->insert(typed);
                key(edit, Qt::Key_Return);
                key(edit, Qt::Key_Down);
            } else {
                form.gdGrid->view()->setFocus();
            }
            QCOMPARE(QApplication::focusWidget(), form.gdGrid->view());
            key(form.gdGrid->view(), Qt::Key_Return);
            QCOMPARE(form.result(), int(QDialog::Accepted));
        };
        if (picker == QLatin1String("goods")) {
            auto f = open<TfrmSelectSp>(context(), QStringLiteral("JH"));
            drive(*f, f->edtSpKey);
            QCOMPARE(f->GetSpCode(), chosen);
            QCOMPARE(codesOf(f->chosenGoods()), QStringList{chosen});
            QCOMPARE(f->chosenGoods().value(0).name, QStringLiteral("橙汁"));
        } else if (picker == QLatin1String("partner")) {
            auto f = open<TfrmSelectCustom>(context());
            drive(*f, f->edtCustom);
            QVERIFY(f->choice());
            QCOMPARE(f->choice()->code, chosen);
            QCOMPARE(f->choice()->name, QStringLiteral("东方食品"));
        } else if (picker == QLatin1String("employee")) {
            auto f = open<TfrmSelectEmp>(context());
            QCOMPARE(f->cbbField->currentText(), QStringLiteral("拼音简码"));
            drive(*f, f->edtCustom);
            QVERIFY(f->choice());
            QCOMPARE(f->choice()->name, chosen);
        } else {
            auto f = open<TfrmSelectFee>(context());
            drive(*f, nullptr);
            QCOMPARE(f->FstrFeeName, chosen);
        }
        QVERIFY(p_.messages.isEmpty());
    }

    // Marked rows come back in the order they were marked; unmarking takes a row out; Enter in the grid
    // marks the current row as well.
    void marksKeepTheirOrder() {
        auto f = open<TfrmSelectSp>(context(), QStringLiteral("JH"));
        QCOMPARE(f->model()->rowCount(), 4);  // the stopped article is not offered
        for (int row : {2, 0, 3, 1}) ctrlClickRow(f->gdGrid, row);
        QCOMPARE(f->markedCodes(), (QStringList{"S00003", "S00001", "S00004", "S00002"}));
        ctrlClickRow(f->gdGrid, 0);  // unmarked
        QCOMPARE(f->markedCodes(), (QStringList{"S00003", "S00004", "S00002"}));
        ctrlClickRow(f->gdGrid, 0);  // marked again: now last
        QTest::mouseClick(f->btnSelect, Qt::LeftButton);
        QCOMPARE(codesOf(f->chosenGoods()), (QStringList{"S00003", "S00004", "S00002", "S00001"}));
        QCOMPARE(f->chosenGoods().value(0).count, Money::fromUnits(3));

        // A new list starts without marks; Enter marks the row it chooses.
        auto g = open<TfrmSelectSp>(context(), QStringLiteral("JH"));
        ctrlClickRow(g->gdGrid, 3);
        g->gdGrid->view()->selectionModel()->setCurrentIndex(g->model()->index(1, 1),
                                                             QItemSelectionModel::NoUpdate);
        key(g->gdGrid->view(), Qt::Key_Return);
        QCOMPARE(g->GetSpCode(), QStringLiteral("S00002"));
        QCOMPARE(codesOf(g->chosenGoods()), (QStringList{"S00004", "S00002"}));
    }

    // With NoOutStock on, a sales-out or a return is refused when any marked article has no stock.
    void noOutStockOverMarkedRows_data() {
        QTest::addColumn<QString>("billType");
        QTest::addColumn<bool>("noOutStock");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("sales-out refused") << "SX" << true << false;
        QTest::newRow("return refused") << "TH" << true << false;
        QTest::newRow("purchase-in accepted") << "JH" << true << true;
        QTest::newRow("setting off") << "SX" << false << true;
    }
    void noOutStockOverMarkedRows() {
        QFETCH(QString, billType);
        QFETCH(bool, noOutStock);
        QFETCH(bool, accepted);
        auto f = open<TfrmSelectSp>(context(noOutStock), billType);
        ctrlClickRow(f->gdGrid, 1);  // 橙汁, no stock
        ctrlClickRow(f->gdGrid, 0);  // 可乐, current, in stock
        QTest::mouseClick(f->btnSelect, Qt::LeftButton);
        QCOMPARE(f->isVisible(), !accepted);
        QCOMPARE(p_.texts(), accepted ? QStringList{} : QStringList{"当前商品没有库存，不允许出货。"});
        QCOMPARE(f->GetSpCode(), accepted ? QStringLiteral("S00001") : QString());
    }

    // Cancelling hands back nothing: no code, no rows, no partner and zero balances.
    void cancelReturnsNothing_data() {
        QTest::addColumn<QString>("picker");
        QTest::addColumn<bool>("esc");
        QTest::newRow("goods, Esc") << "goods" << true;
        QTest::newRow("goods, button") << "goods" << false;
        QTest::newRow("partner, Esc") << "partner" << true;
        QTest::newRow("partner, button") << "partner" << false;
        QTest::newRow("employee, button") << "employee" << false;
        QTest::newRow("fee, button") << "fee" << false;
    }
    void cancelReturnsNothing() {
        QFETCH(QString, picker);
        QFETCH(bool, esc);
        // A row is current and marked before cancelling.
        const auto cancel = [esc](TfrmSelectBase& form, QPushButton* button) {
            ctrlClickRow(form.gdGrid, 0);
            if (esc)
                key(form.gdGrid->view(), Qt::Key_Escape);
            else
                QTest::mouseClick(button, Qt::LeftButton);
            QVERIFY(!form.isVisible());
            QCOMPARE(form.result(), int(QDialog::Rejected));
        };
        if (picker == QLatin1String("goods")) {
            auto f = open<TfrmSelectSp>(context(), QStringLiteral("SX"));
            cancel(*f, f->btnOut);
            QVERIFY(f->GetSpCode().isEmpty() && f->chosenGoods().isEmpty());
        } else if (picker == QLatin1String("partner")) {
            auto f = open<TfrmSelectCustom>(context());
            cancel(*f, f->btnClose);
            QVERIFY(!f->choice());
            QCOMPARE(f->ysMoney(), Money());
            QCOMPARE(f->yfMoney(), Money());
        } else if (picker == QLatin1String("employee")) {
            auto f = open<TfrmSelectEmp>(context());
            cancel(*f, f->btnClose);
            QVERIFY(!f->choice());
        } else {
            auto f = open<TfrmSelectFee>(context());
            cancel(*f, f->btnClose);
            QVERIFY(f->FstrFeeName.isEmpty());
        }
    }

    // The partner's balances come with the choice; the type tree narrows the list.
    void partnerChoiceCarriesBalances() {
        auto f = open<TfrmSelectCustom>(context());
        QCOMPARE(f->model()->rowCount(), 2);
        f->tvClass->setCurrentItem(
            f->tvClass->findItems(QStringLiteral("客户信息"), Qt::MatchRecursive).value(0));
        QCOMPARE(f->model()->rowCount(), 1);
        const QPoint at = f->gdGrid->view()->visualRect(f->model()->index(0, 1)).center();
        QTest::mouseClick(f->gdGrid->view()->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(f->gdGrid->view()->viewport(), Qt::LeftButton, {}, at);
        QVERIFY(f->choice());
        QCOMPARE(f->choice()->code, QStringLiteral("K00001"));
        QCOMPARE(f->ysMoney(), Money::fromRaw(1234500));
        QCOMPARE(f->yfMoney(), Money::fromRaw(67800));
    }

    // An article added from the picker is listed at once; a fee item likewise.
    void newRecordAppearsInTheList() {
        auto f = open<TfrmSelectSp>(context(), QStringLiteral("JH"));
        bool ran = false;
        whenModal<TfrmEditSp>(
            [](TfrmEditSp& d) {
                d.edtName->setText(QStringLiteral("新品"));
                d.cbbCls->setText(QStringLiteral("1)饮料"));
                QTest::mouseClick(d.btnSave, Qt::LeftButton);
            },
            &ran);
        QTest::mouseClick(f->btnAddSp, Qt::LeftButton);
        QVERIFY(ran);
        QCOMPARE(f->model()->rowCount(), 5);
        QVERIFY(f->model()->rowOfKey(QStringLiteral("S00006")) >= 0);

        auto fee = open<TfrmSelectFee>(context());
        whenModal<TfrmEditFeeClass>(
            [](TfrmEditFeeClass& d) {
                d.edtCode->setText(QStringLiteral("包装费"));
                QTest::mouseClick(d.btnSave, Qt::LeftButton);
            },
            &ran);
        QTest::mouseClick(fee->BitBtn1, Qt::LeftButton);
        QVERIFY(ran);
        QCOMPARE(fee->model()->rowCount(), 3);
        db_->exec(QStringLiteral("DELETE FROM ZlSpInfo WHERE SpCode = 'S00006'"));
        db_->exec(QStringLiteral("DELETE FROM ZlFeeClass WHERE FeeName = '包装费'"));
    }

    // A change committed elsewhere in the program while a picker is open (a bill audited, stock
    // recounted) shows in it: the list reads again and the record that was current stays current.
    void followsCommittedChanges() {
        auto f = open<TfrmSelectSp>(context(), QStringLiteral("JH"));
        const int row = f->model()->rowOfKey(QStringLiteral("S00003"));
        QVERIFY(row > 0);
        f->gdGrid->view()->setCurrentIndex(f->model()->index(row, 0));
        const auto stockOf = [&](const char* code) {
            return f->model()->value(f->model()->rowOfKey(QString::fromLatin1(code)),
                                     QStringLiteral("SpCount"));
        };
        {
            WriteTransaction tx(*db_);
            db_->exec(QStringLiteral("UPDATE ZlSpInfo SET SpCount = 70000 WHERE SpCode = 'S00003'"));
            db_->announce(QStringLiteral("ZlSpInfo"), QStringLiteral("S00003"));
            QTest::qWait(20);
            QCOMPARE(stockOf("S00003").value<Money>(), Money::fromRaw(30000));  // not before the commit
            tx.commit();
        }
        QTRY_COMPARE(stockOf("S00003").value<Money>(), Money::fromRaw(70000));
        QCOMPARE(f->currentRow(), f->model()->rowOfKey(QStringLiteral("S00003")));
        // Another table's change reads nothing.
        int resets = 0;
        connect(f->model(), &QAbstractItemModel::modelReset, this, [&] { ++resets; });
        {
            WriteTransaction tx(*db_);
            db_->announce(QStringLiteral("ZlCustom"));
            tx.commit();
        }
        QTest::qWait(20);
        QCOMPARE(resets, 0);
        db_->exec(QStringLiteral("UPDATE ZlSpInfo SET SpCount = 30000 WHERE SpCode = 'S00003'"));
    }

    // The "new record" buttons follow the operator's right on the record page's menu item; the partner
    // and employee buttons open their record dialog unless the caller sets none.
    void newRecordButtonsFollowRights_data() {
        QTest::addColumn<QString>("oper");
        QTest::addColumn<bool>("dialogsSet");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("administrator") << "admin" << true << true;
        QTest::newRow("administrator, dialogs set to none") << "admin" << false << false;
        QTest::newRow("operator without rights") << "nobody" << true << false;
    }
    void newRecordButtonsFollowRights() {
        QFETCH(QString, oper);
        QFETCH(bool, dialogsSet);
        QFETCH(bool, enabled);
        permissions() = Permissions::load(*db_, oper);
        auto sp = open<TfrmSelectSp>(context());
        auto fee = open<TfrmSelectFee>(context());
        QCOMPARE(sp->btnAddSp->isEnabled(), oper == QLatin1String("admin"));
        QCOMPARE(fee->BitBtn1->isEnabled(), oper == QLatin1String("admin"));
        int opened = 0;
        const AddRecordDialog dialog = [&opened](QWidget*) { ++opened; };
        auto cus = std::make_unique<TfrmSelectCustom>(context());
        auto emp = std::make_unique<TfrmSelectEmp>(context());
        cus->setAddDialog(dialogsSet ? dialog : AddRecordDialog());
        emp->setAddDialog(dialogsSet ? dialog : AddRecordDialog());
        cus->show();
        emp->show();
        QCOMPARE(cus->btnAddUnit->isEnabled(), enabled);
        QCOMPARE(emp->btnAddUnit->isEnabled(), enabled);
        QTest::mouseClick(cus->btnAddUnit, Qt::LeftButton);
        QTest::mouseClick(emp->btnAddUnit, Qt::LeftButton);
        QCOMPARE(opened, enabled ? 2 : 0);
    }

    // The grid layout is saved on closing and restored when the picker opens again; the price columns
    // then follow the bill type whatever the layout says.
    void layoutKeptPerPicker() {
        auto f = open<TfrmSelectSp>(context(), QStringLiteral("JH"));
        QTableView* view = f->gdGrid->view();
        const int name = f->model()->columnOf(QStringLiteral("SpName"));
        const int buy = f->model()->columnOf(QStringLiteral("SpPrice"));
        const int sell = f->model()->columnOf(QStringLiteral("SpOutPrice"));
        QVERIFY(!view->isColumnHidden(buy) && view->isColumnHidden(sell));
        view->setColumnWidth(name, 234);
        f->reject();
        auto g = open<TfrmSelectSp>(context(), QStringLiteral("sx"));
        QCOMPARE(g->gdGrid->view()->columnWidth(name), 234);
        QVERIFY(g->gdGrid->view()->isColumnHidden(buy) && !g->gdGrid->view()->isColumnHidden(sell));
        QVERIFY(QFile::exists(context().gridDbDir + QStringLiteral("frmSelectSp.db")));
    }

    // The employee find: Enter in the field combo moves to the key; a blank key warns and keeps the focus
    // there; a find leaves the key selected for the next one.
    void employeeFindByKeys() {
        auto f = open<TfrmSelectEmp>(context());
        QCOMPARE(f->model()->rowCount(), 2);  // the employee who left is not offered
        f->cbbField->setFocus();
        f->cbbField->setCurrentIndex(f->cbbField->findText(QStringLiteral("姓名")));
        key(f->cbbField, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), f->edtCustom);
        key(f->edtCustom, Qt::Key_Return);
        QCOMPARE(p_.texts(), QStringList{"请输入查询关键字。"});
        QCOMPARE(QApplication::focusWidget(), f->edtCustom);
        f->edtCustom->insert(QStringLiteral("李"));
        key(f->edtCustom, Qt::Key_Return);
        QCOMPARE(f->model()->rowCount(), 1);
        QCOMPARE(f->edtCustom->selectedText(), QStringLiteral("李"));
        QVERIFY(f->isVisible());
    }

    // A barcode scan opens on its own filter, not on the tree's selection.
    void scanModeListsItsFilter() {
        TfrmSelectSp f(context());
        f.bIsSnScan = true;
        f.setScanFilter([](Select& s) { s.equals(QStringLiteral("SpCode"), QStringLiteral("S00003")); });
        f.show();
        QCOMPARE(f.model()->rowCount(), 1);
        QCOMPARE(f.model()->keyAt(0), QStringLiteral("S00003"));
        QCOMPARE(f.edtSpKey->placeholderText(),
                 QStringLiteral("输入编码、名称、规格、条码、拼音码等关键字按回车键搜索"));
    }
};

QTEST_MAIN(TestPickerWidgets)
#include "tst_pickerwidgets_db.moc"
