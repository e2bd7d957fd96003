/*
 * Builds the main window: a menu bar from the `mainMenu` definitions, a status bar of fixed
 * panels, a tab widget of pages and a reminder panel. Every leaf menu item starts disabled as not
 * yet provided. `registerAction` later attaches a handler, enables the item and lets `MenuPop`
 * apply the operator's rights. `registerPage` makes the handler open a page through `ShowMPIForm`,
 * which creates each page class once, puts it in a holder tab and records it in `pages_`,
 * `holders_` and `pageDestroyed_`. `CloseMPISheet` undoes that record when a page hides or is
 * destroyed, and `tearingDown_` stops it during destruction. The first show starts the reminders,
 * then the stock warning and start tip.
 */
#include "app/ui/TfrmMain.h"

#include "app/AppPaths.h"
#include "app/Backup.h"
#include "app/Connections.h"
#include "app/Manual.h"
#include "app/Reminders.h"
#include "app/Session.h"
#include "app/Tdm.h"
#include "app/ui/ReminderPanel.h"
#include "app/ui/TfrmLockSys.h"
#include "app/ui/TfrmModPWD.h"
#include "app/ui/TfrmModWenTi.h"
#include "app/ui/TfrmNetConfig.h"
#include "app/ui/TfrmShowStockWarning.h"
#include "app/ui/TfrmStartTip.h"
#include "app/ui/TfrmUI.h"
#include "bills/ui/EntryForms.h"
#include "bills/ui/TfrmTradeList.h"
#include "bills/ui/TfrmYsYfMoney.h"
#include "masterdata/AttributeLists.h"
#include "masterdata/ui/TfrmEditSpClass.h"
#include "masterdata/ui/TfrmGroup.h"
#include "masterdata/ui/TfrmYsMoney.h"
#include "masterdata/ui/TfrmZlBank.h"
#include "masterdata/ui/TfrmZlCustom.h"
#include "masterdata/ui/TfrmZlEmployee.h"
#include "masterdata/ui/TfrmZlSp.h"
#include "reports/Catalog.h"
#include "reports/ui/TfrmBaseQueryLeftManager.h"
#include "schema/Modules.h"
#include "services/Changes.h"
#include "services/Common.h"
#include "services/Permissions.h"
#include "services/Prompter.h"
#include "services/SysSettings.h"
#include "services/ui/AccessKeys.h"
#include "services/ui/Rights.h"
#include "services/ui/TfrmProcess.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QProcess>
#include <QScreen>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

// The manual's pages are compiled into the widget library; a static library has to register them.
static void initHelpResource() {
    // The static flag makes the registration happen once, however often the constructor or
    // `showManual` calls it.
    static bool done = false;
    if (done) return;
    done = true;
    Q_INIT_RESOURCE(help);
}

namespace zv {

namespace {

const QString kNotYet = QStringLiteral("该功能尚未提供。");
const QString kNoRight = QStringLiteral("对不起，您没有查看该应用的权限，请与管理员联系。");

// The page tabs: a strip 22 pixels high.
class PageTabBar : public QTabBar {
public:
    using QTabBar::QTabBar;

protected:
    // Qt's hint is kept except that the height is fixed at 22 and the width grows by 8 pixels.
    // `minimumTabSizeHint` returns the same size, so tabs are not squeezed below it.
    QSize tabSizeHint(int index) const override {
        QSize s = QTabBar::tabSizeHint(index);
        s.setHeight(22);
        s.setWidth(s.width() + 8);
        return s;
    }
    QSize minimumTabSizeHint(int index) const override { return tabSizeHint(index); }
};

class PageTabWidget : public QTabWidget {
public:
    // The custom tab bar is set in the constructor because `setTabBar` has to come before any tab
    // is added.
    explicit PageTabWidget(QWidget* parent) : QTabWidget(parent) { setTabBar(new PageTabBar(this)); }
};

// Gives a bill list the opener of its kind's entry form (list.kind().entryForm), through which 新开单,
// 修改, 查看 and a double click open it; the entry form prints through the same Reports folder.
void connectEntryForm(TfrmBaseDataManager& list, const bills::BillContext& context,
                      const print::ReportContext& report) {
    list.setEntryOpener(bills::entryFormOpener(context, list.kind().code, report));
}

}  // namespace

TfrmMain::TfrmMain(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("frmMain"));
    initHelpResource();
    const Session& s = session();
    // The company is named only when it has a name: no empty 【】.
    QString caption = QStringLiteral("Velkar创业版 ") + GetShortVersionText();
    if (!s.CompanyName.trimmed().isEmpty())
        caption += QStringLiteral(" - 【") + s.CompanyName.trimmed() + QStringLiteral("】");
    setWindowTitle(caption);

