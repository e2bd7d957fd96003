// The master-data list page and its record dialog, driven as a user would: a small page over the goods
// table, its toolbar, menu and shortcuts under withheld rights, the search bar, the column chooser and
// the spreadsheet export.
#include "WorkbookReader.h"
#include "masterdata/ListPage.h"
#include "masterdata/ui/TfrmBaseBaseInfoInput.h"
#include "masterdata/ui/TfrmBaseBaseInfoLeftManager.h"
#include "schema/Schema.h"
#include "services/Permissions.h"
#include "services/Prompter.h"
#include "services/SqlListModel.h"
#include "services/ui/DataGrid.h"
#include "services/ui/TfrmSetCol.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QHeaderView>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include <memory>

using namespace zv;

namespace {

// "kind|caption|text" for each message.
QStringList messagesOf(const ScriptedPrompter& p) {
    // The transcript keeps the order in which messages were raised, so tests that compare it with
    // a list also check that order.
    return p.transcript();
}

// A small page over the goods table.
ListPageDef testPage() {
    // Each call builds a fresh definition, so every page the fixture opens starts from the same
    // columns, search fields and texts.
    ListPageDef d;
    d.formName = QStringLiteral("frmTestGoods");
    // The spaces around the caption do not reach the export: the proposed file name and the sheet
    // name use the bare caption.
    d.caption = QStringLiteral("  测试商品  ");
    d.module = QStringLiteral("mmSpInfo");
    d.table = QStringLiteral("ZlSpInfo");
    d.from = QStringLiteral("ZlSpInfo");
    d.key = QStringLiteral("SpCode");
    // The export test expects SpClass, the entry marked true, to be hidden in the grid and left
    // out of the workbook, while SpPrice is formatted as a price.
    d.columns = {
        {QStringLiteral("SpCode"), QStringLiteral("商品编号"), FieldKind::Text},
        {QStringLiteral("SpName"), QStringLiteral("商品名称"), FieldKind::Text},
        {QStringLiteral("SpPrice"), QStringLiteral("预设进价"), FieldKind::Money, false, NumberFormat::Price},
        {QStringLiteral("InputDate"), QStringLiteral("录入时间"), FieldKind::DateTime},
        {QStringLiteral("SpClass"), QStringLiteral("所属类别"), FieldKind::Integer, true},
    };
    // The search combo lists these in this order, with the caption as text and the field name as
    // item data; the first is chosen on open.
    d.searchFields = {{QStringLiteral("SpCode"), QStringLiteral("编码"), FieldKind::Text},
                      {QStringLiteral("SpName"), QStringLiteral("商品名称"), FieldKind::Text},
                      {QStringLiteral("InputDate"), QStringLiteral("录入日期"), FieldKind::DateTime}};
    d.orderBy = QStringLiteral("SpCode");
    // The footer shows the sum of SpPrice under column 2; with the five seeded prices 12.5 + 3 +
    // 100.25 + 0.75 + 9 it reads 125.50.
    d.footerSums = {QStringLiteral("SpPrice")};
    // The in-use rule is taken from the real goods page; the delete test shows a code named by a
    // KCPD_2 line counts as in use.
    d.inUse = zv::goodsListPage().inUse;
    // Matches the object name TestDialog gives itself, so the page finds the dialog made by the
    // factory in openPage.
    d.dialogForm = QStringLiteral("frmTestEdit");
    d.noRecordText = QStringLiteral("当前没有商品记录。");
    d.inUseText = QStringLiteral("该商品已经开始使用，不能删除，如不使用请修改为停用状态。");
    d.deleteQuestion = QStringLiteral("是否真的要删除当前选中的商品资料。");
    return d;
}

// A record dialog that stores nothing, says which mode it was opened in and is never shown.
class TestDialog : public TfrmBaseBaseInfoInput {
public:
    // log_ refers to the fixture's dialogLog_, so a dialog must not outlive the fixture that owns
    // the list it writes to.
    TestDialog(Db* db, QStringList& log, QWidget* parent) : TfrmBaseBaseInfoInput(db, {}, parent), log_(log) {
        setObjectName(QStringLiteral("frmTestEdit"));
    }
    // Each override runs the base preparation before logging, so the title, enabled buttons and
    // mode are set exactly as the base class sets them.
    void AddRecord() override {
        TfrmBaseBaseInfoInput::prepareAdd();
        log_ << QStringLiteral("add");
    }
    void EditRecord(const QString& code) override {
        TfrmBaseBaseInfoInput::prepareEdit(code);
        log_ << QStringLiteral("edit:") + code;
    }
    void ViewRecord(const QString& code) override {
        TfrmBaseBaseInfoInput::prepareView(code);
        log_ << QStringLiteral("view:") + code;
    }

private:
    QStringList& log_;
};

// Walks only rowCount(), so on a page loaded in chunks it lists the rows fetched so far, not every
// row of the table.
QStringList keysOf(const SqlListModel* m) {
    QStringList out;
    for (int r = 0; r < m->rowCount(); ++r) out << m->keyAt(r);
    return out;
}

// Relies on the page naming each tool button after its action; toolbarAndMenu checks that the
// button with that name shows that action.
QToolButton* button(QWidget* page, const char* name) {
    return page->findChild<QToolButton*>(QString::fromLatin1(name));
}

}  // namespace

