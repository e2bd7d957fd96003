// The main window: the menu built from its definition with the not-yet-available items marked, the
// pages (one per form class, closing activates the left tab, "close all" keeps the home page), rights
// on menu items and reminder links, the close question with the automatic backup, the edition
// conversion, the first show (reminders, stock warning, start tip) and the manual.
#include "TestSupport.h"
#include "WorkbookReader.h"
#include "app/AppPaths.h"
#include "app/Reminders.h"
#include "app/Session.h"
#include "app/Tdm.h"
#include "app/ui/ReminderPanel.h"
#include "app/ui/TfrmMain.h"
#include "app/ui/TfrmShowStockWarning.h"
#include "app/ui/TfrmStartTip.h"
#include "bills/BillFile.h"
#include "bills/EntryKinds.h"
#include "bills/ui/TfrmTradeList.h"
#include "masterdata/AttributeLists.h"
#include "masterdata/ui/TfrmEditSpClass.h"
#include "masterdata/ui/TfrmYsMoney.h"
#include "masterdata/ui/TfrmZlBank.h"
#include "masterdata/ui/TfrmZlCustom.h"
#include "masterdata/ui/TfrmZlEmployee.h"
#include "masterdata/ui/TfrmZlSp.h"
#include "printing/ReportKinds.h"
#include "reports/Catalog.h"
#include "schema/BillKinds.h"
#include "schema/Modules.h"
#include "schema/Schema.h"
#include "services/Common.h"
#include "services/PasswordHash.h"
#include "services/Permissions.h"
#include "services/Prompter.h"
#include "services/SqlListModel.h"
#include "services/SysSettings.h"
#include "services/ui/AccessKeys.h"
#include "services/ui/TfrmBase.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace zv;

namespace {

const QString kNotYet = QStringLiteral("该功能尚未提供。");
const QString kNoRight = QStringLiteral("对不起，您没有查看该应用的权限，请与管理员联系。");

// A page form as the list forms will be: a TfrmBase with a caption.
QWidget* makePage(const QString& caption, int* created = nullptr) {
    // The form is returned without a parent; the tests hand it to registerPage factories, and the
    // pages test later checks that a closed page is deleted.
    auto* form = new TfrmBase;
    form->setWindowTitle(caption);
    // The optional counter shows how often a factory really built a form; in the pages test
    // ckjhMade stays 1 when the item is triggered twice.
    if (created) ++*created;
    return form;
}

// Reads the captions of the tab widget named MainPage from left to right, so a comparison checks
// both order and count; a missing MainPage child would be a null dereference.
QStringList tabTexts(TfrmMain& w) {
    auto* tabs = w.findChild<QTabWidget*>(QStringLiteral("MainPage"));
    QStringList out;
    for (int i = 0; i < tabs->count(); ++i) out << tabs->tabText(i);
    return out;
}

}  // namespace

// Each private slot is one test. initTestCase builds a single temporary home, settings file and
// database shared by every test, and init resets the session before each one, so the tests do not
// depend on the order they run in.
class TestMainWindow : public QObject {
    Q_OBJECT

    QTemporaryDir home;
    QTemporaryDir dbDir;
    std::unique_ptr<AppPaths> paths;
    std::unique_ptr<zv::settings::Settings> ini;
    std::unique_ptr<Tdm> dm;
    // The scripted prompter records every message in p.messages, answers questions from p.yesNo
    // and file requests from p.files, and p.clear() empties all of it.
    ScriptedPrompter p;
    // Created in initTestCase and held for the whole run, so every prompt from the code under test
    // goes to p.
    std::unique_ptr<PrompterGuard> guard;
    // Collects the file URLs passed to QDesktopServices through openUrl, so no outside program is
    // launched.
    QList<QUrl> openedUrls;

