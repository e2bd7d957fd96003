/*
 * Builds a list page's toolbar and right-click menu and wires the standard commands (export,
 * column setup, close, first/previous/next/last record) to the grid given by setList. Every
 * handler goes through run, so it acts only while its action is enabled and visible and mayUse_
 * accepts the action's object name. The page's own record commands get their action here but no
 * handler. setList must come before any handler fires and before followChanges or
 * restoreGridLayout, because they use grid_ and model_. followChanges passes those to a
 * ListFollower, and restoreGridLayout and saveGridLayout go through a GridLayoutKeeper; each is
 * created once and kept.
 */
#include "services/ui/ListPageCommands.h"

#include "services/SqlListModel.h"
#include "services/ui/DataGrid.h"
#include "services/ui/GridLayout.h"
#include "services/ui/ListFollower.h"
#include "services/ui/TfrmBaseManager.h"
#include "services/ui/TfrmSetCol.h"

#include <QAction>
#include <QMenu>
#include <QStyle>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace zv {

namespace {

// One row of the standard command table: name becomes the object name of the action and its button
// and is what mayUse_ is asked with; caption and hint are the defaults for the button text and
// tooltip.
struct StandardCommand {
    const char* name;
    const char16_t* caption;
    const char16_t* hint;
    QStyle::StandardPixmap icon;
    int shortcut;  // a key combination, 0 for none
};

// Indexed by ListPageCommands::Standard.
const StandardCommand kStandard[] = {
    {"btnAdd", u"新增", u"打开新增记录窗体", QStyle::SP_FileIcon, (Qt::CTRL | Qt::Key_A).toCombined()},
    {"btnMod", u"修改", u"打开修改当前记录的窗体", QStyle::SP_FileDialogDetailedView,
     (Qt::CTRL | Qt::Key_M).toCombined()},
    {"btnDel", u"删除", u"删除记录选中的记录", QStyle::SP_TrashIcon, (Qt::CTRL | Qt::Key_D).toCombined()},
    {"btnView", u"查看", u"打开查看当前记录的窗体", QStyle::SP_FileDialogContentsView, 0},
    {"btnRefresh", u"刷新", u"刷新当前数据列表", QStyle::SP_BrowserReload, 0},
    {"btnExcel", u"导出", u"把当前数据列表中的所有记录导出到EXCEL文件", QStyle::SP_DialogSaveButton, 0},
    {"btnPrint", u"打印", u"打印当前数据列表中的所有记录", QStyle::SP_FileDialogListView, 0},
    {"btnFirst", u"首笔", u"定位到第一条记录", QStyle::SP_MediaSkipBackward, 0},
    {"btnUp", u"上笔", u"当前记录的上一条记录", QStyle::SP_ArrowUp, 0},
    {"btnNext", u"下笔", u"当前记录的下一条记录", QStyle::SP_ArrowDown, 0},
    {"btnLast", u"尾笔", u"定位到最后一条记录", QStyle::SP_MediaSkipForward, 0},
    {"btnClose", u"退出", u"退出当前窗体", QStyle::SP_DialogCloseButton, 0},
    {"btnSet", u"设置", u"", QStyle::SP_FileDialogInfoView, 0},
};

}  // namespace

// The toolbar and menu are children of the page, but the toolbar is only placed on the page by
// layOut.
ListPageCommands::ListPageCommands(TfrmBaseManager* page, MayUse mayUse)
    : QObject(page), page_(page), mayUse_(std::move(mayUse)) {
    bar_ = new QToolBar(page_);
    bar_->setObjectName(QStringLiteral("ttBar"));
    bar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    bar_->setIconSize(QSize(24, 24));
    bar_->setMovable(false);
    bar_->setFloatable(false);

    menu_ = new QMenu(page_);
    menu_->setObjectName(QStringLiteral("PopupMenu"));
}

