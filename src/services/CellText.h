#pragma once

#include <QString>
#include <QVariant>

namespace zv {

// The text a list shows for a cell value, whatever the desktop's regional settings say: dates as
// yyyy-MM-dd, times as HH:mm:ss, date-times as both (a date-time at midnight, such as a bill date, as
// its date), whole numbers without separators, zv::Money and other numbers in the column's display
// pattern ("0.00"; Money without a pattern exactly, floating-point numbers with up to 15 digits), yes/no
// values as "是" / "否", texts as they are. The list models answer the display role and the
// accessible-text role with it, so that screen and screen reader read the same text.
QString formatCell(const QVariant& value, const QString& pattern = QString());

// True for a value the lists show as a number: zv::Money and the integer and floating-point types.
bool isNumberCell(const QVariant& value);

}  // namespace zv
