#pragma once

#include "bills/ui/TfrmBaseBillInput.h"

#include <memory>

class QComboBox;

namespace zv::bills {

// The entry form of the goods trade bills (purchase-in, purchase return, sales-out, sales return): the
// partner from the partner picker, the settlement method, the order number, the invoice number, the
// whole bill's discount and the totals; the code column searches the goods by a typed key.
class TfrmTradeBillInput : public TfrmBaseBillInput {
    Q_OBJECT
public:
    TfrmTradeBillInput(const BillContext& context, const EntryKind& kind, QWidget* parent = nullptr);

    QLineEdit* edtCustomName = nullptr;
    QToolButton* btnCustom = nullptr;
    QComboBox* cbbMoneyType = nullptr;
    QLineEdit* edtDBillCode = nullptr;
    QLineEdit* edtMoney = nullptr;
    QLineEdit* edtQty = nullptr;
    QLineEdit* edtYhMoney = nullptr;
    QLineEdit* edtGetPay = nullptr;

    // Opens the partner picker and takes its choice (cancelled: the partner stays).
    void chooseCustomer();
    // Forgets the partner (Delete has emptied its box).
    void clearCustomer();
    // Fills the settlement methods from the account set, in the order of their key.
    void fillMoneyTypes();

protected:
    void showHeader() override;
    void readHeader() override;
    void showTotals() override;
    bool enterInCell(int row, int column) override;
    void setHeaderEditable(bool on) override;
    void focusPartner() override;
    void focusDiscount() override;
    QWidget* partnerBox() const override;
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

// The entry form of a trade kind ("CKJH", ...); nullptr for another kind.
std::unique_ptr<TfrmTradeBillInput> makeTradeBillForm(const BillContext& context, const QString& kind,
                                                      QWidget* parent = nullptr);

// The opener a bill list calls for a goods trade kind ("CKJH", "CKTH", "SXCH", "SXTH"): its entry
// form, modal over the parent. Printing uses the Reports folder beside GridDB unless report names one.
EntryOpener tradeBillOpener(const BillContext& context, const QString& kind,
                            const print::ReportContext& report = {});

}  // namespace zv::bills
