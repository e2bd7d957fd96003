/*
 * Tests the home page window TfrmUI and the ReminderPanel that sits in a corner of its parent. The
 * Menu helper builds one named QAction per leaf item of mainMenu() and records which ones fire.
 * TfrmUI gets a lookup function that turns item names into those actions, and its tab buttons,
 * named "btn_" plus the item name, act through them. The panel tests pass ReminderCounts to
 * start() and then check whether the panel is shown, how it rises on its timer, where it ends up,
 * and which signals its links emit. Any message the window shows is caught by a ScriptedPrompter
 * that a PrompterGuard installs.
 */
#include "app/ui/ReminderPanel.h"
#include "app/ui/TfrmUI.h"
#include "schema/Modules.h"
#include "services/Prompter.h"

#include <QAction>
#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace zv;

namespace {

// The main window's menu as far as the home page sees it: one QAction per item, named as the item.
// `triggered` records the items clicked, in order.
struct Menu {
    // Each top-level menu gets its definition's name as its object name, and its children are
    // added recursively.
    Menu() {
        for (const MenuItemDef& top : mainMenu()) {
            QMenu* m = bar.addMenu(top.caption);
            m->setObjectName(top.name);
            addItems(m, top.children);
        }
    }
    void addItems(QMenu* menu, const QList<MenuItemDef>& items) {
        for (const MenuItemDef& d : items) {
            // Separators are skipped. Submenus are recursed into without an action of their own,
            // so only leaf items can be found by name.
            if (d.separator) continue;
            if (!d.children.isEmpty()) {
                addItems(menu->addMenu(d.caption), d.children);
                continue;
            }
            QAction* a = menu->addAction(d.caption);
            a->setObjectName(d.name);
            // The lambda writes to this Menu's triggered list, so a Menu must stay where it is for
            // as long as the window uses its actions or its lookup. The bar is the context object,
            // so the connection goes away with the bar.
            QObject::connect(a, &QAction::triggered, &bar, [this, a] { triggered << a->objectName(); });
        }
    }
    QAction* action(const QString& name) const {
        // Names listed in missing give nullptr as if they were unknown. Any other name is searched
        // for among all of the bar's descendants by object name.
        return missing.contains(name) ? nullptr : bar.findChild<QAction*>(name);
    }
    // The function handed to TfrmUI. It calls action() each time, so changes to missing take
    // effect at the next lookup.
    std::function<QAction*(const QString&)> lookup() {
        return [this](const QString& name) { return action(name); };
    }

    // The parent of every menu and action, so all of them are deleted with the Menu.
    QMenuBar bar;
    QStringList triggered;
    QStringList missing;  // names the lookup pretends not to know
};

// Compares the whole tab text, including the spaces around captions such as " 进货管理 ". Returns
// nullptr when no tab matches.
QWidget* tabPage(TfrmUI& ui, const QString& caption) {
    for (int i = 0; i < ui.uipage->count(); ++i)
        if (ui.uipage->tabText(i) == caption) return ui.uipage->widget(i);
    return nullptr;
}

// Buttons are named "btn_" plus the item name, for example btn_mmCKJH.
QToolButton* button(TfrmUI& ui, const QString& tab, const QString& item) {
    QWidget* page = tabPage(ui, tab);
    return page ? page->findChild<QToolButton*>(QStringLiteral("btn_") + item) : nullptr;
}

// Every count a different value (1 to 13), so that each caption shows the count of its own kind.
Session::ReminderCounts distinctCounts() {
    Session::ReminderCounts c;
    int n = 0;
    // The nine not-audited kinds get 1 to 9, in the order of this list.
    for (const char* kind : {"SXCH", "SXTH", "CKJH", "CKTH", "SPRK", "SPCK", "KCPD", "SXSK", "JHFK"})
        c.notAudited[QLatin1String(kind)] = ++n;
    // n continues from 9, so the four not-settled kinds get 10 to 13.
    for (const char* kind : {"SXCH", "SXTH", "CKJH", "CKTH"}) c.notSettled[QLatin1String(kind)] = ++n;
    return c;
}

// Returns the first descendant label whose text matches exactly, or nullptr when none does.
QLabel* labelWithText(QWidget* parent, const QString& text) {
    for (QLabel* l : parent->findChildren<QLabel*>())
        if (l->text() == text) return l;
    return nullptr;
}

}  // namespace

