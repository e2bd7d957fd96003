#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace zv::bills {

// What the keyboard may type into a grid column of an entry form.
enum class CellKeys {
    None,     // not typed into (filled by a look-up or computed)
    Any,      // any text
    Numeric,  // digits, "-", ".", Backspace, Tab and Enter
};

struct EntryColumn {
    QString title;
    CellKeys keys = CellKeys::None;
    QString field;        // the line table's column the cell is stored in ("SpQty"); "SH" for the line number
    bool number = false;  // shown right-aligned as an amount (a figure filled from elsewhere)
    bool editable() const { return keys != CellKeys::None; }
};

// Where Enter in a grid cell goes: the Enter orders of the entry forms.
enum class EnterGroup {
    Trade,       // 6 -> 7 -> 8 -> 11 -> next row
    Stock,       // 6 -> 7 -> 9 -> next row
    StockTake,   // 6 -> 9 -> next row
    Cash,        // 1 opens the picker, then 2 -> 3 -> next row
    Settlement,  // 1 opens the bill selection, then 8 (the amount settled) -> 9 -> next row
};

// How the entry rules of a family of kinds treat the grid and the header (see EntryRules).
enum class EntryFamily {
    Trade,       // goods lines priced and discounted; the partner's discount and the bill's discount
    Settlement,  // lines that settle open bills of the partner, from a fund account or the advance
    StockTake,   // goods counted against the system's stock; the difference is computed
    Cash,        // fee items with amounts, through one fund account
};

// The price a goods line starts with in column 7.
enum class PriceSource {
    None,
    Purchase,  // the reference purchase price: moving-average cost with IfCosPrice, else SpPrice
    Sale,      // SpOutPrice
    Stock,     // the goods' stock SpCount (stock-take)
};

// How an entry form of one bill kind differs from the others: captions, labels, the grid's columns and
// keys, the Enter order, the proposed prices, the stock question and the texts of its checks. The
// framework and the shared forms read these and never spell out a kind's wording.
struct EntryKind {
    EntryFamily family = EntryFamily::Trade;
    QString code;        // "CKJH": the kind of schema/BillKinds
    QString formName;    // object name of the entry form: "frmCKJHBill"
    QString billType;    // two-letter type for the line fill: "JH", "TH", "SX", "ST", ...
    QString pickerType;  // the type the goods picker is opened with (stock-take: empty)
    QString addCaption, editCaption, viewCaption;
    QString partnerLabel;        // "供 应 商"; empty for kinds without a partner
    QString totalLabel;          // "本单应付"
    QList<EntryColumn> columns;  // 0 .. last; column 0 is the line number
    EnterGroup enterGroup = EnterGroup::Trade;
    PriceSource priceSource = PriceSource::None;
    bool fillsDiscount = false;                    // column 8 takes the partner's discount
    int noteColumn = -1;                           // the line's note (found by its field)
    QString pickedQuantity = QStringLiteral("1");  // quantity of a line filled from the picker
    // With NoOutStock = 1 the save asks about every line whose goods has less stock than its quantity.
    bool stockQuestion = false;
    bool showsInvoice = false;  // edtFpCode
    bool showsScan = false;     // edtSn
    bool showsTotals = false;   // pnlSn
    // Texts of the save's checks.
    QString codeMissing = QStringLiteral("单据编号不能为空。");
    QString handlerMissing = QStringLiteral("请选择经手人。");
    QString partnerMissing;
    QString linesIncomplete;
    // A line whose goods code is not in the goods list; %1 is the code.
    QString goodsUnknown = QStringLiteral("商品编码【%1】在商品资料中不存在，请重新选择该行的商品。");
    QString stockQuestionText =
        QStringLiteral("商品【%1】的当前出库数量大于该商品的库存数量，是否继续保存该单据？");
    // Other stock-in and stock-out: the movement type (入库类型) with its check, and the label of the
    // header's second remark (入库说明); empty for kinds without them.
    QString typeLabel;
    QString typeMissing;
    QString summaryLabel;
    // Settlement kinds: the texts of the fund account, the advance balance and the bill selection.
    QString accountLabel;      // "结算帐户"
    QString accountMissing;    // "请选择收入帐户。"
    QString advanceLabel;      // "预收余额"
    QString advanceCheck;      // "是否使用预收款余额结算"
    QString advanceTooLow;     // the total exceeds the advance balance
    QString selectNoPartner;   // the bill selection without a partner
    QString duplicateBill;     // "...单号：" + the number already on another line
    QString selectionTooLong;  // more bills chosen than empty rows
    QString moneyZero;         // income and expense: the lines sum to 0
    QString duplicateLine;     // income and expense: a fee item already on another line
    QString readFailed;        // the bill to change or view is not stored: "获取该收款单据失败。"
    QString newFailed;  // no number for a new bill: "新建单据失败。原因：生成单据出错。"
    // Columns (by their fields) that a line with a key in column 1 must fill before it is saved.
    QList<int> requiredColumns;
    // Columns whose text must be a number.
    QList<int> numericColumns;
    // Columns that must all be filled for a line to count in the totals.
    QList<int> totalColumns;

    int columnCount() const { return columns.size(); }
    QStringList titles() const;
    // The grid column of a line table column ("SpQty" -> 6), ignoring case; -1 when none.
    int columnOfField(const QString& field) const;
    // The columns the rules work with, found by their fields when the kind is made; -1 where the kind
    // has none: the goods arithmetic (SpQty, SpPrice, JK, JKPrice, SpMoney), the line's amount (SpMoney,
    // ThisGet) and its note (SpNote, GetNote).
    int quantityColumn = -1, priceColumn = -1, discountColumn = -1, discountedColumn = -1, amountColumn = -1;
};

// The entry kinds built so far, and one by its code (ignoring case); nullptr when unknown.
const QList<EntryKind>& entryKinds();
const EntryKind* entryKind(const QString& code);

}  // namespace zv::bills
