#pragma once

#include "services/Money.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <variant>

namespace zv::bills {

// The values of one header or line row by column name (names compare without regard to case), in
// the types the program works with: texts, Money (amounts, prices and quantities alike), dates,
// date-times, integers and flags. The repository converts them to the column types of the schema.
class Row {
public:
    using Value = std::variant<QString, Money, QDate, QDateTime, qint64, bool>;

    Row& setText(const QString& column, const QString& value);
    Row& setMoney(const QString& column, Money value);
    Row& setDate(const QString& column, const QDate& value);
    Row& setDateTime(const QString& column, const QDateTime& value);
    Row& setInteger(const QString& column, qint64 value);
    Row& setFlag(const QString& column, bool value);

    bool has(const QString& column) const;
    // Each getter gives the type's empty value (empty text, 0, an invalid date, false) when the
    // column is absent. text() also shows numbers and dates; date() takes the date of a date-time.
    QString text(const QString& column) const;
    Money money(const QString& column) const;
    QDate date(const QString& column) const;
    QDateTime dateTime(const QString& column) const;
    qint64 integer(const QString& column) const;
    bool flag(const QString& column) const;

    // Lower-cased column name -> value.
    const QMap<QString, Value>& values() const { return values_; }

private:
    QMap<QString, Value> values_;
};

// One line of a bill: its line number SH (the entry grid's row number; 0 lets the repository number
// the lines 1, 2, ... in their order) and its columns.
struct BillLine {
    int sh = 0;
    Row values;
};

// What an entry form hands to the repository: the header columns it fills and the lines.
struct BillDraft {
    Row header;
    QList<BillLine> lines;
};

// A bill as stored: every header column and the lines in SH order.
struct StoredBill {
    QString kind;  // the kind's code: "CKJH", ..., "YSYF", "INIT"
    QString billCode;
    Row header;
    QList<BillLine> lines;
};

// The arithmetic of a purchase or sales line: the discounted price is price x discount as shown
// with priceDecimals, and the amount is quantity x that shown price as shown with moneyDecimals.
// Both products are exact and round half away from zero, as the display does.
struct TradeLineAmounts {
    Money discountedPrice;  // JKPrice
    Money amount;           // SpMoney
};
// The moving-average cost of one unit of a goods: its cost total SpCosPrice over its cost quantity
// SpCosQty (0 while the quantity is 0). The one place this is computed.
Money movingAverageCost(Money costTotal, Money costQty);

TradeLineAmounts tradeLineAmounts(Money quantity, Money price, Money discount, int priceDecimals,
                                  int moneyDecimals);

}  // namespace zv::bills
