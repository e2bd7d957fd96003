/*
 * Implements the fund-account and fee-item dialogs on top of TfrmBaseBaseInfoInput. The base's
 * prepareAdd, prepareEdit or prepareView runs first and sets the mode. Edit and view then load the
 * record through fillFromStore, which hands showStored a loader lambda and the text for a record
 * that is gone. On save, CheckInput asks the service about Add and Modify and passes View straight
 * through. InsertRecord or UpdateRecord then builds the record from the inputs, sends it with the
 * current operator, shows the service's notice and refocuses on failure. id_ holds the loaded
 * record's number: it is 0 while adding and goes back into every update.
 */
#include "masterdata/ui/TfrmEditBank.h"

#include "services/Permissions.h"
#include "services/Prompter.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace zv {

using masterdata::FeeItem;
using masterdata::FeeItemService;
using masterdata::FundAccount;
using masterdata::FundAccountService;
using masterdata::RecordInput;

namespace {

// The object name is what findChild lookups and style sheets match on, so each input gets the name
// its member has.
QLineEdit* lineEdit(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setMinimumWidth(200);
    return e;
}

// Built fresh on every write from the global permissions: the operator code and the rights come
// from there, and the display name comes from the page context.
Operator currentOperator(const PageContext& context) {
    const Permissions& rights = permissions();
    return Operator{rights.operCode(), context.operName, rights};
}

// The key of a list row as the number of the record; 0 when it is not one.
qint64 keyNumber(const QString& key) {
    bool ok = false;
    // Trimmed first, so " 42 " gives 42; "abc", "" and numbers too large for qint64 fail the
    // conversion and give 0.
    const qint64 id = key.trimmed().toLongLong(&ok);
    return ok ? id : 0;
}

}  // namespace

// ---- fund accounts ------------------------------------------------------------------------------------

TfrmEditBank::TfrmEditBank(const PageContext& context, QWidget* parent)
    : TfrmBaseBaseInfoInput(context.db, context.settings, parent), context_(context) {
    setObjectName(QStringLiteral("frmEditBank"));
    setWindowTitle(QStringLiteral("银行帐户"));

    edtName = lineEdit(this, "edtName");
    // Pair 0 puts the name in columns 0 and 1 of row 0, the cells the base gave the code, so the
    // code is moved out of them next.
    addField(QStringLiteral("帐户名称"), edtName, 0, 0);
    // The account number is the dialog's code input, on the row below the name.
    lblCode->setText(QStringLiteral("银行帐号"));
    fieldGrid()->removeWidget(lblCode);
    fieldGrid()->removeWidget(edtCode);
    fieldGrid()->addWidget(lblCode, 1, 0);
    fieldGrid()->addWidget(edtCode, 1, 1);
    // Tied again after the move, so the new caption 银行帐号 becomes the code input's accessible name
    // and mnemonic target.
    tieLabel(lblCode, edtCode);
    edtMan = lineEdit(this, "edtMan");
    addField(QStringLiteral("开  户 人"), edtMan, 2, 0);
    edtAddr = lineEdit(this, "edtAddr");
    addField(QStringLiteral("开户地址"), edtAddr, 3, 0);
    edtInitMoney = lineEdit(this, "edtInitMoney");
    // Digits and one decimal point: an opening balance is not typed negative.
    edtInitMoney->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*\\.?\\d*")), edtInitMoney));
    addField(QStringLiteral("期初余额"), edtInitMoney, 4, 0);
    edtNote = lineEdit(this, "edtNote");
    addField(QStringLiteral("备注说明"), edtNote, 5, 0);
    // Without these, Tab would follow creation order, in which the base's code input comes before
    // the name that sits above it.
    setTabOrder(edtName, edtCode);
    setTabOrder(edtCode, edtMan);
}

FundAccount TfrmEditBank::inputRecord() const {
    FundAccount r;
    r.iID = id_;
    r.BankName = edtName->text();
    r.BankCode = edtCode->text();
    r.BankMan = edtMan->text();
    r.BankAddr = edtAddr->text();
    // When amountInput gives no value, the default Money() is stored instead of failing here;
    // CheckInput is what rejects unreadable text.
    r.BankInitMoney = masterdata::amountInput(edtInitMoney->text()).value_or(Money());
    r.BankNote = edtNote->text();
    return r;
}

void TfrmEditBank::showRecord(const FundAccount& r) {
    // Kept so that inputRecord, and thus UpdateRecord, addresses the same row that was loaded.
    id_ = r.iID;
    edtName->setText(r.BankName);
    edtCode->setText(r.BankCode);
    edtMan->setText(r.BankMan);
    edtAddr->setText(r.BankAddr);
    edtInitMoney->setText(r.BankInitMoney.toString());
    edtNote->setText(r.BankNote);
}

void TfrmEditBank::focusInput(RecordInput input, bool selectAll) {
    // Only Name and Code map to an input; any other value, or a disabled input, leaves the focus
    // where it is.
    QLineEdit* edit = input == RecordInput::Name ? edtName : input == RecordInput::Code ? edtCode : nullptr;
    if (!edit || !edit->isEnabled()) return;
    edit->setFocus();
    if (selectAll) edit->selectAll();
}

