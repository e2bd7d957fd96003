#pragma once

#include "reports/Report.h"

#include <QList>
#include <QString>

namespace zv::reports {

// Every report of the program, in menu order.
const QList<Report>& catalog();
// The report of a window class name ("TfrmMonthSale", case ignored); nullptr when there is none.
const Report* reportNamed(const QString& name);

}  // namespace zv::reports
