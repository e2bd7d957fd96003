/*
 * Implements the opening-balance page shared by receivables and payables; the two classes differ
 * only in the OpeningKind they pass. The constructor sets the partner and employee pickers and a
 * dialog factory that hands the kind and both choosers to each TfrmEditInitMoney. Edit and delete
 * first take the current code and ask OpeningBalanceService whether a receipt or payment names it.
 * Delete then asks the user, removes the row through the service and restores a nearby current
 * row.
 */
#include "masterdata/ui/TfrmYsMoney.h"

#include "masterdata/ui/TfrmSelectCustom.h"
#include "masterdata/ui/TfrmSelectEmp.h"

#include "services/Permissions.h"
#include "services/Prompter.h"
#include "services/SqlListModel.h"
#include "services/ui/DataGrid.h"

#include <QDir>
#include <QFileInfo>
#include <QTableView>

#include <algorithm>
#include <utility>

namespace zv {

using masterdata::OpeningBalanceService;
using masterdata::OpeningKind;

TfrmInitMoneyPage::TfrmInitMoneyPage(OpeningKind kind, const PageContext& context, QWidget* parent)
    : TfrmBaseBaseInfoNotLeftManager(masterdata::openingListPage(kind), context, parent), kind_(kind) {
    // The partner and the handler come from the pickers, each offering its record dialog for a new one.
    choosePartner = [this](QWidget* p) { return zv::choosePartner(this->context(), p); };
    chooseEmployee = [this](QWidget* p) { return zv::chooseEmployee(this->context(), p); };
    // The factory reads choosePartner and chooseEmployee each time it runs, so choosers a caller
    // sets after construction still reach every new dialog.
    setRecordDialog([this](QWidget* p) {
        auto* dialog = new TfrmEditInitMoney(this->context(), p);
        dialog->iBillType = static_cast<int>(kind_);
        dialog->choosePartner = choosePartner;
        dialog->chooseEmployee = chooseEmployee;
        return dialog;
    });
}

void TfrmInitMoneyPage::FormShow() {
    // The saved layout is looked for as <objectName>.db in gridDbDir. An empty gridDbDir counts as
    // having no saved layout.
    const QString layout = QDir(context().gridDbDir).filePath(objectName().trimmed() + QStringLiteral(".db"));
    const bool saved = !context().gridDbDir.isEmpty() && QFileInfo::exists(layout);
    TfrmBaseBaseInfoNotLeftManager::FormShow();
    if (saved) return;
    // Widths in digits of the grid's font: "YS.20261213-00001", a date and time, some eight Chinese
    // characters of a name or a note.
    const std::pair<const char*, int> widths[] = {
        {"BillCode", 19}, {"TheUnit", 20}, {"InputDate", 20}, {"LastDate", 20}, {"InNote", 16}};
    QTableView* view = DBGrid->view();
    // A digit's width times the count gives pixels: with a 7-pixel digit, BillCode becomes 19 × 7
    // = 133 pixels wide.
    const int digit = view->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    // Each field is matched to its column by name, so a field the page lacks is skipped.
    for (const auto& [field, digits] : widths)
        for (int c = 0; c < page().columns.size(); ++c)
            if (page().columns[c].field == QLatin1String(field)) view->setColumnWidth(c, digits * digit);
}

QString TfrmInitMoneyPage::currentCode() {
    if (!model()->isActive() || model()->rowCount() == 0) {
        prompter().ShowWarning(page().noRecordText, kCaptionWarning);
        return {};
    }
    return currentKey();
}

void TfrmInitMoneyPage::EditRecord() {
    const QString code = currentCode();
    if (code.isEmpty()) return;
    OpeningBalanceService service(*context().db, kind_);
    try {
        // A lookup error is shown and ends the edit, so a failed check never opens the dialog.
        if (service.referenced(code)) {
            prompter().ShowWarning(service.editRefusedText(), kCaptionWarning);
            return;
        }
    } catch (const std::exception& e) {
        prompter().ShowError(errorText(e), kCaptionError);
        return;
    }
    TfrmBaseBaseInfoNotLeftManager::EditRecord();
}

void TfrmInitMoneyPage::DelRecord() {
    const QString code = currentCode();
    if (code.isEmpty()) return;
    OpeningBalanceService service(*context().db, kind_);
    try {
        if (service.referenced(code)) {
            prompter().ShowWarning(service.deleteRefusedText(), kCaptionWarning);
            return;
        }
    } catch (const std::exception& e) {
        prompter().ShowError(QStringLiteral("删除失败。错误信息：") + errorText(e), kCaptionError);
        return;
    }
    if (!prompter().AskYesNo(page().deleteQuestion, kCaptionQuestion)) return;
    const Permissions& rights = permissions();
    // Checked again with the delete: a receipt or payment may have named the row meanwhile.
    const masterdata::OpeningResult result =
        service.remove(Operator{rights.operCode(), context().operName, rights}, code);
    result.notice.show(prompter());
    // NotFound still refreshes, because the row is gone either way and the list must drop it.
    if (!result.ok() && result.status != masterdata::OpeningResult::Status::NotFound) return;
    const int row = currentRow();
    RefreshRecord(currentConditions());
    if (model()->rowCount() > 0) {
        QTableView* view = DBGrid->view();
        // The same row index is kept, clamped to the new list: deleting row 4 of 5 leaves 4 rows
        // and selects row 3.
        const int keep = std::min(std::max(row, 0), model()->rowCount() - 1);
        view->setCurrentIndex(model()->index(keep, 0));
        view->selectRow(keep);
    }
}

TfrmYsMoney::TfrmYsMoney(const PageContext& context, QWidget* parent)
    : TfrmInitMoneyPage(OpeningKind::Receivable, context, parent) {}

TfrmYfMoney::TfrmYfMoney(const PageContext& context, QWidget* parent)
    : TfrmInitMoneyPage(OpeningKind::Payable, context, parent) {}

}  // namespace zv
