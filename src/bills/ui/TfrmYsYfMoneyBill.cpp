/*
 * Implements the dialog for one advance bill. The constructor lays out the fields, adds the audit
 * button, and replaces the framework's add and save handlers with its own. The framework calls
 * prepareAdd, prepareEdit or prepareView. These fill the boxes through startNew or fillFromStore
 * and set the buttons. Saving runs CheckInput, then InsertRecord or UpdateRecord, which share
 * store. Auditing goes through bills::auditFromDialog. FIfSave is shared state: a save sets it,
 * the pickers refuse to open while it is set, and the audit service receives it. The partner is
 * kept in cusCode_ and cusName_, apart from the text that edtCustom shows.
 */
#include "bills/ui/TfrmYsYfMoneyBill.h"

#include "bills/BillRights.h"
#include "bills/ui/FundAccountBox.h"
#include "bills/ui/TfrmBaseDataManager.h"
#include "masterdata/ui/TfrmSelectCustom.h"
#include "masterdata/ui/TfrmSelectEmp.h"
#include "services/Prompter.h"
#include "services/ui/ChooserBox.h"

#include <QBoxLayout>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace zv {

using bills::Advance;
using bills::AdvanceInput;
using bills::AdvanceSave;

namespace {

// A named line edit at least 240 pixels wide, the width shared by every input of the dialog.
QLineEdit* lineEdit(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setMinimumWidth(240);
    return e;
}

// autoDefault is off, so giving the button focus does not make it the dialog's default button for
// Enter. The F2 hint is added to the tooltip.
QPushButton* chooserButton(QWidget* parent, const char* name, const QString& hint) {
    auto* b = new QPushButton(QStringLiteral("选择…"), parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(hint + QStringLiteral("（F2）"));
    b->setAutoDefault(false);
    return b;
}

// Puts the button into the dialog's row of buttons, before anchor.
void insertButtonBefore(QWidget* dialog, QPushButton* anchor, QPushButton* button) {
    // Every box layout under the dialog is searched until one holds the anchor. If none does, the
    // button stays in no layout.
    for (QBoxLayout* row : dialog->findChildren<QBoxLayout*>()) {
        const int at = row->indexOf(anchor);
        if (at < 0) continue;
        row->insertWidget(at, button);
        return;
    }
}

}  // namespace

TfrmYsYfMoneyBill::TfrmYsYfMoneyBill(const bills::BillContext& context, QWidget* parent)
    : TfrmBaseBaseInfoInput(context.db, context.settings, parent), ctx_(context) {
    setObjectName(QStringLiteral("frmYsYfMoneyBill"));

    // The number is proposed by the program and only shown.
    lblCode->setText(QStringLiteral("单据编号"));
    // The number's label is tied to edtCode, which is read-only and painted in the button colour
    // so it looks unlike an input.
    tieLabel(lblCode, edtCode);
    edtCode->setReadOnly(true);
    edtCode->setStyleSheet(QStringLiteral("QLineEdit { background: palette(button); }"));
    edtCode->setMinimumWidth(240);

    dDate = new QDateEdit(this);
    dDate->setObjectName(QStringLiteral("dDate"));
    dDate->setCalendarPopup(true);
    // Today as the starting date; startNew and showAdvance set it again for each bill.
    dDate->setDate(QDate::currentDate());
    addField(QStringLiteral("业务日期"), dDate, 1);

    edtBank = new FundAccountBox(ctx_.db, this);
    edtBank->setObjectName(QStringLiteral("edtBank"));
    addField(QStringLiteral("结算帐户"), edtBank, 2);

    edtCustom = lineEdit(this, "edtCustom");
    edtCustom->setReadOnly(true);
    edtCustom->setPlaceholderText(QStringLiteral("按F2选择往来单位"));
    btnCustom = chooserButton(this, "btnCustom", QStringLiteral("选择往来单位"));
    // The label is tied to the line edit inside the chooser cell, not to the cell.
    tieLabel(addField(QStringLiteral("往来单位"), ChooserBox::cell(edtCustom, btnCustom), 3), edtCustom);

    edtMoney = lineEdit(this, "edtMoney");
    // Digits, the point and the minus sign: an advance may be negative. A text that is no number reads
    // as 0 and is refused by the checks.
    edtMoney->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.\\-]*")), edtMoney));
    addField(QStringLiteral("本次金额"), edtMoney, 4);

