#include "bills/ui/EntryForms.h"

#include "bills/ui/TfrmSettleBillInput.h"
#include "bills/ui/TfrmTradeBillInput.h"

#include <functional>

namespace zv::bills {

namespace {

using Maker = std::function<std::unique_ptr<TfrmBaseBillInput>(const BillContext&, QWidget*)>;

template <typename Form>
Maker maker() {
    return [](const BillContext& c, QWidget* parent) { return std::make_unique<Form>(c, parent); };
}

// Each kind's form class, so that it keeps its object name and window layout.
const QList<std::pair<QString, Maker>>& forms() {
    static const QList<std::pair<QString, Maker>> all{
        {QStringLiteral("CKJH"), maker<TfrmCKJHBill>()}, {QStringLiteral("CKTH"), maker<TfrmCKTHBill>()},
        {QStringLiteral("SXCH"), maker<TfrmSXCHBill>()}, {QStringLiteral("SXTH"), maker<TfrmSXTHBill>()},
        {QStringLiteral("SXSK"), maker<TfrmSXSKBill>()}, {QStringLiteral("JHFK"), maker<TfrmJHFKBill>()},
    };
    return all;
}

}  // namespace

std::unique_ptr<TfrmBaseBillInput> makeEntryForm(const BillContext& context, const QString& kind,
                                                 QWidget* parent) {
    for (const auto& [code, make] : forms())
        if (code.compare(kind.trimmed(), Qt::CaseInsensitive) == 0) return make(context, parent);
    return nullptr;
}

EntryOpener entryFormOpener(const BillContext& context, const QString& kind,
                            const print::ReportContext& report) {
    const EntryKind* k = entryKind(kind);
    if (!k) return {};
    return [context, k, report](TOpType mode, const QString& billCode, QWidget* parent) {
        std::unique_ptr<TfrmBaseBillInput> form = makeEntryForm(context, k->code, parent);
        if (!form) return;
        if (!report.reportsDir.isEmpty()) form->setReportContext(report);
        switch (mode) {
            case TOpType::otAdd:
                form->AddRecord();
                break;
            case TOpType::otEdit:
                form->EditRecord(billCode);
                break;
            case TOpType::otView:
                form->ViewRecord(billCode);
                break;
        }
    };
}

}  // namespace zv::bills
