// The goods page, the goods dialog and the goods class dialog driven as a user would: buttons found by
// object name, modal dialogs answered while they are open, the scripted prompter answering questions.
#include "GuiSupport.h"
#include "TestSupport.h"
#include "masterdata/Goods.h"
#include "masterdata/ui/TfrmEditSp.h"
#include "masterdata/ui/TfrmEditSpClass.h"
#include "masterdata/ui/TfrmGroup.h"
#include "masterdata/ui/TfrmZlSp.h"
#include "schema/Schema.h"
#include "services/Db.h"
#include "services/Permissions.h"
#include "services/Prompter.h"
#include "services/SqlListModel.h"
#include "services/ui/ClassTree.h"
#include "services/ui/DataGrid.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include <functional>
#include <memory>

using namespace zv;

using zvtest::whenModal;

namespace {

QTreeWidgetItem* findClass(QTreeWidget* tree, const QString& name) {
    const QList<QTreeWidgetItem*> found = tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

QStringList keysOf(const SqlListModel* m) {
    QStringList out;
    for (int r = 0; r < m->rowCount(); ++r) out << m->keyAt(r);
    return out;
}

}  // namespace

class TestGoodsPages : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    std::unique_ptr<Db> db_;
    ScriptedPrompter p_;
    std::unique_ptr<PrompterGuard> guard_;

    PageContext context(bool autoCode = true) {
        PageContext ctx;
        ctx.db = db_.get();
        ctx.settings.AutoSpCode = autoCode;
        ctx.settings.PriceSet = QStringLiteral("0.00");
        ctx.settings.CountSet = QStringLiteral("0.00");
        ctx.gridDbDir = dir_.filePath(QStringLiteral("GridDB"));
        ctx.operName = QStringLiteral("张三");
        return ctx;
    }

    std::unique_ptr<TfrmZlSp> openPage() {
        auto page = std::make_unique<TfrmZlSp>(context());
        page->resize(1100, 600);
        page->show();
        if (!QTest::qWaitForWindowExposed(page.get())) qWarning("the page was not shown");
        return page;
    }

    QVariant stored(const QString& code, const QString& column) {
        QSqlQuery q =
            db_->exec(QStringLiteral("SELECT %1 FROM ZlSpInfo WHERE SpCode = ?").arg(column), {code});
        return q.next() ? q.value(0) : QVariant();
    }

    void addGoods(const QString& code, const QString& name, int cls) {
        db_->exec(QStringLiteral("INSERT INTO ZlSpInfo (SpCode, SpName, SpClass, SpState, IMCode) "
                                 "VALUES (?, ?, ?, '启用', 'X')"),
                  {code, name, cls});
    }

private slots:
    void initTestCase() {
        QApplication::setQuitOnLastWindowClosed(false);
        guard_ = std::make_unique<PrompterGuard>(&p_);
        db_ = zvtest::openFreshDb(dir_);
        schema::createAccountSet(*db_);
        // 食品(10) > 零食(11); 饮料(12) > 果汁(13) > 鲜榨(14); 茶(15) after 果汁's subtree. The numbers are
        // drawn by the database as for classes added in the program (nine placeholders first), so that
        // classes the tests add get higher numbers on both engines.
        for (int i = 1; i <= 9; ++i)
            db_->exec(QStringLiteral("INSERT INTO ZlSpClass (ParentID, ClsName) VALUES (0, 'placeholder')"));
        const QList<std::pair<int, const char*>> classes{{0, "食品"},  {10, "零食"}, {0, "饮料"},
                                                         {12, "果汁"}, {13, "鲜榨"}, {12, "茶"}};
        for (const auto& [parent, name] : classes)
            db_->exec(QStringLiteral("INSERT INTO ZlSpClass (ParentID, ClsName) VALUES (?, ?)"),
                      {parent, QString::fromUtf8(name)});
        db_->exec(QStringLiteral("DELETE FROM ZlSpClass WHERE ClsName = 'placeholder'"));
        QSqlQuery last = db_->exec(QStringLiteral("SELECT MAX(MainID) FROM ZlSpClass"));
        QVERIFY(last.next() && last.value(0).toInt() == 15);
        addGoods(QStringLiteral("S00001"), QStringLiteral("可乐"), 12);
        addGoods(QStringLiteral("S00002"), QStringLiteral("橙汁"), 13);
        addGoods(QStringLiteral("S00003"), QStringLiteral("鲜榨橙汁"), 14);
        addGoods(QStringLiteral("S00004"), QStringLiteral("薯片"), 11);
        addGoods(QStringLiteral("S00005"), QStringLiteral("绿茶"), 15);
        for (const char* brand : {"甲牌", "乙牌"})
            db_->exec(QStringLiteral("INSERT INTO ZlSpPinPai (SpPinPai) VALUES (?)"),
                      {QString::fromUtf8(brand)});
    }

