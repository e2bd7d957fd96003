#pragma once

#include "schema/BillKinds.h"
#include "services/Db.h"
#include "services/Permissions.h"

#include <QString>

namespace zv::bills {

// What an operator does to a bill.
enum class BillAction { Add, Change, Delete, Audit, Reverse };

// The rights module and governed control an action needs: the kind's list page (for advances and
// opening balances the page of the bill's direction) and its toolbar button.
struct BillRight {
    QString module;
    QString control;
};
BillRight rightFor(const schema::BillKind& kind, int billType, BillAction action);

// The direction (BillType) of a stored advance or opening balance, else of the number's prefix; 0 for
// the kinds without directions.
int billTypeOf(Db& db, const schema::BillKind& kind, const QString& billCode);

// True when the operator may do the action to bills of the kind (of the direction billType).
bool mayActOn(const Operator& op, const schema::BillKind& kind, int billType, BillAction action);

}  // namespace zv::bills
