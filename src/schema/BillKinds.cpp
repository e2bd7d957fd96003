/*
 * Builds, on first use, one fixed list of bill kinds and answers lookups into it. Each kind holds
 * its tables, number prefixes and column names, its list page (columns, search fields, footer
 * titles, line grid), its message texts and its main-window reminders. build() makes the eleven
 * kinds with lines in three steps: linesKind sets the names, with() attaches a text set and runs a
 * list-filling function, and reminded() adds the reminder captions. The two kinds without a line
 * table (YSYF and INIT) carry one direction per prefix, and each direction has its own texts. Each
 * text set copies a base or an earlier set and then overwrites fields, so the order of assignments
 * decides which text stays. The lookups return pointers into the static list, and those pointers
 * stay valid for the rest of the program.
 */
#include "schema/BillKinds.h"

#include "services/Prompter.h"

#include <functional>

namespace zv::schema {

namespace {

// Field names, codes and prefixes are ASCII and go through Latin-1, while the Chinese titles and
// texts elsewhere in this file are decoded as UTF-8.
QString s(const char* latin1) {
    return QString::fromLatin1(latin1);
}

// The third member false means only the text is shown; errWith and warnWith set it true so the
// error's own message follows the text.
BillText info(const char* text) {
    return {BillText::Box::Info, QString::fromUtf8(text), false};
}
BillText warn(const char* text) {
    return {BillText::Box::Warning, QString::fromUtf8(text), false};
}
BillText ask(const char* text) {
    return {BillText::Box::Question, QString::fromUtf8(text), false};
}
// An error box: the text, then the error's own message.
BillText errWith(const char* text) {
    return {BillText::Box::Error, QString::fromUtf8(text), true};
}
BillText warnWith(const char* text) {
    return {BillText::Box::Warning, QString::fromUtf8(text), true};
}

// What the bill lists and entry forms of the eleven kinds with lines share.
BillTexts billTexts() {
    // The base that most per-kind sets copy and then partly overwrite; editBlank and viewBlank get
    // one shared warning here.
    BillTexts t;
    t.auditDone = info("单据审核成功。");
    t.auditFailed = errWith("单据审核失败。");
    t.reverseDone = info("单据去审成功。");
    t.reverseFailed = errWith("单据去审失败。");
    t.deleteFailed = errWith("单据删除失败。错误信息：");
    t.notSaved = warn("本单据尚未保存，不能执行审核操作。");
    t.printEmpty = warn("没有数据可打印。");
    t.openFailed = errWith("打开窗体失败。");
    t.noSearchField = info("请选择查询字段。");
    t.editBlank = t.viewBlank = warn("单据编号不能为空。");
    return t;
}

// The invoice number update of the purchase and sales lists; empty names the kind's bills.
void invoiceTexts(BillTexts& t, const char* empty) {
    // The %1 in invoicePrompt takes the bill number and the %1 in invoiceTooLong takes the
    // character limit, both filled in by the caller; only the empty-list text differs between
    // kinds.
    t.invoiceEmpty = info(empty);
    t.invoiceNoBill = warn("请选择单据。");
    t.invoiceTitle = info("请输入发票号码");
    t.invoicePrompt = info("请输入单据编号：%1的发票号码");
    t.invoiceDone = info("更新发票号码成功。");
    t.invoiceTooLong = warn("发票号码太长，最多只能输入%1个字符。");
    t.invoiceFailed = errWith("更新发票号码失败。错误信息：");
}

// The empty-list texts of the list's edit, delete and view and of its audit and reverse audit.
void empties(BillTexts& t, const char* record, const char* audit, const char* reverse) {
    // Edit, delete and view share one warning, while audit and reverse get info boxes; callers
    // that want a different text for one of these must overwrite it after this call.
    t.editEmpty = t.deleteEmpty = t.viewEmpty = warn(record);
    t.auditEmpty = info(audit);
    t.reverseEmpty = info(reverse);
}

// Order matters here: deleteEmpty is overwritten only after empties has set it, so the delete text
// ends up differing from the edit and view texts.
BillTexts textsCKJH() {
    BillTexts t = billTexts();
    empties(t, "当前没有采购入库单记录。", "当前没有采购入库单据。", "没有采购入库单据。");
    t.deleteEmpty = warn("当前没有采购进货单记录。");
    t.editAudited = warn("已审核单据不能修改，请去审后再修改。");
    t.deleteAudited = warn("已审核的单据不能删除，请去审后再删除。");
    t.deleteQuestion = ask("是否真的要删除当前选中的采购入库单？");
    t.deleteFailed = errWith("删除失败。错误信息：");
    t.alreadyAudited = warn("单据已经处于审核状态，不需再执行此操作。");
    t.notAudited = warn("单据已经处于未审核状态，不需再执行此操作。");
    t.settled = warn("单据去审失败，已发生付款记录，此单据不能去审。");
    t.notSaved = warn("单据尚未保存，不能执行审核操作。");
    t.entryAuditFailed = errWith("错误：");
    t.viewBlank = warn("单据编号为空，不能查看。");
    invoiceTexts(t, "没有采购入库单据。");
    return t;
}

BillTexts textsCKTH() {
    BillTexts t = textsCKJH();
    empties(t, "当前没有采购退货单记录。", "当前没有采购退货单据。", "当前没有采购退货单据。");
    t.editAudited = warn("已审核的单据不能修改，请去审后再修改。");
    t.deleteQuestion = ask("是否真的要删除当前选中的采购退货单？");
    t.alreadyAudited = warn("单据已经处于审核状态，不能执行此操作。");
    t.notAudited = warn("单据已经处于未审核状态。不需执行此操作。");
    t.settled = warn("单据去审失败，已有付款记录，不能去审。");
    t.viewBlank = warn("单据编号不能为空。");
    invoiceTexts(t, "没有采购退货单据。");
    return t;
}

BillTexts textsSXCH() {
    // Built from the base, unlike the purchase return set; entryAuditFailed is a warning box that
    // still appends the error's message.
    BillTexts t = billTexts();
    empties(t, "当前没有销售出货单记录。", "当前没有销售出货单据。", "当前没有销售出货单据。");
    t.editAudited = warn("已审核的单据不能修改，请去审后再修改。");
    t.deleteAudited = warn("单据已审核不能删除，请去审后再删除。");
    t.deleteQuestion = ask("是否真的要删除当前选中的销售出货单？");
    t.alreadyAudited = warn("单据已经处于审核状态，不需执行此操作。");
    t.notAudited = warn("单据已经处于未审核状态，不需执行此操作。");
    t.settled = warn("单据去审失败，已有收款记录，不能去审。");
    t.notSaved = warn("单据尚未保存，不能执行审核操作。");
    t.entryAuditFailed = warnWith("提示：");
    invoiceTexts(t, "没有销售出库单据。");
    return t;
}

BillTexts textsSXTH() {
    // Inherits settled and entryAuditFailed from the sales set; only the texts reassigned below
    // change.
    BillTexts t = textsSXCH();
    empties(t, "当前没有销售退货单记录。", "当前没有销售退货单据。", "当前没有销售退货单据。");
    t.editAudited = warn("已审核单据不能修改，请去审后再修改。。。");
    t.deleteAudited = warn("已审核的单据不能删除，请去审后再删除。");
    t.deleteQuestion = ask("是否真的要删除当前选中的销售退货单？");
    t.alreadyAudited = warn("单据已经处于审核状态。不需要执行此操作");
    t.notAudited = warn("单据已经处于未审核状态。不需要执行此操作");
    t.notSaved = warn("本单据尚未保存，不能执行审核操作。");
    // A blank number stops changing and viewing without a word.
    t.editBlank = t.viewBlank = {};
    // Of the text sets built in this file, this is the only one that sets silentBlank; the others
    // keep BillTexts' default.
    t.silentBlank = true;
    invoiceTexts(t, "没有销售退货单据。");
    return t;
}

// Calls no invoiceTexts, so the invoice fields keep their defaults.
BillTexts textsSPRK() {
    BillTexts t = billTexts();
    empties(t, "当前没有商品入库单记录。", "没有商品入库单据。", "当前没有其它入库单据。");
    t.editAudited = warn("已审核的单据不能修改，请去审后再修改。");
    t.deleteAudited = warn("单据已审核不能删除，请去审后再删除。");
    t.deleteQuestion = ask("是否真的要删除当前选中的商品入库单？");
    t.alreadyAudited = warn("单据已经处于审核状态，不需执行此操作。");
    t.notAudited = warn("单据已经处于未审核状态，不需执行此操作。");
    t.notSaved = warn("单据尚未保存，不能执行审核操作。");
    t.entryAuditFailed = warnWith("提示：");
    return t;
}

BillTexts textsSPCK() {
    // Inherits editAudited and deleteAudited from the stock-in set unchanged.
    BillTexts t = textsSPRK();
    empties(t, "当前没有商品出库单记录。", "当前没有商品出库单据。", "当前没有商品出库单据。");
    t.deleteQuestion = ask("是否真的要删除当前选中的商品出库？");
    t.alreadyAudited = warn("单据已经处于审核状态。。。不需要执行此操作。");
    t.notAudited = warn("单据已经处于未审核状态。不需执行此操作。。。");
    t.notSaved = warn("本单据尚未保存，不能执行审核操作。");
    t.entryAuditFailed = errWith("审核失败。");
    return t;
}

BillTexts textsKCPD() {
    // editEmpty is set again after empties, so edit gets its own text while delete and view keep
    // the one from empties; notSaved stays the base's.
    BillTexts t = billTexts();
    empties(t, "当前没有商品库存盘点单记录。", "当前没有商品库存盘点单据。", "当前没有商品库存盘点单据。");
    t.editEmpty = warn("当前没有库存盘点单记录。");
    t.editAudited = warn("已审核的单据不能修改，请去审后再修改。");
    t.deleteAudited = warn("已审核的单据不能删除，请去审后再删除。");
    t.deleteQuestion = ask("是否真的要删除当前选中的商品库存盘点单？");
    t.alreadyAudited = warn("单据已经处于审核状态，不需再执行此操作。");
    t.notAudited = warn("单据已经处于未审核状态，不需执行此操作。");
    t.entryAuditFailed = errWith("错误：");
    return t;
}

BillTexts textsSRDJ() {
    // Sets no notSaved, so the base's text is used.
    BillTexts t = billTexts();
    empties(t, "当前没有收入单据记录。", "没有收入单据记录。", "当前没有收入单据记录。");
    t.editAudited = warn("已审核的单据不能修改，请作去审处理后再修改。");
    t.deleteAudited = warn("单据已审核不能删除，请作去审处理后再删除。");
    t.deleteQuestion = ask("是否真的要删除当前选中的收入单据？");
    t.alreadyAudited = warn("此单据已经处于审核状态，不需执行此操作。");
    t.notAudited = warn("此单据已经处于未审核状态，不需执行此操作。");
    t.entryAuditFailed = errWith("审核失败。");
    return t;
}

BillTexts textsZCDJ() {
    // alreadyAudited and notAudited come unchanged from the income set.
    BillTexts t = textsSRDJ();
    empties(t, "当前没有支出单据记录。", "没有支出单据记录。", "当前没有支出单据记录。");
    t.editAudited = warn("本单据已审核，修改失败，请作去审处理后再修改。");
    t.deleteAudited = warn("本单据已审核不能删除，请作去审处理后再删除。");
    t.deleteQuestion = ask("是否真的要删除当前选中的支出单据？");
    t.entryAuditFailed = errWith("单据审核失败。");
    return t;
}

BillTexts textsSXSK() {
    BillTexts t = billTexts();
    empties(t, "当前没有收款单记录。", "当前没有收款单据。", "当前没有收款单据。");
    // Receipts and payments refuse an audit without a bill as a warning.
    t.auditEmpty = t.reverseEmpty = warn("当前没有收款单据。");
    t.editAudited = warn("已审核的单据不能修改，请去审后再修改。");
    t.deleteAudited = warn("已审核的单据不能删除，请作去审处理后再删除。");
    t.deleteQuestion = ask("是否真的要删除当前选中的收款单？");
    t.deleteFailed = errWith("删除失败。错误信息：");
    t.alreadyAudited = warn("单据已经处于审核状态，不需执行此操作。");
    t.auditDone = info("单据审核已成功。");
    t.notAudited = warn("单据已经处于未审核状态，不需执行此操作。");
    t.reverseDone = info("单据去审已成功。");
    t.advanceTooLow = warn("客户预收款余额不足结算本次单据，请取消使用预收款结算。");
    // An empty text with the error appended, so the box shows only the error's own message.
    t.entryAuditFailed = errWith("");
    return t;
}

BillTexts textsJHFK() {
    // Skips empties, which would make audit texts info boxes, and sets the five empty texts
    // directly; auditDone, reverseDone, editAudited and alreadyAudited carry over from the receipt
    // set.
    BillTexts t = textsSXSK();
    t.editEmpty = t.deleteEmpty = t.viewEmpty = warn("当前没有付款单记录。");
    t.auditEmpty = t.reverseEmpty = warn("当前没有付款单据。");
    t.deleteQuestion = ask("是否真的要删除当前选中的付款单？");
    t.deleteFailed = errWith("单据删除失败。错误信息：");
    t.notAudited = warn("单据已经处于去审状态，不需执行此操作。");
    t.advanceTooLow = warn("预付款余额不足结算本次单据，请取消使用预付款结算。");
    t.entryAuditFailed = warnWith("提示：");
    return t;
}

// Advance receipts (RS.) and payments (RF.): partner is "预收款" or "预付款".
BillTexts textsAdvance(bool receipt) {
    // Starts from a blank BillTexts rather than the base, so any text not set below keeps
    // BillTexts' default.
    BillTexts t;
    const BillText empty = receipt ? warn("当前没有预收款信息。") : warn("当前没有预付款信息。");
    t.editEmpty = t.deleteEmpty = t.viewEmpty = empty;
    t.auditEmpty = t.reverseEmpty = receipt ? info("没有预收款单据。") : info("没有预付款单据。");
    t.editAudited = warn("本单据已审核，修改失败，请作去审处理后再修改。");
    t.deleteAudited = warn("本单据已审核不能删除，请作去审处理后再删除。");
    t.deleteQuestion =
        receipt ? ask("是否真的要删除当前选中的预收款信息。") : ask("是否真的要删除当前选中的预付款信息。");
    t.deleteDone = info("删除成功。");
    t.deleteFailed = errWith("删除失败。错误信息：");
    t.alreadyAudited = warn("此单据已经处于审核状态，不需执行此操作。");
    t.auditDone = info("单据审核成功。");
    t.auditFailed = errWith("单据审核失败。");
    t.notAudited = warn("此单据已经处于未审核状态，不需执行此操作。");
    t.reverseDone = info("单据去审核成功。");
    t.reverseFailed = errWith("单据去审核失败。");
    t.notSaved = warn("本单据尚未保存，不能执行审核操作。");
    t.entryAuditFailed = errWith("");
    // The refusal when reversing an advance that a receipt or payment has already drawn on.
    t.advanceUsed = receipt ? warn("该预收款已被收款单使用，去审后客户的预收款余额将小于零，不能去审。")
                            : warn("该预付款已被付款单使用，去审后供应商的预付款余额将小于零，不能去审。");
    return t;
}

// Opening receivables (YS.) and payables (YF.): stored audited, never audited or reversed.
BillTexts textsOpening(bool receivable) {
    // Sets no audit texts; the refusals are for a bill that a receipt or payment already
    // references, or a partner that already has an opening amount.
    BillTexts t;
    t.editEmpty = t.deleteEmpty = t.viewEmpty = warn("当前没有期初账款管理记录。");
    t.deleteQuestion = ask("是否真的要删除当前选中的期初账款信息。");
    t.deleteFailed = errWith("删除失败。错误信息：");
    t.editReferenced = receivable ? warn("不能修改，原因：在销售收款单管理中已有本单据的收款记录")
                                  : warn("不能修改，原因：在采购付款单管理中已有本单据的付款记录");
    t.deleteReferenced = receivable ? warn("不能删除，原因：在销售收款单管理中已有本单据的收款记录")
                                    : warn("不能删除，原因：在采购付款单管理中已有本单据的付款记录");
    t.partnerHasOpening = warn("提示：此往来单位的期初金额已经录入，请选择其它的往来单位。");
    return t;
}

// Only a Money kind gets the money number format automatically, and every other kind gets none;
// hidden defaults to false.
ListColumn col(const char* field, const char* title, FieldKind kind = FieldKind::Text, bool hidden = false) {
    const bool money = kind == FieldKind::Money;
    return {s(field), QString::fromUtf8(title), kind, hidden,
            money ? NumberFormat::Money : NumberFormat::None};
}

// A column of a list's line grid.
ListColumn lineCol(const char* field, const char* title, FieldKind kind = FieldKind::Text,
                   NumberFormat format = NumberFormat::None) {
    // Never hidden, and the format is passed explicitly, so a Money kind does not imply money
    // formatting: the discount column JK stays unformatted.
    return ListColumn{s(field), QString::fromUtf8(title), kind, false, format};
}

// The goods columns every goods bill's line grid starts with.
QList<ListColumn> goodsLineHead() {
    // Six columns, with the row number typed as an integer; each goods list appends its own
    // quantity and money columns.
    return {lineCol("SH", "序号", FieldKind::Integer),
            lineCol("SpCode", "商品编码"),
            lineCol("SpName", "商品名称"),
            lineCol("SpKg", "规格型号"),
            lineCol("SpColor", "颜色"),
            lineCol("SpDw", "单位")};
}

// The list page of a purchase or sales bill: the partner is a supplier or a customer, and the amounts
// are paid, received or refunded.
void tradeList(BillKind& k, bool purchase, bool returns) {
    using F = FieldKind;
    // The partner word is prefixed onto the code and name titles below, for example "供应商" + "编码".
    const char* partner = purchase ? "供应商" : "客户";
    // Four cases, one title each: purchase gives "已付金额", purchase return "已收金额", sales "已收金额" and
    // sales return "已退金额"; open and due below follow the same pattern.
    const char* geted = purchase ? (returns ? "已收金额" : "已付金额") : (returns ? "已退金额" : "已收金额");
    const char* open = purchase ? (returns ? "未收金额" : "未付金额") : (returns ? "未退金额" : "未收金额");
    const char* due = purchase ? (returns ? "本单应退" : "本单应付") : (returns ? "本单应退" : "本单应收");
    const QString p = QString::fromUtf8(partner);
    // Reads handlerColumn and noteColumn, so linesKind must have filled them before this runs, as
    // with() does.
    k.listColumns = {col("BillCode", "单据编号"),
                     col("dDate", "业务日期", F::DateTime),
                     {k.handlerColumn, QStringLiteral("经办人")},
                     {s("UnitCode"), p + QStringLiteral("编码")},
                     {s("TheUnit"), p + QStringLiteral("名称")},
                     col("UnitAddr", "联系地址", F::Text, true),
                     col("UnitPhone", "联系电话", F::Text, true),
                     col("UnitMan", "联系人", F::Text, true),
                     col("DBillCode", "订单号码"),
                     col("BillMoney", "单据金额", F::Money),
                     col("GetedMoney", geted, F::Money),
                     col("NoPay", open, F::Money, true),
                     {k.noteColumn, QStringLiteral("摘要说明")}};
    // The columns after the note, in each list's own order.
    const QList<ListColumn> tail = {col("IsSH", "审核状态", F::Boolean),
                                    col("IsOver", "", F::Boolean, true),
                                    col("IsPrint", "", F::Boolean, true),
                                    col("OperMan", "操作员"),
                                    col("InputDate", "录入时间", F::DateTime),
                                    col("LastDate", "最后修改时间", F::DateTime),
                                    col("IsFp", "开票状态", F::Boolean),
                                    col("FpCode", "发票号码"),
                                    col("SHMan", "审核人"),
                                    col("MoneyType", "结算方式"),
                                    col("BillQty", "单据数量", F::Money),
                                    col("NotGetMoney", "优惠金额", F::Money),
                                    col("GetPay", due, F::Money)};
    // Names the tail fields in each list's order, and only fields named here are appended. For
    // example, purchase puts FpCode before IsFp and GetPay before NotGetMoney, and sales puts
    // IsOver before IsSH.
    const char* order = purchase
                            ? (returns ? "IsSH IsOver IsPrint OperMan InputDate LastDate IsFp FpCode SHMan "
                                         "MoneyType BillQty NotGetMoney GetPay"
                                       : "IsSH IsOver IsPrint OperMan InputDate LastDate FpCode IsFp SHMan "
                                         "MoneyType BillQty GetPay NotGetMoney")
                            : (returns ? "IsSH IsOver IsPrint OperMan InputDate LastDate IsFp FpCode SHMan "
                                         "MoneyType BillQty GetPay NotGetMoney"
                                       : "IsOver IsSH IsPrint OperMan InputDate LastDate IsFp FpCode SHMan "
                                         "MoneyType BillQty NotGetMoney GetPay");
    // The outer loop follows the order string, and field names in tail are distinct, so each name
    // adds at most one column; a name absent from tail adds nothing.
    for (const QString& name : s(order).split(u' '))
        for (const ListColumn& c : tail)
            if (c.field == name) k.listColumns << c;
    // Only the purchase list titles the partner search field with "编码"; the three other trade
    // lists use "简码".
    const QString code = purchase && !returns ? QStringLiteral("编码") : QStringLiteral("简码");
    k.searchFields = {
        {s("BillCode"), QStringLiteral("单据编号")},  {k.handlerColumn, QStringLiteral("经手人")},
        {s("TheUnit"), p + QStringLiteral("名称")},   {s("UnitCode"), p + code},
        {s("DBillCode"), QStringLiteral("订单号码")}, {k.noteColumn, QStringLiteral("摘要说明")},
        {s("FpCode"), QStringLiteral("发票号码")},    {s("MoneyType"), QStringLiteral("结算方式")},
        {s("SHMan"), QStringLiteral("审核人")},       {s("OperMan"), QStringLiteral("操作员")}};
    // The footer titles in each list's own order.
    const QString a = QStringLiteral("单据金额"), g = QString::fromUtf8(geted), o = QString::fromUtf8(open),
                  d = QString::fromUtf8(due), n = QStringLiteral("优惠金额"), q = QStringLiteral("单据数量");
    // Purchase and sales returns both get the last ordering; purchase puts the discount second,
    // and sales puts the discount and due amounts after the open amount.
    k.footerTitles = purchase && !returns   ? QStringList{a, n, d, g, o, q}
                     : !purchase && returns ? QStringList{a, g, o, n, d, q}
                                            : QStringList{a, g, o, d, n, q};
    // Listed by field name: the due amount and the open amount.
    k.unsorted = {QStringLiteral("GetPay"), QStringLiteral("NoPay")};
    k.hasInvoice = true;
    // The line note name goes back to Latin-1 bytes because lineCol takes a C string; the
    // temporary QByteArray lives to the end of the full expression, which covers lineCol and the
    // conversion inside it.
    k.lineColumns =
        goodsLineHead() << QList<ListColumn>{lineCol("SpQty", "数量", F::Money, NumberFormat::Count),
                                             lineCol("SpPrice", "单价", F::Money, NumberFormat::Price),
                                             lineCol("JK", "折扣", F::Money),
                                             lineCol("JKPrice", "折后价", F::Money, NumberFormat::Price),
                                             lineCol("SpMoney", "金额", F::Money, NumberFormat::Money),
                                             lineCol(k.lineNoteColumn.toLatin1().constData(), "备注")};
}

// The columns every other list ends its shared part with: audit state, print flag, operator, times.
QList<ListColumn> auditColumns(const char* inputTitle = "录入时间") {
    using F = FieldKind;
    // The input-time title can be changed by the caller; the print flag is kept hidden.
    return {col("IsSH", "审核状态", F::Boolean), col("IsPrint", "", F::Boolean, true),
            col("OperMan", "操作员"), col("InputDate", inputTitle, F::DateTime),
            col("LastDate", "最后修改时间", F::DateTime)};
}

ListColumn qtyCol(const char* field, const char* title) {
    // Typed as money but shown with the count format, like the quantity columns of the line grids.
    return {s(field), QString::fromUtf8(title), FieldKind::Money, false, NumberFormat::Count};
}

// Other stock-in (SPRK) and stock-out (SPCK): a movement type, amount and quantity.
void stockList(BillKind& k, bool in) {
    using F = FieldKind;
    // Unlike the trade lists, the caption is set inside this function rather than by the caller in
    // build().
    k.listCaption = in ? QStringLiteral("其它入库单管理") : QStringLiteral("其它出库单管理");
    const QString type = in ? QStringLiteral("入库类型") : QStringLiteral("出库类型");
    k.listColumns = {col("BillCode", "单据编号"),
                     col("dDate", "业务日期", F::DateTime),
                     {k.handlerColumn, QStringLiteral("经手人")},
                     {k.noteColumn, QStringLiteral("摘要说明")},
                     {k.remarkColumn, in ? QStringLiteral("入库说明") : QStringLiteral("出库说明")}};
    // The auditor column comes right after the shared audit columns.
    k.listColumns << auditColumns() << col("SHMan", "审核人");
    const ListColumn amount = col("BillMoney", "单据金额", F::Money);
    const ListColumn kindCol{QStringLiteral("InOutType"), type};
    // Stock-in shows the amount before the movement type; stock-out shows the type first.
    if (in)
        k.listColumns << amount << kindCol;
    else
        k.listColumns << kindCol << amount;
    k.listColumns << qtyCol("BillQty", "单据数量");
    k.searchFields = {{s("BillCode"), QStringLiteral("单据编号")},
                      {k.handlerColumn, QStringLiteral("经手人")},
                      {s("InOutType"), type}};
    // Footer titles in the same order as these two header columns.
    k.footerTitles = {QStringLiteral("单据金额"), QStringLiteral("单据数量")};
    k.lineColumns = goodsLineHead() << QList<ListColumn>{
                        lineCol("SpQty", "数量", F::Money, NumberFormat::Count),
                        lineCol("SpPrice", "单价", F::Money, NumberFormat::Price),
                        lineCol("SpMoney", "金额", F::Money, NumberFormat::Money), lineCol("SpNote", "备注")};
}

// Stock-take (KCPD): no amount or quantity on the header, so no footer.
void takeList(BillKind& k) {
    using F = FieldKind;
    k.listColumns = {col("BillCode", "单据编号"),
                     col("dDate", "业务日期", F::DateTime),
                     {k.handlerColumn, QStringLiteral("经手人")},
                     {k.noteColumn, QStringLiteral("摘要说明")},
                     {k.remarkColumn, QStringLiteral("盘点说明")}};
    k.listColumns << auditColumns() << col("SHMan", "审核人");
    k.searchFields = {{s("BillCode"), QStringLiteral("单据编号")},
                      {k.handlerColumn, QStringLiteral("经手人")}};
    // Lines show counted, system and difference quantities, all with the count format.
    k.listCaption = QStringLiteral("商品库存盘点单管理");
    k.lineColumns =
        goodsLineHead() << QList<ListColumn>{lineCol("SpPdQty", "实际数量", F::Money, NumberFormat::Count),
                                             lineCol("SpSysQty", "库存数量", F::Money, NumberFormat::Count),
                                             lineCol("SpQty", "损溢数量", F::Money, NumberFormat::Count),
                                             lineCol("SpNote", "备注")};
}

// Daily income (SRDJ) and expense (ZCDJ): an amount through one fund account.
void cashList(BillKind& k, bool income) {
    using F = FieldKind;
    k.listColumns = {col("BillCode", "单据编号"),
                     col("dDate", "业务日期", F::DateTime),
                     {k.handlerColumn, QStringLiteral("经手人")},
                     col("BillMoney", "单据金额", F::Money),
                     {k.noteColumn, QStringLiteral("摘要说明")},
                     {k.remarkColumn, income ? QStringLiteral("收入说明") : QStringLiteral("支出说明")}};
    // The income list titles its input time with the two characters the other way round.
    k.listColumns << auditColumns(income ? "入录时间" : "录入时间") << col("BankID", "", F::Integer, true)
                  << col("BankCode", "银行卡号") << col("BankName", "帐户名称") << col("SHMan", "审核人");
    // Only number and handler can be searched in these lists.
    k.searchFields = {{s("BillCode"), QStringLiteral("单据编号")},
                      {k.handlerColumn, QStringLiteral("经手人")}};
    k.footerTitles = {QStringLiteral("单据金额")};
    // The caption comes from the same income flag as the remark and input-time titles.
    k.listCaption = income ? QStringLiteral("日常收入管理") : QStringLiteral("日常支出管理");
    // Fee lines use their own fields, and only the fee amount gets the money format.
    k.lineColumns = {{s("SH"), QStringLiteral("序号"), F::Integer},
                     {s("FeeName"), QStringLiteral("费用项目")},
                     {s("FeeMoney"), QStringLiteral("金额"), F::Money, false, NumberFormat::Money},
                     {s("FeeNote"), QStringLiteral("备注")}};
}

// Receipts (SXSK) and payments (JHFK): the amount settled with a customer or supplier.
void settleList(BillKind& k, bool receipt, const char* amountColumn, const char* fromAdvance) {
    using F = FieldKind;
    // These titles follow the receipt flag: customer and received for receipts, supplier and paid
    // for payments.
    const QString partner = receipt ? QStringLiteral("客户") : QStringLiteral("供应商");
    const QString amount = receipt ? QStringLiteral("收款金额") : QStringLiteral("付款金额");
    // The kind's own amount column (SKMoney or FKMoney as passed in build) is hidden, and the
    // advance settlement flag column (IFYS or IFYF) is shown as a boolean.
    k.listColumns = {col("BillCode", "单据编号"),
                     col("dDate", "业务日期", F::DateTime),
                     {k.handlerColumn, QStringLiteral("经手人")},
                     {s("UnitCode"), partner + QStringLiteral("编码")},
                     {s("TheUnit"), partner + QStringLiteral("名称")},
                     {k.noteColumn, QStringLiteral("摘要说明")},
                     {s("GetedMoney"), amount, F::Money, false, NumberFormat::Money},
                     col(amountColumn, "", F::Money, true),
                     col("OperMan", "操作员"),
                     col("IsSH", "审核状态", F::Boolean),
                     col("InputDate", "录入时间", F::DateTime),
                     col("LastDate", "最后修改时间", F::DateTime),
                     col("BankID", "", F::Integer, true),
                     col("BankCode", "银行卡号"),
                     col("BankName", receipt ? "帐户名称" : "银行名称"),
                     col("SHMan", "审核人"),
                     col(fromAdvance, receipt ? "预收款结算" : "预付款结算", F::Boolean)};
    // The partner is searched under one shared title for both directions.
    k.searchFields = {{s("BillCode"), QStringLiteral("单据编号")},
                      {k.handlerColumn, QStringLiteral("经手人")},
                      {s("TheUnit"), QStringLiteral("往来单位名称")},
                      {s("UnitCode"), QStringLiteral("往来单位简码")}};
    // One footer, titled with the received or paid amount.
    k.footerTitles = {amount};
    // The lines with the figures of the bills they settle (read from those bills).
    const auto line = [](const char* field, const QString& title, FieldKind kind = FieldKind::Text,
                         NumberFormat format = NumberFormat::None) {
        // Unlike lineCol, this takes the title as a QString, so the receipt and payment titles
        // chosen by QStringLiteral can be passed directly.
        return ListColumn{s(field), title, kind, false, format};
    };
    // Captures line by reference; both lambdas are local and used only within this function.
    const auto money = [&line](const char* field, const QString& title) {
        return line(field, title, FieldKind::Money, NumberFormat::Money);
    };
    // Eight of the ten columns are the settled bill's figures; ThisGet is the amount this receipt
    // or payment settles.
    k.lineColumns = {line("SH", QStringLiteral("序号"), FieldKind::Integer),
                     line("BusBillCode", QStringLiteral("业务单据号")),
                     line("BillType", QStringLiteral("单据类型")),
                     money("BillMoney", QStringLiteral("单据金额")),
                     money("NotGetMoney", QStringLiteral("优惠金额")),
                     money("GetPay", receipt ? QStringLiteral("本单应收") : QStringLiteral("本单应付")),
                     money("GetedMoney", receipt ? QStringLiteral("已收金额") : QStringLiteral("已付金额")),
                     money("NoPay", receipt ? QStringLiteral("未收金额") : QStringLiteral("未付金额")),
                     money("ThisGet", receipt ? QStringLiteral("本次收款") : QStringLiteral("本次付款")),
                     line("GetNote", QStringLiteral("备注"))};
}

// A kind with a header and a line table named after its code.
BillKind linesKind(const char* code, const char* prefix, const char* handler, const char* note,
                   const char* remark, const char* lineNote, const char* module, const char* report,
                   int codeLength, const QString& settlementText = {}) {
    // Names derive from the code: "CKJH" gives header table "CKJH", line table "CKJH_2", list form
    // "TfrmCKJH" and entry form "TfrmCKJHBill".
    BillKind k;
    k.code = s(code);
    k.headerTable = k.code;
    k.lineTable = k.code + QStringLiteral("_2");
    // A kind with lines has exactly one prefix and no directions.
    k.prefixes = {s(prefix)};
    k.handlerColumn = s(handler);
    k.noteColumn = s(note);
    // Kinds passed "" here get an empty remark column name.
    k.remarkColumn = s(remark);
    k.lineNoteColumn = s(lineNote);
    k.auditColumn = QStringLiteral("IsSH");
    k.auditorColumn = QStringLiteral("SHMan");
    k.listModule = s(module);
    k.reportKind = s(report);
    k.listForm = QStringLiteral("Tfrm") + k.code;
    k.entryForm = k.listForm + QStringLiteral("Bill");
    k.billCodeLength = codeLength;
    // Defaults to empty, and billKindBySettlementText refuses an empty query, so a kind without a
    // settlement text is never found by that lookup.
    k.settlementText = settlementText;
    return k;
}

// The main window's reminders of a kind.
BillKind reminded(BillKind k, const char* audit, const char* settlement = "") {
    // An empty settlement caption is stored when the caller passes none, as the stock and settle
    // kinds do.
    k.awaitingAudit = QString::fromUtf8(audit);
    k.awaitingSettlement = QString::fromUtf8(settlement);
    return k;
}

QList<BillKind> build() {
    // Each kind whole in one place: its columns and numbers, its texts, its list, its reminders.
    const auto with = [](BillKind k, BillTexts texts, const std::function<void(BillKind&)>& list) {
        k.texts = std::move(texts);
        list(k);
        return k;
    };
    // Captures by value; caption points at a string literal, so the returned lambda can outlive
    // this call.
    const auto trade = [](bool purchase, bool returns, const char* caption) {
        return [=](BillKind& k) {
            tradeList(k, purchase, returns);
            // Set after tradeList, because tradeList does not set a caption.
            k.listCaption = QString::fromUtf8(caption);
        };
    };
    QList<BillKind> kinds;
    // CKJH allows 20 characters for a bill number; the other kinds with lines allow 255 and the
    // two kinds without lines allow 50.
    kinds << reminded(with(linesKind("CKJH", "JH.", "JhMan", "JhNote", "", "SpNote", "mmCKJH", "btCKJH", 20,
                                     QStringLiteral("采购入库单")),
                           textsCKJH(), trade(true, false, "采购入库单管理")),
                      "待审核采购单", "待结算采购单");
    kinds << reminded(with(linesKind("CKTH", "TH.", "ThMan", "ThNote", "", "SpNote", "mmCKTH", "btCKTH", 255,
                                     QStringLiteral("采购退货单")),
                           textsCKTH(), trade(true, true, "采购退货单管理")),
                      "待审核退货单", "待结算退货单");
    kinds << reminded(with(linesKind("SXCH", "SX.", "SXMan", "SxNote", "", "SpNote", "mmSXCH", "btSXCH", 255,
                                     QStringLiteral("销售出货单")),
                           textsSXCH(), trade(false, false, "销售出库单管理")),
                      "待审核销售单", "待结算销售单");
    kinds << reminded(with(linesKind("SXTH", "ST.", "SXMan", "SxNote", "", "SpNote", "mmSXTH", "btSXTH", 255,
                                     QStringLiteral("销售退货单")),
                           textsSXTH(), trade(false, true, "销售退货单管理")),
                      "待审核销退单", "待结算销退单");
    kinds << reminded(
        with(linesKind("SPRK", "RK.", "RKMan", "RKNote", "RKRemark", "SpNote", "mmRKDJ", "btSPRK", 255),
             textsSPRK(), [](BillKind& k) { stockList(k, true); }),
        "待审核入库单");
    kinds << reminded(
        with(linesKind("SPCK", "CK.", "CKMan", "CKNote", "CKRemark", "SpNote", "mmCKDJ", "btSPCK", 255),
             textsSPCK(), [](BillKind& k) { stockList(k, false); }),
        "待审核出库单");
    kinds << reminded(
        with(linesKind("KCPD", "PD.", "PDMan", "PDNote", "PDRemark", "SpNote", "mmKCPD", "btKCPD", 255),
             textsKCPD(), [](BillKind& k) { takeList(k); }),
        "待审核盘点单");
    // Income and expense skip reminded, so their reminder fields keep BillKind's defaults.
    kinds << with(linesKind("SRDJ", "SR.", "SRMan", "SRNote", "SRRemark", "FeeNote", "mmSRDJ", "btSRDJ", 255),
                  textsSRDJ(), [](BillKind& k) { cashList(k, true); });
    kinds << with(linesKind("ZCDJ", "ZC.", "ZCMan", "ZCNote", "ZCRemark", "FeeNote", "mmZCDJ", "btZCDJ", 255),
                  textsZCDJ(), [](BillKind& k) { cashList(k, false); });
    kinds << reminded(
        with(linesKind("SXSK", "SK.", "SKMan", "SKNote", "", "GetNote", "mmSXSK", "btSXSK", 255), textsSXSK(),
             [](BillKind& k) {
                 settleList(k, true, "SKMoney", "IFYS");
                 k.listCaption = QStringLiteral("收款单据管理");
             }),
        "待审核收款单");
    kinds << reminded(
        with(linesKind("JHFK", "FK.", "FKMan", "FKNote", "", "GetNote", "mmCKFK", "btCKFK", 255), textsJHFK(),
             [](BillKind& k) {
                 settleList(k, false, "FKMoney", "IFYF");
                 k.listCaption = QStringLiteral("采购付款单据管理");
             }),
        "待审核付款单");

    // No line table, list module or list form is set on the kind itself; each direction below
    // supplies its module and list form, and the audit column here is spelled ISSH.
    BillKind advance;
    advance.code = QStringLiteral("YSYF");
    advance.headerTable = QStringLiteral("YSYFMoney");
    advance.prefixes = {QStringLiteral("RS."), QStringLiteral("RF.")};
    advance.handlerColumn = QStringLiteral("yyMan");
    advance.noteColumn = QStringLiteral("yyNote");
    advance.auditColumn = QStringLiteral("ISSH");
    advance.auditorColumn = QStringLiteral("SHMan");
    advance.entryForm = QStringLiteral("TfrmYsYfMoneyBill");
    advance.billCodeLength = 50;
    // Each direction gives the prefix, a bill type (1 or 2) that textsOf matches, the list module,
    // the list form, an empty settlement text and its texts.
    advance.directions = {
        {QStringLiteral("RS."),
         1,
         QStringLiteral("mmRs"),
         QStringLiteral("TfrmYsYfMoney"),
         {},
         textsAdvance(true)},
        {QStringLiteral("RF."),
         2,
         QStringLiteral("mmRf"),
         QStringLiteral("TfrmRfMoney"),
         {},
         textsAdvance(false)},
    };
    kinds << advance;

    // Unlike the advance kind, each direction here has a settlement text, so
    // billKindBySettlementText can find this kind through either direction.
    BillKind opening;
    opening.code = QStringLiteral("INIT");
    opening.headerTable = QStringLiteral("ZlInitMoney");
    opening.prefixes = {QStringLiteral("YS."), QStringLiteral("YF.")};
    opening.handlerColumn = QStringLiteral("InMan");
    opening.noteColumn = QStringLiteral("InNote");
    opening.auditColumn = QStringLiteral("IsSH");
    opening.auditorColumn = QStringLiteral("SHMan");
    opening.entryForm = QStringLiteral("TfrmEditInitMoney");
    opening.billCodeLength = 50;
    opening.directions = {
        {QStringLiteral("YS."), 1, QStringLiteral("mmYsInit"), QStringLiteral("TfrmYsMoney"),
         QStringLiteral("期初应收款"), textsOpening(true)},
        {QStringLiteral("YF."), 2, QStringLiteral("mmYfInit"), QStringLiteral("TfrmYfMoney"),
         QStringLiteral("期初应付款"), textsOpening(false)},
    };
    kinds << opening;
    return kinds;
}

// Numbers are recognised by their first two letters: every prefix is two letters and a dot.
bool startsWithPrefix(const QString& billCode, const QString& prefix) {
    // Only two characters are compared, case-insensitively, and the dot is never checked:
    // "jh.0001" and "JHX1" both match "JH.", and a code shorter than two characters matches
    // nothing.
    return billCode.size() >= 2 &&
           QStringView(billCode).left(2).compare(QStringView(prefix).left(2), Qt::CaseInsensitive) == 0;
}

}  // namespace

// Maps each box to its caption constant; the return after the switch covers a box value outside
// the four cases.
QString BillText::caption() const {
    switch (box) {
        case Box::Info:
            return kCaptionInfo;
        case Box::Warning:
            return kCaptionWarning;
        case Box::Error:
            return kCaptionError;
        case Box::Question:
            return kCaptionQuestion;
    }
    return kCaptionWarning;
}

// Kinds without directions answer with their own texts. An unmatched bill type falls back to the
// first direction: type 3 on the advance kind gives the receipt texts.
const BillTexts& textsOf(const BillKind& kind, int billType) {
    if (kind.directions.isEmpty()) return kind.texts;
    for (const BillDirection& d : kind.directions)
        if (d.billType == billType) return d.texts;
    return kind.directions.first().texts;
}

const QList<BillKind>& billKinds() {
    // A function-local static, built on the first call only and initialised safely across threads;
    // every pointer the lookups return points into it.
    static const QList<BillKind> kinds = build();
    return kinds;
}

// Matches either the code or the header table, ignoring case: "ckjh" and "YSYFMoney" both succeed,
// and the first match in build order wins.
const BillKind* billKindByCode(const QString& code) {
    for (const BillKind& k : billKinds())
        if (k.code.compare(code, Qt::CaseInsensitive) == 0 ||
            k.headerTable.compare(code, Qt::CaseInsensitive) == 0)
            return &k;
    return nullptr;
}

// Kinds are scanned in build order and the first two-letter match is returned.
const BillKind* billKindByPrefix(const QString& billCode) {
    for (const BillKind& k : billKinds())
        for (const QString& p : k.prefixes)
            if (startsWithPrefix(billCode, p)) return &k;
    return nullptr;
}

// Kinds with lines have no directions, so their numbers find a kind here but still return nullptr.
const BillDirection* billDirectionByPrefix(const QString& billCode) {
    const BillKind* k = billKindByPrefix(billCode);
    if (!k) return nullptr;
    for (const BillDirection& d : k->directions)
        if (startsWithPrefix(billCode, d.prefix)) return &d;
    return nullptr;
}

// A found direction answers even with an empty text: "RS.1" gives the advance direction's empty
// text, while "YS.1" gives "期初应收款" and "JH.1" falls through to the kind's "采购入库单".
QString settlementTextOf(const QString& billCode) {
    if (const BillDirection* d = billDirectionByPrefix(billCode)) return d->settlementText;
    const BillKind* k = billKindByPrefix(billCode);
    return k ? k->settlementText : QString();
}

// A match on a direction's text still returns the whole kind, the first one in build order.
const BillKind* billKindBySettlementText(const QString& text) {
    if (text.isEmpty()) return nullptr;
    for (const BillKind& k : billKinds()) {
        if (k.settlementText == text) return &k;
        for (const BillDirection& d : k.directions)
            if (d.settlementText == text) return &k;
    }
    return nullptr;
}

}  // namespace zv::schema