    // Session values of a logged-in admin with everything that pops up at the first show switched off.
    void resetSession() {
        // The session is process-wide, so a value one test changes would leak into the next
        // without this reset.
        Session& s = session();
        s.settings = ini->values();
        // With FirstRun and SysTip both true, no start tip appears; firstShow clears both to make
        // the tip show.
        s.settings.FirstRun = true;
        s.settings.SysTip = true;
        // With no stock warning pending and no reminder counts, the first show opens no modal
        // window that would block a test.
        s.startWarningPending = false;
        s.reminders = {};
        // Rights are reloaded as admin each time, because rightsOnMenuAndReminders switches to the
        // clerk.
        permissions() = Permissions::load(dm->ADOCon(), QStringLiteral("admin"));
        p.clear();
    }

public slots:
    // Registered by name through setUrlHandler, so it must stay a slot with this exact signature.
    void openUrl(const QUrl& url) { openedUrls << url; }

private slots:
    void initTestCase() {
        // Tests close main windows; without this, closing the last visible window would quit the
        // application in the middle of the run.
        QApplication::setQuitOnLastWindowClosed(false);
        // Installed before any fixture is built, so prompts raised during setup also land in p.
        guard = std::make_unique<PrompterGuard>(&p);
        paths = std::make_unique<AppPaths>(home.path());
        ini = std::make_unique<zv::settings::Settings>(paths->settingsFile(), paths->home());
        // Written to the settings file before Tdm and the session take their values from ini.
        ini->writeFirstRun();

        auto db = zvtest::openFreshDb(dbDir);
        schema::createAccountSet(*db);
        // An operator with every right but the purchase receipts.
        db->exec(
            QStringLiteral("INSERT INTO ZlUserInfo (UserCode, UserName, UserPassWord, UserNote, UseState, "
                           "UserWenTi, UserDaan) VALUES (?, ?, ?, ?, 1, ?, ?)"),
            {QStringLiteral("clerk"), QStringLiteral("店员"), hashPassword(QString()), QString(), QString(),
             QString()});
        // Copies every module row of ZlFunModule into the clerk's rights. CanPop is 0 only for
        // mmCKJH and 1 for every other module, so the clerk may use everything except purchase
        // receipts.
        db->exec(
            QStringLiteral("INSERT INTO ZlUserModule (UserCode, MainKey, UpKey, ModuleEnName, ModuleChName, "
                           "IfForm, CanPop) SELECT ?, MainKey, UpKey, ModuleEnName, ModuleChName, IfForm, "
                           "CASE WHEN ModuleEnName = ? THEN 0 ELSE 1 END FROM ZlFunModule"),
            {QStringLiteral("clerk"), QStringLiteral("mmCKJH")});
        // A single goods row with SpCount 2 below SpLow 10. goodsItems expects exactly this one
        // row, and firstShow expects it as the one stock-warning row.
        db->exec(QStringLiteral(
                     "INSERT INTO ZlSpInfo (SpCode, SpName, SpLow, SpHi, SpCount) VALUES (?, ?, ?, ?, ?)"),
                 {QStringLiteral("SP00001"), QStringLiteral("缺货商品"), sqlv::money(Money::fromUnits(10)),
                  sqlv::money(Money()), sqlv::money(Money::fromUnits(2))});

        // The data module is built only after the schema and rows exist; setConnection takes the
        // database by move, so db must not be used after this.
        dm = std::make_unique<Tdm>(*paths, *ini);
        dm->setConnection(std::move(db));

        // These session values feed the caption and the status panels that menuFollowsDefinition
        // compares.
        Session& s = session();
        s.AppPath = paths->home();
        s.AccountSetName = QStringLiteral("测试账套");
        s.dbType = zvtest::engine();
        s.OperCode = QStringLiteral("admin");
        s.OperName = QStringLiteral("超级管理员");
        s.CompanyName = QStringLiteral("测试公司");
        // From here on every file URL opened through QDesktopServices reaches openUrl instead of
        // the desktop.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "openUrl");
    }

    // Runs before every test function, and again before each data row.
    void init() { resetSession(); }

    // Removes the handler so it no longer points at this object, then releases the data module and
    // its connection at the end of the run.
    void cleanupTestCase() {
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        dm.reset();
    }