// No state is shared: each test builds its own Menu, window or panel.
class TestHomePage : public QObject {
    Q_OBJECT

private slots:
    void tabsInOrder() {
        Menu menu;
        TfrmUI ui(menu.lookup());
        QCOMPARE(ui.objectName(), QStringLiteral("frmUI"));
        QCOMPARE(ui.windowTitle(), QStringLiteral("软件首页"));
        QCOMPARE(ui.uipage->objectName(), QStringLiteral("uipage"));
        QStringList tabs;
        for (int i = 0; i < ui.uipage->count(); ++i) tabs << ui.uipage->tabText(i);
        QCOMPARE(tabs, QStringList({" 基础资料 ", " 进货管理 ", " 销售管理 ", " 仓库管理 ", " 财务管理 ",
                                    " 明细报表 ", " 统计报表 ", " 系统管理 "}));
        // The sales tab is the one shown first, not the first tab.
        QCOMPARE(ui.uipage->tabText(ui.uipage->currentIndex()), QStringLiteral(" 销售管理 "));
    }

    // Each tab's buttons in order, and the menu item each one clicks.
    void tabButtons_data() {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("purchase") << " 进货管理 " << QStringList{"采购入库单", "采购退货单", "采购付款单",
                                                                 "应付款总帐", "应付款明细", "查看库存"}
                                  << QStringList{"mmCKJH",  "mmCKTH",    "mmCKFK",
                                                 "mmYfSum", "mmYfCount", "mmViewStock"};
        QTest::newRow("stock") << " 仓库管理 "
                               << QStringList{"商品进出存汇总", "其它方式入库单", "其它方式出库单",
                                              "查看库存",       "出入库明细",     "库存盘点开单"}
                               << QStringList{"N21",         "mmRKDJ",        "mmCKDJ",
                                              "mmViewStock", "mmInOutDetail", "mmKCPD"};
        QTest::newRow("finance") << " 财务管理 "
                                 << QStringList{"销售收款单",     "采购付款单",   "预收款单",
                                                "预付款单",       "应付款总帐",   "帐户收支明细表",
                                                "日常费用支出单", "应收款对账单", "日常费用收入单",
                                                "应付款对账单",   "应收款总帐",   "收户余额表"}
                                 << QStringList{"mmSXSK",  "mmCKFK",       "mmRs",    "mmRf",
                                                "mmYfSum", "mmBankDetail", "mmZCDJ",  "mmYSCount",
                                                "mmSRDJ",  "mmYfCount",    "mmYsSum", "mmBankView"};
        QTest::newRow("system") << " 系统管理 "
                                << QStringList{"系统设置", "操作员管理", "修改密码", "备份数据",
                                               "退出系统", "系统初始化", "优化数据", "恢复旧数据"}
                                << QStringList{"mmSysSet", "mmOperMan", "mmModPas",      "mmBackup",
                                               "mmOut",    "mmClean",   "mmReBuildData", "mmRest"};
    }
    void tabButtons() {
        QFETCH(QString, tab);
        QFETCH(QStringList, captions);
        QFETCH(QStringList, items);
        ScriptedPrompter prompter;
        PrompterGuard guard(&prompter);
        Menu menu;
        TfrmUI ui(menu.lookup());
        // Showing the window at a fixed size lays the buttons out, so that the mouse clicks reach
        // them.
        ui.resize(1024, 700);
        ui.show();
        QWidget* page = tabPage(ui, tab);
        QVERIFY(page);
        ui.uipage->setCurrentWidget(page);

        // The test relies on findChildren returning the buttons in the order they were created,
        // which is the order of their captions.
        const QList<QToolButton*> buttons = page->findChildren<QToolButton*>();
        QStringList shown;
        for (QToolButton* b : buttons) shown << b->text();
        QCOMPARE(shown, captions);
        for (QToolButton* b : buttons) {
            // Every item in these rows exists and is enabled, so every button must be enabled.
            QVERIFY2(b->isEnabled(), qPrintable(b->text()));
            QTest::mouseClick(b, Qt::LeftButton);
        }
        // The clicks must trigger the items in the same order as the buttons.
        QCOMPARE(menu.triggered, items);
        QVERIFY(prompter.messages.isEmpty());
    }

