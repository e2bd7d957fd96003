/*
 * Implements the modal fee-item picker. The base class loads the fee-name grid from the fee picker
 * query, keyed on ID, and follows ZlFeeClass. On showing, the add button follows the fee module
 * right and the list reloads. choose takes the current row, or else the first listed row, and
 * either warns with the refusal text or stores the trimmed name and accepts. A reject clears the
 * name, so chooseFee returns an empty string after a cancel.
 */
#include "masterdata/ui/TfrmSelectFee.h"

#include "masterdata/FeeItems.h"
#include "masterdata/Pickers.h"
#include "masterdata/ui/TfrmEditBank.h"
#include "services/Permissions.h"
#include "services/Prompter.h"
#include "services/ui/DataGrid.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace zv {

using namespace masterdata;

namespace {

const QString kFeeModule = QStringLiteral("mmFeeClass");

}  // namespace

TfrmSelectFee::TfrmSelectFee(const PageContext& context, QWidget* parent)
    : TfrmSelectBase(context, QStringLiteral("frmSelectFee"), feePickerSelect(context.db->dialect()),
                     feePickerColumns(), QStringLiteral("ID"), QStringLiteral("ID"), parent) {
    followChanges({QStringLiteral("ZlFeeClass")});
    setWindowTitle(QStringLiteral("费用项目选择"));
    gdGrid->view()->setAccessibleName(windowTitle());
    gdGrid->view()->horizontalHeader()->setStretchLastSection(true);

    btnSelect = button(this, "btnSelect", QStringLiteral("选择(&S)"));
    btnClose = button(this, "btnClose", QStringLiteral("关闭(&C)"));
    BitBtn1 = button(this, "BitBtn1", QStringLiteral("增加费用"));
    connect(btnSelect, &QPushButton::clicked, this, &TfrmSelectFee::choose);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(BitBtn1, &QPushButton::clicked, this, &TfrmSelectFee::BitBtn1Click);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BitBtn1);
    buttons->addStretch(1);
    buttons->addWidget(btnSelect);
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(gdGrid, 1);
    layout->addLayout(buttons);
    resize(420, 420);

    // chooseFee reads FstrFeeName after exec whichever way the dialog closed, so clearing it here
    // keeps a cancel from returning a name.
    connect(this, &QDialog::rejected, this, [this] { FstrFeeName.clear(); });
}

void TfrmSelectFee::FormShow() {
    BitBtn1->setEnabled(permissions().moduleAllowed(kFeeModule));
    reload();
}

void TfrmSelectFee::reload() {
    load({}, pickerText::kFeesFailed);
}

void TfrmSelectFee::choose() {
    const int listed = model()->rowCount();
    int row = currentRow();
    // With no current row the first listed row is taken: for example, 3 rows and none current
    // gives row 0. An empty list keeps -1 and an empty name for feeChoiceRefusal to judge.
    if (row < 0 && listed > 0) row = 0;
    const QString name = row >= 0 ? model()->value(row, QStringLiteral("FeeName")).toString() : QString();
    if (const std::optional<QString> refusal = feeChoiceRefusal(listed, name)) {
        prompter().ShowWarning(*refusal, kCaptionWarning);
        return;
    }
    FstrFeeName = name.trimmed();
    accept();
}

void TfrmSelectFee::BitBtn1Click() {
    // The module right is tested again when clicked, not only through the enabled state FormShow
    // set.
    if (!BitBtn1->isEnabled() || !permissions().moduleAllowed(kFeeModule)) return;
    {
        TfrmEditFeeClass dialog(context(), this);
        dialog.AddRecord();
    }
    reload();
}

QString chooseFee(const PageContext& context, QWidget* parent) {
    TfrmSelectFee picker(context, parent);
    picker.exec();
    return picker.FstrFeeName;
}

}  // namespace zv