    edtMan = lineEdit(this, "edtMan");
    edtMan->setReadOnly(true);
    edtMan->setPlaceholderText(QStringLiteral("按F2选择经手人"));
    btnMan = chooserButton(this, "btnMan", QStringLiteral("选择经手人"));
    tieLabel(addField(QStringLiteral("经手人"), ChooserBox::cell(edtMan, btnMan), 5), edtMan);

    edtNote = lineEdit(this, "edtNote");
    // The note takes at most 50 characters.
    edtNote->setMaxLength(50);
    addField(QStringLiteral("摘要说明"), edtNote, 6);

    btnSH = new QPushButton(QStringLiteral("审核(&Y)"), this);
    btnSH->setObjectName(QStringLiteral("btnSH"));
    btnSH->setAutoDefault(false);
    // The audit button goes into the dialog's button row, just before the close button.
    insertButtonBefore(this, btnClose, btnSH);

    ChooserBox::install(edtCustom, btnCustom, [this] { btnCustomClick(); })->setEnterChoosesWhenEmpty(true);
    ChooserBox::install(edtMan, btnMan, [this] { btnManClick(); })->setEnterChoosesWhenEmpty(true);

    const PageContext pages = ctx_.pageContext();
    // These default choosers may be replaced by the list page, which copies its own into the
    // dialog after construction.
    choosePartner = [pages](QWidget* p) { return zv::choosePartner(pages, p); };
    chooseEmployee = [pages](QWidget* p) { return zv::chooseEmployee(pages, p); };

    // This dialog's own handlers replace the framework's.
    disconnect(btnAdd, &QPushButton::clicked, this, nullptr);
    disconnect(btnSave, &QPushButton::clicked, this, nullptr);
    connect(btnAdd, &QPushButton::clicked, this, [this] { btnAddClick(); });
    connect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
    connect(btnSH, &QPushButton::clicked, this, [this] { btnSHClick(); });
}

bool TfrmYsYfMoneyBill::adding() const {
    // Add mode is read from the framework's FOpt, so it follows the mode set by NewRecord and
    // prepareAdd.
    return FOpt() == RecordForm::Add;
}

bool TfrmYsYfMoneyBill::mayAudit() const {
    // The audit right is checked for the YSYF kind and this dialog's direction in iBillType.
    return bills::mayActOn(ctx_.op, *schema::billKindByCode(QStringLiteral("YSYF")), iBillType,
                           bills::BillAction::Audit);
}

Advance TfrmYsYfMoneyBill::inputAdvance() const {
    Advance a;
    a.BillType = iBillType;
    a.BillCode = edtCode->text().trimmed();
    a.dDate = dDate->date();
    a.account = edtBank->account();
    // The partner comes from the kept code and name, never from the text edtCustom shows.
    a.CusCode = cusCode_;
    a.CusName = cusName_;
    a.yyMan = edtMan->text().trimmed();
    // The amount is passed as typed text. A text that is no number is judged by the checks, not
    // converted here.
    a.amountText = edtMoney->text().trimmed();
    a.yyNote = edtNote->text().trimmed();
    return a;
}

void TfrmYsYfMoneyBill::showAdvance(const Advance& a) {
    edtCode->setText(a.BillCode.trimmed());
    // A stored bill with an invalid date shows today instead.
    dDate->setDate(a.dDate.isValid() ? a.dDate : QDate::currentDate());
    edtBank->setAccount(a.account);
    setPartner(a.CusCode.trimmed(), a.CusName.trimmed());
    edtMan->setText(a.yyMan);
    edtMoney->setText(a.amountText);
    edtNote->setText(a.yyNote);
}

void TfrmYsYfMoneyBill::setPartner(const QString& code, const QString& name) {
    cusCode_ = code;
    cusName_ = name;
    // The box shows code and name; what is stored comes from the two values kept above.
    edtCustom->setText(code.isEmpty() ? QString() : code + u')' + name);
    // Moves the cursor to the start, so the code stays visible in a narrow box.
    edtCustom->setCursorPosition(0);
}

void TfrmYsYfMoneyBill::clearInputs() {
    TfrmBaseBaseInfoInput::clearInputs();
    // The base clears the plain inputs; the partner pair and the account box are cleared here
    // because they keep state of their own.
    setPartner({}, {});
    edtBank->setAccount({});
}

