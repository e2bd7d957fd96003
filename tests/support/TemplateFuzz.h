#pragma once

// One round of the template fuzzer, shared by the libFuzzer target (fuzz/) and the test that replays
// its corpus: load the bytes as a template, lay it out over rows that hold every field it names,
// encode every barcode it yields and parse the bytes as an expression too. Refusals are the expected
// outcome; anything else (a crash, a sanitizer report, an exception of another type) is a finding.

#include "printing/Barcode.h"
#include "printing/Layout.h"
#include "printing/Template.h"

#include <QByteArray>
#include <QString>

namespace zv::print::fuzz {

// Four rows with a column for every field the template names, of a type chosen by the name, so
// that any template gets as far as its layout.
inline PrintData dataFor(const Template& t) {
    using T = Value::Type;
    PrintData d;
    auto add = [](Dataset& ds, const QString& column, int rows) {
        if (ds.columnIndex(column) >= 0) return;
        const auto type = static_cast<T>(1 + qHash(column) % 4);  // text, number, integer or date
        ds.columns << column;
        ds.types << type;
        while (ds.rows.size() < rows) ds.rows.append(QList<Value>());
        for (int r = 0; r < rows; ++r) {
            Value v;
            if (type == T::Text) v = Value::text(QStringLiteral("69012345678%1").arg(r));
            if (type == T::Number) v = Value::number(Money::fromRaw((r - 1) * 12345));
            if (type == T::Integer) v = Value::integer(r);
            if (type == T::Date) v = Value::date(QDate(2026, 1, 1 + r));
            ds.rows[r].append(r == 2 ? Value() : v);  // one row of nulls
        }
    };
    for (const Band& b : t.bands()) {
        QList<FieldRef> fields = b.fillTo.fields();
        for (const Item& it : b.items) {
            for (const TextPart& p : it.parts) fields += p.expr.fields();
            for (const QString& c : it.excludedColumns) fields.append(FieldRef{DatasetId::Detail, c});
        }
        for (const FieldRef& f : fields)
            add(f.dataset == DatasetId::Main ? d.main : d.detail, f.column,
                f.dataset == DatasetId::Main ? 1 : 4);
    }
    add(d.main, QStringLiteral("单据编号"), 1);
    add(d.detail, QStringLiteral("数量"), 4);
    return d;
}

// Returns true when the template laid out (false: refused).
inline bool runTemplateOnce(const QByteArray& bytes) {
    try {
        Expr::parse(QString::fromUtf8(bytes.left(kMaxExprLength * 4)));
    } catch (const ExprError&) {
    }
    try {
        const Template t = Template::fromXml(bytes, QStringLiteral("fuzz.fr3"));
        const PrintData data = dataFor(t);
        ReportVariables vars;
        vars.companyName = QStringLiteral("公司");
        const Document doc = layoutReport(t, data, vars, QDate(2026, 1, 2));
        for (const LaidOutPage& page : doc.pages) {
            for (const DrawItem& item : page.items) {
                if (item.kind == DrawItem::Kind::Barcode) encodeBarcode(item.barcodeType, item.text);
            }
        }
        return true;
    } catch (const TemplateError&) {
    } catch (const LayoutError&) {
    }
    return false;
}

}  // namespace zv::print::fuzz
