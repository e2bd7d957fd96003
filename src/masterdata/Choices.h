#pragma once

#include "services/Money.h"

#include <QString>

namespace zv {

// What the pickers hand back. Code and name travel as separate values: a form never takes a code back
// by splitting a "code)name" display text.

// A partner chosen from the partner picker, with its advance balances at the moment of choosing.
struct PartnerChoice {
    QString code;
    QString name;
    Money ysMoney;  // advance received from the partner (YsMoney)
    Money yfMoney;  // advance paid to the partner (YfMoney)
};

// An employee chosen from the employee picker. Bills name their handler by name.
struct EmployeeChoice {
    QString code;
    QString name;
};

}  // namespace zv
