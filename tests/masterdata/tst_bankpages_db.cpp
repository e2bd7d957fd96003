// The fund-account and fee-item pages and their dialogs driven as a user would: commands triggered,
// modal dialogs answered while they are open, the scripted prompter answering questions.
#include "GuiSupport.h"
#include "TestSupport.h"
#include "masterdata/FundAccounts.h"
#include "masterdata/ui/TfrmEditBank.h"
#include "masterdata/ui/TfrmZlBank.h"
#include "schema/Schema.h"
#include "services/Db.h"
#include "services/Permissions.h"
#include "services/Prompter.h"
#include "services/SqlListModel.h"
#include "services/ui/DataGrid.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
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

// Collects the header captions of the columns the grid shows, in model order, skipping hidden
// columns, so a test compares only what the user sees.
QStringList visibleTitles(const TfrmBaseBaseInfoManager& page) {
    QStringList out;
    const QTableView* view = page.DBGrid->view();
    for (int c = 0; c < view->model()->columnCount(); ++c)
        if (!view->isColumnHidden(c)) out << view->model()->headerData(c, Qt::Horizontal).toString();
    return out;
}

}  // namespace

// All slots share one database, and Qt Test runs them in the order declared.
// changesAndDeletesAccounts relies on the two accounts addsAccounts stored: row 1 is 工行二 with
// number 6333.
class TestBankPages : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // Opened once in initTestCase and kept for the whole run, so rows written by one slot are
    // still there in the next.
    std::unique_ptr<Db> db_;
    // Records every message the pages show, which the tests read through texts(). It answers
    // yes/no questions in order from yesNo.
    ScriptedPrompter p_;
    // Created in initTestCase before any page opens, with p_ handed to it, so the questions and
    // notices of every page and dialog reach p_.
    std::unique_ptr<PrompterGuard> guard_;

    // Each page gets a fresh context: the shared database, a two-decimal money format, a grid
    // folder under the temporary directory, and an operator name.
    PageContext context() {
        PageContext ctx;
        ctx.db = db_.get();
        // With this format the opening-balance edit in addsAccounts is expected to read 12.50
        // after typing.
        ctx.settings.MoneySet = QStringLiteral("0.00");
        // Points inside dir_, so the path goes away with the temporary folder.
        ctx.gridDbDir = dir_.filePath(QStringLiteral("GridDB"));
        // The fee test reads this name back from the OperMan column of every stored item.
        ctx.operName = QStringLiteral("张三");
        return ctx;
    }

    // Builds, sizes and shows the page, then waits until it is exposed. A page that never shows
    // only gives a warning, and the later checks fail instead.
    template <class Page>
    std::unique_ptr<Page> openPage() {
        auto page = std::make_unique<Page>(context());
        page->resize(1000, 500);
        page->show();
        if (!QTest::qWaitForWindowExposed(page.get())) qWarning("the page was not shown");
        return page;
    }

    // Returns the first column of every result row as text, in result order; the list is empty
    // when no row comes back.
    QStringList column(const QString& sql) {
        QStringList out;
        QSqlQuery q = db_->exec(sql);
        while (q.next()) out << q.value(0).toString();
        return out;
    }

