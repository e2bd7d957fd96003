#pragma once

#include "masterdata/Choices.h"
#include "masterdata/ui/TfrmSelectBase.h"

#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace zv {

// The employee picker "员工选择": the field combo cbbField, the key edit edtCustom and btnFind over the
// grid of the employees in service. Bills name their handler by the chosen employee's name.
class TfrmSelectEmp : public TfrmSelectBase {
    Q_OBJECT
public:
    explicit TfrmSelectEmp(const PageContext& context, QWidget* parent = nullptr);

    // The dialog "增加员工" opens (the employee dialog in add mode unless set otherwise); an empty one
    // disables the button.
    void setAddDialog(AddRecordDialog dialog);

    // The chosen employee; nullopt when the picker was closed without a choice.
    const std::optional<EmployeeChoice>& choice() const { return choice_; }

    void choose() override;
    // btnFind: lists the employees in service whose chosen field contains the key.
    void btnFindClick();
    void btnAddUnitClick();

    QComboBox* cbbField = nullptr;
    QLineEdit* edtCustom = nullptr;
    QPushButton* btnFind = nullptr;
    QPushButton* btnSelect = nullptr;
    QPushButton* btnAddUnit = nullptr;
    QPushButton* btnClose = nullptr;

protected:
    void search() override;
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateAddButton();
    // Warns about a blank field or key (false then); otherwise lists what they select.
    bool find();

    AddRecordDialog addDialog_;
    std::optional<EmployeeChoice> choice_;
};

// Opens the employee picker modally and returns the choice; nullopt when closed without one.
std::optional<EmployeeChoice> chooseEmployee(const PageContext& context, QWidget* parent,
                                             const AddRecordDialog& addDialog = {});

}  // namespace zv
