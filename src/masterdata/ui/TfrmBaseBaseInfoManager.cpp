#include "masterdata/ui/TfrmBaseBaseInfoManager.h"

#include "masterdata/ui/TfrmBaseBaseInfoInput.h"
#include "services/Permissions.h"
#include "services/Prompter.h"
#include "services/SqlListModel.h"
#include "services/ui/DataGrid.h"
#include "services/ui/GridLayout.h"
#include "services/ui/Rights.h"
#include "services/ui/TfrmProcess.h"
#include "services/ui/TfrmSetCol.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QMenu>
#include <QShowEvent>
#include <QStyle>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace zv {

TfrmBaseBaseInfoManager::TfrmBaseBaseInfoManager(const ListPageDef& page, const PageContext& context,
                                                 QWidget* parent)
    : TfrmBaseManager(parent), page_(page), context_(context) {
    setObjectName(page_.formName);
    setWindowTitle(page_.caption);

    ttBar = new QToolBar(this);
    ttBar->setObjectName(QStringLiteral("ttBar"));
    ttBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    ttBar->setIconSize(QSize(24, 24));
    ttBar->setMovable(false);
    ttBar->setFloatable(false);

    using S = QStyle;
    btnAdd = command("btnAdd", QStringLiteral("      新增      "), QStringLiteral("打开新增记录窗体"),
                     S::SP_FileIcon, QKeySequence(Qt::CTRL | Qt::Key_A));
    btnMod = command("btnMod", QStringLiteral("修改"), QStringLiteral("打开修改当前记录的窗体"),
                     S::SP_FileDialogDetailedView, QKeySequence(Qt::CTRL | Qt::Key_M));
    btnDel = command("btnDel", QStringLiteral("删除"), QStringLiteral("删除记录选中的记录"), S::SP_TrashIcon,
                     QKeySequence(Qt::CTRL | Qt::Key_D));
    btnView = command("btnView", QStringLiteral("查看"), QStringLiteral("打开查看当前记录的窗体"),
                      S::SP_FileDialogContentsView);
    btnRefresh = command("btnRefresh", QStringLiteral("刷新"), QStringLiteral("刷新当前数据列表"),
                         S::SP_BrowserReload);
    btnExcel = command("btnExcel", QStringLiteral("导出"),
                       QStringLiteral("把当前数据列表中的所有记录导出到EXCEL文件"), S::SP_DialogSaveButton,
                       QKeySequence(Qt::CTRL | Qt::Key_E));
    btnPrint = command("btnPrint", QStringLiteral("打印"), QStringLiteral("打印当前数据列表中的所有记录"),
                       S::SP_FileDialogListView);
    btnFirst = command("btnFirst", QStringLiteral("首笔"), QStringLiteral("定位到第一条记录"),
                       S::SP_MediaSkipBackward);
    btnUp = command("btnUp", QStringLiteral("上笔"), QStringLiteral("当前记录的上一条记录"), S::SP_ArrowUp);
    btnNext =
        command("btnNext", QStringLiteral("下笔"), QStringLiteral("当前记录的下一条记录"), S::SP_ArrowDown);
    btnLast = command("btnLast", QStringLiteral("尾笔"), QStringLiteral("定位到最后一条记录"),
                      S::SP_MediaSkipForward);
    btnClose =
        command("btnClose", QStringLiteral("退出"), QStringLiteral("退出当前窗体"), S::SP_DialogCloseButton);
    btnSet = command("btnSet", QStringLiteral("设置"), QString(), S::SP_FileDialogInfoView);
    for (QAction* hidden : {btnView, btnPrint, btnFirst, btnUp, btnNext, btnLast}) hidden->setVisible(false);
    btnPrint->setEnabled(false);

    connect(btnAdd, &QAction::triggered, this, [this] { run(btnAdd, [this] { AddRecord(); }); });
    connect(btnMod, &QAction::triggered, this, [this] { run(btnMod, [this] { EditRecord(); }); });
    connect(btnDel, &QAction::triggered, this, [this] { run(btnDel, [this] { DelRecord(); }); });
    connect(btnView, &QAction::triggered, this, [this] { run(btnView, [this] { ViewRecord(); }); });
    connect(btnRefresh, &QAction::triggered, this, [this] { run(btnRefresh, [this] { RefreshRecord(); }); });
    connect(btnExcel, &QAction::triggered, this,
            [this] { run(btnExcel, [this] { ToExcel(DBGrid->view(), windowTitle().trimmed()); }); });
    connect(btnPrint, &QAction::triggered, this, [this] { run(btnPrint, [this] { PrintRecord(); }); });
    connect(btnFirst, &QAction::triggered, this, [this] {
        run(btnFirst, [this] {
            if (model_->rowCount() > 0 && currentRow() != 0) moveTo(0);
        });
    });
    connect(btnUp, &QAction::triggered, this, [this] {
        run(btnUp, [this] {
            if (currentRow() > 0) moveTo(currentRow() - 1);
        });
    });
    connect(btnNext, &QAction::triggered, this, [this] {
        run(btnNext, [this] {
            const int row = currentRow();
            if (row + 1 >= model_->rowCount() && model_->canFetchMore(QModelIndex()))
                model_->fetchMore(QModelIndex());
            if (row >= 0 && row + 1 < model_->rowCount()) moveTo(row + 1);
        });
    });
    connect(btnLast, &QAction::triggered, this, [this] {
        run(btnLast, [this] {
            model_->fetchAll();
            if (model_->rowCount() > 0 && currentRow() != model_->rowCount() - 1)
                moveTo(model_->rowCount() - 1);
        });
    });
    connect(btnClose, &QAction::triggered, this, [this] { run(btnClose, [this] { close(); }); });
    connect(btnSet, &QAction::triggered, this, [this] {
        run(btnSet, [this] {
            TfrmSetCol dlg(this);
            dlg.ShowMe(DBGrid->view());
        });
    });

    // The grid over the page's statement.
    model_ =
        new SqlListModel(*context_.db, page_.select(context_.db->dialect()), page_.columns, page_.key, this);
    model_->setRowLimit(page_.rowLimit);
    model_->setDefaultOrder(page_.orderBy, page_.order);
    model_->setSumFields(page_.footerSums);
    // Shown once the command that caused it has returned, never from inside a paint or a scroll.
    connect(
        model_, &SqlListModel::failed, this,
        [](const QString& message) { prompter().ShowError(message, kCaptionError); }, Qt::QueuedConnection);

    DBGrid = new DataGrid(this);
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    DBGrid->setModel(model_);
    DBGrid->setFontSize(context_.settings.FontSize);
    QTableView* view = DBGrid->view();
    view->setAccessibleName(page_.caption);
    QStringList sumTitles;
    for (int c = 0; c < page_.columns.size(); ++c) {
        const ListColumn& column = page_.columns[c];
        const QString pattern = numberPattern(column.format, context_.settings);
        if (!pattern.isEmpty()) DBGrid->setColumnPattern(c, pattern);
        if (column.hidden) view->setColumnHidden(c, true);
        if (page_.footerSums.contains(column.field, Qt::CaseInsensitive) && !column.title.trimmed().isEmpty())
            sumTitles << column.title.trimmed();
    }
    DBGrid->DBGridEhSum(sumTitles.join(u','));
    connect(view, &QAbstractItemView::doubleClicked, this, [this] { run(btnMod, [this] { EditRecord(); }); });

    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    menuItem("N1", QStringLiteral("新增记录"), btnAdd, true, QKeySequence(Qt::CTRL | Qt::Key_A));
    menuItem("N2", QStringLiteral("修改记录"), btnMod, true, QKeySequence(Qt::CTRL | Qt::Key_M));
    menuItem("N3", QStringLiteral("删除记当"), btnDel, true, QKeySequence(Qt::CTRL | Qt::Key_D));
    menuItem("N4", QStringLiteral("查看记录"), btnView, false);
    menuItem("N5", QStringLiteral("刷新记录"), btnRefresh, true);
    menuItem("N6", QStringLiteral("导出EXCEL文件"), btnExcel, true, QKeySequence(Qt::CTRL | Qt::Key_E));
    menuItem("N7", QStringLiteral("打印报表"), btnPrint, false);
    menuItem("N8", QStringLiteral("定位到首笔记录"), btnFirst, false);
    menuItem("N9", QStringLiteral("定位到上笔记录"), btnUp, false);
    menuItem("N10", QStringLiteral("定位到下笔记录"), btnNext, false);
    menuItem("N11", QStringLiteral("定位到尾笔记录"), btnLast, false);
    menuItem("N12", QStringLiteral("关闭当前窗口"), btnClose, true);
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view, &QWidget::customContextMenuRequested, this,
            [this, view](const QPoint& at) { PopupMenu->popup(view->viewport()->mapToGlobal(at)); });

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(ttBar);
    body_ = new QVBoxLayout;
    body_->setContentsMargins(0, 0, 0, 0);
    body_->setSpacing(0);
    body_->addWidget(DBGrid, 1);
    root->addLayout(body_, 1);
}

