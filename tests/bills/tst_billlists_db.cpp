// The purchase and sales bill lists driven as a user would: period lists, field search, the audit and
// invoice radios, audit and reverse audit from the list, the invoice number, sorting and rights.
#include "BillFixtures.h"
#include "TestSupport.h"
#include "WorkbookReader.h"
#include "bills/BillActions.h"
#include "bills/ListPeriod.h"
#include "bills/ui/TfrmTradeList.h"
#include "masterdata/ui/TfrmBaseBaseInfoLeftManager.h"
#include "printing/ShippedTemplates.h"
#include "printing/ui/TfrmReport.h"
#include "services/Permissions.h"
#include "services/Prompter.h"
#include "services/SqlListModel.h"
#include "services/ui/DataGrid.h"
#include "services/ui/TfrmSetCol.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QtTest>

using namespace zv;
using namespace zv::bills;

namespace {

QStringList codesOf(const SqlListModel* m) {
    QStringList out;
    for (int r = 0; r < m->rowCount(); ++r) out << m->keyAt(r);
    return out;
}

// Clicks an item of a year or month list as the user does.
void clickItem(QListWidget* list, int row) {
    QListWidgetItem* item = list->item(row);
    list->scrollToItem(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
}

QString selected(const QListWidget* list) {
    const QList<QListWidgetItem*> items = list->selectedItems();
    return items.isEmpty() ? QString() : items.first()->text();
}

// Clicks a radio button on its indicator, as the user does.
void clickRadio(QRadioButton* radio) {
    QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(8, radio->height() / 2));
}

void clickTitle(QTableView* view, int column) {
    QHeaderView* h = view->horizontalHeader();
    QTest::mouseClick(
        h->viewport(), Qt::LeftButton, {},
        QPoint(h->sectionViewportPosition(column) + h->sectionSize(column) / 2, h->height() / 2));
}

}  // namespace

class TestBillLists : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    std::unique_ptr<Db> db_;
    std::unique_ptr<BillActions> actions_;
    std::optional<Operator> admin_;
    ScriptedPrompter p_;
    std::unique_ptr<PrompterGuard> guard_;
    QDate today_ = QDate::currentDate();

    BillContext context(const Operator& op) {
        BillContext c;
        c.db = db_.get();
        c.actions = actions_.get();
        c.op = op;
        c.settings.MoneySet = QStringLiteral("0.00");
        c.gridDbDir = dir_.filePath(QStringLiteral("GridDB"));
        return c;
    }

    template <class Page>
    std::unique_ptr<Page> openPage(const std::optional<Operator>& op = std::nullopt) {
        auto page = std::make_unique<Page>(context(op ? *op : *admin_));
        page->resize(1200, 700);
        page->show();
        if (!QTest::qWaitForWindowExposed(page.get())) qWarning("the page was not shown");
        return page;
    }

    // A bill of the kind on the day, with the header's extra text columns ("FpCode=X", "DBillCode=Y").
    QString add(const QString& kind, const QDate& day, const QStringList& tokens,
                const QStringList& extra = {}) {
        BillDraft d = zvbills::draftOf(kind, tokens);
        d.header.setDate(QStringLiteral("dDate"), day);
        for (const QString& e : extra) d.header.setText(e.section(u'=', 0, 0), e.section(u'=', 1));
        const ActionResult r = actions_->add(*admin_, kind, d);
        if (!r.ok()) qWarning("add %s: %s", qPrintable(kind), qPrintable(r.text()));
        return r.billCode;
    }

    QString stock(const QString& code) {
        return sqlv::toMoney(
                   db_->scalar(QStringLiteral("SELECT SpCount FROM ZlSpInfo WHERE SpCode = ?"), {code}))
            .toString();
    }

    Operator withheld(const QString& module, const QString& control) {
        Operator op = *admin_;
        db_->exec(
            QStringLiteral("UPDATE ZlUserModule SET CanPop = 0 WHERE UserCode = ? AND ModuleEnName = ? AND "
                           "UpKey = (SELECT MainKey FROM ZlFunModule WHERE ModuleEnName = ?)"),
            {op.code, control, module});
        op.rights = Permissions::load(*db_, op.code);
        db_->exec(QStringLiteral("UPDATE ZlUserModule SET CanPop = 1 WHERE UserCode = ?"), {op.code});
        return op;
    }

    void clear(const QString& table) {
        db_->exec(QStringLiteral("DELETE FROM %1_2").arg(table));
        db_->exec(QStringLiteral("DELETE FROM %1").arg(table));
    }

