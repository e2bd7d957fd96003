/*
 * Implements the column chooser. load fills lvCol with one row per header section of the grid, in
 * visual order, with a check box taken from the section's hidden state and the model's header
 * title. After a confirmation, btnSaveClick writes the check states back to the grid by matching
 * titles, then closes the dialog with accept. Cancel rejects without touching the grid. Because
 * grid_ is a QPointer, a grid deleted while the dialog is open is skipped on save.
 */
#include "services/ui/TfrmSetCol.h"

#include "services/Prompter.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace zv {

TfrmSetCol::TfrmSetCol(QWidget* parent) : TfrmBase(parent) {
    setTabOrderByLayout(true);
    setObjectName(QStringLiteral("frmSetCol"));
    setWindowTitle(QStringLiteral("表格列设置"));
    setModal(true);

    lvCol = new QTableWidget(0, 2, this);
    lvCol->setObjectName(QStringLiteral("lvCol"));
    lvCol->setHorizontalHeaderLabels({QStringLiteral("是否显示"), QStringLiteral("列名")});
    lvCol->setAccessibleName(QStringLiteral("表格列"));
    lvCol->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvCol->setSelectionMode(QAbstractItemView::SingleSelection);
    // Nothing can be edited as text; only the check box in column 0 changes, because that item is
    // user-checkable.
    lvCol->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvCol->verticalHeader()->hide();
    lvCol->verticalHeader()->setDefaultSectionSize(22);
    lvCol->horizontalHeader()->setStretchLastSection(true);
    lvCol->setColumnWidth(0, 70);

    btnSave = new QPushButton(QStringLiteral("保存设置(&S)"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnCancel = new QPushButton(QStringLiteral("取消设置(&C)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);
    auto* root = new QVBoxLayout(this);
    root->addWidget(lvCol, 1);
    root->addLayout(buttons);
    resize(300, 420);

    connect(btnSave, &QPushButton::clicked, this, &TfrmSetCol::btnSaveClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmSetCol::reject);
}

void TfrmSetCol::load(QTableView* grid) {
    grid_ = grid;
    // Old rows are cleared first so that a reload does not append to them; with no grid or no
    // model, the list stays empty.
    lvCol->setRowCount(0);
    if (!grid || !grid->model()) return;
    const QAbstractItemModel* model = grid->model();
    const QHeaderView* header = grid->horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        // Mapping each visual position to its logical column makes the rows follow the on-screen
        // order, even after the operator has moved columns.
        const int logical = header->logicalIndex(visual);
        if (logical < 0) continue;
        const int row = lvCol->rowCount();
        lvCol->insertRow(row);
        auto* shown = new QTableWidgetItem;
        shown->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        // A hidden section gives an unchecked row, a visible one a checked row.
        shown->setCheckState(header->isSectionHidden(logical) ? Qt::Unchecked : Qt::Checked);
        auto* title = new QTableWidgetItem(model->headerData(logical, Qt::Horizontal).toString());
        title->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        lvCol->setItem(row, 0, shown);
        lvCol->setItem(row, 1, title);
    }
}

void TfrmSetCol::ShowMe(QTableView* grid) {
    if (!grid) return;
    load(grid);
    // exec blocks until the operator saves or cancels.
    exec();
}

void TfrmSetCol::btnSaveClick() {
    // Answering No leaves the dialog open and the grid unchanged.
    if (!prompter().AskYesNo(QStringLiteral("确定要设置当前的列参数吗？"), kCaptionQuestion)) return;
    if (grid_ && grid_->model()) {
        const QAbstractItemModel* model = grid_->model();
        for (int row = 0; row < lvCol->rowCount(); ++row) {
            // Rows are matched to columns by trimmed header title, not by position. If columns 2
            // and 5 are both titled 金额, each of the two rows sets both columns, and the later
            // row's state is the one that stays.
            const QString caption = lvCol->item(row, 1)->text().trimmed();
            const bool shown = lvCol->item(row, 0)->checkState() == Qt::Checked;
            // The index c runs over the model's logical columns, which is what setColumnHidden
            // expects.
            for (int c = 0; c < model->columnCount(); ++c)
                if (model->headerData(c, Qt::Horizontal).toString().trimmed() == caption)
                    grid_->setColumnHidden(c, !shown);
        }
    }
    prompter().ShowInfo(QStringLiteral("设置成功。"), kCaptionInfo);
    // accept makes exec in ShowMe return Accepted.
    accept();
}

}  // namespace zv