// The service check runs first, on a record whose blank balance reads as Money(). Only then is a
// blank written back as "0", so that amountInput accepts it. Text the validator lets through but
// amountInput cannot read fails with a warning quoting that text.
bool TfrmEditBank::CheckInput() {
    if (FOpt() == RecordForm::View) return true;
    const masterdata::RecordCheck check =
        FundAccountService(*db()).checkInput(inputRecord(), FOpt() == RecordForm::Add, prompter());
    if (!check.ok) {
        focusInput(check.focus, check.selectAll);
        return false;
    }
    if (edtInitMoney->text().trimmed().isEmpty()) edtInitMoney->setText(QStringLiteral("0"));
    if (!masterdata::amountInput(edtInitMoney->text())) {
        prompter().ShowWarning(masterdata::recordText::kSaveFailed +
                                   QStringLiteral("“%1”不是有效的数字。").arg(edtInitMoney->text()),
                               kCaptionWarning);
        edtInitMoney->setFocus();
        edtInitMoney->selectAll();
        return false;
    }
    return true;
}

bool TfrmEditBank::InsertRecord() {
    const masterdata::RecordResult result =
        FundAccountService(*db()).insert(currentOperator(context_), inputRecord());
    // The notice is shown on success too, before the focus moves on failure.
    result.notice.show(prompter());
    if (!result.ok()) focusInput(result.focus, true);
    return result.ok();
}

bool TfrmEditBank::UpdateRecord() {
    const masterdata::RecordResult result =
        FundAccountService(*db()).update(currentOperator(context_), inputRecord());
    result.notice.show(prompter());
    if (!result.ok()) focusInput(result.focus, true);
    return result.ok();
}

bool TfrmEditBank::fillFromStore(const QString& key) {
    return showStored(
        [&] {
            // A key that is not a number loads record 0.
            const std::optional<FundAccount> r = FundAccountService(*db()).load(keyNumber(key));
            if (r) showRecord(*r);
            return r.has_value();
        },
        masterdata::bankText::kGone);
}

void TfrmEditBank::prepareAdd() {
    TfrmBaseBaseInfoInput::prepareAdd();
    // Reset after the base call so the number of a record edited earlier does not go into the new
    // one.
    id_ = 0;
    edtName->setFocus();
}

bool TfrmEditBank::prepareEdit(const QString& key) {
    // The base runs first, so enabling the code here has the last word over what the base set.
    TfrmBaseBaseInfoInput::prepareEdit(key);
    // An account may get another number.
    edtCode->setEnabled(true);
    // False passes straight up; the focus is not moved.
    if (!fillFromStore(key)) return false;
    edtName->setFocus();
    return true;
}

bool TfrmEditBank::prepareView(const QString& key) {
    // No focus is set: nothing is typed in view mode.
    TfrmBaseBaseInfoInput::prepareView(key);
    return fillFromStore(key);
}

// ---- fee items ----------------------------------------------------------------------------------------

TfrmEditFeeClass::TfrmEditFeeClass(const PageContext& context, QWidget* parent)
    : TfrmBaseBaseInfoInput(context.db, context.settings, parent), context_(context) {
    setObjectName(QStringLiteral("frmEditFeeClass"));
    setWindowTitle(QStringLiteral("费用项目"));
    // The base's code input doubles as the item's name: no other input is added.
    lblCode->setText(QStringLiteral("费用名称"));
    tieLabel(lblCode, edtCode);
    edtCode->setMinimumWidth(240);
}

bool TfrmEditFeeClass::CheckInput() {
    if (FOpt() == RecordForm::View) return true;
    // The item is built from id_ and the single name input; on failure the name always gets the
    // focus, and it is selected only when the check asks for that.
    const masterdata::RecordCheck check = FeeItemService(*db()).checkInput(
        FeeItem{id_, edtCode->text()}, FOpt() == RecordForm::Add, prompter());
    if (!check.ok) {
        edtCode->setFocus();
        if (check.selectAll) edtCode->selectAll();
    }
    return check.ok;
}

bool TfrmEditFeeClass::InsertRecord() {
    const masterdata::RecordResult result =
        FeeItemService(*db()).insert(currentOperator(context_), FeeItem{0, edtCode->text()});
    result.notice.show(prompter());
    if (!result.ok()) {
        edtCode->setFocus();
        edtCode->selectAll();
    }
    return result.ok();
}

bool TfrmEditFeeClass::UpdateRecord() {
    const masterdata::RecordResult result =
        FeeItemService(*db()).update(currentOperator(context_), FeeItem{id_, edtCode->text()});
    result.notice.show(prompter());
    // Unlike InsertRecord, a failed update leaves the focus where it is.
    return result.ok();
}

bool TfrmEditFeeClass::fillFromStore(const QString& key) {
    return showStored(
        [&] {
            const std::optional<FeeItem> r = FeeItemService(*db()).load(keyNumber(key));
            if (!r) return false;
            // The id and the name are set directly here: this dialog has no showRecord.
            id_ = r->ID;
            edtCode->setText(r->FeeName);
            return true;
        },
        masterdata::feeText::kGone);
}

void TfrmEditFeeClass::prepareAdd() {
    TfrmBaseBaseInfoInput::prepareAdd();
    id_ = 0;
    // The name is the first and only input, so it takes the focus.
    edtCode->setFocus();
}

bool TfrmEditFeeClass::prepareEdit(const QString& key) {
    TfrmBaseBaseInfoInput::prepareEdit(key);
    // The name is the item's only input: it stays editable.
    edtCode->setEnabled(true);
    if (!fillFromStore(key)) return false;
    // The dialog reaches this only after a successful load, so the focus lands on a filled name.
    edtCode->setFocus();
    return true;
}

bool TfrmEditFeeClass::prepareView(const QString& key) {
    TfrmBaseBaseInfoInput::prepareView(key);
    // The loader's result is the view's result; nothing is focused.
    return fillFromStore(key);
}

}  // namespace zv
