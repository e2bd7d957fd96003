/*
 * Builds and runs the dialog for one opening receivable or payable. The constructor lays out a
 * read-only number, a date, read-only partner and handler boxes with chooser buttons, an amount
 * and a note, and it replaces the framework's save handler with btnSaveClick. Every check, load
 * and write goes through an OpeningBalanceService built fresh from *db() and kind(), so it follows
 * iBillType at the moment of the call. The chosen partner is kept in unitCode_ and unitName_, and
 * the box only displays them; inputRecord reads the members, not the box.
 */
#include "masterdata/ui/TfrmEditInitMoney.h"

#include "services/Permissions.h"
#include "services/Prompter.h"
#include "services/ui/ChooserBox.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace zv {

using masterdata::OpeningBalance;
using masterdata::OpeningBalanceService;
using masterdata::OpeningInput;
using masterdata::OpeningKind;
using masterdata::OpeningResult;

namespace {

// Gives each text input an object name and the dialog's common 220-pixel minimum width. The parent
// owns the widget through Qt's object tree.
QLineEdit* lineEdit(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setMinimumWidth(220);
    return e;
}

// Creates the button that sits beside a read-only box. Its tooltip adds the F2 hint to the given
// text, so the key and the button are described together.
QPushButton* chooserButton(QWidget* parent, const char* name, const QString& hint) {
    auto* b = new QPushButton(QStringLiteral("选择…"), parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(hint + QStringLiteral("（F2）"));
    return b;
}

// Builds the operator that insert and update receive. The code comes from the global permissions,
// the name from the page context, and the rights object goes along so the service can consult it.
Operator currentOperator(const PageContext& context) {
    const Permissions& rights = permissions();
    return Operator{rights.operCode(), context.operName, rights};
}

}  // namespace

TfrmEditInitMoney::TfrmEditInitMoney(const PageContext& context, QWidget* parent)
    : TfrmBaseBaseInfoInput(context.db, context.settings, parent), context_(context) {
    setObjectName(QStringLiteral("frmEditInitMoney"));
    setWindowTitle(QStringLiteral("期初账款"));

    // The number is drawn by the program and only shown.
    lblCode->setText(QStringLiteral("单据编号"));
    tieLabel(lblCode, edtCode);
    edtCode->setReadOnly(true);
    edtCode->setMinimumWidth(220);

    dDate = new QDateEdit(this);
    dDate->setObjectName(QStringLiteral("dDate"));
    dDate->setCalendarPopup(true);
    // Today is only the starting value. prepareAdd sets it again for each new row, and showRecord
    // falls back to it when a stored date is invalid.
    dDate->setDate(QDate::currentDate());
    addField(QStringLiteral("业务日期"), dDate, 1);

    edtUnit = lineEdit(this, "edtUnit");
    // The box is read-only so a partner can only come from the chooser. Typed text could never
    // reach unitCode_, which is the value that gets stored.
    edtUnit->setReadOnly(true);
    edtUnit->setPlaceholderText(QStringLiteral("按F2选择往来单位"));
    btnUnit = chooserButton(this, "btnUnit", QStringLiteral("选择往来单位"));
    tieLabel(addField(QStringLiteral("往来单位"), ChooserBox::cell(edtUnit, btnUnit), 2), edtUnit);

    edtMan = lineEdit(this, "edtMan");
    // The handler name likewise comes only from the employee chooser.
    edtMan->setReadOnly(true);
    edtMan->setPlaceholderText(QStringLiteral("按F2选择经手人"));
    btnMan = chooserButton(this, "btnMan", QStringLiteral("选择经手人"));
    tieLabel(addField(QStringLiteral("经  手  人"), ChooserBox::cell(edtMan, btnMan), 3), edtMan);

    // The pattern below accepts partial text such as "12." or ".5", and it accepts an empty box.
    // Texts like "-3" or "1.2.3" can never be typed, but inputRecord and the service still decide
    // whether the amount can be used.
    edtMoney = lineEdit(this, "edtMoney");
    // Digits and one decimal point: an opening amount is never typed negative.
    edtMoney->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*\\.?\\d*")), edtMoney));
    addField(QStringLiteral("期初金额"), edtMoney, 4);

    edtNote = lineEdit(this, "edtNote");
    edtNote->setMaxLength(50);
    addField(QStringLiteral("摘要说明"), edtNote, 5);

    // F2 (or Alt+Down) in a box, or its button, picks; Enter picks while the box is empty.
    ChooserBox::install(edtUnit, btnUnit, [this] { btnUnitClick(); })->setEnterChoosesWhenEmpty(true);
    ChooserBox::install(edtMan, btnMan, [this] { btnManClick(); })->setEnterChoosesWhenEmpty(true);
    // This dialog's own save handler replaces the framework's.
    disconnect(btnSave, &QPushButton::clicked, this, nullptr);
    // This connection is made only after the disconnect above. A disconnect with a null slot drops
    // every earlier link from btnSave's clicked signal to this dialog, so one click runs exactly
    // one save.
    connect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
}

OpeningKind TfrmEditInitMoney::kind() const {
    // Any value other than 2 gives Receivable. That covers the default 1 and also unexpected
    // values such as 0 or 3.
    return iBillType == 2 ? OpeningKind::Payable : OpeningKind::Receivable;
}

OpeningBalanceService TfrmEditInitMoney::service() const {
    // The service is built anew on each call, so a change to iBillType between calls is picked up.
    return OpeningBalanceService(*db(), kind());
}

OpeningBalance TfrmEditInitMoney::inputRecord() const {
    OpeningBalance r;
    r.kind = kind();
    r.BillCode = edtCode->text();
    r.dDate = dDate->date();
    r.InMan = edtMan->text();
    // The partner is taken from the kept members, not from edtUnit, because the box text joins
    // code and name with ')'.
    r.UnitCode = unitCode_;
    r.TheUnit = unitName_;
    // A blank amount is missing; a text that is no number reads as 0.
    if (!edtMoney->text().trimmed().isEmpty()) r.BillMoney = Money::parse(edtMoney->text()).value_or(Money());
    r.InNote = edtNote->text();
    return r;
}

void TfrmEditInitMoney::showRecord(const OpeningBalance& r) {
    edtCode->setText(r.BillCode);
    dDate->setDate(r.dDate.isValid() ? r.dDate : QDate::currentDate());
    setPartner(r.UnitCode, r.TheUnit);
    edtMan->setText(r.InMan);
    // An unset amount shows as an empty box. inputRecord turns an empty box back into an unset
    // amount, so showing a record and reading it back give the same value.
    edtMoney->setText(r.BillMoney ? r.BillMoney->toString() : QString());
    edtNote->setText(r.InNote);
}

void TfrmEditInitMoney::setPartner(const QString& code, const QString& name) {
    unitCode_ = code;
    unitName_ = name;
    // The box shows code and name; what is stored comes from the two values kept above.
    edtUnit->setText(code.isEmpty() ? QString() : code + QStringLiteral(")") + name);
    // Puts the cursor at the start so that a long text shows its code rather than its end.
    edtUnit->setCursorPosition(0);
}

void TfrmEditInitMoney::btnUnitClick() {
    // Does nothing without a chooser or in view mode, so F2 and the button have no effect on a
    // read-only dialog.
    if (!choosePartner || FOpt() == RecordForm::View) return;
    if (const std::optional<PartnerChoice> chosen = choosePartner(this)) {
        setPartner(chosen->code.trimmed(), chosen->name.trimmed());
        // After a pick, focus moves on in input order: from the partner to the handler, and from
        // the handler to the amount.
        edtMan->setFocus();
    }
}

void TfrmEditInitMoney::btnManClick() {
    if (!chooseEmployee || FOpt() == RecordForm::View) return;
    if (const std::optional<EmployeeChoice> chosen = chooseEmployee(this)) {
        edtMan->setText(chosen->name.trimmed());
        edtMoney->setFocus();
    }
}

void TfrmEditInitMoney::focusInput(OpeningInput input) {
    QWidget* target = nullptr;
    switch (input) {
        case OpeningInput::Code:
            target = edtCode;
            break;
        case OpeningInput::Partner:
            target = edtUnit;
            break;
        case OpeningInput::Handler:
            target = edtMan;
            break;
        case OpeningInput::Amount:
            target = edtMoney;
            break;
        case OpeningInput::None:
            break;
    }
    // None leaves target null. A disabled input does not receive focus either.
    if (!target || !target->isEnabled()) return;
    target->setFocus();
    // Only the amount is selected, so a retyped number replaces the old one. The other targets are
    // read-only.
    if (target == edtMoney) edtMoney->selectAll();
}

bool TfrmEditInitMoney::CheckInput() {
    // View mode passes without consulting the service.
    if (FOpt() == RecordForm::View) return true;
    const OpeningResult check = service().checkInput(inputRecord());
    if (!check.ok()) {
        check.notice.show(prompter());
        focusInput(check.focus);
    }
    return check.ok();
}

bool TfrmEditInitMoney::InsertRecord() {
    const OpeningResult result = service().insert(currentOperator(context_), inputRecord());
    // The notice is shown whatever the outcome. On a failure, focus also moves to the input the
    // service names.
    result.notice.show(prompter());
    if (!result.ok()) focusInput(result.focus);
    return result.ok();
}

bool TfrmEditInitMoney::UpdateRecord() {
    const OpeningResult result = service().update(currentOperator(context_), inputRecord());
    result.notice.show(prompter());
    if (!result.ok()) focusInput(result.focus);
    return result.ok();
}

RecordForm::SaveResult TfrmEditInitMoney::btnSaveClick() {
    // The mode is read once, so the catch below still words its message by the mode the save
    // started in.
    const int mode = FOpt();
    if (mode != RecordForm::Add && mode != RecordForm::Modify) {
        // Any state other than add or modify is refused before any check runs, so nothing reaches
        // the service.
        prompter().ShowError(QStringLiteral("保存失败，不是新增或修改状态。"), kCaptionError);
        return RecordForm::SaveResult::Refused;
    }
    try {
        if (!CheckInput()) return RecordForm::SaveResult::Aborted;
        if (mode == RecordForm::Add) {
            // Only a row that was stored is reported and cleared away; a refusal keeps the input.
            if (!InsertRecord()) return RecordForm::SaveResult::Failed;
            noteStored();
            prompter().ShowInfo(QStringLiteral("保存成功，可继续录入下笔记录。"), kCaptionInfo);
            // Draws a fresh number and resets the partner and the date, leaving the dialog open
            // for the next row.
            prepareAdd();
            // The fresh record's proposals are not the operator's input.
            markClean();
            return RecordForm::SaveResult::Inserted;
        }
        if (!UpdateRecord()) return RecordForm::SaveResult::Failed;
        noteStored();
        prompter().ShowInfo(QStringLiteral("保存成功，即将关闭该窗口。"), kCaptionInfo);
        // A changed row is stored only once, so the dialog closes instead of staying open.
        accept();
        return RecordForm::SaveResult::Updated;
    } catch (const std::exception& e) {
        const QString lead = mode == RecordForm::Modify ? QStringLiteral("修改失败，错误信息：")
                                                        : QStringLiteral("保存失败，错误信息：");
        prompter().ShowError(lead + errorText(e), kCaptionError);
        return RecordForm::SaveResult::Failed;
    }
}

bool TfrmEditInitMoney::fillFromStore(const QString& key) {
    // The loader fills the inputs only when the row exists and reports whether it did. kGone is
    // the text handed to showStored along with it.
    return showStored(
        [&] {
            const std::optional<OpeningBalance> r = service().load(key);
            if (r) showRecord(*r);
            return r.has_value();
        },
        masterdata::openingText::kGone);
}

void TfrmEditInitMoney::prepareAdd() {
    TfrmBaseBaseInfoInput::prepareAdd();
    // Empties both the kept partner and its box, so the previous row's partner is not carried into
    // the new one.
    setPartner({}, {});
    dDate->setDate(QDate::currentDate());
    try {
        // If no number can be drawn, the error is reported and the dialog still opens for input.
        edtCode->setText(service().proposeCode());
    } catch (const std::exception& e) {
        prompter().ShowError(errorText(e), kCaptionError);
    }
    btnSave->setEnabled(true);
    // Add is switched off because the dialog is already in add mode.
    btnAdd->setEnabled(false);
    // Focus starts on the partner, since the date is already filled and the number is drawn by the
    // program.
    edtUnit->setFocus();
}

bool TfrmEditInitMoney::prepareEdit(const QString& key) {
    TfrmBaseBaseInfoInput::prepareEdit(key);
    // A row that cannot be read returns false before focus moves. Otherwise editing starts at the
    // date, because the number is read-only.
    if (!fillFromStore(key)) return false;
    dDate->setFocus();
    return true;
}

bool TfrmEditInitMoney::prepareView(const QString& key) {
    TfrmBaseBaseInfoInput::prepareView(key);
    // In view mode the inputs are only filled. The choosers refuse through their FOpt check, and
    // btnSaveClick refuses to save.
    return fillFromStore(key);
}

}  // namespace zv