    void disabledItemGivesPermissionMessage() {
        ScriptedPrompter prompter;
        PrompterGuard guard(&prompter);
        Menu menu;
        // The action is disabled before the page is built. The button is still expected to stay
        // enabled.
        menu.action("mmCKJH")->setEnabled(false);
        TfrmUI ui(menu.lookup());
        ui.show();
        ui.uipage->setCurrentIndex(1);
        QToolButton* b = button(ui, " 进货管理 ", "mmCKJH");
        QVERIFY(b);
        // A disabled item does not disable its button. Clicking it shows a message instead of
        // triggering the item.
        QVERIFY(b->isEnabled());
        QTest::mouseClick(b, Qt::LeftButton);
        QVERIFY(menu.triggered.isEmpty());
        QCOMPARE(prompter.messages.size(), 1);
        QCOMPARE(prompter.last()->kind, ScriptedPrompter::Kind::Info);
        QCOMPARE(prompter.last()->text, QStringLiteral("对不起，您没有查看该应用的权限，请与管理员联系。"));
        QCOMPARE(prompter.last()->caption, QStringLiteral("友情提示"));

        // The right granted later (the menu item enabled again) works at once.
        menu.action("mmCKJH")->setEnabled(true);
        // The click succeeds now, so the action's state is checked when the button is clicked, not
        // when the page is built.
        QTest::mouseClick(b, Qt::LeftButton);
        QCOMPARE(menu.triggered, QStringList{"mmCKJH"});
        // Still one message: the successful click added none.
        QCOMPARE(prompter.messages.size(), 1);
    }

    void unavailableItemDisablesItsButton() {
        ScriptedPrompter prompter;
        PrompterGuard guard(&prompter);
        Menu menu;
        QAction* sxth = menu.action("mmSXTH");
        // The zvUnavailable property marks the item as not provided, and mmYsSum is hidden from
        // the lookup. Both cases must disable their buttons.
        sxth->setProperty("zvUnavailable", true);
        menu.missing << "mmYsSum";
        TfrmUI ui(menu.lookup());
        ui.show();
        QToolButton* returns = button(ui, " 销售管理 ", "mmSXTH");
        QToolButton* summary = button(ui, " 销售管理 ", "mmYsSum");
        QVERIFY(returns && summary);
        for (QToolButton* b : {returns, summary}) {
            QVERIFY(!b->isEnabled());
            QCOMPARE(b->toolTip(), QStringLiteral("该功能尚未提供。"));
            // Clicking a disabled button neither triggers the item nor shows a message, as checked
            // below.
            QTest::mouseClick(b, Qt::LeftButton);
        }
        QVERIFY(menu.triggered.isEmpty());
        QVERIFY(prompter.messages.isEmpty());
        // Other buttons on the same tab stay enabled.
        QVERIFY(button(ui, " 销售管理 ", "mmSXCH")->isEnabled());

        // The page is built later: the flag cleared and the item changed.
        sxth->setProperty("zvUnavailable", false);
        // Setting a dynamic property emits nothing. setStatusTip makes the action emit changed,
        // and the checks below rely on the button reacting to that signal.
        sxth->setStatusTip(QStringLiteral("x"));
        QVERIFY(returns->isEnabled());
        QVERIFY(returns->toolTip().isEmpty());
        QTest::mouseClick(returns, Qt::LeftButton);
        QCOMPARE(menu.triggered, QStringList{"mmSXTH"});

        // An item the main window registers later is found when the page is shown again.
        menu.missing.clear();
        // Hiding and showing again must make the page look up the item that was missing before.
        ui.hide();
        ui.show();
        QVERIFY(summary->isEnabled());
    }