    void menuFollowsDefinition() {
        // The constructor alone must produce the caption, the maximised state and the status
        // panels 0, 1 and 5; the window is never shown.
        TfrmMain w;
        QCOMPARE(w.windowTitle(),
                 QStringLiteral("Velkar创业版 ") + GetShortVersionText() + QStringLiteral(" - 【测试公司】"));
        QVERIFY(w.windowState() & Qt::WindowMaximized);
        QCOMPARE(w.statusPanel(0)->text(), QStringLiteral("当前帐套：测试账套"));
        QCOMPARE(w.statusPanel(1)->text(), QStringLiteral("操作员：[admin]超级管理员"));
        QCOMPARE(w.statusPanel(5)->text(),
                 zvtest::engine() == DbType::SQLite ? QStringLiteral("单机版") : QStringLiteral("网络版"));

        // The top-level menu bar must list the definition's entries by object name in the same
        // order.
        QStringList topLevel;
        for (QAction* a : w.menuBar()->actions()) topLevel << a->objectName();
        QStringList expectedTop;
        for (const MenuItemDef& d : mainMenu()) expectedTop << d.name;
        QCOMPARE(topLevel, expectedTop);

        // Items that must be usable: this hand-written list plus the module of every attribute
        // list and every catalogued report. Any other item that is not a top-level menu must be
        // disabled and marked unavailable.
        QStringList usable = {
            QStringLiteral("mmNetConne"), QStringLiteral("mmModWenTi"), QStringLiteral("mmModPas"),
            QStringLiteral("mmClose"),    QStringLiteral("N9"),         QStringLiteral("mmLock"),
            QStringLiteral("mmOut"),      QStringLiteral("N5"),         QStringLiteral("N3"),
            QStringLiteral("N13"),        QStringLiteral("N11"),        QStringLiteral("mmSpInfo"),
            QStringLiteral("mmCls"),      QStringLiteral("mmBank"),     QStringLiteral("mmFeeClass"),
            QStringLiteral("mmYsInit"),   QStringLiteral("mmYfInit"),   QStringLiteral("mmCustom"),
            QStringLiteral("mmEmp"),      QStringLiteral("mmCKJH"),     QStringLiteral("mmCKTH"),
            QStringLiteral("mmSXCH"),     QStringLiteral("mmSXTH"),     QStringLiteral("mmSXSK"),
            QStringLiteral("mmCKFK"),     QStringLiteral("mmRs"),       QStringLiteral("mmRf"),
            QStringLiteral("mmRKDJ"),     QStringLiteral("mmCKDJ"),     QStringLiteral("mmKCPD"),
            QStringLiteral("mmSRDJ"),     QStringLiteral("mmZCDJ")};
        for (const masterdata::AttributeList& list : masterdata::attributeLists()) usable << list.module;
        for (const reports::Report& report : reports::catalog()) usable << report.module;
        // Walks every defined item, not only the visible ones, so hidden items are checked too.
        for (const QString& name : mainMenuItemNames()) {
            const MenuItemDef* def = findMainMenuItem(name);
            QAction* a = w.menuAction(name);
            QVERIFY2(a, qPrintable(name));
            QCOMPARE(a->objectName(), name);
            // The caption as defined, with an access key after it on the visible items.
            QCOMPARE(withoutAccessKey(a->text()), def->caption);
            // An access key is present exactly when the item is visible: hidden items get none.
            QCOMPARE(QKeySequence::mnemonic(a->text()).isEmpty(), def->hidden);
            QCOMPARE(a->isVisible(), !def->hidden);
            // An action with a submenu that is not in the usable list counts as a top-level menu;
            // it must stay enabled even though it opens no page.
            const bool isMenu = a->menu() && !usable.contains(name);  // the top-level menus
            if (isMenu || usable.contains(name)) {
                // Qt keeps hidden actions disabled; they still run when triggered.
                QVERIFY2((a->isEnabled() || def->hidden) && !a->property("zvUnavailable").toBool(),
                         qPrintable(name));
            } else {
                // Unavailable items carry three marks: disabled, the zvUnavailable property set,
                // and kNotYet as the tooltip.
                QVERIFY2(!a->isEnabled() && a->property("zvUnavailable").toBool(), qPrintable(name));
                QCOMPARE(a->toolTip(), kNotYet);
            }
        }
        // N3 and N13 are usable but hidden; editionConversion shows that they still run when
        // triggered.
        for (const QString& hidden : {QStringLiteral("mmLog"), QStringLiteral("N3"), QStringLiteral("N13")})
            QVERIFY(!w.menuAction(hidden)->isVisible());
        // The N11 submenu shows tooltips, so the kNotYet text of its unavailable items can be
        // seen.
        QVERIFY(w.menuAction(QStringLiteral("N11"))->menu()->toolTipsVisible());
    }

    // The company is named in the caption only when there is one.
    void caption_data() {
        // The blank row holds two spaces and expects no suffix, so whitespace-only company names
        // count as none.
        QTest::addColumn<QString>("company");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("company") << QStringLiteral("测试公司") << QStringLiteral(" - 【测试公司】");
        QTest::newRow("no company") << QString() << QString();
        QTest::newRow("blank company") << QStringLiteral("  ") << QString();
    }
    void caption() {
        QFETCH(QString, company);
        QFETCH(QString, suffix);
        // The caption is read when the window is built, so the company is set before construction
        // and restored right after; resetSession does not reset CompanyName.
        session().CompanyName = company;
        TfrmMain w;
        session().CompanyName = QStringLiteral("测试公司");
        QCOMPARE(w.windowTitle(), QStringLiteral("Velkar创业版 ") + GetShortVersionText() + suffix);
    }

    // mmSpInfo opens the goods page over the account set, its operator named in what it stores; mmCls
    // opens the class dialog modally.
    void goodsItems() {
        TfrmMain w;
        w.show();
        // The window is exposed before any trigger, so pages and modal dialogs open over a visible
        // window.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.menuAction(QStringLiteral("mmSpInfo"))->trigger();
        // Pages are looked up by their form class name, not by the menu item name.
        auto* goods = qobject_cast<TfrmZlSp*>(w.page(QStringLiteral("TfrmZlSp")));
        QVERIFY(goods);
        QCOMPARE(tabTexts(w).last(), QStringLiteral("商品资料管理"));
        QCOMPARE(goods->context().operName, QStringLiteral("超级管理员"));
        QCOMPARE(goods->context().gridDbDir, paths->gridDbDir());
        // The single seeded goods row.
        QCOMPARE(goods->model()->rowCount(), 1);

        // mmCls opens a modal dialog and trigger does not return until the dialog closes. The
        // zero-delay timer queued beforehand runs inside the dialog's event loop, checks the
        // dialog and rejects it; without the reject the test would hang.
        bool shown = false;
        QTimer::singleShot(0, &w, [&] {
            auto* dialog = qobject_cast<TfrmEditSpClass*>(QApplication::activeModalWidget());
            shown = dialog && dialog->windowTitle() == QStringLiteral("商品分类管理");
            if (dialog) dialog->reject();
        });
        w.menuAction(QStringLiteral("mmCls"))->trigger();
        QVERIFY(shown);
        // Closing the page removes it before the window goes out of scope.
        goods->close();
    }

