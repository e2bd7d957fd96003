// The partner and employee pages and their dialogs driven as a user would: commands triggered, modal
// dialogs answered while they are open, the scripted prompter answering questions and input boxes.
#include "GuiSupport.h"
#include "TestSupport.h"
#include "masterdata/ui/TfrmEditCustom.h"
#include "masterdata/ui/TfrmEditEmployee.h"
#include "masterdata/ui/TfrmZlCustom.h"
#include "masterdata/ui/TfrmZlEmployee.h"
#include "schema/Schema.h"
#include "services/Db.h"
#include "services/Error.h"
#include "services/Permissions.h"
#include "services/Prompter.h"
#include "services/SqlListModel.h"
#include "services/ui/DataGrid.h"
#include "services/ui/GridDelegate.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QSqlRecord>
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

// Lists the key of each model row in row order, so comparisons show both which rows the page holds
// and their order.
QStringList keysOf(const SqlListModel* m) {
    QStringList out;
    for (int r = 0; r < m->rowCount(); ++r) out << m->keyAt(r);
    return out;
}

// Header texts of the columns that are not hidden, in model order.
QStringList visibleTitles(const TfrmBaseBaseInfoManager& page) {
    QStringList out;
    const QTableView* view = page.DBGrid->view();
    for (int c = 0; c < view->model()->columnCount(); ++c)
        if (!view->isColumnHidden(c)) out << view->model()->headerData(c, Qt::Horizontal).toString();
    return out;
}

// Every item text of a combo box, in order.
QStringList comboItems(const QComboBox* box) {
    QStringList out;
    for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
    return out;
}

}  // namespace

class TestPartnerPages : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    std::unique_ptr<Db> db_;
    // Answers each message, question and input box in place of a real dialog. texts() records what
    // was asked, and yesNo and inputs queue the answers. guard_ installs it for the whole run.
    ScriptedPrompter p_;
    std::unique_ptr<PrompterGuard> guard_;
    // The session's default handler as the pages see it; failSettings_ makes storing it fail.
    QString defaultEmp_;
    bool failSettings_ = false;

    // autoCode true makes the dialogs propose codes such as K00001 and E00001 and lock the code
    // input. false lets the code be typed, as checksPartnerInput needs.
    PageContext context(bool autoCode = true) {
        PageContext ctx;
        ctx.db = db_.get();
        ctx.settings.AutoCusCode = autoCode;
        ctx.settings.AutoEmpCode = autoCode;
        ctx.gridDbDir = dir_.filePath(QStringLiteral("GridDB"));
        ctx.operName = QStringLiteral("张三");
        ctx.defaultHandler = [this] { return defaultEmp_; };
        // Throws when failSettings_ is set, to show how the dialog behaves when the default
        // handler cannot be stored.
        ctx.setDefaultHandler = [this](const QString& name) {
            if (failSettings_) throw Error(QStringLiteral("磁盘已满"));
            defaultEmp_ = name;
        };
        return ctx;
    }

    // Shows the page and waits until it is exposed, so visibility checks such as
    // btnPrint->isVisible() are meaningful. A page that never shows only gives a warning.
    template <class Page>
    std::unique_ptr<Page> openPage() {
        auto page = std::make_unique<Page>(context());
        page->resize(1100, 600);
        page->show();
        if (!QTest::qWaitForWindowExposed(page.get())) qWarning("the page was not shown");
        return page;
    }

    // Each result row as its columns joined by '|', with every column of the query.
    QStringList rows(const QString& sql) {
        QStringList out;
        QSqlQuery q = db_->exec(sql);
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < q.record().count(); ++i) cells << q.value(i).toString();
            out << cells.join(u'|');
        }
        return out;
    }

    // Stores a partner directly, without the dialog, with a discount of 0.85 and zero advances.
    void addPartner(const QString& code, const QString& name, const QString& type) {
        db_->exec(
            QStringLiteral("INSERT INTO ZlCustom (CusCode, CusName, CusType, CusState, CusPrice, YsMoney, "
                           "YfMoney) VALUES (?, ?, ?, '启用', ?, 0, 0)"),
            {code, name, type, sqlv::money(*Money::parse(QStringLiteral("0.85")))});
    }

    // An invalid join time is replaced by the current time.
    void addEmployee(const QString& code, const QString& name, const QDateTime& joined = {}) {
        db_->exec(QStringLiteral("INSERT INTO ZlEmployee (EmpCode, EmpName, EmpSex, EmpState, EmpInDate) "
                                 "VALUES (?, ?, '女性', '在职', ?)"),
                  {code, name, sqlv::dateTime(joined.isValid() ? joined : QDateTime::currentDateTime())});
    }

