/*
 * Maps each report kind to its name, bill kind code and template file, and turns a bill into a
 * ReportJob for printing. The kinds table is indexed by the enum value, so every lookup by kind is
 * one array access, while billTypeByName scans it. preparePrint reads the bill's header row from
 * the schema's header table, appends the computed due columns and Chinese-named copies of the
 * usual header values, then reads the lines with the statement lineStatement builds from the
 * kind's column list. preparePrint2 does the same wrapping for datasets the caller already holds,
 * with no database access and no header aliases.
 */
#include "printing/ReportKinds.h"

#include "schema/BillKinds.h"
#include "schema/Schema.h"
#include "schema/Settlement.h"

#include <QDir>
#include <QSqlQuery>

#include <array>

namespace zv::print {

namespace {

// One row per report kind; name is what billTypeName returns and, with billKind, what
// billTypeByName matches.
struct KindInfo {
    const char* name;
    const char* billKind;  // bill kind code; nullptr for other kinds
    const char* file;      // template file without ".fr3"; nullptr when none
};

// Indexed by TBillType.
constexpr std::array<KindInfo, kBillTypeCount> kKinds{{
    {"btCKJH", "CKJH", "采购进货"},
    {"btCKTH", "CKTH", "采购退货"},
    {"btSXCH", "SXCH", "销售出货"},
    {"btSXTH", "SXTH", "销售退货"},
    {"btSPRK", "SPRK", "商品入库"},
    {"btSPCK", "SPCK", "商品出库"},
    {"btKCPD", "KCPD", "库存盘点"},
    {"btSRDJ", "SRDJ", "收入单"},
    {"btZCDJ", "ZCDJ", "支出单"},
    {"btSXSK", "SXSK", "收款单"},
    {"btCKFK", "JHFK", "付款单"},
    {"btNotGet", nullptr, "应收账款对单"},
    {"btNotPay", nullptr, "应付账款对单"},
    {"btSXDetail", nullptr, "销售出货明细"},
    {"btSTDetail", nullptr, "销售退货明细"},
    {"btJHDetail", nullptr, "采购进货明细"},
    {"btTHDetail", nullptr, "采购退货明细"},
    {"btRKDetail", nullptr, "入库明细"},
    {"btCKDetail", nullptr, "出库明细"},
    {"btPDDetail", nullptr, "盘点明细"},
    {"btSRDetail", nullptr, "收入明细"},
    {"btZCDetail", nullptr, "支出明细"},
    {"btSKCount", nullptr, nullptr},
    {"btFKCount", nullptr, nullptr},
    {"btDayReport", nullptr, "日销售报表"},
    {"btMonthReport", nullptr, "月度销售报表"},
    {"btYearReport", nullptr, "年终销售报表"},
    {"btCustomReport", nullptr, "客户销售排行榜"},
    {"btInOutReport", nullptr, "商品出入库明细报表"},
    {"btStockView", nullptr, "库存报表"},
    {"btFKDetail", nullptr, "付款单明细"},
    {"btSKDetail", nullptr, "收款单明细"},
    {"btSpCos", nullptr, "商品销售利润"},
    {"btYsSum", nullptr, "应收总帐"},
    {"btYfSum", nullptr, "应付总帐"},
    {"btCKJHCount", nullptr, "采购入库统计"},
    {"btCKTHCount", nullptr, "采购退货统计"},
    {"btSXCHCount", nullptr, "销售出库统计"},
    {"btSXTHCount", nullptr, "销售退货统计"},
    {"btSPRKCount", nullptr, "其它入库统计"},
    {"btSPCKCount", nullptr, "其它出库统计"},
    {"btSXSKCount", nullptr, "收款统计"},
    {"btJHFKCount", nullptr, "付款统计"},
    {"btBarCodeBySn", nullptr, "条码"},
}};

// at() throws std::out_of_range for a value outside the table instead of reading past it; the
// table must stay in the enum's order, since the index is the enum value.
const KindInfo& info(TBillType kind) {
    return kKinds.at(static_cast<std::size_t>(kind));
}

// One column of a line statement: the SQL expression, the name templates use, the value type.
struct LineColumn {
    QString expr;  // SQL over the line table a and its joins
    const char* alias;
    Value::Type type;
};

using T = Value::Type;

// Goods lines of the trade kinds (with discount) and of stock-in / stock-out (without). The goods
// record adds the barcode and brand; it is joined LEFT so that a line whose goods record was removed
// still prints, as the bill's total counts it.
const QList<LineColumn>& tradeColumns() {
    // Built once on first call and returned by reference, so each call shares the same list; the
    // order here is the column order of the SELECT and of the detail dataset.
    static const QList<LineColumn> c{
        {"a.SpCode", "商品编码", T::Text},  {"a.SpName", "商品名称", T::Text},
        {"a.SpKg", "规格型号", T::Text},    {"a.SpDw", "单位", T::Text},
        {"a.SpColor", "颜色", T::Text},     {"b.SpSn", "条码", T::Text},
        {"b.SpPinPai", "品牌", T::Text},    {"a.SpPrice", "单价", T::Number},
        {"a.SpQty", "数量", T::Number},     {"a.JK", "折扣", T::Number},
        {"a.JKPrice", "折后价", T::Number}, {"a.SpMoney", "金额", T::Number},
        {"a.SpNote", "备注", T::Text},      {"a.SH", "序号", T::Integer},
    };
    return c;
}

// Like tradeColumns but without the discount columns, and with quantity before price.
const QList<LineColumn>& stockColumns() {
    static const QList<LineColumn> c{
        {"a.SpCode", "商品编码", T::Text}, {"a.SpName", "商品名称", T::Text},
        {"a.SpKg", "规格型号", T::Text},   {"a.SpDw", "单位", T::Text},
        {"a.SpColor", "颜色", T::Text},    {"b.SpSn", "条码", T::Text},
        {"b.SpPinPai", "品牌", T::Text},   {"a.SpQty", "数量", T::Number},
        {"a.SpPrice", "单价", T::Number},  {"a.SpMoney", "金额", T::Number},
        {"a.SpNote", "备注", T::Text},     {"a.SH", "序号", T::Integer},
    };
    return c;
}

// Stock counts carry the counted, system and difference quantities and no price or amount.
const QList<LineColumn>& countColumns() {
    static const QList<LineColumn> c{
        {"a.SpCode", "商品编码", T::Text},     {"a.SpName", "商品名称", T::Text},
        {"a.SpKg", "规格型号", T::Text},       {"a.SpDw", "单位", T::Text},
        {"a.SpColor", "颜色", T::Text},        {"b.SpSn", "条码", T::Text},
        {"b.SpPinPai", "品牌", T::Text},       {"a.SpPdQty", "实际库存", T::Number},
        {"a.SpSysQty", "系统库存", T::Number}, {"a.SpQty", "损溢数量", T::Number},
        {"a.SpNote", "备注", T::Text},         {"a.SH", "序号", T::Integer},
    };
    return c;
}

// Returned by value because the amount's name differs between income and expense bills.
QList<LineColumn> feeColumns(const char* amountAlias) {
    return {{"a.FeeName", "费用项目", T::Text},
            {"a.FeeMoney", amountAlias, T::Number},
            {"a.FeeNote", "备注", T::Text},
            {"a.SH", "序号", T::Integer}};
}

// Receipt and payment lines. The amount of the settled bill, what is settled of it and what is still
// open (amount less the bill's discount less settled) come from that bill's own header, signed as the
// line enters them (a return's negated); the line keeps only the amount it settles.
QList<LineColumn> settleColumns(const schema::SettlementSide& side) {
    // Only the SXSK side counts as a receipt; every other side gets the payment captions.
    const bool receipt = side.kind->code == QLatin1String("SXSK");
    const auto figure = [&side](schema::SettledFigure f) { return schema::settledFigureSql(side, f); };
    return {{QStringLiteral("a.BusBillCode"), "业务单据号", T::Text},
            {QStringLiteral("a.BillType"), "单据类型", T::Text},
            {figure(schema::SettledFigure::Amount), "单据金额", T::Number},
            {figure(schema::SettledFigure::Settled), receipt ? "已收金额" : "已付金额", T::Number},
            {figure(schema::SettledFigure::Open), receipt ? "未收金额" : "未付金额", T::Number},
            {QStringLiteral("a.ThisGet"), receipt ? "本次收款" : "本次付款", T::Number},
            {QStringLiteral("a.GetNote"), "备注", T::Text},
            {QStringLiteral("a.SH"), "序号", T::Integer}};
}

struct LineQuery {
    QList<LineColumn> columns;
    QString from;  // FROM ... joins, with the line table aliased a
};

// Only the eleven bill kinds have lines; every other kind gives nullopt, which lineStatement turns
// into an empty statement and preparePrint into a ReportError. btCKFK reads the JHFK settlement
// side, matching its code in the kinds table.
std::optional<LineQuery> lineQuery(TBillType kind) {
    auto goods = [](const char* table) {
        return QStringLiteral("%1 a LEFT JOIN ZlSpInfo b ON b.SpCode = a.SpCode").arg(QLatin1String(table));
    };
    auto settle = [](const char* kindCode) {
        const schema::SettlementSide* side = schema::settlementSide(QLatin1String(kindCode));
        return LineQuery{settleColumns(*side), schema::settledLinesFrom(*side)};
    };
    switch (kind) {
        case btCKJH:
            return LineQuery{tradeColumns(), goods("CKJH_2")};
        case btCKTH:
            return LineQuery{tradeColumns(), goods("CKTH_2")};
        case btSXCH:
            return LineQuery{tradeColumns(), goods("SXCH_2")};
        case btSXTH:
            return LineQuery{tradeColumns(), goods("SXTH_2")};
        case btSPRK:
            return LineQuery{stockColumns(), goods("SPRK_2")};
        case btSPCK:
            return LineQuery{stockColumns(), goods("SPCK_2")};
        case btKCPD:
            return LineQuery{countColumns(), goods("KCPD_2")};
        case btSRDJ:
            return LineQuery{feeColumns("收入金额"), QStringLiteral("SRDJ_2 a")};
        case btZCDJ:
            return LineQuery{feeColumns("支出金额"), QStringLiteral("ZCDJ_2 a")};
        case btSXSK:
            return settle("SXSK");
        case btCKFK:
            return settle("JHFK");
        default:
            return std::nullopt;
    }
}

// A null or invalid SQL value becomes an empty Value whatever the column type, so an empty amount
// stays distinct from zero here; addDueColumns later counts it as 0.
Value valueOf(const QVariant& v, Value::Type type) {
    if (!v.isValid() || v.isNull()) return {};
    switch (type) {
        case T::Number:
            return Value::number(sqlv::toMoney(v));
        case T::Integer:
            return Value::integer(v.toLongLong());
        case T::DateTime:
            return Value::dateTime(sqlv::toDateTime(v));
        case T::Bool:
            return Value::boolean(sqlv::toBool(v));
        case T::Text:
            return Value::text(v.toString());
        default:
            return Value::fromVariant(v);
    }
}

// Money maps to Number; every schema type not listed here, text among them, is read as Text.
Value::Type valueTypeOf(schema::Type type) {
    switch (type) {
        case schema::Type::Money:
            return T::Number;
        case schema::Type::Integer:
        case schema::Type::AutoNumber:
            return T::Integer;
        case schema::Type::Boolean:
            return T::Bool;
        case schema::Type::DateTime:
            return T::DateTime;
        default:
            return T::Text;
    }
}

// Values are read by position, so the SELECT must list its columns in the order of out.columns;
// each row gets exactly out.columns.size() values, converted by that column's type.
void readRows(QSqlQuery& q, Dataset& out) {
    while (q.next()) {
        QList<Value> row;
        row.reserve(out.columns.size());
        for (qsizetype c = 0; c < out.columns.size(); ++c) row << valueOf(q.value(int(c)), out.types.at(c));
        out.rows << row;
    }
}

// Trade bills: what the partner owes or is owed after the discount (GetPay) and what of it is still
// open (NoPay), as the bill lists show them, for every row; empty amounts count as 0. Nothing for
// datasets without the settlement columns or that have GetPay already.
void addDueColumns(Dataset& main) {
    // Example: BillMoney 1000, NotGetMoney 50, GetedMoney 300 gives GetPay 950 and NoPay 650; a
    // row too short for a column reads a default Value there, which also counts as 0.
    const qsizetype billMoney = main.columnIndex(QStringLiteral("BillMoney"));
    const qsizetype discount = main.columnIndex(QStringLiteral("NotGetMoney"));
    const qsizetype settled = main.columnIndex(QStringLiteral("GetedMoney"));
    // The GetPay check means a second call on the same dataset adds nothing, so the columns appear
    // once.
    if (billMoney < 0 || discount < 0 || settled < 0 || main.columnIndex(QStringLiteral("GetPay")) >= 0)
        return;
    main.columns << QStringLiteral("GetPay") << QStringLiteral("NoPay");
    main.types << T::Number << T::Number;
    for (QList<Value>& row : main.rows) {
        auto amount = [&](qsizetype c) {
            const Value& v = row.value(c);
            return v.isNumeric() ? v.toMoney() : Money();
        };
        const Money due = amount(billMoney) - amount(discount);
        row << Value::number(due) << Value::number(due - amount(settled));
    }
}

// The caption of GetPay on the kind's forms and lists.
QString dueCaption(TBillType kind) {
    switch (kind) {
        case btSXCH:
            return QStringLiteral("本单应收");
        case btCKJH:
            return QStringLiteral("本单应付");
        case btSXTH:
        case btCKTH:
            return QStringLiteral("本单应退");
        default:
            return {};
    }
}

}  // namespace

QString billTypeName(TBillType kind) {
    return QLatin1String(info(kind).name);
}

// The name is trimmed and compared ignoring case against both the enum name and the bill kind
// code, so " sxch " finds btSXCH and "JHFK" finds btCKFK; the first match in table order wins.
std::optional<TBillType> billTypeByName(const QString& name) {
    const QString wanted = name.trimmed();
    for (int i = 0; i < kBillTypeCount; ++i) {
        const KindInfo& k = kKinds[static_cast<std::size_t>(i)];
        if (wanted.compare(QLatin1String(k.name), Qt::CaseInsensitive) == 0 ||
            (k.billKind && wanted.compare(QLatin1String(k.billKind), Qt::CaseInsensitive) == 0))
            return static_cast<TBillType>(i);
    }
    return std::nullopt;
}

// Relies on the eleven bill kinds coming first in the enum, btCKJH through btCKFK.
bool isBillType(TBillType kind) {
    return kind >= btCKJH && kind <= btCKFK;
}

QString billKindCode(TBillType kind) {
    return info(kind).billKind ? QLatin1String(info(kind).billKind) : QString();
}

// Kinds with no file in the table (btSKCount, btFKCount) give an empty name, which
// templateFilePath turns into an empty path.
QString templateFileName(TBillType kind) {
    return info(kind).file ? QString::fromUtf8(info(kind).file) + QStringLiteral(".fr3") : QString();
}

// Only sale shipments offer several templates; every other kind offers one generic choice, which
// templateFileFor does not recognise and so maps to the kind's own file.
QStringList templateChoices(TBillType kind) {
    if (kind == btSXCH)
        return {QStringLiteral("销售出货"), QStringLiteral("销售出货单二"), QStringLiteral("销售出货单三")};
    return {QStringLiteral("报表模版")};
}

// For btSXCH a listed choice names its own file, e.g. the second choice plus ".fr3"; any other
// choice, and any other kind, falls back to the kind's table entry.
QString templateFileFor(TBillType kind, const QString& choice) {
    if (kind == btSXCH && templateChoices(kind).contains(choice)) return choice + QStringLiteral(".fr3");
    return templateFileName(kind);
}

// An empty choice takes the first offered. The directory listing is searched ignoring case, so a
// template saved with other capitals is still found on a case-sensitive file system; with no match
// the expected path is returned anyway. An empty directory lists the current one and yields a bare
// file name.
QString templateFilePath(const QString& reportsDir, TBillType kind, const QString& choice) {
    const QString file = templateFileFor(kind, choice.isEmpty() ? templateChoices(kind).value(0) : choice);
    if (file.isEmpty()) return {};
    QString dir = reportsDir;
    if (!dir.isEmpty() && !dir.endsWith(u'/')) dir += u'/';
    const QStringList entries = QDir(dir.isEmpty() ? QStringLiteral(".") : dir).entryList(QDir::Files);
    for (const QString& e : entries)
        if (e.compare(file, Qt::CaseInsensitive) == 0) return dir + e;
    return dir + file;
}

// For btCKJH this gives SELECT a.SpCode AS "…", … FROM CKJH_2 a LEFT JOIN ZlSpInfo b ON b.SpCode =
// a.SpCode WHERE a.BillCode = ? ORDER BY a.SH, with one placeholder for the bill code.
QString lineStatement(TBillType kind) {
    const std::optional<LineQuery> q = lineQuery(kind);
    if (!q) return {};
    QStringList select;
    // Double quotes make the Chinese names identifiers on both engines, kept as written.
    for (const LineColumn& c : q->columns)
        select << QStringLiteral("%1 AS \"%2\"").arg(c.expr, QString::fromUtf8(c.alias));
    return QStringLiteral("SELECT %1 FROM %2 WHERE a.BillCode = ? ORDER BY a.SH")
        .arg(select.join(QStringLiteral(", ")), q->from);
}

// Only the first row of ZlCompany is read; with no row every field keeps its default.
ReportVariables companyVariables(Db& db) {
    ReportVariables v;
    QSqlQuery q = db.exec(
        QStringLiteral("SELECT CompanyName, CompanyPhone, CompanyFax, CompanyMan, CompanyEMail, CompanyAddr "
                       "FROM ZlCompany"));
    if (q.next()) {
        v.companyName = q.value(0).toString().trimmed();
        v.companyPhone = q.value(1).toString().trimmed();
        v.companyFax = q.value(2).toString().trimmed();
        v.companyMan = q.value(3).toString().trimmed();
        v.companyEmail = q.value(4).toString().trimmed();
        v.companyAddress = q.value(5).toString().trimmed();
    }
    return v;
}

// Throws ReportError for a kind without lines or without a known header table, and when no header
// row has the trimmed bill code.
ReportJob preparePrint(Db& db, TBillType kind, const QString& billCode) {
    const std::optional<LineQuery> lines = lineQuery(kind);
    const schema::BillKind* bill = schema::billKindByCode(billKindCode(kind));
    const schema::Table* header = bill ? schema::findTable(bill->headerTable) : nullptr;
    if (!lines || !header)
        throw ReportError(
            QStringLiteral("%1 不是单据，没有可按单据编号读取的数据。").arg(billTypeName(kind)));
    const QString code = billCode.trimmed();

    ReportJob job;
    job.kind = kind;
    job.variables = companyVariables(db);
    job.variables.sumRow = 10;

    // The header row under the table's own column names; the names come from the schema.
    Dataset& main = job.data.main;
    // The header columns come from the schema in one order for both main.columns and the SELECT,
    // so readRows lines values up by position.
    QStringList select;
    for (const schema::Column& c : header->columns) {
        main.columns << c.name;
        main.types << valueTypeOf(c.type);
        select << c.name;
    }
    QSqlQuery hq = db.exec(QStringLiteral("SELECT %1 FROM %2 WHERE BillCode = ?")
                               .arg(select.join(QStringLiteral(", ")), header->name),
                           {code});
    readRows(hq, main);
    // Checked before addDueColumns and the aliases, which write into the first row.
    if (main.rows.isEmpty()) throw ReportError(QStringLiteral("单据不存在：%1").arg(code));
    // Runs before the aliases so that GetPay exists for its alias to copy.
    addDueColumns(main);
    // The usual header values also under Chinese names, the same for every kind, so that a template
    // reads [主表.单据编号] whatever the kind's own column is called.
    const QList<std::pair<QString, QString>> aliases{
        {QStringLiteral("单据编号"), QStringLiteral("BillCode")},
        {QStringLiteral("单据日期"), QStringLiteral("dDate")},
        {QStringLiteral("经手人"), bill->handlerColumn},
        {QStringLiteral("备注"), bill->noteColumn},
        {QStringLiteral("摘要"), bill->remarkColumn},
        {QStringLiteral("往来单位"), QStringLiteral("TheUnit")},
        {QStringLiteral("单位编码"), QStringLiteral("UnitCode")},
        {QStringLiteral("单据金额"), QStringLiteral("BillMoney")},
        {QStringLiteral("优惠金额"), QStringLiteral("NotGetMoney")},
        {dueCaption(kind), QStringLiteral("GetPay")},
        {QStringLiteral("审核人"), bill->auditorColumn},
        {QStringLiteral("制单人"), QStringLiteral("OperMan")},
    };
    for (const auto& [alias, column] : aliases) {
        // An alias is skipped when the bill kind names no such column, when the header table lacks
        // it, or when dueCaption gave no caption for this kind.
        const qsizetype from = column.isEmpty() || alias.isEmpty() ? -1 : main.columnIndex(column);
        if (from < 0) continue;
        main.columns << alias;
        main.types << main.types.at(from);
        // Only the first row, the one mainRow points at, receives the copied value; the type comes
        // from the source column.
        main.rows.first() << main.rows.first().at(from);
    }
    job.data.mainRow = 0;

    Dataset& detail = job.data.detail;
    for (const LineColumn& c : lines->columns) {
        detail.columns << QString::fromUtf8(c.alias);
        detail.types << c.type;
    }
    // lineStatement selects the columns in the same order as detail.columns was filled from
    // lines->columns, so positions line up in readRows.
    QSqlQuery lq = db.exec(lineStatement(kind), {code});
    readRows(lq, detail);
    return job;
}

// The datasets are taken by value and moved into the job. Unlike preparePrint, no Chinese header
// aliases are added; for bill kinds the period is cleared and the due columns are appended when
// the settlement columns are present.
ReportJob preparePrint2(TBillType kind, Dataset main, Dataset detail, const ReportVariables& base) {
    ReportJob job;
    job.kind = kind;
    job.variables = base;
    job.variables.sumRow = 10;
    if (isBillType(kind)) {
        // A bill has no period.
        job.variables.beginDate = {};
        job.variables.endDate = {};
    }
    job.data.main = std::move(main);
    if (isBillType(kind)) addDueColumns(job.data.main);
    job.data.mainRow = 0;
    job.data.detail = std::move(detail);
    return job;
}

}  // namespace zv::print