    void init() {
        permissions() = Permissions::load(*db_, QStringLiteral("admin"));
        p_.clear();
    }

    // A new article with every input: the mnemonic code follows the name, the class and the brand are
    // chosen in their dialogs, the numbers take only digits and a point; with automatic coding the
    // shown code is not typed into and the stored code is drawn when saving.
    void addsThroughTheDialog_data() {
        QTest::addColumn<bool>("autoCode");
        QTest::addColumn<QString>("code");
        QTest::newRow("automatic code") << true << "S00007";
        QTest::newRow("typed code") << false << "T-1";
    }
    void addsThroughTheDialog() {
        QFETCH(bool, autoCode);
        QFETCH(QString, code);
        TfrmEditSp d(context(autoCode));
        d.show();
        d.prepareAdd();
        QCOMPARE(d.windowTitle(), QStringLiteral("新增记录"));
        QCOMPARE(d.cbbState->currentText(), QStringLiteral("启用"));
        QCOMPARE(d.edtCode->isEnabled(), !autoCode);
        QVERIFY(d.edtIMCode->isReadOnly() && d.cbbCls->isReadOnly() && !d.btn1->isVisible());
        if (autoCode) {
            QCOMPARE(d.edtCode->text(), QStringLiteral("S00006"));
            QCOMPARE(d.focusWidget(), d.edtName);
            // Another workstation takes the code shown meanwhile.
            addGoods(QStringLiteral("S00006"), QStringLiteral("别处"), 12);
        } else {
            QTest::keyClicks(d.edtCode, code);
        }
        d.edtName->setText(QStringLiteral("商品"));
        d.edtName->insert(QStringLiteral("资料"));
        QCOMPARE(d.edtIMCode->text(), QStringLiteral("SPZL"));
        QTest::keyClicks(d.edtPrices, QStringLiteral("12a.5.0"));
        QCOMPARE(d.edtPrices->text(), QStringLiteral("12.50"));
        QTest::keyClicks(d.edtOutPrice, QStringLiteral("-20"));
        QCOMPARE(d.edtOutPrice->text(), QStringLiteral("20"));
        d.edtSn->setText(QStringLiteral("6901"));
        d.edtKG->setText(QStringLiteral("500ml"));
        d.cbbColor->setText(QStringLiteral("红"));
        d.edtDW->setText(QStringLiteral("瓶"));
        d.edtHi->setText(QStringLiteral("100"));
        d.edtRemark->setText(QStringLiteral("备注"));

        bool ran = false;
        whenModal<TfrmEditSpClass>(
            [](TfrmEditSpClass& c) {
                c.tvClass->setCurrentItem(findClass(c.tvClass, QStringLiteral("饮料")));
                QTest::mouseClick(c.BitBtn1, Qt::LeftButton);
            },
            &ran);
        // F2 in the read-only class box opens the class dialog, as its button does.
        QTest::keyClick(d.cbbCls, Qt::Key_F2);
        QVERIFY(ran);
        QCOMPARE(d.cbbCls->text(), QStringLiteral("12)饮料"));
        whenModal<TfrmGroup>(
            [](TfrmGroup& g) {
                QCOMPARE(g.windowTitle(), QStringLiteral("商品品牌管理"));
                g.DBGrid->setCurrentItem(
                    g.DBGrid->findItems(QStringLiteral("乙牌"), Qt::MatchExactly).value(0));
                QTest::mouseClick(g.BitBtn1, Qt::LeftButton);
            },
            &ran);
        QTest::mouseClick(d.btnPinPai, Qt::LeftButton);
        QVERIFY(ran);
        QCOMPARE(d.cbbPinPai->text(), QStringLiteral("乙牌"));

        QCOMPARE(d.btnSaveClick(), RecordForm::SaveResult::Inserted);
        QCOMPARE(p_.texts(), QStringList{QStringLiteral("保存成功，可继续录入下笔记录。")});
        QCOMPARE(d.savedCount(), 1);
        QSqlQuery q = db_->exec(
            QStringLiteral(
                "SELECT SpName, SpSn, SpClass, SpPinPai, SpKg, SpColor, SpDw, SpPrice, SpOutPrice, "
                "SpLow, SpHi, SpNote, SpState, IMCode, OperMan, SpCount FROM ZlSpInfo WHERE SpCode = ?"),
            {code});
        QVERIFY(q.next());
        QStringList row;
        for (int i = 0; i < 16; ++i)
            row << ((i >= 7 && i <= 10) || i == 15 ? sqlv::toMoney(q.value(i)).toString()
                                                   : q.value(i).toString());
        QCOMPARE(row, (QStringList{"商品资料", "6901", "12", "乙牌", "500ml", "红", "瓶", "12.5", "20", "0",
                                   "100", "备注", "启用", "SPZL", "张三", "0"}));
        // Ready for the next article: cleared, with the next code when it is drawn automatically.
        QCOMPARE(d.edtName->text(), QString());
        QCOMPARE(d.edtCode->text(), autoCode ? QStringLiteral("S00008") : QString());
        db_->exec(QStringLiteral("DELETE FROM ZlSpInfo WHERE SpCode IN (?, 'S00006')"), {code});
    }

