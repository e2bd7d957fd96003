/*
 * Builds the fixed definitions of the goods, partner and employee list pages, plus the logic those
 * definitions share. Each make function fills a ListPageDef once, and its accessor keeps the
 * result in a function-local static, so every caller gets the same object for the life of the
 * program. fields() and select() turn a definition into the field list and the statement a list
 * reads, and column() finds a column by its field. deleteListRecord checks the operator's rights,
 * then runs the in-use checks and the DELETE inside one write transaction.
 */
#include "masterdata/ListPage.h"

#include "masterdata/Employees.h"
#include "masterdata/Goods.h"
#include "masterdata/Partners.h"
#include "schema/Schema.h"
#include "services/ControlNames.h"
#include "services/Permissions.h"

#include <stdexcept>

namespace zv {

namespace {

// Takes its arguments in a different order from ListColumn's members (hidden comes last here but
// before format in the struct), so the braces below reorder them. A column is shown unless hidden
// is passed as true.
ListColumn col(const char* field, const QString& title, FieldKind kind = FieldKind::Text,
               NumberFormat format = NumberFormat::None, bool hidden = false) {
    return ListColumn{QString::fromLatin1(field), title, kind, hidden, format};
}

// The goods page keeps rowLimit at 50, so a list shows at most 50 rows in SpCode order, and
// rowLimitNotice explains the cut.
ListPageDef makeGoodsPage() {
    using K = FieldKind;
    using F = NumberFormat;
    ListPageDef d;
    d.formName = QStringLiteral("frmZlSp");
    d.caption = QStringLiteral("商品资料管理");
    d.module = QStringLiteral("mmSpInfo");
    d.table = QStringLiteral("ZlSpInfo");
    d.from = QStringLiteral("ZlSpInfo");
    d.key = QStringLiteral("SpCode");
    d.columns = {
        col("SpCode", QStringLiteral("商品编号")),
        col("SpName", QStringLiteral("商品名称")),
        col("SpPinPai", QStringLiteral("商品品牌")),
        col("SpColor", QStringLiteral("商品颜色")),
        col("SpKg", QStringLiteral("规格型号")),
        col("SpSn", QStringLiteral("条形码")),
        col("SpClass", QStringLiteral("所属类别"), K::Integer, F::None, true),
        col("SpDw", QStringLiteral("计量单位")),
        col("SpPrice", QStringLiteral("预设进价"), K::Money, F::Price),
        col("SpOutPrice", QStringLiteral("预设售价"), K::Money, F::Price),
        col("SpNote", QStringLiteral("备注说明")),
        col("SpCount", QStringLiteral("库存数量"), K::Money, F::Count),
        col("InputDate", QStringLiteral("录入时间"), K::DateTime),
        col("LastModDate", QStringLiteral("最后修改时间"), K::DateTime),
        col("OperMan", QStringLiteral("操作员")),
        col("SpState", QStringLiteral("商品状态")),
        col("SpCosPrice", QString(), K::Money, F::None, true),
        col("SpLow", QStringLiteral("库存下限"), K::Money),
        col("SpHi", QStringLiteral("库存上限"), K::Money),
        col("IMCode", QStringLiteral("拼音简码")),
    };
    // The search field names SpDW while the column names SpDw. fields() compares names ignoring
    // case, so the two count as one field and the column's title and kind win.
    d.searchFields = {
        {QStringLiteral("SpCode"), QStringLiteral("编码"), K::Text},
        {QStringLiteral("SpName"), QStringLiteral("商品名称"), K::Text},
        {QStringLiteral("SpKg"), QStringLiteral("规格型号"), K::Text},
        {QStringLiteral("SpDW"), QStringLiteral("计量单位"), K::Text},
        {QStringLiteral("SpState"), QStringLiteral("状态"), K::Text},
        {QStringLiteral("IMCode"), QStringLiteral("拼音简码"), K::Text},
    };
    d.orderBy = QStringLiteral("SpCode");
    d.order = Qt::AscendingOrder;
    d.rowLimit = 50;
    // Only SpCount is summed in the footer. SpPrice and SpOutPrice are Money columns too but are
    // not listed.
    d.footerSums = {QStringLiteral("SpCount")};
    // Every line table named by GoodsService::kLineTables is checked on its SpCode column before a
    // goods record may be deleted.
    for (const QString& table : masterdata::GoodsService::kLineTables)
        d.inUse << InUseCheck{table, QStringLiteral("SpCode")};
    d.dialogForm = QStringLiteral("frmEditSp");
    d.noRecordText = masterdata::goodsText::kNoRecord;
    d.blankKeyText = masterdata::goodsText::kBlankCodeOnModify;
    d.inUseText = masterdata::goodsText::kInUse;
    d.deleteQuestion = masterdata::goodsText::kDeleteQuestion;
    return d;
}

// Leaves rowLimit at its default of 0, so every partner is listed. It also sets
// noRecordOnModifyText, which the other two pages leave empty.
ListPageDef makePartnerPage() {
    using K = FieldKind;
    using F = NumberFormat;
    namespace txt = masterdata::partnerText;
    ListPageDef d;
    d.formName = QStringLiteral("frmZlCustom");
    d.caption = QStringLiteral("客户,供应商资料管理");
    d.module = masterdata::PartnerService::kModule;
    d.table = QStringLiteral("ZlCustom");
    d.from = QStringLiteral("ZlCustom");
    d.key = QStringLiteral("CusCode");
    d.columns = {
        col("CusCode", QStringLiteral("编码")),
        col("CusName", QStringLiteral("名称")),
        col("CusMan", QStringLiteral("联系人")),
        col("CusAddr", QStringLiteral("联系地址")),
        col("CusPhone", QStringLiteral("联系电话")),
        col("CusEmail", QStringLiteral("电子邮箱")),
        col("CusUrl", QStringLiteral("网站地址")),
        col("CusFax", QStringLiteral("传真号码")),
        col("CusNote", QStringLiteral("备注说明")),
        col("CusBank", QStringLiteral("开户银行")),
        col("CusAccNo", QStringLiteral("开户帐号")),
        col("CusTaxNo", QStringLiteral("企业税号")),
        col("CusType", QStringLiteral("类型")),
        col("CusState", QStringLiteral("状态")),
        col("InputDate", QStringLiteral("录入时间"), K::DateTime),
        col("LastModDate", QStringLiteral("最后修改时间"), K::DateTime),
        col("OperMan", QStringLiteral("操作员")),
        col("YsMoney", QStringLiteral("预收款余额"), K::Money, F::Money, true),
        col("YfMoney", QStringLiteral("预付款余额"), K::Money, F::Money, true),
        col("CusPrice", QStringLiteral("商品折扣"), K::Money),
        col("IMCode", QStringLiteral("拼音简码")),
    };
    d.searchFields = {
        {QStringLiteral("CusCode"), QStringLiteral("编码"), K::Text},
        {QStringLiteral("CusName"), QStringLiteral("客户,供应商名称"), K::Text},
        {QStringLiteral("CusMan"), QStringLiteral("负责人"), K::Text},
        {QStringLiteral("CusAddr"), QStringLiteral("联系地址"), K::Text},
        {QStringLiteral("CusPhone"), QStringLiteral("联系电话"), K::Text},
        {QStringLiteral("CusEmail"), QStringLiteral("电子邮箱"), K::Text},
        {QStringLiteral("CusUrl"), QStringLiteral("单位网址"), K::Text},
        {QStringLiteral("CusFax"), QStringLiteral("传真号码"), K::Text},
        {QStringLiteral("CusBank"), QStringLiteral("开户行"), K::Text},
        {QStringLiteral("CusAccNo"), QStringLiteral("帐号"), K::Text},
        {QStringLiteral("CusTaxNo"), QStringLiteral("税号"), K::Text},
        {QStringLiteral("CusState"), QStringLiteral("状态"), K::Text},
        {QStringLiteral("IMCode"), QStringLiteral("拼音简码"), K::Text},
    };
    d.orderBy = QStringLiteral("CusCode");
    d.order = Qt::AscendingOrder;
    // Bill tables name the partner in UnitCode, not CusCode, so each check pairs the table with
    // that column.
    for (const QString& table : masterdata::PartnerService::kBillTables)
        d.inUse << InUseCheck{table, QStringLiteral("UnitCode")};
    // Advance bills and opening balances name the partner too; deleting it would orphan them.
    d.inUse << InUseCheck{QStringLiteral("ZlInitMoney"), QStringLiteral("UnitCode")}
            << InUseCheck{QStringLiteral("YSYFMoney"), QStringLiteral("CusCode")};
    d.dialogForm = QStringLiteral("frmEditCustom");
    d.noRecordText = txt::kNoRecord;
    d.noRecordOnModifyText = txt::kNoRecordOnModify;
    d.inUseText = txt::kInUse;
    d.deleteQuestion = txt::kDeleteQuestion;
    return d;
}

// Leaves rowLimit at 0, like the partner page. Its in-use checks take their table and column pairs
// straight from EmployeeService::kHandlerColumns.
ListPageDef makeEmployeePage() {
    using K = FieldKind;
    namespace txt = masterdata::employeeText;
    ListPageDef d;
    d.formName = QStringLiteral("frmZlEmployee");
    d.caption = QStringLiteral("公司职员信息管理");
    d.module = masterdata::EmployeeService::kModule;
    d.table = QStringLiteral("ZlEmployee");
    d.from = QStringLiteral("ZlEmployee");
    d.key = QStringLiteral("EmpCode");
    d.columns = {
        col("EmpCode", QStringLiteral("职员工号")),
        col("EmpName", QStringLiteral("职员姓名")),
        col("EmpSex", QStringLiteral("职员性别")),
        col("EmpPhone", QStringLiteral("联系电话")),
        col("EmpAddr", QStringLiteral("联系地址")),
        col("EmpInDate", QStringLiteral("入职日期"), K::DateTime),
        col("EmpNote", QStringLiteral("职员说明")),
        col("EmpState", QStringLiteral("职员状态")),
        col("OperMan", QStringLiteral("操作员")),
        col("InputDate", QStringLiteral("录入时间"), K::DateTime),
        col("LastModDate", QStringLiteral("最后修改时间"), K::DateTime),
        col("IfDefault", QStringLiteral("是否默认"), K::Boolean),
        col("IMCode", QStringLiteral("拼音简码")),
    };
    d.searchFields = {
        {QStringLiteral("EmpCode"), QStringLiteral("工号"), K::Text},
        {QStringLiteral("EmpName"), QStringLiteral("姓名"), K::Text},
        {QStringLiteral("EmpSex"), QStringLiteral("性别"), K::Text},
        {QStringLiteral("EmpPhone"), QStringLiteral("联系电话"), K::Text},
        {QStringLiteral("EmpAddr"), QStringLiteral("联系地址"), K::Text},
        {QStringLiteral("EmpInDate"), QStringLiteral("入职日期"), K::DateTime},
        {QStringLiteral("EmpState"), QStringLiteral("职员状态"), K::Text},
        {QStringLiteral("IMCode"), QStringLiteral("拼音简码"), K::Text},
    };
    d.orderBy = QStringLiteral("EmpCode");
    d.order = Qt::AscendingOrder;
    // Bills name their handler by name: the in-use tests look up the employee's name.
    for (const auto& [table, column] : masterdata::EmployeeService::kHandlerColumns)
        d.inUse << InUseCheck{table, column};
    d.dialogForm = QStringLiteral("frmEditEmployee");
    d.noRecordText = txt::kNoRecord;
    d.inUseText = txt::kInUse;
    d.deleteQuestion = txt::kDeleteQuestion;
    return d;
}

// Guards every identifier that gets spliced into SQL text. The message carries table.column, so a
// page with a misspelt name fails on its first delete or in-use test instead of sending a broken
// statement.
void requireColumn(const QString& table, const QString& column) {
    if (!schema::isKnownColumn(table, column))
        throw std::invalid_argument(QStringLiteral("unknown column %1.%2").arg(table, column).toStdString());
}

// Whether a row of any in-use table names the key, on the connection as it stands (inside the caller's
// transaction when there is one).
bool inUse(Db& db, const ListPageDef& page, const QString& key) {
    // Checks run in the page's order, and the first table that has a matching row ends the loop
    // with true. A page with an empty inUse list always answers false.
    for (const InUseCheck& check : page.inUse) {
        // The schema check comes before the statement is built for each table, so a bad name in a
        // later check still throws even when an earlier table would have answered.
        requireColumn(check.table, check.column);
        // Identifiers come from the page's fixed list, checked against the schema above.
        const QString sql = QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?").arg(check.table, check.column) +
                            Dialect::limit(1);
        // The key is bound as a parameter, and Dialect::limit(1) lets the database stop at the
        // first matching row.
        if (db.exists(sql, {key})) return true;
    }
    return false;
}

}  // namespace

// Builds the list in two passes: columns first, in display order, then the search fields that no
// column already covers. known() makes both passes ignore case and skip duplicates. Columns with
// an empty field name are left out.
QList<Field> ListPageDef::fields() const {
    QList<Field> out;
    auto known = [&out](const QString& name) {
        for (const Field& f : out)
            if (f.column.compare(name, Qt::CaseInsensitive) == 0) return true;
        return false;
    };
    // On the goods page this pass yields twenty fields, SpCode through IMCode. SpCosPrice is among
    // them even though it is hidden and has no title.
    for (const ListColumn& c : columns)
        if (!c.field.isEmpty() && !known(c.field)) out << Field{c.field, c.title, c.kind};
    // On the goods page every search field matches a column once case is ignored, SpDW included,
    // so this pass adds nothing.
    for (const Field& f : searchFields)
        if (!known(f.column)) out << f;
    return out;
}

Select ListPageDef::select(const Dialect& dialect) const {
    QString list = selectList;
    // None of the three pages here sets selectList, so each of them selects its columns' fields
    // joined by ", ", for example "SpCode, SpName, SpPinPai, …".
    if (list.isEmpty()) {
        QStringList names;
        for (const ListColumn& c : columns)
            if (!c.field.isEmpty()) names << c.field;
        list = names.join(QStringLiteral(", "));
    }
    // The key is handed to Select along with the fields. The header describes how a limited read
    // sorts and cuts keys alone before fetching rows.
    return Select(dialect, list, from, fields(), key);
}

// The returned pointer points into columns, so it stays valid only while the definition lives. For
// the static pages below, that is the whole program run.
const ListColumn* ListPageDef::column(const QString& field) const {
    for (const ListColumn& c : columns)
        if (c.field.compare(field, Qt::CaseInsensitive) == 0) return &c;
    return nullptr;
}

// The page is built on the first call only, and C++ makes that first initialisation happen once
// even with concurrent callers.
const ListPageDef& goodsListPage() {
    static const ListPageDef page = makeGoodsPage();
    return page;
}

const ListPageDef& partnerListPage() {
    static const ListPageDef page = makePartnerPage();
    return page;
}

const ListPageDef& employeeListPage() {
    static const ListPageDef page = makeEmployeePage();
    return page;
}

QString rowLimitNotice(qint64 matching, int limit) {
    // Returns an empty string when there is no limit or nothing was cut. With matching 120 and
    // limit 50 the notice names 120 and 50; with matching 50 and limit 50 it is empty.
    if (limit <= 0 || matching <= limit) return {};
    return QStringLiteral("共 %1 条，仅显示前 %2 条，请用分类或查询缩小范围").arg(matching).arg(limit);
}

// Exposes the internal in-use test, which runs on the connection as it stands, so it can be asked
// before a delete is offered.
bool recordInUse(Db& db, const ListPageDef& page, const QString& key) {
    return inUse(db, page, key);
}

DeleteResult deleteListRecord(Db& db, const ListPageDef& page, const QString& key,
                              const Permissions& rights) {
    // Both rights are required: the page's module and btnDel within it. The check comes before any
    // database work, so a refused operator never opens a transaction.
    if (!rights.moduleAllowed(page.module) || !rights.controlAllowed(page.module, controls::btnDel))
        throw Error(QStringLiteral("对不起，您没有执行此操作的权限，请与管理员联系。"));
    // The in-use checks validate their own names, but the delete's table and key are spliced into
    // the DELETE text, so they are checked here as well.
    requireColumn(page.table, page.key);
    // The in-use test and the delete share this transaction, so a reference saved in between
    // cannot be missed.
    WriteTransaction tx(db);
    // Returns InUse without reaching commit, so nothing has been deleted.
    if (inUse(db, page, key)) return DeleteResult::InUse;
    const int removed =
        db.execAffected(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(page.table, page.key), {key});
    // Only a real deletion is announced. A key that matched no row commits an empty transaction
    // and reports Missing.
    if (removed > 0) db.announce(page.table, key);
    tx.commit();
    return removed > 0 ? DeleteResult::Deleted : DeleteResult::Missing;
}

}  // namespace zv