    // mmBank, mmFeeClass, mmYsInit and mmYfInit open the fund-account, fee-item and opening-balance
    // pages over the account set.
    void moneyItems() {
        TfrmMain w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.menuAction(QStringLiteral("mmBank"))->trigger();
        auto* banks = qobject_cast<TfrmZlBank*>(w.page(QStringLiteral("TfrmZlBank")));
        QVERIFY(banks);
        QCOMPARE(tabTexts(w).last(), QStringLiteral("银行帐户资料管理"));
        QCOMPARE(banks->context().operName, QStringLiteral("超级管理员"));
        w.menuAction(QStringLiteral("mmFeeClass"))->trigger();
        auto* fees = qobject_cast<TfrmZlFeeClass*>(w.page(QStringLiteral("TfrmZlFeeClass")));
        QVERIFY(fees);
        QCOMPARE(tabTexts(w).last(), QStringLiteral("费用项目(名称)管理"));
        // An active model means the page's query has been run against the account set.
        QVERIFY(fees->model()->isActive());
        w.menuAction(QStringLiteral("mmYsInit"))->trigger();
        auto* receivables = qobject_cast<TfrmYsMoney*>(w.page(QStringLiteral("TfrmYsMoney")));
        QVERIFY(receivables);
        QCOMPARE(tabTexts(w).last(), QStringLiteral("应收账款期初管理"));
        w.menuAction(QStringLiteral("mmYfInit"))->trigger();
        auto* payables = qobject_cast<TfrmYfMoney*>(w.page(QStringLiteral("TfrmYfMoney")));
        QVERIFY(payables);
        QCOMPARE(tabTexts(w).last(), QStringLiteral("应付账款期初管理"));
        QVERIFY(payables->model()->isActive());
        banks->close();
        fees->close();
        receivables->close();
        payables->close();
    }

    // mmCustom and mmEmp open the partner and employee pages; the default handler an employee page sets
    // is written to the settings file and taken over by the session.
    void partnerAndEmployeeItems() {
        TfrmMain w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.menuAction(QStringLiteral("mmCustom"))->trigger();
        auto* partners = qobject_cast<TfrmZlCustom*>(w.page(QStringLiteral("TfrmZlCustom")));
        QVERIFY(partners);
        QCOMPARE(tabTexts(w).last(), QStringLiteral("客户,供应商资料管理"));
        QVERIFY(partners->model()->isActive());
        w.menuAction(QStringLiteral("mmEmp"))->trigger();
        auto* employees = qobject_cast<TfrmZlEmployee*>(w.page(QStringLiteral("TfrmZlEmployee")));
        QVERIFY(employees);
        QCOMPARE(tabTexts(w).last(), QStringLiteral("公司职员信息管理"));
        QCOMPARE(employees->context().operName, QStringLiteral("超级管理员"));

        const PageContext& c = employees->context();
        // An employee page gets both a getter and a setter for the default handler; both must
        // exist before they are called.
        QVERIFY(c.defaultHandler && c.setDefaultHandler);
        // One call must reach three places: the session, the getter, and the settings file, which
        // a fresh Settings object reads back.
        c.setDefaultHandler(QStringLiteral("李四"));
        QCOMPARE(session().settings.DefaultEmp, QStringLiteral("李四"));
        QCOMPARE(c.defaultHandler(), QStringLiteral("李四"));
        QCOMPARE(zv::settings::Settings(paths->settingsFile(), paths->home()).DefaultEmp(),
                 QStringLiteral("李四"));
        // Clears the stored default again so later tests start without one.
        ini->setDefaultEmp(QString());
        partners->close();
        employees->close();
    }

