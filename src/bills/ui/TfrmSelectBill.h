#pragma once

#include "bills/EntrySettlement.h"
#include "masterdata/ui/TfrmSelectBase.h"

class QCheckBox;
class QDateEdit;
class QPushButton;

namespace zv::bills {

// 单据选择: the open bills of one partner that a receipt (side "OUT") or a payment ("IN") may settle —
// its audited trade bills and returns not fully settled, with their figures signed as a line enters
// them, and its opening balance of the side. 过滤 limits them to the dates given (the current month to
// start with); rows are marked in any number, and 确认选择, Enter or a double click hands the marked
// rows back in the order they were marked (the current row when none is marked).
class TfrmSelectBill : public TfrmSelectBase {
    Q_OBJECT
public:
    TfrmSelectBill(const PageContext& context, const schema::SettlementSide& side, const QString& partner,
                   QWidget* parent = nullptr);

    QCheckBox* btnCheck = nullptr;
    QDateEdit* dDate1 = nullptr;
    QDateEdit* dDate2 = nullptr;
    QPushButton* btnSearch = nullptr;
    QPushButton* btnSelect = nullptr;
    QPushButton* btnOut = nullptr;

    // What was chosen when the dialog closed with 确认选择; empty otherwise.
    const QList<OpenBill>& chosenBills() const { return chosen_; }
    void choose() override;
    // 搜索: lists the open bills again, within the dates when 过滤 is ticked.
    void search() override;

protected:
    void FormShow() override;

private:
    OpenBill billAt(int row) const;
    QList<OpenBill> chosen_;
};

// Shows the selection modally over parent; the bills chosen, in the order marked.
QList<OpenBill> chooseOpenBills(const PageContext& context, const schema::SettlementSide& side,
                                const QString& partner, QWidget* parent);

}  // namespace zv::bills
