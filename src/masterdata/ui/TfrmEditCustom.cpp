/*
 * Implements the partner dialog, whose inputs map one to one onto PartnerRecord through
 * inputRecord and showRecord. The grid uses two label/input pairs per row, with the code and its
 * hidden "..." button sharing one cell. proposedType_ is set from outside and applied by
 * clearInputs, so a new partner starts with that type. Adding asks proposeCode for a code when
 * automatic codes are on. Editing loads by code and then calls offerCodeChange with btn1, and
 * btn1Click renames the code only in modify mode. CheckInput validates through the service with
 * the mode and the auto-code flag, then Insert/UpdateRecord write and refocus the input the
 * service names.
 */
#include "masterdata/ui/TfrmEditCustom.h"

#include "services/ControlNames.h"
#include "services/Permissions.h"
#include "services/Pinyin.h"
#include "services/Prompter.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>

namespace zv {

using masterdata::PartnerInput;
using masterdata::PartnerRecord;
using masterdata::PartnerService;
namespace partnerText = masterdata::partnerText;

namespace {

QLineEdit* lineEdit(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    // 180 is narrower than the bank dialog's 200 because this grid holds two pairs per row.
    e->setMinimumWidth(180);
    return e;
}

void markRequired(QLabel* label) {
    // QLabel draws its text in the WindowText role, so changing it on a copy of the palette turns
    // only this caption red.
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, Qt::red);
    label->setPalette(pal);
}

QRadioButton* radio(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QRadioButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

}  // namespace

TfrmEditCustom::TfrmEditCustom(const PageContext& context, QWidget* parent)
    : TfrmBaseBaseInfoInput(context.db, context.settings, parent), context_(context) {
    setObjectName(QStringLiteral("frmEditCustom"));
    setWindowTitle(QStringLiteral("往来单位资料"));

    // The code with its change button beside it.
    lblCode->setText(QStringLiteral("单位编码"));
    tieLabel(lblCode, edtCode);
    markRequired(lblCode);
    // The code-change button starts hidden; prepareEdit hands it to offerCodeChange.
    btn1 = new QPushButton(QStringLiteral("..."), this);
    btn1->setObjectName(QStringLiteral("btn1"));
    // Not an auto-default button, so Enter does not press it when it has focus.
    btn1->setAutoDefault(false);
    btn1->setFixedWidth(32);
    btn1->setToolTip(QStringLiteral("编码修改"));
    btn1->hide();
    auto* codeBox = new QWidget(this);
    auto* codeRow = new QHBoxLayout(codeBox);
    codeRow->setContentsMargins(0, 0, 0, 0);
    codeRow->setSpacing(4);
    // The code input leaves its grid cell for a row box where stretch 1 gives it all the width
    // except the button's fixed 32 px; the box then goes back into row 0, column 1. The label
    // stays at column 0 and remains tied to edtCode.
    fieldGrid()->removeWidget(edtCode);
    edtCode->setParent(codeBox);
    codeRow->addWidget(edtCode, 1);
    codeRow->addWidget(btn1);
    fieldGrid()->addWidget(codeBox, 0, 1);

    edtName = lineEdit(this, "edtName");
    // Pair 1 puts the label in column 2 and the input in column 3; addField returns the label,
    // which is coloured red.
    markRequired(addField(QStringLiteral("单位名称"), edtName, 0, 1));
    edtMan = lineEdit(this, "edtMan");
    addField(QStringLiteral("联 系 人"), edtMan, 1, 0);
    edtPhone = lineEdit(this, "edtPhone");
    addField(QStringLiteral("联系电话"), edtPhone, 1, 1);
    edtFax = lineEdit(this, "edtFax");
    addField(QStringLiteral("传真号码"), edtFax, 2, 0);
    edtEmail = lineEdit(this, "edtEmail");
    addField(QStringLiteral("电子邮箱"), edtEmail, 2, 1);
    edtAddr = lineEdit(this, "edtAddr");
    // Span 2 lets the address stretch across the input columns of both pairs.
    addField(QStringLiteral("联系地址"), edtAddr, 3, 0, 2);
    edtUrl = lineEdit(this, "edtUrl");
    addField(QStringLiteral("网站地址"), edtUrl, 4, 0, 2);
    edtBank = lineEdit(this, "edtBank");
    addField(QStringLiteral("开户银行"), edtBank, 5, 0);
    edtAcc = lineEdit(this, "edtAcc");
    addField(QStringLiteral("银行帐号"), edtAcc, 5, 1);
    edtTax = lineEdit(this, "edtTax");
    addField(QStringLiteral("企业税号"), edtTax, 6, 0);
    // The discount factor takes digits and one decimal point.
    edtJK = lineEdit(this, "edtJK");
    // Accepts "1", "0.85", ".9" and "", but not "-1" or "1.2.3"; a blank is resolved in
    // CheckInput.
    edtJK->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*\\.?\\d*")), edtJK));
    edtJK->setToolTip(QStringLiteral("开单时建议的价格折扣，1 表示不打折"));
    addField(QStringLiteral("商品折扣"), edtJK, 6, 1);
    cbbState = new QComboBox(this);
    cbbState->setObjectName(QStringLiteral("cbbState"));
    cbbState->addItems({partnerText::kStateInUse, partnerText::kStateStopped});
    // The state is chosen from the two fixed texts that clearInputs and the constructor select as
    // default.
    markRequired(addField(QStringLiteral("使用状态"), cbbState, 7, 0));
    edtIMCode = lineEdit(this, "edtIMCode");
    // Read-only: its text comes from the name's textChanged handler or from the stored record.
    edtIMCode->setReadOnly(true);
    addField(QStringLiteral("拼音简码"), edtIMCode, 7, 1);

    // The type: one of three buttons, a customer unless chosen otherwise.
    auto* typeBox = new QWidget(this);
    typeBox->setObjectName(QStringLiteral("gbType"));
    auto* typeRow = new QHBoxLayout(typeBox);
    typeRow->setContentsMargins(0, 0, 0, 0);
    btnKh = radio(typeBox, "btnKh", QStringLiteral("客户"));
    btnGy = radio(typeBox, "btnGy", QStringLiteral("供应商"));
    btnQt = radio(typeBox, "btnQt", QStringLiteral("其它往来单位"));
    grpType = new QButtonGroup(this);
    // The group keeps the three buttons exclusive, so exactly one type is checked once btnKh is
    // checked below.
    for (QRadioButton* b : {btnKh, btnGy, btnQt}) {
        grpType->addButton(b);
        typeRow->addWidget(b);
    }
    typeRow->addStretch(1);
    // The label's buddy becomes the first radio button, so the mnemonic reaches a widget that can
    // take focus.
    addField(QStringLiteral("单位类型"), typeBox, 8, 0, 2)->setBuddy(btnKh);
    btnKh->setChecked(true);

    edtRemark = lineEdit(this, "edtRemark");
    addField(QStringLiteral("备注说明"), edtRemark, 9, 0, 2);
    cbbState->setCurrentText(partnerText::kStateInUse);
    edtJK->setText(QStringLiteral("1"));

    // Every change of the name recomputes the code, capped at 255 by the last argument, including
    // changes made by showRecord.
    connect(edtName, &QLineEdit::textChanged, this,
            [this](const QString& name) { edtIMCode->setText(PinyinCode(name, kPinyinMarkUnknown, 255)); });
    connect(btn1, &QPushButton::clicked, this, &TfrmEditCustom::btn1Click);
}

TfrmEditCustom::~TfrmEditCustom() = default;

void TfrmEditCustom::clearInputs() {
    // The base empties the inputs first; the defaults are restored afterwards so they are not
    // wiped.
    TfrmBaseBaseInfoInput::clearInputs();
    edtJK->setText(QStringLiteral("1"));
    cbbState->setCurrentText(partnerText::kStateInUse);
    checkType(proposedType_);
}

void TfrmEditCustom::checkType(const QString& type) {
    // Exact comparison: callers trim, so " 供应商 " from a record checks btnGy, and an empty or
    // unknown text checks btnKh.
    if (type == partnerText::kTypeSupplier)
        btnGy->setChecked(true);
    else if (type == partnerText::kTypeOther)
        btnQt->setChecked(true);
    else
        btnKh->setChecked(true);
}

void TfrmEditCustom::setProposedType(const QString& type) {
    proposedType_ = type.trimmed();
}

Operator TfrmEditCustom::currentOperator() const {
    const Permissions& rights = permissions();
    return Operator{rights.operCode(), context_.operName, rights};
}

QString TfrmEditCustom::checkedType() const {
    // If no button is checked, this still reports a customer.
    if (btnGy->isChecked()) return partnerText::kTypeSupplier;
    if (btnQt->isChecked()) return partnerText::kTypeOther;
    return partnerText::kTypeCustomer;
}

PartnerRecord TfrmEditCustom::inputRecord() const {
    PartnerRecord r;
    r.CusCode = edtCode->text();
    r.CusName = edtName->text();
    r.CusMan = edtMan->text();
    r.CusPhone = edtPhone->text();
    r.CusAddr = edtAddr->text();
    r.CusFax = edtFax->text();
    r.CusEmail = edtEmail->text();
    r.CusUrl = edtUrl->text();
    r.CusBank = edtBank->text();
    r.CusAccNo = edtAcc->text();
    r.CusTaxNo = edtTax->text();
    r.CusNote = edtRemark->text();
    r.CusState = cbbState->currentText();
    r.CusType = checkedType();
    // Kept as text: any rewrite of a blank happens in the service's check, not here.
    r.CusPrice = edtJK->text();
    r.IMCode = edtIMCode->text();
    return r;
}

void TfrmEditCustom::showRecord(const PartnerRecord& r) {
    edtCode->setText(r.CusCode);
    // Setting the name fires textChanged, which overwrites edtIMCode, so the stored code must be
    // set after it, as it is at the end.
    edtName->setText(r.CusName);
    edtMan->setText(r.CusMan);
    edtPhone->setText(r.CusPhone);
    edtAddr->setText(r.CusAddr);
    edtFax->setText(r.CusFax);
    edtEmail->setText(r.CusEmail);
    edtUrl->setText(r.CusUrl);
    edtBank->setText(r.CusBank);
    edtAcc->setText(r.CusAccNo);
    edtTax->setText(r.CusTaxNo);
    edtRemark->setText(r.CusNote);
    cbbState->setCurrentText(r.CusState);
    checkType(r.CusType.trimmed());
    // A plain number, as it is typed.
    edtJK->setText(r.CusPrice);
    // The stored code, which may differ from the one the name gives now.
    edtIMCode->setText(r.IMCode);
}

// State opens the list and returns before the enabled check; None does nothing; the three line
// inputs are focused only when enabled.
void TfrmEditCustom::focusInput(PartnerInput input, bool selectAll) {
    QLineEdit* edit = nullptr;
    switch (input) {
        case PartnerInput::Code:
            edit = edtCode;
            break;
        case PartnerInput::Name:
            edit = edtName;
            break;
        case PartnerInput::Discount:
            edit = edtJK;
            break;
        case PartnerInput::State:
            cbbState->setFocus();
            cbbState->showPopup();
            return;
        case PartnerInput::None:
            return;
    }
    if (!edit->isEnabled()) return;
    edit->setFocus();
    if (selectAll) edit->selectAll();
}

bool TfrmEditCustom::CheckInput() {
    // Nothing is saved in view mode; the save sequence says so without asking about the input first.
    if (FOpt() == RecordForm::View) return true;
    // A copy the check may rewrite, which is why it is not const.
    PartnerRecord r = inputRecord();
    const bool adding = FOpt() == RecordForm::Add;
    const masterdata::PartnerCheck check = PartnerService(*db()).checkInput(
        r, adding ? masterdata::PartnerMode::Add : masterdata::PartnerMode::Modify, adding && autoCode(),
        prompter());
    // A blank discount was made 1; the input shows what is stored.
    edtJK->setText(r.CusPrice);
    if (!check.ok) {
        focusInput(check.focus, check.selectAll);
        return false;
    }
    return true;
}

bool TfrmEditCustom::InsertRecord() {
    const masterdata::PartnerResult result =
        PartnerService(*db()).insert(currentOperator(), inputRecord(), autoCode());
    result.notice.show(prompter());
    if (!result.ok()) {
        focusInput(result.focus, true);
        return false;
    }
    return true;
}

bool TfrmEditCustom::UpdateRecord() {
    const masterdata::PartnerResult result = PartnerService(*db()).update(currentOperator(), inputRecord());
    result.notice.show(prompter());
    if (!result.ok()) focusInput(result.focus, true);
    return result.ok();
}

void TfrmEditCustom::prepareAdd() {
    TfrmBaseBaseInfoInput::prepareAdd();
    // The generator is a lambda, so the service is asked for nextCode only if proposeCode calls
    // it.
    proposeCode(autoCode(), edtName, [this] { return PartnerService(*db()).nextCode(); });
}

bool TfrmEditCustom::fillFromStore(const QString& code) {
    return showStored(
        [&] {
            // Loaded by the code text itself; unlike the bank dialog, no number conversion is
            // done.
            const std::optional<PartnerRecord> r = PartnerService(*db()).load(code);
            if (r) showRecord(*r);
            return r.has_value();
        },
        partnerText::kGone);
}

bool TfrmEditCustom::prepareEdit(const QString& code) {
    TfrmBaseBaseInfoInput::prepareEdit(code);
    if (!fillFromStore(code)) return false;
    edtName->setFocus();
    // Offered only after a successful load, so the button never appears for a partner that could
    // not be read.
    offerCodeChange(btn1, PartnerService::kModule, true);
    return true;
}

bool TfrmEditCustom::prepareView(const QString& code) {
    TfrmBaseBaseInfoInput::prepareView(code);
    return fillFromStore(code);
}

void TfrmEditCustom::btn1Click() {
    // The button is only live in modify mode; any other mode ignores a click.
    if (FOpt() != RecordForm::Modify) return;
    const masterdata::PartnerResult r =
        PartnerService(*db()).askAndChangeCode(currentOperator(), edtCode->text(), prompter());
    if (!r.ok()) return;
    codeChanged(r.code);
}

}  // namespace zv