    MainPage = new PageTabWidget(this);
    MainPage->setObjectName(QStringLiteral("MainPage"));
    MainPage->setDocumentMode(true);
    // When a tab is removed Qt selects its left neighbour, the same choice `CloseMPISheet` makes
    // explicitly.
    MainPage->tabBar()->setSelectionBehaviorOnRemove(QTabBar::SelectLeftTab);
    // The tab bar is filtered so that a left double click on it closes the current page.
    MainPage->tabBar()->installEventFilter(this);
    setCentralWidget(MainPage);
    connect(MainPage, &QTabWidget::currentChanged, this, [this](int index) {
        // Switching tabs brings the page forward and gives it the focus.
        if (QWidget* p = pageOfTab(index)) {
            p->raise();
            p->setFocus();
        }
    });

    buildMenu();
    buildStatusBar();

    Panel1 = new ReminderPanel(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    connect(Panel1, &ReminderPanel::openModule, this, &TfrmMain::openReminderModule);
    // The settings file is written before the session flag. If the write throws, `runGuarded`
    // shows the error and the session keeps reminding.
    connect(Panel1, &ReminderPanel::neverRemindRequested, this, [this] {
        runGuarded([] {
            if (Tdm* dm = Tdm::instance()) dm->settings().setSysTip(true);
            session().settings.SysTip = true;
        });
    });
    // The counts follow the bills saved, audited and deleted while the panel is up.
    connect(&ChangeHub::instance(), &ChangeHub::committed, this,
            [this](const Db* on, const QList<Change>& changes) {
                // A recount happens only when the panel is visible, the commit was on the current
                // data module's connection, and it touched a reminder table; it passes false, so
                // the panel is updated without being raised again.
                Tdm* dm = Tdm::instance();
                if (!Panel1->isVisible() || !dm || !dm->connected() || on != &dm->ADOCon() ||
                    !touches(changes, reminderTables()))
                    return;
                countReminders(false);
            });
    connect(Panel1, &ReminderPanel::refreshRequested, this, [this] { countReminders(true); });

    // `menuReady_` stays false while the built-in items register, so each `registerAction` skips
    // `MenuPop`. The single `MenuPop` that follows applies the rights once over the whole menu.
    wireBuiltInItems();
    menuReady_ = true;
    MenuPop(menuBar());
    // Maximised; the normal size fills most of the screen for desktops that do not maximise.
    if (const QScreen* sc = screen()) resize(sc->availableGeometry().size() * 9 / 10);
    setWindowState(windowState() | Qt::WindowMaximized);
    // The home page opens last because it finds its menu items through `menuAction`, which needs
    // every item built and wired.
    openHomePage();
}

TfrmMain::~TfrmMain() {
    // The pages die with the window: no tab bookkeeping while they go.
    tearingDown_ = true;
    // Filters are removed from the pages and their destroyed connections cut, so neither
    // `eventFilter` nor `CloseMPISheet` runs on pages dying with the window.
    for (auto it = holders_.cbegin(); it != holders_.cend(); ++it) it.key()->removeEventFilter(this);
    for (const QMetaObject::Connection& c : std::as_const(pageDestroyed_)) disconnect(c);
}

// ---- menu -----------------------------------------------------------------------------------------

void TfrmMain::buildMenu() {
    menuBar()->setObjectName(QStringLiteral("MainMenu"));
    // Menus and items show their captions with an access key: Alt+letter opens a menu, the letter
    // alone picks an item of the open menu; F10 opens the first menu.
    QSet<QChar> used;
    // One `used` set is shared by all top menus so their Alt letters differ from each other; each
    // menu's items get their own set in `addMenuItems`.
    for (const MenuItemDef& top : mainMenu()) {
        QMenu* menu = menuBar()->addMenu(withAccessKey(top.caption, used));
        menu->setObjectName(top.name);
        menu->setToolTipsVisible(true);
        menu->menuAction()->setObjectName(top.name);
        // Keys are stored upper-case, so `menuAction` finds a name regardless of its letter case.
        actions_.insert(top.name.toUpper(), menu->menuAction());
        addMenuItems(menu, top.children);
    }
    auto* openMenu = new QAction(this);
    openMenu->setObjectName(QStringLiteral("actOpenMenu"));
    openMenu->setShortcut(QKeySequence(Qt::Key_F10));
    openMenu->setShortcutContext(Qt::WindowShortcut);
    // F10 activates the first visible, enabled top-level action that has a menu; with none,
    // nothing happens.
    connect(openMenu, &QAction::triggered, this, [this] {
        for (QAction* a : menuBar()->actions()) {
            if (a->isVisible() && a->isEnabled() && a->menu()) {
                menuBar()->setActiveAction(a);
                return;
            }
        }
    });
    addAction(openMenu);
}

void TfrmMain::addMenuItems(QMenu* menu, const QList<MenuItemDef>& items) {
    // A fresh set per menu: access letters need only differ among siblings. Hidden items keep
    // their plain caption and so claim no letter.
    QSet<QChar> used;
    for (const MenuItemDef& d : items) {
        if (d.separator) {
            menu->addSeparator();
            continue;
        }
        QAction* action = nullptr;
        // An item with children becomes a submenu built by recursion. A leaf becomes an action
        // with its shortcut and stays marked unavailable until `registerAction` wires it.
        if (!d.children.isEmpty()) {
            QMenu* sub = menu->addMenu(d.hidden ? d.caption : withAccessKey(d.caption, used));
            sub->setObjectName(d.name);
            sub->setToolTipsVisible(true);
            action = sub->menuAction();
            addMenuItems(sub, d.children);
        } else {
            action = menu->addAction(d.hidden ? d.caption : withAccessKey(d.caption, used));
            if (!d.shortcut.isEmpty()) action->setShortcut(QKeySequence(d.shortcut));
            markUnavailable(action);
        }
        action->setObjectName(d.name);
        if (d.hidden) action->setVisible(false);
        actions_.insert(d.name.toUpper(), action);
    }
}

void TfrmMain::markUnavailable(QAction* action) {
    // The property tells "not provided" apart from "disabled by rights"; `openReminderModule`
    // reads it to choose its message.
    action->setProperty(kUnavailableProperty, true);
    action->setEnabled(false);
    action->setToolTip(kNotYet);
    action->setStatusTip(kNotYet);
}

QAction* TfrmMain::menuAction(const QString& name) const {
    // Trimmed and upper-cased to match the stored keys; an unknown name gives null.
    return actions_.value(name.trimmed().toUpper(), nullptr);
}

void TfrmMain::registerAction(const QString& module, std::function<void()> handler) {
    QAction* action = menuAction(module);
    // An unknown module is only reported through `qWarning`; nothing is registered.
    if (!action) {
        qWarning("registerAction: no menu item %s", qUtf8Printable(module));
        return;
    }
    // Any handler registered earlier for this action is disconnected first, so a second
    // registration replaces it instead of both running.
    disconnect(handlers_.value(action));
    // The right is asked again here: an action can be triggered by other paths than its menu item.
    handlers_.insert(
        action, connect(action, &QAction::triggered, this, [this, module, handler = std::move(handler)] {
            if (!permissions().moduleAllowed(module)) {
                prompter().ShowInfo(QStringLiteral("对不起，您没有查看该应用的权限，请与管理员联系。"),
                                    QStringLiteral("友情提示"));
                return;
            }
            // Exceptions from the handler become an error message through `runGuarded` instead of
            // leaving the slot.
            runGuarded(handler);
        }));
    // The item loses its unavailable marks and is enabled; `MenuPop` may disable it again for an
    // operator without the right.
    action->setProperty(kUnavailableProperty, false);
    action->setToolTip(QString());
    action->setStatusTip(QString());
    action->setEnabled(true);
    // The operator's right decides again now that the item may be used.
    if (menuReady_) MenuPop(menuBar());
}

void TfrmMain::registerPage(const QString& module, const QString& formClass,
                            std::function<QWidget*()> create) {
    // The action opens or brings forward the page for `formClass`; `create` is called only when no
    // page of that class is open.
    registerAction(module, [this, formClass, create = std::move(create)] { ShowMPIForm(formClass, create); });
}

void TfrmMain::runGuarded(const std::function<void()>& handler) {
    try {
        // Only exceptions derived from `std::exception` are caught; `errorText` builds the message
        // shown.
        handler();
    } catch (const std::exception& e) {
        prompter().ShowError(errorText(e), kCaptionError);
    }
}

void TfrmMain::wireBuiltInItems() {
    registerAction(QStringLiteral("mmNetConne"), [this] {
        // With an SQLite database there is no server connection to configure, so only a warning is
        // shown.
        if (session().dbType == DbType::SQLite) {
            prompter().ShowWarning(QStringLiteral("单机版不需设置服务器连接信息。"), kCaptionWarning);
            return;
        }
        if (Tdm* dm = Tdm::instance()) {
            TfrmNetConfig dlg(dm->settings(), this);
            dlg.exec();
        }
    });
    registerAction(QStringLiteral("mmModWenTi"), [this] {
        if (Tdm* dm = Tdm::instance()) TfrmModWenTi::Execute(*dm, this);
    });
    registerAction(QStringLiteral("mmModPas"), [this] {
        if (Tdm* dm = Tdm::instance()) TfrmModPWD::Execute(*dm, this);
    });
    registerAction(QStringLiteral("mmClose"), [this] { closeAllPages(); });
    registerAction(QStringLiteral("N9"), [this] { restart(); });
    registerAction(QStringLiteral("mmLock"), [this] { TfrmLockSys::Execute(this); });
    registerAction(QStringLiteral("mmOut"), [this] { close(); });
    registerAction(QStringLiteral("N5"), [this] { showManual(); });
    // The attribute lists open as dialogs, each from its own menu item.
    for (const masterdata::AttributeList& list : masterdata::attributeLists())
        registerAction(list.module, [this, type = list.tableType] {
            if (Tdm* dm = Tdm::instance(); dm && dm->connected()) {
                TfrmGroup dlg(dm->ADOCon(), this);
                dlg.ShowME(type);
            }
        });
    // The master-data pages, each over the account set's connection and the session's operator.
    const auto masterPage = [this](const QString& item, const QString& page,
                                   std::function<QWidget*(const PageContext&)> make) {
        // The factory returns null when there is no connected data module, and `ShowMPIForm` then
        // opens nothing.
        registerPage(item, page, [make = std::move(make)]() -> QWidget* {
            Tdm* dm = Tdm::instance();
            if (!dm || !dm->connected()) return nullptr;
            PageContext context;
            context.db = &dm->ADOCon();
            context.settings = session().settings;
            context.gridDbDir = dm->paths().gridDbDir();
            context.operName = session().OperName;
            // The getter reads the session each time it is called, so it sees later changes to the
            // default employee.
            context.defaultHandler = [] { return session().settings.DefaultEmp; };
            // The settings file first: the session takes the name over only once it is stored.
            context.setDefaultHandler = [](const QString& name) {
                Tdm* current = Tdm::instance();
                // The data module is looked up again when the setter runs, not taken from page
                // creation, and its absence is raised as an `Error`.
                if (!current) throw Error(QStringLiteral("系统设置不可用。"));
                current->settings().setDefaultEmp(name);
                session().settings.DefaultEmp = name;
            };
            return make(context);
        });
    };
    // The goods page and the goods class dialog.
    masterPage(QStringLiteral("mmSpInfo"), QStringLiteral("TfrmZlSp"),
               [](const PageContext& c) -> QWidget* { return new TfrmZlSp(c); });
    masterPage(QStringLiteral("mmBank"), QStringLiteral("TfrmZlBank"),
               [](const PageContext& c) -> QWidget* { return new TfrmZlBank(c); });
    masterPage(QStringLiteral("mmFeeClass"), QStringLiteral("TfrmZlFeeClass"),
               [](const PageContext& c) -> QWidget* { return new TfrmZlFeeClass(c); });
    masterPage(QStringLiteral("mmCustom"), QStringLiteral("TfrmZlCustom"),
               [](const PageContext& c) -> QWidget* { return new TfrmZlCustom(c); });
    masterPage(QStringLiteral("mmEmp"), QStringLiteral("TfrmZlEmployee"),
               [](const PageContext& c) -> QWidget* { return new TfrmZlEmployee(c); });
    masterPage(QStringLiteral("mmYsInit"), QStringLiteral("TfrmYsMoney"),
               [](const PageContext& c) -> QWidget* { return new TfrmYsMoney(c); });
    masterPage(QStringLiteral("mmYfInit"), QStringLiteral("TfrmYfMoney"),
               [](const PageContext& c) -> QWidget* { return new TfrmYfMoney(c); });
    // The bill lists, each over the data module's connection and its one bill-actions service.
    const auto billPage = [this](const QString& item, const QString& page,
                                 std::function<TfrmBaseDataManager*(const bills::BillContext&)> make) {
        registerPage(item, page, [make = std::move(make)]() -> QWidget* {
            Tdm* dm = Tdm::instance();
            if (!dm || !dm->connected()) return nullptr;
            // The entry form gets the report context without a parent; the list gets a copy whose
            // parent is the list itself.
            const bills::BillContext context = dm->billContext();
            TfrmBaseDataManager* list = make(context);
            if (!list) return nullptr;
            const print::ReportContext report{dm->paths().reportsDir(), &dm->settings(), nullptr};
            connectEntryForm(*list, context, report);
            print::ReportContext own = report;
            own.parent = list;
            list->setReportContext(own);
            return list;
        });
    };
    // Every bill kind with a list page and an entry form, under its menu item and page class; the others
    // stay unavailable until their forms exist.
    for (const schema::BillKind& kind : schema::billKinds()) {
        // A kind without a list menu item, a list form class or an entry form is skipped, and its
        // menu item keeps the unavailable mark.
        if (kind.listModule.isEmpty() || kind.listForm.isEmpty() || !bills::entryKind(kind.code)) continue;
        const QString code = kind.code;
        billPage(kind.listModule, kind.listForm,
                 [code](const bills::BillContext& c) { return bills::makeBillList(c, code); });
    }
    // The advance receipts and payments: master-data pages over the bill-actions service.
    const auto advancePage = [this](const QString& item, const QString& page,
                                    std::function<QWidget*(const bills::BillContext&)> make) {
        registerPage(item, page, [make = std::move(make)]() -> QWidget* {
            Tdm* dm = Tdm::instance();
            if (!dm || !dm->connected()) return nullptr;
            return make(dm->billContext());
        });
    };
    advancePage(QStringLiteral("mmRs"), QStringLiteral("TfrmYsYfMoney"),
                [](const bills::BillContext& c) -> QWidget* { return new TfrmYsYfMoney(c); });
    advancePage(QStringLiteral("mmRf"), QStringLiteral("TfrmRfMoney"),
                [](const bills::BillContext& c) -> QWidget* { return new TfrmRfMoney(c); });
    // The reports: each a declaration shown by the one report window.
    for (const reports::Report& report : reports::catalog()) {
        // `report` is captured by reference, so its entry in the catalog list has to stay alive as
        // long as this menu item can be triggered.
        registerPage(report.module, report.name, [&report]() -> QWidget* {
            Tdm* dm = Tdm::instance();
            if (!dm || !dm->connected()) return nullptr;
            const print::ReportContext printing{dm->paths().reportsDir(), &dm->settings(), nullptr};
            return new TfrmBaseQueryLeftManager(report, dm->billContext(), printing);
        });
    }
    registerAction(QStringLiteral("mmCls"), [this] {
        if (Tdm* dm = Tdm::instance(); dm && dm->connected()) {
            TfrmEditSpClass dlg(dm->ADOCon(), this);
            dlg.ShowME();
        }
    });
    // The same conversion routine serves both items: true converts to the network edition, false
    // to the single-user one.
    registerAction(QStringLiteral("N3"), [this] { convertEdition(true); });
    registerAction(QStringLiteral("N13"), [this] { convertEdition(false); });
}

// ---- status bar ---------------------------------------------------------------------------------------

void TfrmMain::buildStatusBar() {
    const Session& s = session();
    statusBar()->setObjectName(QStringLiteral("sbMain"));
    const QStringList texts = {
        QStringLiteral("当前帐套：") + s.AccountSetName,
        QStringLiteral("操作员：[") + s.OperCode + QStringLiteral("]") + s.OperName,
        QStringLiteral("技术支持：") + kMakerWebAddress,
        QStringLiteral("服务热线：400-000-0000"),
        QStringLiteral("程序版本号：") + GetVersionText(),
        s.dbType == DbType::SQLite ? QStringLiteral("单机版") : QStringLiteral("网络版"),
    };
    // One width per text, in order: `widths` is indexed by the texts' index, so both lists must
    // keep the same length.
    const int widths[] = {200, 200, 180, 180, 200, 100};
    for (int i = 0; i < texts.size(); ++i) {
        auto* label = new QLabel(texts.at(i), statusBar());
        label->setObjectName(QStringLiteral("sbMainPanel%1").arg(i));
        label->setFixedWidth(widths[i]);
        label->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        label->setContentsMargins(4, 0, 4, 0);
        // The tooltip repeats the full text, which the fixed width may cut off.
        label->setToolTip(texts.at(i));
        statusBar()->addWidget(label);
        panels_ << label;
    }
}

// ---- pages ----------------------------------------------------------------------------------------------

QWidget* TfrmMain::ShowMPIForm(const QString& formClass, const std::function<QWidget*()>& create) {
    // One page per form class: an existing page is only brought forward. A new one comes from
    // `create`, and a null result opens no tab and returns null.
    QWidget* page = pages_.value(formClass);
    if (!page) {
        page = create ? create() : nullptr;
        if (!page) return nullptr;
        // The tab holds a plain container, so that hiding the page (it closes) is told apart from the
        // tab widget hiding the container of an inactive tab.
        auto* holder = new QWidget;
        holder->setObjectName(QStringLiteral("sheet_") + formClass);
        auto* layout = new QVBoxLayout(holder);
        layout->setContentsMargins(0, 0, 0, 0);
        // `Qt::Widget` embeds a page built as a window into the holder. `WA_DeleteOnClose` makes
        // `close()` destroy it, which reaches `CloseMPISheet` through `destroyed` as well as
        // through the hide.
        page->setWindowFlags(Qt::Widget);
        page->setAttribute(Qt::WA_DeleteOnClose);
        layout->addWidget(page);
        pages_.insert(formClass, page);
        holders_.insert(page, holder);
        pageDestroyed_.insert(
            page, connect(page, &QObject::destroyed, this, [this, page] { CloseMPISheet(page); }));
        MainPage->addTab(holder, page->windowTitle().trimmed());
        // The page's own hide and Escape key are watched in `eventFilter`.
        page->installEventFilter(this);
        page->show();
    }
    MainPage->setCurrentWidget(holders_.value(page));
    page->raise();
    page->setFocus();
    return page;
}

void TfrmMain::CloseMPISheet(QWidget* page) {
    // During destruction the maps are left alone; the window's destructor handles the pages.
    if (tearingDown_) return;
    // Both this page's entries and any whose pointer has already gone null are dropped, so
    // `page()` never returns a dead page.
    for (auto it = pages_.begin(); it != pages_.end();) {
        if (it.value() == page || it.value().isNull())
            it = pages_.erase(it);
        else
            ++it;
    }
    // `take` removes the entries, so a second call for the same page (hide, then destroyed) finds
    // no holder and returns early.
    disconnect(pageDestroyed_.take(page));
    QWidget* holder = holders_.take(page);
    if (!holder) return;
    page->removeEventFilter(this);
    const int index = MainPage->indexOf(holder);
    if (index >= 0) {
        MainPage->removeTab(index);
        // The left neighbour is selected and focused explicitly; removing the first tab leaves
        // Qt's choice. Example: closing the tab at index 3 of 5 selects index 2.
        if (index > 0) {
            MainPage->setCurrentIndex(index - 1);
            if (QWidget* left = pageOfTab(index - 1)) {
                left->raise();
                left->setFocus();
            }
        }
    }
    // Takes the page along unless it is on its way out already.
    holder->deleteLater();
}

void TfrmMain::openHomePage() {
    // The home page is keyed by `kHomePageClass` like any other page; `TfrmUI` resolves its menu
    // items through `menuAction`.
    ShowMPIForm(QString::fromLatin1(kHomePageClass),
                [this] { return new TfrmUI([this](const QString& name) { return menuAction(name); }); });
}

QWidget* TfrmMain::page(const QString& formClass) const {
    return pages_.value(formClass);
}

QWidget* TfrmMain::pageOfTab(int index) const {
    // Maps a tab's holder back to its page by a linear search. Index -1 or a tab without a page
    // gives null.
    QWidget* holder = MainPage->widget(index);
    for (auto it = holders_.cbegin(); it != holders_.cend(); ++it)
        if (it.value() == holder) return it.key();
    return nullptr;
}

QWidget* TfrmMain::currentPage() const {
    return pageOfTab(MainPage->currentIndex());
}

QList<QWidget*> TfrmMain::pages() const {
    QList<QWidget*> out;
    for (int i = 0; i < MainPage->count(); ++i)
        if (QWidget* p = pageOfTab(i)) out << p;
    return out;
}

void TfrmMain::closeActivePage() {
    if (QWidget* p = currentPage()) p->close();
}

void TfrmMain::closeAllPages() {
    // Backwards, because each close may remove a tab and shift the indexes above it.
    for (int i = MainPage->count() - 1; i >= 0; --i)
        if (QWidget* p = pageOfTab(i)) p->close();
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event) {
    if (!tearingDown_) {
        // A left double click anywhere on the tab bar closes the current page and is consumed.
        if (watched == MainPage->tabBar() && event->type() == QEvent::MouseButtonDblClick &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            closeActivePage();
            return true;
        }
        auto* page = qobject_cast<QWidget*>(watched);
        if (page && holders_.contains(page)) {
            // The page hid itself: it closed (or was dismissed). Its tab goes.
            if (event->type() == QEvent::HideToParent) {
                CloseMPISheet(page);
                // Returning false lets the page's hide go on after its tab has been removed.
                return false;
            }
            // Escape does not dismiss a page as it would a dialog.
            if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
                return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---- first show, reminders, start tip
// ----------------------------------------------------------------------

void TfrmMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Spontaneous shows, such as restoring from minimised, and any show after the first are
    // skipped, so the reminders start once.
    if (shown_ || event->spontaneous()) return;
    shown_ = true;
    startReminders();
    // The stock warning and the start tip come once the window has been painted.
    QTimer::singleShot(0, this, &TfrmMain::afterFirstPaint);
}

void TfrmMain::startReminders() {
    // With `SysTip` set, the panel starts from the counts already in the session and no query
    // runs; otherwise the counts are read and the panel rises when they arrive.
    if (session().settings.SysTip) {
        Panel1->start(session().reminders, true, statusBar()->height());
        return;
    }
    countReminders(true);
}

void TfrmMain::countReminders(bool rise) {
    Tdm* dm = Tdm::instance();
    if (!dm || !dm->connected()) return;
    // A rise once requested stays pending until a count arrives or fails, so a quiet recount in
    // between does not cancel it.
    risePending_ = risePending_ || rise;
    ReminderCounter& counter = dm->reminderCounter();
    // The counter belongs to the data module. Its signals are connected once per counter object,
    // and `counter_` is cleared when it is destroyed, so a replacement gets connected again.
    if (counter_ != &counter) {
        counter_ = &counter;
        connect(&counter, &ReminderCounter::counted, this, [this](const Session::ReminderCounts& counts) {
            session().reminders = counts;
            if (risePending_) {
                risePending_ = false;
                Panel1->start(counts, session().settings.SysTip, statusBar()->height());
            } else {
                Panel1->updateCounts(counts);
            }
        });
        // The panel is a reminder, not a report: when the counts cannot be read it keeps what it shows.
        connect(&counter, &ReminderCounter::failed, this, [this] { risePending_ = false; });
        connect(&counter, &QObject::destroyed, this, [this, c = &counter] {
            if (counter_ == c) counter_ = nullptr;
        });
    }
    // The result comes later through `counted` or `failed`.
    counter.request();
}

void TfrmMain::openReminderModule(const QString& module) {
    QAction* action = menuAction(module);
    // An item never wired and an item without the right get separate messages; a wired but
    // disabled item is taken to lack the operator's right.
    if (!action || action->property(kUnavailableProperty).toBool()) {
        prompter().ShowInfo(kNotYet, kCaptionInfo);
        return;
    }
    if (!action->isEnabled()) {
        prompter().ShowInfo(kNoRight, kCaptionInfo);
        return;
    }
    // Triggering goes through the handler from `registerAction`, which asks for the right once
    // more.
    action->trigger();
}

void TfrmMain::afterFirstPaint() {
    Session& s = session();
    Tdm* dm = Tdm::instance();
    // The pending flag is cleared before the check, so the stock warning is offered at most once,
    // even when it fails.
    if (s.startWarningPending) {
        s.startWarningPending = false;
        if (dm && dm->connected()) {
            runGuarded([this, dm] {
                if (dm->IfShowStockWarning())
                    TfrmShowStockWarning::Execute(dm->stockWarningRows(), dm->paths().gridDbDir(), this);
            });
        }
    }
    // A false `FirstRun` means the start tip is due; the session flag is set first, so it shows
    // once in this run.
    if (!s.settings.FirstRun && dm) {
        s.settings.FirstRun = true;
        if (TfrmStartTip::Execute(dm->settings(), this)) showManual();
    }
}

void TfrmMain::showManual() {
    initHelpResource();
    // The home folder comes from the data module's paths when there is a data module, else from
    // the session's `AppPath`.
    const QString home = Tdm::instance() ? Tdm::instance()->paths().home() : session().AppPath;
    session().HelpFile = QDir(home).filePath(QStringLiteral("Help/index.html"));
    openManual(home);
}

// ---- close, restart, edition
// ----------------------------------------------------------------------------------

void TfrmMain::closeEvent(QCloseEvent* event) {
    // An already confirmed close passes straight through, so repeated close events do not ask
    // twice.
    if (closeConfirmed_) {
        event->accept();
        return;
    }
    // With `OutIfTip` set, the question is skipped and the window closes at once.
    if (!session().settings.OutIfTip &&
        !prompter().AskYesNo(QStringLiteral("退出软件吗？"), kCaptionQuestion)) {
        event->ignore();
        return;
    }
    closeConfirmed_ = true;
    event->accept();
    // The backup runs after the close is accepted, while the window and its connection still
    // exist.
    runAutoBackup();
}

void TfrmMain::runAutoBackup() {
    const Session& s = session();
    // Only an SQLite account set with `AutoBackup` on is backed up, into `AutoDir`.
    if (s.dbType != DbType::SQLite || !s.settings.AutoBackup) return;
    Tdm* dm = Tdm::instance();
    if (!dm || !dm->connected()) return;
    ProgressScope progress(QStringLiteral("正在自动备份当前账套，请稍候..."));
    AutoBackup(dm->ADOCon(), dm->paths(), s.settings.AutoDir);
}

void TfrmMain::restart() {
    // A cancelled close restarts nothing. Otherwise the same program starts detached with `--home`
    // and the cleaned home folder, and this instance quits even when that start failed.
    if (!close()) return;
    const QString home =
        QDir::cleanPath(Tdm::instance() ? Tdm::instance()->paths().home() : session().AppPath);
    if (!QProcess::startDetached(QCoreApplication::applicationFilePath(), {QStringLiteral("--home"), home}))
        prompter().ShowError(QStringLiteral("重新启动软件失败，请手工启动。"), kCaptionError);
    QCoreApplication::quit();
}

void TfrmMain::convertEdition(bool toNetwork) {
    const QString question =
        toNetwork ? QStringLiteral(
                        "提示：升级到网络版之前请您确认是否已经联系了Velkar并获得了网络版服务器端管理程序,"
                        "是否现在就升级？")
                  : QStringLiteral("提示：转换到单机版后数据不会自动同步，需重新录入，是否现在就转换？");
    if (!prompter().AskYesNo(question, kCaptionQuestion)) return;
    Tdm* dm = Tdm::instance();
    if (!dm) return;
    try {
        // Only the setting is written; the message asks for a restart for it to take effect. A
        // failed write stops before that message.
        dm->settings().setDBType(toNetwork ? 929 : 326);
    } catch (const IniError& e) {
        prompter().ShowError(e.message(), kCaptionError);
        return;
    }
    prompter().ShowInfo(toNetwork ? QStringLiteral("已成功升级到网络版，请重新启动软件。")
                                  : QStringLiteral("已成功转换为单机版，请重新启动软件。"),
                        kCaptionInfo);
}

}  // namespace zv
