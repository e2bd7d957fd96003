// The report windows as a user drives them: a window opens on its default period and runs the report,
// the left page changes shape, filters and period, the footer shows the database's totals, and empty
// or failed runs say so.
#include "../bills/BillFixtures.h"
#include "TestSupport.h"

#include "printing/ui/ChartView.h"
#include "reports/Catalog.h"
#include "reports/ui/TfrmBaseQueryLeftManager.h"
#include "services/Prompter.h"
#include "services/SqlListModel.h"
#include "services/ui/AuditOptions.h"
#include "services/ui/DataGrid.h"
#include "services/ui/FilterPair.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

// One database, seeded once in initTestCase, serves every slot, so each expected count and total
// below follows from the same three bills: X1 (1 March, audited, K001, qty 3, 150.50), X2 (31
// March, not audited, K003, qty 2, 20) and X3 (1 April, audited, K001, qty 9, 90).
class TestReportWindows : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    std::unique_ptr<zv::Db> db_;
    // Captures what the windows would show the user; tests read back its messages, texts and last
    // entry instead of seeing a dialog.
    zv::ScriptedPrompter prompter_;
    std::unique_ptr<zv::PrompterGuard> guard_;

    // Builds the context a report window needs (the database, the administrator operator,
    // two-decimal formats, a grid settings folder in the temporary directory) and opens the named
    // catalogue report; the caller owns the window and it closes when the test ends.
    std::unique_ptr<zv::TfrmBaseQueryLeftManager> open(const char* name) {
        zv::bills::BillContext c;
        c.db = db_.get();
        c.op = zvbills::operatorNamed(*db_, QStringLiteral("管理员"));
        // These two-decimal formats are why footers read "150.50" and quantities "5.00".
        c.settings.CountSet = QStringLiteral("0.00");
        c.settings.MoneySet = QStringLiteral("0.00");
        c.gridDbDir = dir_.filePath(QStringLiteral("GridDB"));
        auto w = std::make_unique<zv::TfrmBaseQueryLeftManager>(
            *zv::reports::reportNamed(QString::fromLatin1(name)), c, zv::print::ReportContext{});
        // Pinning today to 2026-03-14 fixes every default period: the month window gets 1 to 31
        // March, the year window all of 2026, and 近6月 starts on 1 October 2025.
        w->setToday(QDate(2026, 3, 14));
        w->resize(1200, 700);
        // The window must be shown for the isVisible checks on btnView and btnPrint to mean
        // anything.
        w->show();
        return w;
    }