// The icon argument is a QStyle::StandardPixmap passed as int. An empty hint makes the tooltip the
// trimmed caption, so " 新增 " gives "新增". A command without a shortcut is only reachable from the
// toolbar or menu.
QAction* ListPageCommands::command(const char* name, const QString& caption, const QString& hint, int icon,
                                   const QKeySequence& shortcut) {
    auto* action =
        new QAction(page_->style()->standardIcon(static_cast<QStyle::StandardPixmap>(icon)), caption, page_);
    action->setObjectName(QString::fromLatin1(name));
    // The button shows the caption as it is, blanks included.
    action->setIconText(caption);
    action->setToolTip(hint.isEmpty() ? caption.trimmed() : hint);
    if (!shortcut.isEmpty()) {
        action->setShortcut(shortcut);
        // The page's shortcut: it acts while the focus is anywhere on this page, not on another tab.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        page_->addAction(action);
    }
    bar_->addAction(action);
    // The tool button gets the command's name as well, so widgets found by name (LockInputs keeps
    // btnClose and btnPrint) include it; widgetForAction can return null.
    if (QWidget* button = bar_->widgetForAction(action)) {
        button->setObjectName(QString::fromLatin1(name));
        button->setAccessibleName(caption.trimmed());
    }
    return action;
}

QAction* ListPageCommands::standard(Standard which, const QString& caption, const QKeySequence& shortcut) {
    // The cast relies on Standard's values matching the table's order. A table shortcut of 0 gives
    // an empty QKeySequence, so no shortcut is set.
    const StandardCommand& def = kStandard[static_cast<int>(which)];
    QAction* action = command(def.name, caption.isEmpty() ? QString::fromUtf16(def.caption) : caption,
                              QString::fromUtf16(def.hint), def.icon,
                              shortcut.isEmpty() ? QKeySequence(def.shortcut) : shortcut);
    switch (which) {
        case Standard::Excel:
            onTriggered(action, [this] { page_->ToExcel(grid_->view(), page_->windowTitle().trimmed()); });
            break;
        case Standard::Set:
            onTriggered(action, [this] {
                TfrmSetCol dlg(page_);
                dlg.ShowMe(grid_->view());
            });
            break;
        case Standard::Close:
            onTriggered(action, [this] { page_->close(); });
            break;
        case Standard::First:
            onTriggered(action, [this] {
                // Already on row 0, or no rows, does nothing.
                if (rows()->rowCount() > 0 && currentRow() != 0) moveTo(0);
            });
            break;
        case Standard::Up:
            onTriggered(action, [this] {
                if (currentRow() > 0) moveTo(currentRow() - 1);
            });
            break;
        case Standard::Next:
            onTriggered(action, [this] {
                QAbstractItemModel* shown = rows();
                const int row = currentRow();
                // On the last loaded row one more batch is fetched first, so Next can pass the
                // loaded end: with 100 rows loaded and row 99 current, the fetch adds rows and the
                // move goes to row 100. currentRow() is -1 on an empty list, which the row >= 0
                // test stops.
                if (row + 1 >= shown->rowCount() && shown->canFetchMore(QModelIndex()))
                    shown->fetchMore(QModelIndex());
                if (row >= 0 && row + 1 < shown->rowCount()) moveTo(row + 1);
            });
            break;
        case Standard::Last:
            onTriggered(action, [this] {
                QAbstractItemModel* shown = rows();
                // With a SqlListModel every row is read through fetchAll; otherwise the view's
                // model is fetched until it has no more, so the move lands on the true last
                // record.
                if (model_)
                    model_->fetchAll();
                else
                    while (shown->canFetchMore(QModelIndex())) shown->fetchMore(QModelIndex());
                if (shown->rowCount() > 0 && currentRow() != shown->rowCount() - 1)
                    moveTo(shown->rowCount() - 1);
            });
            break;
        default:
            // The page's own record commands.
            break;
    }
    return action;
}

QAction* ListPageCommands::menuItem(const char* name, const QString& caption, QAction* command, bool visible,
                                    const QKeySequence& shortcut) {
    // The item mirrors its command: it is enabled only while the command is enabled and visible,
    // updated on every change, and triggering it triggers the command, so the same mayRun check
    // applies.
    auto* item = new QAction(caption, menu_);
    item->setObjectName(QString::fromLatin1(name));
    // The menu shows the command's shortcut; the key itself belongs to the command, so it is only
    // active while the open menu has the focus.
    item->setShortcut(shortcut);
    item->setShortcutContext(Qt::WidgetShortcut);
    item->setVisible(visible);
    auto follow = [item, command] { item->setEnabled(command->isEnabled() && command->isVisible()); };
    follow();
    connect(command, &QAction::changed, item, follow);
    connect(item, &QAction::triggered, command, &QAction::trigger);
    menu_->addAction(item);
    return item;
}

