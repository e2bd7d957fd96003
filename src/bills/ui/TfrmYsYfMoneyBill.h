#pragma once

#include "bills/Advances.h"
#include "bills/BillContext.h"
#include "masterdata/ui/TfrmBaseBaseInfoInput.h"
#include "masterdata/ui/TfrmEditInitMoney.h"

class QDateEdit;
class QLineEdit;
class QPushButton;

namespace zv {

class FundAccountBox;

// The dialog of one advance receipt (iBillType 1) or advance payment (2): adds, changes and shows a row
// of YSYFMoney, and audits the bill it has saved. The number (edtCode) is proposed by the program and
// only shown: a new bill is stored under the number drawn when it is stored, which the dialog then
// shows. The account (edtBank) is chosen from the fund accounts; the partner (edtCustom) and the
// handler (edtMan) are read-only and filled by their pickers, through the buttons beside them or F2.
// A cancelled picker leaves the box as it was.
//
// Saving (btnSave) checks the input and stores a draft through the bill-actions service; the dialog
// stays open with its inputs locked so that the saved bill can be audited at once (btnSH). In add mode
// btnAdd then starts the next bill. The audit posts the stored bill.
class TfrmYsYfMoneyBill : public TfrmBaseBaseInfoInput {
    Q_OBJECT
public:
    // context.actions and context.op save and audit; the pickers are those of the program unless a
    // caller sets others.
    explicit TfrmYsYfMoneyBill(const bills::BillContext& context, QWidget* parent = nullptr);

    // 1: advance receipt, 2: advance payment. Set before AddRecord / EditRecord / ViewRecord.
    int iBillType = bills::kAdvanceReceipt;
    // The bill shown was saved by this dialog (so it may be audited).
    bool FIfSave = false;

    PartnerChooser choosePartner;
    EmployeeChooser chooseEmployee;

    // The checks, in their order: the first fault is shown and its input focused.
    bool CheckInput() override;
    // Store the bill shown; false after the dialog has told why not.
    bool InsertRecord() override;
    bool UpdateRecord() override;

    void prepareAdd() override;
    // False when the bill could not be read (the user was told).
    bool prepareEdit(const QString& code) override;
    bool prepareView(const QString& code) override;

    // The buttons; each replaces the framework's handler of its button.
    void btnAddClick();
    void btnSaveClick();
    void btnSHClick();
    void btnCustomClick();
    void btnManClick();

    bills::Advance inputAdvance() const;
    void showAdvance(const bills::Advance& a);

    QDateEdit* dDate = nullptr;
    FundAccountBox* edtBank = nullptr;
    QLineEdit* edtCustom = nullptr;
    QPushButton* btnCustom = nullptr;
    QLineEdit* edtMoney = nullptr;
    QLineEdit* edtMan = nullptr;
    QPushButton* btnMan = nullptr;
    QLineEdit* edtNote = nullptr;
    QPushButton* btnSH = nullptr;

protected:
    void clearInputs() override;

private:
    bool adding() const;
    // A new bill: a proposed number, today, the boxes empty, ready to type from the account box.
    void startNew();
    bool store(bool adding);
    // After a save the bill's inputs take no changes until btnAdd starts the next bill.
    void lockBill(bool locked);
    void focusInput(bills::AdvanceInput input);
    void setPartner(const QString& code, const QString& name);
    bool fillFromStore(const QString& code);
    bool mayAudit() const;

    bills::BillContext ctx_;
    // The chosen partner, kept apart from the text the box shows.
    QString cusCode_;
    QString cusName_;
};

}  // namespace zv
