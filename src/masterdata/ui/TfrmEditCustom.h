#pragma once

#include "masterdata/ListPage.h"
#include "masterdata/Partners.h"
#include "masterdata/ui/TfrmBaseBaseInfoInput.h"

class QButtonGroup;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace zv {

// The partner dialog: adds, modifies and shows one customer, supplier or other partner of ZlCustom. Its
// checks and writes go through the partner service, which asks the operator's rights; the dialog shows
// what the service says and focuses the input it names. The name fills the read-only mnemonic code as
// it is typed; the type buttons choose the type the page's tree files the partner under.
class TfrmEditCustom : public TfrmBaseBaseInfoInput {
    Q_OBJECT
public:
    explicit TfrmEditCustom(const PageContext& context, QWidget* parent = nullptr);
    ~TfrmEditCustom() override;

    bool CheckInput() override;
    bool InsertRecord() override;
    bool UpdateRecord() override;

    // The modes without showing the dialog. False when the partner could not be read.
    void prepareAdd() override;
    bool prepareEdit(const QString& code) override;
    bool prepareView(const QString& code) override;

    // The partner as the inputs show it.
    masterdata::PartnerRecord inputRecord() const;
    // Shows the partner in the inputs; a type other than the three known ones shows as a customer.
    void showRecord(const masterdata::PartnerRecord& r);
    // The type the checked button stands for ("客户", "供应商", "其它").
    QString checkedType() const;
    // The type every new partner of the dialog starts with (the node chosen in the page's tree); an
    // unknown or empty type proposes a customer.
    void setProposedType(const QString& type);

    // btn1: asks for a new code and moves the partner, its bills, advances and opening balances to it;
    // closes on success.
    void btn1Click();

    QLineEdit* edtName = nullptr;
    QLineEdit* edtMan = nullptr;
    QLineEdit* edtPhone = nullptr;
    QLineEdit* edtFax = nullptr;
    QLineEdit* edtAddr = nullptr;
    QLineEdit* edtEmail = nullptr;
    QLineEdit* edtUrl = nullptr;
    QLineEdit* edtBank = nullptr;
    QLineEdit* edtAcc = nullptr;
    QLineEdit* edtTax = nullptr;
    QLineEdit* edtRemark = nullptr;
    QLineEdit* edtJK = nullptr;  // the discount factor proposed on the partner's bills
    QLineEdit* edtIMCode = nullptr;
    QComboBox* cbbState = nullptr;
    QRadioButton* btnKh = nullptr;
    QRadioButton* btnGy = nullptr;
    QRadioButton* btnQt = nullptr;
    QButtonGroup* grpType = nullptr;
    QPushButton* btn1 = nullptr;  // "...": change the code (modify mode)

protected:
    // Empties the inputs and restores the defaults of a new partner: discount 1, in use, the proposed
    // type.
    void clearInputs() override;

private:
    Operator currentOperator() const;
    bool autoCode() const { return settings().AutoCusCode; }
    void focusInput(masterdata::PartnerInput input, bool selectAll);
    bool fillFromStore(const QString& code);

    // Checks the radio of a partner type: 供应商, 其它, anything else 客户.
    void checkType(const QString& type);

    PageContext context_;
    QString proposedType_;
};

}  // namespace zv