private slots:
    void initTestCase() {
        // Stops the application from quitting when the last visible window closes. Each slot's
        // page and dialogs close while later slots still need the application.
        QApplication::setQuitOnLastWindowClosed(false);
        guard_ = std::make_unique<PrompterGuard>(&p_);
        db_ = zvtest::openFreshDb(dir_);
        schema::createAccountSet(*db_);
    }

    // Before each slot, admin's rights are loaded again and the prompter's record is emptied, so
    // each texts() comparison sees only that slot's messages.
    void init() {
        permissions() = Permissions::load(*db_, QStringLiteral("admin"));
        p_.clear();
    }

    // Add through the page: the checks in their order, a blank opening balance stored as 0, a number
    // that exists refused; the list shows what was stored, the balance as movements plus opening.
    void addsAccounts() {
        auto page = openPage<TfrmZlBank>();
        QCOMPARE(page->windowTitle(), QStringLiteral("银行帐户资料管理"));
        QCOMPARE(visibleTitles(*page),
                 (QStringList{"帐户名称", "银行卡号", "开户行地址", "开户人", "初始余额", "帐户备注",
                              "操作员", "录入时间", "最后修改时间"}));
        // whenModal sets this flag when its callback has run. The QVERIFY after the trigger proves
        // the dialog really opened.
        bool ran = false;
        // Armed before the trigger so that it acts on the dialog the trigger opens. The callback
        // works the dialog while it is still open.
        whenModal<TfrmEditBank>(
            [this](TfrmEditBank& d) {
                QCOMPARE(d.windowTitle(), QStringLiteral("新增记录"));
                QCOMPARE(d.focusWidget(), d.edtName);
                QCOMPARE(d.edtCode->accessibleName(), QStringLiteral("银行帐号"));
                // Both fields are blank here. Only the name notice appears, because the checks
                // stop at the first fault.
                QTest::mouseClick(d.btnSave, Qt::LeftButton);
                d.edtName->setText(QStringLiteral("工行"));
                QTest::mouseClick(d.btnSave, Qt::LeftButton);
                d.edtCode->setText(QStringLiteral("6222"));
                // Keys are filtered as they are typed. '-', 'a' and the second '.' are rejected,
                // leaving 1, 2, '.', 5, 0, which reads 12.50.
                QTest::keyClicks(d.edtInitMoney, QStringLiteral("-1a2.5.0"));
                QCOMPARE(d.edtInitMoney->text(), QStringLiteral("12.50"));
                d.edtMan->setText(QStringLiteral("王五"));
                // A successful save in add mode clears the form for the next record instead of
                // closing the dialog.
                QTest::mouseClick(d.btnSave, Qt::LeftButton);
                QCOMPARE(d.edtName->text(), QString());  // ready for the next
                d.edtName->setText(QStringLiteral("工行二"));
                d.edtCode->setText(QStringLiteral("6222"));
                // 6222 is taken by the first account. The refusal puts focus on the number and
                // selects its text so it can be typed over.
                QTest::mouseClick(d.btnSave, Qt::LeftButton);
                QCOMPARE(d.focusWidget(), d.edtCode);
                QCOMPARE(d.edtCode->selectedText(), QStringLiteral("6222"));
                d.edtCode->setText(QStringLiteral("6333"));
                // The opening balance was cleared by the previous save, so this account stores a
                // blank opening balance, which becomes 0.
                QTest::mouseClick(d.btnSave, Qt::LeftButton);
            },
            &ran);
        page->btnAdd->trigger();
        QVERIFY(ran);
        QCOMPARE(
            p_.texts(),
            (QStringList{"帐户名称不能为空。", "银行帐号不能为空。", "保存成功，可继续录入下笔记录。",
                         "系统已存在了相同的银行帐户，请输入另外一个。", "保存成功，可继续录入下笔记录。"}));
        // Money is stored scaled by 10000: 12.5 becomes 125000.
        QCOMPARE(column(QStringLiteral("SELECT BankInitMoney FROM ZlBank ORDER BY iID")),
                 (QStringList{"125000", "0"}));
        QCOMPARE(page->model()->rowCount(), 2);
        // 75000 is 7.5. After refresh, column 5 shows 7.5 + 12.5 = 20, and column 6 the opening
        // 12.5.
        db_->exec(QStringLiteral("UPDATE ZlBank SET BankMoney = 75000 WHERE BankCode = '6222'"));
        page->btnRefresh->trigger();
        QCOMPARE(page->model()->data(page->model()->index(0, 5), Qt::EditRole).value<Money>().toString(),
                 QStringLiteral("20"));
        QCOMPARE(page->model()->data(page->model()->index(0, 6), Qt::EditRole).value<Money>().toString(),
                 QStringLiteral("12.5"));
    }

    // Change keeps the number editable and may take another account's number; delete is refused while
    // a bill or an advance names the account and asks otherwise.
    void changesAndDeletesAccounts() {
        auto page = openPage<TfrmZlBank>();
        // Row 1 is 工行二 from addsAccounts; its opening balance was stored as 0.
        page->DBGrid->view()->selectRow(1);
        bool ran = false;
        whenModal<TfrmEditBank>(
            [](TfrmEditBank& d) {
                QCOMPARE(d.windowTitle(), QStringLiteral("修改记录"));
                QCOMPARE(d.edtName->text(), QStringLiteral("工行二"));
                QCOMPARE(d.edtInitMoney->text(), QStringLiteral("0"));
                // In change mode the number stays editable and the dialog's add button is off.
                QVERIFY(d.edtCode->isEnabled() && !d.btnAdd->isEnabled());
                // 6222 belongs to the other account. A change accepts it, and the blanked opening
                // balance is allowed too.
                d.edtCode->setText(QStringLiteral("6222"));
                d.edtInitMoney->clear();
                QTest::mouseClick(d.btnSave, Qt::LeftButton);
            },
            &ran);
        page->btnMod->trigger();
        QVERIFY(ran);
        // A successful change shows a single notice and closes the dialog, unlike add, which stays
        // open.
        QCOMPARE(p_.texts(), QStringList{QStringLiteral("保存成功，即将关闭该窗口。")});
        QCOMPARE(column(QStringLiteral("SELECT BankCode FROM ZlBank ORDER BY iID")),
                 (QStringList{"6222", "6222"}));
        // After the change the selection stays on the edited row.
        QCOMPARE(page->currentRow(), 1);

        // keyAt gives each row's key as text; it is turned into a number to fill BankID.
        const QString first = page->model()->keyAt(0);
        const QString second = page->model()->keyAt(1);
        // One account is named by a bill header, the other by an advance, so both kinds of use are
        // covered.
        db_->exec(QStringLiteral("INSERT INTO SXSK (BillCode, BankID) VALUES ('SK-1', ?)"),
                  {first.toLongLong()});
        db_->exec(QStringLiteral("INSERT INTO YSYFMoney (BillCode, BankID) VALUES ('YS-1', ?)"),
                  {second.toLongLong()});
        p_.clear();
        // Both deletes are refused with only the in-use notice: no yes/no question is asked first.
        for (int row : {0, 1}) {
            page->DBGrid->view()->selectRow(row);
            page->btnDel->trigger();
        }
        const QString inUse = masterdata::bankText::kInUse;
        QCOMPARE(p_.texts(), (QStringList{inUse, inUse}));
        // This frees the second account. Row 1 is still selected from the loop.
        db_->exec(QStringLiteral("DELETE FROM YSYFMoney"));
        p_.clear();
        // The first delete question is answered no, which keeps both rows; the second is answered
        // yes.
        p_.yesNo = {false, true};
        page->btnDel->trigger();
        QCOMPARE(page->model()->rowCount(), 2);
        page->btnDel->trigger();
        QCOMPARE(p_.texts(), (QStringList{"是否真的要删除当前选中的银行帐户信息。",
                                          "是否真的要删除当前选中的银行帐户信息。"}));
        QCOMPARE(page->model()->rowCount(), 1);
        QCOMPARE(column(QStringLiteral("SELECT iID FROM ZlBank")), QStringList{first});
        // Removes the bill so the first account is not held as in use for later slots.
        db_->exec(QStringLiteral("DELETE FROM SXSK"));
    }

    // The fee page: the empty list's texts, add (a name that exists refused), rename, view that
    // refuses to save, delete after asking.
    void feeItems() {
        // Emptying the fee table first means the three commands below each meet an empty list and
        // only show a notice.
        db_->exec(QStringLiteral("DELETE FROM ZlFeeClass"));
        auto page = openPage<TfrmZlFeeClass>();
        QCOMPARE(page->windowTitle(), QStringLiteral("费用项目(名称)管理"));
        QCOMPARE(visibleTitles(*page), (QStringList{"费用名称", "操作员", "录入时间"}));
        page->btnMod->trigger();
        // ViewRecord is called directly rather than through an action. Its notice text is the one
        // the test expects second.
        page->ViewRecord();
        page->btnDel->trigger();
        QCOMPARE(p_.texts(), (QStringList{"当前没有费用项目记录。", "当前没有费用项目类别记录。",
                                          "当前没有费用项目记录。"}));

        p_.clear();
        bool ran = false;
        whenModal<TfrmEditFeeClass>(
            [](TfrmEditFeeClass& d) {
                QCOMPARE(d.edtCode->accessibleName(), QStringLiteral("费用名称"));
                // A blank save comes first, then 房租 is saved, refused as a repeat, and 电费 is
                // saved.
                QTest::mouseClick(d.btnSave, Qt::LeftButton);
                for (const char* name : {"房租", "房租", "电费"}) {
                    d.edtCode->setText(QString::fromUtf8(name));
                    QTest::mouseClick(d.btnSave, Qt::LeftButton);
                }
            },
            &ran);
        page->btnAdd->trigger();
        QVERIFY(ran);
        QCOMPARE(p_.texts(),
                 (QStringList{"费用名称不能为空。", "保存成功，可继续录入下笔记录。",
                              "系统已存在相同的费用费用名称。", "保存成功，可继续录入下笔记录。"}));
        QCOMPARE(page->model()->rowCount(), 2);
        // Both rows carry the operator name the context gave.
        QCOMPARE(column(QStringLiteral("SELECT OperMan FROM ZlFeeClass")), (QStringList{"张三", "张三"}));

        // Change acts on the current row, expected to be 房租. The name stays editable, and the new
        // name is stored in its place.
        whenModal<TfrmEditFeeClass>(
            [](TfrmEditFeeClass& d) {
                QVERIFY(d.edtCode->isEnabled());
                QCOMPARE(d.edtCode->text(), QStringLiteral("房租"));
                d.edtCode->setText(QStringLiteral("水费"));
                QTest::mouseClick(d.btnSave, Qt::LeftButton);
            },
            &ran);
        page->btnMod->trigger();
        QVERIFY(ran);
        QCOMPARE(page->model()->data(page->model()->index(0, 1)).toString(), QStringLiteral("水费"));

        // A dialog built outside the page, in view mode for row 0. The name is locked, only close
        // is offered, and a save attempt is refused.
        TfrmEditFeeClass v(context());
        QVERIFY(v.prepareView(page->model()->keyAt(0)));
        QVERIFY(!v.edtCode->isEnabled() && v.btnClose->isEnabled());
        p_.clear();
        QCOMPARE(v.btnSaveClick(), RecordForm::SaveResult::Refused);

        p_.clear();
        // The one queued yes answers the delete question for the current row, 水费, leaving 电费
        // alone.
        p_.yesNo = {true};
        page->btnDel->trigger();
        QCOMPARE(p_.texts(), QStringList{QStringLiteral("是否真的要删除当前选中的费用项目类别。")});
        QCOMPARE(column(QStringLiteral("SELECT FeeName FROM ZlFeeClass")), QStringList{"电费"});
    }
};

// The pages and dialogs are widgets, so this main builds a full application rather than a GUI-less
// one.
QTEST_MAIN(TestBankPages)
#include "tst_bankpages_db.moc"
