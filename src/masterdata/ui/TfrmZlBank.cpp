/*
 * Builds the fund-account and fee-item list pages from their list-page descriptions; each page
 * opens its own edit dialog for a record. On an inactive or empty list, the fee-item page shows
 * its own warning instead of viewing.
 */
#include "masterdata/ui/TfrmZlBank.h"

#include "masterdata/FeeItems.h"
#include "masterdata/FundAccounts.h"
#include "masterdata/ui/TfrmEditBank.h"
#include "services/Prompter.h"
#include "services/SqlListModel.h"

namespace zv {

TfrmZlBank::TfrmZlBank(const PageContext& context, QWidget* parent)
    : TfrmBaseBaseInfoNotLeftManager(masterdata::fundAccountListPage(), context, parent) {
    // The lambda holds its own copy of the context.
    setRecordDialog([ctx = context](QWidget* p) { return new TfrmEditBank(ctx, p); });
}

TfrmZlFeeClass::TfrmZlFeeClass(const PageContext& context, QWidget* parent)
    : TfrmBaseBaseInfoNotLeftManager(masterdata::feeItemListPage(), context, parent) {
    setRecordDialog([ctx = context](QWidget* p) { return new TfrmEditFeeClass(ctx, p); });
}

void TfrmZlFeeClass::ViewRecord() {
    if (!model()->isActive() || model()->rowCount() == 0) {
        prompter().ShowWarning(masterdata::feeText::kNoRecordToView, kCaptionWarning);
        return;
    }
    TfrmBaseBaseInfoNotLeftManager::ViewRecord();
}

}  // namespace zv