// mayUse_ decides by object name, such as "btnDel".
bool ListPageCommands::mayRun(const QAction* command) const {
    if (!command || !command->isEnabled() || !command->isVisible()) return false;
    return mayUse_(command->objectName());
}

void ListPageCommands::run(const QAction* command, const std::function<void()>& action) const {
    if (mayRun(command)) action();
}

// The handler is stored in the connection, so it lives as long as the command and this object.
void ListPageCommands::onTriggered(QAction* command, std::function<void()> action) {
    connect(command, &QAction::triggered, this,
            [this, command, action = std::move(action)] { run(command, action); });
}

void ListPageCommands::setList(DataGrid* grid) {
    setList(grid, grid->listModel());
}

// model can differ from grid->listModel(). The menu opens at the click point, mapped from viewport
// to screen coordinates.
void ListPageCommands::setList(DataGrid* grid, SqlListModel* model) {
    grid_ = grid;
    model_ = model;
    QTableView* view = grid_->view();
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view, &QWidget::customContextMenuRequested, this,
            [this, view](const QPoint& at) { menu_->popup(view->viewport()->mapToGlobal(at)); });
}

QAbstractItemModel* ListPageCommands::rows() const {
    return grid_->view()->model();
}

// -1 when there is no grid, no model or no rows.
int ListPageCommands::currentRow() const {
    if (!grid_ || !rows() || rows()->rowCount() == 0) return -1;
    const QModelIndex current = grid_->view()->currentIndex();
    // Without a current cell the first row is the current one, as in a dataset.
    return current.isValid() ? current.row() : 0;
}

// Keeps the current column and selects the whole row; row must exist in the view's model.
void ListPageCommands::moveTo(int row) {
    QTableView* view = grid_->view();
    const int column = view->currentIndex().isValid() ? view->currentIndex().column() : 0;
    const QModelIndex target = rows()->index(row, column);
    view->setCurrentIndex(target);
    view->selectRow(row);
    view->scrollTo(target);
}

void ListPageCommands::followChanges(Db& db, const QStringList& tables, std::function<void()> afterReread) {
    // The follower keeps the grid and model set at its creation; a later setList does not reach
    // it.
    if (!follower_) follower_ = new ListFollower(grid_, model_, this);
    follower_->follow(db, tables, std::move(afterReread));
}

void ListPageCommands::restoreGridLayout(const QString& gridDbDir) {
    if (!grid_) return;
    if (!layout_) {
        // The page's object name is the form name, so it picks the layout file gridDbDir +
        // objectName + ".db".
        layout_ = new GridLayoutKeeper(grid_->view(), page_->objectName(), this);
        // A footer total wider than the column's cells is not cut either.
        layout_->setMinimumWidths([grid = grid_](int column) { return grid->footerWidth(column); });
    }
    layout_->restore(gridDbDir);
}

void ListPageCommands::saveGridLayout(const QString& gridDbDir) {
    // A layout that cannot be saved is not worth keeping the page open for.
    if (!grid_ || (model_ && !model_->isActive()) || gridDbDir.isEmpty()) return;
    // Any exception from saving is swallowed so that the page can still close.
    try {
        if (layout_) layout_->save(gridDbDir);
    } catch (...) {
    }
}

QVBoxLayout* ListPageCommands::layOut() {
    // Installs the page's only layout, with the toolbar on top; the returned body takes the
    // remaining height (stretch 1) for the page's own widgets, so call it once.
    auto* root = new QVBoxLayout(page_);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(bar_);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    root->addLayout(body, 1);
    return body;
}

void ListPageCommands::focusList() {
    if (grid_) grid_->view()->setFocus();
}

}  // namespace zv