    // A run of new articles from the page: 新增 under a class proposes that class; after each save the
    // focus is back on the first input and the class stays. Closing with typed, unsaved input asks first
    // (No keeps the dialog and the input); closing an untouched dialog does not ask.
    void addsARunInTheTreesClass() {
        auto page = openPage();
        page->tvClass->setCurrentItem(findClass(page->tvClass, QStringLiteral("果汁")));
        const QString ask = QStringLiteral("question|系统询问|") + kRecordDiscardChanges;
        bool ran = false;
        whenModal<TfrmEditSp>(
            [&](TfrmEditSp& d) {
                QCOMPARE(d.cbbCls->text(), QStringLiteral("13)果汁"));
                QCOMPARE(d.focusWidget(), d.edtName);
                for (const QString& name : {QStringLiteral("苹果汁"), QStringLiteral("葡萄汁")}) {
                    auto* typed = qobject_cast<QLineEdit*>(d.focusWidget());
                    QVERIFY(typed);
                    typed->insert(name);
                    QTest::mouseClick(d.btnSave, Qt::LeftButton);
                    QCOMPARE(d.edtName->text(), QString());
                    QCOMPARE(d.focusWidget(), d.edtName);
                    QCOMPARE(d.cbbCls->text(), QStringLiteral("13)果汁"));
                }
                // Nothing typed since the save: no question would be asked.
                QVERIFY(!d.inputChanged());
                d.edtName->insert(QStringLiteral("梨汁"));
                p_.clear();
                p_.yesNo = {false};
                QTest::keyClick(&d, Qt::Key_Escape);
                QVERIFY(d.isVisible());
                QCOMPARE(p_.transcript(), QStringList{ask});
                QCOMPARE(d.edtName->text(), QStringLiteral("梨汁"));
                p_.yesNo = {true};
                QTest::mouseClick(d.btnClose, Qt::LeftButton);
                QVERIFY(!d.isVisible());
            },
            &ran);
        page->btnAdd->trigger();
        QVERIFY(ran);
        QCOMPARE(db_->scalar(QStringLiteral("SELECT COUNT(*) FROM ZlSpInfo WHERE SpClass = 13 AND SpName IN "
                                            "('苹果汁', '葡萄汁')"))
                     .toInt(),
                 2);
        QVERIFY(!db_->exists(QStringLiteral("SELECT 1 FROM ZlSpInfo WHERE SpName = '梨汁'")));

        // Opened and closed untouched (the proposed code and class are not input): no question.
        p_.clear();
        whenModal<TfrmEditSp>([](TfrmEditSp& d) { QTest::keyClick(&d, Qt::Key_Escape); }, &ran);
        page->btnAdd->trigger();
        QVERIFY(ran);
        QVERIFY(p_.messages.isEmpty());
        db_->exec(QStringLiteral("DELETE FROM ZlSpInfo WHERE SpName IN ('苹果汁', '葡萄汁')"));
    }

