#pragma once

#include "bills/BillContext.h"
#include "bills/ui/EntryOpener.h"
#include "bills/ui/TfrmBaseBillInput.h"
#include "printing/ui/TfrmReport.h"

#include <QString>

#include <memory>

namespace zv {
class TfrmBaseDataManager;
}

namespace zv::bills {

// The bill list page of a bill kind by its code ("CKJH", "SXSK", ...), each kind's own page class;
// nullptr for a kind without a list page.
TfrmBaseDataManager* makeBillList(const BillContext& context, const QString& kind, QWidget* parent = nullptr);

// The entry form of a bill kind by its code ("CKJH", "SXSK", ...); nullptr for a kind without one.
std::unique_ptr<TfrmBaseBillInput> makeEntryForm(const BillContext& context, const QString& kind,
                                                 QWidget* parent = nullptr);

// The opener a bill list calls for its kind's entry form, modal over the parent; empty for a kind
// without a form. Printing uses the Reports folder beside GridDB unless report names one.
EntryOpener entryFormOpener(const BillContext& context, const QString& kind,
                            const print::ReportContext& report = {});

}  // namespace zv::bills
