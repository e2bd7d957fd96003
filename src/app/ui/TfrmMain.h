#pragma once

#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <functional>

class QAction;
class QLabel;
class QMenu;
class QTabWidget;

namespace zv {

class ReminderCounter;

struct MenuItemDef;
class ReminderPanel;

// The main window after login: the whole main menu, the pages of list and report forms in a row of
// tabs (one page per form class, the home page first), the reminder panel, the status bar, and the
// close, restart and edition-conversion commands.
//
// Menu items whose function is not available yet are disabled, carry the property "zvUnavailable"
// and the tool tip "该功能尚未提供。". registerPage() / registerAction() make an item available.
class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    // Object name of the property that marks a menu item whose function is not available yet.
    static constexpr const char* kUnavailableProperty = "zvUnavailable";
    // Class key of the home page.
    static constexpr const char* kHomePageClass = "TfrmUI";

    // Builds the menu from the menu definition, applies the operator's rights (MenuPop) and opens the
    // home page. The window starts maximised.
    explicit TfrmMain(QWidget* parent = nullptr);
    ~TfrmMain() override;

    // The menu item (QAction) of that name, e.g. "mmSXCH"; for a menu or sub-menu its menu action.
    // nullptr for an unknown name. Names compare without regard to case.
    QAction* menuAction(const QString& name) const;

    // Opens the page of formClass, or brings it forward when it is open already: create() makes the
    // form (a widget, typically a TfrmBase) the first time. The tab's caption is the form's trimmed
    // window title. The page is released when it closes (or hides itself), and its tab goes with it.
    // Returns the page; nullptr when create() gave nothing.
    QWidget* ShowMPIForm(const QString& formClass, const std::function<QWidget*()>& create);
    // Forgets a page that closed, removes its tab and activates the tab to its left. Called by the window
    // itself when a page hides itself or is deleted.
    void CloseMPISheet(QWidget* page);

    // Makes the menu item `module` open the page of formClass, clears its "not available" mark and
    // re-applies the operator's rights to the menu.
    void registerPage(const QString& module, const QString& formClass, std::function<QWidget*()> create);
    // The same for an item that does something other than opening a page (a modal dialog, a command).
    void registerAction(const QString& module, std::function<void()> handler);

    // Opens (or brings forward) the home page TfrmUI; it is the first page and refuses to close.
    void openHomePage();

    // The open page of formClass, or nullptr.
    QWidget* page(const QString& formClass) const;
    // The page of the active tab, and the pages in tab order.
    QWidget* currentPage() const;
    QList<QWidget*> pages() const;

    // Closes the active page (a double click on the tab bar does this), and every page ("mmClose");
    // the home page refuses and stays.
    void closeActivePage();
    void closeAllPages();

    // The status bar panel i (0..5).
    QLabel* statusPanel(int i) const { return panels_.value(i); }
    ReminderPanel* reminderPanel() const { return Panel1; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenu();
    void addMenuItems(QMenu* menu, const QList<MenuItemDef>& items);
    void buildStatusBar();
    void wireBuiltInItems();
    void markUnavailable(QAction* action);
    void runGuarded(const std::function<void()>& handler);
    QWidget* pageOfTab(int index) const;

    void startReminders();
    void afterFirstPaint();
    void openReminderModule(const QString& module);
    void showManual();
    void restart();
    void convertEdition(bool toNetwork);
    void runAutoBackup();

    QTabWidget* MainPage;
    ReminderPanel* Panel1;
    QList<QLabel*> panels_;
    QHash<QString, QAction*> actions_;  // upper-cased item name -> action
    QHash<QAction*, QMetaObject::Connection> handlers_;
    QHash<QString, QPointer<QWidget>> pages_;  // form class -> open page
    QHash<QWidget*, QWidget*> holders_;        // page -> the tab's widget holding it
    QHash<QWidget*, QMetaObject::Connection> pageDestroyed_;
    bool menuReady_ = false;
    bool shown_ = false;
    // The reminders are counted off the GUI thread; the panel rises with the next count when asked.
    void countReminders(bool rise);
    ReminderCounter* counter_ = nullptr;
    bool risePending_ = false;
    bool closeConfirmed_ = false;
    bool tearingDown_ = false;
};

}  // namespace zv