TfrmBaseBaseInfoManager::~TfrmBaseBaseInfoManager() = default;

QAction* TfrmBaseBaseInfoManager::command(const char* name, const QString& caption, const QString& hint,
                                          int icon, const QKeySequence& shortcut) {
    auto* action =
        new QAction(style()->standardIcon(static_cast<QStyle::StandardPixmap>(icon)), caption, this);
    action->setObjectName(QString::fromLatin1(name));
    // The button shows the caption as it is, blanks included.
    action->setIconText(caption);
    action->setToolTip(hint.isEmpty() ? caption.trimmed() : hint);
    if (!shortcut.isEmpty()) {
        action->setShortcut(shortcut);
        // The page's shortcut: it acts while the focus is anywhere on this page, not on another tab.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(action);
    }
    ttBar->addAction(action);
    if (QWidget* button = ttBar->widgetForAction(action)) {
        button->setObjectName(QString::fromLatin1(name));
        button->setAccessibleName(caption.trimmed());
    }
    return action;
}

void TfrmBaseBaseInfoManager::menuItem(const char* name, const QString& caption, QAction* command,
                                       bool visible, const QKeySequence& shortcut) {
    auto* item = new QAction(caption, PopupMenu);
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
    PopupMenu->addAction(item);
}

bool TfrmBaseBaseInfoManager::mayRun(const QAction* command) const {
    if (!command || !command->isEnabled() || !command->isVisible()) return false;
    if (page_.module.isEmpty()) return true;
    const Permissions& rights = permissions();
    return rights.moduleAllowed(page_.module) && rights.controlAllowed(page_.module, command->objectName());
}

