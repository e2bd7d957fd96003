#pragma once

#include "masterdata/ui/TfrmBaseBaseInfoLeftManager.h"

namespace zv {

// The fund-account page: every account of ZlBank, its balance column showing the bills' movements on
// top of the opening balance. Accounts are added and changed in TfrmEditBank; an account a bill or an
// advance names is not deleted.
class TfrmZlBank : public TfrmBaseBaseInfoNotLeftManager {
    Q_OBJECT
public:
    explicit TfrmZlBank(const PageContext& context, QWidget* parent = nullptr);
};

// The fee-item page: one flat list of the fee names the income and expense bills choose from.
class TfrmZlFeeClass : public TfrmBaseBaseInfoNotLeftManager {
    Q_OBJECT
public:
    explicit TfrmZlFeeClass(const PageContext& context, QWidget* parent = nullptr);

    // View says "当前没有费用项目类别记录。" when the list is empty.
    void ViewRecord() override;
};

}  // namespace zv