// One database serves every test, so a test that adds rows or bill lines removes them before it
// ends and the others still see the five seeded goods.
class TestListPages : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // Opened once in initTestCase and kept for the whole run.
    std::unique_ptr<Db> db_;
    ScriptedPrompter p_;
    // Created once in initTestCase with p_ and kept for the whole run; every test reads its
    // prompts from p_.
    std::unique_ptr<PrompterGuard> guard_;
    QStringList dialogLog_;

    // chunk 0 keeps the model's own chunk size; a positive value makes the grid load that many
    // rows at a time, which the export test uses to leave rows unloaded.
    std::unique_ptr<TfrmBaseBaseInfoLeftManager> openPage(int chunk = 0) {
        PageContext ctx;
        ctx.db = db_.get();
        // Two decimal places for prices: the footer reads 125.50, or 0.00 when no row is listed.
        ctx.settings.PriceSet = QStringLiteral("0.00");
        ctx.settings.FontSize = 9;
        // Where the page stores its column layout; columnChooserAndLayout reads
        // GridDB/frmTestGoods.db from here.
        ctx.gridDbDir = dir_.filePath(QStringLiteral("GridDB"));
        auto page = std::make_unique<TfrmBaseBaseInfoLeftManager>(testPage(), ctx);
        // Every request for the record dialog builds a new TestDialog under the given parent, all
        // of them writing to dialogLog_.
        page->setRecordDialog(
            [this](QWidget* parent) { return new TestDialog(db_.get(), dialogLog_, parent); });
        // Must run before the page is shown so the first fetch already uses the small chunk.
        if (chunk > 0) page->model()->setChunkSize(chunk);
        page->resize(1000, 600);
        page->show();
        // Shortcuts act in the active window only.
        page->activateWindow();
        if (!QTest::qWaitForWindowActive(page.get())) qWarning("the page did not become active");
        // Messages raised while opening are dropped so each test sees only what its own steps
        // cause.
        p_.clear();
        return page;
    }