    void pages() {
        TfrmMain w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // A new window holds only the home page.
        QCOMPARE(tabTexts(w), QStringList{QStringLiteral("软件首页")});
        QWidget* homePage = w.currentPage();

        int ckjhMade = 0;
        // registerPage ties a menu item to a form class name and a factory. The caption here has
        // leading and trailing spaces, and the tab list below expects it trimmed.
        w.registerPage(QStringLiteral("mmCKJH"), QStringLiteral("TfrmCKJH"),
                       [&] { return makePage(QStringLiteral(" 采购入库单管理 "), &ckjhMade); });
        w.registerPage(QStringLiteral("mmCKTH"), QStringLiteral("TfrmCKTH"),
                       [] { return makePage(QStringLiteral("采购退货单管理")); });
        QAction* ckjh = w.menuAction(QStringLiteral("mmCKJH"));
        QVERIFY(ckjh->isEnabled());
        QVERIFY(!ckjh->property("zvUnavailable").toBool());

        // Opening twice: one page, brought forward.
        ckjh->trigger();
        w.menuAction(QStringLiteral("mmCKTH"))->trigger();
        ckjh->trigger();
        QCOMPARE(ckjhMade, 1);
        QCOMPARE(tabTexts(w), (QStringList{QStringLiteral("软件首页"), QStringLiteral("采购入库单管理"),
                                           QStringLiteral("采购退货单管理")}));
        QCOMPARE(w.currentPage(), w.page(QStringLiteral("TfrmCKJH")));

        // Closing the middle page activates the tab to its left, not the one to its right.
        QPointer<QWidget> closed = w.currentPage();
        closed->close();
        QCOMPARE(tabTexts(w), (QStringList{QStringLiteral("软件首页"), QStringLiteral("采购退货单管理")}));
        QCOMPARE(w.currentPage(), homePage);
        // The page is removed with deferred deletion, so posted deletes must be flushed before the
        // QPointer can read null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(closed.isNull());

        // A page that dismisses itself (reject) goes the same way; reopening makes a new form.
        ckjh->trigger();
        QCOMPARE(ckjhMade, 2);
        static_cast<TfrmBase*>(w.currentPage())->reject();
        QCOMPARE(w.pages().size(), 2);
        QCOMPARE(w.currentPage(), w.page(QStringLiteral("TfrmCKTH")));

        // A double click on the tab bar closes the active page; the home page refuses.
        QTabBar* bar = w.findChild<QTabWidget*>(QStringLiteral("MainPage"))->tabBar();
        // Double-clicking the current tab closes CKTH; the second double click, on tab 0, must
        // leave the home page in place.
        QTest::mouseDClick(bar, Qt::LeftButton, {}, bar->tabRect(bar->currentIndex()).center());
        QCOMPARE(w.pages(), QList<QWidget*>{homePage});
        QTest::mouseDClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
        QCOMPARE(w.pages(), QList<QWidget*>{homePage});

        // "关闭打开的所有页面" leaves exactly the home page.
        ckjh->trigger();
        w.menuAction(QStringLiteral("mmCKTH"))->trigger();
        QCOMPARE(w.pages().size(), 3);
        w.menuAction(QStringLiteral("mmClose"))->trigger();
        QCOMPARE(w.pages(), QList<QWidget*>{homePage});
        QCOMPARE(tabTexts(w), QStringList{QStringLiteral("软件首页")});
        QVERIFY(w.page(QStringLiteral("TfrmCKJH")) == nullptr);
    }

    void rightsOnMenuAndReminders() {
        // Loaded before the window is built, because the menu takes its enabled state from the
        // rights at construction.
        permissions() = Permissions::load(dm->ADOCon(), QStringLiteral("clerk"));
        TfrmMain w;
        w.registerPage(QStringLiteral("mmCKJH"), QStringLiteral("TfrmCKJH"),
                       [] { return makePage(QStringLiteral("采购入库单管理")); });
        w.registerPage(QStringLiteral("mmCKTH"), QStringLiteral("TfrmCKTH"),
                       [] { return makePage(QStringLiteral("采购退货单管理")); });
        QVERIFY(!w.menuAction(QStringLiteral("mmCKJH"))->isEnabled());
        QVERIFY(w.menuAction(QStringLiteral("mmCKTH"))->isEnabled());
        // The clerk has the right to mmYSCount, but the item stays disabled because it is not
        // available.
        QVERIFY(!w.menuAction(QStringLiteral("mmYSCount"))->isEnabled());  // allowed, but not available yet

        // The reminder panel's links go through the same items.
        ReminderPanel* panel = w.reminderPanel();
        // Emitting the signal directly stands in for a link click. The denied right must yield
        // exactly the kNoRight message and open no page (only home remains).
        emit panel->openModule(QStringLiteral("mmCKJH"));
        QCOMPARE(p.texts(), QStringList{kNoRight});
        QCOMPARE(w.pages().size(), 1);
        p.clear();
        emit panel->openModule(QStringLiteral("mmCKTH"));
        QVERIFY(p.messages.isEmpty());
        QVERIFY(w.page(QStringLiteral("TfrmCKTH")));
        // mmKCPD has no registered factory in this test, yet it must open without any message.
        emit panel->openModule(QStringLiteral("mmKCPD"));
        QVERIFY2(p.messages.isEmpty(), qPrintable(p.texts().join(u'\n')));
        // Receipts and payments open their lists.
        p.clear();
        // mmSXSK is the receipts-and-payments list; it must open as a TfrmSXSK page.
        emit panel->openModule(QStringLiteral("mmSXSK"));
        QVERIFY2(p.messages.isEmpty(), qPrintable(p.texts().join(u'\n')));
        QVERIFY(w.page(QStringLiteral("TfrmSXSK")));
        // The sales lists are real pages over the account set.
        p.clear();
        emit panel->openModule(QStringLiteral("mmSXTH"));
        QVERIFY2(p.messages.isEmpty(), qPrintable(p.texts().join(u'\n')));
        auto* returns = qobject_cast<TfrmSXTH*>(w.page(QStringLiteral("TfrmSXTH")));
        QVERIFY(returns);
        // Its entry commands open the kind's entry form.
        QVERIFY(returns->hasEntryOpener() && returns->btnAdd->isEnabled() && returns->btnView->isEnabled());
    }