    void hoverColours() {
        Menu menu;
        TfrmUI ui(menu.lookup());
        QToolButton* b = button(ui, " 销售管理 ", "mmSXCH");
        QVERIFY(b);
        // The normal caption colour is RGB(1, 66, 154). Entering the button changes it to (254,
        // 83, 1), and leaving restores it.
        QCOMPARE(b->palette().color(QPalette::ButtonText), QColor(1, 66, 154));
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(b, &enter);
        QCOMPARE(b->palette().color(QPalette::ButtonText), QColor(254, 83, 1));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(b, &leave);
        QCOMPARE(b->palette().color(QPalette::ButtonText), QColor(1, 66, 154));
    }

    void homePageCannotBeClosed() {
        Menu menu;
        TfrmUI ui(menu.lookup());
        ui.show();
        // Waiting until the window is exposed makes the close call and the key press act on a
        // real, shown window.
        QVERIFY(QTest::qWaitForWindowExposed(&ui));
        // close() returns false, so the window refused to close. Escape must not hide it either.
        QVERIFY(!ui.close());
        QVERIFY(ui.isVisible());
        QTest::keyClick(&ui, Qt::Key_Escape);
        QVERIFY(ui.isVisible());
    }

    // Nothing pending, or reminders switched off: the panel stays hidden.
    void reminderHidden_data() {
        QTest::addColumn<int>("pending");
        QTest::addColumn<bool>("sysTipOff");
        QTest::newRow("nothing pending") << 0 << false;
        // A negative count is treated as nothing pending.
        QTest::newRow("negative count") << -1 << false;
        QTest::newRow("reminders off") << 2 << true;
    }
    void reminderHidden() {
        QFETCH(int, pending);
        QFETCH(bool, sysTipOff);
        QWidget area;
        area.resize(1024, 700);
        area.show();
        ReminderPanel panel(&area);
        // The panel starts hidden until start() is called.
        QCOMPARE(panel.objectName(), QStringLiteral("Panel1"));
        QVERIFY(panel.isHidden());
        Session::ReminderCounts counts;
        counts.notAudited[QStringLiteral("KCPD")] = pending;
        // In every row the panel must stay hidden and its timer must not start.
        panel.start(counts, sysTipOff, 20);
        QVERIFY(panel.isHidden());
        QVERIFY(!panel.Timer1->isActive());
    }

    void reminderRisesInTheCorner() {
        QWidget area;
        area.resize(1024, 700);
        area.show();
        ReminderPanel panel(&area);
        // The rise is driven by an 80 ms timer.
        QCOMPARE(panel.Timer1->interval(), 80);
        Session::ReminderCounts counts;
        counts.notAudited[QStringLiteral("SXCH")] = 2;
        panel.start(counts, false, 22);
        QVERIFY(panel.isVisible());
        QVERIFY(panel.Timer1->isActive());
        // shownCount gives the count under a caption: 0 when that kind has nothing pending, and -1
        // when no such caption exists.
        QCOMPARE(panel.shownCount(QStringLiteral("待审核销售单")), 2);
        QCOMPARE(panel.shownCount(QStringLiteral("待审核付款单")), 0);
        QCOMPARE(panel.shownCount(QStringLiteral("不存在")), -1);
        QVERIFY(labelWithText(&panel, QStringLiteral("系统提醒")));

        // QTRY waits while the timer grows the panel, until it reaches full height and the timer
        // stops.
        QTRY_COMPARE(panel.height(), ReminderPanel::kFullHeight);
        QTRY_VERIFY(!panel.Timer1->isActive());
        QCOMPARE(panel.height(), 244);
        QCOMPARE(panel.width(), 257);
        // The third argument to start() is subtracted from y. With 22 here the position is
        // (1024-257-20, 700-244-22-40), which is (747, 394).
        QCOMPARE(panel.pos(), QPoint(1024 - 257 - 20, 700 - 244 - 22 - 40));

        // Refreshing when nothing is left hides it again.
        panel.start(Session::ReminderCounts{}, false, 22);
        QVERIFY(panel.isHidden());
        QCOMPARE(panel.height(), 0);
    }

