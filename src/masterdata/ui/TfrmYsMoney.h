#pragma once

#include "masterdata/OpeningBalances.h"
#include "masterdata/ui/TfrmBaseBaseInfoLeftManager.h"
#include "masterdata/ui/TfrmEditInitMoney.h"

namespace zv {

// A page of opening amounts of one kind: the rows of ZlInitMoney with that BillType, the amounts
// summed in the footer. Rows are added and changed in TfrmEditInitMoney; a row that a receipt or
// payment line names is neither changed nor deleted. The choosers set here (the partner and
// employee pickers unless a caller sets others) are handed to each dialog.
class TfrmInitMoneyPage : public TfrmBaseBaseInfoNotLeftManager {
    Q_OBJECT
public:
    TfrmInitMoneyPage(masterdata::OpeningKind kind, const PageContext& context, QWidget* parent = nullptr);

    masterdata::OpeningKind kind() const { return kind_; }

    PartnerChooser choosePartner;
    EmployeeChooser chooseEmployee;

    // Refused with the kind's text while a receipt or payment line names the row.
    void EditRecord() override;
    void DelRecord() override;

protected:
    // Without a saved layout the number, partner, note and time columns start as wide as their
    // contents need instead of the grid's narrow default.
    void FormShow() override;

private:
    // The current row's number after the no-record check; empty when there is none (the user was told).
    QString currentCode();

    masterdata::OpeningKind kind_;
};

// 应收账款期初管理: the opening receivables.
class TfrmYsMoney : public TfrmInitMoneyPage {
    Q_OBJECT
public:
    explicit TfrmYsMoney(const PageContext& context, QWidget* parent = nullptr);
};

// 应付账款期初管理: the opening payables.
class TfrmYfMoney : public TfrmInitMoneyPage {
    Q_OBJECT
public:
    explicit TfrmYfMoney(const PageContext& context, QWidget* parent = nullptr);
};

}  // namespace zv
