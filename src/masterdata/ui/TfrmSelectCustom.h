#pragma once

#include "masterdata/Choices.h"
#include "masterdata/ui/TfrmSelectBase.h"

#include <optional>

class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace zv {

// The partner picker "往来单位选择": the fixed type tree (所有往来单位 with 客户信息, 供应商信息, 其它信息),
// the search edit edtCustom and the grid of the partners in use. Hands back the chosen partner with its
// advance balances.
class TfrmSelectCustom : public TfrmSelectBase {
    Q_OBJECT
public:
    explicit TfrmSelectCustom(const PageContext& context, QWidget* parent = nullptr);

    // The dialog "新客户供应商录入(&A)" opens (the partner dialog in add mode unless set otherwise);
    // an empty one disables the button.
    void setAddDialog(AddRecordDialog dialog);

    // The chosen partner; nullopt after a cancel.
    const std::optional<PartnerChoice>& choice() const { return choice_; }
    // The chosen partner's advance balances; 0 after a cancel.
    Money ysMoney() const { return choice_ ? choice_->ysMoney : Money(); }
    Money yfMoney() const { return choice_ ? choice_->yfMoney : Money(); }

    void choose() override;
    // Lists the partners in use of the node's type.
    void loadNode(const QString& nodeText);
    void btnAddUnitClick();

    QTreeWidget* tvClass = nullptr;
    QLineEdit* edtCustom = nullptr;
    QPushButton* btnSelect = nullptr;
    QPushButton* btnAddUnit = nullptr;
    QPushButton* btnClose = nullptr;

protected:
    void search() override;
    void FormShow() override;

private:
    void updateAddButton();

    AddRecordDialog addDialog_;
    std::optional<PartnerChoice> choice_;
};

// Opens the partner picker modally and returns the choice; nullopt when cancelled. addDialog, when set,
// is the dialog its "new partner" button opens.
std::optional<PartnerChoice> choosePartner(const PageContext& context, QWidget* parent,
                                           const AddRecordDialog& addDialog = {});

}  // namespace zv
