#pragma once

#include "masterdata/Employees.h"
#include "masterdata/ListPage.h"
#include "masterdata/ui/TfrmBaseBaseInfoInput.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace zv {

// The employee dialog: adds, modifies and shows one employee of ZlEmployee. Checks and writes go
// through the employee service. btnDefault makes the employee the default handler bills propose; that
// name is stored in the settings, and only once the employee itself was stored.
class TfrmEditEmployee : public TfrmBaseBaseInfoInput {
    Q_OBJECT
public:
    explicit TfrmEditEmployee(const PageContext& context, QWidget* parent = nullptr);
    ~TfrmEditEmployee() override;

    bool CheckInput() override;
    bool InsertRecord() override;
    bool UpdateRecord() override;

    // The modes without showing the dialog. False when the employee could not be read.
    void prepareAdd() override;
    bool prepareEdit(const QString& code) override;
    bool prepareView(const QString& code) override;

    masterdata::EmployeeRecord inputRecord() const;
    // Shows the employee; btnDefault is checked when the name is the default handler's.
    void showRecord(const masterdata::EmployeeRecord& r);

    // btn1: asks for a new code and gives it to the employee; bills name handlers by name and stay.
    void btn1Click();

    QLineEdit* edtName = nullptr;
    QComboBox* cbbSex = nullptr;
    QLineEdit* edtPhone = nullptr;
    QLineEdit* edtAddr = nullptr;
    QDateEdit* dDate = nullptr;
    QComboBox* cbbState = nullptr;
    QPlainTextEdit* mmNote = nullptr;
    QLineEdit* edtIMCode = nullptr;
    QCheckBox* btnDefault = nullptr;
    QPushButton* btn1 = nullptr;

protected:
    // Empties the inputs and restores the defaults of a new employee: male, in service, not default.
    void clearInputs() override;

private:
    Operator currentOperator() const;
    bool autoCode() const { return settings().AutoEmpCode; }
    QString defaultHandler() const;
    // After the employee was stored: makes it the default handler when btnDefault is checked. A
    // settings file that cannot be written is reported; the stored employee stays.
    void storeDefault();
    void focusInput(masterdata::EmployeeInput input, bool selectAll);
    bool fillFromStore(const QString& code);

    PageContext context_;
};

}  // namespace zv
