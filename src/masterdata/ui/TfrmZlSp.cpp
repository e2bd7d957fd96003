/*
 * Builds the goods page by putting a class tree to the left of the base list page's grid, inside a
 * splitter. Choosing a node in the tree refilters the list to that class and every class below it.
 * The tree's context menu adds, renames and deletes classes through the shared class-tree helpers,
 * and each command then reloads the tree, which refilters the list once more. The record dialog
 * reads the tree's current node when it is created, so a new article starts in the chosen class.
 */
#include "masterdata/ui/TfrmZlSp.h"

#include "masterdata/Goods.h"
#include "masterdata/Recode.h"
#include "masterdata/ui/TfrmEditSp.h"
#include "services/Permissions.h"
#include "services/Prompter.h"
#include "services/SqlListModel.h"
#include "services/ui/ClassTree.h"
#include "services/ui/DataGrid.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace zv {

namespace {

// The tree is loaded from and edited in kClassTable; kGoodsTable is passed only to DeleteClass.
const QString kClassTable = QStringLiteral("ZlSpClass");
const QString kGoodsTable = QStringLiteral("ZlSpInfo");
const QString kNotYet = QStringLiteral("该功能尚未提供。");

// Pre-order walk: the node's own key first, then each child's whole subtree in turn. A class 3
// with children 5 (which has child 7) and 6 gives 3, 5, 7, 6.
void collectClasses(const QTreeWidgetItem* item, QList<int>& out) {
    out << noteOf(item).MainKey;
    for (int i = 0; i < item->childCount(); ++i) collectClasses(item->child(i), out);
}

}  // namespace

