#pragma once

#include "bills/ui/TfrmBaseBillInput.h"

class QComboBox;

namespace zv::bills {

// The entry form of the goods trade bills (purchase-in, purchase return, sales-out, sales return): the
// settlement method, the order number, the invoice number, the
// whole bill's discount and the totals.
class TfrmTradeBillInput : public TfrmBaseBillInput {
    Q_OBJECT
public:
    TfrmTradeBillInput(const BillContext& context, const EntryKind& kind, QWidget* parent = nullptr);

    QComboBox* cbbMoneyType = nullptr;
    QLineEdit* edtDBillCode = nullptr;
    QLineEdit* edtMoney = nullptr;
    QLineEdit* edtQty = nullptr;
    QLineEdit* edtYhMoney = nullptr;
    QLineEdit* edtGetPay = nullptr;

    // Fills the settlement methods from the account set, in the order of their key.
    void fillMoneyTypes();

protected:
    void showHeader() override;
    void readHeader() override;
    void showTotals() override;
    void setHeaderEditable(bool on) override;
    void focusDiscount() override;
    QList<QWidget*> enterChain() const override;
    QList<QWidget*> bottomFields() const override;
};

// The four forms by name, so that each kind's form keeps its object name and window layout.
class TfrmCKJHBill : public TfrmTradeBillInput {
    Q_OBJECT
public:
    TfrmCKJHBill(const BillContext& context, QWidget* parent = nullptr);
};
class TfrmCKTHBill : public TfrmTradeBillInput {
    Q_OBJECT
public:
    TfrmCKTHBill(const BillContext& context, QWidget* parent = nullptr);
};
class TfrmSXCHBill : public TfrmTradeBillInput {
    Q_OBJECT
public:
    TfrmSXCHBill(const BillContext& context, QWidget* parent = nullptr);
};
class TfrmSXTHBill : public TfrmTradeBillInput {
    Q_OBJECT
public:
    TfrmSXTHBill(const BillContext& context, QWidget* parent = nullptr);
};

}  // namespace zv::bills
