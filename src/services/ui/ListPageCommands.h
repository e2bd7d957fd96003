#pragma once

#include <QKeySequence>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QAbstractItemModel;
class QAction;
class QMenu;
class QToolBar;
class QVBoxLayout;

namespace zv {

class Db;

class DataGrid;
class GridLayoutKeeper;
class ListFollower;
class SqlListModel;
class TfrmBaseManager;

// The commands of a list page: the toolbar ttBar with one QAction per command, shown by the toolbar's
// button of the same object name and carrying the command's shortcut (it acts while the focus is
// anywhere on the page), and the grid's context menu PopupMenu, whose items run the same actions and
// are enabled only while their action is enabled and visible.
//
// A command runs only while its action is enabled and visible and the operator may use it; the rights
// are asked again on every run, so a right withdrawn while the page is open holds at once.
//
// The commands every list has run here: export (btnExcel), column settings (btnSet), close (btnClose)
// and the row navigation (btnFirst, btnUp, btnNext, btnLast; 下笔 reads the next rows when the last read
// row is current, 尾笔 reads all rows). The page runs its record commands through onTriggered.
// It also keeps the grid's column layout between sessions.
class ListPageCommands : public QObject {
    Q_OBJECT
public:
    // Whether the operator may use the page's control of that object name.
    using MayUse = std::function<bool(const QString& control)>;
    enum class Standard { Add, Mod, Del, View, Refresh, Excel, Print, First, Up, Next, Last, Close, Set };

    ListPageCommands(TfrmBaseManager* page, MayUse mayUse);

    QToolBar* toolBar() const { return bar_; }
    QMenu* menu() const { return menu_; }

    // A command on the toolbar; icon is a QStyle::StandardPixmap, an empty hint shows the caption.
    QAction* command(const char* name, const QString& caption, const QString& hint, int icon,
                     const QKeySequence& shortcut = {});
    // A command every list page has, under its fixed object name, hint and icon. A caption or a
    // shortcut given replaces the usual one.
    QAction* standard(Standard which, const QString& caption = {}, const QKeySequence& shortcut = {});
    // A context-menu item that runs the command while it is enabled and visible. The item shows the
    // shortcut; the key itself belongs to the command, so the item's copy acts only in the open menu.
    QAction* menuItem(const char* name, const QString& caption, QAction* command, bool visible,
                      const QKeySequence& shortcut = {});

    // True when the command may run now: its action is enabled and visible and the operator may use it.
    bool mayRun(const QAction* command) const;
    void run(const QAction* command, const std::function<void()>& action) const;
    // Runs the action each time the command is triggered and may run.
    void onTriggered(QAction* command, std::function<void()> action);

    // The grid and its model the commands act on; the context menu opens on the grid.
    void setList(DataGrid* grid, SqlListModel* model);
    // A grid over any item model: the row commands act on its rows as the grid shows them (over a
    // SqlListModel, as the overload above); only such a list can follow changes.
    void setList(DataGrid* grid);
    // The grid's current row; -1 without one. Without a current cell the first row is the current one.
    int currentRow() const;
    // Makes the row current and selected and scrolls to it, keeping the current column.
    void moveTo(int row);
    // Reads the list again whenever a change committed on db names one of the tables (ListFollower);
    // then afterReread (footers, a detail grid).
    void followChanges(Db& db, const QStringList& tables, std::function<void()> afterReread = {});

    // The grid's layout as the operator left it in the folder of saved layouts, under the page's object
    // name; until there is one, each column is as wide as its title and first rows (GridLayoutKeeper).
    void restoreGridLayout(const QString& gridDbDir);
    // Gives the grid the focus, so that a page opens ready for the arrows, Enter and its shortcuts.
    void focusList();
    // Keeps the grid's layout for the next time once the operator arranged it; a layout that cannot be
    // saved is passed over.
    void saveGridLayout(const QString& gridDbDir);

    // Lays the page out: the toolbar on top, under it the returned layout for the page's panels.
    QVBoxLayout* layOut();

private:
    // The rows as the grid shows them: the SqlListModel itself, or the grid's sorting view of another model.
    QAbstractItemModel* rows() const;

    TfrmBaseManager* page_;
    MayUse mayUse_;
    QToolBar* bar_ = nullptr;
    QMenu* menu_ = nullptr;
    DataGrid* grid_ = nullptr;
    SqlListModel* model_ = nullptr;
    GridLayoutKeeper* layout_ = nullptr;
    ListFollower* follower_ = nullptr;
};

}  // namespace zv
