#pragma once

#include "bills/ui/TfrmBaseBillInput.h"

namespace zv {
class FundAccountBox;
}

namespace zv::bills {

// The entry form of daily income (日常收入单) and expense (日常支出单): the fund account, the summary
// (object name edtSRNote / edtZCNote) and the second remark (收入说明 / 支出说明, object name
// edtRemark), fee lines from the fee picker with their amounts, and the total.
class TfrmCashBillInput : public TfrmBaseBillInput {
    Q_OBJECT
public:
    TfrmCashBillInput(const BillContext& context, const EntryKind& kind, QWidget* parent = nullptr);

    FundAccountBox* cbbBank = nullptr;
    QLineEdit* edtSummary = nullptr;
    QLineEdit* edtMoney = nullptr;  // 单据金额

protected:
    int pickLines() override;
    void showHeader() override;
    void readHeader() override;
    void showTotals() override;
    void setHeaderEditable(bool on) override;
    void focusAccount() override;
    QList<QWidget*> enterChain() const override;
    QList<QWidget*> bottomFields() const override;
};

class TfrmSRDJBill : public TfrmCashBillInput {
    Q_OBJECT
public:
    explicit TfrmSRDJBill(const BillContext& context, QWidget* parent = nullptr);
};
class TfrmZCDJBill : public TfrmCashBillInput {
    Q_OBJECT
public:
    explicit TfrmZCDJBill(const BillContext& context, QWidget* parent = nullptr);
};

}  // namespace zv::bills
