#pragma once

#include "bills/BillContext.h"
#include "masterdata/ui/TfrmBaseBaseInfoLeftManager.h"
#include "masterdata/ui/TfrmEditInitMoney.h"

class QAction;

namespace zv {

// A page of advance bills of one direction (1: receipts, 2: payments): the rows of YSYFMoney with that
// BillType by number, the amount summed in the footer. Bills are added, changed and viewed in
// TfrmYsYfMoneyBill; an audited bill is neither changed nor deleted. ToolButton1 (审核, Ctrl+S) audits and
// ToolButton2 (去审, Ctrl+O) reverse-audits the current bill; both, like deleting, go through the
// bill-actions service of the context (context.actions, context.op), which checks the operator's right
// again and posts the stored bill. The choosers set here (the program's pickers unless a caller sets
// others) are handed to each dialog.
class TfrmAdvanceList : public TfrmBaseBaseInfoNotLeftManager {
    Q_OBJECT
public:
    TfrmAdvanceList(int billType, const bills::BillContext& context, QWidget* parent = nullptr);

    int billType() const { return billType_; }
    const bills::BillContext& billContext() const { return ctx_; }

    PartnerChooser choosePartner;
    EmployeeChooser chooseEmployee;

    QAction* ToolButton1 = nullptr;
    QAction* ToolButton2 = nullptr;

    // Refused with the kind's text while the current bill is audited.
    void EditRecord() override;
    void DelRecord() override;
    // ToolButton1 and ToolButton2.
    void ConfirRecord();
    void CancelRecord();

private:
    const schema::BillTexts& texts() const;
    // The current bill's number; empty (after the text given) when the list has no row.
    QString currentCode(const schema::BillText& noRow);
    // Whether the stored bill is audited; nullopt (after saying why) when it cannot be read.
    std::optional<bool> audited(const QString& code);
    // Reads the list again and keeps the row the operator was on.
    void refreshKeeping(int row);
    void post(bool audit);

    bills::BillContext ctx_;
    int billType_;
};

// 预收款单据管理: the advance receipts.
class TfrmYsYfMoney : public TfrmAdvanceList {
    Q_OBJECT
public:
    explicit TfrmYsYfMoney(const bills::BillContext& context, QWidget* parent = nullptr);
};

// 预付款单据管理: the advance payments.
class TfrmRfMoney : public TfrmAdvanceList {
    Q_OBJECT
public:
    explicit TfrmRfMoney(const bills::BillContext& context, QWidget* parent = nullptr);
};

}  // namespace zv
