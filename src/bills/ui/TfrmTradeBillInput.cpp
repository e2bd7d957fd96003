#include "bills/ui/TfrmTradeBillInput.h"

#include "masterdata/Pickers.h"
#include "masterdata/ui/TfrmSelectCustom.h"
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
    edtCustomName = new QLineEdit(this);
    edtCustomName->setObjectName(QStringLiteral("edtCustomName"));
    edtCustomName->setReadOnly(true);
    btnCustom = new QToolButton(this);
    btnCustom->setObjectName(QStringLiteral("btnCustom"));
    btnCustom->setText(QStringLiteral("..."));
    QWidget* partner = ChooserBox::cell(edtCustomName, btnCustom);
    QLabel* partnerLabel = addHeaderField(kind.partnerLabel, partner, 1, 0, 2);
    partnerLabel->setBuddy(edtCustomName);
    QString accessible = kind.partnerLabel;
    edtCustomName->setAccessibleName(accessible.remove(u' '));
    // F2 or Alt+Down (Enter while empty) chooses the partner, also over a chosen one; Delete empties it.
    ChooserBox* partnerChooser = ChooserBox::install(edtCustomName, btnCustom, [this] { chooseCustomer(); });
    partnerChooser->setEnterChoosesWhenEmpty(true);
    partnerChooser->setClearable(true);
    connect(partnerChooser, &ChooserBox::cleared, this, &TfrmTradeBillInput::clearCustomer);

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
    auto* bottom = static_cast<QHBoxLayout*>(pnlSn->layout());
    const auto total = [this, bottom](const char* name, const QString& caption, bool editable) {
        auto* e = new QLineEdit(QStringLiteral("0"), pnlSn);
        e->setObjectName(QString::fromLatin1(name));
        e->setReadOnly(!editable);
        e->setAlignment(Qt::AlignRight);
        e->setMaximumWidth(110);
        auto* l = new QLabel(caption, pnlSn);
        l->setBuddy(e);
        QString n = caption;
        e->setAccessibleName(n.remove(u' '));
        bottom->addWidget(l);
        bottom->addWidget(e);
        return e;
    };
    edtQty = total("edtQty", QStringLiteral("合计数量"), false);
    edtMoney = total("edtMoney", QStringLiteral("合计金额"), false);
    edtYhMoney = total("edtYhMoney", QStringLiteral("优惠金额"), true);
    edtGetPay = total("edtGetPay", kind.totalLabel, false);
    edtYhMoney->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.\\-]*")), edtYhMoney));

    connect(edtYhMoney, &QLineEdit::textEdited, this, [this] {
        flow_->header.discountText = edtYhMoney->text();
        flow_->changed();
        showTotals();
    });
    connect(edtDBillCode, &QLineEdit::textEdited, this, [this] { flow_->changed(); });
    connect(cbbMoneyType, &QComboBox::currentTextChanged, this, [this] {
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
    cbbMoneyType->setCurrentText(typed);
}

// A bill's partner can be chosen again at any time before the bill is stored; a cancelled picker keeps
// the partner, Delete in the box empties it.
void TfrmTradeBillInput::chooseCustomer() {
    if (!flow_->buttons().grid) return;
    const std::optional<PartnerChoice> choice = zv::choosePartner(pageContext(), this);
    if (!choice) return;
    readHeader();
    flow_->setPartner(choice);
    showHeader();
}

void TfrmTradeBillInput::clearCustomer() {
    if (!flow_->buttons().grid) return;
    readHeader();
    flow_->setPartner(std::nullopt);
    showHeader();
}

QWidget* TfrmTradeBillInput::partnerBox() const {
    return edtCustomName;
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
    edtCustomName->setText(h.partner.display());
    {
        const QSignalBlocker quiet(cbbMoneyType);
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

bool TfrmTradeBillInput::enterInCell(int row, int column) {
    if (column != 1) return false;
    const QString key = flow_->grid.code(row);
    if (key.isEmpty() || !flow_->buttons().grid) return false;
    pickGoods(masterdata::goodsSearch(key));
    return true;
}

void TfrmTradeBillInput::setHeaderEditable(bool on) {
    TfrmBaseBillInput::setHeaderEditable(on);
    btnCustom->setEnabled(on);
    cbbMoneyType->setEnabled(on);
    edtDBillCode->setReadOnly(!on);
    edtYhMoney->setReadOnly(!on);
}

void TfrmTradeBillInput::focusDiscount() {
    edtYhMoney->setFocus();
    edtYhMoney->selectAll();
}

void TfrmTradeBillInput::focusPartner() {
    edtCustomName->setFocus();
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

std::unique_ptr<TfrmTradeBillInput> makeTradeBillForm(const BillContext& context, const QString& kind,
                                                      QWidget* parent) {
    const QString k = kind.trimmed().toUpper();
    if (k == QLatin1String("CKJH")) return std::make_unique<TfrmCKJHBill>(context, parent);
    if (k == QLatin1String("CKTH")) return std::make_unique<TfrmCKTHBill>(context, parent);
    if (k == QLatin1String("SXCH")) return std::make_unique<TfrmSXCHBill>(context, parent);
    if (k == QLatin1String("SXTH")) return std::make_unique<TfrmSXTHBill>(context, parent);
    return nullptr;
}

// ---- the opener -----------------------------------------------------------------------------------

EntryOpener tradeBillOpener(const BillContext& context, const QString& kind,
                            const print::ReportContext& report) {
    const EntryKind* k = entryKind(kind);
    if (!k) return {};
    return [context, k, report](TOpType mode, const QString& billCode, QWidget* parent) {
        std::unique_ptr<TfrmTradeBillInput> form = makeTradeBillForm(context, k->code, parent);
        if (!report.reportsDir.isEmpty()) form->setReportContext(report);
        switch (mode) {
            case TOpType::otAdd:
                form->AddRecord();
                break;
            case TOpType::otEdit:
                form->EditRecord(billCode);
                break;
            case TOpType::otView:
                form->ViewRecord(billCode);
                break;
        }
    };
}

}  // namespace zv::bills