private slots:
    void initTestCase() {
        // The guard is set up before any window opens, so every message from the tests goes to
        // prompter_.
        guard_ = std::make_unique<zv::PrompterGuard>(&prompter_);
        db_ = zvtest::openFreshDb(dir_);
        zvbills::createSet(*db_);
        const auto money = [](const char* t) {
            return zv::sqlv::money(zvbills::money(QString::fromLatin1(t)));
        };
        // X1 and X2 sit on the first and last day of March and X3 one day after it, so the period
        // bounds are checked at both ends.
        for (const auto& [code, day, unit, audited, qty, amount] :
             {std::tuple{"X1", "2026-03-01 00:00:00", "K001", 1, "3", "150.50"},
              std::tuple{"X2", "2026-03-31 00:00:00", "K003", 0, "2", "20"},
              std::tuple{"X3", "2026-04-01 00:00:00", "K001", 1, "9", "90"}}) {
            db_->exec(
                QStringLiteral(
                    "INSERT INTO SXCH (BillCode, dDate, UnitCode, TheUnit, SXMan, IsSH, BillQty, "
                    "BillMoney, NotGetMoney, GetedMoney) VALUES (?, ?, ?, ?, '张三', ?, ?, ?, 0, 0)"),
                {QString::fromLatin1(code), QString::fromLatin1(day), QString::fromLatin1(unit),
                 QStringLiteral("单位") + QString::fromLatin1(unit), audited, money(qty), money(amount)});
            // Each bill gets one line of goods S001 with the bill's own quantity and amount, so
            // goods totals equal bill totals.
            db_->exec(QStringLiteral(
                          "INSERT INTO SXCH_2 (BillCode, SH, SpCode, SpName, SpColor, SpKg, SpDw, SpQty, "
                          "SpPrice, SpMoney) VALUES (?, 1, 'S001', '商品S001', '', '', '个', ?, 0, ?)"),
                      {QString::fromLatin1(code), money(qty), money(amount)});
        }
    }
    // Cleared before each test so that message checks see only that test's prompts.
    void init() { prompter_.clear(); }

    // The statistics window opens on the month of today, audited bills, by customer; the audit radios
    // run it again at once, the grouping at the next 生成报表.
    void statisticsWindow() {
        auto w = open("TfrmSXCHCount");
        QCOMPARE(w->windowTitle(), QStringLiteral("销售出库单统计报表"));
        QCOMPARE(w->objectName(), QStringLiteral("frmSXCHCount"));
        QCOMPARE(w->dDate1->date(), QDate(2026, 3, 1));
        QCOMPARE(w->dDate2->date(), QDate(2026, 3, 31));
        QVERIFY(!w->btnView->isVisible());
        QVERIFY(!w->btnPrint->isVisible());
        // Only X1 is both in March and audited, giving one customer row and a footer of 150.50.
        QCOMPARE(w->model()->rowCount(), 1);
        QCOMPARE(w->DBGrid->footerText(3), QStringLiteral("150.50"));
        QCOMPARE(w->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("客户名称"));

        // Counting unaudited bills too adds X2: two customers and 150.50 + 20 = 170.50.
        w->findChild<QRadioButton*>(QStringLiteral("RadioButton3"))->click();
        QCOMPARE(w->model()->rowCount(), 2);
        QCOMPARE(w->DBGrid->footerText(3), QStringLiteral("170.50"));

        w->cbbType->setCurrentText(QStringLiteral("按商品统计"));
        // Changing the grouping alone does not rerun, so the customer rows remain.
        QCOMPARE(w->model()->rowCount(), 2);
        w->btnCount->click();
        // Both bills sell S001, so grouping by goods gives one row with quantity 3 + 2 = 5.00; the
        // audit choice made above still holds.
        QCOMPARE(w->model()->rowCount(), 1);
        QCOMPARE(w->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("商品编码"));
        QCOMPARE(w->DBGrid->footerText(4), QStringLiteral("5.00"));
        QVERIFY(prompter_.messages.isEmpty());
    }

    // The day report with a filter pair and its chart; an empty period and an unknown audit choice.
    void salesWindow() {
        auto w = open("TfrmDaySale");
        QCOMPARE(w->model()->rowCount(), 2);
        QVERIFY(w->chart);
        zv::FilterPair* unit = w->filterPair(QStringLiteral("往来单位"));
        QVERIFY(unit);
        QVERIFY(!unit->combo()->isEnabled());
        // Text typed into a disabled, unticked filter adds no condition, as the next count shows.
        unit->combo()->setEditText(QStringLiteral("K003"));
        w->btnCount->click();
        QCOMPARE(w->model()->rowCount(), 2);  // not ticked: no condition
        unit->check()->setChecked(true);
        QVERIFY(unit->combo()->isEnabled());
        w->btnCount->click();
        // Ticked, the K003 filter keeps only X2, whose 20 becomes the footer.
        QCOMPARE(w->model()->rowCount(), 1);
        QCOMPARE(w->DBGrid->footerText(2), QStringLiteral("20.00"));

        zv::FilterPair* sh = w->filterPair(QStringLiteral("审核状态"));
        sh->check()->setChecked(true);
        sh->combo()->setCurrentText(QStringLiteral("已审核"));
        w->btnCount->click();
        // X2, the only K003 bill, is not audited, so adding "已审核" leaves nothing.
        QCOMPARE(w->model()->rowCount(), 0);

        // Nothing to export or print: said so, nothing else happens.
        w->btnExcel->trigger();
        w->btnPrint->trigger();
        // Both empty-result prompts arrive in the order the actions were triggered.
        QCOMPARE(prompter_.texts(),
                 (QStringList{QStringLiteral("没有数据可导出。"), QStringLiteral("没有数据可打印。")}));
    }

    void monthChoices() {
        auto w = open("TfrmMonthSale");
        QVERIFY(w->cbbMonth);
        w->choosePeriod(QStringLiteral("近6月"));
        QCOMPARE(w->dDate1->date(), QDate(2025, 10, 1));
        QCOMPARE(w->dDate2->date(), QDate(2026, 3, 31));
        w->btnCount->click();
        // X3 falls in April, outside the six months, so only the March bills remain, as one row
        // labelled 2026-03.
        QCOMPARE(w->model()->rowCount(), 1);
        QCOMPARE(w->model()->data(w->model()->index(0, 0)).toString(), QStringLiteral("2026-03"));
        auto year = open("TfrmYearSale");
        QCOMPARE(year->dDate1->date(), QDate(2026, 1, 1));
        QCOMPARE(year->dDate2->date(), QDate(2026, 12, 31));
        QCOMPARE(year->model()->rowCount(), 1);
        // All three bills fall in 2026: 150.50 + 20 + 90 = 260.50.
        QCOMPARE(year->DBGrid->footerText(2), QStringLiteral("260.50"));
    }

    void aFailedRunSaysWhy() {
        auto w = open("TfrmCountSpCos");
        QVERIFY(w->lastRunSucceeded());
        // Renaming the goods table makes the report's query fail; it is renamed back straight
        // after the click so the database stays whole.
        db_->exec(QStringLiteral("ALTER TABLE ZlSpInfo RENAME TO ZlSpInfoGone"));
        w->btnCount->click();
        db_->exec(QStringLiteral("ALTER TABLE ZlSpInfoGone RENAME TO ZlSpInfo"));
        // Checked after the table is restored, so this reflects the failed run, not the database
        // as it now stands.
        QVERIFY(!w->lastRunSucceeded());
        QCOMPARE(w->model()->rowCount(), 0);
        QVERIFY(prompter_.last());
        QCOMPARE(prompter_.last()->caption, QStringLiteral("错误提示"));
        QVERIFY(prompter_.last()->text.startsWith(QStringLiteral("生成商品利润报表错误：")));
    }
};

QTEST_MAIN(TestReportWindows)
#include "tst_reportwindows_db.moc"