    // A class with more than 50 articles lists the first 50 by code and says how many the class has;
    // the footer sums the stock of the articles listed. A class with fewer says nothing.
    void limitedListSaysSoAndSumsStock() {
        for (int i = 1; i <= 60; ++i)
            db_->exec(QStringLiteral("INSERT INTO ZlSpInfo (SpCode, SpName, SpClass, SpState, SpCount) "
                                     "VALUES (?, ?, 11, '启用', ?)"),
                      {QStringLiteral("S1%1").arg(i, 4, 10, QLatin1Char('0')),
                       QStringLiteral("饼干%1").arg(i), sqlv::money(*Money::parse(QStringLiteral("1.5")))});
        auto page = openPage();
        page->tvClass->setCurrentItem(findClass(page->tvClass, QStringLiteral("零食")));
        QCOMPARE(page->model()->rowCount(), 50);
        QVERIFY(page->lblLimit->isVisible());
        QCOMPARE(page->lblLimit->text(), QStringLiteral("共 61 条，仅显示前 50 条，请用分类或查询缩小范围"));
        // S00004 (no stock) and the first 49 biscuits.
        const int stock = page->model()->columnOf(QStringLiteral("SpCount"));
        QCOMPARE(page->DBGrid->footerText(stock), QStringLiteral("73.50"));
        page->tvClass->setCurrentItem(findClass(page->tvClass, QStringLiteral("果汁")));
        QVERIFY(!page->lblLimit->isVisible());
        QCOMPARE(page->DBGrid->footerText(stock), QStringLiteral("0.00"));
        db_->exec(QStringLiteral("DELETE FROM ZlSpInfo WHERE SpCode LIKE 'S1%'"));
    }

    // Modify through the page: the dialog shows the stored article, the saved change shows in the list
    // on the same row; view mode refuses to save; btn1 follows its right.
    void modifiesAndViewsFromThePage() {
        auto page = openPage();
        QCOMPARE(page->windowTitle(), QStringLiteral("商品资料管理"));
        page->DBGrid->view()->selectRow(1);
        QCOMPARE(page->currentKey(), QStringLiteral("S00002"));
        bool ran = false;
        whenModal<TfrmEditSp>(
            [this](TfrmEditSp& d) {
                QCOMPARE(d.windowTitle(), QStringLiteral("修改记录"));
                QCOMPARE(d.edtName->text(), QStringLiteral("橙汁"));
                QCOMPARE(d.cbbCls->text(), QStringLiteral("13)果汁"));
                QCOMPARE(d.edtIMCode->text(), QStringLiteral("X"));  // the stored code
                QVERIFY(d.btn1->isVisible() && d.btn1->isEnabled() && !d.edtCode->isEnabled());
                d.edtName->setText(QStringLiteral("鲜橙汁"));
                d.cbbState->setCurrentText(QStringLiteral("停用"));
                p_.yesNo = {true};
                QTest::mouseClick(d.btnSave, Qt::LeftButton);
            },
            &ran);
        page->btnMod->trigger();
        QVERIFY(ran);
        QCOMPARE(p_.texts(),
                 (QStringList{"是否真的要停用该商品资料？停用后将不能在业务单据中使用本商品资料，继续吗？",
                              "保存成功，即将关闭该窗口。"}));
        QCOMPARE(page->currentKey(), QStringLiteral("S00002"));
        QCOMPARE(page->model()->data(page->model()->index(1, 1)).toString(), QStringLiteral("鲜橙汁"));
        QCOMPARE(stored(QStringLiteral("S00002"), QStringLiteral("IMCode")).toString(),
                 QStringLiteral("XCZ"));

        // View: everything locked; a save is refused.
        TfrmEditSp v(context());
        QVERIFY(v.prepareView(QStringLiteral("S00002")));
        QVERIFY(!v.edtName->isEnabled() && !v.btnSave->isEnabled() && v.btnClose->isEnabled());
        p_.clear();
        QCOMPARE(v.btnSaveClick(), RecordForm::SaveResult::Refused);
        QCOMPARE(p_.texts(), QStringList{QStringLiteral("保存失败，不是新增或修改状态。")});

        // An operator without the code-change right sees btn1 disabled.
        db_->exec(
            QStringLiteral("UPDATE ZlUserModule SET CanPop = 0 WHERE UserCode = 'admin' AND ModuleEnName = "
                           "'btn1' AND UpKey = (SELECT MainKey FROM ZlFunModule WHERE ModuleEnName = "
                           "'mmSpInfo')"));
        permissions() = Permissions::load(*db_, QStringLiteral("admin"));
        db_->exec(QStringLiteral("UPDATE ZlUserModule SET CanPop = 1 WHERE UserCode = 'admin'"));
        TfrmEditSp e(context());
        QVERIFY(e.prepareEdit(QStringLiteral("S00002")));
        QVERIFY(!e.btn1->isEnabled());
        db_->exec(
            QStringLiteral("UPDATE ZlSpInfo SET SpName = '橙汁', SpState = '启用', IMCode = 'X' "
                           "WHERE SpCode = 'S00002'"));
    }

