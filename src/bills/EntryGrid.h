#pragma once

#include "bills/BillData.h"
#include "bills/EntryKinds.h"
#include "masterdata/Choices.h"
#include "services/Db.h"
#include "services/Money.h"
#include "services/SysSettings.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace zv::bills {

namespace entryText {
inline const QString kDuplicateGoods = QStringLiteral("表格中已存在相同编码的货品信息，请重新选择。编码：");
inline const QString kGridFull =
    QStringLiteral("当前表格不足填充您所选择的商品，部份选择的商品行被载断，请在下一张单中录入。");
inline const QString kBarcodeUnknown =
    QStringLiteral("找不到该商品条码，请确认商品资料管理中是否已录入该条形码。");
}  // namespace entryText

// The display patterns of an entry form: prices (PriceSet), amounts (MoneySet), quantities (CountSet).
struct EntryFormats {
    QString price = QStringLiteral("0.00");
    QString money = QStringLiteral("0.00");
    QString count = QStringLiteral("0.");
    static EntryFormats of(const settings::Values& s);
    int priceDecimals() const { return Money::decimalsOf(price); }
    int moneyDecimals() const { return Money::decimalsOf(money); }
};

// The price a goods line starts with in column 7 (see PriceSource).
using GoodsPricer = std::function<Money(const GoodsChoice&)>;
// The kind's pricer: the reference purchase price is the goods' moving-average cost SpCosPrice /
// SpCosQty on the account set (0 when SpCosQty is 0) when ifCosPrice, else its SpPrice. db is read only
// for that cost and must then outlive the pricer.
GoodsPricer goodsPricer(const EntryKind& kind, bool ifCosPrice, Db* db);

// Goods in use that carry the barcode, in code order.
QList<GoodsChoice> goodsByBarcode(Db& db, const QString& barcode);
// True when the goods list has an article with this exact code (in use or not).
bool goodsExists(Db& db, const QString& code);
// The article with this exact code (in use or not); nullopt when there is none.
std::optional<GoodsChoice> goodsByCode(Db& db, const QString& code);

// What a fill from the picker or a scan did.
struct GridFill {
    enum class Status {
        Filled,     // every chosen goods has its line
        Increased,  // a scan found its goods on a line and added 1 to the quantity
        Duplicate,  // a chosen goods is on another line already: nothing was filled
        Overflow,   // the grid ran out of empty rows: the goods placed so far stay
        Nothing,    // nothing was chosen
    };
    Status status = Status::Nothing;
    QString warning;  // the warning to show ("系统警告"); empty when none
    int row = 0;      // the last row filled (0 when none): the form puts the focus on its quantity
};

// The line grid of an entry form as data: a title row 0 and 50 line rows of texts, column 0 holding
// each row's line number. Rows are numbered 1..50 as shown; the line numbers in column 0 are the
// stored lines' SH and move with their rows. Nothing here touches the database: a deleted or blanked
// row changes nothing stored until the bill is saved.
class EntryGrid {
public:
    static constexpr int kLines = 50;

    explicit EntryGrid(const EntryKind& kind, const EntryFormats& formats = {});

    const EntryKind& kind() const { return *kind_; }
    int columnCount() const { return kind_->columnCount(); }
    // Row 0 gives the titles; rows 1..50 the lines; anything else an empty text.
    QString text(int row, int column) const;
    void setText(int row, int column, const QString& text);
    // Column 1 of the row is blank.
    bool isEmptyRow(int row) const;
    // The trimmed goods code of the row (column 1).
    QString code(int row) const { return text(row, 1).trimmed(); }
    int firstEmptyRow() const;             // 0 when every row holds goods
    int rowOf(const QString& code) const;  // first row with that code, 0 when none
    // Rows whose column 1 is not blank, in order.
    QList<int> goodsRows() const;

    // Empties every line and numbers the rows 1..50.
    void clear();
    // Numbers the empty rows after the last filled row on from number (a loaded bill's last SH + 1).
    void numberOnFrom(int row, int number);

    // Fills lines from the goods picker's choice; the proposed price shows in the price pattern (a stock
    // count in the quantity pattern). One goods goes to the current row (replacing it);
    // several go to the first empty rows in order. A goods that is on another line already refuses the
    // whole choice with the code in the warning.
    GridFill fillFromPicker(const QList<GoodsChoice>& chosen, int currentRow, const GoodsPricer& price,
                            Money discount);
    // Adds one scanned goods: 1 more on the line that holds it, else a new line in the first empty row;
    // a full grid never overwrites a line and warns.
    GridFill addScanned(const GoodsChoice& goods, const GoodsPricer& price, Money discount);
    // The goods code of the row was typed over: its goods columns empty until a look-up fills them.
    void codeEdited(int row);

    // Removes the row: the following rows move up whole (line numbers included) and an empty row
    // numbered after the largest number shown is added at the end.
    void removeRow(int row);
    // The clipboard text: every row (titles included) with goods, trimmed cells from column 1 on, each
    // followed by a tab, one line per row.
    QString copyText() const;

    // Recomputes column 9 (price x discount, PriceSet) and column 10 (quantity x the shown column 9,
    // MoneySet) of every row whose code, quantity, price and discount are filled; text that is not a
    // number counts as 0 here (the save refuses it).
    void recalculate(const EntryFormats& formats);
    // Exact totals of the quantity and the amount over the rows whose columns the kind counts
    // (totalColumns) are all filled.
    struct Totals {
        Money quantity;
        Money money;
    };
    Totals totals() const;

private:
    // The price for g's row, read through price (which may throw DbError); none when the kind shows none.
    std::optional<Money> priceFor(const GoodsChoice& g, const GoodsPricer& price) const;
    void writeGoods(int row, const GoodsChoice& g, const QString& quantity, std::optional<Money> price,
                    Money discount, bool withNote);

    const EntryKind* kind_;
    EntryFormats formats_;     // how a proposed price is shown
    QList<QStringList> rows_;  // rows_[0] is line row 1
};

// Puts the fee item from the fee picker on the current row (replacing its item); refused with the kind's
// duplicateLine text when another row has it already.
GridFill fillFeeLine(EntryGrid& grid, const QString& feeName, int currentRow);

// A value shown in a display pattern ("0.00"), unless the pattern would drop digits the value has: a
// proposed price of 3.125 shows as 3.125, since the cell's text is what the line stores.
QString patternText(Money value, const QString& pattern);

// The discounted price and the amount of a goods line of the kind: tradeLineAmounts with the line's
// discount; a kind without a discount column prices at the price exactly (discount 1), its amount the
// quantity times the price in the money pattern. Throws MoneyError beyond the range of amounts.
TradeLineAmounts lineAmounts(const EntryKind& kind, Money quantity, Money price, Money discount,
                             const EntryFormats& formats);

// The amount due: money - the discount text (text that is not a number counts as 0).
Money amountDue(Money money, const QString& discountText);

// Where Enter in a grid cell leads. In the goods code column of the goods kinds it opens the goods
// picker on every goods, then goes to the quantity (a typed key searches instead: the form handles it).
struct EnterMove {
    enum class Kind {
        Stay,    // nothing: the column has no Enter step, or the last row cannot save
        Cell,    // to (row, column) with its editor open
        Picker,  // open the goods picker for the row, then to (row, column)
        Save,    // save the bill as 保存 does
    };
    Kind kind = Kind::Stay;
    int row = 0;
    int column = 0;
};
EnterMove enterMove(EnterGroup group, int row, int column, bool saveAllowed);

}  // namespace zv::bills