void TfrmYsYfMoneyBill::lockBill(bool locked) {
    dDate->setEnabled(!locked);
    edtBank->setEnabled(!locked);
    edtMoney->setReadOnly(locked);
    edtNote->setReadOnly(locked);
    // A read-only box with its button disabled opens no picker.
    btnCustom->setEnabled(!locked);
    btnMan->setEnabled(!locked);
}

void TfrmYsYfMoneyBill::startNew() {
    // A new bill is unsaved. The pickers work again, and the audit service is told that nothing
    // was saved yet.
    FIfSave = false;
    lockBill(false);
    try {
        // When no number can be proposed, the error is shown and the number box keeps its previous
        // text.
        edtCode->setText(bills::proposeAdvanceCode(*ctx_.db, iBillType, QDate::currentDate()));
    } catch (const std::exception& e) {
        prompter().ShowError(errorText(e), kCaptionError);
    }
    dDate->setDate(QDate::currentDate());
    btnSave->setEnabled(true);
    // The audit button follows the operator's right; whether an unsaved bill may be audited is
    // left to auditFromDialog.
    btnSH->setEnabled(mayAudit());
    // Add stays disabled until this bill is saved.
    btnAdd->setEnabled(false);
    edtBank->setFocus();
}

void TfrmYsYfMoneyBill::prepareAdd() {
    TfrmBaseBaseInfoInput::prepareAdd();
    startNew();
    // Only the framework's add fills in the context's handler. btnAddClick leaves it empty.
    edtMan->setText(ctx_.handler().trimmed());
}

void TfrmYsYfMoneyBill::btnAddClick() {
    // The framework's part: add mode, caption, inputs emptied. The handler stays empty here.
    form().NewRecord();
    startNew();
    markClean();
}

bool TfrmYsYfMoneyBill::fillFromStore(const QString& code) {
    const schema::BillTexts& t = schema::textsOf(*schema::billKindByCode(QStringLiteral("YSYF")), iBillType);
    // fillFromStore is true only when a bill with the code is stored. Otherwise showStored gets
    // the kind's editEmpty text for the case where the bill is missing.
    return showStored(
        [&] {
            const std::optional<Advance> a = bills::loadAdvance(*ctx_.db, code);
            if (a) showAdvance(*a);
            return a.has_value();
        },
        t.editEmpty.text);
}

bool TfrmYsYfMoneyBill::prepareEdit(const QString& code) {
    TfrmBaseBaseInfoInput::prepareEdit(code);
    // A stored bill being edited counts as not saved by this dialog until btnSave succeeds.
    FIfSave = false;
    lockBill(false);
    if (!fillFromStore(code)) return false;
    btnSave->setEnabled(true);
    btnSH->setEnabled(mayAudit());
    edtBank->setFocus();
    return true;
}

bool TfrmYsYfMoneyBill::prepareView(const QString& code) {
    TfrmBaseBaseInfoInput::prepareView(code);
    // A viewed bill gets no save, audit or add button. Its inputs stay unlocked, but the pickers
    // refuse to open in view mode.
    for (QPushButton* b : {btnSave, btnSH, btnAdd}) b->hide();
    return fillFromStore(code);
}

void TfrmYsYfMoneyBill::btnCustomClick() {
    // No picker opens without a chooser, in view mode, or after a save. This keeps a saved bill
    // unchanged.
    if (!choosePartner || FOpt() == RecordForm::View || FIfSave) return;
    // A cancelled picker leaves the choice as it was.
    if (const std::optional<PartnerChoice> chosen = choosePartner(this)) {
        setPartner(chosen->code.trimmed(), chosen->name.trimmed());
        edtMoney->setFocus();
    }
}

void TfrmYsYfMoneyBill::btnManClick() {
    if (!chooseEmployee || FOpt() == RecordForm::View || FIfSave) return;
    if (const std::optional<EmployeeChoice> chosen = chooseEmployee(this)) {
        edtMan->setText(chosen->name.trimmed());
        edtNote->setFocus();
    }
}

void TfrmYsYfMoneyBill::focusInput(AdvanceInput input) {
    QWidget* target = nullptr;
    switch (input) {
        case AdvanceInput::Code:
            target = edtCode;
            break;
        case AdvanceInput::Account:
            target = edtBank;
            break;
        case AdvanceInput::Handler:
            target = edtMan;
            break;
        case AdvanceInput::Amount:
            target = edtMoney;
            break;
        case AdvanceInput::Partner:
            target = edtCustom;
            break;
        case AdvanceInput::None:
            break;
    }
    // A disabled input, such as the account box after a save, is not focused.
    if (!target || !target->isEnabled()) return;
    target->setFocus();
    // The amount is selected whole, so typing replaces the faulty value.
    if (target == edtMoney) edtMoney->selectAll();
}

