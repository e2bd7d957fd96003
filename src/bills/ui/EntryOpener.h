#pragma once

#include "bills/BillContext.h"

#include <QString>

#include <functional>

class QWidget;

namespace zv::bills {

// How a bill list opens its kind's entry form: modal, in the mode given, on the bill number (empty for a
// new bill), over the parent; it returns when the form has closed, and the list then reads the database
// again. A list without an opener offers no entry commands.
using EntryOpener = std::function<void(TOpType mode, const QString& billCode, QWidget* parent)>;

}  // namespace zv::bills
