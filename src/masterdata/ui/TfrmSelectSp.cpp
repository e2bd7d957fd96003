/*
 * Implements the modal goods picker. A class tree filters the goods grid, a key edit searches it,
 * and the base class keeps row marks in marking order. FormShow fills the tree and then lists
 * either the tree's selection or, for a scan, the scan filter. afterLayout hides the price columns
 * the bill type leaves out. choose turns the marked rows, or the current row alone, into
 * GoodsChoice values and lets goodsChoiceRefusal judge their stock before storing the code and the
 * choices. A reject clears both.
 */
#include "masterdata/ui/TfrmSelectSp.h"

#include "masterdata/Pickers.h"
#include "masterdata/ui/TfrmEditSp.h"
#include "masterdata/ui/TfrmZlSp.h"
#include "services/Permissions.h"
#include "services/Prompter.h"
#include "services/ui/ClassTree.h"
#include "services/ui/DataGrid.h"

#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace zv {

using namespace masterdata;

namespace {

const QString kGoodsModule = QStringLiteral("mmSpInfo");

}  // namespace

TfrmSelectSp::TfrmSelectSp(const PageContext& context, QWidget* parent)
    : TfrmSelectBase(context, QStringLiteral("frmSelectSp"), goodsPickerSelect(context.db->dialect()),
                     goodsPickerColumns(), QStringLiteral("SpCode"), QStringLiteral("SpCode"), parent) {
    followChanges({QStringLiteral("ZlSpInfo")});
    setWindowTitle(QStringLiteral("商品选择"));
    setToolTip(QStringLiteral("双击可选中商品信息"));

    tvClass = new QTreeWidget(this);
    tvClass->setObjectName(QStringLiteral("tvClass"));
    tvClass->setHeaderHidden(true);
    tvClass->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvClass->setAccessibleName(QStringLiteral("商品分类"));
    tvClass->setMinimumWidth(150);

    edtSpKey = new QLineEdit(this);
    edtSpKey->setObjectName(QStringLiteral("edtSpKey"));
    edtSpKey->setPlaceholderText(pickerText::kGoodsHint);
    edtSpKey->setAccessibleName(QStringLiteral("关键字"));
    watchSearchEdit(edtSpKey);

    gdGrid->DBGridEhSum(QStringLiteral("库存数量"));
    gdGrid->view()->setAccessibleName(windowTitle());

    btnSelect = button(this, "btnSelect", QStringLiteral("确定(&Y)"));
    btnOut = button(this, "btnOut", QStringLiteral("取消(&E)"));
    btnAddSp = button(this, "btnAddSp", QStringLiteral("新商品录入(&A)"));
    connect(btnSelect, &QPushButton::clicked, this, &TfrmSelectSp::choose);
    connect(btnOut, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnAddSp, &QPushButton::clicked, this, &TfrmSelectSp::btnAddSpClick);

    auto* right = new QWidget(this);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(edtSpKey);
    rightLayout->addWidget(gdGrid, 1);
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(tvClass);
    splitter->addWidget(right);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({180, 720});

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnAddSp);
    buttons->addStretch(1);
    buttons->addWidget(btnSelect);
    buttons->addWidget(btnOut);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addLayout(buttons);
    resize(1100, 600);

    // Marks in the order they are made; a new list starts without marks.
    keepMarks();
    connect(this, &QDialog::rejected, this, [this] {
        FstrSpCode.clear();
        chosen_.clear();
    });
}

QString TfrmSelectSp::ShowSpInfo(const QString& billType) {
    setBillType(billType);
    exec();
    return GetSpCode();
}

void TfrmSelectSp::FormShow() {
    btnAddSp->setEnabled(permissions().moduleAllowed(kGoodsModule));
    {
        // The tree's signals are blocked while it is filled, so filling it starts no listing; the
        // listing comes from the branch below.
        const QSignalBlocker quiet(tvClass);
        LoadClassTree(*context().db, QStringLiteral("ZlSpClass"), tvClass);
    }
    connect(tvClass, &QTreeWidget::currentItemChanged, this, [this] { classChanged(); });
    // A scan opening ignores the tree and lists only the scan filter. With no filter set, nothing
    // is loaded here.
    if (!bIsSnScan)
        classChanged();
    else if (scanFilter_)
        load(scanFilter_);
}