private slots:
    void initTestCase() {
        // Pages are closed and hidden during the run; without this the last window closing could
        // end the application while tests remain.
        QApplication::setQuitOnLastWindowClosed(false);
        guard_ = std::make_unique<PrompterGuard>(&p_);
        db_ = Db::openSqlite(dir_.filePath(QStringLiteral("set.db")), true);
        // Creates the tables used below, ZlFunModule among them, from which the clerk's rights are
        // copied.
        schema::createAccountSet(*db_);
        const QList<std::tuple<const char*, const char*, const char*, QDateTime>> goods{
            {"S00001", "红茶", "12.5", QDateTime(QDate(2024, 3, 5), QTime(15, 30))},
            {"S00002", "绿茶", "3", QDateTime(QDate(2024, 3, 6), QTime(9, 0))},
            {"S00003", "咖啡", "100.25", QDateTime(QDate(2024, 3, 7), QTime(0, 0))},
            {"S00004", "果汁", "0.75", QDateTime(QDate(2024, 3, 7), QTime(18, 0))},
            {"S00005", "奶茶", "9", QDateTime(QDate(2024, 3, 8), QTime(8, 0))},
        };
        // Prices go through Money::parse so they are stored the way the page reads money.
        for (const auto& [code, name, price, at] : goods)
            db_->exec(QStringLiteral(
                          "INSERT INTO ZlSpInfo (SpCode, SpName, SpPrice, InputDate) VALUES (?, ?, ?, ?)"),
                      {QString::fromLatin1(code), QString::fromUtf8(name),
                       sqlv::money(*Money::parse(QString::fromLatin1(price))), sqlv::dateTime(at)});
        // A clerk who may do everything but delete goods.
        db_->exec(
            QStringLiteral("INSERT INTO ZlUserInfo (UserCode, UserName, UserPassWord, UseState) "
                           "VALUES ('clerk', '店员', '', 1)"));
        // The clerk gets one row per module with CanPop 1, except btnDel under mmSpInfo, which
        // gets 0; withheldRight relies on that single refused right.
        db_->exec(QStringLiteral(
            "INSERT INTO ZlUserModule (UserCode, MainKey, UpKey, ModuleEnName, ModuleChName, IfForm, CanPop) "
            "SELECT 'clerk', MainKey, UpKey, ModuleEnName, ModuleChName, IfForm, "
            "CASE WHEN ModuleEnName = 'btnDel' AND UpKey = (SELECT MainKey FROM ZlFunModule "
            "WHERE ModuleEnName = 'mmSpInfo') THEN 0 ELSE 1 END FROM ZlFunModule"));
    }

    // Runs before each test: rights go back to admin, since withheldRight loads the clerk, and old
    // prompts and dialog entries are dropped.
    void init() {
        permissions() = Permissions::load(*db_, QStringLiteral("admin"));
        p_.clear();
        dialogLog_.clear();
    }

    // The toolbar's commands, the buttons that show them and the context menu's items.
    void toolbarAndMenu() {
        // Opened as admin, so every command the rights control is allowed here.
        auto page = openPage();
        QCOMPARE(page->objectName(), QStringLiteral("frmTestGoods"));
        QCOMPARE(page->ttBar->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
        struct Cmd {
            const char* name;
            const char* caption;
            bool visible;
            const char* hint;
        };
        // The expected toolbar in order; btnSet's hint is not checked, and the visible flags tell
        // which buttons the page hides.
        const QList<Cmd> cmds{
            {"btnAdd", "      新增      ", true, "打开新增记录窗体"},
            {"btnMod", "修改", true, "打开修改当前记录的窗体"},
            {"btnDel", "删除", true, "删除记录选中的记录"},
            {"btnView", "查看", false, "打开查看当前记录的窗体"},
            {"btnRefresh", "刷新", true, "刷新当前数据列表"},
            {"btnExcel", "导出", true, "把当前数据列表中的所有记录导出到EXCEL文件"},
            {"btnPrint", "打印", false, "打印当前数据列表中的所有记录"},
            {"btnFirst", "首笔", false, "定位到第一条记录"},
            {"btnUp", "上笔", false, "当前记录的上一条记录"},
            {"btnNext", "下笔", false, "当前记录的下一条记录"},
            {"btnLast", "尾笔", false, "定位到最后一条记录"},
            {"btnClose", "退出", true, "退出当前窗体"},
            {"btnSet", "设置", true, nullptr},
        };
        // The toolbar must hold exactly these actions in this order, with nothing extra.
        QStringList order;
        for (QAction* a : page->ttBar->actions()) order << a->objectName();
        QStringList expectedOrder;
        for (const Cmd& c : cmds) {
            expectedOrder << QString::fromLatin1(c.name);
            auto* action = page->findChild<QAction*>(QString::fromLatin1(c.name));
            QToolButton* b = button(page.get(), c.name);
            QVERIFY2(action && b, c.name);
            QCOMPARE(b->defaultAction(), action);
            QCOMPARE(b->text(), QString::fromUtf8(c.caption));
            QCOMPARE(b->isVisible(), c.visible);
            if (c.hint) QCOMPARE(b->toolTip(), QString::fromUtf8(c.hint));
        }
        QCOMPARE(order, expectedOrder);
        // btnPrint is hidden and disabled as well.
        QVERIFY(!page->btnPrint->isEnabled());

        struct Item {
            const char* name;
            const char* caption;
            const char* shortcut;
            bool visible;
        };
        // The context menu mirrors the commands but has no item for btnSet, hence twelve entries
        // against thirteen toolbar actions.
        const QList<Item> items{
            {"N1", "新增记录", "Ctrl+A", true},   {"N2", "修改记录", "Ctrl+M", true},
            {"N3", "删除记当", "Ctrl+D", true},   {"N4", "查看记录", "", false},
            {"N5", "刷新记录", "", true},         {"N6", "导出EXCEL文件", "Ctrl+E", true},
            {"N7", "打印报表", "", false},        {"N8", "定位到首笔记录", "", false},
            {"N9", "定位到上笔记录", "", false},  {"N10", "定位到下笔记录", "", false},
            {"N11", "定位到尾笔记录", "", false}, {"N12", "关闭当前窗口", "", true},
        };
        // The count is compared first so a missing or extra item fails before indexing.
        const QList<QAction*> menu = page->PopupMenu->actions();
        QCOMPARE(menu.size(), items.size());
        for (int i = 0; i < items.size(); ++i) {
            QCOMPARE(menu[i]->objectName(), QString::fromLatin1(items[i].name));
            QCOMPARE(menu[i]->text(), QString::fromUtf8(items[i].caption));
            QCOMPARE(menu[i]->shortcut().toString(), QString::fromLatin1(items[i].shortcut));
            QCOMPARE(menu[i]->isVisible(), items[i].visible);
        }
        // Like btnPrint, its menu item N7 is disabled as well as hidden.
        QVERIFY(!page->PopupMenu->findChild<QAction*>(QStringLiteral("N7"))->isEnabled());

        // The grid: the list's rows in code order, its hidden column, its footer, its look.
        QTableView* view = page->DBGrid->view();
        // Rows come in code order, as set by orderBy.
        QCOMPARE(keysOf(page->model()), (QStringList{"S00001", "S00002", "S00003", "S00004", "S00005"}));
        // Column 4 is SpClass, the column the definition marks true.
        QVERIFY(view->isColumnHidden(4));
        // Column 0 of the footer carries the label; the sum sits under SpPrice, column 2.
        QCOMPARE(page->DBGrid->footerText(0), QStringLiteral("合计"));
        QCOMPARE(page->DBGrid->footerText(2), QStringLiteral("125.50"));
        QCOMPARE(view->verticalHeader()->defaultSectionSize(), 20);
        QCOMPARE(view->horizontalHeader()->height(), 20);
        QCOMPARE(view->palette().color(QPalette::AlternateBase), QColor(246, 246, 246));
        // The grid's font size comes from ctx.settings.FontSize, set to 9 in openPage.
        QCOMPARE(view->font().pointSize(), 9);
        QVERIFY(view->alternatingRowColors());
        QCOMPARE(view->editTriggers(), QAbstractItemView::NoEditTriggers);
    }

    // A withheld right disables the command: its button, its menu item and its shortcut. A command
    // that is somehow enabled again still asks the rights when it runs.
    void withheldRight() {
        // The clerk lacks only btnDel under this module.
        permissions() = Permissions::load(*db_, QStringLiteral("clerk"));
        auto page = openPage();
        QVERIFY(!page->btnDel->isEnabled());
        QVERIFY(!button(page.get(), "btnDel")->isEnabled());
        QVERIFY(!page->PopupMenu->findChild<QAction*>(QStringLiteral("N3"))->isEnabled());
        QVERIFY(page->btnMod->isEnabled());
        QTableView* view = page->DBGrid->view();
        view->setFocus();
        // Ctrl+D, the menu item and a direct trigger are the three ways to reach delete.
        QTest::keyClick(view, Qt::Key_D, Qt::ControlModifier);
        page->PopupMenu->findChild<QAction*>(QStringLiteral("N3"))->trigger();
        // Enabling the action by hand must not bypass the rights check that runs when the command
        // executes.
        page->btnDel->setEnabled(true);
        page->btnDel->trigger();
        // No question was asked, so delete stopped before prompting, and no row went.
        QVERIFY(p_.messages.isEmpty());
        QCOMPARE(page->model()->rowCount(), 5);

        // The same key with the right asks the question (answered No here).
        permissions() = Permissions::load(*db_, QStringLiteral("admin"));
        // A second page is opened under admin rights; the clerk's page stays open, and openPage
        // makes the new one active so the shortcut reaches it.
        auto allowed = openPage();
        allowed->DBGrid->view()->setFocus();
        QTest::keyClick(allowed->DBGrid->view(), Qt::Key_D, Qt::ControlModifier);
        QCOMPARE(messagesOf(p_), QStringList{"question|系统询问|是否真的要删除当前选中的商品资料。"});
    }

    // Double click, Ctrl+M and the menu open the dialog on the current row only while btnMod may run;
    // Ctrl+A in the grid adds a record rather than selecting every row.
    void modifyPaths() {
        auto page = openPage();
        QTableView* view = page->DBGrid->view();
        // Row 2, column 1 is the name cell of S00003.
        const QRect cell = view->visualRect(page->model()->index(2, 1));
        // The single click makes S00003 the current row before the double click opens it.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        view->setFocus();
        QTest::keyClick(view, Qt::Key_M, Qt::ControlModifier);
        page->PopupMenu->findChild<QAction*>(QStringLiteral("N2"))->trigger();
        // Ctrl+A goes to the add command, not to the view's select-all, hence "add" as the fourth
        // entry.
        QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(dialogLog_, (QStringList{"edit:S00003", "edit:S00003", "edit:S00003", "add"}));
        // With btnMod disabled, neither the double click nor Ctrl+M may open the dialog.
        page->btnMod->setEnabled(false);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::keyClick(view, Qt::Key_M, Qt::ControlModifier);
        // A hidden command does not run either.
        page->btnView->trigger();
        // Still four entries: disabled and hidden commands run nothing and raise no message.
        QCOMPARE(dialogLog_.size(), 4);
        QVERIFY(p_.messages.isEmpty());
    }

    // Delete: a record named by a bill line stays; otherwise the question, then the row goes from the
    // table and the list.
    void deleteRecord() {
        // Two extra goods: S00090 will be named by a bill line, S00091 will not.
        db_->exec(
            QStringLiteral("INSERT INTO ZlSpInfo (SpCode, SpName) VALUES ('S00090', '旧货'), "
                           "('S00091', '样品')"));
        // A count bill PD.1 with one line naming S00090 makes that code count as in use.
        db_->exec(QStringLiteral("INSERT INTO KCPD (BillCode) VALUES ('PD.1')"));
        db_->exec(QStringLiteral("INSERT INTO KCPD_2 (BillCode, SH, SpCode) VALUES ('PD.1', 1, 'S00090')"));
        auto page = openPage();
        SqlListModel* m = page->model();
        page->DBGrid->view()->setCurrentIndex(m->index(m->rowOfKey(QStringLiteral("S00090")), 0));
        // An in-use record gets only the warning; the delete question is never asked.
        page->btnDel->trigger();
        QCOMPARE(messagesOf(p_),
                 QStringList{"warning|系统警告|该商品已经开始使用，不能删除，如不使用请修改为停用状态。"});
        p_.clear();
        page->DBGrid->view()->setCurrentIndex(m->index(m->rowOfKey(QStringLiteral("S00091")), 0));
        // The scripted Yes answers the question, so the delete goes through.
        p_.yesNo = {true};
        page->btnDel->trigger();
        QCOMPARE(messagesOf(p_), QStringList{"question|系统询问|是否真的要删除当前选中的商品资料。"});
        // Gone from the list without a reload of the whole page, and gone from the table too.
        QCOMPARE(m->rowOfKey(QStringLiteral("S00091")), -1);
        QVERIFY(!db_->exists(QStringLiteral("SELECT 1 FROM ZlSpInfo WHERE SpCode = 'S00091'")));
        QVERIFY(m->rowOfKey(QStringLiteral("S00090")) >= 0);
        // Lines are removed before their bill and S00090 last, so later tests see only the five
        // seeded goods.
        db_->exec(QStringLiteral("DELETE FROM KCPD_2"));
        db_->exec(QStringLiteral("DELETE FROM KCPD"));
        db_->exec(QStringLiteral("DELETE FROM ZlSpInfo WHERE SpCode = 'S00090'"));
    }

    // The search bar: the first field is chosen, so that Enter on a typed value searches at once; Enter
    // moves from the field to the value and runs the search there; a wrong date warns and leaves the list;
    // an empty value lists everything.
    void searchBar() {
        auto page = openPage();
        SqlListModel* m = page->model();
        // Each search reloads the model through a reset, so the spy counts searches that actually
        // ran.
        QSignalSpy reloads(m, &QAbstractItemModel::modelReset);
        QVERIFY(!page->cbbField->isEditable());
        QCOMPARE(page->lblField->text(), QStringLiteral("查询字段 "));
        QCOMPARE(page->lblField->buddy(), page->cbbField);
        QCOMPARE(page->edtKey->accessibleName(), QStringLiteral("查询内容"));
        QCOMPARE(page->cbxLike->text(), QStringLiteral("精确查询"));
        QCOMPARE(page->btnSearch->text(), QStringLiteral("查找(&S)"));
        // The page's fields in order, the first one chosen.
        QStringList fields;
        // Builds "caption=field" for each item to check both text and data in one comparison.
        for (int i = 0; i < page->cbbField->count(); ++i)
            fields << page->cbbField->itemText(i) + '=' + page->cbbField->itemData(i).toString();
        QCOMPARE(fields, (QStringList{"编码=SpCode", "商品名称=SpName", "录入日期=InputDate"}));
        QCOMPARE(page->cbbField->currentText(), QStringLiteral("编码"));

        page->edtKey->setFocus();
        page->edtKey->setText(QStringLiteral("S00003"));
        // Enter in the value box searches with the chosen field, code here, and finds only S00003.
        QTest::keyClick(page->edtKey, Qt::Key_Return);
        QVERIFY(messagesOf(p_).isEmpty());
        QCOMPARE(keysOf(m), QStringList{"S00003"});
        // Exactly one reload for one search.
        QCOMPARE(reloads.count(), 1);
        page->edtKey->setText(QStringLiteral("茶"));
        // The wait window of the search took the activation; the focus steps below need it back.
        page->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(page.get()));

        // Typing does not pick a field (a combo box would otherwise jump to "商品名称").
        page->cbbField->setFocus();
        // A key press carrying text only; an editable or searchable combo would jump to the item
        // starting with it.
        QKeyEvent typed(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("商"));
        QApplication::sendEvent(page->cbbField, &typed);
        QCOMPARE(page->cbbField->currentText(), QStringLiteral("编码"));
        page->cbbField->setCurrentIndex(1);
        QCOMPARE(page->cbbField->currentText(), QStringLiteral("商品名称"));

        // Enter on the field moves the focus to the value box instead of searching.
        QTest::keyClick(page->cbbField, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), page->edtKey);
        // Names containing the character: 红茶, 绿茶 and 奶茶 match, giving S00001, S00002 and S00005;
        // 咖啡 and 果汁 do not.
        QTest::keyClick(page->edtKey, Qt::Key_Return);
        QCOMPARE(keysOf(m), (QStringList{"S00001", "S00002", "S00005"}));
        // Checked, the value must equal the whole name; no name is that single character, so
        // nothing is listed.
        page->cbxLike->setChecked(true);
        QTest::keyClick(page->edtKey, Qt::Key_Return);
        QCOMPARE(keysOf(m), QStringList{});

        // A day: every row of that day, whatever its time.
        page->cbbField->setCurrentIndex(2);
        // The padded value with a one-digit month still matches both rows of that day, S00003 at
        // midnight and S00004 in the evening.
        page->edtKey->setText(QStringLiteral(" 2024-3-7 "));
        QTest::mouseClick(page->btnSearch, Qt::LeftButton);
        QCOMPARE(keysOf(m), (QStringList{"S00003", "S00004"}));
        const int before = reloads.count();
        p_.clear();
        // A day that does not exist in its month is refused.
        page->edtKey->setText(QStringLiteral("2024-02-30"));
        QTest::mouseClick(page->btnSearch, Qt::LeftButton);
        QCOMPARE(messagesOf(p_), QStringList{"warning|系统警告|日期非法，请重新输入。格式如：2011-01-01"});
        // The refused search runs no reload, so the previous two rows stay listed.
        QCOMPARE(reloads.count(), before);
        QCOMPARE(keysOf(m), (QStringList{"S00003", "S00004"}));

        // An empty value lists all five goods, whatever the field and the exactness box.
        page->edtKey->clear();
        QTest::mouseClick(page->btnSearch, Qt::LeftButton);
        QCOMPARE(m->rowCount(), 5);
        // The search is kept by a title click: the rows are sorted, not replaced.
        page->cbbField->setCurrentIndex(1);
        page->edtKey->setText(QStringLiteral("茶"));
        page->cbxLike->setChecked(false);
        QTest::mouseClick(page->btnSearch, Qt::LeftButton);
        QHeaderView* header = page->DBGrid->view()->horizontalHeader();
        // Clicks five pixels inside the title of column 2, SpPrice.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(2) + 5, header->height() / 2));
        QCOMPARE(m->sortColumn(), 2);
        const QStringList sorted = keysOf(m);
        // Sorting keeps the search: still the three tea rows, not the whole table.
        QCOMPARE(sorted.size(), 3);
        // A second click on the same title reverses the order.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(2) + 5, header->height() / 2));
        QStringList reversed = keysOf(m);
        std::reverse(reversed.begin(), reversed.end());
        QCOMPARE(reversed, sorted);
        // Ascending price: 3, 9, then 12.5.
        QCOMPARE(sorted, (QStringList{"S00002", "S00005", "S00001"}));
    }

    // The column chooser hides a column; the page keeps the layout when it closes and the next page
    // of the form comes back with it.
    void columnChooserAndLayout() {
        {
            // The inner scope destroys the page before the saved layout file is read.
            auto page = openPage();
            // Answers Yes to the question the column chooser asks before it saves.
            p_.yesNo = {true};
            // btnSet opens the chooser modally and blocks, so the dialog is handled from a zero
            // timer that fires inside its event loop.
            QTimer::singleShot(0, [] {
                auto* dlg = qobject_cast<TfrmSetCol*>(QApplication::activeModalWidget());
                QVERIFY(dlg);
                QCOMPARE(dlg->windowTitle(), QStringLiteral("表格列设置"));
                QCOMPARE(dlg->btnSave->text(), QStringLiteral("保存设置(&S)"));
                QCOMPARE(dlg->btnCancel->text(), QStringLiteral("取消设置(&C)"));
                QTableWidget* list = dlg->lvCol;
                QCOMPARE(list->horizontalHeaderItem(0)->text(), QStringLiteral("是否显示"));
                QCOMPARE(list->horizontalHeaderItem(1)->text(), QStringLiteral("列名"));
                // Unchecks the name column, column 1 in the grid.
                for (int r = 0; r < list->rowCount(); ++r)
                    if (list->item(r, 1)->text() == QStringLiteral("商品名称"))
                        list->item(r, 0)->setCheckState(Qt::Unchecked);
                QTest::mouseClick(dlg->btnSave, Qt::LeftButton);
                // If saving left the dialog open, rejecting it lets the blocked trigger return.
                if (dlg->isVisible()) dlg->reject();
            });
            // Returns only after the dialog above has closed.
            page->btnSet->trigger();
            QCOMPARE(messagesOf(p_), (QStringList{"question|系统询问|确定要设置当前的列参数吗？",
                                                  "info|友情提示|设置成功。"}));
            QVERIFY(page->DBGrid->view()->isColumnHidden(1));
            // Closing hides the page and stores the layout under the form name.
            page->btnClose->trigger();
            QVERIFY(!page->isVisible());
        }
        // The layout file is named after the page's formName in the gridDbDir set in openPage.
        QFile saved(dir_.filePath(QStringLiteral("GridDB/frmTestGoods.db")));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QVERIFY(saved.readAll().contains("商品名称"));
        // A new page of the same form reads the stored layout and hides column 1 again.
        auto again = openPage();
        QVERIFY(again->DBGrid->view()->isColumnHidden(1));
        // Unhiding and closing stores a layout with every column shown; the export test expects
        // the name column back, with the entry date in D1 and prices in C.
        again->DBGrid->view()->setColumnHidden(1, false);
        again->close();
    }

    // The export proposes the page's caption as the file name in the folder of the last export, writes
    // every row (not only those loaded) to the name the file will have, refuses an existing file under
    // that name, and offers to open what it wrote.
    void exportToWorkbook() {
        QTemporaryDir out;
        // More rows than the grid shows: the view loads a few chunks of 2 only.
        zv::WriteTransaction tx(*db_);
        // Codes X000 to X099, zero-padded to three digits.
        for (int i = 0; i < 100; ++i)
            db_->exec(QStringLiteral("INSERT INTO ZlSpInfo (SpCode, SpName) VALUES (?, '批量')"),
                      {QStringLiteral("X%1").arg(i, 3, 10, QLatin1Char('0'))});
        tx.commit();
        auto page = openPage(2);
        // With chunks of 2, more rows remain to fetch and fewer than the 105 rows (5 + 100) are
        // loaded.
        QVERIFY(page->model()->canFetchMore(QModelIndex()));
        QVERIFY(page->model()->rowCount() < 105);
        // The save dialog answers with an .xls name; 464 declines opening the file afterwards.
        p_.files = {out.filePath(QStringLiteral("商品.xls"))};
        p_.yesNo = {false};
        page->btnExcel->trigger();
        // The file is written under the same name with .xlsx in place of .xls, and nothing is
        // created under the typed name.
        const QString written = out.filePath(QStringLiteral("商品.xlsx"));
        QCOMPARE(messagesOf(p_), (QStringList{"save|Zorvan软件数据导出程序 www.zorvan.cn|",
                                              "question|系统询问|文件已经成功导出，是否现在打开该文件？"}));
        QVERIFY(!QFile::exists(out.filePath(QStringLiteral("商品.xls"))));
        // The dialog proposed the page's caption as the name; the next export proposes it in the folder
        // this one went to.
        QCOMPARE(p_.fileDialogStarts.size(), 1);
        QVERIFY(p_.fileDialogStarts.first().endsWith(QStringLiteral("/测试商品.xlsx")));
        const QMap<QString, zvtest::SheetCell> cells = zvtest::readFirstSheet(written);
        QCOMPARE(cells.value("A1").value, QStringLiteral("商品编号"));
        QCOMPARE(cells.value("D1").value, QStringLiteral("录入时间"));
        QVERIFY(!cells.contains("E1"));  // the hidden column stays out
        QStringList codes;
        // Row 1 holds the titles; the five seeded goods fill rows 2 to 6 in code order.
        for (int r = 2; r <= 6; ++r) codes << cells.value(QStringLiteral("A%1").arg(r)).value;
        QCOMPARE(codes, (QStringList{"S00001", "S00002", "S00003", "S00004", "S00005"}));
        // 1 title row + 5 goods + 100 added rows = 106, so X099 sits in A106 and nothing follows.
        QCOMPARE(cells.value("A106").value, QStringLiteral("X099"));
        QVERIFY(!cells.contains("A107"));
        // C4 is the price of S00003, written as a number rather than text.
        QVERIFY(cells.value("C4").number);
        QCOMPARE(cells.value("C4").value, QStringLiteral("100.25"));
        QCOMPARE(cells.value("D2").value, QStringLiteral("2024-03-05 15:30:00"));
        // The sheet is named after the page's caption.
        QVERIFY(zvtest::readZipEntry(written, QStringLiteral("xl/workbook.xml")).contains("测试商品"));

        // The same name again, typed with or without the extension: refused before anything is asked.
        const QByteArray before = zvtest::readZipEntry(written, QStringLiteral("xl/worksheets/sheet1.xml"));
        // Without extension, with .XLS in another case, or with .xlsx, each name maps to the file
        // already written and is refused.
        for (const QString& typed :
             {QStringLiteral("商品"), QStringLiteral("商品.XLS"), QStringLiteral("商品.xlsx")}) {
            p_.clear();
            p_.files = {out.filePath(typed)};
            page->btnExcel->trigger();
            QCOMPARE(messagesOf(p_), (QStringList{"save|Zorvan软件数据导出程序 www.zorvan.cn|",
                                                  "warning|系统警告|文件已经存在，请输入其它的文件名。"}));
            // Each dialog now starts in the folder of the last export with the caption as the
            // name.
            QCOMPARE(p_.fileDialogStarts, QStringList{out.filePath(QStringLiteral("测试商品.xlsx"))});
        }
        // The refused exports left the written sheet untouched.
        QCOMPARE(zvtest::readZipEntry(written, QStringLiteral("xl/worksheets/sheet1.xml")), before);

        // Yes opens the written file.
        p_.clear();
        // A name without extension gets .xlsx added.
        p_.files = {out.filePath(QStringLiteral("全部"))};
        p_.yesNo = {true};
        // Routes file URLs opened through QDesktopServices to openUrl, so nothing is launched;
        // openUrl must be a slot because it is looked up by name.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "openUrl");
        page->btnExcel->trigger();
        // Removed before the check so a failing comparison leaves no handler behind.
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        QCOMPARE(opened_, QList<QUrl>{QUrl::fromLocalFile(out.filePath(QStringLiteral("全部.xlsx")))});

        // Nothing to export.
        page->cbbField->addItem(QStringLiteral("编码"), QStringLiteral("SpCode"));
        page->cbbField->setCurrentIndex(0);
        page->edtKey->setText(QStringLiteral("无此编码"));
        page->cbxLike->setChecked(true);
        page->btnSearch->click();
        p_.clear();
        page->btnExcel->trigger();
        QCOMPARE(messagesOf(p_), QStringList{"warning|系统警告|没有数据可导出。"});
        // With no rows the footer sum reads 0.00.
        QCOMPARE(page->DBGrid->footerText(2), QStringLiteral("0.00"));
        // Removes the hundred added rows; the seeded codes start with S and stay.
        db_->exec(QStringLiteral("DELETE FROM ZlSpInfo WHERE SpCode LIKE 'X%'"));
    }

    // The record dialog: labelled code, buttons, modes shown on the widgets.
    void recordDialog() {
        // Built on the stack without a parent; it logs to the fixture's list like the page's
        // dialogs.
        TestDialog d(db_.get(), dialogLog_, nullptr);
        QCOMPARE(d.lblCode->text(), QStringLiteral("编码"));
        QCOMPARE(d.lblCode->buddy(), d.edtCode);
        QCOMPARE(d.edtCode->accessibleName(), QStringLiteral("编码"));
        QCOMPARE(d.btnAdd->text(), QStringLiteral("新增(&A)"));
        QCOMPARE(d.btnSave->text(), QStringLiteral("保存(&S)"));
        QCOMPARE(d.btnClose->text(), QStringLiteral("关闭(&C)"));
        QVERIFY(d.isModal());
        // Add stays disabled until a mode is set.
        QVERIFY(!d.btnAdd->isEnabled());
        // Text typed before AddRecord is cleared by it.
        d.edtCode->setText(QStringLiteral("x"));
        d.AddRecord();
        QCOMPARE(d.windowTitle(), QStringLiteral("新增记录"));
        QVERIFY(d.edtCode->text().isEmpty());
        d.EditRecord(QStringLiteral("S00001"));
        // Edit mode reports 1 and locks the code, which names the record being edited.
        QCOMPARE(d.FOpt(), 1);
        QVERIFY(!d.edtCode->isEnabled());
        d.ViewRecord(QStringLiteral("S00001"));
        QCOMPARE(d.windowTitle(), QStringLiteral("查看记录"));
        QVERIFY(!d.btnSave->isEnabled());
        QVERIFY(d.btnClose->isEnabled());
        // A click on the disabled save button does nothing and raises no message.
        QTest::mouseClick(d.btnSave, Qt::LeftButton);  // disabled: nothing happens
        QVERIFY(p_.messages.isEmpty());
        // Calling the save handler directly in view mode is refused with an error.
        QCOMPARE(d.btnSaveClick(), RecordForm::SaveResult::Refused);
        QCOMPARE(messagesOf(p_), QStringList{"error|错误提示|保存失败，不是新增或修改状态。"});

        // Esc closes it.
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        // Esc closes the dialog, as for a QDialog.
        QTest::keyClick(&d, Qt::Key_Escape);
        QVERIFY(!d.isVisible());
        // Equal minimum and maximum sizes: the dialog cannot be resized.
        QCOMPARE(d.minimumSize(), d.maximumSize());
    }

public slots:
    // Called by QDesktopServices while the handler set in exportToWorkbook is installed.
    void openUrl(const QUrl& url) { opened_ << url; }

private:
    // URLs the export asked to open, in order.
    QList<QUrl> opened_;
};

// Builds the application the widgets need and runs every private slot as a test, with init before
// each.
QTEST_MAIN(TestListPages)
#include "tst_listpages.moc"