    void closeWindow_data() {
        // outIfTip 1 skips the question. A backup is expected whenever the window closes, and a
        // file appears only on SQLite.
        QTest::addColumn<int>("outIfTip");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<bool>("backup");  // expected on SQLite; network sets are never copied here
        QTest::newRow("No keeps the window, no backup") << 0 << false << true << false << false;
        QTest::newRow("Yes closes and backs up") << 0 << true << true << true << true;
        QTest::newRow("OutIfTip closes without asking") << 1 << false << false << true << true;
    }
    void closeWindow() {
        QFETCH(int, outIfTip);
        QFETCH(bool, answer);
        QFETCH(bool, asked);
        QFETCH(bool, closes);
        QFETCH(bool, backup);
        QTemporaryDir autoDir;
        Session& s = session();
        // The session settings are changed directly, so the window reads OutIfTip, AutoBackup and
        // AutoDir from them.
        s.settings.OutIfTip = outIfTip == 1;
        s.settings.AutoBackup = true;
        // The backup goes to a per-row temporary directory, so each row counts only its own files.
        s.settings.AutoDir = autoDir.path();

        TfrmMain w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Exactly one answer is queued for the close question.
        p.yesNo = {answer};
        w.menuAction(QStringLiteral("mmOut"))->trigger();
        // The question appears only when OutIfTip is off; with it on, mmOut closes straight away.
        QCOMPARE(p.texts(), asked ? QStringList{QStringLiteral("退出软件吗？")} : QStringList{});
        QCOMPARE(!w.isVisible(), closes);
        const QStringList files = QDir(autoDir.path()).entryList(QDir::Files);
        const bool expectFile = backup && zvtest::engine() == DbType::SQLite;
        QCOMPARE(files.size(), expectFile ? 1 : 0);
        // The only file in AutoDir must be a database copy ending in .db.
        if (expectFile) QVERIFY(files.first().endsWith(QStringLiteral(".db")));
    }

    void editionConversion_data() {
        // dbType is the value ini must hold after the trigger; the declined row expects the 0 set
        // beforehand to be left untouched.
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<int>("dbType");
        QTest::addColumn<QString>("message");
        QTest::newRow("to network") << "N3" << true << 929
                                    << QStringLiteral("已成功升级到网络版，请重新启动软件。");
        QTest::newRow("to single-user")
            << "N13" << true << 326 << QStringLiteral("已成功转换为单机版，请重新启动软件。");
        QTest::newRow("declined") << "N3" << false << 0 << QString();
    }
    void editionConversion() {
        QFETCH(QString, item);
        QFETCH(bool, answer);
        QFETCH(int, dbType);
        QFETCH(QString, message);
        // Starts from 0, so any change made by the conversion shows in ini->DBType().
        ini->setDBType(0);
        TfrmMain w;
        p.yesNo = {answer};
        w.menuAction(item)->trigger();
        QCOMPARE(ini->DBType(), dbType);
        // The question is always recorded with its caption; an accepted conversion adds one more
        // message, which must be the last one.
        QCOMPARE(p.messages.size(), message.isEmpty() ? 1 : 2);
        QCOMPARE(p.messages.first().caption, QStringLiteral("系统询问"));
        if (!message.isEmpty()) QCOMPARE(p.last()->text, message);
        // Puts 326 back for the tests that follow.
        ini->setDBType(326);
    }

