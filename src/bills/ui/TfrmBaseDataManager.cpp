#include "bills/ui/TfrmBaseDataManager.h"

#include "bills/BillListQuery.h"
#include "masterdata/ListPage.h"
#include "services/ControlNames.h"
#include "services/Error.h"
#include "services/Prompter.h"
#include "services/SqlListModel.h"
#include "services/ui/DataGrid.h"
#include "services/ui/ListPageCommands.h"
#include "services/ui/Rights.h"

#include <QAction>
#include <QCloseEvent>
#include <QHeaderView>
#include <QMenu>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

namespace zv {

TfrmBaseDataManager::TfrmBaseDataManager(const schema::BillKind& kind, const bills::BillContext& context,
                                         QWidget* parent)
    : TfrmBaseManager(parent), kind_(kind), context_(context) {
    commands_ = new ListPageCommands(
        this, [this](const QString& control) { return context_.op.may(kind_.listModule, control); });
    ttBar = commands_->toolBar();
    PopupMenu = commands_->menu();

    using S = QStyle;
    using C = ListPageCommands::Standard;
    const auto key = [](int k) { return QKeySequence(Qt::CTRL | k); };
    btnAdd = commands_->standard(C::Add, QStringLiteral("     新开单     "));
    btnMod = commands_->standard(C::Mod);
    btnDel = commands_->standard(C::Del);
    btnView = commands_->standard(C::View);
    btnRefresh = commands_->standard(C::Refresh);
    btnExcel = commands_->standard(C::Excel);
    btnPrint = commands_->standard(C::Print);
    btnSh = commands_->command("btnSh", QStringLiteral("审核"), QStringLiteral("过帐(审核)当前记录"),
                               S::SP_DialogApplyButton, key(Qt::Key_S));
    btnNoSh = commands_->command("btnNoSh", QStringLiteral("去审"), QStringLiteral("出帐(去审)当前记录"),
                                 S::SP_DialogCancelButton, key(Qt::Key_O));
    btnFirst = commands_->standard(C::First);
    btnUp = commands_->standard(C::Up);
    btnNext = commands_->standard(C::Next);
    btnLast = commands_->standard(C::Last);
    btnSet = commands_->standard(C::Set);
    btnClose = commands_->standard(C::Close);
    for (QAction* hidden : {btnFirst, btnUp, btnNext, btnLast}) hidden->setVisible(false);

    commands_->onTriggered(btnAdd, [this] { AddRecord(); });
    commands_->onTriggered(btnMod, [this] { EditRecord(); });
    commands_->onTriggered(btnDel, [this] { DelRecord(); });
    commands_->onTriggered(btnView, [this] { ViewRecord(); });
    commands_->onTriggered(btnRefresh, [this] { RefreshRecord(); });
    commands_->onTriggered(btnPrint, [this] { PrintRecord(); });
    commands_->onTriggered(btnSh, [this] { ConfirRecord(); });
    commands_->onTriggered(btnNoSh, [this] { CancelRecord(); });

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
            [this] { commands_->run(btnView, [this] { ViewRecord(); }); });
    connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { emit currentBillChanged(); });
    connect(model_, &QAbstractItemModel::modelReset, this, [this] { emit currentBillChanged(); });

    commands_->setList(DBGridMain, model_);
    // A bill saved, audited or deleted anywhere in the program shows here without 刷新.
    if (context_.db) commands_->followChanges(*context_.db, {kind_.headerTable});
    commands_->menuItem("N1", QStringLiteral("新增单据"), btnAdd, true, key(Qt::Key_A));
    commands_->menuItem("N2", QStringLiteral("修改单据"), btnMod, true, key(Qt::Key_M));
    commands_->menuItem("N3", QStringLiteral("删除单据"), btnDel, true, key(Qt::Key_D));
    commands_->menuItem("N4", QStringLiteral("查看单据"), btnView, true);
    commands_->menuItem("N5", QStringLiteral("刷新单据"), btnRefresh, true);
    PopupMenu->addSeparator();
    commands_->menuItem("N7", QStringLiteral("导出EXCEL文件"), btnExcel, true);
    commands_->menuItem("N8", QStringLiteral("打印报表"), btnPrint, true);
    commands_->menuItem("N10", QStringLiteral("定位到首笔单据"), btnFirst, false);
    commands_->menuItem("N11", QStringLiteral("定位到上笔单据"), btnUp, false);
    commands_->menuItem("N12", QStringLiteral("定位到下笔单据"), btnNext, false);
    commands_->menuItem("N13", QStringLiteral("定位到尾笔单据"), btnLast, false);
    PopupMenu->addSeparator();
    commands_->menuItem("N15", QStringLiteral("审核当前单据"), btnSh, true, key(Qt::Key_S));
    commands_->menuItem("N16", QStringLiteral("去审当前单据"), btnNoSh, true, key(Qt::Key_O));
    PopupMenu->addSeparator();
    commands_->menuItem("N18", QStringLiteral("关闭当前窗口"), btnClose, true);

    body_ = commands_->layOut();

    applyRights();
}

TfrmBaseDataManager::~TfrmBaseDataManager() = default;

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
    return commands_->mayRun(command);
}

void TfrmBaseDataManager::showEvent(QShowEvent* event) {
    TfrmBaseManager::showEvent(event);
    if (shown_ || event->spontaneous()) return;
    shown_ = true;
    FormShow();
}

void TfrmBaseDataManager::FormShow() {
    ModuleIfTrue(kind_.listModule, this, context_.op.rights);
    commands_->restoreGridLayout(context_.gridDbDir);
    commands_->focusList();
}

void TfrmBaseDataManager::closeEvent(QCloseEvent* event) {
    commands_->saveGridLayout(context_.gridDbDir);
    TfrmBaseManager::closeEvent(event);
}

int TfrmBaseDataManager::currentRow() const {
    return commands_ ? commands_->currentRow() : -1;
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
    commands_->moveTo(row >= 0 ? row : 0);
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
