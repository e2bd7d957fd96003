/*
 * Works out which rights module and toolbar control each bill action needs, reads the direction of
 * a stored advance or opening balance, and checks an operator against that right. rightFor picks
 * the page and button, and mayActOn asks the operator about that pair.
 */
#include "bills/BillRights.h"

#include "services/ControlNames.h"

namespace zv::bills {

// For a kind with directions, the first direction's page is the fallback when billType matches
// none, and a matching direction replaces it; with directions 1 and 2, billType 2 gives the second
// one's page and billType 0 gives the first one's.
BillRight rightFor(const schema::BillKind& kind, int billType, BillAction action) {
    QString module = kind.listModule;
    // Advances and opening balances are kept on their direction's page, whose toolbar audits with its
    // two tool buttons.
    const bool directional = !kind.directions.isEmpty();
    if (directional) {
        module = kind.directions.first().listModule;
        for (const schema::BillDirection& d : kind.directions)
            if (d.billType == billType) module = d.listModule;
    }
    switch (action) {
        case BillAction::Add:
            return {module, controls::btnAdd};
        case BillAction::Change:
            return {module, controls::btnMod};
        case BillAction::Delete:
            return {module, controls::btnDel};
        case BillAction::Audit:
            return {module, directional ? controls::ToolButton1 : controls::btnSh};
        case BillAction::Reverse:
            return {module, directional ? controls::ToolButton2 : controls::btnNoSh};
    }
    // Reached only for a value outside BillAction; the empty module and control name no right.
    return {};
}

int billTypeOf(Db& db, const schema::BillKind& kind, const QString& billCode) {
    if (kind.directions.isEmpty()) return 0;
    const QVariant stored =
        db.scalar(QStringLiteral("SELECT BillType FROM %1 WHERE BillCode = ?").arg(kind.headerTable),
                  {billCode.trimmed()});
    // A stored row's BillType wins over the prefix, so a bill keeps the direction it was saved
    // with.
    if (stored.isValid()) return stored.toInt();
    // Without a stored value, the prefix decides, but only when that prefix belongs to this same
    // kind; otherwise the result is 0.
    const schema::BillDirection* d = schema::billDirectionByPrefix(billCode.trimmed());
    return d && schema::billKindByPrefix(billCode.trimmed()) == &kind ? d->billType : 0;
}

bool mayActOn(const Operator& op, const schema::BillKind& kind, int billType, BillAction action) {
    const BillRight right = rightFor(kind, billType, action);
    return op.may(right.module, right.control);
}

}  // namespace zv::bills
