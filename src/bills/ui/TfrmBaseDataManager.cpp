/*
 * Builds the toolbar commands, the main bill grid and its context menu for one bill kind, and
 * enables each command as the operator's rights allow. The constructor registers the actions,
 * builds the list model for the month of the current date, and wires the grid's row and reset
 * signals to currentBillChanged. It then adds the menu items and applies rights. setEntryOpener
 * applies rights again because the entry commands also need the opener. currentBill, selectBill
 * and say are the helpers the derived page's hooks use to read the current row, move to a bill and
 * show a kind's texts.
 */
#include "bills/ui/TfrmBaseDataManager.h"

#include "bills/BillListQuery.h"
#include "services/ControlNames.h"
#include "services/Error.h"
#include "services/Prompter.h"
#include "services/SqlListModel.h"
#include "services/ui/DataGrid.h"
#include "services/ui/ListPageCommands.h"
#include "services/ui/Rights.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QSignalBlocker>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

namespace zv {

TfrmBaseDataManager::TfrmBaseDataManager(const schema::BillKind& kind, const bills::BillContext& context,
                                         QWidget* parent)
    : TfrmListPage([this](const QString& control) { return context_.op.may(kind_.listModule, control); },
                   parent),
      kind_(kind),
      context_(context) {
    setGridDbDir(context_.gridDbDir);
    ListPageCommands* cmd = commands();

    using S = QStyle;
    using C = ListPageCommands::Standard;
    // key builds a Ctrl shortcut: key(Qt::Key_S) is Ctrl+S for btnSh and for its menu item N15.
    const auto key = [](int k) { return QKeySequence(Qt::CTRL | k); };
    addRecordCommands(QStringLiteral("     新开单     "));
    btnSh = cmd->command("btnSh", QStringLiteral("审核"), QStringLiteral("过帐(审核)当前记录"),
                         S::SP_DialogApplyButton, key(Qt::Key_S));
    btnNoSh = cmd->command("btnNoSh", QStringLiteral("去审"), QStringLiteral("出帐(去审)当前记录"),
                           S::SP_DialogCancelButton, key(Qt::Key_O));
    addRowCommands();
    btnSet = cmd->standard(C::Set);
    btnClose = cmd->standard(C::Close);

    cmd->onTriggered(btnSh, [this] { ConfirRecord(); });
    cmd->onTriggered(btnNoSh, [this] { CancelRecord(); });

    // The grid over the kind's list; the left page gives it its conditions.
    const bills::BillListQuery query(kind_);
    QStringList sumFields;
    // A sum field is the field of each list column whose title equals a footer title. A title with
    // no column adds nothing, and two columns with that title both add their field.
    for (const QString& title : kind_.footerTitles)
        for (const ListColumn& c : kind_.listColumns)
            if (c.title == title) sumFields << c.field;
    model_ = new SqlListModel(
        *context_.db, query.select(context_.db->dialect(), bills::BillSearch::monthOf(QDate::currentDate())),
        kind_.listColumns, QStringLiteral("BillCode"), this);
    model_->setDefaultOrder(QStringLiteral("dDate"));
    model_->setSumFields(sumFields);
    model_->setUnsortedFields(kind_.unsorted);

    DBGridMain = makeGrid("DBGridMain", model_, kind_.listColumns, kind_.footerTitles, context_.settings);
    QTableView* view = DBGridMain->view();
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    // A click on the title of a column that never sorts leaves the order and its mark as they were.
    QHeaderView* header = view->horizontalHeader();
    // For a column that never sorts, the mark is put back to the model's sort column and order.
    // The header's signals are blocked so the restore does not run this handler again.
    connect(header, &QHeaderView::sortIndicatorChanged, this, [this, header](int column, Qt::SortOrder) {
        if (!model_->isUnsorted(column)) return;
        const QSignalBlocker block(header);
        header->setSortIndicator(model_->sortColumn(), model_->sortOrder());
    });
    // A double click goes through commands()->run with btnView, on the same path as the view
    // button.
    connect(view, &QAbstractItemView::doubleClicked, this,
            [this] { commands()->run(btnView, [this] { ViewRecord(); }); });
    connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { emit currentBillChanged(); });
    // A model reset counts as a bill change as well as a new current row; the derived page reloads
    // its detail lines on this signal.
    connect(model_, &QAbstractItemModel::modelReset, this, [this] { emit currentBillChanged(); });

