/*
 * Builds the receipt and payment entry forms on TfrmBaseBillInput. The constructor adds the fund
 * account, a read-only advance-balance box with its check box, and one total box. The settlement
 * side is looked up from the kind's code; it decides both the widget names and which of the
 * partner's balances is shown. pickLines reads the header first so the partner is current, then
 * opens the open-bill picker for that partner and fills the grid from the chosen bills.
 * partnerMayChange guards the grid lines when the partner is switched.
 */
#include "bills/ui/TfrmSettleBillInput.h"

#include "bills/EntrySettlement.h"
#include "bills/ui/FundAccountBox.h"
#include "bills/ui/TfrmSelectBill.h"
#include "services/Error.h"
#include "services/Prompter.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>

namespace zv::bills {

namespace {

const QString kClearLines = QStringLiteral("更换往来单位将清除表格中已选择的业务单据，是否继续？");

const schema::SettlementSide& sideOf(const EntryKind& kind) {
    return *schema::settlementSide(kind.code);
}

// "edtYs" and "btnYsMoney" on the receipt, "edtYf" and "btnYfMoney" on the payment.
QString advanceName(const EntryKind& kind, const char* prefix, const char* suffix) {
    // Joins the prefix, the first two characters of the side's advanceColumn, and the suffix. An
    // advanceColumn of YsMoney with "btn" and "Money" gives btnYsMoney.
    return QLatin1String(prefix) + sideOf(kind).advanceColumn.left(2) + QLatin1String(suffix);
}

}  // namespace

TfrmSettleBillInput::TfrmSettleBillInput(const BillContext& context, const EntryKind& kind, QWidget* parent)
    : TfrmBaseBillInput(context, kind, parent) {
    cbbBank = new FundAccountBox(ctx_.db, this);
    cbbBank->setObjectName(QStringLiteral("cbbBank"));
    addHeaderField(kind.accountLabel, cbbBank, 1, 2);

    edtAdvance = new QLineEdit(QStringLiteral("0"), this);
    edtAdvance->setObjectName(advanceName(kind, "edt", ""));
    edtAdvance->setReadOnly(true);
    edtAdvance->setAlignment(Qt::AlignRight);
    addHeaderField(kind.advanceLabel, edtAdvance, 2, 0);
    btnAdvance = new QCheckBox(kind.advanceCheck, this);
    btnAdvance->setObjectName(advanceName(kind, "btn", "Money"));
    headerGrid()->addWidget(btnAdvance, 2, 2, 1, 4);

    edtMoney = addTotalBox("edtMoney", kind.totalLabel);

    strGrid->setToolTip(QStringLiteral("在业务单号栏按回车或双击可选择待结算的业务单据"));
    connect(cbbBank, &QComboBox::activated, this, [this] { flow_->changed(); });
    connect(btnAdvance, &QCheckBox::toggled, this, [this] {
        // Toggles made while the form is not visible do not mark the bill changed.
        if (isVisible()) flow_->changed();
    });
}

int TfrmSettleBillInput::pickLines() {
    // readHeader runs first, so flow_->header.partner holds what the header shows now rather than
    // the last stored value.
    readHeader();
    const EntryPartner& partner = flow_->header.partner;
    if (partner.isEmpty()) {
        prompter().ShowWarning(kind_->selectNoPartner, kCaptionWarning);
        return 0;
    }
    QList<OpenBill> chosen;
    // Any std::exception from the picker is shown as an error and nothing is filled.
    try {
        chosen = chooseOpenBills(pageContext(), sideOf(*kind_), partner.code, this);
    } catch (const std::exception& e) {
        prompter().ShowError(errorText(e), kCaptionError);
        return 0;
    }
    if (chosen.isEmpty()) return 0;
    // The grid's current row is zero-based and fillFromBills takes a one-based row: no current row
    // gives 1, row 2 gives 3.
    const int current = strGrid->currentRow() < 0 ? 1 : strGrid->currentRow() + 1;
    const GridFill f = fillFromBills(flow_->grid, chosen, current, flow_->formats());
    if (!f.warning.isEmpty()) prompter().ShowWarning(f.warning, kCaptionWarning);
    if (f.row == 0) return 0;
    flow_->changed();
    refresh();
    editCell(f.row, kind_->amountColumn);
    return f.row;
}

bool TfrmSettleBillInput::partnerMayChange(const QString& code) {
    // The change is allowed without a question when the code is the same as the stored one
    // (compared after trimming it) or when there are no goods rows.
    if (code == flow_->header.partner.code.trimmed() || flow_->grid.goodsRows().isEmpty()) return true;
    if (!prompter().AskYesNo(kClearLines, kCaptionQuestion)) return false;
    // Declining keeps both the old partner and the lines; accepting clears every grid line before
    // the change goes ahead.
    flow_->grid.clear();
    return true;
}

void TfrmSettleBillInput::showHeader() {
    TfrmBaseBillInput::showHeader();
    const EntryHeader& h = flow_->header;
    {
        // The stored account, and the others to choose from by the keyboard.
        const QSignalBlocker quiet(cbbBank);
        cbbBank->setAccount(h.account);
        cbbBank->reload();
    }
    // A side whose advanceColumn is YsMoney shows the partner's ysMoney; any other side shows
    // yfMoney.
    const Money balance =
        sideOf(*kind_).advanceColumn == QLatin1String("YsMoney") ? h.partner.ysMoney : h.partner.yfMoney;
    edtAdvance->setText(balance.format(flow_->formats().money));
    // The check box is set with its signals blocked, so loading a bill does not raise a change.
    const QSignalBlocker quiet(btnAdvance);
    btnAdvance->setChecked(h.fromAdvance);
}

void TfrmSettleBillInput::readHeader() {
    TfrmBaseBillInput::readHeader();
    EntryHeader& h = flow_->header;
    h.account = cbbBank->account();
    h.fromAdvance = btnAdvance->isChecked();
}

void TfrmSettleBillInput::showTotals() {
    try {
        edtMoney->setText(flow_->totals().money.format(flow_->formats().money));
    } catch (const MoneyError&) {
        edtMoney->clear();
    }
}

void TfrmSettleBillInput::setHeaderEditable(bool on) {
    TfrmBaseBillInput::setHeaderEditable(on);
    cbbBank->setEnabled(on);
    btnAdvance->setEnabled(on);
}

void TfrmSettleBillInput::focusAccount() {
    cbbBank->setFocus();
}

void TfrmSettleBillInput::focusAdvance() {
    btnAdvance->setFocus();
}

QList<QWidget*> TfrmSettleBillInput::enterChain() const {
    return {edtEmp, edtCustomName, cbbBank, btnAdvance, edtRemark};
}

QList<QWidget*> TfrmSettleBillInput::bottomFields() const {
    return {edtMoney};
}

namespace {
const EntryKind& kindOf(const char* code) {
    return *entryKind(QString::fromLatin1(code));
}
}  // namespace

TfrmSXSKBill::TfrmSXSKBill(const BillContext& context, QWidget* parent)
    : TfrmSettleBillInput(context, kindOf("SXSK"), parent) {}
TfrmJHFKBill::TfrmJHFKBill(const BillContext& context, QWidget* parent)
    : TfrmSettleBillInput(context, kindOf("JHFK"), parent) {}

}  // namespace zv::bills
