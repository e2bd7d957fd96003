#pragma once

#include "bills/BillContext.h"
#include "bills/BillListCommands.h"
#include "bills/ui/EntryOpener.h"
#include "printing/ui/TfrmReport.h"
#include "schema/BillKinds.h"
#include "services/ui/TfrmListPage.h"

#include <functional>
#include <optional>

class QAction;

namespace zv {

class DataGrid;
class SqlListModel;

// The bill list page of one bill kind, configured by the kind's descriptor: the toolbar ttBar, the main
// grid DBGridMain over the kind's list statement (footer sums under the kind's titles, sort marks; the
// computed GetPay and NoPay never sort) and its context menu PopupMenu.
//
// Each toolbar command is one QAction (btnAdd, btnMod, btnDel, btnView, btnRefresh, btnExcel, btnPrint,
// btnSh, btnNoSh, btnClose, btnSet and the hidden btnFirst, btnUp, btnNext, btnLast) shown by the
// toolbar's button of the same object name and carrying the shortcut; the menu items N1…N18 run the same
// actions and are enabled only while their action is. A right withheld from the operator disables the
// action, so the button, the menu item and the shortcut at once; every command asks the right again
// when it runs. The entry commands (新开单, 修改, 查看, a double click) need an entry opener.
//
// The hooks (AddRecord … CancelRecord) are empty here; TfrmBaseDataLeftManager implements them for every
// kind from its descriptor.
class TfrmBaseDataManager : public TfrmListPage {
    Q_OBJECT
public:
    TfrmBaseDataManager(const schema::BillKind& kind, const bills::BillContext& context,
                        QWidget* parent = nullptr);
    ~TfrmBaseDataManager() override;

    const schema::BillKind& kind() const { return kind_; }
    const bills::BillContext& context() const { return context_; }
    SqlListModel* model() const { return model_; }

    // How the page opens its kind's entry form; without one the entry commands stay disabled.
    void setEntryOpener(bills::EntryOpener opener);
    bool hasEntryOpener() const { return static_cast<bool>(opener_); }
    // Where printing finds its templates and keeps the printer choice.
    void setReportContext(const print::ReportContext& context) { report_ = context; }

    virtual void ConfirRecord() {}
    virtual void CancelRecord() {}

    // The current bill as the list shows it; nullopt when the list is empty.
    std::optional<bills::ListedBill> currentBill() const;
    // The grid's current row; -1 without one.
    int currentRow() const;
    // Makes the row with that bill number current (the first row when it is not listed).
    void selectBill(const QString& billCode);
    // Shows a text of a bill kind in its box, the error's message appended where the text takes one;
    // nothing for an empty text.
    static void say(const schema::BillText& text, const QString& detail = {});

    QAction* btnSh = nullptr;
    QAction* btnNoSh = nullptr;
    DataGrid* DBGridMain = nullptr;

signals:
    // The current bill changed (another row, or the rows were read again).
    void currentBillChanged();

protected:
    // Runs once, when the page is first shown: rights and the saved grid layout.
    void FormShow() override;
    // Opens the entry form (when there is an opener); the caller reads the list again afterwards.
    void openEntry(bills::TOpType mode, const QString& billCode);
    const print::ReportContext& reportContext() const { return report_; }

private:
    // Enables each command as the operator's rights and the entry opener allow.
    void applyRights();

    const schema::BillKind& kind_;
    bills::BillContext context_;
    bills::EntryOpener opener_;
    print::ReportContext report_;
    SqlListModel* model_ = nullptr;
};

}  // namespace zv