private slots:
    void initTestCase() {
        QApplication::setQuitOnLastWindowClosed(false);
        guard_ = std::make_unique<PrompterGuard>(&p_);
        db_ = zvtest::openFreshDb(dir_);
        zvbills::createSet(*db_);
        actions_ = std::make_unique<BillActions>(*db_, zvbills::testNumbers(*db_));
        admin_ = Operator::load(*db_, QStringLiteral("admin"));
        QVERIFY(admin_);
    }

    void init() { p_.clear(); }

    // The page opens on this month with 今年 and this month selected and lists only its bills; the
    // year list steps whole years, a month then picks that month of the year shown; 刷新 comes back to
    // this month and the lists name it again.
    void periodLists() {
        clear(QStringLiteral("CKJH"));
        const QDate first(today_.year(), today_.month(), 1);
        const QString now = add(QStringLiteral("CKJH"), first, {"unit=K002", "S001:1:10"});
        const QString lastYearMarch =
            add(QStringLiteral("CKJH"), QDate(today_.year() - 1, 3, 31), {"unit=K002", "S001:1:10"});
        const QString lastYearJune =
            add(QStringLiteral("CKJH"), QDate(today_.year() - 1, 6, 15), {"unit=K002", "S001:1:10"});
        const QString twoYearsAgo =
            add(QStringLiteral("CKJH"), QDate(today_.year() - 2, 7, 1), {"unit=K002", "S001:1:10"});

        auto page = openPage<TfrmCKJH>();
        QCOMPARE(page->objectName(), QStringLiteral("frmCKJH"));
        QCOMPARE(page->windowTitle(), QStringLiteral("采购入库单管理"));
        QCOMPARE(codesOf(page->model()), QStringList{now});
        QCOMPARE(selected(page->lsbYear), QStringLiteral("今年"));
        QCOMPARE(selected(page->lsbMonth), QStringLiteral("%1月份").arg(today_.month()));
        QVERIFY(page->btnAll->isChecked());

        clickItem(page->lsbYear, static_cast<int>(YearItem::LastYear));
        QCOMPARE(codesOf(page->model()), (QStringList{lastYearMarch, lastYearJune}));
        QCOMPARE(selected(page->lsbYear), QStringLiteral("去年"));
        QCOMPARE(selected(page->lsbMonth), QStringLiteral("全年"));
        clickItem(page->lsbMonth, 2);  // 3月份 of the year shown
        QCOMPARE(codesOf(page->model()), QStringList{lastYearMarch});
        clickItem(page->lsbMonth, static_cast<int>(MonthItem::SecondHalf));
        QCOMPARE(codesOf(page->model()), QStringList{});
        clickItem(page->lsbMonth, static_cast<int>(MonthItem::FirstHalf));
        QCOMPARE(codesOf(page->model()), (QStringList{lastYearMarch, lastYearJune}));
        clickItem(page->lsbYear, static_cast<int>(YearItem::Previous));
        clickItem(page->lsbMonth, static_cast<int>(MonthItem::SecondHalf));
        QCOMPARE(codesOf(page->model()), QStringList{twoYearsAgo});
        QCOMPARE(selected(page->lsbYear), QStringLiteral("前年"));

        page->btnRefresh->trigger();
        QCOMPARE(codesOf(page->model()), QStringList{now});
        QCOMPARE(selected(page->lsbYear), QStringLiteral("今年"));
        QCOMPARE(selected(page->lsbMonth), QStringLiteral("%1月份").arg(today_.month()));
        QVERIFY(p_.messages.isEmpty());
    }

    // Contains-search unless 确精查询 is ticked; a quote is searched literally; an empty value shows
    // the whole period; the first field (单据编号) is chosen from the start, so Enter on a typed value
    // searches at once.
    void fieldSearch() {
        clear(QStringLiteral("SXCH"));
        const QString a = add(QStringLiteral("SXCH"), today_, {"unit=K001", "S001:1:10"}, {"DBillCode=01"});
        const QString b = add(QStringLiteral("SXCH"), today_, {"unit=K001", "S001:1:10"}, {"DBillCode=A01B"});
        const QString c =
            add(QStringLiteral("SXCH"), today_, {"unit=K001", "S001:1:10"}, {"DBillCode=O'Neil"});
        auto page = openPage<TfrmSXCH>();
        QCOMPARE(codesOf(page->model()), (QStringList{a, b, c}));

        QCOMPARE(page->cbbField->currentText(), QStringLiteral("单据编号"));
        page->edtKey->setFocus();
        page->edtKey->setText(b);
        QTest::keyClick(page->edtKey, Qt::Key_Return);
        QVERIFY(p_.messages.isEmpty());
        QCOMPARE(codesOf(page->model()), QStringList{b});

        page->cbbField->setCurrentIndex(page->cbbField->findData(QStringLiteral("DBillCode")));
        page->edtKey->setText(QStringLiteral("01"));
        QTest::mouseClick(page->btnSearch, Qt::LeftButton);
        QCOMPARE(codesOf(page->model()), (QStringList{a, b}));
        page->cbxLike->setChecked(true);
        QTest::mouseClick(page->btnSearch, Qt::LeftButton);
        QCOMPARE(codesOf(page->model()), QStringList{a});
        // Enter in the value box searches too.
        page->edtKey->setText(QStringLiteral("O'Neil"));
        page->edtKey->setFocus();
        QTest::keyClick(page->edtKey, Qt::Key_Return);
        QCOMPARE(codesOf(page->model()), QStringList{c});
        page->edtKey->clear();
        QTest::mouseClick(page->btnSearch, Qt::LeftButton);
        QCOMPARE(codesOf(page->model()), (QStringList{a, b, c}));
        // 刷新 drops the field search and empties the value box.
        page->edtKey->setText(QStringLiteral("A01B"));
        QTest::mouseClick(page->btnSearch, Qt::LeftButton);
        QCOMPARE(codesOf(page->model()), QStringList{b});
        page->btnRefresh->trigger();
        QCOMPARE(codesOf(page->model()), (QStringList{a, b, c}));
        QVERIFY(page->edtKey->text().isEmpty());
    }

    // The five radios are one group: an invoice radio keeps the audit filter chosen before, an audit
    // radio drops the invoice filter.
    void auditAndInvoiceRadios() {
        clear(QStringLiteral("CKTH"));
        const QString auditedFp =
            add(QStringLiteral("CKTH"), today_, {"unit=K002", "S001:1:10"}, {"FpCode=F1"});
        const QString audited = add(QStringLiteral("CKTH"), today_, {"unit=K002", "S001:1:10"});
        const QString draftFp =
            add(QStringLiteral("CKTH"), today_, {"unit=K002", "S001:1:10"}, {"FpCode=F2"});
        for (const QString& code : {auditedFp, audited})
            QVERIFY(actions_->audit(*admin_, QStringLiteral("CKTH"), code).ok());
        auto page = openPage<TfrmCKTH>();
        QVERIFY(page->btnIsFp && page->btnIsNoFp);
        QCOMPARE(page->options->buttons().size(), 5);

        clickRadio(page->btnShed);
        QCOMPARE(codesOf(page->model()), (QStringList{auditedFp, audited}));
        clickRadio(page->btnIsFp);
        QCOMPARE(codesOf(page->model()), QStringList{auditedFp});
        QVERIFY(page->btnIsFp->isChecked() && !page->btnShed->isChecked());
        clickRadio(page->btnIsNoFp);
        QCOMPARE(codesOf(page->model()), QStringList{audited});
        clickRadio(page->btnNotSh);
        QCOMPARE(codesOf(page->model()), QStringList{draftFp});
        clickRadio(page->btnAll);
        QCOMPARE(codesOf(page->model()), (QStringList{auditedFp, audited, draftFp}));
    }

    // Audit and reverse audit from the list post once through the service and the row shows the stored
    // state; an audit another workstation made first is refused with the kind's text and the row then
    // shows the bill audited; a bill a receipt names keeps its audit. The lines of the current bill show
    // below.
    void auditFromTheList() {
        clear(QStringLiteral("SXCH"));
        const QString first = add(QStringLiteral("SXCH"), today_, {"unit=K001", "S001:2:20", "S002:1:5"});
        const QString second = add(QStringLiteral("SXCH"), today_, {"unit=K001", "S001:3:30"});
        const QString before = stock(QStringLiteral("S001"));
        auto page = openPage<TfrmSXCH>();
        page->selectBill(first);
        QCOMPARE(page->detailModel->rowCount(), 2);
        QCOMPARE(page->detailModel->value(0, QStringLiteral("SpCode")).toString(), QStringLiteral("S001"));

        QTest::keyClick(page->DBGridMain->view(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(p_.transcript(), QStringList{"info|友情提示|单据审核成功。"});
        QCOMPARE(page->currentBill()->billCode, first);
        QVERIFY(page->currentBill()->audited);
        QCOMPARE(stock(QStringLiteral("S001")),
                 (zvbills::money(before) - zvbills::money(QStringLiteral("2"))).toString());
        QCOMPARE(page->detailModel->rowCount(), 2);

        // Another workstation audits the second bill while this list still shows it as a draft.
        page->selectBill(second);
        QVERIFY(!page->currentBill()->audited);
        QVERIFY(actions_->audit(*admin_, QStringLiteral("SXCH"), second).ok());
        const QString afterOther = stock(QStringLiteral("S001"));
        p_.clear();
        page->btnSh->trigger();
        QCOMPARE(p_.transcript(), QStringList{"warning|系统警告|单据已经处于审核状态，不需执行此操作。"});
        QCOMPARE(page->currentBill()->billCode, second);
        QVERIFY(page->currentBill()->audited);
        QCOMPARE(stock(QStringLiteral("S001")), afterOther);

        // A draft receipt names the first bill: its audit stays.
        const ActionResult receipt =
            actions_->add(*admin_, QStringLiteral("SXSK"),
                          zvbills::draftOf(QStringLiteral("SXSK"), {"unit=K001", "bank=1", first + ":5"}));
        QVERIFY2(receipt.ok(), qPrintable(receipt.text()));
        page->selectBill(first);
        p_.clear();
        page->btnNoSh->trigger();
        QCOMPARE(p_.transcript(), QStringList{"warning|系统警告|单据去审失败，已有收款记录，不能去审。"});
        QVERIFY(page->currentBill()->audited);
        QCOMPARE(stock(QStringLiteral("S001")), afterOther);

        page->selectBill(second);
        p_.clear();
        page->btnNoSh->trigger();
        QCOMPARE(p_.transcript(), QStringList{"info|友情提示|单据去审成功。"});
        QVERIFY(!page->currentBill()->audited);
        page->btnNoSh->trigger();
        QCOMPARE(p_.texts().last(), QStringLiteral("单据已经处于未审核状态，不需执行此操作。"));
    }

    // Delete asks the kind's question and deletes the bill with its lines; the sales-out list shows
    // every bill of the period; the invoice number is updated from the context menu.
    void deleteInvoiceAndAllRows() {
        clear(QStringLiteral("SXCH"));
        QStringList codes;
        for (int i = 0; i < 25; ++i) codes << add(QStringLiteral("SXCH"), today_, {"unit=K001", "S003:1:1"});
        auto page = openPage<TfrmSXCH>();
        page->model()->fetchAll();
        QCOMPARE(page->model()->rowCount(), 25);
        QCOMPARE(page->DBGridMain->footerText(page->model()->columnOf(QStringLiteral("BillMoney"))),
                 QStringLiteral("25.00"));

        page->selectBill(codes.at(3));
        p_.yesNo = {false, true};
        page->btnDel->trigger();
        QCOMPARE(p_.transcript(), QStringList{"question|系统询问|是否真的要删除当前选中的销售出货单？"});
        QCOMPARE(page->model()->rowCount(), 25);
        page->btnDel->trigger();
        QCOMPARE(page->model()->rowCount(), 24);
        QCOMPARE(page->currentBill()->billCode, codes.at(4));
        QCOMPARE(db_->scalar(QStringLiteral("SELECT COUNT(*) FROM SXCH_2 WHERE BillCode = ?"), {codes.at(3)})
                     .toInt(),
                 0);

        p_.clear();
        p_.inputs = {QStringLiteral("INV-9")};
        QAction* n19 = page->PopupMenu->findChild<QAction*>(QStringLiteral("N19"));
        QVERIFY(n19 && n19->isEnabled());
        n19->trigger();
        QCOMPARE(
            p_.transcript(),
            (QStringList{QStringLiteral("input|请输入发票号码|请输入单据编号：%1的发票号码").arg(codes.at(4)),
                         "info|友情提示|更新发票号码成功。"}));
        QCOMPARE(page->currentBill()->billCode, codes.at(4));
        QCOMPARE(page->model()->value(page->currentRow(), QStringLiteral("FpCode")).toString(),
                 QStringLiteral("INV-9"));
        QVERIFY(page->model()->value(page->currentRow(), QStringLiteral("IsFp")).toBool());
    }

    // A title click sorts by that column, ascending then descending; the computed due amount never
    // sorts and its title shows no mark.
    void sorting() {
        clear(QStringLiteral("CKJH"));
        const QString big = add(QStringLiteral("CKJH"), today_, {"unit=K002", "S001:1:30"});
        const QString small = add(QStringLiteral("CKJH"), today_, {"unit=K002", "S001:1:10"});
        auto page = openPage<TfrmCKJH>();
        QTableView* view = page->DBGridMain->view();
        const int amount = page->model()->columnOf(QStringLiteral("BillMoney"));
        const int due = page->model()->columnOf(QStringLiteral("GetPay"));
        QCOMPARE(page->model()->headerData(due, Qt::Horizontal).toString(), QStringLiteral("本单应付"));
        clickTitle(view, amount);
        QCOMPARE(codesOf(page->model()), (QStringList{small, big}));
        clickTitle(view, amount);
        QCOMPARE(codesOf(page->model()), (QStringList{big, small}));
        clickTitle(view, due);
        QCOMPARE(codesOf(page->model()), (QStringList{big, small}));
        QCOMPARE(page->model()->sortColumn(), amount);
        QCOMPARE(view->horizontalHeader()->sortIndicatorSection(), amount);
    }

    // 打印 refuses an empty list and otherwise prints the current bill with the kind's report; 导出 writes
    // every row under the page's title; the column layout is kept per form when the page closes and
    // comes back when it opens again.
    void printExportAndLayout() {
        clear(QStringLiteral("SXTH"));
        auto empty = openPage<TfrmSXTH>();
        empty->btnPrint->trigger();
        QCOMPARE(p_.transcript(), QStringList{"warning|系统警告|没有数据可打印。"});
        empty.reset();

        const QString first = add(QStringLiteral("SXTH"), today_, {"unit=K001", "S001:1:10"});
        const QString second = add(QStringLiteral("SXTH"), today_, {"unit=K003", "S002:2:30"});
        const QString reports = dir_.filePath(QStringLiteral("Reports/"));
        QVERIFY(QDir().mkpath(reports));
        print::installMissingTemplates(reports);
        QStringList printed;
        print::printHooks().exec = [&printed](QDialog& dialog) {
            auto& report = static_cast<print::TfrmReport&>(dialog);
            printed << print::billTypeName(report.MyBillType);
            for (const print::LaidOutPage& page : report.buildDocument().pages)
                for (const print::DrawItem& item : page.items) printed << item.text;
            return int(QDialog::Rejected);
        };
        auto page = openPage<TfrmSXTH>();
        page->setReportContext({reports, nullptr, nullptr});
        page->selectBill(second);
        p_.clear();
        page->btnPrint->trigger();
        print::resetPrintHooks();
        QVERIFY2(p_.messages.isEmpty(), qPrintable(p_.texts().join(u'\n')));
        QCOMPARE(printed.value(0), QStringLiteral("btSXTH"));
        QVERIFY(printed.join(u' ').contains(second));
        QVERIFY(!printed.join(u' ').contains(first));

        const QString file = dir_.filePath(QStringLiteral("returns.xlsx"));
        p_.files = {file};
        p_.yesNo = {false};
        page->btnExcel->trigger();
        QVERIFY(QFile::exists(file));
        QVERIFY(QString::fromUtf8(zvtest::readZipEntry(file, QStringLiteral("xl/workbook.xml")))
                    .contains(QStringLiteral("销售退货单管理")));
        QCOMPARE(zvtest::readFirstSheet(file).value(QStringLiteral("A3")).value, second);

        QTableView* view = page->DBGridMain->view();
        view->setColumnWidth(0, 211);
        view->setColumnHidden(1, true);
        page->close();
        page.reset();
        QVERIFY(QFile::exists(dir_.filePath(QStringLiteral("GridDB/frmSXTH.db"))));
        auto again = openPage<TfrmSXTH>();
        QCOMPARE(again->DBGridMain->view()->columnWidth(0), 211);
        QVERIFY(again->DBGridMain->view()->isColumnHidden(1));

        // 设置 lists the grid's columns in the column chooser.
        int listed = 0;
        QTimer::singleShot(0, qApp, [&listed] {
            if (auto* chooser = qobject_cast<TfrmSetCol*>(QApplication::activeModalWidget())) {
                listed = chooser->lvCol->rowCount();
                chooser->reject();
            }
        });
        again->btnSet->trigger();
        QCOMPARE(listed, static_cast<int>(again->kind().listColumns.size()));
    }

    // A search the database fails is reported and the rows shown before stay.
    void failedSearchKeepsRows() {
        clear(QStringLiteral("SXTH"));
        const QString code = add(QStringLiteral("SXTH"), today_, {"unit=K001", "S001:1:10"});
        auto page = openPage<TfrmSXTH>();
        QCOMPARE(codesOf(page->model()), QStringList{code});
        db_->exec(QStringLiteral("ALTER TABLE SXTH RENAME TO SXTH_gone"));
        clickRadio(page->btnShed);
        db_->exec(QStringLiteral("ALTER TABLE SXTH_gone RENAME TO SXTH"));
        QCOMPARE(p_.messages.size(), 1);
        QCOMPARE(p_.messages.first().kind, ScriptedPrompter::Kind::Error);
        QCOMPARE(codesOf(page->model()), QStringList{code});
        QVERIFY(page->btnAll->isChecked());
        QCOMPARE(page->shownSearch().audit, AuditState::All);
    }

    // Without the right to audit, the button, Ctrl+S and the menu item do nothing; without N19 the
    // invoice item is disabled. Without an entry opener the entry commands are disabled; with one,
    // 修改 opens the entry form on the current bill and the list reads the database again afterwards.
    void rightsAndEntry() {
        clear(QStringLiteral("CKJH"));
        const QString code = add(QStringLiteral("CKJH"), today_, {"unit=K002", "S001:1:10"});
        auto page = openPage<TfrmCKJH>(withheld(QStringLiteral("mmCKJH"), QStringLiteral("btnSh")));
        QVERIFY(!page->btnSh->isEnabled());
        QVERIFY(!page->PopupMenu->findChild<QAction*>(QStringLiteral("N15"))->isEnabled());
        QVERIFY(!page->ttBar->findChild<QWidget*>(QStringLiteral("btnSh"))->isEnabled());
        QTest::keyClick(page->DBGridMain->view(), Qt::Key_S, Qt::ControlModifier);
        page->PopupMenu->findChild<QAction*>(QStringLiteral("N15"))->trigger();
        QVERIFY(!page->currentBill()->audited);
        QVERIFY(p_.messages.isEmpty());
        QVERIFY(page->btnNoSh->isEnabled());
        QVERIFY(!page->btnAdd->isEnabled() && !page->btnMod->isEnabled() && !page->btnView->isEnabled());

        auto noInvoice = openPage<TfrmCKJH>(withheld(QStringLiteral("mmCKJH"), QStringLiteral("N19")));
        QVERIFY(!noInvoice->N19->isEnabled());
        QVERIFY(noInvoice->btnSh->isEnabled());

        QStringList opened;
        page->setEntryOpener([&](TOpType mode, const QString& bill, QWidget*) {
            opened << QString::number(static_cast<int>(mode)) + u':' + bill;
            // The form changes the bill's note meanwhile.
            db_->exec(QStringLiteral("UPDATE CKJH SET JhNote = '改过' WHERE BillCode = ?"), {bill});
        });
        QVERIFY(page->btnMod->isEnabled() && page->btnView->isEnabled() && page->btnAdd->isEnabled());
        page->btnMod->trigger();
        const QPoint cell = page->DBGridMain->view()->visualRect(page->model()->index(0, 1)).center();
        QTest::mouseClick(page->DBGridMain->view()->viewport(), Qt::LeftButton, {}, cell);
        QTest::mouseDClick(page->DBGridMain->view()->viewport(), Qt::LeftButton, {}, cell);
        QCOMPARE(opened, (QStringList{QStringLiteral("1:") + code, QStringLiteral("2:") + code}));
        QCOMPARE(page->model()->value(0, QStringLiteral("JhNote")).toString(), QStringLiteral("改过"));
    }
};

QTEST_MAIN(TestBillLists)
#include "tst_billlists_db.moc"
