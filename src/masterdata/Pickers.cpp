/*
 * Defines the picker lists for goods, partners, employees and fee items. Each gets a static column
 * list and a Select built by keyedSelect over its table, with extra fields a condition may name
 * but no column shows. Functions returning Conditions are lambdas that add filters to a Select
 * when applied later. Goods and partner pickers list only rows in use, and their typed search goes
 * through the table's stored SearchKey column, whose covered columns come from the schema.
 * Employee search matches one column chosen by caption, and the refusal helpers check a choice
 * before a bill takes it.
 */
#include "masterdata/Pickers.h"

#include "masterdata/Employees.h"
#include "masterdata/Goods.h"
#include "masterdata/Partners.h"
#include "schema/Schema.h"

namespace zv::masterdata {

namespace {

using K = FieldKind;
using F = NumberFormat;

// Kind and format default to text and none; a hidden column still appears in the select list.
ListColumn col(const char* field, const QString& title, K kind = K::Text, F format = F::None,
               bool hidden = false) {
    return ListColumn{QString::fromLatin1(field), title, kind, hidden, format};
}

// A hidden column has no title; it is selected but not shown.
ListColumn hiddenCol(const char* field, K kind = K::Text) {
    return col(field, QString(), kind, F::None, true);
}

// The select list of the columns and the fields a statement may name: the columns, then the extra
// searched or filtered columns.
Select keyedSelect(const Dialect& dialect, const QString& table, const QList<ListColumn>& columns,
                   const QList<Field>& extra, const QString& key) {
    // Shown columns come first, then the extras, so filter-only fields are allowed in conditions
    // but not selected.
    QStringList list;
    QList<Field> fields;
    for (const ListColumn& c : columns) {
        list << c.field;
        fields << Field{c.field, c.title, c.kind};
    }
    fields << extra;
    return Select(dialect, list.join(QStringLiteral(", ")), table, fields, key);
}

// A plain text field with no title, used only for conditions.
Field text(const char* column) {
    return Field{QString::fromLatin1(column), QString(), K::Text};
}

const QString kSearchKey = QStringLiteral("SearchKey");

// The columns the stored search key of a table holds, as the schema defines it.
const QStringList& searchedColumns(const QString& table) {
    // Both schema lookups are dereferenced as they come, so the table must be defined with a
    // SearchKey column.
    return schema::findTable(table)->column(kSearchKey)->keyOf;
}

// The condition of a typed key: any searched column of the table contains it, as found through the
// table's stored search key.
void searchKeyContains(Select& s, const QString& table, const QString& key) {
    // The key is matched against the stored search key together with the columns it holds.
    s.containsKey(kSearchKey, searchedColumns(table), key);
}

const QString kSpState = QStringLiteral("SpState");
const QString kCusState = QStringLiteral("CusState");
const QString kEmpState = QStringLiteral("EmpState");
const QString kEmpInService = QStringLiteral("在职");

}  // namespace

// ---- goods ----------------------------------------------------------------------------------------

const QList<ListColumn>& goodsPickerColumns() {
    // Hidden entries such as SpClass and the cost fields are selected too, so a chooser can read
    // them from the picked row.
    static const QList<ListColumn> columns{
        col("SpCode", QStringLiteral("商品编码")),
        col("SpName", QStringLiteral("商品名称")),
        col("SpPinPai", QStringLiteral("品牌")),
        col("SpColor", QStringLiteral("颜色")),
        col("SpKg", QStringLiteral("规格型号")),
        col("SpSn", QStringLiteral("条码")),
        hiddenCol("SpClass", K::Integer),
        col("SpDw", QStringLiteral("单位")),
        col("SpPrice", QStringLiteral("参考进价"), K::Money, F::Price),
        col("SpOutPrice", QStringLiteral("参考售价"), K::Money, F::Price),
        hiddenCol("SpNote"),
        col("SpCount", QStringLiteral("库存数量"), K::Money, F::Count),
        hiddenCol("InputDate", K::DateTime),
        hiddenCol("LastModDate", K::DateTime),
        hiddenCol("OperMan"),
        col("SpState", QStringLiteral("状态")),
        hiddenCol("SpCosPrice", K::Money),
        hiddenCol("SpCosQty", K::Money),
        col("SpLow", QStringLiteral("库存下限"), K::Money, F::Count),
        col("SpHi", QStringLiteral("库存上限"), K::Money, F::Count),
    };
    return columns;
}

Select goodsPickerSelect(const Dialect& dialect) {
    // IMCode and SearchKey may be filtered on but are not selected.
    return keyedSelect(dialect, QStringLiteral("ZlSpInfo"), goodsPickerColumns(),
                       {text("IMCode"), text("SearchKey")}, QStringLiteral("SpCode"));
}

Conditions goodsInUse() {
    return [](Select& s) { s.equals(kSpState, goodsText::kStateInUse); };
}

Conditions goodsInClasses(const QList<int>& classes) {
    return [classes](Select& s) {
        // Class filtering adds to the in-use filter and does not replace it.
        s.equals(kSpState, goodsText::kStateInUse);
        s.in(QStringLiteral("SpClass"), classes);
    };
}

Conditions goodsSearch(const QString& key) {
    const QString k = key.trimmed();
    // A blank key lists all goods in use instead of searching.
    if (k.isEmpty()) return goodsInUse();
    return [k](Select& s) {
        s.equals(kSpState, goodsText::kStateInUse);
        searchKeyContains(s, QStringLiteral("ZlSpInfo"), k);
    };
}

PriceColumns priceColumnsFor(const QString& billType) {
    // Trimmed and upper-cased first, so " sx " matches "SX" and gives {false, true}; "JH" and "RK"
    // give {true, false}; any other type gives a default PriceColumns.
    const QString t = billType.trimmed().toUpper();
    if (t == QLatin1String("SX") || t == QLatin1String("CK")) return {false, true};
    if (t == QLatin1String("JH") || t == QLatin1String("RK")) return {true, false};
    return {};
}

std::optional<QString> goodsChoiceRefusal(qint64 rowsListed, const QString& billType, bool noOutStock,
                                          const QList<Money>& chosenStock) {
    // An empty list refuses first, whatever the bill type.
    if (rowsListed <= 0) return pickerText::kNoGoods;
    const QString t = billType.trimmed().toUpper();
    // Stock is checked only for TH or SX with noOutStock set. Any chosen line at or below zero
    // refuses: stocks 5 and 0 give kNoStock, and an empty chosenStock passes.
    if (noOutStock && (t == QLatin1String("TH") || t == QLatin1String("SX"))) {
        // Every line the bill would take must have stock, not only the row under the cursor.
        for (const Money& stock : chosenStock)
            if (stock <= Money()) return pickerText::kNoStock;
    }
    return std::nullopt;
}

// ---- partners -------------------------------------------------------------------------------------

const QList<ListColumn>& partnerPickerColumns() {
    // The first column shows the code (not the mnemonic) and is titled so, beside the name.
    static const QList<ListColumn> columns{
        col("CusCode", QStringLiteral("往来单位编码")),
        col("CusName", QStringLiteral("往来单位名称")),
        col("CusMan", QStringLiteral("联系人")),
        col("CusAddr", QStringLiteral("联系地址")),
        col("CusPhone", QStringLiteral("联系电话")),
        col("CusEmail", QStringLiteral("电子邮箱")),
        col("CusUrl", QStringLiteral("企业网址")),
        col("CusFax", QStringLiteral("传真号码")),
        col("YfMoney", QString(), K::Money, F::Money, true),
        col("YsMoney", QString(), K::Money, F::Money, true),
    };
    return columns;
}

Select partnerPickerSelect(const Dialect& dialect) {
    // IMCode, CusState, CusType and SearchKey may be filtered on but are not selected.
    return keyedSelect(dialect, QStringLiteral("ZlCustom"), partnerPickerColumns(),
                       {text("IMCode"), text("CusState"), text("CusType"), text("SearchKey")},
                       QStringLiteral("CusCode"));
}

// Node texts are compared exactly; any unmatched text gives an empty type.
QString partnerTypeOfNode(const QString& nodeText) {
    if (nodeText == pickerText::kCustomers) return partnerText::kTypeCustomer;
    if (nodeText == pickerText::kSuppliers) return partnerText::kTypeSupplier;
    if (nodeText == pickerText::kOthers) return partnerText::kTypeOther;
    return {};
}

Conditions partnersOfNode(const QString& nodeText) {
    const QString type = partnerTypeOfNode(nodeText);
    return [type](Select& s) {
        s.equals(kCusState, partnerText::kStateInUse);
        // An empty type adds no type filter, so every partner in use is listed.
        if (!type.isEmpty()) s.equals(QStringLiteral("CusType"), type);
    };
}

Conditions partnerSearch(const QString& key) {
    const QString k = key.trimmed();
    // A blank key lists as for an empty node text rather than searching.
    if (k.isEmpty()) return partnersOfNode(QString());
    return [k](Select& s) {
        s.equals(kCusState, partnerText::kStateInUse);
        searchKeyContains(s, QStringLiteral("ZlCustom"), k);
    };
}

// ---- employees ------------------------------------------------------------------------------------

const QList<EmployeeField>& employeeSearchFields() {
    // Caption-to-column pairs, matched exactly against the trimmed caption by employeeFind.
    static const QList<EmployeeField> fields{
        {QStringLiteral("拼音简码"), QStringLiteral("IMCode")},
        {QStringLiteral("工号"), QStringLiteral("EmpCode")},
        {QStringLiteral("姓名"), QStringLiteral("EmpName")},
        {QStringLiteral("性别"), QStringLiteral("EmpSex")},
        {QStringLiteral("电话"), QStringLiteral("EmpPhone")},
        {QStringLiteral("地址"), QStringLiteral("EmpAddr")},
    };
    return fields;
}

const QList<ListColumn>& employeePickerColumns() {
    static const QList<ListColumn> columns{
        col("EmpCode", QStringLiteral("工号")),     col("EmpName", QStringLiteral("姓名")),
        col("EmpSex", QStringLiteral("性别")),      col("EmpPhone", QStringLiteral("联系电话")),
        col("EmpAddr", QStringLiteral("联系地址")), col("EmpInDate", QStringLiteral("入职日期"), K::DateTime),
        col("EmpNote", QStringLiteral("描述")),
    };
    return columns;
}

Select employeePickerSelect(const Dialect& dialect) {
    // IMCode and EmpState may be filtered on but are not selected.
    return keyedSelect(dialect, QStringLiteral("ZlEmployee"), employeePickerColumns(),
                       {text("IMCode"), text("EmpState")}, QStringLiteral("EmpCode"));
}

Conditions employeesInService() {
    // Only employees whose EmpState is "在职" are listed.
    return [](Select& s) { s.equals(kEmpState, kEmpInService); };
}

EmployeeFind employeeFind(const QString& fieldCaption, const QString& key) {
    EmployeeFind out;
    const QString caption = fieldCaption.trimmed();
    QString column;
    // The loop does not stop at a match, so with duplicate captions the last one wins.
    for (const EmployeeField& f : employeeSearchFields())
        if (f.caption == caption) column = f.column;
    // An unknown caption gives kPickField and sets onField; no conditions are set.
    if (column.isEmpty()) {
        out.warning = pickerText::kPickField;
        out.onField = true;
        return out;
    }
    const QString k = key.trimmed();
    // A blank key gives kPickKey with onField left false.
    if (k.isEmpty()) {
        out.warning = pickerText::kPickKey;
        return out;
    }
    // Column and key are copied into the lambda, which filters to employees in service whose
    // chosen column contains the key.
    out.conditions = [column, k](Select& s) {
        s.equals(kEmpState, kEmpInService);
        s.contains(column, k);
    };
    return out;
}

// ---- fee items ------------------------------------------------------------------------------------

const QList<ListColumn>& feePickerColumns() {
    static const QList<ListColumn> columns{
        col("FeeName", QStringLiteral("费用项目名称")),
        hiddenCol("ID", K::Integer),
    };
    return columns;
}

Select feePickerSelect(const Dialect& dialect) {
    // Fee items have no extra fields and are keyed by ID.
    return keyedSelect(dialect, QStringLiteral("ZlFeeClass"), feePickerColumns(), {}, QStringLiteral("ID"));
}

std::optional<QString> feeChoiceRefusal(qint64 rowsListed, const QString& name) {
    // The empty-list check comes first; a blank name is refused only when rows were listed.
    if (rowsListed <= 0) return pickerText::kNoFee;
    if (name.trimmed().isEmpty()) return pickerText::kBadFeeName;
    return std::nullopt;
}

}  // namespace zv::masterdata