    cmd->setList(DBGridMain, model_);
    // A bill saved, audited or deleted anywhere in the program shows here without 刷新.
    if (context_.db) cmd->followChanges(*context_.db, {kind_.headerTable});
    cmd->menuItem("N1", QStringLiteral("新增单据"), btnAdd, true, key(Qt::Key_A));
    cmd->menuItem("N2", QStringLiteral("修改单据"), btnMod, true, key(Qt::Key_M));
    cmd->menuItem("N3", QStringLiteral("删除单据"), btnDel, true, key(Qt::Key_D));
    cmd->menuItem("N4", QStringLiteral("查看单据"), btnView, true);
    cmd->menuItem("N5", QStringLiteral("刷新单据"), btnRefresh, true);
    PopupMenu->addSeparator();
    cmd->menuItem("N7", QStringLiteral("导出EXCEL文件"), btnExcel, true);
    cmd->menuItem("N8", QStringLiteral("打印报表"), btnPrint, true);
    cmd->menuItem("N10", QStringLiteral("定位到首笔单据"), btnFirst, false);
    cmd->menuItem("N11", QStringLiteral("定位到上笔单据"), btnUp, false);
    cmd->menuItem("N12", QStringLiteral("定位到下笔单据"), btnNext, false);
    cmd->menuItem("N13", QStringLiteral("定位到尾笔单据"), btnLast, false);
    PopupMenu->addSeparator();
    cmd->menuItem("N15", QStringLiteral("审核当前单据"), btnSh, true, key(Qt::Key_S));
    cmd->menuItem("N16", QStringLiteral("去审当前单据"), btnNoSh, true, key(Qt::Key_O));
    PopupMenu->addSeparator();
    cmd->menuItem("N18", QStringLiteral("关闭当前窗口"), btnClose, true);

    // This runs after every action exists. Without an opener yet, btnAdd, btnMod and btnView stay
    // disabled until setEntryOpener.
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
        // Example: an operator with the btnMod right but no opener gets btnMod disabled, while
        // btnDel needs only the right.
        a->setEnabled(may && (opener_ || !entry.contains(a)));
    }
}

void TfrmBaseDataManager::FormShow() {
    ModuleIfTrue(kind_.listModule, this, context_.op.rights);
    TfrmListPage::FormShow();
}

int TfrmBaseDataManager::currentRow() const {
    return commands() ? commands()->currentRow() : -1;
}

std::optional<bills::ListedBill> TfrmBaseDataManager::currentBill() const {
    const int row = currentRow();
    if (row < 0) return std::nullopt;
    bills::ListedBill bill;
    // The code is trimmed, so padded codes in the database still match the keys passed to
    // selectBill and the services.
    bill.billCode = model_->value(row, QStringLiteral("BillCode")).toString().trimmed();
    bill.audited = model_->value(row, kind_.auditColumn).toBool();
    return bill;
}

void TfrmBaseDataManager::selectBill(const QString& billCode) {
    if (model_->rowCount() == 0) return;
    // More rows are fetched until the code appears, the model has no more, or a fetch reports an
    // error. Then the found row, or row 0, becomes current; an empty model returns before any of
    // this.
    int row = model_->rowOfKey(billCode.trimmed());
    // A bill further down than the rows read so far is read up to.
    while (row < 0 && !billCode.trimmed().isEmpty() && model_->canFetchMore(QModelIndex()) &&
           model_->lastError().isEmpty()) {
        model_->fetchMore(QModelIndex());
        row = model_->rowOfKey(billCode.trimmed());
    }
    commands()->moveTo(row >= 0 ? row : 0);
}

void TfrmBaseDataManager::say(const schema::BillText& text, const QString& detail) {
    if (text.isEmpty()) return;
    // with merges the detail into the text where the text takes one.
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
    // Without an opener this does nothing. An exception from the opener is shown with the kind's
    // openFailed text, and the callers still reload afterwards.
    if (!opener_) return;
    try {
        opener_(mode, billCode, this);
    } catch (const std::exception& e) {
        say(kind_.texts.openFailed, errorText(e));
    }
}

}  // namespace zv
