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

// One article chosen from the goods picker: its row as the picker listed it. A bill takes one line
// from each chosen article, in the order the user marked them.
struct GoodsChoice {
    QString code;  // SpCode, blanks around it removed
    QString name;
    QString pinPai;  // brand
    QString color;
    QString kg;  // size/model
    QString sn;  // barcode
    int spClass = 0;
    QString dw;      // unit
    Money price;     // reference purchase price (SpPrice)
    Money outPrice;  // reference sale price (SpOutPrice)
    Money count;     // stock (SpCount)
    Money cosPrice;  // cost price (SpCosPrice)
    Money low;
    Money hi;
    QString note;
    QString state;
};

// An employee chosen from the employee picker. Bills name their handler by name.
struct EmployeeChoice {
    QString code;
    QString name;
};

}  // namespace zv
