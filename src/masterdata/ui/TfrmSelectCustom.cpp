/*
 * Picks a partner. The base's model lists partners keyed and ordered by CusCode, and it reloads
 * when ZlCustom changes are committed. The fixed type tree selects which partners loadNode lists,
 * the keyword edit searches, and choose() reads the current row into a PartnerChoice that includes
 * both advance balances. The add button opens addDialog_ and then reloads. It is enabled only with
 * a dialog and the partner module's permission, and both are checked again on click. choosePartner
 * builds the picker, runs it modally and returns its choice.
 */
#include "masterdata/ui/TfrmSelectCustom.h"

#include "masterdata/ui/TfrmEditCustom.h"

#include "masterdata/Partners.h"
#include "masterdata/Pickers.h"
#include "services/Permissions.h"
#include "services/Prompter.h"
#include "services/ui/DataGrid.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace zv {

using namespace masterdata;

TfrmSelectCustom::TfrmSelectCustom(const PageContext& context, QWidget* parent)
    : TfrmSelectBase(context, QStringLiteral("frmSelectCustom"), partnerPickerSelect(context.db->dialect()),
                     partnerPickerColumns(), QStringLiteral("CusCode"), QStringLiteral("CusCode"), parent) {
    followChanges({QStringLiteral("ZlCustom")});
    setWindowTitle(QStringLiteral("往来单位选择"));
    // "新客户供应商录入(&A)" opens the partner dialog in add mode unless the caller sets another.
    addDialog_ = [context](QWidget* p) {
        TfrmEditCustom dialog(context, p);
        dialog.AddRecord();
    };
    setToolTip(QStringLiteral("双击可选中往来单位信息"));

    tvClass = new QTreeWidget(this);
    tvClass->setObjectName(QStringLiteral("tvClass"));
    tvClass->setHeaderHidden(true);
    tvClass->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvClass->setAccessibleName(QStringLiteral("往来单位类型"));
    tvClass->setMinimumWidth(130);
    // loadNode passes a node's text to partnersOfNode, so these four captions are what select the
    // partner type.
    auto* root = new QTreeWidgetItem(tvClass, {pickerText::kAllPartners});
    for (const QString& node : {pickerText::kCustomers, pickerText::kSuppliers, pickerText::kOthers})
        new QTreeWidgetItem(root, {node});

    edtCustom = new QLineEdit(this);
    edtCustom->setObjectName(QStringLiteral("edtCustom"));
    edtCustom->setPlaceholderText(pickerText::kPartnerHint);
    edtCustom->setAccessibleName(QStringLiteral("关键字"));
    watchSearchEdit(edtCustom);
    gdGrid->view()->setAccessibleName(windowTitle());

    btnSelect = button(this, "btnSelect", QStringLiteral("确定(&Y)"));
    btnAddUnit = button(this, "btnAddUnit", QStringLiteral("新客户供应商录入(&A)"));
    btnClose = button(this, "btnClose", QStringLiteral("取消(&C)"));
    // Stays disabled until FormShow's updateAddButton has checked the dialog and the permission.
    btnAddUnit->setEnabled(false);
    connect(btnSelect, &QPushButton::clicked, this, &TfrmSelectCustom::choose);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnAddUnit, &QPushButton::clicked, this, &TfrmSelectCustom::btnAddUnitClick);

    auto* right = new QWidget(this);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(edtCustom);
    rightLayout->addWidget(gdGrid, 1);
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(tvClass);
    splitter->addWidget(right);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({150, 750});

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnAddUnit);
    buttons->addStretch(1);
    buttons->addWidget(btnSelect);
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addLayout(buttons);
    resize(1000, 520);

    // Esc and 取消 both reject, which clears any earlier choice so choice() returns nullopt.
    connect(this, &QDialog::rejected, this, [this] { choice_.reset(); });
}

void TfrmSelectCustom::setAddDialog(AddRecordDialog dialog) {
    addDialog_ = std::move(dialog);
    updateAddButton();
}

void TfrmSelectCustom::updateAddButton() {
    // Needs both a non-empty dialog and the module permission; missing either one disables the
    // button.
    btnAddUnit->setEnabled(addDialog_ && permissions().moduleAllowed(PartnerService::kModule));
}

void TfrmSelectCustom::FormShow() {
    updateAddButton();
    // The first list is for the empty node text. The tree's signal is connected only after this
    // load, so setting up the tree does not trigger loads.
    loadNode(QString());
    tvClass->expandAll();
    connect(tvClass, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item) { loadNode(item ? item->text(0) : QString()); });
}

void TfrmSelectCustom::loadNode(const QString& nodeText) {
    load(partnersOfNode(nodeText), pickerText::kPartnersFailed);
}

void TfrmSelectCustom::search() {
    const QString key = edtCustom->text().trimmed();
    // An empty key leaves the list as it is. No prefix is passed, so a failure shows only the
    // database's text.
    if (key.isEmpty()) return;
    load(partnerSearch(key));
}

void TfrmSelectCustom::choose() {
    const int listed = model()->rowCount();
    // An empty list warns and leaves the picker open.
    if (listed == 0) {
        prompter().ShowWarning(pickerText::kNoPartner, kCaptionWarning);
        return;
    }
    int row = currentRow();
    // When rows exist but none is current, the first row is chosen. row is a model row, as keyAt
    // and value need.
    if (row < 0) row = 0;
    PartnerChoice c;
    c.code = model()->keyAt(row);
    c.name = model()->value(row, QStringLiteral("CusName")).toString().trimmed();
    c.ysMoney = model()->value(row, QStringLiteral("YsMoney")).value<Money>();
    c.yfMoney = model()->value(row, QStringLiteral("YfMoney")).value<Money>();
    choice_ = c;
    accept();
}

void TfrmSelectCustom::btnAddUnitClick() {
    // A click is ignored without a dialog or permission, matching the button's enabled state.
    if (!addDialog_ || !permissions().moduleAllowed(PartnerService::kModule)) return;
    addDialog_(this);
    // Reloads with the empty node text whatever tree node is current, so a partner just added
    // shows up.
    loadNode(QString());
}

std::optional<PartnerChoice> choosePartner(const PageContext& context, QWidget* parent,
                                           const AddRecordDialog& addDialog) {
    TfrmSelectCustom picker(context, parent);
    // Only a non-empty addDialog replaces the default partner dialog. An empty one keeps the
    // default, unlike setAddDialog({}), which would disable the button.
    if (addDialog) picker.setAddDialog(addDialog);
    picker.exec();
    // exec's result is not needed: choice_ is set only by choose() just before accept, and it is
    // cleared on reject.
    return picker.choice();
}

}  // namespace zv
