/*
 * Base dialog for master-record input, acting as the RecordFormHost of a RecordForm built on first
 * use. The public entry points prepare a mode and then run the dialog modally; the add and save
 * buttons go through the form. To tell whether closing would drop typed input, it snapshots the
 * texts and check states of its inputs on show, after an add and after an insert, then compares a
 * fresh snapshot on reject. Helpers let concrete dialogs propose a code, show a stored record and
 * offer a code change.
 */
#include "masterdata/ui/TfrmBaseBaseInfoInput.h"

#include "services/ControlNames.h"
#include "services/Permissions.h"
#include "services/Prompter.h"
#include "services/ui/GridTools.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTextEdit>

namespace zv {

TfrmBaseBaseInfoInput::TfrmBaseBaseInfoInput(Db* db, const settings::Values& settings, QWidget* parent)
    : TfrmBaseInput(parent), db_(db), settings_(settings) {
    // Disabled at first; only setAddEnabled changes it.
    btnAdd->setEnabled(false);
    connect(btnAdd, &QPushButton::clicked, this, &TfrmBaseBaseInfoInput::btnAddClick);
    connect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
}

TfrmBaseBaseInfoInput::~TfrmBaseBaseInfoInput() = default;

RecordForm& TfrmBaseBaseInfoInput::form() {
    // The rule for automatic codes depends on the object name, which a concrete dialog sets after
    // this class's constructor.
    if (!form_) {
        RecordFormHost& host = *this;
        // Built on first use, so the first call must come after the object name is set; renaming
        // later does not change the rule already chosen.
        form_ = std::make_unique<RecordForm>(host, db_, autoCodeRule(objectName(), settings_));
    }
    return *form_;
}

const RecordForm& TfrmBaseBaseInfoInput::form() const {
    // The const_cast lets a const caller build the form on first use.
    return const_cast<TfrmBaseBaseInfoInput*>(this)->form();
}

void TfrmBaseBaseInfoInput::AddRecord() {
    prepareAdd();
    exec();
}

void TfrmBaseBaseInfoInput::EditRecord(const QString& code) {
    // exec runs only when preparation returns true, which these base versions always do.
    if (prepareEdit(code)) exec();
}

void TfrmBaseBaseInfoInput::ViewRecord(const QString& code) {
    if (prepareView(code)) exec();
}

void TfrmBaseBaseInfoInput::prepareAdd() {
    form().AddRecord();
}

bool TfrmBaseBaseInfoInput::prepareEdit(const QString& code) {
    form().EditRecord(code);
    return true;
}

bool TfrmBaseBaseInfoInput::prepareView(const QString& code) {
    form().ViewRecord(code);
    return true;
}

void TfrmBaseBaseInfoInput::btnAddClick() {
    form().NewRecord();
    // Whatever NewRecord filled in or proposed counts as unchanged input.
    markClean();
}

RecordForm::SaveResult TfrmBaseBaseInfoInput::btnSaveClick() {
    const RecordForm::SaveResult result = form().Save();
    // A stored record leaves the dialog ready for the next one: nothing typed yet.
    if (result == RecordForm::SaveResult::Inserted) markClean();
    return result;
}

void TfrmBaseBaseInfoInput::showEvent(QShowEvent* event) {
    TfrmBaseInput::showEvent(event);
    // Shown for a mode: what the dialog filled in or proposed is not the operator's input.
    if (!event->spontaneous()) markClean();
}

void TfrmBaseBaseInfoInput::markClean() {
    clean_ = inputState();
}

// Both snapshots list children in the order findChildren gives. Checkable buttons add "1" or "0";
// other buttons add nothing.
QStringList TfrmBaseBaseInfoInput::inputState() const {
    QStringList state;
    for (const QWidget* w : findChildren<QWidget*>()) {
        if (const auto* edit = qobject_cast<const QLineEdit*>(w)) {
            // A spin box's own line edit is read through the spin box.
            if (!qobject_cast<const QAbstractSpinBox*>(w->parentWidget())) state << edit->text();
        } else if (const auto* memo = qobject_cast<const QPlainTextEdit*>(w)) {
            state << memo->toPlainText();
        } else if (const auto* rich = qobject_cast<const QTextEdit*>(w)) {
            state << rich->toPlainText();
        } else if (const auto* combo = qobject_cast<const QComboBox*>(w)) {
            state << combo->currentText();
        } else if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(w)) {
            state << spin->text();
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(w)) {
            if (button->isCheckable()) state << QString::number(button->isChecked());
        }
    }
    return state;
}

