/*
 * Implements the advance bill list pages. TfrmAdvanceList sets up the record-dialog factory, the
 * partner and employee choosers, and the audit and reverse-audit commands. It also guards edit and
 * delete by first reading the stored bill's audit flag. Edit and delete run currentCode, then
 * audited, then either the base action or the bill-actions service. Audit and reverse-audit share
 * post. After a successful action, refreshKeeping reloads the list with the same conditions and
 * returns to the operator's row, limited to the new row count. TfrmYsYfMoney and TfrmRfMoney only
 * fix the direction.
 */
#include "bills/ui/TfrmYsYfMoney.h"

#include "bills/Advances.h"
#include "bills/ui/TfrmBaseDataManager.h"
#include "bills/ui/TfrmYsYfMoneyBill.h"
#include "masterdata/ui/TfrmSelectCustom.h"
#include "masterdata/ui/TfrmSelectEmp.h"
#include "services/Prompter.h"
#include "services/SqlListModel.h"
#include "services/ui/DataGrid.h"

#include <QAction>
#include <QStyle>
#include <QTableView>

#include <algorithm>

namespace zv {

namespace {

// The bill kind code used for texts, rights and every service call on this page.
const QString kKind = QStringLiteral("YSYF");

}  // namespace

TfrmAdvanceList::TfrmAdvanceList(int billType, const bills::BillContext& context, QWidget* parent)
    : TfrmBaseBaseInfoNotLeftManager(bills::advanceListPage(billType), context.pageContext(), parent),
      ctx_(context),
      billType_(billType == bills::kAdvancePayment ? bills::kAdvancePayment : bills::kAdvanceReceipt) {
    const PageContext pages = this->context();
    // The choosers capture a copy of the page context, not this.
    choosePartner = [pages](QWidget* p) { return zv::choosePartner(pages, p); };
    chooseEmployee = [pages](QWidget* p) { return zv::chooseEmployee(pages, p); };
    // A fresh dialog is made on each call, and it receives the choosers as they are at that
    // moment. So choosers replaced after construction reach every later dialog.
    setRecordDialog([this](QWidget* p) {
        auto* dialog = new TfrmYsYfMoneyBill(ctx_, p);
        dialog->iBillType = billType_;
        dialog->choosePartner = choosePartner;
        dialog->chooseEmployee = chooseEmployee;
        return dialog;
    });

    const auto key = [](int k) { return QKeySequence(Qt::CTRL | k); };
    ToolButton1 = addCommand("ToolButton1", QStringLiteral("审核"), QStringLiteral("过帐(审核)当前记录"),
                             QStyle::SP_DialogApplyButton, key(Qt::Key_S), "N13",
                             QStringLiteral("审核当前单据"), [this] { ConfirRecord(); });
    ToolButton2 = addCommand("ToolButton2", QStringLiteral("去审"), QStringLiteral("出帐(去审)当前记录"),
                             QStyle::SP_DialogCancelButton, key(Qt::Key_O), "N14",
                             QStringLiteral("去审当前单据"), [this] { CancelRecord(); });
}

const schema::BillTexts& TfrmAdvanceList::texts() const {
    // The texts are looked up for the YSYF kind and this page's direction, so receipts and
    // payments each speak their own words.
    return schema::textsOf(*schema::billKindByCode(kKind), billType_);
}

QString TfrmAdvanceList::currentCode(const schema::BillText& noRow) {
    // An inactive model, or one with no rows, yields an empty code after the noRow text is said.
    // Every caller treats an empty code as the signal to stop.
    if (!model()->isActive() || model()->rowCount() == 0) {
        TfrmBaseDataManager::say(noRow);
        return {};
    }
    return currentKey();
}

std::optional<bool> TfrmAdvanceList::audited(const QString& code) {
    try {
        // A bill that is no longer stored reads as not audited. Edit or delete then goes on, and
        // the service reports that the bill is missing.
        if (const std::optional<bills::Advance> a = bills::loadAdvance(*ctx_.db, code)) return a->ISSH;
        return false;  // gone meanwhile: the service says so
    } catch (const std::exception& e) {
        // A read failure is shown, and nullopt makes the caller stop without saying anything
        // further.
        prompter().ShowError(errorText(e), kCaptionError);
        return std::nullopt;
    }
}

void TfrmAdvanceList::refreshKeeping(int row) {
    // The list is queried again with the conditions currently chosen.
    RefreshRecord(currentConditions());
    if (model()->rowCount() == 0) return;
    QTableView* view = DBGrid->view();
    // Keeps the row within the new count. For example, row 7 with 5 rows left selects row 4, and a
    // negative row selects row 0.
    const int keep = std::min(std::max(row, 0), model()->rowCount() - 1);
    view->setCurrentIndex(model()->index(keep, 0));
    view->selectRow(keep);
}

void TfrmAdvanceList::EditRecord() {
    const QString code = currentCode(texts().editEmpty);
    if (code.isEmpty()) return;
    const std::optional<bool> isAudited = audited(code);
    if (!isAudited) return;
    // The stored flag decides, not the grid's column, so a bill audited from another workstation
    // is refused here too.
    if (*isAudited) {
        TfrmBaseDataManager::say(texts().editAudited);
        return;
    }
    TfrmBaseBaseInfoNotLeftManager::EditRecord();
}

void TfrmAdvanceList::DelRecord() {
    const QString code = currentCode(texts().deleteEmpty);
    if (code.isEmpty()) return;
    const std::optional<bool> isAudited = audited(code);
    if (!isAudited) return;
    if (*isAudited) {
        TfrmBaseDataManager::say(texts().deleteAudited);
        return;
    }
    if (!prompter().AskYesNo(texts().deleteQuestion.text, texts().deleteQuestion.caption())) return;
    // Guarded again by the service: a bill audited meanwhile stays.
    const bills::ActionResult r = ctx_.actions->remove(ctx_.op, kKind, code);
    TfrmBaseDataManager::say(r.message, r.detail);
    // NotFound also refreshes, so a bill already deleted elsewhere disappears from the list.
    if (r.ok() || r.status == bills::ActionResult::Status::NotFound) refreshKeeping(currentRow());
}

void TfrmAdvanceList::ConfirRecord() {
    post(true);
}

void TfrmAdvanceList::CancelRecord() {
    post(false);
}

void TfrmAdvanceList::post(bool audit) {
    // The page checks no audit flag here; the service refuses what cannot be done, and its message
    // is said below.
    const QString code = currentCode(audit ? texts().auditEmpty : texts().reverseEmpty);
    if (code.isEmpty()) return;
    const bills::ActionResult r =
        audit ? ctx_.actions->audit(ctx_.op, kKind, code) : ctx_.actions->reverse(ctx_.op, kKind, code);
    // The list is reloaded only when the service succeeded; the message is said in every case.
    if (r.ok()) refreshKeeping(currentRow());
    TfrmBaseDataManager::say(r.message, r.detail);
}

TfrmYsYfMoney::TfrmYsYfMoney(const bills::BillContext& context, QWidget* parent)
    : TfrmAdvanceList(bills::kAdvanceReceipt, context, parent) {}

TfrmRfMoney::TfrmRfMoney(const bills::BillContext& context, QWidget* parent)
    : TfrmAdvanceList(bills::kAdvancePayment, context, parent) {}

}  // namespace zv
