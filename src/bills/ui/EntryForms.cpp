/*
 * Maps bill-kind codes to the concrete entry-form and list-page classes. Every lookup trims the
 * requested code and compares it case-insensitively; the first matching entry wins. Kinds without
 * a list class of their own get the framework's generic list page, but only when the schema
 * describes a list for them and an entry kind exists. entryFormOpener captures the context, the
 * entry kind and the report settings. On each call it builds a fresh form, runs it modally in the
 * requested mode, and destroys the form when the call returns.
 */
#include "bills/ui/EntryForms.h"

#include "bills/ui/TfrmCashBillInput.h"
#include "bills/ui/TfrmSettleBillInput.h"
#include "bills/ui/TfrmStockBillInput.h"
#include "bills/ui/TfrmTradeBillInput.h"
#include "bills/ui/TfrmTradeList.h"
#include "schema/BillKinds.h"

#include <functional>

namespace zv::bills {

namespace {

using Maker = std::function<std::unique_ptr<TfrmBaseBillInput>(const BillContext&, QWidget*)>;

template <typename Form>
Maker maker() {
    // A capture-less factory: no form is built until the Maker is called, and every call builds a
    // new one.
    return [](const BillContext& c, QWidget* parent) { return std::make_unique<Form>(c, parent); };
}

// Each kind's form class, so that it keeps its object name and window layout.
const QList<std::pair<QString, Maker>>& forms() {
    // Built once, on first use, as a function-local static. The same holds for lists().
    static const QList<std::pair<QString, Maker>> all{
        {QStringLiteral("CKJH"), maker<TfrmCKJHBill>()}, {QStringLiteral("CKTH"), maker<TfrmCKTHBill>()},
        {QStringLiteral("SXCH"), maker<TfrmSXCHBill>()}, {QStringLiteral("SXTH"), maker<TfrmSXTHBill>()},
        {QStringLiteral("SPRK"), maker<TfrmSPRKBill>()}, {QStringLiteral("SPCK"), maker<TfrmSPCKBill>()},
        {QStringLiteral("KCPD"), maker<TfrmKCPDBill>()}, {QStringLiteral("SRDJ"), maker<TfrmSRDJBill>()},
        {QStringLiteral("ZCDJ"), maker<TfrmZCDJBill>()}, {QStringLiteral("SXSK"), maker<TfrmSXSKBill>()},
        {QStringLiteral("JHFK"), maker<TfrmJHFKBill>()},
    };
    return all;
}

template <typename Page>
TfrmBaseDataManager* page(const BillContext& c, QWidget* parent) {
    // The caller owns the returned page, normally through the Qt parent passed in.
    return new Page(c, parent);
}

// The list pages with a class of their own (the main window tells its pages apart by class).
using ListMaker = TfrmBaseDataManager* (*)(const BillContext&, QWidget*);
const QList<std::pair<QString, ListMaker>>& lists() {
    static const QList<std::pair<QString, ListMaker>> all{
        {QStringLiteral("CKJH"), &page<TfrmCKJH>},
        {QStringLiteral("CKTH"), &page<TfrmCKTH>},
        {QStringLiteral("SXCH"), &page<TfrmSXCH>},
        {QStringLiteral("SXTH"), &page<TfrmSXTH>},
    };
    return all;
}

}  // namespace

// The requested kind is trimmed for both the class table and the schema lookup, so " sxch " finds
// the SXCH page.
TfrmBaseDataManager* makeBillList(const BillContext& context, const QString& kind, QWidget* parent) {
    for (const auto& [code, make] : lists())
        if (code.compare(kind.trimmed(), Qt::CaseInsensitive) == 0) return make(context, parent);
    // The other kinds' lists are the framework's page configured by the kind, once the kind has an entry
    // form to open from it.
    const schema::BillKind* k = schema::billKindByCode(kind.trimmed());
    // A kind that has list columns and a caption but no entry kind gets no list, because the page
    // would have no form to open.
    if (!k || k->listColumns.isEmpty() || k->listCaption.isEmpty() || !entryKind(k->code)) return nullptr;
    return new TfrmBaseDataLeftManager(*k, context, parent);
}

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
    // The lambda holds copies of the context and the report settings. The form lives only for one
    // call: exec inside AddRecord, EditRecord or ViewRecord blocks until the dialog closes, then
    // the unique_ptr deletes it.
    return [context, k, report](TOpType mode, const QString& billCode, QWidget* parent) {
        std::unique_ptr<TfrmBaseBillInput> form = makeEntryForm(context, k->code, parent);
        if (!form) return;
        // An empty reportsDir keeps the form's own default, the Reports folder beside GridDB set
        // in its constructor.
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
