/*
 * Builds the other stock-in, stock-out and stock-take entry forms on TfrmBaseBillInput. Which
 * widgets exist depends on the kind. A movement-type box is built only when kind.typeLabel is
 * non-empty, and the quantity and amount boxes only when kind.showsTotals holds, so later methods
 * check cbbType or edtQty for null before use. The type box is filled from ZlInOutType at
 * construction and again whenever RefillingComboBox asks for a refill. showHeader and readHeader
 * move the type and the summary between the widgets and flow_->header.
 */
#include "bills/ui/TfrmStockBillInput.h"

#include "services/Error.h"
#include "services/Prompter.h"
#include "services/ui/RefillingComboBox.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSqlQuery>

namespace zv::bills {

TfrmStockBillInput::TfrmStockBillInput(const BillContext& context, const EntryKind& kind, QWidget* parent)
    : TfrmBaseBillInput(context, kind, parent) {
    // The summary keeps its place; the kind's own names: edtNote for it, edtRemark for the second remark.
    edtRemark->setObjectName(QStringLiteral("edtNote"));
    if (!kind.typeLabel.isEmpty()) {
        auto* types = new RefillingComboBox(this);
        types->setRefill([this] { fillTypes(); });
        cbbType = types;
        // SPRK gets cbbRkType; every other kind with a type label gets cbbCkType.
        cbbType->setObjectName(kind.code == QLatin1String("SPRK") ? QStringLiteral("cbbRkType")
                                                                  : QStringLiteral("cbbCkType"));
        cbbType->setEditable(false);
        cbbType->setMinimumWidth(160);
        addHeaderField(kind.typeLabel, cbbType, 1, 0);
        connect(cbbType, &QComboBox::activated, this, [this] { flow_->changed(); });
    }
    edtSummary = new QLineEdit(this);
    edtSummary->setObjectName(QStringLiteral("edtRemark"));
    addHeaderField(kind.summaryLabel, edtSummary, 4, 0, 3);

    if (kind.showsTotals) {
        edtQty = addTotalBox("edtQty", QStringLiteral("单据数量"));
        edtMoney = addTotalBox("edtMoney", QStringLiteral("单据金额"));
    }

    connect(edtSummary, &QLineEdit::textEdited, this, [this] { flow_->changed(); });
    edtSummary->installEventFilter(this);
    fillTypes();
}

void TfrmStockBillInput::fillTypes() {
    if (!cbbType) return;
    // The current text is read before the box is cleared, so the choice survives the reload.
    const QString chosen = cbbType->currentText();
    QStringList types;
    try {
        QSqlQuery q = ctx_.db->exec(QStringLiteral("SELECT ClassName FROM ZlInOutType ORDER BY ClassName"));
        while (q.next()) types << q.value(0).toString().trimmed();
    } catch (const Error& e) {
        prompter().ShowError(e.message(), kCaptionError);
        // On a failed query the box is left as it was, so a read error does not empty the list.
        return;
    }
    const QSignalBlocker quiet(cbbType);
    cbbType->clear();
    cbbType->addItems(types);
    // A stored type since removed from the list still shows as the bill names it.
    if (!chosen.isEmpty() && !types.contains(chosen)) cbbType->insertItem(0, chosen);
    // findText gives -1 for an empty choice, which leaves nothing selected. A kept type that was
    // inserted at index 0 above is found there.
    cbbType->setCurrentIndex(cbbType->findText(chosen));
}

void TfrmStockBillInput::showHeader() {
    TfrmBaseBillInput::showHeader();
    const EntryHeader& h = flow_->header;
    edtSummary->setText(h.summary);
    if (!cbbType) return;
    {
        const QSignalBlocker quiet(cbbType);
        fillTypes();
        // This repeats the keep-the-stored-type step of fillTypes, but for the bill's own type
        // rather than the previous choice.
        if (!h.inOutType.trimmed().isEmpty() && cbbType->findText(h.inOutType.trimmed()) < 0)
            cbbType->insertItem(0, h.inOutType.trimmed());
        // An empty type selects index -1, so the box shows nothing rather than the first entry of
        // the table.
        cbbType->setCurrentIndex(h.inOutType.trimmed().isEmpty() ? -1
                                                                 : cbbType->findText(h.inOutType.trimmed()));
    }
    edtSummary->setText(h.summary);
}

void TfrmStockBillInput::readHeader() {
    TfrmBaseBillInput::readHeader();
    // With no type box, or with nothing selected, the header stores an empty type rather than the
    // box's text.
    flow_->header.inOutType = !cbbType || cbbType->currentIndex() < 0 ? QString() : cbbType->currentText();
    flow_->header.summary = edtSummary->text();
}

void TfrmStockBillInput::showTotals() {
    // Kinds without totals have no total boxes, so nothing is shown.
    if (!edtQty) return;
    const EntryFormats& f = flow_->formats();
    try {
        const EntryGrid::Totals t = flow_->totals();
        edtQty->setText(t.quantity.format(f.count));
        edtMoney->setText(t.money.format(f.money));
    } catch (const MoneyError&) {
        edtQty->clear();
        edtMoney->clear();
    }
}

void TfrmStockBillInput::setHeaderEditable(bool on) {
    TfrmBaseBillInput::setHeaderEditable(on);
    if (cbbType) cbbType->setEnabled(on);
    edtSummary->setReadOnly(!on);
}

void TfrmStockBillInput::focusType() {
    if (cbbType) cbbType->setFocus();
}

QList<QWidget*> TfrmStockBillInput::enterChain() const {
    if (!cbbType) return {edtEmp, edtRemark, edtSummary};
    return {edtEmp, cbbType, edtRemark, edtSummary};
}

QList<QWidget*> TfrmStockBillInput::bottomFields() const {
    if (!edtQty) return {};
    return {edtQty, edtMoney};
}

namespace {
const EntryKind& kindOf(const char* code) {
    return *entryKind(QString::fromLatin1(code));
}
}  // namespace

TfrmSPRKBill::TfrmSPRKBill(const BillContext& context, QWidget* parent)
    : TfrmStockBillInput(context, kindOf("SPRK"), parent) {}
TfrmSPCKBill::TfrmSPCKBill(const BillContext& context, QWidget* parent)
    : TfrmStockBillInput(context, kindOf("SPCK"), parent) {}
TfrmKCPDBill::TfrmKCPDBill(const BillContext& context, QWidget* parent)
    : TfrmStockBillInput(context, kindOf("KCPD"), parent) {}

}  // namespace zv::bills