    // btn1 moves the article and the bill lines naming it to the new code; the page reads the list
    // again. Delete: refused while a line names the article, done otherwise.
    void changesCodesAndDeletes() {
        db_->exec(QStringLiteral("INSERT INTO CKJH (BillCode) VALUES ('JH-1')"));
        db_->exec(
            QStringLiteral("INSERT INTO CKJH_2 (BillCode, SH, SpCode, SpName) VALUES ('JH-1', 1, 'S00004', "
                           "'薯片')"));
        addGoods(QStringLiteral("S00009"), QStringLiteral("临时"), 11);
        auto page = openPage();
        page->DBGrid->view()->selectRow(page->model()->rowOfKey(QStringLiteral("S00004")));
        bool ran = false;
        whenModal<TfrmEditSp>(
            [this](TfrmEditSp& d) {
                p_.inputs = {QStringLiteral("S00001"), QStringLiteral("P-4")};
                p_.yesNo = {true};
                QTest::mouseClick(d.btn1, Qt::LeftButton);  // a code that exists: refused
                QVERIFY(d.isVisible());
                QTest::mouseClick(d.btn1, Qt::LeftButton);
            },
            &ran);
        page->btnMod->trigger();
        QVERIFY(ran);
        QVERIFY(p_.texts().contains(QStringLiteral("系统已存在该编码，请输入另一个。")));
        QCOMPARE(p_.texts().last(), QStringLiteral("编码更新成功。将关闭该窗口"));
        QSqlQuery line = db_->exec(QStringLiteral("SELECT SpCode FROM CKJH_2 WHERE BillCode = 'JH-1'"));
        QVERIFY(line.next());
        QCOMPARE(line.value(0).toString(), QStringLiteral("P-4"));
        QVERIFY(keysOf(page->model()).contains(QStringLiteral("P-4")));

        // Delete: the article in use stays, the unused one goes.
        p_.clear();
        p_.yesNo = {true};
        page->DBGrid->view()->selectRow(page->model()->rowOfKey(QStringLiteral("P-4")));
        page->btnDel->trigger();
        page->DBGrid->view()->selectRow(page->model()->rowOfKey(QStringLiteral("S00009")));
        page->btnDel->trigger();
        QCOMPARE(p_.texts(), (QStringList{"该商品已经开始使用，不能删除，如不使用请修改为停用状态。",
                                          "是否真的要删除当前选中的商品资料。"}));
        QVERIFY(stored(QStringLiteral("P-4"), QStringLiteral("SpCode")).isValid());
        QVERIFY(!stored(QStringLiteral("S00009"), QStringLiteral("SpCode")).isValid());
        db_->exec(QStringLiteral("DELETE FROM CKJH_2"));
        db_->exec(QStringLiteral("UPDATE ZlSpInfo SET SpCode = 'S00004' WHERE SpCode = 'P-4'"));
    }