bool TfrmBaseBaseInfoInput::inputChanged() const {
    return inputState() != clean_;
}

void TfrmBaseBaseInfoInput::reject() {
    // A No from the operator returns here and keeps the dialog open.
    if (!form().mayClose(inputChanged())) return;
    TfrmBaseInput::reject();
}

void TfrmBaseBaseInfoInput::setCaption(const QString& caption) {
    setWindowTitle(caption);
}

void TfrmBaseBaseInfoInput::clearInputs() {
    ClearInputs(this);
}

void TfrmBaseBaseInfoInput::lockInputs() {
    LockInputs(this);
}

void TfrmBaseBaseInfoInput::setCodeEnabled(bool enabled) {
    edtCode->setEnabled(enabled);
}

void TfrmBaseBaseInfoInput::setAddEnabled(bool enabled) {
    btnAdd->setEnabled(enabled);
}

void TfrmBaseBaseInfoInput::setSaveEnabled(bool enabled) {
    btnSave->setEnabled(enabled);
}

void TfrmBaseBaseInfoInput::focusCode() {
    // isVisibleTo(this) rather than isVisible, so the test also holds before the dialog is shown.
    if (edtCode->isVisibleTo(this) && edtCode->isEnabled()) {
        edtCode->setFocus();
        return;
    }
    // With the code drawn automatically the record starts at the first input that takes typing.
    for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
        if (!isAncestorOf(w) || !w->isEnabled() || !w->isVisibleTo(this) ||
            !(w->focusPolicy() & Qt::TabFocus))
            continue;
        const auto* edit = qobject_cast<const QLineEdit*>(w);
        if ((edit && !edit->isReadOnly()) || qobject_cast<const QComboBox*>(w) ||
            qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w)) {
            w->setFocus();
            return;
        }
    }
}

void TfrmBaseBaseInfoInput::setCode(const QString& code) {
    edtCode->setText(code);
}

void TfrmBaseBaseInfoInput::closeForm() {
    // accept rather than reject, so the unsaved-input question in reject is not asked after a
    // stored update.
    accept();
}

void TfrmBaseBaseInfoInput::proposeCode(bool automatic, QWidget* name,
                                        const std::function<QString()>& nextCode) {
    // A hidden or disabled code input gets nothing. With a manual code, only the focus moves to
    // it.
    if (!edtCode->isVisibleTo(this) || !edtCode->isEnabled()) return;
    edtCode->setFocus();
    if (!automatic) return;
    // The name gets focus and the code is locked before the draw; if the draw throws, the error is
    // shown and the code stays locked with its earlier text.
    name->setFocus();
    edtCode->setEnabled(false);
    try {
        edtCode->setText(nextCode());
    } catch (const std::exception& e) {
        prompter().ShowError(errorText(e), kCaptionError);
    }
}

// show returns false when the record is gone. That case and an exception both show a message and
// return false, so the caller can skip exec.
bool TfrmBaseBaseInfoInput::showStored(const std::function<bool()>& show, const QString& goneText) {
    try {
        if (!show()) {
            prompter().ShowError(goneText, kCaptionError);
            return false;
        }
    } catch (const std::exception& e) {
        prompter().ShowError(errorText(e), kCaptionError);
        return false;
    }
    return true;
}

void TfrmBaseBaseInfoInput::offerCodeChange(QPushButton* btn1, const QString& module, bool ownRight) {
    btn1->show();
    const Permissions& rights = permissions();
    // Shown in every case, but enabled only with the module right, its btnMod control and, when
    // ownRight is set, also btn1.
    btn1->setEnabled(rights.moduleAllowed(module) && rights.controlAllowed(module, controls::btnMod) &&
                     (!ownRight || rights.controlAllowed(module, controls::btn1)));
}

void TfrmBaseBaseInfoInput::codeChanged(const QString& code) {
    // The changed code is written back before the dialog closes through accept, which skips the
    // unsaved-input question.
    edtCode->setText(code);
    noteStored();
    accept();
}

}  // namespace zv
