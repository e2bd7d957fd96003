#pragma once

#include "bills/ui/TfrmBaseBillInput.h"

class QComboBox;

namespace zv::bills {

// The entry form of other stock-in (其它入库单) and other stock-out (其它出库单): goods lines at a price
// without discount, the movement type (a list of ZlInOutType, nothing typed), the summary (摘要说明,
// object name edtNote) and the second remark (入库说明 / 出库说明, object name edtRemark), the totals of
// quantity and amount; the code column searches the goods by a typed key.
class TfrmStockBillInput : public TfrmBaseBillInput {
    Q_OBJECT
public:
    TfrmStockBillInput(const BillContext& context, const EntryKind& kind, QWidget* parent = nullptr);

    QComboBox* cbbType = nullptr;     // cbbRkType / cbbCkType
    QLineEdit* edtSummary = nullptr;  // the second remark
    QLineEdit* edtQty = nullptr;      // 单据数量
    QLineEdit* edtMoney = nullptr;    // 单据金额

    // Reads the movement types again, keeping the chosen one.
    void fillTypes();

protected:
    void showHeader() override;
    void readHeader() override;
    void showTotals() override;
    void setHeaderEditable(bool on) override;
    void focusType() override;
    QList<QWidget*> enterChain() const override;
    QList<QWidget*> bottomFields() const override;
};

class TfrmSPRKBill : public TfrmStockBillInput {
    Q_OBJECT
public:
    explicit TfrmSPRKBill(const BillContext& context, QWidget* parent = nullptr);
};
class TfrmSPCKBill : public TfrmStockBillInput {
    Q_OBJECT
public:
    explicit TfrmSPCKBill(const BillContext& context, QWidget* parent = nullptr);
};
// The stock-take: no movement type and no totals; its second remark is 盘点说明.
class TfrmKCPDBill : public TfrmStockBillInput {
    Q_OBJECT
public:
    explicit TfrmKCPDBill(const BillContext& context, QWidget* parent = nullptr);
};

}  // namespace zv::bills
