#pragma once

#include "bills/ui/TfrmBaseBillInput.h"

#include <memory>

class QCheckBox;

namespace zv {
class FundAccountBox;
}

namespace zv::bills {

// The entry form of receipts (收款单) and payments (付款单): the partner from the partner picker, the
// fund account (a list of the accounts, nothing typed), the partner's advance balance and the choice to
// settle from it, the lines chosen in the bill selection (单据选择) with the figures of the bills they
// settle, of which the amount settled and the note are typed, and the total. When the partner changes
// while lines are present the form asks before it clears them.
class TfrmSettleBillInput : public TfrmBaseBillInput {
    Q_OBJECT
public:
    TfrmSettleBillInput(const BillContext& context, const EntryKind& kind, QWidget* parent = nullptr);

    FundAccountBox* cbbBank = nullptr;
    QLineEdit* edtAdvance = nullptr;  // edtYs / edtYf: the partner's advance balance
    QCheckBox* btnAdvance = nullptr;  // btnYsMoney / btnYfMoney
    QLineEdit* edtMoney = nullptr;    // the total

protected:
    int pickLines() override;
    bool partnerMayChange(const QString& code) override;
    void showHeader() override;
    void readHeader() override;
    void showTotals() override;
    void setHeaderEditable(bool on) override;
    void focusAccount() override;
    void focusAdvance() override;
    QList<QWidget*> enterChain() const override;
    QList<QWidget*> bottomFields() const override;
};

// The two forms by name, so that each kind's form keeps its object name and window layout.
class TfrmSXSKBill : public TfrmSettleBillInput {
    Q_OBJECT
public:
    explicit TfrmSXSKBill(const BillContext& context, QWidget* parent = nullptr);
};
class TfrmJHFKBill : public TfrmSettleBillInput {
    Q_OBJECT
public:
    explicit TfrmJHFKBill(const BillContext& context, QWidget* parent = nullptr);
};

}  // namespace zv::bills
