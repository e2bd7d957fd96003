/*
 * Picks an employee. The base's model lists employees keyed and ordered by EmpCode, and it reloads
 * when ZlEmployee changes are committed. The search bar pairs a field combo with a key edit.
 * find() turns them into conditions through employeeFind, or shows that function's warning and
 * moves the focus to the input at fault. The first show lists employees in service, and choose()
 * stores the row's code and trimmed name. The add button works as in the partner picker, guarded
 * by the employee module's permission. chooseEmployee builds the picker, runs it modally and
 * returns its choice.
 */
#include "masterdata/ui/TfrmSelectEmp.h"

#include "masterdata/ui/TfrmEditEmployee.h"

#include "masterdata/Employees.h"
#include "masterdata/Pickers.h"
#include "services/Permissions.h"
#include "services/Prompter.h"
#include "services/ui/DataGrid.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace zv {

using namespace masterdata;

TfrmSelectEmp::TfrmSelectEmp(const PageContext& context, QWidget* parent)
    : TfrmSelectBase(context, QStringLiteral("frmSelectEmp"), employeePickerSelect(context.db->dialect()),
                     employeePickerColumns(), QStringLiteral("EmpCode"), QStringLiteral("EmpCode"), parent) {
    followChanges({QStringLiteral("ZlEmployee")});
    setWindowTitle(QStringLiteral("员工选择"));
    // "增加员工" opens the employee dialog in add mode unless the caller sets another.
    addDialog_ = [context](QWidget* p) {
        TfrmEditEmployee dialog(context, p);
        dialog.AddRecord();
    };
    setToolTip(QStringLiteral("双击可选中经手人信息"));

    // Not editable: only the listed fields can be chosen.
    cbbField = new QComboBox(this);
    cbbField->setObjectName(QStringLiteral("cbbField"));
    // The captions are added in employeeSearchFields order. Index 0, the first field, is the
    // starting choice, and find() reads the caption back.
    for (const EmployeeField& f : employeeSearchFields()) cbbField->addItem(f.caption);
    cbbField->setCurrentIndex(0);
    // This filter lets eventFilter turn Enter in the combo into a move to the key edit.
    cbbField->installEventFilter(this);
    edtCustom = new QLineEdit(this);
    edtCustom->setObjectName(QStringLiteral("edtCustom"));
    edtCustom->setAccessibleName(QStringLiteral("关键字"));
    watchSearchEdit(edtCustom);
    gdGrid->view()->setAccessibleName(windowTitle());

    btnFind = button(this, "btnFind", QStringLiteral("查询(&F)"));
    btnSelect = button(this, "btnSelect", QStringLiteral("选中(&S)"));
    btnAddUnit = button(this, "btnAddUnit", QStringLiteral("增加员工"));
    btnClose = button(this, "btnClose", QStringLiteral("返回(&C)"));
    // Stays disabled until FormShow's updateAddButton has checked the dialog and the permission.
    btnAddUnit->setEnabled(false);
    connect(btnFind, &QPushButton::clicked, this, &TfrmSelectEmp::btnFindClick);
    connect(btnSelect, &QPushButton::clicked, this, &TfrmSelectEmp::choose);
    connect(btnAddUnit, &QPushButton::clicked, this, &TfrmSelectEmp::btnAddUnitClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);

    auto* bar = new QHBoxLayout;
    auto* fieldLabel = new QLabel(QStringLiteral("查询字段"), this);
    fieldLabel->setBuddy(cbbField);
    auto* keyLabel = new QLabel(QStringLiteral("关键字"), this);
    keyLabel->setBuddy(edtCustom);
    bar->addWidget(fieldLabel);
    bar->addWidget(cbbField);
    bar->addWidget(keyLabel);
    bar->addWidget(edtCustom, 1);
    for (QPushButton* b : {btnFind, btnSelect, btnAddUnit, btnClose}) bar->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(gdGrid, 1);
    resize(820, 460);

    // A cancel clears any earlier choice so choice() returns nullopt.
    connect(this, &QDialog::rejected, this, [this] { choice_.reset(); });
}

void TfrmSelectEmp::setAddDialog(AddRecordDialog dialog) {
    addDialog_ = std::move(dialog);
    updateAddButton();
}

void TfrmSelectEmp::updateAddButton() {
    btnAddUnit->setEnabled(addDialog_ && permissions().moduleAllowed(EmployeeService::kModule));
}

void TfrmSelectEmp::FormShow() {
    updateAddButton();
    // The starting list holds only employees in service. No prefix is passed, so a failure shows
    // only the database's text.
    load(employeesInService());
}

bool TfrmSelectEmp::eventFilter(QObject* watched, QEvent* event) {
    // Enter in the field combo moves on to the key.
    if (watched == cbbField && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            edtCustom->setFocus();
            return true;
        }
    }
    // Other keys and widgets go to the base filter, which handles Enter and Down in the key edit.
    return TfrmSelectBase::eventFilter(watched, event);
}

void TfrmSelectEmp::search() {
    // After a find the key stays in the edit, selected, for the next one.
    if (find()) {
        edtCustom->setFocus();
        edtCustom->selectAll();
    }
}

void TfrmSelectEmp::btnFindClick() {
    // Unlike Enter in the edit, the button does not return the focus to the key or select it.
    find();
}

bool TfrmSelectEmp::find() {
    const EmployeeFind asked = employeeFind(cbbField->currentText(), edtCustom->text());
    // Without conditions the input was refused. After the warning, the field combo opens its list
    // when the field is at fault; otherwise the key edit gets the focus. Returning false keeps
    // search() from selecting the key.
    if (!asked.conditions) {
        prompter().ShowWarning(asked.warning, kCaptionWarning);
        if (asked.onField)
            cbbField->showPopup();
        else
            edtCustom->setFocus();
        return false;
    }
    // A database failure is reported inside load(). find() still returns true because the input
    // itself was accepted.
    load(*asked.conditions);
    return true;
}

void TfrmSelectEmp::choose() {
    // An empty list warns and leaves the picker open.
    if (model()->rowCount() == 0) {
        prompter().ShowWarning(pickerText::kNoEmployee, kCaptionWarning);
        return;
    }
    int row = currentRow();
    // When rows exist but none is current, the first row is taken.
    if (row < 0) row = 0;
    choice_ = EmployeeChoice{model()->keyAt(row),
                             model()->value(row, QStringLiteral("EmpName")).toString().trimmed()};
    accept();
}

void TfrmSelectEmp::btnAddUnitClick() {
    if (!addDialog_ || !permissions().moduleAllowed(EmployeeService::kModule)) return;
    addDialog_(this);
    // Reloads the in-service list after the add dialog closes, which drops any search that was in
    // place.
    load(employeesInService());
}

std::optional<EmployeeChoice> chooseEmployee(const PageContext& context, QWidget* parent,
                                             const AddRecordDialog& addDialog) {
    TfrmSelectEmp picker(context, parent);
    // Only a non-empty addDialog replaces the default employee dialog. An empty one leaves the add
    // button enabled under the module permission.
    if (addDialog) picker.setAddDialog(addDialog);
    picker.exec();
    return picker.choice();
}

}  // namespace zv
