/*
 * Builds the four goods trade entry forms on TfrmBaseBillInput. The constructor adds an editable
 * settlement-method box, the order number, and four bottom boxes for quantity, amount, discount
 * and the amount due. The discount box is the one total box given a validator and an edit handler;
 * each edit copies its text into flow_->header.discountText and redraws the totals at once.
 * showTotals fills the other three boxes from flow_->totals() and flow_->due(). showHeader and
 * readHeader move the settlement method, order number and discount text between the widgets and
 * flow_->header.
 */
#include "bills/ui/TfrmTradeBillInput.h"

#include "masterdata/Pickers.h"
#include "services/Error.h"
#include "services/Prompter.h"
#include "services/ui/ChooserBox.h"
#include "services/ui/RefillingComboBox.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSqlQuery>
#include <QTableWidget>
#include <QToolButton>

namespace zv::bills {

TfrmTradeBillInput::TfrmTradeBillInput(const BillContext& context, const EntryKind& kind, QWidget* parent)
    : TfrmBaseBillInput(context, kind, parent) {
    auto* moneyTypes = new RefillingComboBox(this);
    moneyTypes->setRefill([this] { fillMoneyTypes(); });
    cbbMoneyType = moneyTypes;
    cbbMoneyType->setObjectName(QStringLiteral("cbbMoneyType"));
    cbbMoneyType->setEditable(true);
    addHeaderField(QStringLiteral("结算方式"), cbbMoneyType, 1, 2);
    edtDBillCode = new QLineEdit(this);
    edtDBillCode->setObjectName(QStringLiteral("edtDBillCode"));
    addHeaderField(QStringLiteral("订货单号"), edtDBillCode, 2, 0);

    // The totals on the bottom panel.
    edtQty = addTotalBox("edtQty", QStringLiteral("合计数量"));
    edtMoney = addTotalBox("edtMoney", QStringLiteral("合计金额"));
    edtYhMoney = addTotalBox("edtYhMoney", QStringLiteral("优惠金额"), true);
    edtGetPay = addTotalBox("edtGetPay", kind.totalLabel);
    // Only digits, dots and minus signs get through, in any order and number, so text such as
    // 1.2.3, or an empty box, passes the validator.
    edtYhMoney->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.\\-]*")), edtYhMoney));

    connect(edtYhMoney, &QLineEdit::textEdited, this, [this] {
        // The text goes into the header before showTotals runs, so the totals are redrawn on each
        // keystroke rather than only when the header is read.
        flow_->header.discountText = edtYhMoney->text();
        flow_->changed();
        showTotals();
    });
    connect(edtDBillCode, &QLineEdit::textEdited, this, [this] { flow_->changed(); });
    connect(cbbMoneyType, &QComboBox::currentTextChanged, this, [this] {
        // Text changes made while the form is not visible do not mark the bill changed.
        if (isVisible()) flow_->changed();
    });
    fillMoneyTypes();
}

void TfrmTradeBillInput::fillMoneyTypes() {
    const QString typed = cbbMoneyType->currentText();
    QStringList types;
    try {
        QSqlQuery q = ctx_.db->exec(QStringLiteral("SELECT MoneyType FROM ZlMoneyType ORDER BY MoneyType"));
        while (q.next()) types << q.value(0).toString().trimmed();
    } catch (const Error& e) {
        prompter().ShowError(e.message(), kCaptionError);
    }
    const QSignalBlocker quiet(cbbMoneyType);
    cbbMoneyType->clear();
    cbbMoneyType->addItems(types);
    // setCurrentText keeps the text typed before the refill even when the table lacks it, since
    // the box is editable.
    cbbMoneyType->setCurrentText(typed);
}

QList<QWidget*> TfrmTradeBillInput::enterChain() const {
    return {edtEmp, edtCustomName, cbbMoneyType, edtDBillCode, edtFpCode, edtRemark};
}

QList<QWidget*> TfrmTradeBillInput::bottomFields() const {
    return {edtQty, edtMoney, edtYhMoney, edtGetPay};
}

void TfrmTradeBillInput::showHeader() {
    TfrmBaseBillInput::showHeader();
    const EntryHeader& h = flow_->header;
    {
        const QSignalBlocker quiet(cbbMoneyType);
        // Signals are blocked so that showing the stored method does not count as an edit.
        cbbMoneyType->setCurrentText(h.moneyType);
    }
    edtDBillCode->setText(h.orderCode);
    edtYhMoney->setText(h.discountText);
}

void TfrmTradeBillInput::readHeader() {
    TfrmBaseBillInput::readHeader();
    EntryHeader& h = flow_->header;
    h.moneyType = cbbMoneyType->currentText();
    h.orderCode = edtDBillCode->text();
    h.discountText = edtYhMoney->text();
}

void TfrmTradeBillInput::showTotals() {
    const EntryFormats& f = flow_->formats();
    // A total beyond the range of amounts shows empty while typing; the save names what is too large.
    try {
        const EntryGrid::Totals t = flow_->totals();
        edtQty->setText(t.quantity.format(f.count));
        edtMoney->setText(t.money.format(f.money));
    } catch (const MoneyError&) {
        edtQty->clear();
        edtMoney->clear();
    }
    try {
        edtGetPay->setText(flow_->due().format(f.money));
    } catch (const MoneyError&) {
        edtGetPay->clear();
    }
}

void TfrmTradeBillInput::setHeaderEditable(bool on) {
    TfrmBaseBillInput::setHeaderEditable(on);
    cbbMoneyType->setEnabled(on);
    edtDBillCode->setReadOnly(!on);
    edtYhMoney->setReadOnly(!on);
}

void TfrmTradeBillInput::focusDiscount() {
    edtYhMoney->setFocus();
    // The text is selected so that typing replaces the discount rather than adding to it.
    edtYhMoney->selectAll();
}

namespace {
const EntryKind& kindOf(const char* code) {
    return *entryKind(QString::fromLatin1(code));
}
}  // namespace

TfrmCKJHBill::TfrmCKJHBill(const BillContext& context, QWidget* parent)
    : TfrmTradeBillInput(context, kindOf("CKJH"), parent) {}
TfrmCKTHBill::TfrmCKTHBill(const BillContext& context, QWidget* parent)
    : TfrmTradeBillInput(context, kindOf("CKTH"), parent) {}
TfrmSXCHBill::TfrmSXCHBill(const BillContext& context, QWidget* parent)
    : TfrmTradeBillInput(context, kindOf("SXCH"), parent) {}
TfrmSXTHBill::TfrmSXTHBill(const BillContext& context, QWidget* parent)
    : TfrmTradeBillInput(context, kindOf("SXTH"), parent) {}

}  // namespace zv::bills