void TfrmSelectSp::afterLayout() {
    // priceColumnsFor decides from the bill type which reference prices show. A hidden column
    // stays in the model and only leaves the view.
    const PriceColumns shown = priceColumnsFor(FBillType);
    QTableView* view = gdGrid->view();
    view->setColumnHidden(model()->columnOf(QStringLiteral("SpPrice")), !shown.purchase);
    view->setColumnHidden(model()->columnOf(QStringLiteral("SpOutPrice")), !shown.sale);
}

void TfrmSelectSp::classChanged() {
    const QTreeWidgetItem* item = tvClass->currentItem();
    // No current node, or the root (which has no parent), lists every article in use. Any other
    // node lists its class and each class below it.
    if (!item || !item->parent())
        load(goodsInUse());
    else
        load(goodsInClasses(TfrmZlSp::classAndDescendants(item)));
}

void TfrmSelectSp::search() {
    const QString key = edtSpKey->text().trimmed();
    // A blank key keeps the list as it is rather than loading everything.
    if (key.isEmpty()) return;
    load(goodsSearch(key));
}

void TfrmSelectSp::gridEnter() {
    const QModelIndex current = gdGrid->view()->currentIndex();
    // The Select flag adds the current row to the selection without dropping the rows already
    // selected.
    if (current.isValid())
        gdGrid->view()->selectionModel()->select(current,
                                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

GoodsChoice TfrmSelectSp::rowChoice(int row) const {
    const SqlListModel* m = model();
    // Text fields are trimmed. Money fields are read as Money through the QVariant, and the class
    // is read as an int.
    const auto text = [&](const char* field) {
        return m->value(row, QLatin1String(field)).toString().trimmed();
    };
    const auto money = [&](const char* field) { return m->value(row, QLatin1String(field)).value<Money>(); };
    GoodsChoice g;
    g.code = m->keyAt(row);
    g.name = text("SpName");
    g.pinPai = text("SpPinPai");
    g.color = text("SpColor");
    g.kg = text("SpKg");
    g.sn = text("SpSn");
    g.spClass = m->value(row, QStringLiteral("SpClass")).toInt();
    g.dw = text("SpDw");
    g.price = money("SpPrice");
    g.outPrice = money("SpOutPrice");
    g.count = money("SpCount");
    g.cosPrice = money("SpCosPrice");
    g.low = money("SpLow");
    g.hi = money("SpHi");
    g.note = text("SpNote");
    g.state = text("SpState");
    return g;
}

void TfrmSelectSp::choose() {
    const int listed = model()->rowCount();
    int current = currentRow();
    // The current row falls back to the first mark's row, then to row 0. For example, with no
    // current row and marks {B, A}, B's row becomes current.
    if (current < 0 && !marks().isEmpty()) current = model()->rowOfKey(marks().first());
    if (current < 0 && listed > 0) current = 0;
    QList<GoodsChoice> rows;
    for (const QString& key : marks())
        if (const int r = model()->rowOfKey(key); r >= 0) rows << rowChoice(r);
    // Marks whose rows are no longer listed are skipped. When no marked row is listed, the current
    // row becomes the single choice.
    if (rows.isEmpty() && current >= 0) rows << rowChoice(current);
    QList<Money> stock;
    for (const GoodsChoice& g : std::as_const(rows)) stock << g.count;
    // The stock list holds each chosen row's count followed by the current row's count, so the
    // current row's stock is checked too whenever there is one.
    if (current >= 0) stock << rowChoice(current).count;
    if (const std::optional<QString> refusal =
            goodsChoiceRefusal(listed, FBillType, context().settings.NoOutStock, stock)) {
        prompter().ShowWarning(*refusal, kCaptionWarning);
        return;
    }
    // The returned code is the current row's even when several rows are marked; chosen_ carries
    // all of them in marking order.
    FstrSpCode = model()->keyAt(current);
    chosen_ = rows;
    accept();
}

void TfrmSelectSp::btnAddSpClick() {
    if (!btnAddSp->isEnabled() || !permissions().moduleAllowed(kGoodsModule)) return;
    {
        TfrmEditSp dialog(context(), this);
        dialog.AddRecord();
    }
    // After an add the list shows every article in use, not the class or search it showed before.
    load(goodsInUse());
}

QList<GoodsChoice> chooseGoods(const PageContext& context, QWidget* parent, const QString& billType) {
    TfrmSelectSp picker(context, parent);
    picker.ShowSpInfo(billType);
    return picker.chosenGoods();
}

}  // namespace zv