void TfrmBaseBaseInfoManager::run(const QAction* command, const std::function<void()>& action) {
    if (mayRun(command)) action();
}

void TfrmBaseBaseInfoManager::showEvent(QShowEvent* event) {
    TfrmBaseManager::showEvent(event);
    if (shown_ || event->spontaneous()) return;
    shown_ = true;
    FormShow();
}

void TfrmBaseBaseInfoManager::FormShow() {
    ModuleIfTrue(page_.module, this);
    LoadData();
    // Until the user has arranged the grid, each column is as wide as its title and first rows.
    if (!GetDBGridCol(objectName(), DBGrid->view(), context_.gridDbDir)) FitDBGridCol(DBGrid->view());
}

void TfrmBaseBaseInfoManager::LoadData() {
    RefreshRecord();
}

void TfrmBaseBaseInfoManager::closeEvent(QCloseEvent* event) {
    // A layout that cannot be saved is not worth keeping the page open for.
    if (model_->isActive() && !context_.gridDbDir.isEmpty()) {
        try {
            SaveDBGridCol(objectName(), DBGrid->view(), context_.gridDbDir);
        } catch (...) {
        }
    }
    TfrmBaseManager::closeEvent(event);
}

void TfrmBaseBaseInfoManager::RefreshRecord(const Conditions& where) {
    where_ = where;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    {
        ProgressScope wait(QStringLiteral("下载数据"));
        try {
            model_->setConditions(where_);
        } catch (const std::exception& e) {
            QApplication::restoreOverrideCursor();
            prompter().ShowError(errorText(e), kCaptionError);
            return;
        }
    }
    QApplication::restoreOverrideCursor();
    if (model_->rowCount() > 0) moveTo(0);
}