bool TfrmYsYfMoneyBill::CheckInput() {
    bills::AdvanceCheck check;
    try {
        // The number shown is a proposal: when another workstation has stored a bill under it
        // meanwhile, the next one is proposed (a bill is stored under the number drawn as it is stored).
        if (adding() && !FIfSave)
            edtCode->setText(
                bills::keepAdvanceProposal(*ctx_.db, iBillType, edtCode->text(), QDate::currentDate()));
        // The checks run on the values in the boxes, in add or edit mode, and return the first
        // fault together with the input to focus.
        check = bills::checkAdvance(*ctx_.db, inputAdvance(), adding());
    } catch (const std::exception& e) {
        prompter().ShowError(errorText(e), kCaptionError);
        return false;
    }
    if (check.ok()) return true;
    // A warning, not an error: the operator corrects the focused input and saves again.
    prompter().ShowWarning(check.text, kCaptionWarning);
    focusInput(check.focus);
    return false;
}

bool TfrmYsYfMoneyBill::store(bool add) {
    // saveAdvance checks the input once more and then stores the bill through the context's
    // services. Its three outcomes are handled one by one.
    const AdvanceSave s = bills::saveAdvance(ctx_, inputAdvance(), add);
    switch (s.status) {
        case AdvanceSave::Status::Saved:
            // The number the bill was stored under, which may not be the one proposed.
            edtCode->setText(s.billCode);
            // Reports that the record was stored.
            noteStored();
            return true;
        case AdvanceSave::Status::Refused:
            prompter().ShowWarning(s.check.text, kCaptionWarning);
            // Refused by the checks inside saveAdvance: shown and focused just like a fault found
            // by CheckInput.
            focusInput(s.check.focus);
            return false;
        case AdvanceSave::Status::NotSaved:
            // The bill-actions service declined; its own message and detail are said.
            TfrmBaseDataManager::say(s.action.message, s.action.detail);
            return false;
    }
    // Reached only by a status value the switch does not list.
    return false;
}

bool TfrmYsYfMoneyBill::InsertRecord() {
    return store(true);
}

bool TfrmYsYfMoneyBill::UpdateRecord() {
    return store(false);
}

void TfrmYsYfMoneyBill::btnSaveClick() {
    const int mode = FOpt();
    if (mode == RecordForm::View) {
        // Saving in view mode is refused with the general save-failed text.
        prompter().ShowError(bills::advanceText::kSaveFailed, kCaptionError);
        return;
    }
    if (!CheckInput()) return;
    // Which store is used depends on the mode captured before the checks ran.
    const bool saved = mode == RecordForm::Add ? InsertRecord() : UpdateRecord();
    if (!saved) {
        // Added after store's own message, so a failed save shows two messages.
        prompter().ShowError(bills::advanceText::kSaveFailed, kCaptionError);
        return;
    }
    // Marks the bill as saved by this dialog. The pickers stop opening, and the audit service is
    // told the bill is stored.
    FIfSave = true;
    lockBill(true);
    btnSave->setEnabled(false);
    // Only in add mode does add become available again; an edited bill has no next bill.
    if (mode == RecordForm::Add) btnAdd->setEnabled(true);
    // Saved: nothing typed is lost by closing now.
    markClean();
    if (btnSH->isEnabled()) btnSH->setFocus();
    prompter().ShowInfo(bills::advanceText::kSaved, kCaptionInfo);
}

void TfrmYsYfMoneyBill::btnSHClick() {
    // The service decides whether the shown number may be audited, using whether the dialog saved
    // it and whether it is a new bill.
    const bills::AdvanceAudit r = bills::auditFromDialog(ctx_, edtCode->text(), FIfSave, adding());
    if (r.posted) {
        btnSH->setEnabled(false);
        btnSave->setEnabled(false);
        // After a new bill is posted, focus moves to add so that Enter starts the next bill.
        if (adding()) {
            btnAdd->setEnabled(true);
            btnAdd->setFocus();
        }
        noteStored();
    }
    // Every message the service returned is said in order, whether the bill was posted or not.
    for (const schema::BillText& message : r.messages) TfrmBaseDataManager::say(message);
}

}  // namespace zv
