#include "bills/EntryKinds.h"

namespace zv::bills {

QStringList EntryKind::titles() const {
    QStringList t;
    for (const EntryColumn& c : columns) t << c.title;
    return t;
}

int EntryKind::columnOfField(const QString& field) const {
    for (int c = 0; c < columns.size(); ++c)
        if (columns.at(c).field.compare(field.trimmed(), Qt::CaseInsensitive) == 0) return c;
    return -1;
}

namespace {

// The twelve columns of the goods trade bills; priceTitle is column 7's title.
QList<EntryColumn> tradeColumns(const QString& priceTitle) {
    const auto s = [](const char* t, CellKeys k, const char* f) {
        return EntryColumn{QString::fromUtf8(t), k, QString::fromLatin1(f)};
    };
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

EntryKind trade(const char* code, const char* type, const char* what, const char* viewVerb,
                const char* partnerLabel, const char* totalLabel, const char* priceTitle, PriceSource price,
                bool stockQuestion, const char* partnerMissing, const char* linesIncomplete) {
    EntryKind k;
    k.code = QString::fromLatin1(code);
    k.formName = QStringLiteral("frm") + k.code + QStringLiteral("Bill");
    k.billType = QString::fromLatin1(type);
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
    k.fillsDiscount = true;
    k.noteColumn = 11;
    k.stockQuestion = stockQuestion;
    k.showsInvoice = k.showsScan = k.showsTotals = true;
    k.partnerMissing = QString::fromUtf8(partnerMissing);
    k.linesIncomplete = QString::fromUtf8(linesIncomplete);
    k.requiredColumns = {2, 6, 7, 8, 9, 10};
    k.numericColumns = {6, 7, 8, 9, 10};
    return k;
}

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
    };
}

}  // namespace

const QList<EntryKind>& entryKinds() {
    static const QList<EntryKind> kinds = makeKinds();
    return kinds;
}

const EntryKind* entryKind(const QString& code) {
    for (const EntryKind& k : entryKinds())
        if (k.code.compare(code.trimmed(), Qt::CaseInsensitive) == 0) return &k;
    return nullptr;
}

}  // namespace zv::bills
