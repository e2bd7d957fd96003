#include "bills/ui/TfrmBaseDataManager.h"

#include "bills/BillListQuery.h"
#include "masterdata/ListPage.h"
#include "services/ControlNames.h"
#include "services/Error.h"
#include "services/Prompter.h"
#include "services/SqlListModel.h"
#include "services/ui/DataGrid.h"
#include "services/ui/GridLayout.h"
#include "services/ui/Rights.h"
#include "services/ui/TfrmSetCol.h"

#include <QAction>
#include <QCloseEvent>
#include <QHeaderView>
#include <QMenu>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QStyle>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace zv {

TfrmBaseDataManager::TfrmBaseDataManager(const schema::BillKind& kind, const bills::BillContext& context,
                                         QWidget* parent)
    : TfrmBaseManager(parent), kind_(kind), context_(context) {
    ttBar = new QToolBar(this);
    ttBar->setObjectName(QStringLiteral("ttBar"));
    ttBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    ttBar->setIconSize(QSize(24, 24));
    ttBar->setMovable(false);
    ttBar->setFloatable(false);

    using S = QStyle;
    const auto key = [](int k) { return QKeySequence(Qt::CTRL | k); };
    btnAdd = command("btnAdd", QStringLiteral("     新开单     "), QStringLiteral("打开新增记录窗体"),
                     S::SP_FileIcon, key(Qt::Key_A));
    btnMod = command("btnMod", QStringLiteral("修改"), QStringLiteral("打开修改当前记录的窗体"),
                     S::SP_FileDialogDetailedView, key(Qt::Key_M));
    btnDel = command("btnDel", QStringLiteral("删除"), QStringLiteral("删除记录选中的记录"), S::SP_TrashIcon,
                     key(Qt::Key_D));
    btnView = command("btnView", QStringLiteral("查看"), QStringLiteral("打开查看当前记录的窗体"),
                      S::SP_FileDialogContentsView);
    btnRefresh = command("btnRefresh", QStringLiteral("刷新"), QStringLiteral("刷新当前数据列表"),
                         S::SP_BrowserReload);
    btnExcel = command("btnExcel", QStringLiteral("导出"),
                       QStringLiteral("把当前数据列表中的所有记录导出到EXCEL文件"), S::SP_DialogSaveButton);
    btnPrint = command("btnPrint", QStringLiteral("打印"), QStringLiteral("打印当前数据列表中的所有记录"),
                       S::SP_FileDialogListView);
    btnSh = command("btnSh", QStringLiteral("审核"), QStringLiteral("过帐(审核)当前记录"),
                    S::SP_DialogApplyButton, key(Qt::Key_S));
    btnNoSh = command("btnNoSh", QStringLiteral("去审"), QStringLiteral("出帐(去审)当前记录"),
                      S::SP_DialogCancelButton, key(Qt::Key_O));
    btnFirst = command("btnFirst", QStringLiteral("首笔"), QStringLiteral("定位到第一条记录"),
                       S::SP_MediaSkipBackward);
    btnUp = command("btnUp", QStringLiteral("上笔"), QStringLiteral("当前记录的上一条记录"), S::SP_ArrowUp);
    btnNext =
        command("btnNext", QStringLiteral("下笔"), QStringLiteral("当前记录的下一条记录"), S::SP_ArrowDown);
    btnLast = command("btnLast", QStringLiteral("尾笔"), QStringLiteral("定位到最后一条记录"),
                      S::SP_MediaSkipForward);
    btnSet = command("btnSet", QStringLiteral("设置"), QString(), S::SP_FileDialogInfoView);
    btnClose =
        command("btnClose", QStringLiteral("退出"), QStringLiteral("退出当前窗体"), S::SP_DialogCloseButton);
    for (QAction* hidden : {btnFirst, btnUp, btnNext, btnLast}) hidden->setVisible(false);

    connect(btnAdd, &QAction::triggered, this, [this] { run(btnAdd, [this] { AddRecord(); }); });
    connect(btnMod, &QAction::triggered, this, [this] { run(btnMod, [this] { EditRecord(); }); });
    connect(btnDel, &QAction::triggered, this, [this] { run(btnDel, [this] { DelRecord(); }); });
    connect(btnView, &QAction::triggered, this, [this] { run(btnView, [this] { ViewRecord(); }); });
    connect(btnRefresh, &QAction::triggered, this, [this] { run(btnRefresh, [this] { RefreshRecord(); }); });
    connect(btnExcel, &QAction::triggered, this,
            [this] { run(btnExcel, [this] { ToExcel(DBGridMain->view(), windowTitle().trimmed()); }); });
    connect(btnPrint, &QAction::triggered, this, [this] { run(btnPrint, [this] { PrintRecord(); }); });
    connect(btnSh, &QAction::triggered, this, [this] { run(btnSh, [this] { ConfirRecord(); }); });
    connect(btnNoSh, &QAction::triggered, this, [this] { run(btnNoSh, [this] { CancelRecord(); }); });
    connect(btnClose, &QAction::triggered, this, [this] { run(btnClose, [this] { close(); }); });
    connect(btnSet, &QAction::triggered, this, [this] {
        run(btnSet, [this] {
            TfrmSetCol dlg(this);
            dlg.ShowMe(DBGridMain->view());
        });
    });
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

    // The grid over the kind's list; the left page gives it its conditions.
    const bills::BillListQuery query(kind_);
    QStringList sumFields;
    for (const QString& title : kind_.footerTitles)
        for (const ListColumn& c : kind_.listColumns)
            if (c.title == title) sumFields << c.field;
    model_ = new SqlListModel(
        *context_.db, query.select(context_.db->dialect(), bills::BillSearch::monthOf(QDate::currentDate())),
        kind_.listColumns, QStringLiteral("BillCode"), this);
    model_->setDefaultOrder(QStringLiteral("dDate"));
    model_->setSumFields(sumFields);
    model_->setUnsortedFields(kind_.unsorted);
    // Shown once the command that caused it has returned, never from inside a paint or a scroll.
    connect(
        model_, &SqlListModel::failed, this,
        [](const QString& message) { prompter().ShowError(message, kCaptionError); }, Qt::QueuedConnection);

    DBGridMain = new DataGrid(this);
    DBGridMain->setObjectName(QStringLiteral("DBGridMain"));
    DBGridMain->setModel(model_);
    DBGridMain->setFontSize(context_.settings.FontSize);
    QTableView* view = DBGridMain->view();
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    for (int c = 0; c < kind_.listColumns.size(); ++c) {
        const ListColumn& column = kind_.listColumns[c];
        const QString pattern = numberPattern(column.format, context_.settings);
        if (!pattern.isEmpty()) DBGridMain->setColumnPattern(c, pattern);
        if (column.hidden) view->setColumnHidden(c, true);
    }
    DBGridMain->DBGridEhSum(kind_.footerTitles.join(u','));
    // A click on the title of a column that never sorts leaves the order and its mark as they were.
    QHeaderView* header = view->horizontalHeader();
    connect(header, &QHeaderView::sortIndicatorChanged, this, [this, header](int column, Qt::SortOrder) {
        if (!model_->isUnsorted(column)) return;
        const QSignalBlocker block(header);
        header->setSortIndicator(model_->sortColumn(), model_->sortOrder());
    });
    connect(view, &QAbstractItemView::doubleClicked, this,
            [this] { run(btnView, [this] { ViewRecord(); }); });
    connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { emit currentBillChanged(); });
    connect(model_, &QAbstractItemModel::modelReset, this, [this] { emit currentBillChanged(); });

    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    menuItem("N1", QStringLiteral("新增单据"), btnAdd, true, key(Qt::Key_A));
    menuItem("N2", QStringLiteral("修改单据"), btnMod, true, key(Qt::Key_M));
    menuItem("N3", QStringLiteral("删除单据"), btnDel, true, key(Qt::Key_D));
    menuItem("N4", QStringLiteral("查看单据"), btnView, true);
    menuItem("N5", QStringLiteral("刷新单据"), btnRefresh, true);
    PopupMenu->addSeparator();
    menuItem("N7", QStringLiteral("导出EXCEL文件"), btnExcel, true);
    menuItem("N8", QStringLiteral("打印报表"), btnPrint, true);
    menuItem("N10", QStringLiteral("定位到首笔单据"), btnFirst, false);
    menuItem("N11", QStringLiteral("定位到上笔单据"), btnUp, false);
    menuItem("N12", QStringLiteral("定位到下笔单据"), btnNext, false);
    menuItem("N13", QStringLiteral("定位到尾笔单据"), btnLast, false);
    PopupMenu->addSeparator();
    menuItem("N15", QStringLiteral("审核当前单据"), btnSh, true, key(Qt::Key_S));
    menuItem("N16", QStringLiteral("去审当前单据"), btnNoSh, true, key(Qt::Key_O));
    PopupMenu->addSeparator();
    menuItem("N18", QStringLiteral("关闭当前窗口"), btnClose, true);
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
    root->addLayout(body_, 1);

    applyRights();
}