TfrmZlSp::TfrmZlSp(const PageContext& context, QWidget* parent)
    : TfrmBaseBaseInfoLeftManager(goodsListPage(), context, parent) {
    // A new article starts in the class chosen in the tree.
    setRecordDialog([this, ctx = context](QWidget* p) {
        // The factory runs each time a record dialog is needed, so it reads the tree's current
        // node at that moment rather than at construction; the root (no parent) proposes no class.
        auto* dialog = new TfrmEditSp(ctx, p);
        const QTreeWidgetItem* item = tvClass->currentItem();
        if (item && item->parent()) dialog->setProposedClass(noteOf(item).MainKey);
        return dialog;
    });

    // Import comes with the spreadsheet import; until then the button is shown but does nothing.
    btnPrint->setVisible(true);
    btnPrint->setText(QStringLiteral("导入"));
    btnPrint->setIconText(QStringLiteral("导入"));
    btnPrint->setEnabled(false);
    btnPrint->setToolTip(kNotYet);

    tvClass = new QTreeWidget(this);
    tvClass->setObjectName(QStringLiteral("tvClass"));
    tvClass->setHeaderHidden(true);
    tvClass->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvClass->setToolTip(QStringLiteral("右键可进行类别的操作：新增、修改等"));
    tvClass->setAccessibleName(QStringLiteral("商品分类"));
    tvClass->setMinimumWidth(160);

    pmClass = new QMenu(this);
    pmClass->setObjectName(QStringLiteral("pmClass"));
    // Creates one named menu action wired to a member slot; the caller stores the returned pointer
    // in the field of the same name.
    const auto item = [this](const char* name, const QString& caption, void (TfrmZlSp::*slot)()) {
        QAction* a = pmClass->addAction(caption);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    N20 = item("N20", QStringLiteral("刷新商品分类"), &TfrmZlSp::N20Click);
    pmClass->addSeparator();
    N16 = item("N16", QStringLiteral("新增同级类别"), &TfrmZlSp::N16Click);
    N18 = item("N18", QStringLiteral("新增下级类别"), &TfrmZlSp::N18Click);
    N19 = item("N19", QStringLiteral("修改商品类别"), &TfrmZlSp::N19Click);
    N17 = item("N17", QStringLiteral("删除商品类别"), &TfrmZlSp::N17Click);
    // For a scroll area the requested position is in viewport coordinates, hence the mapping
    // through viewport() before popup.
    tvClass->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tvClass, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { pmClass->popup(tvClass->viewport()->mapToGlobal(at)); });
    // Every change of current node refilters the list; reloadTree blocks this signal while
    // rebuilding and calls classChanged once itself.
    connect(tvClass, &QTreeWidget::currentItemChanged, this, [this] { classChanged(); });

    BitBtn1 = new QPushButton(QStringLiteral("生成拼音简码"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("打印条码标签"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setEnabled(false);
    BitBtn2->setToolTip(kNotYet);
    for (QPushButton* b : {BitBtn1, BitBtn2}) b->setAutoDefault(false);
    connect(BitBtn1, &QPushButton::clicked, this, &TfrmZlSp::BitBtn1Click);

    // The search bar gets the two buttons at its right end; the grid moves into a splitter beside the
    // tree.
    if (auto* row = qobject_cast<QHBoxLayout*>(btnSearch->parentWidget()->layout())) {
        row->addWidget(BitBtn1);
        row->addWidget(BitBtn2);
    }
    // The grid's index in the body layout is read before removal so that the splitter takes the
    // same slot, with stretch 1 so it fills the remaining height.
    const int gridAt = body()->indexOf(DBGrid);
    body()->removeWidget(DBGrid);
    splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("splitter"));
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(tvClass);
    splitter->addWidget(DBGrid);
    // Only the grid grows when the page widens; 200 and 800 are the starting widths of tree and
    // grid.
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({200, 800});
    body()->insertWidget(gridAt, splitter, 1);
}

QList<int> TfrmZlSp::classAndDescendants(const QTreeWidgetItem* item) {
    QList<int> ids;
    // No node or the root gives an empty list; classChanged treats the root separately and lists
    // all goods.
    if (!item || !item->parent()) return ids;
    collectClasses(item, ids);
    return ids;
}

void TfrmZlSp::LoadData() {
    reloadTree();
}

void TfrmZlSp::reloadTree() {
    {
        // The blocker ends at the closing brace, so the rebuild emits no currentItemChanged per
        // item and the list is refiltered exactly once below.
        const QSignalBlocker quiet(tvClass);
        LoadClassTree(*context().db, kClassTable, tvClass);
    }
    classChanged();
}

void TfrmZlSp::classChanged() {
    QTreeWidgetItem* item = tvClass->currentItem();
    // No current node, or the root: the list is shown unfiltered.
    if (!item || !item->parent()) {
        RefreshRecord();
        return;
    }
    const QList<int> ids = classAndDescendants(item);
    // Restricts SpClass to the node's class and all its descendants, e.g. 3, 5, 7, 6 in the
    // example above.
    RefreshRecord([ids](Select& s) { s.in(QStringLiteral("SpClass"), ids); });
}

void TfrmZlSp::N20Click() {
    reloadTree();
}

// Each class command edits the class table through the tree, then reloads the tree so that the
// list follows whatever node is current afterwards.
void TfrmZlSp::N16Click() {
    AddSameLevelClass(*context().db, kClassTable, tvClass);
    reloadTree();
}

void TfrmZlSp::N18Click() {
    AddSubClass(*context().db, kClassTable, tvClass);
    reloadTree();
}

void TfrmZlSp::N19Click() {
    RenameClass(*context().db, kClassTable, tvClass);
    reloadTree();
}

void TfrmZlSp::N17Click() {
    // Answering no returns before anything is deleted or reloaded.
    if (!prompter().AskYesNo(QStringLiteral("确定要删除选中的分类吗？"), kCaptionQuestion)) return;
    DeleteClass(*context().db, kClassTable, kGoodsTable, tvClass);
    reloadTree();
}

void TfrmZlSp::BitBtn1Click() {
    recodeShown(masterdata::RecodeSet::Goods, masterdata::goodsText::kNoRecord,
                masterdata::goodsText::kRightWithheld);
}

}  // namespace zv