private slots:
    // Closing the dialogs must not end the application, so quitting on the last window is turned
    // off. The prompter is installed before any page opens.
    void initTestCase() {
        QApplication::setQuitOnLastWindowClosed(false);
        guard_ = std::make_unique<PrompterGuard>(&p_);
        db_ = zvtest::openFreshDb(dir_);
        schema::createAccountSet(*db_);
    }

    // Only rights, prompts and the failure flag are reset. The rows stay, so later slots rely on
    // earlier ones in declared order: showsTheStoredType needs K00009 from
    // addsPartnersAndFiltersByType.
    void init() {
        // Reloaded because defaultOnlyAfterTheEmployeeIsStored leaves the admin's add right
        // withdrawn in the global permissions.
        permissions() = Permissions::load(*db_, QStringLiteral("admin"));
        p_.clear();
        failSettings_ = false;
    }

    // With no rows each command says so, modify on the partner page in its own words.
    void emptyPagesSaySo() {
        // Modify, view, delete and BitBtn1 on an empty partner page each give one notice. Modify
        // and BitBtn1 each use their own wording, and view and delete share one.
        auto partners = openPage<TfrmZlCustom>();
        partners->btnMod->trigger();
        partners->ViewRecord();
        partners->btnDel->trigger();
        QTest::mouseClick(partners->BitBtn1, Qt::LeftButton);
        QCOMPARE(p_.texts(), (QStringList{"当前没有客户,供应商资料记录。", "当前没有客户,供应商记录。",
                                          "当前没有客户,供应商记录。", "当前没有往来单位记录。"}));
        p_.clear();
        auto employees = openPage<TfrmZlEmployee>();
        employees->btnMod->trigger();
        employees->ViewRecord();
        employees->btnDel->trigger();
        QTest::mouseClick(employees->BitBtn1, Qt::LeftButton);
        // On the employee page all four commands give the same notice.
        QCOMPARE(p_.texts(), QStringList(4, QStringLiteral("当前没有职员记录。")));
    }

    // The page's columns, search fields and tree; one partner of each type added through the dialog
    // (a blank discount stored as 1, the inputs back at their defaults after each save); each tree node
    // lists its type, and a partner of another type only the root.
    void addsPartnersAndFiltersByType() {
        auto page = openPage<TfrmZlCustom>();
        QCOMPARE(page->windowTitle(), QStringLiteral("客户,供应商资料管理"));
        QCOMPARE(visibleTitles(*page),
                 (QStringList{"编码", "名称", "联系人", "联系地址", "联系电话", "电子邮箱", "网站地址",
                              "传真号码", "备注说明", "开户银行", "开户帐号", "企业税号", "类型", "状态",
                              "录入时间", "最后修改时间", "操作员", "商品折扣", "拼音简码"}));
        QCOMPARE(comboItems(page->cbbField),
                 (QStringList{"编码", "客户,供应商名称", "负责人", "联系地址", "联系电话", "电子邮箱",
                              "单位网址", "传真号码", "开户行", "帐号", "税号", "状态", "拼音简码"}));
        QCOMPARE(page->cbbField->currentIndex(), 0);
        // The root of the type tree is expanded and has one child per partner type.
        QTreeWidgetItem* root = page->tvType->topLevelItem(0);
        QCOMPARE(root->text(0), QStringLiteral("所有分类"));
        QVERIFY(root->isExpanded());
        QCOMPARE(root->childCount(), 3);
        // The import command shows but cannot be used.
        QVERIFY(page->btnPrint->isVisible() && !page->btnPrint->isEnabled());
        QCOMPARE(page->btnPrint->iconText(), QStringLiteral("导入"));

        // One dialog entry: the name, a member pointer to the type's radio button, and the
        // discount text.
        struct NewPartner {
            const char* name;
            QRadioButton* TfrmEditCustom::*type;
            const char* discount;
        };
        // One partner per type. The second leaves the discount blank.
        const QList<NewPartner> added{{"华联超市", &TfrmEditCustom::btnKh, "0.85"},
                                      {"宏达批发", &TfrmEditCustom::btnGy, ""},
                                      {"物流公司", &TfrmEditCustom::btnQt, "1.2"}};
        bool ran = false;
        // Sets up a callback that runs on the dialog while it is open modally and then sets ran.
        // It has to come before the trigger, and ran is checked right after the trigger returns.
        whenModal<TfrmEditCustom>(
            [&added](TfrmEditCustom& d) {
                QCOMPARE(d.windowTitle(), QStringLiteral("新增记录"));
                // With automatic codes the first code is proposed and its input locked.
                QCOMPARE(d.edtCode->text(), QStringLiteral("K00001"));
                QVERIFY(!d.edtCode->isEnabled() && !d.btn1->isVisible());
                QCOMPARE(d.focusWidget(), d.edtName);
                QVERIFY(d.edtIMCode->isReadOnly() && !d.cbbState->isEditable());
                QCOMPARE(comboItems(d.cbbState), (QStringList{"启用", "停用"}));
                d.edtJK->clear();
                // Only digits and one decimal point get through: "a0.8.5-" loses the letter, the
                // second point and the minus, and leaves 0.85.
                QTest::keyClicks(d.edtJK, QStringLiteral("a0.8.5-"));
                QCOMPARE(d.edtJK->text(), QStringLiteral("0.85"));
                // Each save resets the state, the type and the discount. The loop checks those
                // defaults before filling in the next partner.
                for (const NewPartner& n : added) {
                    QCOMPARE(d.cbbState->currentText(), QStringLiteral("启用"));
                    QVERIFY(d.btnKh->isChecked());
                    d.edtName->setText(QString::fromUtf8(n.name));
                    (d.*n.type)->setChecked(true);
                    d.edtJK->setText(QString::fromUtf8(n.discount));
                    // The contact with blanks around it is stored trimmed.
                    d.edtMan->setText(QStringLiteral("  李经理 "));
                    QTest::mouseClick(d.btnSave, Qt::LeftButton);
                    QCOMPARE(d.edtName->text(), QString());
                    QCOMPARE(d.edtJK->text(), QStringLiteral("1"));
                }
            },
            &ran);
        page->btnAdd->trigger();
        QVERIFY(ran);
        QCOMPARE(p_.texts(), QStringList(3, QStringLiteral("保存成功，可继续录入下笔记录。")));
        // Discounts read back as 0.85 → 8500, blank → 10000 (that is, 1) and 1.2 → 12000. IMCode
        // is derived from the name, and OperMan comes from the context's operator name.
        QCOMPARE(rows(QStringLiteral("SELECT CusCode, CusName, CusMan, CusType, CusState, CusPrice, IMCode, "
                                     "OperMan, YsMoney FROM ZlCustom ORDER BY CusCode")),
                 (QStringList{"K00001|华联超市|李经理|客户|启用|8500|HLCS|张三|0",
                              "K00002|宏达批发|李经理|供应商|启用|10000|HDPF|张三|0",
                              "K00003|物流公司|李经理|其它|启用|12000|WLGS|张三|0"}));
        QCOMPARE(keysOf(page->model()), (QStringList{"K00001", "K00002", "K00003"}));

        // A partner of a type outside the three, stored directly.
        addPartner(QStringLiteral("K00009"), QStringLiteral("个人买家"), QStringLiteral("个人"));
        // Child index of the node, and the codes it must list. K00009 belongs to no node.
        const QList<std::pair<int, QStringList>> nodes{{0, {"K00001"}}, {1, {"K00002"}}, {2, {"K00003"}}};
        for (const auto& [child, codes] : nodes) {
            page->tvType->setCurrentItem(root->child(child));
            QCOMPARE(keysOf(page->model()), codes);
        }
        page->tvType->setCurrentItem(root);
        QCOMPARE(keysOf(page->model()), (QStringList{"K00001", "K00002", "K00003", "K00009"}));
    }

    // The checks in their order with typed codes; "停用" is saved only when the question is answered Yes.
    void checksPartnerInput() {
        // Typed codes, so the code input is enabled and checked first.
        TfrmEditCustom d(context(false));
        d.show();
        d.prepareAdd();
        QVERIFY(d.edtCode->isEnabled());
        // A blank code aborts with focus on the code.
        QCOMPARE(d.btnSaveClick(), RecordForm::SaveResult::Aborted);
        QCOMPARE(d.focusWidget(), d.edtCode);
        d.edtCode->setText(QStringLiteral("K00001"));
        QCOMPARE(d.btnSaveClick(), RecordForm::SaveResult::Aborted);
        QCOMPARE(d.focusWidget(), d.edtName);
        d.edtName->setText(QStringLiteral("重复"));
        // K00001 is already stored, so the third save is refused with focus back on the code and
        // its text selected.
        QCOMPARE(d.btnSaveClick(), RecordForm::SaveResult::Aborted);
        QCOMPARE(d.focusWidget(), d.edtCode);
        QCOMPARE(d.edtCode->selectedText(), QStringLiteral("K00001"));
        QCOMPARE(p_.texts(), (QStringList{"往来单位编码不能为空。", "往来单位名称不能为空。",
                                          "系统已存在相同的往来单位名称，重新录入。"}));
        QCOMPARE(p_.last()->caption, QStringLiteral("系统警告"));

        p_.clear();
        d.edtCode->setText(QStringLiteral("C-1"));
        d.edtJK->clear();
        d.cbbState->setCurrentText(QStringLiteral("停用"));
        // The question about the disabled state comes twice: answered No, the first save aborts
        // and stores nothing; answered Yes, the second inserts.
        p_.yesNo = {false, true};
        QCOMPARE(d.btnSaveClick(), RecordForm::SaveResult::Aborted);
        QVERIFY(rows(QStringLiteral("SELECT CusCode FROM ZlCustom WHERE CusCode = 'C-1'")).isEmpty());
        // Even the aborted save has already turned the blank discount into 1.
        QCOMPARE(d.edtJK->text(), QStringLiteral("1"));
        QCOMPARE(d.btnSaveClick(), RecordForm::SaveResult::Inserted);
        const QString question =
            QStringLiteral("是否要停用该往来单位信息？停用后在业务单据中将不能使用本信息，继续吗？");
        QCOMPARE(p_.texts(), (QStringList{question, question, "保存成功，可继续录入下笔记录。"}));
        QCOMPARE(rows(QStringLiteral("SELECT CusState, CusPrice FROM ZlCustom WHERE CusCode = 'C-1'")),
                 QStringList{"停用|10000"});
        // Removed so that later slots see only the partners added before.
        db_->exec(QStringLiteral("DELETE FROM ZlCustom WHERE CusCode = 'C-1'"));
    }

    // Any stored type other than the three known ones shows as a customer.
    void showsTheStoredType_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("checked");
        QTest::newRow("customer") << "客户"
                                  << "btnKh";
        QTest::newRow("supplier") << "供应商"
                                  << "btnGy";
        QTest::newRow("other") << "其它"
                               << "btnQt";
        QTest::newRow("unknown") << "个人"
                                 << "btnKh";
        QTest::newRow("blank") << ""
                               << "btnKh";
    }
    void showsTheStoredType() {
        QFETCH(QString, type);
        QFETCH(QString, checked);
        db_->exec(QStringLiteral("UPDATE ZlCustom SET CusType = ? WHERE CusCode = 'K00009'"), {type});
        // Both modify and view must show the stored type. btnQt is checked beforehand, so a form
        // that left the radio buttons alone would fail the unknown and blank rows.
        for (int mode : {RecordForm::Modify, RecordForm::View}) {
            TfrmEditCustom d(context());
            d.btnQt->setChecked(true);
            QVERIFY(mode == RecordForm::Modify ? d.prepareEdit(QStringLiteral("K00009"))
                                               : d.prepareView(QStringLiteral("K00009")));
            auto* button = d.findChild<QRadioButton*>(checked);
            QVERIFY(button && button->isChecked());
        }
        db_->exec(QStringLiteral("UPDATE ZlCustom SET CusType = '个人' WHERE CusCode = 'K00009'"));
    }

    // Modify from the page: the stored partner in the inputs, the change saved and shown on the same
    // row; view shows the partner locked and refuses to save.
    void modifiesAndViewsPartners() {
        auto page = openPage<TfrmZlCustom>();
        // Row 1 holds K00002, since the list is ordered by code.
        page->DBGrid->view()->selectRow(1);
        bool ran = false;
        whenModal<TfrmEditCustom>(
            [](TfrmEditCustom& d) {
                QCOMPARE(d.windowTitle(), QStringLiteral("修改记录"));
                QCOMPARE(d.edtCode->text(), QStringLiteral("K00002"));
                QCOMPARE(d.edtName->text(), QStringLiteral("宏达批发"));
                QCOMPARE(d.edtMan->text(), QStringLiteral("李经理"));
                QCOMPARE(d.edtJK->text(), QStringLiteral("1"));
                QCOMPARE(d.edtIMCode->text(), QStringLiteral("HDPF"));
                QVERIFY(d.btnGy->isChecked());
                // The code-change button shows and works in modify only.
                QVERIFY(d.btn1->isVisible() && d.btn1->isEnabled());
                QVERIFY(!d.edtCode->isEnabled() && !d.btnAdd->isEnabled());
                QCOMPARE(d.focusWidget(), d.edtName);
                d.edtName->setText(QStringLiteral("宏达商贸"));
                d.btnQt->setChecked(true);
                d.edtJK->setText(QStringLiteral("0.9"));
                QTest::mouseClick(d.btnSave, Qt::LeftButton);
            },
            &ran);
        page->btnMod->trigger();
        QVERIFY(ran);
        QCOMPARE(p_.texts(), QStringList{QStringLiteral("保存成功，即将关闭该窗口。")});
        QCOMPARE(rows(QStringLiteral("SELECT CusName, CusType, CusPrice, IMCode FROM ZlCustom "
                                     "WHERE CusCode = 'K00002'")),
                 QStringList{"宏达商贸|其它|9000|HDSM"});
        // The page keeps the same row selected and shows the new name in it, so the list is
        // refreshed in place.
        QCOMPARE(page->currentKey(), QStringLiteral("K00002"));
        QCOMPARE(page->model()->data(page->model()->index(1, 1)).toString(), QStringLiteral("宏达商贸"));

        TfrmEditCustom v(context());
        QVERIFY(v.prepareView(QStringLiteral("K00002")));
        QCOMPARE(v.edtName->text(), QStringLiteral("宏达商贸"));
        QVERIFY(!v.edtName->isEnabled() && !v.btnQt->isEnabled() && !v.btn1->isVisible());
        QVERIFY(v.btnClose->isEnabled());
        p_.clear();
        QCOMPARE(v.btnSaveClick(), RecordForm::SaveResult::Refused);
        QCOMPARE(p_.texts(), QStringList{QStringLiteral("保存失败，不是新增或修改状态。")});
        // Puts K00002 back as addsPartnersAndFiltersByType stored it, for the slots that follow.
        db_->exec(
            QStringLiteral("UPDATE ZlCustom SET CusName = '宏达批发', CusType = '供应商', CusPrice = 10000, "
                           "IMCode = 'HDPF' WHERE CusCode = 'K00002'"));
    }

    // A bill naming the partner keeps it from being deleted; btn1 moves the partner and its bills to a
    // new code after asking (a code that exists refused, No changes nothing) and closes the dialog.
    void changesPartnerCodeAndDeletes() {
        // A receipt header naming K00001, which is selected first on the page.
        db_->exec(QStringLiteral("INSERT INTO SXSK (BillCode, UnitCode) VALUES ('SK-1', 'K00001')"));
        auto page = openPage<TfrmZlCustom>();
        // The queued Yes is not used: the in-use notice comes before any question.
        p_.yesNo = {true};
        page->btnDel->trigger();
        QCOMPARE(
            p_.texts(),
            QStringList{QStringLiteral("该客户,供应商已经开始使用，不能删除，如不使用请修改为停用状态。")});
        QVERIFY(keysOf(page->model()).contains(QStringLiteral("K00001")));

        p_.clear();
        bool ran = false;
        bool closed = false;
        whenModal<TfrmEditCustom>(
            [this, &closed](TfrmEditCustom& d) {
                // K00002 is taken, so it is refused. KH-00 is asked about and answered No, so
                // nothing changes. KH-01 is answered Yes, so the partner and its bills move and
                // the dialog closes.
                p_.inputs = {QStringLiteral("K00002"), QStringLiteral("KH-00"), QStringLiteral("KH-01")};
                p_.yesNo = {false, true};
                for (int i = 0; i < 3; ++i) QTest::mouseClick(d.btn1, Qt::LeftButton);
                closed = !d.isVisible();
            },
            &ran);
        page->btnMod->trigger();
        QVERIFY(ran && closed);
        const QString input = QStringLiteral("请输入一个新的编码");
        const QString question = QStringLiteral(
            "将对所有与该资料相关的信息更新，如果使用的是网络版，请其它客户端停止软件的操作\r\n"
            "点击“是” 开始执行更新,点击”否“ 取消操作。");
        QCOMPARE(p_.texts(), (QStringList{input, "系统已存在该编码，请输入另一个。", input, question, input,
                                          question, "编码更新成功，将关闭该窗口。"}));
        // The receipt header now names the new code.
        QCOMPARE(rows(QStringLiteral("SELECT UnitCode FROM SXSK")), QStringList{"KH-01"});
        // The list is reloaded, with KH-01 last in code order.
        QCOMPARE(keysOf(page->model()), (QStringList{"K00002", "K00003", "K00009", "KH-01"}));

        // The unused partner goes after asking.
        p_.clear();
        p_.yesNo = {true};
        page->DBGrid->view()->selectRow(page->model()->rowOfKey(QStringLiteral("K00009")));
        page->btnDel->trigger();
        QCOMPARE(p_.texts(), QStringList{QStringLiteral("是否真的要删除当前选中的客户,供应商信息。")});
        QCOMPARE(keysOf(page->model()), (QStringList{"K00002", "K00003", "KH-01"}));
        db_->exec(QStringLiteral("DELETE FROM SXSK"));
    }

    // The employee page and dialog: the inputs and their defaults, add, and the default handler that
    // moves from one employee to the next; modify and view show whether the name is the default one.
    void addsEmployeesAndMovesTheDefault() {
        // No default handler, so no employee's box should start checked.
        defaultEmp_.clear();
        auto page = openPage<TfrmZlEmployee>();
        QCOMPARE(page->windowTitle(), QStringLiteral("公司职员信息管理"));
        QCOMPARE(visibleTitles(*page), (QStringList{"职员工号", "职员姓名", "职员性别", "联系电话",
                                                    "联系地址", "入职日期", "职员说明", "职员状态", "操作员",
                                                    "录入时间", "最后修改时间", "是否默认", "拼音简码"}));
        QCOMPARE(comboItems(page->cbbField), (QStringList{"工号", "姓名", "性别", "联系电话", "联系地址",
                                                          "入职日期", "职员状态", "拼音简码"}));
        QVERIFY(page->btnPrint->isVisible() && !page->btnPrint->isEnabled());

        bool ran = false;
        whenModal<TfrmEditEmployee>(
            [this](TfrmEditEmployee& d) {
                QCOMPARE(d.edtCode->text(), QStringLiteral("E00001"));
                QCOMPARE(comboItems(d.cbbSex), (QStringList{"男性", "女性", "未知"}));
                QCOMPARE(comboItems(d.cbbState), (QStringList{"在职", "离职"}));
                QVERIFY(!d.cbbSex->isEditable() && !d.cbbState->isEditable() && d.edtIMCode->isReadOnly());
                QCOMPARE(d.dDate->date(), QDate::currentDate());
                QCOMPARE(d.btnDefault->text(), QStringLiteral("设为默认经手人"));
                // Each save with the box checked makes that employee the default, so the second
                // save moves it from the first employee to the second.
                for (const char* name : {"王五", "赵六"}) {
                    QCOMPARE(d.cbbSex->currentText(), QStringLiteral("男性"));
                    QVERIFY(!d.btnDefault->isChecked());
                    d.edtName->setText(QString::fromUtf8(name));
                    d.dDate->setDate(QDate(2011, 1, 1));
                    d.mmNote->setPlainText(QStringLiteral("销售"));
                    d.btnDefault->setChecked(true);
                    QTest::mouseClick(d.btnSave, Qt::LeftButton);
                    QCOMPARE(defaultEmp_, QString::fromUtf8(name));
                }
            },
            &ran);
        page->btnAdd->trigger();
        QVERIFY(ran);
        QCOMPARE(rows(QStringLiteral("SELECT EmpCode, EmpName, EmpSex, EmpState, EmpNote, IMCode, OperMan "
                                     "FROM ZlEmployee ORDER BY EmpCode")),
                 (QStringList{"E00001|王五|男性|在职|销售|WW|张三", "E00002|赵六|男性|在职|销售|ZL|张三"}));
        QCOMPARE(keysOf(page->model()), (QStringList{"E00001", "E00002"}));
        // The yes/no column reads in words.
        const QTableView* view = page->DBGrid->view();
        // shownText reads what the grid shows, so the yes/no column is checked as the word the
        // user sees.
        QCOMPARE(shownText(view, view->model()->index(0, 11)), QStringLiteral("否"));

        // The default is 赵六 (stored with blanks around it): only his dialog shows it checked. Saving 王五
        // with the box unchecked leaves the default where it is; checking it moves it back.
        defaultEmp_ = QStringLiteral(" 赵六 ");
        for (const auto& [code, isDefault] : {std::pair{"E00001", false}, std::pair{"E00002", true}}) {
            TfrmEditEmployee v(context());
            QVERIFY(v.prepareView(QString::fromLatin1(code)));
            QCOMPARE(v.btnDefault->isChecked(), isDefault);
        }
        // Modify opens on the first row, the first employee. Saving with the box unchecked leaves
        // the default alone.
        whenModal<TfrmEditEmployee>(
            [this](TfrmEditEmployee& d) {
                QVERIFY(!d.btnDefault->isChecked() && d.btn1->isVisible());
                QCOMPARE(d.dDate->date(), QDate(2011, 1, 1));
                QCOMPARE(d.mmNote->toPlainText(), QStringLiteral("销售"));
                d.cbbState->setCurrentText(QStringLiteral("离职"));
                QTest::mouseClick(d.btnSave, Qt::LeftButton);
                QCOMPARE(defaultEmp_, QStringLiteral(" 赵六 "));
            },
            &ran);
        page->btnMod->trigger();
        QVERIFY(ran);
        // The first employee again, still left as saved. Checking the box moves the default back
        // to him.
        whenModal<TfrmEditEmployee>(
            [](TfrmEditEmployee& d) {
                QCOMPARE(d.cbbState->currentText(), QStringLiteral("离职"));
                d.btnDefault->setChecked(true);
                QTest::mouseClick(d.btnSave, Qt::LeftButton);
            },
            &ran);
        page->btnMod->trigger();
        QVERIFY(ran);
        QCOMPARE(defaultEmp_, QStringLiteral("王五"));
        // Adds say the next record can be entered; modifies say the window will close.
        QCOMPARE(p_.texts(), (QStringList{"保存成功，可继续录入下笔记录。", "保存成功，可继续录入下笔记录。",
                                          "保存成功，即将关闭该窗口。", "保存成功，即将关闭该窗口。"}));
    }

    // The default handler is set only once the employee is stored: a save that fails leaves it as it
    // was; a settings file that cannot be written is reported and the stored employee stays.
    void defaultOnlyAfterTheEmployeeIsStored_data() {
        // 0 withholds the add right, 1 deletes the row after the edit is opened, 2 makes storing
        // the default throw.
        QTest::addColumn<int>("failure");
        QTest::addColumn<bool>("stored");
        QTest::newRow("insert without the right") << 0 << false;
        QTest::newRow("update of a removed employee") << 1 << false;
        QTest::newRow("settings not writable") << 2 << true;
    }
    void defaultOnlyAfterTheEmployeeIsStored() {
        QFETCH(int, failure);
        QFETCH(bool, stored);
        defaultEmp_ = QStringLiteral("王五");
        // Needed by the edit branch. The other branches delete it again and type the same code and
        // name.
        addEmployee(QStringLiteral("T-1"), QStringLiteral("临时工"));
        TfrmEditEmployee d(context(false));
        if (failure == 1) {
            QVERIFY(d.prepareEdit(QStringLiteral("T-1")));
            db_->exec(QStringLiteral("DELETE FROM ZlEmployee WHERE EmpCode = 'T-1'"));
        } else {
            db_->exec(QStringLiteral("DELETE FROM ZlEmployee WHERE EmpCode = 'T-1'"));
            d.prepareAdd();
            d.edtCode->setText(QStringLiteral("T-1"));
            d.edtName->setText(QStringLiteral("临时工"));
        }
        if (failure == 0) {
            // Withdraws the admin's add right under the employee module and reloads the global
            // permissions. The rows are restored at once, but the loaded rights keep the
            // withdrawal until the next init.
            db_->exec(
                QStringLiteral("UPDATE ZlUserModule SET CanPop = 0 WHERE UserCode = 'admin' AND "
                               "ModuleEnName = 'btnAdd' AND UpKey = (SELECT MainKey FROM ZlFunModule "
                               "WHERE ModuleEnName = 'mmEmp')"));
            permissions() = Permissions::load(*db_, QStringLiteral("admin"));
            db_->exec(QStringLiteral("UPDATE ZlUserModule SET CanPop = 1 WHERE UserCode = 'admin'"));
        }
        failSettings_ = failure == 2;
        d.btnDefault->setChecked(true);
        const RecordForm::SaveResult result = d.btnSaveClick();
        // Only a settings failure still inserts. In every case the default stays where it was.
        QCOMPARE(result, stored ? RecordForm::SaveResult::Inserted : RecordForm::SaveResult::Failed);
        QCOMPARE(defaultEmp_, QStringLiteral("王五"));
        QCOMPARE(rows(QStringLiteral("SELECT EmpName FROM ZlEmployee WHERE EmpCode = 'T-1'")).size(),
                 stored ? 1 : 0);
        if (stored)
            QCOMPARE(p_.texts().first(),
                     QStringLiteral("职员已保存，但默认经手人未能写入系统设置：磁盘已满"));
        db_->exec(QStringLiteral("DELETE FROM ZlEmployee WHERE EmpCode = 'T-1'"));
    }

    // Searching by the join date lists the employees who joined that day; a text that is no date warns
    // and leaves the list as it is.
    void searchesEmployeesByJoinDate() {
        // Joined late in the evening of the searched day. E00004 joined at midnight the next day,
        // so a search for one day must take that whole day and nothing after it. E00001 and E00002
        // got this day in the dialog.
        addEmployee(QStringLiteral("E00003"), QStringLiteral("孙七"),
                    QDateTime(QDate(2011, 1, 1), QTime(23, 30)));
        addEmployee(QStringLiteral("E00004"), QStringLiteral("周八"),
                    QDateTime(QDate(2011, 1, 2), QTime(0, 0)));
        auto page = openPage<TfrmZlEmployee>();
        page->cbbField->setCurrentText(QStringLiteral("入职日期"));
        page->edtKey->setText(QStringLiteral("2011-01-01"));
        QTest::mouseClick(page->btnSearch, Qt::LeftButton);
        QCOMPARE(keysOf(page->model()), (QStringList{"E00001", "E00002", "E00003"}));
        // Month 13 is no date: a warning, and the list keeps its rows.
        page->edtKey->setText(QStringLiteral("2011-13-01"));
        QTest::mouseClick(page->btnSearch, Qt::LeftButton);
        QCOMPARE(p_.texts(), QStringList{QStringLiteral("日期非法，请重新输入。格式如：2011-01-01")});
        QCOMPARE(keysOf(page->model()), (QStringList{"E00001", "E00002", "E00003"}));
        db_->exec(QStringLiteral("DELETE FROM ZlEmployee WHERE EmpCode IN ('E00003', 'E00004')"));
    }

    // Bills name handlers by name: every employee of a name a bill carries stays, whatever his code;
    // btn1 changes the code without asking and leaves the bills alone.
    void employeeDeleteAndCodeChange() {
        // A second employee with the same name as E00001. The bill names that name, so both are
        // kept.
        addEmployee(QStringLiteral("E00005"), QStringLiteral("王五"));
        db_->exec(QStringLiteral("INSERT INTO SXCH (BillCode, SXMan) VALUES ('CH-1', '王五')"));
        auto page = openPage<TfrmZlEmployee>();
        // Neither queued Yes is used: the in-use notice comes before any question.
        p_.yesNo = {true, true};
        for (const char* code : {"E00001", "E00005"}) {
            page->DBGrid->view()->selectRow(page->model()->rowOfKey(QString::fromLatin1(code)));
            page->btnDel->trigger();
        }
        const QString inUse = QStringLiteral("该人事资料已经开始使用，不能删除，如不使用请修改为离职状态。");
        QCOMPARE(p_.texts(), (QStringList{inUse, inUse}));

        p_.clear();
        page->DBGrid->view()->selectRow(page->model()->rowOfKey(QStringLiteral("E00001")));
        bool ran = false;
        bool closed = false;
        whenModal<TfrmEditEmployee>(
            [this, &closed](TfrmEditEmployee& d) {
                // E00002 is taken, so it is refused and the dialog stays open. W-5 is accepted
                // without a question and closes the dialog.
                p_.inputs = {QStringLiteral("E00002"), QStringLiteral("W-5")};
                QTest::mouseClick(d.btn1, Qt::LeftButton);
                QVERIFY(d.isVisible());
                QTest::mouseClick(d.btn1, Qt::LeftButton);
                closed = !d.isVisible();
            },
            &ran);
        page->btnMod->trigger();
        QVERIFY(ran && closed);
        const QString input = QStringLiteral("请输入一个新的编码");
        QCOMPARE(p_.texts(),
                 (QStringList{input, "系统已存在该编码，请输入另一个。", input, "更新成功。将关闭该窗口。"}));
        QVERIFY(keysOf(page->model()).contains(QStringLiteral("W-5")));
        // The bill still names the handler by name, so a code change does not touch it.
        QCOMPARE(rows(QStringLiteral("SELECT SXMan FROM SXCH")), QStringList{"王五"});

        // Without the bill the employee goes after asking.
        db_->exec(QStringLiteral("DELETE FROM SXCH"));
        p_.clear();
        p_.yesNo = {true};
        page->DBGrid->view()->selectRow(page->model()->rowOfKey(QStringLiteral("E00005")));
        page->btnDel->trigger();
        QCOMPARE(p_.texts(), QStringList{QStringLiteral("是否真的要删除该人事资料。")});
        QVERIFY(!keysOf(page->model()).contains(QStringLiteral("E00005")));
    }

    // 新增 under a node of the type tree proposes the node's type, also for the next partner of the
    // dialog (新增(&A)); under the root a customer.
    void addProposesTheNodesType() {
        auto page = openPage<TfrmZlCustom>();
        QTreeWidgetItem* root = page->tvType->topLevelItem(0);
        // Each tree node and the radio button its add should check. The root proposes a customer.
        const QList<std::pair<QTreeWidgetItem*, QRadioButton * TfrmEditCustom::*>> nodes{
            {root, &TfrmEditCustom::btnKh},
            {root->child(0), &TfrmEditCustom::btnKh},
            {root->child(1), &TfrmEditCustom::btnGy},
            {root->child(2), &TfrmEditCustom::btnQt}};
        for (const auto& [node, expected] : nodes) {
            page->tvType->setCurrentItem(node);
            bool ran = false;
            whenModal<TfrmEditCustom>(
                [expected](TfrmEditCustom& d) {
                    QVERIFY((d.*expected)->isChecked());
                    // Another type for the first partner; the next one starts with the node's again.
                    (expected == &TfrmEditCustom::btnKh ? d.btnGy : d.btnKh)->setChecked(true);
                    d.btnAddClick();
                    QVERIFY((d.*expected)->isChecked());
                },
                &ran);
            page->btnAdd->trigger();
            // Names the node in the failure message if the dialog never ran.
            QVERIFY2(ran, qPrintable(node->text(0)));
        }
    }
};

// Runs the private slots in declared order, which the shared rows between slots depend on.
QTEST_MAIN(TestPartnerPages)
#include "tst_partnerpages_db.moc"