TfrmBaseDataManager::~TfrmBaseDataManager() = default;

QAction* TfrmBaseDataManager::command(const char* name, const QString& caption, const QString& hint, int icon,
                                      const QKeySequence& shortcut) {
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

QAction* TfrmBaseDataManager::menuItem(const char* name, const QString& caption, QAction* command,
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
    return item;
}

void TfrmBaseDataManager::setEntryOpener(bills::EntryOpener opener) {
    opener_ = std::move(opener);
    applyRights();
}

void TfrmBaseDataManager::applyRights() {
    const QList<QAction*> entry = {btnAdd, btnMod, btnView};
    for (QAction* a : {btnAdd, btnMod, btnDel, btnView, btnRefresh, btnExcel, btnPrint, btnSh, btnNoSh,
                       btnClose, btnSet, btnFirst, btnUp, btnNext, btnLast}) {
        const bool may = context_.op.may(kind_.listModule, a->objectName());
        a->setEnabled(may && (opener_ || !entry.contains(a)));
    }
}

bool TfrmBaseDataManager::mayRun(const QAction* command) const {
    if (!command || !command->isEnabled() || !command->isVisible()) return false;
    return context_.op.may(kind_.listModule, command->objectName());
}

void TfrmBaseDataManager::run(const QAction* command, const std::function<void()>& action) {
    if (mayRun(command)) action();
}

void TfrmBaseDataManager::showEvent(QShowEvent* event) {
    TfrmBaseManager::showEvent(event);
    if (shown_ || event->spontaneous()) return;
    shown_ = true;
    FormShow();
}

void TfrmBaseDataManager::FormShow() {
    ModuleIfTrue(kind_.listModule, this, context_.op.rights);
    // Until the user has arranged the grid, each column is as wide as its title and first rows.
    if (!GetDBGridCol(objectName(), DBGridMain->view(), context_.gridDbDir)) FitDBGridCol(DBGridMain->view());
}

void TfrmBaseDataManager::closeEvent(QCloseEvent* event) {
    // A layout that cannot be saved is not worth keeping the page open for.
    if (model_->isActive() && !context_.gridDbDir.isEmpty()) {
        try {
            SaveDBGridCol(objectName(), DBGridMain->view(), context_.gridDbDir);
        } catch (...) {
        }
    }
    TfrmBaseManager::closeEvent(event);
}

int TfrmBaseDataManager::currentRow() const {
    if (model_->rowCount() == 0) return -1;
    const QModelIndex current = DBGridMain->view()->currentIndex();
    // Without a current cell the first row is the current one, as in a dataset.
    return current.isValid() ? current.row() : 0;
}

std::optional<bills::ListedBill> TfrmBaseDataManager::currentBill() const {
    const int row = currentRow();
    if (row < 0) return std::nullopt;
    bills::ListedBill bill;
    bill.billCode = model_->value(row, QStringLiteral("BillCode")).toString().trimmed();
    bill.audited = model_->value(row, kind_.auditColumn).toBool();
    return bill;
}

void TfrmBaseDataManager::selectBill(const QString& billCode) {
    if (model_->rowCount() == 0) return;
    int row = model_->rowOfKey(billCode.trimmed());
    // A bill further down than the rows read so far is read up to.
    while (row < 0 && !billCode.trimmed().isEmpty() && model_->canFetchMore(QModelIndex()) &&
           model_->lastError().isEmpty()) {
        model_->fetchMore(QModelIndex());
        row = model_->rowOfKey(billCode.trimmed());
    }
    moveTo(row >= 0 ? row : 0);
}

void TfrmBaseDataManager::moveTo(int row) {
    QTableView* view = DBGridMain->view();
    const int column = view->currentIndex().isValid() ? view->currentIndex().column() : 0;
    const QModelIndex target = model_->index(row, column);
    view->setCurrentIndex(target);
    view->selectRow(row);
    view->scrollTo(target);
}

void TfrmBaseDataManager::say(const schema::BillText& text, const QString& detail) {
    if (text.isEmpty()) return;
    const QString shown = text.with(detail);
    switch (text.box) {
        case schema::BillText::Box::Info:
            prompter().ShowInfo(shown, text.caption());
            break;
        case schema::BillText::Box::Warning:
            prompter().ShowWarning(shown, text.caption());
            break;
        case schema::BillText::Box::Error:
            prompter().ShowError(shown, text.caption());
            break;
        case schema::BillText::Box::Question:
            prompter().ShowInfo(shown, text.caption());
            break;
    }
}

void TfrmBaseDataManager::openEntry(bills::TOpType mode, const QString& billCode) {
    if (!opener_) return;
    try {
        opener_(mode, billCode, this);
    } catch (const std::exception& e) {
        say(kind_.texts.openFailed, errorText(e));
    }
}

}  // namespace zv