int TfrmBaseBaseInfoManager::currentRow() const {
    if (model_->rowCount() == 0) return -1;
    const QModelIndex current = DBGrid->view()->currentIndex();
    // Without a current cell the first row is the current one, as in a dataset.
    return current.isValid() ? current.row() : 0;
}

QString TfrmBaseBaseInfoManager::currentKey() const {
    return model_->keyAt(currentRow());
}

void TfrmBaseBaseInfoManager::moveTo(int row) {
    QTableView* view = DBGrid->view();
    const int column = view->currentIndex().isValid() ? view->currentIndex().column() : 0;
    const QModelIndex target = model_->index(row, column);
    view->setCurrentIndex(target);
    view->selectRow(row);
    view->scrollTo(target);
}

bool TfrmBaseBaseInfoManager::haveRow(const QString& noRecordText) {
    if (model_->isActive() && model_->rowCount() > 0) return true;
    prompter().ShowWarning(noRecordText.isEmpty() ? page_.noRecordText : noRecordText, kCaptionWarning);
    return false;
}

void TfrmBaseBaseInfoManager::openDialog(const std::function<void(TfrmBaseBaseInfoInput&)>& call) {
    if (!dialog_) return;
    const QString before = currentKey();
    int saved = 0;
    try {
        std::unique_ptr<TfrmBaseBaseInfoInput> dialog(dialog_(this));
        if (!dialog) return;
        call(*dialog);
        saved = dialog->savedCount();
    } catch (const std::exception& e) {
        prompter().ShowError(QStringLiteral("打开窗体失败。") + errorText(e), kCaptionError);
    }
    // What the dialog stored shows at once, on the row the operator was on.
    if (saved > 0) {
        RefreshRecord(where_);
        const int row = model_->rowOfKey(before);
        if (row >= 0) moveTo(row);
    }
}

void TfrmBaseBaseInfoManager::AddRecord() {
    openDialog([](TfrmBaseBaseInfoInput& d) { d.AddRecord(); });
}

void TfrmBaseBaseInfoManager::EditRecord() {
    if (!haveRow(page_.noRecordOnModifyText)) return;
    const QString key = currentKey();
    if (key.isEmpty()) {
        if (!page_.blankKeyText.isEmpty()) prompter().ShowWarning(page_.blankKeyText, kCaptionWarning);
        return;
    }
    openDialog([key](TfrmBaseBaseInfoInput& d) { d.EditRecord(key); });
}

void TfrmBaseBaseInfoManager::ViewRecord() {
    if (!haveRow()) return;
    const QString key = currentKey();
    if (key.isEmpty()) return;
    openDialog([key](TfrmBaseBaseInfoInput& d) { d.ViewRecord(key); });
}

void TfrmBaseBaseInfoManager::DelRecord() {
    if (!haveRow()) return;
    const QString key = currentKey();
    if (key.isEmpty()) return;
    try {
        if (recordInUse(*context_.db, page_, key)) {
            prompter().ShowWarning(page_.inUseText, kCaptionWarning);
            return;
        }
        if (!prompter().AskYesNo(page_.deleteQuestion, kCaptionQuestion)) return;
        // Tested again with the delete: a bill may have named the record while the question was open.
        if (deleteListRecord(*context_.db, page_, key, permissions()) == DeleteResult::InUse) {
            prompter().ShowWarning(page_.inUseText, kCaptionWarning);
            return;
        }
    } catch (const std::exception& e) {
        prompter().ShowError(QStringLiteral("删除失败。错误信息：") + errorText(e), kCaptionError);
        return;
    }
    const int row = model_->rowOfKey(key);
    model_->removeLoadedRow(row);
    if (model_->rowCount() > 0) moveTo(std::min(std::max(row, 0), model_->rowCount() - 1));
}

}  // namespace zv
