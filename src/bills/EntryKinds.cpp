/*
 * Builds the fixed list of entry kinds once and finds a kind by its code. Each kind comes from a
 * family builder (trade, stock, stockTake, cash or settlement) that sets its captions, labels,
 * grid columns, Enter order, price source and check texts. Each builder then passes it through
 * finished, which finds the rule columns by their field names and fills the required, numeric and
 * total column lists for the family. entryKinds keeps the list in a function-local static, so the
 * pointers entryKind returns stay valid for the life of the program.
 */
#include "bills/EntryKinds.h"

namespace zv::bills {

// One title per column, in column order, so index c of the result is the title of grid column c.
QStringList EntryKind::titles() const {
    QStringList t;
    for (const EntryColumn& c : columns) t << c.title;
    return t;
}

// Only the argument is trimmed, not the stored fields, and the first match wins: " spqty" finds
// column 6 of a trade kind.
int EntryKind::columnOfField(const QString& field) const {
    for (int c = 0; c < columns.size(); ++c)
        if (columns.at(c).field.compare(field.trimmed(), Qt::CaseInsensitive) == 0) return c;
    return -1;
}

namespace {

// The twelve columns of the goods trade bills; priceTitle is column 7's title.
QList<EntryColumn> tradeColumns(const QString& priceTitle) {
    // Titles are UTF-8 and fields Latin-1; column 7 is built apart because its title arrives as a
    // QString (单价 or 退价).
    const auto s = [](const char* t, CellKeys k, const char* f) {
        return EntryColumn{QString::fromUtf8(t), k, QString::fromLatin1(f)};
    };
    // This order fixes the column numbers: SpQty 6, SpPrice 7, JK 8, JKPrice 9, SpMoney 10 and
    // SpNote 11. These match the Trade Enter order 6 -> 7 -> 8 -> 11 and the columns 9 and 10 that
    // EntryGrid recalculates.
    return {s("序号", CellKeys::None, "SH"),
            s("商品编码", CellKeys::Any, "SpCode"),
            s("商品名称", CellKeys::None, "SpName"),
            s("颜色", CellKeys::None, "SpColor"),
            s("规格型号", CellKeys::None, "SpKg"),
            s("单位", CellKeys::None, "SpDw"),
            s("数量", CellKeys::Numeric, "SpQty"),
            EntryColumn{priceTitle, CellKeys::Numeric, QStringLiteral("SpPrice")},
            s("折扣", CellKeys::Numeric, "JK"),
            s("折后价", CellKeys::Numeric, "JKPrice"),
            s("金额", CellKeys::None, "SpMoney"),
            s("备注", CellKeys::Any, "SpNote")};
}

// The columns of the fields, in the order given; fields the kind lacks are left out.
QList<int> columnsOf(const EntryKind& k, const char* fields) {
    QList<int> out;
    // Fields the kind lacks give -1 and are dropped, so the result can be shorter than the list. A
    // stock kind has no JK or JKPrice, so the default branch gives it requiredColumns 2, 6, 7, 8.
    for (const QString& f : QString::fromLatin1(fields).split(u' '))
        if (const int c = k.columnOfField(f); c >= 0) out << c;
    return out;
}

// Finds the columns the rules work with by their fields.
EntryKind finished(EntryKind k) {
    // These defaults are set for every family first; the family branches below then override the
    // ones that differ.
    k.quantityColumn = k.columnOfField(QStringLiteral("SpQty"));
    k.priceColumn = k.columnOfField(QStringLiteral("SpPrice"));
    k.discountColumn = k.columnOfField(QStringLiteral("JK"));
    k.discountedColumn = k.columnOfField(QStringLiteral("JKPrice"));
    // Settlement lines carry their amount in ThisGet (column 8) and their note in GetNote (column
    // 9).
    k.amountColumn = k.columnOfField(k.family == EntryFamily::Settlement ? QStringLiteral("ThisGet")
                                                                         : QStringLiteral("SpMoney"));
    k.noteColumn = k.columnOfField(k.family == EntryFamily::Settlement ? QStringLiteral("GetNote")
                                                                       : QStringLiteral("SpNote"));
    if (k.family == EntryFamily::Cash) {
        // Cash kinds have neither SpMoney nor SpNote, so without these two lines both columns
        // would stay -1.
        k.amountColumn = k.columnOfField(QStringLiteral("FeeMoney"));
        k.noteColumn = k.columnOfField(QStringLiteral("FeeNote"));
        // All three lists become [2], the FeeMoney column; the fee item in column 1 is not among
        // them.
        k.requiredColumns = k.numericColumns = k.totalColumns = columnsOf(k, "FeeMoney");
    } else if (k.family == EntryFamily::StockTake) {
        // Counted, the system's stock proposed like a price, and the difference in the amount's place.
        k.quantityColumn = k.columnOfField(QStringLiteral("SpPdQty"));
        // The system stock takes the price slot and the difference takes the amount slot (columns
        // 6, 7 and 8). Code that works on quantity, price and amount columns therefore reaches the
        // counted and stock figures with no special case.
        k.priceColumn = k.columnOfField(QStringLiteral("SpSysQty"));
        k.amountColumn = k.columnOfField(QStringLiteral("SpQty"));
        k.requiredColumns = columnsOf(k, "SpName SpPdQty SpSysQty SpQty");
        k.numericColumns = columnsOf(k, "SpPdQty SpSysQty SpQty");
        k.totalColumns = columnsOf(k, "SpPdQty SpSysQty SpQty");
    } else if (k.family == EntryFamily::Settlement) {
        // Every selection figure must be present, but only ThisGet must be a number. BillType is
        // among the total columns, so a line without a bill type does not count in the totals.
        k.requiredColumns = columnsOf(k, "BillType BillMoney NotGetMoney GetPay GetedMoney NoPay ThisGet");
        k.numericColumns = columnsOf(k, "ThisGet");
        k.totalColumns = columnsOf(k, "BillType GetPay GetedMoney NoPay ThisGet");
    } else {
        k.requiredColumns = columnsOf(k, "SpName SpQty SpPrice JK JKPrice SpMoney");
        k.numericColumns = columnsOf(k, "SpQty SpPrice JK JKPrice SpMoney");
        k.totalColumns = columnsOf(k, "SpQty SpPrice SpMoney");
    }
    return k;
}

EntryKind trade(const char* code, const char* type, const char* what, const char* viewVerb,
                const char* partnerLabel, const char* totalLabel, const char* priceTitle, PriceSource price,
                bool stockQuestion, const char* partnerMissing, const char* linesIncomplete) {
    EntryKind k;
    k.code = QString::fromLatin1(code);
    // For code "CKJH" this gives "frmCKJHBill".
    k.formName = QStringLiteral("frm") + k.code + QStringLiteral("Bill");
    k.billType = QString::fromLatin1(type);
    // The goods picker opens with the same two-letter type that fills the lines.
    k.pickerType = k.billType;
    const QString w = QString::fromUtf8(what);
    k.addCaption = QStringLiteral("新建") + w;
    k.editCaption = QStringLiteral("编辑") + w;
    k.viewCaption = QString::fromUtf8(viewVerb) + w;
    k.partnerLabel = QString::fromUtf8(partnerLabel);
    k.totalLabel = QString::fromUtf8(totalLabel);
    k.columns = tradeColumns(QString::fromUtf8(priceTitle));
    k.enterGroup = EnterGroup::Trade;
    k.priceSource = price;
    // Trade kinds are the only ones that set fillsDiscount, so only they put the partner's
    // discount into column 8.
    k.fillsDiscount = true;
    k.stockQuestion = stockQuestion;
    k.showsInvoice = k.showsScan = k.showsTotals = true;
    k.partnerMissing = QString::fromUtf8(partnerMissing);
    k.linesIncomplete = QString::fromUtf8(linesIncomplete);
    // finished must run last, because it reads the columns and the family set above.
    return finished(k);
}

// Other stock-in (in) or stock-out: ten columns, goods at a price without discount, a movement type and
// a second remark; stock-out asks before it takes goods below their stock.
EntryKind stock(bool in) {
    const auto t = [](const char* text) { return QString::fromUtf8(text); };
    const auto c = [](const char* title, CellKeys k, const char* field) {
        return EntryColumn{QString::fromUtf8(title), k, QString::fromLatin1(field)};
    };
    EntryKind k;
    // Stock-in and stock-out differ only by in: codes SPRK and SPCK, types RK and CK.
    k.code = in ? QStringLiteral("SPRK") : QStringLiteral("SPCK");
    k.formName = QStringLiteral("frm") + k.code + QStringLiteral("Bill");
    k.billType = in ? QStringLiteral("RK") : QStringLiteral("CK");
    k.pickerType = k.billType;
    k.addCaption = in ? t("新建其它入库单") : t("新建商品出库单");
    k.editCaption = in ? t("编辑其它入库单") : t("编辑其它出库单");
    k.viewCaption = in ? t("浏览其它入库单") : t("浏览其它出库单");
    k.columns = {c("序号", CellKeys::None, "SH"),         c("商品编码", CellKeys::Any, "SpCode"),
                 c("商品名称", CellKeys::None, "SpName"), c("颜色", CellKeys::None, "SpColor"),
                 c("规格型号", CellKeys::None, "SpKg"),   c("单位", CellKeys::None, "SpDw"),
                 c("数量", CellKeys::Numeric, "SpQty"),   c("单价", CellKeys::Numeric, "SpPrice"),
                 c("金额", CellKeys::None, "SpMoney"),    c("备注", CellKeys::Any, "SpNote")};
    k.enterGroup = EnterGroup::Stock;
    // Goods coming in start at the purchase price and goods going out at the sale price.
    k.priceSource = in ? PriceSource::Purchase : PriceSource::Sale;
    // Only stock-out asks before it takes goods below their stock.
    k.stockQuestion = !in;
    k.showsScan = k.showsTotals = true;
    k.linesIncomplete = t("表格中的商品资料填写不完整。");
    k.typeLabel = in ? t("入库类型") : t("出库类型");
    k.typeMissing = in ? t("请选择入库类型。") : t("请选择出库类型。");
    k.summaryLabel = in ? t("入库说明") : t("出库说明");
    // family keeps its Trade default, so finished uses the goods branch: required columns 2, 6, 7
    // and 8.
    return finished(k);
}

// The stock-take: goods picked without a kind, counted from 0 against the stock they had when picked;
// the difference is what the audit adds to the stock.
EntryKind stockTake() {
    const auto t = [](const char* text) { return QString::fromUtf8(text); };
    const auto c = [](const char* title, CellKeys k, const char* field) {
        return EntryColumn{QString::fromUtf8(title), k, QString::fromLatin1(field)};
    };
    EntryKind k;
    // The family must be set before finished, which picks the stock-take columns by it.
    k.family = EntryFamily::StockTake;
    k.code = QStringLiteral("KCPD");
    k.formName = QStringLiteral("frmKCPDBill");
    // pickerType stays empty, so the picker opens without a bill type.
    k.billType = QStringLiteral("PD");
    k.addCaption = t("新建商品盘点单");
    k.editCaption = t("编辑商品盘点单");
    k.viewCaption = t("浏览商品盘点单");
    k.columns = {c("序号", CellKeys::None, "SH"),
                 c("商品编码", CellKeys::Any, "SpCode"),
                 c("商品名称", CellKeys::None, "SpName"),
                 c("颜色", CellKeys::None, "SpColor"),
                 c("规格型号", CellKeys::None, "SpKg"),
                 c("单位", CellKeys::None, "SpDw"),
                 c("实际库存", CellKeys::Numeric, "SpPdQty"),
                 c("系统库存", CellKeys::None, "SpSysQty"),
                 c("损溢数量", CellKeys::None, "SpQty"),
                 c("备注", CellKeys::Any, "SpNote")};
    // Indexes 7 and 8 are system stock and difference: not typed, but shown right-aligned. They
    // depend on the order of the list above.
    k.columns[7].number = k.columns[8].number = true;
    k.enterGroup = EnterGroup::StockTake;
    k.priceSource = PriceSource::Stock;
    // A picked line starts with a count of 0, and PriceSource::Stock proposes the system stock in
    // the price slot.
    k.pickedQuantity = QStringLiteral("0");
    k.linesIncomplete = t("表格中的商品资料填写不完整。如：数量等信息");
    k.summaryLabel = t("盘点说明");
    return finished(k);
}

// Daily income (in) or expense: fee items from the fee picker with their amounts, through one account.
EntryKind cash(bool income) {
    const auto t = [](const char* text) { return QString::fromUtf8(text); };
    const auto c = [](const char* title, CellKeys k, const char* field) {
        return EntryColumn{QString::fromUtf8(title), k, QString::fromLatin1(field)};
    };
    EntryKind k;
    k.family = EntryFamily::Cash;
    k.code = income ? QStringLiteral("SRDJ") : QStringLiteral("ZCDJ");
    k.formName = QStringLiteral("frm") + k.code + QStringLiteral("Bill");
    k.billType = income ? QStringLiteral("SR") : QStringLiteral("ZC");
    const QString w = income ? t("日常收入单") : t("日常支出单");
    // The add and edit captions end in 据 after the kind's name; the view caption does not.
    k.addCaption = t("新建") + w + t("据");
    k.editCaption = t("编辑") + w + t("据");
    k.viewCaption = t("浏览") + w;
    // Four columns: the fee item in column 1 is the line's key, and its amount in column 2 may be
    // typed.
    k.columns = {c("序号", CellKeys::None, "SH"), c("费用项目(科目)", CellKeys::None, "FeeName"),
                 c(income ? "收入金额" : "支出金额", CellKeys::Numeric, "FeeMoney"),
                 c("备注", CellKeys::Any, "FeeNote")};
    k.enterGroup = EnterGroup::Cash;
    k.showsTotals = true;
    k.totalLabel = t("单据金额");
    k.linesIncomplete = t("表格中的费用项目资料填写不完整。");
    k.accountLabel = t("结算帐户");
    k.accountMissing = income ? t("请选择收入帐户") : t("请选择支出帐户。");
    k.summaryLabel = income ? t("收入说明") : t("支出说明");
    k.moneyZero = t("本次发生的单据金额为0,请正确填写。");
    // Of the kinds built here, only cash kinds set moneyZero and duplicateLine; fillFeeLine uses
    // duplicateLine.
    k.duplicateLine = t("表格中已存在相同的行信息，请重新选择。");
    return finished(k);
}

// A receipt (the customer's side) or a payment (the supplier's): ten columns, of which the amount
// settled and the note are typed; the rest come from the bill selection.
EntryKind settlement(bool receipt) {
    const auto t = [](const char* text) { return QString::fromUtf8(text); };
    const auto c = [](const char* title, CellKeys k, const char* field) {
        return EntryColumn{QString::fromUtf8(title), k, QString::fromLatin1(field)};
    };
    EntryKind k;
    k.family = EntryFamily::Settlement;
    k.code = receipt ? QStringLiteral("SXSK") : QStringLiteral("JHFK");
    k.formName = QStringLiteral("frm") + k.code + QStringLiteral("Bill");
    k.billType = receipt ? QStringLiteral("SK") : QStringLiteral("FK");
    const QString w = receipt ? t("收款单") : t("付款单");
    k.addCaption = t("新建") + w;
    k.editCaption = t("编辑") + w;
    k.viewCaption = t("浏览") + w;
    k.partnerLabel = receipt ? t("客户名称") : t("供 应  商");
    k.totalLabel = receipt ? t("本次收款") : t("付款金额");
    k.columns = {c("序号", CellKeys::None, "SH"),
                 c("业务单号", CellKeys::None, "BusBillCode"),
                 c("单据类型", CellKeys::None, "BillType"),
                 c("单据金额", CellKeys::None, "BillMoney"),
                 c("优惠金额", CellKeys::None, "NotGetMoney"),
                 c(receipt ? "本单应收" : "本单应付", CellKeys::None, "GetPay"),
                 c(receipt ? "已收金额" : "已付金额", CellKeys::None, "GetedMoney"),
                 c(receipt ? "未收金额" : "未付金额", CellKeys::None, "NoPay"),
                 c(receipt ? "本次收款" : "本次付款", CellKeys::Numeric, "ThisGet"),
                 c("备注说明", CellKeys::Any, "GetNote")};
    // Five figures from the selected bill are marked as numbers. ThisGet is left out because it is
    // typed (Numeric keys).
    for (EntryColumn& column : k.columns)
        column.number =
            QStringList{QStringLiteral("BillMoney"), QStringLiteral("NotGetMoney"), QStringLiteral("GetPay"),
                        QStringLiteral("GetedMoney"), QStringLiteral("NoPay")}
                .contains(column.field);
    k.enterGroup = EnterGroup::Settlement;
    k.showsTotals = true;
    k.partnerMissing = receipt ? t("请选择待收款的客户名称。") : t("请选择待付款的供应商名称。");
    k.linesIncomplete = t("表格中的业务单据信息填写不完整。");
    k.accountLabel = t("结算帐户");
    k.accountMissing = receipt ? t("请选择收入帐户。") : t("请选择付款银行。");
    k.advanceLabel = receipt ? t("预收余额") : t("预付余额");
    k.advanceCheck = receipt ? t("是否使用预收款余额结算") : t("是否使用预付款余额结算");
    // The advance texts are used when the settlement would draw on the partner's advance balance.
    k.advanceTooLow = receipt ? t("客户预收款余额不足结算本次单据，请取消使用预收款结算。")
                              : t("预付款余额不足结算本次单据，请取消使用预付款结算。");
    k.selectNoPartner = receipt ? t("请选择待收款的客户名称。") : t("请选择待付款的供应商。");
    k.duplicateBill = t("表格中已存在相同业务单据信息，请重新选择。单号：");
    k.selectionTooLong = t("您批量选择的信息条数已超出表格现有的空行数，部份被截断，请在下一张单中录入。");
    k.readFailed = receipt ? t("获取该收款单据失败。") : t("获取该付款单据失败。");
    k.newFailed = t("新建单据失败。原因：生成单据出错。");
    return finished(k);
}

// Eleven kinds, each with a distinct code. The trade arguments decide the price source and whether
// the kind asks the stock question: CKTH (purchase return) and SXCH (sale) ask, because goods
// leave stock. Only SXTH titles its price column 退价.
QList<EntryKind> makeKinds() {
    return {
        trade("CKJH", "JH", "采购入库单", "查看", "供 应 商", "本单应付", "单价", PriceSource::Purchase,
              false, "请选择供应商。", "表格中的商品资料填写不完整 如：数量、单价等商品信息。"),
        trade("CKTH", "TH", "采购退货单", "浏览", "供 应 商", "本单应退", "单价", PriceSource::Purchase, true,
              "请选择待退货的供应商名称。", "表格中的商品资料填写不完整。如数量、单价等商品信息"),
        trade("SXCH", "SX", "销售出库单", "浏览", "销售客户", "本单应收", "单价", PriceSource::Sale, true,
              "请选择销售出库客户。", "表格中的商品资料填写不完整。如：数量、单价等商品信息"),
        trade("SXTH", "ST", "销售退货单", "浏览", "销售客户", "本单应退", "退价", PriceSource::Sale, false,
              "请选择销退的客户名称。", "表格中的商品资料填写不完整。如数量、单价等"),
        stock(true),
        stock(false),
        stockTake(),
        cash(true),
        cash(false),
        settlement(true),
        settlement(false),
    };
}

}  // namespace

const QList<EntryKind>& entryKinds() {
    // Built on the first call and never changed afterwards. Every caller gets the same list, so
    // element addresses stay stable.
    static const QList<EntryKind> kinds = makeKinds();
    return kinds;
}

const EntryKind* entryKind(const QString& code) {
    // The code is trimmed and compared ignoring case, so " ckjh" finds the purchase kind; an
    // unknown code gives nullptr.
    for (const EntryKind& k : entryKinds())
        if (k.code.compare(code.trimmed(), Qt::CaseInsensitive) == 0) return &k;
    return nullptr;
}

}  // namespace zv::bills
