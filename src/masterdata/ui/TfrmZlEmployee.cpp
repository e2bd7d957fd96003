/*
 * Builds the employee page: the base list page with a disabled import button and a mnemonic-code
 * button beside search. Delete refuses on an empty list or for an employee a bill names. Otherwise
 * it asks, removes the employee through EmployeeService and refreshes with the current conditions,
 * also when the row was already gone.
 */
#include "masterdata/ui/TfrmZlEmployee.h"

#include "masterdata/Employees.h"
#include "masterdata/Recode.h"
#include "masterdata/ui/TfrmEditEmployee.h"
#include "services/Permissions.h"
#include "services/Prompter.h"
#include "services/SqlListModel.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace zv {

namespace txt = masterdata::employeeText;

TfrmZlEmployee::TfrmZlEmployee(const PageContext& context, QWidget* parent)
    : TfrmBaseBaseInfoLeftManager(employeeListPage(), context, parent) {
    // The lambda holds its own copy of the context.
    setRecordDialog([ctx = context](QWidget* p) { return new TfrmEditEmployee(ctx, p); });

    // Import comes with the spreadsheet import; until then the button is shown but does nothing.
    btnPrint->setVisible(true);
    btnPrint->setText(QStringLiteral("导入"));
    btnPrint->setIconText(QStringLiteral("导入"));
    btnPrint->setEnabled(false);
    btnPrint->setToolTip(QStringLiteral("该功能尚未提供。"));

    BitBtn1 = new QPushButton(QStringLiteral("生成拼音简码"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setAutoDefault(false);
    connect(BitBtn1, &QPushButton::clicked, this, &TfrmZlEmployee::BitBtn1Click);
    // The button is placed only when the search row's layout is a QHBoxLayout.
    if (auto* row = qobject_cast<QHBoxLayout*>(btnSearch->parentWidget()->layout())) row->addWidget(BitBtn1);
}

void TfrmZlEmployee::DelRecord() {
    if (!model()->isActive() || model()->rowCount() == 0) {
        prompter().ShowWarning(txt::kNoRecord, kCaptionWarning);
        return;
    }
    const QString code = currentKey();
    if (code.isEmpty()) return;
    Db& db = *context().db;
    try {
        // The service tests again when it deletes, in case a bill named the employee meanwhile.
        if (masterdata::EmployeeService(db).inUse(code)) {
            prompter().ShowWarning(txt::kInUse, kCaptionWarning);
            return;
        }
    } catch (const std::exception& e) {
        prompter().ShowError(txt::kDeleteFailed + errorText(e), kCaptionError);
        return;
    }
    if (!prompter().AskYesNo(txt::kDeleteQuestion, kCaptionQuestion)) return;
    const Permissions& rights = permissions();
    // The result's notice is shown whatever the status; only success and NotFound refresh the
    // list.
    const masterdata::EmployeeResult result =
        masterdata::EmployeeService(db).remove(Operator{rights.operCode(), context().operName, rights}, code);
    result.notice.show(prompter());
    if (result.ok() || result.status == masterdata::EmployeeResult::Status::NotFound)
        RefreshRecord(currentConditions());
}

void TfrmZlEmployee::BitBtn1Click() {
    // The plain kNoRecord text serves as the empty-list message here, where the partner page
    // passes a separate recode text.
    recodeShown(masterdata::RecodeSet::Employees, txt::kNoRecord, txt::kRightWithheld);
}

}  // namespace zv
