/*
 * Builds a fixed list of statistics and sales reports once, and finds them by name. Each Report
 * holds its window texts, error message, filter and period options, and one or more Shapes. Each
 * Shape holds its columns and the Branches whose select, from, group and filter pieces describe a
 * query over a bill kind's header table (alias a), joined where needed to its lines table (code +
 * "_2", alias b) on BillCode. The builders are layered: column helpers feed branch helpers, which
 * feed shape helpers per grouping (handler, goods, partner), which feed report builders per
 * family. catalog() builds the list on its first call; reportNamed searches it.
 */
#include "reports/Catalog.h"

namespace zv::reports {

namespace {

// Text columns are never summed.
Column text(const char* field, const QString& title) {
    return Column{QString::fromLatin1(field), title, ColumnType::Text, false};
}
// Quantity and money columns take part in the totals unless sum is false.
Column quantity(const char* field, const QString& title, bool sum = true) {
    return Column{QString::fromLatin1(field), title, ColumnType::Quantity, sum};
}
Column money(const char* field, const QString& title, bool sum = true) {
    return Column{QString::fromLatin1(field), title, ColumnType::Money, sum};
}

// ---- bill statistics ------------------------------------------------------------------------------

// The shape of a trade kind's totals per partner or handler (header columns) or per goods (lines).
struct TradeWords {
    const char* code;     // "SXCH"
    const char* handler;  // "SXMan"
    QString partnerCode;  // 客户编码
    QString partnerName;  // 客户名称
    QString qty;          // 销售总数量
    QString amount;       // 销售总金额
    QString byPartner;    // 按销售客户统计
};

// A header-only branch: from the kind's table as a, filtered by date on a.dDate and by audit state
// on a.IsSH. Code "SXCH" gives from "SXCH a".
Branch headerBranch(const QString& code, const QString& select, const QString& group) {
    Branch b;
    b.select = select;
    b.from = code + QStringLiteral(" a");
    b.dateColumn = QStringLiteral("a.dDate");
    b.auditColumn = QStringLiteral("a.IsSH");
    b.groupBy = group;
    return b;
}

// Adds the lines table so select and group may use b columns. "SXCH" gives "SXCH a INNER JOIN
// SXCH_2 b ON a.BillCode = b.BillCode"; the date and audit columns stay on the header.
Branch lineBranch(const QString& code, const QString& select, const QString& group) {
    Branch b = headerBranch(code, select, group);
    b.from =
        code + QStringLiteral(" a INNER JOIN ") + code + QStringLiteral("_2 b ON a.BillCode = b.BillCode");
    return b;
}

// The select list and the group list name the same goods columns in the same order, so every
// selected goods column is grouped.
const QString kGoodsSelect =
    QStringLiteral("b.SpCode AS SpCode, b.SpName AS SpName, b.SpKg AS SpKg, b.SpDw AS SpDw");
const QString kGoodsGroup = QStringLiteral("b.SpCode, b.SpName, b.SpKg, b.SpDw");

QList<Column> goodsColumns() {
    return {text("SpCode", QStringLiteral("商品编码")), text("SpName", QStringLiteral("商品名称")),
            text("SpKg", QStringLiteral("规格型号")), text("SpDw", QStringLiteral("单位"))};
}

// The handler column is aliased Handler so it matches the column key. Handler "SXMan" gives
// "a.SXMan AS Handler, " followed by sums, grouped by a.SXMan; lines chooses between header totals
// and joined line totals.
Shape byHandler(const QString& code, const char* handler, const QList<Column>& totals, const QString& sums,
                bool lines) {
    Shape s;
    s.name = QStringLiteral("按经手人统计");
    const QString h = QStringLiteral("a.") + QString::fromLatin1(handler);
    const QString select = h + QStringLiteral(" AS Handler, ") + sums;
    s.branches << (lines ? lineBranch(code, select, h) : headerBranch(code, select, h));
    s.columns << text("Handler", QStringLiteral("经手人")) << totals;
    return s;
}

// Goods live in the lines table, so this shape is always built on the joined branch.
Shape byGoods(const QString& code, const QList<Column>& totals, const QString& sums) {
    Shape s;
    s.name = QStringLiteral("按商品统计");
    s.branches << lineBranch(code, kGoodsSelect + QStringLiteral(", ") + sums, kGoodsGroup);
    s.columns << goodsColumns() << totals;
    return s;
}

// Groups by the partner's code and name; only the titles differ between customer and supplier
// kinds.
Shape byPartner(const QString& name, const QString& code, const QString& partnerCode,
                const QString& partnerName, const QList<Column>& totals, const QString& sums, bool lines) {
    Shape s;
    s.name = name;
    const QString select = QStringLiteral("a.UnitCode AS UnitCode, a.TheUnit AS TheUnit, ") + sums;
    const QString group = QStringLiteral("a.UnitCode, a.TheUnit");
    s.branches << (lines ? lineBranch(code, select, group) : headerBranch(code, select, group));
    s.columns << text("UnitCode", partnerCode) << text("TheUnit", partnerName) << totals;
    return s;
}

// Settings shared by the bill statistics windows: the shape is chosen in a combo and the audit
// state with radios.
Report statistics(const QString& name, const QString& caption, const QString& module,
                  const QString& printKind, const QString& error) {
    Report r;
    r.name = name;
    r.caption = caption;
    r.module = module;
    r.printKind = printKind;
    r.errorText = error;
    r.errorCaption = QStringLiteral("系统警告");
    r.shapeChoice = ShapeChoice::Combo;
    r.shapeTitle = QStringLiteral("报表类型");
    r.audit = AuditChoice::Radios;
    // These windows show their totals; they print only from the command line.
    r.printButton = false;
    return r;
}

// Three shapes share the column keys TotalQty and TotalMoney. The partner and handler shapes sum
// the header fields (BillQty, BillMoney, NotGetMoney), while the goods shape sums line fields. The
// goods shape has no discount column, because the discount figure is taken only from the header.
Report tradeStatistics(const QString& name, const QString& caption, const QString& module,
                       const QString& printKind, const QString& error, const TradeWords& w) {
    Report r = statistics(name, caption, module, printKind, error);
    const QString code = QString::fromLatin1(w.code);
    const QList<Column> header = {quantity("TotalQty", w.qty), money("TotalMoney", w.amount),
                                  money("TotalDiscount", QStringLiteral("优惠总金额"))};
    const QString headerSums = QStringLiteral(
        "SUM(a.BillQty) AS TotalQty, SUM(a.BillMoney) AS TotalMoney, SUM(a.NotGetMoney) AS TotalDiscount");
    const QList<Column> lines = {quantity("TotalQty", w.qty), money("TotalMoney", w.amount)};
    const QString lineSums = QStringLiteral("SUM(b.SpQty) AS TotalQty, SUM(b.SpMoney) AS TotalMoney");
    r.shapes << byPartner(w.byPartner, code, w.partnerCode, w.partnerName, header, headerSums, false)
             << byHandler(code, w.handler, header, headerSums, false) << byGoods(code, lines, lineSums);
    return r;
}

// Stock bills have no partner shape; both shapes total the lines. word heads the titles, so "入库"
// gives "入库总数量".
Report stockStatistics(const QString& name, const QString& caption, const QString& module,
                       const QString& printKind, const QString& error, const char* code, const char* handler,
                       const QString& word) {
    Report r = statistics(name, caption, module, printKind, error);
    const QList<Column> totals = {quantity("TotalQty", word + QStringLiteral("总数量")),
                                  money("TotalMoney", word + QStringLiteral("总金额"))};
    const QString sums = QStringLiteral("SUM(b.SpQty) AS TotalQty, SUM(b.SpMoney) AS TotalMoney");
    r.shapes << byHandler(QString::fromLatin1(code), handler, totals, sums, true)
             << byGoods(QString::fromLatin1(code), totals, sums);
    return r;
}

// Settlement totals are the sum of the lines' ThisGet, shown per partner and per handler; both
// shapes are built on the joined tables.
Report settlementStatistics(const QString& name, const QString& caption, const QString& module,
                            const QString& printKind, const QString& error, const char* code,
                            const char* handler, const QString& byPartnerName, const QString& partnerCode,
                            const QString& partnerName, const QString& total) {
    Report r = statistics(name, caption, module, printKind, error);
    const QList<Column> totals = {money("TotalGot", total)};
    const QString sums = QStringLiteral("SUM(b.ThisGet) AS TotalGot");
    r.shapes << byPartner(byPartnerName, QString::fromLatin1(code), partnerCode, partnerName, totals, sums,
                          true)
             << byHandler(QString::fromLatin1(code), handler, totals, sums, true);
    return r;
}

// ---- sales analysis -------------------------------------------------------------------------------

// The filters of the day, month and year reports, each with the column it compares.
QList<Filter> salesFilters() {
    // The order of this list is the order of the filters in the day, month and year windows.
    return {Filter{QStringLiteral("往来单位"), FilterKind::Partner, QStringLiteral("Unit")},
            Filter{QStringLiteral("经手人"), FilterKind::Handler, QStringLiteral("Man")},
            Filter{QStringLiteral("商品编码"), FilterKind::GoodsCode, QStringLiteral("SpCode")},
            Filter{QStringLiteral("商品名称"), FilterKind::GoodsName, QStringLiteral("SpName")},
            Filter{QStringLiteral("规格型号"), FilterKind::GoodsModel, QStringLiteral("SpKg")},
            Filter{QStringLiteral("审核状态"), FilterKind::AuditState, QStringLiteral("Sh")}};
}

// Maps each goods, partner and handler filter to the header or line column it compares in the
// sales tables.
Branch salesBranch(const QString& code, const QString& select, const QString& group) {
    Branch b = lineBranch(code, select, group);
    b.filters = {{FilterKind::Partner, QStringLiteral("a.UnitCode")},
                 {FilterKind::Handler, QStringLiteral("a.SXMan")},
                 {FilterKind::GoodsCode, QStringLiteral("b.SpCode")},
                 {FilterKind::GoodsName, QStringLiteral("b.SpName")},
                 {FilterKind::GoodsModel, QStringLiteral("b.SpKg")}};
    return b;
}

// A sales report: its texts, its errors shown as errors under "错误提示".
Report salesReport(const QString& name, const QString& caption, const QString& module,
                   const QString& printKind, const QString& error) {
    // Unlike the statistics windows, sales reports set errorIsWarning to false and use their own
    // error caption.
    Report r;
    r.name = name;
    r.caption = caption;
    r.module = module;
    r.printKind = printKind;
    r.errorText = error;
    r.errorCaption = QStringLiteral("错误提示");
    r.errorIsWarning = false;
    return r;
}

// The sales-out and the sales-return shape of a sales report, chosen by the radios btnSXCH and
// btnSXTH: keys is the select list of the grouping columns, the quantity and amount follow (returns
// negative). The ranking order of the returns runs the other way, their figures being negative.
void addSalesShapes(Report& r, Shape out, const QString& keys, const QString& group, const QString& outName,
                    const QString& backName) {
    // sign is put before both sums. "" gives "SUM(b.SpQty) AS SaleQty", and "0 - " gives "0 -
    // SUM(b.SpQty) AS SaleQty", so returns come out negative under the same aliases.
    const auto select = [&keys](const char* sign) {
        return keys + QStringLiteral(", %1SUM(b.SpQty) AS SaleQty, %1SUM(b.SpMoney) AS SaleMoney")
                          .arg(QString::fromLatin1(sign));
    };
    out.name = outName;
    out.radioName = QStringLiteral("btnSXCH");
    // The copy is taken after the name and radio are set, and they are then overwritten; columns,
    // defaultOrder and order carry over to the returns shape.
    Shape back = out;
    out.branches = {salesBranch(QStringLiteral("SXCH"), select(""), group)};
    back.name = backName;
    back.radioName = QStringLiteral("btnSXTH");
    back.branches = {salesBranch(QStringLiteral("SXTH"), select("0 - "), group)};
    // This applies only to shapes with a default order. The customer ranking's descending order
    // becomes ascending for returns, so the most negative and therefore largest returns come
    // first.
    if (!out.defaultOrder.isEmpty())
        back.order = out.order == Qt::DescendingOrder ? Qt::AscendingOrder : Qt::DescendingOrder;
    r.shapes << out << back;
}

// A day, month or year report: the period column (an expression of a.dDate) and its title.
Report periodSales(const QString& name, const QString& caption, const QString& module,
                   const QString& printKind, const QString& error, const QString& periodExpr,
                   const QString& periodTitle, const QString& shapeTitle, const QString& outName,
                   const QString& backName) {
    Report r = salesReport(name, caption, module, printKind, error);
    r.shapeChoice = ShapeChoice::Radios;
    r.shapeTitle = shapeTitle;
    r.filters = salesFilters();
    // The chart draws SaleMoney per value of the Period column.
    r.chartCategory = QStringLiteral("Period");
    r.chartBars = QStringLiteral("SaleMoney");
    Shape shape;
    shape.columns = {text("Period", periodTitle),
                     quantity("SaleQty", QStringLiteral("总销售数量")),
                     money("SaleMoney", QStringLiteral("总销售金额")),
                     text("SpCode", QStringLiteral("商品编码")),
                     text("SpName", QStringLiteral("商品名称")),
                     text("SpKg", QStringLiteral("规格型号")),
                     text("SpDw", QStringLiteral("单位")),
                     text("SpColor", QStringLiteral("颜色"))};
    // The period expression and the goods columns appear in both the select keys and the group
    // list, so every non-summed select term is grouped.
    addSalesShapes(
        r, shape,
        periodExpr + QStringLiteral(" AS Period, b.SpCode AS SpCode, b.SpName AS SpName, b.SpKg AS "
                                    "SpKg, b.SpDw AS SpDw, b.SpColor AS SpColor"),
        periodExpr + QStringLiteral(", b.SpCode, b.SpName, b.SpKg, b.SpDw, b.SpColor"), outName, backName);
    return r;
}

Report customerSales() {
    // The customer ranking has a text of its own (the year report's text would be misleading).
    Report r = salesReport(QStringLiteral("TfrmCustomSale"), QStringLiteral("客户销售排行榜"),
                           QStringLiteral("mmCustomSaleReport"), QStringLiteral("btCustomReport"),
                           QStringLiteral("生成客户销售排行榜错误："));
    r.shapeChoice = ShapeChoice::Radios;
    r.shapeTitle = QStringLiteral("客户销售排行榜类型");
    // Only the partner and audit filters are offered here, although salesBranch maps the goods and
    // handler kinds as well.
    r.filters = {Filter{QStringLiteral("往来单位"), FilterKind::Partner, QStringLiteral("Unit")},
                 Filter{QStringLiteral("审核状态"), FilterKind::AuditState, QStringLiteral("Sh")}};
    r.chartCategory = QStringLiteral("TheUnit");
    r.chartBars = QStringLiteral("SaleMoney");
    Shape shape;
    shape.columns = {
        text("UnitCode", QStringLiteral("客户简码")), text("TheUnit", QStringLiteral("客户名称")),
        quantity("SaleQty", QStringLiteral("销售量")), money("SaleMoney", QStringLiteral("销售额"))};
    // A ranking: the largest sales first (a title click orders it otherwise).
    shape.defaultOrder = QStringLiteral("SaleMoney");
    shape.order = Qt::DescendingOrder;
    // Keys and group use the same two partner columns, so the ranking has one row per partner code
    // and name.
    addSalesShapes(r, shape, QStringLiteral("a.UnitCode AS UnitCode, a.TheUnit AS TheUnit"),
                   QStringLiteral("a.UnitCode, a.TheUnit"), QStringLiteral("客户销售出货排行榜"),
                   QStringLiteral("客户销售退货排行榜"));
    return r;
}

Report profit() {
    Report r = salesReport(QStringLiteral("TfrmCountSpCos"), QStringLiteral("商品利润统计报表"),
                           QStringLiteral("mmSpCos"), QStringLiteral("btSpCos"),
                           QStringLiteral("生成商品利润报表错误："));
    // Only this report uses the quick period choices and a single shape without radios.
    r.periods = PeriodChoices::Quick;
    const QString goods = QStringLiteral(
        "b.SpCode AS SpCode, b.SpName AS SpName, b.SpKg AS SpKg, "
        "b.SpColor AS SpColor, b.SpDw AS SpDw, ");
    const QString group = QStringLiteral("b.SpCode, b.SpName, b.SpKg, b.SpColor, b.SpDw");
    // Both branches use the same goods columns and the aliases Qty and Amount, with returns
    // negated, so the outer query can sum sales and returns per goods.
    Branch out = lineBranch(QStringLiteral("SXCH"),
                            goods + QStringLiteral("SUM(b.SpQty) AS Qty, SUM(b.SpMoney) AS Amount"), group);
    // Profit counts only audited bills, in both the sales and the returns branch.
    out.auditedOnly = true;
    Branch back =
        lineBranch(QStringLiteral("SXTH"),
                   goods + QStringLiteral("0 - SUM(b.SpQty) AS Qty, 0 - SUM(b.SpMoney) AS Amount"), group);
    back.auditedOnly = true;
    Shape s;
    s.name = QStringLiteral("商品利润");
    s.branches << out << back;
    // Per goods: quantity and amount sold less returned; the average cost is the goods' moving average
    // now (its stock value over its stock quantity, rounded as the posting rounds it; 0 without stock
    // or for goods no longer kept); the cost of sales is quantity x average cost, rounded likewise.
    s.outer = QStringLiteral(
        "SELECT c.SpCode AS SpCode, c.SpName AS SpName, c.SpKg AS SpKg, c.SpColor AS SpColor, c.SpDw AS "
        "SpDw, "
        "c.SaleQty AS SaleQty, c.SaleMoney AS SaleMoney, c.AvgCost AS AvgCost, c.CostMoney AS CostMoney, "
        "c.SaleMoney - c.CostMoney AS Profit FROM ("
        "SELECT g.SpCode AS SpCode, g.SpName AS SpName, g.SpKg AS SpKg, g.SpColor AS SpColor, g.SpDw AS "
        "SpDw, "
        "g.SaleQty AS SaleQty, g.SaleMoney AS SaleMoney, g.AvgCost AS AvgCost, "
        "{quot (g.SaleQty * g.AvgCost); 10000} AS CostMoney FROM ("
        "SELECT u.SpCode AS SpCode, u.SpName AS SpName, u.SpKg AS SpKg, u.SpColor AS SpColor, u.SpDw AS "
        "SpDw, "
        "CAST(SUM(u.Qty) AS BIGINT) AS SaleQty, CAST(SUM(u.Amount) AS BIGINT) AS SaleMoney, "
        "CASE WHEN k.SpCosQty IS NULL OR k.SpCosQty = 0 THEN 0 "
        "ELSE {quot (k.SpCosPrice * 10000); k.SpCosQty} END AS AvgCost "
        "FROM (%1) u LEFT JOIN ZlSpInfo k ON k.SpCode = u.SpCode "
        "GROUP BY u.SpCode, u.SpName, u.SpKg, u.SpColor, u.SpDw, k.SpCosQty, k.SpCosPrice) g) c");
    // The column keys match the aliases of the outer select's final level; they are the fields the
    // window reads.
    s.columns = {text("SpCode", QStringLiteral("商品编码")),
                 text("SpName", QStringLiteral("商品名称")),
                 text("SpKg", QStringLiteral("规格型号")),
                 text("SpColor", QStringLiteral("颜色")),
                 text("SpDw", QStringLiteral("单位")),
                 quantity("SaleQty", QStringLiteral("销售总数量")),
                 money("SaleMoney", QStringLiteral("销售总金额")),
                 Column{QStringLiteral("AvgCost"), QStringLiteral("平均成本"), ColumnType::Price, true},
                 money("CostMoney", QStringLiteral("销售总成本")),
                 money("Profit", QStringLiteral("商品利润"))};
    r.shapes << s;
    return r;
}

// The order in which reports are appended here is the order that catalog() returns.
QList<Report> buildCatalog() {
    QList<Report> all;
    all << tradeStatistics(QStringLiteral("TfrmSXCHCount"), QStringLiteral("销售出库单统计报表"),
                           QStringLiteral("mmSXCHCount"), QStringLiteral("btSXCHCount"),
                           QStringLiteral("生成销售统计报表出错,请重试："),
                           TradeWords{"SXCH", "SXMan", QStringLiteral("客户编码"), QStringLiteral("客户名称"),
                                      QStringLiteral("销售总数量"), QStringLiteral("销售总金额"),
                                      QStringLiteral("按销售客户统计")});
    all << tradeStatistics(QStringLiteral("TfrmSXTHCount"), QStringLiteral("销售退货单统计报表"),
                           QStringLiteral("mmSXTHCount"), QStringLiteral("btSXTHCount"),
                           QStringLiteral("生成销售退货统计报表出错,请重试："),
                           TradeWords{"SXTH", "SXMan", QStringLiteral("客户编码"), QStringLiteral("客户名称"),
                                      QStringLiteral("退货总数量"), QStringLiteral("退货总金额"),
                                      QStringLiteral("按销售客户统计")});
    all << tradeStatistics(QStringLiteral("TfrmCKJHCount"), QStringLiteral("采购入库单统计报表"),
                           QStringLiteral("mmCKJHCount"), QStringLiteral("btCKJHCount"),
                           QStringLiteral("生成采购统计报表出错,请重试："),
                           TradeWords{"CKJH", "JhMan", QStringLiteral("供应商编码"),
                                      QStringLiteral("供应商名称"), QStringLiteral("采购总数量"),
                                      QStringLiteral("采购总金额"), QStringLiteral("按供应商统计")});
    all << tradeStatistics(QStringLiteral("TfrmCKTHCount"), QStringLiteral("采购退货单统计报表"),
                           QStringLiteral("mmCKTHCount"), QStringLiteral("btCKTHCount"),
                           QStringLiteral("生成采购退货统计报表出错,请重试："),
                           TradeWords{"CKTH", "ThMan", QStringLiteral("供应商编码"),
                                      QStringLiteral("供应商名称"), QStringLiteral("退货总数量"),
                                      QStringLiteral("退货总金额"), QStringLiteral("按供应商统计")});
    all << stockStatistics(QStringLiteral("TfrmSPRKCount"), QStringLiteral("其它入库单统计报表"),
                           QStringLiteral("mmSPRKCount"), QStringLiteral("btSPRKCount"),
                           QStringLiteral("生成入库统计报表出错,请重试："), "SPRK", "RKMan",
                           QStringLiteral("入库"));
    all << stockStatistics(QStringLiteral("TfrmSPCKCount"), QStringLiteral("其它出库单统计报表"),
                           QStringLiteral("mmSPCKCount"), QStringLiteral("btSPCKCount"),
                           QStringLiteral("生成出库统计报表出错,请重试："), "SPCK", "CKMan",
                           QStringLiteral("出库"));
    all << settlementStatistics(QStringLiteral("TfrmSXSKCount"), QStringLiteral("销售收款单统计报表"),
                                QStringLiteral("mmSXSKCount"), QStringLiteral("btSXSKCount"),
                                QStringLiteral("生成收款统计报表出错,请重试："), "SXSK", "SKMan",
                                QStringLiteral("按销售客户统计"), QStringLiteral("客户编码"),
                                QStringLiteral("客户名称"), QStringLiteral("收款总额"));
    all << settlementStatistics(QStringLiteral("TfrmJHFKCount"), QStringLiteral("采购付款单统计报表"),
                                QStringLiteral("mmJHFKCount"), QStringLiteral("btJHFKCount"),
                                QStringLiteral("生成付款统计报表出错,请重试："), "JHFK", "FKMan",
                                QStringLiteral("按供应商统计"), QStringLiteral("供应商编码"),
                                QStringLiteral("供应商名称"), QStringLiteral("付款总额"));

    // The day report keeps the default period choices; the month and year reports set theirs after
    // building.
    all << periodSales(QStringLiteral("TfrmDaySale"), QStringLiteral("日销售报表"),
                       QStringLiteral("mmDaySaleReport"), QStringLiteral("btDayReport"),
                       QStringLiteral("生成日销售报表错误："), QStringLiteral("{day a.dDate}"),
                       QStringLiteral("日期"), QStringLiteral("日报表类型"), QStringLiteral("销售出货日报表"),
                       QStringLiteral("销售退货日报表"));
    Report month = periodSales(
        QStringLiteral("TfrmMonthSale"), QStringLiteral("月度销售报表"), QStringLiteral("mmMonthSaleReport"),
        QStringLiteral("btMonthReport"), QStringLiteral("生成月销售报表错误,请重试："),
        QStringLiteral("{month a.dDate}"), QStringLiteral("月份"), QStringLiteral("月度报表类型"),
        QStringLiteral("销售出货月报表"), QStringLiteral("销售退货月报表"));
    month.periods = PeriodChoices::Months;
    all << month;
    Report year = periodSales(QStringLiteral("TfrmYearSale"), QStringLiteral("年终销售报表"),
                              QStringLiteral("mmYearSaleReport"), QStringLiteral("btYearReport"),
                              QStringLiteral("生成年终销售报表错误："), QStringLiteral("{year a.dDate}"),
                              QStringLiteral("年份"), QStringLiteral("年终报表类型"),
                              QStringLiteral("销售出货年终报表"), QStringLiteral("销售退货年终报表"));
    year.periods = PeriodChoices::Years;
    // Only the year report starts on the year choice.
    year.yearByDefault = true;
    all << year;
    all << customerSales();
    all << profit();
    return all;
}

}  // namespace

// A function-local static is built on the first call and never changes afterwards, so the pointers
// reportNamed returns stay valid for the rest of the program.
const QList<Report>& catalog() {
    static const QList<Report> all = buildCatalog();
    return all;
}

// Only the query is trimmed, and case is ignored; " tfrmdaysale " finds "TfrmDaySale". The first
// match wins, and null means there is no such report.
const Report* reportNamed(const QString& name) {
    for (const Report& r : catalog())
        if (r.name.compare(name.trimmed(), Qt::CaseInsensitive) == 0) return &r;
    return nullptr;
}

}  // namespace zv::reports