    // Choosing in the class dialog: nothing selected and the root are refused; a class fills
    // "number)name" and closes the dialog.
    void classDialogChooses() {
        TfrmEditSpClass c(*db_);
        c.Open();
        QCOMPARE(c.windowTitle(), QStringLiteral("商品分类管理"));
        QVERIFY(!c.edtCode->isVisibleTo(&c));
        QCOMPARE(c.btnAdd->text(), QStringLiteral("新增同级分类"));
        QCOMPARE(c.btnSave->text(), QStringLiteral("修改当前分类"));
        c.show();
        QVERIFY(QTest::qWaitForWindowExposed(&c));
        c.tvClass->clearSelection();
        QTest::mouseClick(c.BitBtn1, Qt::LeftButton);
        c.tvClass->setCurrentItem(c.tvClass->topLevelItem(0));
        QTest::mouseClick(c.BitBtn1, Qt::LeftButton);
        QCOMPARE(p_.texts(), (QStringList{"请选中一个分类再执行操作。",
                                          "当前选中的已经是项级分类，不能选择，请重新选择。"}));
        QCOMPARE(p_.messages[0].caption, QStringLiteral("友情提示"));
        QVERIFY(c.isVisible() && c.FClassName.isEmpty());

        // Delete asks first; No keeps the class.
        c.tvClass->setCurrentItem(findClass(c.tvClass, QStringLiteral("茶")));
        p_.yesNo = {false};
        QTest::mouseClick(c.btnDel, Qt::LeftButton);
        QCOMPARE(p_.texts().last(), QStringLiteral("确定要删除吗？"));
        QVERIFY(findClass(c.tvClass, QStringLiteral("茶")));

        QTreeWidgetItem* juice = findClass(c.tvClass, QStringLiteral("果汁"));
        c.tvClass->setCurrentItem(juice);
        const QPoint at = c.tvClass->visualItemRect(juice).center();
        QTest::mouseClick(c.tvClass->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(c.tvClass->viewport(), Qt::LeftButton, {}, at);
        QVERIFY(!c.isVisible());
        QCOMPARE(c.FClassName, QStringLiteral("13)果汁"));

        // By keys: Enter on a class in the tree chooses it as the double click does.
        c.Open();
        c.show();
        QVERIFY(QTest::qWaitForWindowExposed(&c));
        c.tvClass->setFocus();
        c.tvClass->setCurrentItem(findClass(c.tvClass, QStringLiteral("茶")));
        QTest::keyClick(c.tvClass, Qt::Key_Return);
        QVERIFY(!c.isVisible());
        QVERIFY2(c.FClassName.endsWith(QStringLiteral(")茶")), qPrintable(c.FClassName));
    }

    // The tree filters the list by a class and every class below it; the search finds a mnemonic code
    // typed in lower case; "生成拼音简码" recodes exactly the rows shown.
    // The page follows what other parts of the program change (another page, a dialog, an audit): it
    // reads again with its conditions and order, the same record current; when the current record is
    // deleted elsewhere, the current row stays where it was.
    void followsChangesMadeElsewhere() {
        auto page = openPage();
        const qsizetype before = keysOf(page->model()).size();
        QVERIFY(before >= 2);
        page->DBGrid->view()->selectRow(1);
        const QString current = page->currentKey();
        const std::optional<Operator> admin = Operator::load(*db_, QStringLiteral("admin"));
        QVERIFY(admin);
        masterdata::GoodsService goods(*db_);
        masterdata::GoodsRecord r;
        r.SpName = QStringLiteral("新品");
        r.SpState = QStringLiteral("启用");
        const masterdata::GoodsResult added = goods.insert(*admin, r, true);
        QCOMPARE(added.status, masterdata::GoodsResult::Status::Done);
        QTRY_COMPARE(keysOf(page->model()).size(), before + 1);
        QCOMPARE(page->currentKey(), current);

        const int at = static_cast<int>(keysOf(page->model()).indexOf(added.code));
        page->DBGrid->view()->selectRow(at);
        QCOMPARE(goods.remove(*admin, added.code).status, masterdata::GoodsResult::Status::Done);
        QTRY_VERIFY(!keysOf(page->model()).contains(added.code));
        QCOMPARE(page->DBGrid->view()->currentIndex().row(), std::min<int>(at, int(before) - 1));
    }

    void treeSearchAndMnemonicCodes() {
        auto page = openPage();
        QCOMPARE(page->tvClass->toolTip(), QStringLiteral("右键可进行类别的操作：新增、修改等"));
        QCOMPARE(keysOf(page->model()), (QStringList{"S00001", "S00002", "S00003", "S00004", "S00005"}));
        QCOMPARE(TfrmZlSp::classAndDescendants(findClass(page->tvClass, QStringLiteral("饮料"))),
                 (QList<int>{12, 13, 14, 15}));
        page->tvClass->setCurrentItem(findClass(page->tvClass, QStringLiteral("果汁")));
        QCOMPARE(keysOf(page->model()), (QStringList{"S00002", "S00003"}));

        QTest::mouseClick(page->BitBtn1, Qt::LeftButton);
        QCOMPARE(p_.texts(), QStringList{QStringLiteral("生成拼音简码成功。")});
        QCOMPARE(stored(QStringLiteral("S00002"), QStringLiteral("IMCode")).toString(), QStringLiteral("CZ"));
        QCOMPARE(stored(QStringLiteral("S00003"), QStringLiteral("IMCode")).toString(),
                 QStringLiteral("XZCZ"));
        QCOMPARE(stored(QStringLiteral("S00001"), QStringLiteral("IMCode")).toString(), QStringLiteral("X"));

        page->cbbField->setCurrentText(QStringLiteral("拼音简码"));
        page->edtKey->setText(QStringLiteral("zc"));
        QTest::mouseClick(page->btnSearch, Qt::LeftButton);
        QCOMPARE(keysOf(page->model()), QStringList{"S00003"});

        // An empty list has nothing to recode.
        p_.clear();
        db_->exec(QStringLiteral("DELETE FROM ZlSpInfo WHERE SpCode = 'S00005'"));
        page->tvClass->setCurrentItem(findClass(page->tvClass, QStringLiteral("茶")));
        QCOMPARE(page->model()->rowCount(), 0);
        QTest::mouseClick(page->BitBtn1, Qt::LeftButton);
        QCOMPARE(p_.texts().last(), QStringLiteral("当前没有商品记录。"));

        // The tree's menu keeps the classes and reloads the tree (the root current, all goods listed).
        p_.clear();
        p_.inputs = {QStringLiteral("咖啡")};
        p_.yesNo = {false, true};
        page->N16->trigger();
        QTreeWidgetItem* coffee = findClass(page->tvClass, QStringLiteral("咖啡"));
        QVERIFY(coffee && coffee->parent()->text(0) == QStringLiteral("饮料"));
        QCOMPARE(page->tvClass->currentItem(), page->tvClass->topLevelItem(0));
        QCOMPARE(page->model()->rowCount(), 4);
        page->tvClass->setCurrentItem(coffee);
        page->N17->trigger();
        QVERIFY(findClass(page->tvClass, QStringLiteral("咖啡")));
        page->tvClass->setCurrentItem(findClass(page->tvClass, QStringLiteral("咖啡")));
        page->N17->trigger();
        QVERIFY(!findClass(page->tvClass, QStringLiteral("咖啡")));
        QCOMPARE(p_.texts().filter(QStringLiteral("确定要删除选中的分类吗？")).size(), 2);

        // Import and label printing are not there yet.
        QVERIFY(!page->BitBtn2->isEnabled());
        QVERIFY(page->btnPrint->isVisible() && !page->btnPrint->isEnabled());
        QCOMPARE(page->btnPrint->iconText(), QStringLiteral("导入"));
        db_->exec(QStringLiteral("UPDATE ZlSpInfo SET IMCode = 'X'"));
        addGoods(QStringLiteral("S00005"), QStringLiteral("绿茶"), 15);
    }
};

QTEST_MAIN(TestGoodsPages)
#include "tst_goodspages_db.moc"