    // Clicking a count asks for the list of its bills.
    void reminderCountOpensList_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("module");
        // distinctCounts(): audits 1..9 (SXCH, SXTH, CKJH, CKTH, SPRK, SPCK, KCPD, SXSK, JHFK),
        // then settlements 10..13 (SXCH, SXTH, CKJH, CKTH).
        QTest::newRow("sales audit") << "待审核销售单" << 1 << "mmSXCH";
        QTest::newRow("sales settle") << "待结算销售单" << 10 << "mmSXCH";
        QTest::newRow("purchase return settle") << "待结算退货单" << 13 << "mmCKTH";
        QTest::newRow("stock in") << "待审核入库单" << 5 << "mmRKDJ";
        QTest::newRow("stock out") << "待审核出库单" << 6 << "mmCKDJ";
        QTest::newRow("stocktaking") << "待审核盘点单" << 7 << "mmKCPD";
        QTest::newRow("payment") << "待审核付款单" << 9 << "mmCKFK";
    }
    void reminderCountOpensList() {
        QFETCH(QString, caption);
        QFETCH(int, count);
        QFETCH(QString, module);
        QWidget area;
        area.resize(1024, 700);
        area.show();
        ReminderPanel panel(&area);
        QSignalSpy open(&panel, &ReminderPanel::openModule);
        panel.start(distinctCounts(), false, 0);
        QCOMPARE(panel.shownCount(caption), count);
        // The count label's text is just the number. Because distinctCounts() gives every kind its
        // own number, the label found belongs to this caption.
        QLabel* link = labelWithText(&panel, QString::number(count));
        QVERIFY(link);
        QTest::mouseClick(link, Qt::LeftButton);
        QCOMPARE(open.size(), 1);
        // openModule carries the name of the menu item whose bill list should open.
        QCOMPARE(open.at(0).at(0).toString(), module);
        // The panel stays open after asking for the list.
        QVERIFY(panel.isVisible());
    }

    void reminderLinks_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("hides");
        QTest::addColumn<int>("never");
        QTest::addColumn<int>("refresh");
        QTest::newRow("X") << "X" << true << 0 << 0;
        QTest::newRow("never again") << "不再提醒" << true << 1 << 0;
        // X and 不再提醒 both hide the panel, but only 不再提醒 emits neverRemindRequested. 刷新 keeps the
        // panel up and emits refreshRequested.
        QTest::newRow("refresh") << "刷新" << false << 0 << 1;
    }
    void reminderLinks() {
        QFETCH(QString, text);
        QFETCH(bool, hides);
        QFETCH(int, never);
        QFETCH(int, refresh);
        QWidget area;
        area.resize(1024, 700);
        area.show();
        ReminderPanel panel(&area);
        QSignalSpy neverSpy(&panel, &ReminderPanel::neverRemindRequested);
        QSignalSpy refreshSpy(&panel, &ReminderPanel::refreshRequested);
        Session::ReminderCounts counts;
        counts.notAudited[QStringLiteral("JHFK")] = 1;
        panel.start(counts, false, 0);
        QWidget* target = labelWithText(&panel, text);
        // When no label has the text, the target is looked for among the panel's tool buttons.
        if (!target) {
            for (QToolButton* b : panel.findChildren<QToolButton*>())
                if (b->text() == text) target = b;
        }
        QVERIFY(target);
        QTest::mouseClick(target, Qt::LeftButton);
        QCOMPARE(panel.isHidden(), hides);
        // The timer must be running exactly when the panel is still shown, so hiding the panel
        // stops it.
        QCOMPARE(panel.Timer1->isActive(), !hides);
        QCOMPARE(neverSpy.size(), never);
        QCOMPARE(refreshSpy.size(), refresh);
    }
};

QTEST_MAIN(TestHomePage)
#include "tst_homepage.moc"
