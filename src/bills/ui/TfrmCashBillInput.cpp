/*
 * Builds the daily income and expense entry forms on TfrmBaseBillInput. The constructor adds a
 * fund-account box and a summary line to the header, adds one total box, and connects edits in
 * both header widgets to flow_->changed(). The overrides move data between these widgets and
 * flow_->header: showHeader fills the widgets and readHeader writes them back. showTotals formats
 * flow_->totals() into the total box. Fee lines come from the fee picker through pickLines, which
 * fills the grid and opens the amount cell for typing.
 */
#include "bills/ui/TfrmCashBillInput.h"

#include "bills/ui/FundAccountBox.h"
#include "masterdata/ui/TfrmSelectFee.h"
#include "services/Prompter.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>

namespace zv::bills {

TfrmCashBillInput::TfrmCashBillInput(const BillContext& context, const EntryKind& kind, QWidget* parent)
    : TfrmBaseBillInput(context, kind, parent) {
    // Only the SRDJ code gets edtSRNote; every other code, ZCDJ included, gets edtZCNote.
    edtRemark->setObjectName(kind.code == QLatin1String("SRDJ") ? QStringLiteral("edtSRNote")
                                                                : QStringLiteral("edtZCNote"));
    cbbBank = new FundAccountBox(ctx_.db, this);
    cbbBank->setObjectName(QStringLiteral("cbbBank"));
    addHeaderField(kind.accountLabel, cbbBank, 1, 0, 2);
    edtSummary = new QLineEdit(this);
    edtSummary->setObjectName(QStringLiteral("edtRemark"));
    addHeaderField(kind.summaryLabel, edtSummary, 4, 0, 3);

    edtMoney = addTotalBox("edtMoney", kind.totalLabel);

    strGrid->setToolTip(QStringLiteral("在费用项目栏按回车或双击选择费用项目"));
    connect(cbbBank, &QComboBox::activated, this, [this] { flow_->changed(); });
    connect(edtSummary, &QLineEdit::textEdited, this, [this] { flow_->changed(); });
    edtSummary->installEventFilter(this);
}

int TfrmCashBillInput::pickLines() {
    const QString name = chooseFee(pageContext(), this);
    if (name.trimmed().isEmpty()) return 0;
    // The grid's current row is zero-based while fillFeeLine takes a one-based row: no current row
    // gives 1, row 0 gives 1, row 4 gives 5.
    const int current = strGrid->currentRow() < 0 ? 1 : strGrid->currentRow() + 1;
    const GridFill f = fillFeeLine(flow_->grid, name, current);
    if (!f.warning.isEmpty()) prompter().ShowWarning(f.warning, kCaptionWarning);
    // The warning is shown before this check, so it still appears when row 0 means no line was
    // placed. In that case nothing is marked changed.
    if (f.row == 0) return 0;
    flow_->changed();
    refresh();
    editCell(f.row, kind_->amountColumn);
    return f.row;
}

void TfrmCashBillInput::showHeader() {
    TfrmBaseBillInput::showHeader();
    const EntryHeader& h = flow_->header;
    {
        // Signals are blocked while the stored account is set and the list reloaded, so filling
        // the header raises no change notice.
        const QSignalBlocker quiet(cbbBank);
        cbbBank->setAccount(h.account);
        cbbBank->reload();
    }
    edtSummary->setText(h.summary);
}

void TfrmCashBillInput::readHeader() {
    TfrmBaseBillInput::readHeader();
    flow_->header.account = cbbBank->account();
    flow_->header.summary = edtSummary->text();
}

void TfrmCashBillInput::showTotals() {
    try {
        edtMoney->setText(flow_->totals().money.format(flow_->formats().money));
    } catch (const MoneyError&) {
        edtMoney->clear();
    }
}

void TfrmCashBillInput::setHeaderEditable(bool on) {
    TfrmBaseBillInput::setHeaderEditable(on);
    cbbBank->setEnabled(on);
    edtSummary->setReadOnly(!on);
}

void TfrmCashBillInput::focusAccount() {
    cbbBank->setFocus();
}

QList<QWidget*> TfrmCashBillInput::enterChain() const {
    return {edtEmp, cbbBank, edtRemark, edtSummary};
}

QList<QWidget*> TfrmCashBillInput::bottomFields() const {
    return {edtMoney};
}

namespace {
const EntryKind& kindOf(const char* code) {
    return *entryKind(QString::fromLatin1(code));
}
}  // namespace

TfrmSRDJBill::TfrmSRDJBill(const BillContext& context, QWidget* parent)
    : TfrmCashBillInput(context, kindOf("SRDJ"), parent) {}
TfrmZCDJBill::TfrmZCDJBill(const BillContext& context, QWidget* parent)
    : TfrmCashBillInput(context, kindOf("ZCDJ"), parent) {}

}  // namespace zv::bills
