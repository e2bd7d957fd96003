/*
 * Builds the list page for a purchase or sales bill kind. The constructor checks the kind code,
 * adds two radios that narrow the bill search to invoiced or not-invoiced bills, and inserts an
 * 更新发票号码 action into the context menu. UpdateInvoice asks for the current bill's invoice number
 * through bills::askInvoiceNumber, says the result, and reloads that bill unless the operator
 * cancelled.
 */
#include "bills/ui/TfrmTradeList.h"

#include "services/ControlNames.h"
#include "services/Error.h"
#include "services/Prompter.h"
#include "services/ui/DataGrid.h"

#include <QAction>
#include <QMenu>
#include <QRadioButton>
#include <QTableView>

namespace zv {

namespace {

// Runs before the base class is built. An unknown code, or a kind without invoices, throws Error,
// so a page is only constructed for a kind that has invoices.
const schema::BillKind& tradeKind(const QString& code) {
    const schema::BillKind* kind = schema::billKindByCode(code);
    if (!kind || !kind->hasInvoice) throw Error(QStringLiteral("单据类型“%1”没有购销单据列表。").arg(code));
    return *kind;
}

}  // namespace

TfrmTradeList::TfrmTradeList(const QString& kindCode, const bills::BillContext& context, QWidget* parent)
    : TfrmBaseDataLeftManager(tradeKind(kindCode), context, parent) {
    using bills::InvoiceFilter;
    // Each radio adds its filter to the bill search: Invoiced for btnIsFp and NotInvoiced for
    // btnIsNoFp.
    btnIsFp = addOption("btnIsFp", QStringLiteral("查看已开票单据"),
                        [](bills::BillSearch& s) { s.chooseInvoice(InvoiceFilter::Invoiced); });
    btnIsNoFp = addOption("btnIsNoFp", QStringLiteral("查看未开票单据"),
                          [](bills::BillSearch& s) { s.chooseInvoice(InvoiceFilter::NotInvoiced); });

    N19 = new QAction(QStringLiteral("更新发票号码"), PopupMenu);
    N19->setObjectName(QString(controls::N19));
    // The action starts enabled only when the context's operator may update invoices for this
    // kind.
    N19->setEnabled(bills::mayUpdateInvoice(context.op, kind()));
    // The new action and a separator go before the menu's N18 action. If no child has that name,
    // findChild gives null, and QMenu then appends both at the end.
    QAction* close = PopupMenu->findChild<QAction*>(QStringLiteral("N18"));
    PopupMenu->insertAction(close, N19);
    PopupMenu->insertSeparator(close);
    connect(N19, &QAction::triggered, this, [this] {
        // The right is checked again against the context's operator when the action fires. A
        // disabled action therefore does nothing, even if it is triggered programmatically.
        if (N19->isEnabled() && bills::mayUpdateInvoice(this->context().op, kind())) UpdateInvoice();
    });
}

void TfrmTradeList::UpdateInvoice() {
    // The current bill may be absent. askInvoiceNumber gets the optional as it is and answers with
    // its own message.
    const std::optional<bills::ListedBill> bill = currentBill();
    const bills::InvoiceResult r =
        bills::askInvoiceNumber(*context().db, context().op, kind(), bill, prompter());
    say(r.message, r.detail);
    // Reload only when a bill was current and the dialog was not cancelled. The message has
    // already been said in every case.
    if (r.status != bills::InvoiceResult::Status::Cancelled && bill) reload(bill->billCode);
}

}  // namespace zv