    void firstShow() {
        Session& s = session();
        // Clearing SysTip and FirstRun is what lets the start tip appear in this test.
        s.settings.SysTip = false;
        s.settings.FirstRun = false;
        // A purchase waiting for audit: the reminder panel rises with the count read after the window
        // is shown, off the GUI thread.
        dm->ADOCon().exec(QStringLiteral("INSERT INTO CKJH (BillCode, IsSH) VALUES ('JH.first-show', ?)"),
                          {sqlv::boolean(false)});
        // The expected count comes from the same countReminders call, so rows already in CKJH do
        // not affect the comparison.
        const int waiting = countReminders(dm->ADOCon()).notAudited.value(QStringLiteral("CKJH"));
        // Emptied so that the window itself must compute the counts after it is shown.
        s.reminders = {};
        s.startWarningPending = true;
        // FirstRun is stored as 0, so ticking the no-tip box must change it to 1 in the file.
        ini->setFirstRun(false);

        // Answers the modal windows as they come: the stock warning, then the start tip.
        QStringList seen;
        int warningRows = -1;
        QTimer driver;
        // Polls every 10 ms and answers whichever modal is active. A window with DBGrid1 is the
        // stock warning: its rows are recorded and btnYes is clicked. Any other modal is the start
        // tip: the no-tip box is ticked and btnClose is clicked.
        connect(&driver, &QTimer::timeout, this, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal) return;
            seen << modal->windowTitle();
            if (auto* grid = modal->findChild<QTableView*>(QStringLiteral("DBGrid1"))) {
                warningRows = grid->model()->rowCount();
                modal->findChild<QPushButton*>(QStringLiteral("btnYes"))->click();
            } else {
                modal->findChild<QCheckBox*>(QStringLiteral("chkNoTip"))->setChecked(true);
                modal->findChild<QPushButton*>(QStringLiteral("btnClose"))->click();
            }
        });
        driver.start(10);

        TfrmMain w;
        w.show();
        // The modals arrive only after the window is shown, so the test waits up to 10 seconds for
        // both.
        QTRY_COMPARE_WITH_TIMEOUT(seen.size(), 2, 10000);
        // The stock warning must come first, then the start tip.
        QCOMPARE(seen, (QStringList{QStringLiteral("库存警报"), QStringLiteral("提示")}));
        QCOMPARE(warningRows, 1);
        // The warning is consumed, and the ticked box sets FirstRun both in the session and in the
        // file.
        QVERIFY(!s.startWarningPending);
        QVERIFY(s.settings.FirstRun);
        QCOMPARE(ini->file().readInteger(settings::kSysSet, QStringLiteral("FirstRun"), -1), 1);
        // Neither the warning nor the tip may go through the prompter.
        QVERIFY(p.messages.isEmpty());

        // The reminder panel rises with the pending count.
        QTRY_VERIFY(w.reminderPanel()->isVisible());
        QCOMPARE(w.reminderPanel()->shownCount(QStringLiteral("待审核采购单")), waiting);
        QCOMPARE(s.reminders.notAudited.value(QStringLiteral("CKJH")), waiting);
        // Removes the test purchase so later tests do not see an extra reminder.
        dm->ADOCon().exec(QStringLiteral("DELETE FROM CKJH WHERE BillCode = 'JH.first-show'"));

        // Once per run: another main window shows neither again.
        TfrmMain again;
        again.show();
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        QCoreApplication::processEvents();
        QCOMPARE(seen.size(), 2);
    }

    // The tip remembers "以后不再提示这个窗口" however it is closed.
    void startTipRemembersChoice_data() {
        // Each way of closing is tried with the box ticked, plus one close-box row with it left
        // unticked, which must store 0.
        QTest::addColumn<QString>("closedBy");
        QTest::addColumn<bool>("ticked");
        for (const char* way : {"关闭", "操作手册", "close box", "Escape"})
            QTest::newRow(way) << QString::fromUtf8(way) << true;
        QTest::newRow("not ticked") << QStringLiteral("close box") << false;
    }
    void startTipRemembersChoice() {
        QFETCH(QString, closedBy);
        QFETCH(bool, ticked);
        // Stored as 0 first, so a ticked close must write 1 and an unticked one must leave 0.
        ini->setFirstRun(false);
        TfrmStartTip tip(*ini);
        tip.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tip));
        tip.chkNoTip->setChecked(ticked);
        if (closedBy == QStringLiteral("关闭"))
            tip.btnClose->click();
        else if (closedBy == QStringLiteral("操作手册"))
            tip.btnHelp->click();
        else if (closedBy == QLatin1String("Escape"))
            QTest::keyClick(&tip, Qt::Key_Escape);
        else
            QVERIFY(tip.close());
        QVERIFY(!tip.isVisible());
        // Only the manual button marks the manual as requested; every other way of closing leaves
        // it unrequested.
        QCOMPARE(tip.manualRequested(), closedBy == QStringLiteral("操作手册"));
        QCOMPARE(ini->file().readInteger(settings::kSysSet, QStringLiteral("FirstRun"), -1), ticked ? 1 : 0);
    }

    // The stock warning opens as wide as its columns, within the screen, and centred: the stock column
    // is in sight without scrolling, even on the test's small screen.
    void stockWarningFitsItsColumns() {
        QList<Tdm::StockWarningRow> rows;
        // Three rows with very long names and specifications, wide enough to force the columns
        // beyond a small screen if the dialog did not fit them.
        for (int i = 0; i < 3; ++i)
            rows << Tdm::StockWarningRow{QStringLiteral("SP%1").arg(i, 5, 10, QLatin1Char('0')),
                                         QStringLiteral("非常长的商品名称用来撑宽这一列的内容%1").arg(i),
                                         QStringLiteral("规格型号甲乙丙丁"),
                                         QStringLiteral("浅蓝色"),
                                         QStringLiteral("某某品牌"),
                                         QStringLiteral("箱"),
                                         Money::fromUnits(10),
                                         Money::fromUnits(100),
                                         Money::fromUnits(2)};
        TfrmShowStockWarning dlg(rows, QString());
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));

        // The frame must lie inside the available area, and its centre must be within 2 pixels of
        // the area's centre in Manhattan distance.
        const QRect avail = dlg.screen()->availableGeometry();
        QVERIFY(avail.contains(dlg.frameGeometry()));
        QVERIFY((dlg.frameGeometry().center() - avail.center()).manhattanLength() <= 2);
        QHeaderView* header = dlg.DBGrid1->horizontalHeader();
        const int last = header->count() - 1;
        // No horizontal scroll bar, and the last section ends inside the viewport, so the stock
        // column is fully in sight.
        QVERIFY(!dlg.DBGrid1->horizontalScrollBar()->isVisible());
        QVERIFY(header->sectionViewportPosition(last) + header->sectionSize(last) <=
                dlg.DBGrid1->viewport()->width());
        // The stock column keeps the width its title needs.
        const QString title = dlg.DBGrid1->model()->headerData(last, Qt::Horizontal).toString();
        // The last column must be at least as wide as its title text in the header font.
        QVERIFY(header->sectionSize(last) >= header->fontMetrics().horizontalAdvance(title));
    }

    // The export writes the quantities as numbers; without a spreadsheet program the user is told where
    // the file is.
    void stockWarningExports() {
        const Tdm::StockWarningRow r{QStringLiteral("SP00001"),
                                     QStringLiteral("铅笔"),
                                     QString(),
                                     QString(),
                                     QString(),
                                     QString(),
                                     Money::fromUnits(10),
                                     Money::fromUnits(100),
                                     Money::fromUnits(2)};
        QTemporaryDir out;
        const QString file = out.filePath(QStringLiteral("库存警报"));
        // The file handler is removed so opening the export does not reach openUrl; the test then
        // expects the warning that names where the file is.
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        TfrmShowStockWarning dlg({r}, QString());
        // The save dialog is answered with this path, which has no extension, and the open
        // question is answered yes.
        p.files = {file};
        p.yesNo = {true};
        dlg.BitBtn1->click();
        QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "openUrl");

        QCOMPARE(p.messages.size(), 3);  // file name, "open it?", where the file is
        QCOMPARE(p.last()->kind, ScriptedPrompter::Kind::Warning);
        // The export appends .xlsx to the chosen name, and the warning ends with that path in
        // native separators.
        QVERIFY2(p.last()->text.endsWith(QDir::toNativeSeparators(file + QStringLiteral(".xlsx"))),
                 qPrintable(p.last()->text));
        const auto cells = zvtest::readFirstSheet(file + QStringLiteral(".xlsx"));
        QCOMPARE(cells.value(QStringLiteral("A2")).value, QStringLiteral("SP00001"));
        for (const char* ref : {"G2", "H2", "I2"})
            QVERIFY2(cells.value(QString::fromLatin1(ref)).number, ref);
        QCOMPARE(cells.value(QStringLiteral("I2")).value, QStringLiteral("2"));
        QCOMPARE(cells.value(QStringLiteral("I2")).numberFormat, QStringLiteral("0"));  // CountSet "0."
    }

    // Every bill kind reaches the user and the shell: its list's menu item opens a page of its kind, its
    // entry form exists, zorvanctl takes its bill files, and it prints with a template of its own.
    void everyBillKindIsReachable() {
        // The window is never shown; only the menu actions and the lookup tables are checked.
        TfrmMain w;
        for (const schema::BillKind& kind : schema::billKinds()) {
            // Every remaining kind must accept bill files.
            if (kind.code == QLatin1String("INIT")) continue;  // opening balances: master data
            const QByteArray name = kind.code.toLatin1();
            QVERIFY2(bills::acceptsBillFiles(kind.code), name);
            // A kind without directions has one list module, an entry kind, and a print template
            // found through its report kind. A kind with directions needs only an available list
            // item for each direction.
            if (kind.directions.isEmpty()) {
                QAction* item = w.menuAction(kind.listModule);
                QVERIFY2(item && !item->property("zvUnavailable").toBool(), name);
                QVERIFY2(bills::entryKind(kind.code), name);
                const std::optional<print::TBillType> type = print::billTypeByName(kind.reportKind);
                QVERIFY2(type && !print::templateFileName(*type).isEmpty(), name);
            } else {
                for (const schema::BillDirection& d : kind.directions) {
                    QAction* item = w.menuAction(d.listModule);
                    QVERIFY2(item && !item->property("zvUnavailable").toBool(), qPrintable(d.listModule));
                }
            }
        }
    }

    void manualOpens() {
        // Cleared so that only the URL opened by this test is compared.
        openedUrls.clear();
        TfrmMain w;
        // N5 must open Help/index.html under the home directory through the file URL handler, with
        // no message, and store that path as the session's HelpFile.
        w.menuAction(QStringLiteral("N5"))->trigger();
        QVERIFY(p.messages.isEmpty());
        const QString index = QDir(paths->home()).filePath(QStringLiteral("Help/index.html"));
        QCOMPARE(openedUrls, QList<QUrl>{QUrl::fromLocalFile(index)});
        QCOMPARE(session().HelpFile, index);
        QFile f(index);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(f.readAll()).contains(QStringLiteral("操作手册")));
        // The other manual pages and the style sheet must also exist next to the index.
        for (const char* page : {"start.html", "accounts.html", "login.html", "mainwindow.html", "style.css"})
            QVERIFY2(QFileInfo::exists(
                         QDir(paths->home()).filePath(QStringLiteral("Help/") + QLatin1String(page))),
                     page);
    }
};

// QTEST_MAIN creates the application and runs each private slot; the moc include is needed because
// the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow_db.moc"
